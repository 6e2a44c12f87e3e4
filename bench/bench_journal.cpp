// The row journal against SQLite itself. 100,000 feature rows are added to area 1's table
// through AddFeatureRecord inside one open transaction of the engine's undo manager (each
// journalled with its key text), and undone through the main window's relays (each entry
// handed back and its row removed); in the same run the same rows go into the same table as
// plain SQLite inserts, one prepared statement in one transaction, and once more with each
// row committed on its own, as every journalled row is stored. Offscreen unless a platform
// is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/qt_widget_app.h"
#include "bench/docdb_bench.h"
#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr std::int32_t kSymbol = 0xB0000;
constexpr std::int32_t kLayer = 1;

// A new document's databases opened as the program opens them, and the main window with
// its map control, made once for the run.
void OpenDocument() {
    static const bool opened = [] {
        BenchWidgetApp();
        OpenBenchDocumentTables(benchFolder("bench_journal").string() + "/");
        LAYERS_MODULE::CurrentLayerID = kLayer;

        LoadBenchMainWindow();
        return true;
    }();
    (void)opened;
}

com::Late UndoManager() { return com::Late(com::Late(TREVAST_MODULE::MapDocument).get("Undo")); }

long RowCount() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Area0x00000001", -1, &count, nullptr);
    const long rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

// The rows inside one engine transaction: the manager reports it open, the journal keeps
// every row's key.
void AddJournalled() {
    const com::Late undo = UndoManager();
    undo.call("Begin", {com::Variant(std::int32_t{10200})});
    for (std::int32_t id = 1; id <= kRows; ++id) {
        std::int32_t featureID = id;
        FEATURES_MODULE::AddFeatureRecord(com::Late(), com::Late(), 1, featureID, kSymbol);
    }
    undo.call("end");
}

// One run adds the rows and undoes them; the counters give each half's time.
void BM_Journal_AddAndUndoRows(benchmark::State& state) {
    OpenDocument();
    using Clock = std::chrono::steady_clock;
    double addSeconds = 0, undoSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        AddJournalled();
        const auto added = Clock::now();
        state.PauseTiming();
        if (RowCount() != kRows) state.SkipWithError("the rows were not all added");
        state.ResumeTiming();
        const auto undoFrom = Clock::now();
        UndoManager().call("Undo");
        const auto undone = Clock::now();
        addSeconds += std::chrono::duration<double>(added - start).count();
        undoSeconds += std::chrono::duration<double>(undone - undoFrom).count();
    }
    if (RowCount() != 0) state.SkipWithError("the undo left rows behind");
    if (UNDO_MODULE::GetUndoState() != 0) state.SkipWithError("the journal is still in an undo");
    state.counters["add_ms"] = benchmark::Counter(addSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Journal_AddAndUndoRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows into the same table through SQLite, one prepared insert in one transaction
// (`committed` 0), or each row committed on its own as the journalled rows are (1).
void BM_SQLite_InsertRows(benchmark::State& state) {
    OpenDocument();
    const bool eachCommitted = state.range(0) != 0;
    DBMGR_MODULE::CloseDocumentTables();
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (?1, ?2, 0)", -1,
                       &insert, nullptr);
    long inserted = 0;
    for (auto _ : state) {
        if (!eachCommitted) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::int32_t id = 1; id <= kRows; ++id) {
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_int(insert, 2, kLayer);
            if (sqlite3_step(insert) == SQLITE_DONE) ++inserted;
            sqlite3_reset(insert);
        }
        if (!eachCommitted) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM Area0x00000001", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    DBMGR_MODULE::OpenDocumentTables();
    if (inserted != state.iterations() * kRows) state.SkipWithError("SQLite refused rows");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SQLite_InsertRows)->ArgName("committed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
