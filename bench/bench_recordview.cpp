// The record view refreshed on a record of 100 fields, each with a row in the mapping
// table that names its code table (200 lookups a refresh: the mapping row, then the code),
// against the same 200 queries as two prepared SQLite statements, bound and stepped on the
// same lookup file. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QTreeWidget>

#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "panelkit/RecordPane/RECORDVIEW.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"

namespace {

namespace fs = std::filesystem;
namespace dao = platform::dao;
namespace forms = platform::forms;
using platform::com::Variant;

constexpr int kFields = 100;
constexpr int kCodeTables = 10;
constexpr int kCodes = 50;

const fs::path& folder() { return benchFolder("bench_recordview"); }

std::string numbered(std::string prefix, int i) { return prefix.append(std::to_string(i)); }
std::string field(int i) { return numbered("F", i); }
std::string codeTable(int i) { return numbered("Codes", i % kCodeTables); }

// The record file: "Big" with 100 Long fields, one record (field i holds i % kCodes).
std::string makeRecords() {
    const std::string file = (folder() / "records.mdb").string();
    auto db = dao::Engine::instance().create(file);
    dao::TableDef t("Big");
    for (int i = 0; i < kFields; ++i) t.add_field(field(i), dao::FieldType::Long);
    db->tables().append(t);
    auto rs = db->open_recordset("Big");
    rs->add_new();
    for (int i = 0; i < kFields; ++i) rs->fields().at(i).set_value(Variant(i % kCodes));
    rs->update();
    db->close();
    return file;
}

// The lookup file: the mapping table with a row per field, and ten code tables.
std::string makeLookups() {
    const std::string file = (folder() / "lookup.mdb").string();
    auto db = dao::Engine::instance().create(file);
    dao::TableDef map("ListMappings");
    map.add_field("TableName", dao::FieldType::Text, 64)
        .add_field("FieldName", dao::FieldType::Text, 64)
        .add_field("CodeTable", dao::FieldType::Text, 64)
        .add_field("CodeField", dao::FieldType::Text, 64)
        .add_index(dao::IndexDef::make("ByField", "TableName;FieldName"));
    db->tables().append(map);
    auto rs = db->open_recordset("ListMappings");
    for (int i = 0; i < kFields; ++i) {
        rs->add_new();
        rs->fields().at(0).set_value(Variant::from_utf8("Big"));
        rs->fields().at(1).set_value(Variant::from_utf8(field(i)));
        rs->fields().at(2).set_value(Variant::from_utf8(codeTable(i)));
        rs->fields().at(3).set_value(Variant::from_utf8("Label"));
        rs->update();
    }
    for (int c = 0; c < kCodeTables; ++c) {
        dao::TableDef t(codeTable(c));
        t.add_field("CodeNum", dao::FieldType::Long).add_field("Label", dao::FieldType::Text, 40);
        t.add_index(dao::IndexDef::make("ByCode", "CodeNum", true));
        db->tables().append(t);
        auto codes = db->open_recordset(codeTable(c));
        for (int n = 0; n < kCodes; ++n) {
            codes->add_new();
            codes->fields().at(0).set_value(Variant(n));
            codes->fields().at(1).set_value(Variant::from_utf8("code " + std::to_string(n)));
            codes->update();
        }
    }
    db->close();
    return file;
}

const std::string& recordsFile() {
    static const std::string f = makeRecords();
    return f;
}
const std::string& lookupFile() {
    static const std::string f = makeLookups();
    return f;
}

struct frmBench : forms::Form {
    explicit frmBench(forms::Module& m) : Form("frmBench", m) {}
};

// state.range(0): with the lookup database (1), or the list filled with the plain values (0),
// which shows the list's own share.
void BM_RecordViewRefresh(benchmark::State& state) {
    BenchWidgetApp();
    platform::vb::AppObject app("/tmp/bench_recordview.so");
    forms::Module module(app);
    frmBench form(module);
    form.Load();
    auto& view = form.add<recordpane::RecordView>("rv");
    view.initNew();
    auto records = dao::Engine::instance().open(recordsFile());
    view.RecordSet(std::shared_ptr<dao::Recordset>(records->open_recordset("Big")));
    const bool lookups = state.range(0) != 0;
    if (lookups) view.LookupDatabase(lookupFile());
    for (auto _ : state) {
        view.Refresh();
        // Reading the widget runs the list's rebuild, which would otherwise wait for the loop.
        benchmark::DoNotOptimize(view.list().treeWidget()->topLevelItemCount());
    }
    const int last = (kFields - 1) % kCodes;
    if (view.list().ListItems().Item(std::int16_t{kFields}).SubItems(1) !=
        (lookups ? "code " + std::to_string(last) : std::to_string(last)))
        state.SkipWithError("the lookups found the wrong texts");
    if (lookups) state.SetItemsProcessed(state.iterations() * kFields * 2);
    form.Unload();
}
BENCHMARK(BM_RecordViewRefresh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same 200 lookups on a read-only connection with two prepared statements: the mapping
// row by table and field, then the code by number.
void BM_PreparedSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(lookupFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* mapping = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM \"ListMappings\" WHERE \"TableName\" = ?1 AND \"FieldName\" = ?2", -1,
                       &mapping, nullptr);
    sqlite3_stmt* codes[kCodeTables] = {};
    for (int c = 0; c < kCodeTables; ++c)
        sqlite3_prepare_v2(db, ("SELECT \"Label\" FROM \"" + codeTable(c) + "\" WHERE \"CodeNum\" = ?1").c_str(), -1,
                           &codes[c], nullptr);
    std::string last;
    for (auto _ : state) {
        for (int i = 0; i < kFields; ++i) {
            const std::string f = field(i);
            sqlite3_bind_text(mapping, 1, "Big", 3, SQLITE_STATIC);
            sqlite3_bind_text(mapping, 2, f.c_str(), static_cast<int>(f.size()), SQLITE_STATIC);
            if (sqlite3_step(mapping) != SQLITE_ROW) state.SkipWithError("no mapping row");
            const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(mapping, 2));
            sqlite3_reset(mapping);
            sqlite3_stmt* code = codes[std::stoi(table.substr(5))];
            sqlite3_bind_int(code, 1, i % kCodes);
            if (sqlite3_step(code) == SQLITE_ROW) last = reinterpret_cast<const char*>(sqlite3_column_text(code, 0));
            sqlite3_reset(code);
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kFields * 2);
    for (auto* c : codes) sqlite3_finalize(c);
    sqlite3_finalize(mapping);
    sqlite3_close(db);
}
BENCHMARK(BM_PreparedSqlite)->Unit(benchmark::kMillisecond);

// The same 200 lookups as snapshots on one open handle, without the view: the query path's
// own share.
void BM_DaoSnapshots(benchmark::State& state) {
    auto db = dao::Engine::instance().open(lookupFile(), dao::OpenFlags{.exclusive = false, .read_only = true});
    const std::string mappingSql = "SELECT * FROM [ListMappings] WHERE [TableName] = ? AND [FieldName] = ?";
    std::string last;
    for (auto _ : state) {
        for (int i = 0; i < kFields; ++i) {
            const Variant keys[] = {Variant::from_utf8("Big"), Variant::from_utf8(field(i))};
            auto mapping = db->open_recordset(mappingSql, dao::Database::Kind::Snapshot, 0, keys);
            if (mapping->eof()) state.SkipWithError("no mapping row");
            const std::string table = platform::com::bstr_to_utf8((*mapping)["CodeTable"].value().bstrVal);
            const Variant code[] = {Variant(i % kCodes)};
            auto found = db->open_recordset("SELECT [Label] FROM [" + table + "] WHERE [CodeNum] = ?",
                                            dao::Database::Kind::Snapshot, 0, code);
            if (!found->eof()) last = platform::com::bstr_to_utf8(found->fields().at(0).value().bstrVal);
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kFields * 2);
    db->close();
}
BENCHMARK(BM_DaoSnapshots)->Unit(benchmark::kMillisecond);

}  // namespace
