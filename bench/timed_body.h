// The mean wall-clock seconds of one run of the body over a benchmark's iterations, for
// benchmarks that set a ratio against a reference timed the same way.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

template <typename F>
double Timed(benchmark::State& state, F&& body) {
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        body();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    return seconds / static_cast<double>(state.iterations());
}
