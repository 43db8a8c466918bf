/*
 * Drives the event loop through its public calls: timers, posted and sent functions, the idle
 * callback, watched descriptors and sources with a queue of their own. The test thread acts as the
 * loop thread: it registers callbacks that capture locals by reference, then enters run or pump,
 * and a callback ends the test by calling quit. Helper threads only post, send or write to a pipe,
 * and they are joined before the captured locals are checked or go out of scope. Timing checks
 * leave slack, because a busy machine can delay a callback.
 */
#include "platform/loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

TEST(Loop, TimersRunPeriodicallyUntilStopped)
{
    Loop loop;
    int fast = 0, slow = 0;
    Loop::TimerId fast_id = loop.start_timer(5ms, [&] { ++fast; });
    // The slow timer ends the test, and it stops another timer from inside its own callback.
    loop.start_timer(40ms, [&] {
        ++slow;
        loop.stop_timer(fast_id);
        loop.quit(7);
    });
    auto start = std::chrono::steady_clock::now();
    // The number given to quit comes back as the result of run.
    EXPECT_EQ(loop.run(), 7);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(slow, 1);
    EXPECT_GE(fast, 3);
    // At most 40 / 5 = 8 fast periods fit before the slow timer fires. The lower bound of 3 allows
    // for ticks lost on a loaded machine.
    EXPECT_LE(fast, 8);
    EXPECT_GE(elapsed, 40ms);
}

TEST(Loop, TimerStoppingItselfRunsOnce)
{
    Loop loop;
    int runs = 0;
    // Declared before the callback that captures it by reference: the callback first runs inside
    // run, when start_timer has already stored the real id here.
    Loop::TimerId id = 0;
    id = loop.start_timer(1ms, [&] {
        ++runs;
        loop.stop_timer(id);
    });
    // Leaves many 1 ms periods in which a timer that was not really stopped would run again.
    loop.start_timer(30ms, [&] { loop.quit(); });
    loop.run();
    EXPECT_EQ(runs, 1);
}

TEST(Loop, IdleRunsWhenNothingIsPendingAndItsWishIsKept)
{
    Loop loop;
    int calls = 0;
    std::vector<int> order;
    // Queued before run starts, so the 1 must come ahead of the first idle call.
    loop.post([&] { order.push_back(1); });
    loop.set_idle([&] {
        order.push_back(2);
        if (++calls == 3)
            loop.quit();
        return 20; // sleep 20 ms between calls
    });
    auto start = std::chrono::steady_clock::now();
    loop.run();
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(order, (std::vector<int> {1, 2, 2, 2}));
    // Three idle calls have two sleeps between them, 2 * 20 = 40 ms.
    EXPECT_GE(elapsed, 40ms);
}

TEST(Loop, IdleWithoutWishSleepsUntilAnEvent)
{
    Loop loop;
    int calls = 0;
    loop.set_idle([&] {
        ++calls;
        return Loop::kNoIdleWish;
    });
    std::thread poster([&] {
        std::this_thread::sleep_for(50ms);
        // This post is what ends the sleep. It may let the idle callback run once more, hence the
        // bound of two calls below.
        loop.post([&] { loop.quit(); });
    });
    loop.run();
    poster.join();
    // Once before sleeping; no spinning while it waits.
    EXPECT_LE(calls, 2);
}

TEST(Loop, PostFromAnotherThreadKeepsOrder)
{
    Loop loop;
    std::vector<int> got;
    std::thread poster([&] {
        // Posting may begin before run is entered; the queue has to hold such functions until
        // then.
        for (int i = 0; i < 1000; ++i)
            loop.post([&got, i] { got.push_back(i); });
        // Posted last by the same thread, so in a queue that keeps order all 1000 pushes are done
        // when run returns.
        loop.post([&] { loop.quit(); });
    });
    loop.run();
    poster.join();
    // An assertion, not an expectation: the indexing below needs all the elements to be there.
    ASSERT_EQ(got.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(got[i], i);
}

TEST(Loop, PumpDispatchesWithoutSleepingAndStopsAfterQuit)
{
    Loop loop;
    int ran = 0;
    loop.post([&] { ++ran; });
    EXPECT_TRUE(loop.pump());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(loop.pump()); // nothing pending: returns at once
    // Both functions are queued before the pump. The quit in the first must end dispatching at
    // once, so the second stays unrun and ran keeps its value of 1.
    loop.post([&] { loop.quit(); });
    loop.post([&] { ++ran; });
    EXPECT_FALSE(loop.pump());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(loop.quitting());
}

TEST(Loop, SendRunsOnTheLoopThreadAndWaits)
{
    Loop loop;
    std::thread::id loop_thread = std::this_thread::get_id();
    std::atomic<int> returned {0};
    // Needs no atomic: the loop thread writes it while the sender is blocked in send, and the
    // sender reads it only after send has returned.
    int value = 0;
    std::thread sender([&] {
        for (int i = 0; i < 50; ++i) {
            bool ok = loop.send([&] {
                EXPECT_EQ(std::this_thread::get_id(), loop_thread);
                ++value;
            });
            EXPECT_TRUE(ok);
            // The function has run when send returns.
            EXPECT_EQ(value, i + 1);
            ++returned;
        }
        // Comes after the last send, so the loop cannot quit while a send still waits for it.
        loop.post([&] { loop.quit(); });
    });
    loop.run();
    sender.join();
    EXPECT_EQ(returned, 50);
}

TEST(Loop, CloseSendsWakesABlockedSenderSoJoiningCannotDeadlock)
{
    // The kvsave shape: a timer thread sends ticks; the loop thread stops it by
    // closing the hand-over and joining the thread, without running another pass.
    Loop loop;
    std::atomic<bool> stop {false};
    std::atomic<int> refused {0};
    std::atomic<bool> sending {false};
    std::thread ticker([&] {
        while (!stop) {
            // Set just before send, so the timer callback knows the ticker thread has started.
            sending = true;
            if (!loop.send([] {}))
                ++refused;
        }
    });
    loop.start_timer(20ms, [&] {
        // The ticker is (or soon will be) blocked in send: nothing runs the loop now.
        while (!sending)
            std::this_thread::yield();
        std::this_thread::sleep_for(5ms);
        // Set before the sends are closed: a ticker that is refused then finds stop true and
        // leaves its loop, instead of going round and being refused again.
        stop = true;
        loop.close_sends();
        // Joining inside a callback keeps the loop from serving any send, so only the closing
        // above can release the ticker.
        ticker.join();
        loop.quit();
    });
    loop.run();
    EXPECT_GE(refused, 1);
    // Sends are still closed, and that holds on the loop thread too: false comes back and the
    // function does not run.
    EXPECT_FALSE(loop.send([] { ADD_FAILURE() << "ran after close_sends"; }));
    loop.open_sends();
    EXPECT_TRUE(loop.send([] {})); // on the loop thread: runs at once
}

TEST(Loop, SendAfterCloseFromAnotherThreadReturnsAtOnce)
{
    Loop loop;
    // The loop never runs in this test, so a send that waited for it would hang the join below.
    loop.close_sends();
    // Starts as true, so a false at the end must have come from send.
    bool result = true;
    std::thread t([&] { result = loop.send([] {}); });
    t.join();
    EXPECT_FALSE(result);
}

TEST(Loop, WatchesReadableDescriptors)
{
    Loop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    Loop::WatchId id = loop.watch_readable(fds[0], [&] {
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        // A failed read gives -1; clamping to 0 keeps it from turning into a huge unsigned length.
        got.append(buf, size_t(std::max<ssize_t>(n, 0)));
        // Compares the collected text, so the test also holds if the two bytes arrive in separate
        // reads.
        if (got == "hi") {
            loop.unwatch(id);
            loop.quit();
        }
    });
    std::thread writer([&] {
        // Gives the loop time to fall asleep first, so the write has to wake it.
        std::this_thread::sleep_for(10ms);
        ASSERT_EQ(write(fds[1], "hi", 2), 2);
    });
    loop.run();
    writer.join();
    EXPECT_EQ(got, "hi");
    close(fds[0]);
    close(fds[1]);
}

namespace {

// A source with its own queue, like the X connection.
struct FakeSource : Loop::Source {
    // The pipe only supplies a real descriptor to wait on. Nothing is written to it, so it never
    // turns readable and the queued work shows through has_pending alone.
    int pipe_fds[2] {-1, -1};
    int queued = 0;
    int dispatched = 0;
    FakeSource() { EXPECT_EQ(pipe(pipe_fds), 0); }
    ~FakeSource() override
    {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
    }
    int fd() const override { return pipe_fds[0]; }
    bool has_pending() override { return queued > 0; }
    // Empties the whole queue in one call, after which has_pending is false and the loop may go
    // idle.
    void dispatch() override
    {
        while (queued > 0) {
            --queued;
            ++dispatched;
        }
    }
};

} // namespace

TEST(Loop, SourceQueueIsDrainedBeforeSleeping)
{
    Loop loop;
    FakeSource source;
    source.queued = 3; // already read from the connection: the fd is not readable
    loop.add_source(&source);
    // Quits on its first call, so the three queued items count only if they were dispatched before
    // the loop went idle.
    loop.set_idle([&] {
        loop.quit();
        return Loop::kNoIdleWish;
    });
    loop.run();
    EXPECT_EQ(source.dispatched, 3);
    // The source is declared after the loop and so destroyed before it; removing it first leaves
    // the loop no pointer to a dead object.
    loop.remove_source(&source);
}

TEST(Loop, PumpInsideATimerDoesNotRerunIt)
{
    Loop loop;
    int depth = 0, max_depth = 0, runs = 0;
    loop.start_timer(1ms, [&] {
        ++runs;
        ++depth;
        max_depth = std::max(max_depth, depth);
        // Sleeping past the 1 ms period makes this same timer due again while its callback is
        // still running.
        std::this_thread::sleep_for(3ms);
        // The nested pump meets the due timer. Entering the callback again would raise depth to 2.
        loop.pump();
        --depth;
        if (runs == 5)
            loop.quit();
    });
    loop.run();
    EXPECT_EQ(max_depth, 1);
}

TEST(Loop, AClosedWatchedDescriptorIsDroppedNotSpun)
{
    Loop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    loop.watch_readable(fds[0], [&] { ++calls; });
    // Closed while still watched: a wait that kept this descriptor would return at once every
    // time.
    close(fds[0]);
    close(fds[1]);
    int idles = 0;
    // Asks for 1, 2, 3 ms and so on. As 1 + 2 + ... + 7 = 28, about eight calls fit in 30 ms when
    // the wishes are kept.
    loop.set_idle([&] { return ++idles; });
    loop.start_timer(30ms, [&] { loop.quit(); });
    loop.run();
    EXPECT_EQ(calls, 0);
    EXPECT_LT(idles, 20); // the idle wish grows, so a spinning poll would show here
}
