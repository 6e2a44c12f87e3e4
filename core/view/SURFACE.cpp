#include "core/view/SURFACE.h"

#include <utility>

namespace {

ViewSurfaceMaker& Maker() {
    static ViewSurfaceMaker maker;
    return maker;
}

}  // namespace

ViewSurfaceMaker SetViewSurfaceMaker(ViewSurfaceMaker maker) { return std::exchange(Maker(), std::move(maker)); }

std::unique_ptr<clsViewSurface> NewViewSurface(clsCoreView* view) {
    if (!view || !Maker()) return nullptr;
    return Maker()(view);
}

// ---- The GDI surface ----

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/view/BMPFILE.h"
#include "orbel/GEORECT_ARC.h"
#include "platform/gdi/dc.h"

namespace gdi = platform::gdi;

namespace {

// Truncated towards zero and saturated to the device's 16-bit range; a non-number is 0.
std::int32_t DeviceOrdinate(double v) {
    if (std::isnan(v)) return 0;
    if (v <= SURFACE_DEVICE_MIN) return SURFACE_DEVICE_MIN;
    if (v >= SURFACE_DEVICE_MAX) return SURFACE_DEVICE_MAX;
    return static_cast<std::int32_t>(v);
}

constexpr std::uint32_t PEN_STYLES[16] = {gdi::PS_SOLID, gdi::PS_DASH, gdi::PS_DOT, gdi::PS_DASHDOT, gdi::PS_DASHDOTDOT,
                                          0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                          gdi::PS_NULL};
constexpr std::int32_t FILL_STYLES[16] = {0, 3, 2, 5, 0, 1, 4, 0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007, 0};
constexpr int DRAW_MODES[] = {gdi::R2_COPYPEN,    gdi::R2_MASKPEN,    gdi::R2_MERGEPEN, gdi::R2_XORPEN,
                              gdi::R2_NOTCOPYPEN, gdi::R2_NOTMASKPEN, gdi::R2_NOTMERGEPEN, gdi::R2_NOTXORPEN,
                              gdi::R2_BLACK,      gdi::R2_WHITE,      gdi::R2_NOT};

// Whether the three high nibbles of the colour all equal the nibble.
bool HighNibbles(std::uint32_t colour, std::uint32_t nibble) {
    return ((colour >> 4) & 0xF) == nibble && ((colour >> 12) & 0xF) == nibble && ((colour >> 20) & 0xF) == nibble;
}

const gdi::PointL* AsPoints(const SurfaceDevicePoint* points) { return reinterpret_cast<const gdi::PointL*>(points); }

}  // namespace

static_assert(sizeof(SurfaceDevicePoint) == sizeof(gdi::PointL), "device points go to the context as they are");

// An area drawn by its GDI call, once or in the two passes of a transparent pattern.
struct clsFillShape {
    virtual ~clsFillShape() = default;
    virtual void Draw(gdi::DeviceContext& dc) = 0;
};

namespace {

struct PolygonShape : clsFillShape {
    const SurfaceDevicePoint* points = nullptr;
    std::int32_t count = 0;
    void Draw(gdi::DeviceContext& dc) override { dc.Polygon(AsPoints(points), count); }
};
struct PolyPolygonShape : clsFillShape {
    const SurfaceDevicePoint* points = nullptr;
    const int* counts = nullptr;
    std::int32_t rings = 0;
    void Draw(gdi::DeviceContext& dc) override { dc.PolyPolygon(AsPoints(points), counts, rings); }
};
struct EllipseShape : clsFillShape {
    gdi::RectL rect;
    void Draw(gdi::DeviceContext& dc) override { dc.Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
};

}  // namespace

clsGdiSurface::clsGdiSurface(std::intptr_t dc) : m_Buffer(SURFACE_BUFFER_POINTS) {
    m_hHollowBrush = gdi::CreateBrushIndirect(gdi::LogBrush{gdi::BS_HOLLOW, 0, 0});
    m_hNullPen = gdi::CreatePen(gdi::PS_NULL, 0, 0);
    if (dc) Attach(dc);
}

clsGdiSurface::~clsGdiSurface() {
    Detach();
    gdi::DeleteObject(m_hHollowBrush);
    gdi::DeleteObject(m_hNullPen);
}

void* clsGdiSurface::Context() const { return gdi::DeviceContext::fromHandle(m_hDC); }

void clsGdiSurface::Attach(std::intptr_t dc) {
    Detach();
    m_hDC = dc;
    gdi::DeviceContext* context = gdi::DeviceContext::fromHandle(dc);
    if (!context) {
        m_hDC = 0;
        return;
    }
    m_nOldFillMode = context->SetPolyFillMode(gdi::WINDING);
    m_fTextScale = 1250.0f;
    m_nGreekThreshold = 50;
    m_nAlignH = 0;
    m_nAlignV = 1;
    SetDrawMode(0);
    m_Background = context->GetBkColor();
}

void clsGdiSurface::Detach() {
    gdi::DeviceContext* dc = static_cast<gdi::DeviceContext*>(Context());
    if (dc) {
        if (m_hOldPen) dc->SelectObject(m_hOldPen);
        if (m_hOldBrush) dc->SelectObject(m_hOldBrush);
        if (m_hOldFont) dc->SelectObject(m_hOldFont);
        if (m_nOldFillMode) dc->SetPolyFillMode(m_nOldFillMode);
    }
    for (std::intptr_t* h : {&m_hPen, &m_hBrush, &m_hFont})
        if (*h && *h != m_hNullPen && *h != m_hHollowBrush) gdi::DeleteObject(*h);
    m_hPen = m_hBrush = m_hFont = m_hOldPen = m_hOldBrush = m_hOldFont = 0;
    m_nOldFillMode = 0;
    m_bPenMade = false;
    m_hDC = 0;
}

// ---- Clip ----

void clsGdiSurface::SetClipRect(const Rectangle& rect) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return;
    Rectangle device = rect;
    WorldRectToDevice(&device);
    gdi::PointL origin;
    dc->GetWindowOrgEx(&origin);
    const gdi::Handle region =
        gdi::CreateRectRgn(DeviceOrdinate(device.MinX()) - origin.x, DeviceOrdinate(device.MinY()) - origin.y,
                           DeviceOrdinate(device.MaxX()) - origin.x, DeviceOrdinate(device.MaxY()) - origin.y);
    dc->SelectClipRgn(region);
    gdi::DeleteObject(region);
}

void clsGdiSurface::GetClipRect(Rectangle* rect) const {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    gdi::RectL box;
    if (dc) dc->GetClipBox(&box);
    *rect = Rectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

void clsGdiSurface::ExcludeClipRect(const Rectangle& rect) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return;
    Rectangle device = rect;
    WorldRectToDevice(&device);
    dc->ExcludeClipRect(DeviceOrdinate(device.MinX()), DeviceOrdinate(device.MinY()), DeviceOrdinate(device.MaxX()),
                        DeviceOrdinate(device.MaxY()));
}

// ---- Transform ----

double clsGdiSurface::WorldScale() const { return std::sqrt(A() * A() + B() * B()); }

BinaryAngle clsGdiSurface::BinaryAngleOfVector(const clsTransform& t) {
    const double radians = std::atan2(-t.B(), t.A());
    return static_cast<BinaryAngle>(static_cast<std::int64_t>(std::llround(radians / M_PI * 2147483648.0)));
}

double clsGdiSurface::GetPixelSizeX() const {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    const int res = dc ? dc->GetDeviceCaps(gdi::HORZRES) : 0;
    return res ? dc->GetDeviceCaps(gdi::HORZSIZE) * 1000.0 / res : 0.0;
}

double clsGdiSurface::GetPixelSizeY() const {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    const int res = dc ? dc->GetDeviceCaps(gdi::VERTRES) : 0;
    return res ? dc->GetDeviceCaps(gdi::VERTSIZE) * 1000.0 / res : 0.0;
}

clsLPoint clsGdiSurface::ToDevicePoint(const clsDPoint& p) const {
    const double x = A() * p.x + B() * p.y + Tx();
    const double y = C() * p.x + D() * p.y + Ty();
    return clsLPoint(DeviceOrdinate(x), DeviceOrdinate(y), 0);
}

void clsGdiSurface::ToDevicePoints(SurfaceDevicePoint* out, const clsDPoint* points, std::int32_t count) const {
    for (std::int32_t i = 0; i < count; ++i) {
        const clsLPoint p = ToDevicePoint(points[i]);
        out[i] = SurfaceDevicePoint{p.x, p.y};
    }
}

void clsGdiSurface::WorldRectToDevice(Rectangle* rect) const {
    const clsLPoint a = ToDevicePoint(clsDPoint(rect->MinX(), rect->MinY()));
    const clsLPoint b = ToDevicePoint(clsDPoint(rect->MaxX(), rect->MaxY()));
    *rect = Rectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// ---- Pens, brushes, modes ----

std::uint32_t clsGdiSurface::PenStyleOf(std::int32_t code) { return PEN_STYLES[code & 0xF]; }
std::int32_t clsGdiSurface::FillStyleOf(std::int32_t code) { return FILL_STYLES[(code >> 4) & 0xF]; }

bool clsGdiSurface::VanishesOn(std::uint32_t colour, std::uint32_t background) {
    if (IsNoColour(colour) || IsNoColour(background)) return false;
    return (HighNibbles(colour, 0xF) && HighNibbles(background, 0xF)) ||
           (HighNibbles(colour, 0) && HighNibbles(background, 0));
}

std::uint32_t clsGdiSurface::ShownColour(std::uint32_t colour) const {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    std::uint32_t shown = dc ? dc->GetNearestColor(colour & 0xFFFFFF) : (colour & 0xFFFFFF);
    if (VanishesOn(colour, m_Background)) shown = ~shown & 0xFFFFFF;
    return shown;
}

// Selects a pen or brush the surface made, deleting the one it replaces unless that is the
// surface's own stock (kept) or the one first found in the context (remembered instead).
void clsGdiSurface::SelectMade(std::intptr_t object, std::intptr_t kept, std::intptr_t* first, std::intptr_t* current) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) {
        if (object != kept) gdi::DeleteObject(object);
        return;
    }
    const gdi::Handle replaced = dc->SelectObject(object);
    if (!*first) *first = replaced;
    else if (replaced && replaced != kept && replaced != *first) gdi::DeleteObject(replaced);
    *current = object;
}

void clsGdiSurface::SelectPen(std::intptr_t pen) { SelectMade(pen, m_hNullPen, &m_hOldPen, &m_hPen); }

void clsGdiSurface::SelectBrush(std::intptr_t brush) { SelectMade(brush, m_hHollowBrush, &m_hOldBrush, &m_hBrush); }

void clsGdiSurface::SetPen(std::int16_t style, std::int32_t width, std::uint32_t colour) {
    const std::uint32_t gdiStyle = PenStyleOf(style);
    if (gdiStyle == SURFACE_NO_PEN_STYLE) return;
    const std::uint32_t shown = ShownColour(colour);
    std::int32_t device = 0;
    if (width > 0) {
        const double w = std::trunc(width * 1000.0 * WorldScale());
        device = w < 1.0 ? 0 : static_cast<std::int32_t>(std::min(w, 32767.0));
    } else if (width < 0) {
        const std::int32_t pixels = -width;
        const double f = m_fTextScale * WorldScale() * GetPixelSizeX();
        if (m_bPixelWidth || f > 1.0) {
            device = pixels;
        } else {
            const double w = std::trunc(pixels * f);
            device = w < 1.0 ? 0 : static_cast<std::int32_t>(w);
        }
    }
    if (m_bPenMade && gdiStyle == m_PenStyle && device == m_nPenWidth && shown == m_PenColour) return;
    m_PenStyle = gdiStyle;
    m_nPenWidth = device;
    m_PenColour = shown;
    m_bPenMade = true;
    gdi::Handle pen = 0;
    if (m_bGeometricPen) {
        const gdi::LogBrush brush{gdi::BS_SOLID, shown, 0};
        pen = device == 0 ? gdi::ExtCreatePen(gdiStyle, 1, brush, 0, nullptr)
                          : gdi::ExtCreatePen(gdiStyle | gdi::PS_GEOMETRIC, device, brush, 0, nullptr);
    } else {
        pen = gdi::CreatePenIndirect(gdi::LogPen{gdiStyle, device, shown});
    }
    SelectPen(pen);
    if (auto* dc = static_cast<gdi::DeviceContext*>(Context())) dc->SetBkMode(gdi::OPAQUE);
}

void clsGdiSurface::SetBrush(std::uint32_t colour, std::int32_t pattern, const clsBitmapTriple* const* patterns,
                             std::uint32_t foreground, std::uint32_t background) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    const std::uint32_t shown = ShownColour(colour);
    m_PatternFore = foreground;
    m_PatternBack = background;
    gdi::Handle brush = 0;
    if (pattern == 15) {
        brush = m_hHollowBrush;
        m_PatternFore = m_PatternBack = 0xFF000000u;
    } else if (pattern != 0) {
        const clsBitmapTriple* triple = patterns ? patterns[pattern] : nullptr;
        const gdi::Handle bitmap = triple ? triple->GetBitmap() : 0;
        gdi::BitmapInfo info;
        if (!bitmap || !gdi::GetObject(bitmap, info)) {
            brush = gdi::CreateSolidBrush(shown);
        } else {
            if (info.bmBitsPixel == 1 && dc) {
                if (IsNoColour(m_PatternFore) && IsNoColour(m_PatternBack)) m_PatternFore = shown;
                dc->SetTextColor(m_PatternFore & 0xFFFFFF);
            }
            brush = gdi::CreatePatternBrush(bitmap);
        }
        if (dc) dc->SetBkMode(IsNoColour(background) ? gdi::TRANSPARENT : gdi::OPAQUE);
    } else {
        brush = gdi::CreateSolidBrush(IsNoColour(foreground) ? shown : (foreground & 0xFFFFFF));
        m_PatternFore = m_PatternBack = 0xFF000000u;
    }
    if (dc) dc->SetBrushOrgEx(m_nBrushOriginX, m_nBrushOriginY);
    SelectBrush(brush);
    if (dc) dc->SetPolyFillMode(gdi::WINDING);
}

void clsGdiSurface::SetDrawMode(std::int32_t mode) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (dc && mode >= 0 && mode < static_cast<std::int32_t>(std::size(DRAW_MODES))) dc->SetROP2(DRAW_MODES[mode]);
}

std::int32_t clsGdiSurface::GetDrawMode() const {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return -1;
    const int rop = dc->GetROP2();
    for (std::size_t i = 0; i < std::size(DRAW_MODES); ++i)
        if (DRAW_MODES[i] == rop) return static_cast<std::int32_t>(i);
    return -1;
}

void clsGdiSurface::SetBackgroundColour(std::uint32_t colour) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return;
    dc->SetBkColor(colour);
    if (colour != 0xFFFFFFFFu) m_Background = dc->GetNearestColor(colour);
}

// ---- Lines and areas ----

void clsGdiSurface::Ensure(std::int32_t count) {
    if (count > GetBufferCapacity()) m_Buffer.assign(static_cast<std::size_t>(count), SurfaceDevicePoint());
}

void clsGdiSurface::Convert(const clsDPoint* points, std::int32_t count, std::int32_t at) {
    ToDevicePoints(m_Buffer.data() + at, points, count);
}

void clsGdiSurface::DrawDevicePolyline(const SurfaceDevicePoint* points, std::int32_t count, bool closed) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !points || count < 1) return;
    dc->Polyline(AsPoints(points), count);
    if (closed && count > 1) {
        dc->MoveToEx(points[count - 1].x, points[count - 1].y);
        dc->LineTo(points[0].x, points[0].y);
    }
}

void clsGdiSurface::DrawPolyline(const clsDPoint* points, std::int32_t count, bool closed, const clsBitmapTriple*,
                                 bool noLine) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !points || count < 1 || m_Buffer.empty()) return;
    // Vertex bitmaps come with the bitmap output; the line itself is drawn here.
    const std::int32_t room = GetBufferCapacity();
    SurfaceDevicePoint first;
    SurfaceDevicePoint last;
    for (std::int32_t from = 0; from < count;) {
        const std::int32_t n = std::min(room, count - from);
        Convert(points + from, n);
        if (from == 0) first = m_Buffer[0];
        last = m_Buffer[static_cast<std::size_t>(n - 1)];
        if (!noLine && n > 1) dc->Polyline(AsPoints(m_Buffer.data()), n);
        if (from + n >= count) break;
        from += n - 1;  // consecutive pieces share their end point
        if (n < 2) break;
    }
    if (closed && !noLine && count > 1) {
        dc->MoveToEx(last.x, last.y);
        dc->LineTo(first.x, first.y);
    }
}

void clsGdiSurface::DrawRectangle(const Rectangle& rect) {
    const clsDPoint corners[5] = {rect.BottomLeft(), rect.TopLeft(), rect.TopRight(), rect.BottomRight(), rect.BottomLeft()};
    DrawPolyline(corners, 5, false);
}

void clsGdiSurface::Fill(clsFillShape& shape) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return;
    const gdi::Colour savedBack = dc->GetBkColor();
    const bool foreNone = IsNoColour(m_PatternFore);
    const bool backNone = IsNoColour(m_PatternBack);
    if (foreNone != backNone) {
        // The part without colour lets the picture behind show: mask it out, then merge in.
        const gdi::Colour savedText = dc->GetTextColor();
        const int savedMode = dc->GetROP2();
        const gdi::Handle pen = dc->SelectObject(m_hNullPen);
        dc->SetROP2(gdi::R2_MASKPEN);
        if (backNone) {
            dc->SetBkColor(gdi::RGB(255, 255, 255));
            dc->SetTextColor(0);
        } else {
            dc->SetBkColor(0);
            dc->SetTextColor(gdi::RGB(255, 255, 255));
        }
        shape.Draw(*dc);
        dc->SetROP2(gdi::R2_MERGEPEN);
        if (backNone) {
            dc->SetBkColor(0);
            dc->SetTextColor(m_PatternFore & 0xFFFFFF);
        } else {
            dc->SetBkColor(m_PatternBack & 0xFFFFFF);
            dc->SetTextColor(0);
        }
        shape.Draw(*dc);
        dc->SetROP2(savedMode);
        dc->SetTextColor(savedText);
        dc->SelectObject(pen);
        const gdi::Handle brush = dc->SelectObject(m_hHollowBrush);
        shape.Draw(*dc);
        dc->SelectObject(brush);
    } else {
        if (!backNone) dc->SetBkColor(m_PatternBack & 0xFFFFFF);
        shape.Draw(*dc);
    }
    dc->SetBkColor(savedBack);
}

void clsGdiSurface::FillPolygon(const clsDPoint* points, std::int32_t count, bool transparent) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !points || count < 2) return;
    Ensure(count);
    Convert(points, count);
    const int mode = dc->SetBkMode(transparent ? gdi::TRANSPARENT : gdi::OPAQUE);
    PolygonShape shape;
    shape.points = m_Buffer.data();
    shape.count = count;
    Fill(shape);
    dc->SetBkMode(mode);
}

void clsGdiSurface::FillPolyPolygon(const clsDPoint* points, const std::int32_t* counts, std::int32_t rings) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !points || !counts || rings < 1) return;
    std::int32_t total = 0;
    std::vector<int> sizes;
    for (std::int32_t i = 0; i < rings; ++i) {
        total += std::max(counts[i], 0);
        sizes.push_back(std::max(counts[i], 0));
    }
    Ensure(total);
    Convert(points, total);
    const int mode = dc->SetPolyFillMode(gdi::ALTERNATE);  // inner rings are holes
    PolyPolygonShape shape;
    shape.points = m_Buffer.data();
    shape.counts = sizes.data();
    shape.rings = rings;
    Fill(shape);
    dc->SetPolyFillMode(mode);
}

namespace {

// The device extent of centre ± radius before saturation, to tell shapes that do not fit.
struct RawRect {
    double left, top, right, bottom;
};

bool Fits16(double v) { return v >= SURFACE_DEVICE_MIN && v <= SURFACE_DEVICE_MAX; }

}  // namespace

void clsGdiSurface::FillCircle(const clsDPoint& centre, double radius) {
    const auto at = [this](double x, double y) {
        return std::pair<double, double>{std::trunc(A() * x + B() * y + Tx()), std::trunc(C() * x + D() * y + Ty())};
    };
    const auto [x0, y0] = at(centre.x - radius, centre.y - radius);
    const auto [x1, y1] = at(centre.x + radius, centre.y + radius);
    const RawRect r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (!Fits16(r.left) || !Fits16(r.top) || !Fits16(r.right) || !Fits16(r.bottom) || r.bottom - r.top >= 36850) return;
    const clsLPoint c = ToDevicePoint(centre);
    const std::int32_t half = static_cast<std::int32_t>(r.right - r.left) / 2;
    EllipseShape shape;
    shape.rect = gdi::RectL{c.x - half, c.y - half, c.x + half, c.y + half};
    Fill(shape);
}

void clsGdiSurface::DrawArc(const clsDPoint& centre, double radius, std::uint32_t start, std::uint32_t end) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    m_nLastArcPoints = 0;
    if (!dc) return;
    const auto raw = [this](double x, double y) {
        return std::pair<double, double>{std::trunc(A() * x + B() * y + Tx()), std::trunc(C() * x + D() * y + Ty())};
    };
    const auto [x0, y0] = raw(centre.x - radius, centre.y - radius);
    const auto [x1, y1] = raw(centre.x + radius, centre.y + radius);
    const RawRect r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const auto onCircle = [&](std::uint32_t angle) {
        const double t = static_cast<double>(angle) / 4294967296.0 * 2.0 * M_PI;
        return ToDevicePoint(clsDPoint(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)));
    };
    const clsLPoint from = onCircle(start);
    const clsLPoint to = onCircle(end);
    if (from.x == to.x && from.y == to.y && end - start <= 0x7FFFFFFEu) return;
    if (!Fits16(r.left) || !Fits16(r.top) || !Fits16(r.right) || !Fits16(r.bottom) || r.right - r.left > 8000 ||
        r.bottom - r.top > 8000) {
        const std::uint32_t sweep = end > start ? end - start : 4294967295u - (start - end);
        const auto n = std::max<std::int32_t>(3, static_cast<std::int32_t>(static_cast<double>(sweep) * 72.0 / 4294967295.0));
        std::vector<clsDPoint> points(static_cast<std::size_t>(n));
        EllipticalArcSpec spec;
        spec.centre = centre;
        spec.a = spec.b = radius;
        spec.circle = 1;
        spec.start = static_cast<BinaryAngle>(start);
        spec.end = static_cast<BinaryAngle>(end);
        spec.points = points.data();
        spec.byCount = 1;
        spec.count = static_cast<std::int16_t>(n);
        if (ArcToPoints(&spec) != 0) return;
        m_nLastArcPoints = spec.count;
        DrawPolyline(points.data(), spec.count, false);
        return;
    }
    m_nLastArcPoints = -1;  // drawn by the context's own arc
    dc->Arc(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom), from.x,
            from.y, to.x, to.y);
}

void clsGdiSurface::FillRectColour(const Rectangle& rect, std::uint32_t colour) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return;
    Rectangle device = rect;
    WorldRectToDevice(&device);
    const gdi::Handle brush = gdi::CreateSolidBrush(colour & 0xFFFFFF);
    dc->FillRect(gdi::RectL{static_cast<int>(device.MinX()), static_cast<int>(device.MinY()), static_cast<int>(device.MaxX()),
                            static_cast<int>(device.MaxY())},
                 brush);
    gdi::DeleteObject(brush);
}

void clsGdiSurface::FillRectangle(const Rectangle& rect, std::uint32_t colour) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return;
    Rectangle device = rect;
    WorldRectToDevice(&device);
    const gdi::Handle brush = gdi::CreateSolidBrush(colour & 0xFFFFFF);
    const gdi::Handle oldBrush = dc->SelectObject(brush);
    const gdi::Handle oldPen = dc->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    dc->Rectangle(static_cast<int>(device.MinX()), static_cast<int>(device.MinY()), static_cast<int>(device.MaxX()),
                  static_cast<int>(device.MaxY()));
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    gdi::DeleteObject(brush);
}

// ---- Text, least form ----

void clsGdiSurface::SetFont(const char* faceName, double height) {
    m_strFace = faceName ? faceName : "Arial";
    m_nFontHeight = static_cast<std::int32_t>(std::abs(height * WorldScale()));
}

void clsGdiSurface::SetTextAlign(std::uint32_t align) {
    if (auto* dc = static_cast<gdi::DeviceContext*>(Context())) dc->SetTextAlign(align);
}

void clsGdiSurface::SetTextColour(std::uint32_t colour) {
    if (auto* dc = static_cast<gdi::DeviceContext*>(Context())) dc->SetTextColor(ShownColour(colour));
}

void clsGdiSurface::DrawText(const clsDPoint& at, const char* text) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !text) return;
    const clsLPoint p = ToDevicePoint(at);
    dc->TextOut(p.x, p.y, text);
}
