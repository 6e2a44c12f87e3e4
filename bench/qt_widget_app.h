// The one QApplication a bench of widgets needs, offscreen unless the environment names a
// platform.
#pragma once

#include <QApplication>

inline QApplication& BenchWidgetApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}
