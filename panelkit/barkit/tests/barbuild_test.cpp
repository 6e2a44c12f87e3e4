// The builders on a real bar: what each definition adds, image sets, the messages.
#include <gtest/gtest.h>

#include "barkit_testing.h"
#include "panelkit/FACES.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

namespace barkit::testing {
namespace {

using Calls = std::vector<std::string>;

// The entry calls made on the bar (image sets and sizes apart).
Calls entryCalls(const RecordingFace& r) {
    // Keeps the order of the calls, so comparing the result also checks the order of the entries.
    // SetImageSize and SetBarHeight fall out because they do not begin with Add.
    Calls out;
    for (const auto& c : r.calls)
        if (c.starts_with("Add") && !c.starts_with("AddImageSet")) out.push_back(c);
    return out;
}

// One button of the test bar and the call expected from each builder. They differ in places: only
// the builder from properties adds a MENUITEM, and it cuts a TOGGLE tip at the bar, so "Snap
// on|more" gives "Snap on" there and stays whole in the direct one.
struct GrammarCase {
    const char* command;
    // Null for the built-in commands, which then get no line under [Functions].
    const char* definition;
    const char* fromProperties;  // the call, or "" for none
    const char* direct;
};

// Entries in order: the SPIN values carry over from one SPIN entry to the next.
const GrammarCase kGrammar[] = {
    {"Zoom", "PUSH,3/12,Zoom in", "AddPushButton(Zoom,3.12,,Zoom in,0,0,20,20)",
     "AddPushButton(Zoom,3.12,,Zoom in,0,0,20,20)"},
    {"Refresh", "PUSH,/Refresh,Refresh the view", "AddPushButton(Refresh,-1.-1,Refresh,Refresh the view,0,0,20,20)",
     "AddPushButton(Refresh,-1.-1,Refresh,Refresh the view,0,0,20,20)"},
    {"Pan", "PUSH,3/2/Pan,Pan the map|x~400~80", "AddPushButton(Pan,3.2,Pan,Pan the map,400,80,20,20)",
     "AddPushButton(Pan,3.2,Pan,Pan the map,400,80,20,20)"},
    {"Bare", "PUSH,3/12", "AddPushButton(Bare,3.12,,,0,0,20,20)", "AddPushButton(Bare,3.12,,,0,0,20,20)"},
    {"Word", "PUSH,word,Tip", "AddPushButton(Word,0.-1,,Tip,0,0,20,20)", "AddPushButton(Word,0.-1,,Tip,0,0,20,20)"},
    {"Odd", "PUSH,3/1.5/a/b,Tip|i~x~7", "AddPushButton(Odd,3.2,a/b,Tip,0,7,20,20)",
     "AddPushButton(Odd,3.2,a/b,Tip,0,7,20,20)"},
    {"Open", "MENUITEM,3/4/Open,Open a file|x~y~z", "AddMenuItem(Open,3.4,Open,Open a file)", ""},
    {"Snap", "TOGGLE,3/5/Snap,Snap on|more", "AddToggleButton(Snap,3.5,Snap,Snap on,20,20)",
     "AddToggleButton(Snap,3.5,Snap,Snap on|more,20,20)"},
    {"Scale", "DIP,3/!Scale 1:50000,Scale|rest", "AddPanel(Scale,Scale 1:50000,True,Scale)",
     "AddPanel(Scale,Scale 1:50000,True,Scale|rest)"},
    {"Coords", "BUMP,/X,Coords|r", "AddPanel(Coords,X,False,Coords)", "AddPanel(Coords,X,False,Coords|r)"},
    {"Layer", "COMBO,!Wide text,Layer|x", "AddCombo(Layer,!Wide text,Layer)", "AddCombo(Layer,!Wide text,Layer)"},
    {"Other", "SPIN,1/9/2,Other|x", "AddSpin(Other,1,9,2,0,0,Other)", "AddSpin(Other,1,9,2,0,0,Other|x)"},
    {"Step", "SPIN,//5,Step", "AddSpin(Step,1,9,5,0,0,Step)", "AddSpin(Step,1,9,5,0,0,Step)"},
    {"Rotation", "SPIN,0/360/1/10/0.5,Rotation", "AddSpin(Rotation,0,360,1,10,0.5,Rotation)",
     "AddSpin(Rotation,0,360,1,10,0.5,Rotation)"},
    {"List", "LIST,3/1,Unknown kind", "", ""},
    {"push", "push,3/1,Kinds keep their case", "", ""},
    {"!GAP", nullptr, "AddGap()", "AddGap()"},
    {"!SEPARATOR", nullptr, "AddSeparator()", "AddSeparator()"},
    {"!SOFTBREAK", nullptr, "AddGap()", "AddGap()"},
    {"!BREAK", nullptr, "AddGap()", "AddGap()"},
    {"!MXSTART", nullptr, "", ""},
    {"!MXEND", nullptr, "", ""},
};

std::string grammarConfig() {
    // Set 3 serves the numbered images. Set 0 is there for the definition "word", whose text
    // without a slash reads as set 0 with no image, giving 0.-1.
    std::string buttons, functions = "[Functions]\nIconSetCount=3\nIconSet0=icons.bmp,20,15\nIconSet3=icons.bmp,20,15\n";
    int i = 0;
    for (const auto& c : kGrammar) {
        // Numbers run from Button0 without a gap, in table order. The order counts: Step is "//5"
        // and takes 1 and 9 from Other's "1/9/2" before it, giving 1, 9, 5.
        buttons += "Button" + std::to_string(i++) + "=" + c.command + "\n";
        if (c.definition) functions += std::string(c.command) + "=" + c.definition + "\n";
    }
    // After the loop i is the number of rows, 22, which is what ButtonCount has to say.
    return "[Toolbar.Main]\nButtonCount=" + std::to_string(i) +
           "\nButtonSize=20\nBitmapWidth=24\nBitmapHeight=15\n" + buttons + functions;
}

using BarBuild = BarkitTest;

TEST_F(BarBuild, EachDefinitionAddsItsEntry) {
    writeConfig(grammarConfig());
    // 260 wide makes 13 images of 20, enough for image 12 of "3/12" when counting from 0.
    writeBitmap("icons.bmp", 260, 15);
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "from properties");
        bar->Reset();
        // Both passes share one recorder, so the calls of the first must go before the second is
        // compared.
        recorder->calls.clear();
        // The builder from properties is given no bar name and finds its section through this tag;
        // the direct builder gets the name as an argument.
        bar->setTag("Name=Main");
        if (direct)
            BuildBarDirect(recorder.get(), "Main", context);
        else
            BuildBarFromProperties(recorder.get(), context);
        Calls expected;
        // An empty string stands for no call, so those rows add nothing to the list: 18 calls are
        // expected from properties and 17 from the direct builder, which leaves out the menu item.
        for (const auto& c : kGrammar)
            if (const char* call = direct ? c.direct : c.fromProperties; *call) expected.push_back(call);
        EXPECT_EQ(entryCalls(*recorder), expected);
        // The recorder hands the calls on to the real bar, so the bar must hold as many entries as
        // were recorded.
        EXPECT_EQ(bar->buttonCount(), static_cast<std::int16_t>(expected.size()));
        // Images 24 wide are cut to the button size; the sets 0 and 3 load once each.
        EXPECT_EQ(recorder->callsTo("Set"), (Calls{"SetImageSize(20,15)", "SetBarHeight(20)"}));
        // Set 3 comes first because Zoom, the first entry, names it; set 0 follows when Word is
        // reached.
        EXPECT_EQ(recorder->callsTo("AddImageSet"),
                  (Calls{"AddImageSet(pic,3,,20,15)", "AddImageSet(pic,0,,20,15)"}));
        // The unknown kinds LIST and push add no entry and are not reported either.
        EXPECT_TRUE(app->messages.empty()) << ::testing::PrintToString(app->messages);
    }
    // What the entries hold on the bar itself.
    bar->Reset();
    bar->setTag("Name=Main");
    // Built on the bar's own face this time, without the recorder between.
    BuildBarFromProperties(bar->dispatch().get(), context);
    const auto& pan = *bar->buttons()->item(platform::com::Variant::from_utf8("Pan"));
    EXPECT_EQ(pan.Image(), "3.2");
    EXPECT_EQ(pan.Caption(), "Pan");
    EXPECT_EQ(pan.ToolTipText(), "Pan the map");
    // From "x~400~80": the second part is the first delay and the third the repeat. A part that is
    // no number counts as 0, as "i~x~7" gives 0 and 7.
    EXPECT_EQ(pan.InitialRepeatDelay(), 400);
    EXPECT_EQ(pan.RepeatDelay(), 80);
    // The exclamation mark before "Scale 1:50000" asks for the full width and is not part of the
    // caption.
    EXPECT_TRUE(bar->buttons()->item(platform::com::Variant::from_utf8("Scale"))->isMaxWidth());
}

// Tips go through the workspace's translator in the builder from properties only; the
// library's messages never do.
TEST_F(BarBuild, TipsAreTranslatedByTheBuilderFromProperties) {
    phrasebook_testing::LrtContents lrt;
    // The second row offers a translation of the library's own message, so the check on the
    // messages below would fail if they were ever looked up.
    lrt.rows = {{"Zoom in", "Zoom in", "Vergroessern", std::nullopt},
                {"Toolbar setup error - missing^nfunction: ^1.", "x", "Funktion fehlt: ^1", std::nullopt}};
    const auto path = phrasebook_testing::makeLrt("TEST.LRT", lrt);
    phrasebook::activeLanguage() = "German";
    phrasebook::Translator translator;
    translator.setDatabaseName(path);
    context.translator = &translator;
    // Snap's tip is "Zoom in|x": it finds its translation only because the builder from properties
    // cuts it at the bar before the lookup. NoSuch has no definition and brings up the message.
    writeConfig("[Toolbar.Main]\nButtonCount=3\nButton0=Zoom\nButton1=Snap\nButton2=NoSuch\n"
                "[Functions]\nZoom=PUSH,/,Zoom in\nSnap=TOGGLE,/,Zoom in|x\n");
    bar->setTag("Name=Main");
    BuildBarFromProperties(recorder.get(), context);
    // The recorder is not cleared here, so the calls of both builds stand in one list below, those
    // from properties first.
    bar->Reset();
    BuildBarDirect(recorder.get(), "Main", context);
    // The language is shared by the whole process and would otherwise carry over into later tests.
    phrasebook::activeLanguage().clear();
    EXPECT_EQ(entryCalls(*recorder), (Calls{"AddPushButton(Zoom,-1.-1,,Vergroessern,0,0,16,16)",
                                            "AddToggleButton(Snap,-1.-1,,Vergroessern,16,16)",
                                            "AddPushButton(Zoom,-1.-1,,Zoom in,0,0,16,16)",
                                            "AddToggleButton(Snap,-1.-1,,Zoom in|x,16,16)"}));
    // One message from each builder, both in English, with ^n turned into a carriage return and ^1
    // into the command.
    EXPECT_EQ(app->messages, (Calls(2, "Toolbar setup error - missing\rfunction: NoSuch.")));
}

// The host's box gets the filled template and the style; without an application object the
// plain box, titled "barkit", shows it instead.
TEST_F(BarBuild, MessagesGoToTheHostOrThePlainBox) {
    const Variant args[] = {Variant::from_utf8("Bad"), Variant::from_utf8("3/x")};
    HostMessage(appFace.get(), "^1^nwhile processing: ^2", args, 49);
    // The host receives a finished text: ^1 and ^2 are filled in before the call, and 49 is passed
    // on unchanged.
    EXPECT_EQ(app->log, (Calls{"MsgBoxSub(Bad\rwhile processing: 3/x,49)"}));
    auto& prompter = platform::testing::scriptedPrompter();
    prompter.expect(1, "while processing").expect(1, "underflow");
    HostMessage(nullptr, "^1^nwhile processing: ^2", args, 49);
    SystemMessage("Workspace stack underflow. Restoring default workspace.");
    // Stops the test when the number is wrong, as the loop below would pass over an empty list
    // without checking anything.
    ASSERT_EQ(prompter.boxes().size(), 2u);
    for (const auto& box : prompter.boxes()) {
        EXPECT_EQ(box.caption, "barkit");
        // Style 49 was given to the first of them, yet the plain box shows with 0.
        EXPECT_EQ(box.style(), 0u);
    }
}

TEST_F(BarBuild, AMissingSectionGivesAnEmptyBarOfDefaultSizes) {
    writeConfig("[Functions]\nZoom=PUSH,3/12,Zoom in\n");
    bar->setTag("Name=Nowhere");
    BuildBarFromProperties(recorder.get(), context);
    // Width, height and bar height each fall back to 16.
    EXPECT_EQ(recorder->callsTo("Set"), (Calls{"SetImageSize(16,16)", "SetBarHeight(16)"}));
    // Set 3 is not defined and no entry is made, as no button names Zoom.
    EXPECT_TRUE(recorder->callsTo("Add").empty());
    // A bar without a name reads the section "Toolbar." itself.
    writeConfig("[Toolbar.]\nButtonCount=1\nButton0=!GAP\n");
    recorder->calls.clear();
    BuildBarDirect(recorder.get(), "", context);
    EXPECT_EQ(entryCalls(*recorder), (Calls{"AddGap()"}));
}

TEST_F(BarBuild, ACountThatIsNoNumberStopsTheBuild) {
    // 13 is a type mismatch and 6 an overflow: 40000 is a number but exceeds 32767, the largest
    // 16-bit integer. "ButtonSize=" shows that a key present but empty is an error, while a
    // missing key takes its default.
    for (const auto& [section, error] : std::vector<std::pair<std::string, int>>{
             {"ButtonCount=abc\n", 13}, {"ButtonCount=2\nButtonSize=\n", 13},
             {"ButtonCount=2\nBitmapHeight=x\n", 13}, {"ButtonCount=40000\n", 6}}) {
        SCOPED_TRACE(section);
        writeConfig("[Toolbar.Main]\n" + section + "Button0=!GAP\n");
        recorder->calls.clear();
        try {
            BuildBarDirect(recorder.get(), "Main", context);
            // Without this a build that raises nothing would pass the test.
            ADD_FAILURE() << "no error";
        } catch (const platform::vb::VbError& e) {
            EXPECT_EQ(e.number(), error);
        }
        // The numbers are read before the first entry is made; otherwise Button0 would have left
        // an AddGap here.
        EXPECT_TRUE(entryCalls(*recorder).empty());
    }
}

TEST_F(BarBuild, SetsLoadOncePerBuildAndIconSetsComeFirst) {
    // A and B share set 3 and C uses set 4. IconSet4 gives no size and takes the bar's, 16 by the
    // default and 15 from BitmapHeight. No entry uses set 2, so its missing bitmap goes unnoticed.
    writeConfig("[Toolbar.Main]\nButtonCount=3\nBitmapHeight=15\nButton0=A\nButton1=B\nButton2=C\n"
                "[Functions]\nIconSetCount=4\nIconSet3=icons.bmp,16,15\nIconSet4=more.bmp\n"
                "IconSet2=missing.bmp\nA=PUSH,3/1\nB=PUSH,3/2\nC=PUSH,4/0\n");
    writeBitmap("icons.bmp", 64, 15);
    writeBitmap("more.bmp", 32, 15);
    // The second build must load the sets again: what counts as loaded is kept for one build, not
    // for the life of the bar.
    for (int build = 0; build < 2; ++build) {
        bar->Reset();
        recorder->calls.clear();
        bar->setTag("Name=Main");
        BuildBarFromProperties(recorder.get(), context);
        EXPECT_EQ(recorder->callsTo("AddImageSet"), (Calls{"AddImageSet(pic,3,,16,15)", "AddImageSet(pic,4,,16,15)"}));
    }
    // Sets of the IconSets property at the bar's own image size, before the entries: a part
    // that is no number, a set met twice and a bitmap that is not there are passed over
    // without a word.
    bar->Reset();
    recorder->calls.clear();
    // Of 4/x/2/4/3 there remain 4 and 3, in that order. The entries then find both sets loaded and
    // do not load them a second time.
    bar->setTag("Name=Main;IconSets=4/x/2/4/3");
    BuildBarFromProperties(recorder.get(), context);
    EXPECT_EQ(recorder->callsTo("AddImageSet"), (Calls{"AddImageSet(pic,4)", "AddImageSet(pic,3)"}));
    // The set comes before the first entry, not merely before the entry that needs it.
    EXPECT_EQ(recorder->callsTo("Add").front(), "AddImageSet(pic,4)");
    EXPECT_TRUE(app->messages.empty()) << ::testing::PrintToString(app->messages);
    // more.bmp is 32 wide, two images of 16, so index 1 of set 4 exists.
    EXPECT_TRUE(bar->painter().ImageKeyExists("X4.1"));
    EXPECT_EQ(bar->buttonCount(), 3);
    // The direct builder does not read the property.
    bar->Reset();
    recorder->calls.clear();
    BuildBarDirect(recorder.get(), "Main", context);
    // Back to the order in which the entries first use the sets, and with the sizes from the
    // [Functions] section.
    EXPECT_EQ(recorder->callsTo("AddImageSet"), (Calls{"AddImageSet(pic,3,,16,15)", "AddImageSet(pic,4,,16,15)"}));
}

TEST_F(BarBuild, ProblemsAreReportedAndTheBuildGoesOn) {
    writeBitmap("icons.bmp", 64, 15);
    for (const char* reportMissing : {"0", "1"}) {
        SCOPED_TRACE(reportMissing);
        // Button1 is left out on purpose and missing.bmp is never written. The command !Gap
        // differs from !GAP in case alone and counts as unknown.
        writeConfig(std::string("[Debug]\nReportMissing=") + reportMissing +
                    "\n[Toolbar.Main]\nButtonCount=10\nBitmapHeight=15\nButton0=Zoom\nButton2=!Gap\nButton3=!MXSTART\n"
                    "Button4=NoSuch\nButton5=Menu\nButton6=Broken\nButton7=Huge\nButton8=Index\nButton9=Last\n"
                    "[Functions]\nIconSet3=icons.bmp\nIconSet7=missing.bmp,16,15\nZoom=PUSH,3/1\nMenu=MENU\n"
                    "Broken=PUSH,7/1,Tip\nHuge=PUSH,99999/1/Huge\nIndex=PUSH,3/70000\nLast=TOGGLE,/Last\n");
        bar->Reset();
        recorder->calls.clear();
        app->messages.clear();
        app->styles.clear();
        BuildBarDirect(recorder.get(), "Main", context);
        Calls expected;
        std::vector<std::int16_t> styles;
        // A gap in the button numbers is reported only when ReportMissing is 1. It comes first
        // because Button1 is reached before the other faulty ones; the messages follow the button
        // order.
        if (*reportMissing == '1') {
            expected.push_back("Toolbar setup error - Missing button: Button1.");
            styles.push_back(1);
        }
        for (const char* m : {"Toolbar setup error - unknown\rfunction: !Gap.",
                              "Toolbar setup error - missing\rfunction: NoSuch.",
                              "Toolbar setup error - unknown\rfunction: Menu."}) {
            expected.push_back(m);
            styles.push_back(1);
        }
        // 99999 and 70000 do not fit in 16 bits. These three are errors met while working on a
        // definition and carry style 49, where the setup messages above carry 1.
        for (const char* m : {"File not found\rwhile processing: missing.bmp", "Overflow\rwhile processing: 99999",
                              "Overflow\rwhile processing: 70000"}) {
            expected.push_back(m);
            styles.push_back(49);
        }
        EXPECT_EQ(app->messages, expected);
        EXPECT_EQ(app->styles, styles);
        // An entry with a problem is still added with what could be read: Broken keeps 7.1
        // although its set did not load, Huge loses set and image but keeps its caption, and Index
        // keeps set 3 with no image.
        EXPECT_EQ(entryCalls(*recorder),
                  (Calls{"AddPushButton(Zoom,3.1,,,0,0,16,16)", "AddPushButton(Broken,7.1,,Tip,0,0,16,16)",
                         "AddPushButton(Huge,-1.-1,Huge,,0,0,16,16)", "AddPushButton(Index,3.-1,,,0,0,16,16)",
                         "AddToggleButton(Last,-1.-1,Last,,16,16)"}));
    }
}

TEST_F(BarBuild, SymbolPaletteSetsAreMadeForEachEntry) {
    // Set 5 names no bitmap file but !SYMBOL_PALETTE, so its pictures come from the host. The
    // doubled backslashes are C++ escapes; the configuration holds two of them between Tree and
    // Dict.
    writeConfig("[Toolbar.Symbols]\nButtonCount=4\nButtonSize=24\nBitmapWidth=16\nBitmapHeight=15\n"
                "Button0=EditSymbolPalette\nButton1=Create Symbol:Tree\\\\Dict\nButton2=Create Symbol:Post\n"
                "Button3=Plain\n"
                "[Functions]\nIconSetCount=5\nIconSet5=!SYMBOL_PALETTE\n"
                "EditSymbolPalette=PUSH,5/0,Edit symbol palette\nCreate Symbol:Tree\\\\Dict=PUSH,5/3,Tree\n"
                "Create Symbol:Post=PUSH,5,Post\nPlain=PUSH,5/0/Caption\n");
    bar->setTag("Name=Symbols");
    BuildBarFromProperties(recorder.get(), context);
    // EditSymbolPalette asks for a ready bitmap. A Create Symbol command first describes its
    // picture and then fetches it, with the symbol's name taken from after the colon and up to the
    // backslashes.
    EXPECT_EQ(app->log, (Calls{"GetBitmap", "SetShapePictureInfo(16,15,0,16711935,Tree,1)", "ShapePicture",
                               "SetShapePictureInfo(16,15,0,16711935,Post,1)", "ShapePicture"}));
    // Three sets for four entries, since Plain adds none. No set number is passed, so the bar
    // names them itself, 4444 to 4446 below. The image in each is 0, whatever the definition says:
    // "5/3" for Tree becomes 4445.0.
    EXPECT_EQ(recorder->callsTo("AddImageSet"),
              (Calls{"AddImageSet(pic)", "AddImageSet(pic,,Symbols,16,15)", "AddImageSet(pic,,Symbols,16,15)"}));
    // Each set takes the name the bar gives it; a command that is neither kind adds no set
    // and takes the bar's last one.
    EXPECT_EQ(entryCalls(*recorder),
              (Calls{"AddPushButton(EditSymbolPalette,4444.0,,Edit symbol palette,0,0,24,24)",
                     "AddPushButton(Create Symbol:Tree\\\\Dict,4445.0,,Tree,0,0,24,24)",
                     "AddPushButton(Create Symbol:Post,4446.0,,Post,0,0,24,24)",
                     "AddPushButton(Plain,4446.0,Caption,,0,0,24,24)"}));
    EXPECT_TRUE(app->messages.empty()) << ::testing::PrintToString(app->messages);
    // The host's view and control may be given apart from the application object.
    auto view = std::make_shared<ScriptedApp>();
    const auto viewFace = panelkit::formsObjectFace(view);
    // One object plays both roles here, so its log collects the calls meant for either.
    context.mainView = viewFace.get();
    context.mapControl = viewFace.get();
    app->log.clear();
    bar->Reset();
    BuildBarFromProperties(recorder.get(), context);
    // The ready bitmap still comes from the application object; the view's four calls are the
    // description and the fetch for Tree and for Post.
    EXPECT_EQ(app->log, (Calls{"GetBitmap"}));
    EXPECT_EQ(view->log.size(), 4u);
}

}  // namespace
}  // namespace barkit::testing
