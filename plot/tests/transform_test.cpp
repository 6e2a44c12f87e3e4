// The transform dialog opened by the designer's Edit > Transform over the real plot control:
// rotations and scales of the selection, copies first with "Leave Original", the refusal to
// rotate view frames and pictures, the boxes kept in step with their spins as the focus
// leaves them, Enter against a click, the hidden repeat on the manual clock, and its golden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/win/loop.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"
#include "plot/frmTransform.h"
#include "plot/tests/plot_testing.h"

namespace transform_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;
using plot::frmTransform;

// A graphic's extent along the two axes, in the sheet's units. A graphic that has not been
// measured reads 0 by 0.
struct Box {
    double width = 0, height = 0;
};

// The user's input as Qt hands it to the widget under the pointer or holding the focus.
void MouseOn(QWidget* widget, QEvent::Type type) {
    const QPointF at(4, 4);
    // Qt reports the buttons still down after the event, so a release of the only button carries
    // none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    // Delivered straight to the widget before the call returns, so the event may live on the stack
    // and its effects can be checked at once.
    QApplication::sendEvent(widget, &event);
}
// Sends the press alone, to whichever widget has the focus. The assertion leaves only this
// function when nothing is focused, and the calling test goes on.
void KeyToFocus(int key) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(focused, &press);
}

// The designer's window over the transform sheet: a straight 100 mm track, a box, a picture
// and a view frame.
class Transform : public ::testing::Test {
protected:
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        frmTransform::Register();
        window.Mode = vmDesign;
        window.Title = "Sheetdesigner";
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        window.Move(1500, 1200, 12000, 9000);
        window.Show();
        Reopen();
    }
    // The sheet as its file holds it.
    void Reopen() {
        // The open sheet is closed first and read again from its file, which drops what an earlier
        // row did to it.
        com::VARIANT_BOOL closed = com::VARIANT_FALSE;
        if (Tpl()) Tpl()->Close(&closed);
        ASSERT_TRUE(window.OpenTemplate((fs::path(PLOT_TESTDATA) / "transform.lpt").string()));
    }
    void TearDown() override {
        forms::setModalShowHook({});
        // The clock is shared by the whole process, so it is set back here in case a test ended
        // early with the manual one still on.
        platform::win::MessageLoop::useManualClock(false);
        for (int i = window.module().Forms().Count() - 1; i >= 0; --i) {
            forms::Form& form = window.module().Forms().Item(static_cast<std::int16_t>(i));
            if (&form != &window) form.Unload();
        }
        if (window.loaded()) window.Unload();
        // Takes out the real dialog's factory, so later tests start without it.
        plot::SHELL_MODULE::RegisterDesignerForm(frmTransform::kFormName, {});
    }
    com::Ptr<IPlotTemplate> Tpl() { return window.Template(); }
    com::Ptr<IPlotGraphic> Graphic(const std::string& name) {
        com::Ptr<IPlotGraphic> graphic;
        const com::BStr text = com::BStr::from_utf8(name);
        Tpl()->FindGraphic(text.get(), graphic.put());
        return graphic;
    }
    void Select(std::vector<std::string> names) {
        Tpl()->SelectionClear();
        for (const std::string& name : names) Tpl()->Select(Graphic(name).get(), smAdd);
    }
    // Walks the selection from its start until Next fails or yields nothing. The pointer is
    // emptied after each round so that the next one is received into a clear one.
    std::vector<std::string> Selected() {
        std::vector<std::string> names;
        com::Ptr<IPlotGraphics> selection;
        Tpl()->get_Selection(selection.put());
        selection->First();
        for (com::Ptr<IPlotGraphic> g; SUCCEEDED(selection->Next(g.put())) && g; g.reset()) {
            com::BStr name;
            g->get_Name(name.receive());
            names.push_back(name.utf8());
        }
        return names;
    }
    // Counts the sheet's graphics, selected or not, so a copy made by Apply shows as one more.
    std::int32_t Count() {
        com::Ptr<IPlotGraphics> all;
        std::int32_t count = 0;
        Tpl()->get_Graphics(all.put());
        all->get_Count(&count);
        return count;
    }
    // Measures along the sheet's axes, not along the graphic: the 100 mm track lying flat reads
    // 100 by 0, and 0 by 100 after a quarter turn.
    Box Extent(const std::string& name) {
        Box box;
        com::Ptr<IPlotGraphic> g = Graphic(name);
        g->get_Width(&box.width);
        g->get_Height(&box.height);
        return box;
    }
    // Edit > Transform, the dialog driven by `body` while it is up, then closed.
    void WithDialog(const std::function<void(frmTransform&)>& body) {
        // If the menu opened nothing, the body would never run and its checks would pass unseen,
        // so the test fails on this flag.
        bool shown = false;
        forms::setModalShowHook([&](forms::Form& form) {
            shown = true;
            auto& dialog = dynamic_cast<frmTransform&>(form);
            // The window system's activation, which the offscreen platform leaves to us.
            QApplication::setActiveWindow(dialog.widget());
            body(dialog);
            // The real clock is restored before the dialog is closed, whatever the body did with
            // it.
            platform::win::MessageLoop::useManualClock(false);
            // The body may have closed the dialog itself, as the test with Esc does. Its button is
            // pressed only while it is loaded.
            if (dialog.loaded()) dialog.cmdCancel().setValue(true);
        });
        window.mnuEditTransform->click();
        // The hook refers to this call's locals and must not stay behind.
        forms::setModalShowHook({});
        EXPECT_TRUE(shown);
    }

    plot::frmMainView window{forms::ThisModule()};
};

TEST_F(Transform, EditTransformShowsTheDialogModalCentredWithItsValuesAtLoad) {
    WithDialog([&](frmTransform& d) {
        EXPECT_EQ(d.Caption(), "Transform Selection");
        // 15 twips are one pixel at 96 dots per inch, the error allowed for rounding to the
        // screen.
        EXPECT_NEAR(d.Left() + d.Width() / 2, window.Left() + window.Width() / 2, 15);
        EXPECT_NEAR(d.Top() + d.Height() / 2, window.Top() + window.Height() / 2, 15);
        EXPECT_EQ(d.Label2().Caption(), "Rotation:");
        EXPECT_EQ(d.Label1().Caption(), "Scale:");
        EXPECT_EQ(d.txtRotation().Text(), "0");
        EXPECT_EQ(d.txtScale().Text(), "100%");
        EXPECT_EQ(d.chkLeave().Caption(), "Leave Original");
        EXPECT_EQ(d.chkLeave().Value(), 0);
        EXPECT_EQ(d.cmdOK().Caption(), "Apply");
        EXPECT_TRUE(d.cmdOK().Default());
        EXPECT_EQ(d.cmdCancel().Caption(), "Close");
        EXPECT_TRUE(d.cmdCancel().Cancel());
        EXPECT_EQ(d.tmrCookie().Interval(), 0);
        ASSERT_TRUE(d.spnRotation().object()) << "the form controls' spin";
        EXPECT_EQ(platform::vb::CSng(d.spnRotation().get("MaxValue")), 359.0f);
        EXPECT_EQ(platform::vb::CSng(d.spnScale().get("MinValue")), 5.0f);
        EXPECT_EQ(platform::vb::CSng(d.spnScale().get("MaxValue")), 2000.0f);
        EXPECT_EQ(platform::vb::CSng(d.spnScale().get("ClickChange")), 5.0f);
        EXPECT_FALSE(platform::vb::CBool(d.spnScale().get("Cycle")));
        // A step of a spin shows in its box.
        d.spnRotation().put("Value", com::Variant(12.5f));
        EXPECT_EQ(d.txtRotation().Text(), "12.5");
        d.spnScale().put("Value", com::Variant(45.0f));
        EXPECT_EQ(d.txtScale().Text(), "45%");
        // Esc closes it.
        d.txtRotation().SetFocus();
        // Esc reaches the form through the focused box and presses cmdCancel, the button marked as
        // Cancel.
        KeyToFocus(Qt::Key_Escape);
        EXPECT_FALSE(d.loaded());
    });
    // Every opening loads a fresh dialog.
    WithDialog([&](frmTransform& d) { EXPECT_EQ(d.txtRotation().Text(), "0"); });
}

// The table mixes three rules. The rotation comes first and only when above 0. The scale is raised
// to at least 10%, so text without a number turns the 100 mm track into 10 mm. A rotation with a
// frame or picture in the selection refuses the whole apply, scale and copy included, whereas with
// rotation 0 the same selection is scaled to 50%.
TEST_F(Transform, ApplyRotatesThenScalesTheSelectionOrRefusesFramesAndPictures) {
    struct Case {
        std::vector<std::string> selection;
        const char* rotation;
        const char* scale;
        bool leave;
        bool refused;
        int added;               // graphics the apply added
        Box track;               // the selected track (the copy when one was made) afterwards
    } cases[] = {
        {{"Track"}, "90", "100%", false, false, 0, {0, 100}},
        {{"Track"}, "0", "150", false, false, 0, {150, 0}},          // 150 without "%" is 150%
        {{"Track"}, "0", "%", false, false, 0, {10, 0}},             // no number: 0, raised to a tenth
        {{"Track"}, "0", "", false, false, 0, {10, 0}},
        {{"Track"}, "-30", "50%", false, false, 0, {50, 0}},         // never rotated by 0 or less
        {{"Track"}, "0", "100%", true, false, 1, {100, 0}},          // only copied, in place
        {{"Track"}, "90", "200%", true, false, 1, {0, 200}},
        {{"Track", "Frame"}, "30", "100%", true, true, 0, {100, 0}}, // not even the copy
        {{"Track", "Logo"}, "0.5", "200%", false, true, 0, {100, 0}},
        {{"Track", "Frame", "Logo"}, "0", "50%", false, false, 0, {50, 0}},
        {{"Box"}, "30", "100%", false, false, 0, {}},
        {{}, "30", "50%", true, false, 0, {}},                       // an empty selection: nothing
    };
    for (const Case& c : cases) {
        Reopen();
        Select(c.selection);
        const std::int32_t before = Count();
        const Box frame = Extent("Frame");
        WithDialog([&](frmTransform& d) {
            // Setting the text does not move the focus, so the spins' limits do not step in and
            // Apply sees "-30", "%" or "" just as written.
            d.txtRotation().setText(c.rotation);
            d.txtScale().setText(c.scale);
            d.chkLeave().setValue(c.leave ? 1 : 0);
            // The refusal shows a message, which must be announced before the button is pressed.
            if (c.refused)
                platform::testing::scriptedPrompter().expect(
                    1, "Selection contains picture frames or view objects which cannot be rotated.");
            d.cmdOK().setValue(true);
            EXPECT_TRUE(d.loaded()) << "stays open";
            EXPECT_EQ(d.txtRotation().Text(), c.rotation) << "values unchanged";
        });
        const std::string label = std::string(c.rotation) + " " + c.scale;
        EXPECT_EQ(Count() - before, c.added) << label;
        // The remaining checks measure the track. The rows for the box and the empty selection are
        // finished once the count is right.
        if (c.selection.empty() || c.selection[0] != "Track") continue;
        const std::vector<std::string> now = Selected();
        ASSERT_FALSE(now.empty()) << label;
        // After "Leave Original" the selection moves to the copy, and the transform falls on that,
        // so the track itself still measures 100 mm.
        if (c.leave && !c.refused) {
            EXPECT_NE(now[0], "Track") << "the copy is the selection: " << label;
            EXPECT_NEAR(Extent("Track").width, 100, 1e-6) << "the original stays: " << label;
        }
        const Box track = Extent(now[0]);
        EXPECT_NEAR(track.width, c.track.width, 1e-6) << label;
        EXPECT_NEAR(track.height, c.track.height, 1e-6) << label;
        // A refusal must leave the frame's size alone as well, not just the track's.
        if (c.refused) {
            EXPECT_NEAR(Extent("Frame").width, frame.width, 1e-9) << label;
        }
    }
}

// On losing the focus a box gives its number to the spin and takes back what the spin made of it.
// Rotation is held to 0 to 359 and scale to 5 to 2000, and text without a number counts as 0. A
// lone "%" thus ends as 5% here, while Apply without a change of focus raises it to 10%.
TEST_F(Transform, TheBoxesTakeTheirSpinsLimitsAsTheFocusLeavesThem) {
    struct Case {
        bool rotation;
        const char* typed;
        const char* shown;
    } cases[] = {
        {true, "400", "359"}, {true, "-10", "0"},   {true, "abc", "0"},   {true, "45.5", "45.5"},
        {true, "1e99", "359"}, {false, "3", "5%"},  {false, "150", "150%"}, {false, "5000", "2000%"},
        {false, "12.5%", "12.5%"}, {false, "%", "5%"},
    };
    WithDialog([&](frmTransform& d) {
        for (const Case& c : cases) {
            forms::TextBox& box = c.rotation ? d.txtRotation() : d.txtScale();
            // The box must truly hold the focus first, or there would be nothing for it to lose
            // below.
            box.SetFocus();
            ASSERT_EQ(QApplication::focusWidget(), box.widget()) << "the box holds the focus";
            box.setText(c.typed);
            // The check box serves only as another place for the focus. Moving there sets off the
            // correction.
            d.chkLeave().SetFocus();
            EXPECT_EQ(box.Text(), c.shown) << c.typed;
            forms::HostedControl& spin = c.rotation ? d.spnRotation() : d.spnScale();
            // The spin has to hold the same number as the box, which for the scale adds a "%".
            EXPECT_EQ(platform::vb::CStr(spin.get("Value")) + (c.rotation ? "" : "%"), c.shown) << c.typed;
        }
    });
}

TEST_F(Transform, EnterAppliesTheTypedRotationWhereAClickAppliesTheSpinsLimit) {
    // A straight 100 mm track turned by 40 degrees covers about 76.6 by 64.3 mm. Turned by 359 it
    // covers the same as when turned by 1, about 99.98 by 1.75 mm.
    const Box turnedBy40{100 * std::cos(40 * M_PI / 180), 100 * std::sin(40 * M_PI / 180)};
    const Box turnedBy359{100 * std::cos(M_PI / 180), 100 * std::sin(M_PI / 180)};
    for (const bool enter : {true, false}) {
        Reopen();
        Select({"Track"});
        WithDialog([&](frmTransform& d) {
            d.txtRotation().SetFocus();
            d.txtRotation().setText("400");
            if (enter) {
                // Enter presses the default button without moving the focus, so the typed 400 is
                // never limited. It is applied as it stands and equals a turn of 40 degrees.
                KeyToFocus(Qt::Key_Return);
                EXPECT_EQ(d.txtRotation().Text(), "400") << "the box kept the focus";
            } else {
                // A click gives the button the focus before it presses it.
                d.cmdOK().SetFocus();
                MouseOn(d.cmdOK().widget(), QEvent::MouseButtonPress);
                MouseOn(d.cmdOK().widget(), QEvent::MouseButtonRelease);
                EXPECT_EQ(d.txtRotation().Text(), "359");
            }
        });
        const Box expected = enter ? turnedBy40 : turnedBy359;
        EXPECT_NEAR(Extent("Track").width, expected.width, 1e-6) << enter;
        EXPECT_NEAR(Extent("Track").height, expected.height, 1e-6) << enter;
    }
}

TEST_F(Transform, ADoubleClickOnRotationHeldTwoSecondsRepeatsApplyEveryTenMilliseconds) {
    Select({"Track"});
    const std::int32_t before = Count();
    WithDialog([&](frmTransform& d) {
        // Timers now run only as far as the test advances the clock, which makes the counts below
        // exact.
        platform::win::MessageLoop::useManualClock(true);
        d.chkLeave().setValue(1);  // each application adds a copy
        QWidget* label = d.Label2().widget();
        // A double click released at once stops the timer it started.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick})
            MouseOn(label, type);
        // The double click starts the timer with the hold time. Letting go while that interval is
        // still set cancels it.
        EXPECT_EQ(d.tmrCookie().Interval(), frmTransform::kHoldMs);
        MouseOn(label, QEvent::MouseButtonRelease);
        EXPECT_EQ(d.tmrCookie().Interval(), 0);
        // Well past the hold time, to show that no tick is left over from the cancelled start.
        platform::win::MessageLoop::advance(3000);
        EXPECT_EQ(Count(), before);

        // Held two seconds: then every 10 ms, the release changing nothing.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick})
            MouseOn(label, type);
        // Ten milliseconds short of the two seconds the interval must be unchanged. The next step
        // of 10 completes them.
        platform::win::MessageLoop::advance(1990);
        EXPECT_EQ(d.tmrCookie().Interval(), frmTransform::kHoldMs);
        platform::win::MessageLoop::advance(10);
        EXPECT_EQ(d.tmrCookie().Interval(), frmTransform::kRepeatMs);
        EXPECT_EQ(Count(), before) << "the tick that ends the hold applies nothing";
        // Once repeating, letting go no longer stops the timer, unlike during the hold.
        MouseOn(label, QEvent::MouseButtonRelease);
        EXPECT_EQ(d.tmrCookie().Interval(), frmTransform::kRepeatMs);
        platform::win::MessageLoop::advance(50);
        // 50 ms at one tick per 10 ms make five applications, each leaving one copy.
        EXPECT_EQ(Count(), before + 5);

        // Another double click stops it.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease})
            MouseOn(label, type);
        EXPECT_EQ(d.tmrCookie().Interval(), 0);
        platform::win::MessageLoop::advance(100);
        // A further 100 ms would have been ten more copies had the timer still been running.
        EXPECT_EQ(Count(), before + 5);
    });
}

// ---- the golden, under Xvfb ----

constexpr const char* kUnderXvfb = "TRANSFORM_UNDER_XVFB";

TEST_F(Transform, TheDialogOverASelectionEqualsItsGolden) {
    // In an ordinary run the variable is not set and the test is skipped, as the picture is
    // compared only under the virtual display.
    if (!std::getenv(kUnderXvfb)) GTEST_SKIP() << "run under Xvfb by TheDialogUnderXvfbEqualsItsGolden";
    Select({"Track", "Box"});
    WithDialog([&](frmTransform& d) {
        d.txtRotation().setText("45");
        d.chkLeave().setValue(1);
        d.cmdOK().SetFocus();  // no caret to blink in the picture
        // Handles the pending events, so the changed text, tick and focus are drawn before the
        // picture is taken.
        forms::doEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabTopLevel(d.widget()), "plot-transform"));
    });
}

TEST(TransformProgram, TheDialogUnderXvfbEqualsItsGolden) {
    // Finds the test above by its full name, which has to follow if the fixture or the test is
    // renamed.
    plot_testing::ExpectPassesUnderXvfb(kUnderXvfb, "Transform.TheDialogOverASelectionEqualsItsGolden", "transform");
}

}  // namespace transform_test
