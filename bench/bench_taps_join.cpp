// What the main window's notifications cost a join of taps. 10,000 joins, each three taps
// placed through the document's TapAt and joined into a line, are made in the same run by:
// - a bare engine document through its automation face (IMapDocument, late-bound): TapAt,
//   TapsToPolyline and TapsClear, with no view, control or handler attached, so no event is
//   raised (the reference); made from the window's settings with a state folder of its own;
// - the main window over its own document: the same taps through the program's MapDocument,
//   then the Taps menu's Join (mnuTapsJoin: the join, the standard report of its status,
//   the taps cleared), whose Created notification reaches the window's relay and writes the
//   line's row into the area table; the window's other relays (the tap counter's among them)
//   run as the control raises them.
// The main window's case reports "x_document", its time over the bare document's. Every line
// of a run lies in a cell of its own, clear of the others, so no tap snaps; each iteration
// uses a fresh band of cells. The lines made and the rows written are checked after each
// iteration, untimed. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/loop_clock.h"
#include "bench/mainwin_bench.h"
#include "bench/scratch_folder.h"
#include "core/automation/OADOC.h"
#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;

constexpr int kJoins = 10000;
constexpr int kTapsPerJoin = 3;
// A cell per line, a row of 100 cells, in interface units.
constexpr double kCell = 100.0;
constexpr int kCellsPerRow = 100;

double g_documentSeconds = 0.0;  // per iteration, left by the bare document's case

// Tap `tap` of join `join` in band `band`: a bent line well inside its cell.
void PlaceTap(const com::Late& document, int band, int join, int tap) {
    const double x = kCell * (join % kCellsPerRow) + 10.0 + 30.0 * tap;
    const double y = kCell * (join / kCellsPerRow + band * (kJoins / kCellsPerRow + 1)) + 10.0 + 20.0 * (tap % 2);
    document.call("TapAt", {com::Variant(x), com::Variant(y), com::Variant(0.0)});
}

// The main window made once for the run: its databases and layers, a new document, the new
// lines on an ordinary layer with rows, and the status 0's empty text in the Errors table (as
// every home has it), so that a join that succeeds shows no box.
const std::string& BenchHome() {
    static const std::string home = benchFolder("bench_taps_join").string() + "/";
    return home;
}

frmTrevast& MainWindow() {
    static frmTrevast& window = [&]() -> frmTrevast& {
        OpenBenchProgram(BenchHome());
        const com::Late document(m::MapDocument);
        com::Late(document.call("DatasourceFor", {com::Variant(std::int32_t{1})}))
            .put("Attributes", com::Variant(std::int16_t{3}));
        LAYERS_MODULE::CurrentLayerID = LAYERS_MODULE::CreateLayer();
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (0, '')");
        return forms::ThisModule().instance<frmTrevast>();
    }();
    return window;
}

// The window's settings but for a state folder of the bare document's own: two documents
// never share their working files.
std::string BareSettings() {
    namespace fs = std::filesystem;
    const std::string home = BenchHome();
    std::ifstream in(home + "core.ini", std::ios::binary);
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string state = "State=" + home + "corestate";
    const std::size_t at = settings.find(state);
    if (at == std::string::npos) std::abort();
    settings.replace(at, state.size(), "State=" + home + "barestate");
    fs::create_directories(home + "barestate");
    std::ofstream(home + "bare.ini", std::ios::binary | std::ios::trunc) << settings;
    return home + "bare.ini";
}

void BM_Join_Document(benchmark::State& state) {
    // The window's home first: the bare document is made from the same settings.
    MainWindow();
    clsCoreApp* app = GetCoreApp();
    clsCoreDoc doc;
    clsCoreDoc* previous = app->SetDoc(&doc);
    struct Restore {
        clsCoreApp* app;
        clsCoreDoc* previous;
        ~Restore() { app->SetDoc(previous); }
    } restore{app, previous};
    const auto face = com::Ptr<com::IDispatch>::adopt(NewMapDocument(&doc));
    if (!face) return state.SkipWithError("no MapDocument");
    const com::Late document(face);
    document.call("SetIniFileName", {com::Variant::from_utf8(BareSettings())});
    document.call("CreateDocument", {com::Variant::from_utf8(BenchHome() + "docs/bare.doc")});
    CallClock clock;
    int band = 0;
    for (auto _ : state) {
        const std::int32_t before = doc.GetFeatureCount();
        clock.Start();
        for (int join = 0; join < kJoins; ++join) {
            for (int tap = 0; tap < kTapsPerJoin; ++tap) PlaceTap(document, band, join, tap);
            if (vb::CLng(document.call("TapsToPolyline")) == 0) document.call("TapsClear");
        }
        clock.Stop();
        state.PauseTiming();
        ++band;
        const char* fault = doc.GetFeatureCount() - before != kJoins ? "a join made no line"
                            : doc.TapCount() != 0                   ? "taps were left"
                                                                    : nullptr;
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    g_documentSeconds = clock.PerIteration(state);
    state.SetItemsProcessed(state.iterations() * kJoins);
}

long AreaRows() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Area0x00000001", -1, &statement, nullptr);
    const long n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return n;
}

void BM_Join_MainWindow(benchmark::State& state) {
    frmTrevast& window = MainWindow();
    const com::Late document(m::MapDocument);
    clsCoreDoc* doc = MapDocumentTarget(m::MapDocument.get());
    if (!doc) return state.SkipWithError("the window's document is no engine document");
    forms::Menu& join = window.MenuEntry("mnuTapsJoin");
    CallClock clock;
    int band = 0;
    for (auto _ : state) {
        const std::int32_t before = doc->GetFeatureCount();
        const long rowsBefore = AreaRows();
        clock.Start();
        for (int n = 0; n < kJoins; ++n) {
            for (int tap = 0; tap < kTapsPerJoin; ++tap) PlaceTap(document, band, n, tap);
            join.Click.raise(-1);
        }
        clock.Stop();
        state.PauseTiming();
        ++band;
        const char* fault = doc->GetFeatureCount() - before != kJoins ? "a join made no line"
                            : AreaRows() - rowsBefore != kJoins       ? "a line got no row"
                            : doc->TapCount() != 0                    ? "taps were left"
                            : !BenchBoxes()->boxes().empty()          ? "a box was shown"
                                                                      : nullptr;
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
        state.ResumeTiming();
    }
    const double seconds = clock.PerIteration(state);
    state.SetItemsProcessed(state.iterations() * kJoins);
    if (g_documentSeconds > 0.0) state.counters["x_document"] = seconds / g_documentSeconds;
}

}  // namespace

BENCHMARK(BM_Join_Document)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Join_MainWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
