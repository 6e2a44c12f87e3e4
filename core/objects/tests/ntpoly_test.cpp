#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_EDIT.h"
#include "platform/testing/testing.h"

namespace {

// 10 x 10 m with holes 2 x 2 at (1, 1) and (6, 6).
std::unique_ptr<clsNTPolygon> SquareWithTwoHoles() {
    return Polygon({Square(0, 0, 10, METRE), Square(1, 1, 2, METRE), Square(6, 6, 2, METRE)});
}

std::vector<std::pair<std::int32_t, std::int32_t>> Table(const clsNTPolygon& p) {
    std::vector<std::pair<std::int32_t, std::int32_t>> t;
    for (std::int32_t i = 0; i < p.GetRingCount(); ++i) t.emplace_back(p.GetRing(i).first, p.GetRing(i).count);
    return t;
}

using RingTable = std::vector<std::pair<std::int32_t, std::int32_t>>;

}  // namespace

TEST(NTPolygonTest, RingTableFollowsPointEdits) {
    struct Case {
        const char* name;
        std::function<std::int32_t(clsNTPolygon&)> edit;
        std::int32_t result;
        RingTable table;
        std::int32_t points;
    };
    const clsDPoint extra[2] = {M(5, 5), M(5, 6)};
    const std::vector<Case> cases = {
        {"remove a hole vertex", [](clsNTPolygon& p) { return p.RemovePoint(5); }, 0, {{0, 4}, {4, 3}, {7, 4}}, 11},
        {"remove past the points", [](clsNTPolygon& p) { return p.RemovePoint(12); }, -1, {{0, 4}, {4, 4}, {8, 4}}, 12},
        {"remove a range inside a ring", [](clsNTPolygon& p) { return p.RemovePoints(1, 1); }, 0,
         {{0, 3}, {3, 4}, {7, 4}}, 11},
        {"range leaving two points", [](clsNTPolygon& p) { return p.RemovePoints(4, 5); }, -1,
         {{0, 4}, {4, 4}, {8, 4}}, 12},
        {"range running past its ring", [](clsNTPolygon& p) { return p.RemovePoints(3, 4); }, -1,
         {{0, 4}, {4, 4}, {8, 4}}, 12},
        {"range that is a whole ring", [](clsNTPolygon& p) { return p.RemovePoints(4, 7); }, 0, {{0, 4}, {4, 4}}, 8},
        {"range over every point", [](clsNTPolygon& p) { return p.RemovePoints(0, 11); }, 0, {}, 0},
        {"reversed range", [](clsNTPolygon& p) { return p.RemovePoints(5, 4); }, -1, {{0, 4}, {4, 4}, {8, 4}}, 12},
        {"insert at the start of ring 1 grows ring 0",
         [&](clsNTPolygon& p) { p.InsertPoints(4, extra, 2, 1); return 0; }, 0,
         {{0, 6}, {6, 4}, {10, 4}}, 14},
        {"insert at index 0 grows ring 0",
         [&](clsNTPolygon& p) { p.InsertPoints(0, extra, 2, 1); return 0; }, 0,
         {{0, 6}, {6, 4}, {10, 4}}, 14},
        {"insert at the point count grows the last ring",
         [&](clsNTPolygon& p) { p.InsertPoints(12, extra, 1, 1); return 0; }, 0,
         {{0, 4}, {4, 4}, {8, 5}}, 13},
        {"delete ring 1", [](clsNTPolygon& p) { p.DeleteRing(1); return 0; }, 0, {{0, 4}, {4, 4}}, 8},
        {"delete ring -1 and 3 do nothing", [](clsNTPolygon& p) { p.DeleteRing(-1); p.DeleteRing(3); return 0; }, 0,
         {{0, 4}, {4, 4}, {8, 4}}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = SquareWithTwoHoles();
        EXPECT_EQ(c.edit(*p), c.result);
        EXPECT_EQ(Table(*p), c.table);
        EXPECT_EQ(p->GetCount(), c.points);
    }
}

// A list that refuses every change (a damaged stream read from a document) leaves the ring
// table as it was, whatever the edit, so that saving writes a table in step with the points.
TEST(NTPolygonTest, RefusedEditsLeaveTheTableInStep) {
    std::vector<clsDPoint> points = Square(0, 0, 10, METRE);
    const std::vector<clsDPoint> hole = Square(1, 1, 2, METRE);
    points.insert(points.end(), hole.begin(), hole.end());
    Bytes cut = BytesOf(Encode(points));
    cut.resize(cut.size() - 3);
    auto& prompter = platform::testing::scriptedPrompter();
    prompter.expect(platform::ui::IDOK, "Packed coordinate stream damaged (8 points).");
    const clsRingRange rings[2] = {clsRingRange(0, 4), clsRingRange(4, 4)};
    clsNTPolygon p(0, 1, 8, CopyPackedStream(cut.data(), cut.size()), cut.size(), Rectangle(0, 0, 10e6, 10e6), 0,
                   rings, 2);
    EXPECT_EQ(prompter.pending(), 0u);

    const clsDPoint extra[2] = {M(5, 5), M(5, 6)};
    const std::vector<std::pair<const char*, std::function<std::int32_t()>>> edits = {
        {"RemovePoint", [&] { return p.RemovePoint(1); }},
        {"RemovePoints inside a ring", [&] { return p.RemovePoints(1, 1); }},
        {"RemovePoints over a whole ring", [&] { return p.RemovePoints(4, 7); }},
        {"RemovePoints over every point", [&] { return p.RemovePoints(0, 7); }},
        {"DeleteRing", [&] { p.DeleteRing(0); return -1; }},
        {"InsertPoints", [&] { p.InsertPoints(4, extra, 2, 1); return -1; }},
        {"AddRingPoints", [&] { p.AddRingPoints(hole.data(), 4); return -1; }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        EXPECT_NE(edit(), 0);
        EXPECT_EQ(Table(p), (RingTable{{0, 4}, {4, 4}}));
        EXPECT_EQ(p.GetCount(), 8);
    }
}

TEST(NTPolygonTest, ShortRingsAndTableStorage) {
    // A ring of three points still loses a point; one of two does not.
    const std::vector<clsDPoint> tri = {M(0, 0), M(4, 0), M(0, 4)};
    auto p = Polygon({tri});
    EXPECT_EQ(p->RemovePoint(1), 0);
    EXPECT_EQ(Table(*p), (RingTable{{0, 2}}));
    EXPECT_NE(p->RemovePoint(1), 0);
    EXPECT_EQ(p->GetCount(), 2);

    // Out-of-range rings read as {0, 0}; a table of three rings goes back to two in place.
    auto q = SquareWithTwoHoles();
    EXPECT_EQ(q->GetRing(-1).count, 0);
    EXPECT_EQ(q->GetRing(3).first, 0);
    const clsRingRange* heap = q->GetRings();
    q->DeleteRing(2);
    EXPECT_EQ(q->GetRings(), heap);
    EXPECT_EQ(q->GetRingCount(), 2);

    // Whole-list removal leaves no ring that the ring operations could trip over.
    EXPECT_EQ(q->RemovePoints(0, q->GetCount() - 1), 0);
    EXPECT_EQ(q->GetRingCount(), 0);
    EXPECT_EQ(q->Area(0), 0.0);
    EXPECT_FALSE(q->ContainsPoint(M(5, 5)));
    EXPECT_EQ(q->RingOfPoint(0), -1);

    // Refused edits of a polygon.
    EXPECT_EQ(p->ReversePoints(), 1);
    EXPECT_EQ(p->RotatePoints(1), 1);
    EXPECT_TRUE(p->IsClosed());
}

TEST(NTPolygonTest, RingsAddedAfterTheTableEmptiedOnTheHeap) {
    // Three rings put the table on the heap; deleting them all leaves it there, and new
    // rings must still land in the table that is read.
    auto p = SquareWithTwoHoles();
    for (std::int32_t r = p->GetRingCount() - 1; r >= 0; --r) p->DeleteRing(r);
    EXPECT_EQ(p->GetRingCount(), 0);
    EXPECT_EQ(p->GetCount(), 0);
    // Ring sizes unlike the deleted ones, so stale entries cannot pass for new ones.
    const std::vector<clsDPoint> outer = {M(0, 0), M(10, 0), M(10, 10), M(5, 12), M(0, 10)};
    const std::vector<clsDPoint> hole = {M(2, 2), M(5, 2), M(2, 5)};
    p->AddRingPoints(outer.data(), 5);
    p->AddRingPoints(hole.data(), 3);
    EXPECT_EQ(Table(*p), (RingTable{{0, 5}, {5, 3}}));
    EXPECT_TRUE(p->ContainsPoint(M(8, 8)));
    EXPECT_FALSE(p->ContainsPoint(M(3, 3)));
    const std::vector<clsDPoint> third = Square(6, 6, 2, METRE);
    p->AddRingPoints(third.data(), 4);
    EXPECT_EQ(Table(*p), (RingTable{{0, 5}, {5, 3}, {8, 4}}));
}

TEST(NTPolygonTest, AreaLengthAndRingLookups) {
    auto p = Polygon({Square(0, 0, 10, METRE), Square(4, 4, 2, METRE)});
    EXPECT_DOUBLE_EQ(p->Area(0), 96e12);
    EXPECT_DOUBLE_EQ(p->GetLength(), 30e6);
    std::vector<clsDPoint> closedRing = Square(0, 0, 10, METRE);
    closedRing.push_back(closedRing.front());
    EXPECT_DOUBLE_EQ(Polygon({closedRing})->GetLength(), 40e6);
    EXPECT_EQ(clsNTPolygon().GetLength(), 0.0);

    EXPECT_EQ(p->RingOfPoint(5), 1);
    EXPECT_EQ(p->RingOfPoint(8), -1);
    clsRingSpan span;
    p->GetRingRange(&span, 6.5);
    EXPECT_EQ(span.first, 4);
    EXPECT_EQ(span.last, 7);
    EXPECT_EQ(span.closed, 1);
    p->GetRingRange(&span, -0.5);
    EXPECT_EQ(span.first, 0x7FFFFFFF);

    clsDPoint a, b;
    ASSERT_TRUE(p->GetRingSegment(7, &a, &b));
    EXPECT_EQ(a, M(4, 6));
    EXPECT_EQ(b, M(4, 4));  // the ring's closing edge
    EXPECT_FALSE(p->GetRingSegment(8, &a, &b));
    EXPECT_EQ(p->DistanceToSegment(8, M(0, 0)), LARGEST_DOUBLE);
    double f = -1;
    EXPECT_TRUE(p->PositionOnSegment(7, M(4, 5), &f));
    EXPECT_DOUBLE_EQ(f, 0.5);

    clsDPoint* buffer = nullptr;
    std::int32_t capacity = 0;
    EXPECT_EQ(p->GetRingPoints(1, buffer, capacity), 4);
    EXPECT_EQ(buffer[2], M(6, 6));
    EXPECT_EQ(p->GetRingPoints(2, buffer, capacity), 0);
    clsPointRing::FreePoints(buffer);
}

TEST(NTPolygonTest, ContainmentByEdgeMode) {
    auto p = SquareWithTwoHoles();
    struct Case {
        clsDPoint point;
        bool plain, inside, outside;
        std::int32_t ring;
    };
    const std::vector<Case> cases = {
        {M(5, 5), true, true, true, 0},          // in the exterior, in no hole
        {M(2, 2), false, false, false, 1},       // inside hole 1
        {M(7, 7), false, false, false, 2},       // inside hole 2
        {M(11, 5), false, false, false, -1},     // outside
        {M(0, 0), true, true, false, 0},         // vertex of the exterior
        {M(1, 1), false, true, false, 1},        // vertex of a hole: the hole holds it
        {M(10, 5), true, true, false, 0},        // on the exterior's edge
        {M(3, 2), false, true, false, 1},        // on a hole's edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(p->ContainsPoint(c.point), c.plain);
        EXPECT_EQ(p->ContainsPointBoundaryInside(c.point), c.inside);
        EXPECT_EQ(p->ContainsPointBoundaryOutside(c.point), c.outside);
        EXPECT_EQ(p->RingIDContaining(c.point), c.ring);
    }
    const clsDPoint all[2] = {M(5, 5), M(9, 1)};
    const clsDPoint some[2] = {M(5, 5), M(2, 2)};
    EXPECT_TRUE(p->ContainsPoints(all, 2, EDGE_PLAIN));
    EXPECT_FALSE(p->ContainsPoints(some, 2, EDGE_PLAIN));
    EXPECT_FALSE(clsNTPolygon().ContainsPoint(M(0, 0)));
}

TEST(NTPolygonTest, FindDefect) {
    struct Case {
        const char* name;
        std::vector<std::vector<clsDPoint>> rings;
        bool defect;
    };
    const std::vector<Case> cases = {
        {"clean with holes", {Square(0, 0, 10, METRE), Square(1, 1, 2, METRE), Square(6, 6, 2, METRE)}, false},
        {"holes overlapping each other", {Square(0, 0, 10, METRE), Square(1, 1, 3, METRE), Square(2, 2, 3, METRE)}, true},
        {"hole outside the exterior", {Square(0, 0, 10, METRE), Square(12, 1, 2, METRE)}, true},
        {"hole across the exterior's edge", {Square(0, 0, 10, METRE), Square(9, 1, 2, METRE)}, true},
        {"ring of two points", {Square(0, 0, 10, METRE), {M(1, 1), M(2, 2)}}, true},
        {"bow tie", {{M(0, 0), M(4, 4), M(4, 0), M(0, 4)}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Polygon(c.rings)->FindDefect(), c.defect);
    }
    EXPECT_FALSE(clsNTPolygon().FindDefect());
    // A ring table that runs past the points is a defect, not a read beyond them.
    auto p = Polygon({Square(0, 0, 10, METRE)});
    p->AddRingEntry(4, 10);
    EXPECT_TRUE(p->FindDefect());
}

// Far from the origin, rings whose edges nearly line up: two edges in one line 15 m apart
// along it are no crossing (the rounded line equations found one); a long thin bow tie is.
// GEOS judges the same rings.
TEST(NTPolygonTest, FindDefectFarFromTheOriginAsGeosJudges) {
    const clsDPoint a1(9738458893000, 9876346684000), a2(9742840390000, 9977067355000);
    const clsDPoint b1(9742841042000, 9977082343000), b2(9747222539000, 10077803013000);
    // 100 m to the left of the line, on the millimetre grid.
    const double dx = b2.x - a1.x, dy = b2.y - a1.y, length = std::hypot(dx, dy);
    const auto left = [&](const clsDPoint& p) {
        return clsDPoint(std::round((p.x - dy / length * 1e8) / 1000) * 1000, std::round((p.y + dx / length * 1e8) / 1000) * 1000);
    };
    struct Case {
        const char* name;
        std::vector<clsDPoint> ring;
        bool defect;
    };
    const Case cases[] = {
        {"edges in one line 15 m apart", {a1, a2, b1, b2, left(b2), left(a1)}, false},
        {"long thin bow tie", {a1, left(b2), b2, left(a1)}, true},
    };
    geostest::GeosBase geos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Polygon({c.ring})->FindDefect(), c.defect);
        GEOSGeometry* g = geos.Polygon({c.ring});
        EXPECT_EQ(GEOSisValid_r(geos.Handle(), g), c.defect ? 0 : 1);
        geos.Destroy(g);
    }
}

TEST(NTPolygonTest, SeedPoint) {
    // Centroid and bounds centre coincide: the scan is horizontal through the middle; its
    // longest inside stretch is left of the hole.
    auto p = Polygon({Square(0, 0, 10, METRE), Square(6, 4, 2, METRE)});
    clsDPoint seed;
    p->SeedPoint(&seed);
    EXPECT_NEAR(seed.y, 5e6, 1.0);
    EXPECT_NEAR(seed.x, 3e6, 1.0);
    EXPECT_TRUE(p->ContainsPoint(seed));

    // An L shape: the seed lies inside, on the line through the bounds centre and centroid.
    auto l = Polygon({{M(0, 0), M(10, 0), M(10, 2), M(2, 2), M(2, 10), M(0, 10)}});
    l->SeedPoint(&seed);
    EXPECT_TRUE(l->ContainsPoint(seed));

    // Without rings, or with no pair of crossings apart, the empty point, as Centroid.
    clsDPoint none(7.0, 7.0);
    clsNTPolygon().SeedPoint(&none);
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
    EXPECT_EQ(none.z, UNASSIGNED_DOUBLE);
    auto flat = Polygon({{M(0, 0), M(5, 0), M(10, 0)}});
    clsDPoint flatSeed(7.0, 7.0);
    flat->SeedPoint(&flatSeed);
    clsDPoint centroid;
    clsNTPolygon().Centroid(&centroid);
    EXPECT_EQ(flatSeed.x, centroid.x);
    EXPECT_EQ(flatSeed.y, centroid.y);
}

// Booleans whose result meets itself at a single point: exclusive or of two triangles whose
// pieces touch at (2.5, 3). Each piece is a polygon of its own, and every one, the kept
// polygon too, is clean by the engine's own defect test; the area is 1993/182 m2 but for the
// pieces' points kept to the millimetre.
TEST(NTPolygonTest, BooleanPiecesMeetingAtAPointAreClean) {
    auto a = Polygon({{M(2, 0), M(6, 2), M(3, 6)}});
    auto b = Polygon({{M(4, 4), M(1, 2), M(6, 6)}});
    clsList* list = nullptr;
    ASSERT_EQ(a->XOR(b.get(), &list), pmrIntersection);
    ASSERT_TRUE(list);
    EXPECT_FALSE(a->FindDefect());
    double area = a->Area(0);
    int touching = 0;
    std::vector<std::unique_ptr<clsNTPolygon>> pieces;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsFeature* piece = nullptr;
        list->GetAt(i, &piece);
        pieces.emplace_back(static_cast<clsNTPolygon*>(piece));
    }
    delete list;
    pieces.emplace_back(a.release());
    for (const auto& piece : pieces) {
        EXPECT_FALSE(piece->FindDefect());
        if (piece.get() != pieces.back().get()) area += piece->Area(0);
        for (std::int32_t k = 0; k < piece->GetCount(); ++k) {
            clsDPoint p;
            piece->GetPoint(k, &p);
            if (p == M(2.5, 3)) ++touching;
        }
    }
    EXPECT_EQ(pieces.size(), 4u);
    EXPECT_EQ(touching, 2);
    EXPECT_NEAR(area, 1993.0 / 182 * 1e12, 0.01 * 1e12);
}

TEST(NTPolygonTest, CopiesConversionsAndRegions) {
    auto p = SquareWithTwoHoles();
    p->SetID(17);
    std::unique_ptr<clsNTPolygon> copy(static_cast<clsNTPolygon*>(p->Clone(nullptr)));
    EXPECT_EQ(Table(*copy), Table(*p));
    EXPECT_EQ(copy->GetID(), 17);
    EXPECT_EQ(copy->GetClassID(), CLASSID_NT_POLYGON);
    EXPECT_TRUE(copy->IsKindOf(CLASSID_FEATURE));

    auto other = Polygon({Square(20, 20, 4, METRE)});
    copy->AssignGeometry(other.get());
    EXPECT_EQ(Table(*copy), (RingTable{{0, 4}}));
    EXPECT_DOUBLE_EQ(copy->Area(0), 16e12);

    // The region is the exterior less the holes.
    std::unique_ptr<clsPolyRegion> region(p->AsPolyRegion());
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->ContainsPoint(M(5, 5)));
    EXPECT_FALSE(region->ContainsPoint(M(2, 2)));
    EXPECT_FALSE(clsNTPolygon().AsPolyRegion());

    std::unique_ptr<clsList> lines(p->ToPolylines(0));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->GetCount(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        clsFeature* line = nullptr;
        lines->GetAt(i, &line);
        EXPECT_EQ(line->GetClassID(), CLASSID_POLYLINE);
        EXPECT_TRUE(line->IsClosed());
        EXPECT_EQ(line->GetCount(), 4);
        EXPECT_EQ(line->GetID(), i == 0 ? 17 : 0);
        delete line;
    }
}

namespace {

// A square of the given side with n points on each side, corners included once.
std::vector<clsDPoint> DenseSquare(double x, double y, double side, int n) {
    std::vector<clsDPoint> out;
    const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / n;
            out.push_back(M(x + side * (corners[c][0] + t * (corners[c + 1][0] - corners[c][0])),
                            y + side * (corners[c][1] + t * (corners[c + 1][1] - corners[c][1]))));
        }
    }
    return out;
}

}  // namespace

// Thinning keeps each ring's corners, removes the points between them from the polygon
// itself, keeps the table in step, and hands back the geometry from before.
TEST(NTPolygonTest, FilterVerticesThinsEveryRing) {
    auto p = Polygon({DenseSquare(0, 0, 10, 5), DenseSquare(2, 2, 4, 5)});
    const RingTable before = Table(*p);
    const double area = p->Area(0);
    std::unique_ptr<clsFeature> copy(p->FilterVertices(1, 100, 0x08000000));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Table(*static_cast<clsNTPolygon*>(copy.get())), before);
    EXPECT_EQ(copy->GetCount(), 40);

    const RingTable after = Table(*p);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].first, 0);
    EXPECT_EQ(after[1].first, after[0].second);
    EXPECT_EQ(after[0].second + after[1].second, p->GetCount());
    EXPECT_LT(p->GetCount(), 40);
    EXPECT_DOUBLE_EQ(p->Area(0), area);
    // Every corner of both squares is kept.
    for (const clsDPoint& corner : {M(0, 0), M(10, 0), M(10, 10), M(0, 10), M(2, 2), M(6, 2), M(6, 6), M(2, 6)}) {
        EXPECT_EQ(p->OccurancesOf(corner), 1) << corner.x << "," << corner.y;
    }

    // A ring of one point has no direction to break: nothing is thinned, no copy.
    auto dot = Polygon({{M(1, 1)}});
    EXPECT_FALSE(dot->FilterVertices(1, 100, 0x08000000));
    EXPECT_EQ(dot->GetCount(), 1);
}

TEST(NTPolygonTest, PolylineAndArcConversions) {
    const std::vector<clsDPoint> pts = Square(0, 0, 4, METRE);
    clsPolyline line(5, 4, pts.data(), true);
    std::unique_ptr<clsFeature> polygon(line.ToNTPolygon());
    ASSERT_TRUE(polygon);
    auto* nt = static_cast<clsNTPolygon*>(polygon.get());
    EXPECT_EQ(Table(*nt), (RingTable{{0, 4}}));
    EXPECT_EQ(nt->GetID(), 5);
    EXPECT_DOUBLE_EQ(nt->Area(0), 16e12);
    clsPolyline two(1, 2, pts.data(), true);
    EXPECT_FALSE(two.ToNTPolygon());

    std::unique_ptr<clsPolyRegion> region(line.AsPolyRegion());
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->ContainsPoint(M(2, 2)));
    clsPolyline open(1, 4, pts.data(), false);
    EXPECT_FALSE(open.AsPolyRegion());

    clsCircularArc circle(9, M(0, 0), 1e6, 0, 0);
    std::unique_ptr<clsFeature> disc(circle.ToNTPolygon());
    ASSERT_TRUE(disc);
    auto* d = static_cast<clsNTPolygon*>(disc.get());
    EXPECT_EQ(Table(*d), (RingTable{{0, 100}}));
    EXPECT_EQ(d->GetID(), 9);
    EXPECT_NEAR(d->Area(0), 3.14159e12, 0.01e12);
}

namespace {

// The containment rule over plain point-array tests, independent of the polygon's index.
bool PlainContains(const clsNTPolygon& p, const clsDPoint& q, std::int32_t mode) {
    std::vector<clsDPoint> pts(static_cast<std::size_t>(p.GetCount()));
    p.GetPoints(pts.data(), 0, p.GetCount());
    auto in = [&](std::int32_t r, std::int32_t m) {
        PointRun run{pts.data() + p.GetRing(r).first, p.GetRing(r).count};
        if (m == EDGE_PLAIN) {
            std::int32_t status = RING_OUTSIDE;
            PointInPolygon(&run, q, &status);
            return status != RING_OUTSIDE;
        }
        const std::int32_t c = ClassifyPointInRing(&run, q);
        return c == RING_INSIDE || (c == RING_BOUNDARY && m == EDGE_BOUNDARY_INSIDE);
    };
    if (p.GetRingCount() == 0 || pts.empty()) return false;
    const std::int32_t hole = mode == 1 ? 2 : mode == 2 ? 1 : 0;
    if (!in(0, mode)) return false;
    for (std::int32_t r = 1; r < p.GetRingCount(); ++r) {
        if (in(r, hole)) return false;
    }
    return true;
}

std::vector<clsDPoint> Star(int n, double cx, double cy, double r1, double r2) {
    std::vector<clsDPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        const double r = i % 2 ? r1 : r2;
        pts.push_back(clsDPoint(std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))));
    }
    return pts;
}

}  // namespace

// After each kind of change, answers that may come from the edge index equal plain ones.
TEST(NTPolygonTest, IndexedAnswersFollowEveryEdit) {
    struct Edit {
        const char* name;
        std::function<void(clsNTPolygon&)> apply;
    };
    const clsDPoint far(50e6, 3e6);
    // Just inside the first star's tip at (20e6, 0), off the millimetre grid.
    clsDPoint fine(20e6 - 400.3, 0.4);
    fine.SetPrecision(0);
    const clsDPoint two[2] = {clsDPoint(30e6, 1e6), clsDPoint(30e6, -1e6)};
    const std::vector<Edit> edits = {
        {"SetPoint", [&](clsNTPolygon& p) { p.SetPoint(0, far); }},
        {"ReplacePoint", [&](clsNTPolygon& p) { p.ReplacePoint(far, 0); }},
        {"MovePointTo", [&](clsNTPolygon& p) { p.MovePointTo(clsFeaturePointRef(far, &p)); }},
        {"TranslateBy", [](clsNTPolygon& p) { p.TranslateBy(clsDPoint(3e6, 1e6)); }},
        {"OffsetBy", [](clsNTPolygon& p) { p.OffsetBy(clsDPoint(3e6, 1e6)); }},
        {"MoveTo", [](clsNTPolygon& p) { p.MoveTo(clsDPoint(-5e6, 2e6)); }},
        {"MovePositionTo", [](clsNTPolygon& p) { p.MovePositionTo(clsDPoint(-5e6, 2e6)); }},
        {"Transform", [](clsNTPolygon& p) {
             clsTransform t;
             t.Scale(0.5, 0.5);
             p.Transform(t, 0);
         }},
        {"InsertPoints", [&](clsNTPolygon& p) { p.InsertPoints(1, two, 2, 1); }},
        {"InsertPoint", [&](clsNTPolygon& p) { p.InsertPoint(1, far); }},
        {"RemovePoint", [](clsNTPolygon& p) { p.RemovePoint(0); }},
        {"RemovePoints", [](clsNTPolygon& p) { p.RemovePoints(0, 30); }},
        {"DeleteRing", [](clsNTPolygon& p) { p.DeleteRing(1); }},
        {"AddRingPoints", [](clsNTPolygon& p) {
             const auto hole = Star(40, 0, 0, 2e6, 3e6);
             p.AddRingPoints(hole.data(), 40);
         }},
        {"SetRings", [](clsNTPolygon& p) { p.SetRings(1, p.GetRings()); }},
        {"RoundToPrecision", [](clsNTPolygon& p) {
             p.OffsetBy(clsDPoint(0.4e3, 0.4e3));
             p.RoundToPrecision();
         }},
        {"CopyFrom", [](clsNTPolygon& p) {
             auto other = Polygon({Star(100, 1e6, 0, 4e6, 9e6)});
             p.CopyFrom(other.get());
         }},
        {"AssignGeometry", [](clsNTPolygon& p) {
             auto other = Polygon({Star(100, 1e6, 0, 4e6, 9e6)});
             p.AssignGeometry(other.get());
         }},
        {"holder taken for changing", [&](clsNTPolygon& p) {
             p.GetGeometry()->GetList()->SetPoint(0, far);
         }},
        // Compaction rounds the points to millimetres behind the polygon's back.
        {"compaction", [&](clsNTPolygon& p) {
             p.SetPoint(0, fine);
             p.ContainsPoint(fine);
             p.ContainsPoint(fine);
             p.CompactPoints();
         }},
    };
    std::mt19937 rng(15);
    std::uniform_real_distribution<double> coord(-22e6, 22e6);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        auto p = Polygon({Star(400, 0, 0, 10e6, 20e6), Star(60, 0, 0, 4e6, 6e6)});
        std::vector<clsDPoint> queries;
        for (int i = 0; i < 300; ++i) queries.push_back(clsDPoint(coord(rng), coord(rng)));
        queries.push_back(fine);
        std::vector<clsDPoint> vertices(static_cast<std::size_t>(p->GetCount()));
        p->GetPoints(vertices.data(), 0, p->GetCount());
        for (int i = 0; i < p->GetCount(); i += 7) {
            queries.push_back(vertices[static_cast<std::size_t>(i)]);
            queries.push_back(vertices[static_cast<std::size_t>(i)].Interpolate(vertices[static_cast<std::size_t>(i + 1)], 0.5));
        }
        // Asked enough before the edit that the index is there.
        for (const clsDPoint& q : queries) p->ContainsPoint(q);
        e.apply(*p);
        for (int round = 0; round < 2; ++round) {
            for (std::int32_t mode = 0; mode < 3; ++mode) {
                for (const clsDPoint& q : queries) {
                    ASSERT_EQ(p->ContainsPointMode(q, mode), PlainContains(*p, q, mode))
                        << "mode " << mode << " at " << q.x << "," << q.y << " round " << round;
                }
            }
        }
    }
}

TEST(NTPolygonTest, GeometryStampMovesWithChanges) {
    auto p = Polygon({Square(0, 0, 10, METRE)});
    const clsNTPolygon& view = *p;
    std::uint64_t stamp = view.GetGeometryStamp();
    view.GetGeometry();
    p->Area(0);
    EXPECT_EQ(view.GetGeometryStamp(), stamp);  // reading moves nothing
    const std::vector<std::function<void()>> moves = {
        [&] { p->Notify(NOTIFY_GEOMETRY_CHANGING, p.get()); },
        [&] { p->NotifyChange(); },
        [&] { p->GetGeometry(); },
        [&] { p->SetPoint(0, M(0, 1)); },
    };
    for (const auto& move : moves) {
        move();
        EXPECT_GT(view.GetGeometryStamp(), stamp);
        stamp = view.GetGeometryStamp();
    }
}

// The closing edge of a ring that another ring follows ends at the ring's own first vertex.
TEST(NTPolygonVertices, InsertNearTheClosingEdgeOfARingBeforeAHole) {
    auto polygon = Polygon({{M(0, 0), M(10, 0), M(10, 10), M(0, 10)}, {M(4, 4), M(6, 4), M(6, 6), M(4, 6)}});
    std::int32_t index = -99;
    EXPECT_EQ(polygon->InsertVertexNear(M(-0.02, 0.0004), nullptr, &index, nullptr, false, true), FEATURE_ON_VERTEX);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(polygon->AddVertex(-20000, 400), FEATURE_ON_VERTEX);
    ASSERT_EQ(polygon->InsertVertexNear(M(-1, 5), nullptr, &index, nullptr, false, false), 0);
    EXPECT_EQ(index, 4);
    clsRingSpan outer, hole;
    polygon->GetRingRange(&outer, 0);
    polygon->GetRingRange(&hole, 5);
    EXPECT_EQ(outer.last, 4);
    EXPECT_EQ(hole.first, 5);
    EXPECT_EQ(Vertex(polygon.get(), 4), M(0, 5));
    EXPECT_EQ(Vertex(polygon.get(), 5), M(4, 4));
}
