#include "WindowSystemStart.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Qt's message handler is a plain function: it finds the guard here.
WindowSystemStartGuard* active_guard = nullptr;

}  // namespace

WindowSystemStartGuard::WindowSystemStartGuard(QString failure_line, QStringList expected)
    : failure_line_(std::move(failure_line))
    , expected_(std::move(expected))
{
    active_guard = this;
    previous_handler_ = qInstallMessageHandler(&WindowSystemStartGuard::handle_message);
}

WindowSystemStartGuard::~WindowSystemStartGuard()
{
    qInstallMessageHandler(previous_handler_);
    active_guard = nullptr;
    for (const HeldMessage& message : held_)
        if (!expected_.contains(message.text))
            previous_handler_(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
                              message.text);
}

void WindowSystemStartGuard::handle_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Only the window system's failure is fatal while the application object is made.
        std::fputs(active_guard->failure_line_.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    active_guard->held_.push_back({type, QByteArray(context.category), text});
}
