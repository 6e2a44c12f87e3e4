#include "orbel/NOTIFY.h"

namespace {

std::int16_t Step16(std::int16_t value, int by) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) + by));
}

}  // namespace

// ---- clsHandlerList ----

clsHandlerList::clsHandlerList() : clsList(static_cast<std::int16_t>(sizeof(clsHandlerPair)), nullptr) { Reserve(6); }

clsHandlerList::~clsHandlerList() = default;

std::int32_t clsHandlerList::AddPair(void* context, NotifyCallback callback) {
    const clsHandlerPair pair{context, callback};
    return Insert(&pair, 0);
}

std::int32_t clsHandlerList::AddPairCopy(const clsHandlerPair& pair) { return Insert(&pair, 0); }

std::int32_t clsHandlerList::RemoveContext(void* context) {
    clsHandlerPair pair{};
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) {
        GetAt(i, &pair);
        if (pair.context == context) return RemoveAt(i);
    }
    return LIST_NOT_FOUND;
}

std::int32_t clsHandlerList::GetPair(std::int32_t index, clsHandlerPair* pair) const { return GetAt(index, pair); }

bool clsHandlerList::CallAll(std::int32_t code, void* parameter, void* sender) {
    if (IsEmpty()) return false;
    // The iterator is told of every insertion and removal, so a handler that adds or
    // removes handlers moves neither a pair already called nor one still to come under it.
    // Each pair is copied out before its call: it may be removed during the call.
    clsListIterator it(this);
    clsHandlerPair pair{};
    bool stop = false;
    while (!stop && it.Next(&pair) == LIST_DONE) pair.callback(code, parameter, sender, pair.context, &stop);
    return stop;
}

// ---- clsHandlerListPool ----

clsHandlerListPool::clsHandlerListPool() : clsStack(static_cast<std::int16_t>(sizeof(clsHandlerList*))) {}

clsHandlerListPool& clsHandlerListPool::Instance() {
    // Never destroyed: notifiers of static objects may still give their lists back at exit.
    static clsHandlerListPool* pool = new clsHandlerListPool;
    return *pool;
}

clsHandlerList* clsHandlerListPool::Acquire() {
    clsHandlerList* list = nullptr;
    if (Pop(&list) == LIST_DONE && list) return list;
    return new clsHandlerList;
}

void clsHandlerListPool::Release(clsHandlerList* list) {
    if (!list) return;
    for (std::int32_t i = list->GetCount() - 1; i >= 0; --i) list->RemoveAt(i);
    if (GetCount() < MAX_SPARE && Push(&list) == LIST_DONE) return;
    delete list;
}

clsHandlerList* AcquireHandlerList() { return clsHandlerListPool::Instance().Acquire(); }

void ReleaseHandlerList(clsHandlerList* list) { clsHandlerListPool::Instance().Release(list); }

// ---- clsNotifierBase ----

std::int16_t clsNotifierBase::Suspend() {
    const std::int16_t before = m_nSuspendCount;
    m_nSuspendCount = Step16(before, 1);
    return before;
}

std::int16_t clsNotifierBase::Resume() {
    const std::int16_t before = m_nSuspendCount;
    m_nSuspendCount = Step16(before, -1);
    return before;
}

// ---- clsNotifier ----

clsNotifier::~clsNotifier() {
    if (m_pHandlers) ReleaseHandlerList(m_pHandlers);
    m_pHandlers = nullptr;
}

void clsNotifier::AddHandler(void* context, NotifyCallback callback) {
    // A null context would read as a free inline slot and a null callback cannot be called.
    if (!context || !callback) return;
    if (m_pHandlers) {
        m_pHandlers->AddPair(context, callback);
    } else if (m_Inline.context) {
        clsHandlerList* list = AcquireHandlerList();
        list->AddPairCopy(m_Inline);
        list->AddPair(context, callback);
        m_Inline = clsHandlerPair{nullptr, nullptr};
        m_pHandlers = list;
    } else {
        m_Inline = clsHandlerPair{context, callback};
    }
}

void clsNotifier::RemoveHandler(void* context) {
    if (m_pHandlers)
        m_pHandlers->RemoveContext(context);
    else if (context && m_Inline.context == context)
        m_Inline = clsHandlerPair{nullptr, nullptr};
}

bool clsNotifier::Notify(std::int32_t code, void* parameter, void* sender) {
    if (m_nSuspendCount > 0) return false;
    if (!m_pHandlers && !m_Inline.context) return false;
    m_nNestingCount = Step16(m_nNestingCount, 1);
    bool stop = false;
    if (m_pHandlers) {
        // The list stays while any delivery is under way; only the outermost one may
        // give it back.
        stop = m_pHandlers->CallAll(code, parameter, sender);
        m_nNestingCount = Step16(m_nNestingCount, -1);
        if (m_nNestingCount == 0 && m_pHandlers && m_pHandlers->GetCount() < 2) {
            clsHandlerList* list = m_pHandlers;
            if (list->GetCount() == 1) list->GetPair(0, &m_Inline);
            m_pHandlers = nullptr;
            ReleaseHandlerList(list);
        }
    } else {
        // A copy: the handler may remove itself or add others during the call.
        const clsHandlerPair pair = m_Inline;
        pair.callback(code, parameter, sender, pair.context, &stop);
        m_nNestingCount = Step16(m_nNestingCount, -1);
    }
    return stop;
}

std::int32_t clsNotifier::GetHandlerCount() const {
    if (m_pHandlers) return m_pHandlers->GetCount();
    return m_Inline.context ? 1 : 0;
}

// ---- clsHandlerListHolder ----

clsHandlerListHolder::~clsHandlerListHolder() = default;

void clsHandlerListHolder::Add(void* context, NotifyCallback callback) {
    if (!callback) return;
    if (!m_pList) m_pList = std::make_unique<clsHandlerList>();
    m_pList->AddPair(context, callback);
}

void clsHandlerListHolder::Remove(void* context) {
    if (m_pList) m_pList->RemoveContext(context);
}

bool clsHandlerListHolder::CallAll(std::int32_t code, void* parameter, void* sender) {
    if (m_nBusy || !m_pList) return false;
    m_nBusy = 1;
    const bool stop = m_pList->CallAll(code, parameter, sender);
    m_nBusy = 0;
    return stop;
}
