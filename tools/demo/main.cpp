#include "ApplicationStart.h"
#include "ChooseDevice.h"
#include "CompareSensors.h"
#include "DeviceWindow.h"
#include "LoadDeviceWindow.h"
#include "LoadMainWindow.h"
#include "PortFacility.h"
#include "PtySensor.h"
#include "TemperatureStream.h"

#include <qwt_plot.h>

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The port list shows the emulated sensors as USB sensors.
// An unplugged sensor has no device name and is not listed.
class EmulatedPorts final : public SerialPortFacility {
public:
    std::vector<PortDictionary> list_ports() const override
    {
        std::vector<PortDictionary> listed;
        for (const PortDictionary& port : ports) {
            if (!port.device.isEmpty())
                listed.push_back(port);
        }
        return listed;
    }
    std::vector<PortDictionary> ports;
};

// A sensor that can be unplugged and plugged back on a new terminal.
struct EmulatedSensor {
    std::mutex lock;  // guards pty, shared with the feeder
    std::unique_ptr<PtySensor> pty = std::make_unique<PtySensor>();
    std::thread feeder;
};

// Sends drifting temperature lines at a steady pace while the sensor is
// plugged in. A sensor whose port nobody reads drops its lines instead of
// filling the pty and blocking, so the feeder always sees stop.
void feed(EmulatedSensor& sensor, double lines_per_second, double centre_celsius, const std::atomic<bool>& stop)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / lines_per_second));
    auto next = start;
    while (!stop.load()) {
        {
            const std::lock_guard<std::mutex> guard(sensor.lock);
            if (sensor.pty && sensor.pty->unread_bytes() < 1024)
                sensor.pty->send(
                    temperature_line(std::chrono::duration<double>(clock::now() - start).count(), centre_celsius));
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
}

// Pulls the cable of sensor `index`: its terminal hangs up and the port list drops it.
void unplug(EmulatedSensor& sensor, EmulatedPorts& ports, std::size_t index)
{
    const std::lock_guard<std::mutex> guard(sensor.lock);
    sensor.pty.reset();
    ports.ports[index].device.clear();
}

// Plugs it back on a new terminal, so under a new port name.
void plug_back(EmulatedSensor& sensor, EmulatedPorts& ports, std::size_t index)
{
    const std::lock_guard<std::mutex> guard(sensor.lock);
    sensor.pty = std::make_unique<PtySensor>();
    ports.ports[index].device = sensor.pty->slave_path();
}

// What the X server shows around the visible windows, as a user sees it.
void grab_screen(const QString& path)
{
    QRect shown;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            shown |= widget->frameGeometry();
    const QRect area = shown.adjusted(-16, -16, 16, 16);
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path);
}

// Reads the recording as a user would: the wheel zooms into its last part,
// a click sets marker A and Shift+click marker B, and the pointer rests on
// the curve to show its readout.
void read_the_plot(DeviceWindow* window)
{
    QWidget* canvas = window->graph->canvas();
    const auto at = [canvas](double across, double down) {
        return QPoint(qRound(canvas->width() * across), qRound(canvas->height() * down));
    };
    const auto send = [canvas](QEvent&& event) { QApplication::sendEvent(canvas, &event); };
    send(QWheelEvent(at(0.8, 0.5), canvas->mapToGlobal(at(0.8, 0.5)), QPoint(), QPoint(0, 120 * 6), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false));
    const auto click = [&](const QPoint& place, Qt::KeyboardModifiers modifiers) {
        send(QMouseEvent(QEvent::MouseButtonPress, place, canvas->mapToGlobal(place), Qt::LeftButton, Qt::LeftButton,
                         modifiers));
        send(QMouseEvent(QEvent::MouseButtonRelease, place, canvas->mapToGlobal(place), Qt::LeftButton, Qt::NoButton,
                         modifiers));
    };
    click(at(0.3, 0.5), Qt::NoModifier);
    click(at(0.7, 0.5), Qt::ShiftModifier);
    send(QMouseEvent(QEvent::MouseMove, at(0.5, 0.6), canvas->mapToGlobal(at(0.5, 0.6)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier));
}

// The scripted walk through the program behind the screenshots in docs/:
// the chooser listing two sensors, a live window, then a recording that
// switches to Fahrenheit; its sensor is unplugged, and plugged back under
// a new name a while later, so the recording shows a gap; last the plot is
// zoomed, marked and read.
void run_screenshot_script(ChooseDevice& chooser, const QString& directory, int recording_seconds,
                           const std::function<void()>& unplug_first, const std::function<void()>& plug_first_back)
{
    QTimer::singleShot(1000, &chooser, [&chooser] { chooser.devices_combo_box->showPopup(); });
    QTimer::singleShot(1500, &chooser, [=, &chooser] {
        grab_screen(QDir(directory).filePath(QStringLiteral("chooser.png")));
        chooser.devices_combo_box->hidePopup();
        chooser.devices_combo_box->setCurrentIndex(1);
        QTimer::singleShot(2000, &chooser, [=, &chooser] {
            grab_screen(QDir(directory).filePath(QStringLiteral("device-window.png")));
            DeviceWindow* window = chooser.active_devices_dictionary_list.front().instance;
            window->begin_recording_button->click();
            const int switch_ms = recording_seconds * 1000 * 2 / 3;
            QTimer::singleShot(switch_ms, window, [window] { window->temperature_unit_selection->setCurrentIndex(1); });
            QTimer::singleShot(recording_seconds * 1000, &chooser, [=, &chooser] {
                grab_screen(QDir(directory).filePath(QStringLiteral("recording.png")));
                unplug_first();
                QTimer::singleShot(1500, &chooser, [=, &chooser] {
                    grab_screen(QDir(directory).filePath(QStringLiteral("disconnected.png")));
                    QTimer::singleShot(recording_seconds * 1000 / 3, &chooser, [=, &chooser] {
                        plug_first_back();
                        // The chooser's next check takes it up; then it records a while.
                        QTimer::singleShot(recording_seconds * 1000 / 2, &chooser, [&chooser, directory] {
                            grab_screen(QDir(directory).filePath(QStringLiteral("reconnected.png")));
                            read_the_plot(chooser.active_devices_dictionary_list.front().instance);
                            QTimer::singleShot(500, &chooser, [&chooser, directory] {
                                grab_screen(QDir(directory).filePath(QStringLiteral("plot-zoomed.png")));
                                chooser.window->close();
                            });
                        });
                    });
                });
            });
        });
    });
}

// Every sensor's window recording a while under "Compare Sensors", which is
// then saved as path; the program ends keeping the recordings' journals.
void run_compare_screenshot(ChooseDevice& chooser, std::size_t sensors, const QString& path, int recording_seconds)
{
    auto* opener = new QTimer(&chooser);
    QObject::connect(opener, &QTimer::timeout, &chooser, [&chooser, opener, sensors, path, recording_seconds] {
        if (chooser.active_devices_dictionary_list.size() < sensors) {
            if (chooser.devices_combo_box->count() > 1)
                chooser.devices_combo_box->setCurrentIndex(1);
            return;
        }
        opener->stop();
        for (const ActiveDevice& device : chooser.active_devices_dictionary_list)
            device.instance->begin_recording_button->click();
        chooser.compare_sensors_menu_button_pressed();
        QTimer::singleShot(recording_seconds * 1000, &chooser, [&chooser, path] {
            chooser.compare_sensors->grab().save(path);
            chooser.end_keeping_recordings();
        });
    });
    opener->start(200);
}

// The sensors' settings behind the screenshots of the first sensor's window
// in alarm while recording (its settings name it and set a high limit it
// crosses) and of its Sensor Settings dialog.
void run_alarm_screenshot_script(ChooseDevice& chooser, const QString& directory)
{
    QTimer::singleShot(1000, &chooser, [&chooser] { chooser.devices_combo_box->setCurrentIndex(1); });
    // Recording, so the plot shades the alarm's time.
    QTimer::singleShot(2000, &chooser, [&chooser] {
        chooser.active_devices_dictionary_list.front().instance->begin_recording_button->click();
    });
    QTimer::singleShot(40000, &chooser, [&chooser, directory] {
        grab_screen(QDir(directory).filePath(QStringLiteral("window-in-alarm.png")));
        QTimer::singleShot(1000, &chooser, [&chooser, directory] {
            grab_screen(QDir(directory).filePath(QStringLiteral("sensor-settings.png")));
            QApplication::activeModalWidget()->close();
            chooser.window->close();
        });
        chooser.active_devices_dictionary_list.front().instance->sensor_settings_button->click();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QApplication> app = start_application(argc, argv);
    if (!app)
        return 1;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Caldrix with emulated sensors"));
    parser.addHelpOption();
    const QCommandLineOption sensors_option(QStringLiteral("sensors"), QStringLiteral("Number of sensors."),
                                            QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption rate_option(QStringLiteral("rate"), QStringLiteral("Lines per second per sensor."),
                                         QStringLiteral("lines"), QStringLiteral("10"));
    const QCommandLineOption screenshots_option(QStringLiteral("screenshots"),
                                                QStringLiteral("Walk through the program and save screenshots here."),
                                                QStringLiteral("dir"));
    const QCommandLineOption recording_option(QStringLiteral("recording-seconds"),
                                              QStringLiteral("Length of the scripted recording."), QStringLiteral("s"),
                                              QStringLiteral("180"));
    const QCommandLineOption centre_option(QStringLiteral("centre"),
                                           QStringLiteral("Temperature the readings drift around, in \u00b0C."),
                                           QStringLiteral("celsius"), QStringLiteral("23"));
    const QCommandLineOption compare_option(
        QStringLiteral("compare-screenshot"),
        QStringLiteral("Record every sensor, then save the Compare Sensors window here."), QStringLiteral("png"));
    const QCommandLineOption alarm_screenshots_option(
        QStringLiteral("alarm-screenshots"),
        QStringLiteral("Open the first sensor and save screenshots of its alarm and settings here."),
        QStringLiteral("dir"));
    parser.addOptions({sensors_option, rate_option, centre_option, screenshots_option, recording_option, compare_option,
                       alarm_screenshots_option});
    parser.process(*app);

    std::atomic<bool> stop{false};
    EmulatedPorts ports;
    std::vector<EmulatedSensor> sensors(static_cast<std::size_t>(std::max(1, parser.value(sensors_option).toInt())));
    const double rate = parser.value(rate_option).toDouble();
    const double centre = parser.value(centre_option).toDouble();
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        PortDictionary port;
        port.device = sensors[i].pty->slave_path();
        port.vid = 0x0483;
        port.pid = 0x5740;
        port.serial_number = QStringLiteral("EMU%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        ports.ports.push_back(port);
        // Each sensor a degree and a half above the one before, so side by side they stand apart.
        const double own_centre = centre + 1.5 * static_cast<double>(i);
        sensors[i].feeder =
            std::thread([&stop, &sensor = sensors[i], rate, own_centre] { feed(sensor, rate, own_centre, stop); });
    }

    const SystemClock clock;
    int status = 0;
    {
        UserSettingsAndDesktop user;
        ChooserPlatform platform = running_system(ports, clock);
        user.hand_to(platform);
        ChooseDevice chooser(app.get(), platform);
        if (parser.isSet(alarm_screenshots_option))
            run_alarm_screenshot_script(chooser, parser.value(alarm_screenshots_option));
        if (parser.isSet(screenshots_option))
            run_screenshot_script(
                chooser, parser.value(screenshots_option), parser.value(recording_option).toInt(),
                [&] { unplug(sensors.front(), ports, 0); }, [&] { plug_back(sensors.front(), ports, 0); });
        if (parser.isSet(compare_option))
            run_compare_screenshot(chooser, sensors.size(), parser.value(compare_option),
                                   parser.value(recording_option).toInt());
        status = QApplication::exec();
    }
    stop = true;
    for (EmulatedSensor& sensor : sensors)
        sensor.feeder.join();
    return status;
}
