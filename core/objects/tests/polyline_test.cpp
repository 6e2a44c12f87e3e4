/*
 * Exercises the polyline's geometry, editing, state records and change notices, with the lineal
 * feature beside it as a class that answers many of the same calls with fixed values. Many tests
 * build a line with the Line helper, run one operation per row of a case table and compare the
 * resulting points through SameXY. Coordinates are in microns: P takes millimetres and M takes
 * metres, so P(1, 0) has x = 1000. Where an operation raises a message box, its answer must be
 * queued on scriptedPrompter beforehand. The tests of ToCircles also depend on the application's
 * current document and its true-arc setting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_ARC.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

using Points = std::vector<clsDPoint>;

// x and y of every point within half a millimetre: stored points are rounded to it.
::testing::AssertionResult SameXY(const Points& got, const Points& expected) {
    // The counts must agree before the loop starts, because it reads both vectors at the same
    // index. Just x and y are compared here, so a test that cares about z has to check it
    // separately, as the centroid test does.
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << got.size() << " points instead of " << expected.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i].x - expected[i].x) > 500 || std::fabs(got[i].y - expected[i].y) > 500)
            return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y
                                                 << ") instead of (" << expected[i].x << ", " << expected[i].y << ")";
    return ::testing::AssertionSuccess();
}

// A rectangle wide enough for every crossing of these tests.
const Rectangle WORLD(-1e12, -1e12, 2e12, 2e12);

// The codes (and change records) an object sends.
struct Recorder {
    // The record is filled in just for the codes that Callback recognises as carrying one. For
    // other codes it stays value-initialised, so check the code of an entry before relying on its
    // record.
    struct Entry {
        std::int32_t code;
        clsFeatureChangeRecord record;
    };
    std::vector<Entry> entries;
    // The address of this Recorder is the context that Callback casts back, so a Recorder must not
    // be copied or moved once the handler has been added.
    explicit Recorder(clsDrawnObject& o) { o.AddHandler(this, &Callback); }
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        Entry e{code, {}};
        // The parameter is treated as a change record just for codes 0x60004 to 0x60006, so the
        // cast must stay behind this range test. The record is copied by value, which lets a test
        // read it after the sender has returned.
        if (code >= 0x60004 && code <= 0x60006) e.record = *static_cast<clsFeatureChangeRecord*>(parameter);
        static_cast<Recorder*>(context)->entries.push_back(e);
    }
    std::vector<std::int32_t> Codes() const {
        std::vector<std::int32_t> out;
        for (const auto& e : entries) out.push_back(e.code);
        return out;
    }
};

}  // namespace

// ---- Class identity ----

TEST(Polyline, ClassIDsKindsAndClones) {
    auto line = Line({P(0, 0), P(10, 0), P(10, 10)}, true);
    line->SetID(7);
    line->SetCharSize(5);
    EXPECT_EQ(line->GetClassID(), CLASSID_POLYLINE);
    for (std::int32_t id : {CLASSID_POLYLINE, CLASSID_FEATURE, CLASSID_DRAWN_OBJECT}) EXPECT_TRUE(line->IsKindOf(id));
    // Polyline and lineal feature both count as features but not as each other, so a check for one
    // class ID does not catch the other.
    EXPECT_FALSE(line->IsKindOf(CLASSID_LINEAL_FEATURE));

    std::unique_ptr<clsDrawnObject> copy(line->Clone());
    ASSERT_EQ(copy->GetClassID(), CLASSID_POLYLINE);
    EXPECT_EQ(copy->GetID(), 7);
    EXPECT_EQ(copy->GetCharSize(), 5);
    EXPECT_TRUE(copy->IsClosed());
    EXPECT_TRUE(SameXY(PointsOf(*copy), PointsOf(*line)));

    clsLinealFeature lineal(3);
    EXPECT_EQ(lineal.GetClassID(), CLASSID_LINEAL_FEATURE);
    EXPECT_TRUE(lineal.IsKindOf(CLASSID_FEATURE));
    EXPECT_FALSE(lineal.IsKindOf(CLASSID_POLYLINE));
    std::unique_ptr<clsDrawnObject> linealCopy(lineal.Clone());
    EXPECT_EQ(linealCopy->GetClassID(), CLASSID_LINEAL_FEATURE);
    EXPECT_EQ(linealCopy->GetID(), 3);

    // A given target of either feature class is copied into and handed back.
    clsPolyline polylineTarget;
    clsFeature featureTarget;
    // Both targets go through the same two copies in turn. The polyline's clone must leave ID 7,
    // the closed flag and the three points behind, and the lineal feature's clone must then
    // overwrite the ID with 3. The returned pointer is the target itself, so the caller gains no
    // new object to delete.
    for (clsFeature* target : {static_cast<clsFeature*>(&polylineTarget), &featureTarget}) {
        EXPECT_EQ(line->Clone(target), target);
        EXPECT_EQ(target->GetID(), 7);
        EXPECT_TRUE(target->IsClosed());
        EXPECT_TRUE(SameXY(PointsOf(*target), PointsOf(*line)));
        EXPECT_EQ(lineal.Clone(target), target);
        EXPECT_EQ(target->GetID(), 3);
    }
}

TEST(Polyline, WrappersOfTheirOwnClassAndPool) {
    clsPolyline line(1);
    EXPECT_EQ(line.GetWrapperPool(), GetPolylineWrapperPool());
    // The caller owns the wrapper and deletes it. Its class is judged with dynamic_cast, which
    // gives null for a wrapper of another class, so the same test serves below to show that a
    // lineal feature does not get a polyline wrapper.
    clsWrapperBase* made = line.CreateWrapper();
    EXPECT_NE(dynamic_cast<clsPolylineWrapper*>(made), nullptr);
    delete made;
    // The lineal feature keeps the feature's wrappers.
    clsLinealFeature lineal(2);
    EXPECT_EQ(lineal.GetWrapperPool(), GetFeatureWrapperPool());
    made = lineal.CreateWrapper();
    EXPECT_EQ(dynamic_cast<clsPolylineWrapper*>(made), nullptr);
    EXPECT_NE(dynamic_cast<clsFeatureWrapper*>(made), nullptr);
    delete made;
}

TEST(Polyline, DestructorNamesItsClassForTheReferenceReport) {
    // The inner block exists to run the destructor at its closing brace. The reference taken by
    // AddRef is still outstanding then, which raises the report, so the answer has to be queued
    // inside the block. The report must carry the polyline's class ID as its type, and the global
    // has to be back at 0 afterwards so that a later destruction does not start with a stale
    // class.
    ClassIDBeingDestroyed = 0;
    {
        clsPolyline line(1);
        line.SetAreaID(2);
        line.AddRef();
        scriptedPrompter().expect(ui::IDOK);
    }
    ASSERT_EQ(scriptedPrompter().boxes().size(), 1u);
    EXPECT_NE(scriptedPrompter().boxes()[0].text.find("Type=0xa0000"), std::string::npos);
    EXPECT_EQ(ClassIDBeingDestroyed, 0);
}

// ---- Measures ----

TEST(Polyline, AreaOfOpenAndClosedOutlines) {
    struct Case {
        const char* what;
        Points points;
        bool closed;
        std::uint8_t includeOpen;
        double area;
    };
    // An area is the same for both directions of travel, so no sign comes through. The unit square
    // measures 1000 x 1000 = 1e6 square microns. The triangle has legs of 4000 and 3000 microns,
    // giving 6e6, but lies about 5e11 microns from the origin: products of its raw coordinates
    // reach 3e23, far past the exact range of a double, so the sum has to be formed from
    // coordinate differences.
    const Case cases[] = {
        {"open square, open not included", {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}, false, 0, 0.0},
        {"open square, open included", {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}, false, 1, 1e6},
        {"closed square anticlockwise", {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}, true, 0, 1e6},
        {"closed square clockwise", {P(0, 0), P(0, 1), P(1, 1), P(1, 0)}, true, 0, 1e6},
        {"triangle far from the origin", {P(5e8, 6e8), P(5e8 + 4, 6e8), P(5e8, 6e8 + 3)}, true, 0, 6e6},
        {"no points", {}, true, 1, 0.0},
    };
    for (const auto& c : cases) {
        auto line = Line(c.points, c.closed);
        EXPECT_DOUBLE_EQ(line->Area(c.includeOpen), c.area) << c.what;
    }
}

TEST(Polyline, SegmentMeasures) {
    // Closed 10 x 10 square: segment 3 is the closing one, from (0, 10) back to (0, 0).
    auto square = Line({P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, true);
    struct Case {
        std::int32_t segment;
        clsDPoint point;
        clsDPoint foot;         // NearestPointOnSegment
        double distance;        // DistanceToSegment
        bool on;                // PositionOnSegment
        double fraction;
    };
    const double far = LARGEST_DOUBLE;
    // A foot beyond the end of the segment is still returned, but the distance becomes
    // NOT_BESIDE_SEGMENT. Indices -1 and 4 lie outside the square's segments 0 to 3 and give a
    // default point and the largest double. The fraction runs from the segment's start: on segment
    // 3, from (0, 10) down to (0, 0), the point (0, 2.5) has covered 7.5 of 10, hence 0.75.
    const Case cases[] = {
        {0, P(4, -3), P(4, 0), 3000.0, false, 0.0},
        {0, P(4, 0), P(4, 0), 0.0, true, 0.4},
        {0, P(0, 0), P(0, 0), 0.0, true, 0.0},
        {0, P(10, 0), P(10, 0), 0.0, true, 1.0},
        {0, P(15, 2), P(15, 0), NOT_BESIDE_SEGMENT, false, 0.0},  // foot beyond the end
        {3, P(-2, 5), P(0, 5), 2000.0, false, 0.0},
        {3, P(0, 2.5), P(0, 2.5), 0.0, true, 0.75},
        {-1, P(1, 1), clsDPoint(), far, false, 0.0},
        {4, P(1, 1), clsDPoint(), far, false, 0.0},
    };
    for (const auto& c : cases) {
        const std::string what = "segment " + std::to_string(c.segment) + " point " + std::to_string(c.point.x) + "," +
                                 std::to_string(c.point.y);
        // The foot starts at a point that no case expects, so an index out of range must be seen
        // to overwrite it and not merely leave it alone.
        clsDPoint foot(P(99, 99));
        square->NearestPointOnSegment(&foot, c.segment, c.point);
        EXPECT_DOUBLE_EQ(foot.x, c.foot.x) << what;
        EXPECT_DOUBLE_EQ(foot.y, c.foot.y) << what;
        EXPECT_NEAR(square->DistanceToSegment(c.segment, c.point), c.distance, 1e-6) << what;
        double fraction = -1;
        EXPECT_EQ(square->PositionOnSegment(c.segment, c.point, &fraction), c.on) << what;
        // The fraction is compared just for points that lie on the segment; for the others this
        // test promises nothing about what the argument holds.
        if (c.on) {
            EXPECT_DOUBLE_EQ(fraction, c.fraction) << what;
        }
    }
}

TEST(Polyline, LocatesThroughItsSegmentsAndFindsTheClosingSide) {
    auto square = Line({P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, true);
    std::int32_t segment = -9;
    double fraction = -1;
    // Segment 3 starts at (0, 10), so the point (0, 4) lies 6 of 10 along it, a fraction of 0.6.
    // Reaching it proves that the closing side, which has no stored end point of its own, takes
    // part in the search.
    ASSERT_EQ(square->LocatePoint(P(0, 4), &segment, &fraction), 0);
    EXPECT_EQ(segment, 3);
    EXPECT_DOUBLE_EQ(fraction, 0.6);
    EXPECT_EQ(square->SegmentNearest(P(-1, 5), nullptr, nullptr, false), 3);
}

// The feature's own walk, for comparison: a derived line keeps it.
class FeatureWalkLine : public clsPolyline {
public:
    using clsPolyline::clsPolyline;
};

// The polyline's nearest-segment search answers as the feature's walk does, bit for bit:
// repeated points, ties, closing sides, skipped ends, runs of points past one read, packed
// and expanded lists.
TEST(Polyline, SegmentNearestAnswersAsTheFeaturesWalk) {
    // The fixed seed gives the same sequence of random numbers on each run, so a mismatch can be
    // reproduced. The sequence is shared by point making and queries, so adding a draw changes the
    // cases that come after it.
    std::mt19937 random(5);
    auto lattice = [&](int range) { return std::uniform_int_distribution<int>(0, range)(random); };
    for (const std::int32_t count : {2, 3, 40, 1500}) {
        // Points on a coarse lattice, so that repeats and equal distances are common.
        Points points;
        // Indices 3, 10, 17 and so on repeat the point before them, which makes segments of no
        // length. The first repeat comes at index 3, so back() is not called on an empty vector.
        for (std::int32_t i = 0; i < count; ++i)
            points.push_back(i % 7 == 3 ? points.back() : P(lattice(30) * 5, lattice(30) * 5));
        for (const bool closed : {false, true}) {
            for (const bool expanded : {false, true}) {
                clsPolyline ours(1, count, points.data(), closed);
                FeatureWalkLine theirs(2, count, points.data(), closed);
                // Writing point 0 back with its own value leaves the geometry unchanged, so both
                // passes must give the same answers and any difference would come from how the
                // points are held. Both lines get the same treatment.
                if (expanded) {
                    ours.SetPoint(0, points[0]);
                    theirs.SetPoint(0, points[0]);
                }
                // One query in three falls exactly on a vertex, where neighbouring segments tie at
                // distance zero. The rest range from -5 to 155 while the vertices span 0 to 150,
                // so some queries lie outside the outline.
                for (int q = 0; q < 60; ++q) {
                    const clsDPoint point = q % 3 == 0 ? points[static_cast<std::size_t>(lattice(count - 1))]
                                                       : P(lattice(160) - 5, lattice(160) - 5);
                    for (const bool skipEnds : {false, true}) {
                        clsDPoint a, b;
                        double da = -1, db = -1;
                        const std::int32_t sa = ours.SegmentNearest(point, &a, &da, skipEnds);
                        const std::int32_t sb = theirs.SegmentNearest(point, &b, &db, skipEnds);
                        // The index is asserted, since the tie rule has to agree: two segments at
                        // an equal distance must resolve to the same one. The distances are then
                        // compared with plain equality, so a rewrite that reorders the arithmetic
                        // can fail here even when its result is as accurate.
                        ASSERT_EQ(sa, sb) << count << (closed ? " closed" : " open") << (expanded ? " expanded" : "");
                        EXPECT_EQ(da, db);
                        // With the ends skipped, a short line may have no segment left to offer.
                        // The nearest point is therefore compared only when an index was found.
                        if (sa >= 0) {
                            EXPECT_TRUE(a.x == b.x && a.y == b.y);
                        }
                    }
                }
            }
        }
    }
}

TEST(Polyline, ContainmentAndCentroid) {
    auto square = Line({P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, true);
    EXPECT_TRUE(square->ContainsPoint(P(5, 5)));
    EXPECT_FALSE(square->ContainsPoint(P(15, 5)));
    auto open = Line({P(0, 0), P(10, 0), P(10, 10), P(0, 10)});
    EXPECT_FALSE(open->ContainsPoint(P(5, 5)));

    clsDPoint c;
    square->Centroid(&c);
    EXPECT_NEAR(c.x, 5000, 1e-6);
    EXPECT_NEAR(c.y, 5000, 1e-6);
    clsPolyline empty;
    // Starting from (1, 1) shows that a line without points still writes its answer: x and y
    // become 0 and z becomes the null ordinate.
    c = P(1, 1);
    empty.Centroid(&c);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_TRUE(IsNullOrdinate(c.z));

    EXPECT_FALSE(square->Contains(open.get()));
    EXPECT_FALSE(square->Intersects(open.get()));
    EXPECT_FALSE(square->Touches(open.get()));
}

// ---- Intersections ----

TEST(Polyline, IntersectSegmentWithAndWithoutCollector) {
    // A zigzag crossed by the horizontal probe y = 5 on segments 0, 1 and (closed) 3.
    const Points zigzag{P(0, 0), P(10, 10), P(20, 0), P(30, 10)};
    struct Case {
        const char* what;
        bool closed;
        clsDPoint start, end;
        std::uint8_t infinite;
        bool collect;
        Rectangle rect;
        std::int32_t result;
        std::vector<std::pair<clsDPoint, std::int32_t>> crossings;  // first (or every collected) one
    };
    // IntersectSegment answers 0 when a crossing is kept and -3 when none is. Without a collector
    // the first crossing in segment order ends up in the probe. With one, crossings are gathered
    // in segment order, not by distance along the probe: at y = 2 the closing side from (30, 10)
    // to (0, 0) is met at x = 6, yet it comes last as segment 3. The rectangle drops crossings
    // outside it, leaving just (15, 5) of three.
    const Case cases[] = {
        {"first in segment order", false, P(-5, 5), P(40, 5), 0, false, WORLD, 0, {{P(5, 5), 0}}},
        {"all with a collector", false, P(-5, 5), P(40, 5), 0, true, WORLD, 0,
         {{P(5, 5), 0}, {P(15, 5), 1}, {P(25, 5), 2}}},
        {"probe too short", false, P(7, 5), P(13, 5), 0, true, WORLD, -3, {}},
        {"short probe made infinite", false, P(7, 5), P(13, 5), 1, true, WORLD, 0,
         {{P(5, 5), 0}, {P(15, 5), 1}, {P(25, 5), 2}}},
        {"rectangle keeps one", false, P(-5, 5), P(40, 5), 0, true, Rectangle(P(12, 0), P(18, 10)), 0,
         {{P(15, 5), 1}}},
        {"closing segment of a closed line", true, P(-5, 2), P(40, 2), 0, true, WORLD, 0,
         {{P(2, 2), 0}, {P(18, 2), 1}, {P(22, 2), 2}, {P(6, 2), 3}}},
        {"no crossing", false, P(-5, 20), P(40, 20), 1, true, WORLD, -3, {}},
    };
    for (const auto& c : cases) {
        auto line = Line(zigzag, c.closed);
        clsSegmentProbe probe;
        probe.start = c.start;
        probe.end = c.end;
        probe.infinite = c.infinite;
        probe.rect = c.rect;
        std::unique_ptr<clsList> collector(c.collect ? NewIntersectionCollector() : nullptr);
        probe.collector = collector.get();
        EXPECT_EQ(line->IntersectSegment(&probe), c.result) << c.what;
        if (c.crossings.empty()) {
            if (collector) {
                EXPECT_EQ(collector->GetCount(), 0) << c.what;
            }
            continue;
        }
        // Without a collector the probe's own fields are the sole output, so the first expected
        // crossing is checked there and the list checks are passed over.
        if (!collector) {
            EXPECT_TRUE(SameXY({probe.point}, {c.crossings[0].first})) << c.what;
            EXPECT_EQ(probe.segment, c.crossings[0].second) << c.what;
            continue;
        }
        ASSERT_EQ(collector->GetCount(), static_cast<std::int32_t>(c.crossings.size())) << c.what;
        for (std::int32_t k = 0; k < collector->GetCount(); ++k) {
            clsIntersectionEntry e;
            collector->GetAt(k, &e);
            EXPECT_TRUE(SameXY({e.point}, {c.crossings[k].first})) << c.what << " entry " << k;
            EXPECT_EQ(e.segment, c.crossings[k].second) << c.what << " entry " << k;
            // The zigzag's sides lie at 45 degrees to the probe; the closing side runs from
            // (30, 10) back to (0, 0).
            const BinaryAngle expected = c.closed && k == 3 ? DirectionToBinaryAngle(30, 10) : 0x20000000;
            // A full turn is 2^32 units, so 0x20000000 is 45 degrees. The zigzag's sides rise and
            // fall in turn, yet give the same value because the angle is taken between undirected
            // lines. A difference of 2 units allows for rounding in the conversion from direction
            // to angle.
            EXPECT_NEAR(e.angle, expected, 2) << c.what << " entry " << k;
        }
        // The probe keeps the last crossing recorded.
        EXPECT_EQ(probe.segment, c.crossings.back().second) << c.what;
    }
}

TEST(Polyline, IntersectSegmentSkipsRepeatedVertices) {
    // The first two points coincide, so segment 0 has no length and no direction to intersect. It
    // is passed over but still counted, which is why the crossing at (5, 5) is reported on segment
    // 1.
    auto line = Line({P(0, 0), P(0, 0), P(10, 10)});
    clsSegmentProbe probe;
    probe.start = P(0, 5);
    probe.end = P(10, 5);
    probe.rect = WORLD;
    ASSERT_EQ(line->IntersectSegment(&probe), 0);
    EXPECT_EQ(probe.segment, 1);
    EXPECT_TRUE(SameXY({probe.point}, {P(5, 5)}));
}

TEST(Polyline, LineAngleBetweenIsTheSmallerAngleOfUndirectedLines) {
    struct Case {
        BinaryAngle a, b, expected;
    };
    // The answer lies between 0 and 0x40000000, a right angle. The difference is taken modulo a
    // full turn and folded at 180 and then 90 degrees: 0x10000000 and -0x50000000 are 0x60000000
    // apart, or 135 degrees, which folds to 45. INT32_MAX and INT32_MIN are neighbours on the
    // circle, so the subtraction has to wrap for the result to be 1.
    const Case cases[] = {
        {0, 0x20000000, 0x20000000},
        {0, INT32_MIN, 0},                     // opposite directions: the same line
        {0x10000000, -0x70000000, 0},          // 22.5 and -157.5 degrees: one line
        {0x10000000, -0x50000000, 0x20000000}, // 22.5 and -112.5 degrees: 135 apart, 45 between the lines
        {0, 0x60000000, 0x20000000},           // 135 degrees apart: 45 between the lines
        {INT32_MAX, INT32_MIN, 1},
        {0, 0x40000000, 0x40000000},
    };
    // Both orders of the arguments are tried, because callers may pass the two lines either way
    // round.
    for (const auto& c : cases) {
        EXPECT_EQ(LineAngleBetween(c.a, c.b), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(LineAngleBetween(c.b, c.a), c.expected) << c.b << " " << c.a;
    }
}

TEST(Polyline, IntersectObjectNeedsExactlyOneCrossing) {
    auto line = Line({P(0, 0), P(20, 0)});
    struct Case {
        const char* what;
        Points other;
        std::int32_t result;
        clsDPoint point;
        std::int32_t segment;
        BinaryAngle angle;
    };
    // The reported segment belongs to the other object, not to the line asked: in the first row
    // the crossing lies on the second leg of the other line, hence 1. No crossing and several
    // crossings both give -3, so that code does not tell a caller which of the two happened.
    const Case cases[] = {
        {"crossed once", {P(0, -5), P(5, -5), P(5, 5)}, 0, P(5, 0), 1, 0x40000000},
        {"crossed once at 45 degrees", {P(0, -5), P(10, 5)}, 0, P(5, 0), 0, 0x20000000},
        {"crossed at a vertex of the split line", {P(10, -5), P(10, 5)}, 0, P(10, 0), 0, 0x40000000},
        {"one segment crossed twice", {P(5, -5), P(5, 5), P(15, 5), P(15, -5)}, -3, {}, 0, 0},
        {"not crossed", {P(0, 5), P(20, 5)}, -3, {}, 0, 0},
    };
    for (const auto& c : cases) {
        auto other = Line(c.other);
        // The same straight line is split at (10, 0) to show that crossings are counted over the
        // whole line and not per segment. The two crossings at x = 5 and x = 15 then fall on
        // different segments and must still be refused, while a crossing exactly at the shared
        // vertex must count once.
        auto split = Line({P(0, 0), P(10, 0), P(20, 0)});  // each crossing on a segment of its own
        clsSegmentProbe both;
        both.object = other.get();
        both.rect = WORLD;
        EXPECT_EQ(split->IntersectObject(&both), c.result) << c.what << " (split)";
        clsSegmentProbe probe;
        probe.object = other.get();
        probe.rect = WORLD;
        EXPECT_EQ(line->IntersectObject(&probe), c.result) << c.what;
        if (c.result != 0) continue;
        EXPECT_TRUE(SameXY({probe.point}, {c.point})) << c.what;
        EXPECT_EQ(probe.segment, c.segment) << c.what;
        // The angle between the crossing lines comes with the point.
        EXPECT_EQ(probe.angle, c.angle) << c.what;
    }
    // A probe without an object is refused with -1, which differs from the -3 for lines that do
    // not meet once. The lineal feature gives -1 even for a valid polyline.
    clsSegmentProbe none;
    EXPECT_EQ(line->IntersectObject(&none), -1);
    clsLinealFeature lineal(1, 2, Points{P(0, 0), P(1, 1)}.data(), false);
    none.object = line.get();
    EXPECT_EQ(lineal.IntersectObject(&none), -1);
}

TEST(Polyline, ExtendCutbackToATarget) {
    // The target runs along x = 10 (and, with a second leg, x = 20).
    auto wall = Line({P(10, -50), P(10, 50)});
    // The middle leg at y = 50 runs parallel to the lines being extended, so just segments 0 and 2
    // can be met, at x = 10 and x = 20.
    auto twoWalls = Line({P(10, -50), P(10, 50), P(20, 50), P(20, -50)});
    struct Case {
        const char* what;
        Points line;
        std::int32_t endIndex;
        clsPolyline* target;
        clsDPoint hint;
        std::int32_t mode;
        std::int32_t result;
        clsDPoint crossing;
        double fromEnd, fromNeighbour;
        std::uint8_t cutback;
        std::int32_t targetSegment;
    };
    const clsDPoint noHint(NUL, NUL);
    // Crossings are sought on the line through the end and its nearest distinct neighbour. In the
    // third row the end (15, 0) is stored twice, so the direction comes from (30, 0); the crossing
    // at x = 10 is 5000 from the end and 20000 from that neighbour. A crossing between neighbour
    // and end means cutback 1, one past the end means 0. With hint (19, 3), x = 20 is about 3.2
    // away against 9.5 for x = 10, so segment 2 wins over the nearer wall.
    const Case cases[] = {
        {"crossing beyond the end: extend", {P(0, 0), P(5, 0)}, 1, wall.get(), noHint, 0, 0, P(10, 0), 5000, 10000, 0, 0},
        {"crossing before the end: cut back", {P(0, 0), P(15, 0)}, 1, wall.get(), noHint, 0, 0, P(10, 0), 5000, 10000,
         1, 0},
        {"first end, repeated first points", {P(15, 0), P(15, 0), P(30, 0)}, 0, wall.get(), noHint, 0, 0, P(10, 0),
         5000, 20000, 0, 0},
        {"two crossings: nearest to the end", {P(0, 0), P(5, 0)}, 1, twoWalls.get(), noHint, 0, 0, P(10, 0), 5000,
         10000, 0, 0},
        {"two crossings: nearest to the hint", {P(0, 0), P(5, 0)}, 1, twoWalls.get(), P(19, 3), 0, 0, P(20, 0), 15000,
         20000, 0, 2},
        {"mode 2 refused", {P(0, 0), P(5, 0)}, 1, wall.get(), noHint, 2, -1, {}, 0, 0, 0, 0},
        {"all points alike", {P(0, 0), P(0, 0)}, 1, wall.get(), noHint, 0, -1, {}, 0, 0, 0, 0},
        {"parallel to the target", {P(0, 0), P(0, 5)}, 1, wall.get(), noHint, 0, -3, {}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto line = Line(c.line);
        clsExtendCutbackRequest request;
        request.mode = c.mode;
        request.endIndex = c.endIndex;
        request.target = c.target;
        request.rect = WORLD;
        // This field works both ways: it carries the hint in, with null ordinates meaning none,
        // and brings the crossing out. A request that is used again needs its hint set anew.
        request.point = c.hint;
        // The outputs are filled with values that no case expects, so that a refusal can be seen
        // to clear them.
        request.distanceFromEnd = request.distanceFromNeighbour = 77;
        request.cutback = 9;
        EXPECT_EQ(line->ExtendCutback(&request), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(request.distanceFromEnd, 0.0) << c.what;  // cleared whatever the answer
            EXPECT_EQ(request.cutback, 0) << c.what;
            continue;
        }
        EXPECT_TRUE(SameXY({request.point}, {c.crossing})) << c.what;
        EXPECT_NEAR(request.distanceFromEnd, c.fromEnd, 1e-6) << c.what;
        EXPECT_NEAR(request.distanceFromNeighbour, c.fromNeighbour, 1e-6) << c.what;
        EXPECT_EQ(request.cutback, c.cutback) << c.what;
        EXPECT_EQ(request.targetSegment, c.targetSegment) << c.what;
    }
    clsLinealFeature lineal(1);
    clsExtendCutbackRequest request;
    EXPECT_EQ(lineal.ExtendCutback(&request), -1);
}

TEST(Polyline, FindCutPointChoosesBySideDistanceAndPreferredSegment) {
    // In metres. The target crosses the probe line y = 0 at x = 10 (segment 0), 30
    // (segment 2), 50 (segment 4) and, on the far side of the reference line x = 60, 70
    // (segment 6).
    auto target = Line({M(10, -10), M(10, 10), M(30, 10), M(30, -10), M(50, -10), M(50, 10), M(70, 10),
                        M(70, -10)});
    struct Case {
        const char* what;
        clsDPoint distanceReference;
        std::int32_t preferred;
        clsDPoint expected;
        std::int32_t segment;
    };
    // Crossings on the far side of x = 60 are dropped first. From 29.96 the crossing at 30 is 4 cm
    // away and is passed over as the reference itself; x = 10 is then 19.96 away and x = 50 is
    // 20.04, so 10 is chosen. A preferred segment or its neighbour outranks distance: from 9 with
    // segment 3 preferred, x = 10 is nearest, but segments 2 and 4 are the neighbours and x = 30
    // on segment 2 is the closer of them.
    const Case cases[] = {
        {"nearest on the side", M(26, 0), NO_PREFERRED_SEGMENT, M(30, 0), 2},
        {"closer than 5 cm is the reference itself", M(29.96, 0), NO_PREFERRED_SEGMENT, M(10, 0), 0},
        {"a crossing 6 cm away counts", M(29.94, 0), NO_PREFERRED_SEGMENT, M(30, 0), 2},
        {"preferred segment wins whatever its distance", M(30, 3), 4, M(50, 0), 4},
        {"a neighbour of the preferred segment wins over a nearer one", M(9, 0), 3, M(30, 0), 2},
        {"the far side is never chosen", M(70, 0), 6, M(50, 0), 4},
        // This polyline's last vertex index is 7: segment 0 neighbours a preferred 7.
        {"the last index and 0 are neighbours", M(49, 0), 7, M(10, 0), 0},
    };
    for (const auto& c : cases) {
        // This polyline's segment 1 runs from vertex 1 back to vertex 0 along y = 0.
        auto line = Line({M(0, 0), M(5, 0), M(5, 20), M(0, 20), M(0, 10), M(0, 5), M(0, 3), M(0, 1)});
        clsCutPointRequest request;
        request.segment = 1;
        request.target = target.get();
        request.lineStart = M(60, -100);
        request.lineEnd = M(60, 100);
        request.sideReference = M(0, 0);
        request.distanceReference = c.distanceReference;
        request.rect = WORLD;
        // The field goes in as the preferred segment and comes back as the chosen one, so it has
        // to be set again before each call.
        request.targetSegment = c.preferred;
        ASSERT_EQ(line->FindCutPoint(&request), 0) << c.what;
        EXPECT_TRUE(SameXY({request.point}, {c.expected})) << c.what;
        EXPECT_EQ(request.targetSegment, c.segment) << c.what;
    }
}

TEST(Polyline, FindCutPointRefusalsAndSingleCrossing) {
    auto line = Line({P(0, 0), P(5, 0)});
    clsCutPointRequest request;
    request.segment = 0;  // from vertex 0 towards vertex 1
    request.rect = WORLD;
    clsLinealFeature lineal(1, 2, Points{P(10, -1), P(10, 1)}.data(), false);
    request.target = &lineal;
    EXPECT_EQ(line->FindCutPoint(&request), -1);

    auto target = Line({P(10, -1), P(10, 1)});
    request.target = target.get();
    // With a single crossing no side or distance reference is needed, and the request leaves them
    // at their defaults. The crossing at x = 10 lies beyond the segment's end at x = 5, so the
    // segment is extended as a line.
    ASSERT_EQ(line->FindCutPoint(&request), 0);
    EXPECT_TRUE(SameXY({request.point}, {P(10, 0)}));
    EXPECT_EQ(request.targetSegment, 0);

    auto apart = Line({P(10, 2), P(10, 5)});
    request.target = apart.get();
    // The point is given a known value to show that a search without a result leaves it untouched.
    // This target starts at y = 2 and so does not reach the line y = 0.
    request.point = P(1, 1);
    EXPECT_EQ(line->FindCutPoint(&request), -3);
    EXPECT_TRUE(SameXY({request.point}, {P(1, 1)}));
}

// ---- Conversions and editing ----

TEST(Polyline, SquareMakesRightAnglesAndSendsOneChange) {
    // A closed 20 x 10 m outline whose corners are off by up to 10 cm.
    auto outline = Line({P(0, 0), P(20000, 100), P(19900, 10000), P(-100, 9900)}, true);
    Recorder recorder(*outline);
    ASSERT_EQ(outline->Square(), 0);
    const Points p = PointsOf(*outline);
    ASSERT_EQ(p.size(), 4u);
    // The dot product of the two sides at a corner, divided by their lengths, is the cosine of the
    // angle between them, and 0 means a right angle. The index arithmetic wraps so that the first
    // and last corners use the closing side.
    for (std::size_t k = 0; k < 4; ++k) {
        const clsDPoint& a = p[(k + 3) % 4];
        const clsDPoint& b = p[k];
        const clsDPoint& c = p[(k + 1) % 4];
        const double dot = (a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y);
        // Right angles, up to the millimetre the stored points are rounded to.
        EXPECT_NEAR(dot / (a.Distance(b) * c.Distance(b)), 0.0, 2e-4) << "corner " << k;
    }
    // Handlers hear of the coming change before the points move and get one record for the whole
    // outline afterwards. Four separate records would make a listener act on an outline that is
    // half squared.
    ASSERT_EQ(recorder.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_POINT_MOVED}));
    const auto& record = recorder.entries[1].record;
    EXPECT_EQ(record.object, outline.get());
    EXPECT_EQ(record.first, 0);
    EXPECT_EQ(record.count, 4);
    EXPECT_EQ(record.closed, 1);
}

TEST(Polyline, SquareThatFailsChangesNothing) {
    clsPolyline empty;
    // The recorder shows that the refusal comes before the first notice; otherwise listeners would
    // be told of a change that does not follow.
    Recorder recorder(empty);
    EXPECT_EQ(empty.Square(), -1);
    EXPECT_TRUE(recorder.entries.empty());
}

TEST(Polyline, FilterVerticesKeepsTheBreaksAndHandsBackTheLineBefore) {
    // The path has 100 points, 50 running east and 50 north. The corner (49000, 0) is index 49 and
    // the last point (49000, 50000) is index 99, so those two and the start are what filtering
    // must keep.
    Points legs;
    for (int k = 0; k < 50; ++k) legs.push_back(P(k * 1000.0, 0));
    for (int k = 0; k < 50; ++k) legs.push_back(P(49000, (k + 1) * 1000.0));
    auto line = Line(legs);
    // A full turn is 2^32 units, so 20 degrees is 2^32 / 18, or 0x0E38E38E. The path's one turn is
    // 90 degrees, well above it.
    const BinaryAngle twentyDegrees = 0x0E38E38E;
    // The line is changed in place and the returned feature is a copy of it as it was, owned by
    // the caller and usable to undo the step. Null means that nothing was filtered, as for the
    // single point below.
    std::unique_ptr<clsFeature> before(line->FilterVertices(3, 40, twentyDegrees));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->GetClassID(), CLASSID_POLYLINE);
    EXPECT_TRUE(SameXY(PointsOf(*before), legs));
    const Points kept = PointsOf(*line);
    EXPECT_TRUE(SameXY(kept, {legs[0], legs[49], legs[99]}));

    auto tooShort = Line({P(0, 0)});
    EXPECT_EQ(tooShort->FilterVertices(3, 40, twentyDegrees), nullptr);
    EXPECT_EQ(tooShort->GetCount(), 1);
}

TEST(Polyline, ToRectilinearSquaresACopyOnSnappedAxes) {
    // A closed 40 x 20 m rectangle turned by about 2 degrees, a point every metre.
    Points outline;
    const double turn = 2.0 * PI / 180;
    auto add = [&](double x, double y) {
        outline.push_back(P(x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)));
    };
    // Each of the four loops stops short of its far corner, which the next loop supplies as its
    // first point. This gives 120 vertices without a repeat, and the closing side joins the last
    // one at (0, 1000) to the start.
    for (int k = 0; k < 40; ++k) add(k * 1000.0, 0);
    for (int k = 0; k < 20; ++k) add(40000, k * 1000.0);
    for (int k = 0; k < 40; ++k) add(40000 - k * 1000.0, 20000);
    for (int k = 0; k < 20; ++k) add(0, 20000 - k * 1000.0);
    auto line = Line(outline, true);
    line->SetID(12);
    const BinaryAngle east = 0;
    std::unique_ptr<clsFeature> squared(line->ToRectilinear(1, &east));
    ASSERT_TRUE(squared);
    EXPECT_EQ(squared->GetID(), 12);
    EXPECT_TRUE(squared->IsClosed());
    const Points p = PointsOf(*squared);
    ASSERT_GE(p.size(), 4u);
    for (std::size_t k = 0; k < p.size(); ++k) {
        const clsDPoint& a = p[k];
        const clsDPoint& b = p[(k + 1) % p.size()];
        EXPECT_TRUE(std::fabs(a.x - b.x) < 1e-3 || std::fabs(a.y - b.y) < 1e-3) << "side " << k << " not on an axis";
    }
    EXPECT_EQ(line->GetCount(), static_cast<std::int32_t>(outline.size()));  // the original stays

    // Two points enclose nothing to square, so the answer is null.
    auto two = Line({P(0, 0), P(10, 0)});
    EXPECT_EQ(two->ToRectilinear(0, nullptr), nullptr);
}

TEST(Polyline, CirclesWithoutTrueArcsAre64PointPolylines) {
    CurrentDoc current;
    // The setting of the current document decides what ToCircles makes: 64-point polylines here, a
    // circular arc when true arcs are on.
    current.doc.SetUseTrueArcs(false);
    struct Case {
        const char* what;
        Points points;
        bool made;
        clsDPoint centre;
        double radius;
    };
    Points round;
    for (int k = 0; k < 60; ++k) {
        const double a = TWO_PI * k / 60;
        round.push_back(P(500 + 30000 * std::cos(a), -200 + 30000 * std::sin(a)));
    }
    // Two points are taken as the ends of a diameter: (0, 0) and (10, 0) in metres give the centre
    // (5, 0) and a radius of 5e6 microns. The 60 points round a circle must give back its centre
    // and its radius of 30 m.
    const Case cases[] = {
        {"two points: their midpoint", {M(0, 0), M(10, 0)}, true, M(5, 0), 5e6},
        {"points round a circle", round, true, P(500, -200), 30000 * 1000.0},
        {"one point", {P(1, 1)}, false, {}, 0},
    };
    for (const auto& c : cases) {
        auto line = Line(c.points);
        line->SetID(4);
        line->SetAreaID(9);
        line->SetCharSize(6);
        std::unique_ptr<clsList> list(line->ToCircles());
        // The list has one entry even when no circle could be made, and that entry is then null,
        // so callers must test the pointer and not the count. Deleting the list leaves the feature
        // alone; it needs an owner of its own.
        ASSERT_EQ(list->GetCount(), 1) << c.what;
        clsFeature* circle = nullptr;
        list->GetAt(0, &circle);
        std::unique_ptr<clsFeature> owned(circle);
        ASSERT_EQ(circle != nullptr, c.made) << c.what;
        if (!circle) continue;
        EXPECT_EQ(circle->GetClassID(), CLASSID_POLYLINE) << c.what;
        EXPECT_EQ(circle->GetKey(), line->GetKey()) << c.what;
        EXPECT_EQ(circle->GetCharSize(), 6) << c.what;
        EXPECT_TRUE(circle->IsClosed()) << c.what;
        const Points p = PointsOf(*circle);
        ASSERT_EQ(p.size(), 64u) << c.what;
        for (const auto& q : p) EXPECT_NEAR(q.Distance(c.centre), c.radius, c.radius * 1e-3) << c.what;
    }
}

TEST(Polyline, NoCircleWithoutADocumentAnArcWithTrueArcs) {
    auto line = Line({P(0, 0), P(10, 0)});
    const auto circleOf = [&] {
        std::unique_ptr<clsList> list(line->ToCircles());
        clsFeature* circle = nullptr;
        EXPECT_EQ(list->GetCount(), 1);
        list->GetAt(0, &circle);
        return std::unique_ptr<clsFeature>(circle);
    };
    // SetDoc hands back the document that was current. It is put back before CurrentDoc sets up
    // its own, so that the test leaves the application as it found it.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    EXPECT_EQ(circleOf(), nullptr);
    GetCoreApp()->SetDoc(previous);
    CurrentDoc current;
    current.doc.SetUseTrueArcs(true);
    const auto circle = circleOf();
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->GetClassID(), CLASSID_CIRCULAR_ARC);
}

TEST(CoreDocArcs, MakersFollowTheCircle) {
    clsCoreDoc doc;
    doc.SetUseTrueArcs(false);
    const clsDPoint centre = M(1000, 2000);
    const double radius = 50e6;  // 50 m
    std::unique_ptr<clsFeature> circle(doc.NewCircle(centre, radius));
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->GetID(), 0);
    EXPECT_TRUE(circle->IsClosed());
    const Points ring = PointsOf(*circle);
    ASSERT_EQ(ring.size(), 64u);
    // The ring has 64 points with no repeat of the first, so point 16 lies 16 / 64 of a turn, or
    // 90 degrees, after point 0.
    EXPECT_TRUE(SameXY({ring[0], ring[16]}, {M(1050, 2000), M(1000, 2050)}));  // east, then north

    struct Case {
        const char* what;
        BinaryAngle low, high;
        std::uint8_t shorter;
        clsDPoint middle;  // a point the arc passes half way
    };
    // The same two angles bound both arcs, and the flag picks the side. The middles lie at 45 and
    // 225 degrees, where each offset from the centre is 50 / sqrt(2) = 35.355339 m.
    const Case cases[] = {
        {"shorter arc from east to north", 0, 0x40000000, 1, M(1000 + 35.355339, 2000 + 35.355339)},
        {"longer arc between them", 0, 0x40000000, 0, M(1000 - 35.355339, 2000 - 35.355339)},
    };
    for (const auto& c : cases) {
        std::unique_ptr<clsFeature> arc(doc.NewArc(centre, radius, c.low, c.high, c.shorter));
        ASSERT_TRUE(arc) << c.what;
        EXPECT_FALSE(arc->IsClosed()) << c.what;
        const Points p = PointsOf(*arc);
        ASSERT_EQ(p.size(), 64u) << c.what;
        for (const auto& q : p) EXPECT_NEAR(q.Distance(centre), radius, 1000) << c.what;
        const Points ends{p.front(), p.back()};
        // The arc may run from either end, so both orders of the end points are accepted.
        const bool eastFirst = SameXY({ends[0]}, {M(1050, 2000)});
        EXPECT_TRUE(eastFirst ? SameXY({ends[1]}, {M(1000, 2050)}) : SameXY(ends, {M(1000, 2050), M(1050, 2000)}))
            << c.what;
        // An open arc of 64 points has 63 steps, so its middle falls between points 31 and 32 and
        // not on a vertex. The chord's midpoint lies slightly inside the circle, which the
        // tolerance of 1% of the radius covers.
        const clsDPoint half = p[31].Interpolate(p[32], 0.5);
        EXPECT_NEAR(half.Distance(c.middle), 0.0, radius * 0.01) << c.what;
    }

    EXPECT_EQ(doc.NewCircle(centre, -1), nullptr);
    // A NaN radius fails each ordered comparison, so a plain test for a negative radius would let
    // it through; it has to be refused as well.
    EXPECT_EQ(doc.NewCircle(centre, std::nan("")), nullptr);
}

TEST(Polyline, OpenLinesGiveNoRegion) {
    // An open line has no inside; its polygon is the one ring of its points all the same.
    auto line = Line({P(0, 0), P(10, 0), P(10, 10)});
    EXPECT_EQ(line->AsPolyRegion(), nullptr);
    std::unique_ptr<clsFeature> polygon(line->ToNTPolygon());
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetCount(), 3);
}

// ---- Clean-up of a parallel ----

TEST(Polyline, CleanUpSteps) {
    struct Case {
        const char* what;
        Points points;
        bool closed;
        void (*step)(clsPolyline&);
        Points expected;
    };
    const auto loops = [](clsPolyline& l) { l.RemoveSelfLoops(); };
    const auto overlap = [](clsPolyline& l) { l.TrimClosingOverlap(); };
    // Removing a loop puts the crossing in place of the vertices between the two crossing
    // segments: in the second row (15, 0) replaces (20, 0), (20, 5) and (15, 5). In the closed row
    // the closing side y = 4x meets y = (20 + x) / 3 at x = 20/11, and the path ends there.
    // Trimming the overlap works on both ends: the start moves from (0, 0) to (5, 0) and the two
    // points below it go.
    const Case cases[] = {
        {"figure of eight keeps its crossing once", {M(0, 0), M(10, 10), M(10, 0), M(0, 10)}, false, loops,
         {M(0, 0), M(5, 5), M(0, 10)}},
        {"loop in the middle of a longer path",
         {M(0, 0), M(10, 0), M(20, 0), M(20, 5), M(15, 5), M(15, -5), M(30, -5)}, false, loops,
         {M(0, 0), M(10, 0), M(15, 0), M(15, -5), M(30, -5)}},
        {"no crossing: unchanged", {M(0, 0), M(10, 0), M(10, 10)}, false, loops, {M(0, 0), M(10, 0), M(10, 10)}},
        {"closed path ends where it crosses the closing side",
         {M(0, 0), M(10, 0), M(10, 10), M(-5, 5), M(2, 8)}, true, loops,
         {M(0, 0), M(10, 0), M(10, 10), M(20.0 / 11, 80.0 / 11)}},
        {"closing overlap trimmed at the first crossing",
         {M(0, 0), M(20, 0), M(20, 10), M(5, 10), M(5, -5), M(3, -5)}, true, overlap,
         {M(5, 0), M(20, 0), M(20, 10), M(5, 10)}},
        {"no overlap: unchanged", {M(0, 0), M(20, 0), M(20, 10), M(0, 10)}, true, overlap,
         {M(0, 0), M(20, 0), M(20, 10), M(0, 10)}},
        {"one point: unchanged", {M(3, 3)}, false, loops, {M(3, 3)}},
    };
    for (const auto& c : cases) {
        auto line = Line(c.points, c.closed);
        c.step(*line);
        EXPECT_TRUE(SameXY(PointsOf(*line), c.expected)) << c.what;
    }
}

TEST(Polyline, TrimReversedSegmentsDropsSegmentsRunningAgainstTheSource) {
    const Points source{M(0, 0), M(10, 0), M(20, 0), M(30, 0), M(40, 0)};
    auto sourceLine = Line(source);
    struct Case {
        const char* what;
        Points parallel;
        Points expected;
    };
    // Segments are matched with the source by index, so both lines have five points. In the second
    // row segment 1 runs from x = 12 back to 8 while its source runs east. Its neighbours are y =
    // 5 and the line from (8, 4) to (30, 6), which rises 1 in 11 and so reaches y = 5 at x = 19;
    // that meeting point takes the place of (12, 5).
    const Case cases[] = {
        {"all in step", {M(0, 5), M(10, 5), M(20, 5), M(30, 5), M(40, 5)},
         {M(0, 5), M(10, 5), M(20, 5), M(30, 5), M(40, 5)}},
        {"a reversed inner segment gives way to the meeting of its neighbours",
         {M(0, 5), M(12, 5), M(8, 4), M(30, 6), M(40, 6)}, {M(0, 5), M(19, 5), M(8, 4), M(30, 6), M(40, 6)}},
        {"a reversed first segment loses its start", {M(10, 5), M(0, 5), M(20, 5), M(30, 5), M(40, 5)},
         {M(0, 5), M(20, 5), M(30, 5), M(40, 5)}},
        {"a reversed last segment loses both its points", {M(0, 5), M(10, 5), M(20, 5), M(40, 5), M(30, 5)},
         {M(0, 5), M(10, 5), M(20, 5)}},
    };
    for (const auto& c : cases) {
        auto line = Line(c.parallel);
        line->TrimReversedSegments(sourceLine->GetGeometry()->GetList()->GetIterator());
        EXPECT_TRUE(SameXY(PointsOf(*line), c.expected)) << c.what;
    }
}

// ---- State records ----

TEST(Polyline, StateRecordAtItsOffsets) {
    const Points p{P(0, 0), P(30, 0), P(30, 20)};
    auto line = Line(p, true);
    line->SetID(41);
    line->SetAreaID(5);
    line->SetCharSize(-7);
    // A null type, the null GUID and the polyline's own ID all ask for the same record, so the
    // loop expects the same contents for the three.
    for (const GUID* type : {static_cast<const GUID*>(nullptr), &GUID_NULL, &CLSID_MapPolyline}) {
        clsTrevastObjectState* state = nullptr;
        ASSERT_EQ(line->GetState(&state, type), S_OK);
        ASSERT_TRUE(state);
        // The fields are read by byte offset and not by name, which pins the memory layout that
        // readers of the record rely on. Moving a member or changing its size would still compile
        // but fail here. The pointer at 40 takes eight bytes, which puts the count at 48.
        EXPECT_EQ(At<std::int32_t>(state, 0), 256);
        EXPECT_EQ(At<std::int32_t>(state, 4), 104);
        EXPECT_EQ(At<GUID>(state, 8), CLSID_MapPolyline);
        EXPECT_EQ(At<std::int32_t>(state, 24), 5);
        EXPECT_EQ(At<std::int32_t>(state, 28), 41);
        EXPECT_EQ(At<std::uint32_t>(state, 32), line->GetTimestamp().GetValue());
        EXPECT_EQ(At<std::int16_t>(state, 36), -7);
        const auto* points = At<const clsDPoint*>(state, 40);
        ASSERT_EQ(At<std::int32_t>(state, 48), 3);
        EXPECT_EQ(At<std::uint8_t>(state, 52), 1);
        EXPECT_TRUE(SameXY(Points(points, points + 3), p));
        const auto bounds = At<Rectangle>(state, 56);
        ExpectBounds(bounds, 0, 0, 30000, 20000);
        // The points are copied out for comparison before this call, since the record must not be
        // read once it has been given back.
        EXPECT_EQ(line->FreeState(state), S_OK);
    }
}

TEST(Polyline, StateRefusals) {
    auto line = Line({P(0, 0), P(1, 1)});
    // The pointer starts out non-null to show that a refusal clears it, so a caller that ignores
    // the result does not go on with an old record.
    clsTrevastObjectState* state = reinterpret_cast<clsTrevastObjectState*>(&line);  // anything but null
    const GUID other = CLSID_MapFeature;
    EXPECT_EQ(line->GetState(&state, &other), E_FAIL);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(line->GetState(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(line->FreeState(nullptr), E_INVALIDARG);
    clsTrevastObjectState foreign;
    // This record lives on the stack, so FreeState must turn it down by its state type without
    // trying to release it.
    foreign.stateType = CLSID_MapFeature;
    EXPECT_EQ(line->FreeState(&foreign), E_FAIL);

    // A line without points is not an error: it gives a valid record with a count of 0, and that
    // record has to be freed like the others.
    clsPolyline empty(3);
    ASSERT_EQ(empty.GetState(&state, nullptr), S_OK);
    EXPECT_EQ(At<std::int32_t>(state, 48), 0);
    EXPECT_EQ(empty.FreeState(state), S_OK);
}

namespace {

// The core face of a transform object handed to renderers: world microns to device units of
// a millimetre.
class FakeTransform : public IMapCoreObject {
public:
    explicit FakeTransform(bool answers) : m_bAnswers(answers) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (m_bAnswers && (iid == IID_IMapCoreObject || iid == IID_IUnknown)) {
            *out = static_cast<IMapCoreObject*>(this);
            // An interface handed out carries a reference of its own, which the code that asked
            // for it must release. Count makes a missing release visible.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_nCount; }
    // Release only counts and does not delete, because the tests keep the object on the stack. The
    // count starts at 1 for that owner, so 1 after a call means that the references are balanced.
    ULONG Release() override { return --m_nCount; }
    const clsTransform& GetRenderTransform() const override { return m_Transform; }
    ULONG Count() const { return m_nCount; }

private:
    bool m_bAnswers;
    ULONG m_nCount = 1;
    clsTransform m_Transform{0.001, 0, 0, 0.001, 10, 20};
};

}  // namespace

TEST(Polyline, RenderStateHoldsDevicePointsUntilTheNextCall) {
    auto line = Line({P(0, 0), P(30, 0), P(30, 40)});
    line->SetID(8);
    line->SetAreaID(2);
    FakeTransform transform(true);
    clsTrevastObjectState* state = nullptr;
    ASSERT_EQ(line->GetRenderState(&transform, &state), S_OK);
    EXPECT_EQ(transform.Count(), 1u);  // the interface asked for is let go
    ASSERT_TRUE(state);
    EXPECT_EQ(At<std::int32_t>(state, 0), 256);
    EXPECT_EQ(At<std::int32_t>(state, 4), static_cast<std::int32_t>(sizeof(clsPolylineRenderState)));
    EXPECT_EQ(At<GUID>(state, 8), CLSID_MapPolyline);
    EXPECT_EQ(At<std::int32_t>(state, 24), 2);
    EXPECT_EQ(At<std::int32_t>(state, 28), 8);
    const auto* pairs = At<const std::int32_t*>(state, 40);
    ASSERT_EQ(At<std::int32_t>(state, 48), 3);
    EXPECT_EQ(At<std::uint8_t>(state, 52), 0);
    // Each point becomes two integers in a row. A coordinate is scaled by 0.001 and shifted by 10
    // in x and 20 in y: (30000, 40000) gives 30 + 10 = 40 and 40 + 20 = 60.
    const std::vector<std::int32_t> expected{10, 20, 40, 20, 40, 60};
    EXPECT_EQ(std::vector<std::int32_t>(pairs, pairs + 6), expected);

    // One shared record: the next polyline's call replaces it.
    auto other = Line({P(1, 1), P(2, 2)}, true);
    clsTrevastObjectState* second = nullptr;
    ASSERT_EQ(other->GetRenderState(&transform, &second), S_OK);
    // Both calls return the same address, so a pointer kept from the first call now shows the
    // second line's data. Code that needs two render states at once has to copy the first before
    // asking again.
    EXPECT_EQ(second, state);
    EXPECT_EQ(At<std::int32_t>(state, 48), 2);
    EXPECT_EQ(At<std::uint8_t>(state, 52), 1);

    // The shared record carries the polyline's state type but is never freed by a caller.
    EXPECT_EQ(line->FreeState(state), E_FAIL);
    ASSERT_EQ(line->GetRenderState(&transform, &state), S_OK);
    const auto* again = At<const std::int32_t*>(state, 40);
    EXPECT_EQ(std::vector<std::int32_t>(again, again + 6), expected);
}

TEST(Polyline, RenderStateRefusals) {
    auto line = Line({P(0, 0), P(1, 1)});
    FakeTransform silent(false);
    clsTrevastObjectState* state = reinterpret_cast<clsTrevastObjectState*>(&line);
    EXPECT_EQ(line->GetRenderState(&silent, &state), E_FAIL);
    EXPECT_EQ(state, nullptr);
    // The pointer is set again because the call before has cleared it; otherwise the check for
    // null would prove nothing about this call.
    state = reinterpret_cast<clsTrevastObjectState*>(&line);
    EXPECT_EQ(line->GetRenderState(nullptr, &state), E_INVALIDARG);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(line->GetRenderState(&silent, nullptr), E_INVALIDARG);
}

// ---- Fixed answers ----

TEST(Polyline, UnimplementedOperationsReportAndFail) {
    auto line = Line({P(0, 0), P(10, 0)});
    Recorder recorder(*line);
    auto& prompter = scriptedPrompter();
    prompter.expect(ui::IDOK);
    prompter.expect(ui::IDOK);
    EXPECT_EQ(line->NotImplementedRange(nullptr, nullptr, nullptr, 0, 1), -1);
    EXPECT_EQ(line->NotImplementedQuery(nullptr, nullptr, nullptr), -1);
    ASSERT_EQ(prompter.boxes().size(), 2u);
    // Calling rfind with position 0 looks for the text at the very start only, so this checks the
    // beginning of the message and leaves the rest of it open.
    for (const auto& box : prompter.boxes()) EXPECT_EQ(box.text.rfind("Fix me\nIn file: POLYLINE", 0), 0u) << box.text;
    EXPECT_TRUE(recorder.entries.empty());
    EXPECT_EQ(line->GetCount(), 2);

    clsLinealFeature lineal(1, 2, Points{P(0, 0), P(10, 0)}.data(), false);
    EXPECT_EQ(lineal.NotImplementedRange(nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(lineal.NotImplementedQuery(nullptr), -1);
}

TEST(LinealFeature, AnswersTheSegmentOperationsWithFixedValues) {
    clsLinealFeature lineal(1, 3, Points{P(0, 0), P(10, 0), P(10, 10)}.data(), false);
    // Both outputs get known values, because SegmentNearest answers segment 0 without writing to
    // either. A caller cannot tell from the returned index that no search took place.
    clsDPoint nearest = P(7, 7);
    double distance = 5;
    EXPECT_EQ(lineal.SegmentNearest(P(5, 1), &nearest, &distance, false), 0);
    EXPECT_TRUE(SameXY({nearest}, {P(7, 7)}));
    EXPECT_EQ(distance, 5.0);
    // Unlike the call above, this one does write: the point is reset to a default one, whatever
    // segment was meant.
    lineal.NearestPointOnSegment(&nearest, 0, P(5, 1));
    EXPECT_TRUE(SameXY({nearest}, {clsDPoint()}));
    EXPECT_EQ(lineal.DistanceToSegment(0, P(5, 1)), LARGEST_DOUBLE);
}

TEST(Polyline, TransformSendsTheTransformedCode) {
    struct Case {
        std::int32_t asked, sent;
    };
    // A requested NOTIFY_MOVED is passed on as it is, while the other codes tried here, including
    // 0, are replaced by NOTIFY_TRANSFORMED. Listeners therefore learn that more than a move may
    // have happened.
    const Case cases[] = {
        {NOTIFY_GEOMETRY_CHANGED, NOTIFY_TRANSFORMED},
        {0, NOTIFY_TRANSFORMED},
        {NOTIFY_COMMITTED, NOTIFY_TRANSFORMED},
        {NOTIFY_MOVED, NOTIFY_MOVED},
    };
    for (const auto& c : cases) {
        auto line = Line({P(0, 0), P(10, 0)});
        Recorder recorder(*line);
        // The transform is a plain shift by 1000 microns in x, so P(0, 0) ends at P(1, 0). It is a
        // move in effect, yet the code sent follows the requested code and not the kind of
        // transform.
        line->Transform(clsTransform(1, 0, 0, 1, 1000, 0), c.asked);
        EXPECT_EQ(recorder.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, c.sent})) << c.asked;
        EXPECT_TRUE(SameXY(PointsOf(*line), {P(1, 0), P(11, 0)}));
    }
}
