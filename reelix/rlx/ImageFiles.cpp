#include "rlx/ImageFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>

#include <gif_lib.h>
#include <png.h>

#include "platform/file.h"
#include "platform/tool.h"

namespace rlx {

bool ReadPngBytes(const std::vector<uint8_t>& bytes, const std::string& name, Image& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = name + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_BGRA; // little-endian words 0xAARRGGBB
    if (png.width > 32768 || png.height > 32768) {
        png_image_free(&png);
        error = name + ": picture too large";
        return false;
    }
    image.width = int(png.width);
    image.height = int(png.height);
    image.pixels.assign(size_t(png.width) * png.height, 0);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        error = name + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image& image, std::string& error)
{
    std::vector<uint8_t> bytes;
    return ReadPicture(path, bytes, error) && ReadPngBytes(bytes, PictureName(path), image, error);
}

bool WritePngRgb(const std::string& path, int width, int height, const uint32_t* pixels, std::string& error)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        return false;
    }
    return true;
}

namespace {

uint32_t MapColour(const ColorMapObject* map, int index)
{
    if (!map || index < 0 || index >= map->ColorCount)
        return 0xFF000000;
    const GifColorType& c = map->Colors[index];
    return 0xFF000000 | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
}

// giflib has no text for some of its codes (a file that ends inside its header, say).
std::string GifError(int code)
{
    const char* text = GifErrorString(code);
    return text ? text : "not a readable GIF file";
}

} // namespace

namespace {

struct GifSource {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
};

int ReadFromSource(GifFileType* gif, GifByteType* out, int n)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    size_t count = std::min(size_t(n < 0 ? 0 : n), source->bytes.size() - source->at);
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
    return int(count);
}

} // namespace

bool ReadGifBytes(const std::vector<uint8_t>& bytes, const std::string& path, std::vector<Image>& frames,
                  std::string& error)
{
    int err = 0;
    GifSource source{bytes};
    GifFileType* gif = DGifOpen(&source, ReadFromSource, &err);
    if (!gif) {
        error = path + ": " + GifError(err);
        return false;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        error = path + ": " + GifError(gif->Error);
        DGifCloseFile(gif, &err);
        return false;
    }
    int w = gif->SWidth, h = gif->SHeight;
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || gif->ImageCount <= 0) {
        error = path + ": no usable pictures";
        DGifCloseFile(gif, &err);
        return false;
    }
    // Transparent and uncovered parts show black, as on the player's screen.
    std::vector<uint32_t> canvas(size_t(w) * h, 0xFF000000), saved;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = frame.ImageDesc;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            saved = canvas;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                int cx = d.Left + x, cy = d.Top + y;
                if (cx < 0 || cy < 0 || cx >= w || cy >= h)
                    continue;
                int index = frame.RasterBits[size_t(y) * d.Width + x];
                if (index == gcb.TransparentColor)
                    continue;
                canvas[size_t(cy) * w + cx] = MapColour(map, index);
            }
        }
        Image image;
        image.width = w;
        image.height = h;
        image.pixels = canvas;
        image.delayMs = gcb.DelayTime * 10;
        frames.push_back(std::move(image));
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    int cx = d.Left + x, cy = d.Top + y;
                    if (cx >= 0 && cy >= 0 && cx < w && cy < h)
                        canvas[size_t(cy) * w + cx] = 0xFF000000;
                }
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
    }
    DGifCloseFile(gif, &err);
    return true;
}

namespace {

int WriteToVector(GifFileType* gif, const GifByteType* data, int n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

} // namespace

bool WriteGif(std::vector<uint8_t>& out, int width, int height, const uint8_t* indices,
              const std::vector<uint32_t>& xrgbColours, std::string& error)
{
    int err = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &err);
    if (!gif) {
        error = GifError(err);
        return false;
    }
    int bits = 1;
    while ((1 << bits) < int(xrgbColours.size()) && bits < 8)
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (int i = 0; i < (1 << bits); ++i) {
        uint32_t c = i < int(xrgbColours.size()) ? xrgbColours[size_t(i)] : 0;
        map->Colors[i] = GifColorType{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    }
    bool ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices + size_t(y) * width), width) == GIF_OK;
    if (!ok)
        error = GifError(gif->Error);
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
        error = GifError(err);
        ok = false;
    }
    return ok;
}

bool ReadGif(const std::string& path, std::vector<Image>& frames, std::string& error)
{
    std::vector<uint8_t> bytes;
    return ReadPicture(path, bytes, error) && ReadGifBytes(bytes, PictureName(path), frames, error);
}

bool ReadPicture(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    if (platform::tool::is_standard_stream(path))
        return platform::tool::read_standard_input(platform::kPictureFileLimit, &bytes, &error);
    switch (platform::read_file(path, platform::kPictureFileLimit, &bytes, &error)) {
    case platform::ReadResult::Ok:
        return true;
    case platform::ReadResult::Missing:
        error = path + ": " + std::strerror(ENOENT);
        return false;
    case platform::ReadResult::Failed:
        break;
    }
    error = path + ": " + error;
    return false;
}

std::string PictureName(const std::string& path)
{
    return platform::tool::is_standard_stream(path) ? "standard input" : path;
}

bool ReadFrames(const std::string& path, std::vector<Image>& frames, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadPicture(path, bytes, error))
        return false;
    const std::string name = PictureName(path);
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "GIF", 3) == 0)
        return ReadGifBytes(bytes, name, frames, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0) {
        Image image;
        if (!ReadPngBytes(bytes, name, image, error))
            return false;
        frames.push_back(std::move(image));
        return true;
    }
    error = name + ": neither a PNG nor a GIF file";
    return false;
}

} // namespace rlx
