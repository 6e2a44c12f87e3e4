// Iterator over a document's areas, skipping by read-only state and by whether the area
// draws its outline and grid.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "orbel/DRECT.h"

class clsArea;
class clsDataset;
class clsDatasetCursor;

inline constexpr std::int32_t AREA_SKIP_READ_ONLY = 1;
inline constexpr std::int32_t AREA_SKIP_WRITABLE = 2;
inline constexpr std::int32_t AREA_SKIP_DRAWING = 4;
inline constexpr std::int32_t AREA_SKIP_NOT_DRAWING = 8;
inline constexpr std::int32_t AREA_ITERATION_END = -4;

class ORBEL_API clsAreaIterator {
public:
    clsAreaIterator();
    clsAreaIterator(std::vector<clsArea*> areas, std::int32_t skipFlags);
    // Over the areas of the dataset's cursor for the rectangle (null: all); a dataset that
    // gives no cursor gives no areas.
    clsAreaIterator(clsDataset* dataset, const Rectangle* rect, std::int32_t skipFlags);
    ~clsAreaIterator();
    clsAreaIterator(const clsAreaIterator&) = delete;
    clsAreaIterator& operator=(const clsAreaIterator&) = delete;
    // Starts again over these areas.
    void Reset(std::vector<clsArea*> areas, std::int32_t skipFlags);
    // 0 with the next area not skipped; AREA_ITERATION_END (and null) at the end.
    std::int32_t Next(clsArea** area);

private:
    // Passes an area over by the skip flags.
    bool Skips(const clsArea* area) const;

    // With a cursor the areas come from it; m_Areas is then unused.
    std::unique_ptr<clsDatasetCursor> m_pCursor;
    std::vector<clsArea*> m_Areas;
    std::int32_t m_nSkip = 0;
    std::size_t m_nNext = 0;
};
