/*
 * Takes readings in, stores those that are due in a per-sensor outbox, and sends them to the
 * broker from there. A reading goes from reading() to the outbox, then by the pacer to
 * send_waiting, and leaves the outbox once acknowledged() reports it. Two records follow what is
 * on its way: a map from message id to sensor and sequence number, and a set of sequence numbers
 * per sensor that limits how many are out at once. Both are filled and emptied together. A lost
 * link clears them and winds each sensor back to its first unacknowledged reading.
 */
#include "Publisher.h"

#include "JournalError.h"
#include "RecordingInterval.h"

namespace {

// Works on its own copy, so only the client's connection gets the topic and setup_.broker stays as
// it was given.
BrokerConnection with_status_topic(BrokerConnection broker, const QString& prefix)
{
    broker.status_topic = client_status_topic(prefix, broker.client_id);
    return broker;
}

}  // namespace

PublisherSetup publisher_setup(const PublishSettings& settings, std::optional<QString> password,
                               const QString& outbox_folder)
{
    PublisherSetup setup;
    setup.broker.host = settings.host;
    setup.broker.port = settings.port;
    setup.broker.tls = settings.tls;
    setup.broker.ca_file = settings.ca_file;
    setup.broker.cert_file = settings.cert_file;
    setup.broker.key_file = settings.key_file;
    setup.broker.username = settings.username;
    setup.broker.password = std::move(password);
    setup.broker.client_id = settings.client_id;
    setup.topic_prefix = settings.topic_prefix;
    // Text that does not convert falls back to 1'000'000 µs, one second. The outbox limits and the
    // in-flight window are not set here and keep PublisherSetup's defaults.
    setup.interval_us = recording_interval_us(settings.interval).value_or(1'000'000);
    setup.home_assistant = settings.home_assistant;
    setup.outbox_folder = outbox_folder;
    return setup;
}

// client_ is built from setup_, not from the parameter, which has been moved from by then. This
// relies on setup_ being declared before client_ in the class.
Publisher::Publisher(PublisherSetup setup, MqttClient::SteadyNow now, std::ostream& errors, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
    , errors_(errors)
    , client_(with_status_topic(setup_.broker, setup_.topic_prefix), std::move(now))
{
    connect(&client_, &MqttClient::connected_signal, this, &Publisher::link_up);
    connect(&client_, &MqttClient::connection_lost_signal, this, &Publisher::link_down);
    connect(&client_, &MqttClient::acknowledged_signal, this, &Publisher::acknowledged);
    connect(&client_, &MqttClient::state_changed_signal, this, &Publisher::state_changed_signal);
}

// Members are destroyed in reverse order of declaration, so the outboxes in sensors_ go before the
// syncer_ they were made with.
Publisher::~Publisher() = default;

// Finds the sensor or makes it with its outbox on first use. Gives null for an empty serial or
// when the outbox cannot be opened; nothing is stored then, so the next call tries again. Entries
// are not erased afterwards, and a std::map keeps their addresses, so the pointer stays good as
// others are added.
Publisher::Sensor* Publisher::sensor(const QString& serial, const QString& name)
{
    auto found = sensors_.find(serial);
    if (found == sensors_.end()) {
        if (serial.isEmpty())
            return nullptr;  // a topic level and an outbox need a name; the caller gives one
        Sensor made;
        try {
            made.outbox =
                std::make_unique<Outbox>(setup_.outbox_folder, serial, syncer_, setup_.outbox_limits, errors_);
        } catch (const journal_error& error) {
            errors_ << "caldrix: " << serial.toStdString() << " is not published: " << error.what() << '\n';
            return nullptr;
        }
        // Picks up what an earlier run left: with readings acknowledged through 41, sending starts
        // at 42.
        made.next_to_send = made.outbox->acknowledged_through() + 1;
        found = sensors_.emplace(serial, std::move(made)).first;
    }
    found->second.outbox->set_name(name);
    return &found->second;
}

void Publisher::sensor_connected(const QString& serial, const QString& name)
{
    Sensor* known = sensor(serial, name);
    if (!known)
        return;
    known->connected = true;
    announce(serial, *known);
    send_waiting(serial, *known);
}

void Publisher::sensor_disconnected(const QString& serial)
{
    // Looks the sensor up without making one: a sensor that was not known has no state to take
    // back.
    const auto found = sensors_.find(serial);
    if (found == sensors_.end())
        return;
    found->second.connected = false;
    announce(serial, found->second);
}

void Publisher::reading(const QString& serial, const QString& name, const SensorReading& reading)
{
    Sensor* known = sensor(serial, name);
    if (!known)
        return;
    // The first reading is taken whatever its time and starts the cadence; later ones must be due.
    // The decision has to match is_due, which callers use to skip readings beforehand.
    if (!known->cadence)
        known->cadence = RowCadence(reading.arrival_us);
    else if (known->cadence->is_due(reading.arrival_us, setup_.interval_us))
        known->cadence->take(reading.arrival_us, setup_.interval_us);
    else
        return;
    // Stored before the send is requested, so the burst finds it. The outbox holds wall time in
    // milliseconds: 5'123'456 µs becomes 5'123 ms.
    known->outbox->append(reading.wall_us / 1000, reading.celsius, reading.alarm);
    sending_.request_riding_along();
}

bool Publisher::is_due(const QString& serial, std::int64_t arrival_us) const
{
    // An unknown sensor, or one without a cadence, counts as due because reading() takes a first
    // reading unconditionally. Asking does not create the sensor.
    const auto found = sensors_.find(serial);
    return found == sensors_.end() || !found->second.cadence
        || found->second.cadence->is_due(arrival_us, setup_.interval_us);
}

void Publisher::alarm_event(const PublishedAlarmEvent& event)
{
    // Each reading carries its alarm, on disk until delivered; the event is the prompt news of a change.
    client_.publish(event_topic(setup_.topic_prefix, event.serial), event_payload(event), 1, false);
}

void Publisher::say_goodbye(std::chrono::milliseconds bound)
{
    std::vector<std::pair<QString, QByteArray>> statuses;
    // Marks the connected sensors as gone and gathers their messages, so that the client gets them
    // in one call under a single time limit. Sensors already disconnected or not yet announced are
    // passed over.
    for (auto& [serial, sensor] : sensors_)
        if (sensor.connected.value_or(false)) {
            sensor.connected = false;
            statuses.emplace_back(sensor_status_topic(setup_.topic_prefix, serial), sensor_status_payload(false));
        }
    client_.leave(statuses, bound);
}

void Publisher::announce(const QString& serial, Sensor& sensor)
{
    if (setup_.home_assistant)
        client_.publish(discovery_topic(setup_.topic_prefix, serial),
                        discovery_payload(setup_.topic_prefix, setup_.broker.client_id, serial, sensor.outbox->name()),
                        1, true);
    // Tests whether the state is known, not whether it is true: false is published as
    // disconnected, while a sensor that has only had readings has no state yet and publishes none.
    if (sensor.connected)
        client_.publish(sensor_status_topic(setup_.topic_prefix, serial), sensor_status_payload(*sensor.connected), 1,
                        true);
}

// Sends from next_to_send upward until the window is full, the outbox has no further reading or
// the client takes no more. Stopping early loses nothing, since the next acknowledgement, burst or
// new link calls this again.
void Publisher::send_waiting(const QString& serial, Sensor& sensor)
{
    const Outbox& outbox = *sensor.outbox;
    // Readings dropped meanwhile are past.
    sensor.next_to_send = std::max(sensor.next_to_send, outbox.acknowledged_through() + 1);
    while (sensor.in_flight.size() < setup_.in_flight_window) {
        const std::optional<OutboxReading> next = outbox.reading(sensor.next_to_send);
        if (!next)
            return;
        const PublishedReading published{serial, outbox.name(), next->seq, next->t_ms, next->celsius, next->alarm};
        const std::optional<int> message_id =
            client_.publish(reading_topic(setup_.topic_prefix, serial), reading_payload(published, offsets_), 1, false);
        // Without a message id the reading was not handed over; next_to_send stays, so the same
        // reading is tried next time.
        if (!message_id)
            return;
        // The map leads an acknowledgement back to its sensor and reading; the set counts against
        // the window. Both need the entry.
        readings_in_flight_[*message_id] = {serial, next->seq};
        sensor.in_flight.insert(next->seq);
        ++sensor.next_to_send;
    }
}

void Publisher::send_all_waiting()
{
    // The last burst's acknowledgements are read in this wake, and this
    // burst's in the next one's, rather than each waking the program as it
    // comes; should no burst follow, they are read a little later.
    client_.begin_burst();
    for (auto& [serial, sensor] : sensors_)
        send_waiting(serial, sensor);
    client_.end_burst(std::chrono::milliseconds(3 * send_pace_ms));
    emit state_changed_signal();
}

// Repeats each known sensor's announcement before its backlog, for disconnected sensors too, and
// does not wait for the pacer.
void Publisher::link_up()
{
    for (auto& [serial, sensor] : sensors_) {
        announce(serial, sensor);
        send_waiting(serial, sensor);
    }
}

void Publisher::link_down()
{
    // The new link starts afresh: whatever was unacknowledged goes again, oldest first.
    readings_in_flight_.clear();
    for (auto& entry : sensors_) {
        entry.second.in_flight.clear();
        // With 40 acknowledged and 41 to 43 in flight, sending restarts at 41. The broker may thus
        // get a reading twice if only its acknowledgement was lost.
        entry.second.next_to_send = entry.second.outbox->acknowledged_through() + 1;
    }
}

void Publisher::acknowledged(int message_id)
{
    const auto found = readings_in_flight_.find(message_id);
    // Alarm events, statuses and discovery messages are not entered in the map, so their
    // acknowledgements end here.
    if (found == readings_in_flight_.end())
        return;
    // Copies the pair; a reference into the map would dangle after the erase below.
    const auto [serial, seq] = found->second;
    readings_in_flight_.erase(found);
    Sensor& sensor = sensors_.at(serial);
    sensor.in_flight.erase(seq);
    sensor.outbox->acknowledge(seq);
    // The acknowledgement has freed a place in the window, so a long backlog keeps moving without
    // new readings.
    send_waiting(serial, sensor);
    emit state_changed_signal();
}

// Includes readings in flight, because an outbox keeps a reading until it is acknowledged.
std::size_t Publisher::waiting() const
{
    std::size_t count = 0;
    for (const auto& entry : sensors_)
        count += entry.second.outbox->waiting();
    return count;
}

const Outbox* Publisher::outbox(const QString& serial) const
{
    const auto found = sensors_.find(serial);
    return found == sensors_.end() ? nullptr : found->second.outbox.get();
}

QString Publisher::state_line() const
{
    QString line;
    switch (client_.state()) {
    case LinkState::Connected:
        line = QStringLiteral("connected");
        break;
    case LinkState::Connecting:
        line = QStringLiteral("connecting");
        break;
    case LinkState::Refused:
        line = QStringLiteral("refused: %1").arg(client_.refusal());
        break;
    }
    std::uint64_t dropped = 0;
    for (const auto& entry : sensors_)
        dropped += entry.second.outbox->dropped();
    // Leaves out what is in flight, unlike waiting(): one sensor with 103 readings in its outbox
    // and 100 of them sent shows ", 3 readings waiting".
    std::size_t unsent = 0;
    for (const auto& entry : sensors_)
        unsent += entry.second.outbox->waiting() - entry.second.in_flight.size();
    if (unsent == 1)
        line += QStringLiteral(", 1 reading waiting");
    else if (unsent > 1)
        line += QStringLiteral(", %1 readings waiting").arg(unsent);
    if (dropped)
        line += QStringLiteral(", %1 oldest dropped").arg(dropped);
    return line;
}
