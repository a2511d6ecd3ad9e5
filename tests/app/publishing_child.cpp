#include "ApplicationStart.h"
#include "FakePorts.h"
#include "PtySensor.h"

#include <QTimer>

// Caldrix as its entry runs it, publishing as the settings in its
// XDG_CONFIG_HOME say, with one pty sensor "S1" (a window of its own, as a
// lone sensor gets) sending 25.00 °C every 20 ms. The tests signal it.
int main(int argc, char** argv)
{
    PtySensor sensor;
    FakePorts ports;
    ports.plug(sensor.slave_path(), QStringLiteral("S1"));
    return run_caldrix(
        argc, argv,
        [&sensor](ChooseDevice& chooser) {
            auto* feed = new QTimer(&chooser);
            QObject::connect(feed, &QTimer::timeout, [&sensor] { sensor.send("25.00\r\n"); });
            feed->start(20);
        },
        &ports);
}
