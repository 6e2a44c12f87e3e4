#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <locale>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/objects/NTPOLY.h"
#include "core/objects/PCLIP.h"
#include "core/objects/PREGION.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/bytes.h"
#include "platform/sys/file.h"
#include "platform/testing/testing.h"

using platform::sys::File;
using platform::testing::scriptedPrompter;

namespace {

// Points are in millimetres (P), so that the default precision (a millimetre) never merges
// two of them.
clsPointRing RingOf(const std::vector<clsDPoint>& points) {
    clsPointRing ring(static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) ring.points[i] = points[i];
    return ring;
}

clsPointRing MmRing(std::initializer_list<std::pair<double, double>> mm) { return RingOf(PointsOf(mm, MILLIMETRE)); }

clsPointRing SquareRing(double x, double y, double side) { return RingOf(Square(x, y, side, MILLIMETRE)); }

// A region holding exactly these rings, in order, as the text form carries them.
std::string TextOf(std::initializer_list<clsPointRing> rings) {
    std::string text = std::to_string(rings.size());
    for (const clsPointRing& ring : rings) {
        text += " " + std::to_string(ring.count) + " 0,0";
        for (std::int32_t i = 0; i < ring.count; ++i) {
            text += " " + std::to_string(std::llround(ring.points[i].x)) + "," +
                    std::to_string(std::llround(ring.points[i].y));
        }
    }
    return text;
}

std::vector<clsDPoint> RingPoints(const clsPolyRegion& region, std::int32_t ring) {
    PointRun run;
    EXPECT_TRUE(region.GetRing(&run, ring));
    return std::vector<clsDPoint>(run.points, run.points + run.count);
}

// Points at the centres of a 10 mm grid: 5 mm off any edge of the fixtures below, further
// than the millimetre within which points count as on a vertex.
template <typename Check>
void ForGrid(double from, double to, Check check) {
    for (double x = from + 5; x < to; x += 10)
        for (double y = from + 5; y < to; y += 10) check(P(x, y));
}

}  // namespace

// ---- Rings ----

TEST(PointRing, RectangleCircleAndPointClasses) {
    const clsPointRing rect(Rectangle(10, 20, 30, 40));
    ASSERT_EQ(rect.count, 4);
    const std::pair<double, double> corners[] = {{10, 20}, {10, 60}, {40, 60}, {40, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect.points[i].x, corners[i].first);
        EXPECT_EQ(rect.points[i].y, corners[i].second);
        EXPECT_TRUE(IsNullOrdinate(rect.points[i].z));
        EXPECT_EQ(rect.points[i].precision, 3);
    }

    const clsPointRing circle(P(100, 100), 50000);
    ASSERT_EQ(circle.count, 100);
    for (std::int32_t i = 0; i < circle.count; ++i) EXPECT_NEAR(circle.points[i].Distance(P(100, 100)), 50000, 1e-6);
    EXPECT_FALSE(IsRingClockwise(&circle));

    const clsPointRing square = SquareRing(0, 0, 10);
    EXPECT_EQ(square.Classify(P(5, 5)), POINT_RING_INSIDE);
    EXPECT_EQ(square.Classify(P(15, 5)), POINT_RING_OUTSIDE);
    EXPECT_EQ(square.Classify(P(10, 10)), POINT_RING_ON_VERTEX);

    // Copies own their points; a moved-from ring is empty.
    clsPointRing copy = square;
    EXPECT_NE(copy.points, square.points);
    clsPointRing moved = std::move(copy);
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(moved.points[2].x, 10000);
}

TEST(PolyRegion, OfARectangleHoldsItsInsideAndEdges) {
    const clsPolyRegionID region(Rectangle(P(0, 0).x, P(0, 0).y, P(10, 0).x, P(0, 5).y));
    ASSERT_EQ(region.GetRingCount(), 1);
    EXPECT_TRUE(region.ContainsPoint(P(5, 2)));
    EXPECT_TRUE(region.ContainsPointInclusive(P(10, 5)));
    EXPECT_FALSE(region.ContainsPointInclusive(P(11, 2)));
    const Rectangle bounds = region.GetBounds();
    EXPECT_EQ(bounds.MaxX(), P(10, 0).x);
    EXPECT_EQ(bounds.MaxY(), P(0, 5).y);
}

// ---- Booleans ----

TEST(PolyRegion, BooleansGiveTheSetOperationsAtEveryGridPoint) {
    // Overlapping squares, a square with a hole against a square across the hole, and
    // disjoint squares: each operation is checked against the sets at grid points.
    struct Case {
        const char* name;
        std::string a, b;
    };
    const Case cases[] = {
        {"overlap", TextOf({SquareRing(0, 0, 100)}), TextOf({SquareRing(50, 50, 100)})},
        {"hole", TextOf({SquareRing(0, 0, 200), SquareRing(50, 50, 100)}), TextOf({SquareRing(80, -20, 40)})},
        {"disjoint", TextOf({SquareRing(0, 0, 50)}), TextOf({SquareRing(100, 100, 50)})},
        {"shared edge", TextOf({SquareRing(0, 0, 100)}), TextOf({SquareRing(100, 0, 100)})},
    };
    using Op = std::function<bool(bool, bool)>;
    const std::pair<const char*, Op> ops[] = {
        {"union", [](bool a, bool b) { return a || b; }},
        {"subtract", [](bool a, bool b) { return a && !b; }},
        {"intersect", [](bool a, bool b) { return a && b; }},
        {"xor", [](bool a, bool b) { return a != b; }},
    };
    for (const Case& c : cases) {
        const clsPolyRegion a(c.a), b(c.b);
        for (int op = 0; op < 4; ++op) {
            SCOPED_TRACE(std::string(c.name) + " " + ops[op].first);
            clsPolyRegion r(c.a);
            r.TakeDirtyFlag();
            const bool done = op == 0 ? r.Union(b) : op == 1 ? r.Subtract(b) : op == 2 ? r.Intersect(b) : r.XOR(b);
            EXPECT_TRUE(done);
            int wrong = 0;
            ForGrid(-30, 210, [&](const clsDPoint& p) {
                if (r.ContainsPoint(p) != ops[op].second(a.ContainsPoint(p), b.ContainsPoint(p))) ++wrong;
            });
            EXPECT_EQ(wrong, 0);
            // The result's points are the region's own kind.
            for (std::int32_t i = 0; i < r.GetRingCount(); ++i) {
                for (const clsDPoint& p : RingPoints(r, i)) {
                    EXPECT_TRUE(IsNullOrdinate(p.z));
                    EXPECT_EQ(p.precision, 3);
                }
            }
            if (!r.IsEmpty()) {
                EXPECT_TRUE(r.TakeDirtyFlag());
            }
        }
    }
}

namespace {

using MicronRing = std::vector<std::pair<double, double>>;  // whole microns

// The text form of rings in whole microns, as they stand (overlapping or crossing).
std::string TextOfMicrons(const std::vector<MicronRing>& rings) {
    std::string text = std::to_string(rings.size());
    for (const MicronRing& ring : rings) {
        text += " " + std::to_string(ring.size()) + " 0,0";
        for (auto [x, y] : ring) text += " " + std::to_string(std::llround(x)) + "," + std::to_string(std::llround(y));
    }
    return text;
}

// Random rings in whole microns: overlapping and self-crossing rings, rectangles and rings on a
// metre grid (shared edges, vertices on edges), within 8 units of `unit` microns from `origin`.
std::vector<MicronRing> RandomRings(std::mt19937_64& rng, double unit, double origin) {
    std::uniform_real_distribution<double> any(0.0, 8.0);
    std::uniform_int_distribution<int> grid(0, 4);
    auto at = [&](double x, double y) { return std::make_pair(std::round(origin + x * unit), std::round(origin + y * unit)); };
    std::vector<MicronRing> rings;
    const int count = 1 + static_cast<int>(rng() % 3);
    const unsigned kind = static_cast<unsigned>(rng() % 3);
    for (int r = 0; r < count; ++r) {
        MicronRing ring;
        if (kind == 1) {
            const double x0 = grid(rng), y0 = grid(rng);
            const double x1 = x0 + 1 + static_cast<double>(rng() % 3), y1 = y0 + 1 + static_cast<double>(rng() % 3);
            ring = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
        } else {
            for (int n = 3 + static_cast<int>(rng() % 4); n > 0; --n)
                ring.push_back(kind == 0 ? at(any(rng), any(rng)) : at(grid(rng), grid(rng)));
        }
        rings.push_back(ring);
    }
    return rings;
}

bool OddlyInside(const std::vector<MicronRing>& rings, double x, double y) {
    bool inside = false;
    for (const MicronRing& ring : rings)
        for (std::size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
            const auto [ax, ay] = ring[j];
            const auto [bx, by] = ring[k];
            if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
        }
    return inside;
}

// GEOS's area of an operation on the even-odd readings of two sets of rings: each set's lines
// noded and made into faces, the faces inside an odd number of its rings kept.
class GeosReference {
public:
    GeosReference() : m_h(GEOS_init_r()) {}
    ~GeosReference() { GEOS_finish_r(m_h); }
    GeosReference(const GeosReference&) = delete;
    GeosReference& operator=(const GeosReference&) = delete;

    double Area(const std::vector<MicronRing>& a, const std::vector<MicronRing>& b, int op) {
        GEOSGeometry* ga = EvenOdd(a);
        GEOSGeometry* gb = EvenOdd(b);
        GEOSGeometry* r = op == 0 ? GEOSUnion_r(m_h, ga, gb)
                          : op == 1 ? GEOSDifference_r(m_h, ga, gb)
                          : op == 2 ? GEOSIntersection_r(m_h, ga, gb)
                                    : GEOSSymDifference_r(m_h, ga, gb);
        double area = -1;
        if (r) GEOSArea_r(m_h, r, &area);
        for (GEOSGeometry* g : {ga, gb, r})
            if (g) GEOSGeom_destroy_r(m_h, g);
        return area;
    }
    double Area(const std::vector<MicronRing>& a) {
        GEOSGeometry* g = EvenOdd(a);
        double area = 0;
        GEOSArea_r(m_h, g, &area);
        GEOSGeom_destroy_r(m_h, g);
        return area;
    }

private:
    GEOSGeometry* EvenOdd(const std::vector<MicronRing>& rings) {
        std::vector<GEOSGeometry*> lines;
        for (const MicronRing& ring : rings) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m_h, static_cast<unsigned>(ring.size() + 1), 2);
            for (std::size_t k = 0; k <= ring.size(); ++k)
                GEOSCoordSeq_setXY_r(m_h, seq, static_cast<unsigned>(k), ring[k % ring.size()].first, ring[k % ring.size()].second);
            lines.push_back(GEOSGeom_createLineString_r(m_h, seq));
        }
        GEOSGeometry* all = GEOSGeom_createCollection_r(m_h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
        GEOSGeometry* noded = GEOSUnaryUnion_r(m_h, all);
        GEOSGeom_destroy_r(m_h, all);
        const GEOSGeometry* input[] = {noded};
        GEOSGeometry* faces = GEOSPolygonize_r(m_h, input, 1);
        GEOSGeom_destroy_r(m_h, noded);
        std::vector<GEOSGeometry*> kept;
        for (int i = 0; i < GEOSGetNumGeometries_r(m_h, faces); ++i) {
            const GEOSGeometry* face = GEOSGetGeometryN_r(m_h, faces, i);
            GEOSGeometry* inner = GEOSPointOnSurface_r(m_h, face);
            double x = 0, y = 0;
            GEOSGeomGetX_r(m_h, inner, &x);
            GEOSGeomGetY_r(m_h, inner, &y);
            GEOSGeom_destroy_r(m_h, inner);
            if (OddlyInside(rings, x, y)) kept.push_back(GEOSGeom_clone_r(m_h, face));
        }
        GEOSGeom_destroy_r(m_h, faces);
        if (kept.empty()) return GEOSGeom_createEmptyPolygon_r(m_h);
        GEOSGeometry* set = GEOSGeom_createCollection_r(m_h, GEOS_GEOMETRYCOLLECTION, kept.data(), static_cast<unsigned>(kept.size()));
        GEOSGeometry* united = GEOSUnaryUnion_r(m_h, set);
        GEOSGeom_destroy_r(m_h, set);
        return united;
    }

    GEOSContextHandle_t m_h;
};

// The polygon moved by (dx, dy), ring by ring.
std::unique_ptr<clsNTPolygon> MovedBy(const clsNTPolygon& polygon, double dx, double dy) {
    std::vector<clsDPoint> points(static_cast<std::size_t>(polygon.GetCount()));
    polygon.GetPoints(points.data(), 0, polygon.GetCount());
    for (clsDPoint& p : points) p = clsDPoint(p.x + dx, p.y + dy, p.z, p.precision);
    auto moved = std::make_unique<clsNTPolygon>();
    for (std::int32_t r = 0; r < polygon.GetRingCount(); ++r)
        moved->AddRingPoints(points.data() + polygon.GetRing(r).first, polygon.GetRing(r).count);
    return moved;
}

}  // namespace

// A randomized comparison, repeatable by its seed, of regions read from text with
// overlapping, self-crossing and grid-aligned rings, in metres and near 1e7 m: every
// boolean's rings have GEOS's area within 1e-9 of the operands' area, and its pieces as
// polygons are clean by FindDefect. Near 1e7 m the pieces are judged moved to the origin (an
// exact move there): FindDefect's own line test loses about 0.1 mm at that distance and sees
// nearly collinear edges of one ring meet.
TEST(PolyRegion, RandomBooleansMakeCleanPolygonsOfGeosArea) {
    std::mt19937_64 rng(20260102);
    GeosReference geos;
    const char* const names[] = {"union", "subtract", "intersect", "xor"};
    int failures = 0;
    for (int pair = 0; pair < 200 && failures < 5; ++pair) {
        const bool far = pair % 2 == 1;
        const double unit = far ? 1e8 : 1e6, origin = far ? 1e13 : 0;
        const std::vector<MicronRing> a = RandomRings(rng, unit, origin), b = RandomRings(rng, unit, origin);
        const double tolerance = 1e-9 * (geos.Area(a) + geos.Area(b));
        const clsPolyRegion other(TextOfMicrons(b));
        for (int op = 0; op < 4; ++op) {
            clsPolyRegion r(TextOfMicrons(a));
            ASSERT_FALSE(r.IsEmpty());
            const bool done = op == 0 ? r.Union(other) : op == 1 ? r.Subtract(other) : op == 2 ? r.Intersect(other) : r.XOR(other);
            ASSERT_TRUE(done);
            std::vector<MicronRing> rings;
            for (std::int32_t i = 0; i < r.GetRingCount(); ++i) {
                MicronRing ring;
                for (const clsDPoint& p : RingPoints(r, i)) ring.emplace_back(p.x, p.y);
                rings.push_back(ring);
            }
            const double area = rings.empty() ? 0.0 : geos.Area(rings);
            std::unique_ptr<clsList> pieces(r.AsFeatures());
            ASSERT_TRUE(pieces);
            int unclean = 0;
            for (std::int32_t i = 0; i < pieces->GetCount(); ++i) {
                clsFeature* feature = nullptr;
                pieces->GetAt(i, &feature);
                const std::unique_ptr<clsNTPolygon> piece(static_cast<clsNTPolygon*>(feature));
                if (MovedBy(*piece, -origin, -origin)->FindDefect()) ++unclean;
            }
            const double expected = geos.Area(a, b, op);
            const bool good = unclean == 0 && std::fabs(area - expected) <= tolerance;
            EXPECT_TRUE(good) << "pair " << pair << " " << names[op] << ": " << unclean << " pieces not clean, area " << area
                              << " against GEOS " << expected << "; " << TextOfMicrons(a) << " | " << TextOfMicrons(b);
            if (!good) {
                ++failures;
                break;
            }
        }
    }
}

// Holes that touch one another make no clean polygon: the polygon is cut in two through the
// touching point, and each half keeps one hole touching its outer ring there, or the hole
// opens onto the cut. Rings are put on the millimetre grid first, so that a sliver thinner
// than that goes instead of crossing itself once the polygons round their points.
TEST(PolyRegion, FeaturesAreCleanWhereHolesTouchAndSliversAreThin) {
    struct Case {
        const char* name;
        std::string rings;
        double area;  // mm2
        int pieces;  // at least
    };
    const Case cases[] = {
        {"holes touching at a corner", TextOf({SquareRing(0, 0, 100), SquareRing(20, 20, 30), SquareRing(50, 50, 30)}), 10000 - 1800, 2},
        {"three holes at one point",
         TextOf({SquareRing(0, 0, 100), SquareRing(20, 20, 30), SquareRing(50, 50, 30), MmRing({{50, 50}, {80, 20}, {80, 40}})}),
         10000 - 1800 - 300, 2},
        {"hole touching the outer ring", TextOf({SquareRing(0, 0, 100), MmRing({{50, 0}, {60, 20}, {40, 20}})}), 10000 - 200, 1},
        // A triangle 0.3 mm thick at its widest collapses onto its base.
        {"sliver", TextOf({SquareRing(0, 0, 100), MmRing({{100, 0}, {160, 0}, {130, 0.3}})}), 10000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clsPolyRegion r(c.rings);
        std::unique_ptr<clsList> list(r.AsFeatures());
        ASSERT_TRUE(list);
        double area = 0;
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
            clsFeature* feature = nullptr;
            list->GetAt(i, &feature);
            const std::unique_ptr<clsNTPolygon> piece(static_cast<clsNTPolygon*>(feature));
            EXPECT_FALSE(piece->FindDefect()) << "piece " << i;
            area += piece->Area(0);
        }
        EXPECT_NEAR(area, c.area * 1e6, 1e-3);
        EXPECT_GE(list->GetCount(), c.pieces);
    }
}

TEST(PolyRegion, EmptyOperandsFollowTheSetRules) {
    const std::string square = TextOf({SquareRing(0, 0, 10)});
    const clsPolyRegion other(square), empty;
    auto ringsOf = [](const clsPolyRegion& r) { return r.AsString(); };

    clsPolyRegion r(square);
    EXPECT_TRUE(r.Intersect(empty));
    EXPECT_EQ(ringsOf(r), square);  // unchanged, not emptied
    EXPECT_TRUE(r.Subtract(empty));
    EXPECT_TRUE(r.XOR(empty));
    EXPECT_TRUE(r.Union(empty));
    EXPECT_EQ(ringsOf(r), square);

    clsPolyRegion e;
    EXPECT_TRUE(e.XOR(other));
    EXPECT_TRUE(e.Intersect(other));
    EXPECT_TRUE(e.Subtract(other));
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(e.Union(other));  // a copy of the other's rings as they stand
    EXPECT_EQ(ringsOf(e), square);

    clsPolyRegion s;
    const clsPointRing ring = SquareRing(0, 0, 10);
    EXPECT_TRUE(s.SubtractRing(ring));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.UnionRing(ring));
    ASSERT_EQ(s.GetRingCount(), 1);
    EXPECT_TRUE(s.ContainsPoint(P(5, 5)));
    const clsPolyRegion fromRing(ring);
    EXPECT_EQ(fromRing.GetRingCount(), 1);
    EXPECT_NEAR(RingArea(&ring), 1e8, 1e-3);

    const Rectangle none = clsPolyRegion().GetBounds();
    EXPECT_EQ(none.MinX(), 0);
    EXPECT_EQ(none.MinY(), 0);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.Height(), 0);
    const Rectangle both = clsPolyRegion(TextOf({SquareRing(0, 0, 10), SquareRing(20, 5, 10)})).GetBounds();
    EXPECT_EQ(both.MaxX(), 30000);
    EXPECT_EQ(both.MaxY(), 15000);
}

TEST(PolyRegion, AssignCopiesThePoints) {
    const clsPolyRegion source(TextOf({SquareRing(0, 0, 10), SquareRing(2, 2, 2)}));
    clsPolyRegion copy;
    EXPECT_TRUE(copy.Assign(source));
    EXPECT_EQ(copy.AsString(), source.AsString());
    PointRun a, b;
    copy.GetRing(&a, 0);
    source.GetRing(&b, 0);
    EXPECT_NE(a.points, b.points);
    EXPECT_FALSE(copy.GetRing(&a, 2));
}

TEST(PolyRegion, AClipOutOfMemoryKeepsTheRegion) {
    // Fail the n-th allocation of the clipper for every n until the union runs through.
    static int countdown = 0;
    auto failing = [](std::size_t bytes) -> void* { return --countdown == 0 ? nullptr : std::malloc(bytes); };
    class Counting : public platform::ui::Prompter {
    public:
        int messageBox(const platform::ui::MessageBoxRequest&) override { return ++boxes, platform::ui::IDOK; }
        void beep() override {}
        int boxes = 0;
    };
    const std::string before = clsPolyRegion(TextOf({SquareRing(0, 0, 10), SquareRing(2, 2, 3)})).AsString();
    const clsPolyRegion other(TextOf({SquareRing(5, 5, 10), SquareRing(30, 30, 5)}));
    bool succeeded = false;
    for (int n = 1; n < 10000 && !succeeded; ++n) {
        clsPolyRegion r(before);
        auto* counting = new Counting;
        std::unique_ptr<platform::ui::Prompter> previousPrompter =
            platform::ui::installPrompter(std::unique_ptr<Counting>(counting));
        countdown = n;
        PolygonClipAllocFunc previous = SetPolygonClipAllocator(failing);
        succeeded = r.Union(other);
        SetPolygonClipAllocator(previous);
        const int boxes = counting->boxes;
        platform::ui::installPrompter(std::move(previousPrompter));
        if (!succeeded) {
            EXPECT_EQ(r.AsString(), before) << "failing allocation " << n;
            EXPECT_EQ(boxes, 1) << "failing allocation " << n;
        } else {
            EXPECT_EQ(boxes, 0);
            EXPECT_TRUE(r.ContainsPoint(P(12, 12)));
        }
    }
    EXPECT_TRUE(succeeded);
}

// ---- Point tests ----

TEST(PolyRegion, PointsInHolesAndOnEdges) {
    const clsPolyRegion r(TextOf({SquareRing(0, 0, 20), SquareRing(5, 5, 10)}));
    struct Case {
        clsDPoint p;
        bool contains, inclusive, onEdge;
    };
    const Case cases[] = {
        {P(2, 2), true, true, false},     // between the rings
        {P(10, 10), false, false, false}, // in the hole: inside two rings
        {P(5, 10), false, true, true},    // on the hole's edge
        {P(0, 10), false, true, true},    // on the outer edge
        {P(30, 10), false, false, false}, // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(r.ContainsPointInclusive(c.p), c.inclusive);
        EXPECT_EQ(r.IsPointOnEdge(c.p), c.onEdge);
        if (!c.onEdge) {
            EXPECT_EQ(r.ContainsPoint(c.p), c.contains);
        }
    }
}

// ---- Growing ----

TEST(PolyRegion, GrowingMovesOuterBoundariesOutAndHolesIn) {
    // Either orientation of either ring grows the same way.
    for (bool reversed : {false, true}) {
        clsPointRing outer = SquareRing(0, 0, 20), hole = SquareRing(5, 5, 10);
        if (reversed) {
            std::swap(outer.points[1], outer.points[3]);
        } else {
            std::swap(hole.points[1], hole.points[3]);
        }
        clsPolyRegion r(TextOf({outer, hole}));
        r.TakeDirtyFlag();
        ASSERT_TRUE(r.GrowBy(2000));
        EXPECT_TRUE(r.TakeDirtyFlag());
        const Rectangle o(RingPoints(r, 0).data(), 4), h(RingPoints(r, 1).data(), 4);
        EXPECT_EQ(o.MinX(), -2000);
        EXPECT_EQ(o.MaxY(), 22000);
        EXPECT_EQ(h.MinX(), 7000);
        EXPECT_EQ(h.MaxX(), 13000);
        EXPECT_EQ(h.MaxY(), 13000);
        // Corners sit where the moved sides meet.
        for (const clsDPoint& p : RingPoints(r, 0)) {
            EXPECT_TRUE(std::fabs(p.x) == 2000 || p.x == 22000);
            EXPECT_TRUE(std::fabs(p.y) == 2000 || p.y == 22000);
        }
        // And back.
        ASSERT_TRUE(r.GrowBy(-2000));
        EXPECT_EQ(Rectangle(RingPoints(r, 1).data(), 4).MinX(), 5000);
        EXPECT_EQ(Rectangle(RingPoints(r, 0).data(), 4).MaxX(), 20000);
    }
}

TEST(PolyRegion, AGrowThatWouldTangleARingIsRefused) {
    // A slot 10 mm wide: growing by 6 mm makes its sides cross; shrinking a 10 mm square by
    // 6 mm turns it inside out.
    const std::string slot =
        TextOf({MmRing({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}})});
    const std::string small = TextOf({SquareRing(0, 0, 10)});
    for (auto [text, d] : {std::pair{slot, 6000.0}, std::pair{small, -6000.0}}) {
        clsPolyRegion r(text);
        r.TakeDirtyFlag();
        EXPECT_FALSE(r.GrowBy(d));
        EXPECT_EQ(r.AsString(), text);
        EXPECT_FALSE(r.TakeDirtyFlag());
    }
    // A grow that leaves the slot open goes through.
    clsPolyRegion r(slot);
    EXPECT_TRUE(r.GrowBy(4000));
    PointRun run;
    r.GetRing(&run, 0);
    EXPECT_EQ(CountSelfIntersections(&run), 0);

    clsPolyRegion unchanged(small), empty;
    EXPECT_TRUE(unchanged.GrowBy(0));
    EXPECT_EQ(unchanged.AsString(), small);
    EXPECT_TRUE(empty.GrowBy(1000));
    EXPECT_FALSE(unchanged.GrowBy(NAN));
    // Offsets past the largest number are refused, not written as infinities.
    const std::string far = "1 3 1.79e308,0 0,0 1e150,0 0,1e150";
    clsPolyRegion edge(far);
    ASSERT_FALSE(edge.IsEmpty());
    EXPECT_FALSE(edge.GrowBy(1e307));
    EXPECT_EQ(edge.AsString(), clsPolyRegion(far).AsString());
}

// ---- Text form ----

namespace {

// A decimal comma in the process's number formats for the test's life: the C++ global locale
// through a numpunct facet of its own (no locale files needed), and the C library's as well
// when a comma locale is installed.
class CommaLocale {
public:
    CommaLocale()
        : m_OldC(std::setlocale(LC_ALL, nullptr)),
          m_OldGlobal(std::locale::global(std::locale(std::locale::classic(), new Comma))) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name)) break;
        }
    }
    ~CommaLocale() {
        std::locale::global(m_OldGlobal);
        std::setlocale(LC_ALL, m_OldC.c_str());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Whether a stream made now writes 1.5 as "1,5".
    static bool StreamsUseComma() {
        std::ostringstream out;
        out << 1.5;
        return out.str() == "1,5";
    }

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::string m_OldC;
    std::locale m_OldGlobal;
};

}  // namespace

TEST(PolyRegion, TextFormAsWrittenAndRead) {
    const clsPolyRegion one(TextOf({MmRing({{0.1, 0.2}, {0.3, 0.2}, {0.3, 0.5}})}));
    EXPECT_EQ(one.AsString(), "1 3 100,200 0,0 200,0 200,300");

    EXPECT_EQ(clsPolyRegion().AsString(), "0");
    EXPECT_TRUE(clsPolyRegion("0").IsEmpty());

    // Fractions go; negative coordinates and long rings (past the ten-point chunks) stay.
    clsPointRing ring(23);
    for (std::int32_t i = 0; i < ring.count; ++i) {
        const double a = i * 2 * M_PI / ring.count;
        ring.points[i] = clsDPoint(std::round(-5e6 + 1e6 * std::cos(a)) + 0.4, std::round(1e6 * std::sin(a)) - 0.4);
    }
    clsPolyRegion many;
    many.UnionRing(ring);
    many.UnionRing(SquareRing(-3000, -3000, 10));
    const clsPolyRegion back(many.AsString());
    ASSERT_EQ(back.GetRingCount(), many.GetRingCount());
    for (std::int32_t i = 0; i < many.GetRingCount(); ++i) {
        const std::vector<clsDPoint> a = RingPoints(many, i), b = RingPoints(back, i);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(b[k].x, std::round(a[k].x));
            EXPECT_EQ(b[k].y, std::round(a[k].y));
        }
    }
    EXPECT_EQ(back.AsString(), many.AsString());

    // Whatever the locale says of decimal separators, the text stays the same both ways.
    CommaLocale comma;
    ASSERT_TRUE(CommaLocale::StreamsUseComma());
    EXPECT_EQ(one.AsString(), "1 3 100,200 0,0 200,0 200,300");
    EXPECT_EQ(clsPolyRegion(many.AsString()).AsString(), many.AsString());
    const clsPolyRegion decimals("1 3 0.5,1e3 0,0 1000.25,0 0,1000");
    ASSERT_EQ(decimals.GetRingCount(), 1);
    EXPECT_EQ(RingPoints(decimals, 0)[1].x, 1000.75);
}

TEST(PolyRegion, TextThatDoesNotFollowTheFormLeavesTheRegionEmpty) {
    const char* texts[] = {
        "",                       // no ring count
        "x",                      //
        "-1",                     // negative count
        "1 --3 0,0 0,0 10,0 10,10", // two signs
        "1 -3 0,0 0,0 1,0 1,1",   // negative point count
        "2 3 0,0 0,0 10,0 10,10", // second ring missing
        "1 3 0,0 0,0 10,0",       // a point short
        "1 3 0,0 0,0 10;0 10,10", // wrong separator
        "1 3 0,0 0,0 10,0 10,",   // cut in a point
        "1 3 0,0 0,0 10,0 1e999,10",  // not finite
        "1 3 0,0 0,0 nan,0 10,10",    //
        "1 3 1.7e308,0 0,0 1e308,0 0,10", // a sum beyond the largest number
        "1 3 0,0 0,0 10,0 10,10 junk", // more than the form
        "1 2000000000 0,0 0,0",   // a count the text cannot hold
        "99999999999",            // beyond 32 bits
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        scriptedPrompter().expect(1, "Polygon region text");
        EXPECT_TRUE(clsPolyRegion(text).IsEmpty());
    }
    // Leading and trailing white space and signs are the scanner's.
    scriptedPrompter();
    const clsPolyRegion spaced("  1\t3 +0,-0 0,0\n10,0 10,10  ");
    EXPECT_EQ(spaced.GetRingCount(), 1);
    // Only the view is read: the same characters followed by more in memory.
    const std::string longer = "1 3 0,0 0,0 10,0 10,10999";
    EXPECT_EQ(clsPolyRegion(std::string_view(longer).substr(0, longer.size() - 3)).AsString(), "1 3 0,0 0,0 10,0 10,10");
}

// ---- Binary record ----

namespace {

std::filesystem::path RecordPath() { return platform::testing::testHome() / "region.bin"; }

std::vector<std::uint8_t> WriteRecord(const clsPolyRegion& region) {
    {
        File file;
        EXPECT_TRUE(file.Open(RecordPath().string(), File::modeCreate | File::modeWrite));
        EXPECT_TRUE(region.Write(file));
    }
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(RecordPath()));
    File file;
    EXPECT_TRUE(file.Open(RecordPath().string(), File::modeRead));
    file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

void PutFile(const std::vector<std::uint8_t>& bytes) {
    File file;
    ASSERT_TRUE(file.Open(RecordPath().string(), File::modeCreate | File::modeWrite));
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace

TEST(PolyRegion, BinaryRecordFieldByField) {
    clsPolyRegion region(TextOf({SquareRing(0, 0, 10), MmRing({{1, 1}, {2, 1}, {1, 2}})}));
    const std::vector<std::uint8_t> bytes = WriteRecord(region);
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 * 32 + 4 + 3 * 32);
    EXPECT_EQ(platform::sys::getLE32(bytes.data()), 2u);
    EXPECT_EQ(platform::sys::getLE32(bytes.data() + 4), 4u);
    const std::uint8_t* second = bytes.data() + 8 + 32;  // the square's second point
    const std::uint64_t x = platform::sys::getLE64(second), z = platform::sys::getLE64(second + 16);
    double dx, dz;
    std::memcpy(&dx, &x, 8);
    std::memcpy(&dz, &z, 8);
    EXPECT_EQ(dx, 10000.0);
    EXPECT_EQ(dz, 1e308);
    EXPECT_EQ(second[24], 3);
    for (std::size_t p = 0; p < 7; ++p) {
        for (int k = 25; k < 32; ++k) EXPECT_EQ(bytes[8 + p * 32 + k + (p >= 4 ? 4 : 0)], 0) << p;
    }

    // Round trip, into a region that had rings of its own.
    clsPolyRegion back(TextOf({SquareRing(50, 50, 1)}));
    File file;
    ASSERT_TRUE(file.Open(RecordPath().string(), File::modeRead));
    ASSERT_TRUE(back.Read(file));
    EXPECT_EQ(back.AsString(), region.AsString());
    EXPECT_EQ(file.GetPosition(), bytes.size());

    // An empty region is its count alone.
    EXPECT_EQ(WriteRecord(clsPolyRegion()).size(), 4u);

    // A file that refuses the bytes answers false.
    File readOnly;
    ASSERT_TRUE(readOnly.Open(RecordPath().string(), File::modeRead));
    EXPECT_FALSE(region.Write(readOnly));
}

TEST(PolyRegion, ARecordTheBytesCannotHoldLeavesTheRegionEmpty) {
    const std::vector<std::uint8_t> good = WriteRecord(clsPolyRegion(TextOf({SquareRing(0, 0, 10)})));
    auto with = [&](std::size_t at, std::uint32_t v) {
        std::vector<std::uint8_t> b = good;
        platform::sys::putLE32(b.data() + at, v);
        return b;
    };
    std::vector<std::uint8_t> nan = good;
    const double notANumber = NAN;
    std::memcpy(nan.data() + 8 + 8, &notANumber, 8);
    std::vector<std::uint8_t> badPrecision = good;
    badPrecision[8 + 24] = 0x7f;
    const std::vector<std::uint8_t> damaged[] = {
        {},                                                      // nothing
        {1, 0},                                                  // a count cut short
        std::vector<std::uint8_t>(good.begin(), good.end() - 1), // a point cut short
        with(0, 2),                                              // a ring more than there is
        with(0, 0xffffffffu),                                    //
        with(4, 5),                                              // a point more than there is
        with(4, 0x80000000u),                                    //
        nan,                                                     // not a number
    };
    for (const std::vector<std::uint8_t>& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        PutFile(bytes);
        clsPolyRegion r(TextOf({SquareRing(0, 0, 1)}));
        File file;
        ASSERT_TRUE(file.Open(RecordPath().string(), File::modeRead));
        EXPECT_FALSE(r.Read(file));
        EXPECT_TRUE(r.IsEmpty());
        EXPECT_LE(file.GetPosition(), bytes.size());
    }
    // A precision index out of range reads as the default; the point is kept.
    PutFile(badPrecision);
    clsPolyRegion r;
    File file;
    ASSERT_TRUE(file.Open(RecordPath().string(), File::modeRead));
    ASSERT_TRUE(r.Read(file));
    EXPECT_EQ(RingPoints(r, 0)[0].precision, DEFAULT_PRECISION);
}

// ---- Point tests through the segment index ----

namespace {

// The point tests as the plain ring walks answer them.
struct WalkAnswers {
    bool contains, inclusive, onEdge;
    bool operator==(const WalkAnswers&) const = default;
};

WalkAnswers Walked(const clsPolyRegion& region, const clsDPoint& p) {
    std::int32_t inside = 0, insideInclusive = 0;
    bool onEdge = false;
    for (std::int32_t i = 0; i < region.GetRingCount(); ++i) {
        PointRun ring;
        region.GetRing(&ring, i);
        if (PointInPolygon(&ring, p)) ++inside;
        const std::int32_t place = ClassifyPointInRing(&ring, p);
        onEdge = onEdge || place == RING_BOUNDARY;
        if (place == RING_INSIDE) ++insideInclusive;
    }
    return WalkAnswers{inside % 2 == 1, onEdge || insideInclusive % 2 == 1, onEdge};
}

WalkAnswers Asked(const clsPolyRegion& region, const clsDPoint& p) {
    return WalkAnswers{region.ContainsPoint(p), region.ContainsPointInclusive(p), region.IsPointOnEdge(p)};
}

// The region's bounds and the union of its rings' boxes, as (min x, min y, max x, max y).
std::pair<std::vector<double>, std::vector<double>> Bounds(const clsPolyRegion& region) {
    Rectangle walked(0, 0, 0, 0);
    for (std::int32_t i = 0; i < region.GetRingCount(); ++i) {
        PointRun ring;
        region.GetRing(&ring, i);
        walked.Union(Rectangle(ring.points, ring.count));
    }
    const Rectangle asked = region.GetBounds();
    return {{asked.MinX(), asked.MinY(), asked.MaxX(), asked.MaxY()}, {walked.MinX(), walked.MinY(), walked.MaxX(), walked.MaxY()}};
}

// A region read from a record of exactly these rings, points and precisions kept.
void ReadRings(clsPolyRegion* region, const std::vector<std::vector<clsDPoint>>& rings) {
    std::vector<std::uint8_t> bytes(4);
    platform::sys::putLE32(bytes.data(), static_cast<std::uint32_t>(rings.size()));
    for (const std::vector<clsDPoint>& ring : rings) {
        std::uint8_t word[4];
        platform::sys::putLE32(word, static_cast<std::uint32_t>(ring.size()));
        bytes.insert(bytes.end(), word, word + 4);
        for (const clsDPoint& p : ring) {
            std::uint8_t point[32] = {};
            const double xyz[3] = {p.x, p.y, p.z};
            std::memcpy(point, xyz, sizeof xyz);  // little-endian host
            point[24] = static_cast<std::uint8_t>(p.precision);
            bytes.insert(bytes.end(), point, point + 32);
        }
    }
    {
        File file;
        ASSERT_TRUE(file.Open(RecordPath().string(), File::modeCreate | File::modeWrite));
        file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    File file;
    ASSERT_TRUE(file.Open(RecordPath().string(), File::modeRead));
    ASSERT_TRUE(region->Read(file));
}

}  // namespace

TEST(PolyRegion, PointTestsAnswerAsTheRingWalks) {
    // Random stars (some crossing themselves and each other), spikes along one line, rings of
    // one and two points, coarser steps on some vertices, and rings far beyond any survey.
    std::mt19937_64 rng(67);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(testing::Message() << "region " << round);
        std::vector<std::vector<clsDPoint>> rings;
        const int starCount = 1 + round % 3;
        for (int r = 0; r < starCount; ++r) {
            const double cx = 2e6 + unit(rng) * 4e6, cy = 2e6 + unit(rng) * 4e6;
            const int n = 3 + static_cast<int>(unit(rng) * (round < 3 ? 40 : 400));
            std::vector<clsDPoint> ring;
            for (int k = 0; k < n; ++k) {
                const double a = (round % 2 ? unit(rng) : static_cast<double>(k) / n) * 2 * M_PI;
                const double radius = 2e5 + unit(rng) * 3e6;
                const int precision = unit(rng) < 0.1 ? 5 : DEFAULT_PRECISION;
                ring.emplace_back(std::round(cx + radius * std::cos(a)), std::round(cy + radius * std::sin(a)),
                                  UNASSIGNED_DOUBLE, precision);
            }
            rings.push_back(std::move(ring));
        }
        // A horizontal zig-zag whose vertices lie on one line, a dot and a stroke.
        rings.push_back({clsDPoint(1e6, 5e6), clsDPoint(3e6, 5e6), clsDPoint(2e6, 5e6), clsDPoint(4e6, 5e6),
                         clsDPoint(4e6, 6e6)});
        rings.push_back({clsDPoint(3e6, 3e6)});
        rings.push_back({clsDPoint(1e6, 1e6), clsDPoint(7e6, 2e6)});
        if (round == 5) rings.push_back({clsDPoint(1e16, 0), clsDPoint(1e16, 9e6), clsDPoint(UNASSIGNED_DOUBLE, 5e6)});
        clsPolyRegion region;
        ReadRings(&region, rings);
        ASSERT_EQ(region.GetRingCount(), static_cast<std::int32_t>(rings.size()));

        std::vector<clsDPoint> probes;
        for (const std::vector<clsDPoint>& ring : rings) {
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const clsDPoint& a = ring[k];
                const clsDPoint& b = ring[(k + 1) % ring.size()];
                probes.push_back(a);
                probes.push_back(clsDPoint(a.x + 999, a.y - 999));  // just within a millimetre
                probes.push_back(clsDPoint(a.x + 1000, a.y));      // a step away
                const double t = unit(rng);
                probes.push_back(clsDPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
                probes.push_back(clsDPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) + (unit(rng) - 0.5) * 3000));
                probes.push_back(clsDPoint(a.x + t * (b.x - a.x), a.y, UNASSIGNED_DOUBLE, 0));
                probes.push_back(clsDPoint(a.x, b.y, UNASSIGNED_DOUBLE, 6));
            }
        }
        for (int k = 0; k < 3000; ++k) probes.push_back(clsDPoint(unit(rng) * 9e6, unit(rng) * 9e6));
        probes.push_back(clsDPoint(NAN, 5e6));
        probes.push_back(clsDPoint(5e6, INFINITY));
        probes.push_back(clsDPoint(UNASSIGNED_DOUBLE, 5e6));
        probes.push_back(clsDPoint(1e16, 5e6));
        for (const clsDPoint& p : probes) {
            ASSERT_EQ(Asked(region, p), Walked(region, p)) << std::setprecision(17) << p.x << "," << p.y << " p" << p.precision;
        }
        if (round == 5) continue;  // bounds reaching a null ordinate are refused, reported
        const auto [asked, walked] = Bounds(region);
        EXPECT_EQ(asked, walked);
    }
}

TEST(PolyRegion, EveryChangeIsSeenByTheNextQuestion) {
    // Each change comes after a question (which builds the index), and the next question
    // must answer for the new rings.
    const clsPolyRegion other(TextOf({SquareRing(5, 5, 20)}));
    const clsPointRing ring = SquareRing(15, -5, 10);
    const std::vector<std::uint8_t> record = WriteRecord(clsPolyRegion(TextOf({SquareRing(40, 40, 5)})));
    struct Change {
        const char* what;
        std::function<bool(clsPolyRegion&)> apply;
    };
    const Change changes[] = {
        {"empty", [](clsPolyRegion& r) { r.Empty(); return true; }},
        {"assign", [&](clsPolyRegion& r) { return r.Assign(other); }},
        {"union", [&](clsPolyRegion& r) { return r.Union(other); }},
        {"subtract", [&](clsPolyRegion& r) { return r.Subtract(other); }},
        {"intersect", [&](clsPolyRegion& r) { return r.Intersect(other); }},
        {"xor", [&](clsPolyRegion& r) { return r.XOR(other); }},
        {"union ring", [&](clsPolyRegion& r) { return r.UnionRing(ring); }},
        {"subtract ring", [&](clsPolyRegion& r) { return r.SubtractRing(ring); }},
        {"grow", [](clsPolyRegion& r) { return r.GrowBy(2 * MILLIMETRE); }},
        {"shrink", [](clsPolyRegion& r) { return r.GrowBy(-2 * MILLIMETRE); }},
        {"read", [&](clsPolyRegion& r) {
             {
                 File file;
                 if (!file.Open(RecordPath().string(), File::modeCreate | File::modeWrite)) return false;
                 file.Write(record.data(), static_cast<std::uint32_t>(record.size()));
             }
             File file;
             return file.Open(RecordPath().string(), File::modeRead) && r.Read(file);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        clsPolyRegion region(TextOf({SquareRing(0, 0, 20), SquareRing(5, 5, 10)}));
        const std::string before = region.AsString();
        auto askAll = [&region]() {
            ForGrid(-10, 50, [&](const clsDPoint& p) { ASSERT_EQ(Asked(region, p), Walked(region, p)); });
            for (double mm : {0.0, 4.0, 8.0, 12.0, 15.0, 20.0, 22.0, 25.0, 40.0}) {
                const clsDPoint p = P(mm, mm);
                ASSERT_EQ(Asked(region, p), Walked(region, p)) << mm;
            }
            const auto [asked, walked] = Bounds(region);
            EXPECT_EQ(asked, walked);
        };
        askAll();
        ASSERT_TRUE(change.apply(region));
        EXPECT_NE(region.AsString(), before);
        askAll();
    }
}
