// The point-list holder, the one stable place that names a geometry's current list (lists
// replace themselves through it), and the single-point list for geometries of one point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/objects/GENPLIST.h"

// The stored form of a one-point geometry: x, y and z as little-endian IEEE doubles at
// bytes 0, 8 and 16, the precision index as a signed byte at 24, bytes 25 to 31 zero.
inline constexpr std::size_t STORED_POINT_SIZE = 32;
// Writes the record field by field into STORED_POINT_SIZE bytes.
ORBEL_API void WriteStoredPoint(const clsDPoint& point, std::uint8_t* record);
// Reads a record of `size` bytes (more than the record are not looked at); false, out
// unchanged, when it is shorter than a record. A precision index outside 0..8 reads as the
// default precision.
ORBEL_API bool ReadStoredPoint(const std::uint8_t* record, std::size_t size, clsDPoint* out);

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
    // As read from a document: the stored bytes are `size` bytes at `stream`. 0 points or no
    // data -> empty generic list; 1 -> single-point list of the stored one-point record (the
    // data stays the caller's); more -> compressed list that takes over the packed stream
    // (a block from AllocPackedStream; ownership passes) and the bounds; a damaged stream is
    // reported and kept whole by the list (see clsCompressedPointList). Then the closed
    // flag. 0 done. -1 when a one-point record is too short (reported) or the list could not
    // be made: the holder keeps the list it had and the block stays the caller's.
    std::int32_t CreateFromStored(std::int32_t count, void* stream, std::size_t size, const Rectangle& bounds,
                                  bool closed);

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
    // The empty point: x = y = 0, z unassigned, precision 3.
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
    // The stored one-point record (STORED_POINT_SIZE bytes), written afresh at each call;
    // valid until the next call or the list's end.
    std::size_t GetRawData(const void** data) const override;
    // The point becomes the array's first element (n is not looked at); -1 when the
    // array is missing or smaller than one point.
    std::int32_t AdoptPointArray(void* data, std::size_t size, std::int32_t n) override;
    std::int32_t ToDevicePoints(const clsTransform& transform, clsDPoint** array, std::int32_t* capacity,
                                std::int32_t limit) const override;
    std::int32_t Transform(const clsTransform& transform) override;
    std::int32_t GetCount() const override { return 1; }
    // Index 0 replaces the point; any other index adds the point (the list expands).
    std::int32_t SetPoint(std::int32_t index, const clsDPoint& point) override;
    // -1 for any index but 0.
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
    // when none could be made or there is no holder to put it in. Changes that give the
    // list another count go to it through ForwardToSuccessor.
    clsPointList* Expand(std::int64_t count);

    clsDPoint m_Point;
    mutable std::uint8_t m_Record[STORED_POINT_SIZE] = {};
};
