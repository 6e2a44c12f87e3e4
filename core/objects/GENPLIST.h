// Point lists: the ordered points (with bounds, closed flag and precision) in which every
// geometry lives, behind one interface with four kinds, and the generic kind that holds
// its points in one array.
//
// A list may replace itself by another kind during a changing call (a read-only kind
// expands, a generic list grows into a big list or is compacted). It writes its successor
// into its holder and deletes itself, so callers never keep a list pointer across a
// changing call: they ask the holder again (clsPointListHolder, PLHOLDER.h).
//
// Result codes: 0 done, -1 failure, -3 index out of range or not found, -4 iterator past
// its end. Indexes are 32-bit signed; POINT_INDEX_START as a start index means the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/export.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"  // clsTransform, LimitDevicePoint

class clsPointList;
class clsPointListHolder;

// Class ids of the kinds.
inline constexpr std::int32_t CLASSID_GENERIC_POINT_LIST = 0x480000;
inline constexpr std::int32_t CLASSID_COMPRESSED_POINT_LIST = 0x490000;
inline constexpr std::int32_t CLASSID_SINGLE_POINT_LIST = 0x500000;
inline constexpr std::int32_t CLASSID_BIG_POINT_LIST = 0x700000;

// Result codes of the point-list operations.
inline constexpr std::int32_t PL_DONE = 0;
inline constexpr std::int32_t PL_FAILED = -1;
inline constexpr std::int32_t PL_NOT_FOUND = -3;
inline constexpr std::int32_t PL_END = -4;

// A start index meaning "from the beginning"; also the iterator's "before the first step".
inline constexpr std::int32_t POINT_INDEX_START = 0x7fffffff;

// From this many points on a geometry is a big list (compared as a double, count >= limit).
// Code compares through ReachesPointLimit, against clsGenericPointList::GetPointLimit(),
// which tests may lower.
inline constexpr double POINT_LIST_LIMIT = 1000000000.0;
// Whether a list of n points is a big list.
ORBEL_API bool ReachesPointLimit(double n);

// ---- Point arrays ----
// Every array of points that a list owns, hands out (CopyPointsOut) or adopts
// (AdoptPointArray) comes from AllocPointArray and goes back through FreePointArray.
// Null when the array cannot be had (or n <= 0).
ORBEL_API clsDPoint* AllocPointArray(std::int32_t n);
ORBEL_API void FreePointArray(clsDPoint* array);
// Replaces the allocator behind AllocPointArray (tests make allocation fail with it);
// returns the previous one. Null puts the standard one back.
using PointArrayAllocFunc = clsDPoint* (*)(std::int32_t n);
ORBEL_API PointArrayAllocFunc SetPointArrayAllocator(PointArrayAllocFunc allocator);

// Grows bounds to take in a point's assigned ordinates; the point alone when the list was empty.
ORBEL_API void ExtendBoundsBy(Rectangle& bounds, const clsDPoint& point, bool wasEmpty);

// n rounded up to a multiple of 25: the capacity of a generic list's array.
inline constexpr std::int32_t PointCapacity(std::int32_t n) { return ((n + 24) / 25) * 25; }

// Running minimum and maximum of assigned ordinates: the bounds of a run of points.
struct ORBEL_API BoundsBuilder {
    double minX = UNASSIGNED_DOUBLE, maxX = UNASSIGNED_DOUBLE;
    double minY = UNASSIGNED_DOUBLE, maxY = UNASSIGNED_DOUBLE;

    static void Take(double v, double& lo, double& hi) {
        if (IsNullOrdinate(v)) return;
        if (v < lo) lo = v;
        if (IsNullOrdinate(hi) || v > hi) hi = v;
    }
    void Add(const clsDPoint& p) {
        Take(p.x, minX, maxX);
        Take(p.y, minY, maxY);
    }
    void AddRange(const clsDPoint* points, std::int32_t from, std::int32_t to) {
        for (std::int32_t i = from; i <= to; ++i) Add(points[i]);
    }
    Rectangle Result() const { return Rectangle(minX, minY, maxX - minX, maxY - minY); }
};

// ToDevicePoints writes one pair of 32-bit device coordinates per point into the first
// n x 8 bytes of a point array; these read and write pair i of such an array.
inline void SetDevicePair(clsDPoint* array, std::int32_t i, std::int32_t x, std::int32_t y) {
    std::int32_t pair[2] = {x, y};
    std::memcpy(reinterpret_cast<unsigned char*>(array) + static_cast<std::size_t>(i) * 8, pair, 8);
}
inline void GetDevicePair(const clsDPoint* array, std::int32_t i, std::int32_t* x, std::int32_t* y) {
    std::int32_t pair[2];
    std::memcpy(pair, reinterpret_cast<const unsigned char*>(array) + static_cast<std::size_t>(i) * 8, 8);
    *x = pair[0];
    *y = pair[1];
}

// ---- Iterator ----
// A value type over points from..to of a list (either direction).
class ORBEL_API clsPointIterator {
public:
    clsPointIterator() = default;
    clsPointIterator(const clsPointList* list, std::int32_t from, std::int32_t to)
        : m_pList(list), m_nFrom(from), m_nTo(to) {}

    // First call: point `from`; then one step towards `to`. -4 past the end, else the
    // list's GetPoint result (an empty list's iterator, 0..-1, answers -3 before -4:
    // read while the result is 0).
    std::int32_t Next(clsDPoint* out);
    void Reset() { m_nCurrent = POINT_INDEX_START; }

    const clsPointList* GetList() const { return m_pList; }
    std::int32_t GetFrom() const { return m_nFrom; }
    std::int32_t GetTo() const { return m_nTo; }
    std::int32_t GetCurrent() const { return m_nCurrent; }

private:
    const clsPointList* m_pList = nullptr;
    std::int32_t m_nFrom = 0;
    std::int32_t m_nTo = -1;
    std::int32_t m_nCurrent = POINT_INDEX_START;
};

// ---- The interface ----
// Lists taken as arguments are read through this interface only, so any kind may be the
// source (a list may also be given itself).
class ORBEL_API clsPointList {
public:
    clsPointList() = default;
    clsPointList(const clsPointList&) = delete;
    clsPointList& operator=(const clsPointList&) = delete;

    virtual ~clsPointList() = default;
    virtual void SetHolder(clsPointListHolder* holder) { m_pHolder = holder; }
    // This list takes the other's points, bounds and closed flag.
    virtual std::int32_t CopyFrom(const clsPointList* list) = 0;
    // Copies into the target (a new list when null; the caller owns it, without a
    // holder); null on failure.
    virtual clsPointList* CloneInto(clsPointList* target) const = 0;
    virtual std::int32_t GetClassID() const = 0;
    virtual std::int16_t GetPrecision() const = 0;
    virtual void RoundToPrecision() = 0;
    // Moves the geometry so that its bounds origin is the point.
    virtual std::int32_t MoveTo(const clsDPoint& point) = 0;
    // The bounds origin.
    virtual clsDPoint GetPosition() const = 0;
    virtual void CopyPosition(clsDPoint* out) const = 0;
    virtual Rectangle GetBounds() const = 0;
    virtual void CopyBounds(Rectangle* out) const = 0;
    // Bounds of points from..to, wrapping past the end when from > to.
    virtual Rectangle GetRangeBounds(std::int32_t from, std::int32_t to) const = 0;
    virtual double GetLength() const = 0;
    virtual double GetLengthBetween(std::int32_t from, std::int32_t to) const = 0;
    virtual bool IsClosed() const = 0;
    virtual void SetClosed(bool closed) = 0;
    // Any point with an assigned z.
    virtual bool Is3D() const = 0;
    // Stored as given.
    virtual void SetBounds(const Rectangle& bounds) = 0;
    // Copies up to count points from start; the number copied.
    virtual std::int32_t GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const = 0;
    // All points into *array, replacing it by a new array (AllocPointArray) when
    // *capacity is too small; n, or 0 when no array could be had.
    virtual std::int32_t CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const = 0;
    // The list's storage and its size in bytes: the point array of a generic list, the
    // stored forms of the others (a packed stream, or the one-point record of PLHOLDER.h).
    virtual std::size_t GetRawData(const void** data) const = 0;
    // Takes over a block of `size` bytes with count n; the bounds are not recomputed. The
    // point kinds take a point array from AllocPointArray (size counts its room, at least
    // n points); the compressed list takes a packed stream from AllocPackedStream, checked
    // against its size. 0 when taken (ownership passes); -1 when refused: the list stays
    // as it was and the block stays the caller's.
    virtual std::int32_t AdoptPointArray(void* data, std::size_t size, std::int32_t n) = 0;
    // Device pairs (SetDevicePair) into *array, grown as by CopyPointsOut; n, or 0.
    virtual std::int32_t ToDevicePoints(const clsTransform& transform, clsDPoint** array,
                                        std::int32_t* capacity, std::int32_t limit) const = 0;
    virtual std::int32_t Transform(const clsTransform& transform) = 0;
    virtual std::int32_t GetCount() const = 0;
    // Index n or beyond appends.
    virtual std::int32_t SetPoint(std::int32_t index, const clsDPoint& point) = 0;
    virtual std::int32_t GetPoint(std::int32_t index, clsDPoint* out) const = 0;
    virtual std::int32_t Append(const clsDPoint& point) = 0;
    virtual std::int32_t AddPoint(const clsDPoint& point) = 0;
    virtual std::int32_t AddPointList(const clsPointList* list) = 0;
    virtual std::int32_t AddPointListReversed(const clsPointList* list) = 0;
    virtual std::int32_t AddPoints(std::int32_t count, const clsDPoint* array, bool skipRepeats) = 0;
    // A stride of -1 walks the array backwards from its last element.
    virtual std::int32_t InsertPoints(std::int32_t index, const clsDPoint* array, std::int32_t count,
                                      std::int32_t stride) = 0;
    virtual std::int32_t GetFirstPoint(clsDPoint* out) const = 0;
    virtual std::int32_t GetLastPoint(clsDPoint* out) const = 0;
    virtual std::int32_t RemovePointEqualTo(const clsDPoint& point) = 0;
    virtual std::int32_t RemovePoint(std::int32_t index) = 0;
    virtual std::int32_t RemoveRepeats() = 0;
    virtual std::int32_t RemoveAll() = 0;
    virtual std::int32_t RemovePoints(std::int32_t from, std::int32_t to) = 0;
    virtual std::int32_t ReplacePoint(const clsDPoint& point, std::int32_t index) = 0;
    virtual std::int32_t SwapPoints(std::int32_t i, std::int32_t j) = 0;
    virtual std::int32_t FindPoint(const clsDPoint& point, std::int32_t* index, std::int32_t start) const = 0;
    virtual std::int32_t CountOccurrences(const clsDPoint& point) const = 0;
    virtual std::int32_t Reverse() = 0;
    virtual std::int32_t Rotate(std::int32_t k) = 0;
    virtual clsPointIterator GetRangeIterator(std::int32_t from, std::int32_t to) const {
        return clsPointIterator(this, from, to);
    }
    virtual clsPointIterator GetIterator() const { return clsPointIterator(this, 0, GetCount() - 1); }
    // The list now in the holder (this list when nothing was made).
    virtual clsPointList* Compact() = 0;
    // A list that accepts changes (may replace this one).
    virtual clsPointList* GetEditable() = 0;

    clsPointListHolder* GetHolder() const { return m_pHolder; }

protected:
    // Writes the successor into the holder's list pointer (nothing without a holder).
    void PutInHolder(clsPointList* successor);
    // A generic list (a big list when `big`) with this list's points, holder, bounds and
    // closed flag, put into the holder in this list's place; this list is not deleted.
    // Null, nothing changed, when there is no holder or not every point could be taken.
    clsPointList* SuccessorInHolder(bool big);
    // For a read-only kind whose successor Expand has just put into the holder: runs the
    // change on the successor, deletes this list, and queues the successor for compaction
    // while the holder still names it and it is a generic list. The change's result; -1
    // (this list stays) when there is no successor.
    template <class Change>
    std::int32_t ForwardToSuccessor(clsPointList* successor, Change change);

    clsPointListHolder* m_pHolder = nullptr;

private:
    static void QueueSuccessor(clsPointListHolder* holder, clsPointList* successor);
};

template <class Change>
std::int32_t clsPointList::ForwardToSuccessor(clsPointList* successor, Change change) {
    if (!successor) return PL_FAILED;
    clsPointListHolder* holder = m_pHolder;
    const std::int32_t result = change(successor);
    delete this;
    // Queued only now: making room in the queue compacts its oldest list, which may be the
    // very list the change was reading from. The change may also have replaced the
    // successor already.
    QueueSuccessor(holder, successor);
    return result;
}

// ---- State of the generic, compressed and big lists ----
// Each of these keeps its own bounds, closed flag and precision index; reading and setting
// them, and what follows from them alone, is the same for all three.
class ORBEL_API clsBoundedPointList : public clsPointList {
public:
    std::int16_t GetPrecision() const override { return m_nPrecision; }
    clsDPoint GetPosition() const override { return m_Bounds.Origin(); }
    void CopyPosition(clsDPoint* out) const override { *out = m_Bounds.Origin(); }
    Rectangle GetBounds() const override { return m_Bounds; }
    void CopyBounds(Rectangle* out) const override { *out = m_Bounds; }
    // Closed: round the ring back to the first point; open: first to last point.
    double GetLength() const override;
    bool IsClosed() const override { return m_bClosed != 0; }
    void SetClosed(bool closed) override { m_bClosed = closed ? 1 : 0; }
    void SetBounds(const Rectangle& bounds) override { m_Bounds = bounds; }
    std::int32_t GetFirstPoint(clsDPoint* out) const override { return GetPoint(0, out); }
    std::int32_t GetLastPoint(clsDPoint* out) const override { return GetPoint(GetCount() - 1, out); }
    // SetPoint for an index inside the list; -3 for any other.
    std::int32_t ReplacePoint(const clsDPoint& point, std::int32_t index) override;
    // The matches FindPoint walks to, each search starting past the last match.
    std::int32_t CountOccurrences(const clsDPoint& point) const override;

protected:
    clsBoundedPointList() = default;
    // The bounds that a builder gathered over all `count` points: (0, 0, 0, 0) for none.
    void SetBoundsOfAll(const BoundsBuilder& builder, std::int32_t count);
    // Takes the point into the bounds; the point alone when the list held none before.
    void ExtendBounds(const clsDPoint& point, bool wasEmpty) { ExtendBoundsBy(m_Bounds, point, wasEmpty); }
    // The target appends this list's points and takes its bounds and closed flag; the list
    // now in the target's holder (the target may have replaced itself), null on failure.
    clsPointList* CopyIntoTarget(clsPointList* target) const;

    Rectangle m_Bounds = Rectangle(0.0, 0.0, 0.0, 0.0);
    std::uint8_t m_bClosed = 0;
    std::int16_t m_nPrecision = DEFAULT_PRECISION;
};

// ---- The generic list ----
class ORBEL_API clsGenericPointList : public clsBoundedPointList {
public:
    clsGenericPointList();
    // For expansion of a read-only list: takes the source's holder and bounds, and its
    // points (a compressed source also its closed flag). Check GetCount afterwards: a
    // failed allocation leaves the list empty.
    explicit clsGenericPointList(const clsPointList* source);
    ~clsGenericPointList() override;

    // The point count from which a generic list becomes a big list (POINT_LIST_LIMIT).
    // For tests only: SetPointLimit lowers it so that the change of kind can be seen
    // without a billion points; every kind and the holder compare against GetPointLimit.
    // Returns the previous value.
    static double GetPointLimit();
    static double SetPointLimit(double limit);

    std::int32_t CopyFrom(const clsPointList* list) override;
    clsPointList* CloneInto(clsPointList* target) const override;
    std::int32_t GetClassID() const override { return CLASSID_GENERIC_POINT_LIST; }
    void RoundToPrecision() override;
    std::int32_t MoveTo(const clsDPoint& point) override;
    Rectangle GetRangeBounds(std::int32_t from, std::int32_t to) const override;
    double GetLengthBetween(std::int32_t from, std::int32_t to) const override;
    bool Is3D() const override;
    std::int32_t GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const override;
    std::int32_t CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const override;
    // The point array itself (n x 32 bytes, in memory): a document stores a list only
    // after compaction, in the stored form of the kind it becomes.
    std::size_t GetRawData(const void** data) const override;
    // Takes the array with its room (size / 32 points); null empties the list.
    std::int32_t AdoptPointArray(void* data, std::size_t size, std::int32_t n) override;
    std::int32_t ToDevicePoints(const clsTransform& transform, clsDPoint** array, std::int32_t* capacity,
                                std::int32_t limit) const override;
    std::int32_t Transform(const clsTransform& transform) override;
    std::int32_t GetCount() const override { return m_nCount; }
    std::int32_t SetPoint(std::int32_t index, const clsDPoint& point) override;
    std::int32_t GetPoint(std::int32_t index, clsDPoint* out) const override;
    std::int32_t Append(const clsDPoint& point) override { return AddPoint(point); }
    std::int32_t AddPoint(const clsDPoint& point) override;
    std::int32_t AddPointList(const clsPointList* list) override;
    std::int32_t AddPointListReversed(const clsPointList* list) override;
    std::int32_t AddPoints(std::int32_t count, const clsDPoint* array, bool skipRepeats) override;
    std::int32_t InsertPoints(std::int32_t index, const clsDPoint* array, std::int32_t count,
                              std::int32_t stride) override;
    std::int32_t RemovePointEqualTo(const clsDPoint& point) override;
    std::int32_t RemovePoint(std::int32_t index) override;
    std::int32_t RemoveRepeats() override;
    std::int32_t RemoveAll() override;
    std::int32_t RemovePoints(std::int32_t from, std::int32_t to) override;
    std::int32_t SwapPoints(std::int32_t i, std::int32_t j) override;
    std::int32_t FindPoint(const clsDPoint& point, std::int32_t* index, std::int32_t start) const override;
    std::int32_t Reverse() override;
    std::int32_t Rotate(std::int32_t k) override;
    clsPointList* Compact() override;
    clsPointList* GetEditable() override { return this; }

    // The array's size in points: PointCapacity of the count (an array kept because a
    // smaller one could not be had, or adopted with more room, may be larger).
    std::int32_t GetCapacity() const { return m_nCapacity; }
    // Direct read access to the array (null when empty).
    const clsDPoint* GetPointArray() const { return m_pPoints; }

private:
    // The expanding constructor's two ways to the source's points: its one point, rounded,
    // or a copy of all of them (the list stays empty when they cannot be had).
    void TakeFirstPoint(const clsPointList* source);
    void TakeAllPoints(const clsPointList* source);
    bool Resize(std::int32_t n, std::int32_t at);
    // Moves the points of a resize into the new array, or within the old one.
    void MovePoints(clsDPoint* fresh, std::int32_t n, std::int32_t at);
    void RecomputeBounds();
    // Appends another list's points, in order or last first; the bounds become the union
    // with the other list's, snapped to this list's precision.
    std::int32_t AppendList(const clsPointList* list, bool reversed);
    // The same once the point limit is reached: through a big list in this list's place.
    std::int32_t AppendListToBigList(const clsPointList* list, bool reversed);
    // Hands the list to a new big list in the holder; null (this list kept) on failure.
    clsPointList* ToBigList();
    // AddPoints with skip-repeats: each point that differs from the one before is added.
    std::int32_t AddPointsSkippingRepeats(std::int32_t count, const clsDPoint* array);

    clsDPoint* m_pPoints = nullptr;
    std::int32_t m_nCount = 0;
    std::int32_t m_nCapacity = 0;
};
