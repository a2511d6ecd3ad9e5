/*
 * Checks both directions between the texts a user types and the settings kept in Celsius:
 * settings_from_texts parses and validates, settings_texts formats. Accepted texts give settings
 * and an empty problem; refused ones give no settings at all and a sentence saying why. A last
 * test sends one set of values out in both units and back.
 */
#include "SettingsEntry.h"

#include <gtest/gtest.h>

namespace {

// The texts stand in the order name, offset, low limit, high limit, delay. An expected nullopt
// means refused, which is not the same as SensorSettings{}, accepted with nothing set.
struct EntryCase {
    const char* name;
    SettingsTexts texts;
    TemperatureUnit unit;
    std::optional<SensorSettings> expected;
    const char* problem;
};

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(SettingsEntry, TextsTypedInTheWindowsUnitAreKeptInCelsius)
{
    const auto C = TemperatureUnit::Celsius;
    const auto F = TemperatureUnit::Fahrenheit;
    // In Fahrenheit a limit of 86 becomes (86 - 32) / 1.8 = 30, while an offset of 0.9 becomes 0.9
    // / 1.8 = 0.5. Spaces around a name are dropped, and a comma is taken as the decimal point, so
    // -0,25 is -0.25.
    const EntryCase cases[] = {
        {"all empty", {}, C, SensorSettings{}, ""},
        {"celsius",
         {q(" Oven "), q("0.5"), q("-20"), q("45"), q("30")},
         C,
         SensorSettings{q("Oven"), 0.5, -20.0, 45.0, 30.0},
         ""},
        {"fahrenheit: limits move, the offset only scales",
         {q(""), q("0.9"), q("-4"), q("86"), q("")},
         F,
         SensorSettings{{}, 0.5, -20.0, 30.0, {}},
         ""},
        {"a decimal comma", {q(""), q("-0,25"), q(""), q(""), q("1,5")}, C, SensorSettings{{}, -0.25, {}, {}, 1.5}, ""},
        {"offset not a number",
         {q(""), q("abc"), q(""), q(""), q("")},
         C,
         std::nullopt,
         "The calibration offset is not a number."},
        {"low not a number",
         {q(""), q(""), q("1.2.3"), q(""), q("")},
         C,
         std::nullopt,
         "The low limit is not a number."},
        {"high not finite", {q(""), q(""), q(""), q("inf"), q("")}, C, std::nullopt, "The high limit is not a number."},
        {"delay not a number", {q(""), q(""), q(""), q(""), q("5s")}, C, std::nullopt, "The delay is not a number."},
        {"negative delay", {q(""), q(""), q(""), q(""), q("-1")}, C, std::nullopt, "The delay cannot be negative."},
        {"low equal to high",
         {q(""), q(""), q("50"), q("50"), q("")},
         F,
         std::nullopt,
         "The low limit must be below the high limit."},
        {"one limit alone", {q(""), q(""), q(""), q("-18"), q("")}, C, SensorSettings{{}, {}, {}, -18.0, {}}, ""},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsEntry entry = settings_from_texts(c.texts, c.unit);
        EXPECT_EQ(entry.settings, c.expected);
        EXPECT_EQ(entry.problem, q(c.problem));
    }
}

TEST(SettingsEntry, ShownInEitherUnitAndBackUnchanged)
{
    const SensorSettings stored{q("K\u00fchlschrank"), -0.3, -18.5, 4.1, 12.0};
    const SettingsTexts in_c{q("K\u00fchlschrank"), q("-0.3"), q("-18.5"), q("4.1"), q("12")};
    // The offset is -0.3 * 1.8 = -0.54, the limits are -18.5 * 1.8 + 32 = -1.3 and 4.1 * 1.8 + 32
    // = 39.38.
    const SettingsTexts in_f{q("K\u00fchlschrank"), q("-0.54"), q("-1.3"), q("39.38"), q("12")};
    EXPECT_EQ(settings_texts(stored, TemperatureUnit::Celsius), in_c);
    EXPECT_EQ(settings_texts(stored, TemperatureUnit::Fahrenheit), in_f);
    EXPECT_EQ(settings_from_texts(in_c, TemperatureUnit::Celsius).settings, stored);
    // Showing settings and accepting them unedited must not shift them. Since -1.3 has no exact
    // binary form, (-1.3 - 32) / 1.8 need not land on -18.5 without care.
    EXPECT_EQ(settings_from_texts(in_f, TemperatureUnit::Fahrenheit).settings, stored);
    EXPECT_EQ(settings_texts({}, TemperatureUnit::Fahrenheit), SettingsTexts{});
}

}  // namespace
