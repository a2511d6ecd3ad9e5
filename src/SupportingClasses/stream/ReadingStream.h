#pragma once

#include "ReadingSink.h"

#include <vector>

// The one way a sensor's readings flow: from its link to every sink, in the
// order the sinks were added, so the display shows a reading before the
// recording takes it. A sink must outlive the stream's use of it.
class ReadingStream {
public:
    void add_sink(ReadingSink& sink) { sinks_.push_back(&sink); }

    void deliver(const QString& measurement_text, std::int64_t arrival_us);
    void link_lost();
    void link_back();

private:
    std::vector<ReadingSink*> sinks_;
};
