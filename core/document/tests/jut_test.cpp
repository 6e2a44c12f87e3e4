// Rectangular juts from two taps on a line: the steps put into the line or made a line of
// their own, the other side, the corners, the retry from a tap on a vertex, the failures that
// change nothing, and one undo step each that takes the jut back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/line_edit_testing.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/POLYLINE.h"
#include "platform/ui/prompter.h"

namespace juttest {
namespace {

using line_edit_testing::Snapshot;
using line_edit_testing::Unchanged;

// Taps carry a height, which a new jut line drops.
constexpr double HEIGHT = 5;
// The offset of the host's jut tools: 1 cm, and in metres for the points expected.
constexpr double OFFSET = 10000;
constexpr double CM = 0.01;
constexpr std::uint8_t INSERT = 1;
constexpr std::uint8_t ADD = 0;

class Jut : public line_edit_testing::LineEditTest {
protected:
    // A message box nobody expects fails the test.
    platform::ui::ScopedScriptedPrompter prompter;
};

struct Shape {
    std::vector<clsDPoint> points;
    bool closed = false;
};

const Shape kStraight = {{M(0, 0), M(30, 0), M(30, 10)}};
const Shape kCorner = {{M(0, 0), M(10, 0), M(10, 10)}};
// Up a wall, along the top and back down to the ground, which runs back towards the wall:
// the vertex (0, 0) lies in the straight wall.
const Shape kWall = {{M(0, -10), M(0, 0), M(0, 10), M(20, 10), M(20, 0), M(10, 0)}};
// The outline of a house, counter-clockwise from the corner at the origin.
const Shape kHouse = {{M(0, 0), M(10, 0), M(10, 10), M(5, 15), M(0, 10)}, true};

}  // namespace

TEST_F(Jut, StepsIntoTheLineOrAsANewLine) {
    // Near the line, within the hit rectangle: the jut starts and ends on it.
    const clsDPoint t1 = M(10, 0.02), t2 = M(20, -0.02);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    HeldLine(0, 50);
    struct Case {
        const char* what;
        Shape line;
        std::vector<clsDPoint> taps;
        double offset;
        std::int32_t side;
        std::uint8_t insert;
        std::int32_t result;
        std::vector<clsDPoint> points;  // of the line, or of the new line
    } const cases[] = {
        {"into one straight segment", kStraight, {t1, t2}, OFFSET, 0, INSERT, DOC_DONE,
         {M(0, 0), M(10, 0), M(10, CM), M(20, CM), M(20, 0), M(30, 0), M(30, 10)}},
        {"a new line", kStraight, {t1, t2}, OFFSET, 0, ADD, DOC_DONE, {M(10, 0), M(10, CM), M(20, CM), M(20, 0)}},
        {"side 1", kStraight, {t1, t2}, OFFSET, 1, INSERT, DOC_DONE,
         {M(0, 0), M(10, 0), M(10, -CM), M(20, -CM), M(20, 0), M(30, 0), M(30, 10)}},
        {"any side but 0 is the right", kStraight, {t1, t2}, OFFSET, 7, ADD, DOC_DONE,
         {M(10, 0), M(10, -CM), M(20, -CM), M(20, 0)}},
        {"a negative offset", kStraight, {t1, t2}, -OFFSET, 0, INSERT, DOC_DONE,
         {M(0, 0), M(10, 0), M(10, -CM), M(20, -CM), M(20, 0), M(30, 0), M(30, 10)}},
        {"both", kStraight, {t1, t2}, -OFFSET, 1, ADD, DOC_DONE, {M(10, 0), M(10, CM), M(20, CM), M(20, 0)}},
        // The left is the left of the way from the first tap to the second.
        {"taps the other way round", kStraight, {t2, t1}, OFFSET, 0, INSERT, DOC_DONE,
         {M(0, 0), M(10, 0), M(10, -CM), M(20, -CM), M(20, 0), M(30, 0), M(30, 10)}},
        {"the offset line crosses the second segment", kCorner, {M(5, 0), M(10, 5)}, OFFSET, 0, INSERT, DOC_DONE,
         {M(0, 0), M(5, 0), M(5, CM), M(10, CM), M(10, 10)}},
        {"three points as a new line", kCorner, {M(5, 0), M(10, 5)}, OFFSET, 0, ADD, DOC_DONE,
         {M(5, 0), M(5, CM), M(10, CM)}},
        // An open line has no segment back from its first vertex to its last.
        {"the second tap on the first vertex of an open line", kCorner, {M(5, 0.02), M(0, 0)}, OFFSET, 1, ADD,
         DOC_DONE, {M(5, 0), M(5, CM), M(0, CM), M(0, 0)}},
        {"the first tap on the last vertex", kWall, {M(10, 0), M(0.02, -5)}, OFFSET, 0, ADD, DOC_DONE,
         {M(10, 0), M(10, -CM), M(0, -CM)}},
        {"the first tap on the first vertex", kWall, {M(0, -10), M(15, 0.02)}, OFFSET, 0, ADD, DOC_DONE,
         {M(0, -10), M(-CM, -10), M(-CM, 0), M(15, 0)}},
        // At a vertex of a closed line the segments are counted round its start.
        {"the first tap on a corner of a closed line", kHouse, {M(10, 0), M(0.02, 5)}, OFFSET, 0, INSERT, DOC_DONE,
         {M(10, 10), M(5, 15), M(0, 10), M(0, 5), M(0, -CM), M(10, -CM), M(10, 0)}},
        {"the second tap on the first vertex of a closed line", kHouse, {M(5, 0.02), M(0, 0)}, OFFSET, 1, INSERT,
         DOC_DONE, {M(10, 0), M(10, 10), M(5, 15), M(0, 10), M(0, CM), M(5, CM), M(5, 0)}},
        {"a tie round a closed line: the segment from the vertex", kHouse, {M(10, 0), M(2.5, 12.5)}, OFFSET, 0, ADD,
         DOC_DONE, {M(10, 0), M(10 - CM, 0), M(10 - CM, 12.5), M(2.5, 12.5)}},
        // Along the wall the step has no outer side; from the other tap it stands on the ground.
        {"a tap on a vertex, retried from the other", kWall, {M(0, 0), M(15, 0.02)}, OFFSET, 0, ADD, DOC_DONE,
         {M(15, 0), M(15, CM), M(0, CM), M(0, 0)}},
        {"retried into the line", kWall, {M(0, 0), M(15, 0.02)}, OFFSET, 0, INSERT, DOC_DONE,
         {M(0, -10), M(0, 0), M(0, CM), M(15, CM), M(15, 0), M(10, 0)}},
        // Short steps are the user's when no tap lies on a vertex.
        {"a short step between vertices", kStraight, {t1, M(10.003, 0)}, OFFSET, 0, ADD, DOC_DONE,
         {M(10, 0), M(10, CM), M(10.003, CM), M(10.003, 0)}},
        // The outer side is 3 mm both ways.
        {"a tap on a vertex, still too short", kStraight, {M(30, 0), M(29.997, 0)}, OFFSET, 0, INSERT,
         DOC_FAILED, {}},
        {"a line of one point", {{M(10, 0)}}, {M(10, 0), M(10, 0)}, OFFSET, 0, INSERT, DOC_FAILED, {}},
        {"beside no segment", kCorner, {M(5, 0), M(10.02, -0.02)}, OFFSET, 0, INSERT, DOC_FAILED, {}},
        {"an offset of no number", kStraight, {t1, t2}, nan, 0, ADD, DOC_FAILED, {}},
        {"one tap", kStraight, {t1}, OFFSET, 0, INSERT, CAPTURE_TOO_FEW, {}},
        {"two lines", kStraight, {t1, M(5, 50)}, OFFSET, 0, INSERT, LINE_NOT_FOUND, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clsDrawnObject* line = Held(NewLine(k.line.points, k.line.closed));
        line->SetTimestamp(clsTimestamp(4321));
        const Snapshot before(line);
        heard.begun.clear();
        heard.open.clear();
        Tap(k.taps, HEIGHT);
        ASSERT_EQ(m_pDoc->TapsToRectangularJut(k.offset, k.side, k.insert), k.result);
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(k.taps.size())) << "the taps stay";
        if (k.result != DOC_DONE) {
            EXPECT_TRUE(Unchanged(line, before));
            EXPECT_TRUE(heard.begun.empty());
            EXPECT_EQ(Undo().GetCount(), 0);
        } else {
            EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_TAPS_JUT});
            EXPECT_EQ(Undo().GetCount(), 1);
            EXPECT_EQ(Undo().GetCurrentCode(), k.insert ? UNDO_INSERT_JUT : UNDO_ADD_JUT);
        }
        if (k.result == DOC_DONE && k.insert) {
            EXPECT_TRUE(Same(PointsOf(line), k.points));
            EXPECT_EQ(line->IsClosed(), k.line.closed);
            EXPECT_NE(std::find(heard.open.begin(), heard.open.end(),
                                OPERATION_TAPS_JUT * 1000 + OPERATION_INSERT_POINTS),
                      heard.open.end())
                << "the insertion inside";
            ASSERT_EQ(Undo().Undo(), 0);
            EXPECT_TRUE(Unchanged(line, before));
        }
        if (k.result == DOC_DONE && !k.insert) {
            EXPECT_TRUE(Unchanged(line, before));
            ASSERT_EQ(m_pDoc->GetNewFeatures().GetCount(), 1);
            clsDrawnObject* made = nullptr;
            m_pDoc->GetNewFeatures().GetAt(0, &made);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetClassID(), CLASSID_POLYLINE);
            EXPECT_FALSE(made->IsClosed());
            EXPECT_TRUE(Same(PointsOf(made), k.points));
            for (const clsDPoint& p : PointsOf(made)) EXPECT_TRUE(IsNullOrdinate(p.z)) << "no heights";
            const std::int32_t id = made->GetID(), area = made->GetAreaID();
            EXPECT_EQ(m_pDoc->TryFindFeature(id, area, nullptr), made);
            ASSERT_EQ(Undo().Undo(), 0);
            EXPECT_EQ(m_pDoc->TryFindFeature(id, area, nullptr), nullptr) << "undone";
        }
        m_pDoc->DeleteFeature(line);
        Undo().ClearTransactions();
    }
}

TEST_F(Jut, NoIntersectionIsReported) {
    // A repeated vertex under the first tap: the line there has no direction.
    clsDrawnObject* line = Held(NewLine({M(0, 0), M(10, 0), M(10, 0), M(20, 0)}));
    const Snapshot before(line);
    Tap({M(10, 0), M(15, 0.02)});
    for (std::uint8_t insert : {INSERT, ADD}) {
        prompter->expect(platform::ui::IDOK, "No intersection found!");
        EXPECT_EQ(m_pDoc->TapsToRectangularJut(OFFSET, 0, insert), DOC_FAILED);
        EXPECT_EQ(prompter->pending(), 0u);
    }
    EXPECT_TRUE(Unchanged(line, before));
    EXPECT_TRUE(heard.begun.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

TEST_F(Jut, ARefusedInsertionLeavesNoStep) {
    m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
    clsDrawnObject* line = NewLine(kStraight.points);
    line->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
    Held(line);
    const Snapshot before(line);
    Tap({M(10, 0), M(20, 0)});
    EXPECT_EQ(m_pDoc->TapsToRectangularJut(OFFSET, 0, INSERT), DOC_REFUSED);
    EXPECT_TRUE(Unchanged(line, before));
    EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_TAPS_JUT});
    EXPECT_EQ(Undo().GetCount(), 0);
    EXPECT_FALSE(Undo().IsTransactionOpen());
    EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);
}

}  // namespace juttest
