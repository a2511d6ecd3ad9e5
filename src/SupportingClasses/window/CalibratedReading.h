#pragma once

#include "Calibration.h"

#include <QString>

// A measurement text corrected by the sensor's calibration, written so it
// converts back to exactly the corrected value; a text that is no finite
// number passes unchanged.
QString calibrated_measurement_text(const QString& measurement_text, const Calibration& calibration);
