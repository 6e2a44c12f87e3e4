// Selects in the engine's SQL with its LIKE, a date literal, &, the operators \, Mod and ^
// and a row of the run time's functions, over a table of 5,000 rows, each read to its last
// field three ways on the same file in the same run: Jet, through the layer (a snapshot
// opened and walked, as callers read one); Translated, the layer's translation prepared once
// on a connection of its own with the engine's functions, stepped through SQLite; SQLite, the
// same query as one would write it for SQLite with its own functions, stepped alike. Jet over
// SQLite is what a caller pays; Translated over SQLite what the translation and the engine's
// functions cost.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "bench/scratch_folder.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/dao/jetsql.h"
#include "platform/vb/datetime.h"

namespace {

namespace dao = platform::dao;
namespace jet = platform::dao::detail;
using platform::com::Variant;

constexpr int kRows = 5000;

// "Items" (ID, Name, Code, Amount, Stamp): names with blanks and either case, a Null code in
// every tenth row, days through 2019 and 2020.
const std::string& items_file() {
    static const std::string file = [] {
        const std::string path = (benchFolder("bench_jetsql_functions") / "items.mdb").string();
        auto db = dao::Engine::instance().create(path);
        dao::TableDef t("Items");
        t.add_field("ID", dao::FieldType::Long)
            .add_field("Name", dao::FieldType::Text, 30)
            .add_field("Code", dao::FieldType::Long)
            .add_field("Amount", dao::FieldType::Double)
            .add_field("Stamp", dao::FieldType::Date);
        db->tables().append(t);
        const char* const names[] = {" road ", "River", "rail way", "Canal", "bridge "};
        auto rs = db->open_recordset("Items", dao::Database::Kind::Table);
        auto& ws = dao::Engine::instance().workspace();
        ws.begin();
        for (int i = 0; i < kRows; ++i) {
            rs->add_new();
            rs->fields().at(0).set_value(Variant(i));
            rs->fields().at(1).set_value(Variant::from_utf8(std::string(names[i % 5]) + std::to_string(i)));
            rs->fields().at(2).set_value(i % 10 == 0 ? Variant::null() : Variant(i % 97));
            rs->fields().at(3).set_value(Variant(i * 0.25));
            rs->fields().at(4).set_value(Variant::from_date(platform::vb::DateSerial(2019, 1, 1) + i * 0.15));
            rs->update();
        }
        ws.commit();
        db->close();
        return path;
    }();
    return file;
}

struct Pair {
    const char* jet;
    const char* sqlite;
};

// 43824 is 25 December 2019, 43831 1 January 2020; 2415018.5 the Julian day of day 0.
constexpr Pair kLike = {"SELECT ID, Name FROM Items WHERE Name LIKE 'r*'",
                        "SELECT \"ID\", \"Name\" FROM \"Items\" WHERE \"Name\" LIKE 'r%'"};
constexpr Pair kDate = {"SELECT ID FROM Items WHERE Stamp >= #Dec 25, 2019# AND Stamp < #1/1/2020#",
                        "SELECT \"ID\" FROM \"Items\" WHERE \"Stamp\" >= 43824.0 AND \"Stamp\" < 43831.0"};
constexpr Pair kConcat = {"SELECT Name & '-' & Code FROM Items",
                          "SELECT ifnull(\"Name\", '') || '-' || ifnull(\"Code\", '') FROM \"Items\""};
constexpr Pair kOperators = {"SELECT Code \\ 3, Code Mod 3, Amount ^ 2 FROM Items",
                             "SELECT \"Code\" / 3, \"Code\" % 3, \"Amount\" * \"Amount\" FROM \"Items\""};
constexpr Pair kFunctions = {
    "SELECT Left(Name, 3), Len(Name), UCase(Trim(Name)), InStr(Name, 'a'), Year(Stamp), Month(Stamp), "
    "CLng(Amount), Nz(Code, 0), IsNull(Code) FROM Items",
    "SELECT substr(\"Name\", 1, 3), length(\"Name\"), upper(trim(\"Name\")), instr(lower(\"Name\"), 'a'), "
    "CAST(strftime('%Y', \"Stamp\" + 2415018.5) AS INTEGER), CAST(strftime('%m', \"Stamp\" + 2415018.5) AS INTEGER), "
    "CAST(round(\"Amount\") AS INTEGER), ifnull(\"Code\", 0), -(\"Code\" IS NULL) FROM \"Items\""};

// The rows read and the fields of each made values, as a caller sees them.
void finish(benchmark::State& state, long rows, long expected) {
    if (rows != expected * static_cast<long>(state.iterations())) state.SkipWithError("the rows differ");
    state.SetItemsProcessed(rows);
}

Variant column_value(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return Variant(static_cast<std::int32_t>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(s, i));
    case SQLITE_TEXT: return Variant::from_utf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    default: return Variant::null();
    }
}

long step_all(sqlite3_stmt* s) {
    long rows = 0;
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) benchmark::DoNotOptimize(column_value(s, i));
        ++rows;
    }
    sqlite3_reset(s);
    return rows;
}

// The rows a query gives, counted once through SQLite.
long expected_rows(const char* sqlite) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(items_file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sqlite, -1, &s, nullptr);
    const long rows = s ? step_all(s) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

void run_jet(benchmark::State& state, const Pair& q) {
    const long expected = expected_rows(q.sqlite);
    auto db = dao::Engine::instance().open(items_file(), dao::OpenFlags{false, true});
    long rows = 0;
    for (auto _ : state) {
        auto rs = db->open_recordset(q.jet, dao::Database::Kind::Snapshot);
        const int columns = rs->fields().count();
        for (; !rs->eof(); rs->move_next(), ++rows)
            for (int i = 0; i < columns; ++i) benchmark::DoNotOptimize(rs->fields().at(i).value());
    }
    db->close();
    finish(state, rows, expected);
}

void run_translated(benchmark::State& state, const Pair& q) {
    const long expected = expected_rows(q.sqlite);
    sqlite3* db = nullptr;
    sqlite3_open_v2(items_file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    jet::register_jet_functions(db);
    const std::string sql = jet::translate(q.jet, {}).sql;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    long rows = 0;
    for (auto _ : state) rows += step_all(s);
    sqlite3_finalize(s);
    sqlite3_close(db);
    finish(state, rows, expected);
}

void run_sqlite(benchmark::State& state, const Pair& q) {
    const long expected = expected_rows(q.sqlite);
    sqlite3* db = nullptr;
    sqlite3_open_v2(items_file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, q.sqlite, -1, &s, nullptr);
    long rows = 0;
    for (auto _ : state) rows += step_all(s);
    sqlite3_finalize(s);
    sqlite3_close(db);
    finish(state, rows, expected);
}

#define JET_PAIR(name, query)                                                       \
    void BM_##name##_Jet(benchmark::State& state) { run_jet(state, query); }               \
    void BM_##name##_Translated(benchmark::State& state) { run_translated(state, query); } \
    void BM_##name##_SQLite(benchmark::State& state) { run_sqlite(state, query); }         \
    BENCHMARK(BM_##name##_Jet)->Unit(benchmark::kMicrosecond);                             \
    BENCHMARK(BM_##name##_Translated)->Unit(benchmark::kMicrosecond);                      \
    BENCHMARK(BM_##name##_SQLite)->Unit(benchmark::kMicrosecond)

JET_PAIR(Like, kLike);
JET_PAIR(DateLiteral, kDate);
JET_PAIR(Concat, kConcat);
JET_PAIR(Operators, kOperators);
JET_PAIR(Functions, kFunctions);

}  // namespace
