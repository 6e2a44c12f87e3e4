/*
 * Checks a feature's geometry edits, the notifications they send, its copies and its geometric
 * queries. Most tests build a StraightFeature on kFive, the open path (0,0), (10,0), (20,0),
 * (20,10), (30,10); M scales these numbers by 1e6, so the expected distances are in the scaled
 * unit. For the notification checks a NotificationLog is attached once the feature exists, one
 * edit runs, and the recorded codes and payloads are compared. The query tests walk tables of
 * cases and compare the return value with the values written through output arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/objects/FEATURE.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

// Runs each edit on a fresh five-point feature and checks the change record that follows the
// announcement. The record lets a listener update only the affected vertices, so its first index
// and count matter as much as the code.
TEST(Feature, EachGeometryEditSaysWhichPointsChanged) {
    const clsDPoint two[2] = {M(40, 0), M(50, 0)};
    clsPointListHolder holder;
    holder.Create(2, two);
    struct Case {
        const char* what;
        bool closed;
        std::function<void(clsFeature&)> change;
        // Expected record contents: the notification code, the first vertex affected and the
        // number of vertices. Codes that do not describe a run of points use first differently: a
        // reversal sends UNASSIGNED_LONG, a rotation sends its shift (2 here), and both send count
        // 0.
        std::int32_t code, first, count;
        std::int32_t countAfter;
    };
    // Indices refer to the list at the time of the edit. Appending to five points reports first 5,
    // whether the feature is open or closed. RemovePoints takes an inclusive range: 2 to 4 drops
    // three vertices and leaves two.
    const Case cases[] = {
        {"SetPoint", false, [](clsFeature& f) { f.SetPoint(2, M(2, 2)); }, NOTIFY_POINT_MOVED, 2, 1, 5},
        {"MovePointTo", false,
         [](clsFeature& f) {
             clsFeaturePointRef ref;
             // The last argument is the vertex index, so vertex 1 is the one that moves to (1,1)
             // and the one the record must name.
             ref.Set(M(1, 1), 2, 1, 1);
             EXPECT_EQ(f.MovePointTo(ref), 0);
         },
         NOTIFY_POINT_MOVED, 1, 1, 5},
        {"AddPoint", false, [](clsFeature& f) { f.AddPoint(M(40, 40)); }, NOTIFY_POINTS_ADDED, 5, 1, 6},
        {"AddPoint to a closed feature", true, [](clsFeature& f) { f.AddPoint(M(40, 40)); }, NOTIFY_POINTS_ADDED, 5,
         1, 6},
        {"AddPoints", false, [&](clsFeature& f) { f.AddPoints(2, two); }, NOTIFY_POINTS_ADDED, 5, 2, 7},
        {"AddPointList", false, [&](clsFeature& f) { f.AddPointList(&holder); }, NOTIFY_POINTS_ADDED, 5, 2, 7},
        {"InsertPoints", false, [&](clsFeature& f) { f.InsertPoints(1, two, 2, 1); }, NOTIFY_POINTS_ADDED, 1, 2, 7},
        {"InsertPoint", false, [](clsFeature& f) { f.InsertPoint(0, M(-5, 0)); }, NOTIFY_POINTS_ADDED, 0, 1, 6},
        {"RemovePoint", false, [](clsFeature& f) { f.RemovePoint(3); }, NOTIFY_POINTS_REMOVED, 3, 1, 4},
        {"RemovePoints", false, [](clsFeature& f) { EXPECT_EQ(f.RemovePoints(2, 4), 0); }, NOTIFY_POINTS_REMOVED, 2,
         3, 2},
        {"RemoveAllPoints", false, [](clsFeature& f) { f.RemoveAllPoints(); }, NOTIFY_POINTS_REMOVED, 0, 5, 0},
        {"ReversePoints", false, [](clsFeature& f) { EXPECT_EQ(f.ReversePoints(), 0); }, NOTIFY_REVERSED,
         UNASSIGNED_LONG, 0, 5},
        {"RotatePoints", true, [](clsFeature& f) { EXPECT_EQ(f.RotatePoints(2), 0); }, NOTIFY_ROTATED, 2, 0, 5},
        {"SetClosed", false, [](clsFeature& f) { f.SetClosed(true); }, NOTIFY_CLOSED_CHANGED, 0, 0, 5},
    };
    for (const Case& c : cases) {
        StraightFeature feature(kFive, c.closed);
        // Attached after construction, so the log holds only what the edit itself sends.
        NotificationLog log(&feature);
        c.change(feature);
        EXPECT_EQ(feature.GetCount(), c.countAfter) << c.what;
        // Exactly two notifications in this order: the warning before the edit, then the specific
        // code. This has to be an ASSERT, because heard[1] is read next and would be out of range
        // if the edit had sent less.
        ASSERT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, c.code})) << c.what;
        const clsFeatureChangeRecord& r = log.heard[1].record;
        EXPECT_EQ(r.object, &feature) << c.what;
        EXPECT_EQ(r.first, c.first) << c.what;
        EXPECT_EQ(r.count, c.count) << c.what;
        // The record carries the closed state after the edit, which the SetClosed case shows: it
        // starts open and must report 1.
        EXPECT_EQ(r.closed, feature.IsClosed() ? 1 : 0) << c.what;
    }
}

// Whole-object changes announce themselves like point edits, but their second notification carries
// the object itself as parameter instead of a change record.
TEST(Feature, MovesAndTransformsSendTheObject) {
    // A pure shift by 1e6 in x, which is M(1, 0); the feature's position starts at (0,0) and so
    // ends there.
    const clsTransform shift(1, 0, 0, 1, 1e6, 0);
    struct Case {
        const char* what;
        std::function<void(clsFeature&)> change;
        std::int32_t code;
        clsDPoint position;
    };
    // Transform takes the code to send from its caller. The generic change and commit codes are
    // replaced by NOTIFY_TRANSFORMED, while another code such as 0x123456 goes out unaltered.
    const Case cases[] = {
        {"MoveTo", [](clsFeature& f) { f.MoveTo(M(5, 5)); }, NOTIFY_MOVED, M(5, 5)},
        {"MovePositionTo", [](clsFeature& f) { f.MovePositionTo(M(5, 5)); }, NOTIFY_MOVED, M(5, 5)},
        {"TranslateBy", [](clsFeature& f) { f.TranslateBy(M(2, 3)); }, NOTIFY_MOVED, M(2, 3)},
        {"Transform asked for the change code", [&](clsFeature& f) { f.Transform(shift, NOTIFY_GEOMETRY_CHANGED); },
         NOTIFY_TRANSFORMED, M(1, 0)},
        {"Transform asked for the commit code", [&](clsFeature& f) { f.Transform(shift, NOTIFY_COMMITTED); },
         NOTIFY_TRANSFORMED, M(1, 0)},
        {"Transform asked for another code", [&](clsFeature& f) { f.Transform(shift, 0x123456); }, 0x123456, M(1, 0)},
    };
    for (const Case& c : cases) {
        StraightFeature feature(kFive);
        NotificationLog log(&feature);
        c.change(feature);
        ASSERT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, c.code})) << c.what;
        EXPECT_EQ(log.heard[1].parameter, &feature) << c.what;
        clsDPoint position;
        feature.GetPosition(&position);
        EXPECT_EQ(position, c.position) << c.what;
    }
}

// Covers calls that must stay silent. Some leave the feature as it is; SetCharSize and OffsetBy do
// take effect, as the checks at the end show, and still send nothing, not even the warning.
TEST(Feature, ChangesThatChangeNothingSendNothing) {
    StraightFeature closed(kFive, true);
    StraightFeature open(kFive);
    NotificationLog closedLog(&closed);
    NotificationLog openLog(&open);
    // A closed feature refuses to be reversed: the result is 1 instead of 0 and the points keep
    // their order.
    EXPECT_EQ(closed.ReversePoints(), 1);
    // A rotation by 0 counts as success even on an open feature, and sends nothing.
    EXPECT_EQ(open.RotatePoints(0), 0);
    open.SetClosed(false);
    open.SetCharSize(-5);
    open.OffsetBy(M(1, 1));
    EXPECT_TRUE(closedLog.heard.empty());
    EXPECT_TRUE(openLog.heard.empty());
    EXPECT_EQ(PointsOf(closed), kFive);
    EXPECT_EQ(open.GetCharSize(), -5);
    clsDPoint position;
    open.GetPosition(&position);
    EXPECT_EQ(position, M(1, 1));
}

// Checks the class identity, what a clone carries over, and the baseline.
TEST(Feature, ClassAndCopies) {
    clsFeature feature(4);
    EXPECT_EQ(feature.GetClassID(), CLASSID_FEATURE);
    EXPECT_TRUE(feature.IsKindOf(CLASSID_FEATURE));
    EXPECT_TRUE(feature.IsKindOf(CLASSID_DRAWN_OBJECT));
    EXPECT_FALSE(feature.IsKindOf(CLASSID_POLYLINE));
    EXPECT_EQ(feature.GetCharSize(), DEFAULT_CHAR_SIZE);

    StraightFeature source(kFive, true);
    source.SetAreaID(2);
    source.SetID(17);
    source.SetCharSize(9);
    source.SetMarkupFilter(5);
    // The state set up here uses values unlike the defaults, so that a member forgotten by Clone
    // shows up in the copy.
    source.SetTimestamp(clsTimestamp(1234));
    const std::int32_t sets[] = {3};
    source.GetPropertyRef()->SetSize(1, sets);
    clsProperty styled;
    styled.SetStyle(77);
    source.SetReferenceProperty(3, styled);

    // Called without a target, Clone answers a new object that the caller owns, hence the
    // unique_ptr. The clones into a given target further down answer that target, which stays with
    // its owner.
    std::unique_ptr<clsDrawnObject> copy(source.Clone());
    ASSERT_NE(copy, nullptr);
    // The copy of a StraightFeature reports the plain feature class.
    EXPECT_EQ(copy->GetClassID(), CLASSID_FEATURE);
    EXPECT_EQ(copy->GetKey(), source.GetKey());
    EXPECT_EQ(copy->GetCharSize(), 9);
    // The markup filter is the exception: the source has 5, but the copy starts at 0.
    EXPECT_EQ(copy->GetMarkupFilter(), 0);
    EXPECT_EQ(copy->GetTimestamp().GetValue(), 1234u);
    EXPECT_TRUE(copy->IsClosed());
    EXPECT_EQ(PointsOf(*copy), kFive);
    ASSERT_NE(copy->GetOwnProperty(3), nullptr);
    EXPECT_EQ(copy->GetOwnProperty(3)->GetStyle(), 77u);

    // Into a given target, which is answered.
    StraightFeature target({M(1, 1)});
    EXPECT_EQ(source.Clone(&target), &target);
    EXPECT_EQ(PointsOf(target), kFive);
    EXPECT_EQ(target.GetCharSize(), 9);

    // A copy into itself loses nothing.
    EXPECT_EQ(source.Clone(&source), &source);
    // Source and target are the same object here, so clearing the target before reading the source
    // would lose the points and the style.
    EXPECT_EQ(PointsOf(source), kFive);
    ASSERT_NE(source.GetOwnProperty(3), nullptr);
    EXPECT_EQ(source.GetOwnProperty(3)->GetStyle(), 77u);

    // The base has no copy of its own.
    platform::testing::scriptedPrompter().expect(1, "clsDrawnObject::Clone unimplemented method call!");
    clsDrawnObject plain;
    EXPECT_EQ(plain.Clone(), nullptr);

    clsSegment baseline;
    source.GetBaseline(&baseline);
    EXPECT_EQ(baseline.GetStart(), M(0, 0));
    // The baseline runs level from the first point and ends at the x of the last one: (30,0),
    // although the last vertex is (30,10).
    EXPECT_EQ(baseline.GetEnd(), M(30, 0));
}

// The excluded index lets a vertex look for its nearest neighbour without finding itself; -1
// excludes none. Distances come back rounded down to whole units: the square root of 2 times 1e6
// gives 1414213.
TEST(Feature, IndexOfNearestSkipsTheExcludedVertex) {
    struct Case {
        std::vector<clsDPoint> points;
        clsDPoint target;
        std::int32_t excluded, index;
        double distance;
    };
    // With vertex 2 excluded, vertices 1 at (10,0) and 3 at (20,10) are both the square root of 82
    // away from (19,1), and the lower index wins.
    const Case cases[] = {
        {kFive, M(19, 1), -1, 2, std::floor(std::sqrt(2.0) * 1e6)},
        {kFive, M(19, 1), 2, 1, std::floor(std::sqrt(82.0) * 1e6)},
        {{M(5, 5)}, M(0, 0), 0, 0, std::floor(std::sqrt(50.0) * 1e6)},  // a lone point is never skipped
    };
    for (const Case& c : cases) {
        StraightFeature feature(c.points);
        clsPointPair query;
        query.target = c.target;
        feature.IndexOfNearest(&query, c.excluded);
        EXPECT_EQ(query.index, c.index);
        EXPECT_EQ(query.found, c.points[static_cast<std::size_t>(c.index)]);
        EXPECT_EQ(query.distance, c.distance);
    }
    // Nothing to find leaves the query as it was.
    StraightFeature empty({});
    clsPointPair query;
    // A value the search would not produce, so an untouched query can be told from a written one.
    query.index = 42;
    empty.IndexOfNearest(&query, -1);
    EXPECT_EQ(query.index, 42);
}

// IndexOf searches by the position in the reference and overwrites its vertex index only on
// success: 0 becomes 3 for (20,10), while the failed search for (7,7) leaves 1 in place.
TEST(Feature, IndexOfWritesTheFoundVertexIntoTheReference) {
    StraightFeature feature(kFive);
    clsFeaturePointRef ref;
    ref.Set(M(20, 10), 2, 1, 0);
    EXPECT_EQ(feature.IndexOf(&ref, POINT_INDEX_START), 0);
    EXPECT_EQ(ref.GetVertexIndex(), 3);
    ref.Set(M(7, 7), 2, 1, 1);
    EXPECT_EQ(feature.IndexOf(&ref, POINT_INDEX_START), PL_NOT_FOUND);
    EXPECT_EQ(ref.GetVertexIndex(), 1);
}

// Segment i runs from vertex i to the next, and on a closed feature the last one returns to vertex
// 0. That makes the left side of the square segment 3. A zero-length segment is passed over but
// still counts in the numbering.
TEST(Feature, SegmentNearest) {
    struct Case {
        const char* what;
        std::vector<clsDPoint> points;
        bool closed;
        clsDPoint point;
        bool skipEnds;
        std::int32_t segment;
        clsDPoint nearest;
        double distance;
    };
    // In the skipEnds case, segments 0 and 1 both touch (10,0) and drop out, so segment 2 answers
    // with its start (20,0), 10e6 away.
    const Case cases[] = {
        {"beside a middle segment", kFive, false, M(21, 4), false, 2, M(20, 4), 1e6},
        {"outside the closing side of a square", kSquare, true, M(-2, 5), false, 3, M(0, 5), 2e6},
        {"a zero-length segment is passed over", {M(0, 0), M(10, 0), M(10, 0), M(10, 10)}, false, M(11, 5), false, 2,
         M(10, 5), 1e6},
        {"equal distances: the first wins", kFive, false, M(10, 0), false, 0, M(10, 0), 0.0},
        {"skipping ends passes over segments that end at the point", kFive, false, M(10, 0), true, 2, M(20, 0),
         10e6},
    };
    for (const Case& c : cases) {
        StraightFeature feature(c.points, c.closed);
        clsDPoint nearest;
        double distance = 0.0;
        EXPECT_EQ(feature.SegmentNearest(c.point, &nearest, &distance, c.skipEnds), c.segment) << c.what;
        EXPECT_EQ(nearest, c.nearest) << c.what;
        EXPECT_DOUBLE_EQ(distance, c.distance) << c.what;
    }
    StraightFeature lone({M(1, 1)});
    double distance = 0.0;
    // One point makes no segment: the result is -1 and the distance becomes LARGEST_DOUBLE. The
    // nearest point may be passed as null.
    EXPECT_EQ(lone.SegmentNearest(M(0, 0), nullptr, &distance, false), -1);
    EXPECT_EQ(distance, LARGEST_DOUBLE);
}

// Answers a segment and the fraction along it. A shared vertex belongs to the segment it starts,
// with fraction 0. The last point of an open feature therefore gives segment 4, although no
// segment begins there.
TEST(Feature, LocatePoint) {
    struct Case {
        const char* what;
        bool closed;
        clsDPoint point;
        std::int32_t result, segment;
        double fraction;
    };
    const Case cases[] = {
        {"inside a segment", false, M(15, 0), 0, 1, 0.5},
        {"the end of segment 2 is the start of segment 3", false, M(20, 10), 0, 3, 0.0},
        {"the last point of an open feature", false, M(30, 10), 0, 4, 0.0},
        {"between the last and the first point of an open feature", false, M(15, 5), PL_NOT_FOUND, -1, 0.0},
        {"the same on the closing segment of a closed one", true, M(15, 5), 0, 4, 0.5},
        {"off the feature", false, M(5, 5), PL_NOT_FOUND, -1, 0.0},
    };
    for (const Case& c : cases) {
        StraightFeature feature(kFive, c.closed);
        // Starting at 99 proves that both outputs are written on failure too, as -1 and 0.0.
        std::int32_t segment = 99;
        double fraction = 99.0;
        EXPECT_EQ(feature.LocatePoint(c.point, &segment, &fraction), c.result) << c.what;
        EXPECT_EQ(segment, c.segment) << c.what;
        EXPECT_DOUBLE_EQ(fraction, c.fraction) << c.what;
    }
    StraightFeature lone({M(1, 1)});
    std::int32_t segment = 0;
    double fraction = 0.0;
    EXPECT_EQ(lone.LocatePoint(M(1, 1), &segment, &fraction), PL_NOT_FOUND);
}

TEST(Feature, DistanceTo) {
    StraightFeature feature(kFive);
    EXPECT_DOUBLE_EQ(feature.DistanceTo(M(15, 3)), 3e6);
    // Past the open end the last point counts.
    EXPECT_DOUBLE_EQ(feature.DistanceTo(M(34, 13)), 5e6);
    // Without segment answers (the base class) the segments' first points stand in, and the
    // last point of an open feature.
    const std::vector<clsDPoint> two = {M(0, 0), M(10, 0)};
    clsFeature plain(0, 2, two.data(), false);
    EXPECT_DOUBLE_EQ(plain.DistanceTo(M(10, 3)), 3e6);
    EXPECT_DOUBLE_EQ(plain.DistanceTo(M(-3, 4)), 5e6);
    StraightFeature lone({M(1, 1)});
    // A lone point has no segment to measure, so even its own position is LARGEST_DOUBLE away.
    EXPECT_EQ(lone.DistanceTo(M(1, 1)), LARGEST_DOUBLE);
}

// The point is projected onto the nearest segment and inserted after that segment's start: (5,2)
// falls on segment 0 at (5,0) and becomes vertex 1. A projection that lands within a small
// tolerance of an end answers FEATURE_ON_VERTEX with that vertex's index and inserts nothing.
TEST(Feature, InsertVertexNear) {
    struct Case {
        const char* what;
        clsDPoint point;
        // keepPoint inserts the given point itself instead of its projection; testOnly fills in
        // the same answers but leaves the feature alone.
        bool keepPoint, testOnly;
        std::int32_t result, index;
        clsDPoint nearest;
        std::int32_t countAfter;
    };
    const Case cases[] = {
        {"beside a segment", M(5, 2), false, false, 0, 1, M(5, 0), 6},
        {"keeping the point", M(5, 2), true, false, 0, 1, M(5, 2), 6},
        {"only testing", M(5, 2), false, true, 0, 1, M(5, 0), 5},
        {"on the start of the segment", clsDPoint(10e6 + 200, 100), false, false, FEATURE_ON_VERTEX, 1, M(10, 0), 5},
        {"on the end of the segment", clsDPoint(20e6 - 200, -100), false, false, FEATURE_ON_VERTEX, 2, M(20, 0), 5},
    };
    for (const Case& c : cases) {
        StraightFeature feature(kFive);
        NotificationLog log(&feature);
        clsDPoint nearest;
        std::int32_t index = -99;
        double distance = -1.0;
        EXPECT_EQ(feature.InsertVertexNear(c.point, &nearest, &index, &distance, c.keepPoint, c.testOnly), c.result)
            << c.what;
        EXPECT_EQ(index, c.index) << c.what;
        EXPECT_EQ(nearest, c.nearest) << c.what;
        // The distance is measured to the point that is answered, so it is 0 when the point is
        // kept and reaches to the vertex itself when one is hit.
        EXPECT_DOUBLE_EQ(distance, c.point.Distance(nearest)) << c.what;
        EXPECT_EQ(feature.GetCount(), c.countAfter) << c.what;
        // Only a real insertion grows the count to 6 and notifies; tests and vertex hits must not
        // even send the warning.
        if (c.countAfter == 6) {
            clsDPoint inserted;
            feature.GetPoint(c.index, &inserted);
            EXPECT_EQ(inserted, c.nearest) << c.what;
            ASSERT_EQ(log.Codes().size(), 2u) << c.what;
            EXPECT_EQ(log.heard[1].record.first, c.index) << c.what;
        } else {
            EXPECT_TRUE(log.heard.empty()) << c.what;
        }
    }
}

// A feature whose point list takes no more points.
class FullFeature : public StraightFeature {
public:
    using StraightFeature::StraightFeature;
    // Returns nothing, like the method it overrides, so a caller cannot learn of the refusal from
    // the call itself.
    void InsertPoint(std::int32_t, const clsDPoint&) override {}
};

// The index of the intended place is still written when the insertion is refused. A test-only call
// answers 0 because it never tries to insert, and AddVertex reports the refusal in the same way.
TEST(Feature, RefusedVerticesAreNotReportedInserted) {
    FullFeature feature(kFive);
    std::int32_t index = -99;
    EXPECT_EQ(feature.InsertVertexNear(M(5, 2), nullptr, &index, nullptr, false, false), FEATURE_NOT_INSERTED);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(feature.InsertVertexNear(M(5, 2), nullptr, nullptr, nullptr, false, true), 0);
    EXPECT_EQ(feature.AddVertex(25e6, 12e6), FEATURE_NOT_INSERTED);
    EXPECT_EQ(feature.GetCount(), 5);
}

TEST(Feature, AddVertexInsertsOnlyBetweenVertices) {
    StraightFeature feature(kFive);
    NotificationLog log(&feature);
    // The projection rounds onto vertex 1.
    EXPECT_EQ(feature.AddVertex(10e6 + 300, 4e6), FEATURE_ON_VERTEX);
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(feature.GetCount(), 5);

    // Nearest is segment 3, from (20,10) to (30,10); the projection (25,10) goes in as vertex 4,
    // ahead of the old last point.
    EXPECT_EQ(feature.AddVertex(25e6, 12e6), 0);
    ASSERT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_POINTS_ADDED}));
    EXPECT_EQ(log.heard[1].record.first, 4);
    EXPECT_EQ(log.heard[1].record.count, 1);
    clsDPoint added;
    feature.GetPoint(4, &added);
    EXPECT_EQ(added, M(25, 10));
}

// A negative character size must reach the state header with its sign. The area was not set, so it
// appears as UNASSIGNED_LONG.
TEST(Feature, StateHeaderCarriesTheCharSize) {
    clsFeature feature(3);
    feature.SetCharSize(-7);
    clsTrevastObjectState state;
    feature.FillStateHeader(&state);
    EXPECT_EQ(state.charSize, -7);
    EXPECT_EQ(state.id, 3);
    EXPECT_EQ(state.areaID, UNASSIGNED_LONG);
}
