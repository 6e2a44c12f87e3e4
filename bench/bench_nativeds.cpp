// Importing 1,000,000 small polylines (two points each, spread over a 40 km square in the
// spatial order an import of map sheets gives) into a native dataset and committing them:
// AddImportedFeatures into a new area, Flush, and the single-file document storage closed
// (committed) in the temporary folder. The reference, in the same run on the same lines:
// SQLite with one table of id, bounds and the points as a blob, and an R*Tree over the
// bounds, filled in one transaction and committed to a file beside ours. Building the line
// objects is not timed. The reference runs first; ours carries "x sqlite" (reference time /
// ours: above 1 is faster than the reference) and lines per second for both.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/scratch_storage.h"
#include "core/objects/tests/memory_world.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "bench/random_lines.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::int32_t FEATURES = 1000000;
// Micro-units: 40 km across, lines up to 100 m long.
constexpr double EXTENT = 4.0e10;
constexpr double LINE_SPAN = 1.0e8;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using Box = LineBox;

// The lines, in the order of their origins along a Z curve over 100 m cells.
const std::vector<Box>& Lines() {
    static const std::vector<Box> boxes = [] {
        std::vector<Box> v = RandomLineBoxes(FEATURES, 31, EXTENT, LINE_SPAN);
        std::stable_sort(v.begin(), v.end(),
                         [](const Box& a, const Box& b) { return ZOrderKey(a, 1.0e8) < ZOrderKey(b, 1.0e8); });
        return v;
    }();
    return boxes;
}

void Report(benchmark::State& state, double seconds, double reference) {
    const double perIteration = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
    if (perIteration <= 0) return;
    state.counters["lines/s"] = FEATURES / perIteration;
    if (reference > 0) state.counters["x sqlite"] = reference / perIteration;
}

double g_Reference = 0;

void BM_Sqlite_Import_Commit(benchmark::State& state) {
    const std::filesystem::path path = platform::sys::tempFolder() / "bench_nativeds.sqlite";
    double seconds = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        const auto start = Clock::now();
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(path.string().c_str(), &db) == SQLITE_OK;
        ok = ok && sqlite3_exec(db,
                                "CREATE TABLE lines(id INTEGER PRIMARY KEY, x0 REAL, y0 REAL, x1 REAL, y1 REAL, "
                                "points BLOB);"
                                "CREATE VIRTUAL TABLE lines_index USING rtree(id, x0, x1, y0, y1);"
                                "BEGIN",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_stmt* row = nullptr;
        sqlite3_stmt* index = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "INSERT INTO lines VALUES(?, ?, ?, ?, ?, ?)", -1, &row, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_prepare_v2(db, "INSERT INTO lines_index VALUES(?, ?, ?, ?, ?)", -1, &index, nullptr) ==
                       SQLITE_OK;
        std::int64_t id = 0;
        for (const Box& b : Lines()) {
            if (!ok) break;
            ++id;
            const double points[6] = {b.x0, b.y0, 0, b.x1, b.y1, 0};
            sqlite3_bind_int64(row, 1, id);
            sqlite3_bind_double(row, 2, b.x0);
            sqlite3_bind_double(row, 3, b.y0);
            sqlite3_bind_double(row, 4, b.x1);
            sqlite3_bind_double(row, 5, b.y1);
            sqlite3_bind_blob(row, 6, points, sizeof points, SQLITE_STATIC);
            ok = sqlite3_step(row) == SQLITE_DONE;
            sqlite3_reset(row);
            sqlite3_bind_int64(index, 1, id);
            sqlite3_bind_double(index, 2, b.x0);
            sqlite3_bind_double(index, 3, b.x1);
            sqlite3_bind_double(index, 4, b.y0);
            sqlite3_bind_double(index, 5, b.y1);
            ok = ok && sqlite3_step(index) == SQLITE_DONE;
            sqlite3_reset(index);
        }
        sqlite3_finalize(row);
        sqlite3_finalize(index);
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        seconds += Seconds(Clock::now() - start);
        if (!ok) return state.SkipWithError("sqlite");
    }
    std::filesystem::remove(path);
    g_Reference = seconds / static_cast<double>(state.iterations());
    Report(state, seconds, 0);
}

// One single file as work and document storage; a current document that holds the area.
struct Import {
    Import() {
        doc = new clsCoreDoc;
        // The document finds the areas in the dataset.
        memworld::UseAreaWorld(*doc, [this] { return static_cast<clsDataset*>(dataset.get()); });
        previousDoc = GetCoreApp()->SetDoc(doc);
        dataset = std::make_unique<clsNativeDataset>();
        auto* source = new clsDatasource;
        source->SetSourceName("Bench");
        source->SetConnectString("Native");
        source->SetType(DSTYPE_NATIVE);
        source->SetSourceID(1);
        ok = dataset->Connect(source) == DS_OK && dataset->CreateArea("bench", 1, ANY_AREA_NUMBER, &areaID) == DS_OK;
    }
    ~Import() {
        dataset.reset();
        GetCoreApp()->SetDoc(previousDoc);
        delete doc;
    }

    ScratchStorage storage{"bench_nativeds"};
    clsCoreDoc* doc = nullptr;
    clsCoreDoc* previousDoc = nullptr;
    std::unique_ptr<clsNativeDataset> dataset;
    std::int32_t areaID = 0;
    bool ok = false;
};

void BM_NativeDataset_Import_Flush(benchmark::State& state) {
    double seconds = 0;
    double fileBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto import = std::make_unique<Import>();
        if (!import->ok) return state.SkipWithError("connect");
        clsList created(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr);
        created.Reserve(FEATURES);
        std::int32_t id = 0;
        for (const Box& b : Lines()) {
            const clsDPoint points[] = {clsDPoint(b.x0, b.y0), clsDPoint(b.x1, b.y1)};
            clsDrawnObject* line = new clsPolyline(++id, 2, points, false);
            line->SetAreaID(import->areaID);
            created.Add(&line);
        }
        state.ResumeTiming();
        const auto start = Clock::now();
        bool ok = import->dataset->AddImportedFeatures(&created, import->dataset->GetArea(import->areaID)) == DS_OK;
        ok = ok && import->dataset->Flush() == DS_OK;
        import->storage.file.Close(0);
        seconds += Seconds(Clock::now() - start);
        state.PauseTiming();
        fileBytes = static_cast<double>(std::filesystem::file_size(import->storage.path));
        for (std::int32_t i = 0; i < created.GetCount(); ++i) {
            clsDrawnObject* left = nullptr;
            created.GetAt(i, &left);
            delete left;
        }
        import.reset();
        state.ResumeTiming();
        if (!ok) return state.SkipWithError("import");
    }
    state.counters["file MB"] = fileBytes / 1.0e6;
    Report(state, seconds, g_Reference);
}

}  // namespace

BENCHMARK(BM_Sqlite_Import_Commit)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_NativeDataset_Import_Flush)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
