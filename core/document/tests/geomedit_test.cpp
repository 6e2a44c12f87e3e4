// Geometry edits of the selection: one operation and one undo step each, the host's say
// over the transform, reflections against the analytic mirror, and the post-check that
// takes back an edit into a place the writeable region refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/document/tests/world_snapshot.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"

namespace geomedit {
namespace {

// A feature as it stands, to the bit: every ordinate, precision, the closed flag and the
// timestamp.
struct State {
    std::vector<clsDPoint> points;
    bool closed = false;
    std::uint32_t stamp = 0;
};

State StateOf(const clsDrawnObject* f) { return {PointsOf(f), f->IsClosed(), f->GetTimestamp().GetValue()}; }

// Compares the bytes, so 0.0 and -0.0 count as different although == calls them equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult Unchanged(const State& before, const clsDrawnObject* f) {
    // The first difference ends the comparison with a message. The sizes are compared before the
    // loop, which indexes both lists with one counter.
    const State now = StateOf(f);
    if (now.closed != before.closed) return ::testing::AssertionFailure() << "closed flag changed";
    if (now.stamp != before.stamp) return ::testing::AssertionFailure() << "timestamp " << now.stamp;
    if (now.points.size() != before.points.size()) return ::testing::AssertionFailure() << "point count changed";
    for (std::size_t i = 0; i < now.points.size(); ++i) {
        const clsDPoint &a = now.points[i], &b = before.points[i];
        if (!SameBits(a.x, b.x) || !SameBits(a.y, b.y) || !SameBits(a.z, b.z) || a.precision != b.precision)
            return ::testing::AssertionFailure() << "point " << i << " is (" << a.x << ", " << a.y << ")";
    }
    return ::testing::AssertionSuccess();
}

// Poly gives its lines this stamp, so an undo that puts back the coordinates but not the timestamp
// shows up in the checks.
constexpr std::uint32_t OLD_STAMP = 1000;

// Listens to the document it tests: AddHandler passes the fixture as context, and Hear, being
// static, gets back to the counters through it. They run on for the whole test, so a test that
// reads one clears it before the edit.
class GeomEdit : public SelectionTest {
protected:
    // The base class runs first because m_pDoc is used from here on. The tests expect the undo
    // count to grow by one for a recorded step, so the stack size set here must not make older
    // steps drop out.
    void SetUp() override {
        SelectionTest::SetUp();
        sel = m_pDoc->MakeDefaultSelection();
        m_pDoc->GetUndoManager().SetStackSize(0);
        m_pDoc->AddHandler(this, &GeomEdit::Hear);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(this);
        SelectionTest::TearDown();
    }
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<GeomEdit*>(context);
        if (code == NOTIFY_OPERATION_BEGUN) self->operations.push_back(*static_cast<std::int32_t*>(parameter));
        if (code == NOTIFY_OPERATION_ENDED) ++self->ended;
        if (code == NOTIFY_OUTSIDE_WRITEABLE) ++self->refused;
    }
    // A held polyline with an old timestamp, so that a new one shows.
    clsPolyline* Poly(const std::vector<clsDPoint>& points, bool closed = false) {
        clsPolyline* line = Held(NewLine(points, closed));
        line->SetTimestamp(clsTimestamp(OLD_STAMP));
        return line;
    }
    void Select(const std::vector<clsDrawnObject*>& features) {
        sel->RemoveAll();
        for (clsDrawnObject* f : features) m_pDoc->SelectFeature(f);
    }
    std::vector<clsDrawnObject*> Members() const { return m_pDoc->SelectedFeatures(); }
    // The host answers the transform's questions with the flags given, noting them.
    void HostAnswers(bool first, bool second) {
        asked.clear();
        // The flags are captured by value because the handler runs after this call has returned,
        // when its parameters are gone.
        m_pDoc->SetHostQueryHandler([this, first, second](clsQueryInfo& q) {
            // The question is copied before the answers are written, so asked holds it as the
            // document put it.
            asked.push_back(q);
            q.answer1 = first;
            q.answer2 = second;
        });
    }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }

    clsSelection* sel = nullptr;
    std::vector<std::int32_t> operations;  // outermost codes begun
    std::int32_t ended = 0;
    std::int32_t refused = 0;
    std::vector<clsQueryInfo> asked;
};

// Runs of one-metre steps east, then 25 degrees further left, then north: each filter level
// leaves another number of points.
std::vector<clsDPoint> TwoTurns() {
    std::vector<clsDPoint> points{M(0, 0)};
    const double headings[] = {0.0, 25.0, 90.0};
    for (double heading : headings)
        for (int i = 0; i < 30; ++i) {
            const double radians = heading * std::acos(-1.0) / 180.0;
            const clsDPoint& last = points.back();
            // last refers into the vector, so both arguments must be worked out before
            // emplace_back, which may move the elements. The next round takes the reference
            // afresh. Rounding keeps the coordinates on whole units.
            points.emplace_back(std::round(last.x + 1e6 * std::cos(radians)), std::round(last.y + 1e6 * std::sin(radians)));
        }
    return points;
}

// The points the filter leaves at the window and angle, on a copy of the points.
std::vector<clsDPoint> Filtered(const std::vector<clsDPoint>& points, std::int16_t window, double degrees) {
    auto line = Line(points);
    // The filter changes the line itself and returns a feature that the caller owns. Holding it
    // here frees it, while the result is read from the line.
    std::unique_ptr<clsFeature> before(line->FilterVertices(window, 40, Deg(degrees)));
    return PointsOf(*line);
}

}  // namespace

// Each edit is one operation and at most one undo step under the table's code and text;
// after each, the features and the selection are as the edit leaves them, and where the
// case says so one undo puts them back.
TEST_F(GeomEdit, EachEditIsOneStepWithItsCodeAndLabel) {
    // These outlive a single case: the lambdas capture them by reference, and later cases start
    // from the features as earlier ones left them. Reordering, removing or inserting a case, or
    // dropping an Undo from a check, can therefore change what the following ones must expect.
    clsPolyline *a = nullptr, *b = nullptr, *open = nullptr;
    clsDrawnObject *polygon = nullptr, *symbol = nullptr;
    clsDPoint origin;
    State polygonBefore;
    std::vector<clsDPoint> expectedFilter;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<std::int32_t()> act;
        std::int32_t result;
        std::int32_t operation;  // 0: nothing opened
        std::int32_t label;      // 0: no new undo step
        const char* text;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"move one feature",
         [&] {
             a = Poly({M(0, 0), M(10, 0)});
             Select({a});
         },
         [&] {
             m_pDoc->SelectionMove(M(1, 2));
             return 0;
         },
         0, OPERATION_MOVE_SELECTION, UNDO_MOVE_FEATURE, "Move Feature",
         [&] {
             EXPECT_TRUE(Same(PointsOf(a), {M(1, 2), M(11, 2)}));
             EXPECT_TRUE(Members().empty());
             // The undo also prepares the next case, which moves this same line from (0, 0) again.
             Undo().Undo();
             EXPECT_TRUE(Same(PointsOf(a), {M(0, 0), M(10, 0)}));
             EXPECT_EQ(a->GetTimestamp().GetValue(), OLD_STAMP);
         }},
        {"move two features",
         [&] {
             b = Poly({M(0, 5), M(10, 5)});
             Select({a, b});
         },
         [&] {
             m_pDoc->SelectionMove(M(-1, 0));
             return 0;
         },
         0, OPERATION_MOVE_SELECTION, UNDO_MOVE_FEATURES, "Move Features",
         [&] {
             EXPECT_TRUE(Same(PointsOf(b), {M(-1, 5), M(9, 5)}));
             EXPECT_TRUE(Members().empty());
             Undo().Undo();
         }},
        {"copy two in new-select mode 1, the second the modification object",
         [&] {
             Select({a, b});
             m_pDoc->SetModObject(b);
             m_pDoc->SetNewSelectMode(1);
         },
         [&] {
             m_pDoc->SelectionCopy(M(0, 100));
             return 0;
         },
         0, OPERATION_COPY_SELECTION, UNDO_COPY_FEATURES, "Copy Features",
         [&] {
             const auto copies = Members();
             // An ASSERT in a lambda ends the lambda and not the test, so the cases after it still
             // run.
             ASSERT_EQ(copies.size(), 2u);
             for (const clsDrawnObject* copy : copies) {
                 EXPECT_NE(copy, a);
                 EXPECT_NE(copy, b);
                 EXPECT_TRUE(m_pDoc->HoldsFeature(copy));
             }
             ASSERT_NE(m_pDoc->GetModObject(), nullptr);
             // The modification object must pass to the copy of b, not stay on b or go to the copy
             // of a: b's y of 5 m plus the offset of 100 m is 105.
             EXPECT_TRUE(Same(PointsOf(m_pDoc->GetModObject()), {M(0, 105), M(10, 105)}));
             EXPECT_EQ(m_pDoc->GetNewSelectMode(), 1);
             EXPECT_TRUE(Same(PointsOf(a), {M(0, 0), M(10, 0)})) << "the originals stay";
             m_pDoc->SetNewSelectMode(0);
         }},
        {"copy one",
         [&] { Select({a}); },
         [&] {
             m_pDoc->SelectionCopy(M(0, -100));
             return 0;
         },
         0, OPERATION_COPY_SELECTION, UNDO_COPY_FEATURE, "Copy Feature",
         [&] {
             ASSERT_EQ(Members().size(), 1u);
             EXPECT_TRUE(Same(PointsOf(Members()[0]), {M(0, -100), M(10, -100)}));
         }},
        {"open: only the closed polyline",
         [&] {
             // Three members, of which just one can be opened: a is open already and the polygon
             // is another type. The polygon's saved state shows that the edit leaves even its
             // timestamp alone.
             open = Poly(kSquare, true);
             polygon = Held(Polygon({kSquare}).release());
             polygonBefore = StateOf(polygon);
             Select({open, a, polygon});
         },
         [&] {
             m_pDoc->SelectionOpen();
             return 0;
         },
         0, OPERATION_OPEN_SELECTION, UNDO_OPEN_FEATURES, "Open Features",
         [&] {
             EXPECT_FALSE(open->IsClosed());
             EXPECT_FALSE(a->IsClosed());
             EXPECT_TRUE(Unchanged(polygonBefore, polygon));
         }},
        {"close: both polylines",
         [&] { Select({open, a, polygon}); },
         [&] {
             m_pDoc->SelectionClose();
             return 0;
         },
         0, OPERATION_CLOSE_SELECTION, UNDO_CLOSE_FEATURES, "Close Features",
         [&] {
             EXPECT_TRUE(open->IsClosed());
             EXPECT_TRUE(a->IsClosed());
             // One undo reopens both lines, since the edit made one step of them. The step on top
             // is then the one from the case before, and undoing that too closes the square again.
             // This check relies on the two cases being neighbours.
             Undo().Undo();
             EXPECT_FALSE(open->IsClosed());
             EXPECT_FALSE(a->IsClosed());
             EXPECT_EQ(a->GetTimestamp().GetValue(), OLD_STAMP);
             EXPECT_EQ(Undo().GetCurrentCode(), UNDO_OPEN_FEATURES);
             Undo().Undo();
             EXPECT_TRUE(open->IsClosed());
             EXPECT_EQ(open->GetTimestamp().GetValue(), OLD_STAMP);
         }},
        {"vertical flip: left and right swap about the origin",
         [&] {
             // Together the lines span 0 to 10 in x and in y, so with no transformation point set
             // the origin is the centre, (5, 5).
             a = Poly({M(0, 0), M(10, 0)});
             b = Poly({M(0, 10), M(4, 10)});
             Select({a, b});
             m_pDoc->GetTransformationOrigin(&origin);
             EXPECT_EQ(origin, M(5, 5));
         },
         [&] {
             m_pDoc->SelectionFlip(1);
             return 0;
         },
         0, OPERATION_FLIP_SELECTION, UNDO_VERTICAL_FLIP, "V. Flip Features",
         [&] {
             // x becomes 10 - x: b goes from 0 and 4 to 10 and 6, and the order of the points is
             // kept.
             EXPECT_TRUE(Same(PointsOf(a), {M(10, 0), M(0, 0)}));
             EXPECT_TRUE(Same(PointsOf(b), {M(10, 10), M(6, 10)}));
             Undo().Undo();
             EXPECT_TRUE(Same(PointsOf(b), {M(0, 10), M(4, 10)}));
             EXPECT_EQ(b->GetTimestamp().GetValue(), OLD_STAMP);
         }},
        {"horizontal flip: top and bottom swap",
         [&] { Select({a, b}); },
         [&] {
             m_pDoc->SelectionFlip(0);
             return 0;
         },
         0, OPERATION_FLIP_SELECTION, UNDO_HORIZONTAL_FLIP, "H. Flip Features",
         [&] {
             // Here y becomes 10 - y. This flip is not undone: the reflections below start from a
             // at y = 10, and the empty filter step further down expects b at y = 0.
             EXPECT_TRUE(Same(PointsOf(a), {M(0, 10), M(10, 10)}));
             EXPECT_TRUE(Same(PointsOf(b), {M(0, 0), M(4, 0)}));
         }},
        {"reflect about two equal points: about x = 0",
         [&] { Select({a}); },
         [&] {
             // Equal points give no direction for a mirror line. The edit still succeeds, and the
             // axis is x = 0 rather than x = 7, so 10 becomes -10.
             m_pDoc->SelectionReflect(M(7, 3), M(7, 3));
             return 0;
         },
         0, OPERATION_REFLECT_SELECTION, UNDO_REFLECT_FEATURES, "Reflect Features",
         [&] {
             EXPECT_TRUE(Same(PointsOf(a), {M(0, 10), M(-10, 10)}));
             Undo().Undo();
             EXPECT_TRUE(Same(PointsOf(a), {M(0, 10), M(10, 10)}));
         }},
        {"reflect about the two newest taps, inside operation 214",
         [&] {
             Select({a});
             // Both taps have x = 20, so the mirror is vertical and x becomes 40 - x: 0 goes to 40
             // and 10 to 30. The table lists the outer operation alone, as the reflection runs
             // inside it.
             ASSERT_EQ(m_pDoc->TapAt(M(20, 0), clsDSize(1, 1)), 0);
             ASSERT_EQ(m_pDoc->TapAt(M(20, 50), clsDSize(1, 1)), 0);
         },
         [&] { return m_pDoc->TapsSelectionReflect(); }, 0, OPERATION_TAPS_REFLECT, UNDO_REFLECT_FEATURES,
         "Reflect Features",
         [&] {
             EXPECT_TRUE(Same(PointsOf(a), {M(40, 10), M(30, 10)}));
             EXPECT_EQ(m_pDoc->TapCount(), 2) << "the taps stay";
             m_pDoc->ClearTaps();
         }},
        {"reflect about taps with one tap",
         [&] { ASSERT_EQ(m_pDoc->TapAt(M(20, 0), clsDSize(1, 1)), 0); },
         [&] { return m_pDoc->TapsSelectionReflect(); }, CAPTURE_TOO_FEW, 0, 0, "",
         [&] { m_pDoc->ClearTaps(); }},
        {"transform with no host answering",
         [&] { Select({a}); },
         [&] {
             // Reset first, so that the status read in the check was set by this call. No query
             // handler has been set up to here in the test, and silence counts as a refusal.
             m_pDoc->SetErrorStatus(0);
             return m_pDoc->SelectionTransform(M(0, 0), M(10, 0), M(5, 5), M(5, 25), 0);
         },
         DOC_FAILED, 0, 0, "",
         [&] {
             EXPECT_EQ(m_pDoc->GetErrorStatus(), TRANSFORM_REFUSED_BY_HOST);
             EXPECT_TRUE(Same(PointsOf(a), {M(40, 10), M(30, 10)}));
         }},
        {"transform of symbols only",
         [&] {
             symbol = Held(new clsSymbol(0, M(3, 3)));
             Select({symbol});
             // The host would agree to everything, so the failure must come from the selection:
             // symbols alone give no polyline to measure, and the edit stops before asking.
             HostAnswers(true, true);
         },
         [&] { return m_pDoc->SelectionTransform(M(0, 0), M(10, 0), M(5, 5), M(5, 25), 0); }, DOC_FAILED, 0, 0, "",
         [&] {
             EXPECT_TRUE(asked.empty()) << "nothing to ask about";
             m_pDoc->SetHostQueryHandler(nullptr);
         }},
        {"filter at level 7, held as 2: window 4 and 20 degrees",
         [&] {
             const std::vector<clsDPoint> turns = TwoTurns();
             expectedFilter = Filtered(turns, 4, 20.0);
             EXPECT_LT(expectedFilter.size(), turns.size());
             // If two levels left the same number of points, a wrong level would pass unnoticed.
             // These guards rule that out for the other two pairs of window and angle.
             EXPECT_NE(expectedFilter.size(), Filtered(turns, 3, 11.0).size()) << "the levels must differ here";
             EXPECT_NE(expectedFilter.size(), Filtered(turns, 1, 6.0).size());
             // Levels are held between 0 and 2: 7 becomes 2 here and -3 becomes 0 in the check.
             m_pDoc->SetVertexFilterLevel(7);
             EXPECT_EQ(m_pDoc->GetVertexFilterLevel(), 2);
             a = Poly(turns);
             Select({a, symbol});
         },
         [&] {
             m_pDoc->SelectionFilterVertices();
             return 0;
         },
         0, OPERATION_FILTER_SELECTION, UNDO_FILTER_FEATURES, "Filter Features",
         [&] {
             EXPECT_TRUE(Same(PointsOf(a), expectedFilter));
             // Two features are selected but the step holds one entry, as the symbol lost no
             // vertices.
             EXPECT_EQ(Undo().GetNewest()->GetCount(), 1);
             Undo().Undo();
             EXPECT_TRUE(Same(PointsOf(a), TwoTurns()));
             m_pDoc->SetVertexFilterLevel(-3);
             EXPECT_EQ(m_pDoc->GetVertexFilterLevel(), 0);
         }},
        {"filter where no feature loses a vertex: an empty step",
         [&] { Select({b, symbol}); },
         [&] {
             m_pDoc->SelectionFilterVertices();
             return 0;
         },
         0, OPERATION_FILTER_SELECTION, UNDO_FILTER_FEATURES, "Filter Features",
         [&] {
             // The loop has already seen the count grow by one, so the step exists though it holds
             // no entry.
             EXPECT_EQ(Undo().GetNewest()->GetCount(), 0);
             EXPECT_TRUE(Same(PointsOf(b), {M(0, 0), M(4, 0)}));
         }},
        {"square without polylines",
         [&] { Select({symbol, polygon}); },
         [&] { return m_pDoc->SelectionSquare(); }, DOC_FAILED, 0, 0, "",
         [&] { EXPECT_EQ(m_pDoc->GetErrorStatus(), 0); }},
        {"square a rough rectangle: the step stands",
         [&] {
             // The sides are off square by more than the check allows: at (20, 0.2) the cosine is
             // about 3.96 / 196 = 0.02, against a limit of 0.001, so an outline left as it is
             // would fail.
             a = Poly({M(0, 0), M(20, 0.2), M(20.1, 10), M(0, 10)}, true);
             Select({a, symbol});
         },
         [&] { return m_pDoc->SelectionSquare(); }, 0, OPERATION_SQUARE_SELECTION, UNDO_SQUARE_FEATURE,
         "Square Feature",
         [&] {
             EXPECT_EQ(m_pDoc->GetErrorStatus(), SQUARING_KEPT);
             const auto p = PointsOf(a);
             ASSERT_EQ(p.size(), 4u);
             for (std::size_t i = 0; i < 4; ++i) {
                 const clsDPoint &u = p[i], &v = p[(i + 1) % 4], &w = p[(i + 2) % 4];
                 // The dot product of two successive sides divided by their lengths is the cosine
                 // of the angle between them, which is 0 for a right angle. The limit of 0.001
                 // allows about 0.06 degrees.
                 const double dot = (v.x - u.x) * (w.x - v.x) + (v.y - u.y) * (w.y - v.y);
                 EXPECT_NEAR(dot / (u.Distance(v) * v.Distance(w)), 0.0, 1e-3) << "corner " << i;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        operations.clear();
        const std::int32_t steps = Undo().GetCount();
        // The count alone would miss a step that was dropped and replaced by another, so the
        // serial is compared too where no new step is expected.
        const std::int32_t newestBefore = Undo().GetSerial();
        EXPECT_EQ(c.act(), c.result);
        if (c.operation) {
            EXPECT_EQ(operations, std::vector<std::int32_t>{c.operation});
        } else {
            EXPECT_TRUE(operations.empty());
        }
        EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);
        if (c.label) {
            EXPECT_EQ(Undo().GetCount(), steps + 1);
            EXPECT_EQ(Undo().GetCurrentCode(), c.label);
            EXPECT_EQ(Undo().GetText(), c.text);
        } else {
            EXPECT_EQ(Undo().GetCount(), steps);
            EXPECT_EQ(Undo().GetSerial(), newestBefore);
        }
        // Runs last, because several checks undo steps, which would spoil the count, code and text
        // compared above.
        c.check();
    }
}

// The pair (0, 0), (10, 0) to (5, 5), (5, 25): twice the size, a quarter turn
// anticlockwise, the old points onto the new; with reflect then mirrored about x = 5. The
// host is asked about the extent and the lengths in its units, and either flag of each
// answer lets the transform go on.
TEST_F(GeomEdit, TransformTakesTheOldPairOntoTheNew) {
    const double unit = GetUnitFactor();
    struct Case {
        const char* what;
        bool first, second;  // the host's flags
        std::uint8_t reflect;
        std::int32_t result;
        // Turning (0, 10) by 90 degrees and doubling it gives (-20, 0), and adding (5, 5) gives
        // (-15, 5). The mirror then makes x into 10 - x, so -15 becomes 25, while the points on x
        // = 5 stay where they are.
        std::vector<clsDPoint> expected;
    } const cases[] = {
        {"both flags", true, true, 0, 0, {M(5, 5), M(5, 25), M(-15, 5)}},
        {"the second flag alone", false, true, 0, 0, {M(5, 5), M(5, 25), M(-15, 5)}},
        {"reflected", true, false, 1, 0, {M(5, 5), M(5, 25), M(25, 5)}},
        {"refused", false, false, 0, DOC_FAILED, {M(0, 0), M(10, 0), M(0, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsPolyline* line = Poly({M(0, 0), M(10, 0), M(0, 10)});
        clsDrawnObject* symbol = Held(new clsSymbol(0, M(2, 4)));
        Select({line, symbol});
        HostAnswers(c.first, c.second);
        m_pDoc->SetErrorStatus(0);
        EXPECT_EQ(m_pDoc->SelectionTransform(M(0, 0), M(10, 0), M(5, 5), M(5, 25), c.reflect), c.result);
        EXPECT_TRUE(Same(PointsOf(line), c.expected));
        // A granted transform has put two questions to the host; a refused one stops after the
        // first.
        if (c.result == 0) {
            ASSERT_EQ(asked.size(), 2u);
            EXPECT_EQ(asked[0].code, QUERY_TRANSFORM_SELECTION);
            // The other points of the polyline lie 10 m from its first one, and 20 m after the
            // doubling. Dividing by the unit factor turns the document's ordinates into the host's
            // units.
            EXPECT_DOUBLE_EQ(asked[0].value1, M(10, 0).x / unit) << "the polyline's reach from its first point";
            EXPECT_DOUBLE_EQ(asked[0].value2, M(20, 0).x / unit);
            EXPECT_EQ(asked[1].code, QUERY_TRANSFORM_LENGTHS);
            EXPECT_DOUBLE_EQ(asked[1].value1, M(10, 0).x / unit);
            EXPECT_DOUBLE_EQ(asked[1].value2, M(20, 0).x / unit);
            // The symbol counts for no measurement but moves with the rest: (2, 4) turns and
            // doubles to (-8, 4), lands on (-3, 9), and is mirrored to (13, 9).
            EXPECT_EQ(PointsOf(symbol)[0], c.reflect ? M(13, 9) : M(-3, 9)) << "every selected feature moves";
            EXPECT_EQ(Undo().GetCurrentCode(), UNDO_TRANSFORM_FEATURES);
            Undo().Undo();
            EXPECT_TRUE(Same(PointsOf(line), {M(0, 0), M(10, 0), M(0, 10)}));
        } else {
            EXPECT_EQ(asked.size(), 1u);
            EXPECT_EQ(m_pDoc->GetErrorStatus(), TRANSFORM_REFUSED_BY_HOST);
        }
    }
    // Old points that coincide give no scale: refused before the host is asked.
    clsPolyline* line = Poly({M(0, 0), M(10, 0)});
    Select({line});
    // The host would say yes, and the call also empties asked, so an empty list afterwards proves
    // that no question was put.
    HostAnswers(true, true);
    EXPECT_EQ(m_pDoc->SelectionTransform(M(1, 1), M(1, 1), M(5, 5), M(5, 25), 0), DOC_FAILED);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Same(PointsOf(line), {M(0, 0), M(10, 0)}));
}

// Reflections about random lines, nearly vertical and nearly horizontal ones among them,
// land within half a millimetre (the rounding) of the analytic mirror image.
TEST_F(GeomEdit, ReflectionsMatchTheAnalyticMirror) {
    std::mt19937_64 random(4123);
    std::uniform_real_distribution<double> where(-1000.0, 1000.0);
    // The points lie on whole millimetres from the start, so the tolerance has to cover the
    // rounding of the result and not that of the input.
    auto onGrid = [&] { return M(std::round(where(random) * 1000) / 1000, std::round(where(random) * 1000) / 1000); };
    constexpr double TOLERANCE = 500.0 + 20.0;  // rounding to the millimetre, and the binary angle
    for (int trial = 0; trial < 300; ++trial) {
        clsDPoint p1(where(random) * 1e6, where(random) * 1e6);
        clsDPoint p2(where(random) * 1e6, where(random) * 1e6);
        // Nearly vertical: just past the vertical test, well past it, and within it.
        const double nearlyVertical[] = {2e-6, -1.0, 5e-7};
        // Trials 1, 4 and 7 take the three offsets in turn, and the pattern repeats after nine
        // trials. Even 5e-7 survives the addition: for a coordinate near 1e9 neighbouring doubles
        // lie about 1.2e-7 apart.
        if (trial % 3 == 1) p2.x = p1.x + nearlyVertical[(trial / 3) % 3];
        if (trial % 3 == 2) p2.y = p1.y + 3.0;                         // nearly horizontal
        std::vector<clsDPoint> points = {onGrid(), onGrid(), onGrid()};
        clsPolyline* line = Poly(points);
        Select({line});
        m_pDoc->SelectionReflect(p1, p2);
        const double dx = p2.x - p1.x, dy = p2.y - p1.y, length = std::hypot(dx, dy);
        const auto got = PointsOf(line);
        ASSERT_EQ(got.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double qx = points[i].x - p1.x, qy = points[i].y - p1.y;
            // along is where the point's foot falls on the line, as a fraction of the way from p1
            // to p2. The mirror image is twice the foot less the point. For a line from (0, 0) to
            // (10, 0) and the point (3, 4), along is 30 / 100 = 0.3 and the image is (2 * 0.3 * 10
            // - 3, 0 - 4) = (3, -4).
            const double along = (qx * dx + qy * dy) / (length * length);
            const double mx = p1.x + 2 * along * dx - qx, my = p1.y + 2 * along * dy - qy;
            ASSERT_NEAR(got[i].x, mx, TOLERANCE) << "trial " << trial << " point " << i;
            ASSERT_NEAR(got[i].y, my, TOLERANCE) << "trial " << trial << " point " << i;
        }
    }
}

// Only a square of 100 m at the origin may be edited. A flip, reflection or transform that
// takes the selection out of it is undone by the post-check, leaving every feature as it
// was to the bit, and the operation still closes; a move has no post-check and goes.
TEST_F(GeomEdit, AnEditIntoAPlaceThatMayNotBeEditedIsUndone) {
    // Both outlines below lie inside the region, so a refusal can come from the edit alone.
    memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), Rectangle(0, 0, M(100, 0).x, M(100, 0).x));
    clsPolyline* first = Poly({M(10, 10), M(20, 10), M(20, 30)});
    clsPolyline* second = Poly({M(40, 40), M(50, 40), M(50, 50), M(40, 50)}, true);
    Select({first, second});
    const State firstBefore = StateOf(first), secondBefore = StateOf(second);
    HostAnswers(true, true);
    // The edits take the outlines past an edge: the flip sends x from 10 to -10, the reflection y
    // from 10 to -10, and the transform keeps size and direction but shifts x from 10 to 210.
    struct Case {
        const char* what;
        std::function<void()> act;
    } const cases[] = {
        {"vertical flip about x = 0",
         [&] {
             const clsDPoint pivot = M(0, 50);
             m_pDoc->SetTransformationPoint(&pivot);
             m_pDoc->SelectionFlip(1);
             m_pDoc->SetTransformationPoint(nullptr);
         }},
        {"reflection about y = 0", [&] { m_pDoc->SelectionReflect(M(0, 0), M(50, 0)); }},
        {"transform moved 200 m east",
         [&] { EXPECT_EQ(m_pDoc->SelectionTransform(M(0, 0), M(10, 0), M(200, 0), M(210, 0), 0), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t steps = Undo().GetCount();
        refused = 0;
        ended = 0;
        c.act();
        EXPECT_GT(refused, 0);
        EXPECT_EQ(ended, 1) << "the operation closes normally";
        EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);
        EXPECT_EQ(Undo().GetCount(), steps) << "the step was undone";
        EXPECT_TRUE(Unchanged(firstBefore, first));
        EXPECT_TRUE(Unchanged(secondBefore, second));
        // Undoing the edit does not lose the selection, so the next case needs no Select of its
        // own.
        EXPECT_EQ(Members().size(), 2u);
    }

    // Comes last, as it leaves both outlines outside the region, where the cases above could not
    // start.
    m_pDoc->SelectionMove(M(500, 0));
    EXPECT_TRUE(Same(PointsOf(first), {M(510, 10), M(520, 10), M(520, 30)}));
    EXPECT_EQ(Undo().GetCurrentCode(), UNDO_MOVE_FEATURES);
}

// Squaring under a region a millimetre wider than the rough outline's bounds: the squared
// outline leaves them, the post-check undoes the step, and the result is the squaring's own
// answer with error status 0 (the rule for a step that no longer stands).
TEST_F(GeomEdit, ASquaringThePostCheckUndoesReportsTheSquaringsAnswer) {
    const std::vector<clsDPoint> rough = {M(100, 100), M(120, 100), M(120, 110), M(100, 111)};
    clsPolyline* line = Poly(rough, true);
    Rectangle bounds;
    line->GetBounds(&bounds);
    memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(),
                                 Rectangle(bounds.MinX() - MILLIMETRE, bounds.MinY() - MILLIMETRE,
                                           bounds.Width() + 2 * MILLIMETRE, bounds.Height() + 2 * MILLIMETRE));
    const State before = StateOf(line);
    Select({line});
    // A separate copy, squared without the document, gives the answer and the outline to expect.
    // The assertion on MinY makes sure that the edit really leaves the region; otherwise there
    // would be nothing for the post-check to undo.
    auto squared = Line(rough, true);
    const std::int32_t answer = squared->Square();
    Rectangle after;
    squared->GetBounds(&after);
    ASSERT_LT(after.MinY(), bounds.MinY() - MILLIMETRE) << "the squared outline must leave the region";
    const std::int32_t steps = Undo().GetCount();
    refused = 0;
    EXPECT_EQ(m_pDoc->SelectionSquare(), answer);
    // Where the step stands, as in the table test above, the status is SQUARING_KEPT, so 0 tells
    // the two outcomes apart.
    EXPECT_EQ(m_pDoc->GetErrorStatus(), 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Undo().GetCount(), steps);
    EXPECT_TRUE(Unchanged(before, line));
}

// Features placed from taps half a micron below a millimetre, so that their points round up:
// a move records the position of the points as kept and its undo puts every byte back, and
// so does a flip's undo, about a transformation point between millimetres or about the
// centre of an extent that a circle's radius takes off the millimetres.
TEST_F(GeomEdit, EditsOfFeaturesPlacedBetweenMillimetresAreUndoneToTheByte) {
    constexpr std::int32_t every = 0x7fffffff;  // tap count: all of them
    const double y = 13344999.5;  // kept as 13345000
    const clsDPoint a(50e6, y), b(53e6, y), c(51e6, y + 2e6);
    const auto tap = [this](const std::vector<clsDPoint>& taps) {
        // Starts from no taps, so a feature is built from the points given here and from none left
        // by the case before.
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : taps) m_pDoc->TapAt(p, clsDSize(1000, 1000));
    };
    // Off the millimetres in x and in y. A vertical flip about it sends a.x to a.x + 501 before
    // any rounding.
    const clsDPoint between(a.x + 250.5, y - 2e6 + 0.3);
    struct Case {
        const char* what;
        int place;  // line, polygon, symbol, text, circle, arc
        int edit;   // moved, flipped about `between`, flipped beside a circle
        bool pointPosition;  // the position is a kept point's, on the millimetres
    };
    const Case cases[] = {
        {"line moved", 0, 0, true},        {"polygon moved", 1, 0, true},
        {"symbol moved", 2, 0, true},      {"text moved", 3, 0, true},
        {"circle moved", 4, 0, false},     {"arc moved", 5, 0, false},
        {"line flipped", 0, 1, true},      {"polygon flipped", 1, 1, true},
        {"symbol flipped", 2, 1, true},    {"text flipped", 3, 1, true},
        {"line flipped beside a circle", 0, 2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The document is emptied first, so the feature placed by this case is the one found
        // below.
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) m_pDoc->DestroyFeature(f->GetAreaID(), f->GetID());
        // between is declared outside the loop, so the pointer stays good through the case. For
        // the other edits null goes in, and a flip then takes the centre of the selection's
        // extent.
        m_pDoc->SetTransformationPoint(k.edit == 1 ? &between : nullptr);
        switch (k.place) {
            case 0: tap({a, b}), m_pDoc->TapsToPolyline(every); break;
            case 1: tap({a, b, c}), m_pDoc->TapsToNTPolygon(every); break;
            case 2: tap({a}), m_pDoc->CreateSymbolsAtTaps(nullptr, 1.0, 1.0, 0, every); break;
            case 3: Held(new clsText(0, "label", a)); break;
            case 4: tap({a}), m_pDoc->TapsToCircle(1, 1234567.5); break;
            default: tap({a, c, b}), m_pDoc->TapsToArc(); break;
        }
        const std::vector<clsDrawnObject*> placed = world_snapshot::HeldFeatures(m_pDoc);
        ASSERT_EQ(placed.size(), 1u);
        clsDrawnObject* f = placed[0];
        clsDPoint position;
        f->GetPosition(&position);
        if (k.pointPosition) {
            EXPECT_EQ(std::fmod(position.y, MILLIMETRE), 0.0) << position.y;
            if (k.place == 0) {
                EXPECT_EQ(position.y, 13345000.0);
            }
        }
        std::vector<clsDrawnObject*> selected{f};
        if (k.edit == 2) {
            tap({c});
            m_pDoc->TapsToCircle(1, 1234567.5);
            for (clsDrawnObject* g : world_snapshot::HeldFeatures(m_pDoc))
                if (g != f) selected.push_back(g);
        }
        // Taken once the feature, and the circle where there is one, is in place, so the
        // comparison covers the edit and its undo alone.
        const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
        const Rectangle region = RegionOf(f);
        Select(selected);
        const std::int32_t steps = Undo().GetCount();
        if (k.edit == 0)
            m_pDoc->SelectionMove(M(-10, -10));
        else
            m_pDoc->SelectionFlip(1);
        // If the edit had left no step of its own, the undo below would take back something else.
        ASSERT_EQ(Undo().GetCount(), steps + 1);
        ASSERT_EQ(Undo().Undo(), 0);
        const world_snapshot::World after = world_snapshot::Snapshot(m_pDoc);
        if (k.edit == 2) {
            // The circle's centre and radius go through the flip's trigonometry; the line's
            // points and bounds come back exactly.
            const clsObjectKey key = f->GetKey();
            const auto id = std::make_pair(key.GetAreaID(), key.GetID());
            EXPECT_TRUE(after.at(id) == before.at(id)) << world_snapshot::Difference(after, before);
        } else {
            EXPECT_TRUE(after == before) << world_snapshot::Difference(after, before);
            EXPECT_TRUE(SameRegion(RegionOf(f), region));
        }
    }
}

}  // namespace geomedit
