/*
 * Checks the scale arithmetic alone, with no compositor: logical sizes to pixels, pointer
 * positions to the pixel under them, and the places of several outputs in one pixel space. Three
 * tests walk tables whose `what` text is printed on failure. The last one sweeps many scales and
 * widths to show that neighbouring outputs do not overlap.
 */
#include "../scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace platform;
using platform::wayland::OutputArea;
using platform::wayland::place_outputs;
using platform::wayland::SurfaceScale;

namespace {

struct SizeCase {
    const char* what;
    int integer;                // wl_output.scale
    std::vector<uint32_t> told; // preferred scales, in 120ths, in the order they came
    Size logical;
    Size pixels;
    // Earlier entries of `told` do not count: {180, 0} is false although 180 did change the scale.
    bool last_changed; // whether the last preferred scale changed the scale in effect
};

} // namespace

TEST(SurfaceScale, PixelSizes)
{
    // Worked through for 150: 1366 * 150 = 204900, plus 60 for rounding, divided by 120 gives
    // 1708. A preferred 240 over integer 2 is the same 240/120, so prefer() reports no change.
    // INT_MAX at 3x is computed in long long and then cut to INT_MAX.
    const SizeCase cases[] = {
        {"1x", 1, {}, {1366, 768}, {1366, 768}, false},
        {"2x, integer only", 2, {}, {1366, 768}, {2732, 1536}, false},
        {"fractional 2x over integer 2: the same, no resize", 2, {240}, {1366, 768}, {2732, 1536}, false},
        {"120 exactly is 1x and wins over the integer 2", 2, {120}, {1366, 768}, {1366, 768}, true},
        {"1.25x: 1707.5 rounds away from zero", 2, {150}, {1366, 768}, {1708, 960}, true},
        {"1.25x of 1707x960", 2, {150}, {1707, 960}, {2134, 1200}, true},
        {"1.5x", 2, {180}, {1366, 768}, {2049, 1152}, true},
        {"1.5x: 2560.5 rounds up", 2, {180}, {1707, 960}, {2561, 1440}, true},
        {"1.75x: 2390.5 rounds up", 2, {210}, {1366, 768}, {2391, 1344}, true},
        {"1.75x: 2987.25 rounds down", 2, {210}, {1707, 960}, {2987, 1680}, true},
        {"0 is ignored: the integer scale stays", 2, {0}, {1366, 768}, {2732, 1536}, false},
        {"0 after a scale keeps that scale", 2, {180, 0}, {1707, 960}, {2561, 1440}, false},
        {"the same scale again is no change", 1, {150, 150}, {1366, 768}, {1708, 960}, false},
        {"a new scale replaces the last", 2, {180, 150}, {1366, 768}, {1708, 960}, true},
        {"an absurd scale is ignored", 1, {120 * 1000}, {1366, 768}, {1366, 768}, false},
        {"a broken integer scale counts as 1x", 0, {}, {1366, 768}, {1366, 768}, false},
        {"a huge size is cut, not overflowed", 3, {}, {INT_MAX, 1}, {INT_MAX, 3}, false},
    };
    for (const SizeCase& c : cases) {
        // The second member is the preferred scale. At 0 the integer scale is in effect until
        // prefer() accepts a value.
        SurfaceScale scale {c.integer, 0};
        bool changed = false;
        for (uint32_t told : c.told)
            changed = scale.prefer(told);
        EXPECT_EQ(scale.pixels(c.logical), c.pixels) << c.what;
        EXPECT_EQ(changed, c.last_changed) << c.what;
    }
}

TEST(SurfaceScale, PointerToPixels)
{
    // Points are rounded down, unlike sizes: at 1.5x, 100.5 becomes 150.75 and so pixel 150. At
    // 1.75x, 1706.9 becomes 2987.075, one past the last column of a 2987 pixel buffer, and is
    // pulled back to 2986.
    struct Case {
        const char* what;
        SurfaceScale scale;
        double x, y;
        Size buffer;
        Point pixel;
    } const cases[] = {
        {"1x: the pixel under it", {1, 0}, 0.99, 10.5, {1366, 768}, {0, 10}},
        {"2x", {2, 0}, 10.25, 767.9, {2732, 1536}, {20, 1535}},
        {"1.5x", {2, 180}, 100.5, 33.3, {2049, 1152}, {150, 49}},
        {"1.25x at the far corner stays inside", {2, 150}, 1365.99, 767.99, {1708, 960}, {1707, 959}},
        {"1.75x: the last column rounds past the buffer, kept inside", {2, 210}, 1706.9, 959.9, {2987, 1680},
         {2986, 1679}},
        {"left of or above the surface: its first pixel", {2, 180}, -0.5, -3, {2049, 1152}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scale.to_pixels(c.x, c.y, c.buffer), c.pixel) << c.what;
}

TEST(PlaceOutputs, Layouts)
{
    // Offsets from the layout's top left corner are multiplied by the largest scale rounded up to
    // a whole number. With 1x beside 1.25x that factor is 2, so an output at 0, 0 with the corner
    // at -1920, -100 lands at 3840, 200.
    struct Case {
        const char* what;
        std::vector<OutputArea> outputs;
        std::vector<Rect> placed;
    } const cases[] = {
        {"1x side by side: as the compositor lays them out",
         {{{0, 0, 1366, 768}, {1, 0}}, {{1366, 0, 1920, 1080}, {1, 0}}},
         {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}}},
        {"2x and 1x: places twice the logical ones",
         {{{0, 0, 1280, 720}, {2, 0}}, {{1280, 0, 1920, 1080}, {1, 0}}},
         {{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}}},
        {"two 1.5x outputs: spaced by 2, each its own pixels",
         {{{0, 0, 1707, 960}, {2, 180}}, {{1707, 0, 1707, 960}, {2, 180}}},
         {{0, 0, 2561, 1440}, {3414, 0, 2561, 1440}}},
        {"1x beside 1.25x, from a corner left of and above 0",
         {{{-1920, -100, 1920, 1080}, {1, 0}}, {{0, 0, 1366, 768}, {1, 150}}},
         {{0, 0, 1920, 1080}, {3840, 200, 1708, 960}}},
        {"1.75x alone: at the corner, its own pixels", {{{500, 300, 1707, 960}, {2, 210}}}, {{0, 0, 2987, 1680}}},
        {"far apart: its far edge still fits an int", {{{0, 0, 100, 100}, {2, 0}}, {{2000000000, 0, 100, 100}, {1, 0}}},
         {{0, 0, 200, 200}, {INT_MAX - 100, 0, 100, 100}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place_outputs(c.outputs), c.placed) << c.what;
}

// Outputs that share a pixel become one view: at any scale and width, an output drawn
// at its own pixels ends before its right-hand neighbour begins.
TEST(PlaceOutputs, NeighboursNeverOverlap)
{
    // Steps of 7 from 120 give mostly scales that are not round fractions, where rounding has the
    // best chance to push an edge too far.
    for (uint32_t left = 120; left <= 480; left += 7)
        for (uint32_t right : {120u, 150u, 180u, 210u, 240u, 360u}) {
            SurfaceScale a {1, 0}, b {1, 0};
            // The return value is not needed. 120 over integer 1 reports no change, but the scale
            // in effect is right either way.
            a.prefer(left);
            b.prefer(right);
            for (int width = 1; width < 4000; width += 37) {
                std::vector<Rect> placed = place_outputs({{{0, 0, width, 100}, a}, {{width, 0, 800, 100}, b}});
                // Touching is allowed: at 120/120 the left output ends exactly where the right one
                // begins. ASSERT stops the sweep at the first failure.
                ASSERT_LE(placed[0].right(), placed[1].x) << "scales " << left << "/" << right << ", width " << width;
            }
        }
}
