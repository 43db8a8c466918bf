#include "platform/loop.h"

#include "loop_wait.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

using Clock = std::chrono::steady_clock;

namespace {

struct Timer {
    Loop::TimerId id;
    Clock::duration period;
    Clock::time_point due;
    std::function<void()> fn;
    bool running = false;
};

struct Watch {
    Loop::WatchId id;
    int fd;
    std::function<void()> fn;
};

// One blocking hand-over; lives on the sender's stack while it waits.
struct Send {
    std::function<void()>* fn;
    bool done = false;      // ran, send() returns true
    bool refused = false;   // closed before it ran, send() returns false
};

} // namespace

struct Loop::State {
    std::unique_ptr<LoopWait> waiter = LoopWait::make();
    std::atomic<bool> quitting {false};
    std::atomic<int> code {0};
    std::atomic<std::thread::id> thread {std::this_thread::get_id()};

    std::function<int()> idle;
    std::vector<Timer> timers;
    std::vector<Watch> watches;
    std::vector<Source*> sources;
    int next_id = 1;

    std::mutex mutex; // guards posted, sends, sends_closed
    std::condition_variable sent;
    std::deque<std::function<void()>> posted;
    std::deque<Send*> sends;
    bool sends_closed = false;

    void wake() { waiter->wake(); }

    // One pass: wait up to `timeout` ms (-1: no limit) for something, then dispatch
    // what is pending. Returns whether anything was dispatched.
    bool step(int timeout);

    Timer* find_timer(TimerId id)
    {
        for (auto& t : timers)
            if (t.id == id)
                return &t;
        return nullptr;
    }
};

Loop::Loop()
    : m(std::make_unique<State>())
{
}

Loop::~Loop()
{
    close_sends();
}

void Loop::quit(int code)
{
    m->code = code;
    m->quitting = true;
    m->wake();
}

bool Loop::quitting() const
{
    return m->quitting;
}

void Loop::set_idle(std::function<int()> idle)
{
    m->idle = std::move(idle);
}

Loop::TimerId Loop::start_timer(std::chrono::milliseconds period, std::function<void()> fn)
{
    if (period.count() < 1)
        period = std::chrono::milliseconds(1);
    TimerId id = m->next_id++;
    m->timers.push_back({id, period, Clock::now() + period, std::move(fn)});
    return id;
}

void Loop::stop_timer(TimerId id)
{
    // Only unhook here: the timer may be running right now, so its function is
    // released by the next sweep, not while it executes.
    if (Timer* t = m->find_timer(id))
        t->id = 0;
}

Loop::WatchId Loop::watch_readable(int fd, std::function<void()> fn)
{
    WatchId id = m->next_id++;
    m->watches.push_back({id, fd, std::move(fn)});
    return id;
}

void Loop::unwatch(WatchId id)
{
    for (auto& w : m->watches)
        if (w.id == id)
            w.id = 0;
}

void Loop::add_source(Source* source)
{
    if (std::find(m->sources.begin(), m->sources.end(), source) == m->sources.end())
        m->sources.push_back(source);
}

void Loop::remove_source(Source* source)
{
    std::replace(m->sources.begin(), m->sources.end(), source, static_cast<Source*>(nullptr));
}

void Loop::post(std::function<void()> fn)
{
    {
        std::lock_guard lock(m->mutex);
        m->posted.push_back(std::move(fn));
    }
    m->wake();
}

bool Loop::send(std::function<void()> fn)
{
    if (std::this_thread::get_id() == m->thread.load()) {
        // On the loop thread itself waiting would never end: run it here.
        {
            std::lock_guard lock(m->mutex);
            if (m->sends_closed)
                return false;
        }
        fn();
        return true;
    }
    Send send {&fn};
    std::unique_lock lock(m->mutex);
    if (m->sends_closed)
        return false;
    m->sends.push_back(&send);
    m->wake();
    m->sent.wait(lock, [&] { return send.done || send.refused; });
    return send.done;
}

size_t Loop::waiting_sends() const
{
    std::lock_guard lock(m->mutex);
    return m->sends.size();
}

void Loop::close_sends()
{
    std::lock_guard lock(m->mutex);
    m->sends_closed = true;
    for (Send* s : m->sends)
        s->refused = true;
    m->sends.clear();
    m->sent.notify_all();
}

void Loop::open_sends()
{
    std::lock_guard lock(m->mutex);
    m->sends_closed = false;
}

namespace {

// Milliseconds from now to `t`, rounded up so that a wake-up never comes early.
int ms_until(Clock::time_point t, Clock::time_point now)
{
    if (t <= now)
        return 0;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(t - now).count();
    long long ms = (us + 999) / 1000;
    return ms > 1000000 ? 1000000 : static_cast<int>(ms);
}

} // namespace


bool Loop::pump()
{
    if (m->quitting)
        return false;
    m->step(0);
    return !m->quitting;
}

int Loop::run()
{
    m->thread = std::this_thread::get_id();
    while (!m->quitting) {
        if (m->step(0))
            continue;
        int wish = m->idle ? m->idle() : kNoIdleWish;
        if (m->quitting)
            break;
        if (wish == 0)
            continue;
        int timeout = wish < 0 ? -1 : wish;
        auto now = Clock::now();
        for (const auto& t : m->timers)
            if (t.id) {
                int ms = ms_until(t.due, now);
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        m->step(timeout);
    }
    return m->code;
}

bool Loop::State::step(int timeout)
{
    State& s = *this;
    bool did = false;

    // Sweep what was stopped while it could have been running.
    std::erase_if(s.timers, [](const Timer& t) { return t.id == 0; });
    std::erase_if(s.watches, [](const Watch& w) { return w.id == 0; });
    std::erase(s.sources, nullptr);

    {
        std::lock_guard lock(s.mutex);
        if (!s.posted.empty() || !s.sends.empty())
            timeout = 0;
    }
    for (Loop::Source* src : s.sources)
        if (src->has_pending())
            timeout = 0;

    std::vector<int> fds;
    for (Loop::Source* src : s.sources)
        fds.push_back(src->fd());
    size_t first_watch = fds.size();
    std::vector<Loop::WatchId> watch_ids;
    for (const auto& w : s.watches) {
        fds.push_back(w.fd);
        watch_ids.push_back(w.id);
    }
    std::vector<LoopWait::Readiness> ready;
    s.waiter->wait(timeout, fds, ready);

    // The display first: input should stop a long drawing as soon as possible.
    std::vector<Loop::Source*> sources = s.sources;
    for (size_t i = 0; i < sources.size() && !s.quitting; ++i) {
        Loop::Source* src = sources[i];
        if (std::find(s.sources.begin(), s.sources.end(), src) == s.sources.end())
            continue;
        bool readable = i < first_watch && ready[i] != LoopWait::Idle;
        if (readable || src->has_pending()) {
            src->dispatch();
            did = true;
        }
    }

    // Posted functions, in order; those posted meanwhile wait for the next pass.
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard lock(s.mutex);
        posted.swap(s.posted);
    }
    while (!posted.empty() && !s.quitting) {
        auto fn = std::move(posted.front());
        posted.pop_front();
        fn();
        did = true;
    }
    if (!posted.empty()) {
        // Quit came first: keep the rest, in order, ahead of newer ones.
        std::lock_guard lock(s.mutex);
        s.posted.insert(s.posted.begin(), std::make_move_iterator(posted.begin()),
                        std::make_move_iterator(posted.end()));
    }

    // Hand-overs from other threads.
    for (;;) {
        Send* send = nullptr;
        {
            std::lock_guard lock(s.mutex);
            if (s.sends.empty() || s.sends_closed)
                break;
            send = s.sends.front();
            s.sends.pop_front();
        }
        (*send->fn)();
        did = true;
        std::lock_guard lock(s.mutex);
        send->done = true;
        s.sent.notify_all();
    }

    // Timers that are due; one that is running (and pumps) is not run again inside
    // itself, and a late timer fires once, not in a burst.
    auto now = Clock::now();
    std::vector<Loop::TimerId> due;
    for (const auto& t : s.timers)
        if (t.id && t.due <= now)
            due.push_back(t.id);
    for (Loop::TimerId id : due) {
        if (s.quitting)
            break;
        Timer* t = s.find_timer(id);
        if (!t || t->running)
            continue;
        t->due += t->period;
        if (t->due <= now)
            t->due = now + t->period;
        t->running = true;
        auto fn = t->fn; // the vector may grow while it runs
        fn();
        if ((t = s.find_timer(id)))
            t->running = false;
        did = true;
    }

    // Readable descriptors.
    for (size_t i = 0; i < watch_ids.size() && !s.quitting; ++i) {
        LoopWait::Readiness readiness = ready[first_watch + i];
        if (readiness == LoopWait::Idle)
            continue;
        for (auto& w : s.watches)
            if (w.id == watch_ids[i]) {
                if (readiness == LoopWait::Invalid) {
                    // Closed without unwatch: polling it again would only spin.
                    w.id = 0;
                    break;
                }
                auto fn = w.fn;
                fn();
                did = true;
                break;
            }
    }
    return did;
}

} // namespace platform
