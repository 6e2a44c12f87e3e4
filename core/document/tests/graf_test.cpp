// The network graph: position and part-range arithmetic, path geometry, junctions and the
// junction set, and the growth rules under each combination of trace rules.
#include "core/document/GRAF.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/tests/network_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"

namespace graftest {
namespace {

using network_testing::NetworkTest;
using network_testing::Num;

// The index cuts the value off towards zero and the fraction keeps the sign, so floor and ceiling
// have to be worked out apart from it: -1.25 splits into index -1 and fraction -0.25, but its
// floor is -2 and its ceiling -1.
TEST(GraphPosition, ArithmeticFollowsTheValue) {
    struct Case {
        double value;
        std::int32_t index;
        double fraction;
        std::int32_t floor, ceil;
    };
    // Every value here is a sum of powers of two, so the split is exact and HasFraction can be
    // checked against a plain comparison with zero.
    const Case cases[] = {
        {2.25, 2, 0.25, 2, 3}, {-1.25, -1, -0.25, -2, -1}, {3.0, 3, 0.0, 3, 3},
        {-2.0, -2, 0.0, -2, -2}, {0.5, 0, 0.5, 0, 1},      {7.75, 7, 0.75, 7, 8},
    };
    for (const Case& c : cases) {
        const clsPathPosition p = clsPathPosition::FromDouble(c.value);
        EXPECT_EQ(p.GetIndex(), c.index) << c.value;
        EXPECT_DOUBLE_EQ(p.GetFraction(), c.fraction) << c.value;
        EXPECT_EQ(p.Floor(), c.floor) << c.value;
        EXPECT_EQ(p.Ceil(), c.ceil) << c.value;
        EXPECT_EQ(p.HasFraction(), c.fraction != 0.0) << c.value;
        EXPECT_DOUBLE_EQ(p.AsDouble(), c.value);
    }
    // A default position is unset, which shows in its index: UNASSIGNED_LONG stands where a vertex
    // number would.
    EXPECT_FALSE(clsPathPosition().IsSet());
    EXPECT_EQ(clsPathPosition().GetIndex(), UNASSIGNED_LONG);
    // Equal: the same index and fractions within 1e-8; the value alone does not decide.
    EXPECT_TRUE(clsPathPosition(2, 0.5).Equal(clsPathPosition(2, 0.5 + 5e-9)));
    EXPECT_FALSE(clsPathPosition(2, 0.5).Equal(clsPathPosition(2, 0.5 + 2e-8)));
    // Both positions have the value 2, but one is written as vertex 2 and the other as the far end
    // of segment 1. Code comparing positions must bring them to one form first; FromDouble gives
    // whole values a zero fraction.
    EXPECT_FALSE(clsPathPosition(2, 0.0).Equal(clsPathPosition(1, 1.0)));
    // The fractions alone would order these two pairs the other way: the values are 1.5 and 1.75
    // here, -1.25 and -1.5 on the next line.
    EXPECT_TRUE(clsPathPosition(1, 0.5) < clsPathPosition(2, -0.25));
    EXPECT_TRUE(clsPathPosition(-1, -0.25) > clsPathPosition(-2, 0.5));
}

// A closed part of n points has n segments, the last running from its last point back to its
// first, so moving by n comes back to the same place. Normalize does this for vertex numbers and
// Wrap for positions with a fraction.
TEST(GraphPartRange, NormalizeWrapAndContainsByWholeCounts) {
    const clsPartRange ring(0, 4, true);    // five points
    const clsPartRange line(0, 4, false);
    const clsPartRange hole(5, 8, true);    // a second ring of four
    const clsPartRange unset;
    struct IndexCase {
        const clsPartRange* range;
        std::int32_t index, normal;
    };
    // Whole counts are added or taken away until the index lies in the part. In the ring of five,
    // -6 becomes -6 + 10 = 4 and 12 becomes 12 - 10 = 2; in the hole, which starts at 5 and has
    // four points, 13 becomes 13 - 8 = 5. An unset range leaves the index alone.
    for (const IndexCase& c : std::vector<IndexCase>{{&ring, -1, 4}, {&ring, 7, 2}, {&ring, 12, 2}, {&ring, -6, 4},
                                                      {&ring, 3, 3}, {&hole, 4, 8}, {&hole, 9, 5}, {&hole, 13, 5},
                                                      {&unset, -7, -7}})
        EXPECT_EQ(c.range->Normalize(c.index), c.normal) << c.index;
    struct ValueCase {
        const clsPartRange* range;
        double value, wrapped;
        bool contained;
    };
    for (const ValueCase& c : std::vector<ValueCase>{{&ring, 7.0, 2.0, false},
                                                      {&ring, -1.25, 3.75, false},
                                                      {&ring, 5.0, 0.0, true},
                                                      {&ring, 4.5, 4.5, true},
                                                      {&ring, 0.0, 0.0, true},
                                                      {&ring, 12.5, 2.5, false},
                                                      {&line, 5.0, 0.0, false},
                                                      {&line, 4.0, 4.0, true},
                                                      {&hole, 4.5, 8.5, false},
                                                      {&hole, 9.0, 5.0, true},
                                                      {&unset, 3.5, 3.5, false}}) {
        EXPECT_DOUBLE_EQ(c.range->Wrap(c.value), c.wrapped) << c.value;
        EXPECT_EQ(c.range->ContainsValue(c.value), c.contained) << c.value;
    }
    EXPECT_EQ(ring.Count(), 5);
    // The upper bound of a closed part is one past its last vertex, to make room for the closing
    // segment; an open part ends at its last vertex.
    EXPECT_EQ(ring.Upper(), 5);
    EXPECT_EQ(line.Upper(), 4);
    EXPECT_EQ(unset.Count(), 0);
    EXPECT_TRUE(unset.IsUnset());
    // The two ranges have the same first and last index, so the closed flag has to take part in
    // the comparison.
    EXPECT_FALSE(ring == line);
    EXPECT_TRUE(ring == clsPartRange(0, 4, true));
}

class GraphPathTest : public NetworkTest {
protected:
    // GetPoints answers a pointer and sets the count; the points are copied so that a test can
    // keep them apart from the path.
    static std::vector<clsDPoint> Points(const clsGraphPath& path) {
        std::int32_t n = 0;
        const clsDPoint* p = path.GetPoints(&n);
        return std::vector<clsDPoint>(p, p + n);
    }
};

// A position is a vertex number plus a fraction of the segment after it. A path takes the point at
// its start, the vertices passed on the way and the point at its end: from 0.5 to 2.5 that is
// halfway along segment 0, vertices 1 and 2, and halfway along segment 2.
TEST_F(GraphPathTest, PointsRunInTravelOrderRoundRingsAndBetweenVertices) {
    clsDrawnObject* zigzag = Line("Z", {M(0, 0), M(10, 0), M(20, 0), M(20, 10), M(30, 10)});
    clsDrawnObject* ring = Line("R", {M(0, 0), M(10, 0), M(10, 10), M(5, 15), M(0, 10)}, true);
    struct Case {
        clsDrawnObject* feature;
        double start, end;
        const char* points;
    };
    // On a ring the end may lie outside the vertex numbers, and its side of the start tells the
    // way round: from 2, a full round of five points ends at 7 going up and at -3 going down. The
    // last case ends at -1.25 + 5 = 3.75, three quarters of the way from (5,15) to (0,10).
    const Case cases[] = {
        {zigzag, 0, 4, "0,0 10,0 20,0 20,10 30,10"},
        {zigzag, 4, 0, "30,10 20,10 20,0 10,0 0,0"},
        {zigzag, 0.5, 2.5, "5,0 10,0 20,0 20,5"},
        {zigzag, 2.5, 0.5, "20,5 20,0 10,0 5,0"},
        {zigzag, 1.25, 1.75, "12.5,0 17.5,0"},
        // Once round the ring from vertex 2: 2, 3, 4, 0, 1, 2.
        {ring, 2, 7, "10,10 5,15 0,10 0,0 10,0 10,10"},
        {ring, 2, -3, "10,10 10,0 0,0 0,10 5,15 10,10"},
        // To a quarter segment back from vertex -1 (4) towards vertex -2 (3).
        {ring, 2, -1.25, "10,10 10,0 0,0 0,10 1.25,11.25"},
    };
    for (const Case& c : cases) {
        clsGraphPath path(c.feature, clsPathPosition::FromDouble(c.start), clsPathPosition::FromDouble(c.end));
        EXPECT_EQ(Metres(Points(path)), c.points) << c.start << ">" << c.end;
    }
}

TEST_F(GraphPathTest, DirectionsLengthAndBoundsFollowTheWayOfTravel) {
    clsDrawnObject* zigzag = Line("Z", {M(0, 0), M(10, 0), M(20, 0), M(20, 10), M(30, 10)});
    clsGraphPath forward(zigzag, clsPathPosition(0, 0.0), clsPathPosition(4, 0.0));
    clsGraphPath backward(zigzag, clsPathPosition(4, 0.0), clsPathPosition(0, 0.0));
    // A direction is that of travel, not of the stored line, so the same first segment is east at
    // the forward path's start and west at the backward path's end.
    EXPECT_EQ(forward.GetStartDirection(), BINARY_ANGLE_EAST);
    EXPECT_EQ(forward.GetEndDirection(), BINARY_ANGLE_EAST);
    EXPECT_EQ(backward.GetStartDirection(), BINARY_ANGLE_WEST);
    EXPECT_EQ(backward.GetEndDirection(), BINARY_ANGLE_WEST);
    // Four segments of 10 m, at a million units to the metre.
    EXPECT_DOUBLE_EQ(forward.GetLength(), 40e6);
    EXPECT_DOUBLE_EQ(backward.GetLength(), forward.GetLength());
    // The expected numbers are the lowest x and y, then width and height, and do not depend on the
    // way of travel.
    ExpectBounds(backward.GetBounds(), 0, 0, 30e6, 10e6);
    // From (20,5) by the vertex (20,10) to (25,10): it leaves northwards, arrives eastwards, and
    // measures 5 m + 5 m.
    clsGraphPath part(zigzag, clsPathPosition(2, 0.5), clsPathPosition(3, 0.5));
    EXPECT_EQ(part.GetStartDirection(), BINARY_ANGLE_NORTH);
    EXPECT_EQ(part.GetEndDirection(), BINARY_ANGLE_EAST);
    EXPECT_DOUBLE_EQ(part.GetLength(), 10e6);
    ExpectBounds(part.GetBounds(), 20e6, 5e6, 5e6, 5e6);

    // A vertex repeating the start: the direction comes from the next distinct point.
    clsDrawnObject* repeat = Line("D", {M(0, 0), M(0, 0), M(0, 10), M(0, 10)});
    EXPECT_EQ(clsGraphPath(repeat, clsPathPosition(0, 0.0), clsPathPosition(3, 0.0)).GetStartDirection(),
              BINARY_ANGLE_NORTH);
    // The end direction likewise looks back past the repeated last vertex, to (0,0). Taking the
    // two last vertices as they are would give a segment of no length and no angle.
    EXPECT_EQ(clsGraphPath(repeat, clsPathPosition(0, 0.0), clsPathPosition(3, 0.0)).GetEndDirection(),
              BINARY_ANGLE_NORTH);
    EXPECT_EQ(clsGraphPath(repeat, clsPathPosition(3, 0.0), clsPathPosition(0, 0.0)).GetStartDirection(),
              BINARY_ANGLE_SOUTH);
}

// A stub is a path whose end equals its start by the tolerance of clsPathPosition. The growth
// rules leave one where a path collapses onto a terminal junction, so the geometry methods must
// give an answer for it.
TEST_F(GraphPathTest, AStubHasNoDirectionLengthOrPointsToAppend) {
    clsDrawnObject* line = Line("L", {M(0, 0), M(10, 0)});
    // Start and end within 1e-8 of one another.
    clsGraphPath stub(line, clsPathPosition(0, 0.5), clsPathPosition(0, 0.5 + 5e-9));
    ASSERT_TRUE(stub.IsStub());
    // Zero is an angle too, the one at which the arc test below starts in the east, so IsStub and
    // not the direction tells a stub from a real path.
    EXPECT_EQ(stub.GetStartDirection(), 0);
    EXPECT_EQ(stub.GetEndDirection(), 0);
    EXPECT_EQ(stub.GetLength(), 0.0);
    // The bounds sit at the stub's point, halfway along the line, and are one unit wide and high
    // instead of empty.
    ExpectBounds(stub.GetBounds(), 5e6, 0, 1, 1);
    clsPointListHolder route;
    stub.AppendPointsTo(&route, false);
    // The list is made even though nothing goes into it, so the holder has an empty list here and
    // not a null one.
    ASSERT_NE(route.GetList(), nullptr);
    EXPECT_EQ(route.GetList()->GetCount(), 0);
}

// Paths that follow one another share a junction, so the end of the first is also the start of the
// second. With skipping, (10,0) goes in once; the very first point is still written, as the route
// has nothing before it.
TEST_F(GraphPathTest, AppendingSkipsTheSharedPointOnlyWhenAsked) {
    clsDrawnObject* line = Line("L", {M(0, 0), M(10, 0), M(20, 0)});
    clsGraphPath first(line, clsPathPosition(0, 0.0), clsPathPosition(1, 0.0));
    clsGraphPath second(line, clsPathPosition(1, 0.0), clsPathPosition(2, 0.0));
    for (const bool skip : {false, true}) {
        clsPointListHolder route;
        first.AppendPointsTo(&route, skip);
        second.AppendPointsTo(&route, skip);
        EXPECT_EQ(Metres(route.GetList()), skip ? "0,0 10,0 20,0" : "0,0 10,0 10,0 20,0");
    }
}

// An arc has positions like a line, but the path takes the points of the curve itself and turns
// them round when it runs from the last index to the first.
TEST_F(GraphPathTest, AnArcAppendsItsWholeGeometryInTravelOrderAndKeepsItsOwnBounds) {
    auto* arc = Held(new clsCircularArc(0, M(0, 0), 10e6, 0, BINARY_ANGLE_NORTH));
    ASSERT_GE(arc->GetCount(), 2);
    const auto last = arc->GetCount() - 1;
    for (const bool reversed : {false, true}) {
        clsGraphPath path(arc, clsPathPosition(reversed ? last : 0, 0.0), clsPathPosition(reversed ? 0 : last, 0.0));
        clsPointListHolder route;
        path.AppendPointsTo(&route, false);
        const std::vector<clsDPoint> points = PointsOf(route.GetList());
        // More than the two ends must come out, or the route would cut straight across the curve.
        ASSERT_GE(points.size(), 3u);
        const clsDPoint east = M(10, 0), north = M(0, 10);
        // A quarter circle of 10 m about the origin, from east to north. The ends are compared to
        // within 1000 units, a millimetre.
        EXPECT_TRUE(NearPoint(points.front(), reversed ? north : east, 1000)) << reversed;
        EXPECT_TRUE(NearPoint(points.back(), reversed ? east : north, 1000)) << reversed;
        Rectangle own;
        arc->GetBounds(&own);
        ExpectSameRect(path.GetBounds(), own);
    }
}

// Each path holds one reference to its feature and gives it back when destroyed. The IDs go on
// rising when a new graph is made, so an ID from one graph does not turn up again in the next.
TEST_F(GraphPathTest, PathsHoldTheirFeatureAndTakeRisingIDsAcrossGraphs) {
    clsDrawnObject* line = Line("L", {M(0, 0), M(10, 0)});
    // The count before any walk; the checks below are relative to it, since the document and the
    // test hold references of their own.
    const std::int32_t held = line->GetRefCount();
    std::int32_t lastPath = 0, lastJunction = 0;
    // The second round has a new graph but keeps the last IDs of the first, which is what shows
    // that numbering does not begin again with each graph.
    for (int round = 0; round < 2; ++round) {
        clsTraverse walk(trfDefault);
        ASSERT_TRUE(walk.StartAt(M(0, 0)));
        EXPECT_EQ(line->GetRefCount(), held + 1);
        const clsGraphPath* path = walk.GetRootJunction()->NextPath(nullptr);
        EXPECT_GT(path->GetID(), lastPath);
        EXPECT_GT(walk.GetRootJunction()->GetID(), lastJunction);
        lastPath = path->GetID();
        lastJunction = walk.GetRootJunction()->GetID();
        // The copy describes the same stretch of the same feature but is a path of its own, with a
        // new ID and a second reference to the line.
        const std::unique_ptr<clsGraphPath> copy = path->Copy();
        EXPECT_GT(copy->GetID(), lastPath);
        EXPECT_EQ(DescribePath(copy.get()), DescribePath(path));
        EXPECT_EQ(line->GetRefCount(), held + 2);
    }
    // Copy and walk go at the end of each round, so a reference left behind by either would show
    // here.
    EXPECT_EQ(line->GetRefCount(), held);
}

// ---- Junctions and the junction set ----

TEST_F(GraphPathTest, JunctionChainsCountAndFindTheirPaths) {
    clsDrawnObject* line = Line("L", {M(0, 0), M(10, 0)});
    clsGraphJunction junction(M(0, 0));
    // Terminal means having no paths to leave by; it changes as soon as one is added.
    EXPECT_TRUE(junction.IsTerminal());
    // The paths are handed over to the junction by AddPath, so the test does not delete them.
    auto* a = new clsGraphPath(line, clsPathPosition(0, 0.0), clsPathPosition(1, 0.0));
    auto* b = new clsGraphPath(line, clsPathPosition(0, 0.0), clsPathPosition(0, 0.0));
    auto* c = new clsGraphPath(line, clsPathPosition(1, 0.0), clsPathPosition(0, 0.0));
    junction.AddPath(a);
    junction.AddPath(b);
    junction.AddPath(c);
    c->SetTraversed(true);
    // New paths go to the head of the chain, so they come back newest first: c, b, a, then null.
    // Passing null asks for the head.
    EXPECT_EQ(junction.NextPath(nullptr), c);
    EXPECT_EQ(junction.NextPath(c), b);
    EXPECT_EQ(junction.NextPath(a), nullptr);
    EXPECT_EQ(junction.GetPathCount(), 3);
    // The traversed c drops out, while the stub b still counts: stubs are paths like others to
    // this count and have a separate one of their own.
    EXPECT_EQ(junction.GetUntraversedPathCount(), 2);
    EXPECT_EQ(junction.GetStubPathCount(), 1);
    EXPECT_EQ(junction.FindPath(b->GetID()), b);
    EXPECT_EQ(junction.FindPath(-5), nullptr);
    EXPECT_TRUE(junction.HasPath(a));
    // It has the feature and positions of a but was not added here; membership goes by the path
    // itself and not by what it describes.
    clsGraphPath stranger(line, clsPathPosition(0, 0.0), clsPathPosition(1, 0.0));
    EXPECT_FALSE(junction.HasPath(&stranger));
    EXPECT_FALSE(junction.HasPath(nullptr));
}

// A junction is found by its node and by whether it is terminal. Both a terminal junction and one
// with paths can therefore stand at one node, and a junction that gains its first path has to be
// found under its new key.
TEST_F(GraphPathTest, TheSetKeepsEveryJunctionFindableByItsCurrentKey) {
    clsDrawnObject* line = Line("L", {M(0, 0), M(10, 0)});
    clsGraph graph(trfClean);
    bool existed = true;
    // The point is 0.4 mm off the axis and is rounded before it becomes the node. Without that,
    // two taps or line ends a hair apart would make separate junctions.
    clsGraphJunction* j = graph.GetOrCreateJunction(M(0, 0.0004), false, &existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(j->GetNode().y, 0.0);  // rounded to its precision
    // Without paths it is terminal, and found as such.
    EXPECT_EQ(graph.FindJunction(M(0, 0), true), j);
    EXPECT_EQ(graph.FindJunction(M(0, 0), false), nullptr);
    // The first path ends the junction's terminal state, so the lookup that found it a moment ago
    // must now fail and the opposite one succeed. A set that kept it under the old key would lose
    // it.
    j->AddPath(new clsGraphPath(line, clsPathPosition(0, 0.0), clsPathPosition(1, 0.0)));
    EXPECT_EQ(graph.FindJunction(M(0, 0), false), j);
    EXPECT_EQ(graph.FindJunction(M(0, 0), true), nullptr);
    // A terminal junction beside it at the same node.
    clsGraphJunction* t = graph.GetOrCreateJunction(M(0, 0), true, &existed);
    EXPECT_FALSE(existed);
    EXPECT_NE(t, j);
    EXPECT_EQ(graph.GetOrCreateJunction(M(0, 0), true, &existed), t);
    EXPECT_TRUE(existed);
    // With both kinds at the node, the flag decides which is returned, and no third junction is
    // made.
    EXPECT_EQ(graph.GetOrCreateJunction(M(0, 0), false), j);
    EXPECT_EQ(graph.FindJunctionByID(t->GetID()), t);
    EXPECT_EQ(graph.FindJunctionByID(j->GetID()), j);
    EXPECT_EQ(graph.FindJunctionByID(-1), nullptr);
    EXPECT_EQ(graph.GetJunctionCount(), 2);

    graph.AddStopPoint(M(5, 5));
    // Only 0.2 mm from the point before, so it counts as the same stop point and is not added
    // again.
    graph.AddStopPoint(M(5, 5.0002));
    graph.AddStopPoint(M(6, 5));
    EXPECT_EQ(Metres(graph.GetStopPoints()), "5,5 6,5");

    j->NextPath(nullptr)->SetTraversed(true);
    // Clearing the marks leaves junctions and paths in place; j is still used on the next line.
    graph.ResetTraversed();
    EXPECT_FALSE(j->NextPath(nullptr)->IsTraversed());
}

// Three of the rules each turn on one flag of the node query, and the flags combine. trfDefault
// and trfSelfIsect add none.
TEST(GraphRules, NodeQueryFlagsFollowTheTraceRules) {
    struct Case {
        std::uint16_t rules, flags;
    };
    for (const Case& c : {Case{trfDefault, 0}, Case{trfTX, GRAPHQ_ALONG_LINE}, Case{trfClean, GRAPHQ_AT_VERTEX},
                          Case{trfSelfIsect, 0}, Case{trfVirtual, GRAPHQ_SEGMENT_HITS},
                          Case{trfTX | trfClean | trfSelfIsect | trfVirtual,
                               GRAPHQ_ALONG_LINE | GRAPHQ_AT_VERTEX | GRAPHQ_SEGMENT_HITS}}) {
        clsGraph graph(0);
        graph.SetTraceRules(c.rules);
        EXPECT_EQ(graph.GetTraceRules(), c.rules);
        EXPECT_EQ(graph.GetNodeQueryFlags(), c.flags) << c.rules;
    }
    clsTraverse walk(trfTX);
    // The constructors of clsTraverse and clsNetworkTrace add trfClean to the graph's rules,
    // without which it grows no junctions; the trace still reports just the rules it was given.
    EXPECT_EQ(walk.GetGraph().GetTraceRules(), trfTX | trfClean);
    clsNetworkTrace trace(trfVirtual);
    EXPECT_EQ(trace.GetTraceRules(), trfVirtual);
    EXPECT_EQ(trace.GetGraph().GetTraceRules(), trfVirtual | trfClean);
    // Setting the rules later passes them to the graph exactly as given. Code that needs junctions
    // after such a call has to include trfClean itself.
    trace.SetTraceRules(trfTX);
    EXPECT_EQ(trace.GetTraceRules(), trfTX);
    EXPECT_EQ(trace.GetGraph().GetTraceRules(), trfTX);
}

// ---- Growth ----

// L1 (0,0)-(10,0)-(20,0) with L2 ending on its middle vertex from (10,10); X crossing L1's
// first segment at (5,0); the ring R; G, whose two ends meet at (50,0).
class GraphGrowth : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        Line("L1", {M(0, 0), M(10, 0), M(20, 0)});
        Line("L2", {M(10, 0), M(10, 10)});
        Line("X", {M(5, -5), M(5, 5)});
        Line("R", {M(30, 0), M(40, 0), M(40, 10), M(30, 10)}, true);
        Line("G", {M(50, 0), M(60, 0), M(60, 10), M(50, 0)});
    }
    // The graph lives only for this call, so each case grows its junction from nothing and gets
    // back a text instead of a pointer.
    std::string JunctionWith(std::uint16_t rules, const clsDPoint& at) {
        clsGraph graph(rules);
        graph.SetTolerance(15 * at.GetPrecisionStep());
        return Describe(graph.JunctionAt(at));
    }
};

// Paths read as feature, start position and end position. At this stage each runs to the end of
// its feature, or once round a ring, even where another feature crosses on the way; it is cut
// short only when walked.
TEST_F(GraphGrowth, JunctionsAndTheirPathsUnderEachCombinationOfRules) {
    constexpr std::uint16_t C = trfClean, T = trfClean | trfTX, V = trfClean | trfVirtual,
                            TV = trfClean | trfTX | trfVirtual;
    struct Case {
        const char* where;
        clsDPoint at;
        std::uint16_t rules;
        const char* paths;
    };
    // The point (5,0) is halfway along the first segment of both X and L1, hence 0.5. The ring has
    // four points, so a round from vertex 2 ends at 2 - 4 = -2 or 2 + 4 = 6. G is an open line
    // whose vertices 0 and 3 coincide, so its two paths go from one end index to the other.
    const Case cases[] = {
        // An end of a line: one path to its other end, whatever the rules.
        {"line end", M(0, 0), C, "L1 0>2"},
        {"line end", M(0, 0), T, "L1 0>2"},
        {"line end", M(0, 0), V, "L1 0>2"},
        {"line end", M(0, 0), TV, "L1 0>2"},
        // Inside L1 at a vertex, where L2 ends: L1 counts with trfTX, or along a segment.
        {"vertex", M(10, 0), C, "L2 0>1"},
        {"vertex", M(10, 0), T, "L2 0>1, L1 1>2, L1 1>0"},
        {"vertex", M(10, 0), V, "L2 0>1, L1 1>2, L1 1>0"},
        {"vertex", M(10, 0), TV, "L2 0>1, L1 1>2, L1 1>0"},
        // Along segments only, where X crosses L1.
        {"crossing", M(5, 0), C, "none"},
        {"crossing", M(5, 0), T, "none"},
        {"crossing", M(5, 0), V, "X 0.5>1, X 0.5>0, L1 0.5>2, L1 0.5>0"},
        {"crossing", M(5, 0), TV, "X 0.5>1, X 0.5>0, L1 0.5>2, L1 0.5>0"},
        // A ring: no ends; once round it each way.
        {"ring", M(40, 10), C, "none"},
        {"ring", M(40, 10), T, "R 2>-2, R 2>6"},
        {"ring", M(40, 10), V, "R 2>-2, R 2>6"},
        // Where a line's two ends meet: both ways along it.
        {"ends meet", M(50, 0), C, "G 3>0, G 0>3"},
        {"ends meet", M(50, 0), T, "G 3>0, G 0>3"},
        // Nothing there.
        {"empty", M(70, 70), TV, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JunctionWith(c.rules, c.at), c.paths) << c.where << " rules " << c.rules;
}

TEST_F(GraphGrowth, WithoutCleanThereIsNeverAJunction) {
    // The cast keeps the list to one type: joining two 16-bit values with | gives an int.
    for (const std::uint16_t rules : {trfDefault, trfTX, trfVirtual, std::uint16_t(trfTX | trfVirtual)})
        for (const clsDPoint& at : {M(0, 0), M(10, 0), M(40, 10)}) {
            clsGraph graph(rules);
            graph.SetTolerance(15000);
            EXPECT_EQ(graph.JunctionAt(at), nullptr) << rules;
            // The point still became a stop point.
            EXPECT_EQ(graph.GetStopPoints()->CountOccurrences(at), 1);
        }
}

// A line crossed in its middle: M runs through L's vertex (10,0), and L has a further vertex
// at (5,0) where a stop point may lie.
class CrossedLine : public NetworkTest {
protected:
    // On L the vertex at (5,0) is number 1 and the crossing is number 2; on M the crossing is
    // number 1.
    void SetUp() override {
        NetworkTest::SetUp();
        Line("L", {M(0, 0), M(5, 0), M(10, 0), M(20, 0)});
        Line("M", {M(10, -10), M(10, 0), M(10, 10)});
    }
};

TEST_F(CrossedLine, APathRunsToWhereFeaturesMeetOrToTheNearestStopPoint) {
    struct Case {
        const char* name;
        std::uint16_t rules;
        bool stopAtFive;
        const char* arrival;  // the path taken, after its trace
        const char* next;     // the junction it led to
    };
    // In the second case L is cut at 2, and the junction there offers M both ways but of L only
    // the part ahead. With a stop point at (5,0) the nearer place wins, and the rest runs from 1
    // to the line's end, not yet cut at the crossing.
    const Case cases[] = {
        // Without trfTX the crossing is no node: end to end.
        {"clean", trfDefault, false, "L 0>3", "terminal"},
        {"tx", trfTX, false, "L 0>2", "M 1>2, M 1>0, L 2>3"},
        // A stop point nearer than the crossing ends the path; the rest of the line goes on.
        {"clean, stop", trfDefault, true, "L 0>1", "L 1>3"},
        {"tx, stop", trfTX, true, "L 0>1", "L 1>3"},
        {"virtual, stop", trfVirtual, true, "L 0>1", "L 1>3"},
    };
    for (const Case& c : cases) {
        clsTraverse walk(c.rules);
        // Stop points must be in the graph before the walk steps, since the step is what shortens
        // the path.
        if (c.stopAtFive) walk.GetGraph().AddStopPoint(M(5, 0));
        // A stop point at the start itself never ends a path: StartAt adds one there.
        ASSERT_TRUE(walk.StartAt(M(0, 0))) << c.name;
        // Still the whole line in all cases: ends are settled on traversal, not when the junction
        // is grown.
        ASSERT_EQ(Describe(walk.GetRootJunction()), "L 0>3") << c.name;
        walk.Traverse();
        EXPECT_EQ(DescribePath(walk.GetArrivalPath()), c.arrival) << c.name;
        EXPECT_EQ(Describe(walk.GetCurrentJunction()), c.next) << c.name;
        // The vertex (5,0) shows up in the route even where it is no stop point, because a route
        // carries the geometry and not only its junctions.
        EXPECT_EQ(Metres(walk.RouteFromPoints(walk.GetRootJunction(), true)->GetList()),
                  c.stopAtFive ? "0,0 5,0" : (c.rules & trfTX) ? "0,0 5,0 10,0" : "0,0 5,0 10,0 20,0")
            << c.name;
    }
}

// Two lines between a and b: S straight, B bent.
class TwoWays : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        s = Line("S", {M(0, 0), M(10, 0)});
        b = Line("B", {M(0, 0), M(5, 5), M(10, 0)});
    }
    // Picks a path by its feature, so the tests do not depend on the order in which the junction
    // chains them; null when none runs on that feature.
    clsGraphPath* PathOn(const clsGraphJunction* j, const clsDrawnObject* feature) {
        for (clsGraphPath* p = j->NextPath(nullptr); p; p = j->NextPath(p))
            if (p->GetFeature() == feature) return p;
        return nullptr;
    }
    clsDrawnObject* s = nullptr;
    clsDrawnObject* b = nullptr;
};

TEST_F(TwoWays, ArrivingAtAKnownJunctionLeadsToATerminalOneThere) {
    clsTraverse walk(trfDefault);
    ASSERT_TRUE(walk.StartAt(M(0, 0)));
    clsGraphJunction* root = walk.GetRootJunction();
    // The junction at b does not offer S back again, only the other line.
    EXPECT_EQ(walk.Step(PathOn(root, s)), TRAVERSE_STEPPED);
    clsGraphJunction* atB = walk.GetCurrentJunction();
    EXPECT_EQ(Describe(atB), "B 2>0");
    // Back at a: the root is known, so the walk ends at a terminal junction of its own.
    EXPECT_EQ(walk.Step(PathOn(atB, b)), TRAVERSE_LOOP_CLOSED);
    clsGraphJunction* closing = walk.GetCurrentJunction();
    EXPECT_NE(closing, root);
    EXPECT_TRUE(closing->IsTerminal());
    EXPECT_TRUE(closing->GetNode() == root->GetNode());
    EXPECT_EQ(walk.GetGraph().FindJunction(M(0, 0), true), closing);

    // From a again along B: b is known and a has a terminal junction, so the path collapses
    // to a stub leading there.
    walk.Reset();
    clsGraphPath* around = PathOn(root, b);
    EXPECT_EQ(walk.Step(around), TRAVERSE_TERMINAL);
    EXPECT_TRUE(around->IsStub());
    EXPECT_EQ(walk.GetCurrentJunction(), closing);
    // One arrival is the path along B from the other junction, the second is the new stub.
    EXPECT_EQ(closing->GetArrivalCount(), 2);
    // Going back along the stub leaves the terminal junction to the path that still leads
    // there (it would otherwise point at a destroyed one).
    EXPECT_EQ(walk.Backtrack(), TRAVERSE_AT_ROOT);
    EXPECT_EQ(walk.GetGraph().FindJunction(M(0, 0), true), closing);
    EXPECT_EQ(closing->GetArrivalCount(), 1);
    walk.Reset();
    // Reset went back to the root but kept the graph, so the same steps meet the same junction
    // objects again and do not grow new ones.
    EXPECT_EQ(walk.Step(PathOn(root, s)), TRAVERSE_STEPPED);
    EXPECT_EQ(walk.GetCurrentJunction(), atB);
    EXPECT_EQ(walk.Step(PathOn(atB, b)), TRAVERSE_LOOP_CLOSED);
    EXPECT_EQ(walk.GetCurrentJunction(), closing);
    // Untracing from the root takes everything beyond it.
    walk.Reset();
    walk.GetGraph().Untrace(PathOn(root, s));
    // Both junctions beyond S are gone and the root alone is left. The peak count keeps the
    // earlier height of three: root, far end and closing junction.
    EXPECT_EQ(walk.GetGraph().GetJunctionCount(), 1);
    EXPECT_EQ(walk.GetGraph().GetPeakJunctionCount(), 3);
    EXPECT_EQ(walk.GetGraph().FindJunction(M(0, 0), true), nullptr);
}

TEST_F(TwoWays, ArrivingAlongARingLeavesTheRestOfItAsOnePath) {
    Line("R", {M(20, 0), M(30, 0), M(30, 10), M(20, 10)}, true);
    Line("T", {M(30, 10), M(40, 10)});
    clsTraverse walk(trfTX);
    ASSERT_TRUE(walk.StartAt(M(20, 0)));
    // The path down the indexes comes first in the chain and the one up second, so the nested
    // NextPath calls below pick 0>4, while a plain Traverse takes 0>-4.
    EXPECT_EQ(Describe(walk.GetRootJunction()), "R 0>-4, R 0>4");
    // Along R up its indexes: it meets T at vertex 2, and the ring's rest runs on to 4.
    walk.TraversePath(walk.GetRootJunction()->NextPath(walk.GetRootJunction()->NextPath(nullptr))->GetID());
    EXPECT_EQ(DescribePath(walk.GetArrivalPath()), "R 0>2");
    EXPECT_EQ(Describe(walk.GetCurrentJunction()), "T 0>1, R 2>4");
    // Down its indexes from 0 the same vertex is -2: the rest of the ring is -2 down to -4,
    // wrapped into the part as 2 to 0.
    clsTraverse other(trfTX);
    ASSERT_TRUE(other.StartAt(M(20, 0)));
    other.Traverse();
    EXPECT_EQ(DescribePath(other.GetArrivalPath()), "R 0>-2");
    EXPECT_EQ(Describe(other.GetCurrentJunction()), "T 0>1, R 2>0");
}

// The new end is given as a place within the part, but a path round a ring may run outside those
// numbers, so the end is moved by whole rounds of five until it lies on the path.
TEST_F(GraphPathTest, SetPathEndTakesThePlaceOnTheRingThatLiesOnThePath) {
    clsDrawnObject* ring = Line("R", {M(0, 0), M(10, 0), M(10, 10), M(0, 10), M(-5, 5)}, true);
    clsDrawnObject* line = Line("L", {M(0, 0), M(10, 0), M(20, 0)});
    struct Case {
        clsDrawnObject* feature;
        double start, end, to, result;
    };
    // On 2>7 vertex 1 is passed as 1 + 5 = 6, and on 2>-3 vertex 4 is passed as 4 - 5 = -1. A
    // target at the start itself becomes the far end, 7 or -3, which keeps the full round instead
    // of collapsing it to a stub. On the open line the value stays as given.
    const Case cases[] = {
        {ring, 2, 7, 4, 4},   {ring, 2, 7, 1, 6},  {ring, 2, 7, 2, 7},   {ring, 2, -3, 4, -1},
        {ring, 2, -3, 1, 1},  {ring, 2, -3, 2, -3}, {ring, 2, 7, 0.5, 5.5}, {line, 0, 2, 1, 1},
        {line, 2, 0, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        clsGraphPath path(c.feature, clsPathPosition::FromDouble(c.start), clsPathPosition::FromDouble(c.end));
        clsGraph::SetPathEnd(clsPathPosition::FromDouble(c.to), &path);
        EXPECT_DOUBLE_EQ(path.GetEndPosition().AsDouble(), c.result) << c.start << ">" << c.end << " at " << c.to;
    }
}

}  // namespace
}  // namespace graftest
