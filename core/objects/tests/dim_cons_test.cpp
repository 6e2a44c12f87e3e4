// The constructions on a dimension: chainage and offset, projection, vertex offsets and
// parallels, plus measurements, rectangles, division, checks, squaring and the grid
// commands with their undo labels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/QUERY.h"
#include "platform/ui/prompter.h"

namespace {

// Every object the document holds, of one class.
struct Collect : clsQuery {
    // The class to match; objects of other classes are passed over without a trace.
    std::int32_t classID;
    std::vector<clsDrawnObject*> seen;
    explicit Collect(std::int32_t id) : classID(id) {}
    bool Examine(clsDrawnObject* o) override {
        if (o->GetClassID() == classID) seen.push_back(o);
        // False keeps the query running after a match, which is how a single run can gather
        // several objects.
        return false;
    }
};

// Refuses every request of one code.
void Refuse(std::int32_t code, void* parameter, void*, void* listener, bool*) {
    // The listener pointer does two jobs: it is the key the handler is added and removed under,
    // and it points to the operation code to refuse. The request is read only once the code has
    // matched, since other notices carry other parameters.
    auto* request = static_cast<clsDocumentRequest*>(parameter);
    if (code == NOTIFY_DOCUMENT_REQUEST && request->operation == *static_cast<std::int32_t*>(listener))
        request->operation = 0;
}

// A document whose areas can be made to refuse edits.
class TestDoc : public clsCoreDoc {
public:
    // Off by default, so a test can build its scene normally and switch refusal on just before the
    // call it examines.
    bool refuseEdits = false;
    std::int32_t CheckEditRegion(clsDrawnObject* feature, const Rectangle& affected, std::int32_t lockCheck,
                                       std::int32_t report) override {
        // Refusing here skips the base check altogether, so the caller sees DOC_REFUSED whatever
        // the region or the lock settings are.
        if (refuseEdits) return DOC_REFUSED;
        return clsCoreDoc::CheckEditRegion(feature, affected, lockCheck, report);
    }
};

// Each test gets a fresh document that is the application's current one while the test runs, and a
// host handler that logs each question and answers with hostAccepts. Lengths are in units of which
// 1e6 make a metre; M takes metres.
class DimensionConstructions : public ::testing::Test {
protected:
    void SetUp() override {
        // The document that was current is remembered here and put back in TearDown, so tests
        // leave no trace in the application object.
        previous = GetCoreApp()->SetDoc(doc.get());
        doc->SetHostQueryHandler([this](clsQueryInfo& q) {
            // The copy is taken before the answer is written, so the log shows the question as it
            // was sent.
            asked.push_back(q);
            q.answer1 = hostAccepts;
        });
    }
    void TearDown() override {
        // Loose dimensions may refer to features of the document, so they are deleted while the
        // document is still alive and current.
        dims.clear();
        GetCoreApp()->SetDoc(previous);
    }

    // A polyline held by the document.
    clsPolyline* Held(std::vector<clsDPoint> p, bool closed) {
        auto* line = new clsPolyline(0, static_cast<std::int32_t>(p.size()), p.data(), closed);
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use gtest's
        // fatal checks; the pointer is returned even when adding failed.
        EXPECT_EQ(AddToDoc(*doc, *world, line), 0);
        return line;
    }
    // A dimension through points, each on the object's vertex there (none: floating).
    clsDimension* Dim(const std::vector<clsDPoint>& p, clsDrawnObject* on = nullptr, bool held = false) {
        // Needs at least one point, as the first and last references become the ends. For kBend
        // the dimension starts as (0, 0) to (10, 10), and (10, 0) is then inserted at index 1.
        std::vector<clsFeaturePointRef> refs;
        for (const clsDPoint& q : p) refs.emplace_back(q, on);
        auto* dim = new clsDimension(0, refs.front(), refs.back());
        // Going upwards from index 1 keeps the inner points in the given order and the end
        // reference last. Writing i + 1 < size avoids an unsigned size - 1.
        for (std::size_t i = 1; i + 1 < refs.size(); ++i) dim->InsertRef(static_cast<std::int32_t>(i), refs[i]);
        // Comes after the last insertion, so that the legs are built from the full chain of
        // points.
        dim->RebuildGeometry();
        // A held dimension goes to the document and stays out of dims, so that the fixture does
        // not delete it as well. Tests that undo changes to the dimension itself use a held one.
        if (held) {
            EXPECT_EQ(AddToDoc(*doc, *world, dim), 0);
        } else {
            dims.emplace_back(dim);
        }
        return dim;
    }
    std::vector<clsDrawnObject*> Of(std::int32_t classID) {
        // The result is a snapshot of pointers; query again after a command that adds or removes
        // objects.
        Collect c(classID);
        doc->RunQuery(&c, -1);
        return c.seen;
    }
    std::int32_t NewestLabel() {
        // Answers 0 when there is no transaction yet, so a label check fails cleanly instead of
        // reading through null.
        const clsUndoTransaction* t = doc->GetUndoManager().GetNewest();
        return t ? t->GetLabel() : 0;
    }
    // Stacks a tap for the commands that take their point from the document, such as Check and
    // Divide by cuts.
    void Tap(const clsDPoint& at) { doc->GetTapStack()->Push(clsTap(at, 0.2e6, 0.2e6)); }

    // Declared before world and dims: members are destroyed in reverse order, so the document
    // outlives both.
    std::unique_ptr<TestDoc> doc = std::make_unique<TestDoc>();
    std::unique_ptr<memworld::MemoryWorld> world = std::make_unique<memworld::MemoryWorld>(*doc);
    clsCoreDoc* previous = nullptr;
    std::vector<std::unique_ptr<clsDimension>> dims;  // go before the document's features
    std::vector<clsQueryInfo> asked;
    // Set to false to play a host that declines.
    bool hostAccepts = true;
};

// Runs east and then turns left to the north, so left of the path is the inside of the bend and
// right is the outside.
const std::vector<clsDPoint> kBend{M(0, 0), M(10, 0), M(10, 10)};  // L = 20 m

}  // namespace

// Side 0 is left and 1 is right, seen along the dimension; startAt 1 measures from the end. The
// angle is relative to the leg: 15 m is 5 m up the second leg at (10, 5), and 1 m to its right
// gives (11, 5).
TEST_F(DimensionConstructions, ChainageAndOffset) {
    clsDimension* dim = Dim(kBend);
    struct Case {
        const char* name;
        double chainage, offset;
        std::int32_t side, startAt;
        BinaryAngle angle;
        double ground;
        clsDPoint want;
    } cases[] = {
        {"on the first leg, left", 4e6, 2e6, 0, 0, BINARY_ANGLE_NORTH, -1.0, M(4, 2)},
        {"on the second leg, right", 15e6, 1e6, 1, 0, BINARY_ANGLE_NORTH, -1.0, M(11, 5)},
        {"beyond the end", 25e6, 0, 0, 0, BINARY_ANGLE_NORTH, -1.0, M(10, 15)},
        {"before the start", -3e6, 0, 0, 0, BINARY_ANGLE_NORTH, -1.0, M(-3, 0)},
        {"back from the end", -2e6, 1e6, 0, 1, BINARY_ANGLE_NORTH, -1.0, M(9, 8)},
        {"at an angle of its own", 4e6, 3e6, 0, 0, BINARY_ANGLE_SOUTH, -1.0, M(4, -3)},
        {"ground measurement", 5e6, 0, 0, 0, BINARY_ANGLE_NORTH, 10e6, M(10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table uses -1 for no ground measurement. With 10 m of ground on the 20 m bend, a
        // chainage of 5 m is doubled to 10 m and lands on the corner.
        dim->SetGroundMeasurement(c.ground);
        // A stale non-zero status is planted so that the check below proves the call resets it,
        // not merely that it was never set.
        doc->SetErrorStatus(7);
        EXPECT_TRUE(Near(dim->ChainAndOffset(c.chainage, c.offset, c.side, c.startAt, c.angle), c.want));
        EXPECT_EQ(doc->GetErrorStatus(), 0);
    }
    // Only a chainage from the start without a ground measurement made a reference measurement.
    EXPECT_TRUE(dim->GetMadeReferenceMeasurement());
    // Measures from the end, and on a fresh dimension because the flag of the first one is already
    // set.
    clsDimension* other = Dim(kBend);
    other->ChainAndOffset(1e6, 0, 0, 1, BINARY_ANGLE_NORTH);
    EXPECT_FALSE(other->GetMadeReferenceMeasurement());

    // Without points there is nothing to measure along: the answer is a default point, and only
    // the error status tells it from a real result at the origin.
    clsDimension empty;
    EXPECT_TRUE(Near(empty.ChainAndOffset(1e6, 1e6, 0, 0, BINARY_ANGLE_NORTH), clsDPoint()));
    EXPECT_EQ(doc->GetErrorStatus(), -1);
}

// The reverse of ChainAndOffset: chainage is signed, while offset stays positive and side carries
// the direction. The point (12, 5) misses the first leg, has its foot 5 m up the second, and so
// reads 15 m, 2 m to the right.
TEST_F(DimensionConstructions, Projection) {
    clsDimension* dim = Dim(kBend);
    struct Case {
        const char* name;
        clsDPoint point;
        std::int32_t startAt;
        double ground;
        double chainage, offset;
        std::int32_t side, status;
    } cases[] = {
        {"first leg", M(5, 3), 0, -1.0, 5e6, 3e6, 0, 0},
        {"second leg", M(12, 5), 0, -1.0, 15e6, 2e6, 1, 0},
        // A leg that holds the foot wins over an end, so these lie beyond both legs.
        {"before the start", M(-3, 12), 0, -1.0, -3e6, 12e6, 0, 0},
        {"beyond the end", M(12, 14), 0, -1.0, 24e6, 2e6, 1, 0},
        {"from the end", M(12, 5), 1, -1.0, -5e6, 2e6, 1, 0},
        {"in ground units", M(5, 3), 0, 40e6, 10e6, 3e6, 0, 0},
        // Outside the bend: neither leg nor end holds the foot.
        {"no foot", M(12, -3), 0, -1.0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ground units scale the chainage but not the offset: 5 m of 20 m becomes 10 m when the
        // ground measurement is 40 m, and the offset remains 3 m.
        dim->SetGroundMeasurement(c.ground);
        const clsProjectionResult r = dim->ProjectPoint(c.point, c.startAt);
        // One unit of tolerance, a millionth of a metre, absorbs floating-point rounding only.
        EXPECT_NEAR(r.chainage, c.chainage, 1.0);
        EXPECT_NEAR(r.offset, c.offset, 1.0);
        EXPECT_EQ(r.side, c.side);
        EXPECT_EQ(doc->GetErrorStatus(), c.status);
    }
}

// At a corner the result is where the two offset legs meet: 1 m to the left gives the lines y = 1
// and x = 9, hence (9, 1). On a straight run those lines coincide and have no single crossing, so
// the point lies square to the run. An index past the end acts as the last vertex.
TEST_F(DimensionConstructions, VertexOffsets) {
    clsDimension* bend = Dim(kBend);
    clsDimension* straight = Dim({M(0, 0), M(5, 0), M(10, 0)});
    struct Case {
        const char* name;
        clsDimension* dim;
        std::int32_t index;
        double offset;
        std::int32_t side;
        clsDPoint want;
    } cases[] = {
        {"start, left", bend, 0, 1e6, 0, M(0, 1)},
        {"inside corner", bend, 1, 1e6, 0, M(9, 1)},
        {"outside corner", bend, 1, 1e6, 1, M(11, -1)},
        {"end", bend, 2, 1e6, 0, M(9, 10)},
        {"index beyond the end", bend, 99, 1e6, 0, M(9, 10)},
        {"straight run", straight, 1, 2e6, 1, M(5, -2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(c.dim->VertexOffset(c.index, c.offset, c.side, false), c.want));
    }
}

TEST_F(DimensionConstructions, ParallelsAreAssignedAsOneUndoableStep) {
    struct Case {
        const char* name;
        double offset;
        std::int32_t side;
        double from, to;  // equal: the whole dimension
        std::vector<clsDPoint> want;
    } cases[] = {
        {"whole, left", 1e6, 0, 0, 0, {M(0, 1), M(9, 1), M(9, 10)}},
        {"between, across the bend", 1e6, 0, 5e6, 15e6, {M(5, 1), M(9, 1), M(9, 5)}},
        {"between, given backwards", 1e6, 1, 15e6, 5e6, {M(5, -1), M(11, -1), M(11, 5)}},
    };
    clsDimension* dim = Dim(kBend);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one document and nothing is undone, so the new line is found by
        // comparing with the count before.
        const auto before = Of(CLASSID_POLYLINE).size();
        // Between 5 m and 15 m the cuts lie at (5, 0) and (10, 5), and the corner between them is
        // kept. Swapping the two chainages changes neither the direction of the result nor which
        // side is meant.
        const std::int32_t result = c.from == c.to ? dim->CreateParallel(c.offset, c.side, false)
                                                   : dim->CreateParallelBetween(c.offset, c.side, c.from, c.to);
        ASSERT_EQ(result, 0);
        const auto lines = Of(CLASSID_POLYLINE);
        ASSERT_EQ(lines.size(), before + 1);
        // Relies on the query visiting the newest polyline last.
        EXPECT_TRUE(Same(PointsOf(*lines.back()), c.want));
        EXPECT_EQ(NewestLabel(), UNDO_CREATE_PARALLEL);
    }
    // An empty stretch fails, and so does one lying wholly past the 20 m end.
    EXPECT_EQ(dim->CreateParallelBetween(1e6, 0, 5e6, 5e6), DIM_ERR_FAILED);
    EXPECT_EQ(dim->CreateParallelBetween(1e6, 0, 25e6, 30e6), DIM_ERR_FAILED);
    clsDimension empty;
    EXPECT_EQ(empty.CreateParallel(1e6, 0, false), DIM_ERR_FAILED);
}

TEST_F(DimensionConstructions, ParallelRoundAClosedFeatureIsClosedWithoutADuplicate) {
    clsPolyline* square = Held({M(0, 0), M(10, 0), M(10, 10), M(0, 10)}, true);
    // The fifth point repeats the first, which is how a dimension goes all the way round. The
    // parallel must drop that repeat and come back as four points and a closed flag.
    clsDimension* dim = Dim({M(0, 0), M(10, 0), M(10, 10), M(0, 10), M(0, 0)}, square);
    ASSERT_TRUE(dim->SpansClosedFeature());
    // The square runs counterclockwise, so its right side is the outside and the parallel grows
    // from 10 m to 12 m a side.
    ASSERT_EQ(dim->CreateParallel(1e6, 1, false), 0);
    const auto lines = Of(CLASSID_POLYLINE);
    ASSERT_EQ(lines.size(), 2u);
    // Picks whichever line is not the original, so the order of the query does not matter here.
    clsDrawnObject* parallel = lines[0] == square ? lines[1] : lines[0];
    EXPECT_TRUE(parallel->IsClosed());
    EXPECT_TRUE(Same(PointsOf(*parallel), {M(-1, -1), M(11, -1), M(11, 11), M(-1, 11)}));
}

// Each step turns off the last leg that has a length. After the zero step that is still the
// eastward leg to (13, 5), so -2 m to the left means 2 m south. The total adds sizes without sign:
// 5 + 3 + 0 + 2 = 10 m.
TEST_F(DimensionConstructions, PlusMeasurementsStepAtRightAnglesAndUndo) {
    clsDimension* dim = Dim({M(0, 0), M(10, 0)}, nullptr, true);
    clsUndoManager& undo = doc->GetUndoManager();
    struct Step {
        double m;
        std::int32_t side;
        clsDPoint want;
        std::int32_t count;
        double total;
    } steps[] = {
        {5e6, 0, M(10, 5), 1, 5e6},   // off the dimension's last segment
        {3e6, 1, M(13, 5), 2, 8e6},   // off the leg just made
        {0, 0, M(13, 5), 3, 8e6},     // counts, adds nothing, stays
        {-2e6, 0, M(13, 3), 4, 10e6}, // a negative step goes to the other side
    };
    for (const Step& s : steps) {
        // PlusPoint is given a transaction of its own per step here, so the single Undo after the
        // loop takes back just the fourth one.
        undo.Begin(UNDO_PLUS_MEASUREMENT);
        EXPECT_TRUE(Near(dim->PlusPoint(s.m, s.side), s.want));
        undo.End();
        EXPECT_EQ(dim->GetPlusCount(), s.count);
        EXPECT_DOUBLE_EQ(dim->GetPlusTotalMeasurement(), s.total);
    }
    undo.Undo();
    EXPECT_EQ(dim->GetPlusCount(), 3);
    EXPECT_TRUE(Near(dim->GetPlusRecord().to, M(13, 5)));

    // Plus places a symbol as one step; undone, the record goes back.
    dim->ResetPlusInfo();
    // Plus opens its own transaction, unlike PlusPoint above. With the record reset it turns off
    // the dimension again: 4 m to the right of (10, 0) is (10, -4).
    ASSERT_EQ(dim->Plus(4e6, 1), 0);
    EXPECT_EQ(NewestLabel(), UNDO_PLUS_MEASUREMENT);
    const auto symbols = Of(CLASSID_SYMBOL);
    // Exactly one symbol shows that the four PlusPoint steps placed none.
    ASSERT_EQ(symbols.size(), 1u);
    clsDPoint at;
    symbols[0]->GetPoint(0, &at);
    EXPECT_TRUE(Near(at, M(10, -4)));
    EXPECT_EQ(dim->GetPlusCount(), 1);
    undo.Undo();
    EXPECT_EQ(dim->GetPlusCount(), 0);
}

TEST_F(DimensionConstructions, PlusRefusedByTheDocumentLeavesTheRecord) {
    clsDimension* dim = Dim({M(0, 0), M(10, 0)});
    doc->refuseEdits = true;
    // The document's own code comes back unchanged, and neither the count nor the total has
    // advanced for a symbol that was not placed.
    EXPECT_EQ(dim->Plus(4e6, 1), DOC_REFUSED);
    EXPECT_EQ(dim->GetPlusCount(), 0);
    EXPECT_DOUBLE_EQ(dim->GetPlusTotalMeasurement(), 0.0);
}

TEST_F(DimensionConstructions, RectanglesAskTheHostFirst) {
    clsDimension* dim = Dim({M(0, 0), M(10, 0)});
    // Half a unit counts as zero. It is rejected before the host is asked, which is why only one
    // question has been logged after two calls.
    EXPECT_EQ(dim->Rectangle(0.5, 0), DIM_ERR_ZERO_OFFSET);
    hostAccepts = false;
    EXPECT_EQ(dim->Rectangle(5e6, 0), DIM_ERR_HOST_DECLINED);
    EXPECT_TRUE(Of(CLASSID_POLYLINE).empty());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].code, 4);
    // The host is told the length and then the offset, both converted from internal units by the
    // unit factor.
    EXPECT_DOUBLE_EQ(asked[0].value1, 10e6 / GetUnitFactor());
    EXPECT_DOUBLE_EQ(asked[0].value2, 5e6 / GetUnitFactor());

    hostAccepts = true;
    struct Case {
        // The commands run while the table below is being built. Braced initializers are evaluated
        // in order, so the first polyline made belongs to the first case; in the second, the comma
        // operator pushes the tap before the command runs.
        const char* name;
        std::int32_t result;
        std::vector<clsDPoint> want;
    } cases[] = {
        {"offset, right", dim->Rectangle(5e6, 1), {M(0, 0), M(10, 0), M(10, -5), M(0, -5)}},
        {"tapped", (Tap(M(4, 3)), dim->RectangleTap(M(4, 3))), {M(0, 0), M(10, 0), M(10, 3), M(0, 3)}},
    };
    const auto made = Of(CLASSID_POLYLINE);
    ASSERT_EQ(made.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].result, 0);
        EXPECT_TRUE(made[i]->IsClosed());
        EXPECT_TRUE(Same(PointsOf(*made[i]), cases[i].want));
    }
    EXPECT_EQ(NewestLabel(), UNDO_CREATE_RECTANGLE);
    EXPECT_EQ(doc->GetTapStack()->GetCount(), 0);  // the tap is used up
    // A point on the line gives no offset, but a point on the dimension's start fails with a
    // different code.
    EXPECT_EQ(dim->RectangleTap(M(5, 0)), DIM_ERR_ZERO_OFFSET);
    EXPECT_EQ(dim->RectangleTap(M(0, 0)), DIM_ERR_FAILED);
}

// An open line is marked between its parts only: 9 m in three gives points at 3 m and 6 m. A
// closed one has no free ends, so the 18 m ring gets a point every 6 m, including the one at 18 m
// back on the start.
TEST_F(DimensionConstructions, DividingPlacesPointsInOneUndoStep) {
    struct Case {
        const char* name;
        std::vector<clsDPoint> points;
        bool round;
        std::vector<clsDPoint> want;
    } cases[] = {
        {"open", {M(0, 0), M(9, 0)}, false, {M(3, 0), M(6, 0)}},
        {"round a closed feature", {M(0, 0), M(6, 0), M(6, 3), M(0, 3), M(0, 0)}, true, {M(6, 0), M(3, 3), M(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsPolyline* ring = c.round ? Held({M(0, 0), M(6, 0), M(6, 3), M(0, 3)}, true) : nullptr;
        clsDimension* dim = Dim(c.points, ring);
        const std::int32_t before = doc->GetUndoManager().GetCount();
        // Symbols from the earlier case are still in the document; they are counted here and
        // trimmed from the front of the list below.
        const auto symbolsBefore = Of(CLASSID_SYMBOL).size();
        ASSERT_EQ(dim->Divide(3, 0, "Point A"), 0);
        EXPECT_EQ(doc->GetUndoManager().GetCount(), before + 1);
        EXPECT_EQ(NewestLabel(), UNDO_DIVIDE_LINE);
        std::vector<clsDPoint> placed;
        for (clsDrawnObject* s : Of(CLASSID_SYMBOL)) {
            clsDPoint at;
            s->GetPoint(0, &at);
            placed.push_back(at);
        }
        ASSERT_EQ(placed.size(), symbolsBefore + c.want.size());
        placed.erase(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(symbolsBefore));
        EXPECT_TRUE(Same(placed, c.want));
    }
}

// The cuts stand square to the dimension at 3 m and 6 m, making three strips of 3 m by 9 m. That
// is 27 square metres each, or 27e12 in squared units.
TEST_F(DimensionConstructions, DividingByCutsSplitsTheTappedFeature) {
    clsPolyline* lot = Held({M(0, 0), M(9, 0), M(9, 9), M(0, 9)}, true);
    clsDimension* dim = Dim({M(0, 0), M(9, 0)});
    EXPECT_EQ(dim->Divide(3, 1, nullptr), DIM_ERR_NO_TAP);
    Tap(M(50, 50));
    EXPECT_EQ(dim->Divide(3, 1, nullptr), DIM_ERR_NOTHING_FOUND);

    Tap(M(4.5, 0));
    ASSERT_EQ(dim->Divide(3, 1, nullptr), 0);
    const auto lines = Of(CLASSID_POLYLINE);
    ASSERT_EQ(lines.size(), 3u);
    for (clsDrawnObject* piece : lines) {
        EXPECT_TRUE(piece->IsClosed());
        EXPECT_NEAR(piece->Area(0), 27e12, 1e6);
    }
    Rectangle kept;
    lot->GetBounds(&kept);
    EXPECT_NEAR(kept.MinX(), 6e6, 1.0);  // the feature keeps the part beyond the last cut
    EXPECT_EQ(NewestLabel(), UNDO_DIVIDE_LINE);
    // One Undo rejoins the strips, so both cuts belong to a single step.
    doc->GetUndoManager().Undo();
    EXPECT_TRUE(Same(PointsOf(*lot), {M(0, 0), M(9, 0), M(9, 9), M(0, 9)}));
}

TEST_F(DimensionConstructions, DividingByCutsRollsBackWhenACutMisses) {
    clsPolyline* lot = Held({M(0, 0), M(9, 0), M(9, 9), M(0, 9)}, true);
    clsDimension* dim = Dim({M(0, 0), M(30, 0)});  // the second cut falls beyond the lot
    Tap(M(4.5, 0));
    const std::int32_t transactions = doc->GetUndoManager().GetCount();
    // Thirds of 30 m fall at 10 m and 20 m, both past the lot's edge at 9 m.
    EXPECT_EQ(dim->Divide(3, 1, nullptr), DIM_ERR_CUT_MISSED);
    EXPECT_EQ(Of(CLASSID_POLYLINE).size(), 1u);
    EXPECT_TRUE(Same(PointsOf(*lot), {M(0, 0), M(9, 0), M(9, 9), M(0, 9)}));
    // A failed division must not leave even an empty transaction behind, or the user's next undo
    // would appear to do nothing.
    EXPECT_EQ(doc->GetUndoManager().GetCount(), transactions);
}

TEST_F(DimensionConstructions, ChecksTellTheHostTheSideAndDistance) {
    clsDimension* dim = Dim({M(0, 0), M(10, 0)});
    EXPECT_EQ(dim->Check(0), DIM_ERR_NO_TAP);
    struct Case {
        const char* name;
        clsDPoint tap;
        std::int32_t type, code;
        double side, value;
    } cases[] = {
        {"off the line", M(5, 3), 0, 7, 0, 3e6},
        {"on the line", M(4, 0), 0, 7, 2, 0},
        {"right, from the midpoint's line", M(5, -3), 1, 8, 1, 5e6},
        {"at the midpoint", M(5, 0), 1, 8, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps asked[0] the question of the current case.
        asked.clear();
        Tap(c.tap);
        ASSERT_EQ(dim->Check(c.type), 0);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].code, c.code);
        // Sides are 0 for left and 1 for right, with 2 for a tap that lies on the line, where the
        // distance is 0.
        EXPECT_DOUBLE_EQ(asked[0].value1, c.side);
        EXPECT_NEAR(asked[0].value2, c.value / GetUnitFactor(), 1e-6);
    }
    Tap(M(10, 0));
    EXPECT_EQ(dim->Check(0), DIM_ERR_TAP_ON_END);
    Tap(M(5, 3));
    platform::ui::ScopedScriptedPrompter prompter;
    // The prompter is scripted before the call; nothing left pending afterwards proves that the
    // message was really shown.
    prompter->expect(1, "Bad Parameter to clsDimension::Check!");
    EXPECT_EQ(dim->Check(2), DIM_ERR_FAILED);
    EXPECT_EQ(prompter->pending(), 0u);
}

TEST_F(DimensionConstructions, SquaringTheWholeTargetMovesItsLinkedEnds) {
    // A slightly skewed lot and a fence ending at its first corner.
    const std::vector<clsDPoint> skewed{M(0, 0), M(10, 0.2), M(10, 10), M(0, 10)};
    clsPolyline* lot = Held({M(0, 0), M(10, 0.2), M(10, 10), M(0, 10)}, false);
    clsPolyline* fence = Held({M(-5, -5), M(0, 0)}, false);
    clsDimension* dim = Dim({M(0, 10), M(10, 10)}, lot);
    // The host answers which features are linked at an end, as a topology would.
    CoincidentLinks links(doc.get());
    EXPECT_EQ(dim->SquareToSelf(0), DIM_ERR_PART_SQUARE_PLAIN);

    // Refused by a listener of the document: nothing moves.
    std::int32_t refused = REQUEST_FEATURE_EDIT;
    // The address of refused both identifies this handler and tells Refuse which operation to turn
    // down. This route ends in DIM_ERR_FAILED, while a refusal by the area gives DIM_ERR_REFUSED.
    doc->AddHandler(&refused, &Refuse);
    EXPECT_EQ(dim->SquareToSelf(1), DIM_ERR_FAILED);
    doc->RemoveHandler(&refused);
    EXPECT_TRUE(Same(PointsOf(*lot), skewed));

    ASSERT_EQ(dim->SquareToSelf(1), 0);
    const std::vector<clsDPoint> now = PointsOf(*lot);
    for (std::size_t i = 0; i < now.size(); ++i) {
        const clsDPoint& a = now[i];
        const clsDPoint& b = now[(i + 1) % now.size()];
        const clsDPoint& c = now[(i + 2) % now.size()];
        // Squared to the millimetre: right angles within 3e-4.
        if (i + 2 < now.size()) {
            // The dot product of two legs is zero at a right angle. With legs of 1e7 units their
            // product is 1e14, so 3e10 allows a cosine of 3e-4. The line is open, so only its two
            // inner corners are tested.
            EXPECT_NEAR((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y), 0.0, 3e10) << "corner " << i + 1;
        }
    }
    clsDPoint fenceEnd;
    fence->GetPoint(1, &fenceEnd);
    // The fence is compared with wherever the lot's first corner now lies, so the two must still
    // meet.
    EXPECT_TRUE(Near(fenceEnd, now[0]));
    EXPECT_GT(links.asked, 0);
    bool labelled = false;
    // Searches the whole undo stack, so the test does not depend on the squaring step being the
    // newest.
    for (std::int32_t i = 0; i < doc->GetUndoManager().GetCount(); ++i)
        labelled |= doc->GetUndoManager().GetAt(i)->GetLabel() == UNDO_SQUARE_FEATURE;
    EXPECT_TRUE(labelled);
}

TEST_F(DimensionConstructions, SquaringRefusedByTheAreaIsUndone) {
    const std::vector<clsDPoint> skewed{M(0, 0), M(10, 0.2), M(10, 10), M(0, 10)};
    clsPolyline* lot = Held(skewed, false);
    clsDimension* dim = Dim({M(0, 10), M(10, 10)}, lot);
    doc->refuseEdits = true;
    EXPECT_EQ(dim->SquareToSelf(1), DIM_ERR_REFUSED);
    EXPECT_TRUE(Same(PointsOf(*lot), skewed));
    doc->refuseEdits = false;

    // A missing tap and a tap that hits no dimension are told apart by their codes.
    EXPECT_EQ(dim->SquareToAlignment(1), DIM_ERR_NO_TAP);
    Tap(M(50, 50));
    EXPECT_EQ(dim->SquareToAlignment(1), DIM_ERR_NO_DIMENSION);
    EXPECT_EQ(Dim({M(0, 0), M(1, 0)})->SquareToSelf(1), DIM_ERR_FAILED);  // no end target
}

TEST_F(DimensionConstructions, GridCommandsRecordTheirOwnUndoSteps) {
    clsDimension* dim = Dim({M(0, 0), M(10, 0)}, nullptr, true);
    // Its bounds, taken when the document inserted it, gave it the default grid: the base
    // parallel.
    EXPECT_EQ(dim->GetGrid().GetLineCount(), 1);
    // Counts the change notices. Being a local variable, it must be unhooked before the test
    // returns, because the dimension lives on in the document until later.
    std::int32_t changes = 0;
    dim->AddHandler(&changes, [](std::int32_t code, void*, void*, void* listener, bool*) {
        if (code == NOTIFY_DIMENSION_CHANGED) ++*static_cast<std::int32_t*>(listener);
    });
    EXPECT_FALSE(dim->GridParallel(5e6));  // outside the new grid's limit
    EXPECT_EQ(changes, 0);
    dim->SetGridLimit(-20e6, 20e6, -20e6, 20e6);
    EXPECT_EQ(NewestLabel(), UNDO_CHANGE_GRID_EXTENT);

    struct Case {
        const char* name;
        bool added;
        std::int32_t label;
    } cases[] = {
        {"parallel", dim->GridParallel(5e6), UNDO_ADD_GRID_PARALLEL},
        {"parallel through a point", dim->GridParallelThrough(M(3, 2)), UNDO_ADD_GRID_PARALLEL},
        {"perpendicular", dim->GridPerpendicular(4e6), UNDO_ADD_GRID_PERPENDICULAR},
        {"perpendicular through a point", dim->GridPerpendicularThrough(M(7, 1)), UNDO_ADD_GRID_PERPENDICULAR},
    };
    const std::int32_t count = doc->GetUndoManager().GetCount();
    for (std::int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(cases[i].added);
        EXPECT_EQ(doc->GetUndoManager().GetAt(count - 4 + i)->GetLabel(), cases[i].label);
    }
    // One notice for the new limit and one for each of the four lines; the refused parallel sent
    // none.
    EXPECT_EQ(changes, 5);
    const clsDimensionGrid& grid = dim->GetGrid();
    EXPECT_EQ(grid.GetLineCount(), 5);  // the base parallel and the four added
    clsGridLineEntry e{};
    // Index 0 is the parallel added last, so the list does not follow the order of adding. It runs
    // through (3, 2), 2 m to the left.
    grid.GetParallels()->GetAt(0, &e);
    EXPECT_DOUBLE_EQ(e.position, -2e6);  // left of the dimension is negative
    grid.GetPerpendiculars()->GetAt(1, &e);
    EXPECT_DOUBLE_EQ(e.position, 7e6);

    // The reference grid sees each change below directly. Clearing is one step, so the first undo
    // brings back all the lines and the second reaches the step before it.
    dim->ClearGrid();
    EXPECT_EQ(NewestLabel(), UNDO_CLEAR_GRID);
    EXPECT_EQ(grid.GetLineCount(), 1);  // the base parallel
    doc->GetUndoManager().Undo();
    EXPECT_EQ(grid.GetLineCount(), 5);
    doc->GetUndoManager().Undo();
    EXPECT_EQ(grid.GetLineCount(), 4);  // the last line added goes

    // Two opposite corners in any order: (2, 3) lies 3 m left, hence -3 m, and (8, -1) lies 1 m
    // right. The A side holds the greater of the two across values, as the reset below shows too.
    dim->SetGridExtent(M(2, 3), M(8, -1));
    EXPECT_EQ(NewestLabel(), UNDO_CHANGE_GRID_EXTENT);
    EXPECT_DOUBLE_EQ(grid.GetExtentAlongMin(), 2e6);
    EXPECT_DOUBLE_EQ(grid.GetExtentAlongMax(), 8e6);
    EXPECT_DOUBLE_EQ(grid.GetExtentAcrossA(), 1e6);
    EXPECT_DOUBLE_EQ(grid.GetExtentAcrossB(), -3e6);
    dim->ResetGridExtent(1e6, 9e6, -4e6, 4e6);
    EXPECT_DOUBLE_EQ(grid.GetExtentAlongMin(), 1e6);
    EXPECT_DOUBLE_EQ(grid.GetExtentAcrossA(), 4e6);
    dim->RemoveHandler(&changes);
}
