// What the view does with the notifications it hears (the smallest repaint each one needs),
// its painting, the magnifier on top of the map, and the direct drawing of highlighted and
// blinking features.
#include <cmath>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/QUADTREE.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/COREVIEW_internal.h"
#include "core/view/INTERRUPT.h"
#include "core/view/RENDERER.h"
#include "core/view/SELHANDLE.h"
#include "platform/gdi/dc.h"
#include "platform/window/window.h"

namespace gdi = platform::gdi;
namespace win = platform::win;
using coreview::Invalidated;

// Turns notifications into invalidated view rectangles, and paints the map in two passes while the
// magnifier is on. OnNotify offers a code to the receivers first; ActOn then finds the map
// rectangle it touches and has it converted, widened and invalidated, and the drawing follows
// later through OnPaint, PaintDC and PaintRegion. Taps, highlights and blinking don't wait for a
// paint: they draw on the window surface at once and must give it back. The magnifier pass borrows
// m_Transform, so the saved transform has to be put back before anything else converts
// coordinates.
bool ViewPaintLock = false;

namespace {

// What the window base does with two codes whatever the view did.
constexpr std::int32_t NOTIFY_INVALIDATE_VIEW_RECT = 0xC0001;
constexpr std::int32_t NOTIFY_BACKGROUND_CHANGED = 0x20008;
constexpr std::int32_t NOTIFY_HANDLES_RESTYLED = 0x2000C;
constexpr std::int32_t NOTIFY_TWO_RECTANGLES = 0x2000D;
// The margin of a dimension whose grid changed.
constexpr double DIMENSION_MARGIN = 10;
// The line style that hides the taps' line.
constexpr std::uint16_t HIDDEN_LINE_STYLE = 15;
constexpr std::uint32_t MAGNIFIER_FRAME_COLOUR = 0x808000;  // RGB(0, 128, 128)

// A view rectangle grown by the margin on each side, vertically by the sign of its height.
Rectangle Grown(Rectangle r, double margin) {
    // With MinY() 100, Height() -40 and margin 5, dy is -5: the origin goes to 105 and the height
    // to -50, so both edges still move outwards.
    const double dy = r.Height() < 0 ? -margin : margin;
    r.SetOrigin(r.MinX() - margin, r.MinY() - dy);
    r.SetSize(r.Width() + 2 * margin, r.Height() + 2 * dy);
    return r;
}

// The all-zero rectangle (the selection handles' bounds before they come, as for Union)
// names no place.
bool Names(const Rectangle& r) { return r.MinX() != 0 || r.MinY() != 0 || r.Width() != 0 || r.Height() != 0; }

// An all-zero rectangle on either side leaves the other as it is, so a sum can start from a
// default Rectangle(). If both are all zero the result is too, and InvalidateMapRect then skips
// it.
Rectangle United(Rectangle a, const Rectangle& b) {
    if (!Names(a)) return b;
    if (Names(b)) a.Union(b);
    return a;
}

// A square of the size in map units centred on the point.
Rectangle SquareAt(const clsDPoint& p, const clsDSize& size) {
    return Rectangle(p.x - size.Width() / 2, p.y - size.Height() / 2, size.Width(), size.Height());
}

// The top byte must be 0 and each of the three colour bytes below 16: 0x0F0F0F passes, 0x100000
// does not.
bool IsPlainDark(std::uint32_t colour) {
    return (colour & 0xFF000000u) == 0 && (colour & 0xFF) < 16 && ((colour >> 8) & 0xFF) < 16 &&
           ((colour >> 16) & 0xFF) < 16;
}

}  // namespace

// ---- Notifications ----

void clsCoreView::OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) {
    // A receiver that returns true has used up the notification: neither ActOn nor the two base
    // reactions below run, and the sender learns of it through stop, which may be null.
    if (NotifyReceivers(code, parameter)) {
        if (stop) *stop = true;
        return;
    }
    ActOn(code, parameter, sender);
    // ActOn has no case for these two codes. The rectangle is already in view coordinates, so it
    // goes in unconverted and without a margin.
    if (code == NOTIFY_REDRAW_ALL)
        InvalidateAll(true);
    else if (code == NOTIFY_INVALIDATE_VIEW_RECT && parameter)
        InvalidateRect(*static_cast<const Rectangle*>(parameter), true);
}

// A null object gives the all-zero rectangle, so cases in ActOn can pass their parameter on
// without checking it first.
Rectangle clsCoreView::DrawnExtent(clsDrawnObject* object) {
    if (!object) return Rectangle();
    Rectangle extent = Renderer()->GetObjectExtent(object);
    if (Names(extent)) return extent;
    // Until the renderer knows the object's drawing, its own extent stands in.
    object->GetExtent(&extent);
    return extent;
}

// The margin is added after the conversion, so it is in view units and doesn't grow with the zoom.
// The magnifier shows map places away from where the view shows them, so it needs a rectangle of
// its own; an all-zero map with magnifier true repaints the magnifier alone.
void clsCoreView::InvalidateMapRect(const Rectangle& map, bool magnifier, double margin) {
    if (Names(map)) InvalidateRect(Grown(MapRectToViewByCorners(map), margin), true);
    if (magnifier && m_dMagnification != 0) InvalidateRect(Invalidated(GetMagnifierRect()), true);
}

// The region is in map units and may be all zero, as for NOTIFY_SELECTION_REDRAW; then only the
// handles are repainted.
void clsCoreView::RepaintWithHandles(Rectangle region) {
    const double margin = m_pDoc ? m_pDoc->GetRepaintMargin() : 18;
    // The handles' bounds before and after their update are both repainted.
    region = United(region, HandleBounds());
    if (m_pHandles) m_pHandles->Update();
    InvalidateMapRect(United(region, HandleBounds()), false, margin);
}

// The code alone decides what parameter points to, and each case casts without a check, so sender
// and case must agree on the type. Codes without a case are ignored.
void clsCoreView::ActOn(std::int32_t code, void* parameter, void*) {
    const double margin = m_pDoc ? m_pDoc->GetRepaintMargin() : 18;
    // While moves are being gathered, extents are only added up and counted, so a move of many
    // features costs neither a repaint nor a handle update for each one.
    const auto withHandles = [&](clsDrawnObject* object) {
        if (!m_bGatheringMoves) {
            RepaintWithHandles(DrawnExtent(object));
            return;
        }
        m_GatheredMoves = United(m_GatheredMoves, DrawnExtent(object));
        ++m_nGatheredMoves;
    };
    switch (code) {
    case NOTIFY_REDRAW:
    case NOTIFY_TAPS_REFRESH:
        if (parameter) InvalidateMapRect(*static_cast<const Rectangle*>(parameter), true, margin);
        break;
    case NOTIFY_SELECTION_PHASE:
        if (parameter) {
            const auto* phase = static_cast<const clsSelectionPhase*>(parameter);
            // Drawn at once instead of invalidated; the phase number becomes the drawing mode.
            DrawFeaturesHighlighted(phase->selection, phase->phase);
        }
        break;
    case NOTIFY_BACKGROUND_CHANGED:
        if (IsPrimaryView()) {
            SetBackgroundColour(m_pDoc->GetBackgroundColor());
            InvalidateAll(true);
        }
        break;
    case NOTIFY_VIEW_UNDO_STACK_SIZE:
        if (parameter) m_pUndo->SetStackSize(*static_cast<const std::int32_t*>(parameter));
        break;
    case NOTIFY_SELECTION_HANDLES:
    case NOTIFY_HANDLES_RESTYLED: {
        // Taken before the handles are remade or recomputed, since afterwards the place they leave
        // could no longer be asked for.
        const Rectangle old = HandleBounds();
        // Any style but the drag bar counts as the box, and so does a missing document, so the
        // comparison with GetKind() below sees just two kinds.
        const std::int32_t style = m_pDoc && m_pDoc->GetSelectionHandleStyle() == SELECTION_HANDLES_DRAG_BAR
                                       ? SELECTION_HANDLES_DRAG_BAR
                                       : SELECTION_HANDLES_BOX;
        // A change of visibility keeps an object of the document's style; a restyle always
        // makes a new one.
        if (code == NOTIFY_HANDLES_RESTYLED || !m_pHandles || m_pHandles->GetKind() != style)
            RemakeSelectionHandles();
        else
            m_pHandles->Recompute();
        InvalidateMapRect(United(old, HandleBounds()), false, margin);
        break;
    }
    case NOTIFY_TWO_RECTANGLES:
        if (parameter) {
            // The parameter must point to two rectangles in a row; one rectangle enclosing both is
            // repainted.
            const auto* rects = static_cast<const Rectangle*>(parameter);
            InvalidateMapRect(United(rects[0], rects[1]), false, margin);
        }
        break;
    case NOTIFY_GEOMETRY_CHANGING:
    case NOTIFY_GEOMETRY_CHANGED:
    case NOTIFY_EFFECTS_CHANGED:
    case NOTIFY_COMMITTED:
    case NOTIFY_MOVED:
    case NOTIFY_TRANSFORMED:
    case QTN_FEATURE_ADDED:
    case QTN_FEATURE_REMOVED:
        withHandles(static_cast<clsDrawnObject*>(parameter));
        break;
    case NOTIFY_NTPOLYGON_MERGED:
        if (parameter) withHandles(static_cast<clsNTPolygonMergeRecord*>(parameter)->polygon);
        break;
    case NOTIFY_POINT_MOVED:
    case NOTIFY_POINTS_ADDED:
    case NOTIFY_POINTS_REMOVED:
    case NOTIFY_REBIND:
        if (parameter) InvalidateMapRect(DrawnExtent(static_cast<clsFeatureChangeRecord*>(parameter)->object), false, margin);
        break;
    case NOTIFY_MARKUP_FILTER_CHANGED:
        InvalidateMapRect(DrawnExtent(static_cast<clsDrawnObject*>(parameter)), false, margin);
        break;
    case NOTIFY_WRAPPER_REATTACH:
        if (parameter) {
            const auto* pair = static_cast<const clsObjectReplacement*>(parameter);
            // Either object may be missing. Its rectangle then stays all zero and drops out in
            // United().
            Rectangle a, b;
            if (pair->oldObject) pair->oldObject->GetBounds(&a);
            if (pair->newObject) pair->newObject->GetBounds(&b);
            InvalidateMapRect(United(a, b), false, margin);
        }
        break;
    case NOTIFY_DIMENSION_CHANGED:
        InvalidateMapRect(DrawnExtent(static_cast<clsDrawnObject*>(parameter)), false, DIMENSION_MARGIN);
        break;
    case NOTIFY_TAP_REMOVED:
        if (parameter) {
            const auto* removal = static_cast<const clsTapRemoval*>(parameter);
            // The margin is in pixels and the taps are in map units. With a margin of 18 the
            // square reaches 9 pixels to each side of the tap at the current zoom.
            const clsDSize size = ToMapSize(clsDSize(margin, margin));
            Rectangle square = SquareAt(removal->removed, size);
            // The line from the removed tap to the one now on top has to go as well, and the union
            // of the squares at its two ends encloses it. With the hidden style there is no line,
            // so the removed tap's square is enough; without a property the line is taken to be
            // visible.
            const clsProperty* property = m_pDoc ? m_pDoc->TapStackProperty(m_nPropertySet) : nullptr;
            if (!property || property->GetLineStyleOnly() != HIDDEN_LINE_STYLE)
                square.Union(SquareAt(removal->top, size));
            InvalidateRect(MapRectToViewByCorners(square), true);
            // An all-zero rectangle with the magnifier flag repaints just the magnifier.
            InvalidateMapRect(Rectangle(), true);
        }
        break;
    case NOTIFY_TAP_ADDED:
        if (parameter) {
            const auto* addition = static_cast<const clsTapAddition*>(parameter);
            // Twice the margin here: with 18 the square is 36 pixels wide, 18 to each side of the
            // tap below.
            InvalidateRect(MapRectToViewByCorners(SquareAt(addition->below, ToMapSize(clsDSize(2 * margin, 2 * margin)))),
                           true);
            DrawTapsNow();
        }
        break;
    case NOTIFY_MARKERS_CHANGED:
        if (parameter) {
            // A copy, so that growing it by the largest marker size leaves the sender's rectangle
            // alone. Markers reach beyond their points, hence the growth.
            Rectangle r = *static_cast<const Rectangle*>(parameter);
            r.Inflate(m_MaxMarkerSize.Width(), m_MaxMarkerSize.Height());
            InvalidateMapRect(r, false, margin);
        }
        break;
    case NOTIFY_SELECTION_REGION:
        if (parameter) RepaintWithHandles(*static_cast<const Rectangle*>(parameter));
        break;
    case NOTIFY_SELECTION_REDRAW:
        m_bDragFlag = true;
        RepaintWithHandles(Rectangle());
        break;
    default:
        break;
    }
}

void clsCoreView::DrawTapsNow() {
    clsGdiSurface* surface = GetWindowSurface();
    if (!surface) return;
    // An empty list asks for no features, unlike the null list PaintDC passes, which stands for
    // the whole map.
    clsFeatureList none;
    const double scale = std::trunc(GetZoom());
    if (m_dMagnification == 0) {
        DrawMap(surface, &none, scale);
    } else {
        const Rectangle magnifier = GetMagnifierRect();
        // The magnifier's rectangle is in view pixels, so the surface goes back to the identity
        // before it serves as a clip, and again after DrawMap.
        surface->SetIdentity();
        surface->ExcludeClipRect(magnifier);
        DrawMap(surface, &none, scale);
        surface->SetIdentity();
        surface->SetClipRect(magnifier);
        const clsViewTransform saved = m_Transform;
        m_Transform = GetMagnifiedTransform();
        // A negative magnification is the magnifier's own scale.
        DrawMap(surface, &none, m_dMagnification > 0 ? scale / m_dMagnification : -m_dMagnification);
        m_Transform = saved;
    }
    ReleaseWindowSurface(surface);
}

// ---- Painting ----

void clsCoreView::OnPaint() {
    win::PAINTSTRUCT ps;
    const win::HDC dc = win::BeginPaint(GetWindow(), &ps);
    if (!dc) return;
    // PaintDC may return early; EndPaint still follows, as a successful BeginPaint needs its pair.
    PaintDC(static_cast<std::intptr_t>(dc));
    win::EndPaint(GetWindow(), &ps);
}

// When a paint covers only part of the magnifier, this invalidates the rest of it, less what lies
// outside the client area or behind other windows. The clip is in client coordinates.
void clsCoreView::InvalidateMagnifierRest(const Rectangle& clip) {
    Rectangle visible = GetMagnifierRect();
    if (!visible.Intersect(GetClientRectWorld())) return;
    if (clip.ContainsRect(visible)) return;
    // The view's top-level window, and every visible window in front of it.
    win::HWND top = GetWindow();
    while (top && (win::GetWindowLong(top, win::GWL_STYLE) & win::WS_CHILD)) top = win::GetParent(top);
    win::POINT offset{0, 0};
    win::ClientToScreen(GetWindow(), &offset);
    // GetWindowRect answers in screen coordinates, so the magnifier is moved into them for the
    // comparison and back again below.
    std::vector<Rectangle> pieces{Rectangle(visible.MinX() + offset.x, visible.MinY() + offset.y, visible.Width(),
                                            visible.Height())};
    // Stopping at the view's own top-level window works only because the list runs from front to
    // back; windows after it can't cover the view.
    for (win::HWND w : win::topLevelWindows()) {
        if (w == top) break;
        win::RECT r;
        if (!win::GetWindowRect(w, &r)) continue;
        const Rectangle front(r.left, r.top, r.right - r.left, r.bottom - r.top);
        std::vector<Rectangle> left;
        for (const Rectangle& piece : pieces) {
            // What remains around a hole is at most four rectangles: a window over the middle of a
            // piece leaves four, one over its right half leaves one, one over all of it none.
            Rectangle out[4];
            const int n = piece.Subtract(front, out);
            left.insert(left.end(), out, out + n);
        }
        pieces.swap(left);
    }
    for (const Rectangle& piece : pieces) {
        const Rectangle client(piece.MinX() - offset.x, piece.MinY() - offset.y, piece.Width(), piece.Height());
        Rectangle out[4];
        const int n = client.Subtract(clip, out);
        for (int i = 0; i < n; ++i) InvalidateRect(Invalidated(out[i]), true);
    }
}

void clsCoreView::PaintDC(std::intptr_t dc) {
    // Comes before everything else, so a locked view doesn't flush pending features either.
    if (ViewPaintLock) return;
    auto* context = gdi::DeviceContext::fromHandle(dc);
    if (!context) return;
    // Not while a drag is under way: its release commits them.
    if (m_pDoc && !IsDragging()) m_pDoc->FlushPendingFeatures();
    gdi::RectL box;
    context->GetClipBox(&box);
    const Rectangle clip(box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (m_dMagnification != 0) InvalidateMagnifierRest(clip);
    clsMapRenderer& renderer = *Renderer();
    // The bands are read after the painting, so those of an earlier paint must go first or they
    // would be announced again.
    renderer.ClearMarkupBands();
    {
        // A backdrop kept for a drag is the ground the paint starts from: what the drag moves
        // away from (the magnifier's old place under a selection-only paint) shows it again.
        clsPaintSurface surface(this, dc, {box.left, box.top, box.right, box.bottom}, GetOffscreen() != 0);
        // The null list paints the whole map inside the clip. The surface ends with this block,
        // before the document is told of the bands.
        PaintRegion(&surface, nullptr);
    }
    if (!m_pDoc) return;
    clsMarkupBand* bands = renderer.GetMarkupBands();
    for (std::int32_t i = 0; i < MARKUP_BANDS; ++i)
        if ((bands[i].objects && bands[i].objects->GetCount() > 0) || !bands[i].points.empty())
            m_pDoc->Notify(NOTIFY_MARKUP_BAND_PAINTED, &bands[i]);
}

// The caller sets the clip first. The map is drawn around the magnifier, then the magnifier's
// inside with its own transform, and its frame last so that the map can't cover it.
void clsCoreView::PaintRegion(clsGdiSurface* surface, clsFeatureList* list) {
    if (!surface) return;
    const bool magnifierOn = m_dMagnification != 0;
    const Rectangle magnifier = GetMagnifierRect();
    Rectangle clip;
    surface->GetClipRect(&clip);
    // A clip wholly inside the magnifier leaves nothing for the outer pass to show, so it is
    // skipped.
    if (!(magnifierOn && magnifier.ContainsRect(clip))) {
        if (magnifierOn) {
            surface->SetIdentity();
            surface->ExcludeClipRect(magnifier);
        }
        DrawMap(surface, list, 0);
    }
    if (!magnifierOn) return;

    const clsViewTransform saved = m_Transform;
    const clsViewTransform magnified = GetMagnifiedTransform();
    // Holds for the magnifier pass only and goes back to -1.0 at the end. MagScaleMode chooses
    // between the magnifier's scale and the view's zoom.
    m_dPaintScale = MagScaleMode ? magnified.GetScale() : GetZoom();
    m_Transform = magnified;
    surface->SetIdentity();
    surface->SetClipRect(magnifier);
    const std::uint32_t background = surface->GetBackgroundColour();
    surface->SetBackgroundColour(0xFFFFFFFFu);
    const std::int32_t mode = surface->GetDrawMode();
    surface->SetDrawMode(SURFACE_DRAW_PLAIN);
    // Only a whole paint clears the ground; with a list, the fill would wipe out the map the
    // features are drawn over. For a magnifier at 100 and 200 wide the fill runs from 101 to 298,
    // inside the frame.
    if (!list) {
        const Rectangle inside(magnifier.MinX() + 1, magnifier.MinY() + 1, magnifier.Width() - 3,
                               magnifier.Height() - 3);
        surface->FillRectColour(inside, background);
    }
    // A selection-only pass would leave the freshly filled magnifier without the rest of the map,
    // so the limit is lifted here and put back afterwards.
    const bool selectionOnly = m_bSelectionOnly;
    m_bSelectionOnly = false;
    DrawMap(surface, list, 0);
    m_bSelectionOnly = selectionOnly;

    surface->SetIdentity();
    surface->SetDrawMode(SURFACE_DRAW_PLAIN);
    surface->SetPen(SURFACE_PEN_SOLID, -4, MAGNIFIER_FRAME_COLOUR);
    surface->SetBrush(0xFFFFFF, 15, nullptr, 0xFF000000u, 0xFF000000u);
    surface->DrawRectangle(magnifier);

    // A mode of -1 is not put back; the surface then stays in the plain mode.
    if (mode != -1) surface->SetDrawMode(mode);
    surface->SetBackgroundColour(background);
    m_Transform = saved;
    m_dPaintScale = -1.0;
}

// ---- Direct drawing ----

void clsCoreView::DrawFeaturesHighlighted(clsFeatureList* list, std::int32_t mode) {
    if (!m_pDoc || m_nPropertySet == NO_PROPERTY_SET || !list || list->GetCount() == 0) return;
    // The snap marker would be hidden here and shown again at the end; it comes with the
    // pointer's snapping.
    clsGdiSurface* surface = GetWindowSurface();
    if (!surface) return;
    // Comes before the extents are gathered, as DrawnExtent asks the renderer for them.
    BindRenderer();
    Rectangle extent;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        if (list->GetAt(i, &object) == 0 && object) extent = United(extent, DrawnExtent(object));
    }
    if (Names(extent)) {
        // The conversion can turn the height negative, so the rectangle is normalised before the
        // extra pixel is added for the right and bottom edges, which a clip leaves out. An extent
        // 10 pixels wide gives a clip of 15.
        Rectangle clip = Grown(MapRectToViewByCorners(extent), 2);
        clip.Normalize();
        clip.SetSize(clip.Width() + 1, clip.Height() + 1);
        surface->SetIdentity();
        surface->SetClipRect(clip);
        if (mode == 1) {
            const std::int32_t saved = surface->GetDrawMode();
            // The mode follows the ground: black on a nearly black one, white on any other, so
            // that on a black or white map the features sink into it. Modes other than 1 draw with
            // the surface's current mode.
            surface->SetDrawMode(IsPlainDark(m_pDoc->GetBackgroundColor()) ? SURFACE_DRAW_BLACK : SURFACE_DRAW_WHITE);
            PaintRegion(surface, list);
            if (saved != -1) surface->SetDrawMode(saved);
        } else {
            PaintRegion(surface, list);
        }
    }
    ReleaseWindowSurface(surface);
}

void clsCoreView::BlinkFeature(std::int32_t areaID, std::int32_t featureID, std::int32_t delay, std::int32_t count) {
    if (!m_pDoc || m_nPropertySet == NO_PROPERTY_SET) return;
    clsDrawnObject* feature = m_pDoc->TryFindFeature(featureID, areaID, nullptr);
    if (!feature) return;
    clsFeatureList list;
    list.Add(feature);
    clsGdiSurface* surface = GetWindowSurface();
    if (!surface) return;
    BindRenderer();
    Rectangle clip = MapRectToView(DrawnExtent(feature));
    clip.SetSize(clip.Width() + 1, clip.Height() + 1);
    surface->SetIdentity();
    surface->SetClipRect(clip);
    const std::int32_t saved = surface->GetDrawMode();
    // Inverting the same pixels twice brings them back, so the paints in the loop must stay in
    // pairs; leaving between them would keep the feature inverted on the map.
    surface->SetDrawMode(SURFACE_DRAW_NOT);
    const auto wait = static_cast<std::uint32_t>(delay > 0 ? delay : 0);
    // A count of 3 with a delay of 100 makes six paints, each followed by a wait of 100. A count
    // of 0 or less draws nothing, and a negative delay counts as 0.
    for (std::int32_t i = 0; i < count; ++i) {
        PaintRegion(surface, &list);
        Wait(wait);
        PaintRegion(surface, &list);
        Wait(wait);
    }
    if (saved != -1) surface->SetDrawMode(saved);
    ReleaseWindowSurface(surface);
}
