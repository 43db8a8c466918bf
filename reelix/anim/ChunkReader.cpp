#include "anim/ChunkReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace reelix {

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
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(path + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return fail(path + ": not a regular file");
    }
    long nLength = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        nLength = std::ftell(f);
    if (nLength < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return fail(path + ": cannot tell its size");
    }
    try {
        block.Alloc(size_t(nLength));
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        return fail(path + ": too large to read into memory");
    }
    CMemLock lock(block);
    size_t nRead = nLength ? std::fread(lock.Address(), 1, size_t(nLength), f) : 0;
    std::fclose(f);
    if (nRead != size_t(nLength)) {
        block.Free();
        return fail(path + ": read error");
    }
    return true;
}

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
    try {
        destination.Alloc(nLength);
    } catch (...) {
        m_file.Unlock();
        throw;
    }
    if (nLength) {
        CMemLock lock(destination);
        std::memcpy(lock.Address(), pPayload, nLength);
    }
    m_file.Unlock();
    return true;
}

} // namespace reelix
