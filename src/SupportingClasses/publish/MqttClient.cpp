/*
 * Drives a libmosquitto client from Qt's event loop. Socket notifiers and timers call into the
 * library; its callbacks only leave notes, which after_io() turns into states and signals once the
 * library has returned. attempt() builds a new session for each connection, end_session() destroys
 * it and schedules the next, and service() starts that when it is due. session_ is null between
 * connections, so entry points check it first. leave() is the last call: it stops the timers and
 * runs the library's own loop.
 */
#include "MqttClient.h"

#include "Payloads.h"
#include "ReconnectBackoff.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <utility>
#include <vector>

namespace {

constexpr int keep_alive_seconds = 30;
// A broker that takes longer than this to answer is tried again later.
constexpr std::chrono::seconds answer_bound(30);

void initialise_library_once()
{
    // A function-local static runs its initialiser once, however many clients are made.
    static const int initialised = mosquitto_lib_init();
    (void)initialised;
}

QByteArray text_or_null(const QString& text)
{
    return text.isEmpty() ? QByteArray() : QFile::encodeName(text);
}

const char* null_when_empty(const QByteArray& bytes)
{
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

// For MOSQ_ERR_ERRNO the reason lies in errno, so this must be called before anything else can
// overwrite it.
QString library_reason(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

}  // namespace

// One connection's handle, notifiers and notes. It owns the handle; destroying the session also
// discards notes not yet acted on, so nothing from an old connection reaches the next.
struct MqttClient::Session {
    explicit Session(mosquitto* made)
        : handle(made)
    {
    }
    ~Session()
    {
        reading.reset();  // before the socket closes
        writing.reset();
        mosquitto_destroy(handle);
    }

    mosquitto* handle;
    std::unique_ptr<QSocketNotifier> reading;
    std::unique_ptr<QSocketNotifier> writing;
    bool connected = false;  // CONNACK accepted, not yet announced
    bool corked = false;     // within a burst
    std::vector<int> acknowledged;
};

// attempt() comes last because it can fail at once, and end_session() then starts the retry timer
// set up here. Signals sent that early have no receivers yet; the owner has to read the state
// after construction.
MqttClient::MqttClient(BrokerConnection connection, SteadyNow now, QObject* parent)
    : QObject(parent)
    , connection_(std::move(connection))
    , now_(std::move(now))
{
    initialise_library_once();
    connect(&misc_timer_, &QTimer::timeout, this, &MqttClient::service);
    misc_timer_.start(1000);
    retry_timer_.setSingleShot(true);
    connect(&retry_timer_, &QTimer::timeout, this, &MqttClient::service);
    hold_timer_.setSingleShot(true);
    connect(&hold_timer_, &QTimer::timeout, this, &MqttClient::read_held_replies);
    attempt();
}

MqttClient::~MqttClient() = default;

// Starts from a clean slate: the old session goes first, and notes kept outside it are cleared, or
// a past refusal would end the new link. The handle gets this as its user data, which the static
// callbacks cast back.
void MqttClient::attempt()
{
    session_.reset();
    ++attempts_;
    attempt_started_ = now_();
    pending_refusal_.clear();
    link_ended_ = false;
    mosquitto* handle = mosquitto_new(connection_.client_id.toUtf8().constData(), true, this);
    if (!handle) {
        end_session(QStringLiteral("could not make a client: %1").arg(library_reason(MOSQ_ERR_ERRNO)));
        return;
    }
    session_ = std::make_unique<Session>(handle);
    mosquitto_int_option(handle, MOSQ_OPT_PROTOCOL_VERSION,
                         connection_.version == MqttVersion::V5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    mosquitto_connect_v5_callback_set(handle, &MqttClient::on_connect);
    mosquitto_disconnect_v5_callback_set(handle, &MqttClient::on_disconnect);
    mosquitto_publish_v5_callback_set(handle, &MqttClient::on_publish);
    if (!connection_.username.isEmpty())
        mosquitto_username_pw_set(handle, connection_.username.toUtf8().constData(),
                                  connection_.password ? connection_.password->toUtf8().constData() : nullptr);
    // The will has to be set before connecting, since it travels in the CONNECT packet. The broker
    // publishes it, retained, when the link breaks without a proper disconnect.
    const QByteArray offline = offline_payload();
    mosquitto_will_set(handle, connection_.status_topic.toUtf8().constData(), offline.size(), offline.constData(), 1,
                       true);
    if (connection_.tls) {
        // Kept in locals because null_when_empty() returns pointers into them, which must stay
        // valid during the call below.
        const QByteArray ca = text_or_null(connection_.ca_file);
        const QByteArray cert = text_or_null(connection_.cert_file);
        const QByteArray key = text_or_null(connection_.key_file);
        const int rc = mosquitto_tls_set(handle, null_when_empty(ca), nullptr, null_when_empty(cert),
                                         null_when_empty(key), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            end_session(QStringLiteral("TLS files not usable: %1").arg(library_reason(rc)));
            return;
        }
    }
    const int rc =
        mosquitto_connect_async(handle, connection_.host.toUtf8().constData(), connection_.port, keep_alive_seconds);
    // Only a TLS failure is shown as a refusal; other failures, such as an unreachable host, pass
    // an empty text and are just retried.
    if (rc != MOSQ_ERR_SUCCESS) {
        end_session(rc == MOSQ_ERR_TLS ? library_reason(rc) : QString());
        return;
    }
    watch_socket();
}

void MqttClient::watch_socket()
{
    const int socket = mosquitto_socket(session_->handle);
    session_->reading = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(session_->reading.get(), &QSocketNotifier::activated, this, &MqttClient::readable);
    session_->writing = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    connect(session_->writing.get(), &QSocketNotifier::activated, this, &MqttClient::writable);
    // A socket is writable nearly all the time, so this notifier is on only while the library has
    // output waiting; otherwise it would wake the event loop without pause. The setting is renewed
    // after calls that may queue or send data.
    session_->writing->setEnabled(mosquitto_want_write(session_->handle));
}

void MqttClient::readable()
{
    after_io(mosquitto_loop_read(session_->handle, 1));
}

void MqttClient::writable()
{
    after_io(mosquitto_loop_write(session_->handle, 1));
}

void MqttClient::after_io(int rc)
{
    // The callbacks only noted what happened: acting on it (and whatever
    // the signals' receivers do) waits until libmosquitto has returned.
    const bool connected_now = std::exchange(session_->connected, false);
    // Notes are taken out before any signal is sent: a receiver may call begin_burst(), which can
    // lead back into this function, and would otherwise announce them twice.
    const std::vector<int> acknowledged = std::exchange(session_->acknowledged, {});
    if (connected_now) {
        failures_in_a_row_ = 0;
        set_state(LinkState::Connected, QString());
        // Replaces the retained offline message, and goes out before connected_signal so that it
        // precedes whatever the receivers publish.
        const QByteArray online = online_payload();
        mosquitto_publish_v5(session_->handle, nullptr, connection_.status_topic.toUtf8().constData(), online.size(),
                             online.constData(), 1, true, nullptr);
        emit connected_signal();
    }
    for (const int message_id : acknowledged)
        emit acknowledged_signal(message_id);
    // A receiver may have ended the session, for instance through leave().
    if (!session_)
        return;
    // The link is over on a library error, a noted disconnect or a noted refusal. Without a
    // refusal text it counts as a plain loss.
    if (rc != MOSQ_ERR_SUCCESS || link_ended_ || !pending_refusal_.isEmpty()) {
        QString refusal = pending_refusal_;
        if (refusal.isEmpty() && rc == MOSQ_ERR_TLS)
            refusal = QStringLiteral("TLS handshake failed (certificate not trusted or not accepted)");
        end_session(refusal);
        return;
    }
    session_->writing->setEnabled(mosquitto_want_write(session_->handle));
}

// Destroys the session and schedules a new attempt after a pause chosen by the number of failures
// since the last accepted connection. A plain failure after a refusal leaves Refused and its
// reason standing, so the user can still read it while retries go on.
void MqttClient::end_session(const QString& refusal)
{
    const bool was_connected = state_ == LinkState::Connected;
    session_.reset();
    ++failures_in_a_row_;
    const std::chrono::seconds pause = reconnect_delay(failures_in_a_row_);
    next_attempt_ = now_() + pause;
    retry_timer_.start(std::chrono::milliseconds(pause));
    if (!refusal.isEmpty())
        set_state(LinkState::Refused, refusal);
    else if (state_ == LinkState::Connected)
        set_state(LinkState::Connecting, QString());
    // Sent last, when the session is gone and the state changed, so publish() already declines if
    // a receiver calls it.
    if (was_connected)
        emit connection_lost_signal();
}

// Silent when nothing changes, so a broker that refuses every retry for the same reason is
// announced once.
void MqttClient::set_state(LinkState state, const QString& refusal)
{
    if (state == state_ && refusal == refusal_)
        return;
    state_ = state;
    refusal_ = refusal;
    emit state_changed_signal();
}

// The id returned is the one acknowledged_signal later carries. Nothing is queued while the link
// is down: the caller gets nullopt and must keep the message itself.
std::optional<int> MqttClient::publish(const QString& topic, const QByteArray& payload, int qos, bool retain)
{
    if (state_ != LinkState::Connected || !session_)
        return std::nullopt;
    int message_id = 0;
    const int rc = mosquitto_publish_v5(session_->handle, &message_id, topic.toUtf8().constData(), payload.size(),
                                        payload.constData(), qos, retain, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        return std::nullopt;
    session_->writing->setEnabled(mosquitto_want_write(session_->handle));
    return message_id;
}

void MqttClient::begin_burst()
{
    if (state_ != LinkState::Connected || !session_)
        return;
    // Corked before the held replies are read, so anything receivers publish in answer to them
    // joins the burst.
    set_corked(true);
    read_held_replies();
}

void MqttClient::end_burst(std::chrono::milliseconds hold_at_most)
{
    if (!session_ || !session_->corked)
        return;
    set_corked(false);
    // The broker's acknowledgements now gather in the socket and are read in one wake, by the hold
    // timer or by the next begin_burst(), whichever comes first.
    session_->reading->setEnabled(false);
    hold_timer_.start(hold_at_most);
}

void MqttClient::read_held_replies()
{
    hold_timer_.stop();
    // A disabled read notifier is the mark that replies are being held; if it is on, there is
    // nothing to catch up.
    if (!session_ || session_->reading->isEnabled())
        return;
    session_->reading->setEnabled(true);
    readable();
}

// While TCP_CORK is set, Linux holds back partly filled segments, so small messages share packets;
// clearing it sends the rest. On systems without it, only the flag is kept, which end_burst()
// still relies on.
void MqttClient::set_corked(bool corked)
{
    session_->corked = corked;
#ifdef TCP_CORK
    // Should it fail, the burst leaves message by message, which is only dearer.
    const int value = corked ? 1 : 0;
    setsockopt(mosquitto_socket(session_->handle), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
#endif
}

// Publishes the last retained messages and waits for their acknowledgements, for at most bound.
// Without a connection it just drops the session.
void MqttClient::leave(const std::vector<std::pair<QString, QByteArray>>& retained, std::chrono::milliseconds bound)
{
    misc_timer_.stop();
    retry_timer_.stop();
    hold_timer_.stop();
    if (state_ != LinkState::Connected || !session_) {
        session_.reset();
        return;
    }
    mosquitto* handle = session_->handle;
    std::vector<std::pair<QString, QByteArray>> goodbyes = retained;
    // Sent explicitly because the broker discards the will after a normal disconnect.
    goodbyes.emplace_back(connection_.status_topic, offline_payload());
    std::vector<int> unacknowledged;
    for (const auto& [topic, payload] : goodbyes) {
        int message_id = 0;
        if (mosquitto_publish_v5(handle, &message_id, topic.toUtf8().constData(), payload.size(), payload.constData(),
                                 1, true, nullptr)
            == MOSQ_ERR_SUCCESS)
            unacknowledged.push_back(message_id);
    }
    // The event loop is over: libmosquitto's own loop waits on the socket.
    const auto deadline = now_() + bound;
    while (!unacknowledged.empty() && !link_ended_ && pending_refusal_.isEmpty()) {
        // Each pass waits only for what remains: with a bound of 500 ms and 120 ms gone, at most
        // 380 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now_());
        if (left.count() <= 0 || mosquitto_loop(handle, static_cast<int>(left.count()), 1) != MOSQ_ERR_SUCCESS)
            break;
        for (const int message_id : std::exchange(session_->acknowledged, {}))
            unacknowledged.erase(std::remove(unacknowledged.begin(), unacknowledged.end(), message_id),
                                 unacknowledged.end());
    }
    mosquitto_disconnect_v5(handle, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    session_.reset();
}

// Runs from both the one-second timer and the retry timer. If the retry timer fires a little
// early, the due time is not yet reached and a later one-second tick makes the attempt.
void MqttClient::service()
{
    if (!session_) {
        if (now_() >= next_attempt_)
            attempt();
        return;
    }
    // Bounds the whole wait from the start of the attempt to the broker's acceptance, TLS
    // handshake included.
    if (state_ != LinkState::Connected && now_() - attempt_started_ > answer_bound) {
        end_session(QString());
        return;
    }
    // Lets the library do its timed work, such as keep-alive pings, even when the socket is quiet.
    after_io(mosquitto_loop_misc(session_->handle));
}

void MqttClient::on_connect(mosquitto*, void* self, int rc, int, const mqtt5__property*)
{
    auto* client = static_cast<MqttClient*>(self);
    if (rc == 0) {
        client->session_->connected = true;
        return;
    }
    // The two protocol versions number their refusals differently, so each needs its own text
    // table.
    const char* reason =
        client->connection_.version == MqttVersion::V5 ? mosquitto_reason_string(rc) : mosquitto_connack_string(rc);
    client->pending_refusal_ = QString::fromUtf8(reason);
}

// Runs inside a library call, so the session must not be destroyed here; the flag leaves that to
// after_io() or leave().
void MqttClient::on_disconnect(mosquitto*, void* self, int, const mqtt5__property*)
{
    static_cast<MqttClient*>(self)->link_ended_ = true;
}

void MqttClient::on_publish(mosquitto*, void* self, int mid, int reason, const mqtt5__property*)
{
    auto* client = static_cast<MqttClient*>(self);
    // Reason codes from 0x80 up are failures in MQTT 5; lower ones, such as 0x10 (no matching
    // subscribers), still mean the broker took the message. A failure sets pending_refusal_, so
    // after_io() ends the whole link, not just this message.
    if (reason < 0x80) {
        client->session_->acknowledged.push_back(mid);
        return;
    }
    // Refused messages stay unacknowledged; they go again on the next link.
    client->pending_refusal_ =
        QStringLiteral("message refused: %1").arg(QString::fromUtf8(mosquitto_reason_string(reason)));
}
