// Importing a generated design file of 100,000 elements: lines, shapes, texts and cells of
// two components. Ours: the DGN import module through the import sink into a bare area of a
// document (the cell's shape is made by the first import and found by the later ones). The
// reference, in the same run on the same file: GDAL/OGR's DGN driver reading every feature
// with its geometry. The reference runs first; ours carries "x gdal" (our time / GDAL's).
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/loop_clock.h"
#include "bench/scratch_folder.h"
#include "core/document/COREDOC.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/view/COREAPP.h"
#include "modules/common/tests/dgn_fixture.h"
#include "platform/com/loader.h"
#include "platform/sys/library.h"
#include "platform/ui/prompter.h"

namespace {

namespace fs = std::filesystem;

constexpr int ELEMENTS = 100000;
constexpr CLSID CLSID_DGNImporter{0xAC42149D, 0x5264, 0x81B2, {0xA9, 0x03, 0x7F, 0x9C, 0x18, 0x86, 0xE1, 0x09}};

fs::path Folder() { return benchFolder("bench_designfile_import"); }

// Elements in turn: a line, a shape, a text and a cell header with its two lines.
const std::string& DesignFile() {
    static const std::string path = [] {
        dgnfixture::Writer w;
        w.Start(1000, 10, "M ", "MM", {0, 0});
        for (int n = 0, k = 0; n < ELEMENTS; ++k) {
            dgnfixture::Look look;
            look.level = 1 + n % 60;
            const double x = (n * 37) % 100000 * 100.0, y = (n * 91) % 100000 * 100.0;
            switch (k % 4) {
                case 0: w.Line({x, y}, {x + 5000, y + 2500}, look); ++n; break;
                case 1: w.Vertices(dgn::SHAPE, {{x, y}, {x + 1000, y}, {x + 1000, y + 1000}, {x, y + 1000}, {x, y}}, look); ++n; break;
                case 2: w.Text("Name " + std::to_string(n % 1000), {x, y}, 600, 600, 0, 0, 0, look); ++n; break;
                default: {
                    w.Cell("GATE", {x, y});
                    dgnfixture::Look part = look;
                    part.complex = true;
                    w.Line({x, y}, {x + 1000, y}, part);
                    w.Line({x, y}, {x, y + 1000}, part);
                    n += 3;
                }
            }
        }
        w.End();
        return w.Save(Folder() / "elements.dgn");
    }();
    return path;
}

double g_Reference = 0;

void BM_DgnImport_Gdal(benchmark::State& state) {
    const std::string& path = DesignFile();
    GDALAllRegister();
    std::int64_t features = 0;
    LoopClock clock;
    for (auto _ : state) {
        features = 0;
        GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
        if (!ds) return state.SkipWithError("open");
        OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            benchmark::DoNotOptimize(OGR_F_GetGeometryRef(f));
            OGR_F_Destroy(f);
            ++features;
        }
        GDALClose(ds);
    }
    state.counters["features"] = static_cast<double>(features);
    g_Reference = clock.PerIteration(state);
}

class ImportDocument {
public:
    explicit ImportDocument(const fs::path& folder) {
        const fs::path state = folder / "state";
        fs::remove_all(state);
        fs::remove(folder / "bench.doc");
        fs::create_directories(state);
        const std::string ini = (folder / "bench.ini").string();
        std::ofstream(ini) << "[Paths]\nSymbols=" << (folder / "symbols").string() << "\nState=" << state.string()
                           << "\n[General]\nDocumentStorageType=qdf\nWorkStorageType=filesystem\n"
                              "CheckpointStorageType=filesystem\n[Compatibility]\nPreDatasetVB=0\n";
        doc = std::make_unique<clsCoreDoc>();
        m_pPrevious = GetCoreApp()->SetDoc(doc.get());
        doc->SetIniFileName(ini.c_str());
        created = doc->CreateDocument((folder / "bench.doc").string().c_str());
    }
    ~ImportDocument() {
        doc.reset();
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    std::unique_ptr<clsCoreDoc> doc;
    bool created = false;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

void BM_DgnImport_Ours(benchmark::State& state) {
    const std::string& path = DesignFile();
    platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
    platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(DESIGNFILE_IN_MODULE);
    auto reg = module ? module->function<HRESULT (*)()>("DllRegisterServer") : nullptr;
    if (!reg || reg() != S_OK) return state.SkipWithError("module");
    GetModuleManager()->RemoveAll();
    GetModuleManager()->AddModule("Import", 1, "DESIGNFILE_IN", 0, "DESIGNFILE_IN", CLSID_DGNImporter);
    ImportDocument d(Folder());
    if (!d.created) return state.SkipWithError("document");
    std::int64_t objects = 0;
    CallClock clock;
    for (auto _ : state) {
        clsArea area("bench", 0x10002, true);
        clsImportSink sink;
        sink.SetFileName(path.c_str());
        clock.Start();
        if (sink.RunImport(&area, nullptr, nullptr) != 0) return state.SkipWithError("import");
        clock.Stop();
        objects = sink.GetCreatedObjects()->GetCount();
    }
    GetModuleManager()->RemoveAll();
    state.counters["objects"] = static_cast<double>(objects);
    if (g_Reference > 0) state.counters["x gdal"] = clock.PerIteration(state) / g_Reference;
}

}  // namespace

BENCHMARK(BM_DgnImport_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DgnImport_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
