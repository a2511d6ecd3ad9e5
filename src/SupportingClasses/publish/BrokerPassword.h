#pragma once

#include <QString>
#include <functional>
#include <optional>

// Where the broker's password comes from: the desktop's keyring, or on a
// machine without one a file that only its owner can read.

struct PasswordFromFile {
    std::optional<QString> password;  // its first line
    QString refusal;                  // why not, when there is none
};

// Refuses a file that its group or others can read, and says so.
PasswordFromFile read_password_file(const QString& path);

// The keyring entry of one broker account.
QString keyring_key(const QString& username, const QString& host, int port);

// Asks the keyring; done runs later on this thread with the password, or
// with nothing and the keyring's reason.
void read_keyring_password(const QString& key,
                           std::function<void(std::optional<QString> password, QString error)> done);
// Keeps the password in the keyring; done runs later with an empty text or the reason.
void store_keyring_password(const QString& key, const QString& password, std::function<void(QString error)> done);
