// The ring tree of SelectionToPolygons.
#include "core/document/RINGTREE.h"

#include <algorithm>

#include "orbel/GEORECT.h"

// Null points or a count of 0 or less leave the node without points, and such a node contains
// everything, like the root.
clsPolygonRingNode::clsPolygonRingNode(clsDrawnObject* source, const clsDPoint* points, std::int32_t count)
    : m_pSource(source) {
    if (!points || count <= 0) return;
    m_pPoints = new clsDPoint[static_cast<std::size_t>(count)];
    std::copy(points, points + count, m_pPoints);
    m_nCount = count;
}

clsPolygonRingNode::~clsPolygonRingNode() {
    for (clsPolygonRingNode* child : m_Children) delete child;
    if (m_bOwnsPoints) delete[] m_pPoints;
}

bool clsPolygonRingNode::Contains(const clsPolygonRingNode* other) const {
    if (m_nCount == 0) return true;
    if (!other) return false;
    const PointRun ring{m_pPoints, m_nCount};
    const std::int32_t n = other->m_nCount;
    for (std::int32_t i = 0; i < n; ++i) {
        const clsDPoint& v = other->m_pPoints[i];
        std::int32_t status = RING_OUTSIDE;
        PointInPolygon(&ring, v, &status);
        if (status == RING_BOUNDARY) {
            // A shared vertex says nothing: the edge leaving it does.
            const clsDPoint& next = other->m_pPoints[(i + 1) % n];
            // For an edge from (0,0) to (4,0) the point tested is (2,0). A midpoint that is again
            // on the boundary passes, so a ring contains an exact duplicate of itself.
            PointInPolygon(&ring, v.Interpolate(next, 0.5), &status);
        }
        if (status == RING_OUTSIDE) return false;
    }
    return true;
}

// With square rings 10, 2 and 5 wide around one centre, inserted in that order, 5 does not fit in
// 2, lands in 10 and takes 2 over, giving 10, 5, 2 from the outside in.
bool clsPolygonRingNode::Insert(clsPolygonRingNode* node) {
    if (!node || node == this) return false;
    for (clsPolygonRingNode* child : m_Children)
        if (child->Insert(node)) return true;
    if (!Contains(node)) return false;
    node->m_pParent = this;
    // The rings the new one contains move under it; a child it does not take stays here.
    std::erase_if(m_Children, [node](clsPolygonRingNode* child) { return node->Insert(child); });
    m_Children.push_back(node);
    return true;
}
