// Reading features out through the entry points a format library calls: 100,000 polylines of
// 20 points in one area of a document (a memory world), listed in a feature-ID list file, read
// with TVX_FeaturesNext over the list and TVX_FeatureGetDesc with a point buffer of 20. The
// reference, in the same run: the same lines as features of an OGR Memory layer, read with
// OGR_L_GetNextFeature and OGR_G_GetPoints into buffers of 20. The reference runs first; ours
// carries "x ogr" (our time / OGR's).
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "bench/scratch_folder.h"
#include "core/document/COREDOC.h"
#include "core/exchange/TVX.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"

namespace {

constexpr std::int32_t LINES = 100000;
constexpr std::int32_t POINTS = 20;
constexpr double SIZE = 1000000.0;  // each line's extent along both axes, micro-units

double g_Reference = 0;

// The line i: from (2 i SIZE, 0) to SIZE further in x and y, evenly, on whole millimetres.
void LinePoint(std::int32_t line, std::int32_t k, double* x, double* y) {
    *x = 2.0 * SIZE * line + 50000.0 * k;
    *y = 50000.0 * k;
}

void BM_ReadLines_OgrMemory(benchmark::State& state) {
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("Memory");
    if (!driver) return state.SkipWithError("no Memory driver");
    GDALDatasetH dataset = GDALCreate(driver, "lines", 0, 0, 0, GDT_Unknown, nullptr);
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, "lines", nullptr, wkbLineString, nullptr);
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    for (std::int32_t i = 0; i < LINES; ++i) {
        OGRFeatureH feature = OGR_F_Create(definition);
        OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString25D);
        for (std::int32_t k = 0; k < POINTS; ++k) {
            double x = 0, y = 0;
            LinePoint(i, k, &x, &y);
            OGR_G_AddPoint(line, x, y, 0);
        }
        OGR_F_SetGeometryDirectly(feature, line);
        if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) return state.SkipWithError("create");
        OGR_F_Destroy(feature);
    }
    double xs[POINTS], ys[POINTS], zs[POINTS];
    double sum = 0;
    std::int64_t points = 0;
    LoopClock clock;
    for (auto _ : state) {
        OGR_L_ResetReading(layer);
        points = 0;
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            OGRGeometryH line = OGR_F_GetGeometryRef(feature);
            const int n = OGR_G_GetPoints(line, xs, sizeof(double), ys, sizeof(double), zs, sizeof(double));
            points += n;
            sum += xs[n - 1];
            OGR_F_Destroy(feature);
        }
    }
    g_Reference = clock.PerIteration(state);
    benchmark::DoNotOptimize(sum);
    GDALClose(dataset);
    state.counters["points"] = static_cast<double>(points);
}

// The document, its lines in one area and the list naming them, made once.
struct Transfer {
    Transfer() : world(doc) {
        setenv("ORBEL_HOME", benchFolder("bench_tvx").c_str(), 1);
        previous = GetCoreApp()->SetDoc(&doc);
        const std::int32_t area = world.GetDefaultArea();
        std::vector<clsDPoint> p(POINTS);
        for (std::int32_t i = 0; i < LINES; ++i) {
            for (std::int32_t k = 0; k < POINTS; ++k) {
                double x = 0, y = 0;
                LinePoint(i, k, &x, &y);
                p[k] = clsDPoint(x, y, 0.0);
            }
            auto* line = new clsPolyline(i + 1, POINTS, p.data(), false);
            line->SetAreaID(area);
            doc.AddFeature(line, nullptr);
        }
        list = (benchFolder("bench_tvx") / "lines.fid").string();
        std::ofstream out(list, std::ios::binary);
        const auto put = [&](std::uint32_t v) {
            const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                                   static_cast<char>(v >> 24)};
            out.write(bytes, 4);
        };
        put(static_cast<std::uint32_t>(area));
        for (std::int32_t i = 0; i < LINES; ++i) put(static_cast<std::uint32_t>(i + 1));
        put(0);
        put(0);
    }
    ~Transfer() { GetCoreApp()->SetDoc(previous); }
    clsCoreDoc doc;
    memworld::MemoryWorld world;
    clsCoreDoc* previous = nullptr;
    std::string list;
};

void BM_ReadLines_Tvx(benchmark::State& state) {
    static Transfer transfer;
    transfer.doc.BeginExporting();
    double buffer[POINTS * 3];
    double sum = 0;
    std::int64_t points = 0;
    LoopClock clock;
    for (auto _ : state) {
        const TVX_HANDLE iterator = TVX_NamedExportListIterator(transfer.list.c_str());
        if (!iterator) return state.SkipWithError("list");
        points = 0;
        std::int32_t kind = 0;
        while (const TVX_HANDLE feature = TVX_FeaturesNext(iterator, &kind)) {
            TVX_PolylineDesc d{};
            d.header.kind = kind;
            d.capacity = POINTS;
            d.points = buffer;
            if (kind != TVX_KIND_POLYLINE || TVX_FeatureGetDesc(feature, &d.header) != -1)
                return state.SkipWithError("description");
            points += d.pointCount;
            sum += buffer[3 * (d.pointCount - 1)];
        }
        TVX_FeaturesEnd(iterator);
    }
    const double perIteration = clock.PerIteration(state);
    transfer.doc.EndExporting();
    benchmark::DoNotOptimize(sum);
    state.counters["points"] = static_cast<double>(points);
    if (g_Reference > 0) state.counters["x ogr"] = perIteration / g_Reference;
}

}  // namespace

BENCHMARK(BM_ReadLines_OgrMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadLines_Tvx)->Unit(benchmark::kMillisecond)->UseRealTime();
