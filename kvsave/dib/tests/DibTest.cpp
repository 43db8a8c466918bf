/*
 * Checks the packed bitmap helpers, the halftone palette and the image classes against values
 * worked out by hand. Images are built in memory and, where a reader is under test, turned into
 * file bytes by BmpFile, read back and compared. Packed rows are stored bottom-up while CDIB8BPP
 * counts y from the top, so tests that index raw bytes and tests that call GetPixel number the
 * rows from opposite ends. The tests share no state, and only the suffix test writes to disk.
 */
#include "dib/DIB.h"
#include "dib/DIB8BPP.h"
#include "dib/Halftone.h"
#include "dib/tests/TestImages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

using namespace kvsave;
using namespace kvsave::test;

namespace {

std::vector<uint8_t> BmpFile(const DibBlock& block)
{
    return DibToFileBytes(block);
}

// A CDIB8BPP of w x h where every pixel holds `fill`.
void Filled(CDIB8BPP& img, int w, int h, uint8_t fill)
{
    // A failed ASSERT returns from this helper only; the calling test carries on with the image as
    // it is.
    ASSERT_TRUE(img.Create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *img.GetPixelPtr(x, y) = fill;
}

} // namespace

TEST(HalftonePalette, HoldsTheFixedEntriesAndEveryCubeColourOnce)
{
    const auto& e = HalftoneEntries();
    auto rgb = [&](int i) { return std::make_tuple(int(e[i].peRed), int(e[i].peGreen), int(e[i].peBlue)); };
    EXPECT_EQ(rgb(0), std::make_tuple(0, 0, 0));
    EXPECT_EQ(rgb(9), std::make_tuple(164, 200, 240));
    EXPECT_EQ(rgb(10), std::make_tuple(4, 4, 4));
    EXPECT_EQ(rgb(22), std::make_tuple(129, 129, 129));
    EXPECT_EQ(rgb(28), std::make_tuple(0, 129, 129));
    EXPECT_EQ(rgb(233), std::make_tuple(193, 193, 193));
    EXPECT_EQ(rgb(245), std::make_tuple(248, 248, 248));
    EXPECT_EQ(rgb(246), std::make_tuple(255, 251, 240));
    EXPECT_EQ(rgb(255), std::make_tuple(255, 255, 255));
    std::set<std::tuple<int, int, int>> cube;
    // Six levels per channel make 216 colours. The set drops duplicates, so a size of 204 proves
    // that each entry here is distinct and that twelve colours lie outside the range, among them
    // the four checked below.
    for (int i = 29; i <= 232; ++i) {
        auto [r, g, b] = rgb(i);
        EXPECT_TRUE(r % 51 == 0 && g % 51 == 0 && b % 51 == 0) << i;
        cube.insert(rgb(i));
    }
    EXPECT_EQ(cube.size(), 204u);
    for (const auto& c : {std::make_tuple(51, 255, 0), std::make_tuple(0, 255, 51), std::make_tuple(51, 0, 255),
                          std::make_tuple(0, 51, 255)})
        EXPECT_FALSE(cube.count(c));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(e[i].peFlags, 0);
}

TEST(HalftonePalette, CubeMapPointsAtItsColourAndNeverAtOne)
{
    const auto& e = HalftoneEntries();
    // Levels, not channel values: {1, 5, 0} times 51 is the absent colour (51, 255, 0). The
    // palette has no exact entry for these four, so the colour comparison is skipped for them.
    const std::set<std::tuple<int, int, int>> missing = {{1, 5, 0}, {0, 5, 1}, {1, 0, 5}, {0, 1, 5}};
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                uint8_t i = CubeIndex(r, g, b);
                // Index 1 is what sprite conversion writes for key pixels. If a cube colour mapped
                // to it, ordinary pixels of that colour would vanish in a keyed copy.
                EXPECT_NE(i, 1);
                if (missing.count({r, g, b}))
                    continue;
                EXPECT_EQ(e[i].peRed, 51 * r);
                EXPECT_EQ(e[i].peGreen, 51 * g);
                EXPECT_EQ(e[i].peBlue, 51 * b);
            }
    EXPECT_EQ(CubeIndex(0, 0, 0), 0);
    EXPECT_EQ(CubeIndex(5, 5, 5), 255);
    EXPECT_EQ(CubeIndex(5, 0, 0), 249);
    EXPECT_EQ(CubeIndex(0, 5, 5), 254);
    // The four absent colours fall back to pure green (250) or pure blue (252), dropping the weak
    // channel.
    EXPECT_EQ(CubeIndex(1, 5, 0), 250);
    EXPECT_EQ(CubeIndex(0, 5, 1), 250);
    EXPECT_EQ(CubeIndex(1, 0, 5), 252);
    EXPECT_EQ(CubeIndex(0, 1, 5), 252);
}

TEST(DibHelpers, PaletteSizeAndCreateDib)
{
    DibBlock b = CreateDib(3, 2, 8);
    EXPECT_EQ(DibPaletteSize(b), 1024);
    BitmapInfoHeader h = ReadInfoHeader(b);
    // A colour count of 0 means the full table for the depth, 256 * 4 = 1024 bytes; a count that
    // is set is taken as it stands, 65 * 4 = 260.
    h.biClrUsed = 0;
    WriteInfoHeader(b, h);
    EXPECT_EQ(DibPaletteSize(b), 1024);
    h.biClrUsed = 65;
    WriteInfoHeader(b, h);
    EXPECT_EQ(DibPaletteSize(b), 260);

    struct Case { int asked, made; uint32_t colours; };
    for (Case c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 4, 16}, Case{5, 8, 256}, Case{16, 24, 0}, Case{24, 24, 0},
                   Case{32, 4, 16}}) {
        DibBlock d = CreateDib(5, 3, c.asked);
        EXPECT_EQ(DibBitCount(d), c.made) << c.asked;
        EXPECT_EQ(ReadInfoHeader(d).biClrUsed, c.colours) << c.asked;
        // For 2 bits asked, 4 are made: a row of 5 pixels is (20 + 31) / 32 * 4 = 4 bytes, so the
        // block has 40 + 64 + 12 = 116 bytes.
        EXPECT_EQ(d.size(), 40 + c.colours * 4 + size_t(DibRowSize(c.made, 5)) * 3) << c.asked;
    }
    DibBlock two = CreateDib(4, 4, 1);
    EXPECT_EQ(CreateDibPalette(two)[1].peRed, 0) << "a 2-entry table stays black";
    Palette white{{255, 255, 255, 0}, {255, 255, 255, 0}};
    FillDibColorTable(two, &white, 0);
    EXPECT_EQ(CreateDibPalette(two)[1].peRed, 255);
    DibBlock sixteen = CreateDib(2, 2, 4);
    // Unlike the 2-entry table, a new 16-entry one already holds colours; entry 9 is pure red.
    EXPECT_EQ(CreateDibPalette(sixteen)[9].peRed, 255);
    EXPECT_EQ(CreateDibPalette(sixteen)[9].peGreen, 0);
    FillDibColorTable(sixteen, nullptr, 1);
    // Mode 1 writes two bytes per entry instead of four, so entry 5 starts at 40 + 10 and its low
    // byte is the index itself.
    EXPECT_EQ(sixteen[40 + 2 * 5], 5);
}

TEST(CDIB8BPP, TopDownAddressingAndOutsideQueries)
{
    CDIB8BPP img;
    ASSERT_TRUE(img.Create(5, 3));
    EXPECT_EQ(img.GetStride(), 8);
    EXPECT_EQ(img.GetNumColors(), 256);
    std::fill(img.GetBits(), img.GetBits() + 8 * 3, 0);
    // With a stride of 8 and three rows, the top row of the picture is stored last, at byte 16, so
    // this byte is pixel (0, 0).
    img.GetBits()[2 * 8] = 42; // first byte of the last stored row
    EXPECT_EQ(img.GetPixel(0, 0), 42);
    EXPECT_EQ(img.GetPixelPtr(0, 0), img.GetBits() + 16);
    EXPECT_EQ(img.GetPixelPtr(5, 0), nullptr);
    // Outside the image the pointer is null, whereas GetPixel returns 0, which cannot be told from
    // a real index 0.
    EXPECT_EQ(img.GetPixelPtr(0, -1), nullptr);
    EXPECT_EQ(img.GetPixel(-1, 0), 0);
    EXPECT_EQ(img.GetPixelColor(0, 0), RGB(HalftoneEntries()[42].peRed, HalftoneEntries()[42].peGreen,
                                           HalftoneEntries()[42].peBlue));
    CDIB8BPP empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetPixelPtr(0, 0), nullptr);
}

TEST(CDIB8BPP, CopyKeyedSkipsTheKeyOnly)
{
    CDIB8BPP src, dst;
    Filled(src, 4, 4, 1);
    Filled(dst, 4, 4, 7);
    // The key is a flag combined with the index to skip. Every source pixel is 1, so nothing is
    // copied and the 7s stay.
    src.CopyKeyed(&dst, 0, 0, 4, 4, 0, 0, kKeyFlag | 1);
    EXPECT_EQ(dst.GetPixel(2, 2), 7);
    src.CopyKeyed(&dst, 0, 0, 4, 4, 0, 0, kNoKey);
    EXPECT_EQ(dst.GetPixel(2, 2), 1);
    src.CopyKeyed(nullptr, 0, 0, 4, 4, 0, 0, kNoKey); // nothing happens
}

TEST(CDIB8BPP, CopyKeyedMovesTheRightBlockAndClipsAtEitherImage)
{
    CDIB8BPP src, dst;
    ASSERT_TRUE(src.Create(4, 4));
    // Each value encodes its own position, so (1, 2) holds 23. The added 2 keeps every value apart
    // from the 0 that fills the destination.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *src.GetPixelPtr(x, y) = uint8_t(10 * y + x + 2);
    Filled(dst, 6, 6, 0);
    // Arguments run destination x and y, width and height, source x and y: source (1, 2) lands on
    // (3, 1) and source (2, 3) on (4, 2).
    src.CopyKeyed(&dst, 3, 1, 2, 2, 1, 2, kNoKey);
    EXPECT_EQ(dst.GetPixel(3, 1), 22 + 1);
    EXPECT_EQ(dst.GetPixel(4, 2), 32 + 2);
    EXPECT_EQ(dst.GetPixel(2, 1), 0);
    EXPECT_EQ(dst.GetPixel(5, 1), 0);
    // A block hanging over the destination's bottom-right corner and the source's top-left.
    Filled(dst, 6, 6, 0);
    src.CopyKeyed(&dst, 4, 4, 4, 4, 0, 0, kNoKey);
    EXPECT_EQ(dst.GetPixel(5, 5), 13);
    // Clipping at the left and top must advance the source start too: destination (0, 0) is one
    // step into the block and gets source (1, 1), which is 13.
    src.CopyKeyed(&dst, -1, -1, 3, 3, 0, 0, kNoKey);
    EXPECT_EQ(dst.GetPixel(0, 0), 13);
    Filled(dst, 6, 6, 0);
    // A negative source start shifts the visible part: source (0, 0) arrives at (2, 2), and the
    // pixels before it are left untouched.
    src.CopyKeyed(&dst, 0, 0, 3, 3, -2, -2, kNoKey);
    EXPECT_EQ(dst.GetPixel(2, 2), 2);
    EXPECT_EQ(dst.GetPixel(1, 1), 0);
}

TEST(CDIB8BPP, SetBlockTakesOnlyFullEightBitImages)
{
    CDIB8BPP img;
    EXPECT_TRUE(img.SetBlock(SolidDib(0, 3, 3, HalftonePalette())));
    EXPECT_EQ(img.GetWidth(), 3);
    EXPECT_FALSE(img.SetBlock(CreateDib(3, 3, 24)));
    // A refused block also drops the image held before; the old picture does not survive.
    EXPECT_FALSE(img.HasImage());
    DibBlock shortBlock = SolidDib(0, 3, 3, HalftonePalette());
    shortBlock.resize(shortBlock.size() - 1);
    EXPECT_FALSE(img.SetBlock(shortBlock));
}

TEST(CDIB8BPP, LoadAcceptsOnlyUncompressedEightBit)
{
    CDIB8BPP img;
    std::string message;
    EXPECT_TRUE(img.Load(BmpFile(MakeIndexed(8, 3, 2, {0xFF, 0xFF00}, [](int x, int) { return x & 1; })), &message));
    EXPECT_EQ(img.GetPixelColor(1, 0), 0xFF00u);
    EXPECT_FALSE(img.Load(BmpFile(CreateDib(3, 2, 24)), &message));
    EXPECT_EQ(message, "Only 8 bit DIBs are supported");
    DibBlock rle = CreateDib(3, 2, 8);
    BitmapInfoHeader h = ReadInfoHeader(rle);
    // Only the header claims compression here. The message shows that Load turns RLE away,
    // although ReadDibBytes expands it.
    h.biCompression = BI_RLE8;
    WriteInfoHeader(rle, h);
    EXPECT_FALSE(img.Load(BmpFile(rle), &message));
    EXPECT_EQ(message, "Compressed (RLE) DIBs are not supported");
    std::vector<uint8_t> junk = {'X', 'Y', 0, 0};
    EXPECT_FALSE(img.Load(junk, &message));
}

TEST(ReadDibBytes, ReadsEveryDepthAndFillsTheColourCount)
{
    for (int bits : {1, 4, 8}) {
        std::vector<Colorref> table(size_t(1) << bits, 0);
        table[0] = 0x0000FF;
        table[1] = 0x00FF00;
        DibBlock b = MakeIndexed(bits, 9, 3, table, [](int x, int y) { return (x + y) & 1; });
        std::vector<uint8_t> file = BmpFile(b);
        // The file header takes 14 bytes and the colour count sits 32 bytes into the info header.
        // The reader has to put the count back as 2, 16 or 256.
        std::memset(file.data() + 14 + 32, 0, 4); // biClrUsed 0, as many files leave it
        std::string error;
        DibBlock read = ReadDibBytes(file.data(), file.size(), &error);
        ASSERT_FALSE(read.empty()) << bits << error;
        EXPECT_EQ(ReadInfoHeader(read).biClrUsed, 1u << bits);
        EXPECT_EQ(ReadInfoHeader(read).biSizeImage, uint32_t(DibRowSize(bits, 9) * 3));
        EXPECT_EQ(ConvertDib(b, HalftonePalette()), ConvertDib(read, HalftonePalette())) << bits;
    }
    DibBlock rgb = Make24(5, 4, [](int x, int y) { return RGB(x * 50, y * 60, 7); });
    BitmapInfoHeader h = ReadInfoHeader(rgb);
    // Whole blocks are compared below, header included, so the image size must already be what the
    // reader reports: 16 bytes a row times 4 rows, 64.
    h.biSizeImage = uint32_t(DibRowSize(24, 5) * 4);
    WriteInfoHeader(rgb, h);
    std::vector<uint8_t> file = BmpFile(rgb);
    EXPECT_EQ(ReadDibBytes(file.data(), file.size()), rgb);
}

TEST(ReadDibBytes, ExpandsRunLengthEightBit)
{
    DibBlock b = MakeIndexed(8, 6, 3, {0, 0xFF, 0xFF00, 0xFF0000}, [](int, int) { return 0; });
    BitmapInfoHeader h = ReadInfoHeader(b);
    h.biCompression = BI_RLE8;
    const uint8_t rle[] = {
        3, 1, 0, 3, 2, 3, 2, 0, // row 0: run of three 1s, literal 2 3 2 (padded)
        0, 0,                   // end of line
        0, 2, 2, 1,             // delta: 2 right, 1 up (to row 2, column 2)
        2, 3,                   // row 2: two 3s at columns 2, 3
        0, 1,                   // end of bitmap
    };
    // For compressed data this is the length of the stream, 18 bytes, not the size of the expanded
    // rows.
    h.biSizeImage = sizeof rle;
    // Header and four-entry table only; the run-length stream is appended where the rows would
    // stand.
    DibBlock packed(40 + 16);
    std::memcpy(packed.data() + 40, b.data() + 40, 16);
    WriteInfoHeader(packed, h);
    packed.insert(packed.end(), std::begin(rle), std::end(rle));
    std::vector<uint8_t> file = BmpFile(packed);
    std::string error;
    DibBlock read = ReadDibBytes(file.data(), file.size(), &error);
    ASSERT_FALSE(read.empty()) << error;
    EXPECT_EQ(ReadInfoHeader(read).biCompression, BI_RGB);
    const uint8_t* bits = read.data() + 40 + 16;
    // Row 1 and the first two columns of row 2 are never written by the stream, so they must read
    // as 0. Rows are 8 bytes apart, and the two padding bytes are not compared.
    const uint8_t want[3][8] = {{1, 1, 1, 2, 3, 2, 0, 0}, {0}, {0, 0, 3, 3, 0, 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bits[y * 8 + x], want[y][x]) << x << "," << y;
}

TEST(ReadDibBytes, RefusesWhatItCannotRead)
{
    DibBlock b = MakeIndexed(4, 4, 4, {0, 0xFFFFFF}, [](int, int) { return 1; });
    std::vector<uint8_t> good = BmpFile(b);
    struct Case { const char* name; std::function<void(std::vector<uint8_t>&)> spoil; };
    // Offsets of 14 and up lie in the info header: 16 bytes in is the compression, 32 the colour
    // count, 4 the width and 8 the height. Bytes 10 and 11 are the low half of the offset to the
    // pixels.
    const Case cases[] = {
        {"no BM", [](auto& f) { f[0] = 'X'; }},
        {"core header", [](auto& f) { f[14] = 12; }},
        {"4-bit RLE", [](auto& f) { f[14 + 16] = uint8_t(BI_RLE4); }},
        {"truncated bits", [](auto& f) { f.resize(f.size() - 1); }},
        {"truncated header", [](auto& f) { f.resize(30); }},
        {"bits offset past the end", [](auto& f) { f[10] = 0xFF; f[11] = 0xFF; }},
        {"huge colour count", [](auto& f) { f[14 + 32] = 0xFF; f[14 + 33] = 0xFF; }},
        {"negative width", [](auto& f) { f[14 + 4 + 3] = 0xFF; }},
        {"more pixels than any screen", [](auto& f) { f[14 + 5] = 0x3E; f[14 + 9] = 0x3E; }}, // 15872 x 15876
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so a refusal comes from that one change.
        std::vector<uint8_t> f = good;
        c.spoil(f);
        std::string error;
        EXPECT_TRUE(ReadDibBytes(f.data(), f.size(), &error).empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(CDIB, LoadFileChoosesTheReaderBySuffix)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("kvsave-dib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // All three files hold the same valid bitmap, so the refusal of the .gif can only come from
    // its name. The mixed-case names show that case is ignored.
    std::vector<uint8_t> file = BmpFile(Make24(2, 2, [](int, int) { return 0xFF; }));
    for (const char* name : {"a.Bmp", "b.gif", "c.RLE"}) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    }
    CDIB dib;
    EXPECT_TRUE(dib.LoadFile((dir / "a.Bmp").string()));
    EXPECT_FALSE(dib.LoadFile((dir / "b.gif").string()));
    // The failed load has also discarded the picture read from a.Bmp.
    EXPECT_FALSE(dib.HasImage());
    EXPECT_TRUE(dib.LoadFile((dir / "c.RLE").string()));
    EXPECT_FALSE(dib.LoadFile(dir.string())) << "a directory is no file";
    EXPECT_FALSE(dib.LoadFile(""));
    std::filesystem::remove_all(dir);
}
