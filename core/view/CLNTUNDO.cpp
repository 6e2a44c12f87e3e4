/*
 * Carries the host's text through an undo transaction and hands it back through the owner on undo.
 * One shared list holds the live records: construction enters a record, destruction takes it out.
 * A dying owner clears itself from the records in that list, so owner and record may go in either
 * order.
 */
#include "core/view/CLNTUNDO.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

// Every record alive, so that an owner that goes can be taken off the ones naming it.
std::vector<clsClientUndoRecord*>& LiveRecords() {
    static std::vector<clsClientUndoRecord*> records;
    return records;
}

std::int32_t s_nFailingMakes = 0;

}  // namespace

clsClientUndoOwner::~clsClientUndoOwner() {
    for (clsClientUndoRecord* record : LiveRecords())
        if (record->GetOwner() == this) record->SetOwner(nullptr);
}

clsClientUndoRecord::clsClientUndoRecord(clsClientUndoOwner* owner, std::int32_t code, std::string information)
    : m_pOwner(owner), m_nCode(code), m_strInformation(std::move(information)) {
    LiveRecords().push_back(this);
}

clsClientUndoRecord::~clsClientUndoRecord() {
    auto& all = LiveRecords();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::int32_t clsClientUndoRecord::AddTo(clsUndoManager& manager, clsClientUndoOwner* owner, std::string information) {
    return manager.Add(Make(owner, manager.GetCurrentCode(), std::move(information)));
}

clsClientUndoRecord* clsClientUndoRecord::Make(clsClientUndoOwner* owner, std::int32_t code, std::string information) {
    // After FailNextMakes(2), two calls answer null and the third allocates.
    if (s_nFailingMakes > 0) {
        --s_nFailingMakes;
        return nullptr;
    }
    // Growing the list in the constructor can also throw; the new expression then frees the
    // memory, and no entry stays behind.
    try {
        return new clsClientUndoRecord(owner, code, std::move(information));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void clsClientUndoRecord::FailNextMakes(std::int32_t count) { s_nFailingMakes = count; }

std::int32_t clsClientUndoRecord::Undo() {
    if (!m_pOwner) return -1;
    m_pOwner->RaiseUndo(m_nCode, m_strInformation);
    return 0;
}
