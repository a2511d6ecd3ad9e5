// The program as its entry runs it, with a port list that shows the given
// pseudo-terminals (fed by caldrix-sensor-emulator processes) as sensors.
// With --record every sensor gets its window, recording at "100ms"; with
// --compare too, the "Compare Sensors" window opens over them.
// Usage: caldrix_on_ptys [--record [--compare]] <pty>...
#include "ApplicationStart.h"
#include "COMportConnection.h"
#include "DeviceWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <cstring>

namespace {

class PtyPorts final : public SerialPortFacility {
public:
    std::vector<PortDictionary> list_ports() const override { return ports; }
    std::vector<PortDictionary> ports;
};

// Picks the first listed sensor every 200 ms until each has its window, then
// starts every window recording.
void open_all_and_record(ChooseDevice& chooser, std::size_t sensors, bool compare)
{
    auto* opener = new QTimer(&chooser);
    QObject::connect(opener, &QTimer::timeout, &chooser, [&chooser, opener, sensors, compare] {
        if (chooser.active_devices_dictionary_list.size() < sensors) {
            if (chooser.devices_combo_box->count() > 1)
                chooser.devices_combo_box->setCurrentIndex(1);
            return;
        }
        opener->stop();
        for (const ActiveDevice& device : chooser.active_devices_dictionary_list) {
            device.instance->recording_interval_combo->setCurrentText(QStringLiteral("100ms"));
            device.instance->begin_recording_button->click();
        }
        if (compare)
            chooser.compare_sensors_menu_button_pressed();
    });
    opener->start(200);
}

}  // namespace

int main(int argc, char** argv)
{
    PtyPorts ports;
    bool record = false;
    bool compare = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0) {
            record = true;
            continue;
        }
        if (std::strcmp(argv[i], "--compare") == 0) {
            compare = true;
            continue;
        }
        PortDictionary port;
        port.device = QString::fromLocal8Bit(argv[i]);
        port.vid = COMportConnection::sensor_vid;
        port.pid = COMportConnection::sensor_pid;
        port.serial_number = QStringLiteral("PTY%1").arg(i);
        ports.ports.push_back(port);
    }
    const std::size_t sensors = ports.ports.size();
    // The options above are this program's own, not the program's.
    return run_caldrix(
        1, argv,
        [record, compare, sensors](ChooseDevice& chooser) {
            if (record)
                open_all_and_record(chooser, sensors, compare);
        },
        &ports);
}
