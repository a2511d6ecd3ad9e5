/*
 * Runs a set of emulated sensors, each a PtySensor reached through a symbolic link, and feeds them
 * all from one thread. A sensor's port string decides whether it is listed, its pty whether it is
 * fed; hang_up drops just the pty, unplug both. The feeder reaches the pty and the pace under the
 * sensor's lock, while the port is left to the calling thread and needs none.
 */
#include "EmulatedSensors.h"

#include "COMportConnection.h"
#include "PtySensor.h"
#include "TemperatureStream.h"

#include <QFile>
#include <stdexcept>

namespace {

// More than this unread on a terminal and its sensor waits for the reader.
constexpr int held_back_above_bytes = 4096;
// A feeder late by more than this starts its pace afresh instead of bursting.
constexpr double longest_catch_up_seconds = 0.1;
constexpr auto feeder_period = std::chrono::milliseconds(5);

}  // namespace

EmulatedSensors::EmulatedSensors(int count, double bytes_per_second)
    : bytes_per_second_(bytes_per_second)
    , started_(steady::now())
{
    // Checked before the thread exists, since destroying a running thread object would end the
    // program.
    if (!folder_.isValid())
        throw std::runtime_error("no temporary folder for the sensors' names");
    for (int i = 0; i < count; ++i)
        sensors_.push_back(std::make_unique<Sensor>());
    // Started last: the feeder walks sensors_ without a lock on the list, so the list must be
    // complete and keep its size from here on.
    feeder_ = std::thread([this] { feed(); });
}

EmulatedSensors::~EmulatedSensors()
{
    unplug_all();
}

std::vector<PortDictionary> EmulatedSensors::list_ports() const
{
    std::vector<PortDictionary> ports;
    for (int i = 0; i < count(); ++i) {
        const QString& device = sensors_[static_cast<std::size_t>(i)]->port;
        if (device.isEmpty())
            continue;
        PortDictionary port;
        port.device = device;
        port.description = QStringLiteral("Emulated sensor");
        port.vid = COMportConnection::sensor_vid;
        port.pid = COMportConnection::sensor_pid;
        port.serial_number = serial_number(i);
        port.hwid = hardware_id(device, port.vid, port.pid, port.serial_number);
        ports.push_back(port);
    }
    return ports;
}

QString EmulatedSensors::plug(int index, const QString& name)
{
    Sensor& sensor = *sensors_.at(static_cast<std::size_t>(index));
    // Removes the old link and stops feeding first; if a later step throws, the sensor is left
    // unplugged.
    unplug(index);
    auto pty = std::make_unique<PtySensor>();
    const QString port = folder_.filePath(name);
    // A link cannot be created over an existing name.
    QFile::remove(port);
    if (!QFile::link(pty->slave_path(), port))
        throw std::runtime_error("cannot link " + port.toStdString());
    {
        const std::lock_guard<std::mutex> guard(sensor.lock);
        sensor.pty = std::move(pty);
        // A fresh pace keeps the time spent unplugged from counting as bytes due.
        sensor.paced_from = steady::now();
        sensor.bytes_sent = 0;
    }
    sensor.port = port;
    return port;
}

void EmulatedSensors::hang_up(int index)
{
    Sensor& sensor = *sensors_.at(static_cast<std::size_t>(index));
    std::unique_ptr<PtySensor> gone;
    {
        const std::lock_guard<std::mutex> guard(sensor.lock);
        gone = std::move(sensor.pty);
    }
    gone.reset();  // hangs up outside the lock
    if (!sensor.port.isEmpty())
        QFile::remove(sensor.port);
}

void EmulatedSensors::unplug(int index)
{
    // Goes first because hang_up needs the port's path to remove the link.
    hang_up(index);
    sensors_.at(static_cast<std::size_t>(index))->port.clear();
}

bool EmulatedSensors::plugged(int index) const
{
    return !sensors_.at(static_cast<std::size_t>(index))->port.isEmpty();
}

QString EmulatedSensors::port(int index) const
{
    return sensors_.at(static_cast<std::size_t>(index))->port;
}

QString EmulatedSensors::serial_number(int index)
{
    return QStringLiteral("SOAK%1").arg(index);
}

void EmulatedSensors::unplug_all()
{
    // The feeder must have ended before the terminals go. A repeated call finds no thread to join
    // and nothing plugged.
    stop_ = true;
    if (feeder_.joinable())
        feeder_.join();
    for (int i = 0; i < count(); ++i)
        unplug(i);
}

void EmulatedSensors::feed()
{
    while (!stop_.load()) {
        const steady::time_point now = steady::now();
        for (const auto& sensor : sensors_)
            feed(*sensor, now);
        std::this_thread::sleep_for(feeder_period);
    }
}

void EmulatedSensors::feed(Sensor& sensor, steady::time_point now)
{
    const std::lock_guard<std::mutex> guard(sensor.lock);
    if (!sensor.pty)
        return;
    // At 11,520 bytes a second, 5 ms make 57.6 bytes due. Eight lines of 7 bytes are sent, and the
    // remaining 1.6 stay due for the next round.
    const double due =
        bytes_per_second_ * std::chrono::duration<double>(now - sensor.paced_from).count() - sensor.bytes_sent;
    if (due > bytes_per_second_ * longest_catch_up_seconds || sensor.pty->unread_bytes() > held_back_above_bytes) {
        sensor.paced_from = now;
        sensor.bytes_sent = 0;
        return;
    }
    // Whole lines in one write, as the sensor sends a line in one USB packet:
    // a feeder starved by a busy machine then makes a pause between lines,
    // never inside one.
    QByteArray bytes;
    for (;;) {
        // The time is the same for the whole batch and counts from the shared start, so sensors
        // fed in one round report the same temperature.
        const QByteArray line = temperature_line(std::chrono::duration<double>(now - started_).count());
        if (bytes.size() + line.size() > due)
            break;
        bytes += line;
    }
    if (bytes.isEmpty())
        return;
    sensor.pty->send(bytes);
    sensor.bytes_sent += bytes.size();
}
