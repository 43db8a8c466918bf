#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "anim/Lzw.h"

using namespace reelix;

namespace {

// Packs codes the way the decoder reads them: 9 unread bits, then C[k] in bits(256 + k).
std::vector<uint8_t> Record(const std::vector<uint32_t>& codes, size_t nCut = 0)
{
    std::vector<uint8_t> out(4, 0);
    uint64_t buffer = 0;
    int buffered = 9, width = 9;
    for (size_t k = 0; k < codes.size(); ++k) {
        buffer |= uint64_t(codes[k]) << buffered;
        buffered += width;
        while (buffered >= 8) {
            out.push_back(uint8_t(buffer));
            buffer >>= 8;
            buffered -= 8;
        }
        if (257 + k >= (1u << width))
            ++width;
    }
    if (buffered)
        out.push_back(uint8_t(buffer));
    out.resize(out.size() - nCut);
    uint32_t n = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(n >> (8 * i));
    return out;
}

// A bottom-up bitmap in a buffer filled with a marker byte, placed at an offset so the
// decoder meets every alignment.
struct Target {
    int rowBytes, rows, stride, offset;
    std::vector<uint8_t> memory;
    Target(int rowBytes_, int rows_, int offset_ = 0)
        : rowBytes(rowBytes_), rows(rows_), stride((rowBytes_ + 3) & ~3), offset(offset_),
          memory(size_t(stride) * rows_ + offset_ + 8, 0xEE)
    {
    }
    uint8_t* Bits() { return memory.data() + offset; }
    void Decode(const std::vector<uint8_t>& record, int bits = 8)
    {
        std::vector<uint32_t> table(LzwTableBytes(int(record.size())) / 4);
        DecodeLzwFrame(record.data(), Bits() + size_t(stride) * (rows - 1), -stride, stride - rowBytes, rows,
                       table.data(), bits);
    }
    // Rows top first, without padding.
    std::string Picture()
    {
        std::string s;
        for (int r = rows - 1; r >= 0; --r)
            s.append(reinterpret_cast<char*>(Bits()) + size_t(stride) * r, size_t(rowBytes));
        return s;
    }
};

std::vector<uint8_t> Encode(const std::string& s)
{
    return EncodeLzwFrame(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

} // namespace

TEST(Lzw, TableBytes)
{
    EXPECT_EQ(LzwTableBytes(0), 4u * 257);
    EXPECT_EQ(LzwTableBytes(-5), 4u * 257);
    EXPECT_EQ(LzwTableBytes(1), 4u * (257 + 512));
    EXPECT_EQ(LzwTableBytes(576), 4u * (257 + 512));
    EXPECT_EQ(LzwTableBytes(577), 4u * (257 + 1024));
}

TEST(Lzw, AbabababCodes)
{
    std::vector<uint8_t> record = Record({65, 66, 257, 259, 256});
    Target t(7, 1);
    t.Decode(record);
    EXPECT_EQ(t.Picture(), "ABABABA");

    // The encoder writes the same codes, padded to whole dwords.
    std::vector<uint8_t> encoded = Encode("ABABABA");
    ASSERT_EQ(encoded.size() % 4, 0u);
    record.resize(encoded.size());
    record[0] = uint8_t(encoded.size());
    EXPECT_EQ(encoded, record);
}

TEST(Lzw, PixelByteTransforms)
{
    struct Case {
        int bits;
        uint8_t stream, bitmap;
    } cases[] = {
        {1, 0x01, 0x80}, // leftmost pixel in bit 0 of the stream, bit 7 of the bitmap
        {1, 0x0F, 0xF0},
        {2, 0xE4, 0x1B}, // pixels 0, 1, 2, 3 from the left keep their values
        {4, 0x21, 0x12}, // pixels 1 then 2 from the left
        {8, 0x21, 0x21},
    };
    for (const auto& c : cases) {
        Target t(1, 1);
        t.Decode(Record({c.stream, 256}), c.bits);
        EXPECT_EQ(t.Bits()[0], c.bitmap) << c.bits;
        EXPECT_EQ(TransformPixelByte(c.bitmap, c.bits), c.stream) << c.bits;
    }
}

// Rows of every length against every alignment of the bitmap; padding stays untouched.
TEST(Lzw, RowsOfAnyByteCountAndAlignment)
{
    std::mt19937 rng(7);
    for (int rowBytes : {1, 2, 3, 4, 5, 7, 8, 13}) {
        for (int offset = 0; offset < 4; ++offset) {
            std::string picture;
            for (int i = 0; i < rowBytes * 3; ++i)
                picture += char('a' + rng() % 4);
            Target t(rowBytes, 3, offset);
            t.Decode(Encode(picture));
            EXPECT_EQ(t.Picture(), picture) << rowBytes << " " << offset;
            for (int r = 0; r < 3; ++r)
                for (int i = rowBytes; i < t.stride; ++i)
                    EXPECT_EQ(t.Bits()[r * t.stride + i], 0xEE) << "padding written";
            EXPECT_EQ(t.memory[size_t(t.stride) * 3 + offset], 0xEE) << "past the bitmap";
        }
    }
}

// Long streams reach codes of 10 to 18 bits and the 16-bit code limit.
TEST(Lzw, WideCodesRoundTrip)
{
    std::mt19937 rng(1);
    for (size_t n : {600, 5000, 300000}) {
        std::string picture(n, 0);
        for (auto& c : picture)
            c = char(rng() % 7 == 0 ? rng() : 'x' + rng() % 3);
        Target t(int(n / 100), 100);
        t.Decode(Encode(picture));
        EXPECT_EQ(t.Picture(), picture) << n;
    }
    // Noise needs more than 65280 codes: widths pass 16 bits while references stay below 65536.
    std::string noise(200000, 0);
    for (auto& c : noise)
        c = char(rng());
    std::vector<uint8_t> record = Encode(noise);
    EXPECT_GT(record.size() * 8 / 17, 65536u);
    Target t(2000, 100);
    t.Decode(record);
    EXPECT_EQ(t.Picture(), noise);
}

TEST(Lzw, LongerStreamShowsItsEnd)
{
    Target t(3, 1);
    t.Decode(Encode("ABCDEF"));
    EXPECT_EQ(t.Picture(), "DEF");
}

// Damaged or short streams show what they hold where it belongs, from the top left; the
// rest keeps the previous pixels.
TEST(Lzw, MalformedStreamsStop)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        std::string picture;
        int rowBytes = 4, rows = 1;
    } cases[] = {
        {"code not yet defined", Record({65, 66, 259, 67, 256}), "ABxx"},
        {"code not yet defined, far from the record's end",
         Record({65, 66, 67, 68, 69, 70, 71, 72, 300, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 256}),
         "ABCDEFGHxxxx", 12},
        {"code 257 first", Record({257, 65, 256}), "xxxx"},
        {"no end code", Record({65, 66, 67}), "ABCx"},
        {"cut inside a code", Record({65, 66, 67, 256}, 2), "ABxx"},
        {"only the length", std::vector<uint8_t>{4, 0, 0, 0}, "xxxx"},
        {"length below 4", std::vector<uint8_t>{2, 0, 0, 0, 0xFF, 0xFF}, "xxxx"},
        {"short by more than a row", Encode("ABCD"), "ABCDxxxxx", 3, 3},
        {"dictionary codes, no end code", Record({65, 66, 257, 259}), "ABABABAxx", 9, 1},
        {"short of a whole row", Encode("ABCDEF"), "ABCDEFxxx", 3, 3},
    };
    for (const auto& c : cases) {
        Target t(c.rowBytes, c.rows);
        std::fill(t.memory.begin(), t.memory.end(), 'x');
        t.Decode(c.record);
        EXPECT_EQ(t.Picture(), c.picture) << c.name;
    }
}

namespace {

// The two-pass decoding exactly as the format describes it, producing the whole output
// before placing it: the measure for the decoder's faster paths.
void ReferenceDecode(const std::vector<uint8_t>& record, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                     int bits)
{
    uint32_t length = uint32_t(record[0]) | uint32_t(record[1]) << 8 | uint32_t(record[2]) << 16 |
                      uint32_t(record[3]) << 24;
    std::vector<uint32_t> table(LzwTableBytes(int(length)) / 4);
    for (uint32_t c = 0; c < 256; ++c)
        table[c] = 256u << 16 | c;
    size_t bit = 9, k = 0;
    int width = 9;
    uint32_t prev = 256;
    auto read = [&](uint32_t* c) {
        if (bit + width > (length - 4) * 8 || length < 4)
            return false;
        *c = 0;
        for (int i = 0; i < width; ++i, ++bit)
            *c |= uint32_t(record[4 + bit / 8] >> (bit % 8) & 1) << i;
        return true;
    };
    uint32_t c;
    while (256 + k + 1 < table.size() && read(&c) && c != 256 && c <= 256 + k && c <= 0xFFFF) {
        table[256 + k] = prev << 16 | (c < 256 ? c : table[c - 1] & 0xFFFF);
        prev = c;
        if (257 + k >= (1u << width))
            ++width;
        ++k;
    }
    table[256 + k] = prev << 16;
    std::string out; // backwards
    for (size_t cursor = 256 + k; cursor > 256; --cursor)
        for (uint32_t a = table[table[cursor] >> 16];; a = table[a >> 16]) {
            out += char(a);
            if ((a >> 16) == 256)
                break;
        }
    std::reverse(out.begin(), out.end());
    const size_t rowBytes = size_t(-nRowStep - nRowPadding), needed = rowBytes * size_t(nRows);
    if (out.size() > needed)
        out.erase(0, out.size() - needed);
    for (size_t i = 0; i < out.size(); ++i)
        pTopRow[ptrdiff_t(i / rowBytes) * nRowStep + ptrdiff_t(i % rowBytes)] =
            TransformPixelByte(uint8_t(out[i]), bits);
}

// A random code stream: literals, recent and long dictionary strings, the code being
// defined, and now and then a bad code or a cut. A wide stream (codes of 17 bits and
// more, past the full dictionary) takes its dictionary codes from anywhere, so that
// its strings stay short.
std::vector<uint8_t> RandomRecord(std::mt19937& rng, size_t codes, bool wide = false)
{
    std::vector<uint32_t> list;
    for (size_t k = 0; k < codes; ++k) {
        uint32_t top = uint32_t(std::min<size_t>(256 + k, 0xFFFF));
        uint32_t c;
        switch (wide ? 6 + rng() % 2 : rng() % 6) {
        case 6: c = rng() % 256; break;
        case 7: c = k ? 257 + rng() % (top - 256) : 'a'; break;
        case 0: c = rng() % 4 + 'a'; break;
        case 1: c = k ? top : 'a'; break;
        case 2: c = rng() % 256; break;
        default: c = k ? top - rng() % std::min<uint32_t>(top - 256, 40) : 'b'; break;
        }
        if (c == 256)
            c = 'c';
        list.push_back(c);
    }
    switch (wide ? 8 + rng() % 2 : rng() % 8) {
    case 8: list.push_back(0x10000 + rng() % 2); break; // a code no dictionary holds
    case 0: break;                          // no end code
    case 1: list.push_back(uint32_t(256 + codes + 1 + rng() % 5)); break; // not yet defined
    default: list.push_back(256); break;
    }
    // Codes after the end, so that a wide stream ends where the fastest path reads it.
    for (int i = 0; wide && i < 12; ++i)
        list.push_back('a' + uint32_t(i));
    return Record(list, rng() % 10 == 0 ? 1 + rng() % 3 : 0);
}

// The bitmap memory after decoding the record into it, with its row padding and the
// bytes around it: by the reference, by a fresh decoder, and by one kept decoder.
struct Bitmap {
    int rowBytes, rows, stride;
    std::vector<uint8_t> memory;
    Bitmap(int rowBytes_, int rows_, int pad, uint8_t fill)
        : rowBytes(rowBytes_), rows(rows_), stride(rowBytes_ + pad), memory(size_t(stride) * rows_ + 16, fill)
    {
    }
    uint8_t* Top() { return memory.data() + 8 + size_t(stride) * (rows - 1); }
};

} // namespace

TEST(Lzw, FastPathsMatchTheTwoPassDecoding)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        const int bits = std::array<int, 6>{1, 2, 4, 8, 16, 32}[rng() % 6];
        const int rowBytes = 1 + int(rng() % 40), rows = 1 + int(rng() % 12), pad = int(rng() % 4);
        // Every 100th stream is wide, and its bad code, if any, comes late.
        const bool wide = round % 100 == 99;
        const size_t codes = wide ? 60000 + rng() % 20000 : rng() % 3 == 0 ? rng() % 20 : rng() % 400;
        const std::vector<uint8_t> record = RandomRecord(rng, codes, wide);
        const uint8_t fill = uint8_t(rng());
        Bitmap expected(rowBytes, rows, pad, fill), fresh(rowBytes, rows, pad, fill);
        ReferenceDecode(record, expected.Top(), -expected.stride, pad, rows, bits);
        std::vector<uint32_t> table(LzwTableBytes(int(record.size())) / 4);
        DecodeLzwFrame(record.data(), fresh.Top(), -fresh.stride, pad, rows, table.data(), bits);
        ASSERT_EQ(fresh.memory, expected.memory) << "round " << round;
    }
}

// One decoder for frames of changing sizes, a damaged frame among them: each frame
// comes out as a fresh decoding would leave it.
TEST(Lzw, KeptDecoderServesFramesOfAnySize)
{
    std::mt19937 rng(5);
    auto picture = [&](size_t n) {
        std::string s(n, 0);
        for (auto& c : s)
            c = char(rng() % 5 == 0 ? rng() : 'p' + rng() % 3);
        return s;
    };
    struct Frame {
        const char* name;
        int rowBytes, rows;
        std::vector<uint8_t> record;
    };
    std::vector<uint8_t> damaged = Encode(picture(5000));
    damaged.resize(damaged.size() / 2);
    damaged[0] = uint8_t(damaged.size());
    damaged[1] = uint8_t(damaged.size() >> 8);
    const std::string big = picture(400 * 300);
    // Colours that change down the picture: the encoder teaches its dictionary first.
    std::string bands(1000 * 400, 0);
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = char(i / 40000 * 16 + rng() % (rng() % 4 == 0 ? 16 : 3));
    // Flat stretches among noise: strings of hundreds of bytes.
    auto flats = [&](size_t n) {
        std::string s = picture(n);
        for (size_t i = 0; i < n; i += 50000)
            std::fill(s.begin() + ptrdiff_t(i), s.begin() + ptrdiff_t(std::min(n, i + 40000)), char('a' + i % 7));
        return s;
    };
    std::vector<uint8_t> damagedFlats = Encode(flats(600 * 200));
    damagedFlats.resize(damagedFlats.size() * 2 / 3 & ~size_t(3));
    for (int i = 0; i < 4; ++i)
        damagedFlats[size_t(i)] = uint8_t(damagedFlats.size() >> (8 * i));
    std::vector<Frame> frames = {
        {"flat stretches", 600, 200, Encode(flats(600 * 200))},
        {"flat stretches, longer than the picture", 300, 100, Encode(flats(600 * 200))},
        {"flat stretches, damaged", 600, 200, damagedFlats},
        {"colours changing down the picture", 1000, 400, Encode(bands)},
        {"far longer than the picture", 30, 20, Encode(picture(20000))},
        {"big", 400, 300, Encode(big)},
        {"small", 50, 40, Encode(picture(50 * 40))},
        {"bigger", 700, 300, Encode(picture(700 * 300))},
        {"damaged after a good one", 100, 50, damaged},
        {"longer than the picture", 30, 20, Encode(picture(5000))},
        {"big again", 400, 300, Encode(big)},
    };
    CLzwDecoder decoder;
    Bitmap kept(1000, 400, 3, 0x5A);
    for (const Frame& f : frames) {
        Bitmap expected(f.rowBytes, f.rows, 3, 0x5A);
        const int stride = f.rowBytes + 3;
        // The kept bitmap holds the previous frame's pixels: the reference starts from them.
        std::copy(kept.memory.begin(), kept.memory.begin() + ptrdiff_t(expected.memory.size()), expected.memory.begin());
        ReferenceDecode(f.record, expected.Top(), -stride, 3, f.rows, 8);
        uint8_t* top = kept.memory.data() + 8 + size_t(stride) * (f.rows - 1);
        ASSERT_TRUE(decoder.Decode(f.record.data(), top, -stride, 3, f.rows, 8));
        EXPECT_TRUE(std::equal(expected.memory.begin(), expected.memory.end(), kept.memory.begin())) << f.name;
    }
}
