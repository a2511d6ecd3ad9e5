/*
 * Turns sensor settings into the texts a dialog edits and back again. Going out, temperatures are
 * converted from °C to the shown unit and rounded for reading. Coming back, texts are parsed,
 * checked in the typed unit and only then converted to °C, so one unit must be used for both ways.
 * The result holds either settings or a problem, not both.
 */
#include "SettingsEntry.h"

#include <QLocale>
#include <cmath>

namespace {

// Enough to show a limit as typed in either unit without the noise a
// conversion leaves in the last digits.
QString number_text(double value)
{
    // The four decimals hide what storing to a millionth of a °C leaves: 100 °F is kept as
    // 37.777778 °C, comes back as 100.0000004 and shows as 100.
    return QString::number(std::round(value * 1e4) / 1e4, 'g', QLocale::FloatingPointShortest);
}

QString text_of(const std::optional<double>& value, double (*in_unit)(double, TemperatureUnit), TemperatureUnit unit)
{
    return value ? number_text(in_unit(*value, unit)) : QString();
}

// A field's number: either decimal separator is taken; empty is not set.
struct Field {
    bool valid = true;
    std::optional<double> value;
};

Field field(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blank text counts as valid with no value, unlike text that fails to parse.
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    // The C locale makes the result independent of the system's settings. A comma is always a
    // decimal separator, so "1,234" is 1.234 and "1,234.5" is refused.
    const double value = QLocale::c().toDouble(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !std::isfinite(value))
        return {false, std::nullopt};
    return {true, value};
}

// °C kept to a millionth, so a value typed in °F is stored as the °C it means
// (86 °F as 30, not 30.000000000000004).
std::optional<double> in_celsius(const std::optional<double>& value, double (*to_celsius)(double, TemperatureUnit),
                                 TemperatureUnit unit)
{
    if (!value)
        return std::nullopt;
    return std::round(to_celsius(*value, unit) * 1e6) / 1e6;
}

}  // namespace

bool operator==(const SettingsTexts& a, const SettingsTexts& b)
{
    // Compares the texts as typed, not their numbers: "1" and "1.0" differ.
    return a.name == b.name && a.offset == b.offset && a.low == b.low && a.high == b.high && a.delay == b.delay;
}

SettingsTexts settings_texts(const SensorSettings& settings, TemperatureUnit unit)
{
    // The offset is converted as a difference: 0.5 °C shows as 0.9 °F, where the temperature
    // conversion would give 32.9.
    return {settings.name.value_or(QString()), text_of(settings.offset_c, difference_in_unit, unit),
            text_of(settings.alarm_low_c, temperature_in_unit, unit),
            text_of(settings.alarm_high_c, temperature_in_unit, unit),
            settings.alarm_delay_s ? number_text(*settings.alarm_delay_s) : QString()};
}

SettingsEntry settings_from_texts(const SettingsTexts& texts, TemperatureUnit unit)
{
    const Field offset = field(texts.offset);
    const Field low = field(texts.low);
    const Field high = field(texts.high);
    const Field delay = field(texts.delay);
    if (!offset.valid)
        return {std::nullopt, QStringLiteral("The calibration offset is not a number.")};
    if (!low.valid)
        return {std::nullopt, QStringLiteral("The low limit is not a number.")};
    if (!high.valid)
        return {std::nullopt, QStringLiteral("The high limit is not a number.")};
    if (!delay.valid)
        return {std::nullopt, QStringLiteral("The delay is not a number.")};
    if (delay.value && *delay.value < 0)
        return {std::nullopt, QStringLiteral("The delay cannot be negative.")};
    // Equal limits are refused too; with either limit unset there is nothing to compare.
    if (low.value && high.value && *low.value >= *high.value)
        return {std::nullopt, QStringLiteral("The low limit must be below the high limit.")};

    SensorSettings settings;
    const QString name = texts.name.trimmed();
    // A name of blanks only stays unset.
    if (!name.isEmpty())
        settings.name = name;
    settings.offset_c = in_celsius(offset.value, difference_in_celsius, unit);
    settings.alarm_low_c = in_celsius(low.value, temperature_in_celsius, unit);
    settings.alarm_high_c = in_celsius(high.value, temperature_in_celsius, unit);
    settings.alarm_delay_s = delay.value;
    return {settings, QString()};
}
