// Undo: a bounded stack of transactions, each the records collected between a Begin and its
// End, undone newest record first; and the records of the object model's edits.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/NOTIFY.h"

class clsCoreDoc;
class clsDrawnObject;

// Undo labels (string-table IDs) of the document's own edits; the drawn object names the
// labels of the edits it opens.
inline constexpr std::int32_t UNDO_REASSIGN_FEATURE = 10203;
// The label of the throw-away transaction that ReopenTransaction opens on an empty stack.
inline constexpr std::int32_t UNDO_TEMPORARY_TRANSACTION = 10415;

// What the manager tells its handlers, with itself as parameter: transactions changed (one
// closed, undone, merged or dropped, or all cleared), one begun or reopened, an undo starts.
inline constexpr std::int32_t NOTIFY_UNDO_CHANGED = 0x110001;
inline constexpr std::int32_t NOTIFY_UNDO_BEGUN = 0x110002;
inline constexpr std::int32_t NOTIFY_UNDO_UNDOING = 0x110003;

// The vertex index that stands for the object's whole position.
inline constexpr std::int32_t UNDO_WHOLE_OBJECT = 0x7fffffff;

class ORBEL_API clsUndoRecord {
public:
    clsUndoRecord() = default;
    virtual ~clsUndoRecord();
    clsUndoRecord(const clsUndoRecord&) = delete;
    clsUndoRecord& operator=(const clsUndoRecord&) = delete;

    // Reverses what the record captured: 0, or -1 when its object cannot be found.
    virtual std::int32_t Undo() = 0;
    virtual bool IsClientRecord() const { return false; }
};

// The records of one transaction, oldest first, with the transaction's label and serial.
class ORBEL_API clsUndoTransaction {
public:
    clsUndoTransaction(std::int32_t label, std::int32_t serial) : m_nLabel(label), m_nSerial(serial) {}
    // Destroys the records without undoing them.
    ~clsUndoTransaction() = default;

    std::int32_t GetLabel() const { return m_nLabel; }
    std::int32_t GetSerial() const { return m_nSerial; }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Records.size()); }
    clsUndoRecord* GetAt(std::int32_t i) const { return m_Records[static_cast<std::size_t>(i)].get(); }

private:
    friend class clsUndoManager;
    std::int32_t m_nLabel;
    std::int32_t m_nSerial;
    std::vector<std::unique_ptr<clsUndoRecord>> m_Records;
};

class ORBEL_API clsUndoManager {
public:
    static constexpr std::int32_t DEFAULT_STACK_SIZE = 10;

    // A stack size of 0 keeps every transaction.
    explicit clsUndoManager(std::int32_t stackSize = DEFAULT_STACK_SIZE);
    ~clsUndoManager();
    clsUndoManager(const clsUndoManager&) = delete;
    clsUndoManager& operator=(const clsUndoManager&) = delete;

    // Opens a transaction with the label, or joins the open one (its label is ignored).
    // Swallowed while undoing. 0.
    std::int32_t Begin(std::int32_t label);
    // The open transaction takes the record: 0. The manager always takes ownership: a
    // record it cannot add (none open) is destroyed at once and -1 answered; while undoing
    // it is destroyed and 0 answered. A null record: -1.
    std::int32_t Add(clsUndoRecord* record);
    // Closes one level; the outermost End discards an aborted transaction (records
    // destroyed, not undone) and trims the stack. -1 when none is open; 0 while undoing.
    std::int32_t End();
    // Marks the open transaction for removal at its outermost End. 0.
    std::int32_t Abort();
    // Begin, Add (Abort when refused), End: the result of End.
    std::int32_t AddAsTransaction(std::int32_t label, clsUndoRecord* record);
    // Takes the newest transaction (even an open one) and undoes its records newest first,
    // then destroys them. -3 when there is none.
    std::int32_t Undo();
    // Records go into the newest transaction again until the matching End; on an empty
    // stack a temporary transaction is opened and aborted. 0.
    std::int32_t ReopenTransaction();
    // Appends the newest transaction's records to the one before it, which keeps its label
    // and serial. -1 with fewer than two transactions.
    std::int32_t MergeTransactions();
    // Destroys every transaction without undoing it; the nesting is unchanged. 0.
    std::int32_t ClearTransactions();

    // The serial of the newest transaction, 0 when there is none. Serials come from the core
    // application's counter, shared by every manager of the process.
    std::int32_t GetSerial() const;
    // The label of the newest transaction, 0 when there is none.
    std::int32_t GetCurrentCode() const;
    bool IsTransactionOpen() const { return m_nNesting > 0; }
    bool IsUndoing() const { return m_bUndoing; }

    void AddHandler(void* context, ::NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }

    std::int32_t GetStackSize() const { return m_nStackSize; }
    std::int32_t SetStackSize(std::int32_t size);
    // The transactions, oldest first.
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Transactions.size()); }
    const clsUndoTransaction* GetAt(std::int32_t i) const { return m_Transactions[static_cast<std::size_t>(i)].get(); }
    const clsUndoTransaction* GetNewest() const { return m_Transactions.empty() ? nullptr : m_Transactions.back().get(); }

private:
    void Trim();
    void Tell(std::int32_t code) { m_Notifier.Notify(code, this, this); }

    std::int32_t m_nStackSize;
    std::int32_t m_nNesting = 0;
    bool m_bUndoing = false;
    bool m_bAborted = false;
    bool m_bOpenUndone = false;  // the open transaction was taken by Undo
    std::vector<std::unique_ptr<clsUndoTransaction>> m_Transactions;  // newest last
    clsNotifier m_Notifier;
};

// A copy of a feature from before a change. Undoing finds the live feature by the copy's
// key, asks for a redraw of its bounds, writes the copy into it (the live object keeps its
// identity) and has it send 0x60007.
class ORBEL_API clsFeatureChangeUndo : public clsUndoRecord {
public:
    // copy 1: the record clones the feature now; copy 0: the feature given is already the
    // copy and the record takes it over.
    clsFeatureChangeUndo(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t copy);
    ~clsFeatureChangeUndo() override;
    std::int32_t Undo() override;

    const clsDrawnObject* GetCopy() const { return m_pCopy; }

private:
    clsCoreDoc* m_pDoc;
    clsDrawnObject* m_pCopy;  // owned
};

// One vertex from before a move, or the object's whole position (index 0x7fffffff), with
// the object's timestamp. Undoing moves it back, restores the timestamp and has the object
// send 0x60007.
class ORBEL_API clsPointUndo : public clsUndoRecord {
public:
    clsPointUndo(clsCoreDoc* doc, clsDrawnObject* object, const clsDPoint& oldPoint, std::int32_t vertex);
    std::int32_t Undo() override;

private:
    clsCoreDoc* m_pDoc;
    std::int32_t m_nAreaID;
    std::int32_t m_nID;
    std::int32_t m_nVertex;
    clsDPoint m_OldPoint;
    std::uint32_t m_nTimestamp;  // seconds since 1970
};

// A feature added to the document. Undoing finds it by its key and has the document remove
// and delete it.
class ORBEL_API clsAddUndo : public clsUndoRecord {
public:
    clsAddUndo(clsCoreDoc* doc, std::int32_t areaID, std::int32_t id) : m_pDoc(doc), m_nAreaID(areaID), m_nID(id) {}
    std::int32_t Undo() override;

private:
    clsCoreDoc* m_pDoc;
    std::int32_t m_nAreaID;
    std::int32_t m_nID;
};
