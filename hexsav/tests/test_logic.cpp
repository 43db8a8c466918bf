/*
 * Checks the logic that needs no window and no graphics context: the fold and drift of the models,
 * the shadow's projection, palette and material lookup, the command line, and the events that end
 * the saver. The functions are called directly with fixed input. FoldMotion takes the time as an
 * argument, so its pauses are tested without waiting; it gets its steps from SetSteps first and is
 * then moved by Fold.
 */
#include "Config.h"
#include "Scene.h"
#include "Savewnd.h"
#include "hexsav.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Speed, PausesAndStepsFromSinglePrecision)
{
    // The table fits four times the whole part of 1 / f. In single precision 0.1 lies slightly
    // above a tenth, so 1 / f falls just short of 10 and the pause is 36, not 40; in the same way
    // 0.2 gives 16, not 20.
    const int pause[10] = {36, 16, 12, 8, 8, 4, 4, 4, 4, 4};
    for (int speed = 1; speed <= 10; ++speed) {
        _sceneconfstruct conf;
        conf.iSpeed = speed;
        float f = CScene(conf).Speed(); // what the models take their steps from
        FoldMotion cube(90.0f), star(0.0f);
        // The last three arguments are the steps of angle, x and y at full speed, and f scales
        // them: at speed 4 the cube's angle step is -2 * 0.4 = -0.8.
        cube.SetSteps(f, -2.0f, 0.05f, 0.1f);
        star.SetSteps(f, 4.0f, 0.1f, 0.2f);
        SCOPED_TRACE(speed);
        EXPECT_EQ(cube.iTimeNoMove, pause[speed - 1]);
        EXPECT_EQ(star.iTimeNoMove, pause[speed - 1]);
        EXPECT_NEAR(cube.incr, -0.2 * speed, 1e-5);
        EXPECT_NEAR(star.incr, 0.4 * speed, 1e-5);
        EXPECT_NEAR(cube.incrTransX, 0.005 * speed, 1e-6);
        EXPECT_NEAR(star.incrTransY, 0.02 * speed, 1e-6);
    }
    // The top setting is full speed exactly, as the models' limits expect.
    _sceneconfstruct top;
    top.iSpeed = 10;
    EXPECT_EQ(CScene(top).Speed(), 1.0f);
}

TEST(Speed, StepsAreFixedByTheFirstScene)
{
    FoldMotion m(0.0f);
    m.SetSteps(0.8f, 4.0f, 0.1f, 0.2f);
    // This second call must change nothing: the step stays 0.8 * 4 = 3.2, where 0.1 would give 0.4
    // and a pause of 36.
    m.SetSteps(0.1f, 4.0f, 0.1f, 0.2f);
    EXPECT_FLOAT_EQ(m.incr, 3.2f);
    EXPECT_EQ(m.iTimeNoMove, 4);
}

// Steps the fold until it stops at a limit; returns the calls it took.
int RunToLimit(FoldMotion& m, float limit, std::time_t now)
{
    // The cap turns a fold that never reaches its limit into -1 instead of an endless loop.
    for (int i = 1; i < 10000; ++i) {
        m.Fold(limit, now);
        // A non-zero start time is the mark of a running pause, so callers pass a time other than
        // 0 and begin outside a pause.
        if (m.time_tFirstNoMove != 0)
            return i;
    }
    return -1;
}

TEST(Fold, CubeCycleWithPausesAndReversal)
{
    FoldMotion m(90.0f);
    m.SetSteps(0.8f, -2.0f, 0.05f, 0.1f);
    std::time_t t = 1000;
    // opens at once: 90 is the start, the step is negative
    m.Fold(90.0f, t);
    EXPECT_FLOAT_EQ(m.angle, 90.0f - 1.6f);
    ASSERT_GT(RunToLimit(m, 90.0f, t), 0);
    // The steps do not land on the limit by themselves: 112 of them lead from 90 to -89.2 and the
    // next would give -90.8, so Fold has to set the angle to -90.
    EXPECT_EQ(m.angle, -90.0f);
    EXPECT_EQ(m.time_tFirstNoMove, t);
    // the pause: whole seconds, over only once the elapsed time exceeds 4
    for (std::time_t now = t; now <= t + 4; ++now) {
        m.Fold(90.0f, now);
        EXPECT_EQ(m.angle, -90.0f) << now - t;
        EXPECT_EQ(m.time_tFirstNoMove, t);
    }
    m.Fold(90.0f, t + 5);
    EXPECT_EQ(m.time_tFirstNoMove, 0);
    EXPECT_EQ(m.angle, -90.0f); // stepped past, came back, reversed
    EXPECT_FLOAT_EQ(m.incr, 1.6f);
    // The call that ended the pause only turned the step round; the angle moves again from this
    // one on.
    m.Fold(90.0f, t + 5);
    EXPECT_FLOAT_EQ(m.angle, -90.0f + 1.6f);
    ASSERT_GT(RunToLimit(m, 90.0f, t + 6), 0);
    EXPECT_EQ(m.angle, 90.0f);
}

TEST(Fold, StarStopsAtExactlyTheLimit)
{
    FoldMotion m(0.0f);
    m.SetSteps(1.0f, 4.0f, 0.1f, 0.2f);
    int calls = RunToLimit(m, 89.99f, 50);
    EXPECT_EQ(calls, 23); // 22 steps of 4 reach 88, the next would pass 89.99
    EXPECT_EQ(m.angle, 89.99f);
    // The time runs from 50 to 149, one second a call. That covers the pause, the sweep of about
    // 45 calls to the opposite limit, the pause there and part of the way back.
    for (int i = 0; i < 100; ++i) {
        m.Fold(89.99f, 50 + i);
        EXPECT_LE(std::fabs(m.angle), 89.99f);
    }
}

TEST(Drift, BouncesInsideTheRange)
{
    // the cube's vertical drift at speed 10: [0, 2]
    float y = 0, step = 0.1f;
    // Both start beyond any possible value, so the first y replaces them.
    float lo = 1e9f, hi = -1e9f;
    // 200 steps of 0.1 make a path of 20, ten times the width of the range, so both ends are met
    // repeatedly.
    for (int i = 0; i < 200; ++i) {
        FoldMotion::Bounce(y, step, 0.0f, 2.0f);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 2.0f);
    // Without this a y that never moved would pass. The top must be reached to within about one
    // step, 2 - 0.1 = 1.9, with a little slack.
    EXPECT_GT(hi, 1.85f);
}

TEST(Shadow, MatrixProjectsOntoTheGroundAlongTheLight)
{
    const float light[4] = {1, 1, 1, 0};
    float m[16];
    ShadowMatrix(light, 4.0f, m);
    const float pts[][3] = {{0, 0, 0}, {1, 2, 3}, {-2.5f, 0.5f, -9}};
    for (const auto& p : pts) {
        float out[4];
        // The matrix is stored by columns, as OpenGL expects: m[4 + r] belongs to y and m[12 + r]
        // to the point's w of 1. The result is homogeneous, hence the division by out[3] below.
        for (int r = 0; r < 4; ++r)
            out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
        EXPECT_FLOAT_EQ(out[0] / out[3], p[0] + p[1] - 4);
        // The 4 passed to ShadowMatrix is a distance below the origin, so the plane is y = -4
        // whatever the point.
        EXPECT_FLOAT_EQ(out[1] / out[3], -4);
        EXPECT_FLOAT_EQ(out[2] / out[3], p[2] - p[1] - 4);
    }
}

TEST(Palette, TrueColourMakesNone)
{
    EXPECT_TRUE(CreateRGBPalette(PixelFormatInfo {}).empty());
}

TEST(Palette, ThreeThreeTwo)
{
    // After the depth of 8 come width and shift of each component: red 3 bits at 0, green 3 at 3,
    // blue 2 at 6. Eight bits give 2^8 = 256 entries.
    PixelFormatInfo f {true, 8, 3, 0, 3, 3, 2, 6};
    auto pal = CreateRGBPalette(f);
    ASSERT_EQ(pal.size(), 256u);
    EXPECT_EQ(pal[0].red + pal[0].green + pal[0].blue, 0);
    EXPECT_EQ(pal[0].flags, 0);
    EXPECT_EQ(pal[255].red, 255);
    EXPECT_EQ(pal[255].green, 255);
    EXPECT_EQ(pal[255].blue, 255);
    EXPECT_EQ(pal[255].flags, 0);
    // PC_NOCOLLAPSE asks Windows for an entry of its own instead of a match with a colour already
    // there. Black at 0 and white at 255 go without it.
    EXPECT_EQ(pal[1].flags, PC_NOCOLLAPSE);
    EXPECT_EQ(pal[254].flags, PC_NOCOLLAPSE);
    // index 0b10'011'101: blue 2, green 3, red 5
    EXPECT_EQ(pal[0x9D].red, 182);
    // A component is scaled from its own range to 0..255 and rounded: green 3 of 7 is 109.3, blue
    // 2 of 3 is 170.
    EXPECT_EQ(pal[0x9D].green, 109);
    EXPECT_EQ(pal[0x9D].blue, 170);
}

TEST(Palette, ComponentFromIndex)
{
    struct {
        int i;
        unsigned bits, shift;
        int want;
    } cases[] = {
        {7, 3, 0, 255}, {0x38, 3, 3, 255}, {0x10, 3, 3, 73}, {0xC0, 2, 6, 255}, {0x40, 2, 6, 85},
        {1, 1, 0, 255}, {2, 1, 0, 0}, {0xFF, 4, 0, 0}, {0xFF, 0, 0, 0}, {0xFF, 3, 40, 0},
    };
    // The index is shifted down, masked to the width and scaled to the nearest whole number: 0x10
    // at shift 3 is 2 of 7, which is 72.86 and so 73. Widths of 0 and 4 bits and a shift of 40
    // give 0.
    for (const auto& c : cases)
        EXPECT_EQ(ComponentFromIndex(c.i, c.bits, c.shift), c.want) << c.i << " " << c.bits << " " << c.shift;
}

TEST(Materials, OutOfRangeIndexUsesTheEmptyRow)
{
    // These compare addresses: MaterialRow hands out the table's own row, not a copy.
    EXPECT_EQ(MaterialRow(0), vMat[0]);
    EXPECT_EQ(MaterialRow(23), vMat[23]);
    EXPECT_EQ(MaterialRow(24), vMat[24]);
    for (int bad : {-1, 25, 1000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(MaterialRow(bad), vMat[24]) << bad;
    for (float v : vMat[24])
        EXPECT_EQ(v, 0.0f);
    // Colours 11 and 10 are the defaults for front and back, so these two names must keep their
    // places in the list.
    EXPECT_STREQ(kMaterialNameList[11], "Silver");
    EXPECT_STREQ(kMaterialNameList[10], "Gold");
}

TEST(CommandLine, MatchOption)
{
    struct {
        const char* arg;
        const char* option;
        bool match;
    } cases[] = {
        {"/S", "s", true}, {"-s", "s", true}, {"s", "s", true}, {"/screen", "s", true},
        {"/c:1234", "c", true}, {"//s", "s", false}, {"", "c", false}, {"-", "s", false},
        {"/p", "s", false}, {"P", "p", true},
    };
    // One leading slash or dash is dropped, then the option must begin what remains, in either
    // case of letters. So "/screen" matches s, while "//s" leaves "/s" and does not.
    for (const auto& c : cases)
        EXPECT_EQ(MatchOption(c.arg, c.option), c.match) << c.arg;
}

TEST(CommandLine, Modes)
{
    using M = Launch::Mode;
    EXPECT_EQ(ParseLaunch({}).mode, M::Config);
    EXPECT_FALSE(ParseLaunch({}).configFromHost);
    Launch c = ParseLaunch({"/c:1234"});
    EXPECT_EQ(c.mode, M::Config);
    EXPECT_TRUE(c.configFromHost);
    EXPECT_EQ(c.configOwner, 1234u);
    // The window id may follow a colon or stand as the next argument, in decimal or as 0x hex;
    // text that is no number gives 0.
    EXPECT_EQ(ParseLaunch({"/c", "0x20"}).configOwner, 0x20u);
    EXPECT_EQ(ParseLaunch({"/c:junk"}).configOwner, 0u);
    // The settings do not ask to be the only running copy, unlike the preview and the saver below.
    EXPECT_FALSE(c.singleInstance);
    EXPECT_EQ(ParseLaunch({"/l", "99"}).previewWindow, 99u);
    Launch p = ParseLaunch({"/p", "1234"});
    EXPECT_EQ(p.mode, M::Preview);
    EXPECT_EQ(p.previewWindow, 1234u);
    EXPECT_TRUE(p.singleInstance);
    EXPECT_EQ(ParseLaunch({"-p", "0x4a00007"}).previewWindow, 0x4a00007u);
    // A preview needs a window to draw in, so an id that is absent, not a number, zero or followed
    // by other characters ends the program with a message.
    for (auto bad : {std::vector<std::string> {"/p"}, {"/p", "abc"}, {"/p", "0"}, {"/p", "12x"}}) {
        Launch l = ParseLaunch(bad);
        EXPECT_EQ(l.mode, M::Exit);
        EXPECT_FALSE(l.error.empty());
    }
    for (const char* s : {"/S", "-s", "s", "/screen"}) {
        Launch l = ParseLaunch({s});
        EXPECT_EQ(l.mode, M::Saver) << s;
        EXPECT_TRUE(l.singleInstance);
    }
    Launch other = ParseLaunch({"/x"});
    EXPECT_EQ(other.mode, M::Exit);
    EXPECT_TRUE(other.singleInstance);
    EXPECT_EQ(ParseLaunch({"--help"}).mode, M::Help);
}

TEST(CommandLine, Render)
{
    Launch r = ParseLaunch({"--render", "out.png", "--size", "320x200", "--frames", "7"});
    EXPECT_EQ(r.mode, Launch::Mode::Render);
    EXPECT_EQ(r.renderPath, "out.png");
    EXPECT_EQ(r.renderWidth, 320);
    EXPECT_EQ(r.renderHeight, 200);
    EXPECT_EQ(r.renderFrames, 7);
    Launch d = ParseLaunch({"--render", "a.png"});
    EXPECT_EQ(d.renderWidth, 640);
    EXPECT_EQ(d.renderFrames, 1);
    // "0x10" is read here as width 0 by height 10, not as a hex number, and is refused for its
    // zero width.
    for (auto bad : {std::vector<std::string> {"--render"}, {"--render", "a.png", "--size", "0x10"},
                     {"--render", "a.png", "--size", "640"}, {"--render", "a.png", "--frames", "0"},
                     {"--render", "a.png", "--frames"}, {"--render", "a.png", "extra"}}) {
        Launch l = ParseLaunch(bad);
        EXPECT_EQ(l.mode, Launch::Mode::Exit);
        EXPECT_FALSE(l.error.empty());
    }
}

TEST(CommandLine, SettingsOptions)
{
    // Joins the settings in the order in which the options were given, which the expected strings
    // below rely on.
    auto stored = [](const Launch& l) {
        std::string s;
        for (const auto& v : l.settings)
            s += (s.empty() ? "" : ";") + v.key + "=" + v.value;
        return s;
    };
    Launch all = ParseLaunch({"/s", "--model", "cube", "--surface", "texture", "--texture", "file", "--bitmap", "a b.bmp",
                              "--texture-quality", "high", "--front", "Red rubber", "--back", "23", "--speed", "1",
                              "--size", "10", "--no-shadow", "--ground"});
    EXPECT_EQ(all.mode, Launch::Mode::Saver);
    // Options become the raw values of the store, not those of the scene's record: "high" is
    // quality 1, and a colour may be given by name or number, "Red rubber" being 21.
    EXPECT_EQ(stored(all), "Model=0;Surface Style=1;Texture Type=1;Bitmap File=a b.bmp;Texture Quality=1;"
                           "Front Color=21;Back Color=23;Speed=1;Size=10;Shadow=0;Ground=1");

    // with --render, WxH is the picture's size and N the model's
    Launch r = ParseLaunch({"--model", "star", "--render", "o.png", "--size", "320x200", "--size", "4"});
    EXPECT_EQ(r.mode, Launch::Mode::Render);
    EXPECT_EQ(r.renderWidth, 320);
    EXPECT_EQ(stored(r), "Model=1;Size=4");

    // The second argument says that a host has supplied the window. The saver mode is then implied
    // and setting options may stand alone.
    Launch hosted = ParseLaunch({"--speed", "3"}, true);
    EXPECT_EQ(hosted.mode, Launch::Mode::Saver);
    EXPECT_EQ(stored(hosted), "Speed=3");
    EXPECT_EQ(ParseLaunch({"/s"}, true).mode, Launch::Mode::Exit) << "a host window takes no switch";
    EXPECT_TRUE(ParseLaunch({"--sped", "3"}, true).usage);
    EXPECT_EQ(ParseLaunch({"/c:1234"}).mode, Launch::Mode::Config) << "the host's window id is ignored";
    EXPECT_EQ(ParseLaunch({"/c", "1234"}).mode, Launch::Mode::Config);
    EXPECT_EQ(ParseLaunch({"--version"}).mode, Launch::Mode::Version);

    // Setting options need /s, --render or a host's window, so they are refused alone and after
    // /c. Speeds end at 10 and colours at 23, and WxH is a size only with --render.
    for (auto bad : {std::vector<std::string> {"/s", "--model", "pyramid"}, {"/s", "--speed", "0"}, {"/s", "--speed", "11"},
                     {"/s", "--size", "640x480"}, {"/s", "--front", "24"}, {"/s", "--back", "Plaid"},
                     {"/s", "--surface"}, {"/s", "--texture-quality", "low"}, {"/s", "--shadow=0"},
                     {"/c", "--model", "cube"}, {"--model", "cube"},
                     // nothing may follow a complete command line: a misspelt option is refused
                     {"/s", "--sped", "3"}, {"-sped", "3"}, {"/p", "12", "extra"}, {"/c", "--sped"},
                     {"/c", "12", "--sped"}, {"--bogus", "x"}, {"--render", "a.png", "--sped"}}) {
        Launch l = ParseLaunch(bad);
        // The message uses bad[1], so every list above must have at least two entries.
        EXPECT_EQ(l.mode, Launch::Mode::Exit) << bad[1];
        EXPECT_TRUE(l.usage) << bad[1];
        EXPECT_FALSE(l.error.empty()) << bad[1];
    }
}

TEST(SaverInput, FirstMouseIsOnlyRecorded)
{
    using platform::Event;
    using platform::EventType;
    // (-1, -1) stands for "no position seen yet"; ClosesOn replaces it with that of the first
    // move.
    platform::Point first {-1, -1};
    Event move;
    move.type = EventType::MouseMove;
    move.position = {300, 200};
    // A window that opens under the pointer may get a move although nobody touched the mouse, so
    // the first one only sets the reference.
    EXPECT_FALSE(CSaveWnd::ClosesOn(move, first));
    EXPECT_EQ(first, (platform::Point {300, 200}));
    EXPECT_FALSE(CSaveWnd::ClosesOn(move, first)); // the same place again
    move.position = {301, 200};
    EXPECT_TRUE(CSaveWnd::ClosesOn(move, first));
    EXPECT_EQ(first, (platform::Point {300, 200})); // never updated
    move.position = {300, 199};
    EXPECT_TRUE(CSaveWnd::ClosesOn(move, first));

    // These end the saver even before a mouse position is known.
    for (EventType t : {EventType::KeyDown, EventType::Deactivate, EventType::MonitorsChanged}) {
        platform::Point fresh {-1, -1};
        Event e;
        e.type = t;
        EXPECT_TRUE(CSaveWnd::ClosesOn(e, fresh)) << int(t);
    }
    // Of the five only 1 and 3 close; in X11's numbering 2 is the middle button and 4 and 5 are
    // the wheel.
    for (int button : {1, 2, 3, 4, 5}) {
        Event e;
        e.type = EventType::ButtonDown;
        e.button = button;
        EXPECT_EQ(CSaveWnd::ClosesOn(e, first), button == 1 || button == 3) << button;
    }
    // The release of the key or button that started the saver may arrive after its window opens,
    // so releases must not close it.
    for (EventType t : {EventType::ButtonUp, EventType::KeyUp, EventType::Expose, EventType::Resize}) {
        Event e;
        e.type = t;
        EXPECT_FALSE(CSaveWnd::ClosesOn(e, first)) << int(t);
    }
}

} // namespace
