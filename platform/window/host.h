// The Qt side of the platform's message loop, live input and the busy cursor.
//
// installQtLoopHost joins Qt's event loop to MessageLoop: Qt's events for our windows become
// queued messages, posted work and thread timers run from the running Qt loop without
// pumping by hand, and pumpOnce / inputPending take Qt's waiting events into account. It also
// installs the key-state source: GetKeyState answers as of the message being handled,
// GetAsyncKeyState and GetCursorPos read the X server now through a private xcb connection,
// or, without one (offscreen), the injected state below.
#pragma once

#include "platform/win/keystate.h"
#include "platform/window/export.h"
#include "platform/window/messages.h"

namespace platform::win {

// Needs a QApplication; call on its thread. Installing again does nothing.
PLATFORM_WINDOW_API void installQtLoopHost();
// Whether live input reads the X server (false offscreen or without a display).
PLATFORM_WINDOW_API bool liveInputFromServer();

// The pointer's screen position now (GetCursorPos for our own code).
PLATFORM_WINDOW_API POINT cursorPos();

// The state live input reads without an X server: keys and buttons down now, the pointer.
PLATFORM_WINDOW_API KeyStateTable& injectedKeys();
PLATFORM_WINDOW_API void setInjectedCursorPos(POINT screen);

// The wait cursor on all our top-level windows, or back to their own cursors. Any thread
// may call it, also while the loop's thread is blocked; nothing is shown while a window of
// ours has the mouse capture. Through the X server when there is one; always recorded.
PLATFORM_WINDOW_API void showBusyCursorFromAnyThread(bool show);
PLATFORM_WINDOW_API bool busyCursorShown();

}  // namespace platform::win
