/*
 * Exercises the application object and the state that lives and dies with it: the compaction
 * queue, timers, logs, class property lists, scratch objects, interrupt keys, OLE and database
 * transactions. Controls hold the application by a count; the last release replaces it with a
 * fresh one that is not started, while CoreLibraryEnd leaves none at all. Pointers taken from
 * GetCoreApp must therefore be fetched again after a last release. Much of this state is shared by
 * the process, so tests either use FreshCoreApp, which restarts the library around them, or check
 * that they start from zero and clean up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/GENPLIST.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"

TEST(CoreApp, ExistsWithoutADocumentAndKeepsTheQueueMarks) {
    ASSERT_NE(GetCoreApp(), nullptr);
    EXPECT_EQ(GetCoreApp()->GetDoc(), nullptr);
    EXPECT_EQ(GetCurrentDoc(), nullptr);
    EXPECT_EQ(Queue().GetLowerMark(), COMPACTION_LOWER_MARK);
    EXPECT_EQ(Queue().GetUpperMark(), COMPACTION_UPPER_MARK);
    EXPECT_EQ(COMPACTION_LOWER_MARK, 50);
    EXPECT_EQ(COMPACTION_UPPER_MARK, 75);
}

TEST(CompactionQueue, MarksAreKeptInOrder) {
    struct Case { int lower, upper, wantLower, wantUpper; };
    // The lower mark is at least 1 and the upper mark at least the lower: 0 and 0 become 1 and 1,
    // and with 10 and 5 the upper one is raised to 10.
    for (const Case& c : {Case{50, 75, 50, 75}, Case{0, 0, 1, 1}, Case{10, 5, 10, 10}}) {
        clsCompactionQueue q(c.lower, c.upper);
        EXPECT_EQ(q.GetLowerMark(), c.wantLower);
        EXPECT_EQ(q.GetUpperMark(), c.wantUpper);
    }
    clsCompactionQueue q(1, 2);
    // An empty queue answers -1, which is also what ends a loop over CompactIdle.
    EXPECT_EQ(q.CompactOldest(), -1);
    EXPECT_EQ(q.CompactIdle(), -1);
    EXPECT_EQ(q.Remove(nullptr), -3);
}

TEST(CompactionQueue, TheSeventySixthExpandedListCompactsTheOldest) {
    // The queue is shared by the process; a list left over from another test would shift every
    // count below.
    ASSERT_EQ(Queue().GetCount(), 0);
    constexpr int N = 76;
    std::vector<std::unique_ptr<clsPointListHolder>> holders;
    for (int i = 0; i < N; ++i) {
        holders.push_back(std::make_unique<clsPointListHolder>());
        const clsDPoint first = P(i, 0);
        // Creating a list does not queue it. Only asking for the mutable list does, so the 76th
        // holder does not count yet.
        holders[i]->Create(1, &first);
    }
    for (int i = 0; i < 75; ++i) holders[i]->GetMutableList()->AddPoint(P(i, 1));
    EXPECT_EQ(Queue().GetCount(), 75);
    for (int i = 0; i < 75; ++i)
        EXPECT_EQ(holders[i]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);

    // This would make 76 lists, one above the upper mark. The oldest, holder 0, is compacted and
    // the count is 75 again.
    holders[75]->GetMutableList()->AddPoint(P(75, 1));
    EXPECT_EQ(Queue().GetCount(), 75);
    EXPECT_EQ(holders[0]->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    // Compaction changes the form of the list, not its contents: both points can still be read.
    ASSERT_EQ(holders[0]->GetList()->GetCount(), 2);
    clsDPoint second;
    ASSERT_EQ(holders[0]->GetList()->GetPoint(1, &second), PL_DONE);
    EXPECT_EQ(second.x, 0);
    // P(0, 1) gives y = 1000, so the helper scales its arguments by 1000.
    EXPECT_EQ(second.y, 1000);
    EXPECT_EQ(holders[1]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_TRUE(Queue().Contains(holders[75]->GetList()));

    // Idle time compacts the oldest down to the lower mark.
    int compacted = 0;
    while (Queue().CompactIdle() == 0) ++compacted;
    // From 75 down to 50 is 25 lists: holders 1 to 25, as holder 0 had gone before.
    EXPECT_EQ(compacted, 25);
    EXPECT_EQ(Queue().GetCount(), 50);
    EXPECT_EQ(holders[25]->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(holders[26]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    // Unlike CompactIdle, this ignores the lower mark and takes one more list, holder 26.
    EXPECT_EQ(Queue().CompactOldest(), 0);
    EXPECT_EQ(Queue().GetCount(), 49);

    // A list compacted on its own and a list destroyed both leave the queue.
    clsPointList* own = holders[40]->GetList();
    // Holder 40 is still queued at this point, because only 0 to 26 have been compacted.
    own->Compact();
    EXPECT_FALSE(Queue().Contains(own));
    EXPECT_EQ(Queue().GetCount(), 48);
    holders[50].reset();
    EXPECT_EQ(Queue().GetCount(), 47);
    // Leaves the shared queue empty for the tests that follow.
    holders.clear();
    EXPECT_EQ(Queue().GetCount(), 0);
}

TEST(CoreAppTimers, SuspensionsAreCountedAndTheGuardResumesOnEveryWayOut) {
    clsCoreApp* app = GetCoreApp();
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(app->AreTimersSuspended());
    app->SuspendTimers();
    app->SuspendTimers();
    // Two suspensions need two resumes, so after the first the timers still stand.
    app->ResumeTimers();
    EXPECT_TRUE(app->AreTimersSuspended());
    app->ResumeTimers();
    EXPECT_FALSE(app->AreTimersSuspended());
    app->ResumeTimers();  // one too many changes nothing
    EXPECT_EQ(app->GetTimerSuspensions(), 0);

    auto failing = [&]() -> int {
        // The guard suspends when made and resumes in its destructor, which also runs while the
        // exception leaves the lambda.
        clsTimersSuspended held;
        EXPECT_EQ(app->GetTimerSuspensions(), 1);
        throw 1;
    };
    EXPECT_THROW(failing(), int);
    EXPECT_EQ(app->GetTimerSuspensions(), 0);
}

// ---- Holders, logs, desktop, class lists ----

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/document/COREDOC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SYMBOL.h"
#include "core/view/COREVIEW.h"
#include "core/view/GLOBALS.h"
#include "core/view/TIMERS.h"
#include "platform/registry/registry.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace {

// A module's application as made at load, before and after the test.
class FreshCoreApp : public ::testing::Test {
protected:
    // Ending first drops whatever earlier tests left in the application; starting makes a new one
    // with no holders.
    void SetUp() override {
        CoreLibraryEnd();
        CoreLibraryStart();
    }
    // Also repairs the state after a test that ended the library itself, so that later tests find
    // an application.
    void TearDown() override {
        CoreLibraryEnd();
        CoreLibraryStart();
    }
};

// What a control's first View request does.
std::unique_ptr<clsCoreView> ViewRequest() {
    // Has to come first, as it counts this control as a holder. Each request needs its own
    // ReleaseCoreApp, after its view is gone.
    AcquireCoreApp();
    clsCoreApp* app = GetCoreApp();
    auto view = std::make_unique<clsCoreView>();
    // Only the first request makes a document; later ones find it and share it.
    if (!app->GetDoc()) app->SetDoc(new clsCoreDoc);
    view->SetDocument(app->GetDoc());
    return view;
}

// A log that does not exist reads as an empty text, not as an error.
std::string LogText(const char* name) {
    std::ifstream in(platform::sys::dataFolder() / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

using CoreAppHolders = FreshCoreApp;

TEST_F(CoreAppHolders, ControlsShareTheDocumentAndOnlyTheFirstViewIsPrimary) {
    clsCoreApp* app = GetCoreApp();
    ASSERT_EQ(app->GetRefCount(), 0);
    EXPECT_FALSE(app->IsStarted());
    auto first = ViewRequest();
    auto second = ViewRequest();
    EXPECT_EQ(GetCoreApp(), app);
    EXPECT_EQ(app->GetRefCount(), 2);
    EXPECT_TRUE(app->IsStarted());
    // Acquiring a second time must not add a second idle task.
    EXPECT_EQ(app->GetTimerScheduler()->GetTaskCount(), 1);  // one idle slice for both
    clsCoreDoc* doc = first->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(second->GetDocument(), doc);
    EXPECT_TRUE(first->IsPrimaryView());
    EXPECT_FALSE(second->IsPrimaryView());

    // The first control lets go: application and document stay, with no primary view.
    first.reset();
    ReleaseCoreApp();
    EXPECT_EQ(GetCoreApp(), app);
    EXPECT_EQ(app->GetDoc(), doc);
    // The remaining view is not promoted: the document goes without a primary view, though one
    // view is still attached.
    EXPECT_EQ(doc->GetView(), nullptr);
    EXPECT_FALSE(second->IsPrimaryView());
    EXPECT_EQ(doc->GetViewCount(), 1);

    // The last one: the document goes with its view, the application with its holder, and
    // a new one (not started) serves from then on.
    second.reset();
    // Checked before the release, while the old application can still be asked.
    EXPECT_EQ(app->GetDoc(), nullptr);
    ReleaseCoreApp();
    // Fetched again because the last release ended the old application; app must not be used from
    // here on.
    clsCoreApp* renewed = GetCoreApp();
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->GetRefCount(), 0);
    EXPECT_FALSE(renewed->IsStarted());
    EXPECT_EQ(renewed->GetTimerScheduler()->GetTaskCount(), 0);

    // A later request starts again.
    auto again = ViewRequest();
    // The document is a new one as well, so its first view is primary again.
    EXPECT_TRUE(again->IsPrimaryView());
    EXPECT_TRUE(GetCoreApp()->IsStarted());
    again.reset();
    ReleaseCoreApp();
    ReleaseCoreApp();  // one too many changes nothing
    EXPECT_EQ(GetCoreApp()->GetRefCount(), 0);
}

TEST_F(CoreAppHolders, TheLastReleaseFreesTheInterruptKeys) {
    AcquireCoreApp();
    AcquireCoreApp();
    ParseInterruptKeys("27,2");
    // One holder of two is left, so the keys have to stay.
    ReleaseCoreApp();
    EXPECT_EQ(GetInterruptKeycodes().size(), 2u);
    ReleaseCoreApp();
    EXPECT_TRUE(GetInterruptKeycodes().empty());
}

TEST_F(CoreAppHolders, TheLastReleaseRenewsTheScratchObjects) {
    // Marked by their users; a renewed object is a fresh one.
    auto mark = [](std::int32_t id) {
        GetProbeObject()->SetID(id);
        GetScratchSymbol()->SetID(id);
        GetScratchNTPolygon()->SetID(id);
    };
    auto marks = [] {
        return std::vector<std::int32_t>{GetProbeObject()->GetID(), GetScratchSymbol()->GetID(),
                                         GetScratchNTPolygon()->GetID()};
    };
    EXPECT_EQ(GetProbeObject()->GetAreaID(), 0);
    AcquireCoreApp();
    AcquireCoreApp();
    mark(5);
    ReleaseCoreApp();
    // A release that leaves a holder keeps the same objects, marks included.
    EXPECT_EQ(marks(), (std::vector<std::int32_t>{5, 5, 5}));
    ReleaseCoreApp();
    EXPECT_EQ(GetProbeObject()->GetID(), 0);
    EXPECT_EQ(GetProbeObject()->GetAreaID(), 0);
    // For these two only the loss of the mark is checked, not which ID a fresh one starts with.
    EXPECT_NE(GetScratchSymbol()->GetID(), 5);
    EXPECT_NE(GetScratchNTPolygon()->GetID(), 5);
}

TEST_F(CoreAppHolders, LibraryEndTakesEverything) {
    auto view = ViewRequest();
    // Sets up keys, logs and the surface first, so that the end of the library has something to
    // take.
    ParseInterruptKeys("27");
    GetCoreApp()->SetLogging(true);
    ASSERT_NE(GetAppSurface(), nullptr);
    view.reset();
    // The holder from ViewRequest was never released: the end takes the application regardless of
    // the count.
    CoreLibraryEnd();
    EXPECT_EQ(GetCoreApp(), nullptr);
    EXPECT_TRUE(GetInterruptKeycodes().empty());
    CoreLibraryEnd();  // twice changes nothing
    // Acquiring does not bring the library back; only CoreLibraryStart makes an application again.
    AcquireCoreApp();  // no map, no application
    EXPECT_EQ(GetCoreApp(), nullptr);
    // What the module leaves LeakSanitizer sees at the end of the program.
}

using CoreAppLogging = FreshCoreApp;

TEST_F(CoreAppLogging, SwitchingOnCreatesTheLogsOnceAndRetriesAfterAFailure) {
    clsCoreApp* app = GetCoreApp();
    const std::filesystem::path blocked = platform::sys::dataFolder() / CHANGE_LOG_NAME;
    // remove_all copes with either a log file or a folder left under this name.
    std::filesystem::remove_all(blocked);
    std::filesystem::remove_all(platform::sys::dataFolder() / CHANGE_LOG_NAME_A);
    std::filesystem::create_directory(blocked);  // a folder where the first log should be

    platform::testing::scriptedPrompter().expect(1, "Could not open log file");
    // SetLogging returns the previous setting, not success. Whether the logs could be opened is
    // told by GetLogState, -1 after a failure.
    EXPECT_FALSE(app->SetLogging(true));
    EXPECT_EQ(app->GetLogState(), -1);
    // The failure of the first log does not keep the second from being created.
    EXPECT_TRUE(std::filesystem::exists(platform::sys::dataFolder() / CHANGE_LOG_NAME_A));
    app->WriteLogLine("lost");  // never switched on: nothing

    std::filesystem::remove(blocked);
    EXPECT_FALSE(app->SetLogging(true));  // tries again
    EXPECT_EQ(app->GetLogState(), 1);
    app->WriteLogLine("one");
    app->WriteLogNewline();
    // The line written after the failed attempt is not in the log.
    EXPECT_EQ(LogText(CHANGE_LOG_NAME), "one\n");

    // True because logging was on before this call.
    EXPECT_TRUE(app->SetLogging(false));
    EXPECT_EQ(app->GetLogState(), 0);
    app->WriteLogLine("off");
    EXPECT_FALSE(app->SetLogging(false));

    EXPECT_FALSE(app->SetLogging(true));  // on again without emptying the log
    app->WriteLogLine("two");
    // The new text follows the old, and the line written while logging was off is missing.
    EXPECT_EQ(LogText(CHANGE_LOG_NAME), "one\ntwo");
    // Only the failed attempt showed a box; the retry that worked and the later switches showed
    // none.
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().size(), 1u);
}

TEST(CoreAppDesktop, DragFullWindowsOnlyForTheText1) {
    namespace reg = platform::registry;
    struct Case {
        const char* what;
        reg::DWORD type;
        // Text values carry their terminating zero, hence a length of 2 for "1".
        std::string data;
        bool answer;
    };
    const std::uint32_t one = 1;
    const Case cases[] = {
        {"text 1", reg::REG_SZ, std::string("1", 2), true},
        {"number 1", reg::REG_DWORD, std::string(reinterpret_cast<const char*>(&one), 4), false},
        {"text 0", reg::REG_SZ, std::string("0", 2), false},
        {"text 11", reg::REG_SZ, std::string("11", 3), false},
        {"none", reg::REG_NONE, "", false},
    };
    for (const Case& c : cases) {
        reg::HKEY key = nullptr;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, 0xF003F, nullptr,
                                      &key, nullptr),
                  reg::ERROR_SUCCESS);
        // The value of the case before is still in the key, so it has to be deleted to test a
        // missing one.
        if (c.type == reg::REG_NONE) reg::RegDeleteValue(key, "DragFullWindows");
        else reg::RegSetValueEx(key, "DragFullWindows", 0, c.type, reinterpret_cast<const reg::BYTE*>(c.data.data()),
                                static_cast<reg::DWORD>(c.data.size()));
        reg::RegCloseKey(key);
        // The answer is kept after the first call, so every case must drop it to have the registry
        // read again.
        ResetDragFullWindows();
        EXPECT_EQ(IsDragFullWindows(), c.answer) << c.what;
    }
    // The answer is read once.
    ResetDragFullWindows();
    // The last case deleted the value, so this reads false and keeps it.
    EXPECT_FALSE(IsDragFullWindows());
    reg::HKEY key = nullptr;
    reg::RegCreateKeyEx(reg::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, 0xF003F, nullptr, &key, nullptr);
    reg::RegSetValueEx(key, "DragFullWindows", 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>("1"), 2);
    reg::RegCloseKey(key);
    // The registry says "1" by now, but the kept answer still holds.
    EXPECT_FALSE(IsDragFullWindows());
    ResetDragFullWindows();
}

using CoreAppClassLists = FreshCoreApp;

TEST_F(CoreAppClassLists, BuiltForTheFixedClassesLikeTheTemplate) {
    clsCoreApp* app = GetCoreApp();
    clsPropertyList templateList;
    const std::int32_t ids[] = {2, 5};
    templateList.SetSize(2, ids);
    clsProperty red;
    red.SetSequence(17);
    // Returns 0 and stores nothing while the class has no list; the same call returns 1 once the
    // lists are built.
    EXPECT_EQ(app->SetClassProperty(2, 0xA0000, &red), 0);  // no list yet
    // Each class gets a list of its own with the sets of the template, here 2 and 5.
    app->BuildClassProperties(templateList);
    for (std::int32_t classID : {0xA0000, 0x3E0000, 0xB0000, 0x60000, 0x50000, 0x290000, 0x410000, 0x900000, 0x510000,
                                 0x520000, 0x530000}) {
        const clsPropertyList* list = app->GetClassPropertyList(classID);
        ASSERT_NE(list, nullptr) << std::hex << classID;
        EXPECT_EQ(list->GetCount(), 2);
    }
    EXPECT_EQ(app->GetClassPropertyList(0x120000), nullptr);  // rasters have none
    EXPECT_EQ(app->SetClassProperty(2, 0xA0000, &red), 1);
    ASSERT_NE(app->FindClassProperty(2, 0xA0000), nullptr);
    EXPECT_EQ(app->FindClassProperty(2, 0xA0000)->GetSequence(), 17);
    // Mind the order of the arguments: this function takes the class before the set,
    // FindClassProperty the set before the class.
    EXPECT_EQ(FindCurrentClassProperty(0xA0000, 2), app->FindClassProperty(2, 0xA0000));
    EXPECT_EQ(app->FindClassProperty(3, 0xA0000), nullptr);  // not a set of the template
}

TEST_F(CoreAppClassLists, TakenClassPropertiesAreTheStoredOnes) {
    clsCoreApp* app = GetCoreApp();
    // Without a list: stored by class and set, with the defaults, once.
    clsProperty* loose = app->TakeClassProperty(4, 0xA0000);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetColor(), clsProperty().GetColor());
    // The change is made through the returned pointer and stays, because the next call gives the
    // same object and not a new default.
    loose->SetColor(0x0000F8);
    EXPECT_EQ(app->TakeClassProperty(4, 0xA0000), loose);
    EXPECT_EQ(app->GetClassProperty(0xA0000, 4), loose);

    clsPropertyList templateList;
    const std::int32_t ids[] = {2, 5};
    templateList.SetSize(2, ids);
    app->BuildClassProperties(templateList);
    // A set of the class's list is its entry, also while it overrides nothing (Null).
    clsProperty* entry = app->TakeClassProperty(5, 0xA0000);
    // Set 5 is the second id of the template, so its entry has index 1.
    ASSERT_EQ(entry, &app->GetClassPropertyList(0xA0000)->EntryAt(1)->property);
    entry->SetNull(true);
    EXPECT_EQ(app->TakeClassProperty(5, 0xA0000), entry);
    // GetClassProperty treats a Null entry as no property, while TakeClassProperty still hands it
    // out to be filled.
    EXPECT_EQ(app->GetClassProperty(0xA0000, 5), nullptr);
    // A set the list lacks is stored beside it.
    EXPECT_EQ(app->TakeClassProperty(4, 0xA0000), loose);
}

TEST(CompactionQueue, EvictAllEmptiesAndTheIdleTrimStopsAtTheLowerMark) {
    clsPointBufferPool& pool = *GetCurrentPointBufferPool();
    ASSERT_EQ(pool.GetCount(), 0);
    std::vector<std::unique_ptr<clsPointListHolder>> holders;
    // Exactly as many lists as the lower mark, the point at which the idle trim has to refuse.
    for (int i = 0; i < COMPACTION_LOWER_MARK; ++i) {
        holders.push_back(std::make_unique<clsPointListHolder>());
        const clsDPoint first = P(i, 0);
        holders.back()->Create(1, &first);
        holders.back()->GetMutableList()->AddPoint(P(i, 1));
    }
    EXPECT_EQ(pool.GetCount(), COMPACTION_LOWER_MARK);
    // Trimming works only above the lower mark; with 50 lists it returns -1 and the count stays.
    EXPECT_EQ(pool.TrimOne(), -1);
    EXPECT_EQ(pool.GetCount(), COMPACTION_LOWER_MARK);
    // Evicting ignores the mark. The holders keep their lists, which are merely compressed.
    pool.EvictAll();
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_EQ(pool.EvictOldest(), -1);
    for (const auto& h : holders) EXPECT_EQ(h->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
}

// ---- The engine as a component server ----

#include <set>

#include "core/view/tests/ocx_testing.h"
#include "platform/com/com.h"
#include "platform/com/typelib.h"

// Declared by hand with C linkage, so the names match the library's exported entry points.
extern "C" platform::com::HRESULT DllRegisterServer();
extern "C" platform::com::HRESULT DllUnregisterServer();
extern "C" platform::com::HRESULT DllCanUnloadNow();

using ocxtest::RegistryLines;

TEST(CoreServer, RegistrationWritesTheTypeLibraryAndUnregistrationLeavesIt) {
    // Comparing the store before and after leaves only the lines that registration added.
    const std::set<std::string> before = RegistryLines();
    ASSERT_EQ(DllRegisterServer(), platform::com::S_OK);
    const std::set<std::string> after = RegistryLines();
    std::vector<std::string> added;
    for (const std::string& line : after)
        if (!before.count(line)) added.push_back(line);
    const std::string libid = GetCoreTypeLibrary().libid.to_string();
    const std::string lib = "HKEY_LOCAL_MACHINE.txt: [SOFTWARE\\Classes\\TypeLib\\" + libid;
    std::set<std::string> keys;
    bool named = false, located = false;
    for (const std::string& line : added) {
        // The classes' keys are the control's test; here the type library's.
        const bool classKey = line.find("\\Classes\\TypeLib") == std::string::npos &&
                              line.find("\\Classes\\") != std::string::npos;
        // Lines with ": [" are keys, the others values. A key below Classes other than TypeLib is
        // left out, whereas the Classes key itself has no backslash after it and stays in.
        if (line.find(": [") != std::string::npos && !classKey) keys.insert(line);
        named = named || line.find("@=sz:\"Orbel GIS Core 1.0\"") != std::string::npos;
        located = located || line.find("liborbel") != std::string::npos;
    }
    // The type library's keys (and the parents the empty store lacked).
    const std::set<std::string> expected = {
        "HKEY_LOCAL_MACHINE.txt: [SOFTWARE]",
        "HKEY_LOCAL_MACHINE.txt: [SOFTWARE\\Classes]",
        "HKEY_LOCAL_MACHINE.txt: [SOFTWARE\\Classes\\TypeLib]",
        lib + "]",
        lib + "\\1.0]",
        lib + "\\1.0\\409]",
        lib + "\\1.0\\409\\linux64]",
        lib + "\\1.0\\FLAGS]",
        lib + "\\1.0\\HELPDIR]",
    };
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(named);
    EXPECT_TRUE(located);
    EXPECT_EQ(DllUnregisterServer(), platform::com::S_OK);
    const std::set<std::string> left = RegistryLines();
    // Looks at the keys below TypeLib only; the class keys may go with unregistration.
    for (const std::string& line : after)
        if (line.find("TypeLib\\") != std::string::npos) {
            EXPECT_TRUE(left.count(line)) << line;  // the library stays
        }
    EXPECT_EQ(DllCanUnloadNow(), platform::com::S_OK);
}

// ---- OLE and the database engine over the application's life ----

#include "orbel/PENLINK.h"
#include "platform/com/runtime.h"
#include "platform/dao/dao.h"

namespace {

// A timer task that notes this thread's OLE count when the scheduler deletes it.
class OleCountAtDeletion : public clsTimerTask {
public:
    explicit OleCountAtDeletion(long* seen) : clsTimerTask(0xFFFFFFF0u), m_pSeen(seen) {}
    // Writes through the pointer when the scheduler deletes the task, so the variable must outlive
    // the scheduler or the task.
    ~OleCountAtDeletion() override { *m_pSeen = platform::com::Runtime::ole_init_count(); }
    bool Match(std::uintptr_t) const override { return false; }
    std::uint32_t Run() override { return 0; }

private:
    long* m_pSeen;
};

}  // namespace

using CoreAppLife = FreshCoreApp;

TEST_F(CoreAppLife, OleIsUpWhileTheApplicationLivesAndDownBeforeItsTimersGo) {
    using platform::com::Runtime;
    const long up = Runtime::ole_init_count();
    ASSERT_GE(up, 1);  // the application made at load
    EXPECT_EQ(GetCoreApp()->GetDbEngine(), &platform::dao::Engine::instance());

    // Makes this test the one holder, so that the release below is the last and replaces the
    // application.
    AcquireCoreApp();
    // A value no count can have, so a destructor that never ran would show.
    long seen = -1;
    GetCoreApp()->GetTimerScheduler()->AddTask(std::make_unique<OleCountAtDeletion>(&seen));
    ReleaseCoreApp();  // the application goes, a new one comes
    // One below the start: the old application had given up OLE before its timers were deleted,
    // and the new one had not yet taken it.
    EXPECT_EQ(seen, up - 1);
    EXPECT_EQ(Runtime::ole_init_count(), up);

    // The first task went with the old application; this one is for the new one, which ends with
    // the library.
    GetCoreApp()->GetTimerScheduler()->AddTask(std::make_unique<OleCountAtDeletion>(&seen));
    CoreLibraryEnd();
    EXPECT_EQ(seen, up - 1);
    // No application follows the end of the library, so the count stays down until the next start.
    EXPECT_EQ(Runtime::ole_init_count(), up - 1);
    CoreLibraryStart();
    EXPECT_EQ(Runtime::ole_init_count(), up);
}

TEST_F(CoreAppLife, LibraryStartLinksThePenServices) {
    // Unlinked first, so that the state checked below comes from this start and not from an
    // earlier one.
    UnlinkPen();
    CoreLibraryEnd();
    CoreLibraryStart();
    EXPECT_FALSE(PenAvailable);  // none here: every function is the unavailable stub
    auto& prompter = platform::testing::scriptedPrompter();
    // The stub reports itself in a message box, which needs its answer before the call, and then
    // returns 0.
    prompter.expect(1, "Unavailable penwindows function called.");
    EXPECT_EQ(PenLinkTable.DestroyHRC(1), 0);
    EXPECT_EQ(prompter.boxes().size(), 1u);
}

TEST_F(CoreAppLife, ChangeLogTransactionsRunOnTheEnginesWorkspaceOnlyWhileOn) {
    namespace dao = platform::dao;
    clsCoreApp* app = GetCoreApp();
    // The engine and its workspace are single objects for the process, so the depth seen here is
    // the one the application works on.
    dao::Workspace& ws = dao::Engine::instance().workspace();
    auto db = dao::Engine::instance().create((platform::testing::testHome() / "changes.mdb").string());
    dao::TableDef table("Changes");
    table.add_field("ID", dao::FieldType::Long);
    db->tables().append(table);

    app->BeginDbTransaction();  // off: nothing
    EXPECT_EQ(ws.depth(), 0);
    EXPECT_EQ(app->GetDbTransactionDepth(), 0);
    EXPECT_EQ(app->CommitDbTransaction(), 0);

    app->SetDbTransactionsEnabled(true);
    app->BeginDbTransaction();
    app->BeginDbTransaction();
    // Transactions nest: each begin opens a level of its own on the workspace.
    EXPECT_EQ(ws.depth(), 2);
    auto rs = db->open_recordset("Changes");
    rs->add_new();
    (*rs)["ID"].set_value(platform::com::Variant(7));
    rs->update();
    rs->close();
    // Commit returns the levels still open: 1 after the inner one, 0 after the outer one. With
    // none open it also returns 0, so the result does not tell whether anything was committed.
    EXPECT_EQ(app->CommitDbTransaction(), 1);
    EXPECT_EQ(app->CommitDbTransaction(), 0);
    EXPECT_EQ(app->CommitDbTransaction(), 0);  // none open: nothing
    EXPECT_EQ(ws.depth(), 0);
    // Closed and opened again, so that the row read below comes from the file and not from the
    // open database.
    db->close();

    // Committed: the row is in the file.
    auto again = dao::Engine::instance().open((platform::testing::testHome() / "changes.mdb").string());
    auto read = again->open_recordset("Changes");
    ASSERT_FALSE(read->eof());
    EXPECT_EQ(read->fields().at(0).value().lVal, 7);
    read->close();
    again->close();
    app->SetDbTransactionsEnabled(false);
}
