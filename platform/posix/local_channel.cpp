/*
 * Passes messages between processes of one user on one machine, over sequenced-packet Unix
 * sockets, which keep each message's boundaries. The listener binds an address made from a name
 * and the user's id; a connecting process derives the same address from the same name. Both ends
 * compare the peer's user id with their own before they hand out a LocalConnection. The sockets
 * are non-blocking, so receiving and accepting return at once when nothing is waiting.
 */
#include "platform/local_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// The name in the abstract namespace (a leading NUL, nothing in the file system), with
// the user's id, so that each user's processes meet only each other.
socklen_t abstract_address(const std::string& name, sockaddr_un* address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    const std::string full = name + "." + std::to_string(::getuid());
    const size_t n = std::min(full.size(), sizeof address->sun_path - 1);
    std::memcpy(address->sun_path + 1, full.data(), n);
    // The length covers only the bytes used, because trailing NULs would count as part of an
    // abstract name. "kv" for user 1000 becomes "kv.1000": 2 + 1 + 7 = 10.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
}

// An abstract name has no file permissions, so the peer is checked instead, by the credentials the
// kernel recorded for it. A failed query counts as another user.
bool same_user(int fd)
{
    ucred cred {};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Reads errno, so it has to run before close(), which may overwrite it.
void set_error(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
}

// A socket of the kind, and the address of the name; -1 with the reason on failure.
int make_socket(const std::string& name, sockaddr_un* address, socklen_t* len, std::string* error)
{
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        set_error(error, "cannot make a local socket");
    *len = abstract_address(name, address);
    return fd;
}

} // namespace

std::unique_ptr<LocalConnection> LocalConnection::connect(const std::string& name, std::string* error)
{
    sockaddr_un address;
    socklen_t len;
    int fd = make_socket(name, &address, &len, error);
    if (fd < 0)
        return nullptr;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), len) != 0) {
        set_error(error, "cannot reach \"" + name + "\"");
        ::close(fd);
        return nullptr;
    }
    if (!same_user(fd)) {
        if (error)
            *error = "\"" + name + "\" belongs to another user";
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LocalConnection>(new LocalConnection(fd));
}

LocalConnection::~LocalConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LocalConnection::send(std::span<const uint8_t> bytes)
{
    // A packet goes whole or not at all: a full buffer gives false with nothing sent. MSG_NOSIGNAL
    // makes a vanished peer an error instead of a SIGPIPE.
    ssize_t n;
    do
        n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(bytes.size());
}

std::optional<std::size_t> LocalConnection::receive(std::span<uint8_t> buffer, bool* closed)
{
    *closed = false;
    // nullopt with *closed false means only that nothing is waiting yet; errors other than EAGAIN
    // count as closed. A packet longer than the buffer loses its tail.
    for (;;) {
        ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0)
            return std::size_t(n);
        if (n == 0) {
            // A sequenced-packet socket tells the end as a read of nothing.
            *closed = true;
            return std::nullopt;
        }
        if (errno == EINTR)
            continue;
        *closed = errno != EAGAIN && errno != EWOULDBLOCK;
        return std::nullopt;
    }
}

std::unique_ptr<LocalListener> LocalListener::open(const std::string& name, std::string* error)
{
    sockaddr_un address;
    socklen_t len;
    int fd = make_socket(name, &address, &len, error);
    if (fd < 0)
        return nullptr;
    // bind fails while another socket holds the name. The kernel frees an abstract name with its
    // socket, so a killed process leaves nothing to unlink.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), len) != 0 || ::listen(fd, 16) != 0) {
        set_error(error, "cannot take \"" + name + "\"");
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LocalListener>(new LocalListener(fd));
}

LocalListener::~LocalListener()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<LocalConnection> LocalListener::accept()
{
    // Connections from other users are closed and passed over, so null means that the queue is
    // empty or accept failed.
    for (;;) {
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return nullptr;
        }
        if (same_user(fd))
            return std::unique_ptr<LocalConnection>(new LocalConnection(fd));
        ::close(fd);
    }
}

} // namespace platform
