/*
 * Alarms are equal only when every field matches exactly; two missing readings or limits count as
 * equal.
 */
#include "AlarmEvent.h"

bool operator==(const AlarmEvent& a, const AlarmEvent& b)
{
    return a.edge == b.edge && a.kind == b.kind && a.time_us == b.time_us && a.reading_c == b.reading_c
        && a.limit_c == b.limit_c;
}

bool operator==(const RecordedAlarm& a, const RecordedAlarm& b)
{
    return a.event == b.event && a.seconds_since_start == b.seconds_since_start;
}
