#pragma once

#include "AlarmEvent.h"
#include "Platform.h"
#include "RecordedRows.h"
#include "RecordedSensor.h"
#include "TemperatureUnit.h"
#include "TemplateWorkbook.h"

#include <QString>
#include <optional>
#include <vector>

class QWidget;

// What a saved recording says besides its rows and alarms.
struct RecordingLabels {
    std::optional<QString> serial_number;
    QString note;
    RecordedSensor sensor;
};

// The sheet "TempData" of the template at template_path takes the rows, its
// header row the serial number (or nothing) in B1, the note in D1, the
// calibration offset in °C in F1 ("none" without one) and the sensor's
// name (or nothing) in H1; the sheet "Events" takes the alarms. The copy is
// saved at save_location. Throws workbook_error, or any std::exception from
// a broken template.
SaveReport write_to_excel_from_template(const QString& template_path, const RecordingLabels& labels,
                                        const RowSource& export_rows, const RowSource& event_rows,
                                        const QString& save_location);

// The save dialog, from the default folder and file name; empty when the
// user cancelled it.
QString ask_save_location(OsKind os, const Clock& clock);

// The workbook made from the shipped template at save_location, with a
// notice (on parent) when the rows went on to further sheets; the reason
// when it failed, none when it was written.
std::optional<QString> write_recording(QWidget* parent, const RecordingLabels& labels, const RowSource& export_rows,
                                       const RowSource& event_rows, OsKind os, const QString& save_location);

// The warning box (on parent) of a save that failed, with its reason.
void warn_not_saved(QWidget* parent, const QString& save_location, const QString& reason);

// The save of a recording as the user sees it: the save dialog, the workbook
// and a warning box with the reason when it fails. The recording is
// untouched either way. True when a workbook was written.
bool save_recording_with_dialog(QWidget* parent, const RecordingLabels& labels, const RowSource& export_rows,
                                const RowSource& event_rows, OsKind os, const Clock& clock);

// The rows recorded so far as CSV in unit, with the serial number and note,
// through the save dialog from the same folder and name as a workbook's
// (".csv"), and the alarms as CSV beside it ("-events" before its ".csv";
// its title row alone when there were none, so no older file of that name stays to
// mislead); a warning box (on parent) says why when it fails. True when
// both files were written.
bool export_csv_with_dialog(QWidget* parent, const RecordedRows& rows, const std::vector<RecordedAlarm>& alarms,
                            TemperatureUnit unit, const RecordingLabels& labels, OsKind os, const Clock& clock);
