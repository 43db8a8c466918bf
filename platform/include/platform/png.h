#pragma once

#include "platform/image.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Writes any view as an 8-bit RGB PNG. On failure returns false and says why in *error.
bool write_png(const std::string& path, const ImageView& image, std::string* error);
// The same PNG in memory.
bool encode_png(const ImageView& image, std::vector<uint8_t>* bytes, std::string* error);

// Reads a PNG of any colour type and depth as an Argb32 image (palette images come back
// expanded). On failure returns nullopt and says why in *error.
std::optional<Image> read_png(const std::string& path, std::string* error);

} // namespace platform
