#pragma once
// The animation's colour list. Colours are colour words: blue in bits 24-31, green 16-23,
// red 8-15, bits 0-7 zero. A serial number tells the frame bitmap and the logical palette
// when their copies are stale.

#include <cstdint>
#include <vector>

namespace reelix {

class CFrameBitmap;

// Serials come from one program-wide counter; 0 is never handed out.
unsigned TakeSerial();
// The serial reserved at start-up for "no palette".
unsigned NoPaletteSerial();
// Lets tests put the counter next to its wrap.
void SetSerialCounter(unsigned nNext);

struct PALETTEENTRY {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

// A logical palette as the screen would take it.
struct CPalette {
    std::vector<PALETTEENTRY> entries;
};

// What palette selection needs of a device context. On a true-colour screen
// bPaletteDevice is false and selecting changes nothing.
struct CPaletteDC {
    bool bPaletteDevice = false;
    const CPalette* pSelected = nullptr;
    int nRealized = 0; // RealizePalette calls
    CPaletteDC();
    const CPalette* SelectPalette(const CPalette* pPalette, bool bBackground);
    void RealizePalette() { ++nRealized; }
};

// The palette a fresh device context starts with.
const CPalette* DefaultPalette();

class CColourPalette {
public:
    CColourPalette() = default;
    virtual ~CColourPalette() = default;

    // Colours from 2^bits source words (16 when bExpand), reading one word and then skipping
    // nStep words. Only bits 1, 4 and 8 are accepted; others leave the palette unchanged.
    void Build(const uint32_t* pWords, int nBits, bool bExpand, int nStep);
    // Sets the list directly (grey ramps, tests). Takes a new serial.
    void SetWords(const std::vector<uint32_t>& words);
    // An even grey ramp of 2^nBits levels, black first.
    void SetGreyRamp(int nBits);

    // Makes the logical palette match the colours and selects it; returns the previous one.
    const CPalette* Select(CPaletteDC& dc, bool bBackground);
    // Writes the colours into the bitmap's colour table when the sizes agree.
    void CopyToBitmap(CFrameBitmap& bitmap) const;

    const uint32_t* Words() const { return m_pWords.data(); }
    unsigned Count() const { return m_nCount; }
    uint32_t Word(unsigned i) const { return m_pWords[i]; }
    unsigned Serial() const { return m_nSerial; }
    const CPalette& GdiPalette() const { return m_gdiPalette; }
    unsigned GdiSerial() const { return m_nGdiSerial; }

    // The rules Build applies, open for tests and the writer.
    static uint32_t TintWord(uint32_t base, int i);
    static bool NibbleRuleApplies(const uint32_t* pWords, unsigned nCount);

private:
    std::vector<uint32_t> m_pWords;
    unsigned m_nCount = 0;
    CPalette m_gdiPalette;
    unsigned m_nSerial = 0;
    unsigned m_nGdiSerial = 0;
};

// Keeps a palette selected in a context for as long as it lives.
class CPaletteSelector {
public:
    CPaletteSelector(CPaletteDC& dc, CColourPalette& palette);
    virtual ~CPaletteSelector();
    CPaletteSelector(const CPaletteSelector&) = delete;
    CPaletteSelector& operator=(const CPaletteSelector&) = delete;

private:
    CPaletteDC* m_pDC;
    const CPalette* m_pOldPalette = nullptr;
};

} // namespace reelix
