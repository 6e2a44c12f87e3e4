// The small plot host: `plothost [--screenshot <file>]`. With a screenshot file it writes
// the window's picture there after the first complete paint, prints the file's path and
// ends; otherwise it runs until its window is closed.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "pagecomposer/plothost/PLOTHOST.h"
#include "platform/sys/sys.h"
#include "platform/window/application.h"

int main(int argc, char** argv) {
    std::filesystem::path screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = platform::sys::absolutePath(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: plothost [--screenshot <file>]\n");
            return 2;
        }
    }
    platform::win::startGuiApplication(argc, argv);
    int code = 0;
    {
        plothost::clsPlotHost host;
        std::string error;
        if (!host.Start(PLOTHOST_MODULE, &error)) {
            std::fprintf(stderr, "plothost: %s\n", error.c_str());
            return 1;
        }
        if (!screenshot.empty()) {
            host.WaitForPaint();
            if (!platform::win::saveWindowPicture(host.Window(), screenshot, &error)) {
                std::fprintf(stderr, "plothost: %s\n", error.c_str());
                return 1;
            }
            std::printf("%s\n", screenshot.string().c_str());
        } else {
            code = platform::win::runGuiApplication();
        }
    }
    return code;
}
