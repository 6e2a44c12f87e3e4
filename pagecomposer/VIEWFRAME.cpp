// The view frame's values, its mapping between paper and map, its keys and its drawing.
#include "pagecomposer/VIEWFRAME.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/automation/OASERVER.h"
#include "core/view/BUSY.h"
#include "orbel/COMUTIL.h"
#include "pagecomposer/MAPPIC.h"
#include "pagecomposer/PSERVER.h"
#include "pagecomposer/STYLEDRAW.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/TOOLS.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/sys/sys.h"
#include "platform/win/clipboard.h"
#include "platform/window/window.h"

namespace pagecomposer {
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;
namespace {

// Keeps a view frame's scale, centre, rotation and mask, converts between paper and map through
// them, and paints the map that the server renders. Changes that call for a new picture raise
// m_bRenderNeeded; the next Draw goes through EnsurePicture, which decides whether GetPicture must
// call the server. The clipboard carries the exchange: selected areas go out, the picture and the
// visible areas come back. DrawPicture plays the kept picture, shifted if the centre has moved
// since, and grid, outline and mask hatch go on top.
constexpr std::int32_t kKeyHome = 0x24, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
// Shared by the status text, the brindle under a dragged picture and the mask hatch, so a change
// here shows in all three.
constexpr std::uint32_t kStatusColour = 0xC0C0C0;
constexpr std::uint32_t kWhite = 0xFFFFFF, kMaskOutline = 0x0000FF;
constexpr char kStatusFont[] = "Times New Roman, 16";
constexpr std::int32_t kDeviceLimit = 1073741823;

clsDPoint NoPoint() { return clsDPoint(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 0); }

// The vector turned anticlockwise by the degrees, through the binary angle the core keeps.
void Turn(double degrees, double* x, double* y) {
    // Both results are computed before either input is overwritten, since each needs the old x and
    // y. At 90 degrees (1, 0) becomes (0, 1).
    const double a = BinaryAngleToRadians(DegreesToBinaryAngle(degrees));
    const double c = std::cos(a), s = std::sin(a);
    const double tx = *x * c - *y * s, ty = *x * s + *y * c;
    *x = tx, *y = ty;
}

// The map server of the paint, if the context has one that answers as one.
com::Ptr<IMapServer> ServerOf(const DrawContext& context) {
    com::Ptr<IMapServer> server;
    // A missing server and one that refuses the interface both end as an empty pointer, so callers
    // have one case to test.
    if (context.mapServer) context.mapServer->QueryInterface(IID_IMapServer, server.put_void());
    return server;
}

// A paper rectangle on the device, left above right and top above bottom.
gdi::RectL DeviceRect(const DrawContext& context, const Rectangle& paper) {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Paper y may grow upwards while device y grows downwards; taking the minimum and maximum of
    // both corners gives an ordered rectangle either way.
    context.paperToDevice.ToDevicePoint(clsDPoint(paper.MinX(), paper.MinY()), &x1, &y1, kDeviceLimit);
    context.paperToDevice.ToDevicePoint(clsDPoint(paper.MaxX(), paper.MaxY()), &x2, &y2, kDeviceLimit);
    return gdi::RectL{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The text in the status font and grey on white, centred on the paper point; only its
// first length characters.
void DrawCentredText(DrawContext& context, const clsDPoint& at, const std::string& text, std::size_t length) {
    if (!context.dc) return;
    gdi::DeviceContext& dc = *context.dc;
    const gdi::Handle font = MakeFont(kStatusFont, context, 0);
    // The old font is selected back before the new one is deleted, because GDI must not lose an
    // object that is still selected. The other settings are restored for the drawing that follows.
    const gdi::Handle oldFont = dc.SelectObject(font);
    const gdi::Colour oldColour = dc.SetTextColor(kStatusColour);
    const gdi::Colour oldBack = dc.SetBkColor(kWhite);
    const int oldMode = dc.SetBkMode(gdi::OPAQUE);
    const unsigned oldAlign = dc.SetTextAlign(gdi::TA_BASELINE | gdi::TA_CENTER);
    gdi::PointL device;
    context.paperToDevice.ToDevicePoint(at, &device.x, &device.y, kDeviceLimit);
    dc.TextOut(device.x, device.y, DeviceText(text.substr(0, length)));
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldColour);
    dc.SelectObject(oldFont);
    gdi::DeleteObject(font);
}

// A whole scale denominator from the engine's answer; none for one no frame can hold.
bool WholeScale(double scale, std::int32_t* out) {
    // Written as a negated range test so that NaN fails too. 2500.7 gives 2500; on failure out
    // keeps its value.
    if (!(scale >= 1.0 && scale <= 2147483647.0)) return false;
    *out = static_cast<std::int32_t>(scale);
    return true;
}

bool IsCoordinate(double v) { return std::isfinite(v) && v != UNASSIGNED_DOUBLE; }

}  // namespace

clsViewFrameGraphic::clsViewFrameGraphic(std::string name) : clsRectGraphic(std::move(name)) {
    // Grid changes reach OnNotify through this handler. The destructor removes it with the same
    // clsGraphic pointer, so both casts must stay alike.
    m_ViewGrid.AddHandler(static_cast<clsGraphic*>(this), clsGraphic::GetNotifyCallback());
}

clsViewFrameGraphic::clsViewFrameGraphic(const Rectangle& rect, std::string name)
    : clsRectGraphic(rect, std::move(name)) {
    m_ViewGrid.AddHandler(static_cast<clsGraphic*>(this), clsGraphic::GetNotifyCallback());
}

// The busy cursor is the module's shared handle (one per resource): it is not destroyed here,
// since other frames and tools hold the same one.
clsViewFrameGraphic::~clsViewFrameGraphic() { m_ViewGrid.RemoveHandler(static_cast<clsGraphic*>(this)); }

clsGraphic* clsViewFrameGraphic::Clone() const {
    auto* copy = new clsViewFrameGraphic(std::string("View"));
    copy->CopyFrom(*this);
    return copy;
}

clsViewFrameGraphic& clsViewFrameGraphic::CopyFrom(const clsViewFrameGraphic& other) {
    m_nViewScale = other.m_nViewScale;
    m_Centre = other.m_Centre;
    m_nMinLineThickness = other.m_nMinLineThickness;
    m_nVectorSymbolScaling = other.m_nVectorSymbolScaling;
    m_nBitmapSymbolScaling = other.m_nBitmapSymbolScaling;
    m_strSelectedAreas = other.m_strSelectedAreas;
    m_strVisibleAreas = other.m_strVisibleAreas;
    m_ViewGrid.CopyFrom(other.m_ViewGrid);
    // The kept picture is not copied, so the receiving frame has to ask for one that fits its new
    // values.
    m_bRenderNeeded = true;
    clsRectGraphic::CopyFrom(other);
    return *this;
}

void clsViewFrameGraphic::ApplyDefaults(const GraphicStyle& style) {
    clsRectGraphic::ApplyDefaults(style);
    // Set after the base defaults, which would otherwise decide the fill.
    GetStyle().FillStyle = fsSolid;
    GetStyle().BackColour = 0xFFFFFF;
}

void clsViewFrameGraphic::GetDrawExtent(Rectangle* out) const {
    if (!m_ViewGrid.HasAnnotations()) {
        clsRectGraphic::GetDrawExtent(out);
        return;
    }
    GetExtent(out);
    // Labels stand outside the frame, so the widest one is added on each side: with 12, a 200 by
    // 100 frame gives 224 by 124.
    const double w = m_ViewGrid.GetWidestLabel();
    *out = Rectangle(out->MinX() - w, out->MinY() - w, out->Width() + 2 * w, out->Height() + 2 * w);
}

std::int16_t clsViewFrameGraphic::HitTest(const Rectangle& probe) const {
    const std::int16_t hit = clsRectGraphic::HitTest(probe);
    if (hit != -1) return hit;
    Rectangle extent;
    GetExtent(&extent);
    // Adds the interior to what the base class can hit, so a click anywhere on the map finds the
    // frame; -1 means no hit.
    return extent.Overlaps(probe) ? 2 : -1;
}

bool clsViewFrameGraphic::OnKeyDown(std::int32_t key) {
    // The key codes are consecutive from Home to Down, which makes one range test enough.
    if (key < kKeyHome || key > kKeyDown) return false;
    if (key == kKeyHome) {
        // Forgets the centre, so the next picture request leaves it to the server and GetPicture
        // takes over the answer.
        m_Centre = NoPoint();
    } else {
        Rectangle extent;
        GetExtent(&extent);
        const double divisor = (GetShiftState() & 1) ? 1.0 : 10.0;
        // A step is a tenth of the frame, or the whole of it with bit 0 of the shift state set. A
        // frame 200 wide at scale 10000 moves by 2000000 / 10 = 200000 map units.
        const double across = extent.Width() * m_nViewScale / divisor;
        const double upDown = extent.Height() * m_nViewScale / divisor;
        // A frame without a centre stays without one: nothing is moved there.
        if (HasCentre()) {
            if (key == kKeyLeft) m_Centre.x -= across;
            if (key == kKeyRight) m_Centre.x += across;
            if (key == kKeyUp) m_Centre.y -= upDown;
            if (key == kKeyDown) m_Centre.y += upDown;
        }
    }
    m_bRenderNeeded = true;
    Changed();
    return true;
}

void clsViewFrameGraphic::ApplyDefaultScale(std::int32_t scale) {
    // A scale of 0 stands for not set; one already chosen is kept.
    if (m_nViewScale == 0) SetViewScale(scale);
}

void clsViewFrameGraphic::OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) {
    if (code == ntGridChanged && sender == &m_ViewGrid) {
        // The grid is drawn over the picture on each paint, so a repaint is enough and no new
        // picture is requested.
        Changed();
        return;
    }
    clsRectGraphic::OnNotify(code, argument, sender, stop);
}

// ---- values ----

void clsViewFrameGraphic::SetViewCentre(const clsDPoint& centre) {
    // Built before the assignment, because the notification carries both the old and the new
    // centre.
    ViewCentreChange change{this, m_Centre, centre};
    m_Centre = centre;
    m_bRenderNeeded = true;
    Notify(ntViewCentreChanged, &change);
}

bool clsViewFrameGraphic::HasCentre() const { return m_Centre.x != UNASSIGNED_DOUBLE && m_Centre.y != UNASSIGNED_DOUBLE; }

void clsViewFrameGraphic::SetViewScale(std::int32_t scale) {
    m_nViewScale = scale;
    // Raised before Changed, so a paint set off by that call already finds the picture out of
    // date.
    m_bRenderNeeded = true;
    Changed();
}

void clsViewFrameGraphic::SetViewBinding(std::int32_t binding) {
    m_nViewBinding = binding;
    m_bRenderNeeded = true;
    Changed();
}

void clsViewFrameGraphic::SetViewRotation(double degrees) {
    m_dViewRotation = degrees;
    m_bRenderNeeded = true;
    Changed();
}

void clsViewFrameGraphic::SetMask(const Rectangle& mask) {
    m_Mask = mask;
    m_bRenderNeeded = true;
    Changed();
}

void clsViewFrameGraphic::ClearMask() { SetMask(Rectangle()); }

// One side other than 0 is enough: a band of 40 by 0 still counts as a mask.
bool clsViewFrameGraphic::HasMask() const { return m_Mask.Width() != 0.0 || m_Mask.Height() != 0.0; }

void clsViewFrameGraphic::SetViewVectorSymbolScaling(std::int16_t value) {
    m_nVectorSymbolScaling = value;
    Changed();
}

void clsViewFrameGraphic::SetViewBitmapSymbolScaling(std::int16_t value) {
    m_nBitmapSymbolScaling = value;
    m_bRenderNeeded = true;
    Changed();
}

void clsViewFrameGraphic::SetViewMinLineThickness(std::int16_t value) {
    m_nMinLineThickness = value;
    m_bRenderNeeded = true;
    Changed();
}

void clsViewFrameGraphic::SetSelectedAreas(const std::string& areas) {
    m_strSelectedAreas = areas;
    Changed();
}

// ---- paper and map ----

clsDPoint clsViewFrameGraphic::PaperToMap(const clsDPoint& paper, bool insideOnly) const {
    // One paper unit spans m_nViewScale map units. With the frame's middle at (150, 100), map
    // centre (5000, 5000) and scale 1000, paper (160, 100) maps to (15000, 5000), or to (5000,
    // 15000) at a rotation of 90 degrees.
    if ((insideOnly && !ContainsPoint(paper)) || !HasCentre()) return NoPoint();
    const clsDPoint c = GetFrameExtent().Centre();
    double x = paper.x - c.x, y = paper.y - c.y;
    Turn(m_dViewRotation, &x, &y);
    return clsDPoint(m_Centre.x + x * m_nViewScale, m_Centre.y + y * m_nViewScale, UNASSIGNED_DOUBLE, 0);
}

clsDPoint clsViewFrameGraphic::MapToPaper(const clsDPoint& map) const {
    // Undoes PaperToMap in reverse order: subtract the centre, turn back, divide by the scale. A
    // scale of 0 is refused here because of that division.
    if (!HasCentre() || m_nViewScale == 0 || IsNullOrdinate(map.x) || IsNullOrdinate(map.y)) return NoPoint();
    const clsDPoint c = GetFrameExtent().Centre();
    double x = map.x - m_Centre.x, y = map.y - m_Centre.y;
    Turn(-m_dViewRotation, &x, &y);
    return clsDPoint(c.x + x / m_nViewScale, c.y + y / m_nViewScale, UNASSIGNED_DOUBLE, 0);
}

void clsViewFrameGraphic::SetCornerAt(const clsDPoint& map) {
    const Rectangle extent = GetFrameExtent();
    clsDPoint centre = map;
    // Half the frame, at scale, separates corner and centre: a 200 by 100 frame at 1000 with its
    // corner at (0, 0) gets the centre (100000, 50000).
    centre.x = map.x + extent.Width() / 2 * m_nViewScale;
    centre.y = map.y + extent.Height() / 2 * m_nViewScale;
    SetViewCentre(centre);
}

clsDPoint clsViewFrameGraphic::GetCornerMap() const {
    if (!HasCentre()) return NoPoint();
    const Rectangle extent = GetFrameExtent();
    return clsDPoint(m_Centre.x - extent.Width() / 2 * m_nViewScale, m_Centre.y - extent.Height() / 2 * m_nViewScale,
                     UNASSIGNED_DOUBLE, 0);
}

Rectangle clsViewFrameGraphic::GetFrameExtent() const {
    Rectangle extent;
    GetExtent(&extent);
    return extent;
}

// ---- drawing ----

bool clsViewFrameGraphic::HasPicture() const { return !m_Picture.IsEmpty(); }

void clsViewFrameGraphic::DiscardPicture() { m_Picture.Discard(); }

double clsViewFrameGraphic::GetRequestScale(const DrawContext& context) const {
    // Asks for finer detail when zoomed in: 10000 at zoom 4 requests 2500. The area shown stays
    // the same, since GetPicture computes width and height from the unzoomed scale.
    if (m_nViewBinding != pvbDocument && HasCentre() && context.zoom > 1.0) return m_nViewScale / context.zoom;
    return m_nViewScale;
}

void clsViewFrameGraphic::EnsurePicture(DrawContext& context) {
    if (context.mode == vmPrint) m_bRenderNeeded = true;
    // Zooming in beyond what the picture was made for makes it too coarse: made at 10000 and zoom
    // 1, it is replaced at zoom 2, as 5000 < 9999.9. Zooming out keeps the finer picture, and the
    // 0.1 absorbs rounding.
    if (m_nViewScale / context.zoom < m_dRenderedScale - 0.1) m_bRenderNeeded = true;
    // The kept picture is only moved while the map is dragged.
    if (HasPicture() && m_nPanCount != 0) return;
    // A frame without a picture gets past both tests, so after a failed request the next paint
    // tries again.
    if (HasPicture() && !m_bRenderNeeded) return;
    GetPicture(context);
}

bool clsViewFrameGraphic::GetPicture(DrawContext& context) {
    const com::Ptr<IMapServer> server = ServerOf(context);
    if (!server) return false;
    const Rectangle extent = GetFrameExtent();
    clsCoreView::clsViewRequest request{};
    request.selector = m_nViewBinding;
    request.scale = GetRequestScale(context);
    request.visibilityScale = context.pseudoRenderScale;
    // Without a centre the marker leaves the choice to the server, whose answer is read back from
    // the same request structure after the call.
    request.centreX = HasCentre() ? m_Centre.x : clsCoreView::REQUEST_CENTRE_UNSET;
    request.centreY = HasCentre() ? m_Centre.y : clsCoreView::REQUEST_CENTRE_UNSET;
    // The frame's size in map units: 200 on paper at scale 10000 asks for 2000000.
    request.width = extent.Width() * m_nViewScale;
    request.height = extent.Height() * m_nViewScale;
    request.rotation = m_dViewRotation;
    clsCoreView::clsOutputRequest output;
    output.kind = 1;
    output.referenceDevice = context.mode == vmPrint ? 1 : 0;
    clsMapServerPen pen;
    pen.lineWidth = m_nMinLineThickness;
    pen.symbolSizeFactor = m_nVectorSymbolScaling;
    pen.bitmapFactor = m_nBitmapSymbolScaling;

    // The engine reads the areas to draw from the clipboard.
    PutClipboardText(com::bstr_from_1252(m_strSelectedAreas), true);
    if (!m_hBusyCursor) m_hBusyCursor = win::LoadCursor(ToolCursorModule(), kCursorRendering);
    // The previous cursor has to be put back on every way out below, failure included.
    const win::HCURSOR previousCursor = SetBusyCursor(m_hBusyCursor);
    BeginServerCall();
    const HRESULT hr = server->RenderView(&request, &output, &pen);
    EndServerCall();

    if (FAILED(hr)) {
        platform::sys::debugOutput(" FAILED GET DATA ");
        // The old picture goes, so the failure text is not followed by an outdated map.
        // m_bRenderNeeded is left as it was, and the areas of the earlier picture are dropped
        // below.
        DiscardPicture();
        static const std::string failed = "[Get Data Failed]";
        DrawCentredText(context, extent.Centre(), failed, failed.size());
        if (IPlotServer* plotServer = GetPlotServerObject()) {
            plotServer->Poll();
            plotServer->Release();
        }
        context.serverPolled = true;
        m_strVisibleAreas.clear();
        SetBusyCursor(previousCursor);
        return false;
    }
    platform::sys::debugOutput(" GOT DATA ");
    if (!HasCentre()) {
        // Taken silently: the engine's view gives what the frame did not know. Answers no
        // frame can hold (not finite, no whole scale) are left out.
        std::int32_t scale = 0;
        // Assigned directly, since SetViewScale would raise the render flag and report a change in
        // the middle of the paint.
        if (m_nViewBinding != pvbDocument && WholeScale(request.scale, &scale)) m_nViewScale = scale;
        if (IsCoordinate(request.centreX) && IsCoordinate(request.centreY)) {
            m_Centre.x = request.centreX;
            m_Centre.y = request.centreY;
        }
    }
    DiscardPicture();
    // The clipboard object lasts for this statement, so it is gone before GetClipboardText is
    // called below. If it cannot be opened the frame stays without a picture and asks again at the
    // next paint.
    if (auto clipboard = win::Clipboard::open(0)) m_Picture.TakeFromClipboard();
    // Records what the picture was made for, after any centre and scale taken from the answer:
    // DrawPicture shifts by the centre, EnsurePicture compares the scale.
    m_RenderedCentre = m_Centre;
    m_dRenderedScale = m_nViewScale / context.zoom;
    m_bRenderNeeded = false;
    BSTR areas = GetClipboardText();
    m_strVisibleAreas = com::bstr_to_1252(areas);
    SysFreeString(areas);
    SetBusyCursor(previousCursor);
    return true;
}

void clsViewFrameGraphic::ShowSelectedAreas(bool noZoom) {
    // Adopting takes over the reference that GetMapServer returned, and the pointer releases it on
    // leaving.
    const com::Ptr<IMapServer> server = com::Ptr<IMapServer>::adopt(GetMapServer());
    if (!server) return;
    clsCoreView::clsClipboardResult answer{};
    PutClipboardText(com::bstr_from_1252(m_strSelectedAreas), true);
    BeginServerCall();
    const HRESULT hr = server->RunClipboardRequest(0, &answer);
    if (SUCCEEDED(hr) && IsCoordinate(answer.centreX) && IsCoordinate(answer.centreY)) {
        SetViewCentre(clsDPoint(answer.centreX, answer.centreY, UNASSIGNED_DOUBLE, 0));
        const Rectangle extent = GetFrameExtent();
        std::int32_t scale = 0;
        // The larger ratio fits the areas in both directions: 4000000 high and 1000000 wide on a
        // frame 100 high and 200 wide gives max(40000, 5000) = 40000. The size test keeps the
        // divisors above 0; with noZoom just the centre changes.
        if (!noZoom && extent.Width() > 0 && extent.Height() > 0 &&
            WholeScale(std::max(std::fabs(answer.height / extent.Height()), std::fabs(answer.width / extent.Width())),
                       &scale))
            SetViewScale(scale);
    }
    EndServerCall();
}

// ---- drawing ----

void clsViewFrameGraphic::Draw(DrawContext& context) {
    // Guards against a paint that arrives while this one is under way, for instance during the
    // server call.
    if (m_bDrawing) {
        platform::sys::debugOutput("    Tried to draw @ " + std::to_string(m_nViewScale) + " while drawing.\n");
        return;
    }
    // Every path from here must reach the reset at the end; a return in between would block all
    // later paints of the frame.
    m_bDrawing = true;
    // The paint's fill goes into the frame's style: the brindle under a dragged picture.
    if (HasPicture() && m_nPanCount != 0) {
        GetStyle().FillStyle = fsBrindle;
        GetStyle().BackColour = kWhite;
        GetStyle().ForeColour = kStatusColour;
    } else {
        GetStyle().FillStyle = fsSolid;
        GetStyle().BackColour = kWhite;
    }
    DrawFill(context);
    const Rectangle extent = GetFrameExtent();
    if (context.mode == vmDesign) {
        // Design mode gives the picture up, so the first paint in another mode requests a new one.
        DiscardPicture();
        if (extent.Height() / 2 > 6.0) DrawStatusText(context, context.mapServer ? "[Server OK]" : "[Server Inactive]");
    } else if (!ServerOf(context)) {
        DrawStatusText(context, "[No Server]");
        platform::sys::debugOutput("No server while drawing\n");
    } else {
        // A failed request draws its own text and leaves no picture, in which case DrawPicture
        // returns at once.
        EnsurePicture(context);
        DrawPicture(context);
    }
    // Comes after EnsurePicture, which may have just supplied the centre that the grid needs.
    if (context.mode != vmDesign && HasCentre()) m_ViewGrid.DrawViewGrid(context, *this);
    DrawOutline(context);
    // The preview shows the masked-off part hatched over the map; when printing, DrawPicture clips
    // to the mask instead.
    if (context.mode == vmPreview && HasMask()) {
        Rectangle mask = m_Mask;
        mask.Normalize();
        // The mask is kept relative to the frame: offset (30, 30) in a frame at (20, 30) lies at
        // (50, 60) on paper.
        mask.SetOrigin(mask.MinX() + extent.MinX(), mask.MinY() + extent.MinY());
        const gdi::RectL outer = DeviceRect(context, extent);
        gdi::RectL inner = DeviceRect(context, mask);
        // A mask reaching past the frame is hatched as far as the frame: the rest prints nothing.
        inner.left = std::clamp(inner.left, outer.left, outer.right);
        inner.right = std::clamp(inner.right, outer.left, outer.right);
        inner.top = std::clamp(inner.top, outer.top, outer.bottom);
        inner.bottom = std::clamp(inner.bottom, outer.top, outer.bottom);
        DrawMaskHatch(context, outer, inner);
    }
    m_bDrawing = false;
}

void clsViewFrameGraphic::DrawPicture(DrawContext& context) {
    if (!context.dc || !HasPicture()) return;
    gdi::DeviceContext& dc = *context.dc;
    const Rectangle extent = GetFrameExtent();
    // A picture made for an older centre shows where that centre now lies.
    Rectangle picture = extent;
    // Both centres go through the current mapping, and their distance is the shift. Made at x 1000
    // and now centred at 950 with scale 10, the picture moves 5 paper units to the right. An
    // unknown centre leaves it in place.
    const clsDPoint then = MapToPaper(m_RenderedCentre), now = MapToPaper(m_Centre);
    if (IsCoordinate(then.x) && IsCoordinate(then.y) && IsCoordinate(now.x) && IsCoordinate(now.y))
        picture.SetOrigin(extent.MinX() + (then.x - now.x), extent.MinY() + (then.y - now.y));
    Rectangle clip = extent;
    bool visible = true;
    if (context.mode == vmPrint && HasMask()) {
        Rectangle mask = m_Mask;
        mask.Normalize();
        mask.SetOrigin(mask.MinX() + extent.MinX(), mask.MinY() + extent.MinY());
        visible = clip.Intersect(mask);
    }
    Rectangle paintClip = context.clip;
    paintClip.Normalize();
    // An empty paint clip means no limit, so it is skipped rather than hiding the picture.
    if (visible && paintClip.Width() > 0 && paintClip.Height() > 0) visible = clip.Intersect(paintClip);
    if (!visible) return;
    const int saved = dc.SaveDC();
    const gdi::RectL device = DeviceRect(context, clip);
    // Within the clip the paint already has: a region selected alone would replace it.
    dc.IntersectClipRect(device.left, device.top, device.right + 1, device.bottom + 1);
    // The picture plays into its full rectangle, not the clipped one, which would squeeze the map.
    const gdi::RectL target = DeviceRect(context, picture);
    m_Picture.Play(dc, target.left, target.top, target.right, target.bottom);
    dc.RestoreDC(saved);
}

void clsViewFrameGraphic::DrawStatusText(DrawContext& context, const std::string& text) {
    const Rectangle extent = GetFrameExtent();
    std::size_t length = text.size();
    if (extent.Width() < 24.0) {
        // Narrow frames cut the text in proportion: at width 12, the 11 characters of "[No
        // Server]" give 5.5, so 5 are drawn.
        const double shown = extent.Width() * static_cast<double>(length) / 24.0;
        length = shown > 0.0 ? static_cast<std::size_t>(shown) : 0;
    }
    DrawCentredText(context, extent.Centre(), text, length);
}

void clsViewFrameGraphic::DrawMaskHatch(DrawContext& context, const gdi::RectL& outer, const gdi::RectL& inner) {
    if (!context.dc || outer == inner) return;
    gdi::DeviceContext& dc = *context.dc;
    const gdi::Handle brush = gdi::CreateHatchBrush(gdi::HS_BDIAGONAL, kStatusColour);
    // With a null pen GDI fills one unit less on the right and bottom, which the + 1 and + 2 in
    // the strips allow for.
    const gdi::Handle oldPen = dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    const gdi::Handle oldBrush = dc.SelectObject(brush);
    // The map shows between the hatch lines.
    const int oldMode = dc.SetBkMode(gdi::TRANSPARENT);
    gdi::PointL oldOrigin;
    dc.GetBrushOrgEx(&oldOrigin);
    // Covers the outer rectangle without the inner one in four pieces: above, left, right and
    // below. They meet without overlapping.
    auto strips = [&](const gdi::RectL& o, int x, int y) {
        dc.SetBrushOrgEx(x, y);
        dc.Rectangle(o.left + 1, o.top + 1, o.right + 1, inner.top + 2);
        dc.Rectangle(o.left + 1, inner.top + 1, inner.left + 1, inner.bottom + 2);
        dc.Rectangle(inner.right + 1, inner.top + 1, o.right + 1, inner.bottom + 2);
        dc.Rectangle(o.left + 1, inner.bottom + 1, o.right + 1, o.bottom + 1);
    };
    strips(outer, 4, 0);
    strips(outer, 0, 0);
    // Denser next to the mask.
    const gdi::RectL band{std::max(inner.left - 5, outer.left), std::max(inner.top - 5, outer.top),
                          std::min(inner.right + 5, outer.right), std::min(inner.bottom + 5, outer.bottom)};
    strips(band, 1, 0);
    strips(band, 5, 0);
    const gdi::Handle red = gdi::CreatePen(gdi::PS_SOLID, 0, kMaskOutline);
    dc.SelectObject(red);
    dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
    // GDI leaves out the right and bottom edges, so 1 is added to put the outline on the mask's
    // own border.
    dc.Rectangle(inner.left, inner.top, inner.right + 1, inner.bottom + 1);
    dc.SetBrushOrgEx(oldOrigin.x, oldOrigin.y);
    dc.SetBkMode(oldMode);
    // Brush and pen are deselected here so that both can be deleted below.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    gdi::DeleteObject(red);
    gdi::DeleteObject(brush);
}

void clsFrameTarget::Follow(clsGraphic* follower, clsViewFrameGraphic* target) {
    // The old frame is left before the link changes, so the follower hears one frame at a time.
    // Following the same frame again removes and adds the handler once; null just stops following.
    if (clsViewFrameGraphic* old = Get()) old->RemoveHandler(follower);
    m_Target.Reset(target);
    if (target) target->AddHandler(follower, clsGraphic::GetNotifyCallback());
}

}  // namespace pagecomposer
