// The bilateration card on the real main window, engine document and constrainer: two
// dimensions made from taps through the Taps menu share a point, the card's fields and
// options are set, Apply pressed, and the shared point read back from the document; each
// solution judged against GEOS on the same inputs and against the closed formulas.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// ---- The references: GEOS on the same inputs, and the closed formulas ----

struct Pt {
    double x, y;
};
double Distance(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }
Pt Along(Pt from, double bearing, double t) { return {from.x + t * std::cos(bearing), from.y + t * std::sin(bearing)}; }

// The document keeps its points on the whole millimetre: a solved point is the exact one
// rounded there, half away from zero.
constexpr double kGrid = 1.0;
Pt OnGrid(Pt p) { return {std::round(p.x / kGrid) * kGrid, std::round(p.y / kGrid) * kGrid}; }
const double kGridError = kGrid * std::sqrt(0.5);

// 256 segments a quadrant: how far a chord of GEOS's circle lies inside the true one.
constexpr int kQuadrantSegments = 256;
double ChordError(double radius) { return radius * (1 - std::cos(std::numbers::pi / (4 * kQuadrantSegments))); }

class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() {
        for (GEOSGeometry* g : made_) GEOSGeom_destroy_r(h_, g);
        GEOS_finish_r(h_);
    }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    // The boundary of the point's buffer.
    GEOSGeometry* Circle(Pt centre, double radius) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, 1, 2);
        GEOSCoordSeq_setXY_r(h_, seq, 0, centre.x, centre.y);
        GEOSGeometry* point = Keep(GEOSGeom_createPoint_r(h_, seq));
        return Keep(GEOSBoundary_r(h_, Keep(GEOSBuffer_r(h_, point, radius, kQuadrantSegments))));
    }
    // From the point along the bearing, far beyond the scene; behind it too for a whole line.
    GEOSGeometry* Line(Pt from, double bearing, bool whole) {
        constexpr double far = 1e6;
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, 2, 2);
        const Pt a = Along(from, bearing, whole ? -far : 0), b = Along(from, bearing, far);
        GEOSCoordSeq_setXY_r(h_, seq, 0, a.x, a.y);
        GEOSCoordSeq_setXY_r(h_, seq, 1, b.x, b.y);
        return Keep(GEOSGeom_createLineString_r(h_, seq));
    }
    // The points where the two meet.
    std::vector<Pt> Meet(GEOSGeometry* a, GEOSGeometry* b) {
        GEOSGeometry* both = Keep(GEOSIntersection_r(h_, a, b));
        std::vector<Pt> points;
        for (int i = 0, n = GEOSGetNumGeometries_r(h_, both); i < n; ++i) {
            const GEOSGeometry* part = GEOSGetGeometryN_r(h_, both, i);
            if (GEOSGeomTypeId_r(h_, part) != GEOS_POINT || GEOSisEmpty_r(h_, part)) continue;
            Pt p{};
            GEOSGeomGetX_r(h_, part, &p.x);
            GEOSGeomGetY_r(h_, part, &p.y);
            points.push_back(p);
        }
        return points;
    }

private:
    GEOSGeometry* Keep(GEOSGeometry* g) {
        made_.push_back(g);
        return g;
    }
    GEOSContextHandle_t h_;
    std::vector<GEOSGeometry*> made_;
};

// The two circles' common points (centre c0 to c1, a along the line of centres, h across).
std::vector<Pt> CirclesMeet(Pt c0, double r0, Pt c1, double r1) {
    const double d = Distance(c0, c1);
    const double a = (d * d + r0 * r0 - r1 * r1) / (2 * d), hh = r0 * r0 - a * a;
    if (d == 0 || hh < 0) return {};
    const double h = std::sqrt(hh), ux = (c1.x - c0.x) / d, uy = (c1.y - c0.y) / d;
    const Pt m{c0.x + a * ux, c0.y + a * uy};
    if (h == 0) return {m};
    return {{m.x - h * uy, m.y + h * ux}, {m.x + h * uy, m.y - h * ux}};
}
// Where the half line from the point along the bearing meets the circle.
std::vector<Pt> RayMeetsCircle(Pt from, double bearing, Pt centre, double radius) {
    const double ux = std::cos(bearing), uy = std::sin(bearing);
    const double fx = from.x - centre.x, fy = from.y - centre.y;
    const double b = ux * fx + uy * fy, disc = b * b - (fx * fx + fy * fy - radius * radius);
    std::vector<Pt> points;
    if (disc < 0) return points;
    for (double t : {-b + std::sqrt(disc), -b - std::sqrt(disc)})
        if (t >= 0) points.push_back(Along(from, bearing, t));
    return points;
}
// Where the two lines cross.
std::vector<Pt> LinesCross(Pt p0, double b0, Pt p1, double b1) {
    const double u0x = std::cos(b0), u0y = std::sin(b0), u1x = std::cos(b1), u1y = std::sin(b1);
    const double det = u0x * u1y - u0y * u1x;
    if (std::fabs(det) < 1e-12) return {};
    const double t = ((p1.x - p0.x) * u1y - (p1.y - p0.y) * u1x) / det;
    return {Along(p0, b0, t)};
}
// Of the candidates, the one nearest the point.
Pt Nearest(const std::vector<Pt>& candidates, Pt to) {
    Pt best = candidates.front();
    for (const Pt& c : candidates)
        if (Distance(c, to) < Distance(best, to)) best = c;
    return best;
}

// ---- The scene ----

// Three short lines start at S, O and E. The second dimension runs from O to E and is made
// first; the target runs from S to E and is made last, so that the form holds it and its
// constrainer finds the other sharing E.
constexpr Pt S{10000, 10000}, O{16000, 10000}, E{13000, 14000};
// Each line's second vertex, to tell a moved feature from a moved point.
constexpr double kTail = 2000;

constexpr std::int32_t kPolyline = 0xA0000;
constexpr std::int32_t kUndoBilateration = -15;
const char* const kCannotSolve = "Sorry, Can't solve bilateration for given values";

class BilaterationCard : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The card's numeric fields are the form controls' edit, made by its program name.
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
        OpenWindowDocument();
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (0, '')");
        units::cUnitsFunctions& u = CONFIG_MODULE::UnitsLibrary();
        keptDistance_ = u.CurrentDistanceUnits();
        keptAngle_ = u.CurrentAngleUnits();
        u.setCurrentDistanceUnits(units::DISTANCE_METERS);
        u.setCurrentAngleUnits(units::ANGLE_DEGREES);
        // A view of 400 by 300 pixels over the scene, taps snapping to vertices.
        window_->tvxView().Move(0, 0, 6000, 4500);
        window_->View().call("ZoomTo", {Variant(500.0), Variant(13000.0), Variant(12000.0)});
        Document().put("TapSnappingModes", Variant(std::int32_t{3}));
        m::OpMode = 3;
        for (Pt p : {S, O, E}) lines.push_back(Line(p, {p.x, p.y + (p.y > 12000 ? kTail : -kTail)}));
    }
    void TearDown() override {
        if (Form().loaded()) Form().Unload();
        m::OpMode = 0;
        m::DocumentReadOnly = false;
        units::cUnitsFunctions& u = CONFIG_MODULE::UnitsLibrary();
        u.setCurrentDistanceUnits(keptDistance_);
        u.setCurrentAngleUnits(keptAngle_);
        lines.clear();
        MainWindowTest::TearDown();
    }

    static frmDimension& Form() { return forms::ThisModule().instance<frmDimension>(); }
    static Late Document() { return Late(m::MapDocument); }
    static void TapAt(Pt p) { Document().call("TapAt", {Variant(p.x), Variant(p.y), Variant(0.0)}); }
    static platform::ui::ScriptedPrompter& Prompter() { return platform::testing::scriptedPrompter(); }

    // A line from a to b, made from taps; the feature.
    Late Line(Pt a, Pt b) {
        TapAt(a);
        TapAt(b);
        EXPECT_EQ(vb::CLng(Document().call("TapsToPolyline")), 0);
        Document().call("TapsClear");
        const Late all = ENGINECALL::ObjectOf(Document().call(
            "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9), Variant(2E9), Variant(2)}));
        all.call("SelectByClass", {Variant(kPolyline)});
        all.call("First");
        for (Late f = ENGINECALL::ObjectOf(all.call("Next")); f; f = ENGINECALL::ObjectOf(all.call("Next")))
            if (Distance(Vertex(f, 0), a) == 0) return f;
        ADD_FAILURE() << "no line at " << a.x << ", " << a.y;
        return {};
    }
    // The vertex as the document holds it now.
    static Pt Vertex(const Late& feature, std::int32_t index) {
        const Late found = ENGINECALL::ObjectOf(Document().call("TryFindFeature", {feature.get("AreaID"), feature.get("ID")}));
        const Late p = ENGINECALL::ObjectOf(found.call("Points", {Variant(index)}));
        return {vb::CDbl(p.get("X")), vb::CDbl(p.get("Y"))};
    }
    // The dimension from the older tap to the newer one, made as Taps > Dimension makes it:
    // the form then holds it.
    void DimensionByMenu(Pt from, Pt to) {
        TapAt(from);
        TapAt(to);
        window_->MenuEntry("mnuTapsDimension").click();
    }
    // The scene's two dimensions, the card in front.
    frmDimension& TwoDimensions() {
        DimensionByMenu(O, E);
        DimensionByMenu(S, E);
        frmDimension& form = Form();
        form.Signal().setText("Bilateration");
        return form;
    }
    // The shared point: the first vertex of the line at E, and that line's second one.
    Pt Shared() const { return Vertex(lines[2], 0); }
    Pt SharedTail() const { return Vertex(lines[2], 1); }
    static Late Undo() { return ENGINECALL::ObjectOf(Document().get("Undo")); }
    static std::int32_t UndoSerial() { return vb::CLng(Undo().get("Serial")); }
    static std::int32_t UndoTag() { return vb::CLng(Undo().get("Tag")); }
    // The target's Effect as the document holds it.
    std::int32_t Effect() const { return vb::CLng(Form().Dimension.get("Effect")); }
    static std::string Text(forms::HostedControl& field) { return frmDimension::EditText(field); }
    static std::string Mm(double mm) { return CONFIG_MODULE::UnitsLibrary().FromMillimetersTxt(mm); }

    std::vector<Late> lines;

private:
    units::DistanceType keptDistance_ = units::DISTANCE_METERS;
    units::AngleType keptAngle_ = units::ANGLE_DEGREES;
};

// ---- What the constrainer is given, and what the references make of it ----

enum class Given { Lengths, Bearings, LengthBearing, BearingLength };

bool TargetLength(Given g) { return g == Given::Lengths || g == Given::LengthBearing; }
bool OtherLength(Given g) { return g == Given::Lengths || g == Given::BearingLength; }

// The values of one apply: lengths in millimetres, bearings in radians, as the card reads
// the typed text.
struct Values {
    Given given;
    double target, other;
};
Values Read(Given given, const std::string& target, const std::string& other) {
    units::cUnitsFunctions& u = CONFIG_MODULE::UnitsLibrary();
    const auto value = [&](bool length, const std::string& text) {
        const double typed = vb::CDbl(Variant::from_utf8(text));
        return length ? u.ToMillimeters(typed) : u.ToRadians(typed);
    };
    return {given, value(TargetLength(given), target), value(OtherLength(given), other)};
}

// The closed formula's solutions.
std::vector<Pt> Exact(const Values& v) {
    switch (v.given) {
        case Given::Lengths: return CirclesMeet(S, v.target, O, v.other);
        case Given::Bearings: return LinesCross(S, v.target, O, v.other);
        case Given::LengthBearing: return RayMeetsCircle(O, v.other, S, v.target);
        case Given::BearingLength: return RayMeetsCircle(S, v.target, O, v.other);
    }
    return {};
}
// GEOS's: the two lines' crossing, the line's meeting with the circle's boundary, or the
// two circles' boundaries.
std::vector<Pt> FromGeos(const Values& v) {
    Geos g;
    switch (v.given) {
        case Given::Lengths: return g.Meet(g.Circle(S, v.target), g.Circle(O, v.other));
        case Given::Bearings: return g.Meet(g.Line(S, v.target, true), g.Line(O, v.other, true));
        case Given::LengthBearing: return g.Meet(g.Line(O, v.other, false), g.Circle(S, v.target));
        case Given::BearingLength: return g.Meet(g.Line(S, v.target, false), g.Circle(O, v.other));
    }
    return {};
}
// How far GEOS's point may lie from the document's: the chords' error, larger where the
// two curves cross at a flat angle, and the document's grid.
double GeosTolerance(const Values& v, Pt at) {
    const auto radial = [&](Pt centre) {
        const double d = Distance(at, centre);
        return Pt{(at.x - centre.x) / d, (at.y - centre.y) / d};
    };
    const auto lineAgainstCircle = [&](double bearing, Pt centre, double radius) {
        const Pt r = radial(centre);
        return ChordError(radius) / std::fabs(std::cos(bearing) * r.x + std::sin(bearing) * r.y);
    };
    double chords = 0;
    switch (v.given) {
        case Given::Lengths: {
            const Pt a = radial(S), b = radial(O);
            chords = (ChordError(v.target) + ChordError(v.other)) / std::fabs(a.x * b.y - a.y * b.x);
            break;
        }
        case Given::Bearings: chords = 1e-6; break;
        case Given::LengthBearing: chords = lineAgainstCircle(v.other, S, v.target); break;
        case Given::BearingLength: chords = lineAgainstCircle(v.target, O, v.other); break;
    }
    return chords + kGridError;
}

std::string Str(Pt p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.6f, %.6f)", p.x, p.y);
    return text;
}

// The options and fields of one apply; the fields not asked for hold junk, which is never
// read.
void SetUpCard(frmDimension& form, Given given, const std::string& target, const std::string& other) {
    const bool tl = TargetLength(given), ol = OtherLength(given);
    form.optTargetKnown()(tl ? 0 : 1).setValue(true);
    form.optOtherKnown()(ol ? 0 : 1).setValue(true);
    frmDimension::setEditText(tl ? form.bedLenTarget() : form.bedBearingTarget(), target);
    frmDimension::setEditText(tl ? form.bedBearingTarget() : form.bedLenTarget(), "junk");
    frmDimension::setEditText(ol ? form.bedLenOther() : form.bedBearingOther(), other);
    frmDimension::setEditText(ol ? form.bedBearingOther() : form.bedLenOther(), "junk");
}

// Each combination of a length or a bearing of each dimension, with each effect: the point
// lies where the closed formula puts it (on the document's grid) and where GEOS finds it;
// the nearer of two solutions is taken, and "Cycle Solutions" then goes to the other; no
// solution moves nothing, says so and leaves no undo entry, though the effect chosen is
// stored; a solution is one undo step, named Bilateration, that one undo from the Edit menu
// takes back.
TEST_F(BilaterationCard, EachCombinationSolvesAsTheReferencesDo) {
    struct Case {
        const char* name;
        Given given;
        const char *target, *other;  // metres, or degrees clockwise from north
        forms::OptionButton& (frmDimension::*effect)();
        std::int32_t effectCode;
        std::size_t solutions;  // as the closed formula counts them
    } const cases[] = {
        {"two lengths, two solutions: the nearer", Given::Lengths, "6", "5", &frmDimension::BilMoveNode, 0, 2},
        {"two lengths that touch: one", Given::Lengths, "3", "3", &frmDimension::BilMoveFeature, 1, 1},
        {"two lengths too short to meet: none", Given::Lengths, "1", "1", &frmDimension::BilMoveNode, 0, 0},
        {"two bearings: where they cross", Given::Bearings, "45", "315", &frmDimension::BilMoveFeature, 1, 1},
        {"target length, second bearing: both on the bearing", Given::LengthBearing, "5.5", "323.13",
         &frmDimension::BilRotateFeature, 2, 2},
        {"target bearing, second length: both on the bearing", Given::BearingLength, "45", "5",
         &frmDimension::BilMoveNode, 0, 2},
        {"target bearing, second length: the bearing misses", Given::BearingLength, "30", "5",
         &frmDimension::BilRotateFeature, 2, 0},
    };
    frmDimension& form = TwoDimensions();
    ASSERT_TRUE(form.cmdBilaterationApply().Enabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpCard(form, c.given, c.target, c.other);
        (form.*c.effect)().setValue(true);
        const Pt before = Shared(), tailBefore = SharedTail();
        const std::int32_t serial = UndoSerial();
        const std::size_t shown = Prompter().boxes().size();
        if (c.solutions == 0) Prompter().expect(1, kCannotSolve);
        form.cmdBilaterationApply().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);

        const Values values = Read(c.given, c.target, c.other);
        const std::vector<Pt> exact = Exact(values), geos = FromGeos(values);
        ASSERT_EQ(exact.size(), c.solutions);
        EXPECT_EQ(geos.size(), exact.size());
        EXPECT_EQ(Effect(), c.effectCode) << "stored whatever the outcome";
        EXPECT_EQ(form.chkCycle().Enabled(), c.solutions >= 2);
        EXPECT_FALSE(form.Modified);
        if (c.solutions == 0) {
            ASSERT_EQ(Prompter().boxes().size(), shown + 1);
            EXPECT_EQ(Prompter().boxes().back().style(), 4144u);
            EXPECT_EQ(Str(Shared()), Str(before));
            EXPECT_EQ(Str(SharedTail()), Str(tailBefore));
            EXPECT_EQ(UndoSerial(), serial) << "no undo entry";
            continue;
        }
        EXPECT_EQ(Prompter().boxes().size(), shown);
        const Pt solved = Shared();
        EXPECT_EQ(Str(solved), Str(OnGrid(Nearest(exact, before))));
        const Pt reference = Nearest(geos, solved);
        EXPECT_LE(Distance(reference, solved), GeosTolerance(values, solved)) << Str(reference);
        // Move Feature takes the whole line along; the other effects only the point.
        const Pt tailAfter = SharedTail();
        if (c.effectCode == 1)
            EXPECT_EQ(Str(tailAfter), Str({tailBefore.x + solved.x - before.x, tailBefore.y + solved.y - before.y}));
        else
            EXPECT_EQ(Str(tailAfter), Str(tailBefore));
        // The card shows the lengths that resulted.
        EXPECT_EQ(Text(form.bedLenTarget()), Mm(Distance(S, solved)));
        EXPECT_EQ(Text(form.bedLenOther()), Mm(Distance(O, solved)));

        EXPECT_EQ(UndoTag(), kUndoBilateration);
        EXPECT_EQ(window_->mnuEditUndo().Caption(), "Undo Bilateration");
        if (c.solutions == 2) {
            // Cycling from one solution goes to the other, for the values the card now shows.
            forms::HostedControl& t = TargetLength(c.given) ? form.bedLenTarget() : form.bedBearingTarget();
            forms::HostedControl& o = OtherLength(c.given) ? form.bedLenOther() : form.bedBearingOther();
            const std::vector<Pt> shown = Exact(Read(c.given, Text(t), Text(o)));
            ASSERT_EQ(shown.size(), 2u);
            const Pt other = Distance(shown[0], solved) < Distance(shown[1], solved) ? shown[1] : shown[0];
            form.chkCycle().setValue(1);
            form.cmdBilaterationApply().setValue(true);
            EXPECT_EQ(Str(Shared()), Str(OnGrid(other))) << "cycled";
            form.chkCycle().setValue(0);
            window_->mnuEditUndo().click();
            EXPECT_EQ(Str(Shared()), Str(solved)) << "the cycle is a step of its own";
        }
        window_->mnuEditUndo().click();
        EXPECT_EQ(Str(Shared()), Str(before));
        EXPECT_EQ(Str(SharedTail()), Str(tailBefore));
        EXPECT_EQ(UndoSerial(), serial) << "one undo takes the whole step";
        EXPECT_EQ(Text(form.bedLenTarget()), Mm(5000)) << "the card refreshed after the undo";
    }
}

// With "Cycle Solutions" ticked each Apply, without an edit, runs the bilateration again and
// goes to the other of the two solutions; a case with one solution then disables the box.
TEST_F(BilaterationCard, CycleSolutionsAlternatesTheTwo) {
    frmDimension& form = TwoDimensions();
    SetUpCard(form, Given::Lengths, "6", "5");
    form.cmdBilaterationApply().setValue(true);
    ASSERT_TRUE(form.chkCycle().Enabled());
    const std::vector<Pt> two = Exact(Read(Given::Lengths, "6", "5"));
    ASSERT_EQ(two.size(), 2u);
    const Pt first = Shared();
    EXPECT_EQ(Str(first), Str(OnGrid(Nearest(two, E))));
    form.chkCycle().setValue(1);
    std::vector<std::string> visited{Str(first)};
    for (int press = 0; press < 4; ++press) {
        // Ticking the box was the last edit.
        if (press > 0) {
            ASSERT_FALSE(form.Modified || form.Fresh) << "no edit lets this Apply through";
        }
        form.cmdBilaterationApply().setValue(true);
        visited.push_back(Str(Shared()));
    }
    const std::string upper = Str(OnGrid(two[0])), lower = Str(OnGrid(two[1]));
    const std::string other = visited[0] == upper ? lower : upper;
    EXPECT_EQ(visited, (std::vector<std::string>{visited[0], other, visited[0], other, visited[0]}));
    EXPECT_TRUE(form.chkCycle().Enabled());

    SetUpCard(form, Given::Bearings, "45", "315");
    form.cmdBilaterationApply().setValue(true);
    EXPECT_EQ(Str(Shared()), Str(OnGrid(Exact(Read(Given::Bearings, "45", "315")).front())));
    EXPECT_FALSE(form.chkCycle().Enabled()) << "one solution";
}

// A selected field that is no number stops the apply with its message naming the field;
// nothing is applied, not even the effect, and no undo step is opened.
TEST_F(BilaterationCard, ASelectedFieldThatIsNoNumberStopsTheApply) {
    struct Case {
        Given given;
        bool badTarget;  // else the second dimension's field
        const char* name;
    } const cases[] = {
        {Given::Lengths, true, "Target Length"},
        {Given::Bearings, true, "Target Bearing"},
        {Given::Lengths, false, "Second Length"},
        {Given::Bearings, false, "Second Bearing"},
    };
    frmDimension& form = TwoDimensions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpCard(form, c.given, c.badTarget ? "5x" : "5", c.badTarget ? "5" : "");
        const std::int32_t effect = Effect();
        form.BilRotateFeature().setValue(true);
        const std::int32_t serial = UndoSerial();
        const std::string message = std::string("'") + c.name + "' input value is not numeric.";
        Prompter().expect(1, message);
        form.cmdBilaterationApply().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(Effect(), effect) << "the dimension's own stays";
        EXPECT_EQ(Str(Shared()), Str(E));
        EXPECT_EQ(UndoSerial(), serial);
    }
}

// The Apply buttons follow the constrainer, the dimension's kind and the document's mode;
// the second fields show "None" where bilateration does not apply, a network dimension's
// bearing "n/a".
TEST_F(BilaterationCard, TheApplyButtonsAndTheSecondFieldsFollowTheScene) {
    frmDimension& form = TwoDimensions();
    const auto enabled = [&] {
        EXPECT_EQ(form.cmdBilaterationApply().Enabled(), form.cmdBilaterationApplyClose().Enabled());
        return form.cmdBilaterationApply().Enabled();
    };
    EXPECT_TRUE(enabled());
    EXPECT_EQ(Text(form.bedLenTarget()), Mm(5000));
    // Bearings read clockwise from north.
    EXPECT_EQ(Text(form.bedBearingTarget()), "36.87");
    EXPECT_EQ(Text(form.bedLenOther()), Mm(5000));
    EXPECT_EQ(Text(form.bedBearingOther()), "323.13");
    EXPECT_TRUE(form.BilMoveNode().Value()) << "the dimension's own effect: a new one moves its point";

    m::DocumentReadOnly = true;
    form.Signal().setText("ReadOnly");
    EXPECT_FALSE(enabled()) << "read-only";
    m::DocumentReadOnly = false;
    form.Signal().setText("ReadOnly");
    EXPECT_TRUE(enabled());

    // A third dimension at the shared point: two share it with this one, so none is the
    // second dimension.
    const Pt third{13000, 18000};
    lines.push_back(Line(third, {third.x + kTail, third.y}));
    DimensionByMenu(third, E);
    EXPECT_FALSE(enabled());
    EXPECT_EQ(Text(form.bedLenOther()), "None");
    EXPECT_EQ(Text(form.bedBearingOther()), "None");
    EXPECT_EQ(Text(form.bedLenTarget()), Mm(4000));

    // A network dimension along a bent line: its bearing is none to show.
    const Pt a{20000, 10000}, b{22000, 10000}, c{22000, 12000};
    TapAt(a);
    TapAt(b);
    TapAt(c);
    ASSERT_EQ(vb::CLng(Document().call("TapsToPolyline")), 0);
    Document().call("TapsClear");
    TapAt(a);
    TapAt(b);
    TapAt(c);
    window_->MenuEntry("mnuTapsDimension").click();
    ASSERT_TRUE(vb::CBool(form.Dimension.call("IsKindOf", {Variant(std::int32_t{0x410000})})));
    EXPECT_EQ(Text(form.bedBearingTarget()), "n/a");
    EXPECT_EQ(Text(form.bedLenTarget()), Mm(4000));
    EXPECT_FALSE(enabled());
}

// Without a second dimension the constrainer answers 65535, read as -1: the step is
// abandoned and the user told, the effect stored all the same.
TEST_F(BilaterationCard, WithoutASecondDimensionTheApplyIsTold) {
    DimensionByMenu(S, E);
    frmDimension& form = Form();
    form.Signal().setText("Bilateration");
    EXPECT_EQ(Text(form.bedLenOther()), "None");
    SetUpCard(form, Given::Lengths, "6", "5");
    form.BilRotateFeature().setValue(true);
    const std::int32_t serial = UndoSerial();
    Prompter().expect(1, kCannotSolve);
    form.ApplyBilateration();
    EXPECT_EQ(Prompter().pending(), 0u);
    EXPECT_EQ(Effect(), 2);
    EXPECT_EQ(Str(Shared()), Str(E));
    EXPECT_EQ(UndoSerial(), serial);
    EXPECT_FALSE(form.chkCycle().Enabled());
}

// Which of a dimension's two values is given: the option enables its field and disables the
// other, and counts as an edit.
TEST_F(BilaterationCard, TheKnownOptionsEnableTheirFields) {
    frmDimension& form = TwoDimensions();
    struct Case {
        forms::ControlArray<forms::OptionButton>& options;
        forms::HostedControl& length;
        forms::HostedControl& bearing;
    } const cases[] = {
        {form.optTargetKnown(), form.bedLenTarget(), form.bedBearingTarget()},
        {form.optOtherKnown(), form.bedLenOther(), form.bedBearingOther()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.options(0).Value()) << "Length at the load";
        EXPECT_TRUE(c.length.Enabled());
        EXPECT_FALSE(c.bearing.Enabled());
        for (std::int16_t index : {1, 0}) {
            form.Modified = false;
            c.options(index).setValue(true);
            EXPECT_EQ(c.length.Enabled(), index == 0);
            EXPECT_EQ(c.bearing.Enabled(), index == 1);
            EXPECT_TRUE(form.Modified);
        }
    }
    EXPECT_EQ(form.chkCycle().Value(), 0);
}

// Two dimensions made as a user makes them, by clicks on the map that snap to the lines'
// ends and the key D; the card then shows them as its golden.
TEST_F(BilaterationCard, TheCardOverTwoTappedDimensionsLooksAsItsGolden) {
    namespace win = platform::win;
    platform::sys::useManualClock(true);
    const auto click = [&](Pt p) {
        // A little off the point: the tap snaps to the line's end.
        mainwin_testing::ClickMapAt(*window_, p.x + 40, p.y - 40);
    };
    for (const auto& [from, to] : {std::pair{O, E}, std::pair{S, E}}) {
        click(from);
        click(to);
        ASSERT_EQ(vb::CLng(Document().get("TapCount")), 2);
        std::int16_t key = 'd';
        window_->tvxView_KeyPress(key);
        EXPECT_EQ(vb::CLng(Document().get("TapCount")), 0);
    }
    platform::sys::useManualClock(false);
    frmDimension& form = Form();
    ASSERT_TRUE(form.Visible());
    ASSERT_TRUE(form.Dimension);
    form.Signal().setText("Bilateration");
    EXPECT_EQ(form.Caption(), "Dimension - Bilateration");
    EXPECT_TRUE(form.cmdBilaterationApply().Enabled());
    EXPECT_EQ(Text(form.bedLenOther()), Mm(5000));
    form.cmdBilaterationApply().SetFocus();  // no caret to blink in a field
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()),
                                                 "dimension_bilateration"));
}

// A constrainer that fails as an engine object fails: every member is missing.
class FailingConstrainer final : public com::ObjectBase<FailingConstrainer, com::IDispatch> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<FailingConstrainer, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    com::HRESULT GetTypeInfoCount(com::UINT* count) override {
        *count = 0;
        return com::S_OK;
    }
    com::HRESULT GetTypeInfo(com::UINT, com::LCID, com::ITypeInfo**) override { return com::E_NOTIMPL; }
    com::HRESULT GetIDsOfNames(com::REFIID, com::LPOLESTR*, com::UINT, com::LCID, com::DISPID*) override {
        return com::DISP_E_MEMBERNOTFOUND;
    }
    com::HRESULT Invoke(com::DISPID, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS*, com::VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        return com::DISP_E_MEMBERNOTFOUND;
    }
};

// An engine failure inside the bilateration goes on as the run time's error, but the undo
// step it opened is abandoned and closed first: the next edit gets a step of its own.
TEST_F(BilaterationCard, AFailingConstrainerLeavesNoStepOpen) {
    frmDimension& form = TwoDimensions();
    SetUpCard(form, Given::Lengths, "6", "5");
    const std::int32_t serial = UndoSerial();
    const Late real = form.Constrainer;
    const auto failing = com::make_object<FailingConstrainer>();
    form.Constrainer = Late(com::Ptr<com::IDispatch>::retain_raw(failing.get()));
    EXPECT_THROW(form.ApplyBilateration(), vb::VbError);
    form.Constrainer = real;
    EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
    EXPECT_EQ(UndoSerial(), serial);
    EXPECT_EQ(Str(Shared()), Str(E));
}

}  // namespace
