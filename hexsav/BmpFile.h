#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A Windows bitmap decoded to 32 bits. Only the bottom-left corner the texture can use is
// kept (at most keep x keep pixels), so a huge header never makes a huge buffer; width
// and height are those of the whole picture, for tiling.
struct DecodedBitmap {
    int width = 0;
    int height = 0;
    int keptWidth = 0;
    int keptHeight = 0;
    std::vector<uint8_t> bgrx; // keptWidth x keptHeight, row 0 the picture's bottom row

    const uint8_t* Pixel(int x, int y) const { return &bgrx[(static_cast<size_t>(y) * keptWidth + x) * 4]; }
};

// 1, 4, 8, 16, 24 and 32 bits; RLE4, RLE8 and bit fields. False with the reason in *error
// for anything else or for a file that is short or inconsistent.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedBitmap& out, std::string* error, int keep = 256);
bool ReadBmpFile(const std::string& path, DecodedBitmap& out, std::string* error, int keep = 256);
