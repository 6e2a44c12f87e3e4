// What the files of the lists (BASEKITS_BLOCK, BASEKITS_LIST, BASEKITS_SORTED) share,
// included by them only; other code uses BASEKITS.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orbel/export.h"

// A scratch copy of one element: on the stack up to 128 bytes, on the heap above.
class ORBEL_CORE_API clsElementScratch {
public:
    explicit clsElementScratch(std::size_t size);
    ~clsElementScratch();
    clsElementScratch(const clsElementScratch&) = delete;
    clsElementScratch& operator=(const clsElementScratch&) = delete;
    // Null when the heap refused a large element.
    void* Get() const { return m_pData; }

private:
    alignas(std::max_align_t) unsigned char m_Local[128];
    unsigned char* m_pHeap = nullptr;
    void* m_pData = nullptr;
};

// Bytewise comparison of two elements; the context is the element size.
ORBEL_CORE_API int CompareElementBytes(const void* a, const void* b, std::intptr_t elementSize);
