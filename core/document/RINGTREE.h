// The ring tree of SelectionToPolygons: each node is a ring taken from a selected line or
// arc, placed under the smallest ring that contains it, so that the children of an outer
// ring are its holes and the children of a hole are the outer rings of further polygons.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "orbel/DPOINT.h"

class clsDrawnObject;

class ORBEL_API clsPolygonRingNode {
public:
    // The root: no points, no source; it contains every ring.
    clsPolygonRingNode() = default;
    // A ring of a copy of the points (in the source's order), from the source (not owned).
    clsPolygonRingNode(clsDrawnObject* source, const clsDPoint* points, std::int32_t count);
    // Destroys the children, and the points while the node owns them.
    ~clsPolygonRingNode();
    clsPolygonRingNode(const clsPolygonRingNode&) = delete;
    clsPolygonRingNode& operator=(const clsPolygonRingNode&) = delete;

    // A node without points contains everything. Otherwise no vertex of the other may lie
    // outside this ring; a vertex on one of this ring's vertices is judged by the midpoint
    // of the other ring's edge that starts there.
    bool Contains(const clsPolygonRingNode* other) const;
    // Places the node (which the tree then owns) in the first child that takes it, else
    // here when this node contains it, taking over the children that it contains in turn.
    // False, nothing changed, when it does not belong under this node.
    bool Insert(clsPolygonRingNode* node);

    const clsDPoint* GetPoints() const { return m_pPoints; }
    std::int32_t GetCount() const { return m_nCount; }
    clsDrawnObject* GetSource() const { return m_pSource; }
    clsPolygonRingNode* GetParent() const { return m_pParent; }
    const std::vector<clsPolygonRingNode*>& GetChildren() const { return m_Children; }
    bool OwnsPoints() const { return m_bOwnsPoints; }

private:
    clsDPoint* m_pPoints = nullptr;
    std::int32_t m_nCount = 0;
    clsDrawnObject* m_pSource = nullptr;
    clsPolygonRingNode* m_pParent = nullptr;
    std::vector<clsPolygonRingNode*> m_Children;  // owned
    bool m_bOwnsPoints = true;
};
