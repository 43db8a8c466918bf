/*
 * Serialises a bitmap from fields that a test sets freely, with no check that they agree, so
 * malformed files can be made as easily as good ones. Bytes() writes the headers, masks, palette
 * and pixels in that order; the pixels must already be packed and padded, which Rows24() does for
 * 24-bit data.
 */
#pragma once

// Builds Windows bitmap files in memory for the tests.

#include <cstddef>
#include <cstdint>
#include <vector>

struct BmpBuild {
    BmpBuild(int w, int h, int bits = 24, uint32_t comp = 0) : width(w), height(h), bitCount(bits), compression(comp) {}

    int width, height; // height < 0: top-down
    int bitCount;
    uint32_t compression;
    std::vector<uint32_t> palette;   // 0x00RRGGBB
    std::vector<uint32_t> masks;     // bit fields, after the header
    std::vector<uint8_t> pixels;     // stored exactly as given
    uint32_t headerSize = 40;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> b;
        auto u16 = [&](uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); };
        auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
        // Pixel data starts after both headers and the tables: four palette entries and no masks
        // give 14 + 40 + 16 = 70.
        uint32_t off = 14 + headerSize + uint32_t(masks.size() * 4 + palette.size() * 4);
        u16(0x4D42);
        u32(off + uint32_t(pixels.size()));
        u32(0);
        u32(off);
        u32(headerSize);
        u32(uint32_t(width));
        // A negative height is stored in two's complement, so -3 becomes 0xFFFFFFFD.
        u32(uint32_t(height));
        u16(1);
        u16(uint32_t(bitCount));
        u32(compression);
        u32(uint32_t(pixels.size()));
        u32(2835);
        u32(2835);
        u32(uint32_t(palette.size()));
        u32(0);
        // Exactly 54 bytes are written by now, so a 40-byte header gets nothing and a 108-byte one
        // gets 68 zeros.
        while (b.size() < 14 + headerSize)
            b.push_back(0);
        for (uint32_t m : masks)
            u32(m);
        for (uint32_t c : palette)
            u32(c);
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

// 24-bit rows from 0x00RRGGBB pixels given bottom row first.
inline std::vector<uint8_t> Rows24(const std::vector<uint32_t>& px, int width, int height)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = px[std::size_t(y) * width + x];
            out.push_back(c & 0xFF);
            out.push_back((c >> 8) & 0xFF);
            out.push_back((c >> 16) & 0xFF);
        }
        // Testing the total size works because every earlier row ended on a multiple of four: five
        // pixels take 15 bytes and one zero.
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}
