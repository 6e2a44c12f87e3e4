// The circle and arc enquiry on the real main window and document: opened by a double tap on
// the outline, its boxes typed and its buttons pressed as the user does; the radius, angles and
// layer read back from the engine and the area's table, the undo list from the Edit menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/testing/golden.h"
#include "vanilla/editing/frmCircleArcEnquiry.h"
#include "vanilla/editing/tests/enquiry_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/NUMCHECK_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"

namespace {

using namespace enquiry_testing;
namespace m = TREVAST_MODULE;

constexpr std::int32_t kArcClass = 0x520000;
constexpr double kRadius = 2000;
constexpr const char* kChangeCircleArc = "Undo Change Circle/Arc";

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }

class CircleArcEnquiry : public EnquiryWindowTest {
protected:
    void SetUp() override {
        EnquiryWindowTest::SetUp();
        forms_testing::ClassForm(kArcClass, "CircleArcEnquiry");
        keptDistance = Units().CurrentDistanceUnits();
        keptAngle = Units().CurrentAngleUnits();
        Units().setCurrentDistanceUnits(units::DISTANCE_METERS);
        Units().setCurrentAngleUnits(units::ANGLE_DEGREES);
        plots = Layer("Plots");
        // The double taps move the manual clock on; no auto-save is to ask in between.
        CONFIG_MODULE::SetConfigProperty("AutoSaveEnabled", Variant(false));
    }
    void TearDown() override {
        m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
        Units().setCurrentDistanceUnits(keptDistance);
        Units().setCurrentAngleUnits(keptAngle);
        EnquiryWindowTest::TearDown();
    }
    // A circle (sweep 0) or arc about the point, angles in degrees counter-clockwise from east.
    Late Arc(double cx, double cy, double start, double sweep, std::int32_t layer = 0) {
        return Add(kArcClass, layer ? layer : plots, [&](const Late& f) {
            f.call("MoveTo", {Variant(cx), Variant(cy)});
            f.put("Radius", Variant(kRadius));
            f.put("StartAngle", Variant(start));
            f.put("SweepAngle", Variant(sweep));
        });
    }
    // The enquiry as a double tap on the middle of the outline opens it.
    frmCircleArcEnquiry& Open(const Late& arc, double cx, double cy) {
        const double start = Number(arc, "StartAngle"), sweep = Number(arc, "SweepAngle");
        const double radius = Number(arc, "Radius");
        const double middle = (start + (sweep == 0 ? 0 : sweep / 2)) * units::kRadiansPerDegree;
        DoubleTap(cx + radius * std::cos(middle), cy + radius * std::sin(middle));
        frmCircleArcEnquiry* form = WindowOf<frmCircleArcEnquiry>(arc);
        EXPECT_NE(form, nullptr);
        return *form;
    }
    static double Number(const Late& f, const char* member) { return vb::CDbl(f.get(member)); }
    // How far apart two angles are, the shorter way round: the engine keeps angles in one turn.
    static double Apart(double a, double b) {
        const double d = Units().NormAngle(a - b, 0, 360);
        return std::min(d, 360 - d);
    }
    // The centre of the case's arc: a grid about the view's middle, the arcs well apart.
    static double PlaceX(int i) { return 5000 + (i % 5 - 2) * 3 * kRadius; }
    static double PlaceY(int i) { return 5000 + (i / 5 - 1) * 3 * kRadius; }
    static std::string Shown(forms::HostedControl& field) { return frmCircleArcEnquiry::FieldText(field); }
    static void Type(forms::HostedControl& field, const std::string& text) {
        frmCircleArcEnquiry::setFieldText(field, text);
    }
    static void PickLayer(frmCircleArcEnquiry& form, std::int32_t layer) {
        VALUE_MODULE::SelectListItemData(form.cmbLayer(), layer);
        ASSERT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), layer);
    }

    std::int32_t plots = 0;
    units::DistanceType keptDistance = units::DISTANCE_METERS;
    units::AngleType keptAngle = units::ANGLE_DEGREES;
};

// A circle and arcs as the window shows them: the sweep unchanged, "Start" the bearing of the
// arc's other end, the angle boxes off for a full circle.
TEST_F(CircleArcEnquiry, ShowsTheStartAsTheBearingOfTheOtherEnd) {
    struct Case {
        const char* what;
        double start, sweep;
        const char* shownStart;
        const char* shownSweep;
        bool arc;
    };
    const Case cases[] = {
        {"a full circle", 0, 0, "0.00", "0.00", false},
        {"30 by 90: the other end at 120, bearing 330", 30, 90, "330.00", "90.00", true},
        {"the other end past a turn: 300 by 100 ends at 40, bearing 50", 300, 100, "50.00", "100.00", true},
        {"an end due north is bearing 0", 45, 45, "0.00", "45.00", true},
    };
    int place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double x = PlaceX(place), y = PlaceY(place++);
        const Late arc = Arc(x, y, c.start, c.sweep);
        arc.put("Timestamp", Variant::from_date(0.0));
        frmCircleArcEnquiry& form = Open(arc, x, y);
        EXPECT_EQ(form.Caption(), "Circle/Arc (" + AREAS_MODULE::GetAreaName(Area(arc)) + ")");
        EXPECT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), plots);
        EXPECT_EQ(form.lblID().Caption(), std::to_string(Id(arc)));
        EXPECT_EQ(form.lblTimestamp().Caption(), "Not set");
        EXPECT_EQ(Shown(form.bedRadius()), "02.000");
        EXPECT_EQ(Shown(form.bedStartAngle()), c.shownStart);
        EXPECT_EQ(Shown(form.bedSweepAngle()), c.shownSweep);
        EXPECT_EQ(form.fmeArc().Enabled(), c.arc);
        EXPECT_EQ(form.bedStartAngle().Enabled(), c.arc);
        EXPECT_EQ(form.bedSweepAngle().Enabled(), c.arc);
        EXPECT_TRUE(form.bedRadius().Enabled());
        EXPECT_EQ(form.lblDistanceUnits().Caption(), "metres");
        EXPECT_EQ(form.lblAngleUnits(0).Caption(), form.lblAngleUnits(1).Caption());
        EXPECT_FALSE(form.lblAngleUnits(0).Caption().empty());
        EXPECT_FALSE(form.GeometryChanged || form.RadiusChanged || form.LayerChanged) << "showing changes nothing";
    }
    int open = 0;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) open += loaded.Item(i).Name() == "frmCircleArcEnquiry";
    EXPECT_EQ(open, 4) << "one window per feature";
}

// Apply as the user applies: what the engine and the area's table hold afterwards, the refusals
// with their messages, and the undo step each change makes.
TEST_F(CircleArcEnquiry, ApplyWritesWhatChangedUnderOneChangeCircleArcStep) {
    const std::int32_t fences = Layer("Fences"), fenced = Layer("Fenced");
    LockLayer(fenced, true);
    struct Case {
        const char* what;
        double start, sweep;
        const char* radius;  // the texts typed, null for none
        const char* startText;
        const char* sweepText;
        std::int32_t layer;  // 0: left alone
        bool locked;
        const char* message;  // the refusal, null for none
        double radiusAfter;  // 0: as the engine made it
        double startAfter, sweepAfter;
        std::int32_t layerAfter;
        const char* undo;  // what the Edit menu then offers, null when nothing was applied
    };
    // The limits in the distance unit shown, metres.
    const std::string limits = NUMCHECK_MODULE::NumberRangeText(0.1, 300);
    const char* radiusLimits = limits.c_str();
    const Case cases[] = {
        {"a circle's radius", 0, 0, "7.5", nullptr, nullptr, 0, false, nullptr, 7500, 0, 0, plots, kChangeCircleArc},
        {"a circle's radius and layer in one step", 0, 0, "6", nullptr, nullptr, fences, false, nullptr, 6000, 0, 0,
         fences, kChangeCircleArc},
        {"the arc's own texts retyped give its angles back", 30, 90, nullptr, "330", "90", 0, false, nullptr, 0, 30, 90,
         plots, kChangeCircleArc},
        {"start 330 with a sweep of 150 starts at -30", 30, 90, nullptr, nullptr, "150", 0, false, nullptr, 0, 330,
         150, plots, kChangeCircleArc},
        {"a new start keeps the sweep", 30, 90, nullptr, "90", nullptr, 0, false, nullptr, 0, 270, 90, plots,
         kChangeCircleArc},
        {"the smallest radius, 100 mm", 0, 0, "0.1", nullptr, nullptr, 0, false, nullptr, 100, 0, 0, plots,
         kChangeCircleArc},
        {"the largest radius, 300 m", 0, 0, "300", nullptr, nullptr, 0, false, nullptr, 300000, 0, 0, plots,
         kChangeCircleArc},
        {"99 mm is refused", 0, 0, "0.099", nullptr, nullptr, fences, false, radiusLimits, 0, 0, 0, plots, nullptr},
        {"above 300 m is refused", 0, 0, "300.001", nullptr, nullptr, 0, false, radiusLimits, 0, 0, 0, plots, nullptr},
        {"a start that is no number", 30, 90, nullptr, "north", nullptr, 0, false, "Start Angle", 0, 30, 90, plots,
         nullptr},
        {"a sweep that is no number", 30, 90, nullptr, nullptr, "wide", 0, false, "Sweep Angle", 0, 30, 90, plots,
         nullptr},
        {"a locked layer refuses the move", 0, 0, "6", nullptr, nullptr, fenced, false, "since it is currently locked",
         0, 0, 0, plots, nullptr},
        {"a locked feature", 0, 0, "6", nullptr, nullptr, 0, true, kLocked, 0, 0, 0, plots, nullptr},
    };
    int place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double x = PlaceX(place), y = PlaceY(place++);
        const Late arc = Arc(x, y, c.start, c.sweep);
        // The engine keeps an arc's radius within a fraction of a millimetre of the one put,
        // as its points fall on its precision.
        const double made = Number(arc, "Radius");
        frmCircleArcEnquiry& form = Open(arc, x, y);
        if (c.radius) Type(form.bedRadius(), c.radius);
        if (c.startText) Type(form.bedStartAngle(), c.startText);
        // A sweep that is no number reads as 0: the circle warning comes first.
        if (c.sweepText && std::string(c.sweepText) == "wide") Prompter().expect(1, "Sweep Angle to 0");
        if (c.sweepText) Type(form.bedSweepAngle(), c.sweepText);
        if (c.layer) PickLayer(form, c.layer);
        if (c.locked) Lock(arc, plots, true);
        const std::int32_t serial = UndoSerial();
        if (c.message) Prompter().expect(1, c.message);
        form.cmdApply().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        if (c.radiusAfter) {
            EXPECT_DOUBLE_EQ(Number(arc, "Radius"), c.radiusAfter);
        } else {
            EXPECT_NEAR(Number(arc, "Radius"), made, 0.1) << "the radius not written";
        }
        EXPECT_NEAR(Apart(Number(arc, "StartAngle"), c.startAfter), 0, 1e-6);
        EXPECT_NEAR(Number(arc, "SweepAngle"), c.sweepAfter, 1e-6);
        EXPECT_EQ(StoredLayer(arc), c.layerAfter);
        if (c.undo) {
            EXPECT_EQ(UndoSerial(), serial + 1) << "one step";
            EXPECT_EQ(UndoCaption(), c.undo);
            EXPECT_FALSE(form.GeometryChanged || form.RadiusChanged || form.LayerChanged);
            EXPECT_EQ(Shown(form.bedRadius()), Units().FromMillimetersTxt(Number(arc, "Radius"))) << "shown again";
            W().mnuEditUndo().click();
            EXPECT_NEAR(Number(arc, "Radius"), made, 0.1) << "one undo takes it all back";
            EXPECT_NEAR(Apart(Number(arc, "StartAngle"), c.start), 0, 1e-6);
            EXPECT_EQ(StoredLayer(arc), plots);
        } else {
            EXPECT_EQ(UndoSerial(), serial) << "nothing applied";
        }
        const bool badText = c.message && std::string(c.message).find("locked") == std::string::npos;
        if (badText) {
            EXPECT_TRUE(form.GeometryChanged) << "a refused text keeps the changes for another try";
        }
        if (c.locked) Lock(arc, plots, false);
        CloseForms();
    }
}

// A move to another layer alone writes no geometry and opens no "Change Circle/Arc" step: the
// recode records it by itself.
TEST_F(CircleArcEnquiry, ALayerMoveAloneIsOnlyTheRecodesStep) {
    const std::int32_t fences = Layer("Fences");
    const Late arc = Arc(5000, 5000, 30, 90);
    const double made = Number(arc, "Radius");
    frmCircleArcEnquiry& form = Open(arc, 5000, 5000);
    PickLayer(form, fences);
    const std::string before = UndoCaption();
    form.cmdApply().setValue(true);
    EXPECT_EQ(StoredLayer(arc), fences);
    EXPECT_NE(UndoCaption(), kChangeCircleArc);
    EXPECT_NE(UndoCaption(), before);
    EXPECT_DOUBLE_EQ(Number(arc, "Radius"), made);
    EXPECT_NEAR(Number(arc, "StartAngle"), 30, 1e-6);
    EXPECT_NEAR(Number(arc, "SweepAngle"), 90, 1e-6);
    W().mnuEditUndo().click();
    EXPECT_EQ(StoredLayer(arc), plots);
}

// A sweep of 0, or of a full turn in any angle unit, warns that Apply will make a circle;
// nothing changes before Apply, which then does. A circle's sweep box is off and says nothing.
TEST_F(CircleArcEnquiry, ASweepOfNoneOrAFullTurnWarnsOfTheCircle) {
    const std::string warning = " the arc will be turned into a circle.  This will occur if Apply is pressed.";
    struct Case {
        const char* what;
        units::AngleType unit;
        const char* typed;
        const char* said;  // null: no box
    };
    const Case cases[] = {
        {"0 degrees", units::ANGLE_DEGREES, "0", "By setting the Sweep Angle to 0"},
        {"360 degrees", units::ANGLE_DEGREES, "360", "By setting the Sweep Angle to 360"},
        {"400 gons", units::ANGLE_GONS, "400", "By setting the Sweep Angle to 360"},
        {"an empty box says nothing", units::ANGLE_DEGREES, "", nullptr},
        {"359 degrees is an arc", units::ANGLE_DEGREES, "359", nullptr},
    };
    int place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Units().setCurrentAngleUnits(c.unit);
        const double x = PlaceX(place), y = PlaceY(place++);
        const Late arc = Arc(x, y, 30, 90);
        frmCircleArcEnquiry& form = Open(arc, x, y);
        if (c.said) Prompter().expect(1, std::string(c.said) + warning);
        Type(form.bedSweepAngle(), c.typed);
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_NEAR(Number(arc, "SweepAngle"), 90, 1e-6) << "nothing changes before Apply";
        if (c.said) {
            form.cmdApply().setValue(true);
            EXPECT_DOUBLE_EQ(Number(arc, "SweepAngle"), 0) << "a circle now";
            EXPECT_FALSE(form.fmeArc().Enabled());
        }
        CloseForms();
    }
    Units().setCurrentAngleUnits(units::ANGLE_DEGREES);
    const Late circle = Arc(PlaceX(place), PlaceY(place), 0, 0);
    frmCircleArcEnquiry& form = Open(circle, PlaceX(place), PlaceY(place));
    const std::size_t boxes = Prompter().boxes().size();
    Type(form.bedSweepAngle(), "0");
    EXPECT_EQ(Prompter().boxes().size(), boxes);
    EXPECT_FALSE(form.GeometryChanged);
}

// UNITS writes the texts again in the new units, the typed ones kept in value; Apply then
// reads them in the new units.
TEST_F(CircleArcEnquiry, UnitsReexpressTheTextsAsTyped) {
    const Late arc = Arc(5000, 5000, 30, 90);
    const double made = Number(arc, "Radius");
    frmCircleArcEnquiry& form = Open(arc, 5000, 5000);
    Type(form.bedRadius(), "6.25");
    Units().setCurrentDistanceUnits(units::DISTANCE_MILLIMETERS);
    Units().setCurrentAngleUnits(units::ANGLE_GONS);
    form.Signal().setText("Units");
    EXPECT_EQ(form.Signal().Text(), "");
    EXPECT_EQ(Shown(form.bedRadius()), "6250");
    EXPECT_EQ(Shown(form.bedSweepAngle()), "100.00");
    EXPECT_EQ(Shown(form.bedStartAngle()), "366.67");
    EXPECT_EQ(form.lblDistanceUnits().Caption(), Units().distanceUnitsLabelText().value_or(""));
    EXPECT_EQ(form.lblAngleUnits(1).Caption(), Units().GetAngleUnitsTxt());
    EXPECT_TRUE(form.RadiusChanged) << "the typed radius still to apply";
    EXPECT_DOUBLE_EQ(Number(arc, "Radius"), made);

    // A text that is no number is 0 in any unit.
    Type(form.bedStartAngle(), "north");
    Units().setCurrentAngleUnits(units::ANGLE_DEGREES);
    form.Signal().setText("UNITS");
    EXPECT_EQ(Shown(form.bedStartAngle()), "0.00");
    EXPECT_EQ(Shown(form.bedSweepAngle()), "90.00");

    form.cmdApply().setValue(true);
    EXPECT_DOUBLE_EQ(Number(arc, "Radius"), 6250);
    EXPECT_NEAR(Number(arc, "SweepAngle"), 90, 1e-6);
    EXPECT_NEAR(Apart(Number(arc, "StartAngle"), 0), 0, 1e-6) << "the other end due north, at 90";

    // A typed sweep of 0 warns once: its text written again in other units is no typing. (The
    // window first takes the word the applied change sends it.)
    forms::doEvents();
    Prompter().expect(1, "Sweep Angle to 0");
    Type(form.bedSweepAngle(), "0");
    const std::size_t boxes = Prompter().boxes().size();
    Units().setCurrentAngleUnits(units::ANGLE_GONS);
    form.Signal().setText("Units");
    EXPECT_EQ(Shown(form.bedSweepAngle()), "0.00");
    EXPECT_EQ(Prompter().boxes().size(), boxes);
    EXPECT_TRUE(form.GeometryChanged);
}

// Apply && Close applies, then the window goes in every case, its place kept as "Enquiry".
TEST_F(CircleArcEnquiry, ApplyAndCloseAppliesThenCloses) {
    const bool keptLayout = m::SaveLayout;
    m::SaveLayout = true;
    const Late circle = Arc(5000, 5000, 0, 0);
    frmCircleArcEnquiry& form = Open(circle, 5000, 5000);
    form.Move(600, 900);
    Type(form.bedRadius(), "4");
    form.cmdApplyClose().setValue(true);
    EXPECT_FALSE(form.loaded());
    EXPECT_FALSE(form.Feature);
    EXPECT_DOUBLE_EQ(Number(circle, "Radius"), 4000);
    // Nothing to apply: it still closes; it opened where the last one was.
    frmCircleArcEnquiry& again = Open(circle, 5000, 5000);
    EXPECT_EQ(again.Left(), 600);
    EXPECT_EQ(again.Top(), 900);
    const std::int32_t serial = UndoSerial();
    again.cmdApplyClose().setValue(true);
    EXPECT_FALSE(again.loaded());
    EXPECT_EQ(UndoSerial(), serial);
    m::SaveLayout = keptLayout;
}

// In a read-only document the two buttons are off and the boxes stay on; READONLY sets the
// buttons again afterwards.
TEST_F(CircleArcEnquiry, AReadOnlyDocumentTurnsOffTheButtonsOnly) {
    const Late arc = Arc(5000, 5000, 30, 90);
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 1);
    frmCircleArcEnquiry& form = Open(arc, 5000, 5000);
    EXPECT_FALSE(form.cmdApply().Enabled());
    EXPECT_FALSE(form.cmdApplyClose().Enabled());
    EXPECT_TRUE(form.bedRadius().Enabled() && form.bedStartAngle().Enabled() && form.cmbLayer().Enabled());
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
    form.Signal().setText("readonly");
    EXPECT_TRUE(form.cmdApply().Enabled());
    EXPECT_TRUE(form.cmdApplyClose().Enabled());
}

// A feature that is no circular arc closes its window at the next word; an unknown word is
// passed on and changes nothing.
TEST_F(CircleArcEnquiry, AFeatureThatIsNoArcClosesItsWindowAtTheNextWord) {
    const Late text = Text(5000, 5000, "Well");
    FORMMGR_MODULE::SetFormNameForFeature(text, Area(text), Id(text), "CircleArcEnquiry");
    DoubleTapText(5000, 5000);
    auto* form = WindowOf<frmCircleArcEnquiry>(text);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->NotACircle);
    EXPECT_EQ(form->lblID().Caption(), "");
    EXPECT_EQ(form->lblTimestamp().Caption(), "00:00:00 1/1/70");
    form->Signal().setText("Refresh");
    EXPECT_FALSE(form->loaded());

    const Late arc = Arc(PlaceX(0), PlaceY(0), 30, 90);
    frmCircleArcEnquiry& arcForm = Open(arc, PlaceX(0), PlaceY(0));
    arcForm.Signal().setText("Wobble");
    EXPECT_TRUE(arcForm.loaded());
    EXPECT_EQ(arcForm.Signal().Text(), "");
}

// REFRESH shows the arc as the engine now holds it, what was typed dropped; REBUILD also takes
// a layer made meanwhile into the list.
TEST_F(CircleArcEnquiry, RefreshAndRebuildShowTheArcAgain) {
    const Late arc = Arc(5000, 5000, 30, 90);
    frmCircleArcEnquiry& form = Open(arc, 5000, 5000);
    Type(form.bedRadius(), "9");
    arc.put("SweepAngle", Variant(60.0));
    form.Signal().setText("refresh");
    EXPECT_EQ(Shown(form.bedRadius()), "02.000");
    EXPECT_EQ(Shown(form.bedSweepAngle()), "60.00");
    EXPECT_EQ(Shown(form.bedStartAngle()), "0.00") << "the other end now at 90, due north";
    EXPECT_FALSE(form.GeometryChanged || form.RadiusChanged);
    const std::int16_t listed = form.cmbLayer().ListCount();
    Layer("Wells");
    form.Signal().setText("Rebuild");
    EXPECT_EQ(form.cmbLayer().ListCount(), listed + 1);
    EXPECT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), plots);
}

// A double tap on an arc opens its window as the user sees it.
TEST_F(CircleArcEnquiry, TheWindowLooksAsItsGolden) {
    const Late arc = Arc(5000, 5000, 30, 90);
    arc.put("Timestamp", Variant::from_date(43894.5451041667));
    frmCircleArcEnquiry& form = Open(arc, 5000, 5000);
    form.Move(0, 0);
    forms::doEvents();
    EXPECT_TRUE(
        platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()), "circle_arc_enquiry"));
}

}  // namespace
