#pragma once

#include "MeasurementText.h"

#include <QString>

// The unit a reading is shown in. Rows hold °C only; °F is derived when read.
enum class TemperatureUnit { Celsius, Fahrenheit };

inline double in_unit(double celsius, TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? celsius_to_fahrenheit(celsius) : celsius;
}

inline QString unit_symbol(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? QStringLiteral("\u00b0F") : QStringLiteral("\u00b0C");
}

// Recording and saving choose °F by the unit selector's text.
inline TemperatureUnit unit_of_selector_text(const QString& unit_selector_text)
{
    return is_fahrenheit_text(unit_selector_text) ? TemperatureUnit::Fahrenheit : TemperatureUnit::Celsius;
}
