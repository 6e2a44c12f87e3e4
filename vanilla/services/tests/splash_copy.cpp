// A copy of the program as far as its splash window: started by the splash tests to be the
// running copy or the second one. Arguments: the mode and a log file.
//   hold   loads the splash, logs "started", and runs until the log file's ".stop" file
//          appears (or a minute has passed)
//   start  loads the splash and logs "started" when it was not refused
// Every message box is logged as "message|<style>|<text>" and answered OK; the program's end
// is logged as "ended" before the process ends.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>

#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

std::string logPath;

void logLine(const std::string& line) {
    std::ofstream out(logPath, std::ios::app);
    out << line << "\n";
}

class LoggingPrompter final : public platform::ui::Prompter {
public:
    int messageBox(const platform::ui::MessageBoxRequest& request) override {
        logLine("message|" + std::to_string(request.style()) + "|" + request.text);
        return platform::ui::IDOK;
    }
    void beep() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    logPath = argv[2];
    QApplication app(argc, argv);
    std::string home = platform::sys::dataFolder().string();
    if (home.empty() || home.back() != '/') home += '/';
    TREVAST_MODULE::HomeDir = home;
    TREVAST_MODULE::MainIniPath = home + "ORBELGIS.INI";
    platform::ui::installPrompter(std::make_unique<LoggingPrompter>());
    TREVAST_MODULE::SetEndProgramHook([] { logLine("ended"); });
    frmSplash& splash = platform::forms::ThisModule().instance<frmSplash>();
    splash.Load();
    logLine("started");
    if (mode == "hold") {
        const std::filesystem::path stop = logPath + ".stop";
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(stop) && std::chrono::steady_clock::now() < until) {
            platform::forms::doEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    splash.Unload();
    return 0;
}
