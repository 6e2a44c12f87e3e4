// Taps to new lines and polygons: the capture operations of the document.
#include <algorithm>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/TAPCURVE.h"
#include "core/document/UNDO.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"

namespace {

// Operation codes (heard by the host with the operation's start and end) and undo labels.
constexpr std::int32_t OPERATION_TAPS_TO_POLYLINE = 200;
constexpr std::int32_t OPERATION_TAPS_TO_NTPOLYGON = 222;
constexpr std::int32_t OPERATION_POINTS_TO_NTPOLYGON = 223;
constexpr std::int32_t OPERATION_TAPS_TO_RING = 224;
constexpr std::int32_t UNDO_JOIN_TAPS = 10302;
constexpr std::int32_t UNDO_CREATE_POLYGON = 10418;
constexpr std::int32_t UNDO_ADD_POLYGON_HOLE = 10419;

// A one-ring polygon of the points as they are.
clsNTPolygon* NewPolygon(const std::vector<clsDPoint>& points) {
    // The count is taken once and serves both the ring and the polygon, so the single ring spans
    // the whole array.
    const std::int32_t count = static_cast<std::int32_t>(points.size());
    const clsRingRange ring(0, count);
    return new clsNTPolygon(0, &ring, 1, count, points.data());
}

}  // namespace

// With taps A, B, C, A the line is closed and keeps three points. Two taps at one place stay an
// open line of two points, since closing needs more than two.
std::int32_t clsCoreDoc::TapsToPolyline(std::int32_t n) {
    std::vector<clsDPoint> points = RecentTaps(m_Taps, n, 2);
    if (points.empty()) return CAPTURE_TOO_FEW;
    // Closed when it ends where it began; the repeated point is not kept.
    const bool closed = points.size() > 2 && points.front() == points.back();
    // The test has to come before this, because once the last point is gone the ends no longer
    // match.
    if (closed) points.pop_back();
    auto* line = new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), closed);
    return AssignNew(this, line, OPERATION_TAPS_TO_POLYLINE, UNDO_JOIN_TAPS);
}

// A last tap on the first one stays in the ring here: A, B, C, A gives four points, where the
// polyline capture would keep three.
std::int32_t clsCoreDoc::TapsToNTPolygon(std::int32_t n) {
    const std::vector<clsDPoint> points = RecentTaps(m_Taps, n, 3);
    if (points.empty()) return CAPTURE_TOO_FEW;
    return AssignNew(this, NewPolygon(points), OPERATION_TAPS_TO_NTPOLYGON, UNDO_CREATE_POLYGON);
}

std::int32_t clsCoreDoc::PointsToNTPolygon(const clsPointList* list) {
    // A null list counts as empty and so ends as too few points.
    const std::int32_t count = list ? list->GetCount() : 0;
    if (count < 3) return CAPTURE_TOO_FEW;
    std::vector<clsDPoint> points(static_cast<std::size_t>(count));
    // A partial read is refused whole; otherwise the unread places would become vertices with
    // default coordinates.
    if (list->GetPoints(points.data(), 0, count) != count) return CAPTURE_TOO_FEW;
    return AssignNew(this, NewPolygon(points), OPERATION_POINTS_TO_NTPOLYGON, UNDO_CREATE_POLYGON);
}

std::int32_t clsCoreDoc::TapsToNTPolygonRing(clsNTPolygon* polygon, std::int32_t n) {
    const std::vector<clsDPoint> points = RecentTaps(m_Taps, n, 3);
    if (points.empty()) return CAPTURE_TOO_FEW;
    // Both checks come before the operation begins, so an early return leaves neither the
    // operation nor the undo group open. With too few taps and no polygon, the tap code is
    // returned.
    if (!polygon) return DOC_FAILED;
    BeginOperation(OPERATION_TAPS_TO_RING);
    m_pUndo->Begin(UNDO_ADD_POLYGON_HOLE);
    // The undo entry is made while the polygon is still without the new ring.
    m_pUndo->Add(new clsFeatureChangeUndo(this, polygon, 1));
    polygon->AddRingPoints(points.data(), static_cast<std::int32_t>(points.size()));
    m_pUndo->End();
    EndOperation();
    return DOC_DONE;
}
