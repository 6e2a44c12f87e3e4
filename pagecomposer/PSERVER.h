// The module-wide link to a running map engine: one held map server (created as a local
// server), checked again when asked, every change of availability reported to the current
// control as ServerStateChanged, a lost connection retried on a 5000 ms thread timer, the
// text exchanges with the engine over the session clipboard, and the call filter put around
// calls to the engine. PlotServer (IPlotServer) is the automation object over that state.
// Everything runs on the control's one thread.
#pragma once

#include <cstdint>

#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PCLINK.h"
#include "platform/com/callfilter.h"
#include "platform/com/object.h"

class IMapServer;

namespace pagecomposer {

inline constexpr unsigned kServerPollMs = 5000;

// The automation object over the module's link; every member answers S_OK. Making it starts
// the poll timer when none runs, destroying it stops the timer.
class PlotServer final : public platform::com::ObjectBase<PlotServer, IPlotServer> {
public:
    PlotServer();
    ~PlotServer();
    PlotServer(const PlotServer&) = delete;
    PlotServer& operator=(const PlotServer&) = delete;

    static platform::com::InterfaceMap interface_map();

    HRESULT GetAvailableServers(BSTR* out) override;
    HRESULT get_Server(BSTR* out) override;
    HRESULT put_Server(BSTR value) override;
    HRESULT IsAvailable(VARIANT_BOOL* out) override;
    HRESULT GetAvailableAreas(BSTR* out) override;
    HRESULT Poll() override;

private:
    clsModuleHold m_Hold;
};

// The plot server object: the first call makes it and hands over its only reference (the
// module's, taken by the first control made and given back when the last one goes); every
// later call adds a reference for its caller. None when it cannot be made.
IPlotServer* GetPlotServerObject();
// A new reference to the held map server, or none; no connection attempt.
IMapServer* GetMapServer();
// Connects, or checks the held connection with a Ping; true when a map server is held
// afterwards. In a container's design mode false at once, with nothing attempted.
bool CheckServer();
// Releases the held map server and fires ServerStateChanged(0); nothing when none is held.
void DropServer();

// The clipboard's CF_TEXT set to the text as narrow (Windows-1252) characters, the other
// formats left as they are; the text freed afterwards when free is true.
void PutClipboardText(BSTR text, bool free);
// The clipboard's CF_TEXT as a new text; the empty text when there is none.
BSTR GetClipboardText();

// The filter around calls to the map server: no window message is significant (no prompt),
// pending messages stay unprocessed while a call waits, and a call still unanswered at the
// platform's not-responding time is cancelled.
class clsServerCallFilter final : public platform::com::ObjectBase<clsServerCallFilter, platform::com::IMessageFilter> {
public:
    clsServerCallFilter();
    static platform::com::InterfaceMap interface_map();

    platform::com::DWORD HandleInComingCall(platform::com::DWORD callType, platform::com::HTASK caller,
                                            platform::com::DWORD tickCount,
                                            platform::com::INTERFACEINFO* info) override;
    platform::com::DWORD RetryRejectedCall(platform::com::HTASK callee, platform::com::DWORD elapsedMs,
                                           platform::com::DWORD rejectType) override;
    platform::com::DWORD MessagePending(platform::com::HTASK callee, platform::com::DWORD elapsedMs,
                                        platform::com::DWORD pendingType) override;

private:
    platform::com::Ptr<platform::com::CallFilter> m_pBase;
};

// Register the module's call filter on this thread just before a call to the map server,
// and put the previous filter back just after. Pairs nest.
void BeginServerCall();
void EndServerCall();

// Module start and end as the controls see them: the first control made takes the module's
// reference to the plot server object, the last one going gives it back (and with it the
// map server, quietly, since no control is left to tell).
void AcquireModuleServer();
void ReleaseModuleServer();

}  // namespace pagecomposer
