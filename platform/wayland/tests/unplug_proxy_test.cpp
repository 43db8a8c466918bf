// wayland_test_unplug_proxy between a client and a stand-in compositor, both plain sockets
// of the test: bytes and descriptors pass through in order, an unplug lands between two
// whole messages, and a bad or ended stream closes its pair only.
#include "wire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Builds Wayland messages by hand, writes them into one end of a proxied connection and compares
// what comes out at the other. The fixture listens as the compositor before it spawns the proxy,
// then waits for the proxy's own socket. Tests open pairs with connect_client, write with send_all
// and collect in a Received, which keeps growing over several receive calls. SIGUSR1 asks the
// proxy for an unplug; SIGTERM at the end must make it exit with status 0.
extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
// Bounds a single wait, not a whole test: a silent proxy gives a failed check instead of a hang.
constexpr auto kPatience = std::chrono::seconds(10);

// The size in the upper half of the second word counts the 8-byte header: message(3, 2, {7}) is 12
// bytes long and its second word is 12 << 16 | 2.
Bytes message(uint32_t object, uint32_t opcode, const std::vector<uint32_t>& args)
{
    std::vector<uint32_t> words {object, uint32_t(8 + 4 * args.size()) << 16 | opcode};
    words.insert(words.end(), args.begin(), args.end());
    Bytes bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// wl_registry.global(name, interface, version)
Bytes global(uint32_t registry, uint32_t name, const std::string& interface)
{
    // The length word counts the NUL, so "wl_output" gives 10, which is what Watch::event compares
    // with.
    std::vector<uint32_t> args {name, uint32_t(interface.size() + 1)};
    // The string with its NUL, padded to whole words.
    std::string padded = interface;
    // Adding 4 before rounding down leaves room for the NUL: 9 characters become 12 bytes, 11 also
    // 12, and 12 become 16.
    padded.resize((interface.size() + 4) & ~size_t(3), '\0');
    std::vector<uint32_t> text(padded.size() / 4);
    std::memcpy(text.data(), padded.data(), padded.size());
    args.insert(args.end(), text.begin(), text.end());
    args.push_back(1);
    return message(registry, 0, args);
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One sendmsg carries everything, so the descriptors travel with these very bytes. The caller
// keeps its own descriptors and still has to close them. Returns void because ASSERT_EQ needs
// that; callers wrap it to stop on failure.
void send_all(int fd, const Bytes& bytes, const std::vector<int>& fds = {})
{
    iovec iov {const_cast<uint8_t*>(bytes.data()), bytes.size()};
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Room for 28 descriptors, so callers must not pass more. The alignment lets the buffer be
    // accessed as a cmsghdr.
    alignas(cmsghdr) char control[CMSG_SPACE(28 * sizeof(int))];
    if (!fds.empty()) {
        msg.msg_control = control;
        // CMSG_SPACE includes the trailing padding, while cmsg_len below must leave it out or the
        // padding would count as descriptors.
        msg.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
        cmsghdr* h = CMSG_FIRSTHDR(&msg);
        h->cmsg_level = SOL_SOCKET;
        h->cmsg_type = SCM_RIGHTS;
        h->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
        std::memcpy(CMSG_DATA(h), fds.data(), fds.size() * sizeof(int));
    }
    // With MSG_NOSIGNAL a closed peer fails this check instead of killing the test with SIGPIPE. A
    // short write fails it too.
    ASSERT_EQ(sendmsg(fd, &msg, MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// What arrives on fd until `size` bytes are there, the stream ends, or patience runs out.
struct Received {
    Bytes bytes;
    std::vector<int> fds;
    bool ended = false;
    // Owns the descriptors that arrived, so pass a Received by reference: a copy would close the
    // same numbers a second time.
    ~Received()
    {
        for (int fd : fds)
            close(fd);
    }
};

// The size is a total including what got already holds: with 12 bytes there, 24 waits for 12 more.
// It can overshoot, since a read takes whatever is queued. Running out of time returns quietly
// with ended still false, and the caller's comparison reports it.
void receive(int fd, size_t size, Received& got)
{
    // One deadline for the whole call, so a slow trickle of bytes cannot extend it.
    const auto deadline = Clock::now() + kPatience;
    while (got.bytes.size() < size && !got.ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0)
            return;
        uint8_t buffer[8192];
        iovec iov {buffer, sizeof buffer};
        alignas(cmsghdr) char control[CMSG_SPACE(64 * sizeof(int))];
        msghdr msg {};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
        // An error such as a connection reset counts as an end too, since a peer that closes with
        // unread data can cause one.
        if (n <= 0) {
            got.ended = true;
            return;
        }
        for (cmsghdr* h = CMSG_FIRSTHDR(&msg); h; h = CMSG_NXTHDR(&msg, h)) {
            // cmsg_len includes the control header, so that is taken off before counting.
            const size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const size_t first = got.fds.size();
            got.fds.resize(first + count);
            std::memcpy(got.fds.data() + first, CMSG_DATA(h), count * sizeof(int));
        }
        got.bytes.insert(got.bytes.end(), buffer, buffer + n);
    }
}

// SIZE_MAX is never reached, so this reads and discards until the stream ends or patience runs
// out; only the former gives true.
bool ends(int fd)
{
    Received got;
    receive(fd, SIZE_MAX, got);
    return got.ended;
}

// A passed descriptor gets a new number in the receiver, so identity is judged by device and
// inode. This tells two pipes apart, but not the two ends of one pipe.
bool same_file(int a, int b)
{
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

sockaddr_un address_of(const std::string& path)
{
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    // The last byte stays zero from the initializer, so the path is terminated even when cut to
    // fit.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

// The proxy on <dir>/proxy in front of a stand-in compositor listening on <dir>/compositor.
class UnplugProxy : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* build = std::getenv("SAVERS_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "SAVERS_BUILD_DIR is not set";
        char pattern[] = "/tmp/unplug-proxy-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // mkdtemp has filled in the pattern. Setting m_dir only now means that TearDown removes
        // nothing if this failed.
        m_dir = pattern;

        m_compositor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = address_of(m_dir + "/compositor");
        ASSERT_EQ(bind(m_compositor, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        // The backlog lets the proxy's connection complete before connect_client accepts it.
        ASSERT_EQ(listen(m_compositor, 8), 0);

        const std::string program = std::string(build) + "/tests/wayland_test_unplug_proxy";
        const std::string runtime = "XDG_RUNTIME_DIR=" + m_dir;
        // The child gets these two variables and nothing else of the test's environment.
        std::vector<std::string> env {runtime, "WAYLAND_DISPLAY=compositor"};
        // Points into the strings of env, which must stay unchanged until the spawn.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("proxy"), nullptr};
        ASSERT_EQ(posix_spawn(&m_proxy, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

        // The socket shows once the proxy listens.
        const auto deadline = Clock::now() + kPatience;
        struct stat st;
        while (stat((m_dir + "/proxy").c_str(), &st) != 0) {
            ASSERT_LT(Clock::now(), deadline) << "the proxy's socket did not appear";
            // WNOHANG gives 0 while the child runs, so a proxy that dies at start fails at once
            // and not after the full wait.
            ASSERT_EQ(waitpid(m_proxy, nullptr, WNOHANG), 0) << "the proxy ended";
            usleep(10000);
        }
    }

    // Runs even when SetUp stopped halfway, hence the guards. The proxy is reaped before its
    // directory goes, and dying from the signal itself counts as a failure.
    void TearDown() override
    {
        if (m_proxy > 0) {
            kill(m_proxy, SIGTERM);
            int status = 0;
            waitpid(m_proxy, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the proxy ended with " << status;
        }
        if (m_compositor >= 0)
            close(m_compositor);
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
    }

    // A client of the proxy, and the compositor's end of the connection the proxy made for it.
    struct Ends {
        int client = -1, compositor = -1;
        ~Ends()
        {
            if (client >= 0)
                close(client);
            if (compositor >= 0)
                close(compositor);
        }
    };
    // Pairs are matched by order of arrival alone, so connect one client at a time.
    void connect_client(Ends& e)
    {
        e.client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = address_of(m_dir + "/proxy");
        ASSERT_EQ(connect(e.client, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        // Polling first keeps accept4 from blocking forever when the proxy does not connect.
        pollfd p {m_compositor, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, int(std::chrono::milliseconds(kPatience).count())), 1) << "the proxy did not connect";
        e.compositor = accept4(m_compositor, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(e.compositor, 0);
    }

    std::string m_dir;
    int m_compositor = -1;
    pid_t m_proxy = -1;
};

TEST_F(UnplugProxy, PassesBytesAndDescriptorsBothWaysInOrder)
{
    Ends e;
    ASSERT_NO_FATAL_FAILURE(connect_client(e));
    int pipes[2][2];
    ASSERT_EQ(pipe(pipes[0]), 0);
    ASSERT_EQ(pipe(pipes[1]), 0);
    // A message with its descriptor, then one cut in two, the descriptor with its first half.
    const Bytes first = message(3, 2, {7}), second = message(4, 1, {1, 2, 3});
    ASSERT_NO_FATAL_FAILURE(send_all(e.client, first, {pipes[0][0]}));
    // Six of 20 bytes: the cut falls inside the header, in the word that holds the size.
    ASSERT_NO_FATAL_FAILURE(send_all(e.client, Bytes(second.begin(), second.begin() + 6), {pipes[1][0]}));
    ASSERT_NO_FATAL_FAILURE(send_all(e.client, Bytes(second.begin() + 6, second.end())));
    Received up;
    receive(e.compositor, first.size() + second.size(), up);
    EXPECT_EQ(up.bytes, join({first, second}));
    ASSERT_EQ(up.fds.size(), 2u);
    EXPECT_TRUE(same_file(up.fds[0], pipes[0][0]));
    EXPECT_TRUE(same_file(up.fds[1], pipes[1][0]));

    // The most one message carries, the other way.
    std::vector<int> many;
    // The two write ends alternate, so swapped neighbours would show.
    for (int i = 0; i < 28; ++i)
        many.push_back(pipes[i % 2][1]);
    const Bytes event = message(5, 0, {});
    ASSERT_NO_FATAL_FAILURE(send_all(e.compositor, event, many));
    Received down;
    receive(e.client, event.size(), down);
    EXPECT_EQ(down.bytes, event);
    ASSERT_EQ(down.fds.size(), many.size());
    for (size_t i = 0; i < many.size(); ++i)
        EXPECT_TRUE(same_file(down.fds[i], many[i])) << "descriptor " << i;
    for (auto& p : pipes) {
        close(p[0]);
        close(p[1]);
    }
}

TEST_F(UnplugProxy, UnplugTellsEveryRegistryOfTheLastOutputBetweenWholeMessages)
{
    Ends a, b;
    ASSERT_NO_FATAL_FAILURE(connect_client(a));
    ASSERT_NO_FATAL_FAILURE(connect_client(b));
    // a has two registries, b one; wl_output 9 is advertised to b, then 4 and 5 to a:
    // 5 is the last over all clients, and all three registries lose it.
    ASSERT_NO_FATAL_FAILURE(send_all(a.client, join({message(1, 1, {2}), message(1, 1, {6})})));
    ASSERT_NO_FATAL_FAILURE(send_all(b.client, message(1, 1, {3})));
    Received up_a, up_b;
    // Waiting here makes sure the proxy has seen the registry requests before globals arrive for
    // them.
    receive(a.compositor, 24, up_a);
    receive(b.compositor, 12, up_b);
    ASSERT_EQ(up_a.bytes.size(), 24u);
    ASSERT_EQ(up_b.bytes.size(), 12u);

    const Bytes to_b = join({global(3, 1, "wl_compositor"), global(3, 9, "wl_output")});
    ASSERT_NO_FATAL_FAILURE(send_all(b.compositor, to_b));
    Received down_b;
    // Reading b's events before a's are sent fixes the order of advertisement: 9, then 4, then 5.
    receive(b.client, to_b.size(), down_b);
    ASSERT_EQ(down_b.bytes, to_b);
    // An output that is not one (an interface that only starts so), one on an object that
    // is no registry, and the last output, then half a message.
    const Bytes to_a = join({global(2, 4, "wl_output"), global(2, 11, "wl_outputs"), global(8, 12, "wl_output"),
                             global(6, 5, "wl_output")});
    // 16 bytes, of which 10 go out now: the header and half an argument.
    const Bytes cut = message(20, 3, {1, 2});
    ASSERT_NO_FATAL_FAILURE(send_all(a.compositor, join({to_a, Bytes(cut.begin(), cut.begin() + 10)})));
    Received down_a;
    receive(a.client, to_a.size(), down_a);
    ASSERT_EQ(down_a.bytes, to_a);

    ASSERT_EQ(kill(m_proxy, SIGUSR1), 0);
    // Two removals of 12 bytes for a's two registries, one for b's. Half of the cut message passed
    // on early would break the comparison.
    receive(a.client, to_a.size() + 24, down_a);
    receive(b.client, to_b.size() + 12, down_b);
    EXPECT_EQ(down_a.bytes, join({to_a, wire::global_remove(2, 5), wire::global_remove(6, 5)}));
    EXPECT_EQ(down_b.bytes, join({to_b, wire::global_remove(3, 5)}));
    // The cut message comes whole after the removal.
    ASSERT_NO_FATAL_FAILURE(send_all(a.compositor, Bytes(cut.begin() + 10, cut.end())));
    receive(a.client, to_a.size() + 24 + cut.size(), down_a);
    EXPECT_EQ(Bytes(down_a.bytes.begin() + long(to_a.size() + 24), down_a.bytes.end()), cut);

    // The next unplug takes the output before it; one the compositor removed itself is
    // not one to unplug.
    ASSERT_NO_FATAL_FAILURE(send_all(b.compositor, message(3, 1, {9})));
    // 24 is the first unplug's removal plus this one. Waiting for it ensures that 9 is gone before
    // the signal, which leaves 4 as the last output.
    receive(b.client, to_b.size() + 24, down_b);
    ASSERT_EQ(kill(m_proxy, SIGUSR1), 0);
    receive(b.client, to_b.size() + 36, down_b);
    EXPECT_EQ(Bytes(down_b.bytes.begin() + long(to_b.size() + 24), down_b.bytes.end()), wire::global_remove(3, 4));
}

struct BadCase {
    const char* what;
    bool from_client;
    uint32_t size;
};

// GoogleTest finds this by argument lookup and prints the name instead of raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class BadSize : public UnplugProxy, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSize, ClosesThatPairOnly)
{
    Ends bad, good;
    ASSERT_NO_FATAL_FAILURE(connect_client(bad));
    ASSERT_NO_FATAL_FAILURE(connect_client(good));
    // Only a header is sent, so the proxy has to reject the size without waiting for a body.
    const uint32_t header[2] = {1, GetParam().size << 16};
    Bytes bytes(sizeof header);
    std::memcpy(bytes.data(), header, sizeof header);
    ASSERT_NO_FATAL_FAILURE(send_all(GetParam().from_client ? bad.client : bad.compositor, bytes));
    EXPECT_TRUE(ends(bad.client));
    EXPECT_TRUE(ends(bad.compositor));

    // The other pair still has to carry a message after the bad one closed.
    const Bytes ping = message(1, 0, {4});
    ASSERT_NO_FATAL_FAILURE(send_all(good.client, ping));
    Received got;
    receive(good.compositor, ping.size(), got);
    EXPECT_EQ(got.bytes, ping);
}

// 0, 4 and 7 are below the 8-byte header, 13 is no multiple of 4, 4100 is one word above
// kMaxMessage, and 0xffff is the most the field holds.
INSTANTIATE_TEST_SUITE_P(Sizes, BadSize,
                         ::testing::Values(BadCase {"client_none", true, 0}, BadCase {"client_below_header", true, 4},
                                           BadCase {"client_unaligned", true, 13},
                                           BadCase {"client_beyond_buffer", true, 4100},
                                           BadCase {"compositor_below_header", false, 7},
                                           BadCase {"compositor_beyond_buffer", false, 0xffff}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(UnplugProxy, AnEndOnEitherSideClosesThePair)
{
    // Both rounds use the same proxy, so the second also shows that it outlives a closed pair.
    for (bool client_ends : {true, false}) {
        Ends e;
        ASSERT_NO_FATAL_FAILURE(connect_client(e));
        // Bytes sent just before the end still arrive.
        const Bytes last = message(1, 1, {2});
        int& ender = client_ends ? e.client : e.compositor;
        const int other = client_ends ? e.compositor : e.client;
        ASSERT_NO_FATAL_FAILURE(send_all(ender, last));
        close(ender);
        // Resets the member through the reference, so that ~Ends does not close a number that may
        // be in use again.
        ender = -1;
        Received got;
        // Reads to the end of the stream, so stray bytes after the message would show as well.
        receive(other, SIZE_MAX, got);
        EXPECT_EQ(got.bytes, last) << (client_ends ? "client" : "compositor");
        EXPECT_TRUE(got.ended) << (client_ends ? "client" : "compositor");
    }
}

} // namespace
