#include "core/view/CLNTUNDO.h"

#include <utility>

clsClientUndoOwner::~clsClientUndoOwner() = default;

clsClientUndoRecord::clsClientUndoRecord(clsClientUndoOwner* owner, std::int32_t code, std::string information)
    : m_pOwner(owner), m_nCode(code), m_strInformation(std::move(information)) {}

std::int32_t clsClientUndoRecord::AddTo(clsUndoManager& manager, clsClientUndoOwner* owner, std::string information) {
    return manager.Add(new clsClientUndoRecord(owner, manager.GetCurrentCode(), std::move(information)));
}

std::int32_t clsClientUndoRecord::Undo() {
    if (!m_pOwner) return -1;
    m_pOwner->RaiseUndo(m_nCode, m_strInformation);
    return 0;
}
