// Importing through a filter module: 100,000 polylines of 20 points made by the import test
// module's filter through the import sink into an area (each polyline a record handed to
// CreateObject and then AddObject). The reference, in the same run: the same lines created
// as features of an OGR Memory layer (OGR_L_CreateFeature). Both times take the objects'
// freeing with them. The reference runs first; ours carries "x ogr" (our time / OGR's).
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/loop_clock.h"
#include "bench/scratch_folder.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/MODMAN.h"
#include "core/exchange/tests/imptest_module.h"
#include "core/objects/AREA.h"
#include "core/view/COREAPP.h"
#include "platform/com/loader.h"
#include "platform/registry/registry.h"
#include "platform/sys/library.h"

namespace {

constexpr std::int32_t LINES = 100000;
constexpr std::int32_t POINTS = 20;
constexpr double SIZE = 1000000.0;  // each line's extent along both axes, micro-units

double g_Reference = 0;

// The line i of the filter: from (2 i SIZE, 0) to SIZE further in x and y, evenly.
void LinePoint(std::int32_t line, std::int32_t k, double* x, double* y) {
    const double t = static_cast<double>(k) / (POINTS - 1);
    *x = 2.0 * SIZE * line + SIZE * t;
    *y = SIZE * t;
}

void BM_ImportLines_OgrMemory(benchmark::State& state) {
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("Memory");
    if (!driver) return state.SkipWithError("no Memory driver");
    LoopClock clock;
    for (auto _ : state) {
        GDALDatasetH dataset = GDALCreate(driver, "lines", 0, 0, 0, GDT_Unknown, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(dataset, "lines", nullptr, wkbLineString, nullptr);
        OGRFieldDefnH id = OGR_Fld_Create("ID", OFTInteger);
        OGR_L_CreateField(layer, id, 1);
        OGR_Fld_Destroy(id);
        OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
        for (std::int32_t i = 0; i < LINES; ++i) {
            OGRFeatureH feature = OGR_F_Create(definition);
            OGR_F_SetFieldInteger(feature, 0, i + 1);
            OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
            for (std::int32_t k = 0; k < POINTS; ++k) {
                double x = 0, y = 0;
                LinePoint(i, k, &x, &y);
                OGR_G_AddPoint_2D(line, x, y);
            }
            OGR_F_SetGeometryDirectly(feature, line);
            if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) return state.SkipWithError("create");
            OGR_F_Destroy(feature);
        }
        GDALClose(dataset);
    }
    g_Reference = clock.PerIteration(state);
    state.counters["lines"] = LINES;
}

// The import test module's filters in the bench's own registry, its lines filter the one
// Import module.
struct Engine {
    Engine() {
        setenv("ORBEL_HOME", benchFolder("bench_import_sink").c_str(), 1);
        using platform::registry::Key;
        const int attrs = 5;  // the filter that adds numbered lines
        const CLSID clsid = imptest::ClassID(attrs);
        auto server = Key::create(platform::registry::HKEY_CLASSES_ROOT, "CLSID\\" + clsid.to_string() + "\\InprocServer32");
        if (!server || !server->setString("", IMPTEST_MODULE)) throw std::runtime_error("registry");
        auto formats = Key::create(platform::registry::HKEY_LOCAL_MACHINE,
                                   "SOFTWARE\\Orbel\\Modules\\IMPTEST_ATTRS\\IMPTEST_ATTRS\\FileFormats");
        if (!formats || !formats->setString("", "*.*")) throw std::runtime_error("registry");
        GetModuleManager()->RemoveAll();
        GetModuleManager()->AddModule("Import", 1, "IMPTEST_ATTRS", 0, "IMPTEST_ATTRS", clsid);
        platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(IMPTEST_MODULE);
        if (!module) throw std::runtime_error("module");
        log = module->function<imptest::LogFunction>("imptest_log")();
        log->attrCount = LINES;
        log->attrPoints = POINTS;
        log->attrLineSize = SIZE;
        log->attrCodes.clear();  // lines only, no attribute rows
    }
    ~Engine() { GetModuleManager()->RemoveAll(); }
    imptest::Log* log = nullptr;
};

void BM_ImportLines_Sink(benchmark::State& state) {
    static Engine engine;
    std::int64_t lines = 0;
    LoopClock clock;
    for (auto _ : state) {
        clsArea area("bench", 0x10002, false);
        clsImportSink sink;
        sink.SetFileName("lines.any");
        if (sink.RunImport(&area, nullptr, nullptr) != 0) return state.SkipWithError("import");
        lines = sink.GetCreatedObjects()->GetCount();
    }
    const double perIteration = clock.PerIteration(state);
    state.counters["lines"] = static_cast<double>(lines);
    if (g_Reference > 0) state.counters["x ogr"] = perIteration / g_Reference;
}

}  // namespace

BENCHMARK(BM_ImportLines_OgrMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportLines_Sink)->Unit(benchmark::kMillisecond)->UseRealTime();
