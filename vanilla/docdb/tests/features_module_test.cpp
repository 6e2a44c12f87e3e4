/*
 * Checks how feature rows are parsed, stored, read, marked and removed in the per-area tables. The
 * row tests prepare rows by direct SQL, run one function of FEATURES_MODULE and compare the
 * table's text with an "id:layer:flags" string. Scripted objects take the place of features, the
 * undo manager and the sink, so their logs show which writes were journalled and who was told.
 * Layer, import and clash behaviour is chosen through module globals, which must be set before the
 * call under test.
 */
#include "vanilla/docdb/FEATURES_MODULE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/objects/DRAWNOBJ.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/docdb/tests/feature_rows_testing.h"

namespace {

using platform::com::Variant;

// A token has the form name=value,number and ends at the separator. The first case shows blanks
// trimmed from name and value, 10 read as the number, and "Code=5,2" left in the list for the next
// call.
TEST(ParseFieldToken, SplitsOneTokenAndLeavesTheRest) {
    // The separator and the text after it are written as two literals in the first case, because a
    // hex escape takes in every hex digit that follows and would swallow the C of "Code".
    struct Case {
        const char* list;
        const char* name;
        const char* value;  // null: Null
        std::int16_t number;
        const char* rest;
    } cases[] = {
        {" Name = Roads ,10\x01" "Code=5,2", "Name", "Roads", 10, "Code=5,2"},
        {"Code=__#NULL#__,2", "Code", nullptr, 2, ""},
        {"Text=a,b,c", "Text", "a", 0, ""},        // the number is what follows the first comma
        {"Flag=1", "Flag", "1", 0, ""},            // no number: 0
        {"Size=7,2.5", "Size", "7", 2, ""},        // rounded half to even
        {"=x,1\x01\x01", "", "x", 1, "\x01"},
        {"Bare", "Bare", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::string list = c.list, name;
        Variant value;
        // Starts at a value no case expects, so a token without a number must really write 0 to
        // pass.
        std::int16_t number = -1;
        FEATURES_MODULE::ParseFieldToken(list, name, value, number, "\x01");
        EXPECT_EQ(name, c.name);
        if (c.value)
            EXPECT_EQ(platform::vb::CStr(value), c.value);
        else
            EXPECT_EQ(value.vt, platform::com::VT_NULL);
        EXPECT_EQ(number, c.number);
        // The list is cut down in place and just one separator is used up: "=x,1" followed by two
        // separators leaves the second one, an empty token.
        EXPECT_EQ(list, c.rest);
    }
}

// The numbers 10 and 4 are DAO's type codes for Text and Long. Both fields are given size 12, and
// the Long must still end with size 0.
TEST(SetupField, GivesTheSizeOnlyToText) {
    platform::dao::FieldDef text, number;
    FEATURES_MODULE::SetupField(text, "Name", 10, 12);
    FEATURES_MODULE::SetupField(number, "Count", 4, 12);
    EXPECT_EQ(text.name, "Name");
    EXPECT_EQ(text.type, platform::dao::FieldType::Text);
    EXPECT_EQ(text.size, 12);
    EXPECT_EQ(number.type, platform::dao::FieldType::Long);
    EXPECT_EQ(number.size, 0);
}

// ---- the rows of the area tables ----

namespace dao = platform::dao;
namespace vb = platform::vb;
namespace f = FEATURES_MODULE;
namespace l = LAYERS_MODULE;
using feature_rows_testing::FeatureRowsTest;
using feature_rows_testing::ScriptedFeature;
using feature_rows_testing::ScriptedObject;
using platform::com::Late;
using platform::com::Ptr;

class FeatureRows : public FeatureRowsTest {
protected:
    // Journalled writes go to a scripted undo manager, as inside an engine transaction.
    Ptr<ScriptedObject> JournalOn() {
        // The undo module holds its own reference, and the returned one lets the test read the
        // log. Each call installs a new manager, so calling it inside a loop gives every case an
        // empty log.
        Ptr<ScriptedObject> manager = platform::com::make_object<ScriptedObject>();
        UNDO_MODULE::UndoState = 1;
        UNDO_MODULE::UndoManager = Ptr<platform::com::IDispatch>::retain_raw(manager.get());
        return manager;
    }
    // AddFeatureRecord may change the id it is passed when there is a clash. `id` is a local copy
    // here, so the returned value is the id the row really got, such as 41 for a requested 5.
    static std::int32_t Add(const Late& feature, std::int32_t areaID, std::int32_t id, std::int32_t classID = 0xA0000,
                            const Late& parent = Late()) {
        f::AddFeatureRecord(feature, parent, areaID, id, classID);
        return id;
    }
    // A table of the area's name with the three columns and one more thing.
    static void MakeAreaTable(std::int32_t areaID, const dao::FieldDef* extra, const char* uniqueExtraIndex) {
        dao::TableDef def(AREAS_MODULE::AreaTableName(areaID));
        def.add_field("FeatureID", dao::FieldType::Long);
        def.add_field("LayerID", dao::FieldType::Long);
        def.add_field("StateFlags", dao::FieldType::Integer);
        if (extra) def.add_field(*extra);
        // Uses the same index name and key as the tables made by CreateAreaTable, so that the
        // module can work with this table as with its own.
        def.add_index(dao::IndexDef::make("FeatureIDIDX", "FeatureID", true, true));
        // uniqueExtraIndex is the name of the column to index, not of the index. It makes a second
        // place where a duplicate can occur while FeatureID itself is free.
        if (uniqueExtraIndex) def.add_index(dao::IndexDef::make("ExtraIDX", uniqueExtraIndex, true));
        DBMGR_MODULE::TrevastDB->tables().append(def);
    }
};

TEST_F(FeatureRows, CreateAreaTableMakesTheKeyedThreeColumnTableAndOpensIt) {
    // SetUp has already made area 5's table, so there is no call here. The name is the area id as
    // eight hex digits.
    const dao::TableDef table = DBMGR_MODULE::TrevastDB->tables().find("Area0x00000005");
    ASSERT_EQ(table.fields.size(), 3u);
    const std::pair<const char*, dao::FieldType> fields[] = {
        {"FeatureID", dao::FieldType::Long}, {"LayerID", dao::FieldType::Long}, {"StateFlags", dao::FieldType::Integer}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table.fields[i].name, fields[i].first);
        EXPECT_EQ(table.fields[i].type, fields[i].second);
    }
    ASSERT_EQ(table.indexes.size(), 1u);
    EXPECT_EQ(table.indexes[0].name, "FeatureIDIDX");
    EXPECT_TRUE(table.indexes[0].primary);
    EXPECT_TRUE(table.indexes[0].unique);
    // Making a table also leaves the shared recordset open on it, so a following write to area 5
    // works on that table.
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 5);
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->name(), "Area0x00000005");
}

TEST_F(FeatureRows, ANewRowTakesTheParentsLayerElseTheClassOrTheCurrentLayer) {
    // One combination of class, current layer and parent. Rows are added without a feature object,
    // so the layer has to come from these three alone.
    struct Case {
        const char* what;
        std::int32_t classID;
        std::int32_t current;
        std::int32_t parentLayer;  // -1: no parent; 0: a parent without a row
        std::int32_t expected;
    };
    const std::int32_t annotations = l::AnnotationsLayerID, constructions = l::ConstructionsLayerID,
                       backSights = l::BackSightsLayerID;
    // A system layer that was not found would have id 0, and the annotation cases would then
    // compare against a meaningless value.
    ASSERT_NE(annotations, 0);
    const Case cases[] = {
        {"annotation", f::ClassAnnotation, kRoads, -1, annotations},
        {"annotation on BackSights", f::ClassAnnotation, backSights, -1, annotations},
        {"dimension", f::ClassDimension, kRoads, -1, constructions},
        {"network dimension base", f::ClassNetworkDimensionBase, kRoads, -1, constructions},
        {"network dimension", f::ClassNetworkDimension, kRoads, -1, constructions},
        {"dimension on BackSights", f::ClassDimension, backSights, -1, backSights},
        {"line", 0xA0000, kRoads, -1, kRoads},
        {"compound object", f::ClassCompound, kRails, -1, kRails},
        {"annotation under a parent", f::ClassAnnotation, kRoads, kRails, kRails},
        {"dimension under a parent", f::ClassDimension, kRoads, kRails, kRails},
        {"parent without a row", f::ClassAnnotation, kRoads, 0, kRoads},
    };
    // Ids count up from 100 so that all cases can share area 5's table. Parents live in area 1
    // under 900 + id, so the first one is 1000, and cannot clash with the rows being added.
    std::int32_t id = 100;
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        l::CurrentLayerID = c.current;
        Ptr<ScriptedObject> parent;
        if (c.parentLayer >= 0) {
            parent = ScriptedFeature(1, 900 + id);
            // With parentLayer 0 the parent exists as an object but has no row. Its layer then
            // reads as the current layer, which is why an annotation under it lands on Roads and
            // not on the annotations layer.
            if (c.parentLayer > 0) PutRow(1, 900 + id, c.parentLayer);
        }
        EXPECT_EQ(Add(Late(), 5, id, c.classID, parent ? parent->late() : Late()), id);
        EXPECT_EQ(f::GetFeatureLayer(Late(), id, 5), c.expected);
        // Ids rise with each case, so appending gives the same order as the sorted query. Every
        // new row must have flags 0.
        expected += (expected.empty() ? "" : " ") + std::to_string(id) + ":" + std::to_string(c.expected) + ":0";
        ++id;
    }
    EXPECT_EQ(Rows(5), expected);
    EXPECT_EQ(boxes().boxes().size(), 0u);
}

TEST_F(FeatureRows, TheCentreLineLayerEnlargesTheTextByThreeOnEveryAdd) {
    Ptr<ScriptedObject> feature = ScriptedFeature(5, 1);
    l::CurrentLayerID = kCentreLine;
    Add(feature->late(), 5, 1);
    // The size starts at 10, and 10 + 3 = 13 is put back into the scripted feature. The next add
    // therefore starts from 13 and gives 16.
    EXPECT_EQ(feature->logged("CharSize="), std::vector<std::string>{"CharSize=13"});
    // Also while a document is restored, even when the row is there and nothing is added.
    TREVAST_MODULE::DocumentRestoring = true;
    // Row 1 already exists, so this add leaves the table alone, yet the text still grows.
    Add(feature->late(), 5, 1);
    EXPECT_EQ(feature->logged("CharSize="), (std::vector<std::string>{"CharSize=13", "CharSize=16"}));
    TREVAST_MODULE::DocumentRestoring = false;
    // Another layer, or no feature, leaves it.
    l::CurrentLayerID = kRoads;
    Add(feature->late(), 5, 2);
    EXPECT_EQ(feature->logged("CharSize=").size(), 2u);
    l::CurrentLayerID = kCentreLine;
    // Without a feature there is no text to enlarge, but the row still goes to the centre line
    // layer, as 3:12:0 shows.
    Add(Late(), 5, 3);
    EXPECT_EQ(Rows(5), "1:12:0 2:10:0 3:12:0");
}

TEST_F(FeatureRows, WhileRestoringAnExistingRowStaysAsItIs) {
    // 0x8002 reads back as -32766. The row's layer and flags both differ from what a new row would
    // get, so any rewriting would show.
    PutRow(5, 3, kRails, 0x8002);
    l::CurrentLayerID = kRoads;
    TREVAST_MODULE::DocumentRestoring = true;
    Ptr<ScriptedObject> manager = JournalOn();
    Add(Late(), 5, 3);
    EXPECT_TRUE(manager->log.empty()) << "nothing written, nothing journalled";
    // Id 4 has no row, so restoring does not stop it from being added and journalled.
    Add(Late(), 5, 4);
    EXPECT_EQ(Rows(5), "3:11:-32766 4:10:0");
    ASSERT_EQ(manager->log.size(), 1u);
    // The first argument tells the kind of change: -6 for this added row, while the tests below
    // see -4 for a changed row and -5 for a removed one.
    EXPECT_EQ(manager->log[0].rfind("AddAsTransaction(-6,", 0), 0u) << manager->log[0];
    EXPECT_EQ(boxes().boxes().size(), 0u);
}

// The engine's own feature takes the new id.
TEST_F(FeatureRows, MovedClashesRenumberTheRowAndTheEngineFeature) {
    WithMapDocument();
    docdb_testing::CreateMapDocument(map->Document());
    // With this set, a clash is settled by giving the newcomer another id, with no message box.
    DBMGR_MODULE::MoveIDClashesSetting = 1;
    l::CurrentLayerID = kCentreLine;
    // The offset is tried first: 17 + 450000 = 450017. If that is taken, the highest id plus one
    // is used: 500000 + 1. For 2147483000 the sum would pass the 32-bit limit of 2147483647, so it
    // also takes the highest plus one, 2147483001.
    struct Case {
        const char* what;
        std::vector<std::int32_t> rows;
        std::int32_t id, expected;
    } cases[] = {
        {"moved on by 450000", {17}, 17, 450017},
        {"that one taken too: the highest plus one", {17, 450017, 500000}, 17, 500001},
        {"no room to move on: the highest plus one", {2147483000}, 2147483000, 2147483001},
    };
    std::int32_t area = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a table of its own, because the highest id in the table decides the
        // result.
        f::CreateAreaTable(area);
        for (std::int32_t id : c.rows) PutRow(area, id, kRoads, 2);
        const platform::com::Variant made = map->Document().call("NewFeature", {platform::com::Variant(CLASSID_TEXT)});
        ASSERT_EQ(made.vt, platform::com::VT_UNKNOWN);
        // NewFeature answers an IUnknown, while Late needs IDispatch, so the interface is asked
        // for first.
        const Late feature(Ptr<platform::com::IDispatch>::query(made.punkVal, platform::com::IID_IDispatch));
        feature.put("CharSize", platform::com::Variant(std::int16_t{10}));
        EXPECT_EQ(Add(feature, area, c.id, CLASSID_TEXT), c.expected);
        EXPECT_EQ(vb::CLng(feature.get("ID")), c.expected);
        // The new id does not cause a second enlargement: 10 becomes 13 once, even though the
        // first id clashed.
        EXPECT_EQ(vb::CLng(feature.get("CharSize")), 13);
        // The new row has the current layer and flags 0. The old row keeps layer 10 and flags 2,
        // so nothing is taken over from it or written to it.
        EXPECT_NE(Rows(area).find(std::to_string(c.expected) + ":12:0"), std::string::npos) << Rows(area);
        EXPECT_NE(Rows(area).find(std::to_string(c.id) + ":10:2"), std::string::npos) << "the old row stays";
        ++area;
    }
    EXPECT_EQ(boxes().boxes().size(), 0u);
}

TEST_F(FeatureRows, AnImportAsksOnceThenNumbersOnAndLaterClashesAreRepaired) {
    PutRow(5, 5, kRails, 0x8002);
    PutRow(5, 40, kRails, 0x8002);
    l::CurrentLayerID = kRoads;
    TREVAST_MODULE::ImportRunning = true;
    Ptr<ScriptedObject> feature = ScriptedFeature(5, 5);
    // 6 is the Yes answer. The box is expected before the add because the question comes up during
    // that call.
    boxes().expect(6, "File IDs appear to contain a duplicate");
    // The highest id in the table is 40, so the clashing 5 becomes 41 and the counter moves on to
    // 42.
    EXPECT_EQ(Add(feature->late(), 5, 5), 41);
    EXPECT_EQ(feature->logged("ID="), std::vector<std::string>{"ID=41"});
    EXPECT_EQ(TREVAST_MODULE::ImportNextFeatureID, 42) << "the rest of the file goes on from here";
    // A clash once the counter runs is repaired: the row is taken over.
    boxes().expect(1, "Error updating AreaTable 5 fid 40");
    // The counter is already running, so there is no second question. Row 40 goes from Rails with
    // flags 0x8002 to the current layer with flags 0, and the counter stays at 42.
    EXPECT_EQ(Add(Late(), 5, 40), 40);
    // Checks that every expected box really came up, which the row contents alone would not show.
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(Rows(5), "5:11:-32766 40:10:0 41:10:0");
    EXPECT_EQ(TREVAST_MODULE::ImportNextFeatureID, 42);
}

TEST_F(FeatureRows, AClashIsRepairedOutsideAnImportOrWhenTheQuestionIsDeclined) {
    l::CurrentLayerID = kRoads;
    struct Case {
        const char* what;
        bool importing;
    } cases[] = {{"not importing", false}, {"answered No", true}};
    std::int32_t area = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f::CreateAreaTable(area);
        PutRow(area, 8, kRails, 0x8006);
        TREVAST_MODULE::ImportRunning = c.importing;
        // 7 is the No answer. After it the import goes the same way as an ordinary add: the error
        // message, then the existing row taken over.
        if (c.importing) boxes().expect(7, "File IDs appear to contain a duplicate");
        boxes().expect(1, "Error updating AreaTable " + std::to_string(area) + " fid 8");
        Ptr<ScriptedObject> manager = JournalOn();
        EXPECT_EQ(Add(Late(), area, 8), 8);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(Rows(area), "8:10:0") << "layer rewritten, flags cleared";
        EXPECT_EQ(manager->logged("AddAsTransaction(-4,").size(), 1u) << "the take-over is journalled";
        // Declining must not start the import counter, so it keeps its initial 0.
        EXPECT_EQ(TREVAST_MODULE::ImportNextFeatureID, 0);
        ++area;
    }
}

// Only a clash of ids is handled; any other failure reaches the caller and no row is left
// pending on the shared table.
TEST_F(FeatureRows, AStoreFailureThatIsNoClashReachesTheCaller) {
    // A required column without a default, which AddFeatureRecord does not fill, makes the store
    // fail although the id is free.
    dao::FieldDef owner{.name = "Owner", .type = dao::FieldType::Long, .default_value = {}, .required = true};
    MakeAreaTable(6, &owner, nullptr);
    l::CurrentLayerID = kRoads;
    // Renumbering is switched on to show that only a duplicate key leads there; a missing value
    // must not be answered by trying other ids.
    DBMGR_MODULE::MoveIDClashesSetting = 1;
    EXPECT_EQ(vanilla_testing::raisedError([&] { Add(Late(), 6, 1); }), dao::err::NullField);
    // The recordset is shared by later calls, so the unfinished new row has to be cancelled before
    // the error leaves.
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->edit_mode(), dao::EditMode::None);
    EXPECT_EQ(Rows(6), "");
    EXPECT_EQ(boxes().boxes().size(), 0u);

    // A duplicate in another unique index leaves no row to take over: after the message the
    // clash itself reaches the caller.
    DBMGR_MODULE::MoveIDClashesSetting = 0;
    // LayerID must be unique here. Row 1 already uses layer 10, so adding id 2 on the same layer
    // clashes although no row 2 exists to take over.
    MakeAreaTable(7, nullptr, "LayerID");
    PutRow(7, 1, kRoads);
    boxes().expect(1, "Error updating AreaTable 7 fid 2");
    EXPECT_EQ(vanilla_testing::raisedError([&] { Add(Late(), 7, 2); }), dao::err::DuplicateKey);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->edit_mode(), dao::EditMode::None);
    EXPECT_EQ(Rows(7), "1:10:0");
    // Goes back to area 5, so the shared recordset must be free to move to another table after
    // both failures.
    EXPECT_EQ(Add(Late(), 5, 2), 2) << "the shared table goes on working";
}

TEST_F(FeatureRows, UpdateFeatureRecordSetsAndClearsTheModifiedBitOnly) {
    // 0x8004 has the deleted bit and another bit set. Setting bit 2 gives 0x8006, which is -32762,
    // and clearing it again gives 0x8004, which is -32764.
    PutRow(5, 1, kRails, 0x8004);
    Ptr<ScriptedObject> manager = JournalOn();
    f::UpdateFeatureRecord(Late(), 5, 1, true);
    EXPECT_EQ(Rows(5), "1:11:-32762");
    // The bit is already set and the row does not change, but the write still happens. This is why
    // three journal entries are counted below.
    f::UpdateFeatureRecord(Late(), 5, 1, true);
    EXPECT_EQ(Rows(5), "1:11:-32762");
    // A given feature names the row, whatever the ids say.
    f::UpdateFeatureRecord(ScriptedFeature(5, 1)->late(), 0, 0, false);
    EXPECT_EQ(Rows(5), "1:11:-32764");
    EXPECT_EQ(manager->logged("AddAsTransaction(-4,").size(), 3u);
    f::UpdateFeatureRecord(Late(), 5, 2, true);
    EXPECT_EQ(Rows(5), "1:11:-32764") << "no row, nothing written";
    EXPECT_EQ(manager->log.size(), 3u);
}

// The change climbs the chain of compound parents; only the top object runs the hook, which
// tells AttribSink.
TEST_F(FeatureRows, AChangeMarksEveryCompoundParentAndTriggersOnceForTheTop) {
    DBMGR_MODULE::TrevastDB->execute(
        "INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('A5', 5, -1, -1, 0)");
    Ptr<ScriptedObject> document = platform::com::make_object<ScriptedObject>();
    Ptr<ScriptedObject> feature = ScriptedFeature(5, 3);
    // Stored under the plain name, so this one feature answers a Feature call for any area and id.
    document->values["Feature"] = feature->value();
    TREVAST_MODULE::MapDocument = Ptr<platform::com::IDispatch>::retain_raw(document.get());
    Ptr<ScriptedObject> sink = platform::com::make_object<ScriptedObject>();
    ShellExtensionManager().Attach("AttribSink", Ptr<platform::com::IDispatch>::retain_raw(sink.get()));
    l::CurrentLayerID = kRoads;
    ASSERT_EQ(COMPOUND_MODULE::CompoundCreate(5, -1), -1);
    ASSERT_EQ(COMPOUND_MODULE::CompoundCreate(5, -2), -2);
    // The chain is 3 inside -2 inside -1, while 4 has no parent. The negative compound ids sort
    // ahead of the others in the row text.
    PutRow(5, 3, kRails);
    PutRow(5, 4, kRails);
    COMPOUND_MODULE::CompoundAddFeature(5, -1, 5, -2);
    COMPOUND_MODULE::CompoundAddFeature(5, -2, 5, 3);

    using Log = std::vector<std::string>;
    f::UpdateFeatureRecord(Late(), 5, 3, true);
    EXPECT_EQ(Rows(5), "-2:10:2 -1:10:2 3:11:2 4:11:0");
    // Feature 3 was changed, but the one call names -1, the top of its chain. Optional arguments
    // that were left out are logged as "missing".
    EXPECT_EQ(sink->logged("Fire("), Log{"Fire(UpdateTrigger,5,-1,missing,missing,missing)"});
    f::UpdateFeatureRecord(Late(), 5, 4, true);
    // Without a parent, feature 4 is its own top object and is the one reported.
    EXPECT_EQ(sink->logged("Fire(").back(), "Fire(UpdateTrigger,5,4,missing,missing,missing)");
    // Clearing the bit touches the one row and tells nobody.
    f::UpdateFeatureRecord(Late(), 5, 3, false);
    // The parents keep flags 2 after their part is cleared; marking climbs the chain and clearing
    // does not.
    EXPECT_EQ(Rows(5), "-2:10:2 -1:10:2 3:11:0 4:11:2");
    EXPECT_EQ(sink->logged("Fire(").size(), 2u);
}

TEST_F(FeatureRows, SettersWriteTheirOneColumnAndNothingWithoutARow) {
    PutRow(5, 1, kRails, 0x0006);
    Ptr<ScriptedObject> manager = JournalOn();
    // The two setters take their ids in different orders: flags as area then id, layer as id then
    // area. Both are plain integers, so swapping them would compile and address another row.
    f::SetFeatureFlags(Late(), 5, 1, f::FlagDeleted);
    // The earlier 0x0006 is gone: the flags are replaced, not combined with what was there.
    EXPECT_EQ(Rows(5), "1:11:-32768") << "the whole value";
    f::SetFeatureLayer(Late(), 1, 5, kRoads);
    EXPECT_EQ(Rows(5), "1:10:-32768");
    f::SetFeatureFlags(Late(), 5, 9, 2);
    f::SetFeatureLayer(Late(), 9, 5, kRoads);
    EXPECT_EQ(Rows(5), "1:10:-32768");
    // Ids without a row leave no journal entry either, so only the two real writes count.
    EXPECT_EQ(manager->logged("AddAsTransaction(-4,").size(), 2u);
}

TEST_F(FeatureRows, ReadsReportDeletionsForADeletedRowAndTheCurrentLayerWithoutOne) {
    PutRow(5, 1, kRails, 0x0002);
    PutRow(5, 2, kRails, 0x8002);
    l::CurrentLayerID = kRoads;
    const std::int32_t deletions = l::DeletionsLayerID;
    // Three states of a row: live, deleted and absent. The old layer is the stored one only for
    // the deleted row. The live row on Rails answers the current layer, Roads, as the absent one
    // does.
    struct Case {
        std::int32_t id;
        std::int16_t flags;
        std::int32_t layer, oldLayer;
        bool deleted;
        const char* layerName;
    } cases[] = {
        {1, 0x0002, kRails, kRoads, false, "Rails"},
        {2, static_cast<std::int16_t>(0x8002), deletions, kRails, true, "Deletions"},
        {3, 0, kRoads, kRoads, false, "Roads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(f::GetFeatureFlags(Late(), 5, c.id), c.flags);
        EXPECT_EQ(f::GetFeatureLayer(Late(), c.id, 5), c.layer);
        EXPECT_EQ(f::GetFeatureOldLayer(Late(), c.id, 5), c.oldLayer);
        EXPECT_EQ(f::FeatureIsDeleted(Late(), 5, c.id), c.deleted);
        EXPECT_EQ(f::GetFeatureLayerName(Late(), c.id, 5), c.layerName);
        // Both results start at -1, so the case without a row must write flags 0 and the current
        // layer instead of leaving them alone.
        std::int16_t flags = -1;
        std::int32_t layer = -1;
        f::GetFeatureLayerAndFlags(Late(), c.id, 5, flags, layer);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(layer, c.layer);
        // The feature, when given, names the row.
        EXPECT_EQ(f::GetFeatureLayer(ScriptedFeature(5, c.id)->late(), 77, 77), c.layer);
    }
    PutRow(5, 4, l::ConstructionsLayerID);
    EXPECT_TRUE(f::IsConstructionFeature(ScriptedFeature(5, 4)->late()));
    EXPECT_FALSE(f::IsConstructionFeature(ScriptedFeature(5, 1)->late()));
    // An empty feature is answered with false and not with an error.
    EXPECT_FALSE(f::IsConstructionFeature(Late()));
}

TEST_F(FeatureRows, DestroyFeatureRecordsRemovesTheRowThroughTheJournal) {
    PutRow(5, 1, kRails);
    PutRow(5, 2, kRails);
    PutRow(5, 3, kRails);
    Ptr<ScriptedObject> manager = JournalOn();
    // The zeros would find nothing; the row comes from the feature. The next call uses the ids, as
    // no feature is given.
    f::DestroyFeatureRecords(ScriptedFeature(5, 2)->late(), 0, 0);
    f::DestroyFeatureRecords(Late(), 5, 3);
    // Id 9 has no row, so this changes nothing and adds no journal entry, leaving two removals.
    f::DestroyFeatureRecords(Late(), 5, 9);
    EXPECT_EQ(Rows(5), "1:11:0");
    EXPECT_EQ(manager->logged("AddAsTransaction(-5,").size(), 2u);
}

TEST_F(FeatureRows, UpdateTextRecordWritesOnlyWhatDiffers) {
    // The stored row is always at X 1.5, Y 7, so a case differs from it only through its text, its
    // x or its setting for numbers.
    struct Case {
        const char* what;
        std::string stored;  // "": no MapText row
        std::string text;
        double x;
        bool pureNumerics;
        std::string expected;  // the row's Text afterwards
        bool written;
    };
    // Longer than the 100 characters the row keeps. The comparison uses the full text, so a stored
    // row of 100 letters still differs from the 120 given and is written on every update.
    const std::string longText(120, 'w');
    const Case cases[] = {
        {"the same", "Main St", "Main St", 1.5, true, "Main St", false},
        {"a new text", "Main St", "High St", 1.5, true, "High St", true},
        {"moved", "Main St", "Main St", 2.5, true, "Main St", true},
        {"cut to 100 characters", "old", longText, 1.5, true, std::string(100, 'w'), true},
        {"cut text, written again", std::string(100, 'w'), longText, 1.5, true, std::string(100, 'w'), true},
        {"a number when numbers are not kept", "Main St", "42", 1.5, false, "Main St", false},
        {"a number when numbers are kept", "Main St", "42", 1.5, true, "42", true},
        {"no row", "", "Main St", 1.5, true, "", false},
    };
    std::int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.stored.empty())
            DBMGR_MODULE::TrevastDB->execute("INSERT INTO MapText (AreaID, FeatureID, Text, X, Y) VALUES (5, " +
                                             std::to_string(id) + ", '" + c.stored + "', 1.5, 7)");
        TREVAST_MODULE::AddPureNumerics = c.pureNumerics;
        Ptr<ScriptedObject> feature = ScriptedFeature(5, id);
        feature->values["Text"] = platform::com::Variant::from_utf8(c.text);
        // The position is read as point 0, so the keys carry the index; a plain "PointX" entry
        // would not be found.
        feature->values["PointX(0)"] = platform::com::Variant(c.x);
        feature->values["PointY(0)"] = platform::com::Variant(7.0);
        // A new manager for each case, so its log holds either one entry for a write or none.
        Ptr<ScriptedObject> manager = JournalOn();
        f::UpdateTextRecord(feature->late());
        EXPECT_EQ(manager->log.size(), c.written ? 1u : 0u);
        const std::string row = docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath,
            "SELECT Text || '|' || X FROM MapText WHERE AreaID = 5 AND FeatureID = " + std::to_string(id));
        if (c.stored.empty())
            EXPECT_EQ(row, "");
        else
            EXPECT_EQ(row.substr(0, row.find('|')), c.expected);
        if (c.written) {
            // X must be stored along with the text: 2.5 for the moved case and 1.5 for the other
            // written ones.
            EXPECT_NE(row.find(c.x == 2.5 ? "|2.5" : "|1.5"), std::string::npos) << row;
        }
        ++id;
    }
    // The loop changes this module-wide setting, so it is left at true for whatever runs next.
    TREVAST_MODULE::AddPureNumerics = true;
}

}  // namespace
