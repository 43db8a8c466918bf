// Pattern tiles: packed device-independent bitmaps (40-byte header, colour table,
// 8-bit pixels, usually RLE8-compressed) decoded into plain 8-bit images.
#pragma once

#include "platform/dib.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tizmo {

// 8 bits per pixel, rows top-down and tightly packed, 256 colours 0x00RRGGBB.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> palette {};

    IndexedImage() = default;
    IndexedImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

constexpr int kBiRgb = platform::BI_RGB;
constexpr int kBiRle8 = platform::BI_RLE8;
constexpr int kMaxDibSide = 4096; // tiles are 100 x 100; this bounds what a bad header can allocate

// Decodes a packed DIB of 8 bits per pixel, uncompressed or RLE8. nullopt, with the
// reason in *error, for anything malformed or truncated.
std::optional<IndexedImage> decode_dib(std::span<const uint8_t> bytes, std::string* error);

// Decodes RLE8 data into `image` (already sized), bottom-up as bitmaps store it.
bool decode_rle8(std::span<const uint8_t> data, IndexedImage& image, std::string* error);

// Encodes rows (top-down) as RLE8 data, bottom-up, ending with the end-of-bitmap mark.
std::vector<uint8_t> encode_rle8(const IndexedImage& image);

// A packed DIB (header, colour table, RLE8 bits) for `image`.
std::vector<uint8_t> make_rle8_dib(const IndexedImage& image);

// The built-in tiles, resources 1001 to 1006; empty when there is no such resource.
std::span<const uint8_t> tile_resource(int id);
constexpr int kFirstTile = 1001;
constexpr int kTileCount = 6;

// Loads and decodes a built-in tile.
std::optional<IndexedImage> load_tile(int id, std::string* error);

} // namespace tizmo
