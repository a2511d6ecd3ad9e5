/*
 * Turns a recording into files at a place the user picks: a workbook filled from a template, or
 * two CSV files, one for the readings and one for the alarms. The workbook path runs from the save
 * dialog through the template to a notice or a warning box. Its writing step returns a failure as
 * text instead of showing it, so a caller can act before the box blocks. Nothing is kept between
 * calls.
 */
#include "RecordingSave.h"

#include "AlarmRecord.h"
#include "ExportRows.h"
#include "RecordingCsv.h"
#include "ResourcePath.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>

namespace {

void tell_saved_with_note(QWidget* parent, const QString& note)
{
    QMessageBox notice(QMessageBox::Information, QStringLiteral("Recording Saved"), note, QMessageBox::Ok, parent);
    // Left to itself, Qt guesses the format and could render a note that looks like markup as rich
    // text.
    notice.setTextFormat(Qt::PlainText);
    notice.exec();
}

QString added_sheets_note(const SaveReport& report)
{
    QStringList sheets;
    for (const std::string& sheet : report.added_sheets)
        sheets << QString::fromStdString(sheet);
    return QStringLiteral("The recording has more rows than one sheet holds; it continues on the sheets %1.")
        .arg(sheets.join(QStringLiteral(", ")));
}

void warn(QWidget* parent, const QString& title, const QString& text, const QString& reason)
{
    QMessageBox warning(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    // The text can hold a path the user typed, which must show as it is, not as markup.
    warning.setTextFormat(Qt::PlainText);
    warning.setInformativeText(reason);
    warning.exec();
}

// Where the save dialog starts: the default folder and file name, without extension.
QString start_path(OsKind os, const Clock& clock)
{
    const QString folder =
        default_save_folder(os, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QDir::homePath());
    // No extension here: the CSV export adds ".csv" itself, while the workbook dialog passes this
    // path on as it is.
    return folder + path_separator(os) + default_file_name(clock.now_us());
}

// Where a CSV export's alarms go: beside it, "-events" before its ".csv".
QString events_csv_path(const QString& csv_path)
{
    const QString suffix = QStringLiteral(".csv");
    // The suffix is matched in either case and keeps its own spelling: "run.CSV" gives
    // "run-events.CSV". A path without it gets one added: "run.txt" gives "run.txt-events.csv".
    const bool has_suffix = csv_path.endsWith(suffix, Qt::CaseInsensitive);
    return (has_suffix ? csv_path.chopped(suffix.size()) : csv_path) + QStringLiteral("-events")
        + (has_suffix ? csv_path.right(suffix.size()) : suffix);
}

}  // namespace

SaveReport write_to_excel_from_template(const QString& template_path, const RecordingLabels& labels,
                                        const RowSource& export_rows, const RowSource& event_rows,
                                        const QString& save_location)
{
    const RecordedSensor& sensor = labels.sensor;
    TemplateWorkbook workbook = TemplateWorkbook::open(template_path.toStdString());
    // Cells and rows go to the sheet selected last, so each select_sheet has to stand before the
    // writes meant for it.
    workbook.select_sheet("TempData");
    workbook.set_cell("B1", labels.serial_number ? CellValue(labels.serial_number->toStdString()) : CellValue());
    workbook.set_cell("D1", CellValue(labels.note.toStdString()));
    // An offset of exactly 0 counts as no calibration and is written as the text "none"; any other
    // offset is written as a number.
    workbook.set_cell("F1", sensor.offset_c != 0 ? CellValue(sensor.offset_c) : CellValue(std::string("none")));
    workbook.set_cell("H1", sensor.name ? CellValue(sensor.name->toStdString()) : CellValue());
    workbook.append_rows(export_rows);
    workbook.select_sheet("Events");
    workbook.append_rows(event_rows);
    return workbook.save(save_location.toStdString());
}

QString ask_save_location(OsKind os, const Clock& clock)
{
    return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save File"), start_path(os, clock),
                                        QStringLiteral("Excel (*.xlsx);;All Files (*)"));
}

std::optional<QString> write_recording(QWidget* parent, const RecordingLabels& labels, const RowSource& export_rows,
                                       const RowSource& event_rows, OsKind os, const QString& save_location)
{
    const QString template_path =
        resource_path(QStringLiteral("Assets") + path_separator(os) + QStringLiteral("ExcelTemplate.xlsx"));
    // Declared outside the try so that the notices below run after it: trouble while showing one
    // is then not returned as a failed save of a workbook that was written.
    SaveReport report;
    try {
        report = write_to_excel_from_template(template_path, labels, export_rows, event_rows, save_location);
    } catch (const std::exception& error) {
        // Not only workbook_error: a broken template can run out of memory
        // or trip a library's own checks, and the recording must survive it.
        return QString::fromStdString(error.what());
    }
    if (!report.added_sheets.empty())
        tell_saved_with_note(parent, added_sheets_note(report));
    // Both notices can appear, one after the other, and the save still counts as written.
    if (report.folder_flush_note)
        tell_saved_with_note(parent, QString::fromStdString(*report.folder_flush_note));
    return std::nullopt;
}

void warn_not_saved(QWidget* parent, const QString& save_location, const QString& reason)
{
    warn(parent, QStringLiteral("Recording Not Saved"),
         QStringLiteral("The recording could not be saved to %1.").arg(save_location), reason);
}

bool save_recording_with_dialog(QWidget* parent, const RecordingLabels& labels, const RowSource& export_rows,
                                const RowSource& event_rows, OsKind os, const Clock& clock)
{
    const QString save_location = ask_save_location(os, clock);
    // A cancelled dialog ends without a warning, so false means either cancelled or failed, and
    // only a failure has been told to the user.
    if (save_location.isEmpty())
        return false;
    const std::optional<QString> failure = write_recording(parent, labels, export_rows, event_rows, os, save_location);
    if (failure)
        warn_not_saved(parent, save_location, *failure);
    return !failure;
}

bool export_csv_with_dialog(QWidget* parent, const RecordedRows& rows, const std::vector<RecordedAlarm>& alarms,
                            TemperatureUnit unit, const RecordingLabels& labels, OsKind os, const Clock& clock)
{
    const QString location = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Export CSV"),
                                                          start_path(os, clock) + QStringLiteral(".csv"),
                                                          QStringLiteral("CSV (*.csv);;All Files (*)"));
    if (location.isEmpty())
        return false;
    // The readings are written first. If the alarms' file then throws, the result is false
    // although the readings' file has already been written.
    try {
        // A missing serial number is passed on as an empty string, the note as it stands.
        write_csv_file(location.toStdString(),
                       RecordingCsv(rows, unit, labels.serial_number.value_or(QString()), labels.note));
        write_text_file(events_csv_path(location).toStdString(), [&](const auto& receive) {
            std::string text = events_csv(alarms, unit).toStdString();
            receive(text);
        });
    } catch (const std::exception& error) {
        warn(parent, QStringLiteral("CSV Not Exported"),
             QStringLiteral("The recording could not be exported to %1.").arg(location),
             QString::fromStdString(error.what()));
        return false;
    }
    return true;
}
