/*
 * Opens a pty slave read-only and counts, on a thread of its own, the reads that bring bytes.
 */
#include "BareReader.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>

BareReader::BareReader(const QString& port_path)
    : descriptor_(::open(port_path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
    if (descriptor_ < 0)
        throw std::runtime_error("cannot open the pty slave");
    thread_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "BareReader");
        char buffer[4096];
        while (!stop_.load()) {
            pollfd wait_for{descriptor_, POLLIN, 0};
            if (::poll(&wait_for, 1, 100) > 0 && ::read(descriptor_, buffer, sizeof buffer) > 0)
                ++reads_;
        }
    });
}

BareReader::~BareReader()
{
    // The flag comes first, or join() would never return; the thread sees it within one 100 ms
    // wait. The descriptor is closed last, once nothing polls it.
    stop_ = true;
    thread_.join();
    ::close(descriptor_);
}
