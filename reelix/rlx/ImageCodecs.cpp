// GIF through giflib (the Linux build).
#include "rlx/GifDecode.h"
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

// giflib has no text for some of its codes (a file that ends inside its header, say).
std::string GifError(int code)
{
    // GifErrorString gives null for a code it has no text for, and a std::string must not be built
    // from null.
    const char* text = GifErrorString(code);
    return text ? text : "not a readable GIF file";
}

} // namespace

namespace {

// A read position in the caller's bytes, which are not copied. pos never passes size, so size -
// pos in ReadMemory cannot wrap round.
struct MemoryInput {
    const uint8_t* data;
    size_t size, pos;
};

// The input callback giflib calls for its bytes. Near the end it hands over fewer than n, and
// giflib takes the short count as a read failure.
int ReadMemory(GifFileType* gif, GifByteType* to, int n)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    size_t take = std::min(size_t(n), in->size - in->pos);
    if (take == 0)
        return 0; // an empty file has no bytes, and its data pointer may be null
    std::memcpy(to, in->data + in->pos, take);
    in->pos += take;
    return int(take);
}

// Lets unique_ptr close the decoder on each way out of DecodeGif. The close error is dropped, as
// the result is settled by then.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

} // namespace

// Walks the records until the terminator: extensions set gcb, and an image is drawn through
// GifCanvas using it. Frames finished before an error stay in the vector, though the result is
// false.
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
    GifCanvas canvas;
    if (!canvas.Open(gif->SWidth, gif->SHeight, maxPixels, error))
        return false;
    std::vector<GifPixelType> line;
    // Frame holds only a pointer to this array, so it has to outlive the Row calls; it is refilled
    // for each image.
    uint32_t colours[256];
    GraphicsControlBlock gcb{};
    // A zeroed block would name index 0 as transparent and leave those pixels undrawn.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    // The vector may already hold pictures, so success is judged by growth from here.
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
            // giflib puts the length of the sub-block in block[0]; its data starts one byte later.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &gcb);
            // The remaining sub-blocks have to be read until giflib returns null, or the next
            // record would be looked for inside the extension.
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
        // A frame's own colour map goes before the global one. With neither, the count is 0 and
        // each drawn index shows black.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GifCanvas::Frame frame;
        frame.left = d.Left;
        frame.top = d.Top;
        frame.width = d.Width;
        frame.height = d.Height;
        frame.disposal = gcb.DisposalMode;
        frame.transparent = gcb.TransparentColor;
        frame.delayCs = gcb.DelayTime;
        frame.colours = colours;
        frame.colourCount = map ? std::min(map->ColorCount, 256) : 0;
        for (int i = 0; i < frame.colourCount; ++i) {
            const GifColorType& c = map->Colors[i];
            colours[i] = 0xFF000000 | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
        }
        // Counts the frame against the pixel limit before the line buffer is sized and rows are
        // decoded.
        if (!canvas.Begin(frame, error))
            return false;
        line.resize(size_t(d.Width));
        // Rows come in data order: an interlaced frame 10 high gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        // giflib writes the full width into line, and Row clips it.
        for (int y : GifRowOrder(d.Height, d.Interlace)) {
            if (DGifGetLine(gif.get(), line.data(), d.Width) != GIF_OK) {
                error = GifError(gif->Error);
                return false;
            }
            canvas.Row(y, line.data());
        }
        canvas.End(frames);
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

// The output callback; returning n tells giflib that the bytes were all taken.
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
    // The smallest width from 1 to 8 bits that holds the colours: 5 colours take 3 bits, a map of
    // 8 entries whose last 3 are black. Colours past 256 are left out.
    int bits = 1;
    while ((1 << bits) < int(xrgbColours.size()) && bits < 8)
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (int i = 0; i < (1 << bits); ++i) {
        uint32_t c = i < int(xrgbColours.size()) ? xrgbColours[size_t(i)] : 0;
        map->Colors[i] = GifColorType{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
    }
    // giflib keeps its own copy of the map, so ours is freed below. The image has no local map and
    // uses this one.
    bool ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices + size_t(y) * width), width) == GIF_OK;
    // Has to be read before EGifCloseFile, which frees gif.
    if (!ok)
        error = GifError(gif->Error);
    GifFreeMapObject(map);
    // Stands left of the && so that the close runs after a failure too; its error is reported only
    // if nothing failed earlier.
    if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
        error = GifError(err);
        ok = false;
    }
    return ok;
}

} // namespace rlx
