#include "core/objects/RINGNEST.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A ring's last vertex repeats vertex 0, so an index there names vertex 0.
std::int32_t SamePlace(std::int32_t i, std::int32_t count) { return i == count - 1 ? 0 : i; }

// Whether edge j of a ring of count vertices ends at vertex v (v already folded to 0..count-2).
bool EdgeTouches(std::int32_t j, std::int32_t v, std::int32_t count) {
    if (j == v) return true;
    if (v == 0) return j == count - 2 || j == count - 1;
    return j == v - 1;
}

bool OwnEdgesMeet(const clsRingNode* ring, std::int32_t v, const clsDPoint& q, const clsDPoint& p) {
    const std::int32_t count = ring->GetCount();
    clsDPoint a;
    clsDPoint b;
    for (std::int32_t j = 0; j < count; ++j) {
        if (EdgeTouches(j, v, count)) continue;
        ring->GetPoint(&a, j);
        ring->GetPoint(&b, j + 1);
        if (SegmentsIntersect(a, b, q, p)) return true;
    }
    return false;
}

bool ObstacleCrosses(const clsRingNode* obstacles, const clsRingNode* outer, const clsRingNode* inner,
                     const clsDPoint& p, const clsDPoint& q) {
    if (obstacles == nullptr) return false;
    for (std::int32_t k = 0; k < obstacles->GetChildCount(); ++k) {
        const clsRingNode* ring = obstacles->GetChild(k);
        if (ring == outer || ring == inner) continue;
        if (ring->CrossesSegment(p, q)) return true;
    }
    return false;
}

// The bridge from outer vertex v to inner vertex w meets no obstacle and no edge of either
// ring other than those at its own ends.
bool BridgeClear(const clsRingNode* outer, std::int32_t v, const clsRingNode* inner, std::int32_t w,
                 const clsRingNode* obstacles) {
    clsDPoint p;
    clsDPoint q;
    inner->GetPoint(&p, w);
    outer->GetPoint(&q, v);
    if (ObstacleCrosses(obstacles, outer, inner, p, q)) return false;
    if (OwnEdgesMeet(outer, v, q, p)) return false;
    return !OwnEdgesMeet(inner, w, q, p);
}

// The crossing-number walk of the point-in-polygon test, except that a point coinciding
// with a vertex means exactly the same coordinates: a ring's coordinates may be in any
// unit, so the millimetre step of point equality does not apply.
bool InsideRing(const clsDPoint* pts, std::int32_t n, const clsDPoint& p) {
    if (n < 3) return false;
    const clsDPoint* prev = &pts[n - 1];
    bool inside = false;
    bool yPrev = p.y <= prev->y;
    for (std::int32_t i = 0; i < n; ++i) {
        const clsDPoint* cur = &pts[i];
        if (cur->x == p.x && cur->y == p.y) return false;
        const bool yCur = p.y <= cur->y;
        if (yPrev != yCur) {
            const bool xPrev = p.x <= prev->x;
            const bool xCur = p.x <= cur->x;
            if (xPrev == xCur) {
                if (xPrev) inside = !inside;
            } else if (p.x <= cur->x - (prev->x - cur->x) * (cur->y - p.y) / (prev->y - cur->y)) {
                inside = !inside;
            }
        }
        yPrev = yCur;
        prev = cur;
    }
    return inside;
}

// Children from which a node keeps a child index; below it a plain walk costs as little.
constexpr std::size_t kIndexFrom = 32;
// A box over more cells than this is offered every ring instead of being filed per cell.
constexpr std::int64_t kMaxCoverCells = 16;
// Cell numbers are held within this range (a monotone clamp keeps every answer a superset).
constexpr double kCellLimit = 1073741824.0;

}  // namespace

// Every answer is a superset, in child order, of the children that the plain walk would
// not pass over at once: Insert still makes every bounds test itself, so the tree comes out
// the same. A child with bounds [x0, x1] x [y0, y1] is filed under each cell its box covers
// (or among the wide ones), and under the cell of its lower-left corner: a box that holds a
// ring's box holds its lower-left corner, and a box within a ring's box has its lower-left
// corner there. Children without points or with bounds that are no finite numbers are
// offered everything.
struct clsRingNode::ChildIndex {
    // The cells a box covers: lowest x, lowest y, highest x, highest y.
    struct Cells {
        std::int64_t x0, y0, x1, y1;
        double Count() const { return static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1); }
    };
    double originX = 0.0;
    double originY = 0.0;
    double cell = 1.0;
    std::size_t madeFor = 0;
    std::size_t wideWhenMade = 0;
    std::unordered_map<std::uint64_t, std::vector<clsRingNode*>> cover;
    std::unordered_map<std::uint64_t, std::vector<clsRingNode*>> corner;
    std::vector<clsRingNode*> wide;
    std::vector<clsRingNode*> odd;

    Cells CellsOf(const double* b) const {
        return {Clamp((b[0] - originX) / cell), Clamp((b[1] - originY) / cell), Clamp((b[2] - originX) / cell),
                Clamp((b[3] - originY) / cell)};
    }
    static std::int64_t Clamp(double q) {
        if (!(q > -kCellLimit)) return static_cast<std::int64_t>(-kCellLimit);
        if (q > kCellLimit) return static_cast<std::int64_t>(kCellLimit);
        return static_cast<std::int64_t>(std::floor(q));
    }
    static std::uint64_t Key(std::int64_t x, std::int64_t y) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
    }
    static void Drop(std::vector<clsRingNode*>& list, const clsRingNode* node) {
        auto it = std::find(list.begin(), list.end(), node);
        if (it != list.end()) list.erase(it);
    }

    // Each list the child goes into by the bounds it has. A change of a placed ring's points
    // drops its parent's index, so these are the lists it was filed in.
    template <typename Visit>
    void ListsOf(const clsRingNode* child, Visit visit) {
        if (!child->HasFiniteBounds()) {
            visit(odd);
            return;
        }
        const Cells c = CellsOf(child->m_Bounds);
        if (c.Count() > kMaxCoverCells) {
            visit(wide);
        } else {
            for (std::int64_t x = c.x0; x <= c.x1; ++x)
                for (std::int64_t y = c.y0; y <= c.y1; ++y) visit(cover[Key(x, y)]);
        }
        visit(corner[Key(c.x0, c.y0)]);
    }
    void Add(clsRingNode* child) {
        ListsOf(child, [child](std::vector<clsRingNode*>& list) { list.push_back(child); });
    }
    void Remove(const clsRingNode* child) {
        ListsOf(child, [child](std::vector<clsRingNode*>& list) { Drop(list, child); });
    }

    static void InOrder(std::vector<clsRingNode*>& out) {
        std::sort(out.begin(), out.end(),
                  [](const clsRingNode* l, const clsRingNode* r) { return l->m_nOrder < r->m_nOrder; });
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    // The children whose bounds may hold the ring's (finite) bounds.
    void Holders(const double* b, std::vector<clsRingNode*>& out) const {
        out.clear();
        const Cells c = CellsOf(b);
        if (auto it = cover.find(Key(c.x0, c.y0)); it != cover.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
        out.insert(out.end(), wide.begin(), wide.end());
        out.insert(out.end(), odd.begin(), odd.end());
        InOrder(out);
    }

    // The children whose bounds may lie within the ring's (finite) bounds; false when the
    // ring covers more cells than there are children (then a walk over them all is cheaper).
    bool Held(const double* b, std::size_t children, std::vector<clsRingNode*>& out) const {
        out.clear();
        const Cells c = CellsOf(b);
        if (c.Count() > static_cast<double>(children)) return false;
        for (std::int64_t x = c.x0; x <= c.x1; ++x)
            for (std::int64_t y = c.y0; y <= c.y1; ++y)
                if (auto it = corner.find(Key(x, y)); it != corner.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
        out.insert(out.end(), odd.begin(), odd.end());
        InOrder(out);
        return true;
    }
};

bool clsRingNode::HasFiniteBounds() const {
    if (m_nCount <= 0) return false;
    UpdateBounds();
    return std::isfinite(m_Bounds[0]) && std::isfinite(m_Bounds[1]) && std::isfinite(m_Bounds[2]) &&
           std::isfinite(m_Bounds[3]);
}

void clsRingNode::DropIndex() { m_pIndex.reset(); }

clsRingNode::ChildIndex* clsRingNode::CurrentIndex() {
    const std::size_t n = m_Children.size();
    if (n < kIndexFrom) {
        m_pIndex.reset();
        return nullptr;
    }
    // Made again when the children have doubled, or when wide ones pile up (not again for as
    // many wide ones as the last making left).
    if (m_pIndex && n < 2 * m_pIndex->madeFor &&
        m_pIndex->wide.size() <= std::max({std::size_t{64}, n / 8, 2 * m_pIndex->wideWhenMade}))
        return m_pIndex.get();
    // Cells about the size of the median child, from the lowest corner of them all.
    std::vector<double> sizes;
    double ox = std::numeric_limits<double>::infinity(), oy = ox;
    for (const clsRingNode* child : m_Children) {
        if (!child->HasFiniteBounds()) continue;
        const double* b = child->m_Bounds;
        const double size = std::max(b[2] - b[0], b[3] - b[1]);
        if (std::isfinite(size) && size > 0.0) sizes.push_back(size);
        ox = std::min(ox, b[0]);
        oy = std::min(oy, b[1]);
    }
    auto index = std::unique_ptr<ChildIndex>(new (std::nothrow) ChildIndex);
    if (!index) {
        m_pIndex.reset();
        return nullptr;
    }
    if (!sizes.empty()) {
        std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
        index->cell = sizes[sizes.size() / 2];
    }
    index->originX = std::isfinite(ox) ? ox : 0.0;
    index->originY = std::isfinite(oy) ? oy : 0.0;
    index->madeFor = n;
    for (clsRingNode* child : m_Children) index->Add(child);
    index->wideWhenMade = index->wide.size();
    m_pIndex = std::move(index);
    return m_pIndex.get();
}

clsRingNode::clsRingNode() = default;

clsRingNode::~clsRingNode() { delete[] m_pPoints; }

bool clsRingNode::AllocPoints(std::int32_t n) {
    if (n < 0) return false;
    clsDPoint* points = n > 0 ? new (std::nothrow) clsDPoint[static_cast<std::size_t>(n)] : nullptr;
    if (n > 0 && points == nullptr) return false;
    delete[] m_pPoints;
    m_pPoints = points;
    m_nCount = n;
    m_bBoundsValid = false;
    // The parent's index holds the bounds this ring had.
    if (m_pParent) m_pParent->DropIndex();
    return true;
}

void clsRingNode::SetPoint(std::int32_t i, double x, double y) {
    if (i < 0 || i >= m_nCount) return;
    m_pPoints[i] = clsDPoint(x, y);
    m_bBoundsValid = false;
    // The parent's index holds the bounds this ring had.
    if (m_pParent) m_pParent->DropIndex();
}

void clsRingNode::UpdateBounds() const {
    if (m_bBoundsValid || m_nCount <= 0) return;
    m_Bounds[0] = m_Bounds[2] = m_pPoints[0].x;
    m_Bounds[1] = m_Bounds[3] = m_pPoints[0].y;
    for (std::int32_t i = 1; i < m_nCount; ++i) {
        m_Bounds[0] = std::min(m_Bounds[0], m_pPoints[i].x);
        m_Bounds[1] = std::min(m_Bounds[1], m_pPoints[i].y);
        m_Bounds[2] = std::max(m_Bounds[2], m_pPoints[i].x);
        m_Bounds[3] = std::max(m_Bounds[3], m_pPoints[i].y);
    }
    m_bBoundsValid = true;
}

clsDPoint* clsRingNode::GetPoint(clsDPoint* out, std::int32_t i) const {
    if (i >= 0 && i <= m_nCount && m_nCount > 0) *out = Vertex(i);
    return out;
}

bool clsRingNode::Contains(const clsRingNode* other, bool allPoints) const {
    if (m_nCount == 0) return true;
    if (other->m_nCount == 0) return false;
    const std::int32_t n = allPoints ? other->m_nCount : 1;
    if (allPoints && !BoundsHold(other)) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!InsideRing(m_pPoints, m_nCount, other->m_pPoints[i])) return false;
    }
    return true;
}

void clsRingNode::RemoveChild(const clsRingNode* node) {
    auto it = std::find(m_Children.begin(), m_Children.end(), node);
    if (it == m_Children.end()) return;
    m_Bridges.erase(m_Bridges.begin() + (it - m_Children.begin()));
    m_Children.erase(it);
    DropIndex();
}

void clsRingNode::AddChild(clsRingNode* node, std::int32_t bridge) {
    m_Children.push_back(node);
    m_Bridges.push_back(bridge);
    node->m_nOrder = m_nNextOrder++;
    if (m_pIndex) m_pIndex->Add(node);
}

bool clsRingNode::Insert(clsRingNode* node) {
    // A ring outside this one's bounds is inside neither it nor any ring below it.
    if (!BoundsHold(node)) return false;
    // A child whose bounds do not hold the ring's turns it away at once, and so does the
    // ring for a child whose bounds its own do not hold: with many children the index names
    // the others, in child order, and the walk skips the rest.
    ChildIndex* index = node->HasFiniteBounds() ? CurrentIndex() : nullptr;
    std::vector<clsRingNode*> candidates;
    if (index) {
        index->Holders(node->m_Bounds, candidates);
        for (clsRingNode* child : candidates) {
            if (child->Insert(node)) return true;
        }
    } else {
        for (clsRingNode* child : m_Children) {
            if (child->Insert(node)) return true;
        }
    }
    if (!Contains(node, true)) return false;
    node->m_pParent = this;
    // Each earlier child is offered once; those taken leave this list and the index, the rest
    // keep their order. The index names the children whose bounds may lie within the ring's:
    // the others it could not take.
    const bool named = index && index->Held(node->m_Bounds, m_Children.size(), candidates);
    std::size_t taken = 0;
    for (clsRingNode* child : named ? candidates : m_Children) {
        if (!node->Insert(child)) continue;
        if (m_pIndex) m_pIndex->Remove(child);
        ++taken;
    }
    // A taken child has its parent below the ring now, whatever moved it further on the way.
    if (taken > 0) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < m_Children.size(); ++k) {
            if (m_Children[k]->m_pParent != this) continue;
            m_Children[kept] = m_Children[k];
            m_Bridges[kept] = m_Bridges[k];
            ++kept;
        }
        m_Children.resize(kept);
        m_Bridges.resize(kept);
    }
    AddChild(node, RING_NO_VERTEX);
    return true;
}

bool clsRingNode::BoundsHold(const clsRingNode* other) const {
    if (m_nCount == 0) return true;
    if (other->m_nCount == 0) return false;
    UpdateBounds();
    other->UpdateBounds();
    return other->m_Bounds[0] >= m_Bounds[0] && other->m_Bounds[1] >= m_Bounds[1] &&
           other->m_Bounds[2] <= m_Bounds[2] && other->m_Bounds[3] <= m_Bounds[3];
}

void clsRingNode::Orient(bool clockwise) {
    for (clsRingNode* child : m_Children) child->Orient(!clockwise);
    if (m_nCount <= 0) return;
    double s = 0.0;
    for (std::int32_t i = 0; i < m_nCount; ++i) {
        const clsDPoint& prev = m_pPoints[i == 0 ? m_nCount - 1 : i - 1];
        const clsDPoint& cur = m_pPoints[i];
        s += prev.x * cur.y - prev.y * cur.x;
    }
    if ((clockwise && s > 0.0) || (!clockwise && s < 0.0)) std::reverse(m_pPoints, m_pPoints + m_nCount);
}

bool clsRingNode::CrossesSegment(const clsDPoint& p1, const clsDPoint& p2) const {
    for (std::int32_t i = 0; i < m_nCount; ++i) {
        if (SegmentsIntersect(p1, p2, Vertex(i), Vertex(i + 1))) return true;
    }
    return false;
}

bool FindBridge(const clsRingNode* outer, const clsRingNode* inner, std::int32_t* a, std::int32_t* b,
                const clsRingNode* obstacles, const RingLink* links, std::int32_t linkCount) {
    const std::int32_t outerCount = outer->m_nCount;
    const std::int32_t innerCount = inner->m_nCount;
    if (outerCount <= 0 || innerCount <= 0) return false;
    for (std::int32_t k = 0; links != nullptr && k < linkCount; ++k) {
        const RingLink& link = links[k];
        if (link.outerRing != outer->m_nRingNumber || link.innerRing != inner->m_nRingNumber) continue;
        if (link.outerVertex < 0 || link.outerVertex >= outerCount) continue;
        if (link.innerVertex < 0 || link.innerVertex >= innerCount) continue;
        const std::int32_t v = SamePlace(link.outerVertex, outerCount);
        const std::int32_t w = SamePlace(link.innerVertex, innerCount);
        if (!BridgeClear(outer, v, inner, w, obstacles)) continue;
        *a = v;
        *b = w;
        return true;
    }

    std::int32_t w = 0;
    for (std::int32_t i = 1; i < innerCount; ++i) {
        if (inner->m_pPoints[i].x < inner->m_pPoints[w].x) w = i;
    }
    w = SamePlace(w, innerCount);
    const clsDPoint& p = inner->m_pPoints[w];
    std::int32_t candidate = -1;
    for (std::int32_t j = 0; j < outerCount; ++j) {
        const clsDPoint& from = outer->Vertex(j);
        if (candidate >= 0 && !SegmentsIntersect(from, outer->Vertex(j + 1), outer->Vertex(candidate), p)) continue;
        if (from.x > p.x || ObstacleCrosses(obstacles, outer, inner, from, p))
            candidate = -1;
        else
            candidate = j;
    }
    if (candidate < 0) return false;
    candidate = SamePlace(candidate, outerCount);
    if (!BridgeClear(outer, candidate, inner, w, obstacles)) {
        // The scan's choice is blocked: the other outer vertices, nearest first.
        std::vector<std::pair<double, std::int32_t>> others;
        others.reserve(static_cast<std::size_t>(outerCount));
        for (std::int32_t j = 0; j < std::max(outerCount - 1, 1); ++j) {
            if (j == candidate) continue;
            const double dx = outer->m_pPoints[j].x - p.x;
            const double dy = outer->m_pPoints[j].y - p.y;
            const double d2 = dx * dx + dy * dy;
            // A distance that is no number would break the sort's order: such a vertex goes last.
            others.emplace_back(std::isnan(d2) ? std::numeric_limits<double>::infinity() : d2, j);
        }
        std::stable_sort(others.begin(), others.end(),
                         [](const auto& l, const auto& r) { return l.first < r.first; });
        candidate = -1;
        for (const auto& other : others) {
            if (BridgeClear(outer, other.second, inner, w, obstacles)) {
                candidate = other.second;
                break;
            }
        }
        if (candidate < 0) return false;
    }
    *a = candidate;
    *b = w;
    return true;
}

bool clsRingNode::BridgeHoles(const RingLink* links, std::int32_t linkCount) {
    const std::int32_t n = GetChildCount();
    if (m_nCount > 0 && n > 0) {
        std::int32_t remaining = n;
        std::int32_t a = 0;
        std::int32_t b = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            clsRingNode* child = m_Children[static_cast<std::size_t>(i)];
            if (child->m_nStartVertex != RING_NO_VERTEX) {
                --remaining;
            } else if (FindBridge(this, child, &a, &b, this, links, linkCount)) {
                --remaining;
                m_Bridges[static_cast<std::size_t>(i)] = a;
                child->m_nStartVertex = b;
            }
        }
        // Holes left over join a sibling that already has its bridge.
        std::int32_t passes = 0;
        while (remaining > 0) {
            for (std::int32_t i = 0; i < n; ++i) {
                clsRingNode* child = m_Children[static_cast<std::size_t>(i)];
                if (child->m_nStartVertex != RING_NO_VERTEX) continue;
                for (std::int32_t j = 0; j < n; ++j) {
                    clsRingNode* sibling = m_Children[static_cast<std::size_t>(j)];
                    if (j == i || sibling->m_nStartVertex == RING_NO_VERTEX) continue;
                    if (!FindBridge(sibling, child, &a, &b, this, links, linkCount)) continue;
                    --remaining;
                    child->m_pParent = sibling;
                    child->m_nStartVertex = b;
                    sibling->AddChild(child, a);
                    break;
                }
            }
            if (++passes >= n && remaining > 0) return false;
        }
        DropIndex();
        for (std::size_t i = 0; i < m_Children.size();) {
            if (m_Children[i]->m_pParent != this) {
                m_Children.erase(m_Children.begin() + static_cast<std::ptrdiff_t>(i));
                m_Bridges.erase(m_Bridges.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    bool ok = true;
    for (std::size_t i = 0; i < m_Children.size(); ++i) {
        if (!m_Children[i]->BridgeHoles(links, linkCount)) ok = false;
    }
    return ok;
}

std::int64_t clsRingNode::CountOutputPoints() const {
    std::int64_t total = m_nCount;
    for (const clsRingNode* child : m_Children) total += child->CountOutputPoints() + 1;
    return total;
}

std::int64_t clsRingNode::CountOutputRings() const {
    std::int64_t total = m_nCount > 0 ? 1 : 0;
    for (const clsRingNode* child : m_Children) total += child->CountOutputRings();
    return total;
}

void clsRingNode::WritePoints(double* points, std::int32_t* pointIndex, std::int16_t* ringPositions,
                              std::int32_t* ringCounter) const {
    if (m_nCount <= 0) return;
    auto put = [&](std::int32_t v) {
        points[2 * *pointIndex] = m_pPoints[v].x;
        points[2 * *pointIndex + 1] = m_pPoints[v].y;
        ++*pointIndex;
    };
    const std::int32_t r = (*ringCounter)++;
    ringPositions[2 * r] = static_cast<std::int16_t>(*pointIndex);
    for (std::int32_t i = 0; i < m_nCount - 1; ++i) {
        const std::int32_t v = m_nStartVertex == RING_NO_VERTEX ? i : (m_nStartVertex + i) % (m_nCount - 1);
        put(v);
        for (std::size_t k = 0; k < m_Children.size(); ++k) {
            if (m_Bridges[k] != v) continue;
            m_Children[k]->WritePoints(points, pointIndex, ringPositions, ringCounter);
            put(v);
        }
    }
    ringPositions[2 * r + 1] = static_cast<std::int16_t>(*pointIndex);
    put(m_nStartVertex == RING_NO_VERTEX ? 0 : m_nStartVertex);
}
