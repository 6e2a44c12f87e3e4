// Dragging in the view, driven as a host drives it: a press on the hosted control reaches the
// view's DragAt from the control's MouseDown event, and the control forwards the pointer's
// moves and the release to the view. What a press drags, with its operation and undo step,
// how the release applies, commits or puts back the result, and the backdrop the drag keeps,
// over lines on a control where a pixel is a millimetre.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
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
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/com/ole.h"
#include "platform/com/site.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/win/keystate.h"
#include "platform/window/control.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace dragtest {
namespace {

using namespace viewtest;
namespace com = platform::com;
namespace gdi = platform::gdi;

constexpr com::DISPID MOUSE_DOWN = 1;       // the type library's identifier of MouseDown
constexpr std::int16_t LEFT_BUTTON = 1;
constexpr unsigned GESTURE_GAP = 500 + 10;  // past the select timeout, the double-click time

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

float Single(const com::VARIANT& v) { return v.vt & com::VT_BYREF ? *v.pfltVal : v.fltVal; }

// The line `focus` runs from (100, 50) to (180, 50), selected and the modification object;
// `other` stands apart, not selected. The host answers a left MouseDown with the view's
// DragAt at the press's pixel, its pen mode 0 so that a press that moves drags rather than
// inks. The document's source 0 has a data-source record, so that the view draws the lines;
// area READ_ONLY_AREA may not change.
class ViewDrag : public ocxtest::AdvisedMillimetreControl {
protected:
    void SetUp() override {
        sink.onEvent = [this](com::DISPID id, com::DISPPARAMS* params) {
            if (id != MOUSE_DOWN || ocxtest::Short(ocxtest::Arg(params, 0)) != LEFT_BUTTON) return;
            pressed = view->DragAt(PixelOf(Single(ocxtest::Arg(params, 2)), Single(ocxtest::Arg(params, 3))));
        };
        AdvisedMillimetreControl::SetUp();
        if (HasFatalFailure()) return;
        view->SetPenMode(0);
        world->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
        focus = AddLine({At(100, 50), At(180, 50)});
        other = AddLine({At(20, 20), At(60, 20)});
        doc->SelectFeature(focus);
        doc->SetModObject(focus);
        doc->AddHandler(&bracket, &EditBracket::Heard);
        Drain();
    }
    void TearDown() override {
        if (doc) doc->RemoveHandler(&bracket);
        AdvisedMillimetreControl::TearDown();
    }
    // The control's first View request takes the current document, so the document of the
    // test's own is made current as the control is made (it goes with the view).
    com::Ptr<clsViewControl> MakeControl() override {
        GetCoreApp()->SetDoc(MakeDocument());
        return AdvisedMillimetreControl::MakeControl();
    }
    clsCoreDoc* MakeDocument() {
        committing = new CommittingDoc;
        auto* drawn = new renderdraw::SourceDataset(0);
        auto* worldSet = static_cast<clsWorldDataset*>(committing->GetWorldDataSource());
        worldSet->AttachDataset(drawn);
        worldSet->SetSourceDataset(0, drawn);
        return committing;
    }

    // The client pixel of a point in the container's units, as the host works it out
    // through its site.
    clsDPoint PixelOf(float x, float y) {
        com::POINTF from{x, y};
        com::POINTL himetric{};
        container->site().TransformCoords(&himetric, &from,
                                          com::XFORMCOORDS_POSITION | com::XFORMCOORDS_CONTAINERTOHIMETRIC);
        return Pixel(std::lround(himetric.x * 96 / 2540.0), std::lround(himetric.y * 96 / 2540.0));
    }

    // The pointer on the control: a left press (its DragAt answer in `pressed`, -1 when the
    // host heard no press), moves with the button held, the release; then the time of the
    // tap timer passes, as between two gestures.
    void Press(int x, int y) {
        pressed = -1;
        win::injectedKeys().press(win::VK_LBUTTON);
        win::SendMessage(control->window(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(x, y));
    }
    void MoveTo(int x, int y) {
        win::SendMessage(control->window(), win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(x, y));
    }
    void Release(int x, int y) {
        win::injectedKeys().release(win::VK_LBUTTON);
        win::SendMessage(control->window(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(x, y));
        win::MessageLoop::advance(GESTURE_GAP);
        Drain();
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
    // What the pointer motion does to a selection drag, for moves finer than a pixel.
    void TranslateSelection(const clsDPoint& by) {
        for (clsDrawnObject* feature : doc->SelectedFeatures()) static_cast<clsFeature*>(feature)->TranslateBy(by);
    }

    CommittingDoc* committing = nullptr;
    std::int32_t pressed = -1;
    clsPolyline* focus = nullptr;
    clsPolyline* other = nullptr;
    EditBracket bracket;
};

// The pixels of the box (right and bottom excluded) that differ from white.
template <class PixelAt>
int Inked(PixelAt pixel, int left, int top, int right, int bottom) {
    int n = 0;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y) n += (pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}
int Inked(const QImage& image, int left, int top, int right, int bottom) {
    return Inked([&image](int x, int y) { return image.pixel(x, y); }, left, top, right, bottom);
}

}  // namespace

// A press and a release at the same pixel: the press decides the mode, the operation and
// the undo step, the release ends what the press began and commits nothing new. The corner
// handles are those of the real selection box round `focus` and `other`: the top-left one
// lies just outside the box's corner, at (17, 17), whatever its bitmap's size.
TEST_F(ViewDrag, ThePressPointDecidesModeOperationAndUndoStep) {
    clsPolyline* locked = AddLine({At(20, 80), At(60, 80)}, memworld::MemoryWorld::READ_ONLY_AREA);
    const clsDPoint pivot = At(17, 17);
    enum Selected { FOCUS, FOCUS_AND_OTHER, LOCKED };
    struct Case {
        const char* name;
        int x, y;  // the press
        Selected selected;
        std::int32_t selectionMode;
        std::int32_t mode, operation, undoLabel;  // undo label 0: no step recorded
    } cases[] = {
        {"empty map", 150, 90, FOCUS, 0, 4, 0, 0},
        {"a vertex inside the hit square", 103, 52, FOCUS, 0, 1, 0x192, 10102},
        {"the modification object away from its vertices", 140, 50, FOCUS, 0, 8, 0x193, 10215},
        {"scale handle", 17, 17, FOCUS_AND_OTHER, 0, 40, 0x195, 10207},
        {"rotate handle", 17, 17, FOCUS_AND_OTHER, 1, 24, 0x194, 10208},
        {"scale and rotate handle", 17, 17, FOCUS_AND_OTHER, 2, 72, 0x196, 10209},
        {"the transformation point, over a handle", 17, 17, FOCUS_AND_OTHER, 0, 128, 0x191, 0},
        {"a selection that may not move", 40, 80, LOCKED, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->SelectOnly(c.selected == LOCKED ? locked : focus, true);
        if (c.selected == FOCUS_AND_OTHER) doc->SelectFeature(other);
        doc->SetSelectionMode(c.selectionMode);
        if (c.mode == 128) view->SetTransformationPoint(&pivot);
        Drain();
        bracket = {};
        const std::int32_t transactions = Undo().GetCount();

        Press(c.x, c.y);
        EXPECT_EQ(pressed, c.mode) << "the host's DragAt";
        EXPECT_EQ(view->GetDragState().mode, c.mode);
        EXPECT_EQ(view->IsDragging(), c.mode != 0);
        EXPECT_EQ(OperationCode(), c.operation);
        EXPECT_EQ(Undo().GetCount(), transactions + (c.undoLabel != 0));
        if (c.undoLabel != 0) {
            EXPECT_EQ(Undo().GetCurrentCode(), c.undoLabel);
        }
        if (c.mode == 40) {
            EXPECT_TRUE(Near(view->GetDragState().pivot, At(100, 35))) << "the selection's centre";
        }
        if (c.mode == 1) {
            EXPECT_EQ(view->GetDragState().vertex, 0);
        }

        Release(c.x, c.y);
        EXPECT_FALSE(view->IsDragging());
        EXPECT_EQ(win::GetCapture(), 0u);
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

// A press on a corner handle scales, rotates or does both about the pivot as the pointer
// moves; the release commits one step, which undo takes back. The pivot is the shown
// transformation point, else the selection's centre.
TEST_F(ViewDrag, AHandleDragTransformsTheSelectionAboutItsPivotAsOneStep) {
    doc->SelectFeature(other);
    const clsDPoint point = At(60, 60);
    struct Case {
        const char* name;
        std::int32_t selectionMode;
        bool pointShown;
        std::int32_t mode, undoLabel;
        clsDPoint pivot;
    } cases[] = {
        {"scale about the centre", 0, false, 40, 10207, At(100, 35)},
        {"rotate about the centre", 1, false, 24, 10208, At(100, 35)},
        {"scale and rotate about the transformation point", 2, true, 72, 10209, point},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->SetSelectionMode(c.selectionMode);
        if (c.pointShown) view->SetTransformationPoint(&point);
        Drain();
        const std::vector<clsDPoint> focusBefore = PointsOf(focus), otherBefore = PointsOf(other);
        const std::int32_t transactions = Undo().GetCount();
        Press(17, 17);
        ASSERT_EQ(pressed, c.mode);
        EXPECT_TRUE(Near(view->GetDragState().pivot, c.pivot));
        MoveTo(12, 22);
        MoveTo(5, 30);
        const clsForwardTransform moved = view->GetDragState().transform;
        Release(5, 30);
        for (std::size_t i = 0; i < focusBefore.size(); ++i) {
            EXPECT_TRUE(NearPoint(PointsOf(focus)[i], moved.TransformPoint(focusBefore[i]), 500)) << i;
            EXPECT_TRUE(NearPoint(PointsOf(other)[i], moved.TransformPoint(otherBefore[i]), 500)) << i;
        }
        EXPECT_FALSE(Same(PointsOf(focus), focusBefore)) << "the handle moved it";
        EXPECT_EQ(Undo().GetCount(), transactions + 1);
        EXPECT_EQ(Undo().GetCurrentCode(), c.undoLabel);
        EXPECT_EQ(doc->GetOperationDepth(), 0);
        EXPECT_EQ(Undo().Undo(), 0);
        EXPECT_TRUE(Same(PointsOf(focus), focusBefore));
        EXPECT_TRUE(Same(PointsOf(other), otherBefore));
        if (c.pointShown) view->HideTransformationPoint();
    }
}

TEST_F(ViewDrag, TheTransformationPointSnapsToAVertexAtTheRelease) {
    const clsDPoint pivot = At(40, 60);
    view->SetTransformationPoint(&pivot);
    const std::int32_t transactions = Undo().GetCount();
    Press(40, 60);
    ASSERT_EQ(pressed, clsCoreView::DRAG_TRANSFORMATION_POINT);
    MoveTo(70, 55);
    MoveTo(103, 48);
    clsDPoint now;
    ASSERT_TRUE(doc->GetTransformationPoint(&now));
    EXPECT_TRUE(Near(now, At(103, 48))) << "it follows the pointer";
    Release(103, 48);
    ASSERT_TRUE(doc->GetTransformationPoint(&now));
    EXPECT_TRUE(Near(now, At(100, 50)));
    EXPECT_EQ(Undo().GetCount(), transactions) << "moving the point is no undo step";
}

TEST_F(ViewDrag, ASelectionDragIsCommittedAndUndoneAsOneStep) {
    const std::vector<clsDPoint> before = PointsOf(focus);
    const std::int32_t transactions = Undo().GetCount();
    Press(140, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_SELECTION);
    for (int step = 1; step <= 4; ++step) MoveTo(140 + 3 * step, 50 + 5 * step);
    Release(152, 70);
    EXPECT_TRUE(Same(PointsOf(focus), {At(112, 70), At(192, 70)})) << "moved with the pointer";
    EXPECT_EQ(Undo().GetCount(), transactions + 1);
    EXPECT_EQ(Undo().GetCurrentCode(), clsCoreView::UNDO_DRAG_SELECTION);

    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_TRUE(Same(PointsOf(focus), before));
}

// Messages move by whole pixels, whole millimetres here, which need no rounding: the part of
// the move finer than a pixel is made by hand between them.
TEST_F(ViewDrag, ASelectionDragIsRoundedToItsPrecisionAtTheRelease) {
    const std::vector<clsDPoint> before = PointsOf(focus);
    Press(140, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_SELECTION);
    MoveTo(142, 51);
    TranslateSelection(clsDPoint(400, 0));
    Release(142, 51);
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
        committing->failCommits = c.failCommits;
        Drain();
        bracket = {};
        const std::int32_t transactions = Undo().GetCount();
        Press(140, 40);
        ASSERT_EQ(pressed, clsCoreView::DRAG_SELECTION);
        MoveTo(140, 0);
        MoveTo(140, -40);  // 80 mm up, beyond the control's top edge with the capture
        EXPECT_TRUE(Same(PointsOf(line), {At(100, -40), At(180, -40)})) << "above the window, not below";
        Release(140, -40);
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
    Press(101, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_VERTEX);
    ASSERT_EQ(view->GetDragState().coDragged.size(), 2u);
    MoveTo(105, 55);
    MoveTo(110, 60);
    EXPECT_TRUE(Same(PointsOf(locked), {At(110, 60), At(100, 10)})) << "dragged along until the release";
    Release(110, 60);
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
    Drain();
    const std::int32_t transactions = Undo().GetCount();
    Press(40, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_VERTEX);
    MoveTo(45, 60);
    Release(45, 60);
    EXPECT_EQ(Undo().GetCount(), transactions) << "no empty step is left to undo";
    EXPECT_TRUE(Same(PointsOf(guarded), {At(40, 50), At(80, 50)}));
    EXPECT_TRUE(Same(PointsOf(follower), {At(40, 50), At(40, 90)}));
    EXPECT_EQ(bracket.flags, std::vector<std::int32_t>{1});
}

// At the release a line's vertex move needs only the vertex and its neighbours inside the
// writeable region, round the ring when the line is closed. The region is an L: a column at
// the left and a strip along the bottom; the line runs down the column and along the strip.
TEST_F(ViewDrag, AVertexMoveIsCheckedOverTheVertexAndItsNeighbours) {
    clsDPoint corners[6] = {At(0, 100), At(0, 0), At(40, 0), At(40, 60), At(100, 60), At(100, 100)};
    PointRun ring;
    ring.points = corners;
    ring.count = 6;
    world->Dataset(0).WriteableRegion().Empty();
    world->Dataset(0).WriteableRegion().UnionRing(ring);
    struct Case {
        const char* name;
        bool closed;
        std::int32_t flag;  // of notice 9
    } cases[] = {
        {"an open line", false, 0},
        {"a closed ring, whose last vertex is a neighbour across the notch", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsPolyline* line = AddLine({At(20, 30), At(20, 80), At(90, 80)});
        line->SetClosed(c.closed);
        doc->SelectOnly(line, true);
        doc->SetModObject(line);
        Drain();
        bracket = {};
        Press(20, 30);
        ASSERT_EQ(pressed, clsCoreView::DRAG_VERTEX);
        MoveTo(25, 35);
        Release(25, 35);
        EXPECT_TRUE(Same(PointsOf(line), {c.flag == 0 ? At(25, 35) : At(20, 30), At(20, 80), At(90, 80)}));
        EXPECT_EQ(bracket.flags, std::vector<std::int32_t>{c.flag});
    }
}

// The drag moves the line away and back again before the release: the window then shows
// exactly what it showed before the press.
TEST_F(ViewDrag, TheBackdropLeavesTheDraggedFeaturesOutAndTheWindowComesBackWhole) {
    const QImage before = Window(true);
    ASSERT_GT(Inked(before, 100, 45, 181, 56), 0) << "the selected line is drawn";
    ASSERT_GT(Inked(before, 20, 15, 61, 26), 0) << "and the other one";

    Press(140, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_SELECTION);
    ASSERT_NE(view->GetOffscreen(), 0);
    EXPECT_TRUE(view->GetDragFlag()) << "corner handles stay out of the picture meanwhile";
    {
        const std::unique_ptr<gdi::DeviceContext> memory = gdi::DeviceContext::memory();
        const gdi::Handle old = memory->SelectObject(view->GetOffscreen());
        const auto backdrop = [&memory](int x, int y) { return memory->GetPixel(x, y); };
        const int line = Inked(backdrop, 100, 45, 181, 56), rest = Inked(backdrop, 20, 15, 61, 26);
        memory->SelectObject(old);
        EXPECT_EQ(line, 0) << "the dragged line is not in the backdrop";
        EXPECT_GT(rest, 0) << "what stays is";
    }
    MoveTo(140, 70);
    MoveTo(130, 30);
    MoveTo(140, 50);
    Release(140, 50);
    EXPECT_TRUE(Same(PointsOf(focus), {At(100, 50), At(180, 50)}));
    EXPECT_EQ(view->GetOffscreen(), 0);
    EXPECT_FALSE(view->GetDragFlag());
    Drain();
    EXPECT_EQ(Window(), before);
}

TEST_F(ViewDrag, DuringADragTheSelectionAloneIsDrawnOverTheBackdrop) {
    Window(true);
    Press(140, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_SELECTION);
    MoveTo(140, 70);  // the step paints at once
    const QImage moving = win::Window::fromHandle(view->GetWindow())->clientImage().copy();
    EXPECT_GT(Inked(moving, 100, 65, 181, 76), 0) << "where it is dragged to";
    EXPECT_EQ(Inked(moving, 100, 45, 181, 56), 0) << "not where it was";
    EXPECT_GT(Inked(moving, 20, 15, 61, 26), 0) << "the backdrop stays";
    Release(140, 70);
}

TEST_F(ViewDrag, PendingFeaturesWaitForTheRelease) {
    Press(140, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_SELECTION);
    doc->AddPending(NewLine({At(10, 10), At(30, 10)}));
    Window(true);
    MoveTo(140, 55);
    EXPECT_EQ(doc->GetPendingCount(), 1) << "a paint during the drag leaves them";
    Release(140, 55);
    EXPECT_EQ(doc->GetPendingCount(), 0);
}

TEST_F(ViewDrag, ADragLeftOpenEndsBeforeTheNextPressOrTheDocumentsLeaving) {
    // A second view keeps the document when this one leaves it.
    auto second = std::make_unique<clsCoreView>();
    second->SetDocument(doc);
    Press(140, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_SELECTION);
    Press(150, 90);  // a press without a release between
    EXPECT_EQ(pressed, clsCoreView::DRAG_NOTHING);
    EXPECT_EQ(doc->GetOperationDepth(), 0);
    Release(150, 90);

    Press(140, 50);
    ASSERT_EQ(pressed, clsCoreView::DRAG_SELECTION);
    MoveTo(140, 45);
    view->SetDocument(nullptr);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(doc->GetOperationDepth(), 0);
    EXPECT_TRUE(Same(PointsOf(focus), {At(100, 45), At(180, 45)})) << "committed in its own document";
    EXPECT_EQ(bracket.codes, (std::vector<std::int32_t>{8, 9, 8, 9, 8, 9}));
    Release(140, 45);
    view->SetDocument(doc);
    second.reset();
}

}  // namespace dragtest
