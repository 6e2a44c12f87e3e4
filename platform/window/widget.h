// The widget of a platform window: a QWidget whose client pixels live in a retained QImage.
// Code that subclasses windows or reads their pictures includes this header; the calls on
// window handles are in window.h, which keeps Qt out of the headers that only use handles.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include "platform/gdi/objects.h"
#include "platform/window/window.h"

namespace platform::win {

class PLATFORM_WINDOW_API Window : public QWidget {
public:
    using Handler = WindowHandler;

    Window();
    // Destroys the window if it is still live; a subclass destroys it first (DestroyWindow)
    // so that its own handlers see WM_DESTROY.
    ~Window() override;

    // CreateWindowEx: the class must be registered. A child (WS_CHILD) is placed in the
    // parent's client area; a top-level window may have an owner. WM_CREATE goes to the
    // procedure (an answer of -1 refuses: the window is destroyed and false returned),
    // then WM_SIZE; the whole client area starts invalid and erased.
    bool createWindow(std::string_view className, std::uint32_t style, std::uint32_t exStyle, int x, int y,
                int width, int height, HWND parent = 0, HWND owner = 0);
    HWND handle() const { return handle_; }
    static Window* fromHandle(HWND window);

    void setHandler(Handler h) { handler_ = std::move(h); }

    // The procedure: the handler when set, else unhandled. Unhandled messages go to
    // defaultProc.
    virtual std::intptr_t windowProc(const Message& m, bool& handled);
    std::intptr_t defaultProc(const Message& m);

    // The retained client image and the surface window device contexts draw on.
    const QImage& clientImage() const;
    std::shared_ptr<gdi::BitmapObject> surface() const { return surface_; }

    struct Private;
    Private& d() { return *d_; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend struct Private;
    HWND handle_ = 0;
    Handler handler_;
    std::shared_ptr<gdi::BitmapObject> surface_;
    std::unique_ptr<Private> d_;
};

}  // namespace platform::win
