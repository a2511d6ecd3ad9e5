// How much of one core the reader thread takes with a sensor at the full
// 115200-baud line rate, a silent sensor and an unplugged one, and whether
// the texts keep up with the lines; last, what a bare poll()/read() thread
// takes on this machine, the floor for any reader that wakes per line and
// per time-out. Usage: link_reader_load [seconds per case]
#include "BareReader.h"
#include "COMportConnection.h"
#include "ListenThread.h"
#include "Platform.h"
#include "PtySensor.h"
#include "TemperatureStream.h"
#include "ThreadCpu.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

enum class Sensor { FullRate, Silent, Unplugged };

struct Load {
    double cpu_percent = 0;
    double texts_per_second = 0;
    // Queued calls that woke the owner's thread: one per batch of texts.
    double owner_calls_per_second = 0;
    // Highest of the samples taken every 50 ms, so a shorter peak can slip between two; stays 0
    // for the unplugged sensor, which is not sampled.
    int most_unread_bytes = 0;
};

// CPU of the named thread and a count over a window, per second of wall time.
class Window {
public:
    // Members are initialized in the order they are declared, and cpu_start_ calls cpu_ns(), which
    // reads cpu_; cpu_ must therefore stay declared first.
    Window(const QString& thread_name, long count)
        : cpu_(ThreadCpu::find(thread_name))
        , cpu_start_(cpu_ns())
        , count_start_(count)
        , wall_start_(std::chrono::steady_clock::now())
    {
    }

    // Divides by the wall time that really passed, not the time asked for. With 30 ms of CPU over
    // 20 s, 100 * 30e6 / 20e9 gives 0.15 %.
    void close(Load& load, long count) const
    {
        const double wall_ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wall_start_).count();
        load.cpu_percent = 100.0 * static_cast<double>(cpu_ns() - cpu_start_) / wall_ns;
        load.texts_per_second = static_cast<double>(count - count_start_) * 1e9 / wall_ns;
    }

private:
    // With no thread of that name found, both ends read 0 and the load comes out as 0 %.
    std::int64_t cpu_ns() const { return cpu_ ? cpu_->cpu_ns() : 0; }

    std::optional<ThreadCpu> cpu_;
    std::int64_t cpu_start_;
    long count_start_;
    std::chrono::steady_clock::time_point wall_start_;
};

// Waits inside an event loop instead of sleeping, so the reader's queued signals and the backlog
// timer are still served on this thread.
void run_events_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts a real ListenThread on a fresh pty, puts the sensor in the wanted state, lets it settle,
// then measures over the given seconds.
Load measure(Sensor kind, int seconds)
{
    PtySensor sensor;
    const std::unique_ptr<QSerialPort> port = COMportConnection::open_connection(sensor.slave_path());
    const SystemClock clock;
    ListenThread reader(port.get(), clock);
    long texts = 0;
    long owner_calls = 0;
    // Lives on this thread, so signals emitted by the reader's thread arrive queued and the two
    // plain counters are touched by this thread alone.
    QObject receiver;
    QObject::connect(&reader, &ListenThread::obtained_measurement_signal, &receiver, [&] {
        ++owner_calls;
        texts += static_cast<long>(reader.take_measurements().size());
    });
    reader.start();

    std::atomic<bool> stop{false};
    std::thread writer;
    if (kind == Sensor::FullRate)
        writer = std::thread([&] { stream_temperature_lines(sensor, full_line_rate, stop); });
    // Hung up only after the reader has started, so the port opens normally and is lost in use.
    if (kind == Sensor::Unplugged)
        sensor.hang_up();

    Load load;
    QTimer backlog;
    if (kind != Sensor::Unplugged) {
        QObject::connect(&backlog, &QTimer::timeout,
                         [&] { load.most_unread_bytes = std::max(load.most_unread_bytes, sensor.unread_bytes()); });
        backlog.start(50);
    }

    // One second to settle. The window starts from the counts reached by then, so start-up work
    // stays out of the rates; the unread-bytes peak does include it.
    run_events_for(1000);
    const Window window(QStringLiteral("ListenThread"), texts);
    const long owner_calls_start = owner_calls;
    run_events_for(seconds * 1000);
    window.close(load, texts);
    load.owner_calls_per_second = static_cast<double>(owner_calls - owner_calls_start) / seconds;

    // The writer is joined first, as it uses the sensor and the flag, and a std::thread destroyed
    // while joinable ends the program. The reader is then told to stop and waited for, because it
    // works with the port and clock that go away on return.
    stop = true;
    if (writer.joinable())
        writer.join();
    reader.com_port_connected = false;
    reader.wait();
    return load;
}

// The same settling and window as measure(), but the count is of successful reads, so
// texts_per_second holds reads per second here.
Load measure_bare_reader(Sensor kind, int seconds)
{
    PtySensor sensor;
    Load load;
    // Declared after the sensor, so its thread is joined before the pty goes away.
    const BareReader reader(sensor.slave_path());
    std::atomic<bool> stop{false};
    std::thread writer;
    if (kind == Sensor::FullRate)
        writer = std::thread([&] { stream_temperature_lines(sensor, full_line_rate, stop); });
    run_events_for(1000);
    const Window window(QStringLiteral("BareReader"), reader.reads());
    run_events_for(seconds * 1000);
    window.close(load, reader.reads());
    stop = true;
    if (writer.joinable())
        writer.join();
    return load;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, which is raised to 1.
    const int seconds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    std::printf("%d s per case; full line rate %.0f lines/s, readings changing on nearly every line\n", seconds,
                full_line_rate);
    std::printf("%-10s %14s %10s %14s %18s\n", "sensor", "reader CPU %", "texts/s", "owner calls/s",
                "most unread bytes");
    const struct {
        const char* name;
        Sensor kind;
    } cases[] = {{"full rate", Sensor::FullRate}, {"silent", Sensor::Silent}, {"unplugged", Sensor::Unplugged}};
    for (const auto& c : cases) {
        const Load load = measure(c.kind, seconds);
        // The temporary byte array behind constData() lives until the end of this whole call, long
        // enough for printf to read it.
        std::printf("%-10s %14.3f %10.1f %14.1f %18s\n", c.name, load.cpu_percent, load.texts_per_second,
                    load.owner_calls_per_second,
                    c.kind == Sensor::Unplugged ? "-" : QByteArray::number(load.most_unread_bytes).constData());
        // Shows each row as its case ends, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    std::printf("bare poll()/read() thread, the floor:\n");
    for (const auto& c : cases) {
        // measure_bare_reader() never hangs up its sensor, so this case would only repeat the
        // silent one.
        if (c.kind == Sensor::Unplugged)
            continue;
        const Load floor = measure_bare_reader(c.kind, seconds);
        std::printf("%-10s %14.3f %10.1f\n", c.name, floor.cpu_percent, floor.texts_per_second);
    }
    return 0;
}
