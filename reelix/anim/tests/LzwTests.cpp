#include <gtest/gtest.h>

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
