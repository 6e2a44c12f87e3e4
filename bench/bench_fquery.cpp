// Window queries through the feature query over 1,000,000 small polylines of a native data
// set under a document's world (40 km square, lines up to 100 m long, windows of 500 m, as in
// bench_quadtree): each window is a feature query in mode 0 (bounds meet the window) run by
// the document (Begin, the world's walk over its data sets, the quadtree's walk offering every
// candidate, the area, rectangle and display-property tests, the priority buckets, the
// delivery into the result list, End). The reference, in the same run over the same tree and
// windows: the bare quadtree walk (ForEachFeature) counting the features whose bounds meet the
// window. The tree is held resident (trimming suspended) so that both time the walk and not
// the paging; the storage is a single file in the temporary folder, named by the process.
// The reference runs first; ours carries "x bare walk" (our time / the walk's: the cost of the
// query layer as a factor), the objects the walk offers the query per window (the quadrant
// offers all of its own; the bare walk skips those that miss on the bounds it keeps beside
// them, without touching them), and queries per second for both.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/FQUERY.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASRC.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/STGMGR.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "bench/random_lines.h"
#include "bench/native_area.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::int32_t FEATURES = 1000000;
constexpr std::int32_t QUERIES = 1000;
// Micro-units: 40 km across, lines up to 100 m long, windows of 500 m.
constexpr double EXTENT = 4.0e10;
constexpr double LINE_SPAN = 1.0e8;
constexpr double WINDOW = 5.0e8;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const std::vector<Rectangle>& Windows() {
    static const std::vector<Rectangle> windows = [] {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> where(0.0, EXTENT - WINDOW);
        std::vector<Rectangle> v;
        v.reserve(QUERIES);
        for (std::int32_t i = 0; i < QUERIES; ++i) {
            const double x = where(random);
            v.emplace_back(x, where(random), WINDOW, WINDOW);
        }
        return v;
    }();
    return windows;
}

// The document with one native area of the lines, added in the spatial order an import of
// map sheets gives.
struct Fixture {
    Fixture() {
        std::vector<LineBox> boxes = RandomLineBoxes(FEATURES, 23, EXTENT, LINE_SPAN);
        std::stable_sort(boxes.begin(), boxes.end(), [](const LineBox& a, const LineBox& b) {
            return ZOrderKey(a, 1.0e8) < ZOrderKey(b, 1.0e8);
        });
        std::vector<std::pair<clsDPoint, clsDPoint>> lines;
        lines.reserve(boxes.size());
        for (const LineBox& b : boxes) lines.emplace_back(clsDPoint(b.x0, b.y0), clsDPoint(b.x1, b.y1));
        ok = area.AddLines(lines);
    }

    NativeAreaDocument area{"bench_fquery"};
    clsCoreDoc* doc = area.doc;
    clsQuadtree* tree = area.tree;
    bool ok = false;
};

Fixture& Data() { return LivingFixture<Fixture>(); }

double g_Reference = 0;
std::int64_t g_ReferenceHits = 0;

void Report(benchmark::State& state, double seconds, std::int64_t hits, bool withRatio) {
    const double perIteration = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
    state.counters["hits/query"] = static_cast<double>(hits) / QUERIES;
    if (perIteration <= 0) return;
    state.counters["queries/s"] = QUERIES / perIteration;
    if (withRatio && g_Reference > 0) state.counters["x bare walk"] = perIteration / g_Reference;
}

struct Walk {
    const Rectangle* window;
    std::int64_t hits;
};

// The feature query's own rectangle test (mode 0), so that both count the same features.
std::int32_t CountMeeting(clsDrawnObject* feature, void* context) {
    auto* walk = static_cast<Walk*>(context);
    Rectangle bounds;
    feature->GetBounds(&bounds);
    if (walk->window->Overlaps(bounds)) ++walk->hits;
    return 0;
}

void BM_Quadtree_BareWalk(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ok) return state.SkipWithError("setup");
    Walk walk{nullptr, 0};
    double seconds = 0;
    for (auto _ : state) {
        walk.hits = 0;
        const auto start = Clock::now();
        for (const Rectangle& w : Windows()) {
            walk.window = &w;
            if (data.tree->ForEachFeature(&CountMeeting, &walk, &w, -1) != 0) return state.SkipWithError("walk");
        }
        seconds += Seconds(Clock::now() - start);
    }
    g_Reference = seconds / static_cast<double>(state.iterations());
    g_ReferenceHits = walk.hits;
    Report(state, seconds, walk.hits, false);
}

// Counts the objects the walk offers, once before the timing: the quadrant offers each of its
// features, and the candidate step sorts out those that miss the window.
struct CountingQuery : clsFeatureQuery {
    using clsFeatureQuery::clsFeatureQuery;
    bool Examine(clsDrawnObject* object) override {
        ++offered;
        return clsFeatureQuery::Examine(object);
    }
    std::int64_t offered = 0;
};

std::int64_t OfferedPerRun(Fixture& data) {
    clsFeatureList results;
    std::int64_t offered = 0;
    for (const Rectangle& w : Windows()) {
        CountingQuery query(&results, FQ_BOUNDS_MEET);
        query.SetDocument(data.doc);
        query.SetRect(w);
        data.doc->RunQuery(&query, -1);
        offered += query.offered;
        results.RemoveAll();
    }
    return offered;
}

void BM_FeatureQuery_Window(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ok) return state.SkipWithError("setup");
    state.counters["offered/query"] = static_cast<double>(OfferedPerRun(data)) / QUERIES;
    clsFeatureList results;
    std::int64_t hits = 0;
    double seconds = 0;
    for (auto _ : state) {
        hits = 0;
        const auto start = Clock::now();
        for (const Rectangle& w : Windows()) {
            clsFeatureQuery query(&results, FQ_BOUNDS_MEET);
            query.SetDocument(data.doc);
            query.SetRect(w);
            data.doc->RunQuery(&query, -1);
            hits += results.GetCount();
            results.RemoveAll();
        }
        seconds += Seconds(Clock::now() - start);
    }
    if (g_ReferenceHits > 0 && hits != g_ReferenceHits) return state.SkipWithError("the query and the walk disagree");
    Report(state, seconds, hits, true);
}

}  // namespace

BENCHMARK(BM_Quadtree_BareWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FeatureQuery_Window)->Unit(benchmark::kMillisecond)->UseRealTime();
