/*
 * Checks how the program answers its command line and a missing display, at two levels. The first
 * tests call the answering functions directly with made-up arguments and display settings, so they
 * depend on no real display. The later ones start the built binaries through run and judge them by
 * exit status and by what reaches each output stream. Where many inputs share one check, a table
 * holds the input and the expected result of each row, and a trace names the row that failed.
 */
#include "CommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <map>

namespace {

// The values stand in this order: the QT_QPA_PLATFORM setting, the X11 display, the Wayland
// display, and the platform used by default. All four are given as strings, so two in the wrong
// order would still compile and test another situation.
const DisplayEnvironment x11_desktop{QString(), QStringLiteral(":0"), QString(), QStringLiteral("xcb")};
const DisplayEnvironment x11_without_display{QString(), QString(), QString(), QStringLiteral("xcb")};
const DisplayEnvironment wayland_only{QString(), QString(), QStringLiteral("wayland-0"), QStringLiteral("xcb")};

// What the program does before Qt starts: answer the command line, then look for a display.
std::optional<EarlyExit> early_exit(const QStringList& arguments, const DisplayEnvironment& environment)
{
    // The command line comes first so that --help and --version answer with status 0 even without
    // a display. The other way round, the row with --help and x11_without_display would end in the
    // display complaint.
    if (std::optional<EarlyExit> answer = answer_command_line(arguments))
        return answer;
    return missing_display(arguments, environment);
}

// In rows without a status the loop goes no further than comparing whether there is an exit, so
// shown is not looked at and stays {}.
struct Case {
    QStringList arguments;  // after the program name
    DisplayEnvironment environment;
    std::optional<int> status;  // none: the program starts
    QString shown;              // a part of what it prints
};

TEST(CommandLineTest, AnswersHelpVersionStrayArgumentsAndAMissingDisplayBeforeQtStarts)
{
    const QString help = QStringLiteral("Usage: caldrix [options]");
    const QString no_display = QStringLiteral("no display");
    // Some rows settle which of two readings wins. "-title --help" starts the program, because
    // --help is there the value of -title. "--platform xcb" outweighs offscreen from the
    // environment, so the absent X11 display ends that row with status 1.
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
        // No arguments but options; "--" ends them.
        {{QStringLiteral("recording.xlsx")}, x11_desktop, 1, QStringLiteral("unexpected argument \"recording.xlsx\"")},
        {{QStringLiteral("-")}, x11_desktop, 1, help},
        {{QStringLiteral("--")}, x11_desktop, std::nullopt, {}},
        {{QStringLiteral("-reverse"), QStringLiteral("--")}, x11_desktop, std::nullopt, {}},
        {{QStringLiteral("--"), QStringLiteral("--help")},
         x11_desktop,
         1,
         QStringLiteral("unexpected argument \"--help\"")},
        {{QStringLiteral("--"), QStringLiteral("foo")}, x11_desktop, 1, help},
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
        // The functions take the whole argument list with the program name in front, which the
        // rows leave out.
        const std::optional<EarlyExit> exit =
            early_exit(QStringList{QStringLiteral("caldrix")} + c.arguments, c.environment);
        // This must be fatal: once it holds, both optionals are filled or both are empty, so after
        // the check of exit below *c.status can be read too.
        ASSERT_EQ(exit.has_value(), c.status.has_value());
        if (!exit)
            continue;
        EXPECT_EQ(exit->status, *c.status);
        // Answers go to standard output, complaints to standard error.
        const QString& printed = exit->status == 0 ? exit->standard_output : exit->standard_error;
        EXPECT_TRUE(printed.contains(c.shown)) << printed.toStdString();
        // The other stream must stay empty, so that a script reading standard output never gets a
        // complaint mixed into it.
        EXPECT_TRUE((exit->status == 0 ? exit->standard_error : exit->standard_output).isEmpty());
        // Only the display complaint is held to a single line; complaints about arguments also
        // carry the usage text.
        if (c.shown == no_display) {
            EXPECT_EQ(printed.count(QLatin1Char('\n')), 1) << "one line";
        }
    }
}

TEST(CommandLineTest, TheLineForAnUnreachableDisplayNamesWhatWasTried)
{
    const QStringList bare{QStringLiteral("caldrix")};
    EXPECT_TRUE(unreachable_display_line(bare, x11_desktop).contains(QStringLiteral("(display \":0\")")));
    // The option wins over the environment: x11_desktop says ":0", yet the line has to name ":97".
    EXPECT_TRUE(
        unreachable_display_line(bare + QStringList{QStringLiteral("-display"), QStringLiteral(":97")}, x11_desktop)
            .contains(QStringLiteral("(display \":97\")")));
    EXPECT_TRUE(unreachable_display_line(bare, {QStringLiteral("wayland"), QString(), QStringLiteral("w-1"), {}})
                    .contains(QStringLiteral("(platform \"wayland\", Wayland display \"w-1\")")));
    // With all four settings empty there is nothing to name, and the line says that instead.
    const QString line = unreachable_display_line(bare, {});
    EXPECT_TRUE(line.contains(QStringLiteral("no display is set")));
    EXPECT_EQ(line.count(QLatin1Char('\n')), 1);
    // Together with the count of one newline above, this shows that the text is exactly one
    // finished line.
    EXPECT_TRUE(line.endsWith(QLatin1Char('\n')));
}

// The real programs, started as a user would.
struct ProgramRun {
    // Means something only when exit is NormalExit; after a crash QProcess gives no valid exit
    // code.
    int status;
    QProcess::ExitStatus exit;
    QString out;
    QString err;
};

struct Start {
    QStringList arguments;
    std::map<QString, QString> environment;  // an empty value removes the variable
    QString output_file = QString();         // standard output goes here when given
    QString binary = QStringLiteral(CALDRIX_BINARY);
};

// Starts a binary in the tester's own environment, made predictable first: the platform is xcb and
// both display variables are gone. A test run from a desktop therefore sees no display unless
// start names one.
ProgramRun run(const Start& start)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Applied after the fixed settings, so a row can replace or remove any of them,
    // QT_QPA_PLATFORM included.
    for (const auto& [name, value] : start.environment) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    // With a file as its target, standard output no longer passes through QProcess, and out comes
    // back empty.
    if (!start.output_file.isEmpty())
        process.setStandardOutputFile(start.output_file);
    process.start(start.binary, start.arguments);
    // False when the binary did not start or still runs after 60 seconds. An ASSERT cannot stand
    // here, because it returns without a value and this function returns a ProgramRun.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.exitStatus(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(CommandLineTest, EveryDisplayThatCannotBeReachedEndsWithOneLineAndStatusOne)
{
    // One complaint is for settings that name no display, the other for a display that is named
    // but does not respond. The rows count on nothing serving ":97" or "dead-0" on the machine
    // that runs them.
    const QString unreachable = QStringLiteral("caldrix: cannot open a window (");
    const QString missing = QStringLiteral("caldrix: no display");
    // Being empty, it makes run remove the variable. The Wayland row needs this to get rid of the
    // xcb that run sets beforehand.
    const QString none;
    struct Unreachable {
        Start start;
        QString line_start;
    };
    const std::vector<Unreachable> cases = {
        {{{}, {}}, missing},
        {{{}, {{QStringLiteral("DISPLAY"), none}}}, missing},
        {{{}, {{QStringLiteral("DISPLAY"), QStringLiteral(":97")}}}, unreachable},
        {{{QStringLiteral("-display"), QStringLiteral(":97")}, {}}, unreachable},
        // A Wayland socket left behind: Qt falls back to X11, which has no display.
        {{{},
          {{QStringLiteral("QT_QPA_PLATFORM"), none}, {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("dead-0")}}},
         unreachable},
        {{{},
          {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
           {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("dead-0")}}},
         unreachable},
        {{{}, {{QStringLiteral("DISPLAY"), QStringLiteral(":97")}}, {}, QStringLiteral(CALDRIX_DEMO_BINARY)},
         unreachable},
        {{{}, {}, {}, QStringLiteral(CALDRIX_DEMO_BINARY)}, missing},
    };
    for (const Unreachable& c : cases) {
        SCOPED_TRACE((c.start.binary + QLatin1Char(' ') + c.start.arguments.join(QLatin1Char(' '))).toStdString());
        const ProgramRun ran = run(c.start);
        // Qt aborts the process when it finds no usable platform, which would show up here as a
        // crash and not as an exit with status 1.
        EXPECT_EQ(ran.exit, QProcess::NormalExit);
        EXPECT_EQ(ran.status, 1);
        EXPECT_TRUE(ran.err.startsWith(c.line_start)) << ran.err.toStdString();
        // An exact count, so warnings from Qt or its platform plugins must not reach standard
        // error beside the program's own line.
        EXPECT_EQ(ran.err.count(QLatin1Char('\n')), 1) << ran.err.toStdString();
        EXPECT_TRUE(ran.out.isEmpty());
    }
}

TEST(CommandLineTest, TheProgramAnswersHelpAndVersionAndAFailedWriteOfTheAnswerIsAnError)
{
    // run gives no display here, so the answer has to come before anything needs a window.
    const ProgramRun help = run({{QStringLiteral("--help")}, {}});
    EXPECT_EQ(help.exit, QProcess::NormalExit);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage_text());
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    const ProgramRun version = run({{QStringLiteral("--version")}, {}});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("caldrix " CALDRIX_VERSION "\n"));

    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-v")}) {
        // On Linux every write to /dev/full fails for lack of space. The answer is lost, so the
        // status must turn from 0 to 1; standard error is not redirected and can still carry the
        // reason.
        const ProgramRun full = run({{option}, {}, QStringLiteral("/dev/full")});
        EXPECT_EQ(full.status, 1) << option.toStdString();
        EXPECT_TRUE(full.err.startsWith(QStringLiteral("caldrix: cannot write to standard output: ")))
            << full.err.toStdString();
    }

    const ProgramRun stray = run({{QStringLiteral("--"), QStringLiteral("foo")}, {}});
    EXPECT_EQ(stray.status, 1);
    // A complaint about a stray argument brings the complete usage text with it, on standard
    // error.
    EXPECT_TRUE(stray.err.contains(usage_text()));
}

}  // namespace
