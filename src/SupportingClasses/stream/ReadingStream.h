#pragma once

#include "ReadingSink.h"

#include <functional>
#include <vector>

// The one way a sensor's readings flow: from its link to every sink, in the
// order the sinks were added, so the display shows a reading before the
// recording takes it. A sink must outlive the stream's use of it.
class ReadingStream {
public:
    void add_sink(ReadingSink& sink) { sinks_.push_back(&sink); }
    // Every measurement text passes through correction once before any sink
    // sees it, so they all see the same value; none: texts pass as they came.
    void correct_with(std::function<QString(const QString&)> correction) { correction_ = std::move(correction); }

    void deliver(const QString& measurement_text, std::int64_t arrival_us);
    void link_lost();
    void link_back();
    void link_not_open(const QString& reason);
    void reopen_failed(const QString& reason);

private:
    std::vector<ReadingSink*> sinks_;
    std::function<QString(const QString&)> correction_;
};
