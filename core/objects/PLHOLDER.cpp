#include "core/objects/PLHOLDER.h"

#include <algorithm>
#include <bit>
#include <new>

#include "core/objects/BIGPLIST.h"
#include "core/objects/COMPLIST.h"
#include "core/objects/GENPLIST_internal.h"
#include "platform/sys/bytes.h"

namespace {

// The list for `count` points of an array: the kind goes by the count.
clsPointList* ListFromPoints(std::int32_t count, const clsDPoint* points) {
    if (count <= 0 || !points) return new (std::nothrow) clsGenericPointList();
    if (count == 1) return new (std::nothrow) clsSinglePointList(points[0]);
    if (ReachesPointLimit(count)) {
        clsBigPointList* big = new (std::nothrow) clsBigPointList();
        if (big && big->AddPoints(count, points, false) != PL_DONE) {
            delete big;
            big = nullptr;
        }
        return big;
    }
    clsCompressedPointList* compressed = new (std::nothrow) clsCompressedPointList(points, count);
    if (compressed && !compressed->IsSound()) {
        delete compressed;
        compressed = nullptr;
    }
    return compressed;
}

// The list for stored bytes; null when a one-point record is too short (reported) or the
// list cannot be made. A damaged packed stream still makes its list, which keeps the bytes.
clsPointList* ListFromStored(std::int32_t count, std::uint8_t* data, std::size_t size, const Rectangle& bounds) {
    if (count <= 0 || !data) return new (std::nothrow) clsGenericPointList();
    if (count == 1) {
        clsDPoint point;
        if (size < STORED_POINT_SIZE) {
            CORE_REPORT(CORE_ERROR, "Stored point is too short.");
            return nullptr;
        }
        ReadStoredPoint(data, size, &point);
        return new (std::nothrow) clsSinglePointList(point);
    }
    // The stored-data constructor checks the stream and reports it when it is damaged.
    return new (std::nothrow) clsCompressedPointList(count, data, size, bounds);
}

}  // namespace

// ---- Stored one-point record ----

void WriteStoredPoint(const clsDPoint& point, std::uint8_t* record) {
    platform::sys::putLE64(record, std::bit_cast<std::uint64_t>(point.x));
    platform::sys::putLE64(record + 8, std::bit_cast<std::uint64_t>(point.y));
    platform::sys::putLE64(record + 16, std::bit_cast<std::uint64_t>(point.z));
    record[24] = static_cast<std::uint8_t>(point.precision);
    std::fill(record + 25, record + STORED_POINT_SIZE, std::uint8_t{0});
}

bool ReadStoredPoint(const std::uint8_t* record, std::size_t size, clsDPoint* out) {
    if (!record || size < STORED_POINT_SIZE) return false;
    // A precision index out of range costs only the precision, not the point.
    int precision = static_cast<std::int8_t>(record[24]);
    if (precision < 0 || precision >= PRECISION_COUNT) precision = DEFAULT_PRECISION;
    *out = clsDPoint(std::bit_cast<double>(platform::sys::getLE64(record)), std::bit_cast<double>(platform::sys::getLE64(record + 8)),
                     std::bit_cast<double>(platform::sys::getLE64(record + 16)), precision);
    return true;
}

// ---- Holder ----

clsPointListHolder::~clsPointListHolder() { delete m_pList; }

clsPointListHolder& clsPointListHolder::operator=(const clsPointListHolder& other) {
    if (this == &other) return *this;
    if (!other.m_pList) {
        Create(0, nullptr);
        return *this;
    }
    if (!m_pList && Create(0, nullptr) != PL_DONE) return *this;
    m_pList->CopyFrom(other.m_pList);
    return *this;
}

std::int32_t clsPointListHolder::Create(std::int32_t count, const clsDPoint* points) {
    clsPointList* made = ListFromPoints(count, points);
    // The old list goes only now: the points may have been its own.
    delete m_pList;
    m_pList = made;
    if (!made) return PL_FAILED;
    made->SetHolder(this);
    return PL_DONE;
}

std::int32_t clsPointListHolder::CreateFromStored(std::int32_t count, void* stream, std::size_t size,
                                                  const Rectangle& bounds, bool closed) {
    clsPointList* made = ListFromStored(count, static_cast<std::uint8_t*>(stream), size, bounds);
    if (!made) return PL_FAILED;
    delete m_pList;
    m_pList = made;
    made->SetClosed(closed);
    made->SetHolder(this);
    return PL_DONE;
}

// ---- Single-point list ----

clsSinglePointList::clsSinglePointList() : m_Point(0.0, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION) {}

clsSinglePointList::clsSinglePointList(const clsDPoint& point) : m_Point(point) { m_Point.RoundToPrecision(); }

clsSinglePointList::clsSinglePointList(const clsPointList* source) {
    source->GetPoint(0, &m_Point);
    m_Point.RoundToPrecision();
    m_pHolder = source->GetHolder();
}

clsPointList* clsSinglePointList::Expand(std::int64_t count) {
    return SuccessorInHolder(ReachesPointLimit(static_cast<double>(count)));
}

std::int32_t clsSinglePointList::CopyFrom(const clsPointList* list) {
    if (list == this) return PL_DONE;
    const std::int32_t m = list->GetCount();
    if (m == 1) {
        clsDPoint p;
        if (list->GetPoint(0, &p) != PL_DONE) return PL_FAILED;
        m_Point = p;
        m_Point.RoundToPrecision();
        return PL_DONE;
    }
    // Any other count takes the whole geometry in a list of its kind.
    return ForwardToSuccessor(Expand(m), [list](clsPointList* next) { return next->CopyFrom(list); });
}

clsPointList* clsSinglePointList::CloneInto(clsPointList* target) const {
    if (!target) return new (std::nothrow) clsSinglePointList(m_Point);
    clsPointListHolder* holder = target->GetHolder();
    if (target->SetPoint(0, m_Point) != PL_DONE) return nullptr;
    // The target may have replaced itself in its holder.
    return holder && holder->GetList() ? holder->GetList() : target;
}

std::int32_t clsSinglePointList::MoveTo(const clsDPoint& point) {
    m_Point = point;
    m_Point.RoundToPrecision();
    return PL_DONE;
}

void clsSinglePointList::SetBounds(const Rectangle& bounds) {
    // The origin has no height: the point keeps its own.
    m_Point.SetXY(bounds.MinX(), bounds.MinY());
    m_Point.RoundToPrecision();
}

std::int32_t clsSinglePointList::GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const {
    // Start 0 with a count of exactly 1, or nothing.
    if (start != 0 || count != 1 || !out) return 0;
    *out = m_Point;
    return 1;
}

std::int32_t clsSinglePointList::CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const {
    if (!EnsurePointArray(array, capacity, 1)) return 0;
    (*array)[0] = m_Point;
    return 1;
}

std::size_t clsSinglePointList::GetRawData(const void** data) const {
    WriteStoredPoint(m_Point, m_Record);
    *data = m_Record;
    return STORED_POINT_SIZE;
}

std::int32_t clsSinglePointList::AdoptPointArray(void* data, std::size_t size, std::int32_t) {
    auto* array = static_cast<clsDPoint*>(data);
    if (!array || size < sizeof(clsDPoint)) return PL_FAILED;
    // The array is this list's now; only its first point is kept.
    m_Point = array[0];
    FreePointArray(array);
    return PL_DONE;
}

std::int32_t clsSinglePointList::ToDevicePoints(const clsTransform& transform, clsDPoint** array,
                                                std::int32_t* capacity, std::int32_t limit) const {
    if (!EnsurePointArray(array, capacity, 1)) return 0;
    std::int32_t x = 0, y = 0;
    transform.ToDevicePoint(m_Point, &x, &y, limit);
    SetDevicePair(*array, 0, x, y);
    return 1;
}

std::int32_t clsSinglePointList::Transform(const clsTransform& transform) {
    transform.TransformPoint(&m_Point, m_Point);
    m_Point.RoundToPrecision();
    return PL_DONE;
}

std::int32_t clsSinglePointList::SetPoint(std::int32_t index, const clsDPoint& point) {
    if (index != 0) return AddPoint(point);
    m_Point = point;
    m_Point.RoundToPrecision();
    return PL_DONE;
}

std::int32_t clsSinglePointList::GetPoint(std::int32_t index, clsDPoint* out) const {
    if (index != 0) return PL_FAILED;
    *out = m_Point;
    return PL_DONE;
}

std::int32_t clsSinglePointList::AddPoint(const clsDPoint& point) {
    return ForwardToSuccessor(Expand(2), [&point](clsPointList* next) { return next->AddPoint(point); });
}

std::int32_t clsSinglePointList::AddPointList(const clsPointList* list) {
    const std::int32_t m = list->GetCount();
    return ForwardToSuccessor(Expand(std::int64_t{1} + m),
                              [list](clsPointList* next) { return next->AddPointList(list); });
}

std::int32_t clsSinglePointList::AddPointListReversed(const clsPointList* list) {
    const std::int32_t m = list->GetCount();
    return ForwardToSuccessor(Expand(std::int64_t{1} + m),
                              [list](clsPointList* next) { return next->AddPointListReversed(list); });
}

std::int32_t clsSinglePointList::AddPoints(std::int32_t count, const clsDPoint* array, bool skipRepeats) {
    return ForwardToSuccessor(Expand(std::int64_t{1} + std::max(count, 0)), [&](clsPointList* next) {
        return next->AddPoints(count, array, skipRepeats);
    });
}

std::int32_t clsSinglePointList::InsertPoints(std::int32_t index, const clsDPoint* array, std::int32_t count,
                                              std::int32_t stride) {
    return ForwardToSuccessor(Expand(std::int64_t{1} + std::max(count, 0)), [&](clsPointList* next) {
        return next->InsertPoints(index, array, count, stride);
    });
}

std::int32_t clsSinglePointList::RemovePointEqualTo(const clsDPoint& point) {
    return m_Point == point ? RemovePoint(0) : PL_NOT_FOUND;
}

std::int32_t clsSinglePointList::RemovePoint(std::int32_t index) {
    if (index != 0) return PL_FAILED;
    return ForwardToSuccessor(Expand(0), [](clsPointList* next) { return next->RemovePoint(0); });
}

std::int32_t clsSinglePointList::RemovePoints(std::int32_t from, std::int32_t to) {
    return from == 0 && to == 0 ? RemovePoint(0) : PL_FAILED;
}

std::int32_t clsSinglePointList::ReplacePoint(const clsDPoint& point, std::int32_t index) {
    if (index != 0) return PL_FAILED;
    m_Point = point;
    m_Point.RoundToPrecision();
    return PL_DONE;
}

std::int32_t clsSinglePointList::SwapPoints(std::int32_t i, std::int32_t j) {
    return i == 0 && j == 0 ? PL_DONE : PL_FAILED;
}

std::int32_t clsSinglePointList::FindPoint(const clsDPoint& point, std::int32_t* index, std::int32_t start) const {
    if ((start == 0 || start == POINT_INDEX_START) && m_Point == point) {
        if (index) *index = 0;
        return PL_DONE;
    }
    return PL_NOT_FOUND;
}

std::int32_t clsSinglePointList::CountOccurrences(const clsDPoint& point) const { return m_Point == point ? 1 : 0; }

clsPointList* clsSinglePointList::GetEditable() {
    clsPointList* next = nullptr;
    const std::int32_t result = ForwardToSuccessor(Expand(1), [&next](clsPointList* made) {
        next = made;
        return PL_DONE;
    });
    return result == PL_DONE ? next : this;
}
