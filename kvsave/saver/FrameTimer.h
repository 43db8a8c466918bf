#pragma once
// The full-screen animation timer: a 20 ms periodic event on a thread of its own (the
// multimedia timer's on Windows). Each
// event applies the pacing rule and hands the frame to the loop thread with a blocking
// send, so the scene is only ever touched on the loop thread and frames never overlap.

#include "saver/FramePacer.h"

#include "platform/ticks.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform {
class Loop;
}

namespace kvsave {

class FrameTimer {
public:
    static constexpr int kPeriodMs = 20;

    FrameTimer() = default;
    ~FrameTimer() { Stop(); }
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // frame runs on the loop thread of `loop`.
    void Start(platform::Loop& loop, int speed, std::function<void()> frame);
    // From the loop thread. Wakes a send that waits on the loop, so this cannot deadlock;
    // called from inside a frame, the thread ends when that frame returns.
    void Stop();
    bool Running() const { return m_thread.joinable() && !m_stop; }

private:
    void Run(int speed);

    platform::Loop* m_loop = nullptr;
    std::function<void()> m_frame;
    std::thread m_thread;
    std::unique_ptr<platform::PeriodicTicks> m_ticks;
    std::atomic<bool> m_stop = false;
    bool m_inFrame = false; // loop thread only
};

} // namespace kvsave
