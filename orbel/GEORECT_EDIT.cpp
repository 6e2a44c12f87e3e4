#include "orbel/GEORECT_EDIT.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT_ARC.h"

namespace {

// ---- Heap arrays: work arrays and the arrays handed to the caller (released with free) ----

// count elements of T, or null when the count is negative, its byte size does not fit, or
// memory runs out. Never a null for a count of 0 (one element is taken).
template <class T>
T* AllocArray(std::int64_t count) {
    if (count < 0) return nullptr;
    const std::uint64_t n = count == 0 ? 1u : static_cast<std::uint64_t>(count);
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) return nullptr;
    void* block = std::malloc(static_cast<std::size_t>(n) * sizeof(T));
    if (!block) return nullptr;
    T* items = static_cast<T*>(block);
    for (std::uint64_t i = 0; i < n; ++i) ::new (static_cast<void*>(items + i)) T();
    return items;
}

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using WorkArray = std::unique_ptr<T[], FreeBlock>;

// Frees the arrays of a break record on every path out of a caller.
struct BreaksHolder {
    DirectionBreaks rec;
    ~BreaksHolder() {
        std::free(rec.breaks);
        std::free(rec.directions);
    }
};

clsDPoint NullPoint() { return clsDPoint(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE); }


// Corner finding as the fitting and squaring routines ask for it: a half window of this many
// points, smoothing only runs of at least the minimum count, and an angle tolerance.
constexpr std::int16_t FIT_HALF_WINDOW_POINTS = 3;
constexpr std::int16_t FIT_SMOOTHING_MIN_POINTS = 20;
constexpr double CIRCLE_FIT_TOLERANCE_DEGREES = 8.0;
constexpr double ARC_FIT_TOLERANCE_DEGREES = 5.0;
constexpr std::int16_t SNAPPED_SMOOTHING_MIN_POINTS = 40;
constexpr double SNAPPED_TOLERANCE_DEGREES = 20.0;

// The circle fit's refinement: at most this many rounds, each moving the centre by this
// share of the mean pull of its eight sectors (a full step overshoots and swings).
constexpr int CIRCLE_FIT_MOST_ROUNDS = 30;
constexpr double CIRCLE_FIT_STEP_SHARE = 0.8;

// Two directions of the corner finder's walk (degrees) further apart than this lie either
// side of the half turn, not far apart.
constexpr double HALF_TURN_SWING_DEGREES = 250.0;

// The difference of two directions in degrees, folded into 0..180.
double FoldedDifference(double a, double b) {
    double d = std::fabs(a - b);
    if (d > 180.0) d = std::fabs(d - 360.0);
    return d;
}

bool RunIsReadable(const PointRun* run) {
    return run && run->count >= 0 && (run->count == 0 || run->points);
}

// Window sums with a 32-bit window (the corner finder's w + 1 must not wrap in 16 bits).
// A run shorter than the minimum, or than the window itself, takes the scaled points.
std::int32_t WindowSums(std::int32_t w, std::int32_t minimum, const PointRun* src, PointRun* dst) {
    const std::int32_t n = src->count;
    const clsDPoint* s = src->points;
    clsDPoint* d = dst->points;
    if (n < minimum || n < w) {
        for (std::int32_t i = 0; i < n; ++i) {
            d[i].x = s[i].x * w;
            d[i].y = s[i].y * w;
        }
        dst->count = n;
        return -1;
    }
    double sx = 0.0, sy = 0.0;
    for (std::int32_t i = 0; i < w; ++i) {
        sx += s[i].x;
        sy += s[i].y;
    }
    d[0].x = sx;
    d[0].y = sy;
    const std::int32_t sums = n - w + 1;
    for (std::int32_t i = 1; i < sums; ++i) {
        d[i].x = d[i - 1].x - s[i - 1].x + s[i + w - 1].x;
        d[i].y = d[i - 1].y - s[i - 1].y + s[i + w - 1].y;
    }
    dst->count = sums;
    return 0;
}

// The turn walk of the corner finder over m directions (degrees); writes the inner break
// indexes (at most m) and returns their number.
std::int32_t WalkTurns(const double* dir, std::int32_t m, std::int32_t w, std::int32_t o, bool smoothed,
                       double tolDeg, std::int32_t* out) {
    std::int32_t count = 0;
    double r = dir[0];
    bool turn = false;
    std::int32_t s = 0;
    for (std::int32_t i = 1; i < m; ++i) {
        const double d1 = FoldedDifference(dir[i], dir[i - 1]);
        const double d2 = FoldedDifference(dir[i], r);
        if (d1 > tolDeg || d2 > tolDeg) {
            if (turn && d2 > 2.0 * tolDeg && (!smoothed || s + w <= i + o)) {
                out[count++] = (i - 1 + o + s) / 2;
                s = i - 1 + o;
                r = dir[i - 1];
                turn = false;
            }
            if ((turn && d1 > tolDeg) || (!turn && d2 > tolDeg)) {
                if (!turn) {
                    turn = true;
                    s = i + o;
                    r = dir[i];
                }
            } else if (turn) {
                out[count++] = (i + o + s) / 2;
                turn = false;
                r = dir[i];
            }
        } else if (turn) {
            out[count++] = (i + o + s) / 2;
            turn = false;
            r = dir[i - 1];
        }
        // Either side of the half turn: reflect the reference so the mean does not swing
        // through east.
        if (std::fabs(r) > 90.0 && std::fabs(dir[i]) > 90.0 && std::fabs(r - dir[i]) > HALF_TURN_SWING_DEGREES) r = -r;
        r = (3.0 * r + dir[i]) / 4.0;
    }
    if (turn) out[count++] = (m + o + s) / 2;
    return count;
}

// Direction (degrees) of each step between consecutive sums; a step of no length keeps the
// direction before it (0 at the start).
void StepDirections(const clsDPoint* sums, std::int32_t m, double* dir) {
    double previous = 0.0;
    for (std::int32_t i = 0; i < m; ++i) {
        const double dx = sums[i + 1].x - sums[i].x;
        const double dy = sums[i + 1].y - sums[i].y;
        if (dx != 0.0 || dy != 0.0) previous = std::atan2(dy, dx) * RADIANS_TO_DEGREES;
        dir[i] = previous;
    }
}

// Direction (degrees) of each section between consecutive break points; a section whose
// ends are equal keeps the direction before it. The entry past the last section is 0.
void SectionDirections(const clsDPoint* points, const std::int32_t* breaks, std::int32_t count,
                       double* directions) {
    double last = 0.0;
    for (std::int32_t j = 0; j + 1 < count; ++j) {
        const clsDPoint& p = points[breaks[j]];
        const clsDPoint& q = points[breaks[j + 1]];
        if (p != q) last = std::atan2(q.y - p.y, q.x - p.x) * RADIANS_TO_DEGREES;
        directions[j] = last;
    }
    directions[count - 1] = 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::int32_t MovingAverage(std::int16_t w, std::int16_t minimum, const PointRun* src, PointRun* dst) {
    if (w < 1) {
        CORE_REPORT(CORE_ERROR, "MovingAverage - window of %d points refused", static_cast<int>(w));
        return -1;
    }
    if (!RunIsReadable(src) || !dst) return -1;
    if (!dst->points) {
        clsDPoint* fresh = AllocArray<clsDPoint>(src->count);
        if (!fresh) return -1;
        dst->points = fresh;
    }
    return WindowSums(w, minimum, src, dst);
}

BinaryAngle SnapAngleToDivisions(BinaryAngle a, const AngleDivisions* divisions) {
    if (!divisions || divisions->count <= 0) return a;
    const double step = 4294967296.0 / divisions->count;
    const auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) -
                                                static_cast<std::uint32_t>(divisions->base));
    const double steps = std::nearbyint(static_cast<double>(diff) / step);
    const auto offset = static_cast<std::int64_t>(std::llround(steps * step));
    return static_cast<BinaryAngle>(static_cast<std::uint32_t>(divisions->base) +
                                    static_cast<std::uint32_t>(static_cast<std::uint64_t>(offset)));
}

std::int32_t FindDirectionBreaks(DirectionBreaks* rec, std::int16_t w, std::int16_t minimum, BinaryAngle tol) {
    if (!rec) return -1;
    // A window of w + 1 below one point would sum past the run. Any tolerance works: at 0
    // every change of direction is a turn.
    if (w < 0) {
        CORE_REPORT(CORE_ERROR, "FindDirectionBreaks - half window %d refused", static_cast<int>(w));
        return -1;
    }
    const PointRun& run = rec->points;
    if (!RunIsReadable(&run)) return -1;
    const std::int32_t n = run.count;
    if (n < 2) return -1;

    // Window sums over w + 1 points, or the scaled points when the run is short.
    const std::int32_t half = w;
    WorkArray<clsDPoint> sums(AllocArray<clsDPoint>(n));
    if (!sums) return -1;
    PointRun summed{sums.get(), 0};
    const bool smoothed = WindowSums(half + 1, minimum, &run, &summed) == 0;
    const std::int32_t o = smoothed ? half / 2 : 0;
    if (summed.count < 2) return -1;

    const std::int32_t m = summed.count - 1;
    WorkArray<double> dir(AllocArray<double>(m));
    if (!dir) return -1;
    StepDirections(sums.get(), m, dir.get());

    // The walk leaves at most one break per direction; the ends go round them.
    auto* breaks = AllocArray<std::int32_t>(static_cast<std::int64_t>(m) + 2);
    if (!breaks) return -1;
    breaks[0] = 0;
    const std::int32_t inner = WalkTurns(dir.get(), m, half, o, smoothed, BinaryAngleToDegrees(tol), breaks + 1);
    const std::int32_t count = inner + 2;
    breaks[count - 1] = n - 1;

    auto* directions = AllocArray<double>(count);
    if (!directions) {
        std::free(breaks);
        return -1;
    }
    SectionDirections(run.points, breaks, count, directions);

    rec->breakCount = count;
    rec->breaks = breaks;
    rec->directions = directions;
    return 0;
}

std::int32_t ReduceToDirectionBreaks(clsDPoint* pts, std::int32_t* count, std::int16_t w, std::int16_t minimum,
                                     BinaryAngle tol) {
    if (!count) return -1;
    BreaksHolder h;
    h.rec.points = PointRun{pts, *count};
    if (FindDirectionBreaks(&h.rec, w, minimum, tol) != 0) return -1;
    // Through a copy: the breaks only ascend, and may repeat an index.
    WorkArray<clsDPoint> kept(AllocArray<clsDPoint>(h.rec.breakCount));
    if (!kept) return -1;
    for (std::int32_t j = 0; j < h.rec.breakCount; ++j) kept[j] = pts[h.rec.breaks[j]];
    for (std::int32_t j = 0; j < h.rec.breakCount; ++j) pts[j] = kept[j];
    *count = h.rec.breakCount;
    return 0;
}

clsDPoint* MeanPoint(clsDPoint* out, const clsDPoint* pts, std::int32_t n) {
    // The mean of all pairwise midpoints is the mean of the points; one point is its own.
    if (n <= 0 || !pts) {
        *out = NullPoint();
        return out;
    }
    double sx = 0.0, sy = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        sx += pts[i].x;
        sy += pts[i].y;
    }
    *out = clsDPoint(sx / n, sy / n);
    return out;
}

// ---- Fitting circles and arcs ----

namespace {

// The corners of a run, found with the given angle tolerance, relative to *origin, which
// gets the run's lower-left corner (the products stay small in microns). A finely drawn run
// may show no corner at all, and its ends alone would give the circle on their chord: its
// middle point makes the third. The count, or -1 (nothing written).
std::int32_t CornersRelative(const PointRun* run, double toleranceDegrees, clsDPoint* origin,
                             WorkArray<clsDPoint>* out) {
    BreaksHolder h;
    h.rec.points = *run;
    if (FindDirectionBreaks(&h.rec, FIT_HALF_WINDOW_POINTS, FIT_SMOOTHING_MIN_POINTS,
                            DegreesToBinaryAngle(toleranceDegrees)) != 0)
        return -1;
    const clsDPoint corner = Rectangle(run->points, run->count).Origin();
    const std::int32_t n = run->count;
    const bool noCorner = h.rec.breakCount == 2 && n > 2;
    const std::int32_t k = noCorner ? 3 : h.rec.breakCount;
    WorkArray<clsDPoint> q(AllocArray<clsDPoint>(k));
    if (!q) return -1;
    for (std::int32_t i = 0; i < k; ++i) {
        const std::int32_t index = noCorner ? (i == 0 ? 0 : i == 1 ? n / 2 : n - 1) : h.rec.breaks[i];
        const clsDPoint& p = run->points[index];
        q[i] = clsDPoint(p.x - corner.x, p.y - corner.y);
    }
    *origin = corner;
    *out = std::move(q);
    return k;
}

// The circle of best fit to k points by rounds from their mean: each round takes the mean
// distance as the radius and moves the centre towards the points that lie too far out,
// as long as the spread of the distances keeps shrinking. False when no round is finite.
bool RefineCircle(const clsDPoint* q, std::int32_t k, double* cx, double* cy, double* rho) {
    WorkArray<double> e(AllocArray<double>(k));
    if (!e) return false;
    clsDPoint c;
    MeanPoint(&c, q, k);
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < CIRCLE_FIT_MOST_ROUNDS; ++round) {
        double sum = 0.0;
        for (std::int32_t i = 0; i < k; ++i) {
            e[i] = std::hypot(q[i].x - c.x, q[i].y - c.y);
            sum += e[i];
        }
        const double mean = sum / k;
        double sectorSum[8] = {};
        int sectorCount[8] = {};
        double squares = 0.0;
        for (std::int32_t i = 0; i < k; ++i) {
            e[i] -= mean;
            squares += e[i] * e[i];
            // Sectors of 45 degrees centred on 0, 45, ... by the direction towards c.
            const double toCentre = std::atan2(c.y - q[i].y, c.x - q[i].x) * RADIANS_TO_DEGREES;
            int s = static_cast<int>(std::floor((toCentre + 22.5) / 45.0)) % 8;
            if (s < 0) s += 8;
            sectorSum[s] += e[i];
            ++sectorCount[s];
        }
        const double rms = std::sqrt(squares / k);
        if (!(rms < best)) break;
        best = rms;
        *cx = c.x;
        *cy = c.y;
        *rho = mean;
        double vx = 0.0, vy = 0.0;
        for (int s = 0; s < 8; ++s) {
            if (sectorCount[s] == 0) continue;
            const double es = sectorSum[s] / sectorCount[s];
            vx += std::cos(s * PI / 4.0) * es;
            vy += std::sin(s * PI / 4.0) * es;
        }
        c.x -= CIRCLE_FIT_STEP_SHARE * vx / 8.0;
        c.y -= CIRCLE_FIT_STEP_SHARE * vy / 8.0;
    }
    return best != std::numeric_limits<double>::max();
}

// Of the circles through the two ends and one inner corner, the one whose distances to all
// k corners spread least. False when every inner corner lies on the chord's line.
bool BestCircleThroughEnds(const clsDPoint* q, std::int32_t k, const clsDPoint& first, const clsDPoint& last,
                           clsThreePointCircle* best) {
    bool found = false;
    double bestFit = 0.0;
    for (std::int32_t i = 1; i + 1 < k; ++i) {
        clsThreePointCircle c;
        c.points[0] = first;
        c.points[1] = last;
        c.points[2] = q[i];
        if (CircleFromThreePoints(&c) != 0) continue;  // on the chord's line: no circle
        double squares = 0.0;
        for (std::int32_t j = 0; j < k; ++j) {
            const double d = std::hypot(q[j].x - c.centre.x, q[j].y - c.centre.y) - c.radius;
            squares += d * d;
        }
        const double fit = std::sqrt(squares / k);
        if (!std::isfinite(fit)) continue;
        if (!found || fit < bestFit) {
            found = true;
            bestFit = fit;
            *best = c;
        }
    }
    return found;
}

}  // namespace

std::int32_t FitCircleToPoints(const PointRun* run, clsDPoint* centre, double* radius) {
    if (!RunIsReadable(run) || !centre || !radius) return -1;
    clsDPoint origin;
    WorkArray<clsDPoint> q;
    const std::int32_t k = CornersRelative(run, CIRCLE_FIT_TOLERANCE_DEGREES, &origin, &q);
    if (k < 0) return -1;

    double cx = 0.0, cy = 0.0, rho = 0.0;
    if (k == 3) {
        clsThreePointCircle c;
        for (int i = 0; i < 3; ++i) c.points[i] = q[i];
        // Three corners on one line have no circle.
        if (CircleFromThreePoints(&c) != 0) return -1;
        cx = c.centre.x;
        cy = c.centre.y;
        rho = c.radius;
    } else if (!RefineCircle(q.get(), k, &cx, &cy, &rho)) {
        return -1;
    }
    *centre = clsDPoint(cx + origin.x, cy + origin.y);
    *radius = rho;
    return 0;
}

std::int32_t FitArcToPoints(const PointRun* run, clsDPoint* centre, double* radius, BinaryAngle* start,
                            BinaryAngle* end, std::uint8_t* arcChoice) {
    if (!RunIsReadable(run) || !centre || !radius || !start || !end || !arcChoice) return -1;
    clsDPoint origin;
    WorkArray<clsDPoint> q;
    const std::int32_t k = CornersRelative(run, ARC_FIT_TOLERANCE_DEGREES, &origin, &q);
    if (k < 3) return -1;

    const std::int32_t n = run->count;
    const clsDPoint first(run->points[0].x - origin.x, run->points[0].y - origin.y);
    const clsDPoint last(run->points[n - 1].x - origin.x, run->points[n - 1].y - origin.y);
    clsThreePointCircle best;
    if (!BestCircleThroughEnds(q.get(), k, first, last, &best)) return -1;

    const BinaryAngle a0 = best.angles[0], a1 = best.angles[1], aq = best.angles[2];
    const std::uint32_t sweep = static_cast<std::uint32_t>(a1) - static_cast<std::uint32_t>(a0);
    const bool inside = InCircularRange(a0, a1, aq);
    *centre = clsDPoint(best.centre.x + origin.x, best.centre.y + origin.y);
    *radius = best.radius;
    *start = a0;
    *end = a1;
    *arcChoice = ((sweep < 0x80000000u && inside) || (sweep >= 0x80000000u && !inside)) ? 1 : 0;
    return 0;
}

// ---- Squaring to a dominant side or a reference direction ----

namespace {

// Sideways limit of squaring, in microns (1.25 m): a segment whose far end would move more
// than this to take the base's direction keeps its own. A whole feature has no limit; the
// largest 32-bit value stands for none.
constexpr double SQUARING_SIDEWAYS_LIMIT_MICRONS = 1250000.0;
constexpr double SQUARING_UNLIMITED_MICRONS = 2147483647.0;
// Segments shorter than this, in microns (0.5 m), are not squared: they keep their own line.
constexpr double SQUARING_SHORTEST_MICRONS = 500000.0;
// Sine of 30 degrees: a segment nearer the base than this runs along it, else across it.
constexpr double SQUARING_ALONG_SINE = 0.5;
// Line forms whose cross determinant is below this (no unit: one coefficient of each form is
// 1) are parallel; a form whose squared normal is below it has no normal.
constexpr double PARALLEL_EPSILON = 1e-5;

// Line form of a direction: b = 1 when it runs nearer x, else a = 1.
void LineFormOf(double dx, double dy, double* a, double* b) {
    if (std::fabs(dx) >= std::fabs(dy)) {
        *a = -dy / dx;
        *b = 1.0;
    } else {
        *a = 1.0;
        *b = -dx / dy;
    }
}

bool LinesCross(const SegmentSquaring& p, const SegmentSquaring& q) {
    return std::fabs(p.a * q.b - q.a * p.b) >= PARALLEL_EPSILON;
}

void Intersection(const SegmentSquaring& p, const SegmentSquaring& q, clsDPoint* out) {
    const double det = p.a * q.b - q.a * p.b;
    out->x = (p.b * q.c - q.b * p.c) / det;
    out->y = (q.a * p.c - p.a * q.c) / det;
}

// Foot of the perpendicular from pt on the line; false when the line has no normal.
bool FootOnLine(const SegmentSquaring& l, const clsDPoint& pt, clsDPoint* out) {
    const double d = l.a * l.a + l.b * l.b;
    if (d < PARALLEL_EPSILON) return false;
    const double t = (l.a * pt.x + l.b * pt.y + l.c) / d;
    out->x = pt.x - t * l.a;
    out->y = pt.y - t * l.b;
    return true;
}

void CopyLine(SegmentSquaring* to, const SegmentSquaring& from) {
    to->a = from.a;
    to->b = from.b;
    to->c = from.c;
}

// Sideways deviation per unit length of segment direction u from base direction b, with the
// sign of a turn from the base's family of axes (negative for counter-clockwise), whether
// the segment runs nearly parallel or nearly at right angles.
double SquaringDeviation(double bx, double by, double ux, double uy) {
    const double cross = bx * uy - by * ux;  // sin of the angle from base to segment
    const double dot = bx * ux + by * uy;    // its cos
    if (std::fabs(cross) <= SQUARING_ALONG_SINE) return dot < 0.0 ? cross : -cross;
    return cross < 0.0 ? -dot : dot;
}

bool IsFinitePoint(const clsDPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The direction refA -> refB as a base: its length, its unit direction (reversed unless it
// points right) and its line form. False when the two points give no direction.
bool ReferenceBase(const clsDPoint& refA, const clsDPoint& refB, SegmentSquaring* out) {
    const double dx = refB.x - refA.x, dy = refB.y - refA.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    out->ux = dx / len;
    out->uy = dy / len;
    if (dx <= 0.0) {
        out->ux = -out->ux;
        out->uy = -out->uy;
    }
    LineFormOf(dx, dy, &out->a, &out->b);
    out->length = len;
    return true;
}

// Measures the segments of the work points: one without length is degenerate (its midpoint
// its one point), one shorter than SQUARING_SHORTEST_MICRONS is fixed on its own line, the
// others are free to be squared. Unit directions point right (straight up when vertical).
void MeasureSegments(const clsDPoint* w, SegmentSquaring* seg, std::int64_t segs) {
    for (std::int64_t j = 0; j < segs; ++j) {
        SegmentSquaring& s = seg[j];
        const clsDPoint& p = w[j];
        const clsDPoint& q = w[j + 1];
        if (p == q) {
            s.state = SQUARING_DEGENERATE;
            s.midpoint = p;
            continue;
        }
        const double dx = q.x - p.x, dy = q.y - p.y;
        s.length = std::hypot(dx, dy);
        s.ux = dx / s.length;
        s.uy = dy / s.length;
        if (s.ux < 0.0 || (s.ux == 0.0 && s.uy < 0.0)) {
            s.ux = -s.ux;
            s.uy = -s.uy;
        }
        s.midpoint = clsDPoint((p.x + q.x) / 2.0, (p.y + q.y) / 2.0);
        if (s.length >= SQUARING_SHORTEST_MICRONS) {
            s.state = SQUARING_FREE;
        } else {
            s.state = SQUARING_FIXED;
            LineFormOf(dx, dy, &s.a, &s.b);
        }
    }
}

// The longest free segment, or null when none is left.
SegmentSquaring* LongestFree(SegmentSquaring* seg, std::int64_t segs, std::int64_t* index) {
    SegmentSquaring* base = nullptr;
    for (std::int64_t j = 0; j < segs; ++j)
        if (seg[j].state == SQUARING_FREE && (!base || seg[j].length > base->length)) {
            base = &seg[j];
            *index = j;
        }
    return base;
}

// Turns a base segment by the sine of its length-weighted mean deviation and fixes it.
void TurnBase(SegmentSquaring* base, double sn) {
    const double k = std::sqrt(std::fmax(0.0, 1.0 - sn * sn));
    const double x = base->ux * k + base->uy * sn;
    const double y = base->uy * k - base->ux * sn;
    base->ux = x;
    base->uy = y;
    LineFormOf(x, y, &base->a, &base->b);
    base->state = SQUARING_FIXED;
}

// Aligned segments take the base's line form, or the one at right angles to it, and are fixed.
void GiveBaseLines(const SegmentSquaring& base, SegmentSquaring* seg, std::int64_t segs) {
    for (std::int64_t j = 0; j < segs; ++j) {
        SegmentSquaring& s = seg[j];
        if (s.state != SQUARING_ALIGNED) continue;
        const double cross = base.ux * s.uy - base.uy * s.ux;
        if (std::fabs(cross) <= SQUARING_ALONG_SINE) {
            s.a = base.a;
            s.b = base.b;
        } else if (base.b == 1.0) {
            s.a = base.b;
            s.b = -base.a;
        } else {
            s.a = -base.b;
            s.b = base.a;
        }
        s.state = SQUARING_FIXED;
    }
}

// Rounds of squaring, each to a base: the reference (one round), or else the longest free
// segment, round after round until none is left free. The free segments within the sideways
// limit of the base are aligned to it; a base segment is first turned by their mean deviation.
void SquareToBases(SegmentSquaring* seg, std::int64_t segs, SegmentSquaring* reference, double limit) {
    for (;;) {
        std::int64_t baseIndex = -1;
        SegmentSquaring* base = reference ? reference : LongestFree(seg, segs, &baseIndex);
        if (!base) return;
        double lengthSum = base->length, deviationSum = 0.0;
        for (std::int64_t j = 0; j < segs; ++j) {
            SegmentSquaring& s = seg[j];
            if (j == baseIndex || s.state != SQUARING_FREE) continue;
            const double dev = s.length * SquaringDeviation(base->ux, base->uy, s.ux, s.uy);
            if (std::fabs(dev) <= limit) {
                s.state = SQUARING_ALIGNED;
                lengthSum += s.length;
                deviationSum += dev;
            }
        }
        if (!reference) TurnBase(base, deviationSum / lengthSum);
        GiveBaseLines(*base, seg, segs);
        if (reference) return;
    }
}

// A run of parallel segments shares one line through the mean of its midpoints. A segment
// with the very line form of the proper one before it has that one's run plus what lies
// between, so the run grows by sums instead of a walk back (a long straight outline stays
// linear); only the widest run's line is written.
void ShareLinesOfParallelRuns(SegmentSquaring* seg, std::int64_t segs) {
    double sx = 0.0, sy = 0.0;
    std::int64_t kept = 0, from = -1, previous = -1;
    auto assign = [&] {
        if (previous < 0) return;
        const SegmentSquaring& last = seg[previous];
        const double c = -(last.a * (sx / kept) + last.b * (sy / kept));
        for (std::int64_t j = from; j <= previous; ++j) seg[j].c = c;
    };
    for (std::int64_t i = 0; i < segs; ++i) {
        SegmentSquaring& si = seg[i];
        if (si.state == SQUARING_DEGENERATE) continue;
        if (previous >= 0 && si.a == seg[previous].a && si.b == seg[previous].b) {
            for (std::int64_t j = previous + 1; j <= i; ++j) {
                sx += seg[j].midpoint.x;
                sy += seg[j].midpoint.y;
                ++kept;
            }
        } else {
            assign();
            sx = si.midpoint.x;
            sy = si.midpoint.y;
            kept = 1;
            from = i;
            for (std::int64_t j = i - 1; j >= 0; --j) {
                const SegmentSquaring& sj = seg[j];
                if (sj.state != SQUARING_DEGENERATE && std::fabs(si.a * sj.b - si.b * sj.a) >= PARALLEL_EPSILON)
                    break;
                sx += sj.midpoint.x;
                sy += sj.midpoint.y;
                ++kept;
                from = j;
            }
        }
        previous = i;
    }
    assign();
}

// Degenerate segments borrow the line of the next proper segment, those past the last
// proper one the last one's. The index of the last proper segment, or -1 for none.
std::int64_t LendLinesToDegenerate(SegmentSquaring* seg, std::int64_t segs) {
    std::int64_t lastProper = -1;
    for (std::int64_t j = 0; j < segs; ++j)
        if (seg[j].state != SQUARING_DEGENERATE) lastProper = j;
    if (lastProper < 0) return -1;
    std::int64_t nextProper = -1;
    for (std::int64_t j = segs - 1; j >= 0; --j) {
        if (seg[j].state != SQUARING_DEGENERATE) {
            nextProper = j;
            continue;
        }
        CopyLine(&seg[j], seg[j > lastProper ? lastProper : nextProper]);
    }
    return lastProper;
}

// Each inner vertex goes where the lines of its two segments meet, or onto the first line
// when they are parallel; a vertex after a degenerate segment starts from the one before
// it. False when a line has no normal.
bool PlaceInnerCorners(clsDPoint* w, const SegmentSquaring* seg, std::int64_t segs) {
    for (std::int64_t c = 0; c + 1 < segs; ++c) {
        const std::int64_t k = c + 1;
        if (seg[c].state == SQUARING_DEGENERATE && c > 0) {
            w[k].x = w[c].x;
            w[k].y = w[c].y;
        }
        if (LinesCross(seg[c], seg[k])) {
            Intersection(seg[c], seg[k], &w[k]);
        } else if (!FootOnLine(seg[c], w[k], &w[k])) {
            return false;
        }
    }
    return true;
}

// Open: each end drops onto its segment's line from where it was. Closed: the first vertex
// goes where the last and the first lines meet, and a repeated closing point (coincide)
// follows it. False when a line has no normal.
bool PlaceEnds(clsDPoint* w, std::int64_t m, const clsDPoint* pts, std::int32_t n, const SegmentSquaring* seg,
               std::int64_t segs, bool open, bool coincide) {
    if (open) return FootOnLine(seg[0], pts[0], &w[0]) && FootOnLine(seg[segs - 1], pts[n - 1], &w[m - 1]);
    if (LinesCross(seg[segs - 1], seg[0])) {
        Intersection(seg[segs - 1], seg[0], &w[0]);
    } else if (!FootOnLine(seg[0], w[0], &w[0])) {
        return false;
    }
    if (coincide) {
        w[n - 1].x = w[0].x;
        w[n - 1].y = w[0].y;
    }
    return true;
}

// A degenerate segment collapses its far vertex onto its near one: past the last proper
// segment the near one is the vertex before, elsewhere the vertex after.
void CollapseDegenerateVertices(clsDPoint* w, const SegmentSquaring* seg, std::int64_t segs,
                                std::int64_t lastProper) {
    for (std::int64_t c = lastProper + 1; c < segs; ++c) {
        w[c + 1].x = w[c].x;
        w[c + 1].y = w[c].y;
    }
    for (std::int64_t c = segs - 2; c >= 1; --c) {
        if (c < lastProper && seg[c].state == SQUARING_DEGENERATE) {
            w[c].x = w[c + 1].x;
            w[c].y = w[c + 1].y;
        }
    }
}

// Only a whole, finite result reaches the caller: x and y of the first n work points.
bool CopyBackIfFinite(const clsDPoint* w, clsDPoint* pts, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        if (!IsFinitePoint(w[i])) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        pts[i].x = w[i].x;
        pts[i].y = w[i].y;
    }
    return true;
}

}  // namespace

std::int32_t SquarePoints(std::int16_t flags, clsDPoint* pts, std::int32_t n, std::uint8_t closed,
                          const clsDPoint& refA, const clsDPoint& refB) {
    if (n < 0 || (n > 0 && !pts)) {
        CORE_REPORT(CORE_ERROR, "SquarePoints - %d points refused", static_cast<int>(n));
        return -1;
    }
    if (n == 0) return -1;

    // A work copy, closed by the first point again when asked and not closed already.
    const bool coincide = n >= 2 && pts[n - 1] == pts[0];
    const bool closeIt = closed && !coincide;
    const std::int64_t m = static_cast<std::int64_t>(n) + (closeIt ? 1 : 0);
    const std::int64_t segs = m - 1;
    if (segs < 1) return 0;
    WorkArray<clsDPoint> w(AllocArray<clsDPoint>(m));
    WorkArray<SegmentSquaring> seg(AllocArray<SegmentSquaring>(segs));
    if (!w || !seg) return -1;
    for (std::int32_t i = 0; i < n; ++i) w[i] = pts[i];
    if (closeIt) w[n] = pts[0];

    const double limit = (flags & SQUARE_WHOLE) ? SQUARING_UNLIMITED_MICRONS : SQUARING_SIDEWAYS_LIMIT_MICRONS;
    SegmentSquaring reference;
    const bool useReference = (flags & SQUARE_TO_REFERENCE) != 0;
    if (useReference && !ReferenceBase(refA, refB, &reference)) return -1;  // no direction to square to

    MeasureSegments(w.get(), seg.get(), segs);
    SquareToBases(seg.get(), segs, useReference ? &reference : nullptr, limit);
    // What no base took keeps its own direction.
    for (std::int64_t j = 0; j < segs; ++j) {
        SegmentSquaring& s = seg[j];
        if (s.state == SQUARING_FREE || s.state == SQUARING_ALIGNED) {
            LineFormOf(s.ux, s.uy, &s.a, &s.b);
            s.state = SQUARING_FIXED;
        }
    }
    ShareLinesOfParallelRuns(seg.get(), segs);
    const std::int64_t lastProper = LendLinesToDegenerate(seg.get(), segs);
    if (lastProper < 0) return 0;

    if (!PlaceInnerCorners(w.get(), seg.get(), segs)) return -1;
    if (!PlaceEnds(w.get(), m, pts, n, seg.get(), segs, !closed && !coincide, coincide)) return -1;
    CollapseDegenerateVertices(w.get(), seg.get(), segs, lastProper);
    return CopyBackIfFinite(w.get(), pts, n) ? 0 : -1;
}

// ---- Squaring to snapped axes ----

namespace {

// A section of the snapped squaring shorter than this share of the running mean section
// length (both Manhattan lengths, microns) does not steer the dominant direction.
constexpr double SNAPPED_STEERING_SHARE = 1.0 / 8.0;

double FoldInto180(double a) {
    while (a > 180.0) a -= 360.0;
    while (a < -180.0) a += 360.0;
    return a;
}

struct AxisRecord {
    double x = 0.0;
    double y = 0.0;
    std::int32_t axis = -1;  // 0..3, -1 for the end records
};

bool Perpendicular(std::int32_t a, std::int32_t b) { return ((a - b) & 1) != 0; }

// Direction a (degrees) turned by whole quarter turns to within 45 degrees of r, then
// brought within a half turn of it.
double FoldOntoQuarterOf(double a, double r) {
    if (a < -180.0) a += 360.0;
    double q = a - r;
    while (q < 0.0) q += 360.0;
    q += 45.0;
    while (q >= 360.0) q -= 360.0;
    if (q <= 90.0) {
    } else if (q <= 180.0) {
        a -= 90.0;
    } else if (q <= 270.0) {
        a -= 180.0;
    } else {
        a -= 270.0;
    }
    if (a - r > 180.0) a -= 360.0;
    else if (a - r < -180.0) a += 360.0;
    return a;
}

// The dominant direction (degrees) of the sections between breaks: a running mean from the
// longer of the first two, each later section folded onto the quarter turn of the mean so
// far; a section much shorter than the running mean length does not steer it.
double DominantDirection(const DirectionBreaks& rec, const clsDPoint* p) {
    const std::int32_t* b = rec.breaks;
    const double* dir = rec.directions;
    const std::int32_t sections = rec.breakCount - 1;
    auto manhattan = [&](std::int32_t e) {
        return std::fabs(p[b[e + 1]].x - p[b[e]].x) + std::fabs(p[b[e + 1]].y - p[b[e]].y);
    };
    const std::int32_t startSection = (b[2] - b[1] > b[1] - b[0]) ? 1 : 0;
    double r = dir[startSection];
    double meanLength = manhattan(startSection);
    for (std::int32_t e = 2; e < sections; ++e) {
        const double len = manhattan(e);
        meanLength = (3.0 * meanLength + len) / 4.0;
        if (r > 90.0) r -= 180.0;
        else if (r < -90.0) r += 180.0;
        const double a = FoldOntoQuarterOf(dir[e], r);
        if (len >= meanLength * SNAPPED_STEERING_SHARE) r = (a + 2.0 * r) / 3.0;
    }
    return r;
}

// Each section's nearest of the four axes (0..3).
void NearestAxes(const double* dir, std::int32_t sections, const double axes[4], std::int32_t* axisOf) {
    for (std::int32_t e = 0; e < sections; ++e) {
        std::int32_t nearest = 0;
        for (int k = 1; k < 4; ++k)
            if (FoldedDifference(dir[e], axes[k]) < FoldedDifference(dir[e], axes[nearest])) nearest = k;
        axisOf[e] = nearest;
    }
}

// The records of the outline on its axes: the first point, the mean midpoint of each run
// of sections on parallel axes, and a closing record: the last point when open; for a ring
// the first run again when the last run lies across it, else the first point. recs needs
// room for sections + 2; the index of the closing record comes back.
std::int32_t AxisRecords(const PointRun* run, const DirectionBreaks& rec, const std::int32_t* axisOf, bool closed,
                         AxisRecord* recs) {
    const clsDPoint* p = run->points;
    const std::int32_t* b = rec.breaks;
    const std::int32_t sections = rec.breakCount - 1;
    std::int32_t c = 0;
    recs[0] = AxisRecord{p[0].x, p[0].y, -1};
    double sx = 0.0, sy = 0.0;
    std::int32_t inRun = 0, runAxis = -1;
    auto flush = [&] {
        recs[++c] = AxisRecord{sx / inRun, sy / inRun, runAxis};
        sx = sy = 0.0;
        inRun = 0;
    };
    for (std::int32_t e = 0; e < sections; ++e) {
        if (inRun > 0 && Perpendicular(axisOf[e], runAxis)) flush();
        sx += (p[b[e]].x + p[b[e + 1]].x) / 2.0;
        sy += (p[b[e]].y + p[b[e + 1]].y) / 2.0;
        ++inRun;
        runAxis = axisOf[e];
    }
    flush();
    if (!closed) {
        recs[++c] = AxisRecord{p[run->count - 1].x, p[run->count - 1].y, -1};
    } else if (Perpendicular(recs[c].axis, recs[1].axis)) {
        recs[c + 1] = AxisRecord{recs[1].x, recs[1].y, -1};
        ++c;
    } else {
        recs[++c] = AxisRecord{p[0].x, p[0].y, -1};
    }
    return c;
}

// The c corners where the axis lines of consecutive records meet, worked in the frame where
// axis 0 (at axis0 degrees) runs along x; the records are left in that frame.
void CornersOfRecords(AxisRecord* recs, std::int32_t c, double axis0, clsDPoint* corners) {
    clsTransform toAxes;
    toAxes.Rotate(DegreesToBinaryAngle(-axis0));
    for (std::int32_t i = 0; i <= c; ++i) {
        clsDPoint mapped;
        toAxes.TransformPoint(&mapped, clsDPoint(recs[i].x, recs[i].y));
        recs[i].x = mapped.x;
        recs[i].y = mapped.y;
    }
    auto alongX = [&](std::int32_t i) { return recs[i].axis == 0 || recs[i].axis == 2; };
    corners[0] = alongX(1) ? clsDPoint(recs[0].x, recs[1].y) : clsDPoint(recs[1].x, recs[0].y);
    for (std::int32_t e = 1; e < c; ++e)
        corners[e] = alongX(e) ? clsDPoint(recs[e + 1].x, recs[e].y) : clsDPoint(recs[e].x, recs[e + 1].y);
    toAxes.InverseTransformPoints(corners, corners, c);
}

}  // namespace

std::int32_t SquareToSnappedAxes(const PointRun* run, PointRun* out, const AngleDivisions* divisions,
                                 std::uint8_t closed) {
    if (!RunIsReadable(run) || !out) return -1;
    BreaksHolder h;
    h.rec.points = *run;
    if (FindDirectionBreaks(&h.rec, FIT_HALF_WINDOW_POINTS, SNAPPED_SMOOTHING_MIN_POINTS,
                            DegreesToBinaryAngle(SNAPPED_TOLERANCE_DEGREES)) != 0)
        return -1;
    const std::int32_t sections = h.rec.breakCount - 1;
    if (sections < 2) return -1;

    const double r = BinaryAngleToDegrees(SnapAngleToDivisions(DegreesToBinaryAngle(DominantDirection(h.rec, run->points)),
                                                          divisions));
    double axes[4];
    for (int k = 0; k < 4; ++k) axes[k] = FoldInto180(r + 90.0 * k);
    WorkArray<std::int32_t> axisOf(AllocArray<std::int32_t>(sections));
    WorkArray<AxisRecord> recs(AllocArray<AxisRecord>(static_cast<std::int64_t>(sections) + 2));
    if (!axisOf || !recs) return -1;
    NearestAxes(h.rec.directions, sections, axes, axisOf.get());
    const std::int32_t c = AxisRecords(run, h.rec, axisOf.get(), closed != 0, recs.get());

    WorkArray<clsDPoint> corners(AllocArray<clsDPoint>(c));
    if (!corners) return -1;
    CornersOfRecords(recs.get(), c, axes[0], corners.get());

    // A ring needs four corners; a first point on the line from the last to the second
    // is no corner.
    if (closed && c <= 3) return -1;
    std::int32_t skip = 0;
    if (c > 2 && PointsCollinear(corners[0], corners[1], corners[c - 1])) skip = 1;
    clsDPoint* result = AllocArray<clsDPoint>(c - skip);
    if (!result) return -1;
    for (std::int32_t i = skip; i < c; ++i) result[i - skip] = corners[i];
    out->points = result;
    out->count = c - skip;
    return 0;
}
