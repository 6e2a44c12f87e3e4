// The user's delete command on a large selection. 10,000 symbols of the real engine document,
// each with its row (entered through the main window's relays as the user's features are),
// are selected and deleted through DeleteSelection: the question answered Yes by the scripted
// prompter, every feature recoded to the deletions layer, journalled, inside one undo group,
// which is then undone (untimed) for the next run. In the same run the same rows' deletion bit
// is set with one SQL UPDATE in one transaction through SQLite itself: the least the database
// part of the deletion costs. The second reports the ratio of the two. Offscreen unless a
// platform is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/docdb_bench.h"
#include "bench/mainwin_bench.h"
#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "core/document/tests/symbol_files.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;

constexpr std::int32_t kFeatures = 10000;
constexpr std::int32_t kSymbol = 0xB0000;

com::Late Document() { return com::Late(m::MapDocument); }

// The document made once for the run: its databases and layers, the main window with its map
// control and a new document, and the features with their rows on an ordinary layer.
void OpenDocument() {
    static const bool opened = [] {
        OpenBenchProgram(benchFolder("bench_delete_selection").string() + "/");
        const com::Late document = Document();
        com::Late(document.call("DatasourceFor", {com::Variant(std::int32_t{1})}))
            .put("Attributes", com::Variant(std::int16_t{3}));
        LAYERS_MODULE::CurrentLayerID = LAYERS_MODULE::CreateLayer();
        for (std::int32_t n = 0; n < kFeatures; ++n) {
            const com::Variant made = document.call("NewFeature", {com::Variant(kSymbol)});
            if (made.vt != com::VT_UNKNOWN || !made.punkVal) std::abort();
            const com::Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
            feature.call("AppendPoint", {com::Variant(100.0 * (n % 100)), com::Variant(100.0 * (n / 100)),
                                         com::Variant(0.0)});
            document.call("AddFeature", {made});
        }
        return true;
    }();
    (void)opened;
}

long DeletedRows() { return CountOf("SELECT COUNT(*) FROM Area0x00000001 WHERE StateFlags < 0"); }

void SelectAll() {
    const com::Late document = Document();
    document.call("SelectionClear");
    for (std::int32_t id = 1; id <= kFeatures; ++id)
        document.call("SelectFeature", {com::Variant(std::int32_t{1}), com::Variant(id)});
}

double& DeleteSelectionMs() {
    static double ms = 0;
    return ms;
}

void BM_DeleteSelection(benchmark::State& state) {
    OpenDocument();
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SelectAll();
        if (platform::vb::CLng(Document().get("SelectionSize")) != kFeatures) state.SkipWithError("not all selected");
        BenchBoxes()->expect(6, "Delete selected features?");
        state.ResumeTiming();
        const auto start = Clock::now();
        m::DeleteSelection();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        if (BenchBoxes()->pending() != 0) state.SkipWithError("the question was not asked");
        if (DeletedRows() != kFeatures) state.SkipWithError("not every row was deleted");
        // One undo group: a single undo puts every row back.
        com::Late(Document().get("Undo")).call("Undo");
        if (DeletedRows() != 0) state.SkipWithError("the undo left deleted rows");
        state.ResumeTiming();
    }
    DeleteSelectionMs() = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = DeleteSelectionMs();
    state.SetItemsProcessed(state.iterations() * kFeatures);
}
BENCHMARK(BM_DeleteSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows' deletion bit (hexadecimal 8000 of the 16-bit StateFlags) set by one UPDATE
// in one transaction.
void BM_SQLite_SetDeletionBit(benchmark::State& state) {
    OpenDocument();
    DBMGR_MODULE::CloseDocumentTables();
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        sqlite3_exec(db,
                     "BEGIN; UPDATE Area0x00000001 SET StateFlags = ((StateFlags & 32767) | 32768) - 65536 "
                     "WHERE FeatureID BETWEEN 1 AND 10000; COMMIT;",
                     nullptr, nullptr, nullptr);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        if (DeletedRows() != kFeatures) state.SkipWithError("SQLite did not set every bit");
        sqlite3_exec(db, "UPDATE Area0x00000001 SET StateFlags = StateFlags & 32767", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(db);
    DBMGR_MODULE::OpenDocumentTables();
    const double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    if (DeleteSelectionMs() > 0 && ms > 0) state.counters["DeleteSelection_ratio"] = DeleteSelectionMs() / ms;
    state.SetItemsProcessed(state.iterations() * kFeatures);
}
BENCHMARK(BM_SQLite_SetDeletionBit)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
