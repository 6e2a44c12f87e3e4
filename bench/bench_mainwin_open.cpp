// What the main window costs over the bare map control when a large document opens. A copy
// of the sample with 100,000 more polylines over a 5 km sheet (the lines of
// random_polylines.h, written once through the engine's own document writer) is opened, in
// the same run, by:
// - the map host (the reference): the engine registered, its window and control made, a
//   working copy of the folder made and its document opened, the whole shown; up to the
//   first complete paint;
// - the main window as the start shows it, on a home as the tests make it (ORBELGIS.INI
//   naming a fresh working copy's document with the sample's settings, the standard
//   databases in the state folder): the show, whose load runs OpenDocument (the engine's
//   opening, the databases, the interface), up to the first complete paint. Each start ends
//   with the window's unload, untimed.
// The host's working copy (timed with it, as Start makes it) is also timed alone ("copy ms").
// The main window's carries "x map host" (its time / the host's) and "x host less copy" (its
// time / the host's without the copy). The host's map is 800 x 600 pixels, the main window's
// what its design size leaves. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/mainwin_bench.h"
#include "bench/random_polylines.h"
#include "bench/scratch_folder.h"
#include "core/automation/OADOC.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/view/COREAPP.h"
#include "core/view/maphost/MAPHOST.h"
#include "core/view/maphost/SAMPLE.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;

// The lines' square: small enough that, shown whole, nearly every line is above the view's
// least size drawn (3 pixels) and so is drawn.
constexpr double kSheetMetres = 5000.0;

double mapHostSeconds = 0;
double copySeconds = 0;

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// The sample written into `folder` and its document grown by the lines: opened through the
// automation face, the lines added, the system area's sheet made the lines' square and the
// document written again. The written file is opened once more to count what it holds.
bool WriteLargeSample(const fs::path& folder, std::string* error) {
    const fs::path source = folder.parent_path() / "sample";
    if (!maphost::WriteSample(source, error)) return false;
    if (!maphost::PrepareWorkingCopy(source, folder, error)) return false;
    clsCoreApp* app = GetCoreApp();
    bool written = false;
    {
        auto doc = std::make_unique<clsCoreDoc>();
        clsCoreDoc* previous = app->SetDoc(doc.get());
        if (maphost::OpenSample(*doc, error)) {
            const auto face = com::Ptr<IMapDocument>::adopt(NewMapDocument(doc.get()));
            clsArea* sheet = doc->GetArea(SYSTEM_AREA_ID);
            const double side = kSheetMetres * 1e6;
            if (!face || !sheet) Fail(error, "the document has no face or no system area");
            else if (!bench_polylines::AddPolylines(com::Late(face.get()), kSheetMetres))
                Fail(error, "a line was not made");
            else if (sheet->SetSheetBounds(Rectangle(0, 0, side, side)) != 0) Fail(error, "the sheet was refused");
            else if (!doc->UpdateDocument("", true)) Fail(error, "cannot write the document");
            else written = true;
        }
        doc.reset();
        app->SetDoc(previous);
    }
    if (written) {
        if (!maphost::PrepareWorkingCopy(folder, folder.parent_path() / "check", error)) return false;
        auto doc = std::make_unique<clsCoreDoc>();
        clsCoreDoc* previous = app->SetDoc(doc.get());
        if (!maphost::OpenSample(*doc, error)) written = false;
        else if (doc->GetFeatureCount() < bench_polylines::kCount)
            written = Fail(error, "the document holds " + std::to_string(doc->GetFeatureCount()) + " features");
        doc.reset();
        app->SetDoc(previous);
    }
    // The working state is the opener's; the check's folder was the current one.
    std::error_code ignored;
    fs::current_path(folder.parent_path(), ignored);
    fs::remove_all(folder / "state", ignored);
    fs::remove_all(folder.parent_path() / "check", ignored);
    return written;
}

// The application, the run's data folder (where the engine registers) and the large sample,
// once; empty when it could not be written.
const fs::path& LargeSample() {
    static const fs::path folder = [] {
        BenchWidgetApp();
        const fs::path scratch = benchFolder("bench_mainwin_open");
        setenv("ORBEL_HOME", (scratch / "data").c_str(), 1);
        fs::create_directories(scratch / "data");
        std::string error;
        const fs::path large = scratch / "large";
        const auto begin = std::chrono::steady_clock::now();
        if (!WriteLargeSample(large, &error)) {
            std::fprintf(stderr, "the large sample: %s\n", error.c_str());
            return fs::path();
        }
        std::fprintf(stderr, "the large sample written in %.1f s (%.1f MB)\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
                     static_cast<double>(fs::file_size(large / maphost::SAMPLE_DOCUMENT)) / 1e6);
        return large;
    }();
    return folder;
}

void BM_MapHostOpen(benchmark::State& state) {
    const fs::path& sample = LargeSample();
    if (sample.empty()) return state.SkipWithError("the large sample was not written");
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        maphost::clsMapHost host;
        std::string error;
        if (!host.Start(sample, &error)) return state.SkipWithError(error.c_str());
        host.WaitForPaint();
        const double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(once);
        seconds += once;
    }
    mapHostSeconds = seconds / static_cast<double>(state.iterations());
    // The copy the host's start makes, alone, three times.
    const auto begin = std::chrono::steady_clock::now();
    for (int n = 0; n < 3; ++n) {
        std::string error;
        if (!maphost::PrepareWorkingCopy(sample, benchFolder("bench_mainwin_open") / "copy", &error))
            return state.SkipWithError(error.c_str());
    }
    copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / 3;
    state.counters["copy ms"] = copySeconds * 1e3;
}

std::string WholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The main program's home, once: the main module's folders, the template databases, the
// component record, the message boxes answered by the bench's prompter (the units library's
// note about its missing translations expected once), a load that fails ending the run. The
// engine's version, for the state folder's VERSION.INF.
const std::string& MainHome() {
    static const std::string version = [] {
        const std::string home = (benchFolder("bench_mainwin_open") / "home").string() + "/";
        fs::create_directories(home);
        m::HomeDir = m::TrevastDir = m::ExeDir = home;
        m::MainIniPath = home + "ORBELGIS.INI";
        m::StatePath = home + "TVXSTATE/";
        fs::create_directories(m::StatePath);
        MDBGEN::MakeTemplateDatabases(home);
        MDBGEN::MakeComponentsDatabase(home + "COMPNTS.MDB");
        InstallBenchBoxes();
        m::SetEndProgramHook([] {
            std::fprintf(stderr, "the program ended\n");
            std::abort();
        });
        forms::setUncaughtErrorHandler([](const platform::vb::VbError& e) {
            std::fprintf(stderr, "uncaught error in a handler: %s\n", forms::uncaughtReportText(e).c_str());
            std::abort();
        });
        com::CoInitialize(nullptr);
        if (OrbelRegisterEngine() != com::S_OK) std::abort();
        BenchBoxes()->expect(1, "UNITS.LRT");
        CONFIG_MODULE::UnitsLibrary();
        const com::Late control(com::Ptr<com::IDispatch>::query(frmTrevast::NewMapControl().get(), com::IID_IDispatch));
        return platform::vb::CStr(com::Late(com::Late(control.get("View")).get("Document")).get("Version"));
    }();
    return version;
}

// A start as the tests prepare it: a fresh working copy of the large sample (an engine
// document let go may still read its files), ORBELGIS.INI naming its document with the
// sample's settings, no start-up question and the GPS extension's line, the standard
// databases and the engine's version in the state folder, the configuration as a loaded
// default set.
void PrepareStart(int start) {
    const fs::path work = m::HomeDir + "work" + std::to_string(start);
    fs::copy(LargeSample(), work, fs::copy_options::recursive);
    fs::create_directories(work / "state");
    std::string settings = WholeFile(work / maphost::SAMPLE_SETTINGS);
    for (std::size_t at; (at = settings.find("$app")) != std::string::npos;) settings.replace(at, 4, work.string());
    settings.insert(settings.find('\n', settings.find("[General]")) + 1,
                    "DocumentName=" + (work / maphost::SAMPLE_DOCUMENT).string() + "\r\nQueryRestoreState=0\r\n");
    std::ofstream(m::MainIniPath, std::ios::trunc | std::ios::binary) << settings
                                                                       << "[Compatibility]\r\nPreDatasetVB=0\r\n"
                                                                       << "[Shell Extensions]\r\nGps=Gps.Gps, gps\r\n";
    for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
        fs::copy_file(m::TrevastDir + file, m::StatePath + file, fs::copy_options::overwrite_existing);
    std::ofstream(m::StatePath + "VERSION.INF", std::ios::trunc) << MainHome() << "\r\n";
    CONFIG_MODULE::ClearConfigLoaded();
    LoadBenchDefaultConfigSet();
}

// The window unloaded after the engine let its document go, the other forms and the
// databases closed, as the tests end a start.
void EndStart(std::unique_ptr<frmTrevast>& window) {
    if (window->loaded()) {
        if (window->tvxView().object()) window->tvxView().put("FileName", com::Variant::from_utf8(""));
        window->Unload();
    }
    window.reset();
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    while (loaded.Count() > 0) loaded.Item(static_cast<std::int16_t>(loaded.Count() - 1)).Unload();
    m::ActiveMapView = com::Late();
    m::CurrentMainForm = nullptr;
    DBMGR_MODULE::CloseDocumentTables();
    FORMMGR_MODULE::CloseCustomDatabases();
    frmTrevast::OpensAtLoad = false;
    frmTrevast::FixedDocument = false;
    forms::doEvents();
}

void BM_MainWindowOpen(benchmark::State& state) {
    if (LargeSample().empty()) return state.SkipWithError("the large sample was not written");
    MainHome();
    double seconds = 0;
    double shownWidth = 0;
    int start = 0;
    for (auto _ : state) {
        PrepareStart(start++);
        frmTrevast::OpensAtLoad = true;
        auto window = std::make_unique<frmTrevast>(forms::ThisModule());
        const auto begin = std::chrono::steady_clock::now();
        window->Show(forms::ShowMode::Modeless);
        const bool opened = window->loaded() && m::MapDocument;
        if (opened) window->WaitForPaint();
        const double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(once);
        seconds += once;
        if (opened) shownWidth = platform::vb::CDbl(window->View().get("Width"));
        EndStart(window);
        if (!opened) return state.SkipWithError("the main window opened no document");
    }
    // The view's width in kilometres: the whole sheet shown.
    state.counters["shown km"] = shownWidth / 1e6;
    const double ours = seconds / static_cast<double>(state.iterations());
    if (mapHostSeconds > 0) state.counters["x map host"] = ours / mapHostSeconds;
    if (mapHostSeconds > copySeconds) state.counters["x host less copy"] = ours / (mapHostSeconds - copySeconds);
}

}  // namespace

// Times are wall-clock, the opening alone (the preparation of each start and its end untimed).
BENCHMARK(BM_MapHostOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_MainWindowOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
