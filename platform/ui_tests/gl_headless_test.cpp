/*
 * Renders small scenes into off-screen contexts and compares pixels read back with values worked
 * out by hand. Each drawing test opens its own context through the fixture, draws with plain
 * OpenGL calls to the current context, and inspects the image from read_pixels. The remaining
 * tests cover several contexts at once, refused sizes and windows of a headless display.
 */
#include "platform/gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {

// No X server is asked: DISPLAY is removed for the whole suite.
class GlHeadless : public testing::Test {
protected:
    // Runs once before the first test of the suite and is not undone afterwards.
    static void SetUpTestSuite() { unsetenv("DISPLAY"); }

    // ASSERT needs a function returning void, so a failure is only recorded here with its reason.
    // Callers assert on the result before they use it.
    std::unique_ptr<GlContext> open(Size size)
    {
        std::string error;
        auto gl = GlContext::headless(size, &error);
        EXPECT_TRUE(gl) << error;
        return gl;
    }
};

// Compares channel by channel, so an error in one cannot carry into the next; the top byte is
// ignored.
void expect_near_rgb(uint32_t got, uint32_t want, int tolerance, const char* where)
{
    for (int shift : {0, 8, 16}) {
        int g = (got >> shift) & 0xff, w = (want >> shift) & 0xff;
        EXPECT_NEAR(g, w, tolerance) << where << std::hex << ": got 0x" << got << ", want 0x" << want;
    }
}

// Leaves the image corners and the strip above y = 0.8 uncovered, so tests can look for the
// background there.
void draw_triangle(float z)
{
    glBegin(GL_TRIANGLES);
    glVertex3f(-0.8f, -0.8f, z);
    glVertex3f(0.8f, -0.8f, z);
    glVertex3f(0.0f, 0.8f, z);
    glEnd();
}

} // namespace

TEST_F(GlHeadless, ClearColourReadsBackEverywhere)
{
    auto gl = open({64, 48});
    ASSERT_TRUE(gl);
    EXPECT_EQ(gl->size(), (Size {64, 48}));
    EXPECT_GE(gl->depth_bits(), 16);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Image image = gl->read_pixels();
    ASSERT_EQ(image.width(), 64);
    ASSERT_EQ(image.height(), 48);
    EXPECT_EQ(image.format(), PixelFormat::Xrgb32);
    // 0.5 * 255 is 127.5 and may be stored as 0x7f or 0x80; the margin lets each channel be off by
    // one.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_LE(std::abs(int(image.row32(y)[x]) - 0x4080bf), 0x010101) << x << "," << y << std::hex << " "
                                                                             << image.row32(y)[x];
}

TEST_F(GlHeadless, RowsComeTopDown)
{
    auto gl = open({20, 30});
    ASSERT_TRUE(gl);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear respects the scissor box, which makes it a simple way to colour a few rows exactly.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 30 - 5, 20, 5); // GL counts rows from the bottom: these are the top five
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    Image image = gl->read_pixels();
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(image.row32(y)[7], y < 5 ? 0x00ff00u : 0u) << y;
}

TEST_F(GlHeadless, LitTriangleFollowsTheDiffuseLaw)
{
    auto gl = open({80, 80});
    ASSERT_TRUE(gl);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat black[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, from_viewer[] = {0, 0, 1, 0};
    const GLfloat red[] = {0.8f, 0.2f, 0.2f, 1};
    // Ambient light is set to black throughout, so the diffuse term alone decides the colour.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    // The fourth component 0 makes this a direction rather than a place. OpenGL transforms it by
    // the current modelview matrix, so the identity has to be loaded first.
    glLightfv(GL_LIGHT0, GL_POSITION, from_viewer);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);

    struct {
        float degrees; // the normal's angle away from the light
        uint32_t want;
    } cases[] = {{0, 0xcc3333}, {60, 0x661a1a}, {90, 0x000000}, {120, 0x000000}};
    for (auto c : cases) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        float a = c.degrees * float(M_PI) / 180;
        // Only the normal turns, the triangle keeps facing the viewer. Sine and cosine give unit
        // length, so no normalising is needed.
        glNormal3f(std::sin(a), 0, std::cos(a));
        draw_triangle(0);
        Image image = gl->read_pixels();
        std::string where = std::to_string(int(c.degrees)) + " degrees";
        expect_near_rgb(image.row32(40)[40], c.want, 2, (where + ", centre").c_str());
        expect_near_rgb(image.row32(2)[2], 0x0000ff, 0, (where + ", corner").c_str());
        // Row 2 of 80 lies at about y = 0.94, above the apex at 0.8. The clear colour is not lit,
        // hence the tolerance of 0.
        expect_near_rgb(image.row32(2)[40], 0x0000ff, 0, (where + ", above the apex").c_str());
    }
}

TEST_F(GlHeadless, DepthBufferKeepsTheNearerTriangle)
{
    auto gl = open({40, 40});
    ASSERT_TRUE(gl);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 0, 0);
    draw_triangle(-0.5f); // nearer (the default depth range maps -1 to the front)
    glColor3f(0, 0, 1);
    // The farther triangle is drawn last; without the depth test its blue would cover the red.
    draw_triangle(0.5f);
    EXPECT_EQ(gl->read_pixels().row32(20)[20], 0xff0000u);
}

TEST_F(GlHeadless, ContextsLiveSideBySide)
{
    auto a = open({16, 16});
    auto b = open({8, 8});
    ASSERT_TRUE(a && b);
    // GL calls go to whichever context is current, so each one is selected before it is cleared or
    // read.
    ASSERT_TRUE(a->make_current());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(b->make_current());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(b->read_pixels().row32(3)[3], 0x00ff00u);
    b.reset(); // must leave the display and a alone
    ASSERT_TRUE(a->make_current());
    EXPECT_EQ(a->read_pixels().row32(3)[3], 0xff0000u);
}

TEST_F(GlHeadless, RefusesSillySizes)
{
    // Zero, negative and too large: each must be refused with a reason, not just a null result.
    for (Size s : {Size {0, 10}, Size {10, -1}, Size {100000, 10}}) {
        std::string error;
        EXPECT_FALSE(GlContext::headless(s, &error)) << s.width << "x" << s.height;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(GlHeadless, HeadlessWindowsGetNoGlxContext)
{
    auto display = Display::open_headless({320, 240});
    WindowSpec window_spec;
    window_spec.kind = WindowKind::Normal;
    window_spec.opengl = true;
    std::string error;
    // Creating the window succeeds although OpenGL was asked for; the refusal comes from
    // for_window, and its message has to mention "headless".
    auto window = display->create_window(window_spec, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_FALSE(GlContext::for_window(*display, *window, &error));
    EXPECT_NE(error.find("headless"), std::string::npos) << error;
}
