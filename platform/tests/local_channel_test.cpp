#include "platform/local_channel.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;

namespace {

std::string TestName(const char* what)
{
    return std::string("platform-test ") + what + " " + std::to_string(getpid());
}

std::optional<std::vector<uint8_t>> Receive(LocalConnection& connection, bool* closed)
{
    uint8_t buffer[64];
    auto n = connection.receive(buffer, closed);
    if (!n)
        return std::nullopt;
    return std::vector<uint8_t>(buffer, buffer + *n);
}

} // namespace

// One process holds a name; the next finds it taken and connects instead; messages keep
// their bounds both ways, and the end of either side is seen by the other.
TEST(LocalChannel, OneHoldsTheNameOthersConnect)
{
    const std::string name = TestName("meet");
    std::string error;
    EXPECT_FALSE(LocalConnection::connect(name, &error)) << "nobody holds it yet";
    EXPECT_FALSE(error.empty());
    auto listener = LocalListener::open(name, &error);
    ASSERT_TRUE(listener) << error;
    EXPECT_FALSE(LocalListener::open(name, &error)) << "taken";
    EXPECT_FALSE(listener->accept()) << "nobody waits";

    auto client = LocalConnection::connect(name, &error);
    ASSERT_TRUE(client) << error;
    auto server = listener->accept();
    ASSERT_TRUE(server);

    bool closed = true;
    EXPECT_FALSE(Receive(*server, &closed));
    EXPECT_FALSE(closed) << "nothing yet, but still there";
    ASSERT_TRUE(client->send(std::vector<uint8_t> {1, 2, 3}));
    ASSERT_TRUE(client->send(std::vector<uint8_t> {4}));
    EXPECT_EQ(Receive(*server, &closed), (std::vector<uint8_t> {1, 2, 3}));
    EXPECT_EQ(Receive(*server, &closed), (std::vector<uint8_t> {4}));
    ASSERT_TRUE(server->send(std::vector<uint8_t> {9, 9}));
    EXPECT_EQ(Receive(*client, &closed), (std::vector<uint8_t> {9, 9}));

    // What was sent before the end still arrives, then the end.
    ASSERT_TRUE(client->send(std::vector<uint8_t> {5}));
    client.reset();
    EXPECT_EQ(Receive(*server, &closed), (std::vector<uint8_t> {5}));
    EXPECT_FALSE(Receive(*server, &closed));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(server->send(std::vector<uint8_t> {6})) << "nobody there";

    // The holder's end frees the name for the next one.
    listener.reset();
    EXPECT_TRUE(LocalListener::open(name, &error)) << error;
}
