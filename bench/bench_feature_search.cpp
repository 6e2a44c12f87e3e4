// Nearest-vertex and nearest-segment search of a feature (IndexOfNearest, SegmentNearest)
// on a polyline of 100,000 vertices, against GEOS's distance from the same query points to
// the same vertices (a multipoint) and the same line, in the same run.
//
// The polyline is searched as stored (its points packed; also with its decoded points
// dropped before every query) and as after a first edit (a generic list). GEOS runs plain
// (every call walks the geometry, as our searches do) and prepared (an index built once,
// outside the timing). GEOS benchmarks run first; ours carry "x GEOS" and "x GEOS
// prepared" (GEOS time / ours: above 1 is faster than GEOS).
#include <benchmark/benchmark.h>

#include <geos_c.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/loop_clock.h"
#include "core/objects/COMPLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/random_walk.h"
#include "core/view/COREAPP.h"

namespace {

constexpr std::int32_t VERTICES = 100000;
constexpr int QUERIES = 16;

// Survey-like steps of about 3 m; query points spread over the walk's bounds.
struct Fixture {
    std::vector<clsDPoint> vertices = RandomWalk(VERTICES, 2024, 3e6);
    std::vector<clsDPoint> queries;
    Fixture() {
        const Rectangle bounds(vertices.data(), VERTICES);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int k = 0; k < QUERIES; ++k)
            queries.emplace_back(bounds.MinX() + bounds.Width() * u(rng), bounds.MinY() + bounds.Height() * u(rng));
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

// The polyline as stored, and one whose points were expanded by an edit.
clsPolyline& Stored() {
    static clsPolyline line(1, VERTICES, Data().vertices.data(), false);
    return line;
}

// Kept for the whole run: it is never deleted, so its list never leaves at exit.
clsPolyline& Expanded() {
    static clsPolyline* line = [] {
        auto* l = new clsPolyline(2, VERTICES, Data().vertices.data(), false);
        clsDPoint first;
        l->GetPoint(0, &first);
        l->SetPoint(0, first);  // the first change expands the packed points
        GetCoreApp()->GetCompactionQueue().Remove(l->GetGeometry()->GetList());
        return l;
    }();
    return *line;
}

struct Geos {
    GEOSContextHandle_t handle = GEOS_init_r();
    GEOSGeometry* line = nullptr;
    GEOSGeometry* vertices = nullptr;
    const GEOSPreparedGeometry* preparedLine = nullptr;
    const GEOSPreparedGeometry* preparedVertices = nullptr;
    std::vector<GEOSGeometry*> queries;
    Geos() {
        const auto& data = Data();
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, VERTICES, 2);
        std::vector<GEOSGeometry*> points;
        for (std::int32_t k = 0; k < VERTICES; ++k) {
            const clsDPoint& p = data.vertices[static_cast<std::size_t>(k)];
            GEOSCoordSeq_setXY_r(handle, seq, static_cast<unsigned>(k), p.x, p.y);
            points.push_back(GEOSGeom_createPointFromXY_r(handle, p.x, p.y));
        }
        line = GEOSGeom_createLineString_r(handle, seq);
        vertices = GEOSGeom_createCollection_r(handle, GEOS_MULTIPOINT, points.data(), VERTICES);
        preparedLine = GEOSPrepare_r(handle, line);
        preparedVertices = GEOSPrepare_r(handle, vertices);
        for (const auto& q : data.queries) queries.push_back(GEOSGeom_createPointFromXY_r(handle, q.x, q.y));
    }
    ~Geos() {
        for (auto* q : queries) GEOSGeom_destroy_r(handle, q);
        GEOSPreparedGeom_destroy_r(handle, preparedLine);
        GEOSPreparedGeom_destroy_r(handle, preparedVertices);
        GEOSGeom_destroy_r(handle, line);
        GEOSGeom_destroy_r(handle, vertices);
        GEOS_finish_r(handle);
    }
};

Geos& GeosData() {
    static Geos geos;
    return geos;
}

// Seconds per iteration of each GEOS benchmark run so far (0: not run).
double g_GeosVertex = 0, g_GeosVertexPrepared = 0, g_GeosSegment = 0, g_GeosSegmentPrepared = 0;

// Ratios of the GEOS runs' time to ours; both ask every query point each iteration.
void Counters(benchmark::State& state, double ours, double geos, double geosPrepared) {
    state.counters["queries/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * QUERIES, benchmark::Counter::kIsRate);
    if (geos > 0 && ours > 0) state.counters["x GEOS"] = geos / ours;
    if (geosPrepared > 0 && ours > 0) state.counters["x GEOS prepared"] = geosPrepared / ours;
}

// ---- GEOS ----

template <bool Prepared>
void GeosDistance(benchmark::State& state, GEOSGeometry* Geos::*geometry, const GEOSPreparedGeometry* Geos::*prepared,
                  double* seconds) {
    Geos& geos = GeosData();
    const LoopClock timer;
    for (auto _ : state) {
        double total = 0;
        for (auto* q : geos.queries) {
            double d = 0;
            if constexpr (Prepared)
                GEOSPreparedDistance_r(geos.handle, geos.*prepared, q, &d);
            else
                GEOSDistance_r(geos.handle, geos.*geometry, q, &d);
            total += d;
        }
        benchmark::DoNotOptimize(total);
    }
    *seconds = timer.PerIteration(state);
    state.counters["queries/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * QUERIES, benchmark::Counter::kIsRate);
}

void BM_GeosVertexDistance(benchmark::State& state) {
    GeosDistance<false>(state, &Geos::vertices, &Geos::preparedVertices, &g_GeosVertex);
}
BENCHMARK(BM_GeosVertexDistance)->Unit(benchmark::kMillisecond);

void BM_GeosVertexDistancePrepared(benchmark::State& state) {
    GeosDistance<true>(state, &Geos::vertices, &Geos::preparedVertices, &g_GeosVertexPrepared);
}
BENCHMARK(BM_GeosVertexDistancePrepared)->Unit(benchmark::kMillisecond);

void BM_GeosLineDistance(benchmark::State& state) {
    GeosDistance<false>(state, &Geos::line, &Geos::preparedLine, &g_GeosSegment);
}
BENCHMARK(BM_GeosLineDistance)->Unit(benchmark::kMillisecond);

void BM_GeosLineDistancePrepared(benchmark::State& state) {
    GeosDistance<true>(state, &Geos::line, &Geos::preparedLine, &g_GeosSegmentPrepared);
}
BENCHMARK(BM_GeosLineDistancePrepared)->Unit(benchmark::kMillisecond);

// ---- Ours ----

void IndexOfNearest(benchmark::State& state, clsPolyline& line) {
    const auto& data = Data();
    const LoopClock timer;
    for (auto _ : state) {
        double total = 0;
        for (const auto& q : data.queries) {
            clsPointPair query;
            query.target = q;
            line.IndexOfNearest(&query, -1);
            total += query.distance;
        }
        benchmark::DoNotOptimize(total);
    }
    Counters(state, timer.PerIteration(state), g_GeosVertex, g_GeosVertexPrepared);
}

// beforeEach runs ahead of every query, inside the timing.
template <class BeforeEach>
void SegmentNearest(benchmark::State& state, clsPolyline& line, BeforeEach beforeEach) {
    const auto& data = Data();
    const LoopClock timer;
    for (auto _ : state) {
        double total = 0;
        for (const auto& q : data.queries) {
            beforeEach();
            clsDPoint nearest;
            double distance = 0;
            total += line.SegmentNearest(q, &nearest, &distance, false);
            total += distance;
        }
        benchmark::DoNotOptimize(total);
    }
    Counters(state, timer.PerIteration(state), g_GeosSegment, g_GeosSegmentPrepared);
}

void Nothing() {}

void BM_IndexOfNearestStored(benchmark::State& state) { IndexOfNearest(state, Stored()); }
BENCHMARK(BM_IndexOfNearestStored)->Unit(benchmark::kMillisecond);

void BM_IndexOfNearestExpanded(benchmark::State& state) { IndexOfNearest(state, Expanded()); }
BENCHMARK(BM_IndexOfNearestExpanded)->Unit(benchmark::kMillisecond);

// The segment walk reads each vertex on its own: a packed list answers from the points it
// keeps decoded after the first read.
void BM_SegmentNearestStored(benchmark::State& state) { SegmentNearest(state, Stored(), Nothing); }
BENCHMARK(BM_SegmentNearestStored)->Unit(benchmark::kMillisecond);

// The same with the decoded points dropped before every query (two other lists read since),
// so that each query decodes the packed points once more.
void BM_SegmentNearestStoredCold(benchmark::State& state) {
    static const std::vector<clsDPoint> others = RandomWalk(64, 11);
    static const clsCompressedPointList a(others.data(), 64), b(others.data(), 64);
    SegmentNearest(state, Stored(), [] {
        clsDPoint p;
        a.GetPoint(0, &p);
        b.GetPoint(0, &p);
    });
}
BENCHMARK(BM_SegmentNearestStoredCold)->Unit(benchmark::kMillisecond);

void BM_SegmentNearestExpanded(benchmark::State& state) { SegmentNearest(state, Expanded(), Nothing); }
BENCHMARK(BM_SegmentNearestExpanded)->Unit(benchmark::kMillisecond);

}  // namespace
