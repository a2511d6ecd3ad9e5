/*
 * Carries signals from the handler into Qt's event loop through a pipe. The constructor creates
 * the pipe and its notifier before it installs the handlers, and the destructor restores the old
 * handlers before it closes the pipe, because the handler needs an open write end.
 */
#include "TerminationSignals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> handled_signals = {SIGTERM, SIGINT, SIGHUP};

// A signal handler gets no context: the pipe's write end is the one thing
// it must find on its own.
volatile std::sig_atomic_t write_end = -1;
std::array<struct sigaction, handled_signals.size()> replaced_actions;

extern "C" void write_signal_number(int signal_number)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved_errno = errno;
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t ignored = ::write(write_end, &byte, 1);
    errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals()
{
    if (write_end != -1)
        throw std::logic_error("one TerminationSignals at a time");
    // Non-blocking, so that the handler cannot hang on a full pipe and read_pipe's loop ends once
    // the pipe is empty.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for the termination signals");
    write_end = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::read_pipe);

    struct sigaction action {};
    action.sa_handler = write_signal_number;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled_signals.size(); ++i)
        ::sigaction(handled_signals[i], &action, &replaced_actions[i]);
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < handled_signals.size(); ++i)
        ::sigaction(handled_signals[i], &replaced_actions[i], nullptr);
    write_end = -1;
    // The notifier watches pipe_[0], so it goes before that descriptor is closed.
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::read_pipe()
{
    unsigned char byte = 0;
    while (::read(pipe_[0], &byte, 1) == 1)
        emit termination_requested(byte);
}
