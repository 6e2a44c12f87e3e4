// Read-only mode on the main window over a real document: the reasons, File > Read-Only, the
// stored configuration, the GPS extension and the toolbar's USEGPS function, the broadcast and
// the selection and taps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/toolbar_testing.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Calls = std::vector<std::string>;


// Runs the main window over an open document, with a recording toolbar library and a fake GPS
// extension in place to log what they are sent. The tests change the read-only reasons, a set of
// bits, and then compare the menu item, the stored configuration, both logs, the selection and the
// taps. The reasons and the GPS flags are module state that outlives a test, so TearDown puts them
// back. Bit 1 is the user's own reason and the one the configuration stores.
class ReadOnlyMode : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        makeUnitsLibraryOnce();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        // The property sets as the main window registers them, for the configuration to apply.
        for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {Variant(set)});
        document.call("CommitPropertySets");
        library = com::make_object<toolbar_testing::RecordingLibrary>();
        // The module takes its own reference, so the test can still read the recorder's calls
        // through its own pointer.
        m::ObctrlsLibrary = com::Ptr<com::IDispatch>::retain_raw(library.get());
        gps = host_testing::LoadFake("Gps");
    }
    void TearDown() override {
        // GPS goes off before the reasons are cleared, so that becoming writable sends the
        // extension no START.
        m::GPSEnabled = false;
        Reach(0);
        m::ObctrlsLibrary = {};
        m::UseGPSState = false;
        host_testing::UnloadAll({"Gps"});
        document = {};
        MainWindowTest::TearDown();
    }
    // The reasons brought to exactly `reasons`.
    static void Reach(std::int32_t reasons) {
        if (m::ReadOnlyReasons() & ~reasons) m::SetReadOnlyFlag(m::ReadOnlyReasons() & ~reasons, 0);
        if (reasons & ~m::ReadOnlyReasons()) m::SetReadOnlyFlag(reasons, -1);
        ASSERT_EQ(m::ReadOnlyReasons(), reasons);
    }
    // Reads the configuration file from outside the program, so it sees what was really written
    // rather than a value held in memory.
    std::string StoredReadOnly() const {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::ConfigPath,
                                          "SELECT ReadOnly FROM UserPrefs WHERE Name = '" + CONFIG_MODULE::CurrentConfigSet + "'");
    }
    // One feature selected and one tap made; the feature is given its area, since a read-only
    // document refuses the user's new ones.
    void SelectAndTap() {
        const Late feature = host_testing::NewSymbol(document, 1, 100, 100);
        ASSERT_TRUE(feature);
        document.call("SelectFeature", {feature.get("AreaID"), feature.get("ID")});
        document.call("TapAt", {Variant(10.0), Variant(20.0), Variant(0.0)});
        ASSERT_EQ(m::SelectionCount(), 1);
    }
    Late document;
    com::Ptr<toolbar_testing::RecordingLibrary> library;
    com::Ptr<host_testing::FakeExtension> gps;
};

TEST_F(ReadOnlyMode, EveryChangeOfTheReasonsBringsTheRestIntoLine) {
    struct Case {
        const char* what;
        std::int32_t start;
        std::int32_t bits;
        bool set;
        bool gpsEnabled;
        std::int32_t after;
        bool checked, enabled;
        const char* stored;      // the configuration's ReadOnly after; "" when not written
        Calls gpsCalls;          // what the GPS extension took, the broadcast included
        Calls libraryCalls;
        bool useGPSAfter;        // UseGPSState, pressed before
        bool selectionCleared;
    };
    // The selection and the taps cleared announce it, and the TAPSCLEARLAST button goes grey.
    const auto tapsCleared = [](Calls calls) {
        for (const char* word : {"Signal ToolsMenu|", "Signal EditMEnu|", "Signal TapsMenu|"}) calls.push_back(word);
        return calls;
    };
    // The taps cleared disable the button, and so does the main window's answer to "TapsMenu".
    const auto buttonOff = [](Calls calls) {
        calls.push_back("ObSetButtonEnable TAPSCLEARLAST False");
        calls.push_back("ObSetButtonEnable TAPSCLEARLAST False");
        return calls;
    };
    // The item is checked while any reason holds, but enabled only when no reason other than the
    // user's does: 1 is checked and enabled, 2 and 4 are checked and disabled. The configuration
    // is written only when bit 1 changes, and what is stored is the whole state: clearing 1 from 5
    // leaves 4 and stores -1.
    const Case cases[] = {
        {"setting a bit already set does nothing", 1, 1, true, true, 1, true, true, "", {}, {}, true, false},
        {"clearing a bit already clear does nothing", 0, 4, false, true, 0, false, true, "", {}, {}, true, false},
        {"the document's reason checks and disables the item", 0, 2, true, true, 2, true, false, "",
         tapsCleared({"Activate STOP", "Signal ReadOnly|"}),
         buttonOff({"ObSetFunctionState Nothing USEGPS False"}), false, true},
        {"the document's reason cleared under the user's: checked and enabled", 3, 2, false, true, 1, true, true, "",
         tapsCleared({"Activate STOP", "Signal ReadOnly|"}),
         buttonOff({"ObSetFunctionState Nothing USEGPS False"}), false, true},
        {"the user's reason cleared under the area's stores true", 5, 1, false, false, 4, true, false, "-1",
         tapsCleared({"Signal Units|", "Signal UpdateSel|", "Signal Update|", "Signal ReadOnly|"}), buttonOff({}),
         true, true},
        {"the user's reason set stores true", 0, 1, true, true, 1, true, true, "-1",
         tapsCleared({"Signal Units|", "Signal UpdateSel|", "Signal Update|", "Activate STOP", "Signal ReadOnly|"}),
         buttonOff({"ObSetFunctionState Nothing USEGPS False"}), false, true},
        {"becoming writable starts GPS and keeps the selection", 1, 1, false, true, 0, false, true, "0",
         {"Signal Units|", "Signal UpdateSel|", "Signal Update|", "Activate START", "Signal ReadOnly|"}, {}, true,
         false},
        {"without GPS no message and USEGPS left alone", 0, 4, true, false, 4, true, false, "",
         tapsCleared({"Signal ReadOnly|"}), buttonOff({}), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m::GPSEnabled = false;
        Reach(c.start);
        // Taken after Reach, which may itself have changed bit 1 and so rewritten the row.
        const std::string storedBefore = StoredReadOnly();
        SelectAndTap();
        // Turned on only now, so that neither Reach nor the selection runs with GPS enabled.
        m::GPSEnabled = c.gpsEnabled;
        // Starts pressed in each case, so a false afterwards shows that the change released it.
        m::UseGPSState = true;
        gps->calls.clear();
        library->calls.clear();

        // The flag is a Visual Basic Boolean, where True is -1.
        m::SetReadOnlyFlag(c.bits, c.set ? -1 : 0);

        EXPECT_EQ(m::ReadOnlyReasons(), c.after);
        EXPECT_EQ(m::DocumentReadOnly, c.after != 0);
        EXPECT_EQ(window_->mnuFileReadonly().Checked(), c.checked);
        EXPECT_EQ(window_->mnuFileReadonly().Enabled(), c.enabled);
        // An empty expected text means the row must still hold what it held just before the call.
        EXPECT_EQ(StoredReadOnly(), *c.stored ? std::string(c.stored) : storedBefore);
        EXPECT_EQ(gps->calls, c.gpsCalls);
        EXPECT_EQ(library->calls, c.libraryCalls);
        EXPECT_EQ(m::UseGPSState, c.useGPSAfter);
        EXPECT_EQ(m::SelectionCount(), c.selectionCleared ? 0 : 1);
        EXPECT_EQ(vb::CLng(document.get("TapCount")), c.selectionCleared ? 0 : 1);
        // Cases that keep the selection and the tap would otherwise hand them on, and the next
        // SelectAndTap would count 2.
        document.call("SelectionClear");
        document.call("TapsClear");
    }
    EXPECT_EQ(boxes().pending(), 0u);
}

// Clearing the user's bit from 5 leaves 4, still read-only, so true is stored. Loading the set
// turns that stored true back into bit 1, and 4 becomes 5 again.
TEST_F(ReadOnlyMode, TheStoredStateSetsTheUsersReasonAtTheNextLoadOfTheSet) {
    Reach(5);
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
    ASSERT_EQ(m::ReadOnlyReasons(), 4) << "the clearing holds until the set is loaded again";
    CONFIG_MODULE::SetConfigLoaded();
    ASSERT_TRUE(CONFIG_MODULE::LoadConfigSet(CONFIG_MODULE::CurrentConfigSet, true));
    EXPECT_EQ(m::ReadOnlyReasons(), 5);
}

// Relies on the reasons being 0 at the start, so that two clicks go from 0 to 1 and back.
TEST_F(ReadOnlyMode, TheMenuItemSwitchesTheUsersReason) {
    EXPECT_EQ(window_->mnuFileReadonly().Caption(), "&Read-Only");
    window_->mnuFileReadonly().click();
    EXPECT_EQ(m::ReadOnlyReasons(), 1);
    EXPECT_TRUE(window_->mnuFileReadonly().Checked());
    window_->mnuFileReadonly().click();
    EXPECT_EQ(m::ReadOnlyReasons(), 0);
    EXPECT_FALSE(window_->mnuFileReadonly().Checked());
}

}  // namespace
