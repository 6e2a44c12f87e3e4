// Polygon unions at taps against GEOS. 10,000 pairs of overlapping polygons (a rectangle and
// a notched one across its corner) stand on a grid of the real engine document; each union is
// two taps, the earlier in the master alone and the newest in the other alone, then
// PolygonBooleanOperation(0) as the Taps menu runs it: both searches, the engine's union, the
// consumed polygon's removal and the tap stack cleared. In the same run GEOS unites the same
// coordinates (GEOSUnion). The masters' areas afterwards must be GEOS's; the second reports
// the ratio of the two. Only the unions are timed: the taps are placed between them.
// Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/mainwin_bench.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "vanilla/editing/POLYGON_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace m = TREVAST_MODULE;
using com::Variant;

constexpr std::int32_t kUnions = 10000;
constexpr std::int32_t kColumns = 100;
constexpr double kCell = 100;  // millimetres between pairs

struct XY {
    double x, y;
};
using Ring = std::vector<XY>;

struct Pair {
    Ring master, other;
    XY inMaster, inOther;
};

// Pair n at its grid cell: a 40 x 30 rectangle, and across its upper right corner a 40 x 40
// square with a notch in its top edge, its size varied a little from pair to pair.
Pair PairAt(std::int32_t n) {
    const double x = (n % kColumns) * kCell, y = static_cast<double>(n / kColumns) * kCell;
    const double grow = n % 7;
    Pair p;
    p.master = {{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}};
    p.other = {{x + 20, y + 10}, {x + 60 + grow, y + 10}, {x + 60 + grow, y + 50},
               {x + 45, y + 50}, {x + 40, y + 40},        {x + 35, y + 50},
               {x + 20, y + 50}};
    p.inMaster = {x + 5, y + 5};
    p.inOther = {x + 55, y + 20};
    return p;
}

com::Late Document() { return com::Late(m::MapDocument); }

std::vector<com::Late>& Masters() {
    static std::vector<com::Late> masters;
    return masters;
}

com::Late PolygonOf(const Ring& ring) {
    const com::Late document = Document();
    for (const XY& at : ring) document.call("TapAt", {Variant(at.x), Variant(at.y), Variant(0.0)});
    if (platform::vb::CLng(document.call("TapsToNTPolygon")) != 0) std::abort();
    document.call("TapsClear");
    const com::Late found = ENGINECALL::ObjectOf(document.call(
        "FeaturesIn", {Variant(ring[0].x + 1), Variant(ring[0].y + 1), Variant(1.0), Variant(1.0),
                       Variant(std::int32_t{0x7fffffff}), Variant(POLYGON_MODULE::ClassNTPolygon)}));
    found.call("First");
    return ENGINECALL::ObjectOf(found.call("Next"));
}

// The program once for the run, and the pairs on the document.
void OpenDocument() {
    static const bool opened = [] {
        OpenTapsBenchProgram("bench_polygon_boolean");
        for (std::int32_t n = 0; n < kUnions; ++n) {
            const Pair p = PairAt(n);
            Masters().push_back(PolygonOf(p.master));
            PolygonOf(p.other);
        }
        std::atexit([] {
            Masters().clear();
            DBMGR_MODULE::CloseDocumentTables();
            platform::forms::ThisModule().instance<frmTrevast>().Unload();
        });
        return true;
    }();
    (void)opened;
}

double& UnionMs() {
    static double ms = 0;
    return ms;
}

std::vector<double>& UnionAreas() {
    static std::vector<double> areas;
    return areas;
}

void BM_PolygonBoolean_Union(benchmark::State& state) {
    OpenDocument();
    const com::Late document = Document();
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    bool cleared = true;
    for (auto _ : state) {
        for (std::int32_t n = 0; n < kUnions; ++n) {
            const Pair p = PairAt(n);
            document.call("TapAt", {Variant(p.inMaster.x), Variant(p.inMaster.y), Variant(0.0)});
            document.call("TapAt", {Variant(p.inOther.x), Variant(p.inOther.y), Variant(0.0)});
            const auto start = Clock::now();
            POLYGON_MODULE::PolygonBooleanOperation(0);
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            cleared = cleared && platform::vb::CLng(document.get("TapCount")) == 0;
        }
    }
    if (!cleared) state.SkipWithError("the taps were not cleared");
    // The engine answers areas in its own units, a million to the square millimetre.
    for (const com::Late& master : Masters()) UnionAreas().push_back(platform::vb::CDbl(master.get("Area")) / 1e6);
    UnionMs() = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = UnionMs();
    state.SetItemsProcessed(state.iterations() * kUnions);
}
BENCHMARK(BM_PolygonBoolean_Union)->Unit(benchmark::kMillisecond)->Iterations(1);

GEOSGeometry* GeosPolygon(GEOSContextHandle_t h, const Ring& ring) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size() + 1), 2);
    for (std::size_t i = 0; i <= ring.size(); ++i)
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), ring[i % ring.size()].x, ring[i % ring.size()].y);
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

// The same unions through GEOS, the operands made untimed; the areas compared with the
// masters' afterwards.
void BM_PolygonBoolean_Geos(benchmark::State& state) {
    OpenDocument();
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<std::pair<GEOSGeometry*, GEOSGeometry*>> operands;
    for (std::int32_t n = 0; n < kUnions; ++n) {
        const Pair p = PairAt(n);
        operands.emplace_back(GeosPolygon(h, p.master), GeosPolygon(h, p.other));
    }
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    std::vector<double> areas;
    for (auto _ : state) {
        areas.clear();
        const auto start = Clock::now();
        std::vector<GEOSGeometry*> unions;
        unions.reserve(operands.size());
        for (const auto& [a, b] : operands) unions.push_back(GEOSUnion_r(h, a, b));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (GEOSGeometry* u : unions) {
            double area = 0;
            GEOSArea_r(h, u, &area);
            areas.push_back(area);
            GEOSGeom_destroy_r(h, u);
        }
    }
    for (auto& [a, b] : operands) {
        GEOSGeom_destroy_r(h, a);
        GEOSGeom_destroy_r(h, b);
    }
    GEOS_finish_r(h);
    double worst = 0;
    const std::vector<double>& engine = UnionAreas();
    if (engine.size() == areas.size()) {
        for (std::size_t n = 0; n < areas.size(); ++n) worst = std::max(worst, std::abs(engine[n] - areas[n]) / areas[n]);
        if (worst > 1e-9) state.SkipWithError("the unions do not agree with GEOS");
    }
    const double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["worst_rel"] = worst;
    if (UnionMs() > 0 && ms > 0) state.counters["union_ratio"] = UnionMs() / ms;
    state.SetItemsProcessed(state.iterations() * kUnions);
}
BENCHMARK(BM_PolygonBoolean_Geos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
