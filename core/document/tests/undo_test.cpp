/*
 * Drives clsUndoManager with records that only report what happens to them, and checks what it
 * keeps, undoes, destroys and announces. Records write their names into a Journal, Notices
 * collects the codes sent to a handler, and Describe turns the stack into a string to compare. A
 * table of short scripts covers the edge cases, each on a fresh manager; the tests after it also
 * look at the state between steps, such as serials and counts while a transaction is open. Records
 * are passed to the manager with new and never deleted here, because it owns them from that call
 * on, even when it refuses them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/document/UNDO.h"
#include "core/view/COREAPP.h"
#include "core/view/CORESTR.h"

namespace {

// A record that writes its name into a shared journal when undone and when destroyed.
struct Journal {
    // Kept apart from the destroyed names because a record can be destroyed without being undone,
    // as after an abort, a clear or a drop from a full stack.
    std::vector<std::string> undone;
    std::vector<std::string> destroyed;
};

class NamedRecord : public clsUndoRecord {
public:
    NamedRecord(Journal* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }
    // Writes to the journal, so a journal must outlive every manager holding such records. The
    // tests declare the journal first, and locals are destroyed in reverse order.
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
        // Add is expected to answer 0 although the manager is undoing and will not keep the
        // record, so editing code need not know that it runs inside an undo.
        EXPECT_EQ(m_manager->Add(new NamedRecord(m_journal, "inner")), 0);
        m_manager->End();
        return 0;
    }

private:
    clsUndoManager* m_manager;
    Journal* m_journal;
};

// A record whose undo reopens the newest transaction to add to it, as editing code may.
class ReopeningRecord : public clsUndoRecord {
public:
    ReopeningRecord(clsUndoManager* manager, Journal* journal) : m_manager(manager), m_journal(journal) {}
    std::int32_t Undo() override {
        // The record being undone belongs to the newest transaction, so an older one must not
        // receive "late" in its place.
        m_manager->ReopenTransaction();
        m_manager->Add(new NamedRecord(m_journal, "late"));
        m_manager->End();
        return 0;
    }

private:
    clsUndoManager* m_manager;
    Journal* m_journal;
};

using Names = std::vector<std::string>;
using Codes = std::vector<std::int32_t>;

// What the manager tells its handlers.
struct Notices {
    Codes codes;
    // Static so that it can be passed as a plain function pointer. The cast relies on context
    // being the pointer given to AddHandler, which is why the test registers the Notices object
    // itself.
    static void Callback(std::int32_t code, void*, void*, void* context, bool*) {
        static_cast<Notices*>(context)->codes.push_back(code);
    }
};

// The stack, oldest first: "label:record,record label:...".
std::string Describe(const clsUndoManager& undo) {
    // Records r1 and r2 under 10307 give "10307:r1,r2". An empty stack gives an empty string, and
    // a transaction without records gives its label and a colon.
    std::string out;
    for (std::int32_t i = 0; i < undo.GetCount(); ++i) {
        const clsUndoTransaction* t = undo.GetAt(i);
        if (!out.empty()) out += ' ';
        out += std::to_string(t->GetLabel()) + ':';
        for (std::int32_t r = 0; r < t->GetCount(); ++r) {
            if (r) out += ',';
            // Records of other types have no name to show, so the cast yields null and they appear
            // as "?".
            auto* named = dynamic_cast<const NamedRecord*>(t->GetAt(r));
            out += named ? named->Name() : "?";
        }
    }
    return out;
}

}  // namespace

// The manager's edge cases. Each script leaves its notices after `heard.codes.clear()` to
// be compared, with the stack, what was undone and destroyed, and its last answer.
TEST(UndoManager, EdgeCases) {
    constexpr std::int32_t BEGUN = NOTIFY_UNDO_BEGUN, CHANGED = NOTIFY_UNDO_CHANGED, UNDOING = NOTIFY_UNDO_UNDOING;
    struct Case {
        const char* name;
        std::int32_t stackSize;
        // Gets the Notices too, so that a script can clear what its preparation caused and leave
        // only the codes of the step under test.
        std::function<std::int32_t(clsUndoManager&, Journal&, Notices&)> script;
        std::int32_t answer;
        std::string stack;
        Names undone;
        Names destroyed;
        Codes notices;
    };
    // After the expected stack, the three lists in each entry are the undone names, the destroyed
    // names and the notices, in that order.
    const Case cases[] = {
        {"nested begins make one transaction under the outer code", 10,
         [](clsUndoManager& u, Journal& j, Notices&) {
             u.Begin(10307);
             u.Begin(10308);
             u.Add(new NamedRecord(&j, "r1"));
             // Closes only the inner level, so r2 still joins r1. The nested pair sends no notices
             // of its own, which leaves one BEGUN and one CHANGED.
             u.End();
             u.Add(new NamedRecord(&j, "r2"));
             return u.End();
         },
         0, "10307:r1,r2", {}, {}, {BEGUN, CHANGED}},
        {"add with nothing open destroys the record", 10,
         [](clsUndoManager& u, Journal& j, Notices&) { return u.Add(new NamedRecord(&j, "r")); }, -1, "", {}, {"r"},
         {}},
        {"an aborted transaction goes at its end, still told", 10,
         [](clsUndoManager& u, Journal& j, Notices&) {
             u.Begin(10200);
             u.Add(new NamedRecord(&j, "r"));
             // The record is not undone, only destroyed. End still answers 0 and sends CHANGED
             // although the stack is empty again.
             u.Abort();
             return u.End();
         },
         0, "", {}, {"r"}, {BEGUN, CHANGED}},
        {"an end without a begin", 10, [](clsUndoManager& u, Journal&, Notices&) { return u.End(); }, -1, "", {}, {}, {}},
        {"stack size 2 drops the oldest", 2,
         [](clsUndoManager& u, Journal& j, Notices& heard) {
             u.AddAsTransaction(10201, new NamedRecord(&j, "t1"));
             u.AddAsTransaction(10202, new NamedRecord(&j, "t2"));
             heard.codes.clear();
             // The third transaction pushes out t1, which is destroyed without being undone. The
             // drop adds no notice to the usual pair.
             return u.AddAsTransaction(10203, new NamedRecord(&j, "t3"));
         },
         0, "10202:t2 10203:t3", {}, {"t1"}, {BEGUN, CHANGED}},
        {"stack size 0 keeps everything", 0,
         [](clsUndoManager& u, Journal& j, Notices& heard) {
             // Eleven is one more than the size of 10 used in other cases would hold. Setting size
             // 0 again drops nothing and sends nothing.
             for (int i = 0; i < 11; ++i) u.AddAsTransaction(10204, new NamedRecord(&j, "t"));
             heard.codes.clear();
             return u.SetStackSize(0);
         },
         0, "10204:t 10204:t 10204:t 10204:t 10204:t 10204:t 10204:t 10204:t 10204:t 10204:t 10204:t", {}, {}, {}},
        {"undo on an empty stack", 10, [](clsUndoManager& u, Journal&, Notices&) { return u.Undo(); }, -3, "", {}, {},
         {}},
        {"edits run by an undo leave the stack alone", 10,
         [](clsUndoManager& u, Journal& j, Notices& heard) {
             u.AddAsTransaction(10200, new NamedRecord(&j, "first"));
             u.AddAsTransaction(10204, new EditingRecord(&u, &j));
             heard.codes.clear();
             // The inner Begin and End send no codes, so only the undo's own pair is heard. The
             // undone list stays empty because EditingRecord does not write its name.
             return u.Undo();
         },
         0, "10200:first", {}, {"inner"}, {UNDOING, CHANGED}},
        {"a reopen run by an undo leaves the stack alone", 10,
         [](clsUndoManager& u, Journal& j, Notices& heard) {
             u.AddAsTransaction(10200, new NamedRecord(&j, "first"));
             u.AddAsTransaction(10204, new ReopeningRecord(&u, &j));
             heard.codes.clear();
             // If "late" reached the older transaction, the stack would read "10200:first,late".
             return u.Undo();
         },
         0, "10200:first", {}, {"late"}, {UNDOING, CHANGED}},
        {"reopening an empty stack discards what is added", 10,
         [](clsUndoManager& u, Journal& j, Notices&) {
             // Opens a level that takes Add and End normally, yet leaves no transaction behind:
             // the record is destroyed.
             u.ReopenTransaction();
             u.Add(new NamedRecord(&j, "r"));
             return u.End();
         },
         0, "", {}, {"r"}, {BEGUN, CHANGED}},
        {"reopening the newest adds to it", 10,
         [](clsUndoManager& u, Journal& j, Notices& heard) {
             u.AddAsTransaction(10102, new NamedRecord(&j, "a"));
             heard.codes.clear();
             u.ReopenTransaction();
             // A reopen nests like Begin, so two of them need two Ends, and only the outermost
             // pair sends notices.
             u.ReopenTransaction();
             u.Add(new NamedRecord(&j, "b"));
             u.End();
             return u.End();
         },
         0, "10102:a,b", {}, {}, {BEGUN, CHANGED}},
        {"merged transactions undo newest first", 10,
         [](clsUndoManager& u, Journal& j, Notices& heard) {
             u.Begin(10307);
             u.Add(new NamedRecord(&j, "a1"));
             u.Add(new NamedRecord(&j, "a2"));
             u.End();
             u.AddAsTransaction(10204, new NamedRecord(&j, "b1"));
             u.AddAsTransaction(10100, new NamedRecord(&j, "z"));
             // Removes z, so the merge has to work on the two transactions left after an undo. The
             // lists are then cleared so that only the merge and the last undo are compared.
             u.Undo();
             j.undone.clear();
             j.destroyed.clear();
             heard.codes.clear();
             EXPECT_EQ(u.MergeTransactions(), 0);
             EXPECT_EQ(Describe(u), "10307:a1,a2,b1");
             // The merged transaction undoes as one, from b1 back to a1. The notices are CHANGED
             // for the merge, then UNDOING and CHANGED for this call.
             return u.Undo();
         },
         0, "", {"b1", "a2", "a1"}, {"b1", "a2", "a1"}, {CHANGED, UNDOING, CHANGED}},
        {"merge needs two", 10,
         [](clsUndoManager& u, Journal& j, Notices& heard) {
             u.AddAsTransaction(10200, new NamedRecord(&j, "only"));
             heard.codes.clear();
             // With a single transaction the merge answers -1, changes nothing and sends no
             // notice.
             return u.MergeTransactions();
         },
         -1, "10200:only", {}, {}, {}},
        {"clearing destroys without undoing, told once", 10,
         [](clsUndoManager& u, Journal& j, Notices& heard) {
             u.AddAsTransaction(10200, new NamedRecord(&j, "a"));
             u.AddAsTransaction(10201, new NamedRecord(&j, "b"));
             heard.codes.clear();
             // Destroys oldest first, the reverse of undo order, and sends one CHANGED for both
             // transactions.
             return u.ClearTransactions();
         },
         0, "", {}, {"a", "b"}, {CHANGED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal and notices come before the manager so that they outlive it. Records still
        // on the stack are destroyed with the manager after the comparisons, so they do not count
        // as destroyed.
        Journal j;
        Notices heard;
        clsUndoManager undo(c.stackSize);
        undo.AddHandler(&heard, &Notices::Callback);
        EXPECT_EQ(c.script(undo, j, heard), c.answer);
        EXPECT_EQ(Describe(undo), c.stack);
        EXPECT_EQ(j.undone, c.undone);
        EXPECT_EQ(j.destroyed, c.destroyed);
        EXPECT_EQ(heard.codes, c.notices);
        EXPECT_FALSE(undo.IsUndoing());
        EXPECT_FALSE(undo.IsTransactionOpen());
        undo.RemoveHandler(&heard);
    }
}

TEST(UndoManager, TextIsTheEnginesStringOfTheNewestCode) {
    clsUndoManager undo;
    EXPECT_EQ(undo.GetText(), "") << "code 0";
    undo.Begin(10426);
    EXPECT_EQ(undo.GetText(), "Rationalise Polygons");
    undo.End();
    undo.Begin(10099);
    undo.End();
    // A transaction without records stays on the stack, so the newest code is 10099, for which
    // there is no text.
    EXPECT_EQ(undo.GetCurrentCode(), 10099) << "an empty transaction keeps its label";
    EXPECT_EQ(undo.GetText(), "");
    // Codes without a text give an empty string: zero, the negative of a known code, the one right
    // after 10426, and one above the 16-bit range.
    for (std::int32_t code : {0, -10426, 10427, 70000}) EXPECT_EQ(LoadCoreString(code), "") << code;
    EXPECT_EQ(LoadCoreString(10209), "Scale/Rotate Features");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(LoadCoreString(10000).rfind("These are human-readable names", 0), 0u);
}

TEST(UndoManager, NestedBeginsMakeOneTransactionUnderTheOuterLabel) {
    Journal j;
    clsUndoManager undo;
    EXPECT_FALSE(undo.IsTransactionOpen());
    // Serial and code are 0 while the stack is empty.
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
    // A surplus End is refused and leaves the finished transaction as it was.
    EXPECT_EQ(undo.End(), -1) << "End without Begin";
    EXPECT_EQ(undo.GetCount(), 1);
}

TEST(UndoManager, UndoRunsTheNewestTransactionNewestRecordFirst) {
    Journal j;
    clsUndoManager undo;
    // Must stay untouched by the first Undo, which takes one whole transaction and no more.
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
    // Add takes ownership even when it answers -1, so a caller must not use or delete the record
    // afterwards.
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
    // Called at the inner level, yet it condemns the whole transaction. That one has been on the
    // stack since its Begin, so it counts until the outer End removes it.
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
    // The abort mark must not outlast the transaction it was set for, or this one would be
    // discarded as well.
    EXPECT_EQ(undo.GetCount(), 2);
}

TEST(UndoManager, SerialsGrowByOneForEveryNewTransactionOfAnyManager) {
    Journal j;
    clsUndoManager first;
    clsUndoManager second;
    first.Begin(10200);
    // The counter is shared by all managers and other tests may have advanced it, so only
    // differences from s1 are checked: the second manager gets s1 + 1 and the first then s1 + 2.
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
    // The reopened transaction was empty, so "late" is its only record.
    EXPECT_EQ(first.GetNewest()->GetCount(), 1);
    EXPECT_EQ(first.GetCount(), 2);
}

TEST(UndoManager, ReopeningAnEmptyStackDiscardsWhatIsAdded) {
    Journal j;
    clsUndoManager undo;
    undo.ReopenTransaction();
    // Answers 0 here, unlike an Add with nothing open, so the answer does not tell that the record
    // will be lost.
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
    // Read while this transaction is still the newest, since GetSerial reports only that one.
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
    // Still one record, so "inner" was not appended to the older transaction either.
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
    // Takes the open transaction off the stack while its Begin still waits for an End.
    EXPECT_EQ(undo.Undo(), 0);
    EXPECT_EQ(j.undone, Names{"open"});
    // Until its End, records have no transaction to go to.
    EXPECT_EQ(undo.Add(new NamedRecord(&j, "stray")), -1);
    // The older transaction is now the newest, and neither this abort nor the End may discard it.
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
    // Dropping for lack of room destroys the record but must not run its undo, since the edit
    // itself stands.
    EXPECT_TRUE(j.undone.empty());

    clsUndoManager unbounded(0);
    for (int i = 0; i < 25; ++i) unbounded.AddAsTransaction(10204, new NamedRecord(&j, "u"));
    EXPECT_EQ(unbounded.GetCount(), 25);
    unbounded.ClearTransactions();
    EXPECT_EQ(unbounded.GetCount(), 0);
    // The serial comes from the newest transaction, so it falls back to 0 once the stack is
    // cleared.
    EXPECT_EQ(unbounded.GetSerial(), 0);
}
