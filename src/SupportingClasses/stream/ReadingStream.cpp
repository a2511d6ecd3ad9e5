/*
 * Passes each call on to the sinks one after another, within the caller's own call, so a slow sink
 * holds up those after it.
 */
#include "ReadingStream.h"

void ReadingStream::deliver(const QString& measurement_text, std::int64_t arrival_us)
{
    // Tested first because calling an empty std::function throws.
    const QString text = correction_ ? correction_(measurement_text) : measurement_text;
    for (ReadingSink* sink : sinks_)
        sink->reading_arrived(text, arrival_us);
}

void ReadingStream::link_lost()
{
    for (ReadingSink* sink : sinks_)
        sink->link_lost();
}

void ReadingStream::link_back()
{
    for (ReadingSink* sink : sinks_)
        sink->link_back();
}

void ReadingStream::link_not_open(const QString& reason)
{
    for (ReadingSink* sink : sinks_)
        sink->link_not_open(reason);
}

void ReadingStream::reopen_failed(const QString& reason)
{
    for (ReadingSink* sink : sinks_)
        sink->reopen_failed(reason);
}
