/*
 * Checks how a stereogram is built: a tile is repeated over the canvas, RenderBands goes through
 * it in bands from the bottom up, and LinkRow gives pixels that lie a pattern width minus a depth
 * shift apart the same colour. Band height, stride and shift are tested first, then linking on
 * hand-made rows, then whole pictures with threads and stops. PlainLinkRow states the linking rule
 * one pixel at a time and is the reference for LinkRow. Both change the row in place, so
 * comparisons start from equal copies.
 */
#include "render/Stereogram.h"

#include "figures/TizmoMath.h"

#include "platform/rand15.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <vector>

namespace {

using tizmo::Depth;
using tizmo::IndexedImage;

// The height is halved, rounding up, until rows times stride is at most 32000 bytes or one row is
// left. For 800x600 that gives 300, 150, 75, 38: 75 * 800 = 60000 is too much, 38 * 800 = 30400
// fits.
TEST(BandHeight, HalvesUntilABandFitsTheBudget)
{
    struct Case {
        int width, height, rows;
    } cases[] = {
        {640, 480, 30}, {800, 600, 38}, {1024, 768, 24}, {640, 400, 50}, // 50 rows are exactly 32000 bytes
        {100, 50, 50},                                                   // everything fits in one band
        {1920, 1080, 9}, {40000, 10, 1},                                  // one row is over budget
    };
    for (const auto& c : cases)
        EXPECT_EQ(tizmo::BandHeight(8, tizmo::DibStride(c.width), c.height), c.rows) << c.width << "x" << c.height;
    // At 24 bits the answer is one row, although five rows of 5760 bytes would fit the budget.
    EXPECT_EQ(tizmo::BandHeight(24, 1920 * 3, 1080), 1);
    EXPECT_EQ(tizmo::BandHeight(8, 100, 1), 1);
}

TEST(DibStride, PadsToFourBytes)
{
    EXPECT_EQ(tizmo::DibStride(1), 4);
    EXPECT_EQ(tizmo::DibStride(640), 640);
    EXPECT_EQ(tizmo::DibStride(641), 644);
}

TEST(Shift, ZeroAtZminFiftyAtZmaxAndZeroWhenTheRangeIsEmpty)
{
    // The shift is (z - Zmin) * 50 / (Zmax - Zmin), so -9 * 50 / 63 = -7.14 becomes -7. With the
    // full int range the divisor is 4294967295, too large for an int.
    Depth d{0, 63};
    EXPECT_EQ(tizmo::Shift(0, d), 0);
    EXPECT_EQ(tizmo::Shift(63, d), 50);
    EXPECT_EQ(tizmo::Shift(-9, d), -7);  // truncated toward zero
    EXPECT_EQ(tizmo::Shift(100, d), 79); // not clamped
    for (int z : {-100, 0, 5, 1000})
        EXPECT_EQ(tizmo::Shift(z, Depth{40, 40}), 0) << z;
    // Settings from a hand-edited file may be anything: no overflow.
    EXPECT_EQ(tizmo::Shift(100, Depth{INT_MIN, INT_MAX}), 25);
}

// Rows of 12 pixels holding their own positions, pattern width 4, Zmin 0, Zmax 10:
// level 10 shifts by 2, level -10 by -2.
struct LinkCase {
    const char* what;
    std::vector<int> depth;
    std::vector<int> expected;
    // The level range of 10 maps to half of this width, hence the shift of 2.
    int pattern = 4;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

class LinkRowCases : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkRowCases, HandMadeRows)
{
    const LinkCase& c = GetParam();
    std::vector<uint8_t> row(c.depth.size());
    // As each pixel starts as its own index, a result value names the pixel its colour came from.
    std::iota(row.begin(), row.end(), 0);
    tizmo::LinkRow(row.data(), c.depth.data(), c.pattern, static_cast<int>(row.size()), Depth{0, 10});
    EXPECT_EQ(std::vector<int>(row.begin(), row.end()), c.expected) << c.what;
}

// In the gap case the left half runs from pixel 5 down. Pixel 5 has shift 2 and colours 5 - 4 + 2
// = 3; pixel 4 colours 0 and then also 1 and 2, which lie between the targets. In the case with
// -10, pixel 8 points at 8 - 4 - 2 = 2, left of the last partner 3, so it repeats pixel 7.
INSTANTIATE_TEST_SUITE_P(
    Halves, LinkRowCases,
    testing::Values(
        LinkCase{"flat: both halves repeat every 4 pixels", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 {4, 5, 2, 3, 4, 5, 2, 3, 4, 5, 2, 3}},
        LinkCase{"left half: the gap between targets takes the newer colour", {0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0},
                 {4, 4, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5}},
        LinkCase{"left half: a target at or right of the last links nowhere", {0, 0, 10, 10, 10, 0, 0, 0, 0, 0, 0, 0},
                 {2, 5, 2, 3, 4, 5, 2, 3, 4, 5, 2, 3}},
        LinkCase{"right half: a partner left of the last repeats the neighbour", {0, 0, 0, 0, 0, 0, 0, 0, -10, 0, 0, 0},
                 {4, 5, 2, 3, 4, 5, 2, 3, 3, 5, 2, 3}},
        LinkCase{"right half: a partner past the row end repeats the neighbour",
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, {4, 5, 2, 3, 4, 5, 2, 3, 4, 5, 2, 2}},
        LinkCase{"partners left of the row start", {0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 3, 1}},
        LinkCase{"a row narrower than the pattern stays as it is", {0, 0, 0}, {0, 1, 2}},
        LinkCase{"one pixel with a huge level", {1000}, {0}}),
    [](const testing::TestParamInfo<LinkCase>& info) { return "case" + std::to_string(info.index); });

TEST(LinkRow, EqualZminAndZmaxKeepsTheTiling)
{
    std::vector<uint8_t> row(300), before;
    // The row repeats every 100 pixels and the shift is 0 at all levels, so each link copies a
    // colour onto an equal one.
    for (int i = 0; i < 300; ++i)
        row[i] = static_cast<uint8_t>(i % 100);
    before = row;
    std::vector<int> depth(300);
    std::iota(depth.begin(), depth.end(), -150);
    tizmo::LinkRow(row.data(), depth.data(), 100, 300, Depth{20, 20});
    EXPECT_EQ(row, before);
}

IndexedImage tile(int id = 1001)
{
    std::string error;
    auto t = tizmo::load_tile(id, &error);
    EXPECT_TRUE(t) << error;
    return *t;
}

TEST(TileBackground, RepeatsFromTheTopLeftAndClips)
{
    IndexedImage t = tile();
    // This size cuts the last tile at the right to 50 columns and at the bottom to 30 rows.
    IndexedImage canvas = tizmo::TileBackground(t, 250, 130);
    ASSERT_EQ(canvas.width, 250);
    ASSERT_EQ(canvas.height, 130);
    EXPECT_EQ(canvas.palette, t.palette);
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 250; ++x)
            ASSERT_EQ(canvas.row(y)[x], t.row(y % 100)[x % 100]);
}

TEST(RenderBands, BandCountFollowsTheBandHeight)
{
    struct Case {
        int width, height, bands;
    } cases[] = {{640, 480, 16}, {640, 400, 8}, {100, 50, 1}, {1920, 1080, 120}};
    for (const auto& c : cases) {
        IndexedImage canvas = tizmo::TileBackground(tile(), c.width, c.height);
        int pumps = 0;
        std::vector<int> starts;
        tizmo::BandHooks hooks;
        // Both hooks must run once for each band: 480 rows in bands of 30 make 16. Returning true
        // from the pump lets the rendering go on.
        hooks.progress = [&](int y0, int) { starts.push_back(y0); };
        hooks.pump = [&] { return ++pumps, true; };
        EXPECT_TRUE(tizmo::RenderBands(canvas, 1, Depth{}, hooks));
        EXPECT_EQ(pumps, c.bands) << c.width << "x" << c.height;
        ASSERT_EQ(static_cast<int>(starts.size()), c.bands);
        // With one band the index wraps to 0, whose start is 0. The width can stand in for the
        // stride because these widths are multiples of four.
        EXPECT_EQ(starts[1 % c.bands], c.bands > 1 ? tizmo::BandHeight(8, c.width, c.height) : 0);
    }
}

TEST(RenderBands, FlatPlaneWithZminZeroIsThePlainTiling)
{
    IndexedImage plain = tizmo::TileBackground(tile(1005), 640, 480);
    IndexedImage canvas = plain;
    EXPECT_TRUE(tizmo::RenderBands(canvas, 0, Depth{0, 63}, {}));
    EXPECT_EQ(canvas.pixels, plain.pixels);
}

TEST(RenderBands, StopsAfterTheBandInProgress)
{
    // Helper threads link rows ahead, but only the bands done before the stop reach the
    // canvas, and those are complete.
    const int w = 640, h = 480, band = 30;
    IndexedImage plain = tizmo::TileBackground(tile(), w, h);
    IndexedImage whole = plain;
    tizmo::RenderBands(whole, 10, Depth{}, {});
    for (int threads : {1, 2, 4}) {
        IndexedImage canvas = plain;
        int pumps = 0;
        tizmo::BandHooks hooks;
        hooks.threads = threads;
        hooks.pump = [&] { return ++pumps < 2; }; // a key press arrives during the second band
        EXPECT_FALSE(tizmo::RenderBands(canvas, 10, Depth{}, hooks));
        EXPECT_EQ(pumps, 2);
        // The first two bands are scan lines 0..59, the bottom 60 screen rows.
        for (int y = 0; y < h; ++y) {
            // Scan lines count from the bottom, so rows 420 to 479 are finished and rows 0 to 419
            // still show the tiling.
            const IndexedImage& expected = y < h - 2 * band ? plain : whole;
            ASSERT_TRUE(std::equal(canvas.row(y), canvas.row(y) + w, expected.row(y))) << threads << " threads, row " << y;
        }
    }
}

TEST(RenderBands, ThreadsGiveTheSamePicture)
{
    // Bands of one row (the width fills the budget), of several, and a last short band.
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {8001, 37}, {333, 1001}};
    for (const auto& size : sizes)
        for (int figure : {2, 8, 12, 15, 19, 22}) {
            IndexedImage one = tizmo::TileBackground(tile(1003), size.width, size.height), many = one;
            tizmo::BandHooks hooks;
            int pumps_one = 0, pumps_many = 0;
            hooks.pump = [&] { return ++pumps_one, true; };
            tizmo::RenderBands(one, figure, Depth{}, hooks);
            for (int threads : {2, 3, 8}) {
                // Rendering overwrites the canvas, so each run starts from a new tiling.
                many = tizmo::TileBackground(tile(1003), size.width, size.height);
                pumps_many = 0;
                hooks.threads = threads;
                hooks.pump = [&] { return ++pumps_many, true; };
                tizmo::RenderBands(many, figure, Depth{}, hooks);
                EXPECT_EQ(one.pixels, many.pixels) << figure << " on " << threads << " threads, " << size.width << "x" << size.height;
                // The pump runs equally often on any of these thread counts, so a stop is noticed
                // at the same bands.
                EXPECT_EQ(pumps_one, pumps_many);
            }
        }
}

TEST(PictureThreads, LargePicturesUseTheCoresUpToFour)
{
    // 2560x1600 is about 4.1 million pixels and stays on one thread; 3840x2160 is about 8.3
    // million and uses the cores, at most four.
    EXPECT_EQ(tizmo::PictureThreads(1920, 1080, 16), 1);
    EXPECT_EQ(tizmo::PictureThreads(2560, 1600, 16), 1);
    EXPECT_EQ(tizmo::PictureThreads(3840, 2160, 1), 1);
    EXPECT_EQ(tizmo::PictureThreads(3840, 2160, 2), 2);
    EXPECT_EQ(tizmo::PictureThreads(3840, 2160, 16), 4);
}

TEST(RenderBands, WholePicturesEqualLinkingThePlainFormula)
{
    // Every row must equal LinkRow on the plain formula's levels at scan line s.
    const int w = 641, h = 480;
    const IndexedImage plain = tizmo::TileBackground(tile(1006), w, h);
    std::vector<uint8_t> row(w);
    std::vector<int> depth(w);
    for (int figure = 0; figure < 23; ++figure) {
        IndexedImage canvas = plain;
        tizmo::RenderBands(canvas, figure, Depth{0, 63}, {});
        for (int s = 0; s < h; ++s) {
            std::copy(plain.row(h - 1 - s), plain.row(h - 1 - s) + w, row.begin());
            for (int x = 0; x < w; ++x)
                depth[x] = _GetFigureLevel(x, s, tizmo::FigureCentreX(w), tizmo::FigureCentreY(h), 0, figure);
            tizmo::LinkRow(row.data(), depth.data(), 100, w, Depth{0, 63});
            ASSERT_TRUE(std::equal(row.begin(), row.end(), canvas.row(h - 1 - s))) << "figure " << figure << " scan line " << s;
        }
    }
}

TEST(Caption, TitleAndNoticeFitIn63Characters)
{
    // Figure f carries the title with index f - 1, so figure 0 has none.
    EXPECT_EQ(tizmo::CaptionText(0), std::string("UNDEFINED") + tizmo::kCaptionSuffix);
    EXPECT_EQ(tizmo::CaptionText(1), std::string("Round Crater") + tizmo::kCaptionSuffix);
    EXPECT_EQ(std::string(tizmo::kCaptionSuffix).rfind(", ", 0), 0u);
    EXPECT_NE(std::string(tizmo::kCaptionSuffix).find("1995"), std::string::npos);
    for (int f = 0; f < 23; ++f)
        EXPECT_LE(tizmo::CaptionText(f).size(), 63u) << f;
}

TEST(Pick, TileThenFigureFromOneGenerator)
{
    platform::Rand15 a(42), b(42);
    int tile_id = tizmo::PickTile(a);
    int figure = tizmo::PickFigure(a);
    // The second generator has the same seed, so this holds only if the tile takes the first draw
    // and the figure the second. Swapping them would change the picture that a given seed
    // produces.
    EXPECT_EQ(tile_id, 1001 + b.next() % 6);
    EXPECT_EQ(figure, b.next() % 23);
    for (int i = 0; i < 200; ++i) {
        int t = tizmo::PickTile(a), f = tizmo::PickFigure(a);
        ASSERT_GE(t, 1001);
        ASSERT_LE(t, 1006);
        ASSERT_GE(f, 0);
        ASSERT_LE(f, 22);
    }
}

} // namespace

namespace {

// LinkRow as the rules say it, one division per pixel.
void PlainLinkRow(uint8_t* row, const int* depth_row, int pattern_width, int width, const Depth& depth)
{
    // Gives the position a pixel is linked with: one pattern width to the left, moved right by the
    // shift. With width 100, level 10 in the range 0 to 10 gives i - 50. The 64-bit type holds a
    // level difference of up to 4294967295 times half the pattern width.
    auto partner = [&](int i) {
        long long span = static_cast<long long>(depth.Zmax) - depth.Zmin;
        long long s = span == 0 ? 0 : (static_cast<long long>(depth_row[i]) - depth.Zmin) * (pattern_width / 2) / span;
        return i - pattern_width + s;
    };
    const int half = width / 2;
    // With prev at 0 the first target fills no gap, and with last at the width it may lie anywhere
    // in the row.
    long long last = width, prev = 0;
    for (int i = half - 1; i >= 0; --i) {
        long long j = partner(i);
        // Targets must move strictly left; a pixel whose target does not is skipped, so colours
        // already placed stay.
        if (j < 0 || j >= last)
            continue;
        row[j] = row[i];
        for (long long k = j + 1; k < prev; ++k)
            row[k] = row[j];
        last = prev = j;
    }
    // Starting at 0 with a strict comparison means that position 0 never serves as a partner here.
    // In a row of 6 with pattern width 4 and level 0, pixel 4 points at 0 and repeats pixel 3,
    // while pixel 3 points at -1 and stays unchanged.
    last = 0;
    for (int i = half; i < width; ++i) {
        long long j = partner(i);
        if (j < 0)
            continue;
        if (last < j && j < width) {
            row[i] = row[j];
            last = j;
        } else if (i > 0) {
            // In a one-pixel row i is 0 and there is no neighbour, so the pixel keeps its colour.
            row[i] = row[i - 1];
        }
    }
}

} // namespace

// Rows of one level (linked a repeat distance at a time), rows of few levels and rows of
// levels far apart, at widths around the pattern width and depth ranges of every kind.
TEST(LinkRow, EqualsTheRuleOnEveryKindOfRow)
{
    platform::Rand15 rng(3);
    // A reversed, an empty and the full int range make the divisor negative, zero and larger than
    // an int.
    const Depth depths[] = {{0, 63}, {0, 10}, {10, 0}, {-20, 90}, {5, 5}, {INT_MIN, INT_MAX}, {0, 1}};
    const int widths[] = {1, 2, 3, 99, 100, 101, 150, 199, 200, 201, 333, 640};
    for (const Depth& d : depths)
        for (int w : widths)
            for (int kind = 0; kind < 4; ++kind) {
                std::vector<int> depth(w);
                const int level = rng.next() % 300 - 150;
                // Kind 0 holds one level, kind 1 levels at most two apart, kind 2 levels from -100
                // to 99, and kind 3 levels near both ends of int.
                for (int x = 0; x < w; ++x)
                    depth[x] = kind == 0 ? level
                        : kind == 1      ? level + rng.next() % 3
                        : kind == 2      ? rng.next() % 200 - 100
                                         : (rng.next() % 2 ? INT_MAX - rng.next() % 3 : INT_MIN + rng.next() % 3);
                std::vector<uint8_t> row(w), expected;
                for (auto& c : row)
                    c = static_cast<uint8_t>(rng.next());
                expected = row;
                PlainLinkRow(expected.data(), depth.data(), 100, w, d);
                tizmo::LinkRow(row.data(), depth.data(), 100, w, d);
                ASSERT_EQ(row, expected) << "width " << w << " kind " << kind << " Zmin " << d.Zmin << " Zmax " << d.Zmax;
            }
    // One level everywhere, for every repeat distance a depth range gives.
    for (int z = -200; z <= 200; ++z)
        for (int w : {57, 100, 230, 641}) {
            // The shift is z * 50 / 20 here, so z = 20 gives a distance of 50, z = 40 links each
            // pixel with itself, and higher levels point to its right.
            std::vector<int> depth(w, z);
            std::vector<uint8_t> row(w), expected;
            for (auto& c : row)
                c = static_cast<uint8_t>(rng.next());
            expected = row;
            PlainLinkRow(expected.data(), depth.data(), 100, w, Depth{0, 20});
            tizmo::LinkRow(row.data(), depth.data(), 100, w, Depth{0, 20});
            ASSERT_EQ(row, expected) << "level " << z << " width " << w;
        }
}
