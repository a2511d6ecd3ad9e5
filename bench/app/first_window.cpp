// Microseconds from starting a program to the X server mapping its first
// top-level window: one yardstick for programs that have no start-up hook of
// ours (CuteCom) and for ours. Ends the program afterwards.
// Usage: first_window <program> [arguments...]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: first_window <program> [arguments...]\n", stderr);
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fputs("first_window: no X display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip, so the server watches the root before the program starts.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const auto start = std::chrono::steady_clock::now();
    const pid_t program = fork();
    if (program == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    long long micros = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        if (reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect)
            continue;  // menus and tool tips
        micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        break;
    }
    kill(program, SIGTERM);
    waitpid(program, nullptr, 0);
    xcb_disconnect(x);
    std::printf("%lld\n", micros);
    return micros < 0 ? 1 : 0;
}
