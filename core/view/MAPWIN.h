// The window half of the map view: the window handle and its messages as virtual calls, the
// view's own notifier, the scroll bars, the off-screen copy, the double-buffering requests
// and invalidation; and the paint surface, which draws one paint into a memory bitmap when
// the window is double-buffered. The view derives from the window base.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/view/SURFACE.h"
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
    // Takes a window made elsewhere (the control, or a test's bare window) as this one's:
    // its messages come to WindowProc, and it is destroyed with this object.
    void SetWindow(HWND window);

    // The messages a map view needs, as the handlers below; every one answers 0 but the
    // erasing of the background, which is skipped (0) while double-buffered or with an
    // off-screen copy and otherwise the default's.
    virtual std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // One paint through a paint surface over the update rectangle, without erasing.
    virtual void OnPaint();
    virtual void OnHScroll(std::int32_t code, std::int32_t position) { (void)code, (void)position; }
    virtual void OnVScroll(std::int32_t code, std::int32_t position) { (void)code, (void)position; }
    // Sizes and points in client pixels (points: precision 0).
    virtual void OnSize(const clsDSize& size) { (void)size; }
    virtual void OnLButtonDown(const clsDPoint& point) { (void)point; }
    virtual void OnLButtonUp(const clsDPoint& point) { (void)point; }
    virtual void OnMouseMove(const clsDPoint& point) { (void)point; }

    // Drops the off-screen copy; with create, copies the window's client area into a new one.
    void ResetOffscreen(bool create);
    std::intptr_t GetOffscreen() const { return m_hOffscreen; }
    // The window class's background brush; a new solid brush of the colour replaces it (the
    // old one is deleted).
    std::intptr_t GetClassBackgroundBrush() const;
    void SetBackgroundColour(std::uint32_t colour);
    // Only when this window has the capture.
    void ReleaseCapture();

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
    std::intptr_t m_hOffscreen = 0;
    std::int32_t m_nClientWidth = 0;
    std::int32_t m_nClientHeight = 0;
    clsNotifier m_Notifier;
};

// A paint rectangle in client pixels (right and bottom outside).
struct clsPaintRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The surface of one paint of a map window over the paint device context. Double-buffered,
// it draws into a memory bitmap of the paint rectangle (in window coordinates, filled with
// the class brush first) that goes to the paint context when the surface is destroyed, so it
// must go before EndPaint. Erasing copies the rectangle from the off-screen copy, or fills
// it with the class brush.
class ORBEL_API clsPaintSurface : public clsGdiSurface {
public:
    clsPaintSurface(clsMapWindow* window, std::intptr_t paintDC, const clsPaintRect& rect, bool erase);
    ~clsPaintSurface() override;
    // The paint context's clip box when double-buffered, otherwise the surface's own.
    void GetClipRect(Rectangle* rect) const override;

private:
    clsMapWindow* m_pWindow;
    std::intptr_t m_hPaintDC;
    std::intptr_t m_hBitmap = 0;
    std::intptr_t m_hOldBitmap = 0;
    clsPaintRect m_Rect;
    std::intptr_t m_hMemoryDC = 0;
};
