#include "platform/ticks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

using Clock = std::chrono::steady_clock;

struct PeriodicTicks::State {
    std::chrono::milliseconds period;
    Clock::time_point next;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
};

PeriodicTicks::PeriodicTicks(int period_ms) : m(std::make_unique<State>())
{
    m->period = std::chrono::milliseconds(std::max(period_ms, 1));
    m->next = Clock::now() + m->period;
}

PeriodicTicks::~PeriodicTicks() = default;

bool PeriodicTicks::wait()
{
    std::unique_lock lock(m->mutex);
    if (m->wake.wait_until(lock, m->next, [this] { return m->stopped; }))
        return false;
    m->next = std::max(m->next + m->period, Clock::now());
    return true;
}

void PeriodicTicks::stop()
{
    {
        std::lock_guard lock(m->mutex);
        m->stopped = true;
    }
    m->wake.notify_all();
}

} // namespace platform
