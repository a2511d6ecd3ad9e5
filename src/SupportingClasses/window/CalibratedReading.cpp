/*
 * Parses the measurement text, applies the calibration and writes the result with the fewest
 * digits that parse back to the same double.
 */
#include "CalibratedReading.h"

#include "MeasurementText.h"

#include <QLocale>
#include <cmath>

QString calibrated_measurement_text(const QString& measurement_text, const Calibration& calibration)
{
    const std::optional<double> celsius = convert_measurement(measurement_text);
    if (!celsius || !std::isfinite(*celsius))
        return measurement_text;
    return QString::number(calibration.corrected(*celsius), 'g', QLocale::FloatingPointShortest);
}
