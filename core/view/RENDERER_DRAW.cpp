// The built-in drawing of the object kinds, of symbol shapes, node bitmaps and node marks,
// of markers and points of interest, and of the tap stack.
#include "core/view/RENDERER.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PREGION.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/RASTER.h"
#include "core/view/BMPFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/CREGION.h"
#include "core/view/FMAP.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/GEORECT_ARC.h"
#include "orbel/LINE.h"
#include "platform/gdi/dc.h"

namespace {

namespace gdi = platform::gdi;

// Brush and pen both take this grey when no greeking pattern is set, so the box comes out as one
// even patch. The three colour bytes are equal, so their order does not matter.
constexpr std::uint32_t GREEKING_GREY = 0xC0C0C0;
constexpr std::int16_t NULL_PEN_STYLE = 15;
// Points of interest take part in every band of their markup word.
constexpr std::int32_t EVERY_BAND = 0x1FFFFFF;
// The area test's key for the areas without a record of their own.
constexpr std::int32_t NO_AREA = 0x7FFFFFFF;
// The element property a shape element draws with when the symbol's own gives no colour.
constexpr std::int32_t ELEMENT_PROPERTY_INDEX = 6;
// The surface's draw modes that bitmap shapes treat apart.
// Arrowheads in device units, so that they keep their size on the screen; closer ends than
// two lengths turn them round to point inwards from outside.
constexpr double ARROW_LENGTH = 9.0;
// Together with the length of 9 this opens a head 8 units across. DrawDimension turns both figures
// into map units before it rotates the head to the line.
constexpr double ARROW_HALF_WIDTH = 4.0;
// The node bitmap of a network dimension's nodes.
constexpr std::int32_t NETWORK_NODE_BITMAP = 4;
// The tap stack's node bitmap numbers count from this system bitmap.
constexpr std::int32_t TAP_BITMAPS = 4;

// Ring point counts of the multi-ring fills; more rings take an array of their own.
constexpr std::int32_t SHARED_RING_COUNTS = 32;
// RingCounts fills this from the front on every call, so a pointer it returned is good only until
// the next call. The fills in this file use the counts at once and keep none of them.
std::int32_t g_RingCounts[SHARED_RING_COUNTS];

const clsBitmapTriple* TableEntry(const clsBitmapTriple* const* table, std::int32_t count, std::int32_t index) {
    // Bitmap numbers come from display properties and need not fit the table. A missing table, a
    // number out of range and an empty slot all give null, so callers test the result before
    // drawing.
    return table && index >= 0 && index < count ? table[index] : nullptr;
}

// The point lists write their device points as pairs of 32-bit words, the layout the
// surface's device calls take.
SurfaceDevicePoint* AsDevicePoints(clsDPoint* buffer) { return reinterpret_cast<SurfaceDevicePoint*>(buffer); }

clsLPoint AsLPoint(const SurfaceDevicePoint& p) { return clsLPoint(p.x, p.y, 0); }

// The fast conversion switch set for the conversions of one scope, put back after them.
class FastConversion {
public:
    // The value found is saved rather than assumed to be 0, so scopes can nest and each one puts
    // back what it met. The destructor restores it on early returns too.
    FastConversion() : m_nSaved(FastDrawingSwitch) { FastDrawingSwitch = 1; }
    ~FastConversion() { FastDrawingSwitch = m_nSaved; }
    // A copy would write the saved value back a second time, perhaps while another scope still
    // needs the switch on.
    FastConversion(const FastConversion&) = delete;
    FastConversion& operator=(const FastConversion&) = delete;

private:
    std::uint8_t m_nSaved;
};

// A closed area of fill style 0 is outlined in black while OutlinePolygons is set.
bool OutlinedInBlack(const clsProperty& property, bool closed) {
    // All three conditions must hold. Open lines and areas with another fill style keep the
    // property's own colour.
    return closed && OutlinePolygons && property.GetFillStyle() == 0;
}

// The ring counts of a polygon for a fill of n points, and their number: counts that would
// read past the points are cut short and rings left without points dropped, so a damaged
// ring table cannot overrun the buffer.
std::int32_t* RingCounts(const clsNTPolygon& polygon, std::int32_t n, std::vector<std::int32_t>& own,
                         std::int32_t* rings) {
    const std::int32_t table = polygon.GetRingCount();
    std::int32_t* counts = g_RingCounts;
    if (table > SHARED_RING_COUNTS) {
        // The vector belongs to the caller, because the returned pointer has to outlive this call.
        // No more rings are written than the table has, so this size is enough.
        own.assign(static_cast<std::size_t>(table), 0);
        counts = own.data();
    }
    std::int32_t total = 0;
    *rings = 0;
    for (std::int32_t r = 0; r < table; ++r) {
        // With n = 7 and rings of 4, 5 and 3 points, the first keeps 4, the second is cut to the 3
        // that are left, and the third gets 0 and is dropped. The result is two rings whose counts
        // add up to 7. A negative count is also raised to 0 and dropped.
        const std::int32_t c = std::clamp(polygon.GetRing(r).count, 0, std::max(n - total, 0));
        if (c == 0) continue;
        counts[(*rings)++] = c;
        total += c;
    }
    return counts;
}

// The bitmaps of a display property at converted points: near-node at the first (then left
// out), far-node at the last (likewise), node bitmaps at the rest.
void DrawEndAndNodeBitmaps(clsGdiSurface& surface, const SurfaceDevicePoint* points, std::int32_t n,
                           const clsProperty& property, const clsBitmapTriple* const* table, std::int32_t count) {
    if (!points || n <= 0) return;
    std::int32_t first = 0;
    std::int32_t last = n - 1;
    // Code 0 means no bitmap. With n = 5 and all three codes set, the near bitmap goes to point 0,
    // the far one to point 4 and the node bitmap to points 1 to 3. A code without a table entry
    // draws nothing but still takes its end point out of the run.
    if (const std::int32_t k = property.GetNearNodeBitmap()) {
        if (const clsBitmapTriple* bitmap = TableEntry(table, count, k))
            surface.DrawMaskedBitmap(*bitmap, AsLPoint(points[first]), 1);
        ++first;
    }
    // With a single point and a near-node bitmap, first is already 1 and last is 0, so the far
    // bitmap does not land on top of the near one.
    if (const std::int32_t k = property.GetFarNodeBitmap(); k && last >= first) {
        if (const clsBitmapTriple* bitmap = TableEntry(table, count, k))
            surface.DrawMaskedBitmap(*bitmap, AsLPoint(points[last]), 1);
        --last;
    }
    if (const std::int32_t k = property.GetNodeBitmap(); k && last >= first) {
        if (const clsBitmapTriple* bitmap = TableEntry(table, count, k))
            surface.DrawBitmapAtPoints(*bitmap, points + first, last - first + 1);
    }
}

bool HasAnyNodeBitmap(const clsProperty& property) {
    // Lets DrawNodeBitmaps skip converting the points when there would be nothing to draw at them.
    return property.GetNodeBitmap() || property.GetNearNodeBitmap() || property.GetFarNodeBitmap();
}

// The font of a text: its face from the document's font map, its size in the surface's
// units scaled and truncated when asked, its angle turned by more degrees.
SurfaceFontDescription FontOf(const clsText& text, clsCoreDoc* document, double scale, double turn) {
    SurfaceFontDescription font;
    const clsFontMap* map = document ? document->GetFontMap() : nullptr;
    font.face = map ? map->GetFontName(text.GetFontCode()) : text.GetFontName();
    // The size is rounded to a whole number first and scaled afterwards. A size that rounds to 13
    // gives 6 at scale 0.5, since 6.5 is truncated towards zero. Scale 1.0 takes the rounded size
    // unchanged.
    const long size = std::lround(text.GetFontSize() / FONT_SIZE_SCALE);
    font.height = scale == 1.0 ? static_cast<std::int32_t>(size) : static_cast<std::int32_t>(std::trunc(size * scale));
    font.angle = BinaryAngleToDegrees(text.GetAngle()) + turn;
    font.weight = text.GetFontWeight();
    font.italic = text.GetFontItalic() ? 1 : 0;
    font.underline = text.IsUnderline() ? 1 : 0;
    font.strikeOut = text.IsStrikeout() ? 1 : 0;
    return font;
}

}  // namespace

clsPointList* clsMapRenderer::PointListOf(const clsDrawnObject& object) {
    // The drawing methods take a list that is not const, so constness is cast away here. The
    // geometry pointer is followed without a test: the object must have one.
    return const_cast<clsPointList*>(object.GetGeometry()->GetList());
}

void clsMapRenderer::SetPlainPen(const clsProperty& property) {
    // Uses just the line style, thickness and colour of the property. The surface is not tested
    // here, so each caller must have made sure there is one.
    m_pSurface->SetPen(static_cast<std::int16_t>(property.GetLineStyleOnly()), property.GetLineThickness(),
                       property.GetColor());
}

Rectangle clsMapRenderer::GrownClipInMap(double grow) const {
    Rectangle clip;
    m_pSurface->GetClipRect(&clip);
    // The clip is grown while still in device units, so the margin stays the same width on the
    // screen at every map scale. Growing it after the conversion would make it a map distance.
    clip.Inflate(grow, grow);
    return DeviceRectToMap(clip);
}

// ---- Conversions between map and device units ----
// The surface when there is one; before a run (extents asked outside it) the view's transform.

clsDPoint clsMapRenderer::MapToDevice(const clsDPoint& point) const {
    // With neither a surface nor a view transform the result is a default point, so callers get a
    // value but not a position.
    if (m_pSurface) return m_pSurface->TransformPoint(point);
    clsDPoint device;
    if (m_pViewTransform) m_pViewTransform->WorldToDevice(&device, point);
    return device;
}

clsDPoint clsMapRenderer::DeviceToMap(const clsDPoint& point) const {
    if (m_pSurface) {
        clsDPoint world;
        m_pSurface->InverseTransformPoints(&point, &world, 1);
        return world;
    }
    clsDPoint world;
    if (m_pViewTransform) m_pViewTransform->DeviceToWorld(&world, point);
    return world;
}

Rectangle clsMapRenderer::DeviceRectToMap(const Rectangle& device) const {
    // All four corners are converted, not two opposite ones: under a turned view the outermost x
    // and y can lie at different corners, and a diagonal pair would give too small a rectangle.
    const clsDPoint corners[4] = {DeviceToMap(clsDPoint(device.MinX(), device.MinY())),
                                  DeviceToMap(clsDPoint(device.MaxX(), device.MinY())),
                                  DeviceToMap(clsDPoint(device.MaxX(), device.MaxY())),
                                  DeviceToMap(clsDPoint(device.MinX(), device.MaxY()))};
    Rectangle r(corners, 4);
    r.Normalize();
    return r;
}

void clsMapRenderer::ApplyOutlinePen(const clsProperty& property, bool closed) {
    if (!OutlinedInBlack(property, closed)) {
        ApplyPen(property);
        return;
    }
    // The colour is changed on a copy, so the caller's property, which may serve many objects,
    // keeps its own. Style and thickness still come from it.
    clsProperty black(property);
    black.SetColor(0);
    ApplyPen(black);
}

// ---- Point lists, polylines, polygons and arcs ----

void clsMapRenderer::DrawPointList(clsPointList* list, const clsProperty* property,
                                   const clsBitmapTriple* const* bitmaps, std::int32_t bitmapCount) {
    if (!m_pSurface || !list || !property) return;
    const bool closed = list->IsClosed();
    // Brush and outline pen are set once, before the passes below, and both passes draw with them.
    // An open list needs no brush, since it is drawn as a polyline.
    if (closed) ApplyBrush(*property);
    ApplyOutlinePen(*property, closed);
    // Many points at a large scale: the fast path would cost more than it saves.
    const bool big = list->GetCount() > MaxFastDrawPoints && GetContext().GetScale() <= MinFastDrawScale;
    const auto pass = [&](bool fast) {
        std::int32_t n = 0;
        if (fast) {
            FastConversion switched;
            n = list->ToDevicePoints(*m_pSurface, &m_pPoints, &m_nPointCapacity, m_nCoordinateLimit);
        } else {
            // The conversion is handed the address of the shared buffer and of its capacity, so it
            // can replace the buffer. A pointer into the buffer must therefore be taken after this
            // call, as is done below, and not kept from before it.
            n = list->ToDevicePoints(*m_pSurface, &m_pPoints, &m_nPointCapacity, m_nCoordinateLimit);
        }
        if (n <= 0) return;
        const SurfaceDevicePoint* points = AsDevicePoints(m_pPoints);
        if (closed)
            m_pSurface->FillDevicePolygon(points, n, true);
        else
            m_pSurface->DrawDevicePolyline(points, n, false);
        DrawEndAndNodeBitmaps(*m_pSurface, points, n, *property, bitmaps, bitmapCount);
    };
    // Mode 0 gives the plain pass alone and mode 1 the fast pass alone. Any other mode runs both,
    // the plain one first and the fast one over it. A list counted as big gets only the plain
    // pass, whatever the mode.
    if (RendererFastDrawingMode != 1 || big) pass(false);
    if (RendererFastDrawingMode != 0 && !big) pass(true);
    // Kept out of the passes so that the marks appear once even when both run, and left to the end
    // because drawing a mark's shape can change the pen, the brush and the text colour.
    DrawNodeMarks(list, property);
}

void clsMapRenderer::DrawPolylineObject(clsDrawnObject* object, const clsProperty* property) {
    if (!object) return;
    DrawPointList(PointListOf(*object), property, m_pSystemBitmaps, m_nSystemBitmaps);
}

void clsMapRenderer::DrawNTPolygon(clsNTPolygon* polygon, const clsProperty* property) {
    if (!m_pSurface || !polygon || !property) return;
    ApplyBrush(*property);
    ApplyOutlinePen(*property, true);
    std::int32_t n = 0;
    {
        // The inner block ends the fast switch as soon as the points are converted, so the drawing
        // below runs with the value that was set before.
        FastConversion switched;
        n = polygon->ToDevicePoints(*m_pSurface, &m_pPoints, &m_nPointCapacity, m_nCoordinateLimit);
    }
    if (n <= 0) return;
    const SurfaceDevicePoint* points = AsDevicePoints(m_pPoints);
    std::vector<std::int32_t> own;
    std::int32_t rings = 0;
    const std::int32_t* counts = RingCounts(*polygon, n, own, &rings);
    // The points of all rings lie one after another in the buffer, and the counts tell where each
    // ring ends. They go out in one call so that the rings are filled as one figure; filled one by
    // one, an inner ring would be painted like an outer one.
    if (rings > 0) m_pSurface->FillDevicePolyPolygon(points, counts, rings);
    DrawEndAndNodeBitmaps(*m_pSurface, points, n, *property, m_pSystemBitmaps, m_nSystemBitmaps);
    DrawNodeMarks(PointListOf(*polygon), property);
}

void clsMapRenderer::DrawArcObject(clsCircularArc* arc, const clsProperty* property) {
    if (!m_pSurface || !arc || !property) return;
    ApplyPen(*property);
    ApplyBrush(*property);
    std::int32_t n = 0;
    {
        FastConversion switched;
        // These points serve only the end and node bitmaps. The curve itself is drawn below from
        // its centre and radius, so it appears even when no points come back.
        n = arc->ToDevicePoints(*m_pSurface, &m_pPoints, &m_nPointCapacity, m_nCoordinateLimit);
    }
    const clsDPoint centre = arc->GetCentre();
    if (arc->IsCircle()) {
        m_pSurface->FillCircle(centre, arc->GetRadius());
    } else {
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        // Unsigned arithmetic lets start plus sweep wrap round: a start of 0xF0000000 with a sweep
        // of 0x20000000 ends at 0x10000000. With signed values an overflow would be undefined.
        const auto from = static_cast<std::uint32_t>(start);
        m_pSurface->DrawArc(centre, arc->GetRadius(), from, from + sweep);
    }
    if (n > 0)
        DrawEndAndNodeBitmaps(*m_pSurface, AsDevicePoints(m_pPoints), n, *property, m_pSystemBitmaps, m_nSystemBitmaps);
    // The centre gets the node bitmap in addition to the points along the curve, which were
    // handled just above.
    if (property->GetNodeBitmap()) {
        if (const clsBitmapTriple* bitmap = SystemBitmap(property->GetNodeBitmap()))
            m_pSurface->DrawMaskedBitmap(*bitmap, m_pSurface->ToDevicePoint(centre), 1);
    }
}

void clsMapRenderer::DrawNodeBitmaps(clsDrawnObject* object, const clsProperty* property) {
    if (!m_pSurface || !object || !property || !HasAnyNodeBitmap(*property)) return;
    // A count of 0 or less needs no test here, since DrawEndAndNodeBitmaps returns at once for it.
    const std::int32_t n = object->ToDevicePoints(*m_pSurface, &m_pPoints, &m_nPointCapacity, m_nCoordinateLimit);
    DrawEndAndNodeBitmaps(*m_pSurface, AsDevicePoints(m_pPoints), n, *property, m_pSystemBitmaps, m_nSystemBitmaps);
}

void clsMapRenderer::DrawNodeMarks(clsPointList* list, const clsProperty* property) {
    if (!m_pSurface || !list || !property || !property->HasNodeMarks() || !m_pNodeMarkShapes) return;
    // The shorter of the two sets the limit, so neither points beyond the mark array nor marks
    // beyond the last point are looked up.
    const std::int32_t n = std::min(list->GetCount(), property->GetNodeMarkArraySize());
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t mark = property->GetNodeMark(i);
        // Mark 0 means the node has none, so slot 0 of the shape table is not drawn from here.
        // Marks past the table and empty slots are passed over without ending the loop.
        if (mark == 0 || mark >= m_nNodeMarkShapes || !m_pNodeMarkShapes[mark]) continue;
        clsDPoint point;
        if (list->GetPoint(i, &point) != PL_DONE) continue;
        // Without a property the mark's elements draw with their own properties, so marks do not
        // take on the colour of the line they sit on.
        RenderShape(m_pNodeMarkShapes[mark], point, 1.0, 0, nullptr);
    }
}

// ---- Text ----

void clsMapRenderer::DrawTextObject(clsText* text, const clsProperty* property) {
    if (!m_pSurface || !text || !property) return;
    const std::int32_t n = text->ToDevicePoints(*m_pSurface, &m_pPoints, &m_nPointCapacity, m_nCoordinateLimit);
    const SurfaceDevicePoint* points = AsDevicePoints(m_pPoints);
    const std::uint32_t colour = property->GetColor();
    // Point 0 stands apart from the box, whose corners are points 1 to 4. With fewer than five
    // points there is no box to measure, and the text is drawn in full.
    if (n >= 5) {
        // The box's right edge is the text's height on the device.
        const std::int64_t dx = points[3].x - points[2].x;
        const std::int64_t dy = points[3].y - points[2].y;
        const std::int64_t threshold = m_nGreekingThreshold;
        // Squares are compared, in 64 bits, which needs no root and leaves room for large
        // products. With a threshold of 4, an edge of (2, 3) gives 13 against 16 and is greeked;
        // an edge of (0, 4) gives 16 and is drawn as text.
        if (dx * dx + dy * dy < threshold * threshold) {
            // With greeking off, text this small is left out altogether. Both ways out of this
            // branch also skip the node bitmap at the end of the method.
            if (!EnableGreeking) return;
            if (!m_pGreekingPattern) {
                m_pSurface->SetBrush(GREEKING_GREY, 0, nullptr, rgbTransparent, rgbTransparent);
                m_pSurface->SetPen(SURFACE_PEN_SOLID, 0, GREEKING_GREY);
            } else {
                // With a pattern the box takes the text's own colour instead of the fixed grey.
                const clsBitmapTriple* patterns[2] = {nullptr, m_pGreekingPattern};
                m_pSurface->SetBrush(colour, 1, patterns, colour, rgbTransparent);
                m_pSurface->SetPen(NULL_PEN_STYLE, 0, colour);
            }
            m_pSurface->FillDevicePolygon(points + 1, 4, true);
            return;
        }
    }
    m_pSurface->SetFont(FontOf(*text, GetDocument(), 1.0, 0.0));
    m_pSurface->SetTextAlignment(text->GetVAlignment(), text->GetHAlignment());
    m_pSurface->SetTextColour(colour);
    clsDPoint anchor;
    text->GetInsertionPoint(&anchor);
    const std::string& string = text->GetText();
    // The value passed on is the total for the whole string: 12 characters with a spacing of 0.5
    // give 6.
    const double spacing = static_cast<double>(CountTextCharacters(string)) * text->GetCharacterSpacing();
    m_pSurface->DrawText(nullptr, string.c_str(), anchor, spacing);
    if (property->GetNodeBitmap()) {
        // The property's node bitmap code only decides whether a bitmap is drawn. Which one is
        // fixed: system bitmap 0, at the insertion point.
        if (const clsBitmapTriple* bitmap = SystemBitmap(0))
            m_pSurface->DrawMaskedBitmap(*bitmap, m_pSurface->ToDevicePoint(anchor), 1);
    }
}

// ---- Symbols and shapes ----

void clsMapRenderer::DrawSymbol(clsSymbol* symbol, const clsProperty* property) {
    // A null property is allowed, and RenderShape passes one on for node marks and markers: the
    // shape's elements then draw with their own properties.
    if (!m_pSurface || !symbol) return;
    clsShape* shape = symbol->GetShape();
    // A property with a colour draws the whole symbol, its outline when it has no shape too.
    if (property && property->IsColourOpaque()) {
        SetPlainPen(*property);
        m_pSurface->SetTextColour(property->GetColor());
        ApplyBrush(*property);
    }
    clsDPoint at;
    symbol->GetPosition(&at);
    if (!shape) {
        m_pSurface->DrawRectangle(GetSymbolExtent(symbol));
    } else {
        clsTransform transform = symbol->GetPlacingTransform();
        // Factors of 1 or less leave the placing as it is. The enlargement is multiplied onto a
        // local transform, so the symbol itself is not changed.
        if (m_nSymbolSizeFactor > 1)
            transform.Multiply(clsTransform(m_nSymbolSizeFactor, m_nSymbolSizeFactor, 0, at));
        DrawShape(symbol, property, transform);
    }
    if (property && property->GetNodeBitmap()) {
        // A scaleable shape is marked with bitmap 0; any other shape, and a symbol without one,
        // with bitmap 1.
        if (const clsBitmapTriple* bitmap = SystemBitmap(shape && shape->IsScaleable() ? 0 : 1))
            m_pSurface->DrawMaskedBitmap(*bitmap, m_pSurface->ToDevicePoint(at), 1);
    }
}

void clsMapRenderer::DrawShape(clsSymbol* symbol, const clsProperty* property, const clsTransform& transform) {
    if (!symbol) return;
    DrawShapeOf(symbol->GetShape(), symbol, property, transform, 0);
}

void clsMapRenderer::DrawShapeOf(clsShape* shape, clsSymbol* symbol, const clsProperty* property,
                                 const clsTransform& transform, std::int32_t depth) {
    // Shapes that place one another in a ring would never end.
    if (!m_pSurface || !shape || depth > SHAPE_NESTING_LIMIT) return;
    switch (shape->GetClassID()) {
    case CLASSID_VECTOR_SHAPE:
    case CLASSID_TEMPLATE_SHAPE: {
        const clsFeatureList* elements = shape->GetFeatureList();
        if (!elements) return;
        // When this holds, DrawSymbol has already set pen, brush and text colour, and every
        // element draws with them. Otherwise each element sets its own, and one without a property
        // of its own keeps whatever the element before it, or the caller, left set.
        const bool ownColour = property && property->IsColourOpaque();
        for (std::int32_t i = 0; i < elements->GetCount(); ++i) {
            clsDrawnObject* element = nullptr;
            if (elements->GetAt(i, &element) != 0 || !element) continue;
            if (!ownColour) {
                if (const clsProperty* own = element->GetOwnProperty(ELEMENT_PROPERTY_INDEX)) {
                    SetPlainPen(*own);
                    m_pSurface->SetTextColour(own->GetColor());
                    ApplyBrush(*own);
                }
            }
            DrawShapeElement(element, property, transform, depth);
        }
        return;
    }
    case CLASSID_BITMAP_SHAPE: {
        const clsBitmapTriple* bitmap = static_cast<clsBitmapShape*>(shape)->GetBitmap();
        const std::int32_t mode = m_pSurface->GetDrawMode();
        if (mode == SURFACE_DRAW_NOT) {
            // In this mode a box over the shape's extent takes the place of the bitmap. It is
            // drawn on the device context directly, so the extent has to be turned from map into
            // device units first.
            auto* dc = gdi::DeviceContext::fromHandle(m_pSurface->GetDC());
            if (!dc) return;
            Rectangle device = ShapeExtent(symbol, shape);
            m_pSurface->WorldRectToDevice(&device);
            // SelectObject returns the object it replaces. Both old handles are kept and selected
            // again after the box, because the surface goes on drawing with the same context.
            const gdi::Handle brush = dc->SelectObject(gdi::GetStockObject(gdi::BLACK_BRUSH));
            const gdi::Handle pen = dc->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
            dc->Rectangle(static_cast<int>(device.MinX()), static_cast<int>(device.MinY()),
                          static_cast<int>(device.MaxX()), static_cast<int>(device.MaxY()));
            dc->SelectObject(pen);
            dc->SelectObject(brush);
        } else if (mode == SURFACE_DRAW_BLACK || mode == SURFACE_DRAW_WHITE) {
            m_pSurface->FillRectColour(ShapeExtent(symbol, shape), m_pSurface->GetBackgroundColour());
        } else if (bitmap) {
            const Rectangle bounds = shape->GetBounds();
            // Only the position comes from the transform: the corner with the lowest x and y is
            // placed by it, and the size depends on the bitmap factor alone.
            const clsDPoint origin = transform.TransformPoint(clsDPoint(bounds.MinX(), bounds.MinY()));
            m_pSurface->DrawMaskedBitmap(*bitmap, m_pSurface->ToDevicePoint(origin), m_nBitmapFactor);
        }
        return;
    }
    case CLASSID_PROXY_SHAPE: {
        // The choice is copied out: a proxy among the chosen shapes chooses into the same list.
        std::unique_ptr<clsList> made;
        clsList* list = m_pProxyShapes.get();
        // Without a kept list the proxy hands back a new one, which the local pointer owns and
        // deletes on leaving. With a kept list the choice is written into that list, and nothing
        // is freed here.
        if (!list) made.reset(list = static_cast<clsProxyShape*>(shape)->ChooseShape(nullptr));
        else static_cast<clsProxyShape*>(shape)->ChooseShape(list);
        if (!list) return;
        std::vector<clsShape*> chosen;
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
            clsShape* one = nullptr;
            if (list->GetAt(i, &one) == 0 && one) chosen.push_back(one);
        }
        // Each level of proxies adds one to the depth, as each nested symbol does, so a ring made
        // of both kinds still reaches the limit.
        for (clsShape* one : chosen) DrawShapeOf(one, symbol, property, transform, depth + 1);
        return;
    }
    default:
        return;
    }
}

void clsMapRenderer::DrawShapeElement(clsDrawnObject* element, const clsProperty* property,
                                      const clsTransform& transform, std::int32_t depth) {
    // The first kind that matches decides how the element is drawn; an element of none of these
    // kinds draws nothing. Element and surface are used untested, so they must be checked before
    // the call, as DrawShapeOf does.
    if (element->IsKindOf(CLASSID_TEXT)) {
        auto* text = static_cast<clsText*>(element);
        double sx = 1.0, sy = 1.0;
        BinaryAngle turn = 0;
        transform.GetScaleRotation(&sx, &sy, &turn);
        // The text takes its height and angle from the placing as well as its position, so it
        // grows and turns with the symbol.
        m_pSurface->SetFont(FontOf(*text, GetDocument(), transform.GetScale(), BinaryAngleToDegrees(turn)));
        m_pSurface->SetTextAlignment(text->GetVAlignment(), text->GetHAlignment());
        clsDPoint anchor;
        text->GetInsertionPoint(&anchor);
        m_pSurface->DrawText(nullptr, text->GetText().c_str(), transform.TransformPoint(anchor), 0.0);
    } else if (element->IsKindOf(CLASSID_SYMBOL)) {
        auto* inner = static_cast<clsSymbol*>(element);
        clsTransform placed = inner->GetPlacingTransform();
        // The order matters: the inner symbol is first placed within its shape, and the result is
        // then placed on the map. The other way round, the outer scale and turn would not act on
        // the inner symbol's offset.
        placed.Multiply(transform);
        DrawShapeOf(inner->GetShape(), inner, property, placed, depth + 1);
    } else if (element->IsKindOf(CLASSID_CIRCULAR_ARC)) {
        auto* arc = static_cast<clsCircularArc*>(element);
        clsDPoint centre = arc->GetCentre();
        double radius = arc->GetRadius();
        if (arc->IsCircle()) {
            m_pSurface->FillCircle(transform.TransformPoint(centre), radius * transform.GetScale());
            return;
        }
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        // Centre, radius and start are local copies that are changed in place. The element keeps
        // its own values, which the next symbol with the same shape needs.
        TransformArc(&centre, &radius, &start, sweep, transform);
        const auto from = static_cast<std::uint32_t>(start);
        m_pSurface->DrawArc(centre, radius, from, from + sweep);
    } else if (element->IsKindOf(CLASSID_NT_POLYGON)) {
        auto* polygon = static_cast<clsNTPolygon*>(element);
        // The points are copied out because the transform then works in place. Applied to the
        // element's own points, it would move the shape further with every symbol drawn.
        const std::int32_t n = element->CopyPointsOut(&m_pPoints, &m_nPointCapacity);
        if (n <= 0) return;
        transform.TransformPointsInPlace(m_pPoints, n);
        std::vector<std::int32_t> own;
        std::int32_t rings = 0;
        const std::int32_t* counts = RingCounts(*polygon, n, own, &rings);
        if (rings > 0) m_pSurface->FillPolyPolygon(m_pPoints, counts, rings);
    } else if (element->IsKindOf(CLASSID_POLYLINE)) {
        const std::int32_t n = element->CopyPointsOut(&m_pPoints, &m_nPointCapacity);
        if (n <= 0) return;
        transform.TransformPointsInPlace(m_pPoints, n);
        if (element->IsClosed())
            m_pSurface->FillPolygon(m_pPoints, n, true);
        else
            m_pSurface->DrawPolyline(m_pPoints, n, false);
    }
}

void clsMapRenderer::RenderShape(clsShape* shape, const clsDPoint& at, double scale, BinaryAngle angle,
                                 const clsProperty* property) {
    if (!m_pSurface || !shape) return;
    // A bitmap shape goes straight to the given point. Scale, angle and property have no effect on
    // it; its size follows the bitmap factor.
    if (shape->GetClassID() == CLASSID_BITMAP_SHAPE) {
        m_pSurface->SetTextColour(0);
        if (const clsBitmapTriple* bitmap = static_cast<clsBitmapShape*>(shape)->GetBitmap())
            m_pSurface->DrawMaskedBitmap(*bitmap, m_pSurface->ToDevicePoint(at), m_nBitmapFactor);
        return;
    }
    // A symbol of the moment carries the shape, the scale and the angle; it holds the shape
    // only while it draws.
    clsSymbol temporary(0, at, shape, scale, scale, angle);
    DrawSymbol(&temporary, property);
}

Rectangle clsMapRenderer::GetSymbolExtent(clsSymbol* symbol) {
    if (!symbol) return Rectangle();
    return ShapeExtent(symbol, symbol->GetShape());
}

// The shape is passed separately because a proxy may have chosen one other than the symbol's own.
// The symbol is used without a test, so it must not be null.
Rectangle clsMapRenderer::ShapeExtent(clsSymbol* symbol, clsShape* shape) {
    clsDPoint at;
    symbol->GetPosition(&at);
    if (!shape) {
        const clsDPoint device = MapToDevice(at);
        // A symbol without a shape gets a box of two device units each way around its position:
        // device point (100, 50) gives 99 to 101 by 49 to 51. It is visible at any scale for that
        // reason.
        return DeviceRectToMap(Rectangle(device.x - 1, device.y - 1, 2, 2));
    }
    if (shape->GetClassID() == CLASSID_BITMAP_SHAPE) {
        const clsDPoint device = MapToDevice(at);
        const Rectangle pixels = shape->GetBounds();
        // The bounds of a bitmap shape are in pixels, so they are added to the device position and
        // converted back. Bounds from -8 to 8 at device x 100 span 92 to 108. The extent in map
        // units therefore changes with the scale and cannot be stored.
        return DeviceRectToMap(Rectangle(pixels.MinX() + device.x, pixels.MinY() + device.y, pixels.Width(),
                                         pixels.Height()));
    }
    Rectangle bounds;
    symbol->GetBounds(&bounds);
    return bounds;
}

// ---- Rasters and dimensions ----

void clsMapRenderer::DrawRasterObject(clsRaster* raster, const clsProperty* property) {
    if (!m_pSurface || !raster || !property) return;
    if (raster == m_pExcludedRaster || !property->IsVisible()) return;
    const std::int32_t scale = GetContext().GetScale();
    // A limit of 0 is open, and the limits themselves still draw. With a lowest of 1000 and a
    // highest of 0, scale 999 is left out while 1000 and 50000 are drawn. A scale that is not
    // positive skips the test.
    if (scale > 0) {
        const std::int32_t lowest = property->GetMinScale();
        const std::int32_t highest = property->GetMaxScale();
        if ((lowest != 0 && scale < lowest) || (highest != 0 && scale > highest)) return;
    }
    Rectangle bounds;
    raster->GetBounds(&bounds);
    const Rectangle query = GetRect();
    if (!query.Overlaps(bounds)) return;
    // An option of -1 stands for the property's colour; any other value is the colour itself.
    const std::int32_t own = raster->GetColourOption();
    const std::uint32_t tint = own == -1 ? property->GetColor() : static_cast<std::uint32_t>(own);
    m_pSurface->DrawRaster(*raster, bounds, query, tint);
}

void clsMapRenderer::DrawDimension(clsDrawnObject* object, const clsProperty* property) {
    if (!m_pSurface || !object || !property || !object->IsKindOf(CLASSID_DIMENSION)) return;
    auto* dimension = static_cast<clsDimension*>(object);
    Rectangle bounds;
    dimension->GetBounds(&bounds);
    // A dimension wholly in view is drawn as it is; any other segment by segment, clipped.
    const bool inside = GetRect().Encloses(bounds);
    const auto line = [&](const clsDPoint* points, std::int32_t n, bool closed) {
        if (inside)
            m_pSurface->DrawPolyline(points, n, closed);
        else
            DrawRingOutline(points, n, closed);
    };
    const std::uint32_t colour = property->GetColor();
    // The grid is drawn first and sets pens of its own, so the dimension's pen must be applied
    // after this block. The outline appears only if this branch is entered, and then for any
    // extent setting other than 0.
    if (dimension->HasGrid() || dimension->GetGridExtentVisible() == 1) {
        m_pSurface->SetPen(SURFACE_PEN_DOT, 0, colour);
        if (clsList* lines = dimension->GetGridLines()) {
            for (std::int32_t i = 0; i < lines->GetCount(); ++i) {
                clsSegment segment;
                if (lines->GetAt(i, &segment) != 0) continue;
                const clsDPoint ends[2] = {segment.GetStart(), segment.GetEnd()};
                line(ends, 2, false);
            }
        }
        if (dimension->GetGridExtentVisible() != 0) {
            m_pSurface->SetPen(SURFACE_PEN_SOLID, 0, colour);
            clsDPoint corners[4];
            dimension->GetGridOutline(corners);
            line(corners, 4, true);
        }
    }
    ApplyPen(*property);
    m_pSurface->SetBrush(colour, 0, m_pFillPatterns, rgbTransparent, rgbTransparent);
    const std::int32_t n = dimension->CopyPointsOut(&m_pPoints, &m_nPointCapacity);
    if (n >= 2) {
        const clsDPoint first = m_pPoints[0], second = m_pPoints[1];
        const clsDPoint beforeLast = m_pPoints[n - 2], last = m_pPoints[n - 1];
        const clsDPoint d0 = MapToDevice(first), d1 = MapToDevice(second);
        // Two lengths are 18 device units, so a first segment of 15 or exactly 18 turns the heads
        // and one of 19 does not. The distance is measured on the device, so the same dimension
        // can change when the view is zoomed. Heads are turned only for the plain dimension class.
        const bool turned = dimension->GetClassID() == CLASSID_DIMENSION &&
                            std::hypot(d1.x - d0.x, d1.y - d0.y) <= 2 * ARROW_LENGTH;
        // The map position of the device's zero point. Subtracting it from a converted head point
        // leaves just the offset in map units, which can then be rotated and added to the tip.
        const clsDPoint origin = ViewDeviceToMap(clsDPoint(0, 0));
        // The head's device points in map units, turned to the line from a to b, at the point.
        const auto head = [&](const double (*shape)[2], std::int32_t count, const clsDPoint& a, const clsDPoint& b,
                              const clsDPoint& at, clsDPoint* out) {
            // Half a turn is added for turned heads, which mirrors the head through its tip while
            // the tip stays on the dimension's end.
            const double direction = std::atan2(b.y - a.y, b.x - a.x) + (turned ? M_PI : 0.0);
            const double c = std::cos(direction), s = std::sin(direction);
            for (std::int32_t k = 0; k < count; ++k) {
                const clsDPoint m = ViewDeviceToMap(clsDPoint(shape[k][0], shape[k][1]));
                const double x = m.x - origin.x, y = m.y - origin.y;
                out[k] = clsDPoint(at.x + x * c - y * s, at.y + x * s + y * c);
            }
        };
        // The tip is the middle point, at zero, and the arms reach 9 units along the direction of
        // the line. The head therefore lies over the line and points away from it. END has its
        // arms at -9 for the same effect at the other end.
        static constexpr double START[3][2] = {
            {ARROW_LENGTH, ARROW_HALF_WIDTH}, {0, 0}, {ARROW_LENGTH, -ARROW_HALF_WIDTH}};
        static constexpr double END[4][2] = {{-ARROW_LENGTH, ARROW_HALF_WIDTH},
                                             {0, 0},
                                             {-ARROW_LENGTH, -ARROW_HALF_WIDTH},
                                             {-ARROW_LENGTH, ARROW_HALF_WIDTH}};
        clsDPoint startHead[3], endHead[4];
        head(START, 3, first, second, first, startHead);
        head(END, 4, beforeLast, last, last, endHead);
        line(startHead, 3, false);
        m_pSurface->FillPolygon(endHead, 3, false);
        // The heads left the buffer as it was: the line's points are still there.
        line(m_pPoints, n, false);
    } else if (n == 1) {
        line(m_pPoints, 1, false);
    }
    if (dimension->GetClassID() == CLASSID_NETWORK_DIMENSION) {
        const clsBitmapTriple* bitmap = SystemBitmap(NETWORK_NODE_BITMAP);
        if (!bitmap) return;
        for (const clsDimensionJunction& node : static_cast<clsNetworkDimension*>(dimension)->GetJunctions()) {
            clsDPoint point;
            // A junction without an object, or whose vertex gives no point, is passed over and the
            // rest are still marked.
            if (node.object && node.object->GetPoint(node.vertex, &point) == 0)
                m_pSurface->DrawMaskedBitmap(*bitmap, m_pSurface->ToDevicePoint(point), 1);
        }
    }
}

clsDPoint clsMapRenderer::ViewDeviceToMap(const clsDPoint& device) const {
    // The view's transform comes first here even while a surface is set, the reverse of
    // DeviceToMap, which serves as the fallback.
    if (!m_pViewTransform) return DeviceToMap(device);
    clsDPoint world;
    m_pViewTransform->DeviceToWorld(&world, device);
    return world;
}

// ---- Regions and clipped outlines ----

void clsMapRenderer::DrawRegion(clsPolyRegion* region, const clsProperty* property) {
    if (!m_pSurface || !region || region->IsEmpty() || !property) return;
    // Filled rings are cut at this rectangle. Since it reaches 10 device units past the clip, the
    // edges made by cutting fall where they do not show.
    const Rectangle visible = GrownClipInMap(10);
    const Rectangle bounds = region->GetBounds();
    if (!visible.Overlaps(bounds)) return;
    const bool clipped = !visible.Encloses(bounds);
    ApplyBrush(*property);
    ApplyPen(*property);
    const std::int32_t rings = region->GetRingCount();
    // Without a fill only the edges matter, so each ring is drawn edge by edge, clipped to the
    // query rectangle. No false edges arise along the border that way.
    if (!property->IsFilled()) {
        for (std::int32_t r = 0; r < rings; ++r) {
            PointRun ring;
            if (region->GetRing(&ring, r)) DrawRingOutline(ring.points, ring.count, true);
        }
        return;
    }
    std::size_t room = 0;
    for (std::int32_t r = 0; r < rings; ++r) {
        PointRun ring;
        // The 10 spare points per ring allow for corners that clipping adds. This is only a
        // reservation to avoid regrowth; the vector still grows if a ring needs more.
        if (region->GetRing(&ring, r)) room += static_cast<std::size_t>(std::max(ring.count, 0) + 10);
    }
    std::vector<SurfaceDevicePoint> device;
    device.reserve(room);
    std::vector<std::int32_t> counts;
    // Handed to every clip call in turn, so the loop frees nothing and one release after it is
    // enough.
    PointRun cut{nullptr, 0};
    for (std::int32_t r = 0; r < rings; ++r) {
        PointRun ring;
        if (!region->GetRing(&ring, r)) continue;
        if (clipped) {
            ClipRingToRect(visible, ring, &cut);
            // The ring now borrows the array held by cut. Its points must be copied into the
            // device list before the next ring is clipped, and the loop below does that.
            ring = cut;
        }
        for (std::int32_t i = 0; i < ring.count; ++i) {
            std::int32_t xy[2];
            m_pSurface->ToShortPoint(ring.points[i], xy);
            device.push_back(SurfaceDevicePoint{xy[0], xy[1]});
        }
        counts.push_back(std::max(ring.count, 0));
    }
    FreePointArray(cut.points);
    if (!counts.empty())
        m_pSurface->FillDevicePolyPolygon(device.data(), counts.data(), static_cast<std::int32_t>(counts.size()));
}

void clsMapRenderer::DrawRingOutline(const clsDPoint* points, std::int32_t count, bool closed) {
    if (!m_pSurface || !points || count < 2) return;
    const Rectangle query = GetRect();
    // The ends are taken by value because clipping moves them to the rectangle's border; the
    // caller's points stay as they are. A segment wholly outside draws nothing.
    const auto segment = [&](clsDPoint a, clsDPoint b) {
        if (!query.ClipSegment(a, b)) return;
        const clsDPoint ends[2] = {a, b};
        m_pSurface->DrawPolyline(ends, 2, false);
    };
    // A closed ring of four points gives the edges 3-0, 3-2, 2-1 and 1-0. With only two points the
    // closing edge would run over the single segment a second time, so three are required.
    if (closed && count >= 3) segment(points[count - 1], points[0]);
    for (std::int32_t i = count - 1; i > 0; --i) segment(points[i], points[i - 1]);
}

// ---- Markers, points of interest and the tap stack ----

Rectangle clsMapRenderer::GetMarkerExtent(clsMarker* marker, const clsMarkerProperty* groups) {
    if (!marker) return Rectangle();
    clsShape* shape = marker->GetShape();
    // The mask keeps the index within 0 to 255, so the group table must have an entry for each of
    // those. The marker's own shape comes before its group's.
    if (!shape && groups) shape = groups[marker->GetGroup() & 0xFF].Shape;
    const clsDPoint at = marker->GetPosition();
    if (!shape) return Rectangle(at, 0, 0);
    // The cache holds for the same shape at the same scale and angle: any other would be
    // placed by a wrong extent.
    if (shape == m_pLastMarkerShape && marker->GetScale() == m_dLastMarkerScale &&
        marker->GetAngle() == m_nLastMarkerAngle) {
        Rectangle moved = m_LastMarkerExtent;
        // Only the position differs, so the kept extent is shifted by the distance between the
        // markers. An extent starting at x 95 for a marker at 100 starts at 125 for one at 130.
        moved.SetOrigin(moved.MinX() + at.x - m_LastMarkerPosition.x, moved.MinY() + at.y - m_LastMarkerPosition.y);
        return moved;
    }
    Rectangle extent;
    marker->GetExtent(extent, shape, m_pViewTransform);
    // Shape, scale and angle form the key, and extent and position the value. All five must be
    // stored together, or the next marker would be shifted from a position that does not belong to
    // the extent.
    m_pLastMarkerShape = shape;
    m_LastMarkerExtent = extent;
    m_LastMarkerPosition = at;
    m_dLastMarkerScale = marker->GetScale();
    m_nLastMarkerAngle = marker->GetAngle();
    return extent;
}

void clsMapRenderer::DrawMarkers(clsMarkerSearch* search, const clsMarkerProperty* groups) {
    if (!m_pSurface || !search) return;
    // With an area table that hides the areas it does not list, markers show only inside
    // the coverages of the listed areas that show.
    std::vector<const clsPolyRegion*> coverages;
    bool restricted = false;
    const clsSortedList* areas = GetContext().GetAreaPropertyList();
    if (areas && areas->GetCount() > 0 && TestArea(NO_AREA) == qryNoMatch) {
        restricted = true;
        clsCoreDoc* document = GetCurrentDoc();
        for (std::int32_t i = 0; document && i < areas->GetCount(); ++i) {
            clsAreaPropertyEntry entry;
            // The entry for unlisted areas has no area behind it and is skipped, as is any listed
            // area whose test is not a clear match.
            if (areas->GetAt(i, &entry) != 0 || entry.AreaID == NO_AREA || TestArea(entry.AreaID) != qryMatch) continue;
            if (clsArea* area = document->GetArea(entry.AreaID)) coverages.push_back(&area->GetCoverage());
        }
    }
    const auto allowed = [&](const clsDPoint& at) {
        if (!restricted) return true;
        // When the table restricts the markers but no listed area shows, there are no coverages
        // and this is false for every point, so no marker is drawn.
        return std::any_of(coverages.begin(), coverages.end(),
                           [&](const clsPolyRegion* coverage) { return coverage->ContainsPointInclusive(at); });
    };
    const Rectangle query = GetRect();
    // No masked group equals -1, so the first marker always has its group tested. After that the
    // result is reused for as long as the group stays the same, which pays off when markers arrive
    // ordered by group.
    std::int64_t previous = -1;
    bool passes = false;
    clsShape* groupShape = nullptr;
    clsMarker* marker = nullptr;
    while (search->Next(&marker) == 0) {
        if (!marker) continue;
        const std::uint32_t group = marker->GetGroup() & 0xFF;
        if (group != previous) {
            previous = group;
            passes = GetContext().TestMarkerProperty(static_cast<std::int16_t>(group), groups) == qryMatch;
            groupShape = groups ? groups[group].Shape : nullptr;
        }
        const bool interest = group == POI_GROUP;
        // Points of interest go on even when their group fails, since their markup bands are
        // updated below before the drawing is decided.
        if (!passes && !interest) continue;
        if (!query.Overlaps(GetMarkerExtent(marker, groups))) continue;
        if (interest && marker->GetClassID() == CLASSID_POINT_OF_INTEREST) {
            // Its bands count even when its group is not drawn.
            auto* point = static_cast<clsPointOfInterest*>(marker);
            point->SetMarkupFilter(UpdateMarkupBands(point->GetMarkupFilter(), EVERY_BAND, nullptr, point));
        }
        if (!passes) continue;
        const clsDPoint at = marker->GetPosition();
        if (!allowed(at)) continue;
        clsShape* shape = marker->GetShape();
        // If neither the marker nor its group has a shape, RenderShape returns without drawing.
        RenderShape(shape ? shape : groupShape, at, marker->GetScale(), marker->GetAngle(), nullptr);
    }
}

void clsMapRenderer::DrawTapStack(clsTapStack* stack) {
    if (!m_pSurface || !stack || stack->GetCount() == 0) return;
    const clsPointList* line = stack->GetLine();
    if (!line) return;
    const clsProperty& property = stack->GetDrawingProperty(GetPropertyFilter());
    m_pSurface->SetTextColour(0);
    // The table is moved up by four entries and its count lowered to match. With 20 system
    // bitmaps, code 1 picks system bitmap 5 and 16 entries remain. With four or fewer the table is
    // null and the count 0, so the line is drawn without bitmaps.
    const clsBitmapTriple* const* bitmaps = m_nSystemBitmaps > TAP_BITMAPS ? m_pSystemBitmaps + TAP_BITMAPS : nullptr;
    DrawPointList(const_cast<clsPointList*>(line), &property, bitmaps, std::max(m_nSystemBitmaps - TAP_BITMAPS, 0));
}
