/*
 * Builds the wait window in each test and reads its geometry back: centred on the screen after
 * Load, then stacked from the message label down, so the label's height sets the bar's top and the
 * window's height.
 */
#include "vanilla/startup/frmPleaseWait.h"

#include "panelkit/OBPROGRESSBAR.h"
#include "platform/forms/app.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

using FrmPleaseWaitTest = vanilla_testing::AppTest;

TEST_F(FrmPleaseWaitTest, LoadShowsItCentredWithTheBarAtZero) {
    frmPleaseWait f(platform::forms::ThisModule());
    f.Load();
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.Label1().Caption(), "Please Wait...");
    EXPECT_EQ(f.cmdCancel().Caption(), "Cancel");
    EXPECT_FALSE(f.cmdCancel().Visible());
    EXPECT_EQ(f.panProgress().Value(), 0);
    const auto& screen = platform::forms::Screen();
    // Half the spare width goes on the left: a 5000-wide form on a 15000-wide screen sits at 5000.
    EXPECT_DOUBLE_EQ(f.Left(), (screen.Width() - f.Width()) / 2);
    EXPECT_DOUBLE_EQ(f.Top(), (screen.Height() - f.Height()) / 2);
    f.Unload();
}

TEST_F(FrmPleaseWaitTest, TheMessageAndResizesLayTheWindowOut) {
    frmPleaseWait f(platform::forms::ThisModule());
    // Captures by reference, so each call measures the form as it stands then.
    const auto expectLaidOut = [&] {
        const double barTop = f.lblMessage().Top() + f.lblMessage().Height() + frmPleaseWait::kBarGap;
        EXPECT_DOUBLE_EQ(f.panProgress().Top(), barTop);
        EXPECT_DOUBLE_EQ(f.Height(), barTop + f.panProgress().Height() + frmPleaseWait::kBottomGap);
    };
    // Load is not called here, so setting the caption must itself bring the layout about.
    f.lblMessage().setCaption("One line");
    expectLaidOut();
    const double oneLine = f.Height(), oneLineBar = f.panProgress().Top();
    // More lines push the bar down and make the window taller by as much.
    f.lblMessage().setCaption("One line\nTwo lines\nThree lines");
    expectLaidOut();
    EXPECT_GT(f.Height(), oneLine);
    EXPECT_DOUBLE_EQ(f.Height() - oneLine, f.panProgress().Top() - oneLineBar);
    // A resize from outside is laid out again; the layout's own height change is no loop.
    f.setHeight(6000);
    // The label still holds three lines, so the height must return to what they need, whatever was
    // set.
    expectLaidOut();
    f.Unload();
}

}  // namespace
