// The traversal of the network: status codes of its steps and going back, turns, the route
// read out as paths, points, a polyline and an NT polygon, and the visual feedback drawn on a
// recording surface under the manual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/GRAF.h"
#include "core/document/tests/network_testing.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/view/SURFACE.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"

namespace graftraversetest {
namespace {

using network_testing::NetworkTest;
using network_testing::RecordingSurface;

// Four lines round the square a (0,0), b (10,0), c (10,10), d (0,10).
class SquareWalk : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        Line("ab", {M(0, 0), M(10, 0)});
        Line("bc", {M(10, 0), M(10, 10)});
        Line("cd", {M(10, 10), M(0, 10)});
        Line("da", {M(0, 10), M(0, 0)});
        owned = std::make_unique<clsTraverse>(trfDefault);
    }
    // The walk goes before the document and its lines.
    void TearDown() override {
        owned.reset();
        NetworkTest::TearDown();
    }
    std::unique_ptr<clsTraverse> owned;
};

TEST_F(SquareWalk, StepsAndBacktracksAnswerTheirCodes) {
    clsTraverse& walk = *owned;
    // Not started: nothing to follow, nothing to go back to.
    EXPECT_EQ(walk.Traverse(), TRAVERSE_NO_PATH_LEFT);
    EXPECT_EQ(walk.Backtrack(), TRAVERSE_NOTHING_TO_BACKTRACK);
    EXPECT_FALSE(walk.StartAt(M(5, 5)));
    EXPECT_EQ(walk.GetRootJunction(), nullptr);

    ASSERT_TRUE(walk.StartAt(M(0, 0)));
    clsGraphJunction* root = walk.GetRootJunction();
    EXPECT_EQ(walk.GetCurrentJunction(), root);
    EXPECT_EQ(Describe(root), "da 1>0, ab 0>1");
    EXPECT_EQ(walk.Backtrack(), TRAVERSE_NOTHING_TO_BACKTRACK);

    // A path of no junction of the walk, and an ID of none.
    clsGraphPath stranger(root->NextPath(nullptr)->GetFeature(), clsPathPosition(0, 0.0), clsPathPosition(1, 0.0));
    EXPECT_EQ(walk.Step(&stranger), TRAVERSE_NOT_A_PATH);
    EXPECT_EQ(walk.TraversePath(-1), TRAVERSE_NOT_A_PATH);
    EXPECT_EQ(walk.GetStepCount(), 0);

    // One step and back: at the root again, the path taken stays traversed.
    EXPECT_EQ(walk.Traverse(), TRAVERSE_STEPPED);
    EXPECT_EQ(walk.GetStepCount(), 1);
    EXPECT_EQ(walk.Backtrack(), TRAVERSE_AT_ROOT);
    EXPECT_EQ(walk.GetCurrentJunction(), root);
    EXPECT_EQ(walk.GetArrivalPath(), nullptr);
    EXPECT_EQ(root->GetUntraversedPathCount(), 1);
    const std::int32_t junctions = walk.GetGraph().GetJunctionCount();
    EXPECT_EQ(junctions, 1);

    // Round the square along the other path: back at a's node along a path, closing a loop.
    EXPECT_EQ(walk.Traverse(), TRAVERSE_STEPPED);
    EXPECT_EQ(walk.Traverse(), TRAVERSE_STEPPED);
    EXPECT_EQ(walk.Traverse(), TRAVERSE_STEPPED);
    EXPECT_EQ(walk.Traverse(), TRAVERSE_LOOP_CLOSED);
    EXPECT_TRUE(walk.GetCurrentJunction()->IsTerminal());
    EXPECT_EQ(walk.Traverse(), TRAVERSE_NO_PATH_LEFT);
    EXPECT_EQ(walk.Backtrack(), TRAVERSE_STEPPED);
    // Every path of the root traversed.
    while (walk.Backtrack() != TRAVERSE_AT_ROOT) {
    }
    EXPECT_EQ(walk.Traverse(), TRAVERSE_NO_PATH_LEFT);

    // Reset keeps the graph, clears the flags.
    walk.Traverse();
    const std::int32_t grown = walk.GetGraph().GetJunctionCount();
    walk.Reset();
    EXPECT_EQ(walk.GetStepCount(), 0);
    EXPECT_EQ(walk.GetCurrentJunction(), root);
    EXPECT_EQ(root->GetUntraversedPathCount(), 2);
    EXPECT_EQ(walk.GetGraph().GetJunctionCount(), grown);
}

TEST_F(SquareWalk, TheRouteIsWhatWasFollowedAfterLeavingAJunction) {
    clsTraverse& walk = *owned;
    ASSERT_TRUE(walk.StartAt(M(0, 0)));
    clsGraphJunction* a = walk.GetRootJunction();
    walk.Step(a->NextPath(a->NextPath(nullptr)));  // ab
    clsGraphJunction* b = walk.GetCurrentJunction();
    walk.Traverse();
    clsGraphJunction* c = walk.GetCurrentJunction();
    walk.Traverse();
    clsGraphJunction* d = walk.GetCurrentJunction();

    // From the current junction, or one off the walk: no route.
    EXPECT_EQ(walk.RouteFromPoints(d, false), nullptr);
    EXPECT_TRUE(walk.GetRoute(d, false).empty());
    EXPECT_EQ(walk.RouteToPolyline(d, false), nullptr);
    clsGraphJunction stranger(M(50, 50));
    EXPECT_EQ(walk.RouteFromPoints(&stranger, false), nullptr);
    EXPECT_EQ(walk.RouteFromPoints(nullptr, false), nullptr);

    // From the junction one step back: exactly the arrival path.
    const auto last = walk.GetRoute(c, false);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(DescribePath(last[0].get()), DescribePath(walk.GetArrivalPath()));
    EXPECT_NE(last[0]->GetID(), walk.GetArrivalPath()->GetID());
    EXPECT_EQ(Metres(walk.RouteFromPoints(c, false)->GetList()), "10,10 0,10");

    EXPECT_EQ(Metres(walk.RouteFromPoints(a, false)->GetList()), "0,0 10,0 10,0 10,10 10,10 0,10");
    EXPECT_EQ(Metres(walk.RouteFromPoints(b, true)->GetList()), "10,0 10,10 0,10");
    const std::unique_ptr<clsPolyline> line = walk.RouteToPolyline(a, true);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetID(), 0);
    EXPECT_TRUE(line->IsClosed());
    EXPECT_EQ(Metres(PointsOf(line.get())), "0,0 10,0 10,10 0,10");

    walk.Traverse();
    const std::unique_ptr<clsNTPolygon> polygon = walk.RouteToNTPolygon();
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetID(), 0);
    ASSERT_EQ(polygon->GetRingCount(), 1);
    EXPECT_EQ(polygon->GetRing(0).first, 0);
    EXPECT_EQ(polygon->GetRing(0).count, 5);
    EXPECT_EQ(Metres(PointsOf(polygon.get())), "0,0 10,0 10,10 0,10 0,0");

    // What was handed out outlives the walk.
    auto route = walk.GetRoute(a, true);
    walk.Reset();
    walk.GetGraph().Untrace(a->NextPath(a->NextPath(nullptr)));
    ASSERT_EQ(route.size(), 4u);
    EXPECT_EQ(DescribePath(route[3].get()), "da 0>1");
    EXPECT_DOUBLE_EQ(route[3]->GetLength(), 10e6);
}

TEST_F(NetworkTest, GetRouteMergesPathsThatContinueAlongOneFeature) {
    Line("L", {M(0, 0), M(10, 0), M(20, 0)});
    Line("M", {M(10, -10), M(10, 0), M(10, 10)});
    clsTraverse walk(trfTX);
    ASSERT_TRUE(walk.StartAt(M(0, 0)));
    walk.Traverse();
    EXPECT_EQ(Describe(walk.GetCurrentJunction()), "M 1>2, M 1>0, L 1>2");
    const clsGraphJunction* j = walk.GetCurrentJunction();
    walk.Step(j->NextPath(j->NextPath(j->NextPath(nullptr))));
    std::string kept, merged;
    for (const auto& p : walk.GetRoute(walk.GetRootJunction(), false)) kept += DescribePath(p.get()) + "; ";
    for (const auto& p : walk.GetRoute(walk.GetRootJunction(), true)) merged += DescribePath(p.get()) + "; ";
    EXPECT_EQ(kept, "L 0>1; L 1>2; ");
    EXPECT_EQ(merged, "L 0>2; ");
}

// Arms from the origin to the east, north, west and south; at the east arm's end a line on
// north and one on south.
class StarWalk : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        Line("E", {M(0, 0), M(10, 0)});
        Line("N", {M(0, 0), M(0, 10)});
        Line("W", {M(0, 0), M(-10, 0)});
        Line("S", {M(0, 0), M(0, -10)});
        Line("EN", {M(10, 0), M(10, 10)});
        Line("ES", {M(10, 0), M(10, -10)});
        owned = std::make_unique<clsTraverse>(trfDefault);
    }
    void TearDown() override {
        owned.reset();
        NetworkTest::TearDown();
    }
    std::string Taken() const { return NameOf(owned->GetArrivalPath()->GetFeature()); }
    std::unique_ptr<clsTraverse> owned;
};

TEST_F(StarWalk, TurnsAreMeasuredFromTheDirectionGiven) {
    clsTraverse& walk = *owned;
    ASSERT_TRUE(walk.StartAt(M(0, 0)));
    struct Case {
        BinaryAngle direction;
        const char *left, *right;
    };
    // Going back the way one came is taken last: south, heading north, is neither's choice.
    for (const Case& c : {Case{BINARY_ANGLE_EAST, "N", "S"}, Case{BINARY_ANGLE_NORTH, "W", "E"},
                          Case{BINARY_ANGLE_SOUTH, "E", "W"}, Case{BINARY_ANGLE_WEST, "S", "N"}}) {
        walk.Reset();
        walk.TraverseLeftRelative(c.direction, nullptr);
        EXPECT_EQ(Taken(), c.left) << c.direction;
        walk.Reset();
        walk.TraverseRightRelative(c.direction, nullptr);
        EXPECT_EQ(Taken(), c.right) << c.direction;
    }
    // At the root the walk heads east.
    walk.Reset();
    walk.TraverseLeft();
    EXPECT_EQ(Taken(), "N");
    walk.Reset();
    walk.TraverseRight();
    EXPECT_EQ(Taken(), "S");
    // After arriving eastwards at the east arm's end: left is north.
    walk.Reset();
    EXPECT_EQ(walk.TraverseLeftRelative(BINARY_ANGLE_SOUTH, nullptr), TRAVERSE_STEPPED);
    ASSERT_EQ(Taken(), "E");
    EXPECT_EQ(walk.TraverseLeft(), TRAVERSE_TERMINAL);
    EXPECT_EQ(Taken(), "EN");
    walk.Backtrack();
    walk.TraverseRight();
    EXPECT_EQ(Taken(), "ES");
    // A reversal when nothing else is left.
    walk.Reset();
    for (clsGraphPath* p = walk.GetRootJunction()->NextPath(nullptr); p; p = walk.GetRootJunction()->NextPath(p))
        p->SetTraversed(NameOf(p->GetFeature()) != "W");
    walk.TraverseLeft();
    EXPECT_EQ(Taken(), "W");
    EXPECT_EQ(walk.Backtrack(), TRAVERSE_AT_ROOT);
    EXPECT_EQ(walk.TraverseLeft(), TRAVERSE_NO_PATH_LEFT);
    EXPECT_EQ(walk.TraverseRight(), TRAVERSE_NO_PATH_LEFT);
}

TEST_F(NetworkTest, EqualTurnsKeepTheFirstPathUnlessTheReferenceNamesAnother) {
    Line("A", {M(0, 0), M(10, 0), M(20, 5)});
    Line("B", {M(0, 0), M(10, 0), M(20, -5)});
    clsTraverse walk(trfDefault);
    ASSERT_TRUE(walk.StartAt(M(0, 0)));
    clsGraphJunction* root = walk.GetRootJunction();
    ASSERT_EQ(Describe(root), "B 0>2, A 0>2");
    const clsGraphPath* second = root->NextPath(root->NextPath(nullptr));
    for (const bool left : {true, false}) {
        for (const clsGraphPath* reference : {static_cast<const clsGraphPath*>(nullptr), second}) {
            walk.Reset();
            left ? walk.TraverseLeftRelative(0, reference) : walk.TraverseRightRelative(0, reference);
            EXPECT_EQ(NameOf(walk.GetArrivalPath()->GetFeature()), reference ? "A" : "B") << left;
        }
    }
}

// ---- Visual feedback ----

class TraverseFeedback : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        platform::win::MessageLoop::useManualClock(true);
        previous = SetViewSurfaceMaker([this](clsCoreView* v) -> std::unique_ptr<clsViewSurface> {
            EXPECT_EQ(v, &view);
            return std::make_unique<RecordingSurface>(&log);
        });
    }
    void TearDown() override {
        SetViewSurfaceMaker(previous);
        platform::win::MessageLoop::useManualClock(false);
        NetworkTest::TearDown();
    }
    std::string At(std::uint32_t offset, const std::string& what) const {
        return "@" + std::to_string(start + offset) + " " + what;
    }
    std::vector<std::string> log;
    ViewSurfaceMaker previous;
    std::uint32_t start = 0;
};

TEST_F(TraverseFeedback, EachStepIsDrawnTwicePerSegmentWithItsPauses) {
    Line("L", {M(0, 0), M(2, 0), M(2, 3)});
    clsTraverse walk(trfDefault);
    ASSERT_TRUE(walk.StartAt(M(0, 0)));
    EXPECT_FALSE(walk.IsVisualFeedbackOn());
    EXPECT_EQ(walk.GetStepDelay(), 100);
    EXPECT_EQ(walk.GetJunctionDelay(), 150);
    walk.SetVisualFeedback(true, 100, 150);
    start = platform::sys::GetTickCount();
    walk.Traverse();
    const std::vector<std::string> expected = {
        At(0, "pixel widths"),
        At(100, "pen 0 -3 0000ff"), At(100, "line 0,0 2000,0"), At(100, "pen 0 -1 00ffff"), At(100, "line 0,0 2000,0"),
        At(200, "pen 0 -3 0000ff"), At(200, "line 2000,0 2000,3000"), At(200, "pen 0 -1 00ffff"),
        At(200, "line 2000,0 2000,3000"),
        At(300, "pen 0 -1 00ffff"), At(300, "brush 0000ff"), At(300, "marker 2000,3000 5"),
        At(450, "released"),
    };
    EXPECT_EQ(log, expected);

    // Off again: nothing drawn, no time passes.
    log.clear();
    walk.SetVisualFeedback(false, 100, 150);
    walk.Backtrack();
    const std::uint32_t before = platform::sys::GetTickCount();
    walk.Reset();
    walk.Traverse();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(platform::sys::GetTickCount(), before);
}

}  // namespace
}  // namespace graftraversetest
