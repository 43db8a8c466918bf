#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

// An IPv4 address and port; address in host byte order (127.0.0.1 is 0x7f000001).
struct SocketAddress {
    uint32_t address = 0;
    uint16_t port = 0;
    std::string to_string() const;
    friend bool operator==(const SocketAddress&, const SocketAddress&) = default;
};

// A dotted address as it is; nullopt for anything else (a name, to be looked up).
std::optional<SocketAddress> parse_ipv4(const std::string& host, uint16_t port);

// A dotted address is taken as it is; a name is looked up (blocking: see resolver.h). nullopt, with the
// reason in *error, when it does not resolve.
std::optional<SocketAddress> resolve_ipv4(const std::string& host, uint16_t port, std::string* error);

// A non-blocking UDP socket; watch fd() with Loop::watch_readable.
class UdpSocket {
public:
    // Bound to `port` on every local address. Null, with the reason in *error, on failure.
    static std::unique_ptr<UdpSocket> open(uint16_t port, std::string* error);
    ~UdpSocket();

    int fd() const { return m_fd; }
    // The bound port (the one the system chose when opened with port 0).
    uint16_t local_port() const;
    bool send_to(const SocketAddress& to, std::span<const uint8_t> bytes);
    // One datagram into `buffer`; its full length (which may exceed the buffer: the rest is
    // dropped; Winsock tells only that it was longer, as the buffer's size + 1) and the
    // sender. nullopt when nothing is waiting.
    std::optional<std::size_t> receive_from(std::span<uint8_t> buffer, SocketAddress* from);

private:
    explicit UdpSocket(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace platform
