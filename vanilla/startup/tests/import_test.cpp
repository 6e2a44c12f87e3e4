// The file import through the real main window, the engine's document and its map control:
// NTF files the tests write (confirmed by GDAL's ogrinfo), the batch run by the scheduler's
// job on the manual clock and on the running loop, its summary, its saves and its cancel, the
// dispatch by extension, the disk guard and a file dropped on the map.
#include "vanilla/startup/tests/areas_testing.h"
#include "vanilla/startup/tests/ntf_testing.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/sys/clock.h"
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
class ProxyDocument final : public com::ObjectBase<ProxyDocument, com::IDispatch> {
public:
    explicit ProxyDocument(com::Ptr<com::IDispatch> document) : document_(std::move(document)) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ProxyDocument, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    std::set<std::string> recorded;
    std::map<std::string, std::function<Variant(const std::vector<Variant>&)>> answers;
    std::vector<std::string> calls;

    com::HRESULT GetTypeInfoCount(com::UINT* count) override { return document_->GetTypeInfoCount(count); }
    com::HRESULT GetTypeInfo(com::UINT index, com::LCID lcid, com::ITypeInfo** out) override {
        return document_->GetTypeInfo(index, lcid, out);
    }
    com::HRESULT GetIDsOfNames(com::REFIID iid, com::LPOLESTR* names, com::UINT count, com::LCID lcid,
                               com::DISPID* ids) override {
        const com::HRESULT hr = document_->GetIDsOfNames(iid, names, count, lcid, ids);
        if (hr == com::S_OK && count > 0) names_[ids[0]] = com::utf8_from_utf16(names[0]);
        return hr;
    }
    com::HRESULT Invoke(com::DISPID id, com::REFIID iid, com::LCID lcid, com::WORD flags, com::DISPPARAMS* params,
                        com::VARIANT* result, com::EXCEPINFO* exception, com::UINT* argError) override {
        const auto named = names_.find(id);
        if (named != names_.end()) {
            std::vector<Variant> args;
            for (com::UINT i = params ? params->cArgs : 0; i-- > 0;) args.emplace_back(params->rgvarg[i]);
            if (recorded.count(named->second))
                calls.push_back(named->second + (args.empty() ? "" : " " + vb::CStr(args[0])));
            const auto answer = answers.find(named->second);
            if (answer != answers.end()) {
                Variant value = answer->second(args);
                if (result) com::VariantCopy(result, &value);
                return com::S_OK;
            }
        }
        return document_->Invoke(id, iid, lcid, flags, params, result, exception, argError);
    }

private:
    com::Ptr<com::IDispatch> document_;
    std::map<com::DISPID, std::string> names_;
};

class ImportTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        Loop::useManualClock(true);
        // A batch makes the state folder current; the next test's home is elsewhere.
        startFolder = fs::current_path();
        ProgramWindowTest::SetUp();
        m::SetActiveViewForm(main_);
        folder = m::HomeDir + "in/";
        fs::create_directories(folder);
        m::SetFreeSpaceSource([] { return 1e12; });
        source = vb::CStr(Source().get("SourceName"));
        relay = main_->tvxView().ObjectEvent;
        im::ImpSource = source;
        // The engine's success has an empty message, as in the program's own Errors table.
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (0, '')");
        // The databases a save packs beside the others.
        for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB"})
            docdb_testing::sqlite3_cli(DBMGR_MODULE::DocDBPath + file, "CREATE TABLE Kept (ID INTEGER)");
        // Areas an import makes outside CAPTURE are read-only.
        m::WorkingMode = "CAPTURE";
        m::AssociatedExtensions.clear();
        m::ModuleImportFormats.clear();
    }
    void TearDown() override {
        if (proxy) m::MapDocument = real;
        proxy = {};
        real = {};
        main_->tvxView().ObjectEvent = relay;
        host_testing::UnloadAll({"DocSink"});
        INIFILE_MODULE::SetINIFileString("FileFilters", "IgnoreIDs", "0");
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
    // An NTF file of `lines` line features in the import folder; its path.
    std::string Ntf(const std::string& name, int lines = 2, long long ox = 1000) {
        const std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << NtfText("SHEET" + std::to_string(ox), ox, 0, lines);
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
    ProxyDocument& Proxy() {
        if (!proxy) {
            real = m::MapDocument;
            proxy = com::make_object<ProxyDocument>(real);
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
    fs::path startFolder;
    com::Ptr<ProxyDocument> proxy;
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
}
