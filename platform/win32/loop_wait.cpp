// The loop's sleep on Windows: the thread's message queue, a wake event and the watched
// sockets (each signals an event of its own through WSAEventSelect).
#include "../src/loop_wait.h"

#include <winsock2.h>
#include <windows.h>

#include <map>

namespace platform {

namespace {

class MessageWait final : public LoopWait {
public:
    MessageWait() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~MessageWait() override
    {
        for (auto& [fd, event] : m_sockets)
            WSACloseEvent(event);
        CloseHandle(m_event);
    }

    void wake() override { SetEvent(m_event); }

    void wait(int timeout, const std::vector<int>& fds, std::vector<Readiness>& ready) override
    {
        ready.assign(fds.size(), Idle);
        std::vector<HANDLE> handles {m_event};
        forget_unwatched(fds);
        // A socket with data already waiting is ready now: its event fired before, when
        // the first datagram came, and a receive that left more behind set it again.
        bool any_ready = false;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] == -1)
                continue;
            WSAEVENT event = socket_event(fds[i]);
            if (event == WSA_INVALID_EVENT) {
                ready[i] = Invalid;
                any_ready = true;
                continue;
            }
            handles.push_back(event);
            if (readable(fds[i])) {
                ready[i] = Readable;
                any_ready = true;
            }
        }
        if (any_ready)
            timeout = 0;
        // The input already in the queue counts too (MWMO_INPUTAVAILABLE), not only new input.
        DWORD r = MsgWaitForMultipleObjectsEx(DWORD(handles.size()), handles.data(),
                                              timeout < 0 ? INFINITE : DWORD(timeout), QS_ALLINPUT,
                                              MWMO_INPUTAVAILABLE);
        bool messages = r == WAIT_OBJECT_0 + handles.size() || GetQueueStatus(QS_ALLINPUT) != 0;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] == -1) {
                if (messages)
                    ready[i] = Readable;
            } else if (ready[i] == Idle) {
                WSAResetEvent(m_sockets[fds[i]]);
                if (readable(fds[i]))
                    ready[i] = Readable;
            }
        }
    }

private:
    static bool readable(int fd)
    {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(SOCKET(fd), &set);
        timeval now {0, 0};
        return select(0, &set, nullptr, nullptr, &now) == 1;
    }

    WSAEVENT socket_event(int fd)
    {
        auto it = m_sockets.find(fd);
        if (it != m_sockets.end())
            return it->second;
        WSAEVENT event = WSACreateEvent();
        if (event == WSA_INVALID_EVENT)
            return event;
        if (WSAEventSelect(SOCKET(fd), event, FD_READ | FD_CLOSE) != 0) {
            WSACloseEvent(event);
            return WSA_INVALID_EVENT;
        }
        m_sockets[fd] = event;
        return event;
    }

    // Sockets no longer watched (closed, perhaps, and their number used again).
    void forget_unwatched(const std::vector<int>& fds)
    {
        for (auto it = m_sockets.begin(); it != m_sockets.end();) {
            bool watched = false;
            for (int fd : fds)
                watched = watched || fd == it->first;
            if (watched) {
                ++it;
            } else {
                WSACloseEvent(it->second);
                it = m_sockets.erase(it);
            }
        }
    }

    HANDLE m_event;
    std::map<int, WSAEVENT> m_sockets;
};

} // namespace

std::unique_ptr<LoopWait> LoopWait::make()
{
    return std::make_unique<MessageWait>();
}

} // namespace platform
