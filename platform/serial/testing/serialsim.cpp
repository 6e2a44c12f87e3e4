// serialsim DEVICE SCRIPT [SETTINGS]: plays a simulated instrument's script (see
// instrument.h for its lines) on a terminal device, e.g. one end of a USB null-modem pair
// or of a socat pseudo-terminal pair, for checks by hand. Prints what came in and exits 0
// when the script ran to its end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/serial/comm.h"
#include "platform/serial/testing/instrument.h"

namespace {

std::string shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    namespace serial = platform::serial;
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: serialsim DEVICE SCRIPT [baud,parity,data,stop]\n");
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "serialsim: cannot read %s\n", argv[2]);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    serial::testing::Script script;
    std::string error;
    if (!serial::testing::parseScript(text.str(), script, error)) {
        std::fprintf(stderr, "serialsim: %s\n", error.c_str());
        return 2;
    }
    serial::LineSettings line;
    if (!serial::parseSettings(argc == 4 ? argv[3] : "9600,N,8,1", line)) {
        std::fprintf(stderr, "serialsim: cannot read the settings\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::isatty(fd) != 1 || !serial::setLine(fd, line, 0)) {
        std::fprintf(stderr, "serialsim: %s is no terminal that opens\n", argv[1]);
        return 1;
    }
    int status = 0;
    {
        serial::testing::SimulatedInstrument instrument(fd, std::move(script));
        instrument.start();
        while (!instrument.finished()) serial::pumpFor(50);
        for (const auto& arrival : instrument.received())
            std::printf("%llu ms: %s\n", static_cast<unsigned long long>(arrival.at), shown(arrival.bytes).c_str());
        if (!instrument.failure().empty()) {
            std::fprintf(stderr, "serialsim: %s\n", instrument.failure().c_str());
            status = 1;
        }
    }
    ::close(fd);
    return status;
}
