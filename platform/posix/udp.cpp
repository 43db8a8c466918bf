#include "platform/udp.h"

#include "../src/socket_address.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::optional<SocketAddress> parse_ipv4(const std::string& host, uint16_t port)
{
    in_addr a {};
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1)
        return SocketAddress {ntohl(a.s_addr), port};
    return std::nullopt;
}

namespace socket_system {

std::optional<uint32_t> look_up_ipv4(const std::string& host, std::string* error)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0 || !list) {
        *error = ::gai_strerror(rc ? rc : EAI_NONAME);
        if (list)
            ::freeaddrinfo(list);
        return std::nullopt;
    }
    uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(list);
    return address;
}

} // namespace socket_system

std::unique_ptr<UdpSocket> UdpSocket::open(uint16_t port, std::string* error)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("cannot make a UDP socket: ") + std::strerror(errno);
        return nullptr;
    }
    sockaddr_in sin {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_ANY);
    sin.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) {
        if (error)
            *error = "cannot bind UDP port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<UdpSocket>(new UdpSocket(fd));
}

UdpSocket::~UdpSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

uint16_t UdpSocket::local_port() const
{
    sockaddr_in sin {};
    socklen_t len = sizeof sin;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sin), &len) != 0)
        return 0;
    return ntohs(sin.sin_port);
}

bool UdpSocket::send_to(const SocketAddress& to, std::span<const uint8_t> bytes)
{
    sockaddr_in sin {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(to.address);
    sin.sin_port = htons(to.port);
    ssize_t n;
    do
        n = ::sendto(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(bytes.size());
}

std::optional<std::size_t> UdpSocket::receive_from(std::span<uint8_t> buffer, SocketAddress* from)
{
    // A refused earlier send comes back as an error on a later receive: skip those.
    for (int tries = 0; tries < 16; ++tries) {
        sockaddr_in sin {};
        socklen_t len = sizeof sin;
        ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&sin), &len);
        if (n >= 0) {
            if (from)
                *from = SocketAddress {ntohl(sin.sin_addr.s_addr), ntohs(sin.sin_port)};
            return std::size_t(n);
        }
        if (errno != EINTR && errno != ECONNREFUSED)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform
