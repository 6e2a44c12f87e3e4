// Iterator over a document's areas, skipping by read-only state and by whether the area
// draws its outline and grid.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"

class clsArea;

inline constexpr std::int32_t AREA_SKIP_READ_ONLY = 1;
inline constexpr std::int32_t AREA_SKIP_WRITABLE = 2;
inline constexpr std::int32_t AREA_SKIP_DRAWING = 4;
inline constexpr std::int32_t AREA_SKIP_NOT_DRAWING = 8;
inline constexpr std::int32_t AREA_ITERATION_END = -4;

class ORBEL_API clsAreaIterator {
public:
    clsAreaIterator() = default;
    clsAreaIterator(std::vector<clsArea*> areas, std::int32_t skipFlags);
    // Starts again over these areas.
    void Reset(std::vector<clsArea*> areas, std::int32_t skipFlags);
    // 0 with the next area not skipped; AREA_ITERATION_END (and null) at the end.
    std::int32_t Next(clsArea** area);

private:
    std::vector<clsArea*> m_Areas;
    std::int32_t m_nSkip = 0;
    std::size_t m_nNext = 0;
};
