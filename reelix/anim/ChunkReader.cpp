/*
 * Loads animation files into a memory block and finds chunks in it by id. FindChunk walks the
 * chain through ForEachChunk, and CopyChunk builds on it to give the caller a separate copy. Locks
 * on the block must balance, since FindChunk hands its own to the caller.
 */
#include "anim/ChunkReader.h"

#include "platform/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace reelix {

// The bytes "1A" and two NULs give 0x1A.
uint32_t ChunkIdValue(const uint8_t* pChunk)
{
    if (pChunk[3] != 0)
        return ReadDword(pChunk);
    // Like sscanf "%x": optional blanks, an optional sign and 0x, then hex digits.
    char text[4] = {char(pChunk[0]), char(pChunk[1]), char(pChunk[2]), 0};
    unsigned value = 0;
    if (std::sscanf(text, "%x", &value) != 1)
        return 0;
    return value;
}

bool ReadAnimationFile(CLocalMemBlock& block, const std::string& path, std::string* pError)
{
    auto fail = [&](const std::string& why) {
        if (pError)
            *pError = why;
        return false;
    };
    if (path.empty())
        return fail("no animation file given");
    block.Free();
    std::string why;
    auto allocate = [&](size_t nLength) {
        block.Alloc(nLength);
        CMemLock lock(block);
        return lock.Address();
    };
    // the path is UTF-8 text (on Windows a plain string would be taken in the ANSI code page)
    if (platform::read_file(platform::utf8_path(path), platform::kAnimationFileLimit, allocate, &why)
        == platform::ReadResult::Ok)
        return true;
    // Leaves an empty block rather than a partly read one.
    block.Free();
    return fail(path + ": " + why);
}

// A plain data block that starts with a zero dword fails the id test.
bool CChunkReader::IsChunked() const
{
    CMemLock lock(m_file);
    const uint8_t* p = lock.Address();
    return m_file.Size() > 8 && ReadDword(p) != 0 && ReadDword(p + 4) > 8;
}

bool CChunkReader::FindChunk(uint32_t id, const uint8_t** ppPayload, unsigned* pLength)
{
    size_t nFound = 0, nFoundLength = 0;
    bool bFound = false;
    // Only offsets are kept, as the walk's lock ends with it. Its result is ignored, so chunks
    // ahead of damage are still found.
    ForEachChunk([&](size_t nOffset, uint32_t nId, uint32_t nLength) {
        if (!bFound && nId == id) {
            bFound = true;
            nFound = nOffset;
            nFoundLength = nLength;
        }
    });
    if (!bFound)
        return false;
    uint8_t* p = m_file.Lock(); // stays locked for the caller
    *ppPayload = p + nFound + 8;
    *pLength = unsigned(nFoundLength - 8);
    return true;
}

bool CChunkReader::CopyChunk(uint32_t id, CMemBlock& destination)
{
    const uint8_t* pPayload;
    unsigned nLength;
    if (!FindChunk(id, &pPayload, &nLength))
        return false;
    // A failed allocation must not leave the file locked by FindChunk.
    try {
        destination.Alloc(nLength);
    } catch (...) {
        m_file.Unlock();
        throw;
    }
    // An empty payload still counts as found.
    if (nLength) {
        CMemLock lock(destination);
        std::memcpy(lock.Address(), pPayload, nLength);
    }
    m_file.Unlock();
    return true;
}

} // namespace reelix
