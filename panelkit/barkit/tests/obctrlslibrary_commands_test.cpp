// The command members: entries driven by command name on every bar that carries them,
// docked or floating; the application object's scratch values; configuration access.
#include "panelkit/barkit/OBCTRLSLIBRARY.h"

#include <gtest/gtest.h>

#include "library_testing.h"
#include "panelkit/FACES.h"
#include "platform/vb/convert.h"

namespace barkit::testing {
namespace {

using panelkit::testing::FakeControl;

// Two registered bars on the host: bar 0 with Save, Snap (toggle), Grid (combo), Layer
// (combo) and Status (panel); bar 1 with Grid (push) and Layer (combo).
class ObctrlsCommandsTest : public LibraryTest {
protected:
    // Both factories are set before the first combo is added, so that the placeholders of the
    // combos can be the fakes that list() casts to. Grid is deliberately a different kind of entry
    // on each bar, while Layer is a combo on both.
    void SetUp() override {
        LibraryTest::SetUp();
        ObToolbar& a = host->bar(0);
        ObToolbar& b = static_cast<ObToolbar&>(host->controlArray("bar").Load(1));
        host->fakeEmbedded(a);
        host->fakeEmbedded(b);
        a.AddPushButton("Save", {}, "Save");
        a.AddToggleButton("Snap", {}, "Snap");
        a.AddCombo("Grid", "Grid sizes", "Grid");
        a.AddCombo("Layer", "Layer names", "Layer");
        a.AddPanel("Status", "Ready");
        b.AddPushButton("Grid", {}, "Grid");
        b.AddCombo("Layer", "Layer names", "Layer");
        library->AddBar(a);
        library->AddBar(b);
        layerA = list(a, "Layer");
        layerB = list(b, "Layer");
    }
    // The cast is unchecked, so the command must name a combo on a bar that went through
    // fakeEmbedded. The raw pointer stays usable after the return because the host's embedded list
    // shares ownership of the fake.
    static FakeControl* list(ObToolbar& bar, const char* command) {
        return static_cast<FakeControl*>(bar.buttons()->item(com::Variant::from_utf8(command))->PlaceholderFor().get());
    }
    // The result of the lookup is dereferenced at once, so the bar must carry the command.
    panelkit::Button& entry(std::int16_t bar, const char* command) {
        return *host->bar(bar).buttons()->item(com::Variant::from_utf8(command));
    }
    FakeControl* layerA = nullptr;
    FakeControl* layerB = nullptr;
};

TEST_F(ObctrlsCommandsTest, ButtonStatesGoToPushAndToggleEntriesOnly) {
    library->ObSetFunctionState(host.get(), "Snap", true);
    EXPECT_TRUE(entry(0, "Snap").Value());
    EXPECT_TRUE(library->ObGetFunctionState(host.get(), "Snap"));
    bool value = false;
    // The return value tells whether an entry answered; the state itself comes back through the
    // last argument. With no form given, Snap is still found on the host's bar.
    EXPECT_TRUE(platform::vb::CBool(library->ObTGetFunctionState(nullptr, "Snap", value)));
    EXPECT_TRUE(value);
    library->ObSetFunctionState(host.get(), "Snap", false);
    EXPECT_FALSE(entry(0, "Snap").Value());

    // Grid is a combo on bar 0 and a push button on bar 1: the push button answers.
    library->ObSetFunctionState(nullptr, "Grid", true);
    EXPECT_TRUE(entry(1, "Grid").Value());
    EXPECT_TRUE(library->ObGetFunctionState(nullptr, "Grid"));

    // Enabling follows the same rule as the state: the push button on bar 1 changes and the combo
    // of the same name on bar 0 stays enabled.
    library->ObSetFunctionEnabled(nullptr, "Grid", false);
    EXPECT_FALSE(entry(1, "Grid").Enabled());
    EXPECT_TRUE(entry(0, "Grid").Enabled());
    library->ObSetButtonEnable(nullptr, "Grid", true);
    EXPECT_TRUE(entry(1, "Grid").Enabled());
    library->ObSetFunctionVisible(nullptr, "Save", false);
    EXPECT_FALSE(entry(0, "Save").Visible());
    // Tips are not limited to push and toggle entries, so the Layer combos on both bars take the
    // text.
    library->ObSetButtonTip(nullptr, "Layer", "Pick a layer");
    EXPECT_EQ(entry(0, "Layer").ToolTipText(), "Pick a layer");
    EXPECT_EQ(entry(1, "Layer").ToolTipText(), "Pick a layer");

    // A command no bar carries changes nothing and answers "none".
    value = true;
    // The variable holds true beforehand, so a false written for the unknown command would show up
    // in the last check.
    EXPECT_FALSE(platform::vb::CBool(library->ObTGetFunctionState(nullptr, "Nothing", value)));
    EXPECT_FALSE(library->ObGetFunctionState(nullptr, "Nothing"));
    EXPECT_TRUE(value);
}

// Tells the two enabling members apart by counting writes. Save starts enabled, so
// ObSetButtonEnable with true writes nothing (0 changes), ObSetFunctionEnabled with the same true
// writes anyway (1), and ObSetButtonEnable with false is a real change (2).
TEST_F(ObctrlsCommandsTest, ButtonEnableWritesOnlyAChange) {
    // The entry tells a recording owner instead of its bar what is written to it.
    auto recorder = std::make_shared<panelkit::testing::RecordingBar>();
    entry(0, "Save").OwnerBar(recorder);
    library->ObSetButtonEnable(nullptr, "Save", true);
    EXPECT_TRUE(recorder->changes.empty());
    library->ObSetFunctionEnabled(nullptr, "Save", true);
    ASSERT_EQ(recorder->changes.size(), 1u);
    EXPECT_EQ(recorder->changes[0].property, "Enabled");
    library->ObSetButtonEnable(nullptr, "Save", false);
    EXPECT_EQ(recorder->changes.size(), 2u);
    EXPECT_FALSE(entry(0, "Save").Enabled());
    // Gives the entry back to its own bar, so that the fixture is torn down with the recorder out
    // of the way.
    entry(0, "Save").OwnerBar(host->bar(0).entryOwner());
}

TEST_F(ObctrlsCommandsTest, EnabledAnswersTheEntrysEnabled) {
    bool value = true;
    library->ObSetFunctionEnabled(nullptr, "Save", false);
    EXPECT_TRUE(platform::vb::CBool(library->ObGetFunctionEnabled(nullptr, "Save", value)));
    EXPECT_FALSE(value);
    library->ObSetFunctionEnabled(nullptr, "Save", true);
    EXPECT_TRUE(platform::vb::CBool(library->ObGetFunctionEnabled(nullptr, "Save", value)));
    EXPECT_TRUE(value);
    // Layer is a combo on both bars, so no entry answers. Starting from false matters: a combo's
    // own enabled state, if it were copied out, would turn the value true.
    value = false;
    EXPECT_FALSE(platform::vb::CBool(library->ObGetFunctionEnabled(nullptr, "Layer", value)));
    EXPECT_FALSE(value);
}

TEST_F(ObctrlsCommandsTest, ComboListsAreFilledAndSelectedOnEveryBar) {
    library->ObAddFunctionListItem(nullptr, "Layer", "North", 7);
    library->ObAddFunctionListItem(nullptr, "Layer", "South", 9);
    ASSERT_EQ(layerA->list.size(), 2u);
    EXPECT_EQ(layerA->list[1], (std::pair<std::string, std::int32_t>{"South", 9}));
    EXPECT_EQ(layerB->list, layerA->list);

    // Nothing is selected yet on either bar, so both output arguments must come back with the
    // values set here.
    std::string item = "kept";
    std::int32_t data = -5;
    library->ObGetFunctionListItem(nullptr, "Layer", item, data);
    EXPECT_EQ(item, "kept");
    EXPECT_EQ(data, -5);

    struct Case {
        const char* name;
        std::function<void()> select;
        std::int32_t index;  // the selection afterwards, on both bars
    };
    // The cases run in order and each starts from the selection the previous one left. With two
    // items the valid indexes are 0 and 1, so -1 and 2 are ignored and the selection stays at 0;
    // likewise the unknown text "East" leaves it at 1. Reordering the cases would change the
    // expected numbers.
    const Case cases[] = {
        {"by text, any case", [&] { library->ObSetItemIndexByText(nullptr, "Layer", "NORTH"); }, 0},
        {"by data", [&] { library->ObSetItemIndexByData(nullptr, "Layer", 9); }, 1},
        {"no such text", [&] { library->ObSetItemIndexByText(nullptr, "Layer", "East"); }, 1},
        {"by index", [&] { library->ObSetItemIndex(nullptr, "Layer", 0); }, 0},
        {"index -1", [&] { library->ObSetItemIndex(nullptr, "Layer", -1); }, 0},
        {"index past the list", [&] { library->ObSetItemIndex(nullptr, "Layer", 2); }, 0},
        {"index of the last", [&] { library->ObSetItemIndex(nullptr, "Layer", 1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        EXPECT_EQ(layerA->listIndex, c.index);
        EXPECT_EQ(layerB->listIndex, c.index);
    }
    // Makes the bars disagree: bar 0 now selects North (7) while bar 1 still selects South (9)
    // from the last case.
    layerA->listIndex = 0;
    library->ObGetFunctionListItem(host.get(), "Layer", item, data);
    EXPECT_EQ(item, "South");  // the last bar with a selection wins
    EXPECT_EQ(data, 9);
}

TEST_F(ObctrlsCommandsTest, StatusPanelsTakeTextAndProgress) {
    library->StatusMsg(host.get(), "Status", "Working", true);
    EXPECT_EQ(entry(0, "Status").Caption(), "Working");
    EXPECT_EQ(library->GetStatusMsg(host.get(), "Status"), "Working");
    // An unknown command gives an empty text rather than an error.
    EXPECT_EQ(library->GetStatusMsg(host.get(), "Missing"), "");
    library->StatusProg(host.get(), "Status", 40);
    EXPECT_EQ(entry(0, "Status").Progress(), 40);
}

// A scan hands out one bar per OBTNextScan, answering a Boolean while there is a bar and Empty at
// the end. The command members called between two steps must leave the current bar and the scanned
// form as they were, or the scan would skip or repeat a bar.
TEST_F(ObctrlsCommandsTest, ACommandMemberInsideAScanLeavesTheScanWhereItWas) {
    library->ObTBeginScan(host.get());
    ASSERT_EQ(library->OBTNextScan().vt, VT_BOOL);
    const auto first = library->aBar();
    // One writing and one reading member are tried; Grid's push button sits on bar 1, beyond the
    // bar where the scan stands.
    library->ObSetFunctionState(host.get(), "Snap", true);
    bool state = false;
    library->ObTGetFunctionState(host.get(), "Grid", state);
    EXPECT_EQ(library->aBar(), first);
    EXPECT_EQ(library->current().scanForm, host.get());
    ASSERT_EQ(library->OBTNextScan().vt, VT_BOOL);
    // The scan goes on with the second bar, and the next step finds no third one.
    EXPECT_EQ(library->currentBar(), &host->bar(1));
    EXPECT_EQ(library->OBTNextScan().vt, VT_EMPTY);
}

// The string, flag and value are stored in the application's value table under names such as
// "aString" and read back through the library. The spin steps are checked on the library's own
// current state instead. The fractions used are exact in binary, so comparing them for equality is
// sound.
TEST_F(ObctrlsCommandsTest, ScratchValuesGoThroughTheApplicationObject) {
    library->ShellString("Zoom_SpinUp");
    library->ShellCmdFlag(1);
    library->ShellValue(com::Variant(2.5));
    EXPECT_EQ(platform::vb::CStr(app->values["aString"]), "Zoom_SpinUp");
    EXPECT_EQ(platform::vb::CInt(app->values["aCmdFlag"]), 1);
    EXPECT_EQ(library->ShellString(), "Zoom_SpinUp");
    EXPECT_EQ(library->ShellCmdFlag(), 1);
    EXPECT_EQ(platform::vb::CDbl(library->ShellValue()), 2.5);
    library->aSpinUp(0.5f);
    library->aSpinDown(-1.5f);
    EXPECT_EQ(library->current().aSpinUp, 0.5f);
    EXPECT_EQ(library->aSpinDown(), -1.5f);
}

TEST_F(ObctrlsCommandsTest, ConfigurationValuesAreReadAndWrittenInTheWorkspacesFile) {
    writeBars("[Functions]\nIconSet0=icons.bmp,16,15\nIconSetCount=0\n");
    // The default holds a comma and must come back whole, not cut at it.
    EXPECT_EQ(library->GetConfigValue("Functions", "Missing", "As given, kept"), "As given, kept");
    EXPECT_NE(library->SetConfigValue("Extra", "Key", "Value"), 0);
    // Section and key are found whatever their case: written as Extra and Key, read as extra and
    // KEY.
    EXPECT_EQ(library->GetConfigValue("extra", "KEY", ""), "Value");
    EXPECT_NE(library->ClearConfigSection("Extra"), 0);
    EXPECT_EQ(library->GetConfigValue("Extra", "Key", "gone"), "gone");
    std::int16_t n = -1;
    EXPECT_TRUE(library->GetIconSetNumber("icons.bmp,16,15", n));
    EXPECT_EQ(n, 0);
    // No set has this text, so the answer is false, yet the number is still written: 1, the one
    // following IconSet0.
    EXPECT_FALSE(library->GetIconSetNumber("other.bmp", n));
    EXPECT_EQ(n, 1);
}

// Starts from the plain fixture because its bars come from the configuration file rather than
// being built by hand.
class ObctrlsFloatingCommandsTest : public LibraryTest {};

TEST_F(ObctrlsFloatingCommandsTest, ADockedBarAndItsFloatingCopyBothChange) {
    // The names chain together: Bar0 names Main, [Toolbar.Main] lists Snap as its button, and
    // [Functions] defines Snap as a toggle. Both bars carry the same command, so one call has
    // several entries to reach.
    writeBars(
        "[Host.Toolbars]\nBarCount=2\nBar0=Name=Main;Visible=Yes\nBar1=Name=Other;Visible=Yes\n"
        "[Toolbar.Main]\nButtonCount=1\nButton0=Snap\n"
        "[Toolbar.Other]\nButtonCount=1\nButton0=Snap\n"
        "[Functions]\nSnap=TOGGLE,/Snap,Snap\n");
    library->ObTSetup(*host, "Host");
    // Floating bar 0 adds a copy and keeps the docked bar, so Snap now exists three times.
    library->ObTFloat(*host, host->bar(0));
    library->ObSetFunctionState(host.get(), "Snap", true);
    EXPECT_TRUE(host->bar(0).buttons()->item(com::Variant::from_utf8("Snap"))->Value());
    EXPECT_TRUE(host->bar(1).buttons()->item(com::Variant::from_utf8("Snap"))->Value());
    // The two docked bars come before the floating copy in the manager, which makes the copy item
    // 3. The manager hands out an object face, from which the toolbar behind it is fetched.
    ObToolbar* floated = panelkit::implementationOf<ObToolbar>(
        host->manager().ItemAsObject(com::Variant(std::int32_t{3})).get(), panelkit::CLSID_ObToolbar);
    // Stops the test here if item 3 is not a toolbar, since the next line dereferences the
    // pointer.
    ASSERT_NE(floated, nullptr);
    EXPECT_TRUE(floated->buttons()->item(com::Variant::from_utf8("Snap"))->Value());
    // The bars are unloaded while the form is still loaded; TearDown unloads the form afterwards.
    library->ObTUnloadBars(*host);
}

}  // namespace
}  // namespace barkit::testing
