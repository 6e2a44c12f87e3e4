// The property dialogs of text frames, pictures, scale bars and north arrows over the real
// plot control: opened through the shell for a graphic of the sheet, their values shown,
// their checks and their writes (read through a recorder in front of the graphic, in
// order), keys and clicks into them, the browse answered by the scripted prompter, and
// each dialog's golden under Xvfb.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"
#include "plot/frmNorthArrowProps.h"
#include "plot/frmPictureProps.h"
#include "plot/frmScalebarProps.h"
#include "plot/frmTextProps.h"
#include "plot/tests/plot_testing.h"
#include "plot/tests/recording_frame.h"

namespace graphic_props_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
namespace ui = platform::ui;
using namespace pagecomposer;
using plot::clsGraphicProps;
using plot_testing::Writes;

// The sheet holds the graphics Title, Logo, Bar and North, and the view frames Main and Overview;
// the tests rely on these names.
std::string Sheet() { return (fs::path(PLOT_TESTDATA) / "graphics.lpt").string(); }

// The shell makes a dialog by its form name, so all four must be registered before a test asks for
// one.
void Register() {
    plot::frmTextProps::Register();
    plot::frmPictureProps::Register();
    plot::frmScalebarProps::Register();
    plot::frmNorthArrowProps::Register();
}

ui::ScriptedPrompter& Prompter() { return platform::testing::scriptedPrompter(); }

// Stands a recorder between each dialog and its graphic. The dialog takes the recorder for the
// graphic, so each property it puts is noted in the list of writes and still reaches the real
// graphic, where a test can read it back.
class GraphicProps : public ::testing::Test {
protected:
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        Register();
        main.Mode = vmDesign;
        main.Title = "Sheetdesigner";
        main.Load();
        ASSERT_TRUE(main.pcView().object());
        main.Show();
        ASSERT_TRUE(main.OpenTemplate(Sheet()));
    }
    void TearDown() override {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        // Runs from the last index down to 0, so an unloaded form leaving the collection shifts
        // none still to come. With three forms it visits 2, 1 and 0; with none the loop does not
        // start.
        for (std::int16_t i = loaded.Count(); i-- > 0;)
            if (loaded.Item(i).Tag().rfind("Props:", 0) == 0) loaded.Item(i).Unload();
        // Last, because the dialogs belong to this window; the check covers a SetUp that stopped
        // before loading it.
        if (main.loaded()) main.Unload();
    }
    // Gives null for a name the sheet lacks, which some tests use as their check. Names are
    // matched whatever their case.
    com::Ptr<IPlotGraphic> Find(const std::string& name) {
        com::Ptr<IPlotGraphic> graphic;
        const com::BStr text = com::BStr::from_utf8(name);
        main.Template()->FindGraphic(text.get(), graphic.put());
        return graphic;
    }
    // The dialog as the shell opens it, for the graphic behind the recorder.
    template <class Dialog>
    Dialog& Open(const std::string& name) {
        // The graphic and recorder members follow the dialog opened last. Dialogs opened earlier
        // keep their own recorder, and all recorders add to the same list of writes.
        graphic = Find(name);
        EXPECT_TRUE(graphic) << name;
        recorder = com::make_object<plot_testing::RecordingFrame>(graphic, writes);
        // The shell is given the recorder, not the graphic, and has to tell the kind of dialog and
        // its name through it.
        EXPECT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(recorder.get()));
        auto* dialog = dynamic_cast<Dialog*>(main.PropsDialog);
        EXPECT_TRUE(dialog) << name;
        // Emptied after the dialog is open, so a test finds in the list only what its own steps
        // wrote.
        writes.clear();
        return *dialog;
    }
    // The event is delivered directly and handled before the call returns, so a test can check the
    // outcome on the next line.
    static void Key(forms::Control& control, Qt::Key key) {
        control.SetFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(control.widget(), &press);
    }
    // Only for controls whose widget is a Qt button: command buttons, check boxes and option
    // buttons. On a check box the click toggles it, so the result depends on its earlier state.
    static void Click(forms::Control& control) { static_cast<QAbstractButton*>(control.widget())->click(); }
    // Joins each entry's text and its number, such as "Clip=0", so that one comparison covers
    // texts, numbers and order.
    static std::vector<std::string> Entries(forms::ComboBox& list) {
        std::vector<std::string> entries;
        for (std::int16_t i = 0; i < list.ListCount(); ++i)
            entries.push_back(list.List(i) + "=" + std::to_string(list.ItemData(i)));
        return entries;
    }
    // A negative index means that no entry is chosen; "(none)" is this helper's word for that and
    // not an entry of a list.
    static std::string Selected(forms::ComboBox& list) {
        return list.ListIndex() < 0 ? std::string("(none)") : list.List(list.ListIndex());
    }

    plot::frmMainView main{forms::ThisModule()};
    com::Ptr<IPlotGraphic> graphic;
    com::Ptr<plot_testing::RecordingFrame> recorder;
    // Filled by the recorders and shared by all of them. TearDown unloads the dialogs while the
    // list still exists.
    Writes writes;
};

// ---- the shell and the common pattern ----

TEST_F(GraphicProps, EachKindOpensItsOwnDialogModelessOwnedAndTaggedOnce) {
    struct Case {
        const char* graphic;
        const char* form;
        const char* caption;
    } cases[] = {
        {"Title", "frmTextProps", "TextFrame Properties"},
        {"Logo", "frmPictureProps", "Picture Properties"},
        {"Bar", "frmScalebarProps", "Scalebar Properties"},
        {"North", "frmNorthArrowProps", "NorthArrow Properties"},
    };
    std::vector<forms::Form*> open;
    for (const Case& c : cases) {
        // Opened as the common base class, so one loop serves all four kinds; the form's name
        // below shows which one the shell picked.
        auto& d = Open<clsGraphicProps>(c.graphic);
        EXPECT_EQ(d.Name(), c.form);
        EXPECT_EQ(d.Caption(), c.caption);
        EXPECT_EQ(d.Tag(), std::string("Props:") + c.graphic);
        EXPECT_EQ(d.owner(), &main);
        EXPECT_TRUE(d.Visible());
        EXPECT_TRUE(d.Graphic());
        EXPECT_FALSE(main.SharedGraphic) << "the opener empties the shared reference";
        EXPECT_TRUE(d.cmdOK().Default());
        EXPECT_TRUE(d.cmdCancel().Cancel());
        EXPECT_EQ(d.txtName().Text(), c.graphic);
        // Asking again shows the open dialog, not a second one.
        EXPECT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(recorder.get()));
        // The same object, not merely an equal one: a second dialog on the same graphic would let
        // two sets of typed values compete.
        EXPECT_EQ(main.PropsDialog, &d);
        open.push_back(&d);
    }
    // Several stay open at once, each on its own graphic; Esc closes one, writing nothing
    // and letting its graphic go.
    for (forms::Form* d : open) EXPECT_TRUE(d->loaded());
    // Index 2 is the scale bar, the third case of the table. Changing the order of the cases would
    // pick another dialog.
    auto& bar = *static_cast<clsGraphicProps*>(open[2]);
    bar.txtName().setText("Changed");
    Key(bar.txtName(), Qt::Key_Escape);
    EXPECT_FALSE(bar.loaded());
    EXPECT_FALSE(bar.Graphic());
    // After unloading, the main window no longer owns the dialog; its owner is then the same as
    // the main window's own.
    EXPECT_EQ(bar.owner(), main.owner());
    // The list was last emptied when the north arrow dialog opened and is shared by the four
    // recorders, so this shows that none of them was written to.
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(Find("Bar"));
}

TEST_F(GraphicProps, ADialogWithoutAGraphicShowsNothingAndItsOKWritesNothing) {
    for (const char* name : {"frmTextProps", "frmPictureProps", "frmScalebarProps", "frmNorthArrowProps"}) {
        // A new dialog takes its graphic from this reference, so it must be empty before each one
        // is made.
        main.SharedGraphic.reset();
        auto* d = dynamic_cast<clsGraphicProps*>(plot::SHELL_MODULE::NewDesignerForm(name));
        ASSERT_TRUE(d) << name;
        d->Load();
        EXPECT_FALSE(d->Graphic());
        EXPECT_EQ(d->txtName().Text(), "") << name;
        d->txtName().setText("Anything");
        // Tried by the method and then by the OK button's event, since the button must also leave
        // the dialog open when nothing could be applied.
        EXPECT_FALSE(d->Apply()) << name;
        d->cmdOK().Click.raise(-1);
        EXPECT_TRUE(d->loaded()) << name;
        // TearDown goes by the tag prefix of dialogs opened for a graphic, so the loop closes the
        // ones it made itself.
        d->Unload();
    }
    EXPECT_TRUE(Find("Title") && Find("Logo") && Find("Bar") && Find("North"));
}

// The name rule of every dialog: the text dialog writes the name as typed, the others
// stripped of their outer blanks; the graphic's own name in another case passes.
TEST_F(GraphicProps, TheNameCheckRefusesBlanksAndAnotherGraphicsName) {
    // The blank check looks at the stripped name even where the name is written as typed: for the
    // text dialog "   " is refused, yet " Heading " is written with its blanks. For the scale bar
    // " North " is stripped first and then found to be taken.
    struct Case {
        const char* graphic;
        const char* typed;
        const char* message;  // empty: passes
        const char* written;
    } cases[] = {
        {"Title", "TITLE", "", "TITLE"},
        {"Title", " Heading ", "", " Heading "},
        {"Title", "   ", clsGraphicProps::kBlankName, ""},
        {"Title", "", clsGraphicProps::kBlankName, ""},
        {"Title", "main", clsGraphicProps::kNameExists, ""},
        {"Logo", " Logo2 ", "", "Logo2"},
        {"Logo", "Overview", clsGraphicProps::kNameExists, ""},
        {"Bar", "BAR", "", "BAR"},
        {"Bar", " North ", clsGraphicProps::kNameExists, ""},
        {"North", "  ", clsGraphicProps::kBlankName, ""},
    };
    for (const Case& c : cases) {
        auto& d = Open<clsGraphicProps>(c.graphic);
        d.txtName().setText(c.typed);
        // An empty message marks a name that passes, in which case no box is expected. Otherwise
        // the answer must be queued before Apply raises the box.
        if (*c.message) Prompter().expect(ui::IDOK, c.message);
        EXPECT_EQ(d.Apply(), !*c.message) << c.graphic << " '" << c.typed << "'";
        if (*c.message) {
            // The name is checked before anything is written, so a refusal leaves the other
            // properties alone as well.
            EXPECT_TRUE(writes.empty()) << c.typed;
            EXPECT_EQ(Prompter().boxes().back().buttons, ui::Buttons::OKCancel);
            EXPECT_EQ(Prompter().boxes().back().icon, ui::Icon::Information);
            EXPECT_TRUE(d.loaded());
        } else {
            const std::string put = "put_Name '" + std::string(c.written) + "'";
            // Looked for anywhere in the list, because the place of the name is the dialog's own
            // affair: the north arrow dialog writes two other properties before it.
            EXPECT_NE(std::find(writes.begin(), writes.end(), put), writes.end()) << c.typed;
            // Back to the sheet's name for the next case.
            const com::BStr back = com::BStr::from_utf8(c.graphic);
            // Written to the graphic itself and not through the recorder.
            graphic->put_Name(back.get());
        }
        // Apply does not close the dialog. Left open, it would be shown again for the next case
        // with the same graphic instead of being opened afresh.
        if (d.loaded()) d.Unload();
    }
}

// ---- the text dialog ----

TEST_F(GraphicProps, TheTextDialogWritesNameThenTextAndClosesOnEnterInTheNameBox) {
    const com::BStr lines = com::BStr::from_utf8("Harbour\r\nsurvey");
    // Set before the dialog opens, because the values are read from the graphic at that time.
    Find("Title")->put_Text(lines.get());
    auto& d = Open<plot::frmTextProps>("Title");
    EXPECT_TRUE(d.txtText().MultiLine());
    EXPECT_EQ(d.txtText().ScrollBars(), 2);
    EXPECT_EQ(d.txtText().Text(), "Harbour\r\nsurvey");
    d.txtName().setText("Heading");
    d.txtText().setText("North\r\nquay");
    // Sent to the name box, from where Enter reaches OK, the default button.
    Key(d.txtName(), Qt::Key_Return);
    // Comparing the whole list checks the order and also that nothing else was written.
    EXPECT_EQ(writes, (Writes{"put_Name 'Heading'", "put_Text 'North\r\nquay'"}));
    EXPECT_FALSE(d.loaded()) << "OK closes the text dialog";
    // A refused name keeps it open with the values typed.
    auto& again = Open<plot::frmTextProps>("Heading");
    again.txtName().setText(" ");
    again.txtText().setText("kept");
    Prompter().expect(ui::IDOK, clsGraphicProps::kBlankName);
    Click(again.cmdOK());
    EXPECT_TRUE(again.loaded());
    EXPECT_EQ(again.txtText().Text(), "kept");
    // The changed text was not written either: the name is judged first, and its refusal stops
    // both writes.
    EXPECT_TRUE(writes.empty());
}

// ---- the picture dialog ----

TEST_F(GraphicProps, ThePictureDialogBrowsesLoadsAtOnceAndShowsTheImagesType) {
    auto& d = Open<plot::frmPictureProps>("Logo");
    EXPECT_EQ(d.fraImage().Caption(), "Image");
    // The position in the list is not the value: entry 2 is "Clip" with the value 0. The dialog
    // has to go by the number kept with the entry, never by its index.
    EXPECT_EQ(Entries(d.cmbScaling()), (std::vector<std::string>{"To Fit=2", "Regular=1", "Clip=0"}));
    EXPECT_EQ(Selected(d.cmbScaling()), "Regular");
    EXPECT_EQ(d.lblType().Caption(), "None") << "the sheet's picture file is missing";
    EXPECT_EQ(d.cmdBrowse().Caption(), "Browse...");

    // A cancelled browse changes nothing, the name box's edit included.
    d.txtName().setText("Edited");
    Prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    Click(d.cmdBrowse());
    ASSERT_FALSE(Prompter().fileDialogs().empty());
    // Refers into the prompter's own record, so it is read only here, before a further browse adds
    // to that record.
    const ui::FileDialogRequest& request = Prompter().fileDialogs().back();
    EXPECT_EQ(request.title, "Browse");
    EXPECT_EQ(request.filterPairs(), (std::vector<std::pair<std::string, std::string>>{
                                         {"Windows Metafile (*.WMF)", "*.WMF"}, {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(request.filterIndex, 1);
    // The mask picks out the two bits of interest and leaves the dialog free to set other flags.
    EXPECT_EQ(request.flags & 0x1800u, 0x1800u) << "the file and its folder must exist";
    EXPECT_EQ(d.txtName().Text(), "Edited");
    EXPECT_EQ(d.lblType().Caption(), "None");

    // A metafile loads before OK, from a path longer than the dialog's usual 260; the
    // values are shown again from the graphic.
    const fs::path deep = platform::testing::testHome() / std::string(120, 'a') / std::string(120, 'b');
    fs::create_directories(deep);
    fs::copy_file(platform::testing::testData() / "wmf" / "lines.wmf", deep / "lines.wmf");
    const std::string wmf = (deep / "lines.wmf").string();
    // Without the test home the path has 1 + 120 + 1 + 120 + 10 = 252 characters, so the home must
    // supply at least 9 more. The check stops the test if the path is too short to prove anything.
    ASSERT_GT(wmf.size(), 260u);
    // The answer is a function, because choosing a file needs the request the dialog makes.
    Prompter().expectFileDialog([&](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, wmf); });
    Click(d.cmdBrowse());
    EXPECT_EQ(d.lblType().Caption(), "Placeable Metafile");
    // The typed "Edited" is lost here, unlike after the cancelled browse, since loading an image
    // refreshes the name box too.
    EXPECT_EQ(d.txtName().Text(), "Logo");
    EXPECT_TRUE(writes.empty()) << "the image is the graphic's own load, not a write of OK";
    // Cancelling afterwards does not load that file again, and keeps the image.
    Prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    // Guards against a file name left over from the browse before: a cancelled dialog must not be
    // taken for a second choice of that file.
    Click(d.cmdBrowse());
    EXPECT_EQ(d.lblType().Caption(), "Placeable Metafile");

    // A file the picture cannot read: the two-line message, the image kept.
    const fs::path junk = platform::testing::testHome() / "junk.wmf";
    { std::FILE* f = std::fopen(junk.c_str(), "wb"); std::fputs("not a metafile", f); std::fclose(f); }
    Prompter().expectFileDialog([&](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, junk.string()); });
    // One click uses both queued answers, first the file and then the message about it.
    Prompter().expect(ui::IDOK, "Picture format is not supported,\n or error occurred while reading file.");
    Click(d.cmdBrowse());
    EXPECT_EQ(Prompter().boxes().back().buttons, ui::Buttons::OKCancel);
    EXPECT_EQ(Prompter().boxes().back().icon, ui::Icon::Information);
    EXPECT_TRUE(d.loaded());
}

TEST_F(GraphicProps, ThePictureDialogWritesTheNameThenTheScalingAndStaysOpen) {
    auto& d = Open<plot::frmPictureProps>("Logo");
    d.txtName().setText(" Crest ");
    // Index 2 is "Clip", whose value 0 is what must be written, not the index.
    d.cmbScaling().setListIndex(2);
    Click(d.cmdOK());
    EXPECT_EQ(writes, (Writes{"put_Name 'Crest'", "put_PictureMode 0"}));
    EXPECT_TRUE(d.loaded());
    // With no entry selected the scaling stays as it is.
    d.cmbScaling().setListIndex(-1);
    writes.clear();
    Click(d.cmdOK());
    // The name is written again though it has not changed; only the scaling depends on a
    // selection.
    EXPECT_EQ(writes, (Writes{"put_Name 'Crest'"}));
}

// ---- the scale bar dialog ----

TEST_F(GraphicProps, TheScalebarDialogShowsStyleSideUnitsTargetAndDivisions) {
    // In these styles 4 stands for the text above: 6 is 2 + 4, "Text only" above, and 5 is 1 + 4,
    // "Bar only" above. The value 3 matches no entry and is shown as "Text only" below. Divisions
    // of 0 or less show as automatic, with "1" in the disabled box.
    struct Case {
        std::int32_t style;
        UnitConstants units;
        double divisions;
        const char *shownStyle, *shownUnits, *shownDivisions;
        bool above, automatic;
    } cases[] = {
        {0, unMetres, 0, "Text and bar", "Metres", "1", false, true},
        {6, unKm, 2.5, "Text only", "Kilometres", "2.5", true, false},
        {5, unNautical, 4, "Bar only", "Nautical Miles", "4", true, false},
        {3, unMm, -1, "Text only", "(none)", "1", false, true},  // millimetres are not offered
        {1, unMiles, 0.125, "Bar only", "Miles", "0.125", false, false},
    };
    for (const Case& c : cases) {
        com::Ptr<IPlotGraphic> bar = Find("Bar");
        // Put on the graphic directly before opening, so the dialog has to work out its controls
        // from the stored values.
        bar->put_ScalebarStyle(static_cast<ScalebarStyleConstants>(c.style));
        bar->put_ScalebarUnits(c.units);
        bar->put_ScalebarDivisions(c.divisions);
        auto& d = Open<plot::frmScalebarProps>("Bar");
        EXPECT_EQ(Selected(d.cmbStyle()), c.shownStyle) << c.style;
        EXPECT_EQ(d.optAbove().Value(), c.above) << c.style;
        EXPECT_EQ(d.optBelow().Value(), !c.above) << c.style;
        EXPECT_EQ(Selected(d.cmbUnits()), c.shownUnits) << c.style;
        EXPECT_EQ(d.txtDivisions().Text(), c.shownDivisions) << c.style;
        EXPECT_EQ(d.txtDivisions().Enabled(), !c.automatic) << c.style;
        EXPECT_EQ(d.chkAuto().Value(), c.automatic ? 1 : 0) << c.style;
        EXPECT_EQ(Selected(d.cmbViews()), "Main");
        // Without this the next case would be shown the dialog still open, with the values of this
        // one.
        d.Unload();
    }
    auto& d = Open<plot::frmScalebarProps>("Bar");
    EXPECT_EQ(Entries(d.cmbStyle()), (std::vector<std::string>{"Bar only=1", "Text only=2", "Text and bar=0"}));
    EXPECT_EQ(Entries(d.cmbUnits()), (std::vector<std::string>{"Metres=2", "Kilometres=3", "Feet=4", "Miles=5",
                                                               "Nautical Miles=6"}));
    // Both view frames carry the number 0, so a target can be told only by the text of its entry;
    // -1 marks the entry for no target.
    EXPECT_EQ(Entries(d.cmbViews()), (std::vector<std::string>{"<No/Unknown Target>=-1", "Main=0", "Overview=0"}));
    // "Automatic" decides whether the divisions box may be typed in.
    ASSERT_EQ(d.chkAuto().Value(), 0) << "the last case's 0.125";
    // A click toggles the box, so the steps below hold only if it starts unticked, which the
    // assertion above makes sure of.
    Click(d.chkAuto());
    EXPECT_EQ(d.chkAuto().Value(), 1);
    EXPECT_FALSE(d.txtDivisions().Enabled());
    Click(d.chkAuto());
    EXPECT_TRUE(d.txtDivisions().Enabled());
}

TEST_F(GraphicProps, TheScalebarDialogChecksDivisionsAndWritesInItsOrder) {
    com::Ptr<IPlotGraphic> bar = Find("Bar");
    // Style 6 must survive being split into a list entry and an option button and put together
    // again, as the write of 6 below shows.
    bar->put_ScalebarStyle(static_cast<ScalebarStyleConstants>(6));
    bar->put_ScalebarDivisions(0);
    auto& d = Open<plot::frmScalebarProps>("Bar");
    // Automatic with 0 divisions writes 0 again.
    Click(d.cmdOK());
    // The order is part of the check: name, divisions, style, units, target. The 2 for the units
    // is the number of the entry "Metres".
    EXPECT_EQ(writes, (Writes{"put_Name 'Bar'", "put_ScalebarDivisions 0", "put_ScalebarStyle 6",
                              "put_ScalebarUnits 2", "put_TargetViewFrame 'Main'"}));
    EXPECT_TRUE(d.loaded()) << "OK leaves the dialog open";
    // The box is read by its leading number: "3 parts" gives 3, while "abc" gives none and is
    // refused like "0" and "-2".
    struct Case {
        const char* divisions;
        const char* written;  // empty: the message
    } cases[] = {{"0", ""}, {"-2", ""}, {"abc", ""}, {"2.5", "2.5"}, {"3 parts", "3"}};
    // Turns "Automatic" off, since the text in the box counts only then; with it on, 0 is written
    // whatever the box says.
    Click(d.chkAuto());
    for (const Case& c : cases) {
        writes.clear();
        d.txtDivisions().setText(c.divisions);
        if (!*c.written) Prompter().expect(ui::IDOK, plot::frmScalebarProps::kBadDivisions);
        EXPECT_EQ(d.Apply(), bool(*c.written)) << c.divisions;
        // Divisions come second, right after the name.
        if (*c.written) EXPECT_EQ(writes.at(1), std::string("put_ScalebarDivisions ") + c.written) << c.divisions;
        else EXPECT_TRUE(writes.empty()) << c.divisions;
    }
    // "Text and bar" with "Below" writes 0; the view by name; the first entry as no target.
    d.cmbStyle().setListIndex(2);
    Click(d.optBelow());
    // Index 4 is "Nautical Miles" with the number 6, and index 2 of the views is "Overview". The
    // divisions are still the 3 of the last case above.
    d.cmbUnits().setListIndex(4);
    d.cmbViews().setListIndex(2);
    writes.clear();
    ASSERT_TRUE(d.Apply());
    EXPECT_EQ(writes, (Writes{"put_Name 'Bar'", "put_ScalebarDivisions 3", "put_ScalebarStyle 0",
                              "put_ScalebarUnits 6", "put_TargetViewFrame 'Overview'"}));
    d.cmbViews().setListIndex(0);
    d.cmbUnits().setListIndex(-1);
    writes.clear();
    ASSERT_TRUE(d.Apply());
    // The entry for no target is written as an empty name, not as its own text.
    EXPECT_EQ(writes.back(), "put_TargetViewFrame ''");
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "put_ScalebarUnits 6"), 0) << "no unit chosen, none written";
    com::Ptr<IPlotGraphic> target;
    // Read from the real graphic, past the recorder, to show that the empty name really removed
    // the target.
    bar->get_TargetViewFrame(target.put());
    EXPECT_FALSE(target);
}

TEST_F(GraphicProps, AScalebarWhoseTargetIsGoneOpensOnNoTargetAndWritesAnEmptyOne) {
    const com::BStr name = com::BStr::from_utf8("Main");
    // The view frame the scale bar points to is deleted before the dialog opens, so the list is
    // built without it.
    ASSERT_EQ(main.Template()->DeleteGraphic(name.get()), com::S_OK);
    auto& d = Open<plot::frmScalebarProps>("Bar");
    EXPECT_EQ(Entries(d.cmbViews()), (std::vector<std::string>{"<No/Unknown Target>=-1", "Overview=0"}));
    EXPECT_EQ(Selected(d.cmbViews()), "<No/Unknown Target>");
    // A missing target is no error: the dialog applies and writes the empty name, as if the first
    // entry had been chosen by hand.
    ASSERT_TRUE(d.Apply());
    EXPECT_EQ(writes.back(), "put_TargetViewFrame ''");
}

// ---- the north arrow dialog ----

TEST_F(GraphicProps, TheNorthArrowDialogShowsAndWritesBoxLetterNameAndTarget) {
    auto& d = Open<plot::frmNorthArrowProps>("North");
    EXPECT_EQ(Selected(d.cmbViews()), "Main");
    EXPECT_EQ(d.chkNorthLetter().Value(), 1) << "the letter N";
    EXPECT_EQ(d.chkBoxed().Value(), 0);
    EXPECT_EQ(d.chkNorthLetter().Caption(), "North Letter");
    // Each click reverses the state just checked: the letter goes from on to off, the box from off
    // to on.
    Click(d.chkNorthLetter());
    Click(d.chkBoxed());
    d.txtName().setText(" Compass ");
    d.cmbViews().setListIndex(2);
    Key(d.txtName(), Qt::Key_Return);
    // This dialog writes its own two settings before the name. A ticked box is written as -1, the
    // COM value for true, and the letter turned off as an empty text.
    EXPECT_EQ(writes, (Writes{"put_NorthArrowOutline -1", "put_NorthArrowLetter ''", "put_Name 'Compass'",
                              "put_TargetViewFrame 'Overview'"}));
    EXPECT_TRUE(d.loaded()) << "OK leaves the dialog open";
    // Closed so that the next opening, under the new name, reads the values back from the graphic.
    d.Unload();
    auto& again = Open<plot::frmNorthArrowProps>("Compass");
    EXPECT_EQ(again.chkNorthLetter().Value(), 0);
    EXPECT_EQ(again.chkBoxed().Value(), 1);
    EXPECT_EQ(Selected(again.cmbViews()), "Overview");
    Click(again.chkNorthLetter());
    ASSERT_TRUE(again.Apply());
    // The letter is the second write, after the outline; ticking the box writes "N" again.
    EXPECT_EQ(writes.at(1), "put_NorthArrowLetter 'N'");
}

// ---- the goldens, under Xvfb ----

constexpr const char* kUnderXvfb = "GRAPHICPROPS_UNDER_XVFB";

TEST_F(GraphicProps, EachDialogEqualsItsGolden) {
    // The pictures are compared only in the run under Xvfb that the last test starts with this
    // variable set; elsewhere the test is skipped.
    if (!std::getenv(kUnderXvfb)) GTEST_SKIP() << "run under Xvfb by EachDialogUnderXvfbEqualsItsGolden";
    const std::string wmf = (platform::testing::testData() / "wmf" / "lines.wmf").string();
    const com::BStr file = com::BStr::from_utf8(wmf);
    com::VARIANT_BOOL loaded = com::VARIANT_FALSE;
    // The sheet's own picture file is missing, so an image is loaded first and the picture dialog
    // has a type to show.
    Find("Logo")->LoadImage(file.get(), &loaded);
    ASSERT_TRUE(loaded);
    const com::BStr lines = com::BStr::from_utf8("Harbour survey\r\nNorth quay\r\n2026");
    Find("Title")->put_Text(lines.get());
    const struct {
        const char* graphic;
        const char* golden;
    } dialogs[] = {{"Title", "plot-textprops"}, {"Logo", "plot-pictureprops"},
                   {"Bar", "plot-scalebarprops"}, {"North", "plot-northarrowprops"}};
    for (const auto& c : dialogs) {
        // The graphic selected, as the main window's Edit > Properties opens it.
        main.Template()->SelectionClear();
        main.Template()->Select(Find(c.graphic).get(), smReplace);
        // Places the one selected graphic in the shared reference, which the next line passes on.
        // Called without it, the opener would have no graphic. No recorder is involved here.
        ASSERT_TRUE(plot::SHELL_MODULE::SingleSelectedGraphic());
        ASSERT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(main.SharedGraphic.get()));
        forms::Form& d = *main.PropsDialog;
        d.Refresh();
        // Several rounds, because handling one event can post others, such as a repaint after a
        // layout.
        for (int n = 0; n < 5; ++n) QCoreApplication::processEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(d.widget()), c.golden));
        // Closed before the next one opens, so no earlier dialog is left over the window.
        d.Unload();
    }
}

// Names the golden test by a string, which must be changed together with the test's name.
TEST(GraphicPropsProgram, EachDialogUnderXvfbEqualsItsGolden) {
    plot_testing::ExpectPassesUnderXvfb(kUnderXvfb, "GraphicProps.EachDialogEqualsItsGolden", "");
}

}  // namespace graphic_props_test
