#include "ListenThread.h"

#include "COMportConnection.h"
#include "ReadLoop.h"
#include "SerialByteSource.h"

#include <QSerialPort>

ListenThread::ListenThread(QSerialPort* serial_instance_)
    : ListenThread(serial_instance_, std::make_unique<SerialByteSource>(*serial_instance_))
{
    // moveToThread must be called on the port's current thread, which is the
    // owner's, so the hand-over to the reader happens here rather than in run().
    serial_instance->moveToThread(this);
}

ListenThread::ListenThread(std::unique_ptr<ByteSource> source)
    : ListenThread(nullptr, std::move(source))
{
}

ListenThread::ListenThread(QSerialPort* serial_instance_, std::unique_ptr<ByteSource> source)
    : serial_instance(serial_instance_)
    , source_(std::move(source))
    , owner_thread_(serial_instance_ ? serial_instance_->thread() : nullptr)
{
}

ListenThread::~ListenThread() = default;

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
    ReadLoop(*source_, com_port_connected).run([this](const QString& text) { emit obtained_measurement_signal(text); });
    if (serial_instance)
        serial_instance->moveToThread(owner_thread_);
}
