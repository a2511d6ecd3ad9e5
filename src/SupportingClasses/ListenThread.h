#pragma once

#include <QString>
#include <QThread>
#include <atomic>

class QSerialPort;

// Reads one open sensor port on its own thread and emits one measurement
// text per read: a read ends at a line feed, after 0.1 s without a byte or
// after LineFramer::max_read_bytes bytes; its last character is dropped.
// A failed read (unplugged sensor, closed port) closes the port, emits
// link_lost_signal the first time in a run and pauses about 0.1 s before
// the next turn.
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
    // No parent; does not start.
    explicit ListenThread(QSerialPort* serial_instance);

    QSerialPort* const serial_instance;
    // Cleared by the owner only; the loop looks at it before every read.
    std::atomic<bool> com_port_connected{true};

    // The reader's own close, with the steps of COMportConnection::close_connection.
    static void close_connection(QSerialPort& port);

signals:
    void obtained_measurement_signal(const QString& measurement_text);
    // Once per loss: no measurement text follows it.
    void link_lost_signal();

public slots:
    // Only asks QThread to quit: run() has no event loop, so the reading
    // goes on until com_port_connected is cleared.
    void close_thread_signal_received();

protected:
    void run() override;

private:
    QThread* const owner_thread_;
};
