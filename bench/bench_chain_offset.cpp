// Chain and offset against GEOS. 100,000 points are placed as taps through the dimension
// form's hook (HookChainAndOffset: the dimension's ChainAndOffset late bound, then TapAt), on
// a dimension of the real engine document made from two taps, with a ground measurement set so
// that chainages from the start are scaled; half are measured from the start, half from the
// end, alternately left and right. In the same run GEOS computes the same points: the offset
// curve of the dimension's segment to that side, then GEOSInterpolate along it at the scaled
// chainage. The taps read back must agree with GEOS within the engine's millimetre rounding;
// the second reports the ratio of the two. Only the hook's calls are timed: each tap is read
// and taken off between them. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/mainwin_bench.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace m = TREVAST_MODULE;
using com::Variant;

constexpr std::int32_t kPoints = 100000;
// The dimension: 75 m on the map, 76 m on the ground, towards the north-east.
constexpr double kX0 = 1000, kY0 = 2000, kX1 = 61000, kY1 = 47000;
constexpr double kLength = 75000, kGround = 76000;

struct Order {
    double chain, offset;
    std::int16_t side, startAt;
};

// The points asked for, the same every run: chainages spread over the alignment (on the ground
// scale from the start, back from the end), offsets up to 5 m.
const std::vector<Order>& Orders() {
    static const std::vector<Order> orders = [] {
        std::vector<Order> made;
        made.reserve(kPoints);
        for (std::int64_t n = 0; n < kPoints; ++n) {
            const double t = static_cast<double>(n * 7919 % kPoints) / kPoints;
            const auto startAt = static_cast<std::int16_t>(n % 2);
            const double chain = startAt == 0 ? t * kGround : -t * kLength;
            const double offset = 10.0 + static_cast<double>(n * 104729 % 4990) + 0.25;
            made.push_back({chain, offset, static_cast<std::int16_t>((n / 2) % 2), startAt});
        }
        return made;
    }();
    return orders;
}

com::Late Document() { return com::Late(m::MapDocument); }

com::Late& Dimension() {
    static com::Late dimension;
    return dimension;
}

// The program once for the run, and the dimension made from two taps with its ground
// measurement.
void OpenDocument() {
    static const bool opened = [] {
        OpenTapsBenchProgram("bench_chain_offset");
        const com::Late document = Document();
        document.call("TapAt", {Variant(kX0), Variant(kY0), Variant(0.0)});
        document.call("TapAt", {Variant(kX1), Variant(kY1), Variant(0.0)});
        Dimension() = ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int32_t{0})}));
        if (!Dimension()) std::abort();
        Dimension().put("GroundMeasurement", Variant(kGround));
        document.call("TapsClear");
        // The window goes here, while the engine's objects that the dimension's making brought
        // are still there (the handler of the window's own loading runs after their end).
        std::atexit([] {
            Dimension() = {};
            DBMGR_MODULE::CloseDocumentTables();
            platform::forms::ThisModule().instance<frmTrevast>().Unload();
        });
        return true;
    }();
    (void)opened;
}

struct Point {
    double x, y;
};

std::vector<Point>& HookPoints() {
    static std::vector<Point> points;
    return points;
}

std::vector<Point>& GeosPoints() {
    static std::vector<Point> points;
    return points;
}

double& HookMs() {
    static double ms = 0;
    return ms;
}

void BM_ChainOffset_Hook(benchmark::State& state) {
    OpenDocument();
    const com::Late document = Document();
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    std::vector<Point>& placed = HookPoints();
    bool tapped = true;
    for (auto _ : state) {
        placed.clear();
        placed.reserve(kPoints);
        // Each tap is read back and taken off untimed, as the next command would use it: a
        // stack of them all would time the drawing of the taps' line instead.
        for (const Order& o : Orders()) {
            const auto start = Clock::now();
            HOOKS_MODULE::HookChainAndOffset(o.chain, o.offset, kLength, o.side, o.startAt, "Tap", Dimension());
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            tapped = tapped && platform::vb::CLng(document.get("TapCount")) == 1;
            const com::Late tap = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(std::int32_t{0})}));
            placed.push_back({platform::vb::CDbl(tap.get("X")), platform::vb::CDbl(tap.get("Y"))});
            document.call("TapsClear");
        }
    }
    if (!tapped) state.SkipWithError("not every point was tapped");
    HookMs() = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = HookMs();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ChainOffset_Hook)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same points through GEOS: the segment's offset curve to the side (left positive), the
// point at the chainage along it; then compared with the taps the hook placed.
void BM_ChainOffset_Geos(benchmark::State& state) {
    OpenDocument();
    GEOSContextHandle_t handle = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, 2, 2);
    GEOSCoordSeq_setXY_r(handle, seq, 0, kX0, kY0);
    GEOSCoordSeq_setXY_r(handle, seq, 1, kX1, kY1);
    GEOSGeometry* line = GEOSGeom_createLineString_r(handle, seq);
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    std::vector<Point>& points = GeosPoints();
    for (auto _ : state) {
        points.clear();
        points.reserve(kPoints);
        const auto start = Clock::now();
        for (const Order& o : Orders()) {
            const double along = o.startAt == 0 ? o.chain * kLength / kGround : kLength + o.chain;
            GEOSGeometry* offset =
                GEOSOffsetCurve_r(handle, line, o.side == 0 ? o.offset : -o.offset, 0, GEOSBUF_JOIN_MITRE, 5.0);
            GEOSGeometry* at = GEOSInterpolate_r(handle, offset, along);
            Point p{};
            GEOSGeomGetX_r(handle, at, &p.x);
            GEOSGeomGetY_r(handle, at, &p.y);
            points.push_back(p);
            GEOSGeom_destroy_r(handle, at);
            GEOSGeom_destroy_r(handle, offset);
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    GEOSGeom_destroy_r(handle, line);
    GEOS_finish_r(handle);

    // The engine rounds its points to the millimetre.
    double worst = 0;
    const std::vector<Point>& placed = HookPoints();
    if (placed.size() == points.size()) {
        for (std::size_t n = 0; n < points.size(); ++n)
            worst = std::max({worst, std::abs(placed[n].x - points[n].x), std::abs(placed[n].y - points[n].y)});
        if (worst > 0.5 + 1e-6) state.SkipWithError("the taps do not agree with GEOS");
    }
    const double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["worst_mm"] = worst;
    if (HookMs() > 0 && ms > 0) state.counters["hook_ratio"] = HookMs() / ms;
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ChainOffset_Geos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
