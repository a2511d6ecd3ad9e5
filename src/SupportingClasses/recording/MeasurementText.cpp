/*
 * Turns a sensor's text into a number and a number into display text, without using a locale.
 * Conversion trims the text, then one scanner pass checks the grammar while building a plain ASCII
 * copy, which goes to std::from_chars. The scanner moves a shared position forward and keeps digit
 * counts, which decide the result when the number is out of a double's range. A scanner serves one
 * text and one scan, since none of its state is reset.
 */
#include "MeasurementText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Caps the collected exponent so that a long run of digits cannot overflow the sum. A double's
// decimal exponents end near 308, far below it.
constexpr long long exponent_limit = 1'000'000;

bool is_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Only ASCII white space: a sensor sends ASCII, and a no-break or other
// Unicode space in a reading is more likely damage than formatting.
bool is_ascii_space(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// Walks the trimmed text once, checking the grammar and collecting the plain
// ASCII form that std::from_chars reads (sign '-' only, no underscores).
class NumberScanner {
public:
    explicit NumberScanner(QStringView text)
        : text_(text)
    {
    }

    std::optional<double> scan()
    {
        const bool negative = take_sign();
        const QStringView rest = text_.mid(pos_);
        // The whole rest must be the word, so "inf1" falls through to the digits and fails there.
        if (const std::optional<double> special = special_value(rest))
            return negative ? -*special : *special;
        if (negative)
            ascii_.push_back('-');
        // The last test rejects text left over: "12.5C" stops at the C and gives no value.
        if (!take_mantissa() || !take_exponent() || pos_ != text_.size())
            return std::nullopt;
        return parse(negative);
    }

private:
    static std::optional<double> special_value(QStringView word)
    {
        if (word.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0
            || word.compare(QLatin1String("infinity"), Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::infinity();
        if (word.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::quiet_NaN();
        return std::nullopt;
    }

    bool at(QChar c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool at_digit() const { return pos_ < text_.size() && is_digit(text_[pos_]); }

    bool take_sign()
    {
        if (at(QLatin1Char('+'))) {
            ++pos_;
            return false;
        }
        if (at(QLatin1Char('-'))) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Digits with single underscores between them; returns how many digits.
    template <typename OnDigit> long long take_digits(OnDigit on_digit)
    {
        long long count = 0;
        while (at_digit()) {
            on_digit(static_cast<char>(text_[pos_].unicode()));
            ++pos_;
            ++count;
            // An underscore is passed only when a digit follows. "1_000" reads as 1000, while
            // "1__0" and "1_" stop at the underscore, and scan() then refuses the text.
            if (at(QLatin1Char('_')) && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1]))
                ++pos_;
        }
        return count;
    }

    bool take_mantissa()
    {
        // Digits are counted across the point, so the first nonzero digit's index also covers
        // leading zeros of the fraction: in "0.0025" it is 3.
        const auto keep_digit = [this](char digit) {
            if (digit != '0' && first_nonzero_digit_ < 0)
                first_nonzero_digit_ = mantissa_digits_;
            ++mantissa_digits_;
            ascii_.push_back(digit);
        };
        integer_digits_ = take_digits(keep_digit);
        long long fraction_digits = 0;
        if (at(QLatin1Char('.'))) {
            ++pos_;
            ascii_.push_back('.');
            fraction_digits = take_digits(keep_digit);
        }
        // One digit on either side is enough: "5." and ".5" pass, "." does not.
        return integer_digits_ + fraction_digits > 0;
    }

    bool take_exponent()
    {
        // The exponent may be missing, but once the letter is there at least one digit must
        // follow.
        if (!at(QLatin1Char('e')) && !at(QLatin1Char('E')))
            return true;
        ++pos_;
        ascii_.push_back('e');
        const bool negative = take_sign();
        if (negative)
            ascii_.push_back('-');
        long long value = 0;
        const long long digits = take_digits([this, &value](char digit) {
            ascii_.push_back(digit);
            value = std::min(exponent_limit, value * 10 + (digit - '0'));
        });
        exponent_ = negative ? -value : value;
        return digits > 0;
    }

    // from_chars leaves the value alone when it is out of range; the text
    // then decides between overflow to infinity and underflow to zero.
    double parse(bool negative) const
    {
        double value = 0.0;
        const char* first = ascii_.data();
        const std::from_chars_result result = std::from_chars(first, first + ascii_.size(), value);
        if (result.ec != std::errc::result_out_of_range)
            return value;
        // The power of ten when the number is written as 0.d times it, d starting with the first
        // nonzero digit. "1e400" gives 1 - 0 + 400 = 401, so infinity; "1e-400" gives 1 - 0 - 400
        // = -399, so zero.
        const long long magnitude = integer_digits_ - first_nonzero_digit_ + exponent_;
        const double limit = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -limit : limit;
    }

    QStringView text_;
    qsizetype pos_ = 0;
    std::string ascii_;
    long long integer_digits_ = 0;
    long long mantissa_digits_ = 0;
    long long first_nonzero_digit_ = -1;
    long long exponent_ = 0;
};

QStringView trimmed_ascii(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && is_ascii_space(text[first]))
        ++first;
    while (last > first && is_ascii_space(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// "%.2f" without the C locale: to_chars is exact and locale-free.
QString two_decimals(double value)
{
    // Caught before formatting, so a nan shows no sign.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // The largest double has 309 digits before the point; with sign, point and two decimals that
    // is 313 characters, and the buffer holds 340.
    char buffer[std::numeric_limits<double>::max_exponent10 + 32];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

}  // namespace

std::optional<double> convert_measurement(const QString& text)
{
    return NumberScanner(trimmed_ascii(text)).scan();
}

bool is_fahrenheit_text(const QString& unit_selector_text)
{
    return unit_selector_text.contains(QLatin1String("Fahrenheit"));
}

QString temperature_display_text(const QString& measurement_text, int unit_index)
{
    const std::optional<double> celsius = convert_measurement(measurement_text);
    if (!celsius)
        return measurement_text;
    // "21.5" becomes 21.5 * 1.8 + 32 = 70.7 and shows as "70.70 °F".
    if (unit_index == 1)
        return two_decimals(celsius_to_fahrenheit(*celsius)) + QStringLiteral(" °F");
    return two_decimals(*celsius) + QStringLiteral(" °C");
}
