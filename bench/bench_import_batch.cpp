// The user's import of many files: the 200 small drawings of bench/dxf_drawings.h chosen as
// one selection and imported as one batch by the main window's scheduler on the running
// event loop, one file per tick, through the real engine document and the DXF import module,
// each into a new area with its rows, the document saved every ten files and at the end, and
// the closing summary answered. The reference, in the same run on the same files: GDAL's DXF
// driver reading every feature into memory. The reference runs first; ours carries "x gdal"
// (our time / GDAL's) and the cost per file. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/docdb_bench.h"
#include "bench/dxf_drawings.h"
#include "bench/loop_clock.h"
#include "bench/mainwin_bench.h"
#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "core/document/tests/symbol_files.h"
#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/win/loop.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;
namespace im = IMPORT_MODULE;

DxfDrawings& Drawings() {
    static DxfDrawings drawings("bench_import_batch_dxf");
    return drawings;
}

// The document made once for the run: its databases and layers, the main window with its map
// control over a new document whose settings list the DXF import module.
void OpenDocument() {
    static const bool opened = [] {
        const std::string home = benchFolder("bench_import_batch").string() + "/";
        platform::sys::setEnv("ORBEL_MODULE_PATH", DRAWEX_IN_FOLDER);
        OpenBenchProgram(home, "[Modules]\nImport.1=DRAWEX_IN\n");
        // The engine's success has an empty message, as in the program's own Errors table.
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (0, '')");
        m::DocumentFilePath = home + "docs/bench.doc";
        m::WorkingMode = "CAPTURE";
        m::SetFreeSpaceSource([] { return 1e12; });
        return true;
    }();
    (void)opened;
}

double g_Reference = 0;

void BM_ImportBatch_Gdal(benchmark::State& state) { g_Reference = RunGdalReference(state, Drawings().files); }
BENCHMARK(BM_ImportBatch_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One batch: the files' areas stay, so the batch runs once.
void BM_ImportBatch_Ours(benchmark::State& state) {
    const DxfDrawings& drawings = Drawings();
    OpenDocument();
    const std::string source =
        platform::vb::CStr(com::Late(com::Late(m::MapDocument).call("DatasourceFor", {com::Variant(std::int32_t{1})}))
                               .get("SourceName"));
    std::string selection = drawings.folder.string();
    for (const std::string& file : drawings.files) {
        selection += '\0';
        selection += fs::path(file).filename().string();
    }
    LoopClock clock;
    for (auto _ : state) {
        BenchBoxes()->expect(1, "File import finished after 200 files of 200.");
        im::StartFileImport(selection, source, false, false);
        while (im::ImportTotal != 0) platform::win::MessageLoop::advance(1);
    }
    const double perIteration = clock.PerIteration(state);
    if (im::ImportLoaded != DXF_DRAWINGS) state.SkipWithError("not every file was imported");
    if (BenchBoxes()->pending() != 0) state.SkipWithError("no summary");
    state.counters["files"] = DXF_DRAWINGS;
    state.counters["ms per file"] = perIteration * 1000 / DXF_DRAWINGS;
    if (g_Reference > 0) state.counters["x gdal"] = perIteration / g_Reference;
    // The saved document's storage goes with the window now, while the engine's statics made
    // during the batch are still there.
    DBMGR_MODULE::CloseDocumentTables();
    forms::ThisModule().instance<frmTrevast>().Unload();
}
BENCHMARK(BM_ImportBatch_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
