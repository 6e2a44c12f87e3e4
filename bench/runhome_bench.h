// The home `make run` generates, made once for a bench in its own scratch folder: the widget
// application, a data folder of the run's own (where the generator registers the engine) and
// the sample's program folder. Empty when it did not generate (the reason on stderr).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "platform/com/runtime.h"
#include "vanilla/docdb/RUNHOME.h"

inline std::string MakeBenchRunHome(const std::string& name, const char* sampleFolder) {
    namespace fs = std::filesystem;
    BenchWidgetApp();
    setenv("ORBEL_HOME", (benchFolder(name) / "data").c_str(), 1);
    fs::create_directories(benchFolder(name) / "data");
    platform::com::CoInitialize(nullptr);
    const std::string program = (benchFolder(name) / "program").string() + "/";
    std::string error;
    if (!RUNHOME::MakeRunHome(program, sampleFolder, &error)) {
        std::fprintf(stderr, "the generated home: %s\n", error.c_str());
        return std::string();
    }
    return program;
}
