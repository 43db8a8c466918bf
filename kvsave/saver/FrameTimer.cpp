#include "saver/FrameTimer.h"

#include "platform/loop.h"
#include "platform/time.h"

#include <chrono>

namespace kvsave {

void FrameTimer::Start(platform::Loop& loop, int speed, std::function<void()> frame)
{
    Stop();
    m_loop = &loop;
    m_frame = [this, frame = std::move(frame)] {
        m_inFrame = true;
        frame();
        m_inFrame = false;
    };
    m_stop = false;
    m_thread = std::thread([this, speed] { Run(speed); });
}

void FrameTimer::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Inside a frame the sender waits for this very frame: it sees the stop once the frame
    // returns, and is joined on the next Stop or at destruction.
    if (m_inFrame)
        return;
    m_loop->close_sends();
    m_thread.join();
    m_loop->open_sends();
}

void FrameTimer::Run(int speed)
{
    using clock = std::chrono::steady_clock;
    FramePacer pacer(speed);
    auto next = clock::now() + std::chrono::milliseconds(kPeriodMs);
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_wake.wait_until(lock, next, [this] { return m_stop; }))
            break;
        lock.unlock();
        if (pacer.Due(platform::tick_count()) && !m_loop->send(m_frame)) {
            lock.lock();
            break; // the hand-over was closed: the loop is stopping us
        }
        // A frame that took longer than the period delays the next event; no catching up.
        next = std::max(next + std::chrono::milliseconds(kPeriodMs), clock::now());
        lock.lock();
    }
}

} // namespace kvsave
