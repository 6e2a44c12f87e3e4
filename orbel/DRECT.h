// The axis-aligned extent of the engine: an origin point with a width and a height in
// microns, with its set operations, containment and overlap tests, precision snap and
// clipping; beside it the size pair and the integer (pixel) rectangle.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/export.h"

class ORBEL_CORE_API clsDSize {
public:
    clsDSize() = default;
    clsDSize(double width, double height) : m_width(width), m_height(height) {}

    void Set(double width, double height) { m_width = width; m_height = height; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void SetWidth(double width) { m_width = width; }
    void SetHeight(double height) { m_height = height; }
    clsDSize& operator+=(const clsDSize& o) { m_width += o.m_width; m_height += o.m_height; return *this; }
    clsDSize& operator-=(const clsDSize& o) { m_width -= o.m_width; m_height -= o.m_height; return *this; }
    clsDSize operator*(double f) const { return clsDSize(m_width * f, m_height * f); }

private:
    double m_width = 0.0;
    double m_height = 0.0;
};

// Region codes of Rectangle::OutCode.
inline constexpr std::int16_t OUTCODE_ABOVE = 1;
inline constexpr std::int16_t OUTCODE_BELOW = 2;
inline constexpr std::int16_t OUTCODE_RIGHT = 4;
inline constexpr std::int16_t OUTCODE_LEFT = 8;

// Widths or heights from here on count as infinite.
inline constexpr double RECTANGLE_INFINITE_SIZE = 1e307;

class ORBEL_CORE_API Rectangle {
public:
    // Origin an empty point of precision 3, size 0 x 0: the empty rectangle of Union.
    Rectangle() = default;
    // Origin (x, y) with z null and precision 3.
    Rectangle(double x, double y, double width, double height)
        : m_origin(x, y), m_size(width, height) {}
    // The point is copied whole (z and precision included).
    Rectangle(const clsDPoint& origin, double width, double height)
        : m_origin(origin), m_size(width, height) {}
    // Origin the first point (copied whole); sizes second - first, not normalised.
    Rectangle(const clsDPoint& first, const clsDPoint& second)
        : m_origin(first), m_size(second.x - first.x, second.y - first.y) {}
    // Bounding box of the points' x and y (origin z null, precision 3); no points: empty.
    Rectangle(const clsDPoint* points, std::int32_t count);
    Rectangle(const Rectangle&) = default;
    Rectangle& operator=(const Rectangle&) = default;

    // ---- Access ----
    clsDPoint Origin() const { return m_origin; }
    clsDSize Size() const { return m_size; }
    double Width() const { return m_size.Width(); }
    double Height() const { return m_size.Height(); }
    double MinX() const { return m_origin.x; }
    double MinY() const { return m_origin.y; }
    double MaxX() const { return m_origin.x + m_size.Width(); }
    double MaxY() const { return m_origin.y + m_size.Height(); }
    clsDPoint BottomLeft() const { return m_origin; }
    clsDPoint BottomRight() const { return clsDPoint(MaxX(), MinY()); }
    clsDPoint TopLeft() const { return clsDPoint(MinX(), MaxY()); }
    clsDPoint TopRight() const { return clsDPoint(MaxX(), MaxY()); }
    clsDPoint Centre() const {
        return clsDPoint(m_origin.x + m_size.Width() / 2, m_origin.y + m_size.Height() / 2);
    }

    // ---- Change ----
    void SetOrigin(double x, double y) { m_origin.SetXY(x, y); }
    void SetOriginX(double x) { m_origin.x = x; }
    void SetOriginY(double y) { m_origin.y = y; }
    void SetSize(double width, double height) { m_size.Set(width, height); }
    void SetSize(const clsDSize& size) { m_size = size; }
    void SetWidth(double width) { m_size.SetWidth(width); }
    void SetHeight(double height) { m_size.SetHeight(height); }
    // Move the left (bottom) edge and keep the right (top) one.
    void SetMinX(double x) { m_size.SetWidth(m_size.Width() + (m_origin.x - x)); m_origin.x = x; }
    void SetMinY(double y) { m_size.SetHeight(m_size.Height() + (m_origin.y - y)); m_origin.y = y; }
    void SetMaxX(double x) { m_size.SetWidth(x - m_origin.x); }
    void SetMaxY(double y) { m_size.SetHeight(y - m_origin.y); }
    // Moves the rectangle across until its right edge lies at x; the width stays.
    void MoveMaxX(double x) { m_origin.x = x - m_size.Width(); }
    // From integer bounds as they stand (origin (left, top), width right - left, height
    // bottom - top), or normalised (origin (left, the lower of top and bottom), height
    // |bottom - top|). The differences are taken in doubles, so no bound overflows.
    static Rectangle FromBounds(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                bool normalised = false) {
        const double width = static_cast<double>(right) - left, height = static_cast<double>(bottom) - top;
        if (!normalised) return Rectangle(left, top, width, height);
        return Rectangle(left, top < bottom ? top : bottom, width, height < 0 ? -height : height);
    }

    // Grows by dx left and right and by dy below and above.
    void Inflate(double dx, double dy) { Inflate(clsDSize(2 * dx, 2 * dy)); }
    // Grows about the centre by the size.
    void Inflate(const clsDSize& by) {
        m_origin.Offset(-by.Width() / 2, -by.Height() / 2);
        m_size += by;
    }
    // Shrinks about the centre by the size.
    void Deflate(const clsDSize& by) {
        m_origin.Offset(by.Width() / 2, by.Height() / 2);
        m_size -= by;
    }
    // For unit conversion: origin (null ordinates stay null) and sizes times the factor.
    Rectangle operator*(double f) const { return Rectangle(m_origin * f, Width() * f, Height() * f); }
    // Makes negative sizes positive, keeping the covered area.
    void Normalize();
    // Snaps outwards to the step grid of index p; the result covers the rectangle before.
    void SnapToPrecision(int p);

    // ---- Set operations ----
    // Grows to cover the other; the all-zero rectangle counts as empty on either side.
    void Union(const Rectangle& other);
    // Reduces to the overlap; false (and the all-zero rectangle) when there is none of
    // positive area.
    bool Intersect(const Rectangle& other);
    // Writes up to four pieces of this rectangle outside the other into out and returns
    // their number.
    int Subtract(const Rectangle& other, Rectangle out[4]) const;

    // ---- Tests ----
    bool Contains(const clsDPoint& p) const {
        return m_origin.x <= p.x && p.x <= MaxX() && m_origin.y <= p.y && p.y <= MaxY();
    }
    bool ContainsStrictly(const clsDPoint& p) const {
        return m_origin.x < p.x && p.x < MaxX() && m_origin.y < p.y && p.y < MaxY();
    }
    bool ContainsRect(const Rectangle& r) const { return Contains(r.m_origin) && Contains(r.TopRight()); }
    bool ContainsRectStrictly(const Rectangle& r) const {
        return ContainsStrictly(r.m_origin) && ContainsStrictly(r.TopRight());
    }
    bool Encloses(const Rectangle& r) const { return Contains(r.TopLeft()) && Contains(r.BottomRight()); }
    // Not symmetric: the other's right and top edges may touch this one's left and bottom.
    bool Overlaps(const Rectangle& r) const {
        return MaxX() > r.MinX() && r.MaxX() >= MinX() && MaxY() > r.MinY() && r.MaxY() >= MinY();
    }
    bool Touches(const Rectangle& r) const {
        return MaxX() >= r.MinX() && r.MaxX() >= MinX() && MaxY() >= r.MinY() && r.MaxY() >= MinY();
    }
    bool OverlapsStrictly(const Rectangle& r) const {
        return MaxX() > r.MinX() && r.MaxX() > MinX() && MaxY() > r.MinY() && r.MaxY() > MinY();
    }
    bool OverlapsOrEncloses(const Rectangle& r) const { return OverlapsStrictly(r) || Encloses(r); }
    bool IsEmpty() const { return m_size.Width() == 0 && m_size.Height() == 0; }
    bool IsInfinite() const {
        return m_size.Width() >= RECTANGLE_INFINITE_SIZE || m_size.Height() >= RECTANGLE_INFINITE_SIZE;
    }

    // ---- Clipping ----
    // The OUTCODE_ bits of the sides the point lies beyond; a point on an edge is inside (0).
    std::int16_t OutCode(const clsDPoint& p) const {
        std::int16_t code = 0;
        if (p.y > MaxY()) code |= OUTCODE_ABOVE;
        else if (p.y < m_origin.y) code |= OUTCODE_BELOW;
        if (p.x > MaxX()) code |= OUTCODE_RIGHT;
        else if (p.x < m_origin.x) code |= OUTCODE_LEFT;
        return code;
    }
    // Clips a-b to the rectangle in place; true when some part lies inside.
    bool ClipSegment(clsDPoint& a, clsDPoint& b) const;
    // True when the segment crosses or lies in the rectangle.
    bool SegmentIntersects(const clsDPoint& a, const clsDPoint& b) const;

private:
    bool IsAllZero() const {
        return m_origin.x == 0 && m_origin.y == 0 && m_size.Width() == 0 && m_size.Height() == 0;
    }

    clsDPoint m_origin;
    clsDSize m_size;
};

class ORBEL_CORE_API clsLSize {
public:
    clsLSize() = default;
    clsLSize(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {}
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    void Set(std::int32_t width, std::int32_t height) { m_width = width; m_height = height; }
    void SetZero() { Set(0, 0); }

private:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

// Pixel rectangle; y grows downwards, so the top is the origin y.
class ORBEL_CORE_API clsLRect {
public:
    clsLRect() = default;
    clsLRect(const clsLPoint& origin, const clsLSize& size) : m_origin(origin), m_size(size) {}
    clsLRect(const clsLRect&) = default;
    clsLRect& operator=(const clsLRect&) = default;

    std::int32_t Left() const { return m_origin.x; }
    std::int32_t Top() const { return m_origin.y; }
    std::int32_t Width() const { return m_size.Width(); }
    std::int32_t Height() const { return m_size.Height(); }
    // 32-bit sums wrap rather than overflow.
    std::int32_t Right() const { return Wrap(m_origin.x, m_size.Width()); }
    std::int32_t Bottom() const { return Wrap(m_origin.y, m_size.Height()); }

private:
    static std::int32_t Wrap(std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    }

    clsLPoint m_origin;
    clsLSize m_size;
};
