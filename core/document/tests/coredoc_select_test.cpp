#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/ANNOT.h"
#include "core/objects/DIM.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/SYMBOL.h"

namespace {

class DocumentSelection : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        def = m_pDoc->MakeDefaultSelection();
    }
    void Tap(const clsDPoint& point) { ASSERT_EQ(m_pDoc->TapAt(point, clsDSize(M(1, 0).x, M(1, 0).x)), 0); }
    clsSelection* def = nullptr;
};

clsFeaturePointRef RefAt(clsDrawnObject* object, std::int32_t vertex) {
    clsDPoint point;
    object->GetPoint(vertex, &point);
    clsFeaturePointRef reference;
    reference.Set(point, object, vertex);
    return reference;
}

}  // namespace

// Mode and handles: a value already stored sends nothing, even out of range; a mode outside
// 0..2 is ignored; a change redraws the active selection's extent (0x20001, 0x2000B).
TEST_F(DocumentSelection, ModeAndHandlesTellOnlyChanges) {
    clsDrawnObject* a = HeldLine(0, 0);
    m_pDoc->SelectFeature(a);
    docLog.heard.clear();
    struct Case {
        std::int32_t mode;
        bool told;
    };
    for (const Case& c : {Case{0, false}, Case{3, false}, Case{-1, false}, Case{2, true}, Case{2, false},
                          Case{1, true}, Case{0, true}}) {
        docLog.heard.clear();
        m_pDoc->SetSelectionMode(c.mode);
        EXPECT_EQ(docLog.Of(NOTIFY_REDRAW).size(), c.told ? 1u : 0u) << c.mode;
        if (c.told) {
            EXPECT_TRUE(SameRegion(docLog.Of(NOTIFY_REDRAW)[0].region, RegionOf(a)));
        }
    }
    EXPECT_EQ(m_pDoc->GetSelectionMode(), 0);
    docLog.heard.clear();
    m_pDoc->SetSelectionHandlesVisible(true);
    EXPECT_TRUE(docLog.heard.empty());
    m_pDoc->SetSelectionHandlesVisible(false);
    ASSERT_EQ(docLog.Of(NOTIFY_SELECTION_HANDLES).size(), 1u);
    EXPECT_TRUE(SameRegion(docLog.Of(NOTIFY_SELECTION_HANDLES)[0].region, RegionOf(a)));
    EXPECT_FALSE(m_pDoc->GetSelectionHandlesVisible());
}

// Hiding the point redraws the old marker and keeps the point; showing it with a new
// rectangle moves it to the centre; a move while hidden only stores, and the origin is then
// the selection's centre.
TEST_F(DocumentSelection, TransformationPointAndOrigin) {
    const Rectangle first(M(0, 0).x, 0, M(10, 0).x, M(10, 0).x);
    m_pDoc->SetTransformationPoint(true, first);
    ASSERT_EQ(docLog.Of(NOTIFY_REDRAW).size(), 1u);
    EXPECT_TRUE(SameRegion(docLog.Of(NOTIFY_REDRAW)[0].region, Rectangle(M(5, 5), 1, 1)));
    docLog.heard.clear();
    m_pDoc->SetTransformationPoint(false, Rectangle());
    ASSERT_EQ(docLog.Of(NOTIFY_REDRAW).size(), 1u);  // the old marker
    EXPECT_TRUE(SameRegion(docLog.Of(NOTIFY_REDRAW)[0].region, Rectangle(M(5, 5), 1, 1)));
    clsDPoint kept;
    EXPECT_FALSE(m_pDoc->GetTransformationPoint(&kept));

    docLog.heard.clear();
    m_pDoc->MoveTransformationPoint(M(50, 50));
    EXPECT_TRUE(docLog.heard.empty());
    clsDrawnObject* line = HeldLine(100, 0);
    m_pDoc->SelectFeature(line);
    clsDPoint origin;
    m_pDoc->GetTransformationOrigin(&origin);
    EXPECT_EQ(origin, M(105, 0));  // the selection's centre, not the stored point

    m_pDoc->SetTransformationPoint(true, Rectangle(M(20, 20).x, M(20, 20).y, 2, 2));
    m_pDoc->GetTransformationOrigin(&origin);
    EXPECT_EQ(origin.x, M(20, 0).x + 1);
    docLog.heard.clear();
    m_pDoc->MoveTransformationPoint(M(30, 30));
    ASSERT_EQ(docLog.Of(NOTIFY_REDRAW).size(), 1u);
    EXPECT_EQ(docLog.Of(NOTIFY_REDRAW)[0].region.MaxX(), M(30, 0).x + 1);
    m_pDoc->GetTransformationOrigin(&origin);
    EXPECT_EQ(origin, M(30, 30));
}

// Without the point: a lone symbol turns about its first point, two symbols about the centre
// of their extent.
TEST_F(DocumentSelection, OriginOfSymbols) {
    clsDrawnObject* s1 = Held(new clsSymbol(0, M(10, 10)));
    clsDrawnObject* s2 = Held(new clsSymbol(0, M(30, 50)));
    m_pDoc->SelectFeature(s1);
    clsDPoint origin;
    m_pDoc->GetTransformationOrigin(&origin);
    EXPECT_EQ(origin, M(10, 10));
    m_pDoc->SelectFeature(s2);
    m_pDoc->GetTransformationOrigin(&origin);
    Rectangle extent;
    def->GetBounds(&extent);
    EXPECT_EQ(origin, extent.Centre());
}

// Taps select by the feature under each, newest first; a tap on nothing is skipped. Mode 1
// clears first; the oldest tap's feature ends as the focus. Mode 3 twice gives back the
// selection there was. Without taps -15 and nothing changes.
TEST_F(DocumentSelection, TapsSelectModes) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(0, 100);
    clsDrawnObject* c = HeldLine(0, 200);
    m_pDoc->SelectFeature(c);
    EXPECT_EQ(m_pDoc->TapsSelect(TAPS_SELECT_ONLY), CAPTURE_TOO_FEW);
    EXPECT_TRUE(def->Contains(c));

    Tap(M(5, 0));    // a, oldest
    Tap(M(5, 50));   // nothing
    Tap(M(5, 100));  // b, newest
    struct Case {
        std::int32_t mode;
        std::vector<clsDrawnObject*> before;
        std::vector<clsDrawnObject*> after;
        clsDrawnObject* focus;
    };
    const std::vector<Case> cases = {
        {TAPS_SELECT_ONLY, {c}, {a, b}, a},
        {TAPS_SELECT, {c}, {a, b, c}, a},
        {TAPS_DESELECT, {a, b, c}, {c}, nullptr},
        {TAPS_TOGGLE, {a, c}, {b, c}, b},
        {7, {a}, {a}, nullptr},
    };
    for (const Case& k : cases) {
        m_pDoc->ClearSelection();
        for (clsDrawnObject* o : k.before) m_pDoc->SelectFeature(o);
        EXPECT_EQ(m_pDoc->TapsSelect(k.mode), 0);
        EXPECT_EQ(def->GetCount(), static_cast<std::int32_t>(k.after.size())) << k.mode;
        for (clsDrawnObject* o : k.after) EXPECT_TRUE(def->Contains(o)) << k.mode;
        EXPECT_EQ(m_pDoc->GetModObject(), k.focus) << k.mode;
        EXPECT_TRUE(def->IsActive() || k.before.empty());
    }
    EXPECT_EQ(m_pDoc->TapCount(), 3);  // the taps stay

    m_pDoc->ClearSelection();
    m_pDoc->SelectFeature(a);
    m_pDoc->SelectFeature(c);
    m_pDoc->TapsSelect(TAPS_TOGGLE);
    m_pDoc->TapsSelect(TAPS_TOGGLE);
    EXPECT_EQ(def->GetCount(), 2);
    EXPECT_TRUE(def->Contains(a));
    EXPECT_TRUE(def->Contains(c));
}

// Drag companions: by list, the dimensions whose start or end names a listed feature; by
// feature, any reference of a dimension counts. The annotation chain of each comes along.
TEST_F(DocumentSelection, DragCompanionsByListAndByFeature) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(0, 100);
    clsDrawnObject* c = HeldLine(0, 200);
    clsDrawnObject* d = HeldLine(0, 300);
    auto* ends = Held(new clsDimension(0, RefAt(a, 0), RefAt(b, 1)));
    auto* middle = Held(new clsDimension(0, RefAt(c, 0), RefAt(d, 1)));
    middle->InsertRef(1, RefAt(a, 1));  // a only between the ends
    clsDrawnObject* label = a->Annotate("Mill Lane", nullptr, 5e6, 0, clsDPoint());
    ASSERT_NE(label, nullptr);

    clsFeatureList list;
    list.Add(b);
    m_pDoc->AddDragCompanionsOfList(&list, true);
    EXPECT_EQ(m_pDoc->GetDragCompanions().GetCount(), 1);
    EXPECT_TRUE(m_pDoc->GetDragCompanions().Contains(ends));

    list.Add(a);
    m_pDoc->AddDragCompanionsOfList(&list, true);
    EXPECT_EQ(m_pDoc->GetDragCompanions().GetCount(), 2);  // ends and the label, not middle
    EXPECT_TRUE(m_pDoc->GetDragCompanions().Contains(label));
    EXPECT_FALSE(m_pDoc->GetDragCompanions().Contains(middle));

    m_pDoc->AddDragCompanionsOfFeature(a, true);
    EXPECT_EQ(m_pDoc->GetDragCompanions().GetCount(), 3);
    EXPECT_TRUE(m_pDoc->GetDragCompanions().Contains(middle));
    EXPECT_TRUE(m_pDoc->GetDragCompanions().Contains(ends));
    EXPECT_TRUE(m_pDoc->GetDragCompanions().Contains(label));

    m_pDoc->SetDragCompanion(d, false);
    EXPECT_EQ(m_pDoc->GetDragCompanions().GetCount(), 4);
    m_pDoc->SetDragCompanion(nullptr, true);
    EXPECT_EQ(m_pDoc->GetDragCompanions().GetCount(), 0);
}

// A blink redraw of an empty selection tells nothing; of one with members, the selection
// and the phase.
TEST_F(DocumentSelection, RedrawSelectionPhase) {
    m_pDoc->RedrawSelectionPhase(def, 1);
    EXPECT_TRUE(docLog.Of(NOTIFY_SELECTION_PHASE).empty());
    def->Add(HeldLine(0, 0));
    m_pDoc->RedrawSelectionPhase(def, 1);
    ASSERT_EQ(docLog.Of(NOTIFY_SELECTION_PHASE).size(), 1u);
    EXPECT_EQ(docLog.Of(NOTIFY_SELECTION_PHASE)[0].phase.selection, def);
    EXPECT_EQ(docLog.Of(NOTIFY_SELECTION_PHASE)[0].phase.phase, 1);
}

// The selection notices reach the document's receivers; with no active selection the
// selection operations do nothing.
TEST_F(SelectionTest, WithoutActiveSelectionNothingHappens) {
    clsDrawnObject* a = HeldLine(0, 0);
    ASSERT_NE(m_pDoc->GetActiveSelection(), nullptr);  // the placeholder
    clsSelection* only = m_pDoc->NewSelection("Only");
    m_pDoc->SetActiveSelection(only);
    m_pDoc->SelectFeature(a);
    EXPECT_EQ(docLog.Of(NOTIFY_SELECTION_REGION).size(), 1u);
    EXPECT_EQ(docLog.Of(NOTIFY_SELECTION_COUNT).size(), 1u);
    EXPECT_EQ(m_pDoc->DestroySelection(only), 0);
    EXPECT_EQ(m_pDoc->GetActiveSelection(), nullptr);  // no "Default" yet
    EXPECT_EQ(a->GetEffects(), nullptr);
    m_pDoc->SelectFeature(a);
    m_pDoc->SelectOnly(a, true);
    m_pDoc->SetModObject(a);
    m_pDoc->ClearSelection();
    m_pDoc->DeselectFeature(a);
    m_pDoc->SetSelectionMode(1);
    ASSERT_EQ(m_pDoc->TapAt(M(5, 0), clsDSize(1e6, 1e6)), 0);
    EXPECT_EQ(m_pDoc->TapsSelect(TAPS_SELECT), 0);
    EXPECT_EQ(m_pDoc->GetModObject(), nullptr);
    clsDPoint origin;
    m_pDoc->GetTransformationOrigin(&origin);
    EXPECT_EQ(a->GetEffects(), nullptr);
}
