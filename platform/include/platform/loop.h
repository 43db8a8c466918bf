#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// One thread, one loop: everything a saver does runs on the thread that calls run().
// With nothing due the loop sleeps in poll() on the display connection and the watched
// descriptors, with the next timer (or the idle step's wish) as the timeout.
class Loop {
public:
    static constexpr int kNoIdleWish = -1;

    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // Runs until quit(); returns quit's code.
    int run();
    void quit(int code = 0);
    bool quitting() const;

    // Dispatches what is pending now (display events, timers that are due, posted
    // functions, readable descriptors) without sleeping. Long drawings call it between
    // bands so that input can stop them. Returns false once quit() was called.
    bool pump();

    // The idle step runs whenever nothing is pending. It answers how many milliseconds
    // the loop may sleep before calling it again: 0 for at once, kNoIdleWish to wait for
    // the next event or timer only.
    void set_idle(std::function<int()> idle);

    // Periodic timers, like window timers: fn runs on the loop thread every period.
    using TimerId = int;
    TimerId start_timer(std::chrono::milliseconds period, std::function<void()> fn);
    void stop_timer(TimerId id);

    // fn runs on the loop thread whenever fd is readable.
    using WatchId = int;
    WatchId watch_readable(int fd, std::function<void()> fn);
    void unwatch(WatchId id);

    // A source of events with a descriptor and its own queue (the X connection): the loop
    // calls dispatch() when fd is readable and before it sleeps, and sleeps only while
    // has_pending() is false.
    struct Source {
        virtual ~Source() = default;
        virtual int fd() const = 0;
        virtual bool has_pending() = 0;
        virtual void dispatch() = 0;
    };
    void add_source(Source* source);
    void remove_source(Source* source);

    // Thread-safe: fn runs on the loop thread soon, in order.
    void post(std::function<void()> fn);

    // Blocking hand-over from another thread: fn runs on the loop thread and send()
    // returns true after it has run. Returns false, without running fn, once the
    // hand-over is closed, so a loop thread that stops the sender never deadlocks.
    bool send(std::function<void()> fn);
    // From the loop thread: refuse further sends and wake every sender that waits.
    void close_sends();
    void open_sends();
    // How many senders wait in send() for the loop now.
    size_t waiting_sends() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace platform
