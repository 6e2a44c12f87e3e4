// The block array under every list: fixed-size elements in a chain of blocks of at most
// about 65000 bytes, so a large list never needs one huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orbel/BASEKITS.h"
#include "orbel/export.h"

// Orders two elements: negative, 0 or positive. The context word is passed through; it is
// pointer-sized so that a caller may hand an address through it.
using ListCompareFunc = int (*)(const void* a, const void* b, std::intptr_t context);

class ORBEL_CORE_API clsBlockArray {
public:
    // How blocks are obtained and resized (realloc semantics: null means nothing changed).
    using BlockReallocFunc = void* (*)(void* block, std::size_t bytes);

    explicit clsBlockArray(std::int16_t elementSize);
    clsBlockArray(std::int16_t elementSize, std::int32_t initialCount, std::int16_t growthStep, bool zeroFill);
    virtual ~clsBlockArray();
    clsBlockArray(const clsBlockArray&) = delete;
    clsBlockArray& operator=(const clsBlockArray&) = delete;

    // Gives back the capacity beyond the count.
    virtual void FreeExtra();
    virtual std::int32_t GetCount() const;
    virtual bool SetSize(std::int32_t n, bool zeroFill = false);
    virtual bool GetAt(std::int32_t i, void* out) const;
    virtual bool SetAtGrow(std::int32_t i, const void* element);
    virtual bool Add(const void* element);
    virtual bool InsertAt(std::int32_t i, const void* element);
    virtual bool RemoveAt(std::int32_t i);
    virtual bool SetAt(std::int32_t i, const void* element);
    virtual bool RemoveAll();
    // Valid until the array next changes size. Reads move the remembered block, so even a
    // const array is not to be read from two threads at once.
    virtual void* ElementPtr(std::int32_t i);
    // Not stable.
    virtual void Sort(ListCompareFunc compare, std::intptr_t context);

    const void* ElementPtr(std::int32_t i) const { return const_cast<clsBlockArray*>(this)->ElementPtr(i); }
    // Element i and, in *count, how many elements lie one after another from it in its block
    // (null and 0 out of range); valid until the array next changes.
    const void* ElementRun(std::int32_t i, std::int32_t* count) const;
    bool Reserve(std::int32_t n);
    std::int16_t GetElementSize() const { return m_nElementSize; }
    std::int32_t GetCapacity() const { return m_nCapacity; }
    std::int16_t GetGrowthStep() const { return m_nGrowthStep; }
    // Elements one block may hold for this element size.
    std::int32_t GetBlockLimit() const;

    // Replaces the block allocator (tests use it to make growth fail); returns the previous one.
    static BlockReallocFunc SetBlockAllocator(BlockReallocFunc allocator);

private:
    struct Block;

    bool Grow(std::int32_t n, bool zeroFill, bool reserveOnly);
    bool AddCapacity(std::int64_t extra);
    void Shrink(std::int32_t n);
    void ReleaseCapacity(std::int32_t release);
    void SetUsed(std::int32_t n, bool zeroFill);
    void RelinkTail(Block* moved, bool wasFound);
    // The block holding element i (0 <= i < count) and the index of its first element.
    Block* FindBlock(std::int32_t i, std::int32_t* base) const;
    unsigned char* Slot(Block* block, std::int32_t local) const;

    std::int32_t m_nCount = 0;
    std::int16_t m_nElementSize;
    std::int32_t m_nCapacity = 0;
    std::int16_t m_nGrowthStep = 20;
    Block* m_pFirstBlock = nullptr;
    Block* m_pLastBlock = nullptr;
    // The block last found and the index of its first element, so that a walk over the
    // array steps from block to block instead of starting at the head each time. Null or
    // always right: every change of the chain or of the blocks' used counts keeps it so.
    mutable Block* m_pFoundBlock = nullptr;
    mutable std::int32_t m_nFoundBase = 0;
    // The chain's blocks in order: as every block before the last element's is full of the
    // block limit, element i lies in block i / limit, found without a walk.
    std::vector<Block*> m_Blocks;
};
