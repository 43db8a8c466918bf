#pragma once
// The loop's sleep in the kernel, one per backend: poll() on Linux, MsgWaitForMultipleObjectsEx
// on Windows. The loop keeps its timers and queues itself.

#include <memory>
#include <vector>

namespace platform {

class LoopWait {
public:
    enum Readiness { Idle, Readable, Invalid };

    static std::unique_ptr<LoopWait> make();
    virtual ~LoopWait() = default;

    // Any thread: ends the current or the next wait.
    virtual void wake() = 0;
    // Sleeps up to `timeout` ms (-1: no limit) until woken or one of `fds` is readable, and
    // tells each one's state in `ready` (resized to match). On Windows an fd of -1 stands for
    // the thread's window messages.
    virtual void wait(int timeout, const std::vector<int>& fds, std::vector<Readiness>& ready) = 0;
};

} // namespace platform
