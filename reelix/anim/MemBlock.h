#pragma once
// Blocks of plain memory that hold a file image or the data block of an animation.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace reelix {

class CMemBlock {
public:
    virtual ~CMemBlock() = default;
    virtual uint8_t* Lock() = 0;              // counts the lock; null when empty
    virtual void Unlock() = 0;
    virtual void Alloc(size_t nBytes) = 0;    // throws std::bad_alloc
    virtual void Free() = 0;
    virtual size_t Size() const = 0;
    virtual int LockCount() const = 0;
};

class CLocalMemBlock : public CMemBlock {
public:
    CLocalMemBlock() = default;
    uint8_t* Lock() override;
    void Unlock() override;
    void Alloc(size_t nBytes) override;
    void Free() override;
    size_t Size() const override { return m_nSize; }
    int LockCount() const override { return m_nLockCount; }
    // Moves the other block's memory here and leaves it empty.
    void TakeOver(CLocalMemBlock& other);
    // Unlocked access for code that holds no lock across calls.
    const uint8_t* Data() const { return m_pMemory.get(); }

private:
    int m_nLockCount = 0;
    size_t m_nSize = 0;
    std::unique_ptr<uint8_t[]> m_pMemory;
};

// Locks a block for the lifetime of the object.
class CMemLock {
public:
    explicit CMemLock(CMemBlock& block) : m_block(block), m_pAddress(block.Lock()) {}
    ~CMemLock() { m_block.Unlock(); }
    CMemLock(const CMemLock&) = delete;
    CMemLock& operator=(const CMemLock&) = delete;
    uint8_t* Address() const { return m_pAddress; }

private:
    CMemBlock& m_block;
    uint8_t* m_pAddress;
};

} // namespace reelix
