/*
 * Pins down the palette rules and the bitmap that consumes them. The palette tests feed raw colour
 * words to Build and check the widened entries, the serial, the logical palette and its selection
 * into a device context. The bitmap tests check the header, refused shapes, table refresh by
 * serial, and pixel conversion at five depths. Serials come from one shared counter, which the
 * wrap test moves and then sets to 100.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/ColourPalette.h"
#include "gfx/FrameBitmap.h"

using namespace reelix;

namespace {

// Packs a colour as the palette stores it: blue in the top byte, then green, then red, with the
// low byte 0.
uint32_t Word(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(b) << 24 | uint32_t(g) << 16 | uint32_t(r) << 8; }

} // namespace

// Sixteen base colours become 256 entries, the high nibble of the index choosing the tint. On
// black the tint stands alone: 0x10 gives red 0x88, 0x60 gives green 0xCC, and all four bits give
// 0x88, 0xCC, 0x88.
TEST(ColourPalette, TintRuleWidensSixteenBlacks)
{
    uint32_t base[16] = {};
    CColourPalette palette;
    palette.Build(base, 8, true, 0);
    ASSERT_EQ(palette.Count(), 256u);
    EXPECT_EQ(palette.Word(0x10), Word(0x88, 0, 0));
    EXPECT_EQ(palette.Word(0x60), Word(0, 0xCC, 0));
    EXPECT_EQ(palette.Word(0xFF), Word(0x88, 0xCC, 0x88));
}

// White shows what the tint leaves of the base colour: entry 0 keeps 0x77, 0x33, 0x77, and the
// full tint fills the rest, as 0x77 + 0x88 = 0xFF and 0x33 + 0xCC = 0xFF.
TEST(ColourPalette, TintRuleMasksBaseColours)
{
    uint32_t base[16];
    for (auto& w : base)
        w = 0xFFFFFFFF;
    CColourPalette palette;
    palette.Build(base, 8, true, 0);
    EXPECT_EQ(palette.Word(0), Word(0x77, 0x33, 0x77));
    EXPECT_EQ(palette.Word(0xF0), Word(0xFF, 0xFF, 0xFF));
}

// Widening repeats the high nibble in the low one, so 0x80 becomes 0x88 and 0xF0 becomes 0xFF. The
// low byte of each word comes out as 0 even when the input had bits there.
TEST(ColourPalette, NibbleRule)
{
    struct Case {
        uint32_t in[2], out[2];
    } cases[] = {
        {{0xFFFFFF00, 0}, {0xFFFFFF00, 0}},                   // white has low nibbles: unchanged
        {{0xF0F0F000, 0x80808000}, {0xFFFFFF00, 0x88888800}}, // all low nibbles zero: widened
        {{0xF0F0F0FF, 0x808080AA}, {0xFFFFFF00, 0x88888800}}, // bits 0-7 are ignored
    };
    for (const auto& c : cases) {
        CColourPalette palette;
        palette.Build(c.in, 1, false, 0);
        EXPECT_EQ(palette.Word(0), c.out[0]);
        EXPECT_EQ(palette.Word(1), c.out[1]);
    }
}

// A step of 1 skips one word after each colour, so entry 1 comes from words[2]; the 0xDEADBE00
// fillers would show up if the step were ignored.
TEST(ColourPalette, BuildStepAndRefusedDepths)
{
    uint32_t words[] = {Word(1, 2, 3), 0xDEADBE00, Word(4, 5, 6), 0xDEADBE00};
    CColourPalette palette;
    palette.Build(words, 1, false, 1);
    ASSERT_EQ(palette.Count(), 2u);
    EXPECT_EQ(palette.Word(1), Word(4, 5, 6));
    unsigned serial = palette.Serial();
    // Refused depths must leave both the colours and the serial alone, otherwise bitmaps using the
    // palette would refresh for nothing.
    for (int bits : {0, 2, 3, 16})
        palette.Build(words, bits, false, 0);
    EXPECT_EQ(palette.Count(), 2u);
    EXPECT_EQ(palette.Serial(), serial);
}

// Select returns what was selected before, so the first call yields the default palette and the
// second the one that the first call put in.
TEST(ColourPalette, LogicalPaletteIsReversedAndCachedBySerial)
{
    uint32_t words[] = {0xFFFFFF00, 0};
    CColourPalette palette;
    palette.Build(words, 1, false, 0);
    CPaletteDC dc;
    EXPECT_EQ(palette.Select(dc, false), DefaultPalette());
    const auto& e = palette.GdiPalette().entries;
    ASSERT_EQ(e.size(), 2u);
    // White was entry 0 in the words, yet entry 0 here is black. OR-ing to 0 proves that all three
    // components are 0, and AND-ing to 0xFF below that all three are full.
    EXPECT_EQ(e[0].peRed | e[0].peGreen | e[0].peBlue, 0);
    EXPECT_EQ(e[1].peRed & e[1].peGreen & e[1].peBlue, 0xFF);
    EXPECT_EQ(palette.GdiSerial(), palette.Serial());
    EXPECT_EQ(palette.Select(dc, false), &palette.GdiPalette());
}

// The selector works by scope: on a palette device the constructor selects and realizes once, and
// the destructor puts the default palette back. A true-colour device keeps its palette and is not
// realized.
TEST(ColourPalette, SelectorOnlyActsOnPaletteDevices)
{
    uint32_t words[] = {0xFFFFFF00, 0};
    CColourPalette palette;
    palette.Build(words, 1, false, 0);
    CPaletteDC trueColour;
    {
        CPaletteSelector selector(trueColour, palette);
        EXPECT_EQ(trueColour.pSelected, DefaultPalette());
    }
    EXPECT_EQ(trueColour.nRealized, 0);

    CPaletteDC indexed;
    indexed.bPaletteDevice = true;
    {
        CPaletteSelector selector(indexed, palette);
        EXPECT_EQ(indexed.pSelected, &palette.GdiPalette());
        EXPECT_EQ(indexed.nRealized, 1);
    }
    EXPECT_EQ(indexed.pSelected, DefaultPalette());
}

// Zero is left out on wrap-around; a bitmap's table serial is 0 after Free, so a palette with
// serial 0 would look already copied.
TEST(Serial, WrapSkipsZero)
{
    SetSerialCounter(0xFFFFFFFF);
    EXPECT_EQ(TakeSerial(), 0xFFFFFFFFu);
    EXPECT_EQ(TakeSerial(), 1u);
    EXPECT_EQ(TakeSerial(), 2u);
    EXPECT_EQ(TakeSerial(), 3u);
    // The counter outlives this test, so later palettes draw serials clear of the ones just handed
    // out.
    SetSerialCounter(100);
}

// With no palette the table stays black, but its size still follows the depth. Above 8 bits there
// is no table, and the masks put red in the low bits.
TEST(FrameBitmap, MasksAndTables)
{
    struct Case {
        int bits;
        uint32_t compression, r, g, b;
        int colours;
    } cases[] = {
        {1, BI_RGB, 0, 0, 0, 2},
        {4, BI_RGB, 0, 0, 0, 16},
        {8, BI_RGB, 0, 0, 0, 256},
        {16, BI_BITFIELDS, 0x001F, 0x03E0, 0x7C00, 0},
        {32, BI_BITFIELDS, 0x0000FF, 0x00FF00, 0xFF0000, 0},
    };
    for (const auto& c : cases) {
        CFrameBitmap bitmap;
        bitmap.Create(3, 2, 3, 2, c.bits, nullptr);
        const BITMAPINFO* info = bitmap.GetInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->bmiHeader.biCompression, c.compression) << c.bits;
        EXPECT_EQ(bitmap.ColourCount(), c.colours) << c.bits;
        if (c.bits > 8) {
            EXPECT_EQ(info->Mask(0), c.r);
            EXPECT_EQ(info->Mask(1), c.g);
            EXPECT_EQ(info->Mask(2), c.b);
        }
        // Three pixels take 4 bytes a row at 1, 4 and 8 bits, 8 bytes at 16 and 12 at 32; the
        // image is two such rows.
        EXPECT_EQ(info->bmiHeader.biSizeImage, uint32_t(CFrameBitmap::RowBytes(c.bits, 3) * 2));
    }
}

TEST(FrameBitmap, PelsPerMetre)
{
    CFrameBitmap bitmap;
    bitmap.Create(100, 50, 200, 100, 8, nullptr);
    // 100 * 3782.4 / 200 = 1891.2, truncated. Height gives the same ratio.
    EXPECT_EQ(bitmap.GetInfo()->bmiHeader.biXPelsPerMeter, 1891);
    EXPECT_EQ(bitmap.GetInfo()->bmiHeader.biYPelsPerMeter, 1891);
    // Creating again on the same object replaces the header, so the earlier densities must be
    // gone.
    bitmap.Create(100, 50, 100, 50, 8, nullptr);
    EXPECT_EQ(bitmap.GetInfo()->bmiHeader.biXPelsPerMeter, 0);
    EXPECT_EQ(bitmap.GetInfo()->bmiHeader.biYPelsPerMeter, 0);
}

// A refused Create leaves neither pixels nor colour count; 24 bits is refused like the odd depths.
TEST(FrameBitmap, RefusesDepthsItCannotHold)
{
    for (int bits : {0, 3, 24, 64, -8}) {
        CFrameBitmap bitmap;
        bitmap.Create(4, 4, 4, 4, bits, nullptr);
        EXPECT_EQ(bitmap.GetBits(), nullptr) << bits;
        EXPECT_EQ(bitmap.ColourCount(), 0) << bits;
    }
    // Sizes whose pixel memory would not fit in 31 bits.
    struct Case {
        int width, height, bits;
    } cases[] = {{0x7FFFFFFF, 1, 32}, {0x10000, 0x10000, 8}, {4, INT32_MIN, 8}, {-4, 4, 8}};
    // The first needs about 8.6 billion bytes and the second 4294967296. INT32_MIN has a magnitude
    // one past the limit, and a negative width is refused whatever the size.
    for (const auto& c : cases) {
        CFrameBitmap bitmap;
        bitmap.Create(c.width, c.height, c.width, c.height, c.bits, nullptr);
        EXPECT_EQ(bitmap.GetBits(), nullptr) << c.width << " x " << c.height;
    }
}

// Height keeps its magnitude and loses its sign, as rows are stored bottom-up either way.
TEST(FrameBitmap, ZeroSizeBecomesOneAndNegativeHeightIsBottomUp)
{
    CFrameBitmap bitmap;
    bitmap.Create(0, -7, 0, 7, 8, nullptr);
    EXPECT_EQ(bitmap.Width(), 1);
    EXPECT_EQ(bitmap.Height(), 7);
    EXPECT_NE(bitmap.GetBits(), nullptr);
    bitmap.Free();
    EXPECT_EQ(bitmap.GetBits(), nullptr);
    EXPECT_EQ(bitmap.GetInfo(), nullptr);
}

TEST(FrameBitmap, ColourTableFollowsPaletteSerialAndSize)
{
    // Each colour has a component with a nonzero low nibble, so the nibble rule leaves these
    // values as written.
    uint32_t words[2] = {Word(10, 20, 30), Word(40, 50, 60)};
    CColourPalette palette;
    palette.Build(words, 1, false, 0);
    CFrameBitmap bitmap;
    bitmap.Create(8, 1, 8, 1, 1, &palette);
    EXPECT_EQ(bitmap.GetInfo()->bmiColors[1].rgbRed, 40);
    EXPECT_EQ(bitmap.TableSerial(), palette.Serial());

    words[1] = Word(70, 80, 90);
    palette.Build(words, 1, false, 0);
    EXPECT_EQ(bitmap.GetInfo()->bmiColors[1].rgbRed, 40); // stale until synced
    // The rebuild took a new serial, and the first GetDC notices the difference and copies the
    // table.
    bitmap.GetDC();
    EXPECT_EQ(bitmap.GetInfo()->bmiColors[1].rgbRed, 70);
    bitmap.ReleaseDC();

    // A palette of another size never reaches the table.
    CColourPalette big;
    uint32_t sixteen[16] = {};
    // Entry 1 is nonblack so that a wrongly copied table would read 1 instead of 0.
    sixteen[1] = Word(1, 1, 1);
    big.Build(sixteen, 4, false, 0);
    CFrameBitmap other;
    other.Create(8, 1, 8, 1, 1, &big);
    EXPECT_EQ(other.GetInfo()->bmiColors[1].rgbRed, 0);
}

// Pixels as the player and the extractor see them, at every depth.
TEST(FrameBitmap, ToXrgbAtEveryDepth)
{
    uint32_t words[256] = {};
    words[0] = Word(0, 0, 0);
    words[1] = Word(255, 0, 0);
    words[2] = Word(0, 255, 0);
    words[3] = Word(0, 0, 255);
    CColourPalette p1, p4, p8;
    p1.Build(words, 1, false, 0);
    p4.Build(words, 4, false, 0);
    p8.Build(words, 8, false, 0);

    struct Case {
        int bits;
        CColourPalette* palette;
        uint8_t bottom[4], top[4]; // first bytes of the two rows in memory
        uint32_t topLeft, topSecond, bottomLeft;
    } cases[] = {
        {1, &p1, {0x00}, {0x40}, 0x000000, 0xFF0000, 0x000000},
        {4, &p4, {0x30}, {0x12}, 0xFF0000, 0x00FF00, 0x0000FF},
        {8, &p8, {0x02}, {0x01, 0x03}, 0xFF0000, 0x0000FF, 0x00FF00},
        {16, nullptr, {0x00, 0x7C}, {0x1F, 0x00, 0xE0, 0x03}, 0xFF0000, 0x00FF00, 0x0000FF},
        {32, nullptr, {0x00, 0x00, 0xFF, 0x00}, {0x12, 0x34, 0x56, 0x00}, 0x123456, 0x000000, 0x0000FF},
    };
    for (const auto& c : cases) {
        CFrameBitmap bitmap;
        bitmap.Create(2, 2, 2, 2, c.bits, c.palette);
        // Rows are written straight into memory: the bottom one at the start, the top one a stride
        // later. The stride is 4 bytes up to 16 bits and 8 at 32, where the four bytes copied
        // cover just the first pixel and the second stays black.
        uint8_t* bits = bitmap.GetBits();
        std::copy(std::begin(c.bottom), std::end(c.bottom), bits);
        std::copy(std::begin(c.top), std::end(c.top), bits + bitmap.Stride());
        uint32_t out[2 * 3] = {};
        bitmap.ToXrgb(out, 3 * sizeof(uint32_t)); // a stride wider than the row
        EXPECT_EQ(out[0], c.topLeft) << c.bits;
        EXPECT_EQ(out[1], c.topSecond) << c.bits;
        EXPECT_EQ(out[3], c.bottomLeft) << c.bits;
        // out[2] is padding between the rows and must keep its initial 0.
        EXPECT_EQ(out[2], 0u) << c.bits;
        EXPECT_EQ(bitmap.PixelXrgb(0, 0), c.topLeft) << c.bits;
        EXPECT_EQ(bitmap.PixelXrgb(0, 1), c.bottomLeft) << c.bits;
    }
}
