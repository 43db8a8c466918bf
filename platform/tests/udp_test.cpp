/*
 * Tests UDP sockets over the loopback address, with real datagrams between sockets in the same
 * process, and the lookup of IPv4 names. Receiving does not block, so the tests first wait until a
 * socket is readable. Ports are chosen by the system, which avoids clashes with other programs.
 */
#include "platform/udp.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

using namespace platform;

namespace {
// Waits up to two seconds. A result of 1 means the one descriptor is ready; a timeout (0) or an
// error (-1) gives false, so a lost datagram fails the test instead of hanging it.
bool wait_readable(int fd)
{
#ifdef _WIN32
    WSAPOLLFD p {SOCKET(fd), POLLRDNORM, 0};
    return WSAPoll(&p, 1, 2000) == 1;
#else
    pollfd p {fd, POLLIN, 0};
    return poll(&p, 1, 2000) == 1;
#endif
}
}

TEST(Udp, DatagramsOnLoopbackWithTheirFullLength)
{
    std::string error;
    auto a = UdpSocket::open(0, &error);
    ASSERT_TRUE(a) << error;
    auto b = UdpSocket::open(0, &error);
    ASSERT_TRUE(b) << error;
    // The address is a plain number with the first part highest: 0x7f000001 is 127.0.0.1.
    SocketAddress to_b {0x7f000001, b->local_port()};
    ASSERT_NE(to_b.port, 0);

    uint8_t buffer[12];
    SocketAddress from;
    EXPECT_FALSE(b->receive_from(buffer, &from)); // nothing waiting: no block

    // One datagram fills the 12-byte buffer exactly, one is longer and one is shorter. The
    // differing fill bytes tell them apart.
    std::vector<uint8_t> twelve(12, 7), twenty(20, 9), eight(8, 1);
    ASSERT_TRUE(a->send_to(to_b, twelve));
    ASSERT_TRUE(a->send_to(to_b, twenty));
    ASSERT_TRUE(a->send_to(to_b, eight));
    for (size_t expected : {12u, 20u, 8u}) {
        ASSERT_TRUE(wait_readable(b->fd()));
        auto n = b->receive_from(buffer, &from);
        ASSERT_TRUE(n);
#ifdef _WIN32
        // Winsock tells only that it was longer than the buffer
        EXPECT_EQ(*n, expected > sizeof buffer ? sizeof buffer + 1 : expected);
#else
        EXPECT_EQ(*n, expected); // longer than the buffer: its true length
#endif
        EXPECT_EQ(from.address, 0x7f000001u);
        EXPECT_EQ(from.port, a->local_port());
    }
    // The last datagram was eight bytes of 1, so the buffer holds its data and not that of the one
    // before.
    EXPECT_EQ(buffer[0], 1);
}

TEST(Udp, ASendToAClosedPortLeavesTheSocketWorking)
{
    // The port unreachable answer must not make the next receive fail (Windows reports it
    // as a reset of the socket unless told not to).
    std::string error;
    auto a = UdpSocket::open(0, &error);
    ASSERT_TRUE(a) << error;
    uint16_t closed = 0;
    {
        auto gone = UdpSocket::open(0, &error);
        ASSERT_TRUE(gone) << error;
        // Only the number outlives this block; the socket closes at its end, which leaves a port
        // where nobody listens.
        closed = gone->local_port();
    }
    std::vector<uint8_t> twelve(12, 3);
    // The results are not checked, since only the receive further down matters.
    a->send_to({0x7f000001, closed}, twelve);
    a->send_to({0x7f000001, closed}, twelve);
    auto b = UdpSocket::open(0, &error);
    ASSERT_TRUE(b) << error;
    ASSERT_TRUE(b->send_to({0x7f000001, a->local_port()}, twelve));
    ASSERT_TRUE(wait_readable(a->fd()));
    uint8_t buffer[12];
    SocketAddress from;
    auto n = a->receive_from(buffer, &from);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 12u);
    EXPECT_EQ(from.port, b->local_port());
}

TEST(Udp, PortInUseSaysWhy)
{
    std::string error;
    auto a = UdpSocket::open(0, &error);
    ASSERT_TRUE(a);
    // The port is still held by a, so opening it again must fail, and the message must name the
    // port.
    EXPECT_FALSE(UdpSocket::open(a->local_port(), &error));
    EXPECT_NE(error.find(std::to_string(a->local_port())), std::string::npos);
}

TEST(Udp, Resolve)
{
    std::string error;
    auto dotted = resolve_ipv4("10.1.2.3", 15878, &error);
    ASSERT_TRUE(dotted);
    EXPECT_EQ(dotted->address, 0x0a010203u);
    EXPECT_EQ(dotted->to_string(), "10.1.2.3:15878");
    auto local = resolve_ipv4("localhost", 1, &error);
    ASSERT_TRUE(local) << error;
    // Accepts any address in 127.x.x.x, as the hosts file may map localhost to another one than
    // 127.0.0.1.
    EXPECT_EQ(local->address >> 24, 127u);
    // The .invalid ending is reserved and never resolves, so this fails with or without a network.
    EXPECT_FALSE(resolve_ipv4("no-such-host.invalid", 1, &error));
    EXPECT_NE(error.find("no-such-host.invalid"), std::string::npos);
    EXPECT_FALSE(resolve_ipv4("", 1, &error));
}
