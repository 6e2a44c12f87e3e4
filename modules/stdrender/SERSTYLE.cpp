/*
 * Reads three kinds of renderer style from sections of a structured file and draws them with GDI
 * pens, brushes and fonts. ReadStyleSection picks a reader by the section's type, and MakeStyle
 * returns a filled style holding one reference, or null when reading fails. When drawing, a style
 * fetches the device context from the renderer and casts the untyped draw data to a line or text
 * state, so a style must get the kind of data its method expects. Without a context it draws
 * nothing and still answers S_OK. Multi-band lines take the longest path: each band may be offset
 * from the line, then its segments are laid along it as a repeating pattern.
 */
#include "modules/stdrender/SERSTYLE.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/objects/POLYLINE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/sys/sys.h"

namespace stdrender {

namespace {

using renderkit::ElementItem;
using renderkit::IsKeyword;
using renderkit::KeywordOf;
using renderkit::Truncated;
using structread::IStructuredFileReader;

// ---- Reading ----

// Item 0 of the line of items the reader stands on, which must carry a keyword.
bool PropertyItem(IStructuredFileReader* reader, clsNamedValue* item) {
    return ElementItem(reader, 0, item) && KeywordOf(*item);
}

// Looks at the name of a nested section before its body is read, so that a section of another kind
// is refused instead of being read as a segment or band.
bool NestedHeaderIs(IStructuredFileReader* reader, const char* keyword) {
    clsNamedValue head;
    return ElementItem(reader, 0, &head) && IsKeyword(head, keyword);
}

// The callback answers true only when a known keyword's value was read; a nested section, an item
// without keyword or an unknown keyword gives false. A keyword that does not occur leaves its
// field as the constructor set it, and a repeated one overwrites the earlier value.
bool ReadThickLine(IStructuredFileReader* reader, clsThickLineStyle& style) {
    return renderkit::ReadSectionBody(reader, [&](std::int32_t kind) {
        clsNamedValue item;
        if (kind != structread::etKeyValArray || !PropertyItem(reader, &item)) return false;
        if (IsKeyword(item, "LINECOLOR")) return renderkit::ReadColour(item, &style.m_LineColor);
        if (IsKeyword(item, "LINETHICKNESS")) return renderkit::ReadReal(item, &style.m_dLineThickness);
        if (IsKeyword(item, "EDGECOLOR")) return renderkit::ReadColour(item, &style.m_EdgeColor);
        if (IsKeyword(item, "EDGETHICKNESS")) return renderkit::ReadReal(item, &style.m_dEdgeThickness);
        return false;
    });
}

bool ReadBoxedText(IStructuredFileReader* reader, clsBoxedTextStyle& style) {
    return renderkit::ReadSectionBody(reader, [&](std::int32_t kind) {
        clsNamedValue item;
        if (kind != structread::etKeyValArray || !PropertyItem(reader, &item)) return false;
        if (IsKeyword(item, "TEXTCOLOR")) return renderkit::ReadColour(item, &style.m_TextColor);
        if (IsKeyword(item, "BACKGROUNDCOLOR")) return renderkit::ReadColour(item, &style.m_BackgroundColor);
        if (IsKeyword(item, "BORDERCOLOR")) return renderkit::ReadColour(item, &style.m_BorderColor);
        return false;
    });
}

// The sign of LENGTH is not checked here. A length of zero or less is accepted and handled at
// drawing time, where the segment takes up no room in the pattern.
bool ReadSegment(IStructuredFileReader* reader, clsBandSegment& segment) {
    return renderkit::ReadSectionBody(reader, [&](std::int32_t kind) {
        clsNamedValue item;
        if (kind != structread::etKeyValArray || !PropertyItem(reader, &item)) return false;
        if (IsKeyword(item, "COLOR")) return renderkit::ReadColour(item, &segment.colour);
        if (IsKeyword(item, "THICKNESS")) return renderkit::ReadReal(item, &segment.thickness);
        if (IsKeyword(item, "LENGTH")) return renderkit::ReadReal(item, &segment.length);
        if (IsKeyword(item, "TEXTCOLOR")) return renderkit::ReadColour(item, &segment.textColour);
        if (IsKeyword(item, "TEXT")) return renderkit::ReadText(item, &segment.text);
        return false;
    });
}

bool ReadBand(IStructuredFileReader* reader, clsBand& band) {
    return renderkit::ReadSectionBody(reader, [&](std::int32_t kind) {
        if (kind == structread::etSubSection) {
            // The limit is tested before the segment is read, and a segment joins the band only
            // once it has been read whole. A band may also end up with no segments, in which case
            // DrawBand draws nothing.
            if (!NestedHeaderIs(reader, "SEGMENT") || band.segments.size() >= MAX_SEGMENTS) return false;
            clsBandSegment segment;
            if (!ReadSegment(reader, segment)) return false;
            band.segments.push_back(std::move(segment));
            return true;
        }
        clsNamedValue item;
        if (!PropertyItem(reader, &item)) return false;
        if (IsKeyword(item, "OFFSET")) return renderkit::ReadReal(item, &band.offset);
        return false;
    });
}

bool ReadMultiBand(IStructuredFileReader* reader, clsMultiBandStyle& style) {
    return renderkit::ReadSectionBody(reader, [&](std::int32_t kind) {
        // The body holds nothing but bands.
        if (kind != structread::etSubSection || !NestedHeaderIs(reader, "BAND")) return false;
        // Bands keep the order of the file, which is also the order of drawing: a later band goes
        // on top of an earlier one.
        if (style.m_Bands.size() >= MAX_BANDS) return false;
        clsBand band;
        if (!ReadBand(reader, band)) return false;
        style.m_Bands.push_back(std::move(band));
        return true;
    });
}

// The reference is taken before reading, so a failed read can give the style up through Release
// like any other owner. On success that same reference passes to the caller. Running out of memory
// also ends in null, as the allocation does not throw.
template <class T, class F>
clsRendererStyle* MakeStyle(IStructuredFileReader* reader, F read) {
    auto* style = new (std::nothrow) T;
    if (!style) return nullptr;
    style->AddRef();
    if (!read(reader, *style)) {
        style->Release();
        return nullptr;
    }
    return style;
}

// ---- Drawing ----

const clsPolylineRenderState& PolylineOf(const clsStyleDraw& draw) {
    // The draw data carries no type that could be checked here, so this may be called only from
    // the methods that draw lines.
    return *reinterpret_cast<const clsPolylineRenderState*>(draw.data);
}

// Relies on PointL being two 32-bit integers, x then y, so that the coordinate pairs can be handed
// to GDI without a copy.
const gdi::PointL* PointsOf(const std::int32_t* xy) { return reinterpret_cast<const gdi::PointL*>(xy); }

gdi::LogFont LogFontOf(const clsRenderLogFont& font) {
    gdi::LogFont lf;
    lf.lfHeight = font.lfHeight;
    lf.lfWidth = font.lfWidth;
    lf.lfEscapement = font.lfEscapement;
    lf.lfOrientation = font.lfOrientation;
    lf.lfWeight = font.lfWeight;
    lf.lfItalic = font.lfItalic;
    lf.lfUnderline = font.lfUnderline;
    lf.lfStrikeOut = font.lfStrikeOut;
    lf.lfCharSet = font.lfCharSet;
    lf.lfOutPrecision = font.lfOutPrecision;
    lf.lfClipPrecision = font.lfClipPrecision;
    lf.lfQuality = font.lfQuality;
    lf.lfPitchAndFamily = font.lfPitchAndFamily;
    // The length is bounded by the array, so a face name that fills it without a terminating zero
    // is not read beyond its end.
    lf.lfFaceName.assign(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
    return lf;
}

// One polyline, and its closing edge when closed, with a new solid pen.
void DrawWithPen(gdi::DeviceContext& dc, const clsPolylineRenderState& line, int width, gdi::Colour colour) {
    const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, width, colour);
    // If no pen could be made, old stays 0 and the line is drawn with whatever pen the context
    // already holds.
    const gdi::Handle old = pen ? dc.SelectObject(pen) : 0;
    const gdi::PointL* points = PointsOf(line.devicePoints);
    if (line.count > 0 && points) {
        dc.Polyline(points, line.count);
        if (line.closed) {
            // Polyline neither uses nor moves the current position, so it has to be set to the
            // last point before LineTo can draw the closing edge.
            dc.MoveToEx(points[line.count - 1].x, points[line.count - 1].y);
            dc.LineTo(points[0].x, points[0].y);
        }
    }
    // The earlier pen goes back first, so that the context no longer holds the new one when it is
    // deleted.
    if (old) dc.SelectObject(old);
    if (pen) gdi::DeleteObject(pen);
}

// Rounded to the nearest 32-bit integer, halves away from zero.
std::int32_t RoundedLong(double value) {
    const double limit = 2147483647.0;
    // NaN is taken out first because clamp would let it through. The clamp then keeps the
    // conversion defined: 2147483648.0 becomes 2147483647 instead of overflowing.
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(value), -limit - 1.0, limit));
}

struct DevicePoint {
    double x = 0.0;
    double y = 0.0;
};

// The segment's text along one piece from s0 to s1 of an edge of unit direction (dx, dy).
void WritePieceText(gdi::DeviceContext& dc, const gdi::LogFont& fontTemplate, const clsBandSegment& segment,
                    DevicePoint s0, DevicePoint s1, double dx, double dy) {
    // The direction in half turns, brought into the range above -1 up to 1. The end at -1 must be
    // left out, because scaling it by -2147483648 would give 2147483648, one more than a 32-bit
    // integer holds.
    double a = -std::atan2(dy, dx) / M_PI;
    if (a <= -1.0) a += 2.0;
    if (a > 1.0) a -= 2.0;
    const std::int32_t A = RoundedLong(a * -2147483648.0);
    // Converts the scaled angle to tenths of a degree. An edge straight down the device has a =
    // -0.5, so A is 1073741824 and the escapement -900; an edge to the right gives 0.
    const std::int32_t escapement = Truncated(-static_cast<double>(A) * -180.0 / -2147483648.0 * 10.0);
    gdi::LogFont lf = fontTemplate;
    lf.lfEscapement = escapement;
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    if (!font) return;
    const gdi::Handle oldFont = dc.SelectObject(font);
    const gdi::Size extent = dc.GetTextExtentPoint(segment.text);
    // The text is measured with the turned font selected and written only if the piece is more
    // than 10 units longer: a text 40 wide needs a piece longer than 50. Shorter pieces stay
    // without text.
    if (std::hypot(s1.x - s0.x, s1.y - s0.y) > extent.cx + 10.0) {
        const std::int32_t x0 = Truncated(std::min(s0.x, s1.x));
        const std::int32_t y0 = Truncated(std::min(s0.y, s1.y));
        const std::int32_t w = Truncated(std::max(s0.x, s1.x) - x0);
        const std::int32_t h = Truncated(std::max(s0.y, s1.y) - y0);
        gdi::TextMetric metric;
        dc.GetTextMetrics(metric);
        // Takes a quarter turn off the angle to get the direction from the line to the top of the
        // text. For an edge to the right, theta is -pi/2 and the text starts half its height above
        // the line, which centres it on the line. The subtraction is unsigned because with A at
        // -2147483648 a signed one would overflow.
        const auto turned = static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - 0x40000000u);
        const double theta = turned * M_PI / 2147483648.0;
        const std::int32_t x = x0 + w / 2 + Truncated(std::cos(theta) * metric.tmHeight * 0.5);
        const std::int32_t y = y0 + h / 2 + Truncated(std::sin(theta) * metric.tmHeight * 0.5);
        dc.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
        dc.SetTextColor(segment.textColour);
        dc.ExtTextOut(x, y, 0, nullptr, segment.text, nullptr);
        // DrawBand goes on with LineTo from the current position, so it is set to the end of this
        // piece.
        dc.MoveToEx(Truncated(s1.x), Truncated(s1.y));
    }
    if (oldFont) dc.SelectObject(oldFont);
    gdi::DeleteObject(font);
}

// The pattern can move along the polyline: some segment has a length, and the pieces it
// would take stay within bounds.
bool BandAdvances(const clsBand& band, const std::int32_t* xy, std::int32_t count, bool closed) {
    double pattern = 0.0;
    for (const clsBandSegment& s : band.segments)
        if (s.length > 0.0 && std::isfinite(s.length)) pattern += s.length;
    if (!(pattern > 0.0)) return false;
    double total = 0.0;
    // A closed line has one edge more, from the last point back to the first, which the remainder
    // below provides. With a single open point there are no edges.
    const std::int32_t edges = closed ? count : count - 1;
    for (std::int32_t e = 0; e < edges; ++e) {
        const std::int32_t from = e;
        const std::int32_t to = (e + 1) % count;
        total += std::hypot(static_cast<double>(xy[2 * to]) - xy[2 * from],
                            static_cast<double>(xy[2 * to + 1]) - xy[2 * from + 1]);
    }
    // Every edge may also pass over the segments of no length once.
    const double pieces = (total / pattern + 1.0 + edges) * static_cast<double>(band.segments.size());
    return pieces <= MAX_BAND_PIECES;
}

// Walks a point along the line, drawing a piece up to the end of the current segment or the next
// vertex, whichever comes first. What is left of a segment carries over the vertex, so the pattern
// does not start again at corners.
void DrawBand(gdi::DeviceContext& dc, const gdi::LogFont& fontTemplate, const clsBand& band,
              const std::int32_t* xy, std::int32_t count, bool closed) {
    if (band.segments.empty() || count < 1) return;
    const gdi::Handle originalPen = dc.GetCurrentObject(gdi::OBJ_PEN);
    gdi::Handle pen = 0;
    std::size_t current = 0;
    double remaining = 0.0;
    // Changes to another segment: its pen is selected before the previous one is deleted, and
    // remaining starts again at the segment's full length.
    const auto takeSegment = [&](std::size_t index) {
        const clsBandSegment& s = band.segments[index];
        const gdi::Handle made = gdi::CreatePen(gdi::PS_SOLID, Truncated(s.thickness), s.colour);
        if (made) dc.SelectObject(made);
        if (pen) gdi::DeleteObject(pen);
        pen = made;
        current = index;
        // A negative length moves nothing: the walk never goes backwards.
        remaining = s.length > 0.0 ? s.length : 0.0;
    };

    if (!BandAdvances(band, xy, count, closed)) {
        // No way forward: the polyline whole in the first segment's colour.
        takeSegment(0);
        if (count >= 2) dc.Polyline(PointsOf(xy), count);
        if (closed && count >= 2) {
            dc.MoveToEx(xy[2 * (count - 1)], xy[2 * (count - 1) + 1]);
            dc.LineTo(xy[0], xy[1]);
        }
    } else {
        dc.MoveToEx(xy[0], xy[1]);
        takeSegment(0);
        // The position is kept in doubles and cut to whole units only for LineTo, so the lost
        // fractions do not add up along the pattern.
        DevicePoint c{static_cast<double>(xy[0]), static_cast<double>(xy[1])};
        const std::int32_t edges = closed ? count : count - 1;
        for (std::int32_t e = 0; e < edges; ++e) {
            const std::int32_t to = (e + 1) % count;
            const DevicePoint t{static_cast<double>(xy[2 * to]), static_cast<double>(xy[2 * to + 1])};
            const double ex = t.x - xy[2 * e];
            const double ey = t.y - xy[2 * e + 1];
            const double edgeLength = std::hypot(ex, ey);
            // Taken from vertex to vertex and not from the moving point, so all texts on an edge
            // get the same angle. An edge of no length gives (0, 0), for which atan2 yields 0.
            const double ux = edgeLength > 0.0 ? ex / edgeLength : 0.0;
            const double uy = edgeLength > 0.0 ? ey / edgeLength : 0.0;
            for (;;) {
                const DevicePoint before = c;
                const double d = std::hypot(t.x - c.x, t.y - c.y);
                // Strictly greater, so d is above zero whenever it divides below. With segments of
                // 10 and 5, an edge of 25 is drawn as 10, 5 and 10. The last piece ends exactly on
                // the vertex with remaining at 0, and the next edge begins with a step of no
                // length that moves on to the segment of 5.
                const bool segmentEnds = d > remaining;
                if (segmentEnds) {
                    c.x += (t.x - c.x) / d * remaining;
                    c.y += (t.y - c.y) / d * remaining;
                } else {
                    remaining -= d;
                    // Setting the point to the vertex itself keeps rounding errors from passing to
                    // the next edge.
                    c = t;
                }
                dc.LineTo(Truncated(c.x), Truncated(c.y));
                const clsBandSegment& s = band.segments[current];
                // Called for each piece, so a segment bent round a corner tries its text on both
                // sides of it.
                if (!s.text.empty()) WritePieceText(dc, fontTemplate, s, before, c, ux, uy);
                if (!segmentEnds) break;
                takeSegment((current + 1) % band.segments.size());
            }
        }
    }
    if (originalPen) dc.SelectObject(originalPen);
    if (pen) gdi::DeleteObject(pen);
}

}  // namespace

HRESULT clsThickLineStyle::DrawLine(const clsStyleDraw& draw) {
    gdi::DeviceContext* dc = draw.renderer->GetDC();
    if (!dc) return S_OK;
    const clsPolylineRenderState& line = PolylineOf(draw);
    const std::int32_t lineWidth = std::abs(Truncated(m_dLineThickness)) & 0x7FFFFFFF;
    // The edge thickness is added to the line width in 64 bits and then capped, as the sum of two
    // large widths may not fit 32. A line of 4 with an edge of 2.9 gives 2 + 4 = 6, which leaves 1
    // unit showing on either side.
    const std::int64_t edgeWide = static_cast<std::int64_t>(std::abs(static_cast<std::int64_t>(Truncated(m_dEdgeThickness)))) +
                                  lineWidth;
    const auto edgeWidth = static_cast<std::int32_t>(std::min<std::int64_t>(edgeWide, 2147483647));
    // The wider edge must be drawn first and along the whole polyline; the line then covers its
    // middle, at the corners too.
    DrawWithPen(*dc, line, edgeWidth, m_EdgeColor);
    DrawWithPen(*dc, line, lineWidth, m_LineColor);
    return S_OK;
}

HRESULT clsBoxedTextStyle::DrawText(const clsStyleDraw& draw) {
    gdi::DeviceContext* dc = draw.renderer->GetDC();
    if (!dc) return S_OK;
    const auto& data = *reinterpret_cast<const clsTextRenderState*>(draw.data);
    // A null text is treated as empty, since a string_view may not be built from a null pointer.
    // The box is then drawn with just its margins and the height measured for empty text.
    const std::string_view text = data.text ? std::string_view(data.text) : std::string_view();
    dc->SetTextColor(m_TextColor);
    dc->SetBkColor(m_BackgroundColor);
    dc->SetBkMode(gdi::OPAQUE);
    const gdi::Handle font = gdi::CreateFontIndirect(LogFontOf(data.font));
    const gdi::Handle oldFont = font ? dc->SelectObject(font) : 0;
    const gdi::Size extent = dc->GetTextExtentPoint(text);
    gdi::RectL box;
    // Centres the box on the given point, with margins of 2 at the sides and 1 above and below.
    // For a text of 40 x 12 at (100, 50) the box runs from (78, 43) to (122, 57), and the text
    // starts at (80, 44).
    box.left = data.x - extent.cx / 2 - 2;
    box.top = data.y - extent.cy / 2 - 1;
    box.right = box.left + extent.cx + 4;
    box.bottom = box.top + extent.cy + 2;
    const unsigned oldAlign = dc->SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
    dc->ExtTextOut(box.left + 2, box.top + 1, gdi::ETO_OPAQUE, &box, text, nullptr);
    dc->SetTextAlign(oldAlign);
    const gdi::Handle brush = gdi::CreateSolidBrush(m_BorderColor);
    if (brush) {
        // The border comes after the text, because the opaque text output fills the whole box and
        // would paint over it.
        dc->FrameRect(box, brush);
        gdi::DeleteObject(brush);
    }
    if (oldFont) dc->SelectObject(oldFont);
    if (font) gdi::DeleteObject(font);
    return S_OK;
}

HRESULT clsMultiBandStyle::DrawLine(const clsStyleDraw& draw) {
    gdi::DeviceContext* dc = draw.renderer->GetDC();
    if (!dc) return S_OK;
    const clsPolylineRenderState& line = PolylineOf(draw);
    // DrawBand reads the first point at once, so a line without points ends here.
    if (!line.devicePoints || line.count < 1) return S_OK;
    for (const clsBand& band : m_Bands) {
        const std::int32_t* points = line.devicePoints;
        std::int32_t* buffer = nullptr;
        std::int32_t capacity = 0;
        // More points than an offset buffer may take: the band goes on the polyline itself.
        if (band.offset != 0.0 && std::isfinite(band.offset) && line.count <= renderkit::MAX_OFFSET_ALLOCATION) {
            renderkit::OffsetDevicePolyline(line.devicePoints, line.count, &buffer, &capacity, band.offset);
            // When no buffer comes back the band is drawn on the line itself rather than dropped.
            // In both cases DrawBand reads line.count points.
            if (buffer) points = buffer;
        }
        DrawBand(*dc, draw.renderer->GetFontTemplate(), band, points, line.count, line.closed != 0);
        // Freed only after DrawBand has used the points. Each band has its own buffer, and the
        // pointer is still null here for a band without an offset.
        renderkit::FreePoints(buffer);
    }
    return S_OK;
}

// The type is compared without regard to case. A null argument, an unknown type and a section that
// cannot be read all answer null, so the caller cannot tell them apart; a style that is returned
// carries a reference the caller must release.
clsRendererStyle* ReadStyleSection(IStructuredFileReader* reader, const char* type) {
    if (!reader || !type) return nullptr;
    if (platform::sys::equalsNoCase(type, "THICKLINE")) return MakeStyle<clsThickLineStyle>(reader, &ReadThickLine);
    if (platform::sys::equalsNoCase(type, "BOXEDTEXT")) return MakeStyle<clsBoxedTextStyle>(reader, &ReadBoxedText);
    if (platform::sys::equalsNoCase(type, "MULTIBANDLINE"))
        return MakeStyle<clsMultiBandStyle>(reader, &ReadMultiBand);
    return nullptr;
}

}  // namespace stdrender
