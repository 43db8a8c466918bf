/*
 * Turns a file image into an indexed block of compressed frames and decodes single frames from it
 * on demand. Load resets the object, obtains the data block, takes timing, depth and palette from
 * their chunks, then calls BuildIndex and ParseGeometry. PALE has to come before ParseGeometry,
 * because it supplies the shifts and depth used there. GetFrame decodes into one shared bitmap, so
 * a returned frame lasts until another is asked for.
 */
#include "anim/Animation.h"

#include <cstring>
#include <new>

#include "anim/ChunkReader.h"
#include "anim/Lzw.h"

namespace reelix {

namespace {

constexpr size_t kHeaderBytes = 40;
// Larger frames are refused rather than allocated.
constexpr int64_t kMaxFrameBytes = int64_t(256) << 20;
constexpr int kMaxSide = 16384;

} // namespace

bool CAnimation::Fail(const std::string& why)
{
    m_strError = why;
    return false;
}

// Kind 0 counts steps of 10 ms, kind 1 frames a second, and kind 2 seconds as nP / nQ: 1 / 4 gives
// 250 ms, while kind 1 with 30 gives 33. On failure *pInterval stays untouched, which lets Load
// keep its default.
bool CAnimation::IntervalFromRate(const uint8_t* p, unsigned nLength, int* pInterval)
{
    if (nLength < 8)
        return false;
    uint32_t nKind = ReadDword(p), nP = ReadDword(p + 4);
    double ms;
    switch (nKind) {
    case 0:
        ms = double(nP) * 10.0;
        break;
    case 1:
        if (nP == 0)
            return false;
        ms = 1000.0 / double(nP);
        break;
    case 2: {
        if (nLength < 12)
            return false;
        uint32_t nQ = ReadDword(p + 8);
        if (nP == 0 || nQ == 0)
            return false;
        ms = double(nP) / double(nQ) * 1000.0;
        break;
    }
    default:
        return false;
    }
    // Under 1 ms truncates to 0: a file that asks for more frames a second than there are
    // milliseconds gets the fastest step the player has.
    if (ms > 0x7FFFFFFF)
        return false;
    *pInterval = int(ms);
    return true;
}

bool CAnimation::ReadPale(const uint8_t* p, unsigned nLength)
{
    if (nLength < 28)
        return Fail("PALE chunk too short (" + std::to_string(nLength) + " bytes)");
    uint32_t nL = ReadDword(p + 12);
    // Widened to 64 bits so that the sum for the x shift cannot overflow, whatever the file holds.
    int64_t nM = int32_t(ReadDword(p + 16));
    int64_t nX = int32_t(ReadDword(p + 20));
    int64_t nY = int32_t(ReadDword(p + 24));
    int nBits = int(1u << (nL & 31));
    if (nBits > 32)
        return Fail("unsupported depth of " + std::to_string(nBits) + " bits per pixel");
    // With nL 3, nM 3 and nX 2 the shift is 2. Values outside 0 to 31 are refused because
    // ParseGeometry shifts 32-bit numbers by them.
    int64_t nXShift = nX + int64_t(nL) - nM;
    if (nXShift < 0 || nXShift > 31 || nY < 0 || nY > 31)
        return Fail("unusable geometry exponents (x shift " + std::to_string(nXShift) + ", y shift " +
                    std::to_string(nY) + ")");
    m_nXShift = int(nXShift);
    m_nYShift = int(nY);
    m_nBitsPerPixel = nBits;

    // An 8-bit file with bit 7 of byte 8 clear brings 16 palette words instead of 256.
    bool bExpand = nBits == 8 && !(p[8] & 0x80);
    unsigned nWords = nBits == 1 ? 2 : nBits == 4 || bExpand ? 16 : 256;
    uint32_t words[256] = {};
    unsigned nPresent = (nLength - 28) / 4;
    if (nBits != 2 && nPresent < nWords)
        Warn("PALE chunk holds " + std::to_string(nPresent) + " of " + std::to_string(nWords) +
             " palette words; the rest are black");
    for (unsigned i = 0; i < nWords && i < nPresent; ++i)
        words[i] = ReadDword(p + 28 + 4 * i);
    if (nBits == 2) {
        Warn("2 bits per pixel: shown through a 4-level grey palette");
        m_palette.SetGreyRamp(2);
    } else {
        m_palette.Build(words, nBits < 8 ? nBits : 8, bExpand, 0);
    }
    m_flags &= ~1u;
    return true;
}

bool CAnimation::Load(CLocalMemBlock* pFile)
{
    m_strError.clear();
    m_warnings.clear();
    if (!pFile)
        return Fail("no animation file");
    m_flags &= ~3u;
    // GetFrame creates a bitmap only when there are no bits, so one kept from an earlier file
    // would keep the old size.
    m_bitmap.Free();
    m_nFrames = -1;
    m_nCurrentFrame = -1;
    m_nXShift = m_nYShift = 0;
    m_nBitsPerPixel = 8;
    m_nInterval = kDefaultInterval;
    m_dwHeaderFlags = 0;
    m_pIndex.clear();
    try {
        CChunkReader reader(*pFile);
        if (!reader.IsChunked()) {
            m_data.TakeOver(*pFile);
            Warn("plain data block without chunks: 8 bits per pixel with a grey palette, " +
                 std::to_string(m_nInterval) + " ms a frame");
            m_palette.SetGreyRamp(8);
        } else {
            bool bWhole = reader.ForEachChunk([](size_t, uint32_t, uint32_t) {});
            if (!bWhole)
                Warn("chunk list ends in a damaged or cut chunk; the rest of the file is ignored");
            if (!reader.CopyChunk(kChunkRLXF, m_data))
                return Fail(bWhole ? "no RLXF chunk" : "no RLXF chunk before a damaged or cut chunk");
            const uint8_t* pPayload;
            unsigned nLength;
            if (reader.FindChunk(kChunkRATE, &pPayload, &nLength)) {
                if (!IntervalFromRate(pPayload, nLength, &m_nInterval))
                    Warn("RATE chunk gives no usable interval; " + std::to_string(m_nInterval) + " ms a frame");
                // FindChunk left the file locked and pPayload points into it, so the unlock waits
                // until the payload has been read.
                pFile->Unlock();
            } else {
                Warn("no RATE chunk: " + std::to_string(m_nInterval) + " ms a frame");
            }
            if (reader.FindChunk(kChunkPALE, &pPayload, &nLength)) {
                bool bOk = ReadPale(pPayload, nLength);
                // Released before bOk is tested, so that a refused PALE chunk does not leave the
                // file locked.
                pFile->Unlock();
                if (!bOk)
                    return false;
            } else {
                Warn("no PALE chunk: 8 bits per pixel, no shift, grey palette");
                m_palette.SetGreyRamp(8);
            }
        }
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    }

    // The fixed offsets read below end at 36 + 4 = 40, so this one test covers them.
    if (m_data.Size() < kHeaderBytes)
        return Fail("data block too short for the animation header (" + std::to_string(m_data.Size()) + " bytes)");
    const uint8_t* p = m_data.Data();
    m_dwHeaderFlags = ReadDword(p + 36);
    m_nUnitWidth = int32_t(ReadDword(p + 20));
    m_nUnitHeight = int32_t(ReadDword(p + 24));
    m_strName.clear();
    for (int i = 0; i < 12 && p[4 + i] >= 0x20; ++i)
        m_strName += char(p[4 + i]);
    if (unsigned nKind = m_dwHeaderFlags & 3)
        return Fail("compression kind " + std::to_string(nKind) + " is not supported (only LZW, kind 0)");
    if (!BuildIndex())
        return false;
    return ParseGeometry();
}

// Follows the chain of records from the offset stored at byte 16. Each starts with a dword length
// that counts itself, so a record at 40 with length 100 puts the next at 140, and length 0 ends
// the chain. Damage part way keeps the records before it.
bool CAnimation::BuildIndex()
{
    const uint8_t* p = m_data.Data();
    size_t nSize = m_data.Size();
    uint32_t nFirst = ReadDword(p + 16);
    m_pIndex.clear();
    size_t nOffset = nFirst;
    for (;;) {
        // Testing nOffset > nSize first keeps the subtraction from wrapping, as nFirst comes
        // unchecked from the file.
        if (nOffset > nSize || nSize - nOffset < 4) {
            Warn("frame records run past the data block without an end mark");
            break;
        }
        uint32_t nLength = ReadDword(p + nOffset);
        if (nLength == 0)
            break;
        if (nLength < 4 || nLength > nSize - nOffset) {
            Warn("frame record " + std::to_string(m_pIndex.size()) + " has a bad length (" + std::to_string(nLength) +
                 "); it and the records after it are ignored");
            break;
        }
        m_pIndex.push_back(CFrameIndexEntry{0, uint32_t(nOffset), nLength});
        nOffset += nLength;
    }
    if (m_pIndex.empty())
        return Fail("no frame records");
    if (m_pIndex.size() > 0x7FFFFFFF)
        return Fail("too many frame records");
    m_nFrames = int(m_pIndex.size());
    m_nCurrentFrame = -1;
    m_flags |= 2;
    return true;
}

// Converts header units to pixels: 1280 units with an x shift of 2 give 320 pixels, displayed 640
// wide. Bit 0 is set only on success, so after a failure GetFrame tries again.
bool CAnimation::ParseGeometry()
{
    m_nWidth = m_nUnitWidth >> m_nXShift;
    m_nHeight = m_nUnitHeight >> m_nYShift;
    // Doubling needs a shift of at least 2, which leaves at most 2^29, so it cannot overflow an
    // int.
    m_nDisplayWidth = unsigned(m_nXShift) > 1 ? 2 * m_nWidth : m_nWidth;
    m_nDisplayHeight = unsigned(m_nYShift) > 1 ? 2 * m_nHeight : m_nHeight;
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return Fail("frame size " + std::to_string(m_nWidth) + " x " + std::to_string(m_nHeight) + " pixels is unusable");
    if (m_nWidth > kMaxSide || m_nHeight > kMaxSide ||
        int64_t(CFrameBitmap::RowBytes(m_nBitsPerPixel, m_nWidth)) * m_nHeight > kMaxFrameBytes)
        return Fail("frame size " + std::to_string(m_nWidth) + " x " + std::to_string(m_nHeight) + " pixels is too large");
    m_flags |= 1;
    return true;
}

CFrameBitmap* CAnimation::GetFrame(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nFrames || !(m_flags & 2))
        return nullptr;
    // Load sets the current frame to -1, so the first request for a frame gets past this test.
    if (nIndex == m_nCurrentFrame)
        return &m_bitmap;
    if (!(m_flags & 1) && !ParseGeometry())
        return nullptr;
    if (!m_bitmap.GetBits())
        m_bitmap.Create(m_nWidth, m_nHeight, m_nDisplayWidth, m_nDisplayHeight, m_nBitsPerPixel, &m_palette);
    uint8_t* pBits = m_bitmap.GetBits();
    if (!pBits)
        return nullptr;
    m_bitmap.SyncColourTable();

    const CFrameIndexEntry& entry = m_pIndex[size_t(nIndex)];
    if ((m_dwHeaderFlags & 3) == 0) {
        int64_t nBits = int64_t(m_bitmap.BitsPerPixel()) * m_bitmap.Width();
        // Decode recovers the bytes per row as stride minus padding: 5 pixels at 8 bits make
        // stride 8 and padding 3. Rows lie bottom first, so it is given the last row in memory as
        // the top one, with a negative step.
        int nStride = int(((nBits + 31) & ~int64_t(31)) / 8);
        int nRowBytes = int(((nBits + 7) & ~int64_t(7)) / 8);
        // Without memory for the tables the bitmap keeps its previous pixels.
        if (m_decoder.Decode(m_data.Data() + entry.dwOffset, pBits + size_t(nStride) * size_t(m_bitmap.Height() - 1),
                             -nStride, nStride - nRowBytes, m_nHeight, m_nBitsPerPixel))
            ++m_nDecodes;
    }
    m_nCurrentFrame = nIndex;
    return &m_bitmap;
}

// With 3 frames, ping-pong gives 0, 1, 2, 1, 0, 1. The caller keeps nFrame and bForward between
// calls.
void AdvanceFrame(int& nFrame, bool& bForward, int nFrames, bool bPingPong)
{
    if (nFrames <= 1) {
        nFrame = 0;
        return;
    }
    if (bForward) {
        if (++nFrame >= nFrames) {
            if (bPingPong) {
                bForward = false;
                nFrame = nFrames - 2;
            } else {
                nFrame = 0;
            }
        }
    } else if (--nFrame < 0) {
        // Frame 1 exists, because counts below 2 returned above.
        nFrame = 1;
        bForward = true;
    }
}

} // namespace reelix
