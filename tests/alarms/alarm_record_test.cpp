/*
 * Checks the texts and table rows made from alarm events against literal expected values. A table
 * of cases goes through notification_text, while the two alarms from two_alarms go through
 * EventRows cell by cell and through events_csv byte by byte. The events hold Celsius values, and
 * the conversion happens when the text or row is made: 31.0 comes out as 87.80 and 35.0 as 95.0 in
 * Fahrenheit.
 */
#include "AlarmRecord.h"
#include "AlarmText.h"
#include "RecordedRow.h"

#include <gtest/gtest.h>

namespace {

// In microseconds. The expected time texts are built from this same value with local_time_text, so
// the tests hold in whatever time zone they run.
constexpr std::int64_t start_us = 1'615'000'000'000'000;

TEST(AlarmText, NotificationsNameTheSensorTheReadingAndTheLimitInTheWindowsUnit)
{
    struct Case {
        AlarmEvent event;
        TemperatureUnit unit;
        const char* summary;
        const char* body;
    };
    const Case cases[] = {
        {{AlarmEdge::Start, AlarmKind::High, 0, 31.0, 30.0},
         TemperatureUnit::Fahrenheit,
         "Oven 2: HIGH",
         "87.80 \u00b0F is above the limit of 86.00 \u00b0F."},
        {{AlarmEdge::Start, AlarmKind::Low, 0, -18.25, -18.0},
         TemperatureUnit::Celsius,
         "Oven 2: LOW",
         "-18.25 \u00b0C is below the limit of -18.00 \u00b0C."},
        {{AlarmEdge::End, AlarmKind::High, 0, 29.75, 30.0},
         TemperatureUnit::Celsius,
         "Oven 2: HIGH ended",
         "29.75 \u00b0C, the limit is 30.00 \u00b0C."},
        {{AlarmEdge::Start, AlarmKind::Lost, 0, std::nullopt, std::nullopt},
         TemperatureUnit::Celsius,
         "Oven 2: sensor lost",
         "The sensor is disconnected."},
        {{AlarmEdge::End, AlarmKind::Lost, 0, std::nullopt, std::nullopt},
         TemperatureUnit::Celsius,
         "Oven 2: sensor lost ended",
         "The sensor is back."},
    };
    for (const Case& c : cases) {
        const NotificationText text = notification_text(QStringLiteral("Oven 2"), c.event, c.unit);
        EXPECT_EQ(text.summary, QString::fromUtf8(c.summary));
        EXPECT_EQ(text.body, QString::fromUtf8(c.body));
    }
}

std::vector<RecordedAlarm> two_alarms()
{
    // The last number of an alarm is its offset from start_us in seconds, so 12'500'000 µs goes
    // with 12.5. The lost sensor has neither reading nor limit, which covers the empty cells.
    return {{{AlarmEdge::Start, AlarmKind::High, start_us + 12'500'000, 35.0, 30.0}, 12.5},
            {{AlarmEdge::Start, AlarmKind::Lost, start_us + 60'000'000, std::nullopt, std::nullopt}, 60.0}};
}

TEST(AlarmRecord, EventRowsInTheUnitSaved)
{
    const std::vector<RecordedAlarm> alarms = two_alarms();
    const EventRows rows(alarms, TemperatureUnit::Fahrenheit);
    ASSERT_EQ(rows.row_count(), 2u);
    std::vector<CellValue> cells;
    rows.fill_row(0, cells);
    EXPECT_EQ(cells,
              (std::vector<CellValue>{local_time_text(start_us + 12'500'000).toStdString(), 12.5, std::string("HIGH"),
                                      std::string("start"), 95.0, 86.0, std::string("\u00b0F")}));
    // The vector still holds row 0 here, so the exact comparison also proves that fill_row
    // replaces old cells and does not append to them.
    rows.fill_row(1, cells);
    EXPECT_EQ(
        cells,
        (std::vector<CellValue>{local_time_text(start_us + 60'000'000).toStdString(), 60.0, std::string("sensor lost"),
                                std::string("start"), std::monostate(), std::monostate(), std::string("\u00b0F")}));
    EXPECT_EQ(event_column_titles().size(), cells.size());
}

TEST(AlarmRecord, EventsCsvHasTheTitlesThenOneLineAnEvent)
{
    // The escape \xBF ends at the T of Time because T is no hex digit; a title starting with A to
    // F would be swallowed into it.
    const QByteArray expected = "\xEF\xBB\xBFTime,Seconds since start,Alarm,Change,Reading,Limit,Unit\r\n"
        + local_time_text(start_us + 12'500'000).toUtf8() + ",12.5,HIGH,start,35,30,\u00b0C\r\n"
        + local_time_text(start_us + 60'000'000).toUtf8() + ",60,sensor lost,start,,,\u00b0C\r\n";
    EXPECT_EQ(events_csv(two_alarms(), TemperatureUnit::Celsius), expected);
}

}  // namespace
