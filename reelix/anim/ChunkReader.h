#pragma once
// The chunk container of ".rlx" files: id (4 bytes), length (8 + payload), payload.

#include "platform/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "anim/MemBlock.h"

namespace reelix {

constexpr uint32_t kChunkRLXF = 0x46584C52;
constexpr uint32_t kChunkRATE = 0x45544152;
constexpr uint32_t kChunkPALE = 0x454C4150;

// Reads a little-endian dword.
inline uint32_t ReadDword(const uint8_t* p)
{
    return platform::le32(p);
}

// The id of a chunk from its first 4 bytes: the dword when the fourth byte is set, else
// the text up to the first NUL read as hexadecimal (0 when it holds no hex digits).
uint32_t ChunkIdValue(const uint8_t* pChunk);

// Reads a whole file into the block. False with a message when it cannot be read.
bool ReadAnimationFile(CLocalMemBlock& block, const std::string& path, std::string* pError = nullptr);

class CChunkReader {
public:
    explicit CChunkReader(CMemBlock& file) : m_file(file) {}
    virtual ~CChunkReader() = default;

    bool IsChunked() const;
    // Copies the payload of the first chunk with this id into the destination.
    bool CopyChunk(uint32_t id, CMemBlock& destination);
    // The payload of the first chunk with this id. On success the file block stays locked
    // until the caller unlocks it once.
    bool FindChunk(uint32_t id, const uint8_t** ppPayload, unsigned* pLength);

    // Calls f(offset, id value, chunk length) for each whole chunk; stops at the first chunk
    // whose length is below 8 or runs past the file. Returns false when it stopped early.
    template <class F> bool ForEachChunk(F f) const;

private:
    CMemBlock& m_file;
};

template <class F> bool CChunkReader::ForEachChunk(F f) const
{
    CMemLock lock(m_file);
    const uint8_t* p = lock.Address();
    size_t nSize = m_file.Size();
    size_t nOffset = 0;
    while (nOffset < nSize) {
        if (nSize - nOffset < 8)
            return false;
        uint32_t nLength = ReadDword(p + nOffset + 4);
        if (nLength < 8 || nLength > nSize - nOffset)
            return false;
        f(nOffset, ChunkIdValue(p + nOffset), nLength);
        nOffset += nLength;
    }
    return true;
}

} // namespace reelix
