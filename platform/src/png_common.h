#pragma once
// What both PNG codecs (libpng on Linux, the Windows Imaging Component on Windows) check
// of a file before the codec sees it, so that both refuse the same files the same way.

#include "platform/png.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::png_common {

// The PNG signature, then no chunk that claims more bytes than the file holds (a codec
// may reserve a chunk's declared length before it finds the data missing). With
// `critical_crcs`, a critical chunk (IHDR, PLTE, IDAT) whose CRC is wrong is refused too,
// as libpng refuses it, for a codec that does not look.
bool check_chunks(const uint8_t* data, size_t size, std::string* why, bool critical_crcs = false);

// Why a picture of this size is not taken, or empty when it is.
std::string size_refusal(uint32_t width, uint32_t height, const PngLimits& limits);

// PNG's numbers: 32 bits, most significant byte first.
inline uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace platform::png_common
