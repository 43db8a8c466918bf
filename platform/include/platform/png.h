#pragma once

#include "platform/file.h"
#include "platform/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Writes any view as an 8-bit RGB PNG, whole or not at all (an AtomicFileWriter). On
// failure returns false and says why in *error, naming the file once.
bool write_png(const std::string& path, const ImageView& image, std::string* error);
// The same through `file`, which this opens and leaves to be committed (or finished)
// by the caller; a failure abandons it.
bool write_png(AtomicFileWriter& file, const ImageView& image, std::string* error);
// The same PNG in memory.
bool encode_png(const ImageView& image, std::vector<uint8_t>* bytes, std::string* error);

// Reads a PNG of any colour type and depth as an Argb32 image (palette images come back
// expanded). On failure returns nullopt and says why in *error.
std::optional<Image> read_png(const std::string& path, std::string* error);

// The largest picture a caller takes: the header's size is checked against it before the
// pixels are allocated.
struct PngLimits {
    uint32_t side;
    uint64_t pixels;
};
// libpng keeps no ancillary chunk larger than this; its whole working memory stays within
// a few times this plus a few rows.
inline constexpr size_t kPngChunkLimit = size_t(1) << 20;

// The same from bytes in memory; the message names no file.
std::optional<Image> decode_png(const uint8_t* data, size_t size, const PngLimits& limits, std::string* error);

} // namespace platform
