// Writes the sample map into a folder: `make_sample <folder>` (the tree keeps it in
// testdata/sample, where the host and its tests read it).
#include <cstdio>
#include <string>

#include "core/view/maphost/SAMPLE.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample <folder>\n");
        return 2;
    }
    std::string error;
    if (!maphost::WriteSample(argv[1], &error)) {
        std::fprintf(stderr, "make_sample: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
