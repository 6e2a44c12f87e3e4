// The feature face's polygon algebra as a script drives it: the four combinations against
// GEOS on the same polygons (result, pieces kept in the document, fragments handed out, one
// undo taking all of it back), the union that keeps every piece, the subtract that leaves
// nothing, unusable receivers and other features, the split along a route and the seed point.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/feature_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/STRCTRER.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace oaftr_merge_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using featuretest::FeatureFace;
using featuretest::OperationLog;

using featuretest::Box;
using Ring = featuretest::MetreRing;

// Areas come in core units squared, so the length factor is divided out twice. A 10 by 10 box
// drawn with METRE has an area of 100 * METRE * METRE and gives 100.
double SquareMetres(double area) { return area / (METRE * METRE); }

// An object argument holding its own reference.
Variant Arg(const Late& object) {
    // The returned Variant releases its pointer when it is destroyed. Without this AddRef it would
    // give up the reference that the Late still owns, and the object would be released once too
    // often.
    if (object.object()) object.object()->AddRef();
    return Variant::adopt(object.object());
}
// A null object pointer typed VT_DISPATCH is what a script passes for Nothing. It differs from an
// omitted argument, which arrives as VT_ERROR.
Variant Nothing() {
    Variant v;
    v.vt = com::VT_DISPATCH;
    v.pdispVal = nullptr;
    return v;
}
// A script's variable passed by reference.
Variant ByRef(VARIANT* variable) {
    // The result only points at the caller's variable and owns nothing, so that variable must
    // outlive the call. A member that writes its out argument writes through pvarVal, and the test
    // then reads its own variable.
    Variant v;
    v.vt = com::VT_BYREF | com::VT_VARIANT;
    v.pvarVal = variable;
    return v;
}
// Makes the late-bound call and turns its failure into the HRESULT, so a refusal can be compared
// as a value. A call that answers with a pmr code has not failed in this sense.
HRESULT Fails(const Late& face, const char* name, std::vector<Variant> args) {
    return com::failure_of([&] { face.call(name, Late::Args(args)); });
}
// The collection's features, by their wrappers; -1 for no collection.
std::int32_t CountOf(const VARIANT& collection) {
    // The -1 keeps a null collection apart from an empty one, which has a Count of 0. The tests
    // need both: null when no list was made, 0 when one piece was left.
    if (collection.vt != com::VT_DISPATCH || !collection.pdispVal) return -1;
    return Late(collection.pdispVal).get("Count").lVal;
}

// The NT polygons the document holds in the area.
std::vector<clsNTPolygon*> PolygonsOf(const clsCoreDoc& doc, std::int32_t area) {
    std::vector<clsNTPolygon*> out;
    // The walk takes a plain callback, so the lambda captures nothing and the vector travels
    // through the void pointer.
    doc.ForEachFeatureOfArea(
        area,
        [](clsDrawnObject* f, void* c) -> std::int32_t {
            // The kind is tested before the cast because the area can also hold polylines, texts
            // and symbols, for which the cast would be invalid.
            if (f->IsKindOf(CLASSID_NT_POLYGON)) static_cast<std::vector<clsNTPolygon*>*>(c)->push_back(
                static_cast<clsNTPolygon*>(f));
            return 0;
        },
        &out);
    return out;
}
// Sorting lets the pieces be compared with those of GEOS by area, since neither side promises an
// order.
std::vector<double> SortedAreas(const std::vector<clsNTPolygon*>& polygons) {
    std::vector<double> out;
    for (const clsNTPolygon* p : polygons) out.push_back(SquareMetres(p->Area(0)));
    std::sort(out.begin(), out.end());
    return out;
}

// The member's result as GEOS computes it: the areas of its polygons, smallest first.
class Reference : public geostest::GeosBase {
public:
    // Builds both operands, runs the matching GEOS operation and lists the area of each polygon
    // found. The test names the operation by the script member's own name, so one string drives
    // both sides.
    std::vector<double> Pieces(const std::string& member, const std::vector<Ring>& a, const std::vector<Ring>& b) const {
        GEOSContextHandle_t h = Handle();
        GEOSGeometry* ga = Polygon(a);
        GEOSGeometry* gb = Polygon(b);
        // The last branch takes whatever is not one of the three names before it. A member added
        // to kCombinations needs its own branch here, or it would be compared with the symmetric
        // difference.
        GEOSGeometry* r = member == "Union"       ? GEOSUnion_r(h, ga, gb)
                          : member == "Subtract"  ? GEOSDifference_r(h, ga, gb)
                          : member == "Intersect" ? GEOSIntersection_r(h, ga, gb)
                                                  : GEOSSymDifference_r(h, ga, gb);
        std::vector<double> out;
        // A single polygon counts as one geometry, so this loop serves both one piece and a
        // multi-part result.
        for (int i = 0; i < GEOSGetNumGeometries_r(h, r); ++i) {
            double area = 0;
            GEOSArea_r(h, GEOSGetGeometryN_r(h, r, i), &area);
            // Points and lines have area 0 and are dropped. GEOS can return them from an
            // intersection where boundaries merely touch, and the document has no polygon to match
            // them.
            if (area > 0) out.push_back(area);
        }
        std::sort(out.begin(), out.end());
        // The parts read in the loop belong to r, so just the two operands and the result are
        // destroyed, and not before the areas have been read.
        for (GEOSGeometry* g : {ga, gb, r}) Destroy(g);
        return out;
    }

private:
    // In metres, as the areas are compared.
    GEOSGeometry* Polygon(const std::vector<Ring>& rings) const {
        std::vector<std::vector<clsDPoint>> points;
        // The first ring is the outline and the later ones are holes: the square with Box(3, 3, 7,
        // 7) has 100 - 16 = 84 square metres.
        for (const Ring& ring : rings) points.push_back(PointsOf(ring));
        // The qualification is needed: this class's own Polygon hides the one in the base.
        return GeosBase::Polygon(points);
    }
};

// The scripted document, holding polygons drawn in metres.
struct MergeDoc : featuretest::ScriptedDocument {
    using ScriptedDocument::Held;
    // release() passes the raw pointer on to the base Held, so the smart pointer does not delete a
    // feature the document now holds. The using declaration above keeps the base overloads visible
    // beside this one.
    clsNTPolygon* Held(const std::vector<Ring>& rings) { return Held(featuretest::MetrePolygon(rings).release()); }
    std::vector<clsNTPolygon*> Polygons() const { return PolygonsOf(current.doc, current.world.GetDefaultArea()); }
};

// The order must match the columns of Case::results in the GEOS test, which uses one index for
// both.
const char* const kCombinations[] = {"Union", "Subtract", "Intersect", "XOR"};

// ---- The combinations against GEOS ----

TEST(FeatureMergeGeos, CombinationsAgreeWithGeosAndOneUndoTakesThemBack) {
    const Reference geos;
    const Ring square = Box(0, 0, 10, 10);
    struct Case {
        const char* name;
        std::vector<Ring> a, b;
        NTPolygonMergeResults results[4];  // Union, Subtract, Intersect, XOR
    };
    // pmrIntersection is the answer for a combination that was carried out, whichever member ran.
    // Union and XOR give it even for squares that merely touch.
    const NTPolygonMergeResults done = pmrIntersection;
    // Worked through for the cover of the hole: the frame has 84 and the cover 36, of which 20 lie
    // on the frame. Union gives 100, Subtract 64, Intersect 20, and XOR 80 as two pieces, the 64
    // left of the frame and the 16 of the hole.
    const Case cases[] = {
        {"overlapping corners", {square}, {Box(5, 5, 15, 15)}, {done, done, done, done}},
        {"a strip across", {square}, {Box(3, -2, 5, 12)}, {done, done, done, done}},
        {"a cover of the hole", {square, Box(3, 3, 7, 7)}, {Box(2, 2, 8, 8)}, {done, done, done, done}},
        {"a cover of the whole", {square}, {Box(-1, -1, 11, 11)}, {done, pmrEmptyResult, done, done}},
        {"the same ground", {square}, {square}, {done, pmrEmptyResult, done, pmrEmptyResult}},
        {"touching at a corner", {square}, {Box(10, 10, 20, 20)},
         {done, pmrNoIntersection, pmrNoIntersection, done}},
        {"touching along an edge", {square}, {Box(10, 0, 20, 10)},
         {done, pmrNoIntersection, pmrNoIntersection, done}},
        {"apart", {square}, {Box(20, 0, 30, 10)},
         {pmrNoIntersection, pmrNoIntersection, pmrNoIntersection, pmrNoIntersection}},
    };
    for (const Case& c : cases) {
        for (int m = 0; m < 4; ++m) {
            const std::string member = kCombinations[m];
            SCOPED_TRACE(std::string(c.name) + ", " + member);
            // A combination consumes its operands, so each member starts with a new document and
            // new polygons.
            MergeDoc doc;
            clsNTPolygon* a = doc.Held(c.a);
            clsNTPolygon* b = doc.Held(c.b);
            const double before = SquareMetres(a->Area(0));
            const std::vector<double> original = SortedAreas(doc.Polygons());
            const std::int32_t steps = doc.Stack().GetCount();
            // The integer 7 is a marker. If the member leaves the argument alone the type stays
            // VT_I4, and if it writes a collection or null the type becomes VT_DISPATCH.
            Variant fragments(std::int32_t{7});
            const Late receiver = FeatureFace(a);

            const Variant result = receiver.call(member, {Arg(FeatureFace(b)), ByRef(&fragments)});
            ASSERT_EQ(result.vt, com::VT_I4);
            EXPECT_EQ(result.lVal, c.results[m]);
            EXPECT_EQ(doc.Stack().GetCount(), steps + 1) << "one step, whatever the result";
            const std::vector<clsNTPolygon*> held = doc.Polygons();
            // There are three outcomes to tell apart: the pieces replaced the operands, a Subtract
            // left nothing and removed both, or the document stayed as it was.
            if (result.lVal == pmrIntersection) {
                // The world holds the result's pieces: the other is gone.
                EXPECT_FALSE(doc.current.doc.HoldsFeature(b));
                const std::vector<double> expected = geos.Pieces(member, c.a, c.b);
                const std::vector<double> got = SortedAreas(held);
                // The sizes must agree before the loop, which indexes expected by the length of
                // got.
                ASSERT_EQ(got.size(), expected.size());
                for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6);
                if (member == "Union") {
                    EXPECT_EQ(fragments.vt, com::VT_I4) << "Result is never written";
                } else {
                    // The receiver keeps the largest piece; the others are the fragments.
                    EXPECT_NEAR(SquareMetres(a->Area(0)), got.back(), 1e-6);
                    // Cutting the strip from the square leaves 30 and 50: the receiver has the 50
                    // and the list has one entry. XOR of the same pair gives 4, 4, 30 and 50,
                    // hence three entries.
                    EXPECT_EQ(CountOf(fragments), static_cast<std::int32_t>(got.size()) - 1);
                }
            } else if (result.lVal == pmrEmptyResult && member == "Subtract") {
                EXPECT_TRUE(held.empty()) << "both features removed";
                EXPECT_EQ(CountOf(fragments), -1);
            } else {
                // This branch also takes XOR of the same ground. It answers pmrEmptyResult like
                // Subtract, yet both features stay in the document.
                EXPECT_EQ(SortedAreas(held), original) << "nothing changed";
                EXPECT_NEAR(SquareMetres(a->Area(0)), before, 1e-9);
            }
            // The three members that report fragments overwrite the marker with null when there is
            // no list. Union is left out because it does not touch the argument.
            if (member != "Union" && result.lVal != pmrIntersection) {
                EXPECT_EQ(fragments.vt, com::VT_DISPATCH) << "no list: null";
                EXPECT_EQ(fragments.pdispVal, nullptr);
            }

            // The undo has to bring back the very same objects, not equal copies: a and b are
            // looked up by pointer and a is read again afterwards.
            doc.UndoByScript();
            EXPECT_EQ(doc.Stack().GetCount(), steps);
            EXPECT_EQ(SortedAreas(doc.Polygons()), original);
            EXPECT_TRUE(doc.current.doc.HoldsFeature(a));
            EXPECT_TRUE(doc.current.doc.HoldsFeature(b));
            EXPECT_NEAR(SquareMetres(a->Area(0)), before, 1e-9);
        }
    }
}

// ---- Union ----

// Two squares meeting at a corner unite into two pieces: the receiver keeps the one at its
// first vertex and the other becomes a feature of the document in the same step.
TEST(FeatureMerge, UnionKeepsEveryPieceInTheDocumentAndOneUndoRestoresBoth) {
    MergeDoc doc;
    clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10)});
    clsNTPolygon* b = doc.Held({Box(10, 10, 20, 20)});
    const std::int32_t steps = doc.Stack().GetCount();
    OperationLog log(doc.current.doc);
    Variant result(std::int32_t{7});

    const Variant answer = FeatureFace(a).call("Union", {Arg(FeatureFace(b)), ByRef(&result)});
    EXPECT_EQ(answer.lVal, pmrIntersection);
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 226", "end 226"}));
    // The next two checks read the current step, so they mean something only if the call has added
    // exactly one.
    ASSERT_EQ(doc.Stack().GetCount(), steps + 1);
    EXPECT_EQ(doc.Stack().GetCurrentCode(), 10421);
    EXPECT_EQ(doc.Stack().GetText(), "NTPolygon Union");
    EXPECT_EQ(result.vt, com::VT_I4);
    EXPECT_EQ(result.lVal, 7);

    const std::vector<clsNTPolygon*> held = doc.Polygons();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_TRUE(doc.current.doc.HoldsFeature(a));
    EXPECT_FALSE(doc.current.doc.HoldsFeature(b));
    // The order in the document is not assumed, so the second piece is whichever polygon is not
    // the receiver. Together they must keep the full 100 + 100.
    EXPECT_NEAR(SquareMetres(a->Area(0)) + SquareMetres((held[0] == a ? held[1] : held[0])->Area(0)), 200.0, 1e-6);
    // Both pieces measure 100, so the area cannot tell which one the receiver kept. The point (5,
    // 5) lies in the first square alone.
    EXPECT_TRUE(a->ContainsPoint(clsDPoint(5 * METRE, 5 * METRE)));

    doc.UndoByScript();
    EXPECT_EQ(doc.Stack().GetCount(), steps);
    const std::vector<clsNTPolygon*> back = doc.Polygons();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(doc.current.doc.HoldsFeature(a));
    EXPECT_TRUE(doc.current.doc.HoldsFeature(b));
    // The vertices are compared as well as the presence of the features, so the undo must restore
    // the outline point by point and in the same order.
    EXPECT_EQ(PointsOf(a), PointsOf(Box(0, 0, 10, 10), METRE));
    EXPECT_EQ(PointsOf(b), PointsOf(Box(10, 10, 20, 20), METRE));
}

// A feature combined with itself consumed nothing: it stays, holding the result.
TEST(FeatureMerge, CombiningAFeatureWithItselfKeepsIt) {
    // Subtract and XOR are not tried here because a polygon combined with itself that way leaves
    // no ground.
    for (const char* member : {"Union", "Intersect"}) {
        SCOPED_TRACE(member);
        MergeDoc doc;
        clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10)});
        const Late face = FeatureFace(a);
        // Receiver and argument are one feature. The usual removal of the other operand would take
        // the result out of the document with it.
        EXPECT_EQ(face.call(member, {Arg(face)}).lVal, pmrIntersection);
        EXPECT_TRUE(doc.current.doc.HoldsFeature(a));
        EXPECT_NEAR(SquareMetres(a->Area(0)), 100.0, 1e-9);
        ASSERT_EQ(doc.Polygons().size(), 1u);
    }
}

// ---- Subtract and the fragments ----

TEST(FeatureMerge, SubtractLeavingNothingRemovesBothAndOneUndoRestoresBoth) {
    MergeDoc doc;
    clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10)});
    clsNTPolygon* b = doc.Held({Box(-1, -1, 11, 11)});
    const Late face = FeatureFace(a);
    // The second box runs from -1 to 11 both ways and covers the receiver completely, so no piece
    // is left for it to keep.
    EXPECT_EQ(face.call("Subtract", {Arg(FeatureFace(b))}).lVal, pmrEmptyResult);
    EXPECT_FALSE(doc.current.doc.HoldsFeature(a));
    EXPECT_FALSE(doc.current.doc.HoldsFeature(b));
    EXPECT_EQ(doc.Stack().GetCurrentCode(), 10422);
    // The face's feature is gone: members answer as on no object.
    EXPECT_EQ(Fails(face, "Area", {}), E_FAIL);

    doc.UndoByScript();
    EXPECT_TRUE(doc.current.doc.HoldsFeature(a));
    EXPECT_TRUE(doc.current.doc.HoldsFeature(b));
    EXPECT_EQ(doc.Polygons().size(), 2u);
    EXPECT_NEAR(SquareMetres(a->Area(0)), 100.0, 1e-9);
}

// A strip cut out of a square leaves two pieces: the larger stays the receiver, the smaller
// is a new feature, the one member of the fragments. The collection holds it past an undo.
TEST(FeatureMerge, FragmentsAreACollectionOfTheNewFeatures) {
    MergeDoc doc;
    clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10)});
    clsNTPolygon* b = doc.Held({Box(3, -2, 5, 12)});
    Variant fragments;
    // The strip takes x from 3 to 5. What remains is x from 0 to 3, which is 30 square metres, and
    // x from 5 to 10, which is 50 and stays the receiver.
    EXPECT_EQ(FeatureFace(a).call("Subtract", {Arg(FeatureFace(b)), ByRef(&fragments)}).lVal, pmrIntersection);
    EXPECT_NEAR(SquareMetres(a->Area(0)), 50.0, 1e-6);
    ASSERT_EQ(CountOf(fragments), 1);
    const Late collection(fragments.pdispVal);
    // The piece is the document's other polygon, in the receiver's area. Nothing else holds
    // it: the collection is not used before the undo.
    const std::vector<clsNTPolygon*> held = doc.Polygons();
    ASSERT_EQ(held.size(), 2u);
    const clsNTPolygon* piece = held[0] == a ? held[1] : held[0];
    EXPECT_EQ(piece->GetAreaID(), a->GetAreaID());
    EXPECT_NEAR(SquareMetres(piece->Area(0)), 30.0, 1e-6);

    doc.UndoByScript();
    EXPECT_EQ(doc.Polygons().size(), 2u);
    // The undo takes the piece out of the document, but the pointer can still be used because the
    // collection keeps the feature alive.
    EXPECT_FALSE(doc.current.doc.HoldsFeature(piece));
    EXPECT_EQ(CountOf(fragments), 1) << "the collection still holds its feature";
    const Variant kept = collection.call("ItemByIndex", {Variant(std::int32_t{0})});
    ASSERT_EQ(kept.vt, com::VT_DISPATCH);
    // The item must lead to the same object that was in the document before the undo, not to a
    // copy of it.
    EXPECT_EQ(FeatureBehind(kept.pdispVal), piece);
    EXPECT_NEAR(SquareMetres(Late(kept.pdispVal).call("Area").dblVal), 30.0, 1e-6) << "held, not deleted";
    EXPECT_THROW(collection.call("Add", {Arg(FeatureFace(a))}), com::ComError) << "read-only";
}

// One piece left: the list is empty, and so is the collection. Early-bound, a caller's
// VARIANT is written as given; a missing one is left alone.
TEST(FeatureMerge, FragmentsOfOnePieceAndOfAMissingArgument) {
    MergeDoc doc;
    clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10)});
    Late late = FeatureFace(a);
    // Through the interface itself the VARIANT reaches the member directly, and the status comes
    // back as an HRESULT instead of an exception.
    auto face = Ptr<IMapFeature>::query(late.object(), IID_IMapFeature);
    IMapFeature* other = nullptr;
    clsNTPolygon* b = doc.Held({Box(5, 5, 15, 15)});
    ASSERT_EQ(b->GetInterface(IID_IMapFeature, reinterpret_cast<void**>(&other)), S_OK);
    Variant fragments;
    // No merge result has the value -1, so a call that failed to write its result would show.
    std::int32_t result = -1;
    // The boxes share 25 square metres, so XOR leaves two pieces of 75. The receiver keeps one and
    // the other is the single fragment.
    EXPECT_EQ(face->XOR(other, &fragments, &result), S_OK);
    EXPECT_EQ(result, pmrIntersection);
    EXPECT_EQ(CountOf(fragments), 1) << "two L-shapes";
    // GetInterface handed out a reference that belongs to the test. It is released here, before
    // the variable is used for the next operand.
    other->Release();

    // The steps build on each other: a is now an L-shape, and this box and the next one lie in the
    // L that contains the origin. The expected answers depend on the receiver having kept that
    // one.
    clsNTPolygon* c = doc.Held({Box(0, 0, 1, 1)});
    ASSERT_EQ(c->GetInterface(IID_IMapFeature, reinterpret_cast<void**>(&other)), S_OK);
    // An omitted optional argument arrives as VT_ERROR. The type must be unchanged after the call,
    // even though the Subtract itself was carried out.
    Variant missing = Variant::missing();
    EXPECT_EQ(face->Subtract(other, &missing, &result), S_OK);
    EXPECT_EQ(result, pmrIntersection);
    EXPECT_EQ(missing.vt, com::VT_ERROR);
    other->Release();

    // This box lies wholly inside the receiver, so the intersection is the box itself: one piece
    // and no fragments. The argument then gets a collection with Count 0, not null.
    clsNTPolygon* d = doc.Held({Box(2, 2, 3, 3)});
    ASSERT_EQ(d->GetInterface(IID_IMapFeature, reinterpret_cast<void**>(&other)), S_OK);
    EXPECT_EQ(face->Intersect(other, &fragments, &result), S_OK);
    EXPECT_EQ(result, pmrIntersection);
    EXPECT_EQ(CountOf(fragments), 0);
    other->Release();
}

// ---- Refusals ----

TEST(FeatureMerge, UnusableOthersAnswerInvalidOtherAndOpenNothing) {
    MergeDoc doc;
    clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10)});
    const Late face = FeatureFace(a);
    // A map point is a genuine object of the engine but not a feature, so it tests the kind of
    // object and not just a null pointer.
    const Late point(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(NewMapPoint(clsDPoint(1, 1)))));
    // A feature that left the document is no feature any more.
    clsNTPolygon* gone = doc.Held({Box(5, 5, 15, 15)});
    const Late goneFace = FeatureFace(gone);
    doc.current.doc.GetUndoManager().Begin(UNDO_CREATE_FEATURE);
    doc.current.doc.TakeOutUndoable(gone);
    doc.current.doc.GetUndoManager().End();
    // Counted after the removal above, which is a step of its own. The log is attached here for
    // the same reason.
    const std::int32_t steps = doc.Stack().GetCount();
    OperationLog log(doc.current.doc);
    for (const char* member : kCombinations) {
        for (const Variant& other : {Nothing(), Arg(point), Arg(goneFace)}) {
            SCOPED_TRACE(member);
            Variant fragments(std::int32_t{7});
            EXPECT_EQ(face.call(member, {other, ByRef(&fragments)}).lVal, pmrInvalidOther);
            // The marker survives because an unusable other is refused before the argument is
            // touched. A pmrNoIntersection from Subtract, Intersect or XOR does write null.
            EXPECT_EQ(fragments.vt, com::VT_I4);
        }
    }
    EXPECT_EQ(doc.Stack().GetCount(), steps);
    EXPECT_TRUE(log.events.empty());
    EXPECT_NEAR(SquareMetres(a->Area(0)), 100.0, 1e-9);

    // A feature of another kind is usable but no operand: nothing changes, the step stays.
    const std::vector<clsDPoint> over = PointsOf(Box(5, 5, 15, 15), METRE);
    // The polyline follows a box that overlaps the receiver, so the answer pmrNoIntersection comes
    // from its kind and not from its position.
    clsPolyline* line = doc.Held(new clsPolyline(0, 4, over.data(), true));
    EXPECT_EQ(face.call("Union", {Arg(FeatureFace(line))}).lVal, pmrNoIntersection);
    EXPECT_TRUE(doc.current.doc.HoldsFeature(line));
    // Here a step is opened although nothing changes, unlike for the unusable others above, which
    // leave both the stack and the log untouched.
    EXPECT_EQ(doc.Stack().GetCount(), steps + 1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 226", "end 226"}));
}

// The operand is a proper polygon that overlaps the receivers' box, so each refusal is due to the
// receiver. It is a failed call with E_NOTIMPL, not an answer of pmrInvalidThis.
TEST(FeatureMerge, OtherKindsAreRefused) {
    MergeDoc doc;
    const std::vector<clsDPoint> box = PointsOf(Box(0, 0, 10, 10), METRE);
    clsNTPolygon* polygon = doc.Held({Box(5, 5, 15, 15)});
    clsDrawnObject* receivers[] = {
        doc.Held(new clsPolyline(0, 4, box.data(), false)), doc.Held(new clsPolyline(0, 4, box.data(), true)),
        doc.Held(new clsText(0, "label", clsDPoint(1, 1))), doc.Held(new clsSymbol(0, clsDPoint(1, 1)))};
    const Ptr<IMapPoints> route = Ptr<IMapPoints>::adopt(NewOwnedMapPoints(std::span<const clsDPoint>(box)));
    // retain_raw takes a second reference, so route and routeFace each release their own.
    const Late routeFace(Ptr<IDispatch>::retain_raw(route.get()));
    const std::int32_t steps = doc.Stack().GetCount();
    for (clsDrawnObject* receiver : receivers) {
        SCOPED_TRACE(receiver->GetClassID());
        const Late face = FeatureFace(receiver);
        for (const char* member : kCombinations) {
            Variant fragments(std::int32_t{7});
            EXPECT_EQ(Fails(face, member, {Arg(FeatureFace(polygon)), ByRef(&fragments)}), com::E_NOTIMPL) << member;
            EXPECT_EQ(fragments.vt, com::VT_I4);
        }
        EXPECT_EQ(Fails(face, "SplitWith", {Arg(routeFace)}), com::E_NOTIMPL);
        EXPECT_EQ(Fails(face, "SeedPoint", {}), com::E_NOTIMPL);
    }
    EXPECT_EQ(doc.Stack().GetCount(), steps);
    EXPECT_TRUE(doc.current.doc.HoldsFeature(polygon));
}

// Without a current document nothing can be recorded: nothing is done.
TEST(FeatureMerge, WithoutADocumentCombinationsFail) {
    MergeDoc doc;
    clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10)});
    clsNTPolygon* b = doc.Held({Box(5, 5, 15, 15)});
    const Late face = FeatureFace(a);
    const Late other = FeatureFace(b);
    // The faces are made while the document is still current, so the failure belongs to the
    // combination and not to the wrapping. The previous document is put back before the state is
    // checked.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    for (const char* member : kCombinations) EXPECT_EQ(Fails(face, member, {Arg(other)}), E_FAIL) << member;
    GetCoreApp()->SetDoc(previous);
    EXPECT_EQ(doc.Stack().GetCount(), 0);
    EXPECT_TRUE(doc.current.doc.HoldsFeature(b));
    EXPECT_NEAR(SquareMetres(a->Area(0)), 100.0, 1e-9);
}

// ---- SplitWith and SeedPoint ----

TEST(FeatureMerge, SplitWithCutsAlongTheRoute) {
    MergeDoc doc;
    clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10)});
    const Late face = FeatureFace(a);
    // Takes metres and returns a new points object, whose first reference is adopted by the Late
    // and released with it.
    const auto points = [](const Ring& xy) {
        const std::vector<clsDPoint> p = PointsOf(xy, METRE);
        return Late(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(NewOwnedMapPoints(std::span<const clsDPoint>(p)))));
    };

    // One point cuts nothing: S_FALSE and Nothing.
    const Late one = points({{4, -1}});
    auto early = Ptr<IMapFeature>::query(face.object(), IID_IMapFeature);
    auto onePoints = Ptr<IMapPoints>::query(one.object(), IID_IMapPoints);
    // Starting from a pointer that is not null makes the clearing visible. S_FALSE counts as
    // success, so the late-bound call further down does not fail but returns a null object.
    IMapFeature* part = early.get();  // must be cleared
    EXPECT_EQ(early->SplitWith(onePoints.get(), &part), S_FALSE);
    EXPECT_EQ(part, nullptr);
    const Variant none = face.call("SplitWith", {Arg(one)});
    EXPECT_EQ(none.vt, com::VT_DISPATCH);
    EXPECT_EQ(none.pdispVal, nullptr);
    // No MapPoints of this engine.
    const Late point(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(NewMapPoint(clsDPoint(1, 1)))));
    EXPECT_EQ(Fails(face, "SplitWith", {Nothing()}), E_FAIL);
    EXPECT_EQ(Fails(face, "SplitWith", {Arg(point)}), E_FAIL);
    // Neither the single point nor the two wrong arguments may open an undo step.
    EXPECT_EQ(doc.Stack().GetCount(), 0);

    // Across: the other part comes back as a feature of the document.
    const Variant other = face.call("SplitWith", {Arg(points({{4, -1}, {4, 11}}))});
    ASSERT_EQ(other.vt, com::VT_DISPATCH);
    clsDrawnObject* cut = FeatureBehind(other.pdispVal);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(doc.current.doc.HoldsFeature(cut));
    EXPECT_NEAR(SquareMetres(a->Area(0)) + SquareMetres(cut->Area(0)), 100.0, 1e-6);
    EXPECT_EQ(doc.Stack().GetCurrentCode(), UNDO_SPLIT_POLYGON);
}

TEST(FeatureMerge, SeedPointLiesInsideThePolygon) {
    MergeDoc doc;
    // A frame round a hole over its centre: the centre itself is no seed.
    clsNTPolygon* a = doc.Held({Box(0, 0, 10, 10), Box(2, 2, 8, 8)});
    const Late face = FeatureFace(a);
    const Variant answer = face.call("SeedPoint");
    ASSERT_EQ(answer.vt, com::VT_UNKNOWN);
    // The point is returned as VT_UNKNOWN, so it must be asked for IDispatch before its properties
    // can be read by name.
    const Late seed(Ptr<IDispatch>::query(answer.punkVal, com::IID_IDispatch));
    ASSERT_TRUE(seed);
    const double x = seed.get("X").dblVal, y = seed.get("Y").dblVal;
    // Checked twice: through the script member with the coordinates as they were returned, and on
    // the polygon itself after conversion to core units. A mistake in the units would show in the
    // second check.
    EXPECT_TRUE(face.call("ContainsPoint", {Variant(x), Variant(y)}).boolVal) << x << "," << y;
    EXPECT_TRUE(a->ContainsPoint(clsDPoint(ToCoreUnits(x), ToCoreUnits(y))));
}

TEST(FeatureMerge, ResultsArePublishedInTheTypeLibrary) {
    // Scripts work with these names and numbers, so a renamed or renumbered value breaks them. The
    // comparison covers the order of the list too.
    EXPECT_EQ(featuretest::PublishedEnumeration("NTPolygonMergeResults"),
              (std::vector<std::pair<std::string, std::int32_t>>{{"pmrNoIntersection", 0},
                                                                 {"pmrIntersection", 1},
                                                                 {"pmrInvalidOther", 2},
                                                                 {"pmrInvalidThis", 3},
                                                                 {"pmrEmptyResult", 4}}));
}

}  // namespace
}  // namespace oaftr_merge_test
