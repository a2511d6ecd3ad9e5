// Saves a sample recording with alarms as the window does: save_sample_events <template> <out.xlsx>.
// A named, calibrated oven goes above its high limit, comes back, and is unplugged for a while.
#include "AlarmRecord.h"
#include "RecordingSave.h"
#include "WorkbookFixtures.h"

#include <QDateTime>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: save_sample_events <template> <out.xlsx>\n";
        return 2;
    }
    try {
        const std::int64_t start_us = QDateTime(QDate(2026, 12, 17), QTime(9, 30)).toMSecsSinceEpoch() * 1000;
        const auto at = [&](double seconds) { return start_us + static_cast<std::int64_t>(seconds * 1e6); };
        const std::vector<RecordedAlarm> alarms = {
            {{AlarmEdge::Start, AlarmKind::High, at(754.2), 180.35, 180.0}, 754.2},
            {{AlarmEdge::End, AlarmKind::High, at(1021.6), 179.75, 180.0}, 1021.6},
            {{AlarmEdge::Start, AlarmKind::Lost, at(2410.0), std::nullopt, std::nullopt}, 2410.0},
            {{AlarmEdge::End, AlarmKind::Lost, at(2467.5), std::nullopt, std::nullopt}, 2467.5},
        };
        const TableRows rows(recording(40));
        write_to_excel_from_template(
            QString::fromLocal8Bit(argv[1]),
            {QStringLiteral("206A3B5C5041"), QStringLiteral("sample recording"), {QStringLiteral("Oven 2"), 0.4}}, rows,
            EventRows(alarms, TemperatureUnit::Celsius), QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
