// 100,000 five-point polylines made as an import module makes them, against the same
// clsPolyline objects built directly, in one run:
// - the reference: new clsPolyline(id, 5, points, false) each;
// - through the import sink: CreateObject of a MapPolyline asking IMapTransferPolyline, its
//   AppendPoints with the five records, AddObject, Release.
// Only the making is timed; the objects are freed between iterations. The sink's case reports
// its ratio to the reference (x_direct).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/loop_clock.h"
#include "core/automation/OAPOLY.h"
#include "core/automation/OAWRAP.h"
#include "core/exchange/IMPSINK.h"
#include "core/objects/POLYLINE.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

constexpr int kPolylines = 100000;
constexpr int kPoints = 5;

double g_directSeconds = 0.0;  // per iteration, left by the reference case

// The points of polyline i: a short zigzag on a 1000 by 100 grid of cells.
void PointsOf(int i, clsDPoint (&points)[kPoints]) {
    const double x = 10000.0 * (i % 1000), y = 10000.0 * (i / 1000);
    for (int k = 0; k < kPoints; ++k) points[k] = clsDPoint(x + 2000.0 * k, y + (k % 2) * 1500.0);
}

void BM_Direct_NewPolylines(benchmark::State& state) {
    std::vector<clsPolyline*> made;
    made.reserve(kPolylines);
    CallClock clock;
    for (auto _ : state) {
        clock.Start();
        for (int i = 0; i < kPolylines; ++i) {
            clsDPoint points[kPoints];
            PointsOf(i, points);
            made.push_back(new clsPolyline(i + 1, kPoints, points, false));
        }
        clock.Stop();
        state.PauseTiming();
        for (clsPolyline* line : made) delete line;
        made.clear();
        state.ResumeTiming();
    }
    g_directSeconds = clock.PerIteration(state);
    state.SetItemsProcessed(state.iterations() * kPolylines);
}

void BM_Sink_TransferAppendPoints(benchmark::State& state) {
    CallClock clock;
    std::int64_t filled = 0;
    for (auto _ : state) {
        auto* sink = new clsImportSink;
        IMapImportSink* face = nullptr;
        if (FAILED(sink->QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&face)))) {
            state.SkipWithError("no sink face");
            sink->Release();
            return;
        }
        clock.Start();
        for (int i = 0; i < kPolylines; ++i) {
            clsDPoint points[kPoints];
            PointsOf(i, points);
            IMapTransferPolyline* line = nullptr;
            if (FAILED(face->CreateObject(CLSID_MapPolyline, IID_IMapTransferPolyline,
                                          reinterpret_cast<void**>(&line), nullptr)))
                break;
            if (line->AppendPoints(points, 0, kPoints) == S_OK && face->AddObject(line, nullptr) == S_OK) ++filled;
            line->Release();
        }
        clock.Stop();
        state.PauseTiming();
        face->Release();
        sink->Release();  // frees what it made
        state.ResumeTiming();
    }
    if (filled != static_cast<std::int64_t>(state.iterations()) * kPolylines)
        state.SkipWithError("a polyline was not made");
    state.SetItemsProcessed(state.iterations() * kPolylines);
    if (g_directSeconds > 0.0) state.counters["x_direct"] = clock.PerIteration(state) / g_directSeconds;
}

}  // namespace

// The reference first, so that the ratio has it.
BENCHMARK(BM_Direct_NewPolylines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sink_TransferAppendPoints)->Unit(benchmark::kMillisecond);
