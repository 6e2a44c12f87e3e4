// The window half of the map view: the window handle, the view's own notifier, the scroll
// bars, the double-buffering requests and invalidation. The view derives from it.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "platform/win/window.h"

class ORBEL_API clsMapWindow {
public:
    using HWND = platform::win::HWND;
    // Scroll positions run from 0 to this.
    static constexpr std::int32_t SCROLL_RANGE = 32767;

    explicit clsMapWindow(HWND window = 0);
    // Destroys the window.
    virtual ~clsMapWindow();
    clsMapWindow(const clsMapWindow&) = delete;
    clsMapWindow& operator=(const clsMapWindow&) = delete;

    HWND GetWindow() const { return m_hWindow; }
    // Takes a window made elsewhere (the control, or a test's bare window) as this one's; it
    // is destroyed with this object.
    void SetWindow(HWND window) { m_hWindow = window; }

    // The view's own receivers (the control).
    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    bool NotifyReceivers(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }

    // Double-buffered while at least one request is raised.
    bool IsDoubleBuffered() const { return m_nDoubleBuffer >= 1; }
    void SetDoubleBuffer(bool on) { m_nDoubleBuffer += on ? 1 : -1; }

    // The client area in pixels (left 0, top 0), precision 0. Without a window the size that
    // SetClientSize gave stands in (0 x 0 until then).
    Rectangle GetClientRectWorld() const;
    // Negative sizes count as 0.
    void SetClientSize(std::int32_t width, std::int32_t height);

    // A view rectangle (y down: its origin is the left and bottom, its height runs up).
    void InvalidateRect(const Rectangle& rect, bool erase);
    void InvalidateAll(bool erase);
    void Scroll(std::int32_t dx, std::int32_t dy);
    void Update();

    // A shown bar takes the range 0 to SCROLL_RANGE and the position clamped to it; a bar not
    // shown gets the range 0 to 0, which hides it.
    void ShowScrollBars(bool horizontal, bool vertical) { m_bHScroll = horizontal; m_bVScroll = vertical; }
    void SetHScrollPos(std::int32_t position) { SetScrollPos(0, m_bHScroll, position); }
    void SetVScrollPos(std::int32_t position) { SetScrollPos(1, m_bVScroll, position); }
    std::int32_t GetHScrollPos() const;
    std::int32_t GetVScrollPos() const;

private:
    void SetScrollPos(int bar, bool shown, std::int32_t position);

    HWND m_hWindow = 0;
    std::int32_t m_nDoubleBuffer = 0;
    bool m_bHScroll = false;
    bool m_bVScroll = false;
    std::int32_t m_nClientWidth = 0;
    std::int32_t m_nClientHeight = 0;
    clsNotifier m_Notifier;
};
