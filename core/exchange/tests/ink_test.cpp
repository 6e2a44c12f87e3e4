/*
 * Fills a clsStrokeInk with three strokes and reads it back by stroke, by point and by bounds. A
 * read outside the stored range must answer false and leave the caller's point as it was. A
 * clsPenInk without pen services keeps its pen data but has no strokes.
 */
#include <gtest/gtest.h>

#include "core/exchange/INK.h"

TEST(StrokeInk, KeepsStrokesInOrderAndBoundsEveryPoint) {
    clsStrokeInk ink;
    EXPECT_EQ(ink.GetStrokeCount(), 0);
    EXPECT_EQ(ink.GetBounds().Width(), 0);
    ink.AddPoint(5, 6);  // before any stroke: the first one
    ink.BeginStroke();
    ink.AddPoint(10, 20);
    ink.AddPoint(-3, 40);
    ink.BeginStroke();  // an empty stroke stays a stroke
    ASSERT_EQ(ink.GetStrokeCount(), 3);
    EXPECT_EQ(ink.GetPointCount(0), 1);
    EXPECT_EQ(ink.GetPointCount(1), 2);
    EXPECT_EQ(ink.GetPointCount(2), 0);
    EXPECT_TRUE(ink.IsPenDownStroke(2));

    clsLPoint p(99, 99, 99);
    ASSERT_TRUE(ink.GetPoint(1, 1, &p));
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 40);
    struct Off { int stroke, index; };
    // Valid strokes are 0 to 2 and stroke 1 has points 0 and 1; stroke 2 is valid but empty.
    for (const Off o : {Off{-1, 0}, Off{3, 0}, Off{1, 2}, Off{1, -1}, Off{2, 0}}) {
        clsLPoint q(7, 7, 7);
        EXPECT_FALSE(ink.GetPoint(o.stroke, o.index, &q)) << o.stroke << "," << o.index;
        EXPECT_EQ(q.x, 7);
    }
    EXPECT_FALSE(ink.IsPenDownStroke(3));

    const clsLRect box = ink.GetBounds();
    EXPECT_EQ(box.Left(), -3);
    EXPECT_EQ(box.Top(), 6);
    // Right and bottom lie one past the largest coordinates, 10 and 40.
    EXPECT_EQ(box.Right(), 11);
    EXPECT_EQ(box.Bottom(), 41);
}

TEST(PenInk, WithoutPenServicesHasNoStrokesAndTakesPenData) {
    ASSERT_FALSE(PenAvailable);
    clsPenInk ink;
    EXPECT_EQ(ink.GetPenData(), 0u);
    ink.SetPenData(42);  // the link is never called: its stubs would tell the user
    EXPECT_EQ(ink.GetPenData(), 42u);
    EXPECT_EQ(ink.GetStrokeCount(), 0);
    EXPECT_EQ(ink.GetBounds().Width(), 0);
    clsInk* base = &ink;
    clsLPoint p;
    EXPECT_FALSE(base->GetPoint(0, 0, &p));
}
