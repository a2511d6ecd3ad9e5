#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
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
// exists: --help and --version answer and end, an option that is neither ours
// nor one of Qt's standard ones, or any other argument, ends with the usage;
// "--" ends the options. None: go on.
std::optional<EarlyExit> answer_command_line(const QStringList& arguments);

// Qt aborts when its X11 platform finds no display at all; this ends with one
// line instead. None: a display is named, or another platform is used.
std::optional<EarlyExit> missing_display(const QStringList& arguments, const DisplayEnvironment& environment);

// The one line for a window system that Qt could not open (a display that
// cannot be reached, a dead Wayland socket), naming what was tried.
QString unreachable_display_line(const QStringList& arguments, const DisplayEnvironment& environment);

// Prints what an early exit says and gives its status; a failed write of its
// answer makes it an error (status 1).
int print_early_exit(const EarlyExit& exit, std::FILE* out, std::FILE* err);

QString usage_text();

// The process's arguments as texts.
QStringList arguments_of(int argc, char** argv);
