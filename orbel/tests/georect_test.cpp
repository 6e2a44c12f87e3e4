#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/GEORECT.h"
#include "orbel/LINE.h"
#include "orbel/tests/orbel_testing.h"

namespace {

// The 10 mm square, counter-clockwise.
std::vector<clsDPoint> Square() { return {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}; }

// Offsets at which the ring tables run again: survey coordinates in microns lie far from the
// origin. A point moves by (offset, 2 offset).
constexpr double RING_OFFSETS[] = {0.0, 1e7, 5e11};

clsDPoint Shifted(const clsDPoint& p, double offset) { return clsDPoint(p.x + offset, p.y + 2 * offset); }

std::vector<clsDPoint> Shifted(const std::vector<clsDPoint>& ring, double offset) {
    std::vector<clsDPoint> out;
    for (const auto& p : ring) out.push_back(Shifted(p, offset));
    return out;
}

// Every pair of segments of a closed run that do not share a point, tested one by one.
int BruteForceCrossings(const std::vector<clsDPoint>& p) {
    const int n = static_cast<int>(p.size());
    int count = 0;
    for (int i = 0; i + 3 <= n; ++i)
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            count += SegmentsIntersect(p[i], p[i + 1], p[j], p[(j + 1) % n]);
        }
    return count;
}

}  // namespace

// ---------------------------------------------------------------- points and intervals

TEST(PointArray, IntervalsOverlap) {
    struct Case { double a1, a2, b1, b2; bool overlap; };
    const Case cases[] = {
        {0, 10, 10, 20, false}, {0, 10, -10, 0, false}, {0, 10, 20, 30, false},
        {0, 10, 0, 10, true},   {0, 10, 5, 20, true},   {0, 10, -5, 5, true},
        {0, 10, 2, 3, true},    {2, 3, 0, 10, true},    {0, 10, 0, 20, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntervalsOverlap(c.a1, c.a2, c.b1, c.b2), c.overlap) << c.a1 << " " << c.a2 << " " << c.b1 << " " << c.b2;
}

TEST(PointArray, PointsCollinear) {
    struct Case { clsDPoint a, b, c; bool collinear; const char* what; };
    const Case cases[] = {
        {{0, 0}, {5000, 5000}, {10000, 10000}, true, "on a line"},
        {{0, 0}, {10000, 10000}, {5000, 5000}, true, "middle point last"},
        {{0, 0}, {5000, 5001}, {10000, 10000}, true, "within the relative tolerance"},
        {{0, 0}, {5000, 1000}, {10000, 0}, false, "a flat triangle"},
        {{1, 1}, {1, 1}, {7000, -3000}, true, "two equal points"},
        {{4, 4}, {4, 4}, {4, 4}, true, "all equal"},
    };
    for (const auto& c : cases) EXPECT_EQ(PointsCollinear(c.a, c.b, c.c), c.collinear) << c.what;
}

TEST(PointArray, PointInQuadrilateral) {
    const clsDPoint square[4] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    const clsDPoint clockwise[4] = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}};
    const clsDPoint diamond[4] = {{5000, 0}, {10000, 5000}, {5000, 10000}, {0, 5000}};
    EXPECT_TRUE(PointInQuadrilateral(clsDPoint(5000, 5000), square));
    EXPECT_TRUE(PointInQuadrilateral(clsDPoint(9000, 1000), clockwise));
    EXPECT_FALSE(PointInQuadrilateral(clsDPoint(20000, 5000), square));
    EXPECT_FALSE(PointInQuadrilateral(clsDPoint(5000, -1), square));
    EXPECT_TRUE(PointInQuadrilateral(clsDPoint(5000, 5000), diamond));
    EXPECT_FALSE(PointInQuadrilateral(clsDPoint(1000, 1000), diamond));
}

TEST(PointArray, PointOnSegmentWithinThePointsStep) {
    const clsDPoint a(0, 0), b(10000, 0);
    struct Case { clsDPoint p; bool on; const char* what; };
    const Case cases[] = {
        {{5000, 999}, true, "999 off"},           {{5000, 1001}, false, "1001 off"},
        {{10900, 0}, true, "in the grown box"},   {{11001, 0}, false, "beyond the grown box"},
        {{0, 0}, true, "an end"},                 {{5000, 5000, NUL, 4}, true, "a coarse point"},
    };
    for (const auto& c : cases) EXPECT_EQ(PointOnSegment(c.p, a, b), c.on) << c.what;
    // Coinciding ends: the grown box decides.
    EXPECT_TRUE(PointOnSegment(clsDPoint(900, 900), a, a));
    EXPECT_FALSE(PointOnSegment(clsDPoint(1100, 0), a, a));
}

TEST(PointArray, PerpendicularFootAndPointDist) {
    clsDPoint foot(1, 1, 1, 1);
    EXPECT_EQ(PerpendicularFoot(&foot, clsDPoint(3000, 4000, 9, 6), clsDPoint(0, 0), clsDPoint(10000, 0)), &foot);
    ExpectSamePoint(foot, 3000, 0, NUL, 3);
    PerpendicularFoot(&foot, clsDPoint(20000, 5000), clsDPoint(0, 0), clsDPoint(10000, 0));  // not clamped
    ExpectSamePoint(foot, 20000, 0, NUL, 3);
    PerpendicularFoot(&foot, clsDPoint(0, 10000), clsDPoint(0, 0), clsDPoint(10000, 10000));
    ExpectNearPoint(foot, 5000, 5000, 1e-9);
    PerpendicularFoot(&foot, clsDPoint(3, 4), clsDPoint(7, 8, 9, 5), clsDPoint(7, 8));  // a copy of A
    ExpectSamePoint(foot, 7, 8, 9, 5);

    const clsDPoint a(0, 0), b(10000, 0);
    EXPECT_DOUBLE_EQ(PointDist(clsDPoint(3000, 4000), a, b), 4000);
    EXPECT_DOUBLE_EQ(PointDist(clsDPoint(3000, -4000), a, b), 4000);
    EXPECT_DOUBLE_EQ(PointDist(clsDPoint(10500, 3000), a, b), 3000);  // foot within a step of B
    EXPECT_EQ(PointDist(clsDPoint(20000, 5000), a, b), std::numeric_limits<double>::max());
    EXPECT_EQ(NOT_BESIDE_SEGMENT, std::numeric_limits<double>::max());
    EXPECT_DOUBLE_EQ(PointDist(clsDPoint(3000, 4000), a, a), 5000);
}

TEST(PointArray, GreatestCommonDivisor) {
    struct Case { std::int32_t a, b, gcd; };
    const Case cases[] = {
        {12, 18, 6}, {18, 12, 6}, {7, 7, 7}, {0, 5, 5}, {5, 0, 5}, {0, 0, 0}, {17, 5, 1},
        {2147483647, 2147483646, 1},
        // Negative values are taken by magnitude rather than looping for ever.
        {-4, 6, 2}, {-12, -18, 6}, {-4, 0, 4},
        // A number with itself is that number, its sign kept.
        {-7, -7, -7}, {INT32_MIN, INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(GreatestCommonDivisor(c.a, c.b), c.gcd) << c.a << " " << c.b;
}

// ---------------------------------------------------------------- ring measures

TEST(Ring, AreaOrientationPerimeterAndCentroidOfASquare) {
    auto ccw = Square();
    std::vector<clsDPoint> cw(ccw.rbegin(), ccw.rend());
    for (auto* ring : {&ccw, &cw}) {
        const PointRun run = RunOf(*ring);
        const bool clockwise = ring == &cw;
        EXPECT_DOUBLE_EQ(RingArea(&run), 1e8);
        EXPECT_EQ(IsRingClockwise(&run), clockwise);
        EXPECT_DOUBLE_EQ(RingPerimeter(&run), 40000);
        clsDPoint c;
        EXPECT_EQ(PolygonCentroid(&c, &run), &c);
        ExpectSamePoint(c, 5000, 5000, NUL, 3, clockwise ? "clockwise" : "counter-clockwise");
    }
}

TEST(Ring, DegenerateRuns) {
    const PointRun empty{nullptr, 0};  // never read
    EXPECT_EQ(RingArea(&empty), 0);
    EXPECT_FALSE(IsRingClockwise(&empty));
    EXPECT_EQ(RingPerimeter(&empty), 0);
    clsDPoint c(1, 2, 3, 5);
    PolygonCentroid(&c, &empty);
    ExpectSamePoint(c, NUL, NUL, NUL, 3, "no points");

    std::vector<clsDPoint> one = {{7, 8, 9, 5}};
    PointRun run = RunOf(one);
    PolygonCentroid(&c, &run);
    ExpectSamePoint(c, 7, 8, 9, 5, "one point");

    std::vector<clsDPoint> two = {{0, 0, NUL, 2}, {10, 20, 4, 3}};
    run = RunOf(two);
    PolygonCentroid(&c, &run);
    ExpectSamePoint(c, 5, 10, NUL, 2, "midpoint keeps the null z");
    EXPECT_EQ(RingArea(&run), 0);

    std::vector<clsDPoint> line = {{0, 0}, {5000, 5000}, {10000, 10000}};
    run = RunOf(line);
    PolygonCentroid(&c, &run);
    ExpectSamePoint(c, NUL, NUL, NUL, 3, "collinear");
}

// Far from the origin too the area keeps every digit, so that a corner moved by a few
// microns still shows.
TEST(Ring, AreaAndOrientationStayExactFarFromTheOrigin) {
    struct Case { std::vector<clsDPoint> ring; double area; bool clockwise; const char* what; };
    const Case cases[] = {
        {{{0, 0}, {1e6, 0}, {1e6, 1e6}, {0, 1e6}}, 1e12, false, "1 m square"},
        {{{0, 0}, {1e6, 0}, {1e6 + 12, 1e6}, {0, 1e6}}, 1e12 + 6e6, false, "a corner 12 um further out"},
        {{{0, 1e6}, {1e6 - 12, 1e6}, {1e6, 0}, {0, 0}}, 1e12 - 6e6, true, "clockwise, a corner 12 um in"},
        {{{0, 0}, {1e6, 1}, {0, 2}}, 1e6, false, "a sliver 2 um wide"},
    };
    for (const double offset : RING_OFFSETS) {
        for (const auto& c : cases) {
            auto ring = Shifted(c.ring, offset);
            const PointRun run = RunOf(ring);
            EXPECT_EQ(RingArea(&run), c.area) << c.what << " at " << offset;
            EXPECT_EQ(IsRingClockwise(&run), c.clockwise) << c.what << " at " << offset;
        }
    }
}

TEST(Ring, CentroidFarFromTheOriginStaysExact) {
    // 500 km east, 600 km north: products relative to the corner stay small.
    std::vector<clsDPoint> triangle = {{5e11, 6e11}, {5e11 + 3e6, 6e11}, {5e11, 6e11 + 3e6}};
    const PointRun run = RunOf(triangle);
    clsDPoint c;
    PolygonCentroid(&c, &run);
    ExpectNearPoint(c, 5e11 + 1e6, 6e11 + 1e6, 1e-3);
}

// ---------------------------------------------------------------- containment

TEST(Ring, PointInPolygonCrossingRule) {
    auto square = Square();
    struct Case { clsDPoint p; bool inside; std::int32_t status; const char* what; };
    const Case cases[] = {
        {{5000, 5000}, true, RING_INSIDE, "interior"},
        {{15000, 5000}, false, RING_OUTSIDE, "exterior"},
        {{5000, -3000}, false, RING_OUTSIDE, "below"},
        {{0, 0}, false, RING_BOUNDARY, "vertex"},
        {{10400, 10300}, false, RING_BOUNDARY, "vertex within precision"},
        {{0, 5000}, false, RING_OUTSIDE, "left edge"},
        {{10000, 5000}, true, RING_INSIDE, "right edge"},
    };
    for (const double offset : RING_OFFSETS) {
        auto ring = Shifted(square, offset);
        const PointRun run = RunOf(ring);
        for (const auto& c : cases) {
            const clsDPoint p = Shifted(c.p, offset);
            std::int32_t status = -1;
            EXPECT_EQ(PointInPolygon(&run, p, &status), c.inside) << c.what << " at " << offset;
            EXPECT_EQ(status, c.status) << c.what << " at " << offset;
            EXPECT_EQ(PointInPolygon(&run, p), c.inside) << c.what << " at " << offset;
        }
    }
    std::int32_t status = -1;
    const PointRun two{square.data(), 2};
    EXPECT_FALSE(PointInPolygon(&two, clsDPoint(0, 0), &status));
    EXPECT_EQ(status, RING_OUTSIDE);
}

TEST(Ring, ClassifyPointInRingGivesInsideOutsideAndBoundary) {
    auto square = Square();
    // An L with a notch at the top right, and a triangle with a slanted edge.
    std::vector<clsDPoint> ell = {{0, 0}, {20000, 0}, {20000, 10000}, {10000, 10000}, {10000, 20000}, {0, 20000}};
    std::vector<clsDPoint> triangle = {{0, 0}, {20000, 0}, {0, 10000}};
    // A 1 m square whose bottom edge rises 10 um: points far along that edge's line are not on it.
    std::vector<clsDPoint> tilted = {{0, 0}, {1e6, 10}, {1e6, 1e6}, {0, 1e6}};
    struct Case { std::vector<clsDPoint>* ring; clsDPoint p; std::int32_t answer; const char* what; };
    const Case cases[] = {
        {&square, {5000, 5000}, 0, "interior"},
        {&square, {15000, 5000}, 1, "right of it"},
        {&square, {5000, -3000}, 1, "below"},
        {&square, {0, 5000}, 2, "left edge"},
        {&square, {10000, 5000}, 2, "right edge"},
        {&square, {5000, 0}, 2, "bottom edge"},
        {&square, {5000, 10000}, 2, "top edge"},
        {&square, {0, 0}, 2, "vertex"},
        {&square, {10000, 10000}, 2, "top right vertex"},
        {&square, {10400, 5000}, 2, "within half a step of an edge"},
        {&square, {10600, 5000}, 1, "beyond half a step"},
        {&square, {9400, 5000}, 0, "inside beyond half a step"},
        {&square, {5000, 10400}, 2, "near the top edge"},
        {&square, {5000, 10600}, 1, "above the top edge"},
        {&ell, {15000, 15000}, 1, "in the notch"},
        {&ell, {15000, 5000}, 0, "in the foot"},
        {&ell, {10000, 15000}, 2, "on the inner edge"},
        {&ell, {15000, 10000}, 2, "on the inner horizontal edge"},
        {&triangle, {10000, 5000}, 2, "on the slanted edge"},
        {&triangle, {10400, 5000}, 2, "near the slanted edge"},
        {&triangle, {8000, 5000}, 0, "under the slanted edge"},
        {&triangle, {12000, 5000}, 1, "over the slanted edge"},
        {&tilted, {5e5, 5}, 2, "on the nearly level edge"},
        {&tilted, {5e5, 600}, 0, "just above the nearly level edge"},
        {&tilted, {5e7, 5}, 1, "49 m beyond the nearly level edge, on its line"},
    };
    for (const double offset : RING_OFFSETS) {
        for (const auto& c : cases) {
            auto ring = Shifted(*c.ring, offset);
            const PointRun run = RunOf(ring);
            EXPECT_EQ(ClassifyPointInRing(&run, Shifted(c.p, offset)), c.answer) << c.what << " at " << offset;
        }
    }
    const PointRun two{square.data(), 2};
    EXPECT_EQ(ClassifyPointInRing(&two, clsDPoint(5000, 0)), 1);
}

// A point is on the boundary when it lies within half its precision step of the ring: just
// inside the half step it is, just beyond it is not, whichever way it lies from an edge, a
// corner or the end of an edge's line, at fine and coarse steps and far from the origin.
TEST(Ring, ClassifyPointInRingBoundaryEndsHalfAStepOff) {
    const double diagonal = 1 / std::sqrt(2.0);
    // Offsets in steps from a place on the ring, and the answer away from the boundary.
    struct Case {
        const char* what;
        double x, y;     // the place, in steps (square 0..1000, triangle 0..1000 with its slant)
        double dx, dy;   // the direction away from it
        std::int32_t beyond;
    };
    const Case cases[] = {
        {"out from an edge", 500, 0, 0, -1, RING_OUTSIDE},
        {"in from an edge", 500, 0, 0, 1, RING_INSIDE},
        {"out from a corner, diagonally", 0, 0, -diagonal, -diagonal, RING_OUTSIDE},
        {"out from a corner along the edge's line", 0, 0, -1, 0, RING_OUTSIDE},
        {"out from the top right corner", 1000, 1000, diagonal, diagonal, RING_OUTSIDE},
        {"out from a slanted edge", 500, 500, diagonal, diagonal, RING_OUTSIDE},
        {"in from a slanted edge", 500, 500, -diagonal, -diagonal, RING_INSIDE},
        {"out from the slant's corner", 1000, 0, 1, -0.5, RING_OUTSIDE},
    };
    for (int precision : {0, 3, 5}) {
        const double step = PrecisionStep[precision];
        for (const double offset : RING_OFFSETS) {
            std::vector<clsDPoint> square = Shifted(
                std::vector<clsDPoint>{{0, 0}, {1000 * step, 0}, {1000 * step, 1000 * step}, {0, 1000 * step}}, offset);
            std::vector<clsDPoint> triangle =
                Shifted(std::vector<clsDPoint>{{0, 0}, {1000 * step, 0}, {0, 1000 * step}}, offset);
            for (const Case& c : cases) {
                const bool slanted = std::string(c.what).find("slant") != std::string::npos;
                std::vector<clsDPoint>& ring = slanted ? triangle : square;
                const PointRun run = RunOf(ring);
                const double norm = std::hypot(c.dx, c.dy);
                std::vector<std::pair<double, std::int32_t>> distances = {
                    {0.0, RING_BOUNDARY}, {0.25, RING_BOUNDARY}, {0.499, RING_BOUNDARY},
                    {0.501, c.beyond},    {0.999, c.beyond},     {1.5, c.beyond}};
                // Half a step and a whole one exactly, where the offset is exact: along an axis.
                if (c.dx == 0 || c.dy == 0) {
                    distances.push_back({0.5, RING_BOUNDARY});
                    distances.push_back({1.0, c.beyond});
                }
                for (const auto& [distance, answer] : distances) {
                    const clsDPoint on = Shifted(clsDPoint(c.x * step, c.y * step), offset);
                    const clsDPoint p(on.x + c.dx / norm * distance * step, on.y + c.dy / norm * distance * step,
                                      UNASSIGNED_DOUBLE, precision);
                    EXPECT_EQ(ClassifyPointInRing(&run, p), answer)
                        << c.what << ", " << distance << " steps, precision " << precision << ", offset " << offset;
                }
            }
        }
    }
    // Within half a step in x and in y of a corner, but 0.57 steps away: not on the ring.
    auto square = Square();
    const PointRun run = RunOf(square);
    EXPECT_EQ(ClassifyPointInRing(&run, clsDPoint(-400, -400)), RING_OUTSIDE);
    EXPECT_EQ(ClassifyPointInRing(&run, clsDPoint(10400, 10400)), RING_OUTSIDE);
    EXPECT_EQ(ClassifyPointInRing(&run, clsDPoint(-300, -300)), RING_BOUNDARY);
}

// ---------------------------------------------------------------- self-crossings

TEST(SelfCrossing, CountsOfSimpleCases) {
    std::vector<clsDPoint> bowTie = {{0, 0}, {10000, 10000}, {0, 10000}, {10000, 0}};
    auto square = Square();
    PointRun run = RunOf(bowTie);
    EXPECT_EQ(CountSelfIntersections(&run), 1);
    run = RunOf(square);
    EXPECT_EQ(CountSelfIntersections(&run), 0);
    run.count = 3;
    EXPECT_EQ(CountSelfIntersections(&run), 0);
}

// The segment that ends where the chain first turns back in x is tested too, as is one
// that stands at B's x and touches B.
TEST(SelfCrossing, TheSegmentThatTurnsBackIsCounted) {
    std::vector<clsDPoint> turning = {{0, 0}, {10000, 0}, {11000, 10000}, {5000, -10000}, {-5000, -10000}};
    PointRun run = RunOf(turning);
    EXPECT_EQ(CountSelfIntersections(&run), 1);
    std::vector<clsDPoint> folding = {{0, 0},      {10000, 0},     {10000, 5000}, {10000, -5000},
                                      {20000, -5000}, {20000, 8000}, {0, 8000}};
    run = RunOf(folding);
    EXPECT_EQ(CountSelfIntersections(&run), 1);
}

// Random rings, tangled and monotone: the count equals a plain pairwise count, and a ring
// is free of crossings exactly when GEOS finds it simple.
TEST(SelfCrossing, CountMatchesPairwiseTestAndGeosSimplicity) {
    GEOSContextHandle_t geos = GEOS_init_r();
    std::mt19937 random(1104);
    std::uniform_real_distribution<double> coordinate(0, 1e6), step(-300, 1000), wobble(-2000, 2000);
    std::uniform_int_distribution<int> size(4, 30);
    int simple = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int n = size(random);
        std::vector<clsDPoint> ring;
        double x = 0;
        for (int k = 0; k < n; ++k) {
            if (trial % 2) ring.emplace_back(coordinate(random), coordinate(random));
            else ring.emplace_back(x += step(random), wobble(random));  // mostly moving east
        }
        const PointRun run = RunOf(ring);
        const int count = CountSelfIntersections(&run);
        ASSERT_EQ(count, BruteForceCrossings(ring)) << "trial " << trial;

        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, n + 1, 2);
        for (int k = 0; k <= n; ++k) GEOSCoordSeq_setXY_r(geos, seq, k, ring[k % n].x, ring[k % n].y);
        GEOSGeometry* line = GEOSGeom_createLineString_r(geos, seq);
        const char isSimple = GEOSisSimple_r(geos, line);
        ASSERT_NE(isSimple, 2);
        EXPECT_EQ(count == 0, isSimple == 1) << "trial " << trial;
        simple += isSimple == 1;
        GEOSGeom_destroy_r(geos, line);
    }
    EXPECT_GT(simple, 10);  // both kinds were seen
    EXPECT_LT(simple, 290);
    GEOS_finish_r(geos);
}

// Every pair of a star of 307 points crosses: 46664 pairs, more than 16 bits hold. The
// count stops at its largest value instead of wrapping, and the cut refuses.
TEST(SelfCrossing, CountSaturatesInsteadOfWrapping) {
    const int n = 307;
    std::vector<clsDPoint> star;
    for (int k = 0; k < n; ++k) {
        const double a = TWO_PI * ((k * 153) % n) / n;
        star.emplace_back(1e7 * std::cos(a), 1e7 * std::sin(a));
    }
    const auto before = star;
    PointRun run = RunOf(star);
    EXPECT_EQ(CountSelfIntersections(&run), INT16_MAX);
    EXPECT_FALSE(CutSelfLoop(&run));
    EXPECT_EQ(run.count, n);
    for (int k = 0; k < n; ++k) ASSERT_EQ(star[k].x, before[k].x);
}

// Strokes of 40000 points eastwards that step up from y = 0 to 2 mm at point m; the closing
// segment crosses the step once, and the indexes involved pass 32767.
TEST(SelfCrossing, LongRunsUseFullWidthIndexes) {
    const int n = 40000;
    auto stroke = [n](int m) {
        std::vector<clsDPoint> points;
        for (int k = 0; k < n; ++k) points.emplace_back(k * 1000.0, k >= m ? 2000.0 : 0.0);
        return points;
    };
    // A step in the last quarter: the crossing (segment 34999 with the closing one) lies
    // near the end, so the run stops before it.
    auto late = stroke(35000);
    PointRun run = RunOf(late);
    EXPECT_EQ(CountSelfIntersections(&run), 1);
    EXPECT_TRUE(CutSelfLoop(&run));
    EXPECT_EQ(run.count, 34998);
    EXPECT_EQ(CountSelfIntersections(&run), 0);

    // A step half way: the loop from the crossing over the step to point 39999 is kept.
    const int m = 20000;
    auto middle = stroke(m);
    run = RunOf(middle);
    EXPECT_EQ(CountSelfIntersections(&run), 1);
    const double t = (m - 1.0) / (n - 2.0);
    EXPECT_TRUE(CutSelfLoop(&run));
    ASSERT_EQ(run.count, n - m + 1);
    ExpectNearPoint(middle[0], (m - 1) * 1000.0 + 1000 * t, 2000 * t, 1e-6, "crossing");
    ExpectSamePoint(middle[1], m * 1000.0, 2000, NUL, 3, "top of the step");
    ExpectSamePoint(middle[run.count - 1], (n - 1) * 1000.0, 2000, NUL, 3, "last");
    EXPECT_EQ(CountSelfIntersections(&run), 0);
}

// ---------------------------------------------------------------- cutting loops

TEST(CutSelfLoop, LeavesSimpleAndTangledRunsAlone) {
    auto square = Square();
    PointRun run = RunOf(square);
    EXPECT_TRUE(CutSelfLoop(&run));
    EXPECT_EQ(run.count, 4);
    EXPECT_EQ(square[0].x, 0);

    std::vector<clsDPoint> star;  // {7/3}: 14 crossings
    for (int k = 0; k < 7; ++k) {
        const double a = TWO_PI * ((k * 3) % 7) / 7;
        star.emplace_back(1e6 * std::cos(a), 1e6 * std::sin(a));
    }
    const auto before = star;
    run = RunOf(star);
    EXPECT_GE(CountSelfIntersections(&run), 4);
    EXPECT_FALSE(CutSelfLoop(&run));
    EXPECT_EQ(run.count, 7);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(star[k].y, before[k].y);
}

TEST(CutSelfLoop, KeepsTheLoopBetweenTheCrossingSegments) {
    std::vector<clsDPoint> bowTie = {{0, 0}, {10000, 10000}, {0, 10000}, {10000, 0}};
    PointRun run = RunOf(bowTie);
    EXPECT_TRUE(CutSelfLoop(&run));
    ASSERT_EQ(run.count, 3);  // the crossing and the two corners of the loop
    ExpectNearPoint(bowTie[0], 5000, 5000, 1e-9);
    EXPECT_EQ(bowTie[0].z, NUL);
    ExpectSamePoint(bowTie[1], 10000, 10000, NUL, 3);
    ExpectSamePoint(bowTie[2], 0, 10000, NUL, 3);
    EXPECT_EQ(CountSelfIntersections(&run), 0);
    EXPECT_DOUBLE_EQ(RingArea(&run), 25e6);
}

// A 40 mm outline of 20 points with a small curl near one end of the stroke.
TEST(CutSelfLoop, DropsACurlAtTheEndOrAtTheStart) {
    std::vector<clsDPoint> endCurl = {
        {0, 0},         {10000, 0},     {20000, 0},     {30000, 0},     {40000, 0},
        {40000, 10000}, {40000, 20000}, {40000, 30000}, {40000, 40000}, {30000, 40000},
        {20000, 40000}, {10000, 40000}, {0, 40000},     {0, 30000},     {0, 20000},
        {0, 10000},     {0, 8000},      {-4000, 4000},  {-4000, 8000},  {0, 4000}};
    PointRun run = RunOf(endCurl);
    EXPECT_EQ(CountSelfIntersections(&run), 1);  // segments 16 and 18
    EXPECT_TRUE(CutSelfLoop(&run));
    EXPECT_EQ(run.count, 15);  // stops before the curl
    EXPECT_EQ(CountSelfIntersections(&run), 0);

    std::vector<clsDPoint> startCurl = {
        {0, 4000},      {-4000, 8000},  {-4000, 4000},  {0, 8000},      {0, 10000},
        {0, 20000},     {0, 30000},     {0, 40000},     {10000, 40000}, {20000, 40000},
        {30000, 40000}, {40000, 40000}, {40000, 30000}, {40000, 20000}, {40000, 10000},
        {40000, 0},     {30000, 0},     {20000, 0},     {10000, 0},     {0, 0}};
    run = RunOf(startCurl);
    EXPECT_EQ(CountSelfIntersections(&run), 1);  // segments 0 and 2
    EXPECT_TRUE(CutSelfLoop(&run));
    // Begins at the crossing and goes on along segment 2.
    ASSERT_EQ(run.count, 18);
    ExpectNearPoint(startCurl[0], -2000, 6000, 1e-9);
    ExpectSamePoint(startCurl[1], 0, 8000, NUL, 3);
    ExpectSamePoint(startCurl[17], 0, 0, NUL, 3);
    EXPECT_EQ(CountSelfIntersections(&run), 0);
}

// ---------------------------------------------------------------- against GEOS

namespace {

// Star-shaped rings (random radii at increasing angles) 500 km from the origin.
std::vector<std::vector<clsDPoint>> StarRings(std::mt19937& random, int count) {
    std::uniform_real_distribution<double> radius(2e7, 1e8), unit(0, 1), offset(-1e9, 1e9);
    std::uniform_int_distribution<int> size(3, 60);
    std::vector<std::vector<clsDPoint>> rings;
    for (int r = 0; r < count; ++r) {
        const int n = size(random);
        std::vector<double> angles(n);
        for (auto& a : angles) a = unit(random) * TWO_PI;
        std::sort(angles.begin(), angles.end());
        const double cx = 5e11 + offset(random), cy = 6e11 + offset(random);
        std::vector<clsDPoint> ring;
        for (double a : angles) {
            const double rr = radius(random);
            ring.emplace_back(std::round(cx + rr * std::cos(a)), std::round(cy + rr * std::sin(a)));
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

GEOSGeometry* GeosPolygon(GEOSContextHandle_t geos, const std::vector<clsDPoint>& ring) {
    const unsigned n = static_cast<unsigned>(ring.size());
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, n + 1, 2);
    for (unsigned k = 0; k <= n; ++k) GEOSCoordSeq_setXY_r(geos, seq, k, ring[k % n].x, ring[k % n].y);
    return GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, seq), nullptr, 0);
}

}  // namespace

TEST(RingAgainstGeos, AreaCentroidAndOrientation) {
    GEOSContextHandle_t geos = GEOS_init_r();
    std::mt19937 random(1110);
    for (auto& ring : StarRings(random, 40)) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            if (reversed) std::reverse(ring.begin(), ring.end());
            const PointRun run = RunOf(ring);
            GEOSGeometry* polygon = GeosPolygon(geos, ring);
            double area = 0;
            ASSERT_EQ(GEOSArea_r(geos, polygon, &area), 1);
            // 500 km out, the shoelace sum taken relative to the first point keeps its digits.
            EXPECT_NEAR(RingArea(&run), area, area * 1e-12);

            GEOSGeometry* centroid = GEOSGetCentroid_r(geos, polygon);
            double gx = 0, gy = 0;
            GEOSGeomGetX_r(geos, centroid, &gx);
            GEOSGeomGetY_r(geos, centroid, &gy);
            clsDPoint c;
            PolygonCentroid(&c, &run);
            ExpectNearPoint(c, gx, gy, 1.0, "centroid within a micron");

            char ccw = 0;
            ASSERT_EQ(GEOSCoordSeq_isCCW_r(geos, GEOSGeom_getCoordSeq_r(geos, GEOSGetExteriorRing_r(geos, polygon)), &ccw), 1);
            EXPECT_EQ(IsRingClockwise(&run), ccw == 0);
            EXPECT_EQ(IsRingClockwise(&run), reversed == 1);

            GEOSGeom_destroy_r(geos, centroid);
            GEOSGeom_destroy_r(geos, polygon);
        }
    }
    GEOS_finish_r(geos);
}

// Points clear of the boundary by more than ten precision steps: both containment tests
// agree with GEOS.
TEST(RingAgainstGeos, InteriorAndExteriorPoints) {
    GEOSContextHandle_t geos = GEOS_init_r();
    std::mt19937 random(1111);
    int inside = 0, outside = 0;
    for (const auto& ring : StarRings(random, 20)) {
        const PointRun run = RunOf(const_cast<std::vector<clsDPoint>&>(ring));
        const Rectangle box(ring.data(), static_cast<std::int32_t>(ring.size()));
        std::uniform_real_distribution<double> x(box.MinX() - 1e6, box.MaxX() + 1e6), y(box.MinY() - 1e6, box.MaxY() + 1e6);
        GEOSGeometry* polygon = GeosPolygon(geos, ring);
        GEOSGeometry* boundary = GEOSBoundary_r(geos, polygon);
        for (int k = 0; k < 200; ++k) {
            const clsDPoint p(x(random), y(random));
            GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos, p.x, p.y);
            double clearance = 0;
            GEOSDistance_r(geos, point, boundary, &clearance);
            if (clearance > 10 * p.GetPrecisionStep()) {
                const char contains = GEOSContains_r(geos, polygon, point);
                ASSERT_NE(contains, 2);
                EXPECT_EQ(PointInPolygon(&run, p), contains == 1) << p.x << " " << p.y;
                EXPECT_EQ(ClassifyPointInRing(&run, p), contains == 1 ? RING_INSIDE : RING_OUTSIDE) << p.x << " " << p.y;
                (contains == 1 ? inside : outside)++;
            }
            GEOSGeom_destroy_r(geos, point);
        }
        GEOSGeom_destroy_r(geos, boundary);
        GEOSGeom_destroy_r(geos, polygon);
    }
    EXPECT_GT(inside, 500);
    EXPECT_GT(outside, 500);
    GEOS_finish_r(geos);
}

namespace {

// Two edges 10,000 km from the origin on the 1 mm grid, nearly in one line and 15 m apart
// along it: the rounded line equations called them crossing.
const clsDPoint FAR_A1(9738458893000, 9876346684000), FAR_A2(9742840390000, 9977067355000);
const clsDPoint FAR_B1(9742841042000, 9977082343000), FAR_B2(9747222539000, 10077803013000);

// GEOS's answer for the two segments: 1 they meet, 0 they do not; the dimension of what
// they share (0 a point, 1 a stretch) in `shared`.
int GeosSegmentsMeet(GEOSContextHandle_t geos, const clsDPoint& a1, const clsDPoint& a2, const clsDPoint& b1,
                     const clsDPoint& b2, int* shared) {
    auto segment = [&](const clsDPoint& p, const clsDPoint& q) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, 2, 2);
        GEOSCoordSeq_setXY_r(geos, seq, 0, p.x, p.y);
        GEOSCoordSeq_setXY_r(geos, seq, 1, q.x, q.y);
        return GEOSGeom_createLineString_r(geos, seq);
    };
    GEOSGeometry* a = segment(a1, a2);
    GEOSGeometry* b = segment(b1, b2);
    const char meet = GEOSIntersects_r(geos, a, b);
    *shared = -1;
    if (meet == 1) {
        GEOSGeometry* common = GEOSIntersection_r(geos, a, b);
        *shared = GEOSGeom_getDimensions_r(geos, common);
        GEOSGeom_destroy_r(geos, common);
    }
    GEOSGeom_destroy_r(geos, a);
    GEOSGeom_destroy_r(geos, b);
    return meet;
}

}  // namespace

// The crossing test's conventions hold wherever the points lie: touching counts, collinear
// overlap and a segment of no length do not; far from the origin the pair above is apart.
TEST(SegmentsAgainstGeos, ConventionsHoldFarFromTheOrigin) {
    GEOSContextHandle_t geos = GEOS_init_r();
    struct Case {
        const char* what;
        clsDPoint a1, a2, b1, b2;
        bool meet;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {10000, 10000}, {0, 10000}, {10000, 0}, true},
        {"touching end to end", {0, 0}, {10000, 0}, {10000, 0}, {20000, 5000}, true},
        {"end on the other's middle", {0, 0}, {10000, 0}, {5000, 0}, {5000, 5000}, true},
        {"end on a slanted middle", {0, 0}, {30000, 10000}, {15000, 5000}, {0, 20000}, true},
        {"crossing at a sliver of an angle", {0, 0}, {4e9, 1000}, {0, 1000}, {4e9, 0}, true},
        {"a sliver of a micron apart", {0, 0}, {4e9, 2000}, {1000, 1000}, {2e9 - 1000, 1000}, false},
        {"collinear overlap", {0, 0}, {10000, 0}, {5000, 0}, {15000, 0}, false},
        {"parallel", {0, 0}, {10000, 0}, {0, 1000}, {10000, 1000}, false},
        {"lines meet beyond the ends", {0, 0}, {10000, 0}, {20000, -5000}, {20000, 5000}, false},
        {"zero length on the other", {5000, 0}, {5000, 0}, {0, 0}, {10000, 0}, false},
    };
    for (const double offset : {0.0, 1e10, 9.7e12}) {
        for (const auto& c : cases) {
            const clsDPoint a1 = Shifted(c.a1, offset), a2 = Shifted(c.a2, offset);
            const clsDPoint b1 = Shifted(c.b1, offset), b2 = Shifted(c.b2, offset);
            const std::string what = std::string(c.what) + " at " + std::to_string(offset);
            EXPECT_EQ(SegmentsIntersect(a1, a2, b1, b2), c.meet) << what;
            EXPECT_EQ(SegmentsIntersect(b2, b1, a2, a1), c.meet) << what << " reversed";
            int shared = -1;
            const int geosMeet = GeosSegmentsMeet(geos, a1, a2, b1, b2, &shared);
            // GEOS counts collinear overlap and a point on the other segment as meeting.
            if (shared != 1 && !(a1 == a2)) {
                EXPECT_EQ(geosMeet == 1, c.meet) << what << " (GEOS)";
            }
        }
    }
    EXPECT_FALSE(SegmentsIntersect(FAR_A1, FAR_A2, FAR_B1, FAR_B2));
    int shared = -1;
    EXPECT_EQ(GeosSegmentsMeet(geos, FAR_A1, FAR_A2, FAR_B1, FAR_B2, &shared), 0);
    GEOS_finish_r(geos);
}

// Random pairs of nearly collinear edges 10,000 km out on the 1 mm grid, meeting, touching
// or a few millimetres apart: the answer is GEOS's wherever they share at most a point.
TEST(SegmentsAgainstGeos, NearlyCollinearEdgesFarFromTheOrigin) {
    GEOSContextHandle_t geos = GEOS_init_r();
    std::mt19937_64 random(125);
    std::uniform_int_distribution<std::int64_t> base(9000000000, 10000000000), length(1000000, 200000000);
    std::uniform_int_distribution<int> wobble(-3, 3), gap(-20, 20);
    int meet = 0, apart = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const double mm = 1000.0;
        const clsDPoint a1(static_cast<double>(base(random)) * mm, static_cast<double>(base(random)) * mm);
        const double dx = static_cast<double>(length(random)) * mm, dy = static_cast<double>(length(random)) * mm;
        const clsDPoint a2(a1.x + dx, a1.y + dy);
        // B starts a few millimetres either side of A's end, off its line by as much, and
        // runs on beyond it (odd trials) or back along A to a few millimetres off its start.
        const double along = gap(random) * mm / std::hypot(dx, dy);
        const clsDPoint b1(std::round(a2.x / mm + along * dx / mm) * mm + wobble(random) * mm,
                           std::round(a2.y / mm + along * dy / mm) * mm + wobble(random) * mm);
        const clsDPoint b2 = trial % 2 ? clsDPoint(b1.x + dx + wobble(random) * mm, b1.y + dy + wobble(random) * mm)
                                       : clsDPoint(a1.x + wobble(random) * mm, a1.y + wobble(random) * mm);
        int shared = -1;
        const int geosMeet = GeosSegmentsMeet(geos, a1, a2, b1, b2, &shared);
        ASSERT_NE(geosMeet, 2);
        if (shared == 1) continue;
        const bool ours = SegmentsIntersect(a1, a2, b1, b2);
        ASSERT_EQ(ours, geosMeet == 1) << "trial " << trial;
        ASSERT_EQ(SegmentsIntersect(b1, b2, a2, a1), ours) << "trial " << trial << " reversed";
        (ours ? meet : apart)++;
    }
    EXPECT_GT(meet, 100);  // both kinds were seen
    EXPECT_GT(apart, 100);
    GEOS_finish_r(geos);
}
