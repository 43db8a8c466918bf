/*
 * Checks how reported monitor rectangles become a clean list, and how that list becomes child
 * windows. The first two tests are tables over pure functions: one tidies a single list, the other
 * chooses between two lists. The last test feeds a headless display, so no real screen is needed,
 * and looks at the views created for a window.
 */
#include "platform/headless.h"
#include "platform/monitors.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

struct LayoutCase {
    const char* what;
    // Rectangles are x, y, width and height. The expected list is in result order, which is
    // compared too.
    std::vector<Rect> reported;
    std::vector<Rect> expected;
};

const Size kScreen {1280, 480};

} // namespace

TEST(ArrangeMonitors, Table)
{
    // Overlap is followed through: the bridge spans x 400 to 880 and so meets both 0 to 500 and
    // 780 to 1280, which leaves one rectangle 1280 wide. Cutting works on edges: x -100 with width
    // 740 ends at 640, so 640 is the width left. In the huge case x + width exceeds the int range,
    // so the sum needs a wider type.
    const LayoutCase cases[] = {
        {"none: the whole screen", {}, {{0, 0, 1280, 480}}},
        {"one monitor", {{0, 0, 1280, 480}}, {{0, 0, 1280, 480}}},
        {"split side by side", {{0, 0, 640, 480}, {640, 0, 640, 480}}, {{0, 0, 640, 480}, {640, 0, 640, 480}}},
        {"ordered left to right", {{640, 0, 640, 480}, {0, 0, 640, 480}}, {{0, 0, 640, 480}, {640, 0, 640, 480}}},
        {"stacked: top to bottom at the same x",
         {{640, 240, 640, 240}, {0, 0, 640, 480}, {640, 0, 640, 240}},
         {{0, 0, 640, 480}, {640, 0, 640, 240}, {640, 240, 640, 240}}},
        {"different heights stay apart", {{640, 0, 640, 300}, {0, 0, 640, 480}}, {{0, 0, 640, 480}, {640, 0, 640, 300}}},
        {"mirrored: the same rectangle twice", {{0, 0, 640, 480}, {0, 0, 640, 480}}, {{0, 0, 640, 480}}},
        {"a clone of another size lies inside the bigger one",
         {{0, 0, 800, 400}, {0, 0, 1280, 480}}, {{0, 0, 1280, 480}}},
        {"partly overlapping: one monitor, the rectangle holding both",
         {{0, 0, 700, 400}, {600, 0, 680, 480}}, {{0, 0, 1280, 480}}},
        {"a bridge joins monitors kept apart before",
         {{0, 0, 500, 480}, {780, 0, 500, 480}, {400, 100, 480, 100}}, {{0, 0, 1280, 480}}},
        {"touching is not overlapping", {{0, 0, 640, 480}, {640, 0, 640, 480}, {0, 0, 640, 480}},
         {{0, 0, 640, 480}, {640, 0, 640, 480}}},
        {"cut to the screen", {{-100, -50, 740, 530}, {640, 0, 900, 900}}, {{0, 0, 640, 480}, {640, 0, 640, 480}}},
        {"off the screen or empty: dropped", {{1280, 0, 640, 480}, {0, 0, 0, 480}, {0, 0, 640, -5}, {0, 0, 640, 480}},
         {{0, 0, 640, 480}}},
        {"nothing on the screen: the whole screen", {{2000, 0, 640, 480}}, {{0, 0, 1280, 480}}},
        {"huge values do not overflow", {{2147483000, 0, 2147483000, 480}, {0, 0, 2147483647, 2147483647}},
         {{0, 0, 1280, 480}}},
    };
    for (const LayoutCase& c : cases) {
        std::vector<Rect> got = arrange_monitors(c.reported, kScreen);
        // Stops here on a wrong count, since the loop below indexes both lists by the length of
        // one.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.expected[i]) << c.what << ", monitor " << i;
    }
}

TEST(MonitorLayout, RandrFirstXineramaWhenItSeesMore)
{
    const std::vector<Rect> halves {{0, 0, 640, 480}, {640, 0, 640, 480}};
    // The longer list decides: one RandR monitor against two from Xinerama gives the Xinerama
    // list, two against one gives the RandR list. With both empty the whole screen stands in.
    struct Case {
        const char* what;
        std::vector<Rect> randr, xinerama, expected;
    } cases[] = {
        {"both agree", halves, halves, halves},
        {"RandR of a Xinerama server sees its first screen only", {{0, 0, 640, 480}}, halves, halves},
        {"no RandR monitors", {}, halves, halves},
        {"Xinerama sees one whole screen, RandR two monitors", halves, {{0, 0, 1280, 480}}, halves},
        {"neither", {}, {}, {{0, 0, 1280, 480}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monitor_layout(c.randr, c.xinerama, kScreen), c.expected) << c.what;
}

TEST(MonitorViews, OneChildPerMonitorOfAFullScreenWindow)
{
    HeadlessDisplay display(kScreen);
    WindowSpec full;
    full.kind = WindowKind::FullScreen;
    std::string error;
    auto window = display.create_window(full, &error);
    ASSERT_TRUE(window);

    // One monitor: the window is its own view.
    EXPECT_TRUE(create_monitor_views(display, *window, false).empty());

    // Reported right one first; the views must still come out left to right, so views[0] is the
    // 640 by 480 one.
    display.set_monitors({{640, 0, 640, 300}, {0, 0, 640, 480}});
    auto views = create_monitor_views(display, *window, false);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->size(), (Size {640, 480}));
    EXPECT_EQ(views[1]->size(), (Size {640, 300}));
    // The headless window exposes the spec it was created with, which shows the kind and the area
    // that were asked for.
    auto* right = dynamic_cast<HeadlessWindow*>(views[1].get());
    ASSERT_TRUE(right);
    EXPECT_EQ(right->window_spec().kind, WindowKind::Child);
    EXPECT_EQ(right->window_spec().area, (Rect {640, 0, 640, 300}));

    // A host's window keeps drawing where the host put it.
    WindowSpec child;
    child.kind = WindowKind::Child;
    child.size = {320, 240};
    auto hosted = display.create_window(child, &error);
    ASSERT_TRUE(hosted);
    // The display still has two monitors here, so the empty list comes from the window being a
    // child, not from the monitor count.
    EXPECT_TRUE(create_monitor_views(display, *hosted, false).empty());
}
