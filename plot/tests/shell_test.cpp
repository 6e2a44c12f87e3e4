// The designer's shell routines: tokens, system areas, lists, placing forms, the settings
// file, property dialogs by class id over the real plot control, the palettes' openers, the
// command words and the broadcast, and the area picker.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/TOOLS.h"
#include "pagecomposer/VFTOOLS.h"
#include "platform/com/bstr.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/ini/ini.h"
#include "platform/win/window.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmAreaPicker.h"
#include "plot/frmMainView.h"
#include "plot/frmViewProps.h"
#include "plot/tests/plot_testing.h"

namespace shell_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;
using namespace plot::SHELL_MODULE;

// NextToken takes its text by reference and cuts the token and its separator off the front, so a
// case checks the answer and the remainder together. With "||" as the separator, "a||b|c" gives
// "a" and leaves "b|c": a lone bar is no separator there. An empty token does not mean the text is
// used up, as ";abc" gives one with "abc" still to read.
TEST(ShellText, NextTokenSplitsAtTheFirstSeparator) {
    struct Case {
        std::string text, separator, token, rest;
    } cases[] = {
        {"a;b;c", ";", "a", "b;c"},
        {"abc", ";", "abc", ""},          // absent: the whole text, nothing left
        {";abc", ";", "", "abc"},         // at the start
        {"abc", "", "", "abc"},           // an empty separator: at the start, text unchanged
        {"", ";", "", ""},
        {"a;;b", ";", "a", ";b"},         // repeated: one at a time
        {"a||b|c", "||", "a", "b|c"},     // a separator of two characters
        {"aXbxc", "x", "aXb", "c"},       // exact case
    };
    for (const Case& c : cases) {
        // A working copy, since the call changes its argument and the table's row is const.
        std::string text = c.text;
        EXPECT_EQ(NextToken(text, c.separator), c.token) << c.text << " / " << c.separator;
        EXPECT_EQ(text, c.rest) << c.text << " / " << c.separator;
    }
}

// Three names count as a whole and in either case, and so does a name that ends in "-D" or "-d",
// even "-D" alone. "TOPOLOGY2" and " TOPOLOGY" show that a prefix is not enough and that blanks
// are not trimmed.
TEST(ShellText, SystemAreasAreTheEnginesOwn) {
    struct Case {
        const char* name;
        bool system;
    } cases[] = {
        {"TOPOLOGY", true}, {"topology", true}, {"FreeText", true}, {"textlinks", true}, {"X-D", true},
        {"roads-d", true},  {"-D", true},       {"Roads", false},   {"TOPOLOGY2", false}, {"X-", false},
        {"", false},        {" TOPOLOGY", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSystemArea(c.name), c.system) << c.name;
}

// The areas come as records parted by "|", with a name, an identifier and a letter parted by ";".
// Identifiers of system areas are added behind what the string already holds, with a ";" only
// where something stands before: "" becomes "9;4" and "3" becomes "3;9;4". Roads is no system
// area, so its 3 is not added again.
TEST(ShellText, SystemAreasAppendTheirRoundedIdentifiers) {
    std::string selected;
    AddSystemAreasOf("Roads;3;V|TOPOLOGY;9;V|X-D;4;R", selected);
    EXPECT_EQ(selected, "9;4");
    selected = "3";
    AddSystemAreasOf("Roads;3;V|TOPOLOGY;9;V|X-D;4;R", selected);
    EXPECT_EQ(selected, "3;9;4");
    selected = "3";
    AddSystemAreasOf("", selected);
    EXPECT_EQ(selected, "3");
    // Identifiers read by their leading number and rounded half to even.
    selected.clear();
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Reading stops at the "x" of
    // "3.5x". A missing identifier counts as 0, and -0.4 rounds to a plain "0" without a sign.
    AddSystemAreasOf("FREETEXT;2.5;V|TEXTLINKS;3.5x;V|A-D;;R|B-D;-0.4;R", selected);
    EXPECT_EQ(selected, "2;4;0;0");
    // An identifier no area can have is passed over, never converted with overflow.
    selected.clear();
    // 1e12 and -2147483649 lie outside a signed 32-bit integer and leave no trace, not even an
    // empty place between separators. 2147483647 is the largest that fits and is kept. The last
    // record has a name only, which reads as identifier 0.
    AddSystemAreasOf("TOPOLOGY;1e12;V|FREETEXT;-2147483649;V|X-D;2147483647;R|TOPOLOGY", selected);
    EXPECT_EQ(selected, "2147483647;0");
}


// A form that records what it was given as it loaded: the shared graphic's name.
class StubForm : public forms::Form {
public:
    StubForm(forms::Module& module, std::string name) : Form(std::move(name), module) {}
    // Stays empty when no graphic was shared at the moment of loading.
    std::string loadedWith;
    // The main window's ColourMode at load. The start value -1 differs from the modes 0 to 5 the
    // palette test expects, so a form that never read one is noticed.
    std::int16_t modeSeen = -1;
    // Tells a form that was loaded a second time from one that was merely shown again.
    int loads = 0;
    // One log for the stubs together, so that the order across several forms can be checked.
    // Loading writes to it as well as hearing a word, which is why tests clear it just before the
    // part they examine.
    static inline std::vector<std::string> log;

protected:
    // Sets the size and leaves the place alone. OwnersAndPlaces does its centring sums with this
    // 3000 by 2000, so the two must change together.
    void createControls() override { Move(forms::kOmitted, forms::kOmitted, 3000, 2000); }
    void Form_Load() override {
        ++loads;
        // The name has to be copied during the load: the openers empty SharedGraphic again before
        // they return, and a later look would find nothing.
        plot::frmMainView* main = MainView();
        if (!main) return;
        modeSeen = main->ColourMode;
        com::BStr name;
        if (main->SharedGraphic && SUCCEEDED(main->SharedGraphic->get_Name(name.receive()))) loadedWith = name.utf8();
        log.push_back(Name() + " " + loadedWith);
    }
    // Empties its box after each word, as the designer's windows do, so that a word repeated
    // is heard again.
    void Signal_Change() override {
        // Emptying the box below can raise this event once more. The check ends that second pass
        // before it writes a blank entry to the log.
        if (Signal().Text().empty()) return;
        log.push_back(Name() + " heard " + Signal().Text());
        Signal().setText("");
    }
};

// Answers that it has no signal box, so the broadcast test can show that such a form is passed
// over.
class NoSignalForm : public forms::Form {
public:
    explicit NoSignalForm(forms::Module& module) : Form("frmNoSignal", module) {}

protected:
    bool hasSignalBox() const override { return false; }
};

// A plot server that lists the areas it is given.
class ListingServer final : public com::ObjectBase<ListingServer, IPlotServer> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ListingServer, IPlotServer>(IID_IPlotServer)};
        return map;
    }
    // The comma sets the out string first and then yields S_OK as the value returned. The string
    // is newly allocated, and by COM's rule the caller frees it.
    com::HRESULT GetAvailableServers(BSTR* out) override { return *out = com::bstr_from_utf8(""), com::S_OK; }
    com::HRESULT get_Server(BSTR* out) override { return *out = com::bstr_from_utf8(""), com::S_OK; }
    com::HRESULT put_Server(BSTR) override { return com::S_OK; }
    com::HRESULT IsAvailable(VARIANT_BOOL* out) override { return *out = com::VARIANT_TRUE, com::S_OK; }
    com::HRESULT GetAvailableAreas(BSTR* out) override { return *out = com::bstr_from_utf8(areas), com::S_OK; }
    com::HRESULT Poll() override { return com::S_OK; }
    // Read at the time of each GetAvailableAreas call, so a test may change the list after the
    // server has been handed over.
    std::string areas;
};

// SetUp registers a stub under each of these names and TearDown walks the same table to remove
// them, so a name added here is covered on both sides.
const char* const kDialogNames[] = {"frmTextProps",    "frmMetaProps",       "frmViewProps",   "frmPictureProps",
                                    "frmScalebarProps", "frmNorthArrowProps", "frmGeneralProps", "frmColourPalette",
                                    "frmLinePalette",  "frmFillPalette",     "frmChooseServer", "frmNavigate"};

// The designer's main window over the real plot control with the sample sheet open, and a
// stub form under each dialog's and palette's name.
class Designer : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test's body from running, but TearDown still runs, perhaps
    // with the window not loaded.
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        // The factory hands the form's ownership to its caller and keeps a bare pointer in `made`.
        // It captures the name by value, as it runs long after the loop has ended, and captures
        // the fixture itself, so it must not outlive the test.
        for (const char* name : kDialogNames)
            RegisterDesignerForm(name, [this, name = std::string(name)](forms::Module& module) {
                auto form = std::make_unique<StubForm>(module, name);
                made.push_back(form.get());
                return form;
            });
        StubForm::log.clear();
        window.Mode = vmDesign;
        // The first half of the caption the tests expect: "Sheetdesigner - spool.lpt".
        window.Title = "Sheetdesigner";
        window.Load();
        // The plot control must really exist, since the fixture's helpers and the tests reach the
        // sheet and its tools through it.
        ASSERT_TRUE(window.pcView().object());
        window.Move(1500, 1200, 12000, 9000);
        window.Show();
        ASSERT_TRUE(window.OpenTemplate((fs::path(PLOT_TESTDATA) / "spool.lpt").string()));
    }
    // The hook goes first: the ones set by tests capture their local variables by reference, and
    // those are gone by now.
    void TearDown() override {
        forms::setModalShowHook({});
        // Counted downwards because unloading takes a form out of the collection, which would
        // shift the places of those still to come. The main window is left for last, as it owns
        // dialogs that may still be open.
        for (int i = window.module().Forms().Count() - 1; i >= 0; --i) {
            forms::Form& form = window.module().Forms().Item(static_cast<std::int16_t>(i));
            if (&form != &window) form.Unload();
        }
        // A test may have unloaded the window itself, as the first one does.
        if (window.loaded()) window.Unload();
        // An empty factory replaces the stub's, which holds a pointer to this fixture.
        for (const char* name : kDialogNames) RegisterDesignerForm(name, {});
    }
    com::Ptr<IPlotTemplate> Tpl() { return window.Template(); }
    com::Ptr<IPlotGraphic> Graphic(const std::string& name) {
        com::Ptr<IPlotGraphic> graphic;
        const com::BStr text = com::BStr::from_utf8(name);
        Tpl()->FindGraphic(text.get(), graphic.put());
        return graphic;
    }
    // Clears before adding, so a call replaces the selection instead of extending it, and an empty
    // list leaves nothing selected.
    void Select(std::initializer_list<const char*> names) {
        Tpl()->SelectionClear();
        for (const char* name : names) Tpl()->Select(Graphic(name).get(), smAdd);
    }
    // The start value -1 shows up in a comparison if the view wrote no tool.
    std::int32_t Tool() {
        std::int32_t tool = -1;
        window.View()->get_CurrentTool(&tool);
        return tool;
    }
    // Searches the module's collection of forms and answers the first with the name. Null means
    // that none has it, or that the one found is not a stub, as with a real dialog registered over
    // the stub's name. When two dialogs share a name, `made.back()` or the tag tells them apart.
    StubForm* Loaded(const std::string& name) {
        forms::FormsCollection& forms = window.module().Forms();
        for (std::int16_t i = 0; i < forms.Count(); ++i)
            if (forms.Item(i).Name() == name) return dynamic_cast<StubForm*>(&forms.Item(i));
        return nullptr;
    }

    plot::frmMainView window{forms::ThisModule()};
    // Grows by one for each form the factories make, so an unchanged size proves that an open form
    // was reused. The pointers do not keep the forms alive.
    std::vector<StubForm*> made;
};

TEST_F(Designer, TheMainWindowIsTheShellsAndTakesTheServerLink) {
    EXPECT_EQ(MainView(), &window);
    EXPECT_TRUE(window.PlotServer);
    // A twip is 1/1440 inch, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips.
    EXPECT_EQ(window.TwipsPerPixelX, 15);
    EXPECT_EQ(window.TwipsPerPixelY, 15);
    EXPECT_EQ(window.Caption(), "Sheetdesigner - spool.lpt");
    // Without a main window the shell's routines still have to answer: no selection, no single
    // graphic and no dialog, without following the missing window.
    window.Unload();
    EXPECT_EQ(MainView(), nullptr);
    EXPECT_EQ(SelectionCount(), 0);
    EXPECT_FALSE(SingleSelectedGraphic());
    EXPECT_FALSE(ShowGraphicProperties(nullptr));
}

TEST_F(Designer, TheMouseOverTheViewIsKeptOnThePaper) {
    const auto control = static_cast<platform::win::HWND>(window.pcView().controlWindow());
    // Two different points, so that a position left over from the first cannot pass for the
    // second.
    for (const auto& [x, y] : {std::pair{40, 30}, std::pair{300, 200}}) {
        // SendMessage returns after the message has been handled, so the mouse fields can be read
        // straight away.
        platform::win::SendMessage(control, platform::win::WM_MOUSEMOVE, 0, platform::win::MAKELPARAM(x, y));
        double paperX = 0, paperY = 0, nextX = 0;
        window.View()->get_ToPaperX(x, &paperX);
        window.View()->get_ToPaperY(y, &paperY);
        window.View()->get_ToPaperX(x + 1, &nextX);
        // The position travels through the container's twips: within a small part of a pixel.
        const double pixel = std::abs(nextX - paperX);
        // The distance on the paper between two neighbouring pixels serves as the measure for the
        // tolerance. It must be above 0, or the allowance of a twentieth below would mean nothing.
        ASSERT_GT(pixel, 0);
        EXPECT_NEAR(window.MouseX, paperX, pixel / 20) << x;
        EXPECT_NEAR(window.MouseY, paperY, pixel / 20) << y;
    }
}

TEST_F(Designer, TheNavigationWindowHearsOfMovesToolsAndActionsWhileOpen) {
    const auto control = static_cast<platform::win::HWND>(window.pcView().controlWindow());
    // Four happenings in a fixed order: a move, a tool installed by a command, a tool installed
    // directly and a click. They match the four words expected further down, one for one.
    const auto act = [&] {
        platform::win::SendMessage(control, platform::win::WM_MOUSEMOVE, 0, platform::win::MAKELPARAM(50, 50));
        ExecuteCommand("VFDRAGSCROLL", 1);
        window.InstallTool(toolTrack);  // a click ends its action
        platform::win::SendMessage(control, platform::win::WM_LBUTTONDOWN, platform::win::MK_LBUTTON,
                                   platform::win::MAKELPARAM(60, 60));
        platform::win::SendMessage(control, platform::win::WM_LBUTTONUP, 0, platform::win::MAKELPARAM(60, 60));
    };
    // With no navigation window open this makes one. The graphic travels in SharedGraphic, which
    // the form reads while loading and which is empty again afterwards.
    window.OpenNavigationWindow(Graphic("Main").get());
    StubForm* navigation = Loaded("frmNavigate");
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->loadedWith, "Main");
    EXPECT_EQ(navigation->owner(), &window);
    EXPECT_FALSE(window.SharedGraphic);
    StubForm::log.clear();
    act();
    EXPECT_TRUE(StubForm::log.empty()) << "the flag is not set";

    // The stub does not raise this flag when it loads, so the test does. The silent pass before it
    // shows that the flag decides whether words are sent, not the mere presence of the form.
    window.NavigationOpen = true;
    act();
    EXPECT_EQ(StubForm::log,
              (std::vector<std::string>{"frmNavigate heard RefreshXY", "frmNavigate heard SetToolState",
                                        "frmNavigate heard SetToolState", "frmNavigate heard Refresh"}));
    // Open already: retargeted through its signal box, no second window.
    StubForm::log.clear();
    const std::size_t count = made.size();
    // The new target is again passed through SharedGraphic, with the word SETTARGET telling the
    // open window to fetch it.
    window.OpenNavigationWindow(Graphic("Overview").get());
    EXPECT_EQ(made.size(), count);
    EXPECT_EQ(StubForm::log, std::vector<std::string>{"frmNavigate heard SETTARGET"});
    EXPECT_FALSE(window.SharedGraphic);
}

TEST_F(Designer, SaveAsWritesTheTemplateWhereChosenAndSaveWritesItAgain) {
    const fs::path copy = platform::testing::testHome() / "copy.lpt";
    platform::ui::FileDialogAnswer chosen;
    chosen.cancelled = false;
    chosen.file = copy.string();
    // The answer is queued before the click, because the file dialog is asked for while the click
    // is being handled.
    platform::testing::scriptedPrompter().expectFileDialog(chosen);
    window.mnuFileSaveAs->click();
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(window.Caption(), "Sheetdesigner - copy.lpt");
    // With the copy deleted, a plain Save can bring it back only if the window has taken over the
    // new name. No file dialog is queued for it, as none should be needed.
    fs::remove(copy);
    window.mnuFileSave->click();
    EXPECT_TRUE(fs::exists(copy)) << "saved under its new name";
    // A cancelled dialog makes the save answer false.
    platform::testing::scriptedPrompter().expectFileDialog(platform::ui::FileDialogAnswer::cancel());
    EXPECT_FALSE(window.SaveTemplateAs());
    // A new template has no file yet: Save asks as Save As does.
    com::VARIANT_BOOL made = com::VARIANT_FALSE;
    const com::BStr none = com::BStr::from_utf8("");
    // An empty name asks for a blank template, which leaves the sheet without a file to be saved
    // to.
    ASSERT_EQ(Tpl()->New(none.get(), &made), com::S_OK);
    platform::testing::scriptedPrompter().expectFileDialog(platform::ui::FileDialogAnswer::cancel());
    EXPECT_FALSE(window.SaveTemplate());
    // Both cancels were consumed, which proves that SaveTemplate really asked and did not fail for
    // another reason.
    EXPECT_EQ(platform::testing::scriptedPrompter().pendingFileDialogs(), 0u);
}

TEST_F(Designer, TheSelectionAsTheDialogsReadIt) {
    Select({});
    EXPECT_EQ(SelectionCount(), 0);
    // A leftover is planted on purpose: the next call must clear SharedGraphic even though it
    // finds nothing to put there.
    window.SharedGraphic = Graphic("Title");
    EXPECT_FALSE(SingleSelectedGraphic());
    EXPECT_FALSE(window.SharedGraphic) << "emptied first";
    Select({"Main"});
    EXPECT_EQ(SelectionCount(), 1);
    // With exactly one graphic selected the call answers true and leaves that graphic in
    // SharedGraphic, where a dialog picks it up. With none or with two it answers false and leaves
    // it empty.
    ASSERT_TRUE(SingleSelectedGraphic());
    com::BStr name;
    window.SharedGraphic->get_Name(name.receive());
    EXPECT_EQ(name.utf8(), "Main");
    Select({"Main", "Bar"});
    EXPECT_EQ(SelectionCount(), 2);
    EXPECT_FALSE(SingleSelectedGraphic());
    EXPECT_FALSE(window.SharedGraphic);

    EXPECT_TRUE(GraphicNameExists("Overview"));
    EXPECT_FALSE(GraphicNameExists("Nowhere"));
    EXPECT_FALSE(GraphicNameExists(""));
}

TEST_F(Designer, PropertyDialogsAreChosenByClassIdAndReused) {
    struct Case {
        const char* graphic;
        const char* dialog;
    } cases[] = {{"Title", "frmTextProps"},         {"Surveyor", "frmMetaProps"}, {"Main", "frmViewProps"},
                 {"Bar", "frmScalebarProps"},       {"North", "frmNorthArrowProps"}};
    for (const Case& c : cases) {
        // Goes by the graphic's class id, not its name. The dialog is loaded while the graphic is
        // shared, then tagged, given the main window as owner and remembered in PropsDialog.
        ASSERT_TRUE(ShowGraphicProperties(Graphic(c.graphic).get())) << c.graphic;
        StubForm* dialog = Loaded(c.dialog);
        ASSERT_NE(dialog, nullptr) << c.dialog;
        EXPECT_EQ(dialog->loadedWith, c.graphic) << "the graphic shared while the dialog loads";
        // The tag "Props:" plus the graphic's name is the key by which an open dialog is found
        // again, so it must be unique to the graphic while the form's name need not be.
        EXPECT_EQ(dialog->Tag(), std::string("Props:") + c.graphic);
        EXPECT_TRUE(dialog->Visible());
        EXPECT_EQ(dialog->owner(), &window) << "floats above the main window";
        EXPECT_EQ(window.PropsDialog, dialog);
        EXPECT_FALSE(window.SharedGraphic) << "emptied afterwards";
    }
    EXPECT_EQ(PropertiesDialogName(cidPicture), "frmPictureProps");
    // Rectangles, lines and ellipses share the general dialog. The names are asked for directly
    // here, without opening anything.
    EXPECT_EQ(PropertiesDialogName(cidRect), "frmGeneralProps");
    EXPECT_EQ(PropertiesDialogName(cidLine), "frmGeneralProps");
    EXPECT_EQ(PropertiesDialogName(cidEllipse), "frmGeneralProps");

    // The open one is found by its tag and shown again, not made anew.
    const std::size_t count = made.size();
    StubForm* open = Loaded("frmViewProps");
    // Hiding keeps the form loaded, so the next request has to show this same one: `loads` stays
    // at 1 and `made` does not grow.
    open->Hide();
    ASSERT_TRUE(ShowGraphicProperties(Graphic("Main").get()));
    EXPECT_EQ(made.size(), count);
    EXPECT_EQ(open->loads, 1);
    EXPECT_TRUE(open->Visible());
    // Another view frame gets a dialog of its own.
    ASSERT_TRUE(ShowGraphicProperties(Graphic("Overview").get()));
    // Two forms named frmViewProps are now open, told apart by their tags alone.
    EXPECT_EQ(made.size(), count + 1);
    EXPECT_EQ(made.back()->Tag(), "Props:Overview");

    // The search also sets PropsDialog: to the dialog found, or to null on a miss. A failed search
    // therefore forgets the dialog found before it.
    EXPECT_TRUE(FindPropertiesDialog("Main"));
    EXPECT_EQ(window.PropsDialog, open);
    EXPECT_FALSE(FindPropertiesDialog("main")) << "the tag compares exactly";
    EXPECT_EQ(window.PropsDialog, nullptr);
    // Once unloaded, it is no longer found, and a new one is made.
    open->Unload();
    EXPECT_FALSE(FindPropertiesDialog("Main"));
    ASSERT_TRUE(ShowGraphicProperties(Graphic("Main").get()));
    // Two more than at `count`: one for Overview and this second one for Main.
    EXPECT_EQ(made.size(), count + 2);
}

TEST_F(Designer, EditPropertiesOpensTheOnlySelectedGraphicsDialog) {
    Select({"Main", "Bar"});
    // The menu works on a single selected graphic, so with two it must leave things as they are.
    window.mnuEditProperties->click();
    EXPECT_EQ(Loaded("frmViewProps"), nullptr) << "two selected: nothing opens";
    Select({"Main"});
    window.mnuEditProperties->click();
    ASSERT_NE(Loaded("frmViewProps"), nullptr);
    EXPECT_EQ(Loaded("frmViewProps")->loadedWith, "Main");
    EXPECT_FALSE(window.SharedGraphic);
}

TEST_F(Designer, ThePalettesOpenModalWithTheirModeAndCloseAgain) {
    struct Case {
        const char* command;
        const char* palette;
        std::int16_t mode;
    } cases[] = {{"LINESTYLE", "frmLinePalette", 0}, {"FILLSTYLE", "frmFillPalette", 0},
                 {"TEXTRGB", "frmColourPalette", 1}, {"LINERGB", "frmColourPalette", 2},
                 {"SHADOWRGB", "frmColourPalette", 3}, {"BACKRGB", "frmColourPalette", 4},
                 {"forergb", "frmColourPalette", 5}};
    for (const Case& c : cases) {
        // Put back to 0 so that the mode seen comes from this command and not from the row before
        // it. The line and fill palettes expect the 0 to be left alone.
        window.ColourMode = 0;
        std::string shown;
        std::int16_t mode = -1;
        bool modal = false;
        // Runs while the palette is up in its modal show. The findings are copied out here because
        // the form is unloaded once it closes, and hiding it is how the test closes it.
        forms::setModalShowHook([&](forms::Form& form) {
            shown = form.Name();
            mode = dynamic_cast<StubForm&>(form).modeSeen;
            modal = true;
            form.Hide();
        });
        // The row "forergb" shows that command words are taken in either case.
        EXPECT_TRUE(ExecuteCommand(c.command, 0)) << c.command;
        EXPECT_TRUE(modal) << c.command;
        EXPECT_EQ(shown, c.palette) << c.command;
        EXPECT_EQ(mode, c.mode) << c.command;
        EXPECT_EQ(Loaded(c.palette), nullptr) << "unloaded once closed";
    }
    // Mode 6: the dialog's value goes through the shared colour value.
    window.ColourValue = 0x00FF0000;
    forms::setModalShowHook([&](forms::Form&) {
        EXPECT_EQ(window.ColourMode, cmDialog);
        // Stands for the user's choice. The palette leaves its result in ColourValue, so the
        // caller sees 0x00FF0000 turn into 0x000000FF after the modal show returns.
        window.ColourValue = 0x000000FF;
        Loaded("frmColourPalette")->Hide();
    });
    ShowColourPicker(cmDialog);
    EXPECT_EQ(window.ColourValue, 0x000000FF);
    // The Format menu runs the same commands.
    std::string shown;
    // A new hook is needed, since the one above looks for the colour palette, which is not loaded
    // while the fill palette is up.
    forms::setModalShowHook([&](forms::Form& form) {
        shown = form.Name();
        form.Hide();
    });
    window.mnuFormatItems[1]->click();
    EXPECT_EQ(shown, "frmFillPalette");
    // An unknown word is answered with false, which lets a caller tell it from a command that ran.
    EXPECT_FALSE(ExecuteCommand("NOSUCHCOMMAND", 0));
}

TEST_F(Designer, CommandsInstallTheViewFrameToolsAndSignalWordsRunThem) {
    struct Case {
        const char* command;
        std::int32_t tool;
    } cases[] = {{"VFPICKUPCENTRE", toolVFPickupCentre}, {"VFPICKUPORG", toolVFPickupOrg},
                 {"VFPICKUPGRID", toolVFPickupGrid},     {"VFDRAGSCROLL", toolVFDragScroll},
                 {"VFZOOMMARQUEE", toolVFZoomMarquee},   {"VFMASKMARQUEE", toolVFMaskMarquee}};
    for (const Case& c : cases) {
        EXPECT_TRUE(ExecuteCommand(c.command, 1));
        EXPECT_EQ(Tool(), c.tool) << c.command;
    }
    // Setting the text raises the box's change event, and the word is carried out within it, so
    // the tool can be read on the next line.
    window.Signal().setText("RESETTOOL");
    EXPECT_EQ(Tool(), toolSelect);
    EXPECT_EQ(window.Signal().Text(), "") << "emptied after the word";

    // The word "ExecuteCommand" carries no arguments: the command and its flag are read from these
    // two fields, which must be filled before the word is set.
    window.CommandText = "VFDRAGSCROLL";
    window.CommandFlag = 1;
    window.Signal().setText("ExecuteCommand");
    EXPECT_EQ(Tool(), toolVFDragScroll);
    EXPECT_EQ(window.Signal().Text(), "");
    // "RESETTOOL" is a word of its own case; other words stay in the box.
    window.Signal().setText("resettool");
    // Still the tool of the step before, which shows that the lower-case word ran nothing.
    EXPECT_EQ(Tool(), toolVFDragScroll);
    EXPECT_EQ(window.Signal().Text(), "resettool");
}

TEST_F(Designer, TheBroadcastReachesEveryFormWithASignalBox) {
    // NewDesignerForm makes the form without loading it, so the test loads both itself, in the
    // order the log is expected to show.
    StubForm* a = dynamic_cast<StubForm*>(NewDesignerForm("frmTextProps"));
    StubForm* b = dynamic_cast<StubForm*>(NewDesignerForm("frmViewProps"));
    // A local object, unlike the forms made by the factories, so the test unloads it before it
    // goes out of scope and before TearDown walks the collection.
    NoSignalForm silent(window.module());
    a->Load();
    b->Load();
    silent.Load();
    // Both loads have written a line of their own, which would stand before the words heard.
    StubForm::log.clear();
    window.Broadcast("REFRESHTOOLBAR");
    EXPECT_EQ(StubForm::log, (std::vector<std::string>{"frmTextProps heard REFRESHTOOLBAR",
                                                       "frmViewProps heard REFRESHTOOLBAR"}));
    // This is no word the main window acts on, so it stays in the box.
    EXPECT_EQ(window.Signal().Text(), "REFRESHTOOLBAR") << "the main window hears it too";
    silent.Unload();
}

TEST_F(Designer, OwnersAndPlaces) {
    StubForm* dialog = dynamic_cast<StubForm*>(NewDesignerForm("frmGeneralProps"));
    dialog->Load();
    SetMainWindowOwner(*dialog);
    EXPECT_EQ(dialog->owner(), &window);
    dialog->Show();
    // Releasing hides the dialog and hands it to the main window's own owner, so it no longer
    // floats above the main window.
    ReleaseMainWindowOwner(*dialog);
    EXPECT_EQ(dialog->owner(), window.owner());
    EXPECT_FALSE(dialog->Visible());

    struct Case {
        double left, top, width, height;
    } overs[] = {{1500, 1200, 12000, 9000}, {0, 0, 2000, 1000}, {-3000, 600, 4500, 3300}};
    for (const Case& c : overs) {
        window.Move(c.left, c.top, c.width, c.height);
        // Half the difference of the sizes is added to the main window's corner. In the third case
        // that gives -3000 + (4500 - 3000) / 2 = -2250 and 600 + (3300 - 2000) / 2 = 1250. In the
        // second the main window is the smaller one and both come to -500: the result is not
        // pushed back onto the screen.
        CentreForm(*dialog, window);
        EXPECT_DOUBLE_EQ(dialog->Left(), c.left + (c.width - 3000) / 2);
        EXPECT_DOUBLE_EQ(dialog->Top(), c.top + (c.height - 2000) / 2);
    }
}

TEST_F(Designer, TheAreaPickerTicksTheFramesAreasAndWritesTheChosen) {
    auto server = com::make_object<ListingServer>();
    server->areas = "Roads;3;V|Ortho;5;R|TOPOLOGY;9;V";
    com::Ptr<IPlotGraphic> frame = Graphic("Main");
    const com::BStr chosen = com::BStr::from_utf8("5;9");
    // The frame starts with areas 5 and 9 chosen, so Ortho and TOPOLOGY must come up ticked and
    // Roads must not.
    frame->put_SelectedAreas(chosen.get());
    plot::frmAreaPicker picker(window.module());
    std::vector<std::string> listed;
    double left = 0, top = 0;
    forms::setModalShowHook([&](forms::Form&) {
        // The rows are read before the toggles below, since their text carries the tick.
        for (std::int16_t i = 0; i < picker.lstAreas().ListCount(); ++i) listed.push_back(picker.lstAreas().List(i));
        left = picker.Left(), top = picker.Top();
        picker.Toggle(0);  // Roads on
        picker.Toggle(2);  // TOPOLOGY off
        // Setting a button's value presses it, which ends the modal show.
        picker.cmdOK().setValue(true);
    });
    EXPECT_TRUE(picker.Popup(server.get(), frame.get(), 600, 450));
    EXPECT_EQ(listed, (std::vector<std::string>{"[ ] Roads", "[x] Ortho", "[x] TOPOLOGY"}));
    EXPECT_EQ(left, 600);
    EXPECT_EQ(top, 450);
    com::BStr areas;
    frame->get_SelectedAreas(areas.receive());
    // Roads (3) was ticked and TOPOLOGY (9) unticked, which leaves 3 and 5, written in the order
    // of the list.
    EXPECT_EQ(areas.utf8(), "3;5");
    EXPECT_FALSE(picker.loaded());

    // Cancel writes nothing, still answers true; near the screen's corner it moves back on.
    forms::setModalShowHook([&](forms::Form&) {
        left = picker.Left(), top = picker.Top();
        // Unticks Ortho, so the unchanged "3;5" below proves that Cancel drops the change.
        picker.Toggle(1);
        picker.cmdCancel().setValue(true);
    });
    const double right = forms::Screen().Width(), bottom = forms::Screen().Height();
    // Ten twips from the screen's far corner there is no room for the window, so it must shift
    // left and up until it fits.
    EXPECT_TRUE(picker.Popup(server.get(), frame.get(), right - 10, bottom - 10));
    EXPECT_LE(left + picker.Width(), right);
    EXPECT_LE(top + picker.Height(), bottom);
    frame->get_SelectedAreas(areas.receive());
    EXPECT_EQ(areas.utf8(), "3;5");
    // No server: an empty list.
    forms::setModalShowHook([&](forms::Form&) {
        listed.assign(1, std::to_string(picker.lstAreas().ListCount()));
        picker.Hide();
    });
    // The frame still has areas chosen, but with no server there are no rows to tick.
    EXPECT_TRUE(picker.Popup(nullptr, frame.get(), 0, 0));
    EXPECT_EQ(listed, std::vector<std::string>{"0"});
}

TEST_F(Designer, SystemAreasComeFromTheSharedServerLink) {
    auto server = com::make_object<ListingServer>();
    server->areas = "Roads;3;V|TOPOLOGY;9;V|X-D;4;R";
    // Adds a reference of its own for the window beside the one the test holds. This replaces the
    // link the main window took when it loaded.
    window.PlotServer = com::Ptr<IPlotServer>::retain_raw(server.get());
    std::string selected = "3";
    AddSystemAreas(selected);
    EXPECT_EQ(selected, "3;9;4");
    // With no areas listed the selection must come back as it went in, without a trailing
    // separator.
    server->areas.clear();
    selected = "3";
    AddSystemAreas(selected);
    EXPECT_EQ(selected, "3");
}

TEST_F(Designer, SettingsLiveInTheDesignersSectionOfItsFile) {
    EXPECT_EQ(ReadDesignerSetting("WarningDontShowAgain", "0"), "0") << "no file yet";
    WriteSetting("WarningDontShowAgain", "1");
    EXPECT_EQ(ReadDesignerSetting("WarningDontShowAgain", "0"), "1");
    // Read past the shell's routines, to pin down the file and the section that WriteSetting uses.
    EXPECT_EQ(platform::ini::readString("PLOTCFG.INI", "Sheetdesigner", "WarningDontShowAgain"), "1");
    EXPECT_EQ(ReadDesignerSetting("Other", "dflt"), "dflt") << "a missing key";
    EXPECT_EQ(ReadSetting("Elsewhere", "WarningDontShowAgain", "dflt", "PLOTCFG.INI"), "dflt")
        << "a missing section";
    const std::string longValue(3000, 'v');
    WriteSetting("Long", longValue);
    // Of the 3000 characters written, the first 2048 come back.
    EXPECT_EQ(ReadDesignerSetting("Long", ""), std::string(2048, 'v')) << "at most 2048 characters";
    // A write that cannot happen is passed over.
    WriteSetting("Bad=Key", "x");
    EXPECT_EQ(ReadDesignerSetting("Bad=Key", "none"), "none");
}

// A form with the list controls the dialogs keep their choices in.
class ListForm : public forms::Form {
public:
    explicit ListForm(forms::Module& module) : Form("frmLists", module) {}
    forms::ListBox* list = nullptr;
    forms::ComboBox* combo = nullptr;
    forms::TextBox* box = nullptr;
    forms::TextBox* off = nullptr;
    int clicks = 0;

protected:
    void createControls() override {
        list = &add<forms::ListBox>("lstItems");
        list->Move(120, 120, 2000, 1500);
        combo = &add<forms::ComboBox>("cmbItems", nullptr, std::int16_t{2});
        combo->Move(2400, 120, 2000, 315);
        box = &add<forms::TextBox>("txtValue");
        box->Move(120, 1800, 2000, 315);
        off = &add<forms::TextBox>("txtOff");
        off->Move(2400, 1800, 2000, 315);
        off->setEnabled(false);
        for (forms::ListControl* c : {static_cast<forms::ListControl*>(list), static_cast<forms::ListControl*>(combo)}) {
            // "Main View" stands at index 1 and again at 3, and the item data become 0, 1, 2, 1. A
            // search by text or by data therefore has two matches, and only the index tells which
            // was taken.
            for (const char* text : {"Document", "Main View", "Selection", "Main View"}) c->AddItem(text);
            for (std::int16_t i = 0; i < 4; ++i) c->setItemData(i, i == 3 ? 1 : i);
            // Counts clicks raised by the program's own selection, not just by a user.
            c->Click = [this] { ++clicks; };
        }
    }
};

TEST_F(Designer, ListsSelectTheFirstMatchAndBoxesTakeTheFocus) {
    // Local to the test, so it is unloaded at the end of the body, before it is destroyed.
    ListForm form(window.module());
    form.Load();
    form.Show();
    for (forms::ListControl* list :
         {static_cast<forms::ListControl*>(form.list), static_cast<forms::ListControl*>(form.combo)}) {
        form.clicks = 0;
        EXPECT_TRUE(SelectByItemData(*list, 1));
        EXPECT_EQ(list->ListIndex(), 1) << "the lowest index of two";
        EXPECT_EQ(form.clicks, 1) << "the list's click ran";
        // No item has data 7. A failed search must leave the earlier choice standing instead of
        // clearing it.
        EXPECT_FALSE(SelectByItemData(*list, 7));
        EXPECT_EQ(list->ListIndex(), 1) << "unchanged";
        EXPECT_TRUE(SelectByText(*list, "Selection"));
        EXPECT_EQ(list->ListIndex(), 2);
        EXPECT_FALSE(SelectByText(*list, "selection")) << "compared exactly";
        EXPECT_FALSE(SelectByText(*list, "Selection "));
        EXPECT_EQ(list->ListIndex(), 2);
        // By its members, as a hosted list is reached.
        EXPECT_TRUE(SelectByItemData(static_cast<forms::Object&>(*list), 0));
        EXPECT_EQ(list->ListIndex(), 0);
        EXPECT_TRUE(SelectByText(static_cast<forms::Object&>(*list), "Main View"));
        EXPECT_EQ(list->ListIndex(), 1);
        EXPECT_FALSE(SelectByText(static_cast<forms::Object&>(*list), "None"));
    }

    form.box->setText("1250");
    SelectFieldText(*form.box);
    EXPECT_EQ(form.box->SelStart(), 0);
    // The whole text "1250" is marked, from 0 for 4 characters, so that typing replaces it.
    EXPECT_EQ(form.box->SelLength(), 4);
    // A disabled box is passed over without an error; so is a hidden one.
    SelectFieldText(*form.off);
    FocusControl(*form.off);
    // Hidden after its selection was checked, to try the second reason a control cannot take the
    // focus.
    form.box->setVisible(false);
    SelectFieldText(*form.box);
    FocusControl(*form.box);
    FocusControl(*form.list);
    form.Unload();
}

constexpr const char* kUnderXvfb = "SHEETDESIGNER_UNDER_XVFB";

// The designer's window and the dialog floating above it, as they stand on the screen.
QImage Screen(forms::Form& main, forms::Form& dialog) {
    // About 300 ms in which events are handled, so that pending moves and paints reach the windows
    // before they are grabbed.
    for (int n = 0; n < 30; ++n) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    const QImage back = platform::testing::grabTopLevel(main.widget());
    const QImage front = platform::testing::grabTopLevel(dialog.widget());
    // The dialog's corner counted from the main window's. It is negative where the dialog sticks
    // out to the left or above.
    const QPoint at = dialog.widget()->geometry().topLeft() - main.widget()->geometry().topLeft();
    // The smallest rectangle around both windows. A dialog 50 pixels further left than the main
    // window gives a left edge of -50. Subtracting that when drawing puts the dialog at 0 and the
    // main window at 50.
    const QRect all = QRect(QPoint(0, 0), back.size()).united(QRect(at, front.size()));
    QImage screen(all.size(), QImage::Format_RGB32);
    // Grey shows where neither window covers the rectangle, so these parts of the picture do not
    // vary.
    screen.fill(QColor(128, 128, 128));
    QPainter painter(&screen);
    // The main window goes first, so that the dialog covers it as it does on the screen.
    painter.drawImage(-all.topLeft(), back);
    painter.drawImage(at - all.topLeft(), front);
    return screen;
}

TEST_F(Designer, ItsWindowWithASelectedViewFramesDialogEqualsTheGolden) {
    if (!std::getenv(kUnderXvfb)) GTEST_SKIP() << "run under Xvfb by ItsWindowUnderXvfbEqualsTheGolden";
    // Replaces the stub that SetUp registered under this name with the real dialog. From here on
    // Loaded would answer null for it, so the test goes through PropsDialog.
    plot::frmViewProps::Register();
    Select({"Main"});
    window.mnuEditProperties->click();
    ASSERT_NE(window.PropsDialog, nullptr);
    EXPECT_EQ(window.PropsDialog->Name(), "frmViewProps");
    EXPECT_EQ(window.PropsDialog->Tag(), "Props:Main");
    // The view has to finish drawing the sheet first, or the picture would depend on timing.
    window.WaitForPaint();
    EXPECT_TRUE(platform::testing::matchesGolden(Screen(window, *window.PropsDialog), "plot-sheetdesigner-viewprops"));
}

TEST(DesignerProgram, ItsWindowUnderXvfbEqualsTheGolden) {
    // The string names the fixture and the test above, so renaming either means changing it here
    // too.
    plot_testing::ExpectPassesUnderXvfb(kUnderXvfb, "Designer.ItsWindowWithASelectedViewFramesDialogEqualsTheGolden", "designer");
}

}  // namespace shell_test
