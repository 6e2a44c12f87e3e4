// The host's undo record: what the host adds to an undo transaction through the automation
// undo manager, so that undoing the transaction lets the host take back its own changes (its
// database journal, say) together with the engine's.
#pragma once

#include <cstdint>
#include <string>

#include "core/document/UNDO.h"
#include "core/export.h"

// Whoever raises the control's Undo event for the host's records. An owner that goes takes
// itself off every record that still names it: undoing one later raises nothing.
class ORBEL_API clsClientUndoOwner {
public:
    virtual ~clsClientUndoOwner();
    virtual void RaiseUndo(std::int32_t code, const std::string& information) = 0;
};

class ORBEL_API clsClientUndoRecord : public clsUndoRecord {
public:
    // The owner is not owned; it must outlive the record or be taken off it (SetOwner).
    clsClientUndoRecord(clsClientUndoOwner* owner, std::int32_t code, std::string information);
    ~clsClientUndoRecord() override;
    // Adds a record of the host's information to the manager's open transaction, under the
    // code of the newest transaction: Add's answer (-1 when none is open or no record could
    // be made).
    static std::int32_t AddTo(clsUndoManager& manager, clsClientUndoOwner* owner, std::string information);
    // A new record for the caller, null when memory for it cannot be had.
    static clsClientUndoRecord* Make(clsClientUndoOwner* owner, std::int32_t code, std::string information);
    // Makes the next `count` Make calls fail as if memory had run out: tests of the callers'
    // failure paths.
    static void FailNextMakes(std::int32_t count);

    // Raises the owner's Undo event with the code and the text: 0; -1 without an owner.
    std::int32_t Undo() override;
    bool IsClientRecord() const override { return true; }

    clsClientUndoOwner* GetOwner() const { return m_pOwner; }
    void SetOwner(clsClientUndoOwner* owner) { m_pOwner = owner; }
    std::int32_t GetCode() const { return m_nCode; }
    const std::string& GetInformation() const { return m_strInformation; }

private:
    clsClientUndoOwner* m_pOwner;
    std::int32_t m_nCode;
    std::string m_strInformation;
};
