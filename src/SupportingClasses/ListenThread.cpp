#include "ListenThread.h"

#include "COMportConnection.h"
#include "LineFramer.h"

#include <QSerialPort>
#include <optional>

namespace {

constexpr int read_timeout_ms = 100;
constexpr unsigned long pause_after_failure_ms = 100;

enum class Arrival { Bytes, Silence, Failure };

Arrival wait_for_bytes(QSerialPort& port)
{
    // Qt waits out the time-out on a closed port and calls it silence.
    if (!port.isOpen())
        return Arrival::Failure;
    // Bytes the owner's event loop took in before the hand-over.
    if (port.bytesAvailable() > 0)
        return Arrival::Bytes;
    // Only a fresh TimeoutError means silence: a hung-up port can end the
    // wait with no bytes and a stale error, or none. (Cleared only when set,
    // as clearing costs a signal and a translated text.)
    if (port.error() != QSerialPort::NoError)
        port.clearError();
    if (port.waitForReadyRead(read_timeout_ms) && port.bytesAvailable() > 0)
        return Arrival::Bytes;
    return port.error() == QSerialPort::TimeoutError ? Arrival::Silence : Arrival::Failure;
}

// One read's measurement text, or none when the read failed.
std::optional<QString> read_measurement(QSerialPort& port, LineFramer& framer)
{
    for (;;) {
        if (const std::optional<QByteArray> read = framer.take_complete_read())
            return LineFramer::measurement_text(*read);
        switch (wait_for_bytes(port)) {
        case Arrival::Bytes:
            framer.append(port.read(port.bytesAvailable()));
            break;
        case Arrival::Silence:
            return LineFramer::measurement_text(framer.take_open_read());
        case Arrival::Failure:
            return std::nullopt;
        }
    }
}

}  // namespace

ListenThread::ListenThread(QSerialPort* serial_instance_)
    : serial_instance(serial_instance_)
    , owner_thread_(serial_instance_->thread())
{
    // moveToThread must be called on the port's current thread, which is the
    // owner's, so the hand-over to the reader happens here rather than in run().
    serial_instance->moveToThread(this);
}

void ListenThread::close_connection(QSerialPort& port)
{
    COMportConnection::close_connection(port);
}

void ListenThread::close_thread_signal_received()
{
    quit();
}

void ListenThread::run()
{
    LineFramer framer;
    bool link_lost = false;
    while (com_port_connected.load()) {
        if (const std::optional<QString> text = read_measurement(*serial_instance, framer)) {
            emit obtained_measurement_signal(*text);
        } else {
            close_connection(*serial_instance);
            if (!link_lost)
                emit link_lost_signal();
            link_lost = true;
            msleep(pause_after_failure_ms);
        }
    }
    serial_instance->moveToThread(owner_thread_);
}
