// The attribute database of a new document and the feature records in it: the template's
// FormState table, the tables opened and closed with the sink told, records found or made from
// the defaults row and the current record's flagged fields, the copy command as an undoable
// edit, a failing creation rolled back, a read-only document, names that hold quotes and
// pattern characters, and an area whose attributes lie elsewhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace attrmgr_test {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
namespace am = ATTRMGR_MODULE;
using com::Variant;

constexpr const char* kTrees =
    "INSERT INTO Trees (AreaID, FeatureID, Species, Height, Girth, Tag) VALUES ";

void AddTable(dao::Database& db, const std::string& name) {
    dao::TableDef t(name);
    t.add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long);
    t.add_field("Species", dao::FieldType::Text, 50).add_field("Height", dao::FieldType::Double);
    t.add_field("Girth", dao::FieldType::Double).add_field("Tag", dao::FieldType::Text, 6);
    t.add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
    db.tables().append(t);
}

// The document's ATTRIBS.MDB from the template with the attribute table Trees (Species, Height,
// Girth and a 6-character Tag after the ids), its defaults row ('?', 3, 1, 'D1'), the record of
// feature 1/5 ('Oak', 7, 2, 'T009') and its FormState row (no copying, no current record); its
// path.
std::string MakeTreesDatabase() {
    const std::string path = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
    std::filesystem::copy_file(TREVAST_MODULE::TrevastDir + "ATTRIBS.MDB", path,
                               std::filesystem::copy_options::overwrite_existing);
    const auto db = dao::Engine::instance().open(path);
    AddTable(*db, "Trees");
    db->execute(std::string(kTrees) + "(2147483647, 2147483647, '?', 3, 1, 'D1')");
    db->execute(std::string(kTrees) + "(1, 5, 'Oak', 7, 2, 'T009')");
    db->execute("INSERT INTO FormState (FormName, CopyCurrent, FieldFlags) VALUES ('Trees', False, '')");
    db->close();
    return path;
}

// The table's current record in FormState as "area,feature" ("-" for Null), read by sqlite3.
std::string CurrentIn(const std::string& path, const std::string& table) {
    return docdb_testing::sqlite3_cli(path, "SELECT ifnull(CurrentAreaID, '-') || ',' || ifnull(CurrentFeatureID, '-') "
                                            "FROM FormState WHERE FormName = '" + table + "'");
}

// Trees' record of feature 1/n as "Species|Height|Girth|Tag", read by sqlite3.
std::string RecordIn(const std::string& path, std::int32_t feature) {
    return docdb_testing::sqlite3_cli(
        path, "SELECT ifnull(Species, 'Null') || '|' || ifnull(Height, 'Null') || '|' || ifnull(Girth, 'Null') || "
              "'|' || ifnull(Tag, 'Null') FROM Trees WHERE AreaID = 1 AND FeatureID = " + std::to_string(feature));
}

std::int32_t UndoTag() { return vb::CLng(com::Late(com::Late(TREVAST_MODULE::MapDocument).get("Undo")).get("Tag")); }

// A new document with the map control's document and the Trees database, opened as the
// document's with the attribute sink scripted.
class AttribRecords : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenDocumentWithLayers();
        path = MakeTreesDatabase();
        host_testing::RegisterScriptedSinks({"AttribSink"});
        am::InitAttribDatabase();
    }
    void TearDown() override {
        am::CloseAttribDatabase();
        host_testing::UnloadAll({"AttribSink"});
        DocDbTest::TearDown();
    }
    // The table Posts with a unique Code: its defaults row (P0), the record of 1/5 (P5), the
    // current one, and a FormState row that copies nothing.
    static void AddPosts(dao::Database& db) {
        dao::TableDef posts("Posts");
        posts.add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long);
        posts.add_field("Code", dao::FieldType::Text, 10);
        posts.add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
        posts.add_index(dao::IndexDef::make("CodeIDX", "Code", true));
        db.tables().append(posts);
        db.execute("INSERT INTO Posts (AreaID, FeatureID, Code) VALUES (2147483647, 2147483647, 'P0')");
        db.execute("INSERT INTO Posts (AreaID, FeatureID, Code) VALUES (1, 5, 'P5')");
        db.execute("INSERT INTO FormState (FormName, CopyCurrent, FieldFlags, CurrentAreaID, CurrentFeatureID) "
                   "VALUES ('Posts', True, '000', 1, 5)");
    }
    std::string Sql(const std::string& statement) const { return docdb_testing::sqlite3_cli(path, statement); }
    std::string Current(const std::string& table = "Trees") const { return CurrentIn(path, table); }
    std::string Record(std::int32_t feature) const { return RecordIn(path, feature); }
    std::string path;
};

// A new document's attribute database holds FormState, empty, keyed by FormNameIDX; opening
// the document's databases opens it on that index and tells the attribute sink, closing them
// forgets it and tells the sink again.
TEST_F(AttribRecords, TheTemplatesFormStateOpensAndClosesWithTheSinkTold) {
    const std::string blank = TREVAST_MODULE::TrevastDir + "ATTRIBS.MDB";
    EXPECT_EQ(docdb_testing::sqlite3_cli(blank, "SELECT count(*) FROM FormState"), "0");
    EXPECT_EQ(docdb_testing::sqlite3_cli(blank, "SELECT group_concat(name || ' ' || type, ', ') FROM "
                                                "pragma_table_info('FormState')"),
              "FormName TEXT(255), CopyCurrent BIT, FieldFlags TEXT(255), CurrentAreaID LONG, CurrentFeatureID LONG");
    {
        const auto db = dao::Engine::instance().open(blank, {.read_only = true});
        const dao::TableDef state = db->tables().find("FormState");
        ASSERT_EQ(state.indexes.size(), 1u);
        EXPECT_EQ(state.indexes[0].name, "FormNameIDX");
        EXPECT_EQ(state.indexes[0].fields_text(), "+FormName");
        EXPECT_TRUE(state.indexes[0].unique);
        db->close();
    }
    ASSERT_TRUE(am::FormState);
    EXPECT_EQ(am::AttribsDBPath, path);
    EXPECT_TRUE(am::FormState->seek("=", Variant::from_utf8("trees")));
    EXPECT_FALSE(am::LayerMappings);
    EXPECT_EQ(host_testing::SinkLog(), "AttribSink Fire OpenAttribTables\n");
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 5, false, false));
    am::CloseAttribDatabase();
    EXPECT_FALSE(am::AttribsDB);
    EXPECT_FALSE(am::amAttrTbl);
    EXPECT_FALSE(am::FormState);
    EXPECT_EQ(host_testing::SinkLog(), "AttribSink Fire CloseAttribTables\n");
    // Closing again is no error.
    am::CloseAttribDatabase();
}

// A new record: the defaults row, its own ids, then (when the table copies) the current
// record's C fields as they are and its A and D fields counted, a Null source copied by C and
// skipped by A, nothing for positions FieldFlags does not reach. The record made becomes
// current when the table copies or when asked.
TEST_F(AttribRecords, ANewRecordStartsFromTheDefaultsAndTheCurrentRecordsFlaggedFields) {
    auto& db = *am::AttribsDB;
    db.execute(std::string(kTrees) + "(1, 6, Null, Null, 4, 'X')");
    const struct {
        const char* name;
        bool copy;
        const char* flags;
        std::int32_t current, feature;
        bool makeCurrent;
        const char* record;
        const char* currentAfter;
    } cases[] = {
        {"no copying", false, "00CADA", 5, 10, false, "?|3.0|1.0|D1", "1,5"},
        {"no copying, made current", false, "00CADA", 5, 11, true, "?|3.0|1.0|D1", "1,11"},
        {"C, A and D", true, "00CADA", 5, 12, false, "Oak|8.0|1.0|T10", "1,12"},
        {"Null sources", true, "00CADA", 6, 13, false, "Null|3.0|3.0|X1", "1,13"},
        {"short flags", true, "00C", 5, 14, false, "Oak|3.0|1.0|D1", "1,14"},
        {"other characters", true, "00xa0B", 5, 15, false, "?|3.0|1.0|D1", "1,15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.execute(std::string("UPDATE FormState SET CopyCurrent = ") + (c.copy ? "True" : "False") +
                   ", FieldFlags = '" + c.flags + "', CurrentAreaID = 1, CurrentFeatureID = " +
                   std::to_string(c.current) + " WHERE FormName = 'Trees'");
        ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, c.feature, true, c.makeCurrent));
        EXPECT_EQ(vb::CLng((*am::amAttrTbl)["FeatureID"].value()), c.feature);
        EXPECT_EQ(vb::CLng((*am::amAttrTbl)["AreaID"].value()), 1);
        EXPECT_EQ(Record(c.feature), c.record);
        EXPECT_EQ(Current(), c.currentAfter);
        EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
    }
    // The sources and the defaults row are as they were; a found record is not made again, and
    // found with MakeCurrent false it leaves the current record alone.
    EXPECT_EQ(Record(5), "Oak|7.0|2.0|T009");
    EXPECT_EQ(Sql("SELECT Species || Height || Girth || Tag FROM Trees WHERE AreaID = 2147483647"), "?3.01.0D1");
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 5, true, false));
    EXPECT_EQ(Current(), "1,15");
    EXPECT_EQ(Sql("SELECT count(*) FROM Trees"), "9");
    // Not found and not to be made: false, nothing written.
    EXPECT_FALSE(am::AM_SeekFeatureAttrib("Trees", 1, 99, false, true));
    EXPECT_EQ(Sql("SELECT count(*) FROM Trees"), "9");
    EXPECT_EQ(Current(), "1,15");
    EXPECT_EQ(boxes().pending(), 0u);
}

// A table without a defaults row gives a new record its ids alone.
TEST_F(AttribRecords, WithoutADefaultsRowANewRecordHasItsIdsAlone) {
    am::AttribsDB->execute("DELETE FROM Trees WHERE AreaID = 2147483647");
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 8, true, true));
    EXPECT_EQ(Record(8), "Null|Null|Null|Null");
    EXPECT_EQ(Current(), "1,8");
}

// Whether amAttrTbl stands on the table's current record.
TEST_F(AttribRecords, TheCurrentRecordIsKnownByItsIds) {
    EXPECT_FALSE(am::AM_IsCurrentRecord("Trees"));  // no record sought
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 5, false, false));
    EXPECT_FALSE(am::AM_IsCurrentRecord("Trees"));  // no current record yet
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 5, false, true));
    EXPECT_TRUE(am::AM_IsCurrentRecord("Trees"));
    EXPECT_FALSE(am::AM_IsCurrentRecord("Walls"));  // no FormState row
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 6, true, false));
    EXPECT_FALSE(am::AM_IsCurrentRecord("Trees"));
}

// The copy command copies the current record's flagged fields into another feature's record
// whatever CopyCurrent says, as one edit of the map document's undo group -20, and makes that
// record current; onto the current record itself, or for a feature without a record, it does
// nothing.
TEST_F(AttribRecords, TheCopyCommandCopiesTheCurrentRecordAsAnUndoableEdit) {
    auto& db = *am::AttribsDB;
    db.execute(std::string(kTrees) + "(1, 9, 'Elm', 1, 1, 'E1')");
    db.execute("UPDATE FormState SET FieldFlags = '00CA0A', CurrentAreaID = 1, CurrentFeatureID = 5 "
               "WHERE FormName = 'Trees'");
    EXPECT_TRUE(am::AM_CopyLastRecord("Trees", 1, 9));
    EXPECT_EQ(Record(9), "Oak|8.0|1.0|T10");
    EXPECT_EQ(Current(), "1,9");
    EXPECT_EQ(UndoTag(), -20);
    EXPECT_EQ(am::amAttrTbl->edit_mode(), dao::EditMode::None);
    const struct {
        const char* name;
        std::int32_t feature;
    } nothing[] = {{"the current record", 9}, {"no record", 77}};
    for (const auto& c : nothing) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(am::AM_CopyLastRecord("Trees", 1, c.feature));
        EXPECT_EQ(Record(9), "Oak|8.0|1.0|T10");
        EXPECT_EQ(Current(), "1,9");
        EXPECT_EQ(Sql("SELECT count(*) FROM Trees"), "3");
    }
    // The group was closed: the next one stands on its own.
    const com::Late undo(com::Late(TREVAST_MODULE::MapDocument).get("Undo"));
    undo.call("Begin", {Variant(std::int32_t{-6})});
    undo.call("AddAsTransaction", {Variant(std::int32_t{-6}), Variant::from_utf8("")});
    undo.call("End");
    EXPECT_EQ(UndoTag(), -6);
}

// A creation whose record cannot be stored (a unique Tag the defaults row already holds) is
// told and rolled back whole: no record, the current record the one before, the database
// sound, the transaction level 0.
TEST_F(AttribRecords, AFailingCreationIsRolledBackWhole) {
    auto& db = *am::AttribsDB;
    AddPosts(db);
    boxes().expect(1, "Unexpected error in AM_SeekFeatureAttr:");
    EXPECT_FALSE(am::AM_SeekFeatureAttrib("Posts", 1, 7, true, true));
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
    EXPECT_EQ(dao::Engine::instance().workspace().depth(), 0);
    EXPECT_EQ(am::amAttrTbl->edit_mode(), dao::EditMode::None);
    EXPECT_EQ(Sql("SELECT group_concat(FeatureID) FROM (SELECT FeatureID FROM Posts ORDER BY FeatureID)"), "5,2147483647");
    EXPECT_EQ(Current("Posts"), "1,5");
    EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok");
    // The table takes the next record once the clash is gone.
    db.execute("UPDATE Posts SET Code = Null WHERE AreaID = 2147483647");
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Posts", 1, 7, true, false));
    EXPECT_EQ(Current("Posts"), "1,7");
}

// An edit whose record cannot be stored reaches the caller with the record dropped and its
// undo group closed, so the next group stands on its own.
TEST_F(AttribRecords, AnEditThatCannotBeStoredStillClosesItsUndoGroup) {
    AddPosts(*am::AttribsDB);
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Posts", 1, 5, false, false));
    am::AM_BeginEdit(1, 5);
    EXPECT_EQ(am::amAttrTbl->edit_mode(), dao::EditMode::InProgress);
    (*am::amAttrTbl)["Code"].set_value(Variant::from_utf8("P0"));
    EXPECT_NE(vanilla_testing::raisedError([] { am::AM_EndEdit(); }), 0);
    EXPECT_EQ(am::amAttrTbl->edit_mode(), dao::EditMode::None);
    EXPECT_EQ(Sql("SELECT Code FROM Posts WHERE FeatureID = 5"), "P5");
    const com::Late undo(com::Late(TREVAST_MODULE::MapDocument).get("Undo"));
    undo.call("Begin", {Variant(std::int32_t{-6})});
    undo.call("AddAsTransaction", {Variant(std::int32_t{-6}), Variant::from_utf8("")});
    undo.call("End");
    EXPECT_EQ(UndoTag(), -6);
}

// A read-only document's attribute database opens read-only: records are found, but a
// creation fails with its message and writes nothing.
TEST_F(AttribRecords, AReadOnlyDocumentFindsRecordsAndMakesNone) {
    am::CloseAttribDatabase();
    DBMGR_MODULE::DocDBReadOnly = true;
    am::InitAttribDatabase();
    ASSERT_TRUE(am::AttribsDB);
    EXPECT_TRUE(am::AttribsDB->read_only());
    const std::string before = Sql("SELECT count(*) FROM Trees") + Current();
    EXPECT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 5, false, false));
    boxes().expect(1, "Unexpected error in AM_SeekFeatureAttr:");
    EXPECT_FALSE(am::AM_SeekFeatureAttrib("Trees", 1, 6, true, true));
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(Sql("SELECT count(*) FROM Trees") + Current(), before);
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
}

// Table names holding quotes, pattern characters and a comment are found exactly: each seek
// makes its record in its own table and marks its own FormState row, and no other.
TEST_F(AttribRecords, NamesWithQuotesAndPatternCharactersAreFoundExactly) {
    auto& db = *am::AttribsDB;
    const char* names[] = {"Tree's", "Tree\"s", "Tree%", "Tree*", "Tree;--"};
    for (const char* name : names) {
        AddTable(db, name);
        auto add = db.query("PARAMETERS [pName] Text; INSERT INTO FormState (FormName, CopyCurrent) VALUES ([pName], False)");
        add->set_param("pName", Variant::from_utf8(name));
        add->execute();
    }
    am::CloseAttribTables();
    am::OpenAttribTables();
    std::int32_t feature = 20;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(am::AM_SeekFeatureAttrib(name, 1, feature, true, true));
        EXPECT_TRUE(am::AM_IsCurrentRecord(name));
        ++feature;
    }
    EXPECT_EQ(Sql("SELECT group_concat(FormName || '=' || ifnull(CurrentFeatureID, '-'), ' ') FROM FormState"),
              "Trees=- Tree's=20 Tree\"s=21 Tree%=22 Tree*=23 Tree;--=24");
    EXPECT_EQ(Sql("SELECT count(*) FROM Trees"), "2");
    EXPECT_EQ(Sql("SELECT FeatureID FROM \"Tree%\""), "22");
    EXPECT_EQ(Sql("SELECT FeatureID FROM \"Tree;--\""), "24");
}

// An area whose attributes lie in another database finds nothing, whatever the id's sign, and
// leaves amAttrTbl on the record it held.
TEST_F(AttribRecords, AnAreaWithAnExternalDatabaseLeavesTheRecordAlone) {
    ASSERT_TRUE(am::AM_SeekFeatureAttrib("Trees", 1, 5, false, false));
    const auto held = am::amAttrTbl;
    const com::Ptr<forms_testing::AreaDatabases> areas = com::make_object<forms_testing::AreaDatabases>();
    const com::Ptr<com::IDispatch> document = TREVAST_MODULE::MapDocument;
    TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::query(areas.get(), com::IID_IDispatch);
    for (const std::int32_t feature : {5, 0, -5}) {
        SCOPED_TRACE(feature);
        EXPECT_FALSE(am::AM_SeekFeatureAttrib("Trees", 2, feature, true, true));
        EXPECT_EQ(am::amAttrTbl, held);
        EXPECT_FALSE(am::amAttrTblExternal);
        EXPECT_EQ(vb::CLng((*am::amAttrTbl)["FeatureID"].value()), 5);
    }
    TREVAST_MODULE::MapDocument = document;
    EXPECT_EQ(Sql("SELECT count(*) FROM Trees"), "2");
    EXPECT_EQ(Current(), "-,-");
}

// The copy command over the main window's document is undone by Edit > Undo, which names it:
// the record's fields come back.
class AttribEditUndo : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        path = MakeTreesDatabase();
        am::InitAttribDatabase();
    }
    void TearDown() override {
        am::CloseAttribDatabase();
        MainWindowTest::TearDown();
    }
    std::string path;
};

TEST_F(AttribEditUndo, TheCopyCommandIsUndoneByEditUndo) {
    auto& db = *am::AttribsDB;
    db.execute(std::string(kTrees) + "(1, 9, 'Elm', 1, 1, 'E1')");
    db.execute("UPDATE FormState SET FieldFlags = '00CA0A', CurrentAreaID = 1, CurrentFeatureID = 5 "
               "WHERE FormName = 'Trees'");
    ASSERT_TRUE(am::AM_CopyLastRecord("Trees", 1, 9));
    EXPECT_EQ(RecordIn(path, 9), "Oak|8.0|1.0|T10");
    std::int32_t tag = UndoTag();
    EXPECT_EQ(tag, -20);
    EXPECT_EQ(vb::CStr(window_->mnuEditUndo().get("Caption")), "Undo " + UNDO_MODULE::UndoTagToText(tag));
    window_->mnuEditUndo().click();
    EXPECT_EQ(RecordIn(path, 9), "Elm|1.0|1.0|E1");
    EXPECT_EQ(RecordIn(path, 5), "Oak|7.0|2.0|T009");
    EXPECT_EQ(boxes().pending(), 0u);
}

// A counter: numbers by the step, a text by its last run of digits (leading zeros go) or with
// "1" added, never longer than the field.
TEST(AttributeIncrement, ValuesCountByTheStepWithinTheFieldSize) {
    const struct {
        Variant value;
        std::int32_t size, step;
        const char* counted;
    } cases[] = {
        {Variant::from_utf8("ABC009"), 6, 1, "ABC10"},  {Variant::from_utf8("X"), 6, 1, "X1"},
        {Variant(41.5), 0, 1, "42.5"},                  {Variant::from_utf8("ABC999"), 6, 1, "ABC100"},
        {Variant::from_utf8("ZZZZZZ"), 6, 1, "ZZZZZZ"}, {Variant::from_utf8("A10B"), 6, -1, "A9B"},
        {Variant::from_utf8(""), 6, 1, "1"},            {Variant(std::int16_t{3}), 0, -1, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted);
        EXPECT_EQ(vb::CStr(am::AM_IncrementValue(c.value, c.size, c.step)), c.counted);
    }
}

}  // namespace attrmgr_test
