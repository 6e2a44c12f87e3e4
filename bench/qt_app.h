// The one QGuiApplication a bench needs for Qt's fonts, offscreen unless the environment
// names a platform.
#pragma once

#include <QGuiApplication>

inline QGuiApplication& BenchGuiApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}
