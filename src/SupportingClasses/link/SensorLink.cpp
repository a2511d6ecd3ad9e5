#include "SensorLink.h"

#include "COMportConnection.h"
#include "ListenThread.h"
#include "ReadingStream.h"

#include <QSerialPort>

SensorLink::SensorLink(const Clock& clock, ReadingStream& readings)
    : clock_(clock)
    , readings_(readings)
{
}

SensorLink::~SensorLink()
{
    stop_reader();
}

void SensorLink::open(const QString& port_name)
{
    serial_instance = COMportConnection::open_connection(port_name);
    start_reader();
}

bool SensorLink::reconnect(const QString& port_name)
{
    if (!waiting_for_sensor_)
        return false;
    try {
        serial_instance = COMportConnection::open_connection(port_name);
    } catch (const serial_exception&) {
        return false;
    }
    waiting_for_sensor_ = false;
    readings_.link_back();
    start_reader();
    return true;
}

void SensorLink::start_reader()
{
    listen_thread = std::make_unique<ListenThread>(serial_instance.get(), clock_);
    connect(listen_thread.get(), &ListenThread::obtained_measurement_signal, this,
            &SensorLink::obtained_measurement_signal_received);
    connect(listen_thread.get(), &ListenThread::link_lost_signal, this, &SensorLink::link_lost_signal_received);
    listen_thread->start();
}

void SensorLink::obtained_measurement_signal_received()
{
    // A notice from a reader that has gone since (its link was lost) brings nothing.
    if (!listen_thread)
        return;
    for (const ArrivedMeasurement& measurement : listen_thread->take_measurements()) {
        readings_.deliver(measurement.text, measurement.arrival_us);
        emit measurement_taken_signal(measurement.text);
    }
}

void SensorLink::link_lost_signal_received()
{
    // A reader already being stopped (the window is closing) changes nothing.
    if (!listen_thread || !listen_thread->com_port_connected)
        return;
    stop_reader();
    // The texts read before the loss are queued ahead of this signal; any
    // still left in the reader are delivered before it goes.
    obtained_measurement_signal_received();
    COMportConnection::close_connection(*serial_instance);
    listen_thread.reset();
    serial_instance.reset();
    waiting_for_sensor_ = true;
    readings_.link_lost();
}

void SensorLink::ask_reader_to_stop()
{
    if (listen_thread)
        listen_thread->com_port_connected = false;
}

void SensorLink::stop_reader()
{
    if (!listen_thread)
        return;
    ask_reader_to_stop();
    listen_thread->wait();
}

void SensorLink::close()
{
    // The port is closed only once its reader has finished the read in
    // progress and handed the port back.
    stop_reader();
    close_port();
}

void SensorLink::close_port()
{
    if (serial_instance)
        COMportConnection::close_connection(*serial_instance);
}
