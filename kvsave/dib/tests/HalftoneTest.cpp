#include "dib/Halftone.h"
#include "dib/tests/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kvsave;
using namespace kvsave::test;

namespace {

const Palette kPal = HalftonePalette();

// Every index of an 8-bit result, or the first pixel where pred fails.
template <typename F>
void ForEach(const DibBlock& b, F f)
{
    for (int y = 0; y < DibHeight(b); ++y)
        for (int x = 0; x < DibWidth(b); ++x)
            f(x, y, At8(b, x, y));
}

} // namespace

TEST(Halftone, SolidColours)
{
    struct Case { Colorref c; uint8_t index; };
    for (Case c : {Case{0x000000, 0}, Case{0xFFFFFF, 255}, Case{0x0000FF, 249}, Case{0x00FF00, 250},
                   Case{0xFF0000, 252}, Case{RGB(51, 102, 153), CubeIndex(1, 2, 3)}}) {
        DibBlock b = SolidDib(c.c, 13, 9, kPal);
        ASSERT_EQ(DibWidth(b), 13);
        ForEach(b, [&](int x, int y, uint8_t i) { ASSERT_EQ(i, c.index) << std::hex << c.c << " " << x << "," << y; });
    }
}

TEST(Halftone, TwentyFiveGreyMixesBlackAndTheFirstGrey)
{
    DibBlock b = SolidDib(RGB(25, 25, 25), 16, 16, kPal);
    int grey = 0;
    ForEach(b, [&](int x, int y, uint8_t i) {
        bool up = DitherThreshold(x % 8, y % 8) < 25;
        EXPECT_EQ(i, up ? CubeIndex(1, 1, 1) : 0) << x << "," << y;
        grey += up;
    });
    EXPECT_GT(grey, 0);
    EXPECT_LT(grey, 256);
}

TEST(Halftone, HalftoneIndexKeepsExactLevels)
{
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(HalftoneIndex(255, 255, 255, x, y), 255);
            EXPECT_EQ(HalftoneIndex(102, 204, 0, x, y), CubeIndex(2, 4, 0));
        }
}

TEST(Halftone, GradientAdjustsTheThreeMidValues)
{
    // 64, 128 and 192 interpolate from 63, 127 and 191; other values stay as given.
    struct Case { int in, used; };
    for (Case c : {Case{64, 63}, Case{128, 127}, Case{192, 191}, Case{100, 100}}) {
        DibBlock g = GradientDib(RGB(c.in, 0, 0), RGB(c.in, 0, 0), 8, 8, false, kPal);
        DibBlock s = SolidDib(RGB(c.used, 0, 0), 8, 8, kPal);
        EXPECT_EQ(g, s) << c.in;
    }
}

TEST(Halftone, GradientRunsFromStartToEnd)
{
    // Vertical: the bottom stored row has the end colour, the top row the start colour.
    DibBlock v = GradientDib(0x000000, 0xFFFFFF, 4, 6, false, kPal);
    ForEach(v, [&](int, int y, uint8_t i) {
        if (y == 0) {
            EXPECT_EQ(i, 255);
        }
        if (y == 5) {
            EXPECT_EQ(i, 0);
        }
    });
    // Horizontal: start at the left, end at the right, threshold indices exchanged.
    DibBlock h = GradientDib(0x000000, 0xFFFFFF, 6, 4, true, kPal);
    ForEach(h, [&](int x, int, uint8_t i) {
        if (x == 0) {
            EXPECT_EQ(i, 0);
        }
        if (x == 5) {
            EXPECT_EQ(i, 255);
        }
    });
    DibBlock mid = GradientDib(RGB(0, 0, 0), RGB(0, 0, 100), 3, 8, true, kPal);
    ForEach(mid, [&](int x, int y, uint8_t i) {
        if (x == 1) { // (0 * 1 + 100 * 1) / 2 = 50
            EXPECT_EQ(i, HalftoneIndex(0, 0, 50, y, x));
        }
    });
}

TEST(Halftone, GradientOfOneRowOrColumnIsTheStartColour)
{
    EXPECT_EQ(GradientDib(0x0000FF, 0xFF0000, 5, 1, false, kPal), SolidDib(0x0000FF, 5, 1, kPal));
    DibBlock one = GradientDib(0x0000FF, 0xFF0000, 1, 5, true, kPal);
    ForEach(one, [&](int, int, uint8_t i) { EXPECT_EQ(i, 249); });
}

TEST(Halftone, StretchRoundsLikeMulDivAndCaps)
{
    // A 2 x 2 source of four exact cube colours shows the source column and row chosen.
    const Colorref c[2][2] = {{0x0000FF, 0x00FF00}, {0xFF0000, 0xFFFFFF}};
    DibBlock src = Make24(2, 2, [&](int x, int y) { return c[y][x]; });
    DibBlock out = StretchDib(src, 4, 4, kPal);
    const int map[4] = {0, 1, 1, 1};
    ForEach(out, [&](int x, int y, uint8_t i) {
        Colorref want = c[map[y]][map[x]];
        EXPECT_EQ(i, HalftoneIndex(GetRValue(want), GetGValue(want), GetBValue(want), x, y)) << x << "," << y;
    });
}

TEST(Halftone, StretchToTheSameSizeIsThePlainConversion)
{
    DibBlock src = Make24(37, 23, [](int x, int y) { return RGB(x * 7, y * 11, (x * y) & 0xFF); });
    EXPECT_EQ(StretchDib(src, 37, 23, kPal), ConvertDib(src, kPal));
    DibBlock indexed = MakeIndexed(4, 9, 5, {0x102030, 0xF0E0D0, 0x7F7F7F}, [](int x, int y) { return (x * y) % 3; });
    EXPECT_EQ(StretchDib(indexed, 9, 5, kPal), ConvertDib(indexed, kPal));
}

TEST(Halftone, CentreCropsAroundTheMiddleAndPadsWithBlack)
{
    // Column j of the source is the cube colour of level j % 6 in red.
    DibBlock src = Make24(10, 2, [](int x, int) { return RGB(51 * (x % 6), 0, 0); });
    DibBlock narrow = CenterDib(src, kPal, 5, 2);
    ForEach(narrow, [&](int x, int, uint8_t i) { EXPECT_EQ(i, CubeIndex((x + 2) % 6, 0, 0)) << x; });
    DibBlock wide = CenterDib(src, kPal, 14, 6);
    ForEach(wide, [&](int x, int y, uint8_t i) {
        bool inside = x >= 2 && x < 12 && y >= 2 && y < 4;
        EXPECT_EQ(i, inside ? CubeIndex((x - 2) % 6, 0, 0) : 0) << x << "," << y;
    });
}

TEST(Halftone, TileRepeatsFromTheBottomLeft)
{
    DibBlock src = Make24(3, 2, [](int x, int y) { return RGB(51 * x, 51 * y, 0); });
    DibBlock out = TileDib(src, kPal, 7, 5);
    ForEach(out, [&](int x, int y, uint8_t i) { EXPECT_EQ(i, CubeIndex(x % 3, y % 2, 0)) << x << "," << y; });
}

TEST(Halftone, EachPlacementDithersAtTheRightPosition)
{
    // Colours between the cube levels, different in every source pixel, so both the source
    // pixel and the threshold cell show in each output index. Stretch, tile and plain
    // conversion dither at the output position; centring at the source position.
    auto colour = [](int x, int y) { return RGB(20 + 9 * x, 30 + 13 * y, 40 + 5 * x + 3 * y); };
    const DibBlock src = Make24(11, 7, colour);
    auto expect = [&](Colorref c, int x, int y) { return HalftoneIndex(GetRValue(c), GetGValue(c), GetBValue(c), x, y); };
    struct Case {
        const char* name;
        DibBlock out;
        std::function<int(int, int)> pick; // the output pixel's index as the rule gives it; -1 for black
    };
    const Case cases[] = {
        {"convert", ConvertDib(src, kPal), [&](int x, int y) { return expect(colour(x, y), x, y); }},
        {"stretch", StretchDib(src, 23, 16, kPal),
         [&](int x, int y) {
             int sx = std::min((x * 11 + 11) / 23, 10), sy = std::min((y * 7 + 8) / 16, 6);
             return expect(colour(sx, sy), x, y);
         }},
        {"tile", TileDib(src, kPal, 25, 17), [&](int x, int y) { return expect(colour(x % 11, y % 7), x, y); }},
        {"centre", CenterDib(src, kPal, 21, 12),
         [&](int x, int y) {
             int j = x - 5, i = y - 2;
             return j < 0 || j >= 11 || i < 0 || i >= 7 ? 0 : expect(colour(j, i), j, i);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.out.empty()) << c.name;
        ForEach(c.out, [&](int x, int y, uint8_t i) { ASSERT_EQ(i, c.pick(x, y)) << c.name << " at " << x << "," << y; });
    }
}

TEST(Halftone, ConvertReadsEveryDepthThroughItsTable)
{
    const std::vector<Colorref> table = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    auto index = [](int x, int y) { return (x + 2 * y) % 4; };
    for (int bits : {4, 8}) {
        DibBlock out = ConvertDib(MakeIndexed(bits, 7, 3, table, index), kPal);
        const uint8_t want[4] = {0, 249, 250, 252};
        ForEach(out, [&](int x, int y, uint8_t i) { EXPECT_EQ(i, want[index(x, y)]) << bits; });
    }
    DibBlock mono = ConvertDib(MakeIndexed(1, 11, 2, {0x000000, 0xFFFFFF}, [](int x, int) { return x & 1; }), kPal);
    ForEach(mono, [&](int x, int, uint8_t i) { EXPECT_EQ(i, (x & 1) ? 255 : 0); });
    // An index past a short colour table reads as black instead of past the block.
    DibBlock shortTable = MakeIndexed(8, 2, 1, {0xFFFFFF}, [](int x, int) { return x * 200; });
    DibBlock out = ConvertDib(shortTable, kPal);
    EXPECT_EQ(At8(out, 0, 0), 255);
    EXPECT_EQ(At8(out, 1, 0), 0);
}

TEST(Halftone, SpriteKeyColourBecomesIndexOne)
{
    const Colorref magenta = RGB(255, 0, 255);
    DibBlock src = Make24(5, 5, [&](int x, int y) { return (x == 0 || (x == 2 && y == 2)) ? magenta : 0xFFFFFF; });
    DibBlock out = ConvertSpriteDib(src, kPal);
    ForEach(out, [&](int x, int y, uint8_t i) {
        bool key = x == 0 || (x == 2 && y == 2);
        EXPECT_EQ(i, key ? 1 : 255) << x << "," << y;
    });
    // The key is the bottom-left pixel (first stored row), not the top-left one.
    DibBlock corner = Make24(4, 3, [&](int x, int y) { return (x + y) % 3 == 0 ? magenta : 0xFFFFFF; });
    ForEach(ConvertSpriteDib(corner, kPal), [&](int x, int y, uint8_t i) {
        EXPECT_EQ(i, (x + y) % 3 == 0 ? 1 : 255) << x << "," << y;
    });
}

TEST(Halftone, UnusableSourcesGiveNoImage)
{
    DibBlock sixteen = CreateDib(4, 4, 24);
    BitmapInfoHeader h = ReadInfoHeader(sixteen);
    h.biBitCount = 16;
    WriteInfoHeader(sixteen, h);
    EXPECT_TRUE(ConvertDib(sixteen, kPal).empty());
    h.biBitCount = 32;
    WriteInfoHeader(sixteen, h);
    EXPECT_TRUE(StretchDib(sixteen, 8, 8, kPal).empty());
    DibBlock truncated = CreateDib(4, 4, 24);
    truncated.resize(truncated.size() - 1);
    EXPECT_TRUE(ConvertSpriteDib(truncated, kPal).empty());
    DibBlock hugeWidth = CreateDib(4, 4, 8);
    h = ReadInfoHeader(hugeWidth);
    h.biWidth = 0x7FFFFFFF;
    WriteInfoHeader(hugeWidth, h);
    EXPECT_TRUE(TileDib(hugeWidth, kPal, 4, 4).empty());
    EXPECT_TRUE(CenterDib(DibBlock{}, kPal, 4, 4).empty());
    EXPECT_TRUE(SolidDib(0, 0, 4, kPal).empty());
}

// The 24-bit conversion looks each channel up per threshold: every channel value at every
// threshold cell, eight pixels at a time and in the row's tail, against the rule.
TEST(Halftone, ConvertOfEveryChannelValueAtEveryCell)
{
    auto colour = [](int x, int y) { return RGB((x + 7 * y) & 0xFF, (3 * x + y) & 0xFF, (5 * x + 11 * y) & 0xFF); };
    const DibBlock out = ConvertDib(Make24(261, 16, colour), kPal);
    ForEach(out, [&](int x, int y, uint8_t i) {
        const Colorref c = colour(x, y);
        ASSERT_EQ(i, HalftoneIndex(GetRValue(c), GetGValue(c), GetBValue(c), x, y)) << x << "," << y;
    });
}
