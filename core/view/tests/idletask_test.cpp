/*
 * Drives the idle task both through the timer scheduler and by direct calls, and judges it by what
 * it leaves behind: buffers still in the compaction queue, steps asked of the world and ticks
 * spent. The fixture restarts the core library around a test, so the queue starts empty, and then
 * expands point lists to fill it. Time is read from the manual clock, so delays can be compared to
 * the tick.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/IDLETASK.h"
#include "core/view/TIMERS.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"

using platform::win::MessageLoop;

namespace {

// A world whose deferred work never ends; it counts the steps asked of it.
class BusyWorld : public memworld::AreaWorld {
public:
    BusyWorld() : memworld::AreaWorld(std::function<clsDataset*()>()) {}
    // Claims more work on every call, so the world's answer never ends a slice.
    bool DoIdleWork() override {
        ++steps;
        return true;
    }
    int steps = 0;
};

// A fresh application on the manual clock, and as many expanded point lists in its pool.
class IdleSlice : public ::testing::Test {
protected:
    void SetUp() override {
        CoreLibraryEnd();
        CoreLibraryStart();
        MessageLoop::useManualClock(true);
    }
    // The holders go while the application whose queue counts them still exists, and the document
    // is detached before it is deleted, so the application is not left pointing at freed memory.
    void TearDown() override {
        holders.clear();
        if (doc) {
            GetCoreApp()->SetDoc(nullptr);
            delete doc;
        }
        CoreLibraryEnd();
        CoreLibraryStart();
        MessageLoop::useManualClock(false);
    }
    // Adding a point through the mutable list is what puts a holder in the queue: after Expand(55)
    // the queue counts 55.
    void Expand(int n) {
        for (int i = 0; i < n; ++i) {
            holders.push_back(std::make_unique<clsPointListHolder>());
            const clsDPoint first = P(i, 0);
            holders.back()->Create(1, &first);
            holders.back()->GetMutableList()->AddPoint(P(i, 1));
        }
    }
    // The document owns the world and TearDown deletes the document, so the returned pointer is
    // good until the test ends.
    BusyWorld* UseBusyWorld() {
        doc = new clsCoreDoc;
        auto* world = new BusyWorld;
        doc->SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(world));
        GetCoreApp()->SetDoc(doc);
        return world;
    }
    static std::uint32_t Now() { return platform::sys::GetTickCount(); }
    static clsCompactionQueue& Pool() { return GetCoreApp()->GetCompactionQueue(); }

    std::vector<std::unique_ptr<clsPointListHolder>> holders;
    clsCoreDoc* doc = nullptr;
};

}  // namespace

TEST_F(IdleSlice, FirstRunsTwoAndAHalfSecondsAfterTheFirstHolderThenEvery850) {
    Expand(60);
    AcquireCoreApp();
    clsTimerScheduler* scheduler = GetCoreApp()->GetTimerScheduler();
    ASSERT_EQ(scheduler->GetTaskCount(), 1);
    EXPECT_EQ(scheduler->GetArmedDelay(), IDLE_FIRST_DELAY);
    // One tick short of the delay nothing may have run; the next single tick sets the task off.
    MessageLoop::advance(IDLE_FIRST_DELAY - 1);
    EXPECT_EQ(Pool().GetCount(), 60);
    MessageLoop::advance(1);
    // Without a document the pool alone says whether there is more: down to its lower mark.
    EXPECT_EQ(Pool().GetCount(), COMPACTION_LOWER_MARK);
    EXPECT_EQ(scheduler->GetArmedDelay(), IDLE_NEXT_DELAY);
    ReleaseCoreApp();
}

TEST_F(IdleSlice, SuspendedTimersMakeItWaitAndDoNothing) {
    Expand(55);
    clsIdleTask task;
    GetCoreApp()->SuspendTimers();
    const std::uint32_t before = Now();
    // Run answers with the absolute tick of its next run, not with a delay.
    EXPECT_EQ(task.Run(), before + IDLE_SUSPENDED_DELAY);
    EXPECT_EQ(Pool().GetCount(), 55);
    GetCoreApp()->ResumeTimers();
    const std::uint32_t next = task.Run();
    EXPECT_EQ(next, Now() + IDLE_NEXT_DELAY);
    EXPECT_EQ(Pool().GetCount(), COMPACTION_LOWER_MARK);
    EXPECT_FALSE(task.Match(0));
}

TEST_F(IdleSlice, EndlessWorkFillsHalfASecondAndTheWorldDecides) {
    Expand(60);
    BusyWorld* world = UseBusyWorld();
    clsIdleTask task;
    const std::uint32_t before = Now();
    const std::uint32_t next = task.Run();
    const std::uint32_t spent = Now() - before;
    EXPECT_GE(spent, IDLE_SLICE);
    EXPECT_LE(spent, IDLE_SLICE + 2);
    EXPECT_EQ(next, Now() + IDLE_NEXT_DELAY);
    EXPECT_GT(world->steps, 100);
    // One buffer a round while the pool holds more than its lower mark.
    EXPECT_EQ(Pool().GetCount(), COMPACTION_LOWER_MARK);
}

TEST_F(IdleSlice, WaitingInputEndsTheSliceAfterTheStep) {
    Expand(60);
    BusyWorld* world = UseBusyWorld();
    clsIdleTask task;
    bool ran = false;
    MessageLoop::post([&] { ran = true; });
    const std::uint32_t before = Now();
    task.Run();
    EXPECT_EQ(Pool().GetCount(), 59);  // one buffer, then the slice saw the input
    // No step at all shows that a round takes its pool buffer first, and that waiting input is
    // noticed before the world gets its turn.
    EXPECT_EQ(world->steps, 0);
    EXPECT_LT(Now() - before, 5u);
    MessageLoop::runReady();
    EXPECT_TRUE(ran);
}
