#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/RENDERER.h"

namespace {

// Points are in millimetres (P), well above the default precision at which points compare
// equal.

// Borrowing nodes over the given rings, inserted in order; the rings outlive the tree.
class Nest {
public:
    explicit Nest(std::initializer_list<std::vector<clsDPoint>> rings) : m_Rings(rings) {
        for (std::size_t i = 0; i < m_Rings.size(); ++i) {
            auto* node = new clsRingTreeNode(m_Rings[i].data(), static_cast<std::int32_t>(m_Rings[i].size()),
                                             static_cast<std::int32_t>(i), false);
            m_Nodes.push_back(node);
            EXPECT_TRUE(tree.Insert(node));
        }
    }
    clsRingTreeNode* Node(std::size_t i) const { return m_Nodes[i]; }
    // The index of the node's parent, -1 for the root.
    int ParentOf(std::size_t i) const {
        const clsRingTreeNode* parent = m_Nodes[i]->GetParent();
        return parent->IsRoot() ? -1 : parent->GetIndex();
    }

    clsRingTree tree;

private:
    std::vector<std::vector<clsDPoint>> m_Rings;
    std::vector<clsRingTreeNode*> m_Nodes;
};

}  // namespace

TEST(RingTree, NestsRingsWhateverTheOrderOfInsertion) {
    // 0 is an island in the hole 2 of 1; 3 lies apart; 1 comes after what it contains.
    Nest nest({Square(40, 40, 10, MILLIMETRE), Square(0, 0, 100, MILLIMETRE), Square(20, 20, 60, MILLIMETRE),
               Square(200, 0, 10, MILLIMETRE)});
    EXPECT_EQ(nest.ParentOf(1), -1);
    EXPECT_EQ(nest.ParentOf(3), -1);
    EXPECT_EQ(nest.ParentOf(2), 1);
    EXPECT_EQ(nest.ParentOf(0), 2);
    EXPECT_EQ(nest.tree.GetRoot()->GetChildCount(), 2);
    EXPECT_EQ(nest.Node(1)->GetChildCount(), 1);
    EXPECT_EQ(nest.Node(2)->GetChildCount(), 1);
}

TEST(RingTree, ContainedRingsMoveBelowALaterRingThatHoldsThem) {
    Nest nest({Square(10, 10, 10, MILLIMETRE), Square(50, 50, 10, MILLIMETRE), Square(300, 0, 10, MILLIMETRE),
               Square(0, 0, 100, MILLIMETRE)});
    EXPECT_EQ(nest.ParentOf(0), 3);
    EXPECT_EQ(nest.ParentOf(1), 3);
    EXPECT_EQ(nest.ParentOf(2), -1);
    EXPECT_EQ(nest.tree.GetRoot()->GetChildCount(), 2);
}

TEST(RingTree, BoundaryPointsAreJudgedByTheirEdgeMidpoints) {
    // A triangle touching its container at a corner, and one along the container's edge, are
    // inside; a square sharing just one edge from outside is not.
    Nest nest({Square(0, 0, 100, MILLIMETRE), {P(0, 0), P(50, 10), P(10, 50)}, {P(20, 0), P(60, 0), P(40, 30)},
               Square(100, 0, 100, MILLIMETRE)});
    EXPECT_EQ(nest.ParentOf(1), 0);
    EXPECT_EQ(nest.ParentOf(2), 0);
    EXPECT_EQ(nest.ParentOf(3), -1);

    // Every vertex of the triangle lies on the L's boundary, but its long edge crosses the
    // notch: the midpoint finds it outside.
    Nest notch({{P(0, 0), P(100, 0), P(100, 50), P(50, 50), P(50, 100), P(0, 100)},
                {P(100, 0), P(100, 50), P(50, 100)}});
    EXPECT_EQ(notch.ParentOf(1), -1);
}

TEST(RingTree, EnclosesAskedOfARingAndOfTheRoot) {
    std::vector<clsDPoint> outer = Square(0, 0, 100, MILLIMETRE), inner = Square(10, 10, 10, MILLIMETRE),
                           apart = Square(500, 0, 10, MILLIMETRE);
    clsRingTreeNode root;
    clsRingTreeNode ring(outer.data(), 4, 0, false);
    EXPECT_TRUE(root.Encloses(apart.data(), 4));
    EXPECT_TRUE(ring.Encloses(inner.data(), 4));
    EXPECT_FALSE(ring.Encloses(apart.data(), 4));
    // A node not enclosed is left alone: no parent, still the caller's.
    clsRingTreeNode outside(apart.data(), 4, 1, false);
    EXPECT_FALSE(ring.Insert(&outside));
    EXPECT_EQ(outside.GetParent(), nullptr);
    EXPECT_EQ(ring.GetChildCount(), 0);
}

TEST(RingTree, DeletingFreesOwnedPointsAndClearsTheHolder) {
    clsRingTree tree;
    for (double x : {0.0, 1000.0}) {
        std::vector<clsDPoint> square = Square(x, 0, 500, MILLIMETRE);
        auto* points = new clsDPoint[4];
        std::copy(square.begin(), square.end(), points);
        ASSERT_TRUE(tree.Insert(new clsRingTreeNode(points, 4, 0, true)));
    }
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_FALSE(tree.GetRoot()->OwnsPoints());
    clsRingTreeNode::DeleteTree(&tree, tree.GetRoot());
    EXPECT_EQ(tree.GetRoot(), nullptr);
    // A tree used again starts a new root; its destructor frees what is left.
    std::vector<clsDPoint> square = Square(0, 0, 10, MILLIMETRE);
    EXPECT_TRUE(tree.Insert(new clsRingTreeNode(square.data(), 4, 0, false)));
    EXPECT_NE(tree.GetRoot(), nullptr);
}

TEST(RingTree, ASubtreeDeletedOnItsOwnLeavesItsParent) {
    clsRingTree tree;
    std::vector<std::vector<clsDPoint>> rings = {Square(0, 0, 100, MILLIMETRE), Square(10, 10, 30, MILLIMETRE),
                                                 Square(15, 15, 10, MILLIMETRE), Square(60, 60, 10, MILLIMETRE)};
    std::vector<clsRingTreeNode*> nodes;
    for (auto& ring : rings) {
        auto* points = new clsDPoint[ring.size()];
        std::copy(ring.begin(), ring.end(), points);
        nodes.push_back(new clsRingTreeNode(points, static_cast<std::int32_t>(ring.size())));
        EXPECT_EQ(nodes.back()->GetIndex(), 0);
        EXPECT_TRUE(nodes.back()->OwnsPoints());
        ASSERT_TRUE(tree.Insert(nodes.back()));
    }
    ASSERT_EQ(nodes[0]->GetChildCount(), 2);
    clsRingTreeNode::DeleteTree(&tree, nodes[1]);  // with the ring inside it
    ASSERT_EQ(nodes[0]->GetChildCount(), 1);
    EXPECT_EQ(nodes[0]->GetChild(0), nodes[3]);
    EXPECT_NE(tree.GetRoot(), nullptr);  // the holder's own deletion meets only live nodes
}

namespace {

// A ring of n vertices round the centre at jittered angles and radii (metres), on the
// micron grid.
std::vector<clsDPoint> JitteredRing(std::mt19937_64& rng, double cx, double cy, double radius, int n) {
    std::uniform_real_distribution<double> jitter(0.6, 1.0), turn(0.0, 0.8);
    std::vector<clsDPoint> ring;
    const double step = 2 * M_PI / n;
    for (int k = 0; k < n; ++k) {
        const double angle = step * (k + turn(rng));
        const double r = radius * jitter(rng);
        const double x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
        ring.push_back(M(std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6));
    }
    return ring;
}

}  // namespace

TEST(RingTree, NestingAgreesWithGeosOnRandomRings) {
    geostest::GeosBase geos;
    GEOSContextHandle_t h = geos.Handle();
    std::mt19937_64 rng(63);
    std::uniform_real_distribution<double> centre(0, 100), radius(1, 45);
    std::uniform_int_distribution<int> vertices(3, 14);
    int nested = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        // Rings whose boundaries never meet: each lies inside another or apart from it.
        std::vector<std::vector<clsDPoint>> rings;
        std::vector<GEOSGeometry*> areas, outlines;
        for (int attempt = 0; attempt < 200 && rings.size() < 12; ++attempt) {
            std::vector<clsDPoint> ring = JitteredRing(rng, centre(rng), centre(rng), radius(rng), vertices(rng));
            GEOSGeometry* outline = geos.Line(ring, true);
            bool meets = false;
            for (GEOSGeometry* other : outlines) meets = meets || GEOSIntersects_r(h, outline, other) == 1;
            if (meets) {
                geos.Destroy(outline);
                continue;
            }
            rings.push_back(ring);
            outlines.push_back(outline);
            areas.push_back(geos.Polygon({ring}));
        }
        clsRingTree tree;
        std::vector<clsRingTreeNode*> nodes;
        for (std::size_t i = 0; i < rings.size(); ++i) {
            nodes.push_back(new clsRingTreeNode(rings[i].data(), static_cast<std::int32_t>(rings[i].size()),
                                                static_cast<std::int32_t>(i), false));
            ASSERT_TRUE(tree.Insert(nodes.back()));
        }
        for (std::size_t i = 0; i < rings.size(); ++i) {
            // GEOS: the smallest ring that contains this one.
            int expected = -1;
            double smallest = 0;
            for (std::size_t j = 0; j < rings.size(); ++j) {
                if (j == i || GEOSContains_r(h, areas[j], areas[i]) != 1) continue;
                double area = 0;
                GEOSArea_r(h, areas[j], &area);
                if (expected == -1 || area < smallest) {
                    expected = static_cast<int>(j);
                    smallest = area;
                }
            }
            const clsRingTreeNode* parent = nodes[i]->GetParent();
            EXPECT_EQ(parent->IsRoot() ? -1 : parent->GetIndex(), expected) << "ring " << i;
            nested += expected != -1;
        }
        for (GEOSGeometry* g : areas) geos.Destroy(g);
        for (GEOSGeometry* g : outlines) geos.Destroy(g);
    }
    EXPECT_GT(nested, 40);  // the draw holds nests, not only rings apart
}
