/*
 * Builds small animation files in memory and checks what the chunk reader and the animation loader
 * make of them. The helpers stack up: dwords form payloads, payloads become chunks or a data block
 * with encoded frame records, and the bytes are copied into a memory block for loading. Most tests
 * run a table of cases; the round trip sends random pictures through the writer and compares them
 * pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "anim/Animation.h"
#include "anim/AnimationWriter.h"
#include "anim/ChunkReader.h"
#include "anim/Lzw.h"

using namespace reelix;

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

Bytes Dwords(std::initializer_list<uint32_t> values)
{
    Bytes b;
    for (uint32_t v : values)
        Put(b, v);
    return b;
}

// The length dword counts the eight bytes of id and length too, so a 4-byte payload is stored with
// length 12. Four id characters are read, so a shorter id needs its zero bytes.
Bytes Chunk(const char* id, const Bytes& payload)
{
    Bytes b(id, id + 4);
    Put(b, uint32_t(payload.size() + 8));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A data block: header and one record per frame of stream bytes.
Bytes DataBlock(int32_t unitWidth, int32_t unitHeight, uint32_t flags, const std::vector<Bytes>& frames)
{
    // A zero first dword makes a bare data block read as a plain file, not a chunked one.
    Bytes b = Dwords({0});
    const char name[12] = {'t', 'e', 's', 't'};
    b.insert(b.end(), name, name + 12);
    // The 40, at byte 16, is the offset of the first record: 4 + 12 + 24 bytes of header come
    // before it. The flags take the header's last dword.
    b = b + Dwords({40, uint32_t(unitWidth), uint32_t(unitHeight), 0, 0, flags});
    for (const auto& f : frames)
        b = b + EncodeLzwFrame(f.data(), f.size());
    return b + Dwords({0});
}

// The words start at byte 28, after seven dwords. The depth is 1 << l bits, so 3 means 8 bits; m,
// x and y go into the shifts from unit size to pixels.
Bytes Pale(uint32_t flags, uint32_t l, int32_t m, int32_t x, int32_t y, const std::vector<uint32_t>& words)
{
    Bytes b = Dwords({0, 0, flags, l, uint32_t(m), uint32_t(x), uint32_t(y)});
    for (uint32_t w : words)
        Put(b, w);
    return b;
}

CLocalMemBlock Block(const Bytes& bytes)
{
    CLocalMemBlock block;
    block.Alloc(bytes.size());
    if (!bytes.empty())
        std::memcpy(block.Lock(), bytes.data(), bytes.size());
    // The block goes out with a lock count of 0. For empty input nothing was locked, and Unlock
    // leaves a zero count alone.
    block.Unlock();
    return block;
}

// file is declared before anim, so it is destroyed after it. Load may empty file: a plain file's
// memory moves into the animation.
struct Loaded {
    CLocalMemBlock file;
    CAnimation anim;
    bool ok;
    explicit Loaded(const Bytes& bytes) : file(Block(bytes)) { ok = anim.Load(&file); }
};

// A chunked 8-bit file of 4 x 2 pixels with these frames.
Bytes Simple(const std::vector<Bytes>& frames, uint32_t flags = 0)
{
    // Unit width 8 with an x shift of 1 gives 4 pixels; the y shift of 0 keeps 2 rows.
    return Chunk("RLXF", DataBlock(8, 2, flags, frames)) + Chunk("RATE", Dwords({0, 5})) +
           Chunk("PALE", Pale(0x80, 3, 3, 1, 0, std::vector<uint32_t>(256, 0x01010100)));
}

// Eight equal bytes, one per pixel of the 4 x 2 picture, so a single byte tells which frame was
// decoded.
Bytes Frame(uint8_t v) { return Bytes(8, v); }

} // namespace

// A chunked file needs a non-zero first dword, a second one above 8 and more than 8 bytes; {1, 9}
// fails on size alone.
TEST(ChunkReader, ChunkedOrPlain)
{
    struct Case {
        Bytes bytes;
        bool chunked;
    } cases[] = {
        {Dwords({1, 9}), false},     // 8 bytes
        {Dwords({1, 9, 0}), true},
        {Dwords({0, 9, 0}), false},  // first dword 0
        {Dwords({1, 8, 0}), false},  // second dword 8
        {Bytes{}, false},
    };
    for (const auto& c : cases) {
        CLocalMemBlock block = Block(c.bytes);
        EXPECT_EQ(CChunkReader(block).IsChunked(), c.chunked) << c.bytes.size();
    }
}

// An id that spells a hex number has that number as its value: the characters 0x31, 0x41 are "1A",
// hence 0x1A. RLXF is not hex, so its four letters form a dword with R in the low byte.
TEST(ChunkReader, IdValues)
{
    struct Case {
        uint8_t bytes[4];
        uint32_t value;
    } cases[] = {
        {{'R', 'L', 'X', 'F'}, 0x46584C52},
        {{0x31, 0x41, 0, 0}, 0x1A},
        {{'f', 'f', 'f', 0}, 0xFFF},
        {{'z', 'z', 0, 0}, 0},
        {{0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChunkIdValue(c.bytes), c.value);
}

TEST(ChunkReader, FindsChunksAndStopsAtBadLengths)
{
    Bytes file = Chunk("abcd", Dwords({7})) + Chunk("1A\0\0", Dwords({42}));
    CLocalMemBlock block = Block(file);
    CChunkReader reader(block);
    const uint8_t* p;
    unsigned n;
    // A hit leaves the block locked, since p points into it, and the caller unlocks it when done;
    // a miss leaves no lock behind.
    ASSERT_TRUE(reader.FindChunk(0x1A, &p, &n));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(ReadDword(p), 42u);
    EXPECT_EQ(block.LockCount(), 1);
    block.Unlock();
    EXPECT_FALSE(reader.FindChunk(0x1B, &p, &n));
    EXPECT_EQ(block.LockCount(), 0);

    // A zero length would loop for ever; a long one would run off the file.
    for (uint32_t bad : {0u, 7u, 1000u}) {
        // The bad header sits between a sound chunk and the wanted one, so the search must stop
        // there and not reach the 42.
        Bytes broken = Chunk("abcd", Dwords({7}));
        Put(broken, 0x1A);
        Put(broken, bad);
        broken = broken + Chunk("1A\0\0", Dwords({42}));
        CLocalMemBlock b = Block(broken);
        EXPECT_FALSE(CChunkReader(b).FindChunk(0x1A, &p, &n)) << bad;
    }
}

// Kind 0 counts p in units of 10 ms, kind 1 is p frames a second and kind 2 is q frames in p
// seconds, so {2, 3, 2} gives 3000 / 2 = 1500 ms. Fractions are cut off. An unknown kind, a zero
// divisor or a missing value falls back to the default.
TEST(Animation, RateKinds)
{
    struct Case {
        Bytes payload;
        int interval;
    } cases[] = {
        {Dwords({0, 5}), 50},
        {Dwords({1, 3}), 333},
        {Dwords({2, 1, 3}), 333},
        {Dwords({2, 3, 2}), 1500},
        {Dwords({3, 5}), kDefaultInterval},
        {Dwords({1, 0}), kDefaultInterval},
        {Dwords({2, 1, 0}), kDefaultInterval},
        {Dwords({2, 0, 5}), kDefaultInterval},   // zero p: no interval at all
        {Dwords({0, 0}), 0},                     // 0 ms: the fastest step
        {Dwords({1, 2000}), 0},                  // 0.5 ms truncates to 0
        {Dwords({2, 1, 1001}), 0},
        {Dwords({1, 1000}), 1},
        {Dwords({0, 0x80000000}), kDefaultInterval}, // beyond an int
        {Dwords({2, 5}), kDefaultInterval},      // q missing
        {Dwords({0}), kDefaultInterval},
    };
    for (const auto& c : cases) {
        Loaded l(Chunk("RLXF", DataBlock(8, 2, 0, {Frame(1)})) + Chunk("RATE", c.payload));
        ASSERT_TRUE(l.ok) << l.anim.Error();
        EXPECT_EQ(l.anim.Interval(), c.interval) << c.payload.size();
    }
    Loaded none(Chunk("RLXF", DataBlock(8, 2, 0, {Frame(1)})));
    EXPECT_EQ(none.anim.Interval(), kDefaultInterval);
}

// With 256 colours and flag 0x80 clear, word 16 is computed by TintWord from a stored colour
// instead of being read.
TEST(Animation, PaleWordCounts)
{
    // Word 16 is marked: it is read only when 256 words are.
    std::vector<uint32_t> words(256, 0x11223300);
    words[16] = 0xAABBCC00;
    struct Case {
        uint32_t flags, l;
        unsigned count;
        uint32_t word16;
    } cases[] = {
        {0x00, 3, 256, CColourPalette::TintWord(0x11223300, 16)},
        {0x80, 3, 256, 0xAABBCC00},
        {0x00, 2, 16, 0x11223300},
        {0x00, 0, 2, 0},
    };
    for (const auto& c : cases) {
        Loaded l(Chunk("RLXF", DataBlock(8, 2, 0, {Frame(1)})) + Chunk("PALE", Pale(c.flags, c.l, int32_t(c.l), 1, 0, words)));
        ASSERT_TRUE(l.ok) << l.anim.Error();
        EXPECT_EQ(l.anim.Palette().Count(), c.count) << c.l;
        if (c.count > 16) {
            EXPECT_EQ(l.anim.Palette().Word(16), c.word16);
        }
    }
}

// Width is the unit width shifted right by X + L - M, height the unit height shifted by Y. In the
// first case 1280 >> 1 is 640 and 1024 >> 2 is 256, with the rows doubled to 512 for display.
TEST(Animation, GeometryShifts)
{
    struct Case {
        uint32_t l;
        int32_t m, x, y, unitWidth, unitHeight;
        int width, height, displayWidth, displayHeight;
    } cases[] = {
        {3, 3, 1, 2, 1280, 1024, 640, 256, 640, 512},
        {3, 3, 2, 1, 1280, 1024, 320, 512, 640, 512},
        {3, 3, 0, 0, 64, 48, 64, 48, 64, 48},
        {2, 3, 2, 1, 64, 48, 32, 24, 32, 24}, // x shift = X + L - M = 1
    };
    for (const auto& c : cases) {
        Bytes frame(size_t(c.width) * c.height, 1);
        Loaded l(Chunk("RLXF", DataBlock(c.unitWidth, c.unitHeight, 0, {frame})) +
                 Chunk("PALE", Pale(0x80, c.l, c.m, c.x, c.y, std::vector<uint32_t>(256))));
        ASSERT_TRUE(l.ok) << l.anim.Error();
        EXPECT_EQ(l.anim.Width(), c.width);
        EXPECT_EQ(l.anim.Height(), c.height);
        EXPECT_EQ(l.anim.DisplayWidth(), c.displayWidth);
        EXPECT_EQ(l.anim.DisplayHeight(), c.displayHeight);
    }
}

// Without a PALE chunk the picture is read as 8-bit grey at its unit size, with a warning: byte
// 170 shows as AAAAAA.
TEST(Animation, WithoutPaleOrChunks)
{
    Loaded noPale(Chunk("RLXF", DataBlock(4, 2, 0, {Bytes{0, 85, 170, 255, 0, 0, 0, 0}})));
    ASSERT_TRUE(noPale.ok) << noPale.anim.Error();
    EXPECT_EQ(noPale.anim.BitsPerPixel(), 8);
    EXPECT_EQ(noPale.anim.Width(), 4);
    EXPECT_FALSE(noPale.anim.Warnings().empty());
    CFrameBitmap* bitmap = noPale.anim.GetFrame(0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PixelXrgb(0, 0), 0x000000u);
    EXPECT_EQ(bitmap->PixelXrgb(3, 0), 0xFFFFFFu);
    EXPECT_EQ(bitmap->PixelXrgb(2, 0), 0xAAAAAAu);

    Loaded plain(DataBlock(4, 2, 0, {Frame(9)}));
    ASSERT_TRUE(plain.ok) << plain.anim.Error();
    EXPECT_EQ(plain.anim.FrameCount(), 1);
    EXPECT_EQ(plain.anim.Interval(), kDefaultInterval);
    EXPECT_EQ(plain.file.Size(), 0u) << "a plain file moves into the animation";
}

// A hit in the chunk search locks the file, so a count of 0 shows that Load gave back whatever
// locks it took.
TEST(Animation, FileStaysUnlocked)
{
    Loaded l(Simple({Frame(1)}));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.file.LockCount(), 0);
    EXPECT_EQ(l.anim.Interval(), 50);
}

// AdvanceFrame updates frame and direction in place, so both must carry over between calls. With
// three frames in ping-pong each end shows once per turn: 1, 2, 1, 0, 1.
TEST(Animation, FrameOrder)
{
    struct Case {
        int frames;
        bool pingPong;
        std::vector<int> shown;
    } cases[] = {
        {3, true, {1, 2, 1, 0, 1, 2, 1}},
        {3, false, {1, 2, 0, 1, 2}},
        {2, true, {1, 0, 1, 0}},
        {1, true, {0, 0, 0}},
        {1, false, {0, 0}},
    };
    for (const auto& c : cases) {
        int frame = 0;
        bool forward = true;
        std::vector<int> shown;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            AdvanceFrame(frame, forward, c.frames, c.pingPong);
            shown.push_back(frame);
        }
        EXPECT_EQ(shown, c.shown) << c.frames << c.pingPong;
    }
}

// Flag 4 turns on ping-pong. Just the current frame is kept: asking for 0 twice decodes once, then
// 1 and 0 again bring the count to three. An index outside the frames gives null.
TEST(Animation, CurrentFrameIsNotDecodedAgain)
{
    Loaded l(Simple({Frame(1), Frame(2)}, 4));
    ASSERT_TRUE(l.ok) << l.anim.Error();
    EXPECT_TRUE(l.anim.PingPong());
    EXPECT_EQ(l.anim.FrameCount(), 2);
    EXPECT_EQ(l.anim.GetFrame(0)->GetBits()[0], 1);
    EXPECT_EQ(l.anim.GetFrame(0)->GetBits()[0], 1);
    EXPECT_EQ(l.anim.DecodeCount(), 1);
    EXPECT_EQ(l.anim.GetFrame(1)->GetBits()[0], 2);
    EXPECT_EQ(l.anim.GetFrame(0)->GetBits()[0], 1);
    EXPECT_EQ(l.anim.DecodeCount(), 3);
    EXPECT_EQ(l.anim.CurrentFrame(), 0);
    EXPECT_EQ(l.anim.GetFrame(2), nullptr);
    EXPECT_EQ(l.anim.GetFrame(-1), nullptr);
}

// Files made by the writer read back exactly, at every depth, with rows whose byte count
// is not a multiple of 4.
TEST(Animation, RoundTripAtEveryDepth)
{
    std::mt19937 rng(3);
    for (int bits : {1, 2, 4, 8, 16, 32}) {
        CAnimationContent c;
        c.nWidth = 13;
        c.nHeight = 5;
        c.nBitsPerPixel = bits;
        c.bPingPong = true;
        c.nRateKind = 1;
        c.nRateP = 25;
        size_t colours = bits == 1 ? 2 : bits == 2 ? 4 : bits == 4 ? 16 : 256;
        for (size_t i = 0; i < colours; ++i)
            c.palette.push_back(uint32_t(rng()) & 0xFFFFFF00);
        c.palette[0] |= 0x01010100; // keep the nibble rule away
        for (int f = 0; f < 3; ++f) {
            std::vector<uint32_t> pixels(size_t(c.nWidth) * c.nHeight);
            for (auto& p : pixels)
                p = bits == 32 ? (rng() & 0xFFFFFF) : bits == 16 ? (rng() & 0x7FFF) : rng() % colours;
            c.frames.push_back(pixels);
        }
        Loaded l(WriteAnimation(c));
        ASSERT_TRUE(l.ok) << l.anim.Error();
        EXPECT_EQ(l.anim.BitsPerPixel(), bits);
        EXPECT_EQ(l.anim.Interval(), 40);
        EXPECT_TRUE(l.anim.PingPong());
        EXPECT_EQ(l.anim.Width(), 13);
        EXPECT_EQ(l.anim.DisplayWidth(), 13);
        ASSERT_EQ(l.anim.FrameCount(), 3);
        // Reading backwards shows that a frame does not depend on the one before it having been
        // decoded first.
        for (int f = 2; f >= 0; --f) {
            const CFrameBitmap* bitmap = l.anim.GetFrame(f);
            ASSERT_NE(bitmap, nullptr);
            for (int y = 0; y < c.nHeight; ++y) {
                for (int x = 0; x < c.nWidth; ++x) {
                    uint32_t v = c.frames[size_t(f)][size_t(y) * c.nWidth + x], want;
                    // At 2 bits the palette is not used: values 0 to 3 are greys 85 apart, so 3 is
                    // 255.
                    if (bits == 2) {
                        uint32_t grey = v * 85;
                        want = grey << 16 | grey << 8 | grey;
                    } else if (bits <= 8) {
                        // A palette word holds blue in its top byte, then green, then red, the
                        // reverse of XRGB.
                        uint32_t w = c.palette[v];
                        want = (w >> 8 & 0xFF) << 16 | (w >> 16 & 0xFF) << 8 | w >> 24;
                    } else if (bits == 16) {
                        // Red sits in the low five bits. Each field is scaled to 0..255 with
                        // rounding: 16 gives (4080 + 15) / 31 = 132, and 31 gives 255.
                        auto e = [](uint32_t f5) { return (f5 * 255 + 15) / 31; };
                        want = e(v & 31) << 16 | e(v >> 5 & 31) << 8 | e(v >> 10 & 31);
                    } else {
                        want = (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
                    }
                    ASSERT_EQ(bitmap->PixelXrgb(x, y), want) << bits << " bits, frame " << f << " at " << x << "," << y;
                }
            }
        }
    }
}

// Doubling changes the display size, not the stored one: 6 x 4 pixels are shown as 12 x 8.
TEST(Animation, DoubledDisplay)
{
    CAnimationContent c;
    c.nWidth = 6;
    c.nHeight = 4;
    c.bDoubleWidth = true;
    c.bDoubleHeight = true;
    c.palette.assign(256, 0x01010100);
    c.frames.push_back(std::vector<uint32_t>(24, 3));
    Loaded l(WriteAnimation(c));
    ASSERT_TRUE(l.ok) << l.anim.Error();
    EXPECT_EQ(l.anim.Width(), 6);
    EXPECT_EQ(l.anim.DisplayWidth(), 12);
    EXPECT_EQ(l.anim.DisplayHeight(), 8);
    EXPECT_EQ(l.anim.GetFrame(0)->GetInfo()->bmiHeader.biXPelsPerMeter, 1891);
}

// The compression kind is the low two bits of the flags, so 7 is kind 3 with ping-pong set. The
// negative shift is 1 + 3 - 9 = -5, and the zero width comes from 1 >> 1.
TEST(Animation, MalformedFilesAreRefused)
{
    Bytes palette = Chunk("PALE", Pale(0x80, 3, 3, 1, 0, std::vector<uint32_t>(256)));
    Bytes header = DataBlock(8, 2, 0, {});
    header.resize(40);
    Bytes badOffset = header;
    // Moves the first record's offset from 40 to 240, past the end of the 40-byte block.
    badOffset[16] = 0xF0;
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    } cases[] = {
        {"no RLXF", Chunk("RATE", Dwords({0, 5})) + palette, "no RLXF chunk"},
        {"short header", Chunk("RLXF", Dwords({1, 2, 3})), "too short"},
        {"no frames", Chunk("RLXF", DataBlock(8, 2, 0, {})), "no frame records"},
        {"first record outside", Chunk("RLXF", badOffset), "no frame records"},
        {"kind 1", Chunk("RLXF", DataBlock(8, 2, 1, {Frame(1)})), "compression kind 1"},
        {"kind 3", Chunk("RLXF", DataBlock(8, 2, 7, {Frame(1)})), "compression kind 3"},
        {"pale short", Chunk("RLXF", DataBlock(8, 2, 0, {Frame(1)})) + Chunk("PALE", Dwords({0, 0, 0})), "PALE chunk too short"},
        {"64 bits", Chunk("RLXF", DataBlock(8, 2, 0, {Frame(1)})) + Chunk("PALE", Pale(0, 6, 6, 1, 0, {})), "unsupported depth"},
        {"negative shift", Chunk("RLXF", DataBlock(8, 2, 0, {Frame(1)})) + Chunk("PALE", Pale(0, 3, 9, 1, 0, {})), "geometry"},
        {"shift 40", Chunk("RLXF", DataBlock(8, 2, 0, {Frame(1)})) + Chunk("PALE", Pale(0, 3, 3, 1, 40, {})), "geometry"},
        {"zero width", Chunk("RLXF", DataBlock(1, 2, 0, {Frame(1)})) + palette, "unusable"},
        {"negative width", Chunk("RLXF", DataBlock(-8, 2, 0, {Frame(1)})) + palette, "unusable"},
        {"huge", Chunk("RLXF", DataBlock(0x7FFFFFFF, 0x7FFFFFFF, 0, {Frame(1)})) + palette, "too large"},
    };
    for (const auto& c : cases) {
        Loaded l(c.file);
        EXPECT_FALSE(l.ok) << c.name;
        EXPECT_NE(l.anim.Error().find(c.error), std::string::npos) << c.name << ": " << l.anim.Error();
        EXPECT_EQ(l.anim.GetFrame(0), nullptr) << c.name;
    }
}

// With no PALE chunk the picture is 8 pixels wide, so a frame's eight bytes fill just the top row,
// where the pixel is read.
TEST(Animation, DamagedRecordsKeepTheFramesBefore)
{
    Bytes data = DataBlock(8, 2, 0, {Frame(1), Frame(2)});
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"cut before the end mark", Bytes(data.begin(), data.end() - 4)},
        {"cut inside the last record", Bytes(data.begin(), data.end() - 6)},
        {"record length 2", [&] {
             // Replaces the end mark with a record length of 2, less than the length dword's own
             // four bytes.
             Bytes b(data.begin(), data.end() - 4);
             return b + Dwords({2, 0});
         }()},
    };
    for (const auto& c : cases) {
        Loaded l(Chunk("RLXF", c.data));
        ASSERT_TRUE(l.ok) << c.name << ": " << l.anim.Error();
        EXPECT_GE(l.anim.FrameCount(), 1) << c.name;
        EXPECT_FALSE(l.anim.Warnings().empty()) << c.name;
        EXPECT_EQ(l.anim.GetFrame(0)->PixelXrgb(0, 0), 0x010101u) << c.name; // frame 1's grey 1, top left
    }
}

TEST(Animation, NullFile)
{
    CAnimation anim;
    EXPECT_FALSE(anim.Load(nullptr));
    EXPECT_EQ(anim.GetFrame(0), nullptr);
}
