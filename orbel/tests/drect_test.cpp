/*
 * Checks Rectangle, with the size and pixel rectangle types beside it, through construction, edge
 * moves, set operations, containment tests, snapping and clipping. A Rectangle is an origin point
 * plus a width and height that may be negative, and ExpectRect takes its expected values in that
 * order: x, y, width, height. Several operations overwrite the object they are called on, so the
 * table loops work on copies of their rows. The two Union tests also look at the scripted
 * prompter, which records the message boxes raised. Many rows sit exactly on an edge, because the
 * predicates differ mainly in how they treat touching.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/tests/orbel_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

// ---------------------------------------------------------------- rectangles

TEST(Rectangle, ConstructionAndCorners) {
    ExpectRect(Rectangle(), 0, 0, 0, 0);
    EXPECT_EQ(Rectangle().Origin().Precision(), 3);

    const clsDPoint pts[] = {{5, -2, 9, 0}, {-1, 7, 9, 0}, {3, 3, 9, 0}};
    // Builds the bounding box of the points: x runs from -1 to 5 and y from -2 to 7, hence 6 by 9.
    // The points' z of 9 and index 0 are not taken over; the origin gets a null z and index 3.
    const Rectangle box(pts, 3);
    ExpectRect(box, -1, -2, 6, 9);
    ExpectSamePoint(box.Origin(), -1, -2, NUL, 3);
    // With a count of 0 the result is empty whatever the pointer is, null included.
    EXPECT_TRUE(Rectangle(pts, 0).IsEmpty());
    EXPECT_TRUE(Rectangle(nullptr, 0).IsEmpty());
    ExpectRect(Rectangle(pts, 1), 5, -2, 0, 0);

    // Two corners: the first point whole, sizes not normalised.
    const Rectangle corners(clsDPoint(10, 10, 4, 1), clsDPoint(4, 12));
    ExpectRect(corners, 10, 10, -6, 2);
    ExpectSamePoint(corners.Origin(), 10, 10, 4, 1);

    const Rectangle r(clsDPoint(1, 2, 3, 5), 10, 20);
    // The bottom-left corner is the stored origin, so it keeps z and precision. The other corners
    // and the centre are computed as new points with a null z and index 3.
    ExpectSamePoint(r.BottomLeft(), 1, 2, 3, 5);
    ExpectSamePoint(r.BottomRight(), 11, 2, NUL, 3);
    ExpectSamePoint(r.TopLeft(), 1, 22, NUL, 3);
    ExpectSamePoint(r.TopRight(), 11, 22, NUL, 3);
    ExpectSamePoint(r.Centre(), 6, 12, NUL, 3);
    EXPECT_EQ(r.MaxX(), 11);
    EXPECT_EQ(r.MaxY(), 22);
}

TEST(Rectangle, EdgeMovesInflateAndScale) {
    Rectangle r(10, 20, 30, 40);
    r.SetMinX(0);  // right edge stays at 40
    r.SetMinY(25);  // top edge stays at 60
    ExpectRect(r, 0, 25, 40, 35);
    // Setting a maximum keeps the opposite edge and changes the size: with the bottom at 25, a top
    // of 30 leaves a height of 5.
    r.SetMaxX(50);
    r.SetMaxY(30);
    ExpectRect(r, 0, 25, 50, 5);
    // SetOrigin moves the whole rectangle and keeps its size, unlike the edge setters.
    r.SetOrigin(1, 1);
    ExpectRect(r, 1, 1, 50, 5);
    // The amounts apply to each side, so the origin moves by 2 and 3 while the size grows by 4 and
    // 6.
    r.Inflate(2, 3);
    ExpectRect(r, -1, -2, 54, 11);
    // A clsDSize is the total to remove, half from each side: x moves by 54 / 2 = 27 to 26, y by
    // 5.5 to 3.5, and nothing is left of the size.
    r.Deflate(clsDSize(54, 11));
    ExpectRect(r, 26, 3.5, 0, 0);

    // Scaling multiplies the origin, its z and the size. A null ordinate stays null instead of
    // turning into an ordinary large number.
    const Rectangle scaled = Rectangle(clsDPoint(2, NUL, 7), 3, 4) * 1000;
    ExpectSamePoint(scaled.Origin(), 2000, NUL, 7000, 3);
    EXPECT_EQ(scaled.Width(), 3000);
    EXPECT_EQ(scaled.Height(), 4000);

    // A negative size means the origin is the far corner: 10 - 4 = 6 becomes the new x and the
    // width turns positive.
    Rectangle n(10, 10, -4, -6);
    n.Normalize();
    ExpectRect(n, 6, 4, 4, 6);
    Rectangle keep(10, 10, 4, 6);
    keep.Normalize();
    ExpectRect(keep, 10, 10, 4, 6);
}

TEST(Rectangle, UnionTreatsAllZeroAsEmpty) {
    // Only a rectangle with x, y, width and height all 0 is skipped as empty. A zero-size one
    // elsewhere still counts as a point, so (1, 1) and (3, 3) join to a 2 by 2 box.
    struct Case { Rectangle a, b, expected; const char* what; };
    const Case cases[] = {
        {{}, {10, 10, 5, 5}, {10, 10, 5, 5}, "empty into"},
        {{10, 10, 5, 5}, {}, {10, 10, 5, 5}, "empty from"},
        {{0, 0, 0, 0}, {3, 4, 1, 1}, {3, 4, 1, 1}, "a point at (0, 0) counts as empty"},
        {{0, 0, 10, 10}, {5, -5, 20, 2}, {0, -5, 25, 15}, "grows each way"},
        {{0, 0, 10, 10}, {2, 2, 1, 1}, {0, 0, 10, 10}, "inside changes nothing"},
        {{1, 1, 0, 0}, {3, 3, 0, 0}, {1, 1, 2, 2}, "two points off the origin"},
    };
    for (const auto& c : cases) {
        Rectangle r = c.a;
        r.Union(c.b);
        ExpectRect(r, c.expected.MinX(), c.expected.MinY(), c.expected.Width(), c.expected.Height(), c.what);
    }
    Rectangle keeps(clsDPoint(0, 0, 7, 1), 0, 0);  // all-zero: takes x, y and size only
    keeps.Union(Rectangle(clsDPoint(5, 6, 8, 4), 1, 1));
    ExpectSamePoint(keeps.Origin(), 5, 6, 7, 1);
    // None of these unions may have raised a message box.
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(Rectangle, UnionWithNullOrdinateReportsAndKeepsTheRectangle) {
    auto& p = scriptedPrompter();
    // The null may be in x, y or a size, and a negated NUL counts as null too.
    const Rectangle dodgy[] = {{NUL, 0, 1, 1}, {0, -NUL, 1, 1}, {0, 0, NUL, 1}};
    for (const auto& other : dodgy) {
        // The answer has to be queued before Union runs, since the box is raised inside that call.
        p.expect(ui::IDOK, "Rectangle::Union - input dodgy?");
        Rectangle r(10, 10, 5, 5);
        r.Union(other);
        ExpectRect(r, 10, 10, 5, 5);
    }
    // A fatal check, because the next line reads the first box.
    ASSERT_EQ(p.boxes().size(), 3u);
    // The full text holds a file name and a line number, so a change to the number reported by
    // Union has to be matched here.
    EXPECT_EQ(p.boxes()[0].text, "Rectangle::Union - input dodgy?\nIn file: DRECT At line: 72");
}

TEST(Rectangle, Intersect) {
    // An overlap needs a positive width and height: sharing an edge or a corner gives false and
    // zeroes the rectangle. A negative size is read as a reversed range, so origin 10 with width
    // -10 covers 0 to 10.
    struct Case { Rectangle a, b; bool overlap; Rectangle expected; const char* what; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}, "corner overlap"},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}, "inside"},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {0, 0, 0, 0}, "touching edges"},
        {{0, 0, 10, 10}, {10, 10, 5, 5}, false, {0, 0, 0, 0}, "touching corners"},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, false, {0, 0, 0, 0}, "apart"},
        {{0, 0, 10, 10}, {3, -5, 0, 20}, false, {0, 0, 0, 0}, "zero width"},
        {{10, 10, -10, -10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}, "negative sizes are reversed ranges"},
        {{0, 0, 10, 10}, {15, 15, -10, -10}, true, {5, 5, 5, 5}, "the other reversed"},
    };
    for (const auto& c : cases) {
        Rectangle r = c.a;
        EXPECT_EQ(r.Intersect(c.b), c.overlap) << c.what;
        ExpectRect(r, c.expected.MinX(), c.expected.MinY(), c.expected.Width(), c.expected.Height(), c.what);
    }
    // A successful Intersect rewrites x, y and the size but keeps the z and precision of the
    // rectangle it is called on.
    Rectangle kept(clsDPoint(0, 0, 4, 6), 10, 10);
    EXPECT_TRUE(kept.Intersect(Rectangle(5, 5, 10, 10)));
    ExpectSamePoint(kept.Origin(), 5, 5, 4, 6);
    EXPECT_FALSE(kept.Intersect(Rectangle(100, 100, 1, 1)));
    ExpectSamePoint(kept.Origin(), 0, 0, 0, 6);  // z 0, not null; precision kept
}

TEST(Rectangle, PointAndRectangleTests) {
    const Rectangle r(0, 0, 10, 10);
    // Contains accepts the edges and ContainsStrictly does not. The code is a sum of bits: 1
    // above, 2 below, 4 right, 8 left. A point above and to the left gives 8 + 1 = 9, and one on
    // an edge gives 0.
    struct PointCase { double x, y; bool contains, strictly; std::int16_t code; };
    const PointCase points[] = {
        {5, 5, true, true, 0},     {10, 5, true, false, 0},  {0, 0, true, false, 0},
        {0, 10, true, false, 0},   {10.001, 5, false, false, 4}, {-1, 5, false, false, 8},
        {5, 11, false, false, 1},  {5, -1, false, false, 2}, {-1, 11, false, false, 9},
        {11, -1, false, false, 6}, {11, 11, false, false, 5}, {-1, -1, false, false, 10},
    };
    for (const auto& c : points) {
        const clsDPoint p(c.x, c.y);
        EXPECT_EQ(r.Contains(p), c.contains) << c.x << "," << c.y;
        EXPECT_EQ(r.ContainsStrictly(p), c.strictly) << c.x << "," << c.y;
        EXPECT_EQ(r.OutCode(p), c.code) << c.x << "," << c.y;
    }

    // The columns differ mainly at the edges. Touches accepts contact on any side,
    // OverlapsStrictly on none, and Overlaps only on the left and below. OverlapsOrEncloses
    // matches OverlapsStrictly or Encloses, so it is true for the bottom edge, which is enclosed
    // without a strict overlap, but false for a neighbour touching on the left.
    struct RectCase {
        Rectangle other;
        bool containsRect, containsStrictly, encloses, overlaps, touches, overlapsStrictly, overlapsOrEncloses;
        const char* what;
    };
    const RectCase rects[] = {
        {{2, 2, 3, 3}, true, true, true, true, true, true, true, "inside"},
        {{0, 0, 10, 10}, true, false, true, true, true, true, true, "itself"},
        {{0, 0, 10, 0}, true, false, true, true, true, false, true, "its bottom edge"},
        {{10, 0, 5, 5}, false, false, false, false, true, false, false, "touches on the right"},
        {{-5, 0, 5, 5}, false, false, false, true, true, false, false, "touches on the left: Overlaps"},
        {{0, -5, 5, 5}, false, false, false, true, true, false, false, "touches below: Overlaps"},
        {{0, 10, 5, 5}, false, false, false, false, true, false, false, "touches above"},
        {{5, 5, 10, 10}, false, false, false, true, true, true, true, "crosses a corner"},
        {{-5, -5, 20, 20}, false, false, false, true, true, true, true, "covers"},
        {{20, 0, 5, 5}, false, false, false, false, false, false, false, "apart"},
    };
    for (const auto& c : rects) {
        EXPECT_EQ(r.ContainsRect(c.other), c.containsRect) << c.what;
        EXPECT_EQ(r.ContainsRectStrictly(c.other), c.containsStrictly) << c.what;
        EXPECT_EQ(r.Encloses(c.other), c.encloses) << c.what;
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.what;
        EXPECT_EQ(r.Touches(c.other), c.touches) << c.what;
        EXPECT_EQ(r.OverlapsStrictly(c.other), c.overlapsStrictly) << c.what;
        EXPECT_EQ(r.OverlapsOrEncloses(c.other), c.overlapsOrEncloses) << c.what;
    }
    // Overlaps is not symmetric.
    EXPECT_FALSE(Rectangle(0, 0, 10, 10).Overlaps(Rectangle(10, 0, 5, 5)));
    // The left one now meets the receiver at its minimum x, the side on which Overlaps accepts
    // contact.
    EXPECT_TRUE(Rectangle(10, 0, 5, 5).Overlaps(Rectangle(0, 0, 10, 10)));
    // Both corner pairs cover both x and both y values, so a reversed rectangle is enclosed.
    EXPECT_TRUE(r.Encloses(Rectangle(2, 8, 3, -3)));
    // The far corner has x = 8 - 9 = -1, outside r.
    EXPECT_FALSE(r.Encloses(Rectangle(8, 2, -9, 3)));

    // Empty means both sizes are 0, wherever the origin is; one zero size alone is not enough.
    EXPECT_TRUE(Rectangle(5, 5, 0, 0).IsEmpty());
    EXPECT_FALSE(Rectangle(0, 0, 0, 1).IsEmpty());
    // Either size reaching 1e307 is enough to count as infinite.
    EXPECT_TRUE(Rectangle(0, 0, 1e307, 1).IsInfinite());
    EXPECT_TRUE(Rectangle(0, 0, 1, 1e308).IsInfinite());
    EXPECT_FALSE(Rectangle(0, 0, 9.9e306, 9.9e306).IsInfinite());
}

TEST(Rectangle, SubtractTilesWhatIsLeft) {
    // The pieces are expected in a fixed order: left, below, right, above. Around a hole they
    // interlock: with a hole from 20 to 30 both ways, the left piece starts at y 20, the lower one
    // ends at x 30, the right one ends at y 30 and the upper one starts at x 20. Pieces without
    // area are left out.
    struct Case { Rectangle other; std::vector<Rectangle> pieces; const char* what; };
    const Case cases[] = {
        {{30, 0, 100, 100}, {{0, 0, 30, 100}}, "itself shifted right"},
        {{20, 20, 10, 10},
         {{0, 20, 20, 80}, {0, 0, 30, 20}, {30, 0, 70, 30}, {20, 30, 80, 70}},
         "a hole: four pieces"},
        {{-10, -10, 200, 200}, {}, "covered"},
        {{0, 0, 100, 100}, {}, "itself"},
        {{200, 200, 10, 10}, {{0, 0, 100, 100}}, "apart"},
        {{100, 0, 10, 10}, {{0, 0, 100, 100}}, "touching on the right does not overlap"},
        {{-50, 0, 50, 100}, {{0, 0, 100, 100}}, "touching on the left overlaps but takes nothing"},
        {{-30, 0, 60, 100}, {{30, 0, 70, 100}}, "the left part covered"},
        {{40, -10, 20, 200}, {{0, 0, 40, 100}, {60, 0, 40, 100}}, "a band across keeps both sides"},
        {{-10, 40, 200, 20}, {{0, 0, 100, 40}, {0, 60, 100, 40}}, "a band along keeps both sides"},
        {{20, 50, 10, 100}, {{0, 50, 20, 50}, {0, 0, 30, 50}, {30, 0, 70, 100}}, "sticks out at the top"},
        {{50, 20, 0, 10}, {{0, 20, 50, 80}, {0, 0, 50, 20}, {50, 0, 50, 30}, {50, 30, 50, 70}},
         "a zero-width other leaves all of it"},
    };
    // An uncommon z and precision show that each piece inherits them from the rectangle being cut.
    const Rectangle r(clsDPoint(0, 0, 5, 2), 100, 100);
    for (const auto& c : cases) {
        // There can be four pieces, so the array needs four slots. It is created anew per row so
        // that no piece of an earlier row remains.
        Rectangle out[4];
        const int n = r.Subtract(c.other, out);
        // Fatal on a mismatch, because the loop below uses n to index the expected pieces.
        ASSERT_EQ(n, static_cast<int>(c.pieces.size())) << c.what;
        double area = 0;
        for (int i = 0; i < n; ++i) {
            const auto& e = c.pieces[i];
            ExpectRect(out[i], e.MinX(), e.MinY(), e.Width(), e.Height(), c.what);
            EXPECT_EQ(out[i].Origin().z, 5) << c.what;
            EXPECT_EQ(out[i].Origin().Precision(), 2) << c.what;
            area += out[i].Width() * out[i].Height();
            for (int j = 0; j < i; ++j) {
                // Intersect overwrites its object, so the piece is copied before it is tested
                // against the earlier ones.
                Rectangle overlap = out[i];
                EXPECT_FALSE(overlap.Intersect(out[j])) << c.what << " pieces " << j << " and " << i;
            }
        }
        // What is left is this rectangle minus the overlap with the other.
        Rectangle common = r;
        // For the hole this gives 10000 - 100 = 9900. Together with the pairwise test it shows
        // that the pieces neither overlap nor leave a gap.
        const double covered = common.Intersect(c.other) ? common.Width() * common.Height() : 0;
        EXPECT_DOUBLE_EQ(area, 100 * 100 - covered) << c.what;
        // Callers read pieces up to the first of width 0.
        if (n < 4) {
            // With four pieces there is no free slot to mark the end, so a reader must also stop
            // at the array size.
            EXPECT_EQ(out[n].Width(), 0) << c.what;
        }
    }
}

TEST(Rectangle, SnapToPrecisionCoversTheRectangle) {
    // The minimum edges go down to the grid and the maximum edges go up. At index 3, y from -1 to
    // 9 becomes -1000 to 1000, so a height of 10 grows to 2000. An edge on the grid stays, which
    // is why a height of 0 at y 0 remains 0.
    struct Case { Rectangle in; int p; Rectangle out; };
    const Case cases[] = {
        {{1500, -1, 10, 10}, 3, {1000, -1000, 1000, 2000}},
        {{1000, 2000, 3000, 4000}, 3, {1000, 2000, 3000, 4000}},  // on the grid already
        {{-2500, -2500, 5000, 5000}, 3, {-3000, -3000, 6000, 6000}},
        {{0.4, 0.6, 0.1, 0.1}, 0, {0, 0, 1, 1}},
        {{1234567, 0, 1, 0}, 6, {1000000, 0, 1000000, 0}},
    };
    for (const auto& c : cases) {
        Rectangle r = c.in;
        r.SnapToPrecision(c.p);
        ExpectRect(r, c.out.MinX(), c.out.MinY(), c.out.Width(), c.out.Height(), "p " + std::to_string(c.p));
        EXPECT_EQ(r.Origin().Precision(), c.p);
        EXPECT_TRUE(r.ContainsRect(c.in));
    }
}

TEST(Rectangle, ClipSegment) {
    const Rectangle r(0, 0, 100, 100);
    // The corner cut from (-10, 50) to (50, 170) has slope 2, so it enters at x 0 with y 70 and
    // leaves at y 100 with x 15. The last row has no side that both ends lie beyond, yet at x 0 it
    // is already at y 125 and must be rejected.
    struct Case { clsDPoint a, b; bool inside; double ax, ay, bx, by; const char* what; };
    const Case cases[] = {
        {{10, 10}, {90, 20}, true, 10, 10, 90, 20, "inside untouched"},
        {{50, 50}, {50, 150}, true, 50, 50, 50, 100, "inside to above the top"},
        {{50, -50}, {50, 50}, true, 50, 0, 50, 50, "from below"},
        {{-50, 50}, {150, 50}, true, 0, 50, 100, 50, "across both sides"},
        {{-10, -10}, {110, 110}, true, 0, 0, 100, 100, "diagonal through the corners"},
        {{-10, 50}, {50, 170}, true, 0, 70, 15, 100, "cuts the top-left corner"},
        {{-10, 150}, {150, 150}, false, 0, 0, 0, 0, "all above"},
        {{-50, 50}, {50, 200}, false, 0, 0, 0, 0, "passes the corner outside"},
    };
    for (const auto& c : cases) {
        // ClipSegment writes the clipped ends back into its arguments, so it gets copies.
        clsDPoint a = c.a, b = c.b;
        EXPECT_EQ(r.ClipSegment(a, b), c.inside) << c.what;
        // On a miss only the return value is checked; the zeros in those rows are fillers.
        if (!c.inside) continue;
        EXPECT_DOUBLE_EQ(a.x, c.ax) << c.what;
        EXPECT_DOUBLE_EQ(a.y, c.ay) << c.what;
        EXPECT_DOUBLE_EQ(b.x, c.bx) << c.what;
        EXPECT_DOUBLE_EQ(b.y, c.by) << c.what;
    }
    // A moved end is a new point: z null, precision 3.
    clsDPoint a(50, 50, 7, 0), b(50, 150, 7, 0);
    ASSERT_TRUE(r.ClipSegment(a, b));
    ExpectSamePoint(a, 50, 50, 7, 0);
    ExpectSamePoint(b, 50, 100, NUL, 3);
}

TEST(Rectangle, SegmentIntersects) {
    const Rectangle r(0, 0, 100, 100);
    // Contact is enough here, unlike in Intersect: a line through the corner point (0, 100) meets
    // the rectangle, while one passing x 0 at y 101 does not. A null ordinate in either end gives
    // false, even when the other end is inside.
    struct Case { clsDPoint a, b; bool meets; const char* what; };
    const Case cases[] = {
        {{10, 10}, {20, 20}, true, "inside"},
        {{50, 50}, {500, 50}, true, "one end inside"},
        {{-50, 50}, {150, 50}, true, "crosses"},
        {{-50, -50}, {150, 150}, true, "diagonal through"},
        {{-10, 150}, {150, 150}, false, "all above"},
        {{-50, 50}, {50, 200}, false, "passes the corner outside"},
        {{-10, 85}, {10, 105}, true, "clips the corner"},
        {{-10, 90}, {10, 110}, true, "through the corner point"},
        {{-10, 91}, {10, 111}, false, "just misses the corner"},
        {{NUL, 50}, {50, 50}, false, "null ordinate (outside end)"},
        {{-50, 50}, {150, NUL}, false, "null y"},
        {{100, 50}, {100, 50}, true, "a point on the edge"},
    };
    for (const auto& c : cases) EXPECT_EQ(r.SegmentIntersects(c.a, c.b), c.meets) << c.what;
}

TEST(Rectangle, SizesAndPixelRectangles) {
    clsDSize s(3, 4);
    // Worked through: 3 by 4 becomes 4 by 5, then 4 by 3, and doubled 8 by 6.
    s += clsDSize(1, 1);
    s -= clsDSize(0, 2);
    const clsDSize t = s * 2;
    EXPECT_EQ(t.Width(), 8);
    EXPECT_EQ(t.Height(), 6);

    const clsLRect lr(clsLPoint(10, 20, 0), clsLSize(30, 40));
    const clsLRect copy(lr);
    // Right and bottom are derived from corner plus size: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(copy.Left(), 10);
    EXPECT_EQ(copy.Top(), 20);
    EXPECT_EQ(copy.Right(), 40);
    EXPECT_EQ(copy.Bottom(), 60);  // y grows downwards
    EXPECT_EQ(copy.Width(), 30);
    EXPECT_EQ(copy.Height(), 40);
    // 32-bit sums wrap instead of overflowing.
    EXPECT_EQ(clsLRect(clsLPoint(INT32_MAX, 0, 0), clsLSize(1, 0)).Right(), INT32_MIN);
}

TEST(Rectangle, FromIntegerBoundsAsTheyStandOrNormalised) {
    // Without normalising, top becomes y as given and the height is bottom - top = 20 - 40 = -20.
    // Normalised, the smaller bound of each pair becomes the origin. The last row spans the full
    // 32-bit range, whose width of 4294967295 can't be computed in 32 bits.
    struct Case {
        std::int32_t left, top, right, bottom;
        bool normalised;
        double x, y, w, h;
    } cases[] = {
        {10, 40, 30, 20, false, 10, 40, 20, -20},
        {10, 40, 30, 20, true, 10, 20, 20, 20},
        {10, 20, 30, 40, true, 10, 20, 20, 20},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, true, INT32_MIN, INT32_MIN, 4294967295.0, 4294967295.0},
    };
    for (const Case& c : cases)
        ExpectRect(Rectangle::FromBounds(c.left, c.top, c.right, c.bottom, c.normalised), c.x, c.y, c.w, c.h,
                   std::to_string(c.left) + (c.normalised ? " normalised" : ""));
    Rectangle r(5, 6, 10, 3);
    // MoveMaxX shifts the rectangle so that its right edge lands on 40, giving x = 40 - 10 = 30;
    // SetMaxX would have stretched it instead.
    r.MoveMaxX(40);
    ExpectRect(r, 30, 6, 10, 3, "the width kept");
    clsLSize size(3, 4);
    size.SetZero();
    EXPECT_EQ(size.Width() + size.Height(), 0);
}
