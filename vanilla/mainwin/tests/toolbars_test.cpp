// The main window's toolbars on the real window and document: the set each working mode asks
// the toolbar library for and the bars it leaves out, the Toolbars menu, the buttons that
// follow the taps, the Undo items and the tap-trail option (a recording library); the default
// configuration built by the real library (its bars, the map below them, the layer list of
// "CurrentLayer"); and the Scale menu's list of the data mode's scales.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "panelkit/OBTOOLBAR.h"
#include "panelkit/barkit/BARCONFIG.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/forms/controls.h"
#include "platform/gdi/dib.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "lib/units/UNITS.h"
#include "vanilla/docdb/BARSGEN.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;
using Words = std::vector<std::string>;

// The toolbar library as the window's toolbar set-up drives it: the set-up and button calls
// recorded ("ObTSetup Capture.MainView [GPSStatus]"), a scan over bars given by their names
// and Visible properties (a bar is its position, as aBar hands it out).
class RecordingBars final : public com::ObjectBase<RecordingBars, com::DispatchImpl<RecordingBars, com::IDispatch>> {
public:
    // One toolbar as the scan offers it. Tests list these in scan order, and the position in that
    // list is what aBar hands out and what ObTBarName and ObTGetProp take back.
    struct Bar {
        std::string name;
        std::string visible;  // "" for no Visible property
    };
    std::vector<Bar> bars;
    // Set-up and button calls land here in the order they were made. The scan, the property reads
    // and ObTUnloadBars leave no entry, so a test can compare the whole list with the calls it
    // expects.
    Words calls;
    // Counts the bars already stepped to, so the current bar is at - 1. It is 0 until the first
    // successful OBTNextScan, and aBar names a real bar only after that.
    std::size_t at = 0;
    float spinUp = 0, spinDown = 0;  // the library's spin percentages

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<RecordingBars, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    // The table by which late-bound callers find the members under their names. The handlers are
    // lambdas without captures that get the object as a void pointer; self and form are static so
    // that such lambdas can use them.
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        using host_testing::ArgText;
        // Shared signatures for the rows below. An entry marked PARAM_RETVAL is the place of the
        // result, not an argument the caller passes, so oneRet describes a call with a single
        // argument.
        static constexpr ParamDesc three[] = {{"a", VT_VARIANT}, {"b", VT_VARIANT}, {"c", VT_VARIANT}};
        static constexpr ParamDesc one[] = {{"a", VT_VARIANT}};
        static constexpr ParamDesc ret[] = {{"value", VT_VARIANT, PARAM_RETVAL}};
        static constexpr ParamDesc oneRet[] = {{"a", VT_VARIANT}, {"value", VT_VARIANT, PARAM_RETVAL}};
        static constexpr ParamDesc threeRet[] = {
            {"a", VT_VARIANT}, {"b", VT_VARIANT}, {"c", VT_VARIANT}, {"value", VT_VARIANT, PARAM_RETVAL}};
        static const auto self = [](void* s) -> RecordingBars& { return *static_cast<RecordingBars*>(s); };
        // The window argument is reduced to a word, since the expected strings could not name a
        // pointer that differs from run to run.
        static const auto form = [](const VARIANT& v) { return v.vt == VT_DISPATCH && v.pdispVal ? "form" : "none"; };
        static const Member members[] = {
            {"ObTSetup", DISPID_AUTO, INVOKE_FUNC, three,
             [](void* s, const Call& c) {
                 // The blanks are joined in whatever the arguments hold. An empty exclusion list
                 // therefore leaves a blank at the end, and an empty set name leaves two blanks in
                 // a row; the expected strings in the tests count on both.
                 self(s).calls.push_back(std::string("ObTSetup ") + form(c.arg(0)) + " " + ArgText(c.arg(1)) + " " +
                                         ArgText(c.arg(2)));
                 return S_OK;
             }},
            {"ObTBeginScan", DISPID_AUTO, INVOKE_FUNC, one, [](void* s, const Call&) { return self(s).at = 0, S_OK; }},
            {"OBTNextScan", DISPID_AUTO, INVOKE_FUNC, ret,
             [](void* s, const Call& c) {
                 // With two bars, at goes 0, 1, 2 and two calls answer True. The third leaves the
                 // result untouched and at where it is, so further calls find no bar either until
                 // ObTBeginScan sets it back to 0.
                 if (self(s).at < self(s).bars.size()) {
                     ++self(s).at;
                     Variant(true).detach(c.result);
                 }
                 return S_OK;
             }},
            {"aBar", DISPID_AUTO, INVOKE_PROPERTYGET, ret,
             [](void* s, const Call& c) {
                 // A plain number stands in for the bar object. The window passes it back
                 // unchanged, and the two members below use it as the index into bars.
                 return Variant(static_cast<std::int32_t>(self(s).at - 1)).detach(c.result), S_OK;
             }},
            {"ObTBarName", DISPID_AUTO, INVOKE_FUNC, oneRet,
             [](void* s, const Call& c) {
                 // The checked at() throws for a position outside the list, so a wrong bar
                 // argument fails the test instead of reading past the end.
                 return Variant::from_utf8(self(s).bars.at(static_cast<std::size_t>(vb::CLng(c.arg(0)))).name)
                            .detach(c.result),
                        S_OK;
             }},
            {"ObTGetProp", DISPID_AUTO, INVOKE_FUNC, threeRet,
             [](void* s, const Call& c) {
                 const Bar& bar = self(s).bars.at(static_cast<std::size_t>(vb::CLng(c.arg(0))));
                 // The caller's own default, the third argument, comes back for a property other
                 // than Visible and for a bar given an empty visible. This lets a test see what
                 // the window assumes when the configuration says nothing.
                 const bool has = ArgText(c.arg(1)) == "Visible" && !bar.visible.empty();
                 (has ? Variant::from_utf8(bar.visible) : Variant(c.arg(2))).detach(c.result);
                 return S_OK;
             }},
            {"ObSetButtonEnable", DISPID_AUTO, INVOKE_FUNC, three,
             [](void* s, const Call& c) {
                 // The first argument is not recorded, so the expected strings hold just the
                 // function's name and its new state.
                 self(s).calls.push_back("ObSetButtonEnable " + ArgText(c.arg(1)) + " " + ArgText(c.arg(2)));
                 return S_OK;
             }},
            {"ObSetFunctionState", DISPID_AUTO, INVOKE_FUNC, three,
             [](void* s, const Call& c) {
                 self(s).calls.push_back("ObSetFunctionState " + ArgText(c.arg(1)) + " " + ArgText(c.arg(2)));
                 return S_OK;
             }},
            {"aSpinUp", DISPID_AUTO, INVOKE_PROPERTYGET, ret,
             [](void* s, const Call& c) { return Variant(self(s).spinUp).detach(c.result), S_OK; }},
            {"aSpinDown", DISPID_AUTO, INVOKE_PROPERTYGET, ret,
             [](void* s, const Call& c) { return Variant(self(s).spinDown).detach(c.result), S_OK; }},
            // The unload's release of the window's bars.
            {"ObTUnloadBars", DISPID_AUTO, INVOKE_FUNC, one, [](void*, const Call&) { return S_OK; }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// Fixture for tests on the real window and document. A test calls Record before the window's
// toolbar methods, so that their calls reach the recorder instead of the real library.
class Toolbars : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
    }
    // These are globals that outlive a test, so a mode or GPS flag left set would change what the
    // next test sees. The recorder is let go before the base fixture takes the window down.
    void TearDown() override {
        m::OpMode = 0;
        m::GPSEnabled = false;
        m::ObctrlsLibrary = {};
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    // The recording library in place of the window's own.
    RecordingBars& Record(std::vector<RecordingBars::Bar> bars = {}) {
        // Each call puts in a fresh recorder with an empty call list. The member and the global
        // hold a reference each, and both are replaced here, so a reference returned by an earlier
        // Record must not be used afterwards.
        recording = com::make_object<RecordingBars>();
        recording->bars = std::move(bars);
        m::ObctrlsLibrary = com::Ptr<com::IDispatch>::retain_raw(recording.get());
        return *recording;
    }
    // The set-up as the window's load runs it.
    void SetUpWhileLoading(frmTrevast& window, bool floating) {
        // The flag decides what SetUpModeToolbars does: with it set the bars are built through
        // ObTSetup, without it just the button states are renewed. It is cleared again so that
        // later calls in the same test take the second road.
        window.loading = true;
        window.SetUpModeToolbars(floating);
        window.loading = false;
    }
    // Picks the ObTSetup calls out of the record, because the same set-up also sends button states
    // that the mode tests do not look at.
    Words SetupCalls() {
        Words setups;
        for (const std::string& call : recording->calls)
            if (call.starts_with("ObTSetup")) setups.push_back(call);
        return setups;
    }
    com::Ptr<RecordingBars> recording;
};

// The mode picks the set, a floating view takes SubView whatever the mode, and a mode past capture
// gives an empty name. Without GPS, [GPSStatus] is added behind the configured names:
// [Taps][Input] becomes [Taps][Input][GPSStatus].
TEST_F(Toolbars, EachModeAsksForItsSetAndGPSStatusIsLeftOutWithoutGPS) {
    struct Case {
        const char* name;
        std::int16_t mode;
        bool floating, gps;
        const char* disabled;  // [General] DisabledToolbars, nullptr for none
        const char* setup;
    };
    const Case cases[] = {
        {"view", 0, false, false, nullptr, "ObTSetup form View.MainView [GPSStatus]"},
        {"redline", 1, false, false, nullptr, "ObTSetup form Redline.MainView [GPSStatus]"},
        {"query", 2, false, false, nullptr, "ObTSetup form Query.MainView [GPSStatus]"},
        {"capture with GPS", 3, false, true, nullptr, "ObTSetup form Capture.MainView "},
        {"capture, two disabled", 3, false, false, "[Taps][Input]",
         "ObTSetup form Capture.MainView [Taps][Input][GPSStatus]"},
        {"a mode past capture", 4, false, true, "[Edit]", "ObTSetup form  [Edit]"},
        {"a floating view in view", 0, true, true, nullptr, "ObTSetup form SubView "},
        {"a floating view in capture", 3, true, false, nullptr, "ObTSetup form SubView [GPSStatus]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the file truncates it, so the previous case's DisabledToolbars is gone. The
        // stream is a temporary that closes at the end of the statement, which puts the text on
        // disk before the set-up reads it.
        std::ofstream(m::MainIniPath) << "[General]\n"
                                      << (c.disabled ? std::string("DisabledToolbars=") + c.disabled + "\n" : "");
        m::OpMode = c.mode;
        m::GPSEnabled = c.gps;
        // A new recorder for each case keeps the earlier cases' set-ups out of the comparison with
        // a single expected call.
        Record();
        SetUpWhileLoading(W(), c.floating);
        EXPECT_EQ(SetupCalls(), Words{c.setup});
    }
    // After the load only the buttons are set: the bars stay as they were built.
    Record();
    W().SetUpModeToolbars(false);
    EXPECT_EQ(SetupCalls(), Words{});
    // The three calls are the states of TAPSCLEARLAST, UNDO and TAPSTRAIL, in the order that
    // TheButtonsFollowTheTapsTheUndoItemsAndTheTrailOption checks by name.
    EXPECT_EQ(recording->calls.size(), 3u);
}

TEST_F(Toolbars, TheToolbarsMenuListsTheBarsCheckingThoseThatAreVisible) {
    // A window without toolbars leaves the menu as it was.
    Record();
    SetUpWhileLoading(W(), false);
    EXPECT_FALSE(W().mnuViewToolbars().Visible());
    EXPECT_FALSE(W().mnuViewToolbarsSep().Visible());
    // Element 0 of the menu array exists even when no bar was found, so the count stays at 1 and
    // the hidden parent menu is what tells that there are no toolbars.
    EXPECT_EQ(W().mnuViewToolbarsListCount(), 1);

    // Yes counts in any mixture of cases but must be the whole word: yES checks the entry, while
    // Yess, No and a missing property leave it unchecked.
    Record({{"Navigate", "Yes"}, {"File", "yES"}, {"Select", "No"}, {"Edit", ""}, {"Taps", "Yess"}, {"Input", "YES"}});
    SetUpWhileLoading(W(), false);
    EXPECT_TRUE(W().mnuViewToolbars().Visible());
    EXPECT_TRUE(W().mnuViewToolbarsSep().Visible());
    ASSERT_EQ(W().mnuViewToolbarsListCount(), 6);
    const struct {
        const char* caption;
        bool checked;
    } expected[] = {{"Navigate", true}, {"File", true},   {"Select", false},
                    {"Edit", false},    {"Taps", false}, {"Input", true}};
    for (std::int16_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(W().mnuViewToolbarsList(i).Visible());
        EXPECT_EQ(W().mnuViewToolbarsList(i).Caption(), expected[i].caption);
        EXPECT_EQ(W().mnuViewToolbarsList(i).Checked(), expected[i].checked);
    }
}

// Outside the load each set-up sends exactly three calls in a fixed order, so the checks below
// pick them by position: 0 for clearing the last tap, 1 for UNDO, 2 for the trail.
TEST_F(Toolbars, TheButtonsFollowTheTapsTheUndoItemsAndTheTrailOption) {
    RecordingBars& library = Record();
    W().mnuEditUndo().setEnabled(false);
    W().SetUpModeToolbars(false);
    // Comparing the whole list also shows that no ObTSetup was sent, as the window is not loading
    // here.
    EXPECT_EQ(library.calls, (Words{"ObSetButtonEnable TAPSCLEARLAST False", "ObSetButtonEnable UNDO False",
                                    "ObSetFunctionState TAPSTRAIL 0"}));

    // Either Undo item enabled enables the button.
    library.calls.clear();
    W().mnuEditUndo().setEnabled(true);
    W().SetUpModeToolbars(false);
    EXPECT_EQ(library.calls.at(1), "ObSetButtonEnable UNDO True");

    // A tap on the document enables clearing it; the option stored turns the trail on.
    ASSERT_TRUE(CONFIG_MODULE::ConfigCollection && CONFIG_MODULE::ConfigCollection->Find("TapStackTrail"));
    // The property sets the configuration is applied to, as the opening registers them.
    const com::Late document(m::MapDocument);
    for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {Variant(set)});
    document.call("CommitPropertySets");
    // The tap below renews the distance read-out, which needs the units library to turn
    // millimetres into the user's unit.
    makeUnitsLibraryOnce();
    W().SetTapStackTrail(true);
    com::Late(m::MapDocument).call("TapAt", {Variant(10.0), Variant(20.0), Variant(0.0)});
    // Calls sent by the tap and by the option itself are dropped, so that positions 0 and 2 below
    // belong to the set-up that follows.
    library.calls.clear();
    W().SetUpModeToolbars(false);
    EXPECT_EQ(library.calls.at(0), "ObSetButtonEnable TAPSCLEARLAST True");
    // The function state is a number: -1, the Basic value of True, for the option switched on and
    // 0 for off.
    EXPECT_EQ(library.calls.at(2), "ObSetFunctionState TAPSTRAIL -1");
    EXPECT_TRUE(vb::CBool(CONFIG_MODULE::GetConfigProperty("TapStackTrail")));
}

// The cases run one after another on the same window, and their order matters: one scale after
// five shows that the menu shrinks as well as grows, and the empty list after it shows that the
// last entry goes too.
TEST_F(Toolbars, TheScaleListHoldsTheDataModesScalesInOrder) {
    struct Case {
        const char* name;
        const char* scales;  // [Tesmar Scales] Map=, nullptr for no entry
        Words captions;
    };
    const Case cases[] = {
        {"three", "1250,2500,10000", {"1:1250", "1:2500", "1:10000"}},
        {"a trailing comma", "1250,2500,", {"1:1250", "1:2500"}},
        {"five", "500,1000,2000,4000,8000", {"1:500", "1:1000", "1:2000", "1:4000", "1:8000"}},
        {"one after five", "1250", {"1:1250"}},
        {"empty", "", {}},
        {"no entry", nullptr, {}},
    };
    // The group is the key looked up in [Tesmar Scales], so Map here selects the line Map= written
    // for each case.
    m::CurrentDatasourceGroup = "Map";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(m::MainIniPath) << "[Tesmar Scales]\n" << (c.scales ? std::string("Map=") + c.scales + "\n" : "");
        W().RebuildScaleList();
        ASSERT_EQ(W().ScaleListCount, static_cast<std::int16_t>(c.captions.size()));
        for (std::int16_t i = 0; i < W().ScaleListCount; ++i) {
            EXPECT_EQ(W().mnuScaleList(i).Caption(), c.captions[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(W().mnuScaleList(i).Visible());
        }
        // Element 0 stays (hidden when the list is empty); the elements past the list are gone.
        EXPECT_EQ(W().mnuScaleList(0).Visible(), !c.captions.empty());
        // Probes the first element that must not exist. With three scales that is element 3; with
        // none it is 1, because element 0 remains and reading it would not fail.
        EXPECT_THROW(W().mnuScaleList(std::max<std::int16_t>(W().ScaleListCount, 1)), vb::VbError);
    }
    // Another data mode has scales of its own.
    std::ofstream(m::MainIniPath) << "[Tesmar Scales]\nMap=1250\n250=250,500\n";
    // Both lines are in the file now, and just the one named by the group counts: 250=250,500
    // gives two entries, so element 1 is 1:500.
    m::CurrentDatasourceGroup = "250";
    W().RebuildScaleList();
    EXPECT_EQ(W().ScaleListCount, 2);
    EXPECT_EQ(W().mnuScaleList(1).Caption(), "1:500");
    m::CurrentDatasourceGroup.clear();
}

// Each entry is split at the colons when it starts with META, and the second field is its caption:
// META:Town plan:5000:x shows Town plan. Otherwise the whole entry is put behind 1:. The Tag keeps
// the entry unchanged in both cases.
TEST_F(Toolbars, AScaleEntryShowsAsOneToItsScaleAndAMetaEntryShowsItsCaption) {
    struct Case {
        const char* entry;
        const char* caption;
    };
    const Case cases[] = {
        {"1250", "1:1250"},
        {"META:Town plan:5000:x", "Town plan"},
        {"META:Street", "Street"},
        {"META", ""},  // no ":" leaves no caption
        {"meta:5000", "1:meta:5000"},  // "META" is matched in its case
    };
    // A group without a line in the configuration empties the list, so the entries added below
    // start at element 0, the hidden one that remains.
    m::CurrentDatasourceGroup = "none here";
    W().RebuildScaleList();
    ASSERT_EQ(W().ScaleListCount, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::string entry = c.entry;
        // The count before the addition is the index the new entry must get.
        const std::int16_t at = W().ScaleListCount;
        W().AddScaleListItem(entry);
        EXPECT_EQ(W().ScaleListCount, at + 1);
        EXPECT_EQ(W().mnuScaleList(at).Caption(), c.caption);
        EXPECT_EQ(W().mnuScaleList(at).Tag(), c.entry);
        EXPECT_TRUE(W().mnuScaleList(at).Visible());
    }
    m::CurrentDatasourceGroup.clear();
}

// ---- the scale spin, the zoom steps and the undo items on the real view ----

class Zooms : public Toolbars {
protected:
    // The tests narrow the zoom limits and make the document read-only through globals, so these
    // are set again here, which also covers a test that stopped at a failed ASSERT.
    void TearDown() override {
        m::MinZoomScale = 50;
        m::MaxZoomScale = 5000000;
        m::DocumentReadOnly = false;
        Toolbars::TearDown();
    }
    com::Late View() { return W().View(); }
    double Get(const char* name) { return vb::CDbl(View().get(name)); }
    // The view put at the scale directly, as the control's own zoom leaves it.
    void ZoomViewAt(double scale) {
        View().put("ByteAlign", Variant(false));
        View().call("ZoomTo", {Variant(scale), Variant(0.0), Variant(0.0)});
        View().put("ByteAlign", Variant(true));
    }
    std::string ScaleText() { return W().ScalePanel().Caption(); }
    // The zoom buttons' calls (the view's own undo report renews the UNDO button as well).
    Words ZoomButtons() {
        // The blank in front of ZOOM ties the match to the start of the button's name, so ZOOMIN
        // and ZOOMOUT are kept and the UNDO calls fall out.
        Words zooms;
        for (const std::string& call : recording->calls)
            if (call.find(" ZOOM") != std::string::npos) zooms.push_back(call);
        return zooms;
    }
};

// The spin just moves a pending scale and its read-out. Up multiplies by 1 plus the percentage and
// down divides by it: 1000 x 1.1 is 1100, then 1210, and down again 1210 / 1.1 is 1100 and then
// 1000.
TEST_F(Zooms, SpinStepsStartFromTheViewGoOnFromThePendingScaleAndStopAtTheLimits) {
    RecordingBars& library = Record();
    library.spinUp = 10;
    library.spinDown = -10;  // the size of the step counts, not its sign
    struct Step {
        const char* name;
        double viewScale;  // the view zoomed to this first; 0 leaves it
        bool down;
        std::int32_t pending;
    };
    const Step steps[] = {
        {"the first step from the view", 1000, false, 1100},
        {"on from the pending scale, the view zoomed meanwhile", 4000, false, 1210},
        {"down", 0, true, 1100},
        {"down again", 0, true, 1000},
    };
    // With -1 no scale is pending, so the first step starts from the view's 1000. The second step
    // has a pending 1100 and gives 1210; starting from the view, by then at 4000, would have given
    // 4400.
    W().PendingSpinScale = -1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.viewScale > 0) ZoomViewAt(s.viewScale);
        // Taken after the step's own zoom, so the comparison below sees a change made by the spin
        // alone.
        const double before = Get("Zoom");
        W().SpinScale(s.down);
        EXPECT_EQ(W().PendingSpinScale, s.pending);
        EXPECT_EQ(ScaleText(), "1:" + std::to_string(s.pending));
        EXPECT_EQ(Get("Zoom"), before);  // the spin alone never zooms
    }

    struct Edge {
        const char* name;
        float percent;
        std::int32_t from;
        bool down;
        std::int32_t pending;
    };
    // Narrow limits bring both ends within one step: 4000 x 1.5 is 6000 and is held at 5000, and
    // 60 / 1.5 is 40 and is held at 50.
    m::MinZoomScale = 50;
    m::MaxZoomScale = 5000;
    const Edge edges[] = {
        // 50 x 1.01 is 50.5, which rounds to the even 50: the lost step still moves by one.
        {"a step lost in the rounding, up", 1, 50, false, 51},
        {"a step lost in the rounding, down", 1, 60, true, 59},
        // The factor through two decimals: 1.006 reads back as 1.01, 1.004 as 1 (a lost step).
        {"the factor rounded up to two decimals", 0.6f, 1000, false, 1010},
        {"the factor rounded down to two decimals", 0.4f, 1000, false, 1001},
        // 250 / 1.2 is 208.33; halves go to the even number: 105 x 1.1 is 115.5 -> 116.
        {"a half to the even number", 10, 105, false, 116},
        {"beyond the upper limit", 50, 4000, false, 5000},
        {"below the lower limit", 50, 60, true, 50},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        // Both directions get the same percentage, and the pending scale is set directly, so each
        // edge starts from its own number whatever the view shows or the previous edge left.
        library.spinUp = library.spinDown = e.percent;
        W().PendingSpinScale = e.from;
        W().SpinScale(e.down);
        EXPECT_EQ(W().PendingSpinScale, e.pending);
        EXPECT_EQ(ScaleText(), "1:" + std::to_string(e.pending));
    }
}

// The cases form a chain, each starting from the scale the one before left: 2500, then 2500 / 2 =
// 1250, then 1250 x 5 = 6250. Reordering them would change the expected numbers.
TEST_F(Zooms, ScaleAndStepZoomsHoldTheLimits) {
    ZoomViewAt(10000);
    struct Case {
        const char* name;
        std::function<void()> act;
        double scale;
    };
    // Lowered so that the fourth case, asking for 1000000, is held at 100000. The fifth then asks
    // for 100000 / 10000 = 10 and is held at the lower limit of 50.
    m::MaxZoomScale = 100000;
    const Case cases[] = {
        {"to a scale", [&] { W().ZoomToScale(2500); }, 2500},
        {"in at the centre by 2", [&] { W().ZoomInAtCentre(2); }, 1250},
        {"out at the centre by 5", [&] { W().ZoomOutAtCentre(5); }, 6250},
        {"to a scale past the upper limit", [&] { W().ZoomToScale(1e6f); }, 100000},
        {"in past the lower limit", [&] { W().ZoomInAtCentre(10000); }, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_NEAR(Get("Zoom"), c.scale, 1e-3);
    }
    // Goes on from the 50 that the last case left, so out by 2 gives 100. Just the scale is
    // checked, not the point the zoom was made about.
    W().ZoomOutAt(2, 500, 700);
    EXPECT_NEAR(Get("Zoom"), 100, 1e-3);
}

TEST_F(Zooms, ARectangleIsFittedByTheSideThatBindsAndAnEmptyOneIsPassedOver) {
    RecordingBars& library = Record();
    ZoomViewAt(10000);
    // The extents shown at 10000 are the measure for the rectangles below, so the test does not
    // depend on the size of the window.
    const double w = Get("Width"), h = Get("Height");
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    struct Case {
        const char* name;
        double width, height;
        bool byWidth;
    };
    // The side that needs the larger scale binds. For w / 2 by h / 8 the width asks for 5000 and
    // the height for 1250, so the width is fitted and the height has room to spare. In the view's
    // own shape both ask for 2500.
    const Case cases[] = {
        {"wider than the view", w / 2, h / 8, true},
        {"taller than the view", w / 8, h / 2, false},
        {"the view's own shape", w / 4, h / 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomViewAt(10000);
        // Cleared after the view is put back to 10000, so that button calls made by that zoom are
        // not counted as the rectangle's.
        library.calls.clear();
        W().ZoomToRectangle(100, 200, c.width, c.height);
        // The tolerance is relative to the side, since the rectangles' sizes follow the view's
        // extents.
        if (c.byWidth) EXPECT_NEAR(Get("Width"), c.width, c.width * 1e-9);
        else EXPECT_NEAR(Get("Height"), c.height, c.height * 1e-9);
        EXPECT_EQ(ZoomButtons(), (Words{"ObSetButtonEnable ZOOMOUT True", "ObSetButtonEnable ZOOMIN True"}));
    }
    // Not held within the limits: a tiny rectangle goes past the lower one; the buttons say so.
    ZoomViewAt(10000);
    library.calls.clear();
    // A ten-thousandth of the extents at 10000 gives a scale of 1, below the lower limit of 50.
    // The rectangle is fitted all the same, and ZOOMIN is switched off because nothing nearer is
    // allowed.
    W().ZoomToRectangle(0, 0, w / 10000, h / 10000);
    EXPECT_NEAR(Get("Zoom"), 1, 1e-6);
    EXPECT_EQ(ZoomButtons(), (Words{"ObSetButtonEnable ZOOMOUT True", "ObSetButtonEnable ZOOMIN False"}));
    // A zero or negative side has no scale to fit. Both the view and the buttons must stay as they
    // were, so the zoom is compared exactly and no button call may appear.
    for (const auto& [width, height] : {std::pair{0.0, 10.0}, {10.0, -1.0}}) {
        ZoomViewAt(10000);
        library.calls.clear();
        W().ZoomToRectangle(0, 0, width, height);
        EXPECT_EQ(Get("Zoom"), 10000);
        EXPECT_TRUE(ZoomButtons().empty());
    }
}

// The document and the view keep an undo manager each, with an item for each in the menus and one
// button for both. Serial tells which manager holds the later step, and UndoLast goes by that.
TEST_F(Zooms, BothUndoItemsAndTheButtonFollowTheirManagersAndUndoLastTakesTheLatest) {
    // Each change of the taps shows their distance in the user's unit.
    makeUnitsLibraryOnce();
    RecordingBars& library = Record();
    forms::Menu* viewUndo = W().mnuViewUndo();
    ASSERT_NE(viewUndo, nullptr);
    const com::Late document(m::MapDocument);
    const com::Late documentUndo(document.get("Undo")), viewManager(View().get("Undo"));
    // Gives back just the calls of a single RefreshUndoItems, as a copy that stays valid when the
    // recorder's list is cleared again.
    const auto refresh = [&] {
        library.calls.clear();
        W().RefreshUndoItems();
        return library.calls;
    };
    // Nothing to undo: both items and the button are off.
    ASSERT_EQ(vb::CStr(documentUndo.get("Text")), "");
    // Opening the window may already have left a step in the view's manager. The empty state can
    // be checked just when it has not.
    if (vb::CStr(viewManager.get("Text")) == "") {
        EXPECT_EQ(refresh(), Words{"ObSetButtonEnable UNDO False"});
        EXPECT_FALSE(W().mnuEditUndo().Enabled());
        EXPECT_FALSE(viewUndo->Enabled());
    }
    // A view step: its item names it and the button comes on.
    ZoomViewAt(12345);
    const std::string viewStep = vb::CStr(viewManager.get("Text"));
    ASSERT_NE(viewStep, "");
    EXPECT_EQ(refresh(), Words{"ObSetButtonEnable UNDO True"});
    EXPECT_TRUE(viewUndo->Enabled());
    EXPECT_EQ(viewUndo->Caption(), "Undo " + viewStep);
    EXPECT_FALSE(W().mnuEditUndo().Enabled());

    // A later document step (the program's tag) is the one UndoLast takes...
    const std::int32_t viewSerial = vb::CLng(viewManager.get("Serial"));
    // Begin and end make the tap one step with the tag -14. The menu shows a document step by the
    // text of its tag, while a view step carries its text itself.
    documentUndo.call("Begin", {Variant(std::int32_t{-14})});
    document.call("TapAt", {Variant(10.0), Variant(20.0), Variant(0.0)});
    documentUndo.call("end");
    // The part below rests on the document's step being the later one; with a lower serial
    // UndoLast would take the view's step first for another reason than the read-only document.
    ASSERT_GT(vb::CLng(documentUndo.get("Serial")), viewSerial);
    refresh();
    EXPECT_TRUE(W().mnuEditUndo().Enabled());
    std::int32_t tag = -14;
    EXPECT_EQ(W().mnuEditUndo().Caption(), "Undo " + UNDO_MODULE::UndoTagToText(tag));
    // ...unless the laser interface refuses it (a read-only document): the view's goes.
    m::DocumentReadOnly = true;
    // Zoom, serial and number of taps are read before the undo, so that the checks can tell which
    // of the two managers gave up its step: the zoom must change, the other two must not.
    const double zoomed = Get("Zoom");
    const std::int32_t before = vb::CLng(documentUndo.get("Serial"));
    const std::int32_t taps = vb::CLng(document.get("TapCount"));
    W().UndoLast();
    EXPECT_NE(Get("Zoom"), zoomed);
    EXPECT_EQ(vb::CLng(documentUndo.get("Serial")), before);
    EXPECT_EQ(vb::CLng(document.get("TapCount")), taps);
    m::DocumentReadOnly = false;
    // Writable again, the document's step can be taken, and its serial no longer equals the one
    // read before.
    W().UndoLast();
    EXPECT_NE(vb::CLng(documentUndo.get("Serial")), before);
}

TEST_F(Zooms, TheTapsDistanceIsShownInTheUsersUnitOverTheLastTaps) {
    forms::Label& pane = W().TapsDistancePanel();
    makeUnitsLibraryOnce();
    units::cUnitsFunctions& units = CONFIG_MODULE::UnitsLibrary();
    const std::string unit = vb::CStr(units.GetDistanceUnitsTxtShort());
    const com::Late document(m::MapDocument);
    // Three taps: 3000 along, then 4000 up (millimetres).
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {3000.0, 0.0}, {3000.0, 4000.0}})
        document.call("TapAt", {Variant(x), Variant(y), Variant(0.0)});
    // The count is the number of taps measured over, so 2 gives just the last leg of 4000 and 3
    // gives 3000 + 4000 = 7000. A count of 9 with three taps takes what there is, and 0 shows a
    // distance of zero.
    struct Case {
        std::int32_t count;
        double mm;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 4000}, Case{3, 7000}, Case{9, 7000}}) {
        SCOPED_TRACE(c.count);
        m::TapDistanceCount = c.count;
        W().ShowTapsDistance(&W());
        // The expected text goes through the same units library as the read-out, so the test holds
        // whatever distance unit is set.
        EXPECT_EQ(pane.Caption(), "Dist: " + vb::Format(Variant(units.FromMillimeters(c.mm)), "0.0") + unit);
    }
    EXPECT_EQ(vb::CLng(document.get("TapCount")), 3);  // the read-out clears nothing
    m::TapDistanceCount = 0;
}

// ---- the default configuration through the real toolbar library ----

class DefaultToolbars : public mainwin_testing::MainWindowTest {
protected:
    // Prepares the files and classes that building the real bars needs, so it must be finished
    // before a test calls Open. The base fixture runs first, as the configuration is written into
    // the directory held in TrevastDir.
    void SetUp() override {
        MainWindowTest::SetUp();
        std::string error;
        ASSERT_TRUE(BARSGEN::WriteDefaultToolbars(m::TrevastDir, &error)) << error;
        // The form controls' classes, for the layer list's combo.
        auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    }
    void TearDown() override {
        m::OpMode = 0;
        m::GPSEnabled = false;
        MainWindowTest::TearDown();
    }
    // The window loaded over a new document with the toolbars of the mode built.
    frmTrevast& Open(std::int16_t mode) {
        // The mode has to stand before the set-up, which chooses its set by it. The same goes for
        // GPSEnabled and the main configuration file, so tests set those before they call Open.
        m::OpMode = mode;
        OpenWindowDocument();
        window_->loading = true;
        window_->SetUpModeToolbars(false);
        window_->loading = false;
        return *window_;
    }
    // Read from the Toolbars menu, so a bar that was built but is hidden is named as well. A
    // window without bars would still give one name, that of the remaining element 0.
    std::vector<std::string> BarNames(frmTrevast& window) {
        std::vector<std::string> names;
        for (std::int16_t i = 0; i < window.mnuViewToolbarsListCount(); ++i)
            names.push_back(window.mnuViewToolbarsList(i).Caption());
        return names;
    }
};

TEST_F(DefaultToolbars, TheConfigurationHasTheFiveSetsAndEveryFunctionTheWindowNames) {
    const std::string file = m::TrevastDir + "BARS.INI";
    // The default of "0" makes a missing section fail in the same way as an empty set.
    for (const char* set : {"View.MainView", "Redline.MainView", "Query.MainView", "Capture.MainView", "SubView"})
        EXPECT_GT(barkit::GetConfigCount(file, std::string(set) + ".Toolbars", "BarCount", "0"), 0) << set;
    for (const char* function : {"CurrentLayer", "TAPSCLEARLAST", "UNDO", "TAPSTRAIL", "Annotate", "LassoSelect",
                                 "MarqueeSelect", "MarqueeZoom", "CopyView", "Print", "SKB", "ImpDLD", "ZOOMIN",
                                 "ZOOMOUT", "USEGPS", "DISTANCEMEASURE", "Msg", "Activity", "Scale", "TapsDistance"})
        EXPECT_NE(barkit::GetConfigValue(file, "Functions", function, ""), "") << function;
    EXPECT_EQ(barkit::GetConfigCount(file, "Toolbar.GPSStatus", "ButtonCount", "0"), 2);
    // The bitmap strip holds one glyph per image index, every glyph drawn on the mask colour.
    platform::gdi::Dib strip;
    ASSERT_TRUE(platform::gdi::readBmpFile(m::TrevastDir + BARSGEN::kBitmapFile, strip));
    EXPECT_EQ(strip.width(), BARSGEN::kGlyphWidth * BARSGEN::GlyphCount());
    EXPECT_EQ(strip.height(), BARSGEN::kGlyphHeight);
    for (int glyph = 0; glyph < BARSGEN::GlyphCount(); ++glyph) {
        // Counts the pixels of this glyph's column range that differ from the mask colour. More
        // than ten are asked for, so that an empty cell in the strip, or one with a few stray
        // dots, is noticed.
        int drawn = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < BARSGEN::kGlyphWidth; ++x)
                drawn += platform::gdi::dibPixel(strip.row(y), glyph * BARSGEN::kGlyphWidth + x, 24) != 0xFF00FF;
        EXPECT_GT(drawn, 10) << glyph;
    }
}

TEST_F(DefaultToolbars, CaptureBuildsItsBarsAndTheMapLiesBelowThem) {
    frmTrevast& window = Open(3);
    // GPSStatus is not among them because GPS is off in this test; the set-up leaves it out as the
    // recorded calls show.
    EXPECT_EQ(BarNames(window), (Words{"Navigate", "Select", "Edit", "Status", "Symbols"}));
    EXPECT_TRUE(window.mnuViewToolbarsList(0).Checked());
    EXPECT_FALSE(window.mnuViewToolbarsList(3).Checked()) << "the status row shows the status";
    panelkit::ObToolbar& first = window.bar()(0);
    EXPECT_TRUE(first.Visible());
    EXPECT_EQ(first.Tag(), "Name=Navigate;Home=Top;Visible=Yes");
    // The move to a known size makes the window lay itself out, so the map's place is checked
    // after a resize and not just as the load left it.
    window.Move(0, 0, 12000, 9000);
    EXPECT_GE(window.tvxView().Top(), first.Top() + first.Height());
    EXPECT_GT(window.tvxView().Height(), 0);
    // The library goes with the main window: a later window finds none until it sets one up.
    ASSERT_TRUE(m::ObctrlsLibrary);
    window.Unload();
    EXPECT_FALSE(m::ObctrlsLibrary);
}

TEST_F(DefaultToolbars, ADisabledBarIsLeftOutOfTheWindowAndItsMenu) {
    std::ofstream(m::MainIniPath) << "[General]\nDisabledToolbars=[Select][Nowhere]\n";
    // The file is written before this line because the list of disabled bars is read during the
    // set-up. Nowhere matches no bar and has no effect on the others.
    frmTrevast& window = Open(3);
    EXPECT_EQ(BarNames(window), (Words{"Navigate", "Edit", "Status", "Symbols"}));
}

TEST_F(DefaultToolbars, GPSShowsItsStatusBarAndAFloatingViewHasTheSubViewSet) {
    m::GPSEnabled = true;
    // The window's GPS messages find an extension to take them.
    const auto gps = host_testing::LoadFake("Gps");
    frmTrevast& window = Open(0);
    EXPECT_EQ(BarNames(window), (Words{"Navigate", "GPSStatus", "Status"}));
    // A floating view's load sets up its interface, toolbars included.
    frmTrevast floating(forms::ThisModule());
    // No call to Open here: the form's own load chooses the set, and it gets SubView although the
    // main window is in view mode with GPS on.
    floating.Load();
    EXPECT_EQ(BarNames(floating), (Words{"Navigate", "Select"}));
    // The main window's bars are its own.
    EXPECT_EQ(BarNames(window), (Words{"Navigate", "GPSStatus", "Status"}));
    floating.Unload();
    host_testing::UnloadAll({"Gps"});
}

// The layer list the toolbars' "CurrentLayer" entry carries.
class LayerList : public DefaultToolbars {
protected:
    // Hands out the window's single layer list and stops the test when there is none or more than
    // one. It throws because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    forms::Object& List(frmTrevast& window) {
        const std::vector<forms::Object*> lists = window.CurrentLayerLists();
        if (lists.size() != 1) throw std::runtime_error("one layer list expected");
        return *lists.front();
    }
    static std::int32_t Count(forms::Object& list) { return vb::CLng(list.get("ListCount")); }
    // Gives the layer ID stored with the selected entry, not its position, so the tests can
    // compare it with the current layer whatever the order of the list.
    static std::int32_t Selected(forms::Object& list) {
        const Variant index = list.get("ListIndex");
        return vb::CLng(list.get("ItemData", {index}));
    }
    static std::int32_t ItemData(forms::Object& list, std::int32_t i) {
        return vb::CLng(list.get("ItemData", {Variant(static_cast<std::int16_t>(i))}));
    }
    static std::string Text(forms::Object& list, std::int32_t i) {
        return vb::CStr(list.get("List", {Variant(static_cast<std::int16_t>(i))}));
    }
    // Moves the list's selection like a user's choice. The tests then call SelectCurrentLayer
    // themselves to have the choice taken up.
    static void Select(forms::Object& list, std::int32_t i) {
        list.put("ListIndex", Variant(static_cast<std::int16_t>(i)));
    }
};

TEST_F(LayerList, TheLayerListFollowsTheLayerWords) {
    frmTrevast& window = Open(3);
    TREVAST_MODULE::Broadcast("RefreshLayers");
    forms::Object& list = List(window);
    // The expected text below is written as two literals because a hex escape takes in all hex
    // digits that follow it; joined, the D of DRM would become part of the character.
    ASSERT_EQ(Count(list), 9);
    // Line samples in front of the names, the current layer (Constructions) selected.
    EXPECT_EQ(vb::CStr(list.get("List", {Variant(std::int16_t{0})})),
              "\x18" "DRM!+20,+50:C=0/0:D+20,+0:M-20,+1:D+20,+0:M!+20,+0.Annotations");
    EXPECT_EQ(Selected(list), LAYERS_MODULE::ConstructionsLayerID);
    std::int32_t stations = LAYERS_MODULE::StationsLayerID;
    LAYERS_MODULE::SetDefaultLayer(stations);
    EXPECT_EQ(Selected(list), stations);

    // The broadcast after this finds no layer table. The list has to be emptied then, since its
    // entries would name layers of a document that is gone.
    DBMGR_MODULE::CloseDocumentTables();
    TREVAST_MODULE::Broadcast("RefreshLayers");
    EXPECT_EQ(Count(list), 0) << "no document, no layers";
}

TEST_F(LayerList, ALockedLayerIsRefusedAndTheListRevertsToTheCurrentLayer) {
    namespace l = LAYERS_MODULE;
    frmTrevast& window = Open(3);
    window.Signal().setText("RefreshLayers");
    forms::Object& list = List(window);
    const std::int32_t current = l::GetCurrentLayer();
    // Takes the first listed layer that is not the current one; 0 means that none was found, which
    // the check below turns into a failure.
    std::int32_t locked = 0;
    for (std::int32_t i = 0; i < Count(list) && !locked; ++i)
        if (ItemData(list, i) != current) locked = ItemData(list, i);
    ASSERT_NE(locked, 0);
    // Written straight into the table after the list was filled, so the list still offers the
    // layer and the refusal must come from a look at the table when it is chosen.
    DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Locked = True WHERE LayerID = " + std::to_string(locked));
    std::int32_t lockedIndex = -1;
    for (std::int32_t i = 0; i < Count(list); ++i)
        if (ItemData(list, i) == locked) lockedIndex = i;
    ASSERT_GE(lockedIndex, 0);
    Select(list, lockedIndex);
    // The answer is lined up before the call that shows the message. That nothing is pending
    // afterwards proves that the message appeared.
    answerNextMessage(1, "is locked and cannot be selected.");
    m::SelectCurrentLayer(list);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(l::GetCurrentLayer(), current);
    EXPECT_EQ(Selected(list), current);

    // With no entry for the current layer, the locked one is taken and then left for the next
    // unlocked layer.
    for (std::int32_t i = Count(list) - 1; i >= 0; --i)
        if (ItemData(list, i) == current) list.call("RemoveItem", {Variant(static_cast<std::int16_t>(i))});
    // The removal above may have shifted the positions, so the locked layer is looked up again by
    // its ID instead of reusing lockedIndex.
    for (std::int32_t i = 0; i < Count(list); ++i)
        if (ItemData(list, i) == locked) Select(list, i);
    answerNextMessage(1, "is locked and cannot be selected.");
    m::SelectCurrentLayer(list);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_NE(l::GetCurrentLayer(), locked);
    std::int32_t now = l::GetCurrentLayer();
    EXPECT_FALSE(l::LayerIsLocked(now));
}

TEST_F(LayerList, RefreshLayerComboRenamesTheListedLayerOnlyAndChangesNothingForAnUnlisted) {
    frmTrevast& window = Open(3);
    window.Signal().setText("RefreshLayers");
    forms::Object& list = List(window);
    ASSERT_GT(Count(list), 1);
    // Text and layer ID of each entry in order, with the selected position added at the end.
    // Comparing two snapshots thus finds a changed name, a moved entry or a moved selection.
    const auto snapshot = [&] {
        std::vector<std::string> texts;
        for (std::int32_t i = 0; i < Count(list); ++i)
            texts.push_back(Text(list, i) + "#" + std::to_string(ItemData(list, i)));
        texts.push_back("@" + std::to_string(vb::CLng(list.get("ListIndex"))));
        return texts;
    };
    const std::vector<std::string> before = snapshot();
    // No entry carries this ID, so the call must leave the list exactly as the snapshot has it.
    m::RefreshLayerCombo(987654);
    EXPECT_EQ(snapshot(), before);

    std::int32_t layer = ItemData(list, 1);
    LAYERS_MODULE::RenameLayer(layer, "Renamed");
    // The rename's refresh may have moved the entry: it is found by its layer.
    std::int32_t at = -1;
    for (std::int32_t i = 0; i < Count(list); ++i)
        if (ItemData(list, i) == layer) at = i;
    ASSERT_GE(at, 0);
    // RenameLayer has already renewed the entry, so its text is spoiled on purpose: the right text
    // checked below can then come just from RefreshLayerCombo.
    list.put("List", Variant::from_utf8("stale"), {Variant(static_cast<std::int16_t>(at))});
    m::RefreshLayerCombo(layer);
    EXPECT_EQ(Text(list, at), LAYERS_MODULE::GetLayerDescription(layer, LAYERS_MODULE::LayerDescSample));
    EXPECT_NE(Text(list, at).find("Renamed"), std::string::npos);
    // The snapshot has one element more than the list, the one for the selection, hence the
    // subtraction.
    EXPECT_EQ(Count(list), static_cast<std::int32_t>(before.size() - 1));
}

TEST_F(LayerList, AModeWithoutTheEditBarHasNoLayerList) {
    frmTrevast& window = Open(0);
    TREVAST_MODULE::Broadcast("RefreshLayers");
    EXPECT_TRUE(window.CurrentLayerLists().empty());
    // The word still reached the window; there was simply no list to fill. This separates a
    // missing list from a broadcast that never arrived.
    EXPECT_EQ(window.LayerSignal, "RefreshLayers");
}

}  // namespace

// The close unloads every other form; the next main window still builds and shows its bars.
TEST_F(DefaultToolbars, ASecondWindowShowsItsBarsAfterTheFirstClosed) {
    frmTrevast& first = Open(3);
    frmTrevast floating(forms::ThisModule());
    floating.Load();
    ASSERT_TRUE(floating.loaded());
    // The module's shared instance of an unrelated form, loaded but not shown, so that the close
    // is seen to reach forms that are not views as well.
    forms::Form& other = forms::ThisModule().instance<frmTextCreateEdit>();
    other.Load();
    first.Unload();
    ASSERT_FALSE(first.loaded());
    EXPECT_FALSE(floating.loaded()) << "the other forms go with the main window";
    EXPECT_FALSE(other.loaded());
    EXPECT_FALSE(m::ObctrlsLibrary);
    // The first window is destroyed here, so the reference first must not be used below. The
    // tables are closed next and the document removed, which lets Open create its new document
    // under the same name.
    window_.reset();
    DBMGR_MODULE::CloseDocumentTables();
    std::filesystem::remove_all(m::HomeDir + "docs/core.doc");
    frmTrevast& second = Open(3);
    EXPECT_EQ(BarNames(second), (Words{"Navigate", "Select", "Edit", "Status", "Symbols"}));
    ASSERT_GT(second.bar().Count(), 0);
    EXPECT_TRUE(second.bar()(0).Visible());
    EXPECT_EQ(second.bar()(0).Tag(), "Name=Navigate;Home=Top;Visible=Yes");
    second.Move(0, 0, 12000, 9000);
    EXPECT_GE(second.tvxView().Top(), second.bar()(0).Top() + second.bar()(0).Height());
}

// A floating view's close: the extensions hear of it once it is hidden and the main window is
// the active view again; the main window and the document stay.
TEST_F(DefaultToolbars, AFloatingViewIsHiddenAndHandsBackTheActiveViewBeforeTheExtensionsHear) {
    frmTrevast& window = Open(3);
    frmTrevast floating(forms::ThisModule());
    floating.Show(forms::ShowMode::Modeless);
    // Made active on purpose: had the main window stayed the active view, finding it active later
    // would prove nothing about the close.
    m::SetActiveViewForm(&floating);
    const auto docSink = host_testing::LoadFake("DocSink");
    bool hiddenFirst = false, mainActiveFirst = false;
    // The two flags are taken while the event is being fired. After Unload has returned, the view
    // is hidden and the main window active in any case, and the order could no longer be seen.
    docSink->onFire = [&](const std::string& event, com::VARIANT*[5]) {
        if (event == "UNLOAD_FORM") {
            hiddenFirst = !floating.Visible();
            mainActiveFirst = m::ActiveViewForm == &window;
        }
        return 0;
    };
    // Read before the close, since the window the handle belongs to is gone afterwards and the
    // event's text holds its number.
    const auto handle = floating.hWnd();
    // Holds a reference across the close, so the comparison below cannot be met by a new document
    // that happens to lie at the same address.
    const com::Ptr<com::IDispatch> document = m::MapDocument;
    floating.Unload();
    EXPECT_EQ(docSink->calls, (Words{"Fire UNLOAD_FORM " + std::to_string(handle)}));
    EXPECT_TRUE(hiddenFirst);
    EXPECT_TRUE(mainActiveFirst);
    EXPECT_TRUE(window.loaded());
    EXPECT_EQ(m::MapDocument.get(), document.get());
    EXPECT_EQ(m::CurrentMainForm, &window);
    // The handler refers to local variables of this test, so it is taken away before they go out
    // of scope.
    docSink->onFire = nullptr;
    host_testing::UnloadAll({"DocSink"});
}
