/*
 * Keeps construction lines as bare distances relative to a base segment and turns them into
 * drawable segments on demand. Parallels are stored by offset and perpendiculars by chainage, in
 * two sorted lists that share one handle counter. The limit decides which new lines are accepted
 * and clamps the extent, and the extent decides how much is drawn. Changes to lines, extent or
 * limit end in Invalidate, and the next Rebuild with a base segment makes the corners and segments
 * afresh. BuildCrossings and GetExtentRect work from what the last Rebuild left, so Rebuild has to
 * come first.
 */
#include "core/objects/DIMGRID.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

// The lists hold their elements as bytes.
static_assert(std::is_trivially_copyable_v<clsGridLineEntry>);
static_assert(std::is_trivially_copyable_v<clsSegment>);
static_assert(std::is_trivially_copyable_v<clsDPoint>);

namespace {

// A NaN fails both comparisons and comes out as lo.
double Clamp(double x, double lo, double hi) {
    if (x > hi) return hi;
    return x > lo ? x : lo;
}

// lo <= x <= hi, written so that a NaN fails.
bool Within(double x, double lo, double hi) { return lo <= x && x <= hi; }

// The entry starts zeroed, so a read that writes nothing yields handle 0 at position 0 rather than
// stray bytes.
clsGridLineEntry EntryAt(const clsList& list, std::int32_t i) {
    clsGridLineEntry entry{};
    list.GetAt(i, &entry);
    return entry;
}

// Returns a copy, so a caller can change the entries and hand them to Refill for the same list,
// which is emptied before it is filled. A null list gives no entries.
std::vector<clsGridLineEntry> EntriesOf(const clsList* list) {
    std::vector<clsGridLineEntry> out;
    if (!list) return out;
    for (std::int32_t i = 0, n = list->GetCount(); i < n; ++i) out.push_back(EntryAt(*list, i));
    return out;
}

std::unique_ptr<clsSortedList> NewLineList() {
    return std::make_unique<clsSortedList>(static_cast<std::int16_t>(sizeof(clsGridLineEntry)), &CompareLineOffsets);
}

// The list's entries become the given ones; a missing list is made.
void Refill(std::unique_ptr<clsSortedList>& list, const std::vector<clsGridLineEntry>& entries) {
    if (!list) list = NewLineList();
    list->RemoveAll();
    for (const clsGridLineEntry& e : entries) list->Add(&e);
}

// The point at chainage c and offset o of the frame of the segment.
clsDPoint FramePoint(const clsSegment& base, double c, double o) {
    return base.PerpendicularPointRight(base.PointAt(base.GetStart(), c), o);
}

}  // namespace

// Only the position counts: two entries with different handles at the same position compare equal.
// The match is exact, without a tolerance, so 10.0 and 10.0001 are two lines.
int CompareLineOffsets(const void* a, const void* b, std::intptr_t) {
    double pa = 0.0, pb = 0.0;
    std::memcpy(&pa, static_cast<const char*>(a) + offsetof(clsGridLineEntry, position), sizeof pa);
    std::memcpy(&pb, static_cast<const char*>(b) + offsetof(clsGridLineEntry, position), sizeof pb);
    if (pa == pb) return 0;
    return pa > pb ? 1 : -1;
}

clsDimensionGrid::clsDimensionGrid() = default;

clsDimensionGrid::~clsDimensionGrid() {
    m_pParallels.reset();
    m_pPerpendiculars.reset();
    m_pLines.reset();
    m_pCrossings.reset();
}

// Handles and the next handle are copied too, so a handle means the same line in both grids. The
// drawn segments and corners are not copied; the next Rebuild makes them.
void clsDimensionGrid::Assign(const clsDimensionGrid& other) {
    if (this == &other) return;
    // A list the other lacks holds no lines: this one is emptied, so that the copy is whole.
    if (other.m_pParallels || m_pParallels) Refill(m_pParallels, EntriesOf(other.m_pParallels.get()));
    if (other.m_pPerpendiculars || m_pPerpendiculars) Refill(m_pPerpendiculars, EntriesOf(other.m_pPerpendiculars.get()));
    m_dExtentAcrossA = other.m_dExtentAcrossA;
    m_dExtentAlongMin = other.m_dExtentAlongMin;
    m_dExtentAcrossB = other.m_dExtentAcrossB;
    m_dExtentAlongMax = other.m_dExtentAlongMax;
    m_dLimitAlongMin = other.m_dLimitAlongMin;
    m_dLimitAlongMax = other.m_dLimitAlongMax;
    m_dLimitAcrossMin = other.m_dLimitAcrossMin;
    m_dLimitAcrossMax = other.m_dLimitAcrossMax;
    m_nNextHandle = other.m_nNextHandle;
    Invalidate();
}

// The two axes are ordered opposite ways: along ends with the smaller value first, across with the
// larger first. Across values -5 and 20 give A = 20 and B = -5, and Rebuild relies on this when it
// tests for B < offset < A.
void clsDimensionGrid::SetExtent(double across1, double along1, double across2, double along2) {
    if (along2 < along1) std::swap(along1, along2);
    if (across2 > across1) std::swap(across1, across2);
    m_dExtentAcrossA = across1;
    m_dExtentAlongMin = along1;
    m_dExtentAcrossB = across2;
    m_dExtentAlongMax = along2;
    ClampExtent();
    Invalidate();
}

// Lines already stored are kept even when they fall outside the new limit, which is tested only
// when a line is added. The values are taken as given, without the swapping done in SetExtent, so
// min must not exceed max.
void clsDimensionGrid::SetLimit(double alongMin, double alongMax, double acrossMin, double acrossMax) {
    m_dLimitAlongMin = alongMin;
    m_dLimitAlongMax = alongMax;
    m_dLimitAcrossMin = acrossMin;
    m_dLimitAcrossMax = acrossMax;
    ClampExtent();
    Invalidate();
}

void clsDimensionGrid::GetLimit(double* alongMin, double* alongMax, double* acrossMin, double* acrossMax) const {
    if (alongMin) *alongMin = m_dLimitAlongMin;
    if (alongMax) *alongMax = m_dLimitAlongMax;
    if (acrossMin) *acrossMin = m_dLimitAcrossMin;
    if (acrossMax) *acrossMax = m_dLimitAcrossMax;
}

// Equal limits on an axis leave its extent unclamped. With an along limit of 0 to 100, an extent
// of -20 to 130 becomes 0 to 100, and one of 120 to 150 collapses to 100 to 100, where no line
// draws. The clamped values replace the old ones, so widening the limit later does not bring them
// back.
void clsDimensionGrid::ClampExtent() {
    if (m_dLimitAlongMin != m_dLimitAlongMax) {
        m_dExtentAlongMin = Clamp(m_dExtentAlongMin, m_dLimitAlongMin, m_dLimitAlongMax);
        m_dExtentAlongMax = Clamp(m_dExtentAlongMax, m_dLimitAlongMin, m_dLimitAlongMax);
    }
    if (m_dLimitAcrossMin != m_dLimitAcrossMax) {
        m_dExtentAcrossA = Clamp(m_dExtentAcrossA, m_dLimitAcrossMin, m_dLimitAcrossMax);
        m_dExtentAcrossB = Clamp(m_dExtentAcrossB, m_dLimitAcrossMin, m_dLimitAcrossMax);
    }
}

// Returns the new line's handle, or 0 when the line is refused. The counter moves on only after
// the list has taken the entry, so a refusal uses up no handle.
std::int32_t clsDimensionGrid::AddLine(std::unique_ptr<clsSortedList>& list, double position) {
    if (!list) list = NewLineList();
    const clsGridLineEntry entry{m_nNextHandle, position};
    if (list->Contains(&entry)) return 0;
    if (list->Add(&entry) != LIST_DONE) return 0;
    // Through 32 unsigned bits, so that the counter wraps rather than overflows.
    m_nNextHandle = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nNextHandle) + 1u);
    Invalidate();
    return entry.handle;
}

// Only the offset is stored; the chainage just has to lie within the limit. With along limits of 0
// to 100, a chainage of 120 is refused whatever the offset. A NaN is refused here as well, so it
// never reaches the ordering.
std::int32_t clsDimensionGrid::SetParallels(double offset, double chainage) {
    if (!Within(offset, m_dLimitAcrossMin, m_dLimitAcrossMax) || !Within(chainage, m_dLimitAlongMin, m_dLimitAlongMax))
        return 0;
    return AddLine(m_pParallels, offset);
}

// The mirror of SetParallels, with the arguments in the other order: here the chainage is stored
// and the offset only tested.
std::int32_t clsDimensionGrid::SetPerpendiculars(double chainage, double offset) {
    if (!Within(chainage, m_dLimitAlongMin, m_dLimitAlongMax) || !Within(offset, m_dLimitAcrossMin, m_dLimitAcrossMax))
        return 0;
    return AddLine(m_pPerpendiculars, chainage);
}

void clsDimensionGrid::RemoveLine(std::int32_t handle) {
    for (clsSortedList* list : {m_pPerpendiculars.get(), m_pParallels.get()}) {
        if (!list) continue;
        for (std::int32_t i = 0, n = list->GetCount(); i < n; ++i) {
            if (EntryAt(*list, i).handle != handle) continue;
            // The walk must end here, since the count in n no longer fits the shortened list.
            list->RemoveAt(i);
            Invalidate();
            return;
        }
    }
}

// Extent, limit and handle counter stay, so lines added later do not take over the handles of the
// cleared ones.
void clsDimensionGrid::ClearLines() {
    if (m_pParallels) m_pParallels->RemoveAll();
    if (m_pPerpendiculars) m_pPerpendiculars->RemoveAll();
    Invalidate();
}

// Counts stored lines, including those the extent keeps from being drawn.
std::int32_t clsDimensionGrid::GetLineCount() const {
    return (m_pParallels ? m_pParallels->GetCount() : 0) + (m_pPerpendiculars ? m_pPerpendiculars->GetCount() : 0);
}

// Re-expresses the lines for a base running the other way, so that they stay in place on the
// ground. Offsets change sign and chainages count from the other end: on a base of 100, a
// perpendicular at 30 moves to 70 and a parallel at 5 to -5. Only the length is used, so the
// segment may be passed in either direction. Both mappings turn the order round, hence the refill
// instead of an edit in place; handles are kept.
void clsDimensionGrid::AdjustForReverse(const clsSegment& segment) {
    const double length = segment.Length();
    if (m_pParallels) {
        std::vector<clsGridLineEntry> entries = EntriesOf(m_pParallels.get());
        for (clsGridLineEntry& e : entries) e.position = -e.position;
        Refill(m_pParallels, entries);
    }
    if (m_pPerpendiculars) {
        std::vector<clsGridLineEntry> entries = EntriesOf(m_pPerpendiculars.get());
        for (clsGridLineEntry& e : entries) e.position = length - e.position;
        Refill(m_pPerpendiculars, entries);
    }
    Invalidate();
}

// The flag forces the rebuild even if the next base equals a default segment. Old segments and
// corners stay readable until then.
void clsDimensionGrid::Invalidate() {
    m_CachedSegment = clsSegment();
    m_bCacheValid = false;
}

void clsDimensionGrid::Rebuild(const clsSegment& segment) {
    if (m_bCacheValid && segment == m_CachedSegment) return;
    m_CachedSegment = segment;
    m_bCacheValid = true;
    if (!m_pLines) m_pLines.reset(new clsList(static_cast<std::int16_t>(sizeof(clsSegment)), nullptr));
    if (!m_pCrossings) m_pCrossings.reset(new clsList(static_cast<std::int16_t>(sizeof(clsDPoint)), nullptr));
    m_pLines->RemoveAll();
    m_pCrossings->RemoveAll();

    const double aA = m_dExtentAcrossA, aB = m_dExtentAcrossB;
    const double c0 = m_dExtentAlongMin, c1 = m_dExtentAlongMax;
    // The corners run round the outline in order, so consecutive ones share an edge.
    m_Corners[0] = FramePoint(segment, c0, aA);
    m_Corners[1] = FramePoint(segment, c1, aA);
    m_Corners[2] = FramePoint(segment, c1, aB);
    m_Corners[3] = FramePoint(segment, c0, aB);

    // Lines on or outside the extent's edges stay stored but draw nothing.
    for (const clsGridLineEntry& e : EntriesOf(m_pParallels.get())) {
        if (!(aB < e.position && e.position < aA)) continue;
        const clsSegment line(FramePoint(segment, c0, e.position), FramePoint(segment, c1, e.position));
        m_pLines->Add(&line);
    }
    for (const clsGridLineEntry& e : EntriesOf(m_pPerpendiculars.get())) {
        if (!(c0 < e.position && e.position < c1)) continue;
        const clsSegment line(FramePoint(segment, e.position, aB), FramePoint(segment, e.position, aA));
        m_pLines->Add(&line);
    }
}

// Does nothing before the first Rebuild or while crossings are already held; Rebuild empties them
// when it regenerates the lines. Pairs are tried in both orders, so a crossing found both ways is
// stored twice.
void clsDimensionGrid::BuildCrossings() {
    if (!m_pCrossings || !m_pLines || !m_pCrossings->IsEmpty()) return;
    const std::int32_t n = m_pLines->GetCount();
    std::vector<clsSegment> lines(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) m_pLines->GetAt(i, &lines[static_cast<std::size_t>(i)]);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            if (i == j) continue;
            clsDPoint crossing;
            if (lines[static_cast<std::size_t>(i)].Intersect(lines[static_cast<std::size_t>(j)], &crossing))
                m_pCrossings->Add(&crossing);
        }
    }
}

Rectangle clsDimensionGrid::GetExtentRect() const { return Rectangle(m_Corners, 4); }

// Empty means four exact zeros; an extent collapsed to 100 to 100 by clamping does not count as
// empty.
bool clsDimensionGrid::IsExtentEmpty() const {
    return m_dExtentAcrossA == 0.0 && m_dExtentAlongMin == 0.0 && m_dExtentAcrossB == 0.0 && m_dExtentAlongMax == 0.0;
}
