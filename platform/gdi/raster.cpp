#include "platform/gdi/raster.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile_record.h"
#include "platform/gdi/printpage_qt.h"
#include "platform/gdi/syscolours.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

namespace platform::gdi {

namespace {

using Raster = DeviceContext::Raster;

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A pen colour P mixed into a destination D; the truth table of mode - 1 is indexed by
// (P << 1 | D) bit by bit.
template <int R>
inline std::uint32_t mix(std::uint32_t p, std::uint32_t d) {
    std::uint32_t v;
    switch (R) {
    case R2_BLACK: v = 0; break;
    case R2_NOTMERGEPEN: v = ~(p | d); break;
    case R2_MASKNOTPEN: v = ~p & d; break;
    case R2_NOTCOPYPEN: v = ~p; break;
    case R2_MASKPENNOT: v = p & ~d; break;
    case R2_NOT: v = ~d; break;
    case R2_XORPEN: v = p ^ d; break;
    case R2_NOTMASKPEN: v = ~(p & d); break;
    case R2_MASKPEN: v = p & d; break;
    case R2_NOTXORPEN: v = ~(p ^ d); break;
    case R2_NOP: v = d; break;
    case R2_MERGENOTPEN: v = ~p | d; break;
    case R2_COPYPEN: v = p; break;
    case R2_MERGEPENNOT: v = p | ~d; break;
    case R2_MERGEPEN: v = p | d; break;
    default: v = ~0u; break;
    }
    return v | kOpaque;
}

using SolidSpan = void (*)(std::uint32_t*, int, std::uint32_t);
using MixOne = std::uint32_t (*)(std::uint32_t, std::uint32_t);

template <int R>
void solidSpan(std::uint32_t* px, int n, std::uint32_t p) {
    for (int i = 0; i < n; ++i) px[i] = mix<R>(p, px[i]);
}

template <int... R>
constexpr auto makeTables(std::integer_sequence<int, R...>) {
    struct Tables {
        SolidSpan spans[17];
        MixOne ones[17];
    } t{{nullptr, &solidSpan<R + 1>...}, {nullptr, &mix<R + 1>...}};
    return t;
}
constexpr auto kTables = makeTables(std::make_integer_sequence<int, 16>{});

// The result of a three-operand raster operation; bits 16-23 of the code are the truth
// table indexed by (P << 2 | S << 1 | D).
std::uint32_t rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (code) {
    case 0x00: return kBlack;
    case 0xFF: return kWhite;
    case 0xCC: return s | kOpaque;
    case 0x88: return (s & d) | kOpaque;
    case 0xEE: return (s | d) | kOpaque;
    case 0x66: return (s ^ d) | kOpaque;
    case 0x33: return ~s | kOpaque;
    case 0x55: return ~d | kOpaque;
    case 0xF0: return p | kOpaque;
    case 0x5A: return (p ^ d) | kOpaque;
    default: break;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        v |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return v | kOpaque;
}

bool usesSource(std::uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool usesPattern(std::uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

Colour toColour(std::uint32_t rgb) {
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// The surface of one drawing call, with its clip rectangles.
class Target {
public:
    Target(DeviceContext& dc, Raster& r) : r_(r) {
        QImage& img = qimage(dc.surface());
        bits_ = img.bits();
        stride_ = img.bytesPerLine();
        const QRect bounds = img.rect();
        r.clip.clear();
        if (!dc.state().clip && !dc.hasVisibleRegion()) {
            r.clip.push_back(bounds);
        } else {
            const PixelRegion shown = dc.deviceClip();
            for (const QRect& q : qregion(shown)) r.clip.push_back(q);
        }
        r.clipBounds = QRect();
        for (const QRect& q : r.clip) r.clipBounds |= q;
        // A region's rectangles come in bands (rows of the same top and bottom, left to
        // right, the bands top to bottom), so a row finds its own by a search.
        r.banded = true;
        for (std::size_t i = 1; i < r.clip.size() && r.banded; ++i) {
            const QRect& a = r.clip[i - 1];
            const QRect& b = r.clip[i];
            r.banded = (b.top() == a.top() && b.bottom() == a.bottom() && b.left() > a.right()) || b.top() > a.bottom();
        }
    }

    const QRect& bounds() const { return r_.clipBounds; }
    // The rows [top, bottom) and columns [left, right) the clip can show, so a figure far
    // larger than the surface costs only its visible part.
    std::pair<int, int> rows(int top, int bottom) const {
        return {std::max(top, r_.clipBounds.top()), std::min(bottom, r_.clipBounds.bottom() + 1)};
    }
    std::pair<int, int> cols(int left, int right) const {
        return {std::max(left, r_.clipBounds.left()), std::min(right, r_.clipBounds.right() + 1)};
    }

    std::uint32_t* line(int y) const {
        return reinterpret_cast<std::uint32_t*>(bits_ + static_cast<std::ptrdiff_t>(y) * stride_);
    }

    bool inClip(int x, int y) const {
        if (!r_.clipBounds.contains(x, y)) return false;
        if (r_.clip.size() == 1) return true;
        const auto [first, last] = onRow(y);
        for (const QRect* q = first; q != last; ++q)
            if (q->contains(x, y)) return true;
        return false;
    }

    // Pixels [x0, x1) of row y.
    void span(int y, int x0, int x1, const Paint& p, int rop) const {
        ++r_.asked;
        if (y < r_.clipBounds.top() || y > r_.clipBounds.bottom()) return;
        const auto [first, last] = onRow(y);
        for (const QRect* q = first; q != last; ++q) {
            if (y < q->top() || y > q->bottom()) continue;
            const int a = std::max(x0, q->left());
            const int b = std::min(x1, q->right() + 1);
            if (a < b) raw(y, a, b, p, rop);
        }
    }

    void pixel(int x, int y, std::uint32_t colour, int rop) const {
        ++r_.asked;
        if (!inClip(x, y)) return;
        std::uint32_t& d = line(y)[x];
        d = kTables.ones[rop](colour, d);
    }

    // Whether one clip rectangle holds the whole box, so its pixels need no test each.
    bool holds(int x0, int y0, int x1, int y1) const {
        const QRect box(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)));
        if (!r_.clipBounds.contains(box)) return false;
        if (r_.clip.size() == 1) return true;
        for (const QRect& q : r_.clip)
            if (q.contains(box)) return true;
        return false;
    }

private:
    // The clip rectangles that may hold row y: its band, or all of them when they are not
    // banded.
    std::pair<const QRect*, const QRect*> onRow(int y) const {
        const QRect* begin = r_.clip.data();
        const QRect* end = begin + r_.clip.size();
        if (!r_.banded) return {begin, end};
        const QRect* first = std::lower_bound(begin, end, y, [](const QRect& q, int row) { return q.bottom() < row; });
        const QRect* last = first;
        while (last != end && last->top() <= y) ++last;
        return {first, last};
    }

    void raw(int y, int a, int b, const Paint& p, int rop) const {
        std::uint32_t* px = line(y);
        if (!p.tile) {
            if (rop != R2_NOP) kTables.spans[rop](px + a, b - a, p.colour);
            return;
        }
        const MixOne f = kTables.ones[rop];
        for (int x = a; x < b; ++x) {
            const std::uint32_t s = p.at(x, y);
            if (s >> 24) px[x] = f(s, px[x]);
        }
    }

    Raster& r_;
    uchar* bits_;
    qsizetype stride_;
};

bool hatchBit(int hatch, int x, int y) {
    switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

// --- filling ---

void addEdge(Raster& r, double x0, double y0, double x1, double y1) {
    if (y0 == y1) return;
    if (y0 < y1)
        r.edges.push_back({x0, y0, x1, y1, 1});
    else
        r.edges.push_back({x1, y1, x0, y0, -1});
}

// Fills the pixels inside the edges, by the alternate or winding rule. A pixel is its
// integer point: one on a left or top edge is in, on a right or bottom edge out.
void fillEdges(const Target& t, Raster& r, bool winding, const Paint& p, int rop) {
    if (r.edges.empty() || p.none) {
        r.edges.clear();
        return;
    }
    double ymin = r.edges[0].y0, ymax = r.edges[0].y1;
    for (const auto& e : r.edges) {
        ymin = std::min(ymin, e.y0);
        ymax = std::max(ymax, e.y1);
    }
    const QRect& b = t.bounds();
    if (b.isEmpty()) {
        r.edges.clear();
        return;
    }
    // Rows and columns are held to just outside the clip before they become integers, so an
    // outline of any size (a pen far wider than the surface) lands where it shows.
    const auto held = [](double v, int lo, int hi) {
        return static_cast<int>(std::clamp(std::ceil(v), static_cast<double>(lo), static_cast<double>(hi)));
    };
    const int yStart = held(ymin, b.top(), b.bottom() + 1);
    const int yEnd = held(ymax, b.top(), b.bottom() + 1) - 1;
    for (int y = yStart; y <= yEnd; ++y) {
        const double yc = y;
        r.crossings.clear();
        for (const auto& e : r.edges) {
            if (e.y0 <= yc && yc < e.y1)
                r.crossings.push_back({e.x0 + ((yc - e.y0) * (e.x1 - e.x0)) / (e.y1 - e.y0), e.dir});
        }
        auto& c = r.crossings;
        const auto byX = [](const Raster::Crossing& l, const Raster::Crossing& m) { return l.x < m.x; };
        if (c.size() <= 16) {
            for (std::size_t i = 1; i < c.size(); ++i)  // few crossings: insertion sort
                for (std::size_t j = i; j > 0 && byX(c[j], c[j - 1]); --j) std::swap(c[j], c[j - 1]);
        } else {
            std::sort(c.begin(), c.end(), byX);
        }
        int w = 0;
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            w += winding ? c[i].dir : 1;
            if (winding ? w == 0 : (w & 1) == 0) continue;
            const int a = held(c[i].x, b.left() - 1, b.right() + 1);
            const int z = held(c[i + 1].x, b.left() - 1, b.right() + 1);
            if (a < z) t.span(y, a, z, p, rop);
        }
    }
    r.edges.clear();
}

void addPathEdges(Raster& r, const QPainterPath& path) {
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        const int n = static_cast<int>(poly.size());
        for (int i = 0; i < n; ++i) {
            const QPointF& a = poly[i];
            const QPointF& b = poly[(i + 1) % n];
            addEdge(r, a.x(), a.y(), b.x(), b.y());
        }
    }
}

// --- ellipses ---

// The pixels whose centres lie inside the ellipse inscribed in [l, r) x [t, b), one row at a
// time: the inclusive span of row y, or false for a row outside.
struct EllipseRows {
    double cx, cy, rx, ry;
    EllipseRows(int l, int t, int r, int b)
        : cx((l + r) / 2.0), cy((t + b) / 2.0), rx((r - l) / 2.0), ry((b - t) / 2.0) {}
    bool row(int y, int& a, int& z) const {
        if (rx <= 0 || ry <= 0) return false;
        const double dy = (y + 0.5 - cy) / ry;
        if (dy * dy > 1) return false;
        const double half = rx * std::sqrt(1 - dy * dy);
        a = static_cast<int>(std::ceil(cx - half - 0.5));
        z = static_cast<int>(std::floor(cx + half - 0.5));
        return a <= z;
    }
};

// Calls out(y, a, z) for every run [a, z] of the ellipse's border pixels (those with a
// four-neighbour outside it), and inner(y, a, z) for the runs inside the border.
template <class Out, class Inner>
void ellipseBorder(const EllipseRows& e, int top, int bottom, Out out, Inner inner) {
    for (int y = top; y < bottom; ++y) {
        int a, z;
        if (!e.row(y, a, z)) continue;
        int a1 = 0, z1 = 0, a2 = 0, z2 = 0;
        const bool up = e.row(y - 1, a1, z1);
        const bool down = e.row(y + 1, a2, z2);
        if (!up || !down) {
            out(y, a, z);
            continue;
        }
        const int ia = std::max({a + 1, a1, a2});
        const int iz = std::min({z - 1, z1, z2});
        if (ia > iz) {
            out(y, a, z);
            continue;
        }
        out(y, a, ia - 1);
        inner(y, ia, iz);
        out(y, iz + 1, z);
    }
}

}  // namespace

// --- the pen and the brush as paints ---

namespace {

struct PenUse {
    enum Kind { None, Thin, Wide } kind = None;
    double width = 1;
    std::uint32_t colour = 0;
    const int* dashes = nullptr;  // on, off, on... pixel counts; null = solid
    int dashCount = 0;
    bool geometric = false;
    bool insideFrame = false;
    unsigned flags = 0;
};

constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
constexpr int kDashDot[] = {9, 6, 3, 6};
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

}  // namespace

namespace {

PenUse penUse(const DeviceContext& dc) {
    PenUse u;
    const auto& pen = dc.state().pen;
    if (!pen || pen->style() == PS_NULL) return u;
    u.colour = dc.deviceColour(pen->colour);
    u.geometric = pen->geometric();
    u.flags = pen->flags;
    u.insideFrame = pen->style() == PS_INSIDEFRAME;
    const double w = (pen->width == 0 && !u.geometric) ? 1 : pen->width * std::abs(dc.scaleX());
    u.width = std::max(1.0, w);
    u.kind = (u.width > 1.5 || (u.geometric && pen->width > 1)) ? PenUse::Wide : PenUse::Thin;
    if (u.kind == PenUse::Thin || u.geometric) {
        switch (pen->style()) {
        case PS_DASH: u.dashes = kDash; u.dashCount = 2; break;
        case PS_DOT: u.dashes = kDot; u.dashCount = 2; break;
        case PS_DASHDOT: u.dashes = kDashDot; u.dashCount = 4; break;
        case PS_DASHDOTDOT: u.dashes = kDashDotDot; u.dashCount = 6; break;
        default: break;
        }
    }
    return u;
}

Paint brushPaint(const DeviceContext& dc, Raster& r, const BrushObject* brush) {
    Paint p;
    if (!brush || brush->style == BS_NULL) {
        p.none = true;
        return p;
    }
    const DcState& s = dc.state();
    p.originX = s.patternOrg.x;
    p.originY = s.patternOrg.y;
    if (brush->style == BS_HATCHED) {
        const std::uint32_t ink = dc.deviceColour(brush->colour);
        const std::uint32_t gap = s.bkMode == OPAQUE ? dc.deviceColour(s.bkColour) : 0;
        r.brushTile.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) r.brushTile[y * 8 + x] = hatchBit(brush->hatch, x, y) ? ink : gap;
        p.tile = r.brushTile.data();
        p.tileWidth = p.tileHeight = 8;
        return p;
    }
    if (brush->style == BS_PATTERN && !qimage(brush->pattern).isNull()) {
        const QImage& img = qimage(brush->pattern);
        const int w = img.width(), h = img.height();
        const std::uint32_t black = dc.deviceColour(s.textColour);
        const std::uint32_t white = dc.deviceColour(s.bkColour);
        r.brushTile.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        // Only the entries the clip's bounds can reach are made (the call's Target has set
        // them): along each axis a run of the tile as long as what shows, wrapping, so a
        // pattern larger than the surface costs what shows at each call.
        const QRect& shown = r.clipBounds;
        const auto reach = [](int from, int count, int origin, int period) -> std::pair<int, int> {
            if (count >= period) return {0, period};
            return {static_cast<int>(((std::int64_t{from} - origin) % period + period) % period), count};
        };
        const auto [x0, nx] = reach(shown.left(), shown.width(), p.originX, w);
        const auto [y0, ny] = reach(shown.top(), shown.height(), p.originY, h);
        for (int j = 0; j < ny; ++j) {
            const int y = (y0 + j) % h;
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            std::uint32_t* out = r.brushTile.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int i = 0; i < nx; ++i) {
                const int x = (x0 + i) % w;
                const QRgb v = line[x];
                out[x] = brush->monoPattern ? ((v & 0xFFFFFF) ? white : black) : dc.deviceColour(toColour(v));
            }
        }
        p.tile = r.brushTile.data();
        p.tileWidth = w;
        p.tileHeight = h;
        return p;
    }
    p.colour = dc.deviceColour(brush->colour);
    return p;
}

// Cosmetic (one-pixel) lines: each segment leaves out its last pixel; a style walks on from
// segment to segment; its gaps take the background colour only in the opaque mode. Only the
// steps of a segment that can land inside the clip's bounds are walked (the style moves on
// over the others at once), so a line far longer than the surface costs what shows.
class ThinLine {
public:
    ThinLine(const Target& t, const DeviceContext& dc, const PenUse& u)
        : t_(t), u_(u), rop_(dc.state().rop2),
          gap_(dc.state().bkMode == OPAQUE ? dc.deviceColour(dc.state().bkColour) : 0) {
        if (u.dashes) {
            left_ = u.dashes[0];
            for (int i = 0; i < u.dashCount; ++i) period_ += u.dashes[i];
        }
    }

    void segment(PointL a, PointL b) {
        // A solid segment wholly inside the clip is mixed pixel by pixel without the tests.
        if (!u_.dashes && t_.holds(a.x, a.y, b.x, b.y)) {
            const MixOne mix = kTables.ones[rop_];
            const std::uint32_t colour = u_.colour;
            walk(a, b, 0, steps(a, b), [&](int x, int y) {
                std::uint32_t& d = t_.line(y)[x];
                d = mix(colour, d);
            });
            return;
        }
        const std::int64_t n = steps(a, b);
        const auto [from, to] = shownSteps(a, b, t_.bounds());
        if (from >= to) {
            skip(n);
            return;
        }
        skip(from);
        walk(a, b, from, to, [this](int x, int y) { plot(x, y); });
        skip(n - to);
    }

    // The pixels a segment from a to b sets, b left out: one a step along the major axis.
    static std::int64_t steps(PointL a, PointL b) {
        return std::max(std::abs(std::int64_t{b.x} - a.x), std::abs(std::int64_t{b.y} - a.y));
    }

    // Steps [from, to) of the pixels from a towards b (b left out). Step i lies i pixels along
    // the major axis; the minor axis has then moved by minorSteps(i), so a walk can start at
    // any step where the whole one would pass. Device points lie within 2^30 of the origin,
    // so no product below leaves 64 bits.
    template <class Plot>
    static void walk(PointL a, PointL b, std::int64_t from, std::int64_t to, Plot&& plot) {
        const Axes w(a, b);
        if (from >= to) return;
        std::int64_t k = w.minorSteps(from);
        std::int64_t e = 2 * w.minor * (from + 1) - w.major - 2 * w.major * k;
        std::int64_t i = w.at + w.step * from, j = w.minorAt + w.minorStep * k;
        for (std::int64_t s = from; s < to; ++s) {
            if (w.xMajor)
                plot(static_cast<int>(i), static_cast<int>(j));
            else
                plot(static_cast<int>(j), static_cast<int>(i));
            if (e > 0) {
                j += w.minorStep;
                e -= 2 * w.major;
            }
            e += 2 * w.minor;
            i += w.step;
        }
    }

    // The steps whose pixels lie inside the box: one run, since both coordinates move
    // monotonically along a segment.
    static std::pair<std::int64_t, std::int64_t> shownSteps(PointL a, PointL b, const QRect& box) {
        const Axes w(a, b);
        if (w.major == 0 || box.isEmpty()) return {0, 0};
        const int lo = w.xMajor ? box.left() : box.top(), hi = w.xMajor ? box.right() : box.bottom();
        const int minorLo = w.xMajor ? box.top() : box.left(), minorHi = w.xMajor ? box.bottom() : box.right();
        // Along the major axis.
        std::int64_t first = w.step > 0 ? lo - w.at : w.at - hi;
        std::int64_t last = w.step > 0 ? hi - w.at : w.at - lo;
        first = std::max<std::int64_t>(first, 0);
        last = std::min<std::int64_t>(last, w.major - 1);
        if (first > last) return {0, 0};
        // Along the minor one: minorSteps grows with the step, so each bound is a search.
        const std::int64_t kLo = w.minorStep > 0 ? minorLo - w.minorAt : w.minorAt - minorHi;
        const std::int64_t kHi = w.minorStep > 0 ? minorHi - w.minorAt : w.minorAt - minorLo;
        const auto firstWith = [&](std::int64_t from, std::int64_t to, auto&& holds) {
            // The first step in [from, to] for which holds is true (to + 1 when none).
            std::int64_t lo2 = from, hi2 = to + 1;
            while (lo2 < hi2) {
                const std::int64_t mid = lo2 + (hi2 - lo2) / 2;
                if (holds(mid)) hi2 = mid;
                else lo2 = mid + 1;
            }
            return lo2;
        };
        first = firstWith(first, last, [&](std::int64_t s) { return w.minorSteps(s) >= kLo; });
        const std::int64_t end = firstWith(first, last, [&](std::int64_t s) { return w.minorSteps(s) > kHi; });
        return {first, end};
    }

    // The next pixel along the line (the dash pattern moves on by one).
    void plot(int x, int y) {
        if (!u_.dashes) {
            t_.pixel(x, y, u_.colour, rop_);
            return;
        }
        const bool on = (index_ & 1) == 0;
        if (on)
            t_.pixel(x, y, u_.colour, rop_);
        else if (gap_)
            t_.pixel(x, y, gap_, rop_);
        if (--left_ == 0) {
            index_ = (index_ + 1) % u_.dashCount;
            left_ = u_.dashes[index_];
        }
    }

    // A pixel at a place in the pattern: the one that many pixels from the pattern's start.
    void plotAt(int x, int y, std::int64_t place) {
        index_ = 0;
        left_ = u_.dashes[0];
        skip(place);
        plot(x, y);
    }

    // The pattern moves on over pixels that are not drawn.
    void skip(std::int64_t pixels) {
        if (!u_.dashes || pixels <= 0) return;
        pixels %= period_;
        while (pixels > 0) {
            const std::int64_t take = std::min<std::int64_t>(pixels, left_);
            left_ -= static_cast<int>(take);
            pixels -= take;
            if (left_ == 0) {
                index_ = (index_ + 1) % u_.dashCount;
                left_ = u_.dashes[index_];
            }
        }
    }

private:
    // A segment as its major and minor axes: the start and sign of each, and the lengths.
    struct Axes {
        bool xMajor;
        std::int64_t major, minor;
        std::int64_t at, minorAt;
        int step, minorStep;
        Axes(PointL a, PointL b) {
            const std::int64_t dx = std::abs(std::int64_t{b.x} - a.x), dy = std::abs(std::int64_t{b.y} - a.y);
            const int sx = b.x > a.x ? 1 : -1, sy = b.y > a.y ? 1 : -1;
            xMajor = dx >= dy;
            major = xMajor ? dx : dy;
            minor = xMajor ? dy : dx;
            at = xMajor ? a.x : a.y;
            minorAt = xMajor ? a.y : a.x;
            step = xMajor ? sx : sy;
            minorStep = xMajor ? sy : sx;
        }
        // How far the minor axis has moved at a step: floor((2 i minor + major - 1) / 2 major),
        // the count of the error term's overflows before it.
        std::int64_t minorSteps(std::int64_t i) const { return (2 * i * minor + major - 1) / (2 * major); }
    };

    const Target& t_;
    const PenUse& u_;
    int rop_;
    std::uint32_t gap_;
    int index_ = 0;
    int left_ = 0;
    std::int64_t period_ = 0;
};

// A miter reaches at most this many pen widths from its corner.
constexpr double kMiterLimit = 10;

// A wide pen's outline of the path, filled. A geometric pen's dashes come from the stroker
// unless the path's own dashes are given (dashed false).
QPainterPath wideStroke(const PenUse& u, const QPainterPath& path, bool dashed) {
    QPainterPathStroker s;
    s.setWidth(u.width);
    switch (u.flags & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: s.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: s.setCapStyle(Qt::FlatCap); break;
    default: s.setCapStyle(Qt::RoundCap); break;
    }
    switch (u.flags & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: s.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: s.setJoinStyle(Qt::MiterJoin); s.setMiterLimit(kMiterLimit); break;
    default: s.setJoinStyle(Qt::RoundJoin); break;
    }
    if (dashed && u.dashes && u.geometric) {
        QList<qreal> pattern;
        for (int i = 0; i < u.dashCount; ++i) pattern << u.dashes[i] / 3.0;
        s.setDashPattern(pattern);
    }
    return s.createStroke(path);
}

void strokeWide(const Target& t, Raster& r, const DeviceContext& dc, const PenUse& u,
                const QPainterPath& path, bool dashed = true) {
    addPathEdges(r, wideStroke(u, path, dashed));
    Paint p;
    p.colour = u.colour;
    fillEdges(t, r, true, p, dc.state().rop2);
}

// The part [t0, t1] (0 to 1) of the segment from a to b inside the box; false for none.
bool segmentInside(QPointF a, QPointF b, const QRectF& box, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double from[2] = {a.x(), a.y()};
    const double lo[2] = {box.left(), box.top()}, hi[2] = {box.right(), box.bottom()};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (from[k] < lo[k] || from[k] > hi[k]) return false;
            continue;
        }
        double enter = (lo[k] - from[k]) / d[k], leave = (hi[k] - from[k]) / d[k];
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    return t0 <= t1;
}

// A geometric pen's dashes along a polyline where they can show: the pattern (on, off...
// lengths in pen widths, from the start, on round a closed figure) walked over the whole
// length, its on pieces kept only inside the box, each a subpath through the vertices it
// passes, as the stroker's own dashes are. Outside the box the pattern moves on by whole
// periods at once, so a line far longer than the surface makes only the dashes that show.
QPainterPath dashesInside(const std::vector<QPointF>& pts, bool closed, const PenUse& u, const QRectF& box) {
    std::vector<double> dash(static_cast<std::size_t>(u.dashCount));
    double period = 0;
    for (int i = 0; i < u.dashCount; ++i) period += dash[i] = u.dashes[i] / 3.0 * u.width;
    QPainterPath out;
    int index = 0;
    double left = dash[0];
    bool open = false;  // a piece runs on in out
    const auto next = [&] {
        index = (index + 1) % u.dashCount;
        left = dash[static_cast<std::size_t>(index)];
        if (index & 1) open = false;
    };
    // Moves the pattern on by a length over which nothing is drawn.
    const auto pass = [&](double length) {
        open = false;
        if (length < left) {
            left -= length;
            return;
        }
        length -= left;
        next();
        length = std::fmod(length, period);
        while (length >= left) {
            length -= left;
            next();
        }
        left -= length;
    };
    const std::size_t n = pts.size();
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const QPointF a = pts[i], b = pts[(i + 1) % n];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (length == 0) continue;
        double t0, t1;
        if (!segmentInside(a, b, box, t0, t1)) {
            pass(length);
            continue;
        }
        const auto at = [&](double along) { return a + (b - a) * (along / length); };
        double along = t0 * length;
        const double end = t1 * length;
        if (along > 0) pass(along);
        while (along < end) {
            const double step = std::min(left, end - along);
            if ((index & 1) == 0) {
                if (!open) out.moveTo(at(along));
                out.lineTo(at(along + step));
                open = true;
            }
            along += step;
            left -= step;
            if (left <= 0) next();
        }
        if (end < length) pass(length - end);
    }
    return out;
}

// A wide pen along a polyline. A geometric dashed pen on a line that leaves the clip's
// bounds, widened by as far as a stroke reaches, has its dashes made here for the part
// inside only: the stroker would make every dash of the whole length (and gives up and
// draws solid past some thousands).
void strokeWideLine(const Target& t, Raster& r, const DeviceContext& dc, const PenUse& u,
                    const std::vector<QPointF>& pts, bool closed) {
    if (u.dashes && u.geometric && !t.bounds().isEmpty()) {
        const double margin = (kMiterLimit + 1) * u.width + 2;
        const QRectF box = QRectF(t.bounds()).adjusted(-margin, -margin, margin, margin);
        if (!std::all_of(pts.begin(), pts.end(), [&](const QPointF& p) { return box.contains(p); })) {
            strokeWide(t, r, dc, u, dashesInside(pts, closed, u, box), false);
            return;
        }
    }
    QPainterPath path;
    path.moveTo(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
    if (closed) path.closeSubpath();
    strokeWide(t, r, dc, u, path);
}

// Ellipses up to this width plus height have their styled outlines walked pixel by pixel;
// larger ones place each pixel they show in the pattern by the border's length before it.
constexpr std::int64_t kWalkedBorder = 4096;

// A styled one-pixel outline of an ellipse: its border pixels walked anticlockwise from the
// angle start (radians, y up) for sweep radians, the dash pattern moving on pixel by pixel
// as along a line. An ellipse too large to walk visits only the rows and columns the clip
// shows: each pixel takes the place in the pattern that the length of the border before it
// gives, counted as an 8-connected border counts its pixels (the larger of the x and y
// distances), so the dashes keep their lengths and the cost is that of what shows.
void dashedEllipseBorder(const Target& t, const DeviceContext& dc, const PenUse& u,
                         const EllipseRows& rows, int top, int bottom, double start, double sweep) {
    constexpr double kTurn = 2 * std::numbers::pi;
    const auto angleOf = [&](int x, int y) {
        double k = std::atan2(-(y + 0.5 - rows.cy), x + 0.5 - rows.cx) - start;
        while (k < 0) k += kTurn;
        return k;
    };
    ThinLine line(t, dc, u);
    if (2 * (rows.rx + rows.ry) <= kWalkedBorder) {
        struct Step {
            double at;
            int x, y;
        };
        std::vector<Step> steps;
        const auto collect = [&](int y, int a, int z) {
            for (int x = a; x <= z; ++x) {
                const double k = angleOf(x, y);
                if (k <= sweep) steps.push_back({k, x, y});
            }
        };
        ellipseBorder(rows, top, bottom, collect, [](int, int, int) {});
        std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
        for (const Step& s : steps) line.plot(s.x, s.y);
        return;
    }
    // The border's length from the parameter 0 (the east point) to the parameter p of
    // (rx cos p, ry sin p), quarter by quarter: y moves faster up to the parameter where
    // rx sin p = ry cos p, x after it.
    const double rx = rows.rx, ry = rows.ry;
    const double turn = std::atan2(ry, rx);
    const auto inQuarter = [&](double p) {
        return p <= turn ? ry * std::sin(p) : ry * std::sin(turn) + rx * (std::cos(turn) - std::cos(p));
    };
    const double quarter = inQuarter(std::numbers::pi / 2);
    const auto lengthTo = [&](double p) {
        if (p < 0) p += kTurn;
        const double half = std::numbers::pi / 2;
        if (p <= half) return inQuarter(p);
        if (p <= 2 * half) return 2 * quarter - inQuarter(2 * half - p);
        if (p <= 3 * half) return 2 * quarter + inQuarter(p - 2 * half);
        return 4 * quarter - inQuarter(4 * half - p);
    };
    // The parameter of the point of the border on a radial (radians, y up).
    const auto parameterOf = [&](double dx, double dy) { return std::atan2(dy * rx, dx * ry); };
    const double from = lengthTo(parameterOf(std::cos(start), std::sin(start)));
    const double whole = 4 * quarter;
    const auto [y0, y1] = t.rows(top, bottom);
    const auto visit = [&](int y, int a, int z) {
        const auto [x0, x1] = t.cols(a, z + 1);
        for (int x = x0; x < x1; ++x) {
            if (angleOf(x, y) > sweep) continue;
            double along = lengthTo(parameterOf(x + 0.5 - rows.cx, rows.cy - (y + 0.5))) - from;
            if (along < 0) along += whole;
            line.plotAt(x, y, static_cast<std::int64_t>(along));
        }
    };
    ellipseBorder(rows, y0, y1, visit, [](int, int, int) {});
}

// The path a wide frame is stroked along: through the outermost pixels of the figure's box,
// or far enough inside it that an inside-frame pen stays within the box.
QRectF frameBox(const RectL& d, const PenUse& u) {
    const double inset = u.insideFrame ? (u.width - 1) / 2 : 0;
    return QRectF(QPointF(d.left + inset, d.top + inset),
                  QPointF(d.right - 1 - inset, d.bottom - 1 - inset));
}

void outline(const Target& t, Raster& r, const DeviceContext& dc, const PenUse& u,
             const PointL* pts, int n, bool closed) {
    if (u.kind == PenUse::None || n < 2) return;
    if (u.kind == PenUse::Wide) {
        std::vector<QPointF> centre;
        centre.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) centre.emplace_back(pts[i].x, pts[i].y);
        strokeWideLine(t, r, dc, u, centre, closed);
        return;
    }
    ThinLine line(t, dc, u);
    for (int i = 0; i + 1 < n; ++i) line.segment(pts[i], pts[i + 1]);
    if (closed && !(pts[n - 1] == pts[0])) line.segment(pts[n - 1], pts[0]);
}


// --- on a printer's page ---
// A printer context computes the same device geometry and hands it to the page's painter as
// vectors. On a surface a pixel's centre lies at its integer coordinates, so the painter is
// moved by half a pixel and a span of pixels [a, z] covers a - 0.5 to z + 0.5.

bool noInkOnPaper(int rop) {
    return rop == R2_NOP || rop == R2_NOT || rop == R2_XORPEN || rop == R2_NOTXORPEN;
}

// The page painter for one call, with the context's clip; false when nothing lands: between
// pages, or a mode that only changes what is there (honoured when the call mixes by ROP2).
class Page {
public:
    Page(const DeviceContext& dc, bool mixes) {
        QPainter* p = dc.printSurface()->pagePainter();
        if (!p || (mixes && noInkOnPaper(dc.state().rop2))) return;
        // Every call sets all the state it draws with, so none is saved and restored.
        p_ = p;
        p_->setWorldTransform(QTransform());
        if (dc.state().clip) p_->setClipRegion(qregion(*dc.state().clip));
        else p_->setClipping(false);
        p_->setWorldTransform(QTransform::fromTranslate(0.5, 0.5));
    }
    // A figure filled with the brush, outlined with the pen.
    void fill(const QPainterPath& path, const QBrush& brush) const {
        p_->setPen(Qt::NoPen);
        p_->setBrush(brush);
        p_->drawPath(path);
    }
    void fill(const QRectF& rect, const QBrush& brush) const {
        p_->setPen(Qt::NoPen);
        p_->setBrush(brush);
        p_->drawRect(rect);
    }
    void stroke(const QPainterPath& path, const QPen& pen) const {
        p_->setPen(pen);
        p_->setBrush(Qt::NoBrush);
        p_->drawPath(path);
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    explicit operator bool() const { return p_ != nullptr; }
    QPainter* operator->() const { return p_; }
    QPainter& painter() const { return *p_; }

private:
    QPainter* p_ = nullptr;
};

// Set while a transparent pattern fills: a monochrome pattern's white bits leave no ink.
thread_local bool clearWhiteBits = false;

QBrush brushOnPage(const DeviceContext& dc, Raster& r, const BrushObject* brush) {
    if (clearWhiteBits && brush && brush->style == BS_PATTERN && brush->monoPattern && !qimage(brush->pattern).isNull()) {
        QImage tile = qimage(brush->pattern).convertToFormat(QImage::Format_ARGB32);
        const QRgb ink = dc.deviceColour(dc.state().textColour) | 0xFF000000u;
        for (int y = 0; y < tile.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
            for (int x = 0; x < tile.width(); ++x) line[x] = (line[x] & 0xFFFFFF) ? 0u : ink;
        }
        QBrush b(tile);
        b.setTransform(QTransform::fromTranslate(dc.state().patternOrg.x - 0.5, dc.state().patternOrg.y - 0.5));
        return b;
    }
    // The whole tile: a page has no clip bounds to cut it to.
    r.clipBounds = QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
    const Paint p = brushPaint(dc, r, brush);
    if (p.none) return Qt::NoBrush;
    if (!p.tile) return QBrush(QColor::fromRgba(p.colour | 0xFF000000u));
    QImage tile(p.tileWidth, p.tileHeight, QImage::Format_ARGB32);
    for (int y = 0; y < p.tileHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < p.tileWidth; ++x) line[x] = p.tile[y * p.tileWidth + x];
    }
    QBrush b(tile);
    // The tile's corner at the pattern origin, in the painter's half-pixel frame.
    b.setTransform(QTransform::fromTranslate(p.originX - 0.5, p.originY - 0.5));
    return b;
}

// The outline of a figure or line: a thin pen one device pixel wide along the pixel centres
// with its dashes (the gaps in the background colour in the opaque mode), a wide pen as the
// rasteriser's stroke.
void outlineOnPage(const Page& page, const DeviceContext& dc, const PenUse& u, const QPainterPath& path) {
    if (u.kind == PenUse::None) return;
    if (u.kind == PenUse::Wide) {
        page.fill(wideStroke(u, path, true), QColor::fromRgba(u.colour | 0xFF000000u));
        return;
    }
    QPen pen(QColor::fromRgba(u.colour | 0xFF000000u), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (u.dashes) {
        if (dc.state().bkMode == OPAQUE) {
            QPen gap = pen;
            gap.setColor(QColor::fromRgba(dc.deviceColour(dc.state().bkColour) | 0xFF000000u));
            page.stroke(path, gap);
        }
        QList<qreal> pattern;
        for (int i = 0; i < u.dashCount; ++i) pattern << u.dashes[i];
        pen.setDashPattern(pattern);
    }
    page.stroke(path, pen);
}

QPainterPath polylinePath(const PointL* pts, int n, bool closed) {
    QPainterPath path;
    if (n < 1) return path;
    path.moveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i) path.lineTo(pts[i].x, pts[i].y);
    if (closed) path.closeSubpath();
    return path;
}

// Pixels [left, right) x [top, bottom) as an area of the page.
QRectF pixelArea(int left, int top, int right, int bottom) {
    return QRectF(QPointF(left - 0.5, top - 0.5), QPointF(right - 0.5, bottom - 0.5));
}

}  // namespace

// --- lines and figures ---

bool DeviceContext::LineTo(int x, int y) {
    RecordScope rec(*this);
    if (rec) rec.call(MetaOp::LineTo, {x, y}, 1);
    const PointL pts[2] = {toDevice(state_.currentPos), toDevice({x, y})};
    state_.currentPos = {x, y};
    if (print_) {
        if (const Page page(*this, true); page) outlineOnPage(page, *this, penUse(*this), polylinePath(pts, 2, false));
        return true;
    }
    Target t(*this, *raster_);
    outline(t, *raster_, *this, penUse(*this), pts, 2, false);
    return true;
}

bool DeviceContext::Polyline(const PointL* points, int count) {
    if (!points || count < 2) return false;
    RecordScope rec(*this);
    if (rec) {
        std::vector<std::int32_t> v{count};
        for (int i = 0; i < count; ++i) v.insert(v.end(), {points[i].x, points[i].y});
        rec.call(MetaOp::Polyline, std::move(v), count, {}, 1);
    }
    auto& pts = raster_->points;
    pts.resize(count);
    for (int i = 0; i < count; ++i) pts[i] = toDevice(points[i]);
    if (print_) {
        if (const Page page(*this, true); page)
            outlineOnPage(page, *this, penUse(*this), polylinePath(pts.data(), count, false));
        return true;
    }
    Target t(*this, *raster_);
    outline(t, *raster_, *this, penUse(*this), pts.data(), count, false);
    return true;
}

bool DeviceContext::Polygon(const PointL* points, int count) {
    return PolyPolygon(points, &count, 1);
}

bool DeviceContext::PolyPolygon(const PointL* points, const int* counts, int polygons) {
    if (!points || !counts || polygons < 1) return false;
    std::size_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2) return false;
        total += static_cast<std::size_t>(counts[i]);
    }
    RecordScope rec(*this);
    if (rec) {
        std::vector<std::int32_t> v{polygons};
        v.insert(v.end(), counts, counts + polygons);
        for (std::size_t i = 0; i < total; ++i) v.insert(v.end(), {points[i].x, points[i].y});
        rec.call(MetaOp::PolyPolygon, std::move(v), static_cast<int>(total), {},
                 1 + static_cast<std::size_t>(polygons));
    }
    auto& r = *raster_;
    auto& pts = r.points;
    pts.resize(total);
    for (std::size_t i = 0; i < total; ++i) pts[i] = toDevice(points[i]);
    if (print_) {
        const Page page(*this, true);
        if (!page) return true;
        QPainterPath area;
        area.setFillRule(state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        std::size_t k = 0;
        for (int i = 0; i < polygons; ++i) {
            area.addPath(polylinePath(pts.data() + k, counts[i], true));
            k += counts[i];
        }
        page.fill(area, brushOnPage(*this, r, state_.brush.get()));
        const PenUse u = penUse(*this);
        k = 0;
        for (int i = 0; i < polygons; ++i) {
            outlineOnPage(page, *this, u, polylinePath(pts.data() + k, counts[i], true));
            k += counts[i];
        }
        return true;
    }
    Target t(*this, r);
    const Paint brush = brushPaint(*this, r, state_.brush.get());
    if (!brush.none) {
        std::size_t k = 0;
        for (int i = 0; i < polygons; ++i) {
            const int n = counts[i];
            for (int j = 0; j < n; ++j) {
                const PointL& a = pts[k + j];
                const PointL& b = pts[k + (j + 1) % n];
                addEdge(r, a.x, a.y, b.x, b.y);
            }
            k += n;
        }
        fillEdges(t, r, state_.polyFillMode == WINDING, brush, state_.rop2);
    }
    const PenUse u = penUse(*this);
    std::size_t k = 0;
    for (int i = 0; i < polygons; ++i) {
        outline(t, r, *this, u, pts.data() + k, counts[i], true);
        k += counts[i];
    }
    return true;
}

bool DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    RecordScope rec(*this);
    if (rec) rec.call(MetaOp::Rectangle, {left, top, right, bottom}, 2);
    const RectL d = deviceRect(left, top, right, bottom);
    auto& r = *raster_;
    if (print_) {
        const Page page(*this, true);
        if (!page) return true;
        const QBrush brush = brushOnPage(*this, r, state_.brush.get());
        const PenUse u = penUse(*this);
        if (u.kind == PenUse::None) {
            page.fill(pixelArea(d.left, d.top, d.right - 1, d.bottom - 1), brush);
        } else if (u.kind == PenUse::Thin) {
            if (d.right - d.left < 2 || d.bottom - d.top < 2) {
                page.fill(pixelArea(d.left, d.top, d.right, d.bottom), QColor::fromRgba(u.colour | 0xFF000000u));
                return true;
            }
            page.fill(pixelArea(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1), brush);
            QPainterPath frame;
            frame.addRect(QRectF(QPointF(d.left, d.top), QPointF(d.right - 1, d.bottom - 1)));
            outlineOnPage(page, *this, u, frame);
        } else {
            page.fill(pixelArea(d.left, d.top, d.right - 1, d.bottom - 1), brush);
            QPainterPath frame;
            frame.addRect(frameBox(d, u));
            outlineOnPage(page, *this, u, frame);
        }
        return true;
    }
    Target t(*this, r);
    const Paint brush = brushPaint(*this, r, state_.brush.get());
    const PenUse u = penUse(*this);
    const int rop = state_.rop2;
    const auto fill = [&](int l, int tp, int rt, int b, const Paint& p) {
        if (p.none) return;
        const auto [y0, y1] = t.rows(tp, b);
        for (int y = y0; y < y1; ++y) t.span(y, l, rt, p, rop);
    };
    if (u.kind == PenUse::None) {
        fill(d.left, d.top, d.right - 1, d.bottom - 1, brush);
        return true;
    }
    if (u.kind == PenUse::Thin) {
        if (d.right - d.left < 2 || d.bottom - d.top < 2) {
            Paint p;
            p.colour = u.colour;
            fill(d.left, d.top, d.right, d.bottom, p);
            return true;
        }
        fill(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1, brush);
        const PointL corners[4] = {{d.left, d.top}, {d.right - 1, d.top},
                                   {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
        outline(t, r, *this, u, corners, 4, true);
        return true;
    }
    fill(d.left, d.top, d.right - 1, d.bottom - 1, brush);
    const QRectF box = frameBox(d, u);  // round from the top left, as a rectangle path runs
    strokeWideLine(t, r, *this, u, {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}, true);
    return true;
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    RecordScope rec(*this);
    if (rec) rec.call(MetaOp::Ellipse, {left, top, right, bottom}, 2);
    const RectL d = deviceRect(left, top, right, bottom);
    auto& r = *raster_;
    if (print_) {
        const Page page(*this, true);
        if (!page) return true;
        const QBrush brush = brushOnPage(*this, r, state_.brush.get());
        const PenUse u = penUse(*this);
        QPainterPath area;
        if (u.kind == PenUse::None) {
            area.addEllipse(pixelArea(d.left, d.top, d.right - 1, d.bottom - 1));
            page.fill(area, brush);
            return true;
        }
        area.addEllipse(pixelArea(d.left, d.top, d.right, d.bottom).adjusted(0.5, 0.5, -0.5, -0.5));
        page.fill(area, brush);
        QPainterPath frame;
        frame.addEllipse(u.kind == PenUse::Thin ? QRectF(QPointF(d.left, d.top), QPointF(d.right - 1, d.bottom - 1))
                                                : frameBox(d, u));
        outlineOnPage(page, *this, u, frame);
        return true;
    }
    Target t(*this, r);
    const Paint brush = brushPaint(*this, r, state_.brush.get());
    const PenUse u = penUse(*this);
    const int rop = state_.rop2;
    const auto fillRows = [&](const EllipseRows& e, int tp, int b) {
        if (brush.none) return;
        const auto [y0, y1] = t.rows(tp, b);
        for (int y = y0; y < y1; ++y) {
            int a, z;
            if (e.row(y, a, z)) t.span(y, a, z + 1, brush, rop);
        }
    };
    if (u.kind == PenUse::None) {
        fillRows(EllipseRows(d.left, d.top, d.right - 1, d.bottom - 1), d.top, d.bottom - 1);
        return true;
    }
    if (u.kind == PenUse::Thin) {
        Paint pen;
        pen.colour = u.colour;
        const EllipseRows rows(d.left, d.top, d.right, d.bottom);
        const auto [y0, y1] = t.rows(d.top, d.bottom);
        ellipseBorder(
            rows, y0, y1,
            [&](int y, int a, int z) { if (a <= z && !u.dashes) t.span(y, a, z + 1, pen, rop); },
            [&](int y, int a, int z) { if (!brush.none) t.span(y, a, z + 1, brush, rop); });
        if (u.dashes) dashedEllipseBorder(t, *this, u, rows, d.top, d.bottom, 0, 2 * std::numbers::pi);
        return true;
    }
    fillRows(EllipseRows(d.left, d.top, d.right, d.bottom), d.top, d.bottom);
    QPainterPath path;
    path.addEllipse(frameBox(d, u));
    strokeWide(t, r, *this, u, path);
    return true;
}

bool DeviceContext::Arc(int left, int top, int right, int bottom, int xStart, int yStart,
                        int xEnd, int yEnd) {
    RecordScope rec(*this);
    if (rec) rec.call(MetaOp::Arc, {left, top, right, bottom, xStart, yStart, xEnd, yEnd}, 2);
    const RectL d = deviceRect(left, top, right, bottom);
    const PointL s = toDevice({xStart, yStart});
    const PointL e = toDevice({xEnd, yEnd});
    auto& r = *raster_;
    Target t(*this, r);
    const PenUse u = penUse(*this);
    if (u.kind == PenUse::None) return true;
    const EllipseRows rows(d.left, d.top, d.right, d.bottom);
    constexpr double kTurn = 2 * std::numbers::pi;
    // Angles anticlockwise on the screen (y down), from the centre.
    const auto angle = [&](double x, double y) {
        const double a = std::atan2(-(y - rows.cy), x - rows.cx);
        return a < 0 ? a + kTurn : a;
    };
    const double a0 = angle(s.x + 0.5, s.y + 0.5);
    double sweep = angle(e.x + 0.5, e.y + 0.5) - a0;
    if (sweep <= 0) sweep += kTurn;
    if (print_) {
        const Page page(*this, true);
        if (!page) return true;
        const QRectF box = frameBox(d, u);
        QPainterPath path;
        path.arcMoveTo(box, a0 * 180 / std::numbers::pi);
        path.arcTo(box, a0 * 180 / std::numbers::pi, sweep * 180 / std::numbers::pi);
        outlineOnPage(page, *this, u, path);
        return true;
    }
    if (u.kind == PenUse::Wide) {
        const QRectF box = frameBox(d, u);
        QPainterPath path;
        path.arcMoveTo(box, a0 * 180 / std::numbers::pi);
        path.arcTo(box, a0 * 180 / std::numbers::pi, sweep * 180 / std::numbers::pi);
        strokeWide(t, r, *this, u, path);
        return true;
    }
    if (u.dashes) {
        dashedEllipseBorder(t, *this, u, rows, d.top, d.bottom, a0, sweep);
        return true;
    }
    const int rop = state_.rop2;
    const auto plotRun = [&](int y, int a, int z) {
        const auto [x0, x1] = t.cols(a, z + 1);
        for (int x = x0; x < x1; ++x) {
            double k = angle(x + 0.5, y + 0.5) - a0;
            if (k < 0) k += kTurn;
            if (k <= sweep) t.pixel(x, y, u.colour, rop);
        }
    };
    const auto [y0, y1] = t.rows(d.top, d.bottom);
    ellipseBorder(rows, y0, y1, plotRun, [](int, int, int) {});
    return true;
}

bool DeviceContext::FillRect(const RectL& rect, Handle brushHandle) {
    RecordScope rec(*this);
    if (rec) rec.brushCall(MetaOp::FillRect, {rect.left, rect.top, rect.right, rect.bottom}, brushHandle);
    auto brush = objectAs<BrushObject>(brushHandle, OBJ_BRUSH);
    if (!brush && brushHandle > 0 && brushHandle <= 31) {
        // A system colour index plus one stands for that colour's brush (no handle is so small).
        brush = std::make_shared<BrushObject>();
        brush->colour = GetSysColor(static_cast<int>(brushHandle - 1));
    }
    if (!brush) return false;
    const RectL d = deviceRect(rect.left, rect.top, rect.right, rect.bottom);
    auto& r = *raster_;
    if (print_) {
        if (const Page page(*this, false); page)
            page.fill(pixelArea(d.left, d.top, d.right, d.bottom), brushOnPage(*this, r, brush.get()));
        return true;
    }
    Target t(*this, r);
    const Paint p = brushPaint(*this, r, brush.get());
    if (p.none) return true;
    const auto [y0, y1] = t.rows(d.top, d.bottom);
    for (int y = y0; y < y1; ++y) t.span(y, d.left, d.right, p, R2_COPYPEN);
    return true;
}

bool DeviceContext::FrameRect(const RectL& rect, Handle brushHandle) {
    RecordScope rec(*this);
    if (rec) rec.brushCall(MetaOp::FrameRect, {rect.left, rect.top, rect.right, rect.bottom}, brushHandle);
    auto brush = objectAs<BrushObject>(brushHandle, OBJ_BRUSH);
    if (!brush) return false;
    const RectL d = deviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (d.right <= d.left || d.bottom <= d.top) return true;
    auto& r = *raster_;
    if (print_) {
        const Page page(*this, false);
        if (!page) return true;
        QPainterPath frame;
        frame.addRect(pixelArea(d.left, d.top, d.right, d.bottom));
        if (d.right - d.left > 2 && d.bottom - d.top > 2) frame.addRect(pixelArea(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1));
        frame.setFillRule(Qt::OddEvenFill);
        page.fill(frame, brushOnPage(*this, r, brush.get()));
        return true;
    }
    Target t(*this, r);
    const Paint p = brushPaint(*this, r, brush.get());
    if (p.none) return true;
    t.span(d.top, d.left, d.right, p, R2_COPYPEN);
    if (d.bottom - 1 > d.top) t.span(d.bottom - 1, d.left, d.right, p, R2_COPYPEN);
    const auto [y0, y1] = t.rows(d.top + 1, d.bottom - 1);
    for (int y = y0; y < y1; ++y) {
        t.span(y, d.left, d.left + 1, p, R2_COPYPEN);
        if (d.right - 1 > d.left) t.span(y, d.right - 1, d.right, p, R2_COPYPEN);
    }
    return true;
}

bool DeviceContext::DrawFocusRect(const RectL& rect) {
    RecordScope rec(*this);
    if (rec) rec.call(MetaOp::DrawFocusRect, {rect.left, rect.top, rect.right, rect.bottom}, 2);
    const RectL d = deviceRect(rect.left, rect.top, rect.right, rect.bottom);
    if (d.right <= d.left || d.bottom <= d.top || print_) return true;  // an inversion: no ink
    Target t(*this, *raster_);
    const auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) t.pixel(x, y, 0, R2_NOT);
    };
    const auto [x0, x1] = t.cols(d.left, d.right);
    for (int x = x0; x < x1; ++x) {
        dot(x, d.top);
        if (d.bottom - 1 > d.top) dot(x, d.bottom - 1);
    }
    const auto [y0, y1] = t.rows(d.top + 1, d.bottom - 1);
    for (int y = y0; y < y1; ++y) {
        dot(d.left, y);
        if (d.right - 1 > d.left) dot(d.right - 1, y);
    }
    return true;
}

Colour DeviceContext::SetPixel(int x, int y, Colour c) {
    RecordScope rec(*this);
    if (rec) rec.call(MetaOp::SetPixel, {x, y, static_cast<std::int32_t>(c & 0xFFFFFF)}, 1);
    if (recorder_) return c & 0xFFFFFF;
    const PointL p = toDevice({x, y});
    if (print_) {
        const Page page(*this, false);
        if (!page) return CLR_INVALID;
        const std::uint32_t v = deviceColour(c);
        page.fill(pixelArea(p.x, p.y, p.x + 1, p.y + 1), QColor::fromRgba(v | 0xFF000000u));
        return toColour(v);
    }
    Target t(*this, *raster_);
    if (!t.inClip(p.x, p.y)) return CLR_INVALID;
    const std::uint32_t v = deviceColour(c);
    t.line(p.y)[p.x] = v;
    return toColour(v);
}

Colour DeviceContext::GetPixel(int x, int y) const {
    const PointL p = toDevice({x, y});
    if (!qregion(deviceClip()).contains(QPoint(p.x, p.y))) return CLR_INVALID;
    return toColour(qimage(surface()).pixel(p.x, p.y));
}

// --- block transfers ---

bool DeviceContext::PatBlt(int x, int y, int width, int height, std::uint32_t rop) {
    const std::uint8_t code = (rop >> 16) & 0xFF;
    if (usesSource(code)) return false;
    RecordScope rec(*this);
    if (rec) rec.call(MetaOp::PatBlt, {x, y, x + width, y + height, static_cast<std::int32_t>(rop)}, 2);
    const RectL d = deviceRect(x, y, x + width, y + height);
    auto& r = *raster_;
    if (print_) {
        // Black and white stay; an operation on the destination alone leaves no ink; any
        // other draws as PATCOPY.
        if (code != 0x00 && code != 0xFF && !usesPattern(code)) return true;
        const Page page(*this, false);
        if (!page) return true;
        const QRectF area = pixelArea(d.left, d.top, d.right, d.bottom);
        if (code == 0x00 || code == 0xFF) page.fill(area, code == 0 ? Qt::black : Qt::white);
        else page.fill(area, brushOnPage(*this, r, state_.brush.get()));
        return true;
    }
    Target t(*this, r);
    const Paint p = brushPaint(*this, r, state_.brush.get());
    if (p.none && usesPattern(code)) return true;
    for (const QRect& q : r.clip) {
        const QRect area = q.intersected(QRect(QPoint(d.left, d.top), QPoint(d.right - 1, d.bottom - 1)));
        for (int yy = area.top(); yy <= area.bottom(); ++yy) {
            std::uint32_t* px = t.line(yy);
            for (int xx = area.left(); xx <= area.right(); ++xx) {
                const std::uint32_t pat = p.none ? 0 : p.at(xx, yy);
                if (p.tile && !(pat >> 24)) continue;
                px[xx] = rop3(code, pat, 0, px[xx]);
            }
        }
    }
    return true;
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext* source,
                           int xSrc, int ySrc, std::uint32_t rop) {
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

namespace {

// Which source pixel each destination pixel takes: nearest, mirrored when asked. Only the
// destination pixels [from, to) are mapped (those the clip can show), so a huge destination
// costs nothing beyond its visible part.
struct SampleMap {
    int first = 0;
    std::vector<int> map;
    int operator[](int i) const { return map[i - first]; }
};

void sampleMap(SampleMap& m, int count, int srcStart, int srcCount, bool mirror, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, count);
    m.first = from;
    m.map.resize(static_cast<std::size_t>(std::max(0, to - from)));
    for (int i = from; i < to; ++i) {
        int k = static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * srcCount / (2 * static_cast<std::int64_t>(count)));
        if (mirror) k = srcCount - 1 - k;
        m.map[i - from] = srcStart + k;
    }
}

}  // namespace

bool DeviceContext::StretchBlt(int x, int y, int width, int height, const DeviceContext* source,
                               int xSrc, int ySrc, int widthSrc, int heightSrc,
                               std::uint32_t rop) {
    const std::uint8_t code = (rop >> 16) & 0xFF;
    const bool needSource = usesSource(code);
    if (needSource && !source) return false;
    RecordScope rec(*this);
    if (rec) rec.blt(x, y, width, height, needSource ? source : nullptr, xSrc, ySrc, widthSrc, heightSrc, rop);
    const PointL d0 = toDevice({x, y}), d1 = toDevice({x + width, y + height});
    const int dw = d1.x - d0.x, dh = d1.y - d0.y;
    if (dw == 0 || dh == 0) return true;
    if (print_) {
        // Every operation with a source draws as SRCCOPY; the others as PatBlt would.
        if (!needSource) return PatBlt(x, y, width, height, rop);
        const PointL s0 = source->toDevice({xSrc, ySrc});
        const PointL s1 = source->toDevice({xSrc + widthSrc, ySrc + heightSrc});
        if (s0.x == s1.x || s0.y == s1.y) return true;
        QImage picture = qimage(source->surface())
                             .copy(QRect(QPoint(std::min(s0.x, s1.x), std::min(s0.y, s1.y)),
                                         QPoint(std::max(s0.x, s1.x) - 1, std::max(s0.y, s1.y) - 1)))
                             .convertToFormat(QImage::Format_RGB32);
        if (source->isMono()) {
            const QRgb black = deviceColour(state_.textColour) | 0xFF000000u;
            const QRgb white = deviceColour(state_.bkColour) | 0xFF000000u;
            for (int yy = 0; yy < picture.height(); ++yy) {
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(yy));
                for (int xx = 0; xx < picture.width(); ++xx) line[xx] = (line[xx] & 0xFFFFFF) ? white : black;
            }
        }
        picture = picture.mirrored((dw < 0) != (s1.x < s0.x), (dh < 0) != (s1.y < s0.y));
        const Page page(*this, false);
        if (page) {
            const RectL d = deviceRect(x, y, x + width, y + height);
            page->drawImage(pixelArea(d.left, d.top, d.right, d.bottom), picture);
        }
        return true;
    }
    SampleMap cols, rows;
    const int left = std::min(d0.x, d1.x), top = std::min(d0.y, d1.y);
    const QRect shown = qregion(deviceClip()).boundingRect();
    QImage snapshot;
    const QImage* src = nullptr;
    bool convertToMono = false, convertFromMono = false;
    std::uint32_t srcBk = 0, black = 0, white = 0;
    if (needSource) {
        const PointL s0 = source->toDevice({xSrc, ySrc});
        const PointL s1 = source->toDevice({xSrc + widthSrc, ySrc + heightSrc});
        const int sw = s1.x - s0.x, sh = s1.y - s0.y;
        if (sw == 0 || sh == 0) return true;
        sampleMap(cols, std::abs(dw), std::min(s0.x, s1.x), std::abs(sw), (dw < 0) != (sw < 0),
                  shown.left() - left, shown.right() + 1 - left);
        sampleMap(rows, std::abs(dh), std::min(s0.y, s1.y), std::abs(sh), (dh < 0) != (sh < 0),
                  shown.top() - top, shown.bottom() + 1 - top);
        src = &qimage(source->surface());
        if (src == &qimage(surface())) {  // the same pixels: read them as they were
            snapshot = src->copy();
            src = &snapshot;
        }
        convertToMono = isMono() && !source->isMono();
        convertFromMono = !isMono() && source->isMono();
        srcBk = source->deviceColour(source->state_.bkColour) & 0xFFFFFF;
        black = deviceColour(state_.textColour);
        white = deviceColour(state_.bkColour);
    }
    auto& r = *raster_;
    Target t(*this, r);
    const Paint p = usesPattern(code) ? brushPaint(*this, r, state_.brush.get()) : Paint{};
    const QRect dest(left, top, std::abs(dw), std::abs(dh));
    // A plain copy of the same size takes each row's run of source pixels at once.
    const bool plainCopy = code == 0xCC && !convertToMono && !convertFromMono && !cols.map.empty() &&
                           cols.map.back() - cols.map.front() == static_cast<int>(cols.map.size()) - 1;
    for (const QRect& q : r.clip) {
        const QRect area = q.intersected(dest);
        if (plainCopy) {
            // Columns whose source pixel lies inside the source.
            const int shift = cols.map.front() - (left + cols.first);
            const int from = std::max(area.left(), -shift);
            const int to = std::min(area.right(), src->width() - 1 - shift);
            for (int yy = area.top(); yy <= area.bottom() && from <= to; ++yy) {
                const int sy = rows[yy - top];
                if (sy < 0 || sy >= src->height()) continue;
                const auto* sline = reinterpret_cast<const QRgb*>(src->constScanLine(sy));
                std::uint32_t* px = t.line(yy);
                for (int xx = from; xx <= to; ++xx) px[xx] = sline[xx + shift] | kOpaque;
            }
            continue;
        }
        for (int yy = area.top(); yy <= area.bottom(); ++yy) {
            std::uint32_t* px = t.line(yy);
            const int sy = needSource ? rows[yy - top] : 0;
            if (needSource && (sy < 0 || sy >= src->height())) continue;
            const auto* sline =
                needSource ? reinterpret_cast<const QRgb*>(src->constScanLine(sy)) : nullptr;
            for (int xx = area.left(); xx <= area.right(); ++xx) {
                std::uint32_t s = 0;
                if (needSource) {
                    const int sx = cols[xx - left];
                    if (sx < 0 || sx >= src->width()) continue;
                    s = sline[sx];
                    if (convertToMono)
                        s = (s & 0xFFFFFF) == srcBk ? kWhite : kBlack;
                    else if (convertFromMono)
                        s = (s & 0xFFFFFF) ? white : black;
                }
                std::uint32_t pat = 0;
                if (p.tile) {
                    pat = p.at(xx, yy);
                    if (!(pat >> 24)) continue;
                } else if (!p.none) {
                    pat = p.colour;
                }
                px[xx] = rop3(code, pat, s, px[xx]);
            }
        }
    }
    return true;
}

// --- idioms ---

bool DeviceContext::drawMaskedBitmap(const RectL& dst, Handle picture, Handle mask) {
    auto pic = objectAs<BitmapObject>(picture, OBJ_BITMAP);
    auto msk = objectAs<BitmapObject>(mask, OBJ_BITMAP);
    if (!pic || !msk) return false;
    RecordScope rec(*this);
    if (rec) rec.masked(dst, picture, mask);
    const RectL d = deviceRect(dst.left, dst.top, dst.right, dst.bottom);
    const int w = d.right - d.left, h = d.bottom - d.top;
    if (w <= 0 || h <= 0) return true;
    if (print_) {
        // The picture where the mask is black, as one image with alpha, each stretched to
        // the rectangle as the blits would.
        const QImage maskImage = qimage(msk->image).scaled(w, h).convertToFormat(QImage::Format_RGB32);
        QImage picture = qimage(pic->image).scaled(w, h).convertToFormat(QImage::Format_ARGB32);
        const QRgb black = deviceColour(state_.textColour) | 0xFF000000u;
        const QRgb white = deviceColour(state_.bkColour) | 0xFF000000u;
        for (int yy = 0; yy < h; ++yy) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(yy));
            const auto* ml = reinterpret_cast<const QRgb*>(maskImage.constScanLine(yy));
            for (int xx = 0; xx < w; ++xx) {
                QRgb v = pic->mono ? ((line[xx] & 0xFFFFFF) ? white : black) : (line[xx] | 0xFF000000u);
                line[xx] = (ml[xx] & 0xFFFFFF) ? 0u : v;
            }
        }
        if (const Page page(*this, false); page) page->drawImage(pixelArea(d.left, d.top, d.right, d.bottom), picture);
        return true;
    }
    SampleMap pc, pr, mc, mr;
    const QRect shown = qregion(deviceClip()).boundingRect();
    const int c0 = shown.left() - d.left, c1 = shown.right() + 1 - d.left;
    const int r0 = shown.top() - d.top, r1 = shown.bottom() + 1 - d.top;
    sampleMap(pc, w, 0, qimage(pic->image).width(), false, c0, c1);
    sampleMap(pr, h, 0, qimage(pic->image).height(), false, r0, r1);
    sampleMap(mc, w, 0, qimage(msk->image).width(), false, c0, c1);
    sampleMap(mr, h, 0, qimage(msk->image).height(), false, r0, r1);
    const std::uint32_t black = deviceColour(state_.textColour);
    const std::uint32_t white = deviceColour(state_.bkColour);
    // Each bitmap arrives as a blit would bring it: monochrome pixels in the text and
    // background colours, colour pixels made black or white on a monochrome surface.
    const auto bring = [&](const BitmapObject& b, QRgb v) -> std::uint32_t {
        if (b.mono && !isMono()) return (v & 0xFFFFFF) ? white : black;
        if (!b.mono && isMono())
            return (v & 0xFFFFFF) == (deviceColour(state_.bkColour) & 0xFFFFFF) ? kWhite : kBlack;
        return v;
    };
    auto& r = *raster_;
    Target t(*this, r);
    for (const QRect& q : r.clip) {
        const QRect area = q.intersected(QRect(d.left, d.top, w, h));
        for (int yy = area.top(); yy <= area.bottom(); ++yy) {
            std::uint32_t* px = t.line(yy);
            const auto* pl = reinterpret_cast<const QRgb*>(qimage(pic->image).constScanLine(pr[yy - d.top]));
            const auto* ml = reinterpret_cast<const QRgb*>(qimage(msk->image).constScanLine(mr[yy - d.top]));
            for (int xx = area.left(); xx <= area.right(); ++xx) {
                const std::uint32_t p = bring(*pic, pl[pc[xx - d.left]]);
                const std::uint32_t m = bring(*msk, ml[mc[xx - d.left]]);
                px[xx] = (((px[xx] ^ p) & m) ^ p) | kOpaque;
            }
        }
    }
    return true;
}

bool DeviceContext::fillTransparentPattern(const PointL* points, const int* counts, int polygons,
                                           Handle patternBrush, Colour colour) {
    auto brush = objectAs<BrushObject>(patternBrush, OBJ_BRUSH);
    if (!brush || brush->style != BS_PATTERN || !brush->monoPattern) return false;
    RecordScope rec(*this);
    if (rec) rec.pattern(points, counts, polygons, patternBrush, colour);
    if (print_) {
        // One fill whose tile has the colour on the black bits and nothing on the white ones:
        // the masking passes would need the page's pixels.
        SaveDC();
        SelectObject(GetStockObject(NULL_PEN));
        SelectObject(patternBrush);
        state_.textColour = colour;
        state_.bkColour = RGB(255, 255, 255);
        state_.rop2 = R2_COPYPEN;
        clearWhiteBits = true;
        const bool ok = PolyPolygon(points, counts, polygons);
        clearWhiteBits = false;
        RestoreDC(-1);
        return ok;
    }
    SaveDC();
    SelectObject(GetStockObject(NULL_PEN));
    SelectObject(patternBrush);
    state_.textColour = RGB(0, 0, 0);
    state_.bkColour = RGB(255, 255, 255);
    state_.rop2 = R2_MASKPEN;
    bool ok = PolyPolygon(points, counts, polygons);
    state_.textColour = colour;
    state_.bkColour = RGB(0, 0, 0);
    state_.rop2 = R2_MERGEPEN;
    ok = ok && PolyPolygon(points, counts, polygons);
    RestoreDC(-1);
    return ok;
}

}  // namespace platform::gdi
