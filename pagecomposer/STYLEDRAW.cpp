// Style rules and the figure painters.
#include "pagecomposer/STYLEDRAW.h"

#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace gdi = platform::gdi;

namespace pagecomposer {
namespace {

bool IsPattern(std::int32_t fill) { return fill == fsStipple || fill == fsBrindle; }
bool IsHatch(std::int32_t fill) { return fill >= fsHatchHoriz && fill <= fsHatchCrossDiag; }

// An 8 x 8 monochrome bitmap from its rows (16-bit rows, 1 = white = the background).
gdi::Handle MakePattern(const std::uint8_t (&rows)[8]) {
    std::uint8_t bits[16] = {};
    // Rows of a monochrome bitmap are padded to 16 bits, so row r goes to byte 2 * r and the odd
    // bytes stay zero: row 3 lands in bits[6].
    for (int r = 0; r < 8; ++r) bits[2 * r] = rows[r];
    return gdi::CreateBitmap(8, 8, 1, 1, bits);
}

// The hatch or pattern brush of the fill in the colour, with the pattern's foreground set.
gdi::Handle MakeFigureBrush(gdi::DeviceContext& dc, const GraphicStyle& style, gdi::Colour colour) {
    if (IsPattern(style.FillStyle)) {
        // GDI paints the 0 bits of a monochrome pattern in the context's text colour, so the
        // colour travels through the context and not through the brush. A hatch brush carries its
        // own.
        dc.SetTextColor(colour);
        return gdi::CreatePatternBrush(PatternBitmapOf(style));
    }
    return gdi::CreateHatchBrush(HatchIndexOf(style), colour);
}

// Paints one polygon with the brush, selected for that polygon only, aligned to the
// context's brush origin.
void PaintPolygon(DrawContext& context, gdi::Handle brush, const gdi::PointL* points, int count) {
    gdi::DeviceContext& dc = *context.dc;
    // The origin applies to the brush selected next, so it must be set before SelectObject.
    dc.SetBrushOrgEx(context.brushOriginX, context.brushOriginY);
    gdi::Handle old = dc.SelectObject(brush);
    dc.Polygon(points, count);
    dc.SelectObject(old);
}

// The open polyline, then the closing segment on its own when closed.
void DrawLines(gdi::DeviceContext& dc, const gdi::PointL* points, int count, bool closed) {
    dc.Polyline(points, count);
    if (closed && count > 1) {
        // For three points the polyline has drawn 0-1 and 1-2, and this adds 2-0. A single point
        // has no closing segment.
        const gdi::PointL closing[2] = {points[count - 1], points[0]};
        dc.Polygon(closing, 2);
    }
}

}  // namespace

bool HasLine(const GraphicStyle& style) { return style.LineColour != kNoColour && style.LineStyle != lsTransparent; }

bool IsFilled(const GraphicStyle& style) {
    if (style.FillStyle == fsTransparent) return false;
    if (style.ForeColour == kNoColour && style.BackColour == kNoColour) return false;
    // A solid fill is painted in BackColour, so ForeColour alone does not make it filled; a hatch
    // or pattern counts as filled with either colour present.
    return !(style.FillStyle == fsSolid && style.BackColour == kNoColour);
}

unsigned PenStyleOf(const GraphicStyle& style) {
    if (style.LineStyle >= lsSolidMin) return gdi::PS_SOLID;
    switch (style.LineStyle) {
        case lsDash: return gdi::PS_DASH;
        case lsDot: return gdi::PS_DOT;
        case lsDashDot: return gdi::PS_DASHDOT;
        case lsDashDotDot: return gdi::PS_DASHDOTDOT;
        default: return gdi::PS_NULL;
    }
}

// The subtraction needs the hatch styles in the same order as GDI's hatch indices. The 0 for other
// fills equals the index of fsHatchHoriz, so the result cannot tell whether the fill is a hatch.
int HatchIndexOf(const GraphicStyle& style) { return IsHatch(style.FillStyle) ? style.FillStyle - fsHatchHoriz : 0; }

gdi::Handle StippleBitmap() {
    static const std::uint8_t rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // Made on the first call and kept for the life of the process: callers share the handle and
    // must not delete it. Deleting a pattern brush leaves its bitmap alone.
    static const gdi::Handle bitmap = MakePattern(rows);
    return bitmap;
}

gdi::Handle BrindleBitmap() {
    static const std::uint8_t rows[8] = {0x88, 0x55, 0x22, 0x00, 0x88, 0x55, 0x22, 0x00};
    static const gdi::Handle bitmap = MakePattern(rows);
    return bitmap;
}

gdi::Handle PatternBitmapOf(const GraphicStyle& style) {
    return style.FillStyle == fsBrindle ? BrindleBitmap() : StippleBitmap();
}

void PaperToDevicePoints(const DrawContext& context, const clsDPoint* paper, gdi::PointL* device, int count) {
    constexpr std::int32_t kDeviceLimit = 1 << 26;
    for (int i = 0; i < count; ++i) context.paperToDevice.ToDevicePoint(paper[i], &device[i].x, &device[i].y, kDeviceLimit);
}

int DevicePenWidth(const GraphicStyle& style, const clsTransform& paperToDevice) {
    // With A and B as s times the cosine and sine of a rotation this gives s, so turning the
    // drawing does not change the pen's width.
    const double unitsPerMm = std::hypot(paperToDevice.A(), paperToDevice.B());
    const double width = PenWidthTenths(style) / 10.0 * unitsPerMm;
    // At 8 units per millimetre, 5 tenths give 4.0 and a width of 4; 1 tenth gives 0.8, cut to 0
    // and raised to 1. A width that is not finite or reaches 1e6 becomes 1 before the cast, which
    // is undefined for a value an int cannot hold.
    const int truncated = std::isfinite(width) && width < 1e6 ? static_cast<int>(width) : 1;
    return truncated == 0 ? 1 : truncated;
}

void FillFigure(DrawContext& context, const GraphicStyle& style, const gdi::PointL* points, std::int16_t count,
                bool closed) {
    if (!IsFilled(style) || !closed || !context.dc || count < 1) return;
    gdi::DeviceContext& dc = *context.dc;
    // Polygon also draws an outline with the selected pen; the null pen leaves that to
    // StrokeFigure.
    gdi::Handle oldPen = dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    if (style.FillStyle == fsSolid) {
        gdi::Handle brush = gdi::CreateSolidBrush(style.BackColour);
        PaintPolygon(context, brush, points, count);
        gdi::DeleteObject(brush);
    } else {
        const bool clearBack = style.BackColour == kNoColour;
        if (clearBack) {
            dc.SetBkMode(gdi::TRANSPARENT);
        } else {
            dc.SetBkMode(gdi::OPAQUE);
            dc.SetBkColor(style.BackColour);
        }
        gdi::Handle brush = MakeFigureBrush(dc, style, style.ForeColour);
        if (clearBack && IsPattern(style.FillStyle)) {
            // A pattern brush paints its 1 bits whatever the mode: without a background
            // they are left as they are.
            dc.SetBrushOrgEx(context.brushOriginX, context.brushOriginY);
            const int counts[1] = {count};
            dc.fillTransparentPattern(points, counts, 1, brush, style.ForeColour);
        } else {
            PaintPolygon(context, brush, points, count);
        }
        gdi::DeleteObject(brush);
    }
    dc.SelectObject(oldPen);
}

void StrokeFigure(DrawContext& context, const GraphicStyle& style, const gdi::PointL* points, std::int16_t count,
                  bool closed) {
    if (!HasLine(style) || !context.dc || count < 1) return;
    gdi::DeviceContext& dc = *context.dc;
    gdi::Handle pen = gdi::CreatePen(PenStyleOf(style), DevicePenWidth(style, context.paperToDevice), style.LineColour);
    gdi::Handle oldPen = dc.SelectObject(pen);
    gdi::Handle oldBrush = dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
    DrawLines(dc, points, count, closed);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    gdi::DeleteObject(pen);
}

void ShadowFigure(DrawContext& context, const GraphicStyle& style, const gdi::PointL* points, std::int16_t count,
                  bool closed) {
    if (!HasShadow(style) || !(HasLine(style) || IsFilled(style)) || !context.dc || count < 1) return;
    gdi::DeviceContext& dc = *context.dc;
    gdi::Handle pen =
        gdi::CreatePen(PenStyleOf(style), DevicePenWidth(style, context.paperToDevice), style.ShadowColour);
    // Without a line the null pen is needed: the pen just made has the shadow colour and may be
    // solid even when the figure has no line colour.
    gdi::Handle oldPen = dc.SelectObject(HasLine(style) ? pen : gdi::GetStockObject(gdi::NULL_PEN));
    // A background colour makes the figure cover its whole area, so a hatch on a background casts
    // a solid shadow; without one the next branch repeats the hatch or pattern in the shadow
    // colour.
    if (closed && style.FillStyle != fsTransparent && style.BackColour != kNoColour) {
        gdi::Handle brush = gdi::CreateSolidBrush(style.ShadowColour);
        PaintPolygon(context, brush, points, count);
        gdi::DeleteObject(brush);
    } else if (closed && (IsHatch(style.FillStyle) || IsPattern(style.FillStyle)) && style.ForeColour != kNoColour) {
        dc.SetBkMode(gdi::TRANSPARENT);
        gdi::Handle brush = MakeFigureBrush(dc, style, style.ShadowColour);
        if (IsPattern(style.FillStyle)) {
            dc.SetBrushOrgEx(context.brushOriginX, context.brushOriginY);
            const int counts[1] = {count};
            dc.fillTransparentPattern(points, counts, 1, brush, style.ShadowColour);
        } else {
            PaintPolygon(context, brush, points, count);
        }
        gdi::DeleteObject(brush);
    } else {
        // An open figure, or one without a fill to cast, shadows its outline alone; with no line
        // either, the null pen leaves nothing drawn.
        gdi::Handle oldBrush = dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
        DrawLines(dc, points, count, closed);
        dc.SelectObject(oldBrush);
    }
    dc.SelectObject(oldPen);
    gdi::DeleteObject(pen);
}

}  // namespace pagecomposer
