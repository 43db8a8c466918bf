/*
 * Checks the bitmap decoder and the two functions that make textures, using files built in memory.
 * Most tests fill a BmpBuild, pass its bytes through Decode() and compare colours through At(),
 * which hides the decoder's byte order. Expected pictures are listed bottom row first, which is
 * also how the decoded bitmap counts its rows. Broken input calls DecodeBmp() or ReadBmpFile()
 * directly where the error text matters too.
 */
#include "BmpBuild.h"
#include "BmpFile.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Decoded pixels hold blue, green and red in that byte order; this joins them into 0x00RRGGBB, the
// form used by the expected values. Row 0 is the bottom row.
uint32_t At(const DecodedBitmap& b, int x, int y)
{
    const uint8_t* p = b.Pixel(x, y);
    return uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
}

// A wrong outcome is recorded as a test failure, with the decoder's message, but the bitmap is
// returned all the same. Callers that pass false for expectOk ignore it.
DecodedBitmap Decode(const std::vector<uint8_t>& bytes, bool expectOk = true)
{
    DecodedBitmap b;
    std::string error;
    bool ok = DecodeBmp(bytes.data(), bytes.size(), b, &error);
    EXPECT_EQ(ok, expectOk) << error;
    return b;
}

// Packs palette indices (bottom row first) at 1, 4 or 8 bits with row padding.
std::vector<uint8_t> PackIndices(const std::vector<int>& idx, int w, int h, int bits)
{
    std::vector<uint8_t> out;
    // Rows are rounded up to 32 bits: five pixels take 4 bytes at 1 or 4 bits, and 8 bytes at 8
    // bits.
    size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < w; ++x) {
            int v = idx[size_t(y) * w + x];
            int bit = x * bits;
            // The leftmost pixel takes the highest bits. At 4 bits, x=0 is shifted by 4 and x=1 by
            // 0, so both share the first byte.
            row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Four distinct colours, three of them pure channels, so swapped red and blue would show at once.
const uint32_t kColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF80};
// 5 x 3, bottom row first
const std::vector<int> kIdx = {0, 1, 2, 3, 0, 1, 1, 3, 3, 2, 2, 0, 0, 1, 3};

std::vector<uint32_t> Expected()
{
    std::vector<uint32_t> px;
    for (int i : kIdx)
        px.push_back(kColours[i]);
    return px;
}

// The size checks are ASSERTs, which leave this function on a mismatch, so the loops never ask for
// pixels that the bitmap does not have.
void ExpectPicture(const DecodedBitmap& b, const std::vector<uint32_t>& px, int w, int h)
{
    ASSERT_EQ(b.width, w);
    ASSERT_EQ(b.height, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(At(b, x, y), px[size_t(y) * w + x]) << "at " << x << "," << y;
}

TEST(BmpDecoder, IndexedDepths)
{
    for (int bits : {4, 8}) {
        BmpBuild f {5, 3, bits};
        // Only four entries are given even at 8 bits; Bytes() puts that count in the header, and
        // the decoder has to find the pixels after the short table.
        f.palette.assign(kColours, kColours + 4);
        f.pixels = PackIndices(kIdx, 5, 3, bits);
        SCOPED_TRACE(bits);
        ExpectPicture(Decode(f.Bytes()), Expected(), 5, 3);
    }
    // one bit: black and white, palette left at its full size by biClrUsed = 0
    std::vector<int> mono = {0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
    BmpBuild f {5, 3, 1};
    // Two entries, so the header carries a colour count of 2.
    f.palette = {0x000000, 0xFFFFFF};
    f.pixels = PackIndices(mono, 5, 3, 1);
    std::vector<uint32_t> px;
    for (int i : mono)
        px.push_back(i ? 0xFFFFFF : 0);
    ExpectPicture(Decode(f.Bytes()), px, 5, 3);
}

TEST(BmpDecoder, TrueColourDepths)
{
    std::vector<uint32_t> px = Expected();
    {
        BmpBuild f {5, 3, 24};
        f.pixels = Rows24(px, 5, 3);
        ExpectPicture(Decode(f.Bytes()), px, 5, 3);
    }
    {
        // top-down: the first stored row is the top one
        BmpBuild f {5, -3, 24};
        // Reverses the three rows of five: 10 to 14, then 5 to 9, then 0 to 4. The decoded picture
        // must equal the unflipped one.
        std::vector<uint32_t> flipped(px.begin() + 10, px.end());
        flipped.insert(flipped.end(), px.begin() + 5, px.begin() + 10);
        flipped.insert(flipped.end(), px.begin(), px.begin() + 5);
        f.pixels = Rows24(flipped, 5, 3);
        ExpectPicture(Decode(f.Bytes()), px, 5, 3);
    }
    {
        // The fourth byte of each pixel is 0x7F rather than zero, so a decoder that took it for a
        // colour would be caught.
        BmpBuild f {5, 3, 32};
        for (uint32_t c : px)
            for (int k = 0; k < 4; ++k)
                f.pixels.push_back(k == 3 ? 0x7F : (c >> (8 * k)) & 0xFF);
        ExpectPicture(Decode(f.Bytes()), px, 5, 3);
    }
}

// One pixel layout to try. encode packs a colour into the stored value, and expect gives the
// colour that should come back once the bits that do not fit are lost.
struct FieldCase {
    const char* name;
    int bits;
    uint32_t compression;
    std::vector<uint32_t> masks;
    uint32_t (*encode)(uint32_t rgb);
    uint32_t (*expect)(uint32_t rgb);
};

// Keeps the top five bits of each channel: 0x123456 becomes 2, 6 and 10, packed as 0x08CA.
uint32_t Enc555(uint32_t c) { return ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31); }
// Green keeps six bits here, so 0x34 becomes 13 and 0x123456 packs as 0x11AA.
uint32_t Enc565(uint32_t c) { return ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31); }
uint32_t EncRgbx(uint32_t c) { return c << 8; } // red in the top byte
// Widens five bits to eight by repeating the top bits at the bottom, so 31 becomes 255 and not
// 248. For 0x123456 the result is 0x103152.
uint32_t Exp5(uint32_t c)
{
    auto e = [](uint32_t v) { v >>= 3; return (v << 3) | (v >> 2); };
    return e((c >> 16) & 0xFF) << 16 | e((c >> 8) & 0xFF) << 8 | e(c & 0xFF);
}
// As above, but green goes through six bits and keeps more: 0x123456 gives 0x103452.
uint32_t Exp565(uint32_t c)
{
    auto e5 = [](uint32_t v) { v >>= 3; return (v << 3) | (v >> 2); };
    auto e6 = [](uint32_t v) { v >>= 2; return (v << 2) | (v >> 4); };
    return e5((c >> 16) & 0xFF) << 16 | e6((c >> 8) & 0xFF) << 8 | e5(c & 0xFF);
}
// Fields of eight bits lose nothing, so the colour must come back unchanged.
uint32_t Same(uint32_t c) { return c; }

TEST(BmpDecoder, SixteenBitsAndBitFields)
{
    const FieldCase cases[] = {
        {"16 bits 5-5-5", 16, 0, {}, Enc555, Exp5},
        {"16 bits 5-6-5 fields", 16, 3, {0xF800, 0x07E0, 0x001F}, Enc565, Exp565},
        {"32 bits R-G-B-X fields", 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}, EncRgbx, Same},
        {"32 bits alpha fields", 32, 6, {0xFF000000, 0x00FF0000, 0x0000FF00, 0xFF}, EncRgbx, Same},
    };
    std::vector<uint32_t> px = Expected();
    px[0] = 0x123456; // a colour whose low bits matter
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        BmpBuild f {5, 3, c.bits, c.compression};
        f.masks = c.masks;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                uint32_t v = c.encode(px[y * 5 + x]);
                // Low byte first, as the file format stores its numbers.
                for (int k = 0; k < c.bits / 8; ++k)
                    f.pixels.push_back((v >> (8 * k)) & 0xFF);
            }
            // A row of five 16-bit pixels is 10 bytes and gets two zeros; 32-bit rows need none.
            while (f.pixels.size() % 4)
                f.pixels.push_back(0);
        }
        std::vector<uint32_t> want;
        for (uint32_t p : px)
            want.push_back(c.expect(p));
        ExpectPicture(Decode(f.Bytes()), want, 5, 3);
    }
    {
        // masks inside a V4 header
        BmpBuild f {1, 1, 16, 3};
        // The masks list stays empty, because in this header the masks are part of the header
        // itself. Bytes() leaves that area zero, and the loop below writes them at offset 54,
        // right after the first 40 header bytes.
        f.headerSize = 108;
        f.pixels = {0x1F, 0x00, 0, 0}; // blue in the low five bits
        auto bytes = f.Bytes();
        const uint32_t m[3] = {0xF800, 0x07E0, 0x001F};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4; ++k)
                bytes[14 + 40 + i * 4 + k] = (m[i] >> (8 * k)) & 0xFF;
        EXPECT_EQ(At(Decode(bytes), 0, 0), 0x0000FFu);
    }
}

// Steps through each kind of 8-bit run-length code in one small picture. Compression 1 is RLE8: a
// nonzero first byte is a repeat count, and a zero introduces an end code, a delta or an absolute
// run.
TEST(BmpDecoder, RunLengthEight)
{
    BmpBuild f {5, 3, 8, 1};
    f.palette.assign(kColours, kColours + 4);
    f.pixels = {
        3, 2, 0, 0,                   // row 0: three of colour 2, end of line
        0, 3, 1, 0, 3, 0,             // row 1: absolute run 1 0 3 (padded), then end of line
        0, 0,
        0, 2, 2, 0,                   // delta: two right, no rows up (row 2 starts blank)
        9, 1,                         // run past the right edge is clipped
        0, 1,                         // end of bitmap
    };
    DecodedBitmap b = Decode(f.Bytes());
    EXPECT_EQ(At(b, 0, 0), kColours[2]);
    EXPECT_EQ(At(b, 2, 0), kColours[2]);
    EXPECT_EQ(At(b, 3, 0), 0u); // untouched pixels stay black
    EXPECT_EQ(At(b, 0, 1), kColours[1]);
    EXPECT_EQ(At(b, 1, 1), kColours[0]);
    EXPECT_EQ(At(b, 2, 1), kColours[3]);
    // Column 1 was skipped by the delta, so it must be as black as a pixel after an early end of
    // line. The run then starts at column 2 and fills 2 to 4; its other six pixels are dropped.
    EXPECT_EQ(At(b, 1, 2), 0u);
    EXPECT_EQ(At(b, 2, 2), kColours[1]);
    EXPECT_EQ(At(b, 4, 2), kColours[1]);
}

// In the 4-bit form a run alternates between the two halves of its byte, so 0x12 repeated five
// times gives 1 2 1 2 1. Column 5 is never written and must be black.
TEST(BmpDecoder, RunLengthFour)
{
    BmpBuild f {6, 2, 4, 2};
    f.palette.assign(kColours, kColours + 4);
    f.pixels = {
        5, 0x12,                      // 1 2 1 2 1
        0, 0,
        0, 3, 0x30, 0x20,             // absolute 3 0 2, padded to a word
        0, 1,
    };
    DecodedBitmap b = Decode(f.Bytes());
    const uint32_t row0[6] = {kColours[1], kColours[2], kColours[1], kColours[2], kColours[1], 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(At(b, x, 0), row0[x]) << x;
    EXPECT_EQ(At(b, 0, 1), kColours[3]);
    EXPECT_EQ(At(b, 1, 1), kColours[0]);
    EXPECT_EQ(At(b, 2, 1), kColours[2]);
}

// A bad index is not an error: the file still decodes, and only the pixel that uses index 200 of a
// one-entry table turns black. The last two bytes pad the row.
TEST(BmpDecoder, IndexOutsideTheColourTableIsBlack)
{
    BmpBuild f {2, 1, 8};
    f.palette = {0xFFFFFF};
    f.pixels = {0, 200, 0, 0};
    DecodedBitmap b = Decode(f.Bytes());
    EXPECT_EQ(At(b, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(b, 1, 0), 0u);
}

TEST(BmpDecoder, BrokenFilesFailCleanly)
{
    BmpBuild good {5, 3, 24};
    good.pixels = Rows24(Expected(), 5, 3);
    std::vector<uint8_t> bytes = good.Bytes();
    // every truncation of an uncompressed file is an error, never a read past the end
    for (size_t n = 0; n < bytes.size(); ++n) {
        // At n = 0 the vector is empty and its data pointer may be null. The error argument is
        // null as well, so the decoder must cope with both.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
        DecodedBitmap b;
        EXPECT_FALSE(DecodeBmp(cut.data(), cut.size(), b, nullptr)) << n;
    }
    // Returns a copy of the good file with a few bytes replaced, so each case below has a single
    // fault. The bytes written must lie inside the file, since the copy does not grow.
    auto patched = [&](size_t at, std::vector<uint8_t> v) {
        std::vector<uint8_t> p = bytes;
        std::copy(v.begin(), v.end(), p.begin() + at);
        return p;
    };
    // The offsets follow the layout of BmpBuild: 10 is the pixel offset, 14 the header size, 18
    // the width, 22 the height, 26 the planes, 28 the bit depth and 30 the compression. The good
    // file has 102 bytes, so the value 256 in the last two cases points past its end. The most
    // negative height has no positive counterpart in 32 bits.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"no BM", patched(0, {'B', 'A'})},
        {"core header", patched(14, {12, 0, 0, 0})},
        {"zero width", patched(18, {0, 0, 0, 0})},
        {"zero height", patched(22, {0, 0, 0, 0})},
        {"negative width", patched(18, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"most negative height", patched(22, {0, 0, 0, 0x80})},
        {"huge", patched(18, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0})},
        {"two planes", patched(26, {2, 0})},
        {"2 bits", patched(28, {2, 0})},
        {"jpeg", patched(30, {4, 0, 0, 0})},
        {"RLE8 at 24 bits", patched(30, {1, 0, 0, 0})},
        {"fields at 24 bits", patched(30, {3, 0, 0, 0})},
        {"header past the end", patched(14, {0, 1, 0, 0})},
        {"offset past the end", patched(10, {0, 1, 0, 0})},
    };
    for (const Case& c : cases) {
        DecodedBitmap b;
        std::string error;
        EXPECT_FALSE(DecodeBmp(c.file.data(), c.file.size(), b, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    {
        BmpBuild f {4, 4, 8, 1};
        f.palette = {0xFFFFFF};
        f.pixels = {4, 0, 0, 0, 0, 5, 1, 1}; // absolute run cut short
        Decode(f.Bytes(), false);
        // The data stops after the first byte of a two-byte code.
        f.pixels = {4, 0, 0}; // no end code
        Decode(f.Bytes(), false);
        f.height = -4; // compressed and top-down
        f.pixels = {0, 1};
        Decode(f.Bytes(), false);
    }
    {
        BmpBuild f {2, 2, 8};
        // More entries than 8 bits can address, with the count 300 in the header. The cut below
        // leaves 100 bytes of the table, which is 25 entries.
        f.palette.assign(300, 0);
        f.pixels.assign(8, 0);
        auto p = f.Bytes();
        p.resize(14 + 40 + 100); // colour table cut
        Decode(p, false);
    }
    DecodedBitmap b;
    EXPECT_FALSE(ReadBmpFile("/nonexistent/texture.bmp", b, nullptr));
}

TEST(BmpDecoder, PathsThatNameNoFileFailAtOnce)
{
    // an edited store can name anything: a folder threw, /dev/zero filled memory, and a
    // pipe blocked the saver before its first frame
    std::string fifo = ::testing::TempDir() + "hexsav_fifo_" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    // A plain open for reading waits on a pipe that has no writer, so a missing check would hang
    // this test instead of failing it. The process id in the name keeps parallel runs apart.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {::testing::TempDir(), std::string("/dev/zero"), fifo}) {
        DecodedBitmap b;
        std::string error;
        EXPECT_FALSE(ReadBmpFile(path, b, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    ::unlink(fifo.c_str());
}

// The bitmap reports the file's full size but holds no more than 256 by 256 pixels, counted from
// the bottom left.
TEST(BmpDecoder, KeepsOnlyTheBottomLeftCorner)
{
    // 300 x 260 claims; compressed so the file stays small
    BmpBuild f {300, 260, 8, 1};
    f.palette = {0x000000, 0xFF0000};
    for (int y = 0; y < 260; ++y) {
        // One pixel and an end of line for each row, 1042 bytes in all with the end code, against
        // 78,000 uncompressed. Only row 255, the last one kept, is red, so an error of one row
        // would show.
        f.pixels.insert(f.pixels.end(), {1, uint8_t(y == 255 ? 1 : 0), 0, 0});
    }
    f.pixels.insert(f.pixels.end(), {0, 1});
    DecodedBitmap b = Decode(f.Bytes());
    EXPECT_EQ(b.width, 300);
    EXPECT_EQ(b.height, 260);
    EXPECT_EQ(b.keptWidth, 256);
    EXPECT_EQ(b.keptHeight, 256);
    EXPECT_EQ(At(b, 0, 255), 0xFF0000u);
    EXPECT_EQ(At(b, 0, 254), 0u);
}

TEST(Texture, SmallBitmapTilesFromItsBottomLeft)
{
    std::vector<uint32_t> px(100 * 50);
    // Each pixel carries its own position, x in red and y in green, so a wrong offset shows up as
    // a wrong number.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            px[y * 100 + x] = uint32_t(x) << 16 | uint32_t(y) << 8 | 7;
    BmpBuild f {100, 50, 24};
    f.pixels = Rows24(px, 100, 50);
    TextureImage t = TextureFromBitmap(Decode(f.Bytes()));
    ASSERT_EQ(t.size(), 256u * 256 * 3);
    // The samples sit on both sides of each seam. Row 130 must show source row 130 % 50 = 30, and
    // column 255 source column 55.
    for (int r : {0, 49, 50, 130, 255})
        for (int c : {0, 99, 100, 255}) {
            const uint8_t* q = &t[(r * 256 + c) * 3];
            EXPECT_EQ(q[0], c % 100) << r << "," << c;
            EXPECT_EQ(q[1], r % 50) << r << "," << c;
            EXPECT_EQ(q[2], 7);
        }
}

TEST(Texture, ScreenIsReadBottomUp)
{
    std::vector<uint32_t> screen(256 * 256, 0);
    screen[0] = 0xFF0000;           // top-left of the desktop
    // The desktop comes top row first and the texture is stored bottom row first, so this pixel
    // must land in texture row 0 and screen[0] in row 255.
    screen[255 * 256 + 255] = 0x00FF00; // bottom-right of the captured corner
    TextureImage t = TextureFromScreen(screen);
    const uint8_t* topLeft = &t[(255 * 256 + 0) * 3];
    EXPECT_EQ(topLeft[0], 0xFF);
    EXPECT_EQ(topLeft[1], 0);
    const uint8_t* bottomRight = &t[255 * 3];
    EXPECT_EQ(bottomRight[1], 0xFF);
    // The first texel is the desktop's bottom left, which is black; without the flip it would be
    // red.
    EXPECT_EQ(t[0], 0);
}

} // namespace
