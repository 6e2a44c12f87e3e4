// The polygon commands as a user works them on the real main window, engine and document:
// clicks on the map control make the taps, the Taps menu items run the commands, the verify
// picker and the message boxes are answered, and the document is read back (polygons, their
// rings and areas). Every boolean is judged against GEOS on the same two polygons.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/app.h"
#include "platform/sys/clock.h"
#include "platform/vb/convert.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/win/window.h"
#include "platform/window/messages.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/POLYGON_MODULE.h"
#include "vanilla/editing/VERIFY_MODULE.h"
#include "vanilla/editing/frmVerify.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

// Named: the unity build joins this file with others that have names of their own.
namespace polygon_module_test {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
namespace p = POLYGON_MODULE;
using com::Late;
using com::Variant;
using Texts = std::vector<std::string>;

struct XY {
    double x, y;
};
using Ring = std::vector<XY>;
using Key = std::pair<std::int32_t, std::int32_t>;

constexpr std::int32_t kPolylineClass = 0xA0000;
constexpr std::int32_t kUnsnapped = 1;
constexpr std::int32_t kSnapToVertex = 2;

// An axis-parallel rectangle's ring.
Ring Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

class PolygonCommands : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(mainwin_testing::RegisterServerModule(FORMWIDGETS_MODULE_FILE));
        OpenWindowDocument();
        window_->Move(0, 0, 12000, 9000);
        window_->Show();
        for (const char* row : {"0, ''", "-15, 'Too few taps'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
        // A view of 400 by 300 pixels at a scale where a pixel is a fraction of a millimetre.
        window_->tvxView().Move(0, 0, 6000, 4500);
        window_->View().call("ZoomTo", {Variant(0.5), Variant(30.0), Variant(30.0)});
        Document().put("TapSnappingModes", Variant(kUnsnapped));
        platform::sys::useManualClock(true);
        // The clicks move the manual clock on; no auto-save is to ask in between.
        CONFIG_MODULE::SetConfigProperty("AutoSaveEnabled", Variant(false));
    }
    void TearDown() override {
        frmVerify& picker = forms::ThisModule().instance<frmVerify>();
        if (picker.loaded()) picker.Unload();
        platform::sys::useManualClock(false);
        MainWindowTest::TearDown();
    }
    static Late Document() { return Late(m::MapDocument); }
    static std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    static XY Tap(std::int32_t index) {
        const Late tap = ENGINECALL::ObjectOf(Document().call("TapsRetrieve", {Variant(index)}));
        return {vb::CDbl(tap.get("X")), vb::CDbl(tap.get("Y"))};
    }
    // A left click on the map control at the map point (the view brought over it first).
    void Click(XY at) {
        const Late view = window_->View();
        view.call("PanToWithoutUndo", {Variant(at.x), Variant(at.y)});
        const std::int32_t before = TapCount();
        mainwin_testing::ClickMapAt(*window_, at.x, at.y);
        ASSERT_EQ(TapCount(), before + 1);
        // Where the tap landed, within the pixel (a snapped one exactly on its vertex).
        EXPECT_NEAR(Tap(0).x, at.x, 0.15);
        EXPECT_NEAR(Tap(0).y, at.y, 0.15);
    }
    void Clicks(const std::vector<XY>& points) {
        for (const XY& at : points) Click(at);
    }
    void Item(const char* name) { window_->MenuEntry(name).Click.raise(-1); }

    // A polygon built from taps as the Taps menu builds it: the outline, then each hole.
    Late Polygon(const Ring& outline, const std::vector<Ring>& holes = {}) {
        const std::set<Key> before = Keys();
        Document().call("TapsClear");
        for (const XY& at : outline) Document().call("TapAt", {Variant(at.x), Variant(at.y), Variant(0.0)});
        EXPECT_EQ(vb::CLng(Document().call("TapsToNTPolygon")), 0);
        Late made;
        for (const Late& f : Polygons())
            if (!before.count(KeyOf(f))) made = f;
        for (const Ring& hole : holes) {
            Document().call("TapsClear");
            for (const XY& at : hole) Document().call("TapAt", {Variant(at.x), Variant(at.y), Variant(0.0)});
            Variant arg = Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(made.object()).detach());
            EXPECT_EQ(vb::CLng(Document().call("TapsToNTPolygonRing", {arg})), 0);
        }
        Document().call("TapsClear");
        return made;
    }
    static std::vector<Late> Features(std::int32_t classID) {
        return mainwin_testing::DocumentFeatures(Document(), classID);
    }
    static std::vector<Late> Polygons() { return Features(p::ClassNTPolygon); }
    static Key KeyOf(const Late& f) { return {vb::CLng(f.get("AreaID")), vb::CLng(f.get("ID"))}; }
    static std::set<Key> Keys() {
        std::set<Key> keys;
        for (const Late& f : Polygons()) keys.insert(KeyOf(f));
        return keys;
    }
    static Late Find(const Key& key) {
        return ENGINECALL::ObjectOf(Document().call("TryFindFeature", {Variant(key.first), Variant(key.second)}));
    }
    static std::int32_t Rings(const Late& polygon) { return vb::CLng(polygon.get("RingCount")); }
    // The area in square millimetres (the engine answers it in its own units).
    static double Area(const Late& polygon) { return vb::CDbl(polygon.get("Area")) / 1e6; }
    // The polygon's rings as their points.
    static std::vector<Ring> RingsOf(const Late& polygon) {
        std::vector<Ring> rings;
        for (std::int32_t r = 0; r < Rings(polygon); ++r) {
            const Late points(Late(polygon.call("Ring", {Variant(r)})).get("PointsList"));
            Ring ring;
            for (std::int32_t i = 0; i < vb::CLng(points.get("Count")); ++i) {
                const Late point(points.call("Item", {Variant(i)}));
                ring.push_back({vb::CDbl(point.get("X")), vb::CDbl(point.get("Y"))});
            }
            rings.push_back(ring);
        }
        return rings;
    }
    static void Select(const std::vector<Late>& features) {
        Document().call("SelectionClear");
        for (const Late& f : features) Document().call("SelectFeature", {f.get("AreaID"), f.get("ID")});
    }
    // Runs the step, the boxes expected answered OK, and answers the texts of the boxes it
    // showed with their icon styles.
    template <class F>
    std::vector<std::pair<std::string, unsigned>> Run(F step,
                                                      const std::vector<std::pair<std::string, unsigned>>& expected) {
        const std::size_t from = boxes().boxes().size();
        for (const auto& box : expected) boxes().expect(1, box.first);
        step();
        std::vector<std::pair<std::string, unsigned>> shown;
        for (std::size_t i = from; i < boxes().boxes().size(); ++i)
            shown.emplace_back(boxes().boxes()[i].text, boxes().boxes()[i].style() & 0xF0u);
        return shown;
    }
};

using Shown = std::vector<std::pair<std::string, unsigned>>;

// One polygon of three holes. The first, a long band, is tapped beside its upper edge, where
// the nearest vertex is the second hole's; the third is tapped beside its upper edge, where
// the nearest vertex is the outline's. Each tap finds the hole it lies in. A tap in the solid
// part, one just outside the outline and one in a hole away from every edge (the search's
// rectangle meets none of the polygon's edges there) find no polygon; the taps then stay.
TEST_F(PolygonCommands, HoleCommandsActOnTheTappedHole) {
    const Ring outline = {{0, 0}, {60, 0}, {60, 60}, {30, 60}, {0, 60}};
    const Ring band = Box(10, 10, 50, 20), small = Box(28, 22, 32, 26), upper = Box(10, 35, 50, 57);
    const struct {
        const char* what;
        const char* item;
        XY tap;
        std::int32_t snap;
        Shown shown;
        std::vector<double> holes;    // the areas of the holes left
        std::vector<double> islands;  // the areas of the other polygons
        std::int32_t taps;            // of the two
    } cases[] = {
        {"delete beside the band, another hole's vertex nearest", "mnuTapsPolygonDeleteHole", {30, 19.6}, kUnsnapped,
         {}, {16, 880}, {}, 1},
        {"delete beside the upper hole, the outline's vertex nearest", "mnuTapsPolygonDeleteHole", {30, 56.6},
         kUnsnapped, {}, {400, 16}, {}, 1},
        {"delete on a vertex of the band", "mnuTapsPolygonDeleteHole", {50, 20}, kSnapToVertex, {}, {16, 880}, {}, 1},
        {"island in the band, another hole's vertex nearest", "mnuTapsPolygonCreateIsland", {30, 19.6}, kUnsnapped,
         {}, {400, 16, 880}, {400}, 0},
        {"island in the small hole", "mnuTapsPolygonCreateIsland", {31.6, 25.6}, kUnsnapped, {}, {400, 16, 880},
         {16}, 0},
        {"delete in the solid part", "mnuTapsPolygonDeleteHole", {5, 5}, kUnsnapped,
         {{p::kNoPolygonAtPosition, 48}}, {400, 16, 880}, {}, 2},
        {"island just outside the outline", "mnuTapsPolygonCreateIsland", {-0.5, 30}, kUnsnapped,
         {{p::kNoPolygonAtPosition, 48}}, {400, 16, 880}, {}, 2},
        {"delete in a hole away from its edges", "mnuTapsPolygonDeleteHole", {30, 45}, kUnsnapped,
         {{p::kNoPolygonAtPosition, 48}}, {400, 16, 880}, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Late& f : Polygons()) f.call("Delete");
        Document().put("TapSnappingModes", Variant(kUnsnapped));
        const Key key = KeyOf(Polygon(outline, {band, small, upper}));
        Click({5, 50});
        Document().put("TapSnappingModes", Variant(c.snap));
        Click(c.tap);
        EXPECT_EQ(Run([&] { Item(c.item); }, c.shown), c.shown);
        EXPECT_EQ(TapCount(), c.taps);
        const Late polygon = Find(key);
        ASSERT_TRUE(polygon);
        std::vector<double> holes;
        const std::vector<Ring> rings = RingsOf(polygon);
        for (std::size_t r = 1; r < rings.size(); ++r) {
            double area = 0;
            for (std::size_t i = 0; i < rings[r].size(); ++i) {
                const XY a = rings[r][i], b = rings[r][(i + 1) % rings[r].size()];
                area += a.x * b.y - b.x * a.y;
            }
            holes.push_back(std::round(std::abs(area) / 2));
        }
        EXPECT_EQ(holes, c.holes);
        std::vector<double> islands;
        for (const Late& f : Polygons())
            if (KeyOf(f) != key) islands.push_back(std::round(Area(f)));
        EXPECT_EQ(islands, c.islands);
    }
}

// Two polygons with a hole each under the tap: without a selection (or with both selected)
// neither is used and the box says why; the one selected is used without a word.
TEST_F(PolygonCommands, TwoPolygonsAtTheTapFollowTheSelection) {
    const Late a = Polygon(Box(0, 0, 60, 60), {Box(10, 10, 50, 50)});
    const Late b = Polygon(Box(5, 5, 65, 65), {Box(15, 15, 50, 48)});
    const Key ka = KeyOf(a), kb = KeyOf(b);
    const struct {
        const char* what;
        std::vector<Key> selected;
        Shown shown;
        std::int32_t ringsA, ringsB;
    } cases[] = {
        {"neither selected", {}, {{p::kNoPolygonAtPosition, 48}}, 2, 2},
        {"both selected", {ka, kb}, {{p::kPolygonNotUnique, 64}}, 2, 2},
        {"the second selected", {kb}, {}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Late> chosen;
        for (const Key& k : c.selected) chosen.push_back(Find(k));
        Select(chosen);
        Document().call("TapsClear");
        Click({49.6, 30});
        EXPECT_EQ(Run([&] { Item("mnuTapsPolygonDeleteHole"); }, c.shown), c.shown);
        EXPECT_EQ(Rings(Find(ka)), c.ringsA);
        EXPECT_EQ(Rings(Find(kb)), c.ringsB);
    }
}

// A hole from taps: into the polygon that holds them all; none told and the taps kept; two
// offered in the picker, Cancel changing nothing, a pick cutting the hole into that one only.
TEST_F(PolygonCommands, AHoleGoesIntoThePolygonThatHoldsTheTaps) {
    const Late a = Polygon(Box(0, 0, 40, 40));
    const Late b = Polygon(Box(20, 0, 60, 40));
    const Key ka = KeyOf(a), kb = KeyOf(b);
    const std::vector<XY> inBoth = {{25, 10}, {35, 10}, {30, 20}};
    const std::vector<XY> inA = {{5, 10}, {15, 10}, {10, 20}};
    const std::vector<XY> across = {{5, 10}, {45, 10}, {30, 30}};
    enum Answer { kNoPicker, kCancel, kPickRow0 };
    const struct {
        const char* what;
        std::vector<XY> taps;
        Answer answer;
        Shown shown;
        bool holed;  // a hole was cut
    } cases[] = {
        {"no polygon holds every tap", across, kNoPicker, {{p::kNoPolygonForTaps, 64}}, false},
        {"two hold them, the picker cancelled", inBoth, kCancel, {}, false},
        {"two hold them, one picked", inBoth, kPickRow0, {}, true},
        {"one holds them", inA, kNoPicker, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t ringsA = Rings(Find(ka)), ringsB = Rings(Find(kb));
        Document().call("TapsClear");
        Clicks(c.taps);
        int offered = 0;
        VERIFY_MODULE::ReDimVerifyID(0, 0);
        forms::ModalShowHook answerBoxes;
        answerBoxes = forms::setModalShowHook([&](forms::Form& form) {
            auto* shown = dynamic_cast<frmVerify*>(&form);
            if (!shown) return answerBoxes(form);
            frmVerify& picker = *shown;
            ++offered;
            if (c.answer == kPickRow0) {
                picker.List().put("ListIndex", Variant(std::int16_t{0}));
                picker.cmdOK_Click();
            }
            if (picker.Visible()) picker.cmdCancel_Click();
        });
        EXPECT_EQ(Run([&] { Item("mnuTapsPolygonCreateHole"); }, c.shown), c.shown);
        forms::setModalShowHook(std::move(answerBoxes));
        EXPECT_EQ(offered, c.answer == kNoPicker ? 0 : 1);
        EXPECT_EQ(TapCount(), c.holed ? 0 : 3);
        const std::int32_t nowA = Rings(Find(ka)), nowB = Rings(Find(kb));
        if (!c.holed) {
            EXPECT_EQ(nowA, ringsA);
            EXPECT_EQ(nowB, ringsB);
        } else if (c.answer == kPickRow0) {
            const Key picked = {VERIFY_MODULE::VerifyAreaID(0), VERIFY_MODULE::VerifyID(0)};
            EXPECT_EQ(nowA, ringsA + (picked == ka ? 1 : 0));
            EXPECT_EQ(nowB, ringsB + (picked == kb ? 1 : 0));
            EXPECT_EQ(nowA + nowB, ringsA + ringsB + 1);
        } else {
            EXPECT_EQ(nowA, ringsA + 1);
            EXPECT_EQ(nowB, ringsB);
        }
    }
}

// Create Polygon: two taps report the engine's -15 and stay; three make the polygon and go.
TEST_F(PolygonCommands, APolygonFromTheTaps) {
    Clicks({{0, 0}, {30, 0}});
    EXPECT_EQ(Run([&] { Item("mnuTapsPolygonCreatePolygon"); }, (Shown{{"Too few taps", 48}})), (Shown{{"Too few taps", 48}}));
    EXPECT_EQ(TapCount(), 2);
    EXPECT_TRUE(Polygons().empty());
    Click({30, 30});
    EXPECT_EQ(Run([&] { Item("mnuTapsPolygonCreatePolygon"); }, Shown{}), Shown{});
    EXPECT_EQ(TapCount(), 0);
    ASSERT_EQ(Polygons().size(), 1u);
    EXPECT_NEAR(Area(Polygons()[0]), 450, 1);
}

// Convert to Polygon: a two-point line under the tap is passed over for the longer line there;
// a polygon alone is no valid feature; two lines follow the selection; no tap is -15. The
// newest tap goes once the view was asked.
TEST_F(PolygonCommands, ConvertTheTappedLine) {
    const auto line = [&](const std::vector<XY>& points) {
        Document().call("TapsClear");
        for (const XY& at : points) Document().call("TapAt", {Variant(at.x), Variant(at.y), Variant(0.0)});
        EXPECT_EQ(vb::CLng(Document().call("TapsToPolyline")), 0);
        Document().call("TapsClear");
        const std::vector<Late> lines = Features(kPolylineClass);
        return lines.empty() ? Late() : lines.back();
    };
    const Late open = line({{0, 10}, {20, 10}, {20, 30}});
    const Late stub = line({{10, 5}, {10, 15}});
    const Late other = line({{0, 40}, {20, 40}, {20, 55}});
    const Late twin = line({{0, 40}, {20, 40}, {10, 50}});
    Polygon(Box(40, 0, 55, 15));
    const Key kOpen = KeyOf(open), kOther = KeyOf(other), kTwin = KeyOf(twin);
    const struct {
        const char* what;
        std::vector<XY> taps;
        std::vector<Key> selected;
        Shown shown;
        std::vector<Key> converted;
        std::int32_t taps_after;
    } cases[] = {
        {"no tap", {}, {}, {{"Too few taps", 48}}, {}, 0},
        {"a polygon alone", {{40, 7}}, {}, {{p::kNoValidFeature, 0}}, {}, 0},
        {"two lines, neither selected", {{10, 40}}, {}, {{p::kNoValidFeature, 0}}, {}, 0},
        {"two lines, both selected", {{10, 40}}, {kOther, kTwin}, {{p::kFeatureNotUnique, 64}}, {}, 0},
        {"two lines, one selected", {{5, 50}, {10, 40}}, {kTwin}, {}, {kTwin}, 1},
        {"the stub passed over", {{10, 10}}, {}, {}, {kOpen}, 0},
    };
    std::set<Key> polygons = Keys();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Late> chosen;
        for (const Key& k : c.selected) chosen.push_back(Find(k));
        Select(chosen);
        Document().call("TapsClear");
        Clicks(c.taps);
        EXPECT_EQ(Run([&] { Item("mnuTapsPolygonConvertPolygon"); }, c.shown), c.shown);
        EXPECT_EQ(TapCount(), c.taps_after);
        for (const Key& k : c.converted) {
            polygons.insert(k);
            EXPECT_EQ(vb::CLng(Find(k).get("ClassID")), p::ClassNTPolygon);
        }
        EXPECT_EQ(Keys(), polygons);
    }
}

// ---- booleans judged against GEOS ----

class Geos {
public:
    Geos() : h_(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h_); }
    GEOSContextHandle_t h() const { return h_; }
    GEOSGeometry* Polygon(const std::vector<Ring>& rings) const {
        std::vector<GEOSGeometry*> linear;
        for (const Ring& ring : rings) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(ring.size() + 1), 2);
            for (std::size_t i = 0; i <= ring.size(); ++i) {
                const XY& at = ring[i % ring.size()];
                GEOSCoordSeq_setXY_r(h_, seq, static_cast<unsigned>(i), at.x, at.y);
            }
            linear.push_back(GEOSGeom_createLinearRing_r(h_, seq));
        }
        return GEOSGeom_createPolygon_r(h_, linear[0], linear.data() + 1, static_cast<unsigned>(linear.size() - 1));
    }
    // The union of the pieces, collinear vertices dropped and normalised.
    GEOSGeometry* Canonical(std::vector<GEOSGeometry*> pieces) const {
        GEOSGeometry* all = GEOSGeom_createCollection_r(h_, GEOS_GEOMETRYCOLLECTION, pieces.data(),
                                                        static_cast<unsigned>(pieces.size()));
        GEOSGeometry* merged = GEOSUnaryUnion_r(h_, all);
        GEOSGeom_destroy_r(h_, all);
        return Canonical(merged);
    }
    GEOSGeometry* Canonical(GEOSGeometry* g) const {
        GEOSGeometry* simple = GEOSSimplify_r(h_, g, 0.0);
        GEOSGeom_destroy_r(h_, g);
        GEOSNormalize_r(h_, simple);
        return simple;
    }
    double Area(const GEOSGeometry* g) const {
        double area = 0;
        GEOSArea_r(h_, g, &area);
        return area;
    }

private:
    GEOSContextHandle_t h_;
};

// Two tapped polygons combined by each operation: the master (under the earlier tap) keeps
// its ids and holds the largest piece (the union's only one); the other is gone; the new
// polygons and the master together are GEOS's answer on the same two polygons; one undo
// brings both operands back as they were. The band across the master leaves two pieces.
TEST_F(PolygonCommands, BooleansAgreeWithGeos) {
    const Ring master = Box(0, 0, 40, 30), overlapping = Box(20, 10, 60, 50), band = Box(15, -5, 20, 35);
    using Op = GEOSGeometry* (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
    const struct {
        const char* item;
        Ring other;
        XY inOther;
        Op geos;
        std::size_t pieces;
    } cases[] = {
        {"mnuTapsPolygonOperationUnion", overlapping, {50, 40}, GEOSUnion_r, 1},
        {"mnuTapsPolygonOperationIntersect", overlapping, {50, 40}, GEOSIntersection_r, 1},
        {"mnuTapsPolygonOperationSubtract", overlapping, {50, 40}, GEOSDifference_r, 1},
        {"mnuTapsPolygonOperationXOR", overlapping, {50, 40}, GEOSSymDifference_r, 2},
        {"mnuTapsPolygonOperationSubtract", band, {17, 32}, GEOSDifference_r, 2},
        {"mnuTapsPolygonOperationXOR", band, {17, 32}, GEOSSymDifference_r, 4},
    };
    const Geos geos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        for (const Late& f : Polygons()) f.call("Delete");
        const Key km = KeyOf(Polygon(master)), ko = KeyOf(Polygon(c.other));
        const std::vector<Ring> masterRings = RingsOf(Find(km)), otherRings = RingsOf(Find(ko));
        // A tap elsewhere first: only the last two count.
        Clicks({{100, 100}, {5, 5}, c.inOther});
        EXPECT_EQ(Run([&] { Item(c.item); }, Shown{}), Shown{});
        EXPECT_EQ(TapCount(), 0);
        const Late kept = Find(km);
        ASSERT_TRUE(kept);
        EXPECT_FALSE(Find(ko));
        std::vector<GEOSGeometry*> pieces;
        double largest = 0;
        for (const Late& f : Polygons()) {
            pieces.push_back(geos.Polygon(RingsOf(f)));
            largest = std::max(largest, Area(f));
        }
        EXPECT_EQ(pieces.size(), c.pieces);
        EXPECT_DOUBLE_EQ(Area(kept), largest);
        GEOSGeometry* a = geos.Polygon(masterRings);
        GEOSGeometry* b = geos.Polygon(otherRings);
        GEOSGeometry* expected = geos.Canonical(c.geos(geos.h(), a, b));
        GEOSGeometry* got = geos.Canonical(pieces);
        EXPECT_NEAR(geos.Area(got), geos.Area(expected), 1e-9 * geos.Area(expected));
        EXPECT_EQ(GEOSEqualsExact_r(geos.h(), got, expected, 1e-9), 1);
        for (GEOSGeometry* g : {a, b, expected, got}) GEOSGeom_destroy_r(geos.h(), g);

        Item("mnuEditUndo");
        EXPECT_EQ(Keys(), (std::set<Key>{km, ko}));
        EXPECT_EQ(RingsOf(Find(km)).size(), masterRings.size());
        EXPECT_DOUBLE_EQ(Area(Find(km)), 1200);
        EXPECT_TRUE(Find(ko));
    }
}

// The searches and their messages: the earlier tap in both polygons is resolved by leaving out
// the one at the newest; both taps in one polygon, polygons apart, a subtraction that leaves
// nothing and a single tap are told. Taps stay only where no operation ran.
TEST_F(PolygonCommands, BooleanSearchesAndMessages) {
    const struct {
        const char* what;
        const char* item;
        Ring master, other;
        std::vector<XY> taps;
        Shown shown;
        std::size_t polygons;  // left afterwards
        std::int32_t taps_after;
    } cases[] = {
        {"earlier tap in both", "mnuTapsPolygonOperationUnion", Box(0, 0, 40, 30), Box(20, 10, 60, 50),
         {{30, 20}, {50, 40}}, {}, 1, 0},
        {"both taps in one", "mnuTapsPolygonOperationUnion", Box(0, 0, 40, 30), Box(20, 10, 60, 50),
         {{5, 5}, {10, 5}}, {{p::kPolygonsNotFound, 64}}, 2, 2},
        {"apart", "mnuTapsPolygonOperationUnion", Box(0, 0, 40, 30), Box(50, 0, 60, 10),
         {{5, 5}, {55, 5}}, {{p::kNoChange, 64}}, 2, 0},
        {"covered entirely", "mnuTapsPolygonOperationSubtract", Box(10, 10, 20, 20), Box(0, 0, 40, 30),
         {{15, 15}, {30, 25}}, {{p::kEmptySubtraction, 64}}, 0, 0},
        {"one tap", "mnuTapsPolygonOperationIntersect", Box(0, 0, 40, 30), Box(20, 10, 60, 50),
         {{5, 5}}, {{"Too few taps", 48}}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Late& f : Polygons()) f.call("Delete");
        const Key km = KeyOf(Polygon(c.master));
        Polygon(c.other);
        Clicks(c.taps);
        EXPECT_EQ(Run([&] { Item(c.item); }, c.shown), c.shown);
        EXPECT_EQ(TapCount(), c.taps_after);
        EXPECT_EQ(Polygons().size(), c.polygons);
        if (c.polygons == 1) {
            EXPECT_TRUE(Find(km));
            EXPECT_NEAR(Area(Find(km)), 1200 + 1600 - 400, 1);
        }
    }
}

}  // namespace polygon_module_test
