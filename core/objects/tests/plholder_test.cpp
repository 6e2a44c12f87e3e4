/*
 * Exercises a point list that holds exactly one point and the holder that swaps one kind of list
 * for another as the number of points changes. Edits go through the holder's mutable list, and a
 * call that outgrows the one-point kind replaces the list inside the holder. The tests therefore
 * fetch the list from the holder again after such an edit instead of reusing an earlier pointer.
 * Two pieces of state are shared: the queue that expanded lists enter, and the scripted prompter,
 * whose expected message has to be registered before the call that reports it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/objects/COMPLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

using SinglePointList = PointListTest;
using PointListHolder = PointListTest;

}  // namespace

// ---- Single-point list ----

TEST_F(SinglePointList, AnswersForItsOnePoint) {
    // Coordinates snap to the nearest thousand at this precision, so 7400 becomes 7000 and 2600
    // becomes 3000. The third argument makes the point three-dimensional.
    clsSinglePointList list(clsDPoint(7400.0, 2600.0, 300.0));
    clsDPoint p;
    EXPECT_EQ(list.GetClassID(), CLASSID_SINGLE_POINT_LIST);
    EXPECT_EQ(list.GetCount(), 1);
    ASSERT_EQ(list.GetPoint(0, &p), 0);
    EXPECT_EQ(p.x, 7000);  // rounded
    EXPECT_EQ(p.y, 3000);
    // An index the list does not have gives -1, whereas a search that finds nothing gives -3. The
    // checks below keep the two codes apart.
    EXPECT_EQ(list.GetPoint(1, &p), -1);
    EXPECT_EQ(list.GetLastPoint(&p), 0);
    EXPECT_TRUE(list.Is3D());
    // The call is accepted but has no effect: a single point cannot form a closed outline.
    list.SetClosed(true);
    EXPECT_FALSE(list.IsClosed());
    ExpectBounds(list.GetBounds(), 7000, 3000, 0, 0);
    // The range is ignored. Even the reversed range 4 to 1 yields the zero-sized box at the point.
    ExpectBounds(list.GetRangeBounds(4, 1), 7000, 3000, 0, 0);
    EXPECT_EQ(list.GetLength(), 0.0);

    const clsDPoint here = P(7, 3);
    int index = -1;
    EXPECT_EQ(list.FindPoint(here, &index, POINT_INDEX_START), 0);
    EXPECT_EQ(index, 0);
    // The search begins after the given index, so starting from 1 skips the only point even though
    // it would match.
    EXPECT_EQ(list.FindPoint(here, &index, 1), -3);
    EXPECT_EQ(list.FindPoint(A, &index, 0), -3);
    EXPECT_EQ(list.CountOccurrences(here), 1);
    EXPECT_EQ(list.CountOccurrences(A), 0);
    // Swapping the point with itself counts as success; a partner index of 1 does not exist and is
    // refused.
    EXPECT_EQ(list.SwapPoints(0, 0), 0);
    EXPECT_EQ(list.SwapPoints(0, 1), -1);
    EXPECT_EQ(list.RemovePoints(0, 1), -1);
    EXPECT_EQ(list.RemovePoint(1), -1);
    EXPECT_EQ(list.ReplacePoint(A, 1), -1);
    EXPECT_EQ(list.RemovePointEqualTo(A), -3);
    EXPECT_EQ(list.Rotate(1), 0);
    // Compacting returns the list itself, with no conversion to another kind.
    EXPECT_EQ(list.Compact(), &list);

    // Overwriting or moving the one point keeps the count at one, so these edits succeed even
    // though this list has no holder to replace it.
    EXPECT_EQ(list.ReplacePoint(A, 0), 0);
    EXPECT_EQ(list.SetPoint(0, B), 0);
    list.GetPoint(0, &p);
    EXPECT_EQ(p, B);
    EXPECT_EQ(list.MoveTo(C), 0);
    EXPECT_EQ(list.GetPosition(), C);
    // The point lands on the rectangle's position D. The width and height of 100 cannot be
    // represented and are dropped.
    list.SetBounds(Rectangle(D, 100, 100));
    EXPECT_EQ(list.GetPosition(), D);

    // Starting from a null array with capacity 0 makes the list allocate the array and report its
    // capacity. The caller then owns it and releases it with FreePointArray, after reusing it here
    // as the target for GetPoints.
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
    EXPECT_EQ(list.GetRawData(&raw), STORED_POINT_SIZE);

    // Made empty it holds the empty point: the origin without a height.
    clsSinglePointList blank;
    blank.GetPoint(0, &p);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.z, UNASSIGNED_DOUBLE);
    EXPECT_EQ(blank.GetPrecision(), 3);
    EXPECT_FALSE(blank.Is3D());
}

TEST_F(SinglePointList, ReadsNeverExpandAppendsKeepTheFirstPoint) {
    clsPointListHolder holder;
    holder.Create(1, &A);
    // Kept to prove by pointer comparison that the reads below leave the same list object in the
    // holder.
    clsPointList* single = holder.GetList();
    EXPECT_EQ(single->GetLength(), 0.0);
    // Index 5 lies beyond the list, yet the length is simply 0 and the list is not expanded to
    // answer.
    EXPECT_EQ(single->GetLengthBetween(0, 5), 0.0);
    for (const Rectangle& r : {single->GetRangeBounds(3, 9), single->GetBounds()}) {
        EXPECT_EQ(r.MinX(), A.x);
        EXPECT_EQ(r.MinY(), A.y);
        EXPECT_EQ(r.Width(), 0.0);
        EXPECT_EQ(r.Height(), 0.0);
    }
    clsDPoint two[2];
    EXPECT_EQ(single->GetPoints(two, 0, 2), 0);
    EXPECT_EQ(holder.GetList(), single);  // still the one-point list

    // With a null target the clone is a newly allocated list that the caller must delete, hence
    // the unique_ptr.
    std::unique_ptr<clsPointList> clone(single->CloneInto(nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassID(), CLASSID_SINGLE_POINT_LIST);
    EXPECT_TRUE(SamePoints(clone.get(), {A}));

    const clsDPoint four[] = {B, C, D, A};
    // This append replaces the list in the holder, so the earlier pointer is not used from here
    // on. The existing A stays first and the appended duplicate A is kept, giving five points.
    EXPECT_EQ(holder.GetMutableList()->AddPoints(4, four, false), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C, D, A}));
}

TEST_F(SinglePointList, SetPointAtAnyOtherIndexAddsThePoint) {
    // The values cover one past the end, far past the end, and two negatives including the
    // smallest. Each of them appends B instead of failing. A fresh holder is needed per turn
    // because the append changes the kind of list.
    for (std::int32_t index : {1, 7, -1, INT32_MIN}) {
        clsPointListHolder holder;
        holder.Create(1, &A);
        EXPECT_EQ(holder.GetMutableList()->SetPoint(index, B), 0) << index;
        EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST) << index;
        EXPECT_TRUE(SamePoints(holder.GetList(), {A, B})) << index;
    }
    clsPointListHolder holder;
    holder.Create(1, &A);
    // Index 0 is the one that overwrites: the count stays at one and so does the kind.
    EXPECT_EQ(holder.GetMutableList()->SetPoint(0, B), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_SINGLE_POINT_LIST);
    EXPECT_TRUE(SamePoints(holder.GetList(), {B}));
}

TEST_F(SinglePointList, FreeStandingListCannotChangeItsKind) {
    // Growing or emptying the list means being replaced by a generic list inside a holder. With no
    // holder these calls fail with -1, GetEditable returns the list itself, and nothing enters the
    // queue.
    clsSinglePointList list(A);
    EXPECT_EQ(list.AddPoint(B), -1);
    EXPECT_EQ(list.RemovePoint(0), -1);
    EXPECT_EQ(list.GetEditable(), &list);
    EXPECT_EQ(Queue().GetCount(), 0);
}

// ---- Holder: kinds and transitions ----

TEST_F(PointListHolder, CreatePicksTheKindByCount) {
    const clsDPoint pts[] = {A, B, C};
    // The fields are the count and points passed to Create, then the expected kind and the
    // expected number of points. The last two differ from the request when a count of 1 comes
    // without points: the result is an empty generic list.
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
        // The same holder serves all cases, so from the second one on Create also has to replace
        // an existing list.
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
    // The raw pointer refers to the point array inside the very list that Create replaces. Create
    // has to read the points before it destroys the old list, or A, B and C would be lost.
    ASSERT_EQ(holder.Create(3, static_cast<const clsDPoint*>(raw)), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C}));
}

TEST_F(SinglePointList, ExpandsIntoAQueuedGenericList) {
    clsPointListHolder holder;
    holder.Create(1, &A);
    clsPointList* single = holder.GetList();
    // The one-point list cannot store B, so the holder receives a generic list with A copied first
    // and B added after it. The new list points back to the same holder and becomes the single
    // entry in the queue.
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
    // The same call returns -1 on a list without a holder; here the holder can take the empty
    // replacement.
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
    // The step of -1 inserts the points in reverse, so {B, C} at index 0 of {A} gives C, B, A.
    EXPECT_EQ(holder.GetMutableList()->InsertPoints(0, more, 2, -1), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {C, B, A}));
    holder.Create(1, &A);
    // The list is appended to itself. The argument is the one-point list being replaced during the
    // call, so its point must still be readable while the expanded list is filled; the result is A
    // twice.
    EXPECT_EQ(holder.GetMutableList()->AddPointListReversed(holder.GetList()), 0);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, A}));
}

TEST_F(SinglePointList, RawDataIsTheStoredRecordByteForByte) {
    // x, y, z little-endian, the precision byte, zeros to 32 bytes; whatever the memory
    // under the list held before (the sanitizer build and the padding bytes show it).
    struct Case {
        clsDPoint point;
        const char* bytes;
    };
    const Case cases[] = {
        {clsDPoint(5000, -6000),
         "0000000000 88B340 0000000000 70B7C0 A0C8EB85F3CCE17F 03 00000000000000"},
        {clsDPoint(123456789, 5000, 7000, 0),
         "00000054346F9D41 0000000000 88B340 0000000000 58BB40 00 00000000000000"},
    };
    for (const Case& c : cases) {
        alignas(clsSinglePointList) unsigned char storage[sizeof(clsSinglePointList)];
        // Filling the memory with a non-zero pattern first exposes padding that the constructor
        // leaves unwritten, because the comparison below covers the whole record and not just the
        // coordinates.
        std::memset(storage, 0xAB, sizeof storage);
        auto* list = new (storage) clsSinglePointList(c.point);
        const void* raw = nullptr;
        ASSERT_EQ(list->GetRawData(&raw), STORED_POINT_SIZE);
        const auto* bytes = static_cast<const std::uint8_t*>(raw);
        EXPECT_EQ(Bytes(bytes, bytes + STORED_POINT_SIZE), Hex(c.bytes)) << c.bytes;

        // The golden record reads back to the same point, from a plain buffer of its size.
        const Bytes record = Hex(c.bytes);
        clsDPoint back;
        ASSERT_TRUE(ReadStoredPoint(record.data(), record.size(), &back));
        EXPECT_TRUE(back.Equals3D(c.point));
        EXPECT_EQ(back.precision, c.point.precision);
        // Placement new into a local buffer means the destructor has to be called by hand, and the
        // memory itself must not be deleted.
        list->~clsSinglePointList();
    }
}

TEST_F(PointListHolder, CreateFromStoredReadsBackWhatWasStored) {
    clsPointListHolder holder;
    // One point: the stored record, in a buffer of its own kind; bytes after it are not
    // looked at, and the data stays the caller's.
    Bytes record = Hex("0000000000 88B340 0000000000 70B7C0 0000000000 58BB40 03 00000000000000");
    record.resize(64, 0xEE);
    ASSERT_EQ(holder.CreateFromStored(1, record.data(), record.size(), Rectangle(), true), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_SINGLE_POINT_LIST);
    // The closed flag was passed as true, but a one-point list does not keep it. The empty generic
    // list created next does.
    EXPECT_FALSE(holder.GetList()->IsClosed());
    clsDPoint p;
    holder.GetList()->GetPoint(0, &p);
    EXPECT_TRUE(p.Equals3D(clsDPoint(5000, -6000, 7000)));

    // A count of zero needs no data at all, so a null pointer with size 0 is accepted.
    ASSERT_EQ(holder.CreateFromStored(0, nullptr, 0, Rectangle(), true), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_TRUE(holder.GetList()->IsClosed());

    // Several points: the stream passes to the compressed list.
    const clsDPoint pts[] = {A, B, C};
    std::uint8_t* stream = EncodeCoordinateStream(pts, 3);
    ASSERT_EQ(holder.CreateFromStored(3, stream, PackedStreamBlockSize(stream), Rectangle(A, B), true), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_TRUE(holder.GetList()->IsClosed());
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B, C}));

    // What the writer stores after compaction reads back the same.
    MakeGeneric(holder, {A});
    // Compaction turns the generic list of one point into the one-point kind, so the raw data is
    // fetched through the holder afterwards. Its size, STORED_POINT_SIZE, confirms the change.
    holder.GetMutableList()->Compact();
    const void* raw = nullptr;
    const std::size_t size = holder.GetList()->GetRawData(&raw);
    ASSERT_EQ(size, STORED_POINT_SIZE);
    const auto* bytes = static_cast<const std::uint8_t*>(raw);
    // The bytes are copied out so that the record has its own lifetime, independent of the list
    // that produced it.
    const Bytes stored(bytes, bytes + size);
    clsPointListHolder back;
    ASSERT_EQ(back.CreateFromStored(1, const_cast<std::uint8_t*>(stored.data()), stored.size(), Rectangle(), false), 0);
    EXPECT_TRUE(SamePoints(back.GetList(), {A}));
}

TEST_F(PointListHolder, ShortOrDamagedStoredBytesLoseNothing) {
    // Each expected message is queued before the call that should raise it; a pending count of
    // zero afterwards shows that it was really reported.
    auto& prompter = scriptedPrompter();
    const Bytes good = Hex("0000000000 88B340 0000000000 70B7C0 A0C8EB85F3CCE17F 03 00000000000000");

    // A one-point record too short to hold a point is refused: the holder keeps its list.
    for (const Bytes& shortRecord : {Bytes(good.begin(), good.end() - 1), Bytes()}) {
        clsPointListHolder holder;
        MakeGeneric(holder, {A, B});
        clsPointList* before = holder.GetList();
        // A buffer of exactly the stored size: the sanitizer build sees any read outside it.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[std::max<std::size_t>(shortRecord.size(), 1)]);
        // The two inputs are 31 bytes, one short of a full record, and none at all. For the empty
        // one the buffer still has one byte, but the size passed on is 0.
        std::copy(shortRecord.begin(), shortRecord.end(), exact.get());
        prompter.expect(ui::IDOK, "Stored point is too short.");
        EXPECT_EQ(holder.CreateFromStored(1, exact.get(), shortRecord.size(), Rectangle(), true), -1);
        // The same pointer, not merely equal points, shows that the record was rejected before the
        // old list was touched.
        EXPECT_EQ(holder.GetList(), before);
        EXPECT_TRUE(SamePoints(holder.GetList(), {A, B}));
        EXPECT_EQ(prompter.pending(), 0u);
    }

    // A precision index out of range costs the precision only.
    for (std::uint8_t precision : {std::uint8_t{9}, std::uint8_t{0xFF}}) {
        Bytes record = good;
        // Three coordinates of 8 bytes each fill offsets 0 to 23, which puts the precision byte at
        // offset 24.
        record[24] = precision;
        clsPointListHolder holder;
        ASSERT_EQ(holder.CreateFromStored(1, record.data(), record.size(), Rectangle(), false), 0);
        clsDPoint p;
        ASSERT_EQ(holder.GetList()->GetPoint(0, &p), 0);
        // An unusable index falls back to the default precision and loading still succeeds. The
        // coordinates are compared with those read from the undamaged record.
        EXPECT_EQ(p.precision, DEFAULT_PRECISION);
        clsDPoint q;
        ASSERT_TRUE(ReadStoredPoint(good.data(), good.size(), &q));
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
    }

    // Damaged packed streams are taken over and handed back whole when stored again.
    struct Case {
        const char* what;
        std::int32_t count;
        Bytes bytes;
        const char* report;
    };
    const Case cases[] = {
        {"stream cut short", 3, Hex("0C000000 0E000000 0310 0102 0308 0308"),
         "Packed coordinate stream damaged (3 points)."},
        {"stream shorter than its offsets", 2, Hex("1000"), "Packed coordinate stream damaged (2 points)."},
        {"stream for fewer points", 4, Hex("0A000000 0C000000 0308 0308 0308"),
         "Packed coordinate stream damaged (4 points)."},
    };
    for (const Case& c : cases) {
        clsPointListHolder holder;
        // The holder takes over the block it is given, so it gets its own copy and c.bytes remains
        // available for the final comparison.
        std::uint8_t* block = CopyPackedStream(c.bytes.data(), c.bytes.size());
        prompter.expect(ui::IDOK, c.report);
        // Damage is reported to the user but the call still returns 0, unlike a short one-point
        // record, which is refused with -1.
        ASSERT_EQ(holder.CreateFromStored(c.count, block, c.bytes.size(), Rectangle(0, 0, 10, 10), true), 0)
            << c.what;
        EXPECT_EQ(prompter.pending(), 0u) << c.what;
        const void* raw = nullptr;
        const std::size_t size = holder.GetList()->GetRawData(&raw);
        const auto* bytes = static_cast<const std::uint8_t*>(raw);
        // Size and content must both match the input, so loading and saving a damaged stream does
        // not shorten or rewrite it.
        EXPECT_EQ(Bytes(bytes, bytes + size), c.bytes) << c.what;
    }
}

TEST_F(PointListHolder, AssignmentCopiesTheWholeGeometry) {
    clsPointListHolder source, target;
    MakeGeneric(source, {A, B, C});
    source.GetMutableList()->SetClosed(true);
    target.Create(1, &D);  // a single-point list takes all points, not just the first
    target = source;
    EXPECT_TRUE(SamePoints(target.GetList(), {A, B, C}));
    EXPECT_TRUE(target.GetList()->IsClosed());
    // The copied list must refer to its new holder. A back pointer still naming the source would
    // make later expansions replace the wrong holder's list.
    EXPECT_EQ(target.GetList()->GetHolder(), &target);

    clsPointListHolder empty;
    // This holder never had Create called and its list is null, so assignment has to build the
    // first list itself.
    empty = source;
    EXPECT_TRUE(SamePoints(empty.GetList(), {A, B, C}));

    // Copying no points leaves a one-point geometry empty, not holding a stale point.
    clsPointListHolder none, single;
    none.Create(0, nullptr);
    single.Create(1, &D);
    single = none;
    EXPECT_EQ(single.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(single.GetList()->GetCount(), 0);
}

TEST_F(PointListHolder, HolderAndSinglePointListUseThePointLimitToo) {
    auto& prompter = scriptedPrompter();
    // With the limit at 2, two points already count as big: reaching the limit is enough,
    // exceeding it is not required.
    const PointLimit limit(2);
    const clsDPoint pts[] = {A, B};
    clsPointListHolder holder;
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    ASSERT_EQ(holder.Create(2, pts), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B}));

    holder.Create(1, &A);
    prompter.expect(ui::IDOK, "clsBigPointList instantiated");
    // Expansion from one to two points reaches the limit as well, so the holder goes straight to a
    // big list instead of a generic one.
    EXPECT_EQ(holder.GetMutableList()->AddPoint(B), 0);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_BIG_POINT_LIST);
    EXPECT_TRUE(SamePoints(holder.GetList(), {A, B}));
    EXPECT_EQ(Queue().GetCount(), 0);  // big lists are never queued

    // Building a generic list of that many points at once is reported and goes on.
    clsCompressedPointList compressed(pts, 2);
    prompter.expect(ui::IDOK, "A big number of points!");
    // Constructing the generic list directly bypasses the holder's choice of kind. The limit then
    // only triggers a message, and both points are still expanded.
    clsGenericPointList expanded(&compressed);
    EXPECT_EQ(expanded.GetCount(), 2);
    EXPECT_EQ(prompter.pending(), 0u);
}
