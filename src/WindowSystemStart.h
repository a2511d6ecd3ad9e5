#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// Held while the application object is made. When Qt cannot open its window
// system it prints a few lines and aborts (status 134); instead the process
// ends with failure_line alone and status 1. Qt's messages of a start that
// succeeds are passed on when the guard goes, but for the expected ones,
// which say nothing to the user. One guard at a time.
class WindowSystemStartGuard {
public:
    explicit WindowSystemStartGuard(QString failure_line, QStringList expected = {});
    ~WindowSystemStartGuard();
    WindowSystemStartGuard(const WindowSystemStartGuard&) = delete;
    WindowSystemStartGuard& operator=(const WindowSystemStartGuard&) = delete;

private:
    static void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& text);

    struct HeldMessage {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    QString failure_line_;
    QStringList expected_;
    std::vector<HeldMessage> held_;
    QtMessageHandler previous_handler_;
};
