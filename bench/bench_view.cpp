// 100,000 map X ordinates turned into view pixels: FromMapX called late-bound on a MapView
// through IDispatch (the name looked up once, each call an Invoke), as a script calls it,
// against the core view's own transform on the same ordinates, in the same run. The core
// runs first; the late-bound case reports its ratio to it (x_core) and checks that both
// give the same pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAVIEW.h"
#include "core/view/COREVIEW.h"
#include "platform/com/automation.h"
#include "platform/com/variant.h"

#include "bench/loop_clock.h"

namespace com = platform::com;

namespace {

constexpr int kCalls = 100000;

double g_coreSeconds = 0.0;  // per iteration, left by the core's case
std::int64_t g_coreSum = 0;  // the pixels the core gave, summed

// Ordinate i in interface units, spread over a few metres with fractions.
double MapX(int i) { return (i % 5000) * 0.37 - 400.0; }

void Prepare(clsCoreView& view) {
    view.SetClientSize(640, 480);
    view.SetZoom(1250.0);
}

void BM_FromMapX_Core(benchmark::State& state) {
    clsCoreView view;
    Prepare(view);
    const double factor = GetUnitFactor();
    std::int64_t sum = 0;
    CallClock clock;
    for (auto _ : state) {
        sum = 0;
        clock.Start();
        for (int i = 0; i < kCalls; ++i) {
            // As the member does: interface units in, times the factor, truncated.
            const clsDPoint v = view.FromMapUnmagnified(clsDPoint(MapX(i) * factor, 0, UNASSIGNED_DOUBLE, 3));
            sum += static_cast<std::int32_t>(std::trunc(v.x));
        }
        clock.Stop();
        benchmark::DoNotOptimize(sum);
    }
    g_coreSum = sum;
    g_coreSeconds = clock.PerIteration(state);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_FromMapX_LateBound(benchmark::State& state) {
    clsCoreView view;
    Prepare(view);
    com::Ptr<com::IDispatch> face = com::Ptr<com::IDispatch>::adopt(NewMapView(&view));
    char16_t name[] = u"FromMapX";
    com::LPOLESTR names[] = {name};
    com::DISPID id = 0;
    if (!face || FAILED(face->GetIDsOfNames(com::IID_NULL, names, 1, 0, &id))) {
        state.SkipWithError("FromMapX is not known");
        return;
    }
    com::VARIANT arg;
    com::VariantInit(&arg);
    arg.vt = com::VT_R8;
    com::DISPPARAMS params{&arg, nullptr, 1, 0};
    std::int64_t sum = 0;
    CallClock clock;
    for (auto _ : state) {
        sum = 0;
        clock.Start();
        for (int i = 0; i < kCalls; ++i) {
            arg.dblVal = MapX(i);
            com::Variant pixel;
            face->Invoke(id, com::IID_NULL, 0, com::DISPATCH_METHOD, &params, &pixel, nullptr, nullptr);
            sum += pixel.lVal;
        }
        clock.Stop();
        benchmark::DoNotOptimize(sum);
    }
    if (g_coreSum != 0 && sum != g_coreSum) state.SkipWithError("the pixels differ from the core's");
    state.SetItemsProcessed(state.iterations() * kCalls);
    if (g_coreSeconds > 0.0) state.counters["x_core"] = clock.PerIteration(state) / g_coreSeconds;
}

}  // namespace

BENCHMARK(BM_FromMapX_Core)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FromMapX_LateBound)->Unit(benchmark::kMicrosecond);
