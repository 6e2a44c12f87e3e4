// The feature face's annotation, circular-arc and measure members, driven by name as scripts
// drive them: annotating in font units, the position members on exactly an annotation, arc
// angles folded into the half-open turn, and bounds, centroids, areas and regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/tests/feature_testing.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/document/COREDOC.h"
#include "core/objects/ANNOT.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaftr_annot_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

constexpr double NONE = UNASSIGNED_DOUBLE;

clsDPoint P(double x, double y) { return clsDPoint(x, y, NONE, DEFAULT_PRECISION); }

using featuretest::FeatureFace;
// An object result as a script holds it (the points and rectangles go out as IUnknown).
Late LateOf(const Variant& v) {
    if (v.vt == com::VT_DISPATCH) return Late(v);
    return Late(Ptr<IDispatch>::query(v.vt == com::VT_UNKNOWN ? v.punkVal : nullptr, com::IID_IDispatch));
}
Variant MapPointArg(const clsDPoint& p) { return Variant::adopt(static_cast<IUnknown*>(NewMapPoint(p))); }
Variant R(double value) { return Variant(value); }
Variant S(std::int16_t value) { return Variant(value); }
Variant Text(const char* text) { return Variant::from_utf8(text); }
HRESULT Fails(auto&& call) { return com::failure_of(call); }

// A class of its own derived from the annotation: the position members leave it alone.
class clsDerivedAnnotation : public clsAnnotation {
public:
    using clsAnnotation::clsAnnotation;
    std::int32_t GetClassID() const override { return 0x510001; }
    bool IsKindOf(std::int32_t classID) const override {
        return classID == 0x510001 || clsAnnotation::IsKindOf(classID);
    }
};

// The unit factor for one test, put back after it.
struct UnitFactor {
    explicit UnitFactor(double factor) : previous(GetUnitFactor()) { SetUnitFactor(factor); }
    ~UnitFactor() { SetUnitFactor(previous); }
    double previous;
};

class FeatureAnnotTest : public ::testing::Test, protected featuretest::HeldDocument {
protected:
    void SetUp() override { ASSERT_EQ(GetUnitFactor(), 1000.0); }
    clsPolyline* NewLine() {
        const clsDPoint points[] = {P(2000, 3000), P(50000, 3000), P(50000, 9000)};
        return Held(new clsPolyline(0, 3, points, false));
    }
    // Centre (500, 500), radius 200 interface units, 90 degrees from the start. Starting
    // east, the end points lie on whole millimetres, so the document's rounding keeps the
    // radius.
    clsCircularArc* NewArc(std::uint32_t sweep = 0x40000000u, BinaryAngle start = 0) {
        return Held(new clsCircularArc(0, P(500000, 500000), 200000, start, sweep));
    }
    static std::vector<clsDPoint> PointsOf(const clsDrawnObject* object) {
        std::vector<clsDPoint> points(static_cast<std::size_t>(object->GetCount()));
        object->GetPoints(points.data(), 0, object->GetCount());
        return points;
    }
    static clsDPoint OffsetOf(const clsAnnotation* annotation) {
        clsDPoint offset;
        annotation->GetPositionFlags(&offset);
        return offset;
    }
    static clsAnnotation* AnnotationOf(clsDrawnObject* object) {
        return dynamic_cast<clsAnnotation*>(object->GetAnnotation());
    }
};

// ---- Annotation ----

// Size and offset cross in the document's font units, whatever the interface unit factor; a
// second Annotate changes the annotation there is.
TEST_F(FeatureAnnotTest, AnnotateScalesByTheDocumentsFontUnitsAndReusesTheAnnotation) {
    struct Case {
        double fontUnits;  // 0: the document's own from creation
    };
    for (const Case c : {Case{0}, Case{5000}}) {
        if (c.fontUnits) current.doc.SetFontUnits(c.fontUnits);
        const double f = c.fontUnits ? c.fontUnits : FONT_SIZE_SCALE;
        SCOPED_TRACE(f);
        clsPolyline* line = NewLine();
        Late face = FeatureFace(line);
        EXPECT_FALSE(face.get("IsAnnotated").boolVal);

        Late made(face.call("Annotate", {Text("Mill Lane"), Text("Arial"), R(2), S(0), R(1), R(0)}));
        ASSERT_TRUE(made);
        clsAnnotation* annotation = AnnotationOf(line);
        ASSERT_NE(annotation, nullptr);
        EXPECT_EQ(made.get("ID").lVal, annotation->GetID());
        EXPECT_EQ(made.get("ClassID").lVal, CLASSID_ANNOTATION);
        EXPECT_EQ(annotation->GetAreaID(), SYSTEM_AREA_ID);
        EXPECT_EQ(std::string(annotation->GetText()), "Mill Lane");
        EXPECT_DOUBLE_EQ(annotation->GetFontSize(), 2 * f);
        EXPECT_DOUBLE_EQ(OffsetOf(annotation).x, f) << "one font unit";
        EXPECT_EQ(face.get("IsAnnotated").boolVal, com::VARIANT_TRUE);

        const std::int32_t id = annotation->GetID();
        Late again(face.call("Annotate", {Text("Mill Road"), Text("Arial"), R(3), S(0), R(0), R(2)}));
        EXPECT_EQ(again.get("ID").lVal, id) << "the same annotation";
        EXPECT_EQ(AnnotationOf(line), annotation);
        EXPECT_EQ(std::string(annotation->GetText()), "Mill Road");
        EXPECT_DOUBLE_EQ(annotation->GetFontSize(), 3 * f);
        EXPECT_DOUBLE_EQ(OffsetOf(annotation).y, 2 * f);
        EXPECT_EQ(LateOf(face.get("Annotation")).get("ID").lVal, id);
    }
}

// The annotation and its target reach each other; after Unannotate the object has none.
TEST_F(FeatureAnnotTest, AnnotationAndTargetReachEachOtherUntilUnannotated) {
    clsPolyline* line = NewLine();
    Late face = FeatureFace(line);
    EXPECT_FALSE(LateOf(face.get("Annotation"))) << "none yet: a null result";
    Late note(face.call("Annotate", {Text("Mill Lane"), Text(""), R(2), S(0), R(0), R(0)}));
    ASSERT_TRUE(note);
    Late target(note.get("Target"));
    ASSERT_TRUE(target);
    EXPECT_EQ(target.get("ID").lVal, line->GetID());
    EXPECT_FALSE(Late(face.get("Target"))) << "a line is no annotation";

    face.call("Unannotate");
    EXPECT_FALSE(face.get("IsAnnotated").boolVal);
    EXPECT_EQ(line->GetAnnotationID(), UNASSIGNED_LONG);
    EXPECT_FALSE(LateOf(face.get("Annotation")));
    EXPECT_EQ(Fails([&] { face.call("Unannotate"); }), S_OK) << "again: nothing to detach";
}

// Without a current document there is nowhere to put a new annotation: none is made, nothing
// is left behind and the object stays unannotated.
TEST_F(FeatureAnnotTest, AnnotateWithoutADocumentMakesNothing) {
    clsPolyline* line = NewLine();
    Late face = FeatureFace(line);
    clsCoreDoc* doc = GetCoreApp()->SetDoc(nullptr);
    const Variant made = face.call("Annotate", {Text("Mill Lane"), Text(""), R(2), S(0), R(0), R(0)});
    GetCoreApp()->SetDoc(doc);
    EXPECT_EQ(made.vt, com::VT_DISPATCH);
    EXPECT_EQ(made.pdispVal, nullptr);
    EXPECT_FALSE(line->IsAnnotated());
    EXPECT_FALSE(face.get("IsAnnotated").boolVal);
}

// Offsets of SetDelta are interface units, not font units; flags go in sign-extended and
// come out cut to 16 bits; each keeps the other half.
TEST_F(FeatureAnnotTest, SetDeltaIsInInterfaceUnitsAndPositionFlagsKeepTheOffset) {
    auto* symbol = Held(new clsSymbol(0, P(6000, 500)));
    Late face = FeatureFace(symbol);
    Late note(face.call("Annotate", {Text("Well"), Text(""), R(2), S(0x0211), R(1), R(0)}));
    ASSERT_TRUE(note);
    clsAnnotation* annotation = AnnotationOf(symbol);
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(note.get("PositionFlags").iVal, 0x0211);

    note.call("SetDelta", {R(1), R(-2)});
    EXPECT_DOUBLE_EQ(OffsetOf(annotation).x, 1000.0) << "one interface unit";
    EXPECT_DOUBLE_EQ(OffsetOf(annotation).y, -2000.0);
    Late delta = LateOf(note.get("Delta"));
    EXPECT_DOUBLE_EQ(delta.get("X").dblVal, 1.0);
    EXPECT_DOUBLE_EQ(delta.get("Y").dblVal, -2.0);
    EXPECT_EQ(annotation->GetPositionFlags(nullptr), 0x0211u) << "flags kept";

    // 0x8211 as a short: the upper half set, the part bits (unused by a symbol) dropped.
    note.put("PositionFlags", S(static_cast<std::int16_t>(0x8211)));
    EXPECT_EQ(annotation->GetPositionFlags(nullptr), 0xFFFF0211u);
    EXPECT_EQ(note.get("PositionFlags").iVal, 0x0211);
    EXPECT_DOUBLE_EQ(OffsetOf(annotation).x, 1000.0) << "offset kept";
}

// The position members test the class exactly: a derived class, a text and a line read the
// neutral values and are left as they were.
TEST_F(FeatureAnnotTest, PositionMembersAnswerNeutrallyForAnyOtherClass) {
    auto* symbol = Held(new clsSymbol(0, P(6000, 500)));
    auto* derived = new clsDerivedAnnotation(0, symbol, "Well", "", 2 * FONT_SIZE_SCALE, 0x0211, P(3000, 0));
    Held(derived);
    auto* text = Held(new clsText(0, "label", P(3000, 7000)));
    struct Case {
        const char* what;
        clsDrawnObject* object;
    };
    for (const Case& c : {Case{"derived", derived}, Case{"text", text}, Case{"line", NewLine()}}) {
        SCOPED_TRACE(c.what);
        Late face = FeatureFace(c.object);
        const std::vector<clsDPoint> before = PointsOf(c.object);
        EXPECT_EQ(face.get("PositionFlags").iVal, 0);
        Late delta = LateOf(face.get("Delta"));
        EXPECT_EQ(delta.get("X").dblVal, 0.0);
        EXPECT_EQ(delta.get("Y").dblVal, 0.0);
        EXPECT_EQ(delta.get("Z").dblVal, NONE);
        EXPECT_FALSE(Late(face.get("Target")));
        face.call("SetDelta", {R(9), R(9)});
        face.put("PositionFlags", S(0x0112));
        EXPECT_EQ(PointsOf(c.object), before);
    }
    EXPECT_EQ(derived->GetPositionFlags(nullptr), 0x0211u);
    EXPECT_DOUBLE_EQ(OffsetOf(derived).x, 3000.0);
}

// An annotation whose target cannot be found keeps its flags and offset.
TEST_F(FeatureAnnotTest, PositionOfAnAnnotationWithoutATargetStaysAsItWas) {
    auto* note = new clsAnnotation(0, nullptr, "Lost", "", 2 * FONT_SIZE_SCALE, 0x0211, P(3000, 0));
    Held(note);
    Late face = FeatureFace(note);
    const std::uint32_t flags = note->GetPositionFlags(nullptr);
    EXPECT_EQ(face.get("PositionFlags").iVal, static_cast<std::int16_t>(flags));
    EXPECT_EQ(Fails([&] { face.call("SetDelta", {R(1), R(1)}); }), S_OK);
    EXPECT_EQ(Fails([&] { face.put("PositionFlags", S(0x0112)); }), S_OK);
    EXPECT_EQ(note->GetPositionFlags(nullptr), flags);
    EXPECT_DOUBLE_EQ(OffsetOf(note).x, 3000.0);
    EXPECT_FALSE(Late(face.get("Target")));
}

// ---- Circular arcs ----

// Angles fold into [-180, 180): 270 is -90, 180 reads -180, 360 is 0; each put keeps the
// other angle.
TEST_F(FeatureAnnotTest, ArcAnglesFoldIntoTheHalfOpenTurnAndKeepEachOther) {
    struct Case {
        double put;
        double read;
    };
    const Case cases[] = {{270, -90}, {180, -180}, {-180, -180}, {360, 0}, {45, 45}, {-45, -45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        clsCircularArc* arc = NewArc(0x40000000u, 0x10000000);
        Late face = FeatureFace(arc);
        face.put("StartAngle", R(c.put));
        EXPECT_DOUBLE_EQ(face.get("StartAngle").dblVal, c.read);
        EXPECT_DOUBLE_EQ(face.get("SweepAngle").dblVal, 90.0) << "sweep kept";

        clsCircularArc* other = NewArc(0x40000000u, 0x10000000);
        Late second = FeatureFace(other);
        second.put("SweepAngle", R(c.put));
        EXPECT_DOUBLE_EQ(second.get("SweepAngle").dblVal, c.read);
        EXPECT_DOUBLE_EQ(second.get("StartAngle").dblVal, 22.5) << "start kept";
        BinaryAngle start = 0;
        std::uint32_t sweep = 1;
        other->GetAngles(&start, &sweep);
        EXPECT_EQ(sweep, static_cast<std::uint32_t>(DegreesToBinaryAngle(c.put)));
    }
}

// Radius crosses in interface units and scales the points about the centre; 0 is ignored.
TEST_F(FeatureAnnotTest, RadiusScalesAboutTheCentreAndIgnoresZero) {
    clsCircularArc* arc = NewArc();
    Late face = FeatureFace(arc);
    const double radius = arc->GetRadius();
    EXPECT_EQ(radius, 200000.0);
    EXPECT_DOUBLE_EQ(face.get("Radius").dblVal, radius / 1000);
    const std::vector<clsDPoint> before = PointsOf(arc);
    face.put("Radius", R(0));
    EXPECT_EQ(PointsOf(arc), before);
    EXPECT_EQ(arc->GetRadius(), radius);

    face.put("Radius", R(300));
    EXPECT_NEAR(arc->GetRadius(), 300000.0, 1.0);
    EXPECT_NEAR(face.get("Radius").dblVal, 300.0, 0.001);
    clsDPoint first;
    arc->GetPoint(0, &first);
    EXPECT_NEAR(std::hypot(first.x - 500000, first.y - 500000), 300000.0, 1.0);
    Late centre = LateOf(face.get("Centre"));
    EXPECT_DOUBLE_EQ(centre.get("X").dblVal, 500.0);
    EXPECT_DOUBLE_EQ(centre.get("Y").dblVal, 500.0);
}

// Through start, a point on the arc and end; points on a line leave the arc; a missing point
// reads as the empty point (0, 0).
TEST_F(FeatureAnnotTest, FitToPointsFitsThroughThreePointsOrLeavesTheArc) {
    clsCircularArc* arc = NewArc();
    Late face = FeatureFace(arc);
    EXPECT_EQ(face.call("FitToPoints", {MapPointArg(P(9000, 1000)), MapPointArg(P(7000, 3000)),
                                        MapPointArg(P(5000, 1000))})
                  .boolVal,
              com::VARIANT_TRUE);
    EXPECT_NEAR(arc->GetCentre().x, 7000, 1);
    EXPECT_NEAR(arc->GetCentre().y, 1000, 1);
    EXPECT_NEAR(arc->GetRadius(), 2000, 1);

    const std::vector<clsDPoint> before = PointsOf(arc);
    EXPECT_FALSE(face.call("FitToPoints", {MapPointArg(P(0, 0)), MapPointArg(P(1000, 1000)),
                                           MapPointArg(P(2000, 2000))})
                     .boolVal);
    EXPECT_EQ(PointsOf(arc), before) << "points on a line";

    const Variant none = Variant::adopt(static_cast<IUnknown*>(nullptr));
    EXPECT_EQ(face.call("FitToPoints", {none, MapPointArg(P(2000, 2000)), MapPointArg(P(4000, 0))}).boolVal,
              com::VARIANT_TRUE);
    EXPECT_NEAR(arc->GetCentre().x, 2000, 1);
    EXPECT_NEAR(arc->GetCentre().y, 0, 1);
}

// Any other object reads 0 and is left alone; FitToPoints and Centre refuse it.
TEST_F(FeatureAnnotTest, ArcMembersOnAnotherObjectAnswerZeroOrRefuse) {
    clsPolyline* line = NewLine();
    Late face = FeatureFace(line);
    const std::vector<clsDPoint> before = PointsOf(line);
    for (const char* name : {"Radius", "StartAngle", "SweepAngle"}) {
        SCOPED_TRACE(name);
        face.put(name, R(33));
        EXPECT_EQ(face.get(name).dblVal, 0.0);
    }
    EXPECT_EQ(PointsOf(line), before);
    EXPECT_EQ(Fails([&] {
                  face.call("FitToPoints",
                            {MapPointArg(P(9000, 1000)), MapPointArg(P(7000, 3000)), MapPointArg(P(5000, 1000))});
              }),
              E_FAIL);
    EXPECT_EQ(Fails([&] { face.get("Centre"); }), com::E_NOTIMPL);
}

// ---- Measures ----

// Areas of closed figures only: core square units, and square interface units whatever the
// factor.
TEST_F(FeatureAnnotTest, AreaIsInCoreAndArea2InInterfaceSquareUnits) {
    for (const double factor : {1000.0, 5000.0, 40000.0}) {
        SCOPED_TRACE(factor);
        UnitFactor scale(factor);
        const clsDPoint square[] = {P(0, 0), P(factor, 0), P(factor, factor), P(0, factor)};
        Late closed = FeatureFace(Held(new clsPolyline(0, 4, square, true)));
        EXPECT_DOUBLE_EQ(closed.call("Area").dblVal, factor * factor);
        EXPECT_DOUBLE_EQ(closed.call("Area2").dblVal, 1.0);
        Late open = FeatureFace(Held(new clsPolyline(0, 4, square, false)));
        EXPECT_EQ(open.call("Area").dblVal, 0.0);
        EXPECT_EQ(open.call("Area2").dblVal, 0.0);
    }
    Late arc = FeatureFace(NewArc());
    EXPECT_EQ(arc.call("Area").dblVal, 0.0) << "an arc that is no full circle";
    Late circle = FeatureFace(NewArc(0));
    EXPECT_NEAR(circle.call("Area2").dblVal, M_PI * 200 * 200, 1.0);
}

TEST_F(FeatureAnnotTest, BoundsAndCentroidAreNewValuesInCoreUnits) {
    clsPolyline* line = NewLine();
    Late face = FeatureFace(line);
    Late bounds = LateOf(face.get("Bounds"));
    EXPECT_DOUBLE_EQ(bounds.get("Left").dblVal, 2.0);
    EXPECT_DOUBLE_EQ(bounds.get("Bottom").dblVal, 3.0);
    EXPECT_DOUBLE_EQ(bounds.get("Width").dblVal, 48.0);
    EXPECT_DOUBLE_EQ(bounds.get("Height").dblVal, 6.0);
    ::Rectangle core;
    const Variant again = face.get("Bounds");
    ASSERT_TRUE(EngineRectangleOf(again.punkVal, &core));
    EXPECT_DOUBLE_EQ(core.Width(), 48000.0);

    clsDPoint expected;
    line->Centroid(&expected);
    Late centroid = LateOf(face.call("Centroid"));
    EXPECT_DOUBLE_EQ(centroid.get("X").dblVal, expected.x / 1000);
    EXPECT_DOUBLE_EQ(centroid.get("Y").dblVal, expected.y / 1000);

    Late symbol = LateOf(FeatureFace(Held(new clsSymbol(0, P(6000, 500)))).call("Centroid"));
    EXPECT_EQ(symbol.get("X").dblVal, 0.0) << "a symbol has none: the empty point";
    EXPECT_EQ(symbol.get("Y").dblVal, 0.0);
}

// A full circle is a ring of 100 points; an object without a region leaves the result as
// passed; a dimension is refused.
TEST_F(FeatureAnnotTest, AsPolyRegionOwnsTheRegionOrLeavesTheResult) {
    const Variant region = FeatureFace(NewArc(0)).call("AsPolyRegion");
    ASSERT_EQ(region.vt, com::VT_DISPATCH);
    const clsPolyRegion* core = GetRegionOfMapPolyRegion(region.pdispVal);
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->GetRingCount(), 1);
    PointRun ring;
    ASSERT_TRUE(core->GetRing(&ring, 0));
    EXPECT_EQ(ring.count, ARC_RING_POINTS);
    EXPECT_FALSE(LateOf(region).get("IsEmpty").boolVal);

    const Variant none = FeatureFace(NewLine()).call("AsPolyRegion");
    EXPECT_EQ(none.vt, com::VT_DISPATCH);
    EXPECT_EQ(none.pdispVal, nullptr);

    IMapFeature* typed = nullptr;
    clsPolyline* line = NewLine();
    ASSERT_EQ(line->GetInterface(IID_IMapFeature, reinterpret_cast<void**>(&typed)), S_OK);
    auto* sentinel = reinterpret_cast<IMapPolyRegion*>(&typed);
    IMapPolyRegion* out = sentinel;
    EXPECT_EQ(typed->AsPolyRegion(&out), S_OK);
    EXPECT_EQ(out, sentinel) << "not written";
    typed->Release();

    clsPolyline* anchor = NewLine();
    auto* dimension = Held(new clsDimension(0, Ref(anchor, 0), Ref(anchor, 2)));
    EXPECT_EQ(Fails([&] { FeatureFace(dimension).call("AsPolyRegion"); }), com::E_NOTIMPL);
}

}  // namespace
}  // namespace oaftr_annot_test
