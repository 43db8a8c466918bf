// GIF through giflib (the Linux build).
#include "rlx/ImageFiles.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <gif_lib.h>

namespace rlx {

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

struct MemoryInput {
    const uint8_t* data;
    size_t size, pos;
};

int ReadMemory(GifFileType* gif, GifByteType* to, int n)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    size_t take = std::min(size_t(n), in->size - in->pos);
    std::memcpy(to, in->data + in->pos, take);
    in->pos += take;
    return int(take);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

// Row order of an interlaced frame: every 8th from 0, every 8th from 4, every 4th from
// 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

bool DecodeGif(const uint8_t* data, size_t size, std::vector<Image>& frames, std::string& error, uint64_t maxPixels)
{
    // Frame by frame and row by row: a frame's descriptor may claim 65535 x 65535, and
    // only what lands on the canvas is kept.
    MemoryInput input{data, size, 0};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadMemory, &err));
    if (!gif) {
        error = GifError(err);
        return false;
    }
    int w = gif->SWidth, h = gif->SHeight;
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || uint64_t(w) * uint64_t(h) > maxPixels) {
        error = "no usable pictures";
        return false;
    }
    uint64_t pixels = 0;
    // Transparent and uncovered parts show black, as on the player's screen.
    std::vector<uint32_t> canvas(size_t(w) * h, 0xFF000000), saved;
    std::vector<GifPixelType> line;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    size_t first = frames.size();
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) {
            error = GifError(gif->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) {
                error = GifError(gif->Error);
                return false;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &gcb);
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) {
                    error = GifError(gif->Error);
                    return false;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK) {
            error = GifError(gif->Error);
            return false;
        }
        const GifImageDesc d = gif->Image;
        if (d.Width <= 0 || d.Height <= 0) {
            error = "a frame of no size";
            return false;
        }
        pixels += uint64_t(w) * uint64_t(h);
        if (pixels > maxPixels) {
            error = "more than " + std::to_string(maxPixels) + " pixels in all";
            return false;
        }
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            saved = canvas;
        line.resize(size_t(d.Width));
        for (int y : RowOrder(d.Height, d.Interlace)) {
            if (DGifGetLine(gif.get(), line.data(), d.Width) != GIF_OK) {
                error = GifError(gif->Error);
                return false;
            }
            int cy = d.Top + y;
            if (cy < 0 || cy >= h)
                continue;
            for (int x = 0; x < d.Width; ++x) {
                int cx = d.Left + x;
                if (cx < 0 || cx >= w || line[size_t(x)] == gcb.TransparentColor)
                    continue;
                canvas[size_t(cy) * w + cx] = MapColour(map, line[size_t(x)]);
            }
        }
        Image image;
        image.width = w;
        image.height = h;
        image.pixels = canvas;
        image.delayMs = gcb.DelayTime * 10;
        frames.push_back(std::move(image));
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, d.Top); y < std::min(h, d.Top + d.Height); ++y)
                for (int x = std::max(0, d.Left); x < std::min(w, d.Left + d.Width); ++x)
                    canvas[size_t(y) * w + x] = 0xFF000000;
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
        // A control block applies to the one frame that follows it.
        gcb = GraphicsControlBlock{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    if (frames.size() == first) {
        error = "no usable pictures";
        return false;
    }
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

} // namespace rlx
