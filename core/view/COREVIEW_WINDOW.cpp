// The view's window handlers: what the messages the control forwards do to the view. Scroll
// bars move the centre, one gesture making one view-state undo through the scroll-undo
// anchor; sizing moves the bars; the pointer drives the magnifier, the snap preview and the
// steps of a drag; the button release ends the drag.
#include "core/view/COREVIEW.h"

#include <algorithm>
#include <cmath>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/objects/FEATURE.h"
#include "core/objects/OBJKEY.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW_internal.h"
#include "platform/window/messages.h"

namespace win = platform::win;

void coreview::MoveVertexKeepingHeight(clsDrawnObject* object, std::int32_t vertex, const clsDPoint& to) {
    if (!object) return;
    clsDPoint moved;
    object->GetPoint(vertex, &moved);
    moved.x = to.x;
    moved.y = to.y;
    moved.precision = to.precision;
    if (auto* feature = dynamic_cast<clsFeature*>(object)) {
        // The reference names the vertex by its index: no search for a point it does not hold yet.
        clsFeaturePointRef ref;
        ref.Set(moved, feature->GetAreaID(), feature->GetID(), vertex);
        feature->MovePointTo(ref);
    } else {
        object->SetPoint(vertex, moved);
    }
}

namespace {

const clsDPoint HIDDEN_SNAP_MARKER(0, 0, UNASSIGNED_DOUBLE, 3);

bool HidesSnapMarker(std::uint32_t message) {
    switch (message) {
    case win::WM_PAINT: case win::WM_SIZE: case win::WM_ERASEBKGND: case win::WM_HSCROLL: case win::WM_VSCROLL:
    case win::WM_LBUTTONDOWN: case win::WM_RBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::intptr_t clsCoreView::WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (HidesSnapMarker(message)) MoveSnapMarker(HIDDEN_SNAP_MARKER);
    return clsMapWindow::WindowProc(message, wParam, lParam);
}

// ---- Scroll bars ----

void clsCoreView::BeginAnchor(const clsDPoint& centre) {
    if (m_nAnchorCount++ == 0) m_AnchorPoint = centre;
}

void clsCoreView::OnHScroll(std::int32_t code, std::int32_t position) { OnScroll(false, code, position); }

void clsCoreView::OnVScroll(std::int32_t code, std::int32_t position) { OnScroll(true, code, position); }

void clsCoreView::OnScroll(bool vertical, std::int32_t code, std::int32_t position) {
    Rectangle extent;
    if (m_pDoc) m_pDoc->GetExtent(&extent);
    const clsDPoint c = GetCentre();
    const Rectangle view = GetViewExtent();
    const double now = vertical ? c.y : c.x;
    const double line = (vertical ? view.Height() : view.Width()) / 5;
    const double page = vertical ? view.Height() : 4 * line;
    // The first line and page codes go left across but up the map.
    const double back = vertical ? 1 : -1;
    const double thumb = position / static_cast<double>(SCROLL_RANGE) - 0.5;
    // Thumb position 0 is the left edge of the extent across and its top edge down.
    const double thumbAt = vertical ? extent.Centre().y - thumb * extent.Height()
                                    : extent.Centre().x + thumb * extent.Width();
    BeginAnchor(c);
    double to = now;
    bool ends = false;
    switch (code) {
    case win::SB_LINELEFT: to = now + back * line; break;
    case win::SB_LINERIGHT: to = now - back * line; break;
    case win::SB_PAGELEFT: to = now + back * page; break;
    case win::SB_PAGERIGHT: to = now - back * page; break;
    case win::SB_THUMBTRACK:
        if (IsDragFullWindows()) to = thumbAt;
        break;
    case win::SB_THUMBPOSITION:
        to = thumbAt;
        ends = true;
        break;
    case win::SB_ENDSCROLL: ends = true; break;
    default: break;
    }
    if (ends && IsAnchorActive()) {
        const clsDPoint anchor = GetAnchorPoint();
        if (anchor.x != c.x || anchor.y != c.y) {
            RecordViewStateUndo(UNDO_PAN, anchor);
            ResetAnchor();
            if (to == now) {
                // The view already stands where the gesture put it: only the final notice.
                const Rectangle current = GetViewExtent();
                const Rectangle before(current.MinX() + anchor.x - c.x, current.MinY() + anchor.y - c.y,
                                       current.Width(), current.Height());
                NotifyExtentChanged(before, current, true);
            }
        }
    }
    if (to != now)
        CentreOn(vertical ? clsDPoint(c.x, to, UNASSIGNED_DOUBLE, 0) : clsDPoint(to, c.y, UNASSIGNED_DOUBLE, 0), false);
}

void clsCoreView::OnSize(const clsDSize&) { UpdateScrollBars(); }

// ---- Pointer ----

void clsCoreView::OnLButtonUp(const clsDPoint&) {
    if (!IsDragging()) return;
    ReleaseCapture();
    EndDrag();
}

namespace {

// The mode of a whole object moved to the pointer with its grab offset (no press starts one
// yet).
constexpr std::int32_t DRAG_OBJECT = 2;

void TranslateObject(clsDrawnObject* object, const clsDPoint& by) {
    if (auto* feature = dynamic_cast<clsFeature*>(object)) {
        feature->TranslateBy(by);
        return;
    }
    clsDPoint position;
    object->GetPosition(&position);
    object->MoveTo(position + by);
}

double SquaredDistance(const clsDPoint& a, const clsDPoint& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

bool clsCoreView::DragStep(const clsDPoint& m) {
    // While the selection's members move their repaint is gathered; the handles follow once.
    struct Gathering {
        clsCoreView& view;
        explicit Gathering(clsCoreView& v) : view(v) {
            view.m_bGatheringMoves = true;
            view.m_nGatheredMoves = 0;
            view.m_GatheredMoves = Rectangle();
        }
        ~Gathering() {
            view.m_bGatheringMoves = false;
            if (view.m_nGatheredMoves > 0) view.RepaintWithHandles(view.m_GatheredMoves);
        }
    };
    clsDragState& drag = m_Drag;
    switch (drag.mode) {
    case DRAG_VERTEX:
        coreview::MoveVertexKeepingHeight(drag.feature, drag.vertex, m);
        for (const clsDragVertex& with : drag.coDragged) coreview::MoveVertexKeepingHeight(with.feature, with.vertex, m);
        return true;
    case DRAG_OBJECT:
        if (drag.feature) drag.feature->MoveTo(m + drag.grabOffset);
        return true;
    case DRAG_SELECTION: {
        const clsDPoint by(m.x - drag.lastPoint.x, m.y - drag.lastPoint.y);
        {
            Gathering gathering(*this);
            if (m_pDoc)
                for (clsDrawnObject* object : m_pDoc->SelectedFeatures()) TranslateObject(object, by);
        }
        drag.lastPoint = m;
        drag.transform.Translate(by);
        return true;
    }
    case DRAG_ROTATE:
    case DRAG_SCALE:
    case DRAG_SCALE_ROTATE: {
        const clsDPoint& c = drag.pivot;
        double factor = 1;
        if (drag.mode != DRAG_ROTATE) {
            const double before = SquaredDistance(drag.lastPoint, c);
            // From a point on the pivot no ratio can be taken: the step keeps the size.
            if (before != 0) factor = std::sqrt(SquaredDistance(m, c) / before);
            factor = std::clamp(factor, MIN_DRAG_SCALE, MAX_DRAG_SCALE);
        }
        BinaryAngle angle = 0;
        if (drag.mode != DRAG_SCALE)
            angle = RadiansToBinaryAngle(std::atan2(m.y - c.y, m.x - c.x) -
                                         std::atan2(drag.lastPoint.y - c.y, drag.lastPoint.x - c.x));
        const clsForwardTransform step(factor, factor, angle, c);
        drag.transform.Multiply(step);
        {
            Gathering gathering(*this);
            if (m_pDoc)
                for (clsDrawnObject* object : m_pDoc->SelectedFeatures()) object->Transform(step, NOTIFY_TRANSFORMED);
        }
        drag.lastPoint = m;
        return true;
    }
    case DRAG_TRANSFORMATION_POINT:
        if (m_pDoc) m_pDoc->MoveTransformationPoint(m);
        return true;
    default:
        return false;
    }
}

void clsCoreView::OnMouseMove(const clsDPoint& point) {
    clsDPoint m = ToMapAt(point);
    m.precision = 3;
    if (m_dMagnification != 0 && m_bMagnifierFollows) MoveMagnifierTo(m);
    if (m_pDoc && (m_pDoc->GetTapSnappingModes() & snapPreview)) TapAt(point, true, true, true);
    if (!DragStep(m)) return;
    // Only the selection is drawn again, over the backdrop, without flicker.
    SetDoubleBuffer(true);
    SetSelectionOnly(true);
    Paint(0);
    SetSelectionOnly(false);
    SetDoubleBuffer(false);
}
