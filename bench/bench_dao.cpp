// The database layer against SQLite itself on the same files. AddNew: 100,000 records added
// with add_new/update in one transaction, against one prepared INSERT run as often in one
// transaction on a file of the same table. Seek: 100,000 seeks on a two-field index of the
// table the layer wrote, against one prepared SELECT of the same row on that same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"

namespace {

namespace fs = std::filesystem;
namespace dao = platform::dao;
using platform::com::Variant;

// Each pair of benchmarks does the same work by two routes: the adders store the same rows, the
// seekers look up the same keys. make_file builds the schema through the layer for both routes, so
// the table and index are alike whoever fills them. kRecords is at once the row count, the seeks
// per iteration and the items behind the reported rate.
constexpr int kRecords = 100000;
// Splits a record number into the two index fields: 12345 gives AreaID 12 and FeatureID 345. With
// 100,000 records the areas run from 0 to 99 and no pair repeats. The writers and keys() must
// share this split, or the seeks miss.
constexpr int kPerArea = 1000;

const fs::path& folder() { return benchFolder("bench_dao"); }

// A new file with the table "Features" (AreaID, FeatureID, Name) and its two-field index.
std::string make_file(const std::string& name) {
    const std::string file = (folder() / name).string();
    // Rows left by an earlier run must not add to these; removing a file that is not there is no
    // error.
    fs::remove(file);
    auto db = dao::Engine::instance().create(file);
    dao::TableDef t("Features");
    t.add_field("AreaID", dao::FieldType::Long)
        .add_field("FeatureID", dao::FieldType::Long)
        .add_field("Name", dao::FieldType::Text, 20)
        .add_index(dao::IndexDef::make("AreaFeature", "AreaID;FeatureID", true));
    db->tables().append(t);
    // Closed here because the callers open the file afresh, one of them through a plain SQLite
    // connection.
    db->close();
    return file;
}

void add_through_layer(const std::string& file) {
    auto db = dao::Engine::instance().open(file);
    auto rs = db->open_recordset("Features");
    auto& ws = dao::Engine::instance().workspace();
    // Fields are looked up by name once, so the loop pays for no search per row.
    auto area = rs->fields().find("AreaID");
    auto feature = rs->fields().find("FeatureID");
    auto name = rs->fields().find("Name");
    const Variant label = Variant::from_utf8("feature");
    ws.begin();
    for (int i = 0; i < kRecords; ++i) {
        rs->add_new();
        area.set_value(Variant(i / kPerArea));
        feature.set_value(Variant(i % kPerArea));
        name.set_value(label);
        rs->update();
    }
    ws.commit();
}

void add_through_sqlite(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Features (AreaID, FeatureID, Name) VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRecords; ++i) {
        sqlite3_bind_int(insert, 1, i / kPerArea);
        sqlite3_bind_int(insert, 2, i % kPerArea);
        // SQLITE_STATIC is valid because the literal outlives the statement, so SQLite takes no
        // copy; -1 makes it measure the text itself.
        sqlite3_bind_text(insert, 3, "feature", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void BM_AddNew_Layer(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration writes the same keys again and so needs an empty table. Building it stays
        // off the clock; opening the file and committing stay on it.
        state.PauseTiming();
        const std::string file = make_file("layer_add.mdb");
        state.ResumeTiming();
        add_through_layer(file);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_AddNew_SQLite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string file = make_file("sqlite_add.mdb");
        state.ResumeTiming();
        add_through_sqlite(file);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The file both seeks read, written by the layer, and the keys sought (fixed seed).
const std::string& seek_file() {
    // Built on the first call, which both seek benchmarks make before their timed loop.
    static const std::string file = [] {
        std::string f = make_file("seek.mdb");
        add_through_layer(f);
        return f;
    }();
    return file;
}

std::vector<std::pair<int, int>> keys() {
    // The fixed seed gives both benchmarks the same keys in the same order. Numbers may repeat,
    // but all lie in 0 to kRecords - 1, so each names a stored row.
    std::mt19937 random(91);
    std::uniform_int_distribution<int> any(0, kRecords - 1);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < kRecords; ++i) {
        int k = any(random);
        out.emplace_back(k / kPerArea, k % kPerArea);
    }
    return out;
}

void BM_Seek_Layer(benchmark::State& state) {
    auto db = dao::Engine::instance().open(seek_file());
    auto rs = db->open_recordset("Features");
    rs->set_index("AreaFeature");
    const auto sought = keys();
    int found = 0;
    for (auto _ : state) {
        for (auto [area, feature] : sought) found += rs->seek("=", Variant(area), Variant(feature)) ? 1 : 0;
    }
    // Hits add up over all iterations, so three must give 300,000; a lower count turns the result
    // into an error.
    if (found != static_cast<int>(state.iterations()) * kRecords) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Seek_SQLite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(seek_file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* seek = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid, AreaID, FeatureID FROM Features WHERE AreaID = ?1 AND FeatureID = ?2",
                       -1, &seek, nullptr);
    const auto sought = keys();
    int found = 0;
    for (auto _ : state) {
        for (auto [area, feature] : sought) {
            sqlite3_bind_int(seek, 1, area);
            sqlite3_bind_int(seek, 2, feature);
            found += sqlite3_step(seek) == SQLITE_ROW ? 1 : 0;
            sqlite3_reset(seek);
        }
    }
    sqlite3_finalize(seek);
    sqlite3_close(db);
    if (found != static_cast<int>(state.iterations()) * kRecords) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

BENCHMARK(BM_AddNew_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddNew_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Seek_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Seek_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
