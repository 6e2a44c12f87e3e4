// The feature hooks against SQLite itself. 100,000 symbols of the real engine document, each
// with its row (entered through the main window's relays as the user's features are), are
// moved as one operation: inside one undo group of the engine every feature's
// FeaturePointsMoved hook rewrites its row (journalled, marked modified) and fires
// AttribSink's UpdateTrigger to a registered no-op sink, a module of its own loaded by its
// [Shell Extensions] line. In the same run the same rows' modified bit is set with one
// prepared SQLite UPDATE per row in one transaction: the least the database part of the hook
// costs. The second reports the ratio of the two. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/docdb_bench.h"
#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/sys/library.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;

constexpr std::int32_t kFeatures = 100000;
constexpr std::int32_t kSymbol = 0xB0000;
// The undo tag of a feature's move.
constexpr std::int32_t kMoveFeature = -21;

com::Late Document() { return com::Late(m::MapDocument); }

// The features, made once with their rows.
std::vector<com::Late>& Features() {
    static std::vector<com::Late> features;
    return features;
}

platform::sys::NativeLibrary*& SinkModule() {
    static platform::sys::NativeLibrary* module = nullptr;
    return module;
}

std::int64_t SinkFires() { return SinkModule()->function<std::int64_t (*)()>("BenchNoOpSinkFires")(); }

long Rows() { return CountOf("SELECT COUNT(*) FROM Area0x00000001"); }
long ModifiedRows() { return CountOf("SELECT COUNT(*) FROM Area0x00000001 WHERE (StateFlags & 2) <> 0"); }

// The rows' modified bit cleared through SQLite, the document tables closed meanwhile.
void ClearModifiedBits() {
    DBMGR_MODULE::CloseDocumentTables();
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "UPDATE Area0x00000001 SET StateFlags = StateFlags & ~2", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    DBMGR_MODULE::OpenDocumentTables();
}

// The document made once for the run: its databases and layers, the main window with its map
// control and a new document, the features with their rows on an ordinary layer, none of them
// marked modified, and the no-op sink registered in the bench's own registry and loaded as
// AttribSink.
void OpenDocument() {
    static const bool opened = [] {
        const std::string folder = benchFolder("bench_hooks").string() + "/";
        fs::create_directories(folder + "home");
        setenv("ORBEL_HOME", (folder + "home").c_str(), 1);
        OpenBenchProgram(folder);
        const com::Late document = Document();
        com::Late(document.call("DatasourceFor", {com::Variant(std::int32_t{1})}))
            .put("Attributes", com::Variant(std::int16_t{3}));
        LAYERS_MODULE::CurrentLayerID = LAYERS_MODULE::CreateLayer();
        Features().reserve(kFeatures);
        for (std::int32_t n = 0; n < kFeatures; ++n) {
            const com::Variant made = document.call("NewFeature", {com::Variant(kSymbol)});
            if (made.vt != com::VT_UNKNOWN || !made.punkVal) std::abort();
            const com::Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
            feature.call("AppendPoint", {com::Variant(100.0 * (n % 300)), com::Variant(100.0 * (n / 300)),
                                         com::Variant(0.0)});
            document.call("AddFeature", {made});
            Features().push_back(feature);
        }
        ClearModifiedBits();

        std::string error;
        SinkModule() = com::ModuleLoader::load(NOOP_SINK_MODULE, &error);
        if (!SinkModule()) {
            std::fprintf(stderr, "the no-op sink does not load: %s\n", error.c_str());
            std::abort();
        }
        if (SinkModule()->function<com::DllRegisterServerFunction>("DllRegisterServer")() != com::S_OK) std::abort();
        INIFILE_MODULE::SetINIFileString("Shell Extensions", "AttribSink", "BenchHooks.NoOpSink");
        if (!ShellExtensionManager().Load("AttribSink")) std::abort();
        std::atexit([] {
            Features().clear();
            ShellExtensionManager().Unload("AttribSink");
        });
        return true;
    }();
    (void)opened;
}

double& HookMs() {
    static double ms = 0;
    return ms;
}

void BM_FeaturePointsMoved_Hook(benchmark::State& state) {
    OpenDocument();
    if (Rows() != kFeatures || ModifiedRows() != 0) state.SkipWithError("the rows are not as made");
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    const std::int64_t firesBefore = SinkFires();
    for (auto _ : state) {
        const auto start = Clock::now();
        const com::Late undo(Document().get("Undo"));
        undo.call("Begin", {com::Variant(kMoveFeature)});
        for (const com::Late& feature : Features()) HOOKS_MODULE::HookFeaturePointsMoved(feature, 0, 1);
        undo.call("end");
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (SinkFires() - firesBefore != kFeatures * state.iterations())
        state.SkipWithError("the sink did not take every row's event");
    if (ModifiedRows() != kFeatures) state.SkipWithError("not every row was marked modified");
    HookMs() = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = HookMs();
    state.SetItemsProcessed(state.iterations() * kFeatures);
}
BENCHMARK(BM_FeaturePointsMoved_Hook)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows' modified bit set through SQLite, one prepared UPDATE bound per row, in one
// transaction; the bit is cleared (untimed) first so every row changes.
void BM_SQLite_UpdateRows(benchmark::State& state) {
    OpenDocument();
    std::vector<std::int32_t> ids;
    ids.reserve(Features().size());
    for (const com::Late& feature : Features()) ids.push_back(platform::vb::CLng(feature.get("ID")));
    DBMGR_MODULE::CloseDocumentTables();
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Area0x00000001 SET StateFlags = StateFlags | 2 WHERE FeatureID = ?1", -1, &update,
                       nullptr);
    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    long changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "UPDATE Area0x00000001 SET StateFlags = StateFlags & ~2", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto start = Clock::now();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::int32_t id : ids) {
            sqlite3_bind_int(update, 1, id);
            if (sqlite3_step(update) == SQLITE_DONE) changed += sqlite3_changes(db);
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    DBMGR_MODULE::OpenDocumentTables();
    if (changed != kFeatures * state.iterations() || ModifiedRows() != kFeatures)
        state.SkipWithError("SQLite did not update every row");
    const double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    if (HookMs() > 0 && ms > 0) state.counters["hook_ratio"] = HookMs() / ms;
    state.SetItemsProcessed(state.iterations() * kFeatures);
}
BENCHMARK(BM_SQLite_UpdateRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
