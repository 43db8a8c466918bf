#pragma once
// Pictures for scenes: Windows bitmaps (1, 4, 8 or 24 bits, 8-bit run-length too) or PNG,
// as packed images of a depth the player converts.

#include "dib/PackedDib.h"

#include <string>

namespace kvpack {

// PNG pixels with alpha below 128 take this colour, so that a sprite whose bottom-left
// pixel is transparent gets all its transparent pixels keyed.
constexpr kvsave::Colorref kTransparentColour = 0xFF00FF;

// Empty block, and the reason in *error, when the file cannot be used.
kvsave::DibBlock LoadImageFile(const std::string& path, std::string* error);
kvsave::DibBlock LoadImageBytes(const std::vector<uint8_t>& bytes, std::string* error);

} // namespace kvpack
