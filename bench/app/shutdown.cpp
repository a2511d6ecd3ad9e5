#include "ChooseDevice.h"
#include "DeviceWindow.h"
#include "FakePorts.h"
#include "ListenThread.h"
#include "PtySensor.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Closing the chooser with five device windows open, their sensors silent so
// that every reader sits in its 0.1 s wait for bytes: the time the chooser's
// close takes, against the same five windows closed one after another (each
// window's own close, which stops and waits for its reader before the next
// is asked). Rounds alternate between the two.

namespace {

void run_events_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds the close took, five windows open.
double time_close(bool chooser_close)
{
    FakePorts ports;
    std::vector<std::unique_ptr<PtySensor>> sensors;
    for (int i = 0; i < 5; ++i) {
        sensors.push_back(std::make_unique<PtySensor>());
        ports.plug(sensors.back()->slave_path(), QStringLiteral("OFF%1").arg(i));
    }
    const SystemClock clock;
    const ChooserPlatform platform{ports, clock, OsKind::Posix, [] { return QSize(1920, 1040); }, [](int) {}};
    ChooseDevice chooser(qApp, platform);
    chooser.check_for_device_changes();
    for (int i = 0; i < 5; ++i)
        chooser.devices_combo_box->setCurrentIndex(1);
    // The readers settle into their waits, each at its own phase.
    run_events_for(250 + std::rand() % 100);

    QElapsedTimer timer;
    timer.start();
    if (chooser_close) {
        chooser.closeEvent();
    } else {
        const std::vector<ActiveDevice> open_windows = chooser.active_devices_dictionary_list;
        for (const ActiveDevice& record : open_windows)
            record.instance->close_device();
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    chooser.check_devices_timer.stop();
    return ms;
}

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %6.1f ms, min %6.1f ms, max %6.1f ms\n", what, ms[ms.size() / 2], ms.front(), ms.back());
}

}  // namespace

int main(int argc, char** argv)
{
    Q_INIT_RESOURCE(resource);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<double> together;
    std::vector<double> one_by_one;
    for (int i = 0; i < rounds; ++i) {
        together.push_back(time_close(true));
        one_by_one.push_back(time_close(false));
    }
    std::printf("five silent sensors, %d rounds each\n", rounds);
    report("chooser closes (all asked first):", together);
    report("windows closed one after another:", one_by_one);
    return 0;
}
