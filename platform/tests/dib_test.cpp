/*
 * Covers reading and writing Windows bitmaps: header bytes, the options that accept or refuse a
 * file, run-length codes in both directions, and conversion to four bytes a pixel. BmpFile puts
 * whole files together in memory, parse_bmp_file turns one into a DibLayout under a
 * DibReadOptions, and dib_to_bgrx makes pixels from that layout, so a failure in parsing stops a
 * test before it converts. expand_rle and encode_rle8 are also run on bare buffers, without a file
 * around them.
 */
#include "platform/bytes.h"
#include "platform/dib.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// A bitmap file: header, `colours` grey table entries, then `bits` as they are.
std::vector<uint8_t> BmpFile(int width, int height, int bits, uint32_t compression, uint32_t colours,
                             const std::vector<uint8_t>& pixels)
{
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = uint16_t(bits);
    h.biCompression = compression;
    h.biClrUsed = colours;
    std::vector<uint8_t> out;
    // The table takes four bytes an entry, so 2 colours put the pixels at 14 + 40 + 8 = 62.
    uint32_t offset = kDibFileHeaderSize + kDibInfoHeaderSize + colours * 4;
    put_file_header(out, uint32_t(offset + pixels.size()), offset);
    put_info_header(out, h);
    // Entry i is the grey of level i, so 2 becomes 0x020202 and a converted pixel shows its table
    // index in blue, green and red.
    for (uint32_t i = 0; i < colours; ++i)
        put_le32(out, i * 0x010101);
    // Nothing is padded here: a caller with uncompressed rows supplies the filler up to a multiple
    // of four bytes itself.
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

DibReadOptions Everything()
{
    DibReadOptions o;
    o.rle8 = o.rle4 = o.bitfields = o.alpha_bitfields = o.top_down = true;
    return o;
}

TEST(Dib, HeadersRoundTripInLittleEndian)
{
    BITMAPINFOHEADER h;
    h.biWidth = -3;
    h.biHeight = 0x01020304;
    h.biBitCount = 24;
    h.biClrUsed = 0xA0B0C0D0;
    std::vector<uint8_t> bytes;
    put_info_header(bytes, h);
    ASSERT_EQ(bytes.size(), kDibInfoHeaderSize);
    // biHeight follows two four-byte fields, hence offset 8. The byte check after it does not lean
    // on le32, which could share a mistake with the writer.
    EXPECT_EQ(le32(bytes.data() + 8), 0x01020304u);
    EXPECT_EQ(bytes[8], 0x04);
    BITMAPINFOHEADER back = read_info_header(bytes.data());
    EXPECT_EQ(back.biWidth, -3);
    EXPECT_EQ(back.biHeight, 0x01020304);
    EXPECT_EQ(back.biClrUsed, 0xA0B0C0D0u);
}

// Each saver says what it takes: the same file is read or refused by the options alone.
TEST(Dib, OptionsDecideWhatIsAccepted)
{
    const std::vector<uint8_t> rle8 = BmpFile(2, 1, 8, BI_RLE8, 2, {2, 1, 0, 1});
    const std::vector<uint8_t> rle4 = BmpFile(2, 1, 4, BI_RLE4, 2, {2, 0x10, 0, 1});
    const std::vector<uint8_t> topDown = BmpFile(1, -2, 8, BI_RGB, 2, {1, 0, 0, 0, 0, 0, 0, 0});
    const std::vector<uint8_t> bigTable = BmpFile(1, 1, 1, BI_RGB, 5, {0, 0, 0, 0});
    const std::vector<uint8_t> wide = BmpFile(300, 1, 8, BI_RGB, 2, std::vector<uint8_t>(300, 0));
    const std::vector<uint8_t> depth2 = BmpFile(1, 1, 2, BI_RGB, 4, {0, 0, 0, 0});
    struct Case {
        const char* name;
        const std::vector<uint8_t>& file;
        std::function<void(DibReadOptions&)> narrow;
    } cases[] = {
        {"RLE8", rle8, [](DibReadOptions& o) { o.rle8 = false; }},
        {"RLE4", rle4, [](DibReadOptions& o) { o.rle4 = false; }},
        {"top-down rows", topDown, [](DibReadOptions& o) { o.top_down = false; }},
        {"colour table beyond the depth", bigTable, [](DibReadOptions& o) { o.clamp_table = false; o.depths = dib_depth(8); }},
        {"side", wide, [](DibReadOptions& o) { o.max_side = 299; }},
        {"pixels", wide, [](DibReadOptions& o) { o.max_pixels = 299; }},
        {"depth", depth2, [](DibReadOptions& o) { o.depths = kDibCommonDepths; }},
    };
    for (const Case& c : cases) {
        DibReadOptions all = Everything();
        all.depths |= dib_depth(2);
        DibLayout dib;
        std::string error;
        EXPECT_TRUE(parse_bmp_file(c.file, all, dib, &error)) << c.name << ": " << error;
        DibReadOptions narrow = all;
        c.narrow(narrow);
        error.clear();
        EXPECT_FALSE(parse_bmp_file(c.file, narrow, dib, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    DibLayout dib;
    // One bit can index 1 << 1 = 2 entries, so the header's 5 are cut to 2 by default; with
    // clamp_table off the 5 stand.
    ASSERT_TRUE(parse_bmp_file(bigTable, Everything(), dib, nullptr));
    EXPECT_EQ(dib.table_count, 2u) << "a 1-bit picture indexes two colours";
    DibReadOptions keep = Everything();
    keep.clamp_table = false;
    ASSERT_TRUE(parse_bmp_file(bigTable, keep, dib, nullptr));
    EXPECT_EQ(dib.table_count, 5u);
}

TEST(Dib, RunLengthCodesAndHowTheyEnd)
{
    // A 4 x 3 picture; rows counted from the bottom.
    struct Case {
        const char* name;
        // The first row traced: 2,5 stores 5 5; 0,3 opens a literal of 1 2 3 and a pad byte, of
        // which 3 falls outside the four columns; 0,0 goes up a row; 1,6 stores a 6 there; 0,1
        // ends. In the second, 0,2,1,2 moves one right and two up, so the 7 lands at 2 * 4 + 1 =
        // 9.
        std::vector<uint8_t> code;
        bool stopAfterRows;
        RleEnd end;
        std::vector<uint8_t> bottomUp; // 12 pixels, 9 where nothing was stored
    } cases[] = {
        {"a run, a padded literal clipped at the edge, a line end", {2, 5, 0, 3, 1, 2, 3, 0, 0, 0, 1, 6, 0, 1}, false,
         RleEnd::EndMark, {5, 5, 1, 2, 6, 9, 9, 9, 9, 9, 9, 9}},
        {"a delta skips pixels", {0, 2, 1, 2, 1, 7, 0, 1}, false, RleEnd::EndMark, {9, 9, 9, 9, 9, 9, 9, 9, 9, 7, 9, 9}},
        {"too wide a run is clipped", {6, 4, 0, 1}, false, RleEnd::EndMark, {4, 4, 4, 4, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"no end code", {1, 1}, false, RleEnd::Truncated, {1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"cut inside a literal", {0, 4, 1, 2}, false, RleEnd::Truncated, {1, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"cut inside a delta", {0, 2, 1}, false, RleEnd::Truncated, std::vector<uint8_t>(12, 9)},
        {"below the last row", {0, 2, 0, 4}, false, RleEnd::PastEnd, std::vector<uint8_t>(12, 9)},
        {"every row reached", {0, 0, 0, 0, 0, 0}, true, RleEnd::RowsDone, std::vector<uint8_t>(12, 9)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> px(12, 9), written(12, 0);
        EXPECT_EQ(expand_rle(c.code, false, px.data(), 4, 4, 3, c.stopAfterRows, written.data()), c.end) << c.name;
        EXPECT_EQ(px, c.bottomUp) << c.name;
        // No code stores a 9, so the filler in px and the written map must tell the same story
        // pixel by pixel.
        for (size_t i = 0; i < px.size(); ++i)
            EXPECT_EQ(written[i] != 0, c.bottomUp[i] != 9) << c.name << " pixel " << i;
    }
    // Four bits: nibbles alternate in a run, and come high first in a literal.
    std::vector<uint8_t> px(4, 0);
    EXPECT_EQ(expand_rle(std::vector<uint8_t>{3, 0x12, 0, 1}, true, px.data(), 4, 4, 1, false), RleEnd::EndMark);
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 1, 0}));
    // Three nibbles fill two bytes, the last nibble being filler, and two bytes need no further
    // padding before the end code.
    EXPECT_EQ(expand_rle(std::vector<uint8_t>{0, 3, 0x34, 0x50, 0, 1}, true, px.data(), 4, 4, 1, false), RleEnd::EndMark);
    EXPECT_EQ(px, (std::vector<uint8_t>{3, 4, 5, 0}));
}

TEST(Dib, EncodedRowsDecodeToThemselves)
{
    // Runs, literals of one to three pixels, a run of 300 that must be split, odd widths.
    for (int width : {1, 2, 3, 7, 300}) {
        const int height = 3;
        std::vector<uint8_t> px(size_t(width) * height);
        // Starts 1 1 1 3 4 0 1, so short runs and stretches without a repeat follow each other.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint8_t(i % 7 < 3 ? 1 : i % 5);
        // A run's count is one byte, at most 255, so 300 equal pixels need at least two runs.
        if (width == 300)
            std::fill(px.begin(), px.begin() + 300, uint8_t(8));
        std::vector<uint8_t> code = encode_rle8(px.data(), width, width, height);
        std::vector<uint8_t> back(px.size(), 0);
        EXPECT_EQ(expand_rle(code, false, back.data(), width, width, height, false), RleEnd::EndMark) << width;
        EXPECT_EQ(back, px) << width;
    }
}

TEST(Dib, PixelsInBlueGreenRedOrderFromEveryDepth)
{
    DibLayout dib;
    std::vector<uint8_t> out;
    // 16 bits without masks are 5-5-5: full red.
    std::vector<uint8_t> f16 = BmpFile(1, 1, 16, BI_RGB, 0, {0x00, 0x7C, 0, 0});
    ASSERT_TRUE(parse_bmp_file(f16, Everything(), dib, nullptr));
    ASSERT_TRUE(dib_to_bgrx(dib, 8, 8, out, nullptr));
    // The bytes make 0x7C00, which is 31 in the five red bits, widened to 255. The output order is
    // blue, green, red and an unused 0.
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 255, 0}));
    // Top-down rows: row 0 of the output is still the bottom one.
    std::vector<uint8_t> td = BmpFile(1, -2, 8, BI_RGB, 3, {1, 0, 0, 0, 2, 0, 0, 0});
    ASSERT_TRUE(parse_bmp_file(td, Everything(), dib, nullptr));
    ASSERT_TRUE(dib_to_bgrx(dib, 8, 8, out, nullptr));
    EXPECT_EQ(out, (std::vector<uint8_t>{2, 2, 2, 0, 1, 1, 1, 0}));
    // Run-length pixels no code reaches are black, not colour 0 of the table.
    std::vector<uint8_t> rle = BmpFile(2, 1, 8, BI_RLE8, 2, {1, 1, 0, 1});
    // The byte right after the two headers is the blue of table entry 0, so a pixel filled with
    // colour 0 would come out with 0x40 in it.
    rle[kDibFileHeaderSize + kDibInfoHeaderSize] = 0x40; // colour 0 is not black
    ASSERT_TRUE(parse_bmp_file(rle, Everything(), dib, nullptr));
    ASSERT_TRUE(dib_to_bgrx(dib, 8, 8, out, nullptr));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 0, 0}));
    // Only the kept corner is made.
    std::vector<uint8_t> big = BmpFile(300, 2, 8, BI_RGB, 2, std::vector<uint8_t>(600, 1));
    ASSERT_TRUE(parse_bmp_file(big, Everything(), dib, nullptr));
    ASSERT_TRUE(dib_to_bgrx(dib, 4, 1, out, nullptr));
    // 4 columns x 1 row x 4 bytes; the 8 x 8 asked for above is an upper bound, not the size made.
    EXPECT_EQ(out.size(), 16u);
}

} // namespace
