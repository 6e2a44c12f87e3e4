#include "core/objects/PLHOLDER.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/objects/BIGPLIST.h"
#include "core/objects/COMPLIST.h"
#include "core/view/COREAPP.h"
#include "core/objects/PACKCOORD.h"

namespace {

bool ReachesLimit(double n) { return n >= clsGenericPointList::GetPointLimit(); }

// A stored one-point record: x, y, z as little-endian doubles at 0, 8 and 16, the
// precision index in byte 24.
inline constexpr std::size_t STORED_POINT_SIZE = 32;

clsDPoint ReadStoredPoint(const std::uint8_t* data) {
    double v[3];
    std::memcpy(v, data, sizeof v);
    int precision = static_cast<std::int8_t>(data[24]);
    if (precision < 0 || precision >= PRECISION_COUNT) precision = DEFAULT_PRECISION;
    return clsDPoint(v[0], v[1], v[2], precision);
}

// A generic list made by expansion waits in the compaction queue.
void EnterCompactionQueue(clsPointList* list) {
    if (clsCoreApp* app = GetCoreApp()) app->GetCompactionQueue().Add(list);
}

}  // namespace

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
    clsPointList* made = nullptr;
    if (count <= 0 || !points) {
        made = new (std::nothrow) clsGenericPointList();
    } else if (count == 1) {
        made = new (std::nothrow) clsSinglePointList(points[0]);
    } else if (ReachesLimit(count)) {
        clsBigPointList* big = new (std::nothrow) clsBigPointList();
        if (big && big->AddPoints(count, points, false) != PL_DONE) {
            delete big;
            big = nullptr;
        }
        made = big;
    } else {
        clsCompressedPointList* compressed = new (std::nothrow) clsCompressedPointList(points, count);
        if (compressed && !compressed->IsSound()) {
            delete compressed;
            compressed = nullptr;
        }
        made = compressed;
    }
    // The old list goes only now: the points may have been its own.
    delete m_pList;
    m_pList = made;
    if (!made) return PL_FAILED;
    made->SetHolder(this);
    return PL_DONE;
}

std::int32_t clsPointListHolder::CreateFromStored(std::int32_t count, void* stream, const Rectangle& bounds,
                                                  bool closed) {
    auto* data = static_cast<std::uint8_t*>(stream);
    clsPointList* made = nullptr;
    if (count <= 0 || !data) {
        made = new (std::nothrow) clsGenericPointList();
    } else if (count == 1) {
        if (PackedStreamBlockSize(data) < STORED_POINT_SIZE) {
            CORE_REPORT(CORE_ERROR, "Stored point is too short.");
            return PL_FAILED;
        }
        made = new (std::nothrow) clsSinglePointList(ReadStoredPoint(data));
    } else {
        // A damaged stream stays with its list, which reports it and refuses changes.
        made = new (std::nothrow) clsCompressedPointList(count, data, bounds);
    }
    if (!made) return PL_FAILED;
    delete m_pList;
    m_pList = made;
    made->SetClosed(closed);
    made->SetHolder(this);
    return PL_DONE;
}

// ---- Single-point list ----

clsSinglePointList::clsSinglePointList()
    : m_Point(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, DEFAULT_PRECISION) {}

clsSinglePointList::clsSinglePointList(const clsDPoint& point) : m_Point(point) { m_Point.RoundToPrecision(); }

clsSinglePointList::clsSinglePointList(const clsPointList* source) {
    source->GetPoint(0, &m_Point);
    m_Point.RoundToPrecision();
    m_pHolder = source->GetHolder();
}

clsPointList* clsSinglePointList::Expand(std::int64_t count) {
    // Without a holder nothing could own the new list.
    if (!m_pHolder) return nullptr;
    clsPointList* next = nullptr;
    if (ReachesLimit(count)) {
        next = new (std::nothrow) clsBigPointList(this);
    } else {
        next = new (std::nothrow) clsGenericPointList(this);
    }
    if (next && next->GetCount() != 1) {
        delete next;
        next = nullptr;
    }
    if (!next) return nullptr;
    next->SetHolder(m_pHolder);
    PutInHolder(next);
    return next;
}

template <class Call>
std::int32_t clsSinglePointList::ExpandAndForward(std::int64_t count, Call call) {
    clsPointListHolder* holder = m_pHolder;
    clsPointList* next = Expand(count);
    if (!next) return PL_FAILED;
    const bool generic = next->GetClassID() == CLASSID_GENERIC_POINT_LIST;
    const std::int32_t result = call(next);
    // Queued only after the call: the queue may compact another list, and that list may
    // be the call's argument. The call itself may have replaced the new list.
    clsPointList* now = holder->GetList();
    if (generic && now && now->GetClassID() == CLASSID_GENERIC_POINT_LIST && now == next)
        EnterCompactionQueue(next);
    delete this;
    return result;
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
    return ExpandAndForward(m, [list](clsPointList* next) { return next->CopyFrom(list); });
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
    *data = &m_Point;
    return sizeof(clsDPoint);
}

void clsSinglePointList::AdoptPointArray(void* data, std::int32_t) {
    // The array is this list's now; only its first point is kept.
    auto* array = static_cast<clsDPoint*>(data);
    if (!array) return;
    m_Point = array[0];
    FreePointArray(array);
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
    if (index < 0) return PL_NOT_FOUND;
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
    return ExpandAndForward(2, [&point](clsPointList* next) { return next->AddPoint(point); });
}

std::int32_t clsSinglePointList::AddPointList(const clsPointList* list) {
    const std::int32_t m = list->GetCount();
    return ExpandAndForward(std::int64_t{1} + m, [list](clsPointList* next) { return next->AddPointList(list); });
}

std::int32_t clsSinglePointList::AddPointListReversed(const clsPointList* list) {
    const std::int32_t m = list->GetCount();
    return ExpandAndForward(std::int64_t{1} + m,
                            [list](clsPointList* next) { return next->AddPointListReversed(list); });
}

std::int32_t clsSinglePointList::AddPoints(std::int32_t count, const clsDPoint* array, bool skipRepeats) {
    return ExpandAndForward(std::int64_t{1} + std::max(count, 0), [&](clsPointList* next) {
        return next->AddPoints(count, array, skipRepeats);
    });
}

std::int32_t clsSinglePointList::InsertPoints(std::int32_t index, const clsDPoint* array, std::int32_t count,
                                              std::int32_t stride) {
    return ExpandAndForward(std::int64_t{1} + std::max(count, 0), [&](clsPointList* next) {
        return next->InsertPoints(index, array, count, stride);
    });
}

std::int32_t clsSinglePointList::RemovePointEqualTo(const clsDPoint& point) {
    return m_Point == point ? RemovePoint(0) : PL_NOT_FOUND;
}

std::int32_t clsSinglePointList::RemovePoint(std::int32_t index) {
    if (index != 0) return PL_FAILED;
    return ExpandAndForward(0, [](clsPointList* next) { return next->RemovePoint(0); });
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
    const std::int32_t result = ExpandAndForward(1, [&next](clsPointList* made) {
        next = made;
        return PL_DONE;
    });
    return result == PL_DONE ? next : this;
}
