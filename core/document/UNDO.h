// Undo: a bounded stack of transactions, each the records collected between a Begin and its
// End, undone newest record first; and the records of feature edits (UNDOREC.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/DXFORM.h"
#include "orbel/NOTIFY.h"

class clsCoreDoc;
class clsDrawnObject;
class clsFeatureList;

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
    // Destroys the records without undoing them, newest first, as an undo would take them.
    ~clsUndoTransaction();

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
    // The token of the automation objects over this manager (a host may keep one after the
    // event that lent it); cleared first thing in the destructor.
    clsLiveness& GetLiveness() { return m_Liveness; }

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
    // stack a temporary transaction is opened and aborted. Swallowed while undoing. 0.
    std::int32_t ReopenTransaction();
    // Appends the newest transaction's records to the one before it, which keeps its label
    // and serial. -1 with fewer than two transactions.
    std::int32_t MergeTransactions();
    // Destroys every transaction without undoing it; the nesting is unchanged. 0.
    std::int32_t ClearTransactions();
    // The place reached in the open transaction (its record count); -1 when none is open to
    // collect records. RollBackTo undoes, newest first, and destroys the records added since
    // that place, and leaves the transaction open with the rest: a step that joined its
    // caller's transaction takes back its own records only. Nothing is told; 0, or -1 when
    // the mark does not fit the open transaction.
    std::int32_t GetOpenMark() const;
    std::int32_t RollBackTo(std::int32_t mark);

    // The serial of the newest transaction, 0 when there is none. Serials come from the core
    // application's counter, shared by every manager of the process.
    std::int32_t GetSerial() const;
    // The label of the newest transaction, 0 when there is none.
    std::int32_t GetCurrentCode() const;
    // The engine's text of that label (its string table); empty when there is none.
    std::string GetText() const;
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
    clsLiveness m_Liveness;
};

// ---- The records of feature edits (UNDOREC.cpp) ----
//
// A record never keeps a live feature the document still owns: it keeps a key, a copy, or a
// feature the document no longer holds, and finds the live feature again when it is undone.
// A single-feature record whose feature is gone answers -1; a record over several features
// skips the missing ones. Restored features are not in any selection (the document keeps
// none yet), so their display properties are always marked for re-evaluation.

// A copy of a feature from before a change. Undoing finds the live feature by the copy's
// key, asks for a redraw of its bounds, writes the copy into it (the live object keeps its
// identity) and has it send 0x60007.
class ORBEL_API clsFeatureChangeUndo : public clsUndoRecord {
public:
    // copy 1: the record clones the feature now; copy 0: the feature given is already the
    // copy and the record takes it over. A symbol's stored insertion point is refreshed
    // first; a copy other than a dimension's gets the document's property list when it
    // has none of its own.
    clsFeatureChangeUndo(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t copy);
    // A dimension copy lets go of its point references before it goes.
    ~clsFeatureChangeUndo() override;
    std::int32_t Undo() override;

    const clsDrawnObject* GetCopy() const { return m_pCopy; }

private:
    clsCoreDoc* m_pDoc;
    clsDrawnObject* m_pCopy;  // owned
};

// Copies of several features. Undoing writes each copy whose feature is found back into it
// (each sends 0x60007), then asks for one redraw of the union of their bounds.
class ORBEL_API clsFeatureListChangeUndo : public clsUndoRecord {
public:
    // Clones every feature of the list (none: no copies); every clone, dimensions included,
    // gets the document's property list when it has none of its own.
    clsFeatureListChangeUndo(clsCoreDoc* doc, const clsFeatureList* features);
    ~clsFeatureListChangeUndo() override;
    std::int32_t Undo() override;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Copies.size()); }

private:
    clsCoreDoc* m_pDoc;
    std::vector<clsDrawnObject*> m_Copies;  // owned
};

// The active selection's members as a drag of the selection begins (copies of each).
class ORBEL_API clsSelectionUndo : public clsFeatureListChangeUndo {
public:
    explicit clsSelectionUndo(clsCoreDoc* doc);
};

// One vertex from before a move, or the object's whole position (index 0x7fffffff), with
// the object's timestamp. Undoing moves it back (a feature through its move-point
// operation), restores the timestamp and has the object send 0x60007.
class ORBEL_API clsPointUndo : public clsUndoRecord {
public:
    // A symbol's stored insertion point becomes the old point.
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

// A feature added to the document. Undoing finds it by its key, has it announce its
// removal (0x60002, 0x6000F), takes it out of the world, asks for a redraw of its bounds and
// releases it (destroyed, or parked while still referenced).
class ORBEL_API clsAddUndo : public clsUndoRecord {
public:
    clsAddUndo(clsCoreDoc* doc, std::int32_t areaID, std::int32_t id) : m_pDoc(doc), m_nAreaID(areaID), m_nID(id) {}
    clsAddUndo(clsCoreDoc* doc, const clsDrawnObject* feature);
    std::int32_t Undo() override;

private:
    clsCoreDoc* m_pDoc;
    std::int32_t m_nAreaID;
    std::int32_t m_nID;
};

// Features the document no longer holds, one or a list (in list order). Undoing runs the
// per-feature step on each and forgets those that went back to the document.
class ORBEL_API clsFeatureSetUndo : public clsUndoRecord {
public:
    // The list's members are taken in its order; the caller keeps the list itself.
    clsFeatureSetUndo(clsCoreDoc* doc, clsDrawnObject* feature);
    clsFeatureSetUndo(clsCoreDoc* doc, const clsFeatureList* features);
    std::int32_t Undo() override;

    bool IsSingle() const { return m_bSingle; }
    // The features the record still holds.
    const std::vector<clsDrawnObject*>& GetFeatures() const { return m_Features; }
    // Lets go of a feature that did not leave the world after all.
    void Forget(const clsDrawnObject* feature);

protected:
    // The per-feature step: true when the feature now belongs to the document.
    virtual bool UndoFeature(clsDrawnObject* feature) = 0;

    clsCoreDoc* m_pDoc;
    std::vector<clsDrawnObject*> m_Features;
    bool m_bSingle;
};

// Deleted features, owned by the record. Undoing announces each as put back (0x60001 to
// the document, which records it as new); one the world does not hold yet is added first,
// and one the world refuses stays with the record. Destroying the record releases what it
// still holds through the document (destroyed, or parked while referenced).
class ORBEL_API clsDeleteUndo : public clsFeatureSetUndo {
public:
    using clsFeatureSetUndo::clsFeatureSetUndo;
    ~clsDeleteUndo() override;

protected:
    bool UndoFeature(clsDrawnObject* feature) override;
};

// The same deleted features, not owned: undoing adds each to the world. Made right after the
// delete record, so that it is undone first.
class ORBEL_API clsReinsertUndo : public clsFeatureSetUndo {
public:
    using clsFeatureSetUndo::clsFeatureSetUndo;

protected:
    bool UndoFeature(clsDrawnObject* feature) override;
};

// A dimension made by the document. Undoing finds it, marks it deleted and has it ask for a
// redraw of its bounds.
class ORBEL_API clsDimensionAddUndo : public clsUndoRecord {
public:
    clsDimensionAddUndo(clsCoreDoc* doc, const clsDrawnObject* dimension);
    std::int32_t Undo() override;

private:
    clsCoreDoc* m_pDoc;
    std::int32_t m_nAreaID;
    std::int32_t m_nID;
};

// A deleted dimension, owned by the record (with a core reference); it keeps following its
// targets. Undoing adds it to the world and announces it (0x60001); -1 when the world
// refuses it, which then stays with the record. Destroying the record detaches its point
// references and releases it through the document.
class ORBEL_API clsDimensionDeleteUndo : public clsUndoRecord {
public:
    clsDimensionDeleteUndo(clsCoreDoc* doc, clsDrawnObject* dimension);
    ~clsDimensionDeleteUndo() override;
    std::int32_t Undo() override;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Dimensions.size()); }

private:
    clsCoreDoc* m_pDoc;
    std::vector<clsDrawnObject*> m_Dimensions;  // owned, one core reference each
};

// A feature as it was before it became another class: a copy, or the very object replaced,
// carrying the feature's timestamp. Undoing finds the live feature by the saved one's key,
// has it send 0x6000E with the pair (live, saved), swaps them in the world and broadcasts
// 0x60007 with the saved one, which the document owns from then on; the live one is
// released (destroyed, or parked while referenced).
class ORBEL_API clsFeatureReplaceUndo : public clsUndoRecord {
public:
    // copy 1: a clone; copy 0: the object itself, which the record takes over.
    clsFeatureReplaceUndo(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t copy);
    ~clsFeatureReplaceUndo() override;
    std::int32_t Undo() override;

    const clsDrawnObject* GetSaved() const { return m_pSaved; }

private:
    clsCoreDoc* m_pDoc;
    clsDrawnObject* m_pSaved;  // owned until undone
};

// Keys of several features with one timestamp each. Undoing runs the per-feature step on
// each feature found, marks its display properties for re-evaluation, restores its own
// timestamp and has it send 0x60007; a key not found is skipped with its timestamp.
class ORBEL_API clsTimestampedSetUndo : public clsUndoRecord {
public:
    // Keys in list order; timestamps from the given list in the same order, or the
    // features' own when none is given (also, after a report, when the list runs out).
    clsTimestampedSetUndo(clsCoreDoc* doc, const clsFeatureList* features,
                          const std::vector<std::uint32_t>* timestamps);
    std::int32_t Undo() override;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Keys.size()); }
    const std::vector<std::uint32_t>& GetTimestamps() const { return m_Timestamps; }

protected:
    virtual void UndoFeature(clsDrawnObject* feature) = 0;

    clsCoreDoc* m_pDoc;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_Keys;  // area ID, ID
    std::vector<std::uint32_t> m_Timestamps;
};

// A transform of several features (a flip): undoing applies the inverse, with 0x6001F for
// the change.
class ORBEL_API clsTransformUndo : public clsTimestampedSetUndo {
public:
    // No transform, or one without an inverse, keeps the identity: nothing to take back.
    clsTransformUndo(clsCoreDoc* doc, const clsFeatureList* features, const std::vector<std::uint32_t>* timestamps,
                     const clsTransform* transform);

protected:
    void UndoFeature(clsDrawnObject* feature) override;

private:
    clsTransform m_Inverse;
};

// Opening or closing several features: undoing sets the kept closed state.
class ORBEL_API clsClosedFlagUndo : public clsTimestampedSetUndo {
public:
    clsClosedFlagUndo(clsCoreDoc* doc, const clsFeatureList* features, bool closed,
                      const std::vector<std::uint32_t>* timestamps);

protected:
    void UndoFeature(clsDrawnObject* feature) override;

private:
    bool m_bClosed;
};
