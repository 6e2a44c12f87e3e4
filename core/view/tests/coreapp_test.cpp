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
    for (const Case& c : {Case{50, 75, 50, 75}, Case{0, 0, 1, 1}, Case{10, 5, 10, 10}}) {
        clsCompactionQueue q(c.lower, c.upper);
        EXPECT_EQ(q.GetLowerMark(), c.wantLower);
        EXPECT_EQ(q.GetUpperMark(), c.wantUpper);
    }
    clsCompactionQueue q(1, 2);
    EXPECT_EQ(q.CompactOldest(), -1);
    EXPECT_EQ(q.CompactIdle(), -1);
    EXPECT_EQ(q.Remove(nullptr), -3);
}

TEST(CompactionQueue, TheSeventySixthExpandedListCompactsTheOldest) {
    ASSERT_EQ(Queue().GetCount(), 0);
    constexpr int N = 76;
    std::vector<std::unique_ptr<clsPointListHolder>> holders;
    for (int i = 0; i < N; ++i) {
        holders.push_back(std::make_unique<clsPointListHolder>());
        const clsDPoint first = P(i, 0);
        holders[i]->Create(1, &first);
    }
    for (int i = 0; i < 75; ++i) holders[i]->GetMutableList()->AddPoint(P(i, 1));
    EXPECT_EQ(Queue().GetCount(), 75);
    for (int i = 0; i < 75; ++i)
        EXPECT_EQ(holders[i]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);

    holders[75]->GetMutableList()->AddPoint(P(75, 1));
    EXPECT_EQ(Queue().GetCount(), 75);
    EXPECT_EQ(holders[0]->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    ASSERT_EQ(holders[0]->GetList()->GetCount(), 2);
    clsDPoint second;
    ASSERT_EQ(holders[0]->GetList()->GetPoint(1, &second), PL_DONE);
    EXPECT_EQ(second.x, 0);
    EXPECT_EQ(second.y, 1000);
    EXPECT_EQ(holders[1]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_TRUE(Queue().Contains(holders[75]->GetList()));

    // Idle time compacts the oldest down to the lower mark.
    int compacted = 0;
    while (Queue().CompactIdle() == 0) ++compacted;
    EXPECT_EQ(compacted, 25);
    EXPECT_EQ(Queue().GetCount(), 50);
    EXPECT_EQ(holders[25]->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(holders[26]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(Queue().CompactOldest(), 0);
    EXPECT_EQ(Queue().GetCount(), 49);

    // A list compacted on its own and a list destroyed both leave the queue.
    clsPointList* own = holders[40]->GetList();
    own->Compact();
    EXPECT_FALSE(Queue().Contains(own));
    EXPECT_EQ(Queue().GetCount(), 48);
    holders[50].reset();
    EXPECT_EQ(Queue().GetCount(), 47);
    holders.clear();
    EXPECT_EQ(Queue().GetCount(), 0);
}

TEST(CoreAppTimers, SuspensionsAreCountedAndTheGuardResumesOnEveryWayOut) {
    clsCoreApp* app = GetCoreApp();
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(app->AreTimersSuspended());
    app->SuspendTimers();
    app->SuspendTimers();
    app->ResumeTimers();
    EXPECT_TRUE(app->AreTimersSuspended());
    app->ResumeTimers();
    EXPECT_FALSE(app->AreTimersSuspended());
    app->ResumeTimers();  // one too many changes nothing
    EXPECT_EQ(app->GetTimerSuspensions(), 0);

    auto failing = [&]() -> int {
        clsTimersSuspended held;
        EXPECT_EQ(app->GetTimerSuspensions(), 1);
        throw 1;
    };
    EXPECT_THROW(failing(), int);
    EXPECT_EQ(app->GetTimerSuspensions(), 0);
}
