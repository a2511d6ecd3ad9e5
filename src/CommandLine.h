#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What decides whether Qt can open its window system, read before Qt starts.
struct DisplayEnvironment {
    QString qt_qpa_platform;   // QT_QPA_PLATFORM
    QString display;           // DISPLAY
    QString wayland_display;   // WAYLAND_DISPLAY
    QString default_platform;  // Qt's own choice without QT_QPA_PLATFORM; "" when no check applies
};

DisplayEnvironment current_display_environment();

// The program's end before any window, with what it prints.
struct EarlyExit {
    int status;
    QString standard_output;
    QString standard_error;
};

// Reads the command line (program name first) before the application object
// exists: --help and --version answer and end, an option that is neither
// ours nor one of Qt's standard ones ends with the usage, and a window system
// that cannot open (X11 with no display) ends with one line instead of Qt's
// abort. None: start the program.
std::optional<EarlyExit> early_exit(const QStringList& arguments, const DisplayEnvironment& environment);

QString usage_text();

// The process's arguments as texts.
QStringList arguments_of(int argc, char** argv);
