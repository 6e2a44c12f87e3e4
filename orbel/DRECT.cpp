#include "orbel/DRECT.h"

#include <algorithm>
#include <utility>

#include "orbel/GEORECT.h"

// Unions wider or higher than this come from a null ordinate (1e308) taking part.
static constexpr double UNION_DODGY_SIZE = 1e300;

Rectangle::Rectangle(const clsDPoint* points, std::int32_t count) {
    if (points == nullptr || count <= 0) return;
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (std::int32_t i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    m_origin = clsDPoint(minX, minY);
    m_size.Set(maxX - minX, maxY - minY);
}

void Rectangle::Normalize() {
    if (m_size.Width() < 0) {
        m_origin.x += m_size.Width();
        m_size.SetWidth(-m_size.Width());
    }
    if (m_size.Height() < 0) {
        m_origin.y += m_size.Height();
        m_size.SetHeight(-m_size.Height());
    }
}

void Rectangle::SnapToPrecision(int p) {
    m_origin.SetPrecision(p);
    const double oldMaxX = MaxX(), oldMaxY = MaxY();
    m_origin.FloorToPrecision();
    const double step = PrecisionStep[p], inverse = InversePrecisionStep[p];
    // Round up to whole steps so the far edges stay covered.
    const auto up = [step, inverse](double size) {
        double whole;
        const double fraction = std::modf(size * inverse, &whole);
        return fraction != 0 ? whole * step + step : whole * step;
    };
    m_size.Set(up(oldMaxX - m_origin.x), up(oldMaxY - m_origin.y));
}

void Rectangle::Union(const Rectangle& other) {
    if (other.IsAllZero()) return;
    if (IsAllZero()) {
        m_origin.SetXY(other.m_origin.x, other.m_origin.y);
        m_size = other.m_size;
        return;
    }
    const double left = std::min(m_origin.x, other.m_origin.x);
    const double bottom = std::min(m_origin.y, other.m_origin.y);
    const double right = std::max(MaxX(), other.MaxX());
    const double top = std::max(MaxY(), other.MaxY());
    const double width = right - left, height = top - bottom;
    if (!(width <= UNION_DODGY_SIZE && height <= UNION_DODGY_SIZE)) {
        // A null ordinate took part: keep the extent as it was rather than a bogus one.
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("DRECT", 72, CORE_ERROR, "Rectangle::Union - input dodgy?");
        return;
    }
    m_origin.SetXY(left, bottom);
    m_size.Set(width, height);
}

bool Rectangle::Intersect(const Rectangle& other) {
    // A negative size is a reversed range.
    const auto range = [](double lo, double size) {
        return size < 0 ? std::make_pair(lo + size, lo) : std::make_pair(lo, lo + size);
    };
    const auto [ax1, ax2] = range(m_origin.x, m_size.Width());
    const auto [ay1, ay2] = range(m_origin.y, m_size.Height());
    const auto [bx1, bx2] = range(other.m_origin.x, other.m_size.Width());
    const auto [by1, by2] = range(other.m_origin.y, other.m_size.Height());
    const double left = std::max(ax1, bx1), right = std::min(ax2, bx2);
    const double bottom = std::max(ay1, by1), top = std::min(ay2, by2);
    if (top > bottom && right > left) {
        m_origin.SetXY(left, bottom);
        m_size.Set(right - left, top - bottom);
        return true;
    }
    m_origin.Set(0, 0, 0);
    m_size.Set(0, 0);
    return false;
}

int Rectangle::Subtract(const Rectangle& other, Rectangle out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = Rectangle(m_origin, 0, 0);
    if (!Overlaps(other)) {
        out[0] = *this;
        return 1;
    }
    // The other clamped to this one; the four pieces around it (left, bottom, right, top,
    // turning like a pinwheel) tile this rectangle minus the other whatever part of the
    // other sticks out, so a band across the whole rectangle leaves both sides.
    const double x1 = MinX(), x2 = MaxX(), y1 = MinY(), y2 = MaxY();
    const double cx1 = std::clamp(other.MinX(), x1, x2), cx2 = std::clamp(other.MaxX(), x1, x2);
    const double cy1 = std::clamp(other.MinY(), y1, y2), cy2 = std::clamp(other.MaxY(), y1, y2);
    const double pieces[4][4] = {
        {x1, cx1, cy1, y2},  // left of the other
        {x1, cx2, y1, cy1},  // below it
        {cx2, x2, y1, cy2},  // right of it
        {cx1, x2, cy2, y2},  // above it
    };
    int n = 0;
    for (const auto& p : pieces) {
        if (!(p[1] > p[0] && p[3] > p[2])) continue;
        clsDPoint origin = m_origin;
        origin.SetXY(p[0], p[2]);
        out[n++] = Rectangle(origin, p[1] - p[0], p[3] - p[2]);
    }
    return n;
}

bool Rectangle::ClipSegment(clsDPoint& a, clsDPoint& b) const {
    std::int16_t c1 = OutCode(a), c2 = OutCode(b);
    // Each round pins one ordinate to an edge; the cap only guards against rounding
    // bouncing a point between two edges at a corner.
    for (int round = 0; round < 16; ++round) {
        if ((c1 | c2) == 0) return true;
        if ((c1 & c2) != 0) return false;
        const bool fromA = c1 != 0;
        const std::int16_t c = fromA ? c1 : c2;
        const double dx = b.x - a.x, dy = b.y - a.y;
        clsDPoint cross;
        if (c & OUTCODE_ABOVE) cross.SetXY(a.x + (MaxY() - a.y) * dx / dy, MaxY());
        else if (c & OUTCODE_BELOW) cross.SetXY(a.x + (m_origin.y - a.y) * dx / dy, m_origin.y);
        else if (c & OUTCODE_RIGHT) cross.SetXY(MaxX(), a.y + (MaxX() - a.x) * dy / dx);
        else cross.SetXY(m_origin.x, a.y + (m_origin.x - a.x) * dy / dx);
        if (fromA) {
            a = cross;
            c1 = OutCode(a);
        } else {
            b = cross;
            c2 = OutCode(b);
        }
    }
    return false;
}

bool Rectangle::SegmentIntersects(const clsDPoint& a, const clsDPoint& b) const {
    const std::int16_t c1 = OutCode(a), c2 = OutCode(b);
    if (c1 == 0 && c2 == 0) return true;
    if ((c1 & c2) != 0) return false;
    if (IsNullOrdinate(a.x) || IsNullOrdinate(b.x) || IsNullOrdinate(a.y) || IsNullOrdinate(b.y)) return false;
    if (c1 == 0 || c2 == 0) return true;
    const clsDPoint outline[5] = {clsDPoint(MinX(), MinY()), clsDPoint(MaxX(), MinY()), clsDPoint(MaxX(), MaxY()),
                                  clsDPoint(MinX(), MaxY()), clsDPoint(MinX(), MinY())};
    for (int i = 0; i < 4; ++i)
        if (SegmentsIntersect(outline[i], outline[i + 1], a, b)) return true;
    return false;
}
