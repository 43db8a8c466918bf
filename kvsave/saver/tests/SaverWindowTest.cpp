/*
 * Plays a scene through SaverWindow on a headless display and checks the scene size for each kind
 * of run, the pixels that reach the window and the input that ends the run. The scene is one solid
 * colour, so a painted pixel anywhere has a single right value. Events are injected and the loop
 * is pumped by hand, and SaverRun ties a display, a saver and its window together for one such
 * run.
 */
#include "saver/SaverWindow.h"

#include "scene/KvsaveDoc.h"
#include "sprite/Sprite.h"

#include "platform/headless.h"

#include <gtest/gtest.h>

using kvsave::SaverWindow;
using platform::Event;
using platform::EventType;

namespace {

std::unique_ptr<kvsave::CKvsaveDoc> SolidScene()
{
    auto doc = std::make_unique<kvsave::CKvsaveDoc>();
    // Supplies the 640 by 480 design size that the preview test expects.
    doc->OnNewDocument();
    doc->m_nBackgroundKind = kvsave::kBackgroundSolid;
    doc->m_crSolid = kvsave::RGB(0, 0, 255);
    return doc;
}

platform::WindowSpec WindowSpecFor(platform::WindowKind kind)
{
    platform::WindowSpec window_spec;
    window_spec.kind = kind;
    window_spec.parent = kind == platform::WindowKind::Child ? 42 : 0;
    // A full-screen run is expected to ignore this size: its scene must come out at the display's
    // 400 by 300.
    window_spec.size = {320, 240};
    return window_spec;
}

Event Key(uint32_t code)
{
    Event e;
    e.type = EventType::KeyDown;
    e.key = code;
    return e;
}

Event Move(int x, int y)
{
    Event e;
    e.type = EventType::MouseMove;
    // Both positions are the same, so a test does not depend on which of the two the saver
    // compares.
    e.position = e.screen_position = {x, y};
    return e;
}

Event Button()
{
    Event e;
    e.type = EventType::ButtonDown;
    e.button = 1;
    return e;
}

Event Monitors()
{
    Event e;
    e.type = EventType::MonitorsChanged;
    return e;
}

// One saver run on its own headless display.
struct SaverRun {
    explicit SaverRun(SaverWindow::Kind kind, platform::WindowKind windowKind, int speed = 100)
        : display({400, 300})
    {
        // Set before the saver is created, because the moves in the input table are measured from
        // this point.
        display.set_pointer_position({100, 100});
        saver = std::make_unique<SaverWindow>(display, SolidScene(), speed);
        std::string error;
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(saver->Create(kind, WindowSpecFor(windowKind), &error)) << error;
        window = static_cast<platform::HeadlessWindow*>(saver->Window());
    }

    // Dispatches what the event caused (a close request goes round the loop once more).
    bool Ends(const Event& e)
    {
        window->inject(e);
        // The pumping is bounded, so an event that does not end the run gives false after five
        // rounds instead of hanging the test.
        for (int i = 0; i < 5 && !display.loop().quitting(); ++i)
            display.loop().pump();
        return display.loop().quitting();
    }

    // The mask drops the top byte of the 32-bit pixel and leaves the colour, so solid blue reads
    // 0x0000FF.
    uint32_t Pixel(int x, int y) const { return window->contents().row32(y)[x] & 0xFFFFFF; }

    // Declared before the saver, so it is destroyed after it: the saver holds on to a window of
    // this display.
    platform::HeadlessDisplay display;
    std::unique_ptr<SaverWindow> saver;
    platform::HeadlessWindow* window = nullptr;
};

constexpr uint32_t kEscape = platform::key::Escape;
constexpr int kLimit = kvsave::kMouseThreshold;

} // namespace

TEST(SaverWindow, FullScreenPlaysAtTheScreenSize)
{
    SaverRun run(SaverWindow::Kind::FullScreen, platform::WindowKind::FullScreen);
    ASSERT_NE(run.saver->Scene().GetBuffer(), nullptr);
    EXPECT_EQ(run.saver->Scene().GetSceneWidth(), 400);
    EXPECT_EQ(run.saver->Scene().GetSceneHeight(), 300);
    EXPECT_EQ(run.Pixel(5, 5), 0x0000FFu);
}

TEST(SaverWindow, FullScreenPlaysTheSceneOnEachMonitorAtItsSize)
{
    platform::HeadlessDisplay display({700, 300});
    // The monitor at the origin is listed second on purpose for the check: the scenes are expected
    // with that one first, not in the order given here.
    display.set_monitors({{400, 50, 300, 200}, {0, 0, 400, 300}});
    SaverWindow saver(display, SolidScene(), 100);
    std::string error;
    ASSERT_TRUE(saver.Create(SaverWindow::Kind::FullScreen, WindowSpecFor(platform::WindowKind::FullScreen), &error))
        << error;
    ASSERT_EQ(saver.SceneCount(), 2u);
    const platform::Size sizes[] = {{400, 300}, {300, 200}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(saver.Scene(i).GetSceneWidth(), sizes[i].width) << i;
        EXPECT_EQ(saver.Scene(i).GetSceneHeight(), sizes[i].height) << i;
        // The views follow the full-screen window in the display's list.
        const platform::Image& view = display.windows().at(i + 1)->contents();
        ASSERT_EQ(view.width(), sizes[i].width);
        // The bottom right pixel shows that the picture reaches the far corner of its own monitor.
        EXPECT_EQ(view.row32(sizes[i].height - 1)[sizes[i].width - 1] & 0xFFFFFF, 0x0000FFu) << i;
    }
}

TEST(SaverWindow, WhichInputEndsWhichRun)
{
    using K = SaverWindow::Kind;
    using W = platform::WindowKind;
    struct Case {
        const char* name;
        K kind;
        W window;
        Event event;
        bool ends;
    };
    // Moves are judged per axis against the start at (100, 100): kLimit on both axes at once is
    // still a drift, and one pixel more on a single axis ends the run. The same key or button that
    // ends a full-screen run leaves a preview or an ordinary window playing, where only Escape
    // closes the latter.
    const Case cases[] = {
        {"full screen, a key", K::FullScreen, W::FullScreen, Key('a'), true},
        {"full screen, a button", K::FullScreen, W::FullScreen, Button(), true},
        {"full screen, a small drift", K::FullScreen, W::FullScreen, Move(100 + kLimit, 100 - kLimit), false},
        {"full screen, a real move", K::FullScreen, W::FullScreen, Move(100 + kLimit + 1, 100), true},
        {"full screen, a monitor added or removed", K::FullScreen, W::FullScreen, Monitors(), true},
        {"host window, a monitor added or removed", K::Host, W::Child, Monitors(), false},
        {"preview, a key", K::Preview, W::Child, Key('a'), false},
        {"preview, a button", K::Preview, W::Child, Button(), false},
        {"preview, a move", K::Preview, W::Child, Move(300, 200), false},
        {"host window, a key", K::Host, W::Child, Key(kEscape), false},
        {"window, a key", K::Windowed, W::Normal, Key('q'), false},
        {"window, a button", K::Windowed, W::Normal, Button(), false},
        {"window, Escape", K::Windowed, W::Normal, Key(kEscape), true},
    };
    for (const Case& c : cases) {
        // Each row gets a new display and loop, so a quit in one row cannot show up in the next.
        SaverRun run(c.kind, c.window);
        EXPECT_EQ(run.Ends(c.event), c.ends) << c.name;
    }
}

TEST(SaverWindow, PreviewStretchesTheDesignSizeAtHundredAndOneLessTheSpeed)
{
    SaverRun run(SaverWindow::Kind::Preview, platform::WindowKind::Child, 100);
    // The interval is 101 minus the speed: 100 gives 1, and 1 gives 100 in the last check.
    EXPECT_EQ(run.saver->PreviewInterval(), 1);
    EXPECT_EQ(run.saver->Scene().GetSceneWidth(), 640);
    EXPECT_EQ(run.saver->Scene().GetSceneHeight(), 480);
    const platform::Size size = run.window->size();
    // The scene keeps its design size here, so a blue pixel in the window's last corner shows that
    // the picture was stretched to the window.
    EXPECT_EQ(run.Pixel(size.width - 1, size.height - 1), 0x0000FFu);
    EXPECT_EQ(SaverRun(SaverWindow::Kind::Preview, platform::WindowKind::Child, 1).saver->PreviewInterval(), 100);
}

TEST(SaverWindow, HostWindowPlaysAtItsOwnSize)
{
    SaverRun run(SaverWindow::Kind::Host, platform::WindowKind::Child);
    const platform::Size size = run.window->size();
    EXPECT_EQ(run.saver->Scene().GetSceneWidth(), size.width);
    EXPECT_EQ(run.saver->Scene().GetSceneHeight(), size.height);
}

TEST(SaverWindow, HostWindowResizedPlaysAtTheNewSize)
{
    SaverRun run(SaverWindow::Kind::Host, platform::WindowKind::Child);
    // One size is larger than the 320 by 240 asked for at creation and one is smaller, so the
    // buffers have to follow in both directions.
    for (platform::Size size : {platform::Size {800, 600}, platform::Size {160, 120}}) {
        run.window->resize(size);
        // A single pump must be enough to rebuild the scene and paint it.
        run.display.loop().pump();
        const kvsave::CSceneWnd& scene = run.saver->Scene();
        EXPECT_EQ(scene.GetSceneWidth(), size.width);
        EXPECT_EQ(scene.GetSceneHeight(), size.height);
        ASSERT_NE(scene.GetBackground(), nullptr);
        EXPECT_EQ(scene.GetBackground()->GetWidth(), size.width);
        EXPECT_TRUE(scene.GetDirty().IsEmpty()) << "the whole new picture is on the window";
        EXPECT_EQ(run.Pixel(size.width - 1, size.height - 1), 0x0000FFu) << size.width;
    }
}
