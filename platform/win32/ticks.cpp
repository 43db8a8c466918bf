// The multimedia timer sets an event every period; the waiting thread takes it.
#include "platform/ticks.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

namespace platform {

struct PeriodicTicks::State {
    HANDLE tick = nullptr;
    HANDLE stop = nullptr;
    MMRESULT timer = 0;
    UINT resolution = 0;
};

PeriodicTicks::PeriodicTicks(int period_ms) : m(std::make_unique<State>())
{
    // Auto-reset: a successful wait takes the tick, and ticks that fire while no thread waits
    // merge into one.
    m->tick = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Manual-reset: once set it stays set, so each later wait() returns false as well.
    m->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TIMECAPS caps {};
    if (timeGetDevCaps(&caps, sizeof caps) == MMSYSERR_NOERROR) {
        m->resolution = std::max<UINT>(caps.wPeriodMin, 1);
        timeBeginPeriod(m->resolution);
    }
    m->timer = timeSetEvent(UINT(std::max(period_ms, 1)), m->resolution,
                            reinterpret_cast<LPTIMECALLBACK>(m->tick), 0,
                            TIME_PERIODIC | TIME_CALLBACK_EVENT_SET | TIME_KILL_SYNCHRONOUS);
}

PeriodicTicks::~PeriodicTicks()
{
    // The timer goes first, because it sets the event whose handle is closed below.
    if (m->timer)
        timeKillEvent(m->timer);
    if (m->resolution)
        timeEndPeriod(m->resolution);
    CloseHandle(m->tick);
    CloseHandle(m->stop);
}

bool PeriodicTicks::wait()
{
    // The stop event first: once stopped, a pending tick does not count.
    HANDLE handles[2] = {m->stop, m->tick};
    // With both events set, the lower index wins, so stop beats tick. If no timer could be
    // started, a 20 ms timeout counts as a tick and the caller still advances.
    DWORD r = WaitForMultipleObjects(2, handles, FALSE, m->timer ? INFINITE : 20);
    return r == WAIT_OBJECT_0 + 1 || (r == WAIT_TIMEOUT && !m->timer);
}

void PeriodicTicks::stop()
{
    SetEvent(m->stop);
}

} // namespace platform
