// The infinite straight line (a base point and a direction) and the segment (a line with
// its two end points) of construction geometry: intersections, perpendicular offsets,
// side and containment tests.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/export.h"

class ORBEL_CORE_API clsLine {
public:
    // Base and direction all 0.
    clsLine() = default;
    // Through two points: unit direction from p1 to p2, (0, 0) when they coincide.
    clsLine(const clsDPoint& p1, const clsDPoint& p2) { SetThrough(p1, p2); }
    // Stored as given, not normalised.
    clsLine(const clsDPoint& base, double dx, double dy)
        : m_baseX(base.x), m_baseY(base.y), m_dirX(dx), m_dirY(dy) {}

    void SetThrough(const clsDPoint& p1, const clsDPoint& p2);
    // Unit direction of the binary angle.
    void SetPolar(const clsDPoint& base, BinaryAngle angle);

    double BaseX() const { return m_baseX; }
    double BaseY() const { return m_baseY; }
    double DirectionX() const { return m_dirX; }
    double DirectionY() const { return m_dirY; }

    // Through p, direction turned a quarter turn counter-clockwise: (-dy, dx).
    clsLine PerpendicularThrough(const clsDPoint& p) const { return clsLine(p, -m_dirY, m_dirX); }
    clsLine ParallelThrough(const clsDPoint& p) const { return clsLine(p, m_dirX, m_dirY); }
    BinaryAngle GetBinaryAngle() const;

    // Cross product of the directions within 2e-05 of their dot product; lines with a zero
    // direction are parallel to everything.
    bool IsParallel(const clsLine& other) const;
    // True when the lines meet; then out's x and y are set (z and precision untouched).
    bool Intersect(const clsLine& other, clsDPoint* out) const;
    // Intersect into a point and hand out its x and y (each may be null).
    bool IntersectPoint(const clsLine& other, double* x, double* y) const;
    // p lies within half of p's precision step of the line (band widened by |dx| + |dy|).
    bool PassesNear(const clsDPoint& p) const;
    // Where the line crosses y = 0 (x = 0); false when it runs (nearly) along that axis.
    bool XAtYZero(double* x) const;
    bool YAtXZero(double* y) const;
    bool PointsOpposite(const clsLine& other) const;

    // Points built from `from` (the base is not used); z null, precision 3.
    clsDPoint PointAt(const clsDPoint& from, double distance) const;
    // Right of the direction along (dy, -dx), left along (-dy, dx).
    clsDPoint PerpendicularPoint(const clsDPoint& from, double distance, bool right) const;
    clsDPoint PerpendicularPointRight(const clsDPoint& from, double distance) const {
        return PerpendicularPoint(from, distance, true);
    }
    static clsDPoint PolarPoint(const clsDPoint& from, double distance, BinaryAngle angle);
    clsLine ParallelAtOffset(const clsDPoint& from, double distance, bool right) const {
        return ParallelThrough(PerpendicularPoint(from, distance, right));
    }

    // From p to the foot of its perpendicular on the line, guarded as clsDPoint::Distance.
    // A line without direction measures to its base point.
    double DistanceTo(const clsDPoint& p) const;

protected:
    double m_baseX = 0.0;
    double m_baseY = 0.0;
    double m_dirX = 0.0;
    double m_dirY = 0.0;
};

// A line through its start and end point, with both points kept whole (z and precision).
class ORBEL_CORE_API clsSegment : public clsLine {
public:
    clsSegment() = default;
    clsSegment(const clsDPoint& a, const clsDPoint& b) { Set(a, b); }

    void Set(const clsDPoint& a, const clsDPoint& b);
    clsDPoint GetStart() const { return m_start; }
    clsDPoint GetEnd() const { return m_end; }
    double Length() const { return m_start.Distance(m_end); }

    // Both ends equal within precision.
    bool operator==(const clsSegment& other) const {
        return m_start == other.m_start && m_end == other.m_end;
    }

    // On the line (PassesNear) and within the ends' rectangle grown by p's precision step.
    bool Contains(const clsDPoint& p) const;
    bool Contains(double x, double y) const { return Contains(clsDPoint(x, y)); }
    // Within the closed box of the ends, or (tolerance not 0) nearer to an end than the
    // square root of the squared tolerance.
    bool ContainsNear(const clsDPoint& p, double squaredTolerance) const;

    using clsLine::Intersect;
    // The lines meet and both segments contain the meeting point (out may be null).
    bool Intersect(const clsSegment& other, clsDPoint* out) const;
    // Equal starts, then equal ends, give that point at once; otherwise the meeting point
    // of the lines when both segments ContainsNear it. Callers holding a distance pass its
    // square.
    bool IntersectWith(const clsSegment& other, double squaredTolerance, clsDPoint* out) const;
    // 0 left of the direction, 1 right, 2 on the line ahead or behind, or at an end.
    std::int32_t SideOf(const clsDPoint& p) const;

private:
    clsDPoint m_start;
    clsDPoint m_end;
};
