/*
 * Blocks the loop in poll() on the caller's descriptors and on an eventfd that wake() writes to,
 * which ends a wait early. The eventfd takes slot 0, so the caller's descriptor i is polled in
 * slot i + 1.
 */
#include "../src/loop_wait.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {

class PollWait final : public LoopWait {
public:
    PollWait() : m_wake_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~PollWait() override
    {
        if (m_wake_fd >= 0)
            ::close(m_wake_fd);
    }

    void wake() override
    {
        uint64_t one = 1;
        ssize_t n;
        do
            n = ::write(m_wake_fd, &one, sizeof one);
        while (n < 0 && errno == EINTR);
    }

    void wait(int timeout, const std::vector<int>& fds, std::vector<Readiness>& ready) override
    {
        std::vector<pollfd> polled;
        polled.push_back({m_wake_fd, POLLIN, 0});
        for (int fd : fds)
            polled.push_back({fd, POLLIN, 0});
        int n = ::poll(polled.data(), polled.size(), timeout);
        ready.assign(fds.size(), Idle);
        if (n <= 0)
            return;
        if (polled[0].revents) {
            uint64_t count;
            // Left unread, the count would make every later poll return at once. One read resets
            // it; the next fails with EAGAIN.
            while (::read(m_wake_fd, &count, sizeof count) > 0) { }
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            short revents = polled[i + 1].revents;
            // A hang-up or error also counts as Readable, so that the owner's read meets it.
            ready[i] = (revents & POLLNVAL) ? Invalid : revents ? Readable : Idle;
        }
    }

private:
    int m_wake_fd;
};

} // namespace

std::unique_ptr<LoopWait> LoopWait::make()
{
    return std::make_unique<PollWait>();
}

} // namespace platform
