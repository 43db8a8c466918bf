#include "net/HandoffSocket.h"

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"
#include "app/Globals.h"
#include "player/PlayerWnd.h"

#include "platform/headless.h"
#include "platform/rand15.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <unistd.h>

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

// The saver under test on one loopback port, a plain socket as its neighbour on another.
struct SocketTest : ::testing::Test {
    // Two ports a test: an even one per process, so tests running side by side never share.
    uint16_t nSaverPort = uint16_t(20000 + 2 * (getpid() % 20000));
    uint16_t nPeerPort = uint16_t(nSaverPort + 1);
    platform::HeadlessDisplay display {{320, 240}};
    std::unique_ptr<CAnimation> animation = SmallAnimation();
    std::unique_ptr<CPlayerWnd> wnd;
    std::unique_ptr<platform::UdpSocket> peer;

    SocketTest()
    {
        ResetGlobals();
        g_bBouncing = true;
        g_bFast = true; // no timer: only the test's own Draw calls move the picture
        platform::srand15(3);
        std::string error;
        peer = platform::UdpSocket::open(nPeerPort, &error);
        EXPECT_TRUE(peer) << error;
        platform::WindowSpec window_spec;
        wnd = std::make_unique<CPlayerWnd>(display, *animation, window_spec);
        EXPECT_TRUE(wnd->Start());
    }
    ~SocketTest() override
    {
        wnd.reset();
        ResetGlobals();
    }

    void Connect(const std::string& left, const std::string& right)
    {
        SetupHandoff(display.loop(), *wnd, left, right, nSaverPort, nPeerPort);
        ASSERT_TRUE(g_pSocket);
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
    g_bAway = true;
    SendToSaver(CHandoffMessage {kKindEnterRight, 32767, -185});
    CPlayerMotion& m = wnd->Motion();
    EXPECT_FALSE(g_bAway);
    EXPECT_EQ(m.m_x, m.m_nMaxX - 1);
    EXPECT_NEAR(m.m_y, m.m_nMaxY / 2.0, 0.01);
    EXPECT_EQ(m.m_nHeading, 185);
    auto ack = Received();
    ASSERT_TRUE(ack);
    EXPECT_EQ(*ack, (CHandoffMessage {kKindAck, 32767, -185}));
}

TEST_F(SocketTest, AcknowledgementSendsThePictureAway)
{
    Connect("127.0.0.1", "");
    SendToSaver(CHandoffMessage {kKindAck, 1, 2});
    EXPECT_TRUE(g_bAway);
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
        g_pSocket.reset();
        Connect(c.left, "");
        CPlayerMotion& m = wnd->Motion();
        m.m_x = 50;
        m.m_y = 60;
        m.m_nHeading = 33;
        SendToSaver(c.bytes);
        EXPECT_EQ(m.m_x, 50) << c.left << " " << c.bytes.size();
        EXPECT_EQ(m.m_y, 60);
        EXPECT_EQ(m.m_nHeading, 33);
        EXPECT_FALSE(g_bAway);
        EXPECT_FALSE(Received()) << "no reply";
    }
}

TEST_F(SocketTest, StoppingHandsThePictureOn)
{
    Connect("", "127.0.0.1");
    wnd->Stop();
    EXPECT_FALSE(g_pSocket);
    auto parting = Received();
    ASSERT_TRUE(parting);
    EXPECT_EQ(*parting, (CHandoffMessage {kKindEnterLeft, 32768, 0}));
}

TEST_F(SocketTest, StoppingWhileAwaySendsNothing)
{
    Connect("", "127.0.0.1");
    g_bAway = true;
    wnd->Stop();
    EXPECT_FALSE(Received());
}

TEST_F(SocketTest, PortInUseMeansNoNetwork)
{
    SetupHandoff(display.loop(), *wnd, "127.0.0.1", "", nPeerPort, nPeerPort);
    EXPECT_FALSE(g_pSocket);
    EXPECT_TRUE(g_strLeft.empty());
}
