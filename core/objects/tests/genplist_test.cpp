#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/objects/BIGPLIST.h"
#include "core/objects/COMPLIST.h"
#include "core/view/COREAPP.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/PLHOLDER.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// Points on the millimetre grid, so that rounding to precision 3 keeps them as they are.
clsDPoint P(double xmm, double ymm, double z = UNASSIGNED_DOUBLE) { return clsDPoint(xmm * 1000, ymm * 1000, z); }

std::vector<clsDPoint> PointsOf(const clsPointList* list) {
    std::vector<clsDPoint> out;
    clsPointIterator it = list->GetIterator();
    clsDPoint p;
    while (it.Next(&p) == PL_DONE) out.push_back(p);
    return out;
}

// Compares x and y in millimetres.
::testing::AssertionResult SamePoints(const clsPointList* list, const std::vector<clsDPoint>& expected) {
    const auto got = PointsOf(list);
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "count " << got.size() << " instead of " << expected.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].x != expected[i].x || got[i].y != expected[i].y)
            return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y
                                                 << ") instead of (" << expected[i].x << ", " << expected[i].y << ")";
    return ::testing::AssertionSuccess();
}

void ExpectBounds(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.MinX(), x);
    EXPECT_DOUBLE_EQ(r.MinY(), y);
    EXPECT_DOUBLE_EQ(r.Width(), w);
    EXPECT_DOUBLE_EQ(r.Height(), h);
}

clsCompactionQueue& Queue() { return GetCoreApp()->GetCompactionQueue(); }

clsDPoint* FailingAlloc(std::int32_t) { return nullptr; }

class PointLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(GetCoreApp(), nullptr);
        ASSERT_EQ(Queue().GetCount(), 0);
    }
    void TearDown() override {
        clsGenericPointList::SetPointLimit(POINT_LIST_LIMIT);
        SetPointArrayAllocator(nullptr);
    }

    // A holder whose list is a generic list of these points.
    static void MakeGeneric(clsPointListHolder& holder, const std::vector<clsDPoint>& points) {
        holder.Create(0, nullptr);
        holder.GetMutableList()->AddPoints(static_cast<std::int32_t>(points.size()), points.data(), false);
    }
    // A free-standing generic list of these points.
    static std::unique_ptr<clsGenericPointList> Generic(const std::vector<clsDPoint>& points) {
        auto list = std::make_unique<clsGenericPointList>();
        list->AddPoints(static_cast<std::int32_t>(points.size()), points.data(), false);
        return list;
    }
};

const clsDPoint A = P(1, 1), B = P(2, 1), C = P(2, 2), D = P(1, 2);

}  // namespace

// ---- Core application ----

TEST(CoreApp, ExistsWithoutADocumentAndKeepsTheQueueMarks) {
    ASSERT_NE(GetCoreApp(), nullptr);
    EXPECT_EQ(GetCoreApp()->GetDoc(), nullptr);
    EXPECT_EQ(GetCurrentDoc(), nullptr);
    EXPECT_EQ(Queue().GetLowerMark(), 50);
    EXPECT_EQ(Queue().GetUpperMark(), 75);
}

TEST(CompactionQueue, MarksAreKeptInOrder) {
    struct Case { int lower, upper, wantLower, wantUpper; };
    for (const Case& c : {Case{50, 75, 50, 75}, Case{0, 0, 1, 1}, Case{10, 5, 10, 10}}) {
        clsCompactionQueue q(c.lower, c.upper);
        EXPECT_EQ(q.GetLowerMark(), c.wantLower);
        EXPECT_EQ(q.GetUpperMark(), c.wantUpper);
    }
    clsCompactionQueue q(1, 2);
    EXPECT_EQ(q.CompactOldest(), -1);
    EXPECT_EQ(q.CompactIdle(), -1);
    EXPECT_EQ(q.Remove(nullptr), -3);
}

// ---- Generic list ----

TEST_F(PointLists, ArrayGrowsAndShrinksInStepsOf25) {
    clsGenericPointList list;
    EXPECT_EQ(list.GetCapacity(), 0);
    for (int i = 0; i < 25; ++i) list.AddPoint(P(i, 0));
    EXPECT_EQ(list.GetCapacity(), 25);
    const clsDPoint* before = list.GetPointArray();
    list.AddPoint(P(25, 0));
    EXPECT_EQ(list.GetCapacity(), 50);
    EXPECT_NE(list.GetPointArray(), before);
    list.RemovePoint(25);
    EXPECT_EQ(list.GetCapacity(), 25);
    list.RemovePoint(0);  // within the same step: in place
    EXPECT_EQ(list.GetCapacity(), 25);
    EXPECT_EQ(list.GetCount(), 24);
    clsDPoint first;
    list.GetPoint(0, &first);
    EXPECT_EQ(first.x, 1000);
    list.RemoveAll();
    EXPECT_EQ(list.GetCapacity(), 0);
    EXPECT_EQ(list.GetPointArray(), nullptr);
}

TEST_F(PointLists, EmptyListAnswersWithoutReducingIndexes) {
    clsGenericPointList list;
    ExpectBounds(list.GetBounds(), 0, 0, 0, 0);
    ExpectBounds(list.GetRangeBounds(3, 1), 0, 0, 0, 0);
    EXPECT_EQ(list.GetLength(), 0.0);
    EXPECT_EQ(list.GetLengthBetween(2, 5), 0.0);
    EXPECT_FALSE(list.Is3D());
    list.SetClosed(true);
    EXPECT_EQ(list.Rotate(1), 1);
    clsDPoint p;
    EXPECT_EQ(list.GetFirstPoint(&p), -3);
    EXPECT_EQ(list.GetLastPoint(&p), -3);
    clsPointIterator it = list.GetIterator();
    int steps = 0;
    while (it.Next(&p) != PL_END && steps < 5) ++steps;
    EXPECT_LT(steps, 5);
    const clsDPoint one = P(5, 5);
    EXPECT_EQ(list.InsertPoints(0, &one, 1, 1), 0);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(PointLists, PointsAreRoundedAndBoundsFollowThem) {
    clsGenericPointList list;
    // The first point inserted into an empty list starts the bounds afresh.
    const clsDPoint two[] = {P(10, 10), P(20, 30)};
    list.InsertPoints(0, two, 2, 1);
    ExpectBounds(list.GetBounds(), 10000, 10000, 10000, 20000);
    EXPECT_FALSE(list.Is3D());

    list.AddPoint(clsDPoint(1499.0, -2500.0, 7400.0));
    clsDPoint p;
    list.GetLastPoint(&p);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, -3000);
    EXPECT_TRUE(list.Is3D());
    ExpectBounds(list.GetBounds(), 1000, -3000, 19000, 33000);

    // Null ordinates take no part in the bounds.
    list.SetPoint(2, clsDPoint(UNASSIGNED_DOUBLE, 50000.0));
    ExpectBounds(list.GetBounds(), 10000, 10000, 10000, 40000);
}

TEST_F(PointLists, RangeBoundsWrapPastTheEnd) {
    // Eight points on a line, x = 0..7 mm, y = x squared.
    std::vector<clsDPoint> pts;
    for (int i = 0; i < 8; ++i) pts.push_back(P(i, i * i));
    auto list = Generic(pts);
    struct Case { int from, to; double x, y, w, h; };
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

TEST_F(PointLists, LengthIncludesTheClosingSegmentOnlyWhenClosed) {
    auto list = Generic({P(0, 0), P(10, 0), P(10, 10), P(0, 10)});
    EXPECT_DOUBLE_EQ(list->GetLength(), 30000);
    list->SetClosed(true);
    EXPECT_DOUBLE_EQ(list->GetLength(), 40000);
    EXPECT_DOUBLE_EQ(list->GetLengthBetween(3, 1), 20000);  // 3 -> 0 -> 1
    EXPECT_DOUBLE_EQ(list->GetLengthBetween(1, 2), 10000);
}

TEST_F(PointLists, RotateMovesPointsForwardAroundAClosedRing) {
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
    auto open = Generic({A, B, C, D});
    EXPECT_EQ(open->Rotate(1), 1);
    EXPECT_TRUE(SamePoints(open.get(), {A, B, C, D}));
}

TEST_F(PointLists, AddPointsSkipsRepeatsOnlyWhenAsked) {
    auto list = Generic({B, A});
    const clsDPoint more[] = {A, A, B, B, A};
    EXPECT_EQ(list->AddPoints(5, more, true), 0);
    EXPECT_TRUE(SamePoints(list.get(), {B, A, B, A}));
    EXPECT_EQ(list->AddPoints(5, more, false), 0);
    EXPECT_EQ(list->GetCount(), 9);
    // Into an empty list the first point is always taken.
    clsGenericPointList empty;
    const clsDPoint origin[] = {P(0, 0), P(0, 0)};
    empty.AddPoints(2, origin, true);
    EXPECT_EQ(empty.GetCount(), 1);
}

TEST_F(PointLists, InsertPointsWalksTheArrayByItsStride) {
    const clsDPoint arr[] = {P(1, 0), P(2, 0), P(3, 0), P(4, 0)};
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

TEST_F(PointLists, InsertOutOfRangeIsReportedAndRefused) {
    auto& prompter = scriptedPrompter();
    for (int index : {-1, 4, 5, INT32_MIN}) {
        auto list = Generic({A, B, C});
        prompter.expect(ui::IDOK, "InsertPoints at index out of range");
        EXPECT_EQ(list->InsertPoints(index, &D, 1, 1), -3) << index;
        EXPECT_TRUE(SamePoints(list.get(), {A, B, C}));
    }
    EXPECT_EQ(prompter.boxes().size(), 4u);
}

TEST_F(PointLists, ResultCodesOfIndexedOperations) {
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
    EXPECT_EQ(list->FindPoint(A, &index, 3), -3);
    EXPECT_EQ(list->CountOccurrences(A), 2);

    EXPECT_EQ(list->SwapPoints(0, 3), 0);
    EXPECT_TRUE(SamePoints(list.get(), {D, B, A, A}));
    EXPECT_EQ(list->RemoveRepeats(), 0);
    EXPECT_TRUE(SamePoints(list.get(), {D, B, A}));
    EXPECT_EQ(list->Reverse(), 0);
    EXPECT_TRUE(SamePoints(list.get(), {A, B, D}));
    EXPECT_EQ(list->RemovePointEqualTo(B), 0);
    EXPECT_EQ(list->RemovePoints(0, 1), 0);
    EXPECT_EQ(list->GetCount(), 0);
    ExpectBounds(list->GetBounds(), 0, 0, 0, 0);
}

TEST_F(PointLists, GetPointsCopiesWhatLiesInRange) {
    auto list = Generic({A, B, C});
    clsDPoint out[4];
    struct Case { int start, count, copied; };
    for (const Case& c : {Case{0, 4, 3}, Case{1, 1, 1}, Case{2, 5, 1}, Case{3, 1, 0}, Case{-1, 2, 0}})
        EXPECT_EQ(list->GetPoints(out, c.start, c.count), c.copied) << c.start << " " << c.count;
    list->GetPoints(out, 1, 2);
    EXPECT_EQ(out[0], B);
    EXPECT_EQ(out[1], C);
}

TEST_F(PointLists, IteratorRunsEitherWayAndEndsWithMinus4) {
    std::vector<clsDPoint> pts;
    for (int i = 0; i < 5; ++i) pts.push_back(P(i, 0));
    auto list = Generic(pts);
    clsPointIterator it = list->GetRangeIterator(3, 1);
    clsDPoint p;
    for (int expected : {3, 2, 1}) {
        ASSERT_EQ(it.Next(&p), 0);
        EXPECT_EQ(p.x, expected * 1000);
    }
    EXPECT_EQ(it.Next(&p), -4);
    EXPECT_EQ(it.Next(&p), -4);
    it.Reset();
    ASSERT_EQ(it.Next(&p), 0);
    EXPECT_EQ(p.x, 3000);
    EXPECT_TRUE(SamePoints(list.get(), pts));
}

TEST_F(PointLists, MoveToShiftsToTheNewOriginAndKeepsHeights) {
    auto list = Generic({P(10, 20, 5000), P(30, 40, 6000)});
    EXPECT_EQ(list->MoveTo(P(100, 100)), 0);
    ExpectBounds(list->GetBounds(), 100000, 100000, 20000, 20000);
    clsDPoint p;
    list->GetPoint(1, &p);
    EXPECT_EQ(p.x, 120000);
    EXPECT_EQ(p.y, 120000);
    EXPECT_EQ(p.z, 6000);
    EXPECT_EQ(list->GetPosition().x, 100000);
}

TEST_F(PointLists, TransformAndDevicePoints) {
    auto list = Generic({P(1, 2), P(3, 4)});
    list->Transform(clsTransform(1, 0, 0, 1, 5000, -2000));  // no rounding, bounds recomputed
    ExpectBounds(list->GetBounds(), 6000, 0, 2000, 2000);

    // Device: x / 100, y / 100 + 10; the second point is halved to fit a limit of 70.
    auto dev = Generic({P(1, 2), P(10, 2)});
    clsDPoint* array = nullptr;
    std::int32_t capacity = 0;
    EXPECT_EQ(dev->ToDevicePoints(clsTransform(0.01, 0, 0, 0.01, 0, 10), &array, &capacity, 70), 2);
    EXPECT_EQ(capacity, 2);
    std::int32_t x = 0, y = 0;
    GetDevicePair(array, 0, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 30);
    GetDevicePair(array, 1, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 15);
    FreePointArray(array);
}

TEST_F(PointLists, PointsOutRawDataAndAdoption) {
    auto list = Generic({A, B, C});
    clsDPoint* array = AllocPointArray(1);
    std::int32_t capacity = 1;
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
    EXPECT_EQ(list->GetRawData(&raw), 3u * 32u);
    EXPECT_EQ(raw, list->GetPointArray());

    // Adoption takes the array as it is; the bounds stay until something recomputes them.
    clsDPoint* adopted = AllocPointArray(PointCapacity(2));
    adopted[0] = D;
    adopted[1] = A;
    const Rectangle before = list->GetBounds();
    list->AdoptPointArray(adopted, 2);
    EXPECT_TRUE(SamePoints(list.get(), {D, A}));
    ExpectBounds(list->GetBounds(), before.MinX(), before.MinY(), before.Width(), before.Height());
    FreePointArray(array);
}

TEST_F(PointLists, AppendingListsUnitesBoundsSnappedToPrecision) {
    auto list = Generic({A, B});
    clsSinglePointList single(P(7, 9));
    EXPECT_EQ(list->AddPointList(&single), 0);
    auto other = Generic({C, D, P(-3, 4)});
    EXPECT_EQ(list->AddPointListReversed(other.get()), 0);
    EXPECT_TRUE(SamePoints(list.get(), {A, B, P(7, 9), P(-3, 4), D, C}));
    ExpectBounds(list->GetBounds(), -3000, 1000, 10000, 8000);
    // A list may be appended to itself.
    auto self = Generic({A, B});
    EXPECT_EQ(self->AddPointListReversed(self.get()), 0);
    EXPECT_TRUE(SamePoints(self.get(), {A, B, B, A}));
}

TEST_F(PointLists, CopyAndCloneTakeBoundsAndClosedFlag) {
    auto source = Generic({A, B, C});
    source->SetClosed(true);
    source->SetBounds(Rectangle(0, 0, 5000, 5000));

    clsGenericPointList copy;
    copy.AddPoint(D);
    EXPECT_EQ(copy.CopyFrom(source.get()), 0);
    EXPECT_TRUE(SamePoints(&copy, {A, B, C}));
    EXPECT_TRUE(copy.IsClosed());
    ExpectBounds(copy.GetBounds(), 0, 0, 5000, 5000);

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

TEST_F(PointLists, AllocationFailureLeavesTheListAsItWas) {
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
    list->AddPoint(B);
    ASSERT_EQ(list->GetCapacity(), 50);
    SetPointArrayAllocator(FailingAlloc);
    EXPECT_EQ(list->RemovePoints(0, 9), 0);
    EXPECT_EQ(list->GetCount(), 16);
    EXPECT_EQ(list->GetCapacity(), 50);
    clsDPoint last;
    list->GetLastPoint(&last);
    EXPECT_EQ(last, B);
}

TEST_F(PointLists, AbsurdCountsAreRefusedWithoutOverflow) {
    // A count that cannot fit beside the points already there is refused, not wrapped.
    auto list = Generic({A});
    EXPECT_EQ(list->AddPoints(INT32_MAX, &B, false), -1);
    EXPECT_TRUE(SamePoints(list.get(), {A}));

    clsPointListHolder holder;
    holder.Create(1, &A);
    scriptedPrompter().expect(ui::IDOK, "clsBigPointList instantiated");
    EXPECT_EQ(holder.GetMutableList()->AddPoints(INT32_MAX, &B, false), -1);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A}));
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
}

// ---- Single-point list ----

TEST_F(PointLists, SinglePointListAnswersForItsOnePoint) {
    clsSinglePointList list(clsDPoint(7400.0, 2600.0, 300.0));
    clsDPoint p;
    EXPECT_EQ(list.GetClassID(), 0x500000);
    EXPECT_EQ(list.GetCount(), 1);
    ASSERT_EQ(list.GetPoint(0, &p), 0);
    EXPECT_EQ(p.x, 7000);  // rounded
    EXPECT_EQ(p.y, 3000);
    EXPECT_EQ(list.GetPoint(1, &p), -1);
    EXPECT_EQ(list.GetLastPoint(&p), 0);
    EXPECT_TRUE(list.Is3D());
    list.SetClosed(true);
    EXPECT_FALSE(list.IsClosed());
    ExpectBounds(list.GetBounds(), 7000, 3000, 0, 0);
    ExpectBounds(list.GetRangeBounds(4, 1), 7000, 3000, 0, 0);
    EXPECT_EQ(list.GetLength(), 0.0);

    const clsDPoint here = P(7, 3);
    int index = -1;
    EXPECT_EQ(list.FindPoint(here, &index, POINT_INDEX_START), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.FindPoint(here, &index, 1), -3);
    EXPECT_EQ(list.FindPoint(A, &index, 0), -3);
    EXPECT_EQ(list.CountOccurrences(here), 1);
    EXPECT_EQ(list.CountOccurrences(A), 0);
    EXPECT_EQ(list.SwapPoints(0, 0), 0);
    EXPECT_EQ(list.SwapPoints(0, 1), -1);
    EXPECT_EQ(list.RemovePoints(0, 1), -1);
    EXPECT_EQ(list.RemovePoint(1), -1);
    EXPECT_EQ(list.ReplacePoint(A, 1), -1);
    EXPECT_EQ(list.RemovePointEqualTo(A), -3);
    EXPECT_EQ(list.Rotate(1), 0);
    EXPECT_EQ(list.Compact(), &list);

    EXPECT_EQ(list.ReplacePoint(A, 0), 0);
    EXPECT_EQ(list.SetPoint(0, B), 0);
    list.GetPoint(0, &p);
    EXPECT_EQ(p, B);
    EXPECT_EQ(list.MoveTo(C), 0);
    EXPECT_EQ(list.GetPosition(), C);
    list.SetBounds(Rectangle(D, 100, 100));
    EXPECT_EQ(list.GetPosition(), D);

    clsDPoint* array = nullptr;
    std::int32_t capacity = 0;
    EXPECT_EQ(list.CopyPointsOut(&array, &capacity), 1);
    EXPECT_EQ(capacity, 1);
    EXPECT_EQ(array[0], D);
    EXPECT_EQ(list.GetPoints(array, 0, 1), 1);
    EXPECT_EQ(list.GetPoints(array, 1, 1), 0);
    EXPECT_EQ(list.GetPoints(array, 0, 2), 0);  // exactly one point or nothing
    FreePointArray(array);
    const void* raw = nullptr;
    EXPECT_EQ(list.GetRawData(&raw), 32u);

    // A negative index is refused as by the other kinds, not appended.
    EXPECT_EQ(list.SetPoint(-1, A), -3);
    EXPECT_EQ(list.GetCount(), 1);

    // Made empty (as a target for CloneInto) it holds the null point.
    clsSinglePointList blank;
    blank.GetPoint(0, &p);
    EXPECT_EQ(p.x, UNASSIGNED_DOUBLE);
    EXPECT_EQ(p.y, UNASSIGNED_DOUBLE);
    EXPECT_EQ(p.z, UNASSIGNED_DOUBLE);
    EXPECT_EQ(blank.GetPrecision(), 3);
    EXPECT_FALSE(blank.Is3D());
}

TEST_F(PointLists, FreeStandingSinglePointListCannotChangeItsKind) {
    clsSinglePointList list(A);
    EXPECT_EQ(list.AddPoint(B), -1);
    EXPECT_EQ(list.RemovePoint(0), -1);
    EXPECT_EQ(list.GetEditable(), &list);
    EXPECT_EQ(Queue().GetCount(), 0);
}

// ---- Holder: kinds and transitions ----

TEST_F(PointLists, CreatePicksTheKindByCount) {
    const clsDPoint pts[] = {A, B, C};
    struct Case { int count; const clsDPoint* points; std::int32_t kind; int n; };
    const Case cases[] = {
        {0, pts, CLASSID_GENERIC_POINT_LIST, 0},
        {1, nullptr, CLASSID_GENERIC_POINT_LIST, 0},  // a geometry to be filled
        {1, pts, CLASSID_SINGLE_POINT_LIST, 1},
        {2, pts, CLASSID_COMPRESSED_POINT_LIST, 2},
        {3, pts, CLASSID_COMPRESSED_POINT_LIST, 3},
    };
    clsPointListHolder holder;
    EXPECT_EQ(holder.GetList(), nullptr);
    for (const Case& c : cases) {
        ASSERT_EQ(holder.Create(c.count, c.points), 0);
        clsPointList* list = holder.GetList();
        EXPECT_EQ(list->GetClassID(), c.kind) << c.count;
        EXPECT_EQ(list->GetCount(), c.n);
        EXPECT_EQ(list->GetHolder(), &holder);
        EXPECT_EQ(holder.GetMutableList(), list);
        EXPECT_EQ(holder.GetListRef(), list);
    }
    // Building from the current list's own points is safe.
    holder.Create(3, pts);
    clsDPoint* own = nullptr;
    std::int32_t capacity = 0;
    holder.GetList()->CopyPointsOut(&own, &capacity);
    holder.Create(0, nullptr);
    holder.GetMutableList()->AddPoints(3, own, false);
    FreePointArray(own);
    const void* raw = nullptr;
    holder.GetList()->GetRawData(&raw);
    ASSERT_EQ(holder.Create(3, static_cast<const clsDPoint*>(raw)), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C}));
}

TEST_F(PointLists, SinglePointListExpandsIntoAQueuedGenericList) {
    clsPointListHolder holder;
    holder.Create(1, &A);
    clsPointList* single = holder.GetList();
    EXPECT_EQ(holder.GetMutableList()->AddPoint(B), 0);
    clsPointList* now = holder.GetList();
    EXPECT_NE(now, single);
    EXPECT_EQ(now->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(now->GetHolder(), &holder);
    EXPECT_TRUE(SamePoints(now, {A, B}));
    EXPECT_EQ(Queue().GetCount(), 1);
    EXPECT_TRUE(Queue().Contains(now));

    // Removing the one point leaves an empty generic list.
    holder.Create(1, &A);
    EXPECT_EQ(Queue().GetCount(), 0);  // the expanded list was destroyed
    EXPECT_EQ(holder.GetMutableList()->RemovePoint(0), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(holder.GetList()->GetCount(), 0);

    // GetEditable hands out the expanded list.
    holder.Create(1, &C);
    clsPointList* editable = holder.GetMutableList()->GetEditable();
    EXPECT_EQ(editable, holder.GetList());
    EXPECT_EQ(editable->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_TRUE(SamePoints(editable, {C}));

    // Appends and insertions forward to the expanded list.
    holder.Create(1, &A);
    const clsDPoint more[] = {B, C};
    EXPECT_EQ(holder.GetMutableList()->InsertPoints(0, more, 2, -1), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {C, B, A}));
    holder.Create(1, &A);
    EXPECT_EQ(holder.GetMutableList()->AddPointListReversed(holder.GetList()), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, A}));
}

TEST_F(PointLists, CompactTurnsAGenericListBackIntoARestingKind) {
    clsPointListHolder holder;
    MakeGeneric(holder, {A});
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
    EXPECT_EQ(result->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(result->GetCount(), 0);

    // A list without a holder has nowhere to go.
    clsGenericPointList alone;
    EXPECT_EQ(alone.Compact(), &alone);
}

TEST_F(PointLists, CreateFromStoredReadsBackWhatWasStored) {
    clsPointListHolder holder;
    // One point: the 32-byte record; only the first point of the data counts.
    std::uint8_t* record = AllocPackedStream(64);
    const clsDPoint two[] = {clsDPoint(5000, 6000, 7000), B};
    std::memcpy(record, two, 64);
    ASSERT_EQ(holder.CreateFromStored(1, record, Rectangle(), true), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_SINGLE_POINT_LIST);
    EXPECT_FALSE(holder.GetList()->IsClosed());
    clsDPoint p;
    holder.GetList()->GetPoint(0, &p);
    EXPECT_TRUE(p.Equals3D(clsDPoint(5000, 6000, 7000)));
    FreePackedStream(record);  // stays the caller's

    ASSERT_EQ(holder.CreateFromStored(0, nullptr, Rectangle(), true), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_TRUE(holder.GetList()->IsClosed());

    // Several points: the stream passes to the compressed list.
    const clsDPoint pts[] = {A, B, C};
    std::uint8_t* stream = EncodeCoordinateStream(pts, 3);
    ASSERT_EQ(holder.CreateFromStored(3, stream, Rectangle(A, B), true), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_TRUE(holder.GetList()->IsClosed());
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C}));

    // What the writer stores after compaction reads back the same.
    MakeGeneric(holder, {A});
    holder.GetMutableList()->Compact();
    const void* raw = nullptr;
    const std::size_t size = holder.GetList()->GetRawData(&raw);
    ASSERT_EQ(size, 32u);
    std::uint8_t* copy = CopyPackedStream(static_cast<const std::uint8_t*>(raw), size);
    clsPointListHolder back;
    ASSERT_EQ(back.CreateFromStored(1, copy, Rectangle(), false), 0);
    EXPECT_TRUE(SamePoints(back.GetList(), {A}));
    FreePackedStream(copy);
}

TEST_F(PointLists, HolderAssignmentCopiesTheWholeGeometry) {
    clsPointListHolder source, target;
    MakeGeneric(source, {A, B, C});
    source.GetMutableList()->SetClosed(true);
    target.Create(1, &D);  // a single-point list takes all points, not just the first
    target = source;
    EXPECT_TRUE(SamePoints(target.GetList(), {A, B, C}));
    EXPECT_TRUE(target.GetList()->IsClosed());
    EXPECT_EQ(target.GetList()->GetHolder(), &target);

    clsPointListHolder empty;
    empty = source;
    EXPECT_TRUE(SamePoints(empty.GetList(), {A, B, C}));
}

// ---- Compaction queue ----

TEST_F(PointLists, TheSeventySixthExpandedListCompactsTheOldest) {
    constexpr int N = 76;
    std::vector<std::unique_ptr<clsPointListHolder>> holders;
    for (int i = 0; i < N; ++i) {
        holders.push_back(std::make_unique<clsPointListHolder>());
        const clsDPoint first = P(i, 0);
        holders[i]->Create(1, &first);
    }
    for (int i = 0; i < 75; ++i) holders[i]->GetMutableList()->AddPoint(P(i, 1));
    EXPECT_EQ(Queue().GetCount(), 75);
    for (int i = 0; i < 75; ++i)
        EXPECT_EQ(holders[i]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);

    holders[75]->GetMutableList()->AddPoint(P(75, 1));
    EXPECT_EQ(Queue().GetCount(), 75);
    EXPECT_EQ(holders[0]->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_TRUE(SamePoints(holders[0]->GetList(), {P(0, 0), P(0, 1)}));
    EXPECT_EQ(holders[1]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_TRUE(Queue().Contains(holders[75]->GetList()));

    // Idle time compacts the oldest down to the lower mark.
    int compacted = 0;
    while (Queue().CompactIdle() == 0) ++compacted;
    EXPECT_EQ(compacted, 25);
    EXPECT_EQ(Queue().GetCount(), 50);
    EXPECT_EQ(holders[25]->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(holders[26]->GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(Queue().CompactOldest(), 0);
    EXPECT_EQ(Queue().GetCount(), 49);

    // A list compacted on its own and a list destroyed both leave the queue.
    clsPointList* own = holders[40]->GetList();
    own->Compact();
    EXPECT_FALSE(Queue().Contains(own));
    EXPECT_EQ(Queue().GetCount(), 48);
    holders[50].reset();
    EXPECT_EQ(Queue().GetCount(), 47);
    holders.clear();
    EXPECT_EQ(Queue().GetCount(), 0);
}

// ---- Point limit ----

TEST_F(PointLists, GenericListBecomesABigListAtThePointLimit) {
    auto& prompter = scriptedPrompter();
    EXPECT_EQ(clsGenericPointList::SetPointLimit(5), POINT_LIST_LIMIT);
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
    EXPECT_EQ(holder.GetMutableList()->AddPoints(6, repeats, true), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C, D, P(5, 5), P(6, 6)}));

    // Without a holder the list cannot change its kind.
    auto alone = Generic({A, B, C, D});
    EXPECT_EQ(alone->AddPoint(P(9, 9)), -1);
    EXPECT_EQ(alone->GetCount(), 4);
    EXPECT_EQ(prompter.pending(), 0u);
}

TEST_F(PointLists, HolderAndSinglePointListUseThePointLimitToo) {
    auto& prompter = scriptedPrompter();
    clsGenericPointList::SetPointLimit(2);
    const clsDPoint pts[] = {A, B};
    clsPointListHolder holder;
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    ASSERT_EQ(holder.Create(2, pts), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B}));

    holder.Create(1, &A);
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    EXPECT_EQ(holder.GetMutableList()->AddPoint(B), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B}));
    EXPECT_EQ(Queue().GetCount(), 0);  // big lists are never queued

    // Building a generic list of that many points at once is reported and goes on.
    clsCompressedPointList compressed(pts, 2);
    prompter.expect(ui::IDOK, "A big number of points!");
    clsGenericPointList expanded(&compressed);
    EXPECT_EQ(expanded.GetCount(), 2);
    EXPECT_EQ(prompter.pending(), 0u);
}
