// Extending and cutting back a line end: the answers that change nothing, the end moved out
// and back with the host asked the lengths, the choice among several meeting points, one undo
// step that restores the end exactly, the line not found again at its new end, and targets
// that are parts of an exploded symbol.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/line_edit_testing.h"
#include "core/document/tests/selection_testing.h"
#include "core/document/tests/world_snapshot.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"

namespace extendtest {
namespace {

using line_edit_testing::LineEditTest;

// Shared ground for the tests below. A handler stands in for the host, noting each question and
// replying with two preset flags, so a test can check both what was asked and how the document
// takes the reply. The usual order is to build features, tap, call Run, compare, and Clear before
// the next case.
class Extend : public LineEditTest {
protected:
    void SetUp() override {
        LineEditTest::SetUp();
        // The question is copied into asked before the reply is written, so asked holds it as the
        // document posed it. The flags are read at call time, so a case may change answer1 after
        // SetUp.
        m_pDoc->SetHostQueryHandler([this](clsQueryInfo& q) {
            asked.push_back(q);
            q.answer1 = answer1;
            q.answer2 = answer2;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it is taken off while the fixture is still whole.
        m_pDoc->SetHostQueryHandler(nullptr);
        LineEditTest::TearDown();
    }
    // The line from (0, 0) to (10, 0) metres with a time stamp of its own, in the area given
    // (none: the default area).
    clsDrawnObject* TheLine(std::int32_t areaID = UNASSIGNED_LONG) {
        clsDrawnObject* line = NewLine({M(0, 0), M(10, 0)});
        // The area is set before the line is held, so the document gets it under its final area.
        // The time stamp comes after, so nothing done while holding the line can replace it.
        line->SetAreaID(areaID);
        Held(line);
        line->SetTimestamp(clsTimestamp(4321));
        return line;
    }
    clsDrawnObject* Run(bool nearestToTap = true) {
        // Presets a status, so that one left by an earlier case cannot pass for the answer of this
        // call.
        m_pDoc->SetErrorStatus(77);
        return m_pDoc->ExtendCutback(nearestToTap);
    }
    // Leaves the next case an empty document. The history and the records are emptied after the
    // features are destroyed, so nothing that step adds is carried over. Only answer1 is put back,
    // since no case changes answer2.
    void Clear() {
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc))
            m_pDoc->DestroyFeature(f->GetAreaID(), f->GetID());
        Undo().ClearTransactions();
        heard.begun.clear();
        asked.clear();
        answer1 = true;
    }
    // Metres as the host sees them.
    static double Host(double metres) { return metres * METRE / GetUnitFactor(); }

    std::vector<clsQueryInfo> asked;
    bool answer1 = true;
    bool answer2 = false;
};

TEST_F(Extend, AnswersThatChangeNothing) {
    struct Case {
        const char* what;
        std::function<void()> build;  // beside the wall at x = 20
        std::vector<clsDPoint> taps;  // oldest first: the line's end, then the target
        std::int32_t status;
        // How often the host must have been asked. Only the last two cases get that far: the
        // host's own refusal and the edit check, which therefore comes after the question.
        std::size_t questions;
    };
    const auto plain = [this] { TheLine(); };
    const Case cases[] = {
        {"one tap", plain, {M(10, 0)}, CAPTURE_TOO_FEW, 0},
        {"the end of a closed line", [this] { Held(NewLine({M(10, 0), M(10, 5), M(15, 5)}, true)); },
         {M(10, 0), M(20, 5)}, EXTEND_NO_LINE_END, 0},
        {"two lines end there",
         [this] {
             TheLine();
             // Starts where the other line ends, so the first tap finds two line ends and neither
             // is chosen.
             Held(NewLine({M(10, 0), M(10, 3)}));
         },
         {M(10, 0), M(20, 5)}, EXTEND_NO_LINE_END, 0},
        {"no end under the first tap", plain, {M(5, 0), M(20, 5)}, EXTEND_NO_LINE_END, 0},
        {"empty ground", plain, {M(10, 0), M(25, 5)}, EXTEND_NO_TARGET, 0},
        {"a line parallel to the end segment",
         [this] {
             TheLine();
             // Crosses the wall at (20, 5), so the tap at (15, 5) keeps clear of the wall and
             // picks this line alone. At y = 5 it never meets the end segment's line, y = 0.
             Held(NewLine({M(0, 5), M(30, 5)}));
         },
         {M(10, 0), M(15, 5)}, EXTEND_MISSES_TARGET, 0},
        {"a line of one place refuses", [this] { Held(NewLine({M(10, 0), M(10, 0)})); },
         {M(10, 0), M(20, 5)}, DOC_FAILED, 0},
        {"the host answers neither flag",
         [this] {
             TheLine();
             // With answer2 false by default, both flags are now false. Clear sets this one back.
             answer1 = false;
         },
         {M(10, 0), M(20, 5)}, EXTEND_REFUSED_BY_HOST, 1},
        {"the edit check refuses the line",
         [this] {
             m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
             TheLine(memworld::MemoryWorld::READ_ONLY_AREA);
         },
         {M(10, 0), M(20, 5)}, DOC_REFUSED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Held(NewLine({M(20, -10), M(20, 10)}));
        c.build();
        const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
        Tap(c.taps);
        EXPECT_EQ(Run(), nullptr);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status);
        EXPECT_EQ(asked.size(), c.questions);
        EXPECT_TRUE(heard.begun.empty());
        EXPECT_EQ(Undo().GetCount(), 0);
        const world_snapshot::World after = world_snapshot::Snapshot(m_pDoc);
        EXPECT_TRUE(after == before) << world_snapshot::Difference(after, before);
        // A refused call leaves the taps in place.
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(c.taps.size()));
        Clear();
    }
}

TEST_F(Extend, TheEndMovesAlongItsSegmentAndOneUndoPutsItBack) {
    struct Case {
        const char* what;
        std::function<void()> target;
        clsDPoint tap;
        bool nearestToTap;
        double x;                    // the new end (metres; y stays 0)
        // Both are lengths without sign. Cutting back from 10 to 6 leaves a segment of 6 and a
        // move of 4; going out to 20 gives 20 and 10.
        double segment, moved;       // the lengths the host is asked (metres)
        // The one case that sets its own tap is off by 400 and 300 units, which is 500 units or
        // half a millimetre.
        clsDPoint first = M(10, 0);  // the earlier tap
    };
    // Crosses y = 0 at x = 14 and x = 18. From the tap at (18, 5) the crossing at 18 is 5 m away
    // and the one at 14 about 6.4 m; from the old end at 10 they are 8 m and 4 m away. So the flag
    // alone decides between them.
    const auto zigzag = [this] { Held(NewLine({M(14, -10), M(14, 10), M(18, 10), M(18, -10)})); };
    const Case cases[] = {
        {"out to a line beyond the end", [this] { Held(NewLine({M(20, -10), M(20, 10)})); }, M(20, 5), true,
         20, 20, 10},
        // Within the line's precision of its end is on it.
        {"the earlier tap off the end by less than a millimetre",
         [this] { Held(NewLine({M(20, -10), M(20, 10)})); }, M(20, 5), true, 20, 20, 10, clsDPoint(10e6 + 400, 300)},
        {"back to a line across the end segment", [this] { Held(NewLine({M(6, -5), M(6, 5)})); }, M(6, 3),
         true, 6, 6, 4},
        {"met twice: the meeting nearest the tap", zigzag, M(18, 5), true, 18, 18, 8},
        {"met twice: the meeting nearest the end", zigzag, M(18, 5), false, 14, 14, 4},
        {"a line and a polygon's edge under the tap: the line",
         [this] {
             Held(NewLine({M(20, -10), M(20, 10)}));
             // The tap at (20, 5) is also on this polygon's top edge. Its sides cross y = 0 at 17
             // and 22, so an end at 20 shows that the line was the target.
             Held(Polygon({{M(17, -5), M(22, -5), M(22, 5), M(17, 5)}}).release());
         },
         M(20, 5), true, 20, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsDrawnObject* line = TheLine();
        c.target();
        const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
        Tap({c.first, c.tap});
        EXPECT_EQ(Run(c.nearestToTap), line);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_DONE);
        EXPECT_TRUE(Same(PointsOf(line), {M(0, 0), M(c.x, 0)}));
        // Stops here on a wrong count, since the next lines read the first element.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].code, QUERY_EXTEND_CUT_BACK);
        EXPECT_NEAR(asked[0].value1, Host(c.segment), 1e-9);
        EXPECT_NEAR(asked[0].value2, Host(c.moved), 1e-9);
        EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_EXTEND_CUTBACK});
        ASSERT_EQ(Undo().GetCount(), 1);
        EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_EXTEND_CUTBACK);
        EXPECT_EQ(Undo().GetNewest()->GetCount(), 1);
        EXPECT_EQ(m_pDoc->TapCount(), 2);
        ASSERT_EQ(Undo().Undo(), 0);
        const world_snapshot::World after = world_snapshot::Snapshot(m_pDoc);
        EXPECT_TRUE(after == before) << world_snapshot::Difference(after, before);
        // A tolerance of zero allows no drift in the restored coordinates.
        EXPECT_TRUE(world_snapshot::NearlyEqual(after, before, 0.0));
        Clear();
    }
}

TEST_F(Extend, ALineNotFoundAgainAtItsNewEndStillMoved) {
    clsDrawnObject* line = TheLine();
    Held(NewLine({M(20, -10), M(20, 10)}));
    // Another line already ends where the end lands.
    Held(NewLine({M(20, 0), M(30, 0)}));
    const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
    Tap({M(10, 0), M(20, 5)});
    // Two lines now end at (20, 0), so the moved one can't be picked out there and null comes back
    // although the move was made. Null alone is thus no sign of failure; the status tells.
    EXPECT_EQ(Run(), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_DONE);
    EXPECT_TRUE(Same(PointsOf(line), {M(0, 0), M(20, 0)}));
    ASSERT_EQ(Undo().GetCount(), 1);
    Undo().Undo();
    EXPECT_TRUE(world_snapshot::Snapshot(m_pDoc) == before);
}

// A symbol at (20, 20) whose shape holds two upright strokes, placed at x = 20 and x = 25
// from y = -10 to 10.
class ExtendToSymbol : public Extend {
protected:
    void SetUp() override {
        Extend::SetUp();
        // Shape coordinates are relative to the insertion point: (0, -30) to (0, -10) placed at
        // (20, 20) runs from (20, -10) to (20, 10).
        shape->AddElement(NewLine({M(0, -30), M(0, -10)}, false, 1));
        shape->AddElement(NewLine({M(5, -30), M(5, -10)}, false, 2));
        symbol = Held(new clsSymbol(0, M(20, 20), shape, 1, 1));
    }
    clsVectorShape* shape = new clsVectorShape("Posts");
    // Built from shape, so it must stay declared after it.
    HeldShape held{shape};
    clsSymbol* symbol = nullptr;
};

TEST_F(ExtendToSymbol, ThePartUnderTheTapIsTheTarget) {
    const struct {
        const char* what;
        clsDPoint tap;
        bool nearestToTap;
        std::int32_t status;
        // Where the line ends afterwards; 10 is its old end, for the case that finds no target.
        double x;
    } cases[] = {
        {"the first stroke", M(20, 5), true, DOC_DONE, 20},
        // The whole symbol would give the meeting nearest the end, at 20.
        {"the second stroke, nearest the end", M(25, 5), false, DOC_DONE, 25},
        {"the insertion point, beside every stroke", M(20, 20), true, EXTEND_NO_TARGET, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsDrawnObject* line = TheLine();
        Tap({M(10, 0), c.tap});
        EXPECT_EQ(Run(c.nearestToTap), c.status == DOC_DONE ? line : nullptr);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status);
        EXPECT_TRUE(Same(PointsOf(line), {M(0, 0), M(c.x, 0)}));
        // The parts went with the call; the symbol is as it was.
        EXPECT_TRUE(m_pDoc->HoldsFeature(symbol));
        // The symbol and the line, with no part of the exploded symbol left behind.
        EXPECT_EQ(m_pDoc->GetFeatureCount(), 2);
        // Only the line goes, not everything as in Clear, because the later cases need the same
        // symbol.
        m_pDoc->DestroyFeature(line->GetAreaID(), line->GetID());
        Undo().ClearTransactions();
        asked.clear();
    }
}

}  // namespace
}  // namespace extendtest
