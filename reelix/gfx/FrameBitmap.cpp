/*
 * Owns one picture in memory and converts its pixels to 0x00RRGGBB. Create lays out the header,
 * the masks or colour table, and the zeroed pixels; any failure goes through Free, which leaves
 * the object empty. Up to 8 bits, pixels are indexes into a colour table that SyncColourTable
 * refreshes from the palette when the serials differ, at creation and when the first GetDC user
 * arrives. Above that, the masks stored in the same table say where each channel lies. PixelXrgb
 * and ToXrgb read through whichever applies.
 */
#include "gfx/FrameBitmap.h"

#include "platform/bytes.h"

#include <cstdlib>
#include <new>

#include "gfx/ColourPalette.h"

namespace reelix {

uint32_t BITMAPINFO::Mask(int i) const
{
    const RGBQUAD& q = bmiColors[i];
    return uint32_t(q.rgbBlue) | uint32_t(q.rgbGreen) << 8 | uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbReserved) << 24;
}

namespace {

// Stores a mask in a colour slot with its lowest byte first, the order Mask reads back: 0x7C00
// puts 0x7C in rgbGreen and zero in the rest.
void SetMask(BITMAPINFO& info, int i, uint32_t mask)
{
    RGBQUAD& q = info.bmiColors[i];
    q.rgbBlue = uint8_t(mask);
    q.rgbGreen = uint8_t(mask >> 8);
    q.rgbRed = uint8_t(mask >> 16);
    q.rgbReserved = uint8_t(mask >> 24);
}

// Scales the field under mask to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask)
{
    // Counting the trailing zeros of 0 is undefined, and max would be 0 as a divisor below.
    if (mask == 0)
        return 0;
    int shift = __builtin_ctz(mask);
    uint32_t max = mask >> shift;
    uint32_t v = (pixel & mask) >> shift;
    // Adding max / 2 rounds to nearest: a 5-bit value of 16 gives (4080 + 15) / 31 = 132. The
    // 64-bit product leaves room for wide masks.
    return uint32_t((uint64_t(v) * 255 + max / 2) / max);
}

uint32_t ReadPixel32(const uint8_t* p)
{
    return platform::le32(p);
}

// 3782.4 pels per metre is 96 per inch; a doubled display halves it.
int32_t PelsPerMetre(int nPixels, int nDisplay)
{
    if (nDisplay == 0)
        return 0;
    double v = nPixels * 3782.4 / nDisplay;
    // Converting an out-of-range double to an integer is undefined, so the value is clamped first.
    // For 640 pixels shown at 1280 the result is 1891.
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : int32_t(v);
}

} // namespace

void CFrameBitmap::Create(int nWidth, int nHeight, int nDisplayWidth, int nDisplayHeight, int nBitsPerPixel,
                          CColourPalette* pPalette)
{
    if (nWidth == 0)
        nWidth = 1;
    if (nHeight == 0)
        nHeight = 1;
    Free();
    m_flags = 3;
    // Free has just cleared m_pPalette, so it must be set after that call. A null pPalette leaves
    // the bitmap without one.
    if (pPalette)
        m_pPalette = pPalette;
    m_nDisplayWidth = nDisplayWidth;
    m_nDisplayHeight = nDisplayHeight;
    int64_t nAbsHeight = std::abs(int64_t(nHeight));
    // Rows are padded to whole 32-bit units: 5 pixels at 8 bits are 40 bits, rounded up to 64,
    // which is 8 bytes.
    int64_t nImage = ((int64_t(nBitsPerPixel) * nWidth + 31) & ~int64_t(31)) / 8 * nAbsHeight;
    bool bDepth = nBitsPerPixel == 1 || nBitsPerPixel == 2 || nBitsPerPixel == 4 || nBitsPerPixel == 8 ||
                  nBitsPerPixel == 16 || nBitsPerPixel == 32;
    if (!bDepth || nWidth < 0 || nAbsHeight > 0x7FFFFFFF || nImage > 0x7FFFFFFF) {
        Free();
        return;
    }

    try {
        m_pInfo = std::make_unique<BITMAPINFO>();
        BITMAPINFOHEADER& h = m_pInfo->bmiHeader;
        h.biWidth = nWidth;
        // A negative height is stored as positive, so the rows are bottom-up either way.
        h.biHeight = int32_t(nAbsHeight);
        h.biBitCount = uint16_t(nBitsPerPixel);
        h.biCompression = nBitsPerPixel <= 8 ? BI_RGB : BI_BITFIELDS;
        h.biSizeImage = uint32_t(nImage);
        if (nDisplayWidth != nWidth || nDisplayHeight != nHeight) {
            h.biXPelsPerMeter = PelsPerMetre(nWidth, nDisplayWidth);
            h.biYPelsPerMeter = PelsPerMetre(nHeight, nDisplayHeight);
        }
        if (nBitsPerPixel > 8) {
            bool b16 = nBitsPerPixel == 16;
            SetMask(*m_pInfo, 0, b16 ? 0x001F : 0x0000FF);
            SetMask(*m_pInfo, 1, b16 ? 0x03E0 : 0x00FF00);
            SetMask(*m_pInfo, 2, b16 ? 0x7C00 : 0xFF0000);
        }
        // Needs the bit count already in the header, since CopyToBitmap compares the colour count
        // derived from it with the palette's size.
        SyncColourTable();
        m_pBits.assign(size_t(nImage), 0);
    } catch (const std::bad_alloc&) {
        // Drops the header too if only the pixel memory could not be had, so that no half-built
        // bitmap remains.
        Free();
    }
}

void CFrameBitmap::Free()
{
    m_pInfo.reset();
    // Swapping with an empty vector gives the pixel memory back, whereas clear() would keep its
    // capacity.
    std::vector<uint8_t>().swap(m_pBits);
    m_pPalette = nullptr;
    m_nTableSerial = 0;
    m_nDCLocks = 0;
    m_nDisplayWidth = 0;
    m_nDisplayHeight = 0;
    m_flags = 0;
}

void CFrameBitmap::GetDC()
{
    // Nested users skip the check, so a palette changed meanwhile is not picked up here until the
    // count has returned to 0.
    if (m_nDCLocks++ == 0)
        SyncColourTable();
}

void CFrameBitmap::ReleaseDC()
{
    // Free resets the count, so a release paired with an earlier GetDC can find it at 0 already.
    if (m_nDCLocks > 0)
        --m_nDCLocks;
}

bool CFrameBitmap::SyncColourTable()
{
    if (!m_pInfo || m_pInfo->bmiHeader.biBitCount > 8)
        return true;
    // Without a palette the reserved serial is recorded and the table's contents stay as they are.
    unsigned nWanted = m_pPalette ? m_pPalette->Serial() : NoPaletteSerial();
    if (nWanted != m_nTableSerial) {
        if (m_pPalette)
            m_pPalette->CopyToBitmap(*this);
        m_nTableSerial = nWanted;
    }
    return true;
}

int CFrameBitmap::ColourCount() const
{
    if (!m_pInfo || m_pInfo->bmiHeader.biBitCount > 8)
        return 0;
    return 1 << m_pInfo->bmiHeader.biBitCount;
}

int CFrameBitmap::Width() const { return m_pInfo ? m_pInfo->bmiHeader.biWidth : 0; }
int CFrameBitmap::Height() const { return m_pInfo ? m_pInfo->bmiHeader.biHeight : 0; }
int CFrameBitmap::BitsPerPixel() const { return m_pInfo ? m_pInfo->bmiHeader.biBitCount : 0; }
int CFrameBitmap::Stride() const { return m_pInfo ? RowBytes(BitsPerPixel(), Width()) : 0; }

uint32_t CFrameBitmap::PixelXrgb(int x, int y) const
{
    const uint8_t* pBits = GetBits();
    if (!pBits || x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    const BITMAPINFO& info = *m_pInfo;
    // The last row in memory is the top of the picture: with a height of 3, y = 0 reads row 2.
    const uint8_t* pRow = pBits + size_t(Stride()) * size_t(Height() - 1 - y);
    int nBits = BitsPerPixel();
    uint32_t pixel;
    switch (nBits) {
    case 1: case 2: case 4: case 8: {
        int nBit = x * nBits;
        // At 4 bits, x = 3 starts at bit 12, which is byte 1 with a shift of 0, the low nibble.
        int nShift = 8 - nBits - (nBit & 7); // leftmost pixel in the high bits
        unsigned i = (pRow[nBit >> 3] >> nShift) & ((1u << nBits) - 1);
        const RGBQUAD& q = info.bmiColors[i];
        return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
    }
    case 16:
        pixel = uint32_t(pRow[2 * x]) | uint32_t(pRow[2 * x + 1]) << 8;
        break;
    case 32:
        pixel = ReadPixel32(pRow + 4 * size_t(x));
        break;
    default:
        return 0;
    }
    return Channel(pixel, info.Mask(0)) << 16 | Channel(pixel, info.Mask(1)) << 8 | Channel(pixel, info.Mask(2));
}

void CFrameBitmap::ToXrgb(uint32_t* pDest, size_t nStride) const
{
    const uint8_t* pBits = GetBits();
    if (!pBits)
        return;
    int w = Width(), h = Height(), nBits = BitsPerPixel();
    const BITMAPINFO& info = *m_pInfo;
    // Looking the colours up once here saves rebuilding them from the colour table for each pixel.
    uint32_t table[256] = {};
    if (nBits <= 8) {
        for (int i = 0; i < (1 << nBits); ++i) {
            const RGBQUAD& q = info.bmiColors[i];
            table[i] = uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
        }
    }
    uint32_t rMask = info.Mask(0), gMask = info.Mask(1), bMask = info.Mask(2);
    for (int y = 0; y < h; ++y) {
        const uint8_t* pRow = pBits + size_t(Stride()) * size_t(h - 1 - y);
        // The step is done in bytes because nStride may exceed four bytes per pixel; padding after
        // the last pixel of a row is left untouched.
        uint32_t* pOut = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pDest) + nStride * size_t(y));
        switch (nBits) {
        case 8:
            for (int x = 0; x < w; ++x)
                pOut[x] = table[pRow[x]];
            break;
        case 1: case 2: case 4: {
            unsigned nMask = (1u << nBits) - 1;
            for (int x = 0; x < w; ++x) {
                int nBit = x * nBits;
                pOut[x] = table[(pRow[nBit >> 3] >> (8 - nBits - (nBit & 7))) & nMask];
            }
            break;
        }
        case 16:
            for (int x = 0; x < w; ++x) {
                uint32_t p = uint32_t(pRow[2 * x]) | uint32_t(pRow[2 * x + 1]) << 8;
                pOut[x] = Channel(p, rMask) << 16 | Channel(p, gMask) << 8 | Channel(p, bMask);
            }
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                uint32_t p = ReadPixel32(pRow + 4 * size_t(x));
                pOut[x] = Channel(p, rMask) << 16 | Channel(p, gMask) << 8 | Channel(p, bMask);
            }
            break;
        }
    }
}

} // namespace reelix
