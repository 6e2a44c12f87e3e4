// A user object's save and load through a property bag, in one run: 10,000 writes of distinct
// names (whole numbers, doubles and strings in turn) into a new MapPropertyBag, then 10,000
// reads of them, against the same values copied into and out of a std::map keyed by the
// names. The bag takes its names as BSTRs and turns them into engine text at every call, as
// a component's calls arrive; the map is given them ready. The reference runs first; the
// bag reports its ratio to it (x_map).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/loop_clock.h"
#include "core/automation/OABAG.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace com = platform::com;

namespace {

constexpr int kEntries = 10000;

double g_mapSeconds = 0.0;  // per iteration, left by the reference

struct Entries {
    std::vector<std::string> names;
    std::vector<com::BStr> bstrNames;
    std::vector<com::Variant> values;
    Entries() {
        for (int i = 0; i < kEntries; ++i) {
            names.push_back("Property" + std::to_string(i * 7919 % kEntries));
            bstrNames.push_back(com::BStr::from_utf8(names.back()));
            switch (i % 3) {
                case 0: values.emplace_back(std::int32_t{i}); break;
                case 1: values.emplace_back(i * 0.5); break;
                default: values.push_back(com::Variant::from_utf8("value " + std::to_string(i))); break;
            }
        }
    }
};

const Entries& TheEntries() {
    static const Entries entries;
    return entries;
}

void BM_StdMap_WriteThenRead10000(benchmark::State& state) {
    const Entries& e = TheEntries();
    std::int64_t found = 0;
    const LoopClock clock;
    for (auto _ : state) {
        std::map<std::string, com::Variant> map;
        for (int i = 0; i < kEntries; ++i) map[e.names[i]] = e.values[i];
        for (int i = 0; i < kEntries; ++i) {
            const auto at = map.find(e.names[i]);
            if (at == map.end()) continue;
            com::Variant read = at->second;
            found += read.vt;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 2 * kEntries);
    g_mapSeconds = clock.PerIteration(state);
}

void BM_MapPropertyBag_WriteThenRead10000(benchmark::State& state) {
    const Entries& e = TheEntries();
    std::int64_t found = 0;
    bool failed = false;
    const LoopClock clock;
    for (auto _ : state) {
        com::Ptr<IMapPropertyBag> bag = com::Ptr<IMapPropertyBag>::adopt(NewMapPropertyBag());
        if (!bag) {
            failed = true;
            break;
        }
        for (int i = 0; i < kEntries; ++i) failed |= FAILED(bag->Write(e.bstrNames[i].get(), &e.values[i]));
        for (int i = 0; i < kEntries; ++i) {
            com::Variant read;
            failed |= FAILED(bag->Read(e.bstrNames[i].get(), &read));
            found += read.vt;
        }
        if (failed) break;
    }
    if (failed) state.SkipWithError("a write or read failed");
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 2 * kEntries);
    if (g_mapSeconds > 0.0) state.counters["x_map"] = clock.PerIteration(state) / g_mapSeconds;
}

}  // namespace

BENCHMARK(BM_StdMap_WriteThenRead10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPropertyBag_WriteThenRead10000)->Unit(benchmark::kMillisecond);
