#pragma once

#include "MqttClient.h"
#include "PublishSettings.h"
#include "ui_publish_dialog.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

// "Publish to MQTT…": the settings file's group "mqtt", field by field, and
// a password for the keyring. Test Connection makes a real connection with
// the fields as they stand and says how it went.
class PublishDialog : public QDialog {
public:
    PublishDialog(const PublishSettings& settings, QWidget* parent = nullptr);
    ~PublishDialog() override;

    // The settings as the fields stand.
    PublishSettings settings() const;
    // The typed password; empty keeps the one the keyring has.
    QString password() const;

    Ui_Publish_Dialog ui;

private:
    void test_connection();
    void check_test();
    void end_test(const QString& result);

    std::unique_ptr<MqttClient> test_client_;
    QTimer test_check_;
    int test_checks_ = 0;
    QString password_file_;
};

// Writes the dialog's settings to the file at config_path and its password,
// when one was typed, to the keyring; done gets the keyring's failure, or
// an empty text.
void store_publish_dialog(const PublishDialog& dialog, const QString& config_path,
                          std::function<void(QString error)> done);
