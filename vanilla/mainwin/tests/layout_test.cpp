// The main window's layout on the real window: its smallest size, the map's border outside
// the client area and the growth that keeps the map at least 100 pixels each way.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <utility>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/interaction.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"

namespace {

namespace forms = platform::forms;
constexpr double kPixel = forms::kTwipsPerPixel;

class WindowLayout : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        window_->Show(forms::ShowMode::Modeless);
        forms::doEvents();
    }
    frmTrevast& W() { return *window_; }
};

TEST_F(WindowLayout, TheWindowSnapsToItsSmallestSizeAndTheMapGrowsToAHundredPixels) {
    const struct {
        const char* name;
        double width, height;
    } cases[] = {{"too narrow", 1500, 6000}, {"too low", 6000, 1000}, {"both", 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        W().Move(W().Left(), W().Top(), c.width, c.height);
        forms::doEvents();
        EXPECT_GE(W().Width(), 200 * kPixel);
        EXPECT_GE(W().Height(), 150 * kPixel);
        // The smallest window leaves the map too little: the window grows by what it lacks.
        EXPECT_GE(W().tvxView().Width(), 100 * kPixel);
        EXPECT_GE(W().tvxView().Height(), 100 * kPixel);
        EXPECT_EQ(W().laidOutLeft, W().Left());
        EXPECT_EQ(W().laidOutTop, W().Top());
    }
}

TEST_F(WindowLayout, TheMapsRightBorderFallsOutsideTheClientArea) {
    // Without a toolbar library the map takes the whole width.
    const auto library = TREVAST_MODULE::ObctrlsLibrary;
    TREVAST_MODULE::ObctrlsLibrary = {};
    W().Move(W().Left(), W().Top(), 9600, 7200);
    forms::doEvents();
    EXPECT_EQ(W().tvxView().Left(), 0);
    EXPECT_EQ(W().tvxView().Width(), W().ScaleWidth() + kPixel);
    // The status row below keeps the map's bottom inside.
    EXPECT_LT(W().tvxView().Height(), W().ScaleHeight());
    // The toolbar library's layout keeps a pixel at the right edge: the map ends there.
    TREVAST_MODULE::ObctrlsLibrary = library;
    W().Move(W().Left(), W().Top(), 9000, 7200);
    forms::doEvents();
    EXPECT_EQ(W().tvxView().Width(), W().ScaleWidth() - kPixel);
}

// The load's flags are over once it is, the first activation is taken, and the application
// title comes from the settings.
TEST_F(WindowLayout, TheLoadEndsItsFlagsAndTheFirstActivationIsTaken) {
    EXPECT_FALSE(W().loading);
    EXPECT_FALSE(W().firstZoomSeen);
    EXPECT_FALSE(W().firstActivation) << "shown and activated";
    W().Unload();
    const std::string title = platform::vb::App().Title();
    INIFILE_MODULE::SetINIFileString("General", "ApplicationTitle", "Orbel Field");
    W().Load();
    EXPECT_EQ(platform::vb::App().Title(), "Orbel Field");
    EXPECT_TRUE(W().firstActivation) << "not activated since";
    platform::vb::App().setTitle(title);
}

// The window placed as [MainView] keeps it: maximised for WinState 2, else each edge that is a
// number (a size not above an eighth of the screen's passed over).
TEST_F(WindowLayout, TheWindowStateIsRestoredFromTheSettings) {
    const struct {
        const char* name;
        const char *state, *left, *top, *width, *height;
        double expectLeft, expectTop, expectWidth, expectHeight;
    } cases[] = {
        {"all numbers", "0", "300", "450", "9000", "6000", 300, 450, 9000, 6000},
        {"NA kept as it is", "0", "NA", "NA", "NA", "9000", 1500, 1200, 9600, 9000},
        {"too small a size", "0", "600", "600", "15", "15", 600, 600, 9600, 7200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        W().setWindowState(forms::vbNormal);
        W().Move(1500, 1200, 9600, 7200);
        forms::doEvents();
        for (const auto& [key, value] :
             {std::pair{"WinState", c.state}, {"Left", c.left}, {"Top", c.top}, {"Width", c.width}, {"Height", c.height}})
            INIFILE_MODULE::SetINIFileString("MainView", key, value);
        W().RestoreWindowState();
        forms::doEvents();
        EXPECT_EQ(W().Left(), c.expectLeft);
        EXPECT_EQ(W().Top(), c.expectTop);
        EXPECT_EQ(W().Width(), c.expectWidth);
        EXPECT_EQ(W().Height(), c.expectHeight);
    }
    INIFILE_MODULE::SetINIFileString("MainView", "WinState", "2");
    W().RestoreWindowState();
    EXPECT_EQ(W().WindowState(), forms::vbMaximized);
    W().setWindowState(forms::vbNormal);
}

// A move is no resize: the window lays out again when it paints at its new place.
TEST_F(WindowLayout, AMovedWindowLaysOutAgainWhenItPaints) {
    W().Move(W().Left(), W().Top(), 9600, 7200);
    forms::doEvents();
    W().setLeft(W().Left() + 600);
    W().setTop(W().Top() + 300);
    // As the window system asks for the client area's paint.
    W().clientWidget()->repaint();
    forms::doEvents();
    EXPECT_EQ(W().laidOutLeft, W().Left());
    EXPECT_EQ(W().laidOutTop, W().Top());
}

}  // namespace
