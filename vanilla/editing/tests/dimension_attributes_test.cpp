// The dimension form's attributes and checks cards on the real main window, engine and
// document: a dimension made by mouse clicks on the map between the ends of two lines, the
// card's fields, effect options and buttons operated as a user does, and the lines read back
// from the document; in a decimal-point and a decimal-comma locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/tests/vb_testing.h"
#include "platform/win/loop.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/tests/dimension_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/proxy_document.h"

// Named: the unity build joins this file with others that have names of their own.
namespace dimension_attributes_test {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

struct Pt {
    double x, y;
};
bool operator==(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }
std::string Str(Pt p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.3f, %.3f)", p.x, p.y);
    return text;
}
double Distance(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }
// The document keeps its points on the whole millimetre.
Pt OnGrid(Pt p) { return {std::round(p.x), std::round(p.y)}; }
// A bearing in degrees clockwise from north, as the card reads it.
Pt Along(Pt from, double degrees, double length) {
    const double r = degrees * std::acos(-1.0) / 180;
    return {from.x + length * std::sin(r), from.y + length * std::cos(r)};
}

// Two lines: one ends at S (its other vertex south of it), the other starts at E (its other
// vertex north of it). The dimension runs from S to E: 5 m towards bearing 36.87.
constexpr Pt S{10000, 10000}, E{13000, 14000};
constexpr Pt STail{10000, 8000}, ETail{13000, 16000};
constexpr double kLength = 5000;

constexpr const char* kTooShort =
    "Sorry, a dimension can not be less than 0.001, please try entering a higher value.";
constexpr const char* kRotation = "Only Rotation by change of length is supported";

class DimensionAttributes : public dimension_testing::DimensionCardTest {
protected:
    void SetUp() override {
        SetUpWindow("", {"0, ''", "-15, 'Tap a point first'"});
        // A view of 400 by 300 pixels over the scene, taps snapping to vertices.
        window_->tvxView().Move(0, 0, 6000, 4500);
        window_->View().call("ZoomTo", {Variant(500.0), Variant(12000.0), Variant(12000.0)});
        Document().put("TapSnappingModes", Variant(std::int32_t{3}));
        // The survey mode, in which the key D makes a dimension from the last two taps.
        m::OpMode = 3;
        startLine_ = Line(STail, S);
        endLine_ = Line(E, ETail);
    }
    void TearDown() override {
        forms::setModalShowHook({});
        if (Form().loaded()) Form().Unload();
        m::DocumentReadOnly = false;
        m::OpMode = 0;
        m::CheckError = 0;
        m::CheckSide = 2;
        startLine_ = endLine_ = {};
        DimensionCardTest::TearDown();
    }
    static Late Document() { return Late(m::MapDocument); }
    static Late Undo() { return ENGINECALL::ObjectOf(Document().get("Undo")); }
    static std::int32_t UndoSerial() { return vb::CLng(Undo().get("Serial")); }
    static platform::ui::ScriptedPrompter& Prompter() { return platform::testing::scriptedPrompter(); }

    // A line through the two points, made from taps.
    static Late Line(Pt a, Pt b) {
        for (Pt p : {a, b}) Document().call("TapAt", {Variant(p.x), Variant(p.y), Variant(0.0)});
        EXPECT_EQ(vb::CLng(Document().call("TapsToPolyline")), 0);
        Document().call("TapsClear");
        const Late all = ENGINECALL::ObjectOf(Document().call(
            "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9), Variant(2E9), Variant(2)}));
        all.call("SelectByClass", {Variant(std::int32_t{0xA0000})});
        all.call("First");
        for (Late f = ENGINECALL::ObjectOf(all.call("Next")); f; f = ENGINECALL::ObjectOf(all.call("Next")))
            if (Vertex(f, 0) == a) return f;
        ADD_FAILURE() << "no line from " << Str(a);
        return {};
    }
    // The vertex as the document holds it now.
    static Pt Vertex(const Late& feature, std::int32_t index) {
        const Late found =
            ENGINECALL::ObjectOf(Document().call("TryFindFeature", {feature.get("AreaID"), feature.get("ID")}));
        const Late p = ENGINECALL::ObjectOf(found.call("Points", {Variant(index)}));
        return {vb::CDbl(p.get("X")), vb::CDbl(p.get("Y"))};
    }
    // The dimension as a user makes it: a click near each end (the taps snap to the lines'
    // vertices) and the key D; the form then holds it, its attributes card in front.
    frmDimension& Dimension(Pt from = S, Pt to = E) {
        platform::sys::useManualClock(true);
        for (Pt p : {from, to}) mainwin_testing::ClickMapAt(*window_, p.x + 40, p.y - 40);
        EXPECT_EQ(vb::CLng(Document().get("TapCount")), 2);
        std::int16_t key = 'd';
        window_->tvxView_KeyPress(key);
        platform::sys::useManualClock(false);
        frmDimension& form = Form();
        EXPECT_TRUE(form.loaded() && form.Dimension);
        form.Signal().setText("Attributes");
        return form;
    }
    // The two ends of the line at E, as the document holds them.
    std::pair<Pt, Pt> EndLine() const { return {Vertex(endLine_, 0), Vertex(endLine_, 1)}; }
    static std::string Text(forms::HostedControl& field) { return frmDimension::EditText(field); }
    // Typed into the field: its Change marks it edited.
    static void Type(forms::HostedControl& field, const std::string& text) { frmDimension::setEditText(field, text); }
    // Modal forms answered: the input panel by the function, message boxes by the prompter.
    static void Answer(std::function<void(frmPopupIP&)> panel) {
        forms::setModalShowHook([panel](forms::Form& shown) {
            if (auto* p = dynamic_cast<frmPopupIP*>(&shown); p && panel) return panel(*p);
            if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) return vanilla_testing::answerMessageBoxByPrompter(*box);
            ADD_FAILURE() << "unexpected modal form " << shown.Name();
            shown.Hide();
        });
    }

    Late startLine_, endLine_;
};


// The two locales the numeric cases run in; the fields are written with "." as the units
// library writes them, which the decimal-comma locale's own conversion reads as grouping.
struct LocaleCase {
    const char* name;
    vb::Locale (*locale)();
};
const LocaleCase kLocales[] = {{"\".\"", &vb::testing::dotLocale}, {"\",\"", &vb::testing::commaLocale}};

// Where the end line lands when the dimension's far end is put at `to` by the effect.
// Move Point moves only the line's first vertex, Move Feature translates the line.
std::pair<Pt, Pt> Moved(std::int32_t effect, Pt to) {
    if (effect == 0) return {to, ETail};
    return {to, {ETail.x + to.x - E.x, ETail.y + to.y - E.y}};
}
// Rotate Feature: the line turns about the centre of its bounds until its first vertex lies
// the length from the start, the turn taken clockwise from the centre's direction to the start.
std::pair<Pt, Pt> Rotated(double length) {
    const Pt c{(E.x + ETail.x) / 2, (E.y + ETail.y) / 2};
    const double r1 = Distance(c, E), r2 = Distance(c, S);
    const double phi = std::acos((r2 * r2 + r1 * r1 - length * length) / (2 * r2 * r1));
    const double to = std::atan2(S.y - c.y, S.x - c.x) - phi;
    const double turn = to - std::atan2(E.y - c.y, E.x - c.x);
    const auto turned = [&](Pt p) {
        const double dx = p.x - c.x, dy = p.y - c.y;
        return Pt{c.x + dx * std::cos(turn) - dy * std::sin(turn), c.y + dx * std::sin(turn) + dy * std::cos(turn)};
    };
    return {turned(E), turned(ETail)};
}

// The card's edge cases as a user meets them, in both locales: a length below 0.0006 is
// refused with the message naming 0.001 (the edits kept), 0.0006 is not; each effect moves the
// end line as the exact arithmetic says (the end point, the line translated, the line turned);
// an edited bearing under rotation is told and dropped while the length applies; both values
// edited are one undo step of the effect's tag, which one Edit > Undo takes back whole.
TEST_F(DimensionAttributes, TheEdgeCasesInBothLocales) {
    frmDimension& form = Dimension();
    ASSERT_FALSE(vb::CBool(form.Dimension.get("IsFeatureInternal")));
    using Option = forms::OptionButton& (frmDimension::*)();
    struct Case {
        const char* name;
        Option option;
        const char *length, *bearing;  // typed; none: left as the refresh wrote it
        const char* told;               // the message shown, none for no message
        bool applied;
        std::pair<Pt, Pt> line;  // the end line afterwards
        std::int32_t step;       // the undo step's tag; 0: the engine's own step of one put
        const char* undoText;
    };
    const auto move = [](std::int32_t effect, double bearing, double length) {
        return Moved(effect, OnGrid(Along(S, bearing, length)));
    };
    const double kBearing = std::atan2(3.0, 4.0) * 180 / std::acos(-1.0);
    const Case cases[] = {
        {"0.0005 is refused", &frmDimension::optMoveNode, "0.0005", nullptr, kTooShort, false, {E, ETail}, 0, ""},
        {"0.0006 is accepted", &frmDimension::optMoveNode, "0.0006", nullptr, nullptr, true,
         move(0, kBearing, 0.6), 0, "Move Node"},
        {"24.990 moves the point 24.99 m from the start", &frmDimension::optMoveNode, "24.990", nullptr, nullptr, true,
         move(0, kBearing, 24990), 0, "Move Node"},
        {"only the bearing under Move Point", &frmDimension::optMoveNode, nullptr, "90", nullptr, true,
         move(0, 90, kLength), 0, "Move Node"},
        {"the length under Move Feature", &frmDimension::optMoveFeature, "10.000", nullptr, nullptr, true,
         move(1, kBearing, 10000), 0, "Move Feature"},
        {"both under Move Feature: one step", &frmDimension::optMoveFeature, "12.5", "90.00", nullptr, true,
         move(1, 90, 12500), -21, "Move Feature"},
        {"both under Move Point: one step", &frmDimension::optMoveNode, "2.5", "180", nullptr, true,
         move(0, 180, 2500), -22, "Move Node"},
        {"the length under Rotate Feature", &frmDimension::optRotateFeature, "5.5", nullptr, nullptr, true,
         Rotated(5500), 0, "Rotate Feature"},
        {"an edited bearing under Rotate Feature is dropped", &frmDimension::optRotateFeature, "6", "10", kRotation,
         true, Rotated(6000), 0, "Rotate Feature"},
        {"a length that is no number", &frmDimension::optMoveNode, "12,5m", nullptr,
         "'Length' input value is not numeric", false, {E, ETail}, 0, ""},
        {"a bearing that is no number", &frmDimension::optMoveNode, "3", "north", "'Bearing' input value is not numeric",
         false, {E, ETail}, 0, ""},
    };
    for (const LocaleCase& l : kLocales) {
        vb::testing::PinnedLocale pinned(l.locale());
        // What the locale's own conversion made of the field.
        ASSERT_EQ(vb::CDbl(Variant::from_utf8("24.990")), l.locale().decimalSeparator == "," ? 24990 : 24.99);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(l.name) + ": " + c.name);
            form.Signal().setText("Refresh");
            ASSERT_EQ(Str(EndLine().first), Str(E));
            (form.*c.option)().setValue(true);
            if (c.length) Type(form.bedLength(), c.length);
            if (c.bearing) Type(form.bedBearing(), c.bearing);
            EXPECT_EQ(form.LengthEdited, c.length != nullptr);
            EXPECT_EQ(form.BearingEdited, c.bearing != nullptr);
            const std::int32_t serial = UndoSerial();
            if (c.told) Prompter().expect(1, c.told);
            form.cmdAttributesApply().setValue(true);
            EXPECT_EQ(Prompter().pending(), 0u);
            const auto [first, second] = EndLine();
            const double grid = c.option == &frmDimension::optRotateFeature ? 1e-3 : 0;
            EXPECT_NEAR(first.x, c.line.first.x, grid);
            EXPECT_NEAR(first.y, c.line.first.y, grid);
            EXPECT_NEAR(second.x, c.line.second.x, grid);
            EXPECT_NEAR(second.y, c.line.second.y, grid);
            EXPECT_EQ(Str(Vertex(startLine_, 1)), Str(S)) << "the start line stays";
            if (!c.applied) {
                EXPECT_EQ(UndoSerial(), serial) << "nothing changed";
                EXPECT_TRUE(form.LengthEdited) << "the edits stay for another try";
                continue;
            }
            EXPECT_FALSE(form.Modified || form.LengthEdited || form.BearingEdited);
            // The dimension's end follows the line's vertex, on the millimetre grid.
            const Late end = ENGINECALL::ObjectOf(form.Dimension.call("Points", {Variant(std::int32_t{1})}));
            EXPECT_EQ(Str({vb::CDbl(end.get("X")), vb::CDbl(end.get("Y"))}), Str(OnGrid(first)));
            const double length = vb::CDbl(form.Dimension.get("Length"));
            EXPECT_NEAR(length, Distance(S, OnGrid(first)), 1e-6);
            EXPECT_EQ(Text(form.bedLength()), Units().FromMillimetersTxt(length)) << "refreshed";
            if (c.step != 0) {
                EXPECT_EQ(vb::CLng(Undo().get("Tag")), c.step);
            }
            EXPECT_EQ(window_->mnuEditUndo().Caption(), std::string("Undo ") + c.undoText);
            window_->mnuEditUndo().click();
            EXPECT_EQ(Str(EndLine().first), Str(E)) << "one undo takes the whole change back";
            EXPECT_EQ(Str(EndLine().second), Str(ETail));
            EXPECT_EQ(UndoSerial(), serial);
        }
    }
    // The journal's names of the card's tags.
    for (auto [tag, text] : {std::pair{-21, "Move Feature"}, {-22, "Move Node"}, {-23, "Rotate Feature"}}) {
        std::int32_t t = tag;
        EXPECT_EQ(UNDO_MODULE::UndoTagToText(t), text);
    }
}

// A network dimension (through the three vertices of two lines that meet, made by clicks on
// them and the key D) has no bearing to show and nothing of its own the card could change;
// its ends lie on two features, so moving or turning a feature stays offered. A dimension
// between two vertices of one line cannot move or turn that line, only its point.
TEST_F(DimensionAttributes, NetworkAndInternalDimensionsLimitTheCard) {
    const Pt a{20000, 10000}, b{22000, 10000}, c{22000, 12000};
    Line(a, b);
    Line(b, c);
    platform::sys::useManualClock(true);
    for (Pt p : {a, b, c}) mainwin_testing::ClickMapAt(*window_, p.x + 40, p.y - 40);
    std::int16_t key = 'd';
    window_->tvxView_KeyPress(key);
    platform::sys::useManualClock(false);
    frmDimension& form = Form();
    ASSERT_TRUE(form.loaded() && form.Dimension);
    form.Signal().setText("Attributes");
    ASSERT_TRUE(vb::CBool(form.Dimension.call("IsKindOf", {Variant(std::int32_t{0x410000})})));
    ASSERT_FALSE(vb::CBool(form.Dimension.get("IsFeatureInternal")));
    EXPECT_EQ(Text(form.bedBearing()), "n/a");
    EXPECT_EQ(Text(form.bedLength()), Units().FromMillimetersTxt(vb::CDbl(form.Dimension.get("Length"))));
    for (forms::Control* off : std::initializer_list<forms::Control*>{&form.bedLength(), &form.bedBearing(),
                                                                      &form.optMoveNode(), &form.cmdAttributesApply(),
                                                                      &form.cmdAttributesApplyAndClose()})
        EXPECT_FALSE(off->Enabled()) << off->Name();
    EXPECT_TRUE(form.optMoveFeature().Enabled());
    EXPECT_TRUE(form.optRotateFeature().Enabled());

    // Internal: both ends on the start line.
    Dimension(STail, S);
    ASSERT_TRUE(vb::CBool(form.Dimension.get("IsFeatureInternal")));
    EXPECT_TRUE(form.optMoveNode().Enabled());
    EXPECT_TRUE(form.optMoveNode().Value()) << "the dimension's own effect";
    EXPECT_FALSE(form.optMoveFeature().Enabled());
    EXPECT_FALSE(form.optRotateFeature().Enabled());
    EXPECT_TRUE(form.cmdAttributesApply().Enabled());
    // Its point moves along the line's own direction.
    Type(form.bedLength(), "3");
    form.cmdAttributesApply().setValue(true);
    EXPECT_EQ(Str(Vertex(startLine_, 1)), Str({10000, 11000}));
    EXPECT_EQ(Str(Vertex(startLine_, 0)), Str(STail));
}

// The refresh shows the dimension's length and bearing in the current units and selects the
// option of its effect; an effect code the card does not know selects none.
TEST_F(DimensionAttributes, TheRefreshShowsTheDimension) {
    frmDimension& form = Dimension();
    const struct {
        std::int32_t effect;
        bool node, feature, rotate;
    } effects[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}, {7, false, false, false}};
    for (const auto& e : effects) {
        SCOPED_TRACE(e.effect);
        form.Dimension.put("Effect", Variant(e.effect));
        form.Signal().setText("Refresh");
        EXPECT_EQ(form.Caption(), "Dimension - Attributes");
        EXPECT_EQ(Text(form.bedLength()), "05.000");
        EXPECT_EQ(Text(form.bedBearing()), "36.87");
        EXPECT_EQ(form.optMoveNode().Value(), e.node);
        EXPECT_EQ(form.optMoveFeature().Value(), e.feature);
        EXPECT_EQ(form.optRotateFeature().Value(), e.rotate);
        EXPECT_FALSE(form.Modified || form.LengthEdited || form.BearingEdited);
    }
    Units().setCurrentDistanceUnits(units::DISTANCE_MILLIMETERS);
    Units().setCurrentAngleUnits(units::ANGLE_GONS);
    form.Signal().setText("Refresh");
    EXPECT_EQ(Text(form.bedLength()), "5000");
    EXPECT_EQ(Text(form.bedBearing()), "40.97");
    // Typed in those units: 7000 mm at 100 gons (east).
    form.optMoveNode().setValue(true);
    Type(form.bedLength(), "7000");
    Type(form.bedBearing(), "100");
    form.cmdAttributesApply().setValue(true);
    EXPECT_EQ(Str(EndLine().first), Str({17000, 10000}));
}

// Apply && Close checks both fields, applies and hides the form; "Move Feature" is the
// choice of a form just loaded, until the first refresh shows the dimension's own effect.
TEST_F(DimensionAttributes, ApplyAndCloseAppliesThenHides) {
    frmDimension& fresh = Form();
    fresh.Load();
    EXPECT_TRUE(fresh.optMoveFeature().Value());
    EXPECT_FALSE(fresh.optMoveNode().Value() || fresh.optRotateFeature().Value());
    fresh.Unload();
    frmDimension& form = Dimension();
    EXPECT_TRUE(form.optMoveNode().Value());
    form.optMoveFeature().setValue(true);
    Type(form.bedLength(), "10");
    form.cmdAttributesApplyAndClose().setValue(true);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(Str(EndLine().first), Str({16000, 18000}));
    EXPECT_EQ(Str(EndLine().second), Str({16000, 20000}));
    EXPECT_EQ(vb::CLng(form.Dimension.get("Effect")), 1);
    EXPECT_TRUE(form.optMoveFeature().Value());
}

// The checks card: its captions as loaded and as refreshed; a ground measurement typed over
// its label in the input panel and its difference from the dimension, in both locales.
TEST_F(DimensionAttributes, TheGroundMeasurementAgainstTheDimension) {
    frmDimension& form = Dimension();
    EXPECT_EQ(form.labAlignmentLength().Caption(), "0000.000");
    EXPECT_EQ(form.labGroundMeasurement().Caption(), "Not Set   ");
    EXPECT_EQ(form.labErrorType().Caption(), " Measure A Distance");
    EXPECT_EQ(form.labError().Caption(), " 000.000");
    EXPECT_EQ(form.labLocation().Caption(), "In Line");
    EXPECT_EQ(form.Command11().Caption(), "Check Shot");
    EXPECT_EQ(form.Command14().Caption(), "Shoot A Straight");
    // A dimension 24.990 m long.
    form.optMoveNode().setValue(true);
    Type(form.bedLength(), "24.990");
    form.cmdAttributesApply().setValue(true);
    ASSERT_EQ(vb::CDbl(form.Dimension.get("Length")), 24990);
    for (const LocaleCase& l : kLocales) {
        SCOPED_TRACE(l.name);
        vb::testing::PinnedLocale pinned(l.locale());
        const std::string sep = l.locale().decimalSeparator;
        form.Signal().setText("Checks");
        EXPECT_EQ(form.Caption(), "Dimension - Checks");
        EXPECT_EQ(form.labAlignmentLength().Caption(), "  24" + sep + "990  ");
        EXPECT_EQ(form.labGroundMeasurement().Caption(), "Not Set   ");
        EXPECT_EQ(form.labErrorType().Caption(), "Measure A Distance");
        EXPECT_EQ(form.labError().Caption(), " 00.000");
        EXPECT_EQ(form.labLocation().Caption(), "None");
        const struct {
            const char* typed;
            const char *start, *shown, *error;  // with "." for the locale's separator
        } entries[] = {
            {"25.000", nullptr, "  25.000  ", "   0.01"},
            {"24.5", "0025.000", "  24.500  ", "  -0.49"},
            {"26.1234", "0024.500", "  26.123  ", "  1.133"},
        };
        for (const auto& e : entries) {
            SCOPED_TRACE(e.typed);
            const auto local = [&](std::string text) { return phrasebook::ReplaceText(text, ".", sep); };
            std::string start;
            Answer([&](frmPopupIP& panel) {
                start = vb::CStr(panel.bedIP().get("Text"));
                panel.bedIP().put("Text", Variant::from_utf8(e.typed));
                panel.cmdOK().setValue(true);
            });
            form.labGroundMeasurement().DblClick.raise(-1);
            EXPECT_EQ(start, e.start ? local(e.start) : std::string("0000.000")) << "the caption as the start";
            EXPECT_EQ(form.labGroundMeasurement().Caption(), local(e.shown));
            EXPECT_EQ(form.labError().Caption(), local(e.error));
            EXPECT_EQ(form.labErrorType().Caption(), "Measure A Distance");
        }
        // Cancel in the panel changes nothing.
        Answer([](frmPopupIP& panel) { panel.cmdCancel().setValue(true); });
        form.labGroundMeasurement().DblClick.raise(-1);
        EXPECT_EQ(form.labGroundMeasurement().Caption(), phrasebook::ReplaceText("  26.123  ", ".", sep));
    }
}

// Check Shot and Shoot A Straight show their kind while the engine checks; an engine error
// (no tap to check) is reported by the standard report and the caption put back; a check
// that runs keeps its caption.
TEST_F(DimensionAttributes, TheCheckShotsAndTheirCaption) {
    frmDimension& form = Dimension();
    form.Signal().setText("Checks");
    struct Case {
        forms::CommandButton& (frmDimension::*button)();
        bool tapped;
        const char* caption;  // afterwards
    } const cases[] = {
        {&frmDimension::Command11, false, "Measure A Distance"},
        {&frmDimension::Command14, false, "Measure A Distance"},
        {&frmDimension::Command11, true, "   Check Shot"},
        {&frmDimension::Command14, true, "Shoot A Straight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((form.*c.button)().Caption() + (c.tapped ? ", a tap" : ", no tap"));
        form.Signal().setText("Refresh");
        ASSERT_EQ(form.labErrorType().Caption(), "Measure A Distance");
        Document().call("TapsClear");
        if (c.tapped) Document().call("TapAt", {Variant(12000.0), Variant(11000.0), Variant(0.0)});
        if (!c.tapped) Prompter().expect(1, "Tap a point first");
        (form.*c.button)().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(form.labErrorType().Caption(), c.caption);
    }
}

// The word UPDATE CHECK VALUES shows the last instrument check: its error (millimetres) in
// metres and the side of its point.
TEST_F(DimensionAttributes, UpdateCheckValuesShowsTheLastCheck) {
    frmDimension& form = Dimension();
    form.Signal().setText("Checks");
    const struct {
        double error;
        std::int16_t side;
        const char *shown, *location;
    } cases[] = {
        {12.5, 1, "  0.013", "Right"},
        {-250, 0, " -0.250", "Left"},
        {0, 2, "  0.000", "In Line"},
        {123456, 1, "123.456", "Right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        m::CheckError = c.error;
        m::CheckSide = c.side;
        form.Signal().setText("UPDATE CHECK VALUES");
        EXPECT_EQ(form.labError().Caption(), c.shown);
        EXPECT_EQ(form.labLocation().Caption(), c.location);
        EXPECT_EQ(form.Signal().Text(), "") << "taken";
    }
}

// The checks card as the user sees it after a ground measurement.
TEST_F(DimensionAttributes, TheChecksCardsPicture) {
    frmDimension& form = Dimension();
    form.Signal().setText("Checks");
    Answer([](frmPopupIP& panel) {
        panel.bedIP().put("Text", Variant::from_utf8("5.02"));
        panel.cmdOK().setValue(true);
    });
    form.labGroundMeasurement().DblClick.raise(-1);
    ASSERT_EQ(form.labError().Caption(), "   0.02");
    form.Command1().SetFocus();
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()),
                                                 "dimension_form_checks"));
}

// The dimension as the card reaches it, its Length refusing to be put.
class LengthRefused final : public ProxyDocument<LengthRefused> {
public:
    using ProxyDocument::ProxyDocument;
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS* params, com::VARIANT*) {
        // A put passes its value as the one named argument.
        if (name == "Length" && params && params->cNamedArgs == 1) return com::E_FAIL;
        return std::nullopt;
    }
};

// An engine failure between the two puts of one step goes on as the run time's error, but the
// step is closed first: the bearing already put is one undo away, and the next edit gets a
// step of its own.
TEST_F(DimensionAttributes, AFailingPutLeavesNoStepOpen) {
    frmDimension& form = Dimension();
    const Late real = form.Dimension;
    const auto refusing = com::make_object<LengthRefused>(com::Ptr<com::IDispatch>::retain_raw(real.object()));
    form.Dimension = Late(com::Ptr<com::IDispatch>::retain_raw(refusing.get()));
    form.optMoveNode().setValue(true);
    Type(form.bedLength(), "8");
    Type(form.bedBearing(), "90");
    const std::int32_t serial = UndoSerial();
    EXPECT_THROW(form.ApplyAttributes(), vb::VbError);
    form.Dimension = real;
    EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
    EXPECT_EQ(Str(EndLine().first), Str(OnGrid(Along(S, 90, kLength))));
    EXPECT_EQ(vb::CLng(Undo().get("Tag")), -22);
    window_->mnuEditUndo().click();
    EXPECT_EQ(Str(EndLine().first), Str(E));
    EXPECT_EQ(UndoSerial(), serial);
}

}  // namespace dimension_attributes_test
