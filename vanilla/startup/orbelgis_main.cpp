// The main program: `orbelgis [--screenshot <file>]`. Start-up (Main) logs in, reads the
// program folder's ORBELGIS.INI and shows the main window on its document; the program then
// runs until the main window is closed. With a screenshot file it writes the main window's
// picture there after its first complete paint, prints the file's path and ends.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"
#include "platform/sys/sys.h"
#include "platform/ui/qt_prompter.h"
#include "platform/vb/error.h"
#include "platform/win/timers.h"
#include "platform/window/application.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/TREVAST_MODULE.h"

// The engine's own registration entry point: the engine runs in the program's process.
extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

// How often the loop looks whether the main window is still loaded.
constexpr unsigned kEndCheckMs = 250;

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = platform::sys::absolutePath(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: orbelgis [--screenshot <file>]\n");
            return 2;
        }
    }
    platform::win::startGuiApplication(argc, argv);
    platform::ui::installPrompter(std::make_unique<platform::ui::QtPrompter>());
    platform::com::CoInitialize(nullptr);
    if (FAILED(OrbelRegisterEngine())) {
        std::fprintf(stderr, "orbelgis: cannot register the map engine\n");
        return 1;
    }
    // Libraries beside the program that register themselves; without one only what it serves
    // is missing: the layer dialog, or the lists and combos of the program's dialogs.
    const auto registerBeside = [](const char* file, const char* what) {
        std::string missing;
        auto* library = platform::com::ModuleLoader::load(file, &missing);
        const auto entry =
            library ? library->function<platform::com::DllRegisterServerFunction>("DllRegisterServer") : nullptr;
        if (!entry || FAILED(entry()))
            std::fprintf(stderr, "orbelgis: %s is not registered: %s\n", what,
                         missing.empty() ? "its registration failed" : missing.c_str());
    };
    registerBeside("layerpanel.so", "the layer dialog's library");
    registerBeside("formwidgets.so", "the form controls' library");
    registerBeside("options.so", "the Options extension");
    registerBeside("placefinder.so", "the Gazetteer extension");
    registerBeside("tablebrowse.so", "the Tablebrowse extension");
    try {
        TREVAST_MODULE::Main();
    } catch (const platform::vb::VbError& e) {
        // The platform's standard report; it ends the program.
        platform::forms::reportUncaught(e);
    }
    auto* main = dynamic_cast<frmTrevast*>(TREVAST_MODULE::CurrentMainForm);
    // Start-up said why it left no window.
    if (!main || !main->loaded()) return 0;
    if (!screenshot.empty()) {
        main->WaitForPaint();
        std::string error;
        if (!main->SavePicture(screenshot, &error)) {
            std::fprintf(stderr, "orbelgis: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", screenshot.string().c_str());
        std::fflush(stdout);
        // A clean end, as when the user closes the window: the next start is no safe-mode start.
        // The run changed nothing the user made, so its close asks nothing.
        frmTrevast::ViewReady = false;
        main->Unload();
        return 0;
    }
    // The main window's unload ends the program (the windows it owned go with the process).
    platform::win::startThreadTimer(kEndCheckMs, [main](std::uintptr_t) {
        if (!main->loaded()) platform::win::quitGuiApplication(0);
    });
    return platform::win::runGuiApplication();
}
