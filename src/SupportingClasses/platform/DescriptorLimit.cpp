/*
 * Counts the process's open file descriptors and reads its limit, so a caller can ask whether more
 * would fit. current_descriptor_use() supplies the figures that has_descriptor_room() weighs, and
 * it reads the limit afresh on each call, so a raise shows at once.
 */
#include "DescriptorLimit.h"

#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <system_error>

namespace {

rlimit descriptor_limits()
{
    // Zeroed first: should getrlimit() fail, the limit reads as 0 and no room is reported.
    rlimit limits{};
    ::getrlimit(RLIMIT_NOFILE, &limits);
    return limits;
}

// Open descriptors, each a name in one of these folders (Linux, then the
// BSDs and macOS); the listing's own descriptor is not counted.
std::optional<long> open_descriptors()
{
    for (const char* folder : {"/proc/self/fd", "/dev/fd"}) {
        std::error_code failed;
        std::filesystem::directory_iterator listing(folder, failed);
        if (failed)
            continue;
        const long named = std::distance(listing, std::filesystem::directory_iterator());
        return named - 1;
    }
    return std::nullopt;
}

}  // namespace

bool has_descriptor_room(const DescriptorUse& use, long needed)
{
    // With a limit of 1024 and 4 needed, 1004 open still pass (1004 + 4 + 16 = 1024) and 1005 do
    // not.
    return use.open + needed + descriptor_reserve <= use.limit;
}

DescriptorUse current_descriptor_use()
{
    const rlimit limits = descriptor_limits();
    const long limit =
        limits.rlim_cur == RLIM_INFINITY ? std::numeric_limits<long>::max() : static_cast<long>(limits.rlim_cur);
    return {open_descriptors().value_or(limit), limit};
}

void raise_descriptor_limit()
{
    rlimit limits = descriptor_limits();
    if (limits.rlim_cur == limits.rlim_max)
        return;
    limits.rlim_cur = limits.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limits);
}
