/*
 * Creates a pseudo-terminal pair, writes the sensor's bytes to the master and asks the slave how
 * many are still waiting. Both descriptors belong to the object; the master can be closed early by
 * hang_up, while the slave stays open until destruction.
 */
#include "PtySensor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

PtySensor::PtySensor()
{
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        fail("openpty");
    slave_path_ = QString::fromLocal8Bit(name);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Raw from the start, so bytes sent before the reader sets its own mode
    // are neither echoed nor held back for a line.
    termios mode{};
    bool raw = ::tcgetattr(slave_, &mode) == 0;
    if (raw) {
        ::cfmakeraw(&mode);
        raw = ::tcsetattr(slave_, TCSANOW, &mode) == 0;
    }
    if (!raw) {
        // Closing may overwrite errno, so the reason is kept for the message. The destructor does
        // not run when a constructor throws, hence the closing by hand.
        const int reason = errno;
        ::close(master_);
        ::close(slave_);
        errno = reason;
        fail("raw mode on pty");
    }
}

PtySensor::~PtySensor()
{
    hang_up();
    ::close(slave_);
}

void PtySensor::send(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    auto left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(master_, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("write to pty master");
        }
        // A write may take only part of the data; the loop goes on with the rest.
        data += written;
        left -= static_cast<size_t>(written);
    }
}

int PtySensor::unread_bytes() const
{
    int count = 0;
    if (::ioctl(slave_, FIONREAD, &count) != 0)
        fail("FIONREAD on pty slave");
    return count;
}

void PtySensor::hang_up()
{
    if (master_ < 0)
        return;
    ::close(master_);
    // Makes a second hang_up, including the destructor's, do nothing.
    master_ = -1;
}
