// Taps to curves, circles and arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/TAPCURVE.h"
#include "core/document/UNDO.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/GEORECT_ARC.h"

namespace tapcurvetest {
namespace {

// The one area of the test's memory world. Session builds the world with it and Only() looks
// features up under it, so both must use the same value.
constexpr std::int32_t AREA = 7;
// Larger than any tap list here, so a curve takes every tap. CheckCurve cuts it down the same way:
// ALL with 12 taps gives 12.
constexpr std::int32_t ALL = 0x7fffffff;
constexpr double PI = 3.14159265358979323846;
// Vertices expected in the polyline that replaces a circle or an arc when true arcs are off. An
// open arc of 64 points has 63 chords, and the sag bound in ThroughTheMiddle is built on that
// number.
constexpr std::int32_t POLYLINE_POINTS = 64;
// A stored feature keeps its points on the grid of their precision step (a millimetre).
constexpr double GRID = 1000.0;

// Half a turn is 2^31 units, so 2^30 gives PI / 2. The angle is signed: half a turn can only be
// held as -2^31 and comes out as -PI.
double Radians(BinaryAngle a) { return a * PI / 2147483648.0; }

// The point at the angle (degrees) on the circle.
clsDPoint On(const clsDPoint& centre, double radius, double degrees) {
    // Angles run counter-clockwise from the positive x axis: On(M(0, 0), 5e6, 90) lies 5 m up the
    // y axis, as coordinates are in millionths of a metre.
    const double t = degrees * PI / 180.0;
    return clsDPoint(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t));
}

// Heights are left out, so a tap with a height and a centre without one can still be compared.
double Apart(const clsDPoint& a, const clsDPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance from p to the segment ab.
double ToSegment(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b) {
    // t is where p falls along ab, 0 at a and 1 at b. A segment of no length takes t = 0, which
    // avoids dividing by zero and measures to a.
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    // Beyond an end the nearest point is that end. With a (0, 0), b (10, 0) and p (13, 4), t is
    // 1.3, is cut to 1, and the distance is 5 instead of 4.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double ToLine(const std::vector<clsDPoint>& points, const clsDPoint& p) {
    // The list must not be empty. Starting from the first point also gives an answer for a list of
    // one point, where the loop does not run.
    double best = Apart(points.front(), p);
    for (std::size_t i = 1; i < points.size(); ++i) best = std::min(best, ToSegment(p, points[i - 1], points[i]));
    return best;
}

std::vector<clsDPoint> Points(const clsDrawnObject* f) {
    std::vector<clsDPoint> out(static_cast<std::size_t>(f->GetCount()));
    for (std::int32_t i = 0; i < f->GetCount(); ++i) f->GetPoint(i, &out[static_cast<std::size_t>(i)]);
    return out;
}

// The circle through three points, worked in the test's own way (about their mean).
void CircleOf(const clsDPoint& a, const clsDPoint& b, const clsDPoint& c, clsDPoint* centre, double* radius) {
    // Far from the origin the squares of raw coordinates are too big for a double to keep the
    // small differences between the taps. About the mean, the numbers are only as large as the
    // circle itself.
    const double mx = (a.x + b.x + c.x) / 3, my = (a.y + b.y + c.y) / 3;
    const double ax = a.x - mx, ay = a.y - my, bx = b.x - mx, by = b.y - my, cx = c.x - mx, cy = c.y - my;
    // Four times the signed area of the triangle, so it is zero for collinear points and callers
    // must not pass them. Its sign flips with the order of the points, as do the sums divided by
    // it, so the order does not alter the centre.
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // ux and uy are relative to the mean, which is added back for the centre. For (5, 0), (0, 5),
    // (-5, 0) the mean is (0, 5/3) and d is 100; uy comes to -5/3, so the centre is (0, 0) and the
    // radius 5.
    const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    *centre = clsDPoint(ux + mx, uy + my);
    *radius = std::hypot(ax - ux, ay - uy);
}

// The arc (or its polyline without true arcs) runs from one end tap to the other through
// the middle one.
::testing::AssertionResult ThroughTheMiddle(const clsDrawnObject* f, const clsDPoint& first, const clsDPoint& middle,
                                            const clsDPoint& last, bool trueArcs) {
    // The expected circle is worked from the taps alone, so the feature is held against geometry
    // it had no part in. The first check that fails returns with its reason.
    clsDPoint centre;
    double radius;
    CircleOf(first, middle, last, &centre, &radius);
    // A stored feature keeps its points (a circle its centre and radius) on the grid.
    const double tolerance = 1e-6 * radius + 1.0 + GRID;
    if (trueArcs) {
        auto* arc = dynamic_cast<const clsCircularArc*>(f);
        if (!arc) return ::testing::AssertionFailure() << "not a circular arc";
        const clsDPoint c = arc->GetCentre();
        if (!IsNullOrdinate(c.z)) return ::testing::AssertionFailure() << "the centre has a height";
        if (Apart(c, centre) > tolerance) return ::testing::AssertionFailure() << "centre off by " << Apart(c, centre);
        // Measured from the arc's own centre, so centre and radius must agree with each other as
        // well as with the taps.
        for (const clsDPoint& tap : {first, middle, last})
            if (std::fabs(Apart(c, tap) - arc->GetRadius()) > tolerance)
                return ::testing::AssertionFailure() << "a tap off the circle by " << Apart(c, tap) - arc->GetRadius();
        BinaryAngle start;
        std::uint32_t sweep;
        arc->GetAngles(&start, &sweep);
        // A whole turn is 2^32 units, which wraps to 0 in 32 bits, so a sweep of 0 stands for the
        // full circle, as CheckCircle expects. An arc between two different end taps must not have
        // it.
        if (sweep == 0) return ::testing::AssertionFailure() << "a whole circle";
        // The turn from the arc's start to p. Unsigned subtraction wraps, so the result is right
        // across the signed limit too: from a start at 270 degrees (0xC0000000) to p at 90
        // (0x40000000) it gives 0x80000000, half a turn.
        const auto from = [&](const clsDPoint& p) {
            return static_cast<std::uint32_t>(DirectionToBinaryAngle(p.x - c.x, p.y - c.y)) -
                   static_cast<std::uint32_t>(start);
        };
        // The end taps sit at the arc's ends up to the grid, the middle one inside.
        const auto slack = static_cast<std::uint32_t>((2 * tolerance / radius) * 2147483648.0 / PI);
        // Compares angles on the ring, so one just short of want counts as near too: 0xFFFFFFFF
        // against 0 gives d = 0xFFFFFFFF, but 0u - d is 1. The slack turns twice the tolerance
        // into an angle: at radius 5e6 the tolerance is 1006, which makes about 0.023 degrees.
        const auto near = [&](std::uint32_t at, std::uint32_t want) {
            const std::uint32_t d = at - want;
            return d <= slack || 0u - d <= slack;
        };
        // An arc sweeps counter-clockwise from its start, so taps given clockwise come out with
        // the ends swapped. Taps at 0, 270 and 180 degrees make an arc that starts at the last tap
        // and ends at the first.
        const bool ends = (near(from(first), 0) && near(from(last), sweep)) ||
                          (near(from(last), 0) && near(from(first), sweep));
        if (!ends) return ::testing::AssertionFailure() << "the end taps are not the arc's ends";
        // This catches an arc that takes the wrong way round. For taps at 0, 90 and 180 degrees
        // the other half would start at 180, putting the middle tap three quarters of a turn on,
        // past a sweep of one half.
        if (from(middle) > sweep) return ::testing::AssertionFailure() << "the middle tap lies outside the sweep";
        return ::testing::AssertionSuccess();
    }
    // Without true arcs the feature is a plain polyline, and it has to stay open: a closed one
    // would add the chord between the end taps.
    if (f->GetClassID() != CLASSID_POLYLINE || f->IsClosed())
        return ::testing::AssertionFailure() << "not an open polyline";
    const std::vector<clsDPoint> points = Points(f);
    if (points.size() != POLYLINE_POINTS) return ::testing::AssertionFailure() << points.size() << " points";
    for (const clsDPoint& p : points)
        if (std::fabs(Apart(p, centre) - radius) > tolerance)
            return ::testing::AssertionFailure() << "a point off the circle by " << Apart(p, centre) - radius;
    // Either direction will do, as with true arcs.
    const bool ends = (Apart(points.front(), first) <= tolerance && Apart(points.back(), last) <= tolerance) ||
                      (Apart(points.front(), last) <= tolerance && Apart(points.back(), first) <= tolerance);
    if (!ends) return ::testing::AssertionFailure() << "the end taps are not the line's ends";
    // Within the sag of a chord of at most a whole turn cut in 63.
    const double sag = radius * (1 - std::cos(PI / (POLYLINE_POINTS - 1))) + tolerance;
    // The middle tap need not be a vertex, only lie close to a chord. At radius 5e6 the sag is
    // about 6200, some 6 mm, plus the tolerance; a line round the other side would miss by far
    // more.
    if (ToLine(points, middle) > sag)
        return ::testing::AssertionFailure() << "the middle tap lies " << ToLine(points, middle) << " off the line";
    return ::testing::AssertionSuccess();
}

enum class Call { Curve, Circle, Arc };
// Kept apart from Call because the two can differ: an arc call on collinear taps makes a Line when
// true arcs are off, and a refused call makes Nothing.
enum class Made { Nothing, Curve, Circle, Arc, Line };

// The tables fill this by position, so the order of the fields matters. A new field belongs at the
// end with a default, or the existing rows shift.
struct Case {
    const char* what;
    std::vector<clsDPoint> taps;
    Call call;
    std::int32_t count = ALL;  // n of the curve, mode of the circle
    // Read for curves only. In the table -1 and 5 leave the curve as fitted, while 0 and 2 thin
    // it.
    std::int32_t filter = -1;
    // Passed for circles only, and it sets the size only in mode 1. The rows for modes 2 and 3
    // pass unrelated values to show that the taps decide.
    double radius = 0.0;
    // 0 is success; anything else is a refusal, after which CheckCase expects an untouched
    // document.
    std::int32_t result = 0;
    Made made = Made::Nothing;
    clsDPoint centre = clsDPoint();  // circles
    double size = 0.0;         // the circle's radius
    bool thinned = false;      // curves
    double startDegrees = NAN; // true arcs: where the arc starts, when fixed
};

// A document with its world, tap stack and undo history, built afresh for each call under test. It
// registers its own address as a handler, so it must stay where it was built and not be copied.
struct Session {
    clsCoreDoc doc;
    // Declared after doc because it is built on it: members are constructed in this order and
    // destroyed in reverse, so the world goes first.
    memworld::MemoryWorld world{doc, AREA};
    std::vector<std::int32_t> begun;
    // Static, so it can be passed as a plain function; the Session comes back through context. The
    // parameter is read as an operation code only for NOTIFY_OPERATION_BEGUN.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_OPERATION_BEGUN)
            static_cast<Session*>(context)->begun.push_back(*static_cast<std::int32_t*>(parameter));
    }
    explicit Session(bool trueArcs) {
        doc.SetUseTrueArcs(trueArcs);
        // A size of 0 does not switch undo off: CheckCase still finds one step after an edit and
        // undoes it.
        doc.GetUndoManager().SetStackSize(0);
        doc.AddHandler(this, &Session::Hear);
    }
    ~Session() { doc.RemoveHandler(this); }
    void Tap(const std::vector<clsDPoint>& points) {
        // Pushed in the order given, so the last point is the most recent tap. The rows that use
        // only the latest taps rely on this.
        for (const clsDPoint& p : points) doc.GetTapStack()->Push(clsTap(p, 1000, 1000));
    }
    // The method shares its name with the enum. Before :: the language looks up only types and
    // namespaces, so Call::Curve still means the enumerator.
    std::int32_t Call(const Case& k) {
        switch (k.call) {
            case Call::Curve:
                return doc.TapsToCurve(k.count, k.filter);
            case Call::Circle:
                return doc.TapsToCircle(k.count, k.radius);
            case Call::Arc:
                return doc.TapsToArc();
        }
        // Not reached by the three enumerators. No row expects 1, so a call added without its case
        // here would fail its test.
        return 1;
    }
    // Tries ids 1 to 9 in the test's area and gives the last one found, or null, which callers
    // check before use.
    clsDrawnObject* Only() {
        clsDrawnObject* found = nullptr;
        for (std::int32_t id = 1; id < 10; ++id)
            if (clsDrawnObject* f = doc.TryFindFeature(id, AREA, nullptr)) found = f;
        return found;
    }
};

// Returns void because the ASSERT macros leave with a bare return. A failed ASSERT ends this
// function only, and CheckCase goes on to its undo check.
void CheckCurve(const Case& k, const clsDrawnObject* f) {
    ASSERT_EQ(f->GetClassID(), CLASSID_POLYLINE);
    const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(k.count), k.taps.size());
    // The most recent m taps, oldest first: a count of 3 with the wave takes its last three.
    const std::vector<clsDPoint> used(k.taps.end() - static_cast<std::ptrdiff_t>(m), k.taps.end());
    // The expectation comes from the fitting function itself, so this checks which taps are used,
    // the closing and the thinning, not the shape of the fit.
    std::vector<clsDPoint> fitted = FitCurveThroughTaps(used.data(), static_cast<std::int32_t>(m));
    ASSERT_GE(fitted.size(), m);
    // A fit that ends exactly on its first point makes a closed feature, which does not store that
    // point twice, so the repeat is dropped before comparing.
    const bool closed = fitted.front() == fitted.back();
    if (closed) fitted.pop_back();
    EXPECT_EQ(f->IsClosed(), closed);
    const std::vector<clsDPoint> points = Points(f);
    if (!k.thinned) {
        EXPECT_EQ(points, fitted) << "left as fitted";
        return;
    }
    EXPECT_LT(points.size(), fitted.size()) << "thinned";
    EXPECT_EQ(points.front(), fitted.front());
    EXPECT_EQ(points.back(), fitted.back());
    // What is kept are fitted points, in their order.
    auto at = fitted.begin();
    for (const clsDPoint& p : points) {
        // Each search resumes at the previous match, not at the beginning, so a point out of order
        // runs to the end and fails.
        at = std::find(at, fitted.end(), p);
        ASSERT_NE(at, fitted.end()) << "a point not on the fitted curve";
    }
}

void CheckCircle(const Case& k, const clsDrawnObject* f, bool trueArcs) {
    // The centres and radii expected in the table are whole millimetres, so rounding to the grid
    // adds nothing for a true circle: radius 25e6 allows 26 units. The vertices of the polyline do
    // get rounded, hence the extra GRID for them below.
    const double tolerance = 1e-6 * k.size + 1.0;
    if (trueArcs) {
        auto* arc = dynamic_cast<const clsCircularArc*>(f);
        ASSERT_NE(arc, nullptr);
        const clsDPoint c = arc->GetCentre();
        EXPECT_NEAR(c.x, k.centre.x, tolerance);
        EXPECT_NEAR(c.y, k.centre.y, tolerance);
        EXPECT_TRUE(IsNullOrdinate(c.z)) << "the centre has no height";
        EXPECT_EQ(c.precision, 3);
        EXPECT_NEAR(arc->GetRadius(), k.size, tolerance);
        BinaryAngle start;
        std::uint32_t sweep;
        arc->GetAngles(&start, &sweep);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(sweep, 0u) << "the whole circle";
        return;
    }
    ASSERT_EQ(f->GetClassID(), CLASSID_POLYLINE);
    EXPECT_TRUE(f->IsClosed());
    const std::vector<clsDPoint> points = Points(f);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(POLYLINE_POINTS));
    for (const clsDPoint& p : points) {
        EXPECT_NEAR(Apart(p, k.centre), k.size, tolerance + GRID);
        EXPECT_TRUE(IsNullOrdinate(p.z));
    }
}

void CheckCase(const Case& k, bool trueArcs) {
    SCOPED_TRACE(std::string(k.what) + (trueArcs ? ", true arcs" : ", no true arcs"));
    Session run(trueArcs);
    run.Tap(k.taps);
    ASSERT_EQ(run.Call(k), k.result);
    EXPECT_EQ(run.doc.GetTapStack()->GetCount(), static_cast<std::int32_t>(k.taps.size())) << "the taps stay";
    // A refusal must come before any operation is begun, so nothing is announced, no undo step is
    // left and no feature exists.
    if (k.result != 0) {
        EXPECT_TRUE(run.begun.empty()) << "nothing begun";
        EXPECT_EQ(run.doc.GetUndoManager().GetCount(), 0);
        EXPECT_EQ(run.doc.GetFeatureCount(), 0);
        return;
    }
    // The operation follows the call, but the undo label follows the result: three collinear taps
    // turned into a line still announce 203, yet carry the circle's label 10304 instead of 10305.
    const std::int32_t operation = k.call == Call::Curve ? 201 : k.call == Call::Circle ? 202 : 203;
    const std::int32_t label =
        k.call == Call::Curve ? 10303 : (k.call == Call::Circle || k.made == Made::Line) ? 10304 : 10305;
    EXPECT_EQ(run.begun, std::vector<std::int32_t>{operation});
    EXPECT_EQ(run.doc.GetUndoManager().GetCount(), 1);
    EXPECT_EQ(run.doc.GetUndoManager().GetCurrentCode(), label);
    clsDrawnObject* f = run.Only();
    ASSERT_NE(f, nullptr);
    switch (k.made) {
        case Made::Curve:
            CheckCurve(k, f);
            break;
        case Made::Circle:
            CheckCircle(k, f, trueArcs);
            break;
        case Made::Arc: {
            // Only the last three taps shape the arc; the row with four taps has an extra oldest
            // one that must have no effect.
            const std::size_t n = k.taps.size();
            EXPECT_TRUE(ThroughTheMiddle(f, k.taps[n - 3], k.taps[n - 2], k.taps[n - 1], trueArcs));
            // NAN marks rows whose start is not fixed. A start at half a turn is written as -180,
            // since the signed angle cannot hold +180.
            if (trueArcs && !std::isnan(k.startDegrees)) {
                BinaryAngle start;
                dynamic_cast<clsCircularArc*>(f)->GetAngles(&start, nullptr);
                EXPECT_NEAR(Radians(start) * 180 / PI, k.startDegrees, 1e-4);
            }
            break;
        }
        case Made::Line:
            ASSERT_EQ(f->GetClassID(), CLASSID_POLYLINE);
            EXPECT_FALSE(f->IsClosed());
            EXPECT_EQ(Points(f), std::vector<clsDPoint>(k.taps.end() - 3, k.taps.end()));
            break;
        case Made::Nothing:
            ADD_FAILURE() << "made something";
            break;
    }
    // One undo takes it away.
    ASSERT_EQ(run.doc.GetUndoManager().Undo(), 0);
    EXPECT_EQ(run.doc.GetFeatureCount(), 0);
}

}  // namespace

TEST(TapsToCurves, EdgeCasesUnderBothArcSettings) {
    const clsDPoint a = M(0, 0), b = M(10, 0), c = M(10, 10), d = M(0, 10);
    const clsDPoint high = clsDPoint(M(0, 0).x, M(0, 0).y, 5.0);
    // A wave of taps long enough to be thinned.
    std::vector<clsDPoint> wave;
    for (int i = 0; i < 12; ++i) wave.push_back(M(10 * i, i % 2 ? 8 : 0));
    // The thinned rows demand strictly fewer points than the fit has, which means something only
    // if the fit is much denser than its 12 taps.
    ASSERT_GE(FitCurveThroughTaps(wave.data(), 12).size(), 40u) << "enough points to thin";
    const clsDPoint centre = M(3, 4);
    const double r = 5e6;
    const clsDPoint origin = M(0, 0);
    // Large coordinates with a radius of only 2 m, where a circle worked from raw squares would
    // lose its accuracy.
    const clsDPoint far = M(4e5, 6e6);
    // Some rows fix the order of the checks: radius 0 without taps gives -5, not the -7 for a
    // missing tap. For two taps the older is the centre and the newer lies on the rim, so {c, a,
    // b} gives centre a and radius 1e7. Two taps 200 units apart are refused, being closer than
    // the 1000 unit grid.
    std::vector<Case> cases = {
        {"curve of two taps", {a, b}, Call::Curve, ALL, -1, 0, -11},
        {"curve of the two most recent taps", {a, b, c}, Call::Curve, 2, -1, 0, -11},
        {"curve back to its first tap", {a, b, a}, Call::Curve, ALL, -1, 0, -20},
        {"curve with a repeated tap", {a, b, b}, Call::Curve, ALL, -1, 0, -20},
        {"curve unthinned", wave, Call::Curve, ALL, -1, 0, 0, Made::Curve},
        {"curve filter 5 is no thinning", wave, Call::Curve, ALL, 5, 0, 0, Made::Curve},
        {"curve filter 0", wave, Call::Curve, ALL, 0, 0, 0, Made::Curve, {}, 0, true},
        {"curve filter 2", wave, Call::Curve, ALL, 2, 0, 0, Made::Curve, {}, 0, true},
        {"curve of the three most recent taps", wave, Call::Curve, 3, -1, 0, 0, Made::Curve},
        {"curve closing on its first tap", {a, b, c, d, a}, Call::Curve, ALL, -1, 0, 0, Made::Curve},
        {"circle of radius 0", {a}, Call::Circle, 1, -1, 0.0, -5},
        {"circle of radius 0 without taps", {}, Call::Circle, 1, -1, 0.0, -5},
        {"circle of radius not a number", {a}, Call::Circle, 1, -1, NAN, -5},
        {"circle of the host's no radius", {a}, Call::Circle, 1, -1, 1e308, -5},
        {"circle of negative radius", {c}, Call::Circle, 1, -1, -25e6, 0, Made::Circle, c, 25e6},
        {"circle on a tap with a height", {high}, Call::Circle, 1, -1, 7e6, 0, Made::Circle, origin, 7e6},
        {"circle around a tap without one", {}, Call::Circle, 1, -1, 25, -7},
        {"circle of two taps with one", {a}, Call::Circle, 2, -1, 25, -8},
        {"circle of three taps with two", {a, b}, Call::Circle, 3, -1, 25, -9},
        {"circle of four taps", {a, b, c, d}, Call::Circle, 4, -1, 25, -1},
        {"circle of no taps", {a, b, c, d}, Call::Circle, 0, -1, 25, -1},
        {"circle centred on the older of two", {c, a, b}, Call::Circle, 2, -1, 99, 0, Made::Circle, a, 1e7},
        {"circle of two taps at one place", {a, a}, Call::Circle, 2, -1, 99, -5},
        {"circle of two taps within the grid", {a, clsDPoint(a.x + 200, a.y)}, Call::Circle, 2, -1, 99, -5},
        {"circle through three collinear taps", {a, b, M(20, 0)}, Call::Circle, 3, -1, 25, -1},
        {"circle through three taps", {On(centre, r, 10), On(centre, r, 100), On(centre, r, 230)}, Call::Circle,
         3, -1, 25, 0, Made::Circle, centre, r},
        {"circle through three taps far out", {On(far, 2e6, 45), On(far, 2e6, 170), On(far, 2e6, 300)},
         Call::Circle, 3, -1, 0, 0, Made::Circle, far, 2e6},
        {"arc of two taps", {a, b}, Call::Arc, ALL, -1, 0, -10},
        {"arc through 0, 90 and 180 degrees",
         {On(origin, r, 0), On(origin, r, 90), On(origin, r, 180)},
         Call::Arc, ALL, -1, 0, 0, Made::Arc, {}, 0, false, 0.0},
        {"arc through 0, 270 and 180 degrees",
         {On(origin, r, 0), On(origin, r, 270), On(origin, r, 180)},
         Call::Arc, ALL, -1, 0, 0, Made::Arc, {}, 0, false, -180.0},
        {"arc over a half turn through the east", {M(0, -5), M(5, 0), M(0, 5)}, Call::Arc, ALL, -1, 0, 0, Made::Arc},
        {"arc over a half turn through the west", {M(0, -5), M(-5, 0), M(0, 5)}, Call::Arc, ALL, -1, 0, 0, Made::Arc},
        {"arc over a half turn from the north", {M(0, 5), M(5, 0), M(0, -5)}, Call::Arc, ALL, -1, 0, 0, Made::Arc},
        {"arc of the three most recent taps",
         {a, On(centre, r, 300), On(centre, r, 20), On(centre, r, 140)},
         Call::Arc, ALL, -1, 0, 0, Made::Arc},
    };
    // Every row in the table holds under both settings. The collinear arc is the one case whose
    // result depends on the setting, so it is built separately.
    for (const bool trueArcs : {true, false}) {
        for (const Case& k : cases) CheckCase(k, trueArcs);
        // Collinear taps: no arc with true arcs, else the three taps as a line.
        Case line{"arc through three collinear taps", {a, b, M(20, 0)}, Call::Arc, ALL, -1, 0, -5};
        if (!trueArcs) {
            line.result = 0;
            line.made = Made::Line;
        }
        CheckCase(line, trueArcs);
    }
}

// Arcs through three random taps, one in each quadrant of every order (repeats too), pass
// through the middle tap, with true arcs and with their polylines.
TEST(TapsToCurves, RandomArcsPassThroughTheMiddleTap) {
    // The fixed seed repeats the same taps on every run of a build, so a failure can be
    // reproduced. Place and size are in metres.
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> inQuadrant(1.0, 89.0), place(-2e5, 2e5), size(0.5, 800.0);
    for (const bool trueArcs : {true, false}) {
        for (int order = 0; order < 64; ++order) {
            // The three base 4 digits of order, one quadrant for each tap: 27 gives 1, 2 and 3.
            // Counting to 64 covers every combination, in both directions round the circle.
            const int quadrants[3] = {order / 16, (order / 4) % 4, order % 4};
            for (int trial = 0; trial < 4; ++trial) {
                double degrees[3];
                bool apart;
                do {
                    for (int k = 0; k < 3; ++k) degrees[k] = 90.0 * quadrants[k] + inQuadrant(random);
                    // Taps too close together would fix the circle poorly and could hide an arc
                    // that goes the wrong way within the tolerances. The differences ignore the
                    // wrap at 360, but the 1 to 89 degree range already keeps quadrants 3 and 0 at
                    // least 2 degrees apart there.
                    apart = std::fabs(degrees[0] - degrees[1]) > 2 && std::fabs(degrees[1] - degrees[2]) > 2 &&
                            std::fabs(degrees[0] - degrees[2]) > 2;
                } while (!apart);
                const clsDPoint centre = M(place(random), place(random));
                const double radius = size(random) * 1e6;
                Session run(trueArcs);
                const std::vector<clsDPoint> taps = {On(centre, radius, degrees[0]), On(centre, radius, degrees[1]),
                                                     On(centre, radius, degrees[2])};
                run.Tap(taps);
                ASSERT_EQ(run.doc.TapsToArc(), 0);
                clsDrawnObject* f = run.Only();
                ASSERT_NE(f, nullptr);
                // Continues after a failure, so one run lists the angles of every arc that goes
                // wrong.
                EXPECT_TRUE(ThroughTheMiddle(f, taps[0], taps[1], taps[2], trueArcs))
                    << (trueArcs ? "true arcs" : "polyline") << " at " << degrees[0] << ", " << degrees[1] << ", "
                    << degrees[2];
            }
        }
    }
}

}  // namespace tapcurvetest
