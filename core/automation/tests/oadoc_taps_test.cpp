// The tap members of MapDocument: taps pushed and read through the face in interface units,
// the features the core makes of them and the status codes it answers, the names of those
// codes, and what a hosted control shows of them (operation events, undo steps, refusals).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OARENDER.h"
#include "core/automation/tests/hosted_document_testing.h"
#include "core/automation/tests/points_testing.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"
#include "core/view/tests/ocx_testing.h"
#include "platform/com/late.h"

namespace oadoctaps {
namespace {

namespace com = platform::com;
using namespace tapmembers;

// A to D are the corners of a square of side 10, taken in order around it, and E continues the
// line from A through B. A, B, E is therefore the degenerate input for arcs and circles, since no
// circle passes through three points on one line.
constexpr XY A{0, 0}, B{10, 0}, C{10, 10}, D{0, 10}, E{20, 0};

}  // namespace

// Runs a table of tap stacks against the members that turn taps into features. The rows compare
// the status code written through the out parameter, not the HRESULT, and then what reached the
// document.
TEST_F(TapMembers, TapsBecomeFeaturesOrTheCoreCodes) {
    using Call = std::function<std::int32_t(IMapDocument&)>;
    // Starting r at 99, which no row expects, makes a member that returns without writing its code
    // fail the row instead of passing on a leftover value.
    const Call polyline = [](IMapDocument& f) { std::int32_t r = 99; f.TapsToPolyline(&r); return r; };
    const Call curve = [](IMapDocument& f) { std::int32_t r = 99; f.TapsToCurve(Omitted(), &r); return r; };
    const Call polygon = [](IMapDocument& f) { std::int32_t r = 99; f.TapsToNTPolygon(&r); return r; };
    const Call arc = [](IMapDocument& f) { std::int32_t r = 99; f.TapsToArc(&r); return r; };
    // Builds a member call with its arguments bound in. The capture is by value because the
    // returned call outlives this function's parameters.
    const auto circle = [](std::int32_t n, double radius) {
        return Call([=](IMapDocument& f) { std::int32_t r = 99; f.TapsToCircle(n, radius, &r); return r; });
    };
    using V = std::vector<std::pair<double, double>>;
    // One row: the taps to push, the call to make and what must come of it. The vertices are in
    // interface units, so tap B is expected back as (10, 0) and not as 10000 internal units.
    struct Case {
        const char* what;
        std::vector<XY> taps;
        bool trueArcs;
        Call member;
        std::int32_t code;
        std::int32_t classID;  // 0: nothing made
        bool closed;
        V vertices;
    } const cases[] = {
        {"polyline of one tap", {A}, true, polyline, stsNotEnoughTaps, 0, false, {}},
        {"polyline of two taps", {A, B}, true, polyline, stsOK, CLASSID_POLYLINE, false, {{0, 0}, {10, 0}}},
        {"A, B, C, A closes on three points", {A, B, C, A}, true, polyline, stsOK, CLASSID_POLYLINE, true,
         {{0, 0}, {10, 0}, {10, 10}}},
        {"curve through A, B, A", {A, B, A}, true, curve, TAPS_UNFIT_FOR_CURVE, 0, false, {}},
        {"curve of two taps", {A, B}, true, curve, stsCurve3TapsRequired, 0, false, {}},
        {"circle of one tap, radius 0", {A}, true, circle(1, 0.0), stsBadParam, 0, false, {}},
        {"circle of 4 as the number of taps", {A, B, C}, true, circle(4, 5.0), stsFailed, 0, false, {}},
        {"circle through three with two taps", {A, B}, true, circle(3, 5.0), stsCircle3TapsRequired, 0, false, {}},
        {"circle through three on a line", {A, B, E}, true, circle(3, 5.0), stsFailed, 0, false, {}},
        {"circle by centre and rim with one tap", {A}, true, circle(2, 5.0), stsCircle2TapsRequired, 0, false, {}},
        {"arc of two taps", {A, B}, true, arc, stsArc3TapsRequired, 0, false, {}},
        {"arc on a line with true arcs", {A, B, E}, true, arc, stsBadParam, 0, false, {}},
        {"arc on a line without true arcs: a line", {A, B, E}, false, arc, stsOK, CLASSID_POLYLINE, false,
         {{0, 0}, {10, 0}, {20, 0}}},
        {"polygon of two taps", {A, B}, true, polygon, stsNotEnoughTaps, 0, false, {}},
        {"polygon of four taps", {A, B, C, D}, true, polygon, stsOK, CLASSID_NT_POLYGON, true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each row gets a document of its own, so the feature list and the undo count start at
        // zero and can be compared with absolute numbers. The face is declared last and so is
        // released before the recorder, the world and the document it works on.
        clsCoreDoc fresh;
        memworld::MemoryWorld freshWorld{fresh};
        AddedFeatures made(fresh);
        com::Ptr<IMapDocument> f = com::Ptr<IMapDocument>::adopt(NewMapDocument(&fresh));
        ASSERT_EQ(f->put_TrueArcs(k.trueArcs ? com::VARIANT_TRUE : com::VARIANT_FALSE), S_OK);
        TapOn(*f, k.taps);
        EXPECT_EQ(k.member(*f), k.code);
        // Making a feature does not consume the taps, and neither does a failed attempt. Other
        // tests here rely on this when they make two features from one stack.
        EXPECT_EQ(fresh.TapCount(), static_cast<std::int32_t>(k.taps.size())) << "the taps stay";
        // A refused row must leave no trace: neither a feature added to the document nor an undo
        // step that would undo nothing.
        if (k.classID == 0) {
            EXPECT_TRUE(made.features.empty());
            EXPECT_EQ(fresh.GetUndoManager().GetCount(), 0);
            continue;
        }
        // Asserted rather than expected, because the next line indexes the list.
        ASSERT_EQ(made.features.size(), 1u);
        const clsDrawnObject* feature = made.features[0];
        EXPECT_EQ(feature->GetClassID(), k.classID);
        EXPECT_EQ(feature->IsClosed(), k.closed);
        if (k.classID == CLASSID_NT_POLYGON) {
            EXPECT_EQ(static_cast<const clsNTPolygon*>(feature)->GetRingCount(), 1);
        }
        // In the closed polyline row the taps A, B, C, A give three vertices, not four: the
        // repeated first tap becomes the closed flag checked above.
        EXPECT_EQ(VerticesOf(feature), k.vertices);
    }
}

TEST_F(TapMembers, CirclesAndArcsTakeTheirSizesInInterfaceUnits) {
    // A radius of 5 is 5000 internal units; a circle about A spans 10 units each way.
    Tap({A});
    std::int32_t r = 99;
    // The negative radius gives the same circle as a positive one: 2 x 5 x 1000 makes the width of
    // 10000 checked below.
    ASSERT_EQ(face->TapsToCircle(1, -5.0, &r), S_OK);
    ASSERT_EQ(r, stsOK);
    ASSERT_EQ(added.features.size(), 1u);
    Rectangle bounds;
    added.features[0]->GetBounds(&bounds);
    EXPECT_DOUBLE_EQ(bounds.Width(), 10000.0);
    EXPECT_DOUBLE_EQ(bounds.Centre().x, 0.0);
    // Through three taps: the circle of A, B and C has its centre at (5, 5).
    Tap({B, C});
    // The radius is left unassigned since three taps already fix the circle. A, B and C form a
    // right angle at B, so the centre is the midpoint of A and C, (5, 5), or 5000 internal units
    // each way. The tolerance of 1.0 is a thousandth of an interface unit.
    ASSERT_EQ(face->TapsToCircle(3, UNASSIGNED_DOUBLE, &r), S_OK);
    ASSERT_EQ(r, stsOK);
    ASSERT_EQ(added.features.size(), 2u);
    added.features[1]->GetBounds(&bounds);
    EXPECT_NEAR(bounds.Centre().x, 5000.0, 1.0);
    EXPECT_NEAR(bounds.Centre().y, 5000.0, 1.0);
}

// The steps build on one stack: it is read while empty, filled with two taps, read, reversed, and
// then emptied by one tap and all at once. A step moved or added changes what the later ones find.
TEST_F(TapMembers, TheStackIsReadAndTrimmedInInterfaceUnits) {
    std::int32_t r = 99;
    EXPECT_EQ(face->TapsClearLast(&r), S_OK);
    EXPECT_EQ(r, stsNoMatch) << "nothing to take";
    // Left, bottom, width and height, each by its own member.
    const auto bounds = [&] {
        // The slots start at 0.0, so finding the unassigned value for an empty stack proves that
        // each member wrote its result.
        std::vector<double> out(4, 0.0);
        EXPECT_EQ(face->TapsLeft(&out[0]), S_OK);
        EXPECT_EQ(face->TapsBottom(&out[1]), S_OK);
        EXPECT_EQ(face->TapsWidth(&out[2]), S_OK);
        EXPECT_EQ(face->TapsHeight(&out[3]), S_OK);
        return out;
    };
    EXPECT_EQ(bounds(), std::vector<double>(4, UNASSIGNED_DOUBLE)) << "no taps, no bounds";

    Tap({{3, 4}});
    // A single tap has a position but no extent, so width and height are 0 here and not unassigned
    // as they are for an empty stack.
    EXPECT_EQ(bounds(), (std::vector<double>{3, 4, 0, 0}));
    Tap({{7, -2}});
    // Left is the smaller of 3 and 7, bottom the smaller of 4 and -2, width 7 - 3 = 4 and height 4
    // - (-2) = 6.
    EXPECT_EQ(bounds(), (std::vector<double>{3, -2, 4, 6}));

    // Tap 0 is the latest; one off the stack is (0, 0) with no z.
    const auto retrieved = [&](std::int32_t index) {
        IMapPoint* point = nullptr;
        EXPECT_EQ(face->TapsRetrieve(index, &point), S_OK);
        clsDPoint core;
        EXPECT_TRUE(MapPointToPoint(point, &core));
        if (point) point->Release();
        return core / GetUnitFactor();
    };
    EXPECT_EQ(retrieved(0).x, 7.0);
    EXPECT_EQ(retrieved(1).x, 3.0);
    EXPECT_EQ(retrieved(2).x, 0.0);
    EXPECT_EQ(retrieved(2).y, 0.0);
    // The unassigned z must come through the division by the unit factor unchanged, or a missing
    // height would turn into an ordinary number.
    EXPECT_EQ(retrieved(2).z, UNASSIGNED_DOUBLE);

    // Without a size a tap is 20000 internal units square.
    IMapRectangle* hit = nullptr;
    ASSERT_EQ(face->TapsGetHitRectangle(0, &hit), S_OK);
    Rectangle rect;
    ASSERT_TRUE(MapRectangleToRectangle(hit, &rect));
    hit->Release();
    // Tap 0 is (7, -2), so its x is 7000 internal units, and half of the 20000 square to the left
    // of it ends at 7000 - 10000 = -3000.
    EXPECT_EQ(rect.MinX(), -3000.0);  // the core units it holds
    EXPECT_EQ(rect.Width(), 20000.0);
    EXPECT_EQ(rect.Height(), 20000.0);

    EXPECT_EQ(face->TapsReverse(&r), S_OK);
    EXPECT_EQ(r, stsOK);
    // Reversing puts (3, 4) on top, so the next call to clear the last tap removes that one and
    // leaves (7, -2).
    EXPECT_EQ(retrieved(0).x, 3.0) << "the first tapped on top";
    EXPECT_EQ(face->TapsClearLast(&r), S_OK);
    EXPECT_EQ(r, stsOK);
    EXPECT_EQ(Count(), 1);
    // With the tap left over there are now three, and a single clear has to remove them all.
    Tap({A, B});
    EXPECT_EQ(face->TapsClear(&r), S_OK);
    EXPECT_EQ(r, stsOK);
    EXPECT_EQ(Count(), 0);
}

// Too few taps is an answer and not a call failure: the HRESULT stays S_OK and the shortage is
// reported in the status code, so a caller has to look at both.
TEST_F(TapMembers, SelectionByTapsNeedsTaps) {
    std::int32_t r = 99;
    EXPECT_EQ(face->TapsSelect(1, &r), S_OK);
    EXPECT_EQ(r, stsNotEnoughTaps);
    Tap({A});
    EXPECT_EQ(face->TapsSelectionReflect(&r), S_OK);
    EXPECT_EQ(r, stsNotEnoughTaps) << "a line needs two taps";
    EXPECT_EQ(face->TapsSelect(2, &r), S_OK);
    EXPECT_EQ(r, stsOK) << "nothing under the tap selects nothing";
}

TEST_F(TapMembers, SnappingModesAreKeptAsGiven) {
    std::int32_t modes = -1;
    // Three flags are combined to show that the value is kept as a set of bits. The document
    // itself is asked as well, since the face must store the modes there and not in the wrapper.
    ASSERT_EQ(face->put_TapSnappingModes(snapFree | snapIntersection | snapPreview), S_OK);
    ASSERT_EQ(face->get_TapSnappingModes(&modes), S_OK);
    EXPECT_EQ(modes, snapFree | snapIntersection | snapPreview);
    EXPECT_EQ(doc.GetTapSnappingModes(), modes);
}

TEST_F(TapMembers, ACurveFilterThatIsNoNumberIsRefused) {
    Tap({A, B, C, D});
    com::Variant text;
    text.vt = com::VT_BSTR;
    text.bstrVal = com::SysAllocString(u"fine");
    std::int32_t r = 99;
    // An argument of the wrong type fails the call itself, with E_FAIL, and leaves the status code
    // unwritten, unlike a shortage of taps. There are four taps on the stack, enough for a curve,
    // so the text is the only reason for refusal.
    EXPECT_EQ(face->TapsToCurve(text, &r), E_FAIL);
    EXPECT_EQ(r, 99);
    EXPECT_TRUE(added.features.empty());
    com::Variant level;
    level.vt = com::VT_I2;
    level.iVal = 2;
    // The same taps with a number as the filter do make a curve, which shows that the refusal left
    // the stack usable.
    EXPECT_EQ(face->TapsToCurve(level, &r), S_OK);
    EXPECT_EQ(r, stsOK);
    EXPECT_EQ(added.features.size(), 1u);
}

TEST_F(TapMembers, ARingGoesOnlyOntoAPolygonOfThisEngine) {
    Tap({A, B, C, D});
    std::int32_t r = 99;
    // Both features come from the same four taps, and their order matters: the polygon is feature
    // 0 and the polyline feature 1 when the wrappers are fetched below.
    ASSERT_EQ(face->TapsToNTPolygon(&r), S_OK);
    ASSERT_EQ(face->TapsToPolyline(&r), S_OK);
    ASSERT_EQ(added.features.size(), 2u);
    // Fetches the COM object that stands for a core feature. The call hands out a reference, which
    // the smart pointer adopts and later releases.
    const auto wrapperOf = [](clsDrawnObject* feature) {
        IUnknown* unknown = nullptr;
        EXPECT_EQ(GetObjectInterface(feature, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
        return com::Ptr<IUnknown>::adopt(unknown);
    };
    const com::Ptr<IUnknown> polygon = wrapperOf(added.features[0]);
    const com::Ptr<IUnknown> line = wrapperOf(added.features[1]);

    r = 99;
    // Two kinds of refusal are told apart: a feature of the wrong class is an invalid argument,
    // while an object that is no feature, or no object at all, is a plain failure. None of them
    // writes the status code.
    EXPECT_EQ(face->TapsToNTPolygonRing(line.get(), &r), E_INVALIDARG) << "a polyline";
    EXPECT_EQ(face->TapsToNTPolygonRing(face.get(), &r), E_FAIL) << "no feature";
    EXPECT_EQ(face->TapsToNTPolygonRing(nullptr, &r), E_FAIL);
    EXPECT_EQ(r, 99);
    EXPECT_EQ(Count(), 4) << "the taps are left alone";

    // The outline's taps have to go first, or the ring would be made from seven taps. The new
    // triangle lies inside the square, and the ring count goes from 1 to 2.
    face->TapsClear(&r);
    Tap({{2, 2}, {4, 2}, {4, 4}});
    ASSERT_EQ(face->TapsToNTPolygonRing(polygon.get(), &r), S_OK);
    EXPECT_EQ(r, stsOK);
    EXPECT_EQ(static_cast<clsNTPolygon*>(added.features[0])->GetRingCount(), 2);
    // Two of the three ring taps remain, too few for a ring. With a valid polygon this is reported
    // in the status code and the call still succeeds.
    face->TapsClearLast(&r);
    ASSERT_EQ(face->TapsToNTPolygonRing(polygon.get(), &r), S_OK);
    EXPECT_EQ(r, stsNotEnoughTaps);
}

TEST_F(TapMembers, APolygonComesOnlyFromAPointCollectionOfThisEngine) {
    // Point collections hold core units, so the corners are scaled by 1000 here: B becomes (10000,
    // 0).
    const auto core = [](XY p) { return clsDPoint(p.x * 1000, p.y * 1000, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); };
    // Implements the same collection interface outside the engine, so having the right interface
    // is not enough to be accepted. It lives outside the table so that its reference count can be
    // read after the loop.
    pointstest::ForeignPoints foreign;
    using Make = std::function<com::Ptr<IMapPoints>()>;
    struct Case {
        const char* what;
        Make points;
        HRESULT hr;
        std::int32_t code;  // 99: none written
        std::vector<std::pair<double, double>> vertices;  // empty: nothing made
    } const cases[] = {
        {"two points", [&] { return pointstest::OwnedPoints({core(A), core(B)}); }, S_OK, stsNotEnoughTaps, {}},
        {"three points", [&] { return pointstest::OwnedPoints({core(A), core(B), core(C)}); }, S_OK, stsOK,
         {{0, 0}, {10, 0}, {10, 10}}},
        {"a collection over no list", [] { return com::Ptr<IMapPoints>::adopt(NewMapPoints(nullptr, false)); },
         S_OK, stsNotEnoughTaps, {}},
        {"a client's own collection", [&] { return com::Ptr<IMapPoints>::retain_raw(&foreign); }, E_FAIL, 99, {}},
        {"no object", [] { return com::Ptr<IMapPoints>(); }, E_FAIL, 99, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The rows share the fixture's document, so the recorder is emptied to make feature 0 the
        // one made by this row.
        added.features.clear();
        const com::Ptr<IMapPoints> points = k.points();
        std::int32_t r = 99;
        EXPECT_EQ(face->PointsToNTPolygon(points.get(), &r), k.hr);
        EXPECT_EQ(r, k.code);
        if (k.vertices.empty()) {
            EXPECT_TRUE(added.features.empty());
            continue;
        }
        ASSERT_EQ(added.features.size(), 1u);
        EXPECT_EQ(added.features[0]->GetClassID(), CLASSID_NT_POLYGON);
        EXPECT_EQ(static_cast<const clsNTPolygon*>(added.features[0])->GetRingCount(), 1);
        EXPECT_EQ(VerticesOf(added.features[0]), k.vertices);
    }
    // The reference that the row's smart pointer took has been given back, and the refused call
    // has kept none of its own.
    EXPECT_EQ(foreign.refs, 1u);

    // Late-bound, an object without the face is refused the same way.
    const com::Late late(com::Ptr<com::IDispatch>::retain_raw(face.get()));
    com::Variant other;
    other.vt = com::VT_DISPATCH;
    other.pdispVal = face.get();
    // The variant gets a reference of its own to the face, separate from the one the fixture
    // holds.
    face->AddRef();
    try {
        // Called late-bound, a failing HRESULT arrives as an exception, so reaching the next line
        // means the object was accepted.
        late.call("PointsToNTPolygon", {other});
        ADD_FAILURE() << "no failure";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), E_FAIL);
    }
}

TEST_F(TapMembers, TapsBecomePointsOfTheCurrentDocumentMostRecentFirst) {
    // The member takes its taps from the current document, so the fixture's document has to be
    // made current before the call.
    const CurrentScope scope(&doc);
    Tap({A, B, C});
    IMapPoints* made = nullptr;
    ASSERT_EQ(face->TapsToMapPoints(&made), S_OK);
    const com::Ptr<IMapPoints> points = com::Ptr<IMapPoints>::adopt(made);
    std::int32_t r = 0;
    face->TapsClear(&r);  // the collection keeps a list of its own
    clsPointListHolder* holder = nullptr;
    ASSERT_TRUE(GetPointListOfMapPoints(points.get(), &holder));
    ASSERT_NE(holder, nullptr);
    std::vector<std::pair<double, double>> held;
    for (const clsDPoint& p : pointstest::PointsOf(*holder)) held.emplace_back(p.x, p.y);
    // The taps were pushed as A, B, C and come back as C, B, A. The same order shows in the
    // polygon made below, where A, B, D gives vertices that begin with D.
    EXPECT_EQ(held, (std::vector<std::pair<double, double>>{{10000, 10000}, {10000, 0}, {0, 0}})) << "core units";

    // Late-bound it goes out as a dual object, which PointsToNTPolygon takes back.
    Tap({A, B, D});
    const com::Late late(com::Ptr<com::IDispatch>::retain_raw(face.get()));
    const com::Variant out = late.call("TapsToMapPoints");
    ASSERT_EQ(out.vt, com::VT_DISPATCH);
    EXPECT_EQ(com::Late(com::Ptr<com::IDispatch>::retain_raw(out.pdispVal)).get("Count").lVal, 3);
    EXPECT_EQ(late.call("PointsToNTPolygon", {out}).lVal, stsOK);
    ASSERT_EQ(added.features.size(), 1u);
    EXPECT_EQ(VerticesOf(added.features[0]), (std::vector<std::pair<double, double>>{{0, 10}, {10, 0}, {0, 0}}));

    // A document that is not the current one answers the current one's taps.
    clsCoreDoc other;
    const com::Ptr<IMapDocument> otherFace = com::Ptr<IMapDocument>::adopt(NewMapDocument(&other));
    // The other document has no taps of its own, so the count of 3 can only come from the current
    // document.
    ASSERT_EQ(otherFace->TapsToMapPoints(&made), S_OK);
    const com::Ptr<IMapPoints> current = com::Ptr<IMapPoints>::adopt(made);
    std::int32_t count = 0;
    EXPECT_EQ(current->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);

    // Without a current document there are no taps to give.
    GetCoreApp()->SetDoc(nullptr);
    // A live pointer is put in first, so that finding null afterwards proves the member cleared
    // it. The pointer is borrowed from the smart pointer above and must not be released here.
    made = points.get();
    EXPECT_EQ(face->TapsToMapPoints(&made), S_FALSE);
    EXPECT_EQ(made, nullptr);
}

TEST_F(TapMembers, ADeletedDocumentMakesEveryTapMemberAnInvalidObject) {
    // The document is held by a unique pointer so that it can be deleted while a client still
    // holds the face. The face must then answer with an error instead of reaching into the deleted
    // document.
    auto gone = std::make_unique<clsCoreDoc>();
    com::Ptr<IMapDocument> orphan = com::Ptr<IMapDocument>::adopt(NewMapDocument(gone.get()));
    gone.reset();
    std::int32_t r = 99;
    double value = 0;
    IMapPoint* point = nullptr;
    EXPECT_EQ(orphan->TapsToPolyline(&r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->TapsClear(&r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->TapsLeft(&value), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->TapsRetrieve(0, &point), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->put_TapSnappingModes(1), E_INVALID_OBJECT);
    IMapPoints* points = nullptr;
    EXPECT_EQ(orphan->TapsToMapPoints(&points), E_INVALID_OBJECT);
    // The collection is a valid one of three points, so the missing document is the only thing
    // left to refuse.
    const com::Ptr<IMapPoints> three = pointstest::OwnedPoints({{0, 0}, {1000, 0}, {0, 1000}});
    EXPECT_EQ(orphan->PointsToNTPolygon(three.get(), &r), E_INVALID_OBJECT);
    // A call on a deleted document leaves its out parameters as they were: the code is still 99
    // and both pointers are still null.
    EXPECT_EQ(r, 99);
    EXPECT_EQ(point, nullptr);
    EXPECT_EQ(points, nullptr);
}

TEST(StatusCodeNames, EachCodeHasItsOwnRowsName) {
    // The list is not continuous. Values such as -20 and 2 have no name and must give the fallback
    // text, not the name of a neighbouring code.
    const std::pair<std::int32_t, std::string> cases[] = {
        {0, "stsOK"},
        {1, "stsRequestDenied"},
        {-1, "stsFailed"},
        {-2, "stsMatch"},
        {-3, "stsNoMatch"},
        {-15, "stsNotEnoughTaps"},
        {-19, "stsFeatureNotFound"},
        {-20, "unknown"},
        {-22, "unknown"},
        {2, "unknown"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(StatusCodeName(code), name) << code;
}

// ---- Through a hosted control ----

namespace {

// A control whose view holds the process's document, with a memory world, the control's
// events recorded and the document reached as a script does: View.Document.
class TapMembersHosted : public hosteddoc::HostedDocumentTest {
protected:
    void SetUp() override {
        HostedDocumentTest::SetUp();
        // The core document behind the hosted face. The pointer is borrowed, since the control's
        // view holds the document, and it can only be fetched once the base class has set up the
        // control.
        doc = MapDocumentTarget(face.get());
        ASSERT_NE(doc, nullptr);
        world = std::make_unique<memworld::MemoryWorld>(*doc);
        added = std::make_unique<AddedFeatures>(*doc);
    }
    void TearDown() override {
        // The recorder and the world were built over the document, so they are dropped in reverse
        // order of creation before the base class takes the control down.
        added.reset();
        world.reset();
        HostedDocumentTest::TearDown();
    }
    // The name of the newest undo step, read late-bound.
    std::string UndoText() {
        return UndoTextOf(*face);
    }

    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> world;
    std::unique_ptr<AddedFeatures> added;
};

}  // namespace

// Here the rows run on one shared document, so what earlier rows left behind is cleared or, for
// the undo steps, measured as a difference.
TEST_F(TapMembersHosted, EachMemberRunsInItsOperationUnderItsUndoName) {
    using Call = std::function<std::int32_t(IMapDocument&)>;
    struct Case {
        const char* what;
        std::vector<XY> taps;
        bool trueArcs;
        Call member;
        std::int32_t operation;
        const char* undo;  // null: no undo step of its own
    } const cases[] = {
        {"polyline", {A, B}, true, [](IMapDocument& f) { std::int32_t r; f.TapsToPolyline(&r); return r; }, 200,
         "Join Taps"},
        {"curve", {A, B, C}, true, [](IMapDocument& f) { std::int32_t r; f.TapsToCurve(Omitted(), &r); return r; },
         201, "Create Curve"},
        {"circle", {A}, true, [](IMapDocument& f) { std::int32_t r; f.TapsToCircle(1, 5, &r); return r; }, 202,
         "Create Circle"},
        {"arc", {A, {5, 5}, E}, true, [](IMapDocument& f) { std::int32_t r; f.TapsToArc(&r); return r; }, 203,
         "Create Arc"},
        {"arc on a line without true arcs", {A, B, E}, false,
         [](IMapDocument& f) { std::int32_t r; f.TapsToArc(&r); return r; }, 203, "Create Circle"},
        {"polygon", {A, B, C}, true, [](IMapDocument& f) { std::int32_t r; f.TapsToNTPolygon(&r); return r; }, 222,
         "Create Polygon"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::int32_t r = 0;
        face->TapsClear(&r);
        face->put_TrueArcs(k.trueArcs ? com::VARIANT_TRUE : com::VARIANT_FALSE);
        TapOn(*face, k.taps);
        // Emptied only after the taps and the arc setting are in place, so that the events
        // compared below come from the member alone.
        sink.events.clear();
        const std::int32_t steps = doc->GetUndoManager().GetCount();
        ASSERT_EQ(k.member(*face), stsOK);
        // The whole list is compared, so a second operation, a missing end or a different order
        // fails the row.
        EXPECT_EQ(Operations(), (std::vector<std::pair<com::DISPID, std::int32_t>>{
                                    {OPERATION_START, k.operation}, {OPERATION_END, k.operation}}));
        EXPECT_EQ(doc->GetUndoManager().GetCount(), steps + 1);
        EXPECT_EQ(UndoText(), k.undo);
    }
}

TEST_F(TapMembersHosted, ARingAndAReflectionRunInTheirOperations) {
    std::int32_t r = 0;
    TapOn(*face, {A, B, C, D});
    face->TapsToNTPolygon(&r);
    ASSERT_EQ(r, stsOK);
    ASSERT_EQ(added->features.size(), 1u);
    clsDrawnObject* polygon = added->features[0];
    IUnknown* wrapper = nullptr;
    ASSERT_EQ(GetObjectInterface(polygon, IID_IUnknown, reinterpret_cast<void**>(&wrapper)), S_OK);
    const com::Ptr<IUnknown> held = com::Ptr<IUnknown>::adopt(wrapper);

    // Clears the four taps of the outline so that the hole is made from the three new ones only.
    face->TapsClear(&r);
    TapOn(*face, {{2, 2}, {4, 2}, {4, 4}});
    sink.events.clear();
    ASSERT_EQ(face->TapsToNTPolygonRing(held.get(), &r), S_OK);
    ASSERT_EQ(r, stsOK);
    EXPECT_EQ(Operations(),
              (std::vector<std::pair<com::DISPID, std::int32_t>>{{OPERATION_START, 224}, {OPERATION_END, 224}}));
    EXPECT_EQ(UndoText(), "Add Polygon Hole");

    // The reflection works on the selection and takes its line from the taps, which the ring has
    // left on the stack. The events are emptied after selecting, so the selection's own do not
    // count.
    doc->SelectFeature(polygon);
    sink.events.clear();
    ASSERT_EQ(face->TapsSelectionReflect(&r), S_OK);
    ASSERT_EQ(r, stsOK);
    EXPECT_EQ(Operations(),
              (std::vector<std::pair<com::DISPID, std::int32_t>>{{OPERATION_START, 214}, {OPERATION_END, 214}}));
}

TEST_F(TapMembersHosted, ALineOutsideTheWriteableRegionIsRefusedAndParked) {
    // Writeable only far from the taps.
    memworld::SetRectangleRegion(world->Dataset(0).WriteableRegion(), Rectangle(1e8, 1e8, 1e6, 1e6));
    std::int32_t r = 0;
    TapOn(*face, {A, B});
    sink.events.clear();
    // The undo and pending counts are taken before the call, because the test compares the change
    // and not the total.
    const std::int32_t steps = doc->GetUndoManager().GetCount();
    const std::int32_t pending = doc->GetPendingCount();
    // A refusal by the document is not a failed call: the HRESULT is S_OK and the code carries the
    // refusal. That code has no row among the status names, so its name reads as unknown.
    ASSERT_EQ(face->TapsToPolyline(&r), S_OK);
    EXPECT_EQ(r, DOC_REFUSED);
    EXPECT_EQ(StatusCodeName(r), std::string("unknown"));
    EXPECT_EQ(doc->GetUndoManager().GetCount(), steps) << "no undo entry";
    EXPECT_EQ(doc->GetPendingCount(), pending + 1) << "the line waits on the deferred list";
    // Asserted because the next line dereferences the last such event, which exists only if one
    // was fired.
    ASSERT_EQ(sink.count(PROTECTION_VIOLATION), 1u);
    EXPECT_EQ(sink.last(PROTECTION_VIOLATION)->args[0].lVal, NOTIFY_OUTSIDE_WRITEABLE);
    EXPECT_EQ(doc->TapCount(), 2) << "the taps stay";
}

}  // namespace oadoctaps
