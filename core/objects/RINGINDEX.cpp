#include "core/objects/RINGINDEX.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "orbel/GEORECT.h"

namespace {

// Below this many points a plain walk is as quick as any lookup.
constexpr std::int32_t MIN_INDEXED_POINTS = 32;
// Coordinates beyond this (null ordinates among them) are left to the plain walk: the
// error bounds below assume the walk's products stay finite.
constexpr double LARGEST_INDEXED_ORDINATE = 1e150;
// Relative slack for rounding in the walk's crossing abscissa and in the row clipping: the
// two differ from exact arithmetic by a dozen ulps of the coordinates at most.
constexpr double ROUNDING_SLACK = 1e-12;
// Index entries allowed per edge of a ring; fewer rows when long edges would cross more.
constexpr double ENTRIES_PER_EDGE = 32.0;

bool Indexable(double v) { return std::isfinite(v) && std::fabs(v) <= LARGEST_INDEXED_ORDINATE; }

bool ValidPrecision(const clsDPoint& p) { return p.Precision() >= 0 && p.Precision() < PRECISION_COUNT; }

// One edge of the walk; true when it finds p on the boundary: a vertex equal to p for
// PointInPolygon, the edge within half p's step for ClassifyPointInRing (orbel's own test).
template <bool EdgesCount>
bool EdgeStep(const clsDPoint& prev, const clsDPoint& cur, const clsDPoint& p, bool& inside) {
    if constexpr (EdgesCount) {
        if (PointNearRingEdge(p, prev, cur)) return true;
    } else {
        if (cur == p) return true;
    }
    if ((p.y <= prev.y) != (p.y <= cur.y)) RingCrossingStep(prev, cur, p, inside);
    return false;
}

}  // namespace

// Rows of equal height across the ring's y range. An edge reaching into a row (grown by the
// margin) either crosses the whole grown row, a spanning edge, or ends inside it, a partial
// edge. For p in the row every spanning edge straddles p's horizontal; the x range it takes
// within the grown row, widened by the margin, tells for most of them without any
// arithmetic on p whether its crossing lies right of p and that p is not on it. Partial
// edges, and spanning ones whose range holds p.x, go through the walk's own step. The
// first and last rows reach out without end, so they hold partial edges only.
struct clsRingEdgeIndex::Ring {
    struct Span {
        double x0;
        double x1;
        std::int32_t edge;
    };
    std::int32_t first = 0;
    std::int32_t count = 0;
    bool indexed = false;
    // Largest precision step the margin covers; a coarser query point walks plainly.
    double tolerance = 0.0;
    double margin = 0.0;
    double yMin = 0.0;
    double rowHeight = 0.0;
    std::int32_t rows = 0;
    std::vector<std::int32_t> partialStart, partialEdges;
    std::vector<std::int32_t> spanStart;
    std::vector<Span> spans;
    std::vector<double> spanWidth;

    double RowLow(std::int32_t r) const {
        if (r <= 0) return -std::numeric_limits<double>::infinity();
        if (r >= rows) return std::numeric_limits<double>::infinity();
        return yMin + r * rowHeight;
    }
    std::int32_t RowOf(double y) const {
        double f = std::floor((y - yMin) / rowHeight);
        std::int32_t r = f < 0.0 ? 0 : f >= rows ? rows - 1 : static_cast<std::int32_t>(f);
        while (r > 0 && y < RowLow(r)) --r;
        while (r < rows - 1 && y >= RowLow(r + 1)) ++r;
        return r;
    }
    void Build(const clsDPoint* pts);
};

void clsRingEdgeIndex::Ring::Build(const clsDPoint* pts) {
    const std::int32_t n = count;
    if (n < MIN_INDEXED_POINTS) return;
    double scale = 0.0, yMax = -std::numeric_limits<double>::infinity(), ySpread = 0.0;
    yMin = std::numeric_limits<double>::infinity();
    int coarsest = DEFAULT_PRECISION;
    for (std::int32_t i = 0; i < n; ++i) {
        const clsDPoint& v = pts[i];
        if (!Indexable(v.x) || !Indexable(v.y) || !ValidPrecision(v)) return;
        scale = std::max({scale, std::fabs(v.x), std::fabs(v.y)});
        yMin = std::min(yMin, v.y);
        yMax = std::max(yMax, v.y);
        coarsest = std::max(coarsest, v.Precision());
        ySpread += std::fabs(v.y - pts[i == 0 ? n - 1 : i - 1].y);
    }
    tolerance = PrecisionStep[coarsest];
    margin = tolerance + ROUNDING_SLACK * (scale + 1.0);
    const double height = yMax - yMin;
    if (!(height > 0.0)) return;
    // About one row per two edges, fewer when the edges' heights add up to many rows each.
    double wanted = std::min(n / 2.0, ENTRIES_PER_EDGE * n * height / std::max(ySpread, height));
    rows = static_cast<std::int32_t>(std::clamp(wanted, 3.0, 1e6));
    rowHeight = height / rows;

    std::vector<std::vector<std::int32_t>> partial(rows);
    std::vector<std::vector<Span>> spanning(rows);
    for (std::int32_t e = 0; e < n; ++e) {
        const clsDPoint& a = pts[e == 0 ? n - 1 : e - 1];
        const clsDPoint& b = pts[e];
        const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        const std::int32_t r0 = RowOf(lo - margin), r1 = RowOf(hi + margin);
        for (std::int32_t r = r0; r <= r1; ++r) {
            const double low = RowLow(r) - margin, high = RowLow(r + 1) + margin;
            if (hi < low || lo > high) continue;
            if (!(lo < low && hi > high)) {
                partial[r].push_back(e);
                continue;
            }
            const double t0 = (low - a.y) / (b.y - a.y), t1 = (high - a.y) / (b.y - a.y);
            const double xa = a.x + (b.x - a.x) * t0, xb = a.x + (b.x - a.x) * t1;
            spanning[r].push_back({std::min(xa, xb) - margin, std::max(xa, xb) + margin, e});
        }
    }
    partialStart.assign(1, 0);
    spanStart.assign(1, 0);
    spanWidth.assign(rows, 0.0);
    for (std::int32_t r = 0; r < rows; ++r) {
        partialEdges.insert(partialEdges.end(), partial[r].begin(), partial[r].end());
        partialStart.push_back(static_cast<std::int32_t>(partialEdges.size()));
        std::sort(spanning[r].begin(), spanning[r].end(), [](const Span& u, const Span& v) { return u.x0 < v.x0; });
        for (const Span& s : spanning[r]) spanWidth[r] = std::max(spanWidth[r], s.x1 - s.x0);
        spans.insert(spans.end(), spanning[r].begin(), spanning[r].end());
        spanStart.push_back(static_cast<std::int32_t>(spans.size()));
    }
    indexed = true;
}

clsRingEdgeIndex::clsRingEdgeIndex(const clsDPoint* points, std::int32_t pointCount, const clsRingRange* rings,
                                   std::int32_t ringCount) {
    if (points && pointCount > 0) m_points.assign(points, points + pointCount);
    const std::int32_t total = static_cast<std::int32_t>(m_points.size());
    if (!rings || ringCount < 0) ringCount = 0;
    m_rings.reserve(static_cast<std::size_t>(ringCount));
    for (std::int32_t i = 0; i < ringCount; ++i) {
        m_rings.push_back(std::make_unique<Ring>());
        Ring* ring = m_rings.back().get();
        const clsRingRange& range = rings[i];
        if (!range.LiesWithin(total)) continue;
        ring->first = range.first;
        ring->count = range.count;
        ring->Build(m_points.data() + ring->first);
    }
}

clsRingEdgeIndex::~clsRingEdgeIndex() = default;

template <bool EdgesCount>
std::int32_t clsRingEdgeIndex::Walk(std::int32_t i, const clsDPoint& p) const {
    if (i < 0 || i >= RingCount()) return RING_OUTSIDE;
    const Ring& ring = *m_rings[static_cast<std::size_t>(i)];
    clsDPoint* pts = const_cast<clsDPoint*>(m_points.data()) + ring.first;
    if (!ring.indexed || !Indexable(p.x) || !Indexable(p.y) || !ValidPrecision(p) ||
        p.GetPrecisionStep() > ring.tolerance) {
        PointRun run{pts, ring.count};
        if constexpr (EdgesCount) return ::ClassifyPointInRing(&run, p);
        std::int32_t status = RING_OUTSIDE;
        ::PointInPolygon(&run, p, &status);
        return status;
    }
    const std::int32_t n = ring.count;
    const std::int32_t r = ring.RowOf(p.y);
    bool inside = false;
    for (std::int32_t k = ring.partialStart[r]; k < ring.partialStart[r + 1]; ++k) {
        const std::int32_t e = ring.partialEdges[k];
        if (EdgeStep<EdgesCount>(pts[e == 0 ? n - 1 : e - 1], pts[e], p, inside)) return RING_BOUNDARY;
    }
    const Ring::Span* begin = ring.spans.data() + ring.spanStart[r];
    const Ring::Span* end = ring.spans.data() + ring.spanStart[r + 1];
    const Ring::Span* right =
        std::upper_bound(begin, end, p.x, [](double x, const Ring::Span& s) { return x < s.x0; });
    // Wholly right of p: each crosses p's horizontal right of p.
    if ((end - right) % 2 != 0) inside = !inside;
    const double reach = p.x - ring.spanWidth[r];
    for (const Ring::Span* s = right; s != begin && (s - 1)->x0 >= reach;) {
        --s;
        if (s->x1 < p.x) continue;
        const std::int32_t e = s->edge;
        if (EdgeStep<EdgesCount>(pts[e == 0 ? n - 1 : e - 1], pts[e], p, inside)) return RING_BOUNDARY;
    }
    return inside ? RING_INSIDE : RING_OUTSIDE;
}

bool clsRingEdgeIndex::PointInPolygon(std::int32_t ring, const clsDPoint& p, std::int32_t* status) const {
    const std::int32_t answer = Walk<false>(ring, p);
    if (status) *status = answer;
    return answer == RING_INSIDE;
}

std::int32_t clsRingEdgeIndex::ClassifyPointInRing(std::int32_t ring, const clsDPoint& p) const {
    return Walk<true>(ring, p);
}
