#pragma once

#include <QObject>
#include <QString>
#include <memory>

class Clock;
class ListenThread;
class QSerialPort;
class ReadingStream;

// One sensor's link: its open port, the reader on it, and the wait for the
// sensor when the link is lost. Every text the reader queues goes into the
// window's reading stream, and so do the link's losses and returns.
class SensorLink : public QObject {
    Q_OBJECT
public:
    // The clock and the stream must outlive the link.
    SensorLink(const Clock& clock, ReadingStream& readings);
    // Stops the reader and waits for it.
    ~SensorLink() override;

    std::unique_ptr<QSerialPort> serial_instance;  // declared before the reader, which borrows it
    std::unique_ptr<ListenThread> listen_thread;

    // Opens the port and starts the reader; throws serial_exception when the
    // port does not open.
    void open(const QString& port_name);
    // Only while waiting: opens the port under port_name (the sensor may come
    // back under another) and reads on. False when the port does not open;
    // the link then still waits.
    bool reconnect(const QString& port_name);
    bool waiting_for_sensor() const { return waiting_for_sensor_; }

    // Clears the reader's run flag without waiting for it.
    void ask_reader_to_stop();
    // Stops the reader, waits for it, and closes the port if it holds one.
    void close();
    // Closes the port if it holds one; its reader must have finished.
    void close_port();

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

    const Clock& clock_;
    ReadingStream& readings_;
    bool waiting_for_sensor_ = false;
};
