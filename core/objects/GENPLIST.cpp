/*
 * Keeps points in one growable array and supplies the array helpers, iterator and base-class steps
 * that other kinds of point list use too. Edits size the array through Resize, fill the slots it
 * opens, and then extend or rebuild the bounds. A list can also replace itself: an append that
 * would reach the point limit builds a big list, puts it in the shared holder and deletes the old
 * list, and Compact does the same with a smaller form. After such a call the old pointer is dead,
 * and the holder or the returned pointer gives the live list.
 */
#include "core/objects/GENPLIST.h"

#include <algorithm>
#include <new>

#include "core/objects/BIGPLIST.h"
#include "core/objects/COMPLIST.h"
#include "core/objects/GENPLIST_internal.h"
#include "core/view/COREAPP.h"
#include "core/objects/PLHOLDER.h"

static_assert(sizeof(clsDPoint) == 32, "raw point data is counted in 32-byte points");

// ---- Point arrays ----

namespace {

// Failure must come back as null, because callers test for it. FreePointArray uses delete[], so an
// allocator set in place of this one has to hand out arrays that delete[] can free.
clsDPoint* StandardPointAlloc(std::int32_t n) { return new (std::nothrow) clsDPoint[static_cast<std::size_t>(n)]; }

PointArrayAllocFunc g_pPointAlloc = StandardPointAlloc;

// One limit shared by every list. It is a double, so callers can form count + 1 or a sum of two
// counts without 32-bit overflow before comparing.
double g_PointLimit = POINT_LIST_LIMIT;

// Called before a list goes away, so that the queue does not keep a pointer to a deleted list.
// Without an application object there is no queue to leave.
void LeaveCompactionQueue(clsPointList* list) {
    if (clsCoreApp* app = GetCoreApp()) app->GetCompactionQueue().Remove(list);
}

}  // namespace

// The limit itself already counts as reached: with a limit of 1000, AddPoint still stores point
// 999 here, and the next one goes to a big list.
bool ReachesPointLimit(double n) { return n >= g_PointLimit; }

clsDPoint* AllocPointArray(std::int32_t n) {
    if (n <= 0) return nullptr;
    return g_pPointAlloc(n);
}

// The first point replaces the rectangle instead of extending it; otherwise the zero rectangle of
// an empty list would pull the origin into the bounds. After that a null ordinate leaves its axis
// alone: x bounds of 0 to 10 and a point (12, null) give 0 to 12 in x and no change in y.
void ExtendBoundsBy(Rectangle& bounds, const clsDPoint& point, bool wasEmpty) {
    if (wasEmpty) {
        bounds = Rectangle(point.x, point.y, 0.0, 0.0);
        return;
    }
    if (!IsNullOrdinate(point.x)) {
        if (point.x < bounds.MinX()) bounds.SetMinX(point.x);
        if (point.x > bounds.MaxX()) bounds.SetMaxX(point.x);
    }
    if (!IsNullOrdinate(point.y)) {
        if (point.y < bounds.MinY()) bounds.SetMinY(point.y);
        if (point.y > bounds.MaxY()) bounds.SetMaxY(point.y);
    }
}

// Makes room only and does not carry the old points over, so the caller must write all n
// afterwards. The new array is had before the old one is freed, which leaves array and capacity as
// they were when memory runs out.
bool EnsurePointArray(clsDPoint** array, std::int32_t* capacity, std::int32_t n) {
    if (*array && *capacity >= n) return true;
    clsDPoint* fresh = AllocPointArray(n);
    if (!fresh) return false;
    FreePointArray(*array);
    *array = fresh;
    *capacity = n;
    return true;
}

void FreePointArray(clsDPoint* array) { delete[] array; }

// Null brings the standard allocator back. The previous one is returned so that a caller can
// restore it later.
PointArrayAllocFunc SetPointArrayAllocator(PointArrayAllocFunc allocator) {
    PointArrayAllocFunc previous = g_pPointAlloc;
    g_pPointAlloc = allocator ? allocator : StandardPointAlloc;
    return previous;
}

// ---- Iterator ----

std::int32_t clsPointIterator::Next(clsDPoint* out) {
    // Both ends belong to the range and it runs either way: 2 to 4 visits 2, 3, 4, and 4 to 2
    // visits 4, 3, 2. Equal ends give that one point and then PL_END.
    const std::int32_t lo = std::min(m_nFrom, m_nTo), hi = std::max(m_nFrom, m_nTo);
    if (m_nCurrent == POINT_INDEX_START) {
        m_nCurrent = m_nFrom;
    } else {
        if (m_nCurrent < lo || m_nCurrent > hi) return PL_END;  // stays past the end
        m_nCurrent += m_nFrom < m_nTo ? 1 : -1;
    }
    if (m_nCurrent < lo || m_nCurrent > hi || !m_pList) return PL_END;
    return m_pList->GetPoint(m_nCurrent, out);
}

// ---- Interface ----

void clsPointList::PutInHolder(clsPointList* successor) {
    if (m_pHolder) m_pHolder->SetList(successor);
}

// Builds the replacement from this list and hands it to the holder. This list is not deleted here;
// that is left to the caller, which must do it only when the result is not null.
clsPointList* clsPointList::SuccessorInHolder(bool big) {
    // Without a holder nothing could take this list's place.
    if (!m_pHolder) return nullptr;
    clsPointList* next = nullptr;
    if (big)
        next = new (std::nothrow) clsBigPointList(this);
    else
        next = new (std::nothrow) clsGenericPointList(this);
    // A constructor cannot return an error, so a copy that ran out of memory shows itself by a
    // differing count. It is dropped before the holder ever sees it.
    if (next && next->GetCount() != GetCount()) {
        delete next;
        next = nullptr;
    }
    if (next) PutInHolder(next);
    return next;
}

// The holder is compared first because the successor may have been replaced and deleted meanwhile;
// its class ID is read only once the holder is known to hold it still.
void clsPointList::QueueSuccessor(clsPointListHolder* holder, clsPointList* successor) {
    if (!holder || holder->GetList() != successor || successor->GetClassID() != CLASSID_GENERIC_POINT_LIST) return;
    if (clsCoreApp* app = GetCoreApp()) app->GetCompactionQueue().Add(successor);
}

// ---- Bounds, closed flag and precision ----

double clsBoundedPointList::GetLength() const {
    // Equal indexes mean the whole loop, including the segment from the last point back to the
    // first. An open list stops at its last point.
    return IsClosed() ? GetLengthBetween(0, 0) : GetLengthBetween(0, GetCount() - 1);
}

void clsBoundedPointList::SetBoundsOfAll(const BoundsBuilder& builder, std::int32_t count) {
    m_Bounds = count > 0 ? builder.Result() : Rectangle(0.0, 0.0, 0.0, 0.0);
}

// Unlike the generic list's SetPoint, which appends when the index lies past the end, this refuses
// such an index.
std::int32_t clsBoundedPointList::ReplacePoint(const clsDPoint& point, std::int32_t index) {
    if (index < 0 || index >= GetCount()) return PL_NOT_FOUND;
    return SetPoint(index, point);
}

// Each search starts one past the last hit. With the point at 1 and 4 of six points, the searches
// start at 0, 2 and 5; the last finds nothing and the answer is 2.
std::int32_t clsBoundedPointList::CountOccurrences(const clsDPoint& point) const {
    std::int32_t n = 0, at = 0, start = 0;
    while (start < GetCount() && FindPoint(point, &at, start) == PL_DONE) {
        ++n;
        start = at + 1;
    }
    return n;
}

clsPointList* clsBoundedPointList::CopyIntoTarget(clsPointList* target) const {
    // Read before the append: a target that is this very list may replace itself.
    const Rectangle bounds = m_Bounds;
    const bool closed = IsClosed();
    // Fetched before the append, since the target may delete itself during it. Afterwards the
    // holder names the live list, so the result can differ from the target passed in.
    clsPointListHolder* holder = target->GetHolder();
    if (target->AddPointList(this) != PL_DONE) return nullptr;
    if (holder && holder->GetList()) target = holder->GetList();
    target->SetBounds(bounds);
    target->SetClosed(closed);
    return target;
}

// A range may run over the end of the list: from 4 to 1 of six points covers 4, 5, 0 and 1. Equal
// indexes stand for the whole list and give its stored bounds.
Rectangle RangeBoundsOf(const clsDPoint* points, std::int32_t n, std::int32_t from, std::int32_t to,
                        const Rectangle& whole) {
    if (n <= 0) return whole;
    from = WrapIndex(from, n);
    to = WrapIndex(to, n);
    if (from == to) return whole;
    BoundsBuilder b;
    if (from < to) {
        b.AddRange(points, from, to);
    } else {
        b.AddRange(points, from, n - 1);
        b.AddRange(points, 0, to);
    }
    return b.Result();
}

double LengthAlong(const clsDPoint* points, std::int32_t n, std::int32_t from, std::int32_t to) {
    if (n <= 0) return 0.0;
    from = WrapIndex(from, n);
    to = WrapIndex(to, n);
    // When the end does not lie after the start, the walk goes round: with 5 points, from 3 to 1
    // ends at 6 and adds the segments 3-4, 4-0 and 0-1. Equal indexes give the full loop. The sum
    // is 64-bit because to + n may pass the 32-bit range.
    const std::int64_t end = to <= from ? static_cast<std::int64_t>(to) + n : to;
    double length = 0.0;
    for (std::int64_t i = from; i < end; ++i) length += points[i % n].Distance(points[(i + 1) % n]);
    return length;
}

// ---- Generic list ----

double clsGenericPointList::GetPointLimit() { return g_PointLimit; }

// Takes effect at each list's next check; lists already above a new limit are not converted here.
double clsGenericPointList::SetPointLimit(double limit) {
    const double previous = g_PointLimit;
    g_PointLimit = limit;
    return previous;
}

clsGenericPointList::clsGenericPointList() = default;

// Copies the source's holder pointer but does not enter itself there; SuccessorInHolder does that
// once the copy has proved complete. If memory runs out, the list is left empty.
clsGenericPointList::clsGenericPointList(const clsPointList* source) {
    m_pHolder = source->GetHolder();
    m_Bounds = source->GetBounds();
    m_bClosed = source->IsClosed() ? 1 : 0;
    if (source->GetClassID() == CLASSID_SINGLE_POINT_LIST)
        TakeFirstPoint(source);
    else
        TakeAllPoints(source);
}

void clsGenericPointList::TakeFirstPoint(const clsPointList* source) {
    // Not AddPoint: a constructor must not hand itself over to a big list.
    clsDPoint point;
    if (source->GetPoint(0, &point) == PL_DONE && Resize(1, 0)) {
        point.RoundToPrecision();
        m_pPoints[0] = point;
        ExtendBounds(point, true);
    }
}

void clsGenericPointList::TakeAllPoints(const clsPointList* source) {
    const std::int32_t n = source->GetCount();
    if (n <= 0 || !Resize(n, 0)) return;
    std::int32_t capacity = m_nCapacity;
    // The source may exchange the array for a larger one, so both array and capacity go in by
    // address and the capacity is stored back. Any other count than n falls through to copying
    // point by point.
    if (source->CopyPointsOut(&m_pPoints, &capacity) == n) {
        m_nCapacity = capacity;
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        if (source->GetPoint(i, &m_pPoints[i]) != PL_DONE) {
            // One unreadable point empties the whole list, so that the count shows the failure to
            // SuccessorInHolder instead of a partly filled copy passing for a good one.
            Resize(0, 0);
            return;
        }
    }
}

clsGenericPointList::~clsGenericPointList() {
    FreePointArray(m_pPoints);
    LeaveCompactionQueue(this);
}

// Growing opens a gap of new slots at the given index; shrinking removes points from there on. The
// gap's contents are not set and the bounds are not touched, so the caller must do both. When
// growing fails for want of memory the list is unchanged, and a shrink to zero or more points does
// not fail.
bool clsGenericPointList::Resize(std::int32_t n, std::int32_t at) {
    // Only a report: the resize still goes ahead. Handing over to a big list is up to the callers,
    // before they get here.
    if (ReachesPointLimit(n)) CORE_REPORT(CORE_ERROR, "A big number of points!");
    if (n == m_nCount) return true;
    if (n < 0) return false;
    const bool growing = n > m_nCount;
    const std::int32_t capacity = PointCapacity(n);
    clsDPoint* fresh = nullptr;
    if (capacity != m_nCapacity) {
        fresh = AllocPointArray(capacity);  // none for 0 points
        // When a smaller array cannot be had, the larger one is kept.
        if (!fresh && n > 0 && growing) return false;
    }
    // Must run before the count is changed and the old array freed, because it reads both.
    MovePoints(fresh, n, at);
    if (fresh || n == 0) {
        FreePointArray(m_pPoints);
        m_pPoints = fresh;
        m_nCapacity = fresh ? capacity : 0;
    }
    m_nCount = n;
    return true;
}

// Growing 5 points to 7 at 2 leaves 0-1, moves 2-4 to 4-6 and frees slots 2-3. Shrinking 5 to 3 at
// 1 drops 1-2 and moves 3-4 down to 1-2. Within one array, growing copies from the back, as the
// ranges overlap and a forward copy would overwrite points not yet moved.
void clsGenericPointList::MovePoints(clsDPoint* fresh, std::int32_t n, std::int32_t at) {
    const std::int32_t count = m_nCount;
    const bool growing = n > count;
    at = std::clamp(at, 0, count);
    // Shrinking removes points at..at+k-1, which must lie inside the list.
    if (!growing) at = std::min(at, n);
    if (fresh) {
        // Into the new array: the points before `at`, then the rest past the gap (growing)
        // or past the removed points (shrinking).
        std::copy(m_pPoints, m_pPoints + at, fresh);
        if (growing)
            std::copy(m_pPoints + at, m_pPoints + count, fresh + at + (n - count));
        else
            std::copy(m_pPoints + at + (count - n), m_pPoints + count, fresh + at);
    } else if (n > 0) {
        // In place: open the gap, or close up over the removed points.
        if (growing)
            std::copy_backward(m_pPoints + at, m_pPoints + count, m_pPoints + n);
        else
            std::copy(m_pPoints + at + (count - n), m_pPoints + count, m_pPoints + at);
    }
}

// Extending can only enlarge the bounds, so any edit that removes or overwrites a point needs this
// full pass.
void clsGenericPointList::RecomputeBounds() {
    BoundsBuilder b;
    if (m_nCount > 0) b.AddRange(m_pPoints, 0, m_nCount - 1);
    SetBoundsOfAll(b, m_nCount);
}

// Null means that no big list could be made and this list is intact. Any other result means this
// list has been deleted, and the caller may use only its locals and the returned pointer.
clsPointList* clsGenericPointList::ToBigList() {
    clsPointList* big = SuccessorInHolder(true);
    if (big) delete this;
    return big;
}

std::int32_t clsGenericPointList::CopyFrom(const clsPointList* list) {
    // Has to come first: clearing this list would also clear the source.
    if (list == this) return PL_DONE;
    RemoveAll();
    if (ReachesPointLimit(list->GetCount())) {
        clsPointList* big = ToBigList();
        return big ? big->CopyFrom(list) : PL_FAILED;
    }
    // This list is empty and the incoming count is below the limit, so the append cannot hand over
    // to a big list, and the two calls after it still have a live object.
    const std::int32_t result = AddPointList(list);
    SetBounds(list->GetBounds());
    SetClosed(list->IsClosed());
    return result;
}

clsPointList* clsGenericPointList::CloneInto(clsPointList* target) const {
    if (target) return CopyIntoTarget(target);
    auto* copy = new (std::nothrow) clsGenericPointList();
    if (!copy) return nullptr;
    clsPointList* made = CopyIntoTarget(copy);
    if (!made) delete copy;
    return made;
}

void clsGenericPointList::RoundToPrecision() {
    for (std::int32_t i = 0; i < m_nCount; ++i) m_pPoints[i].RoundToPrecision();
    RecomputeBounds();
}

// The given point is where the origin of the bounds goes, not the first point. All points get the
// same shift and are then rounded, which also rebuilds the bounds.
std::int32_t clsGenericPointList::MoveTo(const clsDPoint& point) {
    const PointShift shift(m_Bounds.Origin(), point);
    for (std::int32_t i = 0; i < m_nCount; ++i) shift.Apply(m_pPoints[i]);
    RoundToPrecision();
    return PL_DONE;
}

Rectangle clsGenericPointList::GetRangeBounds(std::int32_t from, std::int32_t to) const {
    return RangeBoundsOf(m_pPoints, m_nCount, from, to, m_Bounds);
}

double clsGenericPointList::GetLengthBetween(std::int32_t from, std::int32_t to) const {
    return LengthAlong(m_pPoints, m_nCount, from, to);
}

bool clsGenericPointList::Is3D() const {
    for (std::int32_t i = 0; i < m_nCount; ++i)
        if (!IsNullOrdinate(m_pPoints[i].z)) return true;
    return false;
}

// The count is cut at the end of the list: asking for 5 points from index 8 of 10 copies 2 and
// returns 2.
std::int32_t clsGenericPointList::GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const {
    if (start < 0 || start >= m_nCount || count <= 0 || !out) return 0;
    const std::int32_t n = std::min(count, m_nCount - start);
    std::copy(m_pPoints + start, m_pPoints + start + n, out);
    return n;
}

// Zero stands both for an empty list and for failed memory. The caller's array may be freed and
// replaced, so it must be one that FreePointArray can free.
std::int32_t clsGenericPointList::CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const {
    if (m_nCount == 0 || !EnsurePointArray(array, capacity, m_nCount)) return 0;
    std::copy(m_pPoints, m_pPoints + m_nCount, *array);
    return m_nCount;
}

// Lends the list's own array and returns its size in bytes. The pointer is good only until an edit
// reallocates or frees that array.
std::size_t clsGenericPointList::GetRawData(const void** data) const {
    *data = m_pPoints;
    return static_cast<std::size_t>(m_nCount) * sizeof(clsDPoint);
}

// On success the list owns the array and frees it later with FreePointArray; on PL_FAILED it stays
// the caller's and the list is unchanged. The size is in bytes, so 100 bytes give room for 3
// points. The bounds are not updated here.
std::int32_t clsGenericPointList::AdoptPointArray(void* data, std::size_t size, std::int32_t n) {
    auto* array = static_cast<clsDPoint*>(data);
    std::size_t room = size / sizeof(clsDPoint);
    if (array && (n < 0 || room < static_cast<std::size_t>(n))) return PL_FAILED;
    // Room beyond the largest count the list can hold is never used.
    room = std::min<std::size_t>(room, INT32_MAX);
    FreePointArray(m_pPoints);
    m_pPoints = array;
    m_nCount = array ? n : 0;
    m_nCapacity = array ? static_cast<std::int32_t>(room) : 0;
    return PL_DONE;
}

std::int32_t clsGenericPointList::ToDevicePoints(const clsTransform& transform, clsDPoint** array,
                                                 std::int32_t* capacity, std::int32_t limit) const {
    if (m_nCount == 0 || !EnsurePointArray(array, capacity, m_nCount)) return 0;
    for (std::int32_t i = 0; i < m_nCount; ++i) {
        std::int32_t x = 0, y = 0;
        transform.ToDevicePoint(m_pPoints[i], &x, &y, limit);
        SetDevicePair(*array, i, x, y);
    }
    return m_nCount;
}

std::int32_t clsGenericPointList::Transform(const clsTransform& transform) {
    transform.TransformPointsInPlace(m_pPoints, m_nCount);
    // Rebuilt from the points, because the old rectangle put through a rotation need not be their
    // bounds.
    RecomputeBounds();
    return PL_DONE;
}

std::int32_t clsGenericPointList::SetPoint(std::int32_t index, const clsDPoint& point) {
    if (index < 0) return PL_NOT_FOUND;
    // An index past the end does not leave a gap: index 9 in a list of 5 stores the point at 5.
    // This path can also replace the list by a big one.
    if (index >= m_nCount) return AddPoint(point);
    m_pPoints[index] = point;
    m_pPoints[index].RoundToPrecision();
    RecomputeBounds();
    return PL_DONE;
}

std::int32_t clsGenericPointList::GetPoint(std::int32_t index, clsDPoint* out) const {
    if (index < 0 || index >= m_nCount) return PL_NOT_FOUND;
    *out = m_pPoints[index];
    return PL_DONE;
}

std::int32_t clsGenericPointList::AddPoint(const clsDPoint& point) {
    if (ReachesPointLimit(static_cast<double>(m_nCount) + 1)) {
        clsPointList* big = ToBigList();
        return big ? big->AddPoint(point) : PL_FAILED;
    }
    // Read before Resize, which changes the count.
    const bool wasEmpty = m_nCount == 0;
    if (!Resize(m_nCount + 1, m_nCount)) return PL_FAILED;
    clsDPoint& stored = m_pPoints[m_nCount - 1];
    stored = point;
    stored.RoundToPrecision();
    ExtendBounds(stored, wasEmpty);
    return PL_DONE;
}

std::int32_t clsGenericPointList::AddPointList(const clsPointList* list) { return AppendList(list, false); }

std::int32_t clsGenericPointList::AddPointListReversed(const clsPointList* list) { return AppendList(list, true); }

std::int32_t clsGenericPointList::AppendList(const clsPointList* list, bool reversed) {
    // Taken before the resize, since the list appended may be this one and its count would then
    // grow.
    const std::int32_t m = list->GetCount();
    if (ReachesPointLimit(static_cast<double>(m_nCount) + m)) return AppendListToBigList(list, reversed);
    const std::int32_t n = m_nCount;
    if (!Resize(n + m, n)) return PL_FAILED;
    // The bounds take the points as stored, rounded: the other list's bounds, snapped down,
    // could lie a step below them and put the position there.
    for (std::int32_t i = 0; i < m; ++i) {
        clsDPoint& p = m_pPoints[n + i];
        list->GetPoint(reversed ? m - 1 - i : i, &p);  // from this list itself too: points below n stay put
        p.RoundToPrecision();
        ExtendBounds(p, n == 0 && i == 0);
    }
    return PL_DONE;
}

std::int32_t clsGenericPointList::AppendListToBigList(const clsPointList* list, bool reversed) {
    // Count and identity are noted while this list still exists. When it was asked to append
    // itself, the big list already holds the same points and becomes the source.
    const std::int32_t m = list->GetCount();
    const bool self = list == this;
    // This list is gone from here on: only locals are used.
    clsPointList* big = ToBigList();
    if (!big) return PL_FAILED;
    const clsPointList* source = self ? big : list;
    if (!reversed) return big->AddPointList(source);
    // The big list has no reversed append of its own: the points are added last first.
    for (std::int32_t i = m - 1; i >= 0; --i) {
        clsDPoint p;
        if (source->GetPoint(i, &p) != PL_DONE) return PL_FAILED;
        const std::int32_t result = big->AddPoint(p);
        if (result != PL_DONE) return result;
    }
    return PL_DONE;
}

std::int32_t clsGenericPointList::AddPoints(std::int32_t count, const clsDPoint* array, bool skipRepeats) {
    if (count <= 0 || !array) return PL_DONE;
    if (skipRepeats) return AddPointsSkippingRepeats(count, array);
    const std::int32_t n = m_nCount;
    // A count that would take the total past the 32-bit range cannot be held.
    if (static_cast<std::int64_t>(n) + count > INT32_MAX) return PL_FAILED;
    if (!Resize(n + count, n)) return PL_FAILED;
    for (std::int32_t i = 0; i < count; ++i) {
        m_pPoints[n + i] = array[i];
        m_pPoints[n + i].RoundToPrecision();
    }
    RecomputeBounds();
    return PL_DONE;
}

// Drops a point only when it equals the one just before it: after a last point A, the input A, A,
// B, B, A adds B and A. From the second input point on, the comparison uses the input as given,
// not the rounded point that was stored.
std::int32_t clsGenericPointList::AddPointsSkippingRepeats(std::int32_t count, const clsDPoint* array) {
    // The running previous point starts as the last point, or a null point.
    clsDPoint previous = m_nCount > 0 ? m_pPoints[m_nCount - 1]
                                      : clsDPoint(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE);
    clsPointList* target = this;
    bool handedOver = false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (array[i] != previous) {
            // Once the limit hands the points to a big list, the rest go there.
            if (!handedOver && ReachesPointLimit(static_cast<double>(m_nCount) + 1)) {
                target = ToBigList();
                if (!target) return PL_FAILED;
                handedOver = true;
            }
            if (target->AddPoint(array[i]) != PL_DONE) return PL_FAILED;
        }
        previous = array[i];
    }
    return PL_DONE;
}

std::int32_t clsGenericPointList::InsertPoints(std::int32_t index, const clsDPoint* array, std::int32_t count,
                                               std::int32_t stride) {
    if (index < 0 || index > m_nCount) {
        CORE_REPORT(CORE_ERROR, "InsertPoints at index out of range");
        return PL_NOT_FOUND;
    }
    if (count <= 0 || !array) return PL_DONE;
    if (ReachesPointLimit(static_cast<double>(m_nCount) + count)) {
        clsPointList* big = ToBigList();
        return big ? big->InsertPoints(index, array, count, stride) : PL_FAILED;
    }
    const bool wasEmpty = m_nCount == 0;
    if (!Resize(m_nCount + count, index)) return PL_FAILED;
    // A negative stride reads the array from its far end: 3 points with stride -2 start at element
    // 4 and go on to 2 and 0. The array pointer therefore names the lowest element used, whichever
    // way it is read.
    std::int64_t s = stride >= 0 ? 0 : static_cast<std::int64_t>(1 - count) * stride;
    for (std::int32_t k = 0; k < count; ++k, s += stride) {
        clsDPoint& p = m_pPoints[index + k];
        p = array[s];
        p.RoundToPrecision();
        ExtendBounds(p, wasEmpty && k == 0);
    }
    return PL_DONE;
}

// Removes only the first match; later equal points stay.
std::int32_t clsGenericPointList::RemovePointEqualTo(const clsDPoint& point) {
    for (std::int32_t i = 0; i < m_nCount; ++i)
        if (m_pPoints[i] == point) return RemovePoint(i);
    return PL_NOT_FOUND;
}

std::int32_t clsGenericPointList::RemovePoint(std::int32_t index) {
    if (index < 0 || index >= m_nCount) return PL_NOT_FOUND;
    if (!Resize(m_nCount - 1, index)) return PL_FAILED;
    RecomputeBounds();
    return PL_DONE;
}

// Only neighbours are compared, so A, A, B, B, A becomes A, B, A. Kept points slide down within
// the array, and the write position never passes the read position.
std::int32_t clsGenericPointList::RemoveRepeats() {
    if (m_nCount < 2) return PL_DONE;
    std::int32_t kept = 1;
    for (std::int32_t i = 1; i < m_nCount; ++i)
        if (m_pPoints[i] != m_pPoints[kept - 1]) m_pPoints[kept++] = m_pPoints[i];
    if (kept != m_nCount) {
        Resize(kept, kept);
        RecomputeBounds();
    }
    return PL_DONE;
}

// Releases the array as well, not just the count. The closed flag and the holder are kept.
std::int32_t clsGenericPointList::RemoveAll() {
    FreePointArray(m_pPoints);
    m_pPoints = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
    m_Bounds = Rectangle(0.0, 0.0, 0.0, 0.0);
    return PL_DONE;
}

// Both ends are removed: 2 to 4 takes out three points. A range not wholly inside the list changes
// nothing.
std::int32_t clsGenericPointList::RemovePoints(std::int32_t from, std::int32_t to) {
    if (to < from || from < 0 || to > m_nCount - 1) return PL_FAILED;
    if (!Resize(m_nCount - (to - from + 1), from)) return PL_FAILED;
    RecomputeBounds();
    return PL_DONE;
}

std::int32_t clsGenericPointList::SwapPoints(std::int32_t i, std::int32_t j) {
    if (i < 0 || i >= m_nCount || j < 0 || j >= m_nCount) return PL_NOT_FOUND;
    std::swap(m_pPoints[i], m_pPoints[j]);
    return PL_DONE;
}

std::int32_t clsGenericPointList::FindPoint(const clsDPoint& point, std::int32_t* index, std::int32_t start) const {
    // A quick way out that relies on the bounds covering every stored point; with stale bounds,
    // points that are present would not be found.
    if (!m_Bounds.Contains(point)) return PL_NOT_FOUND;
    if (start == POINT_INDEX_START || start < 0) start = 0;
    for (std::int32_t i = start; i < m_nCount; ++i) {
        if (m_pPoints[i] == point) {
            if (index) *index = i;
            return PL_DONE;
        }
    }
    return PL_NOT_FOUND;
}

std::int32_t clsGenericPointList::Reverse() {
    std::reverse(m_pPoints, m_pPoints + m_nCount);
    return PL_DONE;
}

// Returns 1, leaving the order alone, for an open list or fewer than two points. With k = 1, A, B,
// C, D becomes D, A, B, C. The set of points is the same, so the bounds stand.
std::int32_t clsGenericPointList::Rotate(std::int32_t k) {
    if (!IsClosed() || m_nCount < 2) return 1;
    k = WrapIndex(k, m_nCount);
    if (k == 0) return PL_DONE;
    // New point j is old point (j - k) mod n.
    std::rotate(m_pPoints, m_pPoints + (m_nCount - k), m_pPoints + m_nCount);
    return PL_DONE;
}

// Returns the list to use from now on: this one when no smaller form could be made, else the
// replacement, with this list already deleted.
clsPointList* clsGenericPointList::Compact() {
    // Without a holder nothing can take this list's place.
    if (!m_pHolder) return this;
    clsPointList* made = nullptr;
    if (m_nCount == 1) {
        made = new (std::nothrow) clsSinglePointList(this);
    } else {
        clsCompressedPointList* compressed = new (std::nothrow) clsCompressedPointList(this);
        // An unsound compressed copy is thrown away before the holder is touched, so this list
        // simply stays in place.
        if (compressed && !compressed->IsSound()) {
            delete compressed;
            compressed = nullptr;
        }
        made = compressed;
    }
    if (!made) return this;
    LeaveCompactionQueue(this);
    // The holder is switched over and the new list told of it before the delete, as both steps
    // read this list's holder pointer.
    PutInHolder(made);
    made->SetHolder(m_pHolder);
    delete this;
    return made;
}
