#pragma once

#include "PortFacility.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PtySensor;

// Sensors on pseudo-terminals, listed under names of the soak's choosing:
// symbolic links in a folder of its own, as udev's /dev/serial/by-id links
// are, so a sensor can come back on a new terminal under the same name or
// under a new one. A feeder thread sends every plugged sensor temperature
// lines back to back at the link's byte rate, whole lines in each write; a
// sensor whose reader lags more than a few kilobytes is held back, as a
// full USB buffer would. Plugging, unplugging and the port list belong to
// the GUI thread.
class EmulatedSensors final : public SerialPortFacility {
public:
    // Starts the feeder; no sensor is plugged yet.
    EmulatedSensors(int count, double bytes_per_second);
    ~EmulatedSensors() override;
    EmulatedSensors(const EmulatedSensors&) = delete;
    EmulatedSensors& operator=(const EmulatedSensors&) = delete;

    std::vector<PortDictionary> list_ports() const override;

    int count() const { return static_cast<int>(sensors_.size()); }
    // Plugs sensor `index` in on a fresh terminal under the file name `name`;
    // returns the port, the path the reader opens.
    QString plug(int index, const QString& name);
    // Hangs its terminal up and takes it off the list.
    void unplug(int index);
    // Hangs its terminal up and removes its name, but leaves it on the list,
    // as a system that has not caught up with the unplugging yet.
    void hang_up(int index);
    bool plugged(int index) const;
    QString port(int index) const;
    static QString serial_number(int index);

    // Ends the feeder and unplugs every sensor; also done on destruction.
    void unplug_all();

private:
    using steady = std::chrono::steady_clock;
    struct Sensor {
        std::mutex lock;  // guards pty and the pace, shared with the feeder
        std::unique_ptr<PtySensor> pty;
        steady::time_point paced_from;
        double bytes_sent = 0;
        QString port;  // GUI thread only
    };

    void feed();
    void feed(Sensor& sensor, steady::time_point now);

    const double bytes_per_second_;
    const steady::time_point started_;
    QTemporaryDir folder_;
    std::vector<std::unique_ptr<Sensor>> sensors_;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};
