// 10,000 quadratics solved on a MapSolver late-bound through IDispatch (names looked up once,
// each Push, SolveQuadratic and Pop an Invoke), as a script calls them, against the same
// calls on a clsSolver directly, in the same run. The direct case runs first; the late-bound
// case reports its ratio to it (x_direct).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/automation/OASOLVER.h"
#include "core/objects/SOLVER.h"
#include "platform/com/automation.h"
#include "platform/com/variant.h"

#include "bench/loop_clock.h"

namespace com = platform::com;

namespace {

constexpr int kSolves = 10000;

double g_directSeconds = 0.0;  // per iteration, left by the direct case

// (x - 1)(x - k): two real roots each time.
double B(int i) { return -(2.0 + i % 100); }
double C(int i) { return 1.0 + i % 100; }

void BM_Solver_Direct(benchmark::State& state) {
    clsSolver solver;
    double sum = 0.0;
    LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kSolves; ++i) {
            solver.Push(1.0);
            solver.Push(B(i));
            solver.Push(C(i));
            const std::int32_t roots = solver.SolveQuadratic();
            for (std::int32_t r = 0; r < roots; ++r) sum += solver.Pop();
        }
    }
    g_directSeconds = clock.PerIteration(state);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSolves);
}

void BM_Solver_LateBound(benchmark::State& state) {
    com::Ptr<com::IDispatch> face = com::Ptr<com::IDispatch>::adopt(NewMapSolver(new clsSolver, true));
    if (!face) {
        state.SkipWithError("no MapSolver");
        return;
    }
    char16_t push[] = u"Push";
    char16_t solve[] = u"SolveQuadratic";
    char16_t pop[] = u"Pop";
    com::LPOLESTR names[] = {push, solve, pop};
    com::DISPID ids[3] = {};
    for (int k = 0; k < 3; ++k) {
        if (FAILED(face->GetIDsOfNames(com::IID_NULL, &names[k], 1, 0, &ids[k]))) {
            state.SkipWithError("the names are not known");
            return;
        }
    }
    com::VARIANT argument;
    com::VariantInit(&argument);
    argument.vt = com::VT_R8;
    com::DISPPARAMS pushParams{&argument, nullptr, 1, 0};
    com::DISPPARAMS none{nullptr, nullptr, 0, 0};
    auto Push = [&](double value) {
        argument.dblVal = value;
        face->Invoke(ids[0], com::IID_NULL, 0, com::DISPATCH_METHOD, &pushParams, nullptr, nullptr, nullptr);
    };
    double sum = 0.0;
    LoopClock clock;
    for (auto _ : state) {
        for (int i = 0; i < kSolves; ++i) {
            Push(1.0);
            Push(B(i));
            Push(C(i));
            com::Variant roots;
            face->Invoke(ids[1], com::IID_NULL, 0, com::DISPATCH_METHOD, &none, &roots, nullptr, nullptr);
            for (std::int16_t r = 0; r < roots.iVal; ++r) {
                com::Variant popped;
                face->Invoke(ids[2], com::IID_NULL, 0, com::DISPATCH_METHOD, &none, &popped, nullptr, nullptr);
                sum += popped.dblVal;
            }
        }
    }
    const double seconds = clock.PerIteration(state);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSolves);
    if (g_directSeconds > 0.0) state.counters["x_direct"] = seconds / g_directSeconds;
}

}  // namespace

BENCHMARK(BM_Solver_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solver_LateBound)->Unit(benchmark::kMillisecond);
