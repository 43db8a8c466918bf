#include "anim/Lzw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <cstdint>
#include <vector>
#include <cstdlib>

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

// Every byte of the picture, from its end backwards.
template <bool kTransform>
void WriteRows(BackwardReader& reader, uint8_t* pTopRow, int nRowStep, int nRowBytes, int nRows, const uint8_t* pXlat)
{
    for (int r = nRows - 1; r >= 0; --r) {
        uint8_t* pRow = pTopRow + ptrdiff_t(r) * nRowStep;
        uint8_t* p = pRow + nRowBytes;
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

namespace {

// Codes the decoder can refer back to: a table entry holds a code in 16 bits.
constexpr size_t kReferable = 65536;

// The code stream, least significant bit first, refilled eight bytes at a time where the
// record has them; reads exactly the bits the byte-by-byte reading would.
struct BitReader {
    const uint8_t* pStream;
    size_t nAvail;
    size_t nPos = 0;
    uint64_t nBuffer = 0;
    int nBuffered = 0;
    bool Fill(int nWant)
    {
        if (nBuffered >= nWant)
            return true;
        if (nAvail - nPos >= 8) {
            const uint64_t v = uint64_t(ReadDword(pStream + nPos)) | uint64_t(ReadDword(pStream + nPos + 4)) << 32;
            const int nTake = (63 - nBuffered) >> 3; // 1 to 7 bytes
            nBuffer |= (v & ((uint64_t(1) << (8 * nTake)) - 1)) << nBuffered;
            nPos += size_t(nTake);
            nBuffered += 8 * nTake;
            return true;
        }
        while (nBuffered < nWant && nPos < nAvail) {
            nBuffer |= uint64_t(pStream[nPos++]) << nBuffered;
            nBuffered += 8;
        }
        return nBuffered >= nWant;
    }
    uint32_t Take(int nWidth)
    {
        uint32_t c = uint32_t(nBuffer & ((uint64_t(1) << nWidth) - 1));
        nBuffer >>= nWidth;
        nBuffered -= nWidth;
        return c;
    }
};

// The first pass of the two-pass decoding: the literals and entry 256 + k for every
// code read. Answers how many codes came before the end or the first bad code.
size_t FirstPass(const uint8_t* pRecord, uint32_t nLength, size_t nEntries, uint32_t* pTable)
{
    for (uint32_t c = 0; c < 256; ++c)
        pTable[c] = kNoPrefix | c;
    BitReader bits{pRecord + 4, nLength > 4 ? nLength - 4 : 0};
    uint32_t nPrev = 256;
    size_t k = 0;
    if (bits.Fill(9)) {
        bits.Take(9);
        int nWidth = 9;
        while (256 + k + 1 < nEntries) {
            if (!bits.Fill(nWidth))
                break;
            uint32_t c = bits.Take(nWidth);
            if (c == 256 || c > 256 + k || c > 0xFFFF)
                break;
            uint32_t x = c < 256 ? c : (pTable[c - 1] & 0xFFFF);
            pTable[256 + k] = nPrev << 16 | x;
            nPrev = c;
            if (257 + k >= (uint64_t(1) << nWidth))
                ++nWidth;
            ++k;
        }
    }
    pTable[256 + k] = nPrev << 16;
    return k;
}

// Where the string of a referable code starts in the output. Code 257 + k starts where
// C[k] was written, and its string runs up to the first byte of C[k + 1], so the start
// of the next code gives its length.
using StringStart = uint32_t;

// Bytes a string copy may write past its end (in the output's slack, overwritten later).
constexpr size_t kSlack = 16;

// Copies n bytes from s, which lies `distance` bytes before d in the output (or in the
// literals, far away), in wide moves where the bytes they read are already written.
inline void CopyString(uint8_t* d, const uint8_t* s, size_t n, size_t distance)
{
    if (n <= kSlack && distance >= kSlack) {
        std::memcpy(d, s, kSlack);
    } else if (distance >= n) {
        std::memcpy(d, s, n);
    } else if (distance >= 8) {
        // The code being defined repeats the string before it, which it overlaps: eight
        // bytes at a time, each read after the bytes it reads were written.
        for (size_t i = 0; i < n; i += 8)
            std::memcpy(d + i, s + i, 8);
    } else {
        for (size_t i = 0; i < n; ++i)
            d[i] = s[i];
    }
}

} // namespace

struct CLzwDecoder::Work {
    StringStart starts[kReferable + 1] = {}; // those of literals are read, not used
    uint8_t literals[256 + kSlack];
    std::vector<uint8_t> output; // the stream's bytes, with kSlack to spare
};

namespace {

// The whole output, forwards, into work.output: each code's string copied from where the
// stream first wrote it. Answers how many bytes the stream holds, or SIZE_MAX when it
// would hold more than nMost (or there is no memory for them).
size_t DecodeForward(const uint8_t* pRecord, uint32_t nLength, size_t nEntries, StringStart* pStarts,
                     uint8_t* pLiterals, std::vector<uint8_t>& output, size_t nMost)
{
    BitReader bits{pRecord + 4, nLength > 4 ? nLength - 4 : 0};
    if (!bits.Fill(9))
        return 0;
    bits.Take(9);
    for (uint32_t c = 0; c < 256; ++c)
        pLiterals[c] = uint8_t(c);
    uint8_t* pOut = output.data();
    size_t nRoom = output.size() - kSlack;
    int nWidth = 9;
    size_t nPos = 0;
    for (size_t k = 0; 256 + k + 1 < nEntries; ++k) {
        if (!bits.Fill(nWidth))
            break;
        const uint32_t c = bits.Take(nWidth);
        if (c == 256 || c > 256 + k || c > 0xFFFF)
            break;
        if (257 + k >= (uint64_t(1) << nWidth))
            ++nWidth;
        // The code that the next one defines starts here.
        if (257 + k <= kReferable)
            pStarts[257 + k] = StringStart(nPos);
        // Literals come from their own bytes; both are worked out, so no branch is needed.
        const uint32_t a = pStarts[c], b = pStarts[c + 1];
        const bool bLiteral = c < 256;
        const size_t n = bLiteral ? 1 : size_t(b - a) + 1;
        if (nPos + n > nRoom) {
            if (nPos + n > nMost)
                return SIZE_MAX;
            const size_t nGrown = std::min(nMost, std::max(nRoom + nRoom / 4, nPos + n));
            try {
                output.resize(nGrown + kSlack);
            } catch (const std::bad_alloc&) {
                return SIZE_MAX;
            }
            pOut = output.data();
            nRoom = nGrown;
        }
        const uint8_t* s = bLiteral ? pLiterals + c : pOut + a;
        CopyString(pOut + nPos, s, n, bLiteral ? kSlack : nPos - a);
        nPos += n;
    }
    return nPos;
}

// Places n output bytes in the rows from the top left, through the depth's transform.
void PlaceRows(const uint8_t* pBytes, size_t n, uint8_t* pTopRow, int nRowStep, int nRowBytes, const uint8_t* pXlat)
{
    uint8_t* pRow = pTopRow;
    for (size_t i = 0; i < n; i += size_t(nRowBytes), pRow += nRowStep) {
        const size_t nTake = std::min(n - i, size_t(nRowBytes));
        if (pXlat) {
            for (size_t j = 0; j < nTake; ++j)
                pRow[j] = pXlat[pBytes[i + j]];
        } else {
            std::memcpy(pRow, pBytes + i, nTake);
        }
    }
}

} // namespace

CLzwDecoder::CLzwDecoder() = default;
CLzwDecoder::~CLzwDecoder() = default;

bool CLzwDecoder::Prepare()
{
    if (!m_pWork)
        m_pWork.reset(new (std::nothrow) Work);
    return m_pWork != nullptr;
}

bool CLzwDecoder::Decode(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                         int nBitsPerPixel)
{
    return Prepare() && Decode(pRecord, pTopRow, nRowStep, nRowPadding, nRows, nullptr, nBitsPerPixel);
}

bool CLzwDecoder::Decode(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                         uint32_t* pTable, int nBitsPerPixel)
{
    uint32_t nLength = ReadDword(pRecord);
    if (nLength > 0x7FFFFFFF)
        return true;
    const size_t nEntries = LzwTableBytes(int(nLength)) / 4;
    const int nRowBytes = -nRowStep - nRowPadding;
    if (nRowBytes <= 0 || nRows <= 0)
        return true;
    const uint8_t* pXlat = TransformTable(nBitsPerPixel);
    Work& work = *m_pWork;
    const size_t nNeeded = size_t(nRowBytes) * size_t(nRows);
    // A stream may hold more than the picture, of which only the end is shown; up to
    // twice the picture (and a little) it is decoded forwards too.
    const size_t nMost = 2 * nNeeded + 4096;
    if (nMost > UINT32_MAX) // string starts are kept in 32 bits
        work.output.clear();
    else if (work.output.size() < nNeeded + kSlack) {
        try {
            work.output.resize(nNeeded + kSlack);
        } catch (const std::bad_alloc&) {
            work.output.clear();
        }
    }
    const size_t nHeld = work.output.empty() || nMost > UINT32_MAX
                             ? SIZE_MAX
                             : DecodeForward(pRecord, nLength, nEntries, work.starts, work.literals, work.output, nMost);
    if (nHeld != SIZE_MAX) {
        if (nHeld <= nNeeded)
            PlaceRows(work.output.data(), nHeld, pTopRow, nRowStep, nRowBytes, pXlat);
        else
            PlaceRows(work.output.data() + nHeld - nNeeded, nNeeded, pTopRow, nRowStep, nRowBytes, pXlat);
        return true;
    }

    // Far more bytes than the picture holds: walk the whole table backwards from the last
    // code, which places the end without keeping the rest.
    if (!pTable) {
        if (m_nTable < nEntries) {
            m_pTable.reset(new (std::nothrow) uint32_t[nEntries]);
            m_nTable = m_pTable ? nEntries : 0;
            if (!m_pTable)
                return false;
        }
        pTable = m_pTable.get();
    }
    BackwardReader reader{pTable, 256 + FirstPass(pRecord, nLength, nEntries, pTable) + 1};
    if (pXlat)
        WriteRows<true>(reader, pTopRow, nRowStep, nRowBytes, nRows, pXlat);
    else
        WriteRows<false>(reader, pTopRow, nRowStep, nRowBytes, nRows, nullptr);
    return true;
}

void DecodeLzwFrame(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                    uint32_t* pTable, int nBitsPerPixel)
{
    CLzwDecoder decoder;
    if (decoder.Prepare())
        decoder.Decode(pRecord, pTopRow, nRowStep, nRowPadding, nRows, pTable, nBitsPerPixel);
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

namespace {

// The codes of bytes, as a frame record. While each code still defines a string the
// parse is greedy: a shorter string would define one the dictionary already has. Once
// the dictionary is full, each string is the one whose successor reaches furthest,
// which gives the fewest codes (and every code is wider than the last). The codes
// written, the end code included, go to *pCodes.
std::vector<uint8_t> EncodeCodes(const uint8_t* pBytes, size_t nBytes, size_t* pCodes)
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
        // The length of the longest string at i the dictionary holds; the codes of it and
        // of its prefixes, shortest first, into *pCodes when given.
        std::vector<uint32_t> prefixes;
        auto longest = [&](size_t i, std::vector<uint32_t>* pCodes) {
            uint32_t w = pBytes[i];
            if (pCodes)
                pCodes->assign(1, w);
            size_t n = 1;
            for (; i + n < nBytes; ++n) {
                const int code = map.Find(w << 8 | pBytes[i + n]);
                if (code < 0)
                    break;
                w = uint32_t(code);
                if (pCodes)
                    pCodes->push_back(w);
            }
            return n;
        };
        // Shorter strings tried ahead, at most: enough for the strings pictures hold.
        constexpr size_t kAhead = 16;
        for (size_t i = 0; i < nBytes;) {
            const bool bFull = 256 + k > 0xFFFF;
            size_t n = longest(i, &prefixes);
            if (bFull && i + n < nBytes) {
                size_t nReach = n + longest(i + n, nullptr);
                const size_t nGreedy = n;
                for (size_t m = nGreedy - 1; m >= 1 && m + kAhead >= nGreedy; --m) {
                    const size_t nThere = longest(i + m, nullptr);
                    if (m + nThere > nReach) {
                        nReach = m + nThere;
                        n = m;
                    }
                }
            }
            const uint32_t w = prefixes[n - 1];
            emit(w);
            // The code this defines is 256 + k; codes need 16 bits at most.
            if (i + n < nBytes && 256 + k <= 0xFFFF)
                map.Add(w << 8 | pBytes[i + n], uint16_t(256 + k));
            i += n;
        }
    }
    emit(256);
    *pCodes = k;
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

} // namespace

std::vector<uint8_t> EncodeLzwFrame(const uint8_t* pBytes, size_t nBytes)
{
    // The dictionary stops growing after 65279 strings, which the top of a large picture
    // alone would choose. A stream may hold bytes before the picture, which are not
    // shown: pieces from all over the picture there teach the dictionary strings it
    // needs everywhere. Of a few such starts (and none), the record of the fewest codes,
    // which decodes fastest, is kept.
    constexpr size_t kPiece = 128;
    size_t nBest = 0, nCodes = 0;
    std::vector<uint8_t> best = EncodeCodes(pBytes, nBytes, &nBest);
    for (size_t nTaught : {std::min<size_t>(nBytes / 16, 131072), std::min<size_t>(nBytes / 8, 196608)}) {
        const size_t nPieces = nTaught / kPiece;
        if (nPieces == 0)
            continue;
        std::vector<uint8_t> bytes;
        bytes.reserve(nPieces * kPiece + nBytes);
        for (size_t j = 0; j < nPieces; ++j) {
            const uint8_t* piece = pBytes + j * (nBytes - kPiece) / nPieces;
            bytes.insert(bytes.end(), piece, piece + kPiece);
        }
        bytes.insert(bytes.end(), pBytes, pBytes + nBytes);
        std::vector<uint8_t> record = EncodeCodes(bytes.data(), bytes.size(), &nCodes);
        if (nCodes < nBest || (nCodes == nBest && record.size() < best.size())) {
            best = std::move(record);
            nBest = nCodes;
        }
    }
    return best;
}

} // namespace reelix
