// Pooled temporary text buffers against the heap.
#include <benchmark/benchmark.h>

#include <memory>

#include "orbel/BASEKITS.h"

// Each pass makes and destroys one buffer, so taking and giving back are timed together, at the
// same three sizes for both kinds.
static void BM_PooledBuffer(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        clsCharBuffer buf(n);
        benchmark::DoNotOptimize(buf.GetBuffer());
    }
}
BENCHMARK(BM_PooledBuffer)->Arg(256)->Arg(2048)->Arg(4096);

static void BM_HeapBuffer(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        // Leaves the characters uninitialised; make_unique would add the cost of zeroing them.
        auto buf = std::make_unique_for_overwrite<char[]>(n);
        benchmark::DoNotOptimize(buf.get());
    }
}
BENCHMARK(BM_HeapBuffer)->Arg(256)->Arg(2048)->Arg(4096);
