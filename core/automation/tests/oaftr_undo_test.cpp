// The feature face's whole-feature edits as a script drives them: reversing, opening and
// closing with their operations and undo steps, inserting a vertex on the nearest segment,
// deleting a part, squaring, each kind's refusals, a locked feature's refusal recording
// nothing, undoing through the document's undo object, and the control's events.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAFTR_UNDO.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/tests/feature_testing.h"
#include "core/automation/tests/hosted_document_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaftr_undo_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// AddVertex answers this when the foot falls on a vertex the line already has. The undo step is
// recorded even so.
constexpr std::int32_t NO_VERTEX_INSERTED = -2;
// AddVertex answers this when there is no segment to insert into: a line of fewer than two points,
// a symbol or a text. No step is recorded.
constexpr std::int32_t NO_SEGMENT = -1;
// Has the same value as NO_SEGMENT but belongs to DeletePart, so a status can only be read
// together with the member that gave it.
constexpr std::int32_t PART_NOT_DELETED = -1;
// DeletePart reports a locked line with this status. Reverse, Open and Close give a script no such
// sign.
constexpr std::int32_t EDIT_REFUSED = -22;

clsDPoint P(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); }
// The two ends differ, so a reversal always shows in the points. The core coordinates are 1000
// times what a script passes.
const std::vector<clsDPoint> kBend = {P(0, 0), P(10000, 0), P(10000, 10000)};
const std::vector<clsDPoint> kBendReversed = {P(10000, 10000), P(10000, 0), P(0, 0)};

// A polygon of one ring.
clsNTPolygon* NewPolygon(const std::vector<clsDPoint>& ring) {
    // The single range covers all the points of the ring, so the range and the point count passed
    // below must be taken from the same vector.
    const clsRingRange rings[] = {{0, static_cast<std::int32_t>(ring.size())}};
    return new clsNTPolygon(0, rings, 1, static_cast<std::int32_t>(ring.size()), ring.data());
}

Ptr<IDispatch> DispatchOf(clsDrawnObject* object) {
    void* out = nullptr;
    EXPECT_EQ(object->GetInterface(com::IID_IDispatch, &out), S_OK);
    // The reference that GetInterface handed out is taken over here and released by the Ptr, with
    // no second one added.
    return Ptr<IDispatch>::adopt(static_cast<IDispatch*>(out));
}
Late FaceOf(clsDrawnObject* object) { return Late(DispatchOf(object)); }

// A method called by name with the raw HRESULT, for answers that are not failures (S_FALSE).
HRESULT Invoke(IDispatch* dispatch, const char16_t* name, VARIANT* out) {
    // GetIDsOfNames wants pointers to writable text, so the literal is copied into a string that
    // lives through the call.
    std::u16string text(name);
    LPOLESTR names[] = {text.data()};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(com::IID_NULL, names, 1, 0, &id), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return dispatch->Invoke(id, com::IID_NULL, 0, DISPATCH_METHOD, &none, out, nullptr, nullptr);
}

HRESULT Fails(const Late& face, const char* name, std::vector<Variant> args = {}) {
    return com::failure_of([&] { face.call(name, Late::Args(args)); });
}

// A MapPoint argument in core units, as a script holds one.
Variant MapPointArg(const clsDPoint& p) { return Variant::adopt(static_cast<IUnknown*>(NewMapPoint(p))); }
// An object argument that refers to no object. It has an object type with a null pointer, which
// differs from an empty Variant that has no type at all.
Variant Nothing() {
    Variant v;
    v.vt = com::VT_UNKNOWN;
    v.punkVal = nullptr;
    return v;
}

using featuretest::Lock;

using featuretest::OperationLog;

// The scripted document; points cross in millimetres.
class WholeFeatureEdits : public ::testing::Test, protected featuretest::ScriptedDocument {
protected:
    void SetUp() override {
        // The tables below are written for this factor, with a script's 4.0 landing at 4000. With
        // another factor every expected point would be wrong, so the test stops here.
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        ASSERT_TRUE(face);
    }
    clsPolyline* HeldLine(const std::vector<clsDPoint>& points, bool closed = false) {
        return Held(new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), closed));
    }
    // The newest transaction's label and its one record, which must be of type R.
    template <class R>
    ::testing::AssertionResult NewestHoldsOne(std::int32_t label) {
        // The checks run in this order because each needs the one before: an empty stack gives no
        // transaction to ask, and record 0 may be read only once the count is known to be 1.
        const clsUndoTransaction* t = Stack().GetNewest();
        if (!t) return ::testing::AssertionFailure() << "no transaction";
        if (t->GetLabel() != label) return ::testing::AssertionFailure() << "label " << t->GetLabel();
        if (t->GetCount() != 1) return ::testing::AssertionFailure() << t->GetCount() << " records";
        if (!dynamic_cast<R*>(t->GetAt(0))) return ::testing::AssertionFailure() << "another record";
        return ::testing::AssertionSuccess();
    }
};

// ---- Receivers ----

TEST_F(WholeFeatureEdits, EachKindIsRefusedOrLeftAloneWhereTheChecksSay) {
    // KINDS comes last and so equals the number of kinds, which sizes the arrays. The columns of
    // each row and the objects below must keep this order.
    enum Kind { LINE, POLYGON, SYMBOL, TEXT, DIMENSION, KINDS };
    const HRESULT OK = S_OK, NI = com::E_NOTIMPL;
    // Marks a cell whose result is not compared, either because the call is refused and returns
    // nothing or because its value is left open.
    const std::int32_t NONE = 12345;  // no result to compare
    struct Row {
        const char* member;
        std::vector<Variant> args;
        HRESULT answers[KINDS];
        std::int32_t results[KINDS];
        std::int32_t steps[KINDS];  // undo transactions added
        int moved[KINDS];           // whether the points changed: 0 no, 1 yes, 2 either
    };
    // The rows run in order on the same object, and each starts from what the last one left. The
    // line begins open, so the first Open records nothing, Close then adds a step, and the second
    // Open adds one because there is now something to open.
    const Row rows[] = {
        {"Reverse", {}, {OK, OK, OK, OK, OK}, {NONE, NONE, NONE, NONE, NONE}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 2}},
        {"Open", {}, {OK, OK, OK, OK, NI}, {NONE, NONE, NONE, NONE, NONE}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"Close", {}, {OK, OK, OK, OK, NI}, {NONE, NONE, NONE, NONE, NONE}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"Open", {}, {OK, OK, OK, OK, NI}, {NONE, NONE, NONE, NONE, NONE}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"AddVertex", {Variant(5.0), Variant(1.0)}, {OK, OK, OK, OK, NI}, {0, 0, NO_SEGMENT, NO_SEGMENT, NONE},
         {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}},
        {"DeletePart",
         {MapPointArg(P(10000, 2000)), MapPointArg(P(10000, 8000))},
         {OK, OK, OK, OK, NI},
         {0, PART_NOT_DELETED, PART_NOT_DELETED, PART_NOT_DELETED, NONE},
         {1, 0, 0, 0, 0},
         {1, 0, 0, 0, 0}},
        {"Square", {}, {OK, OK, OK, OK, OK}, {NONE, -1, -1, -1, -1}, {0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
    };
    // This dimension refers to no line and is held by no document, so the test deletes it at the
    // end.
    auto* dimension = new clsDimension();
    clsDrawnObject* objects[KINDS] = {
        HeldLine({P(0, 0), P(10000, 0), P(10000, 10000), P(0, 10000)}),
        Held(NewPolygon({P(0, 0), P(9000, 0), P(9000, 9000), P(0, 9000)})),
        Held(new clsSymbol(0, P(5000, 5000))), Held(new clsText(0, "label", P(3000, 7000))), dimension};
    for (int kind = LINE; kind < KINDS; ++kind) {
        const Late face = FaceOf(objects[kind]);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.member) + " on kind " + std::to_string(kind));
            // Count and points are taken anew for each row, so that steps and movement belong to
            // this call and not to earlier rows.
            const std::int32_t before = Stack().GetCount();
            const std::vector<clsDPoint> points = PointsOf(objects[kind]);
            Variant result;
            const HRESULT hr = com::failure_of([&] { result = face.call(row.member, Late::Args(row.args)); });
            EXPECT_EQ(hr, row.answers[kind]);
            // A refused call never assigns the result, which leaves the Variant empty. Its lVal
            // must not be read then, and the dimension's cells say NONE for that reason.
            if (row.results[kind] != NONE) {
                EXPECT_EQ(result.lVal, row.results[kind]);
            }
            EXPECT_EQ(Stack().GetCount() - before, row.steps[kind]);
            // A 2 skips the comparison where either outcome is accepted, such as Square on the
            // line after its part has been deleted.
            if (row.moved[kind] != 2) {
                EXPECT_EQ(!Same(PointsOf(objects[kind]), points), row.moved[kind] == 1);
            }
        }
    }
    delete dimension;
}

TEST_F(WholeFeatureEdits, ReversePointsAnswersTheCoresStatusWithoutARecord) {
    // Only the open line can be turned round. The closed line and the polygon answer S_FALSE,
    // which is a success code, so the test needs the raw HRESULT to see it.
    const struct {
        const char* what;
        clsDrawnObject* object;
        HRESULT answer;
        bool reversed;
    } cases[] = {
        {"open line", HeldLine(kBend), S_OK, true},
        {"closed line", HeldLine(kBend, true), S_FALSE, false},
        {"NT polygon", Held(NewPolygon(kBend)), S_FALSE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<clsDPoint> before = PointsOf(c.object);
        const std::int32_t steps = Stack().GetCount();
        Variant result;
        EXPECT_EQ(Invoke(DispatchOf(c.object).get(), u"ReversePoints", &result), c.answer);
        std::vector<clsDPoint> want = before;
        // The expected points are built from those read before the call, so the same check serves
        // the kinds that reverse and those that stay as they are.
        if (c.reversed) want.assign(before.rbegin(), before.rend());
        EXPECT_TRUE(Same(PointsOf(c.object), want));
        EXPECT_EQ(Stack().GetCount(), steps);
    }
}

// ---- Reverse ----

TEST_F(WholeFeatureEdits, ReverseIsOneOperationAndOneStepThatUndoesIt) {
    clsPolyline* line = HeldLine(kBend);
    // The log is made after the line is added and before the call, so it hears only what Reverse
    // does.
    OperationLog log(current.doc);
    FaceOf(line).call("Reverse");
    EXPECT_TRUE(Same(PointsOf(line), kBendReversed));
    // Exactly one begin and one end, both with code 11: the whole reversal is one operation to a
    // listener.
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 11", "end 11"}));
    EXPECT_TRUE(NewestHoldsOne<clsReverseUndo>(UNDO_REVERSE_FEATURE));
    EXPECT_EQ(Stack().GetText(), "Reverse Feature");
    UndoByScript();
    EXPECT_TRUE(Same(PointsOf(line), kBend));
}

// The record keeps no copy: it reverses the feature as it is when undone.
TEST_F(WholeFeatureEdits, UndoingAReverseActsOnTheLiveFeature) {
    clsPolyline* line = HeldLine(kBend);
    const Late face = FaceOf(line);
    face.call("Reverse");
    face.call("ReversePoints");  // back to the start, with no record
    ASSERT_TRUE(Same(PointsOf(line), kBend));
    // The points go from the bend to its reverse, back to the bend by ReversePoints, and by the
    // undo to the reverse again. A record holding a copy would have left the bend in place.
    UndoByScript();
    EXPECT_TRUE(Same(PointsOf(line), kBendReversed));
}

TEST_F(WholeFeatureEdits, AClosedLineGetsItsStepButKeepsItsPoints) {
    clsPolyline* line = HeldLine(kBend, true);
    OperationLog log(current.doc);
    FaceOf(line).call("Reverse");
    // The core will not reverse a closed line, yet the operation and its undo step still happen. A
    // step on the stack is therefore no proof that the points changed.
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 11", "end 11"}));
    EXPECT_TRUE(NewestHoldsOne<clsReverseUndo>(UNDO_REVERSE_FEATURE));
    EXPECT_TRUE(Same(PointsOf(line), kBend));
    // Undoing reverses the line again, which a closed line declines once more, so the points stay
    // the same through both calls.
    UndoByScript();
    EXPECT_TRUE(Same(PointsOf(line), kBend));
}

TEST_F(WholeFeatureEdits, AReverseRecordWhoseFeatureIsGoneDoesNothing) {
    auto line = Line(kBend);  // held by no document
    line->SetAreaID(current.world.GetDefaultArea());
    // The record is built directly and not through the stack. The line object still exists, but
    // the document does not hold it, so Undo finds no feature to act on, answers 0 and leaves the
    // points alone.
    clsReverseUndo record(&current.doc, line.get());
    EXPECT_EQ(record.Undo(), 0);
    EXPECT_TRUE(Same(PointsOf(line.get()), kBend));
}

// ---- Open and Close ----

TEST_F(WholeFeatureEdits, OpenAndCloseChangeTheFlagInAStepThatPutsItBack) {
    // Each case starts from the opposite flag, because opening an open line records no step. The
    // codes differ too: 13 for Close and 12 for Open.
    const struct {
        const char* member;
        bool closedBefore;
        const char* operation;
    } cases[] = {{"Close", false, "13"}, {"Open", true, "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        clsPolyline* line = HeldLine(kBend, c.closedBefore);
        OperationLog log(current.doc);
        FaceOf(line).call(c.member);
        EXPECT_EQ(line->IsClosed(), !c.closedBefore);
        EXPECT_EQ(log.events, (std::vector<std::string>{std::string("begin ") + c.operation,
                                                         std::string("end ") + c.operation}));
        EXPECT_TRUE(NewestHoldsOne<clsFeatureChangeUndo>(UNDO_FEATURE_CHANGE));
        EXPECT_EQ(Stack().GetText(), "Feature Change");
        UndoByScript();
        // The undo brings back the flag from before the call, and the points must come through the
        // change and its undo untouched.
        EXPECT_EQ(line->IsClosed(), c.closedBefore);
        EXPECT_TRUE(Same(PointsOf(line), kBend));
    }
}

TEST_F(WholeFeatureEdits, ALockedLineIsRefusedWithNothingRecorded) {
    for (const char* member : {"Reverse", "Open", "Close"}) {
        SCOPED_TRACE(member);
        // Open gets a closed line and the others an open one. The call would then change something
        // if the lock did not stop it.
        clsPolyline* line = HeldLine(kBend, std::string(member) == "Open");
        Lock(line);
        const bool closed = line->IsClosed();
        const std::int32_t steps = Stack().GetCount();
        OperationLog log(current.doc);
        // The refusal is silent and the script sees S_OK. Only the unchanged points, flag, stack
        // and log show that nothing was done.
        EXPECT_EQ(Fails(FaceOf(line), member), S_OK);
        EXPECT_TRUE(Same(PointsOf(line), kBend));
        EXPECT_EQ(line->IsClosed(), closed);
        EXPECT_EQ(Stack().GetCount(), steps);
        EXPECT_TRUE(log.events.empty());
    }
}

// ---- AddVertex ----

TEST_F(WholeFeatureEdits, AddVertexPutsTheFootOnTheNearestSegment) {
    // In the first case (4, -3) is (4000, -3000) in the core. Its foot on the first segment is
    // (4000, 0), 3000 away, while the nearest place on the second is the corner at (10000, 0),
    // about 6700 away. In the second case the foot (10000, 6000) is 2000 away, nearer than the
    // corner.
    const struct {
        const char* what;
        std::vector<clsDPoint> points;
        double x, y;  // interface units
        std::int32_t status;
        std::vector<clsDPoint> after;
        bool step;
    } cases[] = {
        {"beside the first segment", kBend, 4.0, -3.0, 0, {P(0, 0), P(4000, 0), P(10000, 0), P(10000, 10000)}, true},
        {"beside the second segment", kBend, 12.0, 6.0, 0, {P(0, 0), P(10000, 0), P(10000, 6000), P(10000, 10000)},
         true},
        {"on a vertex", kBend, 10.0, 0.0, NO_VERTEX_INSERTED, kBend, true},
        {"one point", {P(1000, 1000)}, 1.0, 1.0, NO_SEGMENT, {P(1000, 1000)}, false},
        {"no point", {}, 1.0, 1.0, NO_SEGMENT, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsPolyline* line = HeldLine(c.points);
        // All cases share one stack, so each compares with the count at its own start.
        const std::int32_t steps = Stack().GetCount();
        OperationLog log(current.doc);
        const Variant status = FaceOf(line).call("AddVertex", {Variant(c.x), Variant(c.y)});
        EXPECT_EQ(status.lVal, c.status);
        EXPECT_TRUE(Same(PointsOf(line), c.after));
        // Unlike Reverse, Open and Close, adding a vertex raises no begin or end event, even when
        // a step is recorded.
        EXPECT_TRUE(log.events.empty());
        EXPECT_EQ(Stack().GetCount(), steps + (c.step ? 1 : 0));
        // Without a step of its own, the newest transaction is not this case's, so checking or
        // undoing it would touch something else.
        if (!c.step) continue;
        // The copy is taken whether or not a vertex went in.
        EXPECT_TRUE(NewestHoldsOne<clsFeatureChangeUndo>(UNDO_INSERT_POINTS));
        EXPECT_EQ(Stack().GetText(), "Insert Point(s)");
        UndoByScript();
        EXPECT_TRUE(Same(PointsOf(line), c.points));
    }
}

// No edit check: a locked line still takes its vertex.
TEST_F(WholeFeatureEdits, AddVertexMakesNoEditCheck) {
    clsPolyline* line = HeldLine(kBend);
    Lock(line);
    EXPECT_EQ(FaceOf(line).call("AddVertex", {Variant(4.0), Variant(1.0)}).lVal, 0);
    EXPECT_EQ(line->GetCount(), 4);
}

// ---- DeletePart and Square ----

TEST_F(WholeFeatureEdits, DeletePartHandsThePointsToTheDocument) {
    // The vertices lie on one straight line at 10 m spacing. Deleting from 20000 to 30000 removes
    // the last vertex and keeps the one at the start of the stretch, which leaves three.
    const std::vector<clsDPoint> four = {P(0, 0), P(10000, 0), P(20000, 0), P(30000, 0)};
    const struct {
        const char* what;
        Variant start, end;
        bool locked;
        std::int32_t status;
        std::vector<clsDPoint> after;
    } cases[] = {
        {"an end stretch", MapPointArg(P(20000, 0)), MapPointArg(P(30000, 0)), false, 0,
         {P(0, 0), P(10000, 0), P(20000, 0)}},
        // Both missing points are (0, 0): one place, no stretch.
        {"no points", Nothing(), Nothing(), false, PART_NOT_DELETED, four},
        {"a locked line", MapPointArg(P(20000, 0)), MapPointArg(P(30000, 0)), true, EDIT_REFUSED, four},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsPolyline* line = HeldLine(four);
        if (c.locked) Lock(line);
        const std::int32_t steps = Stack().GetCount();
        const Variant status = FaceOf(line).call("DeletePart", {c.start, c.end});
        EXPECT_EQ(status.lVal, c.status);
        EXPECT_TRUE(Same(PointsOf(line), c.after));
        // A step is recorded only for status 0. Both the missing stretch and the locked line leave
        // the stack as it was.
        EXPECT_EQ(Stack().GetCount(), steps + (c.status == 0 ? 1 : 0));
        if (c.status == 0) {
            EXPECT_EQ(Stack().GetText(), "Delete Part");
        }
    }
}

TEST_F(WholeFeatureEdits, SquareSquaresAPolylineWithoutARecord) {
    // A closed 20 x 10 m outline whose corners are off by up to 10 cm.
    clsPolyline* line = HeldLine({::P(0, 0), ::P(20000, 100), ::P(19900, 10000), ::P(-100, 9900)}, true);
    const std::vector<clsDPoint> before = PointsOf(line);
    const std::int32_t steps = Stack().GetCount();
    // The line result is compared with 0 here, whereas the kinds table expects -1 for each kind
    // that is not a polyline.
    EXPECT_EQ(FaceOf(line).call("Square").lVal, 0);
    EXPECT_FALSE(Same(PointsOf(line), before));
    // Square changes the points with no undo step, so a caller cannot count on the undo stack to
    // bring the old corners back.
    EXPECT_EQ(Stack().GetCount(), steps);
}

// Without a current document there is no edit check to pass and no stack to record on.
TEST_F(WholeFeatureEdits, WithoutACurrentDocumentTheUndoableEditsFailAndChangeNothing) {
    clsPolyline* line = HeldLine(kBend);
    // The line and its face are made while the document is still current. Only the edits
    // themselves are meant to run without one.
    const Late feature = FaceOf(line);
    const struct {
        const char* member;
        std::vector<Variant> args;
    } cases[] = {
        {"Reverse", {}},
        {"Close", {}},
        {"AddVertex", {Variant(4.0), Variant(1.0)}},
        {"DeletePart", {MapPointArg(P(0, 0)), MapPointArg(P(10000, 0))}},
    };
    // SetDoc returns the document it replaces, which must be kept so that it can be made current
    // again.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // Here the script does get an error, E_FAIL, in contrast to the silent S_OK for a locked
        // line.
        EXPECT_EQ(Fails(feature, c.member, c.args), E_FAIL);
        EXPECT_TRUE(Same(PointsOf(line), kBend));
        EXPECT_FALSE(line->IsClosed());
    }
    // The checks in the loop do not leave the test when they fail, so this line is reached and the
    // fixture ends with its document current again.
    GetCoreApp()->SetDoc(previous);
    EXPECT_EQ(Stack().GetCount(), 0);
}

// ---- Through a hosted control ----

// The control tells the host of each operation and of each new undo step; the step's name is
// read from the undo object the event lends.
class HostedEdits : public hosteddoc::HostedDocumentTest {
protected:
    void SetUp() override {
        // The base has to run first, as it sets up the control whose document is fetched on the
        // next line.
        hosteddoc::HostedDocumentTest::SetUp();
        doc = advised->control->GetCoreView()->GetDocument();
        ASSERT_NE(doc, nullptr);
        world = std::make_unique<memworld::MemoryWorld>(*doc);
        // The face's edits work on the application's current document. Making the control's
        // document current is what lets its host hear them.
        previous = GetCoreApp()->SetDoc(doc);
        sink.onEvent = [this](com::DISPID id, com::DISPPARAMS* params) {
            // The event also arrives with other codes in its first argument; only a change of the
            // undo stack is collected.
            if (id != NEW_UNDO || *ocxtest::Arg(params, 0).plVal != NOTIFY_UNDO_CHANGED) return;
            // The second argument carries the undo object as a long. It is only lent for the
            // event, so its text is read here and kept as a string, and the object is not stored.
            auto undo = Ptr<IDispatch>::query(LongToObject(*ocxtest::Arg(params, 1).plVal), com::IID_IDispatch);
            if (!undo) return;
            const Variant text = Late(undo).get("Text");
            // A text that is not a string is still recorded, as an empty entry, so the count of
            // steps stays right and the comparison fails visibly.
            steps.push_back(text.vt == com::VT_BSTR ? com::bstr_to_utf8(text.bstrVal) : std::string());
        };
    }
    void TearDown() override {
        // The handler captures this fixture, so it is cut off before anything it uses is taken
        // down.
        sink.onEvent = nullptr;
        GetCoreApp()->SetDoc(previous);
        // The world was built on the control's document, so it is released before the base takes
        // the control down.
        world.reset();
        hosteddoc::HostedDocumentTest::TearDown();
    }
    static constexpr com::DISPID NEW_UNDO = 8;

    // Borrowed from the control's view, never deleted here, and usable only while the control
    // lives.
    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> world;
    clsCoreDoc* previous = nullptr;
    std::vector<std::string> steps;
};

TEST_F(HostedEdits, TheHostHearsEachEditsOperationAndStep) {
    auto* line = new clsPolyline(0, static_cast<std::int32_t>(kBend.size()), kBend.data(), false);
    ASSERT_EQ(AddToDoc(*doc, *world, line), 0);
    const Late feature = FaceOf(line);
    const struct {
        const char* member;
        std::int32_t operation;
        // One line goes through all three cases. Close has to precede Open, because the line
        // starts open and an Open that changes nothing would record no step.
        const char* step;
    } cases[] = {{"Reverse", 11, "Reverse Feature"}, {"Close", 13, "Feature Change"}, {"Open", 12, "Feature Change"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // Both lists are emptied for each case, which also drops what adding the line may have
        // raised, so exactly one start, one end and one step must follow.
        sink.events.clear();
        steps.clear();
        feature.call(c.member);
        // The pairs carry the event and the operation code in the order heard, so a missing end, a
        // swapped order or a further operation in between would fail.
        EXPECT_EQ(Operations(), (std::vector<std::pair<com::DISPID, std::int32_t>>{{OPERATION_START, c.operation},
                                                                                    {OPERATION_END, c.operation}}));
        EXPECT_EQ(steps, std::vector<std::string>{c.step});
    }
}

}  // namespace
}  // namespace oaftr_undo_test
