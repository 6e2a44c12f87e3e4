// Dragging in the view: what a press drags, with its operation and undo step, how the
// release applies, commits or puts back the result, and the backdrop the drag keeps, over
// lines on a window where a pixel is a millimetre.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/FLIST.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/view_document_testing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

namespace dragtest {
namespace {

using namespace viewtest;
namespace gdi = platform::gdi;

// A view whose corner handles answer the hit the test sets.
class HandledView : public clsCoreView {
public:
    std::int32_t handleHit = 0;

protected:
    std::int32_t GetSelectionHandleGeometry(clsDPoint* a, clsDPoint* b) const override {
        *a = At(0, 0);
        *b = At(0, 0);
        return 1;
    }
    std::int32_t HitTestSelectionHandles(const clsDPoint&) const override { return handleHit; }
};

// A document whose commits of edited features fail while the test says so.
class CommittingDoc : public clsCoreDoc {
public:
    bool failCommits = false;
    std::int32_t CommitFeatureChange(clsDrawnObject* feature, std::int32_t skipProtection) override {
        return failCommits ? -22 : clsCoreDoc::CommitFeatureChange(feature, skipProtection);
    }
};

// The document's notices 8 and 9 (with its flag) as they came.
struct EditBracket {
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> flags;
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<EditBracket*>(context);
        if (code != NOTIFY_EDIT_BEGINS && code != NOTIFY_EDIT_ENDS) return;
        self->codes.push_back(code);
        if (code == NOTIFY_EDIT_ENDS) self->flags.push_back(parameter ? *static_cast<std::int32_t*>(parameter) : -1);
    }
};

// The line `focus` runs from (100, 50) to (180, 50), selected and the modification object;
// `other` stands apart, not selected. The document's source 0 has a data-source record, so
// that the view draws the lines; area READ_ONLY_AREA may not change.
class ViewDrag : public ViewOverDocument<HandledView, CommittingDoc> {
protected:
    void PrepareDocument() override {
        auto* drawn = new RecordedDataset;
        auto* worldSet = static_cast<clsWorldDataset*>(doc->GetWorldDataSource());
        worldSet->AttachDataset(drawn);
        worldSet->SetSourceDataset(0, drawn);
    }
    void SetUp() override {
        ViewOverDocument::SetUp();
        world->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
        focus = AddLine({At(100, 50), At(180, 50)});
        other = AddLine({At(20, 20), At(60, 20)});
        doc->SelectFeature(focus);
        doc->SetModObject(focus);
        doc->AddHandler(&bracket, &EditBracket::Heard);
        Drain();
    }
    void TearDown() override {
        doc->RemoveHandler(&bracket);
        ViewOverDocument::TearDown();
    }

    clsPolyline* AddLine(const std::vector<clsDPoint>& points, std::int32_t area = UNASSIGNED_LONG) {
        clsPolyline* line = NewLine(points);
        const std::int32_t sets[] = {FLAGS_SET, VIEW_SET};
        line->GetPropertyRef()->SetSize(2, sets);
        for (const std::int32_t set : sets) {
            clsProperty* property = line->GetProperties(set, 3);
            property->SetVisible(true);
            property->SetHitable(true);
            property->SetLineThickness(-3);
        }
        if (area != UNASSIGNED_LONG) line->SetAreaID(area);
        EXPECT_EQ(AddToDoc(*doc, *world, line), 0);
        return line;
    }
    // What the pointer motion does to a vertex drag: every dragged vertex to the point.
    void MoveDraggedVertices(const clsDPoint& to) {
        const clsCoreView::clsDragState& state = view->GetDragState();
        MoveVertex(state.feature, state.vertex, to);
        for (const clsCoreView::clsDragVertex& linked : state.coDragged) MoveVertex(linked.feature, linked.vertex, to);
    }
    static void MoveVertex(clsDrawnObject* object, std::int32_t vertex, const clsDPoint& to) {
        clsFeaturePointRef ref;
        ref.Set(to, object->GetAreaID(), object->GetID(), vertex);
        static_cast<clsFeature*>(object)->MovePointTo(ref);
    }
    // What the pointer motion does to a selection drag.
    void TranslateSelection(const clsDPoint& by) {
        for (clsDrawnObject* feature : doc->SelectedFeatures()) static_cast<clsFeature*>(feature)->TranslateBy(by);
    }
    // The window as painting leaves it; repainted whole first with all.
    QImage Window(bool all = false) {
        if (all) view->InvalidateAll(true);
        win::UpdateWindow(view->GetWindow());
        return win::Window::fromHandle(view->GetWindow())->clientImage().copy();
    }
    std::int32_t OperationCode() const {
        std::int32_t outer = 0, inner = 0;
        doc->GetOperations(&outer, &inner);
        return outer;
    }
    clsUndoManager& Undo() { return doc->GetUndoManager(); }

    clsPolyline* focus = nullptr;
    clsPolyline* other = nullptr;
    EditBracket bracket;
};

// The pixels that differ from white.
int Inked(const QImage& image, int left, int top, int right, int bottom) {
    int n = 0;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

}  // namespace

TEST_F(ViewDrag, ThePressPointDecidesModeOperationAndUndoStep) {
    clsPolyline* locked = AddLine({At(20, 80), At(60, 80)}, memworld::MemoryWorld::READ_ONLY_AREA);
    const clsDPoint pivot = At(40, 60);
    struct Case {
        const char* name;
        clsDPoint press;
        std::int32_t handleHit, selectionMode;
        std::int32_t mode, operation, undoLabel;  // undo label 0: no step recorded
    } cases[] = {
        {"empty map", Pixel(150, 90), 0, 0, 4, 0, 0},
        {"a vertex inside the hit square", Pixel(103, 52), 0, 0, 1, 0x192, 10102},
        {"the modification object away from its vertices", Pixel(140, 50), 0, 0, 8, 0x193, 10215},
        {"scale handle", Pixel(150, 90), 1, 0, 40, 0x195, 10207},
        {"rotate handle", Pixel(150, 90), 1, 1, 24, 0x194, 10208},
        {"scale and rotate handle", Pixel(150, 90), 1, 2, 72, 0x196, 10209},
        {"the transformation point", Pixel(40, 60), 1, 0, 128, 0x191, 0},
        {"a selection that may not move", Pixel(40, 80), 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->SelectOnly(c.mode == 0 ? locked : focus, true);
        view->handleHit = c.handleHit;
        doc->SetSelectionMode(c.selectionMode);
        if (c.mode == 128) view->SetTransformationPoint(&pivot);
        bracket = {};
        const std::int32_t transactions = Undo().GetCount();

        EXPECT_EQ(view->DragAt(c.press), c.mode);
        EXPECT_EQ(view->GetDragState().mode, c.mode);
        EXPECT_EQ(view->IsDragging(), c.mode != 0);
        EXPECT_EQ(OperationCode(), c.operation);
        EXPECT_EQ(Undo().GetCount(), transactions + (c.undoLabel != 0));
        if (c.undoLabel != 0) {
            EXPECT_EQ(Undo().GetCurrentCode(), c.undoLabel);
        }
        if (c.mode == 40) {
            EXPECT_TRUE(Near(view->GetDragState().pivot, At(140, 50))) << "the selection's centre";
        }
        if (c.mode == 1) {
            EXPECT_EQ(view->GetDragState().vertex, 0);
        }

        view->EndDrag();
        EXPECT_FALSE(view->IsDragging());
        EXPECT_EQ(doc->GetOperationDepth(), 0) << "the release ends what the press began";
        EXPECT_EQ(Undo().GetCount(), transactions + (c.undoLabel != 0)) << "an unmoved drag commits nothing new";
        const std::vector<std::int32_t> told =
            c.mode == 0 ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{NOTIFY_EDIT_BEGINS, NOTIFY_EDIT_ENDS};
        EXPECT_EQ(bracket.codes, told);
        if (c.mode != 0) {
            EXPECT_EQ(bracket.flags, std::vector<std::int32_t>{0});
        }
        if (c.mode == 128) view->HideTransformationPoint();
    }
}

TEST_F(ViewDrag, TheTransformationPointSnapsToAVertexAtTheRelease) {
    const clsDPoint pivot = At(40, 60);
    view->SetTransformationPoint(&pivot);
    ASSERT_EQ(view->DragAt(Pixel(40, 60)), clsCoreView::DRAG_TRANSFORMATION_POINT);
    doc->MoveTransformationPoint(At(103, 48));  // as the pointer motion leaves it
    view->EndDrag();
    clsDPoint now;
    ASSERT_TRUE(doc->GetTransformationPoint(&now));
    EXPECT_TRUE(Near(now, At(100, 50)));
}

TEST_F(ViewDrag, ASelectionDragIsRoundedCommittedAndUndoneAsOneStep) {
    const std::vector<clsDPoint> before = PointsOf(focus);
    ASSERT_EQ(view->DragAt(Pixel(140, 50)), clsCoreView::DRAG_SELECTION);
    TranslateSelection(clsDPoint(2400, -1000));
    view->EndDrag();
    EXPECT_TRUE(Same(PointsOf(focus), {At(102, 51), At(182, 51)})) << "rounded to the line's millimetres";
    EXPECT_EQ(Undo().GetCurrentCode(), clsCoreView::UNDO_DRAG_SELECTION);

    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_TRUE(Same(PointsOf(focus), before));
}

TEST_F(ViewDrag, RefusalsAtTheReleasePutTheSelectionBack) {
    struct Case {
        const char* name;
        bool failCommits;
        std::int32_t flag;  // of notice 9
    } cases[] = {
        {"moved out of the writeable region", false, 1},
        {"a commit that fails", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line of its own each time: an undone change leaves its display properties to
        // be worked out again, which no host does here.
        clsPolyline* line = AddLine({At(100, 40), At(180, 40)});
        doc->SelectOnly(line, true);
        memworld::SetRectangleRegion(world->Dataset(0).WriteableRegion(),
                                     c.failCommits ? memworld::Plane() : Rectangle(0, 0, 200000, 100000));
        doc->failCommits = c.failCommits;
        bracket = {};
        const std::int32_t transactions = Undo().GetCount();
        ASSERT_EQ(view->DragAt(Pixel(140, 40)), clsCoreView::DRAG_SELECTION);
        TranslateSelection(clsDPoint(0, 80000));
        view->EndDrag();
        EXPECT_TRUE(Same(PointsOf(line), {At(100, 40), At(180, 40)}));
        EXPECT_EQ(Undo().GetCount(), transactions) << "no half change stays on the stack";
        EXPECT_EQ(bracket.flags, std::vector<std::int32_t>{c.flag});
        EXPECT_EQ(doc->GetOperationDepth(), 0);
    }
}

TEST_F(ViewDrag, AVertexDragMovesItsLinkedVerticesButPutsBackWhatMayNotMove) {
    CoincidentLinks links(doc);
    clsPolyline* follower = AddLine({At(100, 50), At(100, 90)});
    clsPolyline* locked = AddLine({At(100, 50), At(100, 10)}, memworld::MemoryWorld::READ_ONLY_AREA);
    ASSERT_EQ(view->DragAt(Pixel(101, 50)), clsCoreView::DRAG_VERTEX);
    ASSERT_EQ(view->GetDragState().coDragged.size(), 2u);
    MoveDraggedVertices(At(110, 60));
    view->EndDrag();
    EXPECT_TRUE(Same(PointsOf(focus), {At(110, 60), At(180, 50)}));
    EXPECT_TRUE(Same(PointsOf(follower), {At(110, 60), At(100, 90)}));
    EXPECT_TRUE(Same(PointsOf(locked), {At(100, 50), At(100, 10)})) << "put back";
    EXPECT_EQ(Undo().GetCurrentCode(), clsCoreView::UNDO_DRAG_VERTEX);

    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_TRUE(Same(PointsOf(focus), {At(100, 50), At(180, 50)}));
    EXPECT_TRUE(Same(PointsOf(follower), {At(100, 50), At(100, 90)}));
}

TEST_F(ViewDrag, ARefusedVertexMovePutsEveryDraggedVertexBack) {
    CoincidentLinks links(doc);
    clsPolyline* guarded = AddLine({At(40, 50), At(80, 50)}, memworld::MemoryWorld::READ_ONLY_AREA);
    clsPolyline* follower = AddLine({At(40, 50), At(40, 90)});
    doc->SelectOnly(guarded, true);
    ASSERT_EQ(view->DragAt(Pixel(40, 50)), clsCoreView::DRAG_VERTEX);
    MoveDraggedVertices(At(45, 60));
    view->EndDrag();
    EXPECT_TRUE(Same(PointsOf(guarded), {At(40, 50), At(80, 50)}));
    EXPECT_TRUE(Same(PointsOf(follower), {At(40, 50), At(40, 90)}));
    EXPECT_EQ(bracket.flags, std::vector<std::int32_t>{1});
}

TEST_F(ViewDrag, TheBackdropLeavesTheDraggedFeaturesOutAndTheWindowComesBackWhole) {
    const QImage before = Window(true);
    ASSERT_GT(Inked(before, 100, 45, 181, 56), 0) << "the selected line is drawn";
    ASSERT_GT(Inked(before, 20, 15, 61, 26), 0) << "and the other one";

    ASSERT_EQ(view->DragAt(Pixel(140, 50)), clsCoreView::DRAG_SELECTION);
    ASSERT_NE(view->GetOffscreen(), 0);
    EXPECT_TRUE(view->GetDragFlag()) << "corner handles stay out of the picture meanwhile";
    {
        const std::unique_ptr<gdi::DeviceContext> memory = gdi::DeviceContext::memory();
        const gdi::Handle old = memory->SelectObject(view->GetOffscreen());
        int line = 0, rest = 0;
        for (int x = 100; x <= 180; ++x)
            for (int y = 45; y <= 55; ++y) line += (memory->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        for (int x = 20; x <= 60; ++x)
            for (int y = 15; y <= 25; ++y) rest += (memory->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        memory->SelectObject(old);
        EXPECT_EQ(line, 0) << "the dragged line is not in the backdrop";
        EXPECT_GT(rest, 0) << "what stays is";
    }
    view->EndDrag();
    EXPECT_EQ(view->GetOffscreen(), 0);
    EXPECT_FALSE(view->GetDragFlag());
    Drain();
    EXPECT_EQ(Window(), before);
}

TEST_F(ViewDrag, DuringADragTheSelectionAloneIsDrawnOverTheBackdrop) {
    Window(true);
    ASSERT_EQ(view->DragAt(Pixel(140, 50)), clsCoreView::DRAG_SELECTION);
    TranslateSelection(clsDPoint(0, -20000));  // down to row 70
    view->SetSelectionOnly(true);
    view->InvalidateAll(false);
    const QImage moving = Window();
    view->SetSelectionOnly(false);
    EXPECT_GT(Inked(moving, 100, 65, 181, 76), 0) << "where it is dragged to";
    EXPECT_EQ(Inked(moving, 100, 45, 181, 56), 0) << "not where it was";
    EXPECT_GT(Inked(moving, 20, 15, 61, 26), 0) << "the backdrop stays";
    view->EndDrag();
}

TEST_F(ViewDrag, PendingFeaturesWaitForTheRelease) {
    ASSERT_EQ(view->DragAt(Pixel(140, 50)), clsCoreView::DRAG_SELECTION);
    doc->AddPending(NewLine({At(10, 10), At(30, 10)}));
    Window(true);
    EXPECT_EQ(doc->GetPendingCount(), 1) << "a paint during the drag leaves them";
    view->EndDrag();
    EXPECT_EQ(doc->GetPendingCount(), 0);
}

TEST_F(ViewDrag, ADragLeftOpenEndsBeforeTheNextPressOrTheDocumentsLeaving) {
    // A second view keeps the document when this one leaves it.
    auto second = std::make_unique<clsCoreView>();
    second->SetDocument(doc);
    ASSERT_EQ(view->DragAt(Pixel(140, 50)), clsCoreView::DRAG_SELECTION);
    EXPECT_EQ(view->DragAt(Pixel(150, 90)), clsCoreView::DRAG_NOTHING) << "a press without a release between";
    EXPECT_EQ(doc->GetOperationDepth(), 0);
    view->EndDrag();

    ASSERT_EQ(view->DragAt(Pixel(140, 50)), clsCoreView::DRAG_SELECTION);
    TranslateSelection(clsDPoint(0, 5000));
    view->SetDocument(nullptr);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(doc->GetOperationDepth(), 0);
    EXPECT_TRUE(Same(PointsOf(focus), {At(100, 45), At(180, 45)})) << "committed in its own document";
    EXPECT_EQ(bracket.codes, (std::vector<std::int32_t>{8, 9, 8, 9, 8, 9}));
    view->SetDocument(doc);
    second.reset();
}

}  // namespace dragtest
