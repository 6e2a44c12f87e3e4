// Started by the tests from an argument list: writes Command() and then each argument its
// parse reads back, each as its length in bytes, a colon and the bytes, one a line.
#include <cstdio>
#include <string>

#include "platform/vb/interaction.h"
#include "plot/PLOTCMD.h"

namespace {
void Put(const std::string& text) { std::printf("%zu:%s\n", text.size(), text.c_str()); }
}  // namespace

int main(int argc, char** argv) {
    platform::vb::setProgramArguments(argc, argv);
    const std::string command = platform::vb::Command();
    Put(command);
    for (const std::string& word : plot::SplitCommand(command)) Put(word);
    return 0;
}
