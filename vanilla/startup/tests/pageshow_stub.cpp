// A stand-in for the programs the customer edition starts (the plot viewer, the document
// viewer) in the tests. It writes what it was given to "<its own file name>.args" in
// $ORBEL_HOME, written whole under a temporary name and then renamed, so that a reader never
// sees half of it: the line "program=" and the path it was started as, the line "state=" and
// ORBEL_WINDOW_STATE, then one line "arg=" and the argument per argument.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* home = std::getenv("ORBEL_HOME");
    if (!home || argc < 1) return 2;
    std::string self = argv[0];
    if (const std::size_t slash = self.rfind('/'); slash != std::string::npos) self = self.substr(slash + 1);
    const std::string target = std::string(home) + "/" + self + ".args";
    const std::string temporary = target + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        const char* state = std::getenv("ORBEL_WINDOW_STATE");
        out << "program=" << argv[0] << "\n";
        out << "state=" << (state ? state : "") << "\n";
        for (int i = 1; i < argc; ++i) out << "arg=" << argv[i] << "\n";
        if (!out) return 3;
    }
    return std::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : 4;
}
