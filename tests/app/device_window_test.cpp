#include "AppFixture.h"
#include "ListenThread.h"
#include "LoadDeviceWindow.h"
#include "OpenDescriptors.h"

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>

namespace {

// The first and last pixel columns that hold ink (dark, opaque pixels), or
// (-1, -1) for none.
std::pair<int, int> ink_columns(const QImage& image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) > 0 && qGray(pixel) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// The ink width of text drawn in font with all the room it wants.
int unclipped_ink_width(const QString& text, const QFont& font)
{
    QImage canvas(4000, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(20, 120, text);
    painter.end();
    const auto [first, last] = ink_columns(canvas);
    return first < 0 ? 0 : last - first + 1;
}

class DeviceWindowTest : public AppFixture {
protected:
    // Opens the window of a lone sensor and watches its display.
    DeviceWindow* open_lone_sensor(PtySensor*& sensor)
    {
        sensor = &plug_sensor(QStringLiteral("A1B2C3"));
        start_chooser();
        chooser->check_for_device_changes();
        DeviceWindow* window = window_for(sensor->slave_path());
        if (window)
            QObject::connect(window, &DeviceWindow::measurement_taken_signal, window, [this, window] {
                window->display_frame.tick();  // the frame that shows it, run now
                shown << window->temperature_display->text();
            });
        return window;
    }

    // Whether the display showed text after some reading since the last call.
    // A window takes the texts in batches, so the label may already have
    // moved on (silence empties it) by the time the event loop returns here.
    bool shows(const QString& text)
    {
        const bool seen = wait_until([&] { return shown.mid(looked_at_).contains(text); });
        looked_at_ = shown.size();
        return seen;
    }

    QStringList shown;

private:
    int looked_at_ = 0;
};

TEST_F(DeviceWindowTest, ShowsEachReadingInTheChosenUnit)
{
    PtySensor* sensor = nullptr;
    DeviceWindow* window = open_lone_sensor(sensor);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->listen_thread->isRunning());

    sensor->send("23.456\r\n");
    EXPECT_TRUE(shows(QStringLiteral("23.46 \u00b0C")));

    // The unit changes with the next reading, not before.
    const QString before_switch = window->temperature_display->text();
    window->temperature_unit_selection->setCurrentIndex(1);
    EXPECT_EQ(window->temperature_display->text(), before_switch);
    sensor->send("23.456\r\n");
    EXPECT_TRUE(shows(QStringLiteral("74.22 \u00b0F")));

    // Sensor text is shown as it came and never rendered.
    sensor->send("<h1>hi</h1>\n");
    EXPECT_TRUE(shows(QStringLiteral("<h1>hi</h1>")));
    EXPECT_EQ(window->temperature_display->textFormat(), Qt::PlainText);

    // Silence delivers empty texts, which empty the display.
    EXPECT_TRUE(shows(QString()));
}

TEST_F(DeviceWindowTest, EveryReadingIsDrawnWhole)
{
    PtySensor* sensor = nullptr;
    DeviceWindow* window = open_lone_sensor(sensor);
    ASSERT_NE(window, nullptr);
    QLabel* display = window->temperature_display;
    QWidget* panel = display->parentWidget();

    // The widened panel stays clear of every other control and holds the label whole.
    for (QWidget* sibling : panel->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (sibling != panel) {
            EXPECT_FALSE(sibling->geometry().intersects(panel->geometry())) << qPrintable(sibling->objectName());
        }
    }
    EXPECT_TRUE(panel->rect().contains(display->geometry()));

    struct Case {
        QString measurement;
        int unit_index;
        QString shown;  // empty: elided, both ends kept
        bool form_size;
    };
    const QString huge = QString(300, QLatin1Char('7'));
    const std::vector<Case> cases = {
        {QStringLiteral("23.456"), 0, QStringLiteral("23.46 \u00b0C"), true},
        {QStringLiteral("-80"), 1, QStringLiteral("-112.00 \u00b0F"), true},
        {QStringLiteral("1000.25"), 0, QStringLiteral("1000.25 \u00b0C"), true},
        {QStringLiteral("-573.3333333"), 1, QStringLiteral("-1000.00 \u00b0F"), true},
        {QStringLiteral("-1000"), 0, QStringLiteral("-1000.00 \u00b0C"), true},
        {QStringLiteral("-100000"), 1, QStringLiteral("-179968.00 \u00b0F"), false},
        {QStringLiteral("abc"), 0, QStringLiteral("abc"), true},
        {huge, 0, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measurement.left(20).toStdString());
        window->temperature_unit_selection->setCurrentIndex(c.unit_index);
        window->update_temperature_display(c.measurement);
        window->display_frame.tick();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(display->text().startsWith(QStringLiteral("777")));
            EXPECT_TRUE(display->text().endsWith(QStringLiteral(".00 \u00b0C")));
        } else {
            EXPECT_EQ(display->text(), c.shown);
        }
        EXPECT_EQ(display->font().pointSize() == 30, c.form_size) << display->font().pointSize();

        const auto [first, last] = ink_columns(display->grab().toImage());
        ASSERT_GE(first, 0);
        // Clipped text would run into an edge and lose at least a stroke.
        EXPECT_GT(first, display->contentsRect().left());
        EXPECT_LT(last, display->contentsRect().right());
        EXPECT_NEAR(last - first + 1, unclipped_ink_width(display->text(), display->font()), 1);
    }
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
    EXPECT_TRUE(shows(QStringLiteral("21.30 \u00b0C")));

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

    // It says so in the display's place and cannot record; pausing is as ever.
    EXPECT_EQ(window->link_state_label->text(), QStringLiteral("Sensor not open"));
    EXPECT_FALSE(window->link_state_label->isHidden());
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("No such file or directory"));
    EXPECT_FALSE(window->temperature_display->isEnabled());
    EXPECT_FALSE(window->begin_recording_button->isEnabled());
    EXPECT_FALSE(window->pause_reading);
    window->pause_button->click();
    EXPECT_EQ(window->pause_button->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(window->paused_label->isHidden()) << "the link state has the place";
    window->pause_button->click();
    EXPECT_FALSE(window->begin_recording_button->isEnabled());

    // Each check tries the port again, without a box.
    chooser->check_for_device_changes();
    EXPECT_EQ(responder.seen, 1);
    EXPECT_TRUE(window->waiting_for_sensor());
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});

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
    ASSERT_TRUE(shows(QStringLiteral("20.00 \u00b0C")));

    int closed = 0;
    QObject::connect(window, &DeviceWindow::device_closed_signal, [&] { ++closed; });
    window->close_device();
    EXPECT_TRUE(window->listen_thread->isFinished());
    EXPECT_FALSE(window->serial_instance->isOpen());
    EXPECT_EQ(window->serial_instance->thread(), QThread::currentThread());
    window->close_device();
    EXPECT_EQ(closed, 2);
}

// Another program holds the port when the window opens it: the window says
// so, cannot record, and reads by itself at the first check after the port
// is let go.
TEST_F(DeviceWindowTest, PortHeldByAnotherProgramIsReadOnceItIsLetGo)
{
    PtySensor& sensor = plug_sensor(QStringLiteral("B1"));
    auto other_program = std::make_unique<QSerialPort>(sensor.slave_path());
    ASSERT_TRUE(other_program->open(QIODevice::ReadOnly));
    QString details;
    ModalResponder responder([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        details = box->informativeText();
        box->reject();
    });
    start_chooser();
    chooser->check_for_device_changes();
    ASSERT_EQ(responder.seen, 1);
    EXPECT_TRUE(details.contains(QStringLiteral("Another program is using this port"))) << details.toStdString();
    DeviceWindow* window = window_for(sensor.slave_path());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->link_state_label->text(), QStringLiteral("Sensor not open"));
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("Port busy"));
    EXPECT_FALSE(window->begin_recording_button->isEnabled());

    chooser->check_for_device_changes();  // still held
    EXPECT_EQ(window->listen_thread, nullptr);
    EXPECT_EQ(window->temperature_display->text(), QStringLiteral("Port busy"));

    other_program.reset();
    chooser->check_for_device_changes();
    ASSERT_NE(window->listen_thread, nullptr);
    EXPECT_TRUE(window->listen_thread->isRunning());
    EXPECT_FALSE(window->waiting_for_sensor());
    EXPECT_TRUE(window->link_state_label->isHidden());
    EXPECT_TRUE(window->temperature_display->isEnabled());
    EXPECT_TRUE(window->begin_recording_button->isEnabled());
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});
    EXPECT_EQ(responder.seen, 1);
    QObject::connect(window, &DeviceWindow::measurement_taken_signal, window, [this, window] {
        window->display_frame.tick();
        shown << window->temperature_display->text();
    });
    sensor.send("22.5\n");
    EXPECT_TRUE(shows(QStringLiteral("22.50 \u00b0C")));
}

TEST_F(DeviceWindowTest, UnpluggedSensorStopsTheReaderAndTheWindowStaysOpen)
{
    PtySensor* sensor = nullptr;
    DeviceWindow* window = open_lone_sensor(sensor);
    ASSERT_NE(window, nullptr);
    const QPointer<ListenThread> reader = window->listen_thread.get();
    sensor->send("19.5\n");
    ASSERT_TRUE(shows(QStringLiteral("19.50 \u00b0C")));

    // The silence that follows the reading may reach the window before the
    // hang-up does; the reading, not the silence, is what stays.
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
