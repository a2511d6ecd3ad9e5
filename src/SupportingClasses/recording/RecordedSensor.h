#pragma once

#include <QString>
#include <optional>

// What a saved recording says of its sensor besides the serial number: the
// name the user gave it and the calibration offset its readings were
// corrected by (0: none), as they were when the recording was saved.
struct RecordedSensor {
    std::optional<QString> name;
    double offset_c = 0;

    friend bool operator==(const RecordedSensor& a, const RecordedSensor& b)
    {
        return a.name == b.name && a.offset_c == b.offset_c;
    }
};
