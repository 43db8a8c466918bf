#include "platform/dib.h"

#include "platform/bytes.h"

#include <algorithm>

namespace platform {

namespace {

bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// The DIB at `dib` (offset `at` into `data`); pixels at bits_offset into `data`, or right
// after the colour table when it is 0.
bool parse(std::span<const uint8_t> data, size_t at, size_t bits_offset, const DibReadOptions& o, DibLayout& out,
           std::string* error)
{
    out = DibLayout {};
    if (data.size() - at < 4)
        return fail(error, "bitmap header is cut off");
    uint32_t header_size = le32(data.data() + at);
    if (header_size == kDibCoreHeaderSize)
        return fail(error, "old-style (OS/2 core) bitmap headers are not supported");
    if (header_size < kDibInfoHeaderSize || header_size > data.size() - at)
        return fail(error, "bitmap header is cut off or malformed");
    const BITMAPINFOHEADER h = read_info_header(data.data() + at);
    out.header = h;
    if (o.check_planes && h.biPlanes != 1)
        return fail(error, "the bitmap's plane count is not 1");
    int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (h.biWidth <= 0 || rows == 0 || h.biWidth > o.max_side || rows > o.max_side ||
        (o.max_pixels && int64_t(h.biWidth) * rows > o.max_pixels))
        return fail(error, "bitmap size is out of range");
    if (h.biBitCount > 63 || !(o.depths & dib_depth(h.biBitCount)))
        return fail(error, "unsupported bit depth");
    const uint32_t c = h.biCompression;
    const bool fields = c == BI_BITFIELDS || c == BI_ALPHABITFIELDS;
    if (c == BI_RLE8 ? !o.rle8 || h.biBitCount != 8
        : c == BI_RLE4 ? !o.rle4 || h.biBitCount != 4
        : fields ? !(c == BI_BITFIELDS ? o.bitfields : o.alpha_bitfields) || (h.biBitCount != 16 && h.biBitCount != 32)
                 : c != BI_RGB)
        return fail(error, "unsupported bitmap compression");
    out.top_down = h.biHeight < 0;
    if (out.top_down && out.rle())
        return fail(error, "a compressed bitmap cannot be top-down");
    if (out.top_down && !o.top_down)
        return fail(error, "top-down bitmaps are not supported here");
    out.width = h.biWidth;
    out.height = int(rows);

    // Masks: inside a larger header, or three (four) values right after a 40-byte one.
    size_t pos = at + header_size;
    if (fields) {
        const uint8_t* m;
        if (header_size >= 52) {
            m = data.data() + at + 40;
        } else {
            size_t n = c == BI_ALPHABITFIELDS ? 16 : 12;
            if (data.size() - pos < n)
                return fail(error, "bitmap colour masks are cut off");
            m = data.data() + pos;
            pos += n;
        }
        out.has_masks = true;
        for (int i = 0; i < 3; ++i)
            out.masks[i] = le32(m + 4 * i);
    }

    uint64_t entries = 0;
    if (h.biBitCount <= 8) {
        uint64_t most = uint64_t(1) << h.biBitCount;
        entries = h.biClrUsed == 0 ? most : h.biClrUsed;
        if (entries > most) {
            if (o.clamp_table)
                entries = most;
            else if (entries > 256)
                return fail(error, "bitmap colour table is too large");
        }
    } else if (o.table_above_8_bits) {
        entries = h.biClrUsed;
    }
    if ((data.size() - pos) / 4 < entries)
        return fail(error, "bitmap colour table is cut off");
    out.table_count = uint32_t(entries);
    out.table = data.subspan(pos, size_t(entries) * 4);
    pos += size_t(entries) * 4;

    if (bits_offset)
        pos = bits_offset;
    if (pos > data.size())
        return fail(error, "bitmap pixel data are missing");
    out.bits = data.subspan(pos);
    out.stride = size_t(dib_row_bytes(h.biBitCount, h.biWidth));
    if (!out.rle() && out.bits.size() / std::max<size_t>(out.stride, 1) < size_t(rows))
        return fail(error, "bitmap pixel data are cut off");
    return true;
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
    uint8_t get(uint32_t v) const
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

} // namespace

BITMAPINFOHEADER read_info_header(const uint8_t* p)
{
    BITMAPINFOHEADER h;
    h.biSize = le32(p);
    h.biWidth = int32_t(le32(p + 4));
    h.biHeight = int32_t(le32(p + 8));
    h.biPlanes = le16(p + 12);
    h.biBitCount = le16(p + 14);
    h.biCompression = le32(p + 16);
    h.biSizeImage = le32(p + 20);
    h.biXPelsPerMeter = int32_t(le32(p + 24));
    h.biYPelsPerMeter = int32_t(le32(p + 28));
    h.biClrUsed = le32(p + 32);
    h.biClrImportant = le32(p + 36);
    return h;
}

void store_info_header(uint8_t* p, const BITMAPINFOHEADER& h)
{
    store_le32(p, h.biSize);
    store_le32(p + 4, uint32_t(h.biWidth));
    store_le32(p + 8, uint32_t(h.biHeight));
    store_le16(p + 12, h.biPlanes);
    store_le16(p + 14, h.biBitCount);
    store_le32(p + 16, h.biCompression);
    store_le32(p + 20, h.biSizeImage);
    store_le32(p + 24, uint32_t(h.biXPelsPerMeter));
    store_le32(p + 28, uint32_t(h.biYPelsPerMeter));
    store_le32(p + 32, h.biClrUsed);
    store_le32(p + 36, h.biClrImportant);
}

void put_info_header(std::vector<uint8_t>& out, const BITMAPINFOHEADER& h)
{
    size_t at = out.size();
    out.resize(at + kDibInfoHeaderSize);
    store_info_header(out.data() + at, h);
}

void put_file_header(std::vector<uint8_t>& out, uint32_t file_size, uint32_t bits_offset)
{
    out.push_back('B');
    out.push_back('M');
    put_le32(out, file_size);
    put_le32(out, 0);
    put_le32(out, bits_offset);
}

bool parse_bmp_file(std::span<const uint8_t> file, const DibReadOptions& options, DibLayout& out,
                    std::string* error)
{
    if (file.size() < kDibFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M')
        return fail(error, "not a bitmap file (no \"BM\" header)");
    return parse(file, kDibFileHeaderSize, le32(file.data() + 10), options, out, error);
}

bool parse_packed_dib(std::span<const uint8_t> dib, const DibReadOptions& options, DibLayout& out,
                      std::string* error)
{
    return parse(dib, 0, 0, options, out, error);
}

RleEnd expand_rle(std::span<const uint8_t> data, bool four, uint8_t* bottom, ptrdiff_t stride, int width,
                  int height, bool stop_after_rows, uint8_t* written)
{
    // Runs of (count, index), or 0 followed by an escape; x and the row from the bottom
    // are wide enough that no run of deltas overflows them.
    int64_t x = 0, y = 0;
    size_t at = 0;
    auto put = [&](uint8_t index) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            bottom[y * stride + x] = index;
            if (written)
                written[y * stride + x] = 1;
        }
        ++x;
    };
    while (true) {
        if (stop_after_rows && y >= height)
            return RleEnd::RowsDone;
        if (data.size() - at < 2)
            return RleEnd::Truncated;
        uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count) {
            uint8_t a = four ? value >> 4 : value, b = four ? value & 0xF : value;
            for (int i = 0; i < count; ++i)
                put((i & 1) ? b : a);
        } else if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return RleEnd::EndMark;
        } else if (value == 2) { // delta
            if (data.size() - at < 2)
                return RleEnd::Truncated;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else { // `value` pixels as they are, padded to a 16-bit boundary
            size_t bytes = four ? (value + 1u) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            size_t have = std::min(bytes, data.size() - at);
            for (int i = 0; i < value && size_t(four ? i / 2 : i) < have; ++i) {
                uint8_t byte = data[at + (four ? i / 2 : i)];
                put(four ? ((i & 1) ? byte & 0xF : byte >> 4) : byte);
            }
            if (data.size() - at < padded)
                return RleEnd::Truncated;
            at += padded;
        }
        if (!stop_after_rows && y > height)
            return RleEnd::PastEnd;
    }
}

std::vector<uint8_t> encode_rle8(const uint8_t* bottom, ptrdiff_t stride, int width, int height)
{
    std::vector<uint8_t> out;
    for (int line = 0; line < height; ++line) {
        const uint8_t* row = bottom + line * stride;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                out.push_back(static_cast<uint8_t>(run));
                out.push_back(row[x]);
                x += run;
                continue;
            }
            // Literal pixels up to the next run of two or more.
            int end = x;
            while (end < width && end - x < 255 && !(end + 1 < width && row[end + 1] == row[end]))
                ++end;
            int n = end - x;
            if (n < 3) {
                // One- and two-pixel stretches are shorter as runs of one.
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
        if (line + 1 < height) {
            out.push_back(0);
            out.push_back(0);
        }
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

bool dib_to_bgrx(const DibLayout& dib, int keep_width, int keep_height, std::vector<uint8_t>& out,
                 std::string* error)
{
    const int w = std::min(dib.width, keep_width), h = std::min(dib.height, keep_height);
    const int bits = dib.header.biBitCount;
    out.assign(size_t(w) * h * 4, 0);
    auto index = [&](uint8_t* p, uint32_t i) {
        uint32_t c = dib.colour(i);
        p[0] = c & 0xFF;
        p[1] = (c >> 8) & 0xFF;
        p[2] = (c >> 16) & 0xFF;
    };
    if (dib.rle()) {
        std::vector<uint8_t> indices(size_t(w) * h, 0), written(indices.size(), 0);
        RleEnd end = expand_rle(dib.bits, dib.header.biCompression == BI_RLE4, indices.data(), w, w, h, true,
                                written.data());
        if (end == RleEnd::Truncated)
            return fail(error, "compressed bitmap data end early");
        // Pixels that no code reaches (skipped by deltas and line ends) stay black.
        for (size_t i = 0; i < indices.size(); ++i)
            if (written[i])
                index(&out[i * 4], indices[i]);
        return true;
    }
    Channel red, green, blue;
    if (dib.has_masks) {
        red = Channel(dib.masks[0]);
        green = Channel(dib.masks[1]);
        blue = Channel(dib.masks[2]);
    } else if (bits == 16) {
        red = Channel(0x7C00);
        green = Channel(0x03E0);
        blue = Channel(0x001F);
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = dib.row(y);
        uint8_t* d = &out[size_t(y) * w * 4];
        for (int x = 0; x < w; ++x, d += 4) {
            switch (bits) {
            case 1: index(d, (row[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: index(d, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
            case 8: index(d, row[x]); break;
            case 24: std::copy_n(row + x * 3, 3, d); break;
            case 16:
            case 32: {
                if (bits == 32 && !dib.has_masks) {
                    std::copy_n(row + x * 4, 3, d);
                    break;
                }
                uint32_t v = bits == 16 ? le16(row + x * 2) : le32(row + x * 4);
                d[0] = blue.get(v);
                d[1] = green.get(v);
                d[2] = red.get(v);
                break;
            }
            }
        }
    }
    return true;
}

} // namespace platform
