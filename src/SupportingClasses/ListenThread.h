#pragma once

#include "MeasurementQueue.h"

#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

class ByteSource;
class Clock;
class QSerialPort;

// Reads one open sensor port on its own thread: one measurement text per
// read, by the rules of ReadLoop, each stamped with its arrival time on this
// thread and queued for the owner, who takes them in batches.
//
// A QSerialPort may only be used from the thread it belongs to. The owner's
// contract, on the thread that opened the port:
//   1. construct the reader on the open port (this hands the port to the
//      reader's thread), connect its signals and call start() at once;
//   2. to stop, clear com_port_connected and wait() for the thread; run()
//      hands the port back to the opening thread just before it returns;
//   3. only then close or destroy the port, and destroy the reader.
class ListenThread : public QThread {
    Q_OBJECT
public:
    // No parent; does not start. The clock must outlive the reader and be
    // safe to read from another thread.
    ListenThread(QSerialPort* serial_instance, const Clock& clock);
    // Reads another source, used on the reader's thread only; serial_instance is null.
    ListenThread(std::unique_ptr<ByteSource> source, const Clock& clock);
    ~ListenThread() override;

    QSerialPort* const serial_instance;
    // Cleared by the owner only; the loop looks at it before every read.
    std::atomic<bool> com_port_connected{true};

    // The reader's own close, with the steps of COMportConnection::close_connection.
    static void close_connection(QSerialPort& port);

    // The texts read since the last call, oldest first; on the owner's thread.
    std::vector<ArrivedMeasurement> take_measurements();
    // The owner comes for the texts at its own pace from now on: no signal
    // until a collection finds none waiting (MeasurementQueue::collect).
    void start_collecting();
    std::vector<ArrivedMeasurement> collect_measurements();

signals:
    // Texts are waiting in take_measurements. Emitted on the reader's thread
    // when the first text of a batch is queued, so a receiver on the owner's
    // thread gets one queued call per batch; never while the owner collects.
    void obtained_measurement_signal();
    // The port failed (unplugged sensor, closed port, read error) and is
    // closed: once per reader, however often the closed port is retried.
    // Queued after the texts read before the failure.
    void link_lost_signal();

public slots:
    // Only asks QThread to quit: run() has no event loop, so the reading
    // goes on until com_port_connected is cleared.
    void close_thread_signal_received();

protected:
    void run() override;

private:
    ListenThread(QSerialPort* serial_instance, std::unique_ptr<ByteSource> source, const Clock& clock);

    const std::unique_ptr<ByteSource> source_;
    const Clock& clock_;
    MeasurementQueue measurements_;
    QThread* const owner_thread_;
};
