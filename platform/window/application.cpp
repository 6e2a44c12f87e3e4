#include "platform/window/application.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QString>

#include "platform/window/host.h"
#include "platform/window/widget.h"

namespace platform::win {

void startGuiApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    new QApplication(argc, argv);
    installQtLoopHost();
}

int runGuiApplication() { return QApplication::exec(); }

void quitGuiApplication(int code) { QCoreApplication::exit(code); }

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
