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
#include <string>

#include "bench/loop_clock.h"
#include "bench/module_import.h"
#include "bench/scratch_folder.h"
#include "modules/common/tests/dgn_fixture.h"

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

}  // namespace

BENCHMARK(BM_DgnImport_Gdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DgnImport_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
