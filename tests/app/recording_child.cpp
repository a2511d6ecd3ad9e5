#include "ApplicationStart.h"
#include "DeviceWindow.h"
#include "FakePorts.h"
#include "JournalStore.h"
#include "PtySensor.h"
#include "RecordingFunctions.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

std::uint64_t bits(double value)
{
    std::uint64_t pattern = 0;
    std::memcpy(&pattern, &value, sizeof(value));
    return pattern;
}

}  // namespace

// Caldrix as the recovery tests run it in a process of its own: one pty
// sensor sending a reading every 10 ms, its window recording at "100ms" into
// journals in the folder given as the argument, and each row printed once
// it is recorded: "row <time in µs> <seconds since start> <°C>", the two
// doubles as their bits in hex. The tests kill it or signal it.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    prepare_qt_start();
    QApplication app(argc, argv);
    PtySensor sensor;
    FakePorts ports;
    ports.plug(sensor.slave_path(), QStringLiteral("CHILD-1"));
    const SystemClock clock;
    JournalStore journals(QString::fromLocal8Bit(argv[1]));
    const ChooserPlatform platform{ports,    clock, OsKind::Posix, [] { return QSize(1920, 1040); }, quit_application(),
                                   &journals};
    ChooseDevice chooser(&app, platform);

    int sent = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout,
                     [&] { sensor.send(QByteArray::number(20.0 + (sent++ % 1000) / 100.0, 'f', 2) + "\r\n"); });
    feed.start(10);

    std::size_t printed = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (chooser.active_devices_dictionary_list.empty())
            return;
        DeviceWindow* window = chooser.active_devices_dictionary_list.front().instance;
        if (!window->record_active && printed == 0)
            window->begin_recording_button->click();
        const auto& rows = window->recording_functions->current_recorded_data_list();
        for (; printed < rows.size(); ++printed) {
            const RecordedRow& row = rows[printed];
            std::printf("row %" PRId64 " %016" PRIx64 " %016" PRIx64 "\n", row.time_us(),
                        bits(row.seconds_since_start()), bits(row.celsius()));
        }
        std::fflush(stdout);
    });
    watch.start(5);
    return run_chooser(chooser, journals);
}
