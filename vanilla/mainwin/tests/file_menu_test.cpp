// The File menu on the real window over a working copy of the sample: the names Save As takes
// and refuses, New, Open and the recent documents with the read-only box, the project
// manager's entries through a DocSink stand-in, and the entries that act in one step.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/interaction.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/cliff/frmExportList.h"
#include "vanilla/cliff/frmRequestList.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/frmSDRLogExport.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/frmConfigGaz.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmCurrentArea.h"

namespace {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
namespace ui = platform::ui;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

constexpr int kCancel = 2, kYes = 6, kNo = 7;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileMenu : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        makeUnitsLibraryOnce();
        com::CoInitialize(nullptr);
        ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
        frmTrevast::OpensAtLoad = true;
        // The capture mode: the viewing mode would make every document read-only.
        m::OpMode = 3;
    }
    void TearDown() override {
        host_testing::UnloadAll({"DocSink"});
        if (window_) mainwin_testing::UnloadWindow(*window_);
        window_.reset();
        frmTrevast::OpensAtLoad = false;
        frmTrevast::FixedDocument = false;
        m::OpMode = 0;
        m::OpenDocumentReadOnly = false;
        DocDbTest::TearDown();
        com::CoUninitialize();
    }
    // The window over a working copy of the sample, opened as the user's last document (no
    // fixed document, so the recent documents are offered).
    frmTrevast& Open(bool fixed = false) {
        sample = mainwin_testing::MakeSampleDocument(0);
        if (!fixed) {
            INIFILE_MODULE::SetINIFileString("General", "DocumentName", "");
            INIFILE_MODULE::SetINIFileString("MRU", "File0", sample);
        }
        // A new document connects the registered data sources: none here.
        std::ofstream(m::HomeDir + "DSENROL.INI") << "";
        INIFILE_MODULE::SetINIFileString("Connections", "Registry", m::HomeDir + "DSENROL.INI");
        // The reopening clears the state folder: the sample carries no version of its own.
        if (!fixed) AnswerVersion();
        window_ = std::make_unique<frmTrevast>(forms::ThisModule());
        window_->Show(forms::ShowMode::Modeless);
        EXPECT_TRUE(m::MapDocument);
        return *window_;
    }
    frmTrevast& W() { return *window_; }
    void AnswerVersion() { boxes().expect(kYes, "was created by a different version of OrbelGIS"); }
    static com::Late Document() { return com::Late(m::MapDocument); }
    static std::string EngineFileName() { return vb::CStr(Document().get("FileName")); }
    void Click(const char* entry) { W().MenuEntry(entry).click(); }
    // The next file dialog answered with that file (Cancel for none); its request kept.
    void Choose(std::string file, bool readOnlyTicked = false) {
        boxes().expectFileDialog([this, file, readOnlyTicked](const ui::FileDialogRequest& request) {
            asked.push_back(request);
            if (file.empty()) return ui::FileDialogAnswer::cancel();
            ui::FileDialogAnswer answer = ui::FileDialogAnswer::choose(request, file);
            if (!answer.checks.empty()) answer.checks[0] = readOnlyTicked;
            return answer;
        });
    }
    static bool IsDocument(const std::string& path) {
        std::int32_t version = -1;
        return m::IsDocumentFile(path, version);
    }

    std::string sample;
    std::vector<ui::FileDialogRequest> asked;
    std::unique_ptr<frmTrevast> window_;
};

// What the user types into the save-as dialog and where the document goes: one "." in the
// file's own name is kept, none gets ".qdf", two are cut; dots in folders never move the
// target; the wrong extension, the state folder and the document's own name are refused or
// do nothing; a missing folder ends the command.
TEST_F(FileMenu, SaveAsTakesTheNameAndFolderChosenOrRefusesThem) {
    Open();
    const std::string home = m::HomeDir;
    for (const char* folder : {"Maps", "v1.2", "v1.2/old.maps"}) fs::create_directories(home + folder);
    std::ofstream(home + "Maps/notes.txt") << "the user's";
    const struct Row {
        const char* what;
        std::vector<std::string> typed;  // each dialog's answer, "" cancels
        std::vector<std::pair<int, std::string>> boxes;
        const char* saved;  // the document's new path from the home, nullptr when it stays
    } rows[] = {
        {"a plain name", {"Maps/First.qdf"}, {}, "Maps/First.qdf"},
        {"no extension", {"Maps/second"}, {}, "Maps/second.qdf"},
        {"two extensions cut", {"Maps/map.old.qdf"}, {}, "Maps/map.qdf"},
        {"a dotted folder kept", {"v1.2/area.qdf"}, {}, "v1.2/area.qdf"},
        {"a dotted folder, no extension", {"v1.2/plain"}, {}, "v1.2/plain.qdf"},
        {"a dotted folder, two extensions", {"v1.2/old.maps/a.b.qdf"}, {}, "v1.2/old.maps/a.qdf"},
        {"another extension, asked again", {"Maps/list.txt", ""}, {{1, "Illegal file extension."}}, nullptr},
        {"another extension of a file there",
         {"Maps/notes.txt", "Maps/third.qdf"},
         {{kYes, "notes.txt already exists. Do you want to replace it?"},
          {1, "Illegal file extension."},
          {1, "NOTES.TXT already exists, try another name please"}},
         "Maps/third.qdf"},
        {"the state folder",
         {"TVXSTATE/mine.qdf", ""},
         {{1, "cannot be saved to the current state directory!"}},
         nullptr},
        {"the state folder under a cut name",
         {"TVXSTATE/mine.v2.qdf", ""},
         {{1, "cannot be saved to the current state directory!"}},
         nullptr},
        {"a folder that is not there", {"Missing/map.qdf"},
         {{1, "because directory '" + home + "Missing' is Read-Only."}}, nullptr},
        {"cancelled", {""}, {}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = m::DocumentFilePath;
        for (const std::string& typed : row.typed) Choose(typed.empty() ? typed : home + typed);
        for (const auto& [answer, text] : row.boxes) boxes().expect(answer, text);
        Click("mnuFileSaveas");
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().pendingFileDialogs(), 0u);
        if (!row.saved) {
            EXPECT_EQ(m::DocumentFilePath, before);
            continue;
        }
        const std::string path = home + row.saved;
        EXPECT_TRUE(IsDocument(path)) << path;
        EXPECT_EQ(m::DocumentFilePath, path);
        EXPECT_EQ(EngineFileName(), path);
        EXPECT_EQ(INIFILE_MODULE::GetINIFileString("MRU", "File0", ""), path);
        EXPECT_EQ(W().MRUPath(0), path);
        EXPECT_EQ(W().Caption(), vb::App().Title());
    }
    // Every dialog as the command prepares it.
    ASSERT_FALSE(asked.empty());
    for (const ui::FileDialogRequest& request : asked) {
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.title, "Save Document As");
        EXPECT_EQ(request.initialFile, "*.qdf");
        EXPECT_EQ(request.flags, 6u);
    }
    // The files the refusals named are as they were, and the user's other files too.
    EXPECT_FALSE(fs::exists(home + "Maps/list.txt"));
    EXPECT_FALSE(fs::exists(home + "Missing"));
    EXPECT_EQ(ReadFile(home + "Maps/notes.txt"), "the user's");
}

// Save As onto the document's own name saves nothing and asks nothing; Save on the untitled
// document runs Save As, on any other saves.
TEST_F(FileMenu, SaveAsOntoItselfDoesNothingAndSaveOnTheUntitledDocumentAsksForAName) {
    Open();
    INIFILE_MODULE::SetINIFileString("General", "DefaultExportPath", m::HomeDir + "Maps");
    const auto written = fs::last_write_time(sample);
    const std::size_t shown = boxes().boxes().size();
    Choose(sample.substr(0, sample.size() - 10) + "SAMPLE.DOC");
    Click("mnuFileSaveas");
    EXPECT_EQ(boxes().boxes().size(), shown);
    EXPECT_EQ(fs::last_write_time(sample), written);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initialFolder, m::HomeDir + "Maps") << "[General] DefaultExportPath";

    // Save of a named document: no dialog, the file written.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Click("mnuFileSave");
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_NE(fs::last_write_time(sample), written);

    // New makes the untitled document; its Save asks for a name and saves it there.
    Click("mnuFileNew");
    const std::string untitled = m::StatePath + "untitled.qdf";
    EXPECT_EQ(m::DocumentFilePath, untitled);
    EXPECT_TRUE(IsDocument(untitled));
    EXPECT_TRUE(W().mnuFile().Enabled()) << "the menus back on";
    fs::create_directories(m::HomeDir + "Maps");
    Choose(m::HomeDir + "Maps/named.qdf");
    Click("mnuFileSave");
    EXPECT_EQ(m::DocumentFilePath, m::HomeDir + "Maps/named.qdf");
    EXPECT_TRUE(IsDocument(m::DocumentFilePath));
}

// New, Open and the recent documents: a close the user calls off keeps the document; a
// file that is no document or no longer there is told; the read-only box sets and clears
// the user's read-only mode, which a recent document leaves as it is.
TEST_F(FileMenu, NewOpenAndTheRecentDocuments) {
    Open();
    const std::string home = m::HomeDir;
    // A second document, made by Save As, so that both stand in the recent documents.
    fs::create_directories(home + "Maps");
    const std::string second = home + "Maps/second.qdf";
    Choose(second);
    Click("mnuFileSaveas");
    ASSERT_EQ(m::DocumentFilePath, second);
    ASSERT_EQ(W().MRUPath(1), sample);

    // The close asks, and Cancel keeps the document and the menus.
    INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "0");
    boxes().expect(kCancel, "Do you wish to save your changes?");
    Click("mnuFileNew");
    EXPECT_EQ(m::DocumentFilePath, second);
    EXPECT_TRUE(W().mnuFile().Enabled());
    INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "-1");

    // Open with the read-only box ticked, then without it.
    INIFILE_MODULE::SetINIFileString("General", "DefaultImportPath", home + "work");
    Choose(sample, true);
    AnswerVersion();
    Click("mnuFileOpen");
    EXPECT_EQ(vb::LCase(EngineFileName()), vb::LCase(sample));
    EXPECT_TRUE(m::DocumentReadOnly);
    EXPECT_NE(m::ReadOnlyReasons() & m::ReadOnlyReasonConfig, 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_FALSE(asked.back().save);
    EXPECT_EQ(asked.back().title, "Open Document");
    EXPECT_EQ(asked.back().initialFolder, home + "work") << "[General] DefaultImportPath";
    EXPECT_EQ(asked.back().flags, 4098u);
    EXPECT_FALSE(asked.back().checks.empty()) << "the read-only box offered";

    // The recent document leaves the mode as it is.
    std::int16_t entry = -1;
    for (std::int16_t i = 1; i < W().MRUListSize; ++i)
        if (W().MRUPath(i) == second) entry = i;
    ASSERT_GT(entry, 0);
    AnswerVersion();
    W().mnuFileMRU_Click(entry);
    EXPECT_EQ(m::DocumentFilePath, second);
    EXPECT_TRUE(m::DocumentReadOnly) << "kept from the last Open";

    Choose(sample, false);
    AnswerVersion();
    Click("mnuFileOpen");
    EXPECT_EQ(vb::LCase(EngineFileName()), vb::LCase(sample));
    EXPECT_FALSE(m::DocumentReadOnly) << "an unticked box clears it";

    // Entry 0 is the open document: nothing.
    const std::size_t shown = boxes().boxes().size();
    W().mnuFileMRU_Click(0);
    EXPECT_EQ(boxes().boxes().size(), shown);

    // Files that are no document, a recent one no longer there.
    std::ofstream(home + "Maps/letter.qdf") << "the user's";
    const struct Bad {
        const char* what;
        std::string path;
        bool recent;
        std::string told;
    } bad[] = {
        {"a file that is no document", home + "Maps/letter.qdf", false, home + "Maps/letter.qdf is not a valid"},
        {"a recent file that is no document", home + "Maps/letter.qdf", true, "letter.qdf is not a valid"},
        {"a recent file no longer there", home + "Maps/gone.qdf", true, "File not found"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        boxes().expect(1, b.told);
        if (b.recent) {
            W().AddToMRU(b.path);
            W().AddToMRU(m::DocumentFilePath);
            W().mnuFileMRU_Click(1);
        } else {
            Choose(b.path);
            Click("mnuFileOpen");
        }
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
        EXPECT_EQ(vb::LCase(EngineFileName()), vb::LCase(sample)) << "the document stays open";
    }
    EXPECT_EQ(ReadFile(home + "Maps/letter.qdf"), "the user's");

    // An opening the user stops (the version question declined) unloads the window without
    // a second word.
    Choose(sample);
    boxes().expect(kNo, "was created by a different version of OrbelGIS");
    Click("mnuFileOpen");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(m::MapDocument);
    EXPECT_FALSE(W().loaded());
}

// Open takes a document under the name chosen, whatever dots its folders have and whatever
// case its name has.
TEST_F(FileMenu, OpenTakesADocumentInADottedFolderUnderItsOwnName) {
    Open();
    const std::string home = m::HomeDir;
    for (const char* name : {"v1.2/area.qdf", "Old.Maps/Plan.QDF"}) {
        SCOPED_TRACE(name);
        const std::string path = home + name;
        fs::create_directories(fs::path(path).parent_path());
        Choose(path);
        Click("mnuFileSaveas");
        ASSERT_EQ(m::DocumentFilePath, path);
        Choose(sample);
        AnswerVersion();
        Click("mnuFileOpen");
        ASSERT_EQ(EngineFileName(), sample);
        Choose(path);
        AnswerVersion();
        Click("mnuFileOpen");
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(EngineFileName(), path);
        EXPECT_EQ(m::DocumentFilePath, path);
        EXPECT_EQ(W().MRUPath(0), path);
    }
}

// A new document that cannot be made (no standard databases to start from) is told, and the
// window goes.
TEST_F(FileMenu, ANewDocumentThatCannotBeMadeIsToldAndTheWindowUnloads) {
    Open();
    fs::remove(m::TrevastDir + "TREVAST.MDB");
    boxes().expect(1, "TREVAST.MDB");
    boxes().expect(1, "Failure initialising standard databases");
    boxes().expect(1, "Unable to create new document");
    Click("mnuFileNew");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
    EXPECT_NE(boxes().boxes().back().text.find(m::StatePath + "untitled.qdf"), std::string::npos);
    EXPECT_FALSE(W().loaded());
    EXPECT_FALSE(m::MapDocument);
}

// A fixed document's New hands the opening an empty name: the configured document comes back,
// never the untitled one.
TEST_F(FileMenu, NewWithAFixedDocumentNamesNoDocument) {
    Open(true);
    ASSERT_TRUE(frmTrevast::FixedDocument);
    Click("mnuFileNew");
    EXPECT_TRUE(m::MapDocument);
    EXPECT_EQ(vb::LCase(EngineFileName()), vb::LCase(sample));
    EXPECT_FALSE(fs::exists(m::StatePath + "untitled.qdf"));
}

// The project manager's entries: without DocSink they do nothing and Save As asks for its own
// name; with it, its dialog and name, a name of another project refused.
TEST_F(FileMenu, TheProjectManagersEntriesGoThroughDocSink) {
    Open();
    const std::size_t shown = boxes().boxes().size();
    for (const char* entry : {"mnuFileQuilManage", "mnuFileQuilExport", "mnuFileQuilSaveAs"}) Click(entry);
    EXPECT_EQ(boxes().boxes().size(), shown);
    Choose("");
    Click("mnuFileSaveas");
    EXPECT_EQ(asked.size(), 1u) << "the own dialog, DocSink absent";

    com::Ptr<host_testing::FakeExtension> sink = host_testing::LoadFake("DocSink");
    fs::create_directories(m::HomeDir + "Projects");
    const std::string project = m::HomeDir + "Projects/one.qdf";
    sink->result = Variant::from_utf8(project);
    Click("mnuFileQuilManage");
    Click("mnuFileQuilExport");
    Click("mnuFileSaveas");
    EXPECT_EQ(asked.size(), 1u) << "no dialog of the program's own";
    EXPECT_EQ(m::DocumentFilePath, project);
    EXPECT_TRUE(IsDocument(project));
    std::vector<std::string> fired;
    for (const std::string& call : sink->calls)
        if (call.rfind("Fire PM_", 0) == 0) fired.push_back(call);
    EXPECT_EQ(fired, (std::vector<std::string>{"Fire PM_OpenProjects", "Fire PM_ExportProjects", "Fire PM_Realworld",
                                               "Fire PM_SaveAsDialog", "Fire PM_GetSaveName"}));

    // Another project's name is refused; the document's own saves it.
    const std::string other = m::HomeDir + "Projects/two.qdf";
    std::ofstream(other) << "another project";
    sink->result = Variant::from_utf8(other);
    boxes().expect(1, "Another project has already been saved under this name. Cannot overwrite!");
    Click("mnuFileQuilSaveAs");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(m::DocumentFilePath, project);
    EXPECT_EQ(ReadFile(other), "another project");
    // A DocSink that takes the dialog itself (anything but 0) ends the command.
    sink->fireAnswer = 1;
    sink->result = Variant::from_utf8(m::HomeDir + "Projects/three.qdf");
    Click("mnuFileQuilSaveAs");
    EXPECT_EQ(m::DocumentFilePath, project);
}

// Import tells the GPS extension to stop first; Import Folder runs the same import without
// that word. A cancelled import dialog ends both silently.
TEST_F(FileMenu, ImportStopsTheGpsFirstAndImportFolderDoesNot) {
    Open();
    com::Ptr<host_testing::FakeExtension> gps = host_testing::LoadFake("Gps");
    m::GPSEnabled = true;
    const std::size_t shown = boxes().boxes().size();
    for (const char* entry : {"mnuFileImport", "mnuFileImportDirectory"}) {
        SCOPED_TRACE(entry);
        gps->calls.clear();
        Choose("");
        Click(entry);
        EXPECT_EQ(boxes().pendingFileDialogs(), 0u) << "the import dialog asked";
        bool told = false;
        for (const std::string& call : gps->calls) told = told || call.find("DISABLEGPS") != std::string::npos;
        EXPECT_EQ(told, std::string(entry) == "mnuFileImport");
    }
    EXPECT_EQ(boxes().boxes().size(), shown);
    m::GPSEnabled = false;
    host_testing::UnloadAll({"Gps"});
}

// Read-Only and Current Area act in the main window alone.
TEST_F(FileMenu, AFloatingViewsReadOnlyAndCurrentAreaDoNothing) {
    Open();
    frmTrevast view(forms::ThisModule());
    view.Load();
    INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "-1");
    ASSERT_TRUE(view.IsFloatingView());
    const bool readOnly = m::DocumentReadOnly;
    view.MenuEntry("mnuFileReadonly").click();
    view.MenuEntry("mnuFileCurrentArea").click();
    EXPECT_EQ(m::DocumentReadOnly, readOnly);
    EXPECT_FALSE(forms::ThisModule().instance<frmCurrentArea>().loaded());
    W().MenuEntry("mnuFileReadonly").click();
    EXPECT_NE(m::DocumentReadOnly, readOnly) << "the main window's switches it";
    // Exit, though, closes the main window from any window.
    view.MenuEntry("mnuFileExit").click();
    EXPECT_FALSE(W().loaded());
    EXPECT_FALSE(view.loaded());
    EXPECT_FALSE(m::MapDocument);
}

// The folder a Save As name is checked in: a root keeps its separator, a drive's gets one.
TEST(SaveAsFolder, IsTheNamesFolderWithADrivesRootWhole) {
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"C:\\map.qdf", "C:\\"},
        {"C:/map.qdf", "C:\\"},
        {"C:\\maps\\map.qdf", "C:\\maps"},
        {"/home/user/v1.2/map.qdf", "/home/user/v1.2"},
        {"/map.qdf", "/"},
        {"map.qdf", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(frmTrevast::SaveAsFolder(c.name), c.folder) << c.name;
}

// The IO box program of the databases folder, by its name or without ".exe"; told when
// neither starts.
TEST_F(FileMenu, LaunchIOBoxStartsTheProgramOfTheDatabasesFolder) {
    Open();
    const std::string started = m::HomeDir + "started";
    const struct Row {
        const char* what;
        const char* program;  // made in the databases folder; nullptr none
        bool runnable;
        bool starts;
    } rows[] = {
        {"iobox.exe", "iobox.exe", true, true},
        {"iobox", "iobox", true, true},
        {"not runnable", "iobox.exe", false, false},
        {"none", nullptr, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const char* name : {"iobox.exe", "iobox"}) fs::remove(m::TrevastDir + name);
        fs::remove(started);
        if (row.program) {
            const std::string program = m::TrevastDir + row.program;
            std::ofstream(program) << "#!/bin/sh\necho \"$0\" > '" << started << "'\n";
            fs::permissions(program, row.runnable ? fs::perms::owner_all : fs::perms::owner_read);
        }
        if (!row.starts) boxes().expect(1, "Error occurred while starting IOBox.");
        Click("mnuFileLaunchIOBox");
        EXPECT_EQ(boxes().pending(), 0u);
        if (!row.starts) continue;
        for (int i = 0; i < 200 && ReadFile(started).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ReadFile(started), m::TrevastDir + row.program + "\n");
    }
}

// The one-step entries: the dialogs above the window (the IO box lists with their entries),
// the gazetteer's build page, the printer set-up, Save Layers doing nothing.
TEST_F(FileMenu, TheOneStepEntriesShowTheirDialogs) {
    Open();
    DBMGR_MODULE::TrevastDB->execute("INSERT INTO RequestList (Name, Status) VALUES ('sheet2.ntf', 'PENDING')");
    DBMGR_MODULE::TrevastDB->execute("INSERT INTO RequestList (Name, Status) VALUES ('sheet1.ntf', 'AVAILABLE')");
    DBMGR_MODULE::TrevastDB->execute("INSERT INTO ExportList (Name, Status) VALUES ('north.cli', 'PENDING')");
    IOBOX_MODULE::CloseIOBoxTables();
    IOBOX_MODULE::OpenIOBoxTables();

    Click("mnuFileEditRequestList");
    frmRequestList& requests = forms::ThisModule().instance<frmRequestList>();
    ASSERT_TRUE(requests.Visible());
    ASSERT_EQ(requests.lstRequests().ListCount(), 2);
    EXPECT_EQ(requests.lstRequests().List(0), "sheet1.ntf AVAILABLE");
    EXPECT_EQ(requests.lstRequests().List(1), "sheet2.ntf PENDING");
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(requests.widget()),
                                                 "file_request_list"));
    requests.cmdOK().setValue(true);
    EXPECT_FALSE(requests.loaded());

    Click("mnuFileIoboxExport");
    frmExportList& exports = forms::ThisModule().instance<frmExportList>();
    ASSERT_TRUE(exports.Visible());
    ASSERT_EQ(exports.lstExports().ListCount(), 1);
    EXPECT_EQ(exports.lstExports().List(0), "north.cli PENDING");
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(exports.widget()),
                                                 "file_export_list"));
    exports.cmdOK().setValue(true);

    // The save dialog comes first; the window shows the file chosen.
    Choose("/survey/day1.sdr");
    Click("mnuFileExportStationLog");
    frmSDRLogExport& log = forms::ThisModule().instance<frmSDRLogExport>();
    ASSERT_TRUE(log.Visible());
    EXPECT_EQ(log.Caption(), "Export SDR Log File");
    EXPECT_EQ(log.FileName().Caption(), "/survey/day1.sdr");
    forms::doEvents();
    EXPECT_TRUE(
        platform::testing::matchesGolden(platform::testing::grabFromWidget(log.widget()), "file_sdr_log_export"));
    log.cmdCancel().setValue(true);
    EXPECT_FALSE(log.loaded());

    Click("mnuFileBuildGazetteer");
    frmConfigGaz& gazetteer = forms::ThisModule().instance<frmConfigGaz>();
    EXPECT_TRUE(gazetteer.Visible());
    EXPECT_TRUE(gazetteer.panPage()(1).Visible()) << "the build page";
    gazetteer.Unload();

    // The printer set-up: Cancel says nothing.
    boxes().expectPrinterDialog(ui::PrinterDialogAnswer::cancel());
    Click("mnuFilePrintsetup");
    EXPECT_EQ(boxes().pendingPrinterDialogs(), 0u);
    EXPECT_EQ(boxes().printerDialogs().size(), 1u);

    const std::size_t shown = boxes().boxes().size();
    Click("mnuFileSaveLayers");
    EXPECT_EQ(boxes().boxes().size(), shown);
}

}  // namespace
