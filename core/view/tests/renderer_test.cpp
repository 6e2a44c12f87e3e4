#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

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
