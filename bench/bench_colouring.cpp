// What colouring by layer costs a paint. The main window over a document of 100,000
// polylines (the lines of random_polylines.h over a 5 km square, their rows alternating between
// two layers), shown whole, is painted completely in the same run:
// - with every feature's property of set 100 out of date (a literal copy of an earlier
//   sequence, made untimed before each paint), so that the paint asks the window through the
//   control's RefreshProp and RefreshByLayer points each property at its layer's reference;
// - with the properties already filled (no RefreshProp reaches the window), the reference.
// The first case reports "x_filled", its time over the second's. Offscreen unless a platform
// is set.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/mainwin_bench.h"
#include "bench/random_polylines.h"
#include "bench/scratch_folder.h"
#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;

constexpr double kSheetMetres = 5000.0;
constexpr std::int32_t kByLayer = 100;

double g_filledSeconds = 0.0;

struct Program {
    frmTrevast* window = nullptr;
    std::vector<com::Late> features;
};

// Every feature's property of the set as a literal copy of sequence 0: out of date.
void MakeStale(const Program& p) {
    const com::Variant set(kByLayer), old(std::int16_t{0});
    for (const com::Late& feature : p.features)
        com::Late(ENGINECALL::ObjectOf(feature.call("GetProperty", {set, old}))).call("Dereference");
}

std::int32_t ReferenceOf(const com::Late& feature) {
    return vb::CLng(
        ENGINECALL::ObjectOf(feature.call("GetProperty", {com::Variant(kByLayer), com::Variant(std::int16_t{0})}))
            .get("Reference"));
}

// The window over the large document: the property sets registered, two layers, the lines
// made through the window's relays (their rows written) and spread over the layers, the
// window shown at 800 x 600 pixels of map with the whole square in view.
Program& TheProgram() {
    static Program program = [] {
        Program p;
        OpenBenchProgram(benchFolder("bench_colouring").string() + "/");
        // The setup outlasts the auto-save interval; the run saves nothing.
        CONFIG_MODULE::SetConfigProperty("AutoSaveEnabled", com::Variant(std::int16_t{0}));
        const com::Late document(m::MapDocument);
        com::Late(document.call("DatasourceFor", {com::Variant(std::int32_t{1})}))
            .put("Attributes", com::Variant(std::int16_t{3}));
        for (const std::int32_t set : {100, 2, 3, 102}) document.call("RegisterPropertySet", {com::Variant(set)});
        document.call("CommitPropertySets");
        const std::int32_t first = LAYERS_MODULE::CreateLayer(), second = LAYERS_MODULE::CreateLayer();
        p.features.reserve(bench_polylines::kCount);
        int n = 0;
        for (const auto& line : bench_polylines::RandomPolylines(kSheetMetres)) {
            // The row the relay writes takes the current layer.
            LAYERS_MODULE::CurrentLayerID = n++ % 2 == 0 ? first : second;
            const com::Variant made = document.call("NewFeature", {com::Variant(bench_polylines::kLineClass)});
            const com::Late feature = ENGINECALL::ObjectOf(made);
            for (const auto& [x, y] : line)
                feature.call("AppendPoint", {com::Variant(x * 1000), com::Variant(y * 1000), com::Variant(0.0)});
            document.call("AddFeature", {made});
            p.features.push_back(feature);
        }
        REFPROPS_MODULE::CreateLayerReferenceProperties();
        p.window = &forms::ThisModule().instance<frmTrevast>();
        p.window->Move(0, 0, 12000, 9000);
        p.window->Show();
        const double side = kSheetMetres * 1000;
        m::ZoomToShow(p.window->View(), 0, 0, side, side, false);
        p.window->View().put("PropertySet", com::Variant(kByLayer));
        // The first paint fills every feature's property.
        MakeStale(p);
        p.window->WaitForPaint();
        return p;
    }();
    return program;
}

double PaintSeconds(const Program& p) {
    const auto begin = std::chrono::steady_clock::now();
    p.window->View().call("Refresh");
    p.window->WaitForPaint();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_Paint_Filled(benchmark::State& state) {
    Program& p = TheProgram();
    double seconds = 0;
    for (auto _ : state) {
        const double once = PaintSeconds(p);
        state.SetIterationTime(once);
        seconds += once;
    }
    g_filledSeconds = seconds / static_cast<double>(state.iterations());
}

void BM_Paint_RefreshProp(benchmark::State& state) {
    Program& p = TheProgram();
    if (ReferenceOf(p.features.front()) == 0) return state.SkipWithError("the first paint gave no reference");
    double seconds = 0;
    for (auto _ : state) {
        MakeStale(p);
        const double once = PaintSeconds(p);
        state.SetIterationTime(once);
        seconds += once;
        if (ReferenceOf(p.features.front()) == 0) return state.SkipWithError("the paint asked for nothing");
    }
    const double mean = seconds / static_cast<double>(state.iterations());
    if (g_filledSeconds > 0) state.counters["x_filled"] = mean / g_filledSeconds;
    // The last case: the features go before the window and the engine do at exit.
    p.features.clear();
}

}  // namespace

BENCHMARK(BM_Paint_Filled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Paint_RefreshProp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
