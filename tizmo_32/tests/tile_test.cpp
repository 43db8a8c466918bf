/*
 * Checks bitmap decoding with small hand-built byte streams, then checks the built-in tiles by
 * size, symmetry and colour. dib_header supplies a header and palette, and decode appends the
 * pixel data and runs decode_dib, so a test spells out only the part it is about. A refused bitmap
 * yields no image and leaves a message in the error string. The data is stored bottom line first,
 * while row 0 of a decoded image is the top line.
 */
#include "render/Tile.h"

#include "platform/rand15.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using tizmo::IndexedImage;

// Builds the 40-byte header followed by 4 bytes per palette entry. Fields that are not set stay
// zero. Nothing is validated, so tests can ask for impossible values.
std::vector<uint8_t> dib_header(int width, int height, int bits, int compression, int colours = 256)
{
    std::vector<uint8_t> out(40, 0);
    // Writes the low n bytes of v, lowest first: a width of 300 becomes 44, 1, 0, 0.
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 40, 4);
    put(4, static_cast<uint32_t>(width), 4);
    // A negative height wraps to its two's complement pattern, which is how the format marks a
    // top-down image.
    put(8, static_cast<uint32_t>(height), 4);
    put(12, 1, 2);
    put(14, static_cast<uint32_t>(bits), 2);
    put(16, static_cast<uint32_t>(compression), 4);
    put(32, static_cast<uint32_t>(colours), 4);
    // Blue rises while red falls and green stays 0, so a decoder that swaps channels gives a
    // visibly different entry.
    for (int i = 0; i < colours; ++i) {
        out.push_back(static_cast<uint8_t>(i)); // blue
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(255 - i)); // red
        out.push_back(0);
    }
    return out;
}

// Takes the header by value because the pixel data is appended to it.
std::optional<IndexedImage> decode(std::vector<uint8_t> header, const std::vector<uint8_t>& bits, std::string* error)
{
    header.insert(header.end(), bits.begin(), bits.end());
    return tizmo::decode_dib(header, error);
}

TEST(Rle8, RunsLiteralsLinesDeltaAndEnd)
{
    // 6 x 3, stored bottom-up.
    std::vector<uint8_t> bits = {
        3, 7, 0, 3, 1, 2, 3, 0, // bottom line: 7 7 7 1 2 3 (literal run padded to even)
        0, 0,                   // end of line
        0, 2, 2, 1,             // delta: two right, one up (skips the middle line's rest)
        2, 9,                   // top line from x = 2
        0, 1,                   // end of bitmap
    };
    std::string error;
    auto image = decode(dib_header(6, 3, 8, tizmo::kBiRle8), bits, &error);
    ASSERT_TRUE(image) << error;
    // Pixels that the delta or the end mark skips are expected to be index 0.
    const uint8_t bottom[] = {7, 7, 7, 1, 2, 3}, middle[] = {0, 0, 0, 0, 0, 0}, top[] = {0, 0, 9, 9, 0, 0};
    EXPECT_EQ(std::memcmp(image->row(2), bottom, 6), 0);
    EXPECT_EQ(std::memcmp(image->row(1), middle, 6), 0);
    EXPECT_EQ(std::memcmp(image->row(0), top, 6), 0);
    EXPECT_EQ(image->palette[1], 0xfe0001u); // RGBQUAD is blue, green, red
}

// The image is 4 x 2. The run of 255 must stop at column 3 of the bottom line, and after the end
// of line the run of 10 is cut the same way on the top line.
TEST(Rle8, OverlongRunsAreClippedToTheImage)
{
    std::vector<uint8_t> bits = {255, 4, 0, 0, 10, 5, 0, 1};
    std::string error;
    auto image = decode(dib_header(4, 2, 8, tizmo::kBiRle8), bits, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->row(1)[3], 4);
    EXPECT_EQ(image->row(0)[3], 5);
}

// Each stream breaks one rule. The last one moves up four lines in an image of two, and its valid
// end mark must not rescue it.
TEST(Rle8, MalformedDataIsRefused)
{
    struct Bad {
        const char* what;
        std::vector<uint8_t> bits;
    } cases[] = {
        {"empty", {}},
        {"no end mark", {2, 1, 0, 0}},
        {"odd byte at the end", {2, 1, 0}},
        {"literal run cut off", {0, 5, 1, 2}},
        {"delta cut off", {0, 2, 1}},
        {"lines past the image", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(decode(dib_header(4, 2, 8, tizmo::kBiRle8), c.bits, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Dib, MalformedHeadersAreRefused)
{
    // The shortest complete RLE stream, so a missing end mark cannot be the reason for a refusal.
    const std::vector<uint8_t> end = {0, 1};
    struct Bad {
        const char* what;
        std::vector<uint8_t> header;
    } cases[] = {
        {"24 bits", dib_header(4, 2, 24, 0, 0)},
        {"RLE4", dib_header(4, 2, 8, 2)},
        {"zero width", dib_header(0, 2, 8, 1)},
        {"huge", dib_header(100000, 100000, 8, 1)},
        {"over the side limit", dib_header(4097, 2, 8, 1)},
        {"top-down RLE", dib_header(4, -2, 8, 1)},
        {"too many colours", dib_header(4, 2, 8, 1, 257)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(decode(c.header, end, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::vector<uint8_t> cut = dib_header(4, 2, 8, 1);
    // Leaves 100 of the 1024 palette bytes that the header announces.
    cut.resize(40 + 100);
    std::string error;
    EXPECT_FALSE(tizmo::decode_dib(cut, &error));
    // One byte less than the header itself.
    EXPECT_FALSE(tizmo::decode_dib(std::vector<uint8_t>(39, 0), &error));
}

TEST(Dib, UncompressedRowsArePaddedAndBottomUp)
{
    std::vector<uint8_t> bits = {1, 2, 3, 0, 4, 5, 6, 0}; // 3 x 2, stride 4
    std::string error;
    auto image = decode(dib_header(3, 2, 8, tizmo::kBiRgb), bits, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->row(1)[0], 1);
    EXPECT_EQ(image->row(0)[2], 6);
    // Drops only a padding byte, yet 7 of the 8 expected bytes is still refused.
    bits.pop_back();
    EXPECT_FALSE(decode(dib_header(3, 2, 8, tizmo::kBiRgb), bits, &error));
}

// The widths cover odd literal runs, which need padding, and 300, which is more than the 255
// pixels one run can hold.
TEST(Rle8, EncoderRoundTrips)
{
    platform::Rand15 rng(7);
    for (int width : {1, 2, 3, 5, 100, 300}) {
        IndexedImage image(width, 7);
        // i / 9 gives runs of nine equal pixels, and about one pixel in three is replaced by a
        // random one.
        for (size_t i = 0; i < image.pixels.size(); ++i) // runs, literals and single pixels mixed
            image.pixels[i] = static_cast<uint8_t>(rng.next() % 3 == 0 ? rng.next() : i / 9);
        std::string error;
        auto back = tizmo::decode_dib(tizmo::make_rle8_dib(image), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->pixels, image.pixels) << width;
    }
}

class Tiles : public testing::Test {
protected:
    // Uses EXPECT because it returns a value; on failure the caller gets an empty image.
    static IndexedImage tile(int id)
    {
        std::string error;
        auto t = tizmo::load_tile(id, &error);
        EXPECT_TRUE(t) << error;
        return t ? *t : IndexedImage();
    }
    // Averages one palette channel over the pixels: shift 16 is red, 8 is green and 0 is blue. The
    // image must not be empty, since the sum is divided by the pixel count.
    static double average(const IndexedImage& t, int shift)
    {
        double sum = 0;
        for (uint8_t p : t.pixels)
            sum += (t.palette[p] >> shift) & 0xff;
        return sum / t.pixels.size();
    }
};

TEST_F(Tiles, SixCompressedTilesOf100By100)
{
    for (int id = tizmo::kFirstTile; id < tizmo::kFirstTile + tizmo::kTileCount; ++id) {
        auto bytes = tizmo::tile_resource(id);
        // 40 header bytes plus 256 palette entries of 4 bytes. It also guards the read of byte 16,
        // the low byte of the compression field.
        ASSERT_GE(bytes.size(), 40u + 1024u);
        EXPECT_EQ(bytes[16], tizmo::kBiRle8) << id;
        IndexedImage t = tile(id);
        EXPECT_EQ(t.width, 100);
        EXPECT_EQ(t.height, 100);
    }
    // The numbers just below and above the range have no resource, and loading one must fail
    // instead of returning an empty tile.
    EXPECT_TRUE(tizmo::tile_resource(1000).empty());
    EXPECT_TRUE(tizmo::tile_resource(1007).empty());
    std::string error;
    EXPECT_FALSE(tizmo::load_tile(1007, &error));
}

TEST_F(Tiles, LookLikeTheirDescriptions)
{
    IndexedImage grey = tile(1002);
    // Multiplying by 0x010101 repeats the value in all three channels, so entry 128 is 0x808080.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(grey.palette[i], static_cast<uint32_t>(i * 0x010101)) << i;
    IndexedImage blue = tile(1003);
    EXPECT_GT(average(blue, 0), 1.5 * average(blue, 16)); // blue over red
    IndexedImage ornament = tile(1004);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Checks left-right and then top-bottom mirroring, with index 99 - x or 99 - y as the
            // partner.
            ASSERT_EQ(ornament.row(y)[x], ornament.row(y)[99 - x]);
            ASSERT_EQ(ornament.row(y)[x], ornament.row(99 - y)[x]);
        }
    EXPECT_GT(average(ornament, 16), 2 * average(ornament, 0)); // red over blue
    IndexedImage violet = tile(1006);
    EXPECT_GT(average(violet, 16), average(violet, 8));
    EXPECT_GT(average(violet, 0), average(violet, 8));
    IndexedImage noise = tile(1001);
    int changes = 0;
    // Walks the pixels as one sequence, so the step from one row's end to the next row's start
    // counts too, giving 9999 pairs.
    for (size_t i = 1; i < noise.pixels.size(); ++i)
        changes += noise.pixels[i] != noise.pixels[i - 1];
    EXPECT_GT(changes, 9000); // fine noise: nearly every pixel differs from its neighbour
}

} // namespace
