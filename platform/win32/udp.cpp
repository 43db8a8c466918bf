// UDP through Winsock: the same datagram socket as on Linux, non-blocking, watched by the
// loop (loop_wait.cpp waits on it with WSAEventSelect).
#include "platform/udp.h"

#include "../src/socket_address.h"
#include "wide.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>

namespace platform {

namespace {

// Winsock is started once for the process and stays up.
bool winsock_ready(std::string* error)
{
    static int result = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (result != 0 && error)
        *error = "Winsock is not available: " + win32::error_text(DWORD(result));
    return result == 0;
}

std::string socket_error(int code)
{
    return win32::error_text(DWORD(code));
}

} // namespace

std::optional<SocketAddress> parse_ipv4(const std::string& host, uint16_t port)
{
    in_addr a {};
    if (!host.empty() && ::inet_pton(AF_INET, host.c_str(), &a) == 1)
        return SocketAddress {ntohl(a.s_addr), port};
    return std::nullopt;
}

namespace socket_system {

std::optional<uint32_t> look_up_ipv4(const std::string& host, std::string* error)
{
    if (!winsock_ready(error))
        return std::nullopt;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0 || !list) {
        *error = socket_error(rc ? rc : WSAHOST_NOT_FOUND);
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
    if (!winsock_ready(error))
        return nullptr;
    SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        if (error)
            *error = "cannot make a UDP socket: " + socket_error(WSAGetLastError());
        return nullptr;
    }
    // Without this, a datagram sent to a port where nobody listens makes a later receive
    // fail with WSAECONNRESET, as if the socket were broken.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    u_long nonblocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonblocking);
    sockaddr_in sin {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_ANY);
    sin.sin_port = htons(port);
    // Exclusive, as a port of its own: a second saver cannot take it over.
    BOOL exclusive = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    if (::bind(s, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0) {
        if (error)
            *error = "cannot bind UDP port " + std::to_string(port) + ": " + socket_error(WSAGetLastError());
        ::closesocket(s);
        return nullptr;
    }
    // The loop keeps descriptors as int; socket handles are small numbers that fit.
    return std::unique_ptr<UdpSocket>(new UdpSocket(int(s)));
}

UdpSocket::~UdpSocket()
{
    if (m_fd >= 0)
        ::closesocket(SOCKET(m_fd));
}

uint16_t UdpSocket::local_port() const
{
    sockaddr_in sin {};
    int len = sizeof sin;
    if (::getsockname(SOCKET(m_fd), reinterpret_cast<sockaddr*>(&sin), &len) != 0)
        return 0;
    return ntohs(sin.sin_port);
}

bool UdpSocket::send_to(const SocketAddress& to, std::span<const uint8_t> bytes)
{
    sockaddr_in sin {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(to.address);
    sin.sin_port = htons(to.port);
    int n = ::sendto(SOCKET(m_fd), reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 0,
                     reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    return n == int(bytes.size());
}

std::optional<std::size_t> UdpSocket::receive_from(std::span<uint8_t> buffer, SocketAddress* from)
{
    for (int tries = 0; tries < 16; ++tries) {
        sockaddr_in sin {};
        int len = sizeof sin;
        int n = ::recvfrom(SOCKET(m_fd), reinterpret_cast<char*>(buffer.data()), int(buffer.size()), 0,
                           reinterpret_cast<sockaddr*>(&sin), &len);
        int code = n < 0 ? WSAGetLastError() : 0;
        if (n >= 0 || code == WSAEMSGSIZE) {
            if (from)
                *from = SocketAddress {ntohl(sin.sin_addr.s_addr), ntohs(sin.sin_port)};
            // A datagram longer than the buffer is cut and its rest dropped; Winsock does
            // not tell its length, only that it was longer.
            return n >= 0 ? std::size_t(n) : buffer.size() + 1;
        }
        // A refused earlier send, should the system report one anyway: skip it.
        if (code != WSAECONNRESET && code != WSAEINTR)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform
