// 100,000 taps pushed and counted: TapAt and TapCount called late-bound on a MapDocument
// through IDispatch (the names looked up once, each call an Invoke), as a script or the
// host calls them, against the same calls on the engine's document, in the same run. The
// engine runs first; the late-bound case reports its ratio to it (x_engine). Each case
// first fills and clears a stack once untimed (the process's point buffers grow on the
// first fill), and clears the taps between iterations outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "core/automation/OADOC.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "platform/com/automation.h"
#include "platform/com/variant.h"

#include "bench/loop_clock.h"

namespace com = platform::com;

namespace {

constexpr int kCalls = 100000;

double g_engineSeconds = 0.0;  // per iteration, left by the engine's case

// Tap i: along a line, one metre apart in interface units.
double TapX(int i) { return static_cast<double>(i % 1000); }
double TapY(int i) { return static_cast<double>(i / 1000); }

// One untimed fill of a stack of kCalls taps.
void Warm(clsCoreDoc& doc) {
    for (int i = 0; i < kCalls; ++i)
        doc.TapAt(clsDPoint(TapX(i), TapY(i), UNASSIGNED_DOUBLE, DEFAULT_PRECISION), clsDSize(1.0, 1.0));
    doc.ClearTaps(0x7fffffff);
}

void BM_Taps_Engine(benchmark::State& state) {
    clsCoreDoc doc;
    Warm(doc);
    const clsDSize size(20000.0, 20000.0);
    const double factor = GetUnitFactor();
    std::int64_t counted = 0;
    CallClock clock;
    for (auto _ : state) {
        clock.Start();
        for (int i = 0; i < kCalls; ++i) {
            // As the member does: interface units in, times the factor.
            doc.TapAt(clsDPoint(TapX(i) * factor, TapY(i) * factor, UNASSIGNED_DOUBLE, DEFAULT_PRECISION), size);
            counted += doc.TapCount();
        }
        clock.Stop();
        state.PauseTiming();
        doc.ClearTaps(0x7fffffff);
        state.ResumeTiming();
    }
    g_engineSeconds = clock.PerIteration(state);
    benchmark::DoNotOptimize(counted);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_Taps_LateBound(benchmark::State& state) {
    clsCoreDoc doc;
    Warm(doc);
    com::Ptr<com::IDispatch> face = com::Ptr<com::IDispatch>::adopt(NewMapDocument(&doc));
    if (!face) {
        state.SkipWithError("no MapDocument");
        return;
    }
    char16_t tapAt[] = u"TapAt";
    char16_t tapCount[] = u"TapCount";
    com::LPOLESTR names[] = {tapAt, tapCount};
    com::DISPID ids[2] = {};
    if (FAILED(face->GetIDsOfNames(com::IID_NULL, &names[0], 1, 0, &ids[0])) ||
        FAILED(face->GetIDsOfNames(com::IID_NULL, &names[1], 1, 0, &ids[1]))) {
        state.SkipWithError("the names are not known");
        return;
    }
    // X, Y, Z and no TapSize, last first as Invoke takes them.
    com::VARIANT args[4];
    for (com::VARIANT& a : args) com::VariantInit(&a);
    args[0].vt = com::VT_ERROR;
    args[0].scode = com::DISP_E_PARAMNOTFOUND;
    args[1].vt = com::VT_R8;
    args[1].dblVal = 1e308;
    args[2].vt = com::VT_R8;
    args[3].vt = com::VT_R8;
    com::DISPPARAMS tapParams{args, nullptr, 4, 0};
    com::DISPPARAMS none{nullptr, nullptr, 0, 0};
    std::int64_t counted = 0;
    CallClock clock;
    for (auto _ : state) {
        clock.Start();
        for (int i = 0; i < kCalls; ++i) {
            args[3].dblVal = TapX(i);
            args[2].dblVal = TapY(i);
            com::Variant pushed;
            face->Invoke(ids[0], com::IID_NULL, 0, com::DISPATCH_METHOD, &tapParams, &pushed, nullptr, nullptr);
            com::Variant count;
            face->Invoke(ids[1], com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &count, nullptr, nullptr);
            counted += count.lVal;
        }
        clock.Stop();
        state.PauseTiming();
        if (doc.TapCount() != kCalls) state.SkipWithError("a tap went missing");
        doc.ClearTaps(0x7fffffff);
        state.ResumeTiming();
    }
    const double seconds = clock.PerIteration(state);
    benchmark::DoNotOptimize(counted);
    state.SetItemsProcessed(state.iterations() * kCalls);
    if (g_engineSeconds > 0.0) state.counters["x_engine"] = seconds / g_engineSeconds;
}

}  // namespace

BENCHMARK(BM_Taps_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Taps_LateBound)->Unit(benchmark::kMillisecond);
