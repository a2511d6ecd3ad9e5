/*
 * Decides when the publisher can be made, which depends on where the broker's password comes from.
 * A password file is tried first; without one, an empty user name means no password, and a user
 * name means asking the keyring. The first two are settled inside the constructor, the keyring by
 * a callback. Until make_publisher has run, publisher_ is null, so methods here test it and
 * state_line gives the reason instead.
 */
#include "PublishingService.h"

#include "BrokerPassword.h"

#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>

PublishingService::PublishingService(PublishSettings settings, QString outbox_folder, MqttClient::SteadyNow now,
                                     std::ostream& errors, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , outbox_folder_(std::move(outbox_folder))
    , now_(std::move(now))
    , errors_(errors)
{
    if (!settings_.password_file.isEmpty()) {
        PasswordFromFile read = read_password_file(settings_.password_file);
        if (!read.password) {
            refusal_ = read.refusal;
            errors_ << "caldrix: MQTT password file refused: " << read.refusal.toStdString() << '\n';
            // A refused file does not fall back to the keyring or to no password: publisher_ stays
            // null and refusal_ explains it in state_line.
            return;
        }
        make_publisher(std::move(read.password));
        return;
    }
    if (settings_.username.isEmpty()) {
        make_publisher(std::nullopt);
        return;
    }
    // The answer may come after the service is gone, so the callback holds a guarded pointer,
    // which turns null then, and not this.
    QPointer<PublishingService> self(this);
    read_keyring_password(keyring_key(settings_.username, settings_.host, settings_.port),
                          [self](std::optional<QString> password, const QString& error) {
                              if (!self)
                                  return;
                              // Without the keyring the broker may still take the user without a password.
                              if (!password)
                                  self->errors_ << "caldrix: no MQTT password from the keyring: " << error.toStdString()
                                                << '\n';
                              self->make_publisher(std::move(password));
                          });
}

PublishingService::~PublishingService() = default;

// Announces the change because publisher() goes from null to set. When this runs within the
// constructor no listener can be connected yet, so an owner should read state_line once after
// making the service.
void PublishingService::make_publisher(std::optional<QString> password)
{
    publisher_ =
        std::make_unique<Publisher>(publisher_setup(settings_, std::move(password), outbox_folder_), now_, errors_);
    connect(publisher_.get(), &Publisher::state_changed_signal, this, &PublishingService::state_changed_signal);
    emit state_changed_signal();
}

void PublishingService::say_goodbye()
{
    if (publisher_)
        publisher_->say_goodbye();
}

QString PublishingService::state_line() const
{
    if (publisher_)
        return publisher_->state_line();
    // Only reached without a publisher: either the password file was refused or the keyring has
    // not answered.
    if (!refusal_.isEmpty())
        return QStringLiteral("refused: %1").arg(refusal_);
    return QStringLiteral("connecting");
}

// Only names the folder; writableLocation does not create it.
QString default_outbox_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/outbox");
}

std::unique_ptr<PublishingService> publishing_from_settings(const QString& config_path, const QString& outbox_folder,
                                                            std::ostream& errors)
{
    // The host name goes into the default client id. Reading comes before the enabled test, so
    // malformed values are reported even when publishing is off.
    PublishSettings settings = read_publish_settings(config_path, QSysInfo::machineHostName(), errors);
    if (!settings.enabled)
        return nullptr;
    return std::make_unique<PublishingService>(
        std::move(settings), outbox_folder, [] { return std::chrono::steady_clock::now(); }, errors);
}
