/*
 * Drives the publish dialog through its widgets, as a user would. One test fills it from settings,
 * edits the fields, stores them and reads the file back with read_publish_settings, which shows
 * what really reached the disk. The other presses the test button against a real broker on this
 * machine and then against a port where nothing listens.
 */
#include "Broker.h"
#include "PublishDialog.h"
#include "WaitUntil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Client id, topic prefix and interval differ from the defaults that reading fills in, so a field
// the dialog failed to write would come back changed.
PublishSettings lab_settings()
{
    PublishSettings settings;
    settings.enabled = true;
    settings.host = QStringLiteral("broker.lab");
    settings.port = 8883;
    settings.tls = true;
    settings.ca_file = QStringLiteral("/etc/lab/ca.crt");
    settings.username = QStringLiteral("bench");
    settings.password_file = QStringLiteral("/home/lab/.mqtt-password");
    settings.client_id = QStringLiteral("caldrix-bench-7");
    settings.topic_prefix = QStringLiteral("lab/benches");
    settings.interval = QStringLiteral("10s");
    settings.home_assistant = true;
    return settings;
}

TEST(PublishDialog, shows_the_settings_and_writes_what_the_fields_say_without_the_password)
{
    PublishDialog dialog(lab_settings());
    EXPECT_TRUE(dialog.ui.enabled_check_box->isChecked());
    EXPECT_EQ(dialog.ui.host_line_edit->text(), QStringLiteral("broker.lab"));
    EXPECT_EQ(dialog.ui.port_spin_box->value(), 8883);
    EXPECT_EQ(dialog.ui.interval_combo_box->currentText(), QStringLiteral("10s"));
    EXPECT_TRUE(dialog.ui.home_assistant_check_box->isChecked());

    // The blanks around the address must be gone when it is read back.
    dialog.ui.host_line_edit->setText(QStringLiteral(" 10.0.0.5 "));
    dialog.ui.tls_check_box->setChecked(false);
    dialog.ui.port_spin_box->setValue(1884);
    dialog.ui.interval_combo_box->setCurrentText(QStringLiteral("100ms"));
    dialog.ui.key_file_line_edit->setText(QStringLiteral("/etc/lab/client.key"));
    dialog.ui.home_assistant_check_box->setChecked(false);
    // Without a user name there is no keyring entry to keep it under.
    dialog.ui.username_line_edit->clear();
    dialog.ui.password_line_edit->setText(QStringLiteral("never-in-the-file"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("caldrix.conf"));
    // Tells a callback that ran with an empty error, meaning success, from one that never ran. The
    // check comes right after the call, so with no password to store the callback has to run
    // before store_publish_dialog returns.
    QString keyring_error = QStringLiteral("not called");
    store_publish_dialog(dialog, path, [&](const QString& error) { keyring_error = error; });
    EXPECT_EQ(keyring_error, QString());

    std::ostringstream errors;
    // Had client_id not been written, this host name would make it caldrix-lab-pc.
    const PublishSettings back = read_publish_settings(path, QStringLiteral("lab-pc"), errors);
    // Whatever the dialog writes must pass the reader's own checks.
    EXPECT_EQ(errors.str(), "");
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(back.port, 1884);
    EXPECT_FALSE(back.tls);
    // Not touched in the dialog, so it has to come through unchanged.
    EXPECT_EQ(back.ca_file, QStringLiteral("/etc/lab/ca.crt"));
    EXPECT_EQ(back.key_file, QStringLiteral("/etc/lab/client.key"));
    EXPECT_EQ(back.username, QString());
    EXPECT_EQ(back.password_file, QStringLiteral("/home/lab/.mqtt-password"));
    EXPECT_EQ(back.client_id, QStringLiteral("caldrix-bench-7"));
    EXPECT_EQ(back.topic_prefix, QStringLiteral("lab/benches"));
    EXPECT_EQ(back.interval, QStringLiteral("100ms"));
    EXPECT_FALSE(back.home_assistant);
    // Searches the raw bytes, since the settings read back have no place where a stray password
    // would show.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("never-in-the-file"));
}

TEST(PublishDialog, test_connection_says_whether_a_broker_answered)
{
    QTemporaryDir folder;
    Broker broker(folder.path());
    broker.start();
    PublishSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = broker.port();
    settings.client_id = QStringLiteral("caldrix-bench-7");
    PublishDialog dialog(settings);
    // Presses the button and returns the text shown when the test is over. The button is disabled
    // while the test runs, and its coming back marks the label as final; reading the label earlier
    // could give the previous result. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    const auto result_after_test = [&] {
        dialog.ui.test_button->click();
        EXPECT_FALSE(dialog.ui.test_button->isEnabled());
        EXPECT_TRUE(wait_until([&] { return dialog.ui.test_button->isEnabled(); }));
        return dialog.ui.test_result_label->text();
    };
    EXPECT_EQ(result_after_test(), QStringLiteral("Connected."));

    const int nobody = free_port();
    // The broker is still running on its own port, so a failure here shows that the test uses the
    // port in the field and not the one the dialog was opened with.
    dialog.ui.port_spin_box->setValue(nobody);
    EXPECT_EQ(result_after_test(), QStringLiteral("No broker answered at 127.0.0.1:%1.").arg(nobody));
}

}  // namespace
