// Rectangular juts and recesses from the two newest taps on a line: a step out from the line
// by an offset, parallel to it and back, put into the line or made a line of its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/TAPCURVE.h"
#include "core/objects/FEATURE.h"
#include "core/objects/POLYLINE.h"
#include "orbel/BASEKITS.h"
#include "orbel/GEORECT.h"
#include "orbel/LINE.h"

namespace {

// The line's vertices and what the jut asks of them.
class clsJutBase {
public:
    explicit clsJutBase(const clsFeature& line)
        : m_Line(line), m_nCount(line.GetCount()), m_bClosed(line.IsClosed()),
          m_Vertices(static_cast<std::size_t>(std::max(m_nCount, 0))) {
        if (m_nCount > 0) line.GetPoints(m_Vertices.data(), 0, m_nCount);
    }

    const clsDPoint& Vertex(std::int32_t i) const { return m_Vertices[static_cast<std::size_t>(i % m_nCount)]; }
    clsSegment Segment(std::int32_t s) const { return clsSegment(Vertex(s), Vertex(s + 1)); }

    // The second tap: at a vertex the segment that ends there, else the nearest segment with
    // the tap moved onto it; -1 when the tap lies beside no segment.
    std::int32_t PlaceSecond(clsDPoint* tap, bool* onVertex) const {
        const std::int32_t v = VertexAt(*tap);
        if (v < 0) return MoveOnto(tap);
        *onVertex = true;
        return SegmentEndingAt(v);
    }
    // The first tap: at a vertex whichever of the vertex's two segments lies nearer to s2
    // counted round the line (the one that starts there on a tie), else as the second tap.
    std::int32_t PlaceFirst(clsDPoint* tap, std::int32_t s2, bool* onVertex) const {
        const std::int32_t v = VertexAt(*tap);
        if (v < 0) return MoveOnto(tap);
        *onVertex = true;
        const std::int32_t from = v, to = (v - 1 + m_nCount) % m_nCount;
        // An open line has no segment from its last vertex back to its first.
        if (!m_bClosed && v == m_nCount - 1) return to;
        if (!m_bClosed && v == 0) return from;
        return IndexDistance(to, s2) < IndexDistance(from, s2) ? to : from;
    }

private:
    std::int32_t VertexAt(const clsDPoint& point) const {
        const auto at = std::find(m_Vertices.begin(), m_Vertices.end(), point);
        return at == m_Vertices.end() ? -1 : static_cast<std::int32_t>(at - m_Vertices.begin());
    }
    std::int32_t SegmentEndingAt(std::int32_t v) const {
        if (v == 0 && !m_bClosed) return 0;
        return (v - 1 + m_nCount) % m_nCount;
    }
    std::int32_t MoveOnto(clsDPoint* tap) const {
        clsDPoint nearest;
        const std::int32_t s = m_Line.SegmentNearest(*tap, &nearest, nullptr, false);
        if (s >= 0) *tap = nearest;
        return s;
    }
    std::int32_t IndexDistance(std::int32_t c, std::int32_t s) const {
        const std::int32_t d = std::abs(c - s);
        return std::min(d, m_nCount - d);
    }

    const clsFeature& m_Line;
    std::int32_t m_nCount;
    bool m_bClosed;
    std::vector<clsDPoint> m_Vertices;
};

// The jut's outer side is too short to see, or it folds back onto its first side.
bool JutIsDegenerate(const std::vector<clsDPoint>& jut) {
    return jut[1].Distance(jut[2]) < JUT_MIN_SIDE || PointsCollinear(jut[0], jut[1], jut[2]);
}

}  // namespace

std::int32_t clsCoreDoc::TapsToRectangularJut(double offset, std::int32_t side, std::uint8_t insert) {
    std::vector<clsDPoint> taps = RecentTaps(m_Taps, 2, 2);
    if (taps.empty()) return CAPTURE_TOO_FEW;
    clsDrawnObject* line = FindLineUnderEndTaps(2);
    if (!line) return LINE_NOT_FOUND;
    const auto* feature = dynamic_cast<const clsFeature*>(line);
    // A line of one point has no segment to stand on; an offset of no number would put
    // points of no place into the line.
    if (!feature || feature->GetCount() < 2 || !std::isfinite(offset)) return DOC_FAILED;
    const clsJutBase base(*feature);

    clsDPoint t1 = taps[0], t2 = taps[1];
    bool onVertex = false;
    bool retried = false;
    std::vector<clsDPoint> jut;
    for (;;) {
        const std::int32_t s2 = base.PlaceSecond(&t2, &onVertex);
        const std::int32_t s1 = s2 < 0 ? -1 : base.PlaceFirst(&t1, s2, &onVertex);
        // A tap beside no segment (past an end, round the outside of a corner) has no place.
        if (s1 < 0) return DOC_FAILED;
        clsDPoint a = base.Vertex(s1), b = base.Vertex(s1 + 1);
        // The direction runs from the segment's end nearer the first tap: the side is taken
        // from the way the user tapped.
        if (a.Distance(t1) > a.Distance(t2)) std::swap(a, b);
        const clsLine along(a, b);
        const clsDPoint q1 = along.PerpendicularPoint(t1, offset, side != 0);
        const clsLine outer = along.ParallelThrough(q1);
        const clsSegment second = base.Segment(s2);
        jut = {t1, q1};
        clsDPoint meet = q1;
        if (outer.Intersect(second, &meet) && second.Contains(meet)) {
            jut.push_back(meet);
        } else {
            if (!outer.Intersect(outer.PerpendicularThrough(t2), &meet)) {
                CORE_REPORT(CORE_ERROR, "No intersection found!");
                return DOC_FAILED;
            }
            jut.push_back(meet);
            jut.push_back(t2);
        }
        // A tap on a vertex may have taken the segment the jut cannot stand on: once more
        // from the other tap, to the same side.
        if (!onVertex || !JutIsDegenerate(jut)) break;
        if (retried) return DOC_FAILED;
        std::swap(t1, t2);
        side = side == 0 ? 1 : 0;
        retried = true;
    }

    const auto k = static_cast<std::int32_t>(jut.size());
    if (insert) {
        BeginOperation(OPERATION_TAPS_JUT);
        const std::int32_t result = InsertPointsIntoLine(k, jut.data(), line, UNDO_INSERT_JUT);
        EndOperation();
        return result;
    }
    for (clsDPoint& point : jut) point.z = UNASSIGNED_DOUBLE;
    return AssignNew(this, new clsPolyline(0, k, jut.data(), false), OPERATION_TAPS_JUT, UNDO_ADD_JUT);
}
