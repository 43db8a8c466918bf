/*
 * Keeps a list of colour words and passes it on to two copies: a logical palette selected into a
 * device context, and a bitmap's colour table. Changing the list takes a new serial from one
 * shared counter, and Select rebuilds its logical palette only when the serials differ.
 * CPaletteSelector wraps Select so that the previous palette comes back at the end of a scope.
 */
#include "gfx/ColourPalette.h"

#include "gfx/FrameBitmap.h"

namespace reelix {

namespace {
unsigned g_nSerialCounter = 1;
}

unsigned TakeSerial()
{
    // Incrementing the largest unsigned value wraps the counter to 0. That value is skipped by
    // handing out 1 and going on at 2, because 0 marks a copy that has not been made yet.
    if (g_nSerialCounter == 0) {
        g_nSerialCounter = 2;
        return 1;
    }
    return g_nSerialCounter++;
}

unsigned NoPaletteSerial()
{
    static const unsigned nSerial = TakeSerial();
    return nSerial;
}

void SetSerialCounter(unsigned nNext)
{
    NoPaletteSerial(); // keep the reserved one taken first
    g_nSerialCounter = nNext;
}

const CPalette* DefaultPalette()
{
    static const CPalette palette;
    return &palette;
}

CPaletteDC::CPaletteDC() : pSelected(DefaultPalette()) {}

const CPalette* CPaletteDC::SelectPalette(const CPalette* pPalette, bool)
{
    const CPalette* pOld = pSelected;
    pSelected = pPalette;
    return pOld;
}

uint32_t CColourPalette::TintWord(uint32_t base, int i)
{
    uint32_t t = 0;
    if (i & 0x10) t |= 1u << 11;
    if (i & 0x20) t |= 1u << 18;
    if (i & 0x40) t |= 1u << 19;
    if (i & 0x80) t |= 1u << 27;
    // The mask clears the bits that the tint replaces, and each tint bit is doubled four places
    // higher. With base 0 and i = 0x30, t is 0x040800 and the result 0x448800.
    return (base & 0x773377FF) | t | (t << 4);
}

bool CColourPalette::NibbleRuleApplies(const uint32_t* pWords, unsigned nCount)
{
    for (unsigned i = 0; i < nCount; ++i)
        if (pWords[i] & 0x0F0F0F00)
            return false;
    return true;
}

void CColourPalette::Build(const uint32_t* pWords, int nBits, bool bExpand, int nStep)
{
    // Leaving before a serial is taken keeps existing copies valid for the unchanged list.
    if (nBits != 1 && nBits != 4 && nBits != 8)
        return;
    unsigned nSize = 1u << nBits;
    if (m_pWords.size() != nSize)
        m_pWords.assign(nSize, 0);
    m_nCount = nSize;
    m_nSerial = TakeSerial();

    unsigned n = bExpand ? 16 : nSize;
    if (n > nSize)
        n = nSize;
    // The stride is 1 + nStep words, so nStep 1 reads words 0, 2, 4 and so on.
    for (unsigned i = 0; i < n; ++i)
        m_pWords[i] = pWords[size_t(i) * (1 + nStep)] & ~0xFFu;

    if (bExpand) {
        // The base colours are copied first because the second loop overwrites the entries they
        // come from.
        uint32_t base[16];
        for (unsigned i = 0; i < 16; ++i)
            base[i] = i < n ? m_pWords[i] : 0;
        for (unsigned i = 0; i < nSize; ++i)
            m_pWords[i] = TintWord(base[i & 15], int(i));
        m_nSerial = TakeSerial();
    }

    // One word with a low nibble set turns the rule off for the whole list. Otherwise high nibbles
    // are copied down, so that 0xF0 becomes full 0xFF and 0x80 becomes 0x88.
    if (NibbleRuleApplies(m_pWords.data(), m_nCount)) {
        for (auto& w : m_pWords)
            w |= (w & 0xF0F0F000) >> 4;
        m_nSerial = TakeSerial();
    }
}

void CColourPalette::SetWords(const std::vector<uint32_t>& words)
{
    m_pWords = words;
    for (auto& w : m_pWords)
        w &= ~0xFFu;
    m_nCount = unsigned(m_pWords.size());
    m_nSerial = TakeSerial();
}

void CColourPalette::SetGreyRamp(int nBits)
{
    unsigned n = 1u << nBits;
    std::vector<uint32_t> words(n);
    for (unsigned i = 0; i < n; ++i) {
        uint32_t v = n > 1 ? i * 255 / (n - 1) : 0;
        words[i] = v << 24 | v << 16 | v << 8;
    }
    SetWords(words);
}

const CPalette* CColourPalette::Select(CPaletteDC& dc, bool bBackground)
{
    if (m_nGdiSerial != m_nSerial) {
        // The screen wants the list in reverse order.
        m_gdiPalette.entries.assign(m_nCount, PALETTEENTRY{});
        for (unsigned i = 0; i < m_nCount; ++i) {
            PALETTEENTRY& e = m_gdiPalette.entries[m_nCount - 1 - i];
            e.peRed = uint8_t(m_pWords[i] >> 8);
            e.peGreen = uint8_t(m_pWords[i] >> 16);
            e.peBlue = uint8_t(m_pWords[i] >> 24);
        }
        m_nGdiSerial = m_nSerial;
    }
    // The context keeps a pointer to m_gdiPalette, so this object must outlive the selection.
    return dc.SelectPalette(&m_gdiPalette, bBackground);
}

void CColourPalette::CopyToBitmap(CFrameBitmap& bitmap) const
{
    BITMAPINFO* pInfo = bitmap.GetInfo();
    if (!pInfo || pInfo->bmiHeader.biBitCount > 8 || m_nCount == 0 || unsigned(bitmap.ColourCount()) != m_nCount)
        return;
    for (unsigned i = 0; i < m_nCount; ++i) {
        RGBQUAD& q = pInfo->bmiColors[i];
        q.rgbBlue = uint8_t(m_pWords[i] >> 24);
        q.rgbGreen = uint8_t(m_pWords[i] >> 16);
        q.rgbRed = uint8_t(m_pWords[i] >> 8);
        q.rgbReserved = 0;
    }
}

CPaletteSelector::CPaletteSelector(CPaletteDC& dc, CColourPalette& palette) : m_pDC(&dc)
{
    if (!dc.bPaletteDevice)
        return;
    m_pOldPalette = palette.Select(dc, false);
    if (m_pOldPalette)
        dc.RealizePalette();
}

CPaletteSelector::~CPaletteSelector()
{
    // The old pointer stays null when the device takes no palette, so nothing is restored then.
    if (m_pOldPalette)
        m_pDC->SelectPalette(m_pOldPalette, false);
}

} // namespace reelix
