// Frames rendered with Mesa's software renderer, no display needed.
#include "BmpBuild.h"
#include "Cube.h"
#include "GlHost.h"
#include "Star.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// Time stands still for the scenes, so a fold that has reached a limit stays in its pause and the
// frames do not depend on the machine's pace.
std::time_t FixedClock() { return 1000; }

// A pixel can count as lit and as one of the colours at once.
struct Counts {
    int lit = 0, reddish = 0, greenish = 0;
};

// Looks at full rows from y0 up to but not including y1, with row 0 at the top as Read delivers
// them.
Counts Count(const std::vector<uint32_t>& px, int w, int y0, int y1)
{
    Counts c;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[size_t(y) * w + x];
            // Red needs no mask because the top byte of 0x00RRGGBB is zero.
            int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r + g + b > 0)
                ++c.lit;
            // The margin of 30 keeps greys, and mixtures such as yellow, out of both colour
            // counts.
            if (r > g + 30 && r > b + 30)
                ++c.reddish;
            if (g > r + 30 && g > b + 30)
                ++c.greenish;
        }
    return c;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<GlHost>(W, H);
        // A skip in SetUp also keeps the test body from running, so no test touches a host without
        // a context.
        if (!host->ok())
            GTEST_SKIP() << "no EGL context";
    }

    // Builds a scene that is ready to draw, with the fixed clock and the fixture's view. The scene
    // moves that view in place, which is why the tests read angles and positions from `view` after
    // drawing.
    template <class Model>
    std::unique_ptr<Model> Make(const _sceneconfstruct& conf)
    {
        auto scene = std::make_unique<Model>(conf);
        scene->SetClock(&FixedClock);
        scene->SetView(view);
        // An ASSERT would not compile here, as it needs a function that returns void.
        EXPECT_TRUE(scene->Init(host.get(), W, H));
        return scene;
    }

    static constexpr int W = 160, H = 120;
    std::unique_ptr<GlHost> host;
    ViewMotion view; // the one view all the scenes of a test draw on
};

// All other values keep their defaults. The default speed of 8 is behind the angle steps expected
// below: 2 * 0.8 = 1.6 for the cube, 4 * 0.8 = 3.2 for the star.
_sceneconfstruct Solid(bool shadow, bool ground = false)
{
    _sceneconfstruct c;
    c.bShadow = shadow;
    c.bGround = ground;
    return c;
}

// A textured, unshadowed configuration whose texture is a 256 x 256 24-bit bitmap file of
// these pixels (bottom row first), written under `name` in the test folder.
_sceneconfstruct TexturedFromFile(const std::vector<uint32_t>& px, const std::string& name)
{
    BmpBuild f {256, 256, 24};
    f.pixels = Rows24(px, 256, 256);
    std::string path = ::testing::TempDir() + name;
    auto bytes = f.Bytes();
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // scene opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    _sceneconfstruct c = Solid(false);
    c.iSurfaceStyle = 1;
    c.bTexFromFile = 1;
    c.strBitmapFile = path;
    return c;
}

TEST_F(Render, FrustumAtFourToThree)
{
    auto s = Make<CStar>(Solid(false));
    Frustum f = s->GetFrustum();
    // The half width is the top, 4, times 160 / 120. The view is not symmetric in height: it
    // reaches 0.1 further down than up.
    EXPECT_NEAR(f.left, -5.3333, 1e-4);
    EXPECT_NEAR(f.right, 5.3333, 1e-4);
    EXPECT_FLOAT_EQ(f.bottom, -4.1f);
    EXPECT_FLOAT_EQ(f.top, 4.0f);
    EXPECT_EQ(f.zNear, 5.0f);
    EXPECT_EQ(f.zFar, 100.0f);
    float proj[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    // OpenGL returns the matrix by columns: element 0 is 2 * near / (right - left), and element 9
    // is (top + bottom) / (top - bottom), which is not zero because of the uneven height.
    EXPECT_NEAR(proj[0], 2 * 5 / (2 * 5.3333), 1e-4);
    EXPECT_NEAR(proj[9], (4.0 - 4.1) / 8.1, 1e-5);
}

TEST_F(Render, SizesAndSpeedsAfterInitObject)
{
    // The cube's size is 4 / 30 for each unit of the setting but at least 0.3, so settings 1 and
    // 2, which would give 0.1333 and 0.2667, look the same.
    const float cube[10] = {0.3f, 0.3f, 0.4f, 0.5333f, 0.6667f, 0.8f, 0.9333f, 1.0667f, 1.2f, 1.3333f};
    for (int size = 1; size <= 10; ++size) {
        _sceneconfstruct c = Solid(false);
        c.iSize = size;
        EXPECT_NEAR(Make<CCube>(c)->Size(), cube[size - 1], 1e-4) << size;
        EXPECT_NEAR(Make<CStar>(c)->Size(), 0.4 * size, 1e-6) << size;
    }
    _sceneconfstruct c = Solid(false);
    // The scene limits values itself and does not count on the store having done so: size 0 ends
    // at the star's minimum of 0.1, speed 40 acts as 10 and speed -3 as 1.
    c.iSize = 0;
    c.iSpeed = 40;
    auto star = Make<CStar>(c);
    EXPECT_FLOAT_EQ(star->Size(), 0.1f);
    EXPECT_FLOAT_EQ(star->Speed(), 1.0f);
    c.iSpeed = -3;
    EXPECT_FLOAT_EQ(Make<CCube>(c)->Speed(), 0.1f);
}

TEST_F(Render, FirstFrameOfEachModelShowsTheObject)
{
    for (int model = 0; model < 2; ++model) {
        SCOPED_TRACE(model);
        std::unique_ptr<CScene> s;
        if (model == 0)
            s = Make<CCube>(Solid(false));
        else
            s = Make<CStar>(Solid(false));
        s->DrawScene();
        host->Dump(model ? "first_star" : "first_cube");
        Counts c = Count(host->Read(), W, 0, H);
        EXPECT_GT(c.lit, 150);
        // Both models draw on the one host, so its count of swaps runs on from the first to the
        // second.
        EXPECT_EQ(host->swaps, model + 1);
    }
    // the first call drew the closed cube and the flat star; the steps came after
    EXPECT_FLOAT_EQ(view.cube.angle, 90.0f - 1.6f);
    EXPECT_FLOAT_EQ(view.star.angle, 3.2f);
    EXPECT_FLOAT_EQ(view.star.wAngleX, 70.0f + 1.6f);
}

TEST_F(Render, SolidFramesShowBothMaterials)
{
    _sceneconfstruct c = Solid(false);
    c.iFrontColor = 15; // red plastic
    c.iBackColor = 14;  // green plastic
    auto s = Make<CStar>(c);
    // the flat star face on, then turned round
    for (float turn : {0.0f, 180.0f}) {
        FoldMotion& m = view.star;
        // DrawScene leaves the motion a step further on, so the pose is set again before each
        // frame. With the fold angle at 0 the star is flat and shows one side only.
        m.wAngleX = m.wAngleZ = 0;
        m.wAngleY = turn;
        m.angle = 0;
        s->DrawScene();
        host->Dump(turn ? "solid_back" : "solid_front");
        Counts n = Count(host->Read(), W, 0, H);
        EXPECT_GT(turn ? n.greenish : n.reddish, 100) << turn;
        // The other side's colour must be absent altogether, or front and back materials were
        // mixed up.
        EXPECT_EQ(turn ? n.reddish : n.greenish, 0) << turn;
    }
}

TEST_F(Render, EachViewHasItsOwnMotion)
{
    // Two views in one process, as on two monitors: neither moves the other's models.
    ViewMotion second(1);
    EXPECT_FLOAT_EQ(second.cube.wAngleY, 20.0f + 90.0f); // not in step with the first
    auto a = Make<CCube>(Solid(false));
    auto b = Make<CCube>(Solid(false));
    auto c = Make<CStar>(Solid(false));
    // A scene can be moved to another view after Init; from then on its drawing leaves the
    // fixture's view alone.
    b->SetView(second);
    c->SetView(second);
    b->DrawScene();
    b->DrawScene();
    c->DrawScene();
    a->DrawScene();
    EXPECT_FLOAT_EQ(view.cube.angle, 90.0f - 1.6f);
    EXPECT_FLOAT_EQ(second.cube.angle, 90.0f - 2 * 1.6f);
    EXPECT_FLOAT_EQ(view.star.angle, 0.0f);
    EXPECT_FLOAT_EQ(second.star.angle, 3.2f);
    // A scene given no view keeps its motions to itself.
    auto alone = std::make_unique<CCube>(Solid(false));
    alone->SetClock(&FixedClock);
    ASSERT_TRUE(alone->Init(host.get(), W, H));
    alone->DrawScene();
    EXPECT_FLOAT_EQ(alone->Motion().cube.angle, 90.0f - 1.6f);
    EXPECT_FLOAT_EQ(view.cube.angle, 90.0f - 1.6f);
}

TEST_F(Render, ShadowAdvancesTwoStepsAFrame)
{
    auto s = Make<CStar>(Solid(true));
    s->DrawScene();
    // With a shadow the model is drawn in two passes and the motion moves on in both, so one frame
    // gives 2 * 3.2 = 6.4.
    EXPECT_FLOAT_EQ(view.star.angle, 6.4f);
    EXPECT_FLOAT_EQ(view.star.wAngleY, 20.0f + 2 * 3.2f);
}

TEST_F(Render, DriftRangesOfEachModelAtFourToThree)
{
    // cube: x within +-W/3, y within [0, H/2]; star: x from -H/2 to A*H/2 (no aspect
    // below), y from -H/3 to H/2
    struct {
        // The W, H and A above are the view's half width 16 / 3, its top 4 and their ratio 4 / 3,
        // not the fixture's pixel sizes. So W / 3 is 16 / 9, H / 2 is 2 and A * H / 2 is 8 / 3.
        int model;
        float xlo, xhi, ylo, yhi;
    } cases[] = {{0, -16.0f / 9, 16.0f / 9, 0, 2}, {1, -2, 8.0f / 3, -4.0f / 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        _sceneconfstruct conf = Solid(false);
        conf.iSpeed = 10;
        std::unique_ptr<CScene> s;
        if (c.model == 0)
            s = Make<CCube>(conf);
        else
            s = Make<CStar>(conf);
        FoldMotion& m = c.model == 0 ? view.cube : view.star;
        float xlo = 1e9f, xhi = -1e9f, ylo = 1e9f, yhi = -1e9f;
        // The slowest drift, the cube's 0.05 a frame, covers 20 units in 400 frames, more than
        // five times its range of 32 / 9, so both ends are reached.
        for (int i = 0; i < 400; ++i) {
            s->DrawScene();
            xlo = std::min(xlo, m.transX);
            xhi = std::max(xhi, m.transX);
            ylo = std::min(ylo, m.transY);
            yhi = std::max(yhi, m.transY);
        }
        // each bound is reached to within one step and never passed
        float sx = std::fabs(m.incrTransX) + 1e-4f, sy = std::fabs(m.incrTransY) + 1e-4f;
        EXPECT_GE(xlo, c.xlo - 1e-4f);
        EXPECT_LT(xlo, c.xlo + sx);
        EXPECT_LE(xhi, c.xhi + 1e-4f);
        EXPECT_GT(xhi, c.xhi - sx);
        EXPECT_GE(ylo, c.ylo - 1e-4f);
        EXPECT_LT(ylo, c.ylo + sy);
        EXPECT_LE(yhi, c.yhi + 1e-4f);
        EXPECT_GT(yhi, c.yhi - sy);
    }
}

TEST_F(Render, MotionSurvivesANewScene)
{
    auto a = Make<CCube>(Solid(false));
    a->DrawScene();
    a->DrawScene();
    // The motion belongs to the view, so the end of the scene must not reset it.
    a.reset();
    _sceneconfstruct slow = Solid(false);
    slow.iSpeed = 1;
    auto b = Make<CCube>(slow);
    b->DrawScene();
    // steps still those of the first scene (speed 8); the tumble uses this scene's speed
    EXPECT_FLOAT_EQ(view.cube.incr, -1.6f);
    EXPECT_FLOAT_EQ(view.cube.angle, 90.0f - 3 * 1.6f);
    // Two frames at speed 8 add 2 * 0.8 each, the third at speed 1 adds 2 * 0.1.
    EXPECT_NEAR(view.cube.wAngleX, 70.0f + 2 * 1.6f + 0.2f, 1e-4);
}

// Counts pixels in the colour of a shadow lit by ambient light alone: 0.25 * 1.6 * 255 is 102 and
// 0.20725 * 1.6 * 255 is 84.6, so 85. One step either way allows for rounding.
int PearlShadowPixels(const std::vector<uint32_t>& px)
{
    int n = 0;
    // 0.25, 0.20725, 0.20725 times the ambient 1.6
    for (uint32_t p : px)
        n += std::abs(int(p >> 16) - 102) <= 1 && std::abs(int((p >> 8) & 0xFF) - 85) <= 1
            && std::abs(int(p & 0xFF) - 85) <= 1;
    return n;
}

TEST_F(Render, ShadowWithoutGroundIsPearlAmbientBelowTheModel)
{
    auto plain = Make<CStar>(Solid(false));
    plain->DrawScene();
    EXPECT_EQ(PearlShadowPixels(host->Read()), 0);

    // Puts the star back to its start, as the unshadowed frame has already moved it.
    view.star = FoldMotion(0.0f);
    auto shadowed = Make<CStar>(Solid(true));
    shadowed->DrawScene();
    host->Dump("shadow");
    std::vector<uint32_t> px = host->Read();
    EXPECT_GT(PearlShadowPixels(px), 50);
    // all of it below the middle of the view: the ground plane lies 4 units down
    std::vector<uint32_t> top(px.begin(), px.begin() + W * H / 2);
    EXPECT_EQ(PearlShadowPixels(top), 0);
}

TEST_F(Render, GroundFillsTheLowerViewWithADarkShadow)
{
    auto s = Make<CStar>(Solid(true, true));
    s->DrawScene();
    host->Dump("ground");
    std::vector<uint32_t> px = host->Read();
    // above the horizon (y = 0 far away is at 4.1 / 8.1 of the height from the bottom)
    EXPECT_EQ(Count(px, W, 0, 4).lit, 0);
    int floor = 0, dark = 0;
    // Only the lowest 12 rows are examined, where the floor fills the view; a sum of the three
    // channels above 200 is floor and below 40 is shadow.
    for (int y = H - 12; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t p = px[size_t(y) * W + x];
            int sum = int(p >> 16) + int((p >> 8) & 0xFF) + int(p & 0xFF);
            floor += sum > 200;
            dark += sum < 40;
        }
    // Half of the 160 * 12 = 1920 pixels, which leaves room for the shadow.
    EXPECT_GT(floor, W * 12 / 2);
    EXPECT_GT(dark, 5); // black rubber shadow on the pearl floor
}

TEST_F(Render, TextureFromABitmapShowsItsColours)
{
    // four quadrants, bottom row first
    const uint32_t q[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    std::vector<uint32_t> px(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            px[y * 256 + x] = q[(y >= 128) * 2 + (x >= 128)];
    _sceneconfstruct c = TexturedFromFile(px, "hexsav_quadrants.bmp");
    auto s = Make<CStar>(c);
    ASSERT_TRUE(s->Textured());
    EXPECT_TRUE(s->TexFromFile());
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING)); // texture without shadow: no light at all
    s->DrawScene();
    std::vector<uint32_t> out = host->Read();
    // Unlit texels reach the frame unchanged, so the four colours can be compared exactly.
    for (uint32_t want : q) {
        int n = 0;
        for (uint32_t p : out)
            n += p == want;
        EXPECT_GT(n, 50) << std::hex << want;
    }
    std::remove(c.strBitmapFile.c_str());
}

TEST_F(Render, BitmapBottomRowLiesAlongTheStarsTopEdge)
{
    // red in the bitmap's bottom-left quarter, blue elsewhere
    std::vector<uint32_t> px(256 * 256, 0x0000FF);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            px[y * 256 + x] = 0xFF0000;
    _sceneconfstruct c = TexturedFromFile(px, "hexsav_corner.bmp");
    auto s = Make<CStar>(c);
    FoldMotion& m = view.star;
    m.wAngleX = m.wAngleY = m.wAngleZ = 0; // flat and face on, centred
    s->DrawScene();
    std::vector<uint32_t> out = host->Read();
    // Takes offsets from the centre of the frame, with dy counted downwards: at(10, -10) is column
    // 90 of row 50.
    auto at = [&](int dx, int dy) { return out[size_t(H / 2 + dy) * W + W / 2 + dx]; };
    // The bitmap's bottom row comes out on top and its left side on the right, so the red quarter
    // changes to the opposite corner.
    EXPECT_EQ(at(10, -10), 0xFF0000u); // upper right (screen rows run downwards)
    EXPECT_EQ(at(-10, -10), 0x0000FFu);
    EXPECT_EQ(at(-10, 10), 0x0000FFu);
    EXPECT_EQ(at(10, 10), 0x0000FFu);
    std::remove(c.strBitmapFile.c_str());
}

TEST_F(Render, WindowWithoutHeightKeepsAFiniteView)
{
    auto s = std::make_unique<CStar>(Solid(false));
    // The aspect ratio divides by the height, so a height of 0 must not reach that division.
    ASSERT_TRUE(s->Init(host.get(), W, 0));
    Frustum f = s->GetFrustum();
    EXPECT_TRUE(std::isfinite(f.left));
    EXPECT_TRUE(std::isfinite(f.right));
}

TEST_F(Render, TextureFallsBackToTheScreenThenToSolid)
{
    _sceneconfstruct c = Solid(false);
    c.iSurfaceStyle = 1;
    c.bTexFromFile = 1;
    c.strBitmapFile = "/nonexistent.bmp";
    // The file cannot be opened, so the scene takes the desktop image that the host hands out,
    // here plain cyan.
    host->desktop.assign(256 * 256, 0x00FFFF);
    auto s = Make<CCube>(c);
    EXPECT_TRUE(s->Textured());
    EXPECT_FALSE(s->TexFromFile());
    s->DrawScene();
    int cyan = 0;
    for (uint32_t p : host->Read())
        cyan += p == 0x00FFFF;
    EXPECT_GT(cyan, 100);

    // With an empty desktop CaptureScreen returns false. No source is left and the scene goes
    // solid, which needs lighting on again.
    host->desktop.clear();
    auto solid = Make<CCube>(c);
    EXPECT_FALSE(solid->Textured());
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(Render, TextureWithShadowLightsOnlyTheShadowPass)
{
    _sceneconfstruct c = Solid(true, true);
    c.iSurfaceStyle = 1;
    host->desktop.assign(256 * 256, 0xFF00FF);
    auto s = Make<CStar>(c);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    s->DrawScene();
    // Lighting must be off again and texturing on after the frame, or the next frame would draw
    // its textured model with the wrong state.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    std::vector<uint32_t> px = host->Read();
    int magenta = 0;
    for (uint32_t p : px)
        magenta += p == 0xFF00FF;
    // Exact magenta shows that the model itself was drawn without light.
    EXPECT_GT(magenta, 100);
    EXPECT_GT(Count(px, W, H - 12, H).lit, W * 6); // the ground, lit
}

TEST_F(Render, OutOfRangeColourUsesTheEmptyRow)
{
    _sceneconfstruct c = Solid(false);
    c.iFrontColor = 9999;
    c.iBackColor = -7;
    auto s = Make<CStar>(c);
    s->DrawScene();
    float ambient[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    EXPECT_EQ(ambient[0], 0.0f);
    // The empty row holds only zeros, so this 1 for alpha does not come from the table.
    EXPECT_EQ(ambient[3], 1.0f);
}

TEST_F(Render, NoContextClosesAtTheFirstFrame)
{
    host->DropContext();
    auto s = std::make_unique<CStar>(Solid(true));
    EXPECT_FALSE(s->Init(host.get(), W, H));
    // Drawing after a failed Init is allowed: it asks the host to close once, even with the
    // shadow's second pass switched on, and swaps nothing.
    s->DrawScene();
    EXPECT_EQ(host->closes, 1);
    EXPECT_EQ(host->swaps, 0);
}

} // namespace
