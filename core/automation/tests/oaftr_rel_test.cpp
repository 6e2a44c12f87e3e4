// The feature face's relation members as a script drives them: polygon pairs against GEOS's
// predicates, other kinds against polygons, rectangles through the scratch polygon, arguments
// that are no feature or rectangle, and the auto-positioning of symbols and texts.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAFTR_REL.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/tests/feature_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "orbel/DRECT.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace oaftr_rel_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using featuretest::FeatureFace;

using featuretest::Box;
using featuretest::MetrePolygon;
using XY = featuretest::MetreRing;

std::unique_ptr<clsPolyline> MetreLine(const XY& points, bool closed = false) {
    return Line(PointsOf(points, METRE), closed);
}

// An object argument as a script passes it (Nothing for null).
Variant ObjectArg(IDispatch* object) {
    if (object) object->AddRef();
    return Variant::adopt(object);
}
Variant ObjectArg(const Late& face) { return ObjectArg(face.object()); }
Variant RectArg(double x0, double y0, double x1, double y1) {
    return Variant::adopt(static_cast<IUnknown*>(
        NewMapRectangle(Rectangle(x0 * METRE, y0 * METRE, (x1 - x0) * METRE, (y1 - y0) * METRE))));
}
Variant I(std::int32_t v) { return Variant(v); }

// What GEOS's predicates say of a to b, the engine's four tests named after them: its
// Intersects is GEOS's overlaps (for a line, crosses), interiors meeting with neither holding
// the other; its Touches is the boundaries meeting, which GEOS's touches is not: that one also
// asks that the interiors do not meet. Identical shapes both contain and lie within each
// other; the engine's order answers contains.
struct Predicates {
    bool intersects = false, contains = false, containedBy = false, touches = false;
    // The engine's relationship: the first that holds of intersects, contains, contained by,
    // touches.
    std::int32_t Relationship() const {
        return intersects ? REL_INTERSECTS
               : contains ? REL_CONTAINS
               : containedBy ? REL_CONTAINED_BY
               : touches ? REL_TOUCHES
                         : REL_DISJOINT;
    }
};

// GEOS's predicates on geometries drawn in metres.
class Geos : public geostest::GeosBase {
public:
    GEOSGeometry* Polygon(const std::vector<XY>& rings) const {
        std::vector<std::vector<clsDPoint>> points;
        for (const XY& ring : rings) points.push_back(PointsOf(ring));
        return GeosBase::Polygon(points);
    }
    GEOSGeometry* Line(const XY& points) const { return GeosBase::Line(PointsOf(points)); }

    // Takes both geometries.
    Predicates Relate(GEOSGeometry* a, GEOSGeometry* b) const {
        GEOSContextHandle_t h = Handle();
        Predicates p;
        const bool bIsPolygon = GEOSGeomTypeId_r(h, b) == GEOS_POLYGON;
        const bool aIsPolygon = GEOSGeomTypeId_r(h, a) == GEOS_POLYGON;
        p.intersects = aIsPolygon && bIsPolygon ? GEOSOverlaps_r(h, a, b) == 1 : GEOSCrosses_r(h, a, b) == 1;
        p.contains = GEOSContains_r(h, a, b) == 1;
        p.containedBy = GEOSWithin_r(h, a, b) == 1;
        GEOSGeometry* edgeA = aIsPolygon ? GEOSBoundary_r(h, a) : GEOSGeom_clone_r(h, a);
        GEOSGeometry* edgeB = bIsPolygon ? GEOSBoundary_r(h, b) : GEOSGeom_clone_r(h, b);
        p.touches = GEOSIntersects_r(h, edgeA, edgeB) == 1;
        for (GEOSGeometry* g : {edgeA, edgeB, a, b}) GEOSGeom_destroy_r(h, g);
        return p;
    }
};

// The relation members of a to b, late-bound.
Predicates Members(const Late& a, const Late& b) {
    Predicates p;
    p.intersects = a.call("Intersects", {ObjectArg(b)}).boolVal != 0;
    p.contains = a.call("Contains", {ObjectArg(b)}).boolVal != 0;
    p.containedBy = a.call("ContainedBy", {ObjectArg(b)}).boolVal != 0;
    p.touches = a.call("Touches", {ObjectArg(b)}).boolVal != 0;
    return p;
}
::testing::AssertionResult SamePredicates(const Predicates& got, const Predicates& want) {
    if (got.intersects == want.intersects && got.contains == want.contains && got.containedBy == want.containedBy &&
        got.touches == want.touches)
        return ::testing::AssertionSuccess();
    const auto text = [](const Predicates& p) {
        return std::string("intersects ") + (p.intersects ? "1" : "0") + ", contains " + (p.contains ? "1" : "0") +
               ", contained by " + (p.containedBy ? "1" : "0") + ", touches " + (p.touches ? "1" : "0");
    };
    return ::testing::AssertionFailure() << "got " << text(got) << ", want " << text(want);
}

// The masks RelationshipHolds is asked with: none, each flag, two together, all.
constexpr std::int32_t kMasks[] = {REL_DISJOINT,     REL_INTERSECTS, REL_CONTAINS, REL_CONTAINED_BY,
                                   REL_TOUCHES,      REL_INTERSECTS | REL_CONTAINS, 15};

const XY OUTER = Box(0, 0, 10, 10);

}  // namespace

// ---- Features ----

// Each pair both ways round. relDisjoint never holds, whatever the pair; a combined mask holds
// when either relation does; overlapping polygons answer relIntersects, and relTouches does
// not hold for them, even where their boundaries also touch.
TEST(FeatureRelations, PolygonPairsAnswerAsGeosPredicatesInTheCoresOrder) {
    const Geos geos;
    struct Case {
        const char* name;
        std::vector<XY> a, b;
        std::int32_t relationship;  // of a to b
    };
    const Case cases[] = {
        {"apart", {OUTER}, {Box(20, 0, 30, 10)}, REL_DISJOINT},
        {"overlapping at a corner", {OUTER}, {Box(5, 5, 15, 15)}, REL_INTERSECTS},
        {"overlapping, sharing two edges' runs", {OUTER}, {Box(5, 0, 15, 10)}, REL_INTERSECTS},
        {"one inside the other", {OUTER}, {Box(2, 2, 4, 4)}, REL_CONTAINS},
        {"inside, in a corner", {OUTER}, {Box(0, 0, 4, 4)}, REL_CONTAINS},
        {"the same outline", {OUTER}, {OUTER}, REL_CONTAINS},
        {"sharing an edge", {OUTER}, {Box(10, 0, 20, 10)}, REL_TOUCHES},
        {"sharing a corner", {OUTER}, {Box(10, 10, 20, 20)}, REL_TOUCHES},
        {"inside a hole", {OUTER, Box(2, 2, 8, 8)}, {Box(4, 4, 6, 6)}, REL_DISJOINT},
        {"filling the hole", {OUTER, Box(4, 4, 6, 6)}, {Box(4, 4, 6, 6)}, REL_TOUCHES},
        {"covering a hole", {OUTER, Box(4, 4, 6, 6)}, {Box(2, 2, 8, 8)}, REL_INTERSECTS},
        {"crossing through a hole", {OUTER, Box(4, 4, 6, 6)}, {Box(4.5, -1, 5.5, 11)}, REL_INTERSECTS},
        {"holding a holed polygon", {OUTER}, {Box(2, 2, 8, 8), Box(4, 4, 6, 6)}, REL_CONTAINS},
    };
    for (const Case& c : cases) {
        auto a = MetrePolygon(c.a);
        auto b = MetrePolygon(c.b);
        const Late fa = FeatureFace(a.get()), fb = FeatureFace(b.get());
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (forward ? "" : ", b to a"));
            const Late& x = forward ? fa : fb;
            const Late& y = forward ? fb : fa;
            const Predicates want = forward ? geos.Relate(geos.Polygon(c.a), geos.Polygon(c.b))
                                            : geos.Relate(geos.Polygon(c.b), geos.Polygon(c.a));
            if (forward) {
                ASSERT_EQ(want.Relationship(), c.relationship) << "the table disagrees with GEOS";
            }
            EXPECT_TRUE(SamePredicates(Members(x, y), want));
            const std::int32_t relationship = x.call("Relationship", {ObjectArg(y)}).lVal;
            EXPECT_EQ(relationship, want.Relationship());
            for (const std::int32_t mask : kMasks)
                EXPECT_EQ(x.call("RelationshipHolds", {ObjectArg(y), I(mask)}).boolVal != 0,
                          (relationship & mask) != 0)
                    << "mask " << mask;
        }
    }
}

// Lines and symbols against a holed polygon, from both sides: a line asks the polygon, and is
// contained by it when the polygon contains it; a symbol is its position. Other pairs hold
// nothing: two polylines, one inside the other's closed outline, do not contain each other.
TEST(FeatureRelations, OtherKindsAnswerThroughThePolygonOrNotAtAll) {
    const Geos geos;
    const std::vector<XY> holed = {OUTER, Box(4, 4, 6, 6)};
    auto polygon = MetrePolygon(holed);
    const Late face = FeatureFace(polygon.get());
    struct LineCase {
        const char* name;
        XY line;
        std::int32_t relationship;  // of the polygon to the line
    };
    const LineCase lines[] = {
        {"inside", {{1, 1}, {3, 1}, {3, 3}}, REL_CONTAINS},
        {"across the exterior", {{5, 1}, {12, 1}}, REL_INTERSECTS},
        {"across the hole", {{3, 5}, {7, 5}}, REL_INTERSECTS},
        {"along an edge", {{2, 0}, {8, 0}}, REL_TOUCHES},
        {"inside the hole", {{4.5, 4.5}, {5.5, 5.5}}, REL_DISJOINT},
        {"outside", {{11, 1}, {12, 5}}, REL_DISJOINT},
    };
    for (const LineCase& c : lines) {
        SCOPED_TRACE(c.name);
        auto line = MetreLine(c.line);
        const Late lineFace = FeatureFace(line.get());
        const Predicates want = geos.Relate(geos.Polygon(holed), geos.Line(c.line));
        ASSERT_EQ(want.Relationship(), c.relationship) << "the table disagrees with GEOS";
        EXPECT_TRUE(SamePredicates(Members(face, lineFace), want));
        EXPECT_EQ(face.call("Relationship", {ObjectArg(lineFace)}).lVal, c.relationship);
        // Seen from the line.
        const Predicates back{want.intersects, false, want.contains, want.touches};
        EXPECT_TRUE(SamePredicates(Members(lineFace, face), back));
        EXPECT_EQ(lineFace.call("Relationship", {ObjectArg(face)}).lVal, back.Relationship());
    }

    struct KindCase {
        const char* name;
        std::unique_ptr<clsDrawnObject> a, b;
        std::int32_t relationship;  // of a to b
        bool contains;
    };
    const auto symbolAt = [](double x, double y) { return std::make_unique<clsSymbol>(0, M(x, y)); };
    KindCase kinds[] = {
        {"a polygon round a symbol", MetrePolygon(holed), symbolAt(2, 2), REL_CONTAINS, true},
        {"a symbol in a polygon", symbolAt(2, 2), MetrePolygon(holed), REL_CONTAINED_BY, false},
        {"a symbol in the hole", symbolAt(5, 5), MetrePolygon(holed), REL_DISJOINT, false},
        {"a closed line round a line", MetreLine(OUTER, true), MetreLine({{2, 2}, {3, 3}}), REL_DISJOINT, false},
        {"crossing lines", MetreLine({{0, 0}, {10, 10}}), MetreLine({{0, 10}, {10, 0}}), REL_DISJOINT, false},
        {"a line over a symbol", MetreLine({{0, 0}, {10, 10}}), symbolAt(5, 5), REL_DISJOINT, false},
    };
    for (KindCase& c : kinds) {
        SCOPED_TRACE(c.name);
        const Late a = FeatureFace(c.a.get()), b = FeatureFace(c.b.get());
        EXPECT_EQ(a.call("Relationship", {ObjectArg(b)}).lVal, c.relationship);
        EXPECT_EQ(a.call("Contains", {ObjectArg(b)}).boolVal != 0, c.contains);
    }
}

// A feature argument that is Nothing or no feature of this engine fails the call; the early
// binding shows the result untouched. A rectangle argument likewise.
TEST(FeatureRelations, ArgumentsThatAreNoFeatureOrRectangleFailWithNothingWritten) {
    auto polygon = MetrePolygon({OUTER});
    const Late face = FeatureFace(polygon.get());
    const Variant point = Variant::adopt(static_cast<IUnknown*>(NewMapPoint(M(1, 1))));
    const Variant rectangle = RectArg(1, 1, 2, 2);
    for (const char* member : {"Contains", "ContainedBy", "Intersects", "Touches", "Relationship"}) {
        SCOPED_TRACE(member);
        EXPECT_EQ(com::failure_of([&] { face.call(member, {ObjectArg(nullptr)}); }), E_FAIL);
        EXPECT_EQ(com::failure_of([&] { face.call(member, {point}); }), E_FAIL);
        EXPECT_EQ(com::failure_of([&] { face.call(member, {rectangle}); }), E_FAIL);
    }
    EXPECT_EQ(com::failure_of([&] { face.call("RelationshipHolds", {ObjectArg(nullptr), I(15)}); }), E_FAIL);
    for (const char* member : {"RectRelationship", "RectRelationshipHolds"}) {
        SCOPED_TRACE(member);
        const auto args = [&](Variant rect) {
            std::vector<Variant> v{std::move(rect)};
            if (std::strcmp(member, "RectRelationshipHolds") == 0) v.push_back(I(15));
            return v;
        };
        EXPECT_EQ(com::failure_of([&] { face.call(member, args(Variant::adopt(static_cast<IUnknown*>(nullptr)))); }),
                  E_FAIL);
        EXPECT_EQ(com::failure_of([&] { face.call(member, args(point)); }), E_FAIL);
        EXPECT_EQ(com::failure_of([&] { face.call(member, args(ObjectArg(face))); }), E_FAIL);
    }

    Ptr<IMapFeature> early;
    ASSERT_EQ(polygon->GetInterface(IID_IMapFeature, early.put_void()), S_OK);
    auto foreign = Ptr<IMapFeature>::query(point.punkVal, IID_IMapFeature);
    EXPECT_FALSE(foreign) << "a point has no feature face";
    constexpr VARIANT_BOOL kUntouched = 7;
    VARIANT_BOOL answer = kUntouched;
    std::int32_t code = 77;
    EXPECT_EQ(early->Contains(nullptr, &answer), E_FAIL);
    EXPECT_EQ(early->ContainedBy(nullptr, &answer), E_FAIL);
    EXPECT_EQ(early->Intersects(nullptr, &answer), E_FAIL);
    EXPECT_EQ(early->Touches(nullptr, &answer), E_FAIL);
    EXPECT_EQ(early->RelationshipHolds(nullptr, 15, &answer), E_FAIL);
    EXPECT_EQ(early->RectRelationshipHolds(nullptr, 15, &answer), E_FAIL);
    EXPECT_EQ(answer, kUntouched);
    EXPECT_EQ(early->Relationship(nullptr, &code), E_FAIL);
    EXPECT_EQ(early->RectRelationship(nullptr, &code), E_FAIL);
    EXPECT_EQ(code, 77);
}

// ---- Rectangles ----

// The rectangle is the scratch polygon's one ring, so relContains says the receiver holds the
// rectangle. Each call writes the corners again, bottom-left, top-left, top-right,
// bottom-right, whatever the polygon held before.
TEST(FeatureRelations, RectanglesAreTestedAsTheScratchPolygon) {
    CurrentDoc current;
    auto* polygon = MetrePolygon({OUTER, Box(4, 4, 6, 6)}).release();
    ASSERT_EQ(AddToDoc(current.doc, current.world, polygon), 0);
    auto line = MetreLine({{2, 2}, {3, 3}});
    const Late face = FeatureFace(polygon), lineFace = FeatureFace(line.get());
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        std::int32_t polygonTo, lineTo;  // the relationship of each to the rectangle
    };
    const Case cases[] = {
        {"wholly inside", 1, 1, 3.5, 3.5, REL_CONTAINS, REL_CONTAINED_BY},
        {"round the polygon", -1, -1, 11, 11, REL_CONTAINED_BY, REL_CONTAINED_BY},
        {"overlapping", 8, 8, 12, 12, REL_INTERSECTS, REL_DISJOINT},
        {"across the line", 2.5, -1, 9, 2.8, REL_INTERSECTS, REL_INTERSECTS},
        {"sharing an edge", 10, 0, 12, 10, REL_TOUCHES, REL_DISJOINT},
        {"in the hole", 4.5, 4.5, 5.5, 5.5, REL_DISJOINT, REL_DISJOINT},
        {"apart", 20, 20, 30, 30, REL_DISJOINT, REL_DISJOINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant rect = RectArg(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(face.call("RectRelationship", {rect}).lVal, c.polygonTo);
        EXPECT_EQ(lineFace.call("RectRelationship", {rect}).lVal, c.lineTo);
        for (const std::int32_t mask : kMasks)
            EXPECT_EQ(face.call("RectRelationshipHolds", {rect, I(mask)}).boolVal != 0, (c.polygonTo & mask) != 0)
                << "mask " << mask;

        const clsNTPolygon* scratch = GetScratchNTPolygon();
        ASSERT_EQ(scratch->GetRingCount(), 1);
        EXPECT_EQ(scratch->GetRing(0).first, 0);
        EXPECT_EQ(scratch->GetRing(0).count, 4);
        EXPECT_TRUE(Same(PointsOf(scratch), {M(c.x0, c.y0), M(c.x0, c.y1), M(c.x1, c.y1), M(c.x1, c.y0)}));
        EXPECT_FALSE(current.doc.HoldsFeature(scratch)) << "no document's";
    }

    // Left changed by someone else, it is made again.
    GetScratchNTPolygon()->AddRingPoints(PointsOf(Box(50, 50, 60, 60), METRE).data(), 4);
    EXPECT_EQ(face.call("RectRelationship", {RectArg(1, 1, 3.5, 3.5)}).lVal, REL_CONTAINS);
    EXPECT_EQ(GetScratchNTPolygon()->GetRingCount(), 1);
    EXPECT_EQ(GetScratchNTPolygon()->GetCount(), 4);
}

// GeometryRelationships as the type library publishes it.
TEST(FeatureRelations, GeometryRelationshipsIsPublished) {
    EXPECT_EQ(featuretest::PublishedEnumeration("GeometryRelationships"),
              (std::vector<std::pair<std::string, std::int32_t>>{
                  {"relDisjoint", 0}, {"relIntersects", 1}, {"relContains", 2}, {"relContainedBy", 4}, {"relTouches", 8}}));
}

// ---- Auto-positioning ----

namespace {

// The unit factor for one scope, put back after it.
struct RelUnitFactor {
    explicit RelUnitFactor(double factor) : previous(GetUnitFactor()) { SetUnitFactor(factor); }
    ~RelUnitFactor() { SetUnitFactor(previous); }
    RelUnitFactor(const RelUnitFactor&) = delete;
    RelUnitFactor& operator=(const RelUnitFactor&) = delete;
    double previous;
};

// Mode automatic, the top of the target's bounds, its left: the bounds' top-left corner.
constexpr std::int32_t TOP_LEFT = 0x0111;

}  // namespace

// The receiver's first point lands on the anchor plus the offset, which counts only when
// both offsets are numbers (interface units times the unit factor); a text offset is
// reported. Kinds other than symbols and texts are left as they were.
TEST(FeatureRelations, AutoPositionMovesSymbolsAndTextsByBothOffsetsOnly) {
    CurrentDoc current;
    auto target = MetreLine({{2, 3}, {8, 3}, {8, 9}});  // bounds' top-left (2 m, 9 m)
    const Late targetFace = FeatureFace(target.get());
    platform::ui::ScriptedPrompter& prompter = platform::testing::scriptedPrompter();
    const Variant missing = Variant::missing();
    struct Case {
        const char* name;
        double factor;
        Variant ox, oy;
        double dx, dy;  // the offset, core units
        bool reported;
    };
    const Case cases[] = {
        {"doubles", 1000, Variant(2.0), Variant(-1.0), 2000, -1000, false},
        {"a long and a short", 1000, I(3), Variant(std::int16_t{4}), 3000, 4000, false},
        {"another unit factor", 1e6, Variant(1.0), Variant(2.0), 1e6, 2e6, false},
        {"only Ox", 1000, Variant(2.0), missing, 0, 0, false},
        {"only Oy", 1000, missing, Variant(2.0), 0, 0, false},
        {"neither", 1000, missing, missing, 0, 0, false},
        {"a Boolean", 1000, Variant(true), Variant(2.0), 0, 0, false},
        {"a text", 1000, Variant::from_utf8("2"), Variant(2.0), 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RelUnitFactor factor(c.factor);
        for (const bool text : {false, true}) {
            std::unique_ptr<clsFeature> item;
            if (text) item = std::make_unique<clsText>(0, "label", M(50, 50));
            else item = std::make_unique<clsSymbol>(0, M(50, 50));
            const Late face = FeatureFace(item.get());
            const std::size_t boxes = prompter.boxes().size();
            if (c.reported) prompter.expect(platform::ui::IDOK, "BSTR -> clsVariant not supported");
            face.call("AutoPosition", {ObjectArg(targetFace), I(TOP_LEFT), c.ox, c.oy});
            EXPECT_EQ(prompter.boxes().size(), boxes + (c.reported ? 1 : 0));
            EXPECT_EQ(prompter.pending(), 0u);
            EXPECT_TRUE(Near(Vertex(item.get(), 0), clsDPoint(2 * METRE + c.dx, 9 * METRE + c.dy)))
                << (text ? "text" : "symbol");
        }
    }

    // A line and a polygon stay where they are; a target that is no feature fails first.
    auto line = MetreLine({{20, 20}, {30, 20}});
    auto polygon = MetrePolygon({Box(20, 20, 30, 30)});
    for (clsDrawnObject* object : {static_cast<clsDrawnObject*>(line.get()), static_cast<clsDrawnObject*>(polygon.get())}) {
        const std::vector<clsDPoint> before = PointsOf(object);
        const Late face = FeatureFace(object);
        EXPECT_EQ(com::failure_of([&] {
                      face.call("AutoPosition", {ObjectArg(targetFace), I(TOP_LEFT), Variant(1.0), Variant(1.0)});
                  }),
                  S_OK);
        EXPECT_TRUE(Same(PointsOf(object), before));
        EXPECT_EQ(com::failure_of([&] { face.call("AutoPosition", {ObjectArg(nullptr), I(TOP_LEFT)}); }), E_FAIL);
    }
    clsSymbol symbol(0, M(50, 50));
    const Late symbolFace = FeatureFace(&symbol);
    const Variant point = Variant::adopt(static_cast<IUnknown*>(NewMapPoint(M(1, 1))));
    EXPECT_EQ(com::failure_of([&] { symbolFace.call("AutoPosition", {point, I(TOP_LEFT)}); }), E_FAIL);
    EXPECT_TRUE(Near(Vertex(&symbol, 0), M(50, 50)));
}

}  // namespace oaftr_rel_test
