#include "core/view/MAPWIN.h"

#include <algorithm>

#include "platform/window/window.h"

namespace win = platform::win;

clsMapWindow::clsMapWindow(HWND window) : m_hWindow(window) {}

clsMapWindow::~clsMapWindow() {
    if (m_hWindow) win::DestroyWindow(m_hWindow);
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
