/*
 * Checks which ticks FramePacer turns into frames, and that FrameTimer calls back on the loop's
 * thread and can be stopped at awkward moments. The pacer test uses invented tick values and needs
 * no waiting. The timer tests run a real loop against the real clock.
 */
#include "saver/FramePacer.h"
#include "saver/FrameTimer.h"

#include "platform/loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <thread>
#include <unistd.h>

using kvsave::FramePacer;
using kvsave::FrameTimer;

namespace {

// Which of 20 events, 20 ms apart from `start`, make a frame.
std::vector<int> FrameEvents(int speed, uint32_t start)
{
    // A new pacer for each call makes event 0 a frame, which is why the lists from Every start at
    // 0.
    FramePacer pacer(speed);
    std::vector<int> frames;
    for (int i = 0; i < 20; ++i)
        if (pacer.Due(start + uint32_t(i) * 20))
            frames.push_back(i);
    return frames;
}

std::vector<int> Every(int step)
{
    std::vector<int> v;
    for (int i = 0; i < 20; i += step)
        v.push_back(i);
    return v;
}

} // namespace

TEST(FramePacer, SpeedsAtTheTwentyMillisecondEvent)
{
    // Also across the wrap of the 32-bit tick count.
    for (uint32_t start : {uint32_t(1000), uint32_t(0xFFFFFF00)}) {
        for (int speed = 81; speed <= 100; ++speed)
            EXPECT_EQ(FrameEvents(speed, start), Every(1)) << "speed " << speed;
        // The expected steps fit a wait of 100 minus the speed that must be exceeded: speed 60
        // waits 40 ms, which the event at 60 ms is the first to pass, so every third event is a
        // frame.
        EXPECT_EQ(FrameEvents(80, start), Every(2)) << "exactly 20 ms is not more than 20";
        EXPECT_EQ(FrameEvents(60, start), Every(3));
        EXPECT_EQ(FrameEvents(1, start), Every(5));
    }
}

TEST(FrameTimer, FramesRunOnTheLoopThreadAndStopInsideAFrameEnds)
{
    platform::Loop loop;
    FrameTimer timer;
    const auto loopThread = std::this_thread::get_id();
    int frames = 0;
    bool elsewhere = false;
    timer.Start(loop, 100, [&] {
        // The |= keeps a single call on a wrong thread visible to the check after the loop.
        elsewhere |= std::this_thread::get_id() != loopThread;
        if (++frames == 5) {
            timer.Stop();
            loop.quit();
        }
    });
    // Only a lower bound is tested, so a slow machine cannot fail it.
    const auto start = std::chrono::steady_clock::now();
    loop.run();
    EXPECT_EQ(frames, 5);
    EXPECT_FALSE(elsewhere);
    EXPECT_FALSE(timer.Running());
    // Five frames at 50 a second.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

TEST(FrameTimer, StoppingWhileTheTimerWaitsOnABusyLoopDoesNotDeadlock)
{
    // Runs on a thread of its own so that a deadlock shows up as a timeout here.
    auto done = std::async(std::launch::async, [] {
        platform::Loop loop;
        FrameTimer timer;
        int frames = 0;
        timer.Start(loop, 100, [&] { ++frames; });
        // The loop is not running: the timer thread comes to sit in its blocking hand-over.
        while (loop.waiting_sends() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        timer.Stop();
        return frames;
    });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "no frame came to wait for the loop, or Stop did not return";
        // Returning would not help: the destructor of a future from std::async waits for its task,
        // so a stuck task would hang the test program.
        _exit(1);
    }
    // The loop never ran, so the frame that was waiting must not have been called.
    EXPECT_EQ(done.get(), 0);
}
