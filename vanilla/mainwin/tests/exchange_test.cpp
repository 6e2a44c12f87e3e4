// The main window's import and export commands on the real window, engine document and
// databases: the area-saving dialog, the export's questions, the default area's sheet name,
// the full-disk check, a failing export through the file fault hook, the files GDAL reads
// back, and the import's selections with the settings it keeps.
#include "vanilla/startup/tests/areas_testing.h"
#include "vanilla/startup/tests/ntf_testing.h"
#include "vanilla/startup/tests/proxy_document.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ini/ini.h"
#include "platform/sys/clock.h"
#include "platform/sys/faults.h"
#include "platform/win/loop.h"
#include "vanilla/docdb/RUNHOME.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/frmLogin.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/shapefile/frmSaveArea.h"
#include "vanilla/startup/EXPORT_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

using namespace areas_testing;
namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace sys = platform::sys;
namespace ex = EXPORT_MODULE;
namespace im = IMPORT_MODULE;
namespace sj = SCHEDULER_MODULE;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What `ogrinfo -so -al` says of the file, its warnings with it.
std::string OgrInfo(const std::string& path) {
    const std::string command = "ogrinfo -ro -so -al '" + path + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// The document with its list-driven export answered here: the default area's sheet name is
// read at the moment of the export, and a small output written.
class SheetReadingDocument final : public ProxyDocument<SheetReadingDocument> {
public:
    SheetReadingDocument(com::Ptr<com::IDispatch> real) : ProxyDocument(real), real_(std::move(real)) {}
    std::vector<std::string> sheets;

    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS* params, com::VARIANT* result) {
        if (name != "ExportFileViaFID2") return std::nullopt;
        const Late area(Late(real_).get("Area", {Variant(std::int32_t{1})}));
        sheets.push_back(vb::CStr(area.get("SheetName")));
        std::ofstream(vb::CStr(Variant(params->rgvarg[params->cArgs - 1])), std::ios::binary) << "new";
        Variant value(true);
        if (result) com::VariantCopy(result, &value);
        return com::S_OK;
    }

private:
    com::Ptr<com::IDispatch> real_;
};

// The document whose Area answers the document itself, which has a FileName but no
// SheetName: the export meets a member the object does not support.
class AreaLessDocument final : public ProxyDocument<AreaLessDocument> {
public:
    AreaLessDocument(com::Ptr<com::IDispatch> real) : ProxyDocument(real), real_(std::move(real)) {}
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS*, com::VARIANT* result) {
        if (name != "Area") return std::nullopt;
        real_->AddRef();
        Variant value = Variant::adopt(real_.get());
        if (result) com::VariantCopy(result, &value);
        return com::S_OK;
    }

private:
    com::Ptr<com::IDispatch> real_;
};

class ExchangeTest : public AreasTest {
protected:
    void SetUp() override {
        AreasTest::SetUp();
        m::SetActiveViewForm(main_);
        folder = m::HomeDir + "out/";
        fs::create_directories(folder);
        m::SetFreeSpaceSource([] { return 1e12; });
        im::ImpSource = vb::CStr(Source().get("SourceName"));
        ReadyToImport();
        ex::ExportOneFilePerArea = false;
        ex::RunStartTime = 0;
    }
    void TearDown() override {
        if (real) m::MapDocument = real;
        real = {};
        sj::SJRemove(sj::SJIMPORTFILES);
        im::ImportTotal = 0;
        im::ImportFileList.clear();
        host_testing::UnloadAll({"DocSink"});
        m::SetFreeSpaceSource({});
        FORMMGR_MODULE::CloseCustomDatabases();
        ATTRMGR_MODULE::AttribsDB.reset();
        AreasTest::TearDown();
    }
    // An area imported from an NTF file of `lines` line features; its id.
    std::int32_t Area(const std::string& name, int lines, long long ox) {
        const std::string path = m::HomeDir + name + ".ntf";
        std::ofstream(path, std::ios::binary) << ntf_testing::NtfText(name, ox, 0, lines);
        EXPECT_EQ(im::ImportFile(path, false, true), 0);
        return im::LoadedArea;
    }
    static void Select(std::initializer_list<std::int32_t> ids) {
        DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET Selected = False");
        for (const std::int32_t id : ids)
            DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET Selected = True WHERE AreaID = " + std::to_string(id));
    }
    // The save dialog answered with the file (empty: cancelled), its request kept.
    void SaveAs(const std::string& file) {
        boxes().expectFileDialog([this, file](const ui::FileDialogRequest& r) {
            requests.push_back(r);
            return file.empty() ? ui::FileDialogAnswer::cancel() : ui::FileDialogAnswer::choose(r, file);
        });
    }
    // The chosen areas exported, asking for each file.
    void ExportChosen() {
        bool chosen = true;
        main_->FileExport(true, chosen);
    }
    static std::vector<std::string> TextsSince(std::size_t from) {
        std::vector<std::string> texts;
        const auto& shown = platform::testing::scriptedPrompter().boxes();
        for (std::size_t i = from; i < shown.size(); ++i) texts.push_back(shown[i].text);
        return texts;
    }
    static std::size_t Shown() { return platform::testing::scriptedPrompter().boxes().size(); }
    template <class D>
    D& Proxy() {
        real = m::MapDocument;
        auto proxy = com::make_object<D>(real);
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(proxy.get());
        return *proxy;
    }
    std::string folder;
    std::vector<ui::FileDialogRequest> requests;
    com::Ptr<com::IDispatch> real;
};

// The area-saving dialog writes the choice into the Areas rows and keeps the tick for the
// export; Cancel leaves every row unselected and the preset choice as it was.
TEST_F(ExchangeTest, TheAreaSavingDialogMarksTheChoiceAndKeepsTheTick) {
    const std::int32_t a = MakeArea("Harbour");
    const std::int32_t b = MakeArea("Quay");
    const std::string both = std::to_string(a) + "," + std::to_string(b);
    struct Case {
        bool preset;
        std::vector<std::int32_t> clicked;
        std::int16_t tick;
        bool ok;
        bool cancelled, perArea;
        std::string selected;
    } const cases[] = {
        {true, {b}, 1, true, false, true, std::to_string(b)},
        {true, {a, b}, 0, true, false, false, both},
        {false, {a}, 1, true, false, true, std::to_string(a)},
        {false, {a}, 1, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preset << c.tick << c.ok << c.clicked.size());
        Select({a});
        std::string caption;
        std::int16_t shownTick = -1;
        answerModal<frmSaveArea>([&](frmSaveArea& w) {
            caption = w.Caption();
            shownTick = w.chkIndividualFiles().Value();
            for (const std::int32_t id : c.clicked) Click(w, id, true);
            w.chkIndividualFiles().setValue(c.tick);
            (c.ok ? w.cmdOK() : w.cmdCancel()).setValue(true);
        });
        EXPECT_EQ(frmSaveArea::SelectAreas("Export...", c.preset, 0), c.cancelled);
        EXPECT_EQ(caption, "Export...");
        EXPECT_EQ(shownTick, c.preset ? 1 : 0);
        EXPECT_EQ(ex::ExportOneFilePerArea, c.perArea);
        EXPECT_EQ(SelectedOnDisk(), c.selected);
    }
}

TEST_F(ExchangeTest, TheAreaSavingDialogLooksAsTheGolden) {
    MakeArea("Harbour");
    MakeArea("Quay");
    answerModal<frmSaveArea>([](frmSaveArea& w) {
        // The tick lies under the list, both moved past the split line.
        EXPECT_EQ(w.chkIndividualFiles().Left(), w.lstAreas().Left());
        EXPECT_GT(w.cmdOK().Top(), w.chkIndividualFiles().Top() + w.chkIndividualFiles().Height());
        w.Move(0, 0);
        forms::doEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(w.widget()), "save_area_dialog"));
        w.cmdCancel().setValue(true);
    });
    EXPECT_TRUE(frmSaveArea::SelectAreas("Export...", true, 0));
}

// File > Export: the area-saving dialog with the filter 8 and the tick preset, then the save
// dialog; the DXF and NTF the engine writes are read back by GDAL without a warning.
TEST_F(ExchangeTest, FileExportWritesDxfAndNtfThatGdalReads) {
    const std::int32_t a = Area("ONE", 3, 1000);
    Source().put("Capabilities", Variant(std::int16_t{13}));
    for (const char* name : {"roads.dxf", "roads.ntf"}) {
        SCOPED_TRACE(name);
        Select({});
        std::int16_t tick = -1;
        answerModal<frmSaveArea>([&](frmSaveArea& w) {
            tick = w.chkIndividualFiles().Value();
            Click(w, a, true);
            w.cmdOK().setValue(true);
        });
        requests.clear();
        SaveAs(folder + name);
        const std::size_t seen = Shown();
        main_->mnuFileExport().click();
        EXPECT_EQ(tick, 1);
        EXPECT_EQ(vb::CLng(ARCVIEW_MODULE::AreaPickerCapabilities), 8);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].save);
        EXPECT_EQ(requests[0].flags, 6u);
        EXPECT_EQ(requests[0].title.rfind("Export Area ONE", 0), 0u) << requests[0].title;
        EXPECT_EQ(TextsSince(seen), std::vector<std::string>{});
        const std::string info = OgrInfo(folder + name);
        EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
        EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
        EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
        EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "DefaultExportFilter", ""), vb::UCase(name + 6));
    }
}

// An NTF or CLIFF target with the areas sharing one file asks, even for one area: Yes shows
// the save dialog again for the same area and writes it, No ends the export.
TEST_F(ExchangeTest, OneNtfFileForSeveralAreasIsAsked) {
    const std::int32_t a = Area("ONE", 2, 1000);
    struct Case {
        const char* name;
        int answer;
        std::size_t dialogs;
        bool written;
    } const cases[] = {{"yes.ntf", 6, 2, true}, {"no.ntf", 7, 1, false}, {"no.cli", 7, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({a});
        ex::ExportOneFilePerArea = false;
        requests.clear();
        SaveAs(folder + c.name);
        if (c.written) SaveAs(folder + c.name);
        answerNextMessage(c.answer);
        const std::size_t seen = Shown();
        ExportChosen();
        const std::string extension = vb::UCase(std::string(c.name).substr(std::string(c.name).size() - 3));
        EXPECT_EQ(TextsSince(seen), std::vector<std::string>{"Multiple areas cannot presently be written to a single " +
                                                             extension +
                                                             " file. Do you want to write them to individual files?"});
        EXPECT_EQ(platform::testing::scriptedPrompter().boxes()[seen].style(), 68u);
        EXPECT_EQ(requests.size(), c.dialogs);
        EXPECT_EQ(fs::exists(folder + c.name), c.written);
        EXPECT_EQ(ex::ExportOneFilePerArea, c.written);
    }
}

// The default area exported to NTF takes the file's name as its sheet for the export, asked
// for in the text panel while that is "DEFAULT" (any case); afterwards, and when the export is
// called off after the renaming, the area has its own sheet name back.
TEST_F(ExchangeTest, TheDefaultAreasSheetIsNamedForAnNtfExport) {
    const com::Late area(Document().get("Area", {Variant(std::int32_t{1})}));
    ASSERT_TRUE(area);
    const std::string own = vb::CStr(area.get("SheetName"));
    auto& document = Proxy<SheetReadingDocument>();
    struct Case {
        const char* name;
        const char* typed;  // nullptr: the panel is cancelled; "": no panel expected
        std::vector<std::string> exportedAs;
    } const cases[] = {
        {"roads.ntf", "", {"roads"}},
        {"DEFAULT.NTF", "Harbour", {"Harbour"}},
        {"Default.ntf", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({1});
        ex::ExportOneFilePerArea = true;
        document.sheets.clear();
        SaveAs(folder + c.name);
        int panels = 0;
        std::string prompt;
        answerModal<frmPopupIP>([&](frmPopupIP& panel) {
            ++panels;
            prompt = panel.Caption();
            if (c.typed) {
                panel.setEditText(c.typed);
                panel.cmdOK().setValue(true);
            } else {
                panel.cmdCancel().setValue(true);
            }
        });
        // The default area holds no features: the export says so and goes on.
        if (!c.exportedAs.empty()) answerNextMessage(1, "There are no features to export");
        ExportChosen();
        const bool asked = !c.typed || *c.typed;
        EXPECT_EQ(panels, asked ? 1 : 0);
        if (asked) {
            EXPECT_EQ(prompt, "Please supply a new name for the default area");
        }
        EXPECT_EQ(document.sheets, c.exportedAs);
        EXPECT_EQ(fs::exists(folder + c.name), !c.exportedAs.empty());
        EXPECT_EQ(vb::CStr(area.get("SheetName")), own);
    }

    // A layer code NTF cannot hold cancels the export after the renaming.
    auto& db = *DBMGR_MODULE::TrevastDB;
    db.execute("INSERT INTO Layers (LayerID, Name, Code, Pseudo) VALUES (9002, 'Wide', 12000, False)");
    db.execute("INSERT INTO " + AREAS_MODULE::AreaTableName(1) + " (FeatureID, LayerID) VALUES (1, 9002)");
    Select({1});
    document.sheets.clear();
    SaveAs(folder + "wide.ntf");
    answerNextMessage(1, "The following layers have Layer Codes greater than 9999");
    ExportChosen();
    EXPECT_TRUE(document.sheets.empty());
    EXPECT_EQ(vb::CStr(area.get("SheetName")), own);
}

// A full disk leaves files of no bytes: those the export wrote are removed and the user told;
// an empty file that was in the output folder before stays, and a folder the export made goes
// with its empty files.
TEST_F(ExchangeTest, TheFullDiskCheckJudgesOnlyWhatTheExportWrote) {
    const std::int32_t a = Area("ONE", 1, 1000);
    struct Case {
        const char* what;
        const char* output;
        std::vector<std::pair<std::string, std::string>> before, written;  // relative name, bytes
        bool told;
        std::vector<std::string> left;  // what is there afterwards
    } const cases[] = {
        {"an empty file", "empty.xyz", {}, {{"", ""}}, true, {}},
        {"a file with bytes", "full.xyz", {}, {{"", "x"}}, false, {""}},
        {"a folder kept", "set.xyz", {{"old.dbf", ""}}, {{"new.dbf", ""}, {"new.shp", "x"}}, true,
         {"", "new.shp", "old.dbf"}},
        {"an earlier empty file alone", "again.xyz", {{"old.dbf", ""}}, {{"new.shp", "x"}}, false,
         {"", "new.shp", "old.dbf"}},
        {"a folder made", "fresh.xyz", {}, {{"a.dbf", ""}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string output = folder + c.output;
        for (const auto& [name, bytes] : c.before) {
            fs::create_directories(output);
            std::ofstream(output + "/" + name, std::ios::binary) << bytes;
        }
        com::Ptr<host_testing::FakeExtension> sink = host_testing::LoadFake("DocSink");
        sink->onFire = [&](const std::string& event, com::VARIANT*[5]) {
            if (event != "HookExportFile") return -1;
            for (const auto& [name, bytes] : c.written) {
                if (!name.empty()) fs::create_directories(output);
                std::ofstream(name.empty() ? output : output + "/" + name, std::ios::binary) << bytes;
            }
            return 0;
        };
        Select({a});
        ex::ExportOneFilePerArea = true;
        SaveAs(output);
        if (c.told) answerNextMessage(1);
        const std::size_t seen = Shown();
        ExportChosen();
        EXPECT_EQ(TextsSince(seen),
                  c.told ? std::vector<std::string>{"Insufficient disk space to save "} : std::vector<std::string>{});
        std::vector<std::string> left;
        if (fs::exists(output)) left.push_back("");
        if (fs::is_directory(output))
            for (const auto& entry : fs::directory_iterator(output)) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        host_testing::UnloadAll({"DocSink"});
    }
}

// The engine's export put in place fails (the fault hook refuses the rename onto the target):
// the earlier file keeps every byte, and the user hears of the failure.
TEST_F(ExchangeTest, AFailingExportLeavesTheEarlierFileByteForByte) {
    const std::int32_t a = Area("ONE", 3, 1000);
    const std::string target = folder + "kept.dxf";
    // The call that puts the written file in place, found on a first export.
    int renameOntoTarget = 0;
    {
        sys::FaultPlan plan;
        plan.kinds = sys::fileCallBit(sys::FileCall::rename);
        sys::ScopedFaults faults(plan);
        Select({a});
        ex::ExportOneFilePerArea = true;
        SaveAs(target);
        ExportChosen();
        int renames = 0;
        for (const sys::FileCallRecord& call : faults.plan.log) {
            if (call.kind != sys::FileCall::rename) continue;
            ++renames;
            if (fs::path(call.to) == fs::path(target)) renameOntoTarget = renames;
        }
    }
    ASSERT_GT(renameOntoTarget, 0);
    const std::string earlier = Slurp(target);
    ASSERT_FALSE(earlier.empty());
    sys::FaultPlan plan;
    plan.kinds = sys::fileCallBit(sys::FileCall::rename);
    plan.failAt = renameOntoTarget;
    plan.crash = false;
    sys::ScopedFaults faults(plan);
    Select({a});
    SaveAs(target);
    answerNextMessage(6, "already exists");
    answerNextMessage(1);
    const std::size_t seen = Shown();
    ExportChosen();
    EXPECT_TRUE(faults.plan.faulted);
    EXPECT_EQ(TextsSince(seen), (std::vector<std::string>{target + " already exists. Do you want to replace it?",
                                                           "OrbelGIS was unable to export the selected area."}));
    EXPECT_EQ(Slurp(target), earlier);
}

// The save dialog's Cancel ends the export without a word; a member the area does not support
// (438) is told as any other unexpected error.
TEST_F(ExchangeTest, CancelIsSilentAndAnUnsupportedMemberIsTold) {
    const std::int32_t a = Area("ONE", 1, 1000);
    Select({a});
    SaveAs("");
    std::size_t seen = Shown();
    ExportChosen();
    EXPECT_EQ(TextsSince(seen), std::vector<std::string>{});

    Proxy<AreaLessDocument>();
    answerNextMessage(1);
    seen = Shown();
    ExportChosen();
    const std::vector<std::string> told = TextsSince(seen);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("An unexpected error occurred during a file save: ", 0), 0u) << told[0];
}

class ImportExchangeTest : public ExchangeTest {
protected:
    std::string File(const std::string& name) {
        std::ofstream(folder + name, std::ios::binary) << "x";
        return folder + name;
    }
    void Choose(const std::string& answer) {
        boxes().expectFileDialog([this, answer](const ui::FileDialogRequest& r) {
            requests.push_back(r);
            return ui::FileDialogAnswer::choose(r, answer);
        });
    }
    std::int32_t Import() {
        std::int32_t result = 7;
        main_->FileImport(result);
        return result;
    }
};

// A typed pattern, with its folder or bare in the folder the dialog opened in, becomes the
// folder and the names that match it, in the order they are listed.
TEST_F(ImportExchangeTest, APatternBecomesTheFolderAndTheNamesItMatches) {
    for (const char* name : {"b.ntf", "a.ntf", "c.dxf"}) File(name);
    const std::string bare = folder.substr(0, folder.size() - 1);
    // The dialog opens in the remembered folder, where a bare pattern is looked for.
    INIFILE_MODULE::SetINIFileString("General", "DefaultImportPath", bare);
    struct Case {
        const char* what;
        std::string answer;
    } const cases[] = {
        {"with its folder", folder + "*.ntf"},
        {"in the dialog's folder", "*.ntf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choose(c.answer);
        EXPECT_EQ(Import(), -1);
        EXPECT_EQ(im::ImportFolder, folder);
        EXPECT_EQ(im::ImportFileList, std::string("a.ntf\0b.ntf", 11));
        EXPECT_EQ(im::ImportTotal, 2);
        EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "DefaultImportPath", ""), bare);
        sj::SJRemove(sj::SJIMPORTFILES);
        im::ImportTotal = 0;
    }
}

// The gazetteer box starts as [Gazetteer] AddTextOnImport says; after an import the taps are
// cleared and the constructions layer is current.
TEST_F(ImportExchangeTest, TheImportStartsFromTheSettingsAndEndsOnTheConstructionsLayer) {
    const std::string file = File("roads.ntf");
    for (const char* setting : {"0", "1"}) {
        SCOPED_TRACE(setting);
        INIFILE_MODULE::SetINIFileString("Gazetteer", "AddTextOnImport", setting);
        Document().call("TapAt", {Variant(100.0), Variant(200.0), Variant(0.0)});
        ASSERT_GT(vb::CLng(Document().get("TapCount")), 0);
        LAYERS_MODULE::CurrentLayerID = 0;
        requests.clear();
        Choose(file);
        EXPECT_EQ(Import(), -1);
        ASSERT_EQ(requests.size(), 1u);
        ASSERT_EQ(requests[0].checks.size(), 2u);
        EXPECT_EQ(requests[0].checks[1].checked, std::string(setting) == "1");
        EXPECT_EQ(vb::CLng(Document().get("TapCount")), 0);
        EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, LAYERS_MODULE::ConstructionsLayerID);
        sj::SJRemove(sj::SJIMPORTFILES);
        im::ImportTotal = 0;
    }
}

// The folders the dialogs open in next time are written to ORBELGIS.INI in a form that
// Python's configparser reads.
TEST_F(ImportExchangeTest, TheRememberedFoldersReadBackByConfigparser) {
    const std::int32_t a = Area("ONE", 1, 1000);
    Select({a});
    ex::ExportOneFilePerArea = true;
    fs::create_directories(folder + "exported");
    SaveAs(folder + "exported/roads.dxf");
    ExportChosen();
    Choose(File("roads.ntf"));
    EXPECT_EQ(Import(), -1);
    EXPECT_EQ(vanilla_testing::configparserCheck(
                  m::MainIniPath, "g = ini['General']\n"
                                  "assert g['DefaultImportPath'] == '" + folder + "', g['DefaultImportPath']\n"
                                  "assert g['DefaultImportFilter'] == 'NTF', g['DefaultImportFilter']\n"
                                  "assert g['DefaultExportPath'] == '" + folder + "exported/', g['DefaultExportPath']\n"
                                  "assert g['DefaultExportFilter'] == 'DXF', g['DefaultExportFilter']\n"),
              "");
}

// The program on the home `make run` makes.
class RunHomeTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        com::CoInitialize(nullptr);
        makeUnitsLibraryOnce();
        ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
        std::string error;
        auto* controls = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(controls, nullptr) << error;
        ASSERT_EQ(controls->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
        program = vanilla_testing::folderText(platform::testing::testHome() / "program");
        fs::create_directories(program);
        const std::string command = "env QT_QPA_PLATFORM=offscreen '" + std::string(MAKE_RUNHOME_PROGRAM) + "' '" +
                                    program + "' '" + (platform::testing::testData() / "sample").string() +
                                    "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        m::SetProgramFolder(program);
        // The modules the settings list lie in the program's folder of the build.
        setenv("ORBEL_MODULE_PATH", ORBEL_BINARY_ROOT "/vanilla", 1);
        answerModal<frmLogin>([](frmLogin& login) {
            login.txtUser().setText(RUNHOME::SampleUserName);
            login.txtPassword().setText(RUNHOME::SamplePassword);
            login.cmdOK().setValue(true);
        });
        platform::sys::useManualClock(true);
        vanilla_testing::resetStartupState();
    }
    void TearDown() override {
        DocDbTest::TearDown();
        platform::sys::useManualClock(false);
        LOGIN_MODULE::LoggedInUser.clear();
        vanilla_testing::resetStartupState();
        m::SetProgramFolder("");
        unsetenv("ORBEL_MODULE_PATH");
        com::CoUninitialize();
    }
    std::string program;
};

// The sample comes as a document the program made: a layer for each of its styles, a row for
// each feature, and the map painted in the layers' colours, not the engine's olive fallback.
TEST_F(RunHomeTest, TheSampleOpensColouredByTheLayersOfItsStyles) {
    m::Main();
    auto* window = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT Name FROM Layers WHERE LayerID = 104"),
              "Buildings");
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                         "SELECT COUNT(*) FROM Area0x00000001 WHERE LayerID NOT IN "
                                         "(SELECT LayerID FROM Layers)"),
              "0");
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                         "SELECT COUNT(DISTINCT LayerID) FROM Area0x00000001"),
              "8");
    window->Move(0, 0, 9000, 7000);
    window->Show();
    window->WaitForPaint();
    const auto picture = platform::testing::grabFromWidget(window->widget());
    const auto count = [&](unsigned rgb) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xFFFFFFu) == rgb) ++n;
        return n;
    };
    EXPECT_GT(count(0xC87040), 500) << "the buildings' layer colour";
    EXPECT_GT(count(0xA0D890), 500) << "the park's layer colour";
    EXPECT_EQ(count(0x808000), 0) << "the engine's fallback colour";
}

// Its settings listing the engine's design-file export module: File > Export to a .dgn file
// reaches the engine's export through that module.
TEST_F(RunHomeTest, FileExportWritesADesignFileThroughTheEnginesModule) {
    ASSERT_NE(platform::ini::WritePrivateProfileString("Modules", "Export.1", "DESIGNFILE_OUT",
                                                       (program + "ORBELGIS.INI").c_str()),
              0);
    // An area that did not come from a design file is written over a seed file's header.
    const std::string seed = "/usr/share/gdal/seed_2d.dgn";
    ASSERT_TRUE(fs::exists(seed)) << "gdal-data is needed";
    ASSERT_NE(platform::ini::WritePrivateProfileString("DGN", "SeedFile", seed.c_str(),
                                                       (program + "ORBELGIS.INI").c_str()),
              0);
    m::Main();
    auto* window = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
    ASSERT_NE(window, nullptr);
    LoadDefaultConfigSet();
    // The module's format is offered in the save dialog and is one the engine writes.
    EXPECT_NE(vb::UCase(IOBOX_MODULE::ExportFilterList).find("*.DGN"), std::string::npos)
        << IOBOX_MODULE::ExportFilterList;
    EXPECT_TRUE(ex::IsModuleExportFormat(".dgn"));

    // The drawing beside the sample comes in as an area of its own through the DXF module.
    const std::string drawing = program + "roads.dxf";
    fs::copy_file(platform::testing::testData() / "sample" / "roads.dxf", drawing);
    boxes().expectFileDialog(
        [&](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, drawing); });
    window->mnuFileImport().click();
    for (int turn = 0; turn < 100 && im::ImportTotal != 0; ++turn) platform::win::MessageLoop::advance(5);
    ASSERT_EQ(im::ImportTotal, 0);
    std::int16_t loaded = 0;
    const std::int32_t id = AREAS_MODULE::GetAreaByName(drawing, loaded);
    ASSERT_NE(id, DBMGR_MODULE::NoID);

    // The drawing's layer definitions come in with it and its features lie on them, so the
    // export takes them through their own layers.
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                         "SELECT COUNT(*) FROM " + AREAS_MODULE::AreaTableName(id) +
                                             " WHERE LayerID IN (SELECT LayerID FROM Layers WHERE LayerID <> 0)"),
              "6");
    // The sample's own source offers imports only (4); the export lists areas of sources that
    // offer exports (8).
    Late(Late(m::MapDocument).call("DatasourceFor", {Variant(id)})).put("Capabilities", Variant(std::int16_t{12}));
    std::vector<std::int32_t> listed;
    answerModal<frmSaveArea>([&](frmSaveArea& w) {
        for (std::int32_t i = 0, n = vb::CLng(w.lstAreas().get("ListCount")); i < n; ++i) {
            listed.push_back(vb::CLng(w.lstAreas().get("ItemData", {Variant(i)})));
            w.lstAreas().put("Selected", Variant(listed.back() == id), {Variant(i)});
        }
        w.lstAreas_Click();
        w.cmdOK().setValue(true);
    });
    const std::string target = program + "sample.dgn";
    std::vector<ui::FileDialogRequest> requests;
    boxes().expectFileDialog([&](const ui::FileDialogRequest& r) {
        requests.push_back(r);
        return ui::FileDialogAnswer::choose(r, target);
    });
    const std::size_t seen = platform::testing::scriptedPrompter().boxes().size();
    window->mnuFileExport().click();
    EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(vb::UCase(requests[0].filter).find("*.DGN"), std::string::npos) << requests[0].filter;
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().size(), seen);
    ASSERT_TRUE(fs::exists(target));
    const std::string info = OgrInfo(target);
    EXPECT_NE(info.find("using driver `DGN'"), std::string::npos) << info;
    EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: 6"), std::string::npos) << info;
    // The drawing's metres in the seed's master units, feet.
    const std::size_t at = info.find("Extent: ");
    ASSERT_NE(at, std::string::npos) << info;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Extent: (%lf, %lf) - (%lf, %lf)", &x1, &y1, &x2, &y2), 4) << info;
    constexpr double kFeet = 3937.0 / 1200.0;
    const double expected[4] = {620 * kFeet, 80 * kFeet, 940 * kFeet, 380 * kFeet};
    const double got[4] = {x1, y1, x2, y2};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 0.05) << info;
}

}  // namespace
