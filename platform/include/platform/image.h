#pragma once

#include "platform/geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Colours here are 0x00RRGGBB (Argb32: 0xAARRGGBB), the order X11 true-colour visuals use.
enum class PixelFormat {
    Indexed8, // one byte per pixel, an index into a 256-entry palette
    Xrgb32,   // one uint32_t per pixel, 0x00RRGGBB
    Argb32,   // one uint32_t per pixel, 0xAARRGGBB (images read from files)
};

// A non-owning look at pixels somebody else keeps. `pixels` points at the top row;
// `stride` is the byte distance from one row to the next one down, negative for
// bottom-up buffers such as DIBs.
struct ImageView {
    PixelFormat format = PixelFormat::Xrgb32;
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    const uint32_t* palette = nullptr; // 256 entries, for Indexed8

    const uint8_t* row(int y) const { return pixels + y * stride; }
    // The pixel as 0x00RRGGBB (alpha dropped), whatever the format.
    uint32_t rgb(int x, int y) const;
};

// An owning image, rows top-down and tightly packed.
class Image {
public:
    Image() = default;
    Image(int width, int height, PixelFormat format);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    std::ptrdiff_t stride() const { return m_stride; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }

    uint8_t* row(int y) { return m_data.data() + y * m_stride; }
    const uint8_t* row(int y) const { return m_data.data() + y * m_stride; }
    uint32_t* row32(int y) { return reinterpret_cast<uint32_t*>(row(y)); }
    const uint32_t* row32(int y) const { return reinterpret_cast<const uint32_t*>(row(y)); }
    uint8_t* data() { return m_data.data(); }
    const uint8_t* data() const { return m_data.data(); }

    std::array<uint32_t, 256>& palette() { return m_palette; }
    const std::array<uint32_t, 256>& palette() const { return m_palette; }

    ImageView view() const;

private:
    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::Xrgb32;
    std::ptrdiff_t m_stride = 0;
    std::vector<uint8_t> m_data;
    std::array<uint32_t, 256> m_palette {};
};

// Copies `src` of `image` onto `dst` of `target` (an Xrgb32 image), converting through
// the palette, stretching when the sizes differ (nearest pixel, or a box filter when
// `smooth`), mirroring when dst.width is negative, and clipping to both images.
// A mirrored rectangle covers dst.x + dst.width + 1 .. dst.x (dst.x is its right-most
// column, where the source's left column lands), as StretchDIBits counts it; a negative
// dst.height flips the same way. Nearest sampling takes source pixel i * src / dst.
// The windows' blits use this too, so headless windows show what X11 windows show.
void blit(const ImageView& image, Rect src, Image& target, Rect dst, bool smooth = false);

} // namespace platform
