/*
 * Draws lines, areas, text, bitmaps and rasters through a GDI device context, turning world
 * coordinates into device coordinates held to a 16-bit range. Attach takes a context and remembers
 * what it held, the setters select pens, brushes and fonts into it, and Detach puts the
 * first-found objects back before the surface's own are deleted. Area calls end in Fill, which
 * paints a shape in one pass or, for a pattern with one colour missing, in several. Text uses one
 * font at a time, either an unscaled one for measuring or one fitted to the transform for drawing.
 * The top of the code also keeps the process-wide current surface and the function that makes view
 * surfaces.
 */
#include "core/view/SURFACE.h"

#include <utility>

namespace {

// The static is built on the first call, so a maker can be installed during start-up whatever the
// order in which source files are initialised.
ViewSurfaceMaker& Maker() {
    static ViewSurfaceMaker maker;
    return maker;
}

// Gives a reference to the pointer itself, so that the setter can exchange it in place. The
// surface is not owned here; whoever sets it must clear or replace it before the surface goes.
clsGdiSurface*& CurrentSurface() {
    static clsGdiSurface* surface = nullptr;
    return surface;
}

}  // namespace

// Returns the surface that was current before, so a caller can put it back when done.
clsGdiSurface* SetCurrentSurface(clsGdiSurface* surface) { return std::exchange(CurrentSurface(), surface); }

clsGdiSurface* GetCurrentSurface() { return CurrentSurface(); }

ViewSurfaceMaker SetViewSurfaceMaker(ViewSurfaceMaker maker) { return std::exchange(Maker(), std::move(maker)); }

// Null when there is no view or no maker has been installed; callers have to allow for that.
std::unique_ptr<clsViewSurface> NewViewSurface(clsCoreView* view) {
    if (!view || !Maker()) return nullptr;
    return Maker()(view);
}

// ---- The GDI surface ----

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/storage/RASTER.h"
#include "core/view/BMPFILE.h"
#include "core/view/FMAP.h"
#include "orbel/GEORECT_ARC.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/font.h"

namespace gdi = platform::gdi;

namespace {

// Truncated towards zero and saturated to the device's 16-bit range; a non-number is 0.
std::int32_t DeviceOrdinate(double v) {
    // Both comparisons below are false for a non-number, so without this test it would reach the
    // cast, whose result is then undefined.
    if (std::isnan(v)) return 0;
    if (v <= SURFACE_DEVICE_MIN) return SURFACE_DEVICE_MIN;
    if (v >= SURFACE_DEVICE_MAX) return SURFACE_DEVICE_MAX;
    // Cuts the fraction off on both sides of zero: 3.7 becomes 3 and -3.7 becomes -3.
    return static_cast<std::int32_t>(v);
}

// Indexed by the low four bits of a pen code. Entries 0 to 4 are the drawable styles, 5 to 14 hold
// a filler value and 15 is the null pen.
constexpr std::uint32_t PEN_STYLES[16] = {gdi::PS_SOLID, gdi::PS_DASH, gdi::PS_DOT, gdi::PS_DASHDOT, gdi::PS_DASHDOTDOT,
                                          0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                          gdi::PS_NULL};
// Indexed by bits 4 to 7 of a fill code, see FillStyleOf.
constexpr std::int32_t FILL_STYLES[16] = {0, 3, 2, 5, 0, 1, 4, 0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8007, 0};
// The position in this table is the surface's draw mode number, and GetDrawMode searches it
// backwards. Keep the order: DrawText and DrawMaskedBitmap test for 8 (black) and 9 (white) by
// number.
constexpr int DRAW_MODES[] = {gdi::R2_COPYPEN,    gdi::R2_MASKPEN,    gdi::R2_MERGEPEN, gdi::R2_XORPEN,
                              gdi::R2_NOTCOPYPEN, gdi::R2_NOTMASKPEN, gdi::R2_NOTMERGEPEN, gdi::R2_NOTXORPEN,
                              gdi::R2_BLACK,      gdi::R2_WHITE,      gdi::R2_NOT};

// Whether the three high nibbles of the colour all equal the nibble.
bool HighNibbles(std::uint32_t colour, std::uint32_t nibble) {
    // The low nibbles are ignored, so near matches count too: 0xF8F1FA passes for the nibble 0xF,
    // as its bytes begin with F, F and F.
    return ((colour >> 4) & 0xF) == nibble && ((colour >> 12) & 0xF) == nibble && ((colour >> 20) & 0xF) == nibble;
}

// A plain reinterpretation without copying. It rests on the two structures having the same layout;
// the assertion below checks their size.
const gdi::PointL* AsPoints(const SurfaceDevicePoint* points) { return reinterpret_cast<const gdi::PointL*>(points); }

}  // namespace

static_assert(sizeof(SurfaceDevicePoint) == sizeof(gdi::PointL), "device points go to the context as they are");

// An area drawn by its GDI call, once or in the two passes of a transparent pattern.
struct clsFillShape {
    virtual ~clsFillShape() = default;
    // Fill may call this up to three times for one area, so an implementation must leave the shape
    // as it found it.
    virtual void Draw(gdi::DeviceContext& dc) = 0;
};

namespace {

struct PolygonShape : clsFillShape {
    // Borrowed, as in the next shape: the array has to live until Fill returns.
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

// The hollow brush and the null pen are made once per surface, context or not. SetBrush selects
// the hollow brush for pattern 15, and Fill uses both of them between its passes.
clsGdiSurface::clsGdiSurface(std::intptr_t dc) : m_Buffer(SURFACE_BUFFER_POINTS) {
    m_hHollowBrush = gdi::CreateBrushIndirect(gdi::LogBrush{gdi::BS_HOLLOW, 0, 0});
    m_hNullPen = gdi::CreatePen(gdi::PS_NULL, 0, 0);
    if (dc) Attach(dc);
}

// Detach comes first because GDI will not delete an object that is still selected in a context.
// Detach leaves the two stock objects alone, so they are freed here.
clsGdiSurface::~clsGdiSurface() {
    Detach();
    gdi::DeleteObject(m_hHollowBrush);
    gdi::DeleteObject(m_hNullPen);
}

// Looks the context up from the handle at each call. Null means nothing is attached, and the
// drawing methods then return without doing anything.
void* clsGdiSurface::Context() const { return gdi::DeviceContext::fromHandle(m_hDC); }

void clsGdiSurface::Attach(std::intptr_t dc) {
    // Gives the previous context its own objects back while its handle is still known.
    Detach();
    m_hDC = dc;
    gdi::DeviceContext* context = gdi::DeviceContext::fromHandle(dc);
    // A handle that no context answers to leaves the surface detached, with the settings below
    // untouched.
    if (!context) {
        m_hDC = 0;
        return;
    }
    // Remembered for Detach; 0 in this field means there is nothing to restore.
    m_nOldFillMode = context->SetPolyFillMode(gdi::WINDING);
    // Text settings start afresh with each context and do not carry over from the last one.
    // Vertical alignment 1 is the baseline in SetTextAlignment's table.
    m_fTextScale = 1250.0f;
    m_nGreekThreshold = 50;
    m_nAlignH = 0;
    m_nAlignV = 1;
    SetDrawMode(SURFACE_DRAW_PLAIN);
    // ShownColour compares colours with this, so it must be known before the first pen, brush or
    // text colour is set.
    m_Background = context->GetBkColor();
}

// Calling this twice does no harm: the first call zeroes the handles, and the second finds neither
// a context nor objects. Attach, the destructor and the memory surface rely on that.
void clsGdiSurface::Detach() {
    gdi::DeviceContext* dc = static_cast<gdi::DeviceContext*>(Context());
    if (dc) {
        if (m_hOldPen) dc->SelectObject(m_hOldPen);
        if (m_hOldBrush) dc->SelectObject(m_hOldBrush);
        if (m_hOldFont) dc->SelectObject(m_hOldFont);
        if (m_nOldFillMode) dc->SetPolyFillMode(m_nOldFillMode);
    }
    // Runs after the originals are selected again, since a selected object cannot be deleted. The
    // stock pen and brush are skipped because they serve the next context too.
    for (std::intptr_t* h : {&m_hPen, &m_hBrush, &m_hFont})
        if (*h && *h != m_hNullPen && *h != m_hHollowBrush) gdi::DeleteObject(*h);
    m_hPen = m_hBrush = m_hFont = m_hOldPen = m_hOldBrush = m_hOldFont = 0;
    m_nOldFillMode = 0;
    // Makes the next SetPen create a pen even if style, width and colour match the last one, which
    // has just been deleted.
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
    // A clip region is given in device units that ignore the window origin, so the origin is taken
    // off: a left edge of 100 with an origin of 20 gives 80.
    const gdi::Handle region =
        gdi::CreateRectRgn(DeviceOrdinate(device.MinX()) - origin.x, DeviceOrdinate(device.MinY()) - origin.y,
                           DeviceOrdinate(device.MaxX()) - origin.x, DeviceOrdinate(device.MaxY()) - origin.y);
    dc->SelectClipRgn(region);
    // The context works with its own copy of the region, so this one can go at once.
    gdi::DeleteObject(region);
}

// Answers the context's clip box in the context's units; it is not mapped back to world
// coordinates, unlike what SetClipRect takes.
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
    // This call takes logical coordinates, so the window origin is not subtracted here as it is in
    // SetClipRect.
    dc->ExcludeClipRect(DeviceOrdinate(device.MinX()), DeviceOrdinate(device.MinY()), DeviceOrdinate(device.MaxX()),
                        DeviceOrdinate(device.MaxY()));
}

// ---- Transform ----

double clsGdiSurface::WorldScale() const { return std::sqrt(A() * A() + B() * B()); }

// For a scale s and a turn t with y flipped, A is s cos t and B is -s sin t, so (A, -B) points
// along the turn. With A = 0 and B = -1 the vector is (0, 1), a quarter turn.
BinaryAngle clsGdiSurface::BinaryAngleOfVector(const clsTransform& t) {
    return DirectionToBinaryAngle(t.A(), -t.B());
}

// In micrometres: 320 mm across 1600 pixels gives 200. Answers 0 without a context or when the
// device reports no pixels, which avoids a division by zero.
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

// The sums are made in double and held to the device range only at the end, so far-off points land
// on the edge of the range instead of wrapping round.
clsLPoint clsGdiSurface::ToDevicePoint(const clsDPoint& p) const {
    const double x = A() * p.x + B() * p.y + Tx();
    const double y = C() * p.x + D() * p.y + Ty();
    return clsLPoint(DeviceOrdinate(x), DeviceOrdinate(y), 0);
}

// The caller provides room for count points in out.
void clsGdiSurface::ToDevicePoints(SurfaceDevicePoint* out, const clsDPoint* points, std::int32_t count) const {
    for (std::int32_t i = 0; i < count; ++i) {
        const clsLPoint p = ToDevicePoint(points[i]);
        out[i] = SurfaceDevicePoint{p.x, p.y};
    }
}

// Maps two opposite corners and puts them in order again, because a transform that flips y swaps
// them: with D = -1 and Ty = 100, y from 0 to 10 becomes 90 to 100.
void clsGdiSurface::WorldRectToDevice(Rectangle* rect) const {
    const clsLPoint a = ToDevicePoint(clsDPoint(rect->MinX(), rect->MinY()));
    const clsLPoint b = ToDevicePoint(clsDPoint(rect->MaxX(), rect->MaxY()));
    *rect = Rectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// ---- Pens, brushes, modes ----

std::uint32_t clsGdiSurface::PenStyleOf(std::int32_t code) { return PEN_STYLES[code & 0xF]; }
// Code 0x30 has 3 in bits 4 to 7 and so gives entry 3, which is 5.
std::int32_t clsGdiSurface::FillStyleOf(std::int32_t code) { return FILL_STYLES[(code >> 4) & 0xF]; }

// True when both colours are nearly white or both nearly black. A missing colour on either side
// never counts as vanishing.
bool clsGdiSurface::VanishesOn(std::uint32_t colour, std::uint32_t background) {
    if (IsNoColour(colour) || IsNoColour(background)) return false;
    return (HighNibbles(colour, 0xF) && HighNibbles(background, 0xF)) ||
           (HighNibbles(colour, 0) && HighNibbles(background, 0));
}

// The test uses the colour asked for, not the nearest one, and the inversion is applied to the
// nearest one. White on a white background comes out as black.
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
        // With no context nothing takes the object over, so it is deleted here unless it is stock.
        if (object != kept) gdi::DeleteObject(object);
        return;
    }
    const gdi::Handle replaced = dc->SelectObject(object);
    // The first object replaced belongs to the context and must survive for Detach. From then on
    // the replaced one is normally the surface's last: after pens A and B, selecting B hands back
    // A, which is deleted.
    if (!*first) *first = replaced;
    else if (replaced && replaced != kept && replaced != *first) gdi::DeleteObject(replaced);
    *current = object;
}

void clsGdiSurface::SelectPen(std::intptr_t pen) { SelectMade(pen, m_hNullPen, &m_hOldPen, &m_hPen); }

void clsGdiSurface::SelectBrush(std::intptr_t brush) { SelectMade(brush, m_hHollowBrush, &m_hOldBrush, &m_hBrush); }

// A positive width is in thousands of world units and follows the scale, a negative one is in
// pixels, and 0 stays 0, GDI's one-pixel line. Width, style and colour are settled before
// comparing with the current pen, so repeated calls cost no new GDI object.
void clsGdiSurface::SetPen(std::int16_t style, std::int32_t width, std::uint32_t colour) {
    const std::uint32_t gdiStyle = PenStyleOf(style);
    // A code without a pen style leaves the current pen selected.
    if (gdiStyle == SURFACE_NO_PEN_STYLE) return;
    const std::uint32_t shown = ShownColour(colour);
    std::int32_t device = 0;
    if (width > 0) {
        // Width 3 at a scale of 0.002 gives 3 x 1000 x 0.002 = 6 pixels. Less than one pixel
        // becomes 0, and the upper bound keeps the cast in range.
        const double w = std::trunc(width * 1000.0 * WorldScale());
        device = w < 1.0 ? 0 : static_cast<std::int32_t>(std::min(w, 32767.0));
    } else if (width < 0) {
        const std::int32_t pixels = -width;
        // The factor shrinks pixel widths as the picture gets smaller, and a factor above 1 is not
        // used to widen them. Width -4 gives 2 pixels at a factor of 0.5, and 0 at 0.2, where 0.8
        // is cut off.
        const double f = m_fTextScale * WorldScale() * GetPixelSizeX();
        if (m_bPixelWidth || f > 1.0) {
            device = pixels;
        } else {
            const double w = std::trunc(pixels * f);
            device = w < 1.0 ? 0 : static_cast<std::int32_t>(w);
        }
    }
    // The flag is needed as well as the comparison, because the three fields outlive the pen after
    // a Detach.
    if (m_bPenMade && gdiStyle == m_PenStyle && device == m_nPenWidth && shown == m_PenColour) return;
    m_PenStyle = gdiStyle;
    m_nPenWidth = device;
    m_PenColour = shown;
    m_bPenMade = true;
    gdi::Handle pen = 0;
    if (m_bGeometricPen) {
        const gdi::LogBrush brush{gdi::BS_SOLID, shown, 0};
        // A cosmetic pen must be given width 1, so device width 0 takes this form; other widths
        // need the geometric type to be honoured.
        pen = device == 0 ? gdi::ExtCreatePen(gdiStyle, 1, brush, 0, nullptr)
                          : gdi::ExtCreatePen(gdiStyle | gdi::PS_GEOMETRIC, device, brush, 0, nullptr);
    } else {
        pen = gdi::CreatePenIndirect(gdi::LogPen{gdiStyle, device, shown});
    }
    SelectPen(pen);
    // Lets the gaps of a broken pen be filled with the background colour.
    if (auto* dc = static_cast<gdi::DeviceContext*>(Context())) dc->SetBkMode(gdi::OPAQUE);
}

// Pattern 15 is hollow, 0 is solid, and any other number indexes patterns, which must reach that
// far. The two pattern colours are kept because Fill decides by them how many passes to make.
void clsGdiSurface::SetBrush(std::uint32_t colour, std::int32_t pattern, const clsBitmapTriple* const* patterns,
                             std::uint32_t foreground, std::uint32_t background) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    const std::uint32_t shown = ShownColour(colour);
    m_PatternFore = foreground;
    m_PatternBack = background;
    gdi::Handle brush = 0;
    if (pattern == 15) {
        brush = m_hHollowBrush;
        // Both get the same value, so Fill sees no difference between them and paints in one pass.
        m_PatternFore = m_PatternBack = 0xFF000000u;
    } else if (pattern != 0) {
        const clsBitmapTriple* triple = patterns ? patterns[pattern] : nullptr;
        const gdi::Handle bitmap = triple ? triple->GetBitmap() : 0;
        gdi::BitmapInfo info;
        // A pattern without a usable bitmap falls back to a solid brush in the main colour.
        if (!bitmap || !gdi::GetObject(bitmap, info)) {
            brush = gdi::CreateSolidBrush(shown);
        } else {
            if (info.bmBitsPixel == 1 && dc) {
                // A one-bit pattern takes its colours from the context when it is painted. With
                // neither given, the foreground becomes the main colour and the background stays
                // missing, so Fill lets the picture show between the marks.
                if (IsNoColour(m_PatternFore) && IsNoColour(m_PatternBack)) m_PatternFore = shown;
                dc->SetTextColor(m_PatternFore & 0xFFFFFF);
            }
            brush = gdi::CreatePatternBrush(bitmap);
        }
        if (dc) dc->SetBkMode(IsNoColour(background) ? gdi::TRANSPARENT : gdi::OPAQUE);
    } else {
        // A given foreground wins over the main colour and is used as it stands, without
        // ShownColour's inversion.
        brush = gdi::CreateSolidBrush(IsNoColour(foreground) ? shown : (foreground & 0xFFFFFF));
        m_PatternFore = m_PatternBack = 0xFF000000u;
    }
    // GDI applies the origin to the next brush selected, so this has to come before SelectBrush.
    if (dc) dc->SetBrushOrgEx(m_nBrushOriginX, m_nBrushOriginY);
    SelectBrush(brush);
    if (dc) dc->SetPolyFillMode(gdi::WINDING);
}

// A number outside the table is ignored and the present mode stays.
void clsGdiSurface::SetDrawMode(std::int32_t mode) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (dc && mode >= 0 && mode < static_cast<std::int32_t>(std::size(DRAW_MODES))) dc->SetROP2(DRAW_MODES[mode]);
}

// Answers -1 without a context, or when the context holds a raster operation that is not in the
// table.
std::int32_t clsGdiSurface::GetDrawMode() const {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return -1;
    const int rop = dc->GetROP2();
    for (std::size_t i = 0; i < std::size(DRAW_MODES); ++i)
        if (DRAW_MODES[i] == rop) return static_cast<std::int32_t>(i);
    return -1;
}

// The drawing font's height and direction come from the transform, so the font is dropped and made
// anew at the next use. The current pen keeps its device width until SetPen is called again.
void clsGdiSurface::SetTransform(const clsTransform& transform) {
    DropFont();
    Set(transform);
}

std::uint32_t clsGdiSurface::GetCurrentBackgroundColour() const {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    return dc ? dc->GetBkColor() : 0;
}

// A null pointer skips that value; without a context the values are 0.
void clsGdiSurface::GetDeviceSizes(double* widthMM, double* heightMM, double* widthPixels,
                                   double* heightPixels) const {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    const auto caps = [dc](int index) { return dc ? static_cast<double>(dc->GetDeviceCaps(index)) : 0.0; };
    if (widthMM) *widthMM = caps(gdi::HORZSIZE);
    if (heightMM) *heightMM = caps(gdi::VERTSIZE);
    if (widthPixels) *widthPixels = caps(gdi::HORZRES);
    if (heightPixels) *heightPixels = caps(gdi::VERTRES);
}

namespace {

// A surface over a memory device context of its own.
class clsMemorySurface : public clsGdiSurface {
public:
    // Attach waits for the body because the member that owns the context does not exist yet while
    // the base is being constructed.
    explicit clsMemorySurface(std::unique_ptr<gdi::DeviceContext> dc) : m_pDC(std::move(dc)) {
        if (m_pDC) Attach(m_pDC->handle());
    }
    // What the surface selected goes back before the context goes.
    ~clsMemorySurface() override { Detach(); }

private:
    // Members are destroyed before the base's destructor runs. That is why this class detaches
    // itself: the base's own Detach then finds handle 0 and leaves the vanished context alone.
    std::unique_ptr<gdi::DeviceContext> m_pDC;
};

// Toward zero, held to the 32-bit range; a value that is not a number is 0.
std::int32_t TruncatedSide(double v) {
    // Only a non-number differs from itself.
    if (!(v == v)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

// The new surface starts with Attach's defaults; this one's transform, pen, brush and font are not
// passed on.
std::unique_ptr<clsGdiSurface> clsGdiSurface::NewMemorySurface() const {
    return std::make_unique<clsMemorySurface>(gdi::DeviceContext::memory(static_cast<gdi::DeviceContext*>(Context())));
}

// Until SetClipRect is called, the box is what the context reports, or all zeros without a
// context.
clsClipBoxSurface::clsClipBoxSurface(std::intptr_t dc) : clsGdiSurface(dc) {
    gdi::RectL box{};
    if (auto* context = gdi::DeviceContext::fromHandle(dc)) context->GetClipBox(&box);
    m_nLeft = box.left;
    m_nTop = box.top;
    m_nRight = box.right;
    m_nBottom = box.bottom;
}

// Keeps the rectangle in world coordinates, cut to whole numbers, so that GetClipRect gives back
// what was set and not the context's box. Top takes the larger y: a rectangle with y from 5 to 25
// stores top 25 and bottom 5. The context is then clipped by the base as usual.
void clsClipBoxSurface::SetClipRect(const Rectangle& rect) {
    m_nLeft = TruncatedSide(rect.MinX());
    m_nTop = TruncatedSide(rect.MinY() + rect.Height());
    m_nRight = TruncatedSide(rect.MinX() + rect.Width());
    m_nBottom = TruncatedSide(rect.MinY());
    clsGdiSurface::SetClipRect(rect);
}

void clsClipBoxSurface::GetClipRect(Rectangle* rect) const {
    *rect = Rectangle(clsDPoint(m_nLeft, m_nBottom, UNASSIGNED_DOUBLE, 3), clsDPoint(m_nRight, m_nTop));
}

void clsGdiSurface::SetBackgroundColour(std::uint32_t colour) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return;
    dc->SetBkColor(colour);
    // The nearest colour is kept because that is what really lies behind the drawing. The value
    // 0xFFFFFFFF is passed to the context but leaves the remembered background as it was.
    if (colour != 0xFFFFFFFFu) m_Background = dc->GetNearestColor(colour);
}

// ---- Lines and areas ----

void clsGdiSurface::Ensure(std::int32_t count) {
    // The buffer grows and never shrinks here. Growing wipes its contents, so call this before
    // Convert, not between conversions.
    if (count > GetBufferCapacity()) m_Buffer.assign(static_cast<std::size_t>(count), SurfaceDevicePoint());
}

// The caller makes sure that the buffer holds at + count points.
void clsGdiSurface::Convert(const clsDPoint* points, std::int32_t count, std::int32_t at) {
    ToDevicePoints(m_Buffer.data() + at, points, count);
}

// The closing edge is drawn on its own, so the caller's array needs no repeated first point.
void clsGdiSurface::DrawDevicePolyline(const SurfaceDevicePoint* points, std::int32_t count, bool closed) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !points || count < 1) return;
    dc->Polyline(AsPoints(points), count);
    if (closed && count > 1) {
        dc->MoveToEx(points[count - 1].x, points[count - 1].y);
        dc->LineTo(points[0].x, points[0].y);
    }
}

// Converts and draws in pieces that fit the buffer, so a line of any length needs no more memory.
// With room for 4 and 10 points the pieces are points 0-3, 3-6 and 6-9.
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
        // The next piece overwrites the buffer, so both ends are copied out for the closing edge.
        if (from == 0) first = m_Buffer[0];
        last = m_Buffer[static_cast<std::size_t>(n - 1)];
        if (!noLine && n > 1) dc->Polyline(AsPoints(m_Buffer.data()), n);
        if (from + n >= count) break;
        from += n - 1;  // consecutive pieces share their end point
        // A piece of one point would not move forward, and the loop would never end.
        if (n < 2) break;
    }
    if (closed && !noLine && count > 1) {
        dc->MoveToEx(last.x, last.y);
        dc->LineTo(first.x, first.y);
    }
}

// Goes through the four world corners, so the outline turns with the transform. The fifth point
// repeats the first and closes the line.
void clsGdiSurface::DrawRectangle(const Rectangle& rect) {
    const clsDPoint corners[5] = {rect.BottomLeft(), rect.TopLeft(), rect.TopRight(), rect.BottomRight(), rect.BottomLeft()};
    DrawPolyline(corners, 5, false);
}

// With both pattern colours given or both missing one pass is enough. With exactly one missing, a
// first pass blackens the coloured part of the pattern, a second merges the colour in, and a third
// draws the outline. Over 0x336699 with foreground 0x0000FF, a marked pixel goes to 0 and then
// 0x0000FF; an unmarked one is ANDed with white, ORed with black and stays 0x336699.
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
        // Without the null pen the outline would be masked and merged along with the pattern.
        const gdi::Handle pen = dc->SelectObject(m_hNullPen);
        dc->SetROP2(gdi::R2_MASKPEN);
        // In a one-bit pattern, 0 bits take the text colour and 1 bits the background colour.
        // White under AND keeps the picture, black clears it.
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
        // The caller's mode and pen return before the last drawing, so the outline comes out as in
        // an ordinary fill; the hollow brush keeps the area untouched.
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

// Ensure comes before Convert because the whole ring must go to GDI in one call; it cannot be
// split as a line can.
void clsGdiSurface::FillPolygon(const clsDPoint* points, std::int32_t count, bool transparent) {
    if (!Context() || !points || count < 2) return;
    Ensure(count);
    Convert(points, count);
    FillDevicePolygon(m_Buffer.data(), count, transparent);
}

void clsGdiSurface::FillDevicePolygon(const SurfaceDevicePoint* points, std::int32_t count, bool transparent) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !points || count < 2) return;
    // The background mode decides whether gaps in hatches and broken outlines are painted. The old
    // mode is put back afterwards.
    const int mode = dc->SetBkMode(transparent ? gdi::TRANSPARENT : gdi::OPAQUE);
    PolygonShape shape;
    shape.points = points;
    shape.count = count;
    Fill(shape);
    dc->SetBkMode(mode);
}

void clsGdiSurface::FillPolyPolygon(const clsDPoint* points, const std::int32_t* counts, std::int32_t rings) {
    if (!Context() || !points || !counts || rings < 1) return;
    std::int32_t total = 0;
    // Negative counts are taken as 0 here and again in the device version, so that the total and
    // the ring sizes agree on which points belong to which ring.
    for (std::int32_t i = 0; i < rings; ++i) total += std::max(counts[i], 0);
    Ensure(total);
    Convert(points, total);
    FillDevicePolyPolygon(m_Buffer.data(), counts, rings);
}

void clsGdiSurface::FillDevicePolyPolygon(const SurfaceDevicePoint* points, const std::int32_t* counts,
                                          std::int32_t rings) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !points || !counts || rings < 1) return;
    std::vector<int> sizes;
    // The copy holds the corrected counts and must live until Fill has returned, as the shape only
    // points at it.
    for (std::int32_t i = 0; i < rings; ++i) sizes.push_back(std::max(counts[i], 0));
    const int mode = dc->SetPolyFillMode(gdi::ALTERNATE);  // inner rings are holes
    PolyPolygonShape shape;
    shape.points = points;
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

// Both limits are included; a non-number fails both comparisons and does not fit.
bool Fits16(double v) { return v >= SURFACE_DEVICE_MIN && v <= SURFACE_DEVICE_MAX; }

}  // namespace

// The extent is worked out without saturation first, because held coordinates would hide that the
// circle does not fit.
void clsGdiSurface::FillCircle(const clsDPoint& centre, double radius) {
    const auto at = [this](double x, double y) {
        return std::pair<double, double>{std::trunc(A() * x + B() * y + Tx()), std::trunc(C() * x + D() * y + Ty())};
    };
    const auto [x0, y0] = at(centre.x - radius, centre.y - radius);
    const auto [x1, y1] = at(centre.x + radius, centre.y + radius);
    const RawRect r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    // A circle reaching outside the device range, or too high, is left out altogether.
    if (!Fits16(r.left) || !Fits16(r.top) || !Fits16(r.right) || !Fits16(r.bottom) || r.bottom - r.top >= 36850) return;
    const clsLPoint c = ToDevicePoint(centre);
    // One half-width serves both directions, which keeps the shape round. An extent 101 wide gives
    // 50, so a centre at x = 200 runs from 150 to 250.
    const std::int32_t half = static_cast<std::int32_t>(r.right - r.left) / 2;
    EllipseShape shape;
    shape.rect = gdi::RectL{c.x - half, c.y - half, c.x + half, c.y + half};
    Fill(shape);
}

// Angles are fractions of a turn in 32 bits, so 0x40000000 is a quarter. m_nLastArcPoints tells
// how the call ended: 0 for nothing drawn, -1 for GDI's arc, else the number of points in the
// polyline.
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
    // GDI draws a whole ellipse when both ends fall on the same pixel, so a tiny arc must be
    // skipped. The unsigned difference tells it from a nearly full circle: from 0 to 100 is
    // dropped, from 0 to 0xFFFFFFFF is drawn.
    if (from.x == to.x && from.y == to.y && end - start <= 0x7FFFFFFEu) return;
    // Arcs that are large or outside the device range are drawn as a polyline, whose points are
    // held to the range one by one.
    if (!Fits16(r.left) || !Fits16(r.top) || !Fits16(r.right) || !Fits16(r.bottom) || r.right - r.left > 8000 ||
        r.bottom - r.top > 8000) {
        // When the end lies before the start, the arc passes through zero: from 0xC0000000 to
        // 0x40000000 the sweep is 0x7FFFFFFF.
        const std::uint32_t sweep = end > start ? end - start : 4294967295u - (start - end);
        // About one point for every five degrees, and at least three: a sweep of 0x80000000, half
        // a turn, gives 36.
        const auto n = std::max<std::int32_t>(3, static_cast<std::int32_t>(static_cast<double>(sweep) * 72.0 / 4294967295.0));
        std::vector<clsDPoint> points(static_cast<std::size_t>(n));
        EllipticalArcRequest arc;
        arc.centre = centre;
        arc.a = arc.b = radius;
        arc.circle = 1;
        arc.start = static_cast<BinaryAngle>(start);
        arc.end = static_cast<BinaryAngle>(end);
        arc.points = points.data();
        arc.byCount = 1;
        arc.count = static_cast<std::int16_t>(n);
        // A failure leaves the count at 0, as nothing has been drawn.
        if (ArcToPoints(&arc) != 0) return;
        m_nLastArcPoints = arc.count;
        DrawPolyline(points.data(), arc.count, false);
        return;
    }
    m_nLastArcPoints = -1;  // drawn by the context's own arc
    // By default GDI runs counterclockwise on the screen from the first point to the second, which
    // is the way of rising angles when y is flipped.
    dc->Arc(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom), from.x,
            from.y, to.x, to.y);
}

// Paints without an outline and whatever the draw mode, since FillRect does not use it. The colour
// is used as given, without ShownColour.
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

// Unlike FillRectColour this obeys the draw mode. With a null pen, GDI's Rectangle covers one
// pixel less in width and height.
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
    // Both objects go back first, so that the brush is no longer selected when it is deleted.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    gdi::DeleteObject(brush);
}

// ---- Text and bitmaps ----

void clsGdiSurface::SetTextColour(std::uint32_t colour) {
    // The outcome depends on the remembered background, so set the background colour before the
    // text colour.
    if (auto* dc = static_cast<gdi::DeviceContext*>(Context())) dc->SetTextColor(ShownColour(colour));
}

namespace {

// Font units per point of the measuring font.
constexpr double FONT_UNITS = 56.692913;

// Indexed by the description's weight; UseFont takes entry 0, normal weight, for a number outside
// the table.
constexpr std::int32_t WEIGHTS[] = {400, 300, 700, 800};

// The drawing font's lengths in world units: text scale / 100 x 1000.
double TextFactor(float textScale) { return textScale / 100.0 * 1000.0; }

}  // namespace

// The context's own font is selected before the made one is deleted, and its handle stays
// remembered for Detach. A zero m_hFont tells UseFont to make a new one.
void clsGdiSurface::DropFont() {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (m_hFont) {
        if (dc && m_hOldFont) dc->SelectObject(m_hOldFont);
        gdi::DeleteObject(m_hFont);
    }
    m_hFont = 0;
}

// Stores the description; the GDI font is made when text is first measured or drawn. The angle is
// rounded down to whole steps: 30.1 degrees is about 1505 fiftieths and is kept as 1500, that is
// 30 degrees.
void clsGdiSurface::SetFont(const SurfaceFontDescription& font) {
    DropFont();
    m_Font = font;
    if (m_Font.face.size() > 32) m_Font.face.resize(32);
    // Kept in fiftieths of a degree, to a multiple of ten.
    m_nEscapement = static_cast<std::int32_t>(std::lround(font.angle * 50 + 0.5)) / 10 * 10;
    m_bFontDescribed = true;
}

// Makes the font if the wanted kind is not already selected. Measuring and drawing replace each
// other's font, so switching between them for every string creates a new font each time.
void clsGdiSurface::UseFont(bool measuring) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return;
    if (m_hFont && m_bMeasureFont == measuring) return;
    DropFont();
    m_bMeasureFont = measuring;
    gdi::LogFont lf;
    if (measuring) {
        // This height ignores the transform, so measurements do not change with the zoom.
        // Multiplied by TextFactor and WorldScale it gives the drawing height below, apart from
        // the cut-off fraction.
        lf.lfHeight = static_cast<std::int32_t>(m_Font.height * 100 / FONT_UNITS);
    } else {
        lf.lfHeight = static_cast<std::int32_t>(m_Font.height * WorldScale() * m_fTextScale * 1000 / FONT_UNITS);
        double r = std::atan2(-B(), A()) * 180 / M_PI;
        if (r < 0) r += 360;
        // GDI wants tenths of a degree, so fiftieths are divided by 5. A turn of 90 gives 4501;
        // with an escapement of 1500 the sum 6001 becomes 1200, or 120 degrees.
        lf.lfEscapement = ((static_cast<std::int32_t>(std::lround(r * 50 + 0.5)) + m_nEscapement) / 5) % 3600;
    }
    lf.lfWeight = WEIGHTS[m_Font.weight >= 0 && m_Font.weight < 4 ? m_Font.weight : 0];
    lf.lfItalic = m_Font.italic;
    lf.lfUnderline = m_Font.underline;
    lf.lfStrikeOut = m_Font.strikeOut;
    lf.lfFaceName = m_Font.face;
    m_hFont = gdi::CreateFontIndirect(lf);
    const std::intptr_t old = m_hFont ? dc->SelectObject(m_hFont) : 0;
    // Only the first font found is the context's own, the one Detach must restore.
    if (!m_hOldFont) m_hOldFont = old;
}

// Vertical values 1 and 2 both use the baseline; for 2, DrawText moves the position itself. The
// masks in the last line keep any number inside the tables.
void clsGdiSurface::SetTextAlignment(std::int32_t vertical, std::int32_t horizontal) {
    static constexpr unsigned H[] = {gdi::TA_LEFT, gdi::TA_CENTER, gdi::TA_RIGHT, gdi::TA_LEFT};
    static constexpr unsigned V[] = {gdi::TA_BOTTOM, gdi::TA_BASELINE, gdi::TA_BASELINE, gdi::TA_TOP};
    m_nAlignV = static_cast<std::uint32_t>(vertical);
    m_nAlignH = static_cast<std::uint32_t>(horizontal);
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    // Update-position mode makes text start at the current position and advance it, which is how
    // DrawText finds where the text ended.
    if (dc) dc->SetTextAlign(H[horizontal & 3] | V[vertical & 3] | gdi::TA_UPDATECP);
}

// The size is in world units: 40 font units wide at a text scale of 1250 gives 40 x 12500 =
// 500000.
SurfaceTextSize clsGdiSurface::MeasureText(const char* text) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !text) return {};
    UseFont(true);
    // Spacing left over from an earlier DrawText would be counted in the extent.
    dc->SetTextCharacterExtra(0);
    dc->SetTextJustification(0, 0);
    const gdi::Size size = dc->GetTextExtentPoint(text);
    const double f = TextFactor(m_fTextScale);
    return {size.cx * f, size.cy * f};
}

clsFontMetrics clsGdiSurface::GetTextMetrics() {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc) return {};
    UseFont(true);
    gdi::TextMetric tm;
    if (!dc->GetTextMetrics(tm)) return {};
    return ScaledFontMetrics(tm, TextFactor(m_fTextScale));
}

// Widths are in units of the measuring font, to be multiplied by factor. The array must hold last
// - first + 1 entries; when a width call fails it is left unwritten.
void clsGdiSurface::GetCharWidths(std::int16_t* widths, std::int32_t first, std::int32_t last, double* factor) {
    if (factor) *factor = TextFactor(m_fTextScale);
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !widths || first < 0 || last < first) return;
    UseFont(true);
    gdi::TextMetric tm;
    dc->GetTextMetrics(tm);
    const std::size_t n = static_cast<std::size_t>(last - first + 1);
    if (tm.tmPitchAndFamily & gdi::TMPF_TRUETYPE) {
        std::vector<gdi::ABC> abc(n);
        if (!dc->GetCharABCWidths(static_cast<unsigned>(first), static_cast<unsigned>(last), abc.data())) return;
        // The advance is the sum of all three parts. The outer two may be negative and the middle
        // one is unsigned, so it is cast first to keep the sum signed.
        for (std::size_t i = 0; i < n; ++i)
            widths[i] = static_cast<std::int16_t>(abc[i].abcA + static_cast<std::int32_t>(abc[i].abcB) + abc[i].abcC);
    } else {
        std::vector<int> w(n);
        if (!dc->GetCharWidth(static_cast<unsigned>(first), static_cast<unsigned>(last), w.data())) return;
        for (std::size_t i = 0; i < n; ++i) widths[i] = static_cast<std::int16_t>(w[i]);
    }
}

void clsGdiSurface::DrawText(clsDPoint* end, const char* text, const clsDPoint& at, double spacing) {
    // Set before any return, so text that is not drawn ends where it starts.
    if (end) *end = at;
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !text) return;
    // Too small to read: no device call at all.
    const double deviceHeight = std::abs(m_Font.height * (GetPixelSizeY() * (WorldScale() * m_fTextScale)));
    if (deviceHeight < m_nGreekThreshold) return;
    clsDPoint position = at;
    if (m_nAlignV == 2) {
        // Baseline-aligned text centred on the point: down by half the ascent, across the
        // text direction.
        const double ascent = GetTextMetrics().ascent;
        // The text's direction is the transform's turn plus the font's own. For level text the
        // sine is 0 and the cosine 1, so the point moves straight down by half the ascent.
        const double direction =
            BinaryAngleToRadians(BinaryAngleOfVector(*this)) + m_nEscapement / 50.0 * M_PI / 180.0;
        position.x += std::sin(direction) * ascent / 2;
        position.y -= std::cos(direction) * ascent / 2;
    }
    // Has to follow the centring above, because GetTextMetrics selects the measuring font.
    UseFont(false);
    const clsLPoint p = ToDevicePoint(position);
    dc->MoveToEx(p.x, p.y);
    const int mode = GetDrawMode();
    const gdi::Colour colour = dc->GetTextColor();
    // Text output ignores the raster operation, so the black and white modes are imitated through
    // the text colour, which is put back at the end.
    if (mode == 8) dc->SetTextColor(0);
    if (mode == 9) dc->SetTextColor(0xFFFFFF);
    const int oldBk = dc->SetBkMode(gdi::TRANSPARENT);
    m_nLastExtra = m_nLastJustify = 0;
    const std::string_view s(text);
    if (spacing != 0 && !s.empty()) {
        // Spacing is the extra length for the whole string, here in device pixels.
        const std::int32_t e = static_cast<std::int32_t>(spacing * WorldScale());
        // Characters, not bytes: continuation bytes of UTF-8 are not counted.
        const std::int32_t n = static_cast<std::int32_t>(
            std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        // The extra is shared among the characters and half of the rest goes to the spaces. For
        // "ab cd" with 12 pixels: (12 + 1) / 5 = 2 each, 2 remain, and one space gets (2 + 1) / 2
        // = 1.
        m_nLastExtra = (e + n / 4) / n;
        const std::int32_t r = e - m_nLastExtra * n;
        const std::int32_t k = static_cast<std::int32_t>(std::count(s.begin(), s.end(), ' '));
        if (r > 0 && k > 0) m_nLastJustify = (r + k) / 2;
        dc->SetTextCharacterExtra(m_nLastExtra);
        dc->SetTextJustification(m_nLastJustify, m_nLastJustify ? k : 0);
    } else {
        // Clears what an earlier string with spacing left in the context.
        dc->SetTextCharacterExtra(0);
        dc->SetTextJustification(0, 0);
    }
    gdi::PointL before;
    dc->GetCurrentPositionEx(&before);
    dc->ExtTextOut(before.x, before.y, 0, nullptr, s, nullptr);
    gdi::PointL after;
    dc->GetCurrentPositionEx(&after);
    dc->SetBkMode(oldBk);
    if (mode == 8 || mode == 9) dc->SetTextColor(colour);
    if (end) {
        // The end comes from the position GDI arrived at, so it includes the spacing; the inverse
        // transform brings it back to world units.
        clsDPoint device(after.x, after.y), world;
        InverseTransformPoints(&device, &world, 1);
        *end = world;
    }
}

// Enlarges about the centre of the original place: width 10 at magnification 3 becomes 30 and
// starts 10 further left. A magnification below 2 copies pixel for pixel.
void clsGdiSurface::BlitMagnified(std::intptr_t destination, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, std::intptr_t source, std::int32_t sourceX,
                                  std::int32_t sourceY, std::uint32_t rop, std::int32_t magnification) {
    gdi::DeviceContext* to = gdi::DeviceContext::fromHandle(destination);
    const gdi::DeviceContext* from = gdi::DeviceContext::fromHandle(source);
    if (!to || !from) return;
    if (magnification >= 2) {
        const std::int32_t w = magnification * width, h = magnification * height;
        to->StretchBlt(x - (w - width) / 2, y - (h - height) / 2, w, h, from, sourceX, sourceY, width, height, rop);
    } else {
        to->BitBlt(x, y, width, height, from, sourceX, sourceY, rop);
    }
}

// The point is in device units, and the bitmap's rectangle gives its offset from that point.
void clsGdiSurface::DrawBitmap(const clsBitmapTriple& bitmap, const clsLPoint& at, std::int32_t magnification) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !bitmap.GetBitmap()) return;
    const auto memory = gdi::DeviceContext::memory(dc);
    const std::intptr_t old = memory->SelectObject(bitmap.GetBitmap());
    const clsLRect r = bitmap.GetRect();
    BlitMagnified(m_hDC, at.x + r.Left(), at.y + r.Top(), r.Width(), r.Height(), memory->handle(), 0, 0,
                  gdi::SRCCOPY, magnification);
    ++m_nBlits;
    // The bitmap belongs to the triple and can be selected in just one context at a time, so it is
    // released before the memory context goes.
    memory->SelectObject(old);
}

void clsGdiSurface::DrawRaster(clsRaster& raster, const Rectangle&, const Rectangle& query, std::uint32_t tint) {
    // Cleared before the first return, so that a call that draws nothing also reports nothing.
    m_nLastRasterScale = 0;
    m_nLastRasterTiles = 0;
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || raster.GetImageHeight() <= 0) return;
    Rectangle bounds;
    raster.GetBounds(&bounds);
    WorldRectToDevice(&bounds);
    // Device pixels per image pixel of each set: the coarsest set not above one pixel a
    // pixel, else full resolution.
    std::int32_t scale = 1;
    // With an image 1000 pixels high shown 200 high, sets 1, 4 and 8 give ratios 0.2, 0.8 and 1.6,
    // and set 4 is taken. If every ratio is above 1, scale stays 1.
    double best = -1.0;
    for (const std::int32_t set : raster.GetScaleList()) {
        if (set <= 0) continue;
        const double ratio = std::abs(bounds.Height()) / (static_cast<double>(raster.GetImageHeight()) / set);
        if (ratio <= 1.0 && ratio > best) {
            best = ratio;
            scale = set;
        }
    }
    m_nLastRasterScale = scale;
    const int oldMode = dc->SetStretchBltMode(gdi::COLORONCOLOR);
    std::unique_ptr<gdi::DeviceContext> memory;
    for (clsRasterTile* tile : raster.GetTileList()) {
        if (tile->GetScaleFactor() != scale) continue;
        Rectangle rect = raster.GetTileRect(tile);
        // Compared in world units, before the rectangle is mapped to the device. Tiles outside the
        // query are not even locked.
        if (!rect.Overlaps(query)) continue;
        // Past this point the loop body has no early exit, so a locked tile reaches the unlock
        // below even when its picture cannot be read.
        if (!raster.LockTile(tile)) continue;
        gdi::Dib dib;
        if (tile->HasImage() && gdi::readPackedDib(tile->GetPackedImage(), dib)) {
            // The tint goes on a copy of the table, so the tile keeps its own.
            if (dib.header.biBitCount == 1 && !dib.colours.empty()) dib.colours[0] = tint;
            const std::intptr_t bitmap = gdi::CreateDIBitmap(dib, false);
            if (bitmap) {
                // One memory context, made for the first tile that needs it, serves them all.
                if (!memory) memory = gdi::DeviceContext::memory(dc);
                WorldRectToDevice(&rect);
                const std::intptr_t old = memory->SelectObject(bitmap);
                const int w = static_cast<int>(std::ceil(rect.Width())), h = static_cast<int>(std::ceil(rect.Height()));
                // A bitmap stored from the top down has a negative height in its header, so the
                // size is taken without its sign.
                dc->StretchBlt(static_cast<int>(std::floor(rect.MinX())), static_cast<int>(std::floor(rect.MinY())), w, h,
                               memory.get(), 0, 0, dib.header.biWidth, std::abs(dib.header.biHeight), gdi::SRCCOPY);
                // The bitmap must be out of the memory context before it can be deleted.
                memory->SelectObject(old);
                gdi::DeleteObject(bitmap);
                ++m_nLastRasterTiles;
            }
        }
        raster.UnlockTile(tile);
    }
    dc->SetStretchBltMode(oldMode);
}

// Draws a bitmap with the background showing through its mask. Draw modes 8 and 9 give a black or
// white silhouette instead, so even an opaque bitmap takes the mask path in them.
void clsGdiSurface::DrawMaskedBitmap(const clsBitmapTriple& bitmap, const clsLPoint& at, std::int32_t magnification) {
    auto* dc = static_cast<gdi::DeviceContext*>(Context());
    if (!dc || !bitmap.GetBitmap()) return;
    const int mode = GetDrawMode();
    if (mode != 8 && mode != 9 && bitmap.IsOpaque()) {
        DrawBitmap(bitmap, at, magnification);
        return;
    }
    const clsLRect r = bitmap.GetRect();
    const std::int32_t x = at.x + r.Left(), y = at.y + r.Top();
    const auto memory = gdi::DeviceContext::memory(dc);
    // Monochrome sources draw black and white as they are.
    const gdi::Colour text = dc->SetTextColor(0);
    const gdi::Colour back = dc->SetBkColor(0xFFFFFF);
    const auto copy = [&](std::intptr_t picture, std::uint32_t rop) {
        // A triple may lack one of its pictures; that step is then skipped.
        if (!picture) return;
        const std::intptr_t old = memory->SelectObject(picture);
        BlitMagnified(m_hDC, x, y, r.Width(), r.Height(), memory->handle(), 0, 0, rop, magnification);
        ++m_nBlits;
        memory->SelectObject(old);
    };
    if (mode == 8) {
        // ANDing with the mask blackens the pixels where the mask is black and keeps those where
        // it is white.
        copy(bitmap.GetMask(), gdi::SRCAND);
    } else if (mode == 9) {
        // ORing with the inverse mask turns its white pixels white and keeps the rest.
        copy(bitmap.GetInverseMask(), gdi::SRCPAINT);
    } else {
        // The order matters. Where the mask is black, AND clears the pixel and the second XOR
        // leaves the picture; where it is white, the two XORs cancel out. With background 0xC and
        // picture 0xA the first step gives 0x6, which ends as 0xA or 0xC.
        copy(bitmap.GetBitmap(), gdi::SRCINVERT);
        copy(bitmap.GetMask(), gdi::SRCAND);
        copy(bitmap.GetBitmap(), gdi::SRCINVERT);
    }
    dc->SetTextColor(text);
    dc->SetBkColor(back);
}

// Draws at normal size and without masks. A null array draws nothing, whatever the count.
void clsGdiSurface::DrawBitmapAtPoints(const clsBitmapTriple& bitmap, const SurfaceDevicePoint* points,
                                       std::int32_t count) {
    for (std::int32_t i = 0; points && i < count; ++i) DrawBitmap(bitmap, clsLPoint(points[i].x, points[i].y, 0), 1);
}
