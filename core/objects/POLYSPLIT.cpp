#include "core/objects/POLYSPLIT.h"

#include <vector>

#include "core/objects/POLYLINE.h"
#include "orbel/LINE.h"

namespace {

struct Crossing {
    std::int32_t segment;  // the crossing lies on segment (segment, segment + 1)
    clsDPoint point;
};

// Segment i of the polyline meets the cut at one point (not running along it).
bool CrossesAt(const std::vector<clsDPoint>& p, std::int32_t i, const clsSegment& cut, clsDPoint* at) {
    const auto n = static_cast<std::int32_t>(p.size());
    const clsSegment edge(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>((i + 1) % n)]);
    if (edge.Length() == 0.0 || edge.IsParallel(cut)) return false;
    clsDPoint x = p[static_cast<std::size_t>(i)];
    if (!edge.Intersect(cut, &x)) return false;
    // The crossing takes its height along the edge.
    const clsDPoint& a = edge.GetStart();
    const clsDPoint& b = edge.GetEnd();
    const double t = a.Distance(x) / edge.Length();
    x.z = (IsNullOrdinate(a.z) || IsNullOrdinate(b.z)) ? UNASSIGNED_DOUBLE : a.z + (b.z - a.z) * t;
    x.precision = a.precision;
    *at = x;
    return true;
}

// Appends q unless it equals the last point kept.
void Push(std::vector<clsDPoint>& out, const clsDPoint& q) {
    if (out.empty() || !(out.back() == q)) out.push_back(q);
}

// The side (0 left, 1 right) of the first point of the run that lies off the cut's line;
// 2 when every one lies on it.
std::int32_t SideOfRun(const std::vector<clsDPoint>& run, const clsSegment& cut) {
    const clsLine line(cut.GetStart(), cut.GetEnd());
    for (const clsDPoint& q : run) {
        if (line.PassesNear(q)) continue;
        const double cross = line.DirectionX() * (q.y - line.BaseY()) - line.DirectionY() * (q.x - line.BaseX());
        return cross > 0 ? 0 : 1;
    }
    return 2;
}

void Replace(clsPolyline* polyline, const std::vector<clsDPoint>& points, bool closed) {
    polyline->RemoveAllPoints();
    polyline->AddPoints(static_cast<std::int32_t>(points.size()), points.data());
    polyline->SetClosed(closed);
}

}  // namespace

std::int32_t SplitPolylineByLine(clsPolyline* polyline, const clsDPoint& cutStart, const clsDPoint& cutEnd,
                                 std::int32_t startSegment, clsPolyline** piece) {
    if (piece) *piece = nullptr;
    if (!polyline || !piece) return SPLIT_FAILED;
    const std::int32_t n = polyline->GetCount();
    if (n < 2) return SPLIT_FAILED;
    std::vector<clsDPoint> p(static_cast<std::size_t>(n));
    if (polyline->GetPoints(p.data(), 0, n) != n) return SPLIT_FAILED;
    const bool closed = polyline->IsClosed() && n >= 3;
    const clsSegment cut(cutStart, cutEnd);
    if (cut.Length() == 0.0) return SPLIT_MISSED;

    const std::int32_t segments = closed ? n : n - 1;
    if (startSegment < 0 || startSegment >= segments) startSegment = 0;

    std::vector<clsDPoint> left, right;
    if (!closed) {
        // The first crossing round from the start segment that leaves a segment on either side.
        for (std::int32_t k = 0; k < segments; ++k) {
            const std::int32_t i = (startSegment + k) % segments;
            clsDPoint x;
            if (!CrossesAt(p, i, cut, &x)) continue;
            std::vector<clsDPoint> before, after;
            for (std::int32_t j = 0; j <= i; ++j) Push(before, p[static_cast<std::size_t>(j)]);
            Push(before, x);
            after.push_back(x);
            for (std::int32_t j = i + 1; j < n; ++j) Push(after, p[static_cast<std::size_t>(j)]);
            if (before.size() < 2 || after.size() < 2) continue;  // at an end: nothing cut off
            // The part before the crossing ends on the side its last vertex lies.
            std::vector<clsDPoint> probe(before.rbegin() + 1, before.rend());
            std::int32_t side = SideOfRun(probe, cut);
            if (side == 2) {
                std::vector<clsDPoint> ahead(after.begin() + 1, after.end());
                const std::int32_t other = SideOfRun(ahead, cut);
                if (other == 2) continue;
                side = 1 - other;
            }
            left = side == 0 ? std::move(before) : std::move(after);
            right = side == 0 ? std::move(after) : std::move(before);
            break;
        }
    } else {
        // Two crossings in turn round the ring; the runs between them are the two rings.
        std::int32_t found = 0;
        Crossing first{}, second{};
        for (std::int32_t k = 0; k < segments && found < 2; ++k) {
            const std::int32_t i = (startSegment + k) % segments;
            clsDPoint x;
            if (!CrossesAt(p, i, cut, &x)) continue;
            if (found == 1 && x == first.point) continue;  // the same crossing at a shared vertex
            (found == 0 ? first : second) = Crossing{i, x};
            ++found;
        }
        if (found == 2) {
            std::vector<clsDPoint> a, b;  // a runs on from the first crossing, b from the second
            Push(a, first.point);
            for (std::int32_t j = (first.segment + 1) % n;; j = (j + 1) % n) {
                Push(a, p[static_cast<std::size_t>(j)]);
                if (j == second.segment) break;
            }
            Push(a, second.point);
            Push(b, second.point);
            for (std::int32_t j = (second.segment + 1) % n;; j = (j + 1) % n) {
                Push(b, p[static_cast<std::size_t>(j)]);
                if (j == first.segment) break;
            }
            Push(b, first.point);
            if (a.size() >= 2 && a.back() == a.front()) a.pop_back();
            if (b.size() >= 2 && b.back() == b.front()) b.pop_back();
            const std::int32_t side = SideOfRun(a, cut);
            if (a.size() >= 3 && b.size() >= 3 && side != 2) {
                left = side == 0 ? std::move(a) : std::move(b);
                right = side == 0 ? std::move(b) : std::move(a);
            }
        }
    }
    if (left.empty()) return SPLIT_MISSED;

    auto* made = static_cast<clsPolyline*>(polyline->Clone(nullptr));
    if (!made) return SPLIT_FAILED;
    made->SetID(0);
    Replace(made, left, closed);
    Replace(polyline, right, closed);
    *piece = made;
    return 0;
}
