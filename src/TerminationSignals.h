#pragma once

#include <QObject>
#include <QSocketNotifier>

// SIGTERM, SIGINT and SIGHUP, delivered as a Qt signal on the GUI thread:
// the handler only writes the signal's number to a pipe, which a socket
// notifier reads. One at a time per process; the handlers it replaced come
// back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    TerminationSignals();
    ~TerminationSignals() override;

signals:
    void termination_requested(int signal_number);

private:
    void read_pipe();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};
