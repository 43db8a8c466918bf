/*
 * Keeps a picture in one byte block: a 40-byte header, 256 four-byte colours, then the pixel rows
 * from bottom to top, each padded to a multiple of four bytes. Create, Load and SetBlock fill the
 * block and admit just this layout, which is why the readers can use a fixed pixel offset instead
 * of working it out from the header. GetPixelPtr turns top-down coordinates into stored rows, and
 * CopyKeyed clips before it asks for its pointers there. An empty block stands for no image.
 */
#include "dib/DIB8BPP.h"

#include "dib/Halftone.h"
#include "platform/bytes.h"
#include "platform/file.h"

#include <cstring>

namespace kvsave {

using platform::le16;
using platform::le32;

int CDIB8BPP::ImageWidth() const
{
    return m_hDIB.empty() ? 0 : ReadInfoHeader(m_hDIB).biWidth;
}

int CDIB8BPP::ImageHeight() const
{
    return m_hDIB.empty() ? 0 : ReadInfoHeader(m_hDIB).biHeight;
}

int CDIB8BPP::GetWidth() const
{
    return ImageWidth();
}

int CDIB8BPP::GetHeight() const
{
    return ImageHeight();
}

Colorref CDIB8BPP::GetPixelColor(int x, int y) const
{
    const RgbQuad* table = GetColorTable();
    if (!table)
        return 0;
    // GetPixel answers 0 outside the image, so such a point gets the colour of table entry 0.
    const RgbQuad& q = table[GetPixel(x, y)];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

void CDIB8BPP::GetRect(Rect* r) const
{
    *r = Rect{0, 0, GetWidth(), GetHeight()};
}

bool CDIB8BPP::Create(int width, int height)
{
    // The old image goes before the size is checked, so a refused size leaves no image.
    m_hDIB.clear();
    // The product is taken in 64 bits: 40000 x 70000 gives 2,800,000,000, which is over the 2^31
    // limit and would not fit a 32-bit int.
    if (width <= 0 || height <= 0 || int64_t((width + 3) & ~3) * height > (int64_t(1) << 31))
        return false;
    BitmapInfoHeader h{};
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = 8;
    // A 5 x 3 image has 8-byte rows and takes 1,064 + 24 = 1,088 bytes.
    DibBlock block(kDib8BitsOffset + size_t((width + 3) & ~3) * size_t(height), 0);
    WriteInfoHeader(block, h);
    auto* table = reinterpret_cast<RgbQuad*>(block.data() + kInfoHeaderSize);
    const auto& entries = HalftoneEntries();
    for (int i = 0; i < 256; ++i)
        table[i] = RgbQuad{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    m_hDIB = std::move(block);
    return true;
}

// Builds a local block and moves it into m_hDIB as the last step, so a refused file leaves the
// earlier image in place, unlike Create and SetBlock.
bool CDIB8BPP::Load(std::span<const uint8_t> file, std::string* message)
{
    if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M')
        return false;
    uint32_t bitsOffset = le32(&file[10]);
    uint32_t headerSize = le32(&file[14]);
    BitmapInfoHeader h{};
    size_t tablePos;
    bool core = headerSize == kCoreHeaderSize;
    if (core) {
        h.biWidth = le16(&file[18]);
        h.biHeight = le16(&file[20]);
        h.biPlanes = le16(&file[22]);
        h.biBitCount = le16(&file[24]);
        tablePos = 14 + 12;
    } else if (headerSize == kInfoHeaderSize && file.size() >= 14 + 40) {
        std::memcpy(&h, &file[14], sizeof h);
        tablePos = 14 + 40;
    } else {
        return false;
    }
    // Other depths count no colours here, so the table check lets them through to the message
    // about the depth. For 8 bits a biClrUsed of 0 means 256, and larger values are capped at 256.
    int colors = h.biBitCount == 8 ? (h.biClrUsed ? int(std::min<uint32_t>(h.biClrUsed, 256)) : 256) : 0;
    size_t entry = core ? 3 : 4;
    if (tablePos + colors * entry > file.size())
        return false;
    if (h.biBitCount != 8) {
        if (message)
            *message = "Only 8 bit DIBs are supported";
        return false;
    }
    if (h.biCompression != BI_RGB) {
        if (message)
            *message = "Compressed (RLE) DIBs are not supported";
        return false;
    }
    // Shorter pixel data than the rows need is refused rather than read past.
    size_t need = size_t((h.biWidth + 3) & ~3) * size_t(std::max(h.biHeight, 0));
    // bitsOffset is compared with the size first because the subtraction is unsigned and would
    // wrap for an offset past the end.
    if (h.biWidth <= 0 || h.biHeight <= 0 || bitsOffset > file.size() || file.size() - bitsOffset < need)
        return false;
    // Zero-filled, so the entries beyond a short colour table are black.
    DibBlock block(kDib8BitsOffset + need, 0);
    auto* table = reinterpret_cast<RgbQuad*>(block.data() + kInfoHeaderSize);
    for (int i = 0; i < colors; ++i) {
        const uint8_t* e = &file[tablePos + i * entry];
        table[i] = RgbQuad{e[0], e[1], e[2], 0};
    }
    std::memcpy(block.data() + kDib8BitsOffset, &file[bitsOffset], need);
    // The block has a 40-byte header and a full table whatever the file had. With a biClrUsed of
    // 16 left in, DibNumColors would answer 16 and disagree with pixels that start at 1,064.
    h.biSize = kInfoHeaderSize;
    h.biClrUsed = 256;
    WriteInfoHeader(block, h);
    m_hDIB = std::move(block);
    return true;
}

bool CDIB8BPP::LoadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (platform::read_file(platform::utf8_path(path), platform::kPictureFileLimit, &bytes, &error) != platform::ReadResult::Ok)
        return false;
    return Load(bytes);
}

bool CDIB8BPP::SetPalette(const Palette* palette)
{
    return palette != nullptr;
}

void CDIB8BPP::CopyKeyed(CDIB8BPP* dest, int dx, int dy, int w, int h, int sx, int sy,
                         uint32_t key) const
{
    if (!dest || h == 0 || !HasImage() || !dest->HasImage())
        return;
    // Leave out what lies outside either image.
    int sw = ImageWidth(), sh = ImageHeight(), dw = dest->ImageWidth(), dh = dest->ImageHeight();
    // One cut serves both images so that they stay aligned: sx = 0, dx = -3, w = 10 becomes sx =
    // 3, dx = 0, w = 7.
    int cut = std::max({0, -sx, -dx});
    sx += cut, dx += cut, w -= cut;
    cut = std::max({0, -sy, -dy});
    sy += cut, dy += cut, h -= cut;
    w = std::min({w, sw - sx, dw - dx});
    h = std::min({h, sh - sy, dh - dy});
    if (w <= 0 || h <= 0)
        return;
    size_t sstride = size_t(GetStride()), dstride = size_t(dest->GetStride());
    // Start at the block's bottom row and go up in top-down terms, one stored row at a time.
    const uint8_t* s = GetPixelPtr(sx, sy + h - 1);
    uint8_t* d = dest->GetPixelPtr(dx, dy + h - 1);
    // All 32 bits are compared before the low byte is taken, since the low byte of kNoKey is 255,
    // itself a usable index. memmove allows for source and destination being the same image.
    if (key == kNoKey) {
        for (int row = 0; row < h; ++row, s += sstride, d += dstride)
            std::memmove(d, s, size_t(w));
        return;
    }
    uint8_t k = uint8_t(key & 0xFF);
    for (int row = 0; row < h; ++row, s += sstride, d += dstride)
        for (int x = 0; x < w; ++x)
            if (s[x] != k)
                d[x] = s[x];
}

// Row y is stored h - 1 - y rows into the pixels. In a 5 x 3 image with 8-byte rows, (2, 0) is at
// 1,064 + 2 * 8 + 2 = 1,082.
const uint8_t* CDIB8BPP::GetPixelPtr(int x, int y) const
{
    int w = ImageWidth(), h = ImageHeight();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return nullptr;
    return m_hDIB.data() + kDib8BitsOffset + size_t(h - 1 - y) * size_t(GetStride()) + size_t(x);
}

uint8_t* CDIB8BPP::GetPixelPtr(int x, int y)
{
    return const_cast<uint8_t*>(static_cast<const CDIB8BPP*>(this)->GetPixelPtr(x, y));
}

int CDIB8BPP::GetStride() const
{
    return (ImageWidth() + 3) & ~3;
}

uint8_t CDIB8BPP::GetPixel(int x, int y) const
{
    const uint8_t* p = GetPixelPtr(x, y);
    return p ? *p : 0;
}

const RgbQuad* CDIB8BPP::GetColorTable() const
{
    return m_hDIB.empty() ? nullptr : reinterpret_cast<const RgbQuad*>(m_hDIB.data() + kInfoHeaderSize);
}

int CDIB8BPP::GetNumColors() const
{
    return m_hDIB.empty() ? 0 : DibNumColors(m_hDIB);
}

// The first byte is the bottom-left pixel, not the top-left one.
uint8_t* CDIB8BPP::GetBits()
{
    return m_hDIB.empty() ? nullptr : m_hDIB.data() + kDib8BitsOffset;
}

const uint8_t* CDIB8BPP::GetBits() const
{
    return m_hDIB.empty() ? nullptr : m_hDIB.data() + kDib8BitsOffset;
}

bool CDIB8BPP::SetBlock(DibBlock block)
{
    m_hDIB.clear();
    if (block.size() < kDib8BitsOffset || IsCoreHeader(block))
        return false;
    BitmapInfoHeader h = ReadInfoHeader(block);
    // The table must count exactly 256 because the pixel offset is fixed: a biClrUsed of 0 or 256
    // passes, 16 is refused. Bytes beyond the last row are allowed.
    if (h.biBitCount != 8 || h.biWidth <= 0 || h.biHeight <= 0 || DibNumColors(block) != 256 ||
        block.size() < kDib8BitsOffset + size_t((h.biWidth + 3) & ~3) * size_t(h.biHeight))
        return false;
    m_hDIB = std::move(block);
    return true;
}

bool CDIBPalette::CreateFromDIB(const CDIB8BPP* dib)
{
    m_entries.clear();
    if (!dib || dib->GetNumColors() <= 0)
        return false;
    const RgbQuad* table = dib->GetColorTable();
    int n = std::min(dib->GetNumColors(), 256);
    // The image's table is blue first and palette entries are red first, so the fields are matched
    // by name.
    for (int i = 0; i < n; ++i)
        m_entries.push_back(PaletteEntry{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
    return true;
}

} // namespace kvsave
