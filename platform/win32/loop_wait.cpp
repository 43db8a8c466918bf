// The loop's sleep on Windows: the thread's message queue and a wake event.
#include "../src/loop_wait.h"

#include <windows.h>

namespace platform {

namespace {

class MessageWait final : public LoopWait {
public:
    MessageWait() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~MessageWait() override { CloseHandle(m_event); }

    void wake() override { SetEvent(m_event); }

    void wait(int timeout, const std::vector<int>& fds, std::vector<Readiness>& ready) override
    {
        // The input already in the queue counts too (MWMO_INPUTAVAILABLE), not only new input.
        DWORD r = MsgWaitForMultipleObjectsEx(1, &m_event, timeout < 0 ? INFINITE : DWORD(timeout), QS_ALLINPUT,
                                              MWMO_INPUTAVAILABLE);
        bool messages = r == WAIT_OBJECT_0 + 1 || GetQueueStatus(QS_ALLINPUT) != 0;
        ready.assign(fds.size(), Idle);
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i] == -1 && messages)
                ready[i] = Readable;
    }

private:
    HANDLE m_event;
};

} // namespace

std::unique_ptr<LoopWait> LoopWait::make()
{
    return std::make_unique<MessageWait>();
}

} // namespace platform
