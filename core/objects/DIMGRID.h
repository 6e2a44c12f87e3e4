// The dimension grid: construction lines parallel and perpendicular to a dimension, kept as
// positions in the dimension's own frame inside a rectangular extent, and turned into line
// segments, corners and crossing points whenever the dimension's base segment is known.
//
// Frame: for a base segment from S towards its end, a point's chainage is its distance
// along the segment's direction from S, its offset its distance to the right of it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/LINE.h"

// One grid line: its handle (unique within the grid) and its position, the offset of a
// parallel or the chainage of a perpendicular.
struct clsGridLineEntry {
    std::int32_t handle;
    double position;
};

// 0 when the positions are equal, 1 when the first is greater, -1 when it is less.
ORBEL_API int CompareLineOffsets(const void* a, const void* b, std::intptr_t context);

class ORBEL_API clsDimensionGrid {
public:
    // No lines, extent and limit all 0, next handle 1.
    clsDimensionGrid();
    ~clsDimensionGrid();
    clsDimensionGrid(const clsDimensionGrid&) = delete;
    clsDimensionGrid& operator=(const clsDimensionGrid&) = delete;

    // Makes this grid's lines, extent, limit and next handle those of the other.
    void Assign(const clsDimensionGrid& other);

    // The extent's offsets and chainages in any order: stored with the chainages ascending
    // and the larger offset first, then clamped into the limit.
    void SetExtent(double across1, double along1, double across2, double along2);
    // Stored as given; the extent is clamped into it (a range whose ends are equal does not
    // clamp).
    void SetLimit(double alongMin, double alongMax, double acrossMin, double acrossMax);
    // Adds a parallel at the offset when offset and chainage lie within the limit and no
    // parallel is there yet; its handle, or 0 when nothing was added. The chainage is only
    // checked.
    std::int32_t SetParallels(double offset, double chainage);
    // The same for a perpendicular at the chainage.
    std::int32_t SetPerpendiculars(double chainage, double offset);
    // Removes the line with the handle (perpendiculars looked at first); an unknown handle
    // changes nothing.
    void RemoveLine(std::int32_t handle);
    void ClearLines();
    std::int32_t GetLineCount() const;

    // For a dimension that turned round on this segment: offsets change sign and each
    // chainage c becomes the segment's length minus c. The extent stays.
    void AdjustForReverse(const clsSegment& segment);
    // Corners and line segments for the base segment; nothing when it is the segment of the
    // last rebuild and nothing changed since. Empties the crossings.
    void Rebuild(const clsSegment& segment);
    // Every crossing of two line segments, once for each order of the pair; only when the
    // crossings are empty after a rebuild.
    void BuildCrossings();

    // The four corners of the extent and the lines (clsSegment elements) and crossings
    // (clsDPoint elements) of the last rebuild; the lists are none before the first.
    const clsDPoint* GetCorners() const { return m_Corners; }
    clsList* GetLines() const { return m_pLines.get(); }
    clsList* GetCrossings() const { return m_pCrossings.get(); }
    // The rectangle spanned by the corners.
    Rectangle GetExtentRect() const;
    bool IsExtentEmpty() const;

    // The stored positions: lines (clsGridLineEntry elements; none before first use),
    // extent, limit and the next handle.
    const clsSortedList* GetParallels() const { return m_pParallels.get(); }
    const clsSortedList* GetPerpendiculars() const { return m_pPerpendiculars.get(); }
    double GetExtentAcrossA() const { return m_dExtentAcrossA; }
    double GetExtentAlongMin() const { return m_dExtentAlongMin; }
    double GetExtentAcrossB() const { return m_dExtentAcrossB; }
    double GetExtentAlongMax() const { return m_dExtentAlongMax; }
    void GetLimit(double* alongMin, double* alongMax, double* acrossMin, double* acrossMax) const;
    std::int32_t GetNextHandle() const { return m_nNextHandle; }

private:
    void ClampExtent();
    // The next rebuild recomputes, whatever its segment.
    void Invalidate();
    std::int32_t AddLine(std::unique_ptr<clsSortedList>& list, double position);

    std::unique_ptr<clsSortedList> m_pParallels;
    std::unique_ptr<clsSortedList> m_pPerpendiculars;
    double m_dExtentAcrossA = 0.0;   // the larger offset
    double m_dExtentAlongMin = 0.0;
    double m_dExtentAcrossB = 0.0;   // the smaller offset
    double m_dExtentAlongMax = 0.0;
    double m_dLimitAlongMin = 0.0;
    double m_dLimitAlongMax = 0.0;
    double m_dLimitAcrossMin = 0.0;
    double m_dLimitAcrossMax = 0.0;
    std::int32_t m_nNextHandle = 1;
    std::unique_ptr<clsList> m_pLines;
    std::unique_ptr<clsList> m_pCrossings;
    clsDPoint m_Corners[4];
    clsSegment m_CachedSegment;
    // False while the cached segment is empty: an emptied segment matches no segment, not
    // even one whose ends lie at the origin.
    bool m_bCacheValid = false;
};
