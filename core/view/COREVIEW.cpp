#include "core/view/COREVIEW.h"

#include <algorithm>
#include <cmath>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/view/COREVIEW_internal.h"
#include "core/view/RENDERER.h"
#include "core/view/SELHANDLE.h"
#include "orbel/BASEKITS.h"
#include "platform/win/display.h"
#include "platform/window/window.h"

namespace win = platform::win;
using coreview::RoundOrdinate;

namespace {

clsDPoint ToDevice(const clsViewTransform& t, const clsDPoint& map) {
    clsDPoint out;
    t.WorldToDevice(&out, map);
    return out;
}

clsDPoint ToWorld(const clsViewTransform& t, const clsDPoint& view) {
    clsDPoint out;
    t.DeviceToWorld(&out, view);
    return out;
}

// The rectangle from (left, bottom) to (right, top) of a view rectangle, in map units.
Rectangle ViewToMap(const clsViewTransform& t, const Rectangle& view) {
    const clsDPoint a = ToWorld(t, clsDPoint(view.MinX(), view.MaxY()));
    const clsDPoint b = ToWorld(t, clsDPoint(view.MaxX(), view.MinY()));
    return Rectangle(a.x, a.y, b.x - a.x, b.y - a.y);
}

}  // namespace

// What a zoom or a pan changed: the view's scale and centre before it. Its undo is a zoom,
// which records the state it leaves in turn.
class clsViewStateUndo : public clsUndoRecord {
public:
    clsViewStateUndo(clsCoreView* view, double zoom, const clsDPoint& centre)
        : m_pView(view), m_dZoom(zoom), m_Centre(centre) {}
    std::int32_t Undo() override {
        m_pView->ZoomTo(m_dZoom, m_Centre);
        return 0;
    }

private:
    clsCoreView* m_pView;  // the record lives in the view's own undo manager
    double m_dZoom;
    clsDPoint m_Centre;
};

namespace {

// Each view's identity for the renderers, in the order the views were made.
std::int32_t NextViewID = 1;

}  // namespace

clsCoreView::clsCoreView()
    : m_pUndo(std::make_unique<clsUndoManager>(UNDO_STACK_SIZE)), m_nViewID(NextViewID++),
      m_pMarkerGroups(std::make_unique<clsMarkerProperty[]>(MARKER_GROUP_COUNT)) {
    // A view without a document measures pixels on the screen already.
    SetScreenUnitSizes();
    m_pUndo->AddHandler(this, &Hear);
}

clsCoreView::~clsCoreView() {
    m_Liveness.Clear();
    m_pUndo->RemoveHandler(this);
    SetDocument(nullptr);
    for (std::int32_t group = 0; group < MARKER_GROUP_COUNT; ++group) m_pMarkerGroups[group].SetShape(nullptr);
}

clsMarkerProperty* clsCoreView::GetMarkerGroupRecord(std::int32_t group) {
    if (group < 0 || group >= MARKER_GROUP_COUNT) return nullptr;
    return &m_pMarkerGroups[group];
}

bool clsCoreView::IsPrimaryView() const { return m_pDoc && m_pDoc->GetView() == this; }

void clsCoreView::Hear(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    static_cast<clsCoreView*>(context)->OnNotify(code, parameter, sender, stop);
}

void clsCoreView::SetScreenUnitSizes() {
    // Pixels per micro-unit: the screen's millimetres per pixel are 25.4 / dpi.
    const win::DisplayProfile screen = win::displayProfile();
    m_Transform.SetUnitSizes(screen.dpiX / MICRONS_PER_INCH, -screen.dpiY / MICRONS_PER_INCH);
}

void clsCoreView::SetDocument(clsCoreDoc* doc) {
    // A drag under way ends in the document it began in: its features may go with it.
    if (m_pDoc && IsDragging()) EndDrag();
    if (m_pDoc) {
        clsCoreDoc* old = m_pDoc;
        m_pDoc = nullptr;
        m_pHandles.reset();
        if (m_nPropertySet != NO_PROPERTY_SET) old->RemovePropertySetView(m_nPropertySet, this);
        old->RemoveHandler(this);
        old->DetachView(this);
    }
    m_pDoc = doc;
    if (!doc) return;
    doc->AttachView(this);
    doc->AddHandler(this, &Hear);
    // Points of interest are not drawn unless asked for.
    m_pMarkerGroups[MARKER_GROUP_COUNT - 1].FlagWord &= static_cast<std::uint16_t>(~MARKER_VISIBLE);
    bool stop = false;
    OnNotify(NOTIFY_DOCUMENT_SET, nullptr, this, &stop);
    Rectangle extent;
    doc->GetExtent(&extent);
    SetOrigin(extent.TopLeft(), false);
    SetScreenUnitSizes();
    m_Transform.SetScale(DOCUMENT_SCALE);
    RemakeSelectionHandles();
    NotifyReceivers(NOTIFY_VIEW_DOCUMENT_ATTACHED, nullptr);
}

void clsCoreView::SetPropertySet(std::int32_t propertySet) {
    if (m_pDoc && m_nPropertySet != NO_PROPERTY_SET) m_pDoc->RemovePropertySetView(m_nPropertySet, this);
    m_nPropertySet = propertySet;
    if (m_pDoc) m_pDoc->AddPropertySetView(propertySet, this);
    InvalidateAll(true);
}

// ---- Zoom and pan ----

void clsCoreView::SetZoom(double zoom) {
    if (!(std::fabs(zoom) >= MIN_ZOOM && std::fabs(zoom) <= MAX_ZOOM)) return;
    clsViewScaleChange change{zoom, GetZoom()};
    m_Transform.SetScale(zoom);
    InvalidateAll(true);
    // A drag bar of fixed pixel length changes its map length.
    if (m_pHandles) m_pHandles->Recompute();
    NotifyReceivers(NOTIFY_VIEW_SCALE_CHANGED, &change);
}

void clsCoreView::RecordViewStateUndo(std::int32_t code, const clsDPoint& centre) {
    m_pUndo->AddAsTransaction(code, new clsViewStateUndo(this, GetZoom(), centre));
}

void clsCoreView::ZoomTo(double zoom, const clsDPoint& centre) {
    RecordViewStateUndo(UNDO_ZOOM, GetCentre());
    SetZoom(zoom);
    CentreOn(centre, true);
}

void clsCoreView::PanTo(const clsDPoint& centre, bool recordUndo) {
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
    if (recordUndo) RecordViewStateUndo(UNDO_PAN, GetCentre());
    CentreOn(centre, false);
}

void clsCoreView::CentreOn(const clsDPoint& centre, bool force) {
    const Rectangle extent = GetViewExtent();
    SetOrigin(clsDPoint(centre.x - extent.Width() / 2, centre.y + extent.Height() / 2, centre.z, centre.precision),
              force);
}

void clsCoreView::SetOrigin(const clsDPoint& origin, bool force) {
    clsDPoint v = ToDevice(m_Transform, origin);
    v.x = RoundOrdinate(v.x);
    v.y = RoundOrdinate(v.y);
    if (m_bByteAlign && !IsNullOrdinate(v.x)) v.x = std::round(v.x / 8) * 8;
    clsDPoint p = ToMapAt(v);
    p.x = RoundOrdinate(p.x);
    p.y = RoundOrdinate(p.y);
    ShiftOrigin(p, force);
}

void clsCoreView::MoveReferencePoint(const clsDPoint& point, std::int32_t redraw) { ShiftOrigin(point, redraw != 0); }

void clsCoreView::ShiftOrigin(const clsDPoint& origin, bool force) {
    const Rectangle oldExtent = GetViewExtent();
    const clsDPoint before = m_Transform.GetOrigin();
    m_Transform.SetOrigin(origin);
    UpdateScrollBars();
    const double dx = before.x - origin.x;
    const double dy = before.y - origin.y;
    if (!force && std::fabs(dx) < oldExtent.Width() && std::fabs(dy) < oldExtent.Height()) {
        SetMagnification(0);
        // The old top-left corner's place in the moved window is the shift in pixels.
        const clsDPoint by = ToDevice(m_Transform, before);
        Scroll(static_cast<std::int32_t>(std::round(by.x)), static_cast<std::int32_t>(std::round(by.y)));
    } else {
        InvalidateAll(true);
    }
    NotifyExtentChanged(oldExtent, GetViewExtent(), !IsAnchorActive());
}

void clsCoreView::NotifyExtentChanged(const Rectangle& oldExtent, const Rectangle& newExtent, bool final) {
    clsViewExtentChange change{oldExtent, newExtent, static_cast<std::uint8_t>(final ? 1 : 0)};
    NotifyReceivers(NOTIFY_VIEW_EXTENT_CHANGED, &change);
}

clsDPoint clsCoreView::GetCentre() const {
    const Rectangle extent = GetViewExtent();
    const clsDPoint& o = m_Transform.GetOrigin();
    return clsDPoint(o.x + extent.Width() / 2, o.y - extent.Height() / 2, o.z, o.precision);
}

Rectangle clsCoreView::GetViewExtent() const { return ViewToMap(m_Transform, GetClientRectWorld()); }

// ---- Conversions ----

clsViewTransform clsCoreView::TransformAt(const clsDPoint& view) const {
    return IsPointInMagnifier(view) ? GetMagnifiedTransform() : m_Transform;
}

clsDPoint clsCoreView::ToMapAt(const clsDPoint& view) const { return ToWorld(TransformAt(view), view); }

namespace {

clsDSize SizeThrough(const clsViewTransform& t, const clsDSize& size) {
    return clsDSize(std::fabs(size.Width() * t.GetRatioX()), std::fabs(size.Height() * t.GetRatioY()));
}

}  // namespace

clsDSize clsCoreView::ToMapSize(const clsDSize& size) const { return SizeThrough(m_Transform, size); }

clsDSize clsCoreView::ToMapSizeAt(const clsDPoint& view, const clsDSize& size) const {
    return SizeThrough(TransformAt(view), size);
}

Rectangle clsCoreView::ToMapRect(const Rectangle& view) const {
    const bool magnified = IsPointInMagnifier(view.BottomLeft()) || IsPointInMagnifier(view.BottomRight()) ||
                           IsPointInMagnifier(view.TopLeft()) || IsPointInMagnifier(view.TopRight());
    return ViewToMap(magnified ? GetMagnifiedTransform() : m_Transform, view);
}

clsDPoint clsCoreView::FromMap(const clsDPoint& map) const {
    if (m_dMagnification != 0) {
        const clsViewTransform magnified = GetMagnifiedTransform();
        if (ViewToMap(magnified, GetMagnifierRect()).Contains(map)) return ToDevice(magnified, map);
    }
    return FromMapUnmagnified(map);
}

clsDPoint clsCoreView::FromMapUnmagnified(const clsDPoint& map) const { return ToDevice(m_Transform, map); }

Rectangle clsCoreView::MapRectToView(const Rectangle& map) const {
    const clsDPoint a = ToDevice(m_Transform, map.BottomLeft());
    const clsDPoint b = ToDevice(m_Transform, map.TopRight());
    Rectangle r(a.x, a.y, b.x - a.x, b.y - a.y);
    r.Normalize();
    return r;
}

Rectangle clsCoreView::ViewRectToMap(const Rectangle& view) const { return ViewToMap(m_Transform, view); }

Rectangle clsCoreView::MapRectToViewByCorners(const Rectangle& map) const {
    return Rectangle(ToDevice(m_Transform, map.BottomLeft()), ToDevice(m_Transform, map.TopRight()));
}

std::int32_t clsCoreView::ScaleAtViewPt(const clsDPoint& view) const {
    return static_cast<std::int32_t>(TransformAt(view).GetScale());
}

clsDSize clsCoreView::HitWidthAtViewPt(const clsDPoint& view) const {
    if (!m_pDoc) return clsDSize();
    const double hit = m_pDoc->GetHitSize();
    return ToMapSizeAt(view, clsDSize(hit, hit));
}

// ---- Magnifier ----

clsViewTransform clsCoreView::GetMagnifiedTransform() const {
    clsViewTransform t = m_Transform;
    const clsDPoint c = ToDevice(t, m_MagnifierCentre);
    t.SetScale(m_dMagnification > 0 ? GetZoom() / m_dMagnification : -m_dMagnification);
    const clsDPoint c2 = ToDevice(t, m_MagnifierCentre);
    t.SetOrigin(ToWorld(t, clsDPoint(c2.x - c.x, c2.y - c.y)));
    return t;
}

Rectangle clsCoreView::GetMagnifierRect() const {
    const clsDPoint p = ToDevice(m_Transform, m_MagnifierCentre);
    Rectangle r(p.x - m_nMagnifierWidth / 2.0, p.y + m_nMagnifierHeight / 2.0, m_nMagnifierWidth, -m_nMagnifierHeight);
    r.Normalize();
    return r;
}

using coreview::Invalidated;

Rectangle clsCoreView::MagnifierInvalidRect() const { return Invalidated(GetMagnifierRect()); }

bool clsCoreView::IsPointInMagnifier(const clsDPoint& view) const {
    return m_dMagnification != 0 && GetMagnifierRect().Contains(view);
}

void clsCoreView::SetMagnification(double magnification) {
    if (magnification != 0) {
        m_dMagnification = magnification;
        InvalidateRect(MagnifierInvalidRect(), true);
        return;
    }
    if (m_dMagnification == 0) return;
    m_bMagnifierFollows = false;
    m_dMagnification = 0;
    InvalidateRect(MagnifierInvalidRect(), true);
}

void clsCoreView::MagnifyAt(const clsDPoint& centre) {
    m_bMagnifierFollows = false;
    if (m_dMagnification == 0) {
        m_MagnifierCentre = centre;
        return;
    }
    MoveMagnifierTo(centre);
}

void clsCoreView::MoveMagnifierTo(const clsDPoint& centre) {
    const Rectangle r1 = GetMagnifierRect();
    m_MagnifierCentre = centre;
    const Rectangle r2 = GetMagnifierRect();
    Rectangle both = r1;
    if (!both.Intersect(r2)) {
        InvalidateRect(Invalidated(r1), true);
        InvalidateRect(Invalidated(r2), true);
        return;
    }
    Rectangle all = r1;
    all.Union(r2);
    InvalidateRect(Invalidated(all), true);
}

clsDPoint clsCoreView::GetPointerPosition() const {
    win::POINT p{};
    win::GetCursorPos(&p);
    if (GetWindow()) win::ScreenToClient(GetWindow(), &p);
    return clsDPoint(p.x, p.y, UNASSIGNED_DOUBLE, 3);
}

void clsCoreView::MagnifyAtPointer() {
    MagnifyAt(ToMapAt(GetPointerPosition()));
    m_bMagnifierFollows = true;
}

// ---- Window ----

void clsCoreView::UpdateScrollBars() {
    const clsDPoint c = GetCentre();
    Rectangle e;
    if (m_pDoc) m_pDoc->GetExtent(&e);
    std::int32_t h = SCROLL_MIDDLE;
    std::int32_t v = SCROLL_MIDDLE;
    if (e.Width() >= 0.1)
        h = static_cast<std::int32_t>(std::clamp((c.x - e.MinX()) / e.Width(), 0.0, 1.0) * SCROLL_RANGE);
    if (e.Height() >= 0.1)
        v = static_cast<std::int32_t>((1 - std::clamp((c.y - e.MinY()) / e.Height(), 0.0, 1.0)) * SCROLL_RANGE);
    SetHScrollPos(h);
    SetVScrollPos(v);
}

void clsCoreView::Paint(std::int32_t) {
    Update();
    Update();
}

clsGdiSurface* clsCoreView::GetWindowSurface() {
    if (!GetWindow()) return nullptr;
    const win::HDC dc = win::GetDC(GetWindow());
    if (!dc) return nullptr;
    auto* surface = new clsGdiSurface(static_cast<std::intptr_t>(dc));
    surface->Set(m_Transform.GetTransform());
    return surface;
}

void clsCoreView::ReleaseWindowSurface(clsGdiSurface* surface) {
    if (!surface) return;
    const std::intptr_t dc = surface->GetDC();
    // The surface puts the context back as it found it before the window takes it back.
    delete surface;
    if (GetWindow() && dc) win::ReleaseDC(GetWindow(), static_cast<win::HDC>(dc));
}
