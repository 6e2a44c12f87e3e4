// The scale bar: its target, its interval, the ratio text and the bar of divisions.
#include "pagecomposer/SCALEBAR.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "orbel/GEORECT.h"
#include "orbel/LINE.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/STYLEDRAW.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

namespace pagecomposer {
namespace gdi = platform::gdi;
namespace {

// Labels stand at least this far apart on the paper (millimetres).
constexpr double kLabelSpacing = 8.48;
// A division this short on the paper or shorter leaves the strip empty.
constexpr double kShortestDivision = 1.0;
// However long the frame, no more divisions than this are visited.
constexpr std::int32_t kMostDivisions = 10000;
constexpr char kLabelFont[] = "Courier New, 6";

clsDPoint Plain(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// The point at a distance along the unit direction from p to q (p itself when they meet).
clsDPoint Along(const clsDPoint& p, const clsDPoint& q, double distance) {
    // The distance is in paper millimetres and is not limited to the length from p to q.
    const clsLine line(p, q);
    return Plain(p.x + line.DirectionX() * distance, p.y + line.DirectionY() * distance);
}

// The strip between the heights low and high above the bottom side (c0 to c1), going up the
// left and right sides.
void StripCorners(const BoxSides& sides, double low, double high, clsDPoint (&out)[4]) {
    const clsDPoint c0 = sides.left.GetStart(), c3 = sides.left.GetEnd();
    const clsDPoint c1 = sides.right.GetStart(), c2 = sides.right.GetEnd();
    // Same order as a box's corners, so out[0] to out[1] is the lower edge and out[3] to out[2]
    // the upper one, as DrawBar expects. For an upright box with its corner at (10,20) and 50
    // wide, heights 1 and 2 give (10,21), (60,21), (60,22), (10,22).
    out[0] = Along(c0, c3, low);
    out[1] = Along(c1, c2, low);
    out[2] = Along(c1, c2, high);
    out[3] = Along(c0, c3, high);
}

bool QuadOverlapsRect(const clsDPoint (&quad)[4], const Rectangle& probe) {
    const clsDPoint r[4] = {Plain(probe.MinX(), probe.MinY()), Plain(probe.MaxX(), probe.MinY()),
                            Plain(probe.MaxX(), probe.MaxY()), Plain(probe.MinX(), probe.MaxY())};
    for (const auto& p : r)
        if (PointInQuadrilateral(p, quad)) return true;
    for (const auto& q : quad)
        if (probe.Contains(q)) return true;
    // Two shapes can cross like a plus sign with no corner of either inside the other, which a
    // thin strip makes likely, so the edges are compared pairwise as well.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (SegmentsIntersect(quad[i], quad[(i + 1) % 4], r[j], r[(j + 1) % 4])) return true;
    return false;
}

// A value as its label: whole values without decimals, others with two; then the suffix.
std::string LabelOf(double value, std::int32_t units) {
    char buffer[64];
    std::to_chars_result end;
    // The limit keeps the cast within the range of long long; larger whole values take the
    // two-decimal branch. In kilometres 200 gives "200km" and 2.5 gives "2.50km". A value too long
    // for the buffer leaves just the suffix.
    if (value == std::trunc(value) && std::fabs(value) < 9.2e18)
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    else
        end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (end.ec != std::errc()) return UnitSuffix(units);
    return std::string(buffer, end.ptr) + UnitSuffix(units);
}

}  // namespace

const char* UnitSuffix(std::int32_t units) {
    // Indexed directly by the unit constants from unMm to unNautical, so the order here must match
    // theirs. A unit outside that range gets an empty suffix.
    static const char* const suffixes[] = {"mm", "in", "m", "km", "ft", "mi", "nm"};
    return units >= unMm && units <= unNautical ? suffixes[units] : "";
}

clsScalebarGraphic::clsScalebarGraphic(std::string name) : clsTextGraphic(std::move(name)) {}

clsScalebarGraphic::clsScalebarGraphic(const Rectangle& rect, std::string name)
    : clsTextGraphic(rect, std::move(name)) {}

clsScalebarGraphic::~clsScalebarGraphic() {
    // Lets go of the target while this object is still whole.
    m_Target.Follow(this, nullptr);
}

clsGraphic* clsScalebarGraphic::Clone() const {
    auto* copy = new clsScalebarGraphic(std::string("Scalebar"));
    copy->CopyFrom(*this);
    return copy;
}

clsScalebarGraphic& clsScalebarGraphic::CopyFrom(const clsScalebarGraphic& other) {
    m_nStyle = other.m_nStyle;
    m_nUnits = other.m_nUnits;
    m_dDivisions = other.m_dDivisions;
    // The copy follows the same view frame as the source, through a link of its own.
    m_Target.Follow(this, other.GetTarget());
    clsTextGraphic::CopyFrom(other);
    return *this;
}

void clsScalebarGraphic::ApplyDefaults(const GraphicStyle& style) {
    // The base must run first, as it would otherwise put the default fill, line and shadow back
    // over the three settings below. The text colour it leaves is the one the labels use.
    clsTextGraphic::ApplyDefaults(style);
    GetStyle().FillStyle = fsTransparent;
    GetStyle().LineStyle = lsTransparent;
    GetStyle().ShadowColour = kNoColour;
}

clsViewFrameGraphic* clsScalebarGraphic::GetTarget() const { return m_Target.Get(); }

void clsScalebarGraphic::SetTarget(clsViewFrameGraphic* target) {
    m_Target.Follow(this, target);
    Changed();
}

void clsScalebarGraphic::SetScalebarStyle(std::int32_t style) {
    m_nStyle = style;
    Changed();
}

void clsScalebarGraphic::SetUnits(std::int32_t units) {
    m_nUnits = units;
    // A change made while Draw is running stays silent, so that drawing does not announce itself
    // as an edit.
    if (!m_bDrawing) Changed();
}

void clsScalebarGraphic::SetDivisions(double divisions) {
    m_dDivisions = divisions;
    if (!m_bDrawing) Changed();
}

double clsScalebarGraphic::GetInterval(double scale) const {
    // Zero divisions asks for an automatic interval: the scale cut to its leading digit, divided
    // by 25. At 1:25000, p is 10000 and the floor 2, giving 20000 / 25 = 800. Scales of -1 and 0
    // mean there is none to work from; then, as with any set value below 1, the interval is 1.
    if (m_dDivisions == 0.0 && scale != -1.0 && scale != 0.0) {
        const double p = std::pow(10.0, std::floor(std::log10(scale)));
        return p * std::floor(scale / p) / 25.0;
    }
    return m_dDivisions > 1.0 ? m_dDivisions : 1.0;
}

void clsScalebarGraphic::OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) {
    clsViewFrameGraphic* target = GetTarget();
    // The argument is an untyped pointer, so the target is converted to its clsGraphic base before
    // the addresses are compared.
    if (target && argument == static_cast<clsGraphic*>(target)) {
        if (code == ntGraphicChanged) {
            Changed();
        } else if (code == ntGraphicDeleting) {
            // The link is dropped on the deleting notice, before the target is gone; the next Draw
            // then shows the bar without a target.
            m_Target.Follow(this, nullptr);
            Changed();
        }
    }
    clsTextGraphic::OnNotify(code, argument, sender, stop);
}

std::int16_t clsScalebarGraphic::HitTest(const Rectangle& probe) const {
    const std::int16_t hit = clsTextGraphic::HitTest(probe);
    if (hit != -1) return hit;
    clsDPoint strip[4];
    // Reaches from the bottom side to the top of the bar, so the 1 mm gap beneath the bar can be
    // hit too. This lets an unfilled scale bar be picked by its bar, where the text box's own test
    // gives a miss; the hit counts as a border hit.
    StripCorners(GetSides(), 0.0, 2.0, strip);
    return QuadOverlapsRect(strip, probe) ? 1 : -1;
}

void clsScalebarGraphic::Draw(DrawContext& context) {
    // Draw sets its own text below, and a redraw set off by that would come back here; the flag
    // ends such a nested call at once.
    if (m_bDrawing) return;
    m_bDrawing = true;
    const clsViewFrameGraphic* target = GetTarget();
    const double scale = target ? static_cast<double>(target->GetViewScale()) : -1.0;
    const double interval = GetInterval(scale);
    // sbAbove is a flag on top of the style and says where the labels go, so it is masked off
    // before the style is compared.
    const std::int32_t parts = m_nStyle & ~sbAbove;

    std::string text;
    if (parts == sbBar) {
    } else if (!target) {
        text = "[No Target]";
    } else if (scale == -1.0) {
        text = "[No Scale]";
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "1:%ld", static_cast<long>(target->GetViewScale()));
        text = buffer;
    }
    // The text is worked out afresh on each draw and replaces whatever was stored; for sbBar it is
    // empty.
    clsTextGraphic::SetText(text);
    clsTextGraphic::Draw(context);
    if (parts != sbText && context.dc) DrawBar(context, scale, interval);
    m_bDrawing = false;
}

void clsScalebarGraphic::DrawBar(DrawContext& context, double scale, double interval) {
    gdi::DeviceContext& dc = *context.dc;
    const BoxSides sides = GetSides();
    clsDPoint strip[4];
    StripCorners(sides, 1.0, 2.0, strip);
    gdi::PointL device[4];
    PaperToDevicePoints(context, strip, device, 4);

    // What a fresh device context holds, whatever the frame drew before.
    const gdi::Handle oldPen = dc.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
    const gdi::Handle oldBrush = dc.SelectObject(gdi::GetStockObject(gdi::WHITE_BRUSH));
    // The white strip spans the full bottom side and is drawn even without a scale. The black
    // divisions go on top of it, and the gaps between them are this strip showing through.
    dc.Polygon(device, 4);

    if (scale > 0.0) {
        dc.SelectObject(gdi::GetStockObject(gdi::BLACK_BRUSH));
        const clsDPoint c0 = sides.bottom.GetStart(), c1 = sides.bottom.GetEnd();
        // The font is turned to the angle of the bottom side, so the labels follow a rotated bar.
        const gdi::Handle font = MakeFont(kLabelFont, context, c0.BinaryAngleTo(c1));
        const gdi::Handle oldFont = dc.SelectObject(font);
        const gdi::Colour oldColour = dc.SetTextColor(GetStyle().TextColour);
        const int oldMode = dc.SetBkMode(gdi::TRANSPARENT);
        const unsigned oldAlign = dc.GetTextAlign();

        // Interval in ground units to paper millimetres: 800 m at 1:25000 is 800 * 1000 / 25000 =
        // 32 mm.
        const double division = interval * MillimetresPerUnit(m_nUnits) / scale;
        const double length = sides.bottom.Length();
        if (division > kShortestDivision && std::isfinite(division)) {
            // Labels as many divisions apart as the spacing needs. Divisions of 2 mm give
            // ceil(4.24) = 5, a label each 10 mm; from 8.48 mm upwards each division has its own.
            const double every = std::ceil(kLabelSpacing / division);
            const std::int32_t labelled = every >= 1.0 && every < 2147483647.0 ? static_cast<std::int32_t>(every) : 1;
            const clsLine lower(strip[0], strip[1]), upper(strip[3], strip[2]);
            const clsLine left(sides.left.GetStart(), sides.left.GetEnd());
            const bool above = (m_nStyle & sbAbove) != 0;
            const unsigned align =
                (GetTextAlign() == taLeft ? gdi::TA_LEFT : gdi::TA_CENTER) | (above ? gdi::TA_BOTTOM : gdi::TA_TOP);
            // Where the line parallel to the left side through the bottom side's point at a
            // distance crosses an edge.
            auto cross = [&](double at, const clsLine& edge) {
                const clsLine side = left.ParallelThrough(Along(c0, c1, at));
                // Starts from the point on the bottom side, which stands as the result if the
                // lines do not cross.
                clsDPoint p = Along(c0, c1, at);
                side.Intersect(edge, &p);
                return Plain(p.x, p.y);
            };
            double pos = 0.0, value = 0.0;
            bool filled = true;
            // The count limit ends the loop however small the divisions are against the length.
            for (std::int32_t count = 0; pos < length && count < kMostDivisions; ++count) {
                // The last division is cut off at the end of the side. With 32 mm divisions on a
                // 100 mm side the blocks run 0 to 32, 32 to 64, 64 to 96 and 96 to 100, the first
                // and third black.
                const double end = std::min(pos + division, length);
                const clsDPoint corners[4] = {cross(pos, lower), cross(end, lower), cross(end, upper), cross(pos, upper)};
                if (filled) {
                    gdi::PointL box[4];
                    PaperToDevicePoints(context, corners, box, 4);
                    dc.Polygon(box, 4);
                }
                filled = !filled;
                pos += division;
                // The label belongs to the start of its division, so the first reads 0 and the far
                // end of the bar gets none of its own. Without a text colour the labels are left
                // out but the blocks are still drawn.
                if (count % labelled == 0 && GetStyle().TextColour != kNoColour) {
                    dc.SetTextAlign(align);
                    gdi::PointL at;
                    // Labels above hang from the upper edge with bottom alignment, those below
                    // from the lower edge with top alignment, so the text grows away from the bar.
                    PaperToDevicePoints(context, above ? &corners[3] : &corners[0], &at, 1);
                    dc.TextOut(at.x, at.y, DeviceText(LabelOf(value, m_nUnits)));
                }
                value += interval;
            }
        }
        dc.SetTextAlign(oldAlign);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColour);
        // The old font goes back in before the delete, because GDI must not be asked to delete a
        // font still selected into a device context. The stock pen and brushes need no deleting.
        dc.SelectObject(oldFont);
        gdi::DeleteObject(font);
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

}  // namespace pagecomposer
