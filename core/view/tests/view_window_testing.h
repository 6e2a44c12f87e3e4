// What the tests of the view's window share: one QApplication with the Qt loop host, a
// registered window class, bare platform windows and a loop drain.
#pragma once

#include <QApplication>

#include "core/view/COREVIEW.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace viewtest {

namespace win = platform::win;

inline constexpr const char* WINDOW_CLASS = "CoreViewTestWindow";

inline void QtApp() {
    static int argc = 1;
    static char name[] = "core_view_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        win::installQtLoopHost();
        win::RegisterClass({WINDOW_CLASS, 0, 0, 6 /* COLOR_WINDOW + 1 */});
        return made;
    }();
    (void)app;
}

// A visible bare window of the test class with both scroll bars.
inline win::HWND BareWindow(int width, int height) {
    QtApp();
    return win::CreateWindowEx(0, WINDOW_CLASS, win::WS_VISIBLE | win::WS_HSCROLL | win::WS_VSCROLL, 0, 0, width,
                               height);
}

inline void Drain() {
    for (int i = 0; i < 5; ++i) win::MessageLoop::pumpOnce();
}

// Shows a pixel a millimetre in a view 100 pixels high on a 100 dpi screen: view pixel
// (x, y) is then the map point At(x, y), x mm across and (100 - y) mm up.
inline void ShowAPixelAMillimetre(clsCoreView& view) {
    view.SetZoom(1000.0 / 254);
    view.MoveReferencePoint(clsDPoint(0, 100000), 1);
}
inline clsDPoint At(double x, double y) { return clsDPoint(x * 1000, (100 - y) * 1000); }
// A view point (pixels, no z).
inline clsDPoint Pixel(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 3); }

}  // namespace viewtest
