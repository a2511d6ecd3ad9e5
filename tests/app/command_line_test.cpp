#include "CommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

const DisplayEnvironment x11_desktop{QString(), QStringLiteral(":0"), QString(), QStringLiteral("xcb")};
const DisplayEnvironment x11_without_display{QString(), QString(), QString(), QStringLiteral("xcb")};
const DisplayEnvironment wayland_only{QString(), QString(), QStringLiteral("wayland-0"), QStringLiteral("xcb")};

struct Case {
    QStringList arguments;  // after the program name
    DisplayEnvironment environment;
    std::optional<int> status;  // none: the program starts
    QString shown;              // a part of what it prints
};

TEST(CommandLineTest, AnswersHelpVersionUnknownOptionsAndAMissingDisplayBeforeQtStarts)
{
    const QString help = QStringLiteral("Usage: caldrix [options]");
    const QString no_display = QStringLiteral("no display");
    const std::vector<Case> cases = {
        {{}, x11_desktop, std::nullopt, {}},
        {{QStringLiteral("--help")}, x11_without_display, 0, help},
        {{QStringLiteral("-h")}, x11_desktop, 0, help},
        {{QStringLiteral("--version")}, x11_without_display, 0, QStringLiteral("caldrix " CALDRIX_VERSION "\n")},
        {{QStringLiteral("-v")}, x11_desktop, 0, QStringLiteral("caldrix " CALDRIX_VERSION)},
        {{QStringLiteral("--frobnicate")}, x11_desktop, 1, QStringLiteral("unknown option \"--frobnicate\"")},
        {{QStringLiteral("-x")}, x11_without_display, 1, help},
        // Qt's own options, with their values, pass.
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("-reverse")},
         x11_desktop,
         std::nullopt,
         {}},
        {{QStringLiteral("--style=fusion"), QStringLiteral("-qmljsdebugger=port:1234")}, x11_desktop, std::nullopt, {}},
        {{QStringLiteral("-title"), QStringLiteral("--help")}, x11_desktop, std::nullopt, {}},
        {{QStringLiteral("recording.xlsx")}, x11_desktop, std::nullopt, {}},
        // Whether a window system can open.
        {{}, x11_without_display, 1, no_display},
        {{}, {QStringLiteral("xcb:nograb"), QString(), QString(), QStringLiteral("xcb")}, 1, no_display},
        {{}, {QStringLiteral("offscreen"), QString(), QString(), QStringLiteral("xcb")}, std::nullopt, {}},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, x11_without_display, std::nullopt, {}},
        {{QStringLiteral("--platform"), QStringLiteral("xcb")},
         {QStringLiteral("offscreen"), QString(), QString(), QString()},
         1,
         no_display},
        {{QStringLiteral("-display"), QStringLiteral(":1")}, x11_without_display, std::nullopt, {}},
        {{}, {QString(), QString(), QString(), QString()}, std::nullopt, {}},  // no X11 by default (Windows, macOS)
        {{}, wayland_only, std::nullopt, {}},                                  // Qt may choose Wayland by itself
        {{}, {QStringLiteral("xcb"), QString(), QStringLiteral("wayland-0"), QStringLiteral("xcb")}, 1, no_display},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString() + " / "
                     + c.environment.qt_qpa_platform.toStdString() + " / " + c.environment.display.toStdString());
        const std::optional<EarlyExit> exit =
            early_exit(QStringList{QStringLiteral("caldrix")} + c.arguments, c.environment);
        ASSERT_EQ(exit.has_value(), c.status.has_value());
        if (!exit)
            continue;
        EXPECT_EQ(exit->status, *c.status);
        // Answers go to standard output, complaints to standard error.
        const QString& printed = exit->status == 0 ? exit->standard_output : exit->standard_error;
        EXPECT_TRUE(printed.contains(c.shown)) << printed.toStdString();
        EXPECT_TRUE((exit->status == 0 ? exit->standard_error : exit->standard_output).isEmpty());
        if (c.shown == no_display) {
            EXPECT_EQ(printed.count(QLatin1Char('\n')), 1) << "one line";
        }
    }
}

// The real program, started as a user would on a machine without a display.
struct ProgramRun {
    int status;
    QProcess::ExitStatus exit;
    QString out;
    QString err;
};

ProgramRun run_caldrix(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CALDRIX_BINARY), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.exitStatus(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(CommandLineTest, TheProgramWithoutADisplayEndsWithOneLineAndHelpStillWorks)
{
    const ProgramRun bare = run_caldrix({});
    EXPECT_EQ(bare.exit, QProcess::NormalExit);
    EXPECT_EQ(bare.status, 1);
    EXPECT_TRUE(bare.err.startsWith(QStringLiteral("caldrix: no display"))) << bare.err.toStdString();
    EXPECT_EQ(bare.err.count(QLatin1Char('\n')), 1) << bare.err.toStdString();

    const ProgramRun help = run_caldrix({QStringLiteral("--help")});
    EXPECT_EQ(help.exit, QProcess::NormalExit);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage_text());
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    const ProgramRun version = run_caldrix({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("caldrix " CALDRIX_VERSION "\n"));

    const ProgramRun unknown = run_caldrix({QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains(usage_text()));
}

}  // namespace
