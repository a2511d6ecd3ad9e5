// Peak resident memory that a long recording adds, per recorded reading.
#include "SteadyRecording.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

long peak_rss_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1'000'000;

    SteadyRecording recording;
    // A first thinning, so the plot's own memory is in the baseline.
    for (int i = 0; i < 400; ++i)
        recording.record_next();
    const auto rows_before = static_cast<long>(recording.store.current_recorded_data_list().size());
    const long before = peak_rss_kib();
    while (static_cast<long>(recording.store.current_recorded_data_list().size()) < rows)
        recording.record_next();
    const long after = peak_rss_kib();

    const double added_bytes = (after - before) * 1024.0;
    std::printf("rows %ld  peak RSS before %ld KiB, after %ld KiB  added %.1f MB  %.1f bytes per row\n", rows, before,
                after, added_bytes / 1e6, added_bytes / static_cast<double>(rows - rows_before));
    return 0;
}
