#include "platform/resolver.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

// What a lookup thread may still touch after the resolver is gone.
struct Resolver::Shared {
    std::mutex mutex;
    Loop* loop = nullptr; // null once the resolver is gone

    // From any thread: the answer runs on the loop thread, unless the resolver goes first.
    static void deliver(const std::shared_ptr<Shared>& shared, std::optional<SocketAddress> address,
                        std::string error, Answer answer)
    {
        std::lock_guard lock(shared->mutex);
        if (!shared->loop)
            return;
        shared->loop->post([shared, address, error = std::move(error), answer = std::move(answer)] {
            bool alive;
            {
                std::lock_guard lock(shared->mutex);
                alive = shared->loop != nullptr;
            }
            if (alive)
                answer(address, error);
        });
    }
};

Resolver::Resolver(Loop& loop, Lookup lookup)
    : m_shared(std::make_shared<Shared>())
    , m_lookup(std::move(lookup))
{
    m_shared->loop = &loop;
}

Resolver::~Resolver()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->loop = nullptr;
}

void Resolver::resolve(const std::string& host, uint16_t port, Answer answer)
{
    auto work = [shared = m_shared, lookup = m_lookup, host, port, answer]() {
        std::string error;
        std::optional<SocketAddress> address = lookup(host, port, &error);
        Shared::deliver(shared, address, std::move(error), answer);
    };
    try {
        // Detached: a lookup can block far longer than anyone should wait for it, and
        // it holds nothing but the shared part and its own copies.
        std::thread(std::move(work)).detach();
    } catch (const std::system_error& e) {
        Shared::deliver(m_shared, std::nullopt, "cannot look \"" + host + "\" up: " + e.what(), std::move(answer));
    }
}

} // namespace platform
