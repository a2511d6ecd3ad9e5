#include "AppFixture.h"
#include "ListenThread.h"
#include "LoadDeviceWindow.h"
#include "OpenDescriptors.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>

namespace {

class DeviceWindowTest : public AppFixture {
protected:
    // Opens the window of a lone sensor and waits until its reader runs.
    DeviceWindow* open_lone_sensor(PtySensor*& sensor)
    {
        sensor = &plug_sensor(QStringLiteral("A1B2C3"));
        start_chooser();
        chooser->check_for_device_changes();
        return window_for(sensor->slave_path());
    }

    static bool shows(DeviceWindow* window, const QString& text)
    {
        return wait_until([&] { return window->temperature_display->text() == text; });
    }
};

TEST_F(DeviceWindowTest, ShowsEachReadingInTheChosenUnit)
{
    PtySensor* sensor = nullptr;
    DeviceWindow* window = open_lone_sensor(sensor);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->listen_thread->isRunning());

    sensor->send("23.456\r\n");
    EXPECT_TRUE(shows(window, QStringLiteral("23.46 \u00b0C")));

    // The unit changes with the next reading, not before.
    window->temperature_unit_selection->setCurrentIndex(1);
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("23.46 \u00b0C"));
    sensor->send("23.456\r\n");
    EXPECT_TRUE(shows(window, QStringLiteral("74.22 \u00b0F")));

    // Sensor text is shown as it came and never rendered.
    sensor->send("<h1>hi</h1>\n");
    EXPECT_TRUE(shows(window, QStringLiteral("<h1>hi</h1>")));
    EXPECT_EQ(window->temperature_display->textFormat(), Qt::PlainText);

    // Silence delivers empty texts, which empty the display.
    EXPECT_TRUE(shows(window, QString()));
}

TEST_F(DeviceWindowTest, PauseChangesOnlyTheControls)
{
    PtySensor* sensor = nullptr;
    DeviceWindow* window = open_lone_sensor(sensor);
    ASSERT_NE(window, nullptr);

    window->pause_button->click();
    EXPECT_TRUE(window->pause_reading);
    EXPECT_FALSE(window->paused_label->isHidden());
    EXPECT_EQ(window->pause_button->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(window->begin_recording_button->isEnabled());
    EXPECT_FALSE(window->temperature_unit_selection->isEnabled());
    EXPECT_FALSE(window->recording_interval_combo->isEnabled());

    sensor->send("21.3\r\n");
    EXPECT_TRUE(shows(window, QStringLiteral("21.30 \u00b0C")));

    window->pause_button->click();
    EXPECT_TRUE(window->paused_label->isHidden());
    EXPECT_EQ(window->pause_button->text(), QStringLiteral("Pause Reading"));
    EXPECT_TRUE(window->begin_recording_button->isEnabled());
    EXPECT_TRUE(window->temperature_unit_selection->isEnabled());
    EXPECT_TRUE(window->recording_interval_combo->isEnabled());
}

TEST_F(DeviceWindowTest, PortThatWillNotOpenIsReportedAndTheWindowStaysFailed)
{
    start_chooser();
    chooser->check_for_device_changes();
    const QString missing = QStringLiteral("/dev/caldrix-no-such-port");
    ports.plug(missing, QStringLiteral("X1"));

    QString text;
    QString details;
    ModalResponder responder([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        details = box->informativeText();
        box->reject();
    });
    chooser->check_for_device_changes();  // the lone sensor opens by itself
    ASSERT_EQ(responder.seen, 1);
    EXPECT_EQ(text, QStringLiteral("Could Not Find Device on COM Port"));
    EXPECT_FALSE(details.isEmpty());

    DeviceWindow* window = window_for(missing);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->listen_thread, nullptr);
    EXPECT_EQ(window->serial_instance, nullptr);
    EXPECT_TRUE(window->device_window->isVisible());
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});

    // The first press only clears the pause flag; the second shows the paused state.
    EXPECT_TRUE(window->pause_reading);
    window->pause_button->click();
    EXPECT_TRUE(window->paused_label->isHidden());
    EXPECT_EQ(window->pause_button->text(), QStringLiteral("Pause Reading"));
    window->pause_button->click();
    EXPECT_FALSE(window->paused_label->isHidden());
    EXPECT_EQ(window->pause_button->text(), QStringLiteral("Continue"));

    // Closing it puts the sensor back in the list.
    QStringList closed;
    QObject::connect(window, &DeviceWindow::device_closed_signal, [&](const QString& port) { closed << port; });
    window->device_window->close();
    EXPECT_EQ(closed, QStringList{missing});
    EXPECT_EQ(
        list_items(),
        (QStringList{QStringLiteral("Select Device"), QStringLiteral("caldrix-no-such-port, Serial Number: X1")}));
}

TEST_F(DeviceWindowTest, ClosingStopsTheReaderClosesThePortAndMayRepeat)
{
    PtySensor* sensor = nullptr;
    DeviceWindow* window = open_lone_sensor(sensor);
    ASSERT_NE(window, nullptr);
    sensor->send("20.00\n");
    ASSERT_TRUE(shows(window, QStringLiteral("20.00 \u00b0C")));

    int closed = 0;
    QObject::connect(window, &DeviceWindow::device_closed_signal, [&] { ++closed; });
    window->close_device();
    EXPECT_TRUE(window->listen_thread->isFinished());
    EXPECT_FALSE(window->serial_instance->isOpen());
    EXPECT_EQ(window->serial_instance->thread(), QThread::currentThread());
    window->close_device();
    EXPECT_EQ(closed, 2);
}

TEST_F(DeviceWindowTest, UnpluggedSensorStopsTheReaderAndTheWindowStaysOpen)
{
    PtySensor* sensor = nullptr;
    DeviceWindow* window = open_lone_sensor(sensor);
    ASSERT_NE(window, nullptr);
    const QPointer<ListenThread> reader = window->listen_thread.get();
    sensor->send("19.5\n");
    ASSERT_TRUE(shows(window, QStringLiteral("19.50 \u00b0C")));

    sensor->hang_up();
    ASSERT_TRUE(wait_until([&] { return window->waiting_for_sensor(); }));
    EXPECT_TRUE(reader.isNull()) << "joined and gone, its port closed";
    EXPECT_EQ(window->serial_instance, nullptr);
    // The port is closed; the sensor keeps its own end.
    EXPECT_EQ(descriptors_open_on(sensor->slave_path()), 1);
    EXPECT_TRUE(window->device_window->isVisible());
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("19.50 \u00b0C"));
    EXPECT_FALSE(window->temperature_display->isEnabled());

    QStringList closed;
    QObject::connect(window, &DeviceWindow::device_closed_signal, [&](const QString& port) { closed << port; });
    window->device_window->close();
    EXPECT_EQ(closed, QStringList{sensor->slave_path()});
}

}  // namespace
