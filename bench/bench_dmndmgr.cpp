// The demand manager over a catalogue of 10,000 tiles (a 100 x 100 grid of 1 km squares, each
// a small NTF sheet). ViewQuery: drawing queries over random 2.5 km windows, with at most 8
// tiles paged in, so tiles page in (each an import) and out all the time; the reference is the
// same queries over the same windows with room for every tile, after a warm-up that paged in
// all the windows reach, so nothing pages. Window: the tile bag's window search against SQLite's
// R*Tree over the same tile rectangles and windows, both answers filtered by the same exact
// test and checked equal before timing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DMNDMGR.h"
#include "core/storage/QUERY.h"
#include "core/view/COREAPP.h"

namespace {

namespace fs = std::filesystem;

constexpr int GRID = 100;
constexpr int TILES = GRID * GRID;
constexpr int TILE_MM = 1000000;  // 1 km in millimetres, the catalogue's unit
// Factor from the catalogue's millimetres to the units of the Rectangles used here: a tile side of
// 1,000,000 becomes 1e9.
constexpr double MICRONS_PER_UNIT = 1000.0;
// GRID * TILE_MM is worked out first, as an int (100,000,000, which fits). The double factor then
// lifts it to 1e11, which would overflow a 32-bit int.
constexpr double EXTENT = GRID * TILE_MM * MICRONS_PER_UNIT;
constexpr int WINDOWS = 256;
constexpr std::int32_t DRAWING_QUERY = 0x2B0000;

// The run's own folder, removed at exit.
struct Scratch {
    // The random number in the name keeps runs going on at the same time out of each other's
    // folders.
    Scratch() : path(fs::temp_directory_path() / ("bench_dmndmgr." + std::to_string(std::random_device{}()))) {
        fs::create_directories(path);
    }
    ~Scratch() {
        // The overload taking an error code reports a failed removal instead of throwing, since an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

fs::path Folder() {
    // Made on the first call and shared by the catalogue and the settings files, so the folder
    // exists before either is written.
    static const Scratch scratch;
    return scratch.path;
}

// The catalogue: every tile the same small sheet.
std::string Catalogue() {
    // Written once; later calls return the same path. The stream closes as the lambda ends, so the
    // catalogue is complete on disk before a caller gets its path. Each entry gives origin, then
    // size, and numbers from 1: row 2, column 5 is written as bounds 5000000 2000000 1000000
    // 1000000 with ID 206.
    static const std::string path = [] {
        const fs::path sheet = Folder() / "sheet.ntf";
        fs::copy_file(fs::path(NTF_TESTDATA) / "sheet.ntf", sheet, fs::copy_options::overwrite_existing);
        const fs::path dld = Folder() / "grid.dld";
        std::ofstream out(dld);
        out << "ENTITY DLD Grid\n";
        for (int row = 0; row < GRID; ++row)
            for (int col = 0; col < GRID; ++col)
                out << "  BOUNDS " << col * TILE_MM << ' ' << row * TILE_MM << ' ' << TILE_MM << ' ' << TILE_MM
                    << "\n  VECTOR " << sheet.string() << " ID " << row * GRID + col + 1 << '\n';
        out << "END\n";
        return dld.string();
    }();
    return path;
}

// The fixed seed gives the same windows on each call with the same side, so the compared cases
// answer the same questions. Origins are scaled by EXTENT - side to keep each window inside the
// grid, so side must not exceed EXTENT.
std::vector<Rectangle> Windows(double side) {
    std::vector<Rectangle> v;
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < WINDOWS; ++i) v.emplace_back(unit(rng) * (EXTENT - side), unit(rng) * (EXTENT - side), side, side);
    return v;
}

// A current document whose settings allow maxPagedIn tiles.
class Document {
public:
    explicit Document(int maxPagedIn) {
        const fs::path ini = Folder() / ("doc" + std::to_string(maxPagedIn) + ".ini");
        // The temporary stream is closed at the end of this statement, so the settings are on disk
        // before the document is given their file name. The limit in the name gives each setting
        // its own file.
        std::ofstream(ini) << "[Swapping]\nTileMaxPagedIn=" << maxPagedIn << "\n[General]\nDLDDontCheckFilesExist=1\n";
        m_pPrevious = GetCoreApp()->SetDoc(&m_Doc);
        m_Doc.SetIniFileName(ini.string().c_str());
    }
    // Runs before m_Doc is destroyed, so the application has its previous document back while this
    // one still exists.
    ~Document() { GetCoreApp()->SetDoc(m_pPrevious); }

private:
    clsCoreDoc m_Doc;
    clsCoreDoc* m_pPrevious = nullptr;
};

// Returns a manager even when connecting failed, so callers must check its area count. The record
// is released from this function's ownership only on DS_OK; otherwise it is deleted here.
std::unique_ptr<clsDemandManager> Connected() {
    auto manager = std::make_unique<clsDemandManager>();
    auto record = std::make_unique<clsDatasource>();
    record->SetType(DSTYPE_DEMAND_MANAGER);
    record->SetSourceName("Grid");
    record->SetConnectString(Catalogue());
    record->SetSourceID(3);
    if (manager->Connect(record.get()) == DS_OK) record.release();
    return manager;
}

class DrawingQuery : public clsQuery {
public:
    std::int32_t GetType() const override { return DRAWING_QUERY; }
    // Does nothing with an object but count it, so the time measured is that of the manager's work
    // and not of drawing.
    bool Examine(clsDrawnObject*) override {
        ++examined;
        return false;
    }
    std::int64_t examined = 0;
};

void RunViewQueries(benchmark::State& state, int maxPagedIn) {
    // Declared before the manager, so the document is current while the manager connects and is
    // destroyed after it.
    Document doc(maxPagedIn);
    std::unique_ptr<clsDemandManager> manager = Connected();
    if (manager->GetAreaCount() != TILES) {
        state.SkipWithError("catalogue not connected");
        return;
    }
    // A side of 2.5 tiles spans 3 or 4 tiles on each axis (0.2 to 2.7 km touches three, 0.7 to 3.2
    // km four). A window therefore reaches 9 to 16 tiles, more than the 8 the paging case has room
    // for.
    const std::vector<Rectangle> windows = Windows(2.5 * TILE_MM * MICRONS_PER_UNIT);
    DrawingQuery query;
    auto run = [&](const Rectangle& w) {
        query.SetRect(w);
        query.Begin();
        manager->RunQuery(&query, 0);
        query.End();
    };
    // Warm-up: with room for all, every tile the windows reach stays paged in.
    for (const Rectangle& w : windows) run(w);
    // Starts over at the first window once the 256 are used up, so the timed queries repeat the
    // windows of the warm-up in the same order.
    std::size_t i = 0;
    for (auto _ : state) run(windows[i++ % windows.size()]);
    state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["paged in"] = manager->GetMRUCount();
}

void BM_ViewQuery_Paging(benchmark::State& state) { RunViewQueries(state, 8); }
// 16000 exceeds the 10,000 tiles of the catalogue, so the limit is never reached.
void BM_ViewQuery_Resident(benchmark::State& state) { RunViewQueries(state, 16000); }
BENCHMARK(BM_ViewQuery_Paging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewQuery_Resident)->Unit(benchmark::kMillisecond);

// ---- The tile bag's window search against an R*Tree of the same rectangles ----

struct Tiles {
    // Position in areas, position in rects, area ID and R*Tree id are the same number, row * GRID
    // + col (row 2, column 5 is 205). This lets the two searches' answers be compared directly;
    // keep them in step when changing one.
    std::vector<clsArea*> areas;
    std::vector<Rectangle> rects;
    std::unique_ptr<clsTileBag> bag;
};

Tiles& TileSet() {
    static Tiles t = [] {
        Tiles s;
        for (int row = 0; row < GRID; ++row)
            for (int col = 0; col < GRID; ++col) {
                const Rectangle r(col * TILE_MM * MICRONS_PER_UNIT, row * TILE_MM * MICRONS_PER_UNIT, TILE_MM * MICRONS_PER_UNIT,
                                  TILE_MM * MICRONS_PER_UNIT);
                auto* area = new clsArea("", row * GRID + col, false);
                area->SetSheetBounds(r);
                s.areas.push_back(area);
                s.rects.push_back(r);
            }
        s.bag = std::make_unique<clsTileBag>(Rectangle(0, 0, EXTENT, EXTENT));
        for (std::size_t i = 0; i < s.areas.size(); ++i) s.bag->AppendTile(s.areas[i], s.rects[i]);
        s.bag->Resort();
        return s;
    }();
    return t;
}

sqlite3_stmt* Rtree() {
    // Built once from the same rectangles as the bag. The database handle is not kept apart from
    // the statement, which stays prepared for the whole run.
    static sqlite3_stmt* query = [] {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE VIRTUAL TABLE rt USING rtree(id, minx, maxx, miny, maxy)", nullptr, nullptr, nullptr);
        // One transaction round the 10,000 inserts saves a commit for each row.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO rt VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
        const auto& rects = TileSet().rects;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            sqlite3_bind_int(insert, 1, static_cast<int>(i));
            sqlite3_bind_double(insert, 2, rects[i].MinX());
            sqlite3_bind_double(insert, 3, rects[i].MaxX());
            sqlite3_bind_double(insert, 4, rects[i].MinY());
            sqlite3_bind_double(insert, 5, rects[i].MaxY());
            sqlite3_step(insert);
            // A statement must be reset before it can be bound again for the next row.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_stmt* q = nullptr;
        // The R*Tree keeps coordinates as 32-bit floats, rounding boxes outwards; near 1e11
        // neighbouring floats are 8192 apart. Together with the inclusive comparisons this can
        // return tiles that merely touch or nearly touch the window, but misses none that overlap
        // it. QueryRtree settles those with the exact rectangles.
        sqlite3_prepare_v2(db, "SELECT id FROM rt WHERE minx <= ?1 AND maxx >= ?2 AND miny <= ?3 AND maxy >= ?4", -1, &q,
                           nullptr);
        return q;
    }();
    return query;
}

// Appends to kept without clearing it, so the caller empties it between queries. The search
// supplies candidates, and the strict test on each item's bounds decides.
void QueryBag(const Rectangle& w, std::vector<int>& kept) {
    Tiles& t = TileSet();
    // The flags the demand manager searches its tiles with.
    clsSpatialBagSearch search(t.bag.get(), &w, 0x80 | SPATIAL_SEARCH_ITEM_BOUNDS);
    clsSpatialBagEntry entry;
    Rectangle bounds;
    while (search.Next(&entry) == 0)
        if (w.OverlapsStrictly(t.bag->GetItemBounds(bounds, entry.item)))
            kept.push_back(static_cast<clsArea*>(entry.item)->GetAreaID());
}

void QueryRtree(const Rectangle& w, std::vector<int>& kept) {
    sqlite3_stmt* q = Rtree();
    // The order follows the numbered parameters: the window's maximum is compared with a tile's
    // minimum, and its minimum with the tile's maximum.
    sqlite3_bind_double(q, 1, w.MaxX());
    sqlite3_bind_double(q, 2, w.MinX());
    sqlite3_bind_double(q, 3, w.MaxY());
    sqlite3_bind_double(q, 4, w.MinY());
    const auto& rects = TileSet().rects;
    while (sqlite3_step(q) == SQLITE_ROW) {
        const int id = sqlite3_column_int(q, 0);
        if (w.OverlapsStrictly(rects[static_cast<std::size_t>(id)])) kept.push_back(id);
    }
    // The statement is shared by all calls; without the reset the next call's binds would be
    // refused.
    sqlite3_reset(q);
}

// The search is a template argument, so both cases run the same loop and differ only in the
// function called.
template <void (*Query)(const Rectangle&, std::vector<int>&)>
void BM_Window(benchmark::State& state) {
    // Metres to millimetres to Rectangle units: 500 becomes 5e8, half a tile side.
    const std::vector<Rectangle> windows = Windows(static_cast<double>(state.range(0)) * MICRONS_PER_UNIT * 1000.0);
    // Besides checking the answers, this pass builds the bag and the R*Tree, which are made on
    // first use, so their construction stays out of the timed loop.
    for (const Rectangle& w : windows) {
        std::vector<int> a, b;
        QueryBag(w, a);
        QueryRtree(w, b);
        // The two searches may find the same tiles in different orders, so the IDs are sorted
        // before comparing.
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) {
            state.SkipWithError("the bag and the R*Tree disagree");
            return;
        }
    }
    std::vector<int> kept;
    std::size_t i = 0;
    std::int64_t total = 0;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later queries seldom need to allocate.
        kept.clear();
        Query(windows[i++ % windows.size()], kept);
        total += static_cast<std::int64_t>(kept.size());
        benchmark::DoNotOptimize(kept.data());
    }
    // The maximum with 1 guards against dividing by zero when no iteration ran.
    state.counters["tiles/query"] = static_cast<double>(total) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// Window sides in metres.
BENCHMARK_TEMPLATE(BM_Window, QueryBag)->Arg(500)->Arg(2500)->Arg(20000);
// The sides cover few to many hits: 500 m reaches 1 to 4 tiles, 2500 m 9 to 16, and 20000 m about
// 400 to 441.
BENCHMARK_TEMPLATE(BM_Window, QueryRtree)->Arg(500)->Arg(2500)->Arg(20000);

}  // namespace
