// PNG through the platform's codec (libpng on Linux, the Windows Imaging Component on Windows).
#include "rlx/ImageFiles.h"

#include "platform/png.h"

#include <cstring>

namespace rlx {

bool DecodePng(const uint8_t* data, size_t size, Image& image, std::string& error)
{
    auto png = platform::decode_png(data, size, platform::PngLimits{32768, kMaxPixels}, &error);
    if (!png)
        return false;
    image.width = png->width();
    image.height = png->height();
    // The width is widened to size_t first, so the product is not formed in int.
    image.pixels.resize(size_t(image.width) * image.height);
    // Rows come from the codec one at a time, and each lands at y * width, so the pixels end up
    // packed with no gap between rows, at four bytes each.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() + size_t(y) * image.width, png->row32(y), size_t(image.width) * 4);
    return true;
}

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadPicture(path, bytes, error))
        return false;
    if (!DecodePng(bytes.data(), bytes.size(), image, error)) {
        // DecodePng sees only bytes and cannot say which file failed, so the name goes in front
        // here; a ReadPicture error is passed on as it came.
        error = PictureName(path) + ": " + error;
        return false;
    }
    return true;
}

bool WritePngRgb(const std::string& path, int width, int height, const uint32_t* pixels, std::string& error)
{
    return platform::write_png(path, XrgbView(width, height, pixels), &error);
}

} // namespace rlx
