// The GPS, Options and Help menus on the real window and document databases, the GPS and
// Options extensions the recording fakes: the words each entry sends and when, the GPS
// input file's name, the time line, the help files and the free-resources window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/dao/dao.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/ui/prompter.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/frmResourcesFree.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace m = TREVAST_MODULE;

// Works by swapping the real GPS extension for a recording fake: a menu click runs the window's
// own code, whatever it asks of the extension lands in gps->calls, and the tests read that back
// through Words().
class GpsHelpMenus : public mainwin_testing::MainWindowTest {
protected:
    // The document is opened before the fake is loaded and GPS is switched on. HelpRequests is
    // static, so it outlives a window and is emptied here as well as in TearDown.
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        gps = host_testing::LoadFake("Gps");
        m::GPSEnabled = true;
        frmTrevast::HelpRequests.clear();
    }
    // Lets go of the fixture's own reference before unloading the extensions. "Options" is
    // unloaded here too, because some tests attach one under that name and leave it in place. The
    // forms database is closed before the base class takes the rest down.
    void TearDown() override {
        gps = {};
        host_testing::UnloadAll({"Gps", "Options"});
        m::GPSEnabled = false;
        frmTrevast::HelpRequests.clear();
        FORMMGR_MODULE::CloseCustomDatabases();
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    void Click(const char* entry) { W().MenuEntry(entry).click(); }
    // The words the GPS extension was given since the last look.
    std::vector<std::string> Words() {
        // Keeps what follows the nine characters of "Activate ", so "Activate NMEA" gives "NMEA".
        // A bare "Activate" or a property call does not match and is dropped. The list is cleared
        // afterwards, so a second look with no click in between comes back empty.
        std::vector<std::string> words;
        for (const std::string& call : gps->calls)
            if (call.rfind("Activate ", 0) == 0) words.push_back(call.substr(9));
        gps->calls.clear();
        return words;
    }
    // The next file dialog answered with the file (Cancel for none), its request kept.
    void Choose(const std::string& file) {
        // The answer is queued, so this must be called before the click that opens the dialog. The
        // file name is captured by value because the handler runs after Choose has returned.
        boxes().expectFileDialog([this, file](const ui::FileDialogRequest& request) {
            asked.push_back(request);
            return file.empty() ? ui::FileDialogAnswer::cancel() : ui::FileDialogAnswer::choose(request, file);
        });
    }
    com::Ptr<host_testing::FakeExtension> gps;
    std::vector<ui::FileDialogRequest> asked;
};

TEST_F(GpsHelpMenus, EachGpsEntrySendsItsWordOnlyWhileGpsIsEnabled) {
    const struct {
        const char* entry;
        const char* word;
    } cases[] = {{"mnuGPSCalibrate", "CALIBRATE"}, {"mnuGPSCommTest", "COMMTEST"}, {"mnuGPSCreate", "CREATE"},
                 {"mnuGPSFind", "FIND"},           {"mnuGPSIgnorWarn", "WARNINGS"}, {"mnuGPSInput", "NMEA"},
                 {"mnuGPSMarker", "MARKER"},       {"mnuGPSOptions", "SHOW"},       {"mnuGPSTransform", "TRANSFORM"}};
    // Comparing the whole list, not searching it, also catches a click that sends its word twice
    // or sends a second one.
    for (const auto& c : cases) {
        Click(c.entry);
        EXPECT_EQ(Words(), std::vector<std::string>{c.word}) << c.entry;
    }
    // Sky Plot only switches its mark.
    Click("mnuGPSSkyPlot");
    EXPECT_TRUE(W().MenuEntry("mnuGPSSkyPlot").Checked());
    Click("mnuGPSSkyPlot");
    EXPECT_FALSE(W().MenuEntry("mnuGPSSkyPlot").Checked());
    EXPECT_TRUE(Words().empty());
    // With GPS off nothing goes out, no dialog opens and no mark moves.
    m::GPSEnabled = false;
    for (const auto& c : cases) Click(c.entry);
    // These three are listed apart because they do not simply send a fixed word: one moves a mark,
    // one opens a dialog first and one looks in the database first.
    for (const char* entry : {"mnuGPSSkyPlot", "mnuGPSSave", "mnuGPSTimeLine"}) Click(entry);
    EXPECT_TRUE(Words().empty());
    // The second click above left the mark off, so a click that still worked with GPS disabled
    // would show here as a checked entry.
    EXPECT_FALSE(W().MenuEntry("mnuGPSSkyPlot").Checked());
    EXPECT_FALSE(W().MenuEntry("mnuGPSSave").Checked());
    EXPECT_TRUE(boxes().fileDialogs().empty());
}

// The name chosen, completed as the document's Save As completes its own: only the file's
// own dots count, so a folder with a dot keeps the script where the user put it.
TEST_F(GpsHelpMenus, TheGpsInputNameIsCompletedCheckedAndSent) {
    const std::string home = m::HomeDir;
    const std::string dotted = home + "survey.2026/";
    fs::create_directories(dotted);
    // The name is cut at the first dot after the last slash and then given ".gps": "track.1.gps"
    // becomes "track.gps". A name already ending in .gps in either case is sent as typed, so
    // "TRACK.GPS" keeps its capitals. "track.txt" is refused, not cut and completed.
    const struct {
        std::string chosen;
        std::string sent;     // the path after "OPENSCRIPT;"; "" refused
        const char* refusal;  // part of the message of a refused name
    } cases[] = {
        {home + "track", home + "track.gps", nullptr},
        {home + "track.gps", home + "track.gps", nullptr},
        {home + "TRACK.GPS", home + "TRACK.GPS", nullptr},
        {home + "track.1.gps", home + "track.gps", nullptr},
        {dotted + "track", dotted + "track.gps", nullptr},
        {dotted + "track.1.gps", dotted + "track.gps", nullptr},
        {home + "track.txt", "", "Illegal file extension."},
        {dotted + "track.txt", "", "Illegal file extension."},
        {m::StatePath + "track.gps", "", "current state directory"},
        // Cut to track.gps, still in the state folder, which the next opening clears.
        {m::StatePath + "track.1.gps", "", "current state directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Emptied for each case so that the counts of one below speak of this case's clicks alone.
        asked.clear();
        Choose(c.chosen);
        // Queued before the click, since the message comes up while the click is still running.
        if (c.refusal) boxes().expect(1, c.refusal);
        Click("mnuGPSSave");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "Save GPS Input As");
        EXPECT_EQ(asked[0].initialFile, "*.gps");
        EXPECT_TRUE(asked[0].save);
        // Nothing left pending means the refusal, where one was expected, really was shown.
        EXPECT_EQ(boxes().pending(), 0u);
        if (!c.refusal) {
            EXPECT_EQ(Words(), std::vector<std::string>{"OPENSCRIPT;" + c.sent});
            EXPECT_TRUE(W().MenuEntry("mnuGPSSave").Checked());
            // The second click closes the script without a dialog.
            Click("mnuGPSSave");
            // The earlier Words() call emptied the record, so this list holds just what the second
            // click sent.
            EXPECT_EQ(Words(), std::vector<std::string>{"CLOSESCRIPT"});
        } else {
            EXPECT_TRUE(Words().empty());
        }
        // True on both paths: an accepted name was closed again by the second click, a refused one
        // never set the mark. The next case depends on it, because a click on a marked entry
        // closes the script instead of asking for a name.
        EXPECT_FALSE(W().MenuEntry("mnuGPSSave").Checked());
        EXPECT_EQ(asked.size(), 1u);
    }
}

TEST_F(GpsHelpMenus, ACancelledGpsInputDialogChangesNothing) {
    // An extension another dialog left is not given to the GPS name.
    W().com().setDefaultExt("qdf");
    Choose("");
    Click("mnuGPSSave");
    EXPECT_TRUE(Words().empty());
    EXPECT_FALSE(W().MenuEntry("mnuGPSSave").Checked());
    // Given without an extension on purpose, so that a leftover "qdf" would show in the result.
    // The cancelled dialog left the mark off, which is why this click asks again instead of
    // closing a script.
    Choose(m::HomeDir + "walk");
    Click("mnuGPSSave");
    EXPECT_EQ(Words(), std::vector<std::string>{"OPENSCRIPT;" + m::HomeDir + "walk.gps"});
}

// Clicks the same entry twice, first with GPSActions empty and then with one row in it, so the row
// is the one thing that can account for the different outcome.
TEST_F(GpsHelpMenus, TheTimeLineNeedsAFeatureInGpsActions) {
    const std::string path = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
    // Clears away a database already at this path, so that GPSActions starts with no rows but
    // those the test inserts.
    fs::remove(path);
    ATTRMGR_MODULE::AttribsDB = dao::Engine::instance().create(path);
    dao::TableDef actions("GPSActions");
    actions.add_field("AreaID", dao::FieldType::Long);
    actions.add_field("FeatureID", dao::FieldType::Long);
    ATTRMGR_MODULE::AttribsDB->tables().append(actions);
    boxes().expect(1, "There have been no features created to display in the Timeline.");
    Click("mnuGPSTimeLine");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Information);
    EXPECT_TRUE(Words().empty());
    // The test creates no feature with these ids; a row in the table is enough for the word to go
    // out.
    ATTRMGR_MODULE::AttribsDB->execute("INSERT INTO GPSActions (AreaID, FeatureID) VALUES (2, 7)");
    Click("mnuGPSTimeLine");
    EXPECT_EQ(Words(), std::vector<std::string>{"TIMELINE"});
}

// The Options extension's Activate answers "out of memory" while it is asked without a page,
// as the host's own activation asks; with a page it records the page.
class ShortOfMemoryOptions final
    : public com::ObjectBase<ShortOfMemoryOptions, com::DispatchImpl<ShortOfMemoryOptions, com::IDispatch>> {
public:
    // Pages in the order asked for. An activation without a page adds nothing here, so an entry
    // proves that a call with a page came through.
    std::vector<std::string> pages;
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<ShortOfMemoryOptions, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        // Declared optional so that a call without an argument can reach the handler, which is
        // where the failure is produced.
        static constexpr ParamDesc activate[] = {{"message", VT_VARIANT, PARAM_OPTIONAL}};
        // The host hands over its application object before it activates an extension. The put is
        // accepted and the value ignored, so that the activation gets as far as Activate.
        static constexpr ParamDesc objectValue[] = {{"value", VT_DISPATCH}};
        static const Member members[] = {
            {"Activate", DISPID_AUTO, INVOKE_FUNC, activate,
             [](void* s, const Call& c) {
                 // Must come before argument 0 is read, as a call without a page has none.
                 if (c.missing(0)) return E_OUTOFMEMORY;
                 static_cast<ShortOfMemoryOptions*>(s)->pages.push_back(host_testing::ArgText(c.arg(0)));
                 return S_OK;
             }},
            {"ShellApplicationObject", DISPID_AUTO, INVOKE_PROPERTYPUT, objectValue,
             [](void*, const Call&) { return S_OK; }},
        };
        // Built once, on the first call. The arrays it is made from are static as well, so they
        // last as long as the table does.
        static const MemberTable table(members);
        return table;
    }
};

TEST_F(GpsHelpMenus, EachOptionsEntryOpensItsPage) {
    const struct {
        const char* entry;
        const char* page;
    } cases[] = {{"mnuOptionsColour", "COLOUR"},       {"mnuOptionsComm", "COMM"},
                 {"mnuOptionsConfiguration", "CONFIG"}, {"mnuOptionsCopyLast", "CLAST"},
                 {"mnuOptionsDateRange", "DATERANGE"},  {"mnuOptionsExport", "EXP"},
                 {"mnuOptionsGCSetup", "GRID"},         {"mnuOptionsGeneral", "GENERAL"},
                 {"mnuOptionsSelections", "SEL"},       {"mnuOptionsTapStack", "TAPSTACK"},
                 {"mnuOptionsUnits", "UNI"}};
    const com::Ptr<host_testing::FakeExtension> options = host_testing::LoadFake("Options");
    for (const auto& c : cases) {
        options->calls.clear();
        Click(c.entry);
        // Compares the raw calls, not just the words, so a page entry that also activated the
        // extension or handed over the application again would fail.
        EXPECT_EQ(options->calls, std::vector<std::string>{std::string("Activate ") + c.page}) << c.entry;
    }
    // Autosave activates the extension first (handing it the application), then opens its page.
    options->calls.clear();
    Click("mnuOptionsAutosave");
    // An assertion that ends the test, because the next lines index the first three calls.
    ASSERT_EQ(options->calls.size(), 3u);
    // Matches the start alone, leaving open what the fake records after the property's name.
    EXPECT_EQ(options->calls[0].rfind("ShellApplicationObject", 0), 0u);
    EXPECT_EQ(options->calls[1], "Activate");
    EXPECT_EQ(options->calls[2], "Activate AUTOSAVE");
    // Without the extension the pages are silent; Autosave's activation, which loads with
    // messages allowed, says it could not load it (nothing ran short).
    host_testing::UnloadAll({"Options"});
    // Counted before both clicks. The message is expected only after the General click, and the
    // total may grow by one, so General must have stayed silent and Autosave must have spoken
    // once.
    const std::size_t shown = boxes().boxes().size();
    Click("mnuOptionsGeneral");
    boxes().expect(1, "Shell module Options could not be loaded.");
    Click("mnuOptionsAutosave");
    EXPECT_EQ(boxes().boxes().size(), shown + 1);
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(GpsHelpMenus, AutosaveTellsTheResourcesMessageAndStillOpensThePage) {
    const com::Ptr<ShortOfMemoryOptions> options = com::make_object<ShortOfMemoryOptions>();
    // The extension manager gets a reference of its own, while the local pointer keeps the object
    // at hand for reading its pages after the click.
    ShellExtensionManager().Attach("Options", com::Ptr<com::IDispatch>::retain_raw(options.get()));
    boxes().expect(1, "There are not enough resources to run Options Setup.");
    Click("mnuOptionsAutosave");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
    // A single page shows both halves: the activation without a page failed and was not recorded,
    // and the request for the page still followed it.
    EXPECT_EQ(options->pages, std::vector<std::string>{"AUTOSAVE"});
}

TEST_F(GpsHelpMenus, SetAttributesNeedsAnAttributeForm) {
    const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "FORMS.MDB");
    dao::TableDef formNames("FormNames");
    formNames.add_field("FormName", dao::FieldType::Text, 64).add_field("TableName", dao::FieldType::Text, 64);
    db->tables().append(formNames);
    // Closed here so that InitFormsDatabase opens the finished file itself and sets FormsDB, the
    // handle used from then on.
    db->close();
    FORMMGR_MODULE::InitFormsDatabase();
    ASSERT_TRUE(FORMMGR_MODULE::FormsDB);
    // Searches the forms already loaded instead of asking for an instance, so that the check does
    // not itself bring the form in. A form that is loaded but hidden counts as not there.
    const auto setAttrLoaded = [] {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (loaded.Item(i).Name() == "frmSetAttr") return loaded.Item(i).Visible();
        return false;
    };
    boxes().expect(1, "No attributes forms defined");
    Click("mnuOptionsSetattributes");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Information);
    EXPECT_FALSE(setAttrLoaded());
    // One listed form is enough; the test makes no Hydrants table to go with it.
    FORMMGR_MODULE::FormsDB->execute("INSERT INTO FormNames (FormName, TableName) VALUES ('Hydrant', 'Hydrants')");
    Click("mnuOptionsSetattributes");
    EXPECT_TRUE(setAttrLoaded());
}

TEST_F(GpsHelpMenus, HelpEntriesFindTheirFilesInTheDatabasesFolder) {
    // The first two entries share a file, so the command is what tells their requests apart.
    const struct {
        const char* entry;
        const char* file;
        std::int32_t command;
    } cases[] = {{"mnuHelpContents", "ORBELGIS.HLP", 3},
                 {"mnuHelpSearch", "ORBELGIS.HLP", 261},
                 {"mnuHelpLaser", "LASER.HLP", 3},
                 {"mnuGPSHelp", "GPS.HLP", 3}};
    // GPS help is there whatever the GPS state.
    m::GPSEnabled = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string path = m::TrevastDir + c.file;
        // Needed within the loop as well: the Contents case leaves ORBELGIS.HLP behind, and the
        // Search case has to start without it.
        fs::remove(path);
        boxes().expect(1, "Unable to load the Help file '" + path + "', because it cannot be found.");
        Click(c.entry);
        EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Stop);
        EXPECT_TRUE(frmTrevast::HelpRequests.empty());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the click.
        std::ofstream(path) << "help";
        // The message appears even though the file is found; the request is recorded all the same,
        // and that record is what the lines below check.
        boxes().expect(1, "Help is not available in this version.");
        Click(c.entry);
        ASSERT_EQ(frmTrevast::HelpRequests.size(), 1u);
        EXPECT_EQ(frmTrevast::HelpRequests[0].path, path);
        EXPECT_EQ(frmTrevast::HelpRequests[0].command, c.command);
        // Without this the next case would find the old request when it checks that a missing file
        // records none.
        frmTrevast::HelpRequests.clear();
        EXPECT_EQ(boxes().pending(), 0u);
    }
}

TEST_F(GpsHelpMenus, FreeResourcesRefreshesAndShowsTheMonitor) {
    Click("mnuHelpFreeResources");
    frmResourcesFree& monitor = forms::ThisModule().instance<frmResourcesFree>();
    EXPECT_TRUE(monitor.Visible());
    EXPECT_FALSE(monitor.lblTotalMemory().Caption().empty()) << "the figures were read";
    // Unloaded by hand so the monitor does not stay open after the test.
    monitor.Unload();
}

}  // namespace
