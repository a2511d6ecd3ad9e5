#pragma once

#include "PublishSettings.h"
#include "Publisher.h"

#include <QObject>
#include <QString>
#include <memory>
#include <ostream>

// The program's one publisher, made from the settings once the broker's
// password is known: at once without a user name or from the password file,
// later from the keyring. Until then readings are not published and the
// state is "connecting"; a password file that others can read is refused,
// said on errors, and nothing is published.
class PublishingService : public QObject {
    Q_OBJECT

public:
    // errors must outlive the service.
    PublishingService(PublishSettings settings, QString outbox_folder, MqttClient::SteadyNow now,
                      std::ostream& errors = std::cerr, QObject* parent = nullptr);
    ~PublishingService() override;

    // None until the password is known, and none after a refusal.
    Publisher* publisher() const { return publisher_.get(); }
    // At the program's end, the publisher's goodbye (Publisher::say_goodbye).
    void say_goodbye();
    // The chooser's line: the publisher's, or why there is none yet.
    QString state_line() const;

signals:
    void state_changed_signal();

private:
    void make_publisher(std::optional<QString> password);

    const PublishSettings settings_;
    const QString outbox_folder_;
    MqttClient::SteadyNow now_;
    std::ostream& errors_;
    QString refusal_;
    std::unique_ptr<Publisher> publisher_;
};

// Where the outboxes are kept: "outbox" in the user's data folder.
QString default_outbox_folder();

// The service that the group "mqtt" of the settings file at config_path
// asks for, or none when publishing is off.
std::unique_ptr<PublishingService> publishing_from_settings(const QString& config_path, const QString& outbox_folder,
                                                            std::ostream& errors = std::cerr);
