#include "CommandLine.h"

#include <QByteArray>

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

EarlyExit usage_error(const QString& argument)
{
    return {1, QString(), QStringLiteral("caldrix: unknown option \"%1\"\n\n").arg(argument) + usage_text()};
}

// The platform Qt will start with: the last -platform, else QT_QPA_PLATFORM,
// else its default; "name:options" names the plugin before the colon. In a
// Wayland session Qt may choose Wayland by itself, so no default is assumed.
QString chosen_platform(const QStringList& arguments, const DisplayEnvironment& environment)
{
    QString platform = environment.qt_qpa_platform;
    if (platform.isEmpty() && environment.wayland_display.isEmpty())
        platform = environment.default_platform;
    for (int i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1Char('-')) && option_name(arguments[i]) == QStringLiteral("platform"))
            platform = arguments[i + 1];
    return platform.section(QLatin1Char(':'), 0, 0);
}

bool display_given(const QStringList& arguments, const DisplayEnvironment& environment)
{
    if (!environment.display.isEmpty())
        return true;
    for (int i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i].startsWith(QLatin1Char('-')) && option_name(arguments[i]) == QStringLiteral("display"))
            return true;
    return false;
}

}  // namespace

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

std::optional<EarlyExit> early_exit(const QStringList& arguments, const DisplayEnvironment& environment)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help"))
            return EarlyExit{0, usage_text(), QString()};
        if (argument == QStringLiteral("-v") || argument == QStringLiteral("--version"))
            return EarlyExit{0, QStringLiteral("caldrix " CALDRIX_VERSION "\n"), QString()};
        if (!argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-"))
            continue;  // not an option; Qt passes it by
        const QString name = option_name(argument);
        if (qt_options_with_value.contains(name)) {
            ++i;  // its value, whatever it looks like
            continue;
        }
        if (qt_flags.contains(name) || qt_options_with_joined_value.contains(name.section(QLatin1Char('='), 0, 0)))
            continue;
        return usage_error(argument);
    }

    // Qt aborts when the X11 platform finds no display; say so in one line instead.
    if (chosen_platform(arguments, environment) == QStringLiteral("xcb") && !display_given(arguments, environment)) {
        return EarlyExit{1, QString(),
                         QStringLiteral("caldrix: no display to open a window on (DISPLAY is not set); start it in a "
                                        "desktop session, or without a screen under xvfb-run.\n")};
    }
    return std::nullopt;
}
