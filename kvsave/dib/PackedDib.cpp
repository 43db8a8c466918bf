/*
 * Reads, builds and describes packed images: one byte block holding a header, an optional colour
 * table and the pixel rows. The functions share no state; each works out sizes and positions from
 * the header in the block it is given, and an empty block is the sign of failure. ReadDibFile
 * passes a file's bytes to ReadDibBytes, which normalises them to a 40-byte header and expands
 * run-length pixels, and DibToFileBytes puts a file header back in front. The size and palette
 * queries also understand the older 12-byte header with its 16-bit fields and three-byte colours.
 */
#include "dib/PackedDib.h"

#include "dib/Halftone.h"
#include "platform/bytes.h"
#include "platform/file.h"

#include <algorithm>
#include <cstring>

namespace kvsave {

namespace {

constexpr uint64_t kMaxBlock = uint64_t(1) << 31;
constexpr int kMaxSide = 16384;
// 2^25 is 33,554,432 pixels, as in 16384 x 2048, so a picture can keep within kMaxSide on both
// sides and still be too large.
constexpr int64_t kMaxPixels = int64_t(1) << 25;

using platform::le16;
using platform::le32;

// A count given in the header wins at every depth, so even a 24-bit image can have a table. It is
// capped to stay positive as an int.
int ColorsForBits(int bits, uint32_t clrUsed)
{
    if (clrUsed != 0)
        return int(std::min<uint32_t>(clrUsed, 0x7FFFFFFF));
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// The standard 16-colour set the table of a new image is filled with.
const RgbQuad kStandard16[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// The false result lets a caller report and return in one statement; those that return a block
// drop it with the comma operator.
bool SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

BitmapInfoHeader ReadInfoHeader(const DibBlock& block)
{
    BitmapInfoHeader h{};
    // Cleared by hand so that a block too short for a header reads as biSize 0, not as a valid
    // header of an empty image.
    h.biSize = 0;
    h.biPlanes = 0;
    if (block.size() >= sizeof h)
        h = platform::read_info_header(block.data());
    return h;
}

void WriteInfoHeader(DibBlock& block, const BitmapInfoHeader& h)
{
    // Growing the block may move its bytes, so pointers taken into a block shorter than a header
    // do not survive this call.
    if (block.size() < sizeof h)
        block.resize(sizeof h);
    platform::store_info_header(block.data(), h);
}

// The test is for a size other than 40, not for 12 itself. A block under four bytes counts as not
// core and then reads as a zero size through ReadInfoHeader.
bool IsCoreHeader(const DibBlock& block)
{
    return block.size() >= 4 && le32(block.data()) != kInfoHeaderSize;
}

int DibWidth(const DibBlock& block)
{
    if (IsCoreHeader(block))
        return block.size() >= kCoreHeaderSize ? le16(block.data() + 4) : 0;
    return ReadInfoHeader(block).biWidth;
}

int DibHeight(const DibBlock& block)
{
    if (IsCoreHeader(block))
        return block.size() >= kCoreHeaderSize ? le16(block.data() + 6) : 0;
    return ReadInfoHeader(block).biHeight;
}

int DibBitCount(const DibBlock& block)
{
    if (IsCoreHeader(block))
        return block.size() >= kCoreHeaderSize ? le16(block.data() + 10) : 0;
    return ReadInfoHeader(block).biBitCount;
}

int DibNumColors(const DibBlock& block)
{
    // The 12-byte header has no colour count, so the depth alone decides.
    if (IsCoreHeader(block))
        return ColorsForBits(DibBitCount(block), 0);
    BitmapInfoHeader h = ReadInfoHeader(block);
    return ColorsForBits(h.biBitCount, h.biClrUsed);
}

uint16_t DibPaletteSize(const DibBlock& block)
{
    return uint16_t(DibNumColors(block) * (IsCoreHeader(block) ? 3 : 4));
}

int DibRowSize(int bitCount, int width)
{
    // Rounds the bits up to whole 32-bit words. Five pixels at 24 bits are 120 bits, which makes 4
    // words or 16 bytes.
    return int(((int64_t(bitCount) * width + 31) / 32) * 4);
}

uint64_t DibPackedSize(const BitmapInfoHeader& h)
{
    // CDIB::Serialize takes this 0 as a size it cannot use and stores the whole block instead.
    if (h.biWidth < 0 || h.biHeight < 0)
        return 0;
    uint64_t colors = uint64_t(ColorsForBits(h.biBitCount, h.biClrUsed));
    uint64_t row = ((uint64_t(h.biBitCount) * uint64_t(h.biWidth) + 31) / 32) * 4;
    return kInfoHeaderSize + colors * 4 + row * uint64_t(h.biHeight);
}

DibBlock CreateDib(int width, int height, int bits)
{
    if (width < 0 || height < 0)
        return {};
    // The depth is rounded up to the next one supported, so 5 becomes 8; above 24 it falls back to
    // 4.
    if (bits <= 1)
        bits = 1;
    else if (bits <= 4)
        bits = 4;
    else if (bits <= 8)
        bits = 8;
    else if (bits <= 24)
        bits = 24;
    else
        bits = 4;
    BitmapInfoHeader h{};
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = uint16_t(bits);
    h.biClrUsed = uint32_t(ColorsForBits(bits, 0));
    uint64_t size = DibPackedSize(h);
    // Tested before the allocation. A width or height of 0 is accepted and gives a header and
    // table without pixels.
    if (size > kMaxBlock)
        return {};
    DibBlock block(size, 0);
    WriteInfoHeader(block, h);
    auto* table = reinterpret_cast<RgbQuad*>(block.data() + kInfoHeaderSize);
    // The 16 colours repeat through a 256-entry table, so entry 17 equals entry 1. A 1-bit image
    // keeps two black entries, and 24 bits has no table to fill.
    if (h.biClrUsed >= 16)
        for (uint32_t i = 0; i < h.biClrUsed; ++i)
            table[i] = kStandard16[i % 16];
    return block;
}

Palette CreateDibPalette(const DibBlock& block)
{
    int colors = DibNumColors(block);
    bool core = IsCoreHeader(block);
    size_t headerSize = core ? kCoreHeaderSize : kInfoHeaderSize;
    size_t entrySize = core ? 3 : 4;
    if (colors <= 0 || block.size() < headerSize)
        return {};
    // The header may claim more colours than there are bytes. With a claim of 256 and 64 bytes
    // after a 40-byte header, 16 entries are returned.
    size_t available = (block.size() - headerSize) / entrySize;
    size_t count = std::min<size_t>(size_t(colors), available);
    Palette palette(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = block.data() + headerSize + i * entrySize;
        palette[i] = PaletteEntry{e[2], e[1], e[0], 0};
    }
    return palette;
}

void FillDibColorTable(DibBlock& block, const Palette* palette, int mode)
{
    if (block.size() < kInfoHeaderSize || IsCoreHeader(block))
        return;
    BitmapInfoHeader h = ReadInfoHeader(block);
    int count = DibNumColors(block);
    // Under BI_BITFIELDS three entries are taken to be the colour masks, which must not be
    // overwritten with colours.
    if (count == 3 && h.biCompression == BI_BITFIELDS)
        count = 0;
    size_t room = (block.size() - kInfoHeaderSize) / 4;
    count = int(std::min<size_t>(size_t(std::max(count, 0)), room));
    if (count == 0)
        return;
    uint8_t* table = block.data() + kInfoHeaderSize;
    // Each index takes two bytes, low byte first: 300 is written as 0x2C, 0x01.
    if (mode == 1) {
        // Palette-relative: 16-bit indices in the table's bytes.
        for (int i = 0; i < count; ++i) {
            table[i * 2] = uint8_t(i & 0xFF);
            table[i * 2 + 1] = uint8_t(i >> 8);
        }
        return;
    }
    Palette stock;
    if (!palette) {
        // The stock default palette: the twenty reserved system colours.
        const auto& ht = HalftoneEntries();
        stock.assign(ht.begin(), ht.begin() + 10);
        stock.insert(stock.end(), ht.end() - 10, ht.end());
        palette = &stock;
    }
    // Entries past the end of the palette keep their old colours; with the stock palette that is
    // everything from entry 20 on.
    size_t n = std::min<size_t>({size_t(count), palette->size(), size_t(256)});
    for (size_t i = 0; i < n; ++i) {
        const PaletteEntry& e = (*palette)[i];
        table[i * 4 + 0] = e.peBlue;
        table[i * 4 + 1] = e.peGreen;
        table[i * 4 + 2] = e.peRed;
        table[i * 4 + 3] = 0;
    }
}

DibBlock ReadDibBytes(const uint8_t* data, size_t size, std::string* error)
{
    // Far beyond any screen; a run-length file of a few bytes cannot make us expand gigabytes.
    platform::DibReadOptions accept;
    accept.rle8 = accept.bitfields = accept.top_down = true;
    accept.check_planes = false;
    accept.max_side = kMaxSide;
    accept.max_pixels = kMaxPixels;
    accept.clamp_table = false;
    accept.table_above_8_bits = true;
    platform::DibLayout dib;
    if (!platform::parse_bmp_file({data, size}, accept, dib, error))
        return DibBlock{};
    BitmapInfoHeader h = dib.header;
    h.biSize = kInfoHeaderSize;
    // A top-down file states its height as a negative number. The block carries dib.height
    // instead, because DibPackedSize answers 0 for a negative one.
    h.biHeight = dib.height;
    h.biClrUsed = dib.table_count;
    const size_t rowSize = dib.stride;
    const uint64_t bitsSize = uint64_t(rowSize) * dib.height;
    // Three four-byte masks sit between the header and the colour table, so they push the table
    // and the pixels 12 bytes further on.
    const size_t masks = dib.has_masks ? 12 : 0;
    const size_t head = kInfoHeaderSize + masks + dib.table.size();
    if (head + bitsSize > kMaxBlock)
        return SetError(error, "bitmap is too large"), DibBlock{};
    const bool rle8 = dib.rle();
    // The pixels are expanded below, so the header must say uncompressed and give the expanded
    // size, or a reader would decode them a second time.
    if (rle8) {
        h.biCompression = BI_RGB;
        h.biSizeImage = uint32_t(bitsSize);
    } else if (h.biSizeImage == 0) {
        h.biSizeImage = uint32_t(bitsSize);
    }
    DibBlock block(head + bitsSize, 0);
    uint8_t* at = block.data() + kInfoHeaderSize;
    for (size_t i = 0; i < masks / 4; ++i, at += 4)
        platform::store_le32(at, dib.masks[i]);
    if (!dib.table.empty())
        std::memcpy(at, dib.table.data(), dib.table.size());
    uint8_t* bits = block.data() + head;
    if (rle8) {
        // Runs cut short leave the rest of the picture at index 0.
        platform::expand_rle(dib.bits, false, bits, ptrdiff_t(rowSize), dib.width, dib.height, true);
    } else {
        for (int y = 0; y < dib.height; ++y)
            std::memcpy(bits + size_t(y) * rowSize, dib.row(y), rowSize);
    }
    WriteInfoHeader(block, h);
    return block;
}

DibBlock ReadDibFile(const std::string& path, std::string* error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    // A missing file and a failed read get different messages, and the second adds the reason.
    // Both return an empty block, which CDIB::LoadFile reports as false.
    switch (platform::read_file(platform::utf8_path(path), platform::kPictureFileLimit, &bytes, &why)) {
    case platform::ReadResult::Ok:
        return ReadDibBytes(bytes.data(), bytes.size(), error);
    case platform::ReadResult::Missing:
        return SetError(error, "cannot open the file"), DibBlock{};
    case platform::ReadResult::Failed:
        break;
    }
    return SetError(error, "cannot read the file: " + why), DibBlock{};
}

std::vector<uint8_t> DibToFileBytes(const DibBlock& block)
{
    BitmapInfoHeader h = ReadInfoHeader(block);
    size_t masks = h.biCompression == BI_BITFIELDS ? 12 : 0;
    // Expects a 40-byte header in the block. An 8-bit image with a full table has its pixels at 14
    // + 40 + 1,024 = 1,078.
    uint32_t offBits = uint32_t(14 + kInfoHeaderSize + masks + DibPaletteSize(block));
    uint32_t fileSize = uint32_t(14 + block.size());
    std::vector<uint8_t> out;
    out.reserve(fileSize);
    platform::put_file_header(out, fileSize, offBits);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

} // namespace kvsave
