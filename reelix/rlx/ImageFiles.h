#pragma once

#include "platform/image.h"
// PNG and GIF files as 32-bit pixels: 0xAARRGGBB, rows top first.

#include <cstdint>
#include <string>
#include <vector>

namespace rlx {

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int delayMs = 0; // from a GIF frame, 0 when none
};

// The most pixels one PNG, or all frames of one GIF together, may have (1 GiB of pixels).
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// A file, or standard input for "-"; the error names it.
bool ReadPicture(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// The path, or "standard input" for "-".
std::string PictureName(const std::string& path);

bool ReadPng(const std::string& path, Image& image, std::string& error);
// The same from bytes in memory; the error does not name a file.
bool DecodePng(const uint8_t* data, size_t size, Image& image, std::string& error);
// Pixels whose low 24 bits are RGB, as a view for platform::write_png.
platform::ImageView XrgbView(int width, int height, const uint32_t* pixels);
// Writes the low 24 bits of each pixel as RGB, whole or not at all; the error names the file.
bool WritePngRgb(const std::string& path, int width, int height, const uint32_t* pixels, std::string& error);

// All frames of a GIF from bytes in memory, each composed onto the canvas as a viewer
// shows it, with at most maxPixels in the canvas and in all frames
// together: memory stays within about four bytes for each, twice over.
bool DecodeGif(const uint8_t* data, size_t size, std::vector<Image>& frames, std::string& error,
               uint64_t maxPixels = kMaxPixels);
// One 8-bit indexed frame as a GIF in memory (tests and benchmarks).
bool WriteGif(std::vector<uint8_t>& out, int width, int height, const uint8_t* indices,
              const std::vector<uint32_t>& xrgbColours, std::string& error);

// Reads frames from PNG or GIF files (or standard input for "-"), chosen by their first bytes.
bool ReadFrames(const std::string& path, std::vector<Image>& frames, std::string& error);

} // namespace rlx
