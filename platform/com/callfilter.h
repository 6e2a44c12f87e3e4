// The message-filter role of a thread that makes calls into another process: while an
// outgoing call waits, the filter registered on the thread decides whether pending UI
// messages are handled and whether a call that does not answer is cancelled. Filters are
// registered per thread (CoRegisterMessageFilter) for a scope (`CallFilterScope`); the
// cross-process link asks through `outgoing_call_pending` and `outgoing_call_rejected`.
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/object.h"
#include "platform/com/runtime_export.h"

namespace platform::com {

using DWORD = std::uint32_t;
using HTASK = void*;

inline constexpr IID IID_IMessageFilter{0x00000016, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// HandleInComingCall answers.
inline constexpr DWORD SERVERCALL_ISHANDLED = 0;
inline constexpr DWORD SERVERCALL_REJECTED = 1;
inline constexpr DWORD SERVERCALL_RETRYLATER = 2;
// MessagePending answers.
inline constexpr DWORD PENDINGMSG_CANCELCALL = 0;
inline constexpr DWORD PENDINGMSG_WAITNOPROCESS = 1;
inline constexpr DWORD PENDINGMSG_WAITDEFPROCESS = 2;
// RetryRejectedCall: this answer cancels; below 100 retries at once, else after that many ms.
inline constexpr DWORD RETRY_CANCEL = 0xFFFFFFFFu;

struct INTERFACEINFO {
    IUnknown* pUnk = nullptr;
    IID iid{};
    std::uint16_t wMethod = 0;
};

class PLATFORM_COM_RUNTIME_API IMessageFilter : public IUnknown {
public:
    virtual DWORD HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount, INTERFACEINFO* info) = 0;
    virtual DWORD RetryRejectedCall(HTASK callee, DWORD elapsedMs, DWORD rejectType) = 0;
    virtual DWORD MessagePending(HTASK callee, DWORD elapsedMs, DWORD pendingType) = 0;

protected:
    ~IMessageFilter() = default;
};

// A filter set by two answers: whether pending messages are handled while a call waits, and
// whether a call is cancelled once it has not answered for `notRespondingMs`.
class PLATFORM_COM_RUNTIME_API CallFilter final : public ObjectBase<CallFilter, IMessageFilter> {
public:
    CallFilter(bool handleMessages, bool cancelWhenNotResponding, DWORD notRespondingMs = 8000);
    static InterfaceMap interface_map();

    // Incoming calls are always served.
    DWORD HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount, INTERFACEINFO* info) override;
    // A busy callee is tried again every 100 ms; past the not-responding time the call is
    // cancelled when the filter says so.
    DWORD RetryRejectedCall(HTASK callee, DWORD elapsedMs, DWORD rejectType) override;
    DWORD MessagePending(HTASK callee, DWORD elapsedMs, DWORD pendingType) override;

private:
    bool handleMessages_;
    bool cancelWhenNotResponding_;
    DWORD notRespondingMs_;
};

// Puts a filter in place for this thread (null: none) and gives the previous one in
// *previous (AddRef'd) when asked. Each thread has its own.
PLATFORM_COM_RUNTIME_API HRESULT CoRegisterMessageFilter(IMessageFilter* filter, IMessageFilter** previous);

// Registers a filter on this thread for the scope's life and puts the previous one back
// after it. Scopes nest.
class PLATFORM_COM_RUNTIME_API CallFilterScope {
public:
    explicit CallFilterScope(IMessageFilter* filter);
    ~CallFilterScope();
    CallFilterScope(const CallFilterScope&) = delete;
    CallFilterScope& operator=(const CallFilterScope&) = delete;

private:
    Ptr<IMessageFilter> previous_;
};

// The thread's filter (empty when none).
PLATFORM_COM_RUNTIME_API Ptr<IMessageFilter> current_message_filter();
// What the link does while an outgoing call waits with messages pending, and when the
// callee rejected it. Without a filter: messages are handled and the call is never
// cancelled; a rejected call is cancelled at once.
PLATFORM_COM_RUNTIME_API DWORD outgoing_call_pending(HTASK callee, DWORD elapsedMs, DWORD pendingType);
PLATFORM_COM_RUNTIME_API DWORD outgoing_call_rejected(HTASK callee, DWORD elapsedMs, DWORD rejectType);

}  // namespace platform::com

using platform::com::CoRegisterMessageFilter;
using platform::com::IMessageFilter;
