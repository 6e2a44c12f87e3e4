// A polyline split by a line: where it is cut, which side is handed out, and misses that
// leave the polyline alone.
#include "core/objects/POLYSPLIT.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"

// Each case splits a fresh polyline and checks both halves point by point, in order, so a reversed
// or rotated result fails too. An open line is cut at one crossing, a closed one at two, and both
// halves of a closed one stay closed.
TEST(PolylineSplit, CutsWhereTheLineCrossesAndHandsOutTheLeftPart) {
    const std::vector<clsDPoint> open{M(0, 0), M(10, 0), M(20, 0)};
    const std::vector<clsDPoint> square{M(0, 0), M(10, 0), M(10, 10), M(0, 10)};
    // The same four points as the square, but used open: no segment joins (0,10) back to (0,0).
    // The cut at x = 5 still crosses segments 0 and 2, so the start segment decides which crossing
    // is used.
    const std::vector<clsDPoint> u{M(0, 0), M(10, 0), M(10, 10), M(0, 10)};
    struct Case {
        const char* name;
        std::vector<clsDPoint> points;
        bool closed;
        clsDPoint a, b;
        // Index of the segment where the search begins. With 99, beyond the three segments of the
        // U, the result is the same as with 0.
        std::int32_t start;
        // The piece lies to the left when looking from a to b; kept is what remains in the
        // original object. Swapping a and b swaps the two, as the first two cases show.
        std::vector<clsDPoint> piece, kept;
    } cases[] = {
        // Cut running north: left is west.
        {"open, north", open, false, M(5, -10), M(5, 10), 0, {M(0, 0), M(5, 0)}, {M(5, 0), M(10, 0), M(20, 0)}},
        {"open, south", open, false, M(5, 10), M(5, -10), 0, {M(5, 0), M(10, 0), M(20, 0)}, {M(0, 0), M(5, 0)}},
        // At a vertex: the parts meet there without a doubled point.
        {"open, at a vertex", open, false, M(10, -1), M(10, 1), 0, {M(0, 0), M(10, 0)}, {M(10, 0), M(20, 0)}},
        {"closed", square, true, M(5, -5), M(5, 15), 0,
         {M(5, 10), M(0, 10), M(0, 0), M(5, 0)}, {M(5, 0), M(10, 0), M(10, 10), M(5, 10)}},
        // The search starts at the given segment: the U is cut on its far arm.
        {"from segment 0", u, false, M(5, -5), M(5, 15), 0, {M(0, 0), M(5, 0)},
         {M(5, 0), M(10, 0), M(10, 10), M(0, 10)}},
        {"from segment 2", u, false, M(5, -5), M(5, 15), 2, {M(5, 10), M(0, 10)},
         {M(0, 0), M(10, 0), M(10, 10), M(5, 10)}},
        {"start outside the segments", u, false, M(5, -5), M(5, 15), 99, {M(0, 0), M(5, 0)},
         {M(5, 0), M(10, 0), M(10, 10), M(0, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = Line(c.points, c.closed, 7);
        clsPolyline* piece = nullptr;
        ASSERT_EQ(SplitPolylineByLine(line.get(), c.a, c.b, c.start, &piece), 0);
        // The caller owns the piece, so it is held here before any check can leave the test.
        std::unique_ptr<clsPolyline> owned(piece);
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(Same(PointsOf(*piece), c.piece));
        EXPECT_TRUE(Same(PointsOf(*line), c.kept));
        EXPECT_EQ(piece->IsClosed(), c.closed);
        EXPECT_EQ(line->IsClosed(), c.closed);
        // The new piece carries no ID of its own, while the original keeps its 7.
        EXPECT_EQ(piece->GetID(), 0);
        EXPECT_EQ(line->GetID(), 7);
    }
}

TEST(PolylineSplit, MissesAndFailuresLeaveThePolylineAlone) {
    const std::vector<clsDPoint> open{M(0, 0), M(10, 0), M(20, 0)};
    const std::vector<clsDPoint> square{M(0, 0), M(10, 0), M(10, 10), M(0, 10)};
    struct Case {
        const char* name;
        // Also the expected points after the call, since nothing may change.
        std::vector<clsDPoint> points;
        bool closed;
        clsDPoint a, b;
        std::int32_t result;
    } cases[] = {
        {"beyond the line", open, false, M(30, -5), M(30, 5), SPLIT_MISSED},
        {"short of the line", open, false, M(5, 1), M(5, 5), SPLIT_MISSED},
        {"at its end only", open, false, M(20, -5), M(20, 5), SPLIT_MISSED},
        {"along it", open, false, M(2, 0), M(8, 0), SPLIT_MISSED},
        {"a cut of no length", open, false, M(5, 0), M(5, 0), SPLIT_MISSED},
        {"into a ring but not out", square, true, M(5, -5), M(5, 5), SPLIT_MISSED},
        {"one point", {M(0, 0)}, false, M(0, -5), M(0, 5), SPLIT_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = Line(c.points, c.closed, 7);
        // Starts as a non-null pointer that is never dereferenced, so the null check below proves
        // that the call itself clears the output.
        clsPolyline* piece = reinterpret_cast<clsPolyline*>(line.get());
        EXPECT_EQ(SplitPolylineByLine(line.get(), c.a, c.b, 0, &piece), c.result);
        EXPECT_EQ(piece, nullptr);
        EXPECT_TRUE(Same(PointsOf(*line), c.points));
    }
    clsPolyline* piece = nullptr;
    EXPECT_EQ(SplitPolylineByLine(nullptr, M(0, 0), M(1, 1), 0, &piece), SPLIT_FAILED);
}

TEST(PolylineSplit, HeightsAlongTheCutSegmentAreInterpolated) {
    std::vector<clsDPoint> p{clsDPoint(0, 0, 100e6), clsDPoint(10e6, 0, 200e6)};
    auto line = Line(p, false, 7);
    clsPolyline* piece = nullptr;
    ASSERT_EQ(SplitPolylineByLine(line.get(), M(2.5, -1), M(2.5, 1), 0, &piece), 0);
    std::unique_ptr<clsPolyline> owned(piece);
    clsDPoint cut;
    // The cut runs north, so the piece is the western part and its point 1 is the cut. It lies a
    // quarter of the way along: 100e6 + 0.25 * (200e6 - 100e6) = 125e6.
    piece->GetPoint(1, &cut);
    EXPECT_DOUBLE_EQ(cut.z, 125e6);
}
