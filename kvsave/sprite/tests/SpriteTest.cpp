/*
 * Checks sprite motion, edge rules, cells, drawing, list notices and the animated copy. The motion
 * tests set the fixture's fields directly and call Update tick by tick against a fake view of 640
 * by 480, so expected positions can be worked out by hand from speeds in tenths of a pixel. Where
 * a random wait decides the outcome, the generator is seeded first. The drawing tests fill the
 * target with one value beforehand, which shows the pixels Render left alone.
 */
#include "dib/Halftone.h"
#include "dib/tests/TestImages.h"
#include "platform/rand15.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteList.h"
#include "sprite/SpriteView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvsave;
using namespace kvsave::test;

namespace {

struct FakeView : CSpriteView {
    int w = 640, h = 480;
    std::vector<Rect> dirty;
    int GetSceneWidth() const override { return w; }
    int GetSceneHeight() const override { return h; }
    void AddDirty(const Rect& r) override { dirty.push_back(r); }
};

// A sprite whose source is a w x h white picture, prepared into the halftone palette.
void Give(CSprite& s, int w, int h)
{
    s.m_source.SetBlock(Make24(w, h, [](int, int) { return 0xFFFFFF; }));
    s.Prepare();
}

struct Motion : ::testing::Test {
    FakeView view;
    CAnimSprite s;
    void SetUp() override
    {
        Give(s, 10, 10);
        // Prepare does not set the cell height, which starts at 0; the vertical edge rules need it
        // to be 10.
        s.m_nCellHeight = 10;
        s.m_nPhaseDelay = 0; // cells every 21 ticks: out of the way
        // The constructor draws a random wait, which edge mode 1 would act on.
        s.m_nWait = 0;
    }
    std::vector<int> Xs(int ticks)
    {
        std::vector<int> xs;
        for (int i = 0; i < ticks; ++i) {
            s.Update(&view);
            xs.push_back(s.m_x);
        }
        return xs;
    }
};

} // namespace

TEST_F(Motion, AccumulatorCarriesTenths)
{
    s.m_nVelX = 34;
    // The tenths add up to 34, 38 and 42: moves of 3, 3 and 4 pixels, with 2 left over.
    EXPECT_EQ(Xs(3), (std::vector<int>{3, 6, 10}));
    EXPECT_EQ(s.m_nAccX, 2);

    s.m_x = 100;
    s.m_nAccX = 0;
    // -23 tenths move 2 pixels left and leave -3, since the division truncates toward zero.
    s.m_nVelX = -23;
    s.Update(&view);
    EXPECT_EQ(s.m_x, 98);
    EXPECT_EQ(s.m_nAccX, -3);
}

TEST_F(Motion, BounceReversesWithoutCorrectingThePosition)
{
    s.m_nEdgeMode = 2;
    s.m_x = 2;
    s.m_nVelX = -70;
    s.Update(&view);
    EXPECT_EQ(s.m_x, -5);
    EXPECT_EQ(s.m_nVelX, 70);
    // Still outside at -5, but the speed now points inward, so it is not reversed again.
    s.Update(&view);
    EXPECT_EQ(s.m_x, 2);
    // Reaching 0 exactly is the edge already.
    s.m_nVelX = -20;
    s.Update(&view);
    EXPECT_EQ(s.m_x, 0);
    EXPECT_EQ(s.m_nVelX, 20);
    // The right edge: past W - width going right.
    s.m_nVelX = 70;
    s.m_x = 625;
    s.Update(&view);
    EXPECT_EQ(s.m_x, 632);
    EXPECT_EQ(s.m_nVelX, -70);
    // Vertical, motion 1.
    s.m_nVelX = 0;
    s.m_y = 468;
    s.m_nVelY = 20;
    s.Update(&view);
    EXPECT_EQ(s.m_y, 470);
    EXPECT_EQ(s.m_nVelY, 20) << "470 is not past 480 - 10";
    s.Update(&view);
    EXPECT_EQ(s.m_y, 472);
    EXPECT_EQ(s.m_nVelY, -20);
}

TEST_F(Motion, WrapLeavesTheScreenCompletelyFirst)
{
    // 640 is just off the screen and still allowed; the step to 641 wraps to minus the width.
    // Going left, -10 is allowed and -11 wraps to 640.
    s.m_x = 638;
    s.m_nVelX = 10;
    EXPECT_EQ(Xs(3), (std::vector<int>{639, 640, -10}));
    s.m_x = -9;
    s.m_nVelX = -10;
    EXPECT_EQ(Xs(3), (std::vector<int>{-10, 640, 639}));
}

TEST_F(Motion, EdgeModeOnePausesAfterAWrap)
{
    s.m_nEdgeMode = 1;
    // One more pixel wraps. The wait is 0 here, so the first draw after seeding is the one that
    // picks the new wait.
    s.m_x = 640;
    s.m_nVelX = 10;
    platform::srand15(5);
    s.Update(&view);
    EXPECT_EQ(s.m_x, -10);
    EXPECT_NE(s.m_nWait, 0);
    // Paused: no move, no cell change, no notice, until a rand() % 300 hits the wait value.
    int ticks = 0;
    // The tick limit ends the loop should the wait value not come up; a hit is expected about once
    // in 300 ticks.
    while (s.m_nWait != 0 && ticks < 100000) {
        bool changed = s.Update(&view);
        ++ticks;
        if (s.m_nWait != 0) {
            EXPECT_FALSE(changed);
            EXPECT_EQ(s.m_x, -10);
        }
    }
    EXPECT_EQ(s.m_nWait, 0);
    EXPECT_EQ(s.m_x, -9) << "released on the tick that moves it";
    // A wrap whose rand() % 300 is 0 still pauses: the wait becomes 1.
    uint32_t seed = 0;
    // Finds a seed whose first draw gives 0. The wait is 0 again by now, so the wrap below uses
    // that first draw.
    while (platform::Rand15(seed).next() % 300 != 0)
        ++seed;
    platform::srand15(seed);
    s.m_x = 640;
    s.Update(&view);
    EXPECT_EQ(s.m_x, -10);
    EXPECT_EQ(s.m_nWait, 1);
    // Edge mode 0 never pauses, whatever m_nWait holds.
    s.m_nEdgeMode = 0;
    s.m_nWait = 17;
    EXPECT_TRUE(s.Update(&view));
}

TEST_F(Motion, ArcFollowsTheSineOfTheAngle)
{
    s.m_nMotion = 2;
    s.m_nVelY = 50; // five degrees a tick
    // y = H - |sin(angle * 6.2832 / 360) * bounce| - height, truncated toward zero once
    // (H 480, height 10): 90 degrees is the designed top of the arc, 180 is 1 px above the
    // edge, because 6.2832 is not quite 2 pi.
    struct Case { int bounce, angle, y; } cases[] = {
        {200, 0, 470},   {200, 30, 369},  {200, 45, 328},  {200, 90, 270},  {200, 135, 328},
        {200, 180, 469}, {200, 225, 328}, {200, 270, 270}, {200, 300, 296}, {200, 355, 452},
        {600, 60, -49},  // -49.6: toward zero, not down
        {0, 90, 470},
    };
    // At 30 degrees the computed sine is slightly above 0.5, so 480 - 100.0002 - 10 truncates to
    // 369 and not 370.
    for (const Case& c : cases) {
        s.m_nBounceHeight = c.bounce;
        // Starts five degrees short, as Update adds the five before it computes y; adding 355
        // instead of subtracting 5 keeps the start for angle 0 from going negative.
        s.m_nAngle = (c.angle + 355) % 360;
        s.m_nAccY = 0;
        s.Update(&view);
        ASSERT_EQ(s.m_nAngle, c.angle);
        EXPECT_EQ(s.m_y, c.y) << c.bounce << " at " << c.angle << " degrees";
    }
    // A zero vertical speed becomes 1: the angle creeps one degree every ten ticks.
    s.m_nVelY = 0;
    s.m_nAccY = 0;
    s.Update(&view);
    EXPECT_EQ(s.m_nVelY, 1);
}

TEST_F(Motion, OtherMotionValuesStandStillButKeepCellTiming)
{
    s.m_nMotion = 0;
    s.m_nVelX = 50;
    // 21 - 20 makes the cell timer fire on the first tick.
    s.m_nPhaseDelay = 20;
    EXPECT_TRUE(s.Update(&view)) << "a one-cell sprite still reports the cell tick";
    EXPECT_EQ(s.m_x, 0);
}

TEST(SpriteCells, PhaseDelaySetsTheCellRate)
{
    FakeView view;
    struct Case { int delay, every; };
    // The period is 21 minus the delay; a delay of 25 gives -4, which still means one change per
    // tick.
    for (Case c : {Case{8, 13}, Case{12, 9}, Case{20, 1}, Case{25, 1}}) {
        CAnimSprite s;
        s.m_source.SetBlock(Make24(4, 8, [](int, int) { return 0xFF; }));
        s.Prepare();
        ASSERT_TRUE(s.SetPhaseCount(2));
        s.m_nPhaseDelay = c.delay;
        s.m_nWait = 0;
        std::vector<int> changes;
        for (int tick = 1; tick <= 30; ++tick) {
            int before = s.GetPhase();
            s.Update(&view);
            if (s.GetPhase() != before)
                changes.push_back(tick);
        }
        // 30 ticks hold two periods of 13, the longest here; the second gap shows that the timer
        // restarts from 0.
        ASSERT_GE(changes.size(), 2u) << c.delay;
        EXPECT_EQ(changes[0], c.every) << c.delay;
        EXPECT_EQ(changes[1] - changes[0], c.every) << c.delay;
    }
}

TEST(SpriteCells, TwoCellsAlternateAndRepeatingAPhaseSendsNothing)
{
    struct Counter : CSpriteNotifier {
        int cells = 0;
        void Notify(CSprite*, int event, const Rect*, const Rect*) override { cells += event == kNotifyCell; }
    } counter;
    CPhasedSprite s;
    s.m_source.SetBlock(Make24(4, 8, [](int, int) { return 0xFF; }));
    // The count is checked against the source picture, so no Prepare is needed: 8 rows in 2 cells
    // give 4.
    ASSERT_TRUE(s.SetPhaseCount(2));
    EXPECT_EQ(s.GetHeight(), 4);
    s.SetNotify(&counter);
    EXPECT_FALSE(s.SetPhase(0));
    EXPECT_TRUE(s.SetPhase(1));
    EXPECT_FALSE(s.SetPhase(2));
    EXPECT_FALSE(s.SetPhase(-1));
    EXPECT_EQ(counter.cells, 1);
    EXPECT_FALSE(s.SetPhaseCount(0));
    EXPECT_FALSE(s.SetPhaseCount(9)) << "a cell must be at least one row";
}

TEST(SpriteRender, ClipSelectsTheMatchingPartOfTheCurrentCell)
{
    // 4 x 8 strip of two cells: top cell index rows 0-3, bottom cell rows 4-7, each pixel
    // a cube colour that tells its source row and column apart.
    CPhasedSprite s;
    s.m_source.SetBlock(Make24(4, 8, [](int x, int y) {
        int top = 7 - y;
        // Colour steps of 51 match the cube's six levels, 0 to 5. Green repeats after six rows, so
        // blue tells rows 6 and 7 from 0 and 1.
        return (top == 0 || top == 7) && x == 0 ? RGB(255, 0, 255) : RGB(51 * x, 51 * (top % 6), 51 * (top / 6 + 1));
    }));
    s.Prepare();
    ASSERT_EQ(s.m_bKey, 1) << "top-left and bottom-left share the key colour";
    ASSERT_TRUE(s.SetPhaseCount(2));
    s.m_x = 10;
    s.m_y = 20;
    CDIB8BPP target;
    ASSERT_TRUE(target.Create(40, 40));
    auto clear = [&] { std::fill(target.GetBits(), target.GetBits() + target.GetStride() * 40, 7); };
    clear();
    // The clip ends at x 10, where the sprite begins; right edges are exclusive, so nothing
    // overlaps.
    Rect miss{0, 0, 10, 40};
    s.Render(&target, &miss);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(target.GetPixel(x, y), 7);

    s.SetPhase(1);
    Rect half{12, 0, 40, 40};
    s.Render(&target, &half);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 12 && x < 14 && y >= 20 && y < 24;
            // GetPixel addresses the whole strip, so the second cell's rows start 4 further down.
            uint8_t want = inside ? s.GetPixel(x - 10, y - 20 + 4) : 7;
            ASSERT_EQ(target.GetPixel(x, y), want) << x << "," << y;
        }
    // Target (12, 20) shows strip column 2, row 4: red 2, green 4, blue 4 / 6 + 1 = 1.
    EXPECT_EQ(target.GetPixel(12, 20), CubeIndex(2, 4, 1));
}

TEST(SpriteRender, KeyPixelsLeaveTheTargetAlone)
{
    CSprite s;
    const Colorref magenta = RGB(255, 0, 255);
    s.m_source.SetBlock(Make24(3, 3, [&](int x, int) { return x == 1 ? 0xFFFFFF : magenta; }));
    s.Prepare();
    EXPECT_EQ(s.m_bKey, 1);
    CDIB8BPP target;
    ASSERT_TRUE(target.Create(3, 3));
    // Three rows of 4 bytes: 8-bit rows of 3 pixels are padded to a multiple of 4.
    std::fill(target.GetBits(), target.GetBits() + 12, 9);
    Rect all{0, 0, 3, 3};
    s.Render(&target, &all);
    EXPECT_EQ(target.GetPixel(0, 1), 9);
    EXPECT_EQ(target.GetPixel(1, 1), 255);
    EXPECT_TRUE(s.HitTest(1, 1));
    EXPECT_FALSE(s.HitTest(0, 1)) << "edges are excluded";
    s.m_x = -1;
    EXPECT_TRUE(s.HitTest(0, 1));
    EXPECT_FALSE(s.HitTest(1, 1)) << "a key pixel does not hit";
}

TEST(SpriteList, NoticesBecomeDirtyRectanglesAndReordering)
{
    FakeView view;
    CSpriteList list;
    list.SetView(&view);
    auto* a = new CSprite;
    auto* b = new CSprite;
    auto* c = new CSprite;
    Give(*a, 4, 4);
    for (CSprite* s : {a, b, c})
        list.Insert(s);
    EXPECT_EQ(a->m_pNotify, &list.m_notify);

    a->SetPosition(5, 6);
    ASSERT_EQ(view.dirty.size(), 2u);
    EXPECT_EQ(view.dirty[0], (Rect{0, 0, 4, 4}));
    EXPECT_EQ(view.dirty[1], (Rect{5, 6, 9, 10}));
    a->SetPosition(5, 6);
    EXPECT_EQ(view.dirty.size(), 4u) << "notifies even without a change";

    // Reorder sends the head to the back; the second becomes the front.
    list.Reorder(a);
    EXPECT_EQ(list.GetHead(), b);
    EXPECT_EQ(list.GetTail(), a);
    // A depth change reorders through the notifier.
    b->SetZ(3);
    // The order was b, c, a; now it is c, a, b.
    EXPECT_EQ(list.GetHead(), c);
    EXPECT_EQ(list.GetTail(), b);
    b->SetZ(3);
    EXPECT_EQ(list.GetTail(), b);

    CSprite stranger;
    EXPECT_EQ(list.Remove(&stranger), nullptr);
    // Remove hands back ownership, so c is deleted here, while DeleteAll takes care of a and b.
    EXPECT_EQ(list.Remove(c), c);
    EXPECT_EQ(c->m_pNotify, nullptr);
    delete c;
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(AnimCopy, StoredClassesPlayWithAnimDefaults)
{
    platform::srand15(1);
    CSprite plain;
    plain.m_source.SetBlock(Make24(6, 9, [](int, int) { return 0xFF; }));
    plain.m_x = 33;
    plain.m_z = 12;
    plain.m_strFile1 = "kept out";
    CAnimSprite a(plain);
    EXPECT_EQ(a.m_x, 33);
    EXPECT_EQ(a.m_z, 12);
    EXPECT_EQ(a.m_nVelX, 0);
    EXPECT_EQ(a.m_nMotion, 1);
    EXPECT_EQ(a.m_nEdgeMode, 0);
    EXPECT_EQ(a.m_nPhaseCount, 1);
    EXPECT_EQ(a.m_nCellHeight, 9) << "one cell the height of the image";
    EXPECT_TRUE(a.m_strFile1.empty());
    // Different blocks with equal contents: the picture was copied, not shared.
    EXPECT_NE(&a.m_source.GetBlock(), &plain.m_source.GetBlock());
    EXPECT_EQ(a.m_source.GetBlock(), plain.m_source.GetBlock());

    CPhasedSprite phased;
    phased.m_source.SetBlock(Make24(6, 9, [](int, int) { return 0xFF; }));
    phased.SetPhaseCount(3);
    phased.m_nPhaseDelay = 15;
    CAnimSprite b(phased);
    EXPECT_EQ(b.m_nCellHeight, 3);
    EXPECT_EQ(b.m_nPhaseDelay, 15);

    CAnimSprite anim;
    anim.m_nVelX = 34;
    anim.m_nEdgeMode = 2;
    anim.m_nAngle = 10;
    anim.m_nBounceHeight = 99;
    CAnimSprite c(anim);
    EXPECT_EQ(c.m_nVelX, 34);
    EXPECT_EQ(c.m_nEdgeMode, 2);
    // Angle and bounce height start afresh even when the source is a CAnimSprite.
    EXPECT_EQ(c.m_nAngle, 90);
    EXPECT_EQ(c.m_nBounceHeight, 0);
    EXPECT_GE(c.m_nWait, 0);
    EXPECT_LT(c.m_nWait, 300);
}

TEST(Prepare, SpriteWithoutSourceStaysEmpty)
{
    CSprite s;
    s.Prepare();
    EXPECT_EQ(s.GetWidth(), 0);
    // Prepare returned before touching the key, which keeps its initial 0.
    EXPECT_EQ(s.m_bKey, 0);
    CDIB8BPP target;
    ASSERT_TRUE(target.Create(4, 4));
    Rect all{0, 0, 4, 4};
    s.Render(&target, &all); // draws nothing, touches nothing
}
