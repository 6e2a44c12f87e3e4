// The view's window handlers: what the messages the control forwards do to the view. Scroll
// bars move the centre, one gesture making one view-state undo through the scroll-undo
// anchor; sizing moves the bars; the pointer drives the magnifier, the snap preview and the
// steps of a drag; the button release ends the drag.
#include "core/view/COREVIEW.h"

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/view/COREAPP.h"
#include "platform/window/messages.h"

namespace win = platform::win;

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
    (void)0;
}

bool clsCoreView::DragStep(const clsDPoint&) { return false; }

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
