// make_runhome <program folder> <sample folder>: writes the home `make run` starts the program
// in (RUNHOME) and prints the sample user's name and password.
#include <cstdio>
#include <string>

#include "platform/window/application.h"
#include "vanilla/docdb/RUNHOME.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_runhome <program folder> <sample folder>\n");
        return 2;
    }
    // The engine's map control is a window, even unseen.
    platform::win::startGuiApplication(argc, argv);
    std::string error;
    if (!RUNHOME::MakeRunHome(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "make_runhome: %s\n", error.c_str());
        return 1;
    }
    std::printf("User name: %s\nPassword: %s\n", RUNHOME::SampleUserName, RUNHOME::SamplePassword);
    return 0;
}
