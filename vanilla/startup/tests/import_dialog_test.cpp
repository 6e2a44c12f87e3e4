// The import dialog bound from the engine's library and answered through the scripted
// prompter's file dialogs, the main window's Import command over it, the IO box settings and
// the import of the request list's available entries.
#include "vanilla/startup/tests/areas_testing.h"
#include "vanilla/startup/tests/ntf_testing.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"

namespace {

using namespace areas_testing;
namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace im = IMPORT_MODULE;
namespace sj = SCHEDULER_MODULE;

std::string Padded(const std::string& text) {
    return text + std::string(m::ImportDialogBufferSize - text.size(), '\0');
}

// The dialog's settings as a fresh process has them, and back again after each test.
void ResetDialogSettings() {
    m::IDDialogTitle = m::IDFilters = m::IDSources = m::IDInitDir = m::IDFileName = m::IDFileTitle = m::IDSource = "";
    m::IDFlags = 0;
    m::IDFilterIndex = 0;
    m::IDSourceIndex = 0;
    m::ImportDialogLibrary = "TREVAST.OCX";
}

class ImportDialogTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ResetDialogSettings();
    }
    void TearDown() override {
        ResetDialogSettings();
        AppTest::TearDown();
    }
    // The next dialog answered by `answer` from its request, which is kept.
    void Answer(std::function<ui::FileDialogAnswer(const ui::FileDialogRequest&)> answer) {
        boxes().expectFileDialog([this, answer](const ui::FileDialogRequest& request) {
            shown = request;
            return answer(request);
        });
    }
    void Choose(const std::string& file) {
        Answer([file](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, file); });
    }
    std::int32_t Show(bool onError = false) { return m::ImportDialog(onError); }
    std::optional<ui::FileDialogRequest> shown;
};

// What a chosen selection gives back: the whole buffer, the title, the source.
TEST_F(ImportDialogTest, AChosenSelectionFillsTheBufferByteForByte) {
    const std::string three = std::string("C:\\DATA\0A.DXF\0B.DXF\0C.NTF\0", 26);
    const struct {
        const char* what;
        std::string answered, title;
    } cases[] = {
        {"three files in one folder", three, "DATA"},
        {"one file", "/data/Roads.ntf", "Roads.ntf"},
        {"one file, a Windows path", "C:\\DATA\\A.DXF", "A.DXF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Choose(c.answered);
        EXPECT_EQ(Show(), -1);
        EXPECT_EQ(m::IDFileName.size(), m::ImportDialogBufferSize);
        EXPECT_EQ(m::IDFileName, Padded(c.answered));
        EXPECT_EQ(m::IDFileTitle, c.title);
        EXPECT_EQ(m::IDSource, "Default");
    }
}

// The settings reach the dialog as given, and the choices come back into them.
TEST_F(ImportDialogTest, TheSettingsGoInAndTheChoicesComeBack) {
    m::IDDialogTitle = "Import File(s)";
    m::IDFilters = "DXF (*.dxf)|*.dxf|NTF (*.ntf)|*.ntf";
    m::IDFilterIndex = 1;
    m::IDInitDir = "/Data/In";
    m::IDSources = "Default|the default|Survey|the survey|";
    m::IDSourceIndex = 1;
    m::IDFlags = 768 | 0x100000;
    Answer([](const ui::FileDialogRequest& r) {
        ui::FileDialogAnswer a = ui::FileDialogAnswer::choose(r, "/Data/In/a.dxf");
        a.filterIndex = 2;
        a.checks = {true, false};
        return a;
    });
    EXPECT_EQ(Show(), -1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Import File(s)");
    EXPECT_EQ(shown->filter, "DXF (*.dxf)|*.dxf|NTF (*.ntf)|*.ntf|");
    EXPECT_EQ(shown->filterIndex, 1);
    EXPECT_EQ(shown->initialFolder, "/Data/In");
    EXPECT_EQ(shown->comboItems, (std::vector<std::string>{"Default (the default)", "Survey (the survey)"}));
    EXPECT_EQ(shown->comboChoice, 1);
    ASSERT_EQ(shown->checks.size(), 2u);
    EXPECT_FALSE(shown->checks[0].checked);  // Read Only
    EXPECT_TRUE(shown->checks[1].checked);   // Add to Gazetteer
    // The list was not touched: the source selected at the start, without its description.
    EXPECT_EQ(m::IDSource, "Survey");
    EXPECT_EQ(m::IDFilterIndex, 2);
    EXPECT_EQ(m::IDFlags & 1, 1);
    EXPECT_EQ(m::IDFlags & 0x100000, 0);
    EXPECT_EQ(m::IDFlags & 768, 768);
}

// Cancel and failure: raised with OnError (the returned settings as they were), answered
// without it (a cancel's buffers empty).
TEST_F(ImportDialogTest, CancelAndFailureRaiseOrAnswer) {
    const std::string tooLong(m::ImportDialogBufferSize, 'x');
    const struct {
        const char* what;
        bool cancel, onError;
        std::int32_t result, raised;
    } cases[] = {
        {"cancel, raised", true, true, 0, 32755},
        {"cancel, answered", true, false, 0, 0},
        {"a selection too long, raised", false, true, 1, 20476},
        {"a selection too long, answered", false, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m::IDFileName = "earlier";
        m::IDFileTitle = "earlier title";
        m::IDSource = "Survey";
        m::IDFilterIndex = 2;
        if (c.cancel)
            Answer([](const ui::FileDialogRequest&) { return ui::FileDialogAnswer::cancel(); });
        else
            Choose(tooLong);
        std::int32_t result = 99;
        std::int32_t raised = 0;
        try {
            result = Show(c.onError);
        } catch (const vb::VbError& e) {
            raised = e.number();
        }
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(m::IDFilterIndex, 2);
        if (c.raised) {
            EXPECT_EQ(result, 99);
            EXPECT_EQ(m::IDFileName, "earlier");
            EXPECT_EQ(m::IDFileTitle, "earlier title");
            EXPECT_EQ(m::IDSource, "Survey");
        } else {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(m::IDFileName, std::string(m::ImportDialogBufferSize, '\0'));
            EXPECT_EQ(m::IDFileTitle, "");
            EXPECT_EQ(m::IDSource, "");
        }
    }
}

// The dialog is bound at the first call from the library by name; one that is missing, or
// lacks the export, raises to the caller, and the next call binds again.
TEST_F(ImportDialogTest, AMissingLibraryOrExportRaises) {
    const struct {
        std::string library;
        std::int32_t raised;
    } cases[] = {{"NOSUCH.OCX", 53}, {FORMWIDGETS_MODULE_FILE, 453}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        m::ImportDialogLibrary = c.library;
        try {
            Show();
            ADD_FAILURE() << "no error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number(), c.raised);
            EXPECT_NE(e.description().find(c.library), std::string::npos) << e.description();
        }
        EXPECT_EQ(boxes().fileDialogs().size(), 0u);
    }
    m::ImportDialogLibrary = "TREVAST.OCX";
    Choose("/data/a.ntf");
    EXPECT_EQ(Show(), -1);
}

// ---- the Import command and the InBox import, through the real main window ----

class ImportCommandTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        ResetDialogSettings();
        folder = m::HomeDir + "In Box/";
        fs::create_directories(folder);
        m::SetFreeSpaceSource([] { return 1e12; });
    }
    void TearDown() override {
        sj::SJRemove(sj::SJIMPORTFILES);
        im::ImportTotal = 0;
        im::ImportFileList.clear();
        ResetDialogSettings();
        m::AvailableRequests.reset();
        // A batch's save reopens the forms and attribute databases beside the others.
        FORMMGR_MODULE::CloseCustomDatabases();
        ATTRMGR_MODULE::AttribsDB.reset();
        ProgramWindowTest::TearDown();
    }
    std::string File(const std::string& name, const std::string& text = "x") {
        std::ofstream(folder + name, std::ios::binary) << text;
        return folder + name;
    }
    // The selection as the dialog hands back several files.
    std::string Selection(const std::vector<std::string>& names) const {
        std::string text = folder.substr(0, folder.size() - 1);
        for (const std::string& name : names) text += std::string(1, '\0') + name;
        return text + std::string(1, '\0');
    }
    void Choose(const std::string& file) {
        boxes().expectFileDialog([this, file](const ui::FileDialogRequest& r) {
            requests.push_back(r);
            return ui::FileDialogAnswer::choose(r, file);
        });
    }
    std::int32_t Import() {
        std::int32_t result = 7;
        main_->FileImport(result);
        return result;
    }
    // The set-up's job as the scheduler's tick runs it: taken off the table, then run.
    void RunSetUpJob() {
        ASSERT_TRUE(sj::IsJobScheduled(sj::SJDEMANDLOADSETUP));
        sj::SJRemove(sj::SJDEMANDLOADSETUP);
        main_->RunScheduledJob(sj::SJDEMANDLOADSETUP);
    }
    std::vector<ui::FileDialogRequest> requests;
    std::string folder;
};

// A valid selection starts the batch of its files, in the case given, and keeps the folder and
// the format for the next time.
TEST_F(ImportCommandTest, AValidSelectionStartsTheBatch) {
    ReadyToImport();  // a batch of several files saves the document first
    const std::string one = File("Roads.ntf");
    File("b.dxf");
    const std::string bare = folder.substr(0, folder.size() - 1);
    const struct {
        const char* what;
        std::string answered, importFolder, files;
        std::int16_t total;
        const char* filter;
        std::string defaultPath;  // a multiple selection's folder as the dialog gave it
    } cases[] = {
        {"one file", one, folder, "Roads.ntf", 1, "NTF", folder},
        {"a multiple selection", Selection({"b.dxf"}), folder, "b.dxf", 1, "DXF", bare},
        {"two files", Selection({"b.dxf", "Roads.ntf"}), folder, std::string("b.dxf\0Roads.ntf", 15), 2, "DXF",
         bare},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        requests.clear();
        Choose(c.answered);
        EXPECT_EQ(Import(), -1);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].title, "Import File(s)");
        // The gazetteer box starts ticked as [Gazetteer] AddTextOnImport is "1".
        ASSERT_EQ(requests[0].checks.size(), 2u);
        EXPECT_TRUE(requests[0].checks[1].checked);
        EXPECT_EQ(im::ImportFolder, c.importFolder);
        EXPECT_EQ(im::ImportFileList, c.files);
        EXPECT_EQ(im::ImportTotal, c.total);
        EXPECT_EQ(im::ImpSource, "Default");
        EXPECT_TRUE(m::AddTextOnImport);
        EXPECT_TRUE(sj::IsJobScheduled(sj::SJIMPORTFILES));
        EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "DefaultImportPath", ""), c.defaultPath);
        EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "DefaultImportFilter", ""), c.filter);
        sj::SJRemove(sj::SJIMPORTFILES);
        im::ImportTotal = 0;
    }
}

// An invalid selection shows the dialog again (a folder: opening in it, its case kept); Cancel
// and a selection too long end the command with nothing imported.
TEST_F(ImportCommandTest, AnInvalidSelectionAsksAgain) {
    File("a.ntf");
    const std::string bare = folder.substr(0, folder.size() - 1);
    Choose(Selection({"a.ntf", "missing.ntf"}));
    Choose(bare);
    boxes().expectFileDialog([this](const ui::FileDialogRequest& r) {
        requests.push_back(r);
        return ui::FileDialogAnswer::cancel();
    });
    const std::size_t told = boxes().boxes().size();
    EXPECT_EQ(Import(), 0);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].initialFolder, bare);
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJIMPORTFILES));
    EXPECT_EQ(boxes().boxes().size(), told);

    Choose(std::string(m::ImportDialogBufferSize, 'x'));
    answerNextMessage(1, "Too Many files selected. Try again with less");
    EXPECT_EQ(Import(), 0);
    EXPECT_EQ(boxes().boxes().back().style(), 16u);
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJIMPORTFILES));
}

// The IO box settings are the first row of ConfigParameters; an empty table and a Null value
// raise and leave them as they were.
TEST_F(ImportCommandTest, TheIOBoxSettingsComeFromTheFirstRow) {
    auto& config = *DBMGR_MODULE::ConfigDB;
    EXPECT_THROW(IOBOX_MODULE::LoadIOBoxPaths(), vb::VbError);
    config.execute(
        "INSERT INTO ConfigParameters (UnitID, HostControl_Path, HostIn_Path, HostOut_Path, IOBox_Path, Lock_Path, "
        "Import_Path, Export_Path, IOBox_Log) VALUES ('U7', '/host/ctl', '/host/in', '/host/out', '/iobox', "
        "'/iobox/lock', '/iobox/import', '/iobox/export', '/iobox/log.txt')");
    IOBOX_MODULE::LoadIOBoxPaths();
    using namespace IOBOX_MODULE;
    EXPECT_EQ(std::vector<std::string>({UnitID, HostControl_Path, CurrentHostControl_Path, HostIn_Path,
                                        HostOut_Path, IOBox_Path, Lock_Path, Import_Path, Export_Path, IOBox_Log}),
              std::vector<std::string>({"U7", "/host/ctl", "/host/ctl", "/host/in", "/host/out", "/iobox",
                                        "/iobox/lock", "/iobox/import", "/iobox/export", "/iobox/log.txt"}));
    config.execute("UPDATE ConfigParameters SET UnitID = Null, Import_Path = '/elsewhere'");
    EXPECT_THROW(IOBOX_MODULE::LoadIOBoxPaths(), vb::VbError);
    EXPECT_EQ(Import_Path, "/iobox/import");
}

}  // namespace

namespace {

class InBoxTest : public ImportCommandTest {
protected:
    void SetUp() override {
        ImportCommandTest::SetUp();
        DBMGR_MODULE::ConfigDB->execute(
            "INSERT INTO ConfigParameters (UnitID, HostControl_Path, HostIn_Path, HostOut_Path, IOBox_Path, "
            "Lock_Path, Import_Path, Export_Path, IOBox_Log) VALUES ('U1', '', '', '', '', '', '" +
            folder.substr(0, folder.size() - 1) + "', '', '')");
    }
    static void Request(const std::string& name, const std::string& status) {
        DBMGR_MODULE::TrevastDB->execute("INSERT INTO RequestList (Name, Status) VALUES ('" + name + "', '" + status +
                                         "')");
    }
    static std::string Statuses() {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT group_concat(Name || '=' || Status, ',') FROM "
                                          "(SELECT Name, Status FROM RequestList ORDER BY Name);");
    }
};

// Entries of other statuses do not count: with none available the user is told and nothing
// else happens.
TEST_F(InBoxTest, NoAvailableEntryIsTold) {
    Request("A.NTF", "PENDING");
    Request("B.NTF", "IMPORTED");
    answerNextMessage(1, "No available files to import!");
    main_->mnuFileBatchImport_Click();
    EXPECT_EQ(boxes().boxes().back().style(), 4144u);
    EXPECT_FALSE(m::AvailableRequests);
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJIMPORTFILES));
    EXPECT_EQ(im::ImportTotal, 0);
    EXPECT_EQ(Statuses(), "A.NTF=PENDING,B.NTF=IMPORTED");
}

// Two available entries: the one that imports becomes IMPORTED, the broken one FAILED, and
// an entry of another status stays as it was.
TEST_F(InBoxTest, EachAvailableEntryTakesItsOutcome) {
    ReadyToImport();
    File("GOOD.NTF", ntf_testing::NtfText("SHEET1000", 1000, 0, 2));
    File("BROKEN.NTF", "01 this is no transfer\r\n");
    Request("BROKEN.NTF", "AVAILABLE");
    Request("GOOD.NTF", "AVAILABLE");
    Request("LATER.NTF", "PENDING");
    answerNextMessage(1, "Unidentified error! (-1)");
    answerNextMessage(1, "File import finished after 2 files of 2.");
    main_->mnuFileBatchImport_Click();
    EXPECT_NE(boxes().boxes().back().text.find("1 file could not be imported."), std::string::npos);
    EXPECT_EQ(Statuses(), "BROKEN.NTF=FAILED,GOOD.NTF=IMPORTED,LATER.NTF=PENDING");
    EXPECT_EQ(im::ImportLoaded, 1);
    EXPECT_EQ(im::ImportFailed, 1);
    EXPECT_EQ(im::ImportTotal, 0);
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJIMPORTFILES));
    // The batch's save closed the snapshot with the databases; the next run replaces it.
    EXPECT_TRUE(m::AvailableRequests);
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                         "SELECT count(*) FROM Areas WHERE AreaID <> 1 AND loaded <> 0;"),
              "1");
}

// The demand-load set-up: the file imported quietly, its area unloaded again, the outcome
// told; a file imported already is refused and the set-up cannot complete. The flag of the
// running set-up is down afterwards either way.
TEST_F(ImportCommandTest, TheDemandLoadSetUpJob) {
    ReadyToImport();
    const std::string tile = File("Tile.ntf", ntf_testing::NtfText("TILE1", 1000, 0, 2));
    const std::string areas = "SELECT count(*) FROM Areas WHERE AreaID <> 1 AND loaded <> 0;";
    const std::int32_t current = AREAS_MODULE::GetCurrentArea();
    EXPECT_TRUE(m::DemandLoadSetup(tile, "Default", false, true));
    answerNextMessage(1, "Demand Load Setup is now complete.");
    RunSetUpJob();
    EXPECT_EQ(boxes().boxes().back().style(), 64u);
    EXPECT_TRUE(m::DemandLoadOK);
    EXPECT_EQ(m::aCmdFlag, -1);
    EXPECT_FALSE(m::DemandLoadRunning);
    // The mapping files number the layers the import left, one line each after the headers.
    const std::string layerCount = docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT count(*) FROM Layers;");
    std::ifstream fcodes(m::HomeDir + "fcodes.map", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(fcodes)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::to_string(std::count(written.begin(), written.end(), '\n') - 2), layerCount);
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, areas), "0");
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), current);

    // Imported as usual first, the file's area name is taken.
    EXPECT_EQ(im::ImportFile(tile, false, true), 0);
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, areas), "1");
    m::DemandLoadSetup(tile, "Default", false, true);
    answerNextMessage(1, "Demand Load Setup cannot use a file that has already been used for import.");
    answerNextMessage(1, "(-39)");  // the engine's result, which this Errors table does not name
    answerNextMessage(1, "Demand Load Setup could not be completed.");
    RunSetUpJob();
    EXPECT_EQ(boxes().boxes().back().style(), 48u);
    EXPECT_FALSE(m::DemandLoadOK);
    EXPECT_EQ(m::aCmdFlag, 0);
    EXPECT_FALSE(m::DemandLoadRunning);
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, areas), "1");
}

// File > Demand Load Setup: the open-file dialog over the modules' formats; Cancel ends it
// quietly, a chosen file is prepared and its job scheduled.
TEST_F(ImportCommandTest, TheDemandLoadSetUpCommand) {
    IOBOX_MODULE::ImportFilterList = "CLIFF files (*.cli)|*.cli|NTF files (*.ntf)|*.ntf";
    INIFILE_MODULE::SetINIFileString("General", "DefaultImportPath", folder);
    boxes().expectFileDialog([this](const ui::FileDialogRequest& r) {
        requests.push_back(r);
        return ui::FileDialogAnswer::cancel();
    });
    m::DemandLoadRunning = true;
    main_->mnuFileDemandLoadSetup_Click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Select File For Demand Load Setup");
    EXPECT_EQ(requests[0].filter, "NTF files (*.ntf)|*.ntf|");
    EXPECT_EQ(requests[0].initialFolder, folder);
    EXPECT_FALSE(m::DemandLoadRunning);
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJDEMANDLOADSETUP));

    const std::string tile = File("Tile.ntf");
    Choose(tile);
    main_->mnuFileDemandLoadSetup_Click();
    EXPECT_TRUE(sj::IsJobScheduled(sj::SJDEMANDLOADSETUP));
    EXPECT_EQ(im::ImportFolder + im::ImportFileList, tile);
    EXPECT_EQ(im::ImpSource, "Default");
    EXPECT_FALSE(m::ImportReadOnly);
    EXPECT_TRUE(m::AddTextOnImport);
    sj::SJRemove(sj::SJDEMANDLOADSETUP);
    IOBOX_MODULE::ImportFilterList.clear();
}

}  // namespace
