// The plot server link: the module's one connection to a running map engine.
#include "pagecomposer/PSERVER.h"

#include <string>
#include <vector>

#include "core/automation/OASERVER.h"
#include "pagecomposer/PCCONTROL.h"
#include "platform/com/bstr.h"
#include "platform/com/connpt.h"
#include "platform/com/site.h"
#include "platform/com/variant.h"
#include "platform/win/clipboard.h"
#include "platform/win/timers.h"

using namespace platform::com;
namespace win = platform::win;

namespace pagecomposer {
namespace {

// The module's state; one thread uses it.
PlotServer* gPlotServer = nullptr;     // the one object, while it lives
// The connection to the engine. Never destroyed at exit: a proxy let go of after the link's
// own statics are gone would reach for them.
Ptr<IMapServer>& gMapServer = *new Ptr<IMapServer>;
std::string gServerName;               // what Server was given (chooses nothing)
std::uintptr_t gPollTimer = 0;
int gPollGuard = 0;
IPlotServer* gModuleReference = nullptr;  // taken by the first control
int gModuleUsers = 0;
std::vector<Ptr<IMessageFilter>> gPreviousFilters;  // one per BeginServerCall in force

clsServerCallFilter& CallFilterOfModule() {
    static const Ptr<clsServerCallFilter> filter = make_object<clsServerCallFilter>();
    return *filter;
}

void FireServerState(std::int16_t active) {
    PageComposer* control = CurrentControl();
    if (!control) return;
    EventArgs args;
    args.i2(&active);
    control->FireViewEvent(events::ServerStateChanged, args);
}

// The current control's container in design mode (its ambient UserMode false). A container
// without the ambient is in run mode.
bool ContainerInDesignMode() {
    PageComposer* control = CurrentControl();
    if (!control) return false;
    IOleClientSite* site = control->clientSite();
    if (!site) return false;
    Variant mode;
    if (site->GetAmbientProperty(DISPID_AMBIENT_USERMODE, &mode) != S_OK) return false;
    if (FAILED(mode.change_type(VT_BOOL))) return false;
    return mode.boolVal == 0;
}

void OnPollTick(std::uintptr_t) {
    if (gPollGuard) return;
    gPollGuard = 1;
    // A held connection is not pinged here: a lost engine is noticed by the next check.
    if (!gMapServer) {
        if (IPlotServer* server = GetPlotServerObject()) {
            server->Poll();
            server->Release();
        }
    }
    gPollGuard = 0;
}

BSTR Wide(std::string_view narrow) { return bstr_from_1252(narrow); }

}  // namespace

// ---- PlotServer ----

PlotServer::PlotServer() {
    gPlotServer = this;
    if (!gPollTimer) gPollTimer = win::startThreadTimer(kServerPollMs, &OnPollTick);
}

PlotServer::~PlotServer() {
    if (gPollTimer) win::killThreadTimer(gPollTimer);
    gPollTimer = 0;
    gPlotServer = nullptr;
    // Nothing is left to hold the engine for.
    DropServer();
}

InterfaceMap PlotServer::interface_map() {
    static const InterfaceEntry map[] = {own<PlotServer, IPlotServer>(IID_IPlotServer)};
    return map;
}

HRESULT PlotServer::GetAvailableServers(BSTR* out) {
    if (!out) return E_POINTER;
    *out = Wide("");
    return S_OK;
}

HRESULT PlotServer::get_Server(BSTR* out) {
    if (!out) return E_POINTER;
    *out = Wide(gServerName);
    return S_OK;
}

HRESULT PlotServer::put_Server(BSTR value) {
    DropServer();
    gServerName = bstr_to_1252(value);
    CheckServer();
    return S_OK;
}

HRESULT PlotServer::IsAvailable(VARIANT_BOOL* out) {
    const bool held = CheckServer();
    if (out) *out = variant_bool(held);
    return S_OK;
}

HRESULT PlotServer::GetAvailableAreas(BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Our own reference: a drop while the call waits leaves the proxy alive until it returns.
    if (Ptr<IMapServer> server = gMapServer) {
        clsCoreView::clsClipboardResult answer{};
        PutClipboardText(Wide(""), true);
        if (SUCCEEDED(server->RunClipboardRequest(0, &answer))) *out = GetClipboardText();
    }
    if (!*out) *out = Wide("");
    return S_OK;
}

HRESULT PlotServer::Poll() {
    CheckServer();
    return S_OK;
}

// ---- the link ----

IPlotServer* GetPlotServerObject() {
    if (gPlotServer) {
        gPlotServer->AddRef();
        return gPlotServer;
    }
    return make_object<PlotServer>().detach();
}

IMapServer* GetMapServer() {
    if (!gMapServer) return nullptr;
    gMapServer->AddRef();
    return gMapServer.get();
}

bool CheckServer() {
    if (ContainerInDesignMode()) return false;
    if (!gMapServer) {
        DescribeMapServer();
        Ptr<IMapServer> server;
        if (FAILED(CoCreateInstance(CLSID_MapServer, nullptr, CLSCTX_LOCAL_SERVER, IID_IMapServer, server.put_void())) ||
            !server)
            return false;
        gMapServer = server;
        (void)server->Ping();
        FireServerState(-1);
    } else if (Ptr<IMapServer> server = gMapServer; server->Ping() != S_OK) {
        DropServer();
    }
    return gMapServer != nullptr;
}

void DropServer() {
    if (!gMapServer) return;
    Ptr<IMapServer> gone = std::move(gMapServer);
    gMapServer = nullptr;
    gone.reset();
    FireServerState(0);
}

void PutClipboardText(BSTR text, bool free) {
    std::string narrow = bstr_to_1252(text);
    if (free) SysFreeString(text);
    // Opened as the holder with no window; the other formats stay as they are.
    if (auto clipboard = win::Clipboard::open(0)) clipboard->set(win::CF_TEXT, narrow);
}

BSTR GetClipboardText() {
    std::string narrow;
    if (auto clipboard = win::Clipboard::open(0)) narrow = clipboard->text();
    return Wide(narrow);
}

// ---- the call filter ----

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

void BeginServerCall() {
    Ptr<IMessageFilter> previous;
    CoRegisterMessageFilter(&CallFilterOfModule(), previous.put());
    gPreviousFilters.push_back(std::move(previous));
}

void EndServerCall() {
    if (gPreviousFilters.empty()) return;
    Ptr<IMessageFilter> previous = std::move(gPreviousFilters.back());
    gPreviousFilters.pop_back();
    CoRegisterMessageFilter(previous.get(), nullptr);
}

// ---- the module's reference ----

void AcquireModuleServer() {
    if (gModuleUsers++ == 0) gModuleReference = GetPlotServerObject();
}

void ReleaseModuleServer() {
    if (gModuleUsers == 0 || --gModuleUsers > 0) return;
    if (IPlotServer* reference = gModuleReference) {
        gModuleReference = nullptr;
        reference->Release();
    }
}

}  // namespace pagecomposer
