#include "core/view/MAPWIN.h"

#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/window/widget.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

clsMapWindow::clsMapWindow(HWND window) : m_hWindow(window) {}

clsMapWindow::~clsMapWindow() {
    if (m_hOffscreen) gdi::DeleteObject(m_hOffscreen);
    if (!m_hWindow) return;
    // The window's messages must not reach a half-destroyed view.
    if (win::Window* w = win::Window::fromHandle(m_hWindow)) w->setHandler({});
    win::DestroyWindow(m_hWindow);
}

Rectangle clsMapWindow::GetClientRectWorld() const {
    win::RECT r;
    if (m_hWindow && win::GetClientRect(m_hWindow, &r))
        return Rectangle(clsDPoint(r.left, r.top, UNASSIGNED_DOUBLE, 0), r.right - r.left, r.bottom - r.top);
    return Rectangle(clsDPoint(0, 0, UNASSIGNED_DOUBLE, 0), m_nClientWidth, m_nClientHeight);
}

void clsMapWindow::SetClientSize(std::int32_t width, std::int32_t height) {
    m_nClientWidth = std::max(width, 0);
    m_nClientHeight = std::max(height, 0);
}

void clsMapWindow::InvalidateRect(const Rectangle& rect, bool erase) {
    if (!m_hWindow) return;
    win::InvalidateRect(m_hWindow, rect.MinX(), rect.MinY() + rect.Height(), rect.MinX() + rect.Width(), rect.MinY(),
                        erase);
}

void clsMapWindow::InvalidateAll(bool erase) {
    if (m_hWindow) win::InvalidateRect(m_hWindow, nullptr, erase);
}

void clsMapWindow::Scroll(std::int32_t dx, std::int32_t dy) {
    if (m_hWindow) win::ScrollWindow(m_hWindow, dx, dy);
}

void clsMapWindow::Update() {
    if (m_hWindow) win::UpdateWindow(m_hWindow);
}

void clsMapWindow::SetScrollPos(int bar, bool shown, std::int32_t position) {
    if (!m_hWindow) return;
    if (!shown) {
        win::SetScrollRange(m_hWindow, bar, 0, 0, true);
        return;
    }
    win::SetScrollRange(m_hWindow, bar, 0, SCROLL_RANGE, false);
    win::SetScrollPos(m_hWindow, bar, std::clamp(position, 0, SCROLL_RANGE), true);
}

std::int32_t clsMapWindow::GetHScrollPos() const { return m_hWindow ? win::GetScrollPos(m_hWindow, win::SB_HORZ) : 0; }
std::int32_t clsMapWindow::GetVScrollPos() const { return m_hWindow ? win::GetScrollPos(m_hWindow, win::SB_VERT) : 0; }

// ---- Messages ----

namespace {

std::int32_t LowWord(std::uintptr_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }
std::int32_t HighWord(std::uintptr_t v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }
clsDPoint PointOf(std::intptr_t lParam) {
    const auto v = static_cast<std::uintptr_t>(lParam);
    return clsDPoint(LowWord(v), HighWord(v), UNASSIGNED_DOUBLE, 0);
}

bool IsMapWindowMessage(std::uint32_t id) {
    switch (id) {
    case win::WM_PAINT: case win::WM_SIZE: case win::WM_ERASEBKGND: case win::WM_HSCROLL: case win::WM_VSCROLL:
    case win::WM_MOUSEMOVE: case win::WM_LBUTTONDOWN: case win::WM_LBUTTONUP:
        return true;
    default:
        return false;
    }
}

}  // namespace

void clsMapWindow::SetWindow(HWND window) {
    if (win::Window* w = win::Window::fromHandle(m_hWindow)) w->setHandler({});
    m_hWindow = window;
    if (win::Window* w = win::Window::fromHandle(window))
        w->setHandler([this](HWND, const win::Message& m, bool& handled) -> std::intptr_t {
            handled = IsMapWindowMessage(m.id);
            return handled ? WindowProc(m.id, m.wParam, m.lParam) : 0;
        });
}

std::intptr_t clsMapWindow::WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case win::WM_PAINT:
        OnPaint();
        break;
    case win::WM_SIZE: {
        const auto v = static_cast<std::uintptr_t>(lParam);
        OnSize(clsDSize(LowWord(v), HighWord(v)));
        break;
    }
    case win::WM_ERASEBKGND:
        if (IsDoubleBuffered() || m_hOffscreen) return 0;
        return win::DefWindowProc(m_hWindow, message, wParam, lParam);
    case win::WM_HSCROLL:
        OnHScroll(LowWord(wParam), HighWord(wParam));
        break;
    case win::WM_VSCROLL:
        OnVScroll(LowWord(wParam), HighWord(wParam));
        break;
    case win::WM_MOUSEMOVE:
        OnMouseMove(PointOf(lParam));
        break;
    case win::WM_LBUTTONDOWN:
        OnLButtonDown(PointOf(lParam));
        break;
    case win::WM_LBUTTONUP:
        OnLButtonUp(PointOf(lParam));
        break;
    default:
        break;
    }
    return 0;
}

void clsMapWindow::OnPaint() {
    win::PAINTSTRUCT ps;
    const win::HDC dc = win::BeginPaint(m_hWindow, &ps);
    if (!dc) return;
    {
        // Gone before EndPaint: a double-buffered picture is copied to the paint context then.
        clsPaintSurface surface(this, dc, {ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom},
                                false);
    }
    win::EndPaint(m_hWindow, &ps);
}

// ---- Off-screen copy, background, capture ----

void clsMapWindow::ResetOffscreen(bool create) {
    if (m_hOffscreen) {
        gdi::DeleteObject(m_hOffscreen);
        m_hOffscreen = 0;
    }
    if (!create || !m_hWindow) return;
    win::RECT client;
    win::GetClientRect(m_hWindow, &client);
    const win::HDC windowDC = win::GetDC(m_hWindow);
    gdi::DeviceContext* source = gdi::DeviceContext::fromHandle(windowDC);
    if (source) {
        m_hOffscreen = gdi::CreateCompatibleBitmap(source, client.right, client.bottom);
        std::unique_ptr<gdi::DeviceContext> memory = gdi::DeviceContext::memory(source);
        const gdi::Handle old = memory->SelectObject(m_hOffscreen);
        memory->BitBlt(0, 0, client.right, client.bottom, source, 0, 0, gdi::SRCCOPY);
        memory->SelectObject(old);
    }
    win::ReleaseDC(m_hWindow, windowDC);
}

std::intptr_t clsMapWindow::GetClassBackgroundBrush() const {
    return m_hWindow ? win::GetClassLong(m_hWindow, win::GCL_HBRBACKGROUND) : 0;
}

void clsMapWindow::SetBackgroundColour(std::uint32_t colour) {
    if (!m_hWindow) return;
    const std::intptr_t old = win::SetClassLong(m_hWindow, win::GCL_HBRBACKGROUND, gdi::CreateSolidBrush(colour));
    if (old) gdi::DeleteObject(old);
}

void clsMapWindow::ReleaseCapture() {
    if (m_hWindow && win::GetCapture() == m_hWindow) win::ReleaseCapture();
}

// ---- Paint surface ----

clsPaintSurface::clsPaintSurface(clsMapWindow* window, std::intptr_t paintDC, const clsPaintRect& rect, bool erase)
    : m_pWindow(window), m_hPaintDC(paintDC), m_Rect(rect) {
    Attach(paintDC);
    gdi::DeviceContext* paint = gdi::DeviceContext::fromHandle(paintDC);
    const std::intptr_t brush = window->GetClassBackgroundBrush();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (paint && window->IsDoubleBuffered()) {
        gdi::DeviceContext* memory = gdi::DeviceContext::memory(paint).release();
        m_hMemoryDC = memory->handle();
        m_hBitmap = gdi::CreateCompatibleBitmap(paint, width, height);
        m_hOldBitmap = memory->SelectObject(m_hBitmap);
        memory->FillRect(gdi::RectL{0, 0, width, height}, brush);
        memory->SetWindowOrgEx(rect.left, rect.top);
        Attach(m_hMemoryDC);
    }
    gdi::DeviceContext* target = gdi::DeviceContext::fromHandle(GetDC());
    if (!erase || !target) return;
    const gdi::RectL area{rect.left, rect.top, rect.right, rect.bottom};
    if (window->GetOffscreen()) {
        std::unique_ptr<gdi::DeviceContext> copy = gdi::DeviceContext::memory(target);
        const gdi::Handle old = copy->SelectObject(window->GetOffscreen());
        target->BitBlt(rect.left, rect.top, width, height, copy.get(), rect.left, rect.top, gdi::SRCCOPY);
        copy->SelectObject(old);
    } else {
        target->FillRect(area, brush);
    }
}

clsPaintSurface::~clsPaintSurface() {
    if (!m_hMemoryDC) return;
    Detach();
    gdi::DeviceContext* memory = gdi::DeviceContext::fromHandle(m_hMemoryDC);
    gdi::DeviceContext* paint = gdi::DeviceContext::fromHandle(m_hPaintDC);
    memory->SetWindowOrgEx(0, 0);
    if (paint)
        paint->BitBlt(m_Rect.left, m_Rect.top, m_Rect.right - m_Rect.left, m_Rect.bottom - m_Rect.top, memory, 0, 0,
                      gdi::SRCCOPY);
    memory->SelectObject(m_hOldBitmap);
    gdi::DeleteObject(m_hBitmap);
    delete memory;
    Attach(m_hPaintDC);
}

void clsPaintSurface::GetClipRect(Rectangle* rect) const {
    if (!m_hMemoryDC) {
        clsGdiSurface::GetClipRect(rect);
        return;
    }
    gdi::RectL box;
    if (gdi::DeviceContext* paint = gdi::DeviceContext::fromHandle(m_hPaintDC)) paint->GetClipBox(&box);
    *rect = Rectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
}
