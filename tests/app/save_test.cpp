#include "AppFixture.h"
#include "RecordingFunctions.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Types the path into the dialog's file name field, as a user would, and
// presses Save. The field is what the dialog reads back, whatever it has
// selected meanwhile while loading its folder.
void answer_file_dialog(QFileDialog* dialog, const QString& path)
{
    auto* name_field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name_field, nullptr);
    name_field->setText(path);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides its override
}

void restore(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

// Saving from a real window: the dialog is answered by the test, the
// template is found relative to the working directory as in a build tree
// without assets beside the program, and the result is read back.
class SaveTest : public AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && work.isValid());
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
        saved_home = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        // The desktop folder's name comes from the user's settings under here.
        saved_config_home = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
        saved_directory = QDir::currentPath();
        QDir::setCurrent(work.path());
        ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("Assets")));
        ASSERT_TRUE(
            QFile::copy(qEnvironmentVariable("CALDRIX_SOURCE_DIR") + QStringLiteral("/Assets/ExcelTemplate.xlsx"),
                        work.filePath(QStringLiteral("Assets/ExcelTemplate.xlsx"))));

        PtySensor& sensor = plug_sensor(QStringLiteral("SN<&>1"));
        start_chooser();
        chooser->check_for_device_changes();
        window = window_for(sensor.slave_path());
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        QDir::setCurrent(saved_directory);
        qputenv("HOME", saved_home);
        restore("XDG_CONFIG_HOME", saved_config_home);
        AppFixture::TearDown();
    }

    void record(const QStringList& readings)
    {
        window->begin_recording_button->click();
        for (const QString& reading : readings) {
            clock.advance_us(200'000);
            window->update_gui_with_latest_data(reading, clock.now_us());
        }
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
        ModalResponder responder([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || answered)
                return;
            answered = true;
            seen = {dialog->windowTitle(), dialog->directory().path(), dialog->selectedFiles(), dialog->nameFilters()};
            if (target.isEmpty()) {
                dialog->reject();
            } else {
                answer_file_dialog(dialog, target);
            }
        });
        window->save_button->click();
        return seen;
    }

    QTemporaryDir home;
    QTemporaryDir work;
    QByteArray saved_home;
    QByteArray saved_config_home;
    QString saved_directory;
    DeviceWindow* window = nullptr;
};

TEST_F(SaveTest, SavesTheRecordingInTheUnitChosenAtSaving)
{
    record({QStringLiteral("20.0\r"), QStringLiteral("-40\r"), QStringLiteral("21.5\r")});
    window->custom_note_line_edit->setText(QStringLiteral("bench 4 <\"note\"> \U0001F321"));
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
    const double expected_fahrenheit[] = {68.0, -40.0, 70.7};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string row = std::to_string(3 + i);
        EXPECT_EQ(cells.at("A" + row).value, CellValue(rows[i].time_text().toStdString()));
        EXPECT_EQ(cells.at("B" + row).value, CellValue(rows[i].seconds_since_start()));
        EXPECT_DOUBLE_EQ(std::get<double>(cells.at("C" + row).value), expected_fahrenheit[i]);
        EXPECT_EQ(cells.at("D" + row).value, CellValue(std::string("\u00b0F")));
    }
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
    settings.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    settings.close();

    ASSERT_TRUE(home_dir.mkdir(QStringLiteral("Schreibtisch")));
    DialogSeen seen = save_to(QString());
    EXPECT_EQ(QDir(seen.directory).canonicalPath(),
              QDir(home_dir.filePath(QStringLiteral("Schreibtisch"))).canonicalPath());
    ASSERT_EQ(seen.selected.size(), 1);
    EXPECT_TRUE(QFileInfo(seen.selected[0]).fileName().startsWith(QStringLiteral("Temp-Recording--")));

    // No desktop folder at all: home, not the working folder.
    ASSERT_TRUE(home_dir.rmdir(QStringLiteral("Schreibtisch")));
    seen = save_to(QString());
    EXPECT_EQ(QDir(seen.directory).canonicalPath(), home_dir.canonicalPath());
    EXPECT_NE(QDir(seen.directory).canonicalPath(), QDir(work.path()).canonicalPath());
}

TEST_F(SaveTest, EmptyRecordingAndCancelledDialog)
{
    record({});
    const QString target = work.filePath(QStringLiteral("empty.xlsx"));
    save_to(QString());
    EXPECT_FALSE(QFile::exists(target));

    save_to(target);
    const auto cells = XlsxReader(target.toStdString()).cells("TempData");
    EXPECT_EQ(cells.at("B1").value, CellValue(std::string("SN<&>1")));
    EXPECT_EQ(cells.count("A3"), 0u);
}

TEST_F(SaveTest, FailedSaveIsReportedAndKeepsTheRecording)
{
    record({QStringLiteral("20.0"), QStringLiteral("21.0")});
    window->custom_note_line_edit->setText(QStringLiteral("keep me"));

    QStringList warnings;
    const auto save_with_warning = [&](const QString& target) {
        bool answered = false;
        ModalResponder responder([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !answered) {
                answered = true;
                answer_file_dialog(dialog, target);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (qobject_cast<QFileDialog*>(box->parentWidget())) {
                    box->button(QMessageBox::Yes)->click();  // the dialog's own "replace it?"
                    return;
                }
                warnings << box->text() + QLatin1Char('|') + box->informativeText();
                box->accept();
            }
        });
        window->save_button->click();
    };

    // A folder that takes no files (root can write anywhere else).
    const QString unwritable = QStringLiteral("/proc/caldrix-recording.xlsx");
    save_with_warning(unwritable);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QStringLiteral(" // ")).toStdString();
    EXPECT_TRUE(warnings[0].contains(unwritable)) << warnings[0].toStdString();
    EXPECT_FALSE(QFile::exists(unwritable));

    // A missing template leaves an existing file untouched.
    const QString existing = work.filePath(QStringLiteral("existing.xlsx"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    ASSERT_TRUE(QFile::remove(work.filePath(QStringLiteral("Assets/ExcelTemplate.xlsx"))));
    save_with_warning(existing);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("ExcelTemplate.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));

    EXPECT_EQ(window->recording_functions->current_recorded_data_list().size(), 2u);
    EXPECT_EQ(window->custom_note_line_edit->text(), QStringLiteral("keep me"));
    EXPECT_FALSE(window->save_button->isHidden());
}

}  // namespace
