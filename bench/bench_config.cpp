// Loading and applying a configuration set against SQLite itself on the same file. The
// document's CONFIG.MDB holds a UserPrefs row "Bench" with the 48 keys; it is loaded with
// force 1,000 times (the marks walk, the row read into the collection and the whole set
// applied to a map document), and the same row is read 1,000 times with one prepared SELECT
// bound, stepped (every column read) and reset per read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/qt_app.h"
#include "bench/docdb_bench.h"
#include "bench/scratch_folder.h"
#include "core/automation/OADOC.h"
#include "core/document/COREDOC.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/ui/prompter.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace fs = std::filesystem;

constexpr int kLoads = 1000;

dao::FieldType TypeOf(const com::Variant& value) {
    switch (value.vt) {
        case com::VT_BOOL: return dao::FieldType::Boolean;
        case com::VT_I2: return dao::FieldType::Integer;
        default: return dao::FieldType::Long;
    }
}

// The document's databases open, the set "Bench" stored and loaded, a map document made;
// once. Messages go to standard error.
struct Fixture {
    clsCoreDoc* doc = nullptr;  // kept to the end
    bool ok = false;
    Fixture() {
        BenchGuiApp();
        platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
        const std::string home = benchFolder("bench_config").string() + "/";
        setenv("ORBEL_HOME", home.c_str(), 1);
        OpenBenchDocumentTables(home);
        namespace m = TREVAST_MODULE;

        dao::Database& db = *DBMGR_MODULE::ConfigDB;
        dao::TableDef table("UserPrefs");
        table.add_field("Name", dao::FieldType::Text, 50);
        table.add_field("Current", dao::FieldType::Boolean);
        const auto defaults = CONFIG_MODULE::DefaultEntries();
        for (const auto& entry : defaults) table.add_field(entry.Key(), TypeOf(entry.Value()));
        table.add_index(dao::IndexDef::make("NameIDX", "Name", true));
        table.add_index(dao::IndexDef::make("CurrentIDX", "Current"));
        db.tables().append(table);
        auto rs = db.open_recordset("UserPrefs");
        rs->add_new();
        (*rs)["Name"].set_value(com::Variant::from_utf8("Bench"));
        (*rs)["Current"].set_value(com::Variant(true));
        for (const auto& entry : defaults) (*rs)[entry.Key()].set_value(entry.Value());
        // No resource monitor: it is a form, and the bench times the sets.
        (*rs)["GeneralMonitorResources"].set_value(com::Variant(false));
        rs->update();
        rs->close();

        doc = new clsCoreDoc;
        IMapDocument* face = NewMapDocument(doc);
        m::MapDocument = com::Ptr<com::IDispatch>::query(face, com::IID_IDispatch);
        face->Release();
        const com::Late document(m::MapDocument);
        for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {com::Variant(set)});
        document.call("CommitPropertySets");

        CONFIG_MODULE::ConfigCollection = std::make_unique<CONFIG_MODULE::KeyValueCollection>();
        CONFIG_MODULE::SetConfigLoaded();
        ok = CONFIG_MODULE::CurrentConfigSet == "Bench";
    }
};

Fixture& Living() {
    static Fixture* fixture = new Fixture;  // kept to the end, like the document
    return *fixture;
}

void BM_LoadConfigSet_Forced(benchmark::State& state) {
    Fixture& f = Living();
    if (!f.ok) {
        state.SkipWithError("the set did not load");
        return;
    }
    int loaded = 0;
    for (auto _ : state) {
        loaded = 0;
        for (int i = 0; i < kLoads; ++i) {
            bool force = true;
            if (CONFIG_MODULE::LoadConfigSet("Bench", force)) ++loaded;
        }
    }
    if (loaded != kLoads) state.SkipWithError("a load failed");
    state.SetItemsProcessed(state.iterations() * kLoads);
}

void BM_ReadPrefsRow_SQLite(benchmark::State& state) {
    Living();
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::ConfigPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM UserPrefs WHERE Name = ?1", -1, &row, nullptr);
    int found = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        found = 0;
        for (int i = 0; i < kLoads; ++i) {
            sqlite3_bind_text(row, 1, "Bench", -1, SQLITE_STATIC);
            if (sqlite3_step(row) == SQLITE_ROW) {
                ++found;
                for (int c = 1; c < sqlite3_column_count(row); ++c) sum += sqlite3_column_int(row, c);
            }
            sqlite3_reset(row);
        }
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(row);
    sqlite3_close(db);
    if (found != kLoads) state.SkipWithError("the SELECT did not find the row");
    state.SetItemsProcessed(state.iterations() * kLoads);
}

}  // namespace

BENCHMARK(BM_LoadConfigSet_Forced)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadPrefsRow_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
