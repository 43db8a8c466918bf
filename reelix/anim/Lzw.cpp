#include "anim/Lzw.h"

#include <cstring>
#include <memory>
#include <new>

#include "anim/ChunkReader.h"

namespace reelix {

namespace {

constexpr uint32_t kNoPrefix = 256u << 16;

struct ByteTables {
    uint8_t reverse1[256]; // bit order reversed
    uint8_t reverse2[256]; // the four 2-bit pixels in reverse order
    uint8_t swap4[256];    // nibbles swapped
    ByteTables()
    {
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b))
                    r |= 0x80 >> b;
            reverse1[i] = uint8_t(r);
            reverse2[i] = uint8_t((i & 3) << 6 | (i & 0x0C) << 2 | (i & 0x30) >> 2 | (i & 0xC0) >> 6);
            swap4[i] = uint8_t(i << 4 | i >> 4);
        }
    }
};

const ByteTables& Tables()
{
    static const ByteTables tables;
    return tables;
}

const uint8_t* TransformTable(int nBitsPerPixel)
{
    switch (nBitsPerPixel) {
    case 1: return Tables().reverse1;
    case 2: return Tables().reverse2;
    case 4: return Tables().swap4;
    default: return nullptr;
    }
}

// Walks the decoded string chain backwards, one byte per call.
struct BackwardReader {
    const uint32_t* pTable;
    size_t nCursor;
    uint32_t a = kNoPrefix;
    bool Next(uint8_t& b)
    {
        if ((a & 0xFFFF0000) == kNoPrefix) {
            if (nCursor <= 257)
                return false;
            a = pTable[--nCursor];
        }
        a = pTable[a >> 16];
        b = uint8_t(a);
        return true;
    }
};

// nSkip: bytes at the end of the picture that the stream does not reach; they keep
// their pixels.
template <bool kTransform>
void WriteRows(BackwardReader& reader, uint8_t* pTopRow, int nRowStep, int nRowBytes, int nRows, size_t nSkip,
               const uint8_t* pXlat)
{
    int nEnd = nRowBytes - int(nSkip % size_t(nRowBytes));
    for (int r = nRows - 1 - int(nSkip / size_t(nRowBytes)); r >= 0; --r, nEnd = nRowBytes) {
        uint8_t* pRow = pTopRow + ptrdiff_t(r) * nRowStep;
        uint8_t* p = pRow + nEnd;
        // Unaligned tail byte by byte, then whole dwords, then the head.
        while (p > pRow && (reinterpret_cast<uintptr_t>(p) & 3)) {
            uint8_t b;
            if (!reader.Next(b))
                return;
            *--p = kTransform ? pXlat[b] : b;
        }
        while (p - pRow >= 4) {
            uint8_t b0, b1, b2, b3;
            if (!reader.Next(b3)) return;
            if (!reader.Next(b2)) { p[-1] = kTransform ? pXlat[b3] : b3; return; }
            if (!reader.Next(b1)) { p[-1] = kTransform ? pXlat[b3] : b3; p[-2] = kTransform ? pXlat[b2] : b2; return; }
            if (!reader.Next(b0)) {
                p[-1] = kTransform ? pXlat[b3] : b3; p[-2] = kTransform ? pXlat[b2] : b2; p[-3] = kTransform ? pXlat[b1] : b1;
                return;
            }
            if (kTransform) {
                b0 = pXlat[b0]; b1 = pXlat[b1]; b2 = pXlat[b2]; b3 = pXlat[b3];
            }
            uint32_t v = uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
            p -= 4;
            std::memcpy(p, &v, 4);
        }
        while (p > pRow) {
            uint8_t b;
            if (!reader.Next(b))
                return;
            *--p = kTransform ? pXlat[b] : b;
        }
    }
}

} // namespace

unsigned LzwTableBytes(int nRecordLength)
{
    if (nRecordLength <= 0)
        return 4 * 257;
    return 4 * (257 + unsigned((nRecordLength + 575) / 576) * 512);
}

uint8_t TransformPixelByte(uint8_t b, int nBitsPerPixel)
{
    const uint8_t* pXlat = TransformTable(nBitsPerPixel);
    return pXlat ? pXlat[b] : b;
}

void DecodeLzwFrame(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                    uint32_t* pTable, int nBitsPerPixel)
{
    uint32_t nLength = ReadDword(pRecord);
    if (nLength > 0x7FFFFFFF)
        return;
    size_t nEntries = LzwTableBytes(int(nLength)) / 4;
    for (uint32_t c = 0; c < 256; ++c)
        pTable[c] = kNoPrefix | c;

    // First pass: the codes fill the table; entry 256 + k gets C[k - 1] and the first byte of C[k].
    const uint8_t* pStream = pRecord + 4;
    size_t nAvail = nLength > 4 ? nLength - 4 : 0;
    size_t nPos = 0;
    uint64_t nBuffer = 0;
    int nBuffered = 0;
    auto fill = [&](int nWant) {
        while (nBuffered < nWant && nPos < nAvail) {
            nBuffer |= uint64_t(pStream[nPos++]) << nBuffered;
            nBuffered += 8;
        }
        return nBuffered >= nWant;
    };

    // String lengths of the codes defined so far, to place a short stream from the top.
    std::unique_ptr<uint32_t[]> pLengths(new (std::nothrow) uint32_t[nEntries]);
    if (!pLengths)
        return;
    uint64_t nTotal = 0;
    uint32_t nPrevLength = 0;

    uint32_t nPrev = 256;
    size_t k = 0;
    if (fill(9)) {
        nBuffer >>= 9;
        nBuffered -= 9;
        int nWidth = 9;
        while (256 + k + 1 < nEntries) {
            if (!fill(nWidth))
                break;
            uint64_t c = nBuffer & ((uint64_t(1) << nWidth) - 1);
            nBuffer >>= nWidth;
            nBuffered -= nWidth;
            if (c == 256 || c > 256 + k || c > 0xFFFF)
                break;
            uint32_t x = c < 256 ? uint32_t(c) : (pTable[c - 1] & 0xFFFF);
            pTable[256 + k] = nPrev << 16 | x;
            pLengths[256 + k] = nPrevLength + 1;
            nPrevLength = c < 256 ? 1 : pLengths[c];
            nTotal += nPrevLength;
            nPrev = uint32_t(c);
            if (257 + k >= (uint64_t(1) << nWidth))
                ++nWidth;
            ++k;
        }
    }
    pTable[256 + k] = nPrev << 16;

    // Second pass: bytes from the last backwards, bottom row of the picture first.
    BackwardReader reader{pTable, 256 + k + 1};
    int nRowBytes = -nRowStep - nRowPadding;
    if (nRowBytes <= 0 || nRows <= 0)
        return;
    const uint64_t nNeeded = uint64_t(nRowBytes) * uint64_t(nRows);
    const size_t nSkip = nTotal < nNeeded ? size_t(nNeeded - nTotal) : 0;
    const uint8_t* pXlat = TransformTable(nBitsPerPixel);
    if (pXlat)
        WriteRows<true>(reader, pTopRow, nRowStep, nRowBytes, nRows, nSkip, pXlat);
    else
        WriteRows<false>(reader, pTopRow, nRowStep, nRowBytes, nRows, nSkip, nullptr);
}

namespace {

struct BitWriter {
    std::vector<uint8_t>& out;
    uint64_t nBuffer = 0;
    int nBuffered = 0;
    void Put(uint32_t v, int nBits)
    {
        nBuffer |= uint64_t(v) << nBuffered;
        nBuffered += nBits;
        while (nBuffered >= 8) {
            out.push_back(uint8_t(nBuffer));
            nBuffer >>= 8;
            nBuffered -= 8;
        }
    }
    void Flush()
    {
        if (nBuffered > 0)
            out.push_back(uint8_t(nBuffer));
        nBuffer = 0;
        nBuffered = 0;
    }
};

// Open-addressing map from (prefix code, byte) to code.
class CodeMap {
public:
    CodeMap() : m_keys(kSize, kEmpty), m_codes(kSize) {}
    int Find(uint32_t key) const
    {
        for (size_t i = Slot(key);; i = (i + 1) & (kSize - 1)) {
            if (m_keys[i] == key)
                return m_codes[i];
            if (m_keys[i] == kEmpty)
                return -1;
        }
    }
    void Add(uint32_t key, uint16_t code)
    {
        size_t i = Slot(key);
        while (m_keys[i] != kEmpty)
            i = (i + 1) & (kSize - 1);
        m_keys[i] = key;
        m_codes[i] = code;
    }

private:
    static constexpr size_t kSize = 1 << 17;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;
    static size_t Slot(uint32_t key) { return (key * 2654435761u) >> 15; }
    std::vector<uint32_t> m_keys;
    std::vector<uint16_t> m_codes;
};

} // namespace

std::vector<uint8_t> EncodeLzwFrame(const uint8_t* pBytes, size_t nBytes)
{
    std::vector<uint8_t> out(4, 0);
    BitWriter writer{out};
    writer.Put(0, 9); // bits 0-8 are not read
    size_t k = 0;
    int nWidth = 9;
    auto emit = [&](uint32_t code) {
        writer.Put(code, nWidth);
        if (257 + k >= (uint64_t(1) << nWidth))
            ++nWidth;
        ++k;
    };
    if (nBytes) {
        CodeMap map;
        uint32_t w = pBytes[0];
        for (size_t i = 1; i < nBytes; ++i) {
            uint32_t key = w << 8 | pBytes[i];
            int code = map.Find(key);
            if (code >= 0) {
                w = uint32_t(code);
                continue;
            }
            emit(w);
            // The code this defines is 256 + k; codes need 16 bits at most.
            if (256 + k <= 0xFFFF)
                map.Add(key, uint16_t(256 + k));
            w = pBytes[i];
        }
        emit(w);
    }
    emit(256);
    writer.Flush();
    while (out.size() % 4)
        out.push_back(0);
    uint32_t n = uint32_t(out.size());
    out[0] = uint8_t(n);
    out[1] = uint8_t(n >> 8);
    out[2] = uint8_t(n >> 16);
    out[3] = uint8_t(n >> 24);
    return out;
}

} // namespace reelix
