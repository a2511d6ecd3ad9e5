#pragma once

#include "TemperatureUnit.h"

#include <QString>
#include <optional>

// A sensor's measurement text as a °C value: surrounding ASCII white space
// ignored, a decimal number with a point (never the locale's separator),
// single underscores between digits, an optional exponent, or inf/infinity/nan
// in any case with a sign. Anything else gives no value.
std::optional<double> convert_measurement(const QString& text);

// Inline: the thinning applies it to every row of a long recording.
inline double celsius_to_fahrenheit(double celsius)
{
    return celsius * 1.8 + 32;
}

// Recording and saving choose °F by the selector's text, not its index.
bool is_fahrenheit_text(const QString& unit_selector_text);

// The live display's text: index 1 shows °F, any other index °C, with two
// decimals; a text that does not convert is shown exactly as it came.
QString temperature_display_text(const QString& measurement_text, int unit_index);

// Recording and saving choose °F by the unit selector's text.
inline TemperatureUnit unit_of_selector_text(const QString& unit_selector_text)
{
    return is_fahrenheit_text(unit_selector_text) ? TemperatureUnit::Fahrenheit : TemperatureUnit::Celsius;
}
