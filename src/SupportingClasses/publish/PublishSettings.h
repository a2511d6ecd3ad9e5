#pragma once

#include <QString>
#include <ostream>

// The group "mqtt" of the program's settings file. The password is never
// kept here: it comes from the desktop's keyring or from password_file.
struct PublishSettings {
    bool enabled = false;
    QString host;
    int port = 1883;  // 8883 when tls and no port is given
    bool tls = false;
    QString ca_file;
    QString cert_file;
    QString key_file;
    QString username;
    QString password_file;
    QString client_id;  // "caldrix-<host name>" when not given
    QString topic_prefix = QStringLiteral("caldrix");
    QString interval = QStringLiteral("1s");  // a recording interval's text
    bool home_assistant = false;
};

// Reads the group from the INI file at config_path (a missing file gives the
// defaults). A malformed value is ignored with one line on errors.
PublishSettings read_publish_settings(const QString& config_path, const QString& host_name, std::ostream& errors);

// Writes the group, leaving the file's other groups as they are.
void write_publish_settings(const QString& config_path, const PublishSettings& settings);
