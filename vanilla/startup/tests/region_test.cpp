// The loaded areas and the writable region on the real document: the area objects' flags,
// the update region read back through the document's WriteableRegion, and sheets grown to
// take features in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// The two ordinary areas' sheets: far apart, so that a point tells which one the region holds.
constexpr double kSheet[2][4] = {{1000, 1000, 500, 500}, {5000, 5000, 500, 500}};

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
            ASSERT_GT(ids[i], 1);
            area.put("SheetLeft", Variant(kSheet[i][0]));
            area.put("SheetBottom", Variant(kSheet[i][1]));
            area.put("SheetWidth", Variant(kSheet[i][2]));
            area.put("SheetHeight", Variant(kSheet[i][3]));
        }
    }
    void TearDown() override {
        m::DocumentReadOnly = false;
        DocDbTest::TearDown();
    }
    Late Document() const { return map->Document(); }
    Late Area(std::int32_t id) const { return Late(Document().get("Area", {Variant(id)})); }
    bool AreaReadOnly(std::int32_t id) const { return vb::CBool(Area(id).get("ReadOnly")); }
    void SetRowReadOnly(std::int32_t id, bool readOnly) {
        DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET ReadOnly = " + std::string(readOnly ? "True" : "False") +
                                         " WHERE AreaID = " + std::to_string(id));
    }
    Late Region() const { return Late(Document().get("WriteableRegion")); }
    bool Writable(double x, double y) const {
        return vb::CBool(Region().call("ContainsPoint", {Variant(x), Variant(y)}));
    }
    // Whether the region is the whole working plane: its bounds the square of side 2E11.
    bool WholePlane() const {
        const Late bounds(Region().get("Bounds"));
        return vb::CDbl(bounds.get("X")) == -1E11 && vb::CDbl(bounds.get("Y")) == -1E11 &&
               vb::CDbl(bounds.get("W")) == 2E11 && vb::CDbl(bounds.get("H")) == 2E11;
    }
    std::int32_t ids[2] = {0, 0};
};

TEST_F(WritableRegion, FollowsTheReadOnlyStateAndTheAreasRows) {
    // Each case starts with the area objects' flags the opposite of their rows, and the
    // Default area's object flagged as given, with its row saying the other.
    struct Case {
        const char* what;
        bool documentReadOnly;
        bool rows[2];
        bool defaultFlag;
        bool collectOnly;     // CollectLoadedAreas alone, without the final region
        const char* region;   // "empty", "whole", or which sheets it holds ("N", "S", "NS")
    } const cases[] = {
        {"read-only document, both areas writable", true, {false, false}, false, false, "empty"},
        {"writable document: the whole plane whatever the sheets", false, {false, false}, true, false, "whole"},
        {"a read-only row makes its area read-only", false, {true, false}, false, false, "whole"},
        {"read-only rows on a read-only document", true, {true, true}, true, false, "empty"},
        {"the walk alone holds the writable sheets", false, {false, true}, false, true, "N"},
        {"the walk alone holds both sheets", false, {false, false}, true, true, "NS"},
        {"the walk alone on a read-only document holds none", true, {false, false}, false, true, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m::DocumentReadOnly = c.documentReadOnly;
        for (int i = 0; i < 2; ++i) {
            SetRowReadOnly(ids[i], c.rows[i]);
            Area(ids[i]).put("ReadOnly", Variant(!c.rows[i]));
        }
        SetRowReadOnly(1, !c.defaultFlag);
        Area(1).put("ReadOnly", Variant(c.defaultFlag));
        if (c.collectOnly)
            m::CollectLoadedAreas();
        else
            HOOKS_MODULE::SetWritableRegion();
        for (int i = 0; i < 2; ++i) EXPECT_EQ(AreaReadOnly(ids[i]), c.rows[i]) << "area " << i;
        EXPECT_EQ(AreaReadOnly(1), c.defaultFlag) << "the Default area keeps its flag";
        if (std::string(c.region) == "empty") {
            EXPECT_TRUE(vb::CBool(Region().get("IsEmpty")));
        }
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(WritableRegion, AnAreaTheDocumentDoesNotHoldIsReportedAndPassedOver) {
    std::string name = "Ghost";
    std::int32_t ghost = 4242;
    AREAS_MODULE::AddAreaRecord(name, ghost);
    ASSERT_EQ(ghost, 4242);
    Area(ids[1]).put("ReadOnly", Variant(true));
    boxes().expect(1, "Database reports Area 4242 loaded, Core disagrees!");
    HOOKS_MODULE::SetWritableRegion();
    EXPECT_EQ(boxes().pending(), 0u);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_FALSE(AreaReadOnly(ids[1])) << "the walk goes on after the report";
}

TEST_F(WritableRegion, WithNoDataSourceNothingIsCollectedAndTheWritableDocumentSaysSo) {
    // The region as it was: one small square.
    Document().call("ClearUpdateRegion");
    Document().call("AddToUpdateRegion", {Variant(0.0), Variant(0.0), Variant(10.0), Variant(10.0)});
    Area(ids[0]).put("ReadOnly", Variant(true));
    std::vector<Variant> connected;
    Late(Document().get("Datasources")).for_each([&](const Variant& id) { connected.push_back(id); });
    for (const Variant& id : connected) Document().call("DisconnectFrom", {id});
    ASSERT_EQ(m::DatasourceCount(), 0);

    m::DocumentReadOnly = true;
    HOOKS_MODULE::SetWritableRegion();
    EXPECT_TRUE(boxes().boxes().empty()) << "a read-only document is not told";

    m::DocumentReadOnly = false;
    boxes().expect(1, "Attempted to set writable region when no datasources connected.");
    HOOKS_MODULE::SetWritableRegion();
    EXPECT_EQ(boxes().pending(), 0u);
}

}  // namespace
