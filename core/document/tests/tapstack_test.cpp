#include "core/document/TAPSTACK.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TapLog {
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<TapLog*>(context);
        char text[80];
        if (code == NOTIFY_TAPS_COUNT) {
            auto* c = static_cast<clsTapCountChange*>(parameter);
            std::snprintf(text, sizeof text, "count %d->%d", c->before, c->after);
        } else if (code == NOTIFY_TAP_REMOVED) {
            auto* r = static_cast<clsTapRemoval*>(parameter);
            std::snprintf(text, sizeof text, "removed %g top %g", r->removed.x, r->top.x);
        } else {
            auto* r = static_cast<Rectangle*>(parameter);
            std::snprintf(text, sizeof text, "refresh %g %g %g %g", r->MinX(), r->MinY(), r->Width(), r->Height());
        }
        self->lines.push_back(text);
    }
    std::vector<std::string> lines;
};

clsTap Tap(double x, double y, double size = 2) { return clsTap(clsDPoint(x, y), size, size); }

}  // namespace

TEST(Tap, HitRectangleIsCentredOnThePoint) {
    const clsTap tap(clsDPoint(10, 20, 5), 4, 6);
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
    clsTap tap = Tap(99, 99);
    EXPECT_EQ(stack.GetAt(0, &tap), 0);
    EXPECT_EQ(tap.GetPoint().x, 3);
    EXPECT_EQ(stack.GetAt(2, &tap), 0);
    EXPECT_EQ(tap.GetPoint().x, 1);
    EXPECT_EQ(stack.GetAt(3, &tap), LIST_NOT_FOUND);
    EXPECT_EQ(tap.GetPoint().x, 1);  // untouched
    EXPECT_EQ(stack.GetAt(-1, &tap), LIST_NOT_FOUND);

    clsDPoint ordered[2];
    CopyTapsToPoints(stack, 2, ordered);
    EXPECT_EQ(ordered[0].x, 2);  // oldest of the two first
    EXPECT_EQ(ordered[1].x, 3);

    stack.Refresh();
    EXPECT_EQ(stack.Pop(&tap), 0);
    EXPECT_EQ(tap.GetPoint().x, 3);
    EXPECT_EQ(stack.Clear(5), 0);
    EXPECT_EQ(stack.Pop(&tap), LIST_NOT_FOUND);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"count 0->1", "count 1->2", "count 2->3", "refresh 0 -1 4 2",
                                                   "removed 3 top 2", "count 3->2", "removed 2 top 1",
                                                   "removed 1 top 1", "count 2->0"}));
    stack.RemoveHandler(&log);
}

TEST(TapStack, BoundsPointsAndReverse) {
    clsTapStack stack;
    Rectangle bounds(5, 5, 5, 5);
    stack.GetBounds(&bounds);
    EXPECT_TRUE(bounds.IsEmpty());
    EXPECT_EQ(bounds.MinX(), 0);
    std::unique_ptr<clsDPoint[]> points;
    EXPECT_EQ(stack.GetPoints(&points), 0);
    EXPECT_EQ(points, nullptr);

    stack.Push(Tap(1, 7));
    stack.Push(Tap(-3, 2));
    stack.Push(Tap(4, 4));
    stack.GetBounds(&bounds);
    EXPECT_EQ(bounds.MinX(), -3);
    EXPECT_EQ(bounds.MinY(), 2);
    EXPECT_EQ(bounds.Width(), 7);
    EXPECT_EQ(bounds.Height(), 5);
    ASSERT_EQ(stack.GetPoints(&points), 3);
    EXPECT_EQ(points[0].x, 4);
    EXPECT_EQ(points[2].x, 1);

    EXPECT_EQ(stack.Reverse(), 0);
    clsTap top;
    stack.GetAt(0, &top);
    EXPECT_EQ(top.GetPoint().x, 1);
    stack.Clear(1);
    EXPECT_EQ(stack.GetCount(), 2);
}
