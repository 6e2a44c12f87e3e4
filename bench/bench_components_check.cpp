// The component check at a document's opening over 300 recorded modules and components, all
// unchanged (297 modules of [MODULES], each its own file with a version record and a registered
// class, and the three listed components), so that it asks nothing; against the same 300
// look-ups and updates of the record as prepared SQLite statements in one transaction (the
// flags cleared, each row found by name and marked, the unmarked rows walked).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "platform/registry/registry.h"
#include "platform/testing/version_fixture.h"
#include "platform/ui/prompter.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/startup/COMPNTS_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

constexpr int kModules = 297;
// The three added rows are the entries of [COMPONENTS]. The SQLite benchmark aborts unless the
// record holds exactly this many.
constexpr int kRows = kModules + 3;

// Zero padding keeps the names at one width, MOD000 to MOD296, so text order equals number order.
std::string ModuleName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "MOD%03d", i);
    return name;
}

// Registers a class in two steps, as COM looks it up: the ProgID leads to a class identifier, and
// the identifier to the file. The identifier is made from n, so 7 ends in 000000000007, and
// callers must pass distinct numbers: modules use 0 to 296, components 1001 and 1002. An empty
// progID writes the second step alone.
void Serve(const std::string& progID, int n, const std::string& path) {
    namespace reg = platform::registry;
    char clsid[64];
    std::snprintf(clsid, sizeof clsid, "{B0000000-0000-0000-0000-%012d}", n);
    if (!progID.empty()) reg::Key::create(reg::HKEY_CLASSES_ROOT, progID + "\\CLSID")->setString({}, clsid);
    reg::Key::create(reg::HKEY_CLASSES_ROOT, std::string("CLSID\\") + clsid + "\\InProcServer32")->setString({}, path);
}

// The program folder with its settings, the plug-in files registered and the record made by a
// first opening; the loaded-modules text of the map document.
struct Setup {
    std::string folder;
    std::string loaded;
    // Not owned: the prompter belongs to whatever installPrompter handed it to, and this pointer
    // is good only while it lives.
    platform::ui::ScriptedPrompter* boxes = nullptr;
};

// Both benchmarks start here, so either can run alone. The order inside matters: folders and
// prompter first, then files, registry and settings, then the empty database, and last the first
// check that fills it.
const Setup& Prepared() {
    static const Setup setup = [] {
        Setup s;
        s.folder = benchFolder("bench_components_check").string() + "/";
        setenv("ORBEL_HOME", (s.folder + "home").c_str(), 1);
        namespace m = TREVAST_MODULE;
        m::HomeDir = s.folder;
        m::ExeDir = s.folder;
        m::tmpDir = s.folder;
        m::MainIniPath = s.folder + "ORBELGIS.INI";
        m::ProgramDirReadOnly = false;
        auto scripted = std::make_unique<platform::ui::ScriptedPrompter>();
        // Taken before the move, which leaves the unique_ptr empty.
        s.boxes = scripted.get();
        platform::ui::installPrompter(std::move(scripted));
        std::string ini = "[MODULES]\n";
        for (int i = 0; i < kModules; ++i) {
            const std::string name = ModuleName(i);
            const std::string path = s.folder + "plugins/" + name + ".DLL";
            std::filesystem::create_directories(s.folder + "plugins");
            platform::testing::writeVersionFixture(path, platform::testing::VersionFixture{});
            Serve(name, i, path);
            // Short keys: the key list is read through a 2,048-byte buffer.
            const bool import = i % 9 == 0;
            // Every ninth module, 33 in all, is an import module and also gets a FileFormats key.
            if (import)
                platform::registry::Key::create(platform::registry::HKEY_LOCAL_MACHINE,
                                                "SOFTWARE\\Orbel\\Modules\\" + name + "\\" + name + "\\FileFormats")
                    ->setString({}, name + " files|*." + name);
            // The number keeps each key unique: IMPORT.0=MOD000,Module MOD000 and then
            // R.1=MOD001,Module MOD001. With one byte after each, the 297 keys take 1,837 bytes;
            // with the IMPORT prefix on all of them they would take 3,157 and overrun the buffer.
            ini += (import ? "IMPORT." : "R.") + std::to_string(i) + "=" + name + ",Module " + name + "\n";
            s.loaded += name + ";";
        }
        ini += "[COMPONENTS]\nKit=PANELKIT.OCX\nSpin=OBCTRLS.OCX\nEngine=TREVAST.OCX\n";
        for (const char* file : {"PANELKIT.OCX", "OBCTRLS.OCX", "TREVAST.OCX"})
            platform::testing::writeVersionFixture(s.folder + "plugins/" + file, platform::testing::VersionFixture{});
        Serve("PANELKIT.ObLabel", 1001, s.folder + "plugins/PANELKIT.OCX");
        Serve("ObSpin.ObSpin.1", 1002, s.folder + "plugins/OBCTRLS.OCX");
        // The third component is registered directly, because its class identifier is a fixed
        // constant and not one that Serve would make.
        platform::registry::Key::create(platform::registry::HKEY_CLASSES_ROOT,
                                        std::string("CLSID\\") + frmSplash::kCoreClassID + "\\InprocServer32")
            ->setString({}, s.folder + "plugins/TREVAST.OCX");
        // The stream is a temporary, closed at the end of this statement, so the settings are on
        // disk before the check below.
        std::ofstream(m::MainIniPath) << ini;
        MDBGEN::MakeComponentsDatabase(s.folder + "COMPNTS.MDB");
        std::string loaded = s.loaded;
        // This untimed first check must succeed without showing a box; otherwise the timed passes
        // would not be measuring an unchanged setup.
        if (!COMPNTS_MODULE::CheckComponentsSetup(loaded) || !s.boxes->boxes().empty()) std::abort();
        if (!COMPNTS_MODULE::RecordOnly) std::abort();
        return s;
    }();
    return setup;
}

void BM_CheckComponentsSetup(benchmark::State& state) {
    const Setup& s = Prepared();
    for (auto _ : state) {
        // A fresh copy per pass gives each check the same text, whatever the call does to its
        // argument.
        std::string loaded = s.loaded;
        const bool goOn = COMPNTS_MODULE::CheckComponentsSetup(loaded);
        benchmark::DoNotOptimize(goOn);
        // The box list is the one the setup used, so a box shown in any pass ends the run.
        if (!goOn || !s.boxes->boxes().empty()) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CheckComponentsSetup)->Unit(benchmark::kMillisecond);

void BM_PreparedSqlite(benchmark::State& state) {
    const Setup& s = Prepared();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((s.folder + "COMPNTS.MDB").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    std::vector<std::string> names;
    {
        sqlite3_stmt* all = nullptr;
        sqlite3_prepare_v2(db, "SELECT ModuleName FROM Components ORDER BY ModuleName", -1, &all, nullptr);
        while (sqlite3_step(all) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
        sqlite3_finalize(all);
    }
    if (names.size() != static_cast<std::size_t>(kRows)) std::abort();
    // Prepared once outside the loop: the passes time binding, stepping and resetting, not
    // parsing.
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* mark = nullptr;
    sqlite3_stmt* unmarked = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Components SET checked = 0", -1, &clear, nullptr);
    sqlite3_prepare_v2(db, "SELECT ModulePath, Version, Date FROM Components WHERE ModuleName = ?", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "UPDATE Components SET checked = -1 WHERE ModuleName = ?", -1, &mark, nullptr);
    sqlite3_prepare_v2(db, "SELECT ModuleName FROM Components WHERE checked = 0", -1, &unmarked, nullptr);
    for (auto _ : state) {
        // Without the transaction, the clearing and the 300 marks would be 301 separate commits
        // per pass.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_step(clear);
        sqlite3_reset(clear);
        for (const std::string& name : names) {
            // SQLITE_STATIC makes no copy of the text; names outlives the statements and is not
            // changed while they run.
            sqlite3_bind_text(find, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
            if (sqlite3_step(find) != SQLITE_ROW) std::abort();
            benchmark::DoNotOptimize(sqlite3_column_text(find, 1));
            // A statement must be reset before it can be bound again for the next name.
            sqlite3_reset(find);
            sqlite3_bind_text(mark, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_step(mark);
            sqlite3_reset(mark);
        }
        int left = 0;
        while (sqlite3_step(unmarked) == SQLITE_ROW) ++left;
        sqlite3_reset(unmarked);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Each row was cleared and then marked by its name, so a row still at 0 means a mark
        // missed.
        if (left != 0) std::abort();
    }
    // All four must be finalized before the connection can close.
    for (sqlite3_stmt* statement : {clear, find, mark, unmarked}) sqlite3_finalize(statement);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PreparedSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
