// The route search through taps across a grid network: 224 x 224 nodes 10 m apart, each of
// the 99,904 edges a polyline of its own in a native data set under a document's world
// (held resident). Two taps at opposite corners; each iteration is a new network trace's
// BuildRouteFromTaps (the graph grown from nothing by node queries through the document),
// which must find the route. The reference, in the same run over the same graph: the Boost
// Graph Library's Dijkstra from one corner until the opposite corner is settled, on an
// adjacency list built once beforehand (as our document is). The reference runs first; ours
// carries "x dijkstra" (our time / Dijkstra's), the peak number of junctions and the route's
// steps and length.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/native_area.h"
#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASRC.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

constexpr int SIDE = 224;
constexpr double SPACING = 10e6;  // micro-units: 10 m
constexpr double TAP_SIZE = 1e6;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int Node(int x, int y) { return y * SIDE + x; }
clsDPoint NodePoint(int n) { return clsDPoint((n % SIDE) * SPACING, (n / SIDE) * SPACING); }

struct Edge {
    int a, b;
};

std::vector<Edge> GridEdges() {
    std::vector<Edge> edges;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            if (x + 1 < SIDE) edges.push_back({Node(x, y), Node(x + 1, y)});
            if (y + 1 < SIDE) edges.push_back({Node(x, y), Node(x, y + 1)});
        }
    return edges;
}

// The document with one native area of the grid's lines, and the two taps.
struct Fixture {
    Fixture() {
        std::vector<std::pair<clsDPoint, clsDPoint>> lines;
        lines.reserve(edges.size());
        for (const Edge& e : edges) lines.emplace_back(NodePoint(e.a), NodePoint(e.b));
        ok = area.AddLines(lines);
        taps.Push(clsTap(NodePoint(Node(0, 0)), TAP_SIZE, TAP_SIZE));
        taps.Push(clsTap(NodePoint(Node(SIDE - 1, SIDE - 1)), TAP_SIZE, TAP_SIZE));
    }

    NativeAreaDocument area{"bench_graf"};
    std::vector<Edge> edges = GridEdges();
    clsCoreDoc* doc = area.doc;
    clsTapStack taps;
    bool ok = false;
};

Fixture& Data() { return LivingFixture<Fixture>(); }

double g_Reference = 0;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, double>>;

// Ends Dijkstra once the target is settled.
struct Settled {};
struct StopAtTarget : boost::default_dijkstra_visitor {
    explicit StopAtTarget(std::size_t t) : target(t) {}
    template <class Vertex, class G>
    void examine_vertex(Vertex v, const G&) const {
        if (static_cast<std::size_t>(v) == target) throw Settled();
    }
    std::size_t target;
};

void BM_Route_BoostDijkstra(benchmark::State& state) {
    const std::vector<Edge> edges = GridEdges();
    Graph graph(static_cast<std::size_t>(SIDE) * SIDE);
    for (const Edge& e : edges)
        boost::add_edge(static_cast<std::size_t>(e.a), static_cast<std::size_t>(e.b), SPACING, graph);
    const std::size_t target = static_cast<std::size_t>(Node(SIDE - 1, SIDE - 1));
    std::vector<double> distance(boost::num_vertices(graph));
    std::vector<std::size_t> previous(boost::num_vertices(graph));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        try {
            boost::dijkstra_shortest_paths(graph, 0,
                                           boost::distance_map(distance.data())
                                               .predecessor_map(previous.data())
                                               .visitor(StopAtTarget(target)));
        } catch (const Settled&) {
        }
        seconds += Seconds(Clock::now() - start);
        benchmark::DoNotOptimize(distance.data());
    }
    g_Reference = seconds / static_cast<double>(state.iterations());
    state.counters["edges"] = static_cast<double>(edges.size());
    state.counters["route m"] = distance[target] / 1e6;
}

void BM_Route_BuildRouteFromTaps(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ok) return state.SkipWithError("setup");
    double seconds = 0;
    std::int32_t peak = 0, steps = 0;
    double length = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        clsNetworkTrace trace(trfDefault);
        const std::int32_t result = trace.BuildRouteFromTaps(&data.taps, 0, 1000000, nullptr);
        seconds += Seconds(Clock::now() - start);
        if (result != ROUTE_FOUND) return state.SkipWithError("no route");
        peak = trace.GetGraph().GetPeakJunctionCount();
        steps = trace.GetStepCount();
        length = 0;
        for (const auto& path : trace.GetRoute(trace.GetRootJunction(), false)) length += path->GetLength();
    }
    const double perIteration = seconds / static_cast<double>(state.iterations());
    state.counters["peak junctions"] = peak;
    state.counters["steps"] = steps;
    state.counters["route m"] = length / 1e6;
    if (g_Reference > 0) state.counters["x dijkstra"] = perIteration / g_Reference;
}

}  // namespace

BENCHMARK(BM_Route_BoostDijkstra)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Route_BuildRouteFromTaps)->Unit(benchmark::kMillisecond)->UseRealTime();
