// The polygon clipper against GEOS: every operation on a table of awkward pairs, on inputs whose
// own rings overlap or cross, on results meeting at a point and on random inputs, the empty and
// prefiltered cases, and failing allocations.
#include "core/objects/PCLIP.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

using GpcRing = std::vector<gpc_point>;
using GpcRings = std::vector<GpcRing>;

const gpc_op kOps[] = {GPC_DIFF, GPC_INT, GPC_XOR, GPC_UNION};
const char* const kOpNames[] = {"difference", "intersection", "exclusive-or", "union"};

// A polygon built with gpc_append_contour, freed with the test.
struct GpcPolygon {
    gpc_polygon p{0, nullptr, nullptr};
    GpcPolygon() = default;
    explicit GpcPolygon(const GpcRings& rings, const std::vector<int>& holes = {}) {
        for (std::size_t i = 0; i < rings.size(); ++i) {
            gpc_contour c{static_cast<std::int32_t>(rings[i].size()), const_cast<gpc_point*>(rings[i].data())};
            EXPECT_TRUE(gpc_append_contour(&p, &c, i < holes.size() ? holes[i] : 0));
        }
    }
    ~GpcPolygon() { gpc_free_polygon(&p); }
    GpcPolygon(const GpcPolygon&) = delete;
    GpcPolygon& operator=(const GpcPolygon&) = delete;
};

GpcRing GpcBox(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// From the first vertex, so that coordinates far from 0 keep their digits.
double RingArea(const gpc_point* v, int n) {
    double a = 0;
    for (int i = 0; i < n; ++i) {
        const gpc_point& p = v[i];
        const gpc_point& q = v[(i + 1) % n];
        a += (p.x - v[0].x) * (q.y - v[0].y) - (q.x - v[0].x) * (p.y - v[0].y);
    }
    return std::fabs(a) / 2;
}

// Area as the hole flags tell it: outer contours count, holes take away.
double FlaggedArea(const gpc_polygon& p) {
    double a = 0;
    for (int i = 0; i < p.contour_count; ++i) {
        const double r = RingArea(p.contours[i].vertices, p.contours[i].vertex_count);
        a += p.hole[i] != 0 ? -r : r;
    }
    return a;
}

// Inside an odd number of the contours, by counting crossings of the ray to the right.
bool EvenOddInside(const gpc_polygon& p, double x, double y) {
    bool inside = false;
    for (int i = 0; i < p.contour_count; ++i) {
        const gpc_contour& c = p.contours[i];
        for (int k = 0, j = c.vertex_count - 1; k < c.vertex_count; j = k++) {
            const gpc_point& a = c.vertices[j];
            const gpc_point& b = c.vertices[k];
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
    }
    return inside;
}

class GpcGeos {
public:
    GpcGeos() : h(GEOS_init_r()) {}
    ~GpcGeos() { GEOS_finish_r(h); }
    GpcGeos(const GpcGeos&) = delete;
    GpcGeos& operator=(const GpcGeos&) = delete;

    // The even-odd reading of the contours: GEOS nodes their lines and makes the faces, and
    // the faces whose inner point lies inside an odd number of contours are united.
    GEOSGeometry* FromPolygon(const gpc_polygon& p) {
        std::vector<GEOSGeometry*> lines;
        for (int i = 0; i < p.contour_count; ++i) {
            const gpc_contour& c = p.contours[i];
            if (c.vertex_count < 2) continue;
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, c.vertex_count + 1, 2);
            for (int k = 0; k <= c.vertex_count; ++k)
                GEOSCoordSeq_setXY_r(h, seq, k, c.vertices[k % c.vertex_count].x, c.vertices[k % c.vertex_count].y);
            lines.push_back(GEOSGeom_createLineString_r(h, seq));
        }
        if (lines.empty()) return GEOSGeom_createEmptyPolygon_r(h);
        GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
        GEOSGeometry* noded = GEOSUnaryUnion_r(h, all);
        GEOSGeom_destroy_r(h, all);
        const GEOSGeometry* input[] = {noded};
        GEOSGeometry* faces = GEOSPolygonize_r(h, input, 1);
        GEOSGeom_destroy_r(h, noded);
        std::vector<GEOSGeometry*> kept;
        for (int i = 0; i < GEOSGetNumGeometries_r(h, faces); ++i) {
            const GEOSGeometry* face = GEOSGetGeometryN_r(h, faces, i);
            GEOSGeometry* inner = GEOSPointOnSurface_r(h, face);
            double x = 0, y = 0;
            GEOSGeomGetX_r(h, inner, &x);
            GEOSGeomGetY_r(h, inner, &y);
            GEOSGeom_destroy_r(h, inner);
            if (EvenOddInside(p, x, y)) kept.push_back(GEOSGeom_clone_r(h, face));
        }
        GEOSGeom_destroy_r(h, faces);
        if (kept.empty()) return GEOSGeom_createEmptyPolygon_r(h);
        GEOSGeometry* set = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, kept.data(), static_cast<unsigned>(kept.size()));
        GEOSGeometry* united = GEOSUnaryUnion_r(h, set);
        GEOSGeom_destroy_r(h, set);
        return united;
    }
    // The operation's polygons; GEOS may add the lines and points where its inputs touch.
    GEOSGeometry* Apply(gpc_op op, const GEOSGeometry* a, const GEOSGeometry* b) {
        GEOSGeometry* g = nullptr;
        switch (op) {
        case GPC_DIFF: g = GEOSDifference_r(h, a, b); break;
        case GPC_INT: g = GEOSIntersection_r(h, a, b); break;
        case GPC_XOR: g = GEOSSymDifference_r(h, a, b); break;
        default: g = GEOSUnion_r(h, a, b); break;
        }
        if (g == nullptr || GEOSGeomTypeId_r(h, g) != GEOS_GEOMETRYCOLLECTION) return g;
        std::vector<GEOSGeometry*> polygons;
        for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(h, g, i);
            const int type = GEOSGeomTypeId_r(h, part);
            if (type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON) polygons.push_back(GEOSGeom_clone_r(h, part));
        }
        GEOSGeom_destroy_r(h, g);
        if (polygons.empty()) return GEOSGeom_createEmptyPolygon_r(h);
        GEOSGeometry* set = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, polygons.data(), static_cast<unsigned>(polygons.size()));
        GEOSGeometry* united = GEOSUnaryUnion_r(h, set);
        GEOSGeom_destroy_r(h, set);
        return united;
    }
    double Area(const GEOSGeometry* g) {
        double a = 0;
        GEOSArea_r(h, g, &a);
        return a;
    }
    void Destroy(GEOSGeometry* g) {
        if (g != nullptr) GEOSGeom_destroy_r(h, g);
    }

    GEOSContextHandle_t h;
};

double Largest(const gpc_polygon& a, const gpc_polygon& b) {
    double largest = 0;
    for (const gpc_polygon* p : {&a, &b})
        for (int i = 0; i < p->contour_count; ++i)
            for (int k = 0; k < p->contours[i].vertex_count; ++k)
                largest = std::max({largest, std::fabs(p->contours[i].vertices[k].x), std::fabs(p->contours[i].vertices[k].y)});
    return largest;
}

// Every operation on subject and clip agrees with GEOS: the result's area (by its hole flags)
// and the area of its symmetric difference with GEOS's result, within 1e-9 of the input area.
::testing::AssertionResult AgreesWithGeos(GpcGeos& geos, const gpc_polygon& subject, const gpc_polygon& clip) {
    GEOSGeometry* s = geos.FromPolygon(subject);
    GEOSGeometry* c = geos.FromPolygon(clip);
    const double tolerance = 1e-9 * std::max(geos.Area(s) + geos.Area(c), 1e-300);
    ::testing::AssertionResult verdict = ::testing::AssertionSuccess();
    for (int k = 0; k < 4; ++k) {
        gpc_polygon result{0, nullptr, nullptr};
        if (!gpc_polygon_clip(kOps[k], &subject, &clip, &result)) {
            verdict = ::testing::AssertionFailure() << kOpNames[k] << " failed";
            break;
        }
        GEOSGeometry* expected = geos.Apply(kOps[k], s, c);
        GEOSGeometry* got = geos.FromPolygon(result);
        // On a fine grid: GEOS's own overlay of two results that meet along nearly coincident
        // edges can lose a whole face, which snapping both to the grid avoids. The grid is
        // 1e-12, or a few units in the last place of coordinates far from 0.
        GEOSGeometry* diff = GEOSSymDifferencePrec_r(geos.h, got, expected, std::max(1e-12, 1e-15 * Largest(subject, clip)));
        if (expected == nullptr || got == nullptr || diff == nullptr) {
            verdict = ::testing::AssertionFailure() << kOpNames[k] << ": GEOS gave no answer";
            geos.Destroy(diff);
            geos.Destroy(got);
            geos.Destroy(expected);
            gpc_free_polygon(&result);
            break;
        }
        const double expectedArea = geos.Area(expected);
        const double flagged = FlaggedArea(result);
        const double apart = geos.Area(diff);
        geos.Destroy(diff);
        geos.Destroy(got);
        geos.Destroy(expected);
        gpc_free_polygon(&result);
        if (std::fabs(flagged - expectedArea) > tolerance || apart > tolerance) {
            verdict = ::testing::AssertionFailure() << kOpNames[k] << ": area " << flagged << " against GEOS "
                                                    << expectedArea << ", symmetric difference " << apart;
            break;
        }
    }
    geos.Destroy(s);
    geos.Destroy(c);
    return verdict;
}

// A polygon star-shaped about its centre: n vertices at increasing angles, radii between
// r/3 and r. Simple, often far from convex.
GpcRing GpcStar(std::mt19937_64& rng, double cx, double cy, double r, int n) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> angles(static_cast<std::size_t>(n));
    for (double& a : angles) a = unit(rng) * 2 * M_PI;
    std::sort(angles.begin(), angles.end());
    GpcRing ring;
    for (double a : angles) {
        const double radius = r * (1.0 / 3 + unit(rng) * 2.0 / 3);
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return ring;
}

GpcRing Circle(double cx, double cy, double r, int n) {
    GpcRing ring;
    for (int i = 0; i < n; ++i) ring.push_back({cx + r * std::cos(2 * M_PI * i / n), cy + r * std::sin(2 * M_PI * i / n)});
    return ring;
}

GpcRings Scaled(const GpcRings& rings, double scale, double offset) {
    GpcRings out = rings;
    for (GpcRing& ring : out)
        for (gpc_point& p : ring) p = {p.x * scale + offset, p.y * scale + offset};
    return out;
}

double SegmentDistance(const gpc_point& p, const gpc_point& a, const gpc_point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    const double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

bool Holds(gpc_op op, bool s, bool c) {
    switch (op) {
    case GPC_DIFF: return s && !c;
    case GPC_INT: return s && c;
    case GPC_XOR: return s != c;
    default: return s || c;
    }
}

// At random points of the inputs' bounds, the result (by the even-odd rule over its
// contours), GEOS's result and the operation on the inputs' even-odd readings all agree.
// Points nearer an input edge than 1e-9 of the bounds are passed by.
::testing::AssertionResult SamplesAgree(GpcGeos& geos, gpc_op op, const gpc_polygon& subject, const gpc_polygon& clip,
                                        const gpc_polygon& result, std::mt19937_64& rng) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const gpc_polygon* p : {&subject, &clip})
        for (int i = 0; i < p->contour_count; ++i)
            for (int k = 0; k < p->contours[i].vertex_count; ++k) {
                x0 = std::min(x0, p->contours[i].vertices[k].x);
                x1 = std::max(x1, p->contours[i].vertices[k].x);
                y0 = std::min(y0, p->contours[i].vertices[k].y);
                y1 = std::max(y1, p->contours[i].vertices[k].y);
            }
    const double clearance = 1e-9 * std::max(x1 - x0, y1 - y0);
    GEOSGeometry* s = geos.FromPolygon(subject);
    GEOSGeometry* c = geos.FromPolygon(clip);
    GEOSGeometry* expected = geos.Apply(op, s, c);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(geos.h, expected);
    std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
    ::testing::AssertionResult verdict = ::testing::AssertionSuccess();
    for (int n = 0; n < 400; ++n) {
        const gpc_point p{ux(rng), uy(rng)};
        bool near = false;
        for (const gpc_polygon* poly : {&subject, &clip})
            for (int i = 0; i < poly->contour_count && !near; ++i) {
                const gpc_contour& contour = poly->contours[i];
                for (int k = 0; k < contour.vertex_count && !near; ++k)
                    near = SegmentDistance(p, contour.vertices[k], contour.vertices[(k + 1) % contour.vertex_count]) < clearance;
            }
        if (near) continue;
        const bool truth = Holds(op, EvenOddInside(subject, p.x, p.y), EvenOddInside(clip, p.x, p.y));
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos.h, p.x, p.y);
        const bool inGeos = GEOSPreparedContains_r(geos.h, prepared, point) == 1;
        geos.Destroy(point);
        const bool inOurs = EvenOddInside(result, p.x, p.y);
        if (inOurs != truth || inGeos != truth) {
            verdict = ::testing::AssertionFailure() << kOpNames[op] << " at (" << p.x << ", " << p.y << "): ours " << inOurs
                                                    << ", GEOS " << inGeos << ", the inputs say " << truth;
            break;
        }
    }
    GEOSPreparedGeom_destroy_r(geos.h, prepared);
    geos.Destroy(expected);
    geos.Destroy(s);
    geos.Destroy(c);
    return verdict;
}

// No contour comes to one vertex twice.
::testing::AssertionResult NoContourTouchesItself(const gpc_polygon& p) {
    for (int i = 0; i < p.contour_count; ++i) {
        std::vector<std::pair<double, double>> seen;
        for (int k = 0; k < p.contours[i].vertex_count; ++k) seen.emplace_back(p.contours[i].vertices[k].x, p.contours[i].vertices[k].y);
        std::sort(seen.begin(), seen.end());
        const auto twice = std::adjacent_find(seen.begin(), seen.end());
        if (twice != seen.end())
            return ::testing::AssertionFailure() << "contour " << i << " passes (" << twice->first << ", " << twice->second
                                                 << ") twice";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(PolygonClip, AwkwardPairsAgreeWithGeos) {
    struct Case {
        const char* name;
        GpcRings subject;
        GpcRings clip;
    };
    const GpcRing selfTouching = {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}};
    const Case cases[] = {
        {"disjoint", {GpcBox(0, 0, 1, 1)}, {GpcBox(3, 3, 4, 4)}},
        {"nested", {GpcBox(0, 0, 10, 10)}, {GpcBox(2, 3, 4, 5)}},
        {"nested the other way", {GpcBox(2, 3, 4, 5)}, {GpcBox(0, 0, 10, 10)}},
        {"touching at a vertex", {GpcBox(0, 0, 1, 1)}, {GpcBox(1, 1, 2, 2)}},
        {"sharing an edge", {GpcBox(0, 0, 1, 1)}, {GpcBox(1, 0, 2, 1)}},
        {"sharing part of an edge", {GpcBox(0, 0, 2, 2)}, {GpcBox(2, 1, 3, 4)}},
        {"identical", {GpcBox(0, 0, 1, 1)}, {GpcBox(0, 0, 1, 1)}},
        {"horizontal edges at equal y", {GpcBox(0, 0, 2, 2)}, {GpcBox(1, 0, 3, 2)}},
        {"subject with a hole", {GpcBox(0, 0, 10, 10), GpcBox(3, 3, 7, 7)}, {GpcBox(5, -1, 12, 5)}},
        {"both with holes", {GpcBox(0, 0, 10, 10), GpcBox(2, 2, 8, 8)}, {GpcBox(4, 4, 14, 14), GpcBox(6, 6, 12, 12)}},
        {"clip inside the hole", {GpcBox(0, 0, 10, 10), GpcBox(2, 2, 8, 8)}, {GpcBox(3, 3, 7, 7)}},
        {"self-touching ring", {selfTouching}, {GpcBox(0.5, 0.5, 3, 1.5)}},
        {"crossing ring", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, {GpcBox(0.5, -1, 1.5, 3)}},
        {"triangle across a square", {GpcBox(0, 0, 4, 4)}, {{{-1, 2}, {5, 2}, {2, 6}}}},
        {"overlapping contours of one input", {GpcBox(0, 0, 4, 4), GpcBox(2, 2, 6, 6)}, {GpcBox(1, 1, 5, 3)}},
        {"many vertices", {Circle(0, 0, 10, 500)}, {Circle(5, 1, 8, 400)}},
        {"a spike into a notch", {{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}}, {{{1, 3}, {2, 0.5}, {3, 3}, {2, 5}}}},
    };
    GpcGeos geos;
    for (const Case& c : cases) {
        GpcPolygon s(c.subject, {0, 1});
        GpcPolygon k(c.clip, {0, 1});
        EXPECT_TRUE(AgreesWithGeos(geos, s.p, k.p)) << c.name;
        EXPECT_TRUE(AgreesWithGeos(geos, k.p, s.p)) << c.name << " swapped";
    }
}

TEST(PolygonClip, RandomStarPairsAgreeWithGeos) {
    std::mt19937_64 rng(20240614);
    std::uniform_real_distribution<double> offset(-1.0, 1.0);
    std::uniform_int_distribution<int> count(3, 40);
    GpcGeos geos;
    int failures = 0;
    for (int pair = 0; pair < 1000 && failures < 5; ++pair) {
        const int ns = count(rng);
        GpcPolygon s({GpcStar(rng, 0, 0, 1, ns)});
        const double cx = offset(rng);
        const double cy = offset(rng);
        const int nc = count(rng);
        GpcPolygon c({GpcStar(rng, cx, cy, 1, nc)});
        const auto verdict = AgreesWithGeos(geos, s.p, c.p);
        if (!verdict) ++failures;
        EXPECT_TRUE(verdict) << "pair " << pair;
    }
}

// Inputs whose own rings overlap, or that cross themselves, are read by the even-odd rule,
// at unit scale, at map scale and near 1e7 m: each case against GEOS in area, at sampled
// points, and the figure the even-odd reading gives.
TEST(PolygonClip, OperandsWithOverlappingRingsAreReadEvenOdd) {
    struct Case {
        const char* name;
        gpc_op op;
        GpcRings subject, clip;
        double area;  // at unit scale; 0 when only GEOS is asked
    };
    const GpcRings twoTriangles = {{{2, 0}, {1, 2}, {3, 4}}, {{3, 2}, {0, 2}, {4, 1}}};
    const Case cases[] = {
        {"overlapping triangles of the subject", GPC_INT, {{{2, 1}, {6, 0}, {4, 6}}, {{4, 4}, {1, 1}, {1, 2}}},
         {{{6, 4}, {1, 2}, {7, 2}}}, 3.180},
        {"overlapping triangles of the clip", GPC_INT, {{{1, 2}, {2, 3}, {0, 0}}}, twoTriangles, 0.1984},
        {"overlapping triangles of the clip, subtracted", GPC_DIFF, {{{1, 2}, {2, 3}, {0, 0}}}, twoTriangles, 0},
        {"three mutually overlapping triangles", GPC_XOR, {{{6, 0}, {6, 4}, {4, 4}}},
         {{{1, 7}, {4, 0}, {1, 1}}, {{1, 1}, {8, 8}, {7, 3}}, {{1, 4}, {4, 2}, {3, 6}}}, 20.05},
        {"a self-crossing ring", GPC_DIFF, {{{6, 2}, {4, 1}, {6, 6}, {0, 1}}}, {{{2, 4}, {5, 5}, {6, 0}}}, 4.82},
        {"hole flags of an exclusive-or", GPC_XOR, {{{1, 2}, {2, 3}, {0, 0}}},
         {{{2, 0}, {1, 2}, {2, 2}, {4, 0}, {3, 4}}, {{3, 2}, {0, 2}, {4, 1}}}, 3.35},
    };
    const struct {
        double scale, offset;
    } scales[] = {{1, 0}, {1e6, 0}, {1e8, 1e13}};
    GpcGeos geos;
    std::mt19937_64 rng(3);
    for (const Case& c : cases) {
        for (const auto& at : scales) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(at.scale));
            GpcPolygon s(Scaled(c.subject, at.scale, at.offset));
            GpcPolygon k(Scaled(c.clip, at.scale, at.offset));
            gpc_polygon result{0, nullptr, nullptr};
            ASSERT_TRUE(gpc_polygon_clip(c.op, &s.p, &k.p, &result));
            if (c.area > 0) {
                const double unitArea = FlaggedArea(result) / (at.scale * at.scale);
                EXPECT_NEAR(unitArea, c.area, 1e-3 * c.area);
            }
            EXPECT_TRUE(SamplesAgree(geos, c.op, s.p, k.p, result, rng));
            EXPECT_TRUE(NoContourTouchesItself(result));
            gpc_free_polygon(&result);
            EXPECT_TRUE(AgreesWithGeos(geos, s.p, k.p));
            EXPECT_TRUE(AgreesWithGeos(geos, k.p, s.p)) << "swapped";
        }
    }
}

// Where the result meets itself at a single point, the contours part there: two outer
// contours, or an outer contour and a hole touching it, never one contour passing twice.
TEST(PolygonClip, ResultsMeetingAtAPointComeOutAsSeparateContours) {
    GpcGeos geos;
    std::mt19937_64 rng(4);
    // Exclusive-or of two triangles: the pieces touch at (2.5, 3).
    GpcPolygon a({{{2, 0}, {6, 2}, {3, 6}}});
    GpcPolygon b({{{4, 4}, {1, 2}, {6, 6}}});
    gpc_polygon result{0, nullptr, nullptr};
    ASSERT_TRUE(gpc_polygon_clip(GPC_XOR, &a.p, &b.p, &result));
    EXPECT_TRUE(NoContourTouchesItself(result));
    int meeting = 0;
    for (int i = 0; i < result.contour_count; ++i)
        for (int k = 0; k < result.contours[i].vertex_count; ++k)
            if (result.contours[i].vertices[k].x == 2.5 && result.contours[i].vertices[k].y == 3) ++meeting;
    EXPECT_EQ(meeting, 2);
    EXPECT_TRUE(SamplesAgree(geos, GPC_XOR, a.p, b.p, result, rng));
    gpc_free_polygon(&result);
    EXPECT_TRUE(AgreesWithGeos(geos, a.p, b.p));

    // A notch that reaches the edge at one point: the square and a hole touching it there.
    GpcPolygon square({GpcBox(0, 0, 4, 4)});
    GpcPolygon notch({{{2, 0}, {3, 2}, {1, 2}}});
    ASSERT_TRUE(gpc_polygon_clip(GPC_DIFF, &square.p, &notch.p, &result));
    ASSERT_EQ(result.contour_count, 2);
    EXPECT_TRUE(NoContourTouchesItself(result));
    EXPECT_EQ(result.hole[0] + result.hole[1], 1);
    EXPECT_DOUBLE_EQ(FlaggedArea(result), 14);
    gpc_free_polygon(&result);

    // Squares meeting at a corner stay two outer contours.
    GpcPolygon corner({GpcBox(4, 4, 6, 6)});
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &square.p, &corner.p, &result));
    ASSERT_EQ(result.contour_count, 2);
    EXPECT_EQ(result.hole[0] + result.hole[1], 0);
    EXPECT_DOUBLE_EQ(FlaggedArea(result), 20);
    gpc_free_polygon(&result);
}

namespace {

// Random inputs of the kinds that trouble clippers: rings overlapping one another, rings that
// cross themselves, rectangles and polygons on a coarse grid (shared and overlapping edges,
// vertices on edges), and stars.
GpcRings RandomInput(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0.0, 8.0);
    std::uniform_int_distribution<int> grid(0, 4);
    GpcRings rings;
    const int count = 1 + static_cast<int>(rng() % 3);
    switch (rng() % 4) {
    case 0:  // overlapping, often self-crossing rings
        for (int r = 0; r < count; ++r) {
            GpcRing ring;
            for (int n = 3 + static_cast<int>(rng() % 4); n > 0; --n) ring.push_back({unit(rng), unit(rng)});
            rings.push_back(ring);
        }
        break;
    case 1:  // rectangles on the grid
        for (int r = 0; r < count; ++r) {
            const int x0 = grid(rng), y0 = grid(rng);
            rings.push_back(GpcBox(x0, y0, x0 + 1 + static_cast<int>(rng() % 3), y0 + 1 + static_cast<int>(rng() % 3)));
        }
        break;
    case 2:  // rings on the grid, crossing and touching themselves
        for (int r = 0; r < count; ++r) {
            GpcRing ring;
            for (int n = 3 + static_cast<int>(rng() % 4); n > 0; --n) ring.push_back({double(grid(rng)), double(grid(rng))});
            rings.push_back(ring);
        }
        break;
    default:
        rings.push_back(GpcStar(rng, unit(rng) / 2 + 2, unit(rng) / 2 + 2, 3, 3 + static_cast<int>(rng() % 10)));
        break;
    }
    return rings;
}

}  // namespace

// A randomized comparison with GEOS, repeatable by its seed: every operation on pairs of
// random inputs at unit scale, at map scale and near 1e7 m (in hundreds of metres there). The
// area by the hole flags and the area apart from GEOS's result stay within 1e-9 of the inputs'
// area, the sampled points agree, and no contour passes a vertex twice.
TEST(PolygonClip, RandomAwkwardInputsAgreeWithGeos) {
    std::mt19937_64 rng(20260101);
    const struct {
        double scale, offset;
    } scales[] = {{1, 0}, {1e6, 0}, {1e8, 1e13}};
    GpcGeos geos;
    int failures = 0;
    for (int pair = 0; pair < 300 && failures < 5; ++pair) {
        const auto& at = scales[pair % 3];
        GpcPolygon s(Scaled(RandomInput(rng), at.scale, at.offset));
        GpcPolygon c(Scaled(RandomInput(rng), at.scale, at.offset));
        ::testing::AssertionResult verdict = AgreesWithGeos(geos, s.p, c.p);
        for (gpc_op op : kOps) {
            gpc_polygon result{0, nullptr, nullptr};
            if (!verdict) break;
            if (!gpc_polygon_clip(op, &s.p, &c.p, &result)) verdict = ::testing::AssertionFailure() << kOpNames[op] << " failed";
            if (verdict) verdict = NoContourTouchesItself(result);
            if (verdict) verdict = SamplesAgree(geos, op, s.p, c.p, result, rng);
            gpc_free_polygon(&result);
        }
        if (!verdict) ++failures;
        EXPECT_TRUE(verdict) << "pair " << pair;
    }
}

TEST(PolygonClip, EmptyInputsAndEmptyResults) {
    GpcPolygon none;
    GpcPolygon square({GpcBox(0, 0, 2, 2)});
    struct Case {
        gpc_op op;
        const gpc_polygon* subject;
        const gpc_polygon* clip;
        double area;
    };
    const Case cases[] = {
        {GPC_INT, &square.p, &none.p, 0}, {GPC_DIFF, &none.p, &square.p, 0}, {GPC_INT, &none.p, &square.p, 0},
        {GPC_UNION, &none.p, &none.p, 0}, {GPC_XOR, &none.p, &none.p, 0},   {GPC_UNION, &square.p, &none.p, 4},
        {GPC_DIFF, &square.p, &none.p, 4}, {GPC_XOR, &none.p, &square.p, 4}, {GPC_UNION, &none.p, &square.p, 4},
        {GPC_DIFF, &square.p, &square.p, 0},
    };
    for (const Case& c : cases) {
        gpc_polygon result{0, nullptr, nullptr};
        ASSERT_TRUE(gpc_polygon_clip(c.op, c.subject, c.clip, &result));
        EXPECT_DOUBLE_EQ(FlaggedArea(result), c.area) << kOpNames[c.op];
        if (c.area == 0) {
            EXPECT_EQ(result.contour_count, 0) << kOpNames[c.op];
            EXPECT_EQ(result.contours, nullptr);
            EXPECT_EQ(result.hole, nullptr);
        }
        gpc_free_polygon(&result);
    }
}

TEST(PolygonClip, FarContoursAndDegenerateContours) {
    GpcPolygon square({GpcBox(0, 0, 2, 2)});
    GpcPolygon far({GpcBox(100, 100, 101, 101)});
    gpc_polygon result{0, nullptr, nullptr};

    // Boxes apart: no contour, and a far clip leaves a difference as it was.
    ASSERT_TRUE(gpc_polygon_clip(GPC_INT, &square.p, &far.p, &result));
    EXPECT_EQ(result.contour_count, 0);
    GpcPolygon squareAndFar({GpcBox(0, 0, 2, 2), GpcBox(100, 100, 101, 101)});
    ASSERT_TRUE(gpc_polygon_clip(GPC_DIFF, &square.p, &squareAndFar.p, &result));
    EXPECT_EQ(result.contour_count, 0);
    GpcPolygon nearAndFar({GpcBox(1, 1, 3, 3), GpcBox(100, 100, 101, 101)});
    ASSERT_TRUE(gpc_polygon_clip(GPC_DIFF, &square.p, &nearAndFar.p, &result));
    EXPECT_DOUBLE_EQ(FlaggedArea(result), 3);
    gpc_free_polygon(&result);
    ASSERT_TRUE(gpc_polygon_clip(GPC_DIFF, &square.p, &far.p, &result));
    EXPECT_DOUBLE_EQ(FlaggedArea(result), 4);
    gpc_free_polygon(&result);

    // A flat contour and a two-vertex contour add nothing; results under 3 vertices are dropped.
    GpcPolygon flat({{{0, 5}, {3, 5}, {7, 5}}, {{0, 0}, {1, 1}}});
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &flat.p, &far.p, &result));
    ASSERT_EQ(result.contour_count, 1);
    EXPECT_DOUBLE_EQ(FlaggedArea(result), 1);
    gpc_free_polygon(&result);
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &flat.p, nullptr, &result));
    EXPECT_EQ(result.contour_count, 0);
}

TEST(PolygonClip, HoleSurvivesUnionWithFlagSet) {
    GpcPolygon framed({GpcBox(0, 0, 10, 10), GpcBox(3, 3, 7, 7)});
    GpcPolygon other({GpcBox(20, 0, 25, 5)});
    gpc_polygon result{0, nullptr, nullptr};
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &framed.p, &other.p, &result));
    ASSERT_EQ(result.contour_count, 3);
    int holes = 0;
    for (int i = 0; i < 3; ++i) {
        const double area = RingArea(result.contours[i].vertices, result.contours[i].vertex_count);
        EXPECT_EQ(result.hole[i], area == 16 ? 1 : 0) << "contour of area " << area;
        holes += result.hole[i];
    }
    EXPECT_EQ(holes, 1);
    EXPECT_DOUBLE_EQ(FlaggedArea(result), 100 - 16 + 25);
    gpc_free_polygon(&result);
}

TEST(PolygonClip, ResultMayBeAnInput) {
    GpcPolygon a({GpcBox(0, 0, 2, 2)});
    GpcPolygon b({GpcBox(1, 0, 3, 2)});
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, &a.p, &b.p, &a.p));
    EXPECT_DOUBLE_EQ(FlaggedArea(a.p), 6);
    ASSERT_TRUE(gpc_polygon_clip(GPC_DIFF, &a.p, &b.p, &b.p));
    EXPECT_DOUBLE_EQ(FlaggedArea(b.p), 2);
    EXPECT_DOUBLE_EQ(FlaggedArea(a.p), 6);
}

TEST(PolygonClip, NonFiniteCoordinatesAreRefused) {
    GpcPolygon bad({{{0, 0}, {NAN, 0}, {1, 1}}});
    GpcPolygon square({GpcBox(0, 0, 2, 2)});
    GpcPolygon kept({GpcBox(5, 5, 6, 6)});
    scriptedPrompter().expect(platform::ui::IDOK, "not a finite number").expect(platform::ui::IDOK, "not a finite number");
    gpc_polygon result{0, nullptr, nullptr};
    EXPECT_FALSE(gpc_polygon_clip(GPC_UNION, &square.p, &bad.p, &result));
    EXPECT_EQ(result.contour_count, 0);
    EXPECT_FALSE(gpc_polygon_clip(GPC_UNION, &kept.p, &bad.p, &kept.p));
    EXPECT_DOUBLE_EQ(FlaggedArea(kept.p), 1);
}

namespace {

long g_AllocCount = 0;
long g_FailAt = 0;

void* CountingAlloc(std::size_t bytes) {
    ++g_AllocCount;
    if (g_AllocCount == g_FailAt) return nullptr;
    return std::malloc(bytes);
}

struct AllocatorGuard {
    AllocatorGuard() { SetPolygonClipAllocator(&CountingAlloc); }
    ~AllocatorGuard() { SetPolygonClipAllocator(nullptr); }
};

}  // namespace

// Every allocation of one run fails in turn: the call answers false, reports, frees what it
// made (LeakSanitizer watches), leaves a separate result empty and an aliased input whole.
TEST(PolygonClip, EveryFailedAllocationIsSurvived) {
    std::mt19937_64 rng(7);
    GpcPolygon s({GpcStar(rng, 0, 0, 1, 300), GpcBox(-0.1, -0.1, 0.1, 0.1)});
    GpcPolygon c({GpcStar(rng, 0.3, 0.2, 1, 300), GpcBox(5, 5, 6, 6)});
    for (gpc_op op : kOps) {
        gpc_polygon expected{0, nullptr, nullptr};
        ASSERT_TRUE(gpc_polygon_clip(op, &s.p, &c.p, &expected));
        long total = 0;
        {
            AllocatorGuard guard;
            g_AllocCount = 0;
            g_FailAt = 0;
            gpc_polygon result{0, nullptr, nullptr};
            ASSERT_TRUE(gpc_polygon_clip(op, &s.p, &c.p, &result));
            total = g_AllocCount;
            gpc_free_polygon(&result);
        }
        ASSERT_GT(total, 5);
        for (long n = 1; n <= total; ++n) {
            AllocatorGuard guard;
            g_AllocCount = 0;
            g_FailAt = n;
            scriptedPrompter().expect(platform::ui::IDOK, "gpc malloc failure: ");
            gpc_polygon result{0, nullptr, nullptr};
            ASSERT_FALSE(gpc_polygon_clip(op, &s.p, &c.p, &result)) << kOpNames[op] << " allocation " << n;
            EXPECT_EQ(result.contour_count, 0);
            EXPECT_EQ(result.contours, nullptr);
        }
        // A result that is an input keeps that input when the call fails.
        GpcPolygon copy({GpcBox(0, 0, 1, 1)});
        {
            AllocatorGuard guard;
            g_AllocCount = 0;
            g_FailAt = 1;
            scriptedPrompter().expect(platform::ui::IDOK, "gpc malloc failure: ");
            ASSERT_FALSE(gpc_polygon_clip(op, &copy.p, &c.p, &copy.p));
        }
        EXPECT_DOUBLE_EQ(FlaggedArea(copy.p), 1);
        gpc_free_polygon(&expected);
    }
    EXPECT_EQ(scriptedPrompter().pending(), 0u);

    // Appending reports and leaves the polygon as it was.
    GpcPolygon one({GpcBox(0, 0, 1, 1)});
    GpcRing ring = GpcBox(2, 2, 3, 3);
    gpc_contour contour{4, ring.data()};
    for (long n = 1; n <= 3; ++n) {
        AllocatorGuard guard;
        g_AllocCount = 0;
        g_FailAt = n;
        scriptedPrompter().expect(platform::ui::IDOK, "gpc malloc failure: contour");
        EXPECT_FALSE(gpc_append_contour(&one.p, &contour, 1));
        EXPECT_EQ(one.p.contour_count, 1);
        EXPECT_DOUBLE_EQ(FlaggedArea(one.p), 1);
    }
}
