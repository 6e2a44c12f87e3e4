/*
 * Checks how features are recoded between layers, deleted, restored and destroyed, by comparing
 * the area table's rows with the calls that reach the undo manager, the feature, the map document
 * and the GeomSink extension. The first fixtures script those objects and read their logs, so the
 * order of calls can be tested; the last one runs on a real map document and reads its undo
 * manager's state. Rows are compared as "id:LayerID:StateFlags" text, with kRoads showing as 10,
 * kRails as 11, Constructions as 1 and Deletions as 2. In the flags, 2 is the touched bit and
 * 0x8000 the deleted bit; the column is a signed 16-bit number, so deleted and touched together
 * read -32766.
 */
#include "vanilla/docdb/RECODE_MODULE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/docdb/tests/feature_rows_testing.h"
#include "vanilla/host/clsShellExtensionManager.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace r = RECODE_MODULE;
namespace l = LAYERS_MODULE;
using com::Late;
using com::Ptr;
using com::Variant;
using feature_rows_testing::ScriptedFeature;
using feature_rows_testing::ScriptedObject;

// The map document, its undo manager, the feature it hands out for every id and the GeomSink
// extension are scripted; area 5 has its Areas row and its table.
class Recode : public feature_rows_testing::FeatureRowsTest {
protected:
    // The scripted objects must exist before their values are stored in the document, and
    // MapDocument and the extension are process-wide, so TearDown has to take both out again.
    void SetUp() override {
        FeatureRowsTest::SetUp();
        DBMGR_MODULE::TrevastDB->execute(
            "INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('A5', 5, -1, -1, 0)");
        document = com::make_object<ScriptedObject>();
        manager = com::make_object<ScriptedObject>();
        feature = ScriptedFeature(5, 1);
        // Zero stands for an engine that lets a change stand. Tests that want the change taken
        // back set this to 1.
        feature->values["Reassign"] = Variant(std::int32_t{0});
        feature->values["Timestamp"] = Variant::from_date(40000.5);
        document->values["Undo"] = manager->value();
        document->values["Feature"] = feature->value();
        TREVAST_MODULE::MapDocument = Ptr<com::IDispatch>::retain_raw(document.get());
        sink = com::make_object<ScriptedObject>();
        ShellExtensionManager().Attach("GeomSink", Ptr<com::IDispatch>::retain_raw(sink.get()));
    }
    // Undoes SetUp in reverse, ahead of the base fixture, so that no later test finds this test's
    // objects through the globals.
    void TearDown() override {
        ShellExtensionManager().Attach("GeomSink", {});
        TREVAST_MODULE::MapDocument = {};
        FeatureRowsTest::TearDown();
    }
    // The manager's calls with each feature text cut to its ids ("AreaID=5,FeatureID=1").
    std::vector<std::string> Transaction() const {
        // Entries hold fields parted by \x01. The cut runs from OldTime up to, but not including,
        // the last character, which keeps the closing bracket:
        // "Add(AreaID=5\x01FeatureID=1\x01OldTime=...)" becomes "Add(AreaID=5,FeatureID=1)". The
        // time would differ between runs. Entries without it, such as "Begin(-3)", pass unchanged.
        std::vector<std::string> out;
        for (std::string entry : manager->log) {
            const std::size_t time = entry.find("\x01OldTime=");
            if (time != std::string::npos) entry.erase(time, entry.size() - time - 1);
            std::replace(entry.begin(), entry.end(), '\x01', ',');
            out.push_back(entry);
        }
        return out;
    }
    // Refreshes with the change code 0 (the update hook's own carry 100).
    std::size_t Refreshes() const { return feature->logged("PropertyChanged(0)").size(); }
    // The layer comes by value, so whatever RecodeFeature writes back into its last argument is
    // lost here. A test that looks at the written-back layer has to call RecodeFeature with its
    // own variable.
    static void Recode5(std::int32_t id, std::int32_t layer) { r::RecodeFeature(Late(), 5, id, layer); }

    Ptr<ScriptedObject> document, manager, feature, sink;
};

using Log = std::vector<std::string>;

// The row goes from 1:10:0 to 1:11:2 under a transaction tagged -3. One refresh and no Reassign
// call show that neither layer brought the update hook in.
TEST_F(Recode, BetweenOrdinaryLayersOneEntryAndNoHook) {
    PutRow(5, 1, kRoads);
    Recode5(1, kRails);
    EXPECT_EQ(Rows(5), "1:11:2") << "new layer, touched";
    EXPECT_EQ(Transaction(), (Log{"Begin(-3)", "AddAsTransaction(-3,AreaID=5,FeatureID=1)", "end()"}));
    EXPECT_TRUE(feature->logged("Reassign").empty());
    EXPECT_EQ(Refreshes(), 1u) << "the refresh after the recode only";
    EXPECT_FALSE(feature->logged("Timestamp=").empty()) << "touched";

    // The same layer: nothing at all.
    manager->log.clear();
    // Both logs are emptied so that the checks after the second call see that call alone; the row
    // is already on Rails by now.
    feature->log.clear();
    Recode5(1, kRails);
    EXPECT_TRUE(manager->log.empty());
    EXPECT_TRUE(feature->log.empty());
    EXPECT_EQ(boxes().boxes().size(), 0u);
}

// Constructions on either side of the move brings in the hook and then the engine's Reassign. If
// that answers 1, the transaction is aborted before it is ended and the layer returns to 10, but
// the touched bit stays, which gives 1:10:2 and not 1:10:0.
TEST_F(Recode, ToOrFromConstructionsRunsTheHookAndAReassignTakesItBack) {
    const std::int32_t constructions = l::ConstructionsLayerID;
    struct Case {
        const char* what;
        std::int32_t from, to;
        std::int32_t reassign;
        const char* rows;
        Log transaction;
    } cases[] = {
        {"to Constructions", kRoads, constructions, 0, "1:1:2",
         {"Begin(-3)", "AddAsTransaction(-3,AreaID=5,FeatureID=1)", "end()"}},
        {"from Constructions", constructions, kRoads, 0, "1:10:2",
         {"Begin(-3)", "AddAsTransaction(-3,AreaID=5,FeatureID=1)", "end()"}},
        {"taken back", kRoads, constructions, 1, "1:10:2",
         {"Begin(-3)", "AddAsTransaction(-3,AreaID=5,FeatureID=1)", "Abort()", "end()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An area's table is named by its id as eight hex digits. It is emptied so that each case
        // starts from one fresh row for feature 1.
        DBMGR_MODULE::TrevastDB->execute("DELETE FROM Area0x00000005");
        PutRow(5, 1, c.from);
        manager->log.clear();
        feature->log.clear();
        feature->values["Reassign"] = Variant(c.reassign);
        Recode5(1, c.to);
        EXPECT_EQ(Rows(5), c.rows);
        EXPECT_EQ(Transaction(), c.transaction);
        // The hook's refresh comes before the engine is asked to reassign.
        const Log log = feature->log;
        // If no refresh was logged, find gives end(), which lies past the Reassign entry, so the
        // comparison below fails for a missing refresh as well as for a late one.
        const auto refresh = std::find(log.begin(), log.end(), "PropertyChanged(0)");
        const auto reassign = std::find(log.begin(), log.end(), "Reassign()");
        ASSERT_NE(reassign, log.end());
        EXPECT_LT(refresh, reassign);
        // One refresh is the hook's and one follows the recode. The second comes even when the
        // reassign took the layer back.
        EXPECT_EQ(Refreshes(), 2u);
    }
}

// A layer whose features keep attributes in a form's table refuses them: the layer stays, the
// caller's layer is set back, and the rest of the recode still runs.
TEST_F(Recode, ARefusalOfTheHookKeepsTheLayerAndTheRestRuns) {
    {
        // PerLayer ties the layer Rails to a form, which is what makes the hook refuse the move.
        // The database has to be written and closed before InitFormsDatabase is called.
        const auto db = platform::dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "FORMS.MDB");
        platform::dao::TableDef def("PerLayer");
        def.add_field("LayerName", platform::dao::FieldType::Text, 64)
            .add_field("FormName", platform::dao::FieldType::Text, 64);
        def.add_index(platform::dao::IndexDef::make("LayerNameIDX", "LayerName"));
        db->tables().append(def);
        db->execute("INSERT INTO PerLayer (LayerName, FormName) VALUES ('Rails', 'RailForm')");
        db->close();
    }
    FORMMGR_MODULE::InitFormsDatabase();
    PutRow(5, 1, l::ConstructionsLayerID);
    // A variable of its own, because the refusal is reported through it: it goes in as 11 and
    // comes back as 1.
    std::int32_t layer = kRails;
    boxes().expect(1, "Sorry, Can't change layer of a feature with database attributes");
    r::RecodeFeature(Late(), 5, 1, layer);
    FORMMGR_MODULE::CloseCustomDatabases();
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(layer, l::ConstructionsLayerID) << "the caller's layer set back";
    EXPECT_EQ(Rows(5), "1:1:2") << "kept, touched";
    EXPECT_EQ(Transaction(), (Log{"Begin(-3)", "AddAsTransaction(-3,AreaID=5,FeatureID=1)", "end()"}));
    // A refusing hook makes no refresh of its own, so there is one here where an accepted move
    // from Constructions has two.
    EXPECT_EQ(Refreshes(), 1u) << "the refresh after the recode only";
}

// The first answer is 7, the message box's No, and leaves the row as it was, with 0x8000 read back
// as -32768. The second is 6, Yes: the deleted bit is cleared and the touched bit set, giving 2,
// under the restore tag -2. The layer passed in is ignored in both.
TEST_F(Recode, ADeletedFeatureIsRestoredToItsOwnLayerAfterTheQuestion) {
    PutRow(5, 1, kRails, 0x8000);
    boxes().expect(7, "Restore deleted feature?");
    Recode5(1, kRoads);
    EXPECT_EQ(Rows(5), "1:11:-32768");
    EXPECT_TRUE(manager->log.empty()) << "no transaction";
    EXPECT_TRUE(feature->log.empty()) << "no refresh, no touch";

    boxes().expect(6, "Restore deleted feature?");
    Recode5(1, kRoads);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, platform::ui::Icon::Question);
    EXPECT_EQ(Rows(5), "1:11:2") << "back on Rails, not on the layer asked for";
    EXPECT_EQ(Transaction(), (Log{"Begin(-2)", "AddAsTransaction(-2,AreaID=5,FeatureID=1)", "end()"}));
}

// What the extension API may ask, unchecked.
TEST_F(Recode, UncheckedRecodesToAndFromDeletionsAreKept) {
    PutRow(5, 1, kRoads);
    Recode5(1, l::DeletionsLayerID);
    EXPECT_EQ(Rows(5), "1:2:2") << "written into LayerID as it stands";
    // Sets up a deleted but untouched row on Rails. Recoding it to Constructions brings up no
    // restore question, unlike a move to Roads, and adds the touched bit: -32768 becomes -32766.
    DBMGR_MODULE::TrevastDB->execute("UPDATE Area0x00000005 SET LayerID = 11, StateFlags = -32768");
    Recode5(1, l::ConstructionsLayerID);
    EXPECT_EQ(Rows(5), "1:1:-32766") << "the deleted bit stays";
    EXPECT_EQ(boxes().boxes().size(), 0u);
}

// An error inside the transaction leaves it abandoned and closed before the caller hears.
TEST_F(Recode, AnErrorInsideTheTransactionAbortsAndEndsIt) {
    PutRow(5, 1, kRoads);
    // The manager raises an error on these two calls but still logs them. RecodeFeature journals
    // with AddAsTransaction and FeatureDelete with Add, so one list serves both halves of the
    // test.
    manager->failing = {"AddAsTransaction", "Add"};
    EXPECT_NE(vanilla_testing::raisedError([] { Recode5(1, kRails); }), 0);
    EXPECT_EQ(Transaction(), (Log{"Begin(-3)", "AddAsTransaction(-3,AreaID=5,FeatureID=1)", "Abort()", "end()"}));
    // Neither the new layer nor the touched bit may remain in the row after the error.
    EXPECT_EQ(Rows(5), "1:10:0");

    manager->log.clear();
    EXPECT_NE(vanilla_testing::raisedError([] { r::FeatureDelete(5, 1); }), 0);
    EXPECT_EQ(Transaction(), (Log{"Begin(-1)", "Add(AreaID=5,FeatureID=1)", "Abort()", "end()"}));
    EXPECT_EQ(Rows(5), "1:10:0");
}

// The function judges the layers alone and needs no row. Staying on the same layer is allowed
// before the lock is looked at, so Rails to Rails passes while Roads to Rails is refused.
TEST_F(Recode, CanRecodeFeatureSaysWhyNot) {
    const std::int32_t deletions = l::DeletionsLayerID, constructions = l::ConstructionsLayerID;
    DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Locked = True WHERE LayerID = 11");
    using platform::ui::Icon;
    struct Case {
        const char* what;
        std::int32_t from, to;
        bool allowed;
        const char* message;  // null: none
        Icon icon;
    } cases[] = {
        {"to itself, locked or not", kRails, kRails, true, nullptr, Icon::None},
        {"ordinary", kRails, kRoads, true, nullptr, Icon::None},
        {"deletions to constructions", deletions, constructions, false,
         "Can't move directly from deletions\rto constructions layer.", Icon::Exclamation},
        {"to deletions", kRoads, deletions, false,
         "Features cannot be recoded to deletions\rdirectly. When deleted they will be\rmoved to deletions "
         "automatically",
         Icon::Information},
        {"to a locked layer", kRoads, kRails, false, "Feature cannot be recoded to 'Rails'\rsince it is currently locked.",
         Icon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = boxes().boxes().size();
        if (c.message) boxes().expect(1);
        EXPECT_EQ(r::CanRecodeFeature(c.from, c.to), c.allowed);
        // An assertion and not an expectation, since the lines below read the last box and would
        // be wrong if none had come up.
        ASSERT_EQ(boxes().boxes().size(), before + (c.message ? 1 : 0));
        if (!c.message) continue;
        EXPECT_EQ(boxes().boxes().back().text, c.message);
        EXPECT_EQ(boxes().boxes().back().icon, c.icon);
    }
}

// RecodeToDeleted and RestoreDeletedFeature take the feature's id before its area, while
// RecodeFeature, FeatureDelete and FeatureDestroy take the area first. Swapped arguments still
// compile.
TEST_F(Recode, RecodeToDeletedMarksTheRowAndTellsTheHookAndGeomSink) {
    PutRow(5, 1, kRoads, 0x0004);
    PutRow(5, 2, kRoads);
    // A given feature names the row and reaches the hook.
    r::RecodeToDeleted(feature->late(), 77, 77, kRoads);
    // Both 77s are overruled by the given feature's own id 1 and area 5. The flags 4, 2 and 0x8000
    // add up to 0x8006, which reads as -32762. The layer stays 10: deletion is a bit and not a
    // move to Deletions.
    EXPECT_EQ(Rows(5), "1:10:-32762 2:10:0");
    EXPECT_EQ(Refreshes(), 1u) << "the hook's refresh";
    EXPECT_EQ(sink->logged("Fire(RecodeToDeleted"), Log{"Fire(RecodeToDeleted,object,1,5,10,missing)"});
    r::RecodeToDeleted(Late(), 2, 5, kRoads);
    EXPECT_EQ(Rows(5), "1:10:-32762 2:10:-32766");
    EXPECT_EQ(Refreshes(), 1u) << "no hook without a feature";
    EXPECT_EQ(sink->logged("Fire(RecodeToDeleted").back(), "Fire(RecodeToDeleted,Nothing,2,5,10,missing)");
    EXPECT_TRUE(manager->log.empty()) << "no transaction of its own";

    // Without the extension nothing is told; restoring clears the one bit.
    ShellExtensionManager().Attach("GeomSink", {});
    // Clearing 0x8000 from 0x8006 leaves 6, so the touched bit outlives the restore. Id 9 in the
    // next call has no row, and the call neither raises an error nor adds one.
    r::RestoreDeletedFeature(Late(), 1, 5);
    r::RecodeToDeleted(Late(), 9, 5, kRoads);
    EXPECT_EQ(Rows(5), "1:10:6 2:10:-32766");
}

// A second delete still opens and ends a transaction tagged -1, but it is empty: no Add, no word
// to GeomSink, and the row is not journalled twice.
TEST_F(Recode, FeatureDeleteOfAFeatureJournalsItOnceOnly) {
    PutRow(5, 1, kRoads);
    r::FeatureDelete(5, 1);
    EXPECT_EQ(Rows(5), "1:10:-32766");
    EXPECT_EQ(Transaction(), (Log{"Begin(-1)", "Add(AreaID=5,FeatureID=1)", "end()"}));
    EXPECT_EQ(sink->logged("Fire(RecodeToDeleted").size(), 1u);

    // Deleted already: only refreshed and touched.
    manager->log.clear();
    feature->log.clear();
    r::FeatureDelete(5, 1);
    EXPECT_EQ(Transaction(), (Log{"Begin(-1)", "end()"}));
    EXPECT_EQ(sink->logged("Fire(RecodeToDeleted").size(), 1u);
    EXPECT_EQ(Refreshes(), 1u);
    EXPECT_FALSE(feature->logged("Timestamp=").empty());
}

// A compound object of two features and a compound object holding one more.
class RecodeCompound : public Recode {
protected:
    // The current layer is set first because the compound objects' own rows take it, which is why
    // they show 10 while their members show 11. Object -1 holds features 1 and 2 and object -2,
    // which in turn holds feature 3.
    void SetUp() override {
        Recode::SetUp();
        l::CurrentLayerID = kRoads;
        ASSERT_EQ(COMPOUND_MODULE::CompoundCreate(5, -1), -1);
        ASSERT_EQ(COMPOUND_MODULE::CompoundCreate(5, -2), -2);
        for (std::int32_t id : {1, 2, 3}) PutRow(5, id, kRails);
        COMPOUND_MODULE::CompoundAddFeature(5, -1, 5, 1);
        COMPOUND_MODULE::CompoundAddFeature(5, -1, 5, 2);
        COMPOUND_MODULE::CompoundAddFeature(5, -1, 5, -2);
        COMPOUND_MODULE::CompoundAddFeature(5, -2, 5, 3);
        // Building the tree may leave flags on the rows and entries in the logs. Both are cleared
        // so that the tests see their own effects alone.
        DBMGR_MODULE::TrevastDB->execute("UPDATE Area0x00000005 SET StateFlags = 0");
        for (std::int32_t id : {2, 3}) {
            members[id] = ScriptedFeature(5, id);
            members[id]->values["Timestamp"] = Variant::from_date(40000.5);
            // A key with arguments answers for that one feature, so 2 and 3 are told apart;
            // feature 1 still comes from the plain "Feature" value.
            document->values["Feature(5," + std::to_string(id) + ")"] = members[id]->value();
        }
        manager->log.clear();
        feature->log.clear();
    }
    // The engine's features 2 and 3 (feature 1 is the fixture's).
    Ptr<ScriptedObject> members[4];
};

TEST_F(RecodeCompound, FeatureDeleteMarksTheWholeTreeInOneTransaction) {
    PutRow(5, 4, kRails);  // not a member
    r::FeatureDelete(5, -1);

    // Both objects and all three features carry deleted and touched, -32766, whatever their depth
    // in the tree. Feature 4 keeps 0, which shows that the walk follows membership and not the
    // area or layer.
    EXPECT_EQ(Rows(5), "-2:10:-32766 -1:10:-32766 1:11:-32766 2:11:-32766 3:11:-32766 4:11:0");
    const Log log = Transaction();
    // Seven entries are Begin, five Adds and end. The assertion also keeps the iterator range
    // below valid.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log.front(), "Begin(-1)");
    EXPECT_EQ(log.back(), "end()");
    std::vector<std::string> added(log.begin() + 1, log.end() - 1);
    // Sorted because the test fixes which members are journalled, not the order in which the tree
    // is walked. The same goes for the GeomSink entries.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (Log{"Add(AreaID=5,FeatureID=-1)", "Add(AreaID=5,FeatureID=-2)", "Add(AreaID=5,FeatureID=1)",
                          "Add(AreaID=5,FeatureID=2)", "Add(AreaID=5,FeatureID=3)"}));
    Log told = sink->logged("Fire(RecodeToDeleted");
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (Log{"Fire(RecodeToDeleted,Nothing,-1,5,10,missing)", "Fire(RecodeToDeleted,Nothing,-2,5,10,missing)",
                         "Fire(RecodeToDeleted,object,1,5,11,missing)", "Fire(RecodeToDeleted,object,2,5,11,missing)",
                         "Fire(RecodeToDeleted,object,3,5,11,missing)"}));
}

// Objects, which have negative ids, are removed from the database here, while features are passed
// to the document's DestroyFeature, once each and including the one in the inner object.
TEST_F(RecodeCompound, FeatureDestroyRemovesTheObjectsAndHandsTheFeaturesToTheEngine) {
    r::FeatureDestroy(5, -1);
    Log destroyed = document->logged("DestroyFeature(");
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (Log{"DestroyFeature(5,1)", "DestroyFeature(5,2)", "DestroyFeature(5,3)"}));
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT count(*) FROM CompoundObjects"), "0");
    // The features' rows go when the engine reports them freed.
    EXPECT_EQ(Rows(5), "1:11:0 2:11:0 3:11:0");
    // A negative FeatureID in ObjectTree is an object held by another, here -2 inside -1.
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT count(*) FROM ObjectTree WHERE FeatureID < 0"),
              "0")
        << "the inner object's membership goes with its records";

    document->log.clear();
    // An id that is a feature and not an object goes straight to the engine, with no tree to walk.
    r::FeatureDestroy(5, 2);
    EXPECT_EQ(document->logged("DestroyFeature("), Log{"DestroyFeature(5,2)"});
}

// A negative id names a compound object and is answered False without fetching a feature, even
// though the scripted Reassign would say 1. The count of one "Feature(" call shows that the
// document was not asked.
TEST_F(Recode, FeatureReassignAsksOnlyMapFeatures) {
    feature->values["Reassign"] = Variant(std::int32_t{1});
    EXPECT_TRUE(r::FeatureReassign(5, 1));
    EXPECT_FALSE(r::FeatureReassign(5, -1));
    EXPECT_EQ(document->logged("Feature(").size(), 1u);
    feature->values["Reassign"] = Variant(std::int32_t{0});
    EXPECT_FALSE(r::FeatureReassign(5, 1));
}

// With DocDBReadOnly set, the place of the area's table decides and the configuration does not:
// area 5 is writable even in a read-only configuration, and area 9, which has no table here, is
// read-only. Without it the configuration decides, with or without a feature.
TEST_F(Recode, IsReadOnlyFeatureFollowsTheConfigurationAndTheLocalTables) {
    struct Case {
        const char* what;
        bool configReadOnly, docDBReadOnly;
        std::int32_t area;  // 0: no feature
        bool expected;
    } cases[] = {
        {"writable", false, false, 5, false},
        {"configuration read-only, no feature", true, false, 0, true},
        {"configuration read-only", true, false, 5, true},
        {"fallback, table in the working database", true, true, 5, false},
        {"fallback, table elsewhere", false, true, 9, true},
        {"fallback, no feature", false, true, 0, false},
    };
    // Switching the user's reason stores the configuration and applies it, and leaving
    // read-only mode sets the writable region: the scripted document has nothing the
    // configuration applies to and no data source, which each switch reports.
    const com::Ptr<ScriptedObject> none = com::make_object<ScriptedObject>();
    none->values["Count"] = Variant(std::int32_t{0});
    document->values["Datasources"] = none->value();
    const auto switchTo = [&](bool readOnly) {
        const bool chosen = (TREVAST_MODULE::ReadOnlyReasons() & TREVAST_MODULE::ReadOnlyReasonConfig) != 0;
        // With the reason already as wanted, the flag is set again but no message is expected. A
        // real change brings one box, and leaving read-only mode brings a second, so the
        // expectations depend on the state left by the case before.
        if (chosen == readOnly) return TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonConfig, readOnly ? -1 : 0);
        boxes().expect(1, "An error has occurred in UpdateConfig");
        if (!readOnly) boxes().expect(1, "Attempted to set writable region when no datasources connected.");
        TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonConfig, readOnly ? -1 : 0);
        EXPECT_EQ(boxes().pending(), 0u);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switchTo(c.configReadOnly);
        DBMGR_MODULE::DocDBReadOnly = c.docDBReadOnly;
        // Area 0 in the table becomes an empty Late, the form in which a caller passes no feature.
        EXPECT_EQ(r::IsReadOnlyFeature(c.area ? ScriptedFeature(c.area, 1)->late() : Late()), c.expected);
    }
    switchTo(false);
}

// A feature passes when IsLocked is false and IsUpdatable is true. Each refusal that may be shown
// gives the same "locked" message, even when IsUpdatable alone was the cause, and a Null there
// must count as False without raising an error.
TEST_F(Recode, FeatureIsUpdatableRefusesALockedFeature) {
    struct Case {
        const char* what;
        Variant locked, updatable;
        bool show, expected;
    } cases[] = {
        {"free", Variant(false), Variant(true), true, true},
        {"locked", Variant(true), Variant(true), true, false},
        {"locked, quietly", Variant(true), Variant(true), false, false},
        {"not updatable", Variant(false), Variant(false), true, false},
        {"Null counts as not updatable", Variant(false), Variant::null(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feature->values["IsLocked"] = c.locked;
        feature->values["IsUpdatable"] = c.updatable;
        const std::size_t before = boxes().boxes().size();
        const bool message = c.show && !c.expected;
        if (message) boxes().expect(1, "Feature is currently locked and cannot be modified");
        EXPECT_EQ(r::FeatureIsUpdatable(feature->late(), c.show), c.expected);
        EXPECT_EQ(boxes().boxes().size(), before + (message ? 1 : 0));
        if (message) {
            EXPECT_EQ(boxes().boxes().back().icon, platform::ui::Icon::Information);
        }
    }
}

// ---- on the engine's own undo manager ----

class RecodeOnTheEngine : public feature_rows_testing::FeatureRowsTest {
protected:
    // The undo manager is fetched after the document has been created, since the tests read its
    // Tag and TransactionIsOpen for that document.
    void SetUp() override {
        FeatureRowsTest::SetUp();
        WithMapDocument();
        docdb_testing::CreateMapDocument(map->Document());
        undo = Late(map->Document().get("Undo"));
    }
    // A line of the document's default area with its row on `layer`; its id.
    std::int32_t NewLine(std::int32_t layer) {
        // The row is written with the area and id read from the line itself, so that the table and
        // the engine speak of the same feature.
        const Variant made = map->Document().call("NewFeature", {Variant(CLASSID_POLYLINE)});
        const Late line(Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        line.call("MoveTo", {Variant(1.0), Variant(1.0)});
        map->Document().call("AddFeature", {made});
        const std::int32_t id = vb::CLng(line.get("ID"));
        PutRow(vb::CLng(line.get("AreaID")), id, layer);
        return id;
    }
    Late undo;
};

// Tag still gives the last transaction's number after it has closed: -3 for the recode, then -1
// for the delete. The rows are searched and not compared whole, because the engine chose the id.
TEST_F(RecodeOnTheEngine, ARecodeAndADeleteLeaveTheirTaggedTransactions) {
    const std::int32_t id = NewLine(kRoads);
    std::int32_t layer = kRails;
    r::RecodeFeature(Late(), 1, id, layer);
    EXPECT_EQ(vb::CLng(undo.get("Tag")), -3);
    EXPECT_FALSE(vb::CBool(undo.get("TransactionIsOpen")));
    EXPECT_NE(Rows(1).find(std::to_string(id) + ":11:2"), std::string::npos) << Rows(1);
    r::FeatureDelete(1, id);
    EXPECT_EQ(vb::CLng(undo.get("Tag")), -1);
    EXPECT_FALSE(vb::CBool(undo.get("TransactionIsOpen")));
    EXPECT_NE(Rows(1).find(std::to_string(id) + ":11:-32766"), std::string::npos) << Rows(1);
}

// A row whose feature the engine does not hold: asking it to reassign fails inside the
// transaction, which the engine then holds neither open nor on its stack.
TEST_F(RecodeOnTheEngine, AFailedRecodeLeavesNoTransactionBehind) {
    // Id 500 has a row but was never added to the document. The move to Constructions is what
    // leads to the Reassign call and so to the error; a move between ordinary layers would not ask
    // for it.
    PutRow(1, 500, kRoads);
    std::int32_t layer = LAYERS_MODULE::ConstructionsLayerID;
    EXPECT_EQ(vanilla_testing::raisedError([&] { r::RecodeFeature(Late(), 1, 500, layer); }),
              platform::vb::err::ObjectNotSet);
    EXPECT_FALSE(vb::CBool(undo.get("TransactionIsOpen")));
    // A closed recode would leave -3 here, as the test above shows, so another value means that
    // the aborted one was not kept.
    EXPECT_NE(vb::CLng(undo.get("Tag")), -3);
}

}  // namespace
