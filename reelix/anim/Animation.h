#pragma once
// An ".rlx" animation held in memory; frames are decoded one at a time into one bitmap.

#include <cstdint>
#include <string>
#include <vector>

#include "anim/Lzw.h"
#include "anim/MemBlock.h"
#include "gfx/ColourPalette.h"
#include "gfx/FrameBitmap.h"

namespace reelix {

// The interval used when the file gives none that can be used.
constexpr int kDefaultInterval = 100;

struct CFrameIndexEntry {
    uint8_t flags = 0;
    uint32_t dwOffset = 0; // in the data block
    uint32_t dwLength = 0;
};

class CAnimation {
public:
    CAnimation() = default;
    virtual ~CAnimation() = default;
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    // Builds the animation from a file image. A plain (unchunked) file's memory moves into
    // the animation. False when the file cannot be used; Error() says why. A null block
    // does nothing and returns false.
    bool Load(CLocalMemBlock* pFile);
    const std::string& Error() const { return m_strError; }
    // Things the player assumed or skipped while loading (no RATE, no PALE, cut records...).
    const std::vector<std::string>& Warnings() const { return m_warnings; }

    // Makes the bitmap hold frame nIndex (0 <= nIndex < FrameCount()) and returns it;
    // null for an index outside the animation.
    CFrameBitmap* GetFrame(int nIndex);

    int FrameCount() const { return m_nFrames; }
    int CurrentFrame() const { return m_nCurrentFrame; }
    // Milliseconds a frame; 0 for a file that asks for less than 1 ms (the fastest step).
    int Interval() const { return m_nInterval; }
    int Width() const { return m_nWidth; }                // pixels
    int Height() const { return m_nHeight; }
    int DisplayWidth() const { return m_nDisplayWidth; }
    int DisplayHeight() const { return m_nDisplayHeight; }
    int BitsPerPixel() const { return m_nBitsPerPixel; }
    bool PingPong() const { return (m_dwHeaderFlags & 4) != 0; }
    CColourPalette& Palette() { return m_palette; }
    const CColourPalette& Palette() const { return m_palette; }
    const CFrameBitmap& Bitmap() const { return m_bitmap; }
    // Header fields for tools.
    int32_t UnitWidth() const { return m_nUnitWidth; }
    int32_t UnitHeight() const { return m_nUnitHeight; }
    std::string Name() const { return m_strName; }
    // How many frame decodes have run (for tests of the current-frame cache).
    int DecodeCount() const { return m_nDecodes; }

    // The frame interval from a RATE payload, truncated to whole milliseconds (so perhaps
    // 0); false when the kind is unknown, a divisor or kind 2's p is zero, or the value
    // does not fit.
    static bool IntervalFromRate(const uint8_t* pPayload, unsigned nLength, int* pInterval);

private:
    bool Fail(const std::string& why);
    void Warn(const std::string& what) { m_warnings.push_back(what); }
    bool ReadPale(const uint8_t* pPayload, unsigned nLength);
    bool BuildIndex();
    bool ParseGeometry();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nDisplayWidth = 0;
    int m_nDisplayHeight = 0;
    CFrameBitmap m_bitmap;
    CColourPalette m_palette;
    CLzwDecoder m_decoder; // its tables serve frame after frame
    unsigned m_flags = 0;        // bit 0 geometry parsed, bit 1 index built
    int m_nXShift = 0;
    int m_nYShift = 0;
    int m_nBitsPerPixel = 8;
    int m_nFrames = -1;
    int m_nCurrentFrame = -1;
    CLocalMemBlock m_data;
    std::vector<CFrameIndexEntry> m_pIndex;
    uint32_t m_dwHeaderFlags = 0;
    int m_nInterval = kDefaultInterval;

    int32_t m_nUnitWidth = 0;
    int32_t m_nUnitHeight = 0;
    std::string m_strName;
    std::string m_strError;
    std::vector<std::string> m_warnings;
    int m_nDecodes = 0;
};

// One step of the frame order: forward with wrap-around, or with ping-pong forward then
// backward without repeating the end frames. Keeps nFrame within 0 ... nFrames - 1.
void AdvanceFrame(int& nFrame, bool& bForward, int nFrames, bool bPingPong);

} // namespace reelix
