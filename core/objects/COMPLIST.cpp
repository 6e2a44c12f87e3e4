#include "core/objects/COMPLIST.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/objects/GENPLIST_internal.h"
#include "core/view/COREAPP.h"
#include "core/objects/PLHOLDER.h"
#include "orbel/DXFORM.h"

namespace {

std::int16_t SnapPrecision(std::int16_t p) {
    return p >= 0 && p < PRECISION_COUNT ? p : static_cast<std::int16_t>(DEFAULT_PRECISION);
}

// ---- Drawing straight from the stream ----
// x and y are decoded a chunk at a time into buffers that stay in the cache, and each chunk
// is mapped before the next is read.

constexpr std::int32_t DEVICE_CHUNK = 256;

// The quantised x and y values of a stream, a chunk at a time.
class PackedXY {
public:
    bool Open(const std::uint8_t* data, std::size_t size, std::int32_t n) {
        return m_X.Open(data, size, n, 0) && m_Y.Open(data, size, n, 1);
    }
    // The next m (at most DEVICE_CHUNK) of each; false for a damaged stream.
    bool Next(std::int32_t m) { return m_X.Read(m, x) && m_Y.Read(m, y); }
    // Whether a value so far came from an absolute double or a raw run.
    bool RawSeen() const { return m_X.RawSeen() || m_Y.RawSeen(); }

    double x[DEVICE_CHUNK];
    double y[DEVICE_CHUNK];

private:
    clsPackedValueReader m_X, m_Y;
};

// Every point through the transform (scaled to take quantised values).
bool GeneralPath(const std::uint8_t* data, std::size_t size, std::int32_t n, clsDPoint* array,
                 const clsTransform& scaled, std::int32_t limit) {
    PackedXY xy;
    if (!xy.Open(data, size, n)) return false;
    for (std::int32_t base = 0; base < n; base += DEVICE_CHUNK) {
        const std::int32_t m = std::min(DEVICE_CHUNK, n - base);
        if (!xy.Next(m)) return false;
        for (std::int32_t j = 0; j < m; ++j) {
            std::int32_t X, Y;
            scaled.ToDevicePoint(clsDPoint(xy.x[j], xy.y[j]), &X, &Y, limit);
            SetDevicePair(array, base + j, X, Y);
        }
    }
    return true;
}

// ---- The integer path ----

// Truncating division of integers below 2^61 in size by a fixed divisor of at least 8,
// as a multiply and a shift. With l the least power with 2^l >= |d| and
// M = ceil(2^(61+l) / |d|), M |d| exceeds 2^(61+l) by less than 2^l, so
// floor(u M / 2^(61+l)) = floor(u / |d|) for every u < 2^61; M fits 64 bits, and from
// l = 3 on the shift takes the high word of the product alone. The sign follows as in
// the division; a divisor of 0 gives quotients of 0.
class Reciprocal {
public:
    static constexpr std::uint64_t SMALLEST = 8;

    Reciprocal() = default;
    explicit Reciprocal(std::int32_t divisor) {
        const std::uint64_t magnitude = divisor < 0 ? -static_cast<std::uint64_t>(divisor) : divisor;
        if (magnitude < SMALLEST) return;
        const int shift = DIVIDEND_BITS + std::bit_width(magnitude - 1);
        m_nMultiplier = static_cast<std::uint64_t>(((Wide{1} << shift) + magnitude - 1) / magnitude);
        m_nHighShift = shift - 64;
        m_nSign = divisor < 0 ? -1 : 0;
    }
    // e / divisor, towards zero, for |e| < 2^61.
    std::int64_t Divide(std::int64_t e) const {
        const std::int64_t sign = (e >> 63) ^ m_nSign;  // -1 for a negative quotient
        const std::uint64_t u = e < 0 ? -static_cast<std::uint64_t>(e) : static_cast<std::uint64_t>(e);
        const auto q = static_cast<std::int64_t>(static_cast<std::uint64_t>((Wide{u} * m_nMultiplier) >> 64) >>
                                                 m_nHighShift);
        return (q ^ sign) - sign;
    }

private:
    __extension__ typedef unsigned __int128 Wide;
    static constexpr int DIVIDEND_BITS = 61;
    std::uint64_t m_nMultiplier = 0;
    int m_nHighShift = 0;
    std::int64_t m_nSign = 0;  // -1 for a negative divisor
};

// Up to this shift a quotient is had as a product of doubles (ProductFactor).
constexpr int PRODUCT_SHIFTS = 18;

// The factor C with trunc(dx C) = trunc(dx 2^s / d) whenever |dx| < 2^32 and
// s <= PRODUCT_SHIFTS (dividends e = dx 2^s below 2^50): C = 2^s / d (1 + 2^-51), rounded.
// With the roundings of 2^s / d, of the factor and of the product, dx C lies between
// v = e / d and v (1 + 7 2^-53) in size: never short of v and, as e 7 2^-53 < 1, short of
// the next whole number, which lies at least 1 / |d| beyond v unless v is whole.
double ProductFactor(std::int32_t d, int s) { return d != 0 ? std::ldexp(1.0, s) / d * (1 + 0x1p-51) : 0.0; }

struct IntegerCoding {
    bool known = false;
    double a = 0, b = 0, c = 0, d = 0;  // the linear part it was made for
    int precision = -1;
    bool usable = false;
    int shift = 0;
    std::int32_t da = 0, db = 0, dc = 0, dd = 0;  // 0 for a zero coefficient
    Reciprocal ra, rb, rc, rd;                    // dividing by them
    double ca = 0, cb = 0, cc = 0, cd = 0;        // their product factors
};

// Kept while the linear part and the precision stay the same.
IntegerCoding g_IntegerCoding;

// F / k as a 32-bit divisor; false when it has no such form. The scale below keeps every
// divisor of a nonzero coefficient above 5000; one below Reciprocal::SMALLEST would be
// refused all the same.
bool Divisor(double f, double k, std::int32_t* out) {
    if (k == 0) {
        *out = 0;
        return true;
    }
    const double q = std::trunc(f / k);
    if (!(std::fabs(q) >= Reciprocal::SMALLEST && std::fabs(q) <= 2147483647.0)) return false;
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
    g.ra = Reciprocal(g.da);
    g.rb = Reciprocal(g.db);
    g.rc = Reciprocal(g.dc);
    g.rd = Reciprocal(g.dd);
    g.ca = ProductFactor(g.da, s);
    g.cb = ProductFactor(g.db, s);
    g.cc = ProductFactor(g.dc, s);
    g.cd = ProductFactor(g.dd, s);
    return g;
}

// Whether every value, a whole number, lies in the 32-bit range. First by the exponents
// alone: for whole numbers one below 1023 + 31 (|v| < 2^31) is enough, the sum below
// reaches bit 11 exactly for the others, and a loop of shifts, adds and ors runs on
// vector registers. Only then value by value (-2^31 itself; not a number is outside).
bool AllInInt32(const double* v, std::int32_t m) {
    std::uint64_t beyond = 0;
    for (std::int32_t j = 0; j < m; ++j) {
        std::uint64_t bits;
        std::memcpy(&bits, v + j, 8);
        beyond |= ((bits >> 52) & 0x7FF) + (2048 - (1023 + 31));
    }
    if ((beyond & 2048) == 0) return true;
    for (std::int32_t j = 0; j < m; ++j) {
        if (!(v[j] >= -2147483648.0 && v[j] <= 2147483647.0)) return false;
    }
    return true;
}

// The integer mapping of points from the first one on: the offset from the first point,
// shifted, divided by each coefficient's divisor and added to the first point's device
// position. A point whose shifted offsets or result would leave the integers goes the
// general way.
class IntegerMapping {
public:
    IntegerMapping(const IntegerCoding& g, const clsTransform& scaled, std::int32_t limit)
        : m_g(g), m_Scaled(scaled), m_nLimit(limit),
          // |offset| << shift stays below 2^61, so that two terms and the start never
          // overflow and the reciprocals hold.
          m_nReach(std::numeric_limits<std::int64_t>::max() >> (g.shift + 2)) {}

    // Takes the first point; false when its device position is out of reach.
    bool Start(double x, double y) {
        m_nQx0 = static_cast<std::int64_t>(x);
        m_nQy0 = static_cast<std::int64_t>(y);
        const double qx = static_cast<double>(m_nQx0), qy = static_cast<double>(m_nQy0);
        const double fx0 = m_Scaled.A() * qx + m_Scaled.B() * qy + m_Scaled.Tx();
        const double fy0 = m_Scaled.C() * qx + m_Scaled.D() * qy + m_Scaled.Ty();
        if (!(std::fabs(fx0) < 4e15 && std::fabs(fy0) < 4e15)) return false;
        m_nX0 = static_cast<std::int64_t>(fx0);
        m_nY0 = static_cast<std::int64_t>(fy0);
        return true;
    }

    // Points given as whole numbers within the 32-bit range into pairs first to
    // first + m - 1 of the array.
    void Map(const double* x, const double* y, std::int32_t m, clsDPoint* array, std::int32_t first) const {
        std::int32_t X[DEVICE_CHUNK], Y[DEVICE_CHUNK];
        bool exact[DEVICE_CHUNK];
        // Without turning, the cross terms are 0.
        const bool turned = m_g.db != 0 || m_g.dc != 0;
        if (m_g.shift <= PRODUCT_SHIFTS) {
            if (turned) ComputeByProducts<true>(x, y, m, X, Y, exact);
            else ComputeByProducts<false>(x, y, m, X, Y, exact);
        } else if (turned) {
            ComputeByReciprocals<true>(x, y, m, X, Y, exact);
        } else {
            ComputeByReciprocals<false>(x, y, m, X, Y, exact);
        }
        const std::int32_t limit = m_nLimit;
        for (std::int32_t j = 0; j < m; ++j) {
            if (!exact[j]) m_Scaled.ToDevicePoint(clsDPoint(x[j], y[j]), &X[j], &Y[j], limit);
            else if (!(limit >= 0 && X[j] <= limit && X[j] >= -limit && Y[j] <= limit && Y[j] >= -limit))
                LimitDevicePoint(&X[j], &Y[j], limit);  // within the limit nothing is halved
            SetDevicePair(array, first + j, X[j], Y[j]);
        }
    }

private:
    // The pairs where they can be had exactly, each with whether it could; offsets below
    // 2^32 in size are all within reach at these shifts.
    template <bool Turned>
    void ComputeByProducts(const double* x, const double* y, std::int32_t m, std::int32_t* X, std::int32_t* Y,
                           bool* exact) const {
        const double x0 = static_cast<double>(m_nQx0), y0 = static_cast<double>(m_nQy0);
        const double ca = m_g.ca, cb = m_g.cb, cc = m_g.cc, cd = m_g.cd;
        for (std::int32_t j = 0; j < m; ++j) {
            const double dx = x[j] - x0, dy = y[j] - y0;  // exact: whole numbers below 2^32
            std::int64_t wx = m_nX0 + static_cast<std::int64_t>(dx * ca);
            std::int64_t wy = m_nY0 + static_cast<std::int64_t>(dy * cd);
            if constexpr (Turned) {
                wx += static_cast<std::int64_t>(dy * cb);
                wy += static_cast<std::int64_t>(dx * cc);
            }
            exact[j] = wx == static_cast<std::int32_t>(wx) && wy == static_cast<std::int32_t>(wy);
            X[j] = static_cast<std::int32_t>(wx);
            Y[j] = static_cast<std::int32_t>(wy);
        }
    }

    // The same by reciprocals, at any shift.
    template <bool Turned>
    void ComputeByReciprocals(const double* x, const double* y, std::int32_t m, std::int32_t* X, std::int32_t* Y,
                              bool* exact) const {
        const std::int64_t reach = m_nReach;
        const int shift = m_g.shift;
        const Reciprocal ra = m_g.ra, rb = m_g.rb, rc = m_g.rc, rd = m_g.rd;
        for (std::int32_t j = 0; j < m; ++j) {
            const std::int64_t dx = static_cast<std::int64_t>(x[j]) - m_nQx0;
            const std::int64_t dy = static_cast<std::int64_t>(y[j]) - m_nQy0;
            const bool inReach = dx <= reach && dx >= -reach && dy <= reach && dy >= -reach;
            // Out of reach the quotients are meaningless but harmless: the point goes the
            // general way.
            const auto ex = inReach ? static_cast<std::int64_t>(static_cast<std::uint64_t>(dx) << shift) : 0;
            const auto ey = inReach ? static_cast<std::int64_t>(static_cast<std::uint64_t>(dy) << shift) : 0;
            std::int64_t wx = m_nX0 + ra.Divide(ex), wy = m_nY0 + rd.Divide(ey);
            if constexpr (Turned) {
                wx += rb.Divide(ey);
                wy += rc.Divide(ex);
            }
            exact[j] = inReach && wx == static_cast<std::int32_t>(wx) && wy == static_cast<std::int32_t>(wy);
            X[j] = static_cast<std::int32_t>(wx);
            Y[j] = static_cast<std::int32_t>(wy);
        }
    }

    const IntegerCoding& m_g;
    const clsTransform& m_Scaled;
    const std::int32_t m_nLimit;
    const std::int64_t m_nReach;
    std::int64_t m_nQx0 = 0, m_nQy0 = 0;  // the first point, quantised
    std::int64_t m_nX0 = 0, m_nY0 = 0;    // and on the device
};

enum class IntegerOutcome { DONE, DECLINED, DAMAGED };

// The integer path declines the whole stream (raw values, unassigned values, a transform
// without a usable integer form, a first point out of reach), possibly after writing some
// pairs; the general path then maps every point.
IntegerOutcome IntegerPath(const std::uint8_t* data, std::size_t size, std::int32_t n, clsDPoint* array,
                           const clsTransform& transform, const clsTransform& scaled, std::int32_t limit) {
    const IntegerCoding& g = CodingFor(transform, DEFAULT_PRECISION);
    if (!g.usable) return IntegerOutcome::DECLINED;
    PackedXY xy;
    if (!xy.Open(data, size, n)) return IntegerOutcome::DAMAGED;
    IntegerMapping mapping(g, scaled, limit);
    for (std::int32_t base = 0; base < n; base += DEVICE_CHUNK) {
        const std::int32_t m = std::min(DEVICE_CHUNK, n - base);
        if (!xy.Next(m)) return IntegerOutcome::DAMAGED;
        if (xy.RawSeen() || !AllInInt32(xy.x, m) || !AllInInt32(xy.y, m)) return IntegerOutcome::DECLINED;
        if (base == 0 && !mapping.Start(xy.x[0], xy.y[0])) return IntegerOutcome::DECLINED;
        mapping.Map(xy.x, xy.y, m, array, base);
    }
    return IntegerOutcome::DONE;
}

}  // namespace

bool DecodeToDevicePoints(const std::uint8_t* data, std::size_t size, std::int32_t n, clsDPoint* array,
                          const clsTransform& transform, std::int32_t limit) {
    if (n < 0 || (n > 0 && array == nullptr)) return false;
    if (n == 0) return CheckPackedStream(data, size, 0);
    clsTransform scaled(transform);
    scaled.ScaleLinear(PrecisionStep[DEFAULT_PRECISION], PrecisionStep[DEFAULT_PRECISION]);
    if (FastDrawingSwitch) {
        const IntegerOutcome outcome = IntegerPath(data, size, n, array, transform, scaled, limit);
        if (outcome != IntegerOutcome::DECLINED) return outcome == IntegerOutcome::DONE;
    }
    return GeneralPath(data, size, n, array, scaled, limit);
}

// ---- clsCompressedPointList: construction ----

namespace {

Rectangle SnappedBounds(Rectangle bounds, std::int16_t precision) {
    bounds.SnapToPrecision(SnapPrecision(precision));
    return bounds;
}

// The bounds of points as the stream keeps them, from the bounds of the points given: the
// stream rounds each ordinate to its step, and rounding keeps order, so the rounded extremes
// are the extremes of the rounded points. Flooring the given bounds instead would put the
// position (the origin) a step below the stored points wherever one rounds up, and a move
// undone to that position would land a step short.
Rectangle StoredBounds(const Rectangle& given, std::int16_t precision) {
    clsDPoint low(given.MinX(), given.MinY(), UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    clsDPoint high(given.MaxX(), given.MaxY(), UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    low.RoundToPrecision();
    high.RoundToPrecision();
    // Rounding takes a 0 below to -0; the bounds keep the 0 that flooring gave.
    const double x = low.x + 0.0, y = low.y + 0.0;
    return SnappedBounds(Rectangle(x, y, high.x - x, high.y - y), precision);
}

void ReportDamagedStream(std::int32_t n) {
    CORE_REPORT(CORE_ERROR, "Packed coordinate stream damaged (%d points).", n);
}

// ---- Decoded points of the lists read last ----
// A point of a packed stream is decoded from the last anchor before it, found by walking
// the run headers from the start, so reading a long list point by point would cost the
// square of its length. The lists read last keep their points decoded here instead. Two
// slots, so that a walk over one list that reads another at each step (crossings, distances
// between two geometries) does not decode them in turn; memory stays at the points of two
// lists, the array any whole read of them takes anyway.
//
// Point lists are read on the one UI thread only: the slots are plain globals, neither
// locked nor per thread. They hold trivial fields, so lists destroyed during exit still find
// them; the arrays of the last lists read are freed with the process.

// Shorter lists decode a point from the stream quickly enough.
constexpr std::int32_t DECODED_MIN_POINTS = 16;
constexpr int DECODED_SLOTS = 2;

struct DecodedSlot {
    // Beside the owner, the stream block and count it was decoded from: a slot is dropped
    // whenever they change, and checked against them all the same.
    const clsCompressedPointList* owner;
    const std::uint8_t* stream;
    std::int32_t count;
    clsDPoint* points;
};

DecodedSlot g_DecodedSlots[DECODED_SLOTS];  // the most recently read first

void FreeSlot(DecodedSlot& slot) {
    delete[] slot.points;
    slot = DecodedSlot{};
}

}  // namespace

clsCompressedPointList::clsCompressedPointList(const clsDPoint* points, std::int32_t n)
    : m_nCount(points != nullptr ? std::max<std::int32_t>(n, 0) : 0) {
    if (m_nCount > 0) {
        BoundsBuilder b;
        b.AddRange(points, 0, m_nCount - 1);
        m_Bounds = StoredBounds(b.Result(), DEFAULT_PRECISION);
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
    m_Bounds = StoredBounds(source->GetBounds(), m_nPrecision);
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

clsCompressedPointList::~clsCompressedPointList() {
    DropDecoded();
    FreePackedStream(m_pStream);
}

void clsCompressedPointList::ReportDamaged() const {
    if (m_bReported) return;
    m_bReported = true;
    ReportDamagedStream(m_nCount);
}

// ---- Reading ----

const clsDPoint* clsCompressedPointList::DecodedPoints() const {
    for (int k = 0; k < DECODED_SLOTS; ++k) {
        DecodedSlot& slot = g_DecodedSlots[k];
        if (slot.owner != this) continue;
        if (slot.stream != m_pStream || slot.count != m_nCount) {
            FreeSlot(slot);
            break;
        }
        std::rotate(g_DecodedSlots, g_DecodedSlots + k, g_DecodedSlots + k + 1);
        return g_DecodedSlots[0].points;
    }
    // A damaged stream is never decoded whole: reading it reports and answers nothing.
    if (m_nCount <= DECODED_MIN_POINTS || !IsSound()) return nullptr;
    // An empty slot, else the least recent, goes to the front; it is emptied before the new
    // array is had, so that no more than two lists' points are ever held.
    int victim = DECODED_SLOTS - 1;
    for (int k = 0; k < DECODED_SLOTS; ++k) {
        if (g_DecodedSlots[k].owner == nullptr) {
            victim = k;
            break;
        }
    }
    FreeSlot(g_DecodedSlots[victim]);
    std::rotate(g_DecodedSlots, g_DecodedSlots + victim, g_DecodedSlots + victim + 1);
    // Not from AllocPointArray: this is no list's storage, and tests that make that
    // allocator fail count on the lists' own allocations alone.
    auto* points = new (std::nothrow) clsDPoint[static_cast<std::size_t>(m_nCount)];
    if (points == nullptr) return nullptr;
    if (!DecodeCoordinateStream(m_pStream, m_nStreamSize, m_nCount, DEFAULT_PRECISION, points)) {
        delete[] points;
        return nullptr;
    }
    g_DecodedSlots[0] = DecodedSlot{this, m_pStream, m_nCount, points};
    return points;
}

void clsCompressedPointList::DropDecoded() const {
    for (DecodedSlot& slot : g_DecodedSlots) {
        if (slot.owner == this) FreeSlot(slot);
    }
}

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
    if (const clsDPoint* decoded = DecodedPoints()) return RangeBoundsOf(decoded, m_nCount, from, to, m_Bounds);
    clsDPoint* points = DecodeAll();
    if (points == nullptr) return m_Bounds;
    const Rectangle bounds = RangeBoundsOf(points, m_nCount, from, to, m_Bounds);
    FreePointArray(points);
    return bounds;
}

double clsCompressedPointList::GetLengthBetween(std::int32_t from, std::int32_t to) const {
    if (m_nCount <= 0) return 0.0;
    if (const clsDPoint* decoded = DecodedPoints()) return LengthAlong(decoded, m_nCount, from, to);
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
    if (const clsDPoint* decoded = DecodedPoints()) {
        std::copy(decoded + start, decoded + start + copied, out);
        return copied;
    }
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
        ReportDamagedStream(n);
        return PL_FAILED;
    }
    DropDecoded();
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
    if (out != nullptr) {
        if (const clsDPoint* points = DecodedPoints()) {
            *out = points[index];
            return PL_DONE;
        }
    }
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
    return SuccessorInHolder(ReachesPointLimit(count));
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
