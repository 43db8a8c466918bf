// Our GIF decoder (the Windows build's) against giflib's on the same files: the same
// frames, or both refuse the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "rlx/GifDecode.h"
#include "rlx/ImageFiles.h"

using namespace rlx;

namespace {

using Bytes = std::vector<uint8_t>;

// LZW codes packed lowest bit first, widening as a decoder expects (the table grows by
// one for each code but the first after a clear, up to 4096 entries).
Bytes PackCodes(const std::vector<int>& codes, int minCodeSize)
{
    Bytes out;
    uint32_t bits = 0;
    int count = 0, clear = 1 << minCodeSize, width = minCodeSize + 1, next = clear + 2;
    bool first = true;
    for (int code : codes) {
        bits |= uint32_t(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8)
            out.push_back(uint8_t(bits));
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            first = true;
        } else if (code != clear + 1) {
            if (!first && next < 4096 && ++next == 1 << width && width < 12)
                ++width;
            first = false;
        }
    }
    if (count > 0)
        out.push_back(uint8_t(bits));
    return out;
}

// Data in sub-blocks of up to 255 bytes, then the empty one.
Bytes SubBlocks(const Bytes& data)
{
    Bytes out;
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out.push_back(0);
    return out;
}

void Word(Bytes& out, int v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Header and logical screen with a global table of 2 << tableBits colours (none for -1).
Bytes Screen(int w, int h, int tableBits = 1, const char* version = "GIF89a")
{
    Bytes out(version, version + 6);
    Word(out, w);
    Word(out, h);
    out.push_back(tableBits < 0 ? 0 : uint8_t(0x80 | tableBits));
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; tableBits >= 0 && i < 2 << tableBits; ++i)
        out.insert(out.end(), {uint8_t(40 * i), uint8_t(255 - 30 * i), uint8_t(70 * i)});
    return out;
}

void Control(Bytes& out, int disposal, int delayCs, int transparent = -1)
{
    out.insert(out.end(), {0x21, 0xF9, 4, uint8_t(disposal << 2 | (transparent >= 0))});
    Word(out, delayCs);
    out.insert(out.end(), {uint8_t(transparent < 0 ? 0 : transparent), 0});
}

struct FrameSpec {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int localBits = -1; // a local table of 2 << localBits colours
    int minCodeSize = 2;
};

void Frame(Bytes& out, const FrameSpec& f, const std::vector<int>& codes)
{
    out.push_back(0x2C);
    Word(out, f.left);
    Word(out, f.top);
    Word(out, f.width);
    Word(out, f.height);
    out.push_back(uint8_t((f.localBits >= 0 ? 0x80 | f.localBits : 0) | (f.interlaced ? 0x40 : 0)));
    for (int i = 0; f.localBits >= 0 && i < 2 << f.localBits; ++i)
        out.insert(out.end(), {uint8_t(200 - 50 * i), uint8_t(10 * i), 99});
    out.push_back(uint8_t(f.minCodeSize));
    Bytes data = SubBlocks(PackCodes(codes, f.minCodeSize));
    out.insert(out.end(), data.begin(), data.end());
}

// The codes of a run of literal indices after a clear, then the end code.
std::vector<int> Literals(const std::vector<int>& indices, int minCodeSize = 2)
{
    std::vector<int> codes{1 << minCodeSize};
    codes.insert(codes.end(), indices.begin(), indices.end());
    codes.push_back((1 << minCodeSize) + 1);
    return codes;
}

Bytes Finish(Bytes out)
{
    out.push_back(0x3B);
    return out;
}

struct Case {
    std::string name;
    Bytes gif;
    bool ok;                    // whether both read it
    uint64_t maxPixels = kMaxPixels;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    std::string error;
    // From giflib's encoder: noise in 256 colours fills the table and clears it; GIF87a.
    {
        std::mt19937 random(7);
        std::vector<uint8_t> indices(96 * 80);
        for (uint8_t& i : indices)
            i = uint8_t(random() % 256);
        std::vector<uint32_t> colours;
        for (uint32_t i = 0; i < 256; ++i)
            colours.push_back(i * 0x010203u);
        Bytes gif;
        EXPECT_TRUE(WriteGif(gif, 96, 80, indices.data(), colours, error)) << error;
        EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
        cases.push_back({"giflib noise, 256 colours", gif, true});
        std::vector<uint8_t> two(31 * 7);
        for (size_t i = 0; i < two.size(); ++i)
            two[i] = uint8_t(i * i / 5 % 2);
        EXPECT_TRUE(WriteGif(gif = {}, 31, 7, two.data(), {0x000000, 0xFFFFFF}, error)) << error;
        cases.push_back({"giflib two colours", gif, true});
    }
    // Hand-made: interlaced rows, odd code sizes, local tables.
    {
        std::vector<int> rows;
        for (int i = 0; i < 3 * 11; ++i)
            rows.push_back(i / 3 % 4);
        Bytes gif = Screen(3, 11);
        Frame(gif, {0, 0, 3, 11, true}, Literals(rows));
        cases.push_back({"interlaced", Finish(gif), true});
    }
    for (int size : {3, 5, 7, 8}) {
        std::vector<int> indices;
        for (int i = 0; i < 40; ++i)
            indices.push_back(i * 37 % (1 << size));
        Bytes gif = Screen(8, 5, 7);
        Frame(gif, {0, 0, 8, 5, false, -1, size}, Literals(indices, size));
        cases.push_back({"code size " + std::to_string(size), Finish(gif), true});
    }
    {
        // Index 3 is past a local table of two colours, and shows black.
        Bytes gif = Screen(4, 1);
        Frame(gif, {0, 0, 4, 1, false, 0}, Literals({0, 1, 3, 2}));
        cases.push_back({"local table", Finish(gif), true});
        gif = Screen(4, 1, -1);
        Frame(gif, {0, 0, 4, 1}, Literals({0, 1, 3, 2}));
        cases.push_back({"no table at all", Finish(gif), true});
    }
    // Transparency with each disposal, then a frame that shows what the disposal left.
    for (int disposal = 0; disposal < 8; ++disposal) {
        Bytes gif = Screen(4, 3);
        Control(gif, 0, 10);
        Frame(gif, {0, 0, 4, 3}, Literals(std::vector<int>(12, 1)));
        Control(gif, disposal, 25, 0);
        Frame(gif, {1, 1, 3, 2}, Literals({0, 2, 3, 3, 0, 2}));
        Control(gif, 1, 0, 3);
        Frame(gif, {0, 0, 2, 2}, Literals({3, 2, 2, 3}));
        cases.push_back({"disposal " + std::to_string(disposal), Finish(gif), true});
    }
    {
        // Restore to previous over restore to previous, and a control block used once.
        Bytes gif = Screen(3, 3);
        Frame(gif, {0, 0, 3, 3}, Literals(std::vector<int>(9, 2)));
        Control(gif, 3, 4);
        Frame(gif, {0, 0, 2, 2}, Literals({1, 1, 1, 1}));
        Control(gif, 3, 5, 1);
        Frame(gif, {1, 1, 2, 2}, Literals({3, 1, 3, 3}));
        Frame(gif, {2, 2, 1, 1}, Literals({0}));
        cases.push_back({"restore to previous", Finish(gif), true});
    }
    {
        Bytes gif = Screen(4, 4);
        Frame(gif, {2, 3, 5, 3}, Literals(std::vector<int>(15, 3)));
        Frame(gif, {9, 9, 2, 1}, Literals({1, 2}));
        cases.push_back({"frames partly and wholly off the canvas", Finish(gif), true});
        // Strings of 1 to 10 indices that run over rows and the canvas edge, then literals.
        std::vector<int> codes{4, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        codes.insert(codes.end(), {1, 2, 3, 1, 2, 3, 1, 2, 5});
        for (bool interlaced : {false, true}) {
            gif = Screen(5, 3);
            Frame(gif, {1, 1, 9, 7, interlaced}, codes);
            cases.push_back({std::string("long strings off the canvas") + (interlaced ? ", interlaced" : ""),
                             Finish(gif), true});
        }
    }
    {
        // 4091 codes fill the table; more codes follow at 12 bits without a clear.
        std::vector<int> codes{4};
        for (int i = 0; i < 4101; ++i)
            codes.push_back(i % 4);
        codes.insert(codes.end(), {4095, 4094, 5});
        Bytes gif = Screen(4105, 1);
        Frame(gif, {0, 0, 4105, 1}, codes);
        cases.push_back({"full table without a clear code", Finish(gif), true});
    }
    {
        // A string that repeats its previous code's (the code the decoder is about to define).
        Bytes gif = Screen(6, 1);
        Frame(gif, {0, 0, 6, 1}, {4, 1, 6, 7, 5});
        cases.push_back({"code just being defined", Finish(gif), true});
        // Data after the end code, and sub-blocks after the pixels are all there.
        gif = Screen(2, 1);
        Frame(gif, {0, 0, 2, 1}, {4, 1, 2, 5, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
        gif.pop_back();
        gif.insert(gif.end(), {2, 9, 9, 1, 7, 0});
        cases.push_back({"data past the pixels", Finish(gif), true});
        // Comment, application and unknown extensions, and a control block of another size.
        gif = Screen(2, 1);
        gif.insert(gif.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0, 0x21, 0xFF, 0, 0x21, 0x01, 1, 9, 2, 8, 8, 0});
        gif.insert(gif.end(), {0x21, 0xF9, 5, 0x09, 50, 0, 1, 0, 0, 0x21, 0xF9, 0});
        Frame(gif, {0, 0, 2, 1}, Literals({1, 2}));
        cases.push_back({"extensions", Finish(gif), true});
    }
    // Files both refuse.
    {
        Bytes gif = Screen(2, 2);
        Frame(gif, {0, 0, 2, 2}, Literals({1, 2, 3, 0}));
        Bytes whole = Finish(gif);
        cases.push_back({"no trailer", gif, false});
        for (size_t cut = 0; cut < whole.size() - 1; ++cut)
            cases.push_back({"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + long(cut)),
                             false});
        cases.push_back({"too many pixels", whole, false, 3});
        cases.push_back({"just enough pixels", whole, true, 4});
        gif = Screen(2, 2);
        Frame(gif, {0, 0, 2, 2}, Literals({1, 2, 3, 0}));
        Frame(gif, {0, 0, 1, 1}, Literals({1}));
        cases.push_back({"too many pixels in all", Finish(gif), false, 7});
    }
    {
        Bytes gif = Screen(0, 2);
        Frame(gif, {0, 0, 1, 1}, Literals({1}));
        cases.push_back({"no canvas", Finish(gif), false});
        gif = Screen(2, 2);
        Frame(gif, {0, 0, 2, 0}, Literals({1}));
        cases.push_back({"frame of no size", Finish(gif), false});
        cases.push_back({"no frames", Finish(Screen(2, 2)), false});
        gif = Screen(2, 2);
        Frame(gif, {0, 0, 2, 2}, Literals({1, 2, 3}));
        cases.push_back({"end code too soon", Finish(gif), false});
        gif = Screen(2, 2);
        Frame(gif, {0, 0, 2, 2}, {4, 1});
        cases.push_back({"data too short", Finish(gif), false});
        gif = Screen(2, 2);
        Frame(gif, {0, 0, 2, 2}, {4, 7, 1, 1, 1, 5});
        cases.push_back({"first code not yet defined", Finish(gif), false});
        gif = Screen(2, 2);
        Frame(gif, {0, 0, 2, 2, false, -1, 9}, Literals({1, 2, 3, 0}, 9));
        cases.push_back({"code size 9", Finish(gif), false});
        gif = Screen(2, 2);
        gif.push_back(0x00);
        Frame(gif, {0, 0, 2, 2}, Literals({1, 2, 3, 0}));
        cases.push_back({"block of unknown type", Finish(gif), false});
        gif = Screen(2, 2);
        gif[3] = 'X';
        cases.push_back({"not a GIF", gif, false});
    }
    return cases;
}

std::string Describe(bool ok, const std::string& error, const std::vector<Image>& frames)
{
    return ok ? std::to_string(frames.size()) + " frames" : error;
}

} // namespace

TEST(GifDecode, AgreesWithGiflib)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<Image> ours, theirs;
        std::string ourError, theirError;
        bool ok = DecodeGifPortable(c.gif.data(), c.gif.size(), ours, ourError, c.maxPixels);
        bool giflibOk = DecodeGif(c.gif.data(), c.gif.size(), theirs, theirError, c.maxPixels);
        EXPECT_EQ(giflibOk, c.ok) << Describe(giflibOk, theirError, theirs);
        ASSERT_EQ(ok, giflibOk) << "ours: " << Describe(ok, ourError, ours)
                                << ", giflib: " << Describe(giflibOk, theirError, theirs);
        if (!ok) {
            EXPECT_FALSE(ourError.empty());
            continue;
        }
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].width, theirs[i].width);
            EXPECT_EQ(ours[i].height, theirs[i].height);
            EXPECT_EQ(ours[i].delayMs, theirs[i].delayMs) << "frame " << i;
            EXPECT_EQ(ours[i].pixels, theirs[i].pixels) << "frame " << i;
        }
    }
}

// Where giflib shows what a damaged frame makes in its decoder, ours says what is wrong.
TEST(GifDecode, RefusesWhatGiflibGuesses)
{
    const struct {
        const char* name;
        FrameSpec frame;
        std::vector<int> codes;
        const char* error;
    } cases[] = {
        // Code 7 is two past the next free one, 6.
        {"a code not yet defined", {0, 0, 4, 1}, {4, 1, 7, 0, 5},
         "a frame is damaged: its image data uses a code not yet defined"},
        {"code size 1", {0, 0, 4, 1, false, -1, 1}, {2, 1, 1, 1, 1, 3},
         "a frame's image data has a code size below 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes gif = Screen(4, 1);
        Frame(gif, c.frame, c.codes);
        gif = Finish(gif);
        std::vector<Image> frames;
        std::string error;
        EXPECT_FALSE(DecodeGifPortable(gif.data(), gif.size(), frames, error));
        EXPECT_EQ(error, c.error);
    }
}

// Pixels as a viewer shows them: what the giflib comparison cannot say by itself.
TEST(GifDecode, ComposesFrames)
{
    Bytes gif = Screen(3, 1);
    Control(gif, 3, 20, 0);
    Frame(gif, {0, 0, 2, 1}, Literals({0, 2}));
    Frame(gif, {1, 0, 2, 1}, Literals({1, 3}));
    gif = Finish(gif);
    std::vector<Image> frames;
    std::string error;
    ASSERT_TRUE(DecodeGifPortable(gif.data(), gif.size(), frames, error)) << error;
    ASSERT_EQ(frames.size(), 2u);
    // Colour i of Screen's table is (40 i, 255 - 30 i, 70 i).
    EXPECT_EQ(frames[0].pixels, (std::vector<uint32_t>{0xFF000000, 0xFF50C38C, 0xFF000000}));
    EXPECT_EQ(frames[0].delayMs, 200);
    // Restored to what was there before the first frame: black.
    EXPECT_EQ(frames[1].pixels, (std::vector<uint32_t>{0xFF000000, 0xFF28E146, 0xFF78A5D2}));
    EXPECT_EQ(frames[1].delayMs, 0);
}
