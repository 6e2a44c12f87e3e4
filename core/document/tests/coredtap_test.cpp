/*
 * Drives the document's tap stack through clsCoreDoc and checks what its listeners are told. The
 * fixture registers itself as a listener and turns each tap notice into one line of text, so a
 * test can compare the content and the order of the notices as well as the return values. TapsAt
 * fills the stack and then empties the log, which leaves only the notices of the calls under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/taps_testing.h"

namespace {

using taps_testing::PointName;

using HeardLines = std::vector<std::string>;

// What the document's own listeners hear of the taps; the sender must be the document.
class DocumentTaps : public ::testing::Test {
protected:
    void SetUp() override { doc.AddHandler(this, &Callback); }
    void TearDown() override { doc.RemoveHandler(this); }

    static void Callback(std::int32_t code, void* parameter, void* sender, void* context, bool*) {
        auto* self = static_cast<DocumentTaps*>(context);
        // The upper 16 bits of a code give its group. Codes of other groups are dropped before
        // their parameter is described as a tap notice.
        if ((code >> 16) != 0x33) return;
        EXPECT_EQ(sender, static_cast<clsNotifyObject*>(&self->doc));
        self->log.push_back(taps_testing::DescribeTapNotice(code, parameter));
    }

    void TapsAt(std::initializer_list<double> xs) {
        // Each y is ten times its x, so {1, 2} gives (1,10) and (2,20). A failed ASSERT leaves
        // only this helper, not the test that called it.
        for (double x : xs) ASSERT_EQ(doc.TapAt(clsDPoint(x, 10 * x), clsDSize(2, 2)), 0);
        log.clear();
    }

    clsCoreDoc doc;
    HeardLines log;
};

}  // namespace

TEST_F(DocumentTaps, WithNoTap) {
    EXPECT_EQ(doc.TapCount(), 0);
    EXPECT_EQ(doc.TapsLeft(), 0);
    EXPECT_EQ(doc.TapsBottom(), 0);
    EXPECT_EQ(doc.TapsWidth(), 0);
    EXPECT_EQ(doc.TapsHeight(), 0);
    doc.RefreshTapStack();
    EXPECT_TRUE(log.empty());
    std::unique_ptr<clsDPoint[]> points;
    EXPECT_EQ(doc.GetTapStack()->GetPoints(&points), 0);
    EXPECT_EQ(points, nullptr);
    // The host still hears the count, which it shows.
    EXPECT_EQ(doc.TapsClearLast(), -3);
    // Nothing was removed and the call returned -3, yet both notices are sent, with empty points
    // and a count that stays 0.
    EXPECT_EQ(log, (HeardLines{"removed () ()", "count 0->0"}));
}

TEST_F(DocumentTaps, WithOneTap) {
    EXPECT_EQ(doc.TapAt(clsDPoint(10, 20), clsDSize(4, 6)), 0);
    EXPECT_EQ(log, (HeardLines{"count 0->1", "added (10,20) ()"}));
    EXPECT_EQ(doc.TapCount(), 1);
    EXPECT_EQ(doc.TapsLeft(), 10);
    EXPECT_EQ(doc.TapsBottom(), 20);
    EXPECT_EQ(doc.TapsWidth(), 0);
    EXPECT_EQ(doc.TapsHeight(), 0);
    log.clear();
    doc.RefreshTapStack();
    // The rectangle is centred on the tap: 10 - 4/2 = 8 and 20 - 6/2 = 17, with the tap's own size
    // of 4 by 6.
    EXPECT_EQ(log, HeardLines{"refresh 8 17 4 6"});
}

TEST_F(DocumentTaps, PushesAndPopsAreHeardInOrder) {
    TapsAt({1});
    EXPECT_EQ(doc.TapAt(clsDPoint(2, 20), clsDSize(2, 2)), 0);
    EXPECT_EQ(doc.TapsClearLast(), 0);
    // The order differs by direction: a push sends the count first, a pop sends it last.
    EXPECT_EQ(log, (HeardLines{"count 1->2", "added (1,10) ()", "removed (2,20) (1,10)", "count 2->1"}));
}

TEST_F(DocumentTaps, TapAtRefusesAPlaceOrSizeWithoutValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y, w, h;
    };
    // A finite value can be refused too: 1.5e308 is too large, while 9.9e307 passes below. A size
    // of zero is accepted.
    const Case cases[] = {
        {0, UNASSIGNED_DOUBLE, 1, 1}, {UNASSIGNED_DOUBLE, 0, 1, 1}, {1.5e308, 0, 1, 1}, {inf, 0, 1, 1},
        {0, -inf, 1, 1},              {nan, 0, 1, 1},               {0, 0, nan, 1},     {0, 0, 1, inf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.TapAt(clsDPoint(c.x, c.y), clsDSize(c.w, c.h)), -1) << c.x << " " << c.y << " " << c.w;
        EXPECT_EQ(doc.TapCount(), 0);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(doc.TapAt(clsDPoint(-1e300, 9.9e307), clsDSize(0, 0)), 0);
}

TEST_F(DocumentTaps, ClearingMoreThanThereAreTakesAll) {
    TapsAt({1, 2, 3});
    EXPECT_EQ(doc.ClearTaps(0x7fffffff), 0);
    // The request is capped at the three taps present. They go from the newest down with a notice
    // each, but the count is sent once, from 3 to 0.
    EXPECT_EQ(log, (HeardLines{"removed (3,30) (2,20)", "removed (2,20) (1,10)", "removed (1,10) (1,10)", "count 3->0"}));
    EXPECT_EQ(doc.TapCount(), 0);
    EXPECT_EQ(doc.GetTapStack()->GetLine()->GetCount(), 0);
}

TEST_F(DocumentTaps, ReversedTapsAreHandedOutInTheOtherOrder) {
    TapsAt({1, 2, 3});
    EXPECT_EQ(doc.TapsReverse(), 0);
    EXPECT_TRUE(log.empty());
    // Reversing is silent and leaves the indexes alone; only the points copied out below come in
    // the opposite order.
    EXPECT_EQ(doc.TapsRetrieve(0).x, 1);
    EXPECT_EQ(doc.TapsRetrieve(2).x, 3);
    clsDPoint points[3];
    CopyTapsToPoints(*doc.GetTapStack(), 3, points);
    EXPECT_EQ(points[0].x, 3);
    EXPECT_EQ(points[1].x, 2);
    EXPECT_EQ(points[2].x, 1);
}

TEST_F(DocumentTaps, ReadingATapThatIsNotThere) {
    TapsAt({1, 2});
    for (std::int32_t index : {2, 3, 100, -1}) {
        EXPECT_EQ(PointName(doc.TapsRetrieve(index)), "()") << index;
        const Rectangle none = doc.TapsGetHitRectangle(index);
        EXPECT_TRUE(none.MinX() == 0 && none.MinY() == 0 && none.IsEmpty()) << index;
    }
    // Index 1 gives the rectangle around (1,10), not (2,20): 1 - 2/2 = 0 and 10 - 2/2 = 9.
    const Rectangle hit = doc.TapsGetHitRectangle(1);
    EXPECT_EQ(hit.MinX(), 0);
    EXPECT_EQ(hit.MinY(), 9);
    EXPECT_EQ(hit.Width(), 2);
    EXPECT_EQ(doc.TapsLeft(), 1);
    EXPECT_EQ(doc.TapsBottom(), 10);
    // The extent is measured between the taps, without their sizes: 2 - 1 = 1 and 20 - 10 = 10.
    EXPECT_EQ(doc.TapsWidth(), 1);
    EXPECT_EQ(doc.TapsHeight(), 10);
}

TEST_F(DocumentTaps, TapStackPropertyOnceThePropertySetsAreKnown) {
    EXPECT_EQ(doc.TapStackProperty(2), nullptr);
    clsPropertyList sets;
    const std::int32_t ids[] = {2};
    sets.SetSize(1, ids);
    // Until the stack is given its property sets, asking for set 2 returns null, so callers have
    // to allow for that.
    doc.GetTapStack()->SetProperties(sets);
    ASSERT_NE(doc.TapStackProperty(2), nullptr);
    EXPECT_EQ(doc.TapStackProperty(2)->GetNodeBitmap(), 1);
}
