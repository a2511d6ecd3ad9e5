/*
 * Checks opening and closing a serial port against a pseudo-terminal, looking at the device itself
 * and not only at the Qt object. The tests cover the line settings, the discarding of old input,
 * short port names, the exception for a missing port, and closing twice. They use POSIX terminal
 * calls and /dev paths, so they need a Unix-like system.
 */
#include "COMportConnection.h"
#include "ListenThread.h"
#include "PtySensor.h"
#include "WaitUntil.h"

#include <QSerialPort>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <termios.h>

TEST(OpenConnection, SetsTheLinkSettingsOnTheDevice)
{
    PtySensor sensor;
    const std::unique_ptr<QSerialPort> port = COMportConnection::open_connection(sensor.slave_path());
    ASSERT_TRUE(port->isOpen());

    termios mode{};
    // Reads the settings back from the open descriptor, so they are those the driver holds, not
    // those Qt was asked for.
    ASSERT_EQ(::tcgetattr(port->handle(), &mode), 0);
    EXPECT_EQ(::cfgetispeed(&mode), speed_t(B115200));
    EXPECT_EQ(::cfgetospeed(&mode), speed_t(B115200));
    EXPECT_EQ(mode.c_cflag & CSIZE, tcflag_t(CS8));
    // No parity, one stop bit and no hardware flow control; the next check rules out software flow
    // control.
    EXPECT_EQ(mode.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(mode.c_iflag & (IXON | IXOFF | IXANY), 0u);
}

TEST(OpenConnection, BytesSentBeforeTheOpenNeverArrive)
{
    PtySensor sensor;
    // These are 9 bytes, ending inside a line. Waiting for all of them makes sure they are there
    // before the open; otherwise late ones could arrive after it and fail the test by chance.
    sensor.send("stale\n21.");
    // The pty hands bytes on a moment after the write.
    ASSERT_TRUE(wait_until([&sensor] { return sensor.unread_bytes() == 9; }));
    const std::unique_ptr<QSerialPort> port = COMportConnection::open_connection(sensor.slave_path());
    EXPECT_EQ(sensor.unread_bytes(), 0);

    sensor.send("5\n22.5\n");
    QByteArray received;
    // The new text is 7 bytes and may come in pieces. A wait that times out ends the loop, so
    // missing bytes fail the comparison instead of hanging the test.
    while (received.size() < 7 && port->waitForReadyRead(wait_bound_ms))
        received += port->readAll();
    // Had old input survived, the text would begin with "stale" or join up as "21.5".
    EXPECT_EQ(received, QByteArray("5\n22.5\n"));
}

TEST(OpenConnection, TakesAShortNameUnderDev)
{
    PtySensor sensor;
    ASSERT_TRUE(sensor.slave_path().startsWith(QStringLiteral("/dev/")));
    // Drops the 5 characters of "/dev/", leaving a name such as "pts/3".
    const QString short_name = sensor.slave_path().mid(5);
    EXPECT_TRUE(COMportConnection::open_connection(short_name)->isOpen());
}

TEST(OpenConnection, AMissingPortFailsWithItsNameAndTheSystemsReason)
{
    const QString missing = QStringLiteral("/dev/caldrix-no-such-port");
    try {
        COMportConnection::open_connection(missing);
        // Reached only when no exception was thrown, which would otherwise let the test pass
        // without a check.
        FAIL() << "opened a port that does not exist";
    } catch (const serial_exception& e) {
        EXPECT_EQ(e.port_name(), missing);
        // The expected reason is taken from the system for ENOENT, so the test does not depend on
        // the wording of the message.
        EXPECT_EQ(e.reason(), QString::fromLocal8Bit(std::strerror(ENOENT)));
        EXPECT_NE(std::string(e.what()).find("caldrix-no-such-port"), std::string::npos);
    }
}

TEST(CloseConnection, ClosesOnceAndLeavesAClosedPortAlone)
{
    // Both classes offer a close function of the same signature, and each must meet the same rule
    // on a fresh port.
    for (auto close : {&COMportConnection::close_connection, &ListenThread::close_connection}) {
        PtySensor sensor;
        const std::unique_ptr<QSerialPort> port = COMportConnection::open_connection(sensor.slave_path());
        close(*port);
        EXPECT_FALSE(port->isOpen());
        EXPECT_EQ(port->error(), QSerialPort::NoError);
        // Closing a closed QSerialPort again would report NotOpenError.
        close(*port);
        EXPECT_EQ(port->error(), QSerialPort::NoError);
    }
}
