#pragma once

#include <QEvent>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Ends the program when the watched window is first painted, printing the
// wall-clock time of that moment in nanoseconds, so a script can measure
// from the moment it started the program to the window being on screen.
class FirstPaintExit final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};
