// The gazetteer set-up over small real databases: the file dialogs are answered by the
// scripted prompter, the gazetteer extension is a scripted object in the extension manager
// and the main window a form that records the build it is handed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/testing/testing.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/frmConfigGaz.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace ui = platform::ui;
using namespace std::string_literals;

// The gazetteer extension: records the members called on it.
class ScriptedGazetteer final
    : public com::ObjectBase<ScriptedGazetteer, com::DispatchImpl<ScriptedGazetteer, com::IDispatch>> {
public:
    // Names in the order of the calls. The test keeps its own pointer to the object and reads this
    // directly.
    std::vector<std::string> calls;
    static com::InterfaceMap interface_map() {
        // Static, because the returned map refers to this array after the function has returned.
        static const com::InterfaceEntry map[] = {com::own<ScriptedGazetteer, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        // The members are found by name, as a late-bound caller does. Each handler gets the object
        // as a bare pointer, notes its own name and reports success, so a call to either shows up
        // in `calls`.
        static const Member members[] = {
            {"Refresh", DISPID_AUTO, INVOKE_FUNC, {},
             [](void* s, const Call&) {
                 static_cast<ScriptedGazetteer*>(s)->calls.push_back("Refresh");
                 return S_OK;
             }},
            {"ConnectToDB", DISPID_AUTO, INVOKE_FUNC, {},
             [](void* s, const Call&) {
                 static_cast<ScriptedGazetteer*>(s)->calls.push_back("ConnectToDB");
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// The main window's stand-in: what a BUILD_GAZETTEER finds handed over when it comes.
struct frmBuildRecorder : forms::Form {
    explicit frmBuildRecorder(forms::Module& m) : Form("frmBuildRecorder", m) {}
    std::vector<std::string> builds;

protected:
    // Runs on every change of the signal text, including the clearing at its own end; the test for
    // an empty word stops that second run from recording anything.
    void Signal_Change() override {
        namespace m = TREVAST_MODULE;
        const std::string word = Signal().Text();
        if (word.empty()) return;
        // The hand-over variables are read at the moment the signal arrives, so a dialog that set
        // them only afterwards would be caught. The count is cast to int to be written as "3" and
        // not with decimals.
        builds.push_back(word + "|" + m::GazBuildPath + "|" + m::GazBuildFiles + "|" +
                         std::to_string(static_cast<int>(m::GazBuildFileCount)));
        Signal().setText("");
    }
};

// One table to be created. Attributes of 0 make an ordinary table; the System and Hidden flags
// make ones the dialog must leave out of its list.
struct GazTable {
    std::string name;
    std::int32_t attributes = 0;
    std::vector<std::pair<std::string, dao::FieldType>> fields;
};

// Creates the database under the test's home and returns its full path. The fields keep the order
// given, which matters because the dialog's proposals depend on it. The file is closed before the
// return, so the dialog is the one to open it.
std::string MakeGazFile(const std::string& file, const std::vector<GazTable>& tables) {
    const std::string path = (platform::testing::testHome() / file).string();
    auto db = dao::Engine::instance().create(path);
    for (const GazTable& t : tables) {
        dao::TableDef def(t.name);
        for (const auto& [name, type] : t.fields) def.add_field(name, type);
        def.attributes = t.attributes;
        db->tables().append(def);
    }
    db->close();
    return path;
}

using T = dao::FieldType;

// Works on the dialog's shared instance and takes its results from the controls, the ini file and
// the module variables for a build. File dialogs and messages are answered from queues, so a test
// queues an answer first and then presses the button.
class ConfigGazTest : public vanilla_testing::AppTest {
protected:
    void TearDown() override {
        // The extension manager and the build variables outlive the test, so the scripted
        // gazetteer is detached with an empty pointer and the variables are cleared; otherwise the
        // next test would start with them.
        ShellExtensionManager().Attach(frmConfigGaz::kExtensionName, {});
        AppTest::TearDown();
        namespace m = TREVAST_MODULE;
        m::GazBuildPath.clear();
        m::GazBuildFiles.clear();
        m::GazBuildFileCount = 0;
    }
    frmConfigGaz& form() { return forms::ThisModule().instance<frmConfigGaz>(); }
    static std::string ini(const char* section, const char* key) {
        // The default tells a key that was never written from one stored as an empty text.
        return INIFILE_MODULE::GetINIFileString(section, key, "<none>");
    }
    // The next file dialog is answered with the selection (a cancel when empty).
    void chooseFile(const std::string& selection, std::string* title = nullptr) {
        // The dialog opens only after this method has returned, so the selection is captured by
        // value. `title` is a plain pointer: the string behind it must live until the dialog has
        // been answered.
        boxes().expectFileDialog([selection, title](const ui::FileDialogRequest& r) {
            if (title) *title = r.title;
            return selection.empty() ? ui::FileDialogAnswer::cancel() : ui::FileDialogAnswer::choose(r, selection);
        });
    }
    std::vector<std::string> tablesListed() {
        std::vector<std::string> names;
        for (std::int16_t i = 0; i < form().cboTable().ListCount(); ++i) names.push_back(form().cboTable().List(i));
        return names;
    }
    // The three field lists share one control array: 0 is the text field, 1 the X field and 2 the
    // Y field.
    std::string field(std::int16_t i) { return form().cboFieldName()(i).Text(); }
    // Chooses by name, as a user would from the list. A name that is not in the list leaves the
    // selection as it is.
    void selectField(std::int16_t list, const std::string& name) {
        forms::ComboBox& combo = form().cboFieldName()(list);
        for (std::int16_t i = 0; i < combo.ListCount(); ++i)
            if (combo.List(i) == name) combo.setListIndex(i);
    }
};

// The proposals, the type checks and the listing over one small database each.
TEST_F(ConfigGazTest, EdgeCasesOverSmallDatabases) {
    // Disabled: a field is missing, so the buttons stay grey. Passes: the settings are checked and
    // written. Fails: the check shows `message` and nothing is written.
    enum class Apply { Disabled, Passes, Fails };
    const std::string notNumericX =
        "The field specified as containing the X co-ordinate of the text feature is not a numeric field.";
    // The proposals are the first text field and the first two Double fields. With Name, E as
    // Long, A and B as Double they are Name, A and B: the Long is passed over, yet it is accepted
    // as X when chosen by hand. Single and Currency are refused even then. With only one Double
    // the Y field stays empty and Apply is disabled.
    struct Case {
        const char* what;
        std::vector<GazTable> tables;  // none: made through New
        std::vector<std::string> listed;
        std::string text, x, y;  // proposed; "" none
        std::string chooseX;     // chosen before Apply when given
        Apply apply;
        std::string message;
    } cases[] = {
        {"no text field", {{"Places", 0, {{"E", T::Double}, {"N", T::Double}, {"Code", T::Long}}}}, {"Places"},
         "", "E", "N", "", Apply::Disabled, ""},
        {"one double field", {{"Places", 0, {{"Name", T::Text}, {"E", T::Double}, {"N", T::Long}}}}, {"Places"},
         "Name", "E", "", "", Apply::Disabled, ""},
        {"long as X", {{"Places", 0, {{"Name", T::Text}, {"E", T::Long}, {"A", T::Double}, {"B", T::Double}}}},
         {"Places"}, "Name", "A", "B", "E", Apply::Passes, ""},
        {"single as X", {{"Places", 0, {{"Name", T::Text}, {"E", T::Single}, {"A", T::Double}, {"B", T::Double}}}},
         {"Places"}, "Name", "A", "B", "E", Apply::Fails, notNumericX},
        {"currency as X", {{"Places", 0, {{"Name", T::Text}, {"E", T::Currency}, {"A", T::Double}, {"B", T::Double}}}},
         {"Places"}, "Name", "A", "B", "E", Apply::Fails, notNumericX},
        {"system tables", {{"MSysThings", dao::TableDef::System, {{"Name", T::Text}}},
                           {"Hidden", dao::TableDef::Hidden, {{"Name", T::Text}}},
                           {"Towns", 0, {{"Town", T::Text}, {"X", T::Double}, {"Y", T::Double}}},
                           {"Roads", 0, {{"Road", T::Text}}}},
         {"Towns", "Roads"}, "Town", "X", "Y", "", Apply::Passes, ""},
        {"new database", {}, {"Gazetteer"}, "Text", "X", "Y", "", Apply::Passes, ""},
    };
    // Numbers the files, so each case works on a database of its own.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(TREVAST_MODULE::MainIniPath);
        // A case without tables goes through New: its file does not exist yet and the dialog has
        // to create it.
        const bool made = !c.tables.empty();
        const std::string path = made ? MakeGazFile("gaz" + std::to_string(++n) + ".mdb", c.tables)
                                      : (platform::testing::testHome() / "new.mdb").string();
        std::string title;
        // Queued before the press, since the file dialog opens within it; the title it was asked
        // with is checked after.
        chooseFile(path, &title);
        form().Signal().setText("CONFIG");
        (made ? form().cmdBrowse() : form().cmdNew()).setValue(true);
        EXPECT_EQ(title, made ? "Select Database" : "Create New Database");
        EXPECT_EQ(form().txtDatabase().Text(), path);
        EXPECT_EQ(tablesListed(), c.listed);
        // The first listed table is selected without the user's doing, which is what loads the
        // fields below.
        EXPECT_EQ(form().cboTable().ListIndex(), 0);
        EXPECT_TRUE(form().FieldsLoaded());
        EXPECT_EQ(field(0), c.text);
        EXPECT_EQ(field(1), c.x);
        EXPECT_EQ(field(2), c.y);
        // Only after the proposals have been checked, as this replaces the proposed X field.
        if (!c.chooseX.empty()) selectField(1, c.chooseX);
        EXPECT_EQ(form().cmdApply().Enabled(), c.apply != Apply::Disabled);
        EXPECT_EQ(form().cmdApplyClose().Enabled(), c.apply != Apply::Disabled);
        if (c.apply == Apply::Fails) answerNextMessage(1, c.message);
        if (c.apply != Apply::Disabled) {
            // Called directly rather than through the button, to see the result of the check as
            // well as its effects.
            EXPECT_EQ(form().ApplySettings(), c.apply == Apply::Passes);
        }
        if (c.apply == Apply::Fails) {
            EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Stop);
        }
        if (c.apply == Apply::Passes) {
            EXPECT_EQ(ini("Gazetteer", "Database"), path);
            // The first of the list, since nothing else was selected: "Towns" in the case with
            // system tables.
            EXPECT_EQ(ini("Gazetteer", "Table"), c.listed.front());
            EXPECT_EQ(ini("Gazetteer", "TextFieldName"), c.text);
            EXPECT_EQ(ini("Gazetteer", "XFieldName"), c.chooseX.empty() ? c.x : c.chooseX);
            EXPECT_EQ(ini("Gazetteer", "YFieldName"), c.y);
        } else {
            // A refused or disabled Apply leaves no trace in the ini file, not even the database's
            // path.
            EXPECT_EQ(ini("Gazetteer", "Database"), "<none>");
        }
        // The next round's signal then loads the dialog afresh, with nothing left in its boxes.
        form().Unload();
    }
    // The database New made: one table of three fields in order, no index, the collating
    // order given.
    auto db = dao::Engine::instance().open((platform::testing::testHome() / "new.mdb").string());
    // ASSERTs here and on the number of fields, because the lines after them index into both.
    ASSERT_EQ(db->tables().count(), 1);
    const dao::TableDef table = db->tables().at(0);
    EXPECT_EQ(table.name, "Gazetteer");
    ASSERT_EQ(table.fields.size(), 3u);
    EXPECT_EQ(table.fields[0].name, "Text");
    EXPECT_EQ(table.fields[0].type, T::Text);
    EXPECT_EQ(table.fields[0].size, 255);
    EXPECT_EQ(table.fields[1].name, "X");
    EXPECT_EQ(table.fields[1].type, T::Double);
    EXPECT_EQ(table.fields[2].name, "Y");
    EXPECT_EQ(table.fields[2].type, T::Double);
    EXPECT_TRUE(table.indexes.empty());
    db->close();
}

// A database that cannot be opened as the dialog starts leaves the fields unloaded: Apply
// then writes the five boxes as they stand, unchecked, once none is empty.
TEST_F(ConfigGazTest, FieldsNeverLoadedApplyWritesTheBoxesUnchecked) {
    namespace ini = INIFILE_MODULE;
    // Never created, so opening it fails as the dialog loads.
    const std::string missing = (platform::testing::testHome() / "gone.mdb").string();
    ini::SetINIFileString("Gazetteer", "Database", missing);
    ini::SetINIFileString("Gazetteer", "Table", "Places Table");
    ini::SetINIFileString("Gazetteer", "TextFieldName", "Place Name");
    ini::SetINIFileString("Gazetteer", "XFieldName", "East");
    ini::SetINIFileString("Gazetteer", "YFieldName", "");
    form().Load();
    EXPECT_FALSE(form().FieldsLoaded());
    // The stored names are shown although the database could not be opened.
    EXPECT_EQ(form().lblDatabase().Caption(), missing);
    EXPECT_EQ(field(0), "Place Name");
    EXPECT_EQ(field(1), "East");
    EXPECT_FALSE(form().cmdApply().Enabled());  // the Y field is empty
    // The settings are read on loading, so the dialog has to go before the changed Y field can be
    // seen.
    form().Unload();

    ini::SetINIFileString("Gazetteer", "YFieldName", "North");
    form().Load();
    EXPECT_TRUE(form().cmdApply().Enabled());
    // With the ini file gone, what is found after Apply can only have come from the boxes.
    std::filesystem::remove(TREVAST_MODULE::MainIniPath);
    form().cmdApply().setValue(true);
    // The file is read back by a script instead of the module that wrote it; an empty result means
    // every assertion held. The names with a space in them must come back whole and without
    // quotes.
    EXPECT_EQ(vanilla_testing::configparserCheck(TREVAST_MODULE::MainIniPath,
                                                 "g = ini['Gazetteer']\n"
                                                 "assert g['Database'] == " + ("'" + missing + "'") + "\n"
                                                 "assert g['Table'] == 'Places Table'\n"
                                                 "assert g['TextFieldName'] == 'Place Name'\n"
                                                 "assert g['XFieldName'] == 'East'\n"
                                                 "assert g['YFieldName'] == 'North'\n"),
              "");
    // No check ran, so no message came up although the database is missing.
    EXPECT_TRUE(boxes().boxes().empty());
}

// Stored settings are selected again once the table's fields are loaded, and a loaded
// gazetteer extension is told to connect again.
TEST_F(ConfigGazTest, LoadSettingsSelectsTheStoredFieldsAndRefreshesTheExtension) {
    namespace ini = INIFILE_MODULE;
    // The proposals here would be A, E and N. The stored settings differ from them in all three
    // lists, so finding Name, N and H shows that the stored names win.
    const std::string path =
        MakeGazFile("g.mdb", {{"Places", 0, {{"A", T::Text}, {"Name", T::Text}, {"E", T::Double}, {"N", T::Double},
                                             {"H", T::Double}}}});
    ini::SetINIFileString("Gazetteer", "Database", path);
    ini::SetINIFileString("Gazetteer", "Table", "Places");
    ini::SetINIFileString("Gazetteer", "TextFieldName", "Name");
    ini::SetINIFileString("Gazetteer", "XFieldName", "N");
    ini::SetINIFileString("Gazetteer", "YFieldName", "H");
    com::Ptr<ScriptedGazetteer> gazetteer = com::make_object<ScriptedGazetteer>();
    // The manager gets a reference of its own, and `gazetteer` stays with the test so that the
    // calls can be read afterwards.
    ShellExtensionManager().Attach(frmConfigGaz::kExtensionName, com::Ptr<com::IDispatch>::retain_raw(gazetteer.get()));
    form().Load();
    EXPECT_TRUE(form().FieldsLoaded());
    // All five fields are offered for the text, not just the two of type Text.
    EXPECT_EQ(form().cboFieldName()(0).ListCount(), 5);
    EXPECT_EQ(field(0), "Name");
    EXPECT_EQ(field(1), "N");
    EXPECT_EQ(field(2), "H");
    // Loading calls Refresh exactly once and never ConnectToDB.
    EXPECT_EQ(gazetteer->calls, (std::vector<std::string>{"Refresh"}));
}

// A changed path no longer fits the tables and fields listed for the old one, so they go at the
// first edit and come back only through Browse.
TEST_F(ConfigGazTest, TypingEmptiesTheListsUntilADatabaseIsChosen) {
    const std::string path = MakeGazFile("g.mdb", {{"Places", 0, {{"Name", T::Text}, {"E", T::Double}, {"N", T::Double}}}});
    chooseFile(path);
    form().cmdBrowse().setValue(true);
    // Makes sure Apply was enabled to begin with, so that finding it disabled below is the effect
    // of the typing.
    ASSERT_TRUE(form().cmdApply().Enabled());
    form().txtDatabase().setText(path + "x");
    EXPECT_EQ(form().cboTable().ListCount(), 0);
    for (std::int16_t i = 0; i < 3; ++i) EXPECT_EQ(form().cboFieldName()(i).ListCount(), 0);
    EXPECT_FALSE(form().cmdApply().Enabled());
    EXPECT_FALSE(form().cmdApplyClose().Enabled());
    chooseFile("");  // a cancel changes nothing
    form().cmdBrowse().setValue(true);
    EXPECT_EQ(form().txtDatabase().Text(), path + "x");
    EXPECT_FALSE(form().cmdApply().Enabled());
    // The same file as at first: choosing it again fills the lists anew.
    chooseFile(path);
    form().cmdBrowse().setValue(true);
    EXPECT_TRUE(form().cmdApply().Enabled());
}

// Files the dialog cannot use end in their messages and change nothing on disk.
TEST_F(ConfigGazTest, DatabasesThatCannotBeUsed) {
    const std::string missing = (platform::testing::testHome() / "missing.mdb").string();
    const std::string notADatabase = (platform::testing::testHome() / "notes.mdb").string();
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the dialog tries the file.
    std::ofstream(notADatabase) << "not a database\n";

    chooseFile(missing);
    answerNextMessage(1, "OrbelGIS could not access the specified database.");
    form().cmdBrowse().setValue(true);
    // A file that is not there gets an Information box, one that is there but cannot be opened an
    // Exclamation box.
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Information);
    EXPECT_EQ(form().cboTable().ListCount(), 0);

    chooseFile(notADatabase);
    answerNextMessage(1, "An error has occured while attempting to open database '" + notADatabase + "': \\n'");
    form().cmdBrowse().setValue(true);
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);

    // New over a file that is there keeps the file and lists what it holds.
    const std::string existing = MakeGazFile("old.mdb", {{"Kept", 0, {{"Name", T::Text}}}});
    chooseFile(existing);
    answerNextMessage(1, "An error has occurred in CreateGazDatabase: ");
    form().cmdNew().setValue(true);
    EXPECT_EQ(tablesListed(), (std::vector<std::string>{"Kept"}));

    // The database gone between choosing and applying: the check cannot open it.
    const std::string path = MakeGazFile("g.mdb", {{"Places", 0, {{"Name", T::Text}, {"E", T::Double}, {"N", T::Double}}}});
    chooseFile(path);
    form().cmdBrowse().setValue(true);
    // The fields were loaded while the file was there, so Apply is still enabled; the check opens
    // the database again and fails on it.
    std::filesystem::remove(path);
    answerNextMessage(1, "OrbelGIS cannot open database '" + path + "'. Please select an alternative Gazetteer database.");
    form().cmdApply().setValue(true);
    EXPECT_EQ(ini("Gazetteer", "Database"), "<none>");
    // Every queued answer has been used, so each message expected above did come up.
    EXPECT_TRUE(boxes().queued().empty());
}

// One, three and too many files chosen for a build.
TEST_F(ConfigGazTest, ChoosingBuildFiles) {
    // Several files come as the folder followed by the bare names, parted by zero characters. The
    // s suffix keeps the whole text; a plain C string would end at the first zero.
    const std::string three = "/data/ntf.2024\0a.ntf\0b.ntf\0c.ntf"s;
    // The folder, a zero and one very long name: 14 + 1 + 32767 = 32782 characters.
    const std::string tooMany = "/data/ntf.2024"s + std::string(1, '\0') + std::string(32767, 'n');
    // One file is listed by its full path without quotes, and its folder is that path less the
    // name. Several are listed as the folder and then each name in quotes. The dot in the folder's
    // name must not be mistaken for an extension.
    struct Case {
        const char* what;
        std::string selection;
        std::string fileList, folder;
        double count;
        bool tooMany;
    } cases[] = {
        {"one", "/data/ntf.2024/a.ntf", "/data/ntf.2024/a.ntf", "/data/ntf.2024", 1, false},
        {"three", three, "/data/ntf.2024 \"a.ntf\" \"b.ntf\" \"c.ntf\"", "/data/ntf.2024", 3, false},
        {"cancel", "", "", "", 0, false},
        {"too many", tooMany, "", "", 0, true},
    };
    INIFILE_MODULE::SetINIFileString("General", "DefaultFilePath", "/data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form().Signal().setText("BUILD");
        chooseFile(c.selection);
        if (c.tooMany)
            answerNextMessage(1, "Too many files selected. Try selecting in smaller batches, or processing the entire "
                                 "directory.");
        form().cmdBrowse2().setValue(true);
        // The latest request, as the requests of earlier rounds are kept too.
        const ui::FileDialogRequest& r = boxes().fileDialogs().back();
        EXPECT_EQ(r.title, "Select File For Gazetteer Build");
        EXPECT_EQ(r.flags, 0x80200u);
        EXPECT_EQ(r.filter, "NTF Files|*.ntf");
        EXPECT_EQ(r.initialFolder, "/data");
        EXPECT_EQ(r.initialFile, "");
        EXPECT_EQ(form().FileListText(), c.fileList);
        EXPECT_EQ(form().lblFilename().Caption(), c.fileList);
        EXPECT_EQ(form().BuildFolder(), c.folder);
        EXPECT_EQ(form().lblNoFiles().Caption(), c.count == 0 ? "0" : std::to_string(static_cast<int>(c.count)));
        // Build depends on the file list alone, so a cancel and a selection that is too large both
        // leave it disabled.
        EXPECT_EQ(form().cmdBuild().Enabled(), !c.fileList.empty());
        if (c.tooMany) {
            EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Information);
        }
        // The cancel follows the round with three files and expects an empty list, so each round
        // needs a dialog just loaded.
        form().Unload();
    }
}

// Build hands the folder, the file list (or the wildcard text for the whole folder) and
// the count to the main window, then the dialog goes.
TEST_F(ConfigGazTest, BuildHandsTheFilesToTheMainWindow) {
    const std::filesystem::path folder = platform::testing::testHome() / "ntf.2024";
    std::filesystem::create_directories(folder);
    // Three of the four files count for the wildcard, as b.NTF matches in spite of its capitals
    // and d.txt does not.
    for (const char* name : {"a.ntf", "b.NTF", "c.ntf", "d.txt"}) std::ofstream(folder / name) << "x";
    frmBuildRecorder main(forms::ThisModule());
    // The dialog sends its signal to whatever form this points to, so the recorder has to be in
    // place before the first Build.
    TREVAST_MODULE::CurrentMainForm = &main;

    form().Signal().setText("BUILD");
    chooseFile(folder.string() + "\0a.ntf\0c.ntf"s);
    // A click on the file name label opens the file dialog just as the browse button does.
    form().lblFilename().Click.raise(-1);
    form().cmdBuild().setValue(true);
    EXPECT_FALSE(form().loaded());

    form().Signal().setText("BUILD");
    chooseFile((folder / "a.ntf").string());
    form().cmdBrowse2().setValue(true);
    // Building all replaces the one chosen file by the whole folder: the count goes from 1 to 3
    // and the list handed over becomes the wildcard text.
    form().chkBuildAll().setValue(1);
    EXPECT_EQ(form().lblNoFiles().Caption(), "3");
    form().cmdBuild().setValue(true);
    EXPECT_FALSE(form().loaded());

    // One entry for each Build: signal word, folder, files and count.
    EXPECT_EQ(main.builds, (std::vector<std::string>{
                               "BUILD_GAZETTEER|" + folder.string() + "|" + folder.string() + " \"a.ntf\" \"c.ntf\"|2",
                               "BUILD_GAZETTEER|" + folder.string() + "|*.ntf|3"}));
    main.Unload();
}

// The signal words, Configure and the ways back to the build page.
TEST_F(ConfigGazTest, PagesConfigureAndTheWaysBack) {
    const std::string path = MakeGazFile("g.mdb", {{"Places", 0, {{"Name", T::Text}, {"E", T::Double}, {"N", T::Double}}}});
    frmConfigGaz& f = form();
    f.Signal().setText("BUILD");
    // Page 0 holds the settings and page 1 the build.
    EXPECT_EQ(f.CurrentPage(), 1);
    EXPECT_TRUE(f.panPage()(1).Visible());
    EXPECT_FALSE(f.panPage()(0).Visible());
    EXPECT_EQ(f.Signal().Text(), "");
    f.Signal().setText("build");  // words compare exactly
    EXPECT_EQ(f.CurrentPage(), 1);
    f.Signal().setText("CONFIG");
    EXPECT_EQ(f.CurrentPage(), 0);
    EXPECT_TRUE(f.panPage()(0).Visible());
    EXPECT_FALSE(f.panPage()(1).Visible());
    f.Signal().setText("BUILD");

    // Going to the settings from the build page is remembered, and it decides what closing does:
    // back to the build page in this case, unloading in the others.
    f.cmdGazConfig().setValue(true);
    EXPECT_TRUE(f.OpenedFromBuildPage());
    EXPECT_EQ(f.CurrentPage(), 0);
    // The form takes the inner size of the page it shows.
    EXPECT_DOUBLE_EQ(f.ScaleHeight(), f.panPage()(0).Height());
    EXPECT_DOUBLE_EQ(f.ScaleWidth(), f.panPage()(0).Width());
    // Closing returns to the build page and clears the memory, so the dialog stays loaded.
    f.closeFromControlMenu();
    EXPECT_TRUE(f.loaded());
    EXPECT_EQ(f.CurrentPage(), 1);
    EXPECT_FALSE(f.OpenedFromBuildPage());

    f.cmdGazConfig().setValue(true);
    chooseFile(path);
    f.cmdBrowse().setValue(true);
    // Applying and closing takes the same way back, but writes the settings first.
    f.cmdApplyClose().setValue(true);
    EXPECT_TRUE(f.loaded());
    EXPECT_EQ(f.CurrentPage(), 1);
    EXPECT_FALSE(f.OpenedFromBuildPage());
    EXPECT_EQ(f.lblDatabase().Caption(), path);  // the settings were read again

    // Reached by the signal and not from the build page, so the same button now unloads the
    // dialog.
    f.Signal().setText("CONFIG");
    f.cmdApplyClose().setValue(true);
    EXPECT_FALSE(f.loaded());
    // The signal loads the dialog again. On the build page itself there is nothing to go back to,
    // so closing unloads it.
    form().Signal().setText("BUILD");
    form().closeFromControlMenu();
    EXPECT_FALSE(form().loaded());
}

}  // namespace
