// The view's window handlers through the map control's forwarded messages: scroll gestures
// with their one undo and their final notice, thumb tracking with and without full-window
// dragging, the snap marker hidden by presses, the release of a drag, and the drag steps of
// each mode, on a 200 x 100 control where a pixel is a millimetre.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/registry/registry.h"
#include "platform/win/display.h"
#include "platform/win/keystate.h"
#include "platform/window/control.h"
#include "platform/window/host.h"
#include "platform/window/widget.h"

namespace viewwindow {
namespace {

namespace com = platform::com;
namespace win = platform::win;
using viewtest::At;

constexpr double MM = 1000;
// The document's extent: 1000 mm across, 600 mm up from the origin.
const Rectangle EXTENT(0, 0, 1000 * MM, 600 * MM);

// The desktop's full-window dragging for a scope (the answer is read once a process).
class FullWindowDrag {
public:
    explicit FullWindowDrag(bool on) { Set(on); }
    ~FullWindowDrag() { Set(false); }

private:
    static void Set(bool on) {
        namespace reg = platform::registry;
        reg::HKEY key = nullptr;
        reg::RegCreateKeyEx(reg::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, 0xF003F, nullptr, &key,
                            nullptr);
        if (on) reg::RegSetValueEx(key, "DragFullWindows", 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>("1"), 2);
        else reg::RegDeleteValue(key, "DragFullWindows");
        reg::RegCloseKey(key);
        ResetDragFullWindows();
    }
};

// The common control, its document of the extent above; the view's extent notices are
// recorded.
class ViewWindow : public ocxtest::MillimetreControl {
protected:
    void SetUp() override {
        MillimetreControl::SetUp();
        if (HasFatalFailure()) return;
        world->MakeArea(SYSTEM_AREA_ID)->SetSheetBounds(EXTENT);
        view->AddHandler(this, &Heard);
    }
    void TearDown() override {
        if (view) view->RemoveHandler(this);
        MillimetreControl::TearDown();
    }
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_VIEW_EXTENT_CHANGED)
            static_cast<ViewWindow*>(context)->notices.push_back(*static_cast<clsViewExtentChange*>(parameter));
    }

    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        return win::SendMessage(control->window(), message, wParam, lParam);
    }
    void Scroll(bool vertical, int code, int position = 0) {
        Send(vertical ? win::WM_VSCROLL : win::WM_HSCROLL,
             static_cast<std::uintptr_t>((code & 0xFFFF) | (position & 0xFFFF) << 16));
    }
    void Move(int x, int y) { Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(x, y)); }
    std::string FinalFlags() const {
        std::string flags;
        for (const clsViewExtentChange& n : notices) flags += n.final ? '1' : '0';
        return flags;
    }
    std::int32_t Undos() { return view->GetUndoManager().GetCount(); }
    std::int32_t NewestUndo() {
        const clsUndoTransaction* t = view->GetUndoManager().GetNewest();
        return t ? t->GetLabel() : 0;
    }
    QImage Pixels() const { return win::Window::fromHandle(control->window())->clientImage().copy(); }

    std::vector<clsViewExtentChange> notices;
};

void ExpectAt(const clsDPoint& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
}
void ExpectAt(const clsDPoint& p, const clsDPoint& at) { ExpectAt(p, at.x, at.y); }

}  // namespace

// Each click on an arrow or the page area, ended by SB_ENDSCROLL as every gesture is, moves
// the centre by its step, sends non-final notices and then one final one, and leaves one
// view-state undo that puts the centre back.
TEST_F(ViewWindow, AScrollClickMovesByItsStepAndIsOneUndo) {
    struct Case {
        const char* name;
        bool vertical;
        int code;
        double dx, dy;  // mm
    };
    const Case cases[] = {
        {"arrow left: a fifth of the width", false, win::SB_LINELEFT, -40, 0},
        {"arrow right", false, win::SB_LINERIGHT, 40, 0},
        {"page left: four fifths of the width", false, win::SB_PAGELEFT, -160, 0},
        {"page right", false, win::SB_PAGERIGHT, 160, 0},
        {"arrow up: a fifth of the height", true, win::SB_LINEUP, 0, 20},
        {"arrow down", true, win::SB_LINEDOWN, 0, -20},
        {"page up: a whole height", true, win::SB_PAGEUP, 0, 100},
        {"page down", true, win::SB_PAGEDOWN, 0, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clsDPoint before = view->GetCentre();
        const std::int32_t undos = Undos();
        notices.clear();
        Scroll(c.vertical, c.code);
        Scroll(c.vertical, win::SB_ENDSCROLL);
        ExpectAt(view->GetCentre(), before.x + c.dx * MM, before.y + c.dy * MM);
        EXPECT_EQ(FinalFlags(), "01") << "moved during the gesture, final at its end";
        ASSERT_EQ(notices.size(), 2u);
        // The final notice tells the whole gesture's move.
        EXPECT_NEAR(notices[1].newExtent.MinX() - notices[1].oldExtent.MinX(), c.dx * MM, 1e-6);
        EXPECT_NEAR(notices[1].newExtent.MinY() - notices[1].oldExtent.MinY(), c.dy * MM, 1e-6);
        EXPECT_EQ(Undos(), undos + 1);
        EXPECT_EQ(NewestUndo(), UNDO_PAN);
        EXPECT_FALSE(view->IsAnchorActive());
        view->GetUndoManager().Undo();
        ExpectAt(view->GetCentre(), before.x, before.y);
    }
    // The codes to the ends of the bar do nothing and record nothing.
    const clsDPoint before = view->GetCentre();
    const std::int32_t undos = Undos();
    for (const int code : {win::SB_LEFT, win::SB_RIGHT}) {
        Scroll(false, code);
        Scroll(false, win::SB_ENDSCROLL);
    }
    ExpectAt(view->GetCentre(), before.x, before.y);
    EXPECT_EQ(Undos(), undos);
}

// The thumb's ends are the extent's edges (the vertical thumb's 0 its top); steps go on past
// the extent.
TEST_F(ViewWindow, ThumbEndsAreTheExtentsEdgesAndStepsGoPastThem) {
    struct Case {
        bool vertical;
        int position;
        double x, y;  // the centre's ordinate the thumb sets, mm
    };
    const Case cases[] = {
        {false, 0, 0, -1},
        {false, 32767, 1000, -1},
        {true, 0, -1, 600},
        {true, 32767, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vertical " : "horizontal ") + std::to_string(c.position));
        const clsDPoint before = view->GetCentre();
        Scroll(c.vertical, win::SB_THUMBPOSITION, c.position);
        Scroll(c.vertical, win::SB_ENDSCROLL);
        const clsDPoint now = view->GetCentre();
        if (c.vertical) ExpectAt(now, before.x, c.y * MM);
        else ExpectAt(now, c.x * MM, before.y);
    }
    // At the bottom edge now: a page down goes a whole height below the extent.
    Scroll(true, win::SB_PAGEDOWN);
    Scroll(true, win::SB_ENDSCROLL);
    EXPECT_NEAR(view->GetCentre().y, -100 * MM, 1e-6);
}

// With full-window dragging the view follows the tracked thumb and the release sends the
// final notice; without it the view stands still until the release moves it, and the end
// of the gesture sends the final notice. Either way one undo takes the gesture back.
TEST_F(ViewWindow, ThumbTrackingFollowsOnlyWithFullWindowDrag) {
    struct Case {
        bool fullWindow;
        bool movedWhileTracking;
        const char* flags;
    };
    const Case cases[] = {{true, true, "001"}, {false, false, "01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullWindow ? "full-window drag" : "outline drag");
        FullWindowDrag desktop(c.fullWindow);
        const clsDPoint before = view->GetCentre();
        const std::int32_t undos = Undos();
        notices.clear();
        Scroll(false, win::SB_THUMBTRACK, 0);
        Scroll(false, win::SB_THUMBTRACK, 32767);
        EXPECT_EQ(view->GetCentre().x != before.x, c.movedWhileTracking);
        Scroll(false, win::SB_THUMBPOSITION, 32767);
        Scroll(false, win::SB_ENDSCROLL);
        EXPECT_NEAR(view->GetCentre().x, 1000 * MM, 1e-6);
        EXPECT_EQ(FinalFlags(), c.flags);
        ASSERT_FALSE(notices.empty());
        EXPECT_NEAR(notices.back().oldExtent.Centre().x, before.x, 1e-6) << "the final notice spans the gesture";
        EXPECT_EQ(Undos(), undos + 1);
        view->GetUndoManager().Undo();
        ExpectAt(view->GetCentre(), before.x, before.y);
        view->ResetAnchor();
    }
}

// Presses that paint or click hide the XOR snap marker first, the window's pixels restored;
// the middle button does not.
TEST_F(ViewWindow, PressesHideTheSnapMarkerButTheMiddleButton) {
    struct Case {
        std::uint32_t down, up;
        bool hides;
    };
    const Case cases[] = {
        {win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, true},
        {win::WM_LBUTTONDOWN, win::WM_LBUTTONUP, true},
        {win::WM_MBUTTONDOWN, win::WM_MBUTTONUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.down);
        const QImage clean = Pixels();
        view->MoveSnapMarker(At(100, 50));
        ASSERT_NE(Pixels(), clean);
        Send(c.down, 0, win::MAKELPARAM(30, 30));
        Send(c.up, 0, win::MAKELPARAM(30, 30));
        EXPECT_EQ(view->GetSnapMarker().x == 0, c.hides);
        if (c.hides) {
            EXPECT_EQ(Pixels(), clean);
        }
        view->MoveSnapMarker(clsDPoint(0, 0, UNASSIGNED_DOUBLE, 3));
        win::MessageLoop::advance(1000);  // the tap timer of the left click goes
        viewtest::Drain();
    }
}

// The snap preview moves the marker to the vertex near the pointer and records no tap.
TEST_F(ViewWindow, ThePointerPreviewsTheSnapOnlyWhenAsked) {
    AddLine({At(100, 50), At(150, 50)});
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "no preview");
        doc->SetTapSnappingModes(snapVertex | (preview ? snapPreview : 0));
        Move(102, 51);
        if (preview) ExpectAt(view->GetSnapMarker(), At(100, 50));
        else EXPECT_EQ(view->GetSnapMarker().x, 0);
        EXPECT_EQ(doc->TapCount(), 0);
    }
}

// The magnifier follows the pointer only after MagnifyAtPointer.
TEST_F(ViewWindow, TheMagnifierFollowsThePointerOnlyWhenToldTo) {
    view->SetMagnification(2);
    view->MagnifyAt(At(20, 50));
    Move(180, 50);
    ExpectAt(view->GetMagnifierCentre(), At(20, 50));
    win::POINT screen{20, 50};
    win::ClientToScreen(control->window(), &screen);
    win::setInjectedCursorPos(screen);
    view->MagnifyAtPointer();
    Move(180, 50);  // outside the magnifier: the view's own transform converts it
    ExpectAt(view->GetMagnifierCentre(), At(180, 50));
}

// The release ends a drag, letting go of the capture the view's window holds; with no drag
// it leaves the capture alone.
TEST_F(ViewWindow, AReleaseEndsADragAndOtherwiseLeavesTheCapture) {
    for (const bool dragging : {false, true}) {
        SCOPED_TRACE(dragging ? "dragging" : "no drag");
        win::SetCapture(control->window());
        if (dragging) view->GetDragState().mode = clsCoreView::DRAG_NOTHING;
        // Straight to the view: the control lets go of the capture itself before forwarding.
        view->WindowProc(win::WM_LBUTTONUP, 0, win::MAKELPARAM(10, 10));
        EXPECT_EQ(win::GetCapture() == control->window(), !dragging);
        view->GetDragState().Reset();
        win::ReleaseCapture();
    }
}

// Each mode's step moves what it drags to the pointer, keeps the state current and paints
// the selection at once, the double-buffering request withdrawn afterwards.
TEST_F(ViewWindow, DragStepsMoveWhatTheModeDrags) {
    clsPolyline* line = AddLine({At(100, 50), At(120, 50)});
    clsPolyline* linked = AddLine({At(120, 50), At(120, 80)});
    doc->GetActiveSelection()->Add(line);
    using S = clsCoreView;
    struct Case {
        const char* name;
        std::int32_t mode;
        int x, y;           // the pointer's pixel
        clsDPoint second;   // where the line's second vertex goes
        double factor;      // of the accumulated transform's first coefficient
    };
    const Case cases[] = {
        {"vertex", S::DRAG_VERTEX, 130, 40, At(130, 40), 1},
        {"selection: by the pointer's move", S::DRAG_SELECTION, 110, 40, At(130, 40), 1},
        {"scale about the pivot", S::DRAG_SCALE, 150, 50, At(200, 50), 5},
        {"rotate about the pivot, anticlockwise", S::DRAG_ROTATE, 100, 40, At(100, 30), 0},
        {"nothing", S::DRAG_NOTHING, 150, 20, At(120, 50), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line->SetPoint(0, At(100, 50));
        line->SetPoint(1, At(120, 50));
        linked->SetPoint(0, At(120, 50));
        clsCoreView::clsDragState& drag = view->GetDragState();
        drag.Reset();
        drag.mode = c.mode;
        drag.feature = line;
        drag.vertex = 1;
        drag.coDragged = {{linked, 0}};
        drag.pivot = At(100, 50);
        drag.lastPoint = c.mode == S::DRAG_SELECTION ? At(100, 50) : At(110, 50);
        Move(c.x, c.y);
        clsDPoint second;
        line->GetVertex(1, &second);
        ExpectAt(second, c.second);
        clsDPoint first;
        line->GetVertex(0, &first);
        if (c.mode == S::DRAG_SELECTION) ExpectAt(first, At(110, 40));
        clsDPoint joined;
        linked->GetVertex(0, &joined);
        if (c.mode == S::DRAG_VERTEX) ExpectAt(joined, At(130, 40));
        else ExpectAt(joined, At(120, 50));
        EXPECT_NEAR(drag.transform.A(), c.factor, 1e-9);
        if (c.mode != S::DRAG_VERTEX && c.mode != S::DRAG_NOTHING) ExpectAt(drag.lastPoint, At(c.x, c.y));
        EXPECT_FALSE(view->IsDoubleBuffered());
        EXPECT_FALSE(view->GetSelectionOnly());
        win::RECT waiting{};
        EXPECT_FALSE(win::GetUpdateRect(control->window(), &waiting, false) && c.mode != S::DRAG_NOTHING)
            << "painted at once";
        drag.Reset();
    }
    // A dragged middle vertex keeps its own height; the line keeps its vertices.
    const auto raised = Line({clsDPoint(0, 0, 7 * MM, 3), clsDPoint(MM, 0, 9 * MM, 3), clsDPoint(2 * MM, 0, 8 * MM, 3)});
    clsCoreView::clsDragState& drag = view->GetDragState();
    drag.mode = S::DRAG_VERTEX;
    drag.feature = raised.get();
    drag.vertex = 1;
    Move(30, 30);
    clsDPoint moved;
    raised->GetPoint(1, &moved);
    ExpectAt(moved, At(30, 30));
    EXPECT_EQ(moved.z, 9 * MM);
    EXPECT_EQ(raised->GetCount(), 3);
    drag.Reset();
}

// The scale of one step is held to 20 (from 10 units off the pivot to 500), and a step from
// a point on the pivot keeps the size; the transformation point follows the pointer.
TEST_F(ViewWindow, AScaleStepIsClampedAndFromThePivotKeepsTheSize) {
    clsPolyline* line = AddLine({At(100, 50), At(120, 50)});
    doc->GetActiveSelection()->Add(line);
    const clsDPoint m = At(150, 50);
    struct Case {
        const char* name;
        std::int32_t mode;
        double lastOff;  // the last point's distance from the pivot, units
        double factor;
    };
    const Case cases[] = {
        {"10 units to 500: 50 clamped to 20", clsCoreView::DRAG_SCALE, 10, 20},
        {"scale and rotate clamps too", clsCoreView::DRAG_SCALE_ROTATE, 10, 20},
        {"from the pivot: factor 1", clsCoreView::DRAG_SCALE, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsCoreView::clsDragState& drag = view->GetDragState();
        drag.Reset();
        drag.mode = c.mode;
        drag.pivot = clsDPoint(m.x - 500, m.y);
        drag.lastPoint = clsDPoint(drag.pivot.x + c.lastOff, m.y);
        Move(150, 50);
        double sx = 0, sy = 0;
        BinaryAngle angle = 0;
        drag.transform.GetScaleRotation(&sx, &sy, &angle);
        EXPECT_NEAR(sx, c.factor, 1e-9);
        EXPECT_NEAR(sy, c.factor, 1e-9);
        EXPECT_EQ(angle, 0);
        drag.Reset();
    }
    view->GetDragState().mode = clsCoreView::DRAG_TRANSFORMATION_POINT;
    doc->SetTransformationPoint(true, Rectangle(At(10, 10).x, At(10, 10).y, 0, 0));
    Move(60, 70);
    clsDPoint pivot;
    ASSERT_TRUE(doc->GetTransformationPoint(&pivot));
    ExpectAt(pivot, At(60, 70));
    view->GetDragState().Reset();
}

}  // namespace viewwindow
