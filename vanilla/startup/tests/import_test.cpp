// The file import through the real main window, the engine's document and its map control:
// NTF files the tests write (confirmed by GDAL's ogrinfo), the batch run by the scheduler's
// job on the manual clock and on the running loop, its summary, its saves and its cancel, the
// dispatch by extension, the disk guard and a file dropped on the map.
#include "vanilla/startup/tests/areas_testing.h"
#include "vanilla/startup/tests/child_testing.h"
#include "vanilla/startup/tests/proxy_document.h"
#include "vanilla/startup/tests/ntf_testing.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "platform/sys/clock.h"
#include "platform/sys/faults.h"
#include "platform/win/loop.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/cliff/ASCII_MODULE.h"
#include "vanilla/cliff/CLIFF_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/frmPleaseWait.h"

extern char** environ;

namespace {

using namespace areas_testing;
namespace fs = std::filesystem;
namespace im = IMPORT_MODULE;
namespace sj = SCHEDULER_MODULE;
namespace pw = PLEASEWAIT_MODULE;
using Loop = platform::win::MessageLoop;
using ntf_testing::NtfText;

// What ogrinfo says of the file; empty when it is not installed.
std::string OgrInfo(const std::string& path) {
    if (std::system("command -v ogrinfo > /dev/null 2>&1") != 0) return {};
    const std::string out = m::HomeDir + "ogrinfo.txt";
    std::system(("ogrinfo -ro -al -so '" + path + "' > '" + out + "' 2>&1").c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}


// The document as the program reaches it (MapDocument): every call passed on to the engine's,
// the members named in `recorded` noted with their first argument, those in `answers`
// answered here instead.
class RecordingDocument final : public ProxyDocument<RecordingDocument> {
public:
    using ProxyDocument::ProxyDocument;
    std::set<std::string> recorded;
    std::map<std::string, std::function<Variant(const std::vector<Variant>&)>> answers;
    std::vector<std::string> calls;

    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS* params, com::VARIANT* result) {
        std::vector<Variant> args;
        for (com::UINT i = params ? params->cArgs : 0; i-- > 0;) args.emplace_back(params->rgvarg[i]);
        if (recorded.count(name)) {
            std::string line = name;
            for (const Variant& arg : args) line += " " + vb::CStr(arg);
            calls.push_back(line);
        }
        const auto answer = answers.find(name);
        if (answer == answers.end()) return std::nullopt;
        Variant value = answer->second(args);
        if (result) com::VariantCopy(result, &value);
        return com::S_OK;
    }
};

class ImportTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        Loop::useManualClock(manualClock);
        // A batch makes the state folder current; the next test's home is elsewhere.
        startFolder = fs::current_path();
        ProgramWindowTest::SetUp();
        m::SetActiveViewForm(main_);
        folder = m::HomeDir + "in/";
        fs::create_directories(folder);
        m::SetFreeSpaceSource([] { return 1e12; });
        source = vb::CStr(Source().get("SourceName"));
        relay = main_->tvxView().ObjectEvent;
        zoomLimits[0] = m::MinZoomScale;
        zoomLimits[1] = m::MaxZoomScale;
        im::ImpSource = source;
        ReadyToImport();
    }
    void TearDown() override {
        if (proxy) m::MapDocument = real;
        proxy = {};
        real = {};
        main_->tvxView().ObjectEvent = relay;
        host_testing::UnloadAll({"DocSink"});
        INIFILE_MODULE::SetINIFileString("FileFilters", "IgnoreIDs", "0");
        m::MinZoomScale = zoomLimits[0];
        m::MaxZoomScale = zoomLimits[1];
        im::ImportTotal = 0;
        im::ImportFileList.clear();
        im::SuppressImportPan = false;
        pw::PleaseWaitCancelled = false;
        m::SetFreeSpaceSource({});
        sj::SJRemove(sj::SJIMPORTFILES);
        // The saves reopen the forms and attribute databases beside the others.
        FORMMGR_MODULE::CloseCustomDatabases();
        ATTRMGR_MODULE::AttribsDB.reset();
        ProgramWindowTest::TearDown();
        Loop::useManualClock(false);
        fs::current_path(startFolder);
    }
    // The batch's jobs run by the main window's timer until it has ended; false when it does
    // not end.
    static bool RunBatch() {
        for (int turn = 0; turn < 200 && im::ImportTotal != 0; ++turn) Loop::advance(5);
        return im::ImportTotal == 0;
    }
    // A selection as the import dialog hands it over: the folder, then each name, NULs between.
    std::string Selection(const std::vector<std::string>& names) const {
        std::string text = folder.substr(0, folder.size() - 1);
        for (const std::string& name : names) text += std::string(1, '\0') + name;
        return text;
    }
    // An NTF file of `lines` line features in the import folder, its section named after its
    // origin; its path.
    std::string Ntf(const std::string& name, int lines = 2, long long ox = 1000, int firstID = 1) {
        const std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << NtfText("SHEET" + std::to_string(ox), ox, 0, lines, firstID);
        return path;
    }
    // A file of that many bytes in the import folder; its path.
    std::string FileOf(const std::string& name, std::size_t bytes = 0) {
        const std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    static std::string AreaNames() {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT group_concat(Name, ',') FROM (SELECT Name FROM Areas WHERE "
                                          "AreaID <> 1 ORDER BY AreaID);");
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : platform::testing::scriptedPrompter().boxes()) texts.push_back(box.text);
        return texts;
    }
    // MapDocument replaced by a proxy of the engine's document.
    RecordingDocument& Proxy() {
        if (!proxy) {
            real = m::MapDocument;
            proxy = com::make_object<RecordingDocument>(real);
            m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(proxy.get());
        }
        return *proxy;
    }
    // `hook` runs on each new area the map control reports, before the main window's relay.
    void OnAreaCreated(std::function<void(const std::string& name)> hook) {
        main_->tvxView().ObjectEvent = [this, hook](const std::string& name, std::vector<Variant>& args) {
            if (name == "UpdateArea" && args.size() >= 3 && vb::CLng(args[0]) == frmTrevast::kAreaCreated)
                hook(vb::CStr(args[1]));
            relay.raise(-1, name, args);
        };
    }
    // The FeatureIDs of the area's rows, in order.
    static std::string FeatureRows(std::int32_t area) {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT group_concat(FeatureID, ',') FROM (SELECT "
                                                                     "FeatureID FROM " + AREAS_MODULE::AreaTableName(area) +
                                                                         " ORDER BY FeatureID);");
    }
    std::string folder, source;
    bool manualClock = true;
    double zoomLimits[2] = {};
    fs::path startFolder;
    com::Ptr<RecordingDocument> proxy;
    com::Ptr<com::IDispatch> real;
    decltype(std::declval<frmTrevast&>().tvxView().ObjectEvent) relay;
};

}  // namespace

// The fixture's file is one that GDAL reads as NTF, and the engine makes an area of it.
TEST_F(ImportTest, AnNtfFileComesInAsAnAreaWithItsLines) {
    const std::string path = Ntf("roads.ntf", 3);
    const std::string info = OgrInfo(path);
    if (!info.empty()) {
        EXPECT_NE(info.find("UK .NTF"), std::string::npos) << info;
        EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
    }
    EXPECT_EQ(im::ImportFile(path, false, false), 0);
    EXPECT_NE(im::LoadedArea, im::NoArea);
    EXPECT_GT(im::LoadedArea, 1);
    EXPECT_EQ(AreaNames(), "SHEET1000");
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), im::LoadedArea);
    EXPECT_EQ(m::TransactionLevel(), 0);
    EXPECT_FALSE(im::Importing);
    EXPECT_FALSE(m::ImportRunning);
}

// The dialog's text is taken apart with the case of its names kept; a batch of several files
// is prepared under the please-wait window after an auto-save; the view waits at 1:500.
TEST_F(ImportTest, TheSelectionIsTakenApartAsGiven) {
    struct Case {
        const char* what;
        std::string text;
        const char* folder;
        std::string list;
        std::int16_t total;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"one path", "/maps/In/Roads.NTF", "/maps/In/", "Roads.NTF", 1},
        {"one path with backslashes", "C:\\Maps\\Roads.ntf", "C:\\Maps\\", "Roads.ntf", 1},
        {"a name alone", "Roads.ntf", "", "Roads.ntf", 1},
        {"several", "/maps/In" + nul + "a.ntf" + nul + "B.Dxf" + nul + "c.SHP", "/maps/In/",
         "a.ntf" + nul + "B.Dxf" + nul + "c.SHP", 3},
        {"several, the folder ending in its separator", "C:\\Maps\\" + nul + "a.ntf" + nul + "b.ntf", "C:\\Maps\\",
         "a.ntf" + nul + "b.ntf", 2},
        {"several from a dialog's buffer", "C:\\Maps" + nul + "a.ntf" + nul + "b.ntf" + nul + nul + nul, "C:\\Maps\\",
         "a.ntf" + nul + "b.ntf", 2},
        {"nothing", "", "", "", 0},
    };
    const Late view = main_->View();
    view.put("Zoom", Variant(2500.4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pw::PleaseWaitEnd();
        EXPECT_TRUE(im::StartFileImport(c.text, "Roads", true, true));
        EXPECT_EQ(im::ImportFolder, c.folder);
        EXPECT_EQ(im::ImportFileList, c.list);
        EXPECT_EQ(im::ImportTotal, c.total);
        EXPECT_EQ(im::ImpSource, "Roads");
        EXPECT_TRUE(m::ImportReadOnly && m::AddTextOnImport);
        EXPECT_EQ(sj::IsJobScheduled(sj::SJIMPORTFILES), c.total > 0);
        if (c.total > 0) {
            EXPECT_EQ(im::ImportScale, 2500);
            EXPECT_EQ(vb::CDbl(view.get("Zoom")), 500);
            EXPECT_EQ(main_->ScalePanel().Caption(), "1:500");
            view.put("Zoom", Variant(2500.4));
        }
        sj::SJRemove(sj::SJIMPORTFILES);
    }
    pw::PleaseWaitEnd();
    INIFILE_MODULE::SetINIFileString("General", "NoChkDupLayer", "1");
    im::StartFileImport("a.ntf", "Default", false, false);
    EXPECT_TRUE(m::NoChkDupLayer);
    EXPECT_FALSE(m::ImportReadOnly || m::AddTextOnImport);
}

// The closing summary (its lines as the tests' message box shows them, unwrapped): its first line by what was done and whether the batch was cancelled,
// the already-loaded line before the failed one, and no box at all for a batch of one file.
TEST_F(ImportTest, TheSummaryTellsWhatTheBatchDid) {
    struct Case {
        std::int16_t done, total, already, failed;
        bool cancelled;
        const char* text;  // "": no box
    };
    const Case cases[] = {
        {0, 3, 0, 0, false, "File import finished."},
        {0, 3, 0, 0, true, "File import cancelled."},
        {3, 3, 1, 1, false, "File import finished after 3 files of 3. 1 file was already loaded. 1 file could not be imported."},
        {2, 5, 0, 0, true, "File import cancelled after 2 files of 5."},
        {4, 4, 2, 2, false, "File import finished after 4 files of 4. 2 files were already loaded. 2 files could not be imported."},
        {1, 1, 0, 0, false, ""},
        {1, 1, 0, 0, true, "File import cancelled."},
        {1, 1, 1, 0, true, ""},
        {1, 1, 0, 1, false, ""},
        {1, 4, 0, 0, false, "File import finished after 1 file of 4."},
        {1, 4, 0, 1, true, "File import cancelled after 1 file of 4. 1 file could not be imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total) + (c.cancelled ? ", cancelled" : ""));
        im::ImportDone = c.done;
        im::ImportTotal = c.total;
        im::ImportAlreadyLoaded = c.already;
        im::ImportFailed = c.failed;
        pw::PleaseWaitCancelled = c.cancelled;
        const std::size_t before = boxes().boxes().size();
        if (*c.text) boxes().expect(1);
        im::ReportImportSummary();
        ASSERT_EQ(boxes().boxes().size() - before, *c.text ? 1u : 0u);
        if (*c.text) {
            EXPECT_EQ(boxes().boxes().back().text, c.text);
            EXPECT_EQ(boxes().boxes().back().style(), 64u);
        }
    }
}

// A batch of three on the manual clock, one file per tick: the second is malformed and fails
// (its area is unloaded again), the third makes an area already there and is refused.
TEST_F(ImportTest, TheBatchTakesAFilePerTickAndCountsEveryOutcome) {
    Ntf("a.ntf", 2, 1000);
    const std::string good = NtfText("SHEET2000", 2000, 0, 3);
    // Cut inside its second line record: the reader meets the end without a termination.
    std::ofstream(folder + "broken.ntf", std::ios::binary) << good.substr(0, good.find("23000002") + 20);
    Ntf("again.ntf", 2, 1000);
    if (const std::string info = OgrInfo(folder + "a.ntf"); !info.empty()) {
        EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
    }
    ASSERT_TRUE(im::StartFileImport(Selection({"a.ntf", "broken.ntf", "again.ntf"}), source, false, false));
    frmPleaseWait& wait = forms::ThisModule().instance<frmPleaseWait>();
    std::vector<std::string> shown;
    std::vector<bool> cancellable;
    OnAreaCreated([&](const std::string&) {
        shown.push_back(wait.lblMessage().Caption());
        cancellable.push_back(wait.cmdCancel().Visible());
    });
    boxes().expect(1, "Unidentified error! (-1)");
    boxes().expect(7, "Area called 'SHEET1000' already exists");
    boxes().expect(1, "Unidentified error! (-39)");
    boxes().expect(1, "File import finished after 3 files of 3. 1 file was already loaded. 1 file could not be imported.");
    std::vector<std::int16_t> done{0};
    for (int turn = 0; turn < 50 && im::ImportTotal != 0; ++turn) {
        Loop::advance(1);
        if (done.back() != im::ImportDone) done.push_back(im::ImportDone);
    }
    EXPECT_EQ(im::ImportTotal, 0);
    EXPECT_EQ(done, (std::vector<std::int16_t>{0, 1, 2, 3}));
    EXPECT_EQ(im::ImportLoaded, 1);
    EXPECT_EQ(im::ImportAlreadyLoaded, 1);
    EXPECT_EQ(im::ImportFailed, 1);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Loading file 1 of 3:\r" + FILEPATH_MODULE::ShortenPath(folder + "a.ntf", 35));
    EXPECT_EQ(cancellable, (std::vector<bool>{true, true, false}));
    // The malformed file's area went again, the refused one never came.
    EXPECT_EQ(AreaNames(), "SHEET1000");
    EXPECT_FALSE(wait.loaded() && wait.Visible());
    EXPECT_EQ(m::TransactionLevel(), 0);
    EXPECT_EQ(LAYERS_MODULE::GetCurrentLayer(), LAYERS_MODULE::ConstructionsLayerID);
}

// A single file: "Loading file" and its name, no cancel button, and no summary box at all.
TEST_F(ImportTest, ASingleFileShowsNoSummary) {
    const std::string path = Ntf("Single.ntf");
    m::MinZoomScale = 100;
    m::MaxZoomScale = 1e7;
    const Late view = main_->View();
    view.put("Zoom", Variant(2500.0));
    ASSERT_TRUE(im::StartFileImport(path, source, false, false));
    frmPleaseWait& wait = forms::ThisModule().instance<frmPleaseWait>();
    std::string shown;
    bool cancellable = true;
    OnAreaCreated([&](const std::string&) {
        shown = wait.lblMessage().Caption();
        cancellable = wait.cmdCancel().Visible();
    });
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(shown, "Loading file\r" + FILEPATH_MODULE::ShortenPath(path, 35));
    EXPECT_FALSE(cancellable);
    EXPECT_EQ(im::ImportLoaded, 1);
    EXPECT_EQ(AreaNames(), "SHEET1000");
    // The view is back at the scale it had.
    EXPECT_NEAR(vb::CDbl(view.get("Zoom")), 2500, 1);
}

// The demand-load set-up's steps: quiet imports under "Building layer list...", without a
// cancel button, saves or summary, and the view's scale as the user left it.
TEST_F(ImportTest, ASetUpBatchImportsQuietly) {
    const Late view = main_->View();
    view.put("Zoom", Variant(4000.0));
    im::ImportFolder = folder;
    im::ImportFileList = "s1.ntf" + std::string(1, '\0') + "s2.ntf";
    Ntf("s1.ntf", 1, 1000);
    Ntf("s2.ntf", 1, 2000);
    im::ImportTotal = 2;
    im::ImportDone = im::ImportLoaded = im::ImportAlreadyLoaded = im::ImportFailed = 0;
    im::ImportScale = 100;
    RecordingDocument& document = Proxy();
    document.recorded = {"UpdateDocument"};
    frmPleaseWait& wait = forms::ThisModule().instance<frmPleaseWait>();
    std::vector<std::string> shown;
    OnAreaCreated([&](const std::string&) {
        shown.push_back(wait.lblMessage().Caption() + (wait.cmdCancel().Visible() ? " (cancel)" : ""));
    });
    im::ImportFiles(true);
    EXPECT_TRUE(sj::IsJobScheduled(sj::SJIMPORTFILES));
    sj::SJRemove(sj::SJIMPORTFILES);
    im::ImportFiles(true);
    EXPECT_EQ(shown, (std::vector<std::string>{"Building layer list...", "Building layer list..."}));
    EXPECT_EQ(im::ImportTotal, 0);
    EXPECT_EQ(im::ImportLoaded, 2);
    EXPECT_EQ(document.calls, std::vector<std::string>{});
    EXPECT_EQ(vb::CDbl(view.get("Zoom")), 4000);
    EXPECT_EQ(AreaNames(), "SHEET1000,SHEET2000");
}

// The saves of a batch of five: every "GeneralImportFCInterval" imported files, at the last
// file and at a cancel (once, when files came in since the last save); each save drops the
// pending quick auto-save. A cancel lets its file finish and ends the batch.
TEST_F(ImportTest, TheBatchSavesAtItsIntervalAtItsEndAndAtACancel) {
    struct Case {
        const char* what;
        std::int16_t interval;
        std::int16_t cancelIn;  // 0: none
        const char* savedAfter;
        const char* summary;
    };
    const Case cases[] = {
        {"every second file and the last", 2, 0, "2 4 5", "File import finished after 5 files of 5."},
        {"a cancel right after an interval's save", 2, 2, "2", "File import cancelled after 2 files of 5."},
        {"a cancel between the interval's saves", 2, 3, "2 3", "File import cancelled after 3 files of 5."},
        {"no interval: the last file only", 0, 0, "5", "File import finished after 5 files of 5."},
        {"a cancel in the first file", 10, 1, "1", "File import cancelled after 1 file of 5."},
    };
    RecordingDocument& document = Proxy();
    document.recorded = {"UpdateDocument", "CheckpointState"};
    long long origin = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CONFIG_MODULE::SetConfigProperty("GeneralImportFCInterval", Variant(c.interval));
        std::vector<std::string> names;
        for (int i = 1; i <= 5; ++i) {
            names.push_back("f" + std::to_string(i) + ".ntf");
            Ntf(names.back(), 1, origin += 100);
        }
        document.calls.clear();
        ASSERT_TRUE(im::StartFileImport(Selection(names), source, false, false));
        // The auto-save before a batch of several files.
        EXPECT_EQ(document.calls.size(), 1u);
        document.calls.clear();
        std::string saves;
        document.answers["UpdateDocument"] = [&](const std::vector<Variant>& args) {
            saves += (saves.empty() ? "" : " ") + std::to_string(im::ImportDone);
            return real ? Late(real).call("UpdateDocument", {args.at(0)}) : Variant();
        };
        OnAreaCreated([&](const std::string&) {
            if (im::ImportDone == c.cancelIn) pw::PleaseWaitCancelled = true;
        });
        sj::SJAdd(Variant(std::int32_t{60000}), sj::SJAUTOSAVEQUICK);
        boxes().expect(1, c.summary);
        ASSERT_TRUE(RunBatch());
        EXPECT_EQ(saves, c.savedAfter);
        EXPECT_EQ(im::ImportSavedAt, im::ImportLoaded);
        EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVEQUICK));
        EXPECT_EQ(im::ImportDone, c.cancelIn ? c.cancelIn : 5);
        document.answers.erase("UpdateDocument");
        main_->tvxView().ObjectEvent = relay;
    }
}

// The reader by the extension's last four characters, upper-cased: the engine's own formats
// (a substring of ".TVX.NTF.DXF.ICF.ZIP", so "X.NT" too) and the modules' into the associated
// source when it is connected, else the batch's; shapefiles to the shapefile import; the rest
// to the read-file hook: CLIFF files to the CLIFF import, others to DocSink, else the ASCII
// import.
TEST_F(ImportTest, TheExtensionChoosesTheReader) {
    struct Case {
        const char* what;
        const char* name;
        const char* associated;
        const char* modules;
        bool dxfConnected;
        int docSink;  // -2: none loaded; else its answer
        const char* engineSource;  // null: the engine is not asked
        const char* message;       // the reader's own report after the path
        std::int32_t result;
    };
    const Case cases[] = {
        {"DXF, nothing associated", "ROADS.dxf", "", "", true, -2, "*", nullptr, 0},
        {"DXF, associated and connected", "ROADS.dxf", ".DXF.NTF", "", true, -2, "DXFData", nullptr, 0},
        {"DXF, associated, not connected", "ROADS.dxf", ".DXF", "", false, -2, "*", nullptr, 0},
        {"NTF, another extension associated", "roads.ntf", ".DXF", "", true, -2, "*", nullptr, 0},
        {"an ending across two entries", "MAPX.NT", "", "", false, -2, "*", nullptr, 0},
        {"an ending across two entries, again", "MAPF.IC", "", "", false, -2, "*", nullptr, 0},
        {"a module's format", "plan.dgn", "", "*.DGN*.DWG", false, -2, "*", nullptr, 0},
        {"a module for every file", "notes.txt", "", "*.*", false, -2, "*", nullptr, 0},
        {"a shapefile", "roads.shp", "", "", false, -2, nullptr, "Shapefiles cannot be imported yet.", -1},
        {"a shapefile's index", "roads.SHX", "", "", false, -2, nullptr, "Shapefiles cannot be imported yet.", -1},
        {"a CLIFF file, whatever the sink", "survey.Cli", "", "", false, 0, nullptr, "CLIFF files cannot be imported yet.", -1},
        {"a format of no module, no sink", "plan.dgn", "", "", false, -2, nullptr,
         "No ASCII definition is registered for this kind of file.", -1},
        {"a sink that reads it", "notes.txt", "", "", false, 0, nullptr, nullptr, 0},
        {"a sink that does not", "notes.txt", "", "", false, -1, nullptr,
         "No ASCII definition is registered for this kind of file.", -1},
    };
    // A shapefile GDAL wrote, for the shapefile import's part.
    if (std::system("command -v ogr2ogr > /dev/null 2>&1") == 0) {
        std::ofstream(folder + "roads.geojson")
            << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"NAME":"High St"},)"
               R"("geometry":{"type":"LineString","coordinates":[[0,0],[10,10]]}}]})";
        std::system(("ogr2ogr -f 'ESRI Shapefile' '" + folder + "roads.shp' '" + folder + "roads.geojson' > /dev/null 2>&1").c_str());
        const std::string info = OgrInfo(folder + "roads.shp");
        EXPECT_NE(info.find("ESRI Shapefile"), std::string::npos) << info;
        EXPECT_NE(info.find("Feature Count: 1"), std::string::npos) << info;
    }
    // A DXF file GDAL takes, for the engine's part.
    std::ofstream(folder + "ROADS.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nRoads\n10\n0\n20\n0\n11\n10\n21\n10\n"
                                           "0\nENDSEC\n0\nEOF\n";
    if (const std::string info = OgrInfo(folder + "ROADS.dxf"); !info.empty()) {
        EXPECT_NE(info.find("DXF"), std::string::npos) << info;
    }
    RecordingDocument& document = Proxy();
    document.recorded = {"ImportFileTo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + c.name;
        if (!fs::exists(path)) FileOf(c.name, 10);
        m::AssociatedExtensions = c.associated;
        m::ModuleImportFormats = c.modules;
        document.calls.clear();
        document.answers["IsConnected"] = [&](const std::vector<Variant>& args) {
            return Variant(c.dxfConnected && vb::CStr(args.at(0)) == "DXFData");
        };
        document.answers["ImportFileTo"] = [](const std::vector<Variant>&) { return Variant(std::int32_t{0}); };
        com::Ptr<host_testing::FakeExtension> sink;
        if (c.docSink != -2) {
            sink = host_testing::LoadFake("DocSink");
            sink->fireAnswer = c.docSink;
        }
        const std::size_t before = boxes().boxes().size();
        if (c.message) boxes().expect(1);
        EXPECT_EQ(im::ImportFile(path, false, false), c.result);
        const std::string engineSource = c.engineSource && std::string(c.engineSource) == "*" ? source : std::string(c.engineSource ? c.engineSource : "");
        EXPECT_EQ(document.calls, c.engineSource ? std::vector<std::string>{"ImportFileTo " + path + " " + engineSource + " -1"}
                                                 : std::vector<std::string>{});
        ASSERT_EQ(boxes().boxes().size() - before, c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes().boxes().back().text, "Error importing '" + path + "'. " + c.message + "\n");
        }
        if (sink) {
            const bool told = std::find(sink->calls.begin(), sink->calls.end(), "Fire HookReadFile " + path + " ") !=
                              sink->calls.end();
            EXPECT_EQ(told, std::string(c.name) == "notes.txt");
            host_testing::UnloadAll({"DocSink"});
        }
        EXPECT_EQ(m::TransactionLevel(), 0);
        EXPECT_FALSE(m::ImportRunning || im::Importing);
    }
}

// The disk guard measures the document database folder's file system (here the free-space
// source): at least 1 MB and twice the file.
TEST_F(ImportTest, TheDiskGuardWantsAMegabyteAndTwiceTheFile) {
    struct Case {
        double free;
        std::size_t size;
        const char* refused;  // the message's figure; null: the import runs
    };
    const Case cases[] = {
        {1048576, 524288, nullptr}, {1048575, 100, "1023"}, {2000000, 1000001, "1953"},
        {2000002, 1000001, nullptr}, {-1, 100, nullptr},  // not measured: no guard
    };
    RecordingDocument& document = Proxy();
    document.recorded = {"ImportFileTo"};
    document.answers["ImportFileTo"] = [](const std::vector<Variant>&) { return Variant(std::int32_t{0}); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.free) + " free, " + std::to_string(c.size) + " bytes");
        const double free = c.free;
        m::SetFreeSpaceSource([free] { return free; });
        const std::string path = FileOf("big.ntf", c.size);
        document.calls.clear();
        if (c.refused)
            boxes().expect(1, std::string("File import cancelled due to low disk space (only ") + c.refused + " KB left.)");
        EXPECT_EQ(im::ImportFile(path, false, false), c.refused ? -1 : 0);
        EXPECT_EQ(document.calls.size(), c.refused ? 0u : 1u);
        EXPECT_EQ(m::TransactionLevel(), 0);
        if (c.refused) {
            EXPECT_EQ(boxes().boxes().back().style(), 4144u);
        }
    }
}

// [FileFilters] IgnoreIDs "1" numbers the file's features from 1 in their order; any other
// value keeps the file's own.
TEST_F(ImportTest, IgnoreIDsNumbersTheFeaturesAfresh) {
    struct Case {
        const char* value;
        const char* ids;
    };
    const Case cases[] = {{"1", "1,2,3"}, {"0", "101,102,103"}, {"yes", "101,102,103"}};
    long long origin = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        INIFILE_MODULE::SetINIFileString("FileFilters", "IgnoreIDs", c.value);
        origin += 100;
        const std::string path = Ntf("ids" + std::to_string(origin) + ".ntf", 3, origin, 101);
        ASSERT_EQ(im::ImportFile(path, false, true), 0);
        EXPECT_EQ(FeatureRows(im::LoadedArea), c.ids);
        EXPECT_EQ(m::ImportNextFeatureID, 0);
    }
}

// What follows a file that made an area: a writable one becomes current; unless the import is
// quiet the area object follows its row's read-only state, the view pans to its sheet's centre
// (not when the pan is suppressed) and its history is cleared.
TEST_F(ImportTest, TheNewAreaIsMadeCurrentShownAndPannedTo) {
    struct Case {
        const char* what;
        bool readOnly, quiet, suppressPan;
        bool current, panned, historyCleared;
    };
    const Case cases[] = {
        {"writable", false, false, false, true, true, true},
        {"read-only", true, false, false, false, true, true},
        {"pan suppressed", false, false, true, true, false, true},
        {"quiet", false, true, false, true, false, false},
    };
    const Late view = main_->View();
    long long origin = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AREAS_MODULE::SetCurrentArea(1);
        view.call("PanTo", {Variant(-5000.0), Variant(-5000.0)});
        const std::int32_t serial = vb::CLng(Late(view.get("Undo")).get("Serial"));
        im::SuppressImportPan = c.suppressPan;
        origin += 1000;
        ASSERT_EQ(im::ImportFile(Ntf("area" + std::to_string(origin) + ".ntf", 2, origin), c.readOnly, c.quiet), 0);
        const std::int32_t id = im::LoadedArea;
        EXPECT_EQ(AREAS_MODULE::GetCurrentArea() == id, c.current);
        EXPECT_EQ(AREAS_MODULE::AreaIsReadOnly(id), c.readOnly);
        const Late area(Document().get("Area", {Variant(id)}));
        if (!c.quiet) {
            EXPECT_EQ(vb::CBool(area.get("ReadOnly")), c.readOnly);
        }
        const double x = vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2;
        const double sheetX = vb::CDbl(area.get("SheetLeft")) + vb::CDbl(area.get("SheetWidth")) / 2;
        // The view centres on whole pixels.
        EXPECT_EQ(std::abs(x - sheetX) < vb::CDbl(view.get("Width")) / 100, c.panned) << x << " against " << sheetX;
        const std::int32_t after = vb::CLng(Late(view.get("Undo")).get("Serial"));
        EXPECT_EQ(after == 0, c.historyCleared) << serial << " then " << after;
    }
}

// A file dropped on the map comes in as it stands; one that does not is told twice: by the
// import and by the window.
TEST_F(ImportTest, AFileDroppedOnTheMapIsImported) {
    const std::string path = Ntf("dropped.ntf", 2, 3000);
    std::vector<Variant> args{Variant::from_utf8(path)};
    main_->tvxView().ObjectEvent.raise(-1, "DropFile", args);
    EXPECT_EQ(AreaNames(), "SHEET3000");
    EXPECT_EQ(boxes().boxes().size(), 0u);
    const std::string missing = folder + "missing.ntf";
    boxes().expect(1, "The file " + missing + " does not exist and could therefore not be opened, try again.");
    boxes().expect(1, "Unable to load " + missing);
    std::vector<Variant> none{Variant::from_utf8(missing)};
    main_->tvxView().ObjectEvent.raise(-1, "DropFile", none);
    EXPECT_EQ(AreaNames(), "SHEET3000");
}

// A batch on the running loop: the files come in one per timer tick, and the loop runs posted
// work between them.
class ImportOnTheLoopTest : public ImportTest {
protected:
    void SetUp() override {
        manualClock = false;
        ImportTest::SetUp();
    }
};

TEST_F(ImportOnTheLoopTest, TheBatchRunsOnTheLoopBetweenItsFiles) {
    std::vector<std::string> names;
    for (int i = 1; i <= 3; ++i) {
        names.push_back("loop" + std::to_string(i) + ".ntf");
        Ntf(names.back(), 2, 1000 * i);
    }
    std::vector<std::int16_t> ranAt;
    OnAreaCreated([&](const std::string&) { Loop::post([&] { ranAt.push_back(im::ImportDone); }); });
    boxes().expect(1, "File import finished after 3 files of 3.");
    ASSERT_TRUE(im::StartFileImport(Selection(names), source, false, false));
    const std::uint64_t start = platform::sys::tickCount64();
    while (im::ImportTotal != 0 && platform::sys::tickCount64() - start < 20000) Loop::advance(10);
    EXPECT_EQ(im::ImportTotal, 0);
    EXPECT_EQ(im::ImportLoaded, 3);
    // The work posted while a file came in ran before the next file.
    EXPECT_EQ(ranAt, (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_EQ(AreaNames(), "SHEET1000,SHEET2000,SHEET3000");
}

// ---- a process cut during a batch ----

constexpr const char* kCrashMarker = "ORBEL_IMPORT_CRASH_MARKER";
constexpr const char* kCrashCut = "ORBEL_IMPORT_CRASH_CUT";
constexpr const char* kCrashDocument = "ORBEL_IMPORT_CRASH_DOCUMENT";

using child_testing::ReportLines;
using child_testing::SpawnChild;
using child_testing::WaitChild;

// The child: a batch of four files saved every second file, cut while the third comes in
// ("file") or at the first write of the save after the fourth ("save"); the process then ends
// at once, as a dead one would.
TEST_F(ImportTest, DISABLED_BatchWorkload) {
    const char* marker = std::getenv(kCrashMarker);
    if (!marker) GTEST_SKIP() << "run by ACutDuringABatchLosesNoFileSavedBefore";
    const std::string cut = std::getenv(kCrashCut) ? std::getenv(kCrashCut) : "file";
    CONFIG_MODULE::SetConfigProperty("GeneralImportFCInterval", Variant(std::int16_t{2}));
    std::vector<std::string> names;
    for (int i = 1; i <= 4; ++i) {
        names.push_back("cut" + std::to_string(i) + ".ntf");
        Ntf(names.back(), 2, 1000 * i);
    }
    std::ofstream out(marker);
    out << "DOCUMENT " << vb::CStr(Document().get("FileName")) << "\n";
    out.flush();
    const auto end = [&] {
        out << "CUT\n";
        out.flush();
        std::_Exit(0);
    };
    OnAreaCreated([&](const std::string& name) {
        out << "CREATED " << name << "\n";
        out.flush();
        if (cut == "file" && im::ImportDone == 3) end();
    });
    if (cut == "save") {
        Proxy().answers["UpdateDocument"] = [&](const std::vector<Variant>& args) {
            if (im::ImportDone < 4) return Late(real).call("UpdateDocument", {args.at(0)});
            // The engine reports the failed writes in boxes of its own: answered as a batch run does.
            platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
            platform::sys::FaultPlan plan;
            plan.failAt = 1;
            plan.cut = true;
            plan.crash = true;
            {
                platform::sys::ScopedFaults faults(plan);
                try {
                    Late(real).call("UpdateDocument", {args.at(0)});
                } catch (...) {
                }
                faults.loseUnflushedWrites();
            }
            end();
            return Variant();
        };
    }
    ASSERT_TRUE(im::StartFileImport(Selection(names), source, false, false));
    RunBatch();
    out << "ENDED\n";
}

class ImportReopen : public docdb_testing::DocDbTest {};

// The other child: the document copied into its own home and opened there; says which areas
// it holds.
TEST_F(ImportReopen, DISABLED_OpenAfresh) {
    const char* marker = std::getenv(kCrashMarker);
    const char* document = std::getenv(kCrashDocument);
    if (!marker || !document) GTEST_SKIP() << "run by ACutDuringABatchLosesNoFileSavedBefore";
    std::ofstream out(marker);
    const std::string home = m::HomeDir;
    const std::string copy = home + "copy.doc";
    fs::copy(document, copy, fs::copy_options::recursive);
    WithMapDocument();
    const Late doc = map->Document();
    doc.call("SetIniFileName", {Variant::from_utf8(docdb_testing::WriteCoreIni(home))});
    // What the engine says of the copy is answered as a batch run does.
    auto scripted = platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
    doc.call("OpenDocument", {Variant::from_utf8(copy)});
    out << "OPENED " << vb::CStr(doc.get("FileName")) << "\n";
    for (std::int32_t id = 2; id <= 20; ++id) {
        const Late area = ENGINECALL::ObjectOf(doc.get("Area", {Variant(id)}));
        if (area) out << "HAS " << vb::Trim(vb::CStr(area.get("SheetName"))) << "\n";
    }
    platform::ui::installPrompter(std::move(scripted));
}

TEST_F(ImportReopen, ACutDuringABatchLosesNoFileSavedBefore) {
    for (const std::string cut : {"file", "save"}) {
        SCOPED_TRACE(cut);
        const std::string run = m::HomeDir + "run-" + cut + ".txt", open = m::HomeDir + "open-" + cut + ".txt";
        ASSERT_EQ(WaitChild(SpawnChild("ImportTest.DISABLED_BatchWorkload",
                                       {std::string(kCrashMarker) + "=" + run, std::string(kCrashCut) + "=" + cut})),
                  0);
        ASSERT_EQ(ReportLines(run, "CUT").size(), 1u) << "the batch was not cut";
        const std::vector<std::string> created = ReportLines(run, "CREATED");
        EXPECT_EQ(created.size(), cut == "file" ? 3u : 4u);
        const std::string document = ReportLines(run, "DOCUMENT").at(0);
        ASSERT_EQ(WaitChild(SpawnChild("ImportReopen.DISABLED_OpenAfresh",
                                       {std::string(kCrashMarker) + "=" + open, std::string(kCrashDocument) + "=" + document})),
                  0);
        ASSERT_EQ(ReportLines(open, "OPENED").size(), 1u);
        EXPECT_FALSE(ReportLines(open, "OPENED")[0].empty()) << "the document no longer opens";
        const std::vector<std::string> has = ReportLines(open, "HAS");
        const std::set<std::string> found(has.begin(), has.end());
        // Both files of the save after the second are there; the cut file is not, and the
        // save cut at its first write left the document as the save before had it.
        EXPECT_TRUE(found.count("SHEET1000") && found.count("SHEET2000")) << has.size() << " areas";
        EXPECT_FALSE(found.count("SHEET3000") || found.count("SHEET4000")) << has.size() << " areas";
        // The children end without cleaning up after themselves.
        fs::path root = fs::path(document);
        while (root.has_parent_path() && root != root.parent_path() && root.filename().string().rfind("orbel-test-", 0) != 0)
            root = root.parent_path();
        if (root.filename().string().rfind("orbel-test-", 0) == 0) fs::remove_all(root);
    }
}

// The rasters a CLIFF file referenced, as the CLIFF import leaves them: the table "Rasters"
// made in the attribute database, one row per image.
class CliffRasters : public ImportTest {
protected:
    struct Row {
        std::string fileName;
        const char* x;  // SQL literals, so that a row can hold a Null
        double y, width, height;
        std::int32_t layer;
    };
    void MakeRasters(const std::vector<Row>& rows) {
        std::string sql = "CREATE TABLE Rasters (FileName TEXT, X DOUBLE, Y DOUBLE, Width DOUBLE, Height DOUBLE, "
                          "Layer INTEGER);";
        for (const Row& r : rows)
            sql += "INSERT INTO Rasters VALUES ('" + r.fileName + "', " + r.x + ", " + NumberSql(r.y) + ", " +
                   NumberSql(r.width) + ", " + NumberSql(r.height) + ", " + std::to_string(r.layer) + ");";
        docdb_testing::sqlite3_cli(AttribsPath(), sql);
        OpenAttribs();
    }
    static std::string AttribsPath() { return DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB"; }
    static void OpenAttribs() { ATTRMGR_MODULE::AttribsDB = platform::dao::Engine::instance().open(AttribsPath()); }
    static std::string NumberSql(double v) {
        std::ostringstream text;
        text.precision(17);
        text << v;
        return text.str();
    }
    static std::string RowNames() {
        ATTRMGR_MODULE::AttribsDB.reset();
        return docdb_testing::sqlite3_cli(AttribsPath(), "SELECT group_concat(FileName, ',') FROM Rasters;");
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// One walk over a row of each kind: the images found under their path or in the raster folder
// get their lists byte for byte and come in on their own layers into "Default Raster"; a
// missing image, an error and a failed import keep their rows, and the walk goes on.
TEST_F(CliffRasters, EachFoundImageIsImportedThroughItsImageList) {
    const std::string stored = m::HomeDir + "sheets/", rasters = m::HomeDir + "rasters/";
    fs::create_directories(stored);
    fs::create_directories(rasters);
    for (const std::string& path : {stored + "sheet12.tif", rasters + "sheet7.tif",
                                   rasters + "scan.tiff", rasters + "broken.tif", rasters + "nullx.tif", rasters + "again.tif"})
        std::ofstream(path, std::ios::binary) << "II*";
    // A longer list of an earlier attempt is replaced whole.
    std::ofstream(stored + "sheet12.ICF", std::ios::binary) << std::string(500, 'x');
    // The raster folder without its separator: it gets one.
    INIFILE_MODULE::SetINIFileString("CLIFF", "RasterDirectory", rasters.substr(0, rasters.size() - 1));
    const std::int32_t roads = 7, survey = 9;
    MakeRasters({
        {stored + "sheet12.tif", "1000", 2000, 500.25, 0.1, roads},  // found where it says, whatever the folder
        {"C:\\maps\\old\\sheet7.tif", "-12.5", 1e7, 1, 2, survey},    // found by its name in the raster folder
        {"scan.tiff", "3", 4, 5, 6, roads},                           // four characters cut: "scan..ICF"
        {"lost.tif", "0", 0, 1, 1, roads},                            // nowhere: told, kept
        {"nullx.tif", "NULL", 0, 1, 1, roads},                        // an error: told, kept
        {"broken.tif", "0", 0, 1, 1, roads},                          // the import fails: kept
        {"again.tif", "0", 0, 1, 1, roads},                           // already loaded: gone
        {"*.tif", "0", 0, 1, 1, roads},                               // a pattern names no image: kept
    });
    RecordingDocument& document = Proxy();
    std::vector<std::string> imports;
    const std::int32_t before = LAYERS_MODULE::GetCurrentLayer();
    document.answers["ImportFileTo"] = [&](const std::vector<Variant>& args) {
        const std::string path = vb::CStr(args.at(0));
        imports.push_back(fs::path(path).filename().string() + " " + vb::CStr(args.at(1)) + " " +
                          std::to_string(LAYERS_MODULE::GetCurrentLayer()));
        const std::string name = fs::path(path).filename().string();
        return Variant(std::int32_t{name == "broken.ICF" ? -1 : name == "again.ICF" ? -39 : 0});
    };
    const std::size_t told = boxes().boxes().size();
    boxes().expect(1, "This CLIFF file references raster file '" + rasters + "lost.tif', but this file cannot be found.");
    boxes().expect(1, "An error has occurred while importing: Invalid use of Null.");
    boxes().expect(1);  // the engine's failure, as any import tells it
    boxes().expect(1);  // and the already loaded one
    boxes().expect(1, "This CLIFF file references raster file '" + rasters + "*.tif', but this file cannot be found.");
    im::ImportCliffRasters();

    EXPECT_EQ(imports, (std::vector<std::string>{"sheet12.ICF Default Raster 7", "sheet7.ICF Default Raster 9",
                                                 "scan..ICF Default Raster 7", "broken.ICF Default Raster 7",
                                                 "again.ICF Default Raster 7"}));
    EXPECT_EQ(boxes().boxes().at(told).style(), 48u);
    EXPECT_EQ(boxes().boxes().at(told + 1).style(), 64u);
    EXPECT_EQ(Bytes(stored + "sheet12.ICF"), "#OrbelGIS ICF V2.0\r\nUNITS mm\r\nPATH " + stored +
                                                 "\r\nBOUNDS 1000 2000 500.25 0.1 \r\nRASTER sheet12.tif\r\n");
    EXPECT_EQ(Bytes(rasters + "sheet7.ICF"), "#OrbelGIS ICF V2.0\r\nUNITS mm\r\nPATH " + rasters +
                                                 "\r\nBOUNDS -12.5 10000000 1 2 \r\nRASTER sheet7.tif\r\n");
    EXPECT_EQ(Bytes(rasters + "scan..ICF"), "#OrbelGIS ICF V2.0\r\nUNITS mm\r\nPATH " + rasters +
                                                "\r\nBOUNDS 3 4 5 6 \r\nRASTER scan.tiff\r\n");
    EXPECT_FALSE(fs::exists(rasters + "lost.ICF"));
    EXPECT_EQ(LAYERS_MODULE::GetCurrentLayer(), before);
    EXPECT_EQ(im::ImpSource, "Default");
    EXPECT_EQ(RowNames(), "lost.tif,nullx.tif,broken.tif,*.tif");
}

// What ends the walk before any row: no table (the template has none), an empty one, or no
// raster folder, which is told once and keeps every row.
TEST_F(CliffRasters, NoTableNoRowsOrNoRasterFolderImportNothing) {
    RecordingDocument& document = Proxy();
    document.recorded = {"ImportFileTo"};
    OpenAttribs();
    im::ImpSource = source;
    const std::size_t told = boxes().boxes().size();
    im::ImportCliffRasters();
    MakeRasters({});
    INIFILE_MODULE::SetINIFileString("CLIFF", "RasterDirectory", m::HomeDir);
    im::ImportCliffRasters();
    EXPECT_EQ(boxes().boxes().size(), told);

    std::ofstream(m::HomeDir + "sheet1.tif") << "II*";
    docdb_testing::sqlite3_cli(AttribsPath(), "INSERT INTO Rasters VALUES ('" + m::HomeDir + "sheet1.tif', 0, 0, 1, 1, 7);");
    INIFILE_MODULE::SetINIFileString("CLIFF", "RasterDirectory", "");
    boxes().expect(1, "There are raster files associated with this CLIFF file, but they cannot be imported because the "
                      "RasterDirectory entry in the INI file has not been configured.");
    im::ImportCliffRasters();
    ASSERT_EQ(boxes().boxes().size(), told + 1);
    EXPECT_EQ(boxes().boxes().back().style(), 64u);
    EXPECT_EQ(document.calls, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(m::HomeDir + "sheet1.ICF"));
    EXPECT_EQ(im::ImpSource, source);
    EXPECT_EQ(RowNames(), m::HomeDir + "sheet1.tif");
}
