/*
 * Follows alarms from raw readings to saved files. The fixture stores a sensor's settings, opens
 * its window and feeds it readings under a manual clock; the test then records two rows and saves
 * them through the real dialog. The same recording is read back from its journal and saved a
 * second time, and both workbooks must agree in the header row and the Events sheet. A CSV export
 * at the end must put the same events in a file of their own.
 */
#include "AlarmRecord.h"
#include "ExportRows.h"
#include "JournalBytes.h"
#include "PlotMenu.h"
#include "RecordingFunctions.h"
#include "RecordingSave.h"
#include "SaveFixture.h"
#include "SensorSettings.h"
#include "XlsxReader.h"

#include <QComboBox>
#include <QPushButton>
#include <sstream>

namespace {

// A named, calibrated sensor with a high limit, recorded and saved from its window.
class AlarmEventsWindowTest : public SaveFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes and checks the temporary home folder that
        // holds the settings file below.
        SaveFixture::SetUp();
        settings_file = open_sensor_settings(home.filePath(QStringLiteral("caldrix.conf")));
        store = std::make_unique<SensorSettingsStore>(*settings_file, warnings);
        kept_settings = settings_file.get();
        sensor_settings = store.get();
        // The settings must be stored before the window opens, since the window is expected to
        // start with the name, the calibration of 1.5 and the high limit of 21.
        ASSERT_TRUE(store->write(sensor_key(QString(), QStringLiteral("E1")),
                                 {QStringLiteral("Oven <2>"), 1.5, std::nullopt, 21.0, std::nullopt}));
        window = open_lone_sensor(QStringLiteral("E1"));
        ASSERT_NE(window, nullptr);
    }

    void reading_after(double seconds, const QString& text)
    {
        // The clock moves before the reading is handed over, so two readings in a row carry
        // different times, one second apart in this test.
        clock.advance_us(static_cast<std::int64_t>(seconds * 1e6));
        window->update_gui_with_latest_data(text, clock.monotonic_us());
    }

    // Answers the save dialog that action opens with target.
    void save_through_dialog(const std::function<void()>& action, const QString& target)
    {
        // The responder has to exist before the action runs, because the action does not return
        // until the dialog is answered. Modal widgets other than a file dialog are left alone.
        ModalResponder responder([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                answer_file_dialog(dialog, target);
        });
        action();
    }

    // The header row's cells and the whole Events sheet.
    static std::map<std::string, CellValue> saved_labels_and_events(const QString& path)
    {
        const XlsxReader saved(path.toStdString());
        std::map<std::string, CellValue> cells;
        // Keeps references of two characters ending in 1, so A1 to Z1 pass while A2 and A11 do
        // not. The data rows are left out, and the sheet name in the key keeps TempData!A1 apart
        // from Events!A1.
        for (const auto& [reference, cell] : saved.cells("TempData"))
            if (reference.back() == '1' && reference.size() == 2)
                cells.emplace("TempData!" + reference, cell.value);
        for (const auto& [reference, cell] : saved.cells("Events"))
            cells.emplace("Events!" + reference, cell.value);
        return cells;
    }

    // The store refers to the stream and the settings, so it is declared after them and destroyed
    // before them. The chooser gets plain pointers to the settings and the store; the base
    // TearDown destroys it while these members still exist.
    std::ostringstream warnings;
    std::unique_ptr<QSettings> settings_file;
    std::unique_ptr<SensorSettingsStore> store;
    DeviceWindow* window = nullptr;
};

// Raw 20.0 reads 21.5, above the limit of 21: the alarm starts with the row;
// raw 19.0 (20.5) ends it. A reading before the recording alarms too, but is
// no part of it.
TEST_F(AlarmEventsWindowTest, AlarmsDuringTheRecordingReachTheEventsSheetAndTheRecoveredSave)
{
    reading_after(1.0, QStringLiteral("20.0"));
    reading_after(1.0, QStringLiteral("19.0"));
    // The same button starts and ends the recording: this click opens it and the next one closes
    // it, leaving two rows.
    window->begin_recording_button->click();
    reading_after(1.0, QStringLiteral("20.0"));
    reading_after(1.0, QStringLiteral("19.0"));
    window->custom_note_line_edit->setText(QStringLiteral("bath"));
    window->begin_recording_button->click();
    const RecordedRows& rows = window->recording_functions->current_recorded_data_list();
    ASSERT_EQ(rows.size(), 2u);

    const QString live = work.filePath(QStringLiteral("live.xlsx"));
    save_through_dialog([&] { window->save_button->click(); }, live);
    const auto cells = saved_labels_and_events(live);
    const auto text = [&](const std::string& reference) { return std::get<std::string>(cells.at(reference)); };
    const auto number = [&](const std::string& reference) { return std::get<double>(cells.at(reference)); };
    EXPECT_EQ(text("TempData!B1"), "E1");
    EXPECT_EQ(text("TempData!D1"), "bath");
    EXPECT_EQ(text("TempData!E1"), "Calibration (\u00b0C):");
    EXPECT_EQ(number("TempData!F1"), 1.5);
    EXPECT_EQ(text("TempData!G1"), "Name:");
    EXPECT_EQ(text("TempData!H1"), "Oven <2>");
    EXPECT_EQ(text("Events!A1"), "Time");
    EXPECT_EQ(text("Events!C2"), "HIGH");
    EXPECT_EQ(text("Events!D2"), "start");
    EXPECT_EQ(text("Events!D3"), "end");
    EXPECT_EQ(text("Events!A2"), rows[0].time_text().toStdString());
    EXPECT_EQ(number("Events!B2"), rows[0].seconds_since_start());
    EXPECT_EQ(number("Events!B3"), rows[1].seconds_since_start());
    EXPECT_EQ(number("Events!E2"), 21.5);
    EXPECT_EQ(number("Events!E3"), 20.5);
    EXPECT_EQ(number("Events!F2"), 21.0);
    // A fourth line would mean that the alarm from before the recording had slipped in.
    EXPECT_EQ(cells.count("Events!A4"), 0u);

    // The journal holds what the save needs: saved as the recovery saves it,
    // the header row and the Events sheet are the live save's.
    const QStringList journal_names = QDir(journal_folder()).entryList(QDir::Files);
    ASSERT_EQ(journal_names.size(), 1);
    QFile file(QDir(journal_folder()).filePath(journal_names[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto journal = read_journal_bytes(file.readAll());
    ASSERT_TRUE(journal);
    const JournalHeader& header = journal->summary.header;
    const QString recovered = work.filePath(QStringLiteral("recovered.xlsx"));
    // The template path is relative and resolves because the fixture made its work folder the
    // current directory and copied the template there.
    write_to_excel_from_template(QStringLiteral("Assets/ExcelTemplate.xlsx"),
                                 {header.serial_number, journal->summary.note, header.sensor},
                                 ExportRows<std::vector<RecordedRow>>(journal->rows, QStringLiteral("Celcius")),
                                 EventRows(journal->alarms, TemperatureUnit::Celsius), recovered);
    EXPECT_EQ(saved_labels_and_events(recovered), cells);

    // Exported as CSV, the events go beside it.
    const QString csv = work.filePath(QStringLiteral("live.csv"));
    // The dialog is given live.csv; the events file takes the same base name with -events added.
    save_through_dialog([&] { window->plot().menu().export_csv->trigger(); }, csv);
    QFile events(work.filePath(QStringLiteral("live-events.csv")));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_EQ(events.readAll(), events_csv(journal->alarms, TemperatureUnit::Celsius));
}

}  // namespace
