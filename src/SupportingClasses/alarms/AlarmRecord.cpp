/*
 * Lays out recorded alarm events as table rows, for a sheet and for a CSV file. Both go through
 * fill_event_cells(), so they share columns and units; EventRows hands out one row at a time,
 * while events_csv() builds the whole text at once.
 */
#include "AlarmRecord.h"

#include "AlarmText.h"
#include "RecordedRow.h"

#include <QLocale>
#include <QString>

namespace {

// Every field is a number or one of the program's own texts, none of which
// holds a comma, a quote or a line break, so none needs quoting.
QString csv_field(const CellValue& cell)
{
    // The shortest digits that read back as the same double, with a decimal point whatever the
    // locale.
    if (const double* number = std::get_if<double>(&cell))
        return QString::number(*number, 'g', QLocale::FloatingPointShortest);
    if (const std::string* text = std::get_if<std::string>(&cell))
        return QString::fromStdString(*text);
    // An empty cell still yields a field, so the columns after it stay aligned.
    return {};
}

QByteArray csv_line(const std::vector<CellValue>& cells)
{
    QStringList fields;
    for (const CellValue& cell : cells)
        fields << csv_field(cell);
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

CellValue temperature_cell(const std::optional<double>& celsius, TemperatureUnit unit)
{
    return celsius ? CellValue(in_unit(*celsius, unit)) : CellValue();
}

}  // namespace

std::vector<std::string> event_column_titles()
{
    return {"Time", "Seconds since start", "Alarm", "Change", "Reading", "Limit", "Unit"};
}

void fill_event_cells(const RecordedAlarm& alarm, TemperatureUnit unit, std::vector<CellValue>& cells)
{
    const AlarmEvent& event = alarm.event;
    // Callers reuse one vector for many rows. The order below must match event_column_titles().
    cells.clear();
    cells.emplace_back(local_time_text(event.time_us).toStdString());
    cells.emplace_back(alarm.seconds_since_start);
    cells.emplace_back(alarm_kind_text(event.kind).toStdString());
    cells.emplace_back(std::string(event.edge == AlarmEdge::Start ? "start" : "end"));
    cells.push_back(temperature_cell(event.reading_c, unit));
    cells.push_back(temperature_cell(event.limit_c, unit));
    cells.emplace_back(unit_symbol(unit).toStdString());
}

// The list is held by reference and must outlive this object. The count is fixed here, so events
// appended later are not included; fill_row() needs an index below it.
EventRows::EventRows(const std::vector<RecordedAlarm>& alarms, TemperatureUnit unit)
    : alarms_(alarms)
    , count_(alarms.size())
    , unit_(unit)
{
}

void EventRows::fill_row(std::size_t index, std::vector<CellValue>& cells) const
{
    fill_event_cells(alarms_[index], unit_, cells);
}

QByteArray events_csv(const std::vector<RecordedAlarm>& alarms, TemperatureUnit unit)
{
    std::vector<CellValue> cells;
    for (const std::string& title : event_column_titles())
        cells.emplace_back(title);
    // The byte order mark goes in once, ahead of the titles.
    QByteArray csv = "\xEF\xBB\xBF" + csv_line(cells);
    for (const RecordedAlarm& alarm : alarms) {
        fill_event_cells(alarm, unit, cells);
        csv += csv_line(cells);
    }
    return csv;
}
