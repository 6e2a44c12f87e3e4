/*
 * Yields areas one at a time from a dataset cursor or from a stored vector, passing over null
 * entries and those the flags exclude. Next uses the cursor whenever there is one; Reset drops it
 * and so switches to the vector.
 */
#include "core/storage/AREAITER.h"

#include <utility>

#include "core/objects/AREA.h"
#include "core/storage/DATASET.h"

clsAreaIterator::clsAreaIterator(std::vector<clsArea*> areas, std::int32_t skipFlags) {
    Reset(std::move(areas), skipFlags);
}

clsAreaIterator::clsAreaIterator(clsDataset* dataset, const Rectangle* rect, std::int32_t skipFlags)
    : m_nSkip(skipFlags) {
    // Without a cursor m_Areas stays empty, so the first Next reports the end.
    if (dataset) m_pCursor.reset(dataset->NewAreaCursor(rect));
}

clsAreaIterator::clsAreaIterator() = default;
clsAreaIterator::~clsAreaIterator() = default;

void clsAreaIterator::Reset(std::vector<clsArea*> areas, std::int32_t skipFlags) {
    m_pCursor.reset();
    m_Areas = std::move(areas);
    m_nSkip = skipFlags;
    m_nNext = 0;
}

// Flags combine, and one match is enough: 1 | 4 skips areas that are read-only or draw, while 1 |
// 2 skips all of them.
bool clsAreaIterator::Skips(const clsArea* a) const {
    if (a == nullptr) return true;
    if ((m_nSkip & AREA_SKIP_READ_ONLY) && a->IsReadOnly()) return true;
    if ((m_nSkip & AREA_SKIP_WRITABLE) && !a->IsReadOnly()) return true;
    if ((m_nSkip & AREA_SKIP_DRAWING) && a->GetDrawsOutlineAndGrid()) return true;
    if ((m_nSkip & AREA_SKIP_NOT_DRAWING) && !a->GetDrawsOutlineAndGrid()) return true;
    return false;
}

std::int32_t clsAreaIterator::Next(clsArea** area) {
    if (m_pCursor) {
        clsArea* a = nullptr;
        while (m_pCursor->Next(&a) == 0) {
            if (Skips(a)) continue;
            if (area) *area = a;
            return 0;
        }
    } else {
        while (m_nNext < m_Areas.size()) {
            clsArea* a = m_Areas[m_nNext++];
            if (Skips(a)) continue;
            if (area) *area = a;
            return 0;
        }
    }
    if (area) *area = nullptr;
    return AREA_ITERATION_END;
}
