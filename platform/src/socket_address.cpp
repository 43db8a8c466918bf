// Addresses as the savers write them, the same on every system; only the name lookup is
// the system's (socket_address.h).
#include "socket_address.h"

#include "platform/udp.h"

namespace platform {

std::string SocketAddress::to_string() const
{
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xff) + "." +
        std::to_string(address >> 8 & 0xff) + "." + std::to_string(address & 0xff) + ":" +
        std::to_string(port);
}

std::optional<SocketAddress> resolve_ipv4(const std::string& host, uint16_t port, std::string* error)
{
    if (auto dotted = parse_ipv4(host, port))
        return dotted;
    std::string why = "no such host";
    std::optional<uint32_t> address = host.empty() ? std::nullopt : socket_system::look_up_ipv4(host, &why);
    if (!address) {
        if (error)
            *error = "cannot resolve \"" + host + "\": " + why;
        return std::nullopt;
    }
    return SocketAddress {*address, port};
}

} // namespace platform
