// A walk over 100,000 rows of a table-type recordset, reading one field of each, three ways
// on the same file: late-bound through the recordset's automation face (EOF, the field's
// Value, MoveNext by name, as a script calls them), natively through platform/dao, and with
// one prepared SELECT stepped through SQLite itself.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/scratch_folder.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"

namespace {

namespace fs = std::filesystem;
namespace dao = platform::dao;
using platform::com::Late;
using platform::com::Variant;

constexpr int kRows = 100000;
// What the walk adds up: the IDs 0 .. kRows - 1.
constexpr std::int64_t kSum = static_cast<std::int64_t>(kRows) * (kRows - 1) / 2;

// The table "Rows" (ID Long, Name Text) made by the layer, filled by SQLite in one
// transaction.
const std::string& walk_file() {
    static const std::string file = [] {
        const std::string f = (benchFolder("bench_dao_faces") / "walk.mdb").string();
        {
            auto db = dao::Engine::instance().create(f);
            dao::TableDef t("Rows");
            t.add_field("ID", dao::FieldType::Long).add_field("Name", dao::FieldType::Text, 20);
            db->tables().append(t);
            db->close();
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(f.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Rows (ID, Name) VALUES (?1, 'row')", -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; ++i) {
            sqlite3_bind_int(insert, 1, i);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_close(db);
        return f;
    }();
    return file;
}

void check(benchmark::State& state, std::int64_t sum) {
    if (sum != kSum * static_cast<std::int64_t>(state.iterations())) state.SkipWithError("the walk missed rows");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Walk_Face(benchmark::State& state) {
    auto db = dao::Engine::instance().open(walk_file(), dao::OpenFlags{false, true});
    Late rs(dao::RecordsetObject::make(db->open_recordset("Rows")));
    Late id(Late(rs.get("Fields")).get("Item", {Variant::from_utf8("ID")}));
    std::int64_t sum = 0;
    for (auto _ : state) {
        rs.call("MoveFirst");
        while (!rs.get("EOF").boolVal) {
            sum += id.get("Value").lVal;
            rs.call("MoveNext");
        }
    }
    check(state, sum);
}

void BM_Walk_Native(benchmark::State& state) {
    auto db = dao::Engine::instance().open(walk_file(), dao::OpenFlags{false, true});
    auto rs = db->open_recordset("Rows");
    auto id = rs->fields().find("ID");
    std::int64_t sum = 0;
    for (auto _ : state) {
        rs->move_first();
        while (!rs->eof()) {
            sum += id.value().lVal;
            rs->move_next();
        }
    }
    check(state, sum);
}

void BM_Walk_SQLite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(walk_file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* walk = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID FROM Rows ORDER BY rowid", -1, &walk, nullptr);
    std::int64_t sum = 0;
    for (auto _ : state) {
        while (sqlite3_step(walk) == SQLITE_ROW) sum += sqlite3_column_int(walk, 0);
        sqlite3_reset(walk);
    }
    sqlite3_finalize(walk);
    sqlite3_close(db);
    check(state, sum);
}

}  // namespace

BENCHMARK(BM_Walk_Face)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Walk_Native)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Walk_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
