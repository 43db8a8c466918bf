#pragma once
// Packed device-independent bitmaps: a 40-byte info header, the colour table and the
// bottom-up pixel rows, kept in one plain byte block.

#include <cstdint>
#include <string>
#include <vector>

namespace kvsave {

using Colorref = uint32_t; // 0x00BBGGRR
using DibBlock = std::vector<uint8_t>;

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;

inline uint8_t GetRValue(Colorref c) { return c & 0xFF; }
inline uint8_t GetGValue(Colorref c) { return (c >> 8) & 0xFF; }
inline uint8_t GetBValue(Colorref c) { return (c >> 16) & 0xFF; }
inline Colorref RGB(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t(b) << 16); }

struct BitmapInfoHeader {
    uint32_t biSize = kInfoHeaderSize;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct RgbQuad {
    uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct PaletteEntry {
    uint8_t peRed, peGreen, peBlue, peFlags;
};

// A logical palette (what a CPalette holds).
using Palette = std::vector<PaletteEntry>;

// Header access. A block shorter than its header reads as all zero.
BitmapInfoHeader ReadInfoHeader(const DibBlock& block);
void WriteInfoHeader(DibBlock& block, const BitmapInfoHeader& h);

bool IsCoreHeader(const DibBlock& block); // first DWORD is not 40
int DibWidth(const DibBlock& block);
int DibHeight(const DibBlock& block);
int DibBitCount(const DibBlock& block);
int DibNumColors(const DibBlock& block);
uint16_t DibPaletteSize(const DibBlock& block);
int DibRowSize(int bitCount, int width); // ((bits * width + 31) / 32) * 4

// Bytes a packed DIB with this header needs: header + colour table + rows; 0 when the
// header cannot describe a block (negative sizes, overflow).
uint64_t DibPackedSize(const BitmapInfoHeader& h);

// New zero-filled block; empty on failure. Bit counts round up to 1, 4, 8 or 24; above 24 gives 4.
DibBlock CreateDib(int width, int height, int bits);

// One entry per colour-table entry, flags 0; empty without a colour table.
Palette CreateDibPalette(const DibBlock& block);

// Mode 1: palette-relative 16-bit indices; otherwise copy the palette's entries.
// A null palette stands for the stock default palette.
void FillDibColorTable(DibBlock& block, const Palette* palette, int mode);

// Reads a Windows bitmap file ("BM", 40-byte header) into a packed block. 8-bit RLE is
// expanded; 4-bit RLE and core headers are refused. Empty block on failure, with the
// reason in *error when given.
DibBlock ReadDibFile(const std::string& path, std::string* error = nullptr);
DibBlock ReadDibBytes(const uint8_t* data, size_t size, std::string* error = nullptr);

// Writes a packed block as a bitmap file image ("BM" header in front).
std::vector<uint8_t> DibToFileBytes(const DibBlock& block);

} // namespace kvsave
