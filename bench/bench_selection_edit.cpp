// The similarity transform of a selection of 100,000 polylines (3 to 6 vertices each, within
// 40 km) held by a document whose world is in memory: the pre-check of every feature, the
// extent, the host's two answers, the copies the undo step keeps, each feature recorded,
// transformed and rounded, the post-check and the commit (each feature offered for placement
// again). A quarter turn about the origin, four runs each, so that the lines come back.
// BM_SelectionTransform_Undone times the transform and the undo that writes every copy back;
// BM_SelectionTransform times the transform alone (the step it leaves is dropped untimed).
// The reference, first in the same run: a clone of each of the same polylines, then each
// destroyed, the least an edit that keeps a copy of every feature must do. Ours carry
// "x clone all" (our time / the reference's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/loop_clock.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"

namespace {

constexpr std::int32_t FEATURES = 100000;
constexpr double EXTENT = 4.0e10;    // 40 km in micro-units
constexpr double STEP = 5.0e7;       // vertices up to 50 m apart

double g_Reference = 0;  // per iteration, left by the reference

struct Fixture {
    Fixture() : previous(GetCoreApp()->SetDoc(&doc)) {
        doc.GetUndoManager().SetStackSize(0);
        selection = doc.MakeDefaultSelection();
        std::mt19937_64 random(31);
        std::uniform_real_distribution<double> where(-EXTENT / 2, EXTENT / 2);
        std::uniform_real_distribution<double> step(-STEP, STEP);
        std::uniform_int_distribution<int> count(3, 6);
        std::vector<clsDPoint> points;
        clsFeatureList all;  // not owning
        for (std::int32_t i = 0; i < FEATURES; ++i) {
            points.clear();
            clsDPoint p(std::round(where(random) / 1000) * 1000, std::round(where(random) / 1000) * 1000);
            const int n = count(random);
            for (int k = 0; k < n; ++k) {
                points.push_back(p);
                p = clsDPoint(p.x + std::round(step(random) / 1000) * 1000, p.y + std::round(step(random) / 1000) * 1000);
            }
            auto* line = new clsPolyline(0, n, points.data(), false);
            line->SetAreaID(world.GetDefaultArea());
            if (doc.AddFeature(line) != 0) {
                delete line;
                return;
            }
            lines.push_back(line);
            all.Add(line);
        }
        // In one go: each single addition works out the selection's whole extent again.
        selection->AddList(&all);
        all.RemoveAll();
        selection->Activate();
        doc.SetHostQueryHandler([](clsQueryInfo& q) { q.answer1 = true; });
        ok = selection->GetCount() == FEATURES;
    }
    ~Fixture() { GetCoreApp()->SetDoc(previous); }

    // A quarter turn anticlockwise about the origin; 0 when done.
    std::int32_t Turn() { return doc.SelectionTransform(clsDPoint(0, 0), clsDPoint(1e6, 0), clsDPoint(0, 0), clsDPoint(0, 1e6), 0); }

    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};
    clsCoreDoc* previous;
    clsSelection* selection = nullptr;
    std::vector<clsPolyline*> lines;
    bool ok = false;
};

Fixture& Data() {
    static Fixture* fixture = new Fixture();  // lives to the end of the run
    return *fixture;
}

void Report(benchmark::State& state, const LoopClock& clock) {
    state.SetItemsProcessed(state.iterations() * FEATURES);
    const double seconds = clock.PerIteration(state);
    if (g_Reference > 0 && seconds > 0) state.counters["x clone all"] = seconds / g_Reference;
}

void BM_CloneAndDestroyAll(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ok) return state.SkipWithError("setup");
    std::vector<clsDrawnObject*> copies(data.lines.size());
    LoopClock clock;
    for (auto _ : state) {
        for (std::size_t i = 0; i < data.lines.size(); ++i) copies[i] = data.lines[i]->Clone(nullptr);
        benchmark::DoNotOptimize(copies.data());
        for (clsDrawnObject* copy : copies) delete copy;
    }
    g_Reference = clock.PerIteration(state);
    state.SetItemsProcessed(state.iterations() * FEATURES);
}

void BM_SelectionTransform_Undone(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ok) return state.SkipWithError("setup");
    clsUndoManager& undo = data.doc.GetUndoManager();
    LoopClock clock;
    for (auto _ : state) {
        if (data.Turn() != 0) return state.SkipWithError("transform refused");
        if (undo.Undo() != 0) return state.SkipWithError("nothing to undo");
    }
    Report(state, clock);
}

void BM_SelectionTransform(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ok) return state.SkipWithError("setup");
    clsUndoManager& undo = data.doc.GetUndoManager();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (data.Turn() != 0) return state.SkipWithError("transform refused");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        undo.ClearTransactions();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FEATURES);
    const double perIteration = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
    if (g_Reference > 0 && perIteration > 0) state.counters["x clone all"] = perIteration / g_Reference;
}

}  // namespace

BENCHMARK(BM_CloneAndDestroyAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SelectionTransform_Undone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_SelectionTransform)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
