// The designer's page and grid set-up dialogs over the real plot control: opened modal by the
// main window's File menu, their lists, the values shown, validation in order with the focus
// on the offending box, the writes in order (read through recorders in front of the page and
// the grid), keys and clicks into them, and their goldens under Xvfb.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pagecomposer/PCLIB.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmGridSetup.h"
#include "plot/frmMainView.h"
#include "plot/frmPageSetup.h"
#include "plot/tests/plot_testing.h"
#include "plot/tests/recording_frame.h"

namespace page_setup_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;
using plot::frmGridSetup;
using plot::frmPageSetup;
using plot_testing::Writes;

// The tests hand these texts to the scripted prompter and compare them with the box it recorded,
// so they must match the dialogs' wording exactly. Left and right margins use the width text, top
// and bottom the height text.
constexpr const char* kWidthMessage = "Paper width must be between 100 and 1500mm";
constexpr const char* kHeightMessage = "Paper height must be between 100 and 1500mm";
constexpr const char* kWidthMargin = "Margin must be between 0 and page width";
constexpr const char* kHeightMargin = "Margin must be between 0 and page height";
constexpr const char* kIntervalMessage = "Interval must be between 1 and 100 mm";
constexpr const char* kMajorMessage = "Major line interval must be between 0 (suppressed) and 100";

// Sends only the press, with no release. sendEvent delivers synchronously, so whatever the key
// causes, such as an unload, has already happened when this returns.
void Key(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// A left click in the middle of the widget.
void Click(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The button state differs between the two events: the press reports the left button as down,
    // while the release names it as the cause and reports no button still held, as Qt does for
    // real mouse input.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Gives each test a main window in design mode with a template open, and the template's own page
// and grid. Dialogs opened through OpenPage and OpenGrid write through a recorder that passes the
// calls on, so a test can check both the order of the writes and the values that reached the real
// object.
class SetupDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        // NewDesignerForm makes the dialogs by form name, so both are registered before any test
        // asks for one.
        frmPageSetup::Register();
        frmGridSetup::Register();
        main.Mode = vmDesign;
        main.Title = "Sheetdesigner";
        main.Load();
        ASSERT_TRUE(main.pcView().object());
        // A known position and size for the centring checks: 1500 + 12000 / 2 and 1200 + 9000 / 2
        // put the centre near 7500, 5700.
        main.Move(1500, 1200, 12000, 9000);
        main.Show();
        ASSERT_TRUE(main.OpenTemplate((fs::path(PLOT_TESTDATA) / "spool.lpt").string()));
        ASSERT_EQ(main.Template()->get_Page(page.put()), com::S_OK);
        ASSERT_EQ(main.Template()->get_Grid(grid.put()), com::S_OK);
        // A4 portrait with margins of its own.
        page->put_PaperType(9);
        page->put_IsPortrait(com::VARIANT_TRUE);
        // The four margins all differ, so two boxes or two writes mixed up would show. The
        // fraction checks that decimals survive.
        page->put_LeftMargin(12.5);
        page->put_TopMargin(15);
        page->put_RightMargin(10);
        page->put_BottomMargin(20);
    }
    // Runs even when an assertion in SetUp failed, so it can't assume that the main window was
    // loaded or that a dialog exists.
    void TearDown() override {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        // Counts down so that a form leaving the collection on unload doesn't shift the ones still
        // to be visited. The main window is passed over here and unloaded last, after the dialogs
        // it owns.
        for (std::int16_t i = loaded.Count(); i-- > 0;)
            if (&loaded.Item(i) != &main) loaded.Item(i).Unload();
        if (main.loaded()) main.Unload();
    }

    // A dialog loaded and shown modeless for a page or grid behind a recorder.
    frmPageSetup& OpenPage() {
        pageDialog = dynamic_cast<frmPageSetup*>(plot::SHELL_MODULE::NewDesignerForm(frmPageSetup::kFormName));
        EXPECT_TRUE(pageDialog);
        pageDialog->Load();
        // The Ptr made here is a temporary that ends with this statement, so from then on the
        // recorder lives by the reference the dialog holds.
        pageDialog->Target(com::make_object<plot_testing::RecordingPage>(page, writes).get());
        pageDialog->Show();
        // Drops whatever was recorded during opening, so that a test sees only the writes made
        // after this point.
        writes.clear();
        return *pageDialog;
    }
    frmGridSetup& OpenGrid() {
        gridDialog = dynamic_cast<frmGridSetup*>(plot::SHELL_MODULE::NewDesignerForm(frmGridSetup::kFormName));
        EXPECT_TRUE(gridDialog);
        gridDialog->Load();
        // As with the page, the dialog gets a recorder in front of the real grid, and its
        // reference keeps the recorder alive.
        gridDialog->Target(com::make_object<plot_testing::RecordingGrid>(grid, writes).get());
        gridDialog->Show();
        writes.clear();
        return *gridDialog;
    }
    // Read from the page itself, not from the dialog or the recorder, so a match shows that the
    // write got through.
    double Width() {
        double w = 0;
        page->get_PaperWidth(&w);
        return w;
    }
    double Height() {
        double h = 0;
        page->get_PaperHeight(&h);
        return h;
    }
    std::int16_t PaperType() {
        std::int16_t type = 0;
        page->get_PaperType(&type);
        return type;
    }
    bool Portrait() {
        com::VARIANT_BOOL portrait = 0;
        page->get_IsPortrait(&portrait);
        // VARIANT_TRUE is -1, not 1, so the test is against zero.
        return portrait != 0;
    }
    static std::vector<std::string> Entries(forms::ListControl& list) {
        std::vector<std::string> out;
        for (std::int16_t i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
        return out;
    }
    // The list entry of that text chosen as the user chooses it.
    static void Choose(forms::ComboBox& list, const std::string& text) {
        // Takes the first entry with that text and goes through setListIndex, so the dialog reacts
        // to the change. The return leaves the function at the match, and the failure below is
        // reached only when nothing matched.
        for (std::int16_t i = 0; i < list.ListCount(); ++i)
            if (list.List(i) == text) return list.setListIndex(i);
        ADD_FAILURE() << "no entry " << text;
    }
    // The last message box: its text and its buttons and icon as a style.
    static std::pair<std::string, unsigned> LastBox() {
        const auto& boxes = platform::testing::scriptedPrompter().boxes();
        // With no box shown yet this gives an empty text and style 0, so a comparison fails
        // cleanly instead of reading the back of an empty list.
        if (boxes.empty()) return {"", 0};
        return {boxes.back().text,
                static_cast<unsigned>(boxes.back().buttons) | static_cast<unsigned>(boxes.back().icon)};
    }

    // Declared first and so destroyed last, after the page and grid pointers taken from its
    // template are released.
    plot::frmMainView main{forms::ThisModule()};
    com::Ptr<IPlotPage> page;
    com::Ptr<IPlotGrid> grid;
    // The recorders append to this very list, so it must outlive them. TearDown unloads the
    // dialogs while it still exists.
    Writes writes;
    // Not owning: each pointer is the dialog most recently opened by its Open method and is
    // overwritten by the next call.
    frmPageSetup* pageDialog = nullptr;
    frmGridSetup* gridDialog = nullptr;
};

// ---- the main window's commands ----

TEST_F(SetupDialogs, PageSetupOpensModalCentredAndEnterWritesWhileEscCloses) {
    ASSERT_TRUE(main.mnuFilePageSetup);
    bool shown = false;
    // The hook is called with the form when it is shown modal, so all the checks inside run during
    // the menu click below. A failed ASSERT in it leaves only the lambda, not the test.
    const auto previous = forms::setModalShowHook([&](forms::Form& form) {
        shown = true;
        auto* d = dynamic_cast<frmPageSetup*>(&form);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Caption(), "Page Setup");
        EXPECT_EQ(d->owner(), &main);
        // Compares centres rather than corners, because the dialog and the main window differ in
        // size. The tolerance of 15 absorbs rounding.
        EXPECT_NEAR(d->Left() + d->Width() / 2, main.Left() + main.Width() / 2, 15);
        EXPECT_NEAR(d->Top() + d->Height() / 2, main.Top() + main.Height() / 2, 15);
        EXPECT_TRUE(d->Page()) << "the page is its target";
        EXPECT_EQ(d->cmbPaper().Text(), "A4");
        d->txtMarginLeft().setText("30");
        d->txtMarginLeft().SetFocus();
        // The key goes to the text box that has the focus, not to the button, so this checks that
        // Enter reaches OK from within a box.
        Key(d->txtMarginLeft().widget(), Qt::Key_Return);
        EXPECT_TRUE(d->loaded()) << "OK leaves the dialog open";
        Key(d->txtMarginLeft().widget(), Qt::Key_Escape);
        EXPECT_FALSE(d->loaded());
    });
    main.mnuFilePageSetup->click();
    // The hook holds references to this test's locals, so the previous one must be back in place
    // before the test ends.
    forms::setModalShowHook(previous);
    EXPECT_TRUE(shown);
    // The margin started at 12.5, so 30 can only have come from the Enter key's OK.
    double left = 0;
    page->get_LeftMargin(&left);
    EXPECT_EQ(left, 30) << "Cancel keeps what OK wrote";
}

TEST_F(SetupDialogs, GridSetupOpensModalAndOnlyItsCancelButtonClosesIt) {
    ASSERT_TRUE(main.mnuFileGridSetup);
    bool shown = false;
    const auto previous = forms::setModalShowHook([&](forms::Form& form) {
        // Set before any assertion, so the check after the click tells a dialog that never opened
        // from one that failed a check.
        shown = true;
        auto* d = dynamic_cast<frmGridSetup*>(&form);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Caption(), "Grid Setup");
        EXPECT_EQ(d->owner(), &main);
        EXPECT_NEAR(d->Left() + d->Width() / 2, main.Left() + main.Width() / 2, 15);
        EXPECT_THROW(d->Signal(), std::exception) << "this form has no signal box";
        d->txtInterval().setText("7.5");
        d->txtInterval().SetFocus();
        // Enter writes 7.5 and leaves the form open, then Esc must leave it open as well. Only the
        // click on Cancel further down unloads it.
        Key(d->txtInterval().widget(), Qt::Key_Return);
        Key(d->txtInterval().widget(), Qt::Key_Escape);
        EXPECT_TRUE(d->loaded()) << "Esc is not bound to Cancel";
        Click(d->cmdCancel().widget());
        EXPECT_FALSE(d->loaded());
        // The form object is still readable after its unload, which is why its state can be
        // checked here.
        EXPECT_FALSE(d->Grid()) << "unloading drops the grid";
    });
    main.mnuFileGridSetup->click();
    forms::setModalShowHook(previous);
    EXPECT_TRUE(shown);
    double interval = 0;
    // Read from the real grid after the dialog has gone, so it proves that Enter wrote the value
    // and Cancel didn't take it back.
    grid->get_Interval(&interval);
    EXPECT_EQ(interval, 7.5);
}

// ---- the page dialog ----

TEST_F(SetupDialogs, PaperListIsTheStandardTableThenCustomEachTaggedWithItsCode) {
    frmPageSetup& d = OpenPage();
    com::BStr table;
    page->get_StandardPaperSizes(table.receive());
    std::vector<std::string> names;
    std::vector<std::int32_t> codes;
    std::string text = table.utf8();
    // NextToken takes the token off the front of the string it is given, so the loop ends when the
    // table is used up. Each entry is split at the colon for its name, then at the equals sign for
    // its code: the first gives Letter and 1. What follows the equals sign is not used.
    while (!text.empty()) {
        std::string entry = plot::SHELL_MODULE::NextToken(text, "|");
        names.push_back(plot::SHELL_MODULE::NextToken(entry, ":"));
        codes.push_back(std::stoi(plot::SHELL_MODULE::NextToken(entry, "=")));
    }
    // The dialog adds this entry itself, after the table. Its code 256 is also what the page
    // reports as its paper type once it has been given an extent.
    names.push_back("Custom");
    codes.push_back(256);
    EXPECT_EQ(Entries(d.cmbPaper()), names);
    for (std::int16_t i = 0; i < d.cmbPaper().ListCount(); ++i) EXPECT_EQ(d.cmbPaper().ItemData(i), codes[i]) << i;
    // Fixed values that don't depend on the parsing above, so an error shared by the table and the
    // loop would still be noticed.
    EXPECT_EQ(d.cmbPaper().List(0), "Letter");
    EXPECT_EQ(d.cmbPaper().ItemData(0), 1);
    EXPECT_EQ(d.cmbPaper().Style(), 2);
}

TEST_F(SetupDialogs, PageValuesShowForStandardCustomAndUnknownPaper) {
    struct Case {
        const char* name;
        // Runs after the page is reset to A4 portrait and before the dialog opens, because the
        // dialog takes its values on opening.
        std::function<void()> arrange;
        const char* paper;  // the entry selected, "" none
        const char* width;
        const char* height;
        // For custom paper this follows the extent: 500 x 700.25 shows as portrait and 700 x 500
        // as landscape, although the loop set the page to portrait before both.
        bool portrait;
        bool enabled;
    } cases[] = {
        {"A4 portrait", [] {}, "A4", "210", "297", true, false},
        {"A4 landscape", [&] { page->put_IsPortrait(com::VARIANT_FALSE); }, "A4", "297", "210", false, false},
        {"Letter", [&] { page->put_PaperType(1); }, "Letter", "215.9", "279.4", true, false},
        {"custom", [&] { page->SetPaperExtent(500, 700.25); }, "Custom", "500", "700.25", true, true},
        {"custom landscape", [&] { page->SetPaperExtent(700, 500); }, "Custom", "700", "500", false, true},
        // Paper 24 has no size: the table leaves it out.
        {"unknown code", [&] { page->SetPaperExtent(0, 0); }, "", "", "", true, true},
    };
    for (const Case& c : cases) {
        // Resets paper and orientation so that the cases don't depend on each other. The margins
        // are not reset here.
        page->put_PaperType(9);
        page->put_IsPortrait(com::VARIANT_TRUE);
        c.arrange();
        frmPageSetup& d = OpenPage();
        EXPECT_EQ(d.cmbPaper().Text(), c.paper) << c.name;
        EXPECT_EQ(d.cmbPaper().ListIndex() >= 0, *c.paper != 0) << c.name;
        EXPECT_EQ(d.txtWidth().Text(), c.width) << c.name;
        EXPECT_EQ(d.txtHeight().Text(), c.height) << c.name;
        EXPECT_EQ(d.optPortrait().Value(), c.portrait) << c.name;
        EXPECT_EQ(d.optLandscape().Value(), !c.portrait) << c.name;
        EXPECT_EQ(d.txtWidth().Enabled(), c.enabled) << c.name;
        EXPECT_EQ(d.txtHeight().Enabled(), c.enabled) << c.name;
        // Only the case without a paper entry expects 0 here. The custom cases are enabled too,
        // but they have an entry and keep 12.5.
        EXPECT_EQ(d.txtMarginLeft().Text(), c.enabled && !*c.paper ? "0" : "12.5") << c.name;
        if (*c.paper) {
            EXPECT_EQ(d.txtMarginTop().Text(), "15") << c.name;
            EXPECT_EQ(d.txtMarginRight().Text(), "10") << c.name;
            EXPECT_EQ(d.txtMarginBottom().Text(), "20") << c.name;
        } else {
            // OK without a paper entry writes nothing and says nothing.
            d.txtWidth().setText("300");
            // 300 x 300 lies within the allowed range, so the empty write list below comes from
            // the missing paper entry and not from a failed size check.
            d.txtHeight().setText("300");
            d.cmdOK().Click.raise(-1);
            EXPECT_TRUE(writes.empty()) << c.name;
            EXPECT_TRUE(d.loaded()) << c.name;
        }
        d.Unload();
    }
}

TEST_F(SetupDialogs, LandscapeForA4WritesTheCodeAndOrientationNotAnExtent) {
    frmPageSetup& d = OpenPage();
    // Goes through the widget with real mouse events. The swap turns the boxes from 210 x 297 into
    // 297 x 210.
    Click(d.optLandscape().widget());
    EXPECT_TRUE(d.optLandscape().Value());
    EXPECT_EQ(d.txtWidth().Text(), "297");
    EXPECT_EQ(d.txtHeight().Text(), "210");
    // A click on the option already chosen swaps nothing.
    Click(d.optLandscape().widget());
    EXPECT_EQ(d.txtWidth().Text(), "297");
    d.cmdOK().Click.raise(-1);
    // A standard paper is written as code, then orientation, then margins in the order left, top,
    // right, bottom. SetPaperExtent must not appear, as it would turn the page into custom paper.
    EXPECT_EQ(writes, (Writes{"put_PaperType 9", "put_IsPortrait 0", "put_LeftMargin 12.5", "put_TopMargin 15",
                              "put_RightMargin 10", "put_BottomMargin 20"}));
    EXPECT_EQ(PaperType(), 9);
    EXPECT_FALSE(Portrait());
    EXPECT_EQ(Width(), 297);
    EXPECT_EQ(Height(), 210);
    // Another standard paper shows its size turned to the chosen orientation.
    Choose(d.cmbPaper(), "A3");
    // A3 is 297 x 420 upright, so with landscape still chosen it shows as 420 x 297.
    EXPECT_EQ(d.txtWidth().Text(), "420");
    EXPECT_EQ(d.txtHeight().Text(), "297");
    EXPECT_FALSE(d.txtWidth().Enabled());
    // Back to portrait swaps the boxes again.
    Click(d.optPortrait().widget());
    EXPECT_EQ(d.txtWidth().Text(), "297");
    EXPECT_EQ(d.txtHeight().Text(), "420");
}

TEST_F(SetupDialogs, CustomShowsThePagesExtentAndWritesItLeavingTheOrientation) {
    frmPageSetup& d = OpenPage();
    Choose(d.cmbPaper(), "Custom");
    EXPECT_TRUE(d.txtWidth().Enabled());
    EXPECT_TRUE(d.txtHeight().Enabled());
    // Choosing Custom keeps the page's present size as the starting point and only opens the boxes
    // for editing.
    EXPECT_EQ(d.txtWidth().Text(), "210");
    EXPECT_EQ(d.txtHeight().Text(), "297");
    // The orientation swaps custom boxes too.
    d.optLandscape().setValue(true);
    // Setting the option in code swaps the boxes just as a click does.
    EXPECT_EQ(d.txtWidth().Text(), "297");
    EXPECT_EQ(d.txtHeight().Text(), "210");
    d.txtWidth().setText("640.5");
    d.txtHeight().setText("480");
    d.cmdOK().Click.raise(-1);
    // Custom paper is written as one extent call followed by the margins. Neither put_PaperType
    // nor put_IsPortrait appears, although landscape was chosen in the dialog.
    EXPECT_EQ(writes, (Writes{"SetPaperExtent 640.5 480", "put_LeftMargin 12.5", "put_TopMargin 15",
                              "put_RightMargin 10", "put_BottomMargin 20"}));
    EXPECT_EQ(PaperType(), 256);
    EXPECT_EQ(Width(), 640.5);
    EXPECT_TRUE(d.loaded());
    EXPECT_TRUE(d.Visible());
}

TEST_F(SetupDialogs, PageValidationStopsAtTheFirstBadBoxInOrder) {
    frmPageSetup& d = OpenPage();
    Choose(d.cmbPaper(), "Custom");
    // Each case puts one text into one box while the others hold good values, so the message can
    // only come from that box. The limits themselves pass: 100 and 1500 for the size, 300 and 400
    // for the margins. A number followed by text, such as 150mm, counts as its number.
    struct Case {
        forms::TextBox* box;
        const char* text;
        const char* message;  // "" passes
    } cases[] = {
        {&d.txtWidth(), "", kWidthMessage},
        {&d.txtWidth(), "wide", kWidthMessage},
        {&d.txtWidth(), "150mm", ""},
        {&d.txtWidth(), "100", ""},
        {&d.txtWidth(), "1500", ""},
        {&d.txtWidth(), "99.9", kWidthMessage},
        {&d.txtWidth(), "1500.1", kWidthMessage},
        {&d.txtHeight(), "100", ""},
        {&d.txtHeight(), "99.9", kHeightMessage},
        {&d.txtHeight(), "1500.1", kHeightMessage},
        // Each margin against the whole extent (300 x 400), opposite margins not summed.
        {&d.txtMarginLeft(), "300", ""},
        {&d.txtMarginLeft(), "-0.1", kWidthMargin},
        {&d.txtMarginLeft(), "300.5", kWidthMargin},
        {&d.txtMarginRight(), "300", ""},
        {&d.txtMarginRight(), "-0.1", kWidthMargin},
        {&d.txtMarginTop(), "400", ""},
        {&d.txtMarginTop(), "-0.1", kHeightMargin},
        {&d.txtMarginTop(), "400.5", kHeightMargin},
        {&d.txtMarginBottom(), "400", ""},
        {&d.txtMarginBottom(), "-0.1", kHeightMargin},
    };
    for (const Case& c : cases) {
        // Every box is filled again for each case, because a rejected text stays in its box and
        // would stop the next case too.
        d.txtWidth().setText("300");
        d.txtHeight().setText("400");
        for (forms::TextBox* margin : {&d.txtMarginLeft(), &d.txtMarginRight(), &d.txtMarginTop(), &d.txtMarginBottom()})
            margin->setText("50");
        c.box->setText(c.text);
        writes.clear();
        // Only failing cases script an answer; a passing case is expected to show no box.
        if (*c.message) platform::testing::scriptedPrompter().expect(2, c.message);
        EXPECT_EQ(d.ApplyPageValues(), !*c.message) << c.text;
        EXPECT_TRUE(d.loaded());
        if (*c.message) {
            EXPECT_TRUE(writes.empty()) << c.text;
            EXPECT_EQ(LastBox(), std::make_pair(std::string(c.message), 1u | 48u)) << c.text;
            // The rejected text is selected in full, ready to be typed over. For the empty text
            // that is a length of 0.
            EXPECT_EQ(c.box->SelLength(), static_cast<std::int32_t>(std::string(c.text).size())) << c.text;
        } else {
            // One extent and four margins. Custom stays chosen throughout the loop, so the first
            // write is the extent; rfind with position 0 tests for a prefix.
            ASSERT_EQ(writes.size(), 5u) << c.text;
            EXPECT_EQ(writes[0].rfind("SetPaperExtent ", 0), 0u) << c.text;
        }
    }
    // Width before height before the margins.
    d.txtWidth().setText("1");
    d.txtHeight().setText("1");
    d.txtMarginLeft().setText("-1");
    platform::testing::scriptedPrompter().expect(1, kWidthMessage);
    EXPECT_FALSE(d.ApplyPageValues());
    d.txtWidth().setText("300");
    platform::testing::scriptedPrompter().expect(1, kHeightMessage);
    EXPECT_FALSE(d.ApplyPageValues());
}

// ---- the grid dialog ----

TEST_F(SetupDialogs, GridValuesShowInTheStyleListsAndBoxes) {
    // The minor and major styles differ, so lists wired to the wrong property would show.
    grid->put_Interval(2.5);
    grid->put_MajorCount(4);
    grid->put_Style(glsDotted);
    grid->put_MajorStyle(glsPoint);
    grid->put_Colour(0x00FF00);
    frmGridSetup& d = OpenGrid();
    const std::vector<std::string> styles{"Hidden", "Solid", "Heavy", "Dotted", "Points"};
    EXPECT_EQ(Entries(d.cmbMinor()), styles);
    EXPECT_EQ(Entries(d.cmbMajor()), styles);
    for (std::int16_t i = 0; i < 5; ++i) {
        // The tag equals the position, so in these lists the index chosen is also the style code
        // written to the grid.
        EXPECT_EQ(d.cmbMinor().ItemData(i), i);
        EXPECT_EQ(d.cmbMajor().ItemData(i), i);
    }
    EXPECT_EQ(d.txtInterval().Text(), "2.5");
    EXPECT_EQ(d.txtMajor().Text(), "4");
    EXPECT_EQ(d.cmbMinor().Text(), "Dotted");
    EXPECT_EQ(d.cmbMajor().Text(), "Points");
    EXPECT_EQ(d.lblColour().BackColor(), 0x00FF00);
    // Up to 15 significant digits.
    grid->put_Interval(10.0 / 3);
    d.Unload();
    // Opening again is what picks up the new interval. 10 / 3 is shown as one 3 before the point
    // and fourteen after it.
    EXPECT_EQ(OpenGrid().txtInterval().Text(), "3.33333333333333");
}

TEST_F(SetupDialogs, GridValidationAndWritesInOrder) {
    frmGridSetup& d = OpenGrid();
    // The major count is rounded to a whole number, with halves going to the even neighbour: 2.5
    // is written as 2 and 3.5 as 4. The range check looks at the number before rounding: 100.5 is
    // refused although it would round to 100.
    struct Case {
        forms::TextBox* box;
        const char* text;
        const char* message;  // "" passes
        const char* major;    // the MajorCount written when it passes
    } cases[] = {
        {&d.txtInterval(), "1", "", "put_MajorCount 4"},
        {&d.txtInterval(), "100", "", "put_MajorCount 4"},
        {&d.txtInterval(), "0.5", kIntervalMessage, ""},
        {&d.txtInterval(), "100.5", kIntervalMessage, ""},
        {&d.txtInterval(), "", kIntervalMessage, ""},
        {&d.txtMajor(), "0", "", "put_MajorCount 0"},
        {&d.txtMajor(), "2.5", "", "put_MajorCount 2"},
        {&d.txtMajor(), "3.5", "", "put_MajorCount 4"},
        {&d.txtMajor(), "100", "", "put_MajorCount 100"},
        {&d.txtMajor(), "-1", kMajorMessage, ""},
        {&d.txtMajor(), "100.5", kMajorMessage, ""},
    };
    for (const Case& c : cases) {
        // Both boxes go back to good values, since a refused text would otherwise carry over into
        // the next case.
        d.txtInterval().setText("12.5");
        d.txtMajor().setText("4");
        c.box->setText(c.text);
        writes.clear();
        if (*c.message) platform::testing::scriptedPrompter().expect(1, c.message);
        EXPECT_EQ(d.ApplyGridValues(), !*c.message) << c.text;
        if (*c.message) {
            EXPECT_TRUE(writes.empty()) << c.text;
            // The grid dialog's box has style 1 | 64, where the page dialog's has 1 | 48.
            EXPECT_EQ(LastBox(), std::make_pair(std::string(c.message), 1u | 64u)) << c.text;
            EXPECT_EQ(c.box->SelLength(), static_cast<std::int32_t>(std::string(c.text).size())) << c.text;
        } else {
            ASSERT_EQ(writes.size(), 5u) << c.text;
            // The interval is written first, so the major count is at index 1. Both style lists
            // have a selection here, which makes five writes in all.
            EXPECT_EQ(writes[1], c.major) << c.text;
        }
    }
    // Interval before major.
    d.txtInterval().setText("0");
    d.txtMajor().setText("-1");
    platform::testing::scriptedPrompter().expect(1, kIntervalMessage);
    EXPECT_FALSE(d.ApplyGridValues());

    d.txtInterval().setText("12.5");
    d.txtMajor().setText("4");
    d.cmbMinor().setListIndex(3);
    d.cmbMajor().setListIndex(2);
    d.lblColour().setBackColor(0x0000FF);
    writes.clear();
    d.cmdOK().Click.raise(-1);
    // The minor list goes to put_Style and the major list to put_MajorStyle, with the major one
    // written first. The colour is recorded in decimal: 0x0000FF is 255.
    EXPECT_EQ(writes, (Writes{"put_Interval 12.5", "put_MajorCount 4", "put_MajorStyle 2", "put_Style 3",
                              "put_Colour 255"}));
    EXPECT_TRUE(d.loaded()) << "OK leaves the dialog open";
    // A list without a selection leaves its style.
    d.cmbMinor().setListIndex(-1);
    // With index -1 in the minor list put_Style drops out, and the other four writes keep their
    // order.
    writes.clear();
    ASSERT_TRUE(d.ApplyGridValues());
    EXPECT_EQ(writes, (Writes{"put_Interval 12.5", "put_MajorCount 4", "put_MajorStyle 2", "put_Colour 255"}));
}

TEST_F(SetupDialogs, TheSwatchTakesThePickOfTheColourPaletteInTheDialogMode) {
    // The swatch opens the palette by this name, so a plain form is registered under it if there
    // is none. The check avoids registering it twice in one process.
    if (!plot::SHELL_MODULE::IsDesignerFormRegistered("frmColourPalette"))
        plot::SHELL_MODULE::RegisterDesignerForm("frmColourPalette", [](forms::Module& module) {
            return std::make_unique<forms::Form>("frmColourPalette", module);
        });
    grid->put_Colour(0x123456);
    frmGridSetup& d = OpenGrid();
    std::vector<std::int32_t> started;
    bool pick = true;
    // Plays the palette's part: the dialog hands over the starting colour in the main window's
    // ColourValue, and a pick is a new value left there before the form hides.
    const auto previous = forms::setModalShowHook([&](forms::Form& shown) {
        EXPECT_EQ(shown.Name(), "frmColourPalette");
        EXPECT_EQ(main.ColourMode, plot::SHELL_MODULE::cmDialog);
        started.push_back(main.ColourValue);
        if (pick) main.ColourValue = 0x0000FF;
        shown.Hide();
    });
    d.lblColour().Click.raise(-1);
    EXPECT_EQ(d.lblColour().BackColor(), 0x0000FF);
    // Closed without a pick: the swatch keeps its colour.
    pick = false;
    d.lblColour().Click.raise(-1);
    forms::setModalShowHook(previous);
    // The second opening starts from the colour just picked and now on the swatch, not from the
    // grid's 0x123456, which is still unchanged.
    EXPECT_EQ(started, (std::vector<std::int32_t>{0x123456, 0x0000FF}));
    EXPECT_EQ(d.lblColour().BackColor(), 0x0000FF);
    EXPECT_TRUE(writes.empty()) << "the grid is written only by OK";
}

// ---- the goldens, under Xvfb ----

constexpr const char* kUnderXvfb = "PAGE_SETUP_UNDER_XVFB";

TEST_F(SetupDialogs, EachDialogEqualsItsGolden) {
    // Skipped in an ordinary run, where the picture would depend on the display. The last test
    // sets things up so that this variable is present.
    if (!std::getenv(kUnderXvfb)) GTEST_SKIP() << "run under Xvfb by EachDialogUnderXvfbEqualsItsGolden";
    // Fixes everything the grid dialog shows, so that its picture doesn't depend on the template.
    // The page dialog's values come from SetUp.
    grid->put_Interval(10);
    grid->put_MajorCount(5);
    grid->put_Style(glsLine);
    grid->put_MajorStyle(glsHeavy);
    grid->put_Colour(0x0000C0);
    frmPageSetup& p = OpenPage();
    // Lets pending layout and paint events run before the picture is taken.
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(p.widget()), "plot_page_setup"));
    p.Unload();
    frmGridSetup& g = OpenGrid();
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(g.widget()), "plot_grid_setup"));
}

// A plain TEST, so this process builds no window for it. The helper gets the variable and the full
// name of the test above as a string, so renaming that test or its fixture means changing the
// string too.
TEST(SetupDialogsProgram, EachDialogUnderXvfbEqualsItsGolden) {
    plot_testing::ExpectPassesUnderXvfb(kUnderXvfb, "SetupDialogs.EachDialogEqualsItsGolden", "");
}

}  // namespace page_setup_test
