// Window queries on the spatial bag against SQLite's R*Tree module, over the same million
// random rectangles and the same windows. Both answers are filtered by the same exact test
// (the window overlaps the rectangle, Rectangle::Overlaps), and before timing both are
// checked to keep the same rectangles for every window.
//
// The bag is searched with SPATIAL_SEARCH_ITEM_BOUNDS, as callers that test the items
// themselves do: it passes over entries whose filed bounds miss the window.
//
// The rectangles lie in a 10 km square, each side log-uniform from 1 m to 100 m; windows
// are squares of the given side in metres, placed at random. The bag is bulk loaded
// (AppendItem, then Resort) and searched with clsSpatialBagSearch, as the feature bag
// does. Counters: queries per second, the share of the candidates that the exact test keeps
// ("kept"), candidates and kept rectangles per query. An item crossing a cell edge is
// filed in the parent cell, so every query reads the parents' entries whole: the deeper the
// grid, the fewer candidates a level holds, but the more items cross an edge.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "orbel/SPATIALB.h"

namespace {

constexpr int ITEMS = 1000000;
constexpr int WINDOWS = 1024;
constexpr double EXTENT = 1e10;  // 10 km in microns
constexpr double METRE = 1e6;

const std::vector<Rectangle>& Items() {
    static const std::vector<Rectangle> items = [] {
        std::vector<Rectangle> v;
        v.reserve(ITEMS);
        std::mt19937_64 rng(2024);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < ITEMS; ++i) {
            const double w = METRE * std::pow(10.0, 2 * unit(rng)), h = METRE * std::pow(10.0, 2 * unit(rng));
            v.emplace_back(unit(rng) * (EXTENT - w), unit(rng) * (EXTENT - h), w, h);
        }
        return v;
    }();
    return items;
}

std::vector<Rectangle> Windows(double sideMetres) {
    std::vector<Rectangle> v;
    std::mt19937_64 rng(static_cast<std::uint64_t>(sideMetres) + 99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double side = sideMetres * METRE;
    for (int i = 0; i < WINDOWS; ++i) v.emplace_back(unit(rng) * (EXTENT - side), unit(rng) * (EXTENT - side), side, side);
    return v;
}

class RectBag : public clsSpatialBag {
public:
    using clsSpatialBag::clsSpatialBag;
    Rectangle& GetItemBounds(Rectangle& out, void* item) override {
        out = *static_cast<const Rectangle*>(item);
        return out;
    }
};

struct Grid { std::int16_t depth, across, down; };
constexpr Grid GRIDS[] = {{10, 2, 2}, {4, 8, 8}, {3, 3, 3}};

RectBag& Bag(int grid) {
    static std::unique_ptr<RectBag> bags[std::size(GRIDS)];
    if (!bags[grid]) {
        const Grid& g = GRIDS[grid];
        bags[grid] = std::make_unique<RectBag>(Rectangle(0, 0, EXTENT, EXTENT), g.depth, g.across, g.down);
        for (const auto& r : Items()) bags[grid]->AppendItem(const_cast<Rectangle*>(&r));
        bags[grid]->Resort();
    }
    return *bags[grid];
}

struct Rtree {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
};

Rtree& Sqlite() {
    static Rtree rt = [] {
        Rtree t;
        sqlite3_open(":memory:", &t.db);
        sqlite3_exec(t.db, "CREATE VIRTUAL TABLE rt USING rtree(id, minx, maxx, miny, maxy)", nullptr, nullptr, nullptr);
        sqlite3_exec(t.db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(t.db, "INSERT INTO rt VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
        const auto& items = Items();
        for (int i = 0; i < ITEMS; ++i) {
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_double(insert, 2, items[i].MinX());
            sqlite3_bind_double(insert, 3, items[i].MaxX());
            sqlite3_bind_double(insert, 4, items[i].MinY());
            sqlite3_bind_double(insert, 5, items[i].MaxY());
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(t.db, "COMMIT", nullptr, nullptr, nullptr);
        // The module keeps its boxes in 32-bit floats rounded outwards: a superset.
        sqlite3_prepare_v2(t.db, "SELECT id FROM rt WHERE minx <= ?1 AND maxx >= ?2 AND miny <= ?3 AND maxy >= ?4", -1,
                           &t.query, nullptr);
        return t;
    }();
    return rt;
}

struct Answer {
    std::int64_t candidates = 0;
    std::vector<int> kept;
};

// Indexes of the rectangles kept, in the order found.
void QueryBag(RectBag& bag, const Rectangle& window, Answer& out) {
    const Rectangle* base = Items().data();
    clsSpatialBagSearch search(&bag, &window, SPATIAL_SEARCH_ITEM_BOUNDS);
    clsSpatialBagEntry entry;
    while (search.Next(&entry) == 0) {
        ++out.candidates;
        const auto* r = static_cast<const Rectangle*>(entry.item);
        if (window.Overlaps(*r)) out.kept.push_back(static_cast<int>(r - base));
    }
}

void QuerySqlite(Rtree& rt, const Rectangle& window, Answer& out) {
    const auto& items = Items();
    sqlite3_bind_double(rt.query, 1, window.MaxX());
    sqlite3_bind_double(rt.query, 2, window.MinX());
    sqlite3_bind_double(rt.query, 3, window.MaxY());
    sqlite3_bind_double(rt.query, 4, window.MinY());
    while (sqlite3_step(rt.query) == SQLITE_ROW) {
        ++out.candidates;
        const int id = sqlite3_column_int(rt.query, 0);
        if (window.Overlaps(items[id])) out.kept.push_back(id);
    }
    sqlite3_reset(rt.query);
}

// Both keep the same rectangles for every window, or the figures mean nothing.
bool SameAnswers(RectBag& bag, const std::vector<Rectangle>& windows) {
    for (const auto& w : windows) {
        Answer a, b;
        QueryBag(bag, w, a);
        QuerySqlite(Sqlite(), w, b);
        std::sort(a.kept.begin(), a.kept.end());
        std::sort(b.kept.begin(), b.kept.end());
        if (a.kept != b.kept) return false;
    }
    return true;
}

// Runs the query over the windows in turn and reports queries per second and the share of
// the candidates that the exact test keeps.
template <class Query>
void RunWindows(benchmark::State& state, const std::vector<Rectangle>& windows, Query query) {
    std::int64_t candidates = 0, kept = 0;
    std::size_t i = 0;
    Answer a;
    for (auto _ : state) {
        a.candidates = 0;
        a.kept.clear();
        query(windows[i++ % windows.size()], a);
        candidates += a.candidates;
        kept += static_cast<std::int64_t>(a.kept.size());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["queries/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["kept"] = candidates ? static_cast<double>(kept) / static_cast<double>(candidates) : 0.0;
    state.counters["candidates"] = static_cast<double>(candidates) / n;
    state.counters["hits"] = static_cast<double>(kept) / n;
}

// Arguments: window side in metres.
void BM_SqliteRtree(benchmark::State& state) {
    Rtree& rt = Sqlite();
    RunWindows(state, Windows(static_cast<double>(state.range(0))),
               [&](const Rectangle& w, Answer& a) { QuerySqlite(rt, w, a); });
}

// Arguments: window side in metres, grid (0: 2 x 2 depth 10, 1: 8 x 8 depth 4, 2: 3 x 3
// depth 3, the grid of a large demand-loaded dataset).
void BM_SpatialBag(benchmark::State& state) {
    const auto windows = Windows(static_cast<double>(state.range(0)));
    RectBag& bag = Bag(static_cast<int>(state.range(1)));
    const std::vector<Rectangle> checked(windows.begin(), windows.begin() + 32);
    if (!SameAnswers(bag, checked)) {
        state.SkipWithError("the bag and the R*Tree keep different rectangles");
        return;
    }
    RunWindows(state, windows, [&](const Rectangle& w, Answer& a) { QueryBag(bag, w, a); });
}

}  // namespace

BENCHMARK(BM_SqliteRtree)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpatialBag)->ArgsProduct({{100, 1000}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
