// MapPoints: the collection over a point-list holder, who owns the holder, and how the
// engine knows one of its own collections from any other object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/collections_testing.h"
#include "core/automation/tests/points_testing.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PLHOLDER.h"
#include "platform/com/enumvariant.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/testing/testing.h"

namespace oapointstest {
namespace {

namespace com = platform::com;

// Shared core-unit samples: the first two have no z and the third has one, so lists built from
// them mix both kinds.
const clsDPoint P1(1000, 2000, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
const clsDPoint P2(3000, 4000, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
const clsDPoint P3(5000, -6000, 7000, DEFAULT_PRECISION);

using com::Variant;

com::Late LateOf(IMapPoints* points) { return com::Late(static_cast<com::IDispatch*>(points)); }
// Reads Count the way a script does, through IDispatch, and takes it as a 32-bit integer.
std::int32_t LateCount(IMapPoints* points) { return LateOf(points).get("Count").lVal; }
Variant R8(double v) { return Variant(v); }
Variant I4(std::int32_t v) { return Variant(v); }

// A point in interface units (the default factor: 1000 core units to one).
clsDPoint At(double x, double y, double z = UNASSIGNED_DOUBLE) {
    // At(1, 2) gives (1000, 2000). An unassigned z is passed on unscaled, since multiplying it by
    // 1000 would overflow to infinity.
    return clsDPoint(x * 1000, y * 1000, IsNullOrdinate(z) ? z : z * 1000, DEFAULT_PRECISION);
}

// Gives a copy of the points as they are now. A foreign collection and one without a holder both
// give an empty vector, so tests that must tell these apart call GetPointListOfMapPoints
// themselves.
std::vector<clsDPoint> PointsOf(IMapPoints* points) {
    clsPointListHolder* holder = nullptr;
    if (!GetPointListOfMapPoints(points, &holder) || !holder) return {};
    return pointstest::PointsOf(*holder);
}

// Answers false when there is no holder too. A holder must have a list, because GetList is used
// here without a null check.
bool ClosedOf(IMapPoints* points) {
    clsPointListHolder* holder = nullptr;
    return GetPointListOfMapPoints(points, &holder) && holder && holder->GetList()->IsClosed();
}

// X, Y and Z of a point handed out late-bound.
struct Read {
    double x, y, z;
};
// Makes three separate reads through the point and stores the numbers, so the result does not
// change when the point or its list does later.
Read ReadPoint(const VARIANT& point) {
    const com::Late late(point);
    return {late.get("X").dblVal, late.get("Y").dblVal, late.get("Z").dblVal};
}

}  // namespace

// The second argument of NewMapPoints says whether the collection owns the holder. The first part
// uses an owning collection, the second a borrowed holder that lives on the stack and must survive
// the release.
TEST(MapPoints, CountsItsHoldersListAndFreesOnlyAHolderItOwns) {
    const com::Ptr<IMapPoints> owned = pointstest::OwnedPoints({P1, P2, P3});
    ASSERT_TRUE(owned);
    std::int32_t count = -1;
    EXPECT_EQ(owned->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(LateCount(owned.get()), 3);
    EXPECT_EQ(owned->get_Count(nullptr), E_POINTER);

    // A feature's geometry stays its owner's: the holder outlives the collection and still
    // works (a second delete would show under ASan).
    clsPointListHolder geometry;
    ASSERT_EQ(geometry.Create(2, std::vector<clsDPoint>{P1, P2}.data()), PL_DONE);
    IMapPoints* shown = NewMapPoints(&geometry, false);
    ASSERT_NE(shown, nullptr);
    clsPointListHolder* behind = nullptr;
    ASSERT_TRUE(GetPointListOfMapPoints(shown, &behind));
    EXPECT_EQ(behind, &geometry);
    // Appends to the list directly, without going through the collection. A count of 3 afterwards
    // shows that the collection keeps no count or copy of its own.
    ASSERT_EQ(geometry.GetMutableList()->Append(P3), PL_DONE);
    EXPECT_EQ(LateCount(shown), 3) << "a live view of the list";
    shown->Release();
    EXPECT_EQ(pointstest::PointsOf(geometry).size(), 3u);
}

// A null holder gives a collection object all the same, and the failure comes when a member is
// used. The failed call leaves its output at -1 and sets an error description that a script can
// show.
TEST(MapPoints, WithoutAHolderEveryMemberIsAnInvalidObject) {
    IMapPoints* empty = NewMapPoints(nullptr, true);
    ASSERT_NE(empty, nullptr);
    std::int32_t count = -1;
    EXPECT_EQ(empty->get_Count(&count), E_INVALID_OBJECT);
    EXPECT_EQ(count, -1);
    // Taken straight after the failed call, because another automation call in between could
    // replace the error information.
    const com::Ptr<com::IErrorInfo> info = com::take_error_info();
    ASSERT_TRUE(info);
    BSTR text = nullptr;
    info->GetDescription(&text);
    EXPECT_EQ(com::bstr_to_utf8(text), "Invalid object");
    // GetDescription hands the string over to its caller, who has to free it.
    com::SysFreeString(text);

    // It is still one of the engine's, with no holder behind it.
    clsPointListHolder sentinel;
    // Starts at a real holder, so null afterwards proves that the function wrote it. True with a
    // null holder means an engine collection with nothing behind it, while false means not an
    // engine collection.
    clsPointListHolder* behind = &sentinel;
    EXPECT_TRUE(GetPointListOfMapPoints(empty, &behind));
    EXPECT_EQ(behind, nullptr);
    empty->Release();
}

// Null input, a null output and a client's own implementation are all refused with false. The
// refusal must leave both the output and the reference count of the foreign object as they were.
TEST(MapPoints, OnlyTheEnginesOwnCollectionsGiveTheirList) {
    const com::Ptr<IMapPoints> ours = pointstest::OwnedPoints({P1});
    clsPointListHolder sentinel;
    clsPointListHolder* behind = &sentinel;
    EXPECT_FALSE(GetPointListOfMapPoints(nullptr, &behind));
    EXPECT_FALSE(GetPointListOfMapPoints(ours.get(), nullptr));
    // Lives on the stack with a count of 1, so a reference kept by the engine would outlive the
    // object.
    pointstest::ForeignPoints foreign;
    EXPECT_FALSE(GetPointListOfMapPoints(&foreign, &behind)) << "a client's collection";
    EXPECT_EQ(behind, &sentinel) << "the output untouched";
    EXPECT_EQ(foreign.refs, 1u) << "no reference kept";

    // The same variable is used again to show that a true answer does replace the sentinel.
    ASSERT_TRUE(GetPointListOfMapPoints(ours.get(), &behind));
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(pointstest::PointsOf(*behind), std::vector<clsDPoint>{P1});
}

// Points obtained from Add, Add3D and Item are views of list entries, so writing to one changes
// the list. The list grows from one entry to three through the two adds, and to four through a
// write past the end.
TEST(MapPoints, PointsHandedOutAreBoundToTheirEntries) {
    const com::Ptr<IMapPoints> points = pointstest::OwnedPoints({At(1, 2)});
    const com::Late late = LateOf(points.get());

    // Add: bound to the entry it appended, and writes go to that entry.
    const Variant added = late.call("Add", {R8(10), R8(20)});
    const Read read = ReadPoint(added);
    EXPECT_EQ(read.x, 10);
    EXPECT_EQ(read.y, 20);
    EXPECT_EQ(read.z, UNASSIGNED_DOUBLE);
    // The write goes through the returned point and is then looked for in the list itself, in core
    // units: 15 becomes 15000.
    com::Late(added).put("X", R8(15));
    EXPECT_EQ(PointsOf(points.get()).back().x, 15000);

    const Variant lifted = late.call("Add3D", {R8(3), R8(4), R8(5)});
    EXPECT_EQ(ReadPoint(lifted).z, 5);
    EXPECT_EQ(PointsOf(points.get()).back().z, 5000);

    // Item at Count: the empty point, and a write through it appends.
    const Variant past = late.call("Item", {I4(3)});
    const Read empty = ReadPoint(past);
    EXPECT_EQ(empty.x, 0);
    EXPECT_EQ(empty.y, 0);
    EXPECT_EQ(empty.z, UNASSIGNED_DOUBLE);
    // Index 3 was the count when the point was made. The write therefore appends an entry with x
    // 7, and the list grows to four.
    com::Late(past).put("X", R8(7));
    EXPECT_EQ(late.get("Count").lVal, 4);
    EXPECT_EQ(PointsOf(points.get()).back().x, 7000);

    // Indexes start at 0: this is the point the list was made with, still in its place after the
    // appends.
    EXPECT_EQ(ReadPoint(late.call("Item", {I4(0)})).y, 2);
}

TEST(MapPoints, AppendRemoveCountAndCloseTheList) {
    const com::Ptr<IMapPoints> points = pointstest::OwnedPoints({});
    const com::Late late = LateOf(points.get());
    // AppendPoint takes Z as a plain number, so 1e308 is how a caller says that there is none. The
    // value is stored unscaled, whereas the 5 in the next call becomes 5000.
    late.call("AppendPoint", {R8(10), R8(20), R8(1e308)});
    late.call("AppendPoint", {R8(10), R8(20), R8(5)});
    late.call("AppendPoint", {R8(30), R8(40), R8(6)});
    EXPECT_EQ(PointsOf(points.get()),
              (std::vector<clsDPoint>{At(10, 20), At(10, 20, 5), At(30, 40, 6)}));
    // Z is checked separately because comparing whole points does not settle it: after the Remove
    // below, the entry appended with z 6 is matched by an expected point without one.
    EXPECT_EQ(PointsOf(points.get())[1].z, 5000) << "Z scaled";
    EXPECT_EQ(PointsOf(points.get())[0].z, UNASSIGNED_DOUBLE) << "no z stays none";

    // Z takes no part in the count.
    EXPECT_EQ(late.call("OccurancesOf", {R8(10), R8(20), R8(5)}).lVal, 2);
    // 10.0004 is 10000.4 core units against the 10000 stored, close enough to count, whereas y 41
    // against 40 in the next check is 1000 core units off.
    EXPECT_EQ(late.call("OccurancesOf", {R8(10.0004), R8(20), R8(0)}).lVal, 2) << "within the precision step";
    EXPECT_EQ(late.call("OccurancesOf", {R8(30), R8(41), R8(6)}).lVal, 0);

    // Removing an index outside the list is not an error. The value 3 is the count itself, the
    // first index past the end, and the check after the loop shows that nothing was removed.
    for (std::int32_t outside : {-1, 3, 0x7fffffff})
        EXPECT_EQ(com::failure_of([&] { late.call("Remove", {I4(outside)}); }), S_OK) << outside;
    EXPECT_EQ(late.get("Count").lVal, 3);
    late.call("Remove", {I4(1)});
    EXPECT_EQ(PointsOf(points.get()), (std::vector<clsDPoint>{At(10, 20), At(30, 40)}));

    EXPECT_EQ(late.get("Closed").boolVal, VARIANT_FALSE);
    // Sends the integer 1, not a boolean. Reading back VARIANT_TRUE, which is -1, shows that the
    // number is turned into a proper boolean.
    late.put("Closed", I4(1));
    EXPECT_EQ(late.get("Closed").boolVal, VARIANT_TRUE) << "any non-zero closes";
    EXPECT_TRUE(ClosedOf(points.get()));
    late.put("Closed", Variant(false));
    EXPECT_FALSE(ClosedOf(points.get()));

    // A list of one point is a kind of its own; removing that point leaves an empty list.
    const com::Ptr<IMapPoints> one = pointstest::OwnedPoints({At(1, 1)});
    LateOf(one.get()).call("Remove", {I4(0)});
    EXPECT_EQ(LateOf(one.get()).get("Count").lVal, 0);
    // The emptied list still exists, so appending works here, unlike on a holder that has no list
    // at all.
    LateOf(one.get()).call("AppendPoint", {R8(2), R8(2), R8(1e308)});
    EXPECT_EQ(PointsOf(one.get()), std::vector<clsDPoint>{At(2, 2)});
}

// Runs each member twice, once without a holder and once with a holder that has no list, and
// expects the same error. Even Remove fails here, although it accepts any index on a real list.
TEST(MapPoints, WithoutAListEveryMemberFailsAndChangesNothing) {
    // No holder at all, and a holder that holds no list (which must not be given one).
    clsPointListHolder listless;
    // The cast gives both entries of the braced list the same type, without which the loop would
    // not compile.
    for (clsPointListHolder* holder : {static_cast<clsPointListHolder*>(nullptr), &listless}) {
        // Passes false because the second holder lives on the stack and must not be freed by the
        // collection.
        const com::Ptr<IMapPoints> none = com::Ptr<IMapPoints>::adopt(NewMapPoints(holder, false));
        const com::Late late = LateOf(none.get());
        // The calls capture the late-bound collection by reference, so the table is built afresh
        // inside the loop for each holder.
        const std::pair<const char*, std::function<void()>> calls[] = {
            {"Item", [&] { late.call("Item", {I4(0)}); }},
            {"Count", [&] { late.get("Count"); }},
            {"Add", [&] { late.call("Add", {R8(1), R8(2)}); }},
            {"Add3D", [&] { late.call("Add3D", {R8(1), R8(2), R8(3)}); }},
            {"AppendPoint", [&] { late.call("AppendPoint", {R8(1), R8(2), R8(3)}); }},
            {"Remove", [&] { late.call("Remove", {I4(0)}); }},
            {"OccurancesOf", [&] { late.call("OccurancesOf", {R8(1), R8(2), R8(3)}); }},
            {"Closed get", [&] { late.get("Closed"); }},
            {"Closed put", [&] { late.put("Closed", Variant(true)); }},
            {"Square", [&] { late.call("Square"); }},
            {"ToCurve", [&] { late.call("ToCurve", {I4(0)}); }},
            {"_NewEnum", [&] { late.for_each([](const Variant&) {}); }},
        };
        for (const auto& [name, call] : calls)
            EXPECT_EQ(com::failure_of(call), E_INVALID_OBJECT) << name << (holder ? ", empty holder" : "");
    }
    // Add, AppendPoint and the put of Closed ran on this holder as well, and none of them may have
    // created a list in it.
    EXPECT_EQ(listless.GetList(), nullptr);
}

TEST(MapPoints, SquareStraightensCornersOrLeavesTheListAsItWas) {
    // A quadrilateral whose sides are up to two degrees off a rectangle's comes back with
    // right angles (sides long against the list's precision step, which rounds the corners).
    std::vector<clsDPoint> quad{At(512000, 168000)};
    // The headings are 0, 2 and 1 degrees away from the 0, 90 and 180 of a rectangle. The fourth
    // side is the one that closes the figure.
    const double lengths[3] = {20500, 10000, 20300}, degrees[3] = {0, 92, 181};
    // Each corner starts from the previous one. The stored points are in core units, so they are
    // divided by 1000 before At scales them up again.
    for (int i = 0; i < 3; ++i)
        quad.push_back(At(quad.back().x / 1000 + lengths[i] * std::cos(degrees[i] * PI / 180),
                          quad.back().y / 1000 + lengths[i] * std::sin(degrees[i] * PI / 180)));
    const com::Ptr<IMapPoints> skewed = pointstest::OwnedPoints(quad);
    // Closed before squaring, because the fourth side exists only when the last point leads back
    // to the first.
    LateOf(skewed.get()).put("Closed", Variant(true));
    EXPECT_EQ(LateOf(skewed.get()).call("Square").lVal, 0);
    const std::vector<clsDPoint> squared = PointsOf(skewed.get());
    ASSERT_EQ(squared.size(), 4u);
    // The modulus wraps the last corners round to the start, so all four are checked, including
    // the two on the closing side.
    for (std::size_t i = 0; i < 4; ++i) {
        const clsDPoint& a = squared[i];
        const clsDPoint& b = squared[(i + 1) % 4];
        const clsDPoint& c = squared[(i + 2) % 4];
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        const double lengths = std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y);
        // The dot product over the two lengths is the cosine of the turn. A limit of 1e-3 allows
        // about 0.06 degrees, while a corner left 2 degrees off would give about 0.035.
        EXPECT_NEAR(dot / lengths, 0.0, 1e-3) << "corner " << i;
    }
    EXPECT_TRUE(ClosedOf(skewed.get()));

    // Past what the routine is handed as a count: -1, and not one point moves.
    std::vector<clsDPoint> many;
    // 32768 is one more than a signed 16-bit number can hold. The points zigzag and are far from
    // square, so a partial run would show as a changed list.
    for (int i = 0; i < 32768; ++i) many.push_back(At(i % 2 ? i : i + 0.3, i % 2 ? 0.2 : 10));
    const com::Ptr<IMapPoints> big = pointstest::OwnedPoints(many);
    EXPECT_EQ(LateOf(big.get()).call("Square").lVal, -1);
    EXPECT_EQ(PointsOf(big.get()), many);

    // Too few points to square: nothing read outside them, and a refusal changes nothing.
    const std::vector<clsDPoint> few[] = {{}, {At(1, 1)}, {At(1, 1), At(5, 1.1)}};
    // Either result is accepted for lists of zero, one and two points. What is fixed is that -1
    // leaves the points as they were and that the number of points stays the same.
    for (const std::vector<clsDPoint>& given : few) {
        const com::Ptr<IMapPoints> points = pointstest::OwnedPoints(given);
        const std::int32_t result = LateOf(points.get()).call("Square").lVal;
        EXPECT_TRUE(result == 0 || result == -1) << given.size();
        if (result == -1) {
            EXPECT_EQ(PointsOf(points.get()), given) << given.size();
        }
        EXPECT_EQ(PointsOf(points.get()).size(), given.size());
    }
}

// ToCurve replaces the points of the list with those of a fitted curve. Called without a filter it
// keeps at least the given points; filters 0, 1 and 2 thin the result more and more, and any other
// value fails.
TEST(MapPoints, ToCurveFitsThroughThePointsAndThinsByFilter) {
    // A gentle arc of many points: the fit keeps every point, each filter keeps fewer.
    std::vector<clsDPoint> arc;
    // Gives 61 points on a circle of radius 100, spanning 60 times 0.05, or 3 radians, so the arc
    // stays short of a half turn.
    for (int i = 0; i <= 60; ++i) arc.push_back(At(100 * std::cos(i * 0.05), 100 * std::sin(i * 0.05)));
    // The lambda is called at once, so only the size of the unfiltered result is kept, as the
    // yardstick for the filters below.
    const std::size_t fitted = [&] {
        const com::Ptr<IMapPoints> points = pointstest::OwnedPoints(arc);
        LateOf(points.get()).call("ToCurve");
        return PointsOf(points.get()).size();
    }();
    EXPECT_GE(fitted, arc.size()) << "every given point kept";

    struct Case {
        Variant filter;
        HRESULT hr;
        const char* what;
    };
    // The accepted filters stand in rising order because the loop compares each result with the
    // one before. The short shows that other integer types work too.
    const Case cases[] = {
        {I4(0), S_OK, "filter 0"},
        {I4(1), S_OK, "filter 1"},
        {Variant(std::int16_t{2}), S_OK, "filter 2 as a short"},
        {I4(3), E_FAIL, "filter 3"},
        {I4(-1), E_FAIL, "filter -1"},
        {Variant::from_utf8("fine"), E_FAIL, "no number"},
    };
    std::size_t previous = fitted;
    for (const Case& c : cases) {
        // Each case starts from the original arc. Using one collection for all would fit a curve
        // to an already thinned result.
        const com::Ptr<IMapPoints> points = pointstest::OwnedPoints(arc);
        EXPECT_EQ(com::failure_of([&] { LateOf(points.get()).call("ToCurve", {c.filter}); }), c.hr) << c.what;
        const std::vector<clsDPoint> after = PointsOf(points.get());
        // A refused filter must be found before the list is changed, so all 61 points have to be
        // there still.
        if (FAILED(c.hr)) {
            EXPECT_EQ(after, arc) << c.what << ": unchanged";
            continue;
        }
        EXPECT_LE(after.size(), previous) << c.what << ": a higher filter keeps no more";
        EXPECT_LT(after.size(), fitted) << c.what;
        ASSERT_GE(after.size(), 2u) << c.what;
        // Thinning may drop points in between but has to keep both ends of the arc.
        EXPECT_EQ(after.front(), arc.front()) << c.what;
        EXPECT_EQ(after.back(), arc.back()) << c.what;
        previous = after.size();
    }

    // Two points are left alone; a bad filter fails even so.
    const std::vector<clsDPoint> two{At(0, 0), At(10, 10)};
    const com::Ptr<IMapPoints> pair = pointstest::OwnedPoints(two);
    EXPECT_EQ(com::failure_of([&] { LateOf(pair.get()).call("ToCurve", {I4(1)}); }), S_OK);
    // Two points need no fitting, yet the filter is still checked, so the short list does not hide
    // a wrong argument.
    EXPECT_EQ(com::failure_of([&] { LateOf(pair.get()).call("ToCurve", {I4(3)}); }), E_FAIL);
    EXPECT_EQ(PointsOf(pair.get()), two);

    // A point repeated (at once, or after one other) leaves no curve to fit: the points stay.
    const std::vector<clsDPoint> repeats[] = {{At(0, 0), At(0, 0), At(10, 0), At(20, 5)},
                                              {At(0, 0), At(10, 0), At(0, 0), At(20, 5)}};
    for (const std::vector<clsDPoint>& given : repeats) {
        const com::Ptr<IMapPoints> points = pointstest::OwnedPoints(given);
        // The first list repeats a point directly, the second comes back to (0, 0) after one other
        // point. Both must fail without leaving a half-made curve in the list.
        EXPECT_EQ(com::failure_of([&] { LateOf(points.get()).call("ToCurve"); }), E_FAIL);
        EXPECT_EQ(PointsOf(points.get()), given);
    }
}

// A closed list keeps that state as a flag, not as a repeated first point. The fit must therefore
// add points beyond the four corners, keep the flag, begin at the same corner and not end on it.
TEST(MapPoints, ToCurveOnAClosedListStaysClosedWithoutRepeatingItsStart) {
    const com::Ptr<IMapPoints> ring = pointstest::OwnedPoints({At(0, 0), At(100, 0), At(100, 100), At(0, 100)});
    LateOf(ring.get()).put("Closed", Variant(true));
    LateOf(ring.get()).call("ToCurve");
    const std::vector<clsDPoint> after = PointsOf(ring.get());
    EXPECT_GT(after.size(), 4u);
    EXPECT_TRUE(ClosedOf(ring.get()));
    EXPECT_NE(after.back(), after.front());
    EXPECT_EQ(after.front(), At(0, 0));
}

// An enumerator hands out free copies, unlike Item, whose points write to the list. The second
// half checks that a clone starts at the position of its source and that the two then move
// independently.
TEST(MapPoints, ForEachYieldsCopiesAndClonesGoOnFromWhereTheyWere) {
    const std::vector<clsDPoint> three{At(1, 2), At(3, 4, 5), At(6, 7)};
    const com::Ptr<IMapPoints> points = pointstest::OwnedPoints(three);
    std::vector<Read> seen;
    LateOf(points.get()).for_each([&](const Variant& point) {
        seen.push_back(ReadPoint(point));
        com::Late(point).put("X", R8(99));  // a copy: the list keeps its point
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].x, 3);
    EXPECT_EQ(seen[1].z, 5);
    EXPECT_EQ(seen[2].y, 7);
    EXPECT_EQ(PointsOf(points.get()), three);

    IUnknown* unknown = nullptr;
    ASSERT_EQ(points->NewEnum(&unknown), S_OK);
    com::Ptr<IEnumVARIANT> first;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, first.put_void()), S_OK);
    // The queried interface holds its own reference, so the one that came from NewEnum can be
    // given back here.
    unknown->Release();
    Variant element;
    ULONG fetched = 0;
    ASSERT_EQ(first->Next(1, &element, &fetched), S_OK);
    EXPECT_EQ(ReadPoint(element).x, 1);
    com::Ptr<IEnumVARIANT> second;
    // One element has been taken by now, so the clone begins at the second and has exactly two
    // left, with x 3 and x 6.
    ASSERT_EQ(first->Clone(second.put()), S_OK);
    Variant both[2];
    EXPECT_EQ(second->Next(2, both, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(ReadPoint(both[0]).x, 3);
    EXPECT_EQ(ReadPoint(both[1]).x, 6);
    Variant next;
    ASSERT_EQ(first->Next(1, &next, &fetched), S_OK) << "the first did not move";
    EXPECT_EQ(ReadPoint(next).x, 3);
    // The first enumerator has taken two of three elements. Skipping five runs past the end, which
    // is reported as S_FALSE and not as an error.
    EXPECT_EQ(first->Skip(5), S_FALSE);
    EXPECT_EQ(first->Reset(), S_OK);
    Variant again;
    ASSERT_EQ(first->Next(1, &again, &fetched), S_OK);
    EXPECT_EQ(ReadPoint(again).x, 1);
}

TEST(MapPoints, ForEachOverATemporaryCollectionWalksALiveList) {
    // The script's For Each over an expression: nobody but the enumerator holds the
    // collection, which owns its list (freed memory would show under ASan).
    com::Ptr<IEnumVARIANT> walk;
    {
        IMapPoints* temporary = NewOwnedMapPoints(std::vector<clsDPoint>{At(1, 1), At(2, 2)});
        ASSERT_NE(temporary, nullptr);
        // Asks for the enumerator by its dispatch identifier, as the For Each of a script does,
        // without going through the typed interface.
        const Variant made = LateOf(temporary).invoke(com::DISPID_NEWENUM, com::INVOKE_FUNC, {}, nullptr);
        // Gives up the caller's reference before anything is enumerated. From here on the list
        // exists only as long as the enumerator keeps the collection alive.
        temporary->Release();
        ASSERT_EQ(made.vt, com::VT_UNKNOWN);
        ASSERT_EQ(made.punkVal->QueryInterface(IID_IEnumVARIANT, walk.put_void()), S_OK);
    }
    std::vector<double> xs;
    Variant element;
    ULONG fetched = 0;
    while (walk->Next(1, &element, &fetched) == S_OK) {
        xs.push_back(ReadPoint(element).x);
        // Releases the point from this round before the variable is handed over again as an
        // output.
        element.clear();
    }
    EXPECT_EQ(xs, (std::vector<double>{1, 2}));
}

// ---- A collection over a drawn object's geometry ----

struct Heard {
    int count = 0;
    // Counts any notification whatever its code, since the test below expects none at all.
    static void Count(std::int32_t, void*, void*, void* context, bool*) { ++static_cast<Heard*>(context)->count; }
};

// The collection reaches the geometry of a drawn object without owning the object. Edits go
// straight into the geometry without a notification, and after the object is destroyed the members
// fail instead of reading freed memory.
TEST(MapPoints, OverAFeatureChangesItsPointsQuietlyUntilItIsGone) {
    auto* feature = new clsDrawnObject;
    ASSERT_EQ(feature->GetGeometry()->Create(2, std::vector<clsDPoint>{At(0, 0), At(10, 0)}.data()), PL_DONE);
    Heard heard;
    feature->AddHandler(&heard, &Heard::Count);
    const com::Ptr<IMapPoints> points = com::Ptr<IMapPoints>::adopt(NewMapPointsOfFeature(feature));
    ASSERT_TRUE(points);
    // A null feature gives a null pointer, whereas NewMapPoints with a null holder gives a
    // collection whose members fail.
    EXPECT_EQ(NewMapPointsOfFeature(nullptr), nullptr);
    const com::Late late = LateOf(points.get());

    late.call("AppendPoint", {R8(10), R8(10), R8(1e308)});
    late.put("Closed", Variant(true));
    // The list was (0, 0), (10, 0), (10, 10). Removing the first entry moves the others down, so
    // Item 1 is then (10, 10), and the put of Y makes it (10, 12).
    late.call("Remove", {I4(0)});
    const com::Late kept(late.call("Item", {I4(1)}));
    kept.put("Y", R8(12));
    EXPECT_EQ(pointstest::PointsOf(*feature->GetGeometry()), (std::vector<clsDPoint>{At(10, 0), At(10, 12)}));
    // This differs from a point bound to a feature's vertex, where Set tells the feature's
    // handlers that a point moved.
    EXPECT_EQ(heard.count, 0) << "no notification";
    clsPointListHolder* behind = nullptr;
    ASSERT_TRUE(GetPointListOfMapPoints(points.get(), &behind));
    EXPECT_EQ(behind, feature->GetGeometry());

    // An enumerator made now, and the feature destroyed under both.
    IUnknown* unknown = nullptr;
    ASSERT_EQ(points->NewEnum(&unknown), S_OK);
    com::Ptr<IEnumVARIANT> walk;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, walk.put_void()), S_OK);
    unknown->Release();
    // The handler and the scripted prompt are both dealt with before the delete, since the object
    // cannot be used afterwards and the prompt appears while it is being destroyed.
    feature->RemoveHandler(&heard);
    platform::testing::scriptedPrompter().expect(1, "ref'd on destruction");
    delete feature;

    EXPECT_EQ(com::failure_of([&] { late.get("Count"); }), E_INVALID_OBJECT);
    EXPECT_EQ(com::failure_of([&] { late.call("AppendPoint", {R8(1), R8(2), R8(3)}); }), E_INVALID_OBJECT);
    // A point the script kept reads nothing of the freed geometry.
    EXPECT_EQ(com::failure_of([&] { kept.get("Y"); }), E_FAIL);
    EXPECT_EQ(com::failure_of([&] { kept.put("X", R8(1)); }), E_FAIL);
    // The collection is still recognised as the engine's own, so the function answers true, but
    // the holder it gives is now null and no longer the freed geometry.
    ASSERT_TRUE(GetPointListOfMapPoints(points.get(), &behind));
    EXPECT_EQ(behind, nullptr);
    Variant element;
    // Starts at 7, so reading 0 afterwards proves that Next wrote the count even though it had
    // nothing to give.
    ULONG fetched = 7;
    // For the enumerator a vanished feature is simply the end of the list, so a running loop
    // finishes normally, while Count and the other members report an error.
    EXPECT_EQ(walk->Next(1, &element, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST(MapPoints, OverAFeatureFollowsItsReplacementAndDropsADetachedOne) {
    // Both objects are declared before the collection, so they are destroyed after it and are not
    // referenced at their end.
    clsDrawnObject arc, polyline;
    ASSERT_EQ(arc.GetGeometry()->Create(1, std::vector<clsDPoint>{At(1, 1)}.data()), PL_DONE);
    ASSERT_EQ(polyline.GetGeometry()->Create(3, std::vector<clsDPoint>{At(1, 1), At(2, 2), At(3, 3)}.data()), PL_DONE);
    const com::Ptr<IMapPoints> points = com::Ptr<IMapPoints>::adopt(NewMapPointsOfFeature(&arc));
    ASSERT_TRUE(points);
    EXPECT_EQ(LateCount(points.get()), 1);

    clsObjectReplacement replacement{&arc, &polyline};
    // The notification carries the old object and its successor. The same collection must then
    // show three points instead of one, without the client fetching it again.
    arc.Notify(NOTIFY_WRAPPER_REATTACH, &replacement);
    EXPECT_EQ(LateCount(points.get()), 3) << "the successor's points";

    // The polyline still exists at this point. Being told of its removal is enough for the
    // collection to let go of it and answer as an invalid object.
    polyline.NotifyRemoved();
    EXPECT_EQ(com::failure_of([&] { LateOf(points.get()).get("Count"); }), E_INVALID_OBJECT);
}

// ---- Kept past the document ----

namespace {

// The points of the hosted control's first line, kept while the document lives, loses the
// line and goes: every member on a collection of its own, each reaching the line through its
// wrapper. Once the line is gone (destroyed, or with its document) every member answers
// "Invalid object".
class KeptPoints : public collectionstest::KeptObjectsTest {};

TEST_P(KeptPoints, TheFirstLinesPoints) {
    // Checks first that the property really answers an object, so a failure here is not mistaken
    // for one of the members tried below.
    ASSERT_EQ(com::Late(FaceOfLine(0)).get("PointsList").vt, com::VT_DISPATCH);
    // The lambda fetches a collection anew on each call, so every member can be tried on one of
    // its own. The named values are the arguments for members that take an index or coordinates.
    TryEveryMember(IID_IMapPoints, [&] { return com::Late(FaceOfLine(0)).get("PointsList"); },
                   {{"Index", Variant(std::int32_t{0})}, {"X", Variant(20.0)}, {"Y", Variant(10.0)}},
                   {.otherwise = {}, .withTheFeature = true});
}

// Runs the test once for each kept state and names each run after its state, so a failure shows
// which way of losing the line it belongs to.
INSTANTIATE_TEST_SUITE_P(States, KeptPoints, ::testing::ValuesIn(collectionstest::kKeptStates),
                         collectionstest::KeptStateName);

}  // namespace
}  // namespace oapointstest
