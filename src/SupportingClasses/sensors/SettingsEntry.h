#pragma once

#include "SensorSettings.h"
#include "TemperatureUnit.h"

#include <QString>
#include <optional>

// The settings dialog's fields as the user sees and types them: the offset
// and the limits in the window's unit; an empty field is not set.
struct SettingsTexts {
    QString name;
    QString offset;
    QString low;
    QString high;
    QString delay;

    friend bool operator==(const SettingsTexts& a, const SettingsTexts& b);
};

SettingsTexts settings_texts(const SensorSettings& settings, TemperatureUnit unit);

// The settings in °C, or the first problem with the texts in words.
struct SettingsEntry {
    std::optional<SensorSettings> settings;
    QString problem;
};

SettingsEntry settings_from_texts(const SettingsTexts& texts, TemperatureUnit unit);
