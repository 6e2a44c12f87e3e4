/*
 * Exercises clsWorldDataset, a container that routes work to child datasets by source ID, area ID
 * and region. Two sorts of children are used: scripted ones that count calls and return preset
 * results, and native ones that store real features in file storages. The fixture makes a document
 * current and installs storage access before it builds the world, because native children find
 * their storages that way, and teardown undoes this in reverse. Tests either connect records
 * through the world or attach children by hand, then compare the world's maps, ID pool, child
 * order and result codes. Notices sent by a child reach the world and, for some codes, handlers
 * added to it.
 */
#include "core/storage/WORLDDS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/QUERY.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "platform/testing/testing.h"

using stgtest::QuietReports;
using stgtest::Saw;

namespace {

// The source name is the same for each record, so tests can match it in reported messages, while
// the connection string tells the records apart. The caller gets a raw pointer: after a successful
// Connect the tests leave it to the world, and after a refused one it is still theirs to delete.
clsDatasource* RoadsRecord(const char* connection, std::int32_t type = DSTYPE_NATIVE) {
    auto* source = new clsDatasource;
    source->SetSourceName("Roads");
    source->SetConnectString(connection);
    source->SetType(type);
    return source;
}

// A child whose answers the test sets: connection, bounds, imports, idle work.
class ScriptedChild : public dstest::TestDataset {
public:
    explicit ScriptedChild(std::uint32_t id = DATASET_ALLOCATE_ID) : dstest::TestDataset(id) {}
    // The child deletes whatever record it holds, so a record passed to Own must not be deleted by
    // the test as well.
    ~ScriptedChild() override { delete m_pRecord; }

    // Until hasBounds is set the child falls back to the base answer, which stands for a child
    // that has no place of its own.
    Rectangle GetBounds() override { return hasBounds ? bounds : dstest::TestDataset::GetBounds(); }
    // Acts as a list with one entry: null starts the walk and yields the record, and passing that
    // record back ends it.
    clsDatasource* GetNextDatasource(clsDatasource* source) override { return source ? nullptr : m_pRecord; }
    // The ID asked for is ignored, so the child answers with its record for every source ID;
    // routing by ID must therefore be done by the world.
    clsDatasource* GetDatasource(std::uint16_t) override { return m_pRecord; }
    std::int32_t GetConnectionStatus() override { return connected ? DS_OK : DS_NOT_SUPPORTED; }
    // The call is counted even when it is set to fail, and a failure leaves the child connected,
    // so tests can tell a child that refused from one that was never asked.
    std::int32_t Disconnect() override {
        ++disconnects;
        if (disconnectResult == DS_OK) connected = false;
        return disconnectResult;
    }
    // Mirrors Disconnect: a failed attempt is counted but leaves the child unconnected.
    std::int32_t Reconnect() override {
        ++reconnects;
        if (reconnectResult == DS_OK) connected = true;
        return reconnectResult;
    }
    // Succeeds without making an area or writing the output ID; the counter shows whether the
    // world passed the request on.
    std::int32_t CreateArea(const char*, std::uint16_t, std::uint16_t, std::int32_t*) override {
        ++areasCreated;
        return DS_OK;
    }
    // The option value is read as a C string and put in the same list that ImportFile writes to,
    // so one vector shows the order of switching and importing.
    void SetOption(const char* name, void* value) override {
        if (std::string(name) == "BulkMode") bulk.push_back(static_cast<const char*>(value));
    }
    std::int32_t ImportFile(const char*, std::uint16_t, std::uint16_t, clsNamedValueArray*, std::int32_t*) override {
        bulk.push_back("import");
        return importResult;
    }
    bool RebuildFeatureIndex(bool) override {
        ++rebuilds;
        return rebuildResult;
    }
    std::int32_t GetIdlePriority() override { return idlePriority; }
    bool DoIdleWork() override {
        ++idleCalls;
        return hasWork;
    }
    // Takes the record (with its source ID) as a connected child would.
    void Own(clsDatasource* record) {
        // The old record is deleted before the new one is taken, so the argument must be a
        // different object from the record already held.
        delete m_pRecord;
        m_pRecord = record;
    }

    // The Child helper sets this directly instead of calling Reconnect, so both call counters are
    // still zero when a test begins.
    bool connected = false;
    std::int32_t disconnectResult = DS_OK;
    std::int32_t reconnectResult = DS_OK;
    int disconnects = 0;
    int reconnects = 0;
    int areasCreated = 0;
    std::vector<std::string> bulk;
    std::int32_t importResult = DS_OK;
    // Zero means the child has no idle work to offer; the default of 1 makes it a candidate.
    std::int32_t idlePriority = 1;
    bool hasWork = true;
    int idleCalls = 0;
    bool rebuildResult = true;
    int rebuilds = 0;
    bool hasBounds = false;
    Rectangle bounds;

private:
    clsDatasource* m_pRecord = nullptr;
};

// A world with a current document and the document's storages, so that native children
// connect for real.
class WorldTest : public ::testing::Test {
protected:
    // The order matters: the document is current and both storages are open before the access is
    // installed, and the world is built last, when all it may ask for is in place.
    void SetUp() override {
        m_pDoc = new clsCoreDoc;
        m_pPreviousDoc = GetCoreApp()->SetDoc(m_pDoc);
        const auto home = platform::testing::testHome();
        m_pWork = NewStorageOfType("filesystem");
        m_pDocument = NewStorageOfType("filesystem");
        ASSERT_TRUE(m_pWork->Open((home / "work").string(), STG_OPEN_CREATE));
        ASSERT_TRUE(m_pDocument->Open((home / "doc").string(), STG_OPEN_CREATE));
        clsDocumentStorageAccess access;
        // Hands out plain pointers while the fixture keeps ownership, so the storages must outlive
        // whatever fetched them. Each output may be null when the caller does not want it.
        access.getStorages = [this](clsStorage** work, clsStorage** document, bool* readOnly) {
            if (work) *work = m_pWork.get();
            if (document) *document = m_pDocument.get();
            if (readOnly) *readOnly = false;
            return true;
        };
        // Paths are resolved against the work storage, not the document's.
        access.destroyStream = [this](const std::string& path) { DestroyElementByPath(m_pWork.get(), path); };
        // Installing an access gives back the one before it, which TearDown puts back so that
        // later tests are not left with lambdas pointing to a dead fixture.
        m_PreviousAccess = SetDocumentStorageAccess(std::move(access));
        world = std::make_unique<clsWorldDataset>();
    }
    // The world goes first because its children may still use the storages and the document. The
    // previous document is made current again before this one is deleted, so the application never
    // points to a deleted document.
    void TearDown() override {
        world.reset();
        m_pWork->Close(0);
        m_pDocument->Close(0);
        SetDocumentStorageAccess(std::move(m_PreviousAccess));
        GetCoreApp()->SetDoc(m_pPreviousDoc);
        delete m_pDoc;
    }

    // A scripted child attached to the world, connected to its own record of that source.
    ScriptedChild* Child(std::uint16_t sourceID, std::int16_t priority = 128) {
        // Bypasses Connect: the child is attached, marked connected and entered in the source map
        // by hand. The source ID pool is not touched, which the test of the source ID notices
        // relies on. The tests never delete the returned child, since the world has it from here
        // on.
        auto* child = new ScriptedChild;
        auto* record = RoadsRecord("x");
        // The last argument is the priority by which queries order the children.
        record->SetRenderMetrics(0, 0, 0, priority);
        // The ID has to be on the record before the child takes it, as the record is where the
        // world can read it from.
        record->SetSourceID(sourceID);
        child->Own(record);
        world->AttachDataset(child);
        child->connected = true;
        world->SetSourceDataset(sourceID, child);
        return child;
    }

    // A native child connected through the world, with an area of lines with IDs 1 .. n
    // side by side from x0, handed over as an import hands them on. Answers the area's ID.
    std::int32_t NativeWithLines(const char* connection, std::int32_t n, double x0) {
        // The area always gets number 1 in whichever source ID the world gave the record, so the
        // first call on a new world yields source 0 and the next source 1.
        clsDatasource* record = RoadsRecord(connection);
        EXPECT_EQ(world->Connect(record), DS_OK);
        std::int32_t areaID = 0;
        EXPECT_EQ(world->CreateArea(connection, record->GetSourceID(), 1, &areaID), DS_OK);
        // The list stores pointers by element size, which is why Add and GetAt take the address of
        // a pointer rather than the pointer itself.
        clsList created(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr);
        for (std::int32_t i = 0; i < n; ++i) {
            // Each line is 1e6 wide and starts 2e6 after the one before, so no two overlap in x,
            // and y cycles through seven rows. For i = 8 the line starts at x0 + 1.6e7 with y =
            // 1e6, because 8 % 7 is 1.
            const double x = x0 + i * 2e6;
            const double y = 1e6 * (i % 7);
            const clsDPoint points[] = {clsDPoint(x, y), clsDPoint(x + 1e6, y + 5e5)};
            clsDrawnObject* line = new clsPolyline(i + 1, 2, points, false);
            // The line carries its area ID before it is handed over; lookups later expect to read
            // the same ID back from the feature.
            line->SetAreaID(areaID);
            created.Add(&line);
        }
        EXPECT_EQ(world->AddImportedFeatures(&created, world->GetArea(areaID)), DS_OK);
        // Deletes the pointers still in the list after the import. The variable starts as null, so
        // an entry that GetAt leaves unfilled costs nothing.
        for (std::int32_t i = 0; i < created.GetCount(); ++i) {
            clsDrawnObject* left = nullptr;
            created.GetAt(i, &left);
            delete left;
        }
        return areaID;
    }
    // The areas the world's cursor hands out for the rectangle (null: all).
    std::vector<std::int32_t> CursorAreas(const Rectangle* rect) {
        // The caller owns the cursor. Next returns 0 along with an area; at the end it must set
        // the area to null, and asking once more must still answer AREA_CURSOR_END instead of
        // starting over.
        std::unique_ptr<clsDatasetCursor> cursor(world->NewAreaCursor(rect));
        std::vector<std::int32_t> ids;
        clsArea* area = nullptr;
        while (cursor->Next(&area) == 0) ids.push_back(area->GetAreaID());
        EXPECT_EQ(area, nullptr);
        EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);
        return ids;
    }

    std::unique_ptr<clsWorldDataset> world;
    std::unique_ptr<clsStorage> m_pWork;
    std::unique_ptr<clsStorage> m_pDocument;
    clsCoreDoc* m_pDoc = nullptr;

private:
    clsCoreDoc* m_pPreviousDoc = nullptr;
    clsDocumentStorageAccess m_PreviousAccess;
};

TEST_F(WorldTest, NewRecordsTakeTheLowestFreeSourceIDAndARecordInUseIsRefused) {
    QuietReports quiet;
    // These five take IDs 0 to 4, so the next record must get 5.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(world->Connect(RoadsRecord(("N" + std::to_string(i)).c_str())), DS_OK);
    clsDatasource* record = RoadsRecord("Fifth");
    ASSERT_EQ(world->Connect(record), DS_OK);
    EXPECT_EQ(record->GetSourceID(), 5);
    EXPECT_EQ(world->GetDatasource(5), record);
    EXPECT_TRUE(world->GetSourceIDs().IsUsed(5));
    EXPECT_TRUE(world->IsConnected());

    // The record already carries ID 5, which is in use, so it is refused before a child is made
    // for it and the count stays at six.
    EXPECT_EQ(world->Connect(record), DS_SOURCE_ID_IN_USE);
    EXPECT_TRUE(Saw(quiet, "DataSource-ID for 'Roads' (5) is already in use - not connecting."));
    EXPECT_EQ(world->GetChildren().size(), 6u);

    // Children walk in order of their dataset ID; a disconnected source's ID is free again.
    const auto& children = world->GetChildren();
    EXPECT_TRUE(std::is_sorted(children.begin(), children.end(),
                               [](clsDataset* a, clsDataset* b) { return a->GetID() < b->GetID(); }));
    ASSERT_EQ(world->DisconnectSource(5), DS_OK);
    EXPECT_FALSE(world->GetSourceIDs().IsUsed(5));
}

TEST_F(WorldTest, ARefusedRecordLeavesTheWorldAsItWas) {
    struct Case {
        std::int32_t type;
        const char* connection;
        std::int32_t expected;
        const char* message;
    };
    // The two cases fail at different stages: type 5 has no child class at all, while the native
    // record gets a child that then fails to connect and has to be removed again.
    const Case cases[] = {
        {5, "Five", DS_WRONG_SOURCE, "Could not find a DataSet type compatible with this DataSource: 'Roads'"},
        // A native dataset refuses a connection string that is no element name.
        {DSTYPE_NATIVE, "a/b", DS_FAILED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QuietReports quiet;
        // A refused record stays with the caller, so the test holds it and frees it at the end of
        // each round.
        std::unique_ptr<clsDatasource> record(RoadsRecord(c.connection, c.type));
        EXPECT_EQ(world->Connect(record.get()), c.expected);
        if (c.message) {
            EXPECT_TRUE(Saw(quiet, c.message));
        }
        EXPECT_TRUE(world->GetChildren().empty());
        EXPECT_TRUE(world->GetSpatialOrder().empty());
        EXPECT_EQ(world->GetSourceMap().GetCount(), 0);
        // Starts at a value other than the expected one, so an output that is never written fails
        // the check. Getting 0 shows that no ID stayed taken by the failed attempt.
        std::uint32_t next = 99;
        ASSERT_TRUE(world->GetSourceIDs().PeekNext(&next));
        EXPECT_EQ(next, 0u);
    }
}

TEST_F(WorldTest, RoutesAreasAndFeaturesOfARealChild) {
    clsDatasource* record = RoadsRecord("Native");
    ASSERT_EQ(world->Connect(record), DS_OK);
    std::int32_t id = 0;
    ASSERT_EQ(world->CreateArea("First", 0, 1, &id), DS_OK);
    EXPECT_EQ(id, MakeAreaID(0, 1));
    ASSERT_NE(world->GetArea(id), nullptr);
    EXPECT_EQ(world->FindDatasetOfArea(id), world->GetChildren()[0]);
    // Number 1 is taken in source 0, and no child serves source 9; the two refusals have different
    // codes.
    EXPECT_EQ(world->CreateArea("Again", 0, 1, &id), DS_AREA_NUMBER_IN_USE);
    EXPECT_EQ(world->CreateArea("None", 9, 1, &id), DS_NOT_SUPPORTED);
    EXPECT_EQ(world->GetAreaCount(), 1);

    // The world's cursor walks the child's areas.
    std::unique_ptr<clsDatasetCursor> cursor(world->NewAreaCursor(nullptr));
    clsArea* area = nullptr;
    ASSERT_EQ(cursor->Next(&area), 0);
    // The cursor hands out the same object that GetArea finds, not a copy.
    EXPECT_EQ(area, world->GetArea(MakeAreaID(0, 1)));
    EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);

    // Disconnecting drops the areas from the map and frees the ID; reconnecting brings both back.
    ASSERT_EQ(world->Flush(), DS_OK);
    ASSERT_EQ(world->Disconnect(), DS_OK);
    EXPECT_FALSE(world->IsConnected());
    EXPECT_EQ(world->GetAreaCount(), 0);
    EXPECT_FALSE(world->GetSourceIDs().IsUsed(0));
    ASSERT_EQ(world->Reconnect(), DS_OK);
    EXPECT_NE(world->GetArea(MakeAreaID(0, 1)), nullptr);
    EXPECT_TRUE(world->GetSourceIDs().IsUsed(0));
}

TEST_F(WorldTest, CreateAreaOfAnAreaThatExistsDoesNotAskTheChild) {
    ScriptedChild* child = Child(2);
    // 0x20003 is source 2 in the upper 16 bits and area number 3 in the lower. The area is given
    // to the child and also entered in the world's map, since the scripted child sends no notice
    // of its own here.
    child->GiveArea(0x20003);
    world->SetAreaDataset(0x20003, child);
    std::int32_t id = 0;
    // The child would have answered DS_OK, so this refusal can come from the world alone.
    EXPECT_EQ(world->CreateArea("x", 2, 3, &id), DS_AREA_NUMBER_IN_USE);
    EXPECT_EQ(child->areasCreated, 0);
    EXPECT_EQ(world->CreateArea("x", 2, 4, &id), DS_OK);
    // ANY_AREA_NUMBER names no particular area that could already exist, so the request goes on to
    // the child and the count reaches two.
    EXPECT_EQ(world->CreateArea("x", 2, ANY_AREA_NUMBER, &id), DS_OK);
    EXPECT_EQ(child->areasCreated, 2);
}

TEST_F(WorldTest, ImportTurnsBulkModeOffAfterwardsWhateverTheResult) {
    for (std::int32_t result : {DS_OK, DS_FAILED}) {
        SCOPED_TRACE(result);
        // A new world for each round lets source 3 be used again with an empty call list.
        world = std::make_unique<clsWorldDataset>();
        ScriptedChild* child = Child(3);
        child->importResult = result;
        EXPECT_EQ(world->ImportFile("f.ntf", 3, ANY_AREA_NUMBER, nullptr, nullptr), result);
        EXPECT_EQ(child->bulk, (std::vector<std::string>{"On", "import", "Off"}));
        // No child has source 4, so there is nobody to import into.
        EXPECT_EQ(world->ImportFile("f.ntf", 4, ANY_AREA_NUMBER, nullptr, nullptr), DS_NOT_SUPPORTED);
    }
}

TEST_F(WorldTest, BoundsLeaveOutEmptyAndWholeWorldChildren) {
    ScriptedChild* whole = Child(1);
    // A child that reports the base bounds adds nothing, so with no other child the result is
    // empty rather than the whole world.
    EXPECT_TRUE(world->GetBounds().IsEmpty());
    ScriptedChild* empty = Child(2);
    empty->hasBounds = true;
    empty->bounds = Rectangle(0, 0, 0, 0);
    ScriptedChild* placed = Child(3);
    placed->hasBounds = true;
    placed->bounds = Rectangle(10, 20, 30, 40);
    ScriptedChild* other = Child(4);
    other->hasBounds = true;
    other->bounds = Rectangle(-5, 0, 5, 5);
    // Rectangles are given as x, y, width, height. The two that count span 10 to 40 by 20 to 60
    // and -5 to 0 by 0 to 5, which together give -5 to 40 by 0 to 60.
    const Rectangle b = world->GetBounds();
    EXPECT_EQ(b.MinX(), -5);
    EXPECT_EQ(b.MinY(), 0);
    EXPECT_EQ(b.MaxX(), 40);
    EXPECT_EQ(b.MaxY(), 60);
    (void)whole;
}

TEST_F(WorldTest, QueriesGoToTheChildrenMeetingTheRegionByPriority) {
    // The priorities run against the positions on purpose: the child with the highest one, 255,
    // lies out of reach, so it must be left out by its bounds and not be put first.
    ScriptedChild* low = Child(1, 10);
    ScriptedChild* high = Child(2, 200);
    ScriptedChild* away = Child(3, 255);
    ScriptedChild* middle = Child(4, 100);
    for (ScriptedChild* c : {low, high, away, middle}) c->hasBounds = true;
    low->bounds = Rectangle(0, 0, 10, 10);
    high->bounds = Rectangle(5, 5, 10, 10);
    away->bounds = Rectangle(100, 100, 10, 10);
    middle->bounds = Rectangle(0, 8, 10, 10);
    // Re-sorted once their bounds are known.
    for (ScriptedChild* c : {low, high, away, middle}) world->OnNotify(DSN_BOUNDS_CHANGED, c, c, nullptr);
    // The spatial order follows the lower edge in y: 0, 5, 8 and 100. By x, middle would have come
    // before high.
    EXPECT_EQ(world->GetSpatialOrder(), (std::vector<clsDataset*>{low, high, middle, away}));

    // The region spans 1 to 21 both ways and meets three children. They come out by falling
    // priority, 200, 100, 10, and an order of -1 turns that round.
    clsQueryContext context;
    EXPECT_EQ(world->SelectDatasetsForRegion(Rectangle(1, 1, 20, 20), context),
              (std::vector<clsDataset*>{high, middle, low}));
    context.SetOrder(-1);
    EXPECT_EQ(world->SelectDatasetsForRegion(Rectangle(1, 1, 20, 20), context),
              (std::vector<clsDataset*>{low, middle, high}));
    // A region below every child reaches none.
    EXPECT_TRUE(world->SelectDatasetsForRegion(Rectangle(0, -50, 10, 10), context).empty());

    clsQuery query;
    query.SetRect(Rectangle(1, 1, 20, 20));
    // Either call reaches each of the three children once, which makes the count of two below.
    EXPECT_EQ(world->RunQuery(&query, 7), DS_OK);
    EXPECT_EQ(world->RunQueryOverChildren(&query, 7), DS_OK);
    for (ScriptedChild* c : {low, high, middle}) EXPECT_EQ(c->queries, 2);
    EXPECT_EQ(away->queries, 0);
}

TEST_F(WorldTest, AFailedDisconnectReconnectsThoseBeforeIt) {
    ScriptedChild* first = Child(1);
    ScriptedChild* second = Child(2);
    ScriptedChild* third = Child(3);
    // Children are let go in order, so the first has been disconnected when the second refuses.
    // The world then reconnects the first, never asks the third, and returns the failing child's
    // own code.
    second->disconnectResult = -7;
    EXPECT_EQ(world->Disconnect(), -7);
    EXPECT_EQ(first->disconnects, 1);
    EXPECT_EQ(first->reconnects, 1);
    EXPECT_TRUE(first->connected);
    EXPECT_EQ(third->disconnects, 0);
    EXPECT_TRUE(third->connected);

    // A reconnection that fails too is reported.
    {
        QuietReports quiet;
        // The rollback itself fails now. The caller still gets -7, the cause of the trouble, and
        // the failed reconnection shows up as a report.
        first->reconnectResult = -9;
        EXPECT_EQ(world->Disconnect(), -7);
        EXPECT_TRUE(Saw(quiet, "Cannot reconnect after failed disconnect!"));
        first->reconnectResult = DS_OK;
        // The failed rollback left this child unconnected, so it is set right by hand before the
        // next attempt.
        first->connected = true;
    }

    second->disconnectResult = DS_OK;
    EXPECT_EQ(world->Disconnect(), DS_OK);
    EXPECT_FALSE(world->IsConnected());

    // A failed reconnection lets go again of those it had reconnected.
    second->reconnectResult = -5;
    EXPECT_EQ(world->Reconnect(), -5);
    EXPECT_FALSE(first->connected);
    // The walk stopped at the second child, so the third has not been asked to reconnect once so
    // far in this test.
    EXPECT_EQ(third->reconnects, 0);
    second->reconnectResult = DS_OK;
    EXPECT_EQ(world->Reconnect(), DS_OK);
    EXPECT_TRUE(first->connected && second->connected && third->connected);
}

TEST_F(WorldTest, IdleWorkAlternatesBetweenChildrenWithWork) {
    ScriptedChild* a = Child(1);
    ScriptedChild* b = Child(2);
    ScriptedChild* none = Child(3);
    // Priority 0 takes the child out of the rotation, so its DoIdleWork must not be called even
    // once.
    none->idlePriority = 0;
    std::vector<clsDataset*> workers;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(world->DoIdleWork());
        // The idle cursor points to the child that did the last piece of work, and the next call
        // begins after it, which is what makes the two take turns.
        workers.push_back(world->GetIdleCursor());
    }
    EXPECT_EQ(workers, (std::vector<clsDataset*>{a, b, a, b}));
    EXPECT_EQ(none->idleCalls, 0);

    // The children still have work at this point, so the refusal is due to the lock.
    world->Lock();
    EXPECT_FALSE(world->DoIdleWork());
    world->Unlock();
    a->hasWork = b->hasWork = false;
    EXPECT_FALSE(world->DoIdleWork());
}

TEST_F(WorldTest, SourceIDNoticesKeepThePool) {
    ScriptedChild* child = Child(6);
    clsDatasource* record = child->GetDatasource(6);
    // Source notices carry the sending dataset together with the record, and the ID is read from
    // there.
    clsDatasetPair pair{child, record};
    struct Step {
        std::int32_t code;
        bool used;
        const char* message;
    };
    // The steps build on each other. Child leaves the ID out of the pool, so the first connection
    // is quiet. Repeating a notice is reported but leaves the pool as it was: used after the
    // second step, free after the fourth.
    const Step steps[] = {
        {DSN_SOURCE_CONNECTED, true, nullptr},
        {DSN_SOURCE_CONNECTED, true, "SourceID already in use on connection!"},
        {DSN_SOURCE_DISCONNECTED, false, nullptr},
        {DSN_SOURCE_DISCONNECTED, false, "SourceID not in use on disconnection!"},
    };
    for (const Step& step : steps) {
        QuietReports quiet;
        child->Notify(step.code, &pair);
        EXPECT_EQ(world->GetSourceIDs().IsUsed(6), step.used);
        EXPECT_EQ(quiet.Texts().empty(), step.message == nullptr);
        if (step.message) {
            EXPECT_TRUE(Saw(quiet, step.message));
        }
    }
}

TEST_F(WorldTest, AreaNoticesKeepTheAreaMapAndADropTakesOnlyTheSendersEntry) {
    ScriptedChild* first = Child(2);
    ScriptedChild* second = Child(3);
    clsArea area("a.tvx", MakeAreaID(2, 7), false);
    clsDatasetPair fromFirst{first, &area};
    clsDatasetPair fromSecond{second, &area};
    first->Notify(DSN_AREA_ADDED, &fromFirst);
    // A repeated notice from the same child is harmless: the count stays at one.
    first->Notify(DSN_AREA_ADDED, &fromFirst);
    EXPECT_EQ(world->FindDatasetOfArea(area.GetAreaID()), first);
    EXPECT_EQ(world->GetAreaCount(), 1);
    // The map names the first child for this area, so a drop sent by the second must not remove
    // the entry, or the area would be lost while its holder still has it.
    second->Notify(DSN_AREA_DROPPED, &fromSecond);
    EXPECT_EQ(world->FindDatasetOfArea(area.GetAreaID()), first);
    first->Notify(DSN_AREA_DROPPED, &fromFirst);
    EXPECT_EQ(world->FindDatasetOfArea(area.GetAreaID()), nullptr);
}

TEST_F(WorldTest, WhatIsTheDatasetsOwnStopsAtTheWorldAndTheRestGoesOn) {
    ScriptedChild* child = Child(2);
    clsArea area("a.tvx", MakeAreaID(2, 7), false);
    clsDatasetPair pair{child, &area};
    struct Heard {
        std::vector<std::int32_t> codes;
        // A static function with a context pointer, as handlers are plain function pointers. The
        // same context identifies the handler when it is removed.
        static void Hear(std::int32_t code, void*, void*, void* context, bool*) {
            static_cast<Heard*>(context)->codes.push_back(code);
        }
    } heard;
    world->AddHandler(&heard, &Heard::Hear);
    clsDataset* which = nullptr;
    clsAreaCreateRequest request{MakeAreaID(2, 8), "", ""};
    child->Notify(DSN_AREA_ADDED, &pair);
    child->Notify(DSN_BOUNDS_CHANGED, child);
    child->Notify(DSN_WHICH_DATASET, &which);
    child->Notify(DSN_CREATE_AREA, &request);
    child->Notify(DSN_AREA_DROPPED, &pair);
    EXPECT_TRUE(heard.codes.empty());
    // The question ends at the world without an answer, so the pointer is still null.
    EXPECT_EQ(which, nullptr);
    // A feature's notice and a progress step go on to the document.
    std::int16_t percent = 50;
    child->Notify(0x60007, &area);
    child->Notify(6, &percent);
    EXPECT_EQ(heard.codes, (std::vector<std::int32_t>{0x60007, 6}));
    // The context lives on this function's stack, so the handler has to go before the function
    // returns.
    world->RemoveHandler(&heard);
}

TEST_F(WorldTest, ChildrenAreWalkedInOrderOfTheirDatasetID) {
    // Starting 100 past the counter keeps these explicit IDs clear of those already handed out.
    const std::uint32_t base = clsDataset::GetIDCounter() + 100;
    std::vector<clsDataset*> made;
    // Attached as base + 2, base, base + 1, so the expected walk is the second, third and first of
    // the vector.
    for (std::uint32_t id : {base + 2, base, base + 1}) {
        made.push_back(new ScriptedChild(id));
        ASSERT_EQ(world->AttachDataset(made.back()), DS_OK);
    }
    // Attaching a child that is already there answers 2 and adds no second entry, as the next
    // check shows.
    EXPECT_EQ(world->AttachDataset(made.front()), 2);
    EXPECT_EQ(world->GetChildren(), (std::vector<clsDataset*>{made[1], made[2], made[0]}));
}

TEST_F(WorldTest, StateHoldsTheChildrenAndLoadsThemUnconnected) {
    for (const char* name : {"One", "Two", "Three"}) ASSERT_EQ(world->Connect(RoadsRecord(name)), DS_OK);
    std::vector<std::uint32_t> ids;
    std::vector<std::string> names;
    for (clsDataset* child : world->GetChildren()) {
        ids.push_back(child->GetID());
        names.push_back(clsContainerDataset::MakeStorageName(child));
    }
    ASSERT_EQ(world->Flush(), DS_OK);
    std::unique_ptr<clsStorage> geo = m_pWork->OpenStorage("GeoWorld", STG_OPEN_CREATE);
    ASSERT_TRUE(geo);
    ASSERT_EQ(world->SaveState(geo.get()), DS_OK);

    clsElementInfo info;
    ASSERT_TRUE(geo->GetElementInfo("State", &info));
    // The last 192 bytes are three children at 64 bytes each, so the whole element is 214 bytes
    // long.
    EXPECT_EQ(info.size, 10u + 4u + 8u + 192u);
    for (const std::string& name : names) {
        // Each child has a storage of its own beside the State element, named from its type and
        // found again by that name.
        EXPECT_EQ(name.substr(0, 5), "DSNat");
        ASSERT_TRUE(geo->GetElementInfo(name.c_str(), &info));
        EXPECT_TRUE(info.IsStorage());
    }

    // The counter stored is raised past anything handed out here; loading raises it.
    const std::uint32_t stored = clsDataset::GetIDCounter() + 1000;
    {
        std::unique_ptr<platform::sys::File> stream = geo->OpenStream("State", 0, STG_NO_SIZE_HINT);
        ASSERT_TRUE(stream);
        // The counter sits at offset 14, behind the first 10 + 4 bytes, as four bytes with the
        // lowest first.
        stream->Seek(14, platform::sys::File::begin);
        const unsigned char bytes[4] = {static_cast<unsigned char>(stored), static_cast<unsigned char>(stored >> 8),
                                        static_cast<unsigned char>(stored >> 16),
                                        static_cast<unsigned char>(stored >> 24)};
        stream->Write(bytes, 4);
        stream->Close();
    }
    clsWorldDataset loaded(DATASET_ALLOCATE_ID);
    ASSERT_EQ(loaded.LoadState(geo.get()), DS_OK);
    // The loaded world drops the ID allocated at construction and takes the saved one.
    EXPECT_EQ(loaded.GetID(), world->GetID());
    // Were the counter left behind the stored value, datasets made later could get IDs that saved
    // children already have.
    EXPECT_GE(clsDataset::GetIDCounter(), stored);
    ASSERT_EQ(loaded.GetChildren().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.GetChildren()[i]->GetID(), ids[i]);
        EXPECT_EQ(loaded.GetChildren()[i]->GetTypeID(), DSCLASS_NATIVE);
        EXPECT_FALSE(loaded.GetChildren()[i]->IsConnected());
    }
    EXPECT_FALSE(loaded.IsConnected());
    geo->Close(0);
}

TEST_F(WorldTest, AStateCutShortMakesNoChildren) {
    ASSERT_EQ(world->Connect(RoadsRecord("One")), DS_OK);
    ASSERT_EQ(world->Connect(RoadsRecord("Two")), DS_OK);
    ASSERT_EQ(world->Flush(), DS_OK);
    std::unique_ptr<clsStorage> geo = m_pWork->OpenStorage("GeoWorld", STG_OPEN_CREATE);
    ASSERT_EQ(world->SaveState(geo.get()), DS_OK);
    {
        std::unique_ptr<platform::sys::File> stream = geo->OpenStream("State", 0, STG_NO_SIZE_HINT);
        // Two children need 22 + 128 = 150 bytes. Cutting at 106 leaves the first entry whole and
        // 20 bytes of the second, so a loader that made children as it read would leave one
        // behind.
        stream->SetLength(10 + 4 + 8 + 64 + 20);
        stream->Close();
    }
    clsWorldDataset loaded(DATASET_ALLOCATE_ID);
    EXPECT_EQ(loaded.LoadState(geo.get()), DS_FAILED);
    EXPECT_TRUE(loaded.GetChildren().empty());
    EXPECT_EQ(loaded.GetAreaCount(), 0);
    geo->Close(0);
}

TEST_F(WorldTest, TheDocumentOwnsAWorldThatKeepsItsAreasAndConnections) {
    // This is the document's own world, separate from the fixture's, with its own source IDs
    // starting at 0.
    clsDataset* own = m_pDoc->GetWorldDataSource();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsKindOf(DSCLASS_WORLD));
    struct Heard {
        std::vector<std::int32_t> codes;
        static void Hear(std::int32_t code, void*, void*, void* context, bool*) {
            static_cast<Heard*>(context)->codes.push_back(code);
        }
    } heard;
    m_pDoc->AddHandler(&heard, &Heard::Hear);
    clsDatasource* record = RoadsRecord("Own");
    ASSERT_EQ(own->Connect(record), DS_OK);
    EXPECT_EQ(m_pDoc->GetConnectedDatasources(), (std::vector<clsDatasource*>{record}));
    std::int32_t id = 0;
    ASSERT_EQ(own->CreateArea("A", 0, 1, &id), DS_OK);
    ASSERT_NE(own->GetArea(id), nullptr);
    // The document finds areas through its world, so both must give the same object, and none once
    // the source is disconnected.
    EXPECT_EQ(m_pDoc->GetArea(id), own->GetArea(id));
    ASSERT_EQ(own->Flush(), DS_OK);
    ASSERT_EQ(own->Disconnect(), DS_OK);
    EXPECT_EQ(m_pDoc->GetArea(id), nullptr);
    EXPECT_TRUE(m_pDoc->GetConnectedDatasources().empty());
    // The area map and the connections are the world's and the document's own business:
    // the receivers hear none of it.
    EXPECT_TRUE(heard.codes.empty());
    m_pDoc->RemoveHandler(&heard);
    // Connected again, its areas go with the document.
    ASSERT_EQ(own->Reconnect(), DS_OK);
    EXPECT_NE(m_pDoc->GetArea(id), nullptr);
    EXPECT_EQ(m_pDoc->GetConnectedDatasources(), (std::vector<clsDatasource*>{record}));
}

TEST_F(WorldTest, CountsAndFindsFeaturesOfEachNativeChild) {
    // The western lines end at 5.9e7, far short of 5e8 where the eastern ones start, so the two
    // areas do not overlap. They become sources 0 and 1.
    const std::int32_t west = NativeWithLines("West", 30, 0);
    const std::int32_t east = NativeWithLines("East", 12, 5e8);
    ASSERT_EQ(world->GetChildren().size(), 2u);
    ASSERT_NE(west, east);

    // UNASSIGNED_AREA_ID adds up all children, 30 + 12 = 42. An area of an unknown source counts
    // as 0 instead of an error.
    const std::pair<std::int32_t, std::int32_t> counts[] = {
        {west, 30}, {east, 12}, {UNASSIGNED_AREA_ID, 42}, {MakeAreaID(9, 1), 0}};
    for (const auto& [area, expected] : counts) {
        SCOPED_TRACE(area);
        EXPECT_EQ(world->GetFeatureCount(area), expected);
    }

    // The native child reports an ID its index does not hold.
    QuietReports quiet;
    // A hint that does cover the feature must not change what is found.
    const Rectangle eastBounds = world->FindDatasetOfArea(east)->GetBounds();
    struct Case {
        std::int32_t id;
        std::int32_t area;
        const Rectangle* hint;
        bool found;
    };
    // Feature IDs repeat between areas, as both have a 7 and a 12, so the area ID decides which
    // child is asked. 30 and 12 are the last IDs in their areas, 31 and 13 the first beyond.
    const Case cases[] = {
        {1, west, nullptr, true},   {30, west, nullptr, true},     {31, west, nullptr, false},
        {12, east, nullptr, true},  {7, east, &eastBounds, true},  {13, east, nullptr, false},
        {1, MakeAreaID(9, 1), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + ":" + std::to_string(c.id));
        // Both lookups must agree on every case.
        for (bool resident : {false, true}) {
            clsDrawnObject* feature = resident ? world->FindFeatureResident(c.id, c.area, c.hint)
                                               : world->FindFeature(c.id, c.area, c.hint);
            ASSERT_EQ(feature != nullptr, c.found);
            if (feature) {
                EXPECT_EQ(feature->GetID(), c.id);
                EXPECT_EQ(feature->GetAreaID(), c.area);
            }
        }
    }
}

TEST_F(WorldTest, TheCursorWalksTheAreasOfEveryChildInTurn) {
    const std::int32_t west = NativeWithLines("West", 3, 0);
    // A child with no areas, between the others, is passed over.
    ASSERT_EQ(world->Connect(RoadsRecord("Empty")), DS_OK);
    const std::int32_t east = NativeWithLines("East", 3, 5e8);
    std::int32_t second = 0;
    // Made last but in source 0, so it must come out right after West: the cursor finishes one
    // child's areas before it goes to the next.
    ASSERT_EQ(world->CreateArea("West2", 0, 2, &second), DS_OK);
    ASSERT_EQ(world->GetChildren().size(), 3u);
    // The sheet bounds decide what the cursor hands out, not the features: the eastern lines lie
    // at 5e8, yet the area is found near the origin once its sheet is placed there.
    world->GetArea(west)->SetSheetBounds(Rectangle(0, 0, 100, 100));
    world->GetArea(second)->SetSheetBounds(Rectangle(1000, 1000, 100, 100));
    world->GetArea(east)->SetSheetBounds(Rectangle(50, 50, 100, 100));

    // Reaches to 60, so it meets the sheets that start at 0 and at 50 but not the one at 1000.
    const Rectangle nearOrigin(0, 0, 60, 60);
    const Rectangle farAway(5000, 5000, 10, 10);
    const Rectangle aroundSecond(990, 990, 20, 20);
    struct Case {
        const Rectangle* rect;
        std::vector<std::int32_t> areas;
    };
    const Case cases[] = {
        {nullptr, {west, second, east}},
        {&nearOrigin, {west, east}},
        {&aroundSecond, {second}},
        {&farAway, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect ? c.rect->MinX() : -1);
        EXPECT_EQ(CursorAreas(c.rect), c.areas);
    }
}

TEST_F(WorldTest, EmptyAndUnloadReachTheChildHoldingTheArea) {
    const std::int32_t west = NativeWithLines("West", 20, 0);
    const std::int32_t east = NativeWithLines("East", 10, 5e8);
    clsDataset* eastChild = world->FindDatasetOfArea(east);

    QuietReports quiet;
    // Emptying removes the features but keeps the area and its entry in the map; unloading further
    // down takes the area itself away.
    EXPECT_EQ(world->EmptyArea(west), DS_OK);
    EXPECT_NE(world->GetArea(west), nullptr);
    EXPECT_EQ(world->GetFeatureCount(west), 0);
    EXPECT_EQ(world->FindFeature(3, west, nullptr), nullptr);
    EXPECT_EQ(world->GetFeatureCount(east), 10);

    EXPECT_EQ(world->UnloadArea(east), DS_OK);
    EXPECT_EQ(world->GetArea(east), nullptr);
    EXPECT_FALSE(world->HasArea(east));
    EXPECT_EQ(world->GetAreaCount(), 1);
    EXPECT_EQ(eastChild->GetAreaCount(), 0);
    // Nothing is left to count: one area is empty and the other is gone.
    EXPECT_EQ(world->GetFeatureCount(UNASSIGNED_AREA_ID), 0);
    EXPECT_EQ(CursorAreas(nullptr), (std::vector<std::int32_t>{west}));

    // An area no child holds.
    for (std::int32_t gone : {east, MakeAreaID(9, 1)}) {
        EXPECT_EQ(world->EmptyArea(gone), DS_NOT_SUPPORTED);
        EXPECT_EQ(world->UnloadArea(gone), DS_NOT_SUPPORTED);
    }
    // The unloaded area's number is free again in its source.
    std::int32_t again = 0;
    // East was connected second, so it is source 1, and number 1 there gives the very ID that was
    // unloaded.
    EXPECT_EQ(world->CreateArea("again", 1, 1, &again), DS_OK);
    EXPECT_EQ(again, east);
}

TEST_F(WorldTest, RebuildFeatureIndexAsksEveryChildUntilOneFails) {
    const std::int32_t west = NativeWithLines("West", 15, 0);
    const std::int32_t east = NativeWithLines("East", 6, 5e8);
    for (std::int32_t area : {west, east}) {
        auto* child = static_cast<clsNativeDataset*>(world->FindDatasetOfArea(area));
        // A temporary index over the child's quadtree is enough to clear the stored one. The
        // features themselves stay, which is why the counts fall to 0 and the rebuild can bring
        // them back.
        clsFeatureIndex(area, child->GetQuadtree()).Reset();
    }
    EXPECT_EQ(world->GetFeatureCount(UNASSIGNED_AREA_ID), 0);
    EXPECT_TRUE(world->RebuildFeatureIndex(true));
    EXPECT_EQ(world->GetFeatureCount(west), 15);
    EXPECT_EQ(world->GetFeatureCount(east), 6);
    EXPECT_NE(world->FindFeature(15, west, nullptr), nullptr);

    // Children are asked in their order; the first that fails ends the walk.
    world = std::make_unique<clsWorldDataset>();
    ScriptedChild* first = Child(1);
    ScriptedChild* second = Child(2);
    ScriptedChild* third = Child(3);
    struct Case {
        bool secondAnswers;
        bool expected;
        int thirdAsked;
    };
    // When the second child fails it has still been asked once, while the third is not reached.
    const Case cases[] = {{true, true, 1}, {false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondAnswers);
        // The same children serve both cases, so the counters have to start again from zero.
        first->rebuilds = second->rebuilds = third->rebuilds = 0;
        second->rebuildResult = c.secondAnswers;
        EXPECT_EQ(world->RebuildFeatureIndex(false), c.expected);
        EXPECT_EQ(first->rebuilds, 1);
        EXPECT_EQ(second->rebuilds, 1);
        EXPECT_EQ(third->rebuilds, c.thirdAsked);
    }
    // Reserved room is never the world's to flush.
    EXPECT_EQ(world->FlushReserved(), DS_OK);
}

TEST_F(WorldTest, ReleaseDatasourceHandsARecordBackOnlyOnceItsChildIsDisconnected) {
    NativeWithLines("West", 2, 0);
    NativeWithLines("East", 2, 5e8);
    clsDatasource* west = world->GetDatasource(0);
    clsDatasource* east = world->GetDatasource(1);
    ASSERT_NE(west, nullptr);
    ASSERT_NE(east, nullptr);
    std::unique_ptr<clsDatasource> stranger(RoadsRecord("Stranger"));
    // Carries a valid ID that no child of this world has, so it is refused just as null is.
    ASSERT_TRUE(stranger->SetSourceID(7));

    EXPECT_EQ(world->ReleaseDatasource(nullptr), DS_NOT_SUPPORTED);
    EXPECT_EQ(world->ReleaseDatasource(stranger.get()), DS_NOT_SUPPORTED);
    EXPECT_EQ(world->ReleaseDatasource(east), DS_STILL_CONNECTED);

    ASSERT_EQ(world->Flush(), DS_OK);
    ASSERT_EQ(world->DisconnectSource(1), DS_OK);
    clsDataset* eastChild = nullptr;
    // A disconnected child still holds its record until it is released, so it can be found by
    // asking each child for it.
    for (clsDataset* child : world->GetChildren())
        if (child->GetDatasource(1) == east) eastChild = child;
    ASSERT_NE(eastChild, nullptr);
    // Another record with the ID of the disconnected one is not its child's.
    std::unique_ptr<clsDatasource> namesake(RoadsRecord("Namesake"));
    ASSERT_TRUE(namesake->SetSourceID(1));
    // The ID matches but the object does not: records are compared by identity, since giving up
    // the child's record for another one would leave its ownership unclear.
    EXPECT_EQ(world->ReleaseDatasource(namesake.get()), DS_NOT_MINE);
    // The disconnected child lets go of its record, which is the caller's from now on.
    EXPECT_EQ(world->ReleaseDatasource(east), DS_OK);
    // Taken over only after the release succeeded; before that the child would delete the record
    // too.
    std::unique_ptr<clsDatasource> released(east);
    EXPECT_EQ(eastChild->GetDatasource(1), nullptr);
    // The child has no record with this ID any more, so a second release finds nobody to ask.
    EXPECT_EQ(world->ReleaseDatasource(east), DS_NOT_SUPPORTED);
    // The connected child keeps its own.
    EXPECT_EQ(world->ReleaseDatasource(west), DS_STILL_CONNECTED);
    EXPECT_EQ(world->GetDatasource(0), west);
}

TEST(WorldDataset, TypeAndRefusals) {
    // None of these checks connects anything, so the world is used without the fixture's document
    // and storages.
    clsWorldDataset world;
    EXPECT_STREQ(world.GetTypeName(), "DSWorld");
    EXPECT_EQ(world.GetTypeID(), DSCLASS_WORLD);
    EXPECT_TRUE(world.IsKindOf(DSCLASS_CONTAINER));
    EXPECT_EQ(world.CanConnect(nullptr), DS_CONNECT_REFUSED);
    // Source 1 has no child here. Removing a feature and emptying an area report that same lack
    // with different codes.
    EXPECT_EQ(world.RemoveFeatureByID(1, 0x10001, nullptr), DS_NO_DATASET);
    EXPECT_EQ(world.EmptyArea(0x10001), DS_NOT_SUPPORTED);
    EXPECT_EQ(world.GetDatasource(3), nullptr);
    // A dataset that was never attached cannot be detached, and the call says so with -3.
    EXPECT_EQ(world.DetachDataset(&world), -3);
    auto* child = new dstest::TestDataset;
    EXPECT_EQ(world.AttachDataset(child), DS_OK);
    EXPECT_EQ(world.AttachDataset(child), 2);
}


TEST(WorldDataset, ChoosesTheChildClassByDataSourceType) {
    // An expected class of 0 means that the type has none and the answer is null.
    const std::pair<std::int32_t, std::uint32_t> cases[] = {
        {DSTYPE_NATIVE, DSCLASS_NATIVE},
        {DSTYPE_NATIVE_RASTER, DSCLASS_NATIVE_RASTER},
        {DSTYPE_DEMAND_RASTER, DSCLASS_DEMAND_RASTER},
        {DSTYPE_DEMAND_VECTOR, DSCLASS_DEMAND_VECTOR},
        {DSTYPE_DEMAND_MANAGER, DSCLASS_DEMAND_MANAGER},
        {5, 0},
    };
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(type);
        std::unique_ptr<clsDatasource> record(RoadsRecord("x", type));
        const std::uint32_t before = clsDataset::GetIDCounter();
        // The new child belongs to the caller until it is attached to a world, so the test frees
        // it. It does not connect to the record by being chosen.
        std::unique_ptr<clsDataset> child(clsWorldDataset::ChooseDatasetFor(record.get()));
        if (!expected) {
            EXPECT_EQ(child, nullptr);
            continue;
        }
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetTypeID(), expected);
        // The child's ID is newly drawn from the shared counter, so it lies above the value read
        // before the call.
        EXPECT_GT(child->GetID(), before);
        EXPECT_FALSE(child->IsConnected());
    }
}

}  // namespace
