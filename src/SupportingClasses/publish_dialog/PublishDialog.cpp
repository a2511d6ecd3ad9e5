/*
 * Shows the publish settings for editing, tries them against the broker, and stores them. Nothing
 * is saved by the dialog itself: settings() and password() read the fields, and
 * store_publish_dialog writes the result. A connection test runs on a separate, short-lived client
 * that a timer polls; test_connection starts both, check_test watches for an outcome, and end_test
 * clears up. The timer runs only while that client exists.
 */
#include "PublishDialog.h"

#include "BrokerPassword.h"
#include "Payloads.h"
#include "Publisher.h"

#include <QPushButton>

namespace {

// Test Connection looks at its client ten times a second, for ten seconds at most.
constexpr int test_check_ms = 100;
constexpr int test_checks = 100;

}  // namespace

PublishDialog::PublishDialog(const PublishSettings& settings, QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    ui.enabled_check_box->setChecked(settings.enabled);
    ui.host_line_edit->setText(settings.host);
    ui.port_spin_box->setValue(settings.port);
    ui.tls_check_box->setChecked(settings.tls);
    ui.ca_file_line_edit->setText(settings.ca_file);
    ui.cert_file_line_edit->setText(settings.cert_file);
    ui.key_file_line_edit->setText(settings.key_file);
    ui.username_line_edit->setText(settings.username);
    ui.client_id_line_edit->setText(settings.client_id);
    ui.topic_prefix_line_edit->setText(settings.topic_prefix);
    ui.interval_combo_box->setCurrentText(settings.interval);
    ui.home_assistant_check_box->setChecked(settings.home_assistant);
    // A password file named in the settings file stays; the dialog does not show it.
    password_file_ = settings.password_file;
    connect(ui.test_button, &QPushButton::clicked, this, &PublishDialog::test_connection);
    connect(&test_check_, &QTimer::timeout, this, &PublishDialog::check_test);
    test_check_.setInterval(test_check_ms);
}

PublishDialog::~PublishDialog() = default;

// Starts from a fresh struct, so a new setting must be copied here as well, or saving writes its
// default over the user's value. Typed text is trimmed, as a pasted space would become part of a
// host or path.
PublishSettings PublishDialog::settings() const
{
    PublishSettings settings;
    settings.enabled = ui.enabled_check_box->isChecked();
    settings.host = ui.host_line_edit->text().trimmed();
    settings.port = ui.port_spin_box->value();
    settings.tls = ui.tls_check_box->isChecked();
    settings.ca_file = ui.ca_file_line_edit->text().trimmed();
    settings.cert_file = ui.cert_file_line_edit->text().trimmed();
    settings.key_file = ui.key_file_line_edit->text().trimmed();
    settings.username = ui.username_line_edit->text().trimmed();
    settings.password_file = password_file_;
    settings.client_id = ui.client_id_line_edit->text().trimmed();
    settings.topic_prefix = ui.topic_prefix_line_edit->text().trimmed();
    settings.interval = ui.interval_combo_box->currentText();
    settings.home_assistant = ui.home_assistant_check_box->isChecked();
    return settings;
}

// Not trimmed, unlike the other fields: spaces may belong to a password.
QString PublishDialog::password() const
{
    return ui.password_line_edit->text();
}

void PublishDialog::test_connection()
{
    const PublishSettings fields = settings();
    std::optional<QString> typed;
    if (!password().isEmpty())
        typed = password();
    // Uses the publisher's own mapping so that the test connects as the program would. Only the
    // broker part is taken and no outbox is opened, hence the empty folder.
    BrokerConnection connection = publisher_setup(fields, typed, QString()).broker;
    // Its own client id, so the test does not push the running program off the broker.
    connection.client_id += QStringLiteral("-test");
    // Built again after the id has its suffix, so the test reports under its own topic and leaves
    // the running program's status alone.
    connection.status_topic = client_status_topic(fields.topic_prefix, connection.client_id);
    // Stays off until end_test, so a second test cannot start over the first.
    ui.test_button->setEnabled(false);
    ui.test_result_label->setText(QStringLiteral("Connecting to %1:%2\u2026").arg(fields.host).arg(fields.port));
    test_checks_ = 0;
    test_client_ = std::make_unique<MqttClient>(connection, [] { return std::chrono::steady_clock::now(); });
    test_check_.start();
}

// Looks at the outcome first and only then at the time. The counter goes up only while an attempt
// is still under way, and the hundredth such check, after about ten seconds, gives up. An attempt
// that has already failed ends the test at once.
void PublishDialog::check_test()
{
    const MqttClient& client = *test_client_;
    if (client.state() == LinkState::Connected)
        end_test(QStringLiteral("Connected."));
    else if (client.state() == LinkState::Refused)
        end_test(QStringLiteral("Refused: %1").arg(client.refusal()));
    else if (!client.attempt_in_progress() || ++test_checks_ >= test_checks)
        end_test(QStringLiteral("No broker answered at %1:%2.")
                     .arg(ui.host_line_edit->text().trimmed())
                     .arg(ui.port_spin_box->value()));
}

// The timer stops before the client goes, because check_test uses the client without testing for
// null. Being called from the timer and not from one of the client's signals, this can destroy the
// client directly.
void PublishDialog::end_test(const QString& result)
{
    test_check_.stop();
    test_client_.reset();
    ui.test_result_label->setText(result);
    ui.test_button->setEnabled(true);
}

// Writes the settings file, then the password if there is one to store. done gets an empty text at
// once when the keyring is not needed; otherwise it is handed on to the keyring call.
void store_publish_dialog(const PublishDialog& dialog, const QString& config_path,
                          std::function<void(QString error)> done)
{
    const PublishSettings settings = dialog.settings();
    write_publish_settings(config_path, settings);
    // An empty field leaves an already stored password as it is, and without a user name there is
    // no entry to store it under.
    if (dialog.password().isEmpty() || settings.username.isEmpty()) {
        done(QString());
        return;
    }
    // The key is made from the same three settings that PublishingService looks it up by. Changing
    // user name, host or port therefore means a different entry, and the password has to be typed
    // again.
    store_keyring_password(keyring_key(settings.username, settings.host, settings.port), dialog.password(),
                           std::move(done));
}
