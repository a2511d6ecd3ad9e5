#pragma once

#include "AlarmEvent.h"
#include "CellValue.h"
#include "RowSource.h"
#include "TemperatureUnit.h"

#include <QByteArray>
#include <string>
#include <vector>

// The columns of the "Events" sheet and of the events CSV: time, seconds
// since start, alarm, "start" or "end", reading, limit, unit.
std::vector<std::string> event_column_titles();

// One event's cells, temperatures in the unit saved; a lost sensor's reading
// and limit cells are empty.
void fill_event_cells(const RecordedAlarm& alarm, TemperatureUnit unit, std::vector<CellValue>& cells);

// The events of a recording as the rows of its "Events" sheet, below the
// sheet's title row. Like the recording's rows, only those there when Save
// was pressed.
class EventRows final : public RowSource {
public:
    EventRows(const std::vector<RecordedAlarm>& alarms, TemperatureUnit unit);

    std::size_t row_count() const override { return count_; }
    void fill_row(std::size_t index, std::vector<CellValue>& cells) const override;

private:
    const std::vector<RecordedAlarm>& alarms_;
    const std::size_t count_;
    const TemperatureUnit unit_;
};

// The events as a CSV file (RFC 4180, UTF-8 with a byte order mark as the
// recording's CSV, the title row first), saved beside a CSV export of the recording.
QByteArray events_csv(const std::vector<RecordedAlarm>& alarms, TemperatureUnit unit);
