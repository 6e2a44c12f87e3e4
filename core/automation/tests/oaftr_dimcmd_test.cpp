// The dimension's construction commands as a script drives them through the feature face:
// what each hands the core in core units, the statuses it answers, the host's questions and
// answers, the undo steps each leaves, and deletion of dimensions and other features.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/tests/feature_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/QUERY.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/ui/prompter.h"

namespace oaftr_dimcmd_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Variant;
using featuretest::FeatureFace;
using featuretest::OperationLog;

// The four wrappers fix the variant's type, so a bare 0 crosses the interface as 32 bits through
// Long and as 16 bits through Short, whatever type the literal has in C++.
Variant Long(std::int32_t v) { return Variant(v); }
Variant Short(std::int16_t v) { return Variant(v); }
Variant Dbl(double v) { return Variant(v); }
Variant Text(std::u16string_view v) { return Variant(v); }

// Gives the HRESULT of the call and drops its return value, so it serves both refusals and calls
// expected to end in S_OK. A status the member returns is invisible here; use StatusOf for that.
HRESULT Fails(const Late& face, const char* name, std::vector<Variant> args = {}) {
    return com::failure_of([&] { face.call(name, Late::Args(args)); });
}
// Reads lVal without looking at the variant's type, so it suits members that answer a 32-bit
// status or count. Totals are doubles and are read through dblVal instead.
std::int32_t StatusOf(const Late& face, const char* name, std::vector<Variant> args = {}) {
    return face.call(name, Late::Args(args)).lVal;
}

// Every object the document holds, of one class.
struct Collect : clsQuery {
    std::int32_t classID;
    std::vector<clsDrawnObject*> seen;
    explicit Collect(std::int32_t id) : classID(id) {}
    bool Examine(clsDrawnObject* o) override {
        if (o->GetClassID() == classID) seen.push_back(o);
        // Returning false even after a match lets the query run on, so that seen ends up with all
        // the objects of the class and not just the first.
        return false;
    }
};

// The current document with a memory world; the host's query handler notes every question
// and answers it as `hostAccepts` says. Interface units are millimetres (1000 core units).
class FeatureDimensionCommands : public ::testing::Test, protected featuretest::HeldDocument {
protected:
    void SetUp() override {
        // The literals below rest on this factor: an interface distance of 1000 is 1000 * 1000 =
        // 1e6 core units, one metre. With another factor the expected points would be wrong, hence
        // the stop here.
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        current.doc.SetHostQueryHandler([this](clsQueryInfo& q) {
            // The question is copied before the answer is written, so asked holds what the command
            // sent, not the reply. hostAccepts is read at the moment of asking, which lets a test
            // change it between two calls.
            asked.push_back(q);
            q.answer1 = hostAccepts;
        });
    }

    clsPolyline* HeldLine(const std::vector<clsDPoint>& points, bool closed = false) {
        return Held(new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), closed));
    }
    // A held dimension through the points, each on the object's vertex there (none: floating).
    clsDimension* HeldDim(const std::vector<clsDPoint>& p, clsDrawnObject* on = nullptr) {
        // The points must not be empty, because front() and back() are taken from refs. The
        // constructor gets the two ends and the loop puts the inner points between them: for kBend
        // it starts as (0, 0), (10, 10) and then (10, 0) goes in at index 1.
        std::vector<clsFeaturePointRef> refs;
        for (const clsDPoint& q : p) refs.emplace_back(q, on);
        auto* dim = new clsDimension(0, refs.front(), refs.back());
        for (std::size_t i = 1; i + 1 < refs.size(); ++i) dim->InsertRef(static_cast<std::int32_t>(i), refs[i]);
        // The references were inserted after construction, so the geometry is rebuilt once they
        // are all in place and before the document takes the dimension.
        dim->RebuildGeometry();
        return Held(dim);
    }
    // Tests take back() of this list as the feature just made, so they depend on the query
    // visiting objects in the order they were added.
    std::vector<clsDrawnObject*> Of(std::int32_t classID) {
        Collect c(classID);
        current.doc.RunQuery(&c, -1);
        return c.seen;
    }
    void Tap(const clsDPoint& at) { current.doc.GetTapStack()->Push(clsTap(at, 0.2e6, 0.2e6)); }
    std::int32_t Taps() { return current.doc.GetTapStack()->GetCount(); }
    clsUndoManager& Stack() { return current.doc.GetUndoManager(); }
    // The labels of the transactions added since `from`, oldest first.
    std::vector<std::int32_t> LabelsSince(std::int32_t from) {
        // Pass the stack's count from before the command. Comparing the whole list then checks the
        // number of steps as well as their kind, and an empty list means nothing was recorded.
        std::vector<std::int32_t> labels;
        for (std::int32_t i = from; i < Stack().GetCount(); ++i) labels.push_back(Stack().GetAt(i)->GetLabel());
        return labels;
    }
    // The lookup uses the object's own ID and area, so the object must still exist even when it
    // has been deleted from the document. Comparing the pointers shows that this very object is
    // held and not another one under the same ID.
    bool Holds(clsDrawnObject* object) {
        return current.doc.TryFindFeature(object->GetID(), object->GetAreaID(), nullptr) == object;
    }

    std::vector<clsQueryInfo> asked;
    // The host agrees unless a test says otherwise; table tests set it anew for each row.
    bool hostAccepts = true;
};

const std::vector<clsDPoint> kBend{M(0, 0), M(10, 0), M(10, 10)};  // 20 m, 20000 interface units
const std::vector<clsDPoint> kBase{M(0, 0), M(10, 0)};

// ---- Receivers ----

TEST_F(FeatureDimensionCommands, EveryMemberButDeleteRefusesWhatIsNotADimension) {
    // The arguments are the ones a dimension would take, so the refusal comes from the receiver's
    // class and not from a bad parameter. Delete is absent because it works on other features too.
    const struct {
        const char* member;
        std::vector<Variant> args;
    } rows[] = {
        {"CreateParallel", {Dbl(1000), Long(0)}},
        {"CreateParallel3D", {Dbl(1000), Long(0)}},
        {"CreateParallelBetween", {Dbl(1000), Long(0), Dbl(0), Dbl(5000)}},
        {"Plus", {Dbl(1000), Long(0)}},
        {"PlusPoint", {Dbl(1000), Long(0)}},
        {"GetPlusCount", {}},
        {"GetPlusTotalMeasurement", {}},
        {"ResetPlusInfo", {}},
        {"Rectangle", {Dbl(1000), Long(0)}},
        {"RectangleTap", {}},
        {"Divide", {Long(3), Long(0), Text(u"Point A")}},
        {"Check", {Short(0)}},
        {"SquareToSelf", {Short(1)}},
        {"SquareToAlignment", {Short(1)}},
        {"SquareToReference", {Short(1), Dbl(0), Dbl(0), Dbl(1000), Dbl(0)}},
        {"Del", {}},
        {"MoveEnd", {}},
    };
    clsPolyline* line = HeldLine(kBend);
    clsSymbol* symbol = Held(new clsSymbol(0, M(3, 3)));
    // Several of these members work from a tap. With one present, a missing tap cannot be the
    // reason for the refusal, and the count at the end shows that a refused call leaves it on the
    // stack.
    Tap(M(5, 3));
    for (clsDrawnObject* object : {static_cast<clsDrawnObject*>(line), static_cast<clsDrawnObject*>(symbol)}) {
        const Late face = FeatureFace(object);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.member) + " on class " + std::to_string(object->GetClassID()));
            const std::int32_t steps = Stack().GetCount();
            // Both classes are counted, since these commands make polylines or symbols. A command
            // that built its result before refusing would show up here.
            const auto features = Of(CLASSID_POLYLINE).size() + Of(CLASSID_SYMBOL).size();
            EXPECT_EQ(Fails(face, row.member, row.args), com::E_NOTIMPL);
            EXPECT_EQ(Stack().GetCount(), steps);
            EXPECT_EQ(Of(CLASSID_POLYLINE).size() + Of(CLASSID_SYMBOL).size(), features);
            EXPECT_TRUE(Holds(object));
        }
    }
    EXPECT_TRUE(Same(PointsOf(line), kBend));
    EXPECT_EQ(Taps(), 1);
    EXPECT_TRUE(asked.empty());
}

// ---- Parallels ----

TEST_F(FeatureDimensionCommands, ParallelsAreMadeInCoreUnitsAsOneStepEach) {
    // Heights on the line, so that CreateParallel3D has something to keep.
    const std::vector<clsDPoint> raised{clsDPoint(0, 0, 5e6), clsDPoint(10e6, 0, 6e6), clsDPoint(10e6, 10e6, 7e6)};
    clsDimension* dim = HeldDim(raised, HeldLine(raised));
    const Late face = FeatureFace(dim);
    const double NOZ = UNASSIGNED_DOUBLE;
    // Side 0 lies left of the direction of travel and 1 lies right. For a path going east and then
    // north, an offset of 1000 to the left gives y = 1 and x = 9, meeting at (9, 1); to the right
    // it gives y = -1 and x = 11. The stretch from 5000 to 15000 starts halfway along the first
    // leg and ends halfway up the second, at (5, 1) and (9, 5).
    const struct {
        const char* member;
        std::vector<Variant> args;
        std::vector<clsDPoint> want;
        std::vector<double> heights;
    } cases[] = {
        {"CreateParallel", {Dbl(1000), Long(0)}, {M(0, 1), M(9, 1), M(9, 10)}, {NOZ, NOZ, NOZ}},
        {"CreateParallel3D", {Dbl(1000), Long(1)}, {M(0, -1), M(11, -1), M(11, 10)}, {5e6, 6e6, 7e6}},
        {"CreateParallelBetween", {Dbl(1000), Long(0), Dbl(5000), Dbl(15000)}, {M(5, 1), M(9, 1), M(9, 5)},
         {NOZ, NOZ, NOZ}},
        // The core takes the stretch the right way round.
        {"CreateParallelBetween", {Dbl(1000), Long(1), Dbl(15000), Dbl(5000)}, {M(5, -1), M(11, -1), M(11, 5)},
         {NOZ, NOZ, NOZ}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const std::int32_t steps = Stack().GetCount();
        // Counted anew for each case, because the dimension's own line and the parallels of
        // earlier cases stay in the document.
        std::vector<clsDrawnObject*> before = Of(CLASSID_POLYLINE);
        EXPECT_EQ(StatusOf(face, c.member, c.args), 0);
        const std::vector<clsDrawnObject*> after = Of(CLASSID_POLYLINE);
        ASSERT_EQ(after.size(), before.size() + 1);
        clsDrawnObject* made = after.back();
        EXPECT_TRUE(Same(PointsOf(made), c.want));
        const std::vector<clsDPoint> points = PointsOf(made);
        // Heights are compared apart from the positions. The loop is bounded by both lists,
        // because a wrong number of points is reported above without stopping the test.
        for (std::size_t i = 0; i < points.size() && i < c.heights.size(); ++i) EXPECT_EQ(points[i].z, c.heights[i]);
        EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_CREATE_PARALLEL}));
        EXPECT_EQ(Stack().GetText(), "Create Parallel");
    }
    // Equal distances make nothing.
    const std::int32_t steps = Stack().GetCount();
    const auto lines = Of(CLASSID_POLYLINE).size();
    EXPECT_EQ(StatusOf(face, "CreateParallelBetween", {Dbl(1000), Long(0), Dbl(5000), Dbl(5000)}), DIM_ERR_FAILED);
    EXPECT_EQ(Of(CLASSID_POLYLINE).size(), lines);
    // The failed call left no step, so the top of the stack is still the last successful parallel,
    // and that is what the undo below takes back.
    EXPECT_EQ(Stack().GetCount(), steps);
    // One undo takes one parallel back.
    ASSERT_EQ(Stack().Undo(), 0);
    EXPECT_EQ(Of(CLASSID_POLYLINE).size(), lines - 1);
}

// ---- Plus measurements ----

TEST_F(FeatureDimensionCommands, PlusStepsAtRightAnglesUntilReset) {
    clsDimension* dim = HeldDim(kBase);
    const Late face = FeatureFace(dim);
    const std::int32_t steps = Stack().GetCount();
    // The baseline runs east and ends at (10, 0). Left by 5000 goes north to (10, 5); that leg
    // then becomes the direction of travel, so right by 3000 goes east to (13, 5). The running
    // total is 5000 + 3000 = 8000.
    face.call("Plus", {Dbl(5000), Long(0)});  // off the dimension's end, left
    face.call("Plus", {Dbl(3000), Long(1)});  // off the leg just made, right
    EXPECT_EQ(StatusOf(face, "GetPlusCount"), 2);
    EXPECT_DOUBLE_EQ(face.call("GetPlusTotalMeasurement").dblVal, 8000.0);
    std::vector<clsDPoint> placed;
    for (clsDrawnObject* s : Of(CLASSID_SYMBOL)) placed.push_back(Vertex(s, 0));
    EXPECT_TRUE(Same(placed, {M(10, 5), M(13, 5)}));
    EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_PLUS_MEASUREMENT, UNDO_PLUS_MEASUREMENT}));
    EXPECT_EQ(Stack().GetText(), "Plus Measurement");

    // The reset clears the count, the total and the leg to continue from. The two symbols and
    // their undo steps stay, as the counts at the end of the test show.
    face.call("ResetPlusInfo");
    EXPECT_EQ(StatusOf(face, "GetPlusCount"), 0);
    EXPECT_EQ(face.call("GetPlusTotalMeasurement").dblVal, 0.0);

    // From the baseline again; the point only, no feature and no step.
    const Variant made = face.call("PlusPoint", {Dbl(4000), Long(1)});
    ASSERT_EQ(made.vt, com::VT_UNKNOWN);
    // The point comes back as a bare IUnknown, so it has to be asked for IDispatch before its
    // properties can be read by name. Right of an eastward baseline is south, which puts it at
    // (10000, -4000) in interface units.
    const Late point(com::Ptr<IDispatch>::query(made.punkVal, com::IID_IDispatch));
    EXPECT_DOUBLE_EQ(point.get("X").dblVal, 10000.0);
    EXPECT_DOUBLE_EQ(point.get("Y").dblVal, -4000.0);
    // PlusPoint advances the same count and total as Plus, although it adds nothing to the
    // document.
    EXPECT_EQ(StatusOf(face, "GetPlusCount"), 1);
    EXPECT_DOUBLE_EQ(face.call("GetPlusTotalMeasurement").dblVal, 4000.0);
    EXPECT_EQ(Of(CLASSID_SYMBOL).size(), 2u);
    EXPECT_EQ(Stack().GetCount(), steps + 2);
}

TEST_F(FeatureDimensionCommands, APlusTheCoreRefusesStillAnswersSuccess) {
    clsDimension* empty = Held(new clsDimension());  // no points: the core answers -1
    const Late face = FeatureFace(empty);
    const std::int32_t steps = Stack().GetCount();
    // The face does not pass the core's refusal on to the script. A caller can tell that nothing
    // happened only from the plus count, the features or the undo stack, all unchanged here.
    EXPECT_EQ(Fails(face, "Plus", {Dbl(5000), Long(0)}), S_OK);
    EXPECT_EQ(StatusOf(face, "GetPlusCount"), 0);
    EXPECT_TRUE(Of(CLASSID_SYMBOL).empty());
    EXPECT_EQ(Stack().GetCount(), steps);
}

// ---- Rectangles ----

TEST_F(FeatureDimensionCommands, RectangleAsksTheHostWithLengthAndOffsetInInterfaceUnits) {
    clsDimension* dim = HeldDim(kBase);
    const Late face = FeatureFace(dim);
    // The offset is tested in core units: 0.0009 * 1000 = 0.9, which is less than one unit and so
    // counts as zero. That test comes before the question, so the host is not troubled with an
    // empty rectangle; a declined one has been asked about but leaves nothing behind.
    const struct {
        const char* what;
        double offset;
        std::int32_t side;
        bool accepts;
        std::int32_t status;
        bool asks;
        std::vector<clsDPoint> made;  // none: nothing made
    } cases[] = {
        {"no offset", 0.0, 0, true, DIM_ERR_ZERO_OFFSET, false, {}},
        {"below a core unit", 0.0009, 0, true, DIM_ERR_ZERO_OFFSET, false, {}},
        {"declined", 5000.0, 0, false, DIM_ERR_HOST_DECLINED, true, {}},
        {"left", 5000.0, 0, true, 0, true, {M(0, 0), M(10, 0), M(10, 5), M(0, 5)}},
        {"right", 2000.0, 1, true, 0, true, {M(0, 0), M(10, 0), M(10, -2), M(0, -2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        hostAccepts = c.accepts;
        const std::int32_t steps = Stack().GetCount();
        const auto before = Of(CLASSID_POLYLINE).size();
        EXPECT_EQ(StatusOf(face, "Rectangle", {Dbl(c.offset), Long(c.side)}), c.status);
        if (c.asks) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].code, QUERY_DIMENSION_RECTANGLE);
            // The length is that of the baseline, 10 m or 10000 interface units. Both values reach
            // the host in the script's units although the core works in its own.
            EXPECT_DOUBLE_EQ(asked[0].value1, 10000.0);
            EXPECT_DOUBLE_EQ(asked[0].value2, c.offset);
        } else {
            EXPECT_TRUE(asked.empty());
        }
        const std::vector<clsDrawnObject*> lines = Of(CLASSID_POLYLINE);
        if (c.made.empty()) {
            EXPECT_EQ(lines.size(), before);
            EXPECT_EQ(Stack().GetCount(), steps);
        } else {
            ASSERT_EQ(lines.size(), before + 1);
            // The outline holds just four points, so the closed flag is what supplies the last
            // side.
            EXPECT_TRUE(lines.back()->IsClosed());
            EXPECT_TRUE(Same(PointsOf(lines.back()), c.made));
            EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_CREATE_RECTANGLE}));
            EXPECT_EQ(Stack().GetText(), "Create Rectangle");
        }
    }
}

TEST_F(FeatureDimensionCommands, RectangleTapTakesTheLatestTap) {
    clsDimension* dim = HeldDim(kBase);
    const Late face = FeatureFace(dim);
    // The offset and side come from the tap's position against the baseline: (4, 3) is 3 m to the
    // left, so the far corners are (10, 3) and (0, 3). A tap that gives no usable rectangle stays
    // on the stack. Once the host has been asked the whole stack is emptied, whatever the answer,
    // so two taps become none even when it declines.
    const struct {
        const char* what;
        std::vector<clsDPoint> taps;  // the last is the latest
        bool accepts;
        std::int32_t status;
        std::int32_t tapsLeft;
        std::vector<clsDPoint> made;
    } cases[] = {
        {"no tap", {}, true, DIM_ERR_NO_TAP, 0, {}},
        {"on an end", {M(0, 0)}, true, DIM_ERR_FAILED, 1, {}},
        {"on the baseline", {M(5, 0)}, true, DIM_ERR_ZERO_OFFSET, 1, {}},
        {"declined: the taps go all the same", {M(7, 7), M(4, 3)}, false, DIM_ERR_HOST_DECLINED, 0, {}},
        {"the latest of two", {M(7, 7), M(4, 3)}, true, 0, 0, {M(0, 0), M(10, 0), M(10, 3), M(0, 3)}},
        {"right", {M(4, -2)}, true, 0, 0, {M(0, 0), M(10, 0), M(10, -2), M(0, -2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The refused cases leave their tap behind, which would otherwise spoil the count of the
        // next case.
        current.doc.ClearTaps();
        for (const clsDPoint& t : c.taps) Tap(t);
        hostAccepts = c.accepts;
        asked.clear();
        const std::int32_t steps = Stack().GetCount();
        const auto before = Of(CLASSID_POLYLINE).size();
        EXPECT_EQ(StatusOf(face, "RectangleTap"), c.status);
        EXPECT_EQ(Taps(), c.tapsLeft);
        const std::vector<clsDrawnObject*> lines = Of(CLASSID_POLYLINE);
        if (c.made.empty()) {
            EXPECT_EQ(lines.size(), before);
            EXPECT_EQ(Stack().GetCount(), steps);
        } else {
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_TRUE(Same(PointsOf(lines.back()), c.made));
            EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_CREATE_RECTANGLE}));
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].code, QUERY_DIMENSION_RECTANGLE);
        }
    }
}

// ---- Division ----

TEST_F(FeatureDimensionCommands, DividePlacesSymbolsOfTheNamedShapeInOneStep) {
    auto* bench = new clsVectorShape("Bänk");  // the dictionary owns it
    ASSERT_EQ(current.doc.GetShapeDictionary()->Add(bench), 0);
    clsDimension* dim = HeldDim({M(0, 0), M(9, 0)});
    const std::int32_t steps = Stack().GetCount();
    // Dividing 9 m into three parts puts symbols at the two inner points, 3 and 6, and none at the
    // ends. The name arrives as UTF-16 while the shape was given a narrow string, so the umlaut
    // also exercises the conversion between them.
    EXPECT_EQ(StatusOf(FeatureFace(dim), "Divide", {Long(3), Long(0), Text(u"Bänk")}), 0);
    std::vector<clsDPoint> placed;
    for (clsDrawnObject* s : Of(CLASSID_SYMBOL)) {
        placed.push_back(Vertex(s, 0));
        EXPECT_EQ(static_cast<clsSymbol*>(s)->GetShape(), bench);
    }
    EXPECT_TRUE(Same(placed, {M(3, 0), M(6, 0)}));
    // Both symbols belong to a single transaction, so one undo would remove the whole division.
    EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_DIVIDE_LINE}));
    EXPECT_EQ(Stack().GetText(), "Divide Line");
}

TEST_F(FeatureDimensionCommands, NetworkDimensionsDivideByPointsOnly) {
    clsPolyline* line = HeldLine({M(0, 0), M(10, 0), M(10, 10)});
    auto* network = Held(new clsNetworkDimensionBase(0, Ref(line, 0), Ref(line, 1), Ref(line, 2)));
    const Late face = FeatureFace(network);
    Tap(M(5, 0));
    const std::int32_t steps = Stack().GetCount();
    // The second argument chooses the kind of division. With 1 the network dimension fails and
    // leaves the line and the undo stack alone; with 0 the same division into two succeeds and
    // places one symbol.
    EXPECT_EQ(StatusOf(face, "Divide", {Long(2), Long(1), Text(u"")}), DIM_ERR_FAILED);
    EXPECT_EQ(Stack().GetCount(), steps);
    EXPECT_TRUE(Same(PointsOf(line), {M(0, 0), M(10, 0), M(10, 10)}));
    EXPECT_EQ(StatusOf(face, "Divide", {Long(2), Long(0), Text(u"")}), 0);
    EXPECT_EQ(Of(CLASSID_SYMBOL).size(), 1u);
}

// ---- Checks ----

TEST_F(FeatureDimensionCommands, CheckTellsTheHostTheSideAndDistanceOfTheTap) {
    clsDimension* dim = HeldDim(kBase);
    const Late face = FeatureFace(dim);
    EXPECT_EQ(StatusOf(face, "Check", {Short(0)}), DIM_ERR_NO_TAP);
    EXPECT_TRUE(asked.empty());
    // Type 0 asks with code 7 and reports the distance square to the line: 3000 for (5, 3) on side
    // 0, 4000 for (2, -4) on side 1. Type 1 asks with code 8, and its value for (5, -3) is 5000,
    // not the 3000 the tap lies off the line.
    const struct {
        const char* what;
        clsDPoint tap;
        std::int16_t type;
        std::int32_t code;
        double side, value;
    } cases[] = {
        {"offset from the line, left", M(5, 3), 0, 7, 0, 3000},
        {"offset from the line, right", M(2, -4), 0, 7, 1, 4000},
        {"from the midpoint", M(5, -3), 1, 8, 1, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        // The stack is not cleared between the cases, so each Check has to answer from the tap
        // just pushed.
        Tap(c.tap);
        EXPECT_EQ(StatusOf(face, "Check", {Short(c.type)}), 0);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].code, c.code);
        EXPECT_DOUBLE_EQ(asked[0].value1, c.side);
        EXPECT_NEAR(asked[0].value2, c.value, 1e-6);
    }
    asked.clear();
    Tap(M(10, 0));
    EXPECT_EQ(StatusOf(face, "Check", {Short(0)}), DIM_ERR_TAP_ON_END);
    // A tap clear of both ends, so that the bad type is what makes the next call fail and not the
    // tap.
    Tap(M(5, 3));
    {
        // The bad type makes the core show a message. The scripted prompter answers it in place of
        // a dialog, and nothing pending afterwards proves that the message was really shown.
        platform::ui::ScopedScriptedPrompter prompter;
        prompter->expect(1, "Bad Parameter to clsDimension::Check!");
        EXPECT_EQ(StatusOf(face, "Check", {Short(-1)}), DIM_ERR_FAILED);
        EXPECT_EQ(prompter->pending(), 0u);
    }
    EXPECT_TRUE(asked.empty());
}

// ---- Squaring ----

// A slightly skewed lot measured along its top edge, the lot the end target.
class FeatureDimensionCommandsSquaring : public FeatureDimensionCommands {
protected:
    void SetUp() override {
        // The base set-up has to run first: it checks the unit factor and installs the query
        // handler. The line must exist before the dimension, whose two points are tied to it.
        FeatureDimensionCommands::SetUp();
        lot = HeldLine(kSkewed);
        dim = HeldDim({M(0, 10), M(10, 10)}, lot);
    }
    // Whether every corner of the lot is a right angle, to the squaring's tolerance.
    ::testing::AssertionResult Squared() {
        // The dot product of two successive edges is zero at a right angle. For edges of 10 m, or
        // 1e7 core units, the limit of 3e10 allows a cosine of 3e10 / 1e14 = 0.0003. The untouched
        // lot gives 0.2e6 * 9.8e6 = 1.96e12 at its first corner, so it fails. Fewer than three
        // points have no corner and pass.
        const std::vector<clsDPoint> p = PointsOf(lot);
        for (std::size_t i = 0; i + 2 < p.size(); ++i) {
            const double dot =
                (p[i + 1].x - p[i].x) * (p[i + 2].x - p[i + 1].x) + (p[i + 1].y - p[i].y) * (p[i + 2].y - p[i + 1].y);
            if (std::abs(dot) > 3e10) return ::testing::AssertionFailure() << "corner " << i + 1 << ": " << dot;
        }
        return ::testing::AssertionSuccess();
    }
    const std::vector<clsDPoint> kSkewed{M(0, 0), M(10, 0.2), M(10, 10), M(0, 10)};
    clsPolyline* lot = nullptr;
    clsDimension* dim = nullptr;
};

TEST_F(FeatureDimensionCommandsSquaring, SquareTypeChoosesWholeOrPartSquaring) {
    const Late face = FeatureFace(dim);
    // Type 0 asks for part squaring, which a plain dimension refuses with its own status. The
    // other values used here, 1 and -2, both square the whole feature, so the choice is zero
    // against non-zero and not a match on 1.
    const struct {
        const char* member;
        std::vector<Variant> args;
        std::int32_t status;
        std::int32_t label;  // 0: nothing recorded
    } cases[] = {
        // A plain dimension squares its whole feature only.
        {"SquareToSelf", {Short(0)}, DIM_ERR_PART_SQUARE_PLAIN, 0},
        {"SquareToReference", {Short(0), Dbl(0), Dbl(0), Dbl(1000), Dbl(0)}, DIM_ERR_PART_SQUARE_PLAIN, 0},
        {"SquareToSelf", {Short(1)}, 0, UNDO_SQUARE_FEATURE},
        {"SquareToReference", {Short(-2), Dbl(0), Dbl(0), Dbl(1000), Dbl(0)}, 0, UNDO_SQUARE_FEATURE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const std::int32_t steps = Stack().GetCount();
        EXPECT_EQ(StatusOf(face, c.member, c.args), c.status);
        if (c.label == 0) {
            // A refusal must leave neither a step nor a moved point, so the next case starts from
            // the same skewed lot. The successful cases get back there through their undo.
            EXPECT_EQ(Stack().GetCount(), steps);
            EXPECT_TRUE(Same(PointsOf(lot), kSkewed));
        } else {
            EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{c.label}));
            EXPECT_EQ(Stack().GetText(), "Square Feature");
            EXPECT_TRUE(Squared());
            // One undo puts the lot back.
            ASSERT_EQ(Stack().Undo(), 0);
            EXPECT_TRUE(Same(PointsOf(lot), kSkewed));
        }
    }
}

TEST_F(FeatureDimensionCommandsSquaring, SquareToReferenceTurnsTheFeatureToTheGivenLine) {
    // One in ten north of east: the first edge comes out along it, not along the dimension.
    ASSERT_EQ(StatusOf(FeatureFace(dim), "SquareToReference", {Short(1), Dbl(0), Dbl(0), Dbl(10000), Dbl(1000)}), 0);
    const std::vector<clsDPoint> p = PointsOf(lot);
    // The reference rises 1000 over 10000, a slope of 0.1, while the dimension's own slope is 0.
    // The slope of the first edge therefore tells which of the two lines was followed.
    EXPECT_NEAR((p[1].y - p[0].y) / (p[1].x - p[0].x), 0.1, 0.002);
    EXPECT_TRUE(Squared());
}

TEST_F(FeatureDimensionCommandsSquaring, PartSquaringOfANetworkDimensionIsItsOwnStep) {
    auto* network = Held(new clsNetworkDimensionBase(0, Ref(lot, 0), Ref(lot, 1), Ref(lot, 2)));
    const std::int32_t steps = Stack().GetCount();
    // The same type 0 that a plain dimension refuses is accepted here, and it is recorded under a
    // label of its own instead of the one for whole features.
    ASSERT_EQ(StatusOf(FeatureFace(network), "SquareToSelf", {Short(0)}), 0);
    EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_PART_SQUARE}));
    EXPECT_EQ(Stack().GetText(), "Part Square");
}

TEST_F(FeatureDimensionCommandsSquaring, SquareToAlignmentTakesTheDimensionAtTheFirstTap) {
    const Late face = FeatureFace(dim);
    EXPECT_EQ(StatusOf(face, "SquareToAlignment", {Short(1)}), DIM_ERR_NO_TAP);
    // There is no dimension near this point, which separates the status for a tap that finds
    // nothing from the one for no tap at all.
    Tap(M(50, 50));
    EXPECT_EQ(StatusOf(face, "SquareToAlignment", {Short(1)}), DIM_ERR_NO_DIMENSION);
    EXPECT_TRUE(Same(PointsOf(lot), kSkewed));

    // An alignment due east below the lot.
    HeldDim({M(0, -20), M(20, -20)});
    // The earlier tap at (50, 50) meets no dimension, so success here also shows that the command
    // is no longer working from it.
    Tap(M(10, -20));
    const std::int32_t steps = Stack().GetCount();
    ASSERT_EQ(StatusOf(face, "SquareToAlignment", {Short(1)}), 0);
    EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_SQUARE_FEATURE}));
    const std::vector<clsDPoint> p = PointsOf(lot);
    // The two ends of the first edge differed by 0.2 m, or 200000 core units. They must now agree
    // within 1000, one interface unit.
    EXPECT_NEAR(p[0].y, p[1].y, 1000.0);
    EXPECT_TRUE(Squared());
}

// ---- Deleting ----

TEST_F(FeatureDimensionCommands, DelAndDeleteTakeADimensionOutAsOneStepWithoutAnOperation) {
    // For a dimension both names lead to the same result, so they share one set of expectations.
    // The undo at the end of each round brings the dimension back, and the next round works on a
    // fresh one.
    for (const char* member : {"Del", "Delete"}) {
        SCOPED_TRACE(member);
        clsDimension* dim = HeldDim(kBase);
        const Late face = FeatureFace(dim);
        const std::int32_t steps = Stack().GetCount();
        OperationLog log(current.doc);
        EXPECT_EQ(Fails(face, member), S_OK);
        EXPECT_FALSE(Holds(dim));
        // The document keeps its dimensions in a separate list as well. Deletion and undo have to
        // change both places, or the list would disagree with the document.
        EXPECT_FALSE(current.doc.GetDimensionList()->Contains(dim));
        EXPECT_TRUE(log.events.empty());
        EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_DELETE_DIMENSION}));
        EXPECT_EQ(Stack().GetText(), "Delete dimension");
        ASSERT_EQ(Stack().Undo(), 0);
        EXPECT_TRUE(Holds(dim));
        EXPECT_TRUE(current.doc.GetDimensionList()->Contains(dim));
    }
}

TEST_F(FeatureDimensionCommands, DeleteTakesAnyOtherFeatureOutAsOneOperationAndStep) {
    clsPolyline* line = HeldLine(kBend);
    const Late face = FeatureFace(line);
    const std::int32_t steps = Stack().GetCount();
    {
        // The log covers just the deletion and is gone before the undo runs. Unlike a dimension,
        // another feature is deleted between a begin and an end event.
        OperationLog log(current.doc);
        EXPECT_EQ(Fails(face, "Delete"), S_OK);
        EXPECT_EQ(log.events, (std::vector<std::string>{"begin 100", "end 100"}));
    }
    EXPECT_FALSE(Holds(line));
    EXPECT_EQ(LabelsSince(steps), (std::vector<std::int32_t>{UNDO_DELETE_FEATURES}));
    EXPECT_EQ(Stack().GetText(), "Delete Features");
    ASSERT_EQ(Stack().Undo(), 0);
    EXPECT_TRUE(Holds(line));
    EXPECT_TRUE(Same(PointsOf(line), kBend));
}

TEST_F(FeatureDimensionCommands, WhatTheDocumentWillNotDeleteStillAnswersSuccess) {
    clsPolyline* locked = HeldLine(kBend);
    const std::int32_t sets[] = {LOCK_PROPERTY_SET};
    clsProperty lock;
    lock.SetLocked(true);
    // The property is given room for the lock set before the lock is stored in it.
    locked->GetPropertyRef()->SetSize(1, sets);
    locked->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &lock);
    // This dimension lives on the test's stack, so a Delete that destroyed its receiver would be
    // fatal here. Success must mean no more than that the call returned.
    clsDimension loose;  // held by no document
    const struct {
        const char* member;
        clsDrawnObject* object;
    } cases[] = {{"Delete", locked}, {"Delete", &loose}, {"Del", &loose}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " on class " + std::to_string(c.object->GetClassID()));
        const std::int32_t steps = Stack().GetCount();
        OperationLog log(current.doc);
        EXPECT_EQ(Fails(FeatureFace(c.object), c.member), S_OK);
        EXPECT_EQ(Stack().GetCount(), steps);
        EXPECT_TRUE(log.events.empty());
    }
    EXPECT_TRUE(Holds(locked));
}

TEST_F(FeatureDimensionCommands, DeletingNeedsACurrentDocument) {
    clsDimension* dim = HeldDim(kBase);
    clsPolyline* line = HeldLine(kBend);
    // The faces are made while the document is still current, so what fails below is the deletion
    // and not the making of the face.
    const Late dimFace = FeatureFace(dim), lineFace = FeatureFace(line);
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    // The results are kept and checked after the document is put back, because Holds and the
    // fixture's clean-up work with it. No current document is a real failure, unlike an object the
    // document declines to delete.
    const HRESULT del = Fails(dimFace, "Del"), deleted = Fails(lineFace, "Delete");
    GetCoreApp()->SetDoc(previous);
    EXPECT_EQ(del, E_FAIL);
    EXPECT_EQ(deleted, E_FAIL);
    EXPECT_TRUE(Holds(dim));
    EXPECT_TRUE(Holds(line));
}

// ---- MoveEnd ----

TEST_F(FeatureDimensionCommands, MoveEndIsNotImplementedByAPlainDimension) {
    clsDimension* dim = HeldDim(kBase);
    // The tap lies beyond the dimension's end, so a missing tap is not why it fails. The plain
    // dimension answers with a status, whereas a feature that is no dimension makes the call
    // itself fail with E_NOTIMPL.
    Tap(M(20, 0));
    EXPECT_EQ(StatusOf(FeatureFace(dim), "MoveEnd"), DIM_ERR_FAILED);
    EXPECT_TRUE(Same(PointsOf(dim), kBase));
}

}  // namespace
}  // namespace oaftr_dimcmd_test
