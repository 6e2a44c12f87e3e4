// A stand-in for the data-source registration program in the connections dialog's tests.
// Started as the dialog starts it: its path, the notify, refresh and shutdown handles and the
// folder of ORBELGIS.INI. It greets the dialog, then runs the steps of dsenrol_stub.txt in
// that folder, one a line, and logs what it saw to dsenrol_stub.log there:
//   ask NAME      asks whether NAME is connected and logs "answer NAME=<signal text>"
//   refresh       tells the dialog the registry changed
//   greetwith N   greets again, leaving N (not its own button) as its handle
//   wait          runs until its own shutdown button is pressed (which closes it)
//   close         says it is closing
//   hang          runs until it is killed
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ini/ini.h"
#include "platform/win/loop.h"
#include "platform/win/window.h"

using namespace platform::win;

namespace {

constexpr std::uint32_t kLeftButtonDown = 513;
bool shutdownPressed = false;
HWND dialogShutdown = 0;
void log(const std::string& line);

// Pressing its shutdown button closes the program, which says so to the dialog before the
// press is answered (the dialog is still waiting on it).
class StubButton final : public WindowTarget {
public:
    std::intptr_t deliver(std::uint32_t message, std::uintptr_t, std::intptr_t) override {
        if (message != kLeftButtonDown || shutdownPressed) return 0;
        shutdownPressed = true;
        log("shutdown pressed");
        SendMessage(dialogShutdown, kLeftButtonDown, 0, 0);
        log("closed");
        return 0;
    }
    std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t w, std::intptr_t l) override {
        return deliver(message, w, l);
    }
};

std::string iniPath;
std::ofstream logFile;

void put(const char* key, const std::string& value) {
    WritePrivateProfileString("General", key, value.c_str(), iniPath.c_str());
}
std::string read(const char* key) {
    char buffer[1024] = {};
    const auto n = GetPrivateProfileString("General", key, "", buffer, sizeof buffer, iniPath.c_str());
    return std::string(buffer, n);
}
void log(const std::string& line) {
    logFile << line << '\n';
    logFile.flush();
}
void runLoopUntil(const bool& flag) {
    while (!flag) {
        if (!MessageLoop::runReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const HWND notify = static_cast<HWND>(std::stoul(argv[1]));
    const HWND refresh = static_cast<HWND>(std::stoul(argv[2]));
    const HWND shutdown = static_cast<HWND>(std::stoul(argv[3]));
    dialogShutdown = shutdown;
    std::string folder = argv[4];
    for (int i = 5; i < argc; ++i) folder += std::string(" ") + argv[i];
    iniPath = folder + "ORBELGIS.INI";
    logFile.open(folder + "dsenrol_stub.log", std::ios::app);
    log("started " + std::to_string(::getpid()));

    StubButton button;
    const HWND own = PublishWindow(registerWindowTarget(&button));
    if (notify && refresh && shutdown) {
        put("DsEnrolhWnd", std::to_string(own));
        put("DsEnrolSignal", "");
        SendMessage(notify, kLeftButtonDown, 0, 0);
        log("greeted");
    }
    std::ifstream script(folder + "dsenrol_stub.txt");
    std::string line;
    while (std::getline(script, line)) {
        const std::string word = line.substr(0, line.find(' '));
        const std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : std::string();
        if (word == "ask") {
            put("DsEnrolSignal", "ICQ:" + rest);
            SendMessage(notify, kLeftButtonDown, 0, 0);
            log("answer " + rest + "=" + read("DsEnrolSignal"));
        } else if (word == "refresh") {
            SendMessage(refresh, kLeftButtonDown, 0, 0);
            log("refreshed");
        } else if (word == "greetwith") {
            put("DsEnrolhWnd", rest);
            put("DsEnrolSignal", "");
            SendMessage(notify, kLeftButtonDown, 0, 0);
            log("greeted with " + rest);
        } else if (word == "wait") {
            log("waiting");
            runLoopUntil(shutdownPressed);
            return 0;
        } else if (word == "close") {
            SendMessage(shutdown, kLeftButtonDown, 0, 0);
            log("closed");
            return 0;
        } else if (word == "hang") {
            log("hanging");
            const bool never = false;
            runLoopUntil(never);
        }
    }
    log("done");
    return 0;
}
