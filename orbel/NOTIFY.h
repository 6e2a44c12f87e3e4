// The notifier through which drawn objects, datasets and documents tell their listeners
// about changes. A listener registers a handler: a context (the listener, never null) and
// a callback. The handler added last is called first; any handler may stop the delivery.
//
// One handler lives inside the notifier (no heap); from the second on the handlers move
// into a handler list taken from a process-wide pool of spare lists. Everything here runs
// on the one engine thread: the pool is not locked.
#pragma once

#include <cstdint>
#include <memory>

#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/export.h"

// A handler's callback: (code, parameter, sender, the handler's context, stop flag). Setting
// *stop to true ends the delivery; no later handler is called.
using NotifyCallback = void (*)(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);

struct ORBEL_CORE_API clsHandlerPair {
    void* context;
    NotifyCallback callback;
};

// A list of handlers, front first. Walks survive handlers added or removed by a handler
// being called: an added handler is not called by the walk under way, a removed one is no
// longer called.
class ORBEL_CORE_API clsHandlerList : public clsList {
public:
    clsHandlerList();
    ~clsHandlerList() override;

    // At the front.
    std::int32_t AddPair(void* context, NotifyCallback callback);
    std::int32_t AddPairCopy(const clsHandlerPair& pair);
    // Removes the first pair with that context: 0, or -3 when there is none.
    std::int32_t RemoveContext(void* context);
    std::int32_t GetPair(std::int32_t index, clsHandlerPair* pair) const;
    // Calls the handlers front to back until one sets the stop flag; true when one did.
    bool CallAll(std::int32_t code, void* parameter, void* sender);
};

// The spare handler lists (at most MAX_SPARE), created on first use and never destroyed.
class ORBEL_CORE_API clsHandlerListPool : public clsStack {
public:
    static constexpr std::int32_t MAX_SPARE = 100;

    static clsHandlerListPool& Instance();
    // A spare list, or a new one.
    clsHandlerList* Acquire();
    // Empties the list (last pair first) and keeps it while fewer than MAX_SPARE lists are
    // spare; deletes it otherwise.
    void Release(clsHandlerList* list);

private:
    clsHandlerListPool();
};

ORBEL_CORE_API clsHandlerList* AcquireHandlerList();
ORBEL_CORE_API void ReleaseHandlerList(clsHandlerList* list);

class ORBEL_CORE_API clsNotifierBase {
public:
    // Each gives the count before the change. Nothing is delivered while the count is above 0.
    std::int16_t Suspend();
    std::int16_t Resume();

    std::int16_t GetSuspendCount() const { return m_nSuspendCount; }
    // Deliveries under way on this notifier (nested ones included).
    std::int16_t GetNestingCount() const { return m_nNestingCount; }

protected:
    std::int16_t m_nSuspendCount = 0;
    std::int16_t m_nNestingCount = 0;
};

class ORBEL_CORE_API clsNotifier : public clsNotifierBase {
public:
    clsNotifier() = default;
    // Gives the handler list back to the pool.
    virtual ~clsNotifier();
    // Handlers belong to the object that holds the notifier; they are not copied.
    clsNotifier(const clsNotifier&) = delete;
    clsNotifier& operator=(const clsNotifier&) = delete;

    // The handler goes in front of the others. A null context or callback is refused.
    virtual void AddHandler(void* context, NotifyCallback callback);
    // Removes the handler of that context (the one added last, when there are several).
    virtual void RemoveHandler(void* context);
    // Delivers (code, parameter, sender) to the handlers, last added first; true when a
    // handler stopped the delivery. False while suspended or without handlers.
    virtual bool Notify(std::int32_t code, void* parameter, void* sender);

    // Inspection: the handler list (null while at most one handler fits inline) and the
    // inline handler's context (null when the slot is free).
    const clsHandlerList* GetHandlerList() const { return m_pHandlers; }
    void* GetInlineContext() const { return m_Inline.context; }
    // Handlers registered.
    std::int32_t GetHandlerCount() const;

private:
    clsHandlerList* m_pHandlers = nullptr;
    clsHandlerPair m_Inline{nullptr, nullptr};
};

// An optional handler list of its own, made on the first Add, with a guard against a
// delivery that would start inside another.
class ORBEL_CORE_API clsHandlerListHolder {
public:
    clsHandlerListHolder() = default;
    ~clsHandlerListHolder();
    clsHandlerListHolder(const clsHandlerListHolder&) = delete;
    clsHandlerListHolder& operator=(const clsHandlerListHolder&) = delete;

    void Add(void* context, NotifyCallback callback);
    void Remove(void* context);
    // False while a delivery is under way or without a list; else the list's CallAll.
    bool CallAll(std::int32_t code, void* parameter, void* sender);

    const clsHandlerList* GetList() const { return m_pList.get(); }
    bool IsBusy() const { return m_nBusy != 0; }

private:
    std::unique_ptr<clsHandlerList> m_pList;
    std::int16_t m_nBusy = 0;
};
