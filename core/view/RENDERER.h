// The ring nesting tree: which of a set of loose closed rings lies inside which. The root
// holds no ring and contains everything; every other node holds one ring, hangs below the
// smallest ring found to contain it and has the rings directly inside it as children, so
// a node's depth tells an outer boundary (odd) from a hole (even).
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/DPOINT.h"

class clsRingTree;

class ORBEL_API clsRingTreeNode {
public:
    // The root: no ring.
    clsRingTreeNode();
    // A ring node. When it owns the points it frees them with delete[] when destroyed.
    clsRingTreeNode(clsDPoint* points, std::int32_t count, std::int32_t index, bool ownsPoints);
    // Frees the ring's points when owned; the children are DeleteTree's business.
    ~clsRingTreeNode();
    clsRingTreeNode(const clsRingTreeNode&) = delete;
    clsRingTreeNode& operator=(const clsRingTreeNode&) = delete;

    // Places the node below this one when this ring contains it: as deep as it goes, with
    // the rings it contains moved below it. False (nothing changed) when this ring does not
    // contain it. The root contains every ring.
    bool Insert(clsRingTreeNode* node);
    // No point of the other ring lies outside this one; a point on this ring's boundary is
    // judged by the midpoint of its edge to the next point instead. The root encloses all.
    bool Encloses(const clsDPoint* points, std::int32_t count) const;
    // Deletes the node's subtree, children first; clears the holder's root when the node is it.
    static void DeleteTree(clsRingTree* holder, clsRingTreeNode* node);

    bool IsRoot() const { return m_bRoot; }
    clsDPoint* GetPoints() const { return m_pPoints; }
    std::int32_t GetCount() const { return m_nCount; }
    std::int32_t GetIndex() const { return m_nIndex; }
    clsRingTreeNode* GetParent() const { return m_pParent; }
    std::int32_t GetChildCount() const { return m_Children.GetCount(); }
    clsRingTreeNode* GetChild(std::int32_t i) const;
    bool OwnsPoints() const { return m_bOwnsPoints != 0; }
    void SetOwnsPoints(bool owns) { m_bOwnsPoints = owns ? 1 : 0; }

private:
    bool AddChild(clsRingTreeNode* node);

    clsDPoint* m_pPoints = nullptr;
    std::int32_t m_nCount = 0;
    std::int32_t m_nIndex = 0;   // the ring's index in whatever the caller took it from
    clsRingTreeNode* m_pParent = nullptr;
    clsBlockArray m_Children;    // clsRingTreeNode* elements
    std::uint8_t m_bOwnsPoints = 1;
    bool m_bRoot = false;
};

// The tree held by its root.
class ORBEL_API clsRingTree {
public:
    clsRingTree() = default;
    // Deletes every node left.
    ~clsRingTree();
    clsRingTree(const clsRingTree&) = delete;
    clsRingTree& operator=(const clsRingTree&) = delete;

    // Makes the empty root on first use, then places the node under the innermost ring that
    // contains it. False only when the node could not be stored (out of memory); the node
    // then stays the caller's.
    bool Insert(clsRingTreeNode* node);
    // Destroys every node, the root included.
    void DeleteNodes();
    clsRingTreeNode* GetRoot() const { return m_pRoot; }

private:
    friend class clsRingTreeNode;
    clsRingTreeNode* m_pRoot = nullptr;
};
