#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class ByteSource;
class QSerialPort;

// Reads one open sensor port on its own thread and emits one measurement
// text per read, by the rules of ReadLoop.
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
    // Reads another source, used on the reader's thread only; serial_instance is null.
    explicit ListenThread(std::unique_ptr<ByteSource> source);
    ~ListenThread() override;

    QSerialPort* const serial_instance;
    // Cleared by the owner only; the loop looks at it before every read.
    std::atomic<bool> com_port_connected{true};

    // The reader's own close, with the steps of COMportConnection::close_connection.
    static void close_connection(QSerialPort& port);

signals:
    void obtained_measurement_signal(const QString& measurement_text);

public slots:
    // Only asks QThread to quit: run() has no event loop, so the reading
    // goes on until com_port_connected is cleared.
    void close_thread_signal_received();

protected:
    void run() override;

private:
    ListenThread(QSerialPort* serial_instance, std::unique_ptr<ByteSource> source);

    const std::unique_ptr<ByteSource> source_;
    QThread* const owner_thread_;
};
