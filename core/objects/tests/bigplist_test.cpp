/*
 * Checks the big point list, which keeps its points in blocks, against plain vectors that undergo
 * the same edits. Each construction shows a message box, so a test has to announce it to the
 * scripted prompter first; MakeBig does this for most of them. Nth supplies predictable points,
 * and ExpectPoints and ExpectSameRect then compare points and bounds with the model. Sizes are
 * derived from BlockLimit, so that reads, edits and copies cross block edges whatever the block
 * size. Other tests cover how a holder switches to this kind at a point limit, what happens when
 * blocks cannot be allocated, and the stored form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/BIGPLIST.h"
#include "core/objects/COMPLIST.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// Must match the text of the box that the constructors show.
constexpr const char* INSTANTIATED = "clsBigPointList instantiated";

// Whole millimetres, so rounding to precision 3 keeps them; all distinct in x.
clsDPoint Nth(std::int32_t i) { return clsDPoint(i * 1000.0, (i % 97) * 1000.0 - 5000.0); }

// The sequence starts at first: NthPoints(4, 10) holds Nth(10) to Nth(13). For i = 100, Nth gives
// x = 100000 and y = 3 * 1000 - 5000 = -2000.
std::vector<clsDPoint> NthPoints(std::int32_t n, std::int32_t first = 0) {
    std::vector<clsDPoint> v;
    for (std::int32_t i = 0; i < n; ++i) v.push_back(Nth(first + i));
    return v;
}

// A big list holding the points; its construction box is expected here.
std::unique_ptr<clsBigPointList> MakeBig(const std::vector<clsDPoint>& points) {
    // The constructor shows the box, so it has to be expected before make_unique runs.
    scriptedPrompter().expect(ui::IDOK, INSTANTIATED);
    auto big = std::make_unique<clsBigPointList>();
    if (!points.empty()) {
        EXPECT_EQ(big->AddPoints(static_cast<std::int32_t>(points.size()), points.data(), false), PL_DONE);
    }
    return big;
}

// An empty vector gives the zero rectangle, which is what an empty list reports as its bounds.
Rectangle BoundsOf(const std::vector<clsDPoint>& v) {
    Rectangle r(v.data(), static_cast<std::int32_t>(v.size()));
    return v.empty() ? Rectangle(0.0, 0.0, 0.0, 0.0) : r;
}

// Every point, read one by one, equals the model's, ordinates exactly.
void ExpectPoints(const clsPointList& list, const std::vector<clsDPoint>& model) {
    // The count is checked first and fatally, since the loop indexes the model by the list's
    // count. A failure leaves only this helper, not the test that called it.
    ASSERT_EQ(list.GetCount(), static_cast<std::int32_t>(model.size()));
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        clsDPoint p;
        ASSERT_EQ(list.GetPoint(i, &p), PL_DONE) << i;
        ASSERT_EQ(p.x, model[i].x) << i;
        ASSERT_EQ(p.y, model[i].y) << i;
        ASSERT_EQ(p.z, model[i].z) << i;
    }
}

// Block allocations fail while one of these lives.
class RefusingBlocks {
public:
    // SetBlockAllocator is static and returns the function it replaces, so the refusal reaches
    // every block array until the destructor puts the old one back. Keep the scope of such an
    // object small.
    RefusingBlocks() : m_previous(clsBlockArray::SetBlockAllocator([](void*, std::size_t) -> void* { return nullptr; })) {}
    ~RefusingBlocks() { clsBlockArray::SetBlockAllocator(m_previous); }

private:
    clsBlockArray::BlockReallocFunc m_previous;
};

// Points per block of the block array (32-byte points): a few thousand points span blocks.
std::int32_t BlockLimit() { return clsBlockArray(static_cast<std::int16_t>(sizeof(clsDPoint))).GetBlockLimit(); }

}  // namespace

// ---- Construction ----

TEST(BigPointList, EveryConstructorShowsItsBoxOnce) {
    // Four lists are built in turn, each with its own expected box. The running box counts show
    // that no constructor adds a second one, and that building the source lists shows none.
    auto& prompter = scriptedPrompter();
    prompter.expect(ui::IDOK, INSTANTIATED);
    clsBigPointList empty;
    EXPECT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(empty.GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetPrecision(), 3);
    EXPECT_FALSE(empty.IsClosed());
    ExpectSameRect(empty.GetBounds(), Rectangle(0.0, 0.0, 0.0, 0.0));

    // From a generic list: its points, closed flag and holder; bounds over the points.
    clsPointListHolder holder;
    // Creating with no points is allowed and leaves an empty list to fill.
    ASSERT_EQ(holder.Create(0, nullptr), PL_DONE);
    const auto points = NthPoints(40);
    holder.GetMutableList()->AddPoints(40, points.data(), false);
    holder.GetMutableList()->SetClosed(true);
    prompter.expect(ui::IDOK, INSTANTIATED);
    clsBigPointList fromGeneric(holder.GetList());
    EXPECT_EQ(prompter.boxes().size(), 2u);
    ExpectPoints(fromGeneric, points);
    EXPECT_TRUE(fromGeneric.IsClosed());
    // The new list takes over the back pointer to the holder, not just the points.
    EXPECT_EQ(fromGeneric.GetHolder(), &holder);
    ExpectSameRect(fromGeneric.GetBounds(), BoundsOf(points));

    // From a single-point list: the one point; from a compressed list: all of them.
    clsSinglePointList single(clsDPoint(1234.0, 5678.0));
    prompter.expect(ui::IDOK, INSTANTIATED);
    clsBigPointList fromSingle(&single);
    clsDPoint p;
    ASSERT_EQ(fromSingle.GetCount(), 1);
    fromSingle.GetPoint(0, &p);
    // At precision 3 coordinates go to the nearest 1000, so 1234 becomes 1000 and 5678 becomes
    // 6000. The bounds of a single point have no width or height.
    EXPECT_EQ(p.x, 1000.0);
    EXPECT_EQ(p.y, 6000.0);
    ExpectSameRect(fromSingle.GetBounds(), Rectangle(1000.0, 6000.0, 0.0, 0.0));

    clsCompressedPointList compressed(points.data(), 40);
    prompter.expect(ui::IDOK, INSTANTIATED);
    clsBigPointList fromCompressed(&compressed);
    ExpectPoints(fromCompressed, points);
    EXPECT_EQ(prompter.boxes().size(), 4u);
    // Nothing pending means that each expected box was really shown.
    EXPECT_EQ(prompter.pending(), 0u);
}

TEST(BigPointList, NeverChangesKind) {
    auto big = MakeBig(NthPoints(3));
    // Both calls return the list to use from then on. Here that is the same object, so pointers to
    // a big list stay good across them.
    EXPECT_EQ(big->Compact(), big.get());
    EXPECT_EQ(big->GetEditable(), big.get());
    EXPECT_EQ(big->GetClassID(), CLASSID_BIG_POINT_LIST);
}

// ---- Reaching the point limit ----

TEST(BigPointList, GenericListBecomesBigAtTheLimitAndKeepsItsPoints) {
    const PointLimit limit(3000);
    clsPointListHolder holder;
    ASSERT_EQ(holder.Create(0, nullptr), PL_DONE);
    const auto points = NthPoints(3100);
    auto& prompter = scriptedPrompter();
    for (std::int32_t i = 0; i < 3100; ++i) {
        // Index 2999 adds the 3000th point. That append reaches the limit and builds the big list,
        // so the box is due exactly there; after index 2998 the list has 2999 points and is still
        // generic.
        if (i == 2999) prompter.expect(ui::IDOK, INSTANTIATED);
        // The list is fetched from the holder anew for each point, because the append that reaches
        // the limit puts another object in its place.
        ASSERT_EQ(holder.GetMutableList()->AddPoint(points[i]), PL_DONE) << i;
        EXPECT_EQ(holder.GetList()->GetClassID(), i < 2999 ? CLASSID_GENERIC_POINT_LIST : CLASSID_BIG_POINT_LIST) << i;
    }
    EXPECT_EQ(prompter.pending(), 0u);
    ExpectPoints(*holder.GetList(), points);
    ExpectSameRect(holder.GetList()->GetBounds(), BoundsOf(points));
    EXPECT_EQ(holder.GetList()->GetHolder(), &holder);
    // A big list stays one, below the limit too.
    ASSERT_EQ(holder.GetMutableList()->RemovePoints(10, 3099), PL_DONE);
    // Both ends of the removed range count, so 10 points are left, far below the limit of 3000.
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_EQ(holder.GetList()->Compact(), holder.GetList());
}

TEST(BigPointList, HolderMakesABigListFromTheLimitOn) {
    // The count given to Create equals the limit, which is enough: the holder builds a big list
    // straight away, with one box.
    const PointLimit limit(2500);
    const auto points = NthPoints(2500);
    clsPointListHolder holder;
    scriptedPrompter().expect(ui::IDOK, INSTANTIATED);
    ASSERT_EQ(holder.Create(2500, points.data()), PL_DONE);
    ASSERT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_EQ(holder.GetList()->GetHolder(), &holder);
    ExpectPoints(*holder.GetList(), points);
    ExpectSameRect(holder.GetList()->GetBounds(), BoundsOf(points));
}

// ---- Block edges ----

TEST(BigPointList, ReadsAcrossBlockEdges) {
    // The size of two full blocks and part of a third puts two block edges inside the list.
    const std::int32_t edge = BlockLimit();
    const auto points = NthPoints(2 * edge + 300);
    auto big = MakeBig(points);
    ExpectPoints(*big, points);

    // Ranges that start just before an edge and end past it.
    struct Case { std::int32_t start, count, copied; };
    const std::int32_t n = static_cast<std::int32_t>(points.size());
    // A range that runs past the end is cut short: from n - 3, asking for 10 copies 3. A start of
    // -1 or n copies nothing, and -1 is not moved up to 0 to save the rest.
    const Case cases[] = {
        {edge - 2, 5, 5}, {2 * edge - 1, 2, 2}, {0, n, n}, {n - 3, 10, 3},
        {edge, edge, edge}, {-1, 5, 0}, {n, 1, 0}, {5, 0, 0},
    };
    for (const auto& c : cases) {
        // At least one element, so there is a real buffer even when no points are asked for.
        std::vector<clsDPoint> out(std::max(c.count, 1));
        ASSERT_EQ(big->GetPoints(out.data(), c.start, c.count), c.copied) << c.start;
        for (std::int32_t k = 0; k < c.copied; ++k) ASSERT_EQ(out[k].x, points[c.start + k].x) << c.start;
    }

    // Copying out grows a short array (the old one is freed) and fills it whole.
    std::int32_t capacity = 10;
    clsDPoint* array = AllocPointArray(capacity);
    // Array and capacity are passed by address because the call may replace both. The old pointer
    // is not valid once the array has grown.
    ASSERT_EQ(big->CopyPointsOut(&array, &capacity), n);
    EXPECT_EQ(capacity, n);
    for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(array[i].x, points[i].x) << i;
    // A large enough array is kept.
    clsDPoint* same = array;
    ASSERT_EQ(big->CopyPointsOut(&array, &capacity), n);
    EXPECT_EQ(array, same);

    // Device pairs for every point, across the edges too.
    const clsTransform toDevice(0.5, 0.0, 0.0, -0.5, 100.0, 200.0);
    std::int32_t small = 1;
    clsDPoint* pairs = AllocPointArray(small);
    ASSERT_EQ(big->ToDevicePoints(toDevice, &pairs, &small, 1 << 24), n);
    EXPECT_EQ(small, n);
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t x = 0, y = 0;
        GetDevicePair(pairs, i, &x, &y);
        // The transform halves x and adds 100, so point i lands at 0.5 * 1000 * i + 100. It halves
        // and flips y and adds 200: for i = 0, y is -5000 and becomes 2700, which is 200 - 500 *
        // (0 - 5).
        ASSERT_EQ(x, 100 + 500 * i) << i;
        ASSERT_EQ(y, 200 - 500 * (i % 97 - 5)) << i;
    }
    // Both buffers came from the point-array allocator or were regrown by the list, so they go
    // back through FreePointArray.
    FreePointArray(pairs);
    FreePointArray(array);
}

// Applies each edit to the list and to a vector. The list starts five points short of two full
// blocks, so the first insertion pushes it over the second edge.
TEST(BigPointList, InsertsAndRemovesAcrossBlockEdgesLikeAnArray) {
    const std::int32_t edge = BlockLimit();
    std::vector<clsDPoint> model = NthPoints(2 * edge - 5);
    auto big = MakeBig(model);
    // Taken from far along the sequence, so no inserted point has the x of one already there.
    const auto extra = NthPoints(12, 100000);

    // Builds by hand what the stride should select: stride 2 with count 4 takes extra[0], [2], [4]
    // and [6], and stride 0 repeats extra[0]. For a negative stride the formula holds only for -1,
    // which starts at extra[count - 1].
    auto insert = [&](std::int32_t at, std::int32_t count, std::int32_t stride) {
        ASSERT_EQ(big->InsertPoints(at, extra.data(), count, stride), PL_DONE);
        std::vector<clsDPoint> taken;
        for (std::int32_t k = 0; k < count; ++k) taken.push_back(stride >= 0 ? extra[k * stride] : extra[count - 1 - k]);
        model.insert(model.begin() + at, taken.begin(), taken.end());
    };
    insert(edge - 1, 12, 1);   // pushes the array over the second edge
    insert(0, 3, -1);          // walks the array backwards: extra[2], extra[1], extra[0]
    insert(2 * edge, 4, 2);    // every second point, at the second edge
    insert(big->GetCount(), 2, 0);  // the same point twice, at the end
    ExpectPoints(*big, model);
    ExpectSameRect(big->GetBounds(), BoundsOf(model));

    auto removeOne = [&](std::int32_t at) {
        ASSERT_EQ(big->RemovePoint(at), PL_DONE);
        model.erase(model.begin() + at);
    };
    // One removal on each side of a block edge, then one at each end of the list.
    removeOne(edge);
    removeOne(edge - 1);
    removeOne(0);
    removeOne(big->GetCount() - 1);
    // The list now has 2 * edge + 12 points. The range includes both ends and takes out edge + 14
    // of them, leaving edge - 2, so the removal spans more than a whole block.
    ASSERT_EQ(big->RemovePoints(edge - 10, 2 * edge + 3), PL_DONE);
    // The vector's end iterator is exclusive, hence + 4 here against + 3 in the call above.
    model.erase(model.begin() + (edge - 10), model.begin() + (2 * edge + 4));
    ExpectPoints(*big, model);
    ExpectSameRect(big->GetBounds(), BoundsOf(model));

    ASSERT_EQ(big->RemoveAll(), PL_DONE);
    EXPECT_EQ(big->GetCount(), 0);
    ExpectSameRect(big->GetBounds(), Rectangle(0.0, 0.0, 0.0, 0.0));
}

TEST(BigPointList, ReverseAndRotateAcrossBlockEdges) {
    const std::int32_t edge = BlockLimit();
    std::vector<clsDPoint> model = NthPoints(2 * edge + 100);
    const std::int32_t n = static_cast<std::int32_t>(model.size());
    auto big = MakeBig(model);

    ASSERT_EQ(big->Reverse(), PL_DONE);
    std::reverse(model.begin(), model.end());
    ExpectPoints(*big, model);

    // Open: no rotation.
    EXPECT_EQ(big->Rotate(1), 1);
    ExpectPoints(*big, model);
    // Rotation works only on a closed list; the open one above returned 1 and kept its order.
    big->SetClosed(true);
    const Rectangle bounds = big->GetBounds();
    for (std::int32_t k : {1, -1, edge, n + 7, 0}) {
        ASSERT_EQ(big->Rotate(k), PL_DONE) << k;
        // In C++ the remainder keeps the sign of k, so n is added before the second one: -1
        // becomes n - 1, n + 7 becomes 7. A positive k moves points to higher indexes, so with k =
        // 1 the last point comes first. The model is not reset, so the rotations add up.
        const std::int32_t r = ((k % n) + n) % n;
        std::rotate(model.begin(), model.begin() + (n - r), model.end());
        ExpectPoints(*big, model);
    }
    // Rotating reorders the points without moving them, so the bounds must not change.
    ExpectSameRect(big->GetBounds(), bounds);
}

// ---- Appends ----

TEST(BigPointList, ReversedAddIsRefusedAndSkipRepeatsIsNotLookedAt) {
    // The second list starts at Nth(10), which makes its points easy to tell from the first
    // list's.
    auto big = MakeBig(NthPoints(3));
    auto other = MakeBig(NthPoints(4, 10));
    EXPECT_EQ(big->AddPointListReversed(other.get()), PL_FAILED);
    EXPECT_EQ(big->GetCount(), 3);

    // Nth(2) is also the last point already in the list, so the added points repeat both that one
    // and each other.
    const clsDPoint a = Nth(2), b = Nth(7);
    const clsDPoint repeats[] = {a, a, b, b};
    ASSERT_EQ(big->AddPoints(4, repeats, true), PL_DONE);
    ExpectPoints(*big, {Nth(0), Nth(1), Nth(2), a, a, b, b});

    // In order, from another list and from itself.
    ASSERT_EQ(big->AddPointList(other.get()), PL_DONE);
    EXPECT_EQ(big->GetCount(), 11);
    // Adding a list to itself must stop at the count it had at the start: 11 points become 22.
    ASSERT_EQ(big->AddPointList(big.get()), PL_DONE);
    EXPECT_EQ(big->GetCount(), 22);
    clsDPoint p;
    big->GetPoint(21, &p);
    // Index 21 is the copy of index 10, which was the last of the four points from other, Nth(13).
    EXPECT_EQ(p.x, Nth(13).x);
}

// At precision 3 an append goes to the nearest 1000: 10400 becomes 10000, 10600 becomes 11000 and
// a height of 1499 becomes 1000. The bounds are built from the rounded values.
TEST(BigPointList, AppendsRoundAndBoundsFollow) {
    auto big = MakeBig({});
    ASSERT_EQ(big->AddPoint(clsDPoint(10400.0, 10600.0)), PL_DONE);
    ExpectSameRect(big->GetBounds(), Rectangle(10000.0, 11000.0, 0.0, 0.0));
    ASSERT_EQ(big->Append(clsDPoint(20000.0, 31000.0, 1499.0)), PL_DONE);
    // Height 20000 is 31000 - 11000, measured from the rounded first point.
    ExpectSameRect(big->GetBounds(), Rectangle(10000.0, 11000.0, 10000.0, 20000.0));
    clsDPoint p;
    big->GetLastPoint(&p);
    EXPECT_EQ(p.z, 1000.0);
    EXPECT_TRUE(big->Is3D());

    // Inserting into an empty list starts the bounds afresh at the first point.
    auto empty = MakeBig({});
    const clsDPoint two[] = {clsDPoint(10000.0, 10000.0), clsDPoint(20000.0, 30000.0)};
    ASSERT_EQ(empty->InsertPoints(0, two, 2, 1), PL_DONE);
    // If the zero rectangle of the empty list had been merged in, the bounds would start at 0
    // instead of 10000.
    ExpectSameRect(empty->GetBounds(), Rectangle(10000.0, 10000.0, 10000.0, 20000.0));
    EXPECT_FALSE(empty->Is3D());
}

TEST(BigPointList, RefusedGrowthLeavesTheListAsItWas) {
    const auto points = NthPoints(30);
    auto big = MakeBig(points);
    const Rectangle bounds = big->GetBounds();
    // Two blocks' worth of points cannot fit into what is already allocated, so each bulk call
    // below has to ask for a block.
    const auto more = NthPoints(BlockLimit() * 2, 500);
    {
        const RefusingBlocks refusing;
        EXPECT_EQ(big->AddPoints(static_cast<std::int32_t>(more.size()), more.data(), false), PL_FAILED);
        EXPECT_EQ(big->InsertPoints(5, more.data(), static_cast<std::int32_t>(more.size()), 1), PL_FAILED);
        auto other = std::make_unique<clsGenericPointList>();
        other->AddPoints(static_cast<std::int32_t>(more.size()), more.data(), false);
        EXPECT_EQ(big->AddPointList(other.get()), PL_FAILED);
        // Appending until the blocks are full and one more is needed.
        std::int32_t result = PL_DONE;
        // Some of these can succeed, because they use up room in blocks that exist already. The
        // first one that needs another block fails; the limit of 5000 ends the loop if none does.
        for (std::int32_t i = 0; i < 5000 && result == PL_DONE; ++i) result = big->AddPoint(Nth(9000));
        EXPECT_EQ(result, PL_FAILED);
    }
    // The count itself tells how many single appends went through, since the three bulk calls must
    // have added nothing.
    const std::int32_t n = big->GetCount();
    std::vector<clsDPoint> model = points;
    // The points beyond the first 30 must all be Nth(9000); anything left from a refused bulk call
    // would differ.
    model.resize(n, Nth(9000));
    ExpectPoints(*big, model);
    // Only the left edge can be compared, as Nth(9000) lies far to the right and widens the
    // bounds.
    EXPECT_DOUBLE_EQ(big->GetBounds().MinX(), bounds.MinX());
}

// ---- Bounds of indexes ----

TEST(BigPointList, IndexesOutsideTheList) {
    auto big = MakeBig(NthPoints(5));
    clsDPoint p;
    struct Case { std::int32_t index; std::int32_t get, replace, remove; };
    // Index 5 is one past the last of five points. INT32_MAX would overflow if a check added 1 to
    // it.
    const Case cases[] = {{-1, PL_NOT_FOUND, PL_NOT_FOUND, PL_NOT_FOUND},
                          {5, PL_NOT_FOUND, PL_NOT_FOUND, PL_NOT_FOUND},
                          {INT32_MAX, PL_NOT_FOUND, PL_NOT_FOUND, PL_NOT_FOUND}};
    for (const auto& c : cases) {
        EXPECT_EQ(big->GetPoint(c.index, &p), c.get) << c.index;
        EXPECT_EQ(big->ReplacePoint(Nth(50), c.index), c.replace) << c.index;
        EXPECT_EQ(big->RemovePoint(c.index), c.remove) << c.index;
        EXPECT_EQ(big->SwapPoints(0, c.index), PL_NOT_FOUND) << c.index;
    }
    EXPECT_EQ(big->SetPoint(-1, Nth(50)), PL_NOT_FOUND);
    // RemovePoints refuses reversed and outside ranges with -1.
    for (auto [from, to] : {std::pair{3, 2}, std::pair{-1, 2}, std::pair{0, 5}})
        EXPECT_EQ(big->RemovePoints(from, to), PL_FAILED) << from << ".." << to;
    // None of the refused calls above may have changed the count.
    EXPECT_EQ(big->GetCount(), 5);

    // SetPoint at n or beyond appends at n.
    ASSERT_EQ(big->SetPoint(9, Nth(50)), PL_DONE);
    // Setting index 9 in a list of five adds the point at index 5 and leaves no gap.
    ExpectPoints(*big, {Nth(0), Nth(1), Nth(2), Nth(3), Nth(4), Nth(50)});
    ASSERT_EQ(big->SetPoint(2, Nth(60)), PL_DONE);
    ASSERT_EQ(big->SwapPoints(0, 5), PL_DONE);
    ExpectPoints(*big, {Nth(50), Nth(1), Nth(60), Nth(3), Nth(4), Nth(0)});
    // The order differs from the list's, which makes no difference to bounds. Nth(60) and Nth(50)
    // lie outside the first five points, so both edits must have widened the rectangle.
    ExpectSameRect(big->GetBounds(), BoundsOf({Nth(0), Nth(1), Nth(60), Nth(3), Nth(4), Nth(50)}));
}

TEST(BigPointList, InsertionOutOfRangeIsReportedAndRefused) {
    struct Case { std::int32_t index, count; };
    // Five points allow insertion at 0 to 5, the last being an append, so 7 is the wrong side of
    // the end. The last case shows that an empty list does not take just any index either.
    const Case cases[] = {{7, 5}, {-1, 5}, {-12, 5}, {INT32_MIN, 5}, {3, 0}};
    for (const auto& c : cases) {
        auto big = MakeBig(NthPoints(c.count));
        // Expected only after MakeBig has used up its own box, so the two stay in order.
        scriptedPrompter().expect(ui::IDOK, "InsertPoints at index out of range");
        const clsDPoint one = Nth(77);
        EXPECT_EQ(big->InsertPoints(c.index, &one, 1, 1), PL_NOT_FOUND) << c.index;
        EXPECT_EQ(big->GetCount(), c.count) << c.index;
    }
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
}

// ---- Measures and searches ----

TEST(BigPointList, RangeBoundsLengthAndSearch) {
    // After the fifth point is removed, four corners of a square with side 10000 remain. Open, its
    // length is three sides; closing it adds the fourth, from the last point to the first.
    auto big = MakeBig({clsDPoint(0.0, 0.0), clsDPoint(10000.0, 0.0), clsDPoint(10000.0, 10000.0),
                        clsDPoint(0.0, 10000.0), clsDPoint(0.0, 0.0)});
    big->RemovePoint(4);
    EXPECT_DOUBLE_EQ(big->GetLength(), 30000.0);
    big->SetClosed(true);
    EXPECT_DOUBLE_EQ(big->GetLength(), 40000.0);
    // From index 3 to index 1 the way goes on through the closing side and point 0, so it is two
    // sides long.
    EXPECT_DOUBLE_EQ(big->GetLengthBetween(3, 1), 20000.0);
    // This range wraps as well and covers points 3 and 0, which both have x = 0.
    ExpectSameRect(big->GetRangeBounds(3, 0), Rectangle(0.0, 0.0, 0.0, 10000.0));
    ExpectSameRect(big->GetRangeBounds(1, 2), Rectangle(10000.0, 0.0, 0.0, 10000.0));
    // Equal indexes stand for the whole list, not for one point.
    ExpectSameRect(big->GetRangeBounds(2, 2), big->GetBounds());

    std::int32_t at = -1;
    EXPECT_EQ(big->FindPoint(clsDPoint(10000.0, 10000.0), &at, POINT_INDEX_START), PL_DONE);
    EXPECT_EQ(at, 2);
    // The search starts at the given index and does not wrap round to find the match at 2.
    EXPECT_EQ(big->FindPoint(clsDPoint(10000.0, 10000.0), &at, 3), PL_NOT_FOUND);
    EXPECT_EQ(big->FindPoint(clsDPoint(50000.0, 0.0), &at, 0), PL_NOT_FOUND);
    big->AddPoint(clsDPoint(10000.0, 10000.0));
    big->AddPoint(clsDPoint(10000.0, 10000.0));
    EXPECT_EQ(big->CountOccurrences(clsDPoint(10000.0, 10000.0)), 3);
    // Only neighbouring equal points are merged. The two just added become one, while the match at
    // index 2 stays, so five points and two matches are left.
    ASSERT_EQ(big->RemoveRepeats(), PL_DONE);
    EXPECT_EQ(big->GetCount(), 5);
    EXPECT_EQ(big->CountOccurrences(clsDPoint(10000.0, 10000.0)), 2);
    // Takes out a single match, not all of them.
    ASSERT_EQ(big->RemovePointEqualTo(clsDPoint(10000.0, 10000.0)), PL_DONE);
    EXPECT_EQ(big->CountOccurrences(clsDPoint(10000.0, 10000.0)), 1);
    EXPECT_EQ(big->GetCount(), 4);

    auto empty = MakeBig({});
    EXPECT_EQ(empty->GetLength(), 0.0);
    // With no points the range indexes do not matter; the result is the zero rectangle.
    ExpectSameRect(empty->GetRangeBounds(3, 1), Rectangle(0.0, 0.0, 0.0, 0.0));
}

TEST(BigPointList, MoveToKeepsHeightsAndTransformRecomputesBounds) {
    auto big = MakeBig({clsDPoint(1000.0, 2000.0, 7000.0), clsDPoint(5000.0, 9000.0)});
    // Moves without rounding; the bounds origin becomes the point.
    ASSERT_EQ(big->MoveTo(clsDPoint(100.5, 200.25)), PL_DONE);
    // The lower left of the bounds, (1000, 2000), goes to (100.5, 200.25), a shift of -899.5 and
    // -1799.75. So 5000 becomes 4100.5 and 9000 becomes 7200.25, while the height of 7000 is left
    // alone.
    ExpectPoints(*big, {clsDPoint(100.5, 200.25, 7000.0), clsDPoint(4100.5, 7200.25)});
    ExpectSameRect(big->GetBounds(), Rectangle(100.5, 200.25, 4000.0, 7000.0));
    EXPECT_EQ(big->GetPosition().x, 100.5);

    ASSERT_EQ(big->Transform(clsTransform(2.0, 0.0, 0.0, 2.0, 0.0, 0.0)), PL_DONE);
    // Doubling doubles origin and size alike: 100.5 becomes 201 and the width of 4000 becomes
    // 8000. The values are still not rounded.
    ExpectSameRect(big->GetBounds(), Rectangle(201.0, 400.5, 8000.0, 14000.0));
    big->RoundToPrecision();
    // Rounding is a step of its own: 201 and 400.5 go to 0, 8201 to 8000 and 14400.5 to 14000.
    ExpectPoints(*big, {clsDPoint(0.0, 0.0, 7000.0), clsDPoint(8000.0, 14000.0)});
}

// ---- Copies ----

TEST(BigPointList, CopiesGoBothWays) {
    const auto points = NthPoints(BlockLimit() + 10);
    auto big = MakeBig(points);
    big->SetClosed(true);

    // Without a target: another big list, without a holder.
    scriptedPrompter().expect(ui::IDOK, INSTANTIATED);
    // The clone belongs to the caller, and being a new big list it shows a box too.
    std::unique_ptr<clsPointList> clone(big->CloneInto(nullptr));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_EQ(clone->GetHolder(), nullptr);
    EXPECT_TRUE(clone->IsClosed());
    ExpectPoints(*clone, points);

    // Into a generic list, and back by CopyFrom.
    clsGenericPointList generic;
    // When a target is given it is filled and returned, so nothing new has to be freed.
    ASSERT_EQ(big->CloneInto(&generic), &generic);
    ExpectPoints(generic, points);
    EXPECT_TRUE(generic.IsClosed());
    auto other = MakeBig(NthPoints(3, 900));
    // Opened again, so the flag that CopyFrom passes on is the source's present one.
    generic.SetClosed(false);
    ASSERT_EQ(other->CopyFrom(&generic), PL_DONE);
    ExpectPoints(*other, points);
    EXPECT_FALSE(other->IsClosed());
    ExpectSameRect(other->GetBounds(), generic.GetBounds());
}

// ---- Raw data ----

TEST(BigPointList, RawDataIsTheStoredFormAndReadsBackThroughTheHolder) {
    // The list below must have at least 3000 points for the holder to make a big one, and more
    // than 2500 for the height set at that index.
    const PointLimit limit(3000);
    std::vector<clsDPoint> points = NthPoints(BlockLimit() * 2 + 50);
    points[5].z = 2000.0;
    points[2500].z = -123000.0;
    clsPointListHolder holder;
    scriptedPrompter().expect(ui::IDOK, INSTANTIATED);
    ASSERT_EQ(holder.Create(static_cast<std::int32_t>(points.size()), points.data()), PL_DONE);
    holder.GetMutableList()->SetClosed(true);

    // What a document writer does: compact, ask again, store the raw bytes.
    clsPointList* list = holder.GetMutableList()->Compact();
    // Compact may answer with another list for other kinds, so the raw data is read from the
    // returned pointer.
    ASSERT_EQ(list, holder.GetList());
    ASSERT_EQ(list->GetClassID(), CLASSID_BIG_POINT_LIST);
    const void* data = nullptr;
    const std::size_t size = list->GetRawData(&data);
    ASSERT_NE(data, nullptr);
    ASSERT_GT(size, PACKED_HEADER_SIZE);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    EXPECT_TRUE(CheckPackedStream(bytes, size, list->GetCount()));

    // Reading it back gives the same points, bounds and closed flag.
    clsPointListHolder read;
    // The reader is given a copy of the bytes, so it does not depend on the buffer behind
    // GetRawData.
    ASSERT_EQ(read.CreateFromStored(list->GetCount(), CopyPackedStream(bytes, size), size, list->GetBounds(),
                                    list->IsClosed()),
              PL_DONE);
    // Stored data comes back as a compressed list although the count is above the limit; that
    // limit is not applied here.
    EXPECT_EQ(read.GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    ExpectPoints(*read.GetList(), points);
    EXPECT_TRUE(read.GetList()->IsClosed());
    EXPECT_TRUE(read.GetList()->Is3D());
    ExpectSameRect(read.GetList()->GetBounds(), list->GetBounds());

    // The raw data follows later changes.
    ASSERT_EQ(list->RemovePoints(0, list->GetCount() - 3), PL_DONE);
    // The removal runs through index count - 3 and leaves two points. The data has to be asked for
    // again after a change, as the earlier pointer and size describe the old contents.
    const std::size_t smaller = list->GetRawData(&data);
    clsDPoint decoded[2];
    ASSERT_TRUE(DecodeCoordinateStream(static_cast<const std::uint8_t*>(data), smaller, 2, 3, decoded));
    EXPECT_EQ(decoded[1].x, points.back().x);

    // No points: the header of an empty stream.
    auto empty = MakeBig({});
    EXPECT_EQ(empty->GetRawData(&data), PACKED_HEADER_SIZE);
}

// Follows who owns the array: it stays with the test after a refusal and passes to the list on
// success. The size is given in bytes, the count in points.
TEST(BigPointList, AdoptsAPointArray) {
    auto big = MakeBig(NthPoints(3));
    const Rectangle bounds = big->GetBounds();
    const std::int32_t n = BlockLimit() + 5;
    clsDPoint* array = AllocPointArray(PointCapacity(n));
    for (std::int32_t i = 0; i < n; ++i) array[i] = Nth(i + 40);
    const std::size_t size = PointCapacity(n) * sizeof(clsDPoint);
    // Smaller than its count: refused, the list and the array stay as they were.
    EXPECT_EQ(big->AdoptPointArray(array, size, PointCapacity(n) + 1), PL_FAILED);
    // Only a refusal that left the array alone allows it to be handed in again below.
    ExpectPoints(*big, NthPoints(3));
    EXPECT_EQ(big->AdoptPointArray(array, size, n), PL_DONE);  // freed by the list (the sanitizer build checks)
    ExpectPoints(*big, NthPoints(n, 40));
    // Adopting does not work out new bounds; those of the earlier three points are still there.
    ExpectSameRect(big->GetBounds(), bounds);
    // A null array with no points is accepted and empties the list.
    EXPECT_EQ(big->AdoptPointArray(nullptr, 0, 0), PL_DONE);
    EXPECT_EQ(big->GetCount(), 0);
}
