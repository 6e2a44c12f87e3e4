// The area calculator's selection area over 10,000 polylines of the real engine document (a
// third closed, the rest open; 3 to 12 whole-millimetre corners about a centre), the box
// "Include open polylines" ticked: the engine's area of the closed ones plus each open one
// measured from its points, through frmCalcArea::SelectionArea. In the same run GEOS measures
// the same rings (GEOSArea of each polygon, made from the points each time). The second
// reports the ratio of the two. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "bench/timed_body.h"
#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/frmCalcArea.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
using Ring = std::vector<std::pair<double, double>>;

constexpr std::int32_t kFeatures = 10000;
constexpr std::int32_t kPolyline = 0xA0000;

com::Late Document() { return com::Late(m::MapDocument); }

std::vector<Ring>& Rings() {
    static std::vector<Ring> rings;
    return rings;
}

// The document made once for the run, its polylines all selected, and the calculator loaded
// with the box ticked.
frmCalcArea& Calculator() {
    static frmCalcArea& calculator = []() -> frmCalcArea& {
        OpenBenchProgram(benchFolder("bench_calc_area").string() + "/");
        m::OpMode = 3;
        const com::Late document = Document();
        LAYERS_MODULE::CurrentLayerID = LAYERS_MODULE::CreateLayer();
        std::mt19937 random(10000);
        std::uniform_int_distribution<int> corners(3, 12);
        std::uniform_real_distribution<double> radius(2000, 40000), centre(-1e7, 1e7), unit(0, 1);
        for (std::int32_t n = 0; n < kFeatures; ++n) {
            const int count = corners(random);
            const double cx = std::round(centre(random)), cy = std::round(centre(random));
            Ring ring;
            for (int i = 0; i < count; ++i) {
                const double angle = 2 * M_PI * (i + 0.5 * unit(random)) / count, r = radius(random);
                ring.emplace_back(std::round(cx + r * std::cos(angle)), std::round(cy + r * std::sin(angle)));
            }
            const com::Variant made = document.call("NewFeature", {com::Variant(kPolyline)});
            if (made.vt != com::VT_UNKNOWN || !made.punkVal) std::abort();
            const com::Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
            for (const auto& [x, y] : ring) feature.call("AppendPoint", {com::Variant(x), com::Variant(y), com::Variant(0.0)});
            feature.put("ClosedFlag", com::Variant(n % 3 == 0));
            document.call("AddFeature", {made});
            document.call("SelectFeature", {feature.get("AreaID"), feature.get("ID")});
            Rings().push_back(std::move(ring));
        }
        if (platform::vb::CLng(document.get("SelectionSize")) != kFeatures) std::abort();
        // The units library, its box about the labels' translations answered (the build tree
        // has no UNITS.LRT beside a bench).
        BenchBoxes()->expect(1, "UNITS.LRT");
        CONFIG_MODULE::UnitsLibrary();
        frmCalcArea& form = forms::ThisModule().instance<frmCalcArea>();
        form.Load();
        form.chkIncOpen().setValue(1);
        // It goes before the main window and the engine do (the exit handlers run last first).
        std::atexit([] { forms::ThisModule().instance<frmCalcArea>().Unload(); });
        return form;
    }();
    return calculator;
}

double GeosTotal() {
    GEOSContextHandle_t handle = GEOS_init_r();
    double total = 0;
    for (const Ring& ring : Rings()) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, static_cast<unsigned>(ring.size() + 1), 2);
        for (std::size_t i = 0; i <= ring.size(); ++i)
            GEOSCoordSeq_setXY_r(handle, seq, static_cast<unsigned>(i), ring[i % ring.size()].first,
                                 ring[i % ring.size()].second);
        GEOSGeometry* polygon = GEOSGeom_createPolygon_r(handle, GEOSGeom_createLinearRing_r(handle, seq), nullptr, 0);
        double area = 0;
        GEOSArea_r(handle, polygon, &area);
        total += area;
        GEOSGeom_destroy_r(handle, polygon);
    }
    GEOS_finish_r(handle);
    return total;
}

double& SelectionAreaMs() {
    static double ms = 0;
    return ms;
}
double& SelectionAreaValue() {
    static double area = 0;
    return area;
}

void BM_SelectionArea(benchmark::State& state) {
    frmCalcArea& calculator = Calculator();
    // Kept in a static, which the comparison reads: nothing to keep from the optimiser.
    const double seconds = Timed(state, [&] { SelectionAreaValue() = calculator.SelectionArea(); });
    SelectionAreaMs() = seconds * 1000;
    state.counters["ms"] = SelectionAreaMs();
    state.SetItemsProcessed(state.iterations() * kFeatures);
}
BENCHMARK(BM_SelectionArea)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GEOS_Area(benchmark::State& state) {
    Calculator();
    double total = 0;
    const double seconds = Timed(state, [&] { total = GeosTotal(); });
    if (std::fabs(total - SelectionAreaValue()) > total * 1e-9) state.SkipWithError("the areas differ");
    const double ms = seconds * 1000;
    state.counters["ms"] = ms;
    if (SelectionAreaMs() > 0 && ms > 0) state.counters["SelectionArea_ratio"] = SelectionAreaMs() / ms;
    state.SetItemsProcessed(state.iterations() * kFeatures);
}
BENCHMARK(BM_GEOS_Area)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
