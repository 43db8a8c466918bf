/*
 * Drives a CPlayerWnd on a headless display and checks what a viewer would notice: pixels on the
 * screen, the running timer, blits and whether the saver ended. The fixture owns the display, a
 * small two-colour animation and the globals. A test sets its options, calls Start to build the
 * window on them, then steps it with Draw or feeds it events through Inject. Changes to the
 * globals after Start are expected to take effect at the next Draw. The two-monitor tests reuse
 * all this with a wider display and look at one view window per monitor.
 */
#include "player/PlayerWnd.h"

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"

#include "platform/headless.h"
#include "platform/rand15.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace reelix;

namespace {

// Small enough to leave room on a 320 x 240 screen: the position may run from 0 to 280 across and
// from 0 to 210 down.
constexpr int kW = 40, kH = 30;
// Screen pixels carry red in bits 16 to 23 and blue in the lowest byte, unlike the palette words
// in MakeAnimation.
constexpr uint32_t kRed = 0x00ff0000, kBlue = 0x000000ff;

// Three frames; the left half of each is red, the right half blue.
std::unique_ptr<CAnimation> MakeAnimation()
{
    CAnimationContent content;
    content.nWidth = kW;
    content.nHeight = kH;
    content.nBitsPerPixel = 8;
    content.nRateKind = 0;
    content.nRateP = 5;
    // Entry 0 stays black and no pixel uses it, so every pixel of the picture counts in NonBlack.
    // A black pixel in the picture would break the exact counts the tests rely on.
    content.palette.assign(256, 0);
    content.palette[1] = 0x0000ff00; // red as a colour word
    content.palette[2] = 0xff000000; // blue
    for (int f = 0; f < 3; ++f) {
        std::vector<uint32_t> pixels(kW * kH);
        // The pixels are palette indices: columns 0 to 19 get 1 and columns 20 to 39 get 2. The
        // uneven halves let the mirror test tell left from right.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                pixels[y * kW + x] = x < kW / 2 ? 1 : 2;
        content.frames.push_back(pixels);
    }
    std::vector<uint8_t> bytes = WriteAnimation(content);
    CLocalMemBlock block;
    block.Alloc(bytes.size());
    std::memcpy(block.Lock(), bytes.data(), bytes.size());
    block.Unlock();
    auto animation = std::make_unique<CAnimation>();
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function has
    // to return the animation.
    EXPECT_TRUE(animation->Load(&block)) << animation->Error();
    return animation;
}

// Bounds of the lit pixels, with right and bottom one past the last. The starting values lose to
// the first pixel found; with no pixel they stay as they are, so on a black image only count has a
// meaning.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    long count = 0;
};

Box NonBlack(const platform::Image& image)
{
    Box b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.row32(y)[x] & 0xffffff) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
                ++b.count;
            }
    return b;
}

// Members are destroyed in reverse order, so the window goes before the globals, animation and
// display it was built on. Keep wnd last.
struct PlayerWndTest : ::testing::Test {
    std::unique_ptr<platform::HeadlessDisplay> pDisplay = std::make_unique<platform::HeadlessDisplay>(platform::Size {320, 240});
    std::unique_ptr<CAnimation> animation = MakeAnimation();
    CGlobals globals;
    std::unique_ptr<CPlayerWnd> wnd;

    PlayerWndTest()
    {
        globals.g_bBouncing = true;
        // A fixed seed for each test makes the rand15 sequence repeat from run to run. Fresh does
        // not seed again, so later cases of a table continue the sequence.
        platform::srand15(7);
    }

    // A new screen and saver for the next case of a table.
    void Fresh()
    {
        // The window has to go first, because the display it was built on is replaced below.
        wnd.reset();
        globals = CGlobals {};
        globals.g_bBouncing = true;
        pDisplay = std::make_unique<platform::HeadlessDisplay>(platform::Size {320, 240});
    }

    void Start(platform::WindowKind kind = platform::WindowKind::FullScreen)
    {
        platform::WindowSpec window_spec;
        // The size asked for is the same on every display. A full-screen window follows the
        // display instead: on the 30 x 20 one the horizontal range becomes 30 - 40 = -10.
        window_spec.kind = kind;
        window_spec.size = {320, 240};
        wnd = std::make_unique<CPlayerWnd>(*pDisplay, *animation, window_spec, globals);
        ASSERT_TRUE(wnd->Start());
    }
    const platform::Image& Screen()
    {
        // The cast holds because every display in these tests is a HeadlessDisplay. Start must
        // have run, or there is no window to ask.
        return static_cast<platform::HeadlessWindow*>(wnd->Window())->contents();
    }
    platform::HeadlessWindow& Headless() { return *static_cast<platform::HeadlessWindow*>(wnd->Window()); }
    void Inject(platform::Event e)
    {
        // By the time this returns the event and its consequences are handled, so callers may
        // check Stopped and quitting at once.
        Headless().inject(e);
        pDisplay->loop().pump();
        pDisplay->loop().pump(); // a close it asked for
    }
    void ExpectOnlyThePicture()
    {
        const CPlayerMotion& m = wnd->Motion();
        Box b = NonBlack(Screen());
        // Count and bounds work together: a 40 x 30 box has just 1200 places, so 1200 lit pixels
        // inside it mean a full picture and nothing outside. It holds only while the picture lies
        // wholly on the screen.
        EXPECT_EQ(b.count, long(kW) * kH);
        EXPECT_EQ(b.left, m.m_nDrawX);
        EXPECT_EQ(b.top, m.m_nDrawY);
        EXPECT_EQ(b.right, m.m_nDrawX + kW);
        EXPECT_EQ(b.bottom, m.m_nDrawY + kH);
    }
};

} // namespace

TEST_F(PlayerWndTest, StartShowsThePictureNearTheCentreOnBlack)
{
    Start();
    // 320 - 40 and 240 - 30. Half of each, 140 and 105, is the centred position, which the start
    // may miss by up to 8 pixels.
    EXPECT_EQ(wnd->Motion().m_nMaxX, 280);
    EXPECT_EQ(wnd->Motion().m_nMaxY, 210);
    EXPECT_TRUE(wnd->TimerRunning());
    EXPECT_EQ(animation->CurrentFrame(), 1);
    EXPECT_NEAR(wnd->Motion().m_nDrawX, 140, 8);
    EXPECT_NEAR(wnd->Motion().m_nDrawY, 105, 8);
    ExpectOnlyThePicture();
}

TEST_F(PlayerWndTest, StepsMoveThePictureAndLeaveNoTrail)
{
    Start();
    for (int i = 0; i < 200; ++i) {
        // Copied before the step, since Motion returns the live object that Draw changes.
        int x = wnd->Motion().m_nDrawX, y = wnd->Motion().m_nDrawY;
        wnd->Draw();
        EXPECT_TRUE(x != wnd->Motion().m_nDrawX || y != wnd->Motion().m_nDrawY);
        // Scanning the whole screen is much work for each step, so it is done at ten of the 200,
        // and once more after the last.
        if (i % 20 == 0)
            ExpectOnlyThePicture();
    }
    ExpectOnlyThePicture();
}

TEST_F(PlayerWndTest, WanderingAlsoLeavesNoTrail)
{
    globals.g_bBouncing = false;
    Start();
    for (int i = 0; i < 300; ++i)
        wnd->Draw();
    // One look at the end serves for all the steps: pixels left behind stay on the screen unless a
    // later picture happens to cover them.
    ExpectOnlyThePicture();
}

TEST_F(PlayerWndTest, MirroredPictureCoversTheSameColumns)
{
    globals.g_bAutoReverse = true;
    Start();
    // A live reference: writing to it places the picture for the next Draw. At 100,100 a step in
    // either direction stays clear of the edges, so no bounce changes the heading.
    CPlayerMotion& m = wnd->Motion();
    for (int heading : {180, 0}) {
        m.m_nHeading = heading;
        m.m_x = 100;
        m.m_y = 100;
        wnd->Draw();
        ASSERT_EQ(m.m_bMirrored, heading == 180);
        ExpectOnlyThePicture();
        // Five rows down is well inside the picture. Its first and last columns, 0 and 39, show
        // the halves swapped when it heads left (180) and in place when it heads right (0).
        const uint32_t* row = Screen().row32(m.m_nDrawY + 5);
        EXPECT_EQ(row[m.m_nDrawX] & 0xffffff, m.m_bMirrored ? kBlue : kRed) << heading;
        EXPECT_EQ(row[m.m_nDrawX + kW - 1] & 0xffffff, m.m_bMirrored ? kRed : kBlue) << heading;
    }
}

TEST_F(PlayerWndTest, AwayErasesOnceAndHoldsTheFrame)
{
    Start();
    wnd->Draw();
    int frame = wnd->Motion().m_nFrame;
    // The count is taken before going away and must be the same after two steps, although the
    // first of them turns the screen black: erasing does not count as a blit, and drawing the
    // picture would.
    int blits = Headless().blit_count();
    globals.g_bAway = true;
    wnd->Draw();
    EXPECT_EQ(NonBlack(Screen()).count, 0);
    wnd->Draw();
    EXPECT_EQ(wnd->Motion().m_nFrame, frame);
    EXPECT_EQ(Headless().blit_count(), blits);
    globals.g_bAway = false;
    wnd->Draw();
    ExpectOnlyThePicture();
}

// An exposed window shows the frame where it stands at once, not black until the next step
// (which a slow animation may not take for seconds); while away it stays black.
TEST_F(PlayerWndTest, ExposeRedrawsTheCurrentFrameWhereItStands)
{
    Start();
    const CPlayerMotion& m = wnd->Motion();
    const int decodes = animation->DecodeCount();
    struct Case { platform::Rect area; } cases[] = {
        {{0, 0, 320, 240}},
        {{m.m_nDrawX + 3, m.m_nDrawY + 2, 5, 5}},
    };
    // The second case exposes only 5 x 5 pixels inside the picture, yet the whole screen was
    // blanked, so a count of 1200 shows that the entire picture is drawn again and not just the
    // exposed part.
    for (const Case& c : cases) {
        platform::Event expose;
        expose.type = platform::EventType::Expose;
        expose.area = c.area;
        Headless().fill({0, 0, 320, 240}, 0); // what the server shows before it asks
        Inject(expose);
        Box b = NonBlack(Screen());
        EXPECT_EQ(b.left, m.m_nDrawX) << c.area.width;
        EXPECT_EQ(b.top, m.m_nDrawY) << c.area.width;
        EXPECT_EQ(b.count, long(kW) * kH) << c.area.width;
    }
    EXPECT_EQ(animation->DecodeCount(), decodes) << "the frame is shown again, not decoded again";

    // The step erases the picture first; the exposure after it must not bring the picture back.
    globals.g_bAway = true;
    wnd->Draw();
    platform::Event expose;
    expose.type = platform::EventType::Expose;
    expose.area = {0, 0, 320, 240};
    Inject(expose);
    EXPECT_EQ(NonBlack(Screen()).count, 0);
}

TEST_F(PlayerWndTest, FastModeHasNoTimer)
{
    globals.g_bFast = true;
    Start();
    EXPECT_FALSE(wnd->TimerRunning());
}

TEST_F(PlayerWndTest, AKeyEndsTheSaver)
{
    Start();
    platform::Event key;
    key.type = platform::EventType::KeyDown;
    key.key = 'a';
    Inject(key);
    EXPECT_TRUE(wnd->Stopped());
    EXPECT_FALSE(wnd->TimerRunning());
    EXPECT_TRUE(pDisplay->loop().quitting());
}

TEST_F(PlayerWndTest, ButtonEndsTheSaverAndNudgesThePointer)
{
    Start();
    // Needs the window, hence after Start. The expected nudge is one pixel right and one up, from
    // 50,60 to 51,59.
    Headless().set_pointer_position({50, 60});
    platform::Event button;
    button.type = platform::EventType::ButtonDown;
    button.button = 3;
    Inject(button);
    EXPECT_TRUE(wnd->Stopped());
    EXPECT_EQ(Headless().pointer_position(), (platform::Point {51, 59}));
}

// The distance is the sum of both directions: 2 + 1 = 3 does not end the saver, 2 + 2 = 4 does.
// That last case also rules out a straight-line distance (about 2.8) and the larger of the two
// (2).
TEST_F(PlayerWndTest, PointerMustTravelMoreThanThreePixels)
{
    // Measured from where the pointer was when the window appeared (X reports no move
    // then): the very first move counts.
    struct Case { int dx, dy; bool ends; } cases[] = {{2, 1, false}, {0, 3, false}, {-3, 0, false}, {2, 2, true}, {-4, 0, true}};
    for (const Case& c : cases) {
        // A case that ended leaves a stopped window and a quitting loop, so each one starts over.
        Fresh();
        // Has to come before Start, which takes the pointer's position as the point to measure
        // from.
        pDisplay->set_pointer_position({500, 500});
        Start();
        platform::Event move;
        move.type = platform::EventType::MouseMove;
        move.screen_position = {500 + c.dx, 500 + c.dy};
        Inject(move);
        EXPECT_EQ(wnd->Stopped(), c.ends) << c.dx << "," << c.dy;
    }
}

TEST_F(PlayerWndTest, LosingTheForegroundEndsIt)
{
    // Another window took the keys: the pointer need not have moved.
    pDisplay->set_pointer_position({10, 10});
    Start();
    platform::Event off;
    off.type = platform::EventType::Deactivate;
    Inject(off);
    EXPECT_TRUE(wnd->Stopped());
}

TEST_F(PlayerWndTest, HostAndOrdinaryWindowsKeepRunningOnInput)
{
    platform::Event key;
    key.type = platform::EventType::KeyDown;
    key.key = 'a';
    platform::Event button;
    button.type = platform::EventType::ButtonDown;

    // A child window ignores both the key and the button. An ordinary window ignores the letter
    // but ends on Escape.
    Start(platform::WindowKind::Child);
    Inject(key);
    Inject(button);
    EXPECT_FALSE(wnd->Stopped());

    Fresh();
    Start(platform::WindowKind::Normal);
    Inject(key);
    EXPECT_FALSE(wnd->Stopped());
    key.key = platform::key::Escape;
    Inject(key);
    EXPECT_TRUE(wnd->Stopped());
}

TEST_F(PlayerWndTest, StopIsSafeTwiceAndLaterStepsDrawNothing)
{
    Start();
    wnd->Stop();
    wnd->Stop();
    // The window object still exists after Stop, so its blits can be read; the step that follows
    // must add none.
    int blits = Headless().blit_count();
    wnd->Draw();
    EXPECT_EQ(Headless().blit_count(), blits);
}

TEST_F(PlayerWndTest, PictureLargerThanAHostWindowIsStillDrawn)
{
    pDisplay = std::make_unique<platform::HeadlessDisplay>(platform::Size {30, 20});
    Start();
    // 30 - 40: a negative range. The picture stays pinned at -10 through all the steps, so its
    // columns 10 to 39 fill the 30 of the window.
    EXPECT_EQ(wnd->Motion().m_nMaxX, -10);
    for (int i = 0; i < 5; ++i)
        wnd->Draw();
    EXPECT_EQ(wnd->Motion().m_nDrawX, -10);
    EXPECT_EQ(NonBlack(Screen()).count, 30L * 20) << "the window shows the part of the picture that fits";
}

// Two monitors of different heights: neighbours, left to right, on one machine.
struct TwoMonitorsTest : PlayerWndTest {
    TwoMonitorsTest()
    {
        pDisplay = std::make_unique<platform::HeadlessDisplay>(platform::Size {400, 200});
        // Listed right one first on purpose of the check: the tests expect view 0 to be the left
        // monitor, so views are ordered by position and not by this list.
        pDisplay->set_monitors({{200, 0, 200, 150}, {0, 0, 200, 200}});
    }
    // The views follow the full-screen window in the display's list.
    const platform::Image& ViewImage(size_t i) { return pDisplay->windows().at(i + 1)->contents(); }
    // Every step draws the picture on one monitor at most, and only the picture.
    void ExpectOnOneMonitorOnly()
    {
        // The sum may fall short of 1200, since a picture partly past an edge is cut off there.
        long a = NonBlack(ViewImage(0)).count, b = NonBlack(ViewImage(1)).count;
        ASSERT_TRUE(a == 0 || b == 0) << a << " and " << b;
        ASSERT_LE(a + b, long(kW) * kH);
    }
};

TEST_F(TwoMonitorsTest, ThePictureCrossesAtTheSameRelativeHeightAndBack)
{
    Start();
    ASSERT_EQ(wnd->ViewCount(), 2u);
    EXPECT_EQ(wnd->ViewIndex(), 0u);
    EXPECT_EQ(wnd->Motion().m_nMaxX, 160);
    EXPECT_EQ(wnd->Motion().m_nMaxY, 170);
    // One motion object serves both monitors. After a crossing this same reference shows the new
    // monitor's ranges.
    CPlayerMotion& m = wnd->Motion();
    // With heading 0 a step adds 8: 150, 158, then 166, which is past 160. The height keeps its
    // share of the range: 85 of 170 becomes 60 of 120.
    m.m_x = 150;
    m.m_y = 85; // half-way down the left monitor
    m.m_nHeading = 0;
    wnd->Draw(); // x 158
    wnd->Draw(); // past 160: the right monitor takes it
    ExpectOnOneMonitorOnly();
    EXPECT_EQ(NonBlack(ViewImage(0)).count, 0);
    EXPECT_EQ(wnd->ViewIndex(), 1u);
    EXPECT_EQ(m.m_nMaxY, 120);
    EXPECT_DOUBLE_EQ(m.m_x, 0);
    EXPECT_DOUBLE_EQ(m.m_y, 60); // half-way down the right one
    EXPECT_EQ(m.m_nHeading, 0);
    wnd->Draw();
    EXPECT_EQ(NonBlack(ViewImage(1)).count, long(kW) * kH);
    EXPECT_EQ(NonBlack(ViewImage(1)).left, 8);

    // Travelling left it comes back in just inside the left monitor's inner edge.
    m.m_nHeading = 180;
    // From x = 8 the edge is a step or two away. The loop ends as soon as the view changes, so m_x
    // is still the arrival value, and the limit of three keeps a failure from running on.
    for (int i = 0; i < 3 && wnd->ViewIndex() == 1; ++i) {
        wnd->Draw();
        ExpectOnOneMonitorOnly();
    }
    EXPECT_EQ(wnd->ViewIndex(), 0u);
    EXPECT_DOUBLE_EQ(m.m_x, 159);
}

TEST_F(TwoMonitorsTest, OuterEdgesBounceWithoutNeighboursAndNoStepDrawsTwice)
{
    globals.g_bBouncing = false; // wandering, to reach every edge
    Start();
    std::set<size_t> visited;
    for (int i = 0; i < 3000; ++i) {
        wnd->Draw();
        ExpectOnOneMonitorOnly();
        visited.insert(wnd->ViewIndex());
        const CPlayerMotion& m = wnd->Motion();
        // Checked against the range of the monitor it is on after the step, so a crossing must
        // leave a position valid on the new one.
        ASSERT_GE(m.m_x, 0);
        ASSERT_LE(m.m_x, m.m_nMaxX);
    }
    EXPECT_EQ(visited.size(), 2u);
}

TEST_F(TwoMonitorsTest, ANeighbourMachineHandsInOnTheOuterMonitorOfItsSide)
{
    Start();
    wnd->Draw();
    ASSERT_GT(NonBlack(ViewImage(0)).count, 0);
    // Entering at the right edge: the rightmost monitor, erased where it was shown.
    CPlayerMotion& m = wnd->MotionForArrival(kKindEnterRight);
    EXPECT_EQ(wnd->ViewIndex(), 1u);
    EXPECT_EQ(m.m_nMaxX, 160);
    EXPECT_EQ(m.m_nMaxY, 120);
    EXPECT_EQ(NonBlack(ViewImage(0)).count, 0);
    // MotionForArrival has to come first: it switches the monitor, and its ranges are what
    // ReceiveMessage places the picture in. The caller then copies the arrival into the motion
    // itself.
    CArrival arrival = ReceiveMessage(MakeHandoff(kKindEnterRight, 0, 100, 180), m.m_nMaxX, m.m_nMaxY);
    m.m_x = arrival.x;
    m.m_y = arrival.y;
    m.m_nHeading = arrival.nHeading;
    wnd->Draw();
    ExpectOnOneMonitorOnly();
    EXPECT_GT(NonBlack(ViewImage(1)).count, 0);
    // An acknowledgement moves nothing.
    EXPECT_EQ(&wnd->MotionForArrival(kKindAck), &m);
    EXPECT_EQ(wnd->ViewIndex(), 1u);
}

TEST_F(TwoMonitorsTest, AMonitorChangeEndsTheSaver)
{
    Start();
    platform::Event e;
    e.type = platform::EventType::MonitorsChanged;
    Inject(e);
    EXPECT_TRUE(wnd->Stopped());
    EXPECT_TRUE(pDisplay->loop().quitting());
}
