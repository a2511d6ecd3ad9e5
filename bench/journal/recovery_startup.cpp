// The program's own start-up with whatever journals its data folder holds:
// when (from main) the chooser is first painted, the longest the GUI thread left a 5 ms
// timer waiting from then until the offer of unsaved recordings showed (how
// long the chooser could not answer), when the offer showed, and the peak
// memory. With no journal it stops 1 s after the first paint. The data
// folder is $XDG_DATA_HOME/recovery_startup/recordings (the program's name).

#include "ApplicationStart.h"
#include "LoadMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

class StartWatch final : public QObject {
public:
    StartWatch(const QElapsedTimer& since_start, bool journal_present)
        : since_start_(since_start)
        , wait_ms_(journal_present ? 60'000 : 1000)
    {
        ticker_.setInterval(5);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && painted_ms_ < 0) {
            painted_ms_ = since_start_.elapsed();
            last_tick_ms_ = painted_ms_;
            ticker_.start();
        }
        return false;
    }

private:
    void tick()
    {
        const qint64 now = since_start_.elapsed();
        longest_wait_ms_ = std::max(longest_wait_ms_, now - last_tick_ms_ - ticker_.interval());
        last_tick_ms_ = now;
        const bool offered = QApplication::activeModalWidget() != nullptr;
        if (!offered && now - painted_ms_ < wait_ms_)
            return;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("first paint %lld ms, longest GUI wait %lld ms, offer %s%lld ms, peak memory %.1f MB\n",
                    static_cast<long long>(painted_ms_), static_cast<long long>(longest_wait_ms_),
                    offered ? "at " : "none by ", static_cast<long long>(now), usage.ru_maxrss / 1024.0);
        std::fflush(stdout);
        std::_Exit(0);
    }

    const QElapsedTimer& since_start_;
    const qint64 wait_ms_;
    QTimer ticker_;
    qint64 painted_ms_ = -1;
    qint64 last_tick_ms_ = 0;
    qint64 longest_wait_ms_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer since_start;
    since_start.start();
    return run_caldrix(argc, argv, [&](ChooseDevice& chooser) {
        const bool journal_present =
            !QDir(default_journal_folder()).entryList({QStringLiteral("*.journal")}, QDir::Files).isEmpty();
        auto* watch = new StartWatch(since_start, journal_present);
        watch->setParent(chooser.window.get());
        chooser.window->installEventFilter(watch);
    });
}
