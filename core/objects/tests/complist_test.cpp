/*
 * Tests point lists kept as a packed coordinate stream: how they are loaded, read, drawn, changed
 * and compacted again. A clsPointListHolder holds the current list. A change to a compressed list
 * puts a generic one in its place, and compaction swaps back, so the tests fetch the list from the
 * holder again after either step. Drawing is tested by decoding the same stream twice, with the
 * global FastDrawingSwitch off and on, and comparing the integer pairs. Tests that provoke a
 * message box register it with the scripted prompter before the call that raises it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/COMPLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "orbel/DXFORM.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

// Covers both ways a damaged stream can arrive. Loading through a holder keeps the bytes, while
// adoption into an existing list is refused and leaves that list as it was.
TEST(CompressedPointList, ADamagedStreamIsKeptWholeAndRefusedForAdoption) {
    const Bytes b = Hex("0C000000 0E000000 0310 0102 0308 0308");  // 3 points, X payload cut
    auto& prompter = scriptedPrompter();

    // Read from a document, the list takes the block over and keeps it as it came, so that
    // saving hands the same bytes back; it reports once, reads nothing, refuses changes.
    std::uint8_t* stored = CopyPackedStream(b.data(), b.size());
    // One expected box covers the load and the failed reads and changes after it, so a second
    // report for the same list would show up as an extra box.
    prompter.expect(ui::IDOK, "Packed coordinate stream damaged (3 points).");
    {
        clsPointListHolder holder;
        // The first argument is the point count that goes with the stream, and the last is the
        // closed flag. Loading returns PL_DONE even for a damaged stream, so a caller has to ask
        // IsSound() to learn of the damage.
        ASSERT_EQ(holder.CreateFromStored(3, stored, b.size(), Rectangle(0, 0, 10, 10), false), PL_DONE);
        auto* kept = static_cast<clsCompressedPointList*>(holder.GetMutableList());
        ASSERT_EQ(kept->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
        EXPECT_FALSE(kept->IsSound());
        clsDPoint p;
        EXPECT_NE(kept->GetPoint(0, &p), PL_DONE);
        EXPECT_NE(kept->Append(clsDPoint(1, 1)), PL_DONE);
        // A refused change must not expand the list. If Append had swapped in a generic list, the
        // holder would now return another object and the stored bytes would be lost.
        EXPECT_EQ(holder.GetList(), kept);
        const void* raw = nullptr;
        const std::size_t size = holder.GetList()->GetRawData(&raw);
        const auto* bytes = static_cast<const std::uint8_t*>(raw);
        // All bytes count here, since the stream cannot be decoded to find where its sound part
        // ends.
        EXPECT_EQ(Bytes(bytes, bytes + size), b);
    }
    EXPECT_EQ(prompter.pending(), 0u);

    // A second copy is needed because the holder's list took over the first block and is gone with
    // its scope.
    std::uint8_t* block = CopyPackedStream(b.data(), b.size());
    // Adoption refuses it too and keeps the list's own stream.
    const auto square = Square(0, 0, 10000);
    clsCompressedPointList list(square.data(), 4);
    prompter.expect(ui::IDOK, "Packed coordinate stream damaged (3 points).");
    // The count passed here is the stream's 3, not the list's 4. After the refusal the list must
    // still have its 4 points.
    EXPECT_EQ(list.AdoptPointArray(block, b.size(), 3), PL_FAILED);
    EXPECT_EQ(prompter.pending(), 0u);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(SamePoints(&list, square));
    // A refused block stays with the caller, so it is freed here. After a successful adoption the
    // list owns it, and freeing it as well would release it twice.
    FreePackedStream(block);

    // A sound stream is taken with its count; the bounds stay.
    const std::vector<clsDPoint> three = {{1000, 1000}, {2000, 3000}, {5000, 1000}};
    Stream other = Encode(three);
    // The new points span only 1000 to 5000 in x, the old square 0 to 10000. Bounds worked out
    // afresh would therefore differ from this saved copy.
    const Rectangle bounds = list.GetBounds();
    EXPECT_EQ(list.AdoptPointArray(other.get(), PackedStreamBlockSize(other.get()), 3), PL_DONE);
    // The list owns the block now, so the Stream gives up its pointer without freeing it.
    other.release();
    EXPECT_TRUE(SamePoints(&list, three));
    ExpectSameRect(list.GetBounds(), bounds);
    // One box for each of the two damaged streams, and none for the sound adoption.
    EXPECT_EQ(prompter.boxes().size(), 2u);
}

// A stored block may be longer than the stream inside it. The list must read its points normally
// and hand back only the bytes the stream uses, or the padding would be saved again.
TEST(CompressedPointList, StoredBytesBeyondTheStreamAreNotHandedOn) {
    const std::vector<clsDPoint> points = {{1000, 2000}, {3000, 5000}};
    Stream s = Encode(points);
    Bytes padded = BytesOf(s);
    const std::size_t used = padded.size();
    // Seven filler bytes follow the stream, so the block is used + 7 bytes long while GetRawData
    // must report used.
    padded.resize(used + 7, 0xEE);
    std::uint8_t* block = CopyPackedStream(padded.data(), padded.size());
    clsPointListHolder holder;
    // The points run from 1000 to 3000 in x and from 2000 to 5000 in y, so the rectangle is given
    // as origin, then width 2000 and height 3000.
    ASSERT_EQ(holder.CreateFromStored(2, block, padded.size(), Rectangle(1000, 2000, 2000, 3000), false), PL_DONE);
    EXPECT_TRUE(SamePoints(holder.GetList(), points));
    const void* raw = nullptr;
    EXPECT_EQ(holder.GetList()->GetRawData(&raw), used);
}

// ---- Drawing: the integer path against the general one ----

namespace {

// Device coordinates split by axis, so that a whole axis can be compared with one EXPECT_EQ.
struct DevicePairs {
    std::vector<std::int32_t> x, y;
};

// Decodes the stream straight to device coordinates by the chosen path and copies the pairs out.
// The n passed must be the stream's own point count, or the decoder refuses and the EXPECT_TRUE
// fails.
DevicePairs Draw(const Stream& s, std::int32_t n, const clsTransform& t, std::int32_t limit, bool fast) {
    // The point array doubles as the output buffer: the decoder leaves integer pairs in it, which
    // GetDevicePair picks out by index. Its elements are not to be read as points afterwards.
    std::vector<clsDPoint> array(n);
    FastDrawingSwitch = fast ? 1 : 0;
    const bool ok = DecodeToDevicePoints(s.get(), PackedStreamBlockSize(s.get()), n, array.data(), t, limit);
    // The switch is global, so it goes back to 0 before anything else draws. Otherwise later tests
    // would run on the integer path unawares.
    FastDrawingSwitch = 0;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(ok);
    DevicePairs out;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t x, y;
        GetDevicePair(array.data(), i, &x, &y);
        out.x.push_back(x);
        out.y.push_back(y);
    }
    return out;
}

// Draws the points both ways. Truncated divisors cost about one unit in 5000 of the
// offset from the first point, and each truncation one unit.
void ExpectPathsAgree(const std::vector<clsDPoint>& points, const clsTransform& t, std::int32_t limit,
                      const std::string& what) {
    const auto n = static_cast<std::int32_t>(points.size());
    Stream s = Encode(points);
    const DevicePairs general = Draw(s, n, t, limit, false);
    const DevicePairs fast = Draw(s, n, t, limit, true);
    for (std::int32_t i = 0; i < n; ++i) {
        const double dx = std::fabs(points[i].x - points[0].x), dy = std::fabs(points[i].y - points[0].y);
        // The allowance grows with the distance from the first point in device units. An offset of
        // 20000 units allows 3 + 20000 / 4000 = 8, a little more than the 4 units that one in 5000
        // would cost plus truncation.
        const double slackX = 3 + (std::fabs(t.A()) * dx + std::fabs(t.B()) * dy) / 4000;
        const double slackY = 3 + (std::fabs(t.C()) * dx + std::fabs(t.D()) * dy) / 4000;
        // A fatal failure leaves this helper only, and the calling test goes on with its next
        // transform. That is why the message names the case.
        ASSERT_LE(std::abs(fast.x[i] - general.x[i]), slackX) << what << " point " << i;
        ASSERT_LE(std::abs(fast.y[i] - general.y[i]), slackY) << what << " point " << i;
    }
}

}  // namespace

// Runs one walk through transforms with different patterns of zero, negative and unequal
// coefficients, since each coefficient gets its own divisor on the integer path.
TEST(DeviceCoding, IntegerPathAgreesWithTheGeneralPath) {
    const std::vector<clsDPoint> points = RandomWalk(5000, 5, 20000.0);
    const double k = 1.0 / 2345.6;  // about 2.3 mm a pixel
    struct Case {
        const char* what;
        clsTransform t;
    };
    // The first four arguments are a, b, c and d, with device x = a * x + b * y plus an offset. In
    // "rotated" 0.8 and 0.6 have squares that add up to 1, so the scale stays k.
    const Case cases[] = {
        {"view, y up", clsTransform(k, 0, 0, k, -204000, -75000)},
        {"view, y down", clsTransform(k, 0, 0, -k, -204000, 75100)},
        {"quarter turn", clsTransform(0, -k, k, 0, 75000, -204000)},
        {"near quarter turn", clsTransform(k * 0.0174524, -k * 0.9998477, k * 0.9998477, k * 0.0174524, 71000, -207000)},
        {"rotated", clsTransform(k * 0.8, -k * 0.6, k * 0.6, k * 0.8, -120000, -180000)},
        {"shear (b = 0, c not)", clsTransform(k, 0, k * 0.3, k, -204000, -229000)},
        {"unequal axes", clsTransform(k, 0, 0, 40 * k, -204000, -3000000)},
        {"zoomed in", clsTransform(0.05, 0, 0, 0.05, -25600000, -9400000)},
    };
    for (const auto& c : cases) ExpectPathsAgree(points, c.t, 1 << 30, c.what);
}

// Where no precision is lost, the two paths must agree to the last unit, so whole axes are
// compared with no allowance. This also checks that both treat the limit alike.
TEST(DeviceCoding, ExactScalesGiveIdenticalPairsWithLimiting) {
    // One pixel a millimetre: every divisor is a power of two and both paths are exact.
    const std::vector<clsDPoint> points = RandomWalk(3000, 9, 3e6);
    const auto n = static_cast<std::int32_t>(points.size());
    Stream s = Encode(points);
    const clsTransform t(0.001, 0, 0, -0.001, -512345, 187654);
    // Two tight limits and one very large one, so that pairs are compared both with and without
    // the limit coming into play.
    for (std::int32_t limit : {32767, 1000, 1 << 30}) {
        const DevicePairs general = Draw(s, n, t, limit, false);
        const DevicePairs fast = Draw(s, n, t, limit, true);
        EXPECT_EQ(fast.x, general.x) << limit;
        EXPECT_EQ(fast.y, general.y) << limit;
    }
}

TEST(DeviceCoding, LongFeaturesAtHighZoomFallBackInsteadOfOverflowing) {
    // 4000 km end to end, up to 1000 pixels a micron: where the shifted deltas or the
    // results leave the integers, points take the general path (the sanitizer build
    // flags any overflow).
    std::vector<clsDPoint> points;
    // The first point is (-2e12, 2e12) and the last of the 41 is (2e12, -2e12), in micrometres,
    // which makes 4e12 along each axis.
    for (int i = 0; i <= 40; ++i) points.emplace_back(-2e12 + i * 1e11, 2e12 - i * 1e11);
    // After the far end the line jumps back next to its start, so points that fit integers follow
    // ones that do not. At zoom 1000 this point is only 1000 * 1000 = 1e6 units from the first.
    points.emplace_back(-2e12 + 1000, 2e12);
    points.emplace_back(-2e12 + 3000, 2e12 - 5000);
    // The offsets cancel the first point at every zoom: -2e12 * zoom + 2e12 * zoom = 0. The far
    // end then lies at 4e12 * zoom, which even at 0.05 is 2e11 and beyond 32 bits.
    for (double zoom : {1000.0, 1.0, 0.05})
        ExpectPathsAgree(points, clsTransform(zoom, 0, 0, zoom, 2e12 * zoom, -2e12 * zoom), 1 << 30,
                         "zoom " + std::to_string(zoom));
}

TEST(DeviceCoding, KeptDivisorsFollowEveryCoefficient) {
    // Two transforms sharing a and c but not b and d: the second must not draw with the
    // first one's divisors.
    const std::vector<clsDPoint> points = RandomWalk(200, 21, 1e6);
    Stream s = Encode(points);
    // The result is dropped on purpose. This draw only leaves its divisors behind for the next
    // transform to find.
    Draw(s, 200, clsTransform(0.001, 0, 0, 0.001, 0, 0), 1 << 30, true);
    ExpectPathsAgree(points, clsTransform(0.001, 0.0005, 0, 0.004, 0, 0), 1 << 30, "second");
}

// A value kept raw (5e12) and an unassigned one (NUL) cannot be drawn as integers. With the switch
// on, the result must therefore equal the general path's exactly, not just closely.
TEST(DeviceCoding, RawAndUnassignedValuesTakeTheGeneralPath) {
    const std::vector<clsDPoint> points = {{1000, 1000}, {5e12, 2000}, {NUL, 3000}, {4000, 4000}};
    Stream s = Encode(points);
    const clsTransform t(0.001, 0, 0, 0.001, 0, 0);
    const DevicePairs general = Draw(s, 4, t, 32767, false);
    const DevicePairs fast = Draw(s, 4, t, 32767, true);
    EXPECT_EQ(fast.x, general.x);
    EXPECT_EQ(fast.y, general.y);
    // Fixed values back up the comparison, which would also pass if both draws were wrong in the
    // same way: 1000 * 0.001 = 1, and 4000 * 0.001 = 4 for the last point.
    EXPECT_EQ(general.x[0], 1);
    EXPECT_EQ(general.y[3], 4);
}

TEST(DeviceCoding, ALateValueTheIntegerPathCannotTakeSendsEveryPointTheGeneralWay) {
    // The streams are drawn a chunk at a time: a raw or unassigned value far into the
    // stream comes to light after the first points were drawn in integers.
    const std::vector<clsDPoint> walk = RandomWalk(700, 31, 1e6);
    const auto n = static_cast<std::int32_t>(walk.size());
    const clsTransform t(1.0 / 2345.6, 0, 0, -1.0 / 2345.6, -218000, 80000);
    {
        Stream clean = Encode(walk);
        // Shows first that the two paths give different x values for this walk and transform.
        // Without that, the equality below would hold on either path and prove nothing about which
        // one was taken.
        ASSERT_NE(Draw(clean, n, t, 32767, true).x, Draw(clean, n, t, 32767, false).x) << "the paths never differ";
    }
    struct Case {
        const char* what;
        std::int32_t index;
        double x;
    };
    for (const Case& c : {Case{"raw", 450, 5e12}, Case{"unassigned", 600, NUL}}) {
        // Each case starts from the untouched walk and changes a single x, so that one value alone
        // decides the path for all 700 points.
        std::vector<clsDPoint> points = walk;
        points[c.index].x = c.x;
        Stream s = Encode(points);
        const DevicePairs general = Draw(s, n, t, 32767, false);
        const DevicePairs fast = Draw(s, n, t, 32767, true);
        // Points before the changed index must match as well. Had the early integer results been
        // kept, some of them could differ from the general ones.
        EXPECT_EQ(fast.x, general.x) << c.what;
        EXPECT_EQ(fast.y, general.y) << c.what;
    }
    // A stream that runs out in a later chunk is refused both ways.
    Stream s = Encode(walk);
    // One more point is asked for than the 700 the stream has, and the array has room for all 701.
    std::vector<clsDPoint> array(n + 1);
    for (std::uint8_t fast : {0, 1}) {
        FastDrawingSwitch = fast;
        EXPECT_FALSE(DecodeToDevicePoints(s.get(), PackedStreamBlockSize(s.get()), n + 1, array.data(), t, 32767));
        FastDrawingSwitch = 0;
    }
}

// Follows a list through its first change: setting the closed flag keeps the compressed list,
// while adding a point makes the holder replace it with a generic list that keeps the flag and the
// points.
TEST(CompressedPointList, TwoPointsAreCompressedAndTheFirstChangeExpands) {
    QueueDrain drain;
    const std::vector<clsDPoint> points = {{1000, 2000}, {3000, 5000}};
    clsPointListHolder holder;
    ASSERT_EQ(holder.Create(2, points.data()), PL_DONE);
    clsPointList* list = holder.GetList();
    EXPECT_EQ(list->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    list->SetClosed(true);  // a field only: no expansion
    EXPECT_EQ(holder.GetList(), list);
    EXPECT_TRUE(list->IsClosed());
    // Already compact, so the list returns itself and the pointer stays valid.
    EXPECT_EQ(list->Compact(), list);

    EXPECT_EQ(list->AddPoint(clsDPoint(7000, 1000)), PL_DONE);
    // The old pointer must not be used after the change, since the holder has replaced that list.
    // The new one is fetched from the holder.
    clsPointList* now = holder.GetList();
    EXPECT_EQ(now->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(now->GetCount(), 3);
    EXPECT_TRUE(now->IsClosed());
    // The expanded list waits in the application's queue to be compacted later, not at once.
    EXPECT_TRUE(GetCoreApp()->GetCompactionQueue().Contains(now));
    clsDPoint p;
    ASSERT_EQ(now->GetPoint(1, &p), PL_DONE);
    EXPECT_EQ(p.x, 3000);
}

TEST(CompressedPointList, RemovingOneOfTwoPointsLeavesAGenericListOfOne) {
    QueueDrain drain;
    const std::vector<clsDPoint> points = {{1000, 2000}, {3000, 5000}};
    clsPointListHolder holder;
    holder.Create(2, points.data());
    // The list is fetched from the holder again for each check, because the removal here and the
    // compaction below each replace it.
    EXPECT_EQ(holder.GetList()->RemovePoint(0), PL_DONE);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(holder.GetList()->GetCount(), 1);
    // Compaction makes it a single-point list.
    holder.GetList()->Compact();
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_SINGLE_POINT_LIST);
}

// Saves and reloads a list: the raw bytes must equal a fresh encoding of the same points, and a
// second list built from them must return the same values.
TEST(CompressedPointList, RawDataRebuildsTheSameListFromStoredBytes) {
    std::vector<clsDPoint> points = RandomWalk(777, 4);
    // At least this one point has a z, so Is3D() must hold for the reloaded list.
    points[5].z = 12000;
    clsPointListHolder holder;
    holder.Create(777, points.data());
    const clsPointList* list = holder.GetList();
    const void* raw = nullptr;
    const std::size_t size = list->GetRawData(&raw);
    Stream again(EncodeCoordinateStream(points.data(), 777));
    ASSERT_EQ(size, PackedStreamBlockSize(again.get()));
    EXPECT_EQ(std::memcmp(raw, again.get(), size), 0);

    clsPointListHolder stored;
    // The raw pointer still belongs to the first list, so the second holder gets a copy of its own
    // to take over.
    ASSERT_EQ(stored.CreateFromStored(777, CopyPackedStream(static_cast<const std::uint8_t*>(raw), size), size,
                                      list->GetBounds(), true),
              PL_DONE);
    const clsPointList* copy = stored.GetList();
    EXPECT_EQ(copy->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_TRUE(copy->IsClosed());
    EXPECT_TRUE(copy->Is3D());
    for (std::int32_t i = 0; i < 777; ++i) {
        clsDPoint a, b;
        ASSERT_EQ(list->GetPoint(i, &a), PL_DONE);
        ASSERT_EQ(copy->GetPoint(i, &b), PL_DONE);
        // Exact comparison is meant: both lists decode the same bytes, so there is no rounding to
        // allow for.
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << i;
    }
}

// The square runs (0, 0), (10000, 0), (10000, 10000), (0, 10000), and the expected values below
// follow from that order.
TEST(CompressedPointList, AnswersReadsFromTheStream) {
    clsPointListHolder holder;
    auto square = Square(0, 0, 10000);
    square[1].x = 10400;  // kept as 10000, and so bounded
    holder.Create(4, square.data());
    clsPointList* list = holder.GetList();
    const Rectangle b = list->GetBounds();
    EXPECT_EQ(b.MinX(), 0);
    EXPECT_EQ(b.MaxX(), 10000);
    EXPECT_FALSE(list->Is3D());
    EXPECT_EQ(list->GetLength(), 30000);  // 10400 came back as 10000
    list->SetClosed(true);
    // Closing adds the side from the last point back to the first: 3 * 10000 becomes 4 * 10000.
    EXPECT_EQ(list->GetLength(), 40000);
    EXPECT_EQ(list->GetLengthBetween(3, 1), 20000);
    // In a closed list a range whose start is past its end wraps round: 3 to 0 covers only the
    // left side, so both x bounds are 0. Going back through 2 and 1 would give a maximum of 10000.
    const Rectangle range = list->GetRangeBounds(3, 0);
    EXPECT_EQ(range.MinX(), 0);
    EXPECT_EQ(range.MaxX(), 0);
    EXPECT_EQ(range.MaxY(), 10000);
    EXPECT_EQ(list->GetRangeBounds(2, 2).MaxX(), 10000);

    clsDPoint out[3];
    // Five points are asked for from index 2, but only two are left. The count is cut to those,
    // which is also why three elements of room are enough.
    EXPECT_EQ(list->GetPoints(out, 2, 5), 2);
    EXPECT_EQ(out[0].x, 10000);
    EXPECT_EQ(out[1].y, 10000);
    EXPECT_EQ(list->GetPoints(out, 4, 1), 0);
    clsDPoint last;
    EXPECT_EQ(list->GetLastPoint(&last), PL_DONE);
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(list->GetPoint(4, &last), PL_NOT_FOUND);

    // Unlike the range bounds, the iterator walks backwards when the start is the larger index,
    // even in a closed list. It gives points 3, 2 and 1 with y of 10000, 10000 and 0; wrapping
    // would give 10000, 0, 0.
    clsPointIterator it = list->GetRangeIterator(3, 1);
    std::vector<double> ys;
    for (clsDPoint p; it.Next(&p) == PL_DONE;) ys.push_back(p.y);
    EXPECT_EQ(ys, (std::vector<double>{10000, 10000, 0}));
}

// A list's bounds are those of its points as it keeps them, however it was made, so that its
// position (the bounds' origin) is where its points are: points between millimetres round up
// as well as down, and bounds floored from them would lie a step below.
TEST(CompressedPointList, BoundsAreThoseOfThePointsAsKept) {
    // Rounded to the millimetre these become (1000, 1000), (3000, 3000) and (-2000, 1000), which
    // gives the bounds expected below. Flooring would turn the y of 700 into 0, a step below the
    // kept 1000.
    const std::vector<clsDPoint> taps = {{500.4, 1499.5}, {2500.5, 3000.2}, {-1500.5, 700}};
    // Kept at whole micrometres, the finest precision.
    std::vector<clsDPoint> fine = taps;
    for (clsDPoint& p : fine) p.SetPrecision(0);
    const auto n = static_cast<std::int32_t>(taps.size());
    struct Case {
        const char* what;
        const std::vector<clsDPoint>* points;
        // Selects how the list is made: 0 by a holder from the points, 1 by packing a generic
        // list, 2 by appending one generic list to another.
        int build;
        double minX, minY, maxX, maxY;
    };
    const Case cases[] = {
        {"packed from the points", &taps, 0, -2000, 1000, 3000, 3000},
        {"packed from a generic list", &taps, 1, -2000, 1000, 3000, 3000},
        {"appended to a generic list", &taps, 2, -2000, 1000, 3000, 3000},
        {"fine points appended to a generic list", &fine, 2, -1501, 700, 2501, 3000},
    };
    for (const Case& c : cases) {
        clsPointListHolder holder;
        clsGenericPointList source, appended;
        source.AddPoints(n, c.points->data(), false);
        // Declared outside the switch because list points into it until the end of the pass.
        std::unique_ptr<clsPointList> packed;
        const clsPointList* list = &appended;
        switch (c.build) {
            case 0:
                holder.Create(n, c.points->data());
                list = holder.GetList();
                break;
            case 1:
                packed = std::make_unique<clsCompressedPointList>(&source);
                list = packed.get();
                break;
            default: appended.AddPointList(&source); break;
        }
        SCOPED_TRACE(c.what);
        ASSERT_EQ(list->GetCount(), n);
        std::vector<clsDPoint> kept(taps.size());
        for (std::int32_t i = 0; i < n; ++i) list->GetPoint(i, &kept[static_cast<std::size_t>(i)]);
        const Rectangle b = list->GetBounds();
        // Bounds worked out from the points as read back, as a check that does not rest on the
        // fixed numbers in the table.
        const Rectangle around(kept.data(), n);
        EXPECT_EQ(b.MinX(), c.minX);
        EXPECT_EQ(b.MinY(), c.minY);
        EXPECT_EQ(b.MaxX(), c.maxX);
        EXPECT_EQ(b.MaxY(), c.maxY);
        EXPECT_TRUE(b.MinX() == around.MinX() && b.MinY() == around.MinY() && b.MaxX() == around.MaxX() &&
                    b.MaxY() == around.MaxY());
        clsDPoint position;
        list->CopyPosition(&position);
        EXPECT_EQ(position.x, c.minX);
        EXPECT_EQ(position.y, c.minY);
    }
}

// A search skips points outside the bounds, but one that misses them by a hair is reported, as it
// suggests bounds that were never rounded.
TEST(CompressedPointList, FindPointReportsBoundsThatLookUnsnapped) {
    clsPointListHolder holder;
    const auto square = Square(0, 0, 10000);
    holder.Create(4, square.data());
    const clsPointList* list = holder.GetList();
    std::int32_t index = -1;
    EXPECT_EQ(list->FindPoint(clsDPoint(10000, 10000), &index, POINT_INDEX_START), PL_DONE);
    EXPECT_EQ(index, 2);
    // The point (0, 0) is at index 0 and the search starts at 1, so it is not found: a search does
    // not wrap round to the start.
    EXPECT_EQ(list->FindPoint(clsDPoint(0, 0), &index, 1), PL_NOT_FOUND);
    // The y of 400 rounds to 0, so this counts the first corner.
    EXPECT_EQ(list->CountOccurrences(clsDPoint(0, 400)), 1);

    auto& prompter = scriptedPrompter();
    // Far outside the bounds, so it is turned down without a message.
    EXPECT_EQ(list->FindPoint(clsDPoint(1e9, 1e9), &index, 0), PL_NOT_FOUND);
    EXPECT_TRUE(prompter.boxes().empty());
    prompter.expect(ui::IDOK, "Bounding box possibly not set to precision.");
    // One micrometre beyond the right edge at 10000, and rounding would put it on that edge. The
    // box appears, and the answer is still not found, since no corner lies at y 5000.
    EXPECT_EQ(list->FindPoint(clsDPoint(10001, 5000), &index, 0), PL_NOT_FOUND);
    EXPECT_EQ(prompter.boxes().size(), 1u);
}

// Cloning has three outcomes: a new compressed list for the caller to own, a fill of the list
// passed in, or growth of the list itself.
TEST(CompressedPointList, ClonesAndCopiesIntoOtherLists) {
    clsPointListHolder holder;
    const auto square = Square(0, 0, 10000);
    holder.Create(4, square.data());
    holder.GetList()->SetClosed(true);
    std::unique_ptr<clsPointList> copy(holder.GetList()->CloneInto(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(copy->GetHolder(), nullptr);
    EXPECT_TRUE(copy->IsClosed());
    clsDPoint p;
    ASSERT_EQ(copy->GetPoint(2, &p), PL_DONE);
    EXPECT_EQ(p.y, 10000);
    // Without a holder nothing can take its place: changes are refused.
    EXPECT_EQ(copy->AddPoint(clsDPoint(1, 1)), PL_FAILED);
    // GetEditable cannot expand without a holder, so it returns the unchanged list. The caller
    // cannot take a non-null result as proof that changes will be accepted.
    EXPECT_EQ(copy->GetEditable(), copy.get());
    EXPECT_EQ(copy->GetCount(), 4);

    clsGenericPointList target;
    ASSERT_EQ(holder.GetList()->CloneInto(&target), &target);
    EXPECT_EQ(target.GetCount(), 4);
    EXPECT_TRUE(target.IsClosed());

    // Into itself: the list expands in its holder while the copy still needs its bounds
    // and closed flag (the sanitizer build sees any read of the deleted list).
    clsPointList* self = holder.GetList();
    // Taken by value beforehand, as self must not be touched once the call below has expanded it.
    const Rectangle bounds = self->GetBounds();
    clsPointList* grown = self->CloneInto(self);
    ASSERT_EQ(grown, holder.GetList());
    EXPECT_EQ(grown->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    // The 4 original points plus 4 copies of them.
    EXPECT_EQ(grown->GetCount(), 8);
    EXPECT_TRUE(grown->IsClosed());
    EXPECT_EQ(grown->GetBounds().MaxX(), bounds.MaxX());
}

// Compares the compressed list with a generic one for every pair of indices from -1 to n, which
// takes in reversed ranges and indices just out of range at both ends.
TEST(CompressedPointList, BoundsFollowTheGenericRulesWithUnassignedOrdinates) {
    // Ranges where every x (or y) is unassigned included.
    const std::vector<clsDPoint> points = {{NUL, 0}, {NUL, 1000}, {5000, 2000}, {3000, NUL}, {-2000, 4000}, {1000, NUL}};
    const auto n = static_cast<std::int32_t>(points.size());
    clsPointListHolder holder;
    holder.Create(n, points.data());
    const clsPointList* compressed = holder.GetList();
    ASSERT_EQ(compressed->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    clsGenericPointList generic;
    generic.AddPoints(n, points.data(), false);
    auto same = [](const Rectangle& a, const Rectangle& b) {
        return a.MinX() == b.MinX() && a.MinY() == b.MinY() && a.Width() == b.Width() && a.Height() == b.Height();
    };
    EXPECT_TRUE(same(compressed->GetBounds(), generic.GetBounds()));
    for (std::int32_t from = -1; from <= n; ++from) {
        for (std::int32_t to = -1; to <= n; ++to)
            EXPECT_TRUE(same(compressed->GetRangeBounds(from, to), generic.GetRangeBounds(from, to)))
                << from << ".." << to;
    }
    // Points 0 and 1 both lack an x, so the bound itself stays unassigned. The equality also shows
    // that NUL compares equal to itself, which a NaN would not.
    EXPECT_EQ(compressed->GetRangeBounds(0, 1).MinX(), NUL);
}

// Each change is made on a fresh compressed list. It must return what the generic list would and
// leave a generic list in the holder, even where the change itself is refused, as with Rotate on
// an open list or ReplacePoint at index 4.
TEST(CompressedPointList, ChangesForwardToTheExpandedList) {
    QueueDrain drain;
    const auto square = Square(0, 0, 10000);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        std::int32_t (*change)(clsPointList*);
        std::int32_t result;
        std::int32_t count;
    };
    const Case cases[] = {
        {"Reverse", [](clsPointList* l) { return l->Reverse(); }, 0, 4},
        {"Rotate", [](clsPointList* l) { return l->Rotate(1); }, 1, 4},  // open list: 1
        {"RemoveAll", [](clsPointList* l) { return l->RemoveAll(); }, 0, 0},
        {"RemovePoints", [](clsPointList* l) { return l->RemovePoints(1, 2); }, 0, 2},
        {"ReplacePoint out of range", [](clsPointList* l) { return l->ReplacePoint(clsDPoint(), 4); }, -3, 4},
        {"SetPoint appends", [](clsPointList* l) { return l->SetPoint(4, clsDPoint(5000, 5000)); }, 0, 5},
        {"AddPoints", [](clsPointList* l) {
             const clsDPoint more[2] = {{1, 1}, {2, 2}};
             return l->AddPoints(2, more, false);
         }, 0, 6},
        {"AddPointList of itself", [](clsPointList* l) { return l->AddPointList(l); }, 0, 8},
        {"CopyFrom itself", [](clsPointList* l) { return l->CopyFrom(l); }, 0, 4},
        {"MoveTo", [](clsPointList* l) { return l->MoveTo(clsDPoint(5000, 5000)); }, 0, 4},
        {"Transform", [](clsPointList* l) { return l->Transform(clsTransform(1, 0, 0, 1, 1000, 0)); }, 0, 4},
    };
    for (const auto& c : cases) {
        clsPointListHolder holder;
        holder.Create(4, square.data());
        // When the list is passed to itself, the argument is the very object being replaced. The
        // counts 8 for AddPointList and 4 for CopyFrom show that its points were still read.
        EXPECT_EQ(c.change(holder.GetList()), c.result) << c.what;
        EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST) << c.what;
        EXPECT_EQ(holder.GetList()->GetCount(), c.count) << c.what;
    }
    clsPointListHolder holder;
    holder.Create(4, square.data());
    // Asking for an editable list is enough to expand it, before any change is made.
    clsPointList* editable = holder.GetList()->GetEditable();
    EXPECT_EQ(editable, holder.GetList());
    EXPECT_EQ(editable->GetClassID(), CLASSID_GENERIC_POINT_LIST);
}

TEST(CompressedPointList, ExpandingWithAFullQueueNeverLosesTheListBeingRead) {
    // The oldest queued list is the one the change reads from; making room in the queue
    // compacts it, which must not happen while the change still reads it.
    QueueDrain drain;
    const auto square = Square(0, 0, 10000);
    std::vector<std::unique_ptr<clsPointListHolder>> queued;
    for (std::int32_t i = 0; i < COMPACTION_UPPER_MARK; ++i) {
        queued.push_back(std::make_unique<clsPointListHolder>());
        queued.back()->Create(4, square.data());
        // Adding a point expands the list and so queues it. The x differs from holder to holder
        // (20000, 21000 and so on), so a point can be traced to its source.
        queued.back()->GetList()->AddPoint(clsDPoint(20000.0 + i * 1000, 0));
    }
    ASSERT_EQ(GetCoreApp()->GetCompactionQueue().GetCount(), COMPACTION_UPPER_MARK);
    clsPointListHolder holder;
    holder.Create(4, square.data());
    // Expanding this list needs a place in the full queue, and the oldest entry, queued[0], is
    // also the source being read.
    ASSERT_EQ(holder.GetList()->AddPointList(queued[0]->GetList()), PL_DONE);
    // 4 corners of its own plus the source's 5 points. Index 8 is thus the point added to
    // queued[0], at x 20000.
    EXPECT_EQ(holder.GetList()->GetCount(), 9);
    clsDPoint p;
    ASSERT_EQ(holder.GetList()->GetPoint(8, &p), PL_DONE);
    EXPECT_EQ(p.x, 20000);
    // The source was compacted after all, but only once it had been read. One list left the queue
    // and one joined, so its length is unchanged.
    EXPECT_EQ(queued[0]->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(GetCoreApp()->GetCompactionQueue().GetCount(), COMPACTION_UPPER_MARK);
}

TEST(CompressedPointList, CompactionOfAnEmptyListIsTheHeaderAlone) {
    clsPointListHolder holder;
    holder.Create(0, nullptr);
    // Compaction puts a new list in the holder and returns it, so the result is the one to go on
    // with.
    clsPointList* compact = holder.GetList()->Compact();
    ASSERT_EQ(compact, holder.GetList());
    EXPECT_EQ(compact->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    const void* raw = nullptr;
    ASSERT_EQ(compact->GetRawData(&raw), 8u);
    EXPECT_EQ(std::memcmp(raw, Hex("08000000 08000000").data(), 8), 0);
}

// Draws the same points from a compressed and a generic list, which must land within one pixel of
// each other.
TEST(CompressedPointList, DrawsLikeTheGenericList) {
    const std::vector<clsDPoint> points = RandomWalk(1000, 8, 1e5);
    clsPointListHolder holder;
    holder.Create(1000, points.data());
    clsGenericPointList generic;
    generic.AddPoints(1000, points.data(), false);
    const clsTransform t(1.0 / 3000, 0, 0, -1.0 / 3000, -170000, 62000);
    // Null arrays with a capacity of 0 make ToDevicePoints allocate them and report their size.
    // The caller then owns them and frees them with FreePointArray.
    clsDPoint* a = nullptr;
    clsDPoint* b = nullptr;
    std::int32_t ca = 0, cb = 0;
    ASSERT_EQ(holder.GetList()->ToDevicePoints(t, &a, &ca, 32767), 1000);
    ASSERT_EQ(generic.ToDevicePoints(t, &b, &cb, 32767), 1000);
    EXPECT_GE(ca, 1000);
    for (std::int32_t i = 0; i < 1000; ++i) {
        std::int32_t ax, ay, bx, by;
        GetDevicePair(a, i, &ax, &ay);
        GetDevicePair(b, i, &bx, &by);
        // At 3000 micrometres a pixel, even a tiny difference can push a value over a pixel edge,
        // so neighbouring pixels are accepted.
        EXPECT_LE(std::abs(ax - bx), 1) << i;
        EXPECT_LE(std::abs(ay - by), 1) << i;
    }
    FreePointArray(a);
    FreePointArray(b);
}

// ---- Reading point by point: the decoded points a list keeps ----

namespace {

// Points on the millimetre grid, with a z on two of every three.
std::vector<clsDPoint> ZPoints(std::int32_t n, int seed) {
    // The seed shifts x, y and z, so lists made from different seeds differ at every index. For
    // seed 1 and i = 2, x is 1006, y is 7 + 4 = 11 and z is 3000.
    std::vector<clsDPoint> points;
    for (std::int32_t i = 0; i < n; ++i)
        points.push_back(P(seed * 1000 + i * 3, seed * 7 + (i * i) % 11, i % 3 == 0 ? NUL : (seed + i) * 1000.0));
    return points;
}

// Compares the bytes of the doubles, which is stricter than ==: 0.0 and -0.0 count as different
// here.
bool SameBits(const clsDPoint& a, const clsDPoint& b) {
    return std::memcmp(&a.x, &b.x, 8) == 0 && std::memcmp(&a.y, &b.y, 8) == 0 && std::memcmp(&a.z, &b.z, 8) == 0 &&
           a.precision == b.precision;
}

// Every point read alone, in a scattered order, is the expected one (n must not be a
// multiple of 7).
::testing::AssertionResult ReadsAs(const clsPointList* list, const std::vector<clsDPoint>& expected) {
    const auto n = static_cast<std::int32_t>(expected.size());
    if (list->GetCount() != n) return ::testing::AssertionFailure() << "count " << list->GetCount();
    for (std::int32_t k = 0; k < n; ++k) {
        // As 7 is prime, stepping by 7 modulo n visits each index exactly once unless n is a
        // multiple of 7. For n = 15 the order begins 0, 7, 14, 6, 13.
        const std::int32_t i = k * 7 % n;
        clsDPoint p;
        if (list->GetPoint(i, &p) != PL_DONE) return ::testing::AssertionFailure() << "point " << i << " unread";
        if (!SameBits(p, expected[static_cast<std::size_t>(i)]))
            return ::testing::AssertionFailure() << "point " << i << " is (" << p.x << ", " << p.y << ", " << p.z
                                                 << ")";
    }
    return ::testing::AssertionSuccess();
}

// An uncompressed list of the same points, whose lengths and bounds serve as the reference.
std::unique_ptr<clsGenericPointList> GenericOf(const std::vector<clsDPoint>& points) {
    auto list = std::make_unique<clsGenericPointList>();
    list->AddPoints(static_cast<std::int32_t>(points.size()), points.data(), false);
    return list;
}

}  // namespace

// Points decoded for one stream must not answer for another. The test tries what could confuse
// them: alternating lists, a new list at the address of a dead one, and new streams of equal
// count.
TEST(CompressedPointList, PointsReadOneByOneNeverComeFromAnotherStream) {
    auto& prompter = scriptedPrompter();
    const auto a = ZPoints(40, 1), b = ZPoints(50, 2), c = ZPoints(60, 3), d = ZPoints(45, 4), e = ZPoints(60, 5);
    // Raw storage lets lists be built one after another at the same address, which an ordinary
    // allocation would not guarantee.
    alignas(clsCompressedPointList) unsigned char storage[sizeof(clsCompressedPointList)];

    auto* first = new (storage) clsCompressedPointList(a.data(), 40);
    clsCompressedPointList second(b.data(), 50);
    EXPECT_TRUE(ReadsAs(first, a));
    EXPECT_TRUE(ReadsAs(&second, b));
    EXPECT_TRUE(ReadsAs(first, a));
    {
        // A third list read between them, then destroyed while its points are kept.
        clsCompressedPointList third(c.data(), 60);
        EXPECT_TRUE(ReadsAs(&third, c));
        EXPECT_TRUE(ReadsAs(&second, b));
        EXPECT_TRUE(ReadsAs(first, a));
        // Read last, so that the most recently decoded points are those of the list about to be
        // destroyed.
        EXPECT_TRUE(ReadsAs(&third, c));
    }

    // A new list where the first stood reads its own points.
    first->~clsCompressedPointList();
    // Only the address is shared with the first list; the points and the count (45, not 40) are
    // new.
    auto* again = new (storage) clsCompressedPointList(d.data(), 45);
    ASSERT_EQ(static_cast<void*>(again), static_cast<void*>(storage));
    EXPECT_TRUE(ReadsAs(again, d));
    EXPECT_EQ(again->GetLengthBetween(0, 44), GenericOf(d)->GetLengthBetween(0, 44));

    // A stream adopted in place of one that was read, twice with the same count.
    for (const auto* points : {&c, &e}) {
        Stream s = Encode(*points);
        ASSERT_EQ(second.AdoptPointArray(s.get(), PackedStreamBlockSize(s.get()), 60), PL_DONE);
        // Released only after the adoption has succeeded. Until then the Stream still has to free
        // the block.
        s.release();
        EXPECT_TRUE(ReadsAs(&second, *points));
        clsDPoint out[60];
        ASSERT_EQ(second.GetPoints(out, 0, 60), 60);
        EXPECT_TRUE(SameBits(out[59], (*points)[59]));
    }

    // A damaged stream where a sound one was read reports once and reads nothing.
    again->~clsCompressedPointList();
    Bytes cut = BytesOf(Encode(a));
    // With three bytes missing from the end, the stream no longer holds all 40 points.
    cut.resize(cut.size() - 3);
    prompter.expect(ui::IDOK, "Packed coordinate stream damaged (40 points).");
    auto* damaged = new (storage)
        clsCompressedPointList(40, CopyPackedStream(cut.data(), cut.size()), cut.size(), Rectangle(0, 0, 10, 10));
    EXPECT_FALSE(damaged->IsSound());
    // Every index fails, including points that lie before the cut: a damaged stream yields nothing
    // at all.
    for (std::int32_t i = 0; i < 40; ++i) {
        clsDPoint p;
        EXPECT_EQ(damaged->GetPoint(i, &p), PL_FAILED) << i;
    }
    clsDPoint out[40];
    EXPECT_EQ(damaged->GetPoints(out, 0, 40), 0);
    EXPECT_EQ(damaged->GetLengthBetween(0, 39), 0.0);
    // Objects built with placement new are not destroyed automatically, so each list in the
    // storage gets an explicit destructor call.
    damaged->~clsCompressedPointList();
    EXPECT_EQ(prompter.pending(), 0u);
    // One box in all, although 40 points, a run and a length were asked of the damaged list.
    EXPECT_EQ(prompter.boxes().size(), 1u);
}

// Points read one by one, in any order, are the very doubles the single-point decoder gives,
// for lists of every length around the one from which points are kept, and for streams with
// raw values and unassigned ordinates.
TEST(CompressedPointList, PointsReadOneByOneAreThoseOfTheStream) {
    std::vector<clsDPoint> raw = ZPoints(300, 6);
    raw[10].x = 4e18;  // beyond a 32-bit delta: raw doubles
    raw[11].x = -4e18;
    // Larger than a signed 64-bit integer can hold (about 9.2e18), so it could not pass through
    // one unharmed.
    raw[200].y = 1.5e19;
    const struct {
        const char* what;
        std::vector<clsDPoint> points;
    } cases[] = {
        {"short", ZPoints(15, 1)},  {"at the threshold", ZPoints(16, 2)}, {"just beyond", ZPoints(17, 3)},
        {"raw values", raw},     {"a long walk", RandomWalk(1201, 9)},
    };
    for (const auto& c : cases) {
        const auto n = static_cast<std::int32_t>(c.points.size());
        clsCompressedPointList list(c.points.data(), n);
        std::vector<clsDPoint> expected(c.points.size());
        // The expected points are decoded one at a time from the list's own stream, not taken from
        // the input, so rounding done while packing is already in them.
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(DecodeCoordinatePoint(list.GetStream(), list.GetStreamSize(), n, i, DEFAULT_PRECISION,
                                              &expected[static_cast<std::size_t>(i)]));
        EXPECT_TRUE(ReadsAs(&list, expected)) << c.what;
        // Backwards through the iterator, then runs of points, bounds and lengths.
        clsPointIterator it = list.GetRangeIterator(n - 1, 0);
        std::int32_t i = n - 1;
        for (clsDPoint p; it.Next(&p) == PL_DONE; --i)
            ASSERT_TRUE(SameBits(p, expected[static_cast<std::size_t>(i)])) << c.what << " point " << i;
        // The index drops by one per point, so ending at -1 proves that the iterator delivered all
        // n points down to index 0.
        EXPECT_EQ(i, -1) << c.what;
        const auto generic = GenericOf(expected);
        std::vector<clsDPoint> run(5);
        // The run ends exactly at the last point. The shortest list has 15 points, so n - 5 is
        // never negative.
        ASSERT_EQ(list.GetPoints(run.data(), n - 5, 5), 5);
        EXPECT_TRUE(SameBits(run[4], expected.back())) << c.what;
        // Lengths and bounds of inner ranges must equal those of a generic list built from the
        // decoded points.
        EXPECT_EQ(list.GetLengthBetween(2, n - 3), generic->GetLengthBetween(2, n - 3)) << c.what;
        ExpectSameRect(list.GetRangeBounds(3, n / 2), generic->GetRangeBounds(3, n / 2));
    }
}
