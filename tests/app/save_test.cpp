/*
 * Drives a real device window through recording, saving, closing and exporting, then reads the
 * workbook, CSV or journal back and compares it with the rows held in memory. Readings go straight
 * into the window while the test clock is moved by hand, so times and row counts are exact. Modal
 * windows are answered by a ModalResponder that is set up before the click that opens them; the
 * helpers of SaveTest wrap this and hand back what was seen. The tests share the pointer to the
 * current window, which has to be looked up again after that window closes or the chooser is
 * rebuilt. The number of journal files serves throughout as the sign of whether a recording is
 * still kept on disk.
 */
#include "AlarmRecord.h"
#include "JournalBytes.h"
#include "LoadMainWindow.h"
#include "RecordingCsv.h"
#include "RecordingFunctions.h"
#include "SaveFixture.h"
#include "TemplateWorkbook.h"
#include "XlsxReader.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>

namespace {

// Makes one part of the zip at path claim, in its central directory, an
// uncompressed size that no string can hold (a ZIP64 extra field), as a
// damaged template might: reading it fails with std::length_error, not
// with workbook_error.
void claim_impossible_size(const QString& path, const QByteArray& part)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The whole archive is edited in memory. The two readers and two writers below ask for the
    // data pointer at each call, so they stay right after the insert further down moves the
    // buffer.
    QByteArray zip = file.readAll();
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    const auto set_u16 = [&](int at, quint16 value) { qToLittleEndian(value, zip.data() + at); };
    const auto set_u32 = [&](int at, quint32 value) { qToLittleEndian(value, zip.data() + at); };
    // The search runs from the back because the end record closes the archive, and the same four
    // bytes could also turn up by chance in packed data before it.
    const int end_record = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(end_record, 0);
    // The end record holds the offset of the central directory at byte 16. The walk goes entry by
    // entry from there and stops where the end record begins.
    for (int at = static_cast<int>(u32(end_record + 16)); at < end_record;) {
        const int name_size = u16(at + 28);
        const int extra_size = u16(at + 30);
        // An entry is 46 fixed bytes, then name, extra field and comment. For the 24 characters of
        // "xl/worksheets/sheet1.xml" with no extra field and no comment, the next entry starts at
        // + 46 + 24 = at + 70.
        const int next = at + 46 + name_size + extra_size + u16(at + 32);
        if (zip.mid(at + 46, name_size) == part) {
            // Header of the extra field, little-endian: id 1 for ZIP64, then a data length of 8.
            // The length 4 is passed because the bytes contain zeros, at which a plain C string
            // would end.
            QByteArray extra("\x01\x00\x08\x00", 4);
            const quint64 impossible = 0x7FFF'FFFF'FFFF'FFFFull;
            extra.append(reinterpret_cast<const char*>(&impossible), 8);  // little-endian host
            // The new field goes behind the extra fields already there and before the entry's
            // comment. It is 4 + 8 = 12 bytes long, so all that follows, the end record included,
            // moves up by 12, while the start of the directory and of this entry stay where they
            // were.
            zip.insert(at + 46 + name_size + extra_size, extra);
            // All ones in the 32-bit size tell a reader to take the real size from the ZIP64
            // field; without this the field would not be consulted.
            set_u32(at + 24, 0xFFFF'FFFFu);
            set_u16(at + 30, static_cast<quint16>(extra_size + extra.size()));
            // The directory has grown, so its size in the end record must grow too. The record now
            // lies extra.size() further on, and the last 12 is the place of the size field within
            // it, not the length of the insert.
            set_u32(end_record + extra.size() + 12, u32(end_record + extra.size() + 12) + extra.size());
            // Reading left the position at the end. The new content is longer than the old, so
            // writing from the start covers the old bytes and no truncation is needed.
            file.seek(0);
            ASSERT_EQ(file.write(zip), zip.size());
            return;
        }
        at = next;
    }
    // Reached when no entry has exactly this name. Like the assertions above, it ends just this
    // helper, and the calling test runs on.
    FAIL() << "no part " << part.toStdString();
}

// Saving from a real window; the result is read back.
class SaveTest : public SaveFixture {
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        // The serial number holds characters that are special in XML, so reading it back unchanged
        // from the workbook shows that it was escaped on the way in.
        PtySensor& sensor = plug_sensor(QStringLiteral("SN<&>1"));
        start_chooser();
        chooser->check_for_device_changes();
        window = window_for(sensor.slave_path());
        ASSERT_NE(window, nullptr);
    }

    // Makes a finished recording: the same button starts and stops, so the window must not be
    // recording when this is called. An empty list gives a recording without rows. If unsaved rows
    // are left from before, the first click raises a question, and the caller needs a responder
    // for it.
    void record(const QStringList& readings)
    {
        window->begin_recording_button->click();
        for (const QString& reading : readings)
            add_reading(reading);
        window->begin_recording_button->click();
    }

    struct DialogSeen {
        QString caption;
        QString directory;
        QStringList selected;
        QStringList filters;
    };

    // Presses Save and answers the dialog with target (empty: cancel).
    DialogSeen save_to(const QString& target)
    {
        DialogSeen seen;
        bool answered = false;
        // Answers the first file dialog and leaves other modal windows alone. A test that expects
        // a warning, or saves over an existing file, uses save_answering_warnings() instead.
        ModalResponder responder([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || answered)
                return;
            answered = true;
            // Taken before the dialog is answered, since answering changes its selection and
            // closes it.
            seen = {dialog->windowTitle(), dialog->directory().path(), dialog->selectedFiles(), dialog->nameFilters()};
            if (target.isEmpty()) {
                dialog->reject();
            } else {
                answer_file_dialog(dialog, target);
            }
        });
        // The dialog is opened and answered while this click is still running, so the responder
        // must exist by now and seen is filled when the click returns.
        window->save_button->click();
        return seen;
    }

    // Presses Save, answers the dialog with target and accepts every warning;
    // gives the warnings' texts and details.
    QStringList save_answering_warnings(const QString& target)
    {
        QStringList warnings;
        bool answered = false;
        ModalResponder responder([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !answered) {
                answered = true;
                answer_file_dialog(dialog, target);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // A box whose parent is the file dialog is the overwrite question. It is agreed to
                // and kept out of the list, so that the tests count just the window's own
                // warnings.
                if (qobject_cast<QFileDialog*>(box->parentWidget())) {
                    box->button(QMessageBox::Yes)->click();  // the dialog's own "replace it?"
                    return;
                }
                // Text and reason are joined by a bar, so a test can search both at once or split
                // them again, as ABrokenTemplateIsReportedAndKeepsTheRecording does.
                warnings << box->text() + QLatin1Char('|') + box->informativeText();
                box->accept();
            }
        });
        window->save_button->click();
        return warnings;
    }

    // What act_answering() met on the way: the texts of questions and warnings in the order they
    // came, and the number of save dialogs.
    struct QuestionsSeen {
        QStringList texts;
        int save_dialogs = 0;
        QList<bool> recording_at_dialogs;  // whether the window recorded while each save dialog was open
    };

    // Runs action, answering each question about an unsaved recording (and
    // each warning) with the next of answers, and each save dialog with
    // save_target (empty: cancel).
    QuestionsSeen act_answering(const std::function<void()>& action,
                                const std::vector<QMessageBox::StandardButton>& answers,
                                const QString& save_target = QString())
    {
        QuestionsSeen seen;
        ModalResponder responder([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                ++seen.save_dialogs;
                // Noted before the dialog is answered, because a successful save stops the
                // recording and the state would be lost.
                seen.recording_at_dialogs << window->record_active;
                if (save_target.isEmpty())
                    dialog->reject();
                else
                    answer_file_dialog(dialog, save_target);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            if (qobject_cast<QFileDialog*>(box->parentWidget())) {
                box->button(QMessageBox::Yes)->click();
                return;
            }
            // More boxes than answers is a failure, so an empty list of answers states that no
            // question may come. Answers left over are not noticed here; a test sees them from
            // texts.size().
            ASSERT_LT(seen.texts.size(), static_cast<int>(answers.size())) << box->text().toStdString();
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            // The number of texts so far picks the answer: the first box takes answers[0], the
            // second answers[1]. The overwrite question returned earlier and uses up none, and the
            // text is added after the click so that the index is still right.
            box->button(answers[static_cast<std::size_t>(seen.texts.size())])->click();
            seen.texts << box->text();
        });
        action();
        return seen;
    }

    // Closes target_window (the device window, or the chooser's), answering as act_answering does.
    QuestionsSeen close_answering(QWidget* target_window, const std::vector<QMessageBox::StandardButton>& answers,
                                  const QString& save_target = QString())
    {
        return act_answering([target_window] { target_window->close(); }, answers, save_target);
    }

    void add_reading(const QString& reading)
    {
        // The clock moves first, so each reading arrives 200 ms after the one before. The tests
        // count on every number becoming a row; a reading that comes before the next due time
        // would get none.
        clock.advance_us(200'000);
        window->update_gui_with_latest_data(reading, clock.monotonic_us());
    }

    std::size_t rows() const { return window->recording_functions->current_recorded_data_list().size(); }

    // Also empty when the folder does not exist, so a test for no journals holds whether or not
    // the folder was ever made.
    QStringList journal_files() const { return QDir(journal_folder()).entryList(QDir::Files); }

    // Compares addresses and does not look into the device, so it can be asked about a window that
    // has already closed.
    bool is_listed(DeviceWindow* device) const
    {
        for (const ActiveDevice& record : chooser->active_devices_dictionary_list)
            if (record.instance == device)
                return true;
        return false;
    }

    // The window the helpers press, feed and read. A test with a second device points it there
    // before calling record().
    DeviceWindow* window = nullptr;
};

TEST_F(SaveTest, SavesTheRecordingInTheUnitChosenAtSaving)
{
    record({QStringLiteral("20.0\r"), QStringLiteral("-40\r"), QStringLiteral("21.5\r")});
    window->custom_note_line_edit->setText(QStringLiteral("bench 4 <\"note\"> \U0001F321"));
    // Switched after the recording has stopped: the rows are held in °C and the unit is applied
    // when saving, so all three rows must come out in °F.
    window->temperature_unit_selection->setCurrentIndex(1);
    const QString target = work.filePath(QStringLiteral("fahrenheit.xlsx"));

    const DialogSeen seen = save_to(target);
    EXPECT_EQ(seen.caption, QStringLiteral("Save File"));
    EXPECT_EQ(seen.filters, (QStringList{QStringLiteral("Excel (*.xlsx)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(QDir(seen.directory).canonicalPath(), QDir(home.filePath(QStringLiteral("Desktop"))).canonicalPath());
    ASSERT_EQ(seen.selected.size(), 1);
    EXPECT_TRUE(QFileInfo(seen.selected[0]).fileName().startsWith(QStringLiteral("Temp-Recording--")));

    const XlsxReader saved(target.toStdString());
    const auto cells = saved.cells("TempData");
    EXPECT_EQ(cells.at("B1").value, CellValue(std::string("SN<&>1")));
    EXPECT_EQ(cells.at("D1").value, CellValue(std::string("bench 4 <\"note\"> \U0001F321")));
    const auto& rows = window->recording_functions->current_recorded_data_list();
    ASSERT_EQ(rows.size(), 3u);
    // From 20.0, -40 and 21.5 °C: 20 × 1.8 + 32 = 68, -40 × 1.8 + 32 = -40 and 21.5 × 1.8 + 32 =
    // 70.7.
    const double expected_fahrenheit[] = {68.0, -40.0, 70.7};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Data starts in sheet row 3, below the serial number and note in row 1, so the row with
        // index i is in sheet row 3 + i.
        const std::string row = std::to_string(3 + i);
        EXPECT_EQ(cells.at("A" + row).value, CellValue(rows[i].time_text().toStdString()));
        EXPECT_EQ(cells.at("B" + row).value, CellValue(rows[i].seconds_since_start()));
        EXPECT_DOUBLE_EQ(std::get<double>(cells.at("C" + row).value), expected_fahrenheit[i]);
        EXPECT_EQ(cells.at("D" + row).value, CellValue(std::string("\u00b0F")));
    }
    // Three rows fill sheet rows 3 to 5, and the chart must cover exactly those: seconds from
    // column B, temperatures from column C.
    EXPECT_EQ(saved.chart_formulas(), (std::vector<std::string>{"TempData!$B$3:$B$5", "TempData!$C$3:$C$5"}));
    // -40 to 70.7 °F, out to whole steps of 20.
    const auto axes = saved.chart_value_axes();
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0].min, -40.0);
    EXPECT_EQ(axes[0].max, 80.0);
    EXPECT_EQ(axes[0].title, "Temperature (\u00b0F)");
}

TEST_F(SaveTest, DialogStartsInTheDesktopFolderTheUserNamedElseAtHome)
{
    record({QStringLiteral("20.0")});
    const QDir home_dir(home.path());
    ASSERT_TRUE(home_dir.mkpath(QStringLiteral(".config")));
    QFile settings(home_dir.filePath(QStringLiteral(".config/user-dirs.dirs")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The form the desktop's user-dirs file uses, with the path given relative to $HOME, which has
    // to be resolved to the test's own home folder.
    settings.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    settings.close();

    ASSERT_TRUE(home_dir.mkdir(QStringLiteral("Schreibtisch")));
    // Cancelling is enough here, as just the starting folder and name are looked at; nothing is
    // written and the same recording serves for the second dialog.
    DialogSeen seen = save_to(QString());
    EXPECT_EQ(QDir(seen.directory).canonicalPath(),
              QDir(home_dir.filePath(QStringLiteral("Schreibtisch"))).canonicalPath());
    ASSERT_EQ(seen.selected.size(), 1);
    EXPECT_TRUE(QFileInfo(seen.selected[0]).fileName().startsWith(QStringLiteral("Temp-Recording--")));

    // No desktop folder at all: home, not the working folder.
    ASSERT_TRUE(home_dir.rmdir(QStringLiteral("Schreibtisch")));
    // The setting still names the folder, which is now gone, so the name alone must not be used as
    // the starting folder.
    seen = save_to(QString());
    EXPECT_EQ(QDir(seen.directory).canonicalPath(), home_dir.canonicalPath());
    EXPECT_NE(QDir(seen.directory).canonicalPath(), QDir(work.path()).canonicalPath());
}

TEST_F(SaveTest, EmptyRecordingAndCancelledDialog)
{
    // Started and stopped without a reading, so there is a recording to save but it has no rows.
    record({});
    const QString target = work.filePath(QStringLiteral("empty.xlsx"));
    save_to(QString());
    EXPECT_FALSE(QFile::exists(target));

    save_to(target);
    const auto cells = XlsxReader(target.toStdString()).cells("TempData");
    EXPECT_EQ(cells.at("B1").value, CellValue(std::string("SN<&>1")));
    // A3 is the first data cell. It must be absent, not blank, while the serial number in row 1 is
    // still written.
    EXPECT_EQ(cells.count("A3"), 0u);
}

TEST_F(SaveTest, FailedSaveIsReportedAndKeepsTheRecording)
{
    record({QStringLiteral("20.0"), QStringLiteral("21.0")});
    window->custom_note_line_edit->setText(QStringLiteral("keep me"));

    // A folder that takes no files (root can write anywhere else).
    const QString unwritable = QStringLiteral("/proc/caldrix-recording.xlsx");
    QStringList warnings = save_answering_warnings(unwritable);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QStringLiteral(" // ")).toStdString();
    EXPECT_TRUE(warnings[0].contains(unwritable)) << warnings[0].toStdString();
    EXPECT_FALSE(QFile::exists(unwritable));

    // A missing template leaves an existing file untouched.
    const QString existing = work.filePath(QStringLiteral("existing.xlsx"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    // The save needs this template, so removing it makes the next save fail for a reason that has
    // nothing to do with the target.
    ASSERT_TRUE(QFile::remove(work.filePath(QStringLiteral("Assets/ExcelTemplate.xlsx"))));
    // Added to the first list, so the second failure's warning is at index 1 and a total of two
    // shows that each failure warned once.
    warnings += save_answering_warnings(existing);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("ExcelTemplate.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The helper agreed to replace the file if asked, and still the old bytes must be there: the
    // target may not be emptied before the new workbook can be written.
    EXPECT_EQ(file.readAll(), QByteArray("old"));

    EXPECT_EQ(window->recording_functions->current_recorded_data_list().size(), 2u);
    EXPECT_EQ(window->custom_note_line_edit->text(), QStringLiteral("keep me"));
    EXPECT_FALSE(window->save_button->isHidden());
}

// A template broken so that reading it throws something other than
// workbook_error: the same warning with the reason, and the recording stays.
TEST_F(SaveTest, ABrokenTemplateIsReportedAndKeepsTheRecording)
{
    record({QStringLiteral("20.0"), QStringLiteral("21.0")});
    const QString broken = work.filePath(QStringLiteral("Assets/ExcelTemplate.xlsx"));
    claim_impossible_size(broken, "xl/worksheets/sheet1.xml");
    // Opens the template directly to prove that the damage does what the test needs.
    // workbook_error is caught first and counts as a failure; another standard exception is the
    // expected outcome and passes silently. If the helper had left the file undamaged, the read
    // would succeed and be reported too.
    try {
        TemplateWorkbook::open(broken.toStdString()).select_sheet("TempData");
        ADD_FAILURE() << "the damaged template was read";
    } catch (const workbook_error& error) {
        ADD_FAILURE() << "the damage gave a workbook_error: " << error.what();
    } catch (const std::exception&) {
    }
    const QString target = work.filePath(QStringLiteral("broken.xlsx"));

    const QStringList warnings = save_answering_warnings(target);
    ASSERT_EQ(warnings.size(), 1);
    // Index 0 is the box's text and index 1 the reason behind it. The reason's wording comes from
    // the library, so it is only required not to be empty.
    const QStringList text_and_reason = warnings[0].split(QLatin1Char('|'));
    EXPECT_EQ(text_and_reason[0], QStringLiteral("The recording could not be saved to %1.").arg(target));
    EXPECT_FALSE(text_and_reason[1].isEmpty());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(window->recording_functions->current_recorded_data_list().size(), 2u);
    // A failed save must not mark the rows as saved, or closing the window would drop them without
    // asking.
    EXPECT_TRUE(window->has_unsaved_rows());
}

TEST_F(SaveTest, ClosingWithUnsavedReadingsAsksAndEachAnswerDoesWhatItSays)
{
    record({QStringLiteral("20.0"), QStringLiteral("21.0")});
    ASSERT_EQ(journal_files().size(), 1);

    // Cancel, and Save whose dialog is cancelled: the window and its recording stay.
    QuestionsSeen seen = close_answering(window->device_window.get(), {QMessageBox::Cancel});
    ASSERT_EQ(seen.texts.size(), 1);
    EXPECT_TRUE(seen.texts[0].contains(window->device_window->windowTitle()));
    // No target is given, so the save dialog that follows the Save answer is cancelled, which must
    // count as not closing.
    seen = close_answering(window->device_window.get(), {QMessageBox::Save});
    EXPECT_EQ(seen.texts.size(), 1);
    EXPECT_EQ(seen.save_dialogs, 1);
    EXPECT_TRUE(window->device_window->isVisible());
    EXPECT_TRUE(is_listed(window));
    EXPECT_EQ(window->recording_functions->current_recorded_data_list().size(), 2u);
    EXPECT_EQ(journal_files().size(), 1);

    // Save that succeeds: the workbook holds the rows, the window closes and
    // its journal goes.
    const QString target = work.filePath(QStringLiteral("on-close.xlsx"));
    seen = close_answering(window->device_window.get(), {QMessageBox::Save}, target);
    EXPECT_EQ(seen.texts.size(), 1);
    EXPECT_FALSE(window->device_window->isVisible());
    EXPECT_FALSE(is_listed(window));
    const auto cells = XlsxReader(target.toStdString()).cells("TempData");
    // C4 is the second data row, 21.0, in °C because the unit was not switched.
    EXPECT_EQ(cells.at("C4").value, CellValue(21.0));
    EXPECT_TRUE(journal_files().isEmpty());
}

// The close prompt's Save asks for the path while the recording runs; it is
// stopped only for a write, and a cancelled dialog or a failed write leaves
// it recording, with its rows and journal.
TEST_F(SaveTest, SaveOnTheClosePromptKeepsARunningRecordingUntilItIsWritten)
{
    // Not record(), which would also stop: the recording has to be running when the window is
    // closed.
    window->begin_recording_button->click();
    add_reading(QStringLiteral("20.0"));
    add_reading(QStringLiteral("21.0"));

    QuestionsSeen seen = close_answering(window->device_window.get(), {QMessageBox::Save});
    EXPECT_EQ(seen.recording_at_dialogs, QList<bool>{true});
    EXPECT_TRUE(window->record_active);
    EXPECT_EQ(window->begin_recording_button->text(), QStringLiteral("Stop\nRecording"));
    EXPECT_TRUE(window->device_window->isVisible());
    EXPECT_EQ(journal_files().size(), 1);
    // The button's text and the flag could be right while nothing is recorded, so a further
    // reading shows that rows still arrive: two before, three now.
    add_reading(QStringLiteral("22.0"));
    EXPECT_EQ(rows(), 3u);

    const QString unwritable = QStringLiteral("/proc/caldrix-on-close.xlsx");
    // Two answers for one attempt: Save for the question, then Ok for the warning about the failed
    // write, whose text is therefore at index 1.
    seen = close_answering(window->device_window.get(), {QMessageBox::Save, QMessageBox::Ok}, unwritable);
    ASSERT_EQ(seen.texts.size(), 2);
    EXPECT_TRUE(seen.texts[1].contains(unwritable)) << seen.texts[1].toStdString();
    EXPECT_TRUE(window->record_active);
    EXPECT_TRUE(is_listed(window));
    EXPECT_EQ(journal_files().size(), 1);
    add_reading(QStringLiteral("23.0"));
    EXPECT_EQ(rows(), 4u);

    const QString target = work.filePath(QStringLiteral("running.xlsx"));
    seen = close_answering(window->device_window.get(), {QMessageBox::Save}, target);
    EXPECT_FALSE(is_listed(window));
    const auto cells = XlsxReader(target.toStdString()).cells("TempData");
    // The four readings 20 to 23 are in sheet rows 3 to 6, so C6 holds the last one, which arrived
    // after both failed attempts.
    EXPECT_EQ(cells.at("C6").value, CellValue(23.0));
    EXPECT_TRUE(journal_files().isEmpty());
}

// Begin Recording on a stopped recording with unsaved rows asks first; the
// old recording is replaced only once it was saved or discarded.
TEST_F(SaveTest, BeginRecordingOnUnsavedRowsAsksFirst)
{
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        const char* save_to;  // empty: the dialog is cancelled
        bool starts;
    };
    // The order matters, since one recording is carried from case to case. The two cancelled cases
    // leave it stopped with its two rows for the next one, and the two that start a new recording
    // come last.
    const std::vector<Case> cases = {
        {"cancel", QMessageBox::Cancel, "", false},
        {"save, dialog cancelled", QMessageBox::Save, "", false},
        {"save", QMessageBox::Save, "begin.xlsx", true},
        {"discard", QMessageBox::Discard, "", true},
    };
    record({QStringLiteral("20.0"), QStringLiteral("21.0")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the window back to what each case expects, stopped with two unsaved rows. After
        // "save" a new, empty recording is running, so it is fed and stopped before "discard" has
        // its turn.
        if (window->record_active) {  // the case before started a new one
            add_reading(QStringLiteral("20.0"));
            add_reading(QStringLiteral("21.0"));
            window->begin_recording_button->click();
        }
        ASSERT_EQ(rows(), 2u);
        // Kept by name, because there is one journal before and after in every case; a changed
        // name is what tells a new recording from the old one.
        const QStringList journals_before = journal_files();
        ASSERT_EQ(journals_before.size(), 1);
        const QString target = *c.save_to ? work.filePath(QLatin1String(c.save_to)) : QString();

        const QuestionsSeen seen =
            act_answering([this] { window->begin_recording_button->click(); }, {c.answer}, target);
        ASSERT_EQ(seen.texts.size(), 1);
        EXPECT_TRUE(seen.texts[0].contains(window->device_window->windowTitle()));
        EXPECT_EQ(seen.save_dialogs, c.answer == QMessageBox::Save ? 1 : 0);
        EXPECT_EQ(window->record_active, c.starts);
        EXPECT_EQ(rows(), c.starts ? 0u : 2u);
        EXPECT_EQ(journal_files().size(), 1);
        EXPECT_EQ(journal_files() == journals_before, !c.starts) << "a new recording has a new journal";
        if (!target.isEmpty()) {
            const auto cells = XlsxReader(target.toStdString()).cells("TempData");
            EXPECT_EQ(cells.at("C4").value, CellValue(21.0));
        }
    }
}

TEST_F(SaveTest, DiscardClosesAndNothingUnsavedClosesWithoutAQuestion)
{
    record({QStringLiteral("20.0")});
    QuestionsSeen seen = close_answering(window->device_window.get(), {QMessageBox::Discard});
    EXPECT_EQ(seen.texts.size(), 1);
    EXPECT_EQ(seen.save_dialogs, 0);
    EXPECT_FALSE(is_listed(window));
    EXPECT_TRUE(journal_files().isEmpty());

    // Saved, then closed: one click, no question. A recording that has
    // recorded nothing asks nothing either.
    chooser->check_for_device_changes();
    // The closed window does not come back by itself here: the device is picked in the chooser,
    // and the pointer is then taken from the newly opened window.
    pick(item_for(*sensors.front(), QStringLiteral("SN<&>1")));
    window = window_for(sensors.front()->slave_path());
    record({QStringLiteral("22.0")});
    EXPECT_TRUE(save_answering_warnings(work.filePath(QStringLiteral("saved.xlsx"))).isEmpty());
    EXPECT_FALSE(window->has_unsaved_rows());
    // With no answers to give, a question would fail the test inside the responder.
    seen = close_answering(window->device_window.get(), {});
    EXPECT_TRUE(seen.texts.isEmpty());
    EXPECT_FALSE(is_listed(window));
    EXPECT_TRUE(journal_files().isEmpty());
}

TEST_F(SaveTest, ClosingTheChooserAsksForEachWindowInTurnAndCancelStopsTheEnd)
{
    record({QStringLiteral("20.0")});
    // Kept under its own name because window is about to point at the second device, so that
    // record() works on that one.
    DeviceWindow* first = window;
    PtySensor& other = plug_sensor(QStringLiteral("S2"));
    chooser->check_for_device_changes();
    pick(item_for(other, QStringLiteral("S2")));
    window = window_for(other.slave_path());
    record({QStringLiteral("30.0")});
    DeviceWindow* second = window;

    // The first window's Discard takes effect at once and is not undone when the second window's
    // Cancel stops the end of the program. That leaves one listed window and one journal.
    QuestionsSeen seen = close_answering(chooser->window.get(), {QMessageBox::Discard, QMessageBox::Cancel});
    ASSERT_EQ(seen.texts.size(), 2);
    EXPECT_TRUE(seen.texts[0].contains(first->device_window->windowTitle()));
    EXPECT_TRUE(seen.texts[1].contains(second->device_window->windowTitle()));
    EXPECT_TRUE(exit_statuses.empty());
    EXPECT_TRUE(chooser->window->isVisible());
    // The chooser must go on looking for devices after a cancelled end, so its timer may not stay
    // stopped.
    EXPECT_TRUE(chooser->check_devices_timer.isActive());
    EXPECT_FALSE(is_listed(first));
    EXPECT_TRUE(is_listed(second));
    EXPECT_EQ(journal_files().size(), 1);

    // A single answer now, for the window that is left; the one discarded before must not ask
    // again.
    seen = close_answering(chooser->window.get(), {QMessageBox::Discard});
    EXPECT_EQ(seen.texts.size(), 1);
    EXPECT_EQ(exit_statuses, std::vector<int>{0});
    EXPECT_TRUE(journal_files().isEmpty());
}

// The journal follows the recording: rows as they are recorded, the latest
// note; Clear removes it.
TEST_F(SaveTest, TheRecordingIsJournaledWhileItRuns)
{
    record({QStringLiteral("20.0"), QStringLiteral("-3.25")});
    // Set after the recording has stopped, so this also shows that a later change of the note
    // still reaches the journal.
    window->custom_note_line_edit->setText(QStringLiteral("oven <2>"));
    ASSERT_EQ(journal_files().size(), 1);
    QFile file(QDir(journal_folder()).filePath(journal_files()[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto contents = read_journal_bytes(file.readAll());
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->summary.header.serial_number, QStringLiteral("SN<&>1"));
    EXPECT_EQ(contents->summary.header.com_port, window->com_port);
    EXPECT_EQ(contents->summary.note, QStringLiteral("oven <2>"));
    const auto& rows = window->recording_functions->current_recorded_data_list();
    ASSERT_EQ(contents->rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(contents->rows[i].time_text(), rows[i].time_text());
        // Compared for exact equality, as the journal has to give back the same doubles without
        // rounding.
        EXPECT_EQ(contents->rows[i].seconds_since_start(), rows[i].seconds_since_start());
        EXPECT_EQ(contents->rows[i].celsius(), rows[i].celsius());
    }

    window->clear_button->click();
    EXPECT_TRUE(journal_files().isEmpty());
}

// A data folder that cannot be made: the recording goes on in memory, with
// one warning for each recording.
TEST_F(SaveTest, WithoutAJournalTheRecordingGoesOnWithAWarningEachRecording)
{
    // An ordinary file stands where the store would need a folder, so "file/recordings" below it
    // cannot be created, whatever rights the test runs with.
    QFile in_the_way(data_folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    // The old chooser goes before the store is replaced, and start_chooser() makes one that works
    // with the new store. The window found in SetUp() belonged to the old chooser, so it is looked
    // up again below.
    chooser.reset();
    journals = std::make_unique<JournalStore>(data_folder.filePath(QStringLiteral("file/recordings")));
    start_chooser();
    chooser->check_for_device_changes();
    window = window_for(sensors.front()->slave_path());

    QStringList warnings;
    ModalResponder responder([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // The button tells the two kinds of box apart: the question about unsaved rows offers
        // Discard, while the warning does not and gives null here.
        if (QAbstractButton* discard = box->button(QMessageBox::Discard)) {
            discard->click();  // the first recording's rows, before the second starts
            return;
        }
        warnings << box->text() + QLatin1Char('|') + box->informativeText();
        box->accept();
    });
    record({QStringLiteral("20.0"), QStringLiteral("21.0")});
    ASSERT_EQ(warnings.size(), 1);
    // Starting again first raises the question about the two old rows, which is discarded, and
    // then a warning of its own. One row is left at the end, so the old ones were really dropped.
    record({QStringLiteral("22.0")});
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[1].contains(journals->folder())) << warnings[1].toStdString();
    EXPECT_EQ(window->recording_functions->current_recorded_data_list().size(), 1u);
}

}  // namespace

namespace {

TEST_F(SaveTest, ExportsCsvFromThePlotMenuInTheUnitChosenNow)
{
    record({QStringLiteral("20.5"), QStringLiteral("21"), QStringLiteral("-3.25")});
    window->custom_note_line_edit->setText(QStringLiteral("=SUM(A1) bench"));
    window->temperature_unit_selection->setCurrentIndex(1);
    const QString target = work.filePath(QStringLiteral("recording.csv"));
    QString caption;
    QString start_name;
    {
        // The responder lives in a block of its own, so it is gone before the next one is set up
        // and two never answer the same dialog.
        ModalResponder responder([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && caption.isEmpty()) {
                caption = dialog->windowTitle();
                start_name = dialog->selectedFiles().value(0);
                answer_file_dialog(dialog, target);
            }
        });
        window->plot().menu().export_csv->trigger();
    }
    EXPECT_EQ(caption, QStringLiteral("Export CSV"));
    EXPECT_TRUE(start_name.startsWith(home.filePath(QStringLiteral("Desktop/Temp-Recording--"))))
        << start_name.toStdString();
    EXPECT_TRUE(start_name.endsWith(QStringLiteral(".csv"))) << start_name.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Built with the program's own CSV class from the rows, unit, serial number and note expected,
    // so this checks what the export passes on and not the CSV format itself.
    const RecordingCsv expected(window->recording_functions->current_recorded_data_list(), TemperatureUnit::Fahrenheit,
                                QStringLiteral("SN<&>1"), QStringLiteral("=SUM(A1) bench"));
    EXPECT_EQ(file.readAll().toStdString(), expected.text());
    // No alarms: the file beside it has the titles alone.
    QFile events(work.filePath(QStringLiteral("recording-events.csv")));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_EQ(events.readAll(), events_csv({}, TemperatureUnit::Fahrenheit));

    // A folder that does not exist: the box says so, as plain text.
    QStringList warnings;
    {
        ModalResponder responder([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // The name holds markup to show that the box prints it as it stands. Its slash
                // also splits the path, so the file would lie in a folder "<b>x<" inside
                // "missing", and neither exists.
                answer_file_dialog(dialog, work.filePath(QStringLiteral("missing/<b>x</b>.csv")));
            } else if (auto* box = qobject_cast<QMessageBox*>(modal);
                       box && !qobject_cast<QFileDialog*>(box->parentWidget())) {
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                warnings << box->text();
                box->accept();
            }
        });
        window->plot().menu().export_csv->trigger();
    }
    // Compares the whole list, so a second warning for the same failure would fail the test as
    // well.
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("The recording could not be exported to %1.")
                              .arg(work.filePath(QStringLiteral("missing/<b>x</b>.csv")))});
}

}  // namespace
