/*
 * Drives DBMGR_MODULE from opening a document's databases through saving, importing and table
 * making to closing, and checks the results in its global handles, paths and flags. Tests on
 * DbmgrTables start from databases that the shared fixture has already opened, while those on
 * DbmgrOpen fill the document's folders first and then run the whole open. Because the state lives
 * in module globals, each test relies on the fixtures to reset it and to close what was opened.
 * Stored rows are mostly read back with the sqlite3 program, so a fault in the database layer
 * cannot hide itself. Message boxes have to be announced with expect before the call that shows
 * them.
 */
#include "vanilla/docdb/DBMGR_MODULE.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/faults.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

using docdb_testing::DocDbTest;
using DbmgrTables = DocDbTest;
namespace dao = platform::dao;

// Opening again with everything open keeps every handle and recordset as it was.
TEST_F(DbmgrTables, OpenDocumentTablesOpensOnlyWhatIsNotOpen) {
    OpenNewDocumentTables();
    using namespace DBMGR_MODULE;
    // Pointers to the module's own handles, not copies, so the same list can show after the close
    // that the globals themselves were emptied.
    const RecordsetPtr* tables[] = {&ErrorsTable, &LayerConfigTable, &MapTextTable, &AreasTable,
                                    &StationsTable, &LayersTable, &LayerGroupsTable};
    std::vector<platform::dao::Recordset*> before;
    for (const RecordsetPtr* t : tables) {
        // Stops at an empty handle; otherwise two null pointers would compare equal below and the
        // test would pass without any open table.
        ASSERT_TRUE(*t);
        before.push_back(t->get());
    }
    const auto* trevast = TrevastDB.get();
    ASSERT_TRUE(IOBOX_MODULE::ExportListTable);
    OpenDocumentTables();
    for (std::size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(tables[i]->get(), before[i]);
    EXPECT_EQ(TrevastDB.get(), trevast);
    // The link shows the document's LayerConfig inside TREVAST.MDB.
    EXPECT_TRUE(TrevastDB->tables().contains("LAYERCONFIG"));
    CloseDocumentTables();
    for (const RecordsetPtr* t : tables) EXPECT_FALSE(*t);
    EXPECT_FALSE(TrevastDB);
    EXPECT_FALSE(IOBOX_MODULE::ExportListTable);
}

TEST_F(DbmgrTables, TheMapControlsDocumentIsTheMainModulesDocument) {
    // The constructor puts the control's document into MapDocument and the destructor clears it,
    // so the handle is valid only within this scope.
    docdb_testing::MapControl control;
    ASSERT_TRUE(TREVAST_MODULE::MapDocument);
    EXPECT_NO_THROW(control.Document().get("ID"));
}

// ---- opening a document's databases ----

// The names of a file's Layers rows in the order they were stored.
std::string dbmgrLayerNames(const std::string& file) {
    // The inner SELECT fixes the order before the names are joined; rows Kerbs and then Walls give
    // "Kerbs Walls".
    return docdb_testing::sqlite3_cli(file, "SELECT group_concat(Name, ' ') FROM (SELECT Name FROM Layers ORDER BY rowid)");
}

// The stream is a temporary that closes at the end of its statement, so the file is complete when
// this returns. Binary mode keeps the bytes unaltered.
void dbmgrWriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a failed
// comparison and not as an exception.
std::string dbmgrReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fixture for the complete open: a test places files in the state folder or beside the document,
// calls OpenEnds, then looks at the module's globals. Folder strings end in a slash because file
// names are appended directly.
class DbmgrOpen : public DocDbTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: its ResetState clears DocumentRestoring, and it sets
        // the HomeDir that docs is built from.
        DocDbTest::SetUp();
        // An existing document: the layer set-up of a new one stays out of these tests.
        TREVAST_MODULE::DocumentRestoring = true;
        docs = TREVAST_MODULE::HomeDir + "docs/";
    }
    void TearDown() override {
        // The forms databases are closed before the base class removes the rest. Each close has
        // its own resumeNext, so an error in one does not keep the next from running.
        platform::vb::resumeNext([] { FORMMGR_MODULE::CloseCustomDatabases(); });
        platform::vb::resumeNext([] { FORMMGR_MODULE::CloseFormSchema(); });
        DocDbTest::TearDown();
    }
    // The standard TREVAST.MDB and CONFIG.MDB in a folder, optionally with a layer row.
    void PlaceDocument(const std::string& folder, const char* layerName = nullptr) {
        std::filesystem::create_directories(folder);
        for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
            std::filesystem::copy_file(TREVAST_MODULE::TrevastDir + file, folder + file,
                                       std::filesystem::copy_options::overwrite_existing);
        // Without a layer name the two files stay exact copies of the templates.
        if (!layerName) return;
        auto db = dao::Engine::instance().open(folder + "TREVAST.MDB");
        auto layers = db->open_recordset("Layers");
        // Only Name is filled in. The LayerID is given by the database, which is why a later test
        // can expect 1 for this row and 2 for the next.
        layers->add_new();
        (*layers)["Name"].set_value(platform::com::Variant::from_utf8(layerName));
        layers->update();
        layers->close();
        // This handle is closed before the test opens the file, so the open under test meets no
        // other user of it.
        db->close();
    }
    // Runs the open; true when it ended the program.
    static bool OpenEnds() {
        // The test harness reports the program's end as a ProgramEnded exception. Anything else
        // thrown passes through and fails the test.
        try {
            DBMGR_MODULE::OpenDocumentDatabases();
        } catch (const vanilla_testing::ProgramEnded&) {
            return true;
        }
        return false;
    }
    static void AddLayer(const char* name) {
        // Writes through the module's LayersTable, so the row lands in whichever database that
        // table was opened from: the document's own, or LOCAL.MDB when the document is read-only.
        // The table must be open.
        auto& layers = *DBMGR_MODULE::LayersTable;
        layers.add_new();
        layers["Name"].set_value(platform::com::Variant::from_utf8(name));
        layers.update();
    }
    // Everything closed and the folders emptied, as before the test's first open.
    void Restart() {
        namespace m = TREVAST_MODULE;
        // Both closes precede the deletion of the folders below, so that no handle is left on a
        // removed file.
        platform::vb::resumeNext([] { DBMGR_MODULE::CloseDocumentDatabases(); });
        platform::vb::resumeNext([] { DBMGR_MODULE::CloseDocumentTables(); });
        ResetState();
        // ResetState has just set this to false, so it has to be set again here.
        m::DocumentRestoring = true;
        m::DocumentFilePath = docs + "map.tvx";
        // One case makes docs the current folder and another the state folder; the process has to
        // leave them before they are deleted.
        std::filesystem::current_path(startFolder());
        for (const std::string& folder : {m::StatePath, docs}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        // One case deletes EMPTY.MDB from the templates folder, which is not emptied here. Making
        // it again keeps the cases independent of their order.
        if (!std::filesystem::exists(m::TrevastDir + "EMPTY.MDB")) MDBGEN::MakeEmptyDatabase(m::TrevastDir + "EMPTY.MDB");
    }
    std::string docs;
};

// Builds the expected text of the last box before the program ends: ^1 takes the error's
// description and ^2 the path of the database that was being opened.
std::string dbmgrFatal(const std::string& description, const std::string& path) {
    return STDFMT_MODULE::StdFmtMsg("^1^nFatal error in database^n^2^ninitialisation. Program will exit.",
                                    {platform::com::Variant::from_utf8(description),
                                     platform::com::Variant::from_utf8(path)});
}

TEST_F(DbmgrOpen, FindsRepairsOrGivesUpOnTheDocumentsDatabases) {
    namespace m = TREVAST_MODULE;
    using namespace DBMGR_MODULE;
    const std::string state = m::StatePath;
    // Declared outside the cases because the handle must outlive the setup that opens it; closed
    // at the end of that setup, it would no longer block the open.
    DatabasePtr held;  // a handle of "another program"
    struct Box {
        std::string text;
        unsigned style;
    };
    // The setups capture the locals by reference and run later in the loop, after Restart has
    // emptied the folders. docDBPath is checked even when the open ends the program.
    const struct Case {
        const char* name;
        std::function<void()> setup;
        bool readOnlyFile;  // the document's TREVAST.MDB takes no writes
        std::string docDBPath;
        std::vector<Box> boxes;  // the messages in order; none when the open went through
    } cases[] = {
        {"in the state folder", [&] { PlaceDocument(state); }, false, state, {}},
        {"only beside the document file, with its forms database",
         [&] {
             PlaceDocument(docs);
             dao::Engine::instance().create(docs + "FORMS.MDB")->close();
         },
         false, docs, {}},
        {"no folder in the document path: the current folder is tried",
         [&] {
             PlaceDocument(docs);
             // With no folder in the path DocDBPath stays empty, and the database names are then
             // relative to the current folder: TrevastPath becomes just "TREVAST.MDB".
             m::DocumentFilePath = "map.tvx";
             std::filesystem::current_path(docs);
         },
         false, "", {}},
        {"nowhere",
         [&] {
             m::DocumentFilePath = "map.tvx";
             // Restart has left the state folder empty, so neither it nor the current folder
             // offers a database.
             std::filesystem::current_path(state);
         },
         false, "", {{"No databases found for document", 48}}},
        {"damaged: one repair, then the same failure is fatal",
         [&] { dbmgrWriteFile(state + "TREVAST.MDB", std::string(4096, '\x5a')); }, false, state,
         {{dbmgrFatal(dao::error_text(dao::err::NotADatabase, state + "TREVAST.MDB"), state + "TREVAST.MDB"), 48}}},
        {"its CONFIG.MDB missing",
         [&] {
             PlaceDocument(docs);
             // TREVAST.MDB is there, so the failure comes from the second file. The first box
             // names CONFIG.MDB; the fatal one joins that error with the path of TREVAST.MDB.
             std::filesystem::remove(docs + "CONFIG.MDB");
         },
         false, docs,
         {{STDFMT_MODULE::StdFmtMsg("^1^nIs the working directory correct?",
                                    {platform::com::Variant::from_utf8(
                                        dao::error_text(dao::err::FileNotFound, docs + "CONFIG.MDB"))}),
           32},
          {dbmgrFatal(dao::error_text(dao::err::FileNotFound, docs + "CONFIG.MDB"), docs + "TREVAST.MDB"), 48}}},
        {"read-only", [&] { PlaceDocument(docs); }, true, docs, {}},
        {"read-only in the state folder: its files are their own copies", [&] { PlaceDocument(state); }, true, state,
         {}},
        {"held exclusively elsewhere: read-only is tried once, then it is fatal",
         [&] {
             PlaceDocument(docs);
             held = dao::Engine::instance().open(docs + "TREVAST.MDB", {.exclusive = true});
         },
         false, docs,
         {{dbmgrFatal(dao::error_text(dao::err::FileInUse, docs + "TREVAST.MDB"), docs + "TREVAST.MDB"), 48}}},
        {"read-only without EMPTY.MDB: no LOCAL.MDB, the first copy fails",
         [&] {
             PlaceDocument(docs);
             // LOCAL.MDB is then not made, and the error names it as the file not found, while the
             // fatal box still gives the path of the document's TREVAST.MDB.
             std::filesystem::remove(m::TrevastDir + "EMPTY.MDB");
         },
         true, docs,
         {{STDFMT_MODULE::StdFmtMsg("^1^nIs the working directory correct?",
                                    {platform::com::Variant::from_utf8(
                                        dao::error_text(dao::err::FileNotFound, state + "LOCAL.MDB"))}),
           32},
          {dbmgrFatal(dao::error_text(dao::err::FileNotFound, state + "LOCAL.MDB"), docs + "TREVAST.MDB"), 48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must precede the setup, since it empties the folders and resets the document path that
        // the setup may change.
        Restart();
        c.setup();
        // Made after the setup, which still has to write these files, and dropped at the end of
        // the turn, so the next Restart meets no faults.
        platform::sys::FaultPlan plan;
        // Both locations are listed because one read-only case uses the docs folder and the other
        // the state folder.
        if (c.readOnlyFile) plan.readOnly = {docs + "TREVAST.MDB", state + "TREVAST.MDB"};
        platform::sys::ScopedFaults faults(plan);
        for (std::size_t i = 0; i < c.boxes.size(); ++i) boxes().expect(1);
        // The boxes of earlier cases stay in the list, so this case's own are found by offset. Two
        // have been shown before the missing CONFIG.MDB case, which puts its boxes at 2 and 3.
        const std::size_t shownBefore = boxes().boxes().size();

        const bool ended = OpenEnds();
        EXPECT_EQ(DocDBPath, c.docDBPath);
        // In this table a message and the program's end go together: a case that lists boxes must
        // end, and one without must open.
        EXPECT_EQ(ended, !c.boxes.empty());
        // Has to stop on a wrong count, since the loop below indexes the shown boxes by the
        // expected number.
        ASSERT_EQ(boxes().boxes().size() - shownBefore, c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(boxes().boxes()[shownBefore + i].text, c.boxes[i].text);
            EXPECT_EQ(boxes().boxes()[shownBefore + i].style(), c.boxes[i].style);
        }
        EXPECT_EQ(boxes().pending(), 0u);
        // The exclusive handle is released here so that it cannot disturb the next case's cleaning
        // and opening.
        if (held) held->close();
        held.reset();
        // What follows describes a finished open; after a fatal end there are no such handles and
        // paths to check.
        if (ended) continue;
        EXPECT_EQ(TrevastPath, c.docDBPath + "TREVAST.MDB");
        EXPECT_EQ(StartupConfigPath, m::HomeDir + "CONFIG.MDB");
        EXPECT_EQ(DocDBReadOnly, c.readOnlyFile);
        EXPECT_EQ(LocalPath, c.readOnlyFile ? state + "LOCAL.MDB" : "");
        // A read-only document in docs thus has TrevastPath in docs, but LocalPath and ConfigPath
        // in the state folder. A writable one has an empty LocalPath and its configuration beside
        // TREVAST.MDB.
        EXPECT_EQ(ConfigPath, (c.readOnlyFile ? state : c.docDBPath) + "CONFIG.MDB");
        ASSERT_TRUE(TrevastDB && WorkDB && ConfigDB && LayersTable && LayerGroupsTable && AreasTable);
        EXPECT_EQ(TrevastDB->read_only(), c.readOnlyFile);
        // WorkDB is the database that takes layer writes: the document's own when it is writable,
        // LOCAL.MDB otherwise. Either way it must not be read-only.
        EXPECT_EQ(WorkDB->name(), c.readOnlyFile ? LocalPath : TrevastPath);
        EXPECT_FALSE(WorkDB->read_only());
        EXPECT_EQ(AREAS_MODULE::OpenAreaID, NoID);
        // The link is looked for only where the file takes writes and the document's folder is
        // known by name.
        if (!c.docDBPath.empty() && !c.readOnlyFile) {
            EXPECT_TRUE(TrevastDB->tables().contains("LAYERCONFIG"));  // linked from the first open on
        }
        // The forms database is optional; it is checked only where a setup has made one.
        if (std::filesystem::exists(c.docDBPath + "FORMS.MDB")) {
            ASSERT_TRUE(FORMMGR_MODULE::FormsDB);
            EXPECT_EQ(FORMMGR_MODULE::FormsDB->name(), c.docDBPath + "FORMS.MDB");
        }
    }
}

TEST_F(DbmgrOpen, ADamagedFileIsLeftAsItWas) {
    const std::string path = TREVAST_MODULE::StatePath + "TREVAST.MDB";
    // These bytes are no database, so the open tries its repair and then gives up. The comparison
    // at the end shows that the attempt left the user's file byte for byte as it was.
    const std::string garbage(4096, '\x5a');
    dbmgrWriteFile(path, garbage);
    boxes().expect(1);
    EXPECT_TRUE(OpenEnds());
    EXPECT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(dbmgrReadFile(path), garbage);
}

TEST_F(DbmgrOpen, MoveIDClashesReadsOnlyA16BitNumber) {
    PlaceDocument(TREVAST_MODULE::StatePath);
    // Text that is no number counts as 0, and so does a number beyond 16 bits: 99999 must not wrap
    // round to -31073. Negative values within the range are kept.
    for (auto [text, expected] : {std::pair{"", 0}, {"1", 1}, {"abc", 0}, {"-3", -3}, {"99999", 0}}) {
        SCOPED_TRACE(text);
        // No row expects 7, so a setting that the open failed to write would be noticed, even
        // where 0 is expected.
        DBMGR_MODULE::MoveIDClashesSetting = 7;
        // For the empty text the file is written without the key, which tests the default. The
        // temporary stream closes before the open reads the file.
        std::ofstream(TREVAST_MODULE::MainIniPath, std::ios::trunc)
            << (*text ? std::string("[General]\nMoveIDClashes=") + text + "\n" : std::string());
        EXPECT_FALSE(OpenEnds());
        EXPECT_EQ(DBMGR_MODULE::MoveIDClashesSetting, expected);
        // Closed on each turn so that the next one is a full open which reads the setting again.
        DBMGR_MODULE::CloseDocumentDatabases();
    }
}

// ---- the read-only mode's LOCAL.MDB ----

TEST_F(DbmgrOpen, ReadOnlyDocumentGetsLocalDatabaseOnceAndKeepsWritingItAfterASave) {
    namespace m = TREVAST_MODULE;
    using namespace DBMGR_MODULE;
    PlaceDocument(docs, "Kerbs");
    // A companion file with known contents; its text later tells whether it was copied once or a
    // second time.
    dbmgrWriteFile(docs + "STATE.SYM", "first");
    platform::sys::FaultPlan plan;
    plan.readOnly = {docs + "TREVAST.MDB"};
    platform::sys::ScopedFaults faults(plan);
    const std::string local = m::StatePath + "LOCAL.MDB";

    ASSERT_FALSE(OpenEnds());
    ASSERT_TRUE(DocDBReadOnly);
    EXPECT_EQ(dbmgrReadFile(m::StatePath + "STATE.SYM"), "first");
    EXPECT_TRUE(std::filesystem::exists(m::StatePath + "CONFIG.MDB"));
    // The copies with their rows, their indexes in order, and the record of their source.
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT Name FROM Layers"), "Kerbs");
    // An underscore is a wildcard in LIKE, hence the escape: names that begin with one are left
    // out, as are SQLite's own tables.
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT group_concat(name, ' ') FROM sqlite_master WHERE type = 'table' AND "
                                 "name NOT LIKE '\\_%' ESCAPE '\\' AND name NOT LIKE 'sqlite%'"),
              "Layers GroupLayer Groups Area0x00000001 LayerGroups LocalSource");
    // Stored index names have the form Table$Index, so the dollar sign picks out those made by the
    // database layer. The list is kept to compare with the one after the second open.
    const std::string indexes = docdb_testing::sqlite3_cli(
        local, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND "
               "name LIKE '%$%' ORDER BY rowid)");
    EXPECT_EQ(indexes,
              "Layers$CodeIDX Layers$DGNName Layers$LayerIDIDX Layers$LevelIDX Layers$NameIDX "
              "GroupLayer$GroupIDIDX GroupLayer$GroupLayerIDIDX GroupLayer$LayerIDIDX Groups$GroupIDIDX "
              "Area0x00000001$FeatureIDIDX LayerGroups$IDIDX");
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT sql LIKE 'CREATE UNIQUE%' FROM sqlite_master WHERE name = 'Layers$LayerIDIDX'"),
              "1");
    // The source is recorded in canonical form, which lets differently spelled paths to one file
    // be recognised as the same document.
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT TrevastPath FROM LocalSource"),
              std::filesystem::weakly_canonical(docs + "TREVAST.MDB").string());

    // Layers are written to LOCAL.MDB, numbered on from the copied ones; the document
    // database takes nothing.
    AddLayer("Walls");
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT group_concat(LayerID) FROM (SELECT LayerID FROM Layers ORDER BY rowid)"),
              "1,2");
    // Areas is not among the copied tables, so AreasTable still stands on the read-only document
    // database and already refuses add_new.
    EXPECT_EQ(vanilla_testing::raisedError([] { AreasTable->add_new(); }), dao::err::ReadOnly);

    // Saved and reopened: LOCAL.MDB is still shared and writable.
    std::string files;
    // The checkpoint closes the databases, so the tables must be reopened before the next layer
    // can be added. The mode has to survive this: the work database is again LOCAL.MDB.
    ASSERT_TRUE(CheckpointDatabases(files));
    ReopenDocumentTables();
    ASSERT_TRUE(WorkDB);
    EXPECT_EQ(WorkDB->name(), local);
    EXPECT_FALSE(WorkDB->read_only());
    AddLayer("Fences");
    EXPECT_EQ(dbmgrLayerNames(local), "Kerbs Walls Fences");

    // Opened again: found and used as it is, nothing copied or indexed.
    CloseDocumentDatabases();
    // The source changes while the state folder keeps its copy. Reading "second" there after the
    // next open would mean that the files had been copied again and the local layers put at risk.
    dbmgrWriteFile(docs + "STATE.SYM", "second");
    ASSERT_FALSE(OpenEnds());
    EXPECT_EQ(dbmgrReadFile(m::StatePath + "STATE.SYM"), "first");
    EXPECT_EQ(dbmgrLayerNames(local), "Kerbs Walls Fences");
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE "
                                 "type = 'index' AND name LIKE '%$%' ORDER BY rowid)"),
              indexes);
}

TEST_F(DbmgrOpen, LocalDatabaseOfAnotherDocumentIsReplacedOneWithoutARecordKept) {
    namespace m = TREVAST_MODULE;
    using namespace DBMGR_MODULE;
    const std::string a = m::HomeDir + "a/", b = m::HomeDir + "b/";
    PlaceDocument(a, "From A");
    PlaceDocument(b, "From B");
    platform::sys::FaultPlan plan;
    // The third entry is B's file once more, spelled as the third open will reach it, so that it
    // is read-only under that path as well.
    plan.readOnly = {a + "TREVAST.MDB", b + "TREVAST.MDB", a + "../b/TREVAST.MDB"};
    platform::sys::ScopedFaults faults(plan);
    const std::string local = m::StatePath + "LOCAL.MDB";
    // An ASSERT inside a lambda leaves only the lambda, so after a failed open the test goes on
    // with its next statement.
    auto openDocument = [&](const std::string& folder) {
        m::DocumentFilePath = folder + "map.tvx";
        ASSERT_FALSE(OpenEnds());
        ASSERT_TRUE(DocDBReadOnly);
    };

    openDocument(a);
    // A row that exists only in LOCAL.MDB. It has to be gone once B is opened, which shows that
    // the file was replaced and not added to.
    AddLayer("A's own");
    CloseDocumentDatabases();
    openDocument(b);
    EXPECT_EQ(dbmgrLayerNames(local), "From B");
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT TrevastPath FROM LocalSource"),
              std::filesystem::weakly_canonical(b + "TREVAST.MDB").string());
    AddLayer("B's own");
    CloseDocumentDatabases();

    // Reached through another spelling of its folder, B's LOCAL.MDB is B's.
    openDocument(m::HomeDir + "a/../b/");
    EXPECT_EQ(dbmgrLayerNames(local), "From B B's own");
    CloseDocumentDatabases();

    // A file made before sources were recorded is used as it is.
    docdb_testing::sqlite3_cli(local, "DROP TABLE LocalSource");
    openDocument(a);
    EXPECT_EQ(dbmgrLayerNames(local), "From B B's own");
}

TEST_F(DbmgrOpen, LocalDatabaseMissingATableGetsItCopied) {
    namespace m = TREVAST_MODULE;
    PlaceDocument(docs, "Kerbs");
    platform::sys::FaultPlan plan;
    plan.readOnly = {docs + "TREVAST.MDB"};
    platform::sys::ScopedFaults faults(plan);
    const std::string local = m::StatePath + "LOCAL.MDB";
    ASSERT_FALSE(OpenEnds());
    DBMGR_MODULE::CloseDocumentDatabases();
    // As one made with four tables only: without LayerGroups the layer groups cannot open.
    docdb_testing::sqlite3_cli(local, "DROP TABLE LayerGroups; DROP TABLE LocalSource;");
    ASSERT_FALSE(OpenEnds());
    ASSERT_TRUE(DBMGR_MODULE::LayerGroupsTable);
    // The missing table comes back with its index, not only with its rows.
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT count(*) FROM sqlite_master WHERE name = 'LayerGroups$IDIDX'"), "1");
    // Filling in a table does not add a source record to an older file, so it goes on being used
    // for whichever document is opened.
    EXPECT_EQ(docdb_testing::sqlite3_cli(local, "SELECT count(*) FROM sqlite_master WHERE name = 'LocalSource'"), "0");
}

// ---- saving, importing ----

TEST_F(DbmgrOpen, CheckpointListsTheFourFilesAndClosesEverythingUntilTheReopen) {
    using namespace DBMGR_MODULE;
    PlaceDocument(docs);
    // Creating and closing at once leaves an empty but valid database file, enough for the open
    // and the checkpoint to find.
    dao::Engine::instance().create(docs + "FORMS.MDB")->close();
    dao::Engine::instance().create(docs + "ATTRIBS.MDB")->close();
    ASSERT_FALSE(OpenEnds());
    ASSERT_TRUE(FORMMGR_MODULE::FormsDB);
    // The flag is set by hand so that its clearing can be seen; the checkpoint's notice is what
    // should clear it.
    CONFIG_MODULE::SetConfigLoaded();
    std::string files;
    EXPECT_TRUE(CheckpointDatabases(files));
    EXPECT_FALSE(CONFIG_MODULE::ConfigLoaded());  // CLOSEDATABASES went out
    // Full paths joined by semicolons, with none at the end, in this fixed order.
    EXPECT_EQ(files, docs + "TREVAST.MDB;" + docs + "CONFIG.MDB;" + docs + "FORMS.MDB;" + docs + "ATTRIBS.MDB");
    for (const RecordsetPtr* t : {&ErrorsTable, &LayerConfigTable, &MapTextTable, &AreasTable, &StationsTable,
                                  &LayersTable, &LayerGroupsTable, &AREAS_MODULE::OpenAreaTableRs})
        EXPECT_FALSE(*t);
    EXPECT_FALSE(TrevastDB || WorkDB || ConfigDB || FORMMGR_MODULE::FormsDB);
    EXPECT_FALSE(IOBOX_MODULE::ExportListTable);
    // Counts what the engine itself still holds open, which would also reveal a handle kept
    // outside the module's globals.
    EXPECT_EQ(dao::Engine::instance().workspace().database_count(), 0);

    ReopenDocumentTables();
    EXPECT_TRUE(TrevastDB && WorkDB && ConfigDB && AreasTable && LayersTable);
    EXPECT_TRUE(FORMMGR_MODULE::FormsDB);  // the forms database opens with them again
}

TEST_F(DbmgrTables, ImportRolledBackLeavesNeitherDatabaseChanged) {
    using namespace DBMGR_MODULE;
    OpenNewDocumentTables();
    // One row goes into each of two files, Areas in TREVAST.MDB and LayerConfig in CONFIG.MDB,
    // because the import's transaction has to cover both.
    auto addRows = [] {
        AreasTable->add_new();
        (*AreasTable)["Name"].set_value(platform::com::Variant::from_utf8("Imported"));
        (*AreasTable)["AreaID"].set_value(platform::com::Variant(std::int32_t{65537}));
        AreasTable->update();
        LayerConfigTable->add_new();
        (*LayerConfigTable)["Code"].set_value(platform::com::Variant(std::int16_t{12}));
        LayerConfigTable->update();
    };
    auto rows = [] {
        return std::pair{docdb_testing::sqlite3_cli(TrevastPath, "SELECT count(*) FROM Areas"),
                         docdb_testing::sqlite3_cli(ConfigPath, "SELECT count(*) FROM LayerConfig")};
    };
    // The rollback comes first so that the counts are plain: 0 and 0 after it, then 1 and 1 after
    // the commit. The other way round the committed rows would still be there.
    for (bool rollback : {true, false}) {
        SCOPED_TRACE(rollback);
        // The area table is opened on purpose, to show that starting an import closes it; it is
        // opened again further down for the same check on ending one.
        AREAS_MODULE::OpenAreaTableRs = WorkDB->open_recordset("Area0x00000001");
        OpenDBForImport();
        EXPECT_FALSE(AREAS_MODULE::OpenAreaTableRs);
        // OpenDBForImport leaves exactly one transaction open, which CloseDBForImport must end
        // whether it commits or rolls back.
        EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 1);
        addRows();
        // A table closed inside the transaction neither commits it nor says anything.
        CloseTable(StationsTable);
        StationsTable.reset();
        AREAS_MODULE::OpenAreaTableRs = WorkDB->open_recordset("Area0x00000001");
        CloseDBForImport(rollback);
        EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
        EXPECT_FALSE(AREAS_MODULE::OpenAreaTableRs);
        const std::string expected = rollback ? "0" : "1";
        EXPECT_EQ(rows(), std::pair(expected, expected));
    }
    EXPECT_TRUE(boxes().boxes().empty());

    // Without a transaction to end: said, and the area table is closed all the same.
    boxes().expect(1);
    // The transaction has already ended, so the commit raises an error. It is reported in a box
    // and not thrown, and the open area table must not be left behind.
    AREAS_MODULE::OpenAreaTableRs = WorkDB->open_recordset("Area0x00000001");
    CloseDBForImport(false);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].text,
              STDFMT_MODULE::StdFmtMsg("An error has occurred in CloseDBForImport: ^1",
                                       {platform::com::Variant::from_utf8(dao::error_text(dao::err::NoTransaction))}));
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    EXPECT_FALSE(AREAS_MODULE::OpenAreaTableRs);
}

TEST_F(DbmgrTables, CloseTableOfNothingAndMoveFirstOfAnEmptyTable) {
    OpenNewDocumentTables();
    DBMGR_MODULE::RecordsetPtr none;
    EXPECT_NO_THROW(DBMGR_MODULE::CloseTable(none));
    // A new document has no areas; an empty table is answered with false and raises no error.
    EXPECT_FALSE(DBMGR_MODULE::TryMoveFirst(*DBMGR_MODULE::AreasTable));
}

// ---- tables from field lists, feature rows ----

TEST_F(DbmgrTables, CreateTableFromListMakesTheFieldsAndTheKeyIndex) {
    using dao::FieldType;
    OpenNewDocumentTables();
    struct Field {
        const char* name;
        FieldType type;
        int size;
    };
    const struct {
        const char* table;
        // Entries are name=code,size separated by \x01. Code 6 is text, 80 long when the size is
        // 0; on other types a size is ignored, so "C=2,7" is a plain LONG. Blanks around name and
        // code are dropped, and codes such as 9 or x give an integer. The T4 literal is split
        // after \x01 because a following B to F would be read as part of the hex escape.
        std::string list;
        const char* key;
        std::vector<Field> fields;
        std::string declared;  // the stored columns, as sqlite3 reads them
    } cases[] = {
        {"T1", "Name=6,0", "", {{"Name", FieldType::Text, 80}}, "Name TEXT(80)"},
        {"T2", "Name=6,12", "", {{"Name", FieldType::Text, 12}}, "Name TEXT(12)"},
        {"T3", "Flag=9,0", "", {{"Flag", FieldType::Integer, 0}}, "Flag SHORT"},
        {"T4", " A = 0 \x01" "B=1\x01" "C=2,7\x01" "D=3\x01" "E=4\x01" "F=5\x01" "G=x,3",
         "",
         {{"A", FieldType::Boolean, 0}, {"B", FieldType::Integer, 0}, {"C", FieldType::Long, 0},
          {"D", FieldType::Single, 0}, {"E", FieldType::Double, 0}, {"F", FieldType::Date, 0},
          {"G", FieldType::Integer, 0}},
         "A BIT, B SHORT, C LONG, D SINGLE, E DOUBLE, F DATETIME, G SHORT"},
        {"Area0x00010001", "FeatureID=2\x01LayerID=2\x01StateFlags=1", "FeatureID",
         {{"FeatureID", FieldType::Long, 0}, {"LayerID", FieldType::Long, 0}, {"StateFlags", FieldType::Integer, 0}},
         "FeatureID LONG, LayerID LONG, StateFlags SHORT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        DBMGR_MODULE::CreateTableFromList(c.table, c.list, c.key);
        const dao::TableDef def = DBMGR_MODULE::TrevastDB->tables().find(c.table);
        ASSERT_EQ(def.fields.size(), c.fields.size());
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(def.fields[i].name, c.fields[i].name);
            EXPECT_EQ(def.fields[i].type, c.fields[i].type);
            // The size is compared for text only; the zeros listed with the other types are mere
            // fillers.
            if (c.fields[i].type == FieldType::Text) {
                EXPECT_EQ(def.fields[i].size, c.fields[i].size);
            }
        }
        // The declared columns, read by SQLite itself (quotes dropped).
        std::string declared;
        for (char ch : docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                   std::string("SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('") +
                                       c.table + "')"))
            if (ch != '"') declared += ch;
        EXPECT_EQ(declared, c.declared);
        // An empty key asks for no index. With "FeatureID" the table gets one index named
        // FeatureIDIDX, ascending, unique and primary.
        if (*c.key) {
            ASSERT_EQ(def.indexes.size(), 1u);
            EXPECT_EQ(def.indexes[0].name, std::string(c.key) + "IDX");
            EXPECT_EQ(def.indexes[0].fields_text(), std::string("+") + c.key);
            EXPECT_TRUE(def.indexes[0].unique && def.indexes[0].primary);
        } else {
            EXPECT_TRUE(def.indexes.empty());
        }
    }
    // No handler of its own: a table that exists is the caller's error.
    EXPECT_EQ(vanilla_testing::raisedError([] { DBMGR_MODULE::CreateTableFromList("T1", "Name=6,0", ""); }),
              dao::err::TableExists);
}

TEST(DbmgrFieldTypes, FieldTypeFromCodeMapsTheSevenCodesAndAnythingElseToInteger) {
    using platform::com::Variant;
    // Codes 0 to 6 give 1, 3, 4, 6, 7, 8 and 10, whether they come as numbers or as text with
    // blanks around it. A fraction is not rounded to a code: 2.5 gives 3, the integer type, as do
    // null and empty text.
    const std::pair<Variant, int> cases[] = {
        {Variant(std::int16_t{0}), 1}, {Variant(std::int32_t{1}), 3}, {Variant::from_utf8("2"), 4},
        {Variant(3.0), 6},             {Variant::from_utf8(" 4 "), 7}, {Variant(std::int16_t{5}), 8},
        {Variant::from_utf8("6"), 10}, {Variant(std::int16_t{7}), 3},  {Variant(2.5), 3},
        {Variant::from_utf8("x"), 3},  {Variant::null(), 3},           {Variant::from_utf8(""), 3},
    };
    for (const auto& [code, type] : cases) EXPECT_EQ(DBMGR_MODULE::FieldTypeFromCode(code), type);
}

TEST_F(DbmgrTables, DeleteFeatureRowRemovesOnlyAnExistingRow) {
    using namespace DBMGR_MODULE;
    OpenNewDocumentTables();
    // Area 1's table as the open area table.
    AREAS_MODULE::OpenAreaTableRs = WorkDB->open_recordset("Area0x00000001");
    // The rows are looked up by feature number, so the recordset is put on that index before any
    // delete.
    AREAS_MODULE::OpenAreaTableRs->set_index("FeatureIDIDX");
    // Must match the area number passed to DeleteFeatureRow, so that the recordset opened above
    // counts as that area's table.
    AREAS_MODULE::OpenAreaID = 1;
    auto addRow = [](std::int32_t id) {
        auto& t = *AREAS_MODULE::OpenAreaTableRs;
        t.add_new();
        t["FeatureID"].set_value(platform::com::Variant(id));
        t["LayerID"].set_value(platform::com::Variant(std::int32_t{1}));
        t.update();
    };
    auto ids = [] { return docdb_testing::sqlite3_cli(TrevastPath, "SELECT group_concat(FeatureID) FROM Area0x00000001"); };
    addRow(5);
    // Feature 7 does not exist and leaves "5"; 5 is then deleted; the second 5 finds an empty
    // table. A missing row is thus no error, and no neighbouring row is deleted in its place.
    for (auto [id, after] : {std::pair{7, "5"}, {5, ""}, {5, ""}}) {
        SCOPED_TRACE(id);
        EXPECT_NO_THROW(DeleteFeatureRow(1, id));
        EXPECT_EQ(ids(), after);
    }
    addRow(8);
    addRow(9);
    DeleteFeatureRow(1, 8);
    EXPECT_EQ(ids(), "9");
    // The table stands on the row left.
    ASSERT_FALSE(AREAS_MODULE::OpenAreaTableRs->eof());
    EXPECT_EQ((*AREAS_MODULE::OpenAreaTableRs)["FeatureID"].value().lVal, 9);
}

}  // namespace
