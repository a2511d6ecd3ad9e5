/*
 * Checks how the text a sensor sends becomes the temperature shown. Text that reads as a number is
 * shown with two decimals in Celsius or Fahrenheit, and other text is shown just as it came. One
 * large table settles what counts as a number, and two short tests cover how the unit is chosen,
 * by selector index or by selector text.
 */
#include "MeasurementText.h"

#include <gtest/gtest.h>

namespace {

// One text from the sensor and what it should show in each unit. The two results are either both
// filled or both empty.
struct DisplayCase {
    QString text;
    QString celsius;  // empty: the text does not convert
    QString fahrenheit;
};

TEST(MeasurementText, DisplaysNumbersInBothUnitsAndEverythingElseAsItCame)
{
    // Blanks and line ends around a number are dropped, and an underscore may stand only between
    // two digits. Too large a number becomes inf: 0.000001e400 is 1e394, still beyond a double.
    // Too small a one becomes zero and keeps its sign: -100000e-330 is -1e-325, shown as -0.00. A
    // zero stays zero however large its exponent. Decimal commas, hex, a no-break space and
    // non-ASCII digits make the text no number.
    const DisplayCase cases[] = {
        {QStringLiteral("25"), QStringLiteral("25.00 °C"), QStringLiteral("77.00 °F")},
        {QStringLiteral("21.3\r"), QStringLiteral("21.30 °C"), QStringLiteral("70.34 °F")},
        {QStringLiteral("23.456"), QStringLiteral("23.46 °C"), QStringLiteral("74.22 °F")},
        {QStringLiteral("-5.5"), QStringLiteral("-5.50 °C"), QStringLiteral("22.10 °F")},
        {QStringLiteral("-0.001"), QStringLiteral("-0.00 °C"), QStringLiteral("32.00 °F")},
        // Rounded from the binary value: 2.675 is stored a little below.
        {QStringLiteral("2.675"), QStringLiteral("2.67 °C"), QStringLiteral("36.81 °F")},
        {QStringLiteral("0.125"), QStringLiteral("0.12 °C"), QStringLiteral("32.23 °F")},
        {QStringLiteral(" \t+.5\n"), QStringLiteral("0.50 °C"), QStringLiteral("32.90 °F")},
        {QStringLiteral("5."), QStringLiteral("5.00 °C"), QStringLiteral("41.00 °F")},
        {QStringLiteral("1_000.2_5"), QStringLiteral("1000.25 °C"), QStringLiteral("1832.45 °F")},
        {QStringLiteral("2.5E+1"), QStringLiteral("25.00 °C"), QStringLiteral("77.00 °F")},
        {QStringLiteral("1e-2"), QStringLiteral("0.01 °C"), QStringLiteral("32.02 °F")},
        {QStringLiteral("25e0_0"), QStringLiteral("25.00 °C"), QStringLiteral("77.00 °F")},
        {QStringLiteral("inf"), QStringLiteral("inf °C"), QStringLiteral("inf °F")},
        {QStringLiteral("-Infinity"), QStringLiteral("-inf °C"), QStringLiteral("-inf °F")},
        {QStringLiteral("NaN"), QStringLiteral("nan °C"), QStringLiteral("nan °F")},
        {QStringLiteral("-nan"), QStringLiteral("nan °C"), QStringLiteral("nan °F")},
        {QStringLiteral("+iNF\r\n"), QStringLiteral("inf °C"), QStringLiteral("inf °F")},
        {QStringLiteral("1e400"), QStringLiteral("inf °C"), QStringLiteral("inf °F")},
        {QStringLiteral("-1e400"), QStringLiteral("-inf °C"), QStringLiteral("-inf °F")},
        {QStringLiteral("0.000001e400"), QStringLiteral("inf °C"), QStringLiteral("inf °F")},
        {QStringLiteral("1e-400"), QStringLiteral("0.00 °C"), QStringLiteral("32.00 °F")},
        {QStringLiteral("-100000e-330"), QStringLiteral("-0.00 °C"), QStringLiteral("32.00 °F")},
        {QStringLiteral("0e99999999999999999999"), QStringLiteral("0.00 °C"), QStringLiteral("32.00 °F")},
        {QString(), {}, {}},
        {QStringLiteral("  "), {}, {}},
        {QStringLiteral("abc"), {}, {}},
        {QStringLiteral("23,5"), {}, {}},
        {QStringLiteral("0x1A"), {}, {}},
        {QStringLiteral("1__0"), {}, {}},
        {QStringLiteral("_1"), {}, {}},
        {QStringLiteral("1_"), {}, {}},
        {QStringLiteral("1_.5"), {}, {}},
        {QStringLiteral("1._5"), {}, {}},
        {QStringLiteral("1e_5"), {}, {}},
        {QStringLiteral("1 0"), {}, {}},
        {QStringLiteral("."), {}, {}},
        {QStringLiteral("-"), {}, {}},
        {QStringLiteral("+-1"), {}, {}},
        {QStringLiteral("1.2.3"), {}, {}},
        {QStringLiteral("e5"), {}, {}},
        {QStringLiteral("1e"), {}, {}},
        {QStringLiteral("1e+"), {}, {}},
        {QStringLiteral("infin"), {}, {}},
        {QStringLiteral("nan(1)"), {}, {}},
        {QStringLiteral("- inf"), {}, {}},
        {QStringLiteral("\u00a025"), {}, {}},
        {QStringLiteral("\u0662\u0665"), {}, {}},
        {QStringLiteral("<h1>hi</h1>"), {}, {}},
    };
    for (const DisplayCase& c : cases) {
        // Names the text in a failure message, as the checks below would otherwise not say which
        // row failed.
        SCOPED_TRACE(c.text.toStdString());
        // An empty expected text marks a row that does not convert; the display must then be the
        // text itself in both units, down to the blanks and the markup.
        const bool converts = !c.celsius.isEmpty();
        EXPECT_EQ(convert_measurement(c.text).has_value(), converts);
        EXPECT_EQ(temperature_display_text(c.text, 0), converts ? c.celsius : c.text);
        EXPECT_EQ(temperature_display_text(c.text, 1), converts ? c.fahrenheit : c.text);
    }
}

TEST(MeasurementText, OnlyIndexOneShowsFahrenheit)
{
    // -1 is what a Qt combo box reports when nothing is selected, and it falls back to Celsius
    // like any index but 1.
    for (const int index : {-1, 0, 2})
        EXPECT_EQ(temperature_display_text(QStringLiteral("25"), index), QStringLiteral("25.00 °C"));
}

TEST(MeasurementText, FahrenheitIsChosenByTheWordInTheSelectorText)
{
    // The word may stand anywhere in the text but must match in case; text without it means
    // Celsius.
    EXPECT_TRUE(is_fahrenheit_text(QStringLiteral("Fahrenheit")));
    EXPECT_TRUE(is_fahrenheit_text(QStringLiteral("Degrees Fahrenheit")));
    EXPECT_FALSE(is_fahrenheit_text(QStringLiteral("fahrenheit")));
    EXPECT_FALSE(is_fahrenheit_text(QStringLiteral("Celcius")));
}

}  // namespace
