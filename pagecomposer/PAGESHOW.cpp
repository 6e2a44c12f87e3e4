// The plot view.
#include "pagecomposer/PAGESHOW.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "core/automation/OASERVER.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PCTOOL.h"
#include "pagecomposer/PGRAPHIC.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/PSERVER.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/com/bstr.h"
#include "platform/com/categories.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/sys.h"
#include "platform/window/window.h"

using namespace platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace pagecomposer {
namespace {

// The view works in two dimensions only, so the third coordinate is left unassigned.
clsDPoint Point(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// Shared tail of the property getters. The value is worked out by the caller before the pointer is
// checked, so a getter's side effects have already happened when a null out gives E_POINTER.
template <class T>
HRESULT ViewOut(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

// ---- life ----

clsPlotView::clsPlotView() {
    // Turns the display's dots per inch into pixels per millimetre: 96 dpi gives 96 / 25.4, about
    // 3.78. The y size is negative because paper y grows upwards while device y grows downwards.
    auto display = gdi::DeviceContext::display();
    const double dpiX = display->GetDeviceCaps(gdi::LOGPIXELSX), dpiY = display->GetDeviceCaps(gdi::LOGPIXELSY);
    m_Transform.SetUnitSizes(dpiX / 25.4, -dpiY / 25.4);
    m_Transform.SetScale(1.0);
    m_pTemplate = PlotTemplate::Create();
    m_pTemplate->AddHandler(this, &OnNotifyCallback);
    m_pTool = CreateTool(0, this);
    // The view counts as one user of its current tool. InstallTool gives this use back when it
    // retires the tool.
    m_pTool->AddUse();
    m_pTool->GetNotifier().AddHandler(this, &OnNotifyCallback);
}

clsPlotView::~clsPlotView() {
    // The handler goes first, so that no template notice can reach a view that is being torn down.
    m_pTemplate->RemoveHandler(this);
    delete m_pTool;
    // Retired tools that no entry point still runs on go with the view.
    DeleteRetiredTools();
}

InterfaceMap clsPlotView::interface_map() {
    static const InterfaceEntry map[] = {own<clsPlotView, IPageshow>(IID_IPageshow),
                                         own<clsPlotView, IMetaTextTranslation>(IID_IMetaTextTranslation)};
    return map;
}

void clsPlotView::Attach(clsViewHost* host) {
    // The host must be set before centring, because the window and its client size are reached
    // through it. Without a window the visible size is 0 x 0 and the centre would land in the
    // corner.
    m_pHost = host;
    const Rectangle extent = m_pTemplate->GetExtent();
    CentreOn(extent.Centre(), false);
    UpdateScrollBars();
}

win::HWND clsPlotView::HostWindow() const { return m_pHost ? m_pHost->GetViewWindow() : 0; }

// ---- the transform ----

void clsPlotView::ClientSize(double* width, double* height) const {
    // Stays 0 x 0 when there is no window, so callers get a zero size rather than an error.
    win::RECT r{};
    if (win::HWND w = HostWindow()) win::GetClientRect(w, &r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

// Client size in paper units. The ratios are paper units per pixel, and fabs drops the sign of the
// flipped y axis. At 0.25 mm per pixel an 800 pixel wide window shows 200 mm.
void clsPlotView::VisibleSize(double* width, double* height) const {
    double w, h;
    ClientSize(&w, &h);
    *width = w * std::fabs(m_Transform.GetRatioX());
    *height = h * std::fabs(m_Transform.GetRatioY());
}

clsDPoint clsPlotView::DeviceToPaper(const clsDPoint& device) const {
    clsDPoint out;
    m_Transform.DeviceToWorld(&out, device);
    return out;
}

clsDPoint clsPlotView::PaperToDevice(const clsDPoint& paper) const {
    clsDPoint out;
    m_Transform.WorldToDevice(&out, paper);
    return out;
}

// Returns the point unchanged when snapping is off or the template has no grid, so callers need
// not test for either.
clsDPoint clsPlotView::SnapToGrid(const clsDPoint& paper) const {
    clsPlotGrid* grid = m_pTemplate->GetGrid();
    return m_bSnapping && grid ? grid->Snap(paper) : paper;
}

Rectangle clsPlotView::VisibleRect() const {
    double w, h;
    ClientSize(&w, &h);
    const clsDPoint corners[2] = {DeviceToPaper(Point(0, 0)), DeviceToPaper(Point(w, h))};
    Rectangle r(corners, 2);
    // The device's top left corner has the larger paper y, so the corners arrive upside down.
    // After this MinY is the bottom of the view and MaxY the top.
    r.Normalize();
    return r;
}

// The transform's origin is the paper point at the view's top left corner, so the centre lies half
// a width to the right and half a height down, which is minus in paper y. This is the inverse of
// CentreOn.
clsDPoint clsPlotView::ViewCentre() const {
    double w, h;
    VisibleSize(&w, &h);
    const clsDPoint& o = m_Transform.GetOrigin();
    return Point(o.x + w / 2, o.y - h / 2);
}

// Paper rectangle of a square of m_nPickAperture pixels around a device point. An aperture of 5
// gives half = 2 and runs from x - 2 to x + 3; an aperture of 4 runs from x - 2 to x + 2.
Rectangle clsPlotView::PickRect(std::int32_t x, std::int32_t y) const {
    const std::int32_t a = m_nPickAperture, half = a / 2;
    const clsDPoint corners[2] = {DeviceToPaper(Point(x - half, y - half)),
                                  DeviceToPaper(Point(x - half + a, y - half + a))};
    Rectangle r(corners, 2);
    r.Normalize();
    return r;
}

// Works out which top left corner puts the point in the middle and leaves the move to ScrollTo.
// The visible size depends on the current scale, so a new scale must be set before this call.
void clsPlotView::CentreOn(const clsDPoint& paper, bool allowScroll) {
    double w, h;
    VisibleSize(&w, &h);
    ScrollTo(Point(paper.x - w / 2, paper.y + h / 2), allowScroll);
}

// Moves the view's top left corner to a paper point, either by shifting the pixels already on
// screen or by repainting. Without a window the new origin is still stored.
void clsPlotView::ScrollTo(const clsDPoint& wanted, bool allowScroll) {
    // Whole pixels from the old origin.
    clsDPoint device = PaperToDevice(wanted);
    // ScrollWindow moves by whole pixels only. Rounding the origin to the same steps keeps shifted
    // pixels aligned with those painted afterwards: a wish of 10.4 pixels to the right becomes
    // exactly 10.
    device = Point(static_cast<double>(DRound(device.x)), static_cast<double>(DRound(device.y)));
    const clsDPoint origin = DeviceToPaper(device);
    const clsDPoint old = m_Transform.GetOrigin();
    m_Transform.SetOrigin(Point(origin.x, origin.y));
    const double dx = old.x - origin.x, dy = old.y - origin.y;
    double w, h;
    VisibleSize(&w, &h);
    const win::HWND window = HostWindow();
    if (!window) return;
    // Shifting pays only when part of the old picture stays in view, so the move must be smaller
    // than the view in both directions. Callers pass false when the old pixels are no longer
    // usable, as after a change of scale.
    if (allowScroll && std::fabs(dx) < w && std::fabs(dy) < h) {
        // Must come after SetOrigin: under the new transform the old corner's device position is
        // the distance the picture has to move. Going 10 pixels right puts the old corner at -10,
        // so the content moves left by 10.
        const clsDPoint by = PaperToDevice(old);
        const std::int64_t px = DRound(by.x), py = DRound(by.y);
        if (px != 0 || py != 0) win::ScrollWindow(window, static_cast<int>(px), static_cast<int>(py));
    } else {
        InvalidateAll();
    }
}

// Places both thumbs according to where the view's centre lies within the template's extent.
// OnScroll does the reverse mapping, so the two formulas must change together.
void clsPlotView::UpdateScrollBars() {
    const win::HWND window = HostWindow();
    if (!window) return;
    const Rectangle e = m_pTemplate->GetExtent();
    const clsDPoint c = ViewCentre();
    auto place = [window](int bar, double position) {
        int lo = 0, hi = 0;
        win::GetScrollRange(window, bar, &lo, &hi);
        // A bar whose range is 0 to 0 has no positions to show and is left alone.
        if (lo == 0 && hi == 0) return;
        win::SetScrollPos(window, bar, std::max(0, static_cast<int>(position)), true);
    };
    // An extent thinner than 0.1 would make the division meaningless, so that bar keeps this fixed
    // position.
    double h = 5000.0, v = 5000.0;
    if (e.Width() >= 0.1) h = kScrollRange * std::clamp((c.x - e.MinX()) / e.Width(), 0.0, 1.0);
    // Scroll position 0 is the top, where paper y is largest, hence the 1 minus. A centre a
    // quarter of the way up from the bottom puts the thumb at three quarters of the range.
    if (e.Height() >= 0.1) v = kScrollRange * (1.0 - std::clamp((c.y - e.MinY()) / e.Height(), 0.0, 1.0));
    place(win::SB_HORZ, h);
    place(win::SB_VERT, v);
}

// Handles both bars, since Windows gives the left and right codes the same values as up and down.
// Steps that start at the end they head for return early, which avoids needless work.
void clsPlotView::OnScroll(int bar, int code, int thumb) {
    const win::HWND window = HostWindow();
    if (!window) return;
    const int p = win::GetScrollPos(window, bar);
    int next;
    switch (code) {
        case win::SB_LINEUP: if (p == 0) return; next = p - 500; break;
        case win::SB_LINEDOWN: if (p == 10000) return; next = p + 500; break;
        case win::SB_PAGEUP: if (p == 0) return; next = p - 2000; break;
        case win::SB_PAGEDOWN: if (p == 10000) return; next = p + 2000; break;
        // While the thumb is dragged the view follows only if scroll tracking is on; otherwise it
        // moves once, when SB_THUMBPOSITION arrives on release.
        case win::SB_THUMBTRACK: if (!m_bScrollTracking) return; next = thumb; break;
        case win::SB_THUMBPOSITION: next = thumb; break;
        case win::SB_TOP: if (p == 0) return; next = 0; break;
        case win::SB_BOTTOM: if (p == 10000) return; next = 10000; break;
        default: return;
    }
    // A step may overshoot the end: 300 less a line of 500 gives -200, which becomes 0.
    next = std::clamp(next, 0, 10000);
    win::SetScrollPos(window, bar, next, true);
    const Rectangle e = m_pTemplate->GetExtent();
    const clsDPoint c = ViewCentre();
    if (bar == win::SB_HORZ) {
        // Maps the position back to paper. For an extent from 0 to 210, a quarter of the range
        // gives (0.25 - 0.5) * 210 + 105 = 52.5. The other coordinate of the centre is kept.
        const double x = (next / kScrollRange - 0.5) * e.Width() + e.Centre().x;
        if (x != c.x) CentreOn(Point(x, c.y), true);
    } else {
        const double y = ((kScrollRange - next) / kScrollRange - 0.5) * e.Height() + e.Centre().y;
        if (y != c.y) CentreOn(Point(c.x, y), true);
    }
    // Paint messages wait until the queue is otherwise empty, so during a drag the repaint is
    // forced for the picture to keep up with the thumb.
    if (code == win::SB_THUMBTRACK) UpdateNow();
}

// ---- invalidation ----

void clsPlotView::InvalidatePaperRect(const Rectangle& device, bool erase) {
    const win::HWND window = HostWindow();
    if (!window || device.IsEmpty()) return;
    // The margin is 2 mm of paper in pixels, at least 2 pixels, plus 2 more. At 0.25 mm per pixel
    // that is 8 + 2 = 10 pixels.
    const double mm = 2.0 / std::fabs(m_Transform.GetRatioX()), mmY = 2.0 / std::fabs(m_Transform.GetRatioY());
    const int mx = static_cast<int>(std::max(2.0, std::min(mm, 1e6))) + 2;
    const int my = static_cast<int>(std::max(2.0, std::min(mmY, 1e6))) + 2;
    // Keeps the conversion from double to int in range at extreme zooms. The limit of 1e9 also
    // leaves room for the margin of up to about 1e6 to be added without overflow.
    auto cut = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    const win::RECT r{cut(device.MinX()) - mx, cut(device.MinY()) - my, cut(device.MaxX()) + mx,
                      cut(device.MaxY()) + my};
    win::InvalidateRect(window, &r, erase);
}

// Repaints where the graphic is at the time of the call. A change of geometry therefore needs one
// call before it, for the old place, and one after it, for the new.
void clsPlotView::InvalidateGraphic(clsGraphic* graphic) {
    if (!graphic) return;
    Rectangle extent;
    graphic->GetDrawExtent(&extent);
    InvalidatePaperRect(m_Transform.GetTransform().TransformRect(extent), true);
}

void clsPlotView::InvalidateSelection() {
    if (clsGraphicList* selection = m_pTemplate->GetSelection())
        InvalidatePaperRect(m_Transform.GetTransform().TransformRect(GetUnionExtent(*selection)), true);
}

void clsPlotView::InvalidateAll() {
    if (win::HWND window = HostWindow()) win::InvalidateRect(window, nullptr, true);
}

void clsPlotView::UpdateNow() {
    if (win::HWND window = HostWindow()) win::UpdateWindow(window);
}

void clsPlotView::CaptureMouse() {
    if (win::HWND window = HostWindow()) win::SetCapture(window);
}

void clsPlotView::ReleaseMouse() {
    const win::HWND window = HostWindow();
    // Capture is given up only if this view's window holds it, so another window's capture is not
    // disturbed.
    if (window && win::GetCapture() == window) win::ReleaseCapture();
}

// Null without a window. Each context obtained here must go back through ReleaseViewDC while the
// host still reports the same window, because that window is asked for again on release.
gdi::DeviceContext* clsPlotView::AcquireViewDC() {
    const win::HWND window = HostWindow();
    if (!window) return nullptr;
    return gdi::DeviceContext::fromHandle(win::GetDC(window));
}

void clsPlotView::ReleaseViewDC(gdi::DeviceContext* dc) {
    if (dc) win::ReleaseDC(HostWindow(), dc->handle());
}

// Zoom is in percent and the scale is its inverse: 200 gives a scale of 0.5. The scale is set
// first because CentreOn measures the view with it, and scrolling is not allowed because the old
// pixels have the wrong size.
void clsPlotView::ZoomAbout(double zoom, const clsDPoint& centre) {
    m_Transform.SetScale(100.0 / zoom);
    InvalidateAll();
    CentreOn(centre, false);
    UpdateScrollBars();
}

// ---- selection and focus ----

std::int16_t clsPlotView::HitSelection(std::int32_t x, std::int32_t y, clsGraphic** out) {
    if (out) *out = nullptr;
    clsGraphicList* selection = m_pTemplate->GetSelection();
    if (!selection) return -1;
    const Rectangle probe = PickRect(x, y);
    std::vector<clsGraphic*> asked;
    if (clsGraphic* focus = m_pTemplate->GetFocus()) asked.push_back(focus);
    for (std::int32_t i = 0; i < selection->GetCount(); ++i) asked.push_back(selection->At(i));
    for (clsGraphic* g : asked) {
        const std::int16_t hit = g->HitTest(probe);
        if (hit != -1) {
            if (out) *out = g;
            return hit;
        }
    }
    return -1;
}

// The optional device point is converted to paper before it is handed on. A null graphic takes the
// focus away.
void clsPlotView::SetFocusGraphic(clsGraphic* graphic, const clsDPoint* device) {
    if (device) {
        const clsDPoint at = DeviceToPaper(*device);
        m_pTemplate->SetFocus(graphic, &at);
    } else {
        m_pTemplate->SetFocus(graphic, nullptr);
    }
}

// ---- input ----

bool clsPlotView::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    // Marks the tool as in use for the length of the call. The handler can cause InstallTool to
    // run, which retires this very tool; the use count then keeps it from being deleted while its
    // code is still running. The other input handlers do the same.
    ToolUse tool(m_pTool);
    return tool->OnButtonDown(keys, x, y);
}

bool clsPlotView::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    ToolUse tool(m_pTool);
    return tool->OnButtonUp(keys, x, y);
}

bool clsPlotView::OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    ToolUse tool(m_pTool);
    return tool->OnMouseMove(keys, x, y);
}

bool clsPlotView::OnSetCursor(win::HWND window, std::int32_t hitTest, std::uint32_t) {
    // Outside the client area the message is left unhandled, so that borders and scroll bars keep
    // their own cursors.
    if (hitTest != win::HTCLIENT) return false;
    ToolUse tool(m_pTool);
    win::POINT p{};
    win::GetCursorPos(&p);
    // GetCursorPos answers in screen coordinates, while the tool expects client ones.
    win::ScreenToClient(window, &p);
    return tool->OnSetCursor(p.x, p.y);
}

bool clsPlotView::OnKeyDown(std::int32_t key) {
    ToolUse tool(m_pTool);
    // Escape during a drag belongs to the tool, ahead of any focused graphic. At other times it
    // goes to the graphic like every other key.
    if (key == 27 && tool->IsTracking()) return tool->Cancel();
    if (clsGraphic* focus = m_pTemplate->GetFocus()) return focus->OnKeyDown(key);
    return false;
}

bool clsPlotView::OnChar(std::int32_t character) {
    if (clsGraphic* focus = m_pTemplate->GetFocus()) return focus->OnChar(character);
    return false;
}

void clsPlotView::OnKillFocus(win::HWND) { SetFocusGraphic(nullptr, nullptr); }

// Resizing keeps the top left corner where it is, so the centre moves and the thumbs with it.
void clsPlotView::OnSize(std::int32_t, std::int32_t, std::int32_t) { UpdateScrollBars(); }

// ---- tools ----

HRESULT clsPlotView::InstallTool(std::int32_t toolid) {
    if (toolid == m_nToolId) return S_OK;
    if (m_pTool) {
        // Unhooked before anything else, so that notices from the outgoing tool no longer reach
        // the view.
        m_pTool->GetNotifier().RemoveHandler(this);
        if (m_pTool->IsTracking()) win::ReleaseCapture();
        m_pTool->ReleaseUse();
        // The tool is set aside rather than deleted, because this call may come from inside one of
        // its own handlers. DeleteRetiredTools frees it once its use count is 0.
        m_Retired.push_back(m_pTool);
        m_pTool = nullptr;
    }
    m_nToolId = toolid;
    m_pTool = CreateTool(toolid, this);
    m_pTool->AddUse();
    m_pTool->GetNotifier().AddHandler(this, &OnNotifyCallback);
    return S_OK;
}

HRESULT clsPlotView::get_CurrentTool(std::int32_t* out) { return ViewOut(out, m_nToolId); }

void clsPlotView::DeleteRetiredTools() {
    // The predicate both deletes and reports the deletion. That works because remove_if applies it
    // exactly once to each element, and the erase below then drops the slots left over.
    auto done = std::remove_if(m_Retired.begin(), m_Retired.end(), [](clsTool* tool) {
        if (tool->UseCount() > 0) return false;
        delete tool;
        return true;
    });
    m_Retired.erase(done, m_Retired.end());
}

// ---- drawing ----

void clsPlotView::DrawView(gdi::DeviceContext& dc, const win::RECT* clip) {
    // Painting is a regular moment to clear out old tools. A paint forced from within a tool's
    // handler is harmless to that tool, since its use count is still above 0.
    DeleteRetiredTools();
    clsPage* page = m_pTemplate->GetPage();
    if (!page) {
        // Without a page nothing is painted, but the area must still be marked as valid or Windows
        // would keep sending paint messages.
        if (win::HWND window = HostWindow()) win::ValidateRect(window, nullptr);
        return;
    }
    gdi::RectL box{};
    if (clip)
        box = gdi::RectL{clip->left, clip->top, clip->right, clip->bottom};
    else
        dc.GetClipBox(&box);
    DrawContext context;
    context.dc = &dc;
    const clsDPoint corners[2] = {DeviceToPaper(Point(box.left, box.top)),
                                  DeviceToPaper(Point(box.right, box.bottom))};
    // Drawing code compares this clip with paper extents, so it is kept in paper units and
    // normalized because of the flipped y axis.
    context.clip = Rectangle(corners, 2);
    context.clip.Normalize();
    context.paperToDevice = m_Transform.GetTransform();
    // A factor here, not the percentage of get_Zoom: a scale of 0.5 gives 2.0, where get_Zoom
    // gives 200.
    context.zoom = 1.0 / m_Transform.GetScale();
    context.backColour = m_pHost ? m_pHost->GetViewBackColour() : 0x00DCFFFF;
    const clsDPoint origin = PaperToDevice(Point(0, 0));
    // Derived from where paper point (0, 0) falls on the device. The clamp keeps the conversion to
    // a 32-bit integer in range when that point is far off screen.
    context.brushOriginX = BrushOriginOf(static_cast<std::int32_t>(std::clamp(origin.x, -1e9, 1e9)));
    context.brushOriginY = BrushOriginOf(static_cast<std::int32_t>(std::clamp(origin.y, -1e9, 1e9)));
    context.mode = m_nViewMode;
    context.shadowOffset = 2;
    context.pseudoRenderScale = m_dPseudoRenderScale;
    // Held for this paint only; without an engine the paint tries to reach one.
    Ptr<IMapServer> server = Ptr<IMapServer>::adopt(GetMapServer());
    if (!server) {
        // Stays false when there is no plot server object, so the second request for a map server
        // is made only after the link reports one available.
        VARIANT_BOOL available = 0;
        if (Ptr<IPlotServer> link = Ptr<IPlotServer>::adopt(GetPlotServerObject())) link->IsAvailable(&available);
        if (available) {
            platform::sys::debugOutput("Re-gained connection\n");
            server = Ptr<IMapServer>::adopt(GetMapServer());
        } else {
            platform::sys::debugOutput("Failed to re-connect.");
        }
    }
    // A borrowed pointer: server holds the reference and has to outlive the drawing calls below.
    context.mapServer = server.get();
    clsPlotGrid* grid = m_pTemplate->GetGrid();
    // With grid clipping on, the page draws the grid itself as part of the sheet. With it off, the
    // page is drawn without a grid and the grid goes over the finished page. Preview and print
    // modes show no grid.
    if (m_nViewMode == vmDesign && m_bGridClipping) {
        page->DrawPage(context, grid);
    } else {
        page->DrawPage(context, nullptr);
        if (m_nViewMode == vmDesign && grid) {
            Rectangle sheet;
            page->GetExtent(&sheet);
            grid->Draw(context, &sheet);
        }
    }
    // Drawn last, so that the graphics lie over both the sheet and the grid.
    m_pTemplate->Draw(context);
}

// ---- notices ----

void clsPlotView::OnNotifyCallback(std::int32_t code, void* argument, void* sender, void* context, bool*) {
    // The context is the view pointer given to AddHandler, for the template and the tools alike.
    static_cast<clsPlotView*>(context)->OnNotify(code, argument, sender);
}

void clsPlotView::FireName(DISPID id, clsGraphic* graphic) {
    if (!m_pHost || !graphic) return;
    BSTR name = bstr_from_1252(graphic->GetName());
    EventArgs args;
    // The arguments take the string's address, so it may be freed only after the event has
    // returned.
    args.bstr(&name);
    m_pHost->FireViewEvent(id, args);
    SysFreeString(name);
}

// Reports a tool's action with the tool number and coordinates narrowed to float. ActionTrack
// carries the start and the current point, the other events the start point only.
void clsPlotView::FireAction(DISPID id, const void* argument) {
    if (!m_pHost || !argument) return;
    const auto& points = *static_cast<const ToolActionPoints*>(argument);
    float sx = static_cast<float>(points.startX), sy = static_cast<float>(points.startY);
    float x = static_cast<float>(points.x), y = static_cast<float>(points.y);
    EventArgs args;
    args.i4(&m_nToolId);
    if (id == events::ActionTrack)
        args.r4(&sx).r4(&sy).r4(&x).r4(&y);
    else
        args.r4(&sx).r4(&sy);
    m_pHost->FireViewEvent(id, args);
}

// Turns notices from the template and the current tool into repaints and host events. The type
// behind argument depends on the code, so a new case must cast to what the sender of that code
// really passes.
void clsPlotView::OnNotify(std::int32_t code, void* argument, void*) {
    switch (code) {
        case ntTemplateReset:
        case ntPageChanged:
        case ntGridChanged:
            InvalidateAll();
            UpdateScrollBars();
            break;
        case ntGraphicAdded:
        // The changing notice comes while the graphic is still at its old place and the changed
        // one when it is at the new, so both areas are repainted.
        case ntGeometryChanging:
        case ntGraphicChanged:
            InvalidateGraphic(static_cast<clsGraphic*>(argument));
            break;
        // Repaints the outgoing selection; ntSelectionChanged does the same for the new one and
        // then tells the host.
        case ntSelectionChanging:
        case ntOrderChanged:
            InvalidateSelection();
            break;
        case ntSelectionChanged:
            InvalidateSelection();
            if (m_pHost) {
                EventArgs args;
                m_pHost->FireViewEvent(events::SelectionChanged, args);
            }
            break;
        case ntFileChanging:
            InvalidateAll();
            // Paints at once instead of waiting for the message queue.
            UpdateNow();
            break;
        case ntGraphicCreated:
            InvalidateGraphic(static_cast<clsGraphic*>(argument));
            FireName(events::GraphicCreated, static_cast<clsGraphic*>(argument));
            break;
        case ntGraphicDeleting:
            // The graphic still exists at this point, so its extent and name can be read for the
            // last time.
            InvalidateGraphic(static_cast<clsGraphic*>(argument));
            FireName(events::GraphicBeingDeleted, static_cast<clsGraphic*>(argument));
            break;
        case ntViewCentreChanged:
            InvalidateGraphic(static_cast<ViewCentreChange*>(argument)->frame);
            break;
        case ntPaperChanged:
            InvalidateAll();
            // New paper dimensions move the middle of the extent, so the view is centred afresh.
            // ntPageChanged leaves the view where it is.
            CentreOn(m_pTemplate->GetExtent().Centre(), false);
            UpdateScrollBars();
            break;
        case ntActionStarted: FireAction(events::ActionStart, argument); break;
        case ntActionTracked: FireAction(events::ActionTrack, argument); break;
        case ntActionEnded: FireAction(events::ActionEnd, argument); break;
        default: break;
    }
}

// ---- IPageshow ----

HRESULT clsPlotView::get_Template(IPlotTemplate** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // QueryInterface hands the caller a reference to release. Any failure is reported as plain
    // E_FAIL.
    return m_pTemplate->QueryInterface(IID_IPlotTemplate, reinterpret_cast<void**>(out)) == S_OK ? S_OK : E_FAIL;
}

HRESULT clsPlotView::put_Template(IPlotTemplate* value) {
    // Only a template of this library is taken, and then the view keeps its own.
    if (!value || !PlotTemplate::FromUnknown(value)) return E_NOINTERFACE;
    return S_OK;
}

HRESULT clsPlotView::get_Left(double* out) { return ViewOut(out, VisibleRect().MinX()); }
// Paper y grows upwards, so the bottom edge is the smallest y and the top edge the largest.
HRESULT clsPlotView::get_Bottom(double* out) { return ViewOut(out, VisibleRect().MinY()); }
HRESULT clsPlotView::get_Top(double* out) { return ViewOut(out, VisibleRect().MaxY()); }
HRESULT clsPlotView::get_Right(double* out) { return ViewOut(out, VisibleRect().MaxX()); }
HRESULT clsPlotView::get_ToPaperX(double x, double* out) { return ViewOut(out, DeviceToPaper(Point(x, 0)).x); }
HRESULT clsPlotView::get_ToPaperY(double y, double* out) { return ViewOut(out, DeviceToPaper(Point(0, y)).y); }
HRESULT clsPlotView::get_Zoom(double* out) { return ViewOut(out, 100.0 / m_Transform.GetScale()); }

HRESULT clsPlotView::put_Zoom(double value) {
    // Written as a negated comparison so that NaN is refused too. The last test refuses values so
    // small that the scale would overflow: 100 / 1e-307 is infinite.
    if (!(value > 0) || !std::isfinite(value) || !std::isfinite(100.0 / value)) return E_INVALIDARG;
    ZoomAbout(value, ViewCentre());
    return S_OK;
}

HRESULT clsPlotView::PanTo(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    // The scale is unchanged, so a short pan may shift the existing pixels.
    CentreOn(Point(x, y), true);
    UpdateScrollBars();
    return S_OK;
}

HRESULT clsPlotView::SelectAt(std::int32_t x, std::int32_t y, SelectMode mode, std::int32_t* out) {
    m_pTemplate->SelectAt(PickRect(x, y), mode);
    // Fetched after the call, since selecting may have changed the list. No list counts as 0.
    clsGraphicList* selection = m_pTemplate->GetSelection();
    return ViewOut(out, selection ? selection->GetCount() : 0);
}

HRESULT clsPlotView::SelectIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, SelectMode mode,
                              std::int32_t* out) {
    Rectangle probe = m_Transform.GetTransform().InverseTransformRect(Rectangle(x, y, w, h));
    // The flipped y axis turns the pixel box upside down; the selection test gets it with its
    // minimum below its maximum.
    probe.Normalize();
    m_pTemplate->SelectIn(probe, mode);
    clsGraphicList* selection = m_pTemplate->GetSelection();
    return ViewOut(out, selection ? selection->GetCount() : 0);
}

HRESULT clsPlotView::GraphicAt(std::int32_t x, std::int32_t y, IPlotGraphic** out) {
    if (!out) return E_POINTER;
    clsGraphic* graphic = m_pTemplate->GraphicAt(PickRect(x, y));
    *out = graphic ? WrapGraphic(graphic) : nullptr;
    return S_OK;
}

HRESULT clsPlotView::GraphicsIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                IPlotGraphics** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Rectangle probe = m_Transform.GetTransform().InverseTransformRect(Rectangle(x, y, w, h));
    probe.Normalize();
    clsGraphicList* list = m_pTemplate->GraphicsIn(probe);
    if (list) *out = MakePlotGraphics(list, true);
    return S_OK;
}

HRESULT clsPlotView::Paste() {
    // The focused graphic decides what to do with the clipboard. Without one the call does nothing
    // and still succeeds.
    if (clsGraphic* focus = m_pTemplate->GetFocus()) focus->PasteClipboard(this);
    return S_OK;
}

HRESULT clsPlotView::get_ViewMode(ViewMode* out) { return ViewOut(out, m_nViewMode); }

HRESULT clsPlotView::put_ViewMode(ViewMode value) {
    if (value != vmDesign && value != vmPreview && value != vmPrint) return E_INVALIDARG;
    // The server is polled before the switch to preview. Its result is not looked at, so the mode
    // changes even if there is no server.
    if (value == vmPreview)
        if (Ptr<IPlotServer> server = Ptr<IPlotServer>::adopt(GetPlotServerObject())) server->Poll();
    m_nViewMode = value;
    // Runs on every accepted call, so setting the mode that is already current also clears the
    // selection.
    m_pTemplate->ClearSelection();
    InvalidateAll();
    return S_OK;
}

// Print, BufferedPrint and PseudoRenderScale: PRINT.cpp.

HRESULT clsPlotView::get_GridClipping(VARIANT_BOOL* out) { return ViewOut(out, variant_bool(m_bGridClipping)); }
HRESULT clsPlotView::put_GridClipping(VARIANT_BOOL value) {
    // Any nonzero value counts as true. No repaint is asked for, so the change shows with the next
    // paint.
    m_bGridClipping = value != 0;
    return S_OK;
}
HRESULT clsPlotView::get_Snapping(VARIANT_BOOL* out) { return ViewOut(out, variant_bool(m_bSnapping)); }
HRESULT clsPlotView::put_Snapping(VARIANT_BOOL value) {
    m_bSnapping = value != 0;
    return S_OK;
}
HRESULT clsPlotView::get_ScrollTracking(VARIANT_BOOL* out) { return ViewOut(out, variant_bool(m_bScrollTracking)); }
HRESULT clsPlotView::put_ScrollTracking(VARIANT_BOOL value) {
    m_bScrollTracking = value != 0;
    return S_OK;
}

HRESULT clsPlotView::GetServer(IPlotServer** out) { return ViewOut(out, GetPlotServerObject()); }

// Lists the ProgIDs of the classes in a category, with a comma after every entry including the
// last, as in "A.B,C.D,". A category text that cannot be parsed gives an empty string and S_OK.
HRESULT clsPlotView::GetProgIDsImplementing(BSTR catID, BSTR* out) {
    if (!out) return E_POINTER;
    std::string text;
    if (const auto category = GUID::parse(bstr_to_utf8(catID))) {
        for (const CLSID& clsid : Categories::classes_implementing(*category)) {
            LPOLESTR progId = nullptr;
            // Classes without a ProgID are left out of the list.
            if (ProgIDFromCLSID(clsid, &progId) != S_OK || !progId) continue;
            text += utf8_from_utf16(std::u16string_view(progId));
            text += ',';
            // COM allocates the ProgID text for the caller, who has to free it with the task
            // allocator.
            CoTaskMemFree(progId);
        }
    }
    *out = bstr_from_utf8(text);
    return S_OK;
}

HRESULT clsPlotView::GetProgIDUserType(BSTR progID, std::int32_t aspect, BSTR* out) {
    if (!out) return E_POINTER;
    std::string text;
    CLSID clsid{};
    // COM defines three user type forms, numbered 1 to 3. Checking the range first also keeps a
    // negative aspect out of the cast below. Everything that fails here ends as an empty string
    // with S_OK.
    if (progID && CLSIDFromProgID(progID, &clsid) == S_OK && aspect >= 1 && aspect <= 3)
        if (auto name = Categories::user_type(clsid, static_cast<DWORD>(aspect))) text = *name;
    *out = bstr_from_utf8(text);
    return S_OK;
}

HRESULT clsPlotView::RefreshViewFrames() {
    if (clsGraphicList* graphics = m_pTemplate->GetGraphics())
        for (std::int32_t i = 0; i < graphics->GetCount(); ++i)
            if (graphics->At(i)->ClassID() == cidViewFrame) {
                // The class number checked above is what makes this cast valid. The frame is only
                // marked here; the invalidation that follows brings about the paint.
                static_cast<clsViewFrameGraphic*>(graphics->At(i))->SetRenderNeeded();
                InvalidateGraphic(graphics->At(i));
            }
    return S_OK;
}

}  // namespace pagecomposer
