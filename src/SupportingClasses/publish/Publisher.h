#pragma once

#include "FramePacer.h"
#include "JournalSyncer.h"
#include "LocalOffsets.h"
#include "MqttClient.h"
#include "Outbox.h"
#include "Payloads.h"
#include "PublishSettings.h"
#include "RowCadence.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

struct PublisherSetup {
    BrokerConnection broker;  // its status topic is set from the prefix and client id
    QString topic_prefix = QStringLiteral("caldrix");
    std::int64_t interval_us = 1'000'000;
    bool home_assistant = false;
    QString outbox_folder;
    OutboxLimits outbox_limits;
    // Readings of one sensor sent and not yet acknowledged, at most.
    std::size_t in_flight_window = 100;
};

// The setup that the settings file's group and the password found for it describe.
// One reading of a sensor as the publisher takes it.
struct SensorReading {
    double celsius = 0;
    std::int64_t arrival_us = 0;  // on the monotonic clock: the interval's due times
    std::int64_t wall_us = 0;     // the same instant on the wall clock: the published time
    Alarm alarm = Alarm::None;
};

PublisherSetup publisher_setup(const PublishSettings& settings, std::optional<QString> password,
                               const QString& outbox_folder);

// Publishes the readings of the open sensors to the broker: one per interval
// per sensor, each written to the sensor's outbox first and sent from there,
// oldest first, again after every new link until the broker acknowledges it.
// Owns the client and the outboxes.
class Publisher : public QObject {
    Q_OBJECT

public:
    Publisher(PublisherSetup setup, MqttClient::SteadyNow now, std::ostream& errors = std::cerr,
              QObject* parent = nullptr);
    ~Publisher() override;

    // A sensor without a serial number (empty) is not published.
    void sensor_connected(const QString& serial, const QString& name);
    void sensor_disconnected(const QString& serial);
    // Every reading of a sensor. As a recording takes its rows, one per
    // interval is published: the first reading, then the first after each
    // due time on the monotonic clock.
    void reading(const QString& serial, const QString& name, const SensorReading& reading);
    // Whether reading would publish a reading of this sensor that came at
    // arrival_us: callers skip converting the others.
    bool is_due(const QString& serial, std::int64_t arrival_us) const;
    void alarm_event(const PublishedAlarmEvent& event);
    // The program ends: every sensor still connected reads "disconnected",
    // the client "offline", and the link goes, all within bound (a broker
    // that does not answer holds the end up no longer). Nothing is published
    // after it.
    void say_goodbye(std::chrono::milliseconds bound = goodbye_bound);
    static constexpr std::chrono::milliseconds goodbye_bound{2000};

    // One line for the chooser: "connected", "connecting" or "refused:
    // <reason>", then how many readings wait and how many were dropped.
    QString state_line() const;
    // Readings not yet acknowledged by the broker.
    std::size_t waiting() const;
    const MqttClient& client() const { return client_; }
    // A sensor's outbox, or nothing when it has none.
    const Outbox* outbox(const QString& serial) const;

signals:
    void state_changed_signal();

private:
    struct Sensor {
        std::unique_ptr<Outbox> outbox;
        std::optional<RowCadence> cadence;  // from the first reading
        std::optional<bool> connected;
        std::uint64_t next_to_send = 0;
        std::set<std::uint64_t> in_flight;
    };

    Sensor* sensor(const QString& serial, const QString& name);
    void announce(const QString& serial, Sensor& sensor);
    void send_waiting(const QString& serial, Sensor& sensor);
    void send_all_waiting();
    void link_up();
    void link_down();
    void acknowledged(int message_id);

    PublisherSetup setup_;
    std::ostream& errors_;
    JournalSyncer syncer_;
    MqttClient client_;
    std::map<QString, Sensor> sensors_;
    std::map<int, std::pair<QString, std::uint64_t>> readings_in_flight_;  // by message id
    LocalOffsets offsets_;
    // Readings go to their outboxes at once and to the broker together,
    // about every 100 ms (at once after a quiet spell): five sensors at
    // "100ms" cost the link one send per 100 ms, whose acknowledgements are
    // read in the next one's wake, rather than fifty sends and wakes a second.
    static constexpr int send_pace_ms = 100;
    FramePacer sending_{[this] { send_all_waiting(); }, send_pace_ms};
};
