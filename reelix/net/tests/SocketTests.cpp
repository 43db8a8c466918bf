#include "net/HandoffSocket.h"

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"
#include "player/PlayerWnd.h"

#include "platform/headless.h"
#include "platform/rand15.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace reelix;

namespace {

std::unique_ptr<CAnimation> SmallAnimation()
{
    CAnimationContent content;
    content.nWidth = 20;
    content.nHeight = 10;
    content.palette.assign(256, 0xffffff00);
    content.frames.assign(2, std::vector<uint32_t>(200, 1));
    std::vector<uint8_t> bytes = WriteAnimation(content);
    CLocalMemBlock block;
    block.Alloc(bytes.size());
    std::memcpy(block.Lock(), bytes.data(), bytes.size());
    block.Unlock();
    auto animation = std::make_unique<CAnimation>();
    EXPECT_TRUE(animation->Load(&block));
    return animation;
}

// A name server that answers only when told to: until then every lookup hangs (for at
// most 10 s, so that a saver that waits for it fails the test instead of hanging it).
class SlowNameServer {
public:
    explicit SlowNameServer(std::optional<uint32_t> answer) : m(std::make_shared<State>())
    {
        m->answer = answer;
    }
    ~SlowNameServer()
    {
        Answer();
        std::unique_lock lock(m->mutex);
        m->changed.wait_for(lock, std::chrono::seconds(10), [&] { return m->nAnswered == m->nAsked; });
    }
    platform::Resolver::Lookup Lookup() const
    {
        return [m = m](const std::string&, uint16_t port, std::string* error) -> std::optional<platform::SocketAddress> {
            std::unique_lock lock(m->mutex);
            ++m->nAsked;
            m->changed.notify_all();
            m->changed.wait_for(lock, std::chrono::seconds(10), [&] { return m->bAnswering; });
            ++m->nAnswered;
            m->changed.notify_all();
            if (!m->answer) {
                *error = "no answer";
                return std::nullopt;
            }
            return platform::SocketAddress {*m->answer, port};
        };
    }
    void Answer()
    {
        std::lock_guard lock(m->mutex);
        m->bAnswering = true;
        m->changed.notify_all();
    }
    int Asked() const { std::lock_guard lock(m->mutex); return m->nAsked; }
    int Answered() const { std::lock_guard lock(m->mutex); return m->nAnswered; }
    // Waits (at most 10 s) until n lookups have been asked for, or answered.
    bool WaitAsked(int n) { return WaitFor(&State::nAsked, n); }
    bool WaitAnswered(int n) { return WaitFor(&State::nAnswered, n); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<uint32_t> answer;
        bool bAnswering = false;
        int nAsked = 0, nAnswered = 0;
    };
    bool WaitFor(int State::*count, int n)
    {
        std::unique_lock lock(m->mutex);
        return m->changed.wait_for(lock, std::chrono::seconds(10), [&] { return (*m).*count >= n; });
    }
    std::shared_ptr<State> m;
};

// The saver under test on one loopback port, a plain socket as its neighbour on another.
struct SocketTest : ::testing::Test {
    // Both sockets on ports the system chooses, so tests running side by side never share.
    uint16_t nSaverPort = 0; // known once Connect made the saver's socket
    uint16_t nPeerPort = 0;
    platform::HeadlessDisplay display {{320, 240}};
    std::unique_ptr<CAnimation> animation = SmallAnimation();
    CGlobals globals; // the socket's is closed after the window, before the display
    std::unique_ptr<CPlayerWnd> wnd;
    std::unique_ptr<platform::UdpSocket> peer;

    SocketTest()
    {
        globals.g_bBouncing = true;
        globals.g_bFast = true; // no timer: only the test's own Draw calls move the picture
        platform::srand15(3);
        std::string error;
        peer = platform::UdpSocket::open(0, &error);
        EXPECT_TRUE(peer) << error;
        if (peer)
            nPeerPort = peer->local_port();
        platform::WindowSpec window_spec;
        wnd = std::make_unique<CPlayerWnd>(display, *animation, window_spec, globals);
        EXPECT_TRUE(wnd->Start());
    }
    ~SocketTest() override
    {
        wnd.reset();
        globals.g_pSocket.reset();
    }

    void Connect(const std::string& left, const std::string& right,
                 platform::Resolver::Lookup lookup = platform::resolve_ipv4)
    {
        SetupHandoff(globals, display.loop(), *wnd, left, right, 0, nPeerPort, std::move(lookup));
        ASSERT_TRUE(globals.g_pSocket);
        nSaverPort = globals.g_pSocket->LocalPort();
    }
    // Pumps the loop until pred holds (at most 5 s).
    template <class Pred> bool PumpUntil(Pred pred)
    {
        for (int i = 0; i < 1000 && !pred(); ++i) {
            display.loop().pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }
    void ToLeftEdge()
    {
        CPlayerMotion& m = wnd->Motion();
        m.m_x = 2;
        m.m_y = m.m_nMaxY / 2.0;
        m.m_nHeading = 180;
    }
    platform::SocketAddress Saver() const { return {0x7f000001, nSaverPort}; }
    void SendToSaver(const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(peer->send_to(Saver(), bytes));
        for (int i = 0; i < 5; ++i)
            display.loop().pump();
    }
    void SendToSaver(const CHandoffMessage& message)
    {
        auto bytes = EncodeMessage(message);
        SendToSaver(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    // What the saver sent to the neighbour, if anything.
    std::optional<CHandoffMessage> Received()
    {
        uint8_t buffer[64];
        platform::SocketAddress from;
        for (int i = 0; i < 20; ++i) {
            if (auto n = peer->receive_from(buffer, &from))
                return DecodeMessage(std::span<const uint8_t>(buffer, std::min<size_t>(*n, sizeof buffer)));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(SocketTest, RightEdgeOffersThePictureAndBounces)
{
    Connect("", "127.0.0.1");
    CPlayerMotion& m = wnd->Motion();
    m.m_x = m.m_nMaxX - 3;
    m.m_y = m.m_nMaxY / 2.0;
    m.m_nHeading = 0;
    wnd->Draw();
    auto message = Received();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->nKind, kKindEnterLeft);
    EXPECT_EQ(message->nPosition, PositionCode(m.m_nMaxY / 2.0, m.m_nMaxY));
    EXPECT_EQ(message->nHeading, 0);
    EXPECT_EQ(m.m_x, m.m_nMaxX) << "bounces whether or not the neighbour takes it";
    EXPECT_TRUE(m.m_nHeading >= 170 || m.m_nHeading <= -171);
}

TEST_F(SocketTest, NoOfferToASideWithoutNeighbour)
{
    Connect("", "127.0.0.1");
    CPlayerMotion& m = wnd->Motion();
    m.m_x = 2;
    m.m_nHeading = 180;
    wnd->Draw();
    EXPECT_FALSE(Received());
}

TEST_F(SocketTest, ArrivalTakesOverThePictureAndIsAcknowledged)
{
    Connect("127.0.0.1", "");
    globals.g_bAway = true;
    SendToSaver(CHandoffMessage {kKindEnterRight, 32767, -185});
    CPlayerMotion& m = wnd->Motion();
    EXPECT_FALSE(globals.g_bAway);
    EXPECT_EQ(m.m_x, m.m_nMaxX - 1);
    EXPECT_NEAR(m.m_y, m.m_nMaxY / 2.0, 0.01);
    EXPECT_EQ(m.m_nHeading, 185);
    auto ack = Received();
    ASSERT_TRUE(ack);
    EXPECT_EQ(*ack, (CHandoffMessage {kKindAck, 32767, -185}));
}

// Both meet their shared edge at once: each takes the other's offer before the answer
// to its own comes. The neighbour hides its picture on our acknowledgement, so ours
// must stay, or both screens stay black for good. Also with one machine on both sides
// (two machines side by side, wrapping round), whichever edge the next offer leaves by.
TEST_F(SocketTest, CrossedOffersLeaveThePictureOnScreen)
{
    struct Case { const char* left; EEdge next; } cases[] = {{"", EEdge::Right}, {"127.0.0.1", EEdge::Left}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        globals.g_bAway = false;
        Connect(c.left, "127.0.0.1");
        CPlayerMotion& m = wnd->Motion();
        auto offerAt = [&](EEdge edge) {
            m.m_x = edge == EEdge::Left ? 2 : m.m_nMaxX - 3;
            m.m_y = m.m_nMaxY / 2.0;
            m.m_nHeading = edge == EEdge::Left ? 180 : 0;
            wnd->Draw();
            return Received();
        };
        auto offer = offerAt(EEdge::Right);
        ASSERT_TRUE(offer);
        SendToSaver(CHandoffMessage {kKindEnterRight, 32767, 180}); // the neighbour's own offer
        auto ack = Received();
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->nKind, kKindAck);
        SendToSaver(CHandoffMessage {kKindAck, offer->nPosition, offer->nHeading}); // its answer to ours
        EXPECT_FALSE(globals.g_bAway);

        // The next offer is acknowledged as usual.
        offer = offerAt(c.next);
        ASSERT_TRUE(offer);
        SendToSaver(CHandoffMessage {kKindAck, offer->nPosition, offer->nHeading});
        EXPECT_TRUE(globals.g_bAway);
        globals.g_pSocket.reset();
    }
}

// One forged datagram must not hide the picture: only the answer to the offer still
// outstanding counts (the cases in RouterTests), and it is not answered in turn.
TEST_F(SocketTest, OnlyTheAnswerToTheOutstandingOfferSendsThePictureAway)
{
    Connect("127.0.0.1", "");
    SendToSaver(CHandoffMessage {kKindAck, 1, 2});
    EXPECT_FALSE(globals.g_bAway) << "no offer yet";
    ToLeftEdge();
    wnd->Draw();
    auto offer = Received();
    ASSERT_TRUE(offer);
    SendToSaver(CHandoffMessage {kKindAck, offer->nPosition, offer->nHeading + 1});
    EXPECT_FALSE(globals.g_bAway) << "other fields";
    SendToSaver(CHandoffMessage {kKindAck, offer->nPosition, offer->nHeading});
    EXPECT_TRUE(globals.g_bAway);
    EXPECT_FALSE(Received());
}

TEST_F(SocketTest, ShortDatagramsAndStrangersChangeNothing)
{
    struct Case { const char* left; std::vector<uint8_t> bytes; } cases[] = {
        {"127.0.0.1", {1, 0, 0, 0, 0xff, 0x7f, 0, 0}},                 // 8 bytes
        {"127.0.0.1", std::vector<uint8_t>(13, 0)},                     // 13 bytes
        {"127.0.0.2", {1, 0, 0, 0, 0xff, 0x7f, 0, 0, 0, 0, 0, 0}},     // from a third address
    };
    for (const Case& c : cases) {
        globals.g_pSocket.reset();
        Connect(c.left, "");
        CPlayerMotion& m = wnd->Motion();
        m.m_x = 50;
        m.m_y = 60;
        m.m_nHeading = 33;
        SendToSaver(c.bytes);
        EXPECT_EQ(m.m_x, 50) << c.left << " " << c.bytes.size();
        EXPECT_EQ(m.m_y, 60);
        EXPECT_EQ(m.m_nHeading, 33);
        EXPECT_FALSE(globals.g_bAway);
        EXPECT_FALSE(Received()) << "no reply";
    }
}

TEST_F(SocketTest, StoppingHandsThePictureOn)
{
    Connect("", "127.0.0.1");
    wnd->Stop();
    EXPECT_FALSE(globals.g_pSocket);
    auto parting = Received();
    ASSERT_TRUE(parting);
    EXPECT_EQ(*parting, (CHandoffMessage {kKindEnterLeft, 32768, 0}));
}

TEST_F(SocketTest, StoppingWhileAwaySendsNothing)
{
    Connect("", "127.0.0.1");
    globals.g_bAway = true;
    wnd->Stop();
    EXPECT_FALSE(Received());
}

TEST_F(SocketTest, PortInUseMeansNoNetwork)
{
    SetupHandoff(globals, display.loop(), *wnd, "127.0.0.1", "", nPeerPort, nPeerPort);
    EXPECT_FALSE(globals.g_pSocket);
    EXPECT_TRUE(globals.g_strLeft.empty());
}

// A name server that does not answer holds nothing up: steps, offers, datagrams and the
// stop all go on at once, and the answer that comes after the stop is dropped.
TEST_F(SocketTest, NameLookupsNeverHoldTheLoop)
{
    SlowNameServer dns(0x7f000001);
    Connect("left.example", "", dns.Lookup());
    ASSERT_TRUE(dns.WaitAsked(1)) << "set-up asks for the name";
    CPlayerMotion& m = wnd->Motion();
    for (int i = 0; i < 5; ++i) {
        double x = m.m_x, y = m.m_y;
        wnd->Draw();
        EXPECT_TRUE(m.m_x != x || m.m_y != y) << "the picture moves while the name is looked up";
    }
    ToLeftEdge();
    wnd->Draw();
    EXPECT_EQ(m.m_x, 0) << "bounces";
    SendToSaver(CHandoffMessage {kKindAck, 1, 2});
    EXPECT_FALSE(globals.g_bAway) << "no address yet: nobody is the neighbour";
    EXPECT_EQ(dns.Asked(), 1) << "one lookup at a time";
    wnd->Stop();
    EXPECT_FALSE(globals.g_pSocket);
    EXPECT_EQ(dns.Answered(), 0) << "nothing waited for the name server";
    EXPECT_FALSE(Received()) << "no address known: no parting message";

    dns.Answer();
    ASSERT_TRUE(dns.WaitAnswered(1));
    for (int i = 0; i < 10; ++i)
        display.loop().pump(); // the late answer finds the socket gone
}

TEST_F(SocketTest, ALookedUpNeighbourGetsOffersAndItsDatagramsCount)
{
    SlowNameServer dns(0x7f000001);
    Connect("left.example", "", dns.Lookup());
    dns.Answer();
    ASSERT_TRUE(PumpUntil([&] { return globals.g_pSocket->Left().Known().has_value(); }));
    EXPECT_EQ(*globals.g_pSocket->Left().Known(), (platform::SocketAddress {0x7f000001, nPeerPort}));

    ToLeftEdge();
    wnd->Draw();
    auto offer = Received();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->nKind, kKindEnterRight);
    SendToSaver(CHandoffMessage {kKindAck, offer->nPosition, offer->nHeading});
    EXPECT_TRUE(globals.g_bAway);
    EXPECT_EQ(dns.Asked(), 1) << "a known address is not looked up again";
}

TEST_F(SocketTest, ANameThatDoesNotResolveIsAskedForAgainOnlyAfterAWhile)
{
    SlowNameServer dns(std::nullopt);
    dns.Answer();
    Connect("left.example", "", dns.Lookup());
    ASSERT_TRUE(PumpUntil([&] { return !globals.g_pSocket->Left().LookingUp(); }));
    EXPECT_FALSE(globals.g_pSocket->Left().Known());
    for (int i = 0; i < 3; ++i) {
        ToLeftEdge();
        wnd->Draw();
        SendToSaver(CHandoffMessage {kKindAck, 1, 2});
    }
    EXPECT_FALSE(globals.g_bAway);
    EXPECT_EQ(dns.Asked(), 1) << "edges and datagrams within " << CNeighbour::kRetryMs << " ms ask nobody";
}

namespace {

// The other end of the local channel, played by the test: a copy beside the saver, or
// the holder it joins.
struct Peer {
    std::unique_ptr<platform::LocalConnection> connection;
    bool Send(const CGroupPacket& packet) { return connection->send(EncodePacket(packet)); }
    // The next packet, pumping the saver's loop meanwhile (at most 2 s); nullopt when the
    // saver has gone.
    std::optional<CGroupPacket> Next(platform::Loop& loop)
    {
        for (int i = 0; i < 400; ++i) {
            loop.pump();
            uint8_t buffer[kMaxGroupPacket];
            bool bClosed = false;
            if (auto n = connection->receive(buffer, &bClosed))
                return DecodePacket(std::span<const uint8_t>(buffer, *n));
            if (bClosed)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
};

CGroupPacket Packet(CGroupPacket::EType type, ESide side = ESide::Left, CHandoffMessage message = {})
{
    CGroupPacket packet;
    packet.type = type;
    packet.side = side;
    packet.message = message;
    return packet;
}

} // namespace

// The first copy on a display holds the channel; a copy that joins to its right gets the
// picture at the holder's right edge, answers it over the channel, and offers it back.
TEST_F(SocketTest, TheHolderPassesThePictureToACopyBeside)
{
#ifdef _WIN32
    GTEST_SKIP() << "no local channel on Windows";
#endif
    const std::string group = "reelix test " + std::to_string(getpid());
    globals.g_pSocket = CHandoffSocket::Join(display.loop(), globals, wnd.get(), group, {0, 0}, "", "", nSaverPort,
                                                 nPeerPort);
    ASSERT_TRUE(globals.g_pSocket->Holder());
    EXPECT_FALSE(globals.g_pSocket->HasNeighbour(ESide::Right));

    Peer copy {platform::LocalConnection::connect(group, nullptr)};
    ASSERT_TRUE(copy.connection);
    CGroupPacket place = Packet(CGroupPacket::EType::Place);
    place.place = {1920, 0};
    ASSERT_TRUE(copy.Send(place));
    auto layout = copy.Next(display.loop());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->type, CGroupPacket::EType::Layout);
    EXPECT_TRUE(layout->bLeft);
    EXPECT_FALSE(layout->bRight);
    EXPECT_TRUE(globals.g_pSocket->HasNeighbour(ESide::Right));

    CPlayerMotion& m = wnd->Motion();
    m.m_x = m.m_nMaxX - 3;
    m.m_y = m.m_nMaxY / 2.0;
    m.m_nHeading = 0;
    wnd->Draw();
    auto offer = copy.Next(display.loop());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->type, CGroupPacket::EType::Deliver);
    EXPECT_EQ(offer->side, ESide::Left);
    EXPECT_EQ(offer->message.nKind, kKindEnterLeft);
    EXPECT_FALSE(Received()) << "no network neighbour: nothing goes out";
    ASSERT_TRUE(copy.Send(Packet(CGroupPacket::EType::Send, ESide::Left, {kKindAck, 1, 2})));
    ASSERT_TRUE(copy.Send(Packet(CGroupPacket::EType::Send, ESide::Left,
                                 {kKindAck, offer->message.nPosition, offer->message.nHeading})));
    ASSERT_TRUE(PumpUntil([&] { return globals.g_bAway; }));

    ASSERT_TRUE(copy.Send(Packet(CGroupPacket::EType::Send, ESide::Left, {kKindEnterRight, 32767, 180})));
    auto ack = copy.Next(display.loop());
    ASSERT_TRUE(ack);
    EXPECT_EQ(*ack, Packet(CGroupPacket::EType::Deliver, ESide::Left, {kKindAck, 32767, 180}));
    EXPECT_FALSE(globals.g_bAway);
    EXPECT_EQ(m.m_x, m.m_nMaxX - 1) << "in at the right edge, where the copy is";

    copy.connection.reset();
    ASSERT_TRUE(PumpUntil([&] { return !globals.g_pSocket->HasNeighbour(ESide::Right); })) << "the copy has gone";
}

// A copy that joins a holder tells its place, takes what the holder delivers and answers
// through it, leaves its picture to it when it stops; when the holder goes, it takes the
// channel and the port over.
TEST_F(SocketTest, ACopyJoinsTheHolderAndTakesOverWhenItGoes)
{
#ifdef _WIN32
    GTEST_SKIP() << "no local channel on Windows";
#endif
    const std::string group = "reelix test " + std::to_string(getpid());
    auto listener = platform::LocalListener::open(group, nullptr);
    ASSERT_TRUE(listener);
    globals.g_pSocket = CHandoffSocket::Join(display.loop(), globals, wnd.get(), group, {1920, 0}, "", "127.0.0.1",
                                             nSaverPort, nPeerPort);
    EXPECT_FALSE(globals.g_pSocket->Holder());
    EXPECT_FALSE(globals.g_pSocket->HoldsPort());
    Peer holder;
    ASSERT_TRUE(PumpUntil([&] {
        if (!holder.connection)
            holder.connection = listener->accept();
        return holder.connection != nullptr;
    }));
    auto place = holder.Next(display.loop());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->type, CGroupPacket::EType::Place);
    EXPECT_EQ(place->place, (CPlace {1920, 0}));

    CGroupPacket layout = Packet(CGroupPacket::EType::Layout);
    layout.bLeft = true;
    ASSERT_TRUE(holder.Send(layout));
    ASSERT_TRUE(PumpUntil([&] { return globals.g_pSocket->HasNeighbour(ESide::Left); }));
    ASSERT_TRUE(holder.Send(Packet(CGroupPacket::EType::Deliver, ESide::Left, {kKindEnterLeft, 65535, 0})));
    auto ack = holder.Next(display.loop());
    ASSERT_TRUE(ack);
    EXPECT_EQ(*ack, Packet(CGroupPacket::EType::Send, ESide::Left, {kKindAck, 65535, 0}));
    EXPECT_EQ(wnd->Motion().m_x, 0);

    holder.connection.reset();
    listener.reset();
    ASSERT_TRUE(PumpUntil([&] { return globals.g_pSocket->Holder(); }));
    EXPECT_TRUE(globals.g_pSocket->HoldsPort());
    EXPECT_TRUE(globals.g_pSocket->HasNeighbour(ESide::Right)) << "its own network neighbour now";
    Peer next {platform::LocalConnection::connect(group, nullptr)};
    EXPECT_TRUE(next.connection) << "the next copy finds it";
}
