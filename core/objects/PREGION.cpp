#include "core/objects/PREGION.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/objects/NTPOLY.h"
#include "core/objects/PCLIP.h"
#include "core/view/RENDERER.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_ARC.h"
#include "orbel/LINE.h"
#include "platform/sys/bytes.h"
#include "platform/sys/file.h"

namespace {

constexpr std::int16_t RING_ENTRY_SIZE = static_cast<std::int16_t>(sizeof(PointRun));
constexpr std::int32_t CIRCLE_POINTS = 100;
constexpr std::uint32_t REGION_POINT_BYTES = 32;
// Points decoded or encoded per file transfer.
constexpr std::uint32_t POINTS_PER_CHUNK = 512;

// A region's points carry no height and the default precision.
clsDPoint RegionPoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); }

void FreeRuns(std::vector<PointRun>& runs) {
    for (PointRun& run : runs) clsPointRing::FreePoints(run.points);
    runs.clear();
}

// A clipper polygon over borrowed rings, freed with the clipper's own release.
class ClipInput {
public:
    ClipInput() = default;
    ~ClipInput() { gpc_free_polygon(&m_Polygon); }
    ClipInput(const ClipInput&) = delete;
    ClipInput& operator=(const ClipInput&) = delete;

    // One contour per ring, in order, hole flag 0. False when the memory cannot be had.
    template <typename RingAt>
    bool Build(std::int32_t count, RingAt ringAt) {
        if (count <= 0) return true;
        const auto n = static_cast<std::size_t>(count);
        m_Polygon.hole = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
        m_Polygon.contours = static_cast<gpc_contour*>(std::calloc(n, sizeof(gpc_contour)));
        if (!m_Polygon.hole || !m_Polygon.contours) return false;
        m_Polygon.contour_count = count;
        for (std::int32_t i = 0; i < count; ++i) {
            const PointRun& ring = ringAt(i);
            gpc_contour& contour = m_Polygon.contours[i];
            if (ring.count <= 0) continue;
            contour.vertices = static_cast<gpc_point*>(std::malloc(static_cast<std::size_t>(ring.count) * sizeof(gpc_point)));
            if (!contour.vertices) return false;
            contour.vertex_count = ring.count;
            for (std::int32_t k = 0; k < ring.count; ++k) {
                contour.vertices[k].x = ring.points[k].x;
                contour.vertices[k].y = ring.points[k].y;
            }
        }
        return true;
    }
    gpc_polygon* Get() { return &m_Polygon; }

private:
    gpc_polygon m_Polygon{0, nullptr, nullptr};
};

// ---- Text form ----

void AppendWhole(std::string& out, double v) {
    char digits[400];  // the largest double has 309 digits before the point
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 0);
    out.append(digits, r.ptr);
}

// A reader over the text that never looks past its end. Numbers are read as the C library's
// scanner reads them in the "C" locale, whatever the process's locale is.
class TextReader {
public:
    explicit TextReader(std::string_view text) : m_Text(text) {}

    void SkipSpace() {
        while (m_At < m_Text.size() && IsSpace(m_Text[m_At])) ++m_At;
    }
    bool Literal(char c) {
        if (m_At >= m_Text.size() || m_Text[m_At] != c) return false;
        ++m_At;
        return true;
    }
    // A count: optional sign and decimal digits, within 0 .. INT32_MAX.
    bool Count(std::int32_t* out) {
        SkipSpace();
        std::size_t at = m_At;
        bool negative = false;
        if (at < m_Text.size() && (m_Text[at] == '+' || m_Text[at] == '-')) negative = m_Text[at++] == '-';
        // One sign only: from_chars would take a second.
        if (at >= m_Text.size() || !IsDigit(m_Text[at])) return false;
        std::int64_t value = 0;
        const char* first = m_Text.data() + at;
        const char* last = m_Text.data() + m_Text.size();
        const std::from_chars_result r = std::from_chars(first, last, value);
        if (r.ec != std::errc() || r.ptr == first) return false;
        if (negative) value = -value;
        if (value < 0 || value > INT32_MAX) return false;
        m_At = static_cast<std::size_t>(r.ptr - m_Text.data());
        *out = static_cast<std::int32_t>(value);
        return true;
    }
    // A finite number in decimal or exponent form.
    bool Number(double* out) {
        SkipSpace();
        std::size_t at = m_At;
        bool negative = false;
        if (at < m_Text.size() && (m_Text[at] == '+' || m_Text[at] == '-')) negative = m_Text[at++] == '-';
        // from_chars takes no sign of its own before a digit we have not checked.
        if (at >= m_Text.size() || !(IsDigit(m_Text[at]) || m_Text[at] == '.')) return false;
        double value = 0.0;
        const char* first = m_Text.data() + at;
        const char* last = m_Text.data() + m_Text.size();
        const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr == first || !std::isfinite(value)) return false;
        m_At = static_cast<std::size_t>(r.ptr - m_Text.data());
        *out = negative ? -value : value;
        return true;
    }
    // Number "," Number.
    bool Pair(double* x, double* y) { return Number(x) && Literal(',') && Number(y); }
    std::size_t Position() const { return m_At; }
    std::size_t Left() const { return m_Text.size() - m_At; }

private:
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view m_Text;
    std::size_t m_At = 0;
};

// ---- Binary record ----

void PutDouble(std::uint8_t* at, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    platform::sys::putLE64(at, bits);
}

double GetDouble(const std::uint8_t* at) {
    const std::uint64_t bits = platform::sys::getLE64(at);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool ReadExactly(platform::sys::File& file, void* buffer, std::uint32_t bytes) {
    return file.Read(buffer, bytes) == bytes;
}

// ---- Growing ----

// The offset of one ring by s along the chosen side of each edge; null when the memory
// cannot be had.
clsDPoint* OffsetRing(const clsDPoint* p, std::int32_t n, double s) {
    clsDPoint* out = clsPointRing::AllocPoints(n);
    if (!out) return nullptr;
    PointRun run{const_cast<clsDPoint*>(p), n};
    const bool right = !IsRingClockwise(&run);
    // The side's unit normal of a line: right (dy, -dx), left (-dy, dx).
    auto normalOf = [right](const clsLine& line, double* nx, double* ny) {
        *nx = right ? line.DirectionY() : -line.DirectionY();
        *ny = right ? -line.DirectionX() : line.DirectionX();
    };
    for (std::int32_t i = 0; i < n; ++i) {
        const clsDPoint& prev = p[i > 0 ? i - 1 : n - 1];
        const clsDPoint& cur = p[i];
        const clsDPoint& next = p[i + 1 < n ? i + 1 : 0];
        const clsLine in(prev, cur), on(cur, next);
        double nx1 = 0, ny1 = 0, nx2 = 0, ny2 = 0;
        normalOf(in, &nx1, &ny1);
        normalOf(on, &nx2, &ny2);
        clsDPoint vertex = cur;
        bool placed = false;
        if (!in.IsParallel(on)) {
            const clsLine movedIn(RegionPoint(prev.x + s * nx1, prev.y + s * ny1), in.DirectionX(), in.DirectionY());
            const clsLine movedOn(RegionPoint(cur.x + s * nx2, cur.y + s * ny2), on.DirectionX(), on.DirectionY());
            placed = movedIn.Intersect(movedOn, &vertex);
        }
        if (!placed) {
            // Parallel edges (or a repeated point, whose edge has no direction): the vertex
            // moves along the normal of an edge that has one.
            const bool inHasDirection = in.DirectionX() != 0.0 || in.DirectionY() != 0.0;
            vertex.x = cur.x + s * (inHasDirection ? nx1 : nx2);
            vertex.y = cur.y + s * (inHasDirection ? ny1 : ny2);
        }
        if (vertex.precision < 0 || vertex.precision >= PRECISION_COUNT) vertex.precision = DEFAULT_PRECISION;
        vertex.RoundToPrecision();
        out[i] = vertex;
    }
    return out;
}

// Offsets the rings below node (children first), depth the node's depth. False when an
// offset ring would cross itself, turn inside out or cannot be had.
bool OffsetSubtree(const clsRingTreeNode* node, int depth, double d, std::vector<clsDPoint*>& offsets) {
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) {
        if (!OffsetSubtree(node->GetChild(i), depth + 1, d, offsets)) return false;
    }
    if (node->IsRoot()) return true;
    const double s = depth % 2 == 1 ? d : -d;
    const std::int32_t n = node->GetCount();
    clsDPoint* moved = OffsetRing(node->GetPoints(), n, s);
    if (!moved) return false;
    offsets[static_cast<std::size_t>(node->GetIndex())] = moved;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(moved[i].x) || !std::isfinite(moved[i].y)) return false;
    }
    PointRun run{moved, n};
    if (CountSelfIntersections(&run) > 0) return false;
    // A shrink beyond a ring's width can leave a simple ring that is no offset at all: its
    // edges run backwards (a square turned through half a turn), or it has no area left.
    const clsDPoint* p = node->GetPoints();
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t j = i + 1 < n ? i + 1 : 0;
        const double along = (p[j].x - p[i].x) * (moved[j].x - moved[i].x) + (p[j].y - p[i].y) * (moved[j].y - moved[i].y);
        if (along < 0) return false;
    }
    const PointRun original{const_cast<clsDPoint*>(p), n};
    return RingArea(&run) != 0.0 && IsRingClockwise(&run) == IsRingClockwise(&original);
}

}  // namespace

// ---- clsPointRing ----

clsDPoint* clsPointRing::AllocPoints(std::int32_t n) {
    if (n < 1) return nullptr;
    return new (std::nothrow) clsDPoint[static_cast<std::size_t>(n)];
}

void clsPointRing::FreePoints(clsDPoint* points) { delete[] points; }

clsPointRing::clsPointRing(std::int32_t n) {
    points = AllocPoints(n);
    count = points ? n : 0;
}

clsPointRing::clsPointRing(const clsDPoint* from, std::int32_t n) : clsPointRing(n) {
    if (points) std::copy(from, from + n, points);
}

clsPointRing::clsPointRing(const Rectangle& rect) : clsPointRing(4) {
    if (!points) return;
    const double x = rect.MinX(), y = rect.MinY(), w = rect.Width(), h = rect.Height();
    points[0] = RegionPoint(x, y);
    points[1] = RegionPoint(x, y + h);
    points[2] = RegionPoint(x + w, y + h);
    points[3] = RegionPoint(x + w, y);
}

clsPointRing::clsPointRing(const clsDPoint& centre, double radius) : clsPointRing(CIRCLE_POINTS) {
    if (!points) return;
    EllipticalArcRequest arc;
    arc.centre = centre;
    arc.a = radius;
    arc.b = radius;
    arc.circle = 1;
    arc.start = WHOLE_ELLIPSE_START;
    arc.end = WHOLE_ELLIPSE_END;
    arc.points = points;
    arc.byCount = 1;
    arc.count = CIRCLE_POINTS;
    for (std::int32_t i = 0; i < count; ++i) points[i] = RegionPoint(0, 0);
    ArcToPoints(&arc);
}

clsPointRing::clsPointRing(const clsPointRing& other) : clsPointRing(other.points, other.count) {}

clsPointRing::clsPointRing(clsPointRing&& other) noexcept {
    points = std::exchange(other.points, nullptr);
    count = std::exchange(other.count, 0);
}

clsPointRing& clsPointRing::operator=(const clsPointRing& other) {
    if (this != &other) *this = clsPointRing(other);
    return *this;
}

clsPointRing& clsPointRing::operator=(clsPointRing&& other) noexcept {
    if (this != &other) {
        FreePoints(points);
        points = std::exchange(other.points, nullptr);
        count = std::exchange(other.count, 0);
    }
    return *this;
}

clsPointRing::~clsPointRing() { FreePoints(points); }

std::int32_t clsPointRing::Classify(const clsDPoint& p) const {
    std::int32_t status = RING_OUTSIDE;
    PointInPolygon(this, p, &status);
    if (status == RING_INSIDE) return POINT_RING_INSIDE;
    if (status == RING_OUTSIDE) return POINT_RING_OUTSIDE;
    return POINT_RING_ON_VERTEX;
}

clsDPoint* clsPointRing::Release() {
    count = 0;
    return std::exchange(points, nullptr);
}

// ---- clsPolyRegion ----

clsPolyRegion::clsPolyRegion() : m_Rings(RING_ENTRY_SIZE) {}

clsPolyRegion::clsPolyRegion(const PointRun& ring) : clsPolyRegion() { UnionRing(ring); }

clsPolyRegion::clsPolyRegion(std::string_view text) : clsPolyRegion() {
    if (!ParseText(text)) {
        Empty();
        m_bChanged = 0;
    }
}

clsPolyRegion::~clsPolyRegion() { Empty(); }

PointRun* clsPolyRegion::RingAt(std::int32_t i) { return static_cast<PointRun*>(m_Rings.ElementPtr(i)); }

const PointRun* clsPolyRegion::RingAt(std::int32_t i) const {
    return static_cast<const PointRun*>(m_Rings.ElementPtr(i));
}

void clsPolyRegion::Empty() {
    const std::int32_t n = m_Rings.GetCount();
    if (n == 0) return;
    for (std::int32_t i = 0; i < n; ++i) clsPointRing::FreePoints(RingAt(i)->points);
    m_Rings.RemoveAll();
    Changed();
}

bool clsPolyRegion::GetRing(PointRun* out, std::int32_t i) const { return m_Rings.GetAt(i, out); }

bool clsPolyRegion::TakeDirtyFlag() { return std::exchange(m_bChanged, 0) != 0; }

bool clsPolyRegion::AdoptRings(PointRun* rings, std::int32_t count) {
    // Room first: once the old rings are freed nothing may fail.
    if (!m_Rings.Reserve(count)) return false;
    for (std::int32_t i = 0; i < m_Rings.GetCount(); ++i) clsPointRing::FreePoints(RingAt(i)->points);
    m_Rings.SetSize(count);
    for (std::int32_t i = 0; i < count; ++i) m_Rings.SetAt(i, &rings[i]);
    Changed();
    return true;
}

bool clsPolyRegion::Assign(const clsPolyRegion& other) {
    if (&other == this || (IsEmpty() && other.IsEmpty())) return true;
    std::vector<PointRun> copies;
    const std::int32_t n = other.GetRingCount();
    copies.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const PointRun* ring = other.RingAt(i);
        clsPointRing copy(ring->points, ring->count);
        if (ring->count > 0 && !copy.points) {
            FreeRuns(copies);
            return false;
        }
        const std::int32_t count = copy.count;
        copies.push_back(PointRun{copy.Release(), count});
    }
    if (!AdoptRings(copies.data(), n)) {
        FreeRuns(copies);
        return false;
    }
    return true;
}

bool clsPolyRegion::Clip(ClipOp op, const clsPolyRegion* other, const PointRun* ring) {
    ClipInput subject, clip;
    const bool built =
        subject.Build(GetRingCount(), [this](std::int32_t i) -> const PointRun& { return *RingAt(i); }) &&
        (other ? clip.Build(other->GetRingCount(), [other](std::int32_t i) -> const PointRun& { return *other->RingAt(i); })
               : clip.Build(1, [ring](std::int32_t) -> const PointRun& { return *ring; }));
    if (!built) {
        CORE_REPORT(CORE_ERROR, "Not enough memory to clip a polygon region.");
        return false;
    }
    static constexpr gpc_op codes[] = {GPC_DIFF, GPC_INT, GPC_XOR, GPC_UNION};
    gpc_polygon result{0, nullptr, nullptr};
    if (!gpc_polygon_clip(codes[static_cast<int>(op)], subject.Get(), clip.Get(), &result)) {
        gpc_free_polygon(&result);
        return false;
    }
    // The result's hole flags are not kept: the even-odd rule gives the same area.
    std::vector<PointRun> rings;
    bool good = true;
    try {
        rings.reserve(static_cast<std::size_t>(result.contour_count));
    } catch (const std::bad_alloc&) {
        good = false;
    }
    for (std::int32_t i = 0; good && i < result.contour_count; ++i) {
        const gpc_contour& contour = result.contours[i];
        if (contour.vertex_count <= 0) continue;
        clsDPoint* points = clsPointRing::AllocPoints(contour.vertex_count);
        if (!points) {
            good = false;
            break;
        }
        for (std::int32_t k = 0; k < contour.vertex_count; ++k) {
            points[k] = RegionPoint(contour.vertices[k].x, contour.vertices[k].y);
        }
        rings.push_back(PointRun{points, contour.vertex_count});
    }
    gpc_free_polygon(&result);
    if (good) good = AdoptRings(rings.data(), static_cast<std::int32_t>(rings.size()));
    if (!good) {
        FreeRuns(rings);
        CORE_REPORT(CORE_ERROR, "Not enough memory to clip a polygon region.");
    }
    return good;
}

bool clsPolyRegion::Union(const clsPolyRegion& other) {
    if (IsEmpty()) return Assign(other);
    if (other.IsEmpty()) return true;
    return Clip(ClipOp::Union, &other, nullptr);
}

bool clsPolyRegion::Subtract(const clsPolyRegion& other) {
    if (IsEmpty() || other.IsEmpty()) return true;
    return Clip(ClipOp::Difference, &other, nullptr);
}

bool clsPolyRegion::Intersect(const clsPolyRegion& other) {
    if (IsEmpty() || other.IsEmpty()) return true;
    return Clip(ClipOp::Intersection, &other, nullptr);
}

bool clsPolyRegion::XOR(const clsPolyRegion& other) {
    if (IsEmpty() || other.IsEmpty()) return true;
    return Clip(ClipOp::ExclusiveOr, &other, nullptr);
}

bool clsPolyRegion::UnionRing(const PointRun& ring) { return Clip(ClipOp::Union, nullptr, &ring); }

bool clsPolyRegion::SubtractRing(const PointRun& ring) { return Clip(ClipOp::Difference, nullptr, &ring); }

bool clsPolyRegion::WalkContainsPoint(const clsDPoint& p) const {
    std::int32_t inside = 0;
    for (std::int32_t i = 0; i < GetRingCount(); ++i) {
        if (PointInPolygon(RingAt(i), p)) ++inside;
    }
    return inside % 2 == 1;
}

bool clsPolyRegion::WalkContainsPointInclusive(const clsDPoint& p) const {
    std::int32_t inside = 0;
    for (std::int32_t i = 0; i < GetRingCount(); ++i) {
        const std::int32_t place = ClassifyPointInRing(RingAt(i), p);
        if (place == RING_BOUNDARY) return true;
        if (place == RING_INSIDE) ++inside;
    }
    return inside % 2 == 1;
}

bool clsPolyRegion::WalkIsPointOnEdge(const clsDPoint& p) const {
    for (std::int32_t i = 0; i < GetRingCount(); ++i) {
        if (ClassifyPointInRing(RingAt(i), p) == RING_BOUNDARY) return true;
    }
    return false;
}

// ---- Segment index ----
//
// The segments of every ring in horizontal bands of equal height: a segment is listed in
// each band its y range reaches. The point tests ask the ring walks' own questions of the
// segments that can answer them: a point is near only segments whose y range comes within
// its step, and a ray from it crosses only segments whose y range holds it. Both answers
// are a boundary found anywhere or a parity, which do not depend on the order the
// segments are asked in, so they come out as the walks give them. Bands are found by a
// function that never decreases with y, so a segment whose range meets a y range is
// listed in a band that range reaches, rounding or not.

namespace {

// Ordinates beyond this (a null ordinate among them) keep their segment out of the bands;
// within it a step of one micron is far above the rounding of a sum.
constexpr double INDEX_RANGE = 1e15;
// Bands per segment at most, and the listings allowed per segment before bands are merged.
constexpr std::int32_t SEGMENTS_PER_BAND = 2;
constexpr std::int32_t MAX_BANDS = 4096;
constexpr std::int64_t LISTINGS_PER_SEGMENT = 8;

bool InRange(double v) { return std::fabs(v) <= INDEX_RANGE; }

bool IndexTakes(const clsDPoint& p) {
    return InRange(p.x) && InRange(p.y) && p.precision >= 0 && p.precision < PRECISION_COUNT;
}

// The edge a-b spans p's horizontal, as the walk asks before its crossing step.
bool Spans(const clsDPoint& a, const clsDPoint& b, const clsDPoint& p) { return (p.y <= a.y) != (p.y <= b.y); }

}  // namespace

struct clsPolyRegion::SegmentIndex {
    struct Segment {
        double minX, maxX, minY, maxY;
        const clsDPoint* a;
        const clsDPoint* b;
        std::int32_t ring, segment;
        std::int32_t firstBand;
        bool area;  // of a ring of three points or more, which the point tests look at
    };

    double coarsestStep = 0;
    double y0 = 0, scale = 0;
    std::int32_t bands = 1;
    std::vector<Segment> segments;
    std::vector<std::int32_t> bandStart;  // bands + 1 offsets into listed
    // Per band, more than the widest x range of its segments: a segment listed there whose
    // maxX lies beyond x + span starts beyond x.
    std::vector<double> bandSpan;
    std::vector<std::int32_t> listed;     // segment numbers, band by band
    std::vector<std::int32_t> loose;      // segments out of the bands, always asked

    std::int32_t Band(double y) const {
        const double at = std::floor((y - y0) * scale);
        if (!(at > 0)) return 0;
        return at >= bands - 1 ? bands - 1 : static_cast<std::int32_t>(at);
    }

    // visit(segment) once for every banded segment listed in the bands of lo .. hi that
    // reaches xFloor or beyond (maxX >= xFloor), at least those starting at xCeil or before
    // (minX <= xCeil), then for every loose one; visit returns true to stop. True when
    // stopped.
    template <typename Visitor>
    bool Visit(double lo, double hi, double xFloor, double xCeil, Visitor visit) const {
        const std::int32_t first = Band(lo), last = Band(hi);
        for (std::int32_t b = first; b <= last; ++b) {
            // A band lists its segments rightmost first: those starting beyond xCeil lead.
            const double skip = xCeil + bandSpan[static_cast<std::size_t>(b)];
            const auto begin = listed.begin() + bandStart[static_cast<std::size_t>(b)];
            const auto end = listed.begin() + bandStart[static_cast<std::size_t>(b) + 1];
            for (auto k = std::partition_point(begin, end, [&](std::int32_t i) { return segments[static_cast<std::size_t>(i)].maxX > skip; });
                 k != end; ++k) {
                const Segment& s = segments[static_cast<std::size_t>(*k)];
                if (s.maxX < xFloor) break;
                // A segment listed in several bands is taken in the first one asked.
                if (std::max(s.firstBand, first) == b && visit(s)) return true;
            }
        }
        for (std::int32_t k : loose)
            if (visit(segments[static_cast<std::size_t>(k)])) return true;
        return false;
    }
};

const clsPolyRegion::SegmentIndex& clsPolyRegion::Index() const {
    if (m_pIndex) return *m_pIndex;
    auto index = std::make_unique<SegmentIndex>();
    double minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (std::int32_t i = 0; i < GetRingCount(); ++i) {
        const PointRun* ring = RingAt(i);
        const std::int32_t n = ring->points ? ring->count : 0;
        for (std::int32_t k = 0; k < n; ++k) {
            const clsDPoint& a = ring->points[k];
            const clsDPoint& b = ring->points[k + 1 < n ? k + 1 : 0];
            SegmentIndex::Segment s{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y),
                                    &a, &b, i, k, -1, n >= 3};
            if (IndexTakes(a) && IndexTakes(b)) {
                s.firstBand = 0;
                minY = std::min(minY, s.minY);
                maxY = std::max(maxY, s.maxY);
                index->coarsestStep = std::max({index->coarsestStep, a.GetPrecisionStep(), b.GetPrecisionStep()});
            } else {
                index->loose.push_back(static_cast<std::int32_t>(index->segments.size()));
            }
            index->segments.push_back(s);
        }
    }
    const auto banded = static_cast<std::int64_t>(index->segments.size() - index->loose.size());
    if (banded > 0 && maxY > minY) {
        index->y0 = minY;
        index->bands = static_cast<std::int32_t>(std::clamp<std::int64_t>(banded / SEGMENTS_PER_BAND, 1, MAX_BANDS));
        // Fewer bands while long segments would be listed too often.
        for (;;) {
            index->scale = index->bands / (maxY - minY);
            std::int64_t listings = 0;
            for (const SegmentIndex::Segment& s : index->segments)
                if (s.firstBand >= 0) listings += index->Band(s.maxY) - index->Band(s.minY) + 1;
            if (index->bands == 1 || listings <= LISTINGS_PER_SEGMENT * banded + MAX_BANDS) break;
            index->bands /= 2;
        }
    }
    index->bandStart.assign(static_cast<std::size_t>(index->bands) + 1, 0);
    for (SegmentIndex::Segment& s : index->segments) {
        if (s.firstBand < 0) continue;
        s.firstBand = index->Band(s.minY);
        for (std::int32_t b = s.firstBand, last = index->Band(s.maxY); b <= last; ++b)
            ++index->bandStart[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t b = 1; b < index->bandStart.size(); ++b) index->bandStart[b] += index->bandStart[b - 1];
    index->listed.resize(static_cast<std::size_t>(index->bandStart.back()));
    std::vector<std::int32_t> fill(index->bandStart.begin(), index->bandStart.end() - 1);
    for (std::size_t k = 0; k < index->segments.size(); ++k) {
        const SegmentIndex::Segment& s = index->segments[k];
        if (s.firstBand < 0) continue;
        for (std::int32_t b = s.firstBand, last = index->Band(s.maxY); b <= last; ++b)
            index->listed[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = static_cast<std::int32_t>(k);
    }
    const auto rightmostFirst = [&index](std::int32_t a, std::int32_t b) {
        return index->segments[static_cast<std::size_t>(a)].maxX > index->segments[static_cast<std::size_t>(b)].maxX;
    };
    index->bandSpan.assign(static_cast<std::size_t>(index->bands), 0.0);
    for (std::size_t b = 0; b + 1 < index->bandStart.size(); ++b) {
        const auto begin = index->listed.begin() + index->bandStart[b], end = index->listed.begin() + index->bandStart[b + 1];
        std::sort(begin, end, rightmostFirst);
        double widest = 0;
        for (auto k = begin; k != end; ++k) {
            const SegmentIndex::Segment& s = index->segments[static_cast<std::size_t>(*k)];
            widest = std::max(widest, s.maxX - s.minX);
        }
        // Above any rounding of the sums it is compared with, for ordinates in range.
        index->bandSpan[b] = widest * (1 + 1e-9) + 1;
    }
    m_pIndex = std::move(index);
    return *m_pIndex;
}

Rectangle clsPolyRegion::WalkBounds() const {
    Rectangle bounds(0, 0, 0, 0);
    for (std::int32_t i = 0; i < GetRingCount(); ++i) {
        const PointRun* ring = RingAt(i);
        bounds.Union(Rectangle(ring->points, ring->count));
    }
    return bounds;
}

Rectangle clsPolyRegion::GetBounds() const {
    if (m_bBoundsKept) return m_Bounds;
    const Rectangle bounds = WalkBounds();
    // Kept only when every point is in range, so that a ring whose union is refused still
    // reports on every call. No index is built for it: bounds are asked far more often.
    bool inRange = true;
    for (std::int32_t i = 0; i < GetRingCount() && inRange; ++i) {
        const PointRun* ring = RingAt(i);
        for (std::int32_t k = 0; ring->points && k < ring->count && inRange; ++k) inRange = IndexTakes(ring->points[k]);
    }
    if (inRange) {
        m_Bounds = bounds;
        m_bBoundsKept = true;
    }
    return bounds;
}

void clsPolyRegion::Changed() {
    m_bChanged = 1;
    m_pIndex.reset();
    m_bBoundsKept = false;
}

bool clsPolyRegion::FindSegmentsNear(double minX, double maxX, double minY, double maxY, double reach,
                                     std::vector<SegmentRef>* out) const {
    if (!(InRange(minX) && InRange(maxX) && InRange(minY) && InRange(maxY) && InRange(reach) && reach >= 0))
        return false;
    const SegmentIndex& index = Index();
    // As far as the caller's test reaches for the coarsest step of the region.
    const double pad = 2 * std::max(reach, index.coarsestStep);
    out->clear();
    index.Visit(minY - 2 * pad, maxY + 2 * pad, minX - 2 * pad, maxX + 2 * pad, [&](const SegmentIndex::Segment& s) {
        if (s.firstBand < 0 ||
            !(s.minX - maxX > pad || minX - s.maxX > pad || s.minY - maxY > pad || minY - s.maxY > pad))
            out->push_back(SegmentRef{s.ring, s.segment});
        return false;
    });
    std::sort(out->begin(), out->end(), [](const SegmentRef& a, const SegmentRef& b) {
        return a.ring != b.ring ? a.ring < b.ring : a.segment < b.segment;
    });
    return true;
}

bool clsPolyRegion::ContainsPoint(const clsDPoint& p) const {
    if (!IndexTakes(p)) return WalkContainsPoint(p);
    const SegmentIndex& index = Index();
    // A ring with a vertex equal to p does not hold it; every vertex starts one segment.
    const double reach = 2 * std::max(p.GetPrecisionStep(), index.coarsestStep);
    std::vector<std::int32_t> onVertex;
    index.Visit(p.y - reach, p.y + reach, p.x - reach, p.x + reach, [&](const SegmentIndex::Segment& s) {
        if (s.area && *s.a == p) onVertex.push_back(s.ring);
        return false;
    });
    std::sort(onVertex.begin(), onVertex.end());
    bool inside = false;
    // A segment wholly left of p is not crossed by the ray to the right.
    index.Visit(p.y, p.y, p.x, HUGE_VAL, [&](const SegmentIndex::Segment& s) {
        if (s.area && !std::binary_search(onVertex.begin(), onVertex.end(), s.ring) && Spans(*s.a, *s.b, p))
            RingCrossingStep(*s.a, *s.b, p, inside);
        return false;
    });
    return inside;
}

bool clsPolyRegion::ContainsPointInclusive(const clsDPoint& p) const {
    if (!IndexTakes(p)) return WalkContainsPointInclusive(p);
    if (IsPointOnEdge(p)) return true;
    bool inside = false;
    Index().Visit(p.y, p.y, p.x, HUGE_VAL, [&](const SegmentIndex::Segment& s) {
        if (s.area && Spans(*s.a, *s.b, p)) RingCrossingStep(*s.a, *s.b, p, inside);
        return false;
    });
    return inside;
}

bool clsPolyRegion::IsPointOnEdge(const clsDPoint& p) const {
    if (!IndexTakes(p)) return WalkIsPointOnEdge(p);
    const double step = p.GetPrecisionStep();
    const double minX = p.x - 2 * step, maxX = p.x + 2 * step;
    return Index().Visit(p.y - 2 * step, p.y + 2 * step, minX, maxX, [&](const SegmentIndex::Segment& s) {
        return s.area && (s.firstBand < 0 || s.minX <= maxX) && PointNearRingEdge(p, *s.a, *s.b);
    });
}

bool clsPolyRegion::GrowBy(double d) {
    if (IsEmpty() || d == 0.0) return true;
    if (!std::isfinite(d)) return false;
    const std::int32_t n = GetRingCount();
    // The nodes borrow the rings' points: they become the region's offsets only when every
    // ring could be moved.
    clsRingTree tree;
    for (std::int32_t i = 0; i < n; ++i) {
        const PointRun* ring = RingAt(i);
        if (ring->count < 3) continue;  // no area: nothing to move
        auto* node = new clsRingTreeNode(ring->points, ring->count, i, false);
        if (!tree.Insert(node)) {
            delete node;
            return false;
        }
    }
    std::vector<clsDPoint*> offsets(static_cast<std::size_t>(n), nullptr);
    const bool moved = !tree.GetRoot() || OffsetSubtree(tree.GetRoot(), 0, d, offsets);
    if (!moved) {
        for (clsDPoint* points : offsets) clsPointRing::FreePoints(points);
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        if (!offsets[static_cast<std::size_t>(i)]) continue;
        PointRun* ring = RingAt(i);
        clsPointRing::FreePoints(ring->points);
        ring->points = offsets[static_cast<std::size_t>(i)];
    }
    Changed();
    return true;
}

// ---- Features ----

namespace {

// The rings of one polygon to be: the outer ring first, then its holes.
using RingSet = std::vector<PointRun>;

// A node reached with no current polygon starts one with its ring; a node reached with one
// adds its ring to it as a hole, and the rings inside that hole start polygons of their own.
void CollectRingSets(const clsRingTreeNode* node, RingSet* current, std::vector<RingSet>& sets) {
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) {
        const clsRingTreeNode* child = node->GetChild(i);
        const PointRun run{child->GetPoints(), child->GetCount()};
        if (!current) {
            // The walk below adds sets, which may move this one: it is filled aside.
            RingSet own{run};
            const std::size_t at = sets.size();
            sets.emplace_back();
            CollectRingSets(child, &own, sets);
            sets[at] = std::move(own);
        } else {
            current->push_back(run);
            CollectRingSets(child, nullptr, sets);
        }
    }
}

// A vertex of one hole that equals (as points compare, within their precision) a vertex of
// another hole, which the engine's defect test takes for holes overlapping: its hole and place.
bool FindTouchingHoles(const RingSet& set, std::size_t* hole, std::int32_t* at) {
    struct Vertex {
        const clsDPoint* p;
        std::size_t ring;
        std::int32_t index;
    };
    std::vector<Vertex> vertices;
    for (std::size_t r = 1; r < set.size(); ++r)
        for (std::int32_t k = 0; k < set[r].count; ++k) vertices.push_back(Vertex{&set[r].points[k], r, k});
    std::sort(vertices.begin(), vertices.end(), [](const Vertex& a, const Vertex& b) { return a.p->x < b.p->x; });
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        for (std::size_t j = i + 1; j < vertices.size(); ++j) {
            const double reach = std::max(vertices[i].p->GetPrecisionStep(), vertices[j].p->GetPrecisionStep());
            if (vertices[j].p->x - vertices[i].p->x >= reach) break;
            if (vertices[i].ring != vertices[j].ring && *vertices[i].p == *vertices[j].p) {
                *hole = vertices[i].ring;
                *at = vertices[i].index;
                return true;
            }
        }
    }
    return false;
}

// op on the rings (subject) and the clip rings, on the grid of the precision's step; the
// result's contours become rings of points of that precision in `out`. False when the
// clipper fails (it has reported why).
bool ClipOnGrid(gpc_op op, const RingSet& rings, const RingSet& clip, int precision,
                std::vector<std::vector<clsDPoint>>* out) {
    ClipInput subject, other;
    const auto ringOf = [](const RingSet& set) {
        return [&set](std::int32_t i) -> const PointRun& { return set[static_cast<std::size_t>(i)]; };
    };
    if (!subject.Build(static_cast<std::int32_t>(rings.size()), ringOf(rings)) ||
        !other.Build(static_cast<std::int32_t>(clip.size()), ringOf(clip))) {
        CORE_REPORT(CORE_ERROR, "Not enough memory to clip a polygon region.");
        return false;
    }
    gpc_polygon result{0, nullptr, nullptr};
    if (!gpc_polygon_clip_on_grid(op, subject.Get(), other.Get(), &result, PrecisionStep[precision])) return false;
    for (std::int32_t c = 0; c < result.contour_count; ++c) {
        std::vector<clsDPoint> ring;
        for (std::int32_t k = 0; k < result.contours[c].vertex_count; ++k)
            ring.emplace_back(result.contours[c].vertices[k].x, result.contours[c].vertices[k].y, UNASSIGNED_DOUBLE, precision);
        out->push_back(std::move(ring));
    }
    gpc_free_polygon(&result);
    return true;
}

RingSet RunsOf(std::vector<std::vector<clsDPoint>>& rings) {
    RingSet runs;
    for (std::vector<clsDPoint>& r : rings) runs.push_back(PointRun{r.data(), static_cast<std::int32_t>(r.size())});
    return runs;
}

// The half-plane left of a line through vertex `at` of the hole that runs into the hole
// there, as a polygon reaching beyond the polygon's rings. Of a few such lines the one passing
// furthest from the other vertices is taken, so that the cut makes no vertex next to another.
void CutThrough(const RingSet& set, const PointRun& hole, std::int32_t at, clsDPoint* cut) {
    const std::int32_t n = hole.count;
    const clsDPoint& v = hole.points[at];
    const clsDPoint& next = hole.points[at + 1 < n ? at + 1 : 0];
    const clsDPoint& prev = hole.points[at > 0 ? at - 1 : n - 1];
    // The hole lies left of its edges when it runs counter-clockwise: from the way out,
    // turning counter-clockwise to the way back; the other way round when clockwise.
    double from = std::atan2(next.y - v.y, next.x - v.x), to = std::atan2(prev.y - v.y, prev.x - v.x);
    if (IsRingClockwise(&hole)) std::swap(from, to);
    double sweep = std::remainder(to - from, 2 * M_PI);
    if (sweep <= 0) sweep += 2 * M_PI;
    const Rectangle bounds(set[0].points, set[0].count);
    const double reach =
        2 * (std::hypot(bounds.Width(), bounds.Height()) + std::hypot(bounds.MinX() - v.x, bounds.MinY() - v.y)) + 1;
    constexpr int CANDIDATES = 15;
    double best = -1, angle = from + sweep / 2;
    for (int k = 1; k <= CANDIDATES; ++k) {
        const double a = from + sweep * k / (CANDIDATES + 1);
        const double dx = std::cos(a), dy = std::sin(a);
        double nearest = INFINITY;
        for (const PointRun& ring : set)
            for (std::int32_t i = 0; i < ring.count; ++i) {
                const clsDPoint& p = ring.points[i];
                if (p != v) nearest = std::min(nearest, std::fabs((p.x - v.x) * dy - (p.y - v.y) * dx));
            }
        if (nearest > best) {
            best = nearest;
            angle = a;
        }
    }
    const double ux = std::cos(angle), uy = std::sin(angle);
    cut[0] = RegionPoint(v.x - reach * ux, v.y - reach * uy);
    cut[1] = v;
    cut[2] = RegionPoint(v.x + reach * ux, v.y + reach * uy);
    cut[3] = RegionPoint(v.x + reach * (ux - uy), v.y + reach * (uy + ux));
    cut[4] = RegionPoint(v.x - reach * (ux + uy), v.y - reach * (uy - ux));
}

void AddPolygon(const RingSet& set, clsList* list) {
    auto* polygon = new clsNTPolygon();
    for (const PointRun& ring : set) polygon->AddRingPoints(ring.points, ring.count);
    clsFeature* feature = polygon;
    list->Add(&feature);
}

// Nests the rings and adds one polygon per outer ring with the rings directly inside it as
// holes. A polygon two of whose holes touch is cut in two first, along a line through the
// touching vertex that runs into one of them: that hole opens onto the cut in both halves,
// and a hole touching only the cut touches its outer ring, which the defect test allows.
// Each cut leaves fewer holes that touch; `cuts` bounds them all the same. False when the
// nesting cannot be stored.
bool AddPolygons(const RingSet& rings, int precision, int cuts, clsList* list) {
    clsRingTree tree;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        auto* node = new clsRingTreeNode(rings[i].points, rings[i].count, static_cast<std::int32_t>(i), false);
        if (!tree.Insert(node)) {
            delete node;
            return false;
        }
    }
    std::vector<RingSet> sets;
    if (tree.GetRoot()) CollectRingSets(tree.GetRoot(), nullptr, sets);
    for (const RingSet& set : sets) {
        std::size_t hole = 0;
        std::int32_t at = 0;
        if (set.size() < 3 || cuts == 0 || !FindTouchingHoles(set, &hole, &at)) {
            AddPolygon(set, list);
            continue;
        }
        clsDPoint cut[5];
        CutThrough(set, set[hole], at, cut);
        const RingSet half{PointRun{cut, 5}};
        std::vector<std::vector<clsDPoint>> left, right;
        if (!ClipOnGrid(GPC_INT, set, half, precision, &left) || !ClipOnGrid(GPC_DIFF, set, half, precision, &right)) {
            AddPolygon(set, list);  // whole, as the clipper could not cut it
            continue;
        }
        if (!AddPolygons(RunsOf(left), precision, cuts - 1, list) || !AddPolygons(RunsOf(right), precision, cuts - 1, list))
            return false;
    }
    return true;
}

}  // namespace

clsList* clsPolyRegion::AsFeatures() const {
    // The polygons keep their points to their precision: the rings go onto that grid first,
    // through the clipper, so that no ring crosses or touches itself once rounded and a sliver
    // thinner than the step goes. Should that fail, the rings are nested as they stand.
    RingSet rings;
    int precision = 0;
    for (std::int32_t i = 0; i < GetRingCount(); ++i) {
        const PointRun* ring = RingAt(i);
        rings.push_back(*ring);
        for (std::int32_t k = 0; k < ring->count; ++k)
            if (ring->points[k].precision > precision && ring->points[k].precision < PRECISION_COUNT)
                precision = ring->points[k].precision;
    }
    std::vector<std::vector<clsDPoint>> snapped;
    const bool onGrid = !rings.empty() && ClipOnGrid(GPC_UNION, rings, RingSet{}, precision, &snapped);
    auto* list = new clsList(static_cast<std::int16_t>(sizeof(clsFeature*)), nullptr);
    // Cuts of polygons whose holes touch: far more than any region needs.
    if (!AddPolygons(onGrid ? RunsOf(snapped) : rings, precision, 64, list)) {
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
            clsFeature* feature = nullptr;
            list->GetAt(i, &feature);
            delete feature;
        }
        delete list;
        return nullptr;
    }
    return list;
}

// ---- Text form ----

std::string clsPolyRegion::AsString() const {
    std::string out;
    AppendWhole(out, GetRingCount());
    std::string ring;
    for (std::int32_t i = 0; i < GetRingCount(); ++i) {
        const PointRun* r = RingAt(i);
        const Rectangle box(r->points, r->count);
        const double ox = box.MinX(), oy = box.MinY();
        ring.clear();
        ring += ' ';
        AppendWhole(ring, r->count);
        ring += ' ';
        AppendWhole(ring, ox);
        ring += ',';
        AppendWhole(ring, oy);
        for (std::int32_t k = 0; k < r->count; ++k) {
            ring += ' ';
            AppendWhole(ring, r->points[k].x - ox);
            ring += ',';
            AppendWhole(ring, r->points[k].y - oy);
            if (k % 10 == 9) {
                out += ring;
                ring.clear();
            }
        }
        out += ring;
    }
    return out;
}

bool clsPolyRegion::ParseText(std::string_view text) {
    TextReader reader(text);
    std::int32_t rings = 0;
    std::vector<PointRun> read;
    auto fail = [&]() {
        FreeRuns(read);
        CORE_REPORT(CORE_ERROR, "Polygon region text not understood at character %zu.", reader.Position() + 1);
        return false;
    };
    if (!reader.Count(&rings)) return fail();
    for (std::int32_t r = 0; r < rings; ++r) {
        std::int32_t n = 0;
        double ox = 0, oy = 0;
        if (!reader.Count(&n) || !reader.Pair(&ox, &oy)) return fail();
        // The count is taken at its word only as far as the text can hold it: a point
        // takes three characters at least.
        if (static_cast<std::size_t>(n) > reader.Left() / 3 + 1) return fail();
        clsDPoint* points = clsPointRing::AllocPoints(n);
        if (n > 0 && !points) return fail();
        read.push_back(PointRun{points, n});
        for (std::int32_t k = 0; k < n; ++k) {
            double dx = 0, dy = 0;
            if (!reader.Pair(&dx, &dy) || !std::isfinite(ox + dx) || !std::isfinite(oy + dy)) return fail();
            points[k] = RegionPoint(ox + dx, oy + dy);
        }
    }
    reader.SkipSpace();
    if (reader.Left() != 0) return fail();
    if (!AdoptRings(read.data(), static_cast<std::int32_t>(read.size()))) return fail();
    return true;
}

// ---- Binary record ----

bool clsPolyRegion::Write(platform::sys::File& file) const {
    try {
        std::uint8_t word[4];
        platform::sys::putLE32(word, static_cast<std::uint32_t>(GetRingCount()));
        file.Write(word, sizeof word);
        std::vector<std::uint8_t> chunk(POINTS_PER_CHUNK * REGION_POINT_BYTES);
        for (std::int32_t i = 0; i < GetRingCount(); ++i) {
            const PointRun* ring = RingAt(i);
            platform::sys::putLE32(word, static_cast<std::uint32_t>(ring->count));
            file.Write(word, sizeof word);
            for (std::int32_t first = 0; first < ring->count;) {
                const std::int32_t n = std::min<std::int32_t>(ring->count - first, POINTS_PER_CHUNK);
                for (std::int32_t k = 0; k < n; ++k) {
                    const clsDPoint& p = ring->points[first + k];
                    std::uint8_t* at = chunk.data() + static_cast<std::size_t>(k) * REGION_POINT_BYTES;
                    PutDouble(at, p.x);
                    PutDouble(at + 8, p.y);
                    PutDouble(at + 16, p.z);
                    at[24] = static_cast<std::uint8_t>(p.precision);
                    std::memset(at + 25, 0, 7);
                }
                file.Write(chunk.data(), static_cast<std::uint32_t>(n) * REGION_POINT_BYTES);
                first += n;
            }
        }
        return true;
    } catch (const platform::sys::FileException&) {
        return false;
    }
}

bool clsPolyRegion::Read(platform::sys::File& file) {
    Empty();
    std::vector<PointRun> read;
    bool good = false;
    try {
        const std::uint64_t length = file.GetLength(), position = file.GetPosition();
        std::uint64_t left = length > position ? length - position : 0;
        std::uint8_t word[4];
        good = left >= 4 && ReadExactly(file, word, 4);
        const std::uint32_t rings = good ? platform::sys::getLE32(word) : 0;
        left = good ? left - 4 : 0;
        // Every ring needs its count at least.
        good = good && rings <= left / 4 && rings <= static_cast<std::uint32_t>(INT32_MAX);
        std::vector<std::uint8_t> chunk;
        for (std::uint32_t r = 0; good && r < rings; ++r) {
            good = ReadExactly(file, word, 4);
            left -= 4;
            const std::uint32_t n = good ? platform::sys::getLE32(word) : 0;
            // The rings still to come need their counts as well.
            const std::uint64_t room = left - 4ull * (rings - r - 1);
            good = good && n <= room / REGION_POINT_BYTES && n <= static_cast<std::uint32_t>(INT32_MAX);
            if (!good) break;
            clsDPoint* points = clsPointRing::AllocPoints(static_cast<std::int32_t>(n));
            if (n > 0 && !points) {
                good = false;
                break;
            }
            read.push_back(PointRun{points, static_cast<std::int32_t>(n)});
            if (n > 0) chunk.resize(std::min(n, POINTS_PER_CHUNK) * REGION_POINT_BYTES);
            for (std::uint32_t first = 0; good && first < n;) {
                const std::uint32_t m = std::min(n - first, POINTS_PER_CHUNK);
                good = ReadExactly(file, chunk.data(), m * REGION_POINT_BYTES);
                for (std::uint32_t k = 0; good && k < m; ++k) {
                    const std::uint8_t* at = chunk.data() + static_cast<std::size_t>(k) * REGION_POINT_BYTES;
                    clsDPoint& p = points[first + k];
                    p.x = GetDouble(at);
                    p.y = GetDouble(at + 8);
                    p.z = GetDouble(at + 16);
                    const auto precision = static_cast<std::int8_t>(at[24]);
                    p.precision = precision >= 0 && precision < PRECISION_COUNT ? precision : DEFAULT_PRECISION;
                    good = std::isfinite(p.x) && std::isfinite(p.y);
                }
                left -= static_cast<std::uint64_t>(m) * REGION_POINT_BYTES;
                first += m;
            }
        }
    } catch (const platform::sys::FileException&) {
        good = false;
    }
    if (good) good = AdoptRings(read.data(), static_cast<std::int32_t>(read.size()));
    if (!good) FreeRuns(read);
    return good;
}
