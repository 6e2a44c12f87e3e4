/*
 * Collects undo records into labelled transactions and plays the newest one back on request. Begin
 * and End keep a nesting count, so inner pairs join the outer transaction, and Add appends to the
 * back of the stack while one is open. Undo takes that back transaction off and runs its records
 * last to first. While records run, m_bUndoing makes Begin, Add and End do nothing, so edits that
 * the records cause are not recorded in turn.
 */
#include "core/document/UNDO.h"

#include <algorithm>

#include "core/view/COREAPP.h"
#include "core/view/CORESTR.h"

clsUndoRecord::~clsUndoRecord() = default;

clsUndoTransaction::~clsUndoTransaction() {
    // Newest first: a record may name what an older one of the same step owns.
    while (!m_Records.empty()) m_Records.pop_back();
}

// ---- Undo manager ----

clsUndoManager::clsUndoManager(std::int32_t stackSize) : m_nStackSize(std::max(stackSize, 0)) {}

clsUndoManager::~clsUndoManager() { m_Liveness.Clear(); }

std::int32_t clsUndoManager::Begin(std::int32_t label) {
    if (m_bUndoing) return 0;
    if (m_nNesting++ > 0) return 0;
    m_bAborted = false;
    m_bOpenUndone = false;
    clsCoreApp* app = GetCoreApp();
    const std::int32_t serial = app ? app->NextSerial() : -1;
    // Handlers hear of the new transaction before it is on the stack: from here GetNewest still
    // gives the one before.
    Tell(NOTIFY_UNDO_BEGUN);
    m_Transactions.push_back(std::make_unique<clsUndoTransaction>(label, serial));
    return 0;
}

std::int32_t clsUndoManager::Add(clsUndoRecord* record) {
    // Ownership is taken before any check, so every early return below destroys the record.
    std::unique_ptr<clsUndoRecord> owned(record);
    if (!owned) return -1;
    if (m_bUndoing) return 0;
    if (m_nNesting == 0 || m_bOpenUndone || m_Transactions.empty()) return -1;
    m_Transactions.back()->m_Records.push_back(std::move(owned));
    return 0;
}

std::int32_t clsUndoManager::End() {
    if (m_bUndoing) return 0;
    if (m_nNesting == 0) return -1;
    // With two Begins the first End brings the count from 2 to 1 and closes nothing; the second
    // reaches 0 and settles the abort.
    if (--m_nNesting == 0) {
        // An open transaction already undone is not on the stack any more: nothing to drop.
        if (m_bAborted && !m_bOpenUndone && !m_Transactions.empty()) m_Transactions.pop_back();
        m_bAborted = false;
        m_bOpenUndone = false;
        Tell(NOTIFY_UNDO_CHANGED);
    }
    Trim();
    return 0;
}

std::int32_t clsUndoManager::Abort() {
    // Just a mark: the records stay until the outermost End, and the next outermost Begin clears
    // it.
    m_bAborted = true;
    return 0;
}

std::int32_t clsUndoManager::AddAsTransaction(std::int32_t label, clsUndoRecord* record) {
    Begin(label);
    // A null record is refused with -1; the abort then makes End drop the empty transaction.
    if (Add(record) != 0) Abort();
    return End();
}

std::int32_t clsUndoManager::Undo() {
    if (m_Transactions.empty()) return -3;
    // Taking the open transaction: records until its End go nowhere, never into an older one.
    if (m_nNesting > 0 && !m_bOpenUndone) m_bOpenUndone = true;
    std::unique_ptr<clsUndoTransaction> newest = std::move(m_Transactions.back());
    m_Transactions.pop_back();
    m_bUndoing = true;
    Tell(NOTIFY_UNDO_UNDOING);
    while (!newest->m_Records.empty()) {
        std::unique_ptr<clsUndoRecord> record = std::move(newest->m_Records.back());
        newest->m_Records.pop_back();
        record->Undo();  // a record whose object is gone answers -1; the others still run
    }
    // Destroyed while the flag is still up, so whatever the destructors set off is swallowed too.
    newest.reset();
    m_bUndoing = false;
    Tell(NOTIFY_UNDO_CHANGED);
    return 0;
}

std::int32_t clsUndoManager::ReopenTransaction() {
    // Swallowed like Begin: its End is, and the nesting would never come down again.
    if (m_bUndoing) return 0;
    if (m_Transactions.empty()) {
        Begin(UNDO_TEMPORARY_TRANSACTION);
        // Aborted at once, yet still open: the caller owes an End, which drops it.
        Abort();
        return 0;
    }
    if (m_nNesting++ == 0) {
        m_bAborted = false;
        m_bOpenUndone = false;
        Tell(NOTIFY_UNDO_BEGUN);
    }
    return 0;
}

std::int32_t clsUndoManager::MergeTransactions() {
    if (m_Transactions.size() < 2) return -1;
    std::unique_ptr<clsUndoTransaction> newest = std::move(m_Transactions.back());
    m_Transactions.pop_back();
    auto& into = m_Transactions.back()->m_Records;
    // Appended after the older records, so a later Undo still reverses the newer edits first.
    for (auto& record : newest->m_Records) into.push_back(std::move(record));
    Tell(NOTIFY_UNDO_CHANGED);
    return 0;
}

std::int32_t clsUndoManager::GetOpenMark() const {
    if (m_nNesting == 0 || m_bOpenUndone || m_bUndoing || m_Transactions.empty()) return -1;
    return m_Transactions.back()->GetCount();
}

std::int32_t clsUndoManager::RollBackTo(std::int32_t mark) {
    const std::int32_t now = GetOpenMark();
    if (mark < 0 || now < 0 || mark > now) return -1;
    auto& records = m_Transactions.back()->m_Records;
    // The transaction stays on the stack, open: only the records after the mark go.
    m_bUndoing = true;
    // With 5 records and mark 2, those at 4, 3 and 2 are undone in that order and the first two
    // stay.
    while (static_cast<std::int32_t>(records.size()) > mark) {
        std::unique_ptr<clsUndoRecord> record = std::move(records.back());
        records.pop_back();
        record->Undo();
    }
    m_bUndoing = false;
    return 0;
}

std::int32_t clsUndoManager::ClearTransactions() {
    m_Transactions.clear();
    Tell(NOTIFY_UNDO_CHANGED);
    return 0;
}

std::int32_t clsUndoManager::GetSerial() const {
    return m_Transactions.empty() ? 0 : m_Transactions.back()->GetSerial();
}

std::int32_t clsUndoManager::GetCurrentCode() const {
    return m_Transactions.empty() ? 0 : m_Transactions.back()->GetLabel();
}

std::string clsUndoManager::GetText() const { return LoadCoreString(GetCurrentCode()); }

std::int32_t clsUndoManager::SetStackSize(std::int32_t size) {
    m_nStackSize = std::max(size, 0);
    Trim();
    return 0;
}

void clsUndoManager::Trim() {
    // Size 0 means no limit. With size 10 and 12 transactions, the two oldest at the front go.
    if (m_nStackSize <= 0) return;
    const auto size = static_cast<std::size_t>(m_nStackSize);
    if (m_Transactions.size() > size)
        m_Transactions.erase(m_Transactions.begin(), m_Transactions.end() - static_cast<std::ptrdiff_t>(size));
}
