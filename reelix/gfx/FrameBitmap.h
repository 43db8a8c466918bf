#pragma once
// The bottom-up device-independent bitmap every frame is decoded into and drawn from.
// Header, colour table (or three colour masks) and pixels live in memory of its own.

#include "platform/dib.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace reelix {

class CColourPalette;

using platform::BI_BITFIELDS;
using platform::BI_RGB;
using platform::BITMAPINFOHEADER;

struct RGBQUAD {
    uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

// Header followed by the colour table; above 8 bits the first three dwords of the
// table are the red, green and blue masks.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
    uint32_t Mask(int i) const; // 0 red, 1 green, 2 blue
};

class CFrameBitmap {
public:
    CFrameBitmap() = default;
    virtual ~CFrameBitmap() { Free(); }
    CFrameBitmap(const CFrameBitmap&) = delete;
    CFrameBitmap& operator=(const CFrameBitmap&) = delete;

    // Bits per pixel 1, 2, 4, 8, 16 or 32. On failure the bitmap stays empty.
    void Create(int nWidth, int nHeight, int nDisplayWidth, int nDisplayHeight, int nBitsPerPixel,
                CColourPalette* pPalette);
    void Free();

    BITMAPINFO* GetInfo() { return m_pInfo.get(); }
    const BITMAPINFO* GetInfo() const { return m_pInfo.get(); }
    // Null while there is no header or no pixel memory.
    uint8_t* GetBits() { return GetInfo() && !m_pBits.empty() ? m_pBits.data() : nullptr; }
    const uint8_t* GetBits() const { return GetInfo() && !m_pBits.empty() ? m_pBits.data() : nullptr; }

    // Reference-counted use of the bitmap's drawing context; the first user brings the
    // colour table up to date.
    void GetDC();
    void ReleaseDC();

    bool SyncColourTable();
    // 2^biBitCount up to 8 bits per pixel, else 0.
    int ColourCount() const;

    int Width() const;
    int Height() const;
    int BitsPerPixel() const;
    int Stride() const;                // bytes per row in memory
    int DisplayWidth() const { return m_nDisplayWidth; }
    int DisplayHeight() const { return m_nDisplayHeight; }
    CColourPalette* Palette() const { return m_pPalette; }
    unsigned TableSerial() const { return m_nTableSerial; }

    // The colour of one pixel as 0x00RRGGBB; y counts from the top of the picture.
    uint32_t PixelXrgb(int x, int y) const;
    // The picture as 32-bit 0x00RRGGBB pixels, top row first, through the colour table
    // or the colour masks. nStride is in bytes; the destination holds Height() rows.
    void ToXrgb(uint32_t* pDest, size_t nStride) const;

    static int RowBytes(int nBitsPerPixel, int nWidth) { return int(((int64_t(nBitsPerPixel) * nWidth + 31) & ~int64_t(31)) / 8); }

private:
    unsigned m_flags = 0;                  // bit 0 owns memory, bit 1 pixels apart from header
    std::unique_ptr<BITMAPINFO> m_pInfo;
    std::vector<uint8_t> m_pBits;
    CColourPalette* m_pPalette = nullptr;  // not owned
    unsigned m_nTableSerial = 0;
    int m_nDCLocks = 0;
    int m_nDisplayWidth = 0;
    int m_nDisplayHeight = 0;
};

} // namespace reelix
