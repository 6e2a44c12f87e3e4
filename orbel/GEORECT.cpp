#include "orbel/GEORECT.h"

#include <cmath>

#include "orbel/DRECT.h"
#include "orbel/LINE.h"

namespace {

// The same side of zero, a zero counting as not negative.
bool SameClass(double a, double b) { return (a >= 0.0) == (b >= 0.0); }

clsDPoint NullPoint() { return clsDPoint(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE); }

// The shoelace sum over every edge, the closing edge first, taken relative to the first
// point: the sum does not depend on where the origin lies, and with survey coordinates in
// microns the raw products would be so large that their rounding swamps a small ring.
double ShoelaceSum(const PointRun* run) {
    const std::int32_t n = run->count;
    if (n <= 0) return 0.0;
    const clsDPoint* p = run->points;
    const double rx = p[0].x, ry = p[0].y;
    double sum = 0.0;
    double prevX = p[n - 1].x - rx, prevY = p[n - 1].y - ry;
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = p[i].x - rx, y = p[i].y - ry;
        sum += prevX * y - prevY * x;
        prevX = x;
        prevY = y;
    }
    return sum;
}

// p within half its precision step of the segment a-b, its ends included: the distance to
// the segment's nearest point, taken relative to a so that survey coordinates keep their
// digits, at most half a step (the band's edge belongs to it, as the edge of a line's band
// does to PassesNear). Measured so, no point beyond the band is taken in: the band is not
// widened across a slanted edge, nor into a box's corners at a vertex. The box test first:
// most edges lie wholly away from p. A NaN anywhere, or an edge too long for its squared
// length, is never near.
bool NearEdge(const clsDPoint& a, const clsDPoint& b, const clsDPoint& p) {
    const double half = p.GetPrecisionStep() / 2;
    if (p.y < std::fmin(a.y, b.y) - half || p.y > std::fmax(a.y, b.y) + half) return false;
    if (p.x < std::fmin(a.x, b.x) - half || p.x > std::fmax(a.x, b.x) + half) return false;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double dx = p.x - a.x, dy = p.y - a.y;
    const double length2 = ex * ex + ey * ey;
    if (!std::isfinite(length2)) return false;
    const double along = dx * ex + dy * ey;
    if (along <= 0.0 || length2 == 0.0) return std::sqrt(dx * dx + dy * dy) <= half;
    if (along >= length2) {
        const double fx = p.x - b.x, fy = p.y - b.y;
        return std::sqrt(fx * fx + fy * fy) <= half;
    }
    return std::fabs(dx * ey - dy * ex) / std::sqrt(length2) <= half;
}

// The crossing-number walk over the run taken as closed: RING_INSIDE, RING_OUTSIDE, or
// RING_BOUNDARY as soon as p is found on the boundary. Without EdgesCount that is a vertex
// equal to p (point equality); with it, an edge (ends included) within half p's step.
template <bool EdgesCount>
std::int32_t WalkRing(const PointRun* run, const clsDPoint& p) {
    const std::int32_t n = run->count;
    if (n < 3) return RING_OUTSIDE;
    const clsDPoint* pts = run->points;
    const clsDPoint* prev = &pts[n - 1];
    bool inside = false;
    bool yPrev = p.y <= prev->y;
    for (std::int32_t i = 0; i < n; ++i) {
        const clsDPoint* cur = &pts[i];
        if constexpr (EdgesCount) {
            if (NearEdge(*prev, *cur, p)) return RING_BOUNDARY;
        } else {
            if (*cur == p) return RING_BOUNDARY;
        }
        const bool yCur = p.y <= cur->y;
        if (yPrev != yCur) RingCrossingStep(*prev, *cur, p, inside);
        yPrev = yCur;
        prev = cur;
    }
    return inside ? RING_INSIDE : RING_OUTSIDE;
}

// Walks the segment pairs of a closed run that can cross and calls visit(i, j) for each
// pair whose segments meet; visit returns false to stop. Segment k runs from p[k] to
// p[(k + 1) mod n]. Past segment i the chain is skipped while it keeps moving in x the way
// A->B does, since it cannot come back to A-B; the segment that turns back is tested.
// Where the chain carries on with equal x (A.x <= B.x) the first segments that still stand
// at B.x are tested as well, as they may touch B. The first index that breaks each chain is
// kept between steps, so a long monotone stroke is walked once, not once per segment.
template <class Visit>
void WalkCrossings(const PointRun* run, Visit visit) {
    const std::int32_t n = run->count;
    if (n < 4) return;
    const clsDPoint* p = run->points;
    auto at = [&](std::int32_t k) -> const clsDPoint& { return p[k == n ? 0 : k]; };
    // First index e > from (up to n, p[n] being p[0]) at which the chain from `from` breaks,
    // or n + 1 when it never does; per direction, valid while from < break.
    std::int32_t breakRising = -1, breakFalling = -1;
    auto firstBreak = [&](std::int32_t from, bool rising) {
        std::int32_t e = from + 1;
        for (; e <= n; ++e) {
            const bool continues = rising ? at(e).x >= at(e - 1).x : at(e).x < at(e - 1).x;
            if (!continues) break;
        }
        return e;
    };
    for (std::int32_t i = 0; i <= n - 3; ++i) {
        const clsDPoint& a = p[i];
        const clsDPoint& b = p[i + 1];
        const bool rising = a.x <= b.x;
        std::int32_t& cached = rising ? breakRising : breakFalling;
        if (cached <= i + 1) cached = firstBreak(i + 1, rising);
        const std::int32_t chainBreak = cached;
        const std::int32_t last = (i == 0) ? n - 2 : n - 1;  // segment 0 shares p[0] with the closing one
        for (std::int32_t j = i + 2; j <= last; ++j) {
            // Segment j lies wholly beyond A-B while its far end is still in the chain, and
            // so does every later one up to the break: jump to the segment that ends there.
            if (j + 1 < chainBreak && (!rising || p[j].x > b.x)) {
                j = chainBreak - 2;
                continue;
            }
            if (SegmentsIntersect(a, b, p[j], at(j + 1)) && !visit(i, j)) return;
        }
    }
}

}  // namespace

bool IntervalsOverlap(double a1, double a2, double b1, double b2) {
    if (a1 < b1 && b1 < a2) return true;
    if (a1 < b2 && b2 < a2) return true;
    if (b1 < a1 && a1 < b2) return true;
    if (b1 < a2 && a2 < b2) return true;
    return a1 == b1 && a2 == b2;
}

namespace {

// The exact sign of a sum of doubles: each term is added to an expansion, a run of
// doubles of increasing magnitude that do not overlap, whose sum is exact (two-sum keeps
// each rounding error as a term of its own); the sign is that of its largest term.
class ExactSum {
public:
    void Add(double b) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_n; ++i) {
            const double x = b + m_terms[i];
            const double bv = x - b, av = x - bv;
            const double error = (b - av) + (m_terms[i] - bv);
            if (error != 0.0) m_terms[kept++] = error;
            b = x;
        }
        if (b != 0.0) m_terms[kept++] = b;
        m_n = kept;
    }
    // a·b, exactly, as two terms.
    void AddProduct(double a, double b) {
        const double x = a * b;
        Add(std::fma(a, b, -x));
        Add(x);
    }
    int Sign() const { return m_n == 0 ? 0 : (m_terms[m_n - 1] > 0.0 ? 1 : -1); }

private:
    double m_terms[16] = {};  // eight products of two terms each
    std::size_t m_n = 0;
};

// a - b exactly, as hi + lo.
void DifferenceOf(double a, double b, double& hi, double& lo) {
    hi = a - b;
    const double bv = a - hi, av = hi + bv;
    lo = (a - av) + (bv - b);
}

// Which side of the line p-q point r lies on: 1 left, -1 right, 0 on it (or p = q), the
// sign of (q - p) x (r - p) taken exactly. Survey coordinates in microns lie so far from
// the origin that the rounded products decide wrongly for points that are nearly in a
// line; a product of the rounded differences decides only when it is safely clear of
// zero, the rest is summed without rounding.
int Orientation(const clsDPoint& p, const clsDPoint& q, const clsDPoint& r) {
    const double left = (q.x - p.x) * (r.y - p.y), right = (q.y - p.y) * (r.x - p.x);
    const double det = left - right;
    // The bound of the rounding of det's own evaluation (3 + 16 eps) eps.
    constexpr double EPS = 1.1102230246251565e-16;
    const double bound = (3.0 + 16.0 * EPS) * EPS * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    if (!std::isfinite(det)) return 0;
    double ux, uxl, uy, uyl, vx, vxl, vy, vyl;
    DifferenceOf(q.x, p.x, ux, uxl);
    DifferenceOf(q.y, p.y, uy, uyl);
    DifferenceOf(r.x, p.x, vx, vxl);
    DifferenceOf(r.y, p.y, vy, vyl);
    ExactSum sum;
    for (const double a : {ux, uxl})
        for (const double b : {vy, vyl}) sum.AddProduct(a, b);
    for (const double a : {uy, uyl})
        for (const double b : {vx, vxl}) sum.AddProduct(-a, b);
    return sum.Sign();
}

// The line through a and b as la·x + lb·y + lc = 0, la = a.y - b.y and lb = b.x - a.x, with
// the squared length d of that normal (0 when a and b are the same point).
struct NormalForm {
    double la, lb, lc, d;
};

NormalForm NormalThrough(const clsDPoint& a, const clsDPoint& b) {
    const double la = a.y - b.y, lb = b.x - a.x;
    return {la, lb, -(la * b.x + lb * b.y), la * la + lb * lb};
}

}  // namespace

bool SegmentsIntersect(const clsDPoint& a1, const clsDPoint& a2, const clsDPoint& b1, const clsDPoint& b2) {
    // A point on the other's line touches; both on it is collinear overlap (or a segment
    // of no length), which does not count.
    const int s1 = Orientation(a1, a2, b1), s2 = Orientation(a1, a2, b2);
    if (s1 * s2 > 0 || (s1 == 0 && s2 == 0)) return false;
    const int s3 = Orientation(b1, b2, a1), s4 = Orientation(b1, b2, a2);
    return !(s3 * s4 > 0 || (s3 == 0 && s4 == 0));
}

bool PointsCollinear(const clsDPoint& p1, const clsDPoint& p2, const clsDPoint& p3) {
    const double d12 = p1.Distance(p2), d23 = p2.Distance(p3), d31 = p3.Distance(p1);
    if (d12 == 0.0 && d23 == 0.0 && d31 == 0.0) return true;
    double largest = d12, others = d23 + d31;
    if (d23 > largest) largest = d23, others = d12 + d31;
    if (d31 > largest) largest = d31, others = d12 + d23;
    return std::fabs(largest / others - 1.0) < 5e-05;
}

bool PointInQuadrilateral(const clsDPoint& p, const clsDPoint corners[4]) {
    const clsDPoint w0 = corners[0] - p, w1 = corners[1] - p, w2 = corners[2] - p, w3 = corners[3] - p;
    const double s1 = w1.x * w0.y - w0.x * w1.y;
    const double s2 = w2.x * w3.y - w3.x * w2.y;
    if (SameClass(s1, s2)) return false;
    const double t1 = w2.x * w1.y - w1.x * w2.y;
    const double t2 = w3.x * w0.y - w0.x * w3.y;
    return !SameClass(t1, t2);
}

bool PointOnSegment(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b) {
    if (p == a || p == b) return true;
    const double s = p.GetPrecisionStep();
    const clsDPoint ends[2] = {a, b};
    Rectangle box(ends, 2);
    box.Inflate(s, s);
    if (!box.Contains(p)) return false;
    const double d1 = p.Distance(b), d2 = p.Distance(a), d3 = a.Distance(b);
    double c = (d1 * d1 - d2 * d2 - d3 * d3) / (-2.0 * d2 * d3);
    if (std::isnan(c)) c = -1.0;
    if (c < -1.0) c = -1.0;
    if (c > 1.0) c = 1.0;
    const double h = std::sin(std::acos(c)) * d2;
    return h < s;
}

clsDPoint* PerpendicularFoot(clsDPoint* out, const clsDPoint& p, const clsDPoint& a, const clsDPoint& b) {
    const auto [la, lb, lc, d] = NormalThrough(a, b);
    if (d == 0.0) {
        *out = a;
        return out;
    }
    const double e = la * p.y - lb * p.x;
    *out = clsDPoint(-(lc * la + e * lb) / d, (e * la - lc * lb) / d);
    return out;
}

double PointDist(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b) {
    const auto [la, lb, lc, d] = NormalThrough(a, b);
    if (d == 0.0) return p.Distance(a);
    clsDPoint foot;
    PerpendicularFoot(&foot, p, a, b);
    foot.SetPrecision(p.Precision());
    if (!PointOnSegment(foot, a, b)) return NOT_BESIDE_SEGMENT;
    return std::fabs(lb * p.y + la * p.x + lc) / std::sqrt(d);
}

std::int32_t GreatestCommonDivisor(std::int32_t a, std::int32_t b) {
    if (a == b) return a;
    // On magnitudes: remainders of mixed signs never shrink, so Euclid on the signed values
    // would not end. A result of 2^31 wraps to INT32_MIN.
    auto magnitude = [](std::int32_t v) {
        return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    };
    std::uint32_t x = magnitude(a), y = magnitude(b);
    while (x != y && x != 0 && y != 0) {
        if (x > y) x %= y;
        else y %= x;
    }
    return static_cast<std::int32_t>(x == 0 ? y : x);
}

double RingArea(const PointRun* run) { return std::fabs(ShoelaceSum(run)) / 2; }

bool IsRingClockwise(const PointRun* run) { return ShoelaceSum(run) < 0.0; }

double RingPerimeter(const PointRun* run) {
    const std::int32_t n = run->count;
    double sum = 0.0;
    for (std::int32_t i = 0; i < n; ++i) sum += run->points[i].Distance(run->points[(i + 1) % n]);
    return sum;
}

clsDPoint* PolygonCentroid(clsDPoint* out, const PointRun* run) {
    const std::int32_t n = run->count;
    const clsDPoint* p = run->points;
    if (n <= 0) {
        *out = NullPoint();
        return out;
    }
    if (n == 1) {
        *out = p[0];
        return out;
    }
    if (n == 2) {
        *out = p[0].Interpolate(p[1], 0.5);
        return out;
    }
    // Relative to the lower-left corner the products stay small for coordinates in microns.
    const clsDPoint r = Rectangle(p, n).Origin();
    double area = 0.0, sx = 0.0, sy = 0.0;
    std::int32_t j = n - 1;
    for (std::int32_t i = 0; i < n; j = i++) {
        const double ux = p[j].x - r.x, uy = p[j].y - r.y;
        const double vx = p[i].x - r.x, vy = p[i].y - r.y;
        const double k = ux * vy - vx * uy;
        area += k;
        sx += (ux + vx) * k;
        sy += (uy + vy) * k;
    }
    if (area == 0.0) {
        *out = NullPoint();
        return out;
    }
    *out = clsDPoint(r.x + sx / (3 * area), r.y + sy / (3 * area));
    return out;
}

bool PointInPolygon(const PointRun* run, const clsDPoint& p, std::int32_t* status) {
    const std::int32_t answer = WalkRing<false>(run, p);
    if (status) *status = answer;
    return answer == RING_INSIDE;
}

std::int32_t ClassifyPointInRing(const PointRun* run, const clsDPoint& p) { return WalkRing<true>(run, p); }

bool PointNearRingEdge(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b) { return NearEdge(a, b, p); }

std::int16_t CountSelfIntersections(const PointRun* run) {
    std::int16_t count = 0;
    WalkCrossings(run, [&](std::int32_t, std::int32_t) { return ++count < INT16_MAX; });
    return count;
}

namespace {

// Of the crossings, the one whose segments i < j lie furthest apart along the run, passing
// by crossing segments whose lines are too near parallel to place a point. False for none.
bool WidestCrossing(const PointRun* run, std::int32_t* bestI, std::int32_t* bestJ, clsDPoint* cross) {
    const std::int32_t n = run->count;
    const clsDPoint* p = run->points;
    *bestI = *bestJ = -1;
    WalkCrossings(run, [&](std::int32_t i, std::int32_t j) {
        if (*bestI < 0 || j - i > *bestJ - *bestI) {
            clsDPoint meet;
            if (clsLine(p[i], p[i + 1]).Intersect(clsLine(p[j], p[(j + 1) % n]), &meet)) {
                *bestI = i;
                *bestJ = j;
                *cross = clsDPoint(meet.x, meet.y);
            }
        }
        return true;
    });
    return *bestI >= 0;
}

}  // namespace

bool CutSelfLoop(PointRun* run) {
    const std::int16_t k = CountSelfIntersections(run);
    if (k == 0) return true;
    if (k >= 4) return false;
    const std::int32_t n = run->count;
    clsDPoint* p = run->points;
    std::int32_t i = -1, j = -1;
    clsDPoint cross;
    if (!WidestCrossing(run, &i, &j, &cross)) return false;
    const std::int32_t q = n / 4;
    if (k == 1 && i > n - q) {
        // A curl at the end: the run stops before it.
        run->count = i - 1;
        return true;
    }
    if (k == 1 && j < q) {
        // A curl at the start: the run begins at the crossing and goes on along segment j.
        p[0] = cross;
        for (std::int32_t from = j + 1, to = 1; from < n; ++from, ++to) p[to] = p[from];
        run->count = n - j;
        return true;
    }
    // Keep the loop: the crossing, then the points from the end of segment i to the start of
    // segment j, which closes back onto the crossing.
    p[0] = cross;
    for (std::int32_t from = i + 1, to = 1; from <= j; ++from, ++to) p[to] = p[from];
    run->count = j - i + 1;
    return true;
}
