// Feature records made against SQLite. 10,000 attribute records of a new document's
// ATTRIBS.MDB are sought and, not found, made through AM_SeekFeatureAttrib as the generated
// forms ask for them (CreateIfReqd and MakeCurrent): each from the table's defaults row with
// three fields copied from the current record (one as it is, two counted up), each in a
// counted transaction of its own, each made the current record. In the same run SQLite makes
// the same rows in a copy of the same file as plain INSERT ... SELECT from the defaults row,
// all in one transaction; the second reports the ratio of the two. Only the seeks and the
// inserts are timed. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/mainwin_bench.h"
#include "bench/timed_body.h"
#include "platform/dao/dao.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"

namespace {

namespace dao = platform::dao;
namespace am = ATTRMGR_MODULE;

constexpr std::int32_t kRecords = 10000;

// The copy of the starting file that SQLite fills.
std::string& SqlitePath() {
    static std::string path;
    return path;
}

// The program once for the run, with the document's ATTRIBS.MDB holding the table Records:
// its defaults row, the current record of feature 1/1 and a FormState row that copies
// Species as it is and counts Height and Tag up.
void OpenDocument() {
    static const bool opened = [] {
        const std::string folder = benchFolder("bench_attrib_seek").string() + "/";
        std::filesystem::create_directories(folder + "home");
        setenv("ORBEL_HOME", (folder + "home").c_str(), 1);
        ShellExtensionManager();
        OpenBenchProgram(folder);
        const std::string path = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
        std::filesystem::copy_file(folder + "ATTRIBS.MDB", path, std::filesystem::copy_options::overwrite_existing);
        {
            const auto db = dao::Engine::instance().open(path);
            dao::TableDef t("Records");
            t.add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long);
            t.add_field("Species", dao::FieldType::Text, 50).add_field("Height", dao::FieldType::Double);
            t.add_field("Girth", dao::FieldType::Double).add_field("Tag", dao::FieldType::Text, 10);
            t.add_field("Notes", dao::FieldType::Text, 50);
            t.add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
            db->tables().append(t);
            db->execute("INSERT INTO Records (AreaID, FeatureID, Species, Height, Girth, Tag, Notes) "
                        "VALUES (2147483647, 2147483647, '?', 3, 1, 'D1', 'default')");
            db->execute("INSERT INTO Records (AreaID, FeatureID, Species, Height, Girth, Tag, Notes) "
                        "VALUES (1, 1, 'Oak', 7, 2, 'T001', 'first')");
            db->execute("INSERT INTO FormState (FormName, CopyCurrent, FieldFlags, CurrentAreaID, CurrentFeatureID) "
                        "VALUES ('Records', True, '00CA0A', 1, 1)");
            db->close();
        }
        SqlitePath() = folder + "SQLITE.MDB";
        std::filesystem::copy_file(path, SqlitePath());
        am::InitAttribDatabase();
        // Before the engine's statics made since the window's own exit handler go.
        std::atexit([] {
            am::CloseAttribDatabase();
            DBMGR_MODULE::CloseDocumentTables();
            platform::forms::ThisModule().instance<frmTrevast>().Unload();
        });
        return true;
    }();
    (void)opened;
}

long CountIn(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Records WHERE AreaID = 1", -1, &statement, nullptr);
    const long n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return n;
}

double& SeekMs() {
    static double ms = 0;
    return ms;
}

void BM_AttribSeek_Program(benchmark::State& state) {
    OpenDocument();
    bool made = true;
    std::int32_t next = 2;
    const double seconds = Timed(state, [&] {
        for (std::int32_t n = 0; n < kRecords; ++n) made = am::AM_SeekFeatureAttrib("Records", 1, next++, true, true) && made;
    });
    if (!made || CountIn(am::AttribsDBPath) != 1 + kRecords * static_cast<long>(state.iterations()))
        state.SkipWithError("a record was not made");
    SeekMs() = seconds * 1000;
    state.counters["ms"] = SeekMs();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AttribSeek_Program)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows through SQLite: one prepared INSERT ... SELECT from the defaults row per
// record, in one transaction.
void BM_AttribSeek_Sqlite(benchmark::State& state) {
    OpenDocument();
    bool made = true;
    std::int32_t next = 2;
    sqlite3* db = nullptr;
    if (sqlite3_open(SqlitePath().c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Records (AreaID, FeatureID, Species, Height, Girth, Tag, Notes) "
                       "SELECT ?1, ?2, Species, Height, Girth, Tag, Notes FROM Records "
                       "WHERE AreaID = 2147483647 AND FeatureID = 2147483647",
                       -1, &insert, nullptr);
    const double seconds = Timed(state, [&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::int32_t n = 0; n < kRecords; ++n) {
            sqlite3_bind_int(insert, 1, 1);
            sqlite3_bind_int(insert, 2, next++);
            made = sqlite3_step(insert) == SQLITE_DONE && made;
            sqlite3_reset(insert);
        }
        made = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && made;
    });
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (!made || CountIn(SqlitePath()) != 1 + kRecords * static_cast<long>(state.iterations()))
        state.SkipWithError("a row was not made");
    const double ms = seconds * 1000;
    state.counters["ms"] = ms;
    if (SeekMs() > 0 && ms > 0) state.counters["seek_ratio"] = SeekMs() / ms;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AttribSeek_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
