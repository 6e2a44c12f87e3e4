/*
 * Runs the error message lookup, the resource timer, the disk space checks and the dimension class
 * colours of TREVAST_MODULE against document tables and scripted message boxes. A test first
 * queues the answer and text of the box it expects, then calls the module and compares the box
 * count, text or style. Free space comes from a function the test installs, and TearDown takes it
 * out again. The box list and the beep counter run on through a test, so the table tests compare
 * them with values taken before the call. Module globals such as the colour and the two "inside"
 * flags outlive a test and are put back by the test that sets them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/win/metrics.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/services/frmResourcesFree.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
using com::Variant;

class ErrorReportTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenNewDocumentTables();
    }
    void TearDown() override {
        // The table tests install lambdas that refer to their own loop variables, so a source left
        // in place would read variables that are gone once the test has returned.
        m::SetFreeSpaceSource({});
        DocDbTest::TearDown();
    }
    // A null message is stored as SQL Null and "" as an empty string, so a test can have either.
    // The text goes between single quotes as it stands and must hold no apostrophe.
    static void AddError(std::int32_t code, const char* message) {
        const std::string value = message ? std::string("'") + message + "'" : "Null";
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (" +
                                        std::to_string(code) + ", " + value + ")");
    }
};

TEST_F(ErrorReportTest, TheCodesMessageComesFromItsRowElseTheCatchAllRowElseTheUnidentifiedText) {
    struct Case {
        const char* name;
        bool catchAll;      // a row for -1 exists
        std::int32_t code;
        const char* shown;  // null: no box
    };
    const Case cases[] = {
        {"own row", false, 77, "Area 77 is locked"},
        {"no row, none for -1", false, 123, "Unidentified error! (123)"},
        {"no row, one for -1", true, 123, "Something went wrong"},
        {"own row wins over -1", true, 77, "Area 77 is locked"},
        {"Null message", false, 78, nullptr},
        {"empty message", false, 79, nullptr},
    };
    // These three rows stay for the whole loop, while the row for -1 comes and goes. Code 123 has
    // no row of its own, so it shows whichever fallback is present.
    AddError(77, "Area 77 is locked");
    AddError(78, nullptr);
    AddError(79, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the catch-all row of the case before; otherwise a later case without one
        // would still find it.
        DBMGR_MODULE::ConfigDB->execute("DELETE FROM Errors WHERE ErrorNumber = -1");
        if (c.catchAll) AddError(-1, "Something went wrong");
        const std::size_t before = boxes().boxes().size();
        if (c.shown) boxes().expect(1, c.shown);
        std::int32_t code = c.code;
        // The code is passed in a variable of its own, so the next check shows that the call
        // leaves that variable unchanged as well as returning the code.
        EXPECT_EQ(m::StandardErrorHandler(code), c.code);
        EXPECT_EQ(code, c.code);
        // An ASSERT, because back() below may only be read when a box was really added.
        ASSERT_EQ(boxes().boxes().size(), before + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(boxes().boxes().back().text, c.shown);
            // The warning icon, system-modal.
            EXPECT_EQ(boxes().boxes().back().style(), 4144u);
        }
    }
}

TEST_F(ErrorReportTest, CodeZeroClearsTheTapsOthersLeaveThem) {
    WithMapDocument();
    docdb_testing::CreateMapDocument(map->Document());
    const com::Late document = map->Document();
    // An empty message keeps code 0 silent, as with code 79 in the table above. Without this row
    // the lookup would end in a box that the test does not expect.
    AddError(0, "");
    document.call("TapAt", {Variant(10.0), Variant(20.0), Variant(0.0)});
    ASSERT_EQ(platform::vb::CLng(document.get("TapCount")), 1);
    // Neither 5 nor -1 has a row here, so the text for unidentified errors appears. The tap count
    // must still be 1 afterwards.
    boxes().expect(1, "Unidentified error! (5)");
    std::int32_t code = 5;
    m::StandardErrorHandler(code);
    EXPECT_EQ(platform::vb::CLng(document.get("TapCount")), 1);
    code = 0;
    EXPECT_EQ(m::StandardErrorHandler(code), 0);
    EXPECT_EQ(platform::vb::CLng(document.get("TapCount")), 0);
}

TEST_F(ErrorReportTest, TheMonitorSwitchesTheResourceTimerOnlyOnAChange) {
    // The test needs the monitor off at the start, since only a change of state touches the timer.
    ASSERT_FALSE(m::ResourceMonitorOn());
    m::MonitorResources(true);
    forms::Timer& timer = forms::ThisModule().instance<frmResourcesFree>().resourceTimer();
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 65000);
    // The same value again does nothing, even to a timer changed meanwhile.
    timer.setInterval(1234);
    m::MonitorResources(true);
    EXPECT_EQ(timer.Interval(), 1234);
    // Going from on to off is a change, so the interval set by hand, 1234, is overwritten with 0
    // and the timer is disabled.
    m::MonitorResources(false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_FALSE(m::ResourceMonitorOn());
}

TEST_F(ErrorReportTest, TheDiskWarningComesBelowTwoMillionBytesOutsideBoxesAndYields) {
    const char* warning = "You are running low on disk space! There may not be enough to save your work. You "
                          "should attempt to free some disk space before exiting OrbelGIS";
    struct Case {
        const char* name;
        double free;
        bool inMsgBox;
        bool inDoEvents;
        bool warns;
    };
    // The limit itself does not warn: 2,000,000 bytes free is quiet and 1,999,999 warns. With only
    // 10 bytes free, either flag is enough to hold the warning back.
    const Case cases[] = {
        {"exactly the threshold", 2000000, false, false, false},
        {"one byte below", 1999999, false, false, true},
        {"plenty", 5e9, false, false, false},
        {"inside a message box", 10, true, false, false},
        {"inside a yield", 10, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m::SetFreeSpaceSource([&] { return c.free; });
        m::InMsgBox = c.inMsgBox;
        m::InDoEvents = c.inDoEvents;
        const std::size_t before = boxes().boxes().size();
        const std::int32_t beeps = platform::win::beepCount();
        if (c.warns) boxes().expect(1, warning);
        m::CheckDiskSpace();
        // Both flags are module globals, so they are cleared before the checks and cannot silence
        // the next case or a later test.
        m::InMsgBox = m::InDoEvents = false;
        EXPECT_EQ(boxes().boxes().size(), before + (c.warns ? 1 : 0));
        EXPECT_EQ(platform::win::beepCount(), beeps + (c.warns ? 1 : 0));
        if (c.warns) {
            EXPECT_EQ(boxes().boxes().back().style(), 48u);
        }
    }
}

TEST_F(ErrorReportTest, ATimerTickChecksTheDisk) {
    m::SetFreeSpaceSource([] { return 100.0; });
    boxes().expect(1, "You are running low on disk space!");
    // Raising the event by hand runs the form's handler at once, without waiting for the interval
    // or switching the monitor on.
    forms::ThisModule().instance<frmResourcesFree>().resourceTimer().Tick.raise(-1);
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ErrorReportTest, BeforeAWriteTheListedFilesTimesOnePointTwoPlusAMillionMustBeFree) {
    const std::string a = m::HomeDir + "a.bin", b = m::HomeDir + "b.bin";
    std::ofstream(a) << std::string(1000, 'a');
    std::ofstream(b) << std::string(2000, 'b');
    // 3000 bytes listed: 3000 x 1.2 + 1,000,000.
    constexpr double kNeeded = 1003600;
    struct Case {
        const char* name;
        std::string list;
        double free;
        int answer;  // 0: no question
        bool goesOn;
    };
    // The six lists that name both files need the same 1,003,600 bytes. If an empty entry, a
    // missing file or the folder were counted, the need would rise above kNeeded and a box would
    // appear where answer is 0.
    const Case cases[] = {
        {"an empty entry between two names", a + ";;" + b, kNeeded, 0, true},
        {"free equal to the need", a + ";" + b + ";", kNeeded, 0, true},
        {"one byte short, Yes cancels", a + ";" + b, kNeeded - 1, 6, false},
        {"one byte short, No goes on", a + ";" + b, kNeeded - 1, 7, true},
        {"a missing file adds nothing", a + ";" + m::HomeDir + "none.bin;" + b, kNeeded, 0, true},
        {"a folder adds nothing", a + ";" + b + ";" + m::HomeDir, kNeeded, 0, true},
        {"an empty list needs a million", "", 1000000, 0, true},
        {"an empty list, short", "", 999999, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m::SetFreeSpaceSource([&] { return c.free; });
        const std::size_t before = boxes().boxes().size();
        const std::int32_t beeps = platform::win::beepCount();
        if (c.answer) boxes().expect(c.answer, "insufficient space to complete operation: Checkpoint.");
        // The result means "go on", while the box asks whether to cancel. Yes (6) therefore gives
        // false and No (7) gives true, and without a question the result is true.
        EXPECT_EQ(m::CheckDiskSpaceFor(c.list, "Checkpoint"), c.goesOn);
        EXPECT_EQ(boxes().boxes().size(), before + (c.answer ? 1 : 0));
        EXPECT_EQ(platform::win::beepCount(), beeps + (c.answer ? 1 : 0));
        if (c.answer) {
            // 52 is the warning icon, 48, plus 4 for the Yes and No buttons.
            EXPECT_EQ(boxes().boxes().back().style(), 52u);
            EXPECT_NE(boxes().boxes().back().text.find("Do you wish to CANCEL?"), std::string::npos);
        }
    }
}

TEST_F(ErrorReportTest, WithoutASourceTheDocumentDatabaseFoldersFileSystemIsMeasured) {
    // Nothing listed and a real disk: a million bytes are free wherever the tests run.
    EXPECT_TRUE(m::CheckDiskSpaceFor("", "Checkpoint"));
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ErrorReportTest, TheDimensionClassesTakeTheDimensionColourAtPriorityZero) {
    WithMapDocument();
    docdb_testing::CreateMapDocument(map->Document());
    const com::Late document = map->Document();
    // SetupClassProperties takes the colour from this global, so it must be set before the call.
    m::DimensionColour = Variant(std::int32_t{0x00FF8000});
    m::SetupClassProperties();
    for (const std::int32_t classID : {0x290000, 0x410000, 0x900000}) {
        SCOPED_TRACE(classID);
        for (const std::int32_t set : {100, 102, 3}) {
            const com::Late p = ENGINECALL::ObjectOf(document.call("GetClassProperty", {Variant(set), Variant(classID)}));
            EXPECT_EQ(platform::vb::CLng(p.get("Color")), 0x00FF8000);
            EXPECT_EQ(platform::vb::CLng(p.get("Priority")), 0);
        }
        // Set 2 is read apart from the loop because it shares only the priority of 0 with the
        // other three sets.
        const com::Late hit = ENGINECALL::ObjectOf(document.call("GetClassProperty", {Variant(2), Variant(classID)}));
        EXPECT_EQ(platform::vb::CLng(hit.get("Priority")), 0);
        // The hit-test set keeps its own colour.
        EXPECT_NE(platform::vb::CLng(hit.get("Color")), 0x00FF8000);
    }
    // Empties the global again so that later tests do not inherit this colour.
    m::DimensionColour = Variant();
}

}  // namespace
