// Statements written in the engine's SQL against the same statements as SQLite reads them.
// Select: 10,000 parameterised SELECTs of one row by key through query() and a snapshot,
// against the translated SELECT prepared once and run as often through SQLite. Update:
// 10,000 parameterised UPDATEs through a query's execute() in one transaction, against the
// translated UPDATE prepared once. UpdateText: 10,000 UPDATEs with the key written into
// each text (as callers that build statements from data do) through Database::execute,
// against each translated text prepared and run once. Top: 200 snapshots of an area's
// TOP 5 under ORDER BY (ranked, so that rows tied with the fifth come too), against SQLite's
// LIMIT 5 over the same rows (the keys are unique: the same rows). Each pair runs on files
// of the same table, written by the layer, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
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

constexpr int kRows = 10000;
constexpr int kRuns = 10000;

const fs::path& folder() { return benchFolder("bench_jetsql"); }

// A new file with "Features" (FeatureID, AreaID, Name), a unique index on FeatureID and
// kRows rows.
std::string make_file(const std::string& name) {
    const std::string file = (folder() / name).string();
    fs::remove(file);
    auto db = dao::Engine::instance().create(file);
    dao::TableDef t("Features");
    t.add_field("FeatureID", dao::FieldType::Long)
        .add_field("AreaID", dao::FieldType::Long)
        .add_field("Name", dao::FieldType::Text, 20)
        .add_index(dao::IndexDef::make("FeatureIDIDX", "FeatureID", true));
    db->tables().append(t);
    auto rs = db->open_recordset("Features", dao::Database::Kind::Table);
    auto& ws = dao::Engine::instance().workspace();
    ws.begin();
    for (int i = 0; i < kRows; ++i) {
        rs->add_new();
        rs->fields().at(0).set_value(Variant(i));
        rs->fields().at(1).set_value(Variant(i / 100));
        rs->fields().at(2).set_value(Variant::from_utf8("feature"));
        rs->update();
    }
    ws.commit();
    db->close();
    return file;
}

const std::string& file_for(const std::string& name) {
    static std::map<std::string, std::string> files;
    auto it = files.find(name);
    if (it == files.end()) it = files.emplace(name, make_file(name)).first;
    return it->second;
}

// The keys of the runs (fixed seed).
const std::vector<int>& keys() {
    static const std::vector<int> out = [] {
        std::mt19937 random(92);
        std::uniform_int_distribution<int> any(0, kRows - 1);
        std::vector<int> k;
        for (int i = 0; i < kRuns; ++i) k.push_back(any(random));
        return k;
    }();
    return out;
}

// The engine's texts and what the translator makes of them on a connection of its own.
constexpr const char* kSelectJet = "PARAMETERS [Which] Long; SELECT Name FROM Features WHERE FeatureID = [Which]";
constexpr const char* kSelectSqlite = "SELECT \"Name\" FROM \"main\".\"Features\" WHERE \"FeatureID\" = ?1";
constexpr const char* kUpdateJet =
    "PARAMETERS [Which] Long, [What] Text; UPDATE Features SET Name = [What] WHERE FeatureID = [Which]";
constexpr const char* kUpdateSqlite = "UPDATE \"main\".\"Features\" SET \"Name\" = ?2 WHERE (\"FeatureID\" = ?1)";

std::string update_jet(int key) { return "UPDATE Features SET Name = 'x' WHERE FeatureID = " + std::to_string(key); }
std::string update_sqlite(int key) {
    return "UPDATE \"main\".\"Features\" SET \"Name\" = 'x' WHERE (\"FeatureID\" = " + std::to_string(key) + ")";
}

// Every run found or changed its row.
void finish(benchmark::State& state, long done) {
    if (done != static_cast<long>(state.iterations()) * kRuns) state.SkipWithError("a run missed its row");
    state.SetItemsProcessed(state.iterations() * kRuns);
}

sqlite3* open_sqlite(const std::string& file, int flags) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    return db;
}

void BM_Select_Jet(benchmark::State& state) {
    auto db = dao::Engine::instance().open(file_for("select.mdb"));
    auto query = db->query(kSelectJet);
    long read = 0;
    for (auto _ : state) {
        for (int key : keys()) {
            query->set_param("Which", Variant(key));
            auto rs = query->open(dao::Database::Kind::Snapshot);
            Variant name = rs->fields().at(0).value();
            read += name.vt == VT_BSTR ? 1 : 0;
        }
    }
    finish(state, read);
}

void BM_Select_SQLite(benchmark::State& state) {
    sqlite3* db = open_sqlite(file_for("select.mdb"), SQLITE_OPEN_READONLY);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kSelectSqlite, -1, &select, nullptr);
    long read = 0;
    for (auto _ : state) {
        for (int key : keys()) {
            sqlite3_bind_int(select, 1, key);
            if (sqlite3_step(select) == SQLITE_ROW) {
                Variant name = Variant::from_utf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
                read += name.vt == VT_BSTR ? 1 : 0;
            }
            sqlite3_reset(select);
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    finish(state, read);
}

void BM_Update_Jet(benchmark::State& state) {
    auto db = dao::Engine::instance().open(file_for("update_jet.mdb"));
    auto query = db->query(kUpdateJet);
    auto& ws = dao::Engine::instance().workspace();
    const Variant what = Variant::from_utf8("changed");
    long changed = 0;
    for (auto _ : state) {
        ws.begin();
        for (int key : keys()) {
            query->set_param("Which", Variant(key));
            query->set_param("What", what);
            query->execute();
            changed += query->records_affected();
        }
        ws.commit();
    }
    finish(state, changed);
}

void BM_Update_SQLite(benchmark::State& state) {
    sqlite3* db = open_sqlite(file_for("update_sqlite.mdb"), SQLITE_OPEN_READWRITE);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, kUpdateSqlite, -1, &update, nullptr);
    long changed = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int key : keys()) {
            sqlite3_bind_int(update, 1, key);
            sqlite3_bind_text(update, 2, "changed", -1, SQLITE_STATIC);
            sqlite3_step(update);
            changed += sqlite3_changes(db);
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    finish(state, changed);
}

void BM_UpdateText_Jet(benchmark::State& state) {
    auto db = dao::Engine::instance().open(file_for("text_jet.mdb"));
    auto& ws = dao::Engine::instance().workspace();
    std::vector<std::string> texts;
    for (int key : keys()) texts.push_back(update_jet(key));
    long changed = 0;
    for (auto _ : state) {
        ws.begin();
        for (const auto& text : texts) {
            db->execute(text);
            changed += db->records_affected();
        }
        ws.commit();
    }
    finish(state, changed);
}

void BM_UpdateText_SQLite(benchmark::State& state) {
    sqlite3* db = open_sqlite(file_for("text_sqlite.mdb"), SQLITE_OPEN_READWRITE);
    std::vector<std::string> texts;
    for (int key : keys()) texts.push_back(update_sqlite(key));
    long changed = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& text : texts) {
            sqlite3_stmt* update = nullptr;
            sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &update, nullptr);
            sqlite3_step(update);
            changed += sqlite3_changes(db);
            sqlite3_finalize(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    finish(state, changed);
}

constexpr int kTopRuns = 200;
constexpr const char* kTopJet =
    "PARAMETERS [Area] Long; SELECT TOP 5 FeatureID FROM Features WHERE AreaID = [Area] ORDER BY FeatureID DESC";
constexpr const char* kTopSqlite =
    "SELECT \"FeatureID\" FROM \"main\".\"Features\" WHERE \"AreaID\" = ?1 ORDER BY \"FeatureID\" DESC LIMIT 5";

// Each run read its area's five rows.
void finish_top(benchmark::State& state, long read) {
    if (read != static_cast<long>(state.iterations()) * kTopRuns * 5) state.SkipWithError("a run missed its rows");
    state.SetItemsProcessed(state.iterations() * kTopRuns);
}

void BM_Top_Jet(benchmark::State& state) {
    auto db = dao::Engine::instance().open(file_for("select.mdb"));
    auto query = db->query(kTopJet);
    long read = 0;
    for (auto _ : state) {
        for (int run = 0; run < kTopRuns; ++run) {
            query->set_param("Area", Variant(keys()[static_cast<std::size_t>(run)] / 100));
            auto rs = query->open(dao::Database::Kind::Snapshot);
            for (; !rs->eof(); rs->move_next()) read += rs->fields().at(0).value().vt == VT_I4 ? 1 : 0;
        }
    }
    finish_top(state, read);
}

void BM_Top_SQLite(benchmark::State& state) {
    sqlite3* db = open_sqlite(file_for("select.mdb"), SQLITE_OPEN_READONLY);
    sqlite3_stmt* top = nullptr;
    sqlite3_prepare_v2(db, kTopSqlite, -1, &top, nullptr);
    long read = 0;
    for (auto _ : state) {
        for (int run = 0; run < kTopRuns; ++run) {
            sqlite3_bind_int(top, 1, keys()[static_cast<std::size_t>(run)] / 100);
            while (sqlite3_step(top) == SQLITE_ROW) read += Variant(sqlite3_column_int(top, 0)).vt == VT_I4 ? 1 : 0;
            sqlite3_reset(top);
        }
    }
    sqlite3_finalize(top);
    sqlite3_close(db);
    finish_top(state, read);
}

}  // namespace

BENCHMARK(BM_Select_Jet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Select_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Update_Jet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Update_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateText_Jet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateText_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Top_Jet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Top_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
