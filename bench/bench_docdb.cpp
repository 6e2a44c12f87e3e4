// The document databases' look-ups against SQLite itself on the same files. A new
// document's TREVAST.MDB and CONFIG.MDB (made from the templates) hold 200 layers and 200
// loaded areas. Layer codes and area names are looked up 100,000 times each through the
// shared recordsets that OpenDocumentTables opens (GetLayerCode, GetAreaName), and as
// often with one prepared SELECT per table bound, stepped and reset per look-up.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace fs = std::filesystem;

// The ids run from 1 to this count both where the rows are inserted and where the look-ups are
// drawn, so changing it keeps the two in step.
constexpr int kLayers = 200;
constexpr int kAreas = 200;
constexpr int kLookups = 100000;

// What the rows hold, so both sides can be checked.
std::int32_t CodeOf(std::int32_t layerID) { return 1000 + layerID; }
// The length varies with the id: "Area 7" has 6 characters, "Area 200" has 8. The name benchmarks
// add up these lengths.
std::string NameOf(std::int32_t areaID) { return "Area " + std::to_string(areaID); }

// The folders and the document's databases, made once.
const std::string& Folder() {
    // The static is initialised by running the lambda on the first call; later calls return the
    // stored path and touch no files. Whichever benchmark runs first therefore builds the
    // databases.
    static const std::string folder = [] {
        // Paths are joined by plain concatenation from here on, so the folder has to end in a
        // slash.
        const std::string home = benchFolder("bench_docdb").string() + "/";
        namespace m = TREVAST_MODULE;
        m::HomeDir = m::TrevastDir = home;
        m::StatePath = home + "TVXSTATE/";
        fs::create_directories(m::StatePath);
        MDBGEN::MakeTemplateDatabases(home);
        // With its default options copy_file throws if the target exists, so the state folder must
        // not hold these files yet.
        for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"}) fs::copy_file(home + file, m::StatePath + file);

        const std::string trevast = m::StatePath + "TREVAST.MDB";
        sqlite3* db = nullptr;
        sqlite3_open_v2(trevast.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The deletes leave only the ids inserted below. One transaction spans both tables, so the
        // 400 inserts are committed once rather than row by row.
        sqlite3_exec(db, "BEGIN; DELETE FROM Layers; DELETE FROM Areas;", nullptr, nullptr, nullptr);
        sqlite3_stmt* layer = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Layers (LayerID, Name, Code) VALUES (?1, ?2, ?3)", -1, &layer, nullptr);
        for (int id = 1; id <= kLayers; ++id) {
            const std::string name = "Layer " + std::to_string(id);
            sqlite3_bind_int(layer, 1, id);
            // SQLITE_TRANSIENT makes SQLite take its own copy. A binding outlives sqlite3_reset,
            // while this string dies at the end of each pass.
            sqlite3_bind_text(layer, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(layer, 3, CodeOf(id));
            sqlite3_step(layer);
            sqlite3_reset(layer);
        }
        sqlite3_finalize(layer);
        sqlite3_stmt* area = nullptr;
        // The -1 in loaded is what lets these rows through the "loaded <> 0" condition of the
        // SELECT on Areas.
        sqlite3_prepare_v2(db, "INSERT INTO Areas (Name, AreaID, loaded) VALUES (?1, ?2, -1)", -1, &area, nullptr);
        for (int id = 1; id <= kAreas; ++id) {
            const std::string name = NameOf(id);
            sqlite3_bind_text(area, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(area, 2, id);
            sqlite3_step(area);
            sqlite3_reset(area);
        }
        sqlite3_finalize(area);
        // Other connections see the rows only after this commit; closing with the transaction open
        // would roll them back.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return m::StatePath;
    }();
    return folder;
}

// The document's tables opened through the database manager, as a document open leaves them.
void OpenTables() {
    // This call comes first because it also sets HomeDir, which StartupConfigPath is built from
    // below.
    const std::string& state = Folder();
    DBMGR_MODULE::DocDBPath = state;
    DBMGR_MODULE::TrevastPath = state + "TREVAST.MDB";
    DBMGR_MODULE::ConfigPath = state + "CONFIG.MDB";
    DBMGR_MODULE::StartupConfigPath = TREVAST_MODULE::HomeDir + "CONFIG.MDB";
    DBMGR_MODULE::OpenDocumentTables();
}

// The ids looked up (fixed seed), all of them present.
std::vector<std::int32_t> Ids(int count, unsigned seed) {
    std::mt19937 random(seed);
    // Both bounds are inclusive, so with a count of 200 the draws cover exactly the inserted ids 1
    // to 200.
    std::uniform_int_distribution<std::int32_t> any(1, count);
    std::vector<std::int32_t> out(kLookups);
    for (auto& id : out) id = any(random);
    return out;
}

// Worked out from the formula, not read from the file, so a failed fill shows as a mismatch. Codes
// lie between 1001 and 1200, which puts the sum of 100,000 between 100,100,000 and 120,000,000.
std::int64_t ExpectedCodes(const std::vector<std::int32_t>& ids) {
    std::int64_t sum = 0;
    for (std::int32_t id : ids) sum += CodeOf(id);
    return sum;
}

std::size_t ExpectedNames(const std::vector<std::int32_t>& ids) {
    std::size_t sum = 0;
    for (std::int32_t id : ids) sum += NameOf(id).size();
    return sum;
}

void BM_GetLayerCode_Recordset(benchmark::State& state) {
    OpenTables();
    const auto ids = Ids(kLayers, 17);
    std::int64_t sum = 0;
    for (auto _ : state) {
        // Starting again from zero in each iteration leaves the sum of one pass, which is what the
        // check after the loop expects whatever the iteration count.
        sum = 0;
        for (std::int32_t id : ids) sum += LAYERS_MODULE::GetLayerCode(id);
    }
    DBMGR_MODULE::CloseDocumentTables();
    if (sum != ExpectedCodes(ids)) state.SkipWithError("GetLayerCode answered other codes than the file holds");
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_GetLayerCode_SQLite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((Folder() + "TREVAST.MDB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* code = nullptr;
    sqlite3_prepare_v2(db, "SELECT Code FROM Layers WHERE LayerID = ?1", -1, &code, nullptr);
    // Same count and seed as the recordset run, so both sides look up the same ids in the same
    // order.
    const auto ids = Ids(kLayers, 17);
    std::int64_t sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (std::int32_t id : ids) {
            sqlite3_bind_int(code, 1, id);
            // An id without a row adds nothing, which leaves the sum short and trips the check
            // below.
            if (sqlite3_step(code) == SQLITE_ROW) sum += sqlite3_column_int(code, 0);
            // A statement that has returned a row must be reset before it can be bound again;
            // otherwise the next bind fails with SQLITE_MISUSE.
            sqlite3_reset(code);
        }
    }
    sqlite3_finalize(code);
    sqlite3_close(db);
    if (sum != ExpectedCodes(ids)) state.SkipWithError("the SELECT answered other codes than the file holds");
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_GetAreaName_Recordset(benchmark::State& state) {
    OpenTables();
    const auto ids = Ids(kAreas, 29);
    std::size_t sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (std::int32_t id : ids) sum += AREAS_MODULE::GetAreaName(id).size();
    }
    DBMGR_MODULE::CloseDocumentTables();
    if (sum != ExpectedNames(ids)) state.SkipWithError("GetAreaName answered other names than the file holds");
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_GetAreaName_SQLite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((Folder() + "TREVAST.MDB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* name = nullptr;
    sqlite3_prepare_v2(db, "SELECT Name FROM Areas WHERE AreaID = ?1 AND loaded <> 0", -1, &name, nullptr);
    const auto ids = Ids(kAreas, 29);
    std::size_t sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (std::int32_t id : ids) {
            sqlite3_bind_int(name, 1, id);
            // The text pointer belongs to the statement and is valid only until the next step or
            // reset, so the length is taken before the reset.
            if (sqlite3_step(name) == SQLITE_ROW)
                sum += std::string(reinterpret_cast<const char*>(sqlite3_column_text(name, 0))).size();
            sqlite3_reset(name);
        }
    }
    sqlite3_finalize(name);
    sqlite3_close(db);
    if (sum != ExpectedNames(ids)) state.SkipWithError("the SELECT answered other names than the file holds");
    state.SetItemsProcessed(state.iterations() * kLookups);
}

}  // namespace

// One iteration is already 100,000 look-ups, so a reported time of 1 ms means 10 ns per look-up.
BENCHMARK(BM_GetLayerCode_Recordset)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GetLayerCode_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GetAreaName_Recordset)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GetAreaName_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
