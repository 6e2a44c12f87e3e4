/*
 * Drives the compound object functions, which keep objects with negative IDs, their members and
 * their times in CompoundObjects, ObjectTree, Areas and the feature table of each area. Most tests
 * write their rows by plain SQL, call one function, and read the result back as text from the
 * database file, so set-up and check do not lean on the code under test. The tables must be open
 * before a compound call, and an answer must be queued before the call that shows a message.
 * Further fixtures swap the surroundings: a document in the older layout, a live map document, or
 * a recording one. The last test journals a whole operation and plays it back.
 */
#include "vanilla/docdb/COMPOUND_MODULE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/frmStdErr.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
namespace cm = COMPOUND_MODULE;
using com::Variant;
using DBMGR_MODULE::NoID;
using vanilla_testing::raisedError;

// As a signed 32-bit number this is -2147221504, the form in which raised errors are compared.
constexpr std::int32_t CompoundFatalError = static_cast<std::int32_t>(0x80040000u);

class CompoundTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // Opens the tables for the tests on a new document. Fixtures that need something in place
        // before the tables open call DocDbTest::SetUp themselves and skip this step.
        OpenNewDocumentTables();
    }
    static void Exec(const std::string& sql) { DBMGR_MODULE::TrevastDB->execute(sql); }
    // Goes to the file by its path and not through the open TrevastDB, so a check sees what has
    // really been written.
    static std::string Cli(const std::string& sql) { return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, sql); }
    // A loaded Areas row and, for an area other than 1, its feature table.
    static void AddArea(std::int32_t id, const std::string& next = "-1") {
        // The counter is pasted in as SQL text, so a test can store "NULL" as well as a number.
        Exec("INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('A" + std::to_string(id) +
             "', " + std::to_string(id) + ", " + next + ", -1, 0)");
        // Area 1 already has its feature table in the document, and appending a second one of that
        // name would clash.
        if (id == 1) return;
        dao::TableDef t(AREAS_MODULE::AreaTableName(id));
        t.add_field("FeatureID", dao::FieldType::Long).add_field("LayerID", dao::FieldType::Long);
        t.add_field("StateFlags", dao::FieldType::Integer);
        t.add_index(dao::IndexDef::make("FeatureIDIDX", "FeatureID", true, true));
        DBMGR_MODULE::TrevastDB->tables().append(t);
    }
    static void AddRow(std::int32_t area, std::int32_t id, std::int16_t flags = 0) {
        // Every row goes on layer 1. The area's table must exist, so areas other than 1 need
        // AddArea first.
        Exec("INSERT INTO " + AREAS_MODULE::AreaTableName(area) + " (FeatureID, LayerID, StateFlags) VALUES (" +
             std::to_string(id) + ", 1, " + std::to_string(flags) + ")");
    }
    // A compound object made by hand: its CompoundObjects row and its feature row.
    static void AddObject(std::int32_t area, std::int32_t id, const std::string& lastChanged = "01/01/2000 00:00:00") {
        // The time is text, day first, in the same form the module writes.
        Exec("INSERT INTO CompoundObjects (AreaID, ObjectID, LastChanged) VALUES (" + std::to_string(area) + ", " +
             std::to_string(id) + ", '" + lastChanged + "')");
        AddRow(area, id);
    }
    static void Link(std::int32_t area, std::int32_t id, std::int32_t parentArea, std::int32_t parentID) {
        // Nothing is checked here: neither member nor parent needs a row of its own. Tests use
        // this to build trees directly, even under NoID.
        Exec("INSERT INTO ObjectTree (AreaID, FeatureID, ParentAreaID, ParentID) VALUES (" + std::to_string(area) +
             ", " + std::to_string(id) + ", " + std::to_string(parentArea) + ", " + std::to_string(parentID) + ")");
    }
    // Every tree row as "area,id>parent area,parent id", in key order.
    static std::string Tree() {
        // The inner SELECT fixes the order before the rows are joined, and ifnull turns the null
        // that group_concat gives for no rows into an empty text. Feature 10 of area 1 held by
        // object -1 of area 1 reads "1,10>1,-1".
        return Cli("SELECT ifnull(group_concat(r, ' '), '') FROM (SELECT AreaID || ',' || FeatureID || '>' || "
                   "ParentAreaID || ',' || ParentID AS r FROM ObjectTree ORDER BY AreaID, FeatureID)");
    }
    // The children an iteration delivers, as "area,id" by blanks.
    static std::string Children(std::int32_t area, std::int32_t id) {
        // Iterate takes a slot and writes its number into context; Next then delivers one child
        // per call. The walk is always run to its end, which gives the slot back, so no Stop is
        // needed.
        std::int16_t context = -1;
        cm::CompoundChildrenIterate(context, area, id);
        std::string out;
        std::int32_t childArea = 0, childID = 0;
        while (cm::CompoundChildrenNext(context, childArea, childID))
            out += (out.empty() ? "" : " ") + std::to_string(childArea) + "," + std::to_string(childID);
        // The call that returns false also sets both outputs to NoID, so the last child's key does
        // not linger in them.
        EXPECT_EQ(childArea, NoID);
        EXPECT_EQ(childID, NoID);
        return out;
    }
};

// ---- ids and creation ----

TEST_F(CompoundTest, AnAreaGivesOutIdsDownwardsAndADamagedCounterRestarts) {
    // Object IDs are negative and count down. A stored null, 0 or positive number is no usable
    // counter and restarts at -1, while -7 is taken as it stands and gives -7, then -8.
    struct Case {
        const char* stored;
        std::vector<std::int32_t> given;
    } cases[] = {{"-1", {-1, -2, -3}}, {"NULL", {-1, -2}}, {"0", {-1}}, {"12", {-1}}, {"-7", {-7, -8}}};
    // Each case gets an area of its own, from 10 upwards, so that no counter carries over into the
    // next case.
    std::int32_t area = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        AddArea(area, c.stored);
        for (std::int32_t expected : c.given) EXPECT_EQ(cm::AreaGetNextObjectID(area), expected);
        // The row holds the ID to be given next: after -1, -2 and -3 it is -4.
        EXPECT_EQ(Cli("SELECT NextObjectID FROM Areas WHERE AreaID = " + std::to_string(area)),
                  std::to_string(c.given.back() - 1));
        ++area;
    }
    EXPECT_EQ(cm::AreaGetNextObjectID(99), NoID) << "no Areas row";
}

TEST_F(CompoundTest, CompoundCreateTakesAFreeWantedIdElseTheAreasNext) {
    AddArea(1);
    // The cases build on one another in a single area. The first -7 is free and is used; the
    // second is taken, so the counter gives -1. NoID, 0 and 25 are not usable as object IDs and
    // get -2, -3 and -4. The free -9 is used again as wanted. A wanted ID that is accepted does
    // not move the counter.
    struct Case {
        std::int32_t wanted;
        std::int32_t made;
    } cases[] = {{-7, -7}, {-7, -1}, {NoID, -2}, {0, -3}, {25, -4}, {-9, -9}};
    const double before = vb::Now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(cm::CompoundCreate(1, c.wanted), c.made);
    }
    EXPECT_EQ(Cli("SELECT group_concat(ObjectID, ' ') FROM (SELECT ObjectID FROM CompoundObjects ORDER BY ObjectID)"),
              "-9 -7 -4 -3 -2 -1");
    // Day first, 24-hour clock, written alike whatever the locale.
    const std::string stamp = Cli("SELECT LastChanged FROM CompoundObjects WHERE ObjectID = -7");
    ASSERT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << stamp;
    const double read = cm::FeatureGetTimestamp(1, -7);
    // The stored text has whole seconds only, so the time read back can lie slightly before the
    // moment noted above; two seconds of slack cover that.
    EXPECT_GE(read, before - vb::TimeSerial(0, 0, 2));
    EXPECT_LE(read, vb::Now() + vb::TimeSerial(0, 0, 2));
    // An area without an Areas row has no counter to give an id: that fails quietly.
    EXPECT_EQ(cm::CompoundCreate(55, NoID), NoID);
    // A wanted 3 is not negative, so this too falls back on the counter that area 55 does not
    // have.
    EXPECT_EQ(cm::CompoundCreate(55, 3), NoID);
    // The failed calls must not leave an object row behind.
    EXPECT_EQ(Cli("SELECT count(*) FROM CompoundObjects WHERE AreaID = 55"), "0");
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(CompoundTest, CompoundCreateAddsTheObjectsFeatureRowOnTheCurrentLayer) {
    AddArea(1);
    // Read before the object is made, so the expectation follows whatever layer is current in the
    // document.
    const std::int32_t layer = LAYERS_MODULE::GetCurrentLayer();
    const std::int32_t id = cm::CompoundCreate(1, NoID);
    ASSERT_EQ(id, -1);
    // A feature table is named after its area ID in eight hex digits. The object gets a row there
    // like any feature, under its negative ID and with no state flags set.
    EXPECT_EQ(Cli("SELECT FeatureID || ':' || LayerID || ':' || StateFlags FROM Area0x00000001"),
              "-1:" + std::to_string(layer) + ":0");
    EXPECT_TRUE(cm::FeatureExists(1, -1));
}

// ---- members ----

TEST_F(CompoundTest, AddingAMemberLinksItAndAddingItAgainMovesIt) {
    AddArea(1);
    AddArea(2);
    AddObject(1, -1);
    AddObject(1, -2);
    // The same ID as the first object but in another area: objects are told apart by area and ID
    // together.
    AddObject(2, -1);
    AddRow(1, 10);
    AddRow(2, 20);
    cm::CompoundAddFeature(1, -1, 1, 10);
    cm::CompoundAddFeature(1, -1, 2, 20);
    EXPECT_EQ(Tree(), "1,10>1,-1 2,20>1,-1");
    // One parent per member: the row is edited, not duplicated.
    cm::CompoundAddFeature(1, -2, 1, 10);
    // Feature 20 goes from object -1 of area 1 to object -1 of area 2, so only the parent's area
    // changes in its row.
    cm::CompoundAddFeature(2, -1, 2, 20);
    EXPECT_EQ(Tree(), "1,10>1,-2 2,20>2,-1");
    // An object may hold another object.
    cm::CompoundAddFeature(1, -2, 2, -1);
    EXPECT_EQ(Tree(), "1,10>1,-2 2,-1>1,-2 2,20>2,-1");
    cm::RemoveFromObjectTree(1, 10);
    cm::RemoveFromObjectTree(1, 77);  // no row: nothing
    EXPECT_EQ(Tree(), "2,-1>1,-2 2,20>2,-1");
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(CompoundTest, AMemberThatWouldBreakTheTreeIsRefusedAsABadObject) {
    AddArea(1);
    for (std::int32_t id : {-1, -2, -3}) AddObject(1, id);
    AddRow(1, 10);
    Link(1, -2, 1, -1);  // -1 holds -2, which holds -3
    Link(1, -3, 1, -2);
    const std::string before = Tree();
    // In the last two cases the member -1 is already an ancestor of the object: putting -1 under
    // -3 would close the ring -1, -2, -3, -1, and a climb to the top level would never end. The
    // message names the object and not the member.
    struct Case {
        const char* what;
        std::int32_t object;
        std::int32_t member;
    } cases[] = {{"no such object", -9, 10}, {"the object itself", -1, -1}, {"its child", -2, -1},
                 {"its grandchild", -3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "CompoundAddFeature:Bad parameter `ObjectID'=" + std::to_string(c.object);
        answerNextMessage(1, text);
        EXPECT_EQ(raisedError([&] { cm::CompoundAddFeature(1, c.object, 1, c.member); }), CompoundFatalError);
        ASSERT_FALSE(boxes().boxes().empty());
        EXPECT_EQ(boxes().boxes().back().text, text);
        EXPECT_EQ(boxes().boxes().back().style(), 48u);
        // The refusal comes before any write, so the tree is the same after each case.
        EXPECT_EQ(Tree(), before);
    }
    // Moving a subtree beside its old place is no loop.
    cm::CompoundAddFeature(1, -1, 1, -3);
    // Object -3 now hangs directly under -1. Its old row under -2 was changed and not copied, so
    // there are still two rows.
    EXPECT_EQ(Tree(), "1,-3>1,-1 1,-2>1,-1");
}

TEST_F(CompoundTest, AMemberWithoutAFeatureRowGetsNoLinkAndAMessageOnlyWhenDebugging) {
    AddArea(1);
    AddObject(1, -1);
    cm::CompoundAddFeature(1, -1, 1, 10);
    EXPECT_TRUE(boxes().boxes().empty());
    // The same call was silent a moment ago; the setting alone makes it show the message.
    INIFILE_MODULE::SetINIFileString("Debug", "DebugLevel", "2");
    answerNextMessage(1, "Attempt to add non-existant component to compound feature.");
    cm::CompoundAddFeature(1, -1, 1, 10);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    // With or without the message, feature 10 has no row in its area and gets no link.
    EXPECT_EQ(Tree(), "");
}

TEST_F(CompoundTest, AMemberAddedUnderNoObjectIsDetached) {
    AddArea(1);
    AddObject(1, -1);
    AddRow(1, 10);
    Link(1, 10, 1, -1);
    // NoID as the object means no parent: the member's tree row is deleted and not rewritten with
    // NoID as its parent, which the count below confirms.
    cm::CompoundAddFeature(1, NoID, 1, 10);
    EXPECT_EQ(Tree(), "");
    std::int32_t parentArea = 0, parentID = 0;
    EXPECT_FALSE(cm::FeatureParent(1, 10, parentArea, parentID));
    EXPECT_EQ(cm::CompoundChildrenCount(1, NoID), 0);
}

TEST_F(CompoundTest, ParentsAndTheTopLevelObjectFollowTheTreeAcrossAreas) {
    // The chain climbs from feature 10 to object -1 in area 1, then to -2 and -3 in area 2. Only
    // tree rows are written, as the lookups need no others.
    Link(1, 10, 1, -1);
    Link(1, -1, 2, -2);
    Link(2, -2, 2, -3);
    // Something without a parent is given back as its own parent together with false, and is also
    // its own top level. Callers therefore have to look at the result and not at the outputs to
    // learn whether there is a parent.
    struct Case {
        std::int32_t area, id;
        bool hasParent;
        std::int32_t parentArea, parentID;
        std::int32_t topArea, topID;
    } cases[] = {{1, 10, true, 1, -1, 2, -3},
                 {1, -1, true, 2, -2, 2, -3},
                 {2, -3, false, 2, -3, 2, -3},
                 {1, 11, false, 1, 11, 1, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + "," + std::to_string(c.id));
        std::int32_t parentArea = 0, parentID = 0, topArea = 0, topID = 0;
        EXPECT_EQ(cm::FeatureParent(c.area, c.id, parentArea, parentID), c.hasParent);
        EXPECT_EQ(parentArea, c.parentArea);
        EXPECT_EQ(parentID, c.parentID);
        cm::GetTopLevelFeature(c.area, c.id, topArea, topID);
        EXPECT_EQ(topArea, c.topArea);
        EXPECT_EQ(topID, c.topID);
    }
    EXPECT_TRUE(cm::FeatureIsCompound(1, -1));
    // Zero is the border: it is not an object ID.
    EXPECT_FALSE(cm::FeatureIsCompound(1, 0));
}

// ---- iteration ----

TEST_F(CompoundTest, IterationDeliversEachChildOnceAndGivesItsSlotBack) {
    Link(1, 12, 1, -1);
    Link(1, 10, 1, -1);
    Link(2, 30, 1, -1);
    Link(1, 11, 2, -1);  // the same id in another area
    EXPECT_EQ(Children(1, -1), "1,12 1,10 2,30") << "in the order the database gives";
    EXPECT_EQ(Children(2, -1), "1,11");
    EXPECT_EQ(Children(1, -5), "") << "an object without members";
    EXPECT_EQ(Children(1, 10), "") << "a map feature";
    std::int16_t context = -1;
    // New walks take the lowest free slot, so a slot kept by one of the four walks above would
    // show here as a number above 0.
    cm::CompoundChildrenIterate(context, 1, 10);
    EXPECT_EQ(context, 0) << "every walk above ended, so the first slot is free";
    std::int32_t area = 0, id = 0;
    EXPECT_FALSE(cm::CompoundChildrenNext(context, area, id));
    // A context of -1 counts as a walk that has ended: it gives false and NoID, not an error. The
    // values on either side of the range -1 to 9 do raise one, as checked below.
    EXPECT_FALSE(cm::CompoundChildrenNext(-1, area, id));
    EXPECT_EQ(area, NoID);
    EXPECT_EQ(id, NoID);
    // A walk changed under it still sees what it started with.
    cm::CompoundChildrenIterate(context, 1, -1);
    Exec("DELETE FROM ObjectTree");
    int seen = 0;
    while (cm::CompoundChildrenNext(context, area, id)) ++seen;
    // Three members were linked under the object when the walk began, and all are delivered
    // although their rows are gone.
    EXPECT_EQ(seen, 3);
    EXPECT_TRUE(boxes().boxes().empty());
    // Outside the pool is the caller's error.
    for (std::int16_t bad : {std::int16_t{-2}, std::int16_t{10}}) {
        EXPECT_EQ(raisedError([&] { cm::CompoundChildrenNext(bad, area, id); }), vb::err::Subscript);
        EXPECT_EQ(raisedError([&] { cm::CompoundChildrenStop(bad); }), vb::err::Subscript);
    }
}

TEST_F(CompoundTest, IteratingUnderNoObjectSaysItIsNoLongerSupported) {
    // A row under NoID really exists, so the empty result comes from the refusal and not from an
    // empty tree.
    Link(1, 10, 1, NoID);
    answerNextMessage(1, "CompoundChildrenIterate called with UNASSIGNED Parent ID - No longer supported");
    EXPECT_EQ(Children(1, NoID), "");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].style(), 0u);
}

TEST_F(CompoundTest, TenWalksMayBeOpenAtOnceAndAnEleventhIsFatal) {
    Link(1, 10, 1, -1);
    // The pool has ten slots, and with none given back they are handed out in order from 0 to 9.
    std::int16_t contexts[10];
    for (std::int16_t i = 0; i < 10; ++i) {
        cm::CompoundChildrenIterate(contexts[i], 1, -1);
        EXPECT_EQ(contexts[i], i);
    }
    // Starts at 5 so that the -1 checked below must have been written by the failing call.
    std::int16_t eleventh = 5;
    answerNextMessage(1, "CompoundChildrenIterate:No more iterators available.");
    EXPECT_EQ(raisedError([&] { cm::CompoundChildrenIterate(eleventh, 1, -1); }), CompoundFatalError);
    EXPECT_EQ(eleventh, -1);
    // A stopped walk frees its slot for the next.
    cm::CompoundChildrenStop(contexts[6]);
    cm::CompoundChildrenIterate(eleventh, 1, -1);
    // Slot 6 is the only free one, since the other nine walks are still open.
    EXPECT_EQ(eleventh, 6);
    // Closing the tables ends every walk.
    cm::CloseCompoundTables();
    // All ten slots were taken when the tables closed. After reopening, the loop gets 0 to 9
    // again, which it could not if any old walk had kept its slot.
    EXPECT_TRUE(cm::OpenCompoundTables());
    for (std::int16_t i = 0; i < 10; ++i) {
        std::int16_t context = -1;
        cm::CompoundChildrenIterate(context, 1, -1);
        EXPECT_EQ(context, i);
    }
}

TEST_F(CompoundTest, ChildrenCountCountsOnlyTheObjectOfTheGivenArea) {
    Link(1, 10, 1, -1);
    Link(1, 11, 1, -1);
    Link(2, 20, 2, -1);
    Link(1, 12, 2, -1);
    Link(1, 13, 1, -2);
    // Object -1 exists in area 1 and in area 2, each with two members. Feature 12 lies in area 1
    // but counts for area 2, since the parent's key decides and not the member's area.
    struct Case {
        std::int32_t area, id;
        std::int16_t count;
    } cases[] = {{1, -1, 2}, {2, -1, 2}, {1, -2, 1}, {1, -3, 0}, {1, 10, 0}, {3, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + "," + std::to_string(c.id));
        EXPECT_EQ(cm::CompoundChildrenCount(c.area, c.id), c.count);
    }
}

TEST_F(CompoundTest, RemovingAnAreaRemovesItsObjectsAndEveryTreeRowTouchingIt) {
    AddArea(1);
    AddArea(2);
    AddObject(1, -1);
    AddObject(2, -1);
    AddObject(2, -2);
    Link(1, 10, 1, -1);  // wholly in area 1: stays
    Link(2, 20, 1, -1);  // member in area 2
    Link(1, 11, 2, -1);  // parent in area 2
    Link(2, 21, 2, -2);  // wholly in area 2
    Link(3, 30, 3, -1);  // another area: stays
    // A tree row goes when either its member or its parent lies in area 2, so feature 11 of area 1
    // loses its parent, while the rows of areas 1 and 3 that do not touch area 2 stay.
    cm::DeleteAreaCompounds(2);
    EXPECT_EQ(Tree(), "1,10>1,-1 3,30>3,-1");
    EXPECT_EQ(Cli("SELECT group_concat(AreaID || ',' || ObjectID, ' ') FROM CompoundObjects"), "1,-1");
}

TEST_F(CompoundTest, FeatureExistsLooksInTheAreasOwnTable) {
    AddArea(1);
    AddArea(2);
    AddRow(2, 20);
    AddRow(2, -1);
    std::int32_t one = 1;
    // Area 1 is opened first so that a search in the open table would miss feature 20 of area 2,
    // and so that the last check can show the open table has not been switched.
    AREAS_MODULE::OpenAreaTable(one);
    EXPECT_TRUE(cm::FeatureExists(2, 20));
    EXPECT_TRUE(cm::FeatureExists(2, -1));
    EXPECT_FALSE(cm::FeatureExists(2, 21));
    EXPECT_FALSE(cm::FeatureExists(1, 20));
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1) << "the open area table stays";
}

// ---- times ----

TEST_F(CompoundTest, AStoredTimeIsWrittenDayFirstAndReadBackWhateverTheLocale) {
    AddObject(1, -1);
    // Day and month are both below 13, so a swapped order would still be a valid date: 1 February
    // is written 01/02/2020 and would come back as 2 January.
    const double time = vb::DateSerial(2020, 2, 1) + vb::TimeSerial(13, 14, 15);
    cm::FeatureSetTimeStamp(1, -1, time);
    EXPECT_EQ(Cli("SELECT LastChanged FROM CompoundObjects"), "01/02/2020 13:14:15");
    EXPECT_NEAR(cm::FeatureGetTimestamp(1, -1), time, 1e-9);
    // Dates before the epoch day count backwards, their time of day forwards.
    const double early = vb::DateSerial(1899, 12, 29) - vb::TimeSerial(6, 0, 0);
    // 29 December 1899 is day -1, and taking off a quarter of a day gives -1.25. In this date
    // format that means 06:00 on the same day, not 18:00 on the day before.
    cm::FeatureSetTimeStamp(1, -1, early);
    EXPECT_EQ(Cli("SELECT LastChanged FROM CompoundObjects"), "29/12/1899 06:00:00");
    EXPECT_NEAR(cm::FeatureGetTimestamp(1, -1), early, 1e-9);
    // An object without a row is left alone.
    cm::FeatureSetTimeStamp(1, -5, time);
    // The call for object -5 neither fails nor inserts a row.
    EXPECT_EQ(Cli("SELECT count(*) FROM CompoundObjects"), "1");
}

TEST_F(CompoundTest, TheTimeOfAnObjectWithoutARowIsAFailedAssertion) {
    std::string shown;
    // The handler runs while the error dialog is open. It keeps the two texts for the checks
    // below, then presses the button whose Tag is "I"; hiding the dialog is the way out if there
    // is none, so the test cannot hang.
    answerModal<frmStdErr>([&](frmStdErr& d) {
        shown = d.lblRoutine().Caption() + ":" + d.lblDescription().Caption();
        auto& cmd = d.cmd();
        for (std::int16_t i = cmd.LBound(); i <= cmd.UBound(); ++i)
            if (cmd(i).Tag() == "I") return cmd(i).setValue(true);
        d.Hide();
    });
    // Answering the dialog does not supply a row: the call still ends in the error for reading
    // without a current record.
    EXPECT_EQ(raisedError([] { cm::FeatureGetTimestamp(1, -4); }), dao::err::NoCurrentRecord);
    EXPECT_NE(shown.find("FeatureGetTimestamp:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Compound feature doesn't exist"), std::string::npos) << shown;
}

TEST_F(CompoundTest, TouchingAnObjectStampsItAndMarksItsRowModified) {
    AddArea(1);
    AddObject(1, -1);
    const double before = vb::Now();
    cm::FeatureTouch(1, -1);
    EXPECT_GE(cm::FeatureGetTimestamp(1, -1), before - vb::TimeSerial(0, 0, 2));
    // The row began with flags 0, so touching the object has set the value 2. The time goes to
    // CompoundObjects and the flag to the area's feature table.
    EXPECT_EQ(Cli("SELECT StateFlags FROM Area0x00000001 WHERE FeatureID = -1"), "2");
    // Marking an object changed stamps it alone.
    cm::FeatureSetTimeStamp(1, -1, vb::DateSerial(2001, 1, 1));
    // The stamp was just put back to 2001, so a recent time can only come from this call.
    cm::MarkObjectChanged(1, -1);
    EXPECT_GE(cm::FeatureGetTimestamp(1, -1), before - vb::TimeSerial(0, 0, 2));
}

// ---- the older layout ----

class CompoundOlderLayout : public CompoundTest {
protected:
    // Skips the table opening of CompoundTest. The tables stay closed until OpenOlderDocument,
    // which gives each test room to queue its answers first, as the conversion questions come
    // during opening.
    void SetUp() override { DocDbTest::SetUp(); }
    // The document as an older version left it: no ObjectTree, each area's compound parent in
    // its feature table, no references registered. Area 1 (loaded, selected) and area 2
    // (loaded) have links, area 3 (not loaded) too.
    void OpenOlderDocument() {
        namespace m = TREVAST_MODULE;
        // Works on copies in the state folder, so the databases they come from keep their layout.
        for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
            std::filesystem::copy_file(m::TrevastDir + file, m::StatePath + file,
                                       std::filesystem::copy_options::overwrite_existing);
        {
            auto db = dao::Engine::instance().open(m::StatePath + "TREVAST.MDB");
            // Without this table the document counts as outdated when it is opened.
            db->tables().remove("ObjectTree");
            for (const char* area : {"1, -1, -1", "2, -1, 0", "3, 0, 0"})
                db->execute(std::string("INSERT INTO Areas (AreaID, loaded, Selected) VALUES (") + area + ")");
            // Area 1 has its feature table from the copied file. The tables made here carry the
            // ParentID column in which the older layout keeps a member's object.
            for (std::int32_t area : {2, 3}) {
                dao::TableDef t(AREAS_MODULE::AreaTableName(area));
                t.add_field("FeatureID", dao::FieldType::Long).add_field("LayerID", dao::FieldType::Long);
                t.add_field("StateFlags", dao::FieldType::Integer).add_field("ParentID", dao::FieldType::Long);
                t.add_index(dao::IndexDef::make("FeatureIDIDX", "FeatureID", true, true));
                db->tables().append(t);
            }
            // Of the rows below, only 10, 20 and 30 have a parent. Feature 30 lies in area 3,
            // which is not loaded, so its link must not be moved; 11, -1 and 21 have none and must
            // give no tree row.
            db->execute("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags, ParentID) VALUES (10, 1, 0, -1)");
            db->execute("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (11, 1, 0)");
            db->execute("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (-1, 1, 0)");
            db->execute("INSERT INTO Area0x00000002 (FeatureID, LayerID, StateFlags, ParentID) VALUES (20, 1, 0, -2)");
            db->execute("INSERT INTO Area0x00000002 (FeatureID, LayerID, StateFlags, ParentID) VALUES (21, 1, 0, NULL)");
            db->execute("INSERT INTO Area0x00000003 (FeatureID, LayerID, StateFlags, ParentID) VALUES (30, 1, 0, -1)");
            db->close();
        }
        {
            auto config = dao::Engine::instance().open(m::StatePath + "CONFIG.MDB");
            // With the references gone, the two rows found after a conversion must have been
            // written by it.
            config->execute("DELETE FROM FeatureReferences");
            config->close();
        }
        // The paths must be set, and the connections above closed, before the document tables are
        // opened on these files.
        DBMGR_MODULE::DocDBPath = m::StatePath;
        DBMGR_MODULE::TrevastPath = m::StatePath + "TREVAST.MDB";
        DBMGR_MODULE::ConfigPath = m::StatePath + "CONFIG.MDB";
        DBMGR_MODULE::StartupConfigPath = m::HomeDir + "CONFIG.MDB";
        DBMGR_MODULE::OpenDocumentTables();
    }
    // The texts and styles of the boxes shown, by " | ".
    std::string Shown() const {
        std::string out;
        for (const auto& box : platform::testing::scriptedPrompter().boxes())
            out += (out.empty() ? "" : " | ") + box.text + " (" + std::to_string(box.style()) + ")";
        return out;
    }
};

TEST_F(CompoundOlderLayout, ConvertsOnYesMovingTheLoadedAreasLinks) {
    answerNextMessage(1, "Document has outdated compound object support");
    // The answer 6 accepts the conversion; the refusing test gives 7.
    answerNextMessage(6, "Do you wish to convert");
    OpenOlderDocument();
    EXPECT_EQ(Shown(),
              "Document has outdated compound object support (48) | Do you wish to convert to the new compound object "
              "format? You will no longer be able to use older versions to access the data (36)");
    ASSERT_TRUE(cm::ObjectTreeTable);
    // The older layout stores a parent's ID without an area, so the parent is placed in the
    // member's own area: ParentID -2 in area 2 becomes 2,-2.
    EXPECT_EQ(Tree(), "1,10>1,-1 2,20>2,-2") << "links of loaded areas only";
    EXPECT_EQ(Cli("SELECT group_concat(AreaID || ':' || Selected, ' ') FROM Areas"), "1:-1 2:0 3:0")
        << "the user's selection stays";
    // Both keys of a tree row are registered as references to features, the member's and the
    // parent's.
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::ConfigPath,
                                         "SELECT group_concat(Database || ':' || \"Table\" || ':' || AreaField || ':' || "
                                         "FeatureField, '|') FROM FeatureReferences"),
              "Trevast:ObjectTree:AreaID:FeatureID|Trevast:ObjectTree:ParentAreaID:ParentID");
    const dao::TableDef tree = DBMGR_MODULE::TrevastDB->tables().find("ObjectTree");
    ASSERT_EQ(tree.indexes.size(), 2u);
    EXPECT_TRUE(tree.indexes[0].primary);
    // The second index is on the parent's area and ID, the key by which an object's members are
    // found.
    EXPECT_EQ(tree.indexes[1].fields_text(), "+ParentAreaID;+ParentID");
    std::int32_t area = 0, id = 0;
    EXPECT_TRUE(cm::FeatureParent(2, 20, area, id));
    EXPECT_EQ(id, -2);
    // Converted once: the next open asks nothing.
    DBMGR_MODULE::CloseDocumentTables();
    DBMGR_MODULE::OpenDocumentTables();
    // Still the two boxes of the first open.
    EXPECT_EQ(boxes().boxes().size(), 2u);
}

TEST_F(CompoundOlderLayout, RefusedConversionLeavesCompoundOperationsFailingCleanly) {
    answerNextMessage(1, "Document has outdated compound object support");
    answerNextMessage(7, "Do you wish to convert");
    answerNextMessage(1, "Object processing will cause a crash");
    answerNextMessage(1, "Exit the system without saving");
    // This number is one above CompoundFatalError, and the text after it names the refusal as the
    // cause.
    answerNextMessage(1, "Error number: -2147221503 opening Object Tree Table");
    OpenOlderDocument();
    EXPECT_EQ(Shown(),
              "Document has outdated compound object support (48) | Do you wish to convert to the new compound object "
              "format? You will no longer be able to use older versions to access the data (36) | Object processing "
              "will cause a crash because you have chosen not to convert (64) | Exit the system without saving if it "
              "does not exit automatically (64) | Error number: -2147221503 opening Object Tree Table: User chose not to "
              "convert to new compound object format (48)");
    // After a refusal the document stays open without its tree table, so the table object is empty
    // and the file has not gained an ObjectTree.
    EXPECT_FALSE(cm::ObjectTreeTable);
    EXPECT_FALSE(DBMGR_MODULE::TrevastDB->tables().contains("ObjectTree"));
    std::int32_t area = 0, id = 0;
    std::int16_t context = -1;
    // Each operation needs the tree table and must raise the ordinary error for an object that is
    // not set. The two lookups write into area and id, which are captured by reference and have to
    // outlive the lambdas.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"FeatureParent", [&] { cm::FeatureParent(1, 10, area, id); }},
        {"GetTopLevelFeature", [&] { cm::GetTopLevelFeature(1, 10, area, id); }},
        {"CompoundAddFeature", [&] { cm::CompoundAddFeature(1, -1, 1, 10); }},
        {"RemoveFromObjectTree", [&] { cm::RemoveFromObjectTree(1, 10); }},
        {"CompoundChildrenIterate", [&] { cm::CompoundChildrenIterate(context, 1, -1); }},
        {"CompoundChildrenCount", [&] { cm::CompoundChildrenCount(1, -1); }},
    };
    for (const auto& [what, operation] : operations) {
        SCOPED_TRACE(what);
        EXPECT_EQ(raisedError(operation), vb::err::ObjectNotSet);
    }
    // The failed walks took no slot for good.
    for (std::int16_t i = 0; i < 10; ++i) {
        // Feature 10 is no compound object, so its walk is empty and starts even without the tree
        // table. Getting slot 0 every time shows that neither the failed walk above nor a stopped
        // one keeps its slot.
        cm::CompoundChildrenIterate(context, 1, 10);
        EXPECT_EQ(context, 0);
        cm::CompoundChildrenStop(context);
    }
    // The document asks again the next time it is opened.
    DBMGR_MODULE::CloseDocumentTables();
    answerNextMessage(1, "Document has outdated compound object support");
    answerNextMessage(6, "Do you wish to convert");
    DBMGR_MODULE::OpenDocumentTables();
    // The refusal left the old parent columns as they were, so converting now gives the same tree
    // as accepting at once.
    EXPECT_EQ(Tree(), "1,10>1,-1 2,20>2,-2");
}

// ---- with the map document ----

class CompoundWithDocument : public CompoundTest {
protected:
    // The map and its document are made before the tables are opened, which is why the SetUp of
    // CompoundTest is not used.
    void SetUp() override {
        DocDbTest::SetUp();
        WithMapDocument();
        docdb_testing::CreateMapDocument(map->Document());
        OpenNewDocumentTables();
    }
    // A two-point line handed to the document; its area and id.
    std::pair<std::int32_t, std::int32_t> NewLine() {
        const com::Late document = map->Document();
        const Variant made = document.call("NewFeature", {Variant(std::int32_t{0xA0000})});
        // The result is an object held in a Variant. Asking it for IDispatch gives the form on
        // which the late-bound calls below work.
        const com::Late line(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        line.call("AppendPoint", {Variant(1.0), Variant(1.0), Variant(0.0)});
        line.call("AppendPoint", {Variant(2.0), Variant(2.0), Variant(0.0)});
        document.call("AddFeature", {made});
        // The key is read from the feature once the document holds it, so no test assumes fixed
        // numbers.
        return {vb::CLng(line.get("AreaID")), vb::CLng(line.get("ID"))};
    }
    com::Late Feature(std::pair<std::int32_t, std::int32_t> key) {
        const Variant found = map->Document().call("Feature", {Variant(key.first), Variant(key.second)});
        return com::Late(com::Ptr<com::IDispatch>::query(found.punkVal, com::IID_IDispatch));
    }
};

TEST_F(CompoundWithDocument, AnObjectIsAsNewAsItsNewestMemberAtAnyDepth) {
    const auto first = NewLine();
    const auto second = NewLine();
    const std::int32_t area = first.first;
    AddObject(area, -1, "01/01/2001 00:00:00");
    AddObject(area, -2, "01/01/2002 00:00:00");
    // Object -1 holds the first line and object -2, and -2 holds the second line. A change of the
    // second line therefore has to pass through two levels to reach -1.
    Link(first.first, first.second, area, -1);
    Link(area, -2, area, -1);
    Link(second.first, second.second, area, -2);
    const double y2005 = vb::DateSerial(2005, 6, 1), y2010 = vb::DateSerial(2010, 6, 1);
    cm::FeatureSetTimeStamp(first.first, first.second, y2005);
    cm::FeatureSetTimeStamp(second.first, second.second, y2010);
    EXPECT_DOUBLE_EQ(vb::CDate(Feature(second).get("Timestamp")), y2010) << "a map feature's time is the engine's";
    // An object's time is the latest among its own and those of everything below it. With the
    // second line at 2003, the inner object has 2002 and 2003 and gives 2003, while the outer one
    // also sees the first line's 2005 and gives that. With the second line at 1990, the inner
    // object's own 2002 wins.
    struct Case {
        const char* what;
        double secondTime;
        double expectedOuter, expectedInner;
    } cases[] = {{"the nested member is newest", y2010, y2010, y2010},
                 {"the direct member is newest", vb::DateSerial(2003, 1, 1), y2005, vb::DateSerial(2003, 1, 1)},
                 {"the inner object's own time is newest", vb::DateSerial(1990, 1, 1), y2005, vb::DateSerial(2002, 1, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cm::FeatureSetTimeStamp(second.first, second.second, c.secondTime);
        EXPECT_DOUBLE_EQ(cm::FeatureGetTimestamp(area, -1), c.expectedOuter);
        EXPECT_DOUBLE_EQ(cm::FeatureGetTimestamp(area, -2), c.expectedInner);
    }
    // Its own time stays its own: a feature text keeps it, so that an undo writes back no member's.
    EXPECT_DOUBLE_EQ(cm::CompoundLastChanged(area, -1), vb::DateSerial(2001, 1, 1));
    std::int32_t objectArea = area, object = -1;
    const std::string text = UNDO_MODULE::SerialiseFeature(objectArea, object);
    // Skips the eight characters of "OldTime=" and takes the rest of the text, so the time must be
    // its last entry. The date is a whole day and is compared as an integer.
    EXPECT_EQ(text.substr(text.find("OldTime=") + 8), std::to_string(static_cast<long>(vb::DateSerial(2001, 1, 1))));
    // A member the map no longer has counts as never changed (the engine reports the miss).
    for (int i = 0; i < 3; ++i) answerNextMessage(1, "Feature 999 not found");
    // Each of the three calls for feature 999 looks it up and uses one queued answer. Reading
    // gives 0, but setting a time or marking a change needs the feature itself and raises an
    // error.
    EXPECT_EQ(cm::FeatureGetTimestamp(area, 999), 0.0);
    EXPECT_EQ(raisedError([&] { cm::FeatureSetTimeStamp(area, 999, y2005); }), vb::err::ObjectNotSet);
    EXPECT_EQ(raisedError([&] { cm::MarkObjectChanged(area, 999); }), vb::err::ObjectNotSet);
    cm::MarkObjectChanged(first.first, first.second);
}

// ---- refreshing ----

// A stand-in map document that hands out features recording what is sent to them; ids in
// `present` exist, others are not found.
struct CompoundRefreshLog {
    // In the order of the calls, written as "area,id method value", so one comparison checks the
    // targets, the arguments and the sequence.
    std::vector<std::string> calls;
    std::vector<std::pair<std::int32_t, std::int32_t>> present;
};

class CompoundRecordingFeature : public com::ObjectBase<CompoundRecordingFeature, com::DispatchImpl<CompoundRecordingFeature>> {
public:
    // Keeps a reference to the log and no copy, so the log must outlive each feature made from it.
    CompoundRecordingFeature(CompoundRefreshLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<CompoundRecordingFeature, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::ParamDesc set[] = {{"PropertySet", com::VT_I4}};
        // The table maps late-bound names to lambdas that get the object as a void pointer and
        // cast it back. It is static because the member table is shared by all instances and must
        // stay valid after this function returns.
        static const com::Member members[] = {
            {"PropertyChanged", com::DISPID_AUTO, com::INVOKE_FUNC, set,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 auto& f = *static_cast<CompoundRecordingFeature*>(self);
                 f.log_.calls.push_back(f.name_ + " PropertyChanged " + std::to_string(c.i4(0)));
                 return com::S_OK;
             }},
            {"Changed", com::DISPID_AUTO, com::INVOKE_FUNC, {},
             [](void* self, const com::Call&) -> com::HRESULT {
                 auto& f = *static_cast<CompoundRecordingFeature*>(self);
                 f.log_.calls.push_back(f.name_ + " Changed");
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }

private:
    CompoundRefreshLog& log_;
    std::string name_;
};

class CompoundRecordingDocument : public com::ObjectBase<CompoundRecordingDocument, com::DispatchImpl<CompoundRecordingDocument>> {
public:
    explicit CompoundRecordingDocument(CompoundRefreshLog& log) : log_(log) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<CompoundRecordingDocument, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::ParamDesc key[] = {{"AreaID", com::VT_I4}, {"ID", com::VT_I4}};
        static const com::Member members[] = {
            {"Feature", com::DISPID_AUTO, com::INVOKE_FUNC, key,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 auto& d = *static_cast<CompoundRecordingDocument*>(self);
                 const std::pair<std::int32_t, std::int32_t> wanted{c.i4(0), c.i4(1)};
                 for (const auto& k : d.log_.present)
                     if (k == wanted) {
                         // Each lookup makes a new feature object. The calls still end up in one
                         // list, because every feature writes to the same log.
                         auto feature = com::make_object<CompoundRecordingFeature>(
                             d.log_, std::to_string(k.first) + "," + std::to_string(k.second));
                         c.return_dispatch(feature.get());
                         return com::S_OK;
                     }
                 // A miss is reported as success with a null object, so the error appears only
                 // when the caller tries to use the feature.
                 c.return_dispatch(nullptr);
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }

private:
    CompoundRefreshLog& log_;
};

class CompoundRefresh : public CompoundTest {
protected:
    void SetUp() override {
        CompoundTest::SetUp();
        // -1 holds 10 and -2; -2 holds 11 (area 2) and 12.
        Link(1, 10, 1, -1);
        Link(1, -2, 1, -1);
        Link(2, 11, 1, -2);
        Link(1, 12, 1, -2);
        AddObject(1, -1);
        AddObject(1, -2);
        // The objects -1 and -2 are left out on purpose: they are not map features, and a walk
        // that asked the document for one would get a null object and fail.
        log.present = {{1, 10}, {2, 11}, {1, 12}};
        document = com::make_object<CompoundRecordingDocument>(log);
        TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::query(document.get(), com::IID_IDispatch);
    }
    void TearDown() override {
        // Both references to the document are dropped before the base class closes down, and well
        // before the log it writes to is destroyed.
        TREVAST_MODULE::MapDocument = {};
        document = {};
        CompoundTest::TearDown();
    }
    CompoundRefreshLog log;
    com::Ptr<CompoundRecordingDocument> document;
};

std::string CompoundJoined(const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& call : calls) out += (out.empty() ? "" : " | ") + call;
    return out;
}

TEST_F(CompoundRefresh, RefreshingChildrenReachesEveryMapFeatureBelow) {
    cm::RefreshCompoundChildren(1, -1, 100);
    // The walk goes depth first: feature 10, then into object -2 for its two members. The value
    // 100 is handed on unchanged, and the objects themselves get no call.
    EXPECT_EQ(CompoundJoined(log.calls), "1,10 PropertyChanged 100 | 2,11 PropertyChanged 100 | 1,12 PropertyChanged 100");
    log.calls.clear();
    // Given a map feature instead of an object, the call refreshes just that feature.
    cm::RefreshCompoundChildren(1, 12, 7);
    EXPECT_EQ(CompoundJoined(log.calls), "1,12 PropertyChanged 7");
    // A member the map lacks stops the walk with the run time's error, and frees the slots.
    log.present = {{1, 10}};
    EXPECT_EQ(raisedError([] { cm::RefreshCompoundChildren(1, -1, 100); }), vb::err::ObjectNotSet);
    std::int16_t context = -1;
    cm::CompoundChildrenIterate(context, 1, -1);
    // The error struck at feature 11 inside the nested walk of -2, with the walk of -1 open as
    // well. Slot 0 is free again only if both were given back.
    EXPECT_EQ(context, 0);
}

TEST_F(CompoundRefresh, RefreshingDescendantsRefreshesAndMarksEachMapFeature) {
    cm::RefreshCompoundDescendants(1, -1, 100);
    // Each feature gets PropertyChanged and then Changed before the next one is reached; the calls
    // are not grouped by kind.
    EXPECT_EQ(CompoundJoined(log.calls),
              "1,10 PropertyChanged 100 | 1,10 Changed | 2,11 PropertyChanged 100 | 2,11 Changed | "
              "1,12 PropertyChanged 100 | 1,12 Changed");
    log.calls.clear();
    cm::RefreshCompoundDescendants(2, 11, 5);
    EXPECT_EQ(CompoundJoined(log.calls), "2,11 PropertyChanged 5 | 2,11 Changed");
}

// ---- the journal ----

// An undo manager that keeps each entry the journal hands it.
class CompoundJournalRecorder
    : public com::ObjectBase<CompoundJournalRecorder, com::DispatchImpl<CompoundJournalRecorder>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<CompoundJournalRecorder, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::ParamDesc entry[] = {{"Tag", com::VT_I4}, {"Text", com::VT_BSTR}};
        static const com::Member members[] = {
            {"AddAsTransaction", com::DISPID_AUTO, com::INVOKE_FUNC, entry,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 // The text is converted into a string of the recorder's own, so an entry stays
                 // valid after the caller releases its BSTR.
                 static_cast<CompoundJournalRecorder*>(self)->entries.emplace_back(
                     c.i4(0), com::bstr_to_utf8(c.arg(1).bstrVal));
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }
    // Kept in the order of arrival, which the undo loop depends on when it walks them backwards.
    std::vector<std::pair<std::int32_t, std::string>> entries;
};

TEST_F(CompoundTest, EveryRowChangeOfAnOperationIsUndoneWithIt) {
    AddArea(1);
    AddRow(1, 10);
    AddRow(1, 11);
    AddObject(1, -5, "03/04/2005 06:07:08");
    Link(1, 11, 1, -5);
    // Covers the four tables an operation can change, each in key order, so that a row deleted and
    // inserted again does not count as a difference.
    const auto dump = [] {
        return Cli("SELECT AreaID, NextObjectID FROM Areas ORDER BY AreaID") + "\n" +
               Cli("SELECT * FROM CompoundObjects ORDER BY AreaID, ObjectID") + "\n" +
               Cli("SELECT * FROM ObjectTree ORDER BY AreaID, FeatureID") + "\n" +
               Cli("SELECT * FROM Area0x00000001 ORDER BY FeatureID");
    };
    const std::string before = dump();
    auto recorder = com::make_object<CompoundJournalRecorder>();
    com::Ptr<com::IDispatch> manager = com::Ptr<com::IDispatch>::query(recorder.get(), com::IID_IDispatch);
    // Code 1 opens the recorded operation, 0 ends it, and 2 is set while the entries are played
    // back.
    std::int16_t code = 1;
    UNDO_MODULE::HookNewUndo(code, manager);
    // The calls below use ID -1 for the new object, so any other result has to end the test here.
    ASSERT_EQ(cm::CompoundCreate(1, NoID), -1);
    cm::CompoundAddFeature(1, -1, 1, 10);  // a new tree row
    cm::CompoundAddFeature(1, -1, 1, 11);  // a member moved
    cm::CompoundAddFeature(1, -1, 1, -5);  // an object moved under another
    cm::FeatureSetTimeStamp(1, -5, vb::DateSerial(2024, 1, 1));
    cm::RemoveFromObjectTree(1, 10);
    code = 0;
    UNDO_MODULE::HookNewUndo(code, manager);
    // Feature 10 was linked and then removed within the operation. It is not in the tree, yet both
    // steps are in the journal and must be undone in turn.
    EXPECT_EQ(Tree(), "1,-5>1,-1 1,11>1,-1");
    // A lower bound is enough, as one call may write several rows: creating the object alone
    // touches the counter, the object row and the feature row.
    ASSERT_GE(recorder->entries.size(), 7u);
    // The engine hands the entries back newest first.
    code = 2;
    UNDO_MODULE::HookNewUndo(code, manager);
    // Newest first is required: the link of feature 10 was deleted last and has to be back before
    // its insertion can be undone.
    for (auto entry = recorder->entries.rbegin(); entry != recorder->entries.rend(); ++entry)
        UNDO_MODULE::DoUndoAction(com::Late(), entry->first, entry->second);
    code = 0;
    UNDO_MODULE::HookNewUndo(code, manager);
    // The dump includes NextObjectID, so the ID given to the undone object is free to be given
    // again.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(boxes().boxes().empty());
}

}  // namespace
