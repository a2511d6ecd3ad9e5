#include "SensorLink.h"

#include "COMportConnection.h"
#include "ListenThread.h"
#include "Platform.h"
#include "ReadingCollector.h"
#include "ReadingStream.h"

#include <QSerialPort>

SensorLink::SensorLink(const Clock& clock, ReadingStream& readings, ReadingCollector* collector)
    : clock_(clock)
    , readings_(readings)
    , collector_(collector)
{
}

SensorLink::~SensorLink()
{
    stop_reader();
}

void SensorLink::open(const QString& port_name)
{
    try {
        serial_instance = COMportConnection::open_connection(port_name);
    } catch (const serial_exception& error) {
        waiting_for_sensor_ = true;
        readings_.link_not_open(error.reason());
        throw;
    }
    ever_opened_ = true;
    start_reader();
}

bool SensorLink::reconnect(const QString& port_name)
{
    if (!waiting_for_sensor_)
        return false;
    try {
        serial_instance = COMportConnection::open_connection(port_name);
    } catch (const serial_exception& error) {
        if (ever_opened_)
            readings_.reopen_failed(error.reason());
        else
            readings_.link_not_open(error.reason());
        return false;
    }
    ever_opened_ = true;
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
    const std::int64_t previous_delivery_us = last_delivery_us_;
    deliver(listen_thread->take_measurements());
    // Batches less than two collections apart (a busy reader gathers for a
    // frame): the collector takes the next ones.
    if (collector_ && listen_thread->com_port_connected
        && last_delivery_us_ - previous_delivery_us < 2 * ReadingCollector::interval_ms * 1000) {
        listen_thread->start_collecting();
        collector_->collect(*this);
    }
}

bool SensorLink::deliver_collected()
{
    if (!listen_thread)
        return false;
    const std::vector<ArrivedMeasurement> measurements = listen_thread->collect_measurements();
    deliver(measurements);
    return !measurements.empty();
}

void SensorLink::deliver(const std::vector<ArrivedMeasurement>& measurements)
{
    last_delivery_us_ = clock_.monotonic_us();
    for (const ArrivedMeasurement& measurement : measurements) {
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
    if (collector_)
        collector_->forget(*this);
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
