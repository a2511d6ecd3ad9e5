/*
 * Plays back queued wait outcomes: a wait adds its bytes to arrived_, the next read takes them
 * all, and calls records the waits, pauses and closes in order. stop_reading must be set before
 * the script can end.
 */
#include "ScriptedSource.h"

ScriptedSource::ScriptedSource(std::deque<Wait> waits, int pauses_until_stop)
    : waits_(std::move(waits))
    , pauses_left_(pauses_until_stop)
{
}

ByteSource::Arrival ScriptedSource::wait_for_bytes(int timeout_ms)
{
    calls << QStringLiteral("wait %1").arg(timeout_ms);
    before_each_wait();
    if (waits_.empty()) {
        stop_reading();
        return Arrival::Failure;
    }
    const Wait wait = waits_.front();
    waits_.pop_front();
    // Clearing the flag does not cancel the wait: its bytes and outcome still reach the reader.
    if (wait.stop_during)
        stop_reading();
    arrived_ += wait.bytes;
    return wait.arrival;
}

QByteArray ScriptedSource::read_available()
{
    QByteArray bytes;
    bytes.swap(arrived_);
    return bytes;
}

void ScriptedSource::close()
{
    calls << QStringLiteral("close");
    open_ = false;
    arrived_.clear();
}

void ScriptedSource::pause(int ms)
{
    calls << QStringLiteral("pause %1").arg(ms);
    // Pauses of an open source leave the count alone; with 3, the third closed pause stops the
    // reading.
    if (!open_ && --pauses_left_ == 0)
        stop_reading();
}
