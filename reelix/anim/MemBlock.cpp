/*
 * Holds one heap buffer and its size; the lock count is a tally that freeing ignores.
 */
#include "anim/MemBlock.h"

#include <cstring>

namespace reelix {

void CLocalMemBlock::Alloc(size_t nBytes)
{
    Free();
    if (nBytes)
        m_pMemory.reset(new uint8_t[nBytes]);
    // Set last: if new throws, the freed block still reports 0.
    m_nSize = nBytes;
}

uint8_t* CLocalMemBlock::Lock()
{
    ++m_nLockCount;
    return m_pMemory.get();
}

void CLocalMemBlock::Unlock()
{
    if (m_nLockCount > 0)
        --m_nLockCount;
}

void CLocalMemBlock::Free()
{
    m_pMemory.reset();
    m_nSize = 0;
}

void CLocalMemBlock::TakeOver(CLocalMemBlock& other)
{
    // Each block keeps its own lock count.
    m_pMemory = std::move(other.m_pMemory);
    m_nSize = other.m_nSize;
    other.m_nSize = 0;
}

} // namespace reelix
