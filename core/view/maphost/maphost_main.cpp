// The minimal map host: `maphost [--screenshot <file>] [<sample folder>]`. With a screenshot
// file it writes the window's picture there after the first complete paint, prints the
// file's path and ends; otherwise it runs until its window is closed, clicks tapping the
// map and J or Enter joining the taps into a line (a refusal shown in a message box).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/view/maphost/MAPHOST.h"
#include "platform/sys/sys.h"
#include "platform/ui/qt_prompter.h"
#include "platform/window/application.h"

int main(int argc, char** argv) {
    std::filesystem::path sample = ORBEL_SAMPLE_FOLDER;
    std::filesystem::path screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = platform::sys::absolutePath(argv[++i]);
        } else if (argv[i][0] != '-') {
            sample = platform::sys::absolutePath(argv[i]);
        } else {
            std::fprintf(stderr, "usage: maphost [--screenshot <file>] [<sample folder>]\n");
            return 2;
        }
    }
    platform::win::startGuiApplication(argc, argv);
    int code = 0;
    {
        maphost::clsMapHost host;
        std::string error;
        if (!host.Start(sample, &error)) {
            std::fprintf(stderr, "maphost: %s\n", error.c_str());
            return 1;
        }
        if (!screenshot.empty()) {
            host.WaitForPaint();
            if (!platform::win::saveWindowPicture(host.Window(), screenshot, &error)) {
                std::fprintf(stderr, "maphost: %s\n", error.c_str());
                return 1;
            }
            std::printf("%s\n", screenshot.string().c_str());
        } else {
            platform::ui::installPrompter(std::make_unique<platform::ui::QtPrompter>());
            code = platform::win::runGuiApplication();
            platform::ui::installPrompter(nullptr);
        }
    }
    return code;
}
