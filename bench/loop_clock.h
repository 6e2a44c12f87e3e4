// Wall time per iteration of a benchmark loop, for the ratio counters between benchmarks of
// one run (a reference runs first and leaves its time for ours to compare with).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

class LoopClock {
public:
    LoopClock() : m_start(std::chrono::steady_clock::now()) {}
    double PerIteration(const benchmark::State& state) const {
        const std::chrono::duration<double> total = std::chrono::steady_clock::now() - m_start;
        return state.iterations() > 0 ? total.count() / static_cast<double>(state.iterations()) : 0.0;
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// The time of the calls alone, between Start and Stop (work between iterations left out), per
// iteration.
class CallClock {
public:
    void Start() { m_start = std::chrono::steady_clock::now(); }
    void Stop() { m_total += std::chrono::steady_clock::now() - m_start; }
    double PerIteration(const benchmark::State& state) const {
        return state.iterations() > 0 ? m_total.count() / static_cast<double>(state.iterations()) : 0.0;
    }

private:
    std::chrono::steady_clock::time_point m_start;
    std::chrono::duration<double> m_total{0.0};
};
