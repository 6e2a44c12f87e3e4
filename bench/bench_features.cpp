// A 100,000-feature MapFeatures walked as a script walks it, against a loop over the same
// clsFeatureList, in one run:
// - Next through Invoke by DISPID until it answers nothing (each feature handed out as its
//   wrapper's IMapFeature), against GetAt on the feature list reading each ID;
// - a _NewEnum walk (Next one at a time, as For Each does).
// The reference runs first; each late-bound case reports its ratio to it (x_direct).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/loop_clock.h"
#include "core/automation/OAFEATURES.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "platform/com/dispatch.h"
#include "platform/com/enumvariant.h"
#include "platform/com/variant.h"

namespace com = platform::com;

namespace {

constexpr int kFeatures = 100000;

double g_directSeconds = 0.0;  // per iteration, left by the reference case

// The list and the collection over it, made once and kept for the run (the wrappers' pools
// outlive every benchmark).
struct Fixture {
    Fixture() {
        list.SetOwnsObjects(true);
        for (int i = 0; i < kFeatures; ++i) {
            const clsDPoint points[] = {clsDPoint(1000.0 * (i % 1000), 1000.0 * (i / 1000)),
                                        clsDPoint(1000.0 * (i % 1000) + 500, 1000.0 * (i / 1000))};
            auto* line = new clsPolyline(i + 1, 2, points, false);
            line->SetAreaID(1);
            list.Add(static_cast<clsDrawnObject*>(line));
        }
        collection = NewMapFeatures(&list, false, MAPFEATURES_READ_ONLY);
    }
    clsFeatureList list;
    IMapFeatures* collection = nullptr;
};
Fixture& Shared() {
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void BM_Direct_FeatureListLoop(benchmark::State& state) {
    const clsFeatureList& list = Shared().list;
    std::int64_t sum = 0;
    const LoopClock clock;
    for (auto _ : state) {
        clsDrawnObject* object = nullptr;
        for (std::int32_t i = 0; list.GetAt(i, &object) == 0; ++i) sum += object->GetID();
    }
    g_directSeconds = clock.PerIteration(state);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kFeatures);
}

// Every feature must have come out of every walk; the ratio to the reference loop.
void Report(benchmark::State& state, std::int64_t walked, const LoopClock& clock) {
    if (walked != static_cast<std::int64_t>(state.iterations()) * kFeatures) state.SkipWithError("a feature went missing");
    state.SetItemsProcessed(state.iterations() * kFeatures);
    if (g_directSeconds > 0.0) state.counters["x_direct"] = clock.PerIteration(state) / g_directSeconds;
}

void BM_Late_Next_ByDispid(benchmark::State& state) {
    IMapFeatures* face = Shared().collection;
    com::DISPID nextId = 0, firstId = 0;
    std::u16string next(u"Next"), first(u"First");
    com::LPOLESTR nextName[] = {next.data()}, firstName[] = {first.data()};
    if (!face || FAILED(face->GetIDsOfNames(com::IID_NULL, nextName, 1, 0, &nextId)) ||
        FAILED(face->GetIDsOfNames(com::IID_NULL, firstName, 1, 0, &firstId))) {
        state.SkipWithError("no collection");
        return;
    }
    com::DISPPARAMS none{nullptr, nullptr, 0, 0};
    std::int64_t walked = 0;
    const LoopClock clock;
    for (auto _ : state) {
        com::Variant ignored;
        face->Invoke(firstId, com::IID_NULL, 0, com::DISPATCH_METHOD, &none, &ignored, nullptr, nullptr);
        for (;;) {
            com::Variant feature;
            face->Invoke(nextId, com::IID_NULL, 0, com::DISPATCH_METHOD, &none, &feature, nullptr, nullptr);
            if (feature.vt != com::VT_DISPATCH || !feature.pdispVal) break;
            ++walked;
        }
    }
    Report(state, walked, clock);
}

void BM_Late_NewEnumWalk(benchmark::State& state) {
    IMapFeatures* face = Shared().collection;
    if (!face) {
        state.SkipWithError("no collection");
        return;
    }
    com::DISPPARAMS none{nullptr, nullptr, 0, 0};
    std::int64_t walked = 0;
    const LoopClock clock;
    for (auto _ : state) {
        com::Variant made;
        face->Invoke(com::DISPID_NEWENUM, com::IID_NULL, 0, com::DISPATCH_METHOD, &none, &made, nullptr, nullptr);
        com::Ptr<IEnumVARIANT> walk;
        if (made.vt == com::VT_UNKNOWN && made.punkVal) made.punkVal->QueryInterface(IID_IEnumVARIANT, walk.put_void());
        if (!walk) {
            state.SkipWithError("no enumerator");
            return;
        }
        com::Variant element;
        ULONG fetched = 0;
        while (walk->Next(1, &element, &fetched) == S_OK) {
            walked += element.vt == com::VT_DISPATCH && element.pdispVal ? 1 : 0;
            element.clear();
        }
    }
    Report(state, walked, clock);
}

}  // namespace

// The reference first, so that the ratios have it.
BENCHMARK(BM_Direct_FeatureListLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_Next_ByDispid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Late_NewEnumWalk)->Unit(benchmark::kMillisecond);
