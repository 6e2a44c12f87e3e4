// The view's hit test (FeaturesAt: the hit query over the document) at 10,000 random points
// over 100,000 polylines of a native data set, against GEOS on the same lines and points in
// the same run: an STR tree of the lines (built once, outside the timing) offers the lines
// whose envelopes meet the point's hit square, and GEOS's distance from that square to each
// line says whether it is hit (zero: the line meets the square the view searches). Before
// the timing the two answers are checked equal, point by point. GEOS runs first; ours
// carries "x GEOS" (GEOS time / ours: above 1 is faster than GEOS).
#include <benchmark/benchmark.h>

#include <geos_c.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "bench/loop_clock.h"
#include "bench/native_area.h"
#include "bench/random_lines.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/view/COREVIEW.h"

namespace {

constexpr std::int32_t LINES = 100000, POINTS = 10000;
// Micro-units: 4 km square, polylines of 2 to 6 vertices with steps up to 20 m; at the view's
// scale the hit square of 12 pixels is a few metres across.
constexpr double EXTENT = 4.0e9, STEP = 2.0e7, ZOOM = 2000.0;

using Ids = std::vector<std::set<std::int32_t>>;

std::vector<std::vector<clsDPoint>> RandomPolylines() {
    std::mt19937_64 random(64);
    std::uniform_real_distribution<double> where(STEP * 6, EXTENT - STEP * 6);
    std::uniform_real_distribution<double> step(-STEP, STEP);
    std::uniform_int_distribution<int> vertices(2, 6);
    std::vector<std::vector<clsDPoint>> lines(static_cast<std::size_t>(LINES));
    for (auto& line : lines) {
        clsDPoint p(std::floor(where(random) / 1000) * 1000, std::floor(where(random) / 1000) * 1000);
        const int n = vertices(random);
        for (int k = 0; k < n; ++k) {
            line.push_back(p);
            p = clsDPoint(p.x + std::floor(step(random) / 1000) * 1000, p.y + std::floor(step(random) / 1000) * 1000);
        }
    }
    // In the spatial order an import of map sheets hands lines out.
    const auto key = [](const std::vector<clsDPoint>& line) {
        return ZOrderKey(LineBox{line[0].x, line[0].y, line[0].x, line[0].y}, 1.0e8);
    };
    std::stable_sort(lines.begin(), lines.end(), [&key](const auto& a, const auto& b) { return key(a) < key(b); });
    return lines;
}

struct Fixture {
    NativeAreaDocument area{"bench_view_hit"};
    std::vector<std::vector<clsDPoint>> lines = RandomPolylines();
    // Never destroyed: the document goes with its last view, and the area keeps it to the end.
    clsCoreView* view = new clsCoreView;
    std::vector<clsDPoint> viewPoints;
    std::vector<Rectangle> squares;  // the hit square of each point, in map units
    bool ok = false;

    Fixture() {
        ok = area.AddPolylines(lines);
        view->SetClientSize(800, 600);
        view->SetDocument(area.doc);
        view->SetZoom(ZOOM);
        view->MoveReferencePoint(clsDPoint(0, EXTENT), 1);
        std::mt19937_64 random(10000);
        std::uniform_real_distribution<double> where(0.0, EXTENT);
        for (std::int32_t k = 0; k < POINTS; ++k) {
            const clsDPoint p = view->FromMapUnmagnified(clsDPoint(where(random), where(random)));
            viewPoints.push_back(p);
            // The square FeaturesAt searches: the hit size in pixels round the view point.
            const double s = area.doc->GetHitSize();
            squares.push_back(view->ToMapRect(Rectangle(p.x - s / 2, p.y - s / 2, s, s)));
        }
    }
};

Fixture& Data() { return LivingFixture<Fixture>(); }

struct Geos {
    GEOSContextHandle_t handle = GEOS_init_r();
    GEOSSTRtree* tree = GEOSSTRtree_create_r(handle, 10);
    std::vector<GEOSGeometry*> lines;
    std::vector<std::int32_t> ids;  // the feature ID of each line, 1 first
    Geos() {
        const auto& data = Data();
        for (std::size_t k = 0; k < data.lines.size(); ++k) {
            const auto& points = data.lines[k];
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, static_cast<unsigned>(points.size()), 2);
            for (std::size_t i = 0; i < points.size(); ++i)
                GEOSCoordSeq_setXY_r(handle, seq, static_cast<unsigned>(i), points[i].x, points[i].y);
            lines.push_back(GEOSGeom_createLineString_r(handle, seq));
            ids.push_back(static_cast<std::int32_t>(k + 1));
        }
        for (std::size_t k = 0; k < lines.size(); ++k) GEOSSTRtree_insert_r(handle, tree, lines[k], &ids[k]);
        // The tree is built at its first query, here rather than in the timing.
        GEOSGeometry* nowhere = GEOSGeom_createPointFromXY_r(handle, -1, -1);
        GEOSSTRtree_query_r(handle, tree, nowhere, [](void*, void*) {}, nullptr);
        GEOSGeom_destroy_r(handle, nowhere);
    }
    ~Geos() {
        GEOSSTRtree_destroy_r(handle, tree);
        for (auto* g : lines) GEOSGeom_destroy_r(handle, g);
        GEOS_finish_r(handle);
    }
    GEOSGeometry* Square(const Rectangle& r) const {
        return GEOSGeom_createRectangle_r(handle, r.MinX(), r.MinY(), r.MaxX(), r.MaxY());
    }
};

Geos& GeosData() {
    static Geos geos;
    return geos;
}

struct Visit {
    const Geos* geos;
    GEOSGeometry* square;
    std::set<std::int32_t>* hits;  // none: only counted
    std::int64_t count;
};

void Candidate(void* item, void* context) {
    auto* visit = static_cast<Visit*>(context);
    const auto* id = static_cast<const std::int32_t*>(item);
    const GEOSGeometry* line = visit->geos->lines[static_cast<std::size_t>(*id - 1)];
    double d = 1;
    GEOSDistance_r(visit->geos->handle, visit->square, line, &d);
    if (d != 0) return;
    ++visit->count;
    if (visit->hits) visit->hits->insert(*id);
}

// The lines GEOS finds within the hit square of point k (into hits when given).
std::int64_t GeosHits(std::size_t k, std::set<std::int32_t>* hits) {
    Geos& geos = GeosData();
    GEOSGeometry* square = geos.Square(Data().squares[k]);
    Visit visit{&geos, square, hits, 0};
    GEOSSTRtree_query_r(geos.handle, geos.tree, square, &Candidate, &visit);
    GEOSGeom_destroy_r(geos.handle, square);
    return visit.count;
}

std::int64_t OurHits(std::size_t k, std::set<std::int32_t>* hits) {
    Fixture& data = Data();
    const std::unique_ptr<clsFeatureList> found = data.view->FeaturesAt(data.viewPoints[k], false);
    if (hits) {
        clsDrawnObject* object = nullptr;
        for (std::int32_t i = 0; found->GetAt(i, &object) == 0; ++i) hits->insert(object->GetID());
    }
    return found->GetCount();
}

// Both answers for every point, compared once.
bool AnswersAgree(std::int64_t* total) {
    static const bool agree = [total] {
        *total = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(POINTS); ++k) {
            std::set<std::int32_t> ours, theirs;
            OurHits(k, &ours);
            GeosHits(k, &theirs);
            if (ours != theirs) return false;
            *total += static_cast<std::int64_t>(ours.size());
        }
        return true;
    }();
    return agree;
}

double g_Geos = 0;

void Counters(benchmark::State& state, std::int64_t hits) {
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * POINTS, benchmark::Counter::kIsRate);
    state.counters["hits/point"] = static_cast<double>(hits) / POINTS;
}

// Every point once per iteration through hitsAt; the seconds per iteration.
template <class HitsAt>
double TimeAllPoints(benchmark::State& state, HitsAt hitsAt) {
    std::int64_t total = 0;
    if (!Data().ok) {
        state.SkipWithError("setup");
        return 0;
    }
    if (!AnswersAgree(&total)) {
        state.SkipWithError("the view and GEOS disagree");
        return 0;
    }
    const LoopClock timer;
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(POINTS); ++k) hits += hitsAt(k, nullptr);
        benchmark::DoNotOptimize(hits);
    }
    Counters(state, hits);
    return timer.PerIteration(state);
}

void BM_GeosSquareDistance(benchmark::State& state) { g_Geos = TimeAllPoints(state, GeosHits); }
BENCHMARK(BM_GeosSquareDistance)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewFeaturesAt(benchmark::State& state) {
    const double ours = TimeAllPoints(state, OurHits);
    if (g_Geos > 0 && ours > 0) state.counters["x GEOS"] = g_Geos / ours;
}
BENCHMARK(BM_ViewFeaturesAt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
