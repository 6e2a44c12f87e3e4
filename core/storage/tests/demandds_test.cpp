// The demand-loaded vector dataset: connection strings, loading on first use only, the import
// through a module with attribute maps, the characteristic-size rule, expiry and the locks
// that keep features (also against the demand manager's forced free), connecting again with
// the kept record, and a restore through the world dataset's state.
#include "core/storage/DEMANDDS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/exchange/tests/imptest_module.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/ATTRMAP.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DMNDMGR.h"
#include "core/storage/QUERY.h"
#include "core/storage/STG.h"
#include "core/storage/STGMGR.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/module_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "core/view/SURFACE.h"
#include "platform/com/loader.h"
#include "platform/sys/clock.h"
#include "platform/sys/library.h"

using stgtest::ModuleLog;
using stgtest::PathIn;
using stgtest::RegisterFilter;
using stgtest::SetFileBytes;

namespace {

constexpr int ATTRS = 5;
// Source ID of the test's records. MakeAreaID joins it with an area number to form the ID of the
// tile's area.
constexpr std::uint16_t TILE_SOURCE = 7;

// A current document whose settings file holds the text; two property sets (IDs 2 and 3).
class DocumentWithSets : public stgtest::CurrentDocument {
public:
    // The order of the sets matters: in the property lists of imported features, entry 0 belongs
    // to set 2 and entry 1 to set 3.
    explicit DocumentWithSets(const std::string& settings) : CurrentDocument(settings) {
        const std::int32_t sets[] = {2, 3};
        Doc().GetPropertyMap()->SetSize(2, sets);
    }
};

std::unique_ptr<clsDatasource> Source(const std::string& connect, std::int32_t type = DSTYPE_DEMAND_VECTOR) {
    return stgtest::SourceRecord("Tile", connect, type, TILE_SOURCE);
}

// Connects the dataset to a new record (the dataset's once taken); the status.
std::int32_t ConnectTo(clsDemandDataset& ds, const std::string& connect) {
    auto source = Source(connect);
    const std::int32_t status = ds.Connect(source.get());
    // The dataset owns the record only after DS_OK. Without the release the record would be
    // deleted twice. After a refusal the unique_ptr deletes it.
    if (status == DS_OK) source.release();
    return status;
}

// A drawing query (or any other type) that counts what it is offered and may run a hook.
class CountingQuery : public clsQuery {
public:
    explicit CountingQuery(std::int32_t type) : m_nType(type) {}
    std::int32_t GetType() const override { return m_nType; }
    // Returning false does not end the walk: the tests count three calls for three features.
    bool Examine(clsDrawnObject*) override {
        ++examined;
        // The direct flag is noted during the call because the dataset sets it back once the query
        // is answered.
        directSeen = GetDirect();
        if (hook) hook();
        return false;
    }
    int examined = 0;
    std::int16_t directSeen = 0;
    std::function<void()> hook;

private:
    std::int32_t m_nType;
};

class DemandDataset : public testing::Test {
protected:
    // The module manager, the module log and the attribute map cache outlive a single test, so
    // they are emptied here. Otherwise import counts and maps of an earlier test would show up in
    // the next one. How many lines are imported, their size and their codes are set through
    // ModuleLog, not through the text of the file.
    void SetUp() override {
        GetModuleManager()->RemoveAll();
        ModuleLog() = imptest::Log{};
        FreeAttributeMapCache();
        RegisterFilter("IMPTEST_ATTRS", ATTRS, "DAT|*.dat");
        SetFileBytes(PathIn("lines.dat"), "lines\n");
    }
    // The clock mode and the tap flag are global too. Resetting them here covers tests that a
    // failed ASSERT leaves early.
    void TearDown() override {
        GetModuleManager()->RemoveAll();
        FreeAttributeMapCache();
        platform::sys::useManualClock(false);
        SetTapInProgress(false);
    }
    std::string Lines() const { return PathIn("lines.dat"); }
};

}  // namespace

TEST_F(DemandDataset, ConnectionStringsGiveFileBoundsAndArea) {
    const std::string dld = PathIn("cat.dld");
    // Three entities for the three outcomes: Pictures is not of the DLD kind, Roads has bounds and
    // a vector file, and Empty is of the right kind but names no file.
    SetFileBytes(dld,
                 "ENTITY ICF Pictures\n  RASTER p.tif ID 3\n  BOUNDS 0 0 1 1\nEND\n"
                 "ENTITY DLD Roads\n  BOUNDS 10 20 30 40\n  VECTOR " + Lines() + " ID 9\nEND\n"
                 "ENTITY DLD Empty\nEND\n");
    struct Case {
        std::string connect;
        std::int32_t status;
        std::string path;
        Rectangle bounds;
        std::uint16_t number;
    };
    // Used when the string gives no bounds: from -1e307 to 1e307 on both axes, huge but still
    // finite, so widths can be computed without overflow.
    const Rectangle whole(clsDPoint(-1e307, -1e307), 2e307, 2e307);
    // Numbers in a string or catalogue are multiplied by 1000: 1 2 3 4 becomes 1000 2000 3000
    // 4000. A word after a plain file is ignored, while after a catalogue it selects the entity.
    // The area number is the catalogue's ID, 9 for Roads, or else the record's lowest free number,
    // 1. The plain files are not created here, and connecting to them still succeeds.
    const Case cases[] = {
        {"\"" + PathIn("a b.dat") + "\" 1.000 2.000 3.000 4.000", DS_OK, PathIn("a b.dat"),
         Rectangle(1000, 2000, 3000, 4000), 1},
        {PathIn("plain.dat") + " 1 2 3 4", DS_OK, PathIn("plain.dat"), Rectangle(1000, 2000, 3000, 4000), 1},
        {PathIn("plain.dat"), DS_OK, PathIn("plain.dat"), whole, 1},
        {PathIn("plain.dat") + " Entity", DS_OK, PathIn("plain.dat"), whole, 1},
        {dld + " Roads", DS_OK, Lines(), Rectangle(10000, 20000, 30000, 40000), 9},
        {"\"" + dld + "\" Roads", DS_OK, Lines(), Rectangle(10000, 20000, 30000, 40000), 9},
        {dld, DS_OK, Lines(), Rectangle(10000, 20000, 30000, 40000), 9},  // the first DLD entity
        {"", DS_WRONG_SOURCE, "", Rectangle(), 0},
        {"   ", DS_WRONG_SOURCE, "", Rectangle(), 0},
        {dld + " Pictures", DS_WRONG_SOURCE, "", Rectangle(), 0},
        {dld + " Empty", DS_WRONG_SOURCE, "", Rectangle(), 0},
        {dld + " Missing", DS_WRONG_SOURCE, "", Rectangle(), 0},
        {PathIn("none.dld") + " Roads", DS_WRONG_SOURCE, "", Rectangle(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect);
        clsDemandDataset ds(1);
        auto source = Source(c.connect);
        // The plain pointer is kept because the unique_ptr gives the record up below, and the
        // dataset must hand back this very object.
        clsDatasource* record = source.get();
        ASSERT_EQ(ds.Connect(record), c.status);
        // On a refusal the unique_ptr still holds the record and deletes it at the end of the
        // round.
        if (c.status != DS_OK) {
            // A refused record stays the caller's; nothing is connected.
            EXPECT_EQ(ds.GetAreaCount(), 0);
            EXPECT_EQ(ds.GetConnectionStatus(), DS_NOT_SUPPORTED);
            continue;
        }
        source.release();
        EXPECT_EQ(ds.GetFilePath(), c.path);
        clsArea* area = ds.GetAreaObject();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetAreaID(), MakeAreaID(TILE_SOURCE, c.number));
        EXPECT_EQ(area->GetSheetName(), "Tile");
        // Until something is loaded, the sheet and the feature bounds are the same rectangle.
        for (const Rectangle& r : {area->GetSheetBounds(), area->GetFeatureBounds()}) {
            EXPECT_DOUBLE_EQ(r.MinX(), c.bounds.MinX());
            EXPECT_DOUBLE_EQ(r.MinY(), c.bounds.MinY());
            EXPECT_DOUBLE_EQ(r.Width(), c.bounds.Width());
            EXPECT_DOUBLE_EQ(r.Height(), c.bounds.Height());
        }
        EXPECT_EQ(ds.GetDatasource(TILE_SOURCE), record);
        EXPECT_EQ(ds.GetArea(area->GetAreaID()), area);
        EXPECT_EQ(ds.GetConnectionStatus(), DS_OK);
        EXPECT_EQ(ds.CanConnect(record), DS_ALREADY_CONNECTED);
        // A second record for the same string is refused as well, and ConnectTo deletes it.
        EXPECT_EQ(ConnectTo(ds, c.connect), DS_ALREADY_CONNECTED);
        EXPECT_EQ(ds.IsLoaded(), false);  // connecting reads nothing of the file
    }
    // Only DSTYPE_DEMAND_VECTOR is taken.
    clsDemandDataset ds(1);
    // None of the three refusals takes the record or changes the dataset, which is why the same
    // dataset can connect further down.
    auto native = Source(Lines(), DSTYPE_NATIVE);
    EXPECT_EQ(clsDemandDataset::AcceptsDatasource(native.get()), DS_WRONG_SOURCE);
    EXPECT_EQ(ds.CanConnect(native.get()), DS_WRONG_SOURCE);
    EXPECT_EQ(ds.Connect(native.get()), DS_WRONG_SOURCE);
    // Area numbers: the lowest free one of the record.
    auto source = Source(Lines());
    std::uint32_t taken = 0;
    ASSERT_TRUE(source->TakeAreaNumber(&taken));
    ASSERT_EQ(taken, 1u);
    ASSERT_EQ(ds.Connect(source.get()), DS_OK);
    source.release();
    // Number 1 was taken beforehand, so the area gets 2.
    EXPECT_EQ(AreaNumberOfArea(ds.GetAreaObject()->GetAreaID()), 2);
    // The factory makes the class.
    std::unique_ptr<clsDataset> made(CreateDataset(DSCLASS_DEMAND_VECTOR, 12));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeName(), "DSDLVec");
    EXPECT_TRUE(made->IsKindOf(DSCLASS_ROOT));
    EXPECT_EQ(made->GetID(), 12u);
}

TEST_F(DemandDataset, FeaturesLoadOnFirstUseAndOnlyForAQueryThatIsAnswered) {
    DocumentWithSets doc("");
    clsDemandDataset ds(1);
    ASSERT_EQ(ConnectTo(ds, Lines()), DS_OK);
    const std::int32_t area = ds.GetAreaObject()->GetAreaID();
    // -1 says that the features are not loaded, as opposed to 0 for an area without features.
    // Counting does not cause a load.
    EXPECT_EQ(ds.GetFeatureCount(UNASSIGNED_AREA_ID), -1);
    EXPECT_EQ(ds.GetIdlePriority(), 0);
    EXPECT_FALSE(ds.IsLoaded());
    EXPECT_TRUE(ModuleLog().imports.empty());

    // Another query type is neither loaded for nor answered outside a tap.
    CountingQuery other(QUERY_TYPE);
    // The status is DS_OK although nothing was examined, so the result alone does not tell whether
    // the query was answered.
    EXPECT_EQ(ds.RunQuery(&other, 0), DS_OK);
    EXPECT_FALSE(ds.IsLoaded());
    // A drawing query that refuses the data source does not load.
    CountingQuery drawing(DRAW_QUERY_TYPE);
    // Disabling the data source makes the drawing query refuse it, so the dataset is spared an
    // import whose features nobody would take.
    ds.GetDatasource(TILE_SOURCE)->SetEnabled(false);
    EXPECT_EQ(ds.RunQuery(&drawing, 0), DS_OK);
    EXPECT_FALSE(ds.IsLoaded());
    EXPECT_TRUE(ModuleLog().imports.empty());
    ds.GetDatasource(TILE_SOURCE)->SetEnabled(true);

    // Inside a tap any query loads, and every imported feature reaches it, delivered at once.
    SetTapInProgress(true);
    // This is the same query that was passed over above. The tap alone makes the difference.
    EXPECT_EQ(ds.RunQuery(&other, 0), DS_OK);
    SetTapInProgress(false);
    EXPECT_TRUE(ds.IsLoaded());
    EXPECT_EQ(other.examined, 3);
    // The flag is 1 while the features are handed over and back at 0 afterwards, so the query
    // leaves the dataset as it came.
    EXPECT_EQ(other.directSeen, 1);
    EXPECT_EQ(other.GetDirect(), 0);
    EXPECT_EQ(ModuleLog().imports.size(), 1u);
    EXPECT_EQ(ds.GetFeatureCount(UNASSIGNED_AREA_ID), 3);
    EXPECT_EQ(ds.GetFeatureCount(area), 3);
    // A foreign area gives 0 here and not -1, since the dataset is loaded and simply has nothing
    // there.
    EXPECT_EQ(ds.GetFeatureCount(area + 1), 0);
    // The idle priority rises from 0 to the largest 32-bit value once there are features that idle
    // work may free.
    EXPECT_EQ(ds.GetIdlePriority(), 0x7fffffff);

    // Loaded: the bag answers; nothing is imported again.
    EXPECT_NE(ds.FindFeature(2, area, nullptr), nullptr);
    EXPECT_EQ(ds.FindFeature(2, area + 1, nullptr), nullptr);
    // The feature ID exists, but the area is not this dataset's, so the call is refused with -3
    // and the walk below still meets all three features.
    EXPECT_EQ(ds.RemoveFeatureByID(2, area + 1, nullptr), -3);
    int walked = 0;
    // The comma expression counts the feature and returns 0, which lets the walk go on. The
    // default rectangle does not narrow it.
    ds.ForEachFeature([](clsDrawnObject*, void* n) { return ++*static_cast<int*>(n), 0; }, &walked, Rectangle(), 0);
    EXPECT_EQ(walked, 3);
    // This query is answered from the bag, so it gets a rectangle that covers the three lines.
    drawing.SetRect(ds.GetAreaObject()->GetFeatureBounds());
    EXPECT_EQ(ds.RunQuery(&drawing, 0), 0);
    EXPECT_EQ(drawing.examined, 3);
    EXPECT_EQ(ModuleLog().imports.size(), 1u);

    // The area: the imported lines' bounds, the next feature ID, and area 1 of the document grew.
    EXPECT_EQ(ds.GetAreaObject()->PeekNextFeatureID(), 4u);
    EXPECT_DOUBLE_EQ(ds.GetBounds().Width(), 5e6);
}

TEST_F(DemandDataset, AFailedImportLeavesTheDatasetNotLoadedAndTheNextUseTriesAgain) {
    DocumentWithSets doc("");
    // The module registered by SetUp has to go first, since both serve the same *.dat pattern.
    GetModuleManager()->RemoveAll();
    RegisterFilter("IMPTEST_FAIL", 1, "DAT|*.dat");
    clsDemandDataset ds(1);
    ASSERT_EQ(ConnectTo(ds, Lines()), DS_OK);
    const std::int32_t area = ds.GetAreaObject()->GetAreaID();
    EXPECT_EQ(ds.FindFeature(1, area, nullptr), nullptr);
    EXPECT_FALSE(ds.IsLoaded());
    EXPECT_EQ(ds.GetFeatureCount(UNASSIGNED_AREA_ID), -1);
    // Adding needs the features loaded first, so the failed import decides the result and the null
    // feature does not matter.
    EXPECT_EQ(ds.AddFeature(nullptr), DS_FAILED);
    // One import for FindFeature and one for AddFeature. GetFeatureCount in between made none, and
    // the first failure did not stop the second try.
    EXPECT_EQ(ModuleLog().imports.size(), 2u);
    // Once the file imports, the dataset loads.
    GetModuleManager()->RemoveAll();
    RegisterFilter("IMPTEST_ATTRS", ATTRS, "DAT|*.dat");
    // No new connection is needed: the failure left the area and the record in place.
    EXPECT_NE(ds.FindFeature(1, area, nullptr), nullptr);
    EXPECT_EQ(ds.GetFeatureCount(UNASSIGNED_AREA_ID), 3);
}

TEST_F(DemandDataset, ImportedLinesTakeThePropertyListTheirCodeMapsTo) {
    // Two steps: the first map turns a line's CODE into a number, the second turns that number
    // into hexadecimal style references, one for each property set.
    SetFileBytes(PathIn("roads.map"), "ROADS\nCODE\n1 -> 10\n2 -> 20\n");
    SetFileBytes(PathIn("props.map"), "10 -> 1A,1B\n20 -> 2A\n* -> 5,6\n");
    DocumentWithSets doc("[Mappings]\nRoads=" + PathIn("roads.map") + "\nProperties=" + PathIn("props.map") + "\n");
    ModuleLog().attrCodes = {"1", "2", "9"};
    ModuleLog().attrCount = 4;
    clsDemandDataset ds(1);
    ASSERT_EQ(ConnectTo(ds, Lines()), DS_OK);
    const std::int32_t area = ds.GetAreaObject()->GetAreaID();
    struct Case {
        std::int32_t id;
        std::uint32_t first;   // the style referenced by the first property set
        std::uint32_t second;  // 0: the filler
    };
    // CODE 9 has no entry: the map's default number names no list, so the default list.
    const Case cases[] = {{1, 0x1A, 0x1B}, {2, 0x2A, 0}, {3, 5, 6}, {4, 0x1A, 0x1B}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        clsDrawnObject* feature = ds.FindFeature(c.id, area, nullptr);
        ASSERT_NE(feature, nullptr);
        const clsPropertyList* list = feature->GetPropertyRef();
        ASSERT_EQ(list->GetCount(), 2);
        std::int32_t set = 0;
        EXPECT_EQ(list->GetAt(0, &set)->GetReference(), c.first);
        EXPECT_EQ(set, 2);
        // A zero in the table leaves the second reference unchecked.
        if (c.second) {
            EXPECT_EQ(list->GetAt(1, &set)->GetReference(), c.second);
        }
    }
    // The load read the maps into the cache that SetUp and TearDown empty.
    ASSERT_NE(GetAttributeMapSet(), nullptr);
}

TEST_F(DemandDataset, TheCharacteristicSizeFollowsTheMeanSizeOfTheImportedLines) {
    DocumentWithSets doc("");
    struct Case {
        double lineSize;
        std::int32_t count;
        std::int16_t before;
        std::int16_t after;
        std::int16_t cells;
    };
    // The new size is (estimate + 2 * old size) / 3, held between -6 and 4, and the old size
    // counts double so that one import does not throw it far. An old size within 2 of the estimate
    // is kept. The grid follows the number of lines instead: 2 cells up to 2000 lines, 3 from 2001
    // on. The count of 40000 would turn negative in a signed 16-bit number.
    const Case cases[] = {
        {2e9, 3, 0, 1, 2},       // mean width + height 4 km: estimate 3, (3 + 0) / 3
        {2e9, 3, 2, 2, 2},       // within 2 of the estimate: kept
        {2e9, 3, -5, -2, 2},     // (3 - 10) / 3 truncates towards zero
        {1e3, 3, 4, -3, 2},      // estimate -18: (-18 + 8) / 3
        {1e3, 3, -6, -6, 2},     // (-18 - 12) / 3 = -10, held at -6
        {1e15, 3, 0, 4, 2},      // estimate 22: 22 / 3 = 7, held at 4
        {0, 3, 2, 2, 2},         // lines of no extent: the size stays
        {2e9, 40000, 0, 1, 3},   // a count past 16 bits
        {2e9, 2000, 0, 1, 2},
        {2e9, 2001, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineSize << " " << c.count << " " << c.before);
        ModuleLog().attrLineSize = c.lineSize;
        ModuleLog().attrCount = c.count;
        ModuleLog().attrCodes.clear();
        clsDemandDataset ds(1);
        ASSERT_EQ(ConnectTo(ds, Lines()), DS_OK);
        // The size belongs to the area, so it can be set only after connecting, and it has to be
        // set before the load that works from it.
        ds.GetAreaObject()->SetCharacteristicSize(c.before);
        ASSERT_EQ(ds.EnsureLoaded(), DS_OK);
        EXPECT_EQ(ds.GetAreaObject()->GetCharacteristicSize(), c.after);
        EXPECT_EQ(ds.GetFeatureBag()->GetCellsAcross(), c.cells);
        EXPECT_EQ(ds.GetFeatureBag()->GetCellsDown(), c.cells);
        EXPECT_EQ(ds.GetFeatureBag()->GetDepth(), 3);
        EXPECT_EQ(ds.GetFeatureCount(UNASSIGNED_AREA_ID), c.count);
    }
}

TEST_F(DemandDataset, ProgressIsReportedAsAShareOfTheLoadOnlyWhileImporting) {
    for (const bool report : {true, false}) {
        SCOPED_TRACE(report);
        DocumentWithSets doc(report ? "[General]\nDemandLoadProgress=1\n" : "");
        clsDemandDataset ds(1);
        ASSERT_EQ(ConnectTo(ds, Lines()), DS_OK);
        std::vector<std::int16_t> heard;
        // Code 6 carries the progress as a 16-bit number. Other notices sent while connecting and
        // loading are left out.
        ds.AddHandler(&heard, [](std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code == 6) static_cast<std::vector<std::int16_t>*>(context)->push_back(*static_cast<std::int16_t*>(parameter));
        });
        std::int16_t outside = 33;
        // No import is running, so this progress is not passed on, whatever the setting says.
        ds.OnNotify(6, &outside, nullptr, nullptr);
        EXPECT_TRUE(heard.empty());
        // The query is fed while the import is still under way.
        CountingQuery drawing(DRAW_QUERY_TYPE);
        bool once = false;
        drawing.hook = [&] {
            // The hook runs for each feature examined. The flag limits it to one notice, so
            // exactly one 50 can be expected below.
            if (once) return;
            once = true;
            std::int16_t value = 33;
            // Sent from inside the import, the 33 reaches the handlers as 50, its share of the
            // whole load.
            ds.OnNotify(6, &value, nullptr, nullptr);
        };
        ASSERT_EQ(ds.RunQuery(&drawing, 0), DS_OK);
        EXPECT_TRUE(once);
        // The import's own progress comes too; ours is the 33 given.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), 50), report ? 1 : 0);
        // With the setting off the import's own progress must stay silent too, not just the notice
        // sent by the hook.
        if (!report) {
            EXPECT_TRUE(heard.empty());
        }
        // The vector was declared after the dataset and is destroyed before it, so the handler
        // that writes to it must be gone by then.
        ds.RemoveHandler(&heard);
    }
}

TEST_F(DemandDataset, FeaturesExpireAfterTheirLifetimeAcrossTheWrapOfTheClock) {
    DocumentWithSets doc("");
    platform::sys::useManualClock(true);
    // The clock starts 100 ms below its largest value. After 600 ms it stands at 499, and just an
    // unsigned difference still gives 600. Comparing the two readings directly would go wrong
    // here.
    platform::sys::setManualTickCount(0xFFFFFFFFu - 100);
    clsDemandDataset ds(1);
    ds.SetLifetime(1000);
    ASSERT_EQ(ConnectTo(ds, Lines()), DS_OK);
    clsArea* area = ds.GetAreaObject();
    ASSERT_EQ(ds.EnsureLoaded(), DS_OK);
    EXPECT_EQ(ds.GetLastUse(), 0xFFFFFFFFu - 100);
    platform::sys::advanceManualClock(600);  // past the wrap, 600 ms idle
    EXPECT_FALSE(ds.IsExpired());
    // The return value is false both here and below, where the features are freed, so IsLoaded is
    // what tells the cases apart.
    EXPECT_FALSE(ds.DoIdleWork());
    EXPECT_TRUE(ds.IsLoaded());
    ds.GetFeatureCount(UNASSIGNED_AREA_ID);  // counting is no use
    // 600 + 401 = 1001 ms since the load, just past the lifetime of 1000. Had the count above been
    // a use, only 401 would have passed.
    platform::sys::advanceManualClock(401);
    // IsExpired only reports. The features go with the idle work that follows.
    EXPECT_TRUE(ds.IsExpired());
    EXPECT_FALSE(ds.DoIdleWork());
    EXPECT_FALSE(ds.IsLoaded());
    EXPECT_EQ(ds.GetFeatureCount(UNASSIGNED_AREA_ID), -1);
    // Area and record stay; the next use imports again.
    EXPECT_EQ(ds.GetAreaObject(), area);
    EXPECT_NE(ds.FindFeature(1, area->GetAreaID(), nullptr), nullptr);
    EXPECT_EQ(ModuleLog().imports.size(), 2u);
    // A use touches the last-use time.
    platform::sys::advanceManualClock(900);
    // This use restarts the lifetime: 1800 ms after the import just 900 have passed since the last
    // use, which is under 1000.
    ds.FindFeature(1, area->GetAreaID(), nullptr);
    platform::sys::advanceManualClock(900);
    EXPECT_FALSE(ds.IsExpired());
}

TEST_F(DemandDataset, AReferencedOrEditedFeatureKeepsTheDatasetLoaded) {
    DocumentWithSets doc("");
    platform::sys::useManualClock(true);
    enum Action { Reference, Add, Remove, RemoveByID, Change };
    // A new dataset for each action, so that one lock does not hide the lack of another.
    for (const Action action : {Reference, Add, Remove, RemoveByID, Change}) {
        SCOPED_TRACE(action);
        clsDemandDataset ds(1);
        ds.SetLifetime(10);
        ASSERT_EQ(ConnectTo(ds, Lines()), DS_OK);
        const std::int32_t areaID = ds.GetAreaObject()->GetAreaID();
        clsDrawnObject* feature = ds.FindFeature(1, areaID, nullptr);
        ASSERT_NE(feature, nullptr);
        switch (action) {
            case Reference:
                // The bag holds the first reference. A second one means that somebody outside
                // still uses the feature, and freeing it would leave them with a dead object.
                feature->AddRef();  // the second reference
                break;
            case Add: {
                clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(5, 5)};
                // ID 50 is clear of the imported 1 to 3, and the area ID makes the line one of
                // this dataset's.
                auto* line = new clsPolyline(50, 2, points, false);
                line->SetAreaID(areaID);
                EXPECT_EQ(ds.AddFeature(line), 0);  // the bag owns it now
                break;
            }
            case Remove:
                EXPECT_EQ(ds.RemoveFeature(feature), 0);
                // A removed feature belongs to the caller, who has to delete it. The same holds
                // for removal by ID below.
                delete feature;
                break;
            case RemoveByID:
                EXPECT_EQ(ds.RemoveFeatureByID(1, areaID, nullptr), 0);
                delete feature;
                break;
            case Change:
                // The change is made known through the feature alone. The dataset has to hear of
                // it and lock itself.
                feature->NotifyChange();
                break;
        }
        EXPECT_TRUE(ds.IsLocked());
        // Far beyond the lifetime of 10, so the lock is all that keeps the features.
        platform::sys::advanceManualClock(100000);
        EXPECT_FALSE(ds.IsExpired());
        ds.DoIdleWork();
        EXPECT_TRUE(ds.IsLoaded());
        if (action == Reference) {
            // The reference dropped, the dataset may go.
            feature->Release();
            // A reference locks for as long as it is held, while an edit locks until the
            // disconnection. The lifetime is long past, so the next idle work frees the features.
            EXPECT_FALSE(ds.IsLocked());
            ds.DoIdleWork();
            EXPECT_FALSE(ds.IsLoaded());
            continue;
        }
        // One lock however many edits, and it goes with the disconnection.
        EXPECT_EQ(ds.GetLockCount(), 1);
        // A second edit, on another feature, must not add a second lock, since the disconnection
        // has to bring the count back to 0.
        if (clsDrawnObject* other = ds.FindFeature(2, areaID, nullptr)) other->NotifyChange();
        EXPECT_EQ(ds.GetLockCount(), 1);
        EXPECT_EQ(ds.Disconnect(), DS_OK);
        EXPECT_EQ(ds.GetLockCount(), 0);
    }
}

TEST_F(DemandDataset, ReconnectConnectsAgainWithTheKeptRecord) {
    DocumentWithSets doc("");
    clsDemandDataset ds(1);
    std::vector<std::int32_t> notices;
    ds.AddHandler(&notices, [](std::int32_t code, void*, void*, void* context, bool*) {
        // DSN_CREATE_AREA is left out so that the list below holds just the connecting and
        // disconnecting notices.
        if (code != DSN_CREATE_AREA) static_cast<std::vector<std::int32_t>*>(context)->push_back(code);
    });
    // Without a record both calls give DS_WRONG_SOURCE. Once a record is kept but not connected,
    // Disconnect gives DS_NOT_SUPPORTED instead, as checked further down.
    EXPECT_EQ(ds.Reconnect(), DS_WRONG_SOURCE);
    EXPECT_EQ(ds.Disconnect(), DS_WRONG_SOURCE);
    ASSERT_EQ(ConnectTo(ds, Lines()), DS_OK);
    clsDatasource* record = ds.GetDatasource(TILE_SOURCE);
    const std::int32_t areaID = ds.GetAreaObject()->GetAreaID();
    ASSERT_EQ(ds.EnsureLoaded(), DS_OK);
    EXPECT_EQ(ds.Reconnect(), DS_ALREADY_CONNECTED);
    // The area and the features still depend on the record, so it cannot be taken back while
    // connected.
    EXPECT_EQ(ds.ReleaseDatasource(record), DS_STILL_CONNECTED);
    EXPECT_EQ(ds.DisconnectSource(TILE_SOURCE + 1), DS_WRONG_SOURCE);
    // Disconnecting drops the features and the area but keeps the record, and that is what makes
    // Reconnect possible.
    EXPECT_EQ(ds.DisconnectSource(TILE_SOURCE), DS_OK);
    EXPECT_FALSE(ds.IsLoaded());
    EXPECT_EQ(ds.GetAreaCount(), 0);
    EXPECT_EQ(ds.Disconnect(), DS_NOT_SUPPORTED);
    EXPECT_EQ(ds.ReconnectSource(TILE_SOURCE + 1), DS_WRONG_SOURCE);
    for (int round = 0; round < 2; ++round) {
        // The first round connects through Reconnect, the second through ReconnectSource. Both
        // must give the same result.
        ASSERT_EQ(round ? ds.ReconnectSource(TILE_SOURCE) : ds.Reconnect(), DS_OK);
        EXPECT_EQ(ds.GetDatasource(TILE_SOURCE), record);
        // The area comes back under its old ID although the dataset had none in between, so IDs
        // noted earlier still lead to it.
        EXPECT_EQ(ds.GetAreaObject()->GetAreaID(), areaID);
        EXPECT_EQ(ds.GetFeatureCount(UNASSIGNED_AREA_ID), -1);
        EXPECT_NE(ds.FindFeature(1, areaID, nullptr), nullptr);
        EXPECT_EQ(ds.Disconnect(), DS_OK);
    }
    // Three connections and three disconnections. The area is added before the source is announced
    // as connected and dropped before it is announced as disconnected. The refused calls in
    // between sent nothing.
    EXPECT_EQ(notices, (std::vector<std::int32_t>{DSN_AREA_ADDED, DSN_SOURCE_CONNECTED, DSN_AREA_DROPPED,
                                                 DSN_SOURCE_DISCONNECTED, DSN_AREA_ADDED, DSN_SOURCE_CONNECTED,
                                                 DSN_AREA_DROPPED, DSN_SOURCE_DISCONNECTED, DSN_AREA_ADDED,
                                                 DSN_SOURCE_CONNECTED, DSN_AREA_DROPPED, DSN_SOURCE_DISCONNECTED}));
    ds.RemoveHandler(&notices);
    // Disconnected, the record may be taken back.
    EXPECT_EQ(ds.ReleaseDatasource(record), DS_OK);
    EXPECT_EQ(ds.GetDatasource(TILE_SOURCE), nullptr);
    // ReleaseDatasource gave the record back to the caller, so the test deletes it.
    delete record;
}

TEST_F(DemandDataset, TheCursorGivesTheAreaOnceWhenItsSheetMeetsTheRectangle) {
    clsDemandDataset ds(1);
    // A dataset without an area still gives a cursor, one that is at its end from the start.
    std::unique_ptr<clsDatasetCursor> none(ds.NewAreaCursor(nullptr));
    clsArea* area = nullptr;
    EXPECT_EQ(none->Next(&area), AREA_CURSOR_END);
    ASSERT_EQ(ConnectTo(ds, Lines() + " 0 0 10 10"), DS_OK);
    // The sheet starts at 0, and its 10 in the string becomes 10000, so 1000 lies within it and
    // 50000 beyond it.
    const Rectangle inside(1000, 1000, 10, 10), outside(50000, 50000, 10, 10);
    for (const Rectangle* rect : {static_cast<const Rectangle*>(nullptr), &inside, &outside}) {
        std::unique_ptr<clsDatasetCursor> cursor(ds.NewAreaCursor(rect));
        const bool expected = rect != &outside;
        // Next returns 0 along with an area. At the end it returns AREA_CURSOR_END and sets the
        // area to null, which the check after it relies on when no area matches.
        EXPECT_EQ(cursor->Next(&area), expected ? 0 : AREA_CURSOR_END);
        EXPECT_EQ(area, expected ? ds.GetAreaObject() : nullptr);
        EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);
    }
    EXPECT_EQ(ds.GetNextArea(nullptr), ds.GetAreaObject());
    // The dataset has one area and one record, so asking for the one after it ends the walk with
    // null.
    EXPECT_EQ(ds.GetNextArea(ds.GetAreaObject()), nullptr);
    EXPECT_EQ(ds.GetNextDatasource(nullptr), ds.GetDatasource(TILE_SOURCE));
    EXPECT_EQ(ds.GetNextDatasource(ds.GetDatasource(TILE_SOURCE)), nullptr);
    EXPECT_EQ(ds.Flush(), DS_OK);
}

TEST_F(DemandDataset, AnEditedTileSurvivesTheManagersForcedFree) {
    // Two tiles at most: paging in a third forces the least recently used unlocked one out.
    DocumentWithSets doc("[Swapping]\nTileMaxPagedIn=2\n");
    ModuleLog().attrLineSize = 1000;  // the lines lie well inside a tile
    std::string catalogue = "ENTITY DLD Sheets\n";
    // Tile n starts at n * 100, so the three sheets lie at different places. The ID of the
    // catalogue entry becomes the tile's area number.
    for (int id = 1; id <= 3; ++id) {
        const std::string file = PathIn(("tile" + std::to_string(id) + ".dat").c_str());
        SetFileBytes(file, "lines\n");
        catalogue += "  BOUNDS " + std::to_string(id * 100) + " 0 100 100\n  VECTOR " + file + " ID " +
                     std::to_string(id) + "\n";
    }
    SetFileBytes(PathIn("tiles.dld"), catalogue + "END\n");
    constexpr std::uint16_t MANAGER_SOURCE = 4;
    auto tileArea = [](int id) { return MakeAreaID(MANAGER_SOURCE, static_cast<std::uint16_t>(id)); };

    enum Action { Add, Remove, RemoveByID, Change, Nothing };
    for (const Action action : {Add, Remove, RemoveByID, Change, Nothing}) {
        SCOPED_TRACE(action);
        // The log is emptied for each action, so the counts of 3 below refer to this round alone.
        ModuleLog().imports.clear();
        clsDemandManager manager;
        auto record = std::make_unique<clsDatasource>();
        record->SetSourceName("Tiles");
        record->SetConnectString(PathIn("tiles.dld") + " Sheets");
        record->SetType(DSTYPE_DEMAND_MANAGER);
        record->SetSourceID(MANAGER_SOURCE);
        ASSERT_EQ(manager.Connect(record.get()), DS_OK);
        record.release();

        // Looking for a feature pages tile 1 in and gives the feature that the actions work on.
        clsDrawnObject* feature = manager.FindFeature(1, tileArea(1), nullptr);
        ASSERT_NE(feature, nullptr);
        switch (action) {
            case Add: {
                // Tile 1 starts at 100, which is 100000 after the multiplication by 1000, so the
                // new line lies within its sheet.
                clsDPoint points[] = {clsDPoint(100000, 0), clsDPoint(100005, 5)};
                auto* line = new clsPolyline(50, 2, points, false);
                line->SetAreaID(tileArea(1));
                EXPECT_EQ(manager.AddFeature(line), 0);
                break;
            }
            case Remove:
                EXPECT_EQ(manager.RemoveFeature(feature), 0);
                delete feature;
                break;
            case RemoveByID:
                EXPECT_EQ(manager.RemoveFeatureByID(1, tileArea(1), nullptr), 0);
                delete feature;
                break;
            case Change:
                feature->NotifyChange();
                break;
            // The counterpart of the four edits: without an edit tile 1 must be the one to go,
            // which proves that the limit takes effect.
            case Nothing:
                break;
        }
        // Tile 1 is now the least recently used of the two paged in.
        ASSERT_NE(manager.FindFeature(1, tileArea(2), nullptr), nullptr);
        ASSERT_NE(manager.FindFeature(1, tileArea(3), nullptr), nullptr);
        ASSERT_EQ(ModuleLog().imports.size(), 3u);
        const bool kept = action != Nothing;
        // Unedited, tile 1 is the oldest and goes. Edited, it is locked, so the manager passes
        // over it and frees tile 2 instead.
        EXPECT_EQ(manager.GetChildOfArea(tileArea(1)) != nullptr, kept);
        EXPECT_EQ(manager.GetChildOfArea(tileArea(2)) != nullptr, !kept);
        if (!kept) continue;

        // The edit is still there, and nothing was read again.
        auto* child = static_cast<clsDemandDataset*>(manager.GetChildOfArea(tileArea(1)));
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->IsLoaded());
        // The edit was made through the manager, yet the lock is held by the tile's own dataset,
        // and there is a single one.
        EXPECT_EQ(child->GetLockCount(), 1);
        switch (action) {
            case Add:
                EXPECT_NE(manager.FindFeature(50, tileArea(1), nullptr), nullptr);
                // Three imported lines and the added one. A tile read anew would have 3.
                EXPECT_EQ(manager.GetFeatureCount(tileArea(1)), 4);
                break;
            case Remove:
            case RemoveByID:
                EXPECT_EQ(manager.FindFeature(1, tileArea(1), nullptr), nullptr);
                // Three imported lines less the removed one. A tile read anew would have brought
                // feature 1 back.
                EXPECT_EQ(manager.GetFeatureCount(tileArea(1)), 2);
                break;
            default:
                // The same object is expected and not an equal one, so the tile cannot have been
                // freed and read again in between.
                EXPECT_EQ(manager.FindFeature(1, tileArea(1), nullptr), feature);
                break;
        }
        EXPECT_EQ(ModuleLog().imports.size(), 3u);
        // Nor does idle work free it once its lifetime is long past.
        platform::sys::useManualClock(true);
        platform::sys::advanceManualClock(manager.GetSettings().nominalLifetime + 1000);
        manager.DoIdleWork();
        manager.DoIdleWork();
        EXPECT_NE(manager.GetChildOfArea(tileArea(1)), nullptr);
        // Even the forced free does not get past the lock, so it finds nothing to free and returns
        // false.
        EXPECT_FALSE(manager.FreeOneTile(true));
        // The next round starts on the real clock again. TearDown would reset it only after the
        // last round.
        platform::sys::useManualClock(false);
        EXPECT_EQ(ModuleLog().imports.size(), 3u);
    }
}

TEST_F(DemandDataset, AWorldRestoresItAndItsFeaturesLoadAgainOnFirstUse) {
    DocumentWithSets doc("");
    auto world = std::make_unique<clsWorldDataset>();
    auto record = std::make_unique<clsDatasource>();
    record->SetSourceName("Tile");
    record->SetConnectString("\"" + Lines() + "\" 0 0 10 10");
    record->SetType(DSTYPE_DEMAND_VECTOR);
    ASSERT_EQ(world->Connect(record.get()), DS_OK);
    record.release();
    ASSERT_EQ(world->GetChildren().size(), 1u);
    clsDataset* child = world->GetChildren().front();
    ASSERT_EQ(child->GetTypeID(), DSCLASS_DEMAND_VECTOR);
    clsArea* area = child->GetNextArea(nullptr);
    ASSERT_NE(area, nullptr);
    // The IDs are copied as plain numbers, since the area and the child are gone once the world is
    // reset.
    const std::int32_t areaID = area->GetAreaID();
    const std::uint32_t childID = child->GetID();
    // The features are loaded before saving, so finding them not loaded after the restore means
    // something.
    ASSERT_NE(world->FindFeature(1, areaID, nullptr), nullptr);
    ASSERT_EQ(ModuleLog().imports.size(), 1u);

    std::unique_ptr<clsStorage> storage = NewStorageOfType("filesystem");
    ASSERT_TRUE(storage->Open(PathIn("restore"), STG_OPEN_CREATE));
    ASSERT_EQ(world->SaveState(storage.get()), DS_OK);
    // Saving leaves the dataset as it was.
    EXPECT_TRUE(child->IsConnected());
    EXPECT_EQ(child->GetNextArea(nullptr), area);
    // The first world is gone before the first restore, so whatever comes back comes from the
    // storage.
    world.reset();

    // Round 1 loads what the first world saved, round 2 what the restored world of round 1 saved.
    // An ID that drifted with each saving would show in the second round.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        clsWorldDataset restored(DATASET_ALLOCATE_ID);
        ASSERT_EQ(restored.LoadState(storage.get()), DS_OK);
        ASSERT_EQ(restored.GetChildren().size(), 1u);
        clsDataset* again = restored.GetChildren().front();
        EXPECT_EQ(again->GetTypeID(), DSCLASS_DEMAND_VECTOR);
        EXPECT_EQ(again->GetID(), childID);
        // Loading the state brings back the dataset and its record but does not connect them. That
        // takes the Reconnect below.
        EXPECT_FALSE(again->IsConnected());
        ASSERT_NE(again->GetNextDatasource(nullptr), nullptr);
        EXPECT_EQ(again->GetNextDatasource(nullptr)->GetConnectString(), "\"" + Lines() + "\" 0 0 10 10");

        ASSERT_EQ(restored.Reconnect(), DS_OK);
        EXPECT_TRUE(again->IsConnected());
        // The area comes back under the ID it had when saved, and nothing is read yet.
        ASSERT_NE(restored.GetArea(areaID), nullptr);
        // The world counts a child that is not loaded as nothing, while the child itself answers
        // -1. Neither call causes an import.
        EXPECT_EQ(restored.GetFeatureCount(UNASSIGNED_AREA_ID), 0);
        EXPECT_EQ(again->GetFeatureCount(areaID), -1);
        // One import came from the first world and one from each earlier round: 1 at this point in
        // round 1, 2 in round 2.
        EXPECT_EQ(ModuleLog().imports.size(), static_cast<std::size_t>(round));
        // The first use imports the file again.
        EXPECT_NE(restored.FindFeature(1, areaID, nullptr), nullptr);
        EXPECT_EQ(ModuleLog().imports.size(), static_cast<std::size_t>(round + 1));
        EXPECT_EQ(again->GetFeatureCount(areaID), 3);

        // A connected dataset keeps its record: loading the state again is refused.
        EXPECT_EQ(restored.LoadState(storage.get()), DS_STILL_CONNECTED);
        // The refused load must not have added a second child or disturbed the one that is
        // connected.
        EXPECT_EQ(restored.GetChildren().size(), 1u);
        EXPECT_TRUE(again->IsConnected());
        EXPECT_NE(restored.FindFeature(1, areaID, nullptr), nullptr);
        // Saved again, restored again (next round): the area keeps its ID.
        ASSERT_EQ(restored.SaveState(storage.get()), DS_OK);
        EXPECT_EQ(restored.Disconnect(), DS_OK);
    }
    storage->Close(0);
}
