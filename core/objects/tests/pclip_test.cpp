// The polygon clipper against GEOS: every operation on a table of awkward pairs and on random
// star polygons, the empty and prefiltered cases, and failing allocations.
#include "core/objects/PCLIP.h"

#include <geos_c.h>
#include <gtest/gtest.h>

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

double RingArea(const gpc_point* v, int n) {
    double a = 0;
    for (int i = 0; i < n; ++i) {
        const gpc_point& p = v[i];
        const gpc_point& q = v[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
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

class GpcGeos {
public:
    GpcGeos() : h(GEOS_init_r()) {}
    ~GpcGeos() { GEOS_finish_r(h); }
    GpcGeos(const GpcGeos&) = delete;
    GpcGeos& operator=(const GpcGeos&) = delete;

    // The even-odd area of the contours: each ring made valid, then all of them XORed.
    GEOSGeometry* FromPolygon(const gpc_polygon& p) {
        GEOSGeometry* acc = GEOSGeom_createEmptyPolygon_r(h);
        for (int i = 0; i < p.contour_count; ++i) {
            const gpc_contour& c = p.contours[i];
            if (c.vertex_count < 3) continue;
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, c.vertex_count + 1, 2);
            for (int k = 0; k <= c.vertex_count; ++k)
                GEOSCoordSeq_setXY_r(h, seq, k, c.vertices[k % c.vertex_count].x, c.vertices[k % c.vertex_count].y);
            GEOSGeometry* ring = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
            GEOSGeometry* valid = GEOSMakeValid_r(h, ring);
            GEOSGeom_destroy_r(h, ring);
            GEOSGeometry* next = GEOSSymDifference_r(h, acc, valid);
            GEOSGeom_destroy_r(h, valid);
            GEOSGeom_destroy_r(h, acc);
            acc = next;
        }
        return acc;
    }
    GEOSGeometry* Apply(gpc_op op, const GEOSGeometry* a, const GEOSGeometry* b) {
        switch (op) {
        case GPC_DIFF: return GEOSDifference_r(h, a, b);
        case GPC_INT: return GEOSIntersection_r(h, a, b);
        case GPC_XOR: return GEOSSymDifference_r(h, a, b);
        default: return GEOSUnion_r(h, a, b);
        }
    }
    double Area(const GEOSGeometry* g) {
        double a = 0;
        GEOSArea_r(h, g, &a);
        return a;
    }
    void Destroy(GEOSGeometry* g) { GEOSGeom_destroy_r(h, g); }

    GEOSContextHandle_t h;
};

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
        // edges can lose a whole face, which snapping both to the grid avoids.
        GEOSGeometry* diff = GEOSSymDifferencePrec_r(geos.h, got, expected, 1e-12);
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
