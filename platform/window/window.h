// Windows over Qt Widgets (the widget itself is in widget.h, so that this header stays free
// of Qt): each window is a QWidget whose client pixels live in a retained QImage, so that
// painting, window device contexts, scrolling and grabs all see one picture and drawing
// outside painting shows at once. Input and paint requests become messages with
// the original numbers, queued on the platform's MessageLoop and delivered by it to
// windowProc (then defaultProc), so pumpOnce, inputPending and nested loops see them.
// Every call here runs on the loop's thread unless it says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"
#include "platform/window/export.h"
#include "platform/window/messages.h"

class QScrollBar;

namespace platform::win {

// A window class: its style (CS_), cursor and background brush serve all its windows; a
// brush of 1 to 31 stands for the system colour one below it (COLOR_WINDOW + 1).
struct WindowClass {
    std::string name;
    std::uint32_t style = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
};

// False when the name is empty or taken.
PLATFORM_WINDOW_API bool RegisterClass(const WindowClass& wc);
// The virtual-key code of a Qt key number; 0 for a key without one.
PLATFORM_WINDOW_API int vkOfQtKey(int qtKey);
// Class fields through one of its windows (GCL_HCURSOR, GCL_HBRBACKGROUND); the setter
// answers the old value. 0 for a handle that is no window or another index.
PLATFORM_WINDOW_API std::intptr_t GetClassLong(HWND window, int index);
PLATFORM_WINDOW_API std::intptr_t SetClassLong(HWND window, int index, std::intptr_t value);

// A window as its procedure sees it (widget.h): a QWidget over its retained client image.
class Window;
// A procedure for windows that are not subclasses: asked before the default one.
using WindowHandler = std::function<std::intptr_t(HWND, const Message&, bool& handled)>;

// A plain window the system owns (freed by DestroyWindow), with an optional handler.
PLATFORM_WINDOW_API HWND CreateWindowEx(std::uint32_t exStyle, std::string_view className, std::uint32_t style, int x,
                                        int y, int width, int height, HWND parent = 0, HWND owner = 0,
                                        WindowHandler handler = {});
PLATFORM_WINDOW_API std::intptr_t DefWindowProc(HWND window, std::uint32_t message, std::uintptr_t wParam,
                                                std::intptr_t lParam);

// WM_DESTROY to the window and then to its children, WM_NCDESTROY to the children and then
// to it; the handles end, timers stop, capture and focus go.
PLATFORM_WINDOW_API bool DestroyWindow(HWND window);
PLATFORM_WINDOW_API bool ShowWindow(HWND window, int command);  // answers whether it was visible
PLATFORM_WINDOW_API bool IsWindowVisible(HWND window);
PLATFORM_WINDOW_API bool EnableWindow(HWND window, bool enable);  // answers whether it was disabled
PLATFORM_WINDOW_API bool IsWindowEnabled(HWND window);
PLATFORM_WINDOW_API bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                                      unsigned flags);
PLATFORM_WINDOW_API bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
PLATFORM_WINDOW_API bool GetWindowRect(HWND window, RECT* out);  // screen coordinates
PLATFORM_WINDOW_API bool GetClientRect(HWND window, RECT* out);  // 0, 0, width, height
PLATFORM_WINDOW_API bool ClientToScreen(HWND window, POINT* p);
PLATFORM_WINDOW_API bool ScreenToClient(HWND window, POINT* p);
PLATFORM_WINDOW_API HWND GetParent(HWND window);  // the parent of a child, else the owner
PLATFORM_WINDOW_API HWND SetParent(HWND window, HWND parent);
PLATFORM_WINDOW_API HWND GetWindow(HWND window, unsigned command);
// The desktop window: GW_CHILD of it is the frontmost top-level window; it paints nothing.
PLATFORM_WINDOW_API HWND GetDesktopWindow();
// The name of the window's class as it was registered; 0 (and an empty buffer) for a handle
// that is no window. Copies at most size - 1 bytes and a terminating zero.
PLATFORM_WINDOW_API int GetClassName(HWND window, char* buffer, int size);
PLATFORM_WINDOW_API std::intptr_t GetWindowLong(HWND window, int index);
PLATFORM_WINDOW_API std::intptr_t SetWindowLong(HWND window, int index, std::intptr_t value);
// The deepest visible window of ours at a screen point, front to back; 0 outside them.
PLATFORM_WINDOW_API HWND WindowFromPoint(POINT screen);
// Our visible top-level windows, front to back (the z-order walk).
PLATFORM_WINDOW_API std::vector<HWND> topLevelWindows();

PLATFORM_WINDOW_API HWND SetFocus(HWND window);  // answers the window that had it
PLATFORM_WINDOW_API HWND GetFocus();
PLATFORM_WINDOW_API HWND SetCapture(HWND window);  // answers the window that had it
PLATFORM_WINDOW_API bool ReleaseCapture();
PLATFORM_WINDOW_API HWND GetCapture();

// Painting. Rectangles are client coordinates; InvalidateRect with null means all. One
// WM_ERASEBKGND (inside BeginPaint) and one WM_PAINT a loop turn over the union.
// Swapped corners name the same rectangle; an empty one invalidates nothing.
PLATFORM_WINDOW_API bool InvalidateRect(HWND window, const RECT* rect, bool erase);
// A rectangle of doubles (a view rectangle), each side truncated toward zero.
PLATFORM_WINDOW_API bool InvalidateRect(HWND window, double left, double top, double right, double bottom, bool erase);
PLATFORM_WINDOW_API bool ValidateRect(HWND window, const RECT* rect);
PLATFORM_WINDOW_API bool GetUpdateRect(HWND window, RECT* out, bool erase);
PLATFORM_WINDOW_API bool UpdateWindow(HWND window);  // paints at once when anything is invalid
PLATFORM_WINDOW_API HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
PLATFORM_WINDOW_API bool EndPaint(HWND window, const PAINTSTRUCT* ps);
// A device context on the retained image; what it draws is shown at once (and on release).
PLATFORM_WINDOW_API HDC GetDC(HWND window);
PLATFORM_WINDOW_API int ReleaseDC(HWND window, HDC dc);
// A layer over the client area: the painter draws on a copy of the retained image each time
// the window is shown, so the layer stays on top whatever the window paints and never enters
// the image. An empty painter removes it. The window is shown again at once.
using OverlayPainter = std::function<void(HDC)>;
PLATFORM_WINDOW_API bool SetWindowOverlay(HWND window, OverlayPainter painter);
// Moves the client pixels (or those of rect) by dx, dy within clip and invalidates, with
// erasing, the strip left behind; the update region moves with them, and so do the
// children when the whole client area scrolls.
PLATFORM_WINDOW_API bool ScrollWindow(HWND window, int dx, int dy, const RECT* rect = nullptr,
                                      const RECT* clip = nullptr);

// Scroll bars of WS_HSCROLL / WS_VSCROLL windows. A range of 0 to 0 hides the bar (the
// client area grows, WM_SIZE comes again); positions are clamped to the range.
PLATFORM_WINDOW_API bool SetScrollRange(HWND window, int bar, int minimum, int maximum, bool redraw);
PLATFORM_WINDOW_API bool GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
PLATFORM_WINDOW_API int SetScrollPos(HWND window, int bar, int position, bool redraw);  // the old position
PLATFORM_WINDOW_API int GetScrollPos(HWND window, int bar);
PLATFORM_WINDOW_API bool ShowScrollBar(HWND window, int bar, bool show);
// The Qt scroll bar behind a bar, for tests that drive it; null when there is none.
PLATFORM_WINDOW_API QScrollBar* scrollBarWidget(HWND window, int bar);

// Window timers: WM_TIMER with the id as wParam every ms. The same id restarts it.
PLATFORM_WINDOW_API std::uintptr_t SetTimer(HWND window, std::uintptr_t id, unsigned ms);
PLATFORM_WINDOW_API bool KillTimer(HWND window, std::uintptr_t id);

// Cursors: the system ones by IDC_ number (shared; DestroyCursor leaves them).
PLATFORM_WINDOW_API HCURSOR LoadCursor(int id);
PLATFORM_WINDOW_API HCURSOR SetCursor(HCURSOR cursor);  // answers the old one
PLATFORM_WINDOW_API HCURSOR GetCursor();
PLATFORM_WINDOW_API bool DestroyCursor(HCURSOR cursor);
// The IDC_ number of a cursor handle, 0 for none.
PLATFORM_WINDOW_API int cursorId(HCURSOR cursor);
// A module's cursor resource: one shared handle per resource, 0 when the module or the
// resource is missing or its picture is no DIB; module 0 gives the system cursors by IDC_.
PLATFORM_WINDOW_API HCURSOR LoadCursor(HINSTANCE module, int id);
// The hot spot of a module cursor; false for system cursors and handles that are not there.
PLATFORM_WINDOW_API bool cursorHotSpot(HCURSOR cursor, POINT* out);

// The pointer's screen position now, read without pumping (see host.h).
PLATFORM_WINDOW_API bool GetCursorPos(POINT* out);

// What a window's input method is told to offer, from a pen recogniser's alphabet: an
// alphabet of digits and punctuation without letters (0x400C) prefers numbers; any other
// (0x43FF, or -1 for none set) asks nothing. The hints are all it changes: no character is
// refused for them. False for a handle that is no window.
inline constexpr std::uint32_t IMH_NONE = 0;
inline constexpr std::uint32_t IMH_PREFER_NUMBERS = 0x8;
PLATFORM_WINDOW_API std::uint32_t InputHintsOfAlphabet(std::int32_t alphabet);
PLATFORM_WINDOW_API bool SetPenAlphabetHints(HWND window, std::int32_t alphabet);
// The hints the window's input method has now (IMH_ values); 0 for no window.
PLATFORM_WINDOW_API std::uint32_t GetInputMethodHints(HWND window);

// Input from a pen: the mouse messages made of tablet events carry this signature in their
// extra information (the bits of the mask; the low byte is free).
inline constexpr std::intptr_t PEN_MESSAGE_SIGNATURE = 0x50454E00;
inline constexpr std::intptr_t PEN_MESSAGE_SIGNATURE_MASK = static_cast<std::intptr_t>(0xFFFFFF00u);
// The extra information of the input message being delivered now; 0 outside input and for
// input of the mouse and the keyboard.
PLATFORM_WINDOW_API std::intptr_t GetMessageExtraInfo();
// Asked before each input message with extra information reaches its window; true keeps the
// message from it. The pen service installs one (an empty filter removes it).
using PenInputFilter = std::function<bool(HWND window, const Message& message, std::intptr_t extraInfo)>;
PLATFORM_WINDOW_API void SetPenInputFilter(PenInputFilter filter);

}  // namespace platform::win
