// Writing DXF: 100,000 polylines of 2 to 12 vertices (random, fixed seed) over a 100 km square,
// all on one layer, as a whole file. Ours: clsDXFWriter's BeginFeatures, WriteFeature of each
// and Finish (a listener answers the layer rows; the temporary files are joined at the end).
// The reference, in the same run on the same lines: GDAL's DXF driver writing the same
// polylines as features of its one layer, built beforehand. The reference runs first; ours
// carries "x gdal" (our time / GDAL's) and both give the file's size.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "core/exchange/DXFW.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/POLYLINE.h"
#include "platform/sys/sys.h"

namespace {

constexpr int LINES = 100000;
constexpr double SCALE = 1e-6;  // micro-units to metres

// The lines in micro-units, whole millimetres.
std::vector<std::vector<clsDPoint>> RandomLines() {
    std::mt19937_64 random(20240517);
    std::uniform_real_distribution<double> where(0.0, 100000e6);
    std::uniform_real_distribution<double> step(-50e6, 50e6);
    std::uniform_int_distribution<int> vertices(2, 12);
    std::vector<std::vector<clsDPoint>> lines(LINES);
    for (auto& line : lines) {
        double x = std::floor(where(random) / 1000) * 1000, y = std::floor(where(random) / 1000) * 1000;
        for (int n = vertices(random); n > 0; --n) {
            line.emplace_back(x, y);
            x += std::floor(step(random) / 1000) * 1000;
            y += std::floor(step(random) / 1000) * 1000;
        }
    }
    return lines;
}

// A folder of the run's own in the temporary folder; the writer's state folder is the working
// folder, which is moved there.
struct Scratch {
    Scratch() : folder(platform::sys::tempFolder() / ("bench_dxfw_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    ~Scratch() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder, previous;
};

Scratch& Folder() {
    static Scratch scratch;
    return scratch;
}

std::uintmax_t SizeOf(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

double g_Reference = 0;

void BM_DxfPolylines_Gdal(benchmark::State& state) {
    const std::filesystem::path path = Folder().folder / "gdal.dxf";
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("DXF");
    if (!driver) return state.SkipWithError("no DXF driver");
    // The features, built once on the driver's own layer definition: the loop times the
    // writing.
    GDALDatasetH first = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!first) return state.SkipWithError("create");
    OGRFeatureDefnH definition =
        OGR_L_GetLayerDefn(GDALDatasetCreateLayer(first, "entities", nullptr, wkbLineString, nullptr));
    OGR_FD_Reference(definition);
    GDALClose(first);
    const int layerField = OGR_FD_GetFieldIndex(definition, "Layer");
    std::vector<OGRFeatureH> features;
    for (const auto& line : RandomLines()) {
        OGRFeatureH feature = OGR_F_Create(definition);
        OGR_F_SetFieldString(feature, layerField, "ROADS");
        OGRGeometryH geometry = OGR_G_CreateGeometry(wkbLineString);
        for (const clsDPoint& p : line) OGR_G_AddPoint_2D(geometry, p.x * SCALE, p.y * SCALE);
        OGR_F_SetGeometryDirectly(feature, geometry);
        features.push_back(feature);
    }
    LoopClock clock;
    for (auto _ : state) {
        GDALDatasetH ds = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        if (!ds) return state.SkipWithError("create");
        OGRLayerH layer = GDALDatasetCreateLayer(ds, "entities", nullptr, wkbLineString, nullptr);
        for (OGRFeatureH feature : features) {
            OGR_F_SetFID(feature, OGRNullFID);
            if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) return state.SkipWithError("feature");
        }
        GDALClose(ds);
    }
    g_Reference = clock.PerIteration(state);
    state.counters["polylines"] = LINES;
    state.counters["MB"] = static_cast<double>(SizeOf(path)) / 1e6;
    for (OGRFeatureH feature : features) OGR_F_Destroy(feature);
    OGR_FD_Release(definition);
}

// Every feature is on ROADS: the layer table has it, and each feature's walk of its tables
// finds it first.
void Answer(std::int32_t code, void* parameter, void*, void*, bool*) {
    if (code != EXPORT_NOTIFY_ROWS) return;
    auto* request = static_cast<clsRowsRequest*>(parameter);
    if (request->id == 0x7fffffff) {
        request->rows.push_back("NAME=Roads");
    } else if (request->table == "?") {
        request->table = "LAYERS";
        request->rows.push_back("NAME=Roads");
    } else {
        request->table.clear();
    }
}

void BM_DxfPolylines_Ours(benchmark::State& state) {
    const std::filesystem::path path = Folder().folder / "ours.dxf";
    std::vector<std::unique_ptr<clsPolyline>> lines;
    for (const auto& line : RandomLines())
        lines.push_back(std::make_unique<clsPolyline>(static_cast<std::int32_t>(lines.size() + 1),
                                                      static_cast<std::int32_t>(line.size()), line.data(), false));
    int listener = 0;
    LoopClock clock;
    for (auto _ : state) {
        clsDXFWriter writer(false, true, false, SCALE, 3);
        if (!writer.Open(path.c_str())) return state.SkipWithError("open");
        writer.AddHandler(&listener, &Answer);
        bool ok = writer.BeginFeatures(nullptr, nullptr, LINES);
        for (const auto& line : lines) ok = ok && writer.WriteFeature(line.get());
        ok = writer.Finish() && ok;
        writer.RemoveHandler(&listener);
        writer.Close();
        if (!ok) return state.SkipWithError("write");
    }
    const double perIteration = clock.PerIteration(state);
    state.counters["polylines"] = LINES;
    state.counters["MB"] = static_cast<double>(SizeOf(path)) / 1e6;
    if (g_Reference > 0) state.counters["x gdal"] = perIteration / g_Reference;
}

}  // namespace

BENCHMARK(BM_DxfPolylines_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxfPolylines_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
