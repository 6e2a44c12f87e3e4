// The loaded areas and the writable region on the real document: the area objects' flags,
// the update region as the document is handed it, and sheets grown to take features in. The
// engine keeps no region of its own for a native document's source (its WriteableRegion
// reads empty whatever it is given), so the region is read from the calls the document takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/proxy_document.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

using Rect = std::array<double, 4>;

// The document as the program reaches it, every call passed on to the real one; the update
// region it was handed since it was last emptied is kept as its rectangles.
class RegionRecorder final : public ProxyDocument<RegionRecorder> {
public:
    using ProxyDocument::ProxyDocument;
    // Kept in the order the rectangles were added, and compared in that order.
    std::vector<Rect> region;
    // Tells a region that was set to nothing from one that was never touched, as both read empty.
    int clears = 0;

    // Watches only: it returns nothing on each path, so the real document still takes the call. An
    // AddToUpdateRegion with other than four arguments is passed on without being noted.
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS* params, com::VARIANT*) {
        if (name == "ClearUpdateRegion") {
            region.clear();
            ++clears;
        } else if (name == "AddToUpdateRegion" && params && params->cArgs == 4) {
            Rect r;
            // Dispatch arguments arrive last first, so rgvarg[3] is the left edge and rgvarg[0]
            // the height.
            for (int k = 0; k < 4; ++k) r[k] = vb::CDbl(params->rgvarg[3 - k]);
            region.push_back(r);
        }
        return std::nullopt;
    }
};

// Left, bottom, width and height, as in every Rect here: each axis runs from -1E11 to -1E11 + 2E11
// = 1E11.
constexpr Rect kWholePlane = {-1E11, -1E11, 2E11, 2E11};
// What a test puts in the region first, to see whether it was set again.
constexpr Rect kMarker = {1, 2, 3, 4};

// The two ordinary areas' sheets: far apart, so that a point tells which one the region holds.
constexpr Rect kSheet[2] = {Rect{1000, 1000, 500, 500}, Rect{5000, 5000, 500, 500}};

// Sets up a real document with two areas, North and South, each with a database row and a sheet of
// its own, and puts a recorder between the program and that document. The program goes through
// m::MapDocument and is recorded, while the tests' own calls go through Document() straight to the
// real object and leave no trace in the record.
class WritableRegion : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenNewDocumentTables();
        WithMapDocument();
        docdb_testing::CreateMapDocument(Document());
        for (int i = 0; i < 2; ++i) {
            std::string name = i == 0 ? "North" : "South";
            const Late area(Document().call("NewAreaIn", {Variant::from_utf8(name), Variant(std::int32_t{0}),
                                                          Variant(std::int32_t{65535})}));
            ASSERT_TRUE(area);
            ids[i] = vb::CLng(area.get("AreaID"));
            AREAS_MODULE::AddAreaRecord(name, ids[i]);
            // Id 1 is the Default area, which the tests treat apart, so neither new area may have
            // it.
            ASSERT_GT(ids[i], 1);
            SetSheet(area, kSheet[i]);
        }
        // The recorder wraps the document the module holds at this moment, so it must be made
        // before the module's pointer is replaced by the recorder itself.
        recorder = com::make_object<RegionRecorder>(m::MapDocument);
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(recorder.get());
    }
    // A line of the area from (x, y) to 20 up and right of it.
    Late NewLine(std::int32_t area, double x, double y) const {
        const Variant made = Document().call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const Late line = ENGINECALL::ObjectOf(made);
        for (double d : {0.0, 20.0}) line.call("AppendPoint", {Variant(x + d), Variant(y + d), Variant(0.0)});
        line.put("AreaID", Variant(area));
        Document().call("AddFeature", {made});
        return line;
    }
    static void SetSheet(const Late& area, const Rect& sheet) {
        area.put("SheetLeft", Variant(sheet[0]));
        area.put("SheetBottom", Variant(sheet[1]));
        area.put("SheetWidth", Variant(sheet[2]));
        area.put("SheetHeight", Variant(sheet[3]));
    }
    // Gives the parts in the order SetSheet writes them, so the result compares directly with
    // kSheet.
    static Rect Sheet(const Late& area) {
        return {vb::CDbl(area.get("SheetLeft")), vb::CDbl(area.get("SheetBottom")), vb::CDbl(area.get("SheetWidth")),
                vb::CDbl(area.get("SheetHeight"))};
    }
    void TearDown() override {
        m::DocumentReadOnly = false;
        // The module gets the real document back before the recorder is let go, or its own
        // reference would keep the recorder in use. The check on map is for a SetUp that stopped
        // early, since TearDown runs even then.
        if (map) m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(map->Document().object());
        recorder = {};
        DocDbTest::TearDown();
    }
    Late Document() const { return map->Document(); }
    Late Area(std::int32_t id) const { return Late(Document().get("Area", {Variant(id)})); }
    bool AreaReadOnly(std::int32_t id) const { return vb::CBool(Area(id).get("ReadOnly")); }
    // Changes the database row only. The area object keeps its old flag until the program next
    // walks the loaded areas, which is what lets a test set the two against each other.
    void SetRowReadOnly(std::int32_t id, bool readOnly) {
        DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET ReadOnly = " + std::string(readOnly ? "True" : "False") +
                                         " WHERE AreaID = " + std::to_string(id));
    }
    std::int32_t ids[2] = {0, 0};
    com::Ptr<RegionRecorder> recorder;
};

// The walk copies each row's flag to its area object, on a read-only document too, and collects
// the writable sheets. SetWritableRegion then leaves the whole plane in their place on a writable
// document. With South's row read-only, the walk alone gives only North's sheet, {1000, 1000, 500,
// 500}.
TEST_F(WritableRegion, FollowsTheReadOnlyStateAndTheAreasRows) {
    // Each case starts with the area objects' flags the opposite of their rows, and the
    // Default area's object flagged as given, with its row saying the other.
    struct Case {
        const char* what;
        bool documentReadOnly;
        bool rows[2];
        bool defaultFlag;
        bool collectOnly;     // CollectLoadedAreas alone, without the final region
        std::vector<Rect> region;
    } const cases[] = {
        {"read-only document, both areas writable", true, {false, false}, false, false, {}},
        {"writable document: the whole plane whatever the sheets", false, {false, false}, true, false, {kWholePlane}},
        {"a read-only row makes its area read-only", false, {true, false}, false, false, {kWholePlane}},
        {"read-only rows on a read-only document", true, {true, true}, true, false, {}},
        {"the walk alone holds the writable sheets", false, {false, true}, false, true, {kSheet[0]}},
        {"the walk alone holds both sheets", false, {false, false}, true, true, {kSheet[0], kSheet[1]}},
        {"the walk alone on a read-only document holds none", true, {false, false}, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m::DocumentReadOnly = c.documentReadOnly;
        // A region that was added to but not emptied first would still hold the marker and fail
        // the comparison.
        recorder->region = {kMarker};
        recorder->clears = 0;
        for (int i = 0; i < 2; ++i) {
            SetRowReadOnly(ids[i], c.rows[i]);
            Area(ids[i]).put("ReadOnly", Variant(!c.rows[i]));
        }
        // The row contradicts the object, so a walk that applied rows to area 1 as well would flip
        // the flag and be noticed.
        SetRowReadOnly(1, !c.defaultFlag);
        Area(1).put("ReadOnly", Variant(c.defaultFlag));
        if (c.collectOnly)
            m::CollectLoadedAreas();
        else
            HOOKS_MODULE::SetWritableRegion();
        for (int i = 0; i < 2; ++i) EXPECT_EQ(AreaReadOnly(ids[i]), c.rows[i]) << "area " << i;
        EXPECT_EQ(AreaReadOnly(1), c.defaultFlag) << "the Default area keeps its flag";
        EXPECT_EQ(recorder->region, c.region);
        // The number of clears is left open; only that the old region was dropped matters.
        EXPECT_GE(recorder->clears, 1);
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

// The record is added to the database alone, so the walk finds a row with no area object behind
// it.
TEST_F(WritableRegion, AnAreaTheDocumentDoesNotHoldIsReportedAndPassedOver) {
    std::string name = "Ghost";
    std::int32_t ghost = 4242;
    AREAS_MODULE::AddAreaRecord(name, ghost);
    // The expected message quotes 4242, so the record must have kept the id it was given.
    ASSERT_EQ(ghost, 4242);
    // Its row says writable, so the flag can turn false again only if the walk reaches this area
    // despite the ghost.
    Area(ids[1]).put("ReadOnly", Variant(true));
    boxes().expect(1, "Database reports Area 4242 loaded, Core disagrees!");
    HOOKS_MODULE::SetWritableRegion();
    EXPECT_EQ(boxes().pending(), 0u);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_FALSE(AreaReadOnly(ids[1])) << "the walk goes on after the report";
    EXPECT_EQ(recorder->region, std::vector<Rect>(1, kWholePlane));
}

TEST_F(WritableRegion, WithNoDataSourceNothingIsCollectedAndTheWritableDocumentSaysSo) {
    // The ids are gathered first and disconnected afterwards, so the collection does not change
    // while it is being enumerated.
    std::vector<Variant> connected;
    Late(Document().get("Datasources")).for_each([&](const Variant& id) { connected.push_back(id); });
    for (const Variant& id : connected) Document().call("DisconnectFrom", {id});
    ASSERT_EQ(m::DatasourceCount(), 0);

    m::DocumentReadOnly = true;
    HOOKS_MODULE::SetWritableRegion();
    EXPECT_TRUE(boxes().boxes().empty()) << "a read-only document is not told";
    // The count is checked and not the region, which is empty from the start here and would prove
    // nothing.
    EXPECT_EQ(recorder->clears, 0);

    m::DocumentReadOnly = false;
    boxes().expect(1, "Attempted to set writable region when no datasources connected.");
    HOOKS_MODULE::SetWritableRegion();
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(recorder->clears, 0) << "the region is left as it was";
}

// North's sheet runs from 1000 to 1500 on both axes, and each line is 20 wide and 20 high. From
// 1200 the line ends at 1220, inside; from 1490 it ends at 1510, past the edge.
TEST_F(WritableRegion, ASheetGrowsOnlyForAFeatureThatCrossesItsEdge) {
    struct Case {
        const char* what;
        double x, y;
        bool grows;
    } const cases[] = {
        {"inside the sheet", 1200, 1300, false},
        {"across the sheet's edge", 1490, 1300, true},
        {"far outside", 9000, -200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Late area = Area(ids[0]);
        // Put back for each case, since an earlier one may have grown the sheet over the next
        // line.
        SetSheet(area, kSheet[0]);
        const Late feature = NewLine(ids[0], c.x, c.y);
        ASSERT_TRUE(feature);
        // The bounds are asked of the feature itself, so the checks hold whatever the engine makes
        // of the two points.
        const Late bounds = ENGINECALL::ObjectOf(feature.get("Bounds"));
        const Rect b = {vb::CDbl(bounds.get("X")), vb::CDbl(bounds.get("Y")), vb::CDbl(bounds.get("W")),
                        vb::CDbl(bounds.get("H"))};
        recorder->region = {kMarker};
        std::int32_t id = ids[0];
        m::ExpandSheetToFeature(id, feature);
        // The id is passed as a variable of its own, so a change made to it by the call would show
        // here.
        EXPECT_EQ(id, ids[0]);
        const Rect sheet = Sheet(area);
        if (c.grows) {
            EXPECT_TRUE(vb::CBool(area.call("SheetEncloses", {Variant(b[0]), Variant(b[1]), Variant(b[2]), Variant(b[3])})));
            // The sheet must take in the feature without giving up its old left and bottom edges.
            // For the line at (9000, -200) the left edge stays at 1000 or less while the bottom
            // goes down to -200 or less. Inequalities allow a sheet that grows further than it
            // must.
            EXPECT_LE(sheet[0], std::min(b[0], kSheet[0][0]));
            EXPECT_LE(sheet[1], std::min(b[1], kSheet[0][1]));
            EXPECT_GE(sheet[0] + sheet[2], b[0] + b[2]);
            EXPECT_GE(sheet[1] + sheet[3], b[1] + b[3]);
            EXPECT_EQ(recorder->region, std::vector<Rect>(1, kWholePlane)) << "the region is set again";
        } else {
            EXPECT_EQ(sheet, kSheet[0]);
            EXPECT_EQ(recorder->region, std::vector<Rect>(1, kMarker)) << "the region is not set again";
        }
    }
}

// The feature is real and lies far outside North's sheet, but the id passed names no area. Nothing
// may be grown in its stead, not even the sheet of the area the feature belongs to, and the region
// is not touched.
TEST_F(WritableRegion, AnAreaTheDocumentDoesNotHoldHasNoSheetToGrow) {
    const Late feature = NewLine(ids[0], 9000, 9000);
    ASSERT_TRUE(feature);
    std::int32_t gone = 4242;
    m::ExpandSheetToFeature(gone, feature);
    EXPECT_EQ(recorder->clears, 0);
    EXPECT_EQ(Sheet(Area(ids[0])), kSheet[0]);
}

}  // namespace
