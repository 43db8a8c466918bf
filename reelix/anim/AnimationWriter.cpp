/*
 * Builds a complete animation file in memory and returns its bytes. WriteAnimation lays down a
 * 40-byte header, packs and compresses each frame behind it, closes the records with a zero dword,
 * and wraps the result and the two side payloads as chunks. The layout has to stay in step with
 * what CAnimation::Load reads.
 */
#include "anim/AnimationWriter.h"

#include "anim/ChunkReader.h"
#include "anim/Lzw.h"

namespace reelix {

namespace {

void PutDword(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The stored length includes the 8 bytes of id and length, so the 12-byte RATE payload is written
// as 20.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& payload)
{
    out.insert(out.end(), id, id + 4);
    PutDword(out, uint32_t(payload.size() + 8));
    out.insert(out.end(), payload.begin(), payload.end());
}

// Rounds up to the next exponent; exact for powers of two, so 8 gives 3.
int Log2(int n)
{
    int l = 0;
    while ((1 << l) < n)
        ++l;
    return l;
}

} // namespace

// Rows are rounded up to whole bytes without dword padding. pPixels must hold nWidth * nHeight
// values.
std::vector<uint8_t> PackFrame(const uint32_t* pPixels, int nWidth, int nHeight, int nBitsPerPixel)
{
    size_t nRowBytes = (size_t(nBitsPerPixel) * size_t(nWidth) + 7) / 8;
    std::vector<uint8_t> out(nRowBytes * size_t(nHeight), 0);
    for (int y = 0; y < nHeight; ++y) {
        uint8_t* pRow = out.data() + nRowBytes * size_t(y);
        const uint32_t* pIn = pPixels + size_t(nWidth) * size_t(y);
        for (int x = 0; x < nWidth; ++x) {
            uint32_t v = pIn[x];
            switch (nBitsPerPixel) {
            case 1: case 2: case 4: {
                // At 4 bits, pixels 1 and 2 become 0x21. The OR relies on the buffer starting as
                // zeros.
                size_t nBit = size_t(x) * nBitsPerPixel;
                pRow[nBit >> 3] |= uint8_t((v & ((1u << nBitsPerPixel) - 1)) << (nBit & 7));
                break;
            }
            case 8:
                pRow[x] = uint8_t(v);
                break;
            case 16:
                pRow[2 * x] = uint8_t(v);
                pRow[2 * x + 1] = uint8_t(v >> 8);
                break;
            case 32:
                for (int i = 0; i < 4; ++i)
                    pRow[4 * x + i] = uint8_t(v >> (8 * i));
                break;
            }
        }
    }
    return out;
}

std::vector<uint8_t> WriteAnimation(const CAnimationContent& c, const std::function<void(size_t, size_t)>& onFrame)
{
    // Shift 2 makes the reader double the display size. The sizes below are scaled by the same
    // shift, so 320 pixels are stored as 1280 units and read back as 320.
    int nXShift = c.bDoubleWidth ? 2 : 1;
    int nYShift = c.bDoubleHeight ? 2 : 1;

    std::vector<uint8_t> data;
    PutDword(data, 0);
    for (size_t i = 0; i < 12; ++i)
        data.push_back(i < c.strName.size() ? uint8_t(c.strName[i]) : 0);
    // Offset of the first frame record, directly behind the header.
    PutDword(data, 40);
    PutDword(data, uint32_t(c.nWidth) << nXShift);
    PutDword(data, uint32_t(c.nHeight) << nYShift);
    PutDword(data, 0);
    PutDword(data, 0);
    PutDword(data, c.bPingPong ? 4 : 0);
    for (const auto& frame : c.frames) {
        std::vector<uint8_t> bytes = PackFrame(frame.data(), c.nWidth, c.nHeight, c.nBitsPerPixel);
        std::vector<uint8_t> record = EncodeLzwFrame(bytes.data(), bytes.size());
        data.insert(data.end(), record.begin(), record.end());
        if (onFrame)
            onFrame(size_t(&frame - c.frames.data()) + 1, c.frames.size());
    }
    // A zero length is the end mark BuildIndex looks for.
    PutDword(data, 0);

    std::vector<uint8_t> rate;
    PutDword(rate, c.nRateKind);
    PutDword(rate, c.nRateP);
    PutDword(rate, c.nRateQ);

    int nL = Log2(c.nBitsPerPixel);
    std::vector<uint8_t> pale;
    PutDword(pale, 0);
    PutDword(pale, 0);
    // Without this bit the reader would take only 16 words at 8 bits.
    PutDword(pale, c.nBitsPerPixel >= 8 ? 0x80 : 0); // 256 words at 8 bits
    PutDword(pale, uint32_t(nL));
    PutDword(pale, uint32_t(nL));                    // pixel width exponent equal to depth: no extra shift
    PutDword(pale, uint32_t(nXShift));
    PutDword(pale, uint32_t(nYShift));
    // The 4 words at 2 bits are written, though ReadPale shows that depth in grey.
    size_t nWords = c.nBitsPerPixel == 1 ? 2 : c.nBitsPerPixel == 2 ? 4 : c.nBitsPerPixel == 4 ? 16 : 256;
    for (size_t i = 0; i < nWords; ++i)
        PutDword(pale, i < c.palette.size() ? c.palette[i] & ~0xFFu : 0);

    std::vector<uint8_t> file;
    PutChunk(file, "RLXF", data);
    PutChunk(file, "RATE", rate);
    PutChunk(file, "PALE", pale);
    return file;
}

} // namespace reelix
