// The compressed point list: the resting form of every geometry of two or more points.
// It keeps its points as one packed coordinate stream (PACKCOORD.h) with the count, bounds
// and closed flag, answers the reading operations by decoding and hands every change to a
// generic list (a big list from the point limit on) that takes its place in the holder.
// Also the coordinate coding of drawing: packed points straight to device pairs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/PACKCOORD.h"

class clsTransform;

// Packed points to device pairs (the result of ToDevicePoints): pair i goes into the first
// n x 8 bytes of array (SetDevicePair); the array holds n points. While FastDrawingSwitch
// is on, points are mapped in integers from the first point where they can be (shifts,
// and divisions done as multiplications that give the same quotients); otherwise, and for
// every point the integer path cannot take exactly, through the transform.
// False (nothing useful in array) for a damaged stream.
ORBEL_API bool DecodeToDevicePoints(const std::uint8_t* data, std::size_t size, std::int32_t n, clsDPoint* array,
                          const clsTransform& transform, std::int32_t limit);

class ORBEL_API clsCompressedPointList : public clsBoundedPointList {
public:
    // From n points: open, precision 3, the bounds of the points as the stream keeps them
    // (rounded to precision 3, as every point is), so that the position is a stored point's.
    clsCompressedPointList(const clsDPoint* points, std::int32_t n);
    // From stored data: a packed stream of `size` bytes for n points, which the list takes
    // over (a block from AllocPackedStream; ownership passes) with the bounds, snapped to
    // precision 3; open. A stream that fails its check is reported once and kept as it
    // came: reading answers nothing, changes are refused and GetRawData hands the bytes back
    // whole, so saving the document never loses them. IsSound then answers false.
    clsCompressedPointList(std::int32_t n, std::uint8_t* stream, std::size_t size, const Rectangle& bounds);
    // Compaction: count, closed flag, precision and holder of the source, its points packed
    // at precision 3 and its bounds rounded as they are. Does not put itself into the holder.
    explicit clsCompressedPointList(const clsPointList* source);
    // For CloneInto: the same fields and a copy of the stream; no holder.
    clsCompressedPointList(const clsCompressedPointList& other);
    clsCompressedPointList& operator=(const clsCompressedPointList&) = delete;
    ~clsCompressedPointList() override;

    // False when the list holds no stream (it could not be made) or a damaged one.
    bool IsSound() const { return m_pStream != nullptr && !m_bDamaged; }
    const std::uint8_t* GetStream() const { return m_pStream; }
    std::size_t GetStreamSize() const { return m_nStreamSize; }

    // ---- Reading ----
    clsPointList* CloneInto(clsPointList* target) const override;
    std::int32_t GetClassID() const override { return CLASSID_COMPRESSED_POINT_LIST; }
    void RoundToPrecision() override {}
    Rectangle GetRangeBounds(std::int32_t from, std::int32_t to) const override;
    double GetLengthBetween(std::int32_t from, std::int32_t to) const override;
    bool Is3D() const override;
    std::int32_t GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const override;
    std::int32_t CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const override;
    // The packed stream and the bytes its points take.
    std::size_t GetRawData(const void** data) const override;
    // Takes a packed stream of `size` bytes for n points (a block from AllocPackedStream)
    // when it passes its check; the bounds stay. A stream that fails is reported and
    // refused (-1): the list keeps its own and the block stays the caller's.
    std::int32_t AdoptPointArray(void* data, std::size_t size, std::int32_t n) override;
    std::int32_t ToDevicePoints(const clsTransform& transform, clsDPoint** array, std::int32_t* capacity,
                                std::int32_t limit) const override;
    std::int32_t GetCount() const override { return m_nCount; }
    std::int32_t GetPoint(std::int32_t index, clsDPoint* out) const override;
    std::int32_t FindPoint(const clsDPoint& point, std::int32_t* index, std::int32_t start) const override;
    std::int32_t CountOccurrences(const clsDPoint& point) const override;
    clsPointList* Compact() override { return this; }

    // ---- Changes: expand, forward, delete this list ----
    std::int32_t CopyFrom(const clsPointList* list) override;
    std::int32_t MoveTo(const clsDPoint& point) override;
    std::int32_t Transform(const clsTransform& transform) override;
    std::int32_t SetPoint(std::int32_t index, const clsDPoint& point) override;
    std::int32_t Append(const clsDPoint& point) override;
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
    std::int32_t ReplacePoint(const clsDPoint& point, std::int32_t index) override;
    std::int32_t SwapPoints(std::int32_t i, std::int32_t j) override;
    std::int32_t Reverse() override;
    std::int32_t Rotate(std::int32_t k) override;
    clsPointList* GetEditable() override;

private:
    // Makes the list that takes this one's place for a change leaving `count` points and
    // puts it into the holder; null (nothing changed) when it cannot be made or there is
    // no holder. Changes go to it through ForwardToSuccessor.
    clsPointList* Expand(double count);
    // Reports a stream that is missing or fails to decode, once per list.
    void ReportDamaged() const;
    // All points decoded into a new array (AllocPointArray); null when empty or failing.
    clsDPoint* DecodeAll() const;
    // The points decoded once and kept while this list is among the few read last (see
    // COMPLIST.cpp), so that walking a stored geometry point by point stays linear. Null
    // for a short list, a damaged stream or when memory is short: the caller then decodes
    // as it would without them.
    const clsDPoint* DecodedPoints() const;
    // Forgets the kept points: the stream is about to go or to be replaced.
    void DropDecoded() const;

    std::uint8_t* m_pStream = nullptr;
    std::size_t m_nStreamSize = 0;
    std::int32_t m_nCount = 0;
    bool m_bDamaged = false;
    mutable bool m_bReported = false;
};
