// A stand-in for the keyboard program in the soft keyboard's tests. Started with one argument,
// "REQUEST,0,<INI path>[,values]", it appends a line to skbwrap.log beside the INI file:
//   <argument count>|<ORBEL_WINDOW_STATE>|<1 when it leads a session of its own>|<argument>
// and then answers as [SkbStub] of that INI file tells: Reply=silent answers nothing; else it
// writes [SKB] TYPE and POSITION when [SkbStub] gives them, then SUCCESS=1.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/ini/ini.h"

namespace {

std::string stubSetting(const std::string& ini, const char* key) {
    char buffer[1024] = {};
    const auto n = GetPrivateProfileString("SkbStub", key, "", buffer, sizeof buffer, ini.c_str());
    return std::string(buffer, n);
}

// The INI path: what lies between "REQUEST,0," and the request's own values.
std::string iniPathOf(const std::string& argument) {
    const std::size_t first = argument.find(',');
    if (first == std::string::npos) return {};
    const std::size_t second = argument.find(',', first + 1);
    if (second == std::string::npos) return {};
    const std::string request = argument.substr(0, first);
    std::string rest = argument.substr(second + 1);
    int values = 0;
    if (request == "SET_TYPE" || request == "SET_VISIBLE") values = 1;
    if (request == "SHOW_AT") values = 3;
    for (int i = 0; i < values; ++i) {
        const std::size_t comma = rest.rfind(',');
        if (comma == std::string::npos) return {};
        rest.resize(comma);
    }
    return rest;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string argument = argc > 1 ? argv[1] : "";
    const std::string ini = iniPathOf(argument);
    if (ini.empty()) return 2;
    const char* state = std::getenv("ORBEL_WINDOW_STATE");
    {
        const std::string folder = ini.substr(0, ini.find_last_of('/') + 1);
        std::ofstream log(folder + "skbwrap.log", std::ios::app);
        log << argc << '|' << (state ? state : "") << '|' << (getsid(0) == getpid() ? 1 : 0) << '|' << argument
            << '\n';
    }
    if (stubSetting(ini, "Reply") == "silent") return 0;
    for (const char* key : {"TYPE", "POSITION"}) {
        const std::string value = stubSetting(ini, key);
        if (!value.empty()) WritePrivateProfileString("SKB", key, value.c_str(), ini.c_str());
    }
    WritePrivateProfileString("SKB", "SUCCESS", "1", ini.c_str());
    return 0;
}
