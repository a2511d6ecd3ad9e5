#pragma once

#include "Platform.h"
#include "RecordedRows.h"
#include "TemperatureUnit.h"
#include "TemplateWorkbook.h"

#include <QString>
#include <optional>

class QWidget;

// Writes the rows and the note into a copy of the template at template_path
// and saves it at save_location, with the serial number (or nothing) in B1.
// Throws workbook_error, or any std::exception from a broken template.
SaveReport write_to_excel_from_template(const QString& template_path, const std::optional<QString>& serial_number,
                                        const RowSource& export_rows, const QString& save_location,
                                        const QString& custom_note);

// The save dialog, from the default folder and file name; empty when the
// user cancelled it.
QString ask_save_location(OsKind os, const Clock& clock);

// The workbook made from the shipped template at save_location, with a
// notice (on parent) when the rows went on to further sheets; the reason
// when it failed, none when it was written.
std::optional<QString> write_recording(QWidget* parent, const RowSource& export_rows,
                                       const std::optional<QString>& serial_number, const QString& custom_note,
                                       OsKind os, const QString& save_location);

// The warning box (on parent) of a save that failed, with its reason.
void warn_not_saved(QWidget* parent, const QString& save_location, const QString& reason);

// The save of a recording as the user sees it: the save dialog, the workbook
// and a warning box with the reason when it fails. The recording is
// untouched either way. True when a workbook was written.
bool save_recording_with_dialog(QWidget* parent, const RowSource& export_rows,
                                const std::optional<QString>& serial_number, const QString& custom_note, OsKind os,
                                const Clock& clock);

// The rows recorded so far as CSV in unit, with the serial number and note,
// through the save dialog from the same folder and name as a workbook's
// (".csv"); a warning box (on parent) says why when it fails. True when a
// file was written.
bool export_csv_with_dialog(QWidget* parent, const RecordedRows& rows, TemperatureUnit unit,
                            const std::optional<QString>& serial_number, const QString& custom_note, OsKind os,
                            const Clock& clock);
