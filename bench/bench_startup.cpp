// The main program's start against the map host's, in one run, both up to the first complete
// paint of the sample map: the map host opening the sample (a fresh working copy, the engine
// registered, the control made and the document opened; the reference), and Main in process
// on the home `make run` generates, the login answered through the modal-show hook. Main
// waits 1.5 s after a login by design: timed once with that pause on the real clock, as a
// user waits, and once with the clock manual, where the pause passes at once and only the
// program's own work is timed. Each start ends with the main window's clean unload, untimed.
// Main's two carry "x map host" (their time / the host's). Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/qt_widget_app.h"
#include "bench/runhome_bench.h"
#include "bench/scratch_folder.h"
#include "core/view/maphost/MAPHOST.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"
#include "platform/window/application.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/RUNHOME.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmLogin.h"

namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
namespace win = platform::win;
namespace m = TREVAST_MODULE;

double mapHostSeconds = 0;

// The application, a data folder of the run's own, and the home `make run` generates, once.
const std::string& ProgramFolder() {
    static const std::string folder = MakeBenchRunHome("bench_startup", ORBEL_SAMPLE_FOLDER);
    return folder;
}

// The program's start-up state as a fresh process has it, and its forms gone as the main
// window's clean unload leaves them.
void EndProgram() {
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    while (loaded.Count() > 0) loaded.Item(static_cast<std::int16_t>(loaded.Count() - 1)).Unload();
    LOGIN_MODULE::LoggedInUser.clear();
    m::ClosingDown = false;
    m::TrevastApp = {};
    m::INewApp = {};
    m::MapDocument = {};
    m::CurrentMainForm = nullptr;
    m::DocumentFilePath.clear();
    // The process's end closes them: the next start replaces the state folder's copies.
    DBMGR_MODULE::CloseDocumentDatabases();
    win::MessageLoop::pumpOnce();
}

void BM_MapHostToFirstPaint(benchmark::State& state) {
    if (ProgramFolder().empty()) return state.SkipWithError("the home did not generate");
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        maphost::clsMapHost host;
        std::string error;
        if (!host.Start(ORBEL_SAMPLE_FOLDER, &error)) return state.SkipWithError(error.c_str());
        host.WaitForPaint();
        const double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(once);
        seconds += once;
    }
    mapHostSeconds = seconds / static_cast<double>(state.iterations());
}

template <bool ManualClock>
void BM_MainToFirstPaint(benchmark::State& state) {
    const std::string& program = ProgramFolder();
    if (program.empty()) return state.SkipWithError("the home did not generate");
    m::SetProgramFolder(program);
    AnswerSampleLogin();
    platform::sys::useManualClock(ManualClock);
    double seconds = 0;
    bool shown = true;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        m::Main();
        auto* window = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
        if (window && window->loaded()) window->WaitForPaint();
        else shown = false;
        const double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(once);
        seconds += once;
        EndProgram();
    }
    platform::sys::useManualClock(false);
    forms::setModalShowHook({});
    if (!shown) return state.SkipWithError("Main showed no main window");
    if (mapHostSeconds > 0)
        state.counters["x map host"] = seconds / static_cast<double>(state.iterations()) / mapHostSeconds;
}

}  // namespace

// Times are wall-clock, the start alone (the host's going and the program's end untimed).
BENCHMARK(BM_MapHostToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_TEMPLATE(BM_MainToFirstPaint, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_TEMPLATE(BM_MainToFirstPaint, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
