#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/view/RENDERER.h"

namespace {

// A point in millimetres, well above the default precision at which points compare equal.
clsDPoint M(double xmm, double ymm) { return clsDPoint(xmm * 1000, ymm * 1000); }

// A square ring of side s with its lower-left corner at (x, y), counter-clockwise; millimetres.
std::vector<clsDPoint> Square(double x, double y, double s) { return {M(x, y), M(x + s, y), M(x + s, y + s), M(x, y + s)}; }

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
    Nest nest({Square(40, 40, 10), Square(0, 0, 100), Square(20, 20, 60), Square(200, 0, 10)});
    EXPECT_EQ(nest.ParentOf(1), -1);
    EXPECT_EQ(nest.ParentOf(3), -1);
    EXPECT_EQ(nest.ParentOf(2), 1);
    EXPECT_EQ(nest.ParentOf(0), 2);
    EXPECT_EQ(nest.tree.GetRoot()->GetChildCount(), 2);
    EXPECT_EQ(nest.Node(1)->GetChildCount(), 1);
    EXPECT_EQ(nest.Node(2)->GetChildCount(), 1);
}

TEST(RingTree, ContainedRingsMoveBelowALaterRingThatHoldsThem) {
    Nest nest({Square(10, 10, 10), Square(50, 50, 10), Square(300, 0, 10), Square(0, 0, 100)});
    EXPECT_EQ(nest.ParentOf(0), 3);
    EXPECT_EQ(nest.ParentOf(1), 3);
    EXPECT_EQ(nest.ParentOf(2), -1);
    EXPECT_EQ(nest.tree.GetRoot()->GetChildCount(), 2);
}

TEST(RingTree, BoundaryPointsAreJudgedByTheirEdgeMidpoints) {
    // A triangle touching its container at a corner, and one along the container's edge, are
    // inside; a square sharing just one edge from outside is not.
    Nest nest({Square(0, 0, 100), {M(0, 0), M(50, 10), M(10, 50)}, {M(20, 0), M(60, 0), M(40, 30)},
               Square(100, 0, 100)});
    EXPECT_EQ(nest.ParentOf(1), 0);
    EXPECT_EQ(nest.ParentOf(2), 0);
    EXPECT_EQ(nest.ParentOf(3), -1);

    // Every vertex of the triangle lies on the L's boundary, but its long edge crosses the
    // notch: the midpoint finds it outside.
    Nest notch({{M(0, 0), M(100, 0), M(100, 50), M(50, 50), M(50, 100), M(0, 100)},
                {M(100, 0), M(100, 50), M(50, 100)}});
    EXPECT_EQ(notch.ParentOf(1), -1);
}

TEST(RingTree, EnclosesAskedOfARingAndOfTheRoot) {
    std::vector<clsDPoint> outer = Square(0, 0, 100), inner = Square(10, 10, 10), apart = Square(500, 0, 10);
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
        std::vector<clsDPoint> square = Square(x, 0, 500);
        auto* points = new clsDPoint[4];
        std::copy(square.begin(), square.end(), points);
        ASSERT_TRUE(tree.Insert(new clsRingTreeNode(points, 4, 0, true)));
    }
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_FALSE(tree.GetRoot()->OwnsPoints());
    clsRingTreeNode::DeleteTree(&tree, tree.GetRoot());
    EXPECT_EQ(tree.GetRoot(), nullptr);
    // A tree used again starts a new root; its destructor frees what is left.
    std::vector<clsDPoint> square = Square(0, 0, 10);
    EXPECT_TRUE(tree.Insert(new clsRingTreeNode(square.data(), 4, 0, false)));
    EXPECT_NE(tree.GetRoot(), nullptr);
}
