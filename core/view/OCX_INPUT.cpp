// The map control's input: its window messages, counted into taps, drawn as freehand ink,
// turned into the Mouse and key events, or forwarded to the core view. With the pen system a
// press of the pen hands the stroke to it; its pen events bring the ink back (Scribble) and
// the characters it recognised, as gestures or key presses.
#include "core/view/OCX.h"

#include <cstdlib>

#include "core/view/BUSY.h"
#include "core/view/COREVIEW.h"
#include "core/view/CORESTR.h"
#include "orbel/COMUTIL.h"
#include "platform/com/ole.h"
#include "platform/com/site.h"
#include "platform/gdi/dc.h"
#include "platform/win/keystate.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

// The tap timer's number on the control's window.
constexpr std::uintptr_t TAP_TIMER = 1;
// A select timeout of this value stands for the system's double-click time.
constexpr std::int16_t SELECT_TIMEOUT_SYSTEM = 32000;
// A Tap answered with this count asks for the cursor whose resource number is its X.
constexpr std::int16_t TAP_SHOW_CURSOR = 111;
// The pen modes of the core view: 0 no pen input, 1 ink only; above, recognition too.
constexpr std::int32_t PEN_MODE_NONE = 0;
constexpr std::int32_t PEN_MODE_INK = 1;

// The tap cursors' resource numbers in the engine's resources, in the table's order (hosts
// name them by these numbers).
constexpr std::int32_t TAP_CURSOR_RESOURCES[11] = {110, 105, 106, 108, 109, 120, 111, 104, 126, 128, 129};

std::int16_t MouseButton(std::uint32_t message) {
    switch (message) {
    case win::WM_RBUTTONDOWN: case win::WM_RBUTTONUP: return 2;
    case win::WM_MBUTTONDOWN: case win::WM_MBUTTONUP: return 4;
    default: return 1;
    }
}

bool IsLeftButton(std::uint32_t message) { return message == win::WM_LBUTTONDOWN || message == win::WM_LBUTTONUP; }

// The buttons down as of the message being handled: left 1, right 2, middle 4.
std::int16_t ButtonsDown() {
    std::int16_t buttons = 0;
    if (win::GetKeyState(win::VK_LBUTTON) < 0) buttons |= 1;
    if (win::GetKeyState(win::VK_RBUTTON) < 0) buttons |= 2;
    if (win::GetKeyState(win::VK_MBUTTON) < 0) buttons |= 4;
    return buttons;
}

win::POINT ToScreen(win::HWND window, std::int32_t x, std::int32_t y) {
    win::POINT p{x, y};
    win::ClientToScreen(window, &p);
    return p;
}

// One line of ink in the window's device context, shown at once (LineTo leaves out the last
// pixel, so a dot is a line to the pixel beside it).
void DrawInk(win::HWND window, gdi::Handle pen, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const win::HDC dc = win::GetDC(window);
    if (gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc)) {
        const gdi::Handle old = pen ? d->SelectObject(pen) : 0;
        d->MoveToEx(x0, y0);
        d->LineTo(x1, y1);
        if (old) d->SelectObject(old);
    }
    if (dc) win::ReleaseDC(window, dc);
}

}  // namespace

std::intptr_t clsViewControl::OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                              bool& handled) {
    handled = false;
    switch (message) {
    case win::WM_ERASEBKGND:
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
        return ForwardToView(message, wParam, lParam, handled);
    case win::WM_LBUTTONDOWN:
    case win::WM_MBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
        return OnButtonDown(message, wParam, lParam, handled);
    case win::WM_LBUTTONUP:
    case win::WM_MBUTTONUP:
    case win::WM_RBUTTONUP:
        return OnButtonUp(message, wParam, lParam, handled);
    case win::WM_MOUSEMOVE:
        return OnMove(wParam, lParam, handled);
    case win::WM_TIMER:
        return OnTimer(wParam, handled);
    case win::WM_KEYDOWN:
    case win::WM_CHAR:
    case win::WM_KEYUP:
        return OnKey(message, wParam, lParam, handled);
    case WM_PENEVENT:
        return OnPenEvent(wParam, lParam, handled);
    case win::WM_CREATE:
        // The engine loads before the GUI, whose pen devices the pen metric reads: a pen link
        // found off is decided again when a map window is made.
        if (!PenAvailable) InitPen();
        return 0;
    case win::WM_DESTROY:
        // The window's timers go with it, and the class cursor serves every map window:
        // nothing of a tap or of ink may outlive the window.
        RestoreTapCursor();
        m_nTapTimer = 0;
        m_nTapCount = 0;
        m_bButtonDown = false;
        m_pStrokeInk.reset();
        return 0;
    case WM_BUSY_TICK:
        ResetBusyTimer();
        handled = true;
        return 1;
    default:
        return 0;
    }
}

std::intptr_t clsViewControl::ForwardToView(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                            bool& handled) {
    if (!m_pCoreView) {
        handled = false;
        return 0;
    }
    handled = true;
    return m_pCoreView->WindowProc(message, wParam, lParam);
}

bool clsViewControl::ToContainer(std::int32_t x, std::int32_t y, float& cx, float& cy) const {
    com::IOleClientSite* site = clientSite();
    if (!site) return false;
    auto control = com::Ptr<com::IOleControlSite>::query(site, com::IID_IOleControlSite);
    if (!control) return false;
    com::POINTL himetric{com::pixels_to_himetric(x), com::pixels_to_himetric(y)};
    com::POINTF container{};
    if (FAILED(control->TransformCoords(&himetric, &container,
                                        com::XFORMCOORDS_POSITION | com::XFORMCOORDS_HIMETRICTOCONTAINER)))
        return false;
    cx = container.x;
    cy = container.y;
    return true;
}

void clsViewControl::KillTapTimer() {
    if (m_nTapTimer) win::KillTimer(window(), m_nTapTimer);
    m_nTapTimer = 0;
}

void clsViewControl::StartTapTimer() {
    if (m_nSelectTimeout == SELECT_TIMEOUT_SYSTEM) m_nSelectTimeout = static_cast<std::int16_t>(win::GetDoubleClickTime());
    const unsigned timeout = m_nSelectTimeout > 0 ? static_cast<unsigned>(m_nSelectTimeout) : 0u;
    m_nTapTimer = win::SetTimer(window(), TAP_TIMER, timeout);
}

void clsViewControl::FireMouseAt(MouseEvent event, std::int16_t button, std::int32_t x, std::int32_t y) {
    float cx = 0.0f, cy = 0.0f;
    if (!ToContainer(x, y, cx, cy)) return;
    std::int16_t shift = GetShiftState();
    switch (event) {
    case MouseEvent::down: FireMouseDown(button, shift, cx, cy); break;
    case MouseEvent::move: FireMouseMove(button, shift, cx, cy); break;
    case MouseEvent::up: FireMouseUp(button, shift, cx, cy); break;
    }
}

void clsViewControl::LoadTapCursors() {
    if (m_bCursorsLoaded) return;
    const auto engine = static_cast<win::HINSTANCE>(GetCoreResources());
    for (int i = 0; i < 11; ++i) m_Cursors[i] = {win::LoadCursor(engine, TAP_CURSOR_RESOURCES[i]), TAP_CURSOR_RESOURCES[i]};
    m_bCursorsLoaded = true;
}

void clsViewControl::ShowTapCursor(std::int16_t resource) {
    for (const CursorEntry& entry : m_Cursors) {
        if (entry.resource != resource || !entry.cursor) continue;
        const win::HWND hwnd = window();
        const auto oldClass = static_cast<win::HCURSOR>(
            win::SetClassLong(hwnd, win::GCL_HCURSOR, static_cast<std::intptr_t>(entry.cursor)));
        const win::HCURSOR old = win::SetCursor(entry.cursor);
        // A second tap cursor before the release keeps what the first one replaced.
        if (!m_hTapCursor) {
            m_hSavedClassCursor = oldClass;
            m_hSavedCursor = old;
        }
        m_hTapCursor = entry.cursor;
        m_hTapCursorWindow = hwnd;
        return;
    }
}

void clsViewControl::RestoreTapCursor() {
    if (!m_hTapCursor) return;
    win::SetClassLong(m_hTapCursorWindow, win::GCL_HCURSOR, static_cast<std::intptr_t>(m_hSavedClassCursor));
    win::SetCursor(m_hSavedCursor);
    m_hTapCursor = 0;
}

std::intptr_t clsViewControl::OnButtonDown(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                           bool& handled) {
    const win::HWND hwnd = window();
    win::SetFocus(hwnd);
    win::SetCapture(hwnd);
    const std::int16_t x = static_cast<std::int16_t>(win::GET_X_LPARAM(lParam));
    const std::int16_t y = static_cast<std::int16_t>(win::GET_Y_LPARAM(lParam));
    if (IsLeftButton(message)) {
        m_nPressX = x;
        m_nPressY = y;
        m_bButtonDown = true;
        if (m_pStrokeInk) {
            // A new stroke of the freehand ink under way.
            KillTapTimer();
            m_pStrokeInk->BeginStroke();
            DrawInk(hwnd, m_hInkPen, x, y, x + 1, y);
            const win::POINT s = ToScreen(hwnd, x, y);
            m_pStrokeInk->AddPoint(s.x, s.y);
            handled = true;
            return 0;
        }
        if (!m_nTapTimer && !m_bTapEventOff) {
            m_nTapCount = 0;
            StartTapTimer();
        }
        const std::intptr_t extraInfo = win::GetMessageExtraInfo();
        if (PenAvailable && PenLinkTable.IsPenEvent(message, extraInfo) && m_pCoreView &&
            m_pCoreView->GetPenMode() != PEN_MODE_NONE) {
            // The pen system's own input suspends the busy watcher while it runs.
            SuspendBusy();
            m_bInPenInput = false;
            const int taken = PenLinkTable.DoDefaultPenInput(hwnd, static_cast<std::uint32_t>(extraInfo));
            if (!m_bInPenInput) ResumeBusy();
            m_bInPenInput = true;
            if (taken == 0) {
                // The stroke is the pen system's: it comes back as pen events.
                KillTapTimer();
                m_nTapCount = -1;
                handled = true;
                return 1;
            }
        }
    }
    FireMouseAt(MouseEvent::down, MouseButton(message), x, y);
    bool viewHandled = false;
    ForwardToView(message, wParam, lParam, viewHandled);
    handled = false;
    return 0;
}

std::intptr_t clsViewControl::OnButtonUp(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                         bool& handled) {
    const win::HWND hwnd = window();
    if (win::GetCapture() == hwnd) win::ReleaseCapture();
    RestoreTapCursor();
    if (m_pStrokeInk) {
        // The timer ends the ink unless another stroke begins first.
        StartTapTimer();
        if (IsLeftButton(message)) m_bButtonDown = false;
        handled = true;
        return 0;
    }
    if (IsLeftButton(message)) {
        if (m_bButtonDown) ++m_nTapCount;
        m_bButtonDown = false;
    }
    bool viewHandled = false;
    ForwardToView(message, wParam, lParam, viewHandled);
    FireMouseAt(MouseEvent::up, MouseButton(message), win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam));
    handled = false;
    return 0;
}

std::intptr_t clsViewControl::OnMove(std::uintptr_t wParam, std::intptr_t lParam, bool& handled) {
    const win::HWND hwnd = window();
    const std::int16_t x = static_cast<std::int16_t>(win::GET_X_LPARAM(lParam));
    const std::int16_t y = static_cast<std::int16_t>(win::GET_Y_LPARAM(lParam));
    if (m_pStrokeInk) {
        if (m_bButtonDown) {
            DrawInk(hwnd, m_hInkPen, m_nPressX, m_nPressY, x, y);
            m_nPressX = x;
            m_nPressY = y;
            const win::POINT s = ToScreen(hwnd, x, y);
            m_pStrokeInk->AddPoint(s.x, s.y);
        }
        handled = true;
        return 0;
    }
    const bool leaving = m_bTapEventOff || std::abs(x - m_nPressX) > win::GetSystemMetrics(win::SM_CXDOUBLECLK) ||
                         std::abs(y - m_nPressY) > win::GetSystemMetrics(win::SM_CYDOUBLECLK);
    if (leaving) {
        if (m_nTapCount < 1 && m_bButtonDown && m_pCoreView && m_pCoreView->GetPenMode() != 0) {
            // A drag from a fresh press draws freehand ink.
            KillTapTimer();
            DrawInk(hwnd, m_hInkPen, m_nPressX, m_nPressY, x, y);
            m_pStrokeInk = std::make_unique<clsStrokeInk>();
            m_pStrokeInk->BeginStroke();
            const win::POINT from = ToScreen(hwnd, m_nPressX, m_nPressY);
            const win::POINT to = ToScreen(hwnd, x, y);
            m_pStrokeInk->AddPoint(from.x, from.y);
            m_pStrokeInk->AddPoint(to.x, to.y);
            m_nPressX = x;
            m_nPressY = y;
            handled = true;
            return 0;
        }
        if (m_nTapCount >= 1) {
            // The pending tap goes at once.
            win::SendMessage(hwnd, win::WM_TIMER, TAP_TIMER, 0);
            KillTapTimer();
            m_bButtonDown = false;
        }
    }
    FireMouseAt(MouseEvent::move, ButtonsDown(), x, y);
    bool viewHandled = false;
    ForwardToView(win::WM_MOUSEMOVE, wParam, lParam, viewHandled);
    handled = false;
    return 0;
}

std::intptr_t clsViewControl::OnTimer(std::uintptr_t id, bool& handled) {
    if (id != TAP_TIMER) {
        handled = false;
        return 0;
    }
    const win::HWND hwnd = window();
    handled = true;
    if (m_pStrokeInk) {
        KillTapTimer();
        FireScribble(m_pStrokeInk.get());
        if (m_pStrokeInk) {
            // The ink's points are on the screen; the window's rectangle is in its client
            // area.
            const clsLRect bounds = m_pStrokeInk->GetBounds();
            win::POINT topLeft{bounds.Left(), bounds.Top()};
            win::POINT bottomRight{bounds.Right(), bounds.Bottom()};
            win::ScreenToClient(hwnd, &topLeft);
            win::ScreenToClient(hwnd, &bottomRight);
            const win::RECT area{topLeft.x - m_nInkPenWidth, topLeft.y - m_nInkPenWidth, bottomRight.x + m_nInkPenWidth,
                                 bottomRight.y + m_nInkPenWidth};
            win::InvalidateRect(hwnd, &area, true);
            m_pStrokeInk.reset();
        }
        return 0;
    }
    com::VARIANT_BOOL hold = win::GetAsyncKeyState(win::VK_LBUTTON) < 0 ? com::VARIANT_TRUE : com::VARIANT_FALSE;
    std::int16_t count = m_nTapCount;
    m_nTapCount = hold ? -1 : 0;
    KillTapTimer();
    m_bButtonDown = false;
    std::int16_t x = m_nPressX, y = m_nPressY;
    if (!m_bTapEventOff) FireTap(count, hold, x, y);
    LoadTapCursors();
    if (count == TAP_SHOW_CURSOR) ShowTapCursor(x);
    return 0;
}

std::intptr_t clsViewControl::OnKey(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, bool& handled) {
    m_nGestureX = -1;
    m_nGestureY = -1;
    std::int16_t key = static_cast<std::int16_t>(wParam & 0xFFFF);
    if (message == win::WM_CHAR) {
        FireKeyPress(key);
    } else {
        std::int16_t shift = GetShiftState();
        if (message == win::WM_KEYDOWN) FireKeyDown(key, shift);
        else FireKeyUp(key, shift);
    }
    // The view sees the message as it came, whatever the host made of the key.
    bool viewHandled = false;
    ForwardToView(message, wParam, lParam, viewHandled);
    handled = true;
    return 0;
}

std::intptr_t clsViewControl::OnPenEvent(std::uintptr_t code, std::intptr_t lParam, bool& handled) {
    handled = false;
    // Pen events come only from the pen system, and only a control with a view takes them.
    if (!m_pCoreView || !PenAvailable) return 0;
    const auto context = static_cast<HRC>(lParam);
    const std::int32_t mode = m_pCoreView->GetPenMode();
    if (code == PE_ENDDATA) {
        const win::HWND hwnd = window();
        if (win::GetCapture() == hwnd || m_bButtonDown) {
            win::ReleaseCapture();
            m_bButtonDown = false;
        }
        m_pPenInk->SetPenData(PenLinkTable.CreatePenDataHRC(context));
        if (mode != PEN_MODE_INK) return 0;
        FireScribble(m_pPenInk.get());
        handled = true;
        return 0;
    }
    if (code != PE_RESULT) return 0;
    handled = true;
    if (mode == PEN_MODE_NONE || mode == PEN_MODE_INK) return 0;
    HRCRESULT result = 0;
    if (PenLinkTable.GetResultsHRC(context, 0, &result, 1) != 1) return 0;
    const win::POINT centre = PenInkCentre();
    SYV symbol = 0;
    for (std::uint32_t i = 0; PenLinkTable.GetSymbolsHRCRESULT(result, i, &symbol, 1) == 1; ++i) {
        PenPoint spot;
        if (PenLinkTable.GetHotspotsHRCRESULT(result, i, &spot, 1) == 1) {
            m_nGestureX = spot.x;
            m_nGestureY = spot.y;
        } else {
            m_nGestureX = centre.x;
            m_nGestureY = centre.y;
        }
        char character = 0;
        int converted = 0;
        if (!PenLinkTable.SymbolToCharacter(&symbol, 1, &character, &converted)) continue;
        std::int16_t gesture = 0;
        switch (character) {
        case '+': case 'T': case 't': gesture = 1; break;
        case '-': gesture = 2; break;
        case '0': case 'O': case 'o': gesture = 3; break;
        case 'V': case 'v': {
            gesture = 4;
            const win::POINT press = ToScreen(window(), m_nPressX, m_nPressY);
            m_nGestureX = press.x;
            m_nGestureY = press.y;
            break;
        }
        default: {
            std::int16_t keyAscii = static_cast<unsigned char>(character);
            FireKeyPress(keyAscii);
            break;
        }
        }
        if (!gesture) continue;
        std::int16_t x = static_cast<std::int16_t>(m_nGestureX), y = static_cast<std::int16_t>(m_nGestureY);
        FireGesture(gesture, x, y);
    }
    PenLinkTable.DestroyHRCRESULT(result);
    return 0;
}

win::POINT clsViewControl::PenInkCentre() const {
    // Ink without points has no centre: the gesture position then says there is none.
    std::int64_t sumX = 0, sumY = 0, count = 0;
    clsLPoint p;
    for (std::int32_t s = 0; s < m_pPenInk->GetStrokeCount(); ++s) {
        for (std::int32_t i = 0; m_pPenInk->GetPoint(s, i, &p); ++i) {
            sumX += p.x;
            sumY += p.y;
            ++count;
        }
    }
    if (count == 0) return {-1, -1};
    win::POINT centre{static_cast<std::int32_t>(sumX / count), static_cast<std::int32_t>(sumY / count)};
    win::ScreenToClient(window(), &centre);
    return centre;
}
