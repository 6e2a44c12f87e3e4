// Ring nesting: turns a set of closed rings into polygons with holes, each written as one
// closed point sequence. A ring inside another is joined to the ring around it by a bridge
// travelled once each way, so a top-level ring and everything inside it come out together.
// The tree is built by Insert, then Orient, BridgeHoles and WritePoints run once each.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/GEORECT.h"

inline constexpr std::int32_t RING_NO_VERTEX = 0x7FFFFFFF;
// The output's indices are 16-bit signed.
inline constexpr std::int32_t RING_OUTPUT_MAX_POINTS = 32768;
inline constexpr std::int32_t RING_OUTPUT_MAX_RINGS = 16384;

// A suggested bridge: ring numbers of the enclosing and the inner ring, then the vertex
// index in each.
struct RingLink {
    std::int16_t outerRing;
    std::int16_t innerRing;
    std::int16_t outerVertex;
    std::int16_t innerVertex;
};
static_assert(sizeof(RingLink) == 8);

class ORBEL_API clsRingNode {
public:
    clsRingNode();
    // Frees the points, never the children.
    ~clsRingNode();
    clsRingNode(const clsRingNode&) = delete;
    clsRingNode& operator=(const clsRingNode&) = delete;

    // n default points (a closed ring counts its repeat of vertex 0). False when refused.
    bool AllocPoints(std::int32_t n);
    void SetPoint(std::int32_t i, double x, double y);
    // Vertex i; i equal to the count gives vertex 0. Returns out.
    clsDPoint* GetPoint(clsDPoint* out, std::int32_t i) const;
    std::int32_t GetCount() const { return m_nCount; }
    const clsDPoint* GetPoints() const { return m_pPoints; }
    PointRun GetRun() const { return PointRun{m_pPoints, m_nCount}; }

    std::int16_t GetRingNumber() const { return m_nRingNumber; }
    void SetRingNumber(std::int16_t n) { m_nRingNumber = n; }
    std::int32_t GetStartVertex() const { return m_nStartVertex; }
    clsRingNode* GetParent() const { return m_pParent; }
    std::int32_t GetChildCount() const { return static_cast<std::int32_t>(m_Children.size()); }
    clsRingNode* GetChild(std::int32_t k) const { return m_Children[static_cast<std::size_t>(k)]; }
    std::int32_t GetBridge(std::int32_t k) const { return m_Bridges[static_cast<std::size_t>(k)]; }

    // The root (no points) contains everything; else whether vertex 0 (or, with allPoints,
    // every vertex) of the other ring lies strictly inside this ring. A shared vertex is outside.
    bool Contains(const clsRingNode* other, bool allPoints) const;
    void RemoveChild(const clsRingNode* node);
    // Places the node at the deepest ring containing it; rings already placed that it
    // contains move below it. False when this ring does not contain it.
    bool Insert(clsRingNode* node);
    // Makes this ring clockwise (or not), its children the other way, alternating down.
    void Orient(bool clockwise);
    // Whether any edge of this ring meets the segment (touching counts).
    bool CrossesSegment(const clsDPoint& p1, const clsDPoint& p2) const;
    // True when every ring below this node got a bridge.
    bool BridgeHoles(const RingLink* links, std::int32_t linkCount);
    // Points this node and its bridged rings will write: its own count plus, for each
    // ring below, that ring's points and one repeat of the bridge vertex.
    std::int64_t CountOutputPoints() const;
    std::int64_t CountOutputRings() const;
    // Writes the ring from its start vertex with its bridged children spliced in. The
    // arrays must hold what CountOutputPoints and CountOutputRings give.
    void WritePoints(double* points, std::int32_t* pointIndex, std::int16_t* ringPositions,
                     std::int32_t* ringCounter) const;

private:
    friend bool FindBridge(const clsRingNode*, const clsRingNode*, std::int32_t*, std::int32_t*,
                           const clsRingNode*, const RingLink*, std::int32_t);
    const clsDPoint& Vertex(std::int32_t i) const { return m_pPoints[i == m_nCount ? 0 : i]; }
    void AddChild(clsRingNode* node, std::int32_t bridge);
    // The ring's bounds, made at the first containment test after a change of points.
    void UpdateBounds() const;
    // The other ring's bounds lie within this ring's (always for the root).
    bool BoundsHold(const clsRingNode* other) const;
    // A grid over the children's bounds, so that Insert offers a ring only to the children
    // whose bounds could hold it, and offers it only the children whose bounds it could
    // hold, in child order; made once a node has many children.
    struct ChildIndex;
    ChildIndex* CurrentIndex();
    void DropIndex();
    // The node's bounds are usable by the index: points, and every bound a finite number.
    bool HasFiniteBounds() const;

    clsDPoint* m_pPoints = nullptr;
    std::int32_t m_nCount = 0;
    std::vector<std::int32_t> m_Bridges;     // parallel to m_Children
    std::int16_t m_nRingNumber = 0;
    std::vector<clsRingNode*> m_Children;    // not owned
    std::int32_t m_nStartVertex = RING_NO_VERTEX;
    clsRingNode* m_pParent = nullptr;
    mutable bool m_bBoundsValid = false;
    mutable double m_Bounds[4] = {0, 0, 0, 0};  // min x, min y, max x, max y
    std::unique_ptr<ChildIndex> m_pIndex;
    std::uint64_t m_nOrder = 0;      // place among its parent's children (rising with the list)
    std::uint64_t m_nNextOrder = 0;  // the next child's place
};

// A bridge from outer vertex *a to inner vertex *b: first from the links for this pair of
// rings, else from the inner ring's leftmost vertex to an outer vertex. Every bridge is
// checked against the obstacles (the rings of obstacles' children other than the two) and
// against both rings' own edges. False when none is clear.
ORBEL_API bool FindBridge(const clsRingNode* outer, const clsRingNode* inner, std::int32_t* a, std::int32_t* b,
                          const clsRingNode* obstacles, const RingLink* links, std::int32_t linkCount);
