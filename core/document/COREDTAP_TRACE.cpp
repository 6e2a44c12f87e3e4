// Features made by walking the network instead of taking the taps as vertices: the polygon
// round a face of the network, the polygon and the line through the taps along the network's
// lines. A new polygon may take the place of the lines it runs along, in the same undo step.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/GRAF.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/view/INTERRUPT.h"
#include "orbel/DRECT.h"
#include "orbel/LINE.h"

namespace {

// The walk round a face keeps to vertices where features meet; the route through taps may
// also stop along a segment.
constexpr std::uint16_t FACE_WALK_RULES = trfTX | trfClean;
constexpr std::uint16_t TAP_ROUTE_RULES = trfTX | trfClean | trfVirtual;
// Pauses of the visual feedback (ms), and the route search's steps between its questions.
constexpr std::int32_t WALK_STEP_DELAY = 30;
constexpr std::int32_t ROUTE_STEP_DELAY = 100;
constexpr std::int32_t WALK_JUNCTION_DELAY = 150;
constexpr std::int32_t TAP_ROUTE_INTERVAL = 100;

// A walk can only turn at a start where more than one path leaves.
bool StartWalkAt(clsTraverse* walk, const clsDPoint& point) {
    return walk->StartAt(point) && walk->GetRootJunction() && walk->GetRootJunction()->GetPathCount() > 1;
}

// Whether every vertex of the feature is a vertex of the polygon.
bool LiesOnPolygon(const clsDrawnObject* feature, const clsNTPolygon& polygon) {
    for (std::int32_t i = 0; i < feature->GetCount(); ++i) {
        clsDPoint vertex;
        if (feature->GetPoint(i, &vertex) != 0 || coredtap::FirstVertexAt(&polygon, vertex) < 0) return false;
    }
    return true;
}

// The polylines of the walk's route that the polygon wholly runs along, of the area asked for
// (any area for a negative one), each once, in route order.
std::vector<clsDrawnObject*> UtilisedLines(const clsTraverse& walk, const clsNTPolygon& polygon,
                                           std::int32_t areaID) {
    std::vector<clsDrawnObject*> lines;
    for (const std::unique_ptr<clsGraphPath>& path : walk.GetRoute(walk.GetRootJunction(), true)) {
        clsDrawnObject* feature = path->GetFeature();
        if (!feature->IsKindOf(CLASSID_POLYLINE) || std::find(lines.begin(), lines.end(), feature) != lines.end())
            continue;
        if (areaID > 0 && feature->GetAreaID() != areaID) continue;
        if (LiesOnPolygon(feature, polygon)) lines.push_back(feature);
    }
    return lines;
}

}  // namespace

clsFeature* clsCoreDoc::FindPolygon(std::int32_t deleteUtilised, bool visualFeedback) {
    if (TapCount() < 2) {
        SetErrorStatus(CAPTURE_TOO_FEW);
        return nullptr;
    }
    SetErrorStatus(DOC_DONE);
    // The walk sets out along the way from the earlier tap to the newest.
    const clsDPoint a = TapsRetrieve(1);
    const clsDPoint b = TapsRetrieve(0);

    clsFeatureList results;
    clsTapHitQuery query(&results);
    query.SetDocument(this);
    query.SetRect(TapsGetHitRectangle(0));
    RunQuery(&query, -1);
    if (query.DropResultsOfClass(CLASSID_SYMBOL) != 0) {
        SetErrorStatus(LINE_NOT_FOUND);
        return nullptr;
    }

    clsTraverse walk(FACE_WALK_RULES);
    walk.SetVisualFeedback(visualFeedback, WALK_STEP_DELAY, WALK_JUNCTION_DELAY);
    std::int32_t status = TRAVERSE_STEPPED;
    bool started = false;
    clsFeaturePoint node(b);
    if (query.FindCoincidentVertex(&node, true) == 0 && node.feature && node.flag) {
        // On a node where features meet.
        started = StartWalkAt(&walk, b);
        if (started) status = walk.TraverseLeftRelative(a.BinaryAngleTo(b), nullptr);
    } else {
        // On the nearest segment, from one of its ends.
        clsFeaturePoint nearest(b);
        if (query.FindNearestSegment(&nearest, false) != 0 || !nearest.feature) {
            SetErrorStatus(LINE_NOT_FOUND);
            return nullptr;
        }
        clsDrawnObject* line = nearest.feature;
        const std::int32_t n = line->GetCount();
        const std::int32_t s = nearest.index;
        clsDPoint e1, e2;
        line->GetPoint(s, &e1);
        line->GetPoint((s + 1) % n, &e2);
        if (s == n - 2) {
            // The segment before the last vertex: from the line's end that keeps the earlier tap
            // on the left, along the line.
            clsDPoint start;
            line->GetPoint(clsSegment(e1, e2).SideOf(a) == 0 ? 0 : n - 1, &start);
            started = StartWalkAt(&walk, start);
            if (started) {
                clsGraphJunction* root = walk.GetRootJunction();
                clsGraphPath* path = root->NextPath(nullptr);
                while (path->GetFeature() != line && root->NextPath(path)) path = root->NextPath(path);
                status = walk.TraversePath(path->GetID());
            }
        } else {
            const clsDPoint start = e2.Distance(b) < e1.Distance(b) ? e2 : e1;
            started = StartWalkAt(&walk, start);
            if (started) status = walk.TraverseLeftRelative(a.BinaryAngleTo(start), nullptr);
        }
    }
    if (!started) {
        SetErrorStatus(DOC_FAILED);
        return nullptr;
    }

    // Keep to the left, backing out of dead ends and nodes met before, until back at the start.
    bool closed = false;
    for (;;) {
        if (status == TRAVERSE_TERMINAL || status == TRAVERSE_NO_PATH_LEFT) {
            if (walk.Backtrack() == TRAVERSE_NOTHING_TO_BACKTRACK) break;
        } else if (status == TRAVERSE_LOOP_CLOSED) {
            closed = true;
            break;
        }
        if (IsInterruptRequested()) break;
        status = walk.TraverseLeft();
    }
    if (!closed) {
        SetErrorStatus(DOC_FAILED);
        return nullptr;
    }
    return PolygonFromTrace(&walk, deleteUtilised);
}

clsFeature* clsCoreDoc::TracePolygon(std::int32_t deleteUtilised, bool visualFeedback) {
    clsNetworkTrace trace(TAP_ROUTE_RULES);
    trace.SetVisualFeedback(visualFeedback, WALK_STEP_DELAY, WALK_JUNCTION_DELAY);
    const std::int32_t status = trace.BuildRouteFromTaps(&m_Taps, ROUTE_CLOSED, TAP_ROUTE_INTERVAL, nullptr);
    SetErrorStatus(status);
    return status == ROUTE_FOUND ? PolygonFromTrace(&trace, deleteUtilised) : nullptr;
}

clsFeature* clsCoreDoc::FindRoute(bool visualFeedback) {
    clsNetworkTrace trace(TAP_ROUTE_RULES);
    trace.SetVisualFeedback(visualFeedback, ROUTE_STEP_DELAY, WALK_JUNCTION_DELAY);
    const std::int32_t status = trace.BuildRouteFromTaps(&m_Taps, 0, TAP_ROUTE_INTERVAL, nullptr);
    SetErrorStatus(status);
    if (status != ROUTE_FOUND) return nullptr;
    std::unique_ptr<clsPolyline> line = trace.RouteToPolyline(trace.GetRootJunction(), false);
    if (!line) return nullptr;
    const std::int32_t result = AssignFeatureUndoable(line.get(), nullptr, UNDO_CREATE_FEATURE, 0);
    SetErrorStatus(result);
    if (result != DOC_DONE) {
        // A refused line waits on the pending list, which owns it, and is still the answer:
        // its wrapper fails once the list disposes of it. Any other is no one's.
        clsPolyline* unplaced = line.release();
        if (result == DOC_REFUSED) return unplaced;
        ReleaseFeature(unplaced);
        return nullptr;
    }
    return line.release();
}

bool clsCoreDoc::NetworkStartNearTap(clsDPoint* start) {
    if (TapCount() == 0) return false;
    const clsDPoint tap = TapsRetrieve(0);
    clsFeatureList results;
    clsHitQuery query(&results, 1);
    coredtap::FindUnderRect(this, &query, TapsGetHitRectangle(0));
    if (results.GetCount() == 0) return false;
    clsFeaturePoint record(tap);
    if (query.FindCoincidentVertex(&record, false) == 0) {
        *start = tap;
        return true;
    }
    record = clsFeaturePoint(tap);
    if (query.FindNearestSegment(&record, false) != 0 || !record.feature) return false;
    *start = record.point;
    return true;
}

clsFeature* clsCoreDoc::PolygonFromTrace(clsTraverse* traversal, std::int32_t deleteUtilised) {
    if (!traversal) return nullptr;
    std::unique_ptr<clsNTPolygon> polygon = traversal->RouteToNTPolygon();
    if (!polygon) return nullptr;

    BeginOperation(OPERATION_POLYGON_FROM_TRACE);
    const bool joined = m_pUndo->IsTransactionOpen();
    m_pUndo->Begin(UNDO_POLYGON_FROM_TRACE);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    if (deleteUtilised != 0) {
        // Every edit passes the edit check: a line it refuses stays beside the polygon.
        for (clsDrawnObject* line : UtilisedLines(*traversal, *polygon, deleteUtilised)) {
            Rectangle bounds;
            line->GetBounds(&bounds);
            if (CheckFeatureEditable(line, bounds, false)) TakeOutUndoable(line);
        }
    }
    const std::int32_t result = AssignFeatureUndoable(polygon.get(), nullptr, UNDO_CREATE_FEATURE, 0);
    SetErrorStatus(result);
    if (result != DOC_DONE) {
        // Without its polygon the boundary must not be lost: the step goes back (only this
        // call's records when it joined a caller's step), the lines return.
        clsNTPolygon* unplaced = polygon.release();
        coredtap::TakeBack(*m_pUndo, joined, mark);
        EndOperation();
        if (result != DOC_REFUSED) ReleaseFeature(unplaced);
        return nullptr;
    }
    m_pUndo->End();
    EndOperation();
    return polygon.release();
}
