// The numeric solver and its circle record.
#include "core/objects/SOLVER.h"

#include <cmath>

#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "orbel/GEORECT_ARC.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// The angle between two directions, in degrees, reduced by 180 and made positive: a
// quality figure, weak near 0 (and so near a straight angle).
double AngleBetween(double ux, double uy, double vx, double vy) {
    const double degrees = std::atan2(std::fabs(Cross(ux, uy, vx, vy)), ux * vx + uy * vy) * kDegreesPerRadian;
    double reduced = std::fmod(degrees, 180.0);
    if (reduced < 0) reduced += 180.0;
    return reduced;
}

// Distance from p to the infinite line through a and b (to a when they are one point).
double DistanceToLine(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b) {
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double length = std::hypot(ux, uy);
    if (length == 0.0) return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs(Cross(ux, uy, p.x - a.x, p.y - a.y)) / length;
}

// Where the line through p along u meets the line through q along v; false when they are
// parallel (or either has no direction).
bool MeetLines(const clsDPoint& p, double ux, double uy, const clsDPoint& q, double vx, double vy, clsDPoint* out) {
    const double d = Cross(ux, uy, vx, vy);
    if (d == 0.0) return false;
    const double t = Cross(q.x - p.x, q.y - p.y, vx, vy) / d;
    const double x = p.x + t * ux, y = p.y + t * uy;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    *out = clsDPoint(x, y);
    return true;
}

// Of two shared points the one nearer the reference; the first found on equal distances.
const clsDPoint& Nearer(const clsDPoint points[2], std::int32_t count, const clsDPoint& reference) {
    if (count < 2) return points[0];
    return points[1].Distance(reference) < points[0].Distance(reference) ? points[1] : points[0];
}

}  // namespace

std::int32_t clsCircle::Intersect(const clsCircle& other, clsDPoint out[2]) const {
    const clsDPoint centres[2] = {clsDPoint(x, y), clsDPoint(other.x, other.y)};
    const double radii[2] = {radius, other.radius};
    if (IntersectCircles(centres, radii, out) == 0) return 0;
    // The solver's numbers are the caller's, not micro-units: the library's test for one
    // point compares within a millimetre's step, which would merge distinct points here.
    // Touching circles give the very same point twice.
    return out[0].x == out[1].x && out[0].y == out[1].y ? 1 : 2;
}

clsSolver::clsSolver() : m_Stack(static_cast<std::int16_t>(sizeof(double))) {}

double clsSolver::Pop() {
    double value = 0.0;
    if (m_Stack.Pop(&value) != 0) {
        m_nLastError = SOLVER_STACK_EMPTY;
        return 0.0;
    }
    m_nLastError = 0;
    return value;
}

bool clsSolver::PopInputs(double* values, std::int32_t n) {
    bool complete = true;
    for (std::int32_t i = n - 1; i >= 0; --i) {
        if (m_Stack.Pop(&values[i]) != 0) complete = false;
    }
    m_nLastError = complete ? 0 : SOLVER_TOO_FEW_INPUTS;
    return complete;
}

bool clsSolver::HostAccepts(std::int32_t code, double measured) {
    clsQueryInfo query(code);
    query.SetValue1(-1.0);
    query.SetValue2(measured);
    // Without a document nobody answers, so the solution stays refused.
    if (clsCoreDoc* doc = GetCurrentDoc()) doc->QueryHost(&query);
    if (query.GetAnswer1() || query.GetAnswer2()) return true;
    m_nLastError = SOLVER_HOST_REFUSED;
    return false;
}

std::int32_t clsSolver::SolveQuadratic() {
    double in[3];
    if (!PopInputs(in, 3)) return -1;
    const double a = in[0], b = in[1], c = in[2];
    if (a == 0.0) {
        // The formula would divide by zero: what is left is linear.
        if (b == 0.0) return 0;
        Push(-c / b);
        return 1;
    }
    const double d = b * b - 4 * a * c;
    if (!(d >= 0.0)) return 0;
    if (d == 0.0) {
        Push(-b / (2 * a));
        return 1;
    }
    // The root where -b and the square root add up keeps its digits; the other, where they
    // would cancel, comes from the product of the roots, c / a.
    const double root = std::sqrt(d);
    const double q = b < 0.0 ? (root - b) / 2 : -(b + root) / 2;
    const double larger = q / a, smaller = c / q;
    // Pushed as the formula orders them: (-b - root) / 2a first.
    Push(b < 0.0 ? smaller : larger);
    Push(b < 0.0 ? larger : smaller);
    return 2;
}

std::int32_t clsSolver::SolveLengthBilateration() {
    double in[8];
    if (!PopInputs(in, 8)) return -1;
    const clsCircle first(in[0], in[1], in[2]), second(in[3], in[4], in[5]);
    const clsDPoint reference(in[6], in[7]);
    clsDPoint points[2];
    const std::int32_t count = first.Intersect(second, points);
    if (count == 0) return 0;
    const clsDPoint& nearer = Nearer(points, count, reference);
    const clsDPoint& farther = &nearer == &points[0] ? points[1] : points[0];
    const double angle = AngleBetween(nearer.x - first.x, nearer.y - first.y, nearer.x - second.x,
                                      nearer.y - second.y);
    if (!HostAccepts(QUERY_SOLVER_BILATERATION, angle)) return -1;
    if (count == 2) {
        Push(farther.x);
        Push(farther.y);
    }
    Push(nearer.x);
    Push(nearer.y);
    return count;
}

std::int32_t clsSolver::SolveLengthTrilateration() {
    double in[11];
    if (!PopInputs(in, 11)) return -1;
    const clsCircle circles[3] = {clsCircle(in[0], in[1], in[2]), clsCircle(in[3], in[4], in[5]),
                                  clsCircle(in[6], in[7], in[8])};
    const clsDPoint reference(in[9], in[10]);
    static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    clsDPoint corners[3];
    for (int k = 0; k < 3; ++k) {
        clsDPoint points[2];
        const std::int32_t count = circles[kPairs[k][0]].Intersect(circles[kPairs[k][1]], points);
        if (count == 0) return 0;
        corners[k] = Nearer(points, count, reference);
    }
    // A triangle's area-weighted centroid is the mean of its corners. Taken as the mean it
    // stays sound when the triangle has (next to) no area, as exact lengths give: the three
    // circles then meet in one point, where the area-weighted form divides by nothing.
    const clsDPoint centre((corners[0].x + corners[1].x + corners[2].x) / 3,
                           (corners[0].y + corners[1].y + corners[2].y) / 3);
    double spread = 0.0;
    for (int k = 0; k < 3; ++k) spread = std::fmax(spread, DistanceToLine(centre, corners[k], corners[(k + 1) % 3]));
    if (!HostAccepts(QUERY_SOLVER_TRILATERATION, spread)) return -1;
    Push(centre.x);
    Push(centre.y);
    return 1;
}

std::int32_t clsSolver::CalculateIncircle() {
    double in[12];
    if (!PopInputs(in, 12)) return -1;
    clsDPoint through[3];
    double dx[3], dy[3];
    for (int k = 0; k < 3; ++k) {
        through[k] = clsDPoint(in[4 * k], in[4 * k + 1]);
        dx[k] = in[4 * k + 2] - in[4 * k];
        dy[k] = in[4 * k + 3] - in[4 * k + 1];
    }
    // Corner k is where line k meets the next one round.
    clsDPoint corners[3];
    for (int k = 0; k < 3; ++k) {
        const int next = (k + 1) % 3;
        if (!MeetLines(through[k], dx[k], dy[k], through[next], dx[next], dy[next], &corners[k])) return 0;
    }
    // At each corner the sides run to the other two corners; the sum of their unit
    // directions bisects the inner angle.
    double bisectX[3], bisectY[3];
    double smallest = 180.0;
    for (int k = 0; k < 3; ++k) {
        const clsDPoint& c = corners[k];
        const clsDPoint& p = corners[(k + 1) % 3];
        const clsDPoint& q = corners[(k + 2) % 3];
        const double lp = std::hypot(p.x - c.x, p.y - c.y), lq = std::hypot(q.x - c.x, q.y - c.y);
        // Three lines through one point leave no triangle to touch.
        if (lp == 0.0 || lq == 0.0) return 0;
        bisectX[k] = (p.x - c.x) / lp + (q.x - c.x) / lq;
        bisectY[k] = (p.y - c.y) / lp + (q.y - c.y) / lq;
        smallest = std::fmin(smallest, AngleBetween(p.x - c.x, p.y - c.y, q.x - c.x, q.y - c.y));
    }
    clsDPoint centre;
    if (!MeetLines(corners[0], bisectX[0], bisectY[0], corners[1], bisectX[1], bisectY[1], &centre)) return 0;
    const double radius = DistanceToLine(centre, through[0], clsDPoint(through[0].x + dx[0], through[0].y + dy[0]));
    if (!HostAccepts(QUERY_SOLVER_INCIRCLE, smallest)) return -1;
    Push(centre.x);
    Push(centre.y);
    Push(radius);
    return 1;
}
