// The corner box and the drag bar, and how the view asks its handle object.
#include "core/view/SELHANDLE.h"

#include <algorithm>
#include <cmath>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/TEXT.h"
#include "core/view/BMPFILE.h"
#include "core/view/COREVIEW.h"
#include "core/view/GLOBALS.h"
#include "orbel/LINE.h"

namespace {

// How far the box round the selection lies outside its bounds, in pixels.
constexpr double HANDLE_BOX_MARGIN = 2;

// The active selection's only member when it is a text or a symbol.
clsFeature* LoneTextOrSymbol(clsCoreDoc* doc) {
    clsSelection* selection = doc ? doc->GetActiveSelection() : nullptr;
    clsDrawnObject* only = nullptr;
    if (!selection || selection->GetCount() != 1 || selection->GetAt(0, &only) != 0 || !only) return nullptr;
    if (!only->IsKindOf(CLASSID_TEXT) && !only->IsKindOf(CLASSID_SYMBOL)) return nullptr;
    return dynamic_cast<clsFeature*>(only);
}

// From p to the nearest point of the segment a-b, its ends included.
double PixelsToSegment(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double squared = dx * dx + dy * dy;
    const double t = squared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / squared, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

// ---- The base ----

clsCoreDoc* clsSelectionHandles::Document() const { return m_pView ? m_pView->GetDocument() : nullptr; }

std::unique_ptr<clsSelectionHandles> clsSelectionHandles::Make(clsCoreView* view, std::int32_t style) {
    std::unique_ptr<clsSelectionHandles> made;
    if (style == SELECTION_HANDLES_DRAG_BAR)
        made = std::make_unique<clsDragBar>(view);
    else
        made = std::make_unique<clsSelectionBox>(view);
    made->Update();
    return made;
}

// ---- The corner box ----

const clsBitmapTriple* clsSelectionBox::CornerBitmap(const clsCoreDoc* doc, std::int32_t corner) {
    using SB = clsCoreDoc::SystemBitmap;
    static constexpr SB SETS[3][4] = {
        {SB::sbScale, SB::sbScale, SB::sbScale, SB::sbScale},
        {SB::sbRotTopLeft, SB::sbRotTopRight, SB::sbRotBottomRight, SB::sbRotBottomLeft},
        {SB::sbRotSclTopLeft, SB::sbRotSclTopRight, SB::sbRotSclBottomRight, SB::sbRotSclBottomLeft},
    };
    if (!doc || corner < 0 || corner > 3) return nullptr;
    return doc->GetSystemBitmap(SETS[std::clamp(doc->GetSelectionMode(), 0, 2)][corner]);
}

void clsSelectionBox::Recompute() {
    clsCoreDoc* doc = Document();
    clsSelection* selection = doc ? doc->GetActiveSelection() : nullptr;
    m_Bounds = Rectangle();
    if (selection) selection->GetBounds(&m_Bounds);
}

std::int32_t clsSelectionBox::HitTest(const clsDPoint& view) const {
    const clsCoreDoc* doc = Document();
    // Bounds without width or height draw no handles, so none can be hit.
    if (!doc || m_Bounds.IsEmpty()) return 0;
    Rectangle r = m_pView->MapRectToView(m_Bounds);
    r.Inflate(HANDLE_BOX_MARGIN, HANDLE_BOX_MARGIN);
    for (std::int32_t corner = 0; corner < 4; ++corner) {
        const clsBitmapTriple* bitmap = CornerBitmap(doc, corner);
        const double w = bitmap ? bitmap->GetRect().Width() : 0;
        const double h = bitmap ? bitmap->GetRect().Height() : 0;
        // View y grows downward: min y is the top of the screen.
        const bool left = corner == 0 || corner == 3, top = corner < 2;
        Rectangle handle(left ? r.MinX() : r.MaxX(), top ? r.MinY() : r.MaxY(), left ? -(w + 2) : w - 2,
                         top ? -(h + 2) : h - 2);
        handle.Normalize();
        if (handle.Contains(view)) return corner + 1;
    }
    return 0;
}

// ---- The drag bar ----

clsDragBar::clsDragBar(clsCoreView* view)
    : clsSelectionHandles(view),
      m_nFixedLength(ReadProfileInt("DragBar", "FixedLengthInPixels", 0)),
      m_dLengthMultiplier(ReadProfileDouble("DragBar", "VariableLengthTextMult", 0.0)),
      m_nMinLength(ReadProfileInt("DragBar", "MinLengthInPixels", 1)),
      m_nMaxLength(ReadProfileInt("DragBar", "MaxLengthInPixels", 32000)) {}

void clsDragBar::Update() {
    m_pFeature = LoneTextOrSymbol(Document());
    Recompute();
}

void clsDragBar::Recompute() {
    // A feature that has left the selection since the last update may be gone: forget it.
    if (m_pFeature && LoneTextOrSymbol(Document()) != m_pFeature) m_pFeature = nullptr;
    m_P1 = m_P2 = clsDPoint(0, 0);
    m_Bounds = Rectangle();
    if (!m_pFeature || !m_pView) return;

    clsSegment baseline;
    m_pFeature->GetBaseline(&baseline);
    const clsDPoint start = baseline.GetStart(), end = baseline.GetEnd();
    double dx = end.x - start.x, dy = end.y - start.y;
    clsDPoint p1 = start;
    if (const auto* text = dynamic_cast<const clsText*>(m_pFeature)) {
        const std::int32_t alignment = text->GetHAlignment();
        const double shift = alignment == TEXT_HALIGN_CENTRE ? 0.5 : alignment == TEXT_HALIGN_RIGHT ? 1.0 : 0.0;
        p1.x += dx * shift;
        p1.y += dy * shift;
    }

    const double pixels = m_pView->FromMapUnmagnified(start).Distance(m_pView->FromMapUnmagnified(end));
    double k;
    if (m_nFixedLength != 0) {
        k = m_nFixedLength / pixels;
    } else {
        k = m_dLengthMultiplier == 0 ? 1.0 : m_dLengthMultiplier;
        if (m_nMinLength != 0) k = std::max(k, m_nMinLength / pixels);
        if (m_nMaxLength != 0) k = std::min(k, m_nMaxLength / pixels);
    }
    // A baseline of no length on the screen has no direction to stretch along.
    if (!(pixels > 0) || !std::isfinite(k)) k = 1.0;
    dx *= k;
    dy *= k;

    m_P1 = p1;
    m_P2 = p1;
    m_P2.x += dx;
    m_P2.y += dy;
    m_Bounds = Rectangle(m_P1, m_P2);
    m_Bounds.Normalize();
}

std::int32_t clsDragBar::HitTest(const clsDPoint& view) const {
    // A bar of no length is not drawn, so it cannot be hit either.
    if (!m_pFeature || !m_pView || (m_P1.x == m_P2.x && m_P1.y == m_P2.y)) return 0;
    const clsDPoint a = m_pView->FromMapUnmagnified(m_P1), b = m_pView->FromMapUnmagnified(m_P2);
    return PixelsToSegment(view, a, b) < HIT_DISTANCE ? 1 : 0;
}

// ---- The view's handle object ----

void clsCoreView::RemakeSelectionHandles() {
    m_pHandles.reset();
    if (m_pDoc) m_pHandles = clsSelectionHandles::Make(this, m_pDoc->GetSelectionHandleStyle());
}

Rectangle clsCoreView::HandleBounds() const { return m_pHandles ? m_pHandles->GetBounds() : Rectangle(); }

std::int32_t clsCoreView::GetSelectionHandleGeometry(clsDPoint* first, clsDPoint* second) const {
    const std::int32_t kind = m_pHandles ? m_pHandles->GetKind() : SELECTION_HANDLES_NONE;
    if (kind == SELECTION_HANDLES_DRAG_BAR) {
        const auto* bar = static_cast<const clsDragBar*>(m_pHandles.get());
        *first = bar->GetStart();
        *second = bar->GetEnd();
    } else if (kind == SELECTION_HANDLES_BOX) {
        *first = m_pHandles->GetBounds().BottomLeft();
        *second = m_pHandles->GetBounds().TopRight();
    }
    return kind;
}

std::int32_t clsCoreView::HitTestSelectionHandles(const clsDPoint& view) const {
    return m_pHandles ? m_pHandles->HitTest(view) : 0;
}
