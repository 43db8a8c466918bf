/*
 * Turns the bytes of a BMP or PNG file into a packed DIB block, choosing the decoder by the
 * leading bytes and not by the file name. A BMP is parsed and then accepted or refused by its
 * depth and compression. A PNG is decoded to RGBA and rewritten at 4, 8 or 24 bits, whichever its
 * number of colours needs. An empty block is the sign of failure on the way up, with the reason in
 * the error string; the path is put in front of it only at the file level.
 */
#include "kvpack/ImageFile.h"

#include "kvpack/SaverFile.h"

#include "platform/png.h"

#include <cstring>
#include <map>

namespace kvpack {

using kvsave::BitmapInfoHeader;
using kvsave::DibBlock;

namespace {

DibBlock FromBmp(const std::vector<uint8_t>& bytes, std::string* error)
{
    // The checks below look at the block that comes back from the reader, not at the file's own
    // header, so they judge depth and compression as the rest of the program will see them.
    DibBlock block = kvsave::ReadDibBytes(bytes.data(), bytes.size(), error);
    if (block.empty())
        return {};
    BitmapInfoHeader h = kvsave::ReadInfoHeader(block);
    int bits = h.biBitCount;
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || h.biCompression != kvsave::BI_RGB) {
        *error = std::to_string(bits) + "-bit bitmaps" +
                 (h.biCompression != kvsave::BI_RGB ? std::string(" with bit fields") : std::string()) +
                 " are not supported; use 1, 4, 8 or 24 bits";
        return {};
    }
    return block;
}

// RGBA rows, top row first, into the smallest depth that holds their colours.
[[maybe_unused]] DibBlock FromRgba(const uint8_t* rgba, int w, int h)
{
    // The key is the colour and the value its palette index. Transparent pixels share one key, so
    // they take one palette entry however many colours lie under them.
    std::map<uint32_t, int> colours;
    auto colourAt = [&](int x, int y) -> uint32_t {
        const uint8_t* p = rgba + (size_t(y) * w + x) * 4;
        if (p[3] < 128)
            return kTransparentColour;
        return kvsave::RGB(p[0], p[1], p[2]);
    };
    // Counting stops at the 257th colour, since the answer is 24 bits from there on. With 256 or
    // fewer the scan has covered the whole picture, so the lookups further down find each colour.
    for (int y = 0; y < h && colours.size() <= 256; ++y)
        for (int x = 0; x < w && colours.size() <= 256; ++x)
            colours.emplace(colourAt(x, y), 0);
    // For example 3 colours give 4 bits, 17 give 8 and 257 give 24.
    int bits = colours.size() <= 16 ? 4 : colours.size() <= 256 ? 8 : 24;
    DibBlock block = kvsave::CreateDib(w, h, bits);
    if (block.empty())
        return {};
    size_t tableSize = 0;
    if (bits <= 8) {
        // Only the colours used; biClrUsed says how many.
        BitmapInfoHeader hd = kvsave::ReadInfoHeader(block);
        hd.biClrUsed = uint32_t(colours.size());
        tableSize = colours.size() * 4;
        int row = kvsave::DibRowSize(bits, w);
        // The block is rebuilt because a shorter colour table moves the pixels: they start at 40 +
        // 4 * colours. The zero fill matters too, as the 4-bit case ORs its pixels in and row
        // padding is not written later.
        block.assign(40 + tableSize + size_t(row) * h, 0);
        kvsave::WriteInfoHeader(block, hd);
        int i = 0;
        // Indices follow the map's order, which is ascending by colour value. The fourth byte of a
        // table entry stays zero.
        for (auto& [c, index] : colours) {
            index = i;
            uint8_t* e = block.data() + 40 + size_t(i) * 4;
            e[0] = kvsave::GetBValue(c);
            e[1] = kvsave::GetGValue(c);
            e[2] = kvsave::GetRValue(c);
            ++i;
        }
    }
    int row = kvsave::DibRowSize(bits, w);
    uint8_t* bitsStart = block.data() + 40 + tableSize;
    for (int y = 0; y < h; ++y) {
        uint8_t* out = bitsStart + size_t(h - 1 - y) * row; // bottom-up
        for (int x = 0; x < w; ++x) {
            uint32_t c = colourAt(x, y);
            if (bits == 24) {
                out[x * 3] = kvsave::GetBValue(c);
                out[x * 3 + 1] = kvsave::GetGValue(c);
                out[x * 3 + 2] = kvsave::GetRValue(c);
            } else if (bits == 8) {
                out[x] = uint8_t(colours[c]);
            } else {
                // Two pixels share a byte, the left one in the high half: x = 4 goes to the top
                // four bits of byte 2, x = 5 to the bottom four.
                out[x / 2] |= uint8_t((x & 1) ? colours[c] : colours[c] << 4);
            }
        }
    }
    return block;
}

DibBlock FromPng(const std::vector<uint8_t>& bytes, std::string* error)
{
    std::string why;
    auto png = platform::decode_png(bytes.data(), bytes.size(), platform::PngLimits{16384, uint64_t(1) << 25}, &why);
    if (!png) {
        *error = "bad PNG: " + why;
        return {};
    }
    std::vector<uint8_t> rgba(size_t(png->width()) * png->height() * 4);
    uint8_t* p = rgba.data();
    for (int y = 0; y < png->height(); ++y)
        for (int x = 0; x < png->width(); ++x, p += 4) {
            // The decoded pixel has alpha in its top byte, then red, green and blue; it is spread
            // into the R, G, B, A order FromRgba reads.
            uint32_t c = png->row32(y)[x];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = uint8_t(c >> 24);
        }
    return FromRgba(rgba.data(), png->width(), png->height());
}

} // namespace

DibBlock LoadImageBytes(const std::vector<uint8_t>& bytes, std::string* error)
{
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0)
        return FromPng(bytes, error);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return FromBmp(bytes, error);
    *error = "neither a Windows bitmap nor a PNG file";
    return {};
}

DibBlock LoadImageFile(const std::string& path, std::string* error)
{
    Bytes bytes;
    if (!ReadWholeFile(path, platform::kPictureFileLimit, &bytes, error))
        return {};
    // The reason is collected apart from the caller's string so that the path can be put before
    // it.
    std::string why;
    DibBlock block = LoadImageBytes(bytes, &why);
    if (block.empty())
        *error = path + ": " + why;
    return block;
}

} // namespace kvpack
