#include "core/objects/RINGNEST.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Pts = std::vector<std::pair<double, double>>;

std::unique_ptr<clsRingNode> MakeRing(std::int16_t number, const Pts& pts) {
    auto node = std::make_unique<clsRingNode>();
    node->SetRingNumber(number);
    EXPECT_TRUE(node->AllocPoints(static_cast<std::int32_t>(pts.size())));
    for (std::size_t i = 0; i < pts.size(); ++i) node->SetPoint(static_cast<std::int32_t>(i), pts[i].first, pts[i].second);
    return node;
}

Pts Square(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

}  // namespace

TEST(RingNode, InsertPlacesRingsAtTheDeepestContainerAndMovesEarlierOnesBelow) {
    auto a = MakeRing(0, Square(1, 1, 2, 2));
    auto b = MakeRing(1, Square(3, 3, 4, 4));
    auto c = MakeRing(2, Square(5, 5, 6, 6));
    auto outer = MakeRing(3, Square(0, 0, 10, 10));
    auto inner = MakeRing(4, Square(5.2, 5.2, 5.8, 5.8));
    clsRingNode root;
    for (auto* n : {a.get(), b.get(), c.get(), outer.get(), inner.get()}) EXPECT_TRUE(root.Insert(n));
    ASSERT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(root.GetChild(0), outer.get());
    ASSERT_EQ(outer->GetChildCount(), 3);
    EXPECT_EQ(outer->GetChild(0), a.get());
    EXPECT_EQ(outer->GetChild(1), b.get());
    EXPECT_EQ(outer->GetChild(2), c.get());
    EXPECT_EQ(c->GetChildCount(), 1);
    EXPECT_EQ(inner->GetParent(), c.get());
    EXPECT_EQ(outer->GetBridge(0), RING_NO_VERTEX);
}

TEST(RingNode, RingsSharingAVertexStaySiblings) {
    auto big = MakeRing(0, Square(0, 0, 10, 10));
    auto corner = MakeRing(1, {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}});
    clsRingNode root;
    root.Insert(big.get());
    root.Insert(corner.get());
    EXPECT_EQ(root.GetChildCount(), 2);
    EXPECT_FALSE(big->Contains(corner.get(), true));
}

TEST(RingNode, OrientAlternatesWithDepthAndLeavesZeroAreaAlone) {
    // Outer given counter-clockwise, hole given clockwise: both are reversed.
    auto outer = MakeRing(0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    auto hole = MakeRing(1, {{4, 4}, {4, 6}, {6, 6}, {6, 4}, {4, 4}});
    auto flat = MakeRing(2, {{20, 0}, {30, 0}, {25, 0}, {20, 0}});
    clsRingNode root;
    for (auto* n : {outer.get(), hole.get(), flat.get()}) root.Insert(n);
    root.Orient(false);
    clsDPoint p;
    EXPECT_EQ(outer->GetPoint(&p, 1)->y, 10.0);   // now (0,0),(0,10),...
    EXPECT_EQ(hole->GetPoint(&p, 1)->x, 6.0);     // now (4,4),(6,4),...
    EXPECT_EQ(flat->GetPoint(&p, 1)->x, 30.0);
    EXPECT_EQ(outer->GetPoint(&p, outer->GetCount())->x, 0.0);  // count gives vertex 0
}

TEST(RingNode, CrossesSegmentCountsTouchingButNotCollinearOverlap) {
    auto ring = MakeRing(0, Square(0, 0, 10, 10));
    EXPECT_TRUE(ring->CrossesSegment(clsDPoint(5, 5), clsDPoint(15, 5)));
    EXPECT_TRUE(ring->CrossesSegment(clsDPoint(5, 5), clsDPoint(10, 5)));   // ends on an edge
    EXPECT_FALSE(ring->CrossesSegment(clsDPoint(2, 2), clsDPoint(8, 8)));
    EXPECT_FALSE(ring->CrossesSegment(clsDPoint(0, 2), clsDPoint(0, 8)));   // along an edge
}

TEST(RingNode, FindBridgeTakesAClearLinkAndSkipsOneThatCrossesAThirdRing) {
    auto outer = MakeRing(0, Square(0, 0, 10, 10));
    auto hole = MakeRing(1, {{6, 4}, {8, 4}, {8, 6}, {6, 6}, {6, 4}});
    auto wall = MakeRing(2, Square(3, 1, 4, 9));
    clsRingNode root;
    for (auto* n : {outer.get(), hole.get(), wall.get()}) root.Insert(n);
    ASSERT_EQ(outer->GetChildCount(), 2);
    std::int32_t a = -1;
    std::int32_t b = -1;
    // Outer vertex 0 (0,0) to hole vertex 0 (6,4) crosses the wall; the second link,
    // outer vertex 2 (10,10) to hole vertex 2 (8,6), is clear. A link for other rings is ignored.
    const RingLink links[] = {{0, 2, 2, 2}, {0, 1, 0, 0}, {0, 1, 2, 2}};
    ASSERT_TRUE(FindBridge(outer.get(), hole.get(), &a, &b, outer.get(), links, 3));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    // Without links every outer vertex left of the hole is behind the wall: the hole waits
    // for the sibling passes, which join it to the wall.
    EXPECT_FALSE(FindBridge(outer.get(), hole.get(), &a, &b, outer.get(), nullptr, 0));
    root.Orient(false);
    ASSERT_TRUE(root.BridgeHoles(nullptr, 0));
    ASSERT_EQ(outer->GetChildCount(), 1);
    EXPECT_EQ(hole->GetParent(), wall.get());
    ASSERT_EQ(wall->GetChildCount(), 1);
    EXPECT_NE(wall->GetBridge(0), RING_NO_VERTEX);
    EXPECT_EQ(hole->GetStartVertex(), 0);
}

TEST(RingNode, StageTwoBridgeIsCheckedAgainstTheOuterRingsEdges) {
    // A comb-shaped outer ring: the scan's leftmost candidate left of the hole would cut
    // through the tooth between; the bridge must not cross any outer edge.
    auto outer = MakeRing(0, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {6, 0}, {6, 8}, {4, 8}, {4, 0}, {0, 0}});
    auto hole = MakeRing(1, {{7, 4}, {9, 4}, {9, 6}, {7, 6}, {7, 4}});
    clsRingNode root;
    root.Insert(outer.get());
    root.Insert(hole.get());
    root.Orient(false);
    std::int32_t a = -1;
    std::int32_t b = -1;
    ASSERT_TRUE(FindBridge(outer.get(), hole.get(), &a, &b, outer.get(), nullptr, 0));
    clsDPoint p;
    clsDPoint q;
    hole->GetPoint(&p, b);
    outer->GetPoint(&q, a);
    for (std::int32_t j = 0; j + 1 < outer->GetCount(); ++j) {
        clsDPoint e1;
        clsDPoint e2;
        outer->GetPoint(&e1, j);
        outer->GetPoint(&e2, j + 1);
        const bool atEnd = (e1.x == q.x && e1.y == q.y) || (e2.x == q.x && e2.y == q.y);
        if (!atEnd) {
            EXPECT_FALSE(SegmentsIntersect(e1, e2, p, q)) << "edge " << j;
        }
    }
}
