/*
 * Reads a line style built from a repeating pattern of dashes, gaps and spikes, and draws it along
 * a polyline. ReadStyleSection creates the style and fills its m_Pattern from nested sections, or
 * returns null if the body is refused; DrawLine then cycles through that list while it walks the
 * edges. Pattern lengths are in millimetres and positions in pixels, so each edge gets its own
 * scale. Without a gap the line is drawn in one call and the walk adds only the spikes; with one,
 * the walk strokes each dash itself.
 */
#include "modules/survstyles/OSSTYLE.h"

#include <cfenv>
#include <cmath>
#include <new>

#include "core/objects/POLYLINE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/sys/sys.h"

namespace survstyles {

namespace {

using renderkit::ElementItem;
using renderkit::IsKeyword;
using renderkit::KeywordOf;
using structread::IStructuredFileReader;
namespace gdi = platform::gdi;

// ---- Reading ----

bool ReadElement(IStructuredFileReader* reader, clsPeckElement& element) {
    // element.kind must be set before the call, since ANGLE and DIRECTION are accepted only for a
    // spike. LENGTH is accepted for every kind, and an unknown key is refused.
    return renderkit::ReadSectionBody(reader, [&](std::int32_t kind) {
        clsNamedValue item;
        if (kind != structread::etKeyValArray || !ElementItem(reader, 0, &item) || !KeywordOf(item)) return false;
        if (IsKeyword(item, "LENGTH")) return renderkit::ReadReal(item, &element.length);
        if (element.kind != PeckKind::Spike) return false;
        if (IsKeyword(item, "ANGLE")) return renderkit::ReadReal(item, &element.angle);
        if (IsKeyword(item, "DIRECTION")) return renderkit::ReadInteger(item, &element.direction);
        return false;
    });
}

bool ReadMultiPeck(IStructuredFileReader* reader, clsMultiPeckStyle& style) {
    return renderkit::ReadSectionBody(reader, [&](std::int32_t kind) {
        // The body holds nothing but element sections.
        clsNamedValue head;
        if (kind != structread::etSubSection || !ElementItem(reader, 0, &head)) return false;
        clsPeckElement element;
        if (IsKeyword(head, "DASH")) element.kind = PeckKind::Dash;
        else if (IsKeyword(head, "GAP")) element.kind = PeckKind::Gap;
        else if (IsKeyword(head, "SPIKE")) element.kind = PeckKind::Spike;
        else return false;
        // The count is tested before the element is read, so the pattern never grows past
        // MAX_PECK_ELEMENTS. An element joins it only once its own section has been read.
        if (style.m_Pattern.size() >= MAX_PECK_ELEMENTS || !ReadElement(reader, element)) return false;
        style.m_Pattern.push_back(element);
        return true;
    });
}

// ---- Drawing ----

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

// Halves downwards: the floor, plus one when the fraction passes one half.
std::int32_t Rounded(double value) {
    // 2.5 gives 2, 2.6 gives 3 and -2.5 gives -3.
    const double floor = std::floor(value);
    return renderkit::Truncated(floor + (value - floor > 0.5 ? 1.0 : 0.0));
}

bool Finite(const Vec& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The walk's state: overflow or a position that is no number ends it.
struct Walk {
    gdi::DeviceContext& dc;
    bool failed = false;

    // A failure sticks: once failed is set, every later move and stroke is dropped. Positions are
    // rounded only after they pass.
    bool Check(const Vec& v) {
        if (!Finite(v) || std::fetestexcept(FE_OVERFLOW)) failed = true;
        return !failed;
    }
    void MoveTo(const Vec& v) {
        if (Check(v)) dc.MoveToEx(Rounded(v.x), Rounded(v.y));
    }
    void LineTo(const Vec& v) {
        if (Check(v)) dc.LineTo(Rounded(v.x), Rounded(v.y));
    }
};

}  // namespace

HRESULT clsMultiPeckStyle::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // The cast picks the IRendererStyle2 part of the object, whose address may differ from this.
    // The added reference belongs to the caller.
    if (iid == IID_IRendererStyle2) {
        *out = static_cast<IRendererStyle2*>(this);
        AddRef();
        return S_OK;
    }
    return clsRendererStyle::QueryInterface(iid, out);
}

HRESULT clsMultiPeckStyle::GetUsage(clsStyleUsage* usage) {
    if (!usage) return E_POINTER;
    *usage = clsStyleUsage{{1, 1, 1, 0, 0, 0}};
    return S_OK;
}

// draw.data must point to a clsPolylineRenderState, with x and y alternating in devicePoints.
// Having no device context or no points draws nothing and still returns S_OK; E_FAIL comes only
// from a failed walk.
HRESULT clsMultiPeckStyle::DrawLine(const clsStyleDraw& draw) {
    gdi::DeviceContext* dc = draw.renderer->GetDC();
    if (!dc) return S_OK;
    const clsRenderAttributes attributes = draw.attributes ? *draw.attributes : clsRenderAttributes();
    const double h = draw.pixelsPerMmX;
    const double v = draw.pixelsPerMmY;
    const auto& line = *reinterpret_cast<const clsPolylineRenderState*>(draw.data);
    const std::int32_t n = line.devicePoints ? line.count : 0;
    const std::int32_t* xy = line.devicePoints;

    // The pen: a thickness above 0 is millimetres, any other its negation in pixels.
    const double t = attributes.lineThickness;
    // At 4 pixels per millimetre a thickness of 0.5 gives 2 pixels, while -3 gives 3 at any scale.
    const std::int32_t width = renderkit::Truncated(t > 0 ? t * h : -t);
    gdi::LogBrush brush;
    brush.lbStyle = gdi::BS_SOLID;
    brush.lbColor = attributes.lineColour;
    // Flat caps end a dash at its length, where round or square ones would reach into the gaps. If
    // this pen cannot be made, a plain one takes its place.
    gdi::Handle pen = gdi::ExtCreatePen(gdi::PS_GEOMETRIC | gdi::PS_SOLID | gdi::PS_ENDCAP_FLAT | gdi::PS_JOIN_ROUND,
                                        width, brush, 0, nullptr);
    if (!pen) pen = gdi::CreatePen(static_cast<unsigned>(attributes.penStyle), width, attributes.lineColour);
    const gdi::Handle oldPen = pen ? dc->SelectObject(pen) : 0;
    // Polygon fills its inside with the selected brush, so the null brush keeps a closed line an
    // outline.
    const gdi::Handle oldBrush = dc->SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));

    bool hasGap = false;
    double advance = 0.0;
    for (const clsPeckElement& e : m_Pattern) {
        hasGap = hasGap || e.kind == PeckKind::Gap;
        if (std::isfinite(e.Advance())) advance += e.Advance();
    }
    const auto* points = reinterpret_cast<const gdi::PointL*>(xy);
    if (!hasGap && n >= 2) {
        if (line.closed) dc->Polygon(points, n);
        else dc->Polyline(points, n);
    }

    Walk walk{*dc};
    // A closed line has one more edge, from the last point back to the first. With 4 points, edge
    // 3 ends at point 4 % 4 = 0.
    const std::int32_t edges = line.closed ? n : n - 1;
    const auto point = [&](std::int32_t i) { return Vec{static_cast<double>(xy[2 * (i % n)]), static_cast<double>(xy[2 * (i % n) + 1])}; };
    // The edge's start, length in millimetres and direction in pixels per millimetre.
    Vec d, o;
    double L = 0.0;
    // Refuses an edge without length, which would divide by zero, and leaves d, L and o as they
    // were. At 4 pixels per millimetre on both axes, a step of (30, 40) pixels gives L = 12.5 and
    // o = (2.4, 3.2).
    const auto takeEdge = [&](std::int32_t e) {
        const Vec from = point(e);
        const Vec to = point(e + 1);
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        if (dx == 0.0 && dy == 0.0) return false;
        d = from;
        L = std::sqrt((dx / h) * (dx / h) + (dy / v) * (dy / v));
        o = {dx / L, dy / L};
        return true;
    };
    std::int32_t edge = 0;
    while (edge < edges && !takeEdge(edge)) ++edge;

    // A pattern that cannot move along the line, or would take too many steps over it, walks
    // nothing; without a gap the whole line is drawn already.
    double total = 0.0;
    for (std::int32_t e = 0; e < edges; ++e) {
        const Vec from = point(e);
        const Vec to = point(e + 1);
        total += std::hypot((to.x - from.x) / h, (to.y - from.y) / v);
    }
    // The estimate allows for the passes over the line, a partial one, and the splits at corners.
    // A total of 100, an advance of 5, 4 edges and 3 elements give (20 + 1 + 4) * 3 = 75 steps.
    // Without the test on advance, a pattern that uses up no length would loop for ever.
    const bool walks = edge < edges && advance > 0.0 && std::isfinite(total) && std::isfinite(L) &&
                       (total / advance + 1.0 + edges) * static_cast<double>(m_Pattern.size()) <= MAX_PECK_STEPS;

    if (walks) {
        // m is at least 1 here, because an empty pattern has no advance, so the modulo below is
        // defined.
        const std::size_t m = m_Pattern.size();
        std::vector<Vec> a(m), b(m);
        // a is the stroke of each element and b its move along the line. Both depend on the edge's
        // direction, so they are worked out anew for each edge. With o = (4, 0), a spike of length
        // 2 gets (0, -8) for direction 0 and (0, 8) for 1.
        const auto vectors = [&] {
            for (std::size_t k = 0; k < m; ++k) {
                const clsPeckElement& e = m_Pattern[k];
                if (e.kind == PeckKind::Spike) {
                    b[k] = {0.0, 0.0};
                    if (e.direction == 0) a[k] = {e.length * o.y, -e.length * o.x};
                    else if (e.direction == 1 || e.direction == 2) a[k] = {-e.length * o.y, e.length * o.x};
                    else a[k] = {0.0, 0.0};
                } else {
                    a[k] = b[k] = {e.Advance() * o.x, e.Advance() * o.y};
                }
            }
        };
        vectors();
        // Strokes across the line take turns from one end to the other, afresh each draw.
        bool reversed = false;
        std::size_t k = 0;
        // f is the share of element k still to come, and it carries over a corner.
        double f = 1.0;
        while (!walk.failed) {
            walk.MoveTo(d);
            if (f == 0.0) {
                k = (k + 1) % m;
                f = 1.0;
            }
            const clsPeckElement& e = m_Pattern[k];
            const double w = e.Advance();
            double u = 0.0;
            bool ends = false;
            // An element longer than the rest of the edge is split. With w = 5 and L = 2, u is 0.4
            // and f keeps 0.6, which takes 3 millimetres of the next edge. One with no advance is
            // never split, as 0 > L cannot hold.
            if (w * f > L) {
                u = L / w;
                f -= u;
            } else {
                u = f;
                f = 0.0;
                ends = true;
            }
            const Vec tip{d.x + u * a[k].x, d.y + u * a[k].y};
            if (e.kind == PeckKind::Spike) {
                if (e.direction == 2) {
                    const Vec plus{d.x + a[k].x, d.y + a[k].y};
                    const Vec minus{d.x - a[k].x, d.y - a[k].y};
                    // This stroke reaches a full length to both sides of the line, and only its
                    // drawing order alternates.
                    walk.MoveTo(reversed ? minus : plus);
                    walk.LineTo(reversed ? plus : minus);
                    reversed = !reversed;
                } else if (e.direction == 0 || e.direction == 1) {
                    walk.LineTo(tip);
                }
            } else if (e.kind == PeckKind::Dash) {
                // Without a gap the line is already there, so the dash only moves the pen.
                if (hasGap) walk.LineTo(tip);
                else walk.MoveTo(tip);
            }
            if (ends) {
                d = {d.x + u * b[k].x, d.y + u * b[k].y};
                // Rounding could take the rest slightly below zero, hence the lower bound.
                L = std::max(0.0, L - w * u);
                walk.Check(d);
                continue;
            }
            // The edge is used up: on to the next one with a length.
            do {
                // takeEdge sets d to the corner itself, so rounding errors do not build up from
                // edge to edge. When the edges run out, the pattern is cut off where it stands.
                ++edge;
            } while (edge < edges && !takeEdge(edge));
            if (edge >= edges) break;
            if (!walk.Check(d) || !std::isfinite(L)) break;
            vectors();
        }
    }

    // The old objects go back first, since GDI must not delete a pen that is still selected. No
    // path returns between creating the pen and this point.
    if (oldBrush) dc->SelectObject(oldBrush);
    if (oldPen) dc->SelectObject(oldPen);
    if (pen) gdi::DeleteObject(pen);
    return walk.failed ? E_FAIL : S_OK;
}

clsRendererStyle* ReadStyleSection(IStructuredFileReader* reader, const char* type) {
    if (!reader || !type || !platform::sys::equalsNoCase(type, "MULTIPECK")) return nullptr;
    auto* style = new (std::nothrow) clsMultiPeckStyle;
    if (!style) return nullptr;
    // This reference passes to the caller on success and is released if the body cannot be read.
    style->AddRef();
    if (!ReadMultiPeck(reader, *style)) {
        style->Release();
        return nullptr;
    }
    return style;
}

}  // namespace survstyles
