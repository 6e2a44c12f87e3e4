// Division points against GEOS. 10,000 dimensions of the real engine document, each made from
// two taps, of many lengths and directions, are divided into 7 units with division points as
// the dimension form's divide card does it (the symbol layer made the default one, the
// dimension's Divide late bound with divide type 0 and a shape of the document, the layer
// given back), without the form's window. They are made, divided and deleted 100 at a time:
// the end of every engine operation looks at each dimension the document holds, so a
// document of 10,000 at once would time that look instead of the division. In the same run
// GEOS interpolates the same points: GEOSInterpolate at k·L/7 on each dimension's segment.
// Each symbol read back must lie on a GEOS point within the engine's millimetre rounding; the
// second reports the ratio of the two. Only the division calls and the interpolations are
// timed. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "bench/mainwin_bench.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace m = TREVAST_MODULE;
using com::Variant;

constexpr std::int32_t kDimensions = 10000;
constexpr std::int32_t kUnits = 7;
// The dimensions the document holds at a time.
constexpr std::int32_t kBatch = 100;
constexpr std::int32_t kSymbolClass = 0xB0000;

struct Segment {
    double x0, y0, x1, y1;
};

// The dimensions, the same every run: on a grid 200 m apart, 20 to 120 m long, in directions
// round the compass.
const std::vector<Segment>& Segments() {
    static const std::vector<Segment> segments = [] {
        std::vector<Segment> made;
        made.reserve(kDimensions);
        for (std::int64_t n = 0; n < kDimensions; ++n) {
            const double x0 = 1000 + static_cast<double>(n % 100) * 200000;
            const double y0 = 2000 + static_cast<double>(n / 100) * 200000;
            const double length = 20000 + static_cast<double>(n * 7919 % 100000);
            const double angle = static_cast<double>(n * 104729 % 3600) / 3600 * 2 * 3.14159265358979323846;
            made.push_back({x0, y0, std::round(x0 + length * std::cos(angle)), std::round(y0 + length * std::sin(angle))});
        }
        return made;
    }();
    return segments;
}

com::Late Document() { return com::Late(m::MapDocument); }

// A shape of the document, as the card's list offers them; none when it has none.
std::string& Shape() {
    static std::string shape;
    return shape;
}

// The program once for the run, unsnapped taps, and the shape.
void OpenDocument() {
    static const bool opened = [] {
        OpenTapsBenchProgram("bench_divide");
        const com::Late document = Document();
        document.put("TapSnappingModes", Variant(std::int32_t{1}));
        const com::Late shapes = ENGINECALL::ObjectOf(document.call("ShapeDictionary", {Variant(std::int32_t{1})}));
        if (shapes && platform::vb::CLng(shapes.get("Count")) > 0) Shape() = platform::vb::CStr(shapes.call("Next"));
        std::atexit([] {
            DBMGR_MODULE::CloseDocumentTables();
            platform::forms::ThisModule().instance<frmTrevast>().Unload();
        });
        return true;
    }();
    (void)opened;
}

// The dimensions of segments [first, first + kBatch), each from its two taps.
std::vector<com::Late> MakeBatch(std::int32_t first) {
    const com::Late document = Document();
    std::vector<com::Late> made;
    for (std::int32_t n = first; n < first + kBatch; ++n) {
        const Segment& s = Segments()[static_cast<std::size_t>(n)];
        document.call("TapAt", {Variant(s.x0), Variant(s.y0), Variant(0.0)});
        document.call("TapAt", {Variant(s.x1), Variant(s.y1), Variant(0.0)});
        com::Late dimension = ENGINECALL::ObjectOf(document.call("CreateDimension", {Variant(std::int32_t{0})}));
        if (!dimension) std::abort();
        made.push_back(dimension);
        document.call("TapsClear");
    }
    return made;
}

struct Point {
    double x, y;
};

double& DivideMs() {
    static double ms = 0;
    return ms;
}

void BM_Divide_Card(benchmark::State& state) {
    OpenDocument();
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    bool divided = true;
    const Variant units(kUnits), points(std::int32_t{0}), shape = Variant::from_utf8(Shape());
    for (auto _ : state) {
        for (std::int32_t first = 0; first < kDimensions; first += kBatch) {
            const std::vector<com::Late> batch = MakeBatch(first);
            const auto start = Clock::now();
            for (const com::Late& dimension : batch) {
                std::int32_t layer = m::LayerForSymbolKind(Shape());
                LAYERS_MODULE::OverrideDefaultLayer(layer);
                const std::int32_t result = platform::vb::CLng(dimension.call("Divide", {units, points, shape}));
                LAYERS_MODULE::RestoreDefaultLayer();
                divided = divided && result == 0;
            }
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            for (const com::Late& dimension : batch) dimension.call("Del");
        }
    }
    if (!divided) state.SkipWithError("a division failed");
    DivideMs() = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = DivideMs();
    state.SetItemsProcessed(state.iterations() * kDimensions * (kUnits - 1));
}
BENCHMARK(BM_Divide_Card)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same points through GEOS, then compared with the symbols the divisions placed.
void BM_Divide_Geos(benchmark::State& state) {
    OpenDocument();
    GEOSContextHandle_t handle = GEOS_init_r();
    std::vector<GEOSGeometry*> lines;
    lines.reserve(kDimensions);
    for (const Segment& s : Segments()) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, 2, 2);
        GEOSCoordSeq_setXY_r(handle, seq, 0, s.x0, s.y0);
        GEOSCoordSeq_setXY_r(handle, seq, 1, s.x1, s.y1);
        lines.push_back(GEOSGeom_createLineString_r(handle, seq));
    }
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    std::vector<Point> points;
    for (auto _ : state) {
        points.clear();
        points.reserve(static_cast<std::size_t>(kDimensions) * (kUnits - 1));
        const auto start = Clock::now();
        for (GEOSGeometry* line : lines) {
            double length = 0;
            GEOSLength_r(handle, line, &length);
            for (std::int32_t k = 1; k < kUnits; ++k) {
                GEOSGeometry* at = GEOSInterpolate_r(handle, line, k * length / kUnits);
                Point p{};
                GEOSGeomGetX_r(handle, at, &p.x);
                GEOSGeomGetY_r(handle, at, &p.y);
                points.push_back(p);
                GEOSGeom_destroy_r(handle, at);
            }
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    for (GEOSGeometry* line : lines) GEOSGeom_destroy_r(handle, line);
    GEOS_finish_r(handle);

    // The symbols of the document (those of one division run), each matched to a GEOS point
    // within the engine's millimetre rounding, found by the millimetre square it falls in.
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<Point>> byMillimetre;
    for (const Point& p : points)
        byMillimetre[{static_cast<std::int64_t>(std::floor(p.x)), static_cast<std::int64_t>(std::floor(p.y))}].push_back(p);
    std::size_t placed = 0, matched = 0;
    double worst = 0;
    const com::Late all = ENGINECALL::ObjectOf(Document().call(
        "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E10), Variant(2E10), Variant(2)}));
    all.call("SelectByClass", {Variant(kSymbolClass)});
    all.call("First");
    for (com::Late f = ENGINECALL::ObjectOf(all.call("Next")); f; f = ENGINECALL::ObjectOf(all.call("Next"))) {
        const com::Late at = ENGINECALL::ObjectOf(f.call("Points", {Variant(std::int32_t{0})}));
        const Point p{platform::vb::CDbl(at.get("X")), platform::vb::CDbl(at.get("Y"))};
        ++placed;
        double nearest = 1e308;
        const auto cx = static_cast<std::int64_t>(std::floor(p.x)), cy = static_cast<std::int64_t>(std::floor(p.y));
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto cell = byMillimetre.find({cx + dx, cy + dy});
                if (cell == byMillimetre.end()) continue;
                for (const Point& q : cell->second)
                    nearest = std::min(nearest, std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)));
            }
        if (nearest <= 0.5 + 1e-6) ++matched;
        worst = std::max(worst, nearest);
    }
    if (placed != points.size())
        state.SkipWithError("the divisions placed another number of points");
    else if (matched != placed)
        state.SkipWithError("the division points do not agree with GEOS");
    const double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["worst_mm"] = worst;
    if (DivideMs() > 0 && ms > 0) state.counters["divide_ratio"] = DivideMs() / ms;
    state.SetItemsProcessed(state.iterations() * kDimensions * (kUnits - 1));
}
BENCHMARK(BM_Divide_Geos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
