// View navigation on the real main window's view: zooms held within the document's limits,
// zooms to show a rectangle, panning to a feature, the rotation point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

class Navigation : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        m::MinZoomScale = 50;
        m::MaxZoomScale = 5000000;
        OpenWindowDocument();
        window_->Show();
        View().call("ZoomTo", {Variant(1000.0), Variant(0.0), Variant(0.0)});
    }
    void TearDown() override {
        m::RotationPointShown = false;
        host_testing::UnloadAll({"Recorder"});
        MainWindowTest::TearDown();
    }
    com::Late View() { return window_->View(); }
    com::Late Document() { return com::Late(m::MapDocument); }
    double Get(const char* name) { return vb::CDbl(View().get(name)); }
    double CentreX() { return Get("Left") + Get("Width") / 2; }
    double CentreY() { return Get("Bottom") + Get("Height") / 2; }
    // One pixel of the view in map units: the engine keeps its origin on whole pixels.
    double Pixel() { return Get("Width") / (window_->tvxView().Width() / 15); }
};

TEST_F(Navigation, ZoomViewToHoldsTheScaleWithinTheLimits) {
    const struct {
        float scale;
        double zoom;
    } cases[] = {{10, 50}, {50, 50}, {1234, 1234}, {5000000, 5000000}, {10000000, 5000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        m::ZoomViewTo(View(), c.scale, 250, -120);
        EXPECT_DOUBLE_EQ(Get("Zoom"), c.zoom);
        EXPECT_NEAR(CentreX(), 250, Pixel());
        EXPECT_NEAR(CentreY(), -120, Pixel());
        EXPECT_TRUE(vb::CBool(View().get("ByteAlign"))) << "on again after the zoom";
    }
}

// The rectangle fills the view in its binding dimension, centred; no limits apply; the main
// window shows the new scale. An empty rectangle changes nothing, the scale shown included.
TEST_F(Navigation, ZoomToShowFitsTheRectangleInItsBindingDimension) {
    const struct {
        const char* name;
        double widthTimes, heightTimes;  // the rectangle against the view's own size
        bool exact;
        double zoomTimes;                // 0: nothing happens
    } cases[] = {
        {"twice as wide, half as high: the width binds", 2, 0.5, false, 2},
        {"same shape, twice the size", 2, 2, true, 2},
        {"half as wide, three times as high: the height binds", 0.5, 3, false, 3},
        {"a thousandth: no lower limit", 0.001, 0.001, true, 0.001},
        {"width 0", 0, 1, false, 0},
        {"height 0", 1, 0, false, 0},
        {"negative width", -1, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View().call("ZoomTo", {Variant(1000.0), Variant(0.0), Variant(0.0)});
        window_->Signal().setText("SHOWZOOM");
        const double width = Get("Width") * c.widthTimes, height = Get("Height") * c.heightTimes;
        const double x = 500, y = 300;
        m::ZoomToShow(View(), x, y, width, height, c.exact);
        if (c.zoomTimes == 0) {
            EXPECT_DOUBLE_EQ(Get("Zoom"), 1000);
            EXPECT_NEAR(CentreX(), 0, Pixel());
            EXPECT_EQ(window_->ScalePanel().Caption(), "1:1000");
            continue;
        }
        EXPECT_NEAR(Get("Zoom"), 1000 * c.zoomTimes, 1e-9 * 1000 * c.zoomTimes);
        EXPECT_NEAR(CentreX(), x + width / 2, Pixel());
        EXPECT_NEAR(CentreY(), y + height / 2, Pixel());
        EXPECT_EQ(window_->ScalePanel().Caption(), "1:" + std::to_string(std::lround(1000 * c.zoomTimes)));
    }
}

// A point feature has bounds of no size at a place: the view pans to it as to a line, to the
// centre of the bounds, keeping its scale, as one step of its history. A feature without
// bounds is told and the view stays.
TEST_F(Navigation, PanToFeatureCentresOnItsBoundsOrSaysItHasNone) {
    const auto line = [&] {
        const Variant made = Document().call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const com::Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        feature.call("AppendPoint", {Variant(3000.0), Variant(-3000.0), Variant(0.0)});
        feature.call("AppendPoint", {Variant(5000.0), Variant(-2000.0), Variant(0.0)});
        Document().call("AddFeature", {made});
        return feature;
    };
    const struct {
        const char* name;
        com::Late feature;
        bool point;
    } cases[] = {{"a symbol", host_testing::NewSymbol(Document(), 0, 4000, -2500), true}, {"a line", line(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.feature);
        const com::Late bounds = ENGINECALL::ObjectOf(c.feature.get("Bounds"));
        const double x = vb::CDbl(bounds.get("X")), y = vb::CDbl(bounds.get("Y"));
        const double w = vb::CDbl(bounds.get("W")), h = vb::CDbl(bounds.get("H"));
        if (c.point) {
            ASSERT_EQ(w, 0);
            ASSERT_EQ(h, 0);
            ASSERT_TRUE(x != 0 || y != 0);
        }
        View().call("ZoomTo", {Variant(1000.0), Variant(-9000.0), Variant(9000.0)});
        const com::Late undo(View().get("Undo"));
        undo.call("ClearTransactions");
        m::PanToFeature(vb::CLng(c.feature.get("AreaID")), vb::CLng(c.feature.get("ID")), View());
        EXPECT_NEAR(CentreX(), x + w / 2, Pixel());
        EXPECT_NEAR(CentreY(), y + h / 2, Pixel());
        EXPECT_DOUBLE_EQ(Get("Zoom"), 1000);
        EXPECT_NE(vb::CStr(undo.get("Text")), "") << "the pan can be undone";
    }
    const double x = CentreX();
    answerNextMessage(1, "That object has no graphical feature");
    m::PanToFeature(1, 999999, View());
    EXPECT_DOUBLE_EQ(CentreX(), x);
}

// Only a change of the flag counts: "ShowRotation" goes out once per change, the main
// window's menu mark follows.
TEST_F(Navigation, ToggleTransformationPointActsOnChangesOnly) {
    const auto recorder = host_testing::LoadFake("Recorder");
    const auto broadcasts = [&] {
        return std::count(recorder->calls.begin(), recorder->calls.end(), "Signal ShowRotation|");
    };
    const struct {
        bool show;
        long broadcasts;
    } steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 2}, {false, 2}, {true, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "show " << step.show << " for the " << step.broadcasts << "th time");
        m::ToggleTransformationPoint(step.show);
        EXPECT_EQ(broadcasts(), step.broadcasts);
        EXPECT_EQ(m::RotationPointShown, step.show);
        EXPECT_EQ(window_->mnuViewShowRP().Checked(), step.show);
    }
    // The menu entry asks for the opposite of the flag (hidden in the menu tree until a mode
    // shows it).
    window_->mnuViewShowRP().setVisible(true);
    window_->mnuViewShowRP().click();
    EXPECT_FALSE(m::RotationPointShown);
    EXPECT_EQ(broadcasts(), 4);
}

}  // namespace
