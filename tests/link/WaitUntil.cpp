/*
 * Checks the condition before the deadline, so one that already holds succeeds without running any
 * events.
 */
#include "WaitUntil.h"

#include <QDeadlineTimer>
#include <QTest>

bool wait_until(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(wait_bound_ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}
