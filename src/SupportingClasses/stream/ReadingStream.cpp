#include "ReadingStream.h"

void ReadingStream::deliver(const QString& measurement_text, std::int64_t arrival_us)
{
    for (ReadingSink* sink : sinks_)
        sink->reading_arrived(measurement_text, arrival_us);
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
