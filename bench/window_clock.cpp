// window_clock TEXT PROGRAM [ARGS...]: how long a program takes, as a user
// sees it, to put up a window whose title holds TEXT.
//
// Connects to the X server of $DISPLAY first and asks it for every change of
// the top-level windows (created, mapped, retitled), then starts PROGRAM and
// waits on the server's events, without polling. The time runs from just
// before the program is started to the arrival of the event that completes
// the condition: the window's MapNotify, or the title change if the title
// comes after the map. The program is then asked to close the window, as a
// window manager's close button would (WM_DELETE_WINDOW), and waited for.
//
// Prints, tab-separated: window_s, the title, the program's exit status and
// its peak memory (kB, from the kernel's accounting of the child). Exit
// status 0 only when the window appeared and the program then ended with 0.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How long the program has to show its window, and then to exit once asked.
constexpr int kWindowTimeoutMs = 300'000;
constexpr int kExitTimeoutMs = 120'000;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* x, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Atoms {
    xcb_atom_t netWmName, utf8String, wmProtocols, wmDeleteWindow;
};

// The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
std::string title(xcb_connection_t* x, const Atoms& atoms, xcb_window_t window)
{
    for (const auto& [property, type] : {std::pair{atoms.netWmName, atoms.utf8String},
                                         std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_ANY)}}) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, 4096), nullptr), &std::free);
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               std::size_t(xcb_get_property_value_length(reply.get())));
    }
    return {};
}

bool isTitleProperty(const Atoms& atoms, xcb_atom_t property)
{
    return property == atoms.netWmName || property == XCB_ATOM_WM_NAME;
}

void askToClose(xcb_connection_t* x, const Atoms& atoms, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.wmProtocols;
    message.data.data32[0] = atoms.wmDeleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

// The next event, or nothing when none came within the time left or the
// connection broke. Waits in poll() on the connection's socket.
xcb_generic_event_t* nextEvent(xcb_connection_t* x, Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(x))
            return event;
        if (xcb_connection_has_error(x))
            return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
        if (::poll(&fd, 1, int(left)) < 0 && errno != EINTR)
            return nullptr;
    }
}

struct Exit {
    int status = -1; // exit code, or 128 + signal
    long peakKb = 0;
};

// Waits for the child up to timeoutMs, then kills it.
std::optional<Exit> waitFor(pid_t child, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
        if (done == child) {
            Exit exit;
            exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            exit.peakKb = usage.ru_maxrss;
            return exit;
        }
        if (done < 0)
            return std::nullopt;
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            return std::nullopt;
        }
        ::usleep(2000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TEXT PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "window_clock: no X server at DISPLAY=%s\n", std::getenv("DISPLAY"));
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const Atoms atoms{atom(x, "_NET_WM_NAME"), atom(x, "UTF8_STRING"), atom(x, "WM_PROTOCOLS"),
                      atom(x, "WM_DELETE_WINDOW")};
    // Creation and mapping of the root's children: the top-level windows
    // when no window manager reparents them.
    const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    Reply<xcb_generic_error_t> error(
        xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &rootMask)), &std::free);
    if (error) {
        std::fprintf(stderr, "window_clock: cannot watch the root window\n");
        return 2;
    }

    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (const int failed = ::posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ)) {
        std::fprintf(stderr, "window_clock: cannot start %s: %s\n", argv[2], std::strerror(failed));
        return 2;
    }

    std::optional<Clock::time_point> shown;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::string shownTitle;
    std::vector<xcb_window_t> mapped; // mapped top-levels whose title did not match yet
    const Clock::time_point deadline = start + std::chrono::milliseconds(kWindowTimeoutMs);
    while (!shown) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(nextEvent(x, deadline), &std::free);
        if (!event)
            break;
        const Clock::time_point arrived = Clock::now();
        xcb_window_t candidate = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            // Titles can change after the map: watch each new window's properties.
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(x, reinterpret_cast<xcb_create_notify_event_t*>(event.get())->window,
                                         XCB_CW_EVENT_MASK, &mask);
            xcb_flush(x);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (map->event == root) {
                candidate = map->window;
                mapped.push_back(candidate);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY:
            std::erase(mapped, reinterpret_cast<xcb_unmap_notify_event_t*>(event.get())->window);
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
            if (isTitleProperty(atoms, change->atom) && std::find(mapped.begin(), mapped.end(), change->window) != mapped.end())
                candidate = change->window;
            break;
        }
        default:
            break;
        }
        if (candidate == XCB_WINDOW_NONE)
            continue;
        const std::string now = title(x, atoms, candidate);
        if (now.find(wanted) != std::string::npos) {
            shown = arrived;
            window = candidate;
            shownTitle = now;
        }
    }

    if (!shown) {
        std::fprintf(stderr, "window_clock: no window titled \"%s\" within %d s\n", wanted.c_str(),
                     kWindowTimeoutMs / 1000);
        ::kill(child, SIGKILL);
        waitFor(child, kExitTimeoutMs);
        return 1;
    }
    askToClose(x, atoms, window);
    const std::optional<Exit> exit = waitFor(child, kExitTimeoutMs);
    xcb_disconnect(x);
    if (!exit) {
        std::fprintf(stderr, "window_clock: the program did not exit when its window was closed\n");
        return 1;
    }
    std::printf("window_s\t%.4f\n", std::chrono::duration<double>(*shown - start).count());
    std::printf("title\t%s\n", shownTitle.c_str());
    std::printf("exit_status\t%d\n", exit->status);
    std::printf("peak_kb\t%ld\n", exit->peakKb);
    return exit->status == 0 ? 0 : 1;
}
