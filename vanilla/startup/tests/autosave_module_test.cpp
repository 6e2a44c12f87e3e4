/*
 * Puts the auto-save through its decisions with a scripted document whose Undo serial stands for
 * the user's operations, on a clock the tests move by hand. A check reads the serial and the
 * configuration, keeps its counts in AutoSaveState and LastAutoSaveTime, and leaves a quick or
 * full save as a job in the scheduler's table, where the tests look for it. Running such a job
 * asks the user first, or puts it off while a box, a yield or a held DelicateOperation is in the
 * way. Two tests let the main window's timer run the jobs. Counts, jobs and flags are globals, so
 * each step finds what the one before left.
 */
#include "vanilla/startup/AUTOSAVE_MODULE.h"

#include <fstream>
#include <functional>
#include <string>

#include "platform/vb/datetime.h"
#include "platform/win/loop.h"
#include "vanilla/docdb/tests/feature_rows_testing.h"
#include "vanilla/services/clsDatasources.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace as = AUTOSAVE_MODULE;
namespace sj = SCHEDULER_MODULE;
namespace vb = platform::vb;
using platform::com::Variant;
using feature_rows_testing::ScriptedObject;

// The configuration's defaults (enabled, 20 changes, 20 minutes, every 20th full) over a
// document whose undo serial the test sets; the clock manual from 10:00:30.
class AutoSaveTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        platform::win::MessageLoop::useManualClock(true);
        // Half past the minute on purpose: the first minute boundary is then 30 seconds away, so
        // counting boundaries and counting full minutes give different results.
        vb::pinClock(vb::DateSerial(2026, 3, 2) + vb::TimeSerial(10, 0, 30));
        undo = platform::com::make_object<ScriptedObject>();
        document = platform::com::make_object<ScriptedObject>();
        document->values["Undo"] = undo->value();
        undo->values["Serial"] = Variant(std::int32_t{0});
        // The global and the fixture share one object, so a later change of undo->values["Serial"]
        // is what the next check reads, without setting the document again.
        TREVAST_MODULE::MapDocument = platform::com::Ptr<platform::com::IDispatch>::retain_raw(document.get());
    }
    void TearDown() override {
        TREVAST_MODULE::MapDocument = {};
        // A failed ASSERT in the test that sets these flags leaves it before its own reset, so
        // they are cleared here as well.
        TREVAST_MODULE::InMsgBox = TREVAST_MODULE::InDoEvents = false;
        platform::win::MessageLoop::useManualClock(false);
        DocDbTest::TearDown();
    }
public:
    // Public, like the members below, because the case scripts get the fixture as AutoSaveTest&,
    // and a test's derived class may not reach protected members through a reference to its base.
    static void Set(const char* key, Variant value) { CONFIG_MODULE::SetConfigProperty(key, value); }
    // One check after the operations that brought the serial to `serial`.
    void CheckAt(std::int32_t serial) {
        undo->values["Serial"] = Variant(serial);
        as::InitAutoSave(false, false);
    }
    // The save the checks left waiting ("quick", "full" or "none"), taken off the table as
    // the runner would take it.
    static std::string TakeSave() {
        // Both jobs are looked up before either is removed, so two saves waiting together show as
        // "both", an answer no case expects. Taking them off also means that the next look sees
        // only what later checks scheduled.
        const bool quick = sj::IsJobScheduled(sj::SJAUTOSAVEQUICK), full = sj::IsJobScheduled(sj::SJAUTOSAVEFULL);
        sj::SJRemove(sj::SJAUTOSAVEQUICK);
        sj::SJRemove(sj::SJAUTOSAVEFULL);
        return quick && full ? "both" : quick ? "quick" : full ? "full" : "none";
    }
    // Where the timer itself has to fire, the tests use MessageLoop::advance instead.
    static void Wait(std::uint64_t ms) { platform::sys::advanceManualClock(ms); }
    platform::com::Ptr<ScriptedObject> undo, document;
};

}  // namespace

TEST_F(AutoSaveTest, ChangesAndMinutesMakeTheSavesDueQuickOnesThenAFullOne) {
    struct Case {
        const char* name;
        // Runs on freshly reset state and returns what it saw as words, usually one for each
        // TakeSave, to be compared with `saves`.
        std::function<std::string(AutoSaveTest&)> script;
        std::string saves;
    };
    const Case cases[] = {
        {"twenty checks that saw new operations",
         [](AutoSaveTest& t) {
             t.CheckAt(0);  // the first check arms the auto-save and starts counting
             std::string saves;
             for (std::int32_t serial = 1; serial <= 20; ++serial) {
                 t.CheckAt(serial);
                 // Looked at only around the threshold: after serial 19 there are 19 changes and
                 // nothing waits, and serial 20 brings the default 20 and a quick save.
                 if (serial >= 19) saves += (saves.empty() ? "" : " ") + TakeSave();
             }
             return saves;
         },
         "none quick"},
        {"forty operations between two checks count once",
         [](AutoSaveTest& t) {
             t.CheckAt(0);
             // The check compares serials and does not add up their difference: from 0 to 40 is
             // one change, far from the 20 that would make a save due.
             t.CheckAt(40);
             return TakeSave() + " after " + std::to_string(as::AutoSaveState.ChangeCount);
         },
         "none after 1"},
        {"undoing never counts",
         [](AutoSaveTest& t) {
             t.CheckAt(30);
             // Twenty-five checks, more than the 20 changes a save needs, so counting undone
             // operations would show as a save. LastSerial still follows the serial down, which
             // lets the next new operation be told from an old one.
             for (std::int32_t serial = 29; serial >= 5; --serial) t.CheckAt(serial);
             return TakeSave() + " after " + std::to_string(as::AutoSaveState.ChangeCount) + " at serial " +
                    std::to_string(as::AutoSaveState.LastSerial);
         },
         "none after 0 at serial 5"},
        {"twenty minute boundaries, however few seconds the first one was away",
         [](AutoSaveTest& t) {
             t.CheckAt(0);
             Wait((19 * 60 + 29) * 1000 + 999);  // 10:19:59.999
             t.CheckAt(0);
             std::string saves = TakeSave();
             // Now 10:20:00, the twentieth minute boundary after 10:00:30 although only 19 and a
             // half minutes have passed. The serial stays 0 throughout, so the time alone makes
             // this save due.
             Wait(1);
             t.CheckAt(0);
             return saves + " " + TakeSave();
         },
         "none quick"},
        {"every fifth a full one, which a full save restarts",
         [](AutoSaveTest& t) {
             Set("AutoSaveCount", Variant(std::int16_t{1}));
             // With a change count of 1 each new serial makes a save due, so the words returned
             // line up with the serials 1 to 13.
             Set("AutoSaveFullCount", Variant(std::int16_t{5}));
             t.CheckAt(0);
             std::string saves;
             for (std::int32_t serial = 1; serial <= 13; ++serial) {
                 // Serials 1 to 4 are quick, 5 is full and 6 to 8 are quick again. The user's save
                 // then restarts the count, so the next full one falls on 13, the fifth from 9;
                 // without the restart it would fall on 10.
                 if (serial == 9) as::InitAutoSave(true, true);  // a save the user started
                 t.CheckAt(serial);
                 saves += (saves.empty() ? "" : " ") + TakeSave();
             }
             return saves;
         },
         "quick quick quick quick full quick quick quick quick quick quick quick full"},
        {"every one full with a full count of 1",
         [](AutoSaveTest& t) {
             Set("AutoSaveCount", Variant(std::int16_t{1}));
             Set("AutoSaveFullCount", Variant(std::int16_t{1}));
             t.CheckAt(0);
             t.CheckAt(1);
             std::string saves = TakeSave();
             t.CheckAt(2);
             return saves + " " + TakeSave();
         },
         "full full"},
        {"a quick save still waiting takes the next one in, which counts all the same",
         [](AutoSaveTest& t) {
             Set("AutoSaveCount", Variant(std::int16_t{1}));
             Set("AutoSaveFullCount", Variant(std::int16_t{3}));
             t.CheckAt(0);
             t.CheckAt(1);
             t.CheckAt(2);  // the quick one of serial 1 still waits
             // One job stands for both serials, yet both were counted: serial 3 is therefore the
             // third save and a full one. Had the second not counted, it would be quick.
             std::string saves = TakeSave();
             t.CheckAt(3);
             return saves + " " + TakeSave();
         },
         "quick full"},
        {"disabled: no periodic check and no save",
         [](AutoSaveTest& t) {
             Set("AutoSaveEnabled", Variant(false));
             // A single change would be enough for a save, so the "none" comes from the disabled
             // setting and not from a threshold still out of reach.
             Set("AutoSaveCount", Variant(std::int16_t{1}));
             for (std::int32_t serial = 0; serial <= 5; ++serial) t.CheckAt(serial);
             return TakeSave() + (sj::IsJobScheduled(sj::SJAUTOSAVECHECK) ? " checking" : " not checking");
         },
         "none not checking"},
        {"a full count of 0 ends the check silently",
         [](AutoSaveTest& t) {
             Set("AutoSaveCount", Variant(std::int16_t{1}));
             Set("AutoSaveFullCount", Variant(std::int16_t{0}));
             t.CheckAt(0);
             // The change is counted before the zero ends the check, which is why the count reads
             // 1 while no save waits.
             t.CheckAt(1);
             return TakeSave() + " after " + std::to_string(as::AutoSaveState.ChangeCount);
         },
         "none after 1"},
        {"the serial counts on past 32767",
         [](AutoSaveTest& t) {
             Set("AutoSaveCount", Variant(std::int16_t{2}));
             // The first check only takes the starting serial. 32767, the largest 16-bit value, is
             // then change one and 40000 change two, which reaches the count of 2; a serial held
             // in 16 bits could not take the last step.
             t.CheckAt(32766);
             t.CheckAt(32767);
             t.CheckAt(40000);
             return TakeSave();
         },
         "quick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so jobs, counts, time and settings are put back before
        // each. The clock is not: the case of the minute boundaries needs it still at 10:00:30, so
        // a case that waits must not be placed before it.
        for (sj::ScheduledJob& job : sj::Jobs) job = {};
        as::AutoSaveState = {};
        as::LastAutoSaveTime = 0;
        LoadDefaultConfigSet();
        EXPECT_EQ(c.script(*this), c.saves);
    }
}

TEST_F(AutoSaveTest, TheSettingArmsAndEndsThePeriodicCheckAndNoDocumentChangesNothing) {
    CheckAt(7);
    // -1 is the VB True, and 0 further down its False.
    EXPECT_EQ(as::AutoSaveState.Enabled, -1);
    ASSERT_TRUE(sj::IsJobScheduled(sj::SJAUTOSAVECHECK));
    // The check is the first job added and so stands in slot 0, with its interval stored negated.
    EXPECT_EQ(sj::Jobs[0].Interval, -as::CheckIntervalMs);
    EXPECT_EQ(as::AutoSaveState.LastSerial, 7);
    // Arming starts the minutes from now. The clock stands still between the two reads, so the
    // times can be compared exactly.
    EXPECT_EQ(as::LastAutoSaveTime, vb::Now());
    // The options' reset only restarts the counts; the setting counts at the next check.
    Set("AutoSaveEnabled", Variant(false));
    // Switching off ends the check before it takes the serial: LastSerial is still 7 when it is
    // looked at further down, not 8.
    CheckAt(8);
    EXPECT_EQ(as::AutoSaveState.Enabled, 0);
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVECHECK));
    // Without a configuration set loaded, or without a document, nothing moves and nothing
    // is said.
    CONFIG_MODULE::ConfigCollection.reset();
    CheckAt(9);
    EXPECT_EQ(as::AutoSaveState.LastSerial, 7);
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().size(), 0u);
    // The configuration is back, so from here the document is the one thing missing.
    LoadDefaultConfigSet();
    as::AutoSaveRecord before = as::AutoSaveState;
    TREVAST_MODULE::MapDocument = {};
    // With the setting on, a call that got past the missing document would arm the check and turn
    // Enabled to -1, so the unchanged values show that it stopped earlier.
    Set("AutoSaveEnabled", Variant(true));
    as::InitAutoSave(true, true);
    as::InitAutoSave(false, false);
    EXPECT_EQ(as::AutoSaveState.Enabled, before.Enabled);
    EXPECT_EQ(as::AutoSaveState.LastSerial, before.LastSerial);
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVECHECK));
}

TEST_F(AutoSaveTest, QueryAutoSaveAsksOnlyForANumberOtherThanNought) {
    struct Case {
        const char* setting;  // nullptr: none
        int answer;           // 0: no question
        bool goesAhead;
    };
    // Answer 1 is OK and 2 is Cancel. Text that is no number goes ahead unasked like "0", while a
    // missing setting asks.
    const Case cases[] = {
        {"0", 0, true}, {"off", 0, true}, {"1", 1, true}, {"2", 2, false}, {nullptr, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        std::ofstream ini(TREVAST_MODULE::MainIniPath, std::ios::trunc);
        if (c.setting) ini << "[General]\nQueryAutoSave=" << c.setting << "\n";
        // Closed before the call, or the text could still sit in the stream's buffer when the
        // setting is read.
        ini.close();
        if (c.answer)
            platform::testing::scriptedPrompter().expect(c.answer, "About to Auto-Save. Press OK to continue,");
        EXPECT_EQ(as::QueryAutoSave(), c.goesAhead);
        // An answer left over would mean that the question was not asked.
        EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    }
}

TEST_F(AutoSaveTest, ASaveJobWaitsOutABoxOrAYieldAndADeclinedOneCountsForTheMinutes) {
    for (const bool box : {true, false}) {
        SCOPED_TRACE(box ? "a message box" : "a yield");
        TREVAST_MODULE::InMsgBox = box;
        TREVAST_MODULE::InDoEvents = !box;
        // Instead of saving, the job schedules itself again after PostponeDelayMs.
        as::RunAutoSaveJob(sj::SJAUTOSAVEFULL);
        ASSERT_TRUE(sj::IsJobScheduled(sj::SJAUTOSAVEFULL));
        EXPECT_EQ(sj::Jobs[sj::SJNextDue()].Due - static_cast<std::int64_t>(platform::sys::tickCount64()),
                  as::PostponeDelayMs);
        // Putting a save off does not count as one, so the time stays untouched.
        EXPECT_EQ(as::LastAutoSaveTime, 0);
        // Left in the table, this job would satisfy the second round's look-up even if nothing
        // were put off there.
        sj::SJRemove(sj::SJAUTOSAVEFULL);
    }
    TREVAST_MODULE::InMsgBox = TREVAST_MODULE::InDoEvents = false;
    Wait(90000);
    platform::testing::scriptedPrompter().expect(2, "About to Auto-Save.");
    as::RunAutoSaveJob(sj::SJAUTOSAVEQUICK);
    // A refusal restarts the minutes just as a save would, and the job is not scheduled again; the
    // empty log below shows that the document was left alone.
    EXPECT_EQ(as::LastAutoSaveTime, vb::Now());
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVEQUICK));
    EXPECT_EQ(document->logged(), std::vector<std::string>{});
}

// The whole road through the main window: a completed operation arms the check, the next one
// makes a quick save due, the timer runs it after the question, and the check keeps its beat.
TEST_F(AutoSaveTest, TheMainWindowChecksAfterEachOperationAndItsTimerRunsTheSave) {
    platform::com::CoInitialize(nullptr);
    {
        // The inner block destroys the window before CoUninitialize is called.
        frmTrevast window(platform::forms::ThisModule());
        window.Load();
        // Set again after Load, so that the checks see the scripted document whatever loading did
        // to the global.
        TREVAST_MODULE::MapDocument = platform::com::Ptr<platform::com::IDispatch>::retain_raw(document.get());
        Set("AutoSaveCount", Variant(std::int16_t{1}));
        std::int32_t code = frmTrevast::kUndoEnded, manager = 0;
        window.tvxView_NewUndo(code, manager);
        EXPECT_TRUE(sj::IsJobScheduled(sj::SJAUTOSAVECHECK));
        EXPECT_EQ(window.tmrSchedJob().Interval(), as::CheckIntervalMs);
        undo->values["Serial"] = Variant(std::int32_t{1});
        Wait(61000);  // a minute on, so that the declined save's time shows
        window.tvxView_NewUndo(code, manager);
        EXPECT_TRUE(sj::IsJobScheduled(sj::SJAUTOSAVEQUICK));
        // The timer follows the job that is due soonest, so the new save shortens it from the
        // check's interval to its own delay.
        EXPECT_EQ(window.tmrSchedJob().Interval(), as::AutoSaveDelayMs);
        const platform::com::DATE decided = as::LastAutoSaveTime;
        platform::testing::scriptedPrompter().expect(2, "About to Auto-Save.");
        platform::win::MessageLoop::advance(as::AutoSaveDelayMs);
        EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
        EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVEQUICK));
        EXPECT_GT(as::LastAutoSaveTime, decided);
        // The periodic check runs on; with no new operation it decides nothing.
        platform::win::MessageLoop::advance(2 * as::CheckIntervalMs);
        EXPECT_TRUE(sj::IsJobScheduled(sj::SJAUTOSAVECHECK));
        EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVEQUICK));
        window.Unload();
        EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVECHECK));
    }
    platform::com::CoUninitialize();
}

// While a client holds a DelicateOperation, the periodic check is skipped and a save waits
// 200 ms at a time; once it lets go the check decides again and the save runs.
TEST_F(AutoSaveTest, ADelicateOperationHoldsTheJobsBackUntilItIsLetGo) {
    Set("AutoSaveCount", Variant(std::int16_t{1}));
    CheckAt(0);
    const platform::com::DATE checked = as::LastAutoSaveTime;
    platform::com::Ptr<platform::com::IDispatch> held;
    ASSERT_EQ(CreateProgramObject("orbelgis.DelicateOperation", platform::com::IID_IDispatch,
                                  reinterpret_cast<void**>(held.put())),
              platform::com::S_OK);
    undo->values["Serial"] = Variant(std::int32_t{1});
    // The skipped check leaves LastSerial at 0, so the operation of serial 1 is not lost: the
    // check after the release still finds it new.
    as::RunAutoSaveCheck();
    EXPECT_EQ(TakeSave(), "none");
    EXPECT_EQ(as::AutoSaveState.LastSerial, 0);
    for (const std::int16_t kind : {sj::SJAUTOSAVEQUICK, sj::SJAUTOSAVEFULL}) {
        as::RunAutoSaveJob(kind);
        ASSERT_TRUE(sj::IsJobScheduled(kind));
        // The periodic check is in the table too; the save put off must come before it to be the
        // next due.
        EXPECT_EQ(sj::Jobs[sj::SJNextDue()].Due - static_cast<std::int64_t>(platform::sys::tickCount64()),
                  as::PostponeDelayMs);
        sj::SJRemove(kind);
    }
    EXPECT_EQ(as::LastAutoSaveTime, checked);
    held = {};
    EXPECT_EQ(TREVAST_MODULE::DelicateOperationLevel, 0);
    as::RunAutoSaveCheck();
    EXPECT_EQ(TakeSave(), "quick");
    platform::testing::scriptedPrompter().expect(2, "About to Auto-Save.");
    // A second later than the check, so the time this run records cannot be mistaken for the
    // earlier one.
    Wait(1000);
    as::RunAutoSaveJob(sj::SJAUTOSAVEQUICK);
    EXPECT_EQ(as::LastAutoSaveTime, vb::Now());
}

// Two nested DelicateOperations: the main window's timer finds the quick and the full save
// due and puts each off 200 ms at a time until both are let go; the one released first
// changes nothing.
TEST_F(AutoSaveTest, NestedDelicateOperationsHoldBothSavesUntilTheLastIsLetGo) {
    platform::com::CoInitialize(nullptr);
    {
        frmTrevast window(platform::forms::ThisModule());
        window.Load();
        TREVAST_MODULE::MapDocument = platform::com::Ptr<platform::com::IDispatch>::retain_raw(document.get());
        platform::com::Ptr<platform::com::IDispatch> outer, inner;
        for (auto* held : {&outer, &inner})
            ASSERT_EQ(CreateProgramObject("orbelgis.DelicateOperation", platform::com::IID_IDispatch,
                                          reinterpret_cast<void**>(held->put())),
                      platform::com::S_OK);
        EXPECT_EQ(TREVAST_MODULE::DelicateOperationLevel, 2);
        sj::SJAdd(Variant(std::int32_t{50}), sj::SJAUTOSAVEQUICK);
        sj::SJAdd(Variant(std::int32_t{50}), sj::SJAUTOSAVEFULL);
        platform::win::MessageLoop::advance(50);
        // Rounds 0 and 1 run with both objects held, 2 and 3 with only the outer one. The saves
        // must still wait in all four, with no question shown.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            if (round == 2) inner = {};
            platform::win::MessageLoop::advance(as::PostponeDelayMs);
            EXPECT_TRUE(sj::IsJobScheduled(sj::SJAUTOSAVEQUICK));
            EXPECT_TRUE(sj::IsJobScheduled(sj::SJAUTOSAVEFULL));
            EXPECT_EQ(platform::testing::scriptedPrompter().boxes().size(), 0u);
        }
        EXPECT_EQ(TREVAST_MODULE::DelicateOperationLevel, 1);
        outer = {};
        EXPECT_EQ(TREVAST_MODULE::DelicateOperationLevel, 0);
        // Both run at their next turns; each asks first (and is declined here).
        for (int turn = 0; turn < 2; ++turn) {
            // One answer for each turn: if the first turn ran both saves, the answer queued for
            // the second would stay pending.
            platform::testing::scriptedPrompter().expect(2, "About to Auto-Save.");
            platform::win::MessageLoop::advance(as::PostponeDelayMs);
            EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
        }
        EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVEQUICK));
        EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVEFULL));
        window.Unload();
    }
    platform::com::CoUninitialize();
}
