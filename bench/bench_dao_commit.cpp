// A workspace commit over two files against a commit of the same rows in one file, on the
// same machine in the same run. Each commit adds a feature row and its journal row: into
// "map.mdb" and "undo.mdb" (SQLite's super-journal makes the two all or nothing), or both
// into the tables of one file. The ratio is the two-file commit's time over the single one's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/scratch_folder.h"
#include "bench/timed_body.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"

namespace {

namespace fs = std::filesystem;
namespace dao = platform::dao;
using platform::com::Variant;

const fs::path& folder() {
    static const fs::path f = [] {
        const fs::path bench = benchFolder("bench_dao_commit");
        // The workspace's scratch file and super-journals go to the data folder.
        setenv("ORBEL_HOME", (bench / "home").c_str(), 1);
        return bench;
    }();
    return f;
}

void add_features_table(dao::Database& db) {
    dao::TableDef t("Features");
    t.add_field("ID", dao::FieldType::Long)
        .add_field("AreaID", dao::FieldType::Long)
        .add_field("Name", dao::FieldType::Text, 40)
        .add_index(dao::IndexDef::make("PrimaryKey", "ID", true, true))
        .add_index(dao::IndexDef::make("NameIDX", "Name"));
    db.tables().append(t);
}

void add_journal_table(dao::Database& db) {
    dao::TableDef t("Journal");
    t.add_field("Seq", dao::FieldType::Long)
        .add_field("FeatureID", dao::FieldType::Long)
        .add_field("Action", dao::FieldType::Text, 10)
        .add_index(dao::IndexDef::make("PrimaryKey", "Seq", true, true))
        .add_index(dao::IndexDef::make("FeatureIDX", "FeatureID"));
    db.tables().append(t);
}

std::shared_ptr<dao::Database> fresh(const std::string& name) {
    const std::string file = (folder() / name).string();
    fs::remove(file);
    return dao::Engine::instance().create(file);
}

// One commit per iteration: a feature row into `features`, its journal row into `journal`.
double time_commits(benchmark::State& state, dao::Database& features, dao::Database& journal) {
    auto f = features.open_recordset("Features");
    auto j = journal.open_recordset("Journal");
    auto& ws = dao::Engine::instance().workspace();
    const Variant name = Variant::from_utf8("feature");
    const Variant action = Variant::from_utf8("add");
    int id = 0;
    const double seconds = Timed(state, [&] {
        ++id;
        ws.begin();
        f->add_new();
        (*f)["ID"].set_value(Variant(id));
        (*f)["AreaID"].set_value(Variant(id % 16));
        (*f)["Name"].set_value(name);
        f->update();
        j->add_new();
        (*j)["Seq"].set_value(Variant(id));
        (*j)["FeatureID"].set_value(Variant(id));
        (*j)["Action"].set_value(action);
        j->update();
        ws.commit();
    });
    f->close();
    j->close();
    state.SetItemsProcessed(state.iterations());
    return seconds;
}

double one_file_seconds = 0;

void BM_Commit_OneFile(benchmark::State& state) {
    auto db = fresh("one.mdb");
    add_features_table(*db);
    add_journal_table(*db);
    one_file_seconds = time_commits(state, *db, *db);
    db->close();
}

void BM_Commit_TwoFiles(benchmark::State& state) {
    auto map = fresh("map.mdb");
    auto undo = fresh("undo.mdb");
    add_features_table(*map);
    add_journal_table(*undo);
    const double seconds = time_commits(state, *map, *undo);
    map->close();
    undo->close();
    if (one_file_seconds > 0) state.counters["x one file"] = seconds / one_file_seconds;
}

}  // namespace

BENCHMARK(BM_Commit_OneFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Commit_TwoFiles)->Unit(benchmark::kMicrosecond);
