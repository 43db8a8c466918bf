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

// The part of a target of `bounds` that a blit to `dst` covers (a mirrored dst counts
// from its right-most column, as blit_to does); empty when it misses the target.
inline Rect blit_covers(Rect dst, Size bounds)
{
    long long x0 = dst.width < 0 ? (long long)dst.x + dst.width + 1 : dst.x;
    long long y0 = dst.height < 0 ? (long long)dst.y + dst.height + 1 : dst.y;
    long long x1 = x0 + (dst.width < 0 ? -(long long)dst.width : dst.width);
    long long y1 = y0 + (dst.height < 0 ? -(long long)dst.height : dst.height);
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > bounds.width ? bounds.width : x1;
    y1 = y1 > bounds.height ? bounds.height : y1;
    if (x0 >= x1 || y0 >= y1)
        return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

} // namespace platform
