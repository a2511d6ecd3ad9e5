#pragma once

#include <cstdint>
#include <limits>

// The local UTC offset of a second since the epoch, asked of the system once
// a quarter hour: zones change their offset at quarter hours, and asking per
// row or reading (the C library looks at the zone file each time) would cost
// more than the rest of the text made of it. A quarter hour whose ends differ
// is asked second by second.
class LocalOffsets {
public:
    int at(std::int64_t seconds);

private:
    std::int64_t quarter_ = std::numeric_limits<std::int64_t>::min();
    int offset_ = 0;
    bool uniform_ = false;
};
