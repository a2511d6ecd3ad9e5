#include "SerialByteSource.h"

#include "COMportConnection.h"

#include <QSerialPort>
#include <QThread>

SerialByteSource::SerialByteSource(QSerialPort& port)
    : port_(port)
{
}

bool SerialByteSource::is_open() const
{
    return port_.isOpen();
}

ByteSource::Arrival SerialByteSource::wait_for_bytes(int timeout_ms)
{
    // Bytes the owner's event loop took in before the hand-over.
    if (port_.bytesAvailable() > 0)
        return Arrival::Bytes;
    // Only a fresh TimeoutError means silence: a hung-up port can end the
    // wait with no bytes and a stale error, or none. (Cleared only when set,
    // as clearing costs a signal and a translated text.)
    if (port_.error() != QSerialPort::NoError)
        port_.clearError();
    if (port_.waitForReadyRead(timeout_ms) && port_.bytesAvailable() > 0)
        return Arrival::Bytes;
    return port_.error() == QSerialPort::TimeoutError ? Arrival::Silence : Arrival::Failure;
}

QByteArray SerialByteSource::read_available()
{
    return port_.read(port_.bytesAvailable());
}

void SerialByteSource::close()
{
    COMportConnection::close_connection(port_);
}

void SerialByteSource::pause(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}
