/*
 * Runs a child program on a private virtual X server and judges it by its exit status, its
 * standard output and its standard error. The server object has to outlive both runs, since each
 * child connects to the display number it read at construction. One run leaves Qt's choice of
 * OpenGL integration unset and expects silence, the other sets it and expects output.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>

namespace {

// A real X server on a display of its own, which it names once it listens.
class Xvfb {
public:
    Xvfb()
    {
        // Descriptor 1 is the server's standard output, so the display number it picks arrives
        // through this QProcess.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("640x480x24")});
        // The number may come in pieces, so its closing newline marks it complete. If the server
        // cannot start or stays silent for 60 seconds, the loop ends without one and listening()
        // is false.
        while (!number_.endsWith('\n') && server_.waitForReadyRead(60'000))
            number_ += server_.readAllStandardOutput();
    }
    ~Xvfb()
    {
        server_.kill();
        server_.waitForFinished();
    }
    bool listening() const { return number_.endsWith('\n'); }
    // A number read as "97\n" gives ":97".
    QString display() const { return QLatin1Char(':') + QString::fromLatin1(number_.trimmed()); }

private:
    QProcess server_;
    QByteArray number_;
};

struct ChildRun {
    int status = -1;
    std::string drivers;
    std::string err;
};

ChildRun start_on(const Xvfb& x, const QString& gl_integration)
{
    static const QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), x.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A choice inherited from the tester's shell would change the first run, so it goes and comes
    // back solely through gl_integration.
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    // A sanitizer's list of the suppressions it used is not the program speaking.
    if (environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           environment.value(QStringLiteral("LSAN_OPTIONS")) + QStringLiteral(":print_suppressions=0"));
    if (!gl_integration.isEmpty())
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), gl_integration);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(CALDRIX_X11_START_CHILD), QStringList());
    if (!child.waitForFinished(120'000))
        child.kill();
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            child.readAllStandardOutput().toStdString(), child.readAllStandardError().toStdString()};
}

TEST(X11StartTest, TheProgramLoadsNoOpenGLDriverAndSaysNothingUnlessTheUserChoseOne)
{
    const Xvfb x;
    ASSERT_TRUE(x.listening());

    const ChildRun own = start_on(x, {});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.drivers, "");
    EXPECT_EQ(own.err, "");

    // The user's choice holds: the driver is loaded, so the check above can see one.
    const ChildRun chosen = start_on(x, QStringLiteral("xcb_glx"));
    EXPECT_EQ(chosen.status, 0);
    EXPECT_NE(chosen.drivers, "");
}

}  // namespace
