#include "anim/Lzw.h"

#include <algorithm>
#include <array>
#include <utility>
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
    // With eight bytes left in the record: 56 bits or more, with no branch. The bits above
    // those counted are the stream's next ones, so reading them again changes nothing.
    void Refill()
    {
        const uint64_t v = uint64_t(ReadDword(pStream + nPos)) | uint64_t(ReadDword(pStream + nPos + 4)) << 32;
        nBuffer |= v << nBuffered;
        nPos += size_t((63 - nBuffered) >> 3);
        nBuffered |= 56;
    }
    uint32_t Take(int nWidth)
    {
        uint32_t c = uint32_t(nBuffer & ((uint64_t(1) << nWidth) - 1));
        nBuffer >>= nWidth;
        nBuffered -= nWidth;
        return c;
    }
};

// Entries hold a string's prefix code in the upper 16 bits and its last byte in the low 8;
// bits 8-15 hold its length, 255 standing for 255 or more, from which the first pass
// counts the stream's bytes and the second knows where the stream's end lands.
constexpr uint32_t kLongString = 255;

inline uint32_t StringLength(uint32_t a)
{
    return (a >> 8) & 0xFF;
}

// Where the stream stands after a code: the codes so far and the bytes they stand for.
struct Mark {
    size_t nCodes;
    size_t nBytes;
};

// Marks at about every nSpacing bytes of the stream, at most kMarks of them (the spacing
// doubles when they run out): where the second pass starts walks of its own.
struct Marks {
    static constexpr size_t kMarks = 512;
    Mark at[kMarks];
    size_t n = 0;
    size_t nSpacing;
    void Thin()
    {
        for (size_t i = 0; 2 * i + 1 < n; ++i)
            at[i] = at[2 * i + 1];
        n /= 2;
        nSpacing *= 2;
    }
};

struct FirstPassResult {
    size_t nCodes; // before the end code or the first bad code
    size_t nBytes; // the bytes they stand for, lengths of 255 counted as 255
    bool bLong;    // some code stands for 255 bytes or more
};

// The first pass of the two-pass decoding: the literals and entry 256 + k for every
// code read. Most codes go through the run loop, two per refill of the bit buffer, at a
// width that holds for the whole run and with a single check of both codes; what the run
// cannot take (a width change, the record's last bytes, a bad or end code) goes one code
// at a time through the same steps, each checked.
FirstPassResult FirstPass(const uint8_t* pRecord, uint32_t nLength, size_t nEntries, uint32_t* pTable, Marks& marks)
{
    for (uint32_t c = 0; c < 256; ++c)
        pTable[c] = kNoPrefix | 1u << 8 | c;
    BitReader bits{pRecord + 4, nLength > 4 ? nLength - 4 : 0};
    // nPrevLength1 is the previous code's length plus one (bit 8 set for a long string),
    // and nBytes1 sums those: the bytes are nBytes1 - k.
    uint32_t nPrev = 256, nPrevLength1 = 1;
    size_t k = 0, nBytes1 = 0, nMark = marks.nSpacing;
    uint32_t nLong = 0;
    int nWidth = 9;
    auto define = [&](uint32_t c) {
        // A literal is its own entry, a code above 256 the entry before its own: no branch.
        const uint32_t x = pTable[c - uint32_t(c > 255)] & 0xFF;
        const uint32_t nDefined = nPrevLength1 - (nPrevLength1 >> 8); // at most 255
        pTable[256 + k] = nPrev << 16 | nDefined << 8 | x;
        // Read after the store: c may be the code just defined.
        nPrevLength1 = StringLength(pTable[c]) + 1;
        nBytes1 += nPrevLength1;
        nLong |= nPrevLength1;
        nPrev = c;
        ++k;
    };
    auto mark = [&]() {
        if (nBytes1 - k >= nMark) {
            if (marks.n == Marks::kMarks)
                marks.Thin();
            marks.at[marks.n++] = {k, nBytes1 - k};
            nMark = nBytes1 - k + marks.nSpacing;
        }
    };
    // Enters code c as C[k]; false, entering nothing, at the end code or a bad code.
    auto enter = [&](uint32_t c) {
        if (c == 256 || c > 256 + k || c > 0xFFFF)
            return false;
        define(c);
        if (257 + k - 1 >= (uint64_t(1) << nWidth))
            ++nWidth;
        mark();
        return true;
    };
    if (bits.Fill(9)) {
        bits.Take(9);
        bool bOn = true;
        while (bOn && 257 + k + 1 < nEntries && bits.nAvail - bits.nPos >= 8 && nWidth <= 27) {
            // Pairs that stay at this width, fit the table and have eight bytes of the
            // record left at each refill (which takes seven at most).
            const size_t nAtWidth = ((size_t(1) << nWidth) - 256 - k) / 2;
            const size_t nRoom = (nEntries - 258 - k) / 2;
            const size_t nBits = (bits.nAvail - bits.nPos - 8) / 7 + 1;
            size_t nPairs = std::min({nAtWidth, nRoom, nBits});
            for (; nPairs > 0; --nPairs) {
                bits.Refill();
                const uint32_t c1 = bits.Take(nWidth), c2 = bits.Take(nWidth);
                const size_t nLimit = std::min<size_t>(256 + k, 0xFFFF);
                if (c1 == 256 || c1 > nLimit || c2 == 256 || c2 > std::min<size_t>(nLimit + 1, 0xFFFF)) {
                    bOn = enter(c1) && enter(c2);
                    break;
                }
                define(c1);
                define(c2);
                mark();
            }
            while (256 + k >= (uint64_t(1) << nWidth)) // the run's last code widens the next
                ++nWidth;
            if (bOn && nPairs == 0 && 257 + k + 1 < nEntries && bits.nAvail - bits.nPos >= 8 && nWidth <= 27) {
                // At a width change: one pair as the checked steps take it.
                bits.Refill();
                bOn = enter(bits.Take(nWidth)) && enter(bits.Take(nWidth));
            }
        }
        while (bOn && 256 + k + 1 < nEntries && bits.Fill(nWidth))
            bOn = enter(bits.Take(nWidth));
    }
    pTable[256 + k] = nPrev << 16;
    return {k, nBytes1 - k, (nLong & 0x100) != 0};
}

// The bytes of the stream's end, counted back from its last code until nEnough or the
// start, strings of 255 or more along their prefixes; the marks made again on the way,
// counting from the first byte counted.
size_t CountBack(const uint32_t* pTable, size_t nCodes, size_t nEnough, Marks& marks)
{
    marks.n = 0;
    size_t n = 0, nMark = marks.nSpacing;
    for (size_t i = nCodes; i > 0 && n < nEnough; --i) {
        uint32_t code = pTable[256 + i] >> 16; // C[i - 1]
        size_t nString = StringLength(pTable[code]);
        if (nString == kLongString)
            for (nString = 0; code != 256; code = pTable[code] >> 16)
                ++nString;
        n += nString;
        if (n >= nMark && i > 1) {
            if (marks.n == Marks::kMarks)
                marks.Thin();
            marks.at[marks.n++] = {i - 1, n}; // bytes after it, for now
            nMark = n + marks.nSpacing;
        }
    }
    std::reverse(marks.at, marks.at + marks.n);
    for (size_t j = 0; j < marks.n; ++j)
        marks.at[j].nBytes = n - marks.at[j].nBytes;
    return n;
}

// The second pass: the stream from the end of a code backwards, one byte per step along
// the prefixes; a string's first byte has the prefix 256, after which the next earlier
// code of the stream is taken (read ahead, so no branch is needed).
struct BackwardWalk {
    const uint32_t* pTable;
    const uint32_t* pCursor; // at the entry holding the code being walked
    uint32_t a = kNoPrefix;
    uint32_t nNext;          // the code before the cursor's
    // After the first nCodes codes of the stream.
    BackwardWalk(const uint32_t* pTable_, size_t nCodes) : pTable(pTable_), pCursor(pTable_ + 257 + nCodes)
    {
        nNext = pCursor[-1] >> 16;
    }
    inline uint32_t Next()
    {
        const uint32_t up = a >> 16;
        const uint32_t nDone = 0u - uint32_t(up == 256); // all ones at a string's first byte
        a = pTable[up ^ ((up ^ nNext) & nDone)];
        pCursor -= nDone & 1;
        nNext = pCursor[-1] >> 16;
        return a & 0xFF;
    }
};

// One walk placing picture bytes nStop .. nTo - 1 (rows top first), from the last back:
// byte by byte up to a 4-byte boundary, then four at a time, row after row.
template <bool kTransform>
struct Placer {
    BackwardWalk walk;
    const uint8_t* pXlat;
    uint8_t* pTopRow;
    ptrdiff_t nRowStep;
    size_t nRowBytes;
    size_t nStop;
    size_t nLow = 0;          // picture byte at pLow; nothing to write when at nStop
    uint8_t* p = nullptr;     // below the last byte written
    uint8_t* pLow = nullptr;  // where this row's part ends
    Placer(const BackwardWalk& walk_, const uint8_t* pXlat_, uint8_t* pTopRow_, int nRowStep_, size_t nRowBytes_,
           size_t nStop_, size_t nTo)
        : walk(walk_), pXlat(pXlat_), pTopRow(pTopRow_), nRowStep(nRowStep_), nRowBytes(nRowBytes_), nStop(nStop_)
    {
        if (nTo > nStop)
            Row(nTo);
    }
    void Row(size_t nPos)
    {
        const size_t nRow = (nPos - 1) / nRowBytes, nRowStart = nRow * nRowBytes;
        uint8_t* pBegin = pTopRow + ptrdiff_t(nRow) * nRowStep;
        p = pBegin + (nPos - nRowStart);
        nLow = std::max(nStop, nRowStart);
        pLow = pBegin + (nLow - nRowStart);
    }
    inline uint32_t Byte()
    {
        const uint32_t b = walk.Next();
        return kTransform ? pXlat[b] : b;
    }
    // Single bytes up to where four can go at once. Answers how many fours can, 0 when
    // the walk is done.
    size_t Settle()
    {
        for (;;) {
            if (p == pLow) {
                if (nLow <= nStop)
                    return 0;
                Row(nLow);
            } else if (!(reinterpret_cast<uintptr_t>(p) & 3) && p - pLow >= 4) {
                return size_t(p - pLow) / 4;
            } else {
                *--p = uint8_t(Byte());
            }
        }
    }
    inline void Four()
    {
        uint32_t v = Byte() << 24;
        v |= Byte() << 16;
        v |= Byte() << 8;
        v |= Byte();
        p -= 4;
        std::memcpy(p, &v, 4);
    }
};

// Walks apart enough to be worth their own start.
constexpr size_t kWalkBytes = 4096;

// The picture's bytes 0 .. nTo - 1, which are the stream's bytes from nBase on, walked in
// kWalks walks at once, each from a mark on: their steps do not wait on each other.
template <bool kTransform, size_t kWalks>
void WriteBackwards(const uint32_t* pTable, const Marks& marks, size_t nCodes, size_t nBase, size_t nTo,
                    uint8_t* pTopRow, int nRowStep, size_t nRowBytes, const uint8_t* pXlat)
{
    // Walk w ends at the mark nearest to the w-th part of the bytes shown.
    size_t nEnd[kWalks], nEndCodes[kWalks];
    nEnd[kWalks - 1] = nTo;
    nEndCodes[kWalks - 1] = nCodes;
    size_t m = 0;
    for (size_t w = 0; w + 1 < kWalks; ++w) {
        const size_t nWant = nBase + nTo / kWalks * (w + 1);
        while (m < marks.n && marks.at[m].nBytes < nWant)
            ++m;
        const Mark mark = m < marks.n ? marks.at[m] : Mark{nCodes, nBase + nTo};
        const size_t nAt = std::min(std::max(mark.nBytes, nBase), nBase + nTo) - nBase;
        nEnd[w] = nAt;
        nEndCodes[w] = mark.nBytes >= nBase ? mark.nCodes : nCodes; // a mark before the shown part is never used
    }
    std::array<Placer<kTransform>, kWalks> placers = [&]<size_t... w>(std::index_sequence<w...>) {
        return std::array<Placer<kTransform>, kWalks>{Placer<kTransform>(
            BackwardWalk(pTable, nEndCodes[w]), pXlat, pTopRow, nRowStep, nRowBytes, w ? nEnd[w - 1] : 0,
            nEnd[w])...};
    }(std::make_index_sequence<kWalks>());
    for (;;) {
        size_t n = SIZE_MAX;
        for (auto& placer : placers)
            n = std::min(n, placer.Settle());
        if (n == 0)
            break;
        // Byte by byte across the walks, so that each step has the others' to overlap.
        while (n--) {
            uint32_t v[kWalks] = {};
            for (int nShift = 24; nShift >= 0; nShift -= 8)
                for (size_t w = 0; w < kWalks; ++w)
                    v[w] |= placers[w].Byte() << nShift;
            for (size_t w = 0; w < kWalks; ++w) {
                placers[w].p -= 4;
                std::memcpy(placers[w].p, &v[w], 4);
            }
        }
    }
    // The walks that are left, one by one.
    for (auto& placer : placers)
        for (size_t n; (n = placer.Settle()) != 0;)
            while (n--)
                placer.Four();
}

template <bool kTransform>
void WriteBackwards(const uint32_t* pTable, const Marks& marks, size_t nCodes, size_t nBase, size_t nTo,
                    uint8_t* pTopRow, int nRowStep, size_t nRowBytes, const uint8_t* pXlat)
{
    if (nTo >= 4 * kWalkBytes)
        WriteBackwards<kTransform, 4>(pTable, marks, nCodes, nBase, nTo, pTopRow, nRowStep, nRowBytes, pXlat);
    else
        WriteBackwards<kTransform, 1>(pTable, marks, nCodes, nBase, nTo, pTopRow, nRowStep, nRowBytes, pXlat);
}

} // namespace

CLzwDecoder::CLzwDecoder() = default;
CLzwDecoder::~CLzwDecoder() = default;

bool CLzwDecoder::Decode(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                         int nBitsPerPixel)
{
    return Decode(pRecord, pTopRow, nRowStep, nRowPadding, nRows, nullptr, nBitsPerPixel);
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
    if (!pTable) {
        if (m_nTable < nEntries) {
            m_pTable.reset(new (std::nothrow) uint32_t[nEntries]);
            m_nTable = m_pTable ? nEntries : 0;
            if (!m_pTable)
                return false;
        }
        pTable = m_pTable.get();
    }
    const size_t nNeeded = size_t(nRowBytes) * size_t(nRows);
    Marks marks;
    marks.nSpacing = std::max(kWalkBytes, nNeeded / 64);
    const FirstPassResult first = FirstPass(pRecord, nLength, nEntries, pTable, marks);
    // Lengths of 255 or more were counted as 255: the end is counted again, exactly.
    const size_t nBytes = first.bLong ? CountBack(pTable, first.nCodes, nNeeded, marks) : first.nBytes;
    // Only the stream's end is shown; a short stream lands from the top left.
    const size_t nTo = std::min(nBytes, nNeeded);
    const size_t nBase = nBytes - nTo;
    if (const uint8_t* pXlat = TransformTable(nBitsPerPixel))
        WriteBackwards<true>(pTable, marks, first.nCodes, nBase, nTo, pTopRow, nRowStep, size_t(nRowBytes), pXlat);
    else
        WriteBackwards<false>(pTable, marks, first.nCodes, nBase, nTo, pTopRow, nRowStep, size_t(nRowBytes),
                              nullptr);
    return true;
}

void DecodeLzwFrame(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                    uint32_t* pTable, int nBitsPerPixel)
{
    CLzwDecoder decoder;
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
