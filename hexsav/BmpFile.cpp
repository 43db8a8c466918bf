#include "BmpFile.h"

#include "platform/file.h"

#include <algorithm>

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t mask = 0)
    {
        if (!mask)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    uint8_t Get(uint32_t v) const
    {
        if (!bits)
            return 0;
        uint32_t c = (v >> shift) & ((bits >= 32 ? 0 : (1u << bits)) - 1);
        if (bits >= 8)
            return static_cast<uint8_t>(c >> (bits - 8));
        // repeat the bits so that full scale is 255
        uint32_t r = 0;
        for (int have = 0; have < 8; have += bits)
            r = (r << bits) | c;
        return static_cast<uint8_t>(r >> ((8 + bits - 1) / bits * bits - 8));
    }
};

struct Writer {
    DecodedBitmap& out;
    void Put(int x, int y, const uint8_t* bgr)
    {
        if (x < 0 || y < 0 || x >= out.keptWidth || y >= out.keptHeight)
            return;
        uint8_t* p = &out.bgrx[(static_cast<size_t>(y) * out.keptWidth + x) * 4];
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
        p[3] = 0;
    }
};

} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedBitmap& out, std::string* error, int keep)
{
    if (size < 14 + 40)
        return Fail(error, "file too short for a bitmap");
    if (U16(data) != 0x4D42)
        return Fail(error, "not a bitmap (no \"BM\")");
    uint32_t offBits = U32(data + 10);
    const uint8_t* ih = data + 14;
    uint32_t headerSize = U32(ih);
    if (headerSize < 40)
        return Fail(error, "unsupported information header");
    if (headerSize > size - 14)
        return Fail(error, "information header runs past the end");
    int32_t width = static_cast<int32_t>(U32(ih + 4));
    int32_t rawHeight = static_cast<int32_t>(U32(ih + 8));
    uint16_t planes = U16(ih + 12);
    uint16_t bitCount = U16(ih + 14);
    uint32_t compression = U32(ih + 16);
    uint32_t clrUsed = U32(ih + 32);

    if (planes != 1)
        return Fail(error, "bitmap has more than one plane");
    if (width <= 0 || width > 65535 || rawHeight == 0 || rawHeight < -65535 || rawHeight > 65535)
        return Fail(error, "bad bitmap dimensions");
    bool topDown = rawHeight < 0;
    int height = topDown ? -rawHeight : rawHeight;

    bool indexed = bitCount == 1 || bitCount == 4 || bitCount == 8;
    if (!indexed && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail(error, "unsupported bit depth");
    bool fields = compression == kBitfields || compression == kAlphaBitfields;
    if (compression == kRle8 && bitCount != 8)
        return Fail(error, "RLE8 needs 8 bits");
    if (compression == kRle4 && bitCount != 4)
        return Fail(error, "RLE4 needs 4 bits");
    if (fields && bitCount != 16 && bitCount != 32)
        return Fail(error, "bit fields need 16 or 32 bits");
    if (compression != kRgb && compression != kRle8 && compression != kRle4 && !fields)
        return Fail(error, "unsupported compression");
    bool rle = compression == kRle8 || compression == kRle4;
    if (rle && topDown)
        return Fail(error, "compressed bitmaps cannot be top-down");

    // Masks: inside a V2+ header, or three (four) values right after a 40-byte one.
    size_t afterHeader = 14 + static_cast<size_t>(headerSize);
    Channel red, green, blue;
    if (fields) {
        const uint8_t* m;
        if (headerSize >= 52) {
            m = ih + 40;
        } else {
            size_t n = compression == kAlphaBitfields ? 16 : 12;
            if (afterHeader + n > size)
                return Fail(error, "bit-field masks run past the end");
            m = data + afterHeader;
            afterHeader += n;
        }
        red = Channel(U32(m));
        green = Channel(U32(m + 4));
        blue = Channel(U32(m + 8));
    } else if (bitCount == 16) {
        red = Channel(0x7C00);
        green = Channel(0x03E0);
        blue = Channel(0x001F);
    }

    uint32_t palette[256] = {};
    size_t paletteCount = 0;
    if (indexed) {
        size_t maxEntries = size_t(1) << bitCount;
        paletteCount = clrUsed == 0 || clrUsed > maxEntries ? maxEntries : clrUsed;
        if (afterHeader + paletteCount * 4 > size)
            return Fail(error, "colour table runs past the end");
        for (size_t i = 0; i < paletteCount; ++i)
            palette[i] = U32(data + afterHeader + i * 4);
    }
    // Some writers leave the offset 0; the pixels then follow the colour table.
    size_t pixelOffset = offBits ? offBits : afterHeader + paletteCount * 4;
    if (pixelOffset >= size)
        return Fail(error, "no pixel data");
    const uint8_t* bits = data + pixelOffset;
    size_t bitsSize = size - pixelOffset;

    out.width = width;
    out.height = height;
    out.keptWidth = std::min(width, keep);
    out.keptHeight = std::min(height, keep);
    out.bgrx.assign(static_cast<size_t>(out.keptWidth) * out.keptHeight * 4, 0);
    Writer w {out};

    auto indexColour = [&](uint32_t index, uint8_t* bgr) {
        uint32_t c = index < paletteCount ? palette[index] : 0;
        bgr[0] = c & 0xFF;
        bgr[1] = (c >> 8) & 0xFF;
        bgr[2] = (c >> 16) & 0xFF;
    };

    if (!rle) {
        size_t stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
        if (stride * static_cast<size_t>(height) > bitsSize)
            return Fail(error, "pixel data are short");
        for (int y = 0; y < out.keptHeight; ++y) {
            // y counts from the bottom of the picture
            size_t stored = topDown ? static_cast<size_t>(height - 1 - y) : static_cast<size_t>(y);
            const uint8_t* row = bits + stored * stride;
            for (int x = 0; x < out.keptWidth; ++x) {
                uint8_t bgr[3] = {0, 0, 0}; // the header check leaves no other bit count
                switch (bitCount) {
                case 1: indexColour((row[x >> 3] >> (7 - (x & 7))) & 1, bgr); break;
                case 4: indexColour((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF, bgr); break;
                case 8: indexColour(row[x], bgr); break;
                case 24: std::copy_n(row + x * 3, 3, bgr); break;
                case 16:
                case 32: {
                    uint32_t v = bitCount == 16 ? U16(row + x * 2) : U32(row + x * 4);
                    if (bitCount == 32 && !fields) {
                        std::copy_n(row + x * 4, 3, bgr);
                    } else {
                        bgr[0] = blue.Get(v);
                        bgr[1] = green.Get(v);
                        bgr[2] = red.Get(v);
                    }
                    break;
                }
                }
                w.Put(x, y, bgr);
            }
        }
        return true;
    }

    // Run-length codes: (count, index) runs, or 0 followed by an escape.
    bool four = compression == kRle4;
    size_t pos = 0;
    int x = 0, y = 0;
    auto need = [&](size_t n) { return pos + n <= bitsSize; };
    while (y < out.keptHeight) {
        if (!need(2))
            return Fail(error, "compressed data end without an end-of-bitmap code");
        uint8_t count = bits[pos], value = bits[pos + 1];
        pos += 2;
        if (count) {
            uint8_t a[3], b[3];
            indexColour(four ? value >> 4 : value, a);
            indexColour(four ? value & 0xF : value, b);
            for (int i = 0; i < count; ++i, ++x)
                w.Put(x, y, (i & 1) ? b : a);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (!need(2))
                return Fail(error, "compressed data end inside a delta");
            x += bits[pos];
            y += bits[pos + 1];
            pos += 2;
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            size_t bytes = four ? (value + 1u) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            if (!need(bytes))
                return Fail(error, "compressed data end inside a run");
            for (int i = 0; i < value; ++i, ++x) {
                uint8_t c[3];
                uint8_t byte = bits[pos + (four ? i / 2 : i)];
                indexColour(four ? ((i & 1) ? byte & 0xF : byte >> 4) : byte, c);
                w.Put(x, y, c);
            }
            pos += std::min(padded, bitsSize - pos);
        }
        if (x > 65535 * 2) // only deltas and runs push x; clamp to keep it in range
            x = 65535 * 2;
    }
    return true;
}

bool ReadBmpFile(const std::string& path, DecodedBitmap& out, std::string* error, int keep)
{
    std::vector<uint8_t> bytes;
    std::string why;
    // the path is UTF-8 text (on Windows a plain string would be taken in the ANSI code page)
    switch (platform::read_file(platform::utf8_path(path), platform::kPictureFileLimit, &bytes, &why)) {
    case platform::ReadResult::Ok:
        break;
    case platform::ReadResult::Missing:
        return Fail(error, "the bitmap path names no file");
    case platform::ReadResult::Failed:
        return Fail(error, "cannot read the bitmap file: " + why);
    }
    return DecodeBmp(bytes.data(), bytes.size(), out, error, keep);
}
