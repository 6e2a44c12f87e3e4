#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/objects_testing.h"

namespace {

// Dimension copies among the newest transaction's records.
int DimensionCopies(const clsUndoManager& undo) {
    const clsUndoTransaction* newest = undo.GetNewest();
    int copies = 0;
    for (std::int32_t i = 0; newest && i < newest->GetCount(); ++i) {
        const auto* record = dynamic_cast<const clsFeatureChangeUndo*>(newest->GetAt(i));
        if (record && record->GetCopy() && record->GetCopy()->IsKindOf(CLASSID_DIMENSION)) ++copies;
    }
    return copies;
}

// Two held lines, a dimension from vertex 1 of the first to vertex 0 of the second.
class DimensionTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        const std::vector<clsDPoint> a{M(0, 0), M(10, 0), M(20, 0)};
        const std::vector<clsDPoint> b{M(40, 0), M(40, 10)};
        m_pA = Held(new clsPolyline(0, 3, a.data(), false));
        m_pB = Held(new clsPolyline(0, 2, b.data(), false));
        m_pDim = Held(new clsDimension(0, Ref(m_pA, 1), Ref(m_pB, 0)));
    }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }

    clsPolyline* m_pA = nullptr;
    clsPolyline* m_pB = nullptr;
    clsDimension* m_pDim = nullptr;
};

TEST_F(DimensionTest, MeasuresItsTargetsAndIsListedByTheDocument) {
    EXPECT_DOUBLE_EQ(m_pDim->GetMeasurement(), 30e6);
    EXPECT_TRUE(m_pDoc->GetDimensionList()->Contains(m_pDim));
    EXPECT_FALSE(m_pDoc->GetDimensionList()->Contains(m_pA));
    // Each reference holds its target once; the document holds it too.
    EXPECT_EQ(m_pA->GetRefCount(), 2);
    std::unique_ptr<clsFeatureList> targets(m_pDim->GetTargets());
    EXPECT_EQ(targets->GetCount(), 2);

    // A dimension whose key changes is filed again under the new one.
    clsDimension* other = Held(new clsDimension(0, Ref(m_pA, 0), Ref(m_pB, 1)));
    clsDrawnObject* slot = m_pDim;
    ASSERT_EQ(clsDrawnObject::ChangeID(&slot, nullptr, m_pDim->GetAreaID(), other->GetID() + 10), 0);
    EXPECT_TRUE(m_pDoc->GetDimensionList()->ContainsKey(m_pDim->GetKey()));
    EXPECT_TRUE(m_pDoc->GetDimensionList()->ContainsKey(other->GetKey()));
    EXPECT_EQ(m_pDoc->GetDimensionList()->GetCount(), 2);
}

TEST_F(DimensionTest, FollowsVertexEditsOfItsTargets) {
    NotificationLog log(m_pDim);
    m_pA->SetPoint(1, M(5, 0));
    EXPECT_EQ(Vertex(m_pDim, 0), M(5, 0));
    EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_DIMENSION_CHANGED}));

    // Points inserted before the vertex: the same vertex is measured at its new index.
    const clsDPoint extra = M(2, 0);
    m_pA->InsertPoints(0, &extra, 1, 1);
    EXPECT_EQ(m_pDim->GetStartRef().GetVertexIndex(), 2);
    EXPECT_EQ(Vertex(m_pDim, 0), M(5, 0));

    // A translated target carries the reference with it.
    m_pB->TranslateBy(M(1, 1));
    EXPECT_EQ(Vertex(m_pDim, 1), M(41, 1));
    EXPECT_FALSE(m_pDim->IsMarkedDeleted());
}

TEST_F(DimensionTest, LosingTheReferencedVertexMarksItDeleted) {
    // A removed vertex rebinds its reference to the nearest vertex left (point references
    // follow removals so): the dimension measures to it.
    m_pA->RemovePoints(1, 1);
    EXPECT_FALSE(m_pDim->IsMarkedDeleted());
    EXPECT_EQ(m_pDim->GetStartRef().GetVertexIndex(), 0);
    EXPECT_EQ(Vertex(m_pDim, 0), M(0, 0));

    // With no vertex left the reference cannot follow.
    NotificationLog log(m_pDim);
    m_pB->RemovePoints(0, 1);
    EXPECT_TRUE(m_pDim->IsMarkedDeleted());
    EXPECT_TRUE(m_pDoc->IsPending(m_pDim));
    EXPECT_TRUE(m_pDim->IsEndFloating());
    EXPECT_EQ(m_pDim->GetEndRef().GetPoint(), M(40, 0));
    EXPECT_EQ(log.Codes().back(), NOTIFY_DIMENSION_DELETED);
    // The dimension let go of the target: only the document holds it.
    EXPECT_EQ(m_pB->GetRefCount(), 1);
}

TEST_F(DimensionTest, ARemovedTargetLeavesAFloatingReference) {
    m_pB->NotifyRemoved();
    EXPECT_TRUE(m_pDim->IsMarkedDeleted());
    EXPECT_TRUE(m_pDim->IsEndFloating());
    EXPECT_EQ(m_pDim->GetEndRef().GetPoint(), M(40, 0));
    EXPECT_EQ(m_pB->GetRefCount(), 1);
    // A marked dimension records no more undo state.
    Undo().Begin(UNDO_FEATURE_CHANGE);
    m_pA->SetPoint(1, M(6, 0));
    Undo().End();
    EXPECT_EQ(DimensionCopies(Undo()), 0);
}

TEST_F(DimensionTest, AReplacedTargetIsTheRecordsOldObject) {
    clsPolyline* stranger = Held(new clsPolyline(0, 2, std::vector<clsDPoint>{M(0, 50), M(9, 50)}.data(), false));
    // Sent by a target about an object the dimension does not measure: nothing happens.
    clsObjectReplacement other{stranger, m_pA};
    m_pB->Notify(NOTIFY_WRAPPER_REATTACH, &other);
    EXPECT_FALSE(m_pDim->IsMarkedDeleted());
    EXPECT_FALSE(m_pDim->IsEndFloating());

    clsObjectReplacement replaced{m_pB, stranger};
    m_pB->Notify(NOTIFY_WRAPPER_REATTACH, &replaced);
    EXPECT_TRUE(m_pDim->IsMarkedDeleted());
    EXPECT_TRUE(m_pDim->IsEndFloating());
    EXPECT_FALSE(m_pDim->IsStartFloating());
    EXPECT_EQ(m_pB->GetRefCount(), 1);
}

TEST_F(DimensionTest, OneUndoCopyPerTransactionWhateverChanges) {
    Undo().Begin(UNDO_FEATURE_CHANGE);
    m_pA->SetPoint(1, M(5, 0));
    m_pB->SetPoint(0, M(45, 0));
    m_pA->SetPoint(1, M(6, 0));
    Undo().End();
    EXPECT_EQ(DimensionCopies(Undo()), 1);

    // Undoing puts the dimension back as it was before the transaction.
    Undo().Undo();
    EXPECT_EQ(Vertex(m_pDim, 0), M(10, 0));
    EXPECT_EQ(Vertex(m_pDim, 1), M(40, 0));
    // The copy written back follows the targets again; the record's copy did not.
    EXPECT_EQ(m_pA->GetRefCount(), 2);
    m_pA->SetPoint(1, M(7, 0));
    EXPECT_EQ(Vertex(m_pDim, 0), M(7, 0));
}

TEST_F(DimensionTest, SplitsAndMergesAlwaysAddACopy) {
    const std::vector<clsDPoint> c{M(20, 0), M(30, 0)};
    clsPolyline* other = Held(new clsPolyline(0, 2, c.data(), false));
    Undo().Begin(UNDO_FEATURE_CHANGE);
    m_pA->SetPoint(0, M(0, 1));  // not a referenced vertex: a copy all the same
    clsFeatureHandOverRecord record{};
    record.object = m_pA;
    record.first = 2;
    record.count = 1;
    record.second = other;
    m_pA->Notify(NOTIFY_POINTS_HANDED_OVER, &record);
    m_pA->Notify(NOTIFY_POINTS_TAKEN_OVER, &record);
    Undo().End();
    EXPECT_EQ(DimensionCopies(Undo()), 3);
}

TEST_F(DimensionTest, SetEffectFallsBack) {
    clsSymbol* symbol = Held(new clsSymbol(0, M(50, 5)));
    struct Case {
        clsDrawnObject* end;
        std::int32_t endVertex;
        std::int32_t asked;
        std::int32_t stored;
        std::int32_t result;
    };
    const Case cases[] = {
        {m_pB, 0, DIM_EFFECT_MOVE_NODE, DIM_EFFECT_MOVE_NODE, 0},
        {m_pB, 0, DIM_EFFECT_ROTATE_FEATURE, DIM_EFFECT_ROTATE_FEATURE, 0},
        // Start and end on one feature: the feature cannot move under its own dimension.
        {m_pA, 2, DIM_EFFECT_MOVE_FEATURE, DIM_EFFECT_MOVE_NODE, -1},
        {m_pA, 2, DIM_EFFECT_ROTATE_FEATURE, DIM_EFFECT_MOVE_NODE, -1},
        // A one-point end has no node to move on its own.
        {symbol, 0, DIM_EFFECT_MOVE_NODE, DIM_EFFECT_MOVE_FEATURE, -1},
        {symbol, 0, 7, 7, 0},
    };
    for (const Case& c : cases) {
        m_pDim->SetEnds(Ref(m_pA, 1), Ref(c.end, c.endVertex));
        EXPECT_EQ(m_pDim->SetEffect(c.asked), c.result) << c.asked;
        EXPECT_EQ(m_pDim->GetEffect(), c.stored) << c.asked;
    }
}

TEST_F(DimensionTest, SetLengthMovesTheEndNode) {
    m_pDim->SetLength(3e9);
    EXPECT_DOUBLE_EQ(m_pDim->GetMeasurement(), 30e6);
    EXPECT_EQ(Undo().GetCount(), 0);

    m_pDim->SetLength(20e6);
    EXPECT_EQ(Vertex(m_pB, 0), M(30, 0));
    EXPECT_EQ(Vertex(m_pB, 1), M(40, 10));
    EXPECT_EQ(Vertex(m_pDim, 1), M(30, 0));
    ASSERT_GE(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_MOVE_NODE);

    Undo().Undo();
    EXPECT_EQ(Vertex(m_pB, 0), M(40, 0));
    EXPECT_EQ(Vertex(m_pDim, 1), M(40, 0));
}

TEST_F(DimensionTest, SetLengthMovesTheEndFeature) {
    ASSERT_EQ(m_pDim->SetEffect(DIM_EFFECT_MOVE_FEATURE), 0);
    m_pDim->SetLength(25e6);
    EXPECT_EQ(Vertex(m_pB, 0), M(35, 0));
    EXPECT_EQ(Vertex(m_pB, 1), M(35, 10));
    EXPECT_DOUBLE_EQ(m_pDim->GetMeasurement(), 25e6);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_MOVE_FEATURE);
}

TEST_F(DimensionTest, SetLengthRotatesTheEndFeature) {
    ASSERT_EQ(m_pDim->SetEffect(DIM_EFFECT_ROTATE_FEATURE), 0);
    // About (40, 10), B's other end: the end swings on a circle of radius 10 m.
    const clsDPoint pivot = M(40, 10);
    m_pDoc->SetTransformationPoint(&pivot);
    m_pDim->SetLength(35e6);
    EXPECT_NEAR(m_pDim->GetMeasurement(), 35e6, 2e3);
    EXPECT_NEAR(Vertex(m_pB, 1).Distance(pivot), 0.0, 2e3);
    EXPECT_NEAR(Vertex(m_pB, 0).Distance(pivot), 10e6, 2e3);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_ROTATE_FEATURE);

    // Out of reach of the circle (|cosine| above 1): nothing changes, no transaction.
    const std::int32_t transactions = Undo().GetCount();
    const clsDPoint before = Vertex(m_pB, 0);
    m_pDim->SetLength(80e6);
    EXPECT_EQ(Vertex(m_pB, 0), before);
    EXPECT_EQ(Undo().GetCount(), transactions);
}

TEST_F(DimensionTest, RotationAboutTheFixedEnd) {
    ASSERT_EQ(m_pDim->SetEffect(DIM_EFFECT_ROTATE_FEATURE), 0);
    const clsDPoint pivot = M(10, 0);  // the dimension's start
    m_pDoc->SetTransformationPoint(&pivot);
    // A new length becomes a translation.
    m_pDim->SetLength(20e6);
    EXPECT_EQ(Vertex(m_pB, 0), M(30, 0));
    EXPECT_EQ(Vertex(m_pB, 1), M(30, 10));
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_MOVE_FEATURE);
    // A new direction turns the end feature about that point.
    m_pDim->SetBearing(BINARY_ANGLE_NORTH);
    EXPECT_NEAR(Vertex(m_pB, 0).x, 10e6, 2e3);
    EXPECT_NEAR(Vertex(m_pB, 0).y, 20e6, 2e3);
    EXPECT_NEAR(Vertex(m_pB, 1).x, 0.0, 2e3);
    EXPECT_NEAR(Vertex(m_pB, 1).y, 20e6, 2e3);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_ROTATE_FEATURE);
}

TEST_F(DimensionTest, ReverseSwapsTheEndsAndClearsThePlusState) {
    clsDimensionPlusRecord plus;
    plus.count = 2;
    plus.total = 5e6;
    m_pDim->SetPlusRecord(plus);
    m_pDim->GetGrid().SetLimit(-100e6, 100e6, -100e6, 100e6);
    m_pDim->GetGrid().SetExtent(-5e6, -5e6, 5e6, 35e6);
    m_pDim->GetGrid().SetPerpendiculars(10e6, 0.0);
    m_pDim->GetGrid().SetParallels(2e6, 0.0);
    ASSERT_TRUE(m_pDim->HasGrid());
    m_pDim->Reverse();
    EXPECT_EQ(Vertex(m_pDim, 0), M(40, 0));
    EXPECT_EQ(m_pDim->GetStartRef().GetKey(), m_pB->GetKey());
    EXPECT_EQ(m_pDim->GetPlusCount(), 0);
    EXPECT_EQ(m_pDim->GetPlusTotalMeasurement(), 0.0);
    // The grid turned round with it: chainage 10 m from the old start is 20 m from the new.
    clsGridLineEntry entry{};
    ASSERT_EQ(m_pDim->GetGrid().GetPerpendiculars()->GetCount(), 1);
    m_pDim->GetGrid().GetPerpendiculars()->GetAt(0, &entry);
    EXPECT_DOUBLE_EQ(entry.position, 20e6);
    // Still following: the new start is B's vertex.
    m_pB->SetPoint(0, M(41, 0));
    EXPECT_EQ(Vertex(m_pDim, 0), M(41, 0));
}

TEST_F(DimensionTest, DefaultGridExtentInTheBounds) {
    Rectangle bounds;
    m_pDim->GetBounds(&bounds);
    ExpectBounds(bounds, 10e6, 0.0, 30e6, 0.0);
    EXPECT_DOUBLE_EQ(m_pDim->GetGrid().GetExtentAlongMin(), -10e6);
    EXPECT_DOUBLE_EQ(m_pDim->GetGrid().GetExtentAlongMax(), 40e6);
    EXPECT_DOUBLE_EQ(m_pDim->GetGrid().GetExtentAcrossA(), 15e6);
    EXPECT_DOUBLE_EQ(m_pDim->GetGrid().GetExtentAcrossB(), -15e6);
    EXPECT_EQ(m_pDim->GetGrid().GetLineCount(), 1);

    m_pDim->SetGridExtentVisible(1);
    m_pDim->GetBounds(&bounds);
    ExpectBounds(bounds, 0.0, -15e6, 50e6, 30e6);
    clsDPoint position;
    m_pDim->GetPosition(&position);
    EXPECT_EQ(position, M(0, -15));
}

TEST_F(DimensionTest, SetEndTargetIsOneUndoStep) {
    EXPECT_EQ(m_pDim->SetEndTarget(m_pB, 5), -1);
    EXPECT_EQ(Vertex(m_pDim, 1), M(40, 0));
    ASSERT_EQ(m_pDim->SetEndTarget(m_pB, 1), 0);
    EXPECT_EQ(Vertex(m_pDim, 1), M(40, 10));
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_SET_DIMENSION_TARGET);
    Undo().Undo();
    EXPECT_EQ(Vertex(m_pDim, 1), M(40, 0));
    EXPECT_EQ(m_pDim->GetEndRef().GetVertexIndex(), 0);
}

TEST_F(DimensionTest, CrossingWithAProbe) {
    clsSegmentProbe probe;
    probe.start = M(20, -5);
    probe.end = M(20, 5);
    probe.rect = Rectangle(M(-100, -100), 200e6, 200e6);
    ASSERT_EQ(m_pDim->FindCrossing(&probe), 0);
    EXPECT_EQ(probe.point, M(20, 0));
    EXPECT_EQ(probe.angle, BINARY_ANGLE_NORTH);
    probe.end = M(20, -1);
    EXPECT_EQ(m_pDim->FindCrossing(&probe), -3);
    probe.infinite = 1;
    EXPECT_EQ(m_pDim->FindCrossing(&probe), 0);
}

TEST_F(DimensionTest, ACloneListensUntilItStopsFollowing) {
    std::unique_ptr<clsDimension> copy(static_cast<clsDimension*>(m_pDim->Clone(nullptr)));
    EXPECT_EQ(m_pA->GetRefCount(), 3);
    copy->StopFollowing();
    EXPECT_EQ(m_pA->GetRefCount(), 2);
    m_pA->SetPoint(1, M(3, 0));
    EXPECT_EQ(Vertex(copy.get(), 0), M(10, 0));
    EXPECT_EQ(copy->GetStartRef().GetKey(), m_pA->GetKey());
}

TEST_F(DimensionTest, AnUndoRecordsCopyDoesNotFollow) {
    // However the record is made, the copy it keeps holds no target.
    {
        clsFeatureChangeUndo record(m_pDoc, m_pDim, 1);
        EXPECT_EQ(m_pA->GetRefCount(), 2);
        m_pA->SetPoint(1, M(3, 0));
        EXPECT_EQ(Vertex(m_pDim, 0), M(3, 0));
    }
    EXPECT_EQ(m_pA->GetRefCount(), 2);
}

TEST(Dimension, DefaultHasTwoFloatingReferences) {
    clsDimension dimension;
    EXPECT_EQ(dimension.GetRefCount(), 2);
    EXPECT_TRUE(dimension.IsStartFloating());
    EXPECT_TRUE(dimension.IsEndFloating());
    EXPECT_TRUE(dimension.IsValid());
    EXPECT_EQ(dimension.GetGroundMeasurement(), -1.0);
    dimension.SetGroundMeasurement(0.0);
    EXPECT_EQ(dimension.GetGroundMeasurement(), -1.0);
    dimension.SetGroundMeasurement(5.0);
    EXPECT_EQ(dimension.GetGroundMeasurement(), 5.0);
    dimension.SetGroundMeasurement(-1.0);
    EXPECT_EQ(dimension.GetGroundMeasurement(), -1.0);
}

}  // namespace
