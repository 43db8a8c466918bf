// wayland_test_unplug_proxy NAME: a Wayland proxy on $XDG_RUNTIME_DIR/NAME for the tests
// under a headless sway, which can neither unplug an output nor take its wl_output away.
// Each client it accepts gets a connection of its own to $WAYLAND_DISPLAY; the bytes go
// through both ways unchanged, each file descriptor with the bytes it came with. On SIGUSR1
// every registry of every client is told that the wl_output advertised last is gone
// (wl_registry.global_remove), between two of the compositor's messages: to the clients
// that output is unplugged, though the compositor keeps it. SIGTERM ends the proxy.
//
// The socket appears once it listens and SIGUSR1 is handled, so a test waits for it.
#include "wire.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace {

// libwayland's limit of descriptors in one message.
constexpr size_t kMaxFds = 28;
// Beyond this many bytes waiting for the other side, the proxy reads no more from this one.
constexpr size_t kMaxQueued = 1 << 20;

struct Chunk {
    std::vector<uint8_t> bytes;
    std::vector<int> fds;
    size_t sent = 0;
};

void close_all(std::vector<int>& fds)
{
    for (int fd : fds)
        close(fd);
    fds.clear();
}

// One way of a client's pair: what came from `from`, framed, on its way to `to`.
struct Direction {
    int from = -1, to = -1;
    std::vector<uint8_t> in;   // the start of a message not whole yet
    std::vector<int> fds;      // descriptors not passed on yet, in the order they came
    std::deque<Chunk> out;
    size_t queued = 0;

    ~Direction()
    {
        close_all(fds);
        for (Chunk& c : out)
            close_all(c.fds);
    }

    void queue(std::vector<uint8_t> bytes, std::vector<int> fds_)
    {
        queued += bytes.size();
        out.push_back(Chunk {std::move(bytes), std::move(fds_)});
    }

    // The whole messages so far (their first `whole` bytes of in) and the descriptors
    // that came with them or before, at most kMaxFds to a send, each send with a byte
    // at least. Descriptors that find no byte yet wait for the next message.
    void pass_on(size_t whole)
    {
        size_t at = 0, fd = 0;
        while (at < whole) {
            const size_t n = std::min(kMaxFds, fds.size() - fd);
            const bool more = fds.size() - fd > n;
            const size_t bytes = more ? 1 : whole - at;
            queue(std::vector<uint8_t>(in.begin() + long(at), in.begin() + long(at + bytes)),
                  std::vector<int>(fds.begin() + long(fd), fds.begin() + long(fd + n)));
            at += bytes;
            fd += n;
        }
        fds.erase(fds.begin(), fds.begin() + long(fd));
        in.erase(in.begin(), in.begin() + long(whole));
    }

    // Sends what it can without blocking; false when the other side is gone.
    bool flush()
    {
        while (!out.empty()) {
            Chunk& c = out.front();
            iovec iov {c.bytes.data() + c.sent, c.bytes.size() - c.sent};
            msghdr msg {};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            alignas(cmsghdr) char control[CMSG_SPACE(kMaxFds * sizeof(int))];
            if (!c.fds.empty()) {
                msg.msg_control = control;
                msg.msg_controllen = CMSG_SPACE(c.fds.size() * sizeof(int));
                cmsghdr* h = CMSG_FIRSTHDR(&msg);
                h->cmsg_level = SOL_SOCKET;
                h->cmsg_type = SCM_RIGHTS;
                h->cmsg_len = CMSG_LEN(c.fds.size() * sizeof(int));
                std::memcpy(CMSG_DATA(h), c.fds.data(), c.fds.size() * sizeof(int));
            }
            const ssize_t n = sendmsg(to, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            // The descriptors went with the first of the bytes sent.
            close_all(c.fds);
            c.sent += size_t(n);
            queued -= size_t(n);
            if (c.sent == c.bytes.size())
                out.pop_front();
        }
        return true;
    }

    // Reads what is there and frames it; false at the end of the stream or on bad data.
    template <class On>
    bool read(On&& on)
    {
        uint8_t buffer[wire::kMaxMessage];
        iovec iov {buffer, sizeof buffer};
        alignas(cmsghdr) char control[CMSG_SPACE(kMaxFds * sizeof(int))];
        msghdr msg {};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(from, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        for (cmsghdr* h = CMSG_FIRSTHDR(&msg); h; h = CMSG_NXTHDR(&msg, h)) {
            if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const size_t first = fds.size();
            fds.resize(first + count);
            std::memcpy(fds.data() + first, CMSG_DATA(h), count * sizeof(int));
        }
        if (n == 0 || (msg.msg_flags & MSG_CTRUNC))
            return false;
        in.insert(in.end(), buffer, buffer + n);
        const long whole = wire::frame(in.data(), in.size(), on);
        if (whole < 0)
            return false;
        pass_on(size_t(whole));
        return true;
    }
};

struct Pair {
    int client, server;
    Direction up, down; // client to compositor, compositor to client
    wire::Watch watch;

    Pair(int client_, int server_) : client(client_), server(server_)
    {
        up.from = down.to = client;
        up.to = down.from = server;
    }
    ~Pair()
    {
        close(client);
        close(server);
    }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;
};

std::string socket_path(const char* runtime, const char* name)
{
    return name[0] == '/' ? name : std::string(runtime) + "/" + name;
}

bool fill_address(sockaddr_un& address, const std::string& path)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int connect_to(const std::string& path)
{
    sockaddr_un address;
    if (!fill_address(address, path))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Listens on path; the socket shows there only once it listens, so that a client that
// finds it can connect.
int listen_on(const std::string& path)
{
    const std::string pending = path + ".new";
    sockaddr_un address;
    if (!fill_address(address, pending))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    unlink(pending.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0
        || rename(pending.c_str(), path.c_str()) != 0) {
        unlink(pending.c_str());
        close(fd);
        return -1;
    }
    return fd;
}

void unplug(std::list<Pair>& pairs, wire::Outputs& outputs)
{
    if (outputs.empty()) {
        std::fprintf(stderr, "wayland_test_unplug_proxy: no wl_output to unplug\n");
        return;
    }
    const uint32_t name = outputs.back();
    outputs.pop_back();
    size_t told = 0;
    for (Pair& p : pairs)
        for (uint32_t registry : p.watch.registries) {
            p.down.queue(wire::global_remove(registry, name), {});
            ++told;
        }
    std::fprintf(stderr, "wayland_test_unplug_proxy: wl_output %u unplugged for %zu registries\n", name, told);
}

} // namespace

int main(int argc, char** argv)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (argc != 2 || !*argv[1] || std::strchr(argv[1], '/')) {
        std::fprintf(stderr, "usage: wayland_test_unplug_proxy NAME (a socket in $XDG_RUNTIME_DIR)\n");
        return 2;
    }
    if (!runtime || !*runtime) {
        std::fprintf(stderr, "wayland_test_unplug_proxy: XDG_RUNTIME_DIR is not set\n");
        return 2;
    }
    const std::string upstream = socket_path(runtime, display && *display ? display : "wayland-0");
    const std::string path = socket_path(runtime, argv[1]);
    if (upstream == path) {
        std::fprintf(stderr, "wayland_test_unplug_proxy: %s is the compositor's own socket\n", path.c_str());
        return 2;
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    const int listener = signal_fd < 0 ? -1 : listen_on(path);
    if (listener < 0) {
        std::fprintf(stderr, "wayland_test_unplug_proxy: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }

    std::list<Pair> pairs;
    wire::Outputs outputs;
    std::vector<pollfd> polled;
    for (;;) {
        polled.assign({{signal_fd, POLLIN, 0}, {listener, POLLIN, 0}});
        for (Pair& p : pairs) {
            const short client = short((p.up.queued < kMaxQueued ? POLLIN : 0) | (p.down.out.empty() ? 0 : POLLOUT));
            const short server = short((p.down.queued < kMaxQueued ? POLLIN : 0) | (p.up.out.empty() ? 0 : POLLOUT));
            polled.push_back({p.client, client, 0});
            polled.push_back({p.server, server, 0});
        }
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("wayland_test_unplug_proxy: poll");
            break;
        }

        if (polled[0].revents) {
            signalfd_siginfo info;
            bool end = false;
            while (::read(signal_fd, &info, sizeof info) == ssize_t(sizeof info)) {
                if (info.ssi_signo == SIGUSR1)
                    unplug(pairs, outputs);
                else
                    end = true;
            }
            if (end)
                break;
        }
        if (polled[1].revents & POLLIN) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client >= 0) {
                const int server = connect_to(upstream);
                if (server < 0) {
                    std::fprintf(stderr, "wayland_test_unplug_proxy: cannot reach %s: %s\n", upstream.c_str(), std::strerror(errno));
                    close(client);
                } else {
                    pairs.emplace_back(client, server);
                }
            }
        }

        // The pairs polled are the first ones of the list, in its order: those accepted
        // just now come after them.
        size_t i = 2;
        for (auto it = pairs.begin(); i < polled.size(); i += 2) {
            Pair& p = *it;
            const short client = polled[i].revents, server = polled[i + 1].revents;
            bool alive = true;
            if (client & POLLIN)
                alive = p.up.read([&](const wire::Message& m) { p.watch.request(m); });
            if (alive && (server & POLLIN))
                alive = p.down.read([&](const wire::Message& m) { p.watch.event(m, outputs); });
            // Hung up with nothing left to read (or not read, the other side being full).
            const auto gone = [](short revents) { return (revents & (POLLHUP | POLLERR)) && !(revents & POLLIN); };
            if (gone(client) || gone(server))
                alive = false;
            // What came before an end still goes to the other side, as far as it takes it.
            const bool up = p.up.flush(), down = p.down.flush();
            if (alive && up && down)
                ++it;
            else
                it = pairs.erase(it);
        }
    }
    unlink(path.c_str());
    return 0;
}
