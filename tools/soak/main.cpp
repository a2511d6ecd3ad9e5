#include "ProcessCounters.h"
#include "SoakRun.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// caldrix-soak [--quick] [--windows N] [--replugs N] [--seed N]
// Runs the soak scenario and prints its report; exits 0 when every target is met.

namespace {

// Qt's warnings, from any thread; each is a fault the soak reports.
struct QtWarnings {
    std::mutex lock;
    int count = 0;
    QStringList distinct;
};

QtWarnings& qt_warnings()
{
    static QtWarnings warnings;
    return warnings;
}

// The offscreen platform says so whenever a window's size limits change.
bool is_platform_notice(const QString& message)
{
    return message == QLatin1String("This plugin does not support propagateSizeHints()");
}

void note_qt_message(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || is_platform_notice(message))
        return;
    std::fprintf(stderr, "Qt: %s\n", message.toLocal8Bit().constData());
    QtWarnings& warnings = qt_warnings();
    const std::lock_guard<std::mutex> guard(warnings.lock);
    ++warnings.count;
    if (!warnings.distinct.contains(message) && warnings.distinct.size() < 20)
        warnings.distinct << message;
}

bool parse_arguments(int argc, char** argv, SoakScale& scale)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool has_value = i + 1 < argc;
        if (option == "--quick") {
            const unsigned seed = scale.seed;
            scale = SoakScale::quick();
            scale.seed = seed;
        } else if (option == "--windows" && has_value) {
            scale.window_openings = std::stoi(argv[++i]);
        } else if (option == "--replugs" && has_value) {
            scale.replugs = std::stoi(argv[++i]);
        } else if (option == "--seed" && has_value) {
            scale.seed = static_cast<unsigned>(std::stoul(argv[++i]));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    SoakScale scale;
    if (!parse_arguments(argc, argv, scale)) {
        std::fprintf(stderr, "usage: caldrix-soak [--quick] [--windows N] [--replugs N] [--seed N]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(note_qt_message);

    // The save dialog starts on ~/Desktop: a home of the soak's own keeps it
    // small. Qt wants a private runtime folder too.
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkdir(QStringLiteral("Desktop")))
        return 2;
    qputenv("HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());

    Q_INIT_RESOURCE(resource);
    QApplication app(argc, argv);

    // ThreadSanitizer's runtime starts a thread of its own with the process's
    // first one: one started and ended here puts it in the count at start.
    std::thread([] {}).join();
    const ProcessSnapshot before = ProcessSnapshot::take();
    SoakReport report;
    {
        SoakRun run(app, scale, QDir(home.path()).filePath(QStringLiteral("Desktop")));
        report = run.run();
    }
    const int threads_before_pool_joined = static_cast<int>(ProcessSnapshot::take().threads.size());
    QThreadPool::globalInstance()->waitForDone();
    const ProcessSnapshot after = ProcessSnapshot::take_when_threads_at_most(before.threads.size());
    report.qt_pool_threads_joined = threads_before_pool_joined - static_cast<int>(after.threads.size());
    report.threads_at_start = static_cast<int>(before.threads.size());
    report.threads_at_end = static_cast<int>(after.threads.size());
    report.threads_left = held_since(before.threads, after.threads);
    report.descriptors_at_start = static_cast<int>(before.file_descriptors.size());
    report.descriptors_at_end = static_cast<int>(after.file_descriptors.size());
    report.descriptors_left = held_since(before.file_descriptors, after.file_descriptors);
    report.peak_resident_kb = peak_resident_kb();
    {
        QtWarnings& warnings = qt_warnings();
        const std::lock_guard<std::mutex> guard(warnings.lock);
        report.qt_warnings = warnings.count;
        report.distinct_qt_warnings = warnings.distinct;
    }
    report.print(stdout);
    return report.targets_met() ? 0 : 1;
}
