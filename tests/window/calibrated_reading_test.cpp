#include "CalibratedReading.h"
#include "MeasurementText.h"

#include <gtest/gtest.h>

namespace {

// A corrected text converts back to exactly the corrected value, so rows,
// journals and workbooks hold the same number; what is no finite number
// passes as it came, for the display and the recording to judge as before.
TEST(CalibratedReading, CorrectsNumbersExactlyAndPassesEverythingElse)
{
    const Calibration calibration{-0.35};
    for (const char* text : {"20.0", " 23.456\r", "-3.25", "1e3", "0"}) {
        const std::optional<double> raw = convert_measurement(QString::fromLatin1(text));
        ASSERT_TRUE(raw) << text;
        EXPECT_EQ(convert_measurement(calibrated_measurement_text(QString::fromLatin1(text), calibration)), *raw - 0.35)
            << text;
    }
    for (const char* text : {"", "not a number", "nan", "-inf", "20,5"})
        EXPECT_EQ(calibrated_measurement_text(QString::fromLatin1(text), calibration), QString::fromLatin1(text));
}

}  // namespace
