/*
 * Checks the motion step by step with scripted random numbers, so that headings, turns and the
 * number of draws can be stated exactly. The fixture places a picture, runs Step with its own
 * rules and random source, and records each edge reported through the hook. Its defaults switch
 * wandering off, so a step away from the edges draws no random number. The last test fills in the
 * motion's fields directly and checks the rectangles TrailStrips returns.
 */
#include "player/Motion.h"

#include "net/HandoffMessage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace reelix;

namespace {

// rand() that hands out a fixed list (then zeros) and counts its calls.
struct ScriptedRand {
    std::vector<int> values;
    // Goes on rising after the list has run out, so it stays the true number of calls.
    size_t next = 0;
    int operator()() { return next < values.size() ? values[next++] : (next++, 0); }
};

struct MotionTest : ::testing::Test {
    ScriptedRand rand;
    // Built with its own zero generator, so the scripted one is still unused when a test begins.
    CPlayerMotion motion {[] { return 0; }};
    CStepRules rules;
    std::vector<EEdge> edges;

    MotionTest() { rules.bBouncing = true; rules.nFrames = 4; }

    void Place(int screenW, int screenH, int w, int h, double x, double y, int heading)
    {
        // Start comes first because it centres the picture and would overwrite x and y. The drawn
        // position stays at the centre, and m_nTurn and m_nFrame are not reset.
        motion.Start(screenW, screenH, w, h);
        motion.m_x = x;
        motion.m_y = y;
        motion.m_nHeading = heading;
    }
    void Step()
    {
        // std::function copies what it is given; without std::ref the calls would be counted in a
        // copy and rand.next would stay 0.
        motion.Step(rules, std::ref(rand), [this](EEdge e) { edges.push_back(e); });
    }
};

} // namespace

// The odd limit shows the integer halving: 1024 - 101 = 923, and 923 / 2 = 461.
TEST_F(MotionTest, StartCentresThePicture)
{
    motion.Start(1024, 768, 101, 50);
    EXPECT_EQ(motion.m_nMaxX, 923);
    EXPECT_EQ(motion.m_nMaxY, 718);
    EXPECT_EQ(motion.m_nDrawX, 461);
    EXPECT_EQ(motion.m_nDrawY, 359);
    EXPECT_EQ(motion.m_x, 461);
    EXPECT_EQ(motion.m_nPrevX, -1);
}

TEST_F(MotionTest, TheInitialHeadingComesFromRand)
{
    ScriptedRand r {{725}};
    CPlayerMotion m {std::ref(r)};
    EXPECT_EQ(m.m_nHeading, 725 % 360);
}

TEST_F(MotionTest, MovesEightPixelsAlongTheHeading)
{
    Place(1000, 1000, 100, 100, 400, 400, 90);
    Step();
    EXPECT_EQ(motion.m_nDrawX, 400); // cos(90 * 0.01745) is a hair above 0
    EXPECT_EQ(motion.m_nDrawY, 407); // 8 * sin(1.5705) truncated
    EXPECT_NEAR(motion.m_y, 408.0, 1e-5);
    EXPECT_TRUE(edges.empty());
    EXPECT_EQ(rand.next, 0u) << "bouncing and no edge draws nothing";
}

TEST_F(MotionTest, RightEdgeBouncesWithSpread)
{
    // Heading 0 at maxX - 3: placed at maxX, heading 170 ... 189 before normalising.
    struct Case { int r; int heading; } cases[] = {{0, 170}, {10, 180}, {11, -179}, {19, -171}, {39, -171}};
    for (const Case& c : cases) {
        // Replaces the whole generator, so next is back at 0 and the case's value is the first one
        // drawn.
        rand = {{c.r}};
        edges.clear();
        // 897 + 8 = 905 lies past the limit of 900. A draw of 11 gives 11 - 0 + 170 = 181,
        // normalised to -179; 39 gives the same as 19 because of the % 20.
        Place(1000, 800, 100, 100, 897, 300, 0);
        Step();
        EXPECT_EQ(motion.m_x, 900) << c.r;
        EXPECT_EQ(motion.m_nHeading, c.heading) << c.r;
        EXPECT_EQ(edges, std::vector<EEdge> {EEdge::Right});
    }
}

TEST_F(MotionTest, EdgesReflectTheHeading)
{
    // Left: h to 180 - h with -10 ... +9; top and bottom: h to -h with -9 ... +10.
    struct Case { double x, y; int heading, r; int expected; } cases[] = {
        {3, 300, 180, 0, -10},   {3, 300, 180, 19, 9},  {3, 300, 150, 5, 25},
        {400, 3, -90, 0, 100},   {400, 3, -90, 19, 81}, {400, 697, 90, 0, -80},
        {400, 697, 90, 19, -99},
    };
    for (const Case& c : cases) {
        rand = {{c.r}};
        // From y = 697 at heading 90 the step reaches about 705, past the limit of 700; a draw of
        // 19 then gives 10 - 19 - 90 = -99.
        Place(1000, 800, 100, 100, c.x, c.y, c.heading);
        Step();
        EXPECT_EQ(motion.m_nHeading, c.expected) << c.x << "," << c.y << " " << c.heading << " r=" << c.r;
        EXPECT_EQ(motion.m_nTurn, 0);
    }
}

TEST_F(MotionTest, PictureAsWideAsTheScreenBouncesOnEveryStep)
{
    // The limit is 640 - 640 = 0, so a sideways move either way crosses an edge. With zero draws
    // the heading alternates between 30 and 140.
    Place(640, 480, 640, 100, 0, 190, 30);
    for (int i = 0; i < 6; ++i) {
        Step();
        EXPECT_EQ(motion.m_x, 0);
        EXPECT_EQ(motion.m_nDrawX, 0);
        EXPECT_TRUE(motion.m_bDrawn);
    }
    ASSERT_EQ(edges.size(), 6u);
    EXPECT_EQ(edges[0], EEdge::Right);
    EXPECT_EQ(edges[1], EEdge::Left); // 30 became 140 (r = 0), travelling left now
}

TEST_F(MotionTest, PictureWiderThanTheScreenIsStillDrawn)
{
    // The limit is -60. The step to x = -22 trips the left edge, which sets x to 0; that is beyond
    // -60, so the right edge fires as well and leaves x at -60.
    Place(640, 480, 700, 100, -30, 190, 0);
    Step();
    EXPECT_EQ(motion.m_nDrawX, -60);
    EXPECT_TRUE(motion.m_bDrawn);
}

TEST_F(MotionTest, EdgeHookSeesPositionAndHeadingBeforeTheBounce)
{
    rules.bBouncing = true;
    motion.Start(1000, 800, 100, 100);
    // Close to the corner, so one step crosses the left and top edges together. The hook runs
    // before y is corrected and so sees about -3.7.
    motion.m_x = 2;
    motion.m_y = 2;
    motion.m_nHeading = -135;
    double yAtEdge = 99;
    int headingAtEdge = 0;
    motion.Step(rules, std::ref(rand), [&](EEdge) {
        yAtEdge = motion.m_y;
        headingAtEdge = motion.m_nHeading;
    });
    EXPECT_LT(yAtEdge, 0);
    EXPECT_EQ(headingAtEdge, -135);
    EXPECT_EQ(motion.m_y, 0);
}

// Both 180 and -180 are kept as they are. The last input does not fit a 32-bit int: 2147483648
// leaves 128 after whole turns of 360.
TEST_F(MotionTest, HeadingNormalisation)
{
    struct Case { long long in; int out; } cases[] = {
        {180, 180}, {-180, -180}, {181, -179}, {-181, 179}, {185, -175}, {189, -171},
        {359, -1}, {540, 180}, {-540, -180}, {1000, -80}, {2147483648LL, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseHeading(c.in), c.out) << c.in;
}

TEST_F(MotionTest, AutoReverseMirrorsOnlyBeyondNinetyDegrees)
{
    struct Case { int heading; bool autoReverse; bool mirrored; } cases[] = {
        {90, true, false}, {91, true, true}, {-90, true, false}, {-91, true, true},
        {180, true, true}, {0, true, false}, {180, false, false}, {-91, false, false},
    };
    for (const Case& c : cases) {
        rules.bAutoReverse = c.autoReverse;
        // Far from the edges and with no turn, the heading comes through the step unchanged, so
        // only the mirror rule decides the result.
        Place(2000, 2000, 100, 100, 900, 900, c.heading);
        Step();
        EXPECT_EQ(motion.m_nHeading, c.heading);
        EXPECT_EQ(motion.m_bMirrored, c.mirrored) << c.heading << " " << c.autoReverse;
    }
}

TEST_F(MotionTest, WanderingTurnDriftsAndIsHeldWithinTen)
{
    rules.bBouncing = false;
    struct Case { int turn; std::vector<int> r; int expected; size_t calls; } cases[] = {
        {0, {0}, -1, 1},         // rand % 3 - 1
        {0, {2}, 1, 1},
        {5, {2, 1}, 5, 2},       // went to 6, pulled back on an odd rand
        {5, {2, 2}, 6, 2},       // even: stays
        {-5, {0, 3}, -5, 2},
        {10, {2, 0}, 10, 2},     // 11, even rand, clamped
        {-10, {0, 0}, -10, 2},
    };
    for (const Case& c : cases) {
        rand = {c.r};
        Place(4000, 4000, 10, 10, 2000, 2000, 0);
        // Set for each case, since Place would let the turn of the case before carry over.
        motion.m_nTurn = c.turn;
        Step();
        EXPECT_EQ(motion.m_nTurn, c.expected) << c.turn;
        // Shows when the second draw happens: 5 with a draw of 2 becomes 6 and needs another,
        // while 0 becomes 1 and does not.
        EXPECT_EQ(rand.next, c.calls) << c.turn;
        EXPECT_EQ(motion.m_nHeading, c.turn) << "the old turn is applied first";
    }
}

TEST_F(MotionTest, AwayStepsNeitherMoveNorAdvance)
{
    Place(1000, 800, 100, 100, 400, 300, 0);
    motion.m_nFrame = 2;
    rules.bAway = true;
    Step();
    EXPECT_EQ(motion.m_nDrawX, -1);
    EXPECT_FALSE(motion.m_bDrawn);
    EXPECT_EQ(motion.m_nFrame, 2);
    EXPECT_EQ(motion.m_x, 400);
    // The previous place is the centre drawn by Start, (1000 - 100) / 2 = 450, not the 400 that
    // Place put in m_x.
    EXPECT_EQ(motion.m_nPrevX, 450);
}

TEST_F(MotionTest, FramesAdvanceOncePerStep)
{
    rules.nFrames = 3;
    Place(1000, 800, 100, 100, 400, 300, 0);
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        Step();
        frames.push_back(motion.m_nFrame);
    }
    // The frame advances before it is recorded, so the first entry is 1 and frame 0 comes up on
    // the third step.
    EXPECT_EQ(frames, (std::vector<int> {1, 2, 0, 1}));
}

TEST(TrailStrips, StripsLeftUncovered)
{
    const int w = 100, h = 50;
    // The drawn flags are given apart from the positions, because TrailStrips goes by the flags
    // and not by a -1. For "went away" the old rectangle 10, 20, 110, 70 grows by 10 on each side
    // to 0, 10, 120, 80.
    struct Case {
        const char* name;
        int prevX, prevY, drawX, drawY;
        bool prevDrawn, drawn;
        std::vector<RECT> strips;
    } cases[] = {
        {"right", 10, 20, 18, 20, true, true, {{10, 20, 18, 70}}},
        {"left", 18, 20, 10, 20, true, true, {{110, 20, 118, 70}}},
        {"down", 10, 20, 10, 27, true, true, {{10, 20, 110, 27}}},
        {"up", 10, 27, 10, 20, true, true, {{10, 70, 110, 77}}},
        {"down-right", 10, 20, 16, 25, true, true, {{10, 20, 16, 70}, {10, 20, 110, 25}}},
        {"up-left", 16, 25, 10, 20, true, true, {{110, 25, 116, 75}, {16, 70, 116, 75}}},
        {"still", 10, 20, 10, 20, true, true, {}},
        {"first step", -1, -1, 10, 20, false, true, {}},
        {"went away", 10, 20, -1, 20, true, false, {{0, 10, 120, 80}}},
        {"still away", -1, 20, -1, 20, false, false, {}},
    };
    for (const Case& c : cases) {
        CPlayerMotion m {[] { return 0; }};
        m.m_nPrevX = c.prevX;
        m.m_nPrevY = c.prevY;
        m.m_nDrawX = c.drawX;
        m.m_nDrawY = c.drawY;
        m.m_bPrevDrawn = c.prevDrawn;
        m.m_bDrawn = c.drawn;
        RECT out[4];
        int n = TrailStrips(m, w, h, out);
        // Comparing the first n entries as a vector checks the number of strips and their order
        // too: the sideways strip comes before the vertical one.
        EXPECT_EQ(std::vector<RECT>(out, out + n), c.strips) << c.name;
    }
}
