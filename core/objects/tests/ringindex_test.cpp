#include "core/objects/RINGINDEX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/objects/tests/star_rings.h"
#include "orbel/GEORECT.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Square of side 100 mm with `perSide` points along each side, the corners among them, so
// that the ring has level and upright edges and runs of collinear points.
std::vector<clsDPoint> SquareWithCollinearPoints(std::int32_t perSide) {
    std::vector<clsDPoint> pts;
    const double side = 100000.0;
    for (std::int32_t k = 0; k < perSide; ++k) pts.emplace_back(side * k / perSide, 0.0);
    for (std::int32_t k = 0; k < perSide; ++k) pts.emplace_back(side, side * k / perSide);
    for (std::int32_t k = 0; k < perSide; ++k) pts.emplace_back(side - side * k / perSide, side);
    for (std::int32_t k = 0; k < perSide; ++k) pts.emplace_back(0.0, side - side * k / perSide);
    return pts;
}

// Points that probe a ring: at random over its bounds and beyond, on every vertex, near
// vertices by fractions of the precision step, on edges, on the horizontals and verticals
// through vertices, and with NaN ordinates.
std::vector<clsDPoint> ProbePoints(const std::vector<clsDPoint>& ring, std::uint32_t seed, int randomCount) {
    std::vector<clsDPoint> probes;
    std::mt19937 rng(seed);
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    if (!ring.empty()) {
        x0 = x1 = ring[0].x;
        y0 = y1 = ring[0].y;
        for (const clsDPoint& v : ring) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
            x0 = std::fmin(x0, v.x), x1 = std::fmax(x1, v.x), y0 = std::fmin(y0, v.y), y1 = std::fmax(y1, v.y);
        }
    }
    const double wx = x1 - x0 + 1, wy = y1 - y0 + 1;
    std::uniform_real_distribution<double> ux(x0 - 0.1 * wx, x1 + 0.1 * wx), uy(y0 - 0.1 * wy, y1 + 0.1 * wy);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < randomCount; ++k) probes.emplace_back(ux(rng), uy(rng));
    const double offsets[] = {0.0, 0.3, -0.49, 0.5, 0.7, -0.999, 1.0, 1.001, -1.5, 3.0};
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const clsDPoint& v = ring[i];
        const clsDPoint& w = ring[(i + 1) % n];
        const double step = v.GetPrecisionStep();
        for (double o : offsets) {
            probes.emplace_back(v.x + o * step, v.y);
            probes.emplace_back(v.x, v.y + o * step);
            probes.emplace_back(v.x + o * step, v.y - o * step);
        }
        const double t = unit(rng);
        probes.emplace_back(v.x + (w.x - v.x) * t, v.y + (w.y - v.y) * t);
        probes.emplace_back(v.x + (w.x - v.x) * t + 0.6 * step, v.y + (w.y - v.y) * t);
        probes.emplace_back(ux(rng), v.y);
        probes.emplace_back(v.x, uy(rng));
    }
    probes.emplace_back(NaN, y0);
    probes.emplace_back(x0, NaN);
    probes.emplace_back(NaN, NaN);
    probes.emplace_back(UNASSIGNED_DOUBLE, (y0 + y1) / 2);
    probes.emplace_back((x0 + x1) / 2, UNASSIGNED_DOUBLE);
    probes.emplace_back(std::numeric_limits<double>::infinity(), (y0 + y1) / 2);
    // Finer and coarser precisions than the ring's, the coarse ones walking plainly.
    for (int precision : {0, 1, 5, 8}) {
        probes.emplace_back((x0 + x1) / 2, (y0 + y1) / 2, UNASSIGNED_DOUBLE, precision);
        if (n) probes.emplace_back(ring[0].x + 300, ring[0].y - 200, UNASSIGNED_DOUBLE, precision);
    }
    return probes;
}

struct Shape {
    std::string name;
    std::vector<clsDPoint> points;
};

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes = {
        {"jagged star", JaggedStar(1000, 7)},
        {"smooth star", SmoothStar(1000)},
        {"jagged star, small coordinates", JaggedStar(300, 11, 4e4, 1e5, 0, 0)},
        {"square with collinear points", SquareWithCollinearPoints(16)},
        {"triangle", {clsDPoint(0, 0), clsDPoint(100000, 0), clsDPoint(50000, 80000)}},
        {"two points", {clsDPoint(0, 0), clsDPoint(100000, 0)}},
        {"one point", {clsDPoint(5, 5)}},
        {"no points", {}},
    };
    // A star with a NaN vertex and one with a null vertex: the walk's quirks must carry over.
    Shape withNaN{"star with a NaN vertex", SmoothStar(200)};
    withNaN.points[50].y = NaN;
    shapes.push_back(withNaN);
    Shape withNull{"star with a null vertex", SmoothStar(200)};
    withNull.points[80].x = UNASSIGNED_DOUBLE;
    shapes.push_back(withNull);
    // All points on one horizontal line: a ring of no height.
    Shape flat{"flat ring", {}};
    for (int k = 0; k < 40; ++k) flat.points.emplace_back(k * 1000.0 * (k % 3), 5000.0);
    shapes.push_back(flat);
    // Coarse vertices: the index's margin has to grow with them.
    Shape coarse{"jagged star of coarse points", JaggedStar(500, 3, 4e6, 1e7, 0, 0)};
    for (clsDPoint& v : coarse.points) v.SetPrecision(5);
    shapes.push_back(coarse);
    return shapes;
}

}  // namespace

// Every probe gets the plain routines' answers, whether it lies inside, outside, on a
// vertex, on an edge or near one, through the ring alone and as one ring among others.
TEST(RingEdgeIndexTest, AnswersAsThePlainWalkOnEveryProbe) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        std::vector<clsDPoint> ring = shape.points;
        const std::int32_t n = static_cast<std::int32_t>(ring.size());
        // The ring sits second in a point list behind a triangle, then a copy of the square.
        std::vector<clsDPoint> all = {clsDPoint(0, 0), clsDPoint(10, 0), clsDPoint(0, 10)};
        all.insert(all.end(), ring.begin(), ring.end());
        const auto square = SquareWithCollinearPoints(10);
        all.insert(all.end(), square.begin(), square.end());
        const clsRingRange rings[] = {{0, 3}, {3, n}, {3 + n, static_cast<std::int32_t>(square.size())}};
        const clsRingRange own[] = {{0, n}};
        const clsRingEdgeIndex single(ring.data(), n, own, 1);
        const clsRingEdgeIndex several(all.data(), static_cast<std::int32_t>(all.size()), rings, 3);

        PointRun run{ring.data(), n};
        int counts[3] = {0, 0, 0};
        for (const clsDPoint& p : ProbePoints(ring, 42, 3000)) {
            std::int32_t plainStatus = -1;
            const bool plainIn = PointInPolygon(&run, p, &plainStatus);
            const std::int32_t plainClass = ClassifyPointInRing(&run, p);
            ++counts[plainClass];
            for (const clsRingEdgeIndex* index : {&single, &several}) {
                const std::int32_t r = index == &single ? 0 : 1;
                std::int32_t status = -1;
                const bool in = index->PointInPolygon(r, p, &status);
                const std::int32_t cls = index->ClassifyPointInRing(r, p);
                if (in != plainIn || status != plainStatus || cls != plainClass) {
                    ADD_FAILURE() << "at (" << p.x << ", " << p.y << ") precision " << p.Precision()
                                  << ": indexed " << in << "/" << status << "/" << cls << ", plain " << plainIn
                                  << "/" << plainStatus << "/" << plainClass;
                    break;
                }
            }
        }
        // Large rings: the probes reach every kind of answer, so the comparison means something.
        if (n >= 200) {
            EXPECT_GT(counts[RING_INSIDE], 100);
            EXPECT_GT(counts[RING_OUTSIDE], 100);
            EXPECT_GT(counts[RING_BOUNDARY], n);
        }
    }
}

// The index answers boundary exactly where the walk does: within half the point's step of
// the ring, exactly half a step included, and no further. Points 0.4, 0.5, 0.6 and 1.0 steps
// off each kind of edge, out of the ring and into it: a horizontal and a vertical edge, a
// sloped one (3-4-5, so that the distances are exact) and a vertex, at fine and coarse steps,
// near the origin and 500 km out.
TEST(RingEdgeIndexTest, BoundaryEndsHalfAStepOff) {
    // Corners in steps, with points along each side so that the ring is indexed.
    const auto ringOf = [](const std::vector<std::pair<double, double>>& corners, double step, double offset,
                           int precision) {
        std::vector<clsDPoint> ring;
        const std::size_t n = corners.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto [x0, y0] = corners[i];
            const auto [x1, y1] = corners[(i + 1) % n];
            for (int k = 0; k < 16; ++k)
                ring.emplace_back(offset + (x0 + (x1 - x0) * k / 16) * step, offset + (y0 + (y1 - y0) * k / 16) * step,
                                  UNASSIGNED_DOUBLE, precision);
        }
        return ring;
    };
    struct Case {
        const char* what;
        bool sloped;     // the triangle (0, 0), (800, 0), (0, 600), else the square 0..1000
        double x, y;     // a place on the ring, in steps
        double dx, dy;   // the unit way out of it (or in)
        std::int32_t beyond;
    };
    const Case cases[] = {
        {"out from a horizontal edge", false, 500, 0, 0, -1, RING_OUTSIDE},
        {"in from a horizontal edge", false, 437.5, 1000, 0, -1, RING_INSIDE},
        {"out from a vertical edge", false, 1000, 500, 1, 0, RING_OUTSIDE},
        {"in from a vertical edge", false, 0, 437.5, 1, 0, RING_INSIDE},
        {"out from a sloped edge", true, 400, 300, 0.6, 0.8, RING_OUTSIDE},
        {"in from a sloped edge", true, 400, 300, -0.6, -0.8, RING_INSIDE},
        {"out from a vertex", false, 0, 0, -0.6, -0.8, RING_OUTSIDE},
        {"out from a vertex along an edge's line", false, 1000, 0, 1, 0, RING_OUTSIDE},
        {"out from a vertex along the sloped edge's line", true, 0, 600, -0.8, 0.6, RING_OUTSIDE},
    };
    const std::pair<double, std::int32_t> distances[] = {
        {0.0, RING_BOUNDARY}, {0.4, RING_BOUNDARY}, {0.5, RING_BOUNDARY}, {0.6, -1}, {1.0, -1}};
    // Steps of 10 um and more keep the offsets whole numbers, half a step exactly.
    for (int precision : {1, 3, 5}) {
        const double step = PrecisionStep[precision];
        const int ringPrecision = std::max(precision, DEFAULT_PRECISION);  // so that the index serves the point
        for (double offset : {0.0, 5e11}) {
            const std::vector<clsDPoint> square =
                ringOf({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, step, offset, ringPrecision);
            const std::vector<clsDPoint> triangle = ringOf({{0, 0}, {800, 0}, {0, 600}}, step, offset, ringPrecision);
            for (const Case& c : cases) {
                const std::vector<clsDPoint>& ring = c.sloped ? triangle : square;
                const auto n = static_cast<std::int32_t>(ring.size());
                const clsRingRange own[] = {{0, n}};
                const clsRingEdgeIndex index(ring.data(), n, own, 1);
                PointRun run{const_cast<clsDPoint*>(ring.data()), n};
                for (const auto& [distance, within] : distances) {
                    const std::int32_t answer = within < 0 ? c.beyond : within;
                    const clsDPoint p(offset + c.x * step + c.dx * distance * step,
                                      offset + c.y * step + c.dy * distance * step, UNASSIGNED_DOUBLE, precision);
                    SCOPED_TRACE(testing::Message() << c.what << ", " << distance << " steps, precision " << precision
                                                    << ", offset " << offset);
                    EXPECT_EQ(index.ClassifyPointInRing(0, p), answer);
                    EXPECT_EQ(ClassifyPointInRing(&run, p), answer);
                }
            }
        }
    }
}

// Ring numbers outside the table and runs outside the points answer as rings of no points;
// a null status pointer is allowed.
TEST(RingEdgeIndexTest, RingsOutsideTheTableAnswerOutside) {
    const auto star = SmoothStar(100);
    const clsRingRange rings[] = {{0, 100}, {90, 20}, {-1, 5}, {0, -3}};
    const clsRingEdgeIndex index(star.data(), 100, rings, 4);
    const clsDPoint centre(5e11, 2e11);
    EXPECT_TRUE(index.PointInPolygon(0, centre));
    for (std::int32_t r : {1, 2, 3, 4, -1}) {
        SCOPED_TRACE(r);
        std::int32_t status = -1;
        EXPECT_FALSE(index.PointInPolygon(r, centre, &status));
        EXPECT_EQ(status, RING_OUTSIDE);
        EXPECT_EQ(index.ClassifyPointInRing(r, star[0]), RING_OUTSIDE);
    }
    const clsRingEdgeIndex none(nullptr, 0, nullptr, 0);
    EXPECT_EQ(none.ClassifyPointInRing(0, centre), RING_OUTSIDE);
}

// The index keeps its own copy: changing the caller's points afterwards changes nothing.
TEST(RingEdgeIndexTest, KeepsItsOwnCopyOfThePoints) {
    auto star = JaggedStar(400, 5);
    const clsRingRange rings[] = {{0, 400}};
    const clsRingEdgeIndex index(star.data(), 400, rings, 1);
    const clsDPoint centre(5e11, 2e11);
    for (clsDPoint& v : star) v.Offset(1e10, 0);
    EXPECT_TRUE(index.PointInPolygon(0, centre));
}
