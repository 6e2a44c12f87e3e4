// The export of a large area: 100,000 polylines of 2 to 12 vertices (random, fixed seed) over
// a 100 km square in the default area of the real engine document, each with its row on an
// exported layer, written to DXF through ExportAreas (the FID list, the engine's list-driven
// export and the rename into place). The reference, in the same run on the same lines: GDAL's
// ogr2ogr converting them to DXF from a GeoPackage the bench writes beforehand. The reference
// runs first; ours carries "x ogr2ogr" (our time / ogr2ogr's). Offscreen unless a platform is
// set.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "platform/com/late.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/startup/EXPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;

constexpr int kLines = 100000;
constexpr std::int32_t kLineClass = 0xA0000;

// The lines in metres, whole millimetres.
std::vector<std::vector<std::pair<double, double>>> RandomLines() {
    std::mt19937_64 random(20240517);
    std::uniform_real_distribution<double> where(0.0, 100000.0);
    std::uniform_real_distribution<double> step(-50.0, 50.0);
    std::uniform_int_distribution<int> vertices(2, 12);
    std::vector<std::vector<std::pair<double, double>>> lines(kLines);
    for (auto& line : lines) {
        double x = std::floor(where(random) * 1000) / 1000, y = std::floor(where(random) * 1000) / 1000;
        for (int n = vertices(random); n > 0; --n) {
            line.emplace_back(x, y);
            x += std::floor(step(random) * 1000) / 1000;
            y += std::floor(step(random) * 1000) / 1000;
        }
    }
    return lines;
}

const fs::path& Folder() {
    static const fs::path folder = benchFolder("bench_export_areas");
    return folder;
}

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// The program over a new document whose default area holds the lines (in millimetres), on a
// layer whose features are exported.
bool OpenDocument() {
    static const bool opened = [] {
        OpenBenchProgram(Folder().string() + "/");
        const com::Late document(m::MapDocument);
        LAYERS_MODULE::CurrentLayerID = LAYERS_MODULE::CreateLayer();
        DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Export = True WHERE LayerID = " +
                                         std::to_string(LAYERS_MODULE::CurrentLayerID));
        for (const auto& line : RandomLines()) {
            const com::Variant made = document.call("NewFeature", {com::Variant(kLineClass)});
            if (made.vt != com::VT_UNKNOWN || !made.punkVal) return false;
            const com::Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
            for (const auto& [x, y] : line)
                feature.call("AppendPoint", {com::Variant(x * 1000), com::Variant(y * 1000), com::Variant(0.0)});
            document.call("AddFeature", {made});
        }
        return true;
    }();
    return opened;
}

// The same lines in a GeoPackage of one layer, written once.
bool WriteGeoPackage(const fs::path& path) {
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GPKG");
    if (!driver) return false;
    fs::remove(path);
    GDALDatasetH ds = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds) return false;
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "roads", nullptr, wkbLineString, nullptr);
    GDALDatasetStartTransaction(ds, FALSE);
    for (const auto& line : RandomLines()) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGRGeometryH geometry = OGR_G_CreateGeometry(wkbLineString);
        for (const auto& [x, y] : line) OGR_G_AddPoint_2D(geometry, x, y);
        OGR_F_SetGeometryDirectly(feature, geometry);
        const bool made = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
        OGR_F_Destroy(feature);
        if (!made) {
            GDALClose(ds);
            return false;
        }
    }
    GDALDatasetCommitTransaction(ds);
    GDALClose(ds);
    return true;
}

double g_Reference = 0;

void BM_ExportDxf_Ogr2ogr(benchmark::State& state) {
    if (std::system("command -v ogr2ogr > /dev/null 2>&1") != 0) return state.SkipWithError("no ogr2ogr");
    const fs::path source = Folder() / "lines.gpkg";
    const fs::path target = Folder() / "ogr.dxf";
    if (!WriteGeoPackage(source)) return state.SkipWithError("the GeoPackage");
    const std::string command = "ogr2ogr -f DXF '" + target.string() + "' '" + source.string() + "' > /dev/null 2>&1";
    LoopClock clock;
    for (auto _ : state) {
        fs::remove(target);
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ogr2ogr failed");
    }
    g_Reference = clock.PerIteration(state);
    state.counters["features"] = kLines;
    state.counters["MB"] = static_cast<double>(SizeOf(target)) / 1e6;
}
BENCHMARK(BM_ExportDxf_Ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportDxf_ExportAreas(benchmark::State& state) {
    if (!OpenDocument()) return state.SkipWithError("the document");
    const fs::path target = Folder() / "ours.dxf";
    EXPORT_MODULE::ExportOneFilePerArea = true;
    LoopClock clock;
    for (auto _ : state) {
        std::int32_t area = 1;
        if (!EXPORT_MODULE::ExportAreas(area, target.string())) return state.SkipWithError("the export failed");
    }
    const double ours = clock.PerIteration(state);
    state.counters["features"] = kLines;
    state.counters["MB"] = static_cast<double>(SizeOf(target)) / 1e6;
    if (g_Reference > 0) state.counters["x ogr2ogr"] = ours / g_Reference;
}
BENCHMARK(BM_ExportDxf_ExportAreas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
