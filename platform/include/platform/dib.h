#pragma once
// Windows bitmaps (device-independent bitmaps, DIBs): the one reader and writer of the
// format for every saver. A bitmap file is a 14-byte "BM" header in front of a packed
// DIB: the information header, the colour table (or the colour masks) and the pixel rows,
// bottom-up unless the height is negative. Each saver says what it accepts in
// DibReadOptions; what it makes of the pixels stays its own.
//
// The names follow Windows' own (BITMAPINFOHEADER, BI_RGB), as the files do, so this
// header is never included together with <windows.h>.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

constexpr uint32_t kDibFileHeaderSize = 14;
constexpr uint32_t kDibInfoHeaderSize = 40;
constexpr uint32_t kDibCoreHeaderSize = 12;

struct BITMAPINFOHEADER {
    uint32_t biSize = kDibInfoHeaderSize;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == kDibInfoHeaderSize);

// The 40 bytes at p, little-endian whatever the processor.
BITMAPINFOHEADER read_info_header(const uint8_t* p);
void store_info_header(uint8_t* p, const BITMAPINFOHEADER& h);
void put_info_header(std::vector<uint8_t>& out, const BITMAPINFOHEADER& h);
// The "BM" header of a file of file_size bytes whose pixels start at bits_offset.
void put_file_header(std::vector<uint8_t>& out, uint32_t file_size, uint32_t bits_offset);

// Bytes in one stored row: rows are padded to 32 bits.
inline int64_t dib_row_bytes(int bits, int64_t width) { return (int64_t(bits) * width + 31) / 32 * 4; }

constexpr uint64_t dib_depth(int bits) { return uint64_t(1) << bits; }
constexpr uint64_t kDibCommonDepths =
    dib_depth(1) | dib_depth(4) | dib_depth(8) | dib_depth(16) | dib_depth(24) | dib_depth(32);

// What a reader accepts. Anything else is refused with a reason.
struct DibReadOptions {
    uint64_t depths = kDibCommonDepths; // dib_depth(n) set: n bits per pixel
    bool rle8 = false;                  // BI_RLE8 (8 bits only)
    bool rle4 = false;                  // BI_RLE4 (4 bits only)
    bool bitfields = false;             // BI_BITFIELDS (16 and 32 bits)
    bool alpha_bitfields = false;       // BI_ALPHABITFIELDS (16 and 32 bits, alpha ignored)
    bool top_down = false;              // a negative height, uncompressed only
    bool check_planes = true;           // refuse biPlanes other than 1
    int max_side = 65535;
    int64_t max_pixels = 0;             // width x height; 0 for no bound beyond max_side
    // Up to 8 bits, a colour count above what the depth can index: true uses only the
    // entries the depth can index; false keeps them all, up to 256.
    bool clamp_table = true;
    // Above 8 bits, biClrUsed entries of a colour table (for palette devices) are read.
    bool table_above_8_bits = false;
};

// Where the parts of an accepted bitmap lie; the spans point into the bytes given.
struct DibLayout {
    BITMAPINFOHEADER header;        // as stored
    int width = 0;
    int height = 0;                 // positive, even for top-down rows
    bool top_down = false;
    bool has_masks = false;         // BI_BITFIELDS or BI_ALPHABITFIELDS
    uint32_t masks[3] = {};         // red, green, blue
    uint32_t table_count = 0;       // colour-table entries (4 bytes each, blue first)
    std::span<const uint8_t> table;
    std::span<const uint8_t> bits;  // from the first pixel byte to the end of the bytes
    size_t stride = 0;              // bytes per stored row

    bool rle() const { return header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4; }
    // Row y of an uncompressed bitmap, counted from the bottom of the picture.
    const uint8_t* row(int y) const
    {
        return bits.data() + (top_down ? size_t(height - 1 - y) : size_t(y)) * stride;
    }
    // Colour-table entry i as 0x00RRGGBB; 0 past the table.
    uint32_t colour(uint32_t i) const
    {
        if (i >= table_count)
            return 0;
        const uint8_t* e = table.data() + size_t(i) * 4;
        return uint32_t(e[2]) << 16 | e[1] << 8 | e[0];
    }
};

// A bitmap file: "BM" header, then a packed DIB whose pixels start at the file's offset
// (right after the colour table when it is 0).
bool parse_bmp_file(std::span<const uint8_t> file, const DibReadOptions& options, DibLayout& out,
                    std::string* error);
// A packed DIB: the pixels follow the colour table.
bool parse_packed_dib(std::span<const uint8_t> dib, const DibReadOptions& options, DibLayout& out,
                      std::string* error);

// How run-length data ended.
enum class RleEnd {
    EndMark,   // the end-of-bitmap code
    RowsDone,  // every row was reached (only with stop_after_rows)
    Truncated, // the data ran out inside or before a code
    PastEnd,   // a code moved below the last row (only without stop_after_rows)
};

// Expands BI_RLE8 (four false) or BI_RLE4 data into one byte per pixel. `bottom` is the
// bottom row; `stride` is the step from one row to the one above it (negative for
// top-down storage). Pixels outside width x height are dropped. With stop_after_rows,
// decoding ends as soon as the row counter reaches `height`; without it only the end
// code ends it, and a row counter above `height` is PastEnd. `written`, when given and
// addressed like `bottom`, gets a 1 for every pixel stored.
RleEnd expand_rle(std::span<const uint8_t> data, bool four, uint8_t* bottom, ptrdiff_t stride, int width,
                  int height, bool stop_after_rows, uint8_t* written = nullptr);

// BI_RLE8 data for one byte per pixel rows (same addressing as expand_rle), bottom row
// first, ending with the end-of-bitmap code.
std::vector<uint8_t> encode_rle8(const uint8_t* bottom, ptrdiff_t stride, int width, int height);

// The bottom-left keep_width x keep_height corner of an accepted bitmap as blue, green,
// red, 0 bytes, row 0 the bottom row. Indexed pixels go through the colour table, 16 and
// 32 bits through the masks (5-5-5 and plain blue-green-red without them). False with the
// reason for run-length data that end early.
bool dib_to_bgrx(const DibLayout& dib, int keep_width, int keep_height, std::vector<uint8_t>& out,
                 std::string* error);

} // namespace platform
