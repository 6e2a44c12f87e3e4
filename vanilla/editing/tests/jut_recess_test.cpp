// The jut/recess window on the real main window and document: opened from the Taps menu, the
// two taps made by mouse messages on the map control (snapped to the line's vertices), the
// offset typed into the form controls' edit, the line read back from the engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/win/metrics.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/frmJutRecess.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

// Named: the unity build joins this file with others that have names of their own.
namespace jut_recess_test {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kPolylineClass = 0xA0000;
constexpr const char* kCoincident = "exactly coincident";

struct XY {
    double x, y;
    bool operator==(const XY&) const = default;
};
std::ostream& operator<<(std::ostream& out, const XY& p) { return out << '(' << p.x << ", " << p.y << ')'; }

// The line the juts stand on, east along y = 5000; the jut goes between its vertices B and C.
constexpr XY A{1000, 5000}, B{3000, 5000}, C{6000, 5000}, D{9000, 5000};

class JutRecess : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        Open(0);
        ZoomedTapView();
        for (const char* row : {"0, ''", "-15, 'Too few taps'", "-1, 'Some failure'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
        units_ = Units().GetDistanceUnits();
        Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
        for (XY p : {A, B, C, D}) Document().call("TapAt", {Variant(p.x), Variant(p.y), Variant(0.0)});
        W().MenuEntry("mnuTapsJoin").Click.raise(-1);
        ASSERT_EQ(TapCount(), 0);
        ASSERT_EQ(Lines().size(), 1u);
        line = Lines()[0];
        // Taps land on the line's vertices.
        Document().put("TapSnappingModes", Variant(std::int32_t{2}));
        platform::sys::useManualClock(true);
    }
    void TearDown() override {
        platform::sys::useManualClock(false);
        Units().SetDistanceUnits(units_);
        if (Form().loaded()) Form().Unload();
        line = {};
        ToolbarWindowTest::TearDown();
    }
    static units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }
    static frmJutRecess& Form() { return forms::ThisModule().instance<frmJutRecess>(); }
    static Late Document() { return Late(m::MapDocument); }
    static platform::ui::ScriptedPrompter& Boxes() { return platform::testing::scriptedPrompter(); }
    static std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    static std::vector<Late> Lines() { return mainwin_testing::DocumentFeatures(Document(), kPolylineClass); }
    static std::vector<XY> Points(const Late& feature) {
        std::vector<XY> points;
        const std::int32_t count = vb::CLng(feature.get("Count"));
        for (std::int32_t i = 0; i < count; ++i) {
            const Late p = ENGINECALL::ObjectOf(feature.call("Points", {Variant(i)}));
            points.push_back({vb::CDbl(p.get("X")), vb::CDbl(p.get("Y"))});
        }
        return points;
    }
    frmJutRecess& Show() {
        W().MenuEntry("mnuTapsJutRecess").Click.raise(-1);
        EXPECT_TRUE(Form().loaded() && Form().Visible());
        return Form();
    }
    void TapAt(XY p) { mainwin_testing::ClickMapAt(W(), p.x, p.y); }
    static void Press(forms::CommandButton& button) { button.setValue(true); }

    Late line;
    std::int16_t units_ = 0;
};

// A step from B to C as deep as the offset, left or right of the way from the first tap to
// the second, put into the line or made a line of its own; a negative offset steps to the
// other side. The taps are consumed and the window stays open.
TEST_F(JutRecess, ApplyStepsBetweenTheTaps) {
    const struct Case {
        const char* what;
        std::int16_t units;
        const char* offset;
        std::int16_t side;
        bool merge;
        double dy;  // of the step's outer side from the line
    } cases[] = {
        {"left, merged", units::DISTANCE_MILLIMETERS, "1250", 0, true, 1250},
        {"right, in metres", units::DISTANCE_METERS, "1.25", 1, true, -1250},
        {"a negative offset", units::DISTANCE_MILLIMETERS, "-1250", 0, true, -1250},
        {"both", units::DISTANCE_MILLIMETERS, "-750", 1, true, 750},
        {"a line of its own", units::DISTANCE_MILLIMETERS, "1250", 0, false, 1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Units().SetDistanceUnits(c.units);
        frmJutRecess& form = Show();
        const std::vector<XY> before = Points(line);
        form.setOffsetText(c.offset);
        form.rdoSide()(c.side).setValue(true);
        VALUE_MODULE::SetCheck(form.chkMerge(), c.merge ? 1 : 0);
        TapAt(B);
        TapAt(C);
        ASSERT_EQ(TapCount(), 2);
        Press(form.Apply());
        EXPECT_EQ(Boxes().pending(), 0u);
        EXPECT_TRUE(form.Succeeded);
        EXPECT_TRUE(form.loaded() && form.Visible());
        EXPECT_EQ(TapCount(), 0);
        const XY b2{B.x, B.y + c.dy}, c2{C.x, C.y + c.dy};
        if (c.merge) {
            EXPECT_EQ(Points(line), (std::vector<XY>{A, B, b2, c2, C, D}));
            ENGINECALL::ObjectOf(Document().get("Undo")).call("Undo");
            EXPECT_EQ(Points(line), before);
        } else {
            const std::vector<Late> lines = Lines();
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(Points(line), before);
            EXPECT_EQ(Points(lines[1]), (std::vector<XY>{B, b2, c2, C}));
        }
        form.Unload();
    }
}

// What stops an application: an offset of no number (the check's beep and message, the taps
// kept), a zero offset (a beep only, the taps kept), two coincident taps answered No (the taps cleared,
// nothing made) and the document's refusal of a single tap (its message, the taps cleared; no
// question with one tap).
TEST_F(JutRecess, ApplyRefused) {
    const struct Case {
        const char* what;
        const char* offset;
        std::vector<XY> taps;
        const char* message;
        bool beeps;
        bool tapsKept;
    } cases[] = {
        {"no number", "abc", {B, C}, "Offset", true, true},
        {"zero", "0", {B, C}, nullptr, true, true},
        {"zero written otherwise", "0.000", {B, C}, nullptr, true, true},
        {"coincident taps, No", "1250", {B, B}, kCoincident, false, false},
        {"one tap", "1250", {C}, "Too few taps", false, false},
    };
    frmJutRecess& form = Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<XY> before = Points(line);
        form.setOffsetText(c.offset);
        for (XY p : c.taps) TapAt(p);
        ASSERT_EQ(TapCount(), static_cast<std::int32_t>(c.taps.size()));
        // No to the question; OK to a message.
        if (c.message) Boxes().expect(c.message == kCoincident ? 7 : 1, c.message);
        const std::int32_t beeps = platform::win::beepCount();
        Press(form.Apply());
        EXPECT_EQ(Boxes().pending(), 0u);
        EXPECT_EQ(platform::win::beepCount(), beeps + (c.beeps ? 1 : 0));
        EXPECT_FALSE(form.Succeeded);
        EXPECT_EQ(TapCount(), c.tapsKept ? static_cast<std::int32_t>(c.taps.size()) : 0);
        EXPECT_EQ(Points(line), before);
        EXPECT_EQ(Lines().size(), 1u);
        EXPECT_TRUE(form.loaded());
        Document().call("TapsClear");
    }
}

// Coincident taps answered Yes go on to the document, whose refusal is reported.
TEST_F(JutRecess, CoincidentTapsAnsweredYesGoOn) {
    frmJutRecess& form = Show();
    form.setOffsetText("1250");
    TapAt(C);
    TapAt(C);
    Boxes().expect(6, kCoincident).expect(1, "Some failure");
    Press(form.Apply());
    EXPECT_EQ(Boxes().pending(), 0u);
    EXPECT_EQ(TapCount(), 0);
}

// Apply && Close closes the window only when its jut was made: after a success, a second
// one without taps leaves it open.
TEST_F(JutRecess, ApplyCloseClosesOnSuccessOnly) {
    frmJutRecess& form = Show();
    form.setOffsetText("1250");
    TapAt(B);
    TapAt(C);
    Press(form.Apply());
    ASSERT_TRUE(form.Succeeded);
    Boxes().expect(1, "Too few taps");
    Press(form.ApplyClose());
    EXPECT_EQ(Boxes().pending(), 0u);
    EXPECT_TRUE(form.loaded() && form.Visible());
    TapAt(C);
    TapAt(D);
    Press(form.ApplyClose());
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(Points(line), (std::vector<XY>{A, B, {B.x, 6250}, {C.x, 6250}, C, {C.x, 6250}, {D.x, 6250}, D}));
}

// The window as it opens: offset zero, Left, merged; the merge label toggles the box, twice
// back as it was.
TEST_F(JutRecess, OpensWithItsDefaults) {
    frmJutRecess& form = Show();
    EXPECT_EQ(form.OffsetText(), Units().FromMillimetersTxt(0));
    EXPECT_TRUE(form.rdoSide()(0).Value());
    EXPECT_TRUE(VALUE_MODULE::GetCheck(form.chkMerge()));
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()), "jut_recess"));
    form.lblMerge().Click.raise(-1);
    EXPECT_FALSE(VALUE_MODULE::GetCheck(form.chkMerge()));
    form.lblMerge().Click.raise(-1);
    EXPECT_TRUE(VALUE_MODULE::GetCheck(form.chkMerge()));
}

// A change of unit shows the offset last typed in the new unit (a text of no number as
// zero); other words are not heard, and the box is emptied after each.
TEST_F(JutRecess, TheOffsetFollowsTheUnit) {
    const struct Case {
        std::int16_t from, to;
        const char* typed;
        double mm;
    } cases[] = {
        {units::DISTANCE_METERS, units::DISTANCE_MILLIMETERS, "1.25", 1250},
        {units::DISTANCE_MILLIMETERS, units::DISTANCE_METERS, "-750", -750},
        {units::DISTANCE_METERS, units::DISTANCE_MILLIMETERS, "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Units().SetDistanceUnits(c.from);
        frmJutRecess& form = Show();
        const std::string fromLabel = form.lblUnits().Caption();
        form.setOffsetText(c.typed);
        EXPECT_EQ(form.OffsetMM, c.mm);
        form.Signal().setText("Refresh");
        EXPECT_EQ(form.OffsetText(), c.typed);
        EXPECT_EQ(form.Signal().Text(), "");
        Units().SetDistanceUnits(c.to);
        form.Signal().setText("units");
        EXPECT_EQ(form.Signal().Text(), "");
        EXPECT_EQ(form.OffsetText(), Units().FromMillimetersTxt(c.mm));
        EXPECT_NE(form.lblUnits().Caption(), fromLabel);
        form.Unload();
    }
}

}  // namespace jut_recess_test
