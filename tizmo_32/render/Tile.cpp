/*
 * Converts packed 8-bit bitmaps to top-down images and back. Decoding parses the header under the
 * limits set here, fills the palette, then either expands RLE8 data or copies plain rows. Encoding
 * compresses the pixels, then puts them behind a header and a full colour table. Bitmaps store the
 * bottom row first, so the RLE calls in both directions start at the image's last row and use a
 * negative stride.
 */
#include "render/Tile.h"

#include "platform/bytes.h"
#include "platform/dib.h"

#include <algorithm>
#include <cstring>

namespace tizmo {

namespace {

bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// The rows of `image` as the bitmap codec addresses them: bottom row first.
uint8_t* bottom_row(IndexedImage& image) { return image.row(image.height - 1); }

} // namespace

bool decode_rle8(std::span<const uint8_t> data, IndexedImage& image, std::string* error)
{
    // For a 100 x 100 image the first line lands at byte 9900, the next at 9800.
    switch (platform::expand_rle(data, false, bottom_row(image), -ptrdiff_t(image.width), image.width, image.height,
                                 false)) {
    case platform::RleEnd::EndMark:
    // Filling every row counts as success even without the end mark.
    case platform::RleEnd::RowsDone:
        return true;
    case platform::RleEnd::Truncated:
        return fail(error, "RLE8 data end without an end-of-bitmap mark");
    case platform::RleEnd::PastEnd:
        break;
    }
    return fail(error, "RLE8 data runs past the last line");
}

std::optional<IndexedImage> decode_dib(std::span<const uint8_t> bytes, std::string* error)
{
    platform::DibReadOptions accept;
    accept.depths = platform::dib_depth(8);
    accept.rle8 = accept.top_down = true;
    accept.max_side = kMaxDibSide;
    accept.clamp_table = false;
    platform::DibLayout dib;
    if (!platform::parse_packed_dib(bytes, accept, dib, error))
        return std::nullopt;
    IndexedImage image(dib.width, dib.height);
    for (uint32_t i = 0; i < dib.table_count; ++i)
        image.palette[i] = dib.colour(i);
    if (dib.rle()) {
        std::span<const uint8_t> bits = dib.bits;
        // A size of 0 sets no limit and one beyond the data is ignored, so this can only shorten
        // the span.
        if (dib.header.biSizeImage != 0 && dib.header.biSizeImage < bits.size())
            bits = bits.first(dib.header.biSizeImage);
        if (!decode_rle8(bits, image, error))
            return std::nullopt;
        return image;
    }
    // Copies just the width, which keeps row padding out of the tightly packed image.
    for (int y = 0; y < dib.height; ++y)
        std::memcpy(image.row(dib.height - 1 - y), dib.row(y), dib.width);
    return image;
}

std::vector<uint8_t> encode_rle8(const IndexedImage& image)
{
    return platform::encode_rle8(image.row(image.height - 1), -ptrdiff_t(image.width), image.width, image.height);
}

std::vector<uint8_t> make_rle8_dib(const IndexedImage& image)
{
    // Encoded first because the header records the compressed size.
    std::vector<uint8_t> bits = encode_rle8(image);
    platform::BITMAPINFOHEADER h;
    h.biWidth = image.width;
    h.biHeight = image.height;
    h.biBitCount = 8;
    h.biCompression = platform::BI_RLE8;
    h.biSizeImage = static_cast<uint32_t>(bits.size());
    h.biXPelsPerMeter = h.biYPelsPerMeter = 2835; // 72 dpi
    h.biClrUsed = 256;
    std::vector<uint8_t> out;
    platform::put_info_header(out, h);
    // Writes all 256 entries, as biClrUsed promises; the mask zeroes each entry's reserved fourth
    // byte.
    for (uint32_t c : image.palette)
        platform::put_le32(out, c & 0xFFFFFF);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

} // namespace tizmo
