// The polygon commands on the taps over the real engine document: what each makes of the
// polygons (rings counted, classes and areas read back from the engine), its messages when the
// taps find nothing to work on (the taps then kept) and the taps cleared after a success.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/editing/POLYGON_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace p = POLYGON_MODULE;
using com::Late;
using com::Variant;
using Texts = std::vector<std::string>;
using Points = std::vector<std::pair<double, double>>;

constexpr std::int32_t kPolylineClass = 0xA0000;

class PolygonCommands : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenDocumentWithLayers();
        for (const char* row : {"0, ''", "-1, 'Some failure'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
    }
    Late Document() { return map->Document(); }
    void Tap(const Points& points) {
        for (const auto& [x, y] : points) Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)});
    }
    std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    std::vector<Late> Features(std::int32_t classID) {
        std::vector<Late> found;
        const Late all = ENGINECALL::ObjectOf(Document().call(
            "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9), Variant(2E9), Variant(2)}));
        all.call("SelectByClass", {Variant(classID)});
        all.call("First");
        for (Late f = ENGINECALL::ObjectOf(all.call("Next")); f; f = ENGINECALL::ObjectOf(all.call("Next")))
            found.push_back(f);
        return found;
    }
    std::vector<Late> Polygons() { return Features(p::ClassNTPolygon); }
    // A square polygon of the side with its lower left corner at (x, y), made from taps.
    void Square(double x, double y, double side) {
        Tap({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
        p::CreatePolygonFromTaps();
        ASSERT_EQ(TapCount(), 0);
    }
    static std::int32_t Rings(const Late& polygon) { return vb::CLng(polygon.get("RingCount")); }
    static double Area(const Late& polygon) { return vb::CDbl(polygon.get("Area")); }
    // Runs the command and answers the texts of the boxes it showed (each answered OK).
    template <class F>
    Texts Run(F command, const char* expected = nullptr) {
        const std::size_t from = boxes().boxes().size();
        if (expected) boxes().expect(1, expected);
        command();
        Texts texts;
        for (std::size_t i = from; i < boxes().boxes().size(); ++i) texts.push_back(boxes().boxes()[i].text);
        return texts;
    }
};

// Three taps or more make a polygon and go; fewer show the engine's status and stay.
TEST_F(PolygonCommands, APolygonFromTheTaps) {
    Tap({{0, 0}, {1000, 0}});
    EXPECT_EQ(Run(p::CreatePolygonFromTaps, "Some failure"), Texts{"Some failure"});
    EXPECT_EQ(TapCount(), 2);
    EXPECT_TRUE(Polygons().empty());
    Tap({{1000, 1000}});
    EXPECT_EQ(Run(p::CreatePolygonFromTaps), Texts{});
    EXPECT_EQ(TapCount(), 0);
    const std::vector<Late> made = Polygons();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Rings(made[0]), 1);
}

// A hole wants every tap in a polygon's filled part; an island every tap in one of its holes;
// a hole's deletion a tap inside a hole. Taps that find none are told and kept.
TEST_F(PolygonCommands, HolesAndIslandsFollowWhereTheTapsLie) {
    Square(0, 0, 3000);
    const Points inFill = {{500, 500}, {2500, 500}, {2500, 2500}, {500, 2500}};
    const Points inHole = {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}};
    const Points straddling = {{2500, 2500}, {4000, 2500}, {4000, 4000}};
    const struct {
        const char* step;
        void (*command)();
        Points taps;
        const char* told;  // nullptr: done, the taps cleared
        std::int32_t rings;
    } steps[] = {
        {"hole across the edge", p::CreatePolygonHole, straddling, p::kNoPolygonForTaps, 1},
        {"island without a hole", p::CreatePolygonIsland, inFill, p::kNoHoleForTaps, 1},
        {"delete where there is no hole", p::DeletePolygonHole, {{200, 200}}, p::kNoInteriorRing, 1},
        {"hole in the fill", p::CreatePolygonHole, inFill, nullptr, 2},
        {"hole where the hole is", p::CreatePolygonHole, inHole, p::kNoPolygonForTaps, 2},
        {"island in the hole", p::CreatePolygonIsland, inHole, nullptr, 3},
        {"delete in the hole's ring", p::DeletePolygonHole, {{700, 700}}, nullptr, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        Document().call("TapsClear");
        Tap(s.taps);
        EXPECT_EQ(Run(s.command, s.told), s.told ? Texts{s.told} : Texts{});
        EXPECT_EQ(TapCount(), s.told ? static_cast<std::int32_t>(s.taps.size()) : 0);
        const std::vector<Late> polygons = Polygons();
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(Rings(polygons[0]), s.rings);
    }
}

// The one feature the tap hits becomes a polygon; a tap on nothing is told.
TEST_F(PolygonCommands, ConvertTheTappedFeature) {
    Tap({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
    ASSERT_EQ(vb::CLng(Document().call("TapsToPolyline")), 0);
    Document().call("TapsClear");
    ASSERT_EQ(Features(kPolylineClass).size(), 1u);
    const Late line = Features(kPolylineClass).front();
    const Variant area = line.get("AreaID"), id = line.get("ID");
    Tap({{5000, 5000}});
    EXPECT_EQ(Run([] { p::ConvertToPolygon({}); }, p::kNotOneFeature), Texts{p::kNotOneFeature});
    EXPECT_EQ(TapCount(), 1);
    Document().call("TapsClear");
    Tap({{1000, 500}});
    EXPECT_EQ(Run([] { p::ConvertToPolygon({}); }), Texts{});
    EXPECT_EQ(TapCount(), 0);
    EXPECT_TRUE(Features(kPolylineClass).empty());
    const Late made = ENGINECALL::ObjectOf(Document().call("TryFindFeature", {area, id}));
    ASSERT_TRUE(made);
    EXPECT_EQ(vb::CLng(made.get("ClassID")), p::ClassNTPolygon);
}

// The user's selection comes back after the conversion.
TEST_F(PolygonCommands, ConvertKeepsTheSelectionAndRefusesAPolygon) {
    Tap({{0, 0}, {1000, 0}, {500, 800}, {0, 0}});
    ASSERT_EQ(vb::CLng(Document().call("TapsToPolyline")), 0);
    Document().call("TapsClear");
    Square(3000, 0, 1000);
    const Late other = Polygons().front();
    Document().call("SelectFeature", {other.get("AreaID"), other.get("ID")});
    Tap({{500, 0}});
    EXPECT_EQ(Run([] { p::ConvertToPolygon({}); }), Texts{});
    EXPECT_EQ(Polygons().size(), 2u);
    EXPECT_EQ(vb::CLng(Document().get("SelectionSize")), 1);
    EXPECT_TRUE(vb::CBool(Document().call("FeatureIsSelected", {other.get("AreaID"), other.get("ID")})));
}

// Two overlapping squares, the earlier tap in the first alone and the newest in the second:
// the polygons left afterwards, by their areas in the squares' units (the engine takes the
// consumed square away; the exclusive or leaves its two pieces).
TEST_F(PolygonCommands, TwoTappedPolygonsCombine) {
    const struct {
        std::int16_t operation;
        std::vector<double> areas;
    } cases[] = {{0, {1750000}}, {1, {250000}}, {2, {750000}}, {3, {750000, 750000}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        for (const Late& polygon : Polygons()) polygon.call("Delete");
        Square(0, 0, 1000);
        Square(500, 500, 1000);
        const double unit = Area(Polygons().front()) / 1000000;
        Tap({{200, 200}, {1300, 1300}});
        EXPECT_EQ(Run([&] { p::PolygonBooleanOperation(c.operation); }), Texts{});
        EXPECT_EQ(TapCount(), 0);
        std::vector<double> areas;
        for (const Late& polygon : Polygons()) areas.push_back(std::round(Area(polygon) / unit));
        std::sort(areas.begin(), areas.end());
        EXPECT_EQ(areas, c.areas);
    }
}

// The same polygon under both taps, a tap outside every polygon, and polygons apart are told;
// the taps stay.
TEST_F(PolygonCommands, CombiningNeedsTwoPolygonsThatMeet) {
    Square(0, 0, 1000);
    Square(5000, 5000, 1000);
    const struct {
        Points taps;
        const char* told;
    } cases[] = {
        {{{100, 100}, {900, 900}}, p::kNoPolygonPair},
        {{{100, 100}, {3000, 3000}}, p::kNoPolygonPair},
        {{{100, 100}, {5500, 5500}}, p::kPolygonsApart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        Document().call("TapsClear");
        Tap(c.taps);
        EXPECT_EQ(Run([] { p::PolygonBooleanOperation(1); }, c.told), Texts{c.told});
        EXPECT_EQ(TapCount(), 2);
        EXPECT_EQ(Polygons().size(), 2u);
    }
}

}  // namespace
