// Deleting the part of a line between two points, between two vertex indexes and under taps:
// the lines and pieces left, the words the host is asked about, the refusals and failures that
// leave the line exactly as it was with no step, and one undo step that puts everything back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/line_edit_testing.h"
#include "core/document/tests/world_snapshot.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/testing/testing.h"

namespace delparttest {
namespace {

using line_edit_testing::LineEditTest;
using platform::testing::scriptedPrompter;

// A pentagon's corners, run as an open line or a ring.
const clsDPoint A = M(0, 0), B = M(10, 0), C = M(20, 10), D = M(10, 20), E = M(0, 10);
// Order matters twice here. The corners must be defined above this list, which copies them while
// it is initialized, and their places give the indexes that the tables below rely on: A is 0, C is
// 2, E is 4. The ring form does not repeat A; its closing segment E-A comes from the closed flag
// alone.
const std::vector<clsDPoint> kPentagon = {A, B, C, D, E};
// Beside the middle of B-C; its foot there.
const clsDPoint kBesideBC = M(15.2, 4.8), kFootBC = M(15, 5);

// A host that hears the validation requests, keeps their words and may veto.
struct Host {
    // One entry for each request heard, in order, so the size also tells how often the host was
    // asked.
    std::vector<std::vector<std::int32_t>> asked;
    bool veto = false;
    // Static because the document takes a plain function with a context pointer; the context is
    // the Host that was registered. Other notifications and other kinds of validation pass through
    // without being recorded or vetoed.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code != NOTIFY_DOCUMENT_REQUEST) return;
        auto* self = static_cast<Host*>(context);
        auto* request = static_cast<clsValidationRequest*>(parameter);
        if (request->operation != VALIDATE_DELETE_PART) return;
        // A request without words still leaves an entry, an empty one, so it cannot be mistaken
        // for no request. The words are copied before the veto below, which means a vetoed request
        // is counted too.
        self->asked.push_back(request->words ? *request->words : std::vector<std::int32_t>{});
        // A veto is given by clearing the operation in the request itself; the caller reads it
        // back from there.
        if (self->veto) request->operation = 0;
    }
};

class DeletePart : public LineEditTest {
protected:
    // The base goes first because the document used below is its work. The address of the host is
    // both the context handed to Hear and the key by which TearDown removes it.
    void SetUp() override {
        LineEditTest::SetUp();
        m_pDoc->MakeDefaultSelection();
        m_pDoc->AddHandler(&host, &Host::Hear);
    }
    void TearDown() override {
        // Removed while the document still exists and before the host, a member of this fixture,
        // goes away; otherwise the document would keep a pointer to a dead object.
        m_pDoc->RemoveHandler(&host);
        LineEditTest::TearDown();
    }
    // A held line with a time stamp of its own, so that a restored stamp shows.
    clsDrawnObject* HeldLine(const std::vector<clsDPoint>& points, bool closed = false) {
        clsDrawnObject* line = Held(NewLine(points, closed));
        line->SetTimestamp(clsTimestamp(4321));
        return line;
    }
    // The words the host hears about the line: its key, then the indexes.
    static std::vector<std::int32_t> Words(const clsDrawnObject* line, const std::vector<std::int32_t>& indexes) {
        // The area and the ID come before the indexes. Deleting from A to C on the open pentagon
        // is therefore heard as area, ID, 0, 1.
        std::vector<std::int32_t> words = {line->GetAreaID(), line->GetID()};
        words.insert(words.end(), indexes.begin(), indexes.end());
        return words;
    }
    // Nothing happened: the line as it was, no step, no operation, no piece.
    void ExpectNothingDone(const clsDrawnObject* line, const LineState& before, std::int32_t features) {
        // Needs an undo history that was empty before the call under test, as it asks for a count
        // of zero and not for an unchanged one. The number of features is passed in because some
        // tests hold more than the line.
        EXPECT_TRUE(RestoredLine(before, line));
        EXPECT_EQ(m_pDoc->GetFeatureCount(), features);
        EXPECT_EQ(Undo().GetCount(), 0);
        EXPECT_FALSE(Undo().IsTransactionOpen());
        EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);
    }
    // The line left with these points, open unless kept closed, and the piece with those, a new
    // polyline of the line's area (none when there are none).
    void ExpectLeft(const clsDrawnObject* line, const clsDrawnObject* piece, const std::vector<clsDPoint>& points,
                    const std::vector<clsDPoint>& piecePoints, bool closed = false) {
        // The closed flag is expected of both the line and the piece. A ring cut by points or taps
        // ends up open, so those tests leave the default; the form by indexes keeps the flag and
        // passes it.
        EXPECT_TRUE(Same(PointsOf(line), points));
        EXPECT_EQ(line->IsClosed(), closed);
        if (piecePoints.empty()) {
            EXPECT_EQ(piece, nullptr);
            return;
        }
        // A fatal assertion in a helper ends the helper and not the test, so the lines after it
        // may use the piece but the calling test runs on.
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(Same(PointsOf(piece), piecePoints));
        EXPECT_EQ(piece->IsClosed(), closed);
        EXPECT_EQ(piece->GetClassID(), CLASSID_POLYLINE);
        EXPECT_EQ(piece->GetAreaID(), line->GetAreaID());
        EXPECT_NE(piece->GetID(), line->GetID());
        EXPECT_TRUE(m_pDoc->HoldsFeature(piece));
    }
    // One step with the label, and undoing it puts the line back and takes the piece out.
    void ExpectOneStepUndone(const clsDrawnObject* line, const LineState& before, std::int32_t features,
                             std::int32_t label = UNDO_DELETE_PART) {
        // Like ExpectNothingDone, this counts from an empty history. It also changes the document:
        // after it the line is whole again and the piece is gone, so checks of the result have to
        // come before it.
        ASSERT_EQ(Undo().GetCount(), 1);
        EXPECT_EQ(Undo().GetCurrentCode(), label);
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_TRUE(RestoredLine(before, line));
        // The count is the one from before the change, which shows that the piece was taken out
        // and not merely emptied.
        EXPECT_EQ(m_pDoc->GetFeatureCount(), features);
    }
    // Back to an empty document for the next case.
    void Forget(clsDrawnObject* line) {
        // Deletes the line alone, so a piece must have been undone away beforehand. The steps are
        // cleared after the deletion, which leaves the history empty whatever the deletion
        // records; the next case counts from zero. The veto is dropped as well, so a test that
        // wants one sets it again in each pass.
        m_pDoc->ClearSelection();
        m_pDoc->DeleteFeature(line);
        Undo().ClearTransactions();
        heard.begun.clear();
        host.asked.clear();
        host.veto = false;
    }

    // Its address is held by the document between SetUp and TearDown.
    Host host;
};

constexpr std::int32_t NOT_ASKED = -100;  // no request reaches the host

}  // namespace

// The vertices at the two points stay and what lies between them goes, except that a stretch
// reaching an end of an open line takes that end along. On an open line the order of the points
// makes no difference, while on a ring the stretch runs forward from the first to the second: B to
// D removes C, D to B removes E and A. Two points that come to one place, or that span the whole
// open line, fail.
TEST_F(DeletePart, TheStretchBetweenThePointsGoes) {
    struct Case {
        const char* what;
        std::vector<clsDPoint> points;
        bool closed;
        clsDPoint a, b;
        std::int32_t result;
        std::vector<clsDPoint> line;   // after a success
        std::vector<clsDPoint> piece;  // none when empty
        // The indexes are those at the time of asking, after a foot was put in or a ring was
        // turned. Beside B-C to D makes A, B, foot, C, D, E, so C is heard as 3. On the ring B to
        // D, the line is turned to D, E, A, B, C and C is heard as 4. D to B is heard as 4 and 0,
        // E and A in the old numbering.
        std::vector<std::int32_t> asked;  // the indexes, or NOT_ASKED
    } const cases[] = {
        {"open, neighbouring vertices: cut in two", kPentagon, false, C, D, DOC_DONE, {A, B, C}, {D, E}, {NOT_ASKED}},
        {"open, a stretch at the start", kPentagon, false, A, C, DOC_DONE, {C, D, E}, {}, {0, 1}},
        {"open, a stretch at the end, given backwards", kPentagon, false, E, C, DOC_DONE, {A, B, C}, {}, {3, 4}},
        {"open, beside a segment and on a vertex", kPentagon, false, kBesideBC, D, DOC_DONE, {A, B, kFootBC}, {D, E},
         {3}},
        {"open, its two ends", kPentagon, false, A, E, DOC_FAILED, {}, {}, {}},
        {"open, its two ends backwards", kPentagon, false, E, A, DOC_FAILED, {}, {}, {}},
        {"closed, B to D", kPentagon, true, B, D, DOC_DONE, {D, E, A, B}, {}, {4}},
        {"closed, D to B", kPentagon, true, D, B, DOC_DONE, {B, C, D}, {}, {4, 0}},
        {"closed, E to A: only opened", kPentagon, true, E, A, DOC_DONE, {A, B, C, D, E}, {}, {NOT_ASKED}},
        {"closed, A to B: opened between them", kPentagon, true, A, B, DOC_DONE, {B, C, D, E, A}, {}, {NOT_ASKED}},
        {"closed, beside a segment to a vertex", kPentagon, true, kBesideBC, E, DOC_DONE, {E, A, B, kFootBC}, {},
         {4, 5}},
        {"the same point twice", kPentagon, false, B, B, DOC_FAILED, {}, {}, {}},
        {"two points either side of a segment, one place", kPentagon, false, M(5, 0.5), M(5, -0.5), DOC_FAILED, {},
         {}, {}},
        {"a line of one point", {A}, false, A, B, DOC_FAILED, {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // One line is held per pass, which is why the expected number of features is 1, or 2 with
        // a piece.
        clsDrawnObject* line = HeldLine(k.points, k.closed);
        const LineState before = LineStateOf(line);
        clsDrawnObject* piece = line;  // must be overwritten
        ASSERT_EQ(m_pDoc->DeletePart(k.a, k.b, line, &piece), k.result);
        // These failures are found out before an operation begins or the host is asked, hence the
        // two empty lists. Leaving the pass here also matters for the table: the failing rows have
        // no asked indexes, and front() below must not be called on an empty vector.
        if (k.result != DOC_DONE) {
            EXPECT_EQ(piece, nullptr);
            EXPECT_TRUE(heard.begun.empty());
            EXPECT_TRUE(host.asked.empty());
            ExpectNothingDone(line, before, 1);
            Forget(line);
            continue;
        }
        ExpectLeft(line, piece, k.line, k.piece);
        EXPECT_EQ(m_pDoc->GetFeatureCount(), k.piece.empty() ? 1 : 2);
        // Between neighbouring vertices no vertex goes, only the segment, so there is nothing to
        // ask about even though the line changes.
        if (k.asked.front() == NOT_ASKED)
            EXPECT_TRUE(host.asked.empty());
        else
            EXPECT_EQ(host.asked, std::vector<std::vector<std::int32_t>>{Words(line, k.asked)});
        // Comparing the whole list shows that a single operation was begun, with no nested or
        // second one.
        EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_DELETE_PART});
        ExpectOneStepUndone(line, before, 1);
        Forget(line);
    }
}

TEST_F(DeletePart, OnlyPolylinesHavePartsDeleted) {
    // Four points are enough for a cut in a polyline, so the refusal has to come from the class
    // and not from a short point list.
    const std::vector<clsDPoint> zigzag = {M(50, 30), M(60, 30), M(60, 40), M(70, 40)};
    clsDrawnObject* others[] = {
        Held(Polygon({{M(50, 0), M(60, 0), M(60, 10), M(50, 10)}}).release()),
        Held(new clsCircularArc(0, M(70, 5), M(3, 0).x, Deg(10), static_cast<std::uint32_t>(Deg(120)))),
        Held(new clsLinealFeature(0, 4, zigzag.data(), false)),
        Held(new clsText(0, "T", M(80, 0))),
        nullptr,
    };
    // Taken after the features are held, so that it serves as the unchanged count at the end.
    const std::int32_t features = m_pDoc->GetFeatureCount();
    for (clsDrawnObject* feature : others) {
        SCOPED_TRACE(feature ? feature->GetClassID() : 0);
        // Used as they are for the null feature, which has no vertices to read.
        clsDPoint a = M(0, 0), b = M(1, 0);
        if (feature) {
            a = Vertex(feature, 0);
            b = Vertex(feature, 2);
        }
        // Any pointer that is not null will do; it shows that the failing call clears the output.
        clsDrawnObject* piece = others[0];
        EXPECT_EQ(m_pDoc->DeletePart(a, b, feature, &piece), DOC_FAILED);
        EXPECT_EQ(piece, nullptr);
        // From index 0 even a success on a polyline returns null, as no far piece arises. This
        // line proves nothing alone; the feature count and the empty history after the loop
        // complete it. The next call, from 1 to 2, would return a piece if it worked.
        EXPECT_EQ(m_pDoc->DeleteBetweenIndices(0, 2, feature), nullptr);
        EXPECT_EQ(m_pDoc->DeleteBetweenIndices(1, 2, feature), nullptr);
    }
    EXPECT_EQ(m_pDoc->GetFeatureCount(), features);
    EXPECT_TRUE(heard.begun.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

// The check covers the places and the vertices between them, not the vertices that stay:
// here the writeable region ends at x = 35 m.
TEST_F(DeletePart, TheEditCheckLooksAtTheStretchThatGoes) {
    // The rectangle is a corner and a size: -1e6 + 36e6 = 35e6, which is 35 m at a million units
    // to the metre. In the other direction it reaches 100 m either way, so x alone decides.
    memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), Rectangle(-1e6, -1e8, 36e6, 2e8));
    const std::vector<clsDPoint> straight = {M(0, 0), M(10, 0), M(20, 0), M(30, 0), M(40, 0)};
    // The vertex at x = 40 m, index 2, is the one outside the region; the way past the start of
    // the ring avoids it.
    const std::vector<clsDPoint> ring = {M(0, 0), M(10, 0), M(40, 10), M(10, 20), M(0, 20)};
    struct Case {
        const char* what;
        // Refers to one of the two lists above, which therefore have to outlive the table.
        const std::vector<clsDPoint>& points;
        bool closed;
        clsDPoint a, b;
        std::int32_t result;
        std::vector<clsDPoint> line;
    } const cases[] = {
        // The place beside the last segment goes in before the vertex at 40 m, which stays.
        {"up to a place before an outside vertex", straight, false, M(10, 0), M(33, 0.2), DOC_DONE, {M(0, 0), M(10, 0)}},
        {"the same given backwards", straight, false, M(33, 0.2), M(10, 0), DOC_DONE, {M(0, 0), M(10, 0)}},
        {"up to the outside vertex", straight, false, M(10, 0), M(40, 0), DOC_REFUSED, {}},
        {"round the ring past its start", ring, true, M(10, 20), M(10, 0), DOC_DONE, {M(10, 0), M(40, 10), M(10, 20)}},
        {"round the ring through the outside vertex", ring, true, M(10, 0), M(10, 20), DOC_REFUSED, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clsDrawnObject* line = HeldLine(k.points, k.closed);
        const LineState before = LineStateOf(line);
        clsDrawnObject* piece = nullptr;
        // From 10 m to the place at 33 m the vertices at 20 m and 30 m go and the one at 40 m
        // stays in the far piece, so the edit is allowed. From 10 m to 40 m the end vertex goes as
        // well, and the answer is DOC_REFUSED, distinct from the DOC_FAILED of bad points.
        ASSERT_EQ(m_pDoc->DeletePart(k.a, k.b, line, &piece), k.result);
        if (k.result == DOC_DONE) {
            // The far piece is not compared; undoing back to one feature covers it.
            EXPECT_TRUE(Same(PointsOf(line), k.line));
            ExpectOneStepUndone(line, before, 1);
        } else {
            // The region is checked before an operation begins, so a refusal leaves no trace there
            // either.
            EXPECT_TRUE(heard.begun.empty());
            ExpectNothingDone(line, before, 1);
        }
        Forget(line);
    }
}

// The rows all remove at least one vertex, as without that the host is not asked and could not
// veto. Most of them also alter the line before the question, by putting in a foot or turning the
// ring, and that work has to be taken back too.
TEST_F(DeletePart, AHostsVetoTakesEverythingBack) {
    struct Case {
        const char* what;
        bool closed;
        clsDPoint a, b;
    } const cases[] = {
        {"open, a middle stretch after a vertex put in", false, kBesideBC, E},
        {"open, a stretch at the start", false, A, kBesideBC},
        {"closed, after turning", true, kBesideBC, E},
        {"closed, past its start", true, D, B},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clsDrawnObject* line = HeldLine(kPentagon, k.closed);
        const LineState before = LineStateOf(line);
        // Set in each pass because Forget clears it.
        host.veto = true;
        clsDrawnObject* piece = line;
        // A veto is answered as a failure, not as DOC_REFUSED.
        EXPECT_EQ(m_pDoc->DeletePart(k.a, k.b, line, &piece), DOC_FAILED);
        EXPECT_EQ(piece, nullptr);
        // Asked once: the veto is final and the call does not try again.
        EXPECT_EQ(host.asked.size(), 1u);
        ExpectNothingDone(line, before, 1);
        Forget(line);
    }

    // Within a caller's step the veto takes back this call's records only.
    clsDrawnObject* other = HeldLine({M(0, 50), M(10, 50)});
    clsDrawnObject* line = HeldLine(kPentagon);
    const LineState before = LineStateOf(line);
    host.veto = true;
    // The step is opened by the test, so DeletePart has to work inside it and must neither close
    // nor abandon it.
    Undo().Begin(UNDO_SPLIT_LINE);
    // A record about another line stands for the caller's earlier work; it is the one that has to
    // survive.
    Undo().Add(new clsFeatureChangeUndo(m_pDoc, other, 1));
    clsDrawnObject* piece = nullptr;
    EXPECT_EQ(m_pDoc->DeletePart(kBesideBC, E, line, &piece), DOC_FAILED);
    EXPECT_TRUE(RestoredLine(before, line));
    ASSERT_TRUE(Undo().IsTransactionOpen());
    // The caller's own record is left, and those DeletePart added for the foot and the cut are
    // gone.
    EXPECT_EQ(Undo().GetNewest()->GetCount(), 1);
    Undo().End();
    // The step still closes normally and is kept with its one record.
    EXPECT_EQ(Undo().GetCount(), 1);
}

// A refused far piece, or a line left with one point, is taken back: -1, the line exactly as
// it was and no step.
TEST_F(DeletePart, AFailureAfterTheChangeLeavesTheLineAsItWas) {
    clsDrawnObject* line = HeldLine(kPentagon);
    const LineState before = LineStateOf(line);
    // The dataset now turns down new features. Both calls below are middle cuts that need D, E
    // added as a new line, so they fail late, after the line may already have been changed.
    m_pWorld->Dataset(0).failAdd = true;
    scriptedPrompter().expect(1, "Unexpected failure to add new feature.");
    clsDrawnObject* piece = line;
    EXPECT_EQ(m_pDoc->DeletePart(kBesideBC, D, line, &piece), DOC_FAILED);
    EXPECT_EQ(piece, nullptr);
    ExpectNothingDone(line, before, 1);
    // The plain form takes its piece back as quietly.
    EXPECT_EQ(m_pDoc->DeleteBetweenIndices(1, 3, line), nullptr);
    ExpectNothingDone(line, before, 1);
    m_pWorld->Dataset(0).failAdd = false;
    Forget(line);

    // The last segment runs back through the first vertex: a place on it that rounds onto that
    // vertex is found there first, and with the last vertex as the other point only that one
    // would be left.
    line = HeldLine({M(0, 0), M(0, 10), M(-5, -5), M(5, 5)});
    const LineState crossing = LineStateOf(line);
    scriptedPrompter().expect(1, "DeletePart: Created zero or 1 point feature!!");
    // The foot of this point on the diagonal y = x is at (7371 - 6771) / 2 = 300 on both axes, 0.3
    // mm from the first vertex, and rounding to a whole millimetre puts it on that vertex. The
    // stretch then runs from the first vertex to the last.
    EXPECT_EQ(m_pDoc->DeletePart(clsDPoint(7371, -6771), M(5, 5), line, &piece), DOC_FAILED);
    EXPECT_EQ(piece, nullptr);
    ExpectNothingDone(line, crossing, 1);
}

// The two named vertices stay and those strictly between them go: 1 and 3 remove C alone. When one
// of them is an end, it goes too: 0 and 2 leave C, D, E. The ring is handled as a plain list of
// points, without turning and without losing its flag. Neither an operation nor a question to the
// host is expected, but the change is still one undo step.
TEST_F(DeletePart, BetweenIndicesAsOnAnOpenLine) {
    // The extremes catch index arithmetic done before the range check: one more than the largest
    // value or one less than the smallest would overflow.
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* what;
        bool closed;
        std::int32_t i, j;
        std::vector<clsDPoint> line;   // none: nothing changes
        std::vector<clsDPoint> piece;
    } const cases[] = {
        {"a middle cut", false, 1, 3, {A, B}, {D, E}},
        {"a middle cut backwards", false, 3, 1, {A, B}, {D, E}},
        {"at the start", false, 0, 2, {C, D, E}, {}},
        {"at the end", false, 2, 4, {A, B, C}, {}},
        {"neighbours", false, 1, 2, {A, B}, {C, D, E}},
        {"a closed line keeps its flag", true, 0, 2, {C, D, E}, {}},
        {"one index twice", false, 2, 2, {}, {}},
        {"first to last", false, 0, 4, {}, {}},
        {"last to first: one point, undone", false, 4, 0, {}, {}},
        {"a negative index", false, -1, 2, {}, {}},
        {"an index past the end", false, 1, 5, {}, {}},
        {"an index past the end first", false, 5, 1, {}, {}},
        {"the largest index", false, 0, MAX, {}, {}},
        {"the smallest index", false, MIN, 3, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clsDrawnObject* line = HeldLine(kPentagon, k.closed);
        const LineState before = LineStateOf(line);
        clsDrawnObject* piece = m_pDoc->DeleteBetweenIndices(k.i, k.j, line);
        EXPECT_TRUE(heard.begun.empty()) << "no operation";
        // The table has to say whether a change is due, since a null return does not: cutting at
        // the start or the end succeeds and returns null as well.
        if (k.line.empty()) {
            EXPECT_EQ(piece, nullptr);
            ExpectNothingDone(line, before, 1);
            Forget(line);
            continue;
        }
        // The flag of the ring is passed on here because this form keeps it.
        ExpectLeft(line, piece, k.line, k.piece, k.closed);
        EXPECT_TRUE(host.asked.empty());
        ExpectOneStepUndone(line, before, 1);
        Forget(line);
    }
}

TEST_F(DeletePart, BetweenIndicesByKey) {
    clsDrawnObject* line = HeldLine(kPentagon);
    const LineState before = LineStateOf(line);
    // The line is the one feature held, so an ID seven higher names nothing. The next call tries
    // the unassigned key, and one check after both covers the two of them.
    EXPECT_EQ(m_pDoc->DeleteBetweenIndices(line->GetAreaID(), line->GetID() + 7, 1, 3), nullptr);
    EXPECT_EQ(m_pDoc->DeleteBetweenIndices(UNASSIGNED_LONG, UNASSIGNED_LONG, 1, 3), nullptr);
    ExpectNothingDone(line, before, 1);
    clsDrawnObject* piece = m_pDoc->DeleteBetweenIndices(line->GetAreaID(), line->GetID(), 1, 3);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(Same(PointsOf(piece), {D, E}));
    ExpectOneStepUndone(line, before, 1);
}

// ---- At taps ----

TEST_F(DeletePart, TapsMarkTheStretchOrTheSplit) {
    // Two taps mark the ends of the stretch. With three, the middle one picks the way round a
    // ring: B, C, D removes C, while B, E, D removes E and A. Taps at one place count as one, so
    // B, D, B acts like B, D. If they all coincide the line is split instead, with the vertex kept
    // on both sides; a ring is merely opened and gets C at both its ends.
    struct Case {
        const char* what;
        bool closed;
        std::vector<clsDPoint> taps;  // in tapping order
        std::int32_t result;
        std::vector<clsDPoint> line;
        std::vector<clsDPoint> piece;
        // Given in the rows that turn into a split; the expected undo label follows from it.
        std::int32_t operation = OPERATION_DELETE_PART;
    } const cases[] = {
        {"two taps on B and D", false, {B, D}, DOC_DONE, {A, B}, {D, E}},
        {"two taps backwards", false, {D, B}, DOC_DONE, {A, B}, {D, E}},
        {"round the ring through C", true, {B, C, D}, DOC_DONE, {D, E, A, B}, {}},
        {"round the ring through E", true, {B, E, D}, DOC_DONE, {B, C, D}, {}},
        {"round the ring with the middle tap on B-C", true, {B, kFootBC, D}, DOC_DONE, {D, E, A, B}, {}},
        {"the first two at one place", false, {B, B, D}, DOC_DONE, {A, B}, {D, E}},
        {"the first and last at one place", false, {B, D, B}, DOC_DONE, {A, B}, {D, E}},
        {"the last two at one place", false, {B, D, D}, DOC_DONE, {A, B}, {D, E}},
        {"only the three newest count", false, {M(50, 50), B, C, D}, DOC_DONE, {A, B}, {D, E}},
        {"two taps at one vertex: a split", false, {C, C}, DOC_DONE, {A, B, C}, {C, D, E}, OPERATION_TAPS_SPLIT},
        {"three taps at one vertex", true, {C, C, C}, DOC_DONE, {C, D, E, A, B, C}, {}, OPERATION_TAPS_SPLIT},
        {"two taps at an end", false, {E, E}, LINE_NOT_FOUND, {}, {}},
        {"a tap on no line", false, {B, M(50, 50)}, LINE_NOT_FOUND, {}, {}},
        {"a ring's tap on no line", true, {B, M(50, 50), D}, LINE_NOT_FOUND, {}, {}},
        {"one tap", false, {B}, CAPTURE_TOO_FEW, {}, {}},
        {"no tap", false, {}, CAPTURE_TOO_FEW, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clsDrawnObject* line = HeldLine(kPentagon, k.closed);
        const LineState before = LineStateOf(line);
        // Replaces the taps of the previous pass, which the count check below depends on, as
        // Forget does not clear them.
        Tap(k.taps);
        clsDrawnObject* piece = line;
        // No feature is given, so the line has to be found from the taps themselves.
        ASSERT_EQ(m_pDoc->TapsDeletePart(nullptr, &piece), k.result);
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(k.taps.size())) << "the taps stay";
        if (k.result != DOC_DONE) {
            // The output started as the line itself, so null here means it was overwritten on
            // failure.
            EXPECT_EQ(piece, nullptr);
            EXPECT_TRUE(heard.begun.empty());
            ExpectNothingDone(line, before, 1);
            Forget(line);
            continue;
        }
        // The default of an open result applies to the rings too: deleting or splitting by taps
        // opens them.
        ExpectLeft(line, piece, k.line, k.piece);
        EXPECT_EQ(heard.begun, std::vector<std::int32_t>{k.operation});
        ExpectOneStepUndone(line, before, 1, k.operation == OPERATION_TAPS_SPLIT ? UNDO_SPLIT_LINE : UNDO_DELETE_PART);
        Forget(line);
    }
}

// Of the lines under both taps the one with vertices at them wins, whatever the key order; a
// tie at the best is no choice.
TEST_F(DeletePart, TapsTakeTheLineWithMostVerticesAtThem) {
    // The two lines named for lying between pass 2 cm from the taps and have no vertex at x = 10 m
    // or 20 m. They are hit as well, but they match on fewer vertices than the lines that have
    // corners exactly at both taps.
    const clsDPoint t1 = M(10, 50), t2 = M(20, 50);
    const std::vector<clsDPoint> onVertices = {M(0, 50), t1, t2, M(30, 50)};
    const std::vector<clsDPoint> alsoOnVertices = {t1, M(15, 55), t2};
    const std::vector<clsDPoint> between = {M(5, 50.02), M(25, 50.02)};
    const std::vector<clsDPoint> alsoBetween = {M(5, 49.98), M(25, 49.98)};
    struct Case {
        const char* what;
        // Pointers to the lists above, so that one list can be held first in one row and last in
        // another.
        std::vector<const std::vector<clsDPoint>*> lines;  // held in this order
        std::int32_t winner;                               // index into lines, or -1
    } const cases[] = {
        {"vertices first", {&onVertices, &between}, 0},
        {"vertices last", {&between, &onVertices}, 1},
        {"two with vertices", {&onVertices, &alsoOnVertices}, -1},
        {"two without", {&between, &alsoBetween}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<clsDrawnObject*> held;
        std::vector<LineState> before;
        for (const auto* points : k.lines) {
            held.push_back(HeldLine(*points));
            before.push_back(LineStateOf(held.back()));
        }
        Tap({t1, t2});
        clsDrawnObject* piece = nullptr;
        const std::int32_t result = m_pDoc->TapsDeletePart(nullptr, &piece);
        for (std::size_t i = 0; i < held.size(); ++i) {
            // Lines that did not win must be untouched, and with a winner of -1 that means each of
            // them.
            if (static_cast<std::int32_t>(i) != k.winner) {
                EXPECT_TRUE(RestoredLine(before[i], held[i])) << i;
                continue;
            }
            EXPECT_EQ(result, DOC_DONE);
            // The expected points are those of onVertices, the winner in both rows that have one.
            // A new row with another winner needs its own expectation.
            EXPECT_TRUE(Same(PointsOf(held[i]), {M(0, 50), t1}));
            ASSERT_NE(piece, nullptr);
            EXPECT_TRUE(Same(PointsOf(piece), {t2, M(30, 50)}));
        }
        // A tie is reported like a miss and leaves no step; nothing is chosen by order.
        if (k.winner < 0) {
            EXPECT_EQ(result, LINE_NOT_FOUND);
            EXPECT_EQ(Undo().GetCount(), 0);
        }
        m_pDoc->ClearSelection();
        for (clsDrawnObject* line : held) m_pDoc->DeleteFeature(line);
        // This test does not undo its change, so the piece has to be deleted by hand before the
        // next row.
        if (piece) m_pDoc->DeleteFeature(piece);
        Undo().ClearTransactions();
    }
}

TEST_F(DeletePart, TapsOnAFeatureGivenByKey) {
    clsDrawnObject* line = HeldLine(kPentagon);
    // Held beside the line, which makes the expected count 2 from here on.
    auto* text = Held(new clsText(0, "T", M(80, 0)));
    const LineState before = LineStateOf(line);

    Tap({B, D});
    // This form returns the piece alone, with no result code, so the points are what shows the
    // success.
    clsDrawnObject* piece = m_pDoc->TapsDeletePart2(line->GetAreaID(), line->GetID());
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(Same(PointsOf(line), {A, B}));
    EXPECT_TRUE(Same(PointsOf(piece), {D, E}));
    ExpectOneStepUndone(line, before, 2);
    Undo().ClearTransactions();

    // A text has no part to delete; a key of nothing finds nothing to work on.
    EXPECT_EQ(m_pDoc->TapsDeletePart2(text->GetAreaID(), text->GetID()), nullptr);
    // The taps on B and D still lie on the line during these two calls, so it is the key that
    // decides which feature is worked on.
    EXPECT_EQ(m_pDoc->TapsDeletePart2(line->GetAreaID(), line->GetID() + 7), nullptr);
    ExpectNothingDone(line, before, 2);

    // Coinciding taps split the line found there, whatever the key names.
    Tap({C, C});
    // The key names the text, and yet the line under the taps is split. With coinciding taps the
    // key is not consulted.
    piece = m_pDoc->TapsDeletePart2(text->GetAreaID(), text->GetID());
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(Same(PointsOf(line), {A, B, C}));
    EXPECT_TRUE(Same(PointsOf(piece), {C, D, E}));
    ExpectOneStepUndone(line, before, 2, UNDO_SPLIT_LINE);
    EXPECT_EQ(m_pDoc->TapCount(), 2);
}

// ---- Random lines ----

namespace {

// Lines on a 10 m grid, 60 m across, that cross and touch themselves and each other.
class DeletePartRandom : public world_snapshot::RandomEditTest {
protected:
    // Seven grid places each way make 49 points, few enough for lines to share vertices often. The
    // step is in metres, while HIT is in document units and comes to 10 cm.
    static constexpr int GRID = 10;
    static constexpr int CELLS = 6;
    static constexpr double HIT = 100000;

    void SetUp() override {
        RandomEditTest::SetUp();
        m_pDoc->AddHandler(&host, &Host::Hear);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(&host);
        RandomEditTest::TearDown();
    }
    clsDPoint GridPoint() { return M(GRID * Pick(CELLS + 1), GRID * Pick(CELLS + 1)); }
    // Collected anew on each call, since steps add pieces and undoing takes them out.
    std::vector<clsDrawnObject*> Lines() const {
        std::vector<clsDrawnObject*> lines;
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc))
            if (f->GetClassID() == CLASSID_POLYLINE) lines.push_back(f);
        return lines;
    }
    // Walks over the grid; one line in three of four points or more is a ring.
    void Populate() {
        for (int i = 0; i < 5; ++i) {
            const std::vector<clsDPoint> points = GridWalk(2, 6, GRID, CELLS);
            clsDrawnObject* line = NewLine(points, points.size() >= 4 && Pick(3) == 0);
            // Different stamps let the snapshots show a stamp that was not restored.
            line->SetTimestamp(clsTimestamp(static_cast<std::uint32_t>(1000 + Pick(100000))));
            Held(line);
        }
    }
    // A vertex, a point on a segment at a whole millimetre, one beside it, or anywhere.
    clsDPoint About(const clsDrawnObject* line) {
        const std::int32_t n = line->GetCount();
        clsDPoint a, b;
        line->GetPoint(Pick(n), &a);
        // One case in four is a vertex and one is anywhere on the grid; the other two fall through
        // to a segment.
        switch (Pick(4)) {
            case 0: return a;
            case 3: return GridPoint();
            default: break;
        }
        const std::int32_t s = Pick(n);
        line->GetPoint(s, &a);
        // The wrap gives the closing segment of a ring. On an open line it gives the chord from
        // the last point to the first, so such a point may be off the line, which is wanted as a
        // miss.
        line->GetPoint((s + 1) % n, &b);
        // From 0.01 to 0.99, so the place is never meant to be an end of the segment.
        const double t = (1 + Pick(99)) / 100.0;
        clsDPoint p(std::round((a.x + (b.x - a.x) * t) / 1000) * 1000, std::round((a.y + (b.y - a.y) * t) / 1000) * 1000);
        // Half of these points are moved 3 cm up or down, less than HIT, so a tap there can still
        // reach the line.
        if (Pick(2)) p.y += (Pick(2) ? 1 : -1) * 30000.0;
        return p;
    }
    void Tap(const std::vector<clsDPoint>& points) {
        // The calls under test leave the taps in place, so without this the taps of earlier steps
        // would be counted along with the new ones.
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : points) m_pDoc->TapAt(p, clsDSize(HIT, HIT));
    }
    // One deletion, now and then vetoed or with its piece refused; whether it answered success.
    bool Step(clsDrawnObject* line) {
        // Drawn afresh for each step. The refusal of new features is switched off again by the
        // test after the step, so that it does not reach into the undoing.
        host.veto = Pick(6) == 0;
        m_pWorld->Dataset(0).failAdd = Pick(6) == 0;
        const int kind = Pick(4);
        // Kept for the failure messages: the seed and the kinds of step tell which round to run
        // again.
        m_Steps += std::to_string(kind) + " ";
        clsDrawnObject* piece = nullptr;
        switch (kind) {
            case 0: return m_pDoc->DeletePart(About(line), About(line), line, &piece) == DOC_DONE;
            case 1:
                Tap(Pick(2) ? std::vector<clsDPoint>{About(line), About(line)}
                            : std::vector<clsDPoint>{About(line), About(line), About(line)});
                // Lines cross here, so the taps may pick another line than the one passed in. The
                // checks therefore look at the whole document.
                return m_pDoc->TapsDeletePart(nullptr, &piece) == DOC_DONE;
            case 2: {
                const std::int32_t n = line->GetCount();
                // Runs from -1 to n, one past the valid range on either side. A cut at an end
                // returns null and so counts as not done here, although it changes the line; the
                // test allows a step in that case.
                return m_pDoc->DeleteBetweenIndices(Pick(n + 2) - 1, Pick(n + 2) - 1, line) != nullptr;
            }
            default:
                Tap({About(line), About(line)});
                m_pDoc->TapsDeletePart2(line->GetAreaID(), line->GetID());
                // Null from the call does not tell a failure from a cut without a piece, so
                // nothing is claimed and the step count decides.
                return false;
        }
    }

    Host host;
    std::string m_Steps;
};

}  // namespace

// Whatever is asked, nothing changes without one step, no line is left with fewer than two
// points, and undoing each step gives the world back exactly as it was before it.
TEST_F(DeletePartRandom, EveryChangeIsOneStepThatUndoesExactly) {
    // Collects the failure reports that the vetoes, refusals and degenerate cuts bring up, for the
    // check at the end.
    stgtest::QuietReports reports;
    clsUndoManager& undo = m_pDoc->GetUndoManager();
    int changed = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        StartRound(seed);
        m_Steps.clear();
        Populate();
        // For each step, the number of undo steps and the whole world just before it.
        std::vector<std::pair<std::int32_t, world_snapshot::World>> before;
        const int steps = 1 + Pick(20);
        for (int i = 0; i < steps; ++i) {
            const std::vector<clsDrawnObject*> lines = Lines();
            if (lines.empty()) break;
            before.emplace_back(undo.GetCount(), world_snapshot::Snapshot(m_pDoc));
            const bool done = Step(lines[static_cast<std::size_t>(Pick(static_cast<int>(lines.size())))]);
            m_pWorld->Dataset(0).failAdd = false;
            ASSERT_FALSE(undo.IsTransactionOpen());
            ASSERT_EQ(m_pDoc->GetOperationDepth(), 0);
            const std::int32_t added = undo.GetCount() - before.back().first;
            ASSERT_LE(added, 1) << "seed " << seed << "; steps " << m_Steps;
            // A claimed success must have left a step. The reverse is not required, since Step
            // also answers false for some changes.
            if (done) {
                ASSERT_EQ(added, 1) << "seed " << seed << "; steps " << m_Steps;
            }
            // Without a step the world has to be identical, which catches a change that was made
            // but not recorded.
            if (added == 0) {
                ASSERT_TRUE(world_snapshot::Snapshot(m_pDoc) == before.back().second)
                    << "seed " << seed << "; steps " << m_Steps;
                continue;
            }
            ++changed;
            for (clsDrawnObject* line : Lines())
                ASSERT_GE(line->GetCount(), 2) << "seed " << seed << "; steps " << m_Steps;
        }
        // Goes backwards through the saved states. A step that recorded nothing has the same count
        // before and after, so no undo runs for it and its state is simply compared again.
        for (int i = static_cast<int>(before.size()) - 1; i >= 0; --i) {
            while (undo.GetCount() > before[static_cast<std::size_t>(i)].first) ASSERT_EQ(undo.Undo(), 0);
            const world_snapshot::World now = world_snapshot::Snapshot(m_pDoc);
            const world_snapshot::World& then = before[static_cast<std::size_t>(i)].second;
            ASSERT_TRUE(now == then) << "seed " << seed << ", step " << i << ": "
                                     << world_snapshot::Difference(now, then) << "; steps " << m_Steps;
        }
    }
    // The points reach the lines: many steps change something.
    EXPECT_GT(changed, 400);
    // What was reported came with a failure that left nothing behind.
    EXPECT_FALSE(reports.Texts().empty());
    // Only these two messages are expected; any other text would mean a failure that this test
    // does not provoke on purpose.
    for (const std::string& text : reports.Texts())
        EXPECT_TRUE(text.find("DeletePart: Created zero or 1 point feature!!") != std::string::npos ||
                    text.find("Unexpected failure") != std::string::npos)
            << text;
}

}  // namespace delparttest
