/*
 * Exercises the display that needs no screen: window sizes and bookkeeping, the event queue, and
 * drawing into memory. Events given to a window wait in the display's loop until run() or pump()
 * hands them to the handler. Drawing is checked by reading pixels back from the window's contents.
 */
#include "platform/headless.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Headless, WindowsTakeTheirSizes)
{
    HeadlessDisplay display({320, 200});
    WindowSpec window_spec;
    // The untouched spec gives a window as large as the display.
    auto full = display.create_window(window_spec, nullptr);
    EXPECT_EQ(full->size(), (Size {320, 200}));
    window_spec.kind = WindowKind::Normal;
    window_spec.size = {100, 50};
    auto normal = display.create_window(window_spec, nullptr);
    EXPECT_EQ(normal->size(), (Size {100, 50}));
    EXPECT_EQ(display.windows().size(), 2u);
    // Destroying a window also takes it off the display's list, which holds plain pointers.
    full.reset();
    ASSERT_EQ(display.windows().size(), 1u);
    EXPECT_EQ(display.windows()[0], normal.get());

    window_spec.size = {0, 10};
    std::string error;
    EXPECT_FALSE(display.create_window(window_spec, &error));
    EXPECT_FALSE(error.empty());
}

TEST(Headless, InjectedInputArrivesFromTheLoop)
{
    HeadlessDisplay display({64, 48});
    auto window = display.create_window({}, nullptr);
    auto* hw = static_cast<HeadlessWindow*>(window.get());
    std::vector<EventType> got;
    window->set_event_handler([&](const Event& e) {
        got.push_back(e.type);
        // The handler itself ends the run() below; Close is queued after the key, so both have
        // arrived by then.
        if (e.type == EventType::Close)
            display.loop().quit();
    });
    Event key;
    key.type = EventType::KeyDown;
    key.key = key::Escape;
    hw->inject(key);
    EXPECT_TRUE(got.empty()); // queued, not delivered inside inject
    window->request_close();
    EXPECT_TRUE(got.empty());
    display.loop().run();
    EXPECT_EQ(got, (std::vector<EventType> {EventType::KeyDown, EventType::Close}));
}

TEST(Headless, EventsForAWindowThatIsGoneAreDropped)
{
    HeadlessDisplay display;
    auto window = display.create_window({}, nullptr);
    bool delivered = false;
    window->set_event_handler([&](const Event&) { delivered = true; });
    window->request_close();
    // The close event is still queued here and outlives its window; pump() must drop it rather
    // than call the handler.
    window.reset();
    display.loop().pump();
    EXPECT_FALSE(delivered);
}

TEST(Headless, BlitFillAndCapture)
{
    HeadlessDisplay display({4, 4});
    auto window = display.create_window({}, nullptr);
    auto* hw = static_cast<HeadlessWindow*>(window.get());
    // Starts at -1 and is 3 wide, so it covers columns and rows -1 to 1: (1, 1) is painted and (2,
    // 2) is not. The high byte of the colour is dropped.
    window->fill({-1, -1, 3, 3}, 0xff123456);
    EXPECT_EQ(hw->contents().row32(1)[1], 0x123456u);
    EXPECT_EQ(hw->contents().row32(2)[2], 0u);
    Image dot(1, 1, PixelFormat::Xrgb32);
    dot.row32(0)[0] = 0xabcdef;
    // One source pixel stretched to 2 x 2 reaches the corner (3, 3). The count below is 1 because
    // fill() is not counted as a blit.
    window->blit(dot.view(), {0, 0, 1, 1}, {2, 2, 2, 2});
    EXPECT_EQ(hw->contents().row32(3)[3], 0xabcdefu);
    EXPECT_EQ(hw->blit_count(), 1);

    display.desktop() = Image(4, 4, PixelFormat::Xrgb32);
    display.desktop().row32(0)[1] = 0x00ff00;
    // The capture starts at column 1, so desktop pixel (1, 0) becomes (0, 0) of the shot. The shot
    // keeps the 8 x 8 size asked for although the desktop is 4 x 4.
    Image shot = display.capture_screen({1, 0, 8, 8});
    ASSERT_EQ(shot.width(), 8);
    EXPECT_EQ(shot.row32(0)[0], 0x00ff00u);
    EXPECT_EQ(shot.row32(7)[7], 0u); // beyond the screen: black
    EXPECT_TRUE(display.claim_instance("x"));
}
