// Importing DXF: the 200 small drawings of bench/dxf_drawings.h. Ours: the document's
// ImportFile of each file, through the import sink and the DXF import module, into a new area
// of a new document's native data source (one area a file). The reference, in the same run on
// the same files: GDAL's DXF driver opening each file and reading every feature with its
// geometry into memory. The reference runs first; ours carries "x gdal" (our time / GDAL's).
// A third run takes the module alone through an import sink into a bare area per file.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/dxf_drawings.h"
#include "bench/loop_clock.h"
#include "core/document/COREDOC.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/storage/DATASET.h"
#include "core/view/COREAPP.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"

namespace {

namespace fs = std::filesystem;

using Scratch = DxfDrawings;

Scratch& Folder() {
    static Scratch scratch("bench_drawex");
    return scratch;
}

double g_Reference = 0;

void BM_DxfImport_Gdal(benchmark::State& state) { g_Reference = RunGdalReference(state, Folder().files); }

// A new current document (a single file, its work in a state folder) whose settings list
// the DXF import module, found in the program's folder.
class ImportDocument {
public:
    explicit ImportDocument(const Scratch& scratch) {
        const fs::path state = scratch.folder / "state";
        fs::remove_all(state);
        fs::remove(scratch.folder / "bench.doc");
        fs::create_directories(state);
        const std::string ini = (scratch.folder / "bench.ini").string();
        std::ofstream(ini) << "[Paths]\nSymbols=" << (scratch.folder / "symbols").string()
                           << "\nState=" << state.string()
                           << "\n[General]\nDocumentStorageType=qdf\nWorkStorageType=filesystem\n"
                              "CheckpointStorageType=filesystem\n[Compatibility]\nPreDatasetVB=0\n"
                              "[Modules]\nImport.1=DRAWEX_IN\n";
        GetModuleManager()->RemoveAll();
        doc = std::make_unique<clsCoreDoc>();
        m_pPrevious = GetCoreApp()->SetDoc(doc.get());
        doc->SetIniFileName(ini.c_str());
        created = doc->CreateDocument((scratch.folder / "bench.doc").string().c_str());
    }
    ~ImportDocument() {
        doc.reset();
        GetCoreApp()->SetDoc(m_pPrevious);
        GetModuleManager()->RemoveAll();
    }
    std::unique_ptr<clsCoreDoc> doc;
    bool created = false;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

void BM_DxfImport_Ours(benchmark::State& state) {
    const Scratch& scratch = Folder();
    platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
    platform::sys::setEnv("ORBEL_MODULE_PATH", DRAWEX_IN_FOLDER);
    std::int64_t features = 0;
    CallClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ImportDocument d(scratch);
            if (!d.created) return state.SkipWithError("document");
            state.ResumeTiming();
            clock.Start();
            for (const std::string& file : scratch.files)
                if (d.doc->ImportFile(file.c_str(), 0, ANY_AREA_NUMBER, true) != 0) return state.SkipWithError("import");
            clock.Stop();
            state.PauseTiming();
            features = 0;
            clsDataset* world = d.doc->GetWorldDataSource();
            for (clsArea* a = world->GetNextArea(nullptr); a; a = world->GetNextArea(a))
                features += world->GetFeatureCount(a->GetAreaID());
        }
        state.ResumeTiming();
    }
    const double perIteration = clock.PerIteration(state);
    state.counters["files"] = DXF_DRAWINGS;
    state.counters["features"] = static_cast<double>(features);
    if (g_Reference > 0) state.counters["x gdal"] = perIteration / g_Reference;
}

// The module alone, through an import sink into a bare area for each file: what the
// document's import adds around it is left out.
void BM_DxfImport_Sink(benchmark::State& state) {
    const Scratch& scratch = Folder();
    platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
    platform::sys::setEnv("ORBEL_MODULE_PATH", DRAWEX_IN_FOLDER);
    ImportDocument d(scratch);
    if (!d.created) return state.SkipWithError("document");
    std::int64_t features = 0;
    LoopClock clock;
    for (auto _ : state) {
        features = 0;
        for (const std::string& file : scratch.files) {
            clsArea area("bench", 0x10002, false);
            clsImportSink sink;
            sink.SetFileName(file.c_str());
            if (sink.RunImport(&area, nullptr, nullptr) != 0) return state.SkipWithError("import");
            features += sink.GetCreatedObjects()->GetCount();
        }
    }
    const double perIteration = clock.PerIteration(state);
    state.counters["files"] = DXF_DRAWINGS;
    state.counters["features"] = static_cast<double>(features);
    if (g_Reference > 0) state.counters["x gdal"] = perIteration / g_Reference;
}

}  // namespace

BENCHMARK(BM_DxfImport_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfImport_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfImport_Sink)->Unit(benchmark::kMillisecond)->UseRealTime();
