#pragma once
// Messages between processes of one user on this machine, by a name they agree on: an
// abstract Unix socket of the sequenced-packet kind on Linux, so each send arrives whole
// and a peer that ends is seen at once. Each user has names of their own, and only that
// user's processes are let in. There is none on Windows: open and connect fail there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

class LocalConnection {
public:
    // To the listener of that name. Null, with the reason, when there is none (yet), or
    // it belongs to another user.
    static std::unique_ptr<LocalConnection> connect(const std::string& name, std::string* error);
    ~LocalConnection();
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    int fd() const { return m_fd; }
    // One message, whole or not at all; never waits (a peer that reads nothing loses it).
    bool send(std::span<const uint8_t> bytes);
    // One waiting message into buffer, cut to its size; its length. nullopt when nothing
    // waits; *closed then tells whether the other end has gone.
    std::optional<std::size_t> receive(std::span<uint8_t> buffer, bool* closed);

private:
    friend class LocalListener;
    explicit LocalConnection(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

class LocalListener {
public:
    // Takes the name. Null, with the reason, when another process holds it.
    static std::unique_ptr<LocalListener> open(const std::string& name, std::string* error);
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    int fd() const { return m_fd; }
    // A process that connected, or null when none waits (one of another user is turned away).
    std::unique_ptr<LocalConnection> accept();

private:
    explicit LocalListener(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace platform
