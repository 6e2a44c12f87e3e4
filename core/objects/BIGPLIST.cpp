/*
 * Holds a geometry's points in a block array and does the list operations on it. Bulk work walks
 * the array with ForEachRun, which hands a visitor a pointer to points lying side by side in one
 * block; edits of single points use the array's own get, set, insert and remove. The bounds are
 * shared state that FindPoint relies on for a quick refusal, so a change of the points has to
 * leave them covering the list: single appends extend them, bulk appends, removals and transforms
 * recompute them, and reorderings leave them alone. Bulk appends and insertions reserve room
 * before the first change and take their points out again when a later one fails.
 */
#include "core/objects/BIGPLIST.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <numeric>

#include "core/objects/GENPLIST_internal.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/PLHOLDER.h"

namespace {

constexpr std::int16_t POINT_SIZE = static_cast<std::int16_t>(sizeof(clsDPoint));
// Growth step of the block array: appends reallocate once in a while, not every time.
constexpr std::int16_t GROWTH_STEP = 25;

}  // namespace

// ---- Construction ----

clsBigPointList::clsBigPointList() : m_Points(POINT_SIZE, 0, GROWTH_STEP, false) {
    CORE_REPORT(CORE_ERROR, "clsBigPointList instantiated");
}

clsBigPointList::clsBigPointList(const clsPointList* source) : m_Points(POINT_SIZE, 0, GROWTH_STEP, false) {
    CORE_REPORT(CORE_ERROR, "clsBigPointList instantiated");
    // A null source gives the same empty list as the default constructor.
    if (!source) return;
    m_pHolder = source->GetHolder();
    m_bClosed = source->IsClosed() ? 1 : 0;
    if (source->GetClassID() == CLASSID_SINGLE_POINT_LIST) {
        clsDPoint point;
        if (source->GetPoint(0, &point) == PL_DONE) AddPoint(point);
        return;
    }
    AddPointList(source);
}

clsBigPointList::~clsBigPointList() { FreePackedStream(m_pRawData); }

// ---- Helpers ----

template <class Visit>
bool clsBigPointList::ForEachRun(std::int32_t from, std::int32_t count, Visit visit) const {
    // Every block before the last is full, so runs break at multiples of the block limit;
    // the addresses of a run's ends confirm it lies in one block before it is used whole.
    auto& points = const_cast<clsBlockArray&>(m_Points);
    // At least 1, so that the division below is defined and each step moves forward.
    const std::int64_t limit = std::max<std::int32_t>(1, m_Points.GetBlockLimit());
    // Summed in 64 bits, as from + count may pass the 32-bit range.
    const std::int64_t end = static_cast<std::int64_t>(from) + count;
    std::int64_t i = from;
    while (i < end) {
        // A run ends at the next block boundary or at the end of the range. With a limit of 100,
        // the range 250 to 419 gives runs of 50, 100 and 20 points.
        auto k = static_cast<std::int32_t>(std::min(end, (i / limit + 1) * limit) - i);
        const auto at = static_cast<std::int32_t>(i);
        auto* first = static_cast<clsDPoint*>(points.ElementPtr(at));
        auto* last = static_cast<clsDPoint*>(points.ElementPtr(at + k - 1));
        if (!first || !last) return false;
        // The addresses are subtracted as integers because the two ends may lie in different
        // blocks, where pointer subtraction is undefined. When the distance is not that of k
        // neighbouring points, only the first is visited and the walk tries again from the next
        // one.
        if (reinterpret_cast<std::uintptr_t>(last) - reinterpret_cast<std::uintptr_t>(first) !=
            static_cast<std::uintptr_t>(k - 1) * sizeof(clsDPoint))
            k = 1;
        // False thus means a visitor that stopped early as well as an element that could not be
        // reached; an empty range never enters the loop and gives true.
        if (!visit(first, at, k)) return false;
        i += k;
    }
    return true;
}

// Goes over all the points, so it costs time in proportion to the list. Removing or replacing a
// point needs it, because the point may have been the one that held an edge of the box, and
// extending can't shrink a box.
void clsBigPointList::RecomputeBounds() {
    const std::int32_t n = GetCount();
    BoundsBuilder b;
    ForEachRun(0, n, [&b](const clsDPoint* run, std::int32_t, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j) b.Add(run[j]);
        return true;
    });
    SetBoundsOfAll(b, n);
}

// Takes 64 bits so that callers can add two counts without wrapping: 2147483000 + 1000 arrives
// here as 2147484000 and is refused, where a 32-bit sum would have turned negative.
bool clsBigPointList::ReserveFor(std::int64_t n) {
    if (n < 0 || n > std::numeric_limits<std::int32_t>::max()) return false;
    return m_Points.Reserve(static_cast<std::int32_t>(n));
}

// ---- Copies ----

std::int32_t clsBigPointList::CopyFrom(const clsPointList* list) {
    if (!list) return PL_FAILED;
    // Must come before RemoveAll, which would empty the source as well.
    if (list == this) return PL_DONE;
    RemoveAll();
    const std::int32_t result = AddPointList(list);
    // The source's own box replaces the one AddPointList has just computed from the points.
    SetBounds(list->GetBounds());
    SetClosed(list->IsClosed());
    return result;
}

clsPointList* clsBigPointList::CloneInto(clsPointList* target) const {
    if (!target) {
        // A generic copy would have to turn into a big list again, with no holder to do
        // it through: the copy is a big list from the start.
        auto* copy = new (std::nothrow) clsBigPointList(this);
        if (!copy) return nullptr;
        // A constructor has no result to return, so a differing count is how a failed append shows
        // here.
        if (copy->GetCount() != GetCount()) {
            delete copy;
            return nullptr;
        }
        // The constructor took over the source's holder; the copy must not point to a holder that
        // does not hold it.
        copy->SetHolder(nullptr);
        // The box is copied too, as it may differ from the recomputed one: AdoptPointArray, for
        // one, changes points without touching it.
        copy->SetBounds(m_Bounds);
        return copy;
    }
    return CopyIntoTarget(target);
}

// ---- Whole-list changes ----

void clsBigPointList::RoundToPrecision() {
    ForEachRun(0, GetCount(), [](clsDPoint* run, std::int32_t, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j) run[j].RoundToPrecision();
        return true;
    });
    // Rounding can shift the outermost points, and the box with them.
    RecomputeBounds();
}

std::int32_t clsBigPointList::MoveTo(const clsDPoint& point) {
    // The point says where the origin of the bounds goes, not where the first point goes. With the
    // origin at (10, 20) and a target of (15, 18), each point shifts by (5, -2). The box keeps its
    // size, so moving its origin is enough and no second pass is needed.
    const PointShift shift(m_Bounds.Origin(), point);
    ForEachRun(0, GetCount(), [shift](clsDPoint* run, std::int32_t, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j) shift.Apply(run[j]);
        return true;
    });
    m_Bounds.SetOrigin(point.x, point.y);
    return PL_DONE;
}

std::int32_t clsBigPointList::Transform(const clsTransform& transform) {
    ForEachRun(0, GetCount(), [&transform](clsDPoint* run, std::int32_t, std::int32_t k) {
        transform.TransformPointsInPlace(run, k);
        return true;
    });
    // A turn changes the box's size as well as its place, so it can't simply be transformed along
    // with the points.
    RecomputeBounds();
    return PL_DONE;
}

// ---- Measures ----

Rectangle clsBigPointList::GetRangeBounds(std::int32_t from, std::int32_t to) const {
    const std::int32_t n = GetCount();
    // Returns before the indexes are wrapped, since there is no count to wrap them to.
    if (n == 0) return m_Bounds;
    from = WrapIndex(from, n);
    to = WrapIndex(to, n);
    // Equal indexes stand for the whole list, not for a single point.
    if (from == to) return m_Bounds;
    BoundsBuilder b;
    const auto take = [&b](const clsDPoint* run, std::int32_t, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j) b.Add(run[j]);
        return true;
    };
    if (from < to) {
        ForEachRun(from, to - from + 1, take);
    } else {
        // The range runs past the last point and on from the start: from 8 to 2 in a list of 10
        // takes points 8 and 9 here, then 0 to 2.
        ForEachRun(from, n - from, take);
        ForEachRun(0, to + 1, take);
    }
    return b.Result();
}

double clsBigPointList::GetLengthBetween(std::int32_t from, std::int32_t to) const {
    const std::int32_t n = GetCount();
    if (n == 0) return 0.0;
    from = WrapIndex(from, n);
    to = WrapIndex(to, n);
    // Points from..end in ring order; end may pass the last point and wrap to the start.
    std::int64_t end = to;
    // Equal indexes mean one full round. With 5 points and both indexes 3, end becomes 8 and the
    // walk takes points 3, 4, 0, 1, 2, 3, five segments in all. The closed flag is not consulted,
    // so the segment from the last point to the first counts whenever the walk passes it.
    if (end <= from) end += n;
    double length = 0.0;
    // These two live outside the visitor so that the segment joining two runs is counted; kept per
    // run, it would be lost at each block boundary and at the wrap.
    bool started = false;
    clsDPoint previous;
    const auto walk = [&](const clsDPoint* run, std::int32_t, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j) {
            if (started) length += previous.Distance(run[j]);
            previous = run[j];
            started = true;
        }
        return true;
    };
    if (end < n) {
        ForEachRun(from, static_cast<std::int32_t>(end - from + 1), walk);
    } else {
        ForEachRun(from, n - from, walk);
        ForEachRun(0, static_cast<std::int32_t>(end - n + 1), walk);
    }
    return length;
}

bool clsBigPointList::Is3D() const {
    // The visitor stops at the first point with an assigned z, which makes the walk answer false
    // and the result true. An empty list is therefore not 3D.
    return !ForEachRun(0, GetCount(), [](const clsDPoint* run, std::int32_t, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j)
            if (!IsNullOrdinate(run[j].z)) return false;
        return true;
    });
}

// ---- Bulk reads ----

std::int32_t clsBigPointList::GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const {
    const std::int32_t n = GetCount();
    if (start < 0 || start >= n || count <= 0 || !out) return 0;
    // The count is cut at the end of the list: 10 points asked for from index 7 of 10 gives 3, and
    // that number is returned.
    const std::int32_t k = std::min(count, n - start);
    ForEachRun(start, k, [out, start](const clsDPoint* run, std::int32_t first, std::int32_t m) {
        // The run's first index counts from the start of the list, the output from the start of
        // the range.
        std::copy(run, run + m, out + (first - start));
        return true;
    });
    return k;
}

std::int32_t clsBigPointList::CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const {
    const std::int32_t n = GetCount();
    if (n == 0 || !EnsurePointArray(array, capacity, n)) return 0;
    // Read after EnsurePointArray, which gets the address of the caller's pointer and can replace
    // the array.
    clsDPoint* out = *array;
    ForEachRun(0, n, [out](const clsDPoint* run, std::int32_t first, std::int32_t k) {
        std::copy(run, run + k, out + first);
        return true;
    });
    return n;
}

std::size_t clsBigPointList::GetRawData(const void** data) const {
    // No contiguous storage to hand out: the points go out in their stored form.
    FreePackedStream(m_pRawData);
    // Encoded afresh on each call, since the points may have changed since the last one. The
    // member is mutable so that a const list can own the result.
    m_pRawData = EncodeCoordinateStreamFromList(this, DEFAULT_PRECISION);
    if (data) *data = m_pRawData;
    return m_pRawData ? PackedStreamBlockSize(m_pRawData) : 0;
}

std::int32_t clsBigPointList::AdoptPointArray(void* data, std::size_t size, std::int32_t n) {
    auto* array = static_cast<clsDPoint*>(data);
    // Dividing the size, rather than multiplying n by the point size, keeps the test free of
    // overflow. The negative n is caught first, before its cast to unsigned could make it huge.
    if (array && (n < 0 || size / sizeof(clsDPoint) < static_cast<std::size_t>(n))) return PL_FAILED;
    if (!array || n == 0) {
        m_Points.SetSize(0);
    } else {
        // Room is reserved before the size changes, so a refusal leaves the old points in place.
        if (!ReserveFor(n) || !m_Points.SetSize(n)) return PL_FAILED;
        ForEachRun(0, n, [array](clsDPoint* run, std::int32_t first, std::int32_t k) {
            std::copy(array + first, array + first + k, run);
            return true;
        });
    }
    // Reached on success only, after the points have been copied out; this also frees an array
    // that came with n = 0.
    FreePointArray(array);
    return PL_DONE;
}

std::int32_t clsBigPointList::ToDevicePoints(const clsTransform& transform, clsDPoint** array,
                                             std::int32_t* capacity, std::int32_t limit) const {
    const std::int32_t n = GetCount();
    if (n == 0 || !EnsurePointArray(array, capacity, n)) return 0;
    clsDPoint* out = *array;
    ForEachRun(0, n, [&transform, out, limit](const clsDPoint* run, std::int32_t first, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j) {
            std::int32_t x = 0, y = 0;
            transform.ToDevicePoint(run[j], &x, &y, limit);
            // The device pair is written into the point array's memory at the point's list index,
            // so run borders leave no gaps in the output.
            SetDevicePair(out, first + j, x, y);
        }
        return true;
    });
    return n;
}

// ---- Single points ----

std::int32_t clsBigPointList::GetPoint(std::int32_t index, clsDPoint* out) const {
    if (index < 0 || index >= GetCount()) return PL_NOT_FOUND;
    return m_Points.GetAt(index, out) ? PL_DONE : PL_FAILED;
}

std::int32_t clsBigPointList::SetPoint(std::int32_t index, const clsDPoint& point) {
    if (index < 0) return PL_NOT_FOUND;
    // An index at or past the end appends, however far past: index 12 in a list of 5 puts the
    // point at index 5.
    if (index >= GetCount()) return AddPoint(point);
    clsDPoint stored = point;
    stored.RoundToPrecision();
    if (!m_Points.SetAt(index, &stored)) return PL_FAILED;
    RecomputeBounds();
    return PL_DONE;
}

std::int32_t clsBigPointList::SwapPoints(std::int32_t i, std::int32_t j) {
    const std::int32_t n = GetCount();
    if (i < 0 || i >= n || j < 0 || j >= n) return PL_NOT_FOUND;
    SwapAt(i, j);
    return PL_DONE;
}

// Both points are read before either is written. The set of points is unchanged, so the bounds
// still hold.
void clsBigPointList::SwapAt(std::int32_t i, std::int32_t j) {
    clsDPoint a, b;
    m_Points.GetAt(i, &a);
    m_Points.GetAt(j, &b);
    m_Points.SetAt(i, &b);
    m_Points.SetAt(j, &a);
}

// ---- Appends and insertion ----

std::int32_t clsBigPointList::AddPoint(const clsDPoint& point) {
    const std::int32_t n = GetCount();
    clsDPoint stored = point;
    stored.RoundToPrecision();
    if (!m_Points.Add(&stored)) return PL_FAILED;
    // The count from before the append tells whether this is the first point. The empty list's box
    // is all zero, and growing that one would pull the origin of the coordinates into the bounds.
    ExtendBounds(stored, n == 0);
    return PL_DONE;
}

template <class Fetch>
std::int32_t clsBigPointList::AppendEach(std::int32_t m, Fetch fetch) {
    // The count to go back to. Cutting the size to n undoes a partial append, and the bounds need
    // no repair then, as they are not touched until all m points are in.
    const std::int32_t n = GetCount();
    if (m > 0 && !ReserveFor(static_cast<std::int64_t>(n) + m)) return PL_FAILED;
    for (std::int32_t i = 0; i < m; ++i) {
        clsDPoint p;
        if (!fetch(i, &p)) {
            m_Points.SetSize(n);
            return PL_FAILED;
        }
        p.RoundToPrecision();
        if (!m_Points.Add(&p)) {
            m_Points.SetSize(n);
            return PL_FAILED;
        }
    }
    RecomputeBounds();
    return PL_DONE;
}

// The count is taken once, before the first append, so a list appended to itself ends: 4 points
// become 8.
std::int32_t clsBigPointList::AddPointList(const clsPointList* list) {
    if (!list) return PL_FAILED;
    // From this list itself too: the points below the old count stay where they are.
    return AppendEach(list->GetCount(),
                      [list](std::int32_t i, clsDPoint* p) { return list->GetPoint(i, p) == PL_DONE; });
}

std::int32_t clsBigPointList::AddPointListReversed(const clsPointList*) { return PL_FAILED; }

std::int32_t clsBigPointList::AddPoints(std::int32_t count, const clsDPoint* array, bool) {
    if (count <= 0 || !array) return PL_DONE;
    return AppendEach(count, [array](std::int32_t i, clsDPoint* p) {
        *p = array[i];
        return true;
    });
}

std::int32_t clsBigPointList::InsertPoints(std::int32_t index, const clsDPoint* array, std::int32_t count,
                                           std::int32_t stride) {
    const std::int32_t n = GetCount();
    if (index < 0 || index > n) {
        CORE_REPORT(CORE_ERROR, "InsertPoints at index out of range");
        return PL_NOT_FOUND;  // refused like the generic list: a wrapped index puts points in the wrong place
    }
    if (count <= 0 || !array) return PL_DONE;
    if (!ReserveFor(static_cast<std::int64_t>(n) + count)) return PL_FAILED;
    const Rectangle before = m_Bounds;
    // A negative stride starts at the far end, so that the reads end at array[0]. With 4 points
    // and a stride of -2 it starts at 6 and reads elements 6, 4, 2, 0. A stride of 0 inserts
    // array[0] count times.
    std::int64_t s = stride >= 0 ? 0 : static_cast<std::int64_t>(1 - count) * stride;
    for (std::int32_t k = 0; k < count; ++k, s += stride) {
        clsDPoint p = array[s];
        p.RoundToPrecision();
        if (!m_Points.InsertAt(index + k, &p)) {
            // The k points already inserted stand together from index on, and each removal brings
            // the next one down to index.
            for (std::int32_t j = 0; j < k; ++j) m_Points.RemoveAt(index);
            m_Bounds = before;
            return PL_FAILED;
        }
        ExtendBounds(p, n == 0 && k == 0);
    }
    return PL_DONE;
}

// ---- Removals ----

std::int32_t clsBigPointList::RemovePointEqualTo(const clsDPoint& point) {
    std::int32_t found = -1;
    // The visitor answers false to stop at the first match; found carries the result, so the
    // walk's own answer is not needed. Later equal points stay.
    ForEachRun(0, GetCount(), [&point, &found](const clsDPoint* run, std::int32_t first, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j) {
            if (run[j] == point) {
                found = first + j;
                return false;
            }
        }
        return true;
    });
    return found < 0 ? PL_NOT_FOUND : RemovePoint(found);
}

std::int32_t clsBigPointList::RemovePoint(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return PL_NOT_FOUND;
    if (!m_Points.RemoveAt(index)) return PL_FAILED;
    RecomputeBounds();
    return PL_DONE;
}

// Closes up the list in place by writing each kept point to the next free index: A A B B A becomes
// A B A. Equal points that are not neighbours stay, and the last point is not compared with the
// first, even in a closed list.
std::int32_t clsBigPointList::RemoveRepeats() {
    const std::int32_t n = GetCount();
    if (n < 2) return PL_DONE;
    // Each point is compared with the last one kept, as removing the repeats one by one
    // would compare it.
    std::int32_t kept = 1;
    clsDPoint last;
    m_Points.GetAt(0, &last);
    for (std::int32_t i = 1; i < n; ++i) {
        clsDPoint p;
        m_Points.GetAt(i, &p);
        if (p == last) continue;
        // While nothing has been dropped, the point is already where it belongs.
        if (kept != i) m_Points.SetAt(kept, &p);
        ++kept;
        last = p;
    }
    if (kept != n) {
        m_Points.SetSize(kept);
        RecomputeBounds();
    }
    return PL_DONE;
}

std::int32_t clsBigPointList::RemoveAll() {
    // The closed flag and the holder are left as they are.
    m_Points.SetSize(0);
    m_Bounds = Rectangle(0.0, 0.0, 0.0, 0.0);
    return PL_DONE;
}

std::int32_t clsBigPointList::RemovePoints(std::int32_t from, std::int32_t to) {
    // The range includes both ends and is checked whole before anything is removed.
    if (to < from || from < 0 || to > GetCount() - 1) return PL_FAILED;
    std::int32_t result = PL_DONE;
    for (std::int32_t k = from; k <= to; ++k) {
        // Each removal moves the following points down, so the same index is used again: for 2 to
        // 4, index 2 is removed three times.
        if (!m_Points.RemoveAt(from)) {
            result = PL_FAILED;
            break;
        }
    }
    // Also run after a failure partway, where the points already removed stay removed and the box
    // must fit the rest.
    RecomputeBounds();
    return result;
}

// ---- Searches ----

std::int32_t clsBigPointList::FindPoint(const clsDPoint& point, std::int32_t* index, std::int32_t start) const {
    // Refuses without a walk, which is right only while the bounds cover every point. Whoever
    // calls AdoptPointArray has to set them before searching.
    if (!m_Bounds.Contains(point)) return PL_NOT_FOUND;
    if (start == POINT_INDEX_START || start < 0) start = 0;
    const std::int32_t n = GetCount();
    if (start >= n) return PL_NOT_FOUND;
    std::int32_t found = -1;
    ForEachRun(start, n - start, [&point, &found](const clsDPoint* run, std::int32_t first, std::int32_t k) {
        for (std::int32_t j = 0; j < k; ++j) {
            if (run[j] == point) {
                found = first + j;
                return false;
            }
        }
        return true;
    });
    if (found < 0) return PL_NOT_FOUND;
    if (index) *index = found;
    return PL_DONE;
}

// ---- Order ----

std::int32_t clsBigPointList::Reverse() {
    // The middle point of an odd count stays put, and an empty list starts with j = -1 and does
    // nothing.
    for (std::int32_t i = 0, j = GetCount() - 1; i < j; ++i, --j) SwapAt(i, j);
    return PL_DONE;
}

std::int32_t clsBigPointList::Rotate(std::int32_t k) {
    const std::int32_t n = GetCount();
    // An open list, or one of fewer than two points, is left alone and answered with 1.
    if (!IsClosed() || n < 2) return 1;
    k = WrapIndex(k, n);
    if (k == 0) return PL_DONE;
    // New point j is old point (j - k) mod n: gcd(n, k) cycles, each with one spare point.
    const std::int32_t cycles = std::gcd(n, k);
    for (std::int32_t start = 0; start < cycles; ++start) {
        clsDPoint spare, moved;
        m_Points.GetAt(start, &spare);
        std::int32_t j = start;
        for (;;) {
            const std::int32_t from = WrapIndex(j - k, n);
            // The next source is the cycle's first point, which has been overwritten by now; the
            // saved copy fills the last gap instead.
            if (from == start) break;
            m_Points.GetAt(from, &moved);
            m_Points.SetAt(j, &moved);
            j = from;
        }
        m_Points.SetAt(j, &spare);
    }
    return PL_DONE;
}
