#include "ChooseDevice.h"
#include "DeviceWindow.h"
#include "FakePorts.h"
#include "PtySensor.h"
#include "RecordingFunctions.h"
#include "TemperatureStream.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Five sensors send numbered lines back to back at the 115200-baud line pace
// (or at the rate given) into five live windows recording at "100ms" (or the
// interval given). For every reading the label
// paints, the delay from the moment its line was written to that paint (the
// display shows the latest reading every second screen frame, so most lines are
// never painted); the lines written since the one last painted, once a
// second; and for every recorded row, how far its arrival time lies after the
// moment its line was written, the time between rows and how many rows each
// window recorded in the first minute after its first row.
// Usage: display_latency [seconds] [lines per second] [interval text]

namespace {

using steady = std::chrono::steady_clock;

std::int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch()).count();
}

struct Sensor {
    explicit Sensor(std::size_t capacity)
        : written_at(capacity)
        , written_wall_us(capacity)
    {
    }
    PtySensor pty;
    std::vector<std::atomic<std::int64_t>> written_at;  // by line number
    std::vector<std::int64_t> written_wall_us;          // the same, on the recording's clock
    std::atomic<std::size_t> lines_written{0};
    std::size_t lines_shown = 0;
    std::thread feeder;
};

// Line n reads n / 100 with two decimals, so the label tells which line it shows.
QByteArray numbered_line(std::size_t n)
{
    return QByteArray::number(static_cast<qulonglong>(n / 100)) + '.'
        + QByteArray::number(static_cast<qulonglong>(n % 100)).rightJustified(2, '0') + "\r\n";
}

// Runs its action as the watched label is painted: the moment a reading is on
// the display.
class PaintProbe final : public QObject {
public:
    explicit PaintProbe(std::function<void()> on_paint)
        : on_paint_(std::move(on_paint))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            on_paint_();
        return false;
    }

private:
    std::function<void()> on_paint_;
};

void feed(Sensor& sensor, std::size_t lines, double rate, const std::atomic<bool>& stop)
{
    const auto period = std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(1.0 / rate));
    auto next = steady::now();
    for (std::size_t n = 0; n < lines && !stop.load(); ++n) {
        sensor.pty.send(numbered_line(n));
        sensor.written_wall_us[n] = SystemClock().now_us();
        sensor.written_at[n].store(now_ns());
        sensor.lines_written.store(n + 1);
        next += period;
        std::this_thread::sleep_until(next);
    }
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

}  // namespace

int main(int argc, char** argv)
{
    Q_INIT_RESOURCE(resource);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const double rate = argc > 2 ? std::atof(argv[2]) : full_line_rate;
    const QString interval = argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("100ms");
    const auto lines = static_cast<std::size_t>(rate * seconds);

    FakePorts ports;
    std::vector<std::unique_ptr<Sensor>> sensors;
    for (int i = 0; i < 5; ++i) {
        sensors.push_back(std::make_unique<Sensor>(lines));
        ports.plug(sensors.back()->pty.slave_path(), QStringLiteral("LAT%1").arg(i));
    }

    const SystemClock clock;
    const ChooserPlatform platform{ports, clock, OsKind::Posix, [] { return QSize(1920, 1040); }, [](int) {}};
    ChooseDevice chooser(&app, platform);
    chooser.check_for_device_changes();
    for (int i = 0; i < 5; ++i)
        chooser.devices_combo_box->setCurrentIndex(1);

    std::vector<double> delays_ms;
    delays_ms.reserve(lines * 5);
    std::vector<std::unique_ptr<PaintProbe>> probes;
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        DeviceWindow* window = chooser.active_devices_dictionary_list.at(i).instance;
        Sensor* sensor = sensors[i].get();
        probes.push_back(std::make_unique<PaintProbe>([window, sensor, &delays_ms] {
            bool number = false;
            const double shown = window->temperature_display->text().section(QLatin1Char(' '), 0, 0).toDouble(&number);
            if (!number)
                return;
            const auto n = static_cast<std::size_t>(shown * 100 + 0.5);
            if (n >= sensor->written_at.size() || n + 1 == sensor->lines_shown)
                return;
            const std::int64_t written = sensor->written_at[n].load();
            if (written > 0)
                delays_ms.push_back(static_cast<double>(now_ns() - written) / 1e6);
            sensor->lines_shown = n + 1;
        }));
        window->temperature_display->installEventFilter(probes.back().get());
        window->recording_interval_combo->setCurrentText(interval);
        window->begin_recording_button->click();
    }

    std::atomic<bool> stop{false};
    for (auto& sensor : sensors)
        sensor->feeder = std::thread([&sensor, lines, rate, &stop] { feed(*sensor, lines, rate, stop); });

    std::vector<std::size_t> backlog;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        std::size_t behind = 0;
        for (const auto& sensor : sensors)
            behind += sensor->lines_written.load() - std::min(sensor->lines_written.load(), sensor->lines_shown);
        backlog.push_back(behind);
    });
    sampler.start(1000);
    QTimer::singleShot(seconds * 1000 + 1000, &app, &QCoreApplication::quit);
    QApplication::exec();
    stop = true;
    for (auto& sensor : sensors)
        sensor->feeder.join();

    std::printf("windows: 5, lines per sensor per second: %.0f, seconds: %d, interval \"%s\"\n", rate, seconds,
                interval.toLatin1().constData());
    std::printf("readings painted: %zu\n", delays_ms.size());
    std::printf("delay line written -> label paints it: median %.3f ms, p95 %.3f ms, p99 %.3f ms\n",
                percentile(delays_ms, 0.5), percentile(delays_ms, 0.95), percentile(delays_ms, 0.99));
    std::printf("lines written since the one last painted, once a second:");
    for (std::size_t behind : backlog)
        std::printf(" %zu", behind);
    std::printf("\n");

    // Read after the feeders are joined, so every write time is in place.
    std::vector<double> stamp_lags_ms;
    std::vector<double> row_gaps_ms;
    std::vector<std::size_t> rows_first_minute;
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        const RecordedRows& rows =
            chooser.active_devices_dictionary_list.at(i).instance->recording_functions->current_recorded_data_list();
        if (!rows.empty() && rows.back().seconds_since_start() - rows.front().seconds_since_start() >= 60) {
            const double minute_ends = rows.front().seconds_since_start() + 60;
            rows_first_minute.push_back(
                static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [minute_ends](const RecordedRow& row) {
                    return row.seconds_since_start() < minute_ends;
                })));
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto n = static_cast<std::size_t>(std::llround(rows[r].celsius() * 100));
            stamp_lags_ms.push_back(static_cast<double>(rows[r].time_us() - sensors[i]->written_wall_us[n]) / 1e3);
            if (r > 0)
                row_gaps_ms.push_back((rows[r].seconds_since_start() - rows[r - 1].seconds_since_start()) * 1e3);
        }
    }
    std::printf("rows recorded: %zu\n", stamp_lags_ms.size());
    std::printf("row's arrival time after its line was written: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                percentile(stamp_lags_ms, 0.5), percentile(stamp_lags_ms, 0.99), percentile(stamp_lags_ms, 1.0));
    double gaps_sum_ms = 0;
    for (double gap : row_gaps_ms)
        gaps_sum_ms += gap;
    std::printf("time between rows: mean %.3f ms, median %.3f ms, min %.3f ms, max %.3f ms\n",
                gaps_sum_ms / static_cast<double>(std::max<std::size_t>(row_gaps_ms.size(), 1)),
                percentile(row_gaps_ms, 0.5), percentile(row_gaps_ms, 0.0), percentile(row_gaps_ms, 1.0));
    std::printf("rows in the first minute after each window's first row:");
    for (std::size_t count : rows_first_minute)
        std::printf(" %zu", count);
    std::printf("\n");
    // Nothing to save: the windows close without asking.
    for (const auto& device : chooser.active_devices_dictionary_list)
        device.instance->clear_recorded_data();
    chooser.closeEvent();
    return 0;
}
