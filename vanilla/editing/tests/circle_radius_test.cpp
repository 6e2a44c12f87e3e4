// The circle-radius window on the real main window and document: opened from the Taps menu,
// the centre tapped by mouse messages on the map control, the radius typed into the form
// controls' edit, the circle read back from the engine.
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
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/frmCircleRadius.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

// Named: the unity build joins this file with others that have names of their own.
namespace circle_radius_test {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kCircleClass = 0x520000;
constexpr const char* kNoCentre = "No tap for the centre";

struct XY {
    double x, y;
    bool operator==(const XY&) const = default;
};

constexpr XY kFirst{2000, 2000};
constexpr int kCentres = 12;
constexpr double kCentreY = 5500;
constexpr double CentreX(int i) { return 3000 + 2000 * i; }

class CircleRadius : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        Open(0);
        ZoomedTapView();
        saveLayout_ = m::SaveLayout;
        m::SaveLayout = true;
        for (const char* row : {"0, ''", "-7, 'No tap for the centre'", "-1, 'Some failure'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
        // A line whose vertices the taps snap to: centres on whole millimetres, as the document
        // keeps its points.
        Document().call("TapAt", {Variant(kFirst.x), Variant(kFirst.y), Variant(0.0)});
        for (int i = 0; i < kCentres; ++i)
            Document().call("TapAt", {Variant(CentreX(i)), Variant(kCentreY), Variant(0.0)});
        W().MenuEntry("mnuTapsJoin").Click.raise(-1);
        Document().put("TapSnappingModes", Variant(std::int32_t{2}));
        units_ = Units().GetDistanceUnits();
        Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
        platform::sys::useManualClock(true);
    }
    void TearDown() override {
        platform::sys::useManualClock(false);
        m::AreaUnloading = false;
        m::SaveLayout = saveLayout_;
        Units().SetDistanceUnits(units_);
        if (Form().loaded()) Form().Unload();
        ToolbarWindowTest::TearDown();
    }
    static units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }
    static frmCircleRadius& Form() { return forms::ThisModule().instance<frmCircleRadius>(); }
    static Late Document() { return Late(m::MapDocument); }
    static platform::ui::ScriptedPrompter& Boxes() { return platform::testing::scriptedPrompter(); }
    static std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    static XY Tap(std::int32_t depth) {
        const Late tap = ENGINECALL::ObjectOf(Document().call("TapsRetrieve", {Variant(depth)}));
        return {vb::CDbl(tap.get("X")), vb::CDbl(tap.get("Y"))};
    }
    static std::vector<Late> Circles() { return mainwin_testing::DocumentFeatures(Document(), kCircleClass); }
    static XY Centre(const Late& circle) {
        const Late centre = ENGINECALL::ObjectOf(circle.get("Centre"));
        return {vb::CDbl(centre.get("X")), vb::CDbl(centre.get("Y"))};
    }
    frmCircleRadius& Show() {
        W().MenuEntry("mnuTapsToCircleCR").Click.raise(-1);
        EXPECT_TRUE(Form().loaded() && Form().Visible());
        return Form();
    }
    static void Press(forms::CommandButton& button) { button.setValue(true); }

    std::int16_t units_ = 0;
    bool saveLayout_ = false;
};

// OK makes a circle about the newest tap with the radius typed, rounded down to whole
// millimetres after it is converted; the limits 0.1 m and 300 m are radii too. A radius
// outside them or no number is reported for the field "Radius" and makes nothing.
TEST_F(CircleRadius, OkMakesTheCircleAboutTheNewestTap) {
    const struct Case {
        std::int16_t units;
        const char* text;
        double radius;  // 0: refused, the window open
    } cases[] = {
        {units::DISTANCE_MILLIMETERS, "100", 100},
        {units::DISTANCE_MILLIMETERS, "300000", 300000},
        {units::DISTANCE_MILLIMETERS, "2500.9", 2500},
        {units::DISTANCE_METERS, "2.5009", 2500},
        {units::DISTANCE_METERS, "0.1", 100},
        {units::DISTANCE_METERS, "300", 300000},
        {units::DISTANCE_MILLIMETERS, "99.9", 0},
        {units::DISTANCE_MILLIMETERS, "300001", 0},
        {units::DISTANCE_METERS, "300.001", 0},
        {units::DISTANCE_MILLIMETERS, "abc", 0},
        {units::DISTANCE_MILLIMETERS, "", 0},
    };
    int centre = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Units().SetDistanceUnits(c.units);
        frmCircleRadius& form = Show();
        // The one before is not the centre.
        mainwin_testing::ClickMapAt(W(), kFirst.x, kFirst.y);
        const XY tap{CentreX(centre++), kCentreY};
        mainwin_testing::ClickMapAt(W(), tap.x, tap.y);
        ASSERT_EQ(TapCount(), 2);
        ASSERT_EQ(Tap(0), tap);
        form.setRadiusText(c.text);
        const std::size_t before = Circles().size();
        if (c.radius == 0) Boxes().expect(1, "Radius");
        Press(form.cmdCircleRadiusOK());
        EXPECT_EQ(Boxes().pending(), 0u);
        const std::vector<Late> circles = Circles();
        if (c.radius == 0) {
            EXPECT_EQ(circles.size(), before);
            EXPECT_TRUE(form.loaded() && form.Visible());
            EXPECT_EQ(form.RadiusText(), c.text);
            EXPECT_EQ(TapCount(), 2);
            Document().call("TapsClear");
            form.Unload();
            continue;
        }
        ASSERT_EQ(circles.size(), before + 1);
        EXPECT_EQ(Centre(circles.back()), tap);
        EXPECT_EQ(vb::CDbl(circles.back().get("Radius")), c.radius);
        EXPECT_FALSE(form.loaded());
        EXPECT_EQ(TapCount(), 0);
    }
}

// Without a tap the document's message for the missing centre is shown; the window stays
// open with the radius as typed. Cancel closes it and makes nothing.
TEST_F(CircleRadius, NoTapOrCancelMakesNothing) {
    frmCircleRadius& form = Show();
    form.setRadiusText("500");
    Boxes().expect(1, kNoCentre);
    Press(form.cmdCircleRadiusOK());
    EXPECT_EQ(Boxes().pending(), 0u);
    EXPECT_TRUE(form.loaded() && form.Visible());
    EXPECT_EQ(form.RadiusText(), "500");

    mainwin_testing::ClickMapAt(W(), kFirst.x, kFirst.y);
    Press(form.cmdCircleRadiusCancel());
    EXPECT_FALSE(form.loaded());
    EXPECT_TRUE(Circles().empty());
    EXPECT_EQ(TapCount(), 1);
}

// A change of the distance unit keeps the length typed (a text of no number is none), and a
// second change converts from the unit last shown; each showing from the menu starts again
// from zero in the current unit.
TEST_F(CircleRadius, TheRadiusFollowsTheUnit) {
    const struct Case {
        std::int16_t from, to;
        const char* typed;
        double mm;
    } cases[] = {
        {units::DISTANCE_METERS, units::DISTANCE_MILLIMETERS, "1.5", 1500},
        {units::DISTANCE_MILLIMETERS, units::DISTANCE_METERS, "2500", 2500},
        {units::DISTANCE_METERS, units::DISTANCE_MILLIMETERS, "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Units().SetDistanceUnits(c.from);
        frmCircleRadius& form = Show();
        EXPECT_EQ(form.RadiusText(), Units().FromMillimetersTxt(0));
        const std::string fromLabel = form.lblUnits().Caption();
        form.setRadiusText(c.typed);
        Units().SetDistanceUnits(c.to);
        form.Signal().setText("Units");
        EXPECT_EQ(form.Signal().Text(), "");
        EXPECT_EQ(form.RadiusText(), Units().FromMillimetersTxt(c.mm));
        EXPECT_NE(form.lblUnits().Caption(), fromLabel);
        Units().SetDistanceUnits(c.from);
        form.Signal().setText("UNITS");
        EXPECT_EQ(form.RadiusText(), Units().FromMillimetersTxt(c.mm));
        EXPECT_EQ(form.lblUnits().Caption(), fromLabel);
        W().MenuEntry("mnuTapsToCircleCR").Click.raise(-1);
        EXPECT_EQ(form.RadiusText(), Units().FromMillimetersTxt(0));
        form.Unload();
    }
}

// While an area is being unloaded no word is heard: the box keeps it and nothing changes.
TEST_F(CircleRadius, DeafWhileAnAreaUnloads) {
    Units().SetDistanceUnits(units::DISTANCE_METERS);
    frmCircleRadius& form = Show();
    form.setRadiusText("1.5");
    const std::string label = form.lblUnits().Caption();
    Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
    m::AreaUnloading = true;
    for (const char* word : {"UNITS", "REFRESH"}) {
        SCOPED_TRACE(word);
        form.Signal().setText(word);
        EXPECT_EQ(form.Signal().Text(), word);
        EXPECT_EQ(form.RadiusText(), "1.5");
        EXPECT_EQ(form.lblUnits().Caption(), label);
    }
    m::AreaUnloading = false;
}

// Shown the first time, the window is centred over the main window; a placement it was
// closed at wins over the centring the next time.
TEST_F(CircleRadius, CentredThenPlaced) {
    frmCircleRadius& form = Show();
    forms::Form& main = W();
    EXPECT_EQ(form.Left(), main.Left() + main.Width() / 2 - form.Width() / 2);
    EXPECT_EQ(form.Top(), main.Top() + main.Height() / 2 - form.Height() / 2);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()), "circle_radius"));
    form.Move(300, 450);
    form.Unload();
    Show();
    EXPECT_EQ(form.Left(), 300);
    EXPECT_EQ(form.Top(), 450);
}

}  // namespace circle_radius_test
