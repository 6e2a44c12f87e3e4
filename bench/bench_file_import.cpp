// One large drawing brought in as the user does: File > Import in the main window
// (`FileImport`), its file dialog answered by the scripted prompter with a 100,000-feature
// DXF file (70,000 lines, 10,000 closed polylines of 12 vertices, 10,000 texts and 10,000
// points on three layers, random with a fixed seed), and the import the command starts run by
// the window's scheduler on the running event loop through the real engine document and the
// DXF import module into a new area with its rows. The reference, in the same run on the same
// file: GDAL's DXF driver reading every feature into memory. The reference runs first; ours
// carries "x gdal" (our time / GDAL's) and the cost per thousand features. Offscreen unless a
// platform is set.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/dxf_drawings.h"
#include "bench/loop_clock.h"
#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"
#include "platform/win/loop.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
namespace im = IMPORT_MODULE;
namespace ui = platform::ui;

constexpr int kLines = 70000, kPolylines = 10000, kTexts = 10000, kPoints = 10000;
constexpr int kFeatures = kLines + kPolylines + kTexts + kPoints;

const std::string& Home() {
    static const std::string home = benchFolder("bench_file_import").string() + "/";
    return home;
}

// The drawing, written once for the run.
const std::string& Drawing() {
    static const std::string path = [] {
        const std::string file = Home() + "large.dxf";
        std::mt19937 random(20261231);
        std::uniform_real_distribution<double> where(0.0, 10000.0);
        const std::string text =
            DxfDrawingText(random, where, {kLines, kPolylines, kTexts, kPoints}, "Names");
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }();
    return path;
}

// The program made once for the run: its databases and layers, the main window with its map
// control over a new document whose settings list the DXF import module.
void OpenProgram() {
    static const bool opened = [] {
        platform::sys::setEnv("ORBEL_MODULE_PATH", DRAWEX_IN_FOLDER);
        OpenBenchProgram(Home(), "[Modules]\nImport.1=DRAWEX_IN\n");
        // The engine's success has an empty message, as in the program's own Errors table.
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (0, '')");
        m::DocumentFilePath = Home() + "docs/bench.doc";
        m::WorkingMode = "CAPTURE";
        m::SetFreeSpaceSource([] { return 1e12; });
        // The units library comes at the command's first tap work; the build tree has no
        // translations for it.
        BenchBoxes()->expect(1, "UNITS.LRT");
        CONFIG_MODULE::UnitsLibrary();
        return true;
    }();
    (void)opened;
}

double g_Reference = 0;

void BM_FileImport_Gdal(benchmark::State& state) {
    GDALAllRegister();
    const std::vector<std::string> files{Drawing()};
    std::int64_t features = 0;
    LoopClock clock;
    for (auto _ : state) {
        features = ReadDrawingsWithGdal(files);
        if (features < 0) return state.SkipWithError("open");
    }
    g_Reference = clock.PerIteration(state);
    state.counters["features"] = static_cast<double>(features);
    if (features != kFeatures) state.SkipWithError("GDAL did not read every feature");
}
BENCHMARK(BM_FileImport_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One import: the file's area stays, so it runs once.
void BM_FileImport_Ours(benchmark::State& state) {
    const std::string& file = Drawing();
    OpenProgram();
    frmTrevast& window = forms::ThisModule().instance<frmTrevast>();
    std::int32_t result = 0;
    LoopClock clock;
    for (auto _ : state) {
        BenchBoxes()->expectFileDialog([&file](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, file); });
        window.FileImport(result);
        while (im::ImportTotal != 0) platform::win::MessageLoop::advance(1);
    }
    const double perIteration = clock.PerIteration(state);
    if (result != -1) state.SkipWithError("the import did not start");
    if (im::ImportLoaded != 1) state.SkipWithError("the file was not imported");
    // Every feature has its row in the new area's table.
    const long rows = DBMGR_MODULE::TrevastDB
                          ->open_recordset(AREAS_MODULE::AreaTableName(im::LoadedArea), platform::dao::Database::Kind::Table,
                                           platform::dao::Database::ReadOnlyOption)
                          ->record_count();
    state.counters["rows"] = static_cast<double>(rows);
    if (rows != kFeatures) state.SkipWithError("not every feature has its row");
    if (BenchBoxes()->pending() != 0) state.SkipWithError("the dialog was not asked");
    state.counters["features"] = kFeatures;
    state.counters["ms per 1000 features"] = perIteration * 1000 * 1000 / kFeatures;
    if (g_Reference > 0) state.counters["x gdal"] = perIteration / g_Reference;
    // The document's storage goes with the window now, while the engine's statics made during
    // the import are still there.
    DBMGR_MODULE::CloseDocumentTables();
    window.Unload();
}
BENCHMARK(BM_FileImport_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
