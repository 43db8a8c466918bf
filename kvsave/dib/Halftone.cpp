/*
 * Turns stored bitmaps, plain colours and two-colour gradients into 8-bit images by ordered
 * dithering against one built-in palette. Tables, built once on first use, holds that palette, the
 * map from cube levels to palette indices, and the split of a channel value into level and
 * remainder. The converters open their input as a Source where they have one, make an Output, then
 * choose each pixel from the 8 x 8 threshold matrix and the cube map. A source or output that
 * cannot be used gives an empty block. Row 0 is the first stored row, the bottom of the picture.
 */
#include "dib/Halftone.h"

#include <cstring>

namespace kvsave {

namespace {

// Read as [i * 8 + j]. Values run from 0 to 50, the range of a remainder modulo 51, so they
// compare directly with one and also index LevelTables, which has 51 slots. A larger value would
// read past that table.
const uint8_t kThreshold[64] = {
    0,  38, 9,  47, 2,  40, 11, 50,  //
    25, 12, 35, 22, 27, 15, 37, 24,  //
    6,  44, 3,  41, 8,  47, 5,  43,  //
    31, 19, 28, 15, 34, 21, 31, 18,  //
    1,  39, 11, 49, 0,  39, 10, 48,  //
    27, 14, 36, 23, 26, 13, 35, 23,  //
    7,  46, 4,  43, 7,  45, 3,  42,  //
    33, 20, 30, 17, 32, 19, 29, 16,
};

// The cube colours the palette has no room for.
bool IsMissingCubeColour(int r, int g, int b)
{
    // Without these four and the eight corners, 216 - 12 = 204 cube colours are added, so the
    // palette comes to exactly 10 + 13 + 6 + 204 + 13 + 10 = 256 entries. Leaving out one fewer
    // would push add past the end of the array.
    return (r == 1 && g == 5 && b == 0) || (r == 0 && g == 5 && b == 1) ||
           (r == 1 && g == 0 && b == 5) || (r == 0 && g == 1 && b == 5);
}

// The corners are pure colours that the system entries already hold, so the cube loop skips them
// and Tables maps them by hand.
bool IsCorner(int r, int g, int b)
{
    return (r == 0 || r == 5) && (g == 0 || g == 5) && (b == 0 || b == 5);
}

// cube is indexed 36 * blue + 6 * green + red. It holds only 0, 29 to 232 and 249 to 255, so
// dithering never yields 1 to 28; that leaves index 1 free for ConvertSpriteDib to mark
// transparency.
struct Tables {
    std::array<PaletteEntry, 256> entries{};
    uint8_t cube[216]{};
    uint8_t level[256]{};
    uint8_t remainder[256]{};

    Tables()
    {
        const uint8_t low[10][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                    {192, 220, 192}, {164, 200, 240}};
        const uint8_t greysA[13] = {4, 8, 12, 17, 22, 28, 34, 41, 85, 77, 66, 57, 129};
        const uint8_t dark[6][3] = {{129, 0, 0}, {0, 129, 0}, {129, 129, 0},
                                    {0, 0, 129}, {129, 0, 129}, {0, 129, 129}};
        const uint8_t greysB[13] = {193, 95, 119, 134, 150, 203, 178, 215, 221, 227, 234, 241, 248};
        const uint8_t high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                     {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                     {0, 255, 255},   {255, 255, 255}};
        int n = 0;
        // n is the next free slot, so the order of the loops below is the palette layout: 0 to 9
        // low, 10 to 22 greys, 23 to 28 dark, 29 to 232 cube, 233 to 245 greys, 246 to 255 high.
        // The hand-written indices further down depend on it.
        auto add = [&](int r, int g, int b) { entries[n++] = PaletteEntry{uint8_t(r), uint8_t(g), uint8_t(b), 0}; };
        for (auto& c : low)
            add(c[0], c[1], c[2]);
        for (uint8_t g : greysA)
            add(g, g, g);
        for (auto& c : dark)
            add(c[0], c[1], c[2]);
        for (int b = 0; b < 6; ++b)
            for (int g = 0; g < 6; ++g)
                for (int r = 0; r < 6; ++r)
                    if (!IsCorner(r, g, b) && !IsMissingCubeColour(r, g, b)) {
                        // The index is stored before add advances n. The first colour kept is
                        // level (1, 0, 0), so cube[1] becomes 29 and entry 29 is (51, 0, 0).
                        cube[36 * b + 6 * g + r] = uint8_t(n);
                        add(51 * r, 51 * g, 51 * b);
                    }
        for (uint8_t g : greysB)
            add(g, g, g);
        for (auto& c : high)
            add(c[0], c[1], c[2]);

        auto at = [&](int r, int g, int b) -> uint8_t& { return cube[36 * b + 6 * g + r]; };
        at(0, 0, 0) = 0;
        at(5, 5, 5) = 255;
        at(5, 0, 0) = 249;
        at(0, 5, 0) = 250;
        at(5, 5, 0) = 251;
        at(0, 0, 5) = 252;
        at(5, 0, 5) = 253;
        at(0, 5, 5) = 254;
        // The four colours without an entry borrow the nearest corner: (51, 255, 0) and (0, 255,
        // 51) become green, 250, and the two next to blue become 252.
        at(1, 5, 0) = 250;
        at(0, 5, 1) = 250;
        at(1, 0, 5) = 252;
        at(0, 1, 5) = 252;
        for (int c = 0; c < 256; ++c) {
            // For 100 these are 1 and 49. For 255 they are 5 and 0, so the dither step can never
            // raise a channel to level 6, which is outside the cube.
            level[c] = uint8_t(c / 51);
            remainder[c] = uint8_t(c % 51);
        }
    }
};

const Tables& T()
{
    // A local static is built on the first call, so the constructor of LevelTables can rely on it
    // whatever the initialisation order.
    static const Tables tables;
    return tables;
}

// Where a stored image's pixels are, checked against the block that holds them.
struct Source {
    const uint8_t* bits = nullptr;
    const uint8_t* table = nullptr;
    size_t tableCount = 0;
    size_t rowSize = 0;
    int width = 0, height = 0, bitCount = 0;

    // Sets the fields only once header, depth and size have passed. bits and table point into the
    // block, so it must outlive this object and must not be resized meanwhile.
    bool Open(const DibBlock& block)
    {
        if (block.size() < kInfoHeaderSize || IsCoreHeader(block))
            return false;
        BitmapInfoHeader h = ReadInfoHeader(block);
        if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
            return false;
        if (h.biWidth <= 0 || h.biHeight <= 0)
            return false;
        // The colour count is taken as stored, not derived from the depth, so a full table has to
        // be written out as 256. CreateDib and ReadDibBytes both do that; a 0 here means no table
        // at all.
        uint64_t offset = uint64_t(h.biSize) + 4 * uint64_t(h.biClrUsed);
        if (h.biCompression == BI_BITFIELDS)
            offset += 12;
        uint64_t row = ((uint64_t(h.biBitCount) * uint64_t(h.biWidth) + 31) / 32) * 4;
        // The sum is exact in 64 bits: even 24-bit pixels with both sides near 2^31 stay below
        // 2^64, so a huge size cannot wrap round and pass.
        if (offset + row * uint64_t(h.biHeight) > block.size())
            return false;
        bits = block.data() + offset;
        table = block.data() + h.biSize;
        tableCount = h.biBitCount <= 8 ? h.biClrUsed : 0;
        rowSize = size_t(row);
        width = h.biWidth;
        height = h.biHeight;
        bitCount = h.biBitCount;
        return true;
    }

    // Blue, green, red of the pixel at column x of stored row y. Indices past the colour
    // table read as black.
    void Get(int x, int y, int* r, int* g, int* b) const
    {
        const uint8_t* row = bits + size_t(y) * rowSize;
        size_t index;
        switch (bitCount) {
        case 24: {
            const uint8_t* p = row + size_t(x) * 3;
            *b = p[0];
            *g = p[1];
            *r = p[2];
            return;
        }
        case 8: index = row[x]; break;
        // The left pixel sits in the high bits. At 4 bits, x = 5 is the low half of byte 2; at 1
        // bit, x = 10 is bit 5 of byte 1.
        case 4: index = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4); break;
        default: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        }
        if (index >= tableCount) {
            *r = *g = *b = 0;
            return;
        }
        const uint8_t* q = table + index * 4;
        *b = q[0];
        *g = q[1];
        *r = q[2];
    }
};

// Raises a channel one level when its remainder exceeds the threshold. A value of 60 has level 1
// and remainder 9, so thresholds 0 to 8 give level 2 and the others level 1, which mixes to about
// 60 over an 8 x 8 area. Multiples of 51 have no remainder and stay flat.
inline uint8_t Dither(const Tables& t, int r, int g, int b, int threshold)
{
    int lr = t.level[r] + (threshold < t.remainder[r]);
    int lg = t.level[g] + (threshold < t.remainder[g]);
    int lb = t.level[b] + (threshold < t.remainder[b]);
    return t.cube[36 * lb + 6 * lg + lr];
}

// The output image and a pointer to its stored row y.
struct Output {
    DibBlock block;
    uint8_t* bits = nullptr;
    size_t stride = 0;

    // Fails for sides below 1 and for sizes CreateDib refuses. An 8-bit block has 256 table
    // entries however short the palette is, so the pixel offset is constant. bits points into
    // block, which must not be resized afterwards.
    bool Make(int width, int height, const Palette& palette)
    {
        if (width <= 0 || height <= 0)
            return false;
        block = CreateDib(width, height, 8);
        if (block.empty())
            return false;
        FillDibColorTable(block, &palette, 0);
        bits = block.data() + kInfoHeaderSize + 256 * 4;
        stride = size_t(DibRowSize(8, width));
        return true;
    }
    uint8_t* Row(int y) { return bits + size_t(y) * stride; }
};

// MulDiv(a, b, c) for non-negative values: a * b / c rounded to nearest.
int MulDiv(int a, int b, int c)
{
    // Rounding can carry the result up to b itself: MulDiv(3, 2, 4) is (6 + 2) / 4 = 2. StretchDib
    // clamps for that reason.
    return int((int64_t(a) * b + c / 2) / c);
}

} // namespace

const std::array<PaletteEntry, 256>& HalftoneEntries()
{
    return T().entries;
}

Palette HalftonePalette()
{
    const auto& e = HalftoneEntries();
    return Palette(e.begin(), e.end());
}

uint8_t CubeIndex(int redLevel, int greenLevel, int blueLevel)
{
    // Levels are not checked; a 6 would land on another colour's slot or beyond the array.
    return T().cube[36 * blueLevel + 6 * greenLevel + redLevel];
}

int DitherThreshold(int i, int j)
{
    return kThreshold[(i & 7) * 8 + (j & 7)];
}

uint8_t HalftoneIndex(int r, int g, int b, int x, int y)
{
    // Channels keep only their low byte, so 256 counts as 0, and positions wrap every 8 pixels.
    return Dither(T(), r & 0xFF, g & 0xFF, b & 0xFF, kThreshold[(x & 7) * 8 + (y & 7)]);
}

namespace {

// For each threshold value, the cube level of every channel value already weighted by
// its place in the cube index (blue 36, green 6, red 1), in the order of a 24-bit pixel:
// the dither of one pixel is then three lookups and two additions.
struct LevelTables {
    // A byte is enough, as the largest entry is 36 * 5 = 180. The sum of three can reach 215 and
    // is taken as int.
    uint8_t weighted[51][3][256];
    LevelTables()
    {
        const Tables& t = T();
        for (int th = 0; th < 51; ++th)
            for (int c = 0; c < 256; ++c) {
                const int level = t.level[c] + (th < t.remainder[c]);
                weighted[th][0][c] = uint8_t(36 * level);
                weighted[th][1][c] = uint8_t(6 * level);
                weighted[th][2][c] = uint8_t(level);
            }
    }
};

const LevelTables& L()
{
    static const LevelTables tables;
    return tables;
}

void ConvertRow24(const uint8_t* in, uint8_t* out, int width, int y)
{
    const LevelTables& l = L();
    const uint8_t* cube = T().cube;
    const uint8_t* w[8];
    // Column i uses the same threshold as the general loop in ConvertDib, so 24-bit and paletted
    // sources dither alike. The pointer starts at the blue table; green and red follow at 256 and
    // 512.
    for (int i = 0; i < 8; ++i)
        w[i] = l.weighted[kThreshold[i * 8 + (y & 7)]][0];
    auto pixel = [&](const uint8_t* p, const uint8_t* t) { return cube[t[p[0]] + t[256 + p[1]] + t[512 + p[2]]]; };
    int x = 0;
    for (; x + 8 <= width; x += 8, in += 24) {
        uint8_t eight[8];
        for (int i = 0; i < 8; ++i)
            eight[i] = pixel(in + 3 * i, w[i]);
        std::memcpy(out + x, eight, 8);
    }
    // At most 7 pixels remain and x is a multiple of 8 here, so i starts at 0 in step with x & 7.
    for (int i = 0; x < width; ++x, ++i, in += 3)
        out[x] = pixel(in, w[i]);
}

} // namespace

DibBlock ConvertDib(const DibBlock& source, const Palette& palette)
{
    Source src;
    Output out;
    // Open must run first, because Make needs the size it reads.
    if (!src.Open(source) || !out.Make(src.width, src.height, palette))
        return {};
    if (src.bitCount == 24) {
        for (int y = 0; y < src.height; ++y)
            ConvertRow24(src.bits + size_t(y) * src.rowSize, out.Row(y), src.width, y);
        // block is a member of a local, so a plain return would copy it; std::move hands its
        // storage over.
        return std::move(out.block);
    }
    const Tables& t = T();
    for (int y = 0; y < src.height; ++y) {
        uint8_t* row = out.Row(y);
        for (int x = 0; x < src.width; ++x) {
            int r, g, b;
            src.Get(x, y, &r, &g, &b);
            row[x] = Dither(t, r, g, b, kThreshold[(x & 7) * 8 + (y & 7)]);
        }
    }
    return std::move(out.block);
}

DibBlock StretchDib(const DibBlock& source, int width, int height, const Palette& palette)
{
    Source src;
    Output out;
    if (!src.Open(source) || !out.Make(width, height, palette))
        return {};
    const Tables& t = T();
    std::vector<int> columns(static_cast<size_t>(width));
    // Stretching 2 columns to 4, MulDiv gives 0, 1, 1, 2 and the clamp turns the last into 1.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = std::min(MulDiv(x, src.width, width), src.width - 1);
    // Each source pixel is used several times: split it into cube levels and remainders once
    // per source row, so a pixel costs three comparisons and one lookup.
    struct Split {
        uint16_t base;
        uint8_t r, g, b;
    };
    std::vector<Split> split(static_cast<size_t>(src.width));
    int splitRow = -1;
    for (int y = 0; y < height; ++y) {
        int sy = std::min(MulDiv(y, src.height, height), src.height - 1);
        // sy never goes down as y grows, so one cached row is enough, and rows passed over when
        // shrinking are not split at all.
        if (sy != splitRow) {
            for (int x = 0; x < src.width; ++x) {
                int r, g, b;
                src.Get(x, sy, &r, &g, &b);
                split[size_t(x)] = Split{uint16_t(36 * t.level[b] + 6 * t.level[g] + t.level[r]), t.remainder[r],
                                         t.remainder[g], t.remainder[b]};
            }
            splitRow = sy;
        }
        uint8_t* row = out.Row(y);
        // The threshold follows the output position, so enlarged pixels still dither at full
        // resolution.
        const uint8_t* threshold = kThreshold + (y & 7);
        const Split* sp = split.data();
        const int* col = columns.data();
        for (int x = 0; x < width; ++x) {
            const Split& p = sp[col[x]];
            int th = threshold[(x & 7) * 8];
            // The index stays within 0 to 215, since a channel at level 5 has remainder 0 and is
            // never raised.
            row[x] = t.cube[p.base + (th < p.r) + 6 * (th < p.g) + 36 * (th < p.b)];
        }
    }
    return std::move(out.block);
}

DibBlock CenterDib(const DibBlock& source, const Palette& palette, int width, int height)
{
    Source src;
    Output out;
    if (!src.Open(source) || !out.Make(width, height, palette))
        return {};
    std::memset(out.bits, 0, out.stride * size_t(height));
    const Tables& t = T();
    // A larger source gives a negative offset and is cropped: 13 columns into 10 give ox = -1, so
    // j runs from 1 to 10. With 7 into 10, ox is 1, leaving one free column at the left and two at
    // the right.
    int ox = (width - src.width) / 2;
    int oy = (height - src.height) / 2;
    for (int i = 0; i < src.height; ++i) {
        int y = oy + i;
        if (y < 0 || y >= height)
            continue;
        uint8_t* row = out.Row(y);
        for (int j = std::max(0, -ox); j < src.width && ox + j < width; ++j) {
            int r, g, b;
            src.Get(j, i, &r, &g, &b);
            // The threshold follows the source position here, so the picture's dither does not
            // change with the output size.
            row[ox + j] = Dither(t, r, g, b, kThreshold[(j & 7) * 8 + (i & 7)]);
        }
    }
    return std::move(out.block);
}

DibBlock TileDib(const DibBlock& source, const Palette& palette, int width, int height)
{
    Source src;
    Output out;
    if (!src.Open(source) || !out.Make(width, height, palette))
        return {};
    const Tables& t = T();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.Row(y);
        int sy = y % src.height;
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            src.Get(x % src.width, sy, &r, &g, &b);
            // Using the output position lets the dither pattern run on across tile seams.
            row[x] = Dither(t, r, g, b, kThreshold[(x & 7) * 8 + (y & 7)]);
        }
    }
    return std::move(out.block);
}

DibBlock SolidDib(Colorref colour, int width, int height, const Palette& palette)
{
    Output out;
    if (!out.Make(width, height, palette))
        return {};
    const Tables& t = T();
    int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // The pattern repeats every 8 columns: work it out once per row.
    for (int y = 0; y < height; ++y) {
        uint8_t pattern[8];
        for (int i = 0; i < 8; ++i)
            pattern[i] = Dither(t, r, g, b, kThreshold[i * 8 + (y & 7)]);
        uint8_t* row = out.Row(y);
        for (int x = 0; x < width; ++x)
            row[x] = pattern[x & 7];
    }
    return std::move(out.block);
}

DibBlock GradientDib(Colorref start, Colorref end, int width, int height, bool horizontal,
                     const Palette& palette)
{
    Output out;
    if (!out.Make(width, height, palette))
        return {};
    auto adjust = [](int c) {
        if (c == 128)
            c = 127;
        if (c == 64)
            c = 63;
        if (c == 192)
            c = 191;
        return c;
    };
    int s[3] = {adjust(GetRValue(start)), adjust(GetGValue(start)), adjust(GetBValue(start))};
    int e[3] = {adjust(GetRValue(end)), adjust(GetGValue(end)), adjust(GetBValue(end))};
    // Gives from at step 0 and to at step n - 1. From 0 to 255 with n = 4, step 1 is 255 / 3 = 85.
    // The test on n avoids a division by zero.
    auto interp = [](int a, const int* from, const int* to, int n, int* c) {
        for (int k = 0; k < 3; ++k)
            c[k] = n <= 1 ? from[k] : (from[k] * (n - 1 - a) + to[k] * a) / (n - 1);
    };
    const Tables& t = T();
    if (!horizontal) {
        // Row 0 is the bottom, so the ends are passed swapped: the end colour goes to row 0 and
        // the start colour to the top.
        for (int y = 0; y < height; ++y) {
            int c[3];
            // One row is both edges: it takes the start colour, as a one-column
            // horizontal gradient does.
            if (height <= 1)
                interp(0, s, e, 1, c);
            else
                interp(y, e, s, height, c);
            uint8_t pattern[8];
            for (int i = 0; i < 8; ++i)
                pattern[i] = Dither(t, c[0], c[1], c[2], kThreshold[i * 8 + (y & 7)]);
            uint8_t* row = out.Row(y);
            for (int x = 0; x < width; ++x)
                row[x] = pattern[x & 7];
        }
    } else {
        // Columns repeat every 8 rows: build the 8 distinct rows, then copy them.
        std::vector<int> colours(size_t(width) * 3);
        for (int x = 0; x < width; ++x)
            interp(x, s, e, width, &colours[size_t(x) * 3]);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = out.Row(y);
            if (y >= 8) {
                // Rows 0 to 7 are complete by the time y reaches 8.
                std::memcpy(row, out.Row(y & 7), size_t(width));
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const int* c = &colours[size_t(x) * 3];
                row[x] = Dither(t, c[0], c[1], c[2], kThreshold[(y & 7) * 8 + (x & 7)]);
            }
        }
    }
    return std::move(out.block);
}

DibBlock ConvertSpriteDib(const DibBlock& source, const Palette& palette)
{
    Source src;
    Output out;
    if (!src.Open(source) || !out.Make(src.width, src.height, palette))
        return {};
    const Tables& t = T();
    int kr, kg, kb;
    // The key is compared as a colour, not an index, so two table entries with the same colour
    // both become transparent.
    src.Get(0, 0, &kr, &kg, &kb);
    for (int y = 0; y < src.height; ++y) {
        uint8_t* row = out.Row(y);
        for (int x = 0; x < src.width; ++x) {
            int r, g, b;
            src.Get(x, y, &r, &g, &b);
            row[x] = (r == kr && g == kg && b == kb)
                         ? 1
                         : Dither(t, r, g, b, kThreshold[(x & 7) * 8 + (y & 7)]);
        }
    }
    return std::move(out.block);
}

} // namespace kvsave
