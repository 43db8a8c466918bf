/*
 * Reads the current context's pixels into a temporary buffer in one call, then copies them row by
 * row in reverse, because OpenGL delivers the bottom row first.
 */
#include "gl_pixels.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace platform {

Image read_gl_pixels(Size size)
{
    Image image(size.width, size.height, PixelFormat::Xrgb32);
    if (image.empty())
        return image;
    std::vector<uint32_t> rows(size_t(size.width) * size.height);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Row length 0 means rows lie exactly size.width pixels apart, as the copy assumes.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // BGRA with 8_8_8_8_REV packs each pixel as 0xAARRGGBB, the order of Xrgb32.
    glReadPixels(0, 0, size.width, size.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    for (int y = 0; y < size.height; ++y) {
        // With height 480, y = 0 takes source row 479.
        const uint32_t* src = rows.data() + size_t(size.height - 1 - y) * size.width;
        uint32_t* dst = image.row32(y);
        for (int x = 0; x < size.width; ++x)
            dst[x] = src[x] & 0xffffffu;
    }
    return image;
}

} // namespace platform
