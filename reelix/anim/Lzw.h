#pragma once
// The LZW code stream of one frame record, decoded straight into a bottom-up bitmap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace reelix {

// Bytes of the decoding table for a record of this length.
unsigned LzwTableBytes(int nRecordLength);

// Decodes the record (its length dword first) into rows of the bitmap. pTopRow is the
// highest-addressed row, nRowStep the negative stride, nRowPadding the stride minus the
// data bytes of a row. pTable holds LzwTableBytes(record length) bytes. A stream that runs
// past its record or holds a code that is not yet defined ends there; what a short stream
// holds lands from the top left, where it belongs, and the rest keeps its previous pixels.
void DecodeLzwFrame(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                    uint32_t* pTable, int nBitsPerPixel);

// Decodes frame after frame as DecodeLzwFrame does, keeping its table from one frame to
// the next rather than allocating one for each. The first pass fills the table from the
// codes; the second walks it back from the stream's end, writing each byte once where it
// lands, most of them four at a time.
class CLzwDecoder {
public:
    CLzwDecoder();
    ~CLzwDecoder();
    CLzwDecoder(const CLzwDecoder&) = delete;
    CLzwDecoder& operator=(const CLzwDecoder&) = delete;

    // False, with the bitmap untouched, when there is no memory for the table.
    bool Decode(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                int nBitsPerPixel);

private:
    friend void DecodeLzwFrame(const uint8_t*, uint8_t*, int, int, int, uint32_t*, int);
    // pTable: the caller's table of LzwTableBytes, or null for this decoder's own.
    bool Decode(const uint8_t* pRecord, uint8_t* pTopRow, int nRowStep, int nRowPadding, int nRows,
                uint32_t* pTable, int nBitsPerPixel);

    std::unique_ptr<uint32_t[]> m_pTable;
    size_t m_nTable = 0;
};

// The stream byte as it lands in the bitmap (and back: each transform is its own inverse).
uint8_t TransformPixelByte(uint8_t b, int nBitsPerPixel);

// Codes the bytes (rows top first, no padding) as one frame record: the length dword, the
// code stream and zero padding to a whole dword. The stream may start with pieces of
// the picture that teach the dictionary before the picture itself (only a stream's
// end is shown); the parse needs as few codes as it can.
std::vector<uint8_t> EncodeLzwFrame(const uint8_t* pBytes, size_t nBytes);

} // namespace reelix
