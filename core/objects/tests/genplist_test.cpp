/*
 * Drives clsGenericPointList, a point list that keeps its points in one growable array, through
 * edits, queries, copies, failed allocations and its change into other kinds of list. Most tests
 * build a free-standing list with Generic or on the stack. The later ones put the list into a
 * clsPointListHolder, where an edit or Compact can exchange it for another kind, so they fetch it
 * from the holder again after each change. A message box that a call raises is scripted on the
 * prompter before that call. P takes x and y in units of 1000, while its third argument, the
 * height, is taken as it is.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/objects/BIGPLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

using GenericPointList = PointListTest;

// Answers every request with null, so that the paths for a failed allocation run.
clsDPoint* FailingAlloc(std::int32_t) { return nullptr; }

}  // namespace

// Capacity is the count rounded up to a multiple of 25: 25 points fill one step exactly, the 26th
// makes it 50, and dropping back to 25 points makes it 25 again.
TEST_F(GenericPointList, ArrayGrowsAndShrinksInStepsOf25) {
    clsGenericPointList list;
    EXPECT_EQ(list.GetCapacity(), 0);
    for (int i = 0; i < 25; ++i) list.AddPoint(P(i, 0));
    EXPECT_EQ(list.GetCapacity(), 25);
    const clsDPoint* before = list.GetPointArray();
    list.AddPoint(P(25, 0));
    EXPECT_EQ(list.GetCapacity(), 50);
    // A change of capacity moves the points to another array, so a pointer taken from
    // GetPointArray earlier must not be used after it.
    EXPECT_NE(list.GetPointArray(), before);
    list.RemovePoint(25);
    EXPECT_EQ(list.GetCapacity(), 25);
    list.RemovePoint(0);  // within the same step: in place
    EXPECT_EQ(list.GetCapacity(), 25);
    EXPECT_EQ(list.GetCount(), 24);
    clsDPoint first;
    // P(0, 0) has gone, so P(1, 0) has moved down to index 0.
    list.GetPoint(0, &first);
    EXPECT_EQ(first.x, 1000);
    // Emptying gives up the array altogether instead of keeping one step of 25.
    list.RemoveAll();
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_EQ(list.GetPointArray(), nullptr);
}

// Indexes are normally wrapped modulo the count, which would divide by zero here, so an empty list
// has to answer before any wrapping.
TEST_F(GenericPointList, EmptyListAnswersWithoutReducingIndexes) {
    clsGenericPointList list;
    ExpectBounds(list.GetBounds(), 0, 0, 0, 0);
    ExpectBounds(list.GetRangeBounds(3, 1), 0, 0, 0, 0);
    EXPECT_EQ(list.GetLength(), 0.0);
    EXPECT_EQ(list.GetLengthBetween(2, 5), 0.0);
    EXPECT_FALSE(list.Is3D());
    // An open list refuses Rotate with 1 as well, so the list is closed first to show that being
    // empty is reason enough.
    list.SetClosed(true);
    EXPECT_EQ(list.Rotate(1), 1);
    clsDPoint p;
    EXPECT_EQ(list.GetFirstPoint(&p), -3);
    EXPECT_EQ(list.GetLastPoint(&p), -3);
    clsPointIterator it = list.GetIterator();
    // The cap of five steps lets the test fail instead of looping for ever should the iterator
    // never report its end.
    int steps = 0;
    while (it.Next(&p) != PL_END && steps < 5) ++steps;
    EXPECT_LT(steps, 5);
    const clsDPoint one = P(5, 5);
    // Index 0 equals the count here, and inserting at the count is allowed.
    EXPECT_EQ(list.InsertPoints(0, &one, 1, 1), 0);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(GenericPointList, PointsAreRoundedAndBoundsFollowThem) {
    clsGenericPointList list;
    // The first point inserted into an empty list starts the bounds afresh.
    const clsDPoint two[] = {P(10, 10), P(20, 30)};
    list.InsertPoints(0, two, 2, 1);
    // Had the empty list's zero bounds been united with the new points, the corner would be 0, 0
    // and not 10000, 10000.
    ExpectBounds(list.GetBounds(), 10000, 10000, 10000, 20000);
    EXPECT_FALSE(list.Is3D());

    // Ordinates go to the nearest 1000, with halves away from zero: 1499 becomes 1000 and -2500
    // becomes -3000.
    list.AddPoint(clsDPoint(1499.0, -2500.0, 7400.0));
    clsDPoint p;
    list.GetLastPoint(&p);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, -3000);
    EXPECT_TRUE(list.Is3D());
    // x now runs from 1000 to 20000 and y from -3000 to 30000, giving 19000 by 33000.
    ExpectBounds(list.GetBounds(), 1000, -3000, 19000, 33000);

    // Null ordinates take no part in the bounds.
    list.SetPoint(2, clsDPoint(UNASSIGNED_DOUBLE, 50000.0));
    // Only the null x is left out; the y of 50000 still counts, so the height is 50000 - 10000 =
    // 40000. The replaced point's 1000 and -3000 are gone, so the bounds have shrunk as well as
    // grown.
    ExpectBounds(list.GetBounds(), 10000, 10000, 10000, 40000);
}

TEST_F(GenericPointList, RangeBoundsWrapPastTheEnd) {
    // Eight points on a line, x = 0..7 mm, y = x squared.
    std::vector<clsDPoint> pts;
    for (int i = 0; i < 8; ++i) pts.push_back(P(i, i * i));
    auto list = Generic(pts);
    struct Case { int from, to; double x, y, w, h; };
    // Both ends of a range belong to it. With eight points 9..11 becomes 1..3, and so does -7..3.
    // A range that wraps takes in points 7 and 0, the two extremes, and so gives the whole bounds.
    // Equal ends also mean the whole list, not a single point.
    const Case cases[] = {
        {1, 3, 1000, 1000, 2000, 8000},
        {5, 2, 0, 0, 7000, 49000},      // 5, 6, 7, 0, 1, 2
        {7, 0, 0, 0, 7000, 49000},
        {3, 3, 0, 0, 7000, 49000},      // the whole bounds
        {9, 11, 1000, 1000, 2000, 8000},  // modulo n
        {-7, 3, 1000, 1000, 2000, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
        ExpectBounds(list->GetRangeBounds(c.from, c.to), c.x, c.y, c.w, c.h);
    }
}

TEST_F(GenericPointList, LengthIncludesTheClosingSegmentOnlyWhenClosed) {
    auto list = Generic({P(0, 0), P(10, 0), P(10, 10), P(0, 10)});
    // Three sides of 10000 each; the fourth, from the last point back to the first, counts once
    // the list is closed.
    EXPECT_DOUBLE_EQ(list->GetLength(), 30000);
    list->SetClosed(true);
    EXPECT_DOUBLE_EQ(list->GetLength(), 40000);
    EXPECT_DOUBLE_EQ(list->GetLengthBetween(3, 1), 20000);  // 3 -> 0 -> 1
    EXPECT_DOUBLE_EQ(list->GetLengthBetween(1, 2), 10000);
}

TEST_F(GenericPointList, RotateMovesPointsForwardAroundAClosedRing) {
    // A positive k moves each point k places on, so the last k points come to the front. k is
    // reduced modulo the count: 6 on four points acts as 2, and 4 changes nothing.
    struct Case { int k; std::vector<clsDPoint> expected; int result; };
    const Case cases[] = {
        {1, {D, A, B, C}, 0},
        {-1, {B, C, D, A}, 0},
        {6, {C, D, A, B}, 0},
        {4, {A, B, C, D}, 0},
    };
    for (const Case& c : cases) {
        auto list = Generic({A, B, C, D});
        list->SetClosed(true);
        const Rectangle before = list->GetBounds();
        EXPECT_EQ(list->Rotate(c.k), c.result);
        EXPECT_TRUE(SamePoints(list.get(), c.expected)) << "k = " << c.k;
        ExpectBounds(list->GetBounds(), before.MinX(), before.MinY(), before.Width(), before.Height());
    }
    // An open list has no joined ends to rotate across, so the call returns 1 and leaves the order
    // alone.
    auto open = Generic({A, B, C, D});
    EXPECT_EQ(open->Rotate(1), 1);
    EXPECT_TRUE(SamePoints(open.get(), {A, B, C, D}));
}

TEST_F(GenericPointList, AddPointsSkipsRepeatsOnlyWhenAsked) {
    auto list = Generic({B, A});
    const clsDPoint more[] = {A, A, B, B, A};
    EXPECT_EQ(list->AddPoints(5, more, true), 0);
    // Each point is compared with the last one in the list, across the join too: both leading A's
    // match the A already there, then one B and one A are taken.
    EXPECT_TRUE(SamePoints(list.get(), {B, A, B, A}));
    EXPECT_EQ(list->AddPoints(5, more, false), 0);
    EXPECT_EQ(list->GetCount(), 9);
    // Into an empty list the first point is always taken.
    clsGenericPointList empty;
    // The origin is used because it would match a zeroed "last point", and the first one would
    // then be wrongly skipped.
    const clsDPoint origin[] = {P(0, 0), P(0, 0)};
    empty.AddPoints(2, origin, true);
    EXPECT_EQ(empty.GetCount(), 1);
}

TEST_F(GenericPointList, InsertPointsWalksTheArrayByItsStride) {
    const clsDPoint arr[] = {P(1, 0), P(2, 0), P(3, 0), P(4, 0)};
    // The pointer passed is the start of the array whatever the sign of the stride. With stride -1
    // and count 3 the reading begins at arr[2] and ends at arr[0]; stride 2 takes arr[0] and
    // arr[2]; stride 0 repeats arr[0].
    struct Case { int index, count, stride; std::vector<clsDPoint> expected; };
    const Case cases[] = {
        {0, 3, -1, {P(3, 0), P(2, 0), P(1, 0), A, B}},
        {1, 2, 2, {A, P(1, 0), P(3, 0), B}},
        {2, 2, 1, {A, B, P(1, 0), P(2, 0)}},
        {1, 2, 0, {A, P(1, 0), P(1, 0), B}},
    };
    for (const Case& c : cases) {
        auto list = Generic({A, B});
        EXPECT_EQ(list->InsertPoints(c.index, arr, c.count, c.stride), 0);
        EXPECT_TRUE(SamePoints(list.get(), c.expected)) << c.index << " " << c.stride;
    }
}

TEST_F(GenericPointList, InsertOutOfRangeIsReportedAndRefused) {
    auto& prompter = scriptedPrompter();
    // Three points allow the indexes 0 to 3, where 3 appends, so 4 is the first one too large.
    for (int index : {-1, 4, 5, INT32_MIN}) {
        auto list = Generic({A, B, C});
        prompter.expect(ui::IDOK, "InsertPoints at index out of range");
        EXPECT_EQ(list->InsertPoints(index, &D, 1, 1), -3) << index;
        EXPECT_TRUE(SamePoints(list.get(), {A, B, C}));
    }
    // One box for each of the four refused indexes.
    EXPECT_EQ(prompter.boxes().size(), 4u);
}

TEST_F(GenericPointList, ResultCodesOfIndexedOperations) {
    auto list = Generic({A, B, C});
    clsDPoint p;
    int index = -1;
    EXPECT_EQ(list->GetPoint(3, &p), -3);
    EXPECT_EQ(list->GetPoint(-1, &p), -3);
    EXPECT_EQ(list->ReplacePoint(D, 3), -3);
    EXPECT_EQ(list->SetPoint(-1, D), -3);
    EXPECT_EQ(list->RemovePoint(3), -3);
    EXPECT_EQ(list->SwapPoints(0, 3), -3);
    EXPECT_EQ(list->RemovePointEqualTo(D), -3);
    // RemovePoints takes its first and last index, both included. A reversed range or one reaching
    // outside the list gives -1, where a bad single index gives -3, and nothing is removed, not
    // even the part that lies inside.
    EXPECT_EQ(list->RemovePoints(2, 1), -1);
    EXPECT_EQ(list->RemovePoints(-1, 1), -1);
    EXPECT_EQ(list->RemovePoints(1, 3), -1);
    EXPECT_EQ(list->FindPoint(P(50, 50), &index, POINT_INDEX_START), -3);
    EXPECT_TRUE(SamePoints(list.get(), {A, B, C}));

    // SetPoint at n appends; ReplacePoint only overwrites.
    EXPECT_EQ(list->SetPoint(3, D), 0);
    EXPECT_TRUE(SamePoints(list.get(), {A, B, C, D}));
    EXPECT_EQ(list->ReplacePoint(A, 2), 0);
    EXPECT_EQ(list->FindPoint(A, &index, POINT_INDEX_START), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list->FindPoint(A, &index, 1), 0);
    EXPECT_EQ(index, 2);
    // The search runs towards the end only and does not wrap round to the A at index 0.
    EXPECT_EQ(list->FindPoint(A, &index, 3), -3);
    EXPECT_EQ(list->CountOccurrences(A), 2);

    EXPECT_EQ(list->SwapPoints(0, 3), 0);
    EXPECT_TRUE(SamePoints(list.get(), {D, B, A, A}));
    // The swap has put the two A's side by side, which gives RemoveRepeats a neighbouring pair to
    // reduce to one.
    EXPECT_EQ(list->RemoveRepeats(), 0);
    EXPECT_TRUE(SamePoints(list.get(), {D, B, A}));
    EXPECT_EQ(list->Reverse(), 0);
    EXPECT_TRUE(SamePoints(list.get(), {A, B, D}));
    EXPECT_EQ(list->RemovePointEqualTo(B), 0);
    // Indexes 0 and 1 are the two points left, so this empties the list and its bounds return to
    // zero.
    EXPECT_EQ(list->RemovePoints(0, 1), 0);
    EXPECT_EQ(list->GetCount(), 0);
    ExpectBounds(list->GetBounds(), 0, 0, 0, 0);
}

TEST_F(GenericPointList, GetPointsCopiesWhatLiesInRange) {
    auto list = Generic({A, B, C});
    clsDPoint out[4];
    // The count is cut off at the end of the list, so start 2 with count 5 copies one point. A
    // start outside the list copies nothing: -1 with count 2 does not fall back to index 0.
    struct Case { int start, count, copied; };
    for (const Case& c : {Case{0, 4, 3}, Case{1, 1, 1}, Case{2, 5, 1}, Case{3, 1, 0}, Case{-1, 2, 0}})
        EXPECT_EQ(list->GetPoints(out, c.start, c.count), c.copied) << c.start << " " << c.count;
    list->GetPoints(out, 1, 2);
    EXPECT_EQ(out[0], B);
    EXPECT_EQ(out[1], C);
}

TEST_F(GenericPointList, IteratorRunsEitherWayAndEndsWithMinus4) {
    std::vector<clsDPoint> pts;
    for (int i = 0; i < 5; ++i) pts.push_back(P(i, 0));
    auto list = Generic(pts);
    // A range whose start is above its end is walked backwards, 3, 2, 1. GetRangeBounds reads such
    // a range differently, as one that wraps past the end.
    clsPointIterator it = list->GetRangeIterator(3, 1);
    clsDPoint p;
    for (int expected : {3, 2, 1}) {
        ASSERT_EQ(it.Next(&p), 0);
        EXPECT_EQ(p.x, expected * 1000);
    }
    EXPECT_EQ(it.Next(&p), -4);
    // The end is lasting: further calls keep returning -4 until Reset goes back to the start of
    // the range, index 3.
    EXPECT_EQ(it.Next(&p), -4);
    it.Reset();
    ASSERT_EQ(it.Next(&p), 0);
    EXPECT_EQ(p.x, 3000);
    EXPECT_TRUE(SamePoints(list.get(), pts));
}

TEST_F(GenericPointList, MoveToShiftsToTheNewOriginAndKeepsHeights) {
    auto list = Generic({P(10, 20, 5000), P(30, 40, 6000)});
    // The lower corner of the bounds, (10, 20), goes to (100, 100), so each point shifts by (90,
    // 80): (30, 40) becomes (120, 120).
    EXPECT_EQ(list->MoveTo(P(100, 100)), 0);
    ExpectBounds(list->GetBounds(), 100000, 100000, 20000, 20000);
    clsDPoint p;
    list->GetPoint(1, &p);
    EXPECT_EQ(p.x, 120000);
    EXPECT_EQ(p.y, 120000);
    EXPECT_EQ(p.z, 6000);
    EXPECT_EQ(list->GetPosition().x, 100000);
}

TEST_F(GenericPointList, TransformAndDevicePoints) {
    auto list = Generic({P(1, 2), P(3, 4)});
    list->Transform(clsTransform(1, 0, 0, 1, 5000, -2000));  // no rounding, bounds recomputed
    ExpectBounds(list->GetBounds(), 6000, 0, 2000, 2000);

    // Device: x / 100, y / 100 + 10; the second point is halved to fit a limit of 70.
    auto dev = Generic({P(1, 2), P(10, 2)});
    // A null array with capacity 0 makes ToDevicePoints allocate one, which the caller then has to
    // free.
    clsDPoint* array = nullptr;
    std::int32_t capacity = 0;
    EXPECT_EQ(dev->ToDevicePoints(clsTransform(0.01, 0, 0, 0.01, 0, 10), &array, &capacity, 70), 2);
    EXPECT_EQ(capacity, 2);
    std::int32_t x = 0, y = 0;
    GetDevicePair(array, 0, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 30);
    GetDevicePair(array, 1, &x, &y);
    // The second point maps to (100, 30), and 100 exceeds the limit of 70. Both ordinates are
    // halved together, giving (50, 15); the first point is within the limit and keeps its full
    // size.
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 15);
    FreePointArray(array);
}

TEST_F(GenericPointList, PointsOutRawDataAndAdoption) {
    auto list = Generic({A, B, C});
    clsDPoint* array = AllocPointArray(1);
    std::int32_t capacity = 1;
    // One place is too few for three points, so the call puts a larger array and its capacity into
    // the caller's variables. An array with enough room is used as it is, as the next case shows.
    EXPECT_EQ(list->CopyPointsOut(&array, &capacity), 3);
    EXPECT_EQ(capacity, 3);
    EXPECT_EQ(array[2], C);
    std::int32_t big = 10;
    clsDPoint* roomy = AllocPointArray(big);
    clsDPoint* kept = roomy;
    EXPECT_EQ(list->CopyPointsOut(&roomy, &big), 3);
    EXPECT_EQ(roomy, kept);
    EXPECT_EQ(big, 10);
    FreePointArray(roomy);

    const void* raw = nullptr;
    // The size is in bytes, 32 for each point. The pointer is the list's own array, so it must not
    // be freed by the caller.
    EXPECT_EQ(list->GetRawData(&raw), 3u * 32u);
    EXPECT_EQ(raw, list->GetPointArray());

    // Adoption takes the array as it is; the bounds stay until something recomputes them.
    clsDPoint* adopted = AllocPointArray(PointCapacity(2));
    adopted[0] = D;
    adopted[1] = A;
    const Rectangle before = list->GetBounds();
    // The second argument is the array's size in bytes, the third the number of points in use. On
    // success the array belongs to the list, which is why only the copied-out array is freed
    // below.
    EXPECT_EQ(list->AdoptPointArray(adopted, PointCapacity(2) * sizeof(clsDPoint), 2), 0);
    EXPECT_TRUE(SamePoints(list.get(), {D, A}));
    EXPECT_EQ(list->GetCapacity(), 25);
    ExpectBounds(list->GetBounds(), before.MinX(), before.MinY(), before.Width(), before.Height());
    FreePointArray(array);
}

TEST_F(GenericPointList, AdoptionGoesByTheArraysRealRoom) {
    // An array smaller than its count is refused: the list and the array stay as they were.
    auto list = Generic({A, B});
    clsDPoint* few = AllocPointArray(3);
    few[0] = C;
    // After a refusal the array still belongs to the caller, so the same one can be offered again
    // further down.
    EXPECT_EQ(list->AdoptPointArray(few, 3 * sizeof(clsDPoint), 4), -1);
    EXPECT_EQ(list->AdoptPointArray(few, 3 * sizeof(clsDPoint), -1), -1);
    EXPECT_TRUE(SamePoints(list.get(), {A, B}));

    // An array whose room is not a whole growth step is replaced at the next change of
    // size: the sanitizer build sees any write past its three points.
    ASSERT_EQ(list->AdoptPointArray(few, 3 * sizeof(clsDPoint), 1), 0);
    // The capacity is the array's true room, 3, and not a step of 25. The first AddPoint therefore
    // moves the points into an array of 25.
    EXPECT_EQ(list->GetCapacity(), 3);
    EXPECT_EQ(list->AddPoint(D), 0);
    EXPECT_EQ(list->AddPoint(A), 0);
    EXPECT_TRUE(SamePoints(list.get(), {C, D, A}));
    EXPECT_EQ(list->GetCapacity(), 25);

    // No array empties the list.
    EXPECT_EQ(list->AdoptPointArray(nullptr, 0, 5), 0);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetPointArray(), nullptr);
}

TEST_F(GenericPointList, AppendingListsUnitesBoundsSnappedToPrecision) {
    auto list = Generic({A, B});
    clsSinglePointList single(P(7, 9));
    EXPECT_EQ(list->AddPointList(&single), 0);
    auto other = Generic({C, D, P(-3, 4)});
    // Only the appended list is read backwards: P(-3, 4), D, C follow the points already there.
    EXPECT_EQ(list->AddPointListReversed(other.get()), 0);
    EXPECT_TRUE(SamePoints(list.get(), {A, B, P(7, 9), P(-3, 4), D, C}));
    ExpectBounds(list->GetBounds(), -3000, 1000, 10000, 8000);
    // A list may be appended to itself.
    auto self = Generic({A, B});
    // Source and target are the same list, so the growing count and a moved array must not disturb
    // what is still to be read.
    EXPECT_EQ(self->AddPointListReversed(self.get()), 0);
    EXPECT_TRUE(SamePoints(self.get(), {A, B, B, A}));
}

TEST_F(GenericPointList, CopyAndCloneTakeBoundsAndClosedFlag) {
    auto source = Generic({A, B, C});
    source->SetClosed(true);
    // These bounds are not the ones the points would give, so finding them in the copies shows
    // that stored bounds are copied, not worked out again.
    source->SetBounds(Rectangle(0, 0, 5000, 5000));

    clsGenericPointList copy;
    copy.AddPoint(D);
    EXPECT_EQ(copy.CopyFrom(source.get()), 0);
    EXPECT_TRUE(SamePoints(&copy, {A, B, C}));
    EXPECT_TRUE(copy.IsClosed());
    ExpectBounds(copy.GetBounds(), 0, 0, 5000, 5000);

    // With no target CloneInto creates a new list, which the caller owns and which has no holder.
    // Given a target, it fills that one and returns it.
    std::unique_ptr<clsPointList> clone(source->CloneInto(nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(clone->GetHolder(), nullptr);
    EXPECT_TRUE(SamePoints(clone.get(), {A, B, C}));
    EXPECT_TRUE(clone->IsClosed());
    ExpectBounds(clone->GetBounds(), 0, 0, 5000, 5000);

    clsGenericPointList target;
    EXPECT_EQ(source->CloneInto(&target), &target);
    EXPECT_EQ(target.GetCount(), 3);
}

TEST_F(GenericPointList, AllocationFailureLeavesTheListAsItWas) {
    // 25 points fill the first step, so adding even one more needs a new array.
    auto list = Generic(std::vector<clsDPoint>(25, A));
    SetPointArrayAllocator(FailingAlloc);
    EXPECT_EQ(list->AddPoint(B), -1);
    EXPECT_EQ(list->InsertPoints(0, &B, 1, 1), -1);
    EXPECT_EQ(list->AddPoints(1, &B, false), -1);
    EXPECT_EQ(list->AddPointList(list.get()), -1);
    EXPECT_EQ(list->GetCount(), 25);
    EXPECT_EQ(list->CloneInto(nullptr), nullptr);
    clsDPoint* array = nullptr;
    std::int32_t capacity = 0;
    EXPECT_EQ(list->CopyPointsOut(&array, &capacity), 0);
    EXPECT_EQ(array, nullptr);

    // Shrinking keeps the larger array when no smaller one can be had.
    SetPointArrayAllocator(nullptr);
    // Setting a null allocator has brought back the default one, so this 26th point can take the
    // capacity to 50.
    list->AddPoint(B);
    ASSERT_EQ(list->GetCapacity(), 50);
    SetPointArrayAllocator(FailingAlloc);
    // Ten of the 26 points go, and the remaining 16 would fit an array of 25. Not getting one is
    // no failure of the removal, which still returns 0.
    EXPECT_EQ(list->RemovePoints(0, 9), 0);
    EXPECT_EQ(list->GetCount(), 16);
    EXPECT_EQ(list->GetCapacity(), 50);
    clsDPoint last;
    list->GetLastPoint(&last);
    EXPECT_EQ(last, B);
}

TEST_F(GenericPointList, AbsurdCountsAreRefusedWithoutOverflow) {
    // A count that cannot fit beside the points already there is refused, not wrapped.
    auto list = Generic({A});
    // One point plus INT32_MAX would overflow a 32-bit count. The source holds a single point, so
    // the refusal must also come before any of it is read.
    EXPECT_EQ(list->AddPoints(INT32_MAX, &B, false), -1);
    EXPECT_TRUE(SamePoints(list.get(), {A}));

    clsPointListHolder holder;
    holder.Create(1, &A);
    // In a holder so large a count is past the point limit, so a big list is created on the way,
    // hence the box. It refuses the count too and still holds A.
    scriptedPrompter().expect(ui::IDOK, "clsBigPointList instantiated");
    EXPECT_EQ(holder.GetMutableList()->AddPoints(INT32_MAX, &B, false), -1);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A}));
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
}

TEST_F(GenericPointList, CompactTurnsAGenericListBackIntoARestingKind) {
    clsPointListHolder holder;
    MakeGeneric(holder, {A});
    // Compact may put another list into the holder in place of the one it was called on, so only
    // the returned pointer may be used afterwards.
    clsPointList* result = holder.GetMutableList()->Compact();
    EXPECT_EQ(result, holder.GetList());
    EXPECT_EQ(result->GetClassID(), CLASSID_SINGLE_POINT_LIST);
    EXPECT_EQ(result->GetHolder(), &holder);
    EXPECT_TRUE(SamePoints(result, {A}));

    MakeGeneric(holder, {A, B, C});
    holder.GetMutableList()->SetClosed(true);
    result = holder.GetMutableList()->Compact();
    EXPECT_EQ(result->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_TRUE(result->IsClosed());
    EXPECT_TRUE(SamePoints(result, {A, B, C}));

    MakeGeneric(holder, {});
    result = holder.GetMutableList()->Compact();
    // An empty list becomes a compressed one; the single kind is for exactly one point.
    EXPECT_EQ(result->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(result->GetCount(), 0);

    // A list without a holder has nowhere to go.
    clsGenericPointList alone;
    EXPECT_EQ(alone.Compact(), &alone);
}

// ---- Point limit ----

TEST_F(GenericPointList, GenericListBecomesABigListAtThePointLimit) {
    auto& prompter = scriptedPrompter();
    // The limit is lowered to 5 so that a handful of points reaches it. The change comes on
    // reaching the limit, not on passing it: four points stay generic and the fifth makes a big
    // list.
    const PointLimit limit(5);
    EXPECT_EQ(limit.Previous(), POINT_LIST_LIMIT);
    EXPECT_EQ(clsGenericPointList::GetPointLimit(), 5);

    clsPointListHolder holder;
    MakeGeneric(holder, {A, B, C});
    EXPECT_EQ(holder.GetMutableList()->AddPoint(D), 0);  // 4: still generic
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    EXPECT_EQ(holder.GetMutableList()->AddPoint(P(9, 9)), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_EQ(holder.GetList()->GetHolder(), &holder);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C, D, P(9, 9)}));

    // The reversed append at the limit still adds last first.
    auto other = Generic({P(5, 5), P(6, 6)});
    MakeGeneric(holder, {A, B, C});
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    // Three points plus two reach the limit in the middle of an append, and the order must survive
    // the change of kind.
    EXPECT_EQ(holder.GetMutableList()->AddPointListReversed(other.get()), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C, P(6, 6), P(5, 5)}));

    MakeGeneric(holder, {A, B, C});
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    EXPECT_EQ(holder.GetMutableList()->AddPointList(other.get()), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C, P(5, 5), P(6, 6)}));

    MakeGeneric(holder, {A, B, C});
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    const clsDPoint two[] = {P(5, 5), P(6, 6)};
    EXPECT_EQ(holder.GetMutableList()->InsertPoints(1, two, 2, 1), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, P(5, 5), P(6, 6), B, C}));

    MakeGeneric(holder, {A, B, C});
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    const clsDPoint repeats[] = {C, D, D, P(5, 5), P(5, 5), P(6, 6)};
    // The first C repeats the list's last point and is skipped, as are the second D and the second
    // P(5, 5), so three of the six points are added.
    EXPECT_EQ(holder.GetMutableList()->AddPoints(6, repeats, true), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C, D, P(5, 5), P(6, 6)}));

    // Without a holder the list cannot change its kind.
    auto alone = Generic({A, B, C, D});
    // A fifth point would need a big list, and with no holder to put it in the point is refused
    // and the four stay.
    EXPECT_EQ(alone->AddPoint(P(9, 9)), -1);
    EXPECT_EQ(alone->GetCount(), 4);
    // Nothing pending means that each scripted box was really raised.
    EXPECT_EQ(prompter.pending(), 0u);
}

