#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/UNDO.h"
#include "core/view/COREAPP.h"

namespace {

// A record that writes its name into a shared journal when undone and when destroyed.
struct Journal {
    std::vector<std::string> undone;
    std::vector<std::string> destroyed;
};

class NamedRecord : public clsUndoRecord {
public:
    NamedRecord(Journal* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    ~NamedRecord() override { m_journal->destroyed.push_back(m_name); }
    std::int32_t Undo() override {
        m_journal->undone.push_back(m_name);
        return 0;
    }

private:
    Journal* m_journal;
    std::string m_name;
};

// A record whose undo runs an edit that records undo itself, as editing code does.
class EditingRecord : public clsUndoRecord {
public:
    EditingRecord(clsUndoManager* manager, Journal* journal) : m_manager(manager), m_journal(journal) {}
    std::int32_t Undo() override {
        m_manager->Begin(10204);
        EXPECT_EQ(m_manager->Add(new NamedRecord(m_journal, "inner")), 0);
        m_manager->End();
        return 0;
    }

private:
    clsUndoManager* m_manager;
    Journal* m_journal;
};

using Names = std::vector<std::string>;

}  // namespace

TEST(UndoManager, NestedBeginsMakeOneTransactionUnderTheOuterLabel) {
    Journal j;
    clsUndoManager undo;
    EXPECT_FALSE(undo.IsTransactionOpen());
    EXPECT_EQ(undo.GetSerial(), 0);
    EXPECT_EQ(undo.GetCurrentCode(), 0);

    undo.Begin(10307);
    undo.Begin(10308);
    EXPECT_EQ(undo.Add(new NamedRecord(&j, "r1")), 0);
    EXPECT_EQ(undo.End(), 0);
    EXPECT_TRUE(undo.IsTransactionOpen());
    EXPECT_EQ(undo.Add(new NamedRecord(&j, "r2")), 0);
    EXPECT_EQ(undo.End(), 0);
    EXPECT_FALSE(undo.IsTransactionOpen());

    ASSERT_EQ(undo.GetCount(), 1);
    EXPECT_EQ(undo.GetCurrentCode(), 10307);
    EXPECT_EQ(undo.GetNewest()->GetCount(), 2);
    EXPECT_EQ(undo.End(), -1) << "End without Begin";
    EXPECT_EQ(undo.GetCount(), 1);
}

TEST(UndoManager, UndoRunsTheNewestTransactionNewestRecordFirst) {
    Journal j;
    clsUndoManager undo;
    undo.AddAsTransaction(10102, new NamedRecord(&j, "old"));
    undo.Begin(10103);
    undo.Add(new NamedRecord(&j, "a"));
    undo.Add(new NamedRecord(&j, "b"));
    undo.Add(new NamedRecord(&j, "c"));
    undo.End();

    EXPECT_EQ(undo.Undo(), 0);
    EXPECT_EQ(j.undone, (Names{"c", "b", "a"}));
    EXPECT_EQ(j.destroyed, (Names{"c", "b", "a"}));
    EXPECT_EQ(undo.GetCurrentCode(), 10102);
    EXPECT_EQ(undo.Undo(), 0);
    EXPECT_EQ(j.undone.back(), "old");
    EXPECT_EQ(undo.Undo(), -3) << "empty stack";
}

TEST(UndoManager, RecordsItCannotTakeAreDestroyedAtOnce) {
    Journal j;
    clsUndoManager undo;
    EXPECT_EQ(undo.Add(new NamedRecord(&j, "loose")), -1);
    EXPECT_EQ(j.destroyed, Names{"loose"});
    EXPECT_TRUE(j.undone.empty());
    EXPECT_EQ(undo.Add(nullptr), -1);
    EXPECT_EQ(undo.GetCount(), 0);
}

TEST(UndoManager, AbortDiscardsTheTransactionAtItsOutermostEndWithoutUndoing) {
    Journal j;
    clsUndoManager undo;
    undo.AddAsTransaction(10200, new NamedRecord(&j, "kept"));
    undo.Begin(10203);
    undo.Begin(10204);
    undo.Add(new NamedRecord(&j, "r"));
    undo.Abort();
    undo.End();
    EXPECT_EQ(undo.GetCount(), 2) << "still open";
    undo.End();
    ASSERT_EQ(undo.GetCount(), 1);
    EXPECT_EQ(undo.GetCurrentCode(), 10200);
    EXPECT_TRUE(j.undone.empty());
    EXPECT_EQ(j.destroyed, Names{"r"});

    // The next transaction is not aborted.
    undo.AddAsTransaction(10204, new NamedRecord(&j, "next"));
    EXPECT_EQ(undo.GetCount(), 2);
}

TEST(UndoManager, SerialsGrowByOneForEveryNewTransactionOfAnyManager) {
    Journal j;
    clsUndoManager first;
    clsUndoManager second;
    first.Begin(10200);
    const std::int32_t s1 = first.GetSerial();
    EXPECT_GT(s1, 0);
    first.Begin(10204);  // nested: the same transaction
    EXPECT_EQ(first.GetSerial(), s1);
    first.End();
    first.End();
    second.AddAsTransaction(10204, new NamedRecord(&j, "x"));
    EXPECT_EQ(second.GetSerial(), s1 + 1);
    first.Begin(10204);
    first.End();
    EXPECT_EQ(first.GetSerial(), s1 + 2);

    // Reopening keeps the serial; records go into the newest transaction.
    first.ReopenTransaction();
    EXPECT_TRUE(first.IsTransactionOpen());
    first.Add(new NamedRecord(&j, "late"));
    first.End();
    EXPECT_EQ(first.GetSerial(), s1 + 2);
    EXPECT_EQ(first.GetNewest()->GetCount(), 1);
    EXPECT_EQ(first.GetCount(), 2);
}

TEST(UndoManager, ReopeningAnEmptyStackDiscardsWhatIsAdded) {
    Journal j;
    clsUndoManager undo;
    undo.ReopenTransaction();
    EXPECT_EQ(undo.Add(new NamedRecord(&j, "r")), 0);
    undo.End();
    EXPECT_EQ(undo.GetCount(), 0);
    EXPECT_EQ(j.destroyed, Names{"r"});
    EXPECT_TRUE(j.undone.empty());
}

TEST(UndoManager, MergeAppendsTheNewerRecordsUnderTheOlderLabelAndSerial) {
    Journal j;
    clsUndoManager undo;
    EXPECT_EQ(undo.MergeTransactions(), -1);
    undo.Begin(10307);
    undo.Add(new NamedRecord(&j, "a1"));
    undo.Add(new NamedRecord(&j, "a2"));
    undo.End();
    const std::int32_t olderSerial = undo.GetSerial();
    undo.AddAsTransaction(10204, new NamedRecord(&j, "b1"));
    EXPECT_EQ(undo.MergeTransactions(), 0);
    ASSERT_EQ(undo.GetCount(), 1);
    EXPECT_EQ(undo.GetCurrentCode(), 10307);
    EXPECT_EQ(undo.GetSerial(), olderSerial);
    undo.Undo();
    EXPECT_EQ(j.undone, (Names{"b1", "a2", "a1"}));
}

TEST(UndoManager, EditsRunByAnUndoLeaveTheStackAlone) {
    Journal j;
    clsUndoManager undo;
    undo.AddAsTransaction(10200, new NamedRecord(&j, "first"));
    undo.AddAsTransaction(10204, new EditingRecord(&undo, &j));
    EXPECT_EQ(undo.Undo(), 0);
    ASSERT_EQ(undo.GetCount(), 1);
    EXPECT_EQ(undo.GetCurrentCode(), 10200);
    EXPECT_EQ(undo.GetNewest()->GetCount(), 1);
    EXPECT_EQ(j.destroyed, Names{"inner"}) << "swallowed while undoing";
    EXPECT_FALSE(undo.IsUndoing());
}

TEST(UndoManager, UndoingTheOpenTransactionNeverFeedsOrDropsAnOlderOne) {
    Journal j;
    clsUndoManager undo;
    undo.AddAsTransaction(10200, new NamedRecord(&j, "older"));
    undo.Begin(10204);
    undo.Add(new NamedRecord(&j, "open"));
    EXPECT_EQ(undo.Undo(), 0);
    EXPECT_EQ(j.undone, Names{"open"});
    // Until its End, records have no transaction to go to.
    EXPECT_EQ(undo.Add(new NamedRecord(&j, "stray")), -1);
    undo.Abort();
    undo.End();
    ASSERT_EQ(undo.GetCount(), 1);
    EXPECT_EQ(undo.GetNewest()->GetCount(), 1);
    EXPECT_EQ(undo.GetCurrentCode(), 10200);
}

TEST(UndoManager, StackSizeKeepsTheNewestTransactions) {
    Journal j;
    clsUndoManager bounded(2);
    for (const char* name : {"t1", "t2", "t3"}) bounded.AddAsTransaction(10204, new NamedRecord(&j, name));
    ASSERT_EQ(bounded.GetCount(), 2);
    EXPECT_EQ(j.destroyed, Names{"t1"});
    EXPECT_TRUE(j.undone.empty());

    clsUndoManager unbounded(0);
    for (int i = 0; i < 25; ++i) unbounded.AddAsTransaction(10204, new NamedRecord(&j, "u"));
    EXPECT_EQ(unbounded.GetCount(), 25);
    unbounded.ClearTransactions();
    EXPECT_EQ(unbounded.GetCount(), 0);
    EXPECT_EQ(unbounded.GetSerial(), 0);
}
