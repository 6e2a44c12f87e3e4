// The designer's name dialog for graphics without a dialog of their own, opened through the
// shell over the real plot control; the printer notice and the platform's printer set-up of
// File > Print Setup, with the setting read back by Python's configparser; and the goldens of
// the name dialog, the notice and the input prompt under Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/forms/controls.h"
#include "platform/print/tests/print_testing.h"
#include "platform/sys/sys.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmGeneralProps.h"
#include "plot/frmMainView.h"
#include "plot/frmPrompt.h"
#include "plot/frmWarning.h"
#include "plot/tests/plot_testing.h"

namespace general_props_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;
using plot::frmGeneralProps;
using plot::frmWarning;

// The designer's window over the transform sheet (a track, a box, a picture, a view frame)
// with the name dialog and the notice registered.
class GeneralProps : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, but TearDown still runs, which is why
    // it asks whether the window is loaded before unloading it.
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        frmGeneralProps::Register();
        frmWarning::Register();
        window.Mode = vmDesign;
        window.Title = "Sheetdesigner";
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        // The notice's centre is later compared with the window's. With left 1500 and width 12000
        // the middle lies at 7500, and with top 1200 and height 9000 at 5700; that test reads the
        // window's own figures back instead of relying on these.
        window.Move(1500, 1200, 12000, 9000);
        window.Show();
        ASSERT_TRUE(window.OpenTemplate((fs::path(PLOT_TESTDATA) / "transform.lpt").string()));
    }
    // The hook goes first: the hooks set in these tests capture locals by reference, and one left
    // behind by an exception would point at variables that no longer exist.
    void TearDown() override {
        forms::setModalShowHook({});
        // Counting down means that a form leaving the collection on Unload shifts none of those
        // still to be visited. The main window is passed over here, so the dialogs it owns are
        // gone before it is unloaded itself.
        for (int i = window.module().Forms().Count() - 1; i >= 0; --i) {
            forms::Form& form = window.module().Forms().Item(static_cast<std::int16_t>(i));
            if (&form != &window) form.Unload();
        }
        if (window.loaded()) window.Unload();
        // Empty entries replace the ones made in SetUp, so the two registrations do not carry over
        // into tests that run later in the same process.
        plot::SHELL_MODULE::RegisterDesignerForm(frmGeneralProps::kFormName, {});
        plot::SHELL_MODULE::RegisterDesignerForm(frmWarning::kFormName, {});
    }
    // The result code of FindGraphic is dropped, so the pointer is all a caller has to judge by. A
    // test that goes on to use the graphic has to check it first, as the name cases do.
    com::Ptr<IPlotGraphic> Graphic(const std::string& name) {
        com::Ptr<IPlotGraphic> graphic;
        const com::BStr text = com::BStr::from_utf8(name);
        window.Template()->FindGraphic(text.get(), graphic.put());
        return graphic;
    }
    // Asks the graphic itself each time, so a test sees what the dialog really wrote and not what
    // its box shows. The graphic must not be null.
    std::string NameOf(const com::Ptr<IPlotGraphic>& graphic) {
        com::BStr name;
        graphic->get_Name(name.receive());
        return name.utf8();
    }
    // The shell leaves the dialog it opened in the window's PropsDialog. The cast gives null when
    // that is a form of another class, so callers assert the result before using it.
    frmGeneralProps* Open(const std::string& name) {
        EXPECT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(Graphic(name).get()));
        return dynamic_cast<frmGeneralProps*>(window.PropsDialog);
    }
    // File > Print Setup, the notice (when shown) handled by `notice`; whether it was shown.
    bool PrintSetup(const std::function<void(frmWarning&)>& notice) {
        // Stays false unless a modal form comes up during the click, which is how a test learns
        // that the notice was left out.
        bool shown = false;
        forms::setModalShowHook([&](forms::Form& form) {
            shown = true;
            // A cast to a reference throws when the modal form is anything but the notice, so a
            // wrong form fails the test instead of passing for the notice.
            notice(dynamic_cast<frmWarning&>(form));
        });
        // The hook must be in place before the click, because the notice comes and goes within it.
        // The callbacks that expect the notice therefore also close it.
        window.mnuFilePrintSetup->click();
        forms::setModalShowHook({});
        return shown;
    }

    // Built anew for each test, in the same module whose forms TearDown walks through.
    plot::frmMainView window{forms::ThisModule()};
};

TEST_F(GeneralProps, OpensForGraphicsWithoutADialogOfTheirOwnWithTheirName) {
    for (const char* name : {"Track", "Box"}) {
        frmGeneralProps* d = Open(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->Caption(), "General Properties");
        EXPECT_EQ(d->Label1().Caption(), "Name:");
        EXPECT_EQ(d->txtName().Text(), name);
        // The tag joins a fixed prefix and the graphic's name, for example "Props:Box", so it
        // differs from graphic to graphic.
        EXPECT_EQ(d->Tag(), std::string("Props:") + name);
        EXPECT_EQ(d->owner(), &window) << "floats above the main window";
        EXPECT_TRUE(d->Visible());
        EXPECT_TRUE(d->cmdOK().Default());
        EXPECT_TRUE(d->cmdCancel().Cancel());
        // The shared reference only hands the graphic over; once the dialog is open it must be
        // empty again, or a dialog made later would pick up the wrong graphic.
        EXPECT_FALSE(window.SharedGraphic);
    }
    // One dialog per graphic, open at once.
    EXPECT_NE(Open("Track"), Open("Box"));
}

TEST_F(GeneralProps, OkWritesAValidNameAndRefusesAnEmptyOneOrAnotherGraphics) {
    struct Case {
        const char* typed;
        const char* message;  // none: accepted
    } cases[] = {
        {"Crate", nullptr},
        {"box", nullptr},    // its own name in other letters
        {"BOX", nullptr},
        {"", "A non-blank name must be supplied"},
        {"Track", "A graphic with the given name already exists."},
        {"track", "A graphic with the given name already exists."},  // found whatever its case
        {"FRAME", "A graphic with the given name already exists."},
    };
    // Each round starts and ends with the graphic called "Box", so the cases do not depend on
    // their order.
    for (const Case& c : cases) {
        // Held by pointer across the rename: after "Crate" is accepted, a search for "Box" would
        // find nothing to check or to rename back.
        com::Ptr<IPlotGraphic> box = Graphic("Box");
        ASSERT_TRUE(box) << c.typed;
        frmGeneralProps* d = Open("Box");
        ASSERT_NE(d, nullptr);
        // Qt reports a focus widget only for the active window, so without this the focus check
        // further down would have nothing to compare.
        QApplication::setActiveWindow(d->widget());
        d->txtName().setText(c.typed);
        // Moves the focus away from the name box on purpose; finding it there after a refusal then
        // proves that the dialog put it back.
        d->cmdCancel().SetFocus();
        // The answer and the expected text are queued before the click, since the message box is
        // raised and answered inside it.
        if (c.message) platform::testing::scriptedPrompter().expect(2, c.message);
        // Setting the value of a command button to true presses it, so the OK handler has finished
        // when this line returns.
        d->cmdOK().setValue(true);
        if (!c.message) {
            // The form object outlives its unloading, so it can still be asked whether it is
            // loaded.
            EXPECT_FALSE(d->loaded()) << c.typed;
            EXPECT_EQ(NameOf(box), c.typed);
        } else {
            EXPECT_TRUE(d->loaded()) << "stays open: " << c.typed;
            EXPECT_EQ(NameOf(box), "Box") << c.typed;
            EXPECT_EQ(QApplication::focusWidget(), d->txtName().widget()) << "the focus back in the box";
            const auto& shown = platform::testing::scriptedPrompter().boxes().back();
            EXPECT_EQ(shown.buttons, platform::ui::Buttons::OKCancel);
            EXPECT_EQ(shown.icon, platform::ui::Icon::Information);
            d->cmdCancel().setValue(true);
            EXPECT_FALSE(d->loaded());
        }
        // The comparison is exact, so "box" and "BOX" are put back as well as "Crate". The write
        // goes straight to the graphic, without a dialog's checks.
        if (NameOf(box) != "Box") {
            const com::BStr back = com::BStr::from_utf8("Box");
            box->put_Name(back.get());
        }
    }
}

TEST_F(GeneralProps, CancelAndEscWriteNothingAndADialogWithoutAGraphicDoesNothing) {
    frmGeneralProps* d = Open("Box");
    ASSERT_NE(d, nullptr);
    QApplication::setActiveWindow(d->widget());
    d->txtName().SetFocus();
    d->txtName().setText("Other");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the focused name box, not to the Cancel button, so the test covers the way
    // Esc takes from a control to the button marked as Cancel.
    QApplication::sendEvent(QApplication::focusWidget(), &escape);
    EXPECT_FALSE(d->loaded());
    EXPECT_EQ(NameOf(Graphic("Box")), "Box");

    // Made while nothing was shared: an empty box, OK refused without a message.
    window.SharedGraphic.reset();
    // Made directly and not through the shell's opener, which would need a graphic. With the
    // shared reference emptied first, the dialog finds nothing to take up when it loads.
    auto* bare = dynamic_cast<frmGeneralProps*>(plot::SHELL_MODULE::NewDesignerForm(frmGeneralProps::kFormName));
    ASSERT_NE(bare, nullptr);
    bare->Load();
    EXPECT_EQ(bare->txtName().Text(), "");
    bare->txtName().setText("Anything");
    // The refusal is tried twice, by calling the method and by pressing OK. The empty list of
    // boxes at the end covers both.
    EXPECT_FALSE(bare->ApplyName());
    bare->cmdOK().setValue(true);
    EXPECT_TRUE(bare->loaded());
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}

// The setting as another program reads the file: Python's configparser.
std::string SettingReadByPython() {
    const fs::path file = platform::sys::dataFolder() / "PLOTCFG.INI";
    // Kept apart from "(none)", which the script prints when the file exists but lacks the key.
    // The tests can so tell that nothing was written at all.
    if (!fs::exists(file)) return "(no file)";
    // The shell gets the script in double quotes, so the Python inside keeps to single ones. The
    // empty end drops the line break, which lets the output be compared exactly with "1".
    const std::string script = "import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
                               "print(c.get('Sheetdesigner','WarningDontShowAgain',fallback='(none)'), end='')";
    return printtest::commandOutput("python3 -c \"" + script + "\" '" + file.string() + "'");
}

TEST_F(GeneralProps, PrintSetupShowsTheNoticeWhileTheSettingIsNoughtThenThePrinterSetUp) {
    using platform::ui::PrinterDialogAnswer;
    auto& prompter = platform::testing::scriptedPrompter();
    // The close box with the box ticked writes nothing.
    prompter.expectPrinterDialog(PrinterDialogAnswer::cancel());
    EXPECT_TRUE(PrintSetup([&](frmWarning& notice) {
        EXPECT_EQ(notice.Caption(), "Printer Setup");
        EXPECT_EQ(notice.Label1().Caption(),
                  "Warning: The current printer will be automatically configured to select the correct paper size, "
                  "orientation and text options. Consequently, if you make any changes to these specific "
                  "properties, they are likely to be lost when you print. Other properties such as print "
                  "resolution are unaffected.");
        EXPECT_EQ(notice.chkNeverAgain().Caption(), "Don't show this warning again.");
        EXPECT_EQ(notice.chkNeverAgain().Value(), 0);
        EXPECT_EQ(notice.owner(), &window);
        // Middle against middle, in both directions, with 15 units of play for rounding between
        // the form's units and pixels.
        EXPECT_NEAR(notice.Left() + notice.Width() / 2, window.Left() + window.Width() / 2, 15);
        EXPECT_NEAR(notice.Top() + notice.Height() / 2, window.Top() + window.Height() / 2, 15);
        // Checked while the notice is still up: an entry here would mean that the printer dialog
        // had opened before it.
        EXPECT_TRUE(prompter.printerDialogs().empty()) << "the notice comes first";
        notice.chkNeverAgain().setValue(1);
        // Closes the window itself instead of pressing OK, so the tick set just before must be
        // lost.
        notice.widget()->close();
    }));
    // Dismissing the notice does not call off the command; the printer dialog follows however the
    // notice was closed.
    EXPECT_EQ(prompter.printerDialogs().size(), 1u) << "then the printer set-up";
    EXPECT_EQ(SettingReadByPython(), "(no file)");

    // OK without the tick writes nothing either; with it, "1".
    for (const bool tick : {false, true}) {
        // Each round needs an answer of its own, because the printer dialog opens after the notice
        // both times. With the first call that makes the three requests counted below.
        prompter.expectPrinterDialog(PrinterDialogAnswer::cancel());
        EXPECT_TRUE(PrintSetup([&](frmWarning& notice) {
            notice.chkNeverAgain().setValue(tick ? 1 : 0);
            notice.cmdOK().setValue(true);
            EXPECT_FALSE(notice.loaded());
        }));
        EXPECT_EQ(SettingReadByPython(), tick ? "1" : "(no file)");
    }
    EXPECT_EQ(prompter.printerDialogs().size(), 3u);

    // From now on only the printer set-up, its choice the default printer.
    const std::string printer = prompter.printerDialogs().back().printers.back();
    // The printer chosen is the last one offered in the previous request, so the answer names an
    // entry the dialog really lists.
    prompter.expectPrinterDialog(PrinterDialogAnswer::choose(printer));
    // The "1" written in the second round is still in force, so the callback is not reached and
    // may stay empty.
    EXPECT_FALSE(PrintSetup([](frmWarning&) {}));
    EXPECT_EQ(prompter.printerDialogs().size(), 4u);
    EXPECT_EQ(prompter.pendingPrinterDialogs(), 0u);

    // A setting that reads as another number than 0 keeps the notice away too; "0" brings it back.
    for (const char* value : {"2", "0", "x"}) {
        // Traced: "2" is a number other than 0, so no notice is expected; "0" brings it up; "x"
        // does not read as a number, counts as 0 and brings it up too.
        plot::SHELL_MODULE::WriteSetting("WarningDontShowAgain", value);
        prompter.expectPrinterDialog(PrinterDialogAnswer::cancel());
        EXPECT_EQ(PrintSetup([](frmWarning& notice) { notice.cmdOK().setValue(true); }), value[0] != '2') << value;
    }
}

// ---- the goldens, under Xvfb ----

constexpr const char* kUnderXvfb = "GENERALPROPS_UNDER_XVFB";

TEST_F(GeneralProps, TheDialogsEqualTheirGoldens) {
    // Pictures depend on the display, so an ordinary run skips this test; the variable is set only
    // for the run under Xvfb.
    if (!std::getenv(kUnderXvfb)) GTEST_SKIP() << "run under Xvfb by TheDialogsUnderXvfbEqualTheirGoldens";
    // The server shows the window once two grabs in a row agree (a window closed just before
    // may still stand there for a moment).
    const auto settle = [](forms::Form& form, forms::Control& focus) {
        focus.SetFocus();  // no caret to blink in the picture
        QImage last;
        // At most 100 grabs at least 20 ms apart, so about two seconds or more before giving up.
        // Agreement counts from the fourth grab on, which leaves the window time to appear and
        // paint.
        for (int i = 0; i < 100; ++i) {
            forms::doEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QImage next = platform::testing::grabTopLevel(form.widget());
            if (i >= 3 && !last.isNull() && platform::testing::imagesMatch(last, next)) return next;
            last = std::move(next);
        }
        // Without two equal grabs the last one is returned all the same, and the comparison with
        // the golden decides.
        return last;
    };
    window.Template()->Select(Graphic("Box").get(), smReplace);
    frmGeneralProps* d = Open("Box");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(platform::testing::matchesGolden(settle(*d, d->cmdOK()), "plot-general-props"));
    // Unloaded before the notice comes up, so the dialog cannot stand in the next picture.
    d->Unload();

    platform::testing::scriptedPrompter().expectPrinterDialog(platform::ui::PrinterDialogAnswer::cancel());
    PrintSetup([&](frmWarning& notice) {
        EXPECT_TRUE(platform::testing::matchesGolden(settle(notice, notice.cmdOK()), "plot-printer-warning"));
        notice.cmdOK().setValue(true);
    });

    // Sets its own hook, since the one in PrintSetup accepts only the notice. It must be set
    // before TranslateTag, which shows the prompt and waits for its answer.
    forms::setModalShowHook([&](forms::Form& form) {
        auto& prompt = dynamic_cast<plot::frmPrompt&>(form);
        prompt.txtText().setText("R. Jones");
        EXPECT_TRUE(platform::testing::matchesGolden(settle(prompt, prompt.cmdOK()), "plot-input-prompt"));
        prompt.cmdOK().setValue(true);
    });
    // The tag is translated by asking the user, so the result is the text the hook typed into the
    // prompt.
    EXPECT_EQ(window.RodoDadier->TranslateTag("Input: Surveyor"), "R. Jones");
    forms::setModalShowHook({});
}

// Outside the fixture, so no window is opened for it here. The test is named by a string: if the
// golden test is renamed, this text and its skip message must follow.
TEST(GeneralPropsProgram, TheDialogsUnderXvfbEqualTheirGoldens) {
    plot_testing::ExpectPassesUnderXvfb(kUnderXvfb, "GeneralProps.TheDialogsEqualTheirGoldens", "general");
}

}  // namespace general_props_test
