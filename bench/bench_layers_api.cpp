// A layer's name as an extension asks for it against the program's own call. 1,000,000
// GetLayerName calls on a document's system layers, of the layers sub-object and of the
// application object: through the interface pointer an extension queries (ILayersAPI,
// IOrbelGISAPI), by name through the member table (what a late-bound caller reaches), and, in
// the same run, as the direct function call the program itself makes. The names must agree;
// the others report their ratio to the direct call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/docdb_bench.h"
#include "bench/scratch_folder.h"
#include "bench/timed_body.h"
#include "ifaces/OGISSHLL.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/LayersAPI.h"
#include "vanilla/host/Trevast.h"

namespace {

namespace com = platform::com;
using com::Variant;

constexpr std::int32_t kCalls = 1000000;
// The system layers' ids, 1 to 9, asked in turn.
constexpr std::int32_t kLayers = 9;

struct Program {
    com::Ptr<LayersAPI> object;
    com::Ptr<ILayersAPI> pointer;
    com::Late byName;
    com::Ptr<Trevast> application;
    com::Ptr<IOrbelGISAPI> applicationPointer;
    com::Late applicationByName;
    // The characters of all names read, so that no call is left out.
    std::size_t expected = 0;
};

Program& Opened() {
    static Program program = [] {
        com::CoInitialize(nullptr);
        OpenBenchDocumentTables(benchFolder("bench_layers_api").string() + "/");
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
        Program p;
        p.object = com::make_object<LayersAPI>();
        p.pointer = com::Ptr<ILayersAPI>::query(p.object.get(), IID_ILayersAPI);
        p.byName = com::Late(com::Ptr<com::IDispatch>::query(p.object.get(), com::IID_IDispatch));
        p.application = com::make_object<Trevast>();
        p.applicationPointer = com::Ptr<IOrbelGISAPI>::query(p.application.get(), IID_IOrbelGISAPI);
        p.applicationByName = com::Late(com::Ptr<com::IDispatch>::query(p.application.get(), com::IID_IDispatch));
        for (std::int32_t n = 0; n < kCalls; ++n) p.expected += LAYERS_MODULE::GetLayerName(1 + n % kLayers).size();
        return p;
    }();
    return program;
}

double& DirectMs() {
    static double ms = 0;
    return ms;
}

template <class Call>
void Run(benchmark::State& state, Call&& call, const char* ratioName) {
    Program& p = Opened();
    std::size_t characters = 0;
    const double ms = 1000 * Timed(state, [&] {
        characters = 0;
        for (std::int32_t n = 0; n < kCalls; ++n) characters += call(p, 1 + n % kLayers);
    });
    if (characters != p.expected) state.SkipWithError("the names differ from the program's");
    state.counters["ms"] = ms;
    if (ratioName) {
        state.counters[ratioName] = DirectMs() > 0 ? ms / DirectMs() : 0;
    } else {
        DirectMs() = ms;
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_GetLayerName_Direct(benchmark::State& state) {
    Run(state, [](Program&, std::int32_t id) { return LAYERS_MODULE::GetLayerName(id).size(); }, nullptr);
}
BENCHMARK(BM_GetLayerName_Direct)->Unit(benchmark::kMillisecond)->Iterations(1);

// The length of a name a member handed out, 0 when the call failed.
std::size_t NameLength(com::HRESULT hr, const com::BStr& name) {
    return hr == com::S_OK ? com::bstr_to_utf8(name.get()).size() : 0;
}

void BM_GetLayerName_Pointer(benchmark::State& state) {
    Run(
        state,
        [](Program& p, std::int32_t id) {
            Variant layer(id);
            com::BStr name;
            return NameLength(p.pointer->GetLayerName(&layer, name.receive()), name);
        },
        "pointer_ratio");
}
BENCHMARK(BM_GetLayerName_Pointer)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ApplicationGetLayerName_Pointer(benchmark::State& state) {
    Run(
        state,
        [](Program& p, std::int32_t id) {
            com::BStr name;
            return NameLength(p.applicationPointer->GetLayerName(id, name.receive()), name);
        },
        "pointer_ratio");
}
BENCHMARK(BM_ApplicationGetLayerName_Pointer)->Unit(benchmark::kMillisecond)->Iterations(1);

// By name through the member table of the object that Face holds.
template <com::Late Program::*Face>
void ByName(benchmark::State& state) {
    Run(
        state,
        [](Program& p, std::int32_t id) {
            return platform::vb::CStr((p.*Face).call("GetLayerName", {Variant(id)})).size();
        },
        "by_name_ratio");
}
BENCHMARK(ByName<&Program::byName>)->Name("BM_GetLayerName_ByName")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ByName<&Program::applicationByName>)
    ->Name("BM_ApplicationGetLayerName_ByName")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
