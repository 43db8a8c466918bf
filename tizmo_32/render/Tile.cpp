/*
 * Converts between packed 8-bit bitmaps, read as little-endian bytes, and IndexedImage. Decoding
 * checks the header, the size and the colour table before it allocates an image, then copies plain
 * rows or replays the RLE8 codes. Encoding writes RLE8 and puts a header and a full palette in
 * front. Bottom-up lines are flipped with height - 1 - line, because IndexedImage starts at the
 * top.
 */
#include "render/Tile.h"

#include <algorithm>
#include <cstring>

namespace tizmo {

namespace {

// The top byte is widened before its shift, since a byte promoted to int could be shifted into the
// sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Returns false so that bool functions can return it directly; decode_dib runs it before a comma
// and returns nullopt instead. error may be null.
bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool decode_rle8(std::span<const uint8_t> data, IndexedImage& image, std::string* error)
{
    // x and the bottom-up line; pixels outside the image are dropped.
    long long x = 0, line = 0;
    // at never passes data.size(), so the unsigned subtractions below cannot wrap.
    size_t at = 0;
    auto put = [&](uint8_t index) {
        if (x >= 0 && x < image.width && line >= 0 && line < image.height)
            image.row(static_cast<int>(image.height - 1 - line))[x] = index;
        // x advances for dropped pixels too, so a run that crosses the right edge is clipped and
        // does not wrap onto the next line.
        ++x;
    };
    while (true) {
        if (data.size() - at < 2)
            return fail(error, "RLE8 data ends without an end-of-bitmap mark");
        uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++line;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (data.size() - at < 2)
                return fail(error, "RLE8 delta is cut off");
            x += data[at];
            line += data[at + 1];
            at += 2;
            break;
        default: { // absolute run, padded to an even length
            // The pad byte is skipped but not drawn: 5 pixels take 6 bytes.
            size_t padded = value + (value & 1u);
            if (data.size() - at < padded)
                return fail(error, "RLE8 absolute run is cut off");
            for (int i = 0; i < value; ++i)
                put(data[at + i]);
            at += padded;
            break;
        }
        }
        // line may equal the height, since data may end its last line with an end-of-line code
        // before the end mark. One line more is an error.
        if (line > image.height)
            return fail(error, "RLE8 data runs past the last line");
    }
}

std::optional<IndexedImage> decode_dib(std::span<const uint8_t> bytes, std::string* error)
{
    if (bytes.size() < 40)
        return fail(error, "bitmap header is cut off"), std::nullopt;
    const uint8_t* p = bytes.data();
    uint32_t header = le32(p);
    int32_t width = static_cast<int32_t>(le32(p + 4));
    int32_t height = static_cast<int32_t>(le32(p + 8));
    uint16_t planes = le16(p + 12), bits = le16(p + 14);
    uint32_t compression = le32(p + 16), image_size = le32(p + 20), colours = le32(p + 32);
    // With header no larger than the data, bytes.size() - at below cannot wrap.
    if (header < 40 || header > bytes.size())
        return fail(error, "bad bitmap header size"), std::nullopt;
    if (planes != 1 || bits != 8)
        return fail(error, "not an 8-bit bitmap"), std::nullopt;
    if (compression != kBiRgb && compression != kBiRle8)
        return fail(error, "unsupported bitmap compression"), std::nullopt;
    bool top_down = height < 0;
    // Widened before negating, because the lowest int32 has no positive counterpart in 32 bits.
    long long rows = top_down ? -static_cast<long long>(height) : height;
    if (width <= 0 || rows <= 0 || width > kMaxDibSide || rows > kMaxDibSide)
        return fail(error, "bitmap size out of range"), std::nullopt;
    if (top_down && compression == kBiRle8)
        return fail(error, "a compressed bitmap cannot be top-down"), std::nullopt;
    // Zero stands for the full table of 256. With a shorter table the remaining palette entries
    // stay 0, which is black.
    if (colours == 0)
        colours = 256;
    if (colours > 256)
        return fail(error, "too many colours"), std::nullopt;
    size_t at = header;
    if ((bytes.size() - at) / 4 < colours)
        return fail(error, "colour table is cut off"), std::nullopt;
    IndexedImage image(width, static_cast<int>(rows));
    for (uint32_t i = 0; i < colours; ++i, at += 4)
        image.palette[i] = static_cast<uint32_t>(p[at + 2]) << 16 | p[at + 1] << 8 | p[at];
    std::span<const uint8_t> bits_data = bytes.subspan(at);
    if (compression == kBiRle8) {
        // The header's size only ever shortens the data; zero or a size beyond the end means all
        // the remaining bytes.
        if (image_size != 0 && image_size < bits_data.size())
            bits_data = bits_data.first(image_size);
        if (!decode_rle8(bits_data, image, error))
            return std::nullopt;
        return image;
    }
    // Stored rows are padded to 4 bytes, so a width of 101 gives a stride of 104. Only width bytes
    // of each are copied.
    size_t stride = (static_cast<size_t>(width) + 3) & ~size_t(3);
    if (bits_data.size() / stride < static_cast<size_t>(rows))
        return fail(error, "bitmap rows are cut off"), std::nullopt;
    for (long long s = 0; s < rows; ++s) {
        int y = static_cast<int>(top_down ? s : rows - 1 - s);
        std::memcpy(image.row(y), bits_data.data() + s * stride, width);
    }
    return image;
}

std::vector<uint8_t> encode_rle8(const IndexedImage& image)
{
    std::vector<uint8_t> out;
    for (int line = 0; line < image.height; ++line) {
        const uint8_t* row = image.row(image.height - 1 - line);
        int x = 0;
        while (x < image.width) {
            int run = 1;
            // A count is a single byte, so longer runs are split at 255.
            while (x + run < image.width && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                out.push_back(static_cast<uint8_t>(run));
                out.push_back(row[x]);
                x += run;
                continue;
            }
            // Literal pixels up to the next run of two or more.
            int end = x;
            // The scan stops in front of a pixel equal to its right neighbour. The run at x was 1,
            // so end moves at least one pixel and the outer loop always advances. For 5 5 5 7 8 9
            // 9 the output is 3,5 then 1,7 1,8 then 2,9.
            while (end < image.width && end - x < 255 && !(end + 1 < image.width && row[end + 1] == row[end]))
                ++end;
            int n = end - x;
            // After a zero byte the values 0, 1 and 2 are escape codes, so one or two literals
            // must go out as runs of one.
            if (n < 3) {
                for (int i = 0; i < n; ++i) {
                    out.push_back(1);
                    out.push_back(row[x + i]);
                }
            } else {
                out.push_back(0);
                out.push_back(static_cast<uint8_t>(n));
                out.insert(out.end(), row + x, row + end);
                if (n & 1)
                    out.push_back(0);
            }
            x = end;
        }
        // The last line gets no end-of-line code; the end-of-bitmap mark closes it.
        if (line + 1 < image.height) {
            out.push_back(0);
            out.push_back(0);
        }
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

std::vector<uint8_t> make_rle8_dib(const IndexedImage& image)
{
    // Encoded first because the header holds the compressed length. The pixel data then starts at
    // 40 + 256 * 4 = 1064.
    std::vector<uint8_t> bits = encode_rle8(image);
    std::vector<uint8_t> out;
    put32(out, 40);
    put32(out, static_cast<uint32_t>(image.width));
    put32(out, static_cast<uint32_t>(image.height));
    put16(out, 1);
    put16(out, 8);
    put32(out, kBiRle8);
    put32(out, static_cast<uint32_t>(bits.size()));
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 256);
    put32(out, 0);
    for (uint32_t c : image.palette) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(0);
    }
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

} // namespace tizmo
