#include "RecordingSave.h"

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
    warning.setTextFormat(Qt::PlainText);
    warning.setInformativeText(reason);
    warning.exec();
}

// Where the save dialog starts: the default folder and file name, without extension.
QString start_path(OsKind os, const Clock& clock)
{
    const QString folder =
        default_save_folder(os, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QDir::homePath());
    return folder + path_separator(os) + default_file_name(clock.now_us());
}

}  // namespace

SaveReport write_to_excel_from_template(const QString& template_path, const std::optional<QString>& serial_number,
                                        const RowSource& export_rows, const QString& save_location,
                                        const QString& custom_note)
{
    TemplateWorkbook workbook = TemplateWorkbook::open(template_path.toStdString());
    workbook.select_sheet("TempData");
    workbook.set_cell("B1", serial_number ? CellValue(serial_number->toStdString()) : CellValue());
    workbook.set_cell("D1", CellValue(custom_note.toStdString()));
    workbook.append_rows(export_rows);
    return workbook.save(save_location.toStdString());
}

QString ask_save_location(OsKind os, const Clock& clock)
{
    return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save File"), start_path(os, clock),
                                        QStringLiteral("Excel (*.xlsx);;All Files (*)"));
}

std::optional<QString> write_recording(QWidget* parent, const RowSource& export_rows,
                                       const std::optional<QString>& serial_number, const QString& custom_note,
                                       OsKind os, const QString& save_location)
{
    const QString template_path =
        resource_path(QStringLiteral("Assets") + path_separator(os) + QStringLiteral("ExcelTemplate.xlsx"));
    SaveReport report;
    try {
        report = write_to_excel_from_template(template_path, serial_number, export_rows, save_location, custom_note);
    } catch (const std::exception& error) {
        // Not only workbook_error: a broken template can run out of memory
        // or trip a library's own checks, and the recording must survive it.
        return QString::fromStdString(error.what());
    }
    if (!report.added_sheets.empty())
        tell_saved_with_note(parent, added_sheets_note(report));
    if (report.folder_flush_note)
        tell_saved_with_note(parent, QString::fromStdString(*report.folder_flush_note));
    return std::nullopt;
}

void warn_not_saved(QWidget* parent, const QString& save_location, const QString& reason)
{
    warn(parent, QStringLiteral("Recording Not Saved"),
         QStringLiteral("The recording could not be saved to %1.").arg(save_location), reason);
}

bool save_recording_with_dialog(QWidget* parent, const RowSource& export_rows,
                                const std::optional<QString>& serial_number, const QString& custom_note, OsKind os,
                                const Clock& clock)
{
    const QString save_location = ask_save_location(os, clock);
    if (save_location.isEmpty())
        return false;
    const std::optional<QString> failure =
        write_recording(parent, export_rows, serial_number, custom_note, os, save_location);
    if (failure)
        warn_not_saved(parent, save_location, *failure);
    return !failure;
}

bool export_csv_with_dialog(QWidget* parent, const RecordedRows& rows, TemperatureUnit unit,
                            const std::optional<QString>& serial_number, const QString& custom_note, OsKind os,
                            const Clock& clock)
{
    const QString location = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Export CSV"),
                                                          start_path(os, clock) + QStringLiteral(".csv"),
                                                          QStringLiteral("CSV (*.csv);;All Files (*)"));
    if (location.isEmpty())
        return false;
    try {
        write_csv_file(location.toStdString(),
                       RecordingCsv(rows, unit, serial_number.value_or(QString()), custom_note));
    } catch (const std::exception& error) {
        warn(parent, QStringLiteral("CSV Not Exported"),
             QStringLiteral("The recording could not be exported to %1.").arg(location),
             QString::fromStdString(error.what()));
        return false;
    }
    return true;
}
