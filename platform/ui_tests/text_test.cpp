/*
 * Tests for resolving, opening, measuring and drawing fonts, run against small in-memory images
 * instead of a window. The drawing tests fill an image with a known background, draw a string,
 * then compare pixels with that background, with a second rendering or with the box that measure()
 * gives. The helpers hide the pixel format, so one scan works for indexed and 32-bit images.
 * Nothing is shared between tests: each opens its own font. The installed font files matter,
 * because the resolve test expects particular file names.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

// A failed open is recorded here with its reason, but the null pointer still goes back to the
// caller. Tests therefore follow with ASSERT_TRUE before they use the font.
std::unique_ptr<Font> open_font(const char* family, int height, bool bold = false, bool italic = false)
{
    std::string error;
    auto font = Font::open(family, height, bold, italic, &error);
    EXPECT_TRUE(font) << error;
    return font;
}

Image filled(int w, int h, PixelFormat format, uint32_t value)
{
    Image image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (format == PixelFormat::Indexed8)
                image.row(y)[x] = uint8_t(value);
            else
                image.row32(y)[x] = value;
        }
    return image;
}

uint32_t at(const Image& image, int x, int y)
{
    return image.format() == PixelFormat::Indexed8 ? image.row(y)[x] : image.row32(y)[x];
}

// Smallest box around the pixels that differ from the background. The maxima start at -1, so a
// blank image is recognised by x1 still being negative and gives an empty Rect. A single pixel at
// (3,4) gives {3, 4, 1, 1}, since both ends are inclusive.
Rect ink(const Image& image, uint32_t background)
{
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != background) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect {} : Rect {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

TEST(FontResolve, WindowsFacesMapToMetricCompatibleFiles)
{
    struct Case {
        const char* family;
        bool bold, italic;
        const char* file;
    } cases[] = {
        {"Arial", false, false, "LiberationSans-Regular.ttf"},
        {"Arial", true, false, "LiberationSans-Bold.ttf"},
        {"Arial", true, true, "LiberationSans-BoldItalic.ttf"},
        {"Times New Roman", false, false, "LiberationSerif-Regular.ttf"},
        {"Times New Roman", false, true, "LiberationSerif-Italic.ttf"},
        {"MS Sans Serif", false, false, "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto file = resolve_font(c.family, c.bold, c.italic, &error);
        ASSERT_TRUE(file) << c.family << ": " << error;
        EXPECT_EQ(std::filesystem::path(file->path).filename(), c.file) << c.family << " " << c.bold << c.italic;
    }
}

TEST(FontOpen, RejectsSillyHeights)
{
    for (int height : {0, -12, 100000}) {
        std::string error;
        EXPECT_FALSE(Font::open("Arial", height, false, false, &error)) << height;
        EXPECT_FALSE(error.empty());
    }
}

TEST(FontMeasure, AddsUpAndCoversTheInk)
{
    auto font = open_font("Arial", 24, true);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->measure("").width, 0);
    // Holds only if a string's width is the plain sum of its parts, with no adjustment between the
    // "e" and the "l" where it is split.
    EXPECT_EQ(font->measure("Hello").width, font->measure("He").width + font->measure("llo").width);
    EXPECT_EQ(font->measure("x").height, font->line_height());

    Image image = filled(300, 60, PixelFormat::Xrgb32, 0);
    const Point origin {20, 10};
    font->draw(image, origin, "Hello, World", 0xffffff);
    Size size = font->measure("Hello, World");
    Rect box = ink(image, 0);
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.x, origin.x);
    // One pixel of slack on the right lets the smoothed edge of the last glyph spill just past its
    // advance.
    EXPECT_LE(box.right(), origin.x + size.width + 1);
    EXPECT_GE(box.y, origin.y);
    EXPECT_LE(box.bottom(), origin.y + size.height);
    EXPECT_GE(box.width, size.width - 4);
}

TEST(FontDraw, IndexedSetsWhereCoverageIsAtLeastHalf)
{
    auto font = open_font("Times New Roman", 30, false, true);
    ASSERT_TRUE(font);
    Image grey = filled(200, 50, PixelFormat::Xrgb32, 0);
    font->draw(grey, {5, 5}, "Agile quiz", 0xffffff);
    // Background 7 and ink 200 are distinct indices, so a pixel holding anything else shows that
    // blending leaked into the indexed path.
    Image indexed = filled(200, 50, PixelFormat::Indexed8, 7);
    font->draw(indexed, {5, 5}, "Agile quiz", 200);

    int set = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x) {
            uint8_t index = indexed.row(y)[x];
            ASSERT_TRUE(index == 7 || index == 200) << x << "," << y;
            // Glyphs of one string do not overlap here, so the grey level is the coverage.
            bool covered = (grey.row32(y)[x] & 0xff) >= 128;
            EXPECT_EQ(index == 200, covered) << x << "," << y;
            set += index == 200;
        }
    // Guards against passing on two blank images, where every pixel would agree.
    EXPECT_GT(set, 100);
}

TEST(FontDraw, BlendsOnlyGlyphPixelsBetweenBackgroundAndColour)
{
    auto font = open_font("Arial", 20);
    ASSERT_TRUE(font);
    Image image(120, 40, PixelFormat::Xrgb32);
    // A gradient puts a different background under each pixel. The largest values are 119 * 2 =
    // 238 and 39 * 6 = 234, so neither channel overflows into its neighbour.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            image.row32(y)[x] = uint32_t((x * 2) << 16 | (y * 6) << 8 | 0x40);
    Image before = image;
    const uint32_t colour = 0x20f080;
    font->draw(image, {4, 8}, "Wave", colour);

    Size size = font->measure("Wave");
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t b = before.row32(y)[x], a = image.row32(y)[x];
            if (a == b)
                continue;
            ++changed;
            EXPECT_TRUE(x >= 4 && x < 4 + size.width + 1 && y >= 8 && y < 8 + size.height) << x << "," << y;
            for (int shift : {0, 8, 16}) {
                // Each channel is checked alone because the text colour lies above the background
                // in some channels and below it in others.
                int bc = (b >> shift) & 0xff, cc = (colour >> shift) & 0xff, ac = (a >> shift) & 0xff;
                EXPECT_GE(ac, std::min(bc, cc));
                EXPECT_LE(ac, std::max(bc, cc));
            }
        }
    EXPECT_GT(changed, 50);
}

TEST(FontDraw, ClipsAtEveryEdgeLikeACrop)
{
    auto font = open_font("Arial", 28, true);
    ASSERT_TRUE(font);
    // The same text drawn into a big image and, shifted, into a small one must agree
    // on the small one's pixels, whichever edges cut through the glyphs.
    const Point origins[] = {{-7, -9}, {30, 20}, {-40, 12}, {50, -30}, {-500, 0}, {0, 200}};
    for (Point o : origins) {
        Image big = filled(400, 200, PixelFormat::Xrgb32, 0x101010);
        // The offset (150,80) is the one used in the comparison below: for o = {-7,-9} the big
        // image gets the text at {143,71}, and its pixel (150,80) must equal pixel (0,0) of the
        // small one.
        font->draw(big, {o.x + 150, o.y + 80}, "Clip me", 0xffee00);
        Image small = filled(80, 30, PixelFormat::Xrgb32, 0x101010);
        font->draw(small, o, "Clip me", 0xffee00);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(small.row32(y)[x], big.row32(y + 80)[x + 150]) << o.x << "," << o.y << " at " << x << "," << y;
    }
}

TEST(FontDraw, BadUtf8AndControlCharactersAreHarmless)
{
    auto font = open_font("Arial", 16);
    ASSERT_TRUE(font);
    Image image = filled(100, 30, PixelFormat::Indexed8, 0);
    // 0xff never occurs in UTF-8, 0xc3 lacks its continuation byte, and the string ends in the
    // middle of a three-byte sequence.
    const std::string junk = "a\xff\xc3\n\t\xe2\x82";
    font->draw(image, {0, 0}, junk, 1);
    // The newline and tab measure zero, so the extra width can only come from the malformed bytes.
    EXPECT_GT(font->measure(junk).width, font->measure("a").width);
    EXPECT_EQ(font->measure("\n\t").width, 0);
}
