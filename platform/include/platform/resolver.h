#pragma once
// Name lookups that never hold the loop: each runs on a thread of its own, and its answer
// comes back to the loop thread as posted work. A name server that does not answer then
// delays only the answer.

#include "platform/loop.h"
#include "platform/udp.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Resolver {
public:
    // How a name becomes an address (resolve_ipv4, or a stand-in in tests). It may block.
    using Lookup = std::function<std::optional<SocketAddress>(const std::string& host, uint16_t port,
                                                              std::string* error)>;
    // Runs on the loop thread: the address, or nullopt with the reason.
    using Answer = std::function<void(std::optional<SocketAddress> address, const std::string& error)>;

    explicit Resolver(Loop& loop, Lookup lookup = resolve_ipv4);
    // Never waits: lookups still running end on their own threads, and their answers are
    // dropped.
    ~Resolver();
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    // From the loop thread. `answer` runs there later, unless the resolver is gone by then.
    void resolve(const std::string& host, uint16_t port, Answer answer);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    Lookup m_lookup;
};

} // namespace platform
