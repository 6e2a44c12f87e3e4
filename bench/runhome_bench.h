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
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "vanilla/docdb/RUNHOME.h"
#include "vanilla/startup/frmLogin.h"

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

// Modal forms during a bench's start: the login answered with the sample user, any other
// form hidden at once.
inline void AnswerSampleLogin() {
    platform::forms::setModalShowHook([](platform::forms::Form& shown) {
        if (auto* login = dynamic_cast<frmLogin*>(&shown)) {
            login->txtUser().setText(RUNHOME::SampleUserName);
            login->txtPassword().setText(RUNHOME::SamplePassword);
            login->cmdOK().setValue(true);
        } else {
            shown.Hide();
        }
    });
}
