#pragma once

// Inside the platform layer: blit into pixels that an Image does not own (an X
// shared-memory segment), so the X11 backend converts straight into what it sends.

#include "platform/image.h"

namespace platform {

struct BlitTarget {
    uint32_t* pixels = nullptr; // Xrgb32, top row first
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;  // bytes

    uint32_t* row32(int y) const { return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + y * stride); }
};

void blit_to(const ImageView& image, Rect src, const BlitTarget& target, Rect dst, bool smooth);

} // namespace platform
