/*
 * Decodes each input in two ways and passes both texts to check, which forms its own verdict and
 * aborts the process where convert_measurement or temperature_display_text disagrees with it. The
 * verdict comes from is_number, which feeds one UTF-16 unit after another through class_of and
 * next_state, or from is_special_value. Value and display text are compared after both sides have
 * accepted the text, so the strtod and printf helpers can rely on well-formed input.
 */
#include "MeasurementText.h"

#include <QString>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

// convert_measurement against a reference written apart from it: a state
// machine over character classes for numbers and a word list for the
// special values. Where both accept, the value must be what strtod in the C
// locale reads from the text without its white space and underscores, and
// the display text what printf's "%.2f" makes of it.

namespace {

enum Class { Space, Sign, Digit, Underscore, Point, Exponent, Other };

// Sees one UTF-16 unit at a time: half of a surrogate pair, a no-break space or a digit of another
// script becomes Other, which next_state rejects from whatever state it is in.
Class class_of(char16_t c)
{
    switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
        return Space;
    case u'+':
    case u'-':
        return Sign;
    case u'_':
        return Underscore;
    case u'.':
        return Point;
    case u'e':
    case u'E':
        return Exponent;
    default:
        return c >= u'0' && c <= u'9' ? Digit : Other;
    }
}

// LonePoint is kept apart from PointAfterDigits because "5." is a number and "." is not.
enum State {
    Start,
    Signed,
    Whole,
    WholeUnderscore,
    PointAfterDigits,
    LonePoint,
    Fraction,
    FractionUnderscore,
    ExponentMark,
    ExponentSigned,
    ExponentDigits,
    ExponentUnderscore,
    Trailing,
    Rejected
};

// For example "1_0.5e-3 " goes Whole, WholeUnderscore, Whole, PointAfterDigits, Fraction,
// ExponentMark, ExponentSigned, ExponentDigits, Trailing, and is accepted.
State next_state(State state, Class c)
{
    switch (state) {
    case Start:
        return c == Space ? Start : c == Sign ? Signed : c == Digit ? Whole : c == Point ? LonePoint : Rejected;
    case Signed:
        return c == Digit ? Whole : c == Point ? LonePoint : Rejected;
    case Whole:
        return c == Digit     ? Whole
            : c == Underscore ? WholeUnderscore
            : c == Point      ? PointAfterDigits
            : c == Exponent   ? ExponentMark
            : c == Space      ? Trailing
                              : Rejected;
    // An underscore must stand between two digits, so "1__0" and "1_" both fail.
    case WholeUnderscore:
        return c == Digit ? Whole : Rejected;
    case PointAfterDigits:
        return c == Digit ? Fraction : c == Exponent ? ExponentMark : c == Space ? Trailing : Rejected;
    case LonePoint:
        return c == Digit ? Fraction : Rejected;
    case Fraction:
        return c == Digit     ? Fraction
            : c == Underscore ? FractionUnderscore
            : c == Exponent   ? ExponentMark
            : c == Space      ? Trailing
                              : Rejected;
    case FractionUnderscore:
        return c == Digit ? Fraction : Rejected;
    case ExponentMark:
        return c == Sign ? ExponentSigned : c == Digit ? ExponentDigits : Rejected;
    case ExponentSigned:
        return c == Digit ? ExponentDigits : Rejected;
    case ExponentDigits:
        return c == Digit ? ExponentDigits : c == Underscore ? ExponentUnderscore : c == Space ? Trailing : Rejected;
    case ExponentUnderscore:
        return c == Digit ? ExponentDigits : Rejected;
    case Trailing:
        return c == Space ? Trailing : Rejected;
    case Rejected:
        break;
    }
    return Rejected;
}

// An empty or blank text stays in Start, which is not among the accepting states; neither is a
// state that still waits for a digit, such as ExponentMark after "1e".
bool is_number(const std::u16string& text)
{
    State state = Start;
    for (char16_t c : text)
        state = next_state(state, class_of(c));
    return state == Whole || state == PointAfterDigits || state == Fraction || state == ExponentDigits
        || state == Trailing;
}

std::u16string without_spaces_around(const std::u16string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && class_of(text[first]) == Space)
        ++first;
    while (last > first && class_of(text[last - 1]) == Space)
        --last;
    return text.substr(first, last - first);
}

// ASCII letters only: "ınf" with a dotless i is no number.
bool is_special_value(const std::u16string& text)
{
    // One sign at most is taken off, and directly before the word: "+-inf" leaves "-inf" and "-
    // inf" leaves " inf", and neither matches.
    std::u16string word = without_spaces_around(text);
    if (!word.empty() && class_of(word[0]) == Sign)
        word.erase(0, 1);
    for (char16_t& c : word)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return word == u"inf" || word == u"infinity" || word == u"nan";
}

// Meant for accepted texts: their units are all ASCII, so the narrowing cast loses nothing.
// Underscores must go first, as strtod would stop at one and read "1_000" as 1.
double c_locale_strtod(const std::u16string& text)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string ascii;
    for (char16_t c : without_spaces_around(text))
        if (c != u'_')
            ascii += static_cast<char>(c);
    return strtod_l(ascii.c_str(), nullptr, c_locale);
}

// NaN is written by hand because printf may put a sign before it.
QString printf_two_decimals(double value, const char* unit)
{
    if (std::isnan(value))
        return QStringLiteral("nan ") + QString::fromUtf8(unit);
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    // snprintf takes no locale argument, so the thread's locale is switched for the call and put
    // back after it; otherwise a decimal comma could come in.
    const locale_t previous = uselocale(c_locale);
    // The largest double has 309 digits before the point; with sign, point, two decimals, space
    // and a three-byte unit that makes 317 bytes and the terminator.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f %s", value, unit);
    uselocale(previous);
    return QString::fromUtf8(buffer);
}

// Zero and minus zero compare equal, so the sign bit is compared too: "-0" must keep its sign. NaN
// equals nothing, itself included, and its sign is not compared.
bool same_value(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

void check(const QString& text)
{
    const std::u16string units(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    const bool accepted = is_number(units) || is_special_value(units);
    const std::optional<double> value = convert_measurement(text);
    if (value.has_value() != accepted) {
        std::fprintf(stderr, "converts: %d, reference grammar accepts: %d\n", value.has_value(), accepted);
        std::abort();
    }
    // A text that does not convert must be displayed unchanged, in either unit.
    if (!value) {
        if (temperature_display_text(text, 0) != text || temperature_display_text(text, 1) != text)
            std::abort();
        return;
    }
    const double expected = c_locale_strtod(units);
    if (!same_value(*value, expected)) {
        std::fprintf(stderr, "converted %.17g, strtod reads %.17g\n", *value, expected);
        std::abort();
    }
    // Unit 0 is Celsius and 1 Fahrenheit: "25" must show as "25.00 °C" and, from 25 * 1.8 + 32, as
    // "77.00 °F".
    if (temperature_display_text(text, 0) != printf_two_decimals(*value, "\u00b0C")
        || temperature_display_text(text, 1) != printf_two_decimals(*value * 1.8 + 32, "\u00b0F")) {
        std::fprintf(stderr, "display text differs from %%.2f\n");
        std::abort();
    }
}

}  // namespace

// Every input is tried as Latin-1 (each byte one character, so no-break
// spaces and other near-ASCII characters come in) and as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    check(QString::fromLatin1(bytes, length));
    check(QString::fromUtf8(bytes, length));
    return 0;
}
