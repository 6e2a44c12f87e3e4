// The big point list: the kind that takes over a geometry at the point limit. Its points
// live in a block array, so that no single allocation has to hold them all. It never
// changes kind and is never compacted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/objects/GENPLIST.h"
#include "orbel/BASEKITS_BLOCK.h"

class ORBEL_API clsBigPointList : public clsBoundedPointList {
public:
    // Empty, open, precision 3.
    clsBigPointList();
    // The source's points (a single-point list: its one point), holder and closed flag;
    // bounds recomputed over the points. Check GetCount afterwards: when the block array
    // cannot hold them the list stays empty.
    explicit clsBigPointList(const clsPointList* source);
    ~clsBigPointList() override;

    std::int32_t CopyFrom(const clsPointList* list) override;
    // Without a target the copy is another big list (no holder).
    clsPointList* CloneInto(clsPointList* target) const override;
    std::int32_t GetClassID() const override { return CLASSID_BIG_POINT_LIST; }
    void RoundToPrecision() override;
    std::int32_t MoveTo(const clsDPoint& point) override;
    Rectangle GetRangeBounds(std::int32_t from, std::int32_t to) const override;
    double GetLengthBetween(std::int32_t from, std::int32_t to) const override;
    bool Is3D() const override;
    std::int32_t GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const override;
    std::int32_t CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const override;
    // The points packed as a stored geometry (PACKCOORD.h), so that a document stores
    // them like any other geometry of two or more points and reads them back through
    // clsPointListHolder::CreateFromStored. The block stays the list's: valid until the
    // next GetRawData or the list's end. 0 (data null) when it cannot be made.
    std::size_t GetRawData(const void** data) const override;
    // Takes the points of a point array (AllocPointArray; ownership passes, the array is
    // freed); bounds are not recomputed; null empties the list. -1 when the array is
    // smaller than n points or the block array cannot hold them: the list stays as it was
    // and the array the caller's.
    std::int32_t AdoptPointArray(void* data, std::size_t size, std::int32_t n) override;
    std::int32_t ToDevicePoints(const clsTransform& transform, clsDPoint** array, std::int32_t* capacity,
                                std::int32_t limit) const override;
    std::int32_t Transform(const clsTransform& transform) override;
    std::int32_t GetCount() const override { return m_Points.GetCount(); }
    std::int32_t SetPoint(std::int32_t index, const clsDPoint& point) override;
    std::int32_t GetPoint(std::int32_t index, clsDPoint* out) const override;
    std::int32_t Append(const clsDPoint& point) override { return AddPoint(point); }
    std::int32_t AddPoint(const clsDPoint& point) override;
    std::int32_t AddPointList(const clsPointList* list) override;
    // -1: the big list has no reversed append.
    std::int32_t AddPointListReversed(const clsPointList* list) override;
    // Appends every point; the skip-repeats flag is not looked at.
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
    clsPointList* Compact() override { return this; }
    clsPointList* GetEditable() override { return this; }

    // The block array's capacity in points (for tests of growth and release).
    std::int32_t GetCapacity() const { return m_Points.GetCapacity(); }

private:
    // Calls visit(points, first, k) over the points from..from+count-1 in runs of k
    // consecutive points that share one block, until a visit answers false (then false).
    // The run is writable for the changing callers; reading callers only read it.
    template <class Visit>
    bool ForEachRun(std::int32_t from, std::int32_t count, Visit visit) const;
    void RecomputeBounds();
    // Exchanges points i and j (both inside the list).
    void SwapAt(std::int32_t i, std::int32_t j);
    // Appends m points that fetch(i, out) gives, each rounded, then recomputes the bounds;
    // -1 (the list as it was) when a fetch or the block array fails.
    template <class Fetch>
    std::int32_t AppendEach(std::int32_t m, Fetch fetch);
    // Room for n points in all; false (the count unchanged) when the blocks cannot grow.
    bool ReserveFor(std::int64_t n);

    clsBlockArray m_Points;
    // The packed stream last handed out by GetRawData.
    mutable std::uint8_t* m_pRawData = nullptr;
};
