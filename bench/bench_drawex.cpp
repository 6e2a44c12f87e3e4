// Importing DXF: 200 small drawings (each 40 lines, 4 closed polylines of 12 vertices, 4 texts
// and 8 points on two layers, metres, random with a fixed seed). Ours: the document's
// ImportFile of each file, through the import sink and the DXF import module, into a new area
// of a new document's native data source (one area a file). The reference, in the same run on
// the same files: GDAL's DXF driver opening each file and reading every feature with its
// geometry into memory. The reference runs first; ours carries "x gdal" (our time / GDAL's).
// A third run takes the module alone through an import sink into a bare area per file.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

constexpr int FILES = 200;

struct Scratch {
    Scratch() : folder(platform::sys::tempFolder() / ("bench_drawex_" + std::to_string(::getpid()))) {
        fs::create_directories(folder / "symbols");
        for (const char* name : {"orbelgis.sym", "markers.sym", "template.sym"})
            std::ofstream(folder / "symbols" / name, std::ios::binary);
        std::mt19937 random(20261230);
        std::uniform_real_distribution<double> where(0.0, 1000.0);
        for (int f = 0; f < FILES; ++f) {
            std::string text;
            const auto pair = [&text](int code, const std::string& value) {
                text += std::to_string(code) + "\n" + value + "\n";
            };
            const auto number = [&](double v) { return std::to_string(v); };
            pair(0, "SECTION");
            pair(2, "TABLES");
            pair(0, "TABLE");
            pair(2, "LAYER");
            for (const char* layer : {"Roads", "Water"}) {
                pair(0, "LAYER");
                pair(2, layer);
                pair(62, "3");
                pair(6, "CONTINUOUS");
            }
            pair(0, "ENDTAB");
            pair(0, "ENDSEC");
            pair(0, "SECTION");
            pair(2, "ENTITIES");
            for (int i = 0; i < 40; ++i) {
                pair(0, "LINE");
                pair(8, "Roads");
                pair(10, number(where(random)));
                pair(20, number(where(random)));
                pair(11, number(where(random)));
                pair(21, number(where(random)));
            }
            for (int i = 0; i < 4; ++i) {
                pair(0, "POLYLINE");
                pair(8, "Water");
                pair(66, "1");
                pair(70, "1");
                for (int v = 0; v < 12; ++v) {
                    pair(0, "VERTEX");
                    pair(8, "Water");
                    pair(10, number(where(random)));
                    pair(20, number(where(random)));
                }
                pair(0, "SEQEND");
            }
            for (int i = 0; i < 4; ++i) {
                pair(0, "TEXT");
                pair(8, "Roads");
                pair(10, number(where(random)));
                pair(20, number(where(random)));
                pair(40, "5.0");
                pair(1, "NAME " + std::to_string(i));
            }
            for (int i = 0; i < 8; ++i) {
                pair(0, "POINT");
                pair(8, "Water");
                pair(10, number(where(random)));
                pair(20, number(where(random)));
            }
            pair(0, "ENDSEC");
            pair(0, "EOF");
            const fs::path path = (folder / "d").concat(std::to_string(f)).concat(".dxf");
            std::ofstream(path, std::ios::binary) << text;
            files.push_back(path.string());
        }
    }
    ~Scratch() { fs::remove_all(folder); }
    fs::path folder;
    std::vector<std::string> files;
};

Scratch& Folder() {
    static Scratch scratch;
    return scratch;
}

double g_Reference = 0;

void BM_DxfImport_Gdal(benchmark::State& state) {
    const Scratch& scratch = Folder();
    GDALAllRegister();
    std::int64_t features = 0;
    LoopClock clock;
    for (auto _ : state) {
        features = 0;
        for (const std::string& file : scratch.files) {
            GDALDatasetH ds = GDALOpenEx(file.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
            if (!ds) return state.SkipWithError("open");
            std::vector<OGRFeatureH> kept;
            OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
            OGR_L_ResetReading(layer);
            while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) kept.push_back(f);
            features += static_cast<std::int64_t>(kept.size());
            for (OGRFeatureH f : kept) OGR_F_Destroy(f);
            GDALClose(ds);
        }
    }
    g_Reference = clock.PerIteration(state);
    state.counters["files"] = FILES;
    state.counters["features"] = static_cast<double>(features);
}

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
    state.counters["files"] = FILES;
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
    state.counters["files"] = FILES;
    state.counters["features"] = static_cast<double>(features);
    if (g_Reference > 0) state.counters["x gdal"] = perIteration / g_Reference;
}

}  // namespace

BENCHMARK(BM_DxfImport_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfImport_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfImport_Sink)->Unit(benchmark::kMillisecond)->UseRealTime();
