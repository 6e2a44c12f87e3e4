// The start-up options dialog (its answers, Browse through the DocSink extension and through
// the file dialog, the new document's name) and the state folder's services, on a state
// folder that also holds the user's own files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/forms/app.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmStartupOptions.h"

namespace {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
using com::Variant;
using platform::ui::FileDialogAnswer;
using platform::ui::FileDialogRequest;

// What a DocSink extension hands back after its own browsing: a collection of texts.
class OptionsTestCollection final
    : public com::ObjectBase<OptionsTestCollection, com::DispatchImpl<OptionsTestCollection, com::IDispatch>> {
public:
    // CollectionOf fills this; the order matters, because clients fetch the entries by position.
    std::vector<std::string> items;

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<OptionsTestCollection, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc count[] = {{"result", VT_I4, PARAM_RETVAL}};
        // The index is declared as a VARIANT, so a caller may pass any type that CLng can convert.
        static constexpr ParamDesc item[] = {{"index", VT_VARIANT, 0}, {"result", VT_VARIANT, PARAM_RETVAL}};
        static const Member members[] = {
            {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, count,
             [](void* s, const Call& c) {
                 c.return_i4(static_cast<std::int32_t>(static_cast<OptionsTestCollection*>(s)->items.size()));
                 return S_OK;
             }},
            {"Item", DISPID_AUTO, INVOKE_FUNC, item,
             [](void* s, const Call& c) {
                 const auto& items = static_cast<OptionsTestCollection*>(s)->items;
                 const std::int32_t index = platform::vb::CLng(c.arg(0));
                 // Positions start at 1, unlike those of a plain vector: for a path followed by
                 // "True", Item(1) is the path and Item(2) is "True", while 0 and 3 return the
                 // failure code.
                 if (index < 1 || index > static_cast<std::int32_t>(items.size())) return make_hresult(0x800A0009u);
                 const Variant value = Variant::from_utf8(items[static_cast<std::size_t>(index - 1)]);
                 // VariantCopy duplicates the text, so the result stays valid after the local
                 // `value` is destroyed.
                 return VariantCopy(c.result, &value);
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// Wraps the texts in a collection object and returns it as a Variant that owns one reference. The
// explicit AddRef supplies that reference, since adopt takes over an existing one and `made`
// releases its own at the end of the function.
Variant CollectionOf(std::vector<std::string> items) {
    com::Ptr<OptionsTestCollection> made = com::make_object<OptionsTestCollection>();
    made->items = std::move(items);
    made->AddRef();
    return Variant::adopt(static_cast<com::IDispatch*>(made.get()));
}

// Lists the direct entries only, subfolders included by name but not entered. A set makes the
// comparison independent of the order in which the directory is read.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Runs the dialog and the state folder's services against the document database fixture, with
// message boxes and file dialogs answered by the script in `boxes()`. Expectations are queued
// before the click or call that triggers them, because the answer is needed while that call is
// still running.
class StartupOptionsTest : public docdb_testing::DocDbTest {
protected:
    void TearDown() override {
        // The loaded extension and the read-only flag live outside the fixture object, so they are
        // put back here; otherwise a later test could browse through a DocSink it never loaded.
        host_testing::UnloadAll({"DocSink"});
        m::OpenDocumentReadOnly = false;
        DocDbTest::TearDown();
    }
    // A copy of the sample document under `name` in the test's documents folder.
    std::string SampleDocument(const std::string& name) {
        const fs::path target = fs::path(m::HomeDir) / "docs" / name;
        fs::create_directories(target.parent_path());
        // Overwriting lets a test prepare the same name again without failing on the existing
        // copy.
        fs::copy_file(platform::testing::testData() / "sample" / "sample.doc", target,
                      fs::copy_options::overwrite_existing);
        return target.string();
    }
    // The dialog as the document opening prepares it for `path`, shown (so first activated).
    frmStartupOptions& Prepared(const std::string& path, bool previous = false, bool autosave = false) {
        // This is the module's shared instance of the form, so a second call without an Unload in
        // between works on the same form and keeps whatever state it had.
        frmStartupOptions& options = forms::ThisModule().instance<frmStartupOptions>();
        options.optReopenDocument().setCaption("Reopen " + fs::path(path).filename().string());
        options.optReopenDocument().setValue(true);
        // The tag carries the full path that the dialog works with, while the caption shows only
        // the file name. Nothing here opens the file, so tests that don't browse may pass a path
        // that doesn't exist.
        options.optReopenDocument().setTag(path);
        options.optRestorePrevious().setVisible(previous);
        options.optRestoreAutosave().setVisible(autosave);
        // Set after the reopen option on purpose: the options form one group, so the last one set
        // wins and the reopen option is cleared again.
        if (previous) options.optRestorePrevious().setValue(true);
        // A modeless Show returns at once, which lets the test press the buttons itself.
        options.Show(forms::ShowMode::Modeless);
        return options;
    }
    // The next file dialog chooses `file` (ticking the read-only box as asked), or is
    // cancelled when `file` is empty.
    void NextFileDialog(const std::string& file, bool readOnly = false) {
        // The lambda captures copies because it runs when the dialog is opened, after this
        // function and its arguments are gone.
        boxes().expectFileDialog([file, readOnly](const FileDialogRequest& request) {
            if (file.empty()) return FileDialogAnswer::cancel();
            FileDialogAnswer answer = FileDialogAnswer::choose(request, file);
            // A request without check boxes gives an empty list, so the first box is touched only
            // if there is one.
            if (!answer.checks.empty()) answer.checks[0] = readOnly;
            return answer;
        });
    }
};

// ---- the state folder ----

TEST_F(StartupOptionsTest, ClearingTheStateFolderTakesOnlyTheProgramsAndTheEnginesFiles) {
    // The engine's storages under the names the settings give them: WORK.STG is then the
    // user's own file.
    std::ofstream(m::MainIniPath) << "[General]\nWorkStorageName=MYWORK.STG\n";
    const fs::path state = m::StatePath;
    const std::vector<std::string> ours = {
        "TREVAST.MDB", "CONFIG.MDB", "FORMS.MDB",  "TMP_FORM.MDB", "ATTRIBS.MDB", "local.mdb",
        "TREVAST.MDB-journal", "CONFIG.MDB-lock", "DOCPROP.INI", "VERSION.INF", "DBINUSE.XXX", "MYWORK.STG",
        "CHKPT.STG", "fubar.chk", "fubar.ss", "fubar.upd", "EXTERNAL.SIG", "POSSIBLE.SIG", "STATE.SYM"};
    // The two extensions differ in case, so both files disappear in the second round only if the
    // extension is matched without regard to case.
    const std::vector<std::string> documents = {"untitled.qdf", "Survey.QDF"};
    // Near misses: one name merely begins with a program file's name and another merely shares its
    // extension. They survive only if names are compared whole.
    const std::vector<std::string> users = {"notes.txt", "WORK.STG", "TREVAST.MDB.bak", "plan.mdb"};
    for (const bool keepDocuments : {true, false}) {
        SCOPED_TRACE(keepDocuments ? "keeping documents" : "not keeping documents");
        // The files are written anew in each round, since the first round has already deleted some
        // of them.
        for (const auto* list : {&ours, &documents, &users})
            for (const std::string& name : *list) std::ofstream(state / name) << name;
        std::ofstream(state / ".TREVAST.MDB") << "hidden";
        // A subfolder holding a file with one of the program's names shows that the clearing
        // doesn't descend into folders.
        fs::create_directories(state / "mine");
        std::ofstream(state / "mine" / "DOCPROP.INI") << "the user's";
        // The engine's folder storage is a folder: folders are never removed.
        fs::create_directories(state / "CHKPT.FOLDER");
        m::ClearStateDirectory(keepDocuments);
        std::set<std::string> expected(users.begin(), users.end());
        expected.insert({".TREVAST.MDB", "mine", "CHKPT.FOLDER"});
        if (keepDocuments) expected.insert(documents.begin(), documents.end());
        // Comparing the whole set catches both a file deleted by mistake and one left behind.
        EXPECT_EQ(NamesIn(state), expected);
        EXPECT_TRUE(fs::exists(state / "mine" / "DOCPROP.INI"));
    }
    // Entries that are passed over, such as CHKPT.FOLDER, must not be reported as failed
    // deletions.
    EXPECT_EQ(boxes().boxes().size(), 0u);
}

TEST_F(StartupOptionsTest, AFailedDeletionStopsTheClearingWithAWarning) {
    const fs::path state = m::StatePath;
    for (const char* name : {"CONFIG.MDB", "DOCPROP.INI", "TREVAST.MDB"}) std::ofstream(state / name) << name;
    // The file without write permission is the middle one of three in order, so its neighbours
    // show both that the deletion had begun and that it went no further.
    fs::permissions(state / "DOCPROP.INI", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    boxes().expect(1, "An error has occurred in ClearStateDirectory: ");
    m::ClearStateDirectory(true);
    ASSERT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().style(), 48u);
    // Names come in byte order: the one before the failure went, the one after stayed.
    EXPECT_EQ(NamesIn(state), (std::set<std::string>{"DOCPROP.INI", "TREVAST.MDB"}));
    // Write permission is given back so that the file no longer resists deletion when the test's
    // folders are cleaned up.
    fs::permissions(state / "DOCPROP.INI", fs::perms::owner_all);
    // Without a state folder there is nothing to clear.
    m::StatePath.clear();
    // `state` is a copy taken before StatePath was emptied, so it still points at the real folder
    // and can show that TREVAST.MDB was left alone.
    m::ClearStateDirectory(false);
    EXPECT_TRUE(fs::exists(state / "TREVAST.MDB"));
}

TEST_F(StartupOptionsTest, TheStandardDatabasesAreCopiedOverTheStateFoldersUntilOneFails) {
    const fs::path state = m::StatePath;
    // The three bytes of "old" serve as a marker: the checks below tell a replaced file from an
    // untouched one by its size.
    std::ofstream(state / "TREVAST.MDB") << "old";
    // The signature of the document whose databases these were: the engine unpacks the
    // document's own databases only into a folder without it.
    std::ofstream(state / "EXTERNAL.SIG") << "signature";
    std::ofstream(state / "POSSIBLE.SIG") << "possible";
    EXPECT_TRUE(m::CopyStandardDatabases());
    for (const char* name : {"TREVAST.MDB", "CONFIG.MDB"})
        EXPECT_EQ(fs::file_size(state / name), fs::file_size(m::TrevastDir + name)) << name;
    EXPECT_FALSE(fs::exists(state / "EXTERNAL.SIG"));
    EXPECT_TRUE(fs::exists(state / "POSSIBLE.SIG")) << "the close's promotion is not this copy's";
    // The first call removed the signature, so this one finds none; its absence must not count as
    // a failure.
    EXPECT_TRUE(m::CopyStandardDatabases()) << "without a signature too";

    // The copying takes TREVAST.MDB first and CONFIG.MDB second. With CONFIG.MDB missing, the
    // first copy has already been made when the failure comes; with TREVAST.MDB missing, neither
    // file is replaced.
    const struct {
        const char* missing;
        bool trevastCopied;
    } cases[] = {{"CONFIG.MDB", true}, {"TREVAST.MDB", false}};
    // The originals are set aside because each round deletes one of them from the program's
    // folder.
    const fs::path kept = m::HomeDir + "kept";
    fs::create_directories(kept);
    for (const char* name : {"TREVAST.MDB", "CONFIG.MDB"}) fs::copy_file(m::TrevastDir + name, kept / name);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // Restores the file that the previous round removed, so that exactly one is missing in
        // each round.
        for (const char* name : {"TREVAST.MDB", "CONFIG.MDB"})
            fs::copy_file(kept / name, m::TrevastDir + name, fs::copy_options::overwrite_existing);
        fs::remove(m::TrevastDir + c.missing);
        for (const char* name : {"TREVAST.MDB", "CONFIG.MDB"}) std::ofstream(state / name, std::ios::trunc) << "old";
        // The successful copy above deleted the signature, so it has to be written again before
        // its survival can be checked.
        std::ofstream(state / "EXTERNAL.SIG") << "signature";
        boxes().expect(1, std::string("copying ") + m::TrevastDir + c.missing);
        EXPECT_FALSE(m::CopyStandardDatabases());
        ASSERT_EQ(boxes().pending(), 0u);
        EXPECT_NE(boxes().boxes().back().text.find("to " + m::StatePath + c.missing), std::string::npos);
        EXPECT_EQ(boxes().boxes().back().style(), 0u);
        // More than three bytes means that the standard database has replaced the "old" marker.
        EXPECT_EQ(fs::file_size(state / "TREVAST.MDB") > 3, c.trevastCopied);
        // Holds in both rounds for different reasons: either CONFIG.MDB itself is the missing
        // source, or the copying stopped before reaching it.
        EXPECT_EQ(fs::file_size(state / "CONFIG.MDB"), 3u) << "nothing is copied after the failure";
        EXPECT_TRUE(fs::exists(state / "EXTERNAL.SIG")) << "a failed copy keeps the signature";
    }
}

TEST_F(StartupOptionsTest, KillHomeFileDeletesTheFileAndIgnoresAMissingOne) {
    std::ofstream(m::HomeDir + "TRANS.TXT") << "\"trace\"\r\n";
    m::KillHomeFile("TRANS.TXT");
    EXPECT_FALSE(fs::exists(m::HomeDir + "TRANS.TXT"));
    m::KillHomeFile("TRANS.TXT");
    // The missing file must not leave an error number behind, as code that inspects Err later
    // would take it for its own.
    EXPECT_EQ(platform::vb::Err().Number(), 0);
}

// ---- the dialog ----

TEST_F(StartupOptionsTest, ANewDocumentsNameIsCompletedByItsDots) {
    // The dots of the file name decide: none adds the pattern's extension, one leaves the name as
    // it is, and two or more cut it at the first dot before adding the extension. So "a.b.c"
    // becomes "a.qdf" and "plan.doc" stays. Dots in folder names don't count, as "/my.maps/newmap"
    // shows.
    const struct {
        const char* chosen;
        const char* completed;
    } cases[] = {
        {"/maps/newmap", "/maps/newmap.qdf"},
        {"/maps/new.map.qdf", "/maps/new.qdf"},
        {"/maps/a.b.c", "/maps/a.qdf"},
        {"/maps/plan.qdf", "/maps/plan.qdf"},
        {"/maps/plan.doc", "/maps/plan.doc"},
        {"/my.maps/newmap", "/my.maps/newmap.qdf"},
        {"newmap", "newmap.qdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmStartupOptions::CompleteDocumentName(c.chosen, "*.qdf"), c.completed) << c.chosen;
}

TEST_F(StartupOptionsTest, TheDialogAsFirstSeenLooksAsTheGolden) {
    frmStartupOptions& options = Prepared("/home/ann/maps/sample.qdf", true);
    EXPECT_EQ(options.Caption(), "Startup Options");
    EXPECT_EQ(options.Tag(), "");
    // Prepared set this option first and the previous state's option afterwards, which cleared it.
    EXPECT_FALSE(options.optReopenDocument().Value());
    EXPECT_TRUE(options.optRestorePrevious().Value());
    // Pending events, painting among them, are handled before the picture is taken, so that it
    // shows the finished dialog.
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(options.widget()),
                                                 "startup_options"));
}

TEST_F(StartupOptionsTest, ExitAndOKHideTheDialogWithTheirAnswers) {
    frmStartupOptions& options = Prepared("/maps/a.qdf");
    // Setting a button's value to true acts as a click and runs its handler before returning.
    options.cmdExit().setValue(true);
    EXPECT_FALSE(options.Visible());
    EXPECT_EQ(options.Tag(), "EXIT");
    // Hiding keeps the form loaded along with its "EXIT" tag. Without the Unload the next Prepared
    // would get the same form, and the empty tag could not be checked.
    options.Unload();
    frmStartupOptions& again = Prepared("/maps/a.qdf");
    EXPECT_EQ(again.Tag(), "") << "its load empties the tag";
    again.cmdOK().setValue(true);
    EXPECT_FALSE(again.Visible());
    // After OK the tag stays empty, so the answer lies in which option is set; only Exit, browsing
    // and a new document's name write something into it.
    EXPECT_EQ(again.Tag(), "");
    EXPECT_TRUE(again.optReopenDocument().Value());
    EXPECT_EQ(boxes().fileDialogs().size(), 0u) << "only a new document asks for a name";
}

TEST_F(StartupOptionsTest, BrowseThroughTheDocSinkTakesItsResult) {
    WithMapDocument();
    const std::string first = SampleDocument("first.qdf");
    const std::string other = SampleDocument("Other.qdf");
    const struct {
        const char* what;
        // The two numbers are what the sink returns for PM_BrowseDialog and PM_GetBrowseData. Zero
        // from both lets the result be used; in the last case the 1 from the second event makes
        // the dialog disregard a collection that is complete.
        std::int32_t browseAnswer, dataAnswer;
        std::vector<std::string> result;
        bool browsed;
    } cases[] = {
        {"a path and the read-only choice", 0, 0, {other, "True"}, true},
        {"an empty collection", 0, 0, {}, false},
        {"no browse data", 0, 1, {other, "True"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmStartupOptions& options = Prepared(first);
        // The sink is loaded anew in each round, and the checks on calls 0 and 1 rely on its
        // record starting empty.
        com::Ptr<host_testing::FakeExtension> sink = host_testing::LoadFake("DocSink");
        // The reference to `c` is good for the click below, because it names an element of
        // `cases`, which lasts for the whole test.
        sink->onFire = [&c](const std::string& event, com::VARIANT**) {
            return event == "PM_BrowseDialog" ? c.browseAnswer : c.dataAnswer;
        };
        sink->result = CollectionOf(c.result);
        options.cmdBrowse().setValue(true);
        EXPECT_EQ(sink->calls.at(0), "Fire PM_BrowseDialog");
        EXPECT_EQ(sink->calls.at(1), "Fire PM_GetBrowseData");
        EXPECT_TRUE(options.Visible()) << "the dialog stays up";
        EXPECT_EQ(options.Tag(), c.browsed ? "BROWSE" : "");
        EXPECT_EQ(options.optReopenDocument().Tag(), c.browsed ? other : first);
        // Browsing writes the file name in lower case, so "Other.qdf" is shown as "other.qdf"
        // while the tag keeps the spelling of the path.
        EXPECT_EQ(options.optReopenDocument().Caption(), c.browsed ? "Reopen other.qdf" : "Reopen first.qdf");
        // The OK button's tag carries the read-only choice as text, here the collection's second
        // entry.
        EXPECT_EQ(options.cmdOK().Tag(), c.browsed ? "True" : "");
        // A loaded sink replaces the file dialog altogether, even when it delivers nothing.
        EXPECT_EQ(boxes().fileDialogs().size(), 0u);
        // Unloading gives the next round a freshly loaded form, without the "BROWSE" and "True"
        // tags of this one.
        options.Unload();
    }
}

TEST_F(StartupOptionsTest, BrowseThroughTheFileDialogWithoutADocSink) {
    WithMapDocument();
    std::ofstream(m::MainIniPath) << "[General]\nDefaultFilePath=/srv/maps\n";
    const std::string first = SampleDocument("first.qdf");
    const std::string other = SampleDocument("Other.qdf");
    frmStartupOptions& options = Prepared(first);
    // Cancelled: nothing changes.
    NextFileDialog("");
    options.cmdBrowse().setValue(true);
    ASSERT_EQ(boxes().fileDialogs().size(), 1u);
    const FileDialogRequest& request = boxes().fileDialogs().back();
    EXPECT_EQ(request.title, "Select Startup Document");
    EXPECT_EQ(request.flags, 4098u);
    EXPECT_EQ(request.initialFile, "*.qdf");
    // The folder comes from DefaultFilePath in the settings, not from the folder of the document
    // being reopened.
    EXPECT_EQ(request.initialFolder, "/srv/maps");
    ASSERT_EQ(request.checks.size(), 1u) << "the read-only box";
    EXPECT_EQ(options.Tag(), "");
    EXPECT_EQ(options.cmdOK().Tag(), "");
    // Chosen read-only: the path as chosen (only the caption is in lower case).
    NextFileDialog(other, true);
    options.cmdBrowse().setValue(true);
    EXPECT_EQ(options.Tag(), "BROWSE");
    EXPECT_EQ(options.optReopenDocument().Tag(), other);
    EXPECT_TRUE(options.optReopenDocument().Value());
    EXPECT_EQ(options.cmdOK().Tag(), "True");
    // A file that is no document: a warning, the choice stays.
    std::ofstream(m::HomeDir + "docs/notes.qdf") << "not a map";
    NextFileDialog(m::HomeDir + "docs/notes.qdf");
    boxes().expect(1, "does not appear to be a valid OrbelGIS document.");
    options.cmdBrowse().setValue(true);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().style(), 48u);
    EXPECT_EQ(options.optReopenDocument().Tag(), other);
    // The box was left unticked this time, and that choice is recorded although the document was
    // refused.
    EXPECT_EQ(options.cmdOK().Tag(), "False");
}

TEST_F(StartupOptionsTest, BrowsingAwayAndBackBringsTheOfferedStatesBack) {
    WithMapDocument();
    const std::string first = SampleDocument("first.qdf");
    const std::string other = SampleDocument("other.qdf");
    // Both saved states are offered here, which is what makes Browse ask its question first; the
    // answers 6 and 7 stand for Yes and No.
    frmStartupOptions& options = Prepared(first, true, true);
    // The same document: the question, then no change.
    boxes().expect(6, "Opening a document other than 'first.qdf' will invalidate");
    NextFileDialog(first);
    options.cmdBrowse().setValue(true);
    // Choosing the document already offered doesn't count as browsing, so the tag stays empty and
    // the selected state is kept.
    EXPECT_EQ(options.Tag(), "");
    EXPECT_TRUE(options.optRestorePrevious().Visible());
    EXPECT_TRUE(options.optRestorePrevious().Value());
    // No to the question: no dialog.
    boxes().expect(7, "invalidate");
    options.cmdBrowse().setValue(true);
    EXPECT_EQ(boxes().pendingFileDialogs(), 0u);
    // No file dialog was queued for this click, and the count is still the one from the first
    // browse.
    EXPECT_EQ(boxes().fileDialogs().size(), 1u);
    // Another document hides the states; the first one again shows them.
    boxes().expect(6, "invalidate");
    NextFileDialog(other);
    options.cmdBrowse().setValue(true);
    EXPECT_EQ(options.Tag(), "BROWSE");
    EXPECT_FALSE(options.optRestorePrevious().Visible());
    EXPECT_FALSE(options.optRestoreAutosave().Visible());
    // The question comes again although both options are hidden by now, so it doesn't depend on
    // their being visible. The dialog has to remember which states it was offered in order to show
    // them again.
    boxes().expect(6, "invalidate");
    NextFileDialog(first);
    options.cmdBrowse().setValue(true);
    EXPECT_TRUE(options.optRestorePrevious().Visible());
    EXPECT_TRUE(options.optRestoreAutosave().Visible());
    EXPECT_EQ(options.optReopenDocument().Tag(), first);
    // Every queued question was asked: Yes three times and No once.
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(StartupOptionsTest, ANewDocumentsNameSetsTheSettingsAndTheAnswer) {
    std::ofstream(m::MainIniPath) << "[General]\nDefaultFilePath=/srv/maps\n";
    frmStartupOptions& options = Prepared("/maps/a.qdf");
    options.optCreateNewDocument().setValue(true);
    EXPECT_FALSE(options.optReopenDocument().Value()) << "one option of the group is set";
    // Cancelled: the dialog hides with its tag as it was.
    NextFileDialog("");
    options.cmdOK().setValue(true);
    EXPECT_FALSE(options.Visible());
    EXPECT_EQ(options.Tag(), "");
    ASSERT_EQ(boxes().fileDialogs().size(), 1u);
    EXPECT_EQ(boxes().fileDialogs().back().title, "Select Document Directory and Name");
    EXPECT_EQ(boxes().fileDialogs().back().flags, 2u);
    EXPECT_EQ(boxes().fileDialogs().back().initialFolder, "/srv/maps");
    // The form was hidden but not unloaded, so the option for a new document is still set when it
    // is shown again.
    options.Show(forms::ShowMode::Modeless);
    // This name has two dots, so it is cut at the first one: "Plan.Two.qdf" becomes "Plan.qdf".
    NextFileDialog(m::HomeDir + "New/Plan.Two.qdf");
    options.cmdOK().setValue(true);
    const std::string name = m::HomeDir + "New/Plan.qdf";
    EXPECT_EQ(options.Tag(), name);
    // The option keeps the path as it was chosen, while the dialog's own tag and the settings take
    // the completed name. Code that needs the file's real name must read the latter.
    EXPECT_EQ(options.optCreateNewDocument().Tag(), m::HomeDir + "New/Plan.Two.qdf");
    EXPECT_EQ(options.optCreateNewDocument().Caption(), "Open plan.two.qdf");
    EXPECT_EQ(options.cmdOK().Tag(), "False");
    // The empty defaults make a setting that was never written fail the comparison. The completed
    // name goes to both DocumentName and the first MRU entry.
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "DocumentName", ""), name);
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("MRU", "File0", ""), name);
    // The state path becomes the new document's folder, with its closing slash.
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Paths", "State", ""), m::HomeDir + "New/");
}

}  // namespace
