/*
 * Starts, runs and ends the Qt event loop, and turns a settled window into a PNG.
 * startGuiApplication has to come first, because the loop needs the application and host it sets
 * up. waitForPaint pumps messages itself, so it works without runGuiApplication.
 */
#include "platform/window/application.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QString>

#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace platform::win {

void startGuiApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    new QApplication(argc, argv);
    installQtLoopHost();
}

int runGuiApplication() { return QApplication::exec(); }

void quitGuiApplication(int code) { QCoreApplication::exit(code); }

namespace {

bool anythingToPaint(HWND window) {
    RECT r{};
    if (GetUpdateRect(window, &r, false)) return true;
    // An update region belongs to one window, so the children are searched too, at every depth,
    // until one has something to paint.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (anythingToPaint(child)) return true;
    return false;
}

}  // namespace

void waitForPaint(HWND window) {
    // Only consecutive idle turns count: idle, idle, busy, idle, idle, idle gives 1, 2, 0, 1, 2, 3
    // and ends.
    for (int quiet = 0; quiet < 3;) {
        const bool ran = MessageLoop::pumpOnce();
        quiet = (!ran && !(window && anythingToPaint(window))) ? quiet + 1 : 0;
    }
}

bool saveWindowPicture(HWND topLevel, const std::filesystem::path& file, std::string* error) {
    Window* window = Window::fromHandle(topLevel);
    if (!window) {
        if (error) *error = "not a window of this process";
        return false;
    }
    const QImage picture = window->grab().toImage();
    if (picture.isNull() || !picture.save(QString::fromStdString(file.string()), "PNG")) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace platform::win
