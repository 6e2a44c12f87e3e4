#include "platform/com/callfilter.h"

namespace platform::com {

namespace {

// Counted: the thread's registration holds its filter. Released when the thread ends.
thread_local Ptr<IMessageFilter> threadFilter;

constexpr DWORD kRetryDelayMs = 100;

}  // namespace

CallFilter::CallFilter(bool handleMessages, bool cancelWhenNotResponding, DWORD notRespondingMs)
    : handleMessages_(handleMessages), cancelWhenNotResponding_(cancelWhenNotResponding),
      notRespondingMs_(notRespondingMs) {}

InterfaceMap CallFilter::interface_map() {
    static constexpr InterfaceEntry map[] = {own<CallFilter, IMessageFilter>(IID_IMessageFilter)};
    return map;
}

DWORD CallFilter::HandleInComingCall(DWORD, HTASK, DWORD, INTERFACEINFO*) { return SERVERCALL_ISHANDLED; }

DWORD CallFilter::RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD) {
    if (cancelWhenNotResponding_ && elapsedMs >= notRespondingMs_) return RETRY_CANCEL;
    return kRetryDelayMs;
}

DWORD CallFilter::MessagePending(HTASK, DWORD elapsedMs, DWORD) {
    if (cancelWhenNotResponding_ && elapsedMs >= notRespondingMs_) return PENDINGMSG_CANCELCALL;
    return handleMessages_ ? PENDINGMSG_WAITDEFPROCESS : PENDINGMSG_WAITNOPROCESS;
}

HRESULT CoRegisterMessageFilter(IMessageFilter* filter, IMessageFilter** previous) {
    Ptr<IMessageFilter> old = std::move(threadFilter);
    threadFilter = Ptr<IMessageFilter>::retain_raw(filter);
    if (previous) *previous = old.detach();
    return S_OK;
}

CallFilterScope::CallFilterScope(IMessageFilter* filter) { CoRegisterMessageFilter(filter, previous_.put()); }

CallFilterScope::~CallFilterScope() { CoRegisterMessageFilter(previous_.get(), nullptr); }

Ptr<IMessageFilter> current_message_filter() { return threadFilter; }

DWORD outgoing_call_pending(HTASK callee, DWORD elapsedMs, DWORD pendingType) {
    Ptr<IMessageFilter> filter = threadFilter;
    return filter ? filter->MessagePending(callee, elapsedMs, pendingType) : PENDINGMSG_WAITDEFPROCESS;
}

DWORD outgoing_call_rejected(HTASK callee, DWORD elapsedMs, DWORD rejectType) {
    Ptr<IMessageFilter> filter = threadFilter;
    return filter ? filter->RetryRejectedCall(callee, elapsedMs, rejectType) : RETRY_CANCEL;
}

}  // namespace platform::com
