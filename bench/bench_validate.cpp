// The validation against SQLite itself. Area 1 of a new document holds 100,000 engine
// features (the ids a stand-in document answers through AreaFIDs, as the engine's list);
// its table has rows for 99,000 of them and 1,000 rows without a feature. In one run the
// same differences are first found with one anti-join (EXCEPT) in each direction over the
// same files (TREVAST.MDB and the core.mdb the validation builds, attached to one SQLite
// connection), then ValidateDocument finds and mends them: 1,000 rows removed, 1,000 added.
// Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/docdb_bench.h"
#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/VALIDATE_MODULE.h"
#include "vanilla/docdb/tests/fake_area_ids.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
using com::Variant;

constexpr std::int32_t kFeatures = 100000;
constexpr std::int32_t kMissing = 1000;  // engine features without a row
constexpr std::int32_t kStray = 1000;    // rows without a feature

com::Ptr<fake_area_ids::FakeDocument>& Document() {
    static com::Ptr<fake_area_ids::FakeDocument> document;
    return document;
}

// The document's databases and area 1's rows, made once: features 1..100,000 in the engine,
// rows for 1,001..100,000 and for 200,001..201,000.
void MakeDocument() {
    static const bool made = [] {
        BenchWidgetApp();
        platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
        OpenBenchDocumentTables(benchFolder("bench_validate").string() + "/");
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
        DBMGR_MODULE::CloseDocumentTables();

        sqlite3* db = nullptr;
        sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN; INSERT INTO Areas (Name, AreaID, loaded) VALUES ('Default', 1, -1);", nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (?1, 1, 0)", -1,
                           &row, nullptr);
        const auto add = [&](std::int32_t id) {
            sqlite3_bind_int(row, 1, id);
            sqlite3_step(row);
            sqlite3_reset(row);
        };
        for (std::int32_t id = kMissing + 1; id <= kFeatures; ++id) add(id);
        for (std::int32_t id = 200001; id <= 200000 + kStray; ++id) add(id);
        sqlite3_finalize(row);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        DBMGR_MODULE::OpenDocumentTables();

        // The main window, which the progress dialog would load as its owner, is loaded
        // first, so that its own document does not take the stand-in's place; its message
        // boxes are closed as they come.
        forms::setModalShowHook([](forms::Form& shown) { shown.Hide(); });
        forms::ThisModule().instance<frmTrevast>().Load();
        std::atexit([] { forms::ThisModule().instance<frmTrevast>().Unload(); });
        Document() = com::make_object<fake_area_ids::FakeDocument>();
        for (std::int32_t id = 1; id <= kFeatures; ++id) Document()->ids[1].push_back(id);
        TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::query(Document().get(), com::IID_IDispatch);
        return true;
    }();
    (void)made;
}

long CountOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    long n = -1;
    if (sqlite3_step(statement) == SQLITE_ROW) n = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return n;
}

long LogLines() {
    std::ifstream in(TREVAST_MODULE::HomeDir + "validate.log", std::ios::binary);
    long n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

void BM_Validate_AgainstExcept(benchmark::State& state) {
    MakeDocument();
    using Clock = std::chrono::steady_clock;
    double exceptSeconds = 0, validateSeconds = 0;
    for (auto _ : state) {
        // The anti-join's core.mdb is the one the validation builds.
        state.PauseTiming();
        VALIDATE_MODULE::BuildCoreFeatureDatabase();
        PLEASEWAIT_MODULE::PleaseWaitEnd();
        DBMGR_MODULE::CloseDocumentTables();
        state.ResumeTiming();

        const auto from = Clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const std::string attach = "ATTACH DATABASE '" + VALIDATE_MODULE::CoreFeatureDBPath() + "' AS core";
        sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
        const long stray = CountOf(db, "SELECT COUNT(*) FROM (SELECT FeatureID FROM Area0x00000001 EXCEPT "
                                       "SELECT FeatureID FROM core.Features WHERE AreaID = 1)");
        const long missing = CountOf(db, "SELECT COUNT(*) FROM (SELECT FeatureID FROM core.Features WHERE AreaID = 1 "
                                         "EXCEPT SELECT FeatureID FROM Area0x00000001)");
        sqlite3_close(db);
        exceptSeconds += std::chrono::duration<double>(Clock::now() - from).count();

        state.PauseTiming();
        DBMGR_MODULE::OpenDocumentTables();
        state.ResumeTiming();
        if (stray != kStray || missing != kMissing) {
            state.SkipWithError(("the anti-join found other differences: " + std::to_string(stray) + " rows, " +
                                 std::to_string(missing) )
                                    .c_str());
            break;
        }

        const auto start = Clock::now();
        VALIDATE_MODULE::ValidateDocument();
        validateSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (LogLines() != kStray + kMissing) state.SkipWithError("the validation logged other changes");
    DBMGR_MODULE::CloseDocumentTables();
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (CountOf(db, "SELECT COUNT(*) FROM Area0x00000001") != kFeatures ||
        CountOf(db, "SELECT COUNT(*) FROM Area0x00000001 WHERE FeatureID > 200000") != 0)
        state.SkipWithError("the validation left the table out of step");
    sqlite3_close(db);
    if (std::filesystem::exists(VALIDATE_MODULE::CoreFeatureDBPath())) state.SkipWithError("core.mdb was left behind");
    state.counters["except_ms"] = benchmark::Counter(exceptSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["validate_ms"] = benchmark::Counter(validateSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = exceptSeconds > 0 ? validateSeconds / exceptSeconds : 0;
    state.SetItemsProcessed(state.iterations() * kFeatures);
}
BENCHMARK(BM_Validate_AgainstExcept)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
