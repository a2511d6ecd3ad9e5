#pragma once

#include <QString>

// The unit a window shows and a user types in. Rows and settings hold °C
// only, so changing the unit changes no stored value.
enum class TemperatureUnit { Celsius, Fahrenheit };

inline double in_unit(double celsius, TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? celsius * 1.8 + 32 : celsius;
}

inline double celsius_from_unit(double value, TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? (value - 32) / 1.8 : value;
}

// A difference of temperatures (an offset) has no zero point to move.
inline double difference_in_unit(double celsius, TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? celsius * 1.8 : celsius;
}

inline double difference_in_celsius(double value, TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? value / 1.8 : value;
}

inline QString unit_symbol(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? QStringLiteral("\u00b0F") : QStringLiteral("\u00b0C");
}
