/*
 * Straight lines are held as a base point plus a direction, and positions along them are found as
 * base + t * direction. Intersect first turns away nearly parallel pairs through IsParallel, then
 * solves for t. The segment methods build on this: they intersect the unbounded lines and then
 * test the meeting point against both segments. They therefore rely on Set, which updates the end
 * points and the inherited base and direction together.
 */
#include "orbel/LINE.h"

#include <cmath>
#include <type_traits>

#include "orbel/DRECT.h"

// Lists hold segments by value as 96-byte elements and copy them bytewise.
static_assert(sizeof(clsSegment) == 96);
static_assert(std::is_trivially_copyable_v<clsSegment>);

namespace {

// A component counts as negative below 0 and as positive at 0 and above.
bool IsNegative(double v) { return v < 0.0; }

}  // namespace

// ---- clsLine ----

void clsLine::SetThrough(const clsDPoint& p1, const clsDPoint& p2) {
    m_baseX = p1.x;
    m_baseY = p1.y;
    m_dirX = p2.x - p1.x;
    m_dirY = p2.y - p1.y;
    const double length = std::sqrt(m_dirX * m_dirX + m_dirY * m_dirY);
    // Coinciding points keep the direction (0, 0) instead of dividing by zero. Otherwise (1, 2) to
    // (4, 6) gives (3, 4) / 5 = (0.6, 0.8).
    if (length != 0.0) {
        m_dirX /= length;
        m_dirY /= length;
    }
}

void clsLine::SetPolar(const clsDPoint& base, BinaryAngle angle) {
    const double a = angle * RADIANS_PER_BINARY_UNIT;
    m_baseX = base.x;
    m_baseY = base.y;
    m_dirX = std::cos(a);
    m_dirY = std::sin(a);
}

BinaryAngle clsLine::GetBinaryAngle() const { return DirectionToBinaryAngle(m_dirX, m_dirY); }

bool clsLine::IsParallel(const clsLine& other) const {
    const double cross = m_dirY * other.m_dirX - m_dirX * other.m_dirY;
    const double dot = std::fabs(m_dirX * other.m_dirX + m_dirY * other.m_dirY);
    // The limit scales with the dot product, so the lengths of the directions do not matter; for a
    // small angle it is about 2e-05 radians. Because dot is absolute, opposite directions count as
    // parallel too.
    return -2e-05 * dot <= cross && cross <= 2e-05 * dot;
}

bool clsLine::Intersect(const clsLine& other, clsDPoint* out) const {
    if (IsParallel(other)) return false;
    const double cross = m_dirX * other.m_dirY - other.m_dirX * m_dirY;
    // Only short directions that were not normalised get here.
    if (std::fabs(cross) < 1e-6) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("LINE", 79, CORE_ERROR, "Zero denominator for non-parallel lines");
        return false;
    }
    // t counts direction lengths from this base and may be negative. Base (0, 0) with direction
    // (1, 0) against base (3, -2) with direction (0, 1) gives cross 1 and t = 3, so they meet at
    // (3, 0).
    const double t =
        ((other.m_baseX - m_baseX) * other.m_dirY - (other.m_baseY - m_baseY) * other.m_dirX) / cross;
    if (out) out->SetXY(m_baseX + m_dirX * t, m_baseY + m_dirY * t);
    return true;
}

bool clsLine::IntersectPoint(const clsLine& other, double* x, double* y) const {
    // When the lines do not meet, x and y still receive the coordinates of this default point, so
    // the result must be checked before using them.
    clsDPoint meet;
    const bool met = Intersect(other, &meet);
    if (x) *x = meet.x;
    if (y) *y = meet.y;
    return met;
}

bool clsLine::PassesNear(const clsDPoint& p) const {
    // A cross product: the distance from the line times the direction's length, positive on the
    // right. The band scales by the same length, so directions that are not normalised work as
    // well.
    const double offset = (p.x - m_baseX) * m_dirY - (p.y - m_baseY) * m_dirX;
    const double band = (std::fabs(m_dirX) + std::fabs(m_dirY)) * p.GetPrecisionStep() / 2;
    return -band <= offset && offset <= band;
}

bool clsLine::XAtYZero(double* x) const {
    // An absolute limit, unlike the one in IsParallel, so it depends on the direction's length. On
    // false x is left as it was.
    if (std::fabs(m_dirY) < 1e-6) return false;
    if (x) *x = m_baseX + m_dirX * (-m_baseY / m_dirY);
    return true;
}

bool clsLine::YAtXZero(double* y) const {
    if (std::fabs(m_dirX) < 1e-6) return false;
    if (y) *y = m_baseY + m_dirY * (-m_baseX / m_dirX);
    return true;
}

bool clsLine::PointsOpposite(const clsLine& other) const {
    // Lines along the same axis are compared by their main component alone. The other is about 0
    // and counts as positive when exactly 0, so (0, 1) and (0, -1) would fail the final test of
    // both signs.
    if (std::fabs(m_dirX) < 1e-6 && std::fabs(other.m_dirX) < 1e-6)
        return IsNegative(m_dirY) != IsNegative(other.m_dirY);
    if (std::fabs(m_dirY) < 1e-6 && std::fabs(other.m_dirY) < 1e-6)
        return IsNegative(m_dirX) != IsNegative(other.m_dirX);
    // Only signs are compared, not angles: (1, 0.1) and (-0.1, -1) count as opposite.
    return IsNegative(m_dirX) != IsNegative(other.m_dirX) && IsNegative(m_dirY) != IsNegative(other.m_dirY);
}

clsDPoint clsLine::PointAt(const clsDPoint& from, double distance) const {
    // distance is a true length only while the direction is a unit vector; a negative one goes
    // backwards.
    return clsDPoint(from.x + distance * m_dirX, from.y + distance * m_dirY);
}

clsDPoint clsLine::PerpendicularPoint(const clsDPoint& from, double distance, bool right) const {
    if (right) return clsDPoint(from.x + distance * m_dirY, from.y - distance * m_dirX);
    return clsDPoint(from.x - distance * m_dirY, from.y + distance * m_dirX);
}

clsDPoint clsLine::PolarPoint(const clsDPoint& from, double distance, BinaryAngle angle) {
    const double a = angle * RADIANS_PER_BINARY_UNIT;
    return clsDPoint(from.x + distance * std::cos(a), from.y + distance * std::sin(a));
}

double clsLine::DistanceTo(const clsDPoint& p) const {
    // The foot is where the perpendicular through p meets the line; solved directly, so a
    // line with no direction has its base point as the foot instead of meeting nothing.
    const double length2 = m_dirX * m_dirX + m_dirY * m_dirY;
    clsDPoint foot(m_baseX, m_baseY);
    if (length2 != 0.0) {
        // Dividing by the squared length allows any direction length: base (0, 0), direction (2,
        // 0) and p (3, 4) give t = 6 / 4 = 1.5 and the foot (3, 0).
        const double t = ((p.x - m_baseX) * m_dirX + (p.y - m_baseY) * m_dirY) / length2;
        foot.SetXY(m_baseX + m_dirX * t, m_baseY + m_dirY * t);
    }
    return p.Distance(foot);
}

// ---- clsSegment ----

void clsSegment::Set(const clsDPoint& a, const clsDPoint& b) {
    m_start = a;
    m_end = b;
    SetThrough(a, b);
}

bool clsSegment::Contains(const clsDPoint& p) const {
    if (!PassesNear(p)) return false;
    const clsDPoint ends[2] = {m_start, m_end};
    Rectangle box(ends, 2);
    const double s = p.GetPrecisionStep();
    // Without this margin the box of a horizontal or vertical segment would have no thickness, and
    // a point slightly off through rounding would be refused.
    box.Inflate(s, s);
    return box.Contains(p);
}

bool clsSegment::ContainsNear(const clsDPoint& p, double squaredTolerance) const {
    const double minX = std::fmin(m_start.x, m_end.x), maxX = std::fmax(m_start.x, m_end.x);
    const double minY = std::fmin(m_start.y, m_end.y), maxY = std::fmax(m_start.y, m_end.y);
    // Distance from the line is not tested: for (0, 0) to (10, 10) the point (9, 1) passes.
    // IntersectWith passes a point already computed on both lines.
    if (minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY) return true;
    if (squaredTolerance == 0.0) return false;
    return m_start.DistanceSquared(p) < squaredTolerance || m_end.DistanceSquared(p) < squaredTolerance;
}

bool clsSegment::Intersect(const clsSegment& other, clsDPoint* out) const {
    clsDPoint local;
    // The containment tests need a point even when out is null. With out given, its own precision
    // sets their tolerance, and it is overwritten even if the lines meet outside the segments.
    clsDPoint* meet = out ? out : &local;
    return clsLine::Intersect(other, meet) && Contains(*meet) && other.Contains(*meet);
}

bool clsSegment::IntersectWith(const clsSegment& other, double squaredTolerance, clsDPoint* out) const {
    clsDPoint local;
    clsDPoint* meet = out ? out : &local;
    // Shared ends are tested before the lines, so parallel segments with a common start or end
    // still give a point. It is copied whole, whereas a computed meeting point sets only x and y.
    if (m_start == other.m_start) {
        *meet = m_start;
        return true;
    }
    if (m_end == other.m_end) {
        *meet = m_end;
        return true;
    }
    if (!clsLine::Intersect(other, meet)) return false;
    return ContainsNear(*meet, squaredTolerance) && other.ContainsNear(*meet, squaredTolerance);
}

std::int32_t clsSegment::SideOf(const clsDPoint& p) const {
    // At the start the direction to p would be (0, 0), which has no angle, so the ends are settled
    // first.
    if (p == m_start || p == m_end) return 2;
    const BinaryAngle ahead = GetBinaryAngle();
    const BinaryAngle toPoint = DirectionToBinaryAngle(p.x - m_start.x, p.y - m_start.y);
    // Difference of angles round the full turn, in 32-bit wrapping arithmetic.
    const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(ahead) - static_cast<std::uint32_t>(toPoint));
    // Wrapping keeps the difference within half a turn: heading 170 degrees with p at -170 gives
    // 340, which wraps to -20, so p is on the left (0). INT32_MIN is exactly half a turn, straight
    // behind.
    if (d == 0 || d == INT32_MIN) return 2;
    return d > 0 ? 1 : 0;
}
