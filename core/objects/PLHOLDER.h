// The point-list holder, the one stable place that names a geometry's current list (lists
// replace themselves through it), and the single-point list for geometries of one point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/objects/GENPLIST.h"

class ORBEL_API clsPointListHolder {
public:
    clsPointListHolder() = default;
    ~clsPointListHolder();
    // This holder's list takes the other's points, bounds and closed flag (CopyFrom).
    clsPointListHolder& operator=(const clsPointListHolder& other);
    clsPointListHolder(const clsPointListHolder&) = delete;

    // Deletes the current list and makes one for the points: none -> empty generic list,
    // 1 -> single-point list, 2 up to the point limit - 1 -> compressed list, more -> big
    // list. 0 done, -1 when the list could not be made (the holder then holds none).
    std::int32_t Create(std::int32_t count, const clsDPoint* points);
    // As read from a document, the stored bytes in a block from AllocPackedStream (its size
    // is checked): 0 points or no data -> empty generic list; 1 -> single-point list of the
    // data's first point (a clsDPoint record; the data stays the caller's);
    // more -> compressed list that takes over the packed stream (ownership passes) and the
    // bounds. Then the closed flag. 0 done, -1 when the list could not be made.
    std::int32_t CreateFromStored(std::int32_t count, void* stream, const Rectangle& bounds, bool closed);

    // All three give the current list; ask again after every changing call.
    clsPointList* GetList() const { return m_pList; }
    clsPointList* GetMutableList() { return m_pList; }
    clsPointList*& GetListRef() { return m_pList; }

    // For the lists themselves: stores a successor without deleting anything.
    void SetList(clsPointList* list) { m_pList = list; }

private:
    clsPointList* m_pList = nullptr;
};

class ORBEL_API clsSinglePointList : public clsPointList {
public:
    // A null point, every ordinate unassigned (for CloneInto).
    clsSinglePointList();
    explicit clsSinglePointList(const clsDPoint& point);
    // The source's first point and its holder (compaction of a one-point generic list).
    explicit clsSinglePointList(const clsPointList* source);

    std::int32_t CopyFrom(const clsPointList* list) override;
    clsPointList* CloneInto(clsPointList* target) const override;
    std::int32_t GetClassID() const override { return CLASSID_SINGLE_POINT_LIST; }
    std::int16_t GetPrecision() const override { return m_Point.precision; }
    void RoundToPrecision() override { m_Point.RoundToPrecision(); }
    std::int32_t MoveTo(const clsDPoint& point) override;
    clsDPoint GetPosition() const override { return m_Point; }
    void CopyPosition(clsDPoint* out) const override { *out = m_Point; }
    Rectangle GetBounds() const override { return Rectangle(m_Point, 0.0, 0.0); }
    void CopyBounds(Rectangle* out) const override { *out = GetBounds(); }
    Rectangle GetRangeBounds(std::int32_t, std::int32_t) const override { return GetBounds(); }
    double GetLength() const override { return 0.0; }
    double GetLengthBetween(std::int32_t, std::int32_t) const override { return 0.0; }
    bool IsClosed() const override { return false; }
    void SetClosed(bool) override {}
    bool Is3D() const override { return !IsNullOrdinate(m_Point.z); }
    void SetBounds(const Rectangle& bounds) override;
    std::int32_t GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const override;
    std::int32_t CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const override;
    std::size_t GetRawData(const void** data) const override;
    void AdoptPointArray(void* data, std::int32_t n) override;
    std::int32_t ToDevicePoints(const clsTransform& transform, clsDPoint** array, std::int32_t* capacity,
                                std::int32_t limit) const override;
    std::int32_t Transform(const clsTransform& transform) override;
    std::int32_t GetCount() const override { return 1; }
    std::int32_t SetPoint(std::int32_t index, const clsDPoint& point) override;
    std::int32_t GetPoint(std::int32_t index, clsDPoint* out) const override;
    std::int32_t Append(const clsDPoint& point) override { return AddPoint(point); }
    std::int32_t AddPoint(const clsDPoint& point) override;
    std::int32_t AddPointList(const clsPointList* list) override;
    std::int32_t AddPointListReversed(const clsPointList* list) override;
    std::int32_t AddPoints(std::int32_t count, const clsDPoint* array, bool skipRepeats) override;
    std::int32_t InsertPoints(std::int32_t index, const clsDPoint* array, std::int32_t count,
                              std::int32_t stride) override;
    std::int32_t GetFirstPoint(clsDPoint* out) const override { return GetPoint(0, out); }
    std::int32_t GetLastPoint(clsDPoint* out) const override { return GetPoint(0, out); }
    std::int32_t RemovePointEqualTo(const clsDPoint& point) override;
    std::int32_t RemovePoint(std::int32_t index) override;
    std::int32_t RemoveRepeats() override { return PL_DONE; }
    std::int32_t RemoveAll() override { return RemovePoint(0); }
    std::int32_t RemovePoints(std::int32_t from, std::int32_t to) override;
    std::int32_t ReplacePoint(const clsDPoint& point, std::int32_t index) override;
    std::int32_t SwapPoints(std::int32_t i, std::int32_t j) override;
    std::int32_t FindPoint(const clsDPoint& point, std::int32_t* index, std::int32_t start) const override;
    std::int32_t CountOccurrences(const clsDPoint& point) const override;
    std::int32_t Reverse() override { return PL_DONE; }
    std::int32_t Rotate(std::int32_t) override { return PL_DONE; }
    clsPointList* Compact() override { return this; }
    clsPointList* GetEditable() override;

private:
    // A list of the kind for `count` points holding this point, put into the holder; null
    // when none could be made or there is no holder to put it in.
    clsPointList* Expand(std::int64_t count);
    // Expand, run the call on the new list, queue it, delete this list; -1 when Expand
    // failed (this list stays).
    template <class Call>
    std::int32_t ExpandAndForward(std::int64_t count, Call call);

    clsDPoint m_Point;
};
