#include "AppFixture.h"
#include "ChooserList.h"
#include "ListenThread.h"
#include "RecordingFunctions.h"
#include "SaveFixture.h"
#include "XlsxReader.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <map>

namespace {

const QString disconnected = QStringLiteral("Sensor disconnected");
const QString reconnecting = QStringLiteral("Reconnecting\u2026");

// Sensors that go and come back, on pseudo-terminals behind the fake port
// list. A sensor can come back under a name of the test's choosing: the
// names are symbolic links in a folder of the test's own, as udev's
// /dev/serial/by-id names are.
class ReconnectTest : public AppFixture {
protected:
    void SetUp() override { ASSERT_TRUE(names.isValid()); }

    PtySensor& new_pty()
    {
        sensors.push_back(std::make_unique<PtySensor>());
        return *sensors.back();
    }

    // The name `name` now leads to pty (or to nothing, without one).
    QString link(const QString& name, const PtySensor* pty)
    {
        const QString path = names.filePath(name);
        QFile::remove(path);
        if (pty) {
            EXPECT_TRUE(QFile::link(pty->slave_path(), path));
        }
        return path;
    }

    // Plugs a new sensor in under `name` with this serial number.
    PtySensor& plug_under(const QString& name, const std::optional<QString>& serial_number)
    {
        PtySensor& pty = new_pty();
        const QString path = link(name, &pty);
        ports.unplug(path);
        ports.plug(path, serial_number);
        return pty;
    }

    // The chooser's item of the sensor under `name`.
    QString item_under(const QString& name, const QString& serial_text) const
    {
        return shown_port_name(names.filePath(name), OsKind::Posix) + QStringLiteral(", Serial Number: ") + serial_text;
    }

    // A lone sensor plugged in under `name` (first, port), and its window,
    // opened by the chooser's check.
    void open_lone(const QString& name, const std::optional<QString>& serial_number)
    {
        first = &plug_under(name, serial_number);
        port = names.filePath(name);
        start_chooser();
        chooser->check_for_device_changes();
        window = window_for(port);
        ASSERT_NE(window, nullptr);
        watch_display(window);
    }

    // Notes what the window's display shows after each text it takes, the
    // frame that shows the text run at once: by the time the event loop comes
    // back here the display may have moved on (silence empties it).
    void watch_display(DeviceWindow* watched)
    {
        QObject::connect(watched, &DeviceWindow::measurement_taken_signal, watched, [this, watched] {
            watched->display_frame.tick();
            displays_[watched].shown << watched->temperature_display->text();
        });
    }

    // Whether the display showed text since the last look.
    bool shows(DeviceWindow* watched, const QString& text)
    {
        Display& display = displays_[watched];
        const bool seen = wait_until([&] { return display.shown.mid(display.looked_at).contains(text); });
        display.looked_at = display.shown.size();
        return seen;
    }

    // Pulls the cable: the sensor's terminal hangs up and the system stops listing it.
    void unplug(PtySensor& pty, const QString& listed_as)
    {
        pty.hang_up();
        ports.unplug(listed_as);
    }

    static bool waits(DeviceWindow* watched)
    {
        return wait_until([watched] { return watched->waiting_for_sensor(); });
    }

    static std::size_t rows(DeviceWindow* watched)
    {
        return watched->recording_functions->current_recorded_data_list().size();
    }

    // Sends readings one by one, each arriving 0.2 s after the last, so that
    // every one is recorded at "100ms", and waits until each is.
    bool send_and_record(DeviceWindow* watched, PtySensor& pty, const QStringList& readings)
    {
        for (const QString& reading : readings) {
            const std::size_t expected = rows(watched) + 1;
            clock.advance_us(200'000);
            pty.send(reading.toUtf8() + "\r\n");
            if (!wait_until([&] { return rows(watched) == expected; }))
                return false;
        }
        return true;
    }

    static void expect_link_state(DeviceWindow* watched, const QString& text)
    {
        EXPECT_TRUE(watched->waiting_for_sensor());
        EXPECT_FALSE(watched->link_state_label->isHidden());
        EXPECT_EQ(watched->link_state_label->text(), text);
        EXPECT_TRUE(watched->paused_label->isHidden());
        EXPECT_FALSE(watched->temperature_display->isEnabled()) << "the last reading is greyed";
        EXPECT_EQ(watched->listen_thread, nullptr);
        EXPECT_EQ(watched->serial_instance, nullptr);
    }

    static void expect_reading(DeviceWindow* watched)
    {
        EXPECT_FALSE(watched->waiting_for_sensor());
        EXPECT_TRUE(watched->link_state_label->isHidden());
        EXPECT_TRUE(watched->temperature_display->isEnabled());
        ASSERT_NE(watched->listen_thread, nullptr);
        EXPECT_TRUE(watched->listen_thread->isRunning());
    }

    QTemporaryDir names;
    struct Display {
        QStringList shown;
        int looked_at = 0;
    };
    std::map<DeviceWindow*, Display> displays_;
    PtySensor* first = nullptr;
    QString port;
    DeviceWindow* window = nullptr;
};

TEST_F(ReconnectTest, UnpluggedWhileRecordingThenBackUnderANewNameInTheSameRecording)
{
    ASSERT_NO_FATAL_FAILURE(open_lone(QStringLiteral("first"), QStringLiteral("S1")));
    ModalResponder no_box([](QWidget* modal) { modal->close(); });
    window->begin_recording_button->click();
    ASSERT_TRUE(send_and_record(window, *first, {QStringLiteral("20.5"), QStringLiteral("21.0")}));
    ASSERT_TRUE(shows(window, QStringLiteral("21.00 \u00b0C")));
    const std::int64_t started_at = window->recording_functions->current_recorded_data_list()[0].time_us();

    unplug(*first, port);
    ASSERT_TRUE(waits(window));
    expect_link_state(window, disconnected);
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("21.00 \u00b0C"));
    EXPECT_TRUE(window->record_active);
    EXPECT_EQ(rows(window), 2u);
    chooser->check_for_device_changes();
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});

    // Back under another name: the window takes it up at the next check, and
    // the chooser does not offer it.
    PtySensor& back = plug_under(QStringLiteral("second"), QStringLiteral("S1"));
    const QString second_port = names.filePath(QStringLiteral("second"));
    chooser->check_for_device_changes();
    expect_reading(window);
    EXPECT_EQ(window->com_port, second_port);
    EXPECT_EQ(window->device_window->windowTitle(), second_port + QStringLiteral(", Serial Number: S1"));
    EXPECT_EQ(window_for(second_port), window);
    EXPECT_EQ(chooser->active_devices_dictionary_list.size(), 1u);
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});
    EXPECT_NE(window->temperature_display->text(), QStringLiteral("21.00 \u00b0C")) << "no stale reading as live";

    // The reading from before the loss, when it comes again, is shown again.
    ASSERT_TRUE(send_and_record(window, back, {QStringLiteral("21.0")}));
    EXPECT_TRUE(shows(window, QStringLiteral("21.00 \u00b0C")));
    ASSERT_TRUE(send_and_record(window, back, {QStringLiteral("23.0")}));
    const RecordedRows& recording = window->recording_functions->current_recorded_data_list();
    EXPECT_EQ(recording[0].time_us(), started_at);
    std::vector<double> celsius;
    for (const RecordedRow& row : recording)
        celsius.push_back(row.celsius());
    EXPECT_EQ(celsius, (std::vector<double>{20.5, 21.0, 21.0, 23.0}));
    EXPECT_GT(recording[2].seconds_since_start(), recording[1].seconds_since_start());
    // The plot breaks where the sensor was away.
    EXPECT_EQ(window->recording_functions->stretch_start_rows(), std::vector<std::size_t>{2});
    window->recording_functions->plot_frame().tick();
    EXPECT_EQ(window->recording_functions->data_line()->stretch_starts(), std::vector<int>{2});
    EXPECT_EQ(no_box.seen, 0);
}

TEST_F(ReconnectTest, ASensorWithoutSerialNumberComesBackOnlyUnderItsName)
{
    ASSERT_NO_FATAL_FAILURE(open_lone(QStringLiteral("plain"), std::nullopt));
    unplug(*first, port);
    ASSERT_TRUE(waits(window));

    // Another sensor without a serial number, under another name, is not this one.
    PtySensor& other = plug_under(QStringLiteral("other"), std::nullopt);
    chooser->check_for_device_changes();
    expect_link_state(window, disconnected);
    EXPECT_EQ(
        list_items(),
        (QStringList{QStringLiteral("Select Device"), item_under(QStringLiteral("other"), QStringLiteral("Unknown"))}));
    other.hang_up();
    ports.unplug(names.filePath(QStringLiteral("other")));

    PtySensor& back = plug_under(QStringLiteral("plain"), std::nullopt);
    chooser->check_for_device_changes();
    expect_reading(window);
    EXPECT_EQ(window->com_port, port);
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});
    back.send("19.25\n");
    EXPECT_TRUE(shows(window, QStringLiteral("19.25 \u00b0C")));
}

TEST_F(ReconnectTest, TwoSensorsThatSwapNamesWhileBothWindowsWait)
{
    start_chooser();
    chooser->check_for_device_changes();
    PtySensor& a = plug_under(QStringLiteral("a"), QStringLiteral("S1"));
    PtySensor& b = plug_under(QStringLiteral("b"), QStringLiteral("S2"));
    const QString a_port = names.filePath(QStringLiteral("a"));
    const QString b_port = names.filePath(QStringLiteral("b"));
    chooser->check_for_device_changes();
    pick(item_under(QStringLiteral("a"), QStringLiteral("S1")));
    pick(item_under(QStringLiteral("b"), QStringLiteral("S2")));
    DeviceWindow* s1 = window_for(a_port);
    DeviceWindow* s2 = window_for(b_port);
    ASSERT_TRUE(s1 && s2);
    watch_display(s1);
    watch_display(s2);

    unplug(a, a_port);
    unplug(b, b_port);
    ASSERT_TRUE(waits(s1) && waits(s2));
    chooser->check_for_device_changes();

    PtySensor& s2_back = plug_under(QStringLiteral("a"), QStringLiteral("S2"));
    PtySensor& s1_back = plug_under(QStringLiteral("b"), QStringLiteral("S1"));
    chooser->check_for_device_changes();
    expect_reading(s1);
    expect_reading(s2);
    EXPECT_EQ(s1->com_port, b_port);
    EXPECT_EQ(s2->com_port, a_port);
    EXPECT_EQ(window_for(a_port), s2);
    EXPECT_EQ(window_for(b_port), s1);
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Devices")});

    s1_back.send("11.00\n");
    s2_back.send("22.00\n");
    EXPECT_TRUE(shows(s1, QStringLiteral("11.00 \u00b0C")));
    EXPECT_TRUE(shows(s2, QStringLiteral("22.00 \u00b0C")));
}

// While the reopen fails, the last reading stays greyed and the window says
// why when another program holds the port.
TEST_F(ReconnectTest, AReopenThatFailsIsTriedAgainAtTheNextChecksWithoutABox)
{
    ASSERT_NO_FATAL_FAILURE(open_lone(QStringLiteral("flaky"), QStringLiteral("F1")));
    ModalResponder boxes([](QWidget* modal) { modal->close(); });
    first->send("17.25\n");
    ASSERT_TRUE(shows(window, QStringLiteral("17.25 \u00b0C")));
    first->hang_up();
    ASSERT_TRUE(waits(window));

    // Listed again, but its port does not open yet (the name leads nowhere).
    link(QStringLiteral("flaky"), nullptr);
    for (int check = 0; check < 3; ++check) {
        chooser->check_for_device_changes();
        expect_link_state(window, reconnecting);
        EXPECT_EQ(window->temperature_display->text(), QStringLiteral("17.25 \u00b0C"));
        EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});
    }

    // Back, but another program holds its port (Qt's lock on the name).
    PtySensor& back = new_pty();
    link(QStringLiteral("flaky"), &back);
    {
        QSerialPort other_program(port);
        ASSERT_TRUE(other_program.open(QIODevice::ReadOnly));
        chooser->check_for_device_changes();
        expect_link_state(window, reconnecting + QStringLiteral(" (port busy)"));
        EXPECT_EQ(window->temperature_display->text(), QStringLiteral("17.25 \u00b0C"));
        EXPECT_LE(window->link_state_label->fontMetrics().horizontalAdvance(window->link_state_label->text()),
                  window->link_state_label->contentsRect().width());
    }

    chooser->check_for_device_changes();
    expect_reading(window);
    back.send("18.50\n");
    EXPECT_TRUE(shows(window, QStringLiteral("18.50 \u00b0C")));
    EXPECT_EQ(boxes.seen, 0);
}

TEST_F(ReconnectTest, PausedWhileAwayShowsTheLinkStateThenPausedAgain)
{
    ASSERT_NO_FATAL_FAILURE(open_lone(QStringLiteral("p"), QStringLiteral("P1")));
    unplug(*first, port);
    ASSERT_TRUE(waits(window));
    window->pause_button->click();
    expect_link_state(window, disconnected);

    plug_under(QStringLiteral("p"), QStringLiteral("P1"));
    chooser->check_for_device_changes();
    expect_reading(window);
    EXPECT_FALSE(window->paused_label->isHidden());
}

TEST_F(ReconnectTest, ClosingAWaitingWindowListsItsSensorAgain)
{
    ASSERT_NO_FATAL_FAILURE(open_lone(QStringLiteral("c"), QStringLiteral("C1")));
    first->hang_up();
    ASSERT_TRUE(waits(window));
    link(QStringLiteral("c"), nullptr);
    chooser->check_for_device_changes();  // its reopen fails

    window->device_window->close();
    EXPECT_TRUE(chooser->active_devices_dictionary_list.empty());
    EXPECT_EQ(list_items(),
              (QStringList{QStringLiteral("Select Device"), item_under(QStringLiteral("c"), QStringLiteral("C1"))}));
}

// Every reading received while the sensor was there ends up in the saved
// workbook, in order, across many unplug and replug cycles.
TEST_F(ReconnectTest, ARecordingSurvivesAHundredUnplugCycles)
{
    constexpr int cycles = 100;
    constexpr int readings_per_stretch = 5;
    ASSERT_NO_FATAL_FAILURE(open_lone(QStringLiteral("n0"), QStringLiteral("C100")));
    PtySensor* pty = first;
    window->begin_recording_button->click();

    std::vector<double> sent;
    for (int cycle = 0; cycle <= cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        QStringList readings;
        for (int i = 0; i < readings_per_stretch; ++i) {
            sent.push_back(static_cast<double>(cycle * readings_per_stretch + i) / 100.0);
            readings << QString::number(sent.back(), 'f', 2);
        }
        ASSERT_TRUE(send_and_record(window, *pty, readings));
        if (cycle == cycles)
            break;
        unplug(*pty, port);
        ASSERT_TRUE(waits(window));
        // Back under the same name and under a new one, in turn.
        const QString name = QStringLiteral("n%1").arg(cycle % 2 == 0 ? cycle + 1 : cycle);
        pty = &plug_under(name, QStringLiteral("C100"));
        port = names.filePath(name);
        chooser->check_for_device_changes();
        ASSERT_FALSE(window->waiting_for_sensor());
    }
    EXPECT_EQ(window->recording_functions->stretch_start_rows().size(), static_cast<std::size_t>(cycles));

    // Saved as the user saves: the template is found from the working folder.
    const QString target = names.filePath(QStringLiteral("cycles.xlsx"));
    const QString working_folder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("CALDRIX_SOURCE_DIR")));
    {
        ModalResponder dialog([&](QWidget* modal) {
            if (auto* file_dialog = qobject_cast<QFileDialog*>(modal))
                answer_file_dialog(file_dialog, target);
            else
                modal->close();
        });
        window->save_button->click();
    }
    QDir::setCurrent(working_folder);
    const XlsxReader workbook(target.toStdString());
    const auto cells = workbook.cells("TempData");
    std::vector<double> saved;
    for (std::size_t row = 3; cells.count("C" + std::to_string(row)) > 0; ++row)
        saved.push_back(std::get<double>(cells.at("C" + std::to_string(row)).value));
    EXPECT_EQ(saved, sent);
    // The chart breaks after each stretch, as many times as Excel can read.
    const auto series = workbook.chart_series();
    ASSERT_EQ(series.size(), 1u);
    ASSERT_EQ(series[0].formulas.size(), 2u);
    for (const std::string column : {"B", "C"}) {
        const std::string& formula = series[0].formulas[column == "B" ? 0 : 1];
        const std::string area = "TempData!$" + column + "$";
        EXPECT_EQ(
            formula.rfind("(" + area + "3:$" + column + "$7,TempData!$H$1048576," + area + "8:$" + column + "$12,", 0),
            0u)
            << formula;
        EXPECT_LE(formula.size(), 255u);
    }
}

// A sensor that comes back while the program is near its descriptor limit is
// not read yet (its reader needs one for its wake-up): the window says why,
// keeps its recording, and reads again at a check that finds room.
TEST_F(ReconnectTest, NearTheDescriptorLimitTheWindowSaysSoAndReadsAgainOnceThereIsRoom)
{
    ASSERT_NO_FATAL_FAILURE(open_lone(QStringLiteral("first"), QStringLiteral("S1")));
    ModalResponder no_box([](QWidget* modal) { modal->close(); });
    window->begin_recording_button->click();
    ASSERT_TRUE(send_and_record(window, *first, {QStringLiteral("20.5")}));
    unplug(*first, port);
    ASSERT_TRUE(waits(window));

    PtySensor& back = plug_under(QStringLiteral("first"), QStringLiteral("S1"));
    descriptor_use = [] { return DescriptorUse{23, 40}; };
    chooser->check_for_device_changes();
    expect_link_state(window, reconnecting + QStringLiteral(" (too many open files)"));
    EXPECT_TRUE(window->record_active);

    descriptor_use = current_descriptor_use;
    chooser->check_for_device_changes();
    expect_reading(window);
    EXPECT_TRUE(send_and_record(window, back, {QStringLiteral("21.0")}));
    EXPECT_EQ(rows(window), 2u);
    EXPECT_EQ(no_box.seen, 0);
}

}  // namespace
