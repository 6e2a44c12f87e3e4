#include "orbel/GEORECT_ARC.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT.h"

namespace {

// 32-bit sum of binary angles, wrapping.
BinaryAngle AddAngles(BinaryAngle a, std::uint32_t b) {
    return static_cast<BinaryAngle>(static_cast<std::uint32_t>(a) + b);
}

double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Twice the x distance (coordinate units) below which the first two points of a
// three-point circle count as sharing their x: the equations are then solved for x second.
constexpr double SAME_X_TOLERANCE = 5e-05;

// Truncated number of steps of `step` in `sweep`; a ratio a hair below a whole number
// (rounding in the angles) counts as that number, so no closing step of nearly two appears.
double StepsIn(double sweep, double step) {
    const double ratio = sweep / step;
    return std::floor(ratio + 1e-9 * std::max(1.0, ratio));
}

}  // namespace

// ---- Angle ranges ----

bool InCircularRange(BinaryAngle a, BinaryAngle b, BinaryAngle c) {
    if (b < a) return !(a > c && c > b);
    return a <= c && c <= b;
}

std::int32_t ValueInPeriodicRange(double lo, double hi, double value, double periodEnd,
                                  double periodStart) {
    lo -= periodStart;
    hi -= periodStart;
    value -= periodStart;
    const double period = periodEnd - periodStart;
    if (lo == value || hi == value) return 1;
    // An empty period has no positions to walk round (and its fractions no angle).
    if (period == 0 || !std::isfinite(period)) return -1;
    const BinaryAngle a = HalfTurnsToBinaryAngle(2.0 * lo / period);
    const BinaryAngle b = HalfTurnsToBinaryAngle(2.0 * hi / period);
    const BinaryAngle c = HalfTurnsToBinaryAngle(2.0 * value / period);
    return InCircularRange(a, b, c) ? 1 : -1;
}

// ---- Points and arcs ----

bool PointInArcSector(const clsDPoint& p, const clsDPoint& s, const clsDPoint& e,
                      const clsDPoint& c) {
    return InCircularRange(c.BinaryAngleTo(s), c.BinaryAngleTo(e), c.BinaryAngleTo(p));
}

bool PointOnArc(const clsDPoint& p, const clsDPoint& s, const clsDPoint& e, const clsDPoint& c) {
    const double r = Length(s.x - c.x, s.y - c.y);
    const double off = std::fabs(Length(p.x - c.x, p.y - c.y) - r);
    return off < s.GetPrecisionStep() && PointInArcSector(p, s, e, c);
}

double DistanceToArc(const clsDPoint& p, const clsDPoint& s, const clsDPoint& e,
                     const clsDPoint& c) {
    if (!PointInArcSector(p, s, e, c)) return OUTSIDE_ARC_SECTOR;
    return std::fabs(Length(p.x - c.x, p.y - c.y) - Length(s.x - c.x, s.y - c.y));
}

clsDPoint* ProjectToCircle(clsDPoint* out, const clsDPoint& d, const clsDPoint& r,
                           const clsDPoint& c) {
    const double radius = Length(r.x - c.x, r.y - c.y);
    const double theta = BinaryAngleToRadians(c.BinaryAngleTo(d));
    *out = clsDPoint(c.x + radius * std::cos(theta), c.y + radius * std::sin(theta));
    return out;
}

std::int32_t CircleFromThreePoints(clsThreePointCircle* rec) {
    const clsDPoint& p0 = rec->points[0];
    const clsDPoint& p1 = rec->points[1];
    const clsDPoint& p2 = rec->points[2];
    if (PointsCollinear(p0, p1, p2)) return CIRCLE_POINTS_COLLINEAR;
    // Worked relative to p0: the squares of survey coordinates in microns would swamp the
    // digits of a small circle. The circle x^2 + y^2 + 2u x + 2v y = 0 passes through p0 (the
    // origin here) and the other two, which gives two linear equations in u and v.
    const double x1 = p1.x - p0.x, y1 = p1.y - p0.y, x2 = p2.x - p0.x, y2 = p2.y - p0.y;
    const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2;
    const double a1 = -2 * x1, b1 = -2 * y1, c1 = s1;
    const double a2 = 2 * (x1 - x2), b2 = 2 * (y1 - y2), c2 = s2 - s1;
    double u, v;
    if (std::fabs(a1) >= SAME_X_TOLERANCE) {
        v = (a2 * c1 - a1 * c2) / (a2 * b1 - a1 * b2);
        u = (c1 - b1 * v) / a1;
    } else {
        u = (b2 * c1 - b1 * c2) / (b2 * a1 - b1 * a2);
        v = (c1 - a1 * u) / b1;
    }
    const double cx = p0.x - u, cy = p0.y - v;
    const double radius = Length(u, v);  // from the centre (-u, -v) to the origin, p0
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return CIRCLE_POINTS_COLLINEAR;
    rec->centre.x = cx;
    rec->centre.y = cy;
    rec->radius = radius;
    for (int k = 0; k < 3; ++k)
        rec->angles[k] = RadiansToBinaryAngle(std::atan2(rec->points[k].y - cy, rec->points[k].x - cx));
    return 0;
}

// ---- Arcs to points ----

double EllipseParameterAngle(double rx, double ry, double phase, double direction) {
    // The point (rx sin t, ry sin(t + phase)) lies on the line of the direction when
    // sin t (ry cos phase cos d - rx sin d) + cos t (ry sin phase cos d) = 0, which gives t up to
    // a half turn (tan t = sin phase / ((rx / ry) tan d - cos phase)); the half is the one
    // whose point lies ahead along the direction. Taken with atan2 this holds straight up
    // and down too, and at the ends of the half turn where tan and a range test would
    // each round either way.
    const double cd = std::cos(direction), sd = std::sin(direction);
    const double sinPart = ry * std::sin(phase) * cd;
    const double cosPart = rx * sd - ry * std::cos(phase) * cd;
    double t = std::atan2(sinPart, cosPart);
    const double ahead = rx * std::sin(t) * cd + ry * std::sin(t + phase) * sd;
    if (ahead < 0) t += PI;
    // The same interval as the tangent form gives: [-pi/2, 3 pi/2).
    if (t < -HALF_PI) t += TWO_PI;
    if (t >= 3 * HALF_PI) t -= TWO_PI;
    return t;
}

namespace {

// An ellipse in parameter form: x = cx + rx sin(t + phaseX), y = cy + ry sin(t + phaseY).
struct EllipseForm {
    double rx = 0.0, ry = 0.0, phaseX = 0.0, phaseY = 0.0;
};

EllipseForm EllipseFormOf(const EllipticalArcRequest& request) {
    const double rho = BinaryAngleToRadians(request.rotation);
    const double a = request.a;
    const double b = request.circle ? request.a : request.b;
    const double ax = a * std::cos(rho), ay = a * std::sin(rho);
    const double bx = b * std::cos(rho + HALF_PI), by = b * std::sin(rho + HALF_PI);
    EllipseForm form;
    form.rx = std::sqrt(bx * bx + ax * ax);
    form.ry = std::sqrt(by * by + ay * ay);
    form.phaseX = std::atan2(ax, bx);
    form.phaseY = std::atan2(ay, by);
    return form;
}

// The parameters t0 and t1 of the arc's ends and the sweep between them (counter-clockwise,
// within a turn). An arc's parameters are counted from x's phase, which becomes 0; the
// whole ellipse runs a full turn from 0.
double ParameterRange(const EllipticalArcRequest& request, bool whole, EllipseForm* form, double* t0, double* t1) {
    *t0 = 0.0;
    *t1 = TWO_PI;
    if (!whole) {
        form->phaseY -= form->phaseX;
        form->phaseX = 0.0;
        const BinaryAngle lo = std::min(request.start, request.end), hi = std::max(request.start, request.end);
        const std::uint32_t span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo);
        double first = BinaryAngleToRadians(lo), second = BinaryAngleToRadians(hi);
        if ((span <= 0x7fffffffu && !request.minor) || (span > 0x7fffffffu && request.minor)) std::swap(first, second);
        *t0 = EllipseParameterAngle(form->rx, form->ry, form->phaseY, first);
        *t1 = EllipseParameterAngle(form->rx, form->ry, form->phaseY, second);
    }
    double sweep = *t1 - *t0;
    if (sweep < 0) sweep += TWO_PI;
    return sweep;
}

// The number n of intervals of an arc (n + 1 points) or of points round the whole ellipse,
// and the parameter step dt between them. False for an arc asked for no points at all.
bool PlanEllipseSteps(const EllipticalArcRequest& request, bool whole, double sweep, int* n, double* dt) {
    const int most = whole ? ARC_MAX_POINTS : ARC_MAX_POINTS - 1;
    if (request.byCount) {
        *n = whole ? request.count : request.count - 1;
        if (*n < 0) return false;
        *dt = *n > 0 ? sweep / *n : 0.0;
        return true;
    }
    *dt = BinaryAngleToRadians(request.step);
    double steps = StepsIn(sweep, *dt);
    if (!(steps >= 0)) steps = 0;  // a flat ellipse has no sweep to speak of
    *n = steps > most ? most : static_cast<int>(steps);
    // A whole ellipse goes round in equal steps; a step too fine for the count is widened.
    if (whole || steps > most) *dt = *n > 0 ? sweep / *n : 0.0;
    return true;
}

}  // namespace

std::int32_t ArcToPoints(EllipticalArcRequest* request) {
    if ((!request->byCount && request->step <= 0) || (request->byCount && request->count < 0)) {
        CORE_REPORT(CORE_WARNING, "ArcToPoints - unusable %s", request->byCount ? "count" : "step");
        request->count = 0;
        return ARC_INPUT_REFUSED;
    }
    EllipseForm form = EllipseFormOf(*request);
    const bool whole = request->start == WHOLE_ELLIPSE_START && request->end == WHOLE_ELLIPSE_END;
    double t0, t1;
    const double sweep = ParameterRange(*request, whole, &form, &t0, &t1);
    int n;
    double dt;
    if (!PlanEllipseSteps(*request, whole, sweep, &n, &dt)) {
        request->count = 0;
        return 0;
    }

    clsDPoint* out = request->points;
    const double cx = request->centre.x, cy = request->centre.y;
    auto place = [&](int k, double t) {
        out[k].x = cx + form.rx * std::sin(t + form.phaseX);
        out[k].y = cy + form.ry * std::sin(t + form.phaseY);
    };
    if (!whole) {
        for (int k = 0; k < n; ++k) place(k, t0 + k * dt);
        place(n, t1);
        request->count = static_cast<std::int16_t>(n + 1);
        return 0;
    }
    if (n % 2 == 0) {
        // Half way round is the mirror through the centre.
        const int h = n / 2;
        for (int k = 0; k < h; ++k) {
            place(k, t0 + k * dt);
            out[k + h].x = cx - (out[k].x - cx);
            out[k + h].y = cy - (out[k].y - cy);
        }
    } else {
        for (int k = 0; k < n; ++k) place(k, t0 + k * dt);
    }
    request->count = static_cast<std::int16_t>(n);
    return 0;
}

namespace {

// The end angle brought past the start by whole turns, when it does not lie past it already.
double EndPastStart(double start, double end, bool* wrapped) {
    *wrapped = end <= start;
    if (*wrapped) {
        end += std::ceil((start - end) / TWO_PI) * TWO_PI;
        if (end <= start) end += TWO_PI;
    }
    return end;
}

// How many points a circular arc of the sweep gets: the count asked for (one more stands at
// the end of a full circle), or the whole steps that fit, at most ARC_MAX_POINTS.
int CircularPointCount(const CircularArcRequest& request, double sweep) {
    if (request.byCount) {
        const bool full = std::fabs(sweep - TWO_PI) < 1e-6;
        return full ? request.count : request.count - 1;
    }
    const double steps = StepsIn(sweep, request.step);
    return steps >= ARC_MAX_POINTS ? ARC_MAX_POINTS : static_cast<int>(steps);
}

}  // namespace

std::int32_t CircularArcToPoints(CircularArcRequest* request) {
    const bool badStep = !request->byCount && !(request->step > 0 && std::isfinite(request->step));
    if (badStep || !std::isfinite(request->start) || !std::isfinite(request->end) ||
        (request->byCount && request->count < 1)) {
        CORE_REPORT(CORE_WARNING, "CircularArcToPoints - unusable %s",
                    badStep ? "step" : request->byCount && request->count < 1 ? "count" : "angles");
        request->count = 0;
        return ARC_INPUT_REFUSED;
    }
    const double start = request->start;
    bool wrapped = false;
    const double end = EndPastStart(start, request->end, &wrapped);
    const double sweep = end - start;
    // Brought past the start, the end lies within a turn of it unless the angles were too
    // large for their rounding to tell; an end given further on is the caller's sweep.
    if (!(sweep > 0 && std::isfinite(sweep)) || (wrapped && sweep > TWO_PI * (1 + 1e-12))) {
        CORE_REPORT(CORE_WARNING, "CircularArcToPoints - unusable angles");
        request->count = 0;
        return ARC_INPUT_REFUSED;
    }

    // n points, the last exactly at the end angle; the n - 1 steps between them are equal.
    const int n = CircularPointCount(*request, sweep);
    if (n < 1 && !request->byCount) {  // a step longer than the arc: no points, none written
        request->count = 0;
        return 0;
    }
    if (n < 1) {
        CORE_REPORT(CORE_WARNING, "CircularArcToPoints - unusable count");
        request->count = 0;
        return ARC_INPUT_REFUSED;
    }
    const double dt = n > 1 ? sweep / (n - 1) : 0.0;
    clsDPoint* out = request->points;
    const double cx = request->centre.x, cy = request->centre.y, r = request->radius;
    for (int k = 0; k + 1 < n; ++k) {
        const double angle = start + k * dt;
        out[k].x = cx + r * std::cos(angle);
        out[k].y = cy + r * std::sin(angle);
    }
    out[n - 1].x = cx + r * std::cos(end);
    out[n - 1].y = cy + r * std::sin(end);
    request->count = static_cast<std::int16_t>(n);
    return 0;
}

// ---- Intersections ----

std::int32_t SolveQuadratic(double a, double b, double c, double out[2]) {
    if (a == 0) return 0;
    const double d = b * b - 4 * a * c;
    if (d < 0) return 0;
    const std::int32_t n = d == 0 ? 1 : 2;
    const double root = std::sqrt(d);
    out[0] = (-b + root) / (2 * a);
    if (n == 2) out[1] = (-b - root) / (2 * a);
    return n;
}

std::int32_t LineCircleRoots(double m, double q, double x0, bool vertical, double D, double E,
                             double F, clsDPoint out[2]) {
    double roots[2];
    if (vertical) {
        const std::int32_t n = SolveQuadratic(1, 2 * E, x0 * x0 + 2 * D * x0 + F, roots);
        for (std::int32_t i = 0; i < n; ++i) out[i] = clsDPoint(x0, roots[i]);
        return n;
    }
    const std::int32_t n = SolveQuadratic(m * m + 1, 2 * ((E + q) * m + D), q * q + 2 * E * q + F, roots);
    for (std::int32_t i = 0; i < n; ++i) out[i] = clsDPoint(roots[i], m * roots[i] + q);
    return n;
}

std::int32_t IntersectLineCircle(const clsDPoint& p0, const clsDPoint& p1, const clsDPoint& centre,
                                 double radius, clsDPoint out[2]) {
    const double D = -centre.x, E = -centre.y, F = D * D + E * E - radius * radius;
    const double dx = p0.x - p1.x;
    if (dx != 0) {
        const double m = (p0.y - p1.y) / dx;
        return LineCircleRoots(m, p0.y - p0.x * m, 0, false, D, E, F, out);
    }
    return LineCircleRoots(0, 0, p0.x, true, D, E, F, out);
}

std::int32_t IntersectCircles(const clsDPoint centres[2], const double radii[2], clsDPoint out[2]) {
    const clsDPoint& c0 = centres[0];
    const clsDPoint& c1 = centres[1];
    const double r0 = radii[0], r1 = radii[1];
    const double d = Length(c1.x - c0.x, c1.y - c0.y);
    if (d > r0 + r1) return 0;
    if (std::fabs(r1 - r0) > d) return 0;
    const double k = -2 * r0 * d;
    if (std::fabs(k) < 1e-7) return 0;
    const double cosAlpha = std::clamp((r1 * r1 - r0 * r0 - d * d) / k, -1.0, 1.0);
    const double alpha = std::acos(cosAlpha);
    const double beta = std::atan2(c1.y - c0.y, c1.x - c0.x);
    out[0] = clsDPoint(c0.x + r0 * std::cos(beta + alpha), c0.y + r0 * std::sin(beta + alpha));
    out[1] = clsDPoint(c0.x + r0 * std::cos(beta - alpha), c0.y + r0 * std::sin(beta - alpha));
    return out[1] == out[0] ? 1 : 2;
}

// ---- Arcs through a transform ----

bool TransformArc(clsDPoint* centre, double* radius, BinaryAngle* start, std::uint32_t sweep,
                  const clsTransform& t) {
    const BinaryAngle angles[3] = {*start, AddAngles(*start, sweep), AddAngles(*start, sweep >> 1)};
    clsDPoint mapped[3];
    for (int i = 0; i < 3; ++i) {
        const double theta = BinaryAngleToRadians(angles[i]);
        t.TransformPoint(&mapped[i], clsDPoint(centre->x + *radius * std::cos(theta),
                                               centre->y + *radius * std::sin(theta)));
    }
    t.TransformPoint(centre, *centre);
    *radius = Length(mapped[0].x - centre->x, mapped[0].y - centre->y);
    const BinaryAngle b0 = centre->BinaryAngleTo(mapped[0]);
    const BinaryAngle b1 = centre->BinaryAngleTo(mapped[1]);
    const BinaryAngle bm = centre->BinaryAngleTo(mapped[2]);
    // A full circle (sweep 0) has no middle to tell the sense by: the mapping's own
    // orientation tells it.
    const bool reversed = sweep == 0 ? t.A() * t.D() - t.B() * t.C() < 0 : !InCircularRange(b0, b1, bm);
    *start = reversed ? b1 : b0;
    return reversed;
}

// ---- Curves ----

namespace {

struct Vector {
    double x = 0.0;
    double y = 0.0;
};

struct Deltas {
    Vector d1, d2;
    double k = 0.0;  // twice the cross product: the turn of the three points
};

Deltas PointDeltas(const clsDPoint* p, std::int32_t i) {
    Deltas out;
    out.d1 = {p[i + 1].x - p[i].x, p[i + 1].y - p[i].y};
    out.d2 = {p[i + 2].x - p[i + 1].x, p[i + 2].y - p[i + 1].y};
    out.k = 2 * (out.d1.x * out.d2.y - out.d2.x * out.d1.y);
    return out;
}

double Squared(const Vector& v) { return v.x * v.x + v.y * v.y; }

// Unit tangent of the circle through the three points: at the first with (k, 0), at the
// middle with (0, 0), at the last with (0, k). *length over |k| is that circle's radius.
Vector TangentAtPoint(const Vector& d1, const Vector& d2, double c1, double c0, double* length) {
    const double q1 = Squared(d1), q2 = Squared(d2);
    const double tx = q2 * d1.x + q1 * d2.x + c1 * d1.y - c0 * d2.y;
    const double ty = q2 * d1.y + q1 * d2.y - c1 * d1.x + c0 * d2.x;
    double l = std::sqrt(tx * tx + ty * ty);
    if (l == 0) l = 1e-6;
    *length = l;
    return {tx / l, ty / l};
}

bool AppendNewPoint(clsList* list, double x, double y) {
    auto* point = new (std::nothrow) clsDPoint(x, y);
    if (!point) return false;
    if (list->Add(&point) != LIST_DONE) {
        delete point;
        return false;
    }
    return true;
}

constexpr int MOST_CURVE_STEPS = 100000;

// The cubic piece from P to P + d, with unit tangents u0 at its start and u1 at its end;
// the points strictly between. u0 takes u1 for the next piece.
bool EmitCubicSegment(const clsDPoint& p, const Vector& d, double dSquared, double length, double& k,
                      Vector& u0, const Vector& u1, clsList* list) {
    const double s = (u0.x + u1.x) * d.x + (u0.y + u1.y) * d.y;
    const double g = 7 - (u0.x * u1.x + u0.y * u1.y);
    double lambda = (3 / g) * (std::sqrt(std::fabs(2 * g * dSquared + s * s)) - s);
    if (lambda == 0) lambda = 1;
    if (k == 0) k = 0.01;
    const double rho = std::fabs(length / k);
    const double h = 3 * std::sqrt(rho) + 0.04 * rho;
    const double cx = (3 / (lambda * lambda)) * (2 * d.x / lambda - u0.x - u1.x);
    const double cy = (3 / (lambda * lambda)) * (2 * d.y / lambda - u0.y - u1.y);
    // A step that is no number would only fill the list with nonsense.
    if (h > 0 && std::isfinite(h) && std::isfinite(lambda)) {
        for (int i = 1; i <= MOST_CURVE_STEPS; ++i) {
            const double t = i * h;
            if (t + h >= lambda) break;
            const double bend = t * t / (2 * lambda);
            const double cubic = lambda * t * t / 2 - t * t * t / 3;
            if (!AppendNewPoint(list, p.x + u0.x * t + (u1.x - u0.x) * bend + cubic * cx,
                                p.y + u0.y * t + (u1.y - u0.y) * bend + cubic * cy))
                return false;
        }
    }
    u0 = u1;
    return true;
}

void DeleteCurve(clsList* list) {
    const std::int32_t n = list->GetCount();
    for (std::int32_t i = 0; i < n; ++i) {
        clsDPoint* point = nullptr;
        if (list->GetAt(i, &point) == LIST_DONE) delete point;
    }
    delete list;
}

bool BuildCurve(bool finish, std::int32_t n, const clsDPoint* p, clsList* list) {
    Deltas dl = PointDeltas(p, 0);
    double length;
    Vector u0 = TangentAtPoint(dl.d1, dl.d2, dl.k, 0, &length);
    if (!AppendNewPoint(list, p[0].x, p[0].y)) return false;
    for (std::int32_t i = 1; i <= n - 3; ++i) {
        const Vector u1 = TangentAtPoint(dl.d1, dl.d2, 0, 0, &length);
        if (!EmitCubicSegment(p[i - 1], dl.d1, Squared(dl.d1), length, dl.k, u0, u1, list)) return false;
        if (!AppendNewPoint(list, p[i].x, p[i].y)) return false;
        dl = PointDeltas(p, i);
    }
    if (finish) {
        Vector u1 = TangentAtPoint(dl.d1, dl.d2, 0, 0, &length);
        if (!EmitCubicSegment(p[n - 3], dl.d1, Squared(dl.d1), length, dl.k, u0, u1, list)) return false;
        if (!AppendNewPoint(list, p[n - 2].x, p[n - 2].y)) return false;
        u1 = TangentAtPoint(dl.d1, dl.d2, 0, dl.k, &length);
        if (!EmitCubicSegment(p[n - 2], dl.d2, Squared(dl.d2), length, dl.k, u0, u1, list)) return false;
    } else if (!AppendNewPoint(list, p[n - 2].x, p[n - 2].y)) {
        // Without the closing pieces the last but one point is still one of the given points.
        return false;
    }
    return AppendNewPoint(list, p[n - 1].x, p[n - 1].y);
}

}  // namespace

std::int32_t FitCurveThroughPoints(bool finish, std::int32_t n, const clsDPoint* points,
                                   clsList** out) {
    if (n < 3 || !points || !out) return -1;
    auto* list = new (std::nothrow) clsList(static_cast<std::int16_t>(sizeof(clsDPoint*)), nullptr);
    if (!list) return -1;
    if (!BuildCurve(finish, n, points, list)) {
        DeleteCurve(list);
        return -1;
    }
    *out = list;
    return 0;
}
