#include "ApplicationStart.h"
#include "ChooseDevice.h"
#include "DeviceWindow.h"
#include "LoadDeviceWindow.h"
#include "LoadMainWindow.h"
#include "PortFacility.h"
#include "PtySensor.h"
#include "TemperatureStream.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The port list shows the emulated sensors as USB sensors.
class EmulatedPorts final : public SerialPortFacility {
public:
    std::vector<PortDictionary> list_ports() const override { return ports; }
    std::vector<PortDictionary> ports;
};

struct EmulatedSensor {
    std::unique_ptr<PtySensor> pty = std::make_unique<PtySensor>();
    std::thread feeder;
};

// Sends drifting temperature lines at a steady pace. A sensor whose port
// nobody reads drops its lines instead of filling the pty and blocking, so
// the feeder always sees stop.
void feed(PtySensor& sensor, double lines_per_second, double centre_celsius, const std::atomic<bool>& stop)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / lines_per_second));
    auto next = start;
    while (!stop.load()) {
        if (sensor.unread_bytes() < 1024)
            sensor.send(temperature_line(std::chrono::duration<double>(clock::now() - start).count(), centre_celsius));
        next += period;
        std::this_thread::sleep_until(next);
    }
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

// The scripted walk through the program behind the screenshots in docs/:
// the chooser listing two sensors, a live window, then a recording that
// switches to Fahrenheit before the last picture.
void run_screenshot_script(ChooseDevice& chooser, const QString& directory, int recording_seconds)
{
    QTimer::singleShot(1000, &chooser, [&chooser] { chooser.devices_combo_box->showPopup(); });
    QTimer::singleShot(1500, &chooser, [&chooser, directory, recording_seconds] {
        grab_screen(QDir(directory).filePath(QStringLiteral("chooser.png")));
        chooser.devices_combo_box->hidePopup();
        chooser.devices_combo_box->setCurrentIndex(1);
        QTimer::singleShot(2000, &chooser, [&chooser, directory, recording_seconds] {
            grab_screen(QDir(directory).filePath(QStringLiteral("device-window.png")));
            DeviceWindow* window = chooser.active_devices_dictionary_list.front().instance;
            window->begin_recording_button->click();
            const int switch_ms = recording_seconds * 1000 * 2 / 3;
            QTimer::singleShot(switch_ms, window, [window] { window->temperature_unit_selection->setCurrentIndex(1); });
            QTimer::singleShot(recording_seconds * 1000, &chooser, [&chooser, directory] {
                grab_screen(QDir(directory).filePath(QStringLiteral("recording.png")));
                chooser.window->close();
            });
        });
    });
}

}  // namespace

int main(int argc, char** argv)
{
    prepare_qt_start();
    QApplication app(argc, argv);
    finish_application_setup();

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
    parser.addOptions({sensors_option, rate_option, centre_option, screenshots_option, recording_option});
    parser.process(app);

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
        sensors[i].feeder =
            std::thread([&stop, &sensor = sensors[i], rate, centre] { feed(*sensor.pty, rate, centre, stop); });
    }

    const SystemClock clock;
    int status = 0;
    {
        ChooseDevice chooser(&app, running_system(ports, clock));
        if (parser.isSet(screenshots_option))
            run_screenshot_script(chooser, parser.value(screenshots_option), parser.value(recording_option).toInt());
        status = QApplication::exec();
    }
    stop = true;
    for (EmulatedSensor& sensor : sensors)
        sensor.feeder.join();
    return status;
}
