// Window queries over 1,000,000 small polylines spread over a city-size extent (40 km square,
// some 600 features a square kilometre, as in a large-scale town map), through the paged
// quadtree with the default Swapping settings, its quadrants paged to a single-file storage
// in the temporary folder (named by the process, so that runs side by side never share a
// file; the document and work storage, built once per run, the features
// added in the spatial order an import of map sheets gives). Two references answer the same
// rectangles with prepared statements:
// - what a user would otherwise pick for a paged store: an SQLite file database in the
//   temporary folder holding each feature's bounds in an R*Tree and its packed points as a
//   blob (rows in the same spatial order), the query reading every hit's blob, its page cache
//   (cache_size) holding the same share of the data as MaxPagedIn quadrants hold of the tree;
// - an in-memory R*Tree of the boxes alone, for the case where everything is resident.
// Ours runs paged (the default limits), paged for a caller that keeps no feature (QTW_LEND:
// paged-out quadrants build only the features that meet), and with every quadrant resident
// (trimming held off after one walk over everything, as MaxPagedIn above the quadrant count
// would keep them).
// All count the features whose bounds meet the window. The references run first; ours carry
// "x sqlite file" and "x sqlite memory" (reference time / ours: above 1 is faster), queries
// per second, and the peak of paged-in quadrants seen while querying.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/objects/tests/memory_world.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/STGMGR.h"
#include "core/view/COREAPP.h"
#include "bench/scratch_storage.h"
#include "bench/random_lines.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::int32_t FEATURES = 1000000;
constexpr std::int32_t QUERIES = 1000;
constexpr std::int32_t AREA = 7;
// Micro-units: 40 km across, lines up to 100 m long, windows of 500 m.
constexpr double EXTENT = 4.0e10;
constexpr double LINE_SPAN = 1.0e8;
constexpr double WINDOW = 5.0e8;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using Box = LineBox;

// The lines' bounds, the same for both indexes.
const std::vector<Box>& Lines() {
    static const std::vector<Box> boxes = RandomLineBoxes(FEATURES, 23, EXTENT, LINE_SPAN);
    return boxes;
}

const std::vector<Box>& Windows() {
    static const std::vector<Box> windows = [] {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> where(0.0, EXTENT - WINDOW);
        std::vector<Box> v(QUERIES);
        for (Box& w : v) {
            w.x0 = where(random);
            w.y0 = where(random);
            w.x1 = w.x0 + WINDOW;
            w.y1 = w.y0 + WINDOW;
        }
        return v;
    }();
    return windows;
}

// The lines in the order of their origins along a Z curve over 100 m cells.
std::vector<std::int32_t> SpatialOrder() {
    std::vector<std::uint64_t> codes;
    codes.reserve(Lines().size());
    for (const Box& b : Lines()) codes.push_back(ZOrderKey(b, 1.0e8));
    std::vector<std::int32_t> order(Lines().size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return codes[static_cast<std::size_t>(a)] < codes[static_cast<std::size_t>(b)];
    });
    return order;
}

bool Meets(const Rectangle& r, const Box& w) {
    return r.MinX() <= w.x1 && r.MaxX() >= w.x0 && r.MinY() <= w.y1 && r.MaxY() >= w.y0;
}

// The document storage: one single file, standing as work and document storage, holding the
// tree's quadrant streams and index; the tree's storage requests are answered with a manager
// over it.
struct PagedTree {
    PagedTree() {
        // Features are read back only for areas the current document holds.
        doc = new clsCoreDoc;
        area = new clsArea("bench.dat", AREA, false);
        memworld::UseAreaWorld(*doc)->AddArea(area);
        previousDoc = GetCoreApp()->SetDoc(doc);
        manager = std::make_unique<clsStorageManager>("Native");
        tree = std::make_unique<clsQuadtree>();
        tree->AddHandler(this, &Answer);
        tree->CreateRoot(Rectangle(0.0, 0.0, EXTENT, EXTENT));
        tree->BeginBulk();
        // Feature IDs follow the order of adding, as an import hands them out, so the
        // feature index grows at its end.
        std::int32_t id = 0;
        for (const std::int32_t index : SpatialOrder()) {
            const Box& b = Lines()[static_cast<std::size_t>(index)];
            const clsDPoint points[] = {clsDPoint(b.x0, b.y0), clsDPoint(b.x1, b.y1)};
            auto* line = new clsPolyline(++id, 2, points, false);
            line->SetAreaID(AREA);
            if (tree->AddFeature(line) != 0) {
                delete line;
                ok = false;
                break;
            }
            if (id % 50000 == 0) Reopen();
        }
        tree->EndBulk();
        tree->Trim();
        Reopen();
    }
    // Quadrants written again during the build leave their old bytes behind until the file
    // is committed and opened anew (the manager opens its storages again on its next use).
    void Reopen() {
        storage.file.Close(0);
        storage.file.Open(storage.path.string(), 0);
    }
    ~PagedTree() {
        tree.reset();
        manager.reset();
        GetCoreApp()->SetDoc(previousDoc);
        area->Release();
        delete doc;
    }
    static void Answer(std::int32_t code, void* param, void*, void* self, bool* stop) {
        if (code != QTN_STORAGE_REQUEST) return;
        static_cast<clsStorageRequest*>(param)->manager = static_cast<PagedTree*>(self)->manager.get();
        if (stop) *stop = true;
    }

    ScratchStorage storage{"bench_quadtree"};
    clsCoreDoc* doc = nullptr;
    clsCoreDoc* previousDoc = nullptr;
    clsArea* area = nullptr;
    std::unique_ptr<clsStorageManager> manager;
    std::unique_ptr<clsQuadtree> tree;
    bool ok = true;
};

PagedTree& Tree() {
    static PagedTree* tree = new PagedTree();  // lives to the end of the run
    static const int removeAtExit = std::atexit([] { std::filesystem::remove(Tree().storage.path); });
    (void)removeAtExit;
    return *tree;
}

// The boxes alone, in memory.
struct RTree {
    RTree() {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE VIRTUAL TABLE lines USING rtree(id, x0, x1, y0, y1)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO lines VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::int64_t id = 0;
        for (const Box& b : Lines()) {
            sqlite3_bind_int64(insert, 1, ++id);
            sqlite3_bind_double(insert, 2, b.x0);
            sqlite3_bind_double(insert, 3, b.x1);
            sqlite3_bind_double(insert, 4, b.y0);
            sqlite3_bind_double(insert, 5, b.y1);
            if (sqlite3_step(insert) != SQLITE_DONE) ok = false;
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_prepare_v2(db, "SELECT count(*) FROM lines WHERE x0 <= ? AND x1 >= ? AND y0 <= ? AND y1 >= ?", -1,
                           &select, nullptr);
    }
    ~RTree() {
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    std::int64_t Count(const Box& w) {
        sqlite3_bind_double(select, 1, w.x1);
        sqlite3_bind_double(select, 2, w.x0);
        sqlite3_bind_double(select, 3, w.y1);
        sqlite3_bind_double(select, 4, w.y0);
        std::int64_t n = -1;
        if (sqlite3_step(select) == SQLITE_ROW) n = sqlite3_column_int64(select, 0);
        sqlite3_reset(select);
        return n;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    bool ok = true;
};

// The file database: bounds in an R*Tree, the packed points as a blob of a plain table, both
// keyed by the feature ID and written in the quadtree's adding order. The page cache is set
// after the build (cachePages) so that the queries run under the quadtree's budget.
struct FileRTree {
    FileRTree() {
        path = platform::sys::tempFolder() / ("bench_quadtree_" + std::to_string(getpid()) + ".sqlite");
        std::filesystem::remove(path);
        if (sqlite3_open(path.string().c_str(), &db) != SQLITE_OK) {
            ok = false;
            return;
        }
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE shapes(id INTEGER PRIMARY KEY, points BLOB)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE VIRTUAL TABLE bounds USING rtree(id, x0, x1, y0, y1)", nullptr, nullptr, nullptr);
        sqlite3_stmt* shape = nullptr;
        sqlite3_stmt* box = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO shapes VALUES(?, ?)", -1, &shape, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO bounds VALUES(?, ?, ?, ?, ?)", -1, &box, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::int64_t id = 0;
        for (const std::int32_t index : SpatialOrder()) {
            const Box& b = Lines()[static_cast<std::size_t>(index)];
            const clsDPoint points[] = {clsDPoint(b.x0, b.y0), clsDPoint(b.x1, b.y1)};
            std::uint8_t* packed = EncodeCoordinateStream(points, 2);
            sqlite3_bind_int64(shape, 1, ++id);
            sqlite3_bind_blob(shape, 2, packed, static_cast<int>(PackedStreamBlockSize(packed)), SQLITE_TRANSIENT);
            if (sqlite3_step(shape) != SQLITE_DONE) ok = false;
            sqlite3_reset(shape);
            FreePackedStream(packed);
            sqlite3_bind_int64(box, 1, id);
            sqlite3_bind_double(box, 2, b.x0);
            sqlite3_bind_double(box, 3, b.x1);
            sqlite3_bind_double(box, 4, b.y0);
            sqlite3_bind_double(box, 5, b.y1);
            if (sqlite3_step(box) != SQLITE_DONE) ok = false;
            sqlite3_reset(box);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(shape);
        sqlite3_finalize(box);
        // Opened anew, so that nothing of the build stays cached.
        sqlite3_close(db);
        db = nullptr;
        fileBytes = static_cast<double>(std::filesystem::file_size(path));
        if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) ok = false;
        sqlite3_prepare_v2(db,
                           "SELECT shapes.points FROM bounds JOIN shapes ON shapes.id = bounds.id "
                           "WHERE bounds.x0 <= ? AND bounds.x1 >= ? AND bounds.y0 <= ? AND bounds.y1 >= ?",
                           -1, &select, nullptr);
    }
    ~FileRTree() {
        sqlite3_finalize(select);
        sqlite3_close(db);
        std::filesystem::remove(path);
    }
    // The cache in KiB (a negative cache_size counts KiB).
    void SetCacheBytes(double bytes) {
        const std::string pragma = "PRAGMA cache_size=-" + std::to_string(static_cast<std::int64_t>(bytes / 1024) + 1);
        sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
    }
    // Every hit's blob is read; the sum of its bytes keeps the reads from being dropped.
    std::int64_t Count(const Box& w, std::uint64_t* checksum) {
        sqlite3_bind_double(select, 1, w.x1);
        sqlite3_bind_double(select, 2, w.x0);
        sqlite3_bind_double(select, 3, w.y1);
        sqlite3_bind_double(select, 4, w.y0);
        std::int64_t n = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 0));
            const int bytes = sqlite3_column_bytes(select, 0);
            for (int i = 0; i < bytes; ++i) *checksum += blob[i];
            ++n;
        }
        sqlite3_reset(select);
        return n;
    }
    std::filesystem::path path;
    double fileBytes = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    bool ok = true;
};

double g_MemoryReference = 0;
double g_FileReference = 0;
std::int64_t g_ReferenceHits = 0;

// Ratios only for ours (withRatios), against the references of this run.
void Report(benchmark::State& state, double seconds, bool withRatios = true) {
    const double perIteration = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
    if (perIteration <= 0) return;
    state.counters["queries/s"] = QUERIES / perIteration;
    if (!withRatios) return;
    if (g_FileReference > 0) state.counters["x sqlite file"] = g_FileReference / perIteration;
    if (g_MemoryReference > 0) state.counters["x sqlite memory"] = g_MemoryReference / perIteration;
}

void BM_Sqlite_RTree_Window(benchmark::State& state) {
    RTree rtree;
    if (!rtree.ok) return state.SkipWithError("insert");
    double seconds = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        const auto start = Clock::now();
        for (const Box& w : Windows()) hits += rtree.Count(w);
        seconds += Seconds(Clock::now() - start);
    }
    g_ReferenceHits = hits;
    state.counters["hits/query"] = static_cast<double>(hits) / QUERIES;
    Report(state, seconds, false);
    g_MemoryReference = seconds / static_cast<double>(state.iterations());
}

// Quadrants the tree holds, from a walk that pages none in.
std::int32_t QuadrantCount(clsQuadtree* tree) { return tree->GetNumQuadrants(); }

FileRTree& FileReference() {
    static FileRTree* rtree = new FileRTree();  // built once, for every run of the benchmark
    static const int removeAtExit = std::atexit([] { std::filesystem::remove(FileReference().path); });
    (void)removeAtExit;
    return *rtree;
}

void BM_Sqlite_RTree_File_Window(benchmark::State& state) {
    FileRTree& rtree = FileReference();
    if (!rtree.ok) return state.SkipWithError("insert");
    // The same share of the data resident as MaxPagedIn quadrants are of the tree's.
    PagedTree& paged = Tree();
    const std::int32_t quadrants = QuadrantCount(paged.tree.get());
    const double share =
        quadrants > 0 ? std::min(1.0, static_cast<double>(paged.tree->GetMaxPagedIn()) / quadrants) : 1.0;
    rtree.SetCacheBytes(rtree.fileBytes * share);
    double seconds = 0;
    std::int64_t hits = 0;
    std::uint64_t checksum = 0;
    for (auto _ : state) {
        hits = 0;
        const auto start = Clock::now();
        for (const Box& w : Windows()) hits += rtree.Count(w, &checksum);
        seconds += Seconds(Clock::now() - start);
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["hits/query"] = static_cast<double>(hits) / QUERIES;
    state.counters["cache MB"] = rtree.fileBytes * share / 1e6;
    state.counters["file MB"] = rtree.fileBytes / 1e6;
    g_FileReference = seconds / static_cast<double>(state.iterations());
    Report(state, seconds, false);
}

struct Walk {
    const Box* window;
    std::int64_t hits;
    clsQuadtree* tree;
    std::int32_t peak;
};

std::int32_t CountMeeting(clsDrawnObject* feature, void* context) {
    auto* walk = static_cast<Walk*>(context);
    Rectangle bounds;
    feature->GetBounds(&bounds);
    if (Meets(bounds, *walk->window)) ++walk->hits;
    walk->peak = std::max(walk->peak, walk->tree->GetPagedInCount());
    return 0;
}

void RunQuadtree(benchmark::State& state, PagedTree& paged, std::int16_t flags = -1) {
    Walk walk{nullptr, 0, paged.tree.get(), 0};
    double seconds = 0;
    for (auto _ : state) {
        walk.hits = 0;
        const auto start = Clock::now();
        for (const Box& w : Windows()) {
            walk.window = &w;
            const Rectangle rect(w.x0, w.y0, w.x1 - w.x0, w.y1 - w.y0);
            if (paged.tree->ForEachFeature(&CountMeeting, &walk, &rect, flags) != 0) return state.SkipWithError("walk");
        }
        seconds += Seconds(Clock::now() - start);
    }
    if (g_ReferenceHits > 0 && walk.hits != g_ReferenceHits) {
        // The R*Tree keeps its bounds as 32-bit floats, rounded outward: it may count a line
        // just outside a window.
        state.counters["hits vs sqlite"] = static_cast<double>(walk.hits) / static_cast<double>(g_ReferenceHits);
    }
    state.counters["hits/query"] = static_cast<double>(walk.hits) / QUERIES;
    state.counters["peak paged in"] = walk.peak;
    Report(state, seconds);
}

void BM_Quadtree_Window(benchmark::State& state) {
    PagedTree& paged = Tree();
    if (!paged.ok) return state.SkipWithError("add");
    RunQuadtree(state, paged);
}

// The same walk for a caller that keeps no feature past its call (the count keeps none):
// paged-out quadrants build only the features that meet the window.
void BM_Quadtree_Window_Lent(benchmark::State& state) {
    PagedTree& paged = Tree();
    if (!paged.ok) return state.SkipWithError("add");
    RunQuadtree(state, paged, static_cast<std::int16_t>(QTI_DEFER_PAGED_OUT | QTW_LEND));
}

std::int32_t Nothing(clsDrawnObject*, void*) { return 0; }

// Every quadrant paged in by one walk, and none let go while the queries run.
void BM_Quadtree_Window_Resident(benchmark::State& state) {
    PagedTree& paged = Tree();
    if (!paged.ok) return state.SkipWithError("add");
    paged.tree->SuspendTrim();
    paged.tree->ForEachFeature(&Nothing, nullptr, nullptr, -1);
    RunQuadtree(state, paged);
    paged.tree->ResumeTrim();
}

}  // namespace

BENCHMARK(BM_Sqlite_RTree_Window)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sqlite_RTree_File_Window)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Quadtree_Window)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Quadtree_Window_Lent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Quadtree_Window_Resident)->Unit(benchmark::kMillisecond)->UseRealTime();
