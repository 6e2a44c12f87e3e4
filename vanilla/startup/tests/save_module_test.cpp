// Saving and checkpoints over the document's real databases, with a map document that records
// what it is handed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/AUTOSAVE_MODULE.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace m = TREVAST_MODULE;
namespace s = SAVE_MODULE;
namespace fs = std::filesystem;

// The map document's members the save calls: every call recorded with its list of files.
class SaveFakeDocument final
    : public com::ObjectBase<SaveFakeDocument, com::DispatchImpl<SaveFakeDocument, com::IDispatch>> {
public:
    // Entries stand in call order: the bare name for Updatable, and for the two writes the name, a
    // space and the semicolon-separated file list. Version, Undo and serial leave no entry, so a
    // test can compare the whole vector exactly.
    std::vector<std::string> calls;
    bool updatable = true;
    // Makes both writes fail. The call is logged before the error is returned, so an entry shows
    // that a write was attempted, not that it succeeded.
    bool failWrite = false;
    std::string version = "4.2.1";
    // Differs from the 7 that the counters test puts into LastSerial, so a 42 found there must
    // have been read from this document.
    std::int32_t serial = 42;

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<SaveFakeDocument, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    // The callbacks receive the object as an untyped pointer and cast it back to this class. The
    // descriptors and the table are static, so they outlive the call that hands the table out.
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc boolResult[] = {{"result", VT_BOOL, PARAM_RETVAL}};
        static constexpr ParamDesc textResult[] = {{"result", VT_BSTR, PARAM_RETVAL}};
        static constexpr ParamDesc files[] = {{"files", VT_BSTR}};
        static constexpr ParamDesc objectResult[] = {{"result", VT_DISPATCH, PARAM_RETVAL}};
        static constexpr ParamDesc longResult[] = {{"result", VT_I4, PARAM_RETVAL}};
        static const Member members[] = {
            {"Updatable", DISPID_AUTO, INVOKE_PROPERTYGET, boolResult,
             [](void* self, const Call& c) {
                 SaveFakeDocument& d = *static_cast<SaveFakeDocument*>(self);
                 d.calls.push_back("Updatable");
                 c.return_bool(d.updatable);
                 return S_OK;
             }},
            {"Version", DISPID_AUTO, INVOKE_PROPERTYGET, textResult,
             [](void* self, const Call& c) {
                 SaveFakeDocument& d = *static_cast<SaveFakeDocument*>(self);
                 // Widens char by char, which gives the right text only while the version is plain
                 // ASCII.
                 c.return_text(std::u16string(d.version.begin(), d.version.end()));
                 return S_OK;
             }},
            // The document is its own undo manager, whose serial the auto-save reads.
            {"Undo", DISPID_AUTO, INVOKE_PROPERTYGET, objectResult,
             [](void* self, const Call& c) {
                 c.return_dispatch(static_cast<SaveFakeDocument*>(self));
                 return S_OK;
             }},
            {"serial", DISPID_AUTO, INVOKE_PROPERTYGET, longResult,
             [](void* self, const Call& c) {
                 c.return_i4(static_cast<SaveFakeDocument*>(self)->serial);
                 return S_OK;
             }},
            {"UpdateDocument", DISPID_AUTO, INVOKE_FUNC, files,
             [](void* self, const Call& c) {
                 SaveFakeDocument& d = *static_cast<SaveFakeDocument*>(self);
                 d.calls.push_back("UpdateDocument " + host_testing::ArgText(c.arg(0)));
                 // The code has its top bit set, which marks an HRESULT as a failure. AutoSave
                 // makes the same failure through CheckpointState below.
                 return d.failWrite ? make_hresult(0x80004005u) : S_OK;
             }},
            {"CheckpointState", DISPID_AUTO, INVOKE_FUNC, files,
             [](void* self, const Call& c) {
                 SaveFakeDocument& d = *static_cast<SaveFakeDocument*>(self);
                 d.calls.push_back("CheckpointState " + host_testing::ArgText(c.arg(0)));
                 return d.failWrite ? make_hresult(0x80004005u) : S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

// Runs the real save code against open document tables, with only the map document and the
// extensions faked. The typed document pointer lets a test set up and inspect the same object that
// the save reaches through MapDocument.
class SaveTest : public docdb_testing::DocDbTest {
protected:
    // The base fixture and the tables come first, because the fakes and the extra databases build
    // on them. By default there is ample free space, so no disk question comes up unless a test
    // replaces the source.
    void SetUp() override {
        DocDbTest::SetUp();
        OpenNewDocumentTables();
        document = com::make_object<SaveFakeDocument>();
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(document.get());
        m::SetFreeSpaceSource([] { return 1e12; });
        sink = host_testing::LoadFake("DocSink");
        // Both files must exist for the save to list them; with them present the list is exactly
        // what DatabaseFiles returns.
        for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB"}) StateDatabase(file);
    }
    // Drops the fake document and the extensions before the base fixture takes its own state down.
    // Tablebrowse and Gps are named too because AutoSaveCases loads them and in some cases leaves
    // them loaded.
    void TearDown() override {
        m::MapDocument = {};
        host_testing::UnloadAll({"DocSink", "Tablebrowse", "Gps"});
        DocDbTest::TearDown();
    }
    // The document files as the databases' checkpoint lists them.
    static std::string DatabaseFiles() {
        const std::string d = DBMGR_MODULE::DocDBPath;
        return d + "TREVAST.MDB;" + d + "CONFIG.MDB;" + d + "FORMS.MDB;" + d + "ATTRIBS.MDB";
    }
    // The temporary stream is destroyed at the end of the statement, so the file is closed and
    // complete before the save looks for it.
    static void StateFile(const char* name) { std::ofstream(m::StatePath + name) << "x\n"; }
    // Creating a table makes the tool write a real database file. IF NOT EXISTS lets a test call
    // this again for a file that is already there.
    static void StateDatabase(const char* name) {
        docdb_testing::sqlite3_cli(DBMGR_MODULE::DocDBPath + name, "CREATE TABLE IF NOT EXISTS Kept (ID INTEGER)");
    }
    // The signals of the databases the DocSink extension heard.
    std::vector<std::string> DatabaseSignals() const {
        std::vector<std::string> seen;
        // The text matches both CLOSEDATABASES and OPENDATABASES and leaves out the other calls
        // the extension records, such as hooks.
        for (const std::string& call : sink->calls)
            if (call.find("DATABASES|") != std::string::npos) seen.push_back(call);
        return seen;
    }
    // Looks through the module's loaded forms by name, so it also notices a window that a failed
    // or cancelled save left behind.
    static bool PleaseWaitShown() {
        platform::forms::FormsCollection& loaded = platform::forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (loaded.Item(i).Name() == "frmPleaseWait") return true;
        return false;
    }
    com::Ptr<SaveFakeDocument> document;
    com::Ptr<host_testing::FakeExtension> sink;
};

// The two state files are created in the opposite order to the one expected, so the test shows
// that the order comes from the save and not from when the files were made.
TEST_F(SaveTest, TheDocumentTakesTheStateFilesAndTheDatabasesInTheirOrder) {
    StateFile("VERSION.INF");
    StateFile("DOCPROP.INI");
    std::string message;
    s::SaveDocument(message);
    const std::string expected = m::StatePath + "DOCPROP.INI;" + m::StatePath + "VERSION.INF;" + DatabaseFiles();
    // Comparing the whole vector also proves that Updatable is asked once, before the write, and
    // that nothing is written twice.
    ASSERT_EQ(document->calls, (std::vector<std::string>{"Updatable", "UpdateDocument " + expected}));
    EXPECT_EQ(message, "Saving Changes");
    // Open again afterwards, with both broadcasts out, the last one OPENDATABASES.
    EXPECT_TRUE(DBMGR_MODULE::TrevastDB);
    ASSERT_FALSE(DatabaseSignals().empty());
    EXPECT_EQ(DatabaseSignals().front(), "Signal CLOSEDATABASES|");
    EXPECT_EQ(DatabaseSignals().back(), "Signal OPENDATABASES|");
    EXPECT_FALSE(PleaseWaitShown());
}

// A document without forms or attribute databases is saved with the databases it has.
TEST_F(SaveTest, ADatabaseTheDocumentLacksIsNotHandedToThePacking) {
    // No state file is created in this test, so each expected list starts with the databases.
    // Dropping FORMS.MDB from the middle must not leave an empty entry between two semicolons.
    const std::string d = DBMGR_MODULE::DocDBPath;
    const struct {
        std::vector<const char*> missing;
        std::string handed;
    } cases[] = {
        {{"ATTRIBS.MDB"}, d + "TREVAST.MDB;" + d + "CONFIG.MDB;" + d + "FORMS.MDB"},
        {{"FORMS.MDB"}, d + "TREVAST.MDB;" + d + "CONFIG.MDB;" + d + "ATTRIBS.MDB"},
        {{"FORMS.MDB", "ATTRIBS.MDB"}, d + "TREVAST.MDB;" + d + "CONFIG.MDB"},
    };
    for (const auto& c : cases) {
        // Puts back what the case before removed, so each case lacks only its own files.
        for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB"}) StateDatabase(file);
        for (const char* file : c.missing) fs::remove(d + file);
        document->calls.clear();
        std::string message;
        s::SaveDocument(message);
        ASSERT_EQ(document->calls.size(), 2u) << c.handed;
        EXPECT_EQ(document->calls[1], "UpdateDocument " + c.handed);
    }
}

TEST_F(SaveTest, TheDocSinkMayChangeTheListItIsHanded) {
    // The hook's first value is the file list, and it is changed in place. The new text is built
    // before the old value is cleared, since it is made from it; the clear frees the old string
    // before the slot takes ownership of the new one.
    sink->onFire = [](const std::string& event, com::VARIANT* values[5]) {
        if (event == "HookBeginCheckPointDatabases") {
            const std::string mine = host_testing::ArgText(*values[0]) + ";/data/extra.bin";
            com::VariantClear(values[0]);
            com::Variant::from_utf8(mine).detach(values[0]);
        }
        return 0;
    };
    std::string message;
    s::SaveDocument(message);
    ASSERT_EQ(document->calls.size(), 2u);
    // The added path comes last and is handed on as it stands, although no such file is created
    // here.
    EXPECT_EQ(document->calls[1], "UpdateDocument " + DatabaseFiles() + ";/data/extra.bin");
}

// Covers how the pack setting, the state files and the incoming message shape a save. Only the
// exact spelling "No" empties the list: "no" still hands over everything. An empty message becomes
// "Saving Changes", while one the caller has already set is kept.
TEST_F(SaveTest, SaveDocumentCases) {
    struct Case {
        const char* name;
        const char* pack;  // [General] PackExternalFiles; null: not set
        bool stateFiles;   // VERSION.INF and DOCPROP.INI present
        std::string message;
        bool updatable;
        // An empty string here means that the write does happen, with an empty list, which is
        // logged as "UpdateDocument " with its trailing space.
        std::string handed;  // "-": no update
        std::string messageAfter;
    };
    const std::string db = DatabaseFiles();
    const std::string state = m::StatePath + "DOCPROP.INI;" + m::StatePath + "VERSION.INF;";
    const Case cases[] = {
        {"no state files", nullptr, false, "", true, db, "Saving Changes"},
        {"pack 'no' still packs", "no", true, "", true, state + db, "Saving Changes"},
        {"pack 'No' hands nothing", "No", true, "", true, "", "Saving Changes"},
        {"pack 'Yes'", "Yes", false, "Initialising New Document", true, db, "Initialising New Document"},
        {"not updatable", nullptr, true, "", false, "-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document->calls.clear();
        document->updatable = c.updatable;
        // A null pack is written as "Yes", so that the value of the case before does not carry
        // over; without this the last row would not start from a known setting.
        INIFILE_MODULE::SetINIFileString("General", "PackExternalFiles", c.pack ? c.pack : "Yes");
        for (const char* name : {"VERSION.INF", "DOCPROP.INI"}) {
            // Removed first in every case, because the files of an earlier case would otherwise
            // join the list of one that expects none.
            std::filesystem::remove(m::StatePath + name);
            if (c.stateFiles) StateFile(name);
        }
        if (!c.updatable) boxes().expect(1, "The document is not updatable.");
        // One sink listens through all the cases, so its signals pile up. Only the difference in
        // their number shows whether this save closed anything.
        const std::size_t signalsBefore = DatabaseSignals().size();
        std::string message = c.message;
        s::SaveDocument(message);
        EXPECT_EQ(message, c.messageAfter);
        if (c.handed == "-") {
            EXPECT_EQ(document->calls, std::vector<std::string>{"Updatable"});
            EXPECT_EQ(DatabaseSignals().size(), signalsBefore) << "nothing closed";
        } else {
            ASSERT_EQ(document->calls.size(), 2u);
            EXPECT_EQ(document->calls[1], "UpdateDocument " + c.handed);
        }
        EXPECT_EQ(boxes().pending(), 0u);
    }
}

// Runs the same failure through both ways of saving. The error must reach the caller, but only
// after the databases are open again and the wait window is gone.
TEST_F(SaveTest, AFailingUpdateStillReopensBroadcastsAndClosesTheWindowThenRaises) {
    for (const bool checkpoint : {false, true}) {
        SCOPED_TRACE(checkpoint ? "checkpoint" : "save");
        INIFILE_MODULE::SetINIFileString("General", "CheckpointStorageType", checkpoint ? "FILE" : "NONE");
        document->failWrite = true;
        // Loaded anew in each round, so that the signals checked below belong to this round alone.
        sink = host_testing::LoadFake("DocSink");
        std::string message;
        EXPECT_NE(vanilla_testing::raisedError([&] { checkpoint ? s::AutoSave() : s::SaveDocument(message); }), 0);
        document->failWrite = false;
        EXPECT_TRUE(DBMGR_MODULE::TrevastDB) << "the tables are open again";
        EXPECT_TRUE(DBMGR_MODULE::ConfigDB);
        EXPECT_FALSE(PleaseWaitShown());
        // Checked for the full save only: a checkpoint closes the extensions, as AutoSaveCases
        // shows, so the sink cannot be relied on to hear the reopening.
        if (!checkpoint) {
            ASSERT_FALSE(DatabaseSignals().empty());
            EXPECT_EQ(DatabaseSignals().back(), "Signal OPENDATABASES|");
        }
        // The next save goes through.
        document->calls.clear();
        message.clear();
        s::SaveDocument(message);
        // Two calls are Updatable and the write, so the failure left nothing behind that blocks a
        // later save.
        EXPECT_EQ(document->calls.size(), 2u);
    }
}

// Little free space brings up the disk question, where 6 (Yes) cancels and 7 (No) goes on. The
// databases are already closed when it is asked, so a cancel has to reopen them and send the
// signal as a finished save does.
TEST_F(SaveTest, ACancelAtTheDiskQuestionWritesNothingAndReopens) {
    m::SetFreeSpaceSource([] { return 10.0; });
    boxes().expect(6, "operation: Checkpoint.");
    std::string message;
    s::SaveDocument(message);
    EXPECT_EQ(document->calls, std::vector<std::string>{"Updatable"});
    EXPECT_TRUE(DBMGR_MODULE::TrevastDB);
    EXPECT_EQ(DatabaseSignals().back(), "Signal OPENDATABASES|");
    EXPECT_FALSE(PleaseWaitShown());
    // The quick auto-save names its own operation.
    INIFILE_MODULE::SetINIFileString("General", "CheckpointStorageType", "FILE");
    boxes().expect(7, "operation: Auto-Save.");
    s::AutoSave();
    // The first entry is the Updatable left over from the cancelled save above, as the log is not
    // cleared in between. The checkpoint adds only its write, so it does not ask whether the
    // document is updatable.
    ASSERT_EQ(document->calls.size(), 2u);
    EXPECT_EQ(document->calls[1].rfind("CheckpointState ", 0), 0u);
}

// The storage setting chooses between a full save and a checkpoint, with "none" and "None" both
// giving the full save. The viewer's marker matters only to a checkpoint: there it brings up a
// question, and No leaves everything as it was.
TEST_F(SaveTest, AutoSaveCases) {
    struct Case {
        const char* name;
        const char* storage;  // [General] CheckpointStorageType
        bool marker;          // DBINUSE.XXX present
        int answer;           // to the viewer's question (0: none asked)
        std::string call;     // the document's write, "-" for none
    };
    const Case cases[] = {
        {"none", "none", false, 0, "UpdateDocument"},
        {"None with the marker saves in full", "None", true, 0, "UpdateDocument"},
        {"a checkpoint", "FILE", false, 0, "CheckpointState"},
        {"viewer open, No", "FILE", true, 7, "-"},
        {"viewer open, Yes", "FILE", true, 6, "CheckpointState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tells the two writes apart by their lists: with "No" a full save hands over nothing,
        // while a checkpoint still hands over every file.
        INIFILE_MODULE::SetINIFileString("General", "PackExternalFiles", "No");
        INIFILE_MODULE::SetINIFileString("General", "CheckpointStorageType", c.storage);
        std::filesystem::remove(m::StatePath + "DBINUSE.XXX");
        if (c.marker) StateFile("DBINUSE.XXX");
        StateFile("VERSION.INF");
        sink = host_testing::LoadFake("DocSink");
        // These pointers keep the fakes alive after a checkpoint has unloaded them, so their
        // recorded calls can still be read below.
        const auto viewer = host_testing::LoadFake("Tablebrowse");
        const auto gps = host_testing::LoadFake("Gps");
        document->calls.clear();
        if (c.answer) boxes().expect(c.answer, "while the Database Viewer is using the system databases");
        s::AutoSave();
        EXPECT_EQ(boxes().pending(), 0u);
        const std::string written = document->calls.empty() ? "-" : document->calls.back();
        // Keeps the text before the first space, so "UpdateDocument " gives "UpdateDocument". The
        // "-" has no space and is compared whole.
        EXPECT_EQ(written.substr(0, written.find(' ')), c.call);
        if (c.call == "CheckpointState") {
            // Every file, whatever PackExternalFiles says; no extension is left loaded.
            EXPECT_EQ(written, "CheckpointState " + m::StatePath + "VERSION.INF;" + DatabaseFiles());
            EXPECT_EQ(ShellExtensionManager().LoadedCount(), 0);
            for (const auto* gone : {viewer.get(), gps.get()}) {
                const auto& calls = gone->calls;
                // Stops the test before size() - 2 could wrap around on a shorter list.
                ASSERT_GE(calls.size(), 2u);
                EXPECT_EQ(calls[calls.size() - 2], "Deactivate");
                EXPECT_EQ(calls.back(), "Terminate");
            }
        } else if (c.call == "-") {
            EXPECT_TRUE(ShellExtensionManager().isLoaded("Tablebrowse")) << "nothing was closed";
            EXPECT_TRUE(ShellExtensionManager().isLoaded("Gps"));
            EXPECT_TRUE(DatabaseSignals().empty());
        } else {
            EXPECT_EQ(written, "UpdateDocument ") << "a full save packs as it is told";
            EXPECT_TRUE(ShellExtensionManager().isLoaded("Gps"));
        }
        EXPECT_TRUE(DBMGR_MODULE::TrevastDB);
    }
}

// Shows which outcomes count as an auto-save. A finished save resets the change count, takes the
// document's serial and renews the time, and so does a cancel at the disk question. Keeping the
// viewer open, a document that is not updatable and a failed write change nothing. Only the
// full-save path sets FullCounter back to 0; a checkpoint leaves it at 2.
TEST_F(SaveTest, TheCountersAfterSavesCancelsDeclinesAndFailures) {
    namespace a = AUTOSAVE_MODULE;
    struct Case {
        const char* name;
        bool checkpoint;  // AutoSave with checkpoints, else SaveDocument
        int diskAnswer;   // 0: room enough; else the answer to the disk question
        int viewerAnswer;  // 0: no viewer; else the answer to its question
        bool updatable;
        bool fails;
        // After: the full-save counter, the change count and serial, the time renewed.
        std::int16_t full;
        std::int16_t changes;
        std::int32_t serial;
        bool renewed;
    };
    const Case cases[] = {
        {"a save", false, 0, 0, true, false, 0, 0, 42, true},
        {"a checkpoint keeps the full counter", true, 0, 0, true, false, 2, 0, 42, true},
        {"a cancel at the disk question", false, 6, 0, true, false, 0, 0, 42, true},
        {"a cancelled checkpoint", true, 6, 0, true, false, 2, 0, 42, true},
        {"the viewer kept open", true, 0, 7, true, false, 2, 3, 7, false},
        {"not updatable", false, 0, 0, false, false, 2, 3, 7, false},
        {"a failed update", false, 0, 0, true, true, 2, 3, 7, false},
        {"a failed checkpoint", true, 0, 0, true, true, 2, 3, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        INIFILE_MODULE::SetINIFileString("General", "CheckpointStorageType", c.checkpoint ? "FILE" : "NONE");
        std::filesystem::remove(m::StatePath + "DBINUSE.XXX");
        if (c.viewerAnswer) StateFile("DBINUSE.XXX");
        // The starting values differ from the 0, 0 and 42 of a counted save, so a field that was
        // left alone can be told from one that was set again.
        a::AutoSaveState.FullCounter = 2;
        a::AutoSaveState.ChangeCount = 3;
        a::AutoSaveState.LastSerial = 7;
        a::LastAutoSaveTime = 1.0;
        document->updatable = c.updatable;
        document->failWrite = c.fails;
        m::SetFreeSpaceSource([&] { return c.diskAnswer ? 10.0 : 1e12; });
        if (c.viewerAnswer) boxes().expect(c.viewerAnswer, "Database Viewer");
        if (c.diskAnswer) boxes().expect(c.diskAnswer, "running low on disk space");
        if (!c.updatable) boxes().expect(1, "not updatable");
        std::string message;
        const std::int32_t raised =
            vanilla_testing::raisedError([&] { c.checkpoint ? s::AutoSave() : s::SaveDocument(message); });
        // Only a failed write raises. Cancels, a declined viewer question and a document that is
        // not updatable all return normally.
        EXPECT_EQ(raised != 0, c.fails);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(a::AutoSaveState.FullCounter, c.full);
        EXPECT_EQ(a::AutoSaveState.ChangeCount, c.changes);
        EXPECT_EQ(a::AutoSaveState.LastSerial, c.serial);
        // Exact comparison is fine here, because 1.0 was assigned and not calculated: an untouched
        // time is still exactly equal.
        EXPECT_EQ(a::LastAutoSaveTime != 1.0, c.renewed);
    }
    // The last row leaves the flag set.
    document->failWrite = false;
}

// Removing the marker can be repeated: the second call finds no file and must not raise.
TEST_F(SaveTest, TheViewersMarkerIsRemovedAndNothingThereIsNoFailure) {
    StateFile("DBINUSE.XXX");
    s::ClearDatabaseInUseMarker();
    EXPECT_FALSE(std::filesystem::exists(m::StatePath + "DBINUSE.XXX"));
    s::ClearDatabaseInUseMarker();
    // A directory under the marker's name stands for something that is not the expected file; the
    // call must come back without an error here too.
    std::filesystem::create_directory(m::StatePath + "DBINUSE.XXX");
    s::ClearDatabaseInUseMarker();
}

// Covers writing the version and then comparing it when a document is opened. A match passes
// silently; a difference or a missing file asks, and only the answer 7 (No) makes CheckVersionFile
// return false.
TEST_F(SaveTest, VersionInfIsOneLineOfTheEngineVersionAndADifferenceAsks) {
    s::WriteVersionFile();
    // Binary mode keeps the carriage return, so that the exact line end can be checked.
    std::ifstream in(m::StatePath + "VERSION.INF", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "4.2.1\r\n");
    EXPECT_TRUE(s::CheckVersionFile("map.tvx"));
    EXPECT_EQ(boxes().pending(), 0u);
    boxes().expect(6, "The document 'map.tvx' was created");
    std::filesystem::remove(m::StatePath + "VERSION.INF");
    s::CheckVersionFile("map.tvx");
    struct Case {
        const char* name;
        const char* content;  // null: no file
        // 0 means that no question may appear; shown is then null and is not used.
        int answer;
        const char* shown;
    };
    const Case cases[] = {
        {"case counts", "ORBEL 4.2.1\r\n", 6, "(ORBEL 4.2.1)"},
        {"older, No", "3.0\r\n", 7, "(3.0)"},
        {"missing", nullptr, 6, "(<unknown>)"},
        {"the same without a line end", "Orbel 4.2.1", 0, nullptr},
        {"a second field", "Orbel 4.2.1,x\r\n", 0, nullptr},
    };
    // A version with letters is needed for the case row: "ORBEL 4.2.1" must count as different
    // from "Orbel 4.2.1". In the last row only the text before the comma is compared, so "Orbel
    // 4.2.1,x" still matches.
    document->version = "Orbel 4.2.1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m::StatePath + "VERSION.INF");
        if (c.content) std::ofstream(m::StatePath + "VERSION.INF", std::ios::binary) << c.content;
        if (c.answer) boxes().expect(c.answer, std::string("by a different version of OrbelGIS ") + c.shown);
        // Both 6 and 0 expect true: the user chose to go on, or there was nothing to ask.
        EXPECT_EQ(s::CheckVersionFile("map.tvx"), c.answer != 7);
        EXPECT_EQ(boxes().pending(), 0u);
    }
}

}  // namespace
