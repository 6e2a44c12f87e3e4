/*
 * Drives the please-wait dialog through its module functions and reads the effect from the
 * controls of the form. PleaseWaitBegin opens or resets the dialog, the other calls change it
 * while it is up, and PleaseWaitEnd unloads it. Mouse input is simulated by an injected pointer
 * position and button state, which the module looks at during progress and cancel checks. A press
 * over Cancel is kept in the shared flag PleaseWaitCancelled, which lasts past the end of the
 * dialog until the next Begin clears it.
 */
#include "vanilla/services/PLEASEWAIT_MODULE.h"

#include <QPoint>
#include <QWidget>

#include "panelkit/OBPROGRESSBAR.h"
#include "platform/forms/controls.h"
#include "platform/window/host.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/frmPleaseWait.h"

namespace {

namespace pw = PLEASEWAIT_MODULE;
namespace forms = platform::forms;
namespace win = platform::win;

class PleaseWaitTest : public vanilla_testing::AppTest {
protected:
    // The injected keys are shared state, so they are released before each test as well as after
    // it.
    void SetUp() override {
        AppTest::SetUp();
        win::installQtLoopHost();
        win::injectedKeys().releaseAll();
    }
    void TearDown() override {
        // The button is released before the dialog is ended, and the dialog is ended while the
        // base fixture is still in place. Ending is harmless for a test that has already done so.
        win::injectedKeys().releaseAll();
        pw::PleaseWaitEnd();
        AppTest::TearDown();
    }
    // Asking for the instance does not load the form, so a test can also use this to see that no
    // dialog is open.
    static frmPleaseWait& form() { return forms::ThisModule().instance<frmPleaseWait>(); }
    // The pointer over the middle of a control's window.
    static void pointAt(const QWidget* w) {
        // The injected pointer is in screen coordinates, so the centre of the widget has to be
        // mapped out of its own.
        const QPoint p = w->mapToGlobal(w->rect().center());
        win::setInjectedCursorPos({p.x(), p.y()});
    }
    static void pointAt(const forms::Control& control) { pointAt(control.widget()); }
};

TEST_F(PleaseWaitTest, BeginOpensTheDialogAndProgressMovesTheBar) {
    // Set beforehand so that the check below proves that Begin clears it.
    pw::PleaseWaitCancelled = true;
    pw::PleaseWaitBegin("Saving the document");
    frmPleaseWait& f = form();
    ASSERT_TRUE(f.loaded());
    EXPECT_TRUE(f.Visible());
    EXPECT_FALSE(pw::PleaseWaitCancelled);
    EXPECT_EQ(f.lblMessage().Caption(), "Saving the document");
    EXPECT_EQ(f.panProgress().Value(), 0);
    const struct {
        std::int16_t given, shown;
    } cases[] = {{40, 40}, {100, 100}, {250, 100}, {-5, 0} /* the bar's own floor */, {0, 0}};
    for (const auto& c : cases) {
        pw::PleaseWaitProgress(c.given);
        EXPECT_EQ(f.panProgress().Value(), c.shown) << c.given;
    }
    // A second Begin reuses the dialog: new message, bar back at 0.
    pw::PleaseWaitProgress(70);
    // The bar stood at 70, so the 0 read below comes from this call.
    pw::PleaseWaitBegin("Checkpointing");
    EXPECT_EQ(&form(), &f);
    EXPECT_EQ(f.lblMessage().Caption(), "Checkpointing");
    EXPECT_EQ(f.panProgress().Value(), 0);
    pw::PleaseWaitCaption("Almost done");
    EXPECT_EQ(f.lblMessage().Caption(), "Almost done");
    pw::PleaseWaitEnd();
    EXPECT_FALSE(f.loaded());
}

TEST_F(PleaseWaitTest, OnlyAPressOverTheCancelButtonCancelsAndThePressStaysLatched) {
    pw::PleaseWaitBegin("Importing");
    pw::PleaseWaitShowCancel(true);
    frmPleaseWait& f = form();
    forms::Form other("PleaseWaitOther", forms::ThisModule());
    other.Move(0, 0, 1500, 1500);
    other.Show();
    // Lets the pending window events run, so that both windows are in place before screen
    // positions are worked out from them.
    forms::doEvents();

    // The pointer is placed by a function and not by a stored position, so it is worked out only
    // when the case runs.
    const struct {
        const char* what;
        std::function<void()> point;
        bool down;
    } misses[] = {
        {"down over the message", [&] { pointAt(f.lblMessage()); }, true},
        {"down over another window", [&] { pointAt(other.widget()); }, true},
        {"up over Cancel", [&] { pointAt(f.cmdCancel()); }, false},
    };
    for (const auto& m : misses) {
        SCOPED_TRACE(m.what);
        m.point();
        if (m.down) win::injectedKeys().press(win::VK_LBUTTON);
        else win::injectedKeys().release(win::VK_LBUTTON);
        // Progress and the cancel check both look at the mouse, so a miss has to leave the flag
        // clear after either.
        pw::PleaseWaitProgress(10);
        EXPECT_FALSE(pw::PleaseWaitCancelCheck());
        EXPECT_FALSE(pw::PleaseWaitCancelled);
    }
    // Held over Cancel while the bar moves: cancelled, and still so once released.
    pointAt(f.cmdCancel());
    win::injectedKeys().press(win::VK_LBUTTON);
    // No cancel check has run since the press, so it is the progress call alone that sets the
    // flag.
    pw::PleaseWaitProgress(20);
    EXPECT_TRUE(pw::PleaseWaitCancelled);
    win::injectedKeys().release(win::VK_LBUTTON);
    pointAt(f.lblMessage());
    // Asked twice because the answer must not use up the flag: the button is up and the pointer
    // has moved away, yet both calls say cancelled.
    EXPECT_TRUE(pw::PleaseWaitCancelCheck());
    EXPECT_TRUE(pw::PleaseWaitCancelCheck());
    // The dialog stays until the caller ends it; the flag outlives the end.
    EXPECT_TRUE(f.Visible());
    pw::PleaseWaitEnd();
    EXPECT_TRUE(pw::PleaseWaitCancelled);
    pw::PleaseWaitBegin("Again");
    EXPECT_FALSE(pw::PleaseWaitCancelCheck());
    other.Unload();
}

TEST_F(PleaseWaitTest, ShowCancelSizesFromTheLayoutLinesAndRestoresHeightsExactly) {
    pw::PleaseWaitBegin("One line");
    frmPleaseWait& f = form();
    const double frame = f.FrameHeight();
    const double hiddenHeight = f.Height();
    EXPECT_FALSE(f.cmdCancel().Visible());
    pw::PleaseWaitShowCancel(true);
    const double shownHeight = f.Height();
    EXPECT_TRUE(f.cmdCancel().Visible());
    // The invisible layout line gives the height of the area inside the frame, so the frame is
    // added to get that of the window.
    EXPECT_DOUBLE_EQ(shownHeight, frame + f.linCancelVisible().Y1());
    // The button lies wholly inside the window it made taller.
    EXPECT_LE(f.cmdCancel().Top() + f.cmdCancel().Height(), f.ScaleHeight());
    EXPECT_GT(f.cmdCancel().Top(), f.panProgress().Top() + f.panProgress().Height());
    pw::PleaseWaitShowCancel(false);
    // Hiding goes back to the height read at the start, with no remainder that could build up when
    // the button is shown and hidden repeatedly.
    EXPECT_DOUBLE_EQ(f.Height(), hiddenHeight);
    EXPECT_DOUBLE_EQ(f.Height(), frame + f.linCancelHidden().Y1());
    pw::PleaseWaitShowCancel(true);
    EXPECT_DOUBLE_EQ(f.Height(), shownHeight);
    // A longer message with the button in view keeps the button inside the window.
    pw::PleaseWaitCaption("First line\nSecond line\nThird line");
    EXPECT_GT(f.Height(), shownHeight);
    EXPECT_LE(f.cmdCancel().Top() + f.cmdCancel().Height(), f.ScaleHeight());
    const double tallShown = f.Height();
    // Hiding and showing again must return to the taller height. A height remembered from the
    // one-line message would cut off the button.
    pw::PleaseWaitShowCancel(false);
    pw::PleaseWaitShowCancel(true);
    EXPECT_DOUBLE_EQ(f.Height(), tallShown);
}

TEST_F(PleaseWaitTest, EndAndChecksWithoutADialogDoNothing) {
    ASSERT_FALSE(form().loaded());
    pw::PleaseWaitEnd();
    EXPECT_FALSE(form().loaded());
    // A press somewhere while no dialog is open neither cancels nor brings the dialog back.
    win::injectedKeys().press(win::VK_LBUTTON);
    // Cleared by hand, since no Begin runs here and an earlier test may have left it set.
    pw::PleaseWaitCancelled = false;
    EXPECT_FALSE(pw::PleaseWaitCancelCheck());
    EXPECT_FALSE(form().loaded());
}

}  // namespace
