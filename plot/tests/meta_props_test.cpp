// The meta-text frame's property dialog over the real plot control: opened through the shell
// for the sheet's meta-text frame, its server list from the "MetaText Servers" category (a
// test module of a server with three tags and one with none), the tags of each server, the
// frame's values shown and written back, the name check, and the golden under Xvfb.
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

#include "pagecomposer/tests/metatext_module.h"
#include "platform/com/bstr.h"
#include "platform/com/categories.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"
#include "plot/frmMetaProps.h"
#include "plot/tests/metatext_servers.h"
#include "plot/tests/plot_testing.h"

namespace meta_props_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;
using plot::frmMetaProps;

std::string Sheet() { return (fs::path(PLOT_TESTDATA) / "spool.lpt").string(); }

// Builds the whole list text the dialog is expected to show: the name, 500 blanks, the mark and
// the ProgID. Entry("AB", "X.1") is 2 + 500 + 1 + 3 = 506 characters long. An empty user type
// leaves the blanks in front.
std::string Entry(const std::string& userType, const std::string& progId) {
    return userType + std::string(500, ' ') + "~" + progId;
}

// A list's entries as "text/tag".
std::vector<std::string> Entries(forms::ComboBox& list) {
    // The tag is part of the text so that two entries with the same words stay apart: the built-in
    // server's "Input/-1" against another server's "Input/0".
    std::vector<std::string> entries;
    for (std::int16_t i = 0; i < list.ListCount(); ++i)
        entries.push_back(list.List(i) + "/" + std::to_string(list.ItemData(i)));
    return entries;
}

// A list without a choice has a negative index, which must not reach List(); it comes back as
// "(none)", so a failed comparison says so plainly.
std::string Selected(forms::ComboBox& list) {
    return list.ListIndex() < 0 ? std::string("(none)") : list.List(list.ListIndex());
}

// Gives each test a main window in design mode with the sheet open and its "Surveyor" frame held
// in meta. Tests set the frame through Give, open the dialog through Open, and read the results
// back from the frame itself, not from the dialog.
class MetaProps : public ::testing::Test {
protected:
    // The order matters: the GUI comes before the forms, and the template before the search for
    // its frame. A failed ASSERT ends SetUp and skips the test body, but TearDown still runs, so
    // it has to cope with a half-built fixture.
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        servers = metatext_servers::LoadModule();
        ASSERT_TRUE(servers.log) << servers.error;
        frmMetaProps::Register();
        main.Mode = vmDesign;
        main.Title = "Sheetdesigner";
        main.Load();
        ASSERT_TRUE(main.pcView().object());
        main.Show();
        ASSERT_TRUE(main.OpenTemplate(Sheet()));
        meta = Find("Surveyor");
        ASSERT_TRUE(meta);
    }
    void TearDown() override {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        // Counts down so that an unloaded form leaving the collection does not shift the ones
        // still to be visited: a count of 3 visits 2, 1, 0, and an empty collection visits
        // nothing. The dialogs go before main, which owns them.
        for (std::int16_t i = loaded.Count(); i-- > 0;)
            if (loaded.Item(i).Name() == "frmMetaProps") loaded.Item(i).Unload();
        // Not loaded when SetUp stopped before main.Load(), or when a test has unloaded it.
        if (main.loaded()) main.Unload();
    }
    // The result code is dropped, so callers judge by the pointer, which stays null unless
    // FindGraphic fills it.
    com::Ptr<IPlotGraphic> Find(const std::string& name) {
        com::Ptr<IPlotGraphic> graphic;
        const com::BStr text = com::BStr::from_utf8(name);
        main.Template()->FindGraphic(text.get(), graphic.put());
        return graphic;
    }
    // The frame given a server and a tag (the server first: writing it clears the tag).
    void Give(const std::string& server, const std::string& text) {
        const com::BStr progId = com::BStr::from_utf8(server), tag = com::BStr::from_utf8(text);
        // An ASSERT here leaves only Give, not the calling test, which goes on with the failure
        // recorded.
        ASSERT_EQ(meta->put_MetaTextServer(progId.get()), com::S_OK);
        ASSERT_EQ(meta->put_Text(tag.get()), com::S_OK);
    }
    // Takes the getter as a member pointer so that Text, Server and Name share one way of reading.
    // The BStr receives the string and owns it, and the caller gets a UTF-8 copy.
    std::string Get(HRESULT (IPlotGraphic::*get)(BSTR*)) {
        com::BStr text;
        (meta.get()->*get)(text.receive());
        return text.utf8();
    }
    std::string Text() { return Get(&IPlotGraphic::get_Text); }
    std::string Server() { return Get(&IPlotGraphic::get_MetaTextServer); }
    std::string Name() { return Get(&IPlotGraphic::get_Name); }
    // The dialog as the shell opens it for the frame.
    frmMetaProps* Open() {
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // Each test therefore checks the returned pointer itself before using it.
        EXPECT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(meta.get()));
        // Gives null when the window's current dialog is missing or is a form of another type.
        dialog = dynamic_cast<frmMetaProps*>(main.PropsDialog);
        EXPECT_TRUE(dialog);
        return dialog;
    }
    // Copied into a string, so that a later servers.clear() or a new entry cannot change what was
    // read.
    std::string Log() { return servers.log(); }
    // sendEvent delivers the key at once, so the dialog has handled it when this returns and the
    // caller can check the outcome on its next line. Only the press is sent.
    static void Key(QWidget* widget, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
    }
    // Presses and releases at the widget's centre, since a Qt button counts a click on the release
    // inside it. The release names the left button as its cause but reports no button as still
    // held.
    static void Click(QWidget* widget) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }

    plot::frmMainView main{forms::ThisModule()};
    metatext_servers::Module servers;
    // Declared after main, so it is destroyed first and the frame is let go before the window that
    // holds the sheet.
    com::Ptr<IPlotGraphic> meta;
    frmMetaProps* dialog = nullptr;
};

// Full entry texts, blanks and ProgID included, because SelectByText and Selected are given and
// compared with the whole text and not just the visible name.
const std::string kThree = Entry(metatext_servers::kThreeTagsName, metatext_servers::kThreeTagsProgId);
const std::string kNone = Entry(metatext_servers::kNoTagsName, metatext_servers::kNoTagsProgId);

// ---- opening and the lists ----

TEST_F(MetaProps, OpensThroughTheShellWithTheCategorysServersAsTheViewListsThem) {
    // A registered server outside the category, and one inside it without a short name.
    const metatext_test::Module other = metatext_test::LoadModule();
    // Loaded before the dialog opens, so its servers are already registered when the list is
    // filled.
    ASSERT_TRUE(other.log) << other.error;
    frmMetaProps* d = Open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Caption(), "MetaText");
    EXPECT_EQ(d->Tag(), "Props:Surveyor");
    EXPECT_EQ(d->owner(), &main);
    EXPECT_TRUE(d->Visible());
    EXPECT_FALSE(main.SharedGraphic) << "the opener empties the shared reference";

    // The entries follow the view's answer, each its short user type name, the blanks and
    // its ProgID.
    com::BStr category = com::BStr::from_utf8("{00CDEE6C-7C24-819E-5ED4-9506B60F48E6}"), listed;
    // The expected order is read from the view instead of being fixed here, so the test does not
    // hang on the order in which registered servers are found.
    ASSERT_EQ(main.View()->GetProgIDsImplementing(category.get(), listed.receive()), com::S_OK);
    std::vector<std::string> expected{"<Default>/-1"};
    std::string ids = listed.utf8();
    // NextToken takes ids by reference and shortens it, which is what ends the loop. Three ProgIDs
    // parted by commas take three rounds.
    while (!ids.empty()) {
        const std::string id = plot::SHELL_MODULE::NextToken(ids, ",");
        if (id == metatext_servers::kThreeTagsProgId) expected.push_back(kThree + "/0");
        else if (id == metatext_servers::kNoTagsProgId) expected.push_back(kNone + "/0");
        else if (id == metatext_test::kCountingProgId) expected.push_back(Entry("", id) + "/0");
        else ADD_FAILURE() << "unexpected server " << id;
    }
    // "<Default>" and three servers. Without this count an empty answer from the view would let
    // two equally short lists pass as equal.
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(Entries(d->cmbRodoDadier()), expected);
    // The frame names no server, which the dialog shows as the first entry, "<Default>".
    EXPECT_EQ(d->cmbRodoDadier().ListIndex(), 0);
    // The built-in server's tags; the frame's "User" chosen, which prompts for nothing.
    EXPECT_EQ(Entries(d->cmbMetaTag()), (std::vector<std::string>{"Input/-1", "User/0"}));
    EXPECT_TRUE(d->cmbMetaTag().Enabled());
    EXPECT_EQ(Selected(d->cmbMetaTag()), "User");
    EXPECT_FALSE(d->txtPrompt().Enabled());
    EXPECT_FALSE(d->lblPrompt().Enabled());
    EXPECT_EQ(d->txtName().Text(), "Surveyor");
    EXPECT_TRUE(d->cmdOK().Enabled());
    EXPECT_EQ(Log(), "") << "listing the servers makes none of them";
    EXPECT_EQ(std::string(other.log()), "");

    // A second open for the frame shows the same dialog; Cancel writes nothing.
    EXPECT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(meta.get()));
    EXPECT_EQ(main.PropsDialog, d);
    d->txtName().setText("Changed");
    // Raising the event runs the button's handler directly, without mouse input. The name typed
    // just before must not reach the frame.
    d->cmdCancel().Click.raise(-1);
    EXPECT_FALSE(d->loaded());
    EXPECT_EQ(Name(), "Surveyor");
    EXPECT_EQ(Text(), "User");
}

TEST_F(MetaProps, EditPropertiesOpensItForTheOnlySelectedMetaTextFrame) {
    // smReplace drops any earlier selection, so the frame is the only one selected when the menu
    // handler looks for what to edit.
    ASSERT_EQ(main.Template()->Select(meta.get(), smReplace), com::S_OK);
    main.mnuEditProperties->Click.raise(-1);
    auto* d = dynamic_cast<frmMetaProps*>(main.PropsDialog);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Visible());
    EXPECT_EQ(d->Tag(), "Props:Surveyor");
    EXPECT_TRUE(d->Graphic());
}

TEST_F(MetaProps, ChoosingAServerRefillsTheTagsFromAServerMadeForTheCallAlone) {
    // Starts with a prompt on the built-in server, so the prompt box is enabled and holds text
    // that the later steps can be seen to keep.
    Give("", "Input: Drawing number");
    frmMetaProps* d = Open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->txtPrompt().Enabled());
    // The user steps down the server list to the three tags' server; each step is a choice.
    std::int16_t three = 0;
    while (three < d->cmbRodoDadier().ListCount() && d->cmbRodoDadier().List(three) != kThree) ++three;
    // The position depends on the registered order, so it is searched for; reaching ListCount
    // means the entry was not there.
    ASSERT_LT(three, d->cmbRodoDadier().ListCount());
    d->cmbRodoDadier().SetFocus();
    // The list stands at 0, so one Down per position reaches the entry: index 2 takes two keys.
    for (std::int16_t i = 0; i < three; ++i) Key(d->cmbRodoDadier().widget(), Qt::Key_Down);
    EXPECT_EQ(d->cmbRodoDadier().ListIndex(), three);
    // Forgets the servers made by the arrow keys, whose number depends on the list's order. From
    // here the log holds just the two choices below.
    servers.clear();
    // The list already stands on kThree, so it goes by way of kNone to make the return a real
    // change.
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByText(d->cmbRodoDadier(), kNone));
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByText(d->cmbRodoDadier(), kThree));
    // The server's own "Input" carries 0 and not the built-in server's -1, so the same word does
    // not turn the prompt on.
    EXPECT_EQ(Entries(d->cmbMetaTag()), (std::vector<std::string>{"<DRAWING>/0", "<SHEET>/0", "Input/0"}))
        << "only the built-in server's Input prompts";
    EXPECT_EQ(Selected(d->cmbMetaTag()), "<DRAWING>");
    EXPECT_FALSE(d->txtPrompt().Enabled());
    EXPECT_FALSE(d->lblPrompt().Enabled());
    EXPECT_EQ(d->txtPrompt().Text(), "Drawing number") << "the prompt box keeps its text";
    // Each choice makes one server, asks for its tags and frees it before the next choice. A
    // dialog that held on to the server would leave "none freed" after "three made", or out of the
    // log.
    EXPECT_EQ(Log(), "none made; none freed; three made; three freed");

    // A server without tags: the one disabled entry.
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByText(d->cmbRodoDadier(), kNone));
    EXPECT_EQ(Entries(d->cmbMetaTag()), (std::vector<std::string>{"<No tags defined>/0"}));
    EXPECT_EQ(Selected(d->cmbMetaTag()), "<No tags defined>");
    EXPECT_FALSE(d->cmbMetaTag().Enabled());

    // Back to the built-in server: its first tag prompts again.
    d->cmbRodoDadier().setListIndex(0);
    EXPECT_TRUE(d->cmbMetaTag().Enabled());
    EXPECT_EQ(Selected(d->cmbMetaTag()), "Input");
    EXPECT_TRUE(d->txtPrompt().Enabled());
    EXPECT_TRUE(d->lblPrompt().Enabled());

    // OK writes the server before the tag (writing the server clears the tag) and closes.
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByText(d->cmbRodoDadier(), kThree));
    ASSERT_TRUE(plot::SHELL_MODULE::SelectByText(d->cmbMetaTag(), "<SHEET>"));
    Click(d->cmdOK().widget());
    EXPECT_FALSE(d->loaded());
    EXPECT_EQ(Server(), metatext_servers::kThreeTagsProgId);
    EXPECT_EQ(Text(), "<SHEET>");
}

// ---- the frame's values, shown and written back ----

TEST_F(MetaProps, ShowsTheFramesServerAndTagAndOkWritesThemBack) {
    const std::string three = metatext_servers::kThreeTagsProgId;
    struct Case {
        std::string server, text;
        std::string shownServer, shownTag;
        bool promptEnabled;
        // shownPrompt is what the box holds on opening. typedPrompt replaces it before OK, and an
        // empty one means the box is left alone.
        std::string shownPrompt, typedPrompt;
        // For the built-in Input this is the tag, ": " and the prompt, so "Input: a: b" splits
        // into "Input" and "a: b" and is joined back unchanged, while an empty prompt gives
        // "Input: ". Otherwise it is the chosen entry's text.
        std::string written;
    } cases[] = {
        // The built-in Input tag: the prompt after the first ": ".
        {"", "Input: Drawing number", "<Default>", "Input", true, "Drawing number", "", "Input: Drawing number"},
        {"", "Input: a: b", "<Default>", "Input", true, "a: b", "", "Input: a: b"},
        {"", "Input", "<Default>", "Input", true, "", "Sheet", "Input: Sheet"},
        {"", "User", "<Default>", "User", false, "", "", "User"},
        // Lower case is a tag of its own, kept.
        {"", "input: Sheet", "<Default>", "input: Sheet", false, "", "", "input: Sheet"},
        // A tag the server lacks survives.
        {"", "<OLD TAG>", "<Default>", "<OLD TAG>", false, "", "", "<OLD TAG>"},
        {three, "<SHEET>", kThree, "<SHEET>", false, "", "", "<SHEET>"},
        {three, "<RETIRED>", kThree, "<RETIRED>", false, "", "", "<RETIRED>"},
        // Another server's Input prompts for nothing and is kept as it stands.
        {three, "Input", kThree, "Input", false, "", "", "Input"},
        {three, "Input: Sheet", kThree, "Input: Sheet", false, "", "", "Input: Sheet"},
        // A blank tag adds nothing: the first tag stands.
        {"", "", "<Default>", "Input", true, "", "", "Input: "},
        {three, " ", kThree, "<DRAWING>", false, "", "", "<DRAWING>"},
        // A server without tags stores the entry's text.
        {metatext_servers::kNoTagsProgId, "", kNone, "<No tags defined>", false, "", "", "<No tags defined>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server + " / " + c.text);
        // The same frame serves every case, so both values are set anew. The OK at the end of the
        // previous case has closed its dialog, and Open starts with a fresh one.
        Give(c.server, c.text);
        frmMetaProps* d = Open();
        ASSERT_TRUE(d);
        EXPECT_EQ(Selected(d->cmbRodoDadier()), c.shownServer);
        EXPECT_EQ(Selected(d->cmbMetaTag()), c.shownTag);
        EXPECT_EQ(d->txtPrompt().Enabled(), c.promptEnabled);
        EXPECT_EQ(d->lblPrompt().Enabled(), c.promptEnabled);
        EXPECT_EQ(d->txtPrompt().Text(), c.shownPrompt);
        if (!c.typedPrompt.empty()) d->txtPrompt().setText(c.typedPrompt);
        // Enter is OK.
        Key(d->txtName().widget(), Qt::Key_Return);
        EXPECT_FALSE(d->loaded());
        // Choosing "<Default>" is stored as an empty server, not as the entry's text.
        EXPECT_EQ(Server(), c.server);
        EXPECT_EQ(Text(), c.written);
    }
}

TEST_F(MetaProps, AnUnregisteredServerIsWarnedOfOnceAndLeavesOnlyCancel) {
    // The stray server is registered, but not in the category: it is never made.
    const metatext_test::Module other = metatext_test::LoadModule();
    ASSERT_TRUE(other.log) << other.error;
    // A reference to the prompter's growing list, so boxes shown later appear in it without asking
    // again.
    const auto& boxes = platform::testing::scriptedPrompter().boxes();
    // One name nobody registered, one registered outside the category, and one that differs from
    // Orbel.ThreeTags.1 only in letter case, which shows that the match is case-sensitive.
    for (const std::string& server : {std::string("Orbel.Missing.1"), std::string(metatext_test::kStrayProgId),
                                     std::string("orbel.threetags.1")}) {
        SCOPED_TRACE(server);
        Give(server, "<SHEET>");
        const std::size_t before = boxes.size();
        // Has to be set up before Open, because the warning appears while the dialog is being
        // opened.
        platform::testing::scriptedPrompter().expect(1, "is not registered");
        frmMetaProps* d = Open();
        ASSERT_TRUE(d);
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, "WARNING: MetaText Server '" + server +
                                         "' is not registered\non this system. Please cancel the properties dialog "
                                         "and register the component.");
        EXPECT_EQ(boxes.back().icon, platform::ui::Icon::Exclamation);
        EXPECT_EQ(boxes.back().buttons, platform::ui::Buttons::OK);
        EXPECT_FALSE(d->cmdOK().Enabled());
        EXPECT_EQ(d->cmbRodoDadier().ListIndex(), 0);
        // The list falls back to the built-in server's tags, and the frame's own tag is added at
        // the end so that it is still shown.
        EXPECT_EQ(Entries(d->cmbMetaTag()), (std::vector<std::string>{"Input/-1", "User/0", "<SHEET>/0"}));
        // Shown again while open: no second warning; Enter does not write.
        EXPECT_TRUE(plot::SHELL_MODULE::ShowGraphicProperties(meta.get()));
        EXPECT_EQ(boxes.size(), before + 1);
        Key(d->txtName().widget(), Qt::Key_Return);
        EXPECT_TRUE(d->loaded());
        // Escape works as Cancel. The frame keeps the server that could not be found, as well as
        // its tag.
        Key(d->txtName().widget(), Qt::Key_Escape);
        EXPECT_FALSE(d->loaded());
        EXPECT_EQ(Server(), server);
        EXPECT_EQ(Text(), "<SHEET>");
    }
    EXPECT_EQ(std::string(other.log()), "");
}

TEST_F(MetaProps, AUserTypeNameHoldingTheMarkStillGivesItsServer) {
    // Puts the mark inside the name, so the entry holds two of them. The ProgID is what follows
    // the last one; cutting at the first would give " Three", the blanks and more, and no server
    // would match.
    ASSERT_EQ(com::Categories::set_user_type(metatext_servers::CLSID_ThreeTags, 2, "Tags ~ Three"), com::S_OK);
    Give(metatext_servers::kThreeTagsProgId, "<SHEET>");
    frmMetaProps* d = Open();
    ASSERT_TRUE(d);
    EXPECT_EQ(Selected(d->cmbRodoDadier()), Entry("Tags ~ Three", metatext_servers::kThreeTagsProgId));
    EXPECT_EQ(Selected(d->cmbMetaTag()), "<SHEET>");
    d->cmdOK().Click.raise(-1);
    EXPECT_EQ(Server(), metatext_servers::kThreeTagsProgId);
    EXPECT_EQ(frmMetaProps::EntryIdentifier("Name~Prog.Id"), "Prog.Id");
    // Text without a mark has no identifier, and the answer is empty rather than the whole text.
    EXPECT_EQ(frmMetaProps::EntryIdentifier("No mark"), "");
}

// ---- the name ----

TEST_F(MetaProps, TheNameIsCheckedAsTypedAndWrittenFirst) {
    struct Case {
        const char* typed;
        const char* message;  // empty: accepted
    } cases[] = {
        {"", "A non-blank name must be supplied"},
        {"   ", "A non-blank name must be supplied"},
        {"title", "A graphic with the given name already exists."},
        {"Title", "A graphic with the given name already exists."},
        {"SURVEYOR", ""},
        {" Sheet no ", ""},
    };
    // "title" and "Title" are both refused, so letter case does not make a name different, yet
    // "SURVEYOR" passes because the graphic it matches is the frame itself. " Sheet no " is stored
    // with its outer blanks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmMetaProps* d = Open();
        ASSERT_TRUE(d);
        // Read anew for each case, since an accepted name renames the frame for the cases after
        // it.
        const std::string before = Name();
        d->txtName().setText(c.typed);
        // Moves the focus off the name box, so finding it there after a refusal proves that the
        // dialog put it back.
        d->cmbRodoDadier().SetFocus();
        // Leaves a server change waiting, so a refused name can be seen to hold back the other
        // values as well.
        ASSERT_TRUE(plot::SHELL_MODULE::SelectByText(d->cmbRodoDadier(), kThree));
        if (*c.message) platform::testing::scriptedPrompter().expect(1, c.message);
        d->cmdOK().Click.raise(-1);
        if (*c.message) {
            const auto& box = platform::testing::scriptedPrompter().boxes().back();
            EXPECT_EQ(box.text, c.message);
            EXPECT_EQ(box.icon, platform::ui::Icon::Information);
            EXPECT_EQ(box.buttons, platform::ui::Buttons::OKCancel);
            EXPECT_TRUE(d->loaded()) << "the dialog stays open";
            EXPECT_EQ(Name(), before);
            EXPECT_EQ(Server(), "") << "nothing is written";
            EXPECT_EQ(d->widget()->focusWidget(), d->txtName().widget()) << "the name box gets the focus";
            // Closes the refused dialog; otherwise the next case's Open would show this same one
            // again, with the typed values still in it.
            d->cmdCancel().Click.raise(-1);
        } else {
            EXPECT_FALSE(d->loaded());
            EXPECT_EQ(Name(), c.typed);
            EXPECT_EQ(Server(), metatext_servers::kThreeTagsProgId);
            // The frame now answers to the typed name, which also proves that the template finds
            // it under that name.
            meta = Find(c.typed);
            ASSERT_TRUE(meta);
            // Clears the server again, since a refused case expects to find it empty.
            Give("", "User");
        }
    }
}

TEST_F(MetaProps, WithoutAFrameShowsNothingAndWritesNothing) {
    // Made directly and not through the shell, so no frame is ever given to it.
    frmMetaProps d(forms::ThisModule());
    d.Load();
    EXPECT_EQ(d.txtName().Text(), "");
    // "<Default>" and the two servers of this fixture's module. The opening test counts four
    // because it loads a second module.
    EXPECT_EQ(d.cmbRodoDadier().ListCount(), 3);
    d.cmdOK().Click.raise(-1);
    EXPECT_TRUE(d.loaded());
    EXPECT_EQ(Name(), "Surveyor");
    EXPECT_EQ(Text(), "User");
    // The dialog is a local and is destroyed before TearDown runs, so it has to be unloaded here.
    d.Unload();
}

// ---- the golden, under Xvfb ----

constexpr const char* kUnderXvfb = "METAPROPS_UNDER_XVFB";

TEST_F(MetaProps, TheDialogOverAMetaTextFrameEqualsItsGolden) {
    // An ordinary run skips this test. It does its work when the variable is set, in the run that
    // the test below starts.
    if (!std::getenv(kUnderXvfb)) GTEST_SKIP() << "run under Xvfb by TheDialogUnderXvfbEqualsItsGolden";
    Give(metatext_servers::kThreeTagsProgId, "<SHEET>");
    frmMetaProps* d = Open();
    ASSERT_TRUE(d);
    // Repaints and lets waiting events run before the picture is taken, so that the grab shows the
    // finished dialog.
    d->Refresh();
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabTopLevel(d->widget()), "plot_meta_props"));
}

// A plain TEST, as the fixture is needed only in the run it starts. The inner test is named by a
// string, so renaming that test or its fixture means changing the string too.
TEST(MetaPropsProgram, TheDialogUnderXvfbEqualsItsGolden) {
    plot_testing::ExpectPassesUnderXvfb(kUnderXvfb, "MetaProps.TheDialogOverAMetaTextFrameEqualsItsGolden", "");
}

}  // namespace meta_props_test
