/*
 * Keeps a polygon's ring table matched to the one point list it divides, and works out measures,
 * containment, a label point, a defect check and conversions from the two together. Tests over
 * whole rings copy the points out once and view each ring as a run of that copy. Edits shift the
 * table, then call the feature's own edit, and shift back when it refuses. Containment walks the
 * edges at first and later uses a lazily built edge index, which is dropped when the ring table or
 * the geometry stamp changes. SeedPoint keeps its scan segment in a variable shared by all
 * polygons.
 */
#include "core/objects/NTPOLY.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/CROSSING.h"
#include "core/objects/NTPOLY_internal.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/objects/RINGINDEX.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/GEORECT_EDIT.h"
#include "orbel/LINE.h"

namespace {

// Containment is asked of an unchanged polygon this many times (points) before the edge
// index is built, and only for polygons of at least this many points: below that a walk
// over the edges is as quick as the index and its building.
constexpr std::int32_t INDEX_AFTER_QUERIES = 2;
constexpr std::int32_t INDEX_MIN_POINTS = 64;

clsDPoint EmptyPoint() { return clsDPoint(); }

// A ring classification under edge modes 1 and 2.
bool InByClass(std::int32_t classification, std::int32_t mode) {
    // Under EDGE_BOUNDARY_OUTSIDE a boundary point fails both halves of the test, so only a
    // strictly interior point counts.
    return classification == RING_INSIDE || (classification == RING_BOUNDARY && mode == EDGE_BOUNDARY_INSIDE);
}

// Mode 0 is the plain crossing test, in which a vertex counts as inside.
bool InRun(const PointRun& run, const clsDPoint& p, std::int32_t mode) {
    if (mode == EDGE_PLAIN) {
        std::int32_t status = RING_OUTSIDE;
        PointInPolygon(&run, p, &status);
        // Any status other than outside is taken as inside, so a point reported on the ring passes
        // too.
        return status != RING_OUTSIDE;
    }
    return InByClass(ClassifyPointInRing(&run, p), mode);
}

}  // namespace

// ---- Construction ----

clsNTPolygon::clsNTPolygon() : clsFeature() {}

clsNTPolygon::clsNTPolygon(std::int32_t id) : clsFeature(id) {}

clsNTPolygon::clsNTPolygon(std::int32_t id, const clsRingRange* rings, std::int32_t ringCount,
                           std::int32_t pointCount, const clsDPoint* points)
    : clsFeature(id, pointCount, points, false) {
    SetRings(ringCount, rings);
}

clsNTPolygon::clsNTPolygon(std::int32_t areaID, std::int32_t id, std::int32_t count, void* data, std::size_t size,
                           const Rectangle& bounds, std::int8_t charSize, const clsRingRange* rings,
                           std::int32_t ringCount)
    : clsFeature(areaID, id, count, data, size, bounds, false, charSize) {
    SetRings(ringCount, rings);
}

clsNTPolygon::~clsNTPolygon() {
    // The table is on the heap only when it is not m_Inline, so the pointer comparison decides
    // whether there is anything to free.
    if (m_pRings != m_Inline) delete[] m_pRings;
    // Destructors run from the most derived class down, so the first to find 0 records its class
    // and the base destructors after it leave that value alone.
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_NT_POLYGON;
}

// Without a target a new polygon is made. A target of another class cannot hold a ring table, so
// it gets only what the feature's own Clone copies.
clsDrawnObject* clsNTPolygon::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsNTPolygon();
    auto* polygon = dynamic_cast<clsNTPolygon*>(target);
    if (!polygon) return clsFeature::Clone(target);
    polygon->CopyFrom(this);
    return target;
}

clsNTPolygon* clsNTPolygon::CopyFrom(const clsNTPolygon* other) {
    if (other == this) return this;
    SetRings(other->m_nRingCount, other->m_pRings);
    clsFeature::CopyFrom(static_cast<const clsFeature*>(other));
    return this;
}

std::int32_t clsNTPolygon::GetClassID() const { return CLASSID_NT_POLYGON; }

bool clsNTPolygon::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_NT_POLYGON || clsFeature::IsKindOf(classID);
}

// Every ring is closed by definition, so the flag handed to the feature's constructor has no say
// here and SetClosed has nothing to change.
bool clsNTPolygon::IsClosed() const { return true; }

void clsNTPolygon::SetClosed(bool) {}

// Reversing the whole list would break the ring table: with rings {0, 5} and {5, 4} the hole's
// points would come first, under the exterior's entry. The same goes for rotation, which would
// carry points across ring borders.
std::int32_t clsNTPolygon::ReversePoints() { return 1; }

std::int32_t clsNTPolygon::RotatePoints(std::int32_t) { return 1; }

// ---- Ring table ----

void clsNTPolygon::SetRings(std::int32_t count, const clsRingRange* entries) {
    // The edge index is built from the ring table as well as the points, so it goes before the
    // table changes.
    DropIndex();
    if (m_pRings != m_Inline) delete[] m_pRings;
    m_pRings = m_Inline;
    m_Inline[0] = m_Inline[1] = clsRingRange{};
    if (count <= 0 || !entries) {
        m_nRingCount = 0;
        return;
    }
    // Up to two rings fit in m_Inline, so a polygon with one hole needs no allocation. If a larger
    // table cannot be allocated the polygon ends with no rings; the former table has already been
    // given up.
    if (count > 2) {
        m_pRings = new (std::nothrow) clsRingRange[static_cast<std::size_t>(count)];
        if (!m_pRings) {
            m_pRings = m_Inline;
            m_nRingCount = 0;
            return;
        }
    }
    // The source may be this table's own entries (a copy of itself).
    std::memmove(m_pRings, entries, sizeof(clsRingRange) * static_cast<std::size_t>(count));
    m_nRingCount = count;
}

// When memory runs out the table stays as it was and no error is returned, so a caller has to
// compare the ring count, as AddRingPoints does. From the third ring on, each call copies the
// table into a block exactly one entry longer.
void clsNTPolygon::AddRingEntry(std::int32_t first, std::int32_t count) {
    DropIndex();
    if (m_nRingCount < 2) {
        // Deleted rings can leave a short table on the heap: it comes back inline, where
        // the entry is written.
        if (m_pRings != m_Inline) {
            std::copy(m_pRings, m_pRings + m_nRingCount, m_Inline);
            delete[] m_pRings;
            m_pRings = m_Inline;
        }
        m_Inline[m_nRingCount++] = clsRingRange(first, count);
        return;
    }
    auto* table = new (std::nothrow) clsRingRange[static_cast<std::size_t>(m_nRingCount) + 1];
    if (!table) return;
    std::copy(m_pRings, m_pRings + m_nRingCount, table);
    table[m_nRingCount] = clsRingRange(first, count);
    if (m_pRings != m_Inline) delete[] m_pRings;
    m_pRings = table;
    ++m_nRingCount;
}

// The points must already be at the end of the list. With 10 points and n = 4 the new entry is {6,
// 4}.
void clsNTPolygon::AddRingOfLastPoints(std::int32_t n) { AddRingEntry(GetCount() - n, n); }

void clsNTPolygon::AddRingPoints(const clsDPoint* points, std::int32_t count) {
    if (count <= 0 || !points) return;
    const std::int32_t rings = m_nRingCount;
    const std::int32_t before = GetCount();
    // The entry goes in before the points, so a listener told of the added points already finds a
    // ring that covers them.
    AddRingEntry(before, count);
    // An unchanged count means the entry could not be stored. Adding the points anyway would leave
    // them outside every ring.
    if (m_nRingCount == rings) return;
    AddPoints(count, points);
    // The list refused the points: the entry goes again (the table keeps its room).
    if (GetCount() == before) {
        --m_nRingCount;
        if (m_pRings == m_Inline) m_Inline[m_nRingCount] = clsRingRange{};
    }
}

void clsNTPolygon::AddRingFromPoints(const clsPointListHolder* holder) {
    if (!holder || !holder->GetList()) return;
    const clsPointList* list = holder->GetList();
    const std::int32_t n = list->GetCount();
    if (n <= 0) return;
    std::vector<clsDPoint> points(static_cast<std::size_t>(n));
    const std::int32_t got = list->GetPoints(points.data(), 0, n);
    // The list may hand over fewer points than it counted; the ring then covers only those
    // received, and none at all adds no ring.
    AddRingPoints(points.data(), std::min(got, n));
}

clsRingRange clsNTPolygon::GetRing(std::int32_t i) const {
    if (i < 0 || i >= m_nRingCount) return {};
    return m_pRings[i];
}

void clsNTPolygon::DeleteRing(std::int32_t i) { RemoveRing(i); }

// Takes out the entry, closes the gap in the table and then removes the points. From {0, 5}, {5,
// 4}, {9, 3}, removing ring 1 leaves {0, 5}, {5, 3}. Removing ring 0 makes the first hole the
// exterior, since the role of a ring depends on its place alone.
std::int32_t clsNTPolygon::RemoveRing(std::int32_t i) {
    if (i < 0 || i >= m_nRingCount) return -1;
    DropIndex();
    // The table keeps its room, so a refusal of the list can put every entry back.
    const std::vector<clsRingRange> saved(m_pRings, m_pRings + m_nRingCount);
    const clsRingRange gone = m_pRings[i];
    for (std::int32_t k = i + 1; k < m_nRingCount; ++k) {
        m_pRings[k - 1] = clsRingRange(m_pRings[k].first - gone.count, m_pRings[k].count);
    }
    --m_nRingCount;
    if (m_pRings == m_Inline) m_Inline[m_nRingCount] = clsRingRange{};
    // An empty ring owns no points, so dropping its entry is the whole job and the list is not
    // touched.
    if (gone.count <= 0) return 0;
    const std::int32_t result = clsFeature::RemovePoints(gone.first, gone.Last());
    if (result != 0) {
        std::copy(saved.begin(), saved.end(), m_pRings);
        m_nRingCount = static_cast<std::int32_t>(saved.size());
    }
    return result;
}

// Walks the table in order, so if entries overlap the lowest ring wins. A result of -1 also covers
// points that lie in the list but in no ring.
std::int32_t clsNTPolygon::RingOfPoint(std::int32_t pointIndex) const {
    for (std::int32_t r = 0; r < m_nRingCount; ++r) {
        const clsRingRange& ring = m_pRings[r];
        // In 64 bits: a table given from outside may hold any pair.
        if (pointIndex >= ring.first && std::int64_t{pointIndex} - ring.first < ring.count) return r;
    }
    return -1;
}

clsRingRange clsNTPolygon::GetRingRangeOfPoint(std::int32_t pointIndex) const {
    const std::int32_t r = RingOfPoint(pointIndex);
    return r < 0 ? clsRingRange{} : m_pRings[r];
}

clsRingSpan* clsNTPolygon::GetRingRange(clsRingSpan* out, double position) const {
    // Written as a negated comparison so that a NaN position is refused as well.
    if (!(position >= 0.0) || position > GetCount()) {
        *out = clsRingSpan{0x7FFFFFFF, 0x7FFFFFFF, 0};
        return out;
    }
    // The fraction is cut off, which gives the vertex where the segment starts: position 6.7 asks
    // for the ring of point 6.
    const clsRingRange ring = GetRingRangeOfPoint(static_cast<std::int32_t>(position));
    out->first = ring.first;
    out->last = ring.Last();
    out->closed = 1;
    return out;
}

std::int32_t clsNTPolygon::GetRingPoints(std::int32_t i, clsDPoint*& buffer, std::int32_t& capacity) const {
    if (i < 0 || i >= m_nRingCount) return 0;
    const clsRingRange& ring = m_pRings[i];
    if (ring.count <= 0 || ring.first < 0) return 0;
    if (ring.count > capacity || !buffer) {
        // The new block is obtained before the old one is freed, so on failure the caller still
        // holds its buffer with the matching capacity. Old contents are not carried over, as the
        // ring's points overwrite them.
        clsDPoint* grown = clsPointRing::AllocPoints(ring.count);
        if (!grown) return 0;
        clsPointRing::FreePoints(buffer);
        buffer = grown;
        capacity = ring.count;
    }
    return GetPoints(buffer, ring.first, ring.count);
}

Rectangle* clsNTPolygon::GetRingBounds(std::int32_t i, Rectangle* out) const {
    if (i < 0 || i >= m_nRingCount || m_pRings[i].count <= 0) {
        *out = Rectangle();
        return out;
    }
    return GetRangeBounds(out, m_pRings[i].first, m_pRings[i].Last());
}

// A segment is named by the index of its first vertex. The last vertex of a ring leads back to
// that ring's first: in ring {5, 4}, vertex 8 is joined to vertex 5 and not to vertex 9, which
// belongs to the next ring.
bool clsNTPolygon::GetRingSegment(std::int32_t vertex, clsDPoint* p1, clsDPoint* p2) const {
    const std::int32_t r = RingOfPoint(vertex);
    if (r < 0) return false;
    const clsRingRange& ring = m_pRings[r];
    if (GetPoint(vertex, p1) != 0) return false;
    const std::int32_t next = vertex == ring.Last() ? ring.first : vertex + 1;
    return GetPoint(next, p2) == 0;
}

void clsNTPolygon::AssignGeometry(const clsNTPolygon* other) {
    if (!other || other == this) return;
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    // Between here and the resume, the points of one polygon stand beside the ring table of
    // another. Notifications are held back so that no listener reads that mixture.
    SuspendNotifications();
    RemoveAllPoints();
    AddPointsOf(other);
    SetRings(other->m_nRingCount, other->m_pRings);
    ResumeNotifications();
}

// ---- Point edits that keep the ring table in step ----

void clsNTPolygon::ResizeRing(std::int32_t r, std::int32_t delta) {
    // With rings {0, 6} and {6, 4}, a delta of -1 on ring 0 gives {0, 5} and {5, 4}. Calling it
    // again with the opposite delta restores the table exactly, which is how the edits below undo
    // themselves. It does not drop the index; its callers do that first.
    m_pRings[r].count += delta;
    for (std::int32_t k = r + 1; k < m_nRingCount; ++k) m_pRings[k].first += delta;
}

// Each edit moves the table first, so listeners of the list's notifications see it in step;
// when the list refuses the edit, the table goes back as it was.

std::int32_t clsNTPolygon::RemovePoint(std::int32_t index) {
    const std::int32_t r = RingOfPoint(index);
    if (r < 0 || m_pRings[r].count < 3) return -1;
    DropIndex();
    ResizeRing(r, -1);
    const std::int32_t result = clsFeature::RemovePoint(index);
    if (result != 0) ResizeRing(r, 1);
    return result;
}

// Accepts the whole list, one whole ring, or a stretch within one ring that leaves it at least
// three points; anything else gives -1 with nothing changed. In a ring of 10 points, removing 7 is
// allowed and removing 8 is refused. A range that runs from one ring into the next is refused too.
std::int32_t clsNTPolygon::RemovePoints(std::int32_t from, std::int32_t to) {
    const std::int32_t n = GetCount();
    if (to < from || from < 0 || to > n - 1) return -1;
    if (from == 0 && to == n - 1) {
        // Nothing is left for any ring to cover.
        const std::int32_t result = clsFeature::RemovePoints(from, to);
        if (result == 0) SetRings(0, nullptr);
        return result;
    }
    const std::int32_t r = RingOfPoint(from);
    if (r < 0) return -1;
    clsRingRange& ring = m_pRings[r];
    // A whole ring takes its entry with it, so RemoveRing handles it before the minimum of three
    // points is applied.
    if (from == ring.first && to == ring.Last()) return RemoveRing(r);
    const std::int32_t removed = to - from + 1;
    if (to > ring.Last() || ring.count - removed < 3) return -1;
    DropIndex();
    ResizeRing(r, -removed);
    const std::int32_t result = clsFeature::RemovePoints(from, to);
    if (result != 0) ResizeRing(r, removed);
    return result;
}

void clsNTPolygon::InsertPoints(std::int32_t index, const clsDPoint* points, std::int32_t count,
                                std::int32_t stride) {
    if (count <= 0 || !points) return;
    // The index one past the last point lies in no ring, so it is taken as appending to the last
    // ring.
    std::int32_t r = index == GetCount() ? m_nRingCount - 1 : RingOfPoint(index);
    if (r < 0) return;
    // At the seam between two rings the new points extend the earlier ring. With {0, 5} and {5,
    // 4}, inserting 2 points at index 5 gives {0, 7} and {7, 4}. Index 0 has no earlier ring and
    // inserts at the start of its own.
    if (index == m_pRings[r].first && index > 0) r -= 1;
    if (r < 0) return;
    DropIndex();
    const std::int32_t before = GetCount();
    ResizeRing(r, count);
    clsFeature::InsertPoints(index, points, count, stride);
    // The feature's insert returns nothing, so an unchanged point count is the only sign that it
    // was refused.
    if (GetCount() == before) ResizeRing(r, -count);
}

// ---- Measures ----

std::vector<clsDPoint> clsNTPolygon::CopyPoints() const {
    const std::int32_t n = GetCount();
    std::vector<clsDPoint> points(static_cast<std::size_t>(std::max(n, 0)));
    if (n > 0) {
        const std::int32_t got = GetPoints(points.data(), 0, n);
        // The copy shrinks to the number of points actually delivered. Callers must therefore use
        // its size, not GetCount, as the limit for ring runs.
        points.resize(static_cast<std::size_t>(std::clamp(got, 0, n)));
    }
    return points;
}

double clsNTPolygon::GetLength() const {
    if (m_nRingCount == 0) return 0.0;
    const std::vector<clsDPoint> p = CopyPoints();
    const PointRun run = RingRunOf(p.data(), static_cast<std::int32_t>(p.size()), m_pRings[0]);
    double length = 0.0;
    // The edge from the last point back to the first is not added: a 10 by 10 square stored as
    // four points measures 30.
    for (std::int32_t i = 1; i < run.count; ++i) length += run.points[i - 1].Distance(run.points[i]);
    return length;
}

double clsNTPolygon::Area(std::uint8_t) const {
    if (m_nRingCount == 0 || GetCount() == 0) return 0.0;
    const std::vector<clsDPoint> p = CopyPoints();
    const std::int32_t n = static_cast<std::int32_t>(p.size());
    double area = 0.0;
    for (std::int32_t r = 0; r < m_nRingCount; ++r) {
        const PointRun run = RingRunOf(p.data(), n, m_pRings[r]);
        const double a = RingArea(&run);
        // Ring 0 is added and every later ring is taken off, so ring areas of 100, 10 and 5 give
        // 85. Holes are not tested against each other, so ground shared by two of them is taken
        // off twice.
        area += r == 0 ? a : -a;
    }
    return area;
}

clsDPoint* clsNTPolygon::Centroid(clsDPoint* out) const {
    if (m_nRingCount == 0 || GetCount() == 0) {
        *out = EmptyPoint();
        return out;
    }
    const std::vector<clsDPoint> p = CopyPoints();
    // Holes do not pull on the result, so the centroid of a polygon can fall inside a hole.
    // SeedPoint is the one that looks for a place between the rings.
    const PointRun run = RingRunOf(p.data(), static_cast<std::int32_t>(p.size()), m_pRings[0]);
    return PolygonCentroid(out, &run);
}

// ---- Containment ----

void clsNTPolygon::DropIndex() const {
    // Index() notices only a new geometry stamp of the feature, so every change to the ring table
    // has to call this itself. Clearing the query count makes the changed polygon earn its index
    // again.
    m_pIndex.reset();
    m_nQueriesOnStamp = 0;
}

// Being const, this still updates the cached members. ContainsPoints must call it before counting
// its queries, because a new stamp sets the count back to 0.
const clsRingEdgeIndex* clsNTPolygon::Index() const {
    const std::uint64_t stamp = GetGeometryStamp();
    if (stamp != m_nIndexStamp) {
        DropIndex();
        m_nIndexStamp = stamp;
    }
    return m_pIndex.get();
}

namespace {

// The answer of one ring for one point, from the index when there is one.
bool InRing(const clsRingEdgeIndex* index, const clsDPoint* points, std::int32_t n, const clsRingRange* rings,
            std::int32_t r, const clsDPoint& p, std::int32_t mode) {
    // The points are read only on this path. When an index already exists, ContainsPoints passes
    // an empty copy with a count of 0.
    if (!index) return InRun(RingRunOf(points, n, rings[r]), p, mode);
    if (mode == EDGE_PLAIN) {
        std::int32_t status = RING_OUTSIDE;
        index->PointInPolygon(r, p, &status);
        return status != RING_OUTSIDE;
    }
    return InByClass(index->ClassifyPointInRing(r, p), mode);
}

}  // namespace

bool clsNTPolygon::ContainsPoints(const clsDPoint* points, std::int32_t n, std::int32_t edgeMode) const {
    // An empty question is answered with false, so a caller cannot take true for no points at all.
    if (m_nRingCount == 0 || GetCount() == 0 || !points || n <= 0) return false;
    // The hole boundary belongs to the polygon exactly when the outer boundary does, so holes are
    // asked under the opposite mode. With the boundary counted inside, a point on a hole's edge is
    // not in the hole and is therefore held. The plain mode has no opposite and stays as it is.
    const std::int32_t holeMode = edgeMode == EDGE_BOUNDARY_INSIDE    ? EDGE_BOUNDARY_OUTSIDE
                                  : edgeMode == EDGE_BOUNDARY_OUTSIDE ? EDGE_BOUNDARY_INSIDE
                                                                      : EDGE_PLAIN;
    const clsRingEdgeIndex* index = Index();
    std::vector<clsDPoint> copy;
    if (!index) {
        // Every point asked of unchanged geometry counts towards building the index.
        m_nQueriesOnStamp = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(m_nQueriesOnStamp) + n, INDEX_AFTER_QUERIES));
        // The points are copied only when no index is at hand, which spares large polygons a copy
        // on every query once the index stands.
        copy = CopyPoints();
        const std::int32_t count = static_cast<std::int32_t>(copy.size());
        // For a polygon of 64 points or more, the first single-point call brings the count to 1
        // and walks the edges; the second brings it to 2 and builds the index. One call with two
        // or more points builds it at once. The count is capped at the threshold and so cannot
        // overflow.
        if (m_nQueriesOnStamp >= INDEX_AFTER_QUERIES && count >= INDEX_MIN_POINTS) {
            m_pIndex = std::make_unique<clsRingEdgeIndex>(copy.data(), count, m_pRings, m_nRingCount);
            index = m_pIndex.get();
        }
    }
    const std::int32_t count = static_cast<std::int32_t>(copy.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const clsDPoint& p = points[i];
        if (!InRing(index, copy.data(), count, m_pRings, 0, p, edgeMode)) return false;
        for (std::int32_t r = 1; r < m_nRingCount; ++r) {
            // Being in any one hole settles the answer, and the first point that fails ends the
            // whole test.
            if (InRing(index, copy.data(), count, m_pRings, r, p, holeMode)) return false;
        }
    }
    return true;
}

bool clsNTPolygon::ContainsPointMode(const clsDPoint& point, std::int32_t edgeMode) const {
    return ContainsPoints(&point, 1, edgeMode);
}

bool clsNTPolygon::ContainsPoint(const clsDPoint& point) const { return ContainsPointMode(point, EDGE_PLAIN); }

bool clsNTPolygon::ContainsPointBoundaryInside(const clsDPoint& point) const {
    return ContainsPointMode(point, EDGE_BOUNDARY_INSIDE);
}

bool clsNTPolygon::ContainsPointBoundaryOutside(const clsDPoint& point) const {
    return ContainsPointMode(point, EDGE_BOUNDARY_OUTSIDE);
}

bool clsNTPolygon::RingContainsPoint(std::int32_t i, const clsDPoint& point) const {
    if (i < 0 || i >= m_nRingCount) return false;
    const std::vector<clsDPoint> p = CopyPoints();
    return InRun(RingRunOf(p.data(), static_cast<std::int32_t>(p.size()), m_pRings[i]), point, EDGE_BOUNDARY_INSIDE);
}

std::int32_t clsNTPolygon::RingIDContaining(const clsDPoint& point) const {
    // RingContainsPoint ring by ring, over one copy of the points.
    const std::vector<clsDPoint> p = CopyPoints();
    const std::int32_t n = static_cast<std::int32_t>(p.size());
    auto holds = [&](std::int32_t r) { return InRun(RingRunOf(p.data(), n, m_pRings[r]), point, EDGE_BOUNDARY_INSIDE); };
    // The ring count is checked first because ring 0 is read from the table. Holes are asked only
    // for points that ring 0 holds, and a point on a hole's boundary gives that hole's number.
    if (m_nRingCount == 0 || !holds(0)) return -1;
    for (std::int32_t r = 1; r < m_nRingCount; ++r) {
        if (holds(r)) return r;
    }
    return 0;
}

// ---- Label point and validity ----

namespace {

// The scan segment of the seed point, filled on every call.
clsDPoint g_scanSegment[2];

bool Cut(const clsLine& line, const clsDPoint& a, const clsDPoint& b, clsDPoint* out) {
    double x = 0.0, y = 0.0;
    if (!line.IntersectPoint(clsLine(a, b), &x, &y)) return false;
    *out = clsDPoint(x, y);
    // The point is worked out in the plane only, so it is marked as having no height. When the
    // lines do not meet, out is left untouched.
    out->z = UNASSIGNED_DOUBLE;
    out->SetPrecision(3);
    return true;
}

}  // namespace

clsDPoint* clsNTPolygon::SeedPoint(clsDPoint* out) const {
    *out = EmptyPoint();
    if (m_nRingCount == 0 || GetCount() == 0) return out;
    clsDPoint c;
    Centroid(&c);
    Rectangle bounds;
    GetBounds(&bounds);
    const clsDPoint m = bounds.Centre();
    // In a symmetric shape such as a rectangle the centroid coincides with the centre of the
    // bounds, and two equal points define no line. Moving one by 1.0 in x gives a horizontal scan.
    if (c == m) c = clsDPoint(m.x + 1.0, m.y);
    const clsLine line(m, c);

    // The scan is cut at the top and bottom of the bounds if it meets the top, otherwise at the
    // left and right sides, as a horizontal scan needs. If a cut is missing on the chosen pair,
    // the result stays the empty point.
    if (Cut(line, bounds.TopLeft(), bounds.TopRight(), &g_scanSegment[0])) {
        if (!Cut(line, bounds.BottomLeft(), bounds.BottomRight(), &g_scanSegment[1])) return out;
    } else if (!Cut(line, bounds.TopLeft(), bounds.BottomLeft(), &g_scanSegment[0]) ||
               !Cut(line, bounds.TopRight(), bounds.BottomRight(), &g_scanSegment[1])) {
        return out;
    }

    const std::vector<clsDPoint> p = CopyPoints();
    const std::int32_t n = static_cast<std::int32_t>(p.size());
    // The scan meets the rings (passive), also where it runs along an edge.
    clsCrossingFinder finder(CompareCrossingPoints);
    finder.SetTestParallel(true);
    finder.BeginBatch();
    // The scan is entered under -1 and the rings under 0, which lets the loop over the crossings
    // pick out the scan's own records.
    finder.AddPolyline(g_scanSegment, 2, 0, false, true, -1);
    for (std::int32_t r = 0; r < m_nRingCount; ++r) {
        const PointRun run = RingRunOf(p.data(), n, m_pRings[r]);
        if (run.count > 0) finder.AddPolyline(run.points, run.count, 0, true, false, 0);
    }
    finder.EndBatch();
    finder.ResolveCrossings(true);

    std::vector<clsDPoint> onScan;
    for (std::int32_t i = 0; i < finder.GetCrossingCount(); ++i) {
        const clsSweepSegment& record = finder.GetCrossing(i);
        if (record.owner == -1) onScan.push_back(record.point);
    }
    double best = 0.0;
    // Crossings are taken in pairs, entry then exit, which relies on their coming in order along
    // the scan. Crossings at x = 0, 4, 6 and 20 give the stretches 0 to 4 and 6 to 20 and skip the
    // hole from 4 to 6; the longer one puts the label at 13. An odd crossing at the end is
    // ignored.
    for (std::size_t k = 0; k + 1 < onScan.size(); k += 2) {
        const double d = onScan[k].Distance(onScan[k + 1]);
        // The strict comparison keeps the first of equally long stretches and passes over
        // stretches of no length.
        if (d > best) {
            best = d;
            *out = onScan[k].Interpolate(onScan[k + 1], 0.5);
            out->z = UNASSIGNED_DOUBLE;
            out->SetPrecision(3);
        }
    }
    return out;
}

bool clsNTPolygon::FindDefect() const {
    if (m_nRingCount == 0 || GetCount() == 0) return false;
    const std::vector<clsDPoint> p = CopyPoints();
    const std::int32_t n = static_cast<std::int32_t>(p.size());
    std::vector<PointRun> runs(static_cast<std::size_t>(m_nRingCount));
    for (std::int32_t r = 0; r < m_nRingCount; ++r) {
        runs[r] = RingRunOf(p.data(), n, m_pRings[r]);
        // A ring that does not lie within the points is as short as one can be.
        if (runs[r].count < 3) return true;
        if (CountSelfIntersections(&runs[r]) != 0) return true;
    }
    // Every run has at least three points by now, so the bounds are never taken of an empty run.
    const Rectangle b0(runs[0].points, runs[0].count);
    std::vector<Rectangle> holeBounds(static_cast<std::size_t>(m_nRingCount));
    for (std::int32_t h = 1; h < m_nRingCount; ++h) {
        holeBounds[h] = Rectangle(runs[h].points, runs[h].count);
        // Comparing rectangles is cheap and settles holes that stick out of the bounds before each
        // vertex is asked of ring 0.
        if (!b0.Encloses(holeBounds[h])) return true;
        for (std::int32_t k = 0; k < runs[h].count; ++k) {
            if (!InRun(runs[0], runs[h].points[k], EDGE_PLAIN)) return true;
        }
    }
    for (std::int32_t i = 1; i < m_nRingCount; ++i) {
        for (std::int32_t j = i + 1; j < m_nRingCount; ++j) {
            // Holes whose bounds lie apart cannot hold each other's vertices, so the costlier
            // vertex test is skipped.
            if (!holeBounds[i].Overlaps(holeBounds[j])) continue;
            for (std::int32_t k = 0; k < runs[j].count; ++k) {
                if (InRun(runs[i], runs[j].points[k], EDGE_PLAIN)) return true;
            }
        }
    }
    return false;
}

// ---- Regions and conversions ----

clsPolyRegion* clsNTPolygon::AsPolyRegion() const {
    if (m_nRingCount == 0 || GetCount() == 0) return nullptr;
    std::vector<clsDPoint> p = CopyPoints();
    const std::int32_t n = static_cast<std::int32_t>(p.size());
    auto* region = new clsPolyRegion(RingRunOf(p.data(), n, m_pRings[0]));
    for (std::int32_t r = 1; r < m_nRingCount; ++r) {
        const PointRun hole = RingRunOf(p.data(), n, m_pRings[r]);
        if (hole.count > 0) region->SubtractRing(hole);
    }
    return region;
}

// Thins each ring to its direction breaks. Returns a copy of the polygon as it was before, for the
// caller to own, or null when no ring yielded breaks.
clsFeature* clsNTPolygon::FilterVertices(std::int16_t halfWindow, std::int16_t minimumCount, BinaryAngle tolerance) {
    clsFeature* before = nullptr;
    // Entries and points move as points go: walk the table and the points as they were
    // before (a ring's points stay as they were while earlier rings are thinned).
    const std::vector<clsRingRange> rings(m_pRings, m_pRings + m_nRingCount);
    std::vector<clsDPoint> all = CopyPoints();
    const std::int32_t n = static_cast<std::int32_t>(all.size());
    std::int32_t removed = 0;
    for (const clsRingRange& ring : rings) {
        DirectionBreaks breaks;
        breaks.points = RingRunOf(all.data(), n, ring);
        if (breaks.points.count == 0) continue;
        if (FindDirectionBreaks(&breaks, halfWindow, minimumCount, tolerance) != 0) continue;
        // The copy must be made before the first removal, and once only, or it would show a
        // polygon that is already partly thinned.
        if (!before) before = static_cast<clsFeature*>(Clone(nullptr));
        for (std::int32_t k = 1; k < breaks.breakCount; ++k) {
            // Breaks are counted within the ring as it was, so the ring's old start is added and
            // the points already removed are taken off. With ring.first = 10, breaks at 2 and 6
            // and 3 points gone, this gives 10 to 13: the four points strictly between the breaks,
            // which themselves stay.
            const std::int32_t from = breaks.breaks[k - 1] + ring.first + 1 - removed;
            const std::int32_t to = breaks.breaks[k] + ring.first - 1 - removed;
            if (from > to) continue;
            // RemovePoints refuses a stretch that would leave the ring under three points. Such a
            // stretch stays, and must not be counted, or all later indices would be off.
            if (RemovePoints(from, to) == 0) removed += to - from + 1;
        }
        std::free(breaks.breaks);
        std::free(breaks.directions);
    }
    return before;
}

clsList* clsNTPolygon::ToPolylines(std::int32_t) {
    if (GetCount() == 0) return nullptr;
    const std::vector<clsDPoint> p = CopyPoints();
    const std::int32_t n = static_cast<std::int32_t>(p.size());
    auto* list = new clsList(static_cast<std::int16_t>(sizeof(clsFeature*)), nullptr);
    for (std::int32_t r = 0; r < m_nRingCount; ++r) {
        const PointRun run = RingRunOf(p.data(), n, m_pRings[r]);
        clsFeature* line = new clsPolyline(0, run.count, run.points, true);
        // Only the exterior's line takes over the polygon's identity; the lines made from holes
        // stay new features with id 0.
        if (r == 0) GiveIdentityTo(line);
        list->Add(&line);
    }
    return list;
}

clsList* clsNTPolygon::ToCircles() {
    if (GetCount() == 0) return nullptr;
    const std::vector<clsDPoint> p = CopyPoints();
    const std::int32_t n = static_cast<std::int32_t>(p.size());
    auto* list = new clsList(static_cast<std::int16_t>(sizeof(clsFeature*)), nullptr);
    clsCoreDoc* doc = GetCurrentDoc();
    for (std::int32_t r = 0; r < m_nRingCount && doc; ++r) {
        const PointRun run = RingRunOf(p.data(), n, m_pRings[r]);
        if (run.count == 0) continue;
        clsDPoint centre;
        double radius = 0.0;
        // A ring that no circle can be fitted to is left out, so the list may be shorter than the
        // ring table.
        if (FitCircleToPoints(&run, &centre, &radius) != 0) continue;
        clsFeature* circle = doc->NewCircle(centre, radius);
        if (!circle) continue;
        // Asked before the circle is added, so the identity goes to the first circle actually
        // made. If ring 0 yields none, a hole's circle receives it.
        if (list->GetCount() == 0) GiveIdentityTo(circle);
        list->Add(&circle);
    }
    return list;
}

// ---- Segments along the rings ----

clsDPoint* clsNTPolygon::NearestPointOnSegment(clsDPoint* out, std::int32_t segment, const clsDPoint& point) const {
    clsDPoint a, b;
    // The segment number is the index of its first vertex in the whole list, so a ring's closing
    // edge is reached through its last vertex.
    if (!GetRingSegment(segment, &a, &b)) {
        *out = EmptyPoint();
        return out;
    }
    return PerpendicularFoot(out, point, a, b);
}

double clsNTPolygon::DistanceToSegment(std::int32_t segment, const clsDPoint& point) const {
    clsDPoint a, b;
    // A segment that does not exist counts as the farthest possible, so it cannot win a search for
    // the nearest.
    if (!GetRingSegment(segment, &a, &b)) return LARGEST_DOUBLE;
    return PointDist(point, a, b);
}

bool clsNTPolygon::PositionOnSegment(std::int32_t segment, const clsDPoint& point, double* fraction) const {
    clsDPoint a, b;
    if (!GetRingSegment(segment, &a, &b)) return false;
    return PositionAlongSegment(a, b, point, fraction);
}
