#pragma once
// Packed device-independent bitmaps: a 40-byte info header, the colour table and the
// bottom-up pixel rows, kept in one plain byte block.

#include "platform/dib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvsave {

using Colorref = uint32_t; // 0x00BBGGRR
using DibBlock = std::vector<uint8_t>;

using platform::BI_BITFIELDS;
using platform::BI_RGB;
using platform::BI_RLE4;
using platform::BI_RLE8;
constexpr uint32_t kInfoHeaderSize = platform::kDibInfoHeaderSize;
constexpr uint32_t kCoreHeaderSize = platform::kDibCoreHeaderSize;

inline uint8_t GetRValue(Colorref c) { return c & 0xFF; }
inline uint8_t GetGValue(Colorref c) { return (c >> 8) & 0xFF; }
inline uint8_t GetBValue(Colorref c) { return (c >> 16) & 0xFF; }
inline Colorref RGB(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t(b) << 16); }

using BitmapInfoHeader = platform::BITMAPINFOHEADER;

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
