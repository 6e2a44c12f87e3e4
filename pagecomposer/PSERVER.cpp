// The plot server link.
#include "pagecomposer/PSERVER.h"

#include "core/automation/OASERVER.h"
#include "platform/com/bstr.h"

using namespace platform::com;

namespace pagecomposer {

PlotServer::PlotServer() = default;
PlotServer::~PlotServer() = default;

InterfaceMap PlotServer::interface_map() {
    static const InterfaceEntry map[] = {own<PlotServer, IPlotServer>(IID_IPlotServer)};
    return map;
}

HRESULT PlotServer::GetAvailableServers(BSTR* out) {
    if (out) *out = bstr_from_1252("");
    return S_OK;
}
HRESULT PlotServer::get_Server(BSTR* out) {
    if (out) *out = bstr_from_1252("");
    return S_OK;
}
HRESULT PlotServer::put_Server(BSTR) { return S_OK; }
HRESULT PlotServer::IsAvailable(VARIANT_BOOL* out) {
    if (out) *out = 0;
    return S_OK;
}
HRESULT PlotServer::GetAvailableAreas(BSTR* out) {
    if (out) *out = bstr_from_1252("");
    return S_OK;
}
HRESULT PlotServer::Poll() { return S_OK; }

IPlotServer* GetPlotServerObject() { return nullptr; }
IMapServer* GetMapServer() { return nullptr; }
bool CheckServer() { return false; }
void DropServer() {}

void PutClipboardText(BSTR text, bool free) {
    if (free) SysFreeString(text);
}
BSTR GetClipboardText() { return bstr_from_1252(""); }

clsServerCallFilter::clsServerCallFilter() : m_pBase(make_object<CallFilter>(false, true)) {}

InterfaceMap clsServerCallFilter::interface_map() {
    static const InterfaceEntry map[] = {own<clsServerCallFilter, IMessageFilter>(IID_IMessageFilter)};
    return map;
}

DWORD clsServerCallFilter::HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount, INTERFACEINFO* info) {
    return m_pBase->HandleInComingCall(callType, caller, tickCount, info);
}
DWORD clsServerCallFilter::RetryRejectedCall(HTASK callee, DWORD elapsedMs, DWORD rejectType) {
    return m_pBase->RetryRejectedCall(callee, elapsedMs, rejectType);
}
DWORD clsServerCallFilter::MessagePending(HTASK callee, DWORD elapsedMs, DWORD pendingType) {
    return m_pBase->MessagePending(callee, elapsedMs, pendingType);
}

void BeginServerCall() {}
void EndServerCall() {}

void AcquireModuleServer() {}
void ReleaseModuleServer() {}

}  // namespace pagecomposer
