#pragma once
// Small packed images for the tests.

#include "dib/PackedDib.h"

#include <cstring>
#include <functional>

namespace kvsave::test {

// A 24-bit image; colour(x, storedRow) gives 0x00BBGGRR.
inline DibBlock Make24(int w, int h, const std::function<Colorref(int, int)>& colour)
{
    DibBlock b = CreateDib(w, h, 24);
    int row = DibRowSize(24, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Colorref c = colour(x, y);
            uint8_t* p = b.data() + 40 + size_t(y) * row + size_t(x) * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return b;
}

// An image with a colour table; index(x, storedRow) picks the entry.
inline DibBlock MakeIndexed(int bits, int w, int h, const std::vector<Colorref>& table,
                            const std::function<int(int, int)>& index)
{
    DibBlock b = CreateDib(w, h, bits);
    BitmapInfoHeader hd = ReadInfoHeader(b);
    hd.biClrUsed = uint32_t(table.size());
    int row = DibRowSize(bits, w);
    DibBlock out(40 + table.size() * 4 + size_t(row) * h, 0);
    WriteInfoHeader(out, hd);
    for (size_t i = 0; i < table.size(); ++i) {
        out[40 + i * 4] = GetBValue(table[i]);
        out[41 + i * 4] = GetGValue(table[i]);
        out[42 + i * 4] = GetRValue(table[i]);
    }
    uint8_t* bits0 = out.data() + 40 + table.size() * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = index(x, y);
            uint8_t* r = bits0 + size_t(y) * row;
            if (bits == 8)
                r[x] = uint8_t(v);
            else if (bits == 4)
                r[x / 2] |= uint8_t((x & 1) ? v : v << 4);
            else
                r[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
        }
    return out;
}

// Index at column x of stored row y of an 8-bit conversion result.
inline uint8_t At8(const DibBlock& b, int x, int y)
{
    return b[40 + 1024 + size_t(y) * DibRowSize(8, DibWidth(b)) + x];
}

} // namespace kvsave::test
