/*
 * Runs a ReadLoop on a thread of its own and hands its texts to the owner through a queue. A
 * serial port belongs to that thread from construction until run() ends.
 */
#include "ListenThread.h"

#include "COMportConnection.h"
#include "ReadLoop.h"
#include "SerialByteSource.h"

#include <QSerialPort>

ListenThread::ListenThread(QSerialPort* serial_instance_, const Clock& clock)
    : ListenThread(serial_instance_, std::make_unique<SerialByteSource>(*serial_instance_), clock)
{
    // moveToThread must be called on the port's current thread, which is the
    // owner's, so the hand-over to the reader happens here rather than in run().
    serial_instance->moveToThread(this);
}

ListenThread::ListenThread(std::unique_ptr<ByteSource> source, const Clock& clock)
    : ListenThread(nullptr, std::move(source), clock)
{
}

// The port's thread is noted here, before the public constructor's body moves the port; afterwards
// thread() would name the reader itself.
ListenThread::ListenThread(QSerialPort* serial_instance_, std::unique_ptr<ByteSource> source, const Clock& clock)
    : serial_instance(serial_instance_)
    , source_(std::move(source))
    , clock_(clock)
    , owner_thread_(serial_instance_ ? serial_instance_->thread() : nullptr)
{
}

// Defined here because deleting source_ needs the complete ByteSource type, which the header only
// declares.
ListenThread::~ListenThread() = default;

void ListenThread::close_connection(QSerialPort& port)
{
    COMportConnection::close_connection(port);
}

std::vector<ArrivedMeasurement> ListenThread::take_measurements()
{
    return measurements_.take_all();
}

void ListenThread::start_collecting()
{
    measurements_.start_collecting();
}

std::vector<ArrivedMeasurement> ListenThread::collect_measurements()
{
    return measurements_.collect();
}

void ListenThread::close_thread_signal_received()
{
    quit();
}

void ListenThread::run()
{
    const auto text_read = [this](const QString& text, std::int64_t arrival_us) {
        if (measurements_.push({text, arrival_us}))
            emit obtained_measurement_signal();
    };
    const auto link_lost = [this] { emit link_lost_signal(); };
    // Blocks until the loop ends. Both callbacks run on this thread, so their signals reach
    // receivers on the owner's thread as queued calls.
    ReadLoop(*source_, com_port_connected, clock_).run(text_read, link_lost);
    // Qt lets an object be moved away only from the thread it belongs to, so the owner could not
    // fetch the port back itself after wait().
    if (serial_instance)
        serial_instance->moveToThread(owner_thread_);
}
