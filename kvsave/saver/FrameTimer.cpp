#include "saver/FrameTimer.h"

#include "platform/loop.h"
#include "platform/time.h"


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
    m_ticks = std::make_unique<platform::PeriodicTicks>(kPeriodMs);
    m_thread = std::thread([this, speed] { Run(speed); });
}

void FrameTimer::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_ticks->stop();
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
    FramePacer pacer(speed);
    // A frame that takes longer than the period delays the next event; no catching up.
    while (!m_stop && m_ticks->wait()) {
        if (pacer.Due(platform::tick_count()) && !m_loop->send(m_frame))
            break; // the hand-over was closed: the loop is stopping us
    }
}

} // namespace kvsave
