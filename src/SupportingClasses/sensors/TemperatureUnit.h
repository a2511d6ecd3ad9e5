#pragma once

// The unit a window shows and a user types in. Settings are kept in °C
// whatever the unit, so changing it changes no limit.
enum class TemperatureUnit { Celsius, Fahrenheit };

inline double temperature_in_unit(double celsius, TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? celsius * 1.8 + 32 : celsius;
}

inline double temperature_in_celsius(double value, TemperatureUnit unit)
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

inline const char* unit_suffix(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? "\u00b0F" : "\u00b0C";
}
