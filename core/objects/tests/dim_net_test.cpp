/*
 * Tests two kinds of dimension that measure along drawn features rather than straight across. The
 * base kind takes a start, a via and an end on one feature; the chain kind takes a list of
 * references whose runs may cross from feature to feature where their ends meet. Most tests build
 * features and a dimension, edit something, then compare path points, length, references,
 * notifications and undo steps. Operations matter to the order of calls: a chain changed between
 * BeginOperation and EndOperation waits for the end before it rebuilds or is marked deleted. The
 * last fixture squares a chain, with handlers that allow or refuse each request.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

namespace {

using ::testing::ElementsAreArray;
using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

// Turns vertex indexes into points in the order given, so an expected path can be written as
// indexes. An index may occur twice, as in a walk round a ring that ends on its first vertex.
std::vector<clsDPoint> Vertices(const clsDrawnObject* object, const std::vector<std::int32_t>& indexes) {
    std::vector<clsDPoint> points;
    for (std::int32_t i : indexes) {
        clsDPoint p;
        object->GetPoint(i, &p);
        points.push_back(p);
    }
    return points;
}

// Counts one code among everything heard, so a test can demand exactly one change notification
// while other codes pass unnoticed.
std::int32_t Count(const NotificationLog& log, std::int32_t code) {
    std::int32_t n = 0;
    for (const Heard& h : log.heard) n += h.code == code ? 1 : 0;
    return n;
}

class NetworkDimensionTest : public DocumentTest {
protected:
    // The points are numbered from 0 in the order given. With closed set, the last vertex also
    // joins the first, so four points give four segments instead of three.
    clsPolyline* Line(const std::vector<clsDPoint>& points, bool closed = false) {
        return Held(new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), closed));
    }
    // Keeps the concrete type, so a test can go on calling the dimension's own methods. Dimensions
    // that must follow an edit or an operation come through here; several that are only read are
    // built on the stack instead.
    template <class T>
    T* Dimension(T* dimension) {
        return Held(dimension);
    }
    // A hole inside a square: ring 0 the outer square, ring 1 the hole.
    clsNTPolygon* SquareWithHole() {
        // Vertex numbers run on from ring to ring: the outer square holds 0 to 3 and the hole 4 to
        // 7. The tests below name vertices by these flat indexes.
        const std::vector<clsDPoint> points{M(0, 0),  M(100, 0), M(100, 100), M(0, 100),
                                            M(40, 40), M(60, 40), M(60, 60),  M(40, 60)};
        // Each pair is the ring's first vertex and its number of vertices, so {4, 4} covers 4 to
        // 7. The ranges have to agree with the eight points passed along with them.
        const clsRingRange rings[2] = {{0, 4}, {4, 4}};
        return Held(new clsNTPolygon(0, rings, 2, 8, points.data()));
    }
};

// Four segments of 10 m, 40 m in all, where segment i joins vertex i to vertex i + 1. Each point
// differs from the next in one coordinate only, which keeps expected lengths whole.
const std::vector<clsDPoint> kZigzag{M(0, 0), M(10, 0), M(10, 10), M(20, 10), M(20, 20)};

// ---- Along one feature ----

TEST_F(NetworkDimensionTest, BaseWalksTheWayThatPassesTheVia) {
    // The via decides the direction. On the open line, 1 to 4 passes vertices 2 and 3 for 30 m. On
    // the ring, 0 to 1 by way of 3 has to go 0, 3, 2, 1, also 30 m, though 0 and 1 are neighbours.
    struct Case {
        bool closed;
        std::int32_t start, via, end;
        std::vector<std::int32_t> path;
        double metres;
    };
    const Case cases[] = {
        {false, 1, 2, 4, {1, 2, 3, 4}, 30},
        {false, 4, 2, 1, {4, 3, 2, 1}, 30},
        {true, 0, 1, 3, {0, 1, 2, 3}, 30},
        {true, 0, 3, 1, {0, 3, 2, 1}, 30},
        {true, 3, 0, 1, {3, 0, 1}, 20},
        // Start and end on one vertex of a ring: once round.
        {true, 2, 3, 2, {2, 1, 0, 3, 2}, 40},
    };
    for (const Case& c : cases) {
        clsPolyline* line = Line(c.closed ? kSquare : kZigzag, c.closed);
        auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, c.start), Ref(line, c.via), Ref(line, c.end)));
        const std::vector<clsDPoint> expected = Vertices(line, c.path);
        EXPECT_THAT(PointsOf(dim), ElementsAreArray(expected)) << c.start << " " << c.via << " " << c.end;
        // Lengths come back in millionths of a metre, so 30 m is expected as 30e6.
        EXPECT_DOUBLE_EQ(dim->GetMeasurement(), c.metres * 1e6);
        EXPECT_TRUE(dim->IsValid());
        EXPECT_EQ(dim->GetClassID(), CLASSID_NETWORK_DIMENSION_BASE);
        EXPECT_TRUE(dim->IsKindOf(CLASSID_DIMENSION));
        // The kinds nest one way: a chain is also a base dimension, as the chain tests check, but
        // a base dimension is not a chain.
        EXPECT_FALSE(dim->IsKindOf(CLASSID_NETWORK_DIMENSION));
    }
}

TEST_F(NetworkDimensionTest, BaseValidity) {
    clsPolyline* line = Line(kZigzag);
    clsPolyline* other = Line(kSquare, true);
    clsNTPolygon* polygon = SquareWithHole();
    struct Case {
        clsFeaturePointRef start, via, end;
        bool valid;
    };
    // A via must differ from both ends and lie on the same feature and, in a polygon, on the same
    // ring. Vertices 5, 6 and 4 all belong to the hole and pass; 0 and 2 are on the outer square,
    // so 5 cannot lie between them.
    const Case cases[] = {
        {Ref(line, 0), Ref(line, 2), Ref(line, 4), true},
        {Ref(line, 0), Ref(line, 0), Ref(line, 4), false},    // via on the start
        {Ref(line, 0), Ref(line, 4), Ref(line, 4), false},    // via on the end
        {Ref(line, 0), Ref(other, 1), Ref(line, 4), false},   // another feature
        {Ref(polygon, 5), Ref(polygon, 6), Ref(polygon, 4), true},
        {Ref(polygon, 0), Ref(polygon, 5), Ref(polygon, 2), false},  // via in the hole
    };
    for (const Case& c : cases) {
        clsNetworkDimensionBase dim(0, c.start, c.via, c.end);
        EXPECT_EQ(dim.IsValid(), c.valid) << c.start.GetVertexIndex() << " " << c.via.GetVertexIndex();
    }
}

TEST_F(NetworkDimensionTest, BaseStaysInsideTheRingOfAnNTPolygon) {
    clsNTPolygon* polygon = SquareWithHole();
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(polygon, 6), Ref(polygon, 7), Ref(polygon, 5)));
    // From vertex 6 forward, wrapping at the hole's end to its first vertex.
    EXPECT_THAT(PointsOf(dim), ElementsAreArray(Vertices(polygon, {6, 7, 4, 5})));
    // Three sides of the hole at 20 m each: 6 to 7, 7 to 4 and 4 to 5. Running on by index alone
    // would leave the ring after vertex 7.
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), 60e6);
}

TEST_F(NetworkDimensionTest, BaseFollowsAVertexMovedInsideItsPath) {
    // The doubled vertex is drawn once.
    clsPolyline* line = Line({M(0, 0), M(10, 0), M(10, 0), M(10, 10), M(20, 10)});
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 1), Ref(line, 4)));
    // The path covers five vertices, but 1 and 2 share a place, so four points remain. The length
    // is unaffected, since the dropped step is 0 m long.
    EXPECT_EQ(dim->GetCount(), 4);
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), 30e6);
    // Attached after the dimension is built, so that only the notifications caused by the move are
    // counted.
    NotificationLog log(dim);
    clsFeaturePointRef moved;
    // Vertex 3 goes from (10, 10) to (10, 20). The path is then 10 m, 20 m and the diagonal to
    // (20, 10), which is hypot(10, 10), about 14.14 m; hence 30 plus that diagonal.
    moved.Set(M(10, 20), line->GetAreaID(), line->GetID(), 3);
    ASSERT_EQ(line->MovePointTo(moved), 0);
    EXPECT_EQ(Count(log, NOTIFY_DIMENSION_CHANGED), 1);
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), (30 + std::hypot(10, 10)) * 1e6);
    EXPECT_FALSE(dim->IsMarkedDeleted());
}

TEST_F(NetworkDimensionTest, GetLinePointsAlongPlusXWhateverTheFirstPoint) {
    // The base has to follow the first path point, while the direction stays (1, 0) whether that
    // point's x is positive, zero or negative.
    for (double x : {25.0, 0.0, -25.0}) {
        clsPolyline* line = Line({M(x, 5), M(x + 10, 5), M(x + 10, 15)});
        clsNetworkDimensionBase dim(0, Ref(line, 0), Ref(line, 1), Ref(line, 2));
        const clsLine l = dim.GetLine();
        EXPECT_DOUBLE_EQ(l.BaseX(), x * 1e6);
        EXPECT_DOUBLE_EQ(l.BaseY(), 5e6);
        EXPECT_DOUBLE_EQ(l.DirectionX(), 1.0) << x;
        EXPECT_DOUBLE_EQ(l.DirectionY(), 0.0) << x;
    }
}

// The path hangs on existing vertices, so the setters that would move an end or stretch the line
// must leave both the feature and the references as they were. Some report this with -1; SetLength
// and SetBearing return nothing, so the feature's points are compared instead.
TEST_F(NetworkDimensionTest, TargetsLengthAndBearingCannotBeSet) {
    clsPolyline* line = Line(kZigzag);
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 1), Ref(line, 3)));
    const std::vector<clsDPoint> before = PointsOf(line);
    EXPECT_EQ(dim->SetStartTarget(line, 2), -1);
    EXPECT_EQ(dim->SetEndTarget(line, 4), -1);
    dim->SetLength(5e6);
    dim->SetBearing(0x20000000);
    EXPECT_EQ(PointsOf(line), before);
    // References are held in the order start, via, end, so index 2 is the end here and in the
    // MoveEnd tests.
    EXPECT_EQ(dim->GetRef(2).GetVertexIndex(), 3);
    EXPECT_EQ(dim->Divide(2, 1, nullptr), -1);
}

TEST_F(NetworkDimensionTest, CrossingsAlongThePath) {
    clsPolyline* line = Line(kZigzag);
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 1), Ref(line, 4)));
    clsSegmentProbe probe;
    // A vertical cut at x = 15. It meets only the segment from (10, 10) to (20, 10), which is
    // segment 2 of the path, at (15, 10).
    probe.start = M(15, -5);
    probe.end = M(15, 30);
    probe.rect = Rectangle(M(-100, -100), 300e6, 300e6);
    ASSERT_EQ(dim->FindCrossing(&probe), 0);
    EXPECT_EQ(probe.segment, 2);
    EXPECT_EQ(probe.point, M(15, 10));

    // A probe whose object the path crosses more than once is no answer.
    clsPolyline across(0, 2, std::vector<clsDPoint>{M(5, 5), M(15, 5)}.data(), false);
    // This slanted line meets the path at (10, 7.5), (15, 10) and (20, 12.5), so no single point
    // can be given and -3 is expected. The line before it meets only the upright at x = 10, at
    // (10, 5).
    clsPolyline twice(0, 2, std::vector<clsDPoint>{M(5, 5), M(25, 15)}.data(), false);
    clsSegmentProbe once;
    once.object = &across;
    once.rect = probe.rect;
    ASSERT_EQ(dim->ProbeSegment(&once), 0);
    EXPECT_EQ(once.point, M(10, 5));
    clsSegmentProbe two;
    two.object = &twice;
    two.rect = probe.rect;
    EXPECT_EQ(dim->ProbeSegment(&two), -3);
}

// ---- Moving the end ----

TEST_F(NetworkDimensionTest, MoveEndWithoutTapsGoesToTheFarEnd) {
    struct Case {
        bool closed;
        std::int32_t start, via, end, expected;
    };
    // With no tap waiting, the end runs on in the direction the via already set until the feature
    // stops. Start 3, via 2 goes down to vertex 0; a ring has no last vertex, so the end comes
    // back to start 1 for a full round.
    const Case cases[] = {
        {false, 1, 2, 3, 4},  // walked forward: the last vertex
        {false, 3, 2, 1, 0},  // walked backward: vertex 0
        {true, 1, 2, 3, 1},   // a ring: round to the start
    };
    for (const Case& c : cases) {
        clsPolyline* line = Line(c.closed ? kSquare : kZigzag, c.closed);
        auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, c.start), Ref(line, c.via), Ref(line, c.end)));
        NotificationLog log(dim);
        ASSERT_EQ(dim->MoveEnd(), 0);
        EXPECT_EQ(dim->GetRef(2).GetVertexIndex(), c.expected);
        EXPECT_EQ(dim->GetRef(0).GetVertexIndex(), c.start);
        EXPECT_EQ(Count(log, NOTIFY_DIMENSION_CHANGED), 1);
    }
    // The network dimension has no end to move.
    clsPolyline* line = Line(kZigzag);
    // A chain inherits MoveEnd from the base kind but answers -1, as its end may lie on a
    // different feature from its start.
    clsNetworkDimension chain(0, {Ref(line, 0), Ref(line, 2)});
    EXPECT_EQ(chain.MoveEnd(), -1);
}

TEST_F(NetworkDimensionTest, MoveEndToATapInsertsTheTappedVertexAsOneUndoStep) {
    clsPolyline* line = Line(kZigzag);
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 1), Ref(line, 2)));
    // The tap lies 0.2 m off the segment between vertices 2 and 3. The new vertex goes to the
    // nearest point on the line, not to the tap itself.
    m_pDoc->GetTapStack()->Push(clsTap(M(15, 10.2), 1e6, 1e6));
    const std::int32_t transactions = m_pDoc->GetUndoManager().GetCount();
    ASSERT_EQ(dim->MoveEnd(), 0);
    // The tap's foot on segment 2 became vertex 3; the via is the vertex after the start.
    ASSERT_EQ(line->GetCount(), 6);
    EXPECT_EQ(dim->GetRef(2).GetVertexIndex(), 3);
    EXPECT_EQ(dim->GetRef(2).GetPoint(), M(15, 10));
    EXPECT_EQ(dim->GetRef(1).GetVertexIndex(), 1);
    // 10 m to vertex 1, 10 m to vertex 2 and 5 m to the new vertex at (15, 10).
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), 25e6);
    // Inserting the vertex has to make exactly one transaction, so that one Undo restores the five
    // original points.
    ASSERT_EQ(m_pDoc->GetUndoManager().GetCount(), transactions + 1);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetNewest()->GetLabel(), UNDO_INSERT_POINTS);
    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(PointsOf(line), kZigzag);
}

// After a tap the via becomes the vertex next to the start. If the tapped vertex is that
// neighbour, via and end would coincide, which makes the dimension invalid. A vertex halfway, at
// (5, 0), is therefore inserted as the new via 1, and the tapped vertex moves up from index 1 to
// 2.
TEST_F(NetworkDimensionTest, MoveEndTappedOnTheVertexAfterTheStartInsertsAMidpoint) {
    clsPolyline* line = Line(kZigzag);
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 2), Ref(line, 3)));
    m_pDoc->GetTapStack()->Push(clsTap(M(10, 0), 1e6, 1e6));
    ASSERT_EQ(dim->MoveEnd(), 0);
    ASSERT_EQ(line->GetCount(), 6);
    clsDPoint middle;
    line->GetPoint(1, &middle);
    EXPECT_EQ(middle, M(5, 0));
    EXPECT_EQ(dim->GetRef(1).GetVertexIndex(), 1);
    EXPECT_EQ(dim->GetRef(2).GetVertexIndex(), 2);
    EXPECT_EQ(dim->GetRef(2).GetPoint(), M(10, 0));
    EXPECT_TRUE(dim->IsValid());
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), 10e6);
}

// A line whose point list takes no more points.
class FullLine : public clsPolyline {
public:
    using clsPolyline::clsPolyline;
    // Accepts the call and adds nothing, so the vertex count stays put. Callers cannot learn of
    // this from a return value; they have to look at the count.
    void InsertPoint(std::int32_t, const clsDPoint&) override {}
};

// MoveEnd must finish even though the midpoint never appears, rather than go on waiting for room
// between start and end. The end still goes to the tapped vertex 1, and since no point was added,
// no undo transaction may remain.
TEST_F(NetworkDimensionTest, MoveEndEndsWhenTheFeatureTakesNoMidpoint) {
    auto* line = Held(new FullLine(0, static_cast<std::int32_t>(kZigzag.size()), kZigzag.data(), false));
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 2), Ref(line, 3)));
    m_pDoc->GetTapStack()->Push(clsTap(M(10, 0), 1e6, 1e6));
    const std::int32_t transactions = m_pDoc->GetUndoManager().GetCount();
    EXPECT_EQ(dim->MoveEnd(), 0);
    EXPECT_EQ(line->GetCount(), 5);
    EXPECT_EQ(dim->GetRef(2).GetVertexIndex(), 1);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), transactions);
}

TEST_F(NetworkDimensionTest, MoveEndToATapOnAnExistingVertexRecordsNothing) {
    clsPolyline* line = Line(kZigzag);
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 1), Ref(line, 2)));
    // (20, 20) is vertex 4 itself, so the end can take it as it is. Only references change, the
    // line keeps its five points, and the undo list must not grow.
    m_pDoc->GetTapStack()->Push(clsTap(M(20, 20), 1e6, 1e6));
    const std::int32_t transactions = m_pDoc->GetUndoManager().GetCount();
    ASSERT_EQ(dim->MoveEnd(), 0);
    EXPECT_EQ(line->GetCount(), 5);
    EXPECT_EQ(dim->GetRef(2).GetVertexIndex(), 4);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), transactions);
}

TEST_F(NetworkDimensionTest, MoveEndToATapOffTheFeatureChangesNothing) {
    clsPolyline* line = Line(kZigzag);
    // A second feature gives the tap something to hit that is not the dimension's own line. The
    // end must not jump there: MoveEnd answers -1 and sends no notification.
    Line({M(50, 50), M(60, 50)});
    auto* dim = Dimension(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 1), Ref(line, 2)));
    m_pDoc->GetTapStack()->Push(clsTap(M(55, 50), 1e6, 1e6));
    NotificationLog log(dim);
    EXPECT_EQ(dim->MoveEnd(), -1);
    EXPECT_EQ(line->GetCount(), 5);
    EXPECT_EQ(dim->GetRef(2).GetVertexIndex(), 2);
    EXPECT_TRUE(log.heard.empty());
}

// ---- Along a chain ----

class ChainTest : public NetworkDimensionTest {
protected:
    // The base fixture is set up first because Line depends on it. The two lines meet at (30, 0),
    // vertex 3 of one and vertex 0 of the other, and that shared place is what makes a junction
    // possible.
    void SetUp() override {
        NetworkDimensionTest::SetUp();
        first = Line({M(0, 0), M(10, 0), M(20, 0), M(30, 0)});
        second = Line({M(30, 0), M(30, 10), M(30, 20)});
    }
    clsNetworkDimension* Chain() {
        // Each run is given by its first and last vertex: 0 to 3 on one feature, then 0 to 2 on
        // the next. A run needs at least two references, and neighbouring runs must meet in one
        // place.
        return Dimension(new clsNetworkDimension(0, {Ref(first, 0), Ref(first, 3), Ref(second, 0), Ref(second, 2)}));
    }
    clsPolyline* first = nullptr;
    clsPolyline* second = nullptr;
};

TEST_F(ChainTest, WalksEveryRunAndPassesAtTheJunction) {
    clsNetworkDimension* dim = Chain();
    EXPECT_EQ(dim->GetClassID(), CLASSID_NETWORK_DIMENSION);
    EXPECT_TRUE(dim->IsKindOf(CLASSID_NETWORK_DIMENSION_BASE));
    EXPECT_FALSE(dim->IsDeferred());
    // The runs hold four and three vertices, but the shared (30, 0) appears once, which leaves six
    // points and 30 + 20 = 50 m.
    EXPECT_THAT(PointsOf(dim),
                ElementsAreArray({M(0, 0), M(10, 0), M(20, 0), M(30, 0), M(30, 10), M(30, 20)}));
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), 50e6);
    ASSERT_EQ(dim->GetJunctions().size(), 1u);
    EXPECT_EQ(dim->GetJunctions()[0].object, first);
    EXPECT_EQ(dim->GetJunctions()[0].vertex, 3);
    EXPECT_EQ(dim->GetJunctions()[0].next, second);
    EXPECT_EQ(dim->GetJunctions()[0].nextVertex, 0);
    EXPECT_TRUE(dim->IsValid());
    EXPECT_EQ(dim->SetEndTarget(second, 1), -1);
}

TEST_F(ChainTest, AroundARing) {
    clsPolyline* ring = Line(kSquare, true);
    // Start and end on vertex 0, through vertex 2: once round.
    clsNetworkDimension dim(0, {Ref(ring, 0), Ref(ring, 2), Ref(ring, 0)});
    EXPECT_DOUBLE_EQ(dim.GetMeasurement(), 40e6);
    // Four corners plus the first one again, since the path closes on its start.
    EXPECT_EQ(dim.GetCount(), 5);
    // Only a via: the shorter way up to it, in index order.
    clsNetworkDimension half(0, {Ref(ring, 3), Ref(ring, 1)});
    EXPECT_THAT(PointsOf(&half), ElementsAreArray(Vertices(ring, {3, 2, 1})));
}

TEST_F(ChainTest, OnARingOfAnNTPolygon) {
    clsNTPolygon* polygon = SquareWithHole();
    // The hole from vertex 5 through 7 to 4, wrapping at the ring's end, then on along the
    // line that starts where vertex 4 lies.
    clsPolyline* tail = Line({M(40, 40), M(40, 50)});
    clsNetworkDimension dim(0, {Ref(polygon, 5), Ref(polygon, 7), Ref(polygon, 4), Ref(tail, 0), Ref(tail, 1)});
    EXPECT_THAT(PointsOf(&dim), ElementsAreArray({M(60, 40), M(60, 60), M(40, 60), M(40, 40), M(40, 50)}));
    // Three hole sides of 20 m and 10 m along the tail. The junction joins two features of
    // different classes, a polygon ring and an open line, at (40, 40).
    EXPECT_DOUBLE_EQ(dim.GetMeasurement(), 70e6);
    EXPECT_TRUE(dim.IsValid());
}

TEST_F(ChainTest, APathThatCannotBeBuiltKeepsThePreviousPointsAndSendsNothing) {
    clsNetworkDimension* dim = Chain();
    const std::vector<clsDPoint> before = PointsOf(dim);
    // The second run keeps one vertex only.
    dim->RemoveRef(3);
    std::vector<clsDimensionPathStep> steps;
    std::vector<clsDimensionJunction> junctions;
    EXPECT_FALSE(clsNetworkDimension::BuildPath(dim->GetRefs(), &steps, &junctions));
    NotificationLog log(dim);
    dim->RebuildGeometry();
    EXPECT_EQ(PointsOf(dim), before);
    EXPECT_TRUE(log.heard.empty());
}

TEST_F(ChainTest, MadeInsideAnOperationItIsBuiltWhenTheOperationEnds) {
    m_pDoc->BeginOperation(15);
    clsNetworkDimension* dim = Chain();
    // Inside an operation the dimension counts as valid although it has no points yet. Code that
    // reads GetCount or the length has to ask IsDeferred first.
    EXPECT_TRUE(dim->IsDeferred());
    EXPECT_TRUE(dim->IsValid());
    EXPECT_EQ(dim->GetCount(), 0);
    m_pDoc->EndOperation();
    EXPECT_FALSE(dim->IsDeferred());
    EXPECT_FALSE(dim->IsRebuildPending());
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), 50e6);
}

TEST_F(ChainTest, JunctionsThatNoLongerMeetMarkItDeletedWhenTheOperationEnds) {
    clsNetworkDimension* dim = Chain();
    m_pDoc->BeginOperation(15);
    // The second line now starts at (30, 5), 5 m from the end of the first. IsValidNow sees the
    // gap at once, but the dimension is marked deleted only at EndOperation, so a later step of
    // the same operation could still close it.
    ASSERT_EQ(second->TranslateBy(M(0, 5)), 0);
    EXPECT_FALSE(dim->IsMarkedDeleted());
    EXPECT_TRUE(dim->IsRebuildPending());
    EXPECT_FALSE(dim->IsValidNow());
    m_pDoc->EndOperation();
    EXPECT_TRUE(dim->IsMarkedDeleted());
}

// The document's split of `first` at its vertex 2: the vertices before it pass to a new
// feature (which holds them and the split vertex), then leave `first`.
TEST_F(ChainTest, ThroughASplitWhileAnOperationRuns) {
    clsNetworkDimension* dim = Chain();
    NotificationLog log(dim);
    m_pDoc->BeginOperation(15);
    m_pDoc->GetUndoManager().Begin(UNDO_FEATURE_CHANGE);
    clsPolyline* piece = Line({M(0, 0), M(10, 0), M(20, 0)});
    clsFeatureHandOverRecord record{};
    record.object = first;
    // Vertices 0 and 1 are handed over. The piece holds three points because it also repeats the
    // split vertex (20, 0), where both features will meet.
    record.first = 0;
    record.count = 2;
    record.closed = 0;
    record.second = piece;
    // The notification goes out before the points are removed, while the indexes in the record
    // still match the feature. Reversed, vertex 0 would already mean the old vertex 2 and the
    // references would be moved wrongly.
    first->Notify(NOTIFY_POINTS_HANDED_OVER, &record);
    // The arguments are the first and last index, both included, so two vertices go. The feature's
    // old vertices 2 and 3 become 0 and 1, which the references checked below must follow.
    ASSERT_EQ(first->RemovePoints(0, 1), 0);
    m_pDoc->GetUndoManager().End();

    // Two references at the split point, the piece's continuing its run.
    const std::vector<clsFeaturePointRef>& refs = dim->GetRefs();
    ASSERT_EQ(refs.size(), 6u);
    EXPECT_EQ(refs[0].GetKey(), piece->GetKey());
    EXPECT_EQ(refs[0].GetVertexIndex(), 0);
    EXPECT_EQ(refs[1].GetKey(), piece->GetKey());
    EXPECT_EQ(refs[1].GetVertexIndex(), 2);
    EXPECT_EQ(refs[2].GetKey(), first->GetKey());
    EXPECT_EQ(refs[2].GetVertexIndex(), 0);
    EXPECT_EQ(refs[3].GetKey(), first->GetKey());
    EXPECT_EQ(refs[3].GetVertexIndex(), 1);
    // The references are already right, but the path waits. One geometry notification is due for
    // the whole split, and it comes from EndOperation.
    EXPECT_EQ(Count(log, NOTIFY_GEOMETRY_CHANGED), 0);
    EXPECT_TRUE(dim->IsRebuildPending());

    m_pDoc->EndOperation();
    EXPECT_EQ(Count(log, NOTIFY_GEOMETRY_CHANGED), 1);
    EXPECT_FALSE(dim->IsMarkedDeleted());
    EXPECT_THAT(PointsOf(dim),
                ElementsAreArray({M(0, 0), M(10, 0), M(20, 0), M(30, 0), M(30, 10), M(30, 20)}));
    // One junction where the piece meets the shortened line at (20, 0), and the earlier one at
    // (30, 0).
    EXPECT_EQ(dim->GetJunctions().size(), 2u);
    // The split always recorded the dimension's old state, once.
    const clsUndoTransaction* transaction = m_pDoc->GetUndoManager().GetNewest();
    ASSERT_NE(transaction, nullptr);
    std::int32_t copies = 0;
    for (std::int32_t i = 0; i < transaction->GetCount(); ++i) {
        // A transaction can hold changes of several types, so the cast may give null; such entries
        // count as 0. Handing over and removing both touch the dimension, yet its earlier state
        // may be stored only once.
        const auto* change = dynamic_cast<const clsFeatureChangeUndo*>(transaction->GetAt(i));
        copies += change && change->GetCopy()->GetKey() == dim->GetKey() ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(ChainTest, SetNodesOnlyReports) {
    clsNetworkDimension* dim = Chain();
    const std::vector<clsDPoint> before = PointsOf(dim);
    // The expected message has to be queued before the call. A pending count of 0 afterwards shows
    // that it really was prompted.
    scriptedPrompter().expect(ui::IDOK, "clsNetworkDimension::SetNodes() NIY");
    dim->SetNodes();
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
    EXPECT_EQ(PointsOf(dim), before);
}

TEST_F(ChainTest, ACopyIsAChainOfTheSameReferences) {
    clsNetworkDimension* dim = Chain();
    // The copy is not given to Held, so the unique_ptr has to free it. The class check comes
    // before the static_cast because the cast itself checks nothing.
    std::unique_ptr<clsDrawnObject> copy(dim->Clone());
    ASSERT_EQ(copy->GetClassID(), CLASSID_NETWORK_DIMENSION);
    const auto* chain = static_cast<const clsNetworkDimension*>(copy.get());
    EXPECT_EQ(chain->GetRefCount(), 4);
    EXPECT_EQ(PointsOf(chain), PointsOf(dim));
}

}  // namespace

// ---- Squaring a chain ----

namespace {

// Answers the document's requests of one code, recording the words of each.
struct RequestAnswer {
    std::int32_t request;
    bool allow;
    std::vector<std::vector<std::int32_t>> asked;

    // A static function has no object of its own, so the RequestAnswer arrives as the listener
    // pointer. The code is tested first, because only for a document request may the parameter be
    // read as one. The words are copied, so they outlast the request, and a refusal is given by
    // setting the operation to 0.
    static void Handle(std::int32_t code, void* parameter, void*, void* listener, bool*) {
        auto* self = static_cast<RequestAnswer*>(listener);
        auto* request = static_cast<clsDocumentRequest*>(parameter);
        if (code != NOTIFY_DOCUMENT_REQUEST || request->operation != self->request) return;
        self->asked.push_back(*request->words);
        if (!self->allow) request->operation = 0;
    }
};

// A skewed corner walked over two features, with a fence ending where the first starts and
// a post ending where the second ends.
class ChainSquareTest : public NetworkDimensionTest {
protected:
    void SetUp() override {
        NetworkDimensionTest::SetUp();
        // Slightly off square on purpose, so squaring has something to move. The post touches the
        // chain's end with its middle vertex 1; its vertices 0 and 2 lie elsewhere.
        first = Line({M(0, 0), M(10, 0.2), M(10.1, 10)});
        second = Line({M(10.1, 10), M(0, 10.2)});
        fence = Line({M(-5, -5), M(0, 0)});
        post = Line({M(-5, 15), M(0, 10.2), M(-5, 20)});
        before = {PointsOf(first), PointsOf(second), PointsOf(fence), PointsOf(post)};
    }
    clsNetworkDimension* Chain() {
        return Dimension(new clsNetworkDimension(0, {Ref(first, 0), Ref(first, 2), Ref(second, 0), Ref(second, 1)}));
    }
    // Lists the features in the same order as the stored state, so the two compare directly: 0 and
    // 1 are the chain's lines, 2 the fence, 3 the post.
    std::vector<std::vector<clsDPoint>> Now() {
        return {PointsOf(first), PointsOf(second), PointsOf(fence), PointsOf(post)};
    }
    std::int32_t Transactions() { return m_pDoc->GetUndoManager().GetCount(); }

    clsPolyline *first = nullptr, *second = nullptr, *fence = nullptr, *post = nullptr;
    std::vector<std::vector<clsDPoint>> before;
};

}  // namespace

TEST_F(ChainSquareTest, FailuresChangeNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<clsPolyline*, std::int32_t>> refs;
        bool refuse;
        // The number of edit requests shows how far squaring got. A chain without references, or
        // with a one-vertex run, must fail before asking anything; a refusal of the first run must
        // stop it before the second is asked.
        std::size_t asked;
    } cases[] = {
        {"no references", {}, false, 0},
        {"a run of one vertex", {{first, 0}, {first, 2}, {second, 0}}, false, 0},
        {"the first run refused", {{first, 0}, {first, 2}, {second, 0}, {second, 1}}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<clsFeaturePointRef> refs;
        for (const auto& [line, vertex] : c.refs) refs.push_back(Ref(line, vertex));
        clsNetworkDimension dim(0, refs);
        RequestAnswer edits{REQUEST_FEATURE_EDIT, !c.refuse, {}};
        m_pDoc->AddHandler(&edits, &RequestAnswer::Handle);
        EXPECT_EQ(dim.SquareToSelf(0), DIM_ERR_FAILED);
        // The document was given a pointer to a local object, so the handler has to be removed
        // before this pass ends.
        m_pDoc->RemoveHandler(&edits);
        EXPECT_EQ(edits.asked.size(), c.asked);
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(Transactions(), 0);
    }
}

TEST_F(ChainSquareTest, OnOneFeatureItSquaresAsAPlainDimension) {
    // Whole squaring of the end target moves the vertex the path leaves out.
    clsNetworkDimension* dim = Dimension(new clsNetworkDimension(0, {Ref(first, 0), Ref(first, 1)}));
    ASSERT_EQ(dim->SquareToSelf(1), 0);
    // Vertex 2 is not referenced, so its move shows that the whole feature was squared. The undo
    // label also differs from the one a chain over two features leaves.
    EXPECT_NE(PointsOf(first)[2], before[0][2]);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetNewest()->GetLabel(), UNDO_SQUARE_FEATURE);
}

TEST_F(ChainSquareTest, SquaresEveryPathVertexAndTheLinkedEndsItMayMove) {
    for (const bool allowLinked : {true, false}) {
        SCOPED_TRACE(allowLinked ? "linked moves allowed" : "linked moves refused");
        // Empties the list so that the count of one transaction holds in both passes. The Undo at
        // the end of a pass gives the next one the same skewed start.
        m_pDoc->GetUndoManager().ClearTransactions();
        clsNetworkDimension* dim = Chain();
        RequestAnswer edits{REQUEST_FEATURE_EDIT, true, {}};
        RequestAnswer links{REQUEST_LINKED_VERTEX_MOVE, allowLinked, {}};
        m_pDoc->AddHandler(&edits, &RequestAnswer::Handle);
        m_pDoc->AddHandler(&links, &RequestAnswer::Handle);
        CoincidentLinks topology(m_pDoc);
        ASSERT_EQ(dim->SquareToSelf(0), 0);
        m_pDoc->RemoveHandler(&edits);
        m_pDoc->RemoveHandler(&links);

        // One request per run, naming the feature's vertices on the path.
        const std::vector<std::vector<std::int32_t>> runs{{first->GetAreaID(), first->GetID(), 0, 1, 2},
                                                          {second->GetAreaID(), second->GetID(), 0, 1}};
        EXPECT_EQ(edits.asked, runs);
        // The path's corners are right angles now, and the dimension runs through them.
        const std::vector<clsDPoint> path{PointsOf(first)[0], PointsOf(first)[1], PointsOf(first)[2],
                                          PointsOf(second)[1]};
        EXPECT_EQ(PointsOf(second)[0], path[2]);
        for (std::size_t i = 0; i + 2 < path.size(); ++i) {
            const clsDPoint &a = path[i], &b = path[i + 1], &c = path[i + 2];
            // The dot product of two legs is 0 at a right angle. The legs are about 1e7 units
            // long, so 3e10 allows roughly 3e-4 radians. Before squaring, corner 1 gives 10 * 0.1
            // + 0.2 * 9.8 = 2.96 square metres, or 2.96e12, far outside that.
            EXPECT_NEAR((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y), 0.0, 3e10) << "corner " << i + 1;
        }
        EXPECT_THAT(PointsOf(dim), ElementsAreArray(path));
        // Both ends must really have moved; otherwise the fence and post would look the same
        // whether their moves were allowed or refused.
        ASSERT_NE(path[0], before[0][0]);
        ASSERT_NE(path[3], before[1][1]);
        // The fence's and the post's linked vertices follow the ends only when allowed.
        EXPECT_EQ(links.asked.size(), 2u);
        EXPECT_EQ(PointsOf(fence)[1], allowLinked ? path[0] : before[2][1]);
        EXPECT_EQ(PointsOf(post)[1], allowLinked ? path[3] : before[3][1]);
        EXPECT_EQ(PointsOf(post)[0], before[3][0]);

        // One undo step puts every feature back.
        ASSERT_EQ(Transactions(), 1);
        EXPECT_EQ(m_pDoc->GetUndoManager().GetNewest()->GetLabel(), UNDO_PART_SQUARE);
        EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
        EXPECT_EQ(Now(), before);
    }
}
