// The cost of a safe save. A document of 100,000 symbols in the program's single-file
// storage, with 100,000 rows in its TREVAST.MDB, is saved through SaveDocument (the
// databases closed, the state and the listed files written into the document, the databases
// reopened); in the same run the same files (the document file and the listed ones) are
// copied with std::filesystem::copy_file and each flushed to the disk with fsync, the least
// a copy that survives a power cut costs. The ratio of the two is the price of the save's
// crash safety. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/docdb_bench.h"
#include "bench/qt_widget_app.h"
#include "bench/scratch_folder.h"
#include "core/document/tests/symbol_files.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "platform/window/control.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace fs = std::filesystem;

constexpr int kFeatures = 100000;
constexpr std::int32_t kSymbol = 0xB0000;

std::string DocumentPath() { return TREVAST_MODULE::HomeDir + "docs/bench.doc"; }

// The database files the save lists, beside the document file.
std::vector<std::string> SavedFiles() {
    const std::string d = DBMGR_MODULE::DocDBPath;
    return {DocumentPath(), d + "TREVAST.MDB", d + "CONFIG.MDB", d + "FORMS.MDB", d + "ATTRIBS.MDB"};
}

// The features' rows in one transaction, and the forms and attribute databases the save
// lists with the others.
void AddDatabases() {
    DBMGR_MODULE::CloseDocumentTables();
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS Area0x00000001 (FeatureID INTEGER PRIMARY KEY, LayerID INTEGER, "
                     "StateFlags INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (?1, 1, 0)",
                       -1, &insert, nullptr);
    for (std::int32_t id = 1; id <= kFeatures; ++id) {
        sqlite3_bind_int(insert, 1, id);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB"}) {
        sqlite3_open_v2((DBMGR_MODULE::DocDBPath + file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS Kept (ID INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    DBMGR_MODULE::OpenDocumentTables();
}

// The document made once for the run: its databases with the rows, the map control with a
// new document in the single-file storage and the features, saved once.
void OpenDocument() {
    static const bool opened = [] {
        BenchWidgetApp();
        const std::string home = benchFolder("bench_save").string() + "/";
        OpenBenchDocumentTables(home);
        LAYERS_MODULE::InitLayersTable();
        AddDatabases();
        TREVAST_MODULE::SetFreeSpaceSource([] { return 1e15; });
        // The settings as a loaded default set holds them, so that the reopening loads nothing.
        CONFIG_MODULE::ConfigCollection = std::make_unique<CONFIG_MODULE::KeyValueCollection>();
        for (CONFIG_MODULE::KeyValue& entry : CONFIG_MODULE::DefaultEntries())
            CONFIG_MODULE::ConfigCollection->Add(std::move(entry));
        CONFIG_MODULE::CurrentConfigSet = "Default";

        // The map control alone, without the main window's relays: the rows are there already.
        com::CoInitialize(nullptr);
        if (OrbelRegisterEngine() != com::S_OK) std::abort();
        static com::Ptr<com::IUnknown> control;
        static std::unique_ptr<platform::win::ControlContainer> container;
        com::CLSID clsid{};
        if (com::CLSIDFromProgID(u"OrbelView.OrbelView.1", &clsid) != com::S_OK ||
            com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                                  reinterpret_cast<void**>(control.put())) != com::S_OK)
            std::abort();
        container = std::make_unique<platform::win::ControlContainer>(400, 300);
        if (container->embed(control.get()) != com::S_OK) std::abort();
        const com::Late view(com::Late(com::Ptr<com::IDispatch>::query(control.get(), com::IID_IDispatch)).get("View"));
        TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::query(view.get("Document").pdispVal, com::IID_IDispatch);
        std::atexit([] {
            DBMGR_MODULE::CloseDocumentTables();
            TREVAST_MODULE::MapDocument = {};
            container->remove();
            container.reset();
            control = {};
            com::CoUninitialize();
        });
        fs::create_directories(home + "symbols");
        fs::create_directories(home + "bitmaps");
        for (const std::string& name : symtest::SystemBitmapFiles()) symtest::WriteOnePixelBmp(home + "bitmaps/" + name);
        fs::create_directories(home + "corestate");
        fs::create_directories(home + "docs");
        for (const char* name : {"orbelgis.sym", "markers.sym", "template.sym"})
            std::ofstream(home + "symbols/" + name, std::ios::binary);
        std::ofstream(home + "sources.ini");
        std::ofstream(home + "core.ini") << "[Paths]\nSymbols=" << home << "symbols\nBitmaps=" << home
                                         << "bitmaps\nState=" << home
                                         << "corestate\n[Connections]\nRegistry=" << home << "sources.ini\n"
                                         << "[General]\nDocumentStorageType=qdf\n";
        const com::Late document(TREVAST_MODULE::MapDocument);
        document.call("SetIniFileName", {com::Variant::from_utf8(home + "core.ini")});
        document.call("CreateDocument", {com::Variant::from_utf8(DocumentPath())});
        for (std::int32_t n = 0; n < kFeatures; ++n) {
            const com::Variant made = document.call("NewFeature", {com::Variant(kSymbol)});
            if (made.vt != com::VT_UNKNOWN || !made.punkVal) std::abort();
            const com::Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
            feature.call("AppendPoint", {com::Variant(100.0 * (n % 1000)), com::Variant(100.0 * (n / 1000)),
                                         com::Variant(0.0)});
            feature.put("AreaID", com::Variant(std::int32_t{1}));
            document.call("AddFeature", {made});
        }
        std::string message;
        SAVE_MODULE::SaveDocument(message);
        return true;
    }();
    (void)opened;
}

std::uintmax_t TotalBytes() {
    std::uintmax_t bytes = 0;
    for (const std::string& file : SavedFiles()) bytes += fs::file_size(file);
    return bytes;
}

void BM_SaveDocument(benchmark::State& state) {
    OpenDocument();
    for (auto _ : state) {
        std::string message;
        SAVE_MODULE::SaveDocument(message);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes()));
    state.counters["MB"] = static_cast<double>(TotalBytes()) / 1e6;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_CopyFileAndFsync(benchmark::State& state) {
    OpenDocument();
    const std::string target = benchFolder("bench_save").string() + "/copies/";
    fs::create_directories(target);
    for (auto _ : state) {
        for (const std::string& file : SavedFiles()) {
            const std::string to = target + fs::path(file).filename().string();
            fs::copy_file(file, to, fs::copy_options::overwrite_existing);
            const int fd = ::open(to.c_str(), O_RDONLY);
            if (fd < 0 || ::fsync(fd) != 0) state.SkipWithError("the copy could not be flushed");
            if (fd >= 0) ::close(fd);
        }
        const int folder = ::open(target.c_str(), O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes()));
}
BENCHMARK(BM_CopyFileAndFsync)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

