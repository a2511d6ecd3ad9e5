#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class Clock;
class ListenThread;
struct ArrivedMeasurement;
class QSerialPort;
class ReadingCollector;
class ReadingStream;

// One sensor's link: its open port, the reader on it, and the wait for the
// sensor when the link is lost. Every text the reader queues goes into the
// window's reading stream, and so do the link's losses and returns.
class SensorLink : public QObject {
    Q_OBJECT
public:
    // The clock, the stream and the collector must outlive the link. With a
    // collector, a busy sensor's readings are collected at the collector's pace; without
    // one every batch is taken as it comes.
    SensorLink(const Clock& clock, ReadingStream& readings, ReadingCollector* collector = nullptr);
    // Stops the reader and waits for it.
    ~SensorLink() override;

    std::unique_ptr<QSerialPort> serial_instance;  // declared before the reader, which borrows it
    std::unique_ptr<ListenThread> listen_thread;

    // Opens the port and starts the reader. When the port does not open, the
    // link tells the stream and waits for the port as for a lost sensor, then
    // throws serial_exception.
    void open(const QString& port_name);
    // Only while waiting: opens the port under port_name (the sensor may come
    // back under another) and reads on. False when the port does not open;
    // the link then tells the stream why and still waits.
    bool reconnect(const QString& port_name);
    bool waiting_for_sensor() const { return waiting_for_sensor_; }

    // The collector's frame: delivers the texts waiting, false when none were.
    bool deliver_collected();

    // Clears the reader's run flag without waiting for it.
    void ask_reader_to_stop();
    // Stops the reader, waits for it, and closes the port if it holds one.
    void close();

signals:
    // Each text taken from the reader, once the stream has delivered it.
    void measurement_taken_signal(const QString& measurement_text);

public slots:
    // Delivers every text the reader has queued, in order.
    void obtained_measurement_signal_received();
    // The reader lost the port: stops it, delivers what it still holds,
    // closes the port and waits for the sensor.
    void link_lost_signal_received();

private:
    void start_reader();
    void stop_reader();
    // Closes the port if it holds one; its reader must have finished.
    void close_port();
    void deliver(const std::vector<ArrivedMeasurement>& measurements);

    const Clock& clock_;
    ReadingStream& readings_;
    ReadingCollector* const collector_;
    std::int64_t last_delivery_us_ = 0;
    bool waiting_for_sensor_ = false;
    bool ever_opened_ = false;
};
