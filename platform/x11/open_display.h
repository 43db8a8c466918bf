#pragma once
// Opening the X display without waiting forever. XOpenDisplay waits for the server's
// answer to the connection, and a server that accepts it and never answers (a hung or
// stopped X server, a forwarded port with nothing behind it) would hold a saver or a
// dialog, and the host that waits for it, for good.

#include "platform/process.h"

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::x11 {

inline constexpr int kDisplayAnswerSeconds = 10;

// Xlib's own words for a server that went away lack the program's name.
inline int on_lost_connection(::Display*)
{
    std::fprintf(stderr, "%s: lost the connection to the X server\n", program_name().c_str());
    std::_Exit(1);
}

// The display named by $DISPLAY, or nullptr with the reason in *error (and *timed_out set
// when the server never answered). The attempt runs in a thread of its own; given up, it is
// left to end with the process, and later calls give up at once: a dialog that found no
// display and then shows a message box waits only once.
inline ::Display* open_display_in_time(std::string* error, bool* timed_out = nullptr)
{
    static std::string given_up;
    if (timed_out)
        *timed_out = !given_up.empty();
    if (!given_up.empty()) {
        if (error)
            *error = given_up;
        return nullptr;
    }
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        ::Display* display = nullptr;
    };
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt] {
        ::Display* display = XOpenDisplay(nullptr);
        std::lock_guard<std::mutex> lock(attempt->mutex);
        attempt->display = display;
        attempt->finished = true;
        attempt->done.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(attempt->mutex);
    bool answered = attempt->done.wait_for(lock, std::chrono::seconds(kDisplayAnswerSeconds),
                                           [&] { return attempt->finished; });
    const char* name = std::getenv("DISPLAY");
    std::string quoted = std::string("\"") + (name ? name : "") + "\"";
    if (timed_out)
        *timed_out = !answered;
    if (!answered) {
        // A display that answers after all stays unused: the caller gives up now.
        given_up = "the X display " + quoted + " did not answer within " + std::to_string(kDisplayAnswerSeconds) +
                   " seconds";
        if (error)
            *error = given_up;
        return nullptr;
    }
    if (!attempt->display && error)
        *error = "cannot open the X display " + quoted + (name && *name ? "" : " (DISPLAY is not set)");
    if (attempt->display) {
        XSetIOErrorHandler(on_lost_connection);
        // A write to a server that went away would end the program by SIGPIPE, without a
        // word and with status 141; ignored, the write fails and Xlib calls the handler.
        // A handler of the program's own stays.
        auto previous = std::signal(SIGPIPE, SIG_IGN);
        if (previous != SIG_DFL && previous != SIG_ERR)
            std::signal(SIGPIPE, previous);
    }
    return attempt->display;
}

} // namespace platform::x11
