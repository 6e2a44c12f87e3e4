// The view frame's values, its mapping between paper and map, its keys and its drawing.
#include "pagecomposer/VIEWFRAME.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "orbel/COMUTIL.h"
#include "pagecomposer/STYLEDRAW.h"
#include "pagecomposer/TEXTGR.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

namespace pagecomposer {
namespace gdi = platform::gdi;
namespace {

constexpr std::int32_t kKeyHome = 0x24, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
constexpr std::uint32_t kStatusColour = 0xC0C0C0;
constexpr char kStatusFont[] = "Times New Roman, 16";

clsDPoint NoPoint() { return clsDPoint(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 0); }

// The vector turned anticlockwise by the degrees, through the binary angle the core keeps.
void Turn(double degrees, double* x, double* y) {
    const double a = BinaryAngleToRadians(DegreesToBinaryAngle(degrees));
    const double c = std::cos(a), s = std::sin(a);
    const double tx = *x * c - *y * s, ty = *x * s + *y * c;
    *x = tx, *y = ty;
}

}  // namespace

clsViewFrameGraphic::clsViewFrameGraphic(std::string name) : clsRectGraphic(std::move(name)) {
    m_ViewGrid.AddHandler(static_cast<clsGraphic*>(this), clsGraphic::GetNotifyCallback());
}

clsViewFrameGraphic::clsViewFrameGraphic(const Rectangle& rect, std::string name)
    : clsRectGraphic(rect, std::move(name)) {
    m_ViewGrid.AddHandler(static_cast<clsGraphic*>(this), clsGraphic::GetNotifyCallback());
}

clsViewFrameGraphic::~clsViewFrameGraphic() { m_ViewGrid.RemoveHandler(static_cast<clsGraphic*>(this)); }

bool clsViewFrameGraphic::HasPicture() const { return false; }

double clsViewFrameGraphic::GetRequestScale(const DrawContext& context) const {
    if (m_nViewBinding != pvbDocument && HasCentre() && context.zoom > 1.0) return m_nViewScale / context.zoom;
    return m_nViewScale;
}

void clsViewFrameGraphic::EnsurePicture(DrawContext&) {}

bool clsViewFrameGraphic::GetPicture(DrawContext&) { return false; }

void clsViewFrameGraphic::DiscardPicture() {}

void clsViewFrameGraphic::ShowSelectedAreas(bool) {}

void clsViewFrameGraphic::DrawMaskHatch(DrawContext&, const gdi::RectL&, const gdi::RectL&) {}

void clsViewFrameGraphic::DrawPicture(DrawContext&) {}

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
    m_bRenderNeeded = true;
    clsRectGraphic::CopyFrom(other);
    return *this;
}

void clsViewFrameGraphic::ApplyDefaults(const GraphicStyle& style) {
    clsRectGraphic::ApplyDefaults(style);
    GetStyle().FillStyle = fsSolid;
    GetStyle().BackColour = 0xFFFFFF;
}

void clsViewFrameGraphic::GetDrawExtent(Rectangle* out) const {
    if (!m_ViewGrid.HasAnnotations()) {
        clsRectGraphic::GetDrawExtent(out);
        return;
    }
    GetExtent(out);
    const double w = m_ViewGrid.GetWidestLabel();
    *out = Rectangle(out->MinX() - w, out->MinY() - w, out->Width() + 2 * w, out->Height() + 2 * w);
}

std::int16_t clsViewFrameGraphic::HitTest(const Rectangle& probe) const {
    const std::int16_t hit = clsRectGraphic::HitTest(probe);
    if (hit != -1) return hit;
    Rectangle extent;
    GetExtent(&extent);
    return extent.Overlaps(probe) ? 2 : -1;
}

bool clsViewFrameGraphic::OnKeyDown(std::int32_t key) {
    if (key < kKeyHome || key > kKeyDown) return false;
    if (key == kKeyHome) {
        m_Centre = NoPoint();
    } else {
        Rectangle extent;
        GetExtent(&extent);
        const double divisor = (GetShiftState() & 1) ? 1.0 : 10.0;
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
    if (m_nViewScale == 0) SetViewScale(scale);
}

void clsViewFrameGraphic::OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) {
    if (code == ntGridChanged && sender == &m_ViewGrid) {
        Changed();
        return;
    }
    clsRectGraphic::OnNotify(code, argument, sender, stop);
}

// ---- values ----

void clsViewFrameGraphic::SetViewCentre(const clsDPoint& centre) {
    ViewCentreChange change{this, m_Centre, centre};
    m_Centre = centre;
    m_bRenderNeeded = true;
    Notify(ntViewCentreChanged, &change);
}

bool clsViewFrameGraphic::HasCentre() const { return m_Centre.x != UNASSIGNED_DOUBLE && m_Centre.y != UNASSIGNED_DOUBLE; }

void clsViewFrameGraphic::SetViewScale(std::int32_t scale) {
    m_nViewScale = scale;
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
    if ((insideOnly && !ContainsPoint(paper)) || !HasCentre()) return NoPoint();
    const clsDPoint c = GetFrameExtent().Centre();
    double x = paper.x - c.x, y = paper.y - c.y;
    Turn(m_dViewRotation, &x, &y);
    return clsDPoint(m_Centre.x + x * m_nViewScale, m_Centre.y + y * m_nViewScale, UNASSIGNED_DOUBLE, 0);
}

clsDPoint clsViewFrameGraphic::MapToPaper(const clsDPoint& map) const {
    if (!HasCentre() || m_nViewScale == 0 || IsNullOrdinate(map.x) || IsNullOrdinate(map.y)) return NoPoint();
    const clsDPoint c = GetFrameExtent().Centre();
    double x = map.x - m_Centre.x, y = map.y - m_Centre.y;
    Turn(-m_dViewRotation, &x, &y);
    return clsDPoint(c.x + x / m_nViewScale, c.y + y / m_nViewScale, UNASSIGNED_DOUBLE, 0);
}

void clsViewFrameGraphic::SetCornerAt(const clsDPoint& map) {
    const Rectangle extent = GetFrameExtent();
    clsDPoint centre = map;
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

void clsViewFrameGraphic::Draw(DrawContext& context) {
    if (m_bDrawing) return;
    m_bDrawing = true;
    GetStyle().FillStyle = fsSolid;
    GetStyle().BackColour = 0xFFFFFF;
    DrawFill(context);
    const Rectangle extent = GetFrameExtent();
    if (context.mode == vmDesign) {
        if (extent.Height() / 2 > 6.0) DrawStatusText(context, context.mapServer ? "[Server OK]" : "[Server Inactive]");
    } else {
        // The map engine's pictures come with the engine's link; without a server there is
        // nothing to ask.
        if (!context.mapServer) DrawStatusText(context, "[No Server]");
        if (HasCentre()) m_ViewGrid.DrawViewGrid(context, *this);
    }
    DrawOutline(context);
    m_bDrawing = false;
}

void clsViewFrameGraphic::DrawStatusText(DrawContext& context, const std::string& text) {
    if (!context.dc) return;
    gdi::DeviceContext& dc = *context.dc;
    const Rectangle extent = GetFrameExtent();
    std::size_t length = text.size();
    if (extent.Width() < 24.0) {
        const double shown = extent.Width() * static_cast<double>(length) / 24.0;
        length = shown > 0.0 ? static_cast<std::size_t>(shown) : 0;
    }
    const gdi::Handle font = MakeFont(kStatusFont, context, 0);
    const gdi::Handle oldFont = dc.SelectObject(font);
    const gdi::Colour oldColour = dc.SetTextColor(kStatusColour);
    const gdi::Colour oldBack = dc.SetBkColor(0xFFFFFF);
    const int oldMode = dc.SetBkMode(gdi::OPAQUE);
    const unsigned oldAlign = dc.SetTextAlign(gdi::TA_BASELINE | gdi::TA_CENTER);
    gdi::PointL at;
    context.paperToDevice.ToDevicePoint(extent.Centre(), &at.x, &at.y, 1073741823);
    dc.TextOut(at.x, at.y, DeviceText(text.substr(0, length)));
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldColour);
    dc.SelectObject(oldFont);
    gdi::DeleteObject(font);
}

void clsFrameTarget::Follow(clsGraphic* follower, clsViewFrameGraphic* target) {
    if (clsViewFrameGraphic* old = Get()) old->RemoveHandler(follower);
    m_Target.Reset(target);
    if (target) target->AddHandler(follower, clsGraphic::GetNotifyCallback());
}

}  // namespace pagecomposer
