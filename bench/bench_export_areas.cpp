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

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/loop_clock.h"
#include "bench/mainwin_bench.h"
#include "bench/random_polylines.h"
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

constexpr int kLines = bench_polylines::kCount;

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
        return bench_polylines::AddPolylines(document);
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
    for (const auto& line : bench_polylines::RandomPolylines()) {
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
