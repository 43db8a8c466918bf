#pragma once
// A periodic tick for a thread of its own: the multimedia timer (timeSetEvent, with the
// timer resolution raised to 1 ms) on Windows, the steady clock on Linux. A tick that the
// thread was too busy to wait for is not made up for.

#include <memory>

namespace platform {

class PeriodicTicks {
public:
    explicit PeriodicTicks(int period_ms);
    ~PeriodicTicks();
    PeriodicTicks(const PeriodicTicks&) = delete;
    PeriodicTicks& operator=(const PeriodicTicks&) = delete;

    // Waits for the next tick: true when it came, false once stop() was called.
    bool wait();
    // Any thread: ends the current and every later wait.
    void stop();

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace platform
