#include "core/view/RENDERER.h"

#include "orbel/GEORECT.h"

namespace {

constexpr std::int16_t POINTER_SIZE = static_cast<std::int16_t>(sizeof(clsRingTreeNode*));

}  // namespace

clsRingTreeNode::clsRingTreeNode() : m_Children(POINTER_SIZE), m_bOwnsPoints(0), m_bRoot(true) {}

clsRingTreeNode::clsRingTreeNode(clsDPoint* points, std::int32_t count, std::int32_t index, bool ownsPoints)
    : m_pPoints(points), m_nCount(count), m_nIndex(index), m_Children(POINTER_SIZE),
      m_bOwnsPoints(ownsPoints ? 1 : 0) {}

clsRingTreeNode::~clsRingTreeNode() {
    if (m_bOwnsPoints) delete[] m_pPoints;
}

clsRingTreeNode* clsRingTreeNode::GetChild(std::int32_t i) const {
    clsRingTreeNode* child = nullptr;
    return m_Children.GetAt(i, &child) ? child : nullptr;
}

bool clsRingTreeNode::AddChild(clsRingTreeNode* node) {
    if (!m_Children.Add(&node)) return false;
    node->m_pParent = this;
    return true;
}

bool clsRingTreeNode::Encloses(const clsDPoint* points, std::int32_t count) const {
    if (m_bRoot) return true;
    PointRun ring{m_pPoints, m_nCount};
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t place = ClassifyPointInRing(&ring, points[i]);
        if (place == RING_BOUNDARY) {
            // A shared vertex says nothing; the middle of the edge from it does.
            const clsDPoint& next = points[i + 1 < count ? i + 1 : 0];
            clsDPoint middle = points[i].Interpolate(next, 0.5);
            place = ClassifyPointInRing(&ring, middle);
        }
        if (place == RING_OUTSIDE) return false;
    }
    return true;
}

bool clsRingTreeNode::Insert(clsRingTreeNode* node) {
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        if (GetChild(i)->Insert(node)) return true;
    }
    if (!Encloses(node->m_pPoints, node->m_nCount)) return false;
    // Room first, so that no node is ever left unlinked half-way.
    if (!m_Children.Reserve(GetChildCount() + 1)) return false;
    for (std::int32_t i = 0; i < GetChildCount();) {
        clsRingTreeNode* child = GetChild(i);
        if (node->Insert(child)) {
            m_Children.RemoveAt(i);  // the next child moved into place i
        } else {
            ++i;
        }
    }
    return AddChild(node);
}

void clsRingTreeNode::DeleteTree(clsRingTree* holder, clsRingTreeNode* node) {
    if (!node) return;
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) DeleteTree(holder, node->GetChild(i));
    if (holder && holder->m_pRoot == node) holder->m_pRoot = nullptr;
    delete node;
}

clsRingTree::~clsRingTree() { DeleteNodes(); }

bool clsRingTree::Insert(clsRingTreeNode* node) {
    if (!node) return false;
    if (!m_pRoot) m_pRoot = new clsRingTreeNode();
    return m_pRoot->Insert(node);
}

void clsRingTree::DeleteNodes() { clsRingTreeNode::DeleteTree(this, m_pRoot); }
