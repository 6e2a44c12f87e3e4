// Dragging: what a press drags, the drag's undo transaction, the backdrop kept while the
// pointer moves it, and how the release applies, commits or takes back the result.
#include <algorithm>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/OBJKEY.h"
#include "core/storage/MARKSTG.h"
#include "core/view/BUSY.h"
#include "core/view/COREVIEW.h"
#include "core/view/COREVIEW_internal.h"
#include "core/view/SELHANDLE.h"

using coreview::Centred;
using coreview::MoveVertexKeepingHeight;

namespace {

bool DragsSelection(std::int32_t mode) {
    return mode == clsCoreView::DRAG_SELECTION || mode == clsCoreView::DRAG_ROTATE || mode == clsCoreView::DRAG_SCALE ||
           mode == clsCoreView::DRAG_SCALE_ROTATE;
}

// 0 for the modes that record no undo transaction.
std::int32_t UndoLabelOf(std::int32_t mode) {
    switch (mode) {
    case clsCoreView::DRAG_VERTEX: return clsCoreView::UNDO_DRAG_VERTEX;
    case clsCoreView::DRAG_SELECTION: return clsCoreView::UNDO_DRAG_SELECTION;
    case clsCoreView::DRAG_ROTATE: return clsCoreView::UNDO_DRAG_ROTATE;
    case clsCoreView::DRAG_SCALE: return clsCoreView::UNDO_DRAG_SCALE;
    case clsCoreView::DRAG_SCALE_ROTATE: return clsCoreView::UNDO_DRAG_SCALE_ROTATE;
    default: return 0;
    }
}

// Each object records its own state as its drag begins.
void TellDragBegins(clsDrawnObject* object) {
    if (!object) return;
    bool stop = false;
    object->OnNotify(NOTIFY_DRAG_BEGIN, nullptr, object, &stop);
}

// Where the vertex returns to: the drag's recorded position, with the vertex's own height.
clsDPoint RecordedFor(clsDrawnObject* object, std::int32_t vertex, const clsDPoint& recorded) {
    clsDPoint own;
    object->GetPoint(vertex, &own);
    return clsDPoint(recorded.x, recorded.y, own.z, recorded.precision);
}

// What a vertex move changes: for a polyline the vertex with its neighbours (round a closed
// ring), for anything else its bounds and what the drag covered.
Rectangle ChangeRegion(clsDrawnObject* object, std::int32_t vertex, const Rectangle& dragBounds) {
    Rectangle region;
    if (object->IsKindOf(CLASSID_POLYLINE)) {
        const std::int32_t count = object->GetCount();
        clsDPoint point;
        object->GetPoint(vertex, &point);
        region = Rectangle(point, 0, 0);
        for (const std::int32_t step : {-1, 1}) {
            std::int32_t next = vertex + step;
            if (object->IsClosed()) next = (next + count) % count;
            if (next < 0 || next >= count) continue;
            object->GetPoint(next, &point);
            region.Union(Rectangle(point, 0, 0));
        }
        return region;
    }
    object->GetBounds(&region);
    region.Union(dragBounds);
    return region;
}

}  // namespace

std::int32_t clsCoreView::DragAt(const clsDPoint& view) {
    // A press while a drag is still under way (its release was lost) ends that one first,
    // so that its operation, undo step and notices are closed.
    if (IsDragging()) EndDrag();
    m_Drag.Reset();
    if (!m_pDoc) return DRAG_NONE;
    const clsDPoint m = ToMapAt(view);
    const Rectangle square = HitSquareAt(view);
    std::int32_t operation = OPERATION_DRAG_TRANSFORMATION_POINT;
    clsSelection* selection = m_pDoc->GetActiveSelection();
    const auto selectionBounds = [selection] {
        Rectangle bounds;
        if (selection) selection->GetBounds(&bounds);
        return bounds;
    };

    if (IsTransformationPointHitAt(view)) {
        m_Drag.mode = DRAG_TRANSFORMATION_POINT;
        m_Drag.lastPoint = m;
    } else if (m_pDoc->GetSelectionHandlesVisible() && IsSelectionHandlesHitAt(view) != 0) {
        switch (m_pDoc->GetSelectionMode()) {
        case 1:
            m_Drag.mode = DRAG_ROTATE;
            operation = OPERATION_DRAG_ROTATE;
            break;
        case 2:
            m_Drag.mode = DRAG_SCALE_ROTATE;
            operation = OPERATION_DRAG_SCALE_ROTATE;
            break;
        default:
            m_Drag.mode = DRAG_SCALE;
            operation = OPERATION_DRAG_SCALE;
            break;
        }
        m_Drag.lastPoint = m;
        m_Drag.bounds = selectionBounds();
        m_pDoc->GetTransformationOrigin(&m_Drag.pivot);
    } else {
        const std::int32_t hit = IsSelectionHitAt(view);
        if (hit == 0) {
            // Nothing to drag: the release still ends it, and the receivers hold back until then.
            m_Drag.mode = DRAG_NOTHING;
            m_pDoc->Notify(NOTIFY_EDIT_BEGINS, nullptr);
            return DRAG_NOTHING;
        }
        clsDrawnObject* focus = hit == 2 ? m_pDoc->GetModObject() : nullptr;
        if (const auto* feature = dynamic_cast<const clsFeature*>(focus)) {
            clsPointPair nearest;
            nearest.target = m;
            feature->IndexOfNearest(&nearest, -1);
            if (nearest.index != UNASSIGNED_LONG && square.Contains(nearest.found)) {
                m_Drag.mode = DRAG_VERTEX;
                m_Drag.feature = focus;
                m_Drag.vertex = nearest.index;
                m_Drag.lastPoint = nearest.found;
                focus->GetBounds(&m_Drag.bounds);
                operation = OPERATION_DRAG_VERTEX;
                std::vector<clsFeatureStamp> linked;
                m_pDoc->CollectLinkedFeatures(focus, nearest.index, &linked);
                for (const clsFeatureStamp& stamp : linked) m_Drag.coDragged.push_back({stamp.feature, stamp.value});
            }
        }
        if (m_Drag.mode == DRAG_NONE) {
            m_Drag.mode = DRAG_SELECTION;
            m_Drag.lastPoint = m;
            m_Drag.bounds = selectionBounds();
            operation = OPERATION_DRAG_SELECTION;
        }
    }

    if (DragsSelection(m_Drag.mode)) {
        // The check may ask the host, which must not find a drag half set up.
        clsDragState kept = std::move(m_Drag);
        m_Drag.Reset();
        const bool allowed = m_pDoc->CanChangeSelection(false);
        m_Drag = std::move(kept);
        if (!allowed) {
            m_Drag.Reset();
            return DRAG_NONE;
        }
    }

    BeginDragUndos();
    BeginBusyFromSettings(GetWindow());
    CaptureDragBackdrop();
    m_pDoc->Notify(NOTIFY_EDIT_BEGINS, nullptr);
    EndBusy();
    m_pDoc->BeginOperation(operation);
    if (m_Drag.mode == DRAG_VERTEX) m_pDoc->AddToChangedFeatures(m_Drag.feature);
    return m_Drag.mode;
}

void clsCoreView::CaptureDragBackdrop() {
    // What is dragged leaves the picture (its time stamps kept), and the markers tracking it.
    clsFeatureList dragged;
    if (m_Drag.mode == DRAG_VERTEX) {
        m_Drag.timestamps.push_back(m_Drag.feature->GetTimestamp().GetValue());
        dragged.Add(m_Drag.feature);
        m_pDoc->HideForDrag(m_Drag.feature);
        for (const clsDragVertex& linked : m_Drag.coDragged) {
            if (!linked.feature) continue;
            dragged.Add(linked.feature);
            m_pDoc->HideForDrag(linked.feature);
        }
    } else if (DragsSelection(m_Drag.mode)) {
        for (clsDrawnObject* feature : m_pDoc->SelectedFeatures()) {
            m_Drag.timestamps.push_back(feature->GetTimestamp().GetValue());
            dragged.Add(feature);
        }
        m_pDoc->HideForDrag(nullptr);
    }
    if (clsMarkStore* store = m_pDoc->GetMarkStore()) store->DetachMarkersOf(dragged);

    // Neither the handles nor the transformation point belong to the backdrop; a drag bar
    // stays drawn while its feature moves.
    const bool handlesShown = m_pDoc->GetSelectionHandlesVisible();
    if (handlesShown) m_pDoc->SetSelectionHandlesVisible(false);
    clsDPoint first, second;
    if (GetSelectionHandleGeometry(&first, &second) != SELECTION_HANDLES_DRAG_BAR) m_bDragFlag = true;
    clsDPoint pivot;
    const bool pivotShown = m_pDoc->GetTransformationPoint(&pivot);
    if (pivotShown) m_pDoc->SetTransformationPoint(false, Rectangle(pivot, 0, 0));

    Paint(0);
    ResetOffscreen(true);

    if (handlesShown) m_pDoc->SetSelectionHandlesVisible(true);
    if (pivotShown) m_pDoc->SetTransformationPoint(true, Rectangle(pivot, 0, 0));
}

bool clsCoreView::BeginDragUndos() {
    const std::int32_t label = UndoLabelOf(m_Drag.mode);
    if (label == 0 || !m_pDoc) return true;
    clsUndoManager& undo = m_pDoc->GetUndoManager();
    undo.Begin(label);
    if (m_Drag.mode == DRAG_VERTEX) {
        TellDragBegins(m_Drag.feature);
        for (const clsDragVertex& linked : m_Drag.coDragged) TellDragBegins(linked.feature);
    } else {
        undo.AddAsTransaction(label, new clsSelectionUndo(m_pDoc));
        for (clsDrawnObject* feature : m_pDoc->SelectedFeatures()) TellDragBegins(feature);
    }
    undo.End();
    return true;
}

bool clsCoreView::ApplyVertexMove() {
    clsDrawnObject* dragged = m_Drag.feature;
    if (!dragged) return false;
    const std::int32_t vertex = m_Drag.vertex;
    const clsDPoint& recorded = m_Drag.lastPoint;
    // Editing within a hit square round where the vertex now lies.
    const auto mayEditAtVertex = [this](clsDrawnObject* object, std::int32_t index) {
        clsDPoint at;
        if (object->GetPoint(index, &at) != 0) return false;
        return m_pDoc->CheckFeatureEditable(object, Centred(at, HitWidthAtViewPt(FromMap(at))), false);
    };

    bool allowed = mayEditAtVertex(dragged, vertex);
    std::vector<clsDragVertex> following;
    for (const clsDragVertex& linked : m_Drag.coDragged) {
        if (!linked.feature) continue;
        if (allowed && mayEditAtVertex(linked.feature, linked.vertex))
            following.push_back(linked);
        else
            MoveVertexKeepingHeight(linked.feature, linked.vertex, recorded);
    }
    allowed = allowed && m_pDoc->CheckFeatureEditable(dragged, ChangeRegion(dragged, vertex, m_Drag.bounds), false);
    if (!allowed) {
        MoveVertexKeepingHeight(dragged, vertex, recorded);
        for (const clsDragVertex& linked : following) MoveVertexKeepingHeight(linked.feature, linked.vertex, recorded);
        // Nothing changed, so the press's step goes too: an undo then reaches the edit before.
        clsUndoManager& undo = m_pDoc->GetUndoManager();
        if (undo.GetCurrentCode() == UNDO_DRAG_VERTEX) undo.Undo();
        return false;
    }

    clsUndoManager& undo = m_pDoc->GetUndoManager();
    undo.ReopenTransaction();
    undo.AddAsTransaction(UNDO_DRAG_VERTEX, new clsPointUndo(m_pDoc, dragged, RecordedFor(dragged, vertex, recorded), vertex));
    // What is put back here no longer moves with the drag, nor is it committed with it.
    std::vector<clsDragVertex> moved;
    for (const clsDragVertex& linked : following) {
        const Rectangle region = ChangeRegion(linked.feature, linked.vertex, m_Drag.bounds);
        if (!m_pDoc->CheckFeatureEditable(linked.feature, region, false)) {
            MoveVertexKeepingHeight(linked.feature, linked.vertex, recorded);
            continue;
        }
        const clsDPoint old = RecordedFor(linked.feature, linked.vertex, recorded);
        undo.AddAsTransaction(UNDO_DRAG_VERTEX, new clsPointUndo(m_pDoc, linked.feature, old, linked.vertex));
        moved.push_back(linked);
    }
    undo.End();
    m_Drag.coDragged = std::move(moved);
    return true;
}

void clsCoreView::EndDrag() {
    if (!IsDragging()) return;
    if (!m_pDoc) {
        m_Drag.Reset();
        ResetOffscreen(false);
        return;
    }
    clsUndoManager& undo = m_pDoc->GetUndoManager();
    const std::int32_t mode = m_Drag.mode;
    bool failed = false;
    if (mode == DRAG_VERTEX) {
        failed = !ApplyVertexMove();
    } else {
        undo.ReopenTransaction();
        undo.End();
        clsDPoint pivot;
        if (mode == DRAG_TRANSFORMATION_POINT && m_pDoc->GetTransformationPoint(&pivot))
            m_pDoc->MoveTransformationPoint(
                m_pDoc->SnapTransformationPoint(pivot, HitWidthAtViewPt(FromMap(pivot)).Width()));
        if (DragsSelection(mode)) {
            for (clsDrawnObject* feature : m_pDoc->SelectedFeatures()) feature->RoundToPrecision();
            failed = !m_pDoc->CanChangeSelection(true);
        }
    }

    clsDragSnapshot ended = SnapshotDrag();
    m_Drag.Reset();
    ResetOffscreen(false);
    undo.ReopenTransaction();
    std::int32_t cancelled = failed ? 1 : 0;
    m_pDoc->Notify(NOTIFY_EDIT_ENDS, &cancelled);
    undo.End();
    ended.ReleaseTimestamps();

    // Where the dragged features were and are now, taken before a commit may replace them.
    Rectangle refresh = ended.bounds;
    if (mode == DRAG_VERTEX) {
        Rectangle now;
        if (ended.feature) refresh.Union(*ended.feature->GetBounds(&now));
        for (const clsDragVertex& linked : ended.coDragged)
            if (linked.feature) refresh.Union(*linked.feature->GetBounds(&now));
    } else if (DragsSelection(mode)) {
        for (clsDrawnObject* feature : m_pDoc->SelectedFeatures()) {
            Rectangle now;
            refresh.Union(*feature->GetBounds(&now));
        }
    }

    if (!failed && (mode == DRAG_VERTEX || DragsSelection(mode))) {
        undo.ReopenTransaction();
        bool committed = true;
        if (mode == DRAG_VERTEX) {
            committed = m_pDoc->CommitFeatureChange(ended.feature, 0) == 0;
            for (const clsDragVertex& linked : ended.coDragged)
                if (committed && linked.feature) committed = m_pDoc->CommitFeatureChange(linked.feature, 0) == 0;
        } else {
            committed = m_pDoc->CommitSelectionChanges(0) == 0;
        }
        if (!committed) undo.Undo();
        undo.End();
    }

    m_bDragFlag = false;
    RedrawSelection();
    if (clsMarkStore* store = m_pDoc->GetMarkStore()) store->ReattachMarkers();
    m_pDoc->ShowAfterDrag();
    if (mode == DRAG_VERTEX || DragsSelection(mode)) m_pDoc->Notify(NOTIFY_REDRAW, &refresh);
    m_Drag.Reset();
    m_pDoc->FlushPendingFeatures();
    if (mode != DRAG_NOTHING) m_pDoc->EndOperation();
}
