// caldrix-sensor-emulator: plays a temperature sensor on a pseudo-terminal.
// Prints the port to open, then streams lines until killed.
#include "PtySensor.h"
#include "TemperatureStream.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Takes the stream because requested help goes to stdout and a usage error to stderr.
void print_usage(std::FILE* to)
{
    std::fputs("usage: caldrix-sensor-emulator [--rate LINES_PER_SECOND | --full-rate] [--constant-reading]\n"
               "  --rate N             lines a second (default 10)\n"
               "  --full-rate          back to back at the 115200-baud line pace (about 1646/s)\n"
               "  --constant-reading   \"23.00\" on every line; by default a drifting temperature\n"
               "                       whose last digit moves on nearly every line, as a real sensor's\n",
               to);
}

struct Options {
    double rate = 10.0;  // negative for arguments that make no sense
    Readings readings = Readings::changing;
};

// Goes through the arguments from left to right, so of several rate options the last one wins. A
// negative rate in the result tells main to print the usage and stop.
Options options_from_arguments(int argc, char** argv)
{
    Options options;
    double& rate = options.rate;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--full-rate") {
            rate = full_line_rate;
        } else if (argument == "--constant-reading") {
            options.readings = Readings::constant;
        } else if (argument == "--rate" && i + 1 < argc) {
            // A --rate without a value fails the test above and ends in the branch for unknown
            // arguments.
            char* end = nullptr;
            // strtod reads a point in the "C" locale, which this program never leaves.
            rate = std::strtod(argv[++i], &end);
            // Rejects trailing text such as "10x". The negated comparison also catches NaN, for
            // which a plain rate <= 0.0 would be false, and an empty value, which strtod turns
            // into 0.
            if (*end != '\0' || !(rate > 0.0) || rate > full_line_rate)
                return {-1.0, options.readings};
        } else {
            return {-1.0, options.readings};
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    // Help is recognised only as the sole argument; beside others it counts as an unknown option.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        print_usage(stdout);
        return 0;
    }
    const Options options = options_from_arguments(argc, argv);
    if (options.rate <= 0.0) {
        print_usage(stderr);
        return 2;
    }
    try {
        PtySensor sensor;
        std::printf("%s\n", sensor.slave_path().toLocal8Bit().constData());
        // Output to a pipe is buffered in full, so without the flush a program waiting for the
        // port's path would not get it while the stream runs.
        std::fflush(stdout);
        // Nothing sets this flag, so the call below is left only by an exception or the end of the
        // process.
        const std::atomic<bool> never_stop{false};
        stream_temperature_lines(sensor, options.rate, never_stop, options.readings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "caldrix-sensor-emulator: %s\n", e.what());
        return 1;
    }
    return 0;
}
