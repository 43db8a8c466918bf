/*
 * Plays small scenes on a window held in memory and checks both the copies made to it and the
 * pixels it ends up with. A test describes its sprites with AddSprite, attaches a FakeWindow and
 * calls SetScene, which draws the first frame at once; tests that count a tick's copies therefore
 * clear or note window.blits afterwards. The buffer is the reference for the window, and a
 * composition from scratch is the reference for the buffer.
 */
#include "compositor/SceneWnd.h"

#include "dib/Halftone.h"
#include "scene/KvsaveDoc.h"
#include "platform/rand15.h"
#include "sprite/Sprite.h"

#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kvsave;

namespace {

// A window that keeps what was drawn on it, without any platform library behind it.
class FakeWindow : public platform::Window {
public:
    struct BlitCall {
        platform::Rect src, dst;
        bool smooth;
    };

    explicit FakeWindow(platform::Size size) : m_size(size), m_image(size.width, size.height, platform::PixelFormat::Xrgb32)
    {
        // Starting from a colour other than black lets a test tell black that was painted from
        // pixels nobody touched. The record of this first fill is dropped, so fills holds only
        // what the scene does.
        fill({0, 0, size.width, size.height}, 0xDEAD00);
        fills.clear();
    }

    platform::Size size() const override { return m_size; }
    platform::WindowKind kind() const override { return platform::WindowKind::FullScreen; }
    void blit(const platform::ImageView& image, platform::Rect src, platform::Rect dst, bool smooth) override
    {
        // The call is both recorded and carried out, so a test can check how many copies were made
        // and where, as well as the resulting picture.
        blits.push_back({src, dst, smooth});
        platform::blit(image, src, m_image, dst, smooth);
    }
    void fill(platform::Rect area, uint32_t rgb) override
    {
        // The area is written without clipping, so it must lie within the window.
        fills.push_back(area);
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x)
                m_image.row32(y)[x] = rgb;
    }
    void flush() override {}
    platform::Point pointer_position() const override { return {}; }
    void set_pointer_position(platform::Point) override {}
    void request_close() override {}
    uintptr_t native_id() const override { return 0; }

    uint32_t pixel(int x, int y) const { return m_image.row32(y)[x]; }
    const platform::Image& contents() const { return m_image; }

    std::vector<BlitCall> blits;
    std::vector<platform::Rect> fills;

private:
    platform::Size m_size;
    platform::Image m_image;
};

// A w x h 24-bit image of one colour inside a one-pixel frame of the key colour black.
DibBlock FramedImage(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    DibBlock block = CreateDib(w, h, 24);
    const int stride = DibRowSize(24, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by the padded stride, not by w * 3: 9 pixels take 27 bytes but 28
            // in the block. The picture is the same either way up, so the stored row order does
            // not matter here.
            uint8_t* p = block.data() + kInfoHeaderSize + size_t(y) * stride + x * 3;
            const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            p[0] = frame ? 0 : b;
            p[1] = frame ? 0 : g;
            p[2] = frame ? 0 : r;
        }
    return block;
}

// Positions and sizes of one test sprite; x and y are in the 640 x 480 design that SetScene scales
// from, while w and h are pixels. Tests fill the fields by position, so their order matters: {100,
// 100, 20, 20, 10} sets velX to 10 and leaves the rest at a motionless single phase.
struct SpriteSpec {
    int x, y, w, h;
    int velX = 0, velY = 0, motion = 1, edge = 0, phases = 1, delay = 8;
};

// Adds a sprite to the document. The scene plays copies, so changes to the returned sprite must be
// made before SetScene.
CAnimSprite* AddSprite(CKvsaveDoc& doc, const SpriteSpec& s, uint8_t r, uint8_t g, uint8_t b)
{
    auto* sprite = new CAnimSprite();
    // The phases are stacked in one image, and the black frame runs round the whole stack. Only
    // the outer phases have a closed end, so with several phases the cells differ and a wrong cell
    // shows up.
    sprite->m_source.SetBlock(FramedImage(s.w, s.h * s.phases, r, g, b));
    sprite->SetPhaseCount(s.phases);
    sprite->m_nPhaseDelay = s.delay;
    sprite->m_x = s.x;
    sprite->m_y = s.y;
    sprite->m_nVelX = s.velX;
    sprite->m_nVelY = s.velY;
    sprite->m_nMotion = s.motion;
    sprite->m_nEdgeMode = s.edge;
    doc.m_sprites.Insert(sprite);
    return sprite;
}

// Returns a copy, so later ticks cannot alter a snapshot taken earlier.
std::vector<uint8_t> BufferBytes(const CSceneWnd& scene)
{
    return scene.GetBuffer()->GetBlock();
}

// The buffer as the window should show it.
void ExpectWindowShowsBuffer(const FakeWindow& window, const CSceneWnd& scene)
{
    // Compares only the area of the buffer, pixel for pixel, so the window must be unscaled and at
    // least as large as the buffer.
    const platform::ImageView view = scene.BufferView();
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            ASSERT_EQ(window.pixel(x, y), view.palette[view.row(y)[x]]) << "at " << x << ", " << y;
}

class SceneWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed before each test makes its random numbers independent of the tests that ran
        // earlier.
        platform::srand15(7);
        doc.OnNewDocument();
        doc.m_nBackgroundKind = kBackgroundGradient;
        doc.m_crGradientStart = RGB(0, 40, 0);
        doc.m_crGradientEnd = RGB(200, 200, 255);
    }

    // A fixture member outlives the scene declared in the test body, which keeps only a plain
    // pointer to it.
    CKvsaveDoc doc;
};

} // namespace

TEST_F(SceneWndTest, FirstFrameIsTheFullCompositionAndPositionsAreScaled)
{
    AddSprite(doc, {100, 60, 20, 10}, 255, 0, 0);
    FakeWindow window({1280, 960});
    CSceneWnd scene;
    scene.Attach(&window, false);
    scene.SetScene(&doc, 1280, 960);

    ASSERT_NE(scene.GetBuffer(), nullptr);
    EXPECT_EQ(scene.GetBuffer()->GetWidth(), 1280);
    const CSprite* sprite = scene.GetSprites().GetHead();
    // The window is twice the design size: 100 * 1280 / 640 = 200 and 60 * 960 / 480 = 120.
    EXPECT_EQ(sprite->GetX(), 200);
    EXPECT_EQ(sprite->GetY(), 120);
    EXPECT_EQ(static_cast<const CAnimSprite*>(sprite)->m_nBounceHeight, 960 - 10 - 120);
    EXPECT_TRUE(scene.GetDirty().IsEmpty());
    ExpectWindowShowsBuffer(window, scene);
    // Inside the frame the sprite covers the background; its key-coloured frame does not.
    const platform::ImageView view = scene.BufferView();
    EXPECT_EQ(view.palette[view.row(125)[205]], 0xFF0000u);
    // (200, 120) is the sprite's corner and so lies in its key-coloured frame, where the
    // background must show through.
    EXPECT_EQ(view.row(120)[200], scene.GetBackground()->GetPixel(200, 120));
}

TEST_F(SceneWndTest, ATickThatChangesNothingDrawsNothing)
{
    AddSprite(doc, {10, 10, 8, 8}, 255, 255, 0); // no motion; its cell timer fires at tick 13
    FakeWindow window({640, 480});
    CSceneWnd scene;
    scene.Attach(&window, false);
    scene.SetScene(&doc, 640, 480);
    // Noted after SetScene, since the first frame has already been copied.
    const size_t blits = window.blits.size();
    const auto before = BufferBytes(scene);

    EXPECT_FALSE(scene.Tick());
    EXPECT_EQ(window.blits.size(), blits);
    EXPECT_EQ(BufferBytes(scene), before);
    EXPECT_TRUE(scene.GetDirty().IsEmpty());
}

TEST_F(SceneWndTest, AfterManyTicksTheBufferEqualsAFullRecomposition)
{
    // Every motion and edge mode, phases, overlaps, and sprites leaving the buffer.
    AddSprite(doc, {300, 200, 40, 30, 34, 0, 1, 0, 2, 12}, 255, 0, 0);
    AddSprite(doc, {310, 210, 50, 20, -23, 17, 1, 2}, 0, 255, 0);
    AddSprite(doc, {0, 100, 30, 30, 55, 40, 2, 0, 3, 20}, 0, 0, 255);
    AddSprite(doc, {600, 400, 25, 25, 71, -66, 1, 1}, 255, 255, 0);
    AddSprite(doc, {620, 10, 60, 60, 90, 90, 1, 0}, 255, 0, 255);
    AddSprite(doc, {5, 470, 33, 12, -47, 0, 2, 2, 4, 5}, 0, 255, 255);
    AddSprite(doc, {320, 240, 16, 16, 0, 0, 3, 0, 2, 19}, 128, 128, 128);
    FakeWindow window({320, 240});
    CSceneWnd scene;
    scene.Attach(&window, false);
    scene.SetScene(&doc, 320, 240);

    int changed = 0;
    for (int i = 0; i < 2000; ++i)
        changed += scene.Tick();
    // Counts the ticks that changed something; without this the comparison below would also pass
    // for a scene that stood still.
    EXPECT_GT(changed, 1000);

    const auto incremental = BufferBytes(scene);
    ExpectWindowShowsBuffer(window, scene);
    // This redraws the buffer only and copies nothing to the window, which is why the window was
    // compared beforehand.
    scene.RenderRect(nullptr); // the same sprites drawn from scratch
    EXPECT_EQ(BufferBytes(scene), incremental);
}

TEST_F(SceneWndTest, OverlappingMoversMakeOneCopyAndDistantOnesTwo)
{
    AddSprite(doc, {100, 100, 20, 20, 10}, 255, 0, 0);
    AddSprite(doc, {110, 105, 20, 20, 10}, 0, 255, 0);
    AddSprite(doc, {500, 400, 20, 20, -10}, 0, 0, 255);
    FakeWindow window({640, 480});
    CSceneWnd scene;
    scene.Attach(&window, false);
    scene.SetScene(&doc, 640, 480);
    window.blits.clear();

    ASSERT_TRUE(scene.Tick());
    ASSERT_EQ(window.blits.size(), 2u);
    // The last sprite's rectangle went in front of the list, so it is copied first.
    EXPECT_EQ(window.blits[0].dst, (platform::Rect{499, 400, 21, 20}));
    // Each mover shifts by one pixel. The first two cover x from 100 to 121 and from 110 to 131, y
    // from 100 to 120 and from 105 to 125; their union is 31 x 25.
    EXPECT_EQ(window.blits[1].dst, (platform::Rect{100, 100, 31, 25}));
}

TEST_F(SceneWndTest, TheScenesFirstSpriteIsInFrontWhateverItsDepth)
{
    CAnimSprite* front = AddSprite(doc, {100, 100, 20, 20}, 255, 0, 0);
    CAnimSprite* back = AddSprite(doc, {105, 105, 20, 20}, 0, 0, 255);
    front->m_z = 99;
    back->m_z = 1;
    FakeWindow window({640, 480});
    CSceneWnd scene;
    scene.Attach(&window, false);
    scene.SetScene(&doc, 640, 480);
    // (110, 110) lies in both sprites and shows the first. (122, 122) lies in the second only,
    // because the first ends at 120.
    EXPECT_EQ(window.pixel(110, 110), 0xFF0000u);
    EXPECT_EQ(window.pixel(122, 122), 0x0000FFu);
}

TEST_F(SceneWndTest, DirtyRectanglesOutsideTheBufferAreClipped)
{
    AddSprite(doc, {630, 470, 30, 30, 100, 100}, 255, 0, 0);
    FakeWindow window({640, 480});
    CSceneWnd scene;
    scene.Attach(&window, false);
    scene.SetScene(&doc, 640, 480);
    window.blits.clear();
    ASSERT_TRUE(scene.Tick()); // moves to 640, 480: entirely outside
    ASSERT_EQ(window.blits.size(), 1u);
    // The old and new places together reach far beyond the 640 x 480 buffer; what remains is 640 -
    // 630 by 480 - 470, the part the sprite has just left.
    EXPECT_EQ(window.blits[0].dst, (platform::Rect{630, 470, 10, 10}));
}

TEST_F(SceneWndTest, WithoutABackgroundTheWindowIsBlackAndTicksDrawNothing)
{
    doc.m_nBackgroundKind = kBackgroundBitmap; // and no image
    AddSprite(doc, {10, 10, 8, 8, 50}, 255, 0, 0);
    FakeWindow window({64, 48});
    CSceneWnd scene;
    scene.Attach(&window, false);
    scene.SetScene(&doc, 64, 48);
    scene.Paint();
    EXPECT_EQ(scene.GetBuffer(), nullptr);
    EXPECT_EQ(window.pixel(12, 12), 0u);
    // Tick reports that a sprite changed, not that pixels were copied, so it is true even without
    // a buffer.
    EXPECT_TRUE(scene.Tick());
    EXPECT_TRUE(window.blits.empty());
}

TEST_F(SceneWndTest, PaintBlacksOutWhatTheBufferDoesNotCover)
{
    FakeWindow window({100, 80});
    CSceneWnd scene;
    scene.Attach(&window, false);
    scene.SetScene(&doc, 60, 50);
    scene.Paint();
    // The buffer covers 60 x 50 of the 100 x 80 window; this point lies to its right and the next
    // one below it.
    EXPECT_EQ(window.pixel(99, 10), 0u);
    EXPECT_EQ(window.pixel(10, 79), 0u);
    ExpectWindowShowsBuffer(window, scene);
}

// Each tick stretches only the window pixels that the changed rectangles reach, and sends
// them in one copy; the window shows what stretching the whole frame shows.
TEST_F(SceneWndTest, PreviewStretchesOnlyWhatChangedAndShowsTheWholeStretch)
{
    AddSprite(doc, {100, 100, 20, 20, 10}, 255, 0, 0);
    AddSprite(doc, {500, 400, 20, 20, -10}, 0, 0, 255);
    AddSprite(doc, {317, 5, 9, 31, 7, 3}, 0, 255, 0);
    // The scale is uneven, 640 / 152 being about 4.2 and 480 / 112 about 4.3, so the edges of a
    // changed rectangle can fall inside a window pixel.
    FakeWindow window({152, 112});
    CSceneWnd scene;
    scene.Attach(&window, true);
    scene.SetScene(&doc, 640, 480);
    for (int tick = 0; tick < 40; ++tick) {
        window.blits.clear();
        ASSERT_TRUE(scene.Tick());
        // Three sprites far apart move, yet their changes must arrive as a single copy.
        ASSERT_EQ(window.blits.size(), 1u) << "tick " << tick;
        EXPECT_FALSE(window.blits[0].smooth); // stretched beforehand, copied as it is
        platform::Image whole(152, 112, platform::PixelFormat::Xrgb32);
        platform::blit(scene.BufferView(), {0, 0, 640, 480}, whole, {0, 0, 152, 112}, true);
        // Equality is exact, so a part stretched on its own must give the same blended pixels at
        // its borders as the whole frame does.
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 152; ++x)
                ASSERT_EQ(window.pixel(x, y), whole.row32(y)[x]) << "tick " << tick << " at " << x << ", " << y;
    }
    EXPECT_TRUE(scene.GetDirty().IsEmpty());
}
