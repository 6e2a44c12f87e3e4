#include "core/objects/CONSTRNR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/tests/objects_testing.h"

namespace {

// Degrees to a binary angle, wrapping as the angle does.
BinaryAngle WrappedDeg(double degrees) {
    const auto units = static_cast<std::int64_t>(std::llround(degrees / 180.0 * 2147483648.0));
    return static_cast<BinaryAngle>(static_cast<std::uint32_t>(units));
}

// A document that can refuse every edit release.
class RefusingReleaseDoc : public clsCoreDoc {
public:
    bool CheckFeatureEditable(clsDrawnObject* feature, const Rectangle& affected, bool cancel) override {
        return !refuse && clsCoreDoc::CheckFeatureEditable(feature, affected, cancel);
    }
    bool CheckVertexMoveAllowed(clsDrawnObject* feature, std::int32_t vertex, const clsDPoint& oldPoint,
                              const clsDPoint& newPoint, bool cancel) override {
        return !refuse && clsCoreDoc::CheckVertexMoveAllowed(feature, vertex, oldPoint, newPoint, cancel);
    }
    bool refuse = false;
};

// A dimension that answers as a network dimension does to IsKindOf.
class NetworkLike : public clsDimension {
public:
    using clsDimension::clsDimension;
    bool IsKindOf(std::int32_t classID) const override {
        return classID == CLASSID_NETWORK_DIMENSION_BASE || clsDimension::IsKindOf(classID);
    }
};

// The copies of the redraw rectangles a dimension sends.
class RedrawLog {
public:
    explicit RedrawLog(clsDrawnObject* object) : m_pObject(object) { object->AddHandler(this, &Callback); }
    ~RedrawLog() { m_pObject->RemoveHandler(this); }
    RedrawLog(const RedrawLog&) = delete;
    RedrawLog& operator=(const RedrawLog&) = delete;
    std::vector<Rectangle> rects;

private:
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_REDRAW)
            static_cast<RedrawLog*>(context)->rects.push_back(*static_cast<Rectangle*>(parameter));
    }
    clsDrawnObject* m_pObject;
};

// The target runs from S (0, 0) on one feature to the shared end E (3, 4), vertex 0 of the
// end feature; the other dimension runs from O (10, 0) on a third feature to E (or, reversed,
// from E to O). The scene is the core application's current document while it lives.
class Scene {
public:
    explicit Scene(bool reversed = false) {
        m_pPrevious = GetCoreApp()->SetDoc(doc);
        start = Held(new StraightFeature({M(0, 0), M(0, -5)}));
        fixed = Held(new StraightFeature({M(10, 0), M(10, -5)}));
        end = Held(new StraightFeature({M(3, 4), M(3, 10)}));
        target = Dim(start, 0, end, 0);
        other = reversed ? Dim(end, 0, fixed, 0) : Dim(fixed, 0, end, 0);
    }
    ~Scene() {
        world.reset();
        delete doc;
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    template <class T>
    T* Held(T* object) {
        EXPECT_EQ(AddToDoc(*doc, *world, object), 0);
        return object;
    }
    // A dimension of the document between the two vertices.
    template <class T = clsDimension>
    T* Dim(clsDrawnObject* from, std::int32_t fromVertex, clsDrawnObject* to, std::int32_t toVertex) {
        return Held(new T(0, Ref(from, fromVertex), Ref(to, toVertex)));
    }
    clsUndoManager& Undo() { return doc->GetUndoManager(); }

    RefusingReleaseDoc* doc = new RefusingReleaseDoc;
    std::unique_ptr<memworld::MemoryWorld> world = std::make_unique<memworld::MemoryWorld>(*doc);
    clsFeature* start = nullptr;
    clsFeature* fixed = nullptr;
    clsFeature* end = nullptr;
    clsDimension* target = nullptr;
    clsDimension* other = nullptr;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

// One call of a mode: lengths in metres, bearings in degrees.
struct ModeCase {
    const char* name;
    std::int32_t mode;
    double a;
    double b;
    bool cycle;
    bool reversed;
    std::uint16_t result;
    clsDPoint expected;  // where the shared end lies afterwards
};

std::uint16_t RunMode(clsConstrainer& c, const ModeCase& k) {
    const std::uint8_t cycle = k.cycle ? 1 : 0;
    switch (k.mode) {
        case BILATERATE_LENGTHS: return c.Bilateration1(k.a * 1e6, k.b * 1e6, cycle);
        case BILATERATE_BEARINGS: return c.Bilateration2(WrappedDeg(k.a), WrappedDeg(k.b), cycle);
        case BILATERATE_LENGTH_BEARING: return c.Bilateration3(k.a * 1e6, WrappedDeg(k.b), cycle);
        default: return c.Bilateration4(WrappedDeg(k.a), k.b * 1e6, cycle);
    }
}

const double ROOT65 = std::sqrt(65.0);

const ModeCase MODE_CASES[] = {
    {"two lengths", BILATERATE_LENGTHS, 6, 8, false, false, 2, M(3.6, 4.8)},
    {"lengths as they are stay", BILATERATE_LENGTHS, 5, ROOT65, false, false, 2, M(3, 4)},
    {"lengths as they are cycle", BILATERATE_LENGTHS, 5, ROOT65, true, false, 2, M(3, -4)},
    {"circles apart", BILATERATE_LENGTHS, 1, 1, false, false, 0, M(3, 4)},
    {"negative length", BILATERATE_LENGTH_BEARING, -5, 180, false, false, 0, M(3, 4)},
    {"length no number", BILATERATE_LENGTH_BEARING, std::nan(""), 180, false, false, 0, M(3, 4)},
    {"other length infinite", BILATERATE_BEARING_LENGTH, 0, HUGE_VAL, false, false, 0, M(3, 4)},
    {"two bearings", BILATERATE_BEARINGS, 90, 135, false, false, 1, M(0, 10)},
    {"parallel bearings", BILATERATE_BEARINGS, 0, 180, false, false, 0, M(3, 4)},
    {"length and other bearing", BILATERATE_LENGTH_BEARING, 5, 180, false, false, 2, M(5, 0)},
    {"due north meets once", BILATERATE_LENGTH_BEARING, 12, 90, false, false, 1, M(10, 6.633)},  // on the millimetre
    {"circle behind other end", BILATERATE_LENGTH_BEARING, 5, 0, false, false, 0, M(3, 4)},
    {"reversed other bearing", BILATERATE_LENGTH_BEARING, 5, 0, false, true, 2, M(5, 0)},
    {"reversed circle behind", BILATERATE_LENGTH_BEARING, 5, 180, false, true, 0, M(3, 4)},
    {"bearing and other length", BILATERATE_BEARING_LENGTH, 0, 5, false, false, 2, M(5, 0)},
    {"target bearing meets once", BILATERATE_BEARING_LENGTH, 90, 10 * std::sqrt(2.0), false, false, 1, M(0, 10)},
    {"circle behind start", BILATERATE_BEARING_LENGTH, 180, 5, false, false, 0, M(3, 4)},
};

TEST(Constrainer, EachModePlacesTheSharedEndAsOneUndoableMove) {
    for (const ModeCase& k : MODE_CASES) {
        SCOPED_TRACE(k.name);
        Scene s(k.reversed);
        clsConstrainer c(s.target);
        ASSERT_TRUE(c.ApplicableConstraint(CONSTRAINT_BILATERATION));
        const std::int32_t before = s.Undo().GetCount();

        EXPECT_EQ(RunMode(c, k), k.result);
        EXPECT_TRUE(Near(Vertex(s.end, 0), k.expected));
        EXPECT_TRUE(Near(Vertex(s.end, 1), M(3, 10))) << "only the vertex moves";
        EXPECT_TRUE(Near(s.target->GetEndRef().GetPoint(), k.expected));
        EXPECT_TRUE(Near(s.target->GetStartRef().GetPoint(), M(0, 0)));
        if (k.result == 0) {
            EXPECT_EQ(s.Undo().GetCount(), before) << "no solution opens no transaction";
            continue;
        }
        ASSERT_EQ(s.Undo().GetCount(), before + 1);
        EXPECT_EQ(s.Undo().GetCurrentCode(), UNDO_MOVE_NODE);
        // The vertex, and each dimension's copy once.
        EXPECT_EQ(s.Undo().GetNewest()->GetCount(), 3);
        EXPECT_EQ(s.Undo().Undo(), 0);
        EXPECT_TRUE(Near(Vertex(s.end, 0), M(3, 4)));
        EXPECT_TRUE(Near(s.target->GetEndRef().GetPoint(), M(3, 4)));
        EXPECT_TRUE(Near(s.other->GetRef(k.reversed ? 0 : 1).GetPoint(), M(3, 4)));
    }
}

// A bearing due north or south from a start off the axis: the line of the bearing is cut
// along its own direction, so rounding in its far point loses nothing.
TEST(Constrainer, TargetBearingDueNorthOrSouthOffTheAxis) {
    struct Case {
        double bearing;
        clsDPoint expected;
    };
    for (const Case& k : {Case{90, M(6, 3)}, Case{-90, M(6, -3)}}) {
        SCOPED_TRACE(k.bearing);
        Scene s;
        // The target's start moves to (6, 0); the target follows it.
        clsFeaturePointRef to;
        to.Set(M(6, 0), s.start->GetAreaID(), s.start->GetID(), 0);
        s.start->MovePointTo(to);
        ASSERT_TRUE(Near(s.target->GetStartRef().GetPoint(), M(6, 0)));
        clsConstrainer c(s.target);
        EXPECT_EQ(c.Bilateration4(WrappedDeg(k.bearing), 5e6, 0), 1);
        EXPECT_TRUE(Near(Vertex(s.end, 0), k.expected));
    }
}

// The effect decides what moves: the whole end feature only for move feature across two
// features; a vertex otherwise, each as its own transaction.
TEST(Constrainer, TheEffectMovesTheVertexOrTheWholeFeature) {
    struct Case {
        const char* name;
        std::int32_t effect;
        bool internal;  // the target's start on the end feature too
        std::int32_t label;
        clsDPoint far;  // the end feature's other vertex afterwards
    };
    const Case cases[] = {
        {"move node", DIM_EFFECT_MOVE_NODE, false, UNDO_MOVE_NODE, M(3, 10)},
        {"move feature", DIM_EFFECT_MOVE_FEATURE, false, UNDO_MOVE_FEATURE, M(3.6, 10.8)},
        {"rotate feature", DIM_EFFECT_ROTATE_FEATURE, false, UNDO_MOVE_NODE, M(3, 10)},
        {"move feature on one feature", DIM_EFFECT_MOVE_FEATURE, true, UNDO_MOVE_NODE, M(3, 10)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Scene s;
        ASSERT_EQ(s.target->SetEffect(k.effect), 0);
        if (k.internal) {
            // The end feature is turned into one that also holds the start (its last vertex
            // at S), and the target is set on it after the effect was chosen.
            s.end->AddPoint(M(0, 0));
            ASSERT_EQ(s.target->SetStartTarget(s.end, 2), 0);
            ASSERT_TRUE(s.target->IsFeatureInternal());
        }
        clsConstrainer c(s.target);
        const std::int32_t before = s.Undo().GetCount();
        EXPECT_EQ(c.Bilateration1(6e6, 8e6, 0), 2);
        EXPECT_TRUE(Near(Vertex(s.end, 0), M(3.6, 4.8)));
        EXPECT_TRUE(Near(Vertex(s.end, 1), k.far));
        EXPECT_TRUE(Near(s.target->GetEndRef().GetPoint(), M(3.6, 4.8)));
        EXPECT_TRUE(Near(s.other->GetEndRef().GetPoint(), M(3.6, 4.8)));
        ASSERT_EQ(s.Undo().GetCount(), before + 1);
        EXPECT_EQ(s.Undo().GetCurrentCode(), k.label);
        EXPECT_EQ(s.Undo().Undo(), 0);
        EXPECT_TRUE(Near(Vertex(s.end, 0), M(3, 4)));
        EXPECT_TRUE(Near(Vertex(s.end, 1), M(3, 10)));
    }
}

TEST(Constrainer, BilaterationAppliesToOnePlainDependentOnly) {
    Scene s;
    // Sharing the target's start does not make a dependent.
    clsDimension* alongside = s.Dim(s.start, 0, s.fixed, 1);
    clsConstrainer c(s.target);
    EXPECT_EQ(c.GetTarget(), s.target);
    ASSERT_EQ(c.GetDependents()->GetCount(), 1);
    EXPECT_TRUE(c.GetDependents()->Contains(s.other));
    ASSERT_EQ(c.ConstraintCount(), 1);
    std::int32_t type = 0;
    c.GetConstraints()->GetAt(0, &type);
    EXPECT_EQ(type, CONSTRAINT_BILATERATION);
    EXPECT_FALSE(c.ApplicableConstraint(2));

    // A second dependent, seen once the constrainer looks again.
    auto* third = new StraightFeature({M(-10, 0), M(-10, 5)});
    s.Held(third);
    s.Dim(third, 0, s.end, 0);
    EXPECT_EQ(c.ConstraintCount(), 1) << "the lists hold until they are rebuilt";
    c.ReUpdate();
    EXPECT_EQ(c.GetDependents()->GetCount(), 2);
    EXPECT_EQ(c.ConstraintCount(), 0);
    const std::int32_t before = s.Undo().GetCount();
    EXPECT_EQ(c.Bilateration1(6e6, 8e6, 0), BILATERATION_NOT_APPLICABLE);
    EXPECT_EQ(c.Bilateration2(WrappedDeg(90), WrappedDeg(135), 0), BILATERATION_NOT_APPLICABLE);
    EXPECT_EQ(c.Bilateration3(5e6, WrappedDeg(180), 0), BILATERATION_NOT_APPLICABLE);
    EXPECT_EQ(c.Bilateration4(WrappedDeg(0), 5e6, 0), BILATERATION_NOT_APPLICABLE);
    EXPECT_EQ(s.Undo().GetCount(), before);
    EXPECT_TRUE(Near(Vertex(s.end, 0), M(3, 4)));

    // A target whose end nobody shares.
    c.SetTarget(alongside);
    EXPECT_EQ(c.GetTarget(), alongside);
    EXPECT_EQ(c.GetDependents()->GetCount(), 0);
    EXPECT_EQ(c.ConstraintCount(), 0);
}

TEST(Constrainer, NetworkDimensionsTakeNoConstraint) {
    for (const bool networkTarget : {true, false}) {
        SCOPED_TRACE(networkTarget ? "network target" : "network dependent");
        Scene s;
        auto* third = new StraightFeature({M(-10, 0), M(-10, 5)});
        s.Held(third);
        clsDimension* network = s.Dim<NetworkLike>(third, 0, s.end, 0);
        // Leave exactly one dependent: the plain other dimension or the network one.
        clsConstrainer c(networkTarget ? network : s.target);
        ASSERT_EQ(c.GetDependents()->GetCount(), 2);
        c.GetDependents()->Remove(static_cast<clsDrawnObject*>(networkTarget ? s.target : s.other));
        c.Update();
        ASSERT_EQ(c.GetDependents()->GetCount(), 1);
        EXPECT_EQ(c.ConstraintCount(), 0);
        EXPECT_EQ(c.Bilateration1(6e6, 8e6, 0), BILATERATION_NOT_APPLICABLE);
    }
}

// What the target sends round a bilateration: a redraw before and after, its change last.
const std::vector<std::int32_t> AROUND_THE_MOVE{NOTIFY_REDRAW, NOTIFY_REDRAW, NOTIFY_DIMENSION_CHANGED};

// A refused edit, an end that no longer meets the other dimension and an end on no object
// answer BILATERATION_NOT_APPLICABLE and move nothing; the dimensions still send their change.
TEST(Constrainer, RefusalsMoveNothing) {
    for (const std::int32_t effect : {DIM_EFFECT_MOVE_NODE, DIM_EFFECT_MOVE_FEATURE}) {
        SCOPED_TRACE(effect);
        Scene s;
        ASSERT_EQ(s.target->SetEffect(effect), 0);
        clsConstrainer c(s.target);
        NotificationLog targetLog(s.target);
        NotificationLog otherLog(s.other);
        const std::int32_t before = s.Undo().GetCount();
        s.doc->refuse = true;
        EXPECT_EQ(c.Bilateration1(6e6, 8e6, 0), BILATERATION_NOT_APPLICABLE);
        EXPECT_TRUE(Near(Vertex(s.end, 0), M(3, 4)));
        EXPECT_TRUE(Near(Vertex(s.end, 1), M(3, 10)));
        EXPECT_EQ(s.Undo().GetCount(), before);
        EXPECT_EQ(targetLog.Codes(), AROUND_THE_MOVE);
        EXPECT_EQ(otherLog.Codes(), (std::vector<std::int32_t>{NOTIFY_DIMENSION_CHANGED}));
        EXPECT_EQ(s.target->GetNotifier().GetSuspendCount(), 0);
        EXPECT_EQ(s.other->GetNotifier().GetSuspendCount(), 0);
    }
    {
        // The other dimension's end is on a feature of its own at E; that feature moves away
        // after the constrainer collected it.
        Scene s;
        auto* twin = new StraightFeature({M(3, 4), M(8, 8)});
        s.Held(twin);
        s.other->SetEndTarget(twin, 0);
        clsConstrainer c(s.target);
        ASSERT_EQ(c.ConstraintCount(), 1);
        clsFeaturePointRef away;
        away.Set(M(4, 4), twin->GetAreaID(), twin->GetID(), 0);
        twin->MovePointTo(away);
        ASSERT_TRUE(Near(s.other->GetEndRef().GetPoint(), M(4, 4)));
        const std::int32_t before = s.Undo().GetCount();
        EXPECT_EQ(c.Bilateration1(6e6, 8e6, 0), BILATERATION_NOT_APPLICABLE);
        EXPECT_EQ(s.Undo().GetCount(), before);
        EXPECT_TRUE(Near(Vertex(s.end, 0), M(3, 4)));
    }
    {
        // A target whose end is on no object.
        Scene s;
        auto* floating = s.Held(new clsDimension(0, Ref(s.start, 1), clsFeaturePointRef(M(10, 0), nullptr)));
        ASSERT_TRUE(floating->IsEndFloating());
        clsConstrainer c(floating);
        ASSERT_EQ(c.ConstraintCount(), 1);
        const std::int32_t before = s.Undo().GetCount();
        EXPECT_EQ(c.Bilateration1(6e6, 8e6, 0), BILATERATION_NOT_APPLICABLE);
        EXPECT_EQ(s.Undo().GetCount(), before);
        EXPECT_EQ(floating->GetNotifier().GetSuspendCount(), 0);
    }
}

// One redraw of everything involved before and after, the followers' own notices held back
// in between, then each dependent's change and the target's.
TEST(Constrainer, OneRedrawAroundTheMove) {
    Scene s;
    clsConstrainer c(s.target);
    Rectangle all, bounds;
    s.target->GetBounds(&all);
    s.other->GetBounds(&bounds);
    all.Union(bounds);
    NotificationLog targetLog(s.target);
    NotificationLog otherLog(s.other);
    RedrawLog redraws(s.target);
    ASSERT_EQ(c.Bilateration1(6e6, 8e6, 0), 2);
    EXPECT_EQ(targetLog.Codes(), AROUND_THE_MOVE);
    EXPECT_EQ(targetLog.heard.back().parameter, s.target);
    EXPECT_EQ(otherLog.Codes(), (std::vector<std::int32_t>{NOTIFY_DIMENSION_CHANGED}));
    EXPECT_EQ(otherLog.heard.back().parameter, s.other);
    ASSERT_EQ(redraws.rects.size(), 2u);
    ExpectSameRect(redraws.rects[0], all);
    // Afterwards the dimensions reach the moved end.
    EXPECT_TRUE(redraws.rects[1].Contains(M(3.6, 4.8)));
}

TEST(Constrainer, SolutionsOnABearing) {
    clsDPoint candidates[2] = {M(5, 0), M(-5, 0)};
    EXPECT_EQ(clsConstrainer::KeepSolutionsOnBearing(WrappedDeg(180), M(10, 0), candidates, 2), 2);
    EXPECT_EQ(clsConstrainer::KeepSolutionsOnBearing(WrappedDeg(0), M(0, 0), candidates, 2), 1);
    EXPECT_TRUE(Near(candidates[0], M(5, 0)));
    clsDPoint behind[2] = {M(-5, 0), M(5, 0)};
    // Only the second lies ahead: it moves to the front.
    EXPECT_EQ(clsConstrainer::KeepSolutionsOnBearing(WrappedDeg(0), M(0, 0), behind, 2), 1);
    EXPECT_TRUE(Near(behind[0], M(5, 0)));
    // Due west, a candidate a hair above the axis and one a hair below both lie on the
    // bearing, though their directions read pi and -pi.
    clsDPoint west[2] = {clsDPoint(-5e6, 1e-3), clsDPoint(-5e6, -1e-3)};
    EXPECT_EQ(clsConstrainer::KeepSolutionsOnBearing(WrappedDeg(180), M(0, 0), west, 2), 2);
    clsDPoint nearWest[2] = {clsDPoint(-5e6, -1e-3), clsDPoint(-5e6, 1e-3)};
    EXPECT_EQ(clsConstrainer::KeepSolutionsOnBearing(WrappedDeg(179.9999), M(0, 0), nearWest, 2), 2);
    EXPECT_EQ(clsConstrainer::KeepSolutionsOnBearing(WrappedDeg(0), M(0, 0), west, 0), 0);

    const double pi = std::acos(-1.0);
    EXPECT_DOUBLE_EQ(NormalizeRadiansSigned(pi), -pi);
    EXPECT_DOUBLE_EQ(NormalizeRadiansSigned(-pi), -pi);
    EXPECT_DOUBLE_EQ(NormalizeRadiansSigned(3 * pi / 2), -pi / 2);
    EXPECT_DOUBLE_EQ(NormalizeRadiansSigned(-5 * pi / 2), -pi / 2);
    EXPECT_DOUBLE_EQ(NormalizeRadiansSigned(0.25), 0.25);
}

}  // namespace
