/*
 * Exercises a stack of taps, where index 0 is the newest, and checks what its handlers are told on
 * the way. A handler turns each notice into one line of text in a log, so a test can compare a
 * whole sequence of notices in one expectation. Two helpers read the same stack by separate paths,
 * the point list from GetLine and the output of CopyTapsToPoints, both oldest first, so a
 * disagreement between them shows up. Further tests cover the bounds, the refresh rectangle and
 * the property kept for each property set, one of them with a document made current in the
 * application.
 */
#include "core/document/TAPSTACK.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/taps_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {


// Registered under its own address, which comes back as the context and is also what RemoveHandler
// takes. The tests declare the log after the stack, so it is destroyed first; removing it
// beforehand keeps the stack from holding a dangling context.
struct TapLog {
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<TapLog*>(context);
        self->lines.push_back(taps_testing::DescribeTapNotice(code, parameter));
    }
    std::vector<std::string> lines;
};

using Log = std::vector<std::string>;

// One size serves as both width and height of the hit rectangle, so Tap(4, 3, 2) covers x 3 to 5
// and y 2 to 4.
clsTap Tap(double x, double y, double size = 2) { return clsTap(clsDPoint(x, y), size, size); }

// The x of the line's points, oldest first, and of CopyTapsToPoints over every tap.
std::vector<double> LineXs(const clsTapStack& stack) {
    std::vector<double> xs;
    const clsPointList* line = stack.GetLine();
    clsDPoint p;
    // GetPoint's result is the loop's bound: reading stops at the first index that does not give
    // PL_DONE, and a null line gives an empty vector.
    for (std::int32_t i = 0; line && line->GetPoint(i, &p) == PL_DONE; ++i) xs.push_back(p.x);
    return xs;
}
std::vector<double> TappedXs(const clsTapStack& stack) {
    // The buffer needs room for every tap beforehand, since CopyTapsToPoints is handed nothing but
    // a bare pointer.
    std::vector<clsDPoint> points(static_cast<std::size_t>(stack.GetCount()));
    CopyTapsToPoints(stack, stack.GetCount(), points.data());
    std::vector<double> xs;
    for (const clsDPoint& p : points) xs.push_back(p.x);
    return xs;
}

}  // namespace

TEST(Tap, HitRectangleIsCentredOnThePoint) {
    const clsTap tap(clsDPoint(10, 20, 5), 4, 6);
    // Half the width and height go to each side: 10 - 2 = 8 and 20 - 3 = 17. The z of the point is
    // carried over to the origin.
    const Rectangle r = tap.GetHitRectangle();
    EXPECT_EQ(r.MinX(), 8);
    EXPECT_EQ(r.MinY(), 17);
    EXPECT_EQ(r.Width(), 4);
    EXPECT_EQ(r.Height(), 6);
    EXPECT_EQ(r.Origin().z, 5);
    const clsTap empty;
    EXPECT_EQ(empty.GetPoint().z, UNASSIGNED_DOUBLE);
    EXPECT_EQ(empty.GetPoint().precision, 3);
    EXPECT_TRUE(empty.GetHitRectangle().IsEmpty());
}

TEST(TapStack, IndexZeroIsTheLatestAndChangesAreAnnounced) {
    clsTapStack stack;
    TapLog log;
    stack.AddHandler(&log, &TapLog::Callback);
    for (double x : {1.0, 2.0, 3.0}) EXPECT_EQ(stack.Push(Tap(x, 0)), 0);
    EXPECT_EQ(stack.GetCount(), 3);
    // Starts at a place no pushed tap has, so a GetAt that reported success without filling it
    // would show.
    clsTap tap = Tap(99, 99);
    EXPECT_EQ(stack.GetAt(0, &tap), 0);
    EXPECT_EQ(tap.GetPoint().x, 3);
    EXPECT_EQ(stack.GetAt(2, &tap), 0);
    EXPECT_EQ(tap.GetPoint().x, 1);
    EXPECT_EQ(stack.GetAt(3, &tap), LIST_NOT_FOUND);
    EXPECT_EQ(tap.GetPoint().x, 1);  // untouched
    EXPECT_EQ(stack.GetAt(-1, &tap), LIST_NOT_FOUND);

    clsDPoint ordered[2];
    // Asks for fewer taps than there are: the two newest, 2 and 3, are picked and then written
    // oldest first.
    CopyTapsToPoints(stack, 2, ordered);
    EXPECT_EQ(ordered[0].x, 2);  // oldest of the two first
    EXPECT_EQ(ordered[1].x, 3);

    // Three taps of size 2 at x 1, 2 and 3 span x 0 to 4 and y -1 to 1, which the log shows as
    // origin and size: 0 -1 4 2.
    stack.Refresh();
    EXPECT_EQ(stack.Pop(&tap), 0);
    EXPECT_EQ(tap.GetPoint().x, 3);
    EXPECT_EQ(stack.Clear(5), 0);
    // Popping the empty stack still tells, with empty points and no change in the count.
    EXPECT_EQ(stack.Pop(&tap), LIST_NOT_FOUND);
    EXPECT_EQ(tap.GetPoint().x, 3);
    // A push tells the count before the tap, a removal tells the tap before the count. The second
    // point is the tap beneath, or the tap's own where there is none beneath, as in (1,0) (1,0).
    EXPECT_EQ(log.lines, (Log{"count 0->1", "added (1,0) ()", "count 1->2", "added (1,0) ()", "count 2->3",
                              "added (2,0) ()", "refresh 0 -1 4 2", "removed (3,0) (2,0)", "count 3->2",
                              "removed (2,0) (1,0)", "removed (1,0) (1,0)", "count 2->0", "removed () ()",
                              "count 0->0"}));
    stack.RemoveHandler(&log);
}

TEST(TapStack, ClearTakesOffAtMostTheCountAndTellsTheCountOnce) {
    struct Case {
        std::int32_t n;
        Log log;
        std::int32_t left;
    };
    // A negative count takes nothing, just as zero does, and both still tell 3->3. The largest
    // 32-bit count stops at the three taps held.
    const Case cases[] = {
        {-1, {"count 3->3"}, 3},
        {0, {"count 3->3"}, 3},
        {2, {"removed (3,0) (2,0)", "removed (2,0) (1,0)", "count 3->1"}, 1},
        {0x7fffffff, {"removed (3,0) (2,0)", "removed (2,0) (1,0)", "removed (1,0) (1,0)", "count 3->0"}, 0},
    };
    for (const Case& c : cases) {
        clsTapStack stack;
        for (double x : {1.0, 2.0, 3.0}) stack.Push(Tap(x, 0));
        TapLog log;
        // Attached after the pushes, so the log holds the notices of Clear alone.
        stack.AddHandler(&log, &TapLog::Callback);
        EXPECT_EQ(stack.Clear(c.n), 0) << c.n;
        EXPECT_EQ(log.lines, c.log) << c.n;
        EXPECT_EQ(stack.GetCount(), c.left) << c.n;
        stack.RemoveHandler(&log);
    }
    clsTapStack empty;
    TapLog log;
    empty.AddHandler(&log, &TapLog::Callback);
    empty.Clear(3);
    EXPECT_EQ(log.lines, Log{"count 0->0"});
    empty.RemoveHandler(&log);
}

TEST(TapStack, TheLineKeepsInStepWithTheTaps) {
    clsTapStack stack;
    clsTap out;
    // Whole millimetres: the line keeps its points at their precision.
    const auto push = [&](double x) { stack.Push(Tap(x * 1000, 0)); };
    // Each step starts from what the one before left. After Reverse the newest tap is 1, so
    // Clear(1) turns {3, 2, 1} into {3, 2} and the next push lands behind 2.
    const std::vector<std::pair<std::function<void()>, std::vector<double>>> steps = {
        {[&] { push(1); }, {1}},
        {[&] { push(2); }, {1, 2}},
        {[&] { push(2); }, {1, 2, 2}},  // a repeated place is a tap of its own
        {[&] { stack.Pop(&out); }, {1, 2}},
        {[&] { push(3); }, {1, 2, 3}},
        {[&] { stack.Reverse(); }, {3, 2, 1}},
        {[&] { stack.Clear(1); }, {3, 2}},
        {[&] { push(4); }, {3, 2, 4}},
        {[&] { stack.Clear(9); }, {}},
        {[&] { stack.Pop(&out); }, {}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].first();
        std::vector<double> expected;
        for (double x : steps[i].second) expected.push_back(x * 1000);
        EXPECT_EQ(LineXs(stack), expected) << "step " << i;
        EXPECT_EQ(TappedXs(stack), expected) << "step " << i;
    }
}

TEST(TapStack, ReverseTellsNothingAndCopyTapsToPointsFollowsIt) {
    clsTapStack stack;
    for (double x : {1.0, 2.0, 3.0}) stack.Push(Tap(x, 0));
    TapLog log;
    stack.AddHandler(&log, &TapLog::Callback);
    EXPECT_EQ(stack.Reverse(), 0);
    // A handler hears nothing of the new order, so one that remembers the top from notices is out
    // of date here: GetAt(0) now gives 1 instead of 3.
    EXPECT_TRUE(log.lines.empty());
    clsTap top;
    stack.GetAt(0, &top);
    EXPECT_EQ(top.GetPoint().x, 1);
    EXPECT_EQ(TappedXs(stack), (std::vector<double>{3, 2, 1}));
    clsDPoint two[2];
    CopyTapsToPoints(stack, 2, two);
    EXPECT_EQ(two[0].x, 2);
    EXPECT_EQ(two[1].x, 1);
    stack.RemoveHandler(&log);
}

TEST(TapStack, BoundsPointsAndReverse) {
    clsTapStack stack;
    // Starts away from the origin, so a MinX of 0 shows that an empty stack overwrites the
    // rectangle.
    Rectangle bounds(5, 5, 5, 5);
    stack.GetBounds(&bounds);
    EXPECT_TRUE(bounds.IsEmpty());
    EXPECT_EQ(bounds.MinX(), 0);
    std::unique_ptr<clsDPoint[]> points;
    EXPECT_EQ(stack.GetPoints(&points), 0);
    // A count of 0 goes with a null array, so the count has to be looked at before indexing.
    EXPECT_EQ(points, nullptr);

    stack.Push(Tap(1, 7));
    stack.Push(Tap(-3, 2));
    stack.Push(Tap(4, 4));
    stack.GetBounds(&bounds);
    // The bounds go round the points, not their hit rectangles: x -3 to 4 is 7 wide and y 2 to 7
    // is 5 high, although each tap has size 2.
    EXPECT_EQ(bounds.MinX(), -3);
    EXPECT_EQ(bounds.MinY(), 2);
    EXPECT_EQ(bounds.Width(), 7);
    EXPECT_EQ(bounds.Height(), 5);
    ASSERT_EQ(stack.GetPoints(&points), 3);
    // GetPoints gives the newest first, the other way round from CopyTapsToPoints.
    EXPECT_EQ(points[0].x, 4);
    EXPECT_EQ(points[2].x, 1);

    EXPECT_EQ(stack.Reverse(), 0);
    clsTap top;
    stack.GetAt(0, &top);
    EXPECT_EQ(top.GetPoint().x, 1);
    stack.Clear(1);
    EXPECT_EQ(stack.GetCount(), 2);
}

// A tap at the origin with no hit size is not the empty rectangle: it still counts.
TEST(TapStack, BoundsAndRedrawTakeInATapAtTheOrigin) {
    clsTapStack stack;
    stack.Push(Tap(4, 3, 2));
    stack.Push(Tap(0, 0, 0));
    Rectangle bounds;
    stack.GetBounds(&bounds);
    EXPECT_EQ(bounds.MinX(), 0);
    EXPECT_EQ(bounds.MinY(), 0);
    EXPECT_EQ(bounds.Width(), 4);
    EXPECT_EQ(bounds.Height(), 3);

    TapLog log;
    stack.AddHandler(&log, &TapLog::Callback);
    // Unlike GetBounds, the refresh takes in the hit rectangles: the tap at (4, 3) reaches to 5
    // and 4.
    stack.Refresh();
    EXPECT_EQ(log.lines, Log{"refresh 0 0 5 4"});
    stack.RemoveHandler(&log);
}

TEST(TapStack, DefaultPropertyAndOnePropertyPerSet) {
    const clsProperty& fallback = GetDefaultTapStackProperty();
    EXPECT_EQ(fallback.GetColor(), 0u);
    EXPECT_EQ(fallback.GetLineThickness(), 0);
    EXPECT_EQ(fallback.GetLineStyleOnly(), 15);
    EXPECT_EQ(fallback.GetFillStyle(), PROPERTY_NO_FILL);
    EXPECT_TRUE(fallback.IsVisible());
    EXPECT_EQ(fallback.GetNodeBitmap(), 1);
    EXPECT_EQ(fallback.GetNearNodeBitmap(), 1);
    EXPECT_EQ(fallback.GetFarNodeBitmap(), 0);
    EXPECT_TRUE(fallback.IsSelectable());
    EXPECT_TRUE(fallback.IsHitable());
    EXPECT_FALSE(fallback.IsLocked());
    EXPECT_FALSE(fallback.IsSnapRequired());
    EXPECT_FALSE(fallback.IsReference());

    clsTapStack stack;
    EXPECT_EQ(stack.GetProperties().GetCount(), 0);  // until the property sets are loaded
    // Compares addresses: without an entry for the set, the shared default itself comes back.
    EXPECT_EQ(&stack.GetDrawingProperty(2), &fallback);

    clsPropertyList sets;
    const std::int32_t ids[] = {2, 5};
    sets.SetSize(2, ids);
    clsProperty red;
    red.SetColor(0x0000FF);
    sets.Set(2, &red);
    stack.SetProperties(sets);
    ASSERT_NE(stack.GetProperty(2), nullptr);
    ASSERT_NE(stack.GetProperty(5), nullptr);  // a Null entry of the list gets one too
    // Only the ids are taken from the list: its entry for set 2 was red, yet the stack's property
    // starts with the default colour.
    EXPECT_EQ(stack.GetProperty(2)->GetColor(), 0u);
    EXPECT_EQ(stack.GetProperty(5)->GetNodeBitmap(), 1);
    EXPECT_EQ(stack.GetProperty(7), nullptr);

    EXPECT_NE(stack.SetProperty(5, red), nullptr);
    EXPECT_EQ(stack.GetDrawingProperty(5).GetColor(), 0x0000FFu);
    EXPECT_EQ(stack.SetProperty(7, red), nullptr);  // no entry, nothing stored
    EXPECT_EQ(&stack.GetDrawingProperty(7), &fallback);

    // The document's list is rebuilt with another number of sets: no report, all defaults.
    const std::size_t boxes = scriptedPrompter().boxes().size();
    const std::int32_t more[] = {2, 5, 9};
    clsPropertyList rebuilt;
    rebuilt.SetSize(3, more);
    stack.SetProperties(rebuilt);
    EXPECT_EQ(scriptedPrompter().boxes().size(), boxes);
    EXPECT_EQ(stack.GetProperties().GetCount(), 3);
    // Set 5 was red before and is in the new list too, yet its stored property is dropped with the
    // old list.
    EXPECT_EQ(stack.GetDrawingProperty(5).GetColor(), 0u);
    EXPECT_NE(stack.GetProperty(9), nullptr);
}

TEST(TapStack, DrawingPropertyFollowsAReference) {
    ASSERT_NE(GetCoreApp(), nullptr);
    clsCoreDoc doc;
    // The document is local, so the previous one has to be current again before this one goes out
    // of scope.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(&doc);
    clsProperty locked;
    locked.SetLocked(true);
    doc.GetReferenceProperties()->Set(20, &locked);

    clsTapStack stack;
    clsPropertyList sets;
    const std::int32_t ids[] = {2};
    sets.SetSize(1, ids);
    stack.SetProperties(sets);
    // The stored property refers to entry 20. GetProperty gives that reference as it was stored,
    // GetDrawingProperty the locked property it leads to.
    stack.SetProperty(2, clsProperty(20));
    EXPECT_TRUE(stack.GetProperty(2)->IsReference());
    EXPECT_FALSE(stack.GetDrawingProperty(2).IsReference());
    EXPECT_TRUE(stack.GetDrawingProperty(2).IsLocked());
    GetCoreApp()->SetDoc(previous);
}
