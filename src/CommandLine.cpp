/*
 * Decides, before any window opens, whether the program should end at once, and with what text and
 * status. answer_command_line judges the arguments alone, while missing_display and
 * unreachable_display_line combine them with a snapshot of the environment. Those two share the
 * helpers that look up the platform and the display, in which a command-line option outranks its
 * environment variable. An early exit is only a value until print_early_exit writes its two texts
 * and gives the final status.
 */
#include "CommandLine.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>

namespace {

// Qt's standard options (QGuiApplication, QApplication and the X11 platform),
// with those that take the next argument as their value.
const QStringList qt_options_with_value = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("title"),
    QStringLiteral("name"),
    QStringLiteral("visual"),
    QStringLiteral("ncols"),
    QStringLiteral("cmap"),
    QStringLiteral("im"),
    QStringLiteral("inputstyle"),
    QStringLiteral("fn"),
    QStringLiteral("font"),
    QStringLiteral("bg"),
    QStringLiteral("background"),
    QStringLiteral("fg"),
    QStringLiteral("foreground"),
    QStringLiteral("btn"),
    QStringLiteral("button"),
};
const QStringList qt_flags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
};
// Given as -name=value only.
const QStringList qt_options_with_joined_value = {QStringLiteral("qmljsdebugger"), QStringLiteral("style"),
                                                  QStringLiteral("stylesheet")};

// "platform" for "-platform" or "--platform"; Qt takes either.
QString option_name(const QString& argument)
{
    return argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
}

// Both places are filled in one arg() call, so a "%1" or "%2" inside the user's argument is
// printed as typed. The text goes to standard error with status 1, and standard output stays
// empty.
EarlyExit usage_error(const QString& complaint, const QString& argument)
{
    return {1, QString(), QStringLiteral("caldrix: %1 \"%2\"\n\n").arg(complaint, argument) + usage_text()};
}

// The value of the last -name or --name option; empty when none is given.
QString option_value(const QStringList& arguments, const QString& name)
{
    // A later match overwrites an earlier one: "-platform xcb --platform offscreen" gives
    // "offscreen". The loop stops one short of the end because an option in last place has no
    // value to read.
    QString value;
    for (int i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1Char('-')) && option_name(arguments[i]) == name)
            value = arguments[i + 1];
    return value;
}

// The platform named on the command line, else by QT_QPA_PLATFORM.
QString named_platform(const QStringList& arguments, const DisplayEnvironment& environment)
{
    const QString given = option_value(arguments, QStringLiteral("platform"));
    return given.isEmpty() ? environment.qt_qpa_platform : given;
}

// The platform Qt will start with: the named one, else its default;
// "name:options" names the plugin before the colon. In a Wayland session Qt
// may choose Wayland by itself, so no default is assumed.
QString chosen_platform(const QStringList& arguments, const DisplayEnvironment& environment)
{
    QString platform = named_platform(arguments, environment);
    if (platform.isEmpty() && environment.wayland_display.isEmpty())
        platform = environment.default_platform;
    return platform.section(QLatin1Char(':'), 0, 0);
}

// The X11 display from -display, else from DISPLAY. Empty means that neither names one.
QString named_display(const QStringList& arguments, const DisplayEnvironment& environment)
{
    const QString given = option_value(arguments, QStringLiteral("display"));
    return given.isEmpty() ? environment.display : given;
}

}  // namespace

// An unset variable and one set to nothing both count as empty. Where the default platform stays
// empty, missing_display can end the program only if "xcb" is named outright.
DisplayEnvironment current_display_environment()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString default_platform = QStringLiteral("xcb");
#else
    const QString default_platform;
#endif
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), default_platform};
}

// The program name stays at index 0, which is why the loops that read options start at 1.
QStringList arguments_of(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString usage_text()
{
    return QStringLiteral("Usage: caldrix [options]\n"
                          "Shows the live readings of USB temperature sensors, records them and saves\n"
                          "them to .xlsx workbooks.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     Show this help and exit.\n"
                          "  -v, --version  Show the version and exit.\n"
                          "\n"
                          "Qt's standard options, such as -platform, -display and -style, apply too.\n");
}

// The first argument that decides ends the scan: "--help --bogus" shows the help with status 0,
// but "--bogus --help" is an error with status 1.
std::optional<EarlyExit> answer_command_line(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help"))
            return EarlyExit{0, usage_text(), QString()};
        if (argument == QStringLiteral("-v") || argument == QStringLiteral("--version"))
            return EarlyExit{0, QStringLiteral("caldrix " CALDRIX_VERSION "\n"), QString()};
        // Tested before the name lookup, where "--" would give an empty name and be reported as an
        // unknown option.
        if (argument == QStringLiteral("--")) {
            // The options end here; the program takes no other arguments.
            if (i + 1 < arguments.size())
                return usage_error(QStringLiteral("unexpected argument"), arguments[i + 1]);
            break;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-"))
            return usage_error(QStringLiteral("unexpected argument"), argument);
        const QString name = option_name(argument);
        // Skipping the value keeps "-title --help" from showing the help. After an option in last
        // place, the extra step simply ends the loop.
        if (qt_options_with_value.contains(name)) {
            ++i;  // its value, whatever it looks like
            continue;
        }
        // For "-style=fusion" the name is "style=fusion", so the part before "=" is looked up.
        // Flags are matched whole, which makes "-sync=1" an unknown option.
        if (qt_flags.contains(name) || qt_options_with_joined_value.contains(name.section(QLatin1Char('='), 0, 0)))
            continue;
        return usage_error(QStringLiteral("unknown option"), argument);
    }
    return std::nullopt;
}

std::optional<EarlyExit> missing_display(const QStringList& arguments, const DisplayEnvironment& environment)
{
    // Both the platform and the display count: with nothing named, an "xcb" default and no display
    // variable set, the program ends here, while "-platform offscreen" or "-display :1" lets it go
    // on.
    if (chosen_platform(arguments, environment) != QStringLiteral("xcb")
        || !named_display(arguments, environment).isEmpty())
        return std::nullopt;
    return EarlyExit{1, QString(),
                     QStringLiteral("caldrix: no display to open a window on (DISPLAY is not set); start it in a "
                                    "desktop session, or without a screen under xvfb-run.\n")};
}

QString unreachable_display_line(const QStringList& arguments, const DisplayEnvironment& environment)
{
    QStringList tried;
    // Takes the named platform rather than the chosen one, so a mere default is not listed as
    // tried. "-platform xcb" with DISPLAY ":5" and no Wayland display lists: platform "xcb",
    // display ":5".
    const QString platform = named_platform(arguments, environment);
    if (!platform.isEmpty())
        tried << QStringLiteral("platform \"%1\"").arg(platform);
    const QString display = named_display(arguments, environment);
    if (!display.isEmpty())
        tried << QStringLiteral("display \"%1\"").arg(display);
    if (!environment.wayland_display.isEmpty())
        tried << QStringLiteral("Wayland display \"%1\"").arg(environment.wayland_display);
    return QStringLiteral("caldrix: cannot open a window (%1); start it in a desktop session, or without a screen "
                          "under xvfb-run.\n")
        .arg(tried.isEmpty() ? QStringLiteral("no display is set") : tried.join(QStringLiteral(", ")));
}

int print_early_exit(const EarlyExit& exit, std::FILE* out, std::FILE* err)
{
    // fputs may only fill the buffer, so a full disk may not show until the flush. Either failure
    // turns status 0 into 1, while a failed write to err leaves the status alone.
    int status = exit.status;
    // A full disk or a closed file would lose the answer silently.
    if (std::fputs(exit.standard_output.toLocal8Bit().constData(), out) < 0 || std::fflush(out) != 0) {
        std::fprintf(err, "caldrix: cannot write to standard output: %s\n", std::strerror(errno));
        status = 1;
    }
    std::fputs(exit.standard_error.toLocal8Bit().constData(), err);
    std::fflush(err);
    return status;
}
