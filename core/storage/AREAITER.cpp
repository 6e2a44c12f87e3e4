#include "core/storage/AREAITER.h"

#include <utility>

#include "core/objects/AREA.h"

clsAreaIterator::clsAreaIterator(std::vector<clsArea*> areas, std::int32_t skipFlags) {
    Reset(std::move(areas), skipFlags);
}

void clsAreaIterator::Reset(std::vector<clsArea*> areas, std::int32_t skipFlags) {
    m_Areas = std::move(areas);
    m_nSkip = skipFlags;
    m_nNext = 0;
}

std::int32_t clsAreaIterator::Next(clsArea** area) {
    while (m_nNext < m_Areas.size()) {
        clsArea* a = m_Areas[m_nNext++];
        if (a == nullptr) continue;
        if ((m_nSkip & AREA_SKIP_READ_ONLY) && a->IsReadOnly()) continue;
        if ((m_nSkip & AREA_SKIP_WRITABLE) && !a->IsReadOnly()) continue;
        if ((m_nSkip & AREA_SKIP_DRAWING) && a->GetDrawsOutlineAndGrid()) continue;
        if ((m_nSkip & AREA_SKIP_NOT_DRAWING) && !a->GetDrawsOutlineAndGrid()) continue;
        if (area) *area = a;
        return 0;
    }
    if (area) *area = nullptr;
    return AREA_ITERATION_END;
}
