#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

bool wait_until(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(wait_bound_ms);
    // Wakes the event loop now and then, for conditions that other threads
    // make true without posting an event.
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
