#include "orbel/BASEKITS_BLOCK.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "orbel/BASEKITS_internal.h"

namespace {

constexpr std::int32_t MAX_COUNT = std::numeric_limits<std::int32_t>::max();
// Bytes of elements one block may hold.
constexpr std::int32_t BLOCK_BYTES = 65000;

void* DefaultRealloc(void* block, std::size_t bytes) { return std::realloc(block, bytes); }

clsBlockArray::BlockReallocFunc blockAllocator = DefaultRealloc;

}  // namespace

// ---- Scratch element ----

clsElementScratch::clsElementScratch(std::size_t size) {
    if (size <= sizeof m_Local) {
        m_pData = m_Local;
    } else {
        m_pHeap = new (std::nothrow) unsigned char[size];
        m_pData = m_pHeap;
    }
}

clsElementScratch::~clsElementScratch() { delete[] m_pHeap; }

// ---- Blocks ----

// The header of a block; the elements follow it, aligned as the allocator aligns the block.
// Blocks are only ever added, enlarged, shrunk or freed at the tail of the chain. Every
// block before the one holding the last element is full and every block after it is empty,
// and every block but the tail holds the block limit.
struct alignas(std::max_align_t) clsBlockArray::Block {
    Block* next;
    Block* prev;
    std::int32_t used;
    std::int32_t capacity;
};

namespace {

template <class B>
unsigned char* BlockData(B* block) {
    return reinterpret_cast<unsigned char*>(block) + sizeof(B);
}

}  // namespace

clsBlockArray::clsBlockArray(std::int16_t elementSize) : m_nElementSize(elementSize) {}

clsBlockArray::clsBlockArray(std::int16_t elementSize, std::int32_t initialCount, std::int16_t growthStep,
                             bool zeroFill)
    : m_nElementSize(elementSize), m_nGrowthStep(growthStep) {
    SetSize(initialCount, zeroFill);
}

clsBlockArray::~clsBlockArray() {
    Block* block = m_pFirstBlock;
    while (block) {
        Block* next = block->next;
        std::free(block);
        block = next;
    }
}

clsBlockArray::BlockReallocFunc clsBlockArray::SetBlockAllocator(BlockReallocFunc allocator) {
    BlockReallocFunc previous = blockAllocator;
    blockAllocator = allocator ? allocator : DefaultRealloc;
    return previous;
}

std::int32_t clsBlockArray::GetBlockLimit() const {
    if (m_nElementSize <= 0) return 0;
    return std::max<std::int32_t>(1, (m_nElementSize + BLOCK_BYTES - 1) / m_nElementSize);
}

unsigned char* clsBlockArray::Slot(Block* block, std::int32_t local) const {
    return BlockData(block) + static_cast<std::size_t>(local) * static_cast<std::size_t>(m_nElementSize);
}

namespace {

std::size_t BlockBytes(std::size_t header, std::int32_t capacity, std::int16_t elementSize) {
    std::size_t bytes = header + static_cast<std::size_t>(capacity) * static_cast<std::size_t>(elementSize);
    return (bytes + 3) & ~static_cast<std::size_t>(3);
}

}  // namespace

// Puts a tail block that the allocator may have moved back into the chain.
void clsBlockArray::RelinkTail(Block* moved, bool wasFound) {
    if (moved->prev)
        moved->prev->next = moved;
    else
        m_pFirstBlock = moved;
    m_pLastBlock = moved;
    if (!m_Blocks.empty()) m_Blocks.back() = moved;
    if (wasFound) m_pFoundBlock = moved;
}

bool clsBlockArray::AddCapacity(std::int64_t extra) {
    const std::int32_t limit = GetBlockLimit();
    const std::size_t size = static_cast<std::size_t>(m_nElementSize);
    Block* tail = m_pLastBlock;
    if (tail && tail->capacity < limit) {
        // Enlarge the last block in place before chaining another.
        const bool wasFound = m_pFoundBlock == tail;
        std::int32_t oldCapacity = tail->capacity;
        auto newCapacity = static_cast<std::int32_t>(std::min<std::int64_t>(limit, oldCapacity + extra));
        auto* grown = static_cast<Block*>(blockAllocator(tail, BlockBytes(sizeof(Block), newCapacity, m_nElementSize)));
        if (!grown) return false;
        RelinkTail(grown, wasFound);
        std::memset(Slot(grown, oldCapacity), 0, static_cast<std::size_t>(newCapacity - oldCapacity) * size);
        grown->capacity = newCapacity;
        m_nCapacity += newCapacity - oldCapacity;
        extra -= newCapacity - oldCapacity;
    }
    while (extra > 0) {
        auto capacity = static_cast<std::int32_t>(std::min<std::int64_t>(extra, limit));
        auto* block = static_cast<Block*>(blockAllocator(nullptr, BlockBytes(sizeof(Block), capacity, m_nElementSize)));
        if (!block) return false;
        try {
            m_Blocks.push_back(block);
        } catch (const std::bad_alloc&) {
            std::free(block);
            return false;
        }
        block->next = nullptr;
        block->prev = m_pLastBlock;
        block->used = 0;
        block->capacity = capacity;
        std::memset(BlockData(block), 0, static_cast<std::size_t>(capacity) * size);
        if (m_pLastBlock)
            m_pLastBlock->next = block;
        else
            m_pFirstBlock = block;
        m_pLastBlock = block;
        m_nCapacity += capacity;
        extra -= capacity;
    }
    return true;
}

// Sets the blocks' used counts for n elements (n within the capacity), front blocks full.
// Only the blocks between the old and the new last element change, so an append touches
// one block.
void clsBlockArray::SetUsed(std::int32_t n, bool zeroFill) {
    const std::int32_t from = std::min(n, m_nCount);
    Block* block = m_pFirstBlock;
    std::int32_t base = 0;
    if (from > 0) block = FindBlock(from - 1, &base);
    Block* last = nullptr;
    std::int32_t lastBase = 0;
    for (; block; block = block->next) {
        std::int32_t take = std::clamp(n - base, 0, block->capacity);
        // Past both the old and the new end every block is empty already.
        if (take == 0 && block->used == 0) break;
        if (zeroFill && take > block->used)
            std::memset(Slot(block, block->used), 0,
                        static_cast<std::size_t>(take - block->used) * static_cast<std::size_t>(m_nElementSize));
        block->used = take;
        if (take > 0) {
            last = block;
            lastBase = base;
        }
        base += take;
    }
    m_nCount = n;
    // The blocks after the new end now start at n: remember the block of the last element,
    // whose start is known, or the head.
    if (last) {
        m_pFoundBlock = last;
        m_nFoundBase = lastBase;
    } else {
        m_pFoundBlock = m_pFirstBlock;
        m_nFoundBase = 0;
    }
}

bool clsBlockArray::Grow(std::int32_t n, bool zeroFill, bool reserveOnly) {
    if (m_nElementSize <= 0 || n < 0) return false;
    if (m_nCapacity < n) {
        std::int64_t extra = static_cast<std::int64_t>(n) - m_nCapacity + std::abs(static_cast<int>(m_nGrowthStep)) / 2;
        extra = std::min<std::int64_t>(extra, static_cast<std::int64_t>(MAX_COUNT) - m_nCapacity);
        // A failed allocation leaves the count as it was; the capacity keeps what was had.
        if (!AddCapacity(extra)) return false;
    }
    if (!reserveOnly) SetUsed(n, zeroFill);
    return true;
}

void clsBlockArray::ReleaseCapacity(std::int32_t release) {
    while (release > 0 && m_pLastBlock) {
        Block* tail = m_pLastBlock;
        if (tail->capacity <= release) {
            release -= tail->capacity;
            m_nCapacity -= tail->capacity;
            m_pLastBlock = tail->prev;
            if (!m_Blocks.empty()) m_Blocks.pop_back();
            if (m_pLastBlock)
                m_pLastBlock->next = nullptr;
            else
                m_pFirstBlock = nullptr;
            if (m_pFoundBlock == tail) {
                m_pFoundBlock = m_pFirstBlock;
                m_nFoundBase = 0;
            }
            std::free(tail);
        } else {
            const bool wasFound = m_pFoundBlock == tail;
            std::int32_t capacity = tail->capacity - release;
            auto* smaller = static_cast<Block*>(blockAllocator(tail, BlockBytes(sizeof(Block), capacity, m_nElementSize)));
            if (!smaller) return;  // the larger block stays good
            RelinkTail(smaller, wasFound);
            smaller->capacity = capacity;
            smaller->used = std::min(smaller->used, capacity);
            m_nCapacity -= release;
            release = 0;
        }
    }
}

void clsBlockArray::Shrink(std::int32_t n) {
    const std::int32_t g = m_nGrowthStep;
    const std::int64_t slack = static_cast<std::int64_t>(m_nCapacity) - n;
    std::int64_t release = 0;
    // A negative step never gives capacity back.
    if (g >= 0 && slack >= std::abs(g + g / 2)) release = slack - std::abs(g) / 2;
    SetUsed(n, false);
    if (release > 0) ReleaseCapacity(static_cast<std::int32_t>(release));
}

void clsBlockArray::FreeExtra() { ReleaseCapacity(m_nCapacity - m_nCount); }

std::int32_t clsBlockArray::GetCount() const { return m_nCount; }

bool clsBlockArray::SetSize(std::int32_t n, bool zeroFill) {
    if (n < 0) return false;
    if (n == m_nCount) return true;
    if (n > m_nCount) return Grow(n, zeroFill, false);
    Shrink(n);
    return true;
}

bool clsBlockArray::Reserve(std::int32_t n) { return Grow(n, false, true); }

clsBlockArray::Block* clsBlockArray::FindBlock(std::int32_t i, std::int32_t* base) const {
    if (i < 0 || i >= m_nCount) return nullptr;
    const std::int32_t limit = GetBlockLimit();
    if (limit > 0 && static_cast<std::size_t>(i / limit) < m_Blocks.size()) {
        Block* block = m_Blocks[static_cast<std::size_t>(i / limit)];
        const std::int32_t start = i / limit * limit;
        if (i < start + block->used) {
            *base = start;
            return block;
        }
    }
    // Walk from the nearest known start: the head, the block last found or the tail. Every
    // block but the tail is of one size, so elements apart measure blocks apart.
    Block* block = m_pFirstBlock;
    std::int32_t start = 0;
    std::int32_t distance = i;
    if (m_pFoundBlock && std::abs(i - m_nFoundBase) < distance) {
        block = m_pFoundBlock;
        start = m_nFoundBase;
        distance = std::abs(i - m_nFoundBase);
    }
    // An empty tail may sit behind many empty blocks (after a reserve): not a good start.
    if (m_pLastBlock->used > 0 && m_nCount - 1 - i < distance) {
        block = m_pLastBlock;
        start = m_nCount - m_pLastBlock->used;
    }
    while (i < start) {
        block = block->prev;
        start -= block->used;
    }
    while (i >= start + block->used) {
        start += block->used;
        block = block->next;
    }
    m_pFoundBlock = block;
    m_nFoundBase = start;
    *base = start;
    return block;
}

void* clsBlockArray::ElementPtr(std::int32_t i) {
    if (i < 0 || i >= m_nCount) return nullptr;
    if (!m_pFirstBlock->next) return Slot(m_pFirstBlock, i);
    std::int32_t base = 0;
    Block* block = FindBlock(i, &base);
    return block ? Slot(block, i - base) : nullptr;
}

const void* clsBlockArray::ElementRun(std::int32_t i, std::int32_t* count) const {
    *count = 0;
    std::int32_t base = 0;
    Block* block = FindBlock(i, &base);
    if (!block) return nullptr;
    *count = block->used - (i - base);
    return Slot(block, i - base);
}

bool clsBlockArray::GetAt(std::int32_t i, void* out) const {
    const void* element = ElementPtr(i);
    if (!element || !out) return false;
    std::memcpy(out, element, static_cast<std::size_t>(m_nElementSize));
    return true;
}

bool clsBlockArray::SetAt(std::int32_t i, const void* element) {
    void* slot = ElementPtr(i);
    if (!slot || !element) return false;
    std::memmove(slot, element, static_cast<std::size_t>(m_nElementSize));
    return true;
}

bool clsBlockArray::SetAtGrow(std::int32_t i, const void* element) {
    if (i < 0 || !element) return false;
    // The array's own stores, not a subclass's: a subclass store may be built on these.
    if (i < m_nCount) return clsBlockArray::SetAt(i, element);
    if (i == MAX_COUNT) return false;
    // The element may live in a block that growing moves.
    clsElementScratch copy(static_cast<std::size_t>(m_nElementSize));
    if (!copy.Get()) return false;
    std::memcpy(copy.Get(), element, static_cast<std::size_t>(m_nElementSize));
    if (!Grow(i + 1, false, false)) return false;
    return clsBlockArray::SetAt(i, copy.Get());
}

bool clsBlockArray::Add(const void* element) {
    if (!element || m_nCount == MAX_COUNT || m_nElementSize <= 0) return false;
    clsElementScratch copy(static_cast<std::size_t>(m_nElementSize));
    if (!copy.Get()) return false;
    std::memcpy(copy.Get(), element, static_cast<std::size_t>(m_nElementSize));
    if (!Grow(m_nCount + 1, false, false)) return false;
    return clsBlockArray::SetAt(m_nCount - 1, copy.Get());
}

bool clsBlockArray::InsertAt(std::int32_t i, const void* element) {
    if (i < 0 || i > m_nCount || !element) return false;
    if (m_nCount == 0 || i == m_nCount) return clsBlockArray::Add(element);
    if (m_nCount == MAX_COUNT) return false;
    const auto size = static_cast<std::size_t>(m_nElementSize);
    clsElementScratch carryBuffer(size), outBuffer(size);
    auto* carry = static_cast<unsigned char*>(carryBuffer.Get());
    auto* out = static_cast<unsigned char*>(outBuffer.Get());
    if (!carry || !out) return false;
    std::memcpy(carry, element, size);
    if (!Grow(m_nCount + 1, false, false)) return false;
    // Every element from i on moves up one slot; each block hands its last element to the
    // first slot of the next.
    std::int32_t base = 0;
    Block* block = FindBlock(i, &base);
    std::int32_t local = i - base;
    std::int32_t remaining = m_nCount - i;
    while (block) {
        std::int32_t slots = block->used - local;
        if (slots >= remaining) {
            std::memmove(Slot(block, local + 1), Slot(block, local), static_cast<std::size_t>(remaining - 1) * size);
            std::memcpy(Slot(block, local), carry, size);
            break;
        }
        std::memcpy(out, Slot(block, block->used - 1), size);
        std::memmove(Slot(block, local + 1), Slot(block, local), static_cast<std::size_t>(slots - 1) * size);
        std::memcpy(Slot(block, local), carry, size);
        std::swap(carry, out);
        remaining -= slots;
        block = block->next;
        local = 0;
    }
    return true;
}

bool clsBlockArray::RemoveAt(std::int32_t i) {
    if (i < 0 || i >= m_nCount) return false;
    const auto size = static_cast<std::size_t>(m_nElementSize);
    std::int32_t base = 0;
    Block* block = FindBlock(i, &base);
    std::int32_t local = i - base;
    while (block) {
        std::memmove(Slot(block, local), Slot(block, local + 1), static_cast<std::size_t>(block->used - local - 1) * size);
        Block* next = block->next;
        if (!next || next->used == 0) break;
        std::memcpy(Slot(block, block->used - 1), Slot(next, 0), size);
        block = next;
        local = 0;
    }
    Shrink(m_nCount - 1);
    return true;
}

bool clsBlockArray::RemoveAll() { return SetSize(0); }

// ---- Sort ----

namespace {

// Walks from its current block to the one holding an index, forward or back.
template <class B>
struct SortCursor {
    B* block;
    std::size_t size;
    std::int32_t base = 0;

    unsigned char* At(std::int32_t k) {
        while (k < base) {
            block = block->prev;
            base -= block->used;
        }
        while (k >= base + block->used) {
            base += block->used;
            block = block->next;
        }
        return BlockData(block) + static_cast<std::size_t>(k - base) * size;
    }
};

// The partition's two indices move towards each other from opposite ends of a range: each
// has its own cursor, so neither drags the other back across the blocks between them.
template <class B>
struct Sorter {
    SortCursor<B> lower;
    SortCursor<B> upper;
    ListCompareFunc compare;
    std::intptr_t context;
    unsigned char* scratch;

    int Cmp(std::int32_t a, std::int32_t b) {
        unsigned char* pa = lower.At(a);
        return compare(pa, upper.At(b), context);
    }
    void Swap(std::int32_t a, std::int32_t b) {
        if (a == b) return;
        unsigned char* pa = lower.At(a);
        unsigned char* pb = upper.At(b);
        std::memcpy(scratch, pa, lower.size);
        std::memcpy(pa, pb, lower.size);
        std::memcpy(pb, scratch, lower.size);
    }

    // Ranges of five elements or fewer are left to the insertion pass.
    void QuickSort(std::int32_t low, std::int32_t high) {
        while (high - low > 4) {
            std::int32_t mid = static_cast<std::int32_t>((static_cast<std::int64_t>(low) + high) / 2);
            if (Cmp(low, mid) > 0) Swap(low, mid);
            if (Cmp(low, high) > 0) Swap(low, high);
            if (Cmp(mid, high) > 0) Swap(mid, high);
            Swap(mid, high - 1);
            unsigned char* pivot = upper.At(high - 1);
            std::int32_t i = low;
            std::int32_t j = high - 1;
            for (;;) {
                // The bounds only matter for a compare function that contradicts itself.
                do ++i; while (i < high - 1 && compare(lower.At(i), pivot, context) < 0);
                do --j; while (j > low && compare(upper.At(j), pivot, context) > 0);
                if (j < i) break;
                Swap(i, j);
            }
            Swap(i, high - 1);
            // Recurse into the smaller side so the depth stays logarithmic.
            if (j - low < high - (i + 1)) {
                QuickSort(low, j);
                low = i + 1;
            } else {
                QuickSort(i + 1, high);
                high = j;
            }
        }
    }

    void InsertionSort(std::int32_t count) {
        for (std::int32_t k = 1; k < count; ++k) {
            std::memcpy(scratch, lower.At(k), lower.size);
            std::int32_t m = k;
            while (m > 0 && compare(lower.At(m - 1), scratch, context) > 0) {
                unsigned char* to = lower.At(m);
                std::memcpy(to, lower.At(m - 1), lower.size);
                --m;
            }
            if (m != k) std::memcpy(lower.At(m), scratch, lower.size);
        }
    }
};

}  // namespace

void clsBlockArray::Sort(ListCompareFunc compare, std::intptr_t context) {
    if (!compare || m_nCount < 2) return;
    const auto size = static_cast<std::size_t>(m_nElementSize);
    clsElementScratch scratch(size);
    if (!scratch.Get()) return;
    Sorter<Block> sorter{SortCursor<Block>{m_pFirstBlock, size}, SortCursor<Block>{m_pFirstBlock, size}, compare,
                         context, static_cast<unsigned char*>(scratch.Get())};
    sorter.QuickSort(0, m_nCount - 1);
    sorter.InsertionSort(m_nCount);
}
