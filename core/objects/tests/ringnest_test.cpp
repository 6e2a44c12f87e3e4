#include "core/objects/RINGNEST.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "core/objects/tests/objects_testing.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

std::unique_ptr<clsRingNode> MakeRing(std::int16_t number, const Pts& pts) {
    auto node = std::make_unique<clsRingNode>();
    node->SetRingNumber(number);
    EXPECT_TRUE(node->AllocPoints(static_cast<std::int32_t>(pts.size())));
    for (std::size_t i = 0; i < pts.size(); ++i) node->SetPoint(static_cast<std::int32_t>(i), pts[i].first, pts[i].second);
    return node;
}

}  // namespace

TEST(RingNode, InsertPlacesRingsAtTheDeepestContainerAndMovesEarlierOnesBelow) {
    auto a = MakeRing(0, ClosedBox(1, 1, 2, 2));
    auto b = MakeRing(1, ClosedBox(3, 3, 4, 4));
    auto c = MakeRing(2, ClosedBox(5, 5, 6, 6));
    auto outer = MakeRing(3, ClosedBox(0, 0, 10, 10));
    auto inner = MakeRing(4, ClosedBox(5.2, 5.2, 5.8, 5.8));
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
    auto big = MakeRing(0, ClosedBox(0, 0, 10, 10));
    auto corner = MakeRing(1, {{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}});
    clsRingNode root;
    root.Insert(big.get());
    root.Insert(corner.get());
    EXPECT_EQ(root.GetChildCount(), 2);
    EXPECT_FALSE(big->Contains(corner.get(), true));
}

namespace {

// The nesting rule walked plainly: every child offered the ring in turn, then every child
// offered to the ring; the geometry is the nodes' own, the tree the reference's.
struct PlainNest {
    const clsRingNode* ring = nullptr;  // none: the root
    std::vector<PlainNest*> children;
};

bool PlainBoundsHold(const clsRingNode* a, const clsRingNode* b) {
    if (!a || a->GetCount() == 0) return true;
    if (b->GetCount() == 0) return false;
    auto box = [](const clsRingNode* r, double* m) {
        const clsDPoint* p = r->GetPoints();
        m[0] = m[2] = p[0].x;
        m[1] = m[3] = p[0].y;
        for (std::int32_t i = 1; i < r->GetCount(); ++i) {
            m[0] = std::min(m[0], p[i].x);
            m[1] = std::min(m[1], p[i].y);
            m[2] = std::max(m[2], p[i].x);
            m[3] = std::max(m[3], p[i].y);
        }
    };
    double ma[4], mb[4];
    box(a, ma);
    box(b, mb);
    return mb[0] >= ma[0] && mb[1] >= ma[1] && mb[2] <= ma[2] && mb[3] <= ma[3];
}

bool PlainInsert(PlainNest* self, PlainNest* node) {
    if (!PlainBoundsHold(self->ring, node->ring)) return false;
    for (PlainNest* child : self->children)
        if (PlainInsert(child, node)) return true;
    if (self->ring && !self->ring->Contains(node->ring, true)) return false;
    std::vector<PlainNest*> kept;
    for (PlainNest* child : self->children)
        if (!PlainInsert(node, child)) kept.push_back(child);
    self->children = kept;
    self->children.push_back(node);
    return true;
}

void ExpectSameTree(const clsRingNode* real, const PlainNest* plain, int* mismatches) {
    std::vector<const clsRingNode*> want;
    for (const PlainNest* c : plain->children) want.push_back(c->ring);
    std::vector<const clsRingNode*> got;
    for (std::int32_t k = 0; k < real->GetChildCount(); ++k) got.push_back(real->GetChild(k));
    if (got != want) {
        if (++*mismatches < 5) {
            std::string g, w;
            for (auto* r : got) g += std::to_string(r->GetRingNumber()) + " ";
            for (auto* r : want) w += std::to_string(r->GetRingNumber()) + " ";
            ADD_FAILURE() << "children differ under ring " << (plain->ring ? plain->ring->GetRingNumber() : -1) << "\n got " << g << "\nwant " << w;
        }
        return;
    }
    for (std::size_t k = 0; k < want.size(); ++k) ExpectSameTree(got[k], plain->children[k], mismatches);
}

}  // namespace

TEST(RingNode, ManyChildrenNestExactlyAsThePlainWalk) {
    // Crossing and nesting squares and stars of sizes from 1 to 500 in random places, with
    // rings that have no points, a point that is no number, an infinite point and far-off
    // coordinates among them; a placed ring is moved midway. The tree, children in order,
    // must be the plain walk's.
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::unique_ptr<clsRingNode>> nodes;
    for (int i = 0; i < 3000; ++i) {
        const double size = std::pow(500.0, unit(rng));
        const double x = unit(rng) * 1000, y = unit(rng) * 1000;
        Pts pts;
        if (i % 50 == 5) {
            // A square with a spike to y = -infinity below: it holds the points above its base
            // as the square does, while its bounds are no finite numbers.
            pts = {{x, y}, {x + size / 2, -std::numeric_limits<double>::infinity()}, {x + size, y},
                   {x + size, y + size}, {x, y + size}, {x, y}};
        } else if (i % 3 == 0) {
            pts = ClosedBox(x, y, x + size, y + size * (0.5 + unit(rng)));
        } else {
            const int m = 3 + static_cast<int>(unit(rng) * 8);
            for (int k = 0; k < m; ++k) {
                const double a = (k + unit(rng) * 0.9) * 2 * M_PI / m, r = size * (0.3 + 0.7 * unit(rng));
                pts.emplace_back(x + r * std::cos(a), y + r * std::sin(a));
            }
            pts.push_back(pts.front());
        }
        if (i == 2900) pts = {};
        if (i == 1700) pts[0].first = std::nan("");
        if (i == 1800) pts[1].second = -std::numeric_limits<double>::infinity();
        if (i == 1900) pts[2].first = std::numeric_limits<double>::infinity();
        if (i == 2000) for (auto& p : pts) p.first += 1e300;
        nodes.push_back(MakeRing(static_cast<std::int16_t>(i), pts));
    }
    clsRingNode root;
    PlainNest plainRoot;
    std::vector<PlainNest> plain(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        plain[i].ring = nodes[i].get();
        if (i == 1500) {
            // Grow a top-level ring fiftyfold about its first vertex: both trees see the new
            // points, and the rings that come later fall inside it.
            clsRingNode* grown = root.GetChild(root.GetChildCount() / 2);
            clsDPoint c;
            grown->GetPoint(&c, 0);
            for (std::int32_t k = 0; k < grown->GetCount(); ++k) {
                clsDPoint p;
                grown->GetPoint(&p, k);
                grown->SetPoint(k, c.x + (p.x - c.x) * 50, c.y + (p.y - c.y) * 50);
            }
        }
        EXPECT_EQ(root.Insert(nodes[i].get()), PlainInsert(&plainRoot, &plain[i]));
    }
    int mismatches = 0;
    ExpectSameTree(&root, &plainRoot, &mismatches);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(root.GetChildCount(), 1);
}

TEST(RingNode, RingTakingManySiblingsAtOnceLeavesEachRingInOnePlace) {
    // Four hundred small squares under the root, enough for its child grid; then a ring round
    // sixty of them away from the grid's corner, which takes them below it and makes a grid of
    // its own, cut differently, on the way; then a ring round that one, and a ring inside one
    // of the taken squares.
    std::vector<std::unique_ptr<clsRingNode>> nodes;
    for (int i = 0; i < 400; ++i) {
        const double x = 2.0 * (i % 20), y = 2.0 * (i / 20);
        nodes.push_back(MakeRing(static_cast<std::int16_t>(i), ClosedBox(x + 1, y + 1, x + 2, y + 2)));
    }
    nodes.push_back(MakeRing(400, ClosedBox(10.5, 10.5, 30.5, 22.5)));
    nodes.push_back(MakeRing(401, ClosedBox(10, 10, 31, 23)));
    nodes.push_back(MakeRing(402, ClosedBox(15.2, 13.2, 15.8, 13.8)));
    clsRingNode root;
    PlainNest plainRoot;
    std::vector<PlainNest> plain(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        plain[i].ring = nodes[i].get();
        EXPECT_EQ(root.Insert(nodes[i].get()), PlainInsert(&plainRoot, &plain[i]));
    }
    int mismatches = 0;
    ExpectSameTree(&root, &plainRoot, &mismatches);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(root.GetChildCount(), 341);
    EXPECT_EQ(nodes[401]->GetChildCount(), 1);
    EXPECT_EQ(nodes[400]->GetChildCount(), 60);
    EXPECT_EQ(nodes[402]->GetParent(), nodes[127].get());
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
    auto ring = MakeRing(0, ClosedBox(0, 0, 10, 10));
    EXPECT_TRUE(ring->CrossesSegment(clsDPoint(5, 5), clsDPoint(15, 5)));
    EXPECT_TRUE(ring->CrossesSegment(clsDPoint(5, 5), clsDPoint(10, 5)));   // ends on an edge
    EXPECT_FALSE(ring->CrossesSegment(clsDPoint(2, 2), clsDPoint(8, 8)));
    EXPECT_FALSE(ring->CrossesSegment(clsDPoint(0, 2), clsDPoint(0, 8)));   // along an edge
}

TEST(RingNode, FindBridgeTakesAClearLinkAndSkipsOneThatCrossesAThirdRing) {
    auto outer = MakeRing(0, ClosedBox(0, 0, 10, 10));
    auto hole = MakeRing(1, {{6, 4}, {8, 4}, {8, 6}, {6, 6}, {6, 4}});
    auto wall = MakeRing(2, ClosedBox(3, 1, 4, 9));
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

TEST(RingNode, BlockedStageTwoBridgeFallsBackToTheNearestClearVertex) {
    // The scan ends at (2,9), whose bridge to (10,5) cuts the tooth hanging from the top at
    // x 5.8..6.2, an edge passed before that candidate was taken. The nearest clear outer
    // vertex, the tooth's tip (6.2,6.5), is taken instead.
    // A vertex that is no number meets no edge, so its bridge would pass the checks: it must
    // be tried last, not wherever a broken sort leaves it.
    const double nan = std::nan("");
    const struct {
        Pts outer;
        std::int32_t a;
    } cases[] = {
        {{{0, 0}, {20, 0}, {20, 14}, {6.2, 14}, {6.2, 6.5}, {5.8, 6.5}, {5.8, 14}, {2.5, 14}, {2, 9}, {3, 1},
          {0.5, 1}, {0, 0}},
         4},
        {{{0, 0}, {20, 0}, {nan, nan}, {20, 14}, {6.2, 14}, {6.2, 6.5}, {5.8, 6.5}, {5.8, 14}, {2.5, 14}, {2, 9},
          {3, 1}, {0.5, 1}, {0, 0}},
         5},
    };
    auto hole = MakeRing(1, {{10, 5}, {11, 4}, {12, 5}, {11, 6}, {10, 5}});
    for (const auto& c : cases) {
        auto outer = MakeRing(0, c.outer);
        std::int32_t a = -1;
        std::int32_t b = -1;
        ASSERT_TRUE(FindBridge(outer.get(), hole.get(), &a, &b, nullptr, nullptr, 0));
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, 0);
    }
}

TEST(RingNode, TenThousandRandomRingsNestAsGeosContainmentSays) {
    // Cells of a grid, each with two stacks of star-shaped rings in disjoint radius bands, so
    // no two rings cross; inserted in random order.
    std::mt19937 rng(15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Ring {
        Pts pts;
        int cell;
    };
    std::vector<Ring> rings;
    for (int cell = 0; rings.size() < 10000; ++cell) {
        const double cx = (cell % 60) * 1000.0;
        const double cy = (cell / 60) * 1000.0;
        for (int side = 0; side < 2; ++side) {
            const int depth = 1 + static_cast<int>(unit(rng) * 5);
            for (int d = 0; d < depth && rings.size() < 10000; ++d) {
                // With at least 12 vertices no chord dips below 0.89 of the lowest radius, so
                // the next band (below 0.7 of this one's top) stays clear of it.
                const double rHigh = 240.0 * std::pow(0.7, d);
                const double rLow = 0.9 * rHigh;
                const int m = 12 + static_cast<int>(unit(rng) * 10);
                Pts pts;
                for (int k = 0; k < m; ++k) {
                    const double angle = (k + 0.8 * unit(rng)) * 2.0 * M_PI / m;
                    const double r = rLow + unit(rng) * (rHigh - rLow);
                    pts.emplace_back(cx + 250.0 + side * 500.0 + r * std::cos(angle), cy + 500.0 + r * std::sin(angle));
                }
                pts.push_back(pts.front());
                rings.push_back({pts, cell});
            }
        }
    }
    std::vector<std::unique_ptr<clsRingNode>> nodes;
    for (std::size_t i = 0; i < rings.size(); ++i) nodes.push_back(MakeRing(static_cast<std::int16_t>(i), rings[i].pts));
    std::vector<std::size_t> order(nodes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    clsRingNode root;
    for (std::size_t i : order) ASSERT_TRUE(root.Insert(nodes[i].get()));

    // GEOS: the parent is the smallest ring that contains the ring; rings of different cells
    // lie in disjoint boxes, so only a cell's own rings are compared.
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> polys;
    std::vector<double> areas;
    for (const Ring& ring : rings) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.pts.size()), 2);
        for (std::size_t k = 0; k < ring.pts.size(); ++k)
            GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(k), ring.pts[k].first, ring.pts[k].second);
        polys.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0));
        double area = 0;
        GEOSArea_r(h, polys.back(), &area);
        areas.push_back(area);
    }
    int mismatches = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        long expected = -1;
        for (std::size_t j = 0; j < rings.size() && rings[j].cell <= rings[i].cell; ++j) {
            if (j == i || rings[j].cell != rings[i].cell) continue;
            if (GEOSContains_r(h, polys[j], polys[i]) != 1) continue;
            if (expected < 0 || areas[j] < areas[static_cast<std::size_t>(expected)]) expected = static_cast<long>(j);
        }
        const clsRingNode* parent = nodes[i]->GetParent();
        const long actual = parent == &root ? -1 : parent->GetRingNumber();
        if (actual != expected && ++mismatches < 5) ADD_FAILURE() << "ring " << i << ": " << actual << " vs " << expected;
    }
    EXPECT_EQ(mismatches, 0);
    for (GEOSGeometry* g : polys) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
}
