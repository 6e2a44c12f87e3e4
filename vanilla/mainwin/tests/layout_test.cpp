// The main window's layout on the real window: its smallest size, the map's border outside
// the client area and the growth that keeps the map at least 100 pixels each way.
#include <gtest/gtest.h>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"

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

}  // namespace
