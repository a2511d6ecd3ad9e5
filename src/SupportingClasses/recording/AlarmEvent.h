#pragma once

#include <cstdint>
#include <optional>

enum class AlarmKind { Low, High, Lost };
enum class AlarmEdge { Start, End };

// An alarm starting or ending, at a time of the wall clock. A lost sensor's
// alarm has no reading and no limit.
struct AlarmEvent {
    AlarmEdge edge;
    AlarmKind kind;
    std::int64_t time_us;
    std::optional<double> reading_c;
    std::optional<double> limit_c;

    friend bool operator==(const AlarmEvent& a, const AlarmEvent& b);
};

// An alarm's start or end as part of a recording: the event and its seconds
// since the recording began, on the same (monotonic) clock as the rows'.
struct RecordedAlarm {
    AlarmEvent event;
    double seconds_since_start;

    friend bool operator==(const RecordedAlarm& a, const RecordedAlarm& b);
};
