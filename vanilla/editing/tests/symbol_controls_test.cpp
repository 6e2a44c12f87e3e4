// The symbol dialog's scale frame, rotation dial and tap buttons on the real main window and
// engine document, over test shapes of known bounds: the outline the dial draws, the dial and
// its spinner turned, the percentages and sizes typed into, and the taps' base-line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/ini/ini.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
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

constexpr double kPi = 3.14159265358979;

// Vector shapes by their bounds in millimetres: one polyline corner to corner.
struct TestShape {
    const char* name;
    double width, height;
};
constexpr TestShape kShapes[] = {
    {"Wide", 20, 10}, {"Tall", 10, 20}, {"Seven", 7, 20}, {"Nine", 9, 20}, {"Spot", 0, 0},
};

// The four boxes of the scale frame: the percentages, then the sizes.
struct Boxes {
    std::string horizontal, vertical, width, height;
    bool operator==(const Boxes&) const = default;
};

void PrintTo(const Boxes& b, std::ostream* os) {
    *os << "{" << b.horizontal << ", " << b.vertical << ", " << b.width << ", " << b.height << "}";
}

class SymbolControls : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        const std::filesystem::path folder = platform::testing::testHome() / "symbols";
        std::filesystem::create_directories(folder);
        std::ofstream sym(folder / "orbelgis.sym", std::ios::binary);
        sym << "UNITS MM\r\n";
        for (const TestShape& s : kShapes)
            sym << "DEFINE VECTOR " << s.name << "\r\nPOLYLINE\r\n0,0\r\n" << s.width << "," << s.height << "\r\nEND\r\n";
        sym.close();
        OpenWindowDocument();
        Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
        Units().SetAngleUnits(units::ANGLE_DEGREES);
        S().Load();
        S().InitSymbolForm();
    }
    void TearDown() override {
        Units().SetDistanceUnits(units::DISTANCE_MILLIMETERS);
        Units().SetAngleUnits(units::ANGLE_DEGREES);
        if (S().loaded()) S().Unload();
        ToolbarWindowTest::TearDown();
    }
    static units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }
    static frmSymbolCreateEdit& S() { return forms::ThisModule().instance<frmSymbolCreateEdit>(); }
    static Late Document() { return Late(m::MapDocument); }
    static std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    static void Tap(double x, double y) { Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    // The outline shape chosen as the shape list's choice does it.
    static void Choose(const std::string& name) {
        S().ShapeIsOutline = true;
        S().txtWidth().setEnabled(true);
        S().txtHeight().setEnabled(true);
        S().SymbolAngle = 0;
        S().BuildShapeOutline(name);
        S().SyncScaleFields(4);
        S().ChangedFlag = false;
    }
    static void Uniform(bool on) { S().chkUniform().setValue(on ? 1 : 0); }
    static float SpinValue(forms::HostedControl& spin) { return vb::CSng(spin.get("Value")); }
    static void Spin(const char* event, float change) {
        std::vector<Variant> args{Variant(change)};
        S().spnRotate().ObjectEvent.raise(-1, event, args);
    }
    // The pointer pressed at (x, y) of the dial, moved to (toX, toY) and released there.
    static void Drag(float x, float y, float toX, float toY) {
        forms::PictureBox& dial = S().picRotate();
        dial.MouseDown.raise(-1, 1, 0, x, y);
        dial.MouseMove.raise(-1, 1, 0, toX, toY);
        dial.MouseUp.raise(-1, 1, 0, toX, toY);
    }
    static Boxes Read() {
        return {S().txtHorizontal().Text(), S().txtVertical().Text(), S().txtWidth().Text(), S().txtHeight().Text()};
    }
};

// The longer side spans 140 units about the origin; halves of a unit go to the even number;
// a shape without extent leaves the outline and the sizes as they were.
TEST_F(SymbolControls, TheOutlineFitsTheShapeInTheDial) {
    const struct Case {
        const char* name;
        std::int32_t a, b;
    } cases[] = {{"Wide", 70, 35}, {"Tall", 35, 70}, {"Seven", 24, 70}, {"Nine", 32, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(c.name);
        using P = frmSymbolCreateEdit::OutlinePoint;
        const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
            {-c.a, -c.b}, {-c.a, c.b}, {c.a, c.b}, {c.a, -c.b}, {-c.a, -c.b}, {c.a, c.b}, {-c.a, c.b}, {c.a, -c.b}};
        std::vector<std::pair<std::int32_t, std::int32_t>> got;
        for (const P& p : S().Outline) got.emplace_back(p.x, p.y);
        EXPECT_EQ(got, expected);
    }
    EXPECT_DOUBLE_EQ(S().ShapeWidth, 9);
    EXPECT_DOUBLE_EQ(S().ShapeHeight, 20);
    S().BuildShapeOutline("Spot");
    EXPECT_DOUBLE_EQ(S().ShapeWidth, 9);
    EXPECT_EQ(S().Outline[2].x, 32);
}

// The rectangle's bottom edge is black and the other lines light grey, turned with the angle.
TEST_F(SymbolControls, TheDialDrawsTheBottomEdgeBlackAndTurnsWithTheAngle) {
    Choose("Wide");
    forms::PictureBox& dial = S().picRotate();
    const auto colourAt = [&](double x, double y) {
        const double px = (x - dial.ScaleLeft()) / dial.ScaleWidth() * dial.image().width();
        const double py = (y - dial.ScaleTop()) / dial.ScaleHeight() * dial.image().height();
        return dial.image().pixel(static_cast<int>(px), static_cast<int>(py)) & 0xFFFFFF;
    };
    EXPECT_EQ(colourAt(0, -35), 0x000000u) << "the bottom edge";
    EXPECT_EQ(colourAt(0, 35), 0xC0C0C0u) << "the top edge";
    S().SymbolAngle = 90;
    S().DrawRotationIndicator();
    // Turned a quarter counter-clockwise the bottom edge runs up the right side.
    EXPECT_EQ(colourAt(35, 0), 0x000000u);
    EXPECT_EQ(colourAt(-35, 0), 0xC0C0C0u);

    S().SymbolAngle = 30;
    S().DrawRotationIndicator();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(dial.widget()), "symbol_dial_30"));
}

// The pointer's direction from the dial's centre, snapped to one unit of the angle unit (a
// fiftieth of a radian when angles are radians); a press on the angle text turns nothing.
TEST_F(SymbolControls, DraggingTheDialSnapsToTheAngleUnit) {
    Choose("Wide");
    const double towards = std::atan2(10.0, 100.0) * 180 / kPi;  // 5.71 degrees
    const struct Case {
        std::int16_t unit;
        float x, y;
        double degrees;
    } cases[] = {
        {units::ANGLE_DEGREES, 0, 50, 90},
        {units::ANGLE_GONS, 0, 50, 90},
        {units::ANGLE_DEGREES, 100, 10, 6},
        {units::ANGLE_GONS, 100, 10, 6 * 0.9},
        {units::ANGLE_RADIANS, 100, 10, std::floor(towards / (0.02 * 180 / kPi) + 0.5) * 0.02 * 180 / kPi},
        {units::ANGLE_DEGREES, 0, -50, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Units().SetAngleUnits(c.unit);
        S().SymbolAngle = 0;
        S().ChangedFlag = false;
        Drag(10, 0, c.x, c.y);
        EXPECT_NEAR(S().SymbolAngle, c.degrees, 1e-9);
        EXPECT_TRUE(S().ChangedFlag);
        EXPECT_FALSE(S().Dragging);
    }
    Units().SetAngleUnits(units::ANGLE_DEGREES);
    S().SymbolAngle = 10;
    Drag(200, 40, 0, 50);
    EXPECT_EQ(S().SymbolAngle, 10) << "a press on the angle text";
}

// Steps of one unit, snapped to the step; below 0 the angle wraps, above 360 it does not; a
// step below a tenth of a degree does nothing.
TEST_F(SymbolControls, TheRotationSpinnerStepsWithoutWrappingAtTheTop) {
    Choose("Wide");
    const struct Case {
        std::int16_t unit;
        const char* event;
        float change;
        double from, to;
    } cases[] = {
        {units::ANGLE_DEGREES, "SpinUp", 1, 359.5, 361},
        {units::ANGLE_DEGREES, "SpinDown", -1, 0.5, 360},
        {units::ANGLE_DEGREES, "SpinUp", 1, 44.2, 45},
        {units::ANGLE_DEGREES, "SpinDown", -5, 12, 5},
        {units::ANGLE_GONS, "SpinUp", 1, 0, 0.9},
        {units::ANGLE_DEGREES, "SpinUp", 0.05f, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " from " + std::to_string(c.from));
        Units().SetAngleUnits(c.unit);
        S().SymbolAngle = c.from;
        S().ChangedFlag = false;
        Spin(c.event, c.change);
        EXPECT_NEAR(S().SymbolAngle, c.to, 1e-9);
        EXPECT_EQ(S().ChangedFlag, c.to != c.from);
    }
}

// A double click on the angle text asks for the angle in the current unit; Cancel keeps it.
TEST_F(SymbolControls, TypedValuesComeThroughTheInputPad) {
    Choose("Wide");
    Units().SetAngleUnits(units::ANGLE_GONS);
    std::string title;
    answerModal<frmPopupIP>([&](frmPopupIP& panel) {
        title = panel.Caption();
        panel.bedIP().put("Text", Variant::from_utf8("50"));
        panel.cmdOK().setValue(true);
    });
    forms::PictureBox& dial = S().picRotate();
    dial.MouseDown.raise(-1, 1, 0, 200, 40);
    dial.MouseUp.raise(-1, 1, 0, 200, 40);
    dial.DblClick.raise(-1);
    EXPECT_EQ(title, "Enter Rotation");
    EXPECT_NEAR(S().SymbolAngle, 45, 1e-9);
    EXPECT_TRUE(S().ChangedFlag);

    answerModal<frmPopupIP>([&](frmPopupIP& panel) { panel.cmdCancel().setValue(true); });
    dial.DblClick.raise(-1);
    EXPECT_NEAR(S().SymbolAngle, 45, 1e-9);

    // A box's double click writes the typed value into the box, which runs its handler.
    Uniform(true);
    answerModal<frmPopupIP>([&](frmPopupIP& panel) {
        title = panel.Caption();
        panel.bedIP().put("Text", Variant::from_utf8("30"));
        panel.cmdOK().setValue(true);
    });
    S().txtWidth().DblClick.raise(-1);
    EXPECT_EQ(title, "Enter Width");
    EXPECT_EQ(Read(), (Boxes{"150", "150", "30", "015"}));
}

// Typing into the boxes: with uniform scaling a percentage sets the other and both sizes,
// without it only its own size; a size sets its percentage, written as a whole number; a text
// that is no number is repaired from the other box of its axis; a percentage above the
// maximum is cut to it, and a size that would need more restores the current size.
TEST_F(SymbolControls, TheBoxesOfAnAxisAgree) {
    const struct Case {
        const char* what;
        bool uniform;
        forms::TextBox& (frmSymbolCreateEdit::*box)();
        const char* typed;
        Boxes after;
    } cases[] = {
        {"uniform percentage", true, &frmSymbolCreateEdit::txtHorizontal, "150", {"150", "150", "030", "015"}},
        {"percentage alone", false, &frmSymbolCreateEdit::txtHorizontal, "150", {"150", "100", "030", "010"}},
        {"vertical uniform", true, &frmSymbolCreateEdit::txtVertical, "50", {"50", "50", "010", "005"}},
        // 150.5 % written as a whole number: the even 150.
        {"width alone", false, &frmSymbolCreateEdit::txtWidth, "30.1", {"150", "100", "30.1", "010"}},
        {"width uniform", true, &frmSymbolCreateEdit::txtWidth, "10", {"50", "50", "10", "005"}},
        {"height uniform", true, &frmSymbolCreateEdit::txtHeight, "15", {"150", "150", "030", "15"}},
        {"width not a number", false, &frmSymbolCreateEdit::txtWidth, "12a", {"100", "100", "020", "010"}},
        {"percentage not a number", false, &frmSymbolCreateEdit::txtHorizontal, "1x", {"100", "100", "020", "010"}},
        {"width beyond the maximum", false, &frmSymbolCreateEdit::txtWidth, "50", {"100", "100", "020", "010"}},
        {"percentage beyond the maximum", true, &frmSymbolCreateEdit::txtHorizontal, "250", {"200", "200", "040", "020"}},
        {"percentage cut to 8", false, &frmSymbolCreateEdit::txtHorizontal, "12.345678", {"12", "100", "002", "010"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choose("Wide");
        Uniform(c.uniform);
        ASSERT_EQ(Read(), (Boxes{"100", "100", "020", "010"}));
        (S().*c.box)().setText(c.typed);
        EXPECT_EQ(Read(), c.after);
        // The spinners take the percentage before it is written as a whole number.
        EXPECT_EQ(std::nearbyint(SpinValue(S().spnHoriz())), vb::CSng(Variant::from_utf8(c.after.horizontal)));
        EXPECT_EQ(std::nearbyint(SpinValue(S().spnVert())), vb::CSng(Variant::from_utf8(c.after.vertical)));
    }
}

// A bitmap shape shows no sizes; the spinners write their box; checking "Uniform Scaling"
// brings the vertical percentage to the horizontal one.
TEST_F(SymbolControls, SpinnersUniformClickAndBitmapShapes) {
    Choose("Wide");
    Uniform(false);
    S().spnHoriz().put("Value", Variant(120.0f));
    EXPECT_EQ(Read(), (Boxes{"120", "100", "024", "010"}));
    Uniform(true);
    EXPECT_EQ(Read(), (Boxes{"120", "120", "024", "012"}));

    S().txtWidth().setEnabled(false);
    S().txtHeight().setEnabled(false);
    S().SyncScaleFields(4);
    EXPECT_EQ(Read(), (Boxes{"100", "100", "N/A", "N/A"}));
}

// The maximum comes from the settings; the sizes follow the distance unit.
TEST_F(SymbolControls, MaximumAndUnitsComeFromTheSettings) {
    platform::ini::WritePrivateProfileString("General", "MaxSymbolScale", "150", m::MainIniPath.c_str());
    S().ApplyMaxSymbolScale();
    EXPECT_EQ(vb::CSng(S().spnHoriz().get("MaxValue")), 150.0f);
    EXPECT_EQ(vb::CSng(S().spnVert().get("MaxValue")), 150.0f);
    Choose("Wide");
    S().txtHorizontal().setText("180");
    EXPECT_EQ(S().txtHorizontal().Text(), "150");

    Units().SetDistanceUnits(units::DISTANCE_METERS);
    S().RefreshSymbolUnits();
    EXPECT_EQ(S().lblUnits(0).Caption(), vb::CStr(Units().GetDistanceUnitsTxtShort()));
    EXPECT_EQ(S().lblUnits(1).Caption(), vb::CStr(Units().GetDistanceUnitsTxtShort()));
    EXPECT_EQ(S().txtWidth().Text(), Units().FromMillimetersTxt(30));
}

// Fewer than two taps: a message and nothing changed. Two taps: the angle of their line, both
// taps gone; with the scale too, the width spans the line, the aspect kept without uniform
// scaling and the older tap left for Apply.
TEST_F(SymbolControls, TheTapButtonsTakeTheBaseLine) {
    Choose("Wide");
    Tap(1000, 1000);
    for (auto button : {&frmSymbolCreateEdit::cmdOrientate, &frmSymbolCreateEdit::cmdOrientateScale}) {
        answerNextMessage(1, "Two taps are needed to define an");
        (S().*button)().Click.raise(-1);
        EXPECT_EQ(S().SymbolAngle, 0);
        EXPECT_FALSE(S().ChangedFlag);
        EXPECT_EQ(TapCount(), 1);
    }

    Tap(1030, 1040);
    S().cmdOrientate().Click.raise(-1);
    EXPECT_NEAR(S().SymbolAngle, std::floor(std::atan2(40.0, 30.0) * 180 / kPi * 10) / 10, 1e-9);
    EXPECT_TRUE(S().ChangedFlag);
    EXPECT_EQ(TapCount(), 0);

    Uniform(false);
    S().txtVertical().setText("50");
    Tap(2000, 2000);
    Tap(1982, 2024);  // 30 mm from the first, up and to the left
    S().cmdOrientateScale().Click.raise(-1);
    EXPECT_NEAR(S().SymbolAngle, std::floor(std::atan2(24.0, -18.0) * 180 / kPi * 10) / 10, 1e-9);
    EXPECT_EQ(Read(), (Boxes{"150", "75", "030", "008"}));
    ASSERT_EQ(TapCount(), 1);
    const Late kept = ENGINECALL::ObjectOf(Document().call("TapsRetrieve", {Variant(std::int32_t{0})}));
    EXPECT_DOUBLE_EQ(vb::CDbl(kept.get("X")), 2000);
}

// Orientate and scale refuses what gives no scale, before it uses a tap.
TEST_F(SymbolControls, OrientateAndScaleRefusesWhatGivesNoScale) {
    const struct Case {
        const char* what;
        const char* shape;
        const char* horizontal;
    } cases[] = {{"a zero percentage", "Wide", "0"}, {"a shape without width", "Spot", "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choose("Wide");
        if (std::string(c.shape) == "Spot") S().ShapeWidth = 0;
        S().txtHorizontal().setText(c.horizontal);
        Tap(0, 0);
        Tap(10, 0);
        S().SymbolAngle = 5;
        answerNextMessage(1, "Scale values must be non-zero!");
        S().cmdOrientateScale().Click.raise(-1);
        EXPECT_EQ(S().SymbolAngle, 5);
        EXPECT_EQ(TapCount(), 2);
        m::ClearTaps();
    }
}

}  // namespace
