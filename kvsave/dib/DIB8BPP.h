#pragma once
// CDIB8BPP: the working image the compositor draws with. Always 8 bits per pixel with a
// 256-entry colour table; coordinates are top-down, (0, 0) lives in the last stored row.

#include "dib/PackedDib.h"
#include "dib/Rect.h"

#include <span>

namespace kvsave {

constexpr uint32_t kNoKey = 0xFFFFFFFF;
constexpr uint32_t kKeyFlag = 0x01000000;
constexpr size_t kDib8BitsOffset = 40 + 256 * 4; // 1,064

class CDIB8BPP {
public:
    CDIB8BPP() = default;
    virtual ~CDIB8BPP() = default;
    CDIB8BPP(const CDIB8BPP&) = delete;
    CDIB8BPP& operator=(const CDIB8BPP&) = delete;

    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual Colorref GetPixelColor(int x, int y) const;
    virtual void GetRect(Rect* r) const;
    // New image with the halftone colour table; pixels left unpainted (zero here).
    virtual bool Create(int width, int height);
    // A bitmap file image in memory; only 8-bit uncompressed is accepted. *message gets
    // the user-facing reason for the two unsupported formats.
    virtual bool Load(std::span<const uint8_t> file, std::string* message = nullptr);
    virtual bool LoadFile(const std::string& path);
    virtual bool SetPalette(const Palette* palette);
    // Copies the w x h block at (sx, sy) here to (dx, dy) in dest, skipping source pixels
    // equal to the low byte of key unless key is kNoKey. Parts outside either image are
    // left out.
    virtual void CopyKeyed(CDIB8BPP* dest, int dx, int dy, int w, int h, int sx, int sy,
                           uint32_t key) const;

    uint8_t* GetPixelPtr(int x, int y);
    const uint8_t* GetPixelPtr(int x, int y) const;
    int GetStride() const;
    uint8_t GetPixel(int x, int y) const;
    const RgbQuad* GetColorTable() const;
    int GetNumColors() const;
    uint8_t* GetBits();
    const uint8_t* GetBits() const;

    bool HasImage() const { return !m_hDIB.empty(); }
    // Takes a ready 8-bit block (from the conversions); false, and nothing kept, when it is
    // not an 8-bit image with a full colour table.
    bool SetBlock(DibBlock block);
    const DibBlock& GetBlock() const { return m_hDIB; }
    void Free() { m_hDIB.clear(); }

private:
    // The stored image's own size; a sprite's GetHeight may be one cell of it.
    int ImageWidth() const;
    int ImageHeight() const;

    DibBlock m_hDIB;
};

// The palette the compositor selects into the screen.
class CDIBPalette {
public:
    bool CreateFromDIB(const CDIB8BPP* dib);
    // Slot-for-slot match with the hardware palette. Displays are true colour here, so
    // there is no hardware palette to match: always false, nothing changed.
    bool MakeIdentity() { return false; }
    const Palette& GetEntries() const { return m_entries; }

private:
    Palette m_entries;
};

} // namespace kvsave
