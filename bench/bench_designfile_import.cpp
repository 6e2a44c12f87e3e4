// Importing a generated design file of 100,000 elements: lines, shapes, texts and cells of
// two components. Ours: the DGN import module through the import sink into a bare area of a
// document (the cell's shape is made by the first import and found by the later ones). The
// reference, in the same run on the same file: GDAL/OGR's DGN driver reading every feature
// with its geometry. The reference runs first; ours carries "x gdal" (our time / GDAL's).
//
// Exporting the same features: ours, the DGN export module through the engine's export
// source over the imported features in a document, with their layer and feature tables in
// SQLite, from a seed of the same units; the reference, OGR's DGN writer writing the
// features from a GeoPackage of them. Ours carries "x ogr" (our time / OGR's), once with the
// tables read statement by statement and once inside one transaction of their workspace.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/loop_clock.h"
#include "bench/module_import.h"
#include "bench/scratch_folder.h"
#include "core/objects/tests/memory_world.h"
#include "modules/common/tests/dgn_fixture.h"
#include "modules/designfile_out/tests/dgn_export_testing.h"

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

void BM_DgnImport_Ours(benchmark::State& state) {
    const ModuleImportTimes times =
        TimeModuleImport(state, DESIGNFILE_IN_MODULE, "DESIGNFILE_IN", CLSID_DGNImporter, Folder(), "bench", DesignFile());
    if (times.perIteration <= 0) return;
    state.counters["objects"] = static_cast<double>(times.objects);
    if (g_Reference > 0) state.counters["x gdal"] = times.perIteration / g_Reference;
}

double g_WriterReference = 0;

// A GDAL utility run with its arguments (a null-ended list); false when it failed.
bool Translate(const std::string& to, const std::string& from, std::vector<const char*> arguments) {
    arguments.push_back(nullptr);
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(const_cast<char**>(arguments.data()), nullptr);
    GDALDatasetH source = GDALOpenEx(from.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    int failed = 0;
    GDALDatasetH out = source ? GDALVectorTranslate(to.c_str(), nullptr, 1, &source, options, &failed) : nullptr;
    if (out) GDALClose(out);
    if (source) GDALClose(source);
    GDALVectorTranslateOptionsFree(options);
    return out && !failed;
}

void BM_DgnExport_Ogr(benchmark::State& state) {
    GDALAllRegister();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const std::string package = (Folder() / "features.gpkg").string();
    fs::remove(package);
    if (!Translate(package, DesignFile(), {"-f", "GPKG"})) return state.SkipWithError("package");
    const std::string out = (Folder() / "ogr.dgn").string();
    std::int64_t bytes = 0;
    CallClock clock;
    for (auto _ : state) {
        fs::remove(out);
        clock.Start();
        if (!Translate(out, package, {"-f", "DGN"})) return state.SkipWithError("write");
        clock.Stop();
        bytes = static_cast<std::int64_t>(fs::file_size(out));
    }
    CPLPopErrorHandler();
    state.counters["bytes"] = static_cast<double>(bytes);
    g_WriterReference = clock.PerIteration(state);
}

// The imported features in an area of a document, their tables and the list naming them,
// made once.
struct ExportSetup {
    static constexpr std::int32_t AREA = 1;
    ExportSetup() : world(doc) {
        previous = GetCoreApp()->SetDoc(&doc);
        clsArea* area = world.MakeArea(AREA);
        clsImportSink sink;
        sink.SetFileName(DesignFile().c_str());
        if (sink.RunImport(area, nullptr, nullptr) != 0) return;
        sink.ReleaseCreatedObjects();
        clsList* created = sink.GetCreatedObjects();
        std::vector<std::int32_t> group{AREA};
        std::vector<std::pair<std::int32_t, std::int32_t>> rows;
        for (std::int32_t i = 0; i < created->GetCount(); ++i) {
            clsDrawnObject* object = nullptr;
            created->GetAt(i, &object);
            object->SetAreaID(AREA);
            doc.AddFeature(object, nullptr);
            group.push_back(object->GetID());
            rows.emplace_back(object->GetID(), 1 + i % 60);
        }
        created->RemoveAll();
        count = static_cast<std::int32_t>(rows.size());
        fs::remove(Folder() / "tables.mdb");
        tables = std::make_unique<dgnexporttest::Tables>(Folder() / "tables.mdb");
        for (std::int32_t level = 1; level <= 60; ++level) tables->AddLayer(level, level, "Level " + std::to_string(level));
        tables->AssignAll(AREA, rows);
        list = dgnexporttest::WriteFID(Folder() / "features.fid", {group});
        dgnfixture::Writer seed;
        seed.Start(1000, 10, "M ", "MM", {0, 0});
        seed.End();
        const std::string seedPath = seed.Save(Folder() / "seed.dgn");
        config = (Folder() / "export.cfg").string();
        std::ofstream(config) << "[DGN]\nSeedFile=" << seedPath << "\n";
    }
    ~ExportSetup() { GetCoreApp()->SetDoc(previous); }
    clsCoreDoc doc;
    memworld::MemoryWorld world;
    clsCoreDoc* previous = nullptr;
    std::unique_ptr<dgnexporttest::Tables> tables;
    std::string list, config;
    std::int32_t count = 0;
};

// Argument 1: the export runs inside one transaction of the tables' workspace, so the
// database takes its locks once and not for each seek and field read.
void BM_DgnExport_Ours(benchmark::State& state) {
    const bool oneTransaction = state.range(0) != 0;
    platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
    for (const char* module : {DESIGNFILE_IN_MODULE, DESIGNFILE_OUT_MODULE}) {
        platform::sys::NativeLibrary* library = platform::com::ModuleLoader::load(module);
        auto reg = library ? library->function<HRESULT (*)()>("DllRegisterServer") : nullptr;
        if (!reg || reg() != S_OK) return state.SkipWithError("module");
    }
    GetModuleManager()->RemoveAll();
    GetModuleManager()->AddModule("Import", 1, "DESIGNFILE_IN", 0, "DESIGNFILE_IN", CLSID_DGNImporter);
    GetModuleManager()->AddModule("Export", 1, "DESIGNFILE_OUT", 0, "DESIGNFILE_OUT", dgnexporttest::CLSID_DGNExporter);
    ExportSetup setup;
    if (setup.count == 0 || !setup.tables) return state.SkipWithError("import");
    const fs::path out = Folder() / "ours.dgn";
    std::int64_t bytes = 0;
    CallClock clock;
    for (auto _ : state) {
        if (oneTransaction) platform::dao::Engine::instance().workspace().begin();
        clock.Start();
        if (dgnexporttest::RunExport(setup.doc, *setup.tables, out, setup.list, setup.count, setup.config) != 0)
            return state.SkipWithError("export");
        clock.Stop();
        if (oneTransaction) platform::dao::Engine::instance().workspace().commit();
        bytes = static_cast<std::int64_t>(fs::file_size(out));
    }
    GetModuleManager()->RemoveAll();
    state.counters["features"] = static_cast<double>(setup.count);
    state.counters["bytes"] = static_cast<double>(bytes);
    if (g_WriterReference > 0) state.counters["x ogr"] = clock.PerIteration(state) / g_WriterReference;
}

}  // namespace

BENCHMARK(BM_DgnImport_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DgnImport_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DgnExport_Ogr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DgnExport_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
