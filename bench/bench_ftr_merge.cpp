// The four polygon combinations on two overlapping 400-vertex stars: called late-bound by
// name on NT polygon features of a document (the operation, the undo step with the
// receiver's copy, the pieces added and the other feature taken out), then directly on the
// core polygons without a document, then through GEOS overlay of the same rings, in one run.
// Only the call is timed: the undo that puts the features back (late-bound) and the fresh
// copy of the receiver (direct) run outside it. GEOS runs first; ours carry "x GEOS" (GEOS
// time / ours: above 1 is faster than GEOS) and the late-bound calls "x direct" as well.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/geos_ring.h"
#include "core/automation/OAFTR.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace {

namespace com = platform::com;

constexpr int VERTICES = 400;
const char* const kMembers[] = {"Union", "Subtract", "Intersect", "XOR"};

using Points = std::vector<clsDPoint>;

// Star-shaped round (cx, cy) in metres, radii between r0 and r1, at whole millimetres.
Points Star(std::mt19937_64& rng, double cx, double cy, double r0, double r1) {
    std::uniform_real_distribution<double> radius(r0, r1);
    Points ring;
    for (int i = 0; i < VERTICES; ++i) {
        const double a = 2 * M_PI * i / VERTICES;
        const double r = radius(rng);
        ring.emplace_back(std::round((cx + r * std::cos(a)) * 1000) * 1000,
                          std::round((cy + r * std::sin(a)) * 1000) * 1000);
    }
    return ring;
}

struct Shapes {
    Points a, b;
    Shapes() {
        std::mt19937_64 rng(81);
        a = Star(rng, 500, 500, 300, 400);
        b = Star(rng, 800, 600, 300, 400);
    }
};
const Shapes& Data() {
    static const Shapes shapes;
    return shapes;
}

clsNTPolygon* NewPolygon(const Points& ring) {
    const clsRingRange rings[] = {{0, VERTICES}};
    return new clsNTPolygon(0, rings, 1, VERTICES, ring.data());
}

com::Late FaceOf(clsDrawnObject* object) {
    void* out = nullptr;
    object->GetInterface(IID_IMapFeature, &out);
    return com::Late(com::Ptr<com::IDispatch>::adopt(static_cast<IMapFeature*>(out)));
}
com::Variant Arg(const com::Late& object) {
    object.object()->AddRef();
    return com::Variant::adopt(object.object());
}

double g_Geos[4] = {};    // seconds per call, per member
double g_Direct[4] = {};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GeosOverlay(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry* a = GEOSGeom_createPolygon_r(h, GeosRing(h, Data().a), nullptr, 0);
    GEOSGeometry* b = GEOSGeom_createPolygon_r(h, GeosRing(h, Data().b), nullptr, 0);
    double total = 0;
    int pieces = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GEOSGeometry* r = m == 0   ? GEOSUnion_r(h, a, b)
                          : m == 1 ? GEOSDifference_r(h, a, b)
                          : m == 2 ? GEOSIntersection_r(h, a, b)
                                   : GEOSSymDifference_r(h, a, b);
        const double t = Seconds(start);
        total += t;
        state.SetIterationTime(t);
        pieces = GEOSGetNumGeometries_r(h, r);
        GEOSGeom_destroy_r(h, r);
    }
    g_Geos[m] = total / static_cast<double>(state.iterations());
    state.counters["pieces"] = pieces;
    state.SetLabel(kMembers[m]);
    GEOSGeom_destroy_r(h, a);
    GEOSGeom_destroy_r(h, b);
    GEOS_finish_r(h);
}

// Without a current document the pieces come back in the list, the caller's.
void BM_DirectCore(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    const std::unique_ptr<clsNTPolygon> b(NewPolygon(Data().b));
    double total = 0;
    std::int32_t pieces = 0;
    for (auto _ : state) {
        std::unique_ptr<clsNTPolygon> a(NewPolygon(Data().a));
        clsList* list = nullptr;
        const auto start = std::chrono::steady_clock::now();
        const NTPolygonMergeResults result = m == 0   ? a->Union(b.get(), &list)
                                             : m == 1 ? a->Subtract(b.get(), &list)
                                             : m == 2 ? a->Intersect(b.get(), &list)
                                                      : a->XOR(b.get(), &list);
        const double t = Seconds(start);
        total += t;
        state.SetIterationTime(t);
        benchmark::DoNotOptimize(result);
        pieces = 1 + (list ? list->GetCount() : 0);
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
            clsDrawnObject* piece = nullptr;
            list->GetAt(i, &piece);
            delete piece;
        }
        delete list;
    }
    GetCoreApp()->SetDoc(previous);
    g_Direct[m] = total / static_cast<double>(state.iterations());
    state.counters["pieces"] = pieces;
    if (g_Direct[m] > 0) state.counters["x GEOS"] = g_Geos[m] / g_Direct[m];
    state.SetLabel(kMembers[m]);
}

// The receiver and the other held by a document of a memory world; each call's step is
// undone before the next, so every call starts from the same two features.
void BM_LateBound(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    clsCoreDoc doc;
    memworld::MemoryWorld world(doc);
    clsCoreDoc* previous = GetCoreApp()->SetDoc(&doc);
    clsNTPolygon* a = NewPolygon(Data().a);
    clsNTPolygon* b = NewPolygon(Data().b);
    for (clsNTPolygon* p : {a, b}) {
        p->SetAreaID(world.GetDefaultArea());
        doc.AddFeature(p, nullptr);
    }
    double total = 0;
    std::int32_t features = 0;
    {
        const com::Late receiver = FaceOf(a);
        for (auto _ : state) {
            // The other's face goes with its removal: a new one each time.
            const com::Variant other = Arg(FaceOf(b));
            const auto start = std::chrono::steady_clock::now();
            const com::Variant result = receiver.call(kMembers[m], {other});
            const double t = Seconds(start);
            total += t;
            state.SetIterationTime(t);
            benchmark::DoNotOptimize(result.lVal);
            features = doc.GetFeatureCount();
            doc.GetUndoManager().Undo();
        }
    }
    GetCoreApp()->SetDoc(previous);
    const double ours = total / static_cast<double>(state.iterations());
    state.counters["pieces"] = features;
    if (ours > 0) {
        state.counters["x GEOS"] = g_Geos[m] / ours;
        state.counters["x direct"] = g_Direct[m] / ours;
    }
    state.SetLabel(kMembers[m]);
}

}  // namespace

BENCHMARK(BM_GeosOverlay)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectCore)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LateBound)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);
