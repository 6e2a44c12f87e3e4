// The gazetteer build: 100,000 place names in 100 NTF files of 1,000 names each (a name
// record, its position record and its point per name; names and positions from a fixed seed),
// written once. In the same run, on the same files:
// - the reference: `ogr2ogr` as a child process, as a user would run it, loading the names
//   GDAL's NTF driver reads from the folder (layer GENERIC_NAME, its text and point) into a
//   new SQLite file;
// - ours: the main window's build as the set-up dialog starts it (the word BUILD_GAZETTEER
//   with the folder, "*.ntf" and the count), each file through the document's text extraction
//   and each name through the map control's record to a row of the configured table, the
//   transaction renewed every 50 files, the closing message answered by the scripted prompter.
// The table is emptied before each pass and the rows are counted after it, untimed. The
// reference runs first; ours carries "x ogr2ogr" (our time / the reference's). Offscreen
// unless a platform is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/loop_clock.h"
#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "platform/forms/form.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;

constexpr int kFiles = 100;
constexpr int kNamesPerFile = 1000;
constexpr long kNames = static_cast<long>(kFiles) * kNamesPerFile;

double g_ogr2ogrSeconds = 0.0;  // per iteration, left by the reference

const std::string& Home() {
    static const std::string home = benchFolder("bench_gazetteer").string() + "/";
    return home;
}
std::string Folder() { return Home() + "names"; }
std::string Database() { return Home() + "gazetteer.mdb"; }

// One transfer of a generic product with one section and `kNamesPerFile` names.
void WriteNames(const std::string& path, int file, std::mt19937& random) {
    static const char* const kWords[] = {"Mill", "Church", "Farm", "Lane", "Wood", "Bridge", "Hill", "Green",
                                         "Cross", "Well", "Ford", "Manor", "Barn", "Common", "End", "Row"};
    std::uniform_int_distribution<int> word(0, 15), position(0, 99999999);
    std::string text;
    const auto line = [&](const std::string& record) { text += record + "\r\n"; };
    line("01ORBEL TEST                              2026010112000120200V \\0%");
    line("02FIELD COLLECTION    DEFAULT_02.00       19920515                    000000001%");
    line("00USER DEFINED        00000000                    00000000030%");
    char section[16];
    std::snprintf(section, sizeof section, "  SU%04d  ", file);
    line(std::string("07") + section + "21000082000000000100008200000000010000400000000020000000000000001%");
    line("00000000000000000000000000000000000000000000000000000000000020260101202601011%");
    line("00                    000000000000025000%");
    char record[128];
    for (int i = 1; i <= kNamesPerFile; ++i) {
        const std::string name = std::string(kWords[word(random)]) + " " + kWords[word(random)];
        std::snprintf(record, sizeof record, "11%06d0004%02zu%s  260101 0000000%%", i, name.size(), name.c_str());
        line(record);
        line("120002024509000%");
        std::snprintf(record, sizeof record, "21%06d10001%08d%08d 0%%", i, position(random), position(random));
        line(record);
    }
    line("99  END OF TRANSFER          0 LINES USED 0%");
    std::ofstream(path, std::ios::binary) << text;
}

long Rows(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    long n = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            n = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return n;
}

bool Empty(const std::string& path) {
    sqlite3* db = nullptr;
    const bool done = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db, "DELETE FROM Places", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

bool WrittenFiles() {
    static const bool written = [] {
        fs::create_directories(Folder());
        std::mt19937 random(143);
        for (int f = 0; f < kFiles; ++f) WriteNames(Folder() + "/" + std::to_string(f) + ".ntf", f, random);
        return true;
    }();
    return written;
}

// The main window with the gazetteer configured on an empty table of its own.
frmTrevast& MainWindow() {
    static frmTrevast& window = [&]() -> frmTrevast& {
        OpenBenchProgram(Home());
        sqlite3* db = nullptr;
        sqlite3_open(Database().c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE Places (Name TEXT, East REAL, North REAL)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        for (const auto& [key, value] : {std::pair{"Database", Database()}, {"Table", std::string("Places")},
                                         {"TextFieldName", std::string("Name")}, {"XFieldName", std::string("East")},
                                         {"YFieldName", std::string("North")}})
            INIFILE_MODULE::SetINIFileString("Gazetteer", key, value);
        return platform::forms::ThisModule().instance<frmTrevast>();
    }();
    return window;
}

void BM_Gazetteer_Ogr2ogr(benchmark::State& state) {
    if (!WrittenFiles()) return state.SkipWithError("files");
    const std::string out = Home() + "ogr2ogr.sqlite";
    const std::string command = "ogr2ogr -f SQLite -overwrite '" + out + "' '" + Folder() +
                                "' GENERIC_NAME -select TEXT -nln Places >/dev/null 2>&1";
    CallClock clock;
    for (auto _ : state) {
        clock.Start();
        const int code = std::system(command.c_str());
        clock.Stop();
        if (code != 0) return state.SkipWithError("ogr2ogr");
        state.PauseTiming();
        const long rows = Rows(out, "SELECT COUNT(*) FROM Places");
        fs::remove(out);
        if (rows != kNames) return state.SkipWithError("ogr2ogr loaded another count of names");
        state.ResumeTiming();
    }
    g_ogr2ogrSeconds = clock.PerIteration(state);
    state.SetItemsProcessed(state.iterations() * kNames);
}

void BM_Gazetteer_Build(benchmark::State& state) {
    if (!WrittenFiles()) return state.SkipWithError("files");
    frmTrevast& window = MainWindow();
    CallClock clock;
    for (auto _ : state) {
        if (!Empty(Database())) return state.SkipWithError("the table could not be emptied");
        // The box wraps its text: the part before the first break point is matched.
        BenchBoxes()->expect(1, "Gazetteer build is finished. 100 out of 100 files were read");
        m::GazBuildPath = Folder();
        m::GazBuildFiles = "*.ntf";
        m::GazBuildFileCount = kFiles;
        clock.Start();
        window.Signal().setText("BUILD_GAZETTEER");
        clock.Stop();
        state.PauseTiming();
        const char* fault = BenchBoxes()->pending() != 0                                  ? "no closing message"
                            : Rows(Database(), "SELECT COUNT(*) FROM Places") != kNames ? "a name got no row"
                                                                                          : nullptr;
        if (fault) return state.SkipWithError(fault);
        state.ResumeTiming();
    }
    const double seconds = clock.PerIteration(state);
    state.SetItemsProcessed(state.iterations() * kNames);
    if (g_ogr2ogrSeconds > 0.0) state.counters["x ogr2ogr"] = seconds / g_ogr2ogrSeconds;
}

}  // namespace

// Wall time: the reference's work is a child process's.
BENCHMARK(BM_Gazetteer_Ogr2ogr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Gazetteer_Build)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
