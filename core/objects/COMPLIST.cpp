#include "core/objects/COMPLIST.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/objects/BIGPLIST.h"
#include "core/view/COREAPP.h"
#include "core/objects/PLHOLDER.h"
#include "orbel/DXFORM.h"

namespace {

std::int16_t SnapPrecision(std::int16_t p) {
    return p >= 0 && p < PRECISION_COUNT ? p : static_cast<std::int16_t>(DEFAULT_PRECISION);
}

// ---- Staging inside the caller's device array ----
// The array has room for n 32-byte points; device pairs fill its first 8 n bytes, so the
// decoded X values can wait at byte 16 n and the Y values at byte 24 n.

double StagedValue(const unsigned char* staging, std::int32_t i) {
    double v;
    std::memcpy(&v, staging + static_cast<std::size_t>(i) * 8, 8);
    return v;
}

// ---- The integer path ----

struct IntegerCoding {
    bool known = false;
    double a = 0, b = 0, c = 0, d = 0;  // the linear part it was made for
    int precision = -1;
    bool usable = false;
    int shift = 0;
    std::int32_t da = 0, db = 0, dc = 0, dd = 0;  // 0 for a zero coefficient
};

// Kept while the linear part and the precision stay the same.
IntegerCoding g_IntegerCoding;

// F / k as a 32-bit divisor; false when it has no such form.
bool Divisor(double f, double k, std::int32_t* out) {
    if (k == 0) {
        *out = 0;
        return true;
    }
    const double q = std::trunc(f / k);
    if (!(std::fabs(q) >= 1 && std::fabs(q) <= 2147483647.0)) return false;
    *out = static_cast<std::int32_t>(q);
    return true;
}

const IntegerCoding& CodingFor(const clsTransform& t, int p) {
    IntegerCoding& g = g_IntegerCoding;
    if (g.known && g.a == t.A() && g.b == t.B() && g.c == t.C() && g.d == t.D() && g.precision == p) return g;
    g = IntegerCoding{};
    g.known = true;
    g.a = t.A();
    g.b = t.B();
    g.c = t.C();
    g.d = t.D();
    g.precision = p;
    // Scaled by the largest coefficient, so that no divisor falls below about 5000 and
    // none loses more than a unit in that many.
    const double m = std::max({std::fabs(g.a), std::fabs(g.b), std::fabs(g.c), std::fabs(g.d)});
    if (!(m > 0) || !std::isfinite(m)) return g;
    const int s = std::max(0, static_cast<int>(std::ceil((std::log10(m) + 3.7 + p) * 3.3219281)));
    if (s > 60) return g;
    const double f = InversePrecisionStep[p] * std::ldexp(1.0, s);
    g.shift = s;
    g.usable = Divisor(f, g.a, &g.da) && Divisor(f, g.b, &g.db) && Divisor(f, g.c, &g.dc) && Divisor(f, g.d, &g.dd);
    return g;
}

std::int64_t Term(std::int64_t shifted, std::int32_t divisor) { return divisor != 0 ? shifted / divisor : 0; }

bool FitsInt32(std::int64_t v) { return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max(); }

// Maps the staged values with shifts and integer divisions from the first point. A point
// whose shifted deltas or result would leave the integers goes the general way. False
// when the path declines the whole stream (raw values, unassigned values, a transform
// without a usable integer form).
bool IntegerPath(std::int32_t n, clsDPoint* array, const unsigned char* sx, const unsigned char* sy,
                 const clsTransform& transform, const clsTransform& scaled, std::int32_t limit) {
    const int p = DEFAULT_PRECISION;
    const IntegerCoding& g = CodingFor(transform, p);
    if (!g.usable) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = StagedValue(sx, i), y = StagedValue(sy, i);
        if (!(x >= -2147483648.0 && x <= 2147483647.0 && y >= -2147483648.0 && y <= 2147483647.0)) return false;
    }
    const std::int64_t qx0 = static_cast<std::int64_t>(StagedValue(sx, 0));
    const std::int64_t qy0 = static_cast<std::int64_t>(StagedValue(sy, 0));
    const double fx0 = scaled.A() * static_cast<double>(qx0) + scaled.B() * static_cast<double>(qy0) + scaled.Tx();
    const double fy0 = scaled.C() * static_cast<double>(qx0) + scaled.D() * static_cast<double>(qy0) + scaled.Ty();
    if (!(std::fabs(fx0) < 4e15 && std::fabs(fy0) < 4e15)) return false;
    const std::int64_t x0 = static_cast<std::int64_t>(fx0), y0 = static_cast<std::int64_t>(fy0);
    // |delta| << shift stays below 2^61, so that two terms and the start never overflow.
    const std::int64_t reach = std::numeric_limits<std::int64_t>::max() >> (g.shift + 2);
    const std::int64_t factor = std::int64_t{1} << g.shift;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int64_t qx = static_cast<std::int64_t>(StagedValue(sx, i));
        const std::int64_t qy = static_cast<std::int64_t>(StagedValue(sy, i));
        const std::int64_t dx = qx - qx0, dy = qy - qy0;
        std::int32_t X, Y;
        bool general = dx > reach || dx < -reach || dy > reach || dy < -reach;
        if (!general) {
            const std::int64_t ex = dx * factor, ey = dy * factor;
            const std::int64_t wx = x0 + Term(ex, g.da) + Term(ey, g.db);
            const std::int64_t wy = y0 + Term(ex, g.dc) + Term(ey, g.dd);
            general = !FitsInt32(wx) || !FitsInt32(wy);
            if (!general) {
                X = static_cast<std::int32_t>(wx);
                Y = static_cast<std::int32_t>(wy);
                LimitDevicePoint(&X, &Y, limit);
            }
        }
        if (general) scaled.ToDevicePoint(clsDPoint(static_cast<double>(qx), static_cast<double>(qy)), &X, &Y, limit);
        SetDevicePair(array, i, X, Y);
    }
    return true;
}

}  // namespace

bool DecodeToDevicePoints(const std::uint8_t* data, std::size_t size, std::int32_t n, clsDPoint* array,
                          const clsTransform& transform, std::int32_t limit) {
    if (n < 0 || (n > 0 && array == nullptr)) return false;
    if (n == 0) return CheckPackedStream(data, size, 0);
    auto* bytes = reinterpret_cast<unsigned char*>(array);
    unsigned char* sx = bytes + 16 * static_cast<std::size_t>(n);
    unsigned char* sy = bytes + 24 * static_cast<std::size_t>(n);
    bool rawX = false, rawY = false;
    if (!DecodeValueStream(data, size, n, 0, sx, &rawX) || !DecodeValueStream(data, size, n, 1, sy, &rawY))
        return false;
    clsTransform scaled(transform);
    scaled.ScaleLinear(PrecisionStep[DEFAULT_PRECISION], PrecisionStep[DEFAULT_PRECISION]);
    if (FastDrawingSwitch && !rawX && !rawY && IntegerPath(n, array, sx, sy, transform, scaled, limit)) return true;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t X, Y;
        scaled.ToDevicePoint(clsDPoint(StagedValue(sx, i), StagedValue(sy, i)), &X, &Y, limit);
        SetDevicePair(array, i, X, Y);
    }
    return true;
}

// ---- clsCompressedPointList: construction ----

namespace {

Rectangle SnappedBounds(Rectangle bounds, std::int16_t precision) {
    bounds.SnapToPrecision(SnapPrecision(precision));
    return bounds;
}

}  // namespace

clsCompressedPointList::clsCompressedPointList(const clsDPoint* points, std::int32_t n)
    : m_nCount(points != nullptr ? std::max<std::int32_t>(n, 0) : 0) {
    if (m_nCount > 0) {
        BoundsBuilder b;
        b.AddRange(points, 0, m_nCount - 1);
        m_Bounds = SnappedBounds(b.Result(), DEFAULT_PRECISION);
    }
    m_pStream = EncodeCoordinateStream(points, m_nCount, DEFAULT_PRECISION);
    m_nStreamSize = PackedStreamBlockSize(m_pStream);
}

clsCompressedPointList::clsCompressedPointList(std::int32_t n, std::uint8_t* stream, std::size_t size,
                                               const Rectangle& bounds)
    : m_pStream(stream), m_nStreamSize(stream != nullptr ? size : 0), m_nCount(n) {
    m_Bounds = SnappedBounds(bounds, DEFAULT_PRECISION);
    if (!CheckPackedStream(m_pStream, m_nStreamSize, m_nCount)) {
        m_bDamaged = true;
        ReportDamaged();
    }
}

clsCompressedPointList::clsCompressedPointList(const clsPointList* source) : m_nCount(source->GetCount()) {
    m_bClosed = source->IsClosed() ? 1 : 0;
    m_nPrecision = source->GetPrecision();
    m_Bounds = SnappedBounds(source->GetBounds(), m_nPrecision);
    m_pStream = EncodeCoordinateStreamFromList(source, DEFAULT_PRECISION);
    m_nStreamSize = PackedStreamBlockSize(m_pStream);
    m_pHolder = source->GetHolder();
}

clsCompressedPointList::clsCompressedPointList(const clsCompressedPointList& other)
    : clsBoundedPointList(), m_nCount(other.m_nCount), m_bDamaged(other.m_bDamaged), m_bReported(other.m_bReported) {
    m_Bounds = other.m_Bounds;
    m_bClosed = other.m_bClosed;
    m_nPrecision = other.m_nPrecision;
    if (other.m_pStream != nullptr) {
        m_pStream = CopyPackedStream(other.m_pStream, other.m_nStreamSize);
        if (m_pStream != nullptr) m_nStreamSize = other.m_nStreamSize;
    }
}

clsCompressedPointList::~clsCompressedPointList() { FreePackedStream(m_pStream); }

void clsCompressedPointList::ReportDamaged() const {
    if (m_bReported) return;
    m_bReported = true;
    CORE_REPORT(CORE_ERROR, "Packed coordinate stream damaged (%d points).", m_nCount);
}

// ---- Reading ----

clsDPoint* clsCompressedPointList::DecodeAll() const {
    clsDPoint* points = nullptr;
    std::int32_t capacity = 0;
    if (CopyPointsOut(&points, &capacity) != m_nCount || m_nCount == 0) {
        FreePointArray(points);
        return nullptr;
    }
    return points;
}

clsPointList* clsCompressedPointList::CloneInto(clsPointList* target) const {
    if (target != nullptr) return CopyIntoTarget(target);
    auto* copy = new (std::nothrow) clsCompressedPointList(*this);
    if (copy != nullptr && m_pStream != nullptr && copy->m_pStream == nullptr) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

Rectangle clsCompressedPointList::GetRangeBounds(std::int32_t from, std::int32_t to) const {
    // The whole range needs no decoding.
    if (m_nCount <= 0 || WrapIndex(from, m_nCount) == WrapIndex(to, m_nCount)) return m_Bounds;
    clsDPoint* points = DecodeAll();
    if (points == nullptr) return m_Bounds;
    const Rectangle bounds = RangeBoundsOf(points, m_nCount, from, to, m_Bounds);
    FreePointArray(points);
    return bounds;
}

double clsCompressedPointList::GetLengthBetween(std::int32_t from, std::int32_t to) const {
    if (m_nCount <= 0) return 0.0;
    clsDPoint* points = DecodeAll();
    if (points == nullptr) return 0.0;
    const double length = LengthAlong(points, m_nCount, from, to);
    FreePointArray(points);
    return length;
}

bool clsCompressedPointList::Is3D() const {
    bool has3D = false;
    if (!IsSound() || !StreamHas3D(m_pStream, m_nStreamSize, m_nCount, &has3D)) {
        ReportDamaged();
        return false;
    }
    return has3D;
}

std::int32_t clsCompressedPointList::GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const {
    if (start < 0 || start >= m_nCount || out == nullptr) return 0;
    const std::int32_t copied = std::min(count, m_nCount - start);
    if (copied <= 0) return 0;
    clsDPoint* points = DecodeAll();
    if (points == nullptr) return 0;
    std::copy(points + start, points + start + copied, out);
    FreePointArray(points);
    return copied;
}

std::int32_t clsCompressedPointList::CopyPointsOut(clsDPoint** array, std::int32_t* capacity) const {
    if (m_nCount == 0) return 0;
    if (!IsSound()) {
        ReportDamaged();
        return 0;
    }
    if (!EnsurePointArray(array, capacity, m_nCount)) return 0;
    if (!DecodeCoordinateStream(m_pStream, m_nStreamSize, m_nCount, DEFAULT_PRECISION, *array)) {
        ReportDamaged();
        return 0;
    }
    return m_nCount;
}

std::size_t clsCompressedPointList::GetRawData(const void** data) const {
    *data = m_pStream;
    std::size_t used = 0;
    // Bytes a stored block carried beyond its streams are not handed on; a damaged stream
    // goes out whole, as it came in.
    if (IsSound() && PackedStreamSize(m_pStream, m_nStreamSize, m_nCount, &used)) return used;
    return m_nStreamSize;
}

std::int32_t clsCompressedPointList::AdoptPointArray(void* data, std::size_t size, std::int32_t n) {
    auto* stream = static_cast<std::uint8_t*>(data);
    if (!CheckPackedStream(stream, size, n)) {
        CORE_REPORT(CORE_ERROR, "Packed coordinate stream damaged (%d points).", n);
        return PL_FAILED;
    }
    FreePackedStream(m_pStream);
    m_pStream = stream;
    m_nStreamSize = size;
    m_nCount = n;
    return PL_DONE;
}

std::int32_t clsCompressedPointList::ToDevicePoints(const clsTransform& transform, clsDPoint** array,
                                                    std::int32_t* capacity, std::int32_t limit) const {
    if (m_nCount == 0) return 0;
    if (!IsSound()) {
        ReportDamaged();
        return 0;
    }
    if (!EnsurePointArray(array, capacity, m_nCount)) return 0;
    if (!DecodeToDevicePoints(m_pStream, m_nStreamSize, m_nCount, *array, transform, limit)) {
        ReportDamaged();
        return 0;
    }
    return m_nCount;
}

std::int32_t clsCompressedPointList::GetPoint(std::int32_t index, clsDPoint* out) const {
    if (index < 0 || index >= m_nCount) return PL_NOT_FOUND;
    if (!IsSound() ||
        !DecodeCoordinatePoint(m_pStream, m_nStreamSize, m_nCount, index, DEFAULT_PRECISION, out)) {
        ReportDamaged();
        return PL_FAILED;
    }
    return PL_DONE;
}

namespace {

// Outside the bounds nothing is found; within one precision step outside, the bounds were
// probably not snapped, which is worth a report.
bool OutsideBounds(const Rectangle& bounds, const clsDPoint& point) {
    if (bounds.Contains(point)) return false;
    Rectangle grown = bounds;
    const double step = point.GetPrecisionStep();
    grown.Inflate(step, step);
    if (grown.ContainsStrictly(point)) CORE_REPORT(CORE_FATAL, "Bounding box possibly not set to precision.");
    return true;
}

}  // namespace

std::int32_t clsCompressedPointList::FindPoint(const clsDPoint& point, std::int32_t* index,
                                               std::int32_t start) const {
    if (OutsideBounds(m_Bounds, point)) return PL_NOT_FOUND;
    std::int32_t found = -1;
    if (!IsSound() || !FindPackedPoint(m_pStream, m_nStreamSize, m_nCount, point, false, start, &found)) {
        ReportDamaged();
        return PL_NOT_FOUND;
    }
    if (found < 0) return PL_NOT_FOUND;
    *index = found;
    return PL_DONE;
}

std::int32_t clsCompressedPointList::CountOccurrences(const clsDPoint& point) const {
    if (OutsideBounds(m_Bounds, point)) return 0;
    std::int32_t count = 0;
    if (!IsSound() || !CountPackedPoint(m_pStream, m_nStreamSize, m_nCount, point, &count)) {
        ReportDamaged();
        return 0;
    }
    return count;
}

// ---- Changes ----

clsPointList* clsCompressedPointList::Expand(double count) {
    // Without a holder nothing could take this list's place.
    if (m_pHolder == nullptr) return nullptr;
    if (!IsSound()) {
        ReportDamaged();
        return nullptr;
    }
    clsPointList* made = nullptr;
    if (count >= clsGenericPointList::GetPointLimit())
        made = new (std::nothrow) clsBigPointList(this);
    else
        made = new (std::nothrow) clsGenericPointList(this);
    if (made != nullptr && made->GetCount() != m_nCount) {
        delete made;
        made = nullptr;
    }
    if (made != nullptr) PutInHolder(made);
    return made;
}

std::int32_t clsCompressedPointList::CopyFrom(const clsPointList* list) {
    if (list == nullptr) return PL_FAILED;
    return ForwardToSuccessor(Expand(list->GetCount()), [list](clsPointList* e) { return e->CopyFrom(list); });
}

std::int32_t clsCompressedPointList::MoveTo(const clsDPoint& point) {
    return ForwardToSuccessor(Expand(m_nCount), [&point](clsPointList* e) { return e->MoveTo(point); });
}

std::int32_t clsCompressedPointList::Transform(const clsTransform& transform) {
    return ForwardToSuccessor(Expand(m_nCount), [&transform](clsPointList* e) { return e->Transform(transform); });
}

std::int32_t clsCompressedPointList::SetPoint(std::int32_t index, const clsDPoint& point) {
    const double count = index >= m_nCount ? m_nCount + 1.0 : m_nCount;
    return ForwardToSuccessor(Expand(count), [index, &point](clsPointList* e) { return e->SetPoint(index, point); });
}

std::int32_t clsCompressedPointList::Append(const clsDPoint& point) {
    return ForwardToSuccessor(Expand(m_nCount + 1.0), [&point](clsPointList* e) { return e->Append(point); });
}

std::int32_t clsCompressedPointList::AddPoint(const clsDPoint& point) {
    return ForwardToSuccessor(Expand(m_nCount + 1.0), [&point](clsPointList* e) { return e->AddPoint(point); });
}

std::int32_t clsCompressedPointList::AddPointList(const clsPointList* list) {
    if (list == nullptr) return PL_FAILED;
    return ForwardToSuccessor(Expand(static_cast<double>(m_nCount) + list->GetCount()),
                              [list](clsPointList* e) { return e->AddPointList(list); });
}

std::int32_t clsCompressedPointList::AddPointListReversed(const clsPointList* list) {
    if (list == nullptr) return PL_FAILED;
    return ForwardToSuccessor(Expand(static_cast<double>(m_nCount) + list->GetCount()),
                              [list](clsPointList* e) { return e->AddPointListReversed(list); });
}

std::int32_t clsCompressedPointList::AddPoints(std::int32_t count, const clsDPoint* array, bool skipRepeats) {
    return ForwardToSuccessor(Expand(static_cast<double>(m_nCount) + std::max(count, 0)),
                              [=](clsPointList* e) { return e->AddPoints(count, array, skipRepeats); });
}

std::int32_t clsCompressedPointList::InsertPoints(std::int32_t index, const clsDPoint* array, std::int32_t count,
                                                  std::int32_t stride) {
    return ForwardToSuccessor(Expand(static_cast<double>(m_nCount) + std::max(count, 0)),
                              [=](clsPointList* e) { return e->InsertPoints(index, array, count, stride); });
}

std::int32_t clsCompressedPointList::RemovePointEqualTo(const clsDPoint& point) {
    return ForwardToSuccessor(Expand(m_nCount - 1.0),
                              [&point](clsPointList* e) { return e->RemovePointEqualTo(point); });
}

std::int32_t clsCompressedPointList::RemovePoint(std::int32_t index) {
    return ForwardToSuccessor(Expand(m_nCount - 1.0), [index](clsPointList* e) { return e->RemovePoint(index); });
}

std::int32_t clsCompressedPointList::RemoveRepeats() {
    return ForwardToSuccessor(Expand(m_nCount), [](clsPointList* e) { return e->RemoveRepeats(); });
}

std::int32_t clsCompressedPointList::RemoveAll() {
    return ForwardToSuccessor(Expand(0), [](clsPointList* e) { return e->RemoveAll(); });
}

std::int32_t clsCompressedPointList::RemovePoints(std::int32_t from, std::int32_t to) {
    const double removed = to >= from ? static_cast<double>(to) - from + 1 : 0.0;
    return ForwardToSuccessor(Expand(m_nCount - removed),
                              [from, to](clsPointList* e) { return e->RemovePoints(from, to); });
}

std::int32_t clsCompressedPointList::ReplacePoint(const clsDPoint& point, std::int32_t index) {
    return ForwardToSuccessor(Expand(m_nCount),
                              [&point, index](clsPointList* e) { return e->ReplacePoint(point, index); });
}

std::int32_t clsCompressedPointList::SwapPoints(std::int32_t i, std::int32_t j) {
    return ForwardToSuccessor(Expand(m_nCount), [i, j](clsPointList* e) { return e->SwapPoints(i, j); });
}

std::int32_t clsCompressedPointList::Reverse() {
    return ForwardToSuccessor(Expand(m_nCount), [](clsPointList* e) { return e->Reverse(); });
}

std::int32_t clsCompressedPointList::Rotate(std::int32_t k) {
    return ForwardToSuccessor(Expand(m_nCount), [k](clsPointList* e) { return e->Rotate(k); });
}

clsPointList* clsCompressedPointList::GetEditable() {
    clsPointList* editable = this;
    const std::int32_t result = ForwardToSuccessor(Expand(m_nCount), [&editable](clsPointList* e) {
        editable = e;
        return PL_DONE;
    });
    return result == PL_DONE ? editable : this;
}
