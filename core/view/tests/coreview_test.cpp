// The view's transform, extent, zoom, pans, conversions and magnifier, over a bare platform
// window whose update region shows what each move repaints.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/window/widget.h"
#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/MARKSTG.h"
#include "core/document/SELECTN.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/clock.h"
#include "platform/win/display.h"

namespace {

using namespace viewtest;

// A screen of 100 dots per inch for a scope: a pixel is 254 micro-units at scale 1.
class HundredDpi {
public:
    HundredDpi() {
        win::DisplayProfile profile;
        profile.dpiX = profile.dpiY = 100;
        m_pPrevious = win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
    }
    ~HundredDpi() { win::installDisplaySource(std::move(m_pPrevious)); }

private:
    std::unique_ptr<win::DisplaySource> m_pPrevious;
};

void ExpectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.MinX(), x);
    EXPECT_DOUBLE_EQ(r.MinY(), y);
    EXPECT_DOUBLE_EQ(r.Width(), w);
    EXPECT_DOUBLE_EQ(r.Height(), h);
}

// A view over a visible 200 x 100 window on the 100 dpi screen, at scale 1 (a pixel is 254
// micro-units), its top-left corner at (0, 25400), the whole window painted.
class ViewOnWindow : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<clsCoreView>();
        const win::HWND window = BareWindow(200, 100);
        ASSERT_NE(window, 0u);
        view->SetWindow(window);
        view->ShowScrollBars(false, false);
        view->UpdateScrollBars();  // hides both bars, so the client area is the whole window
        Drain();
        win::RECT client;
        win::GetClientRect(window, &client);
        ASSERT_EQ(client.right, 200);
        ASSERT_EQ(client.bottom, 100);
        view->MoveReferencePoint(clsDPoint(0, 25400), 1);
        view->AddHandler(this, &Heard);
        Painted();
    }
    void TearDown() override { view.reset(); Drain(); }

    // The bounds of what waits to be painted; the window is all painted afterwards.
    win::RECT Painted() {
        win::RECT r{};
        if (!win::GetUpdateRect(view->GetWindow(), &r, false)) r = win::RECT{};
        win::ValidateRect(view->GetWindow(), nullptr);
        return r;
    }
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<ViewOnWindow*>(context);
        self->codes.push_back(code);
        if (code == NOTIFY_VIEW_EXTENT_CHANGED) self->lastExtent = *static_cast<clsViewExtentChange*>(parameter);
        if (code == NOTIFY_VIEW_SCALE_CHANGED) self->lastScale = *static_cast<clsViewScaleChange*>(parameter);
    }
    clsDPoint Pixels(double x, double y) const {
        const clsDPoint o = view->GetReferencePoint();
        return clsDPoint(o.x + x * 254 * view->GetZoom(), o.y - y * 254 * view->GetZoom());
    }

    HundredDpi screen;
    std::unique_ptr<clsCoreView> view;
    std::vector<std::int32_t> codes;
    clsViewExtentChange lastExtent{};
    clsViewScaleChange lastScale{};
};

}  // namespace

TEST(CoreView, WithoutAWindowTheExtentRunsRightAndDownFromTheReferencePoint) {
    HundredDpi screen;
    clsCoreView view;
    view.MoveReferencePoint(clsDPoint(1000, 9000), 0);
    ExpectRect(view.GetViewExtent(), 1000, 9000, 0, 0);  // no size yet

    view.SetClientSize(200, 100);
    view.SetZoom(2);
    ExpectRect(view.GetViewExtent(), 1000, 9000 - 100 * 2 * 254.0, 200 * 2 * 254.0, 100 * 2 * 254.0);
    view.SetClientSize(-5, 100);
    EXPECT_EQ(view.GetViewExtent().Width(), 0);
    EXPECT_EQ(view.GetHScrollPos(), 0);
}

TEST(CoreView, APanCentresTheWindowOnAWholePixelAndIsUndoneOnlyWhenRecorded) {
    HundredDpi screen;
    clsCoreView view;
    view.SetClientSize(100, 50);
    view.PanTo(clsDPoint(5e6, 7e6), false);
    // The top-left corner lands on the whole pixel nearest, at whole micro-units.
    const clsDPoint first = view.GetCentre();
    EXPECT_NEAR(first.x, 5e6, 127);
    EXPECT_NEAR(first.y, 7e6, 127);
    EXPECT_EQ(view.GetReferencePoint().x, std::round(view.GetReferencePoint().x));
    EXPECT_EQ(view.GetUndoManager().GetCurrentCode(), 0);

    view.PanTo(clsDPoint(1e6, 2e6), true);
    EXPECT_EQ(view.GetUndoManager().GetCurrentCode(), UNDO_PAN);
    EXPECT_NEAR(view.GetCentre().x, 1e6, 127);
    view.SetZoom(3);
    ASSERT_EQ(view.GetUndoManager().Undo(), 0);
    EXPECT_EQ(view.GetZoom(), 1);
    EXPECT_NEAR(view.GetCentre().x, first.x, 1);
    EXPECT_NEAR(view.GetCentre().y, first.y, 1);

    // A point that is no number moves nothing.
    const clsDPoint before = view.GetReferencePoint();
    view.PanTo(clsDPoint(std::nan(""), 0), true);
    EXPECT_EQ(view.GetReferencePoint().x, before.x);
}

TEST(CoreView, ScalesOutsideTheRangeAreIgnoredAndADocumentShowsItsCornerAt2000) {
    HundredDpi screen;
    clsCoreView view;
    for (double bad : {1e31, -1e31, 1e-31, 0.0, std::nan("")}) {
        view.SetZoom(bad);
        EXPECT_EQ(view.GetZoom(), 1) << bad;
    }
    view.SetZoom(-4);  // the size counts: a mirrored scale is taken
    EXPECT_EQ(view.GetZoom(), -4);

    view.SetDocument(new clsCoreDoc);  // the view's detach takes it with it
    EXPECT_EQ(view.GetZoom(), clsCoreView::DOCUMENT_SCALE);
    EXPECT_EQ(view.GetIntegerZoom(), 2000);
    EXPECT_DOUBLE_EQ(view.GetTransform().GetUnitX(), 100 / 25400.0);
    EXPECT_DOUBLE_EQ(view.GetTransform().GetUnitY(), -100 / 25400.0);
    // A 1 cm line on the screen is 20 m of map at 1:2000.
    const clsDPoint far = view.ToMapAt(clsDPoint(1000 / 25.4, 0));
    EXPECT_NEAR(far.x - view.GetReferencePoint().x, 20e6, 1e-6);
}

TEST_F(ViewOnWindow, MovesScrollOrRepaintAsTheirSizeAndForceSay) {
    struct Case {
        const char* name;
        double dx, dy;  // pixels right and down
        bool force;
        win::RECT expect;  // what is left to paint
    } cases[] = {
        {"small pan right", 10, 0, false, {190, 0, 200, 100}},
        {"small pan left", -10, 0, false, {0, 0, 10, 100}},
        {"small pan down", 0, 6, false, {0, 94, 200, 100}},
        {"pan wider than the window", 250, 0, false, {0, 0, 200, 100}},
        {"pan higher than the window", 0, -100, false, {0, 0, 200, 100}},
        {"small move forced", 10, 0, true, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clsDPoint target = Pixels(c.dx, c.dy);
        view->SetOrigin(target, c.force);
        EXPECT_EQ(view->GetReferencePoint().x, target.x);
        EXPECT_EQ(view->GetReferencePoint().y, target.y);
        const win::RECT r = Painted();
        EXPECT_EQ(r.left, c.expect.left);
        EXPECT_EQ(r.top, c.expect.top);
        EXPECT_EQ(r.right, c.expect.right);
        EXPECT_EQ(r.bottom, c.expect.bottom);
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), NOTIFY_VIEW_EXTENT_CHANGED);
        EXPECT_NEAR(lastExtent.newExtent.MinX() - lastExtent.oldExtent.MinX(), c.dx * 254, 1e-6);
        EXPECT_DOUBLE_EQ(lastExtent.newExtent.Width(), 200 * 254);
        EXPECT_EQ(lastExtent.final, 1);
    }
    // While a scroll-bar drag is under way the extent notices are not final.
    view->BeginAnchor(view->GetCentre());
    view->SetOrigin(Pixels(1, 0), false);
    EXPECT_EQ(lastExtent.final, 0);
    view->ResetAnchor();

    // ZoomTo repaints it all, its notice carrying both scales.
    view->ZoomTo(4, view->GetCentre());
    const win::RECT r = Painted();
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 100);
    EXPECT_EQ(lastScale.newScale, 4);
    EXPECT_EQ(lastScale.oldScale, 1);
}

TEST_F(ViewOnWindow, AScrollingPanSwitchesTheMagnifierOffAndAForcedMoveDoesNot) {
    view->SetMagnification(2);
    view->SetOrigin(Pixels(0, 0), true);
    EXPECT_EQ(view->GetMagnification(), 2);
    view->PanTo(Pixels(105, 50), false);  // five pixels: a scroll
    EXPECT_EQ(view->GetMagnification(), 0);
}

TEST_F(ViewOnWindow, ByteAlignMovesAcrossByMultiplesOfEight) {
    view->SetByteAlign(true);
    const double x0 = view->GetReferencePoint().x;
    for (auto [asked, moved] : {std::pair{13.0, 16.0}, {11.0, 8.0}, {3.0, 0.0}, {-5.0, -8.0}}) {
        view->SetOrigin(Pixels(asked, 2), false);
        EXPECT_DOUBLE_EQ(view->GetReferencePoint().x, x0 + moved * 254) << asked;
        view->SetOrigin(Pixels(-moved, -2), true);  // back to the start (a multiple of 8)
        EXPECT_DOUBLE_EQ(view->GetReferencePoint().x, x0);
    }
}

TEST_F(ViewOnWindow, SetZoomKeepsTheTopLeftAndZoomToTheCentreAndBothUndo) {
    const clsDPoint corner = view->GetReferencePoint();
    const clsDPoint centre = view->GetCentre();
    view->SetZoom(3);
    EXPECT_EQ(view->GetReferencePoint().x, corner.x);
    EXPECT_EQ(view->GetReferencePoint().y, corner.y);
    ExpectRect(view->GetViewExtent(), corner.x, corner.y - 100 * 3 * 254.0, 200 * 3 * 254.0, 100 * 3 * 254.0);
    EXPECT_EQ(view->GetUndoManager().GetCurrentCode(), 0) << "a bare zoom is no undo step";
    view->SetZoom(1);

    view->ZoomTo(5, clsDPoint(1e6, 2e6));
    EXPECT_EQ(view->GetZoom(), 5);
    EXPECT_NEAR(view->GetCentre().x, 1e6, 5 * 127);
    EXPECT_NEAR(view->GetCentre().y, 2e6, 5 * 127);
    EXPECT_EQ(view->GetUndoManager().GetCurrentCode(), UNDO_ZOOM);

    ASSERT_EQ(view->GetUndoManager().Undo(), 0);
    EXPECT_EQ(view->GetZoom(), 1);
    EXPECT_DOUBLE_EQ(view->GetCentre().x, centre.x);
    EXPECT_DOUBLE_EQ(view->GetCentre().y, centre.y);
}

TEST_F(ViewOnWindow, ScrollPositionsFollowTheCentreOrStandInTheMiddle) {
    view->ShowScrollBars(true, true);
    // No document: no extent to scroll over.
    view->UpdateScrollBars();
    EXPECT_EQ(view->GetHScrollPos(), clsCoreView::SCROLL_MIDDLE);
    EXPECT_EQ(view->GetVScrollPos(), clsCoreView::SCROLL_MIDDLE);
    // A document's empty extent is narrower than 0.1 micro-units.
    view->SetDocument(new clsCoreDoc);
    EXPECT_EQ(view->GetHScrollPos(), clsCoreView::SCROLL_MIDDLE);
    EXPECT_EQ(view->GetVScrollPos(), clsCoreView::SCROLL_MIDDLE);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), NOTIFY_VIEW_DOCUMENT_ATTACHED), 1);
}

TEST_F(ViewOnWindow, TheMagnifierConvertsInsideItAndScalesByItsSign) {
    const clsDPoint centre = Pixels(100, 50);
    view->MagnifyAt(centre);
    EXPECT_FALSE(view->IsPointInMagnifier(clsDPoint(100, 50))) << "off";
    EXPECT_EQ(Painted().right, 0) << "moving a magnifier that is off paints nothing";

    view->SetMagnification(4);
    const win::RECT shown = Painted();
    EXPECT_EQ(shown.left, 25);
    EXPECT_EQ(shown.top, 0);  // the window clips what is painted
    EXPECT_EQ(shown.right, 175);
    EXPECT_EQ(shown.bottom, 100);
    ExpectRect(view->GetMagnifierRect(), 25, -25, 150, 150);
    EXPECT_DOUBLE_EQ(view->GetMagnifiedTransform().GetScale(), 0.25);
    view->SetMagnification(-500);  // the magnifier's own scale
    EXPECT_DOUBLE_EQ(view->GetMagnifiedTransform().GetScale(), 500);
    view->SetMagnification(4);

    // The magnifier centre keeps its place in both transforms.
    const clsDPoint c = view->FromMap(centre);
    EXPECT_NEAR(c.x, 100, 1e-9);
    EXPECT_NEAR(c.y, 50, 1e-9);
    struct Case {
        double x;
        bool inside;
    } cases[] = {{174.5, true}, {175.0, true}, {175.5, false}, {24.5, false}, {25.0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        const clsDPoint p(k.x, 50);
        EXPECT_EQ(view->IsPointInMagnifier(p), k.inside);
        const double scale = k.inside ? 0.25 : 1;
        EXPECT_NEAR(view->ToMapAt(p).x, centre.x + (k.x - 100) * 254 * scale, 1e-6);
        EXPECT_EQ(view->ToMapSizeAt(p, clsDSize(4, 4)).Width(), 4 * 254 * scale);
        EXPECT_EQ(view->ScaleAtViewPt(p), k.inside ? 0 : 1);
    }
    EXPECT_EQ(view->ToMapSize(clsDSize(4, -4)).Height(), 4 * 254) << "the view transform alone";
    const Rectangle inner = view->ToMapRect(Rectangle(170, 60, 10, 10));  // one corner inside
    EXPECT_DOUBLE_EQ(inner.Width(), 10 * 254 * 0.25);

    // Moving it repaints the union when the two places meet, both when they do not.
    Painted();
    view->MagnifyAt(Pixels(110, 50));
    win::RECT r = Painted();
    EXPECT_EQ(r.left, 25);
    EXPECT_EQ(r.right, 185);
    view->MagnifyAt(Pixels(0, 50));
    r = Painted();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 185);
    view->SetMagnification(0);
    EXPECT_FALSE(view->IsPointInMagnifier(clsDPoint(0, 50)));
    EXPECT_FALSE(view->GetMagnifierFollowsPointer());
}

TEST_F(ViewOnWindow, TheSavedViewStateIsTheOriginExactlyAndPaintLeavesNothingInvalid) {
    view->SetZoom(2.5);
    view->MoveReferencePoint(clsDPoint(123.25, 456.5, 3), 0);
    const clsDPoint back = view->GetReferencePoint();
    EXPECT_EQ(back.x, 123.25);
    EXPECT_EQ(back.y, 456.5);
    EXPECT_EQ(back.z, 3);
    EXPECT_EQ(view->GetZoom(), 2.5);

    win::InvalidateRect(view->GetWindow(), nullptr, true);
    view->Paint(0);
    win::RECT r{};
    EXPECT_FALSE(win::GetUpdateRect(view->GetWindow(), &r, false));
}

TEST_F(ViewOnWindow, TheWindowSurfaceDrawsUnderTheViewTransformOnTheWindow) {
    view->SetZoom(2);
    clsGdiSurface* surface = view->GetWindowSurface();
    ASSERT_NE(surface, nullptr);
    const clsLPoint p = surface->ToDevicePoint(Pixels(30, 40));
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    // Map rectangle of pixels 10-20 across, 10-20 down.
    const clsDPoint a = Pixels(10, 20), b = Pixels(20, 10);
    surface->FillRectColour(Rectangle(a, b.x - a.x, b.y - a.y), 0x0000FF);
    view->ReleaseWindowSurface(surface);
    const win::HDC dc = win::GetDC(view->GetWindow());
    auto* context = platform::gdi::DeviceContext::fromHandle(dc);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetPixel(15, 15), 0x0000FFu);
    EXPECT_NE(context->GetPixel(25, 15), 0x0000FFu);
    win::ReleaseDC(view->GetWindow(), dc);
    view->ReleaseWindowSurface(nullptr);
    clsCoreView bare;
    EXPECT_EQ(bare.GetWindowSurface(), nullptr);
}

// ---- Notifications: what each one repaints ----

class ViewNotices : public ViewOnWindow {
public:
    // A pixel is a millimetre, so that the bounds of lines on every fourth pixel, which
    // snap to whole multiples of 4 mm, stay where the points are.
    void SetUp() override {
        ViewOnWindow::SetUp();
        ShowAPixelAMillimetre(*view);
        Painted();
    }
    Rectangle Px(double left, double top, double right, double bottom) const {
        const clsDPoint a = Pixels(left, bottom), b = Pixels(right, top);
        return Rectangle(a, b.x - a.x, b.y - a.y);
    }
};

TEST_F(ViewNotices, EachCodeInvalidatesItsRectangleGrownByItsMargin) {
    clsPolyline* line = NewLine({Pixels(48, 48), Pixels(60, 40)});
    std::unique_ptr<clsPolyline> owned(line);
    clsFeatureChangeRecord record{line, 0, 1, 0};
    const Rectangle two[2] = {Px(48, 40, 60, 48), Px(100, 40, 112, 48)};
    std::unique_ptr<clsPolyline> other(NewLine({Pixels(100, 48), Pixels(112, 40)}));
    clsObjectReplacement replacement{line, other.get()};
    clsTapRemoval removal{Pixels(100, 50), Pixels(120, 50)};
    clsTapAddition addition{Pixels(100, 50), clsDPoint()};
    Rectangle mapRect = Px(48, 40, 60, 48);
    Rectangle viewRect(10, 60, 30, -20);  // origin at the left and bottom

    struct Case {
        const char* name;
        std::int32_t code;
        void* parameter;
        win::RECT expected;
    } cases[] = {
        {"redraw: 18 px round it", NOTIFY_REDRAW, &mapRect, {30, 22, 78, 66}},
        {"taps refresh", NOTIFY_TAPS_REFRESH, &mapRect, {30, 22, 78, 66}},
        {"markers (no marker groups)", NOTIFY_MARKERS_CHANGED, &mapRect, {30, 22, 78, 66}},
        {"selection region", NOTIFY_SELECTION_REGION, &mapRect, {30, 22, 78, 66}},
        {"geometry changed: the drawn extent", NOTIFY_GEOMETRY_CHANGED, line, {30, 22, 78, 66}},
        {"points moved: the record's object", NOTIFY_POINT_MOVED, &record, {30, 22, 78, 66}},
        {"a dimension's grid: 10 px", NOTIFY_DIMENSION_CHANGED, line, {38, 30, 70, 58}},
        {"two rectangles", 0x2000D, const_cast<Rectangle*>(two), {30, 22, 130, 66}},
        {"a replacement: both bounds", NOTIFY_WRAPPER_REATTACH, &replacement, {30, 22, 130, 66}},
        {"a tap off: the two 18 px squares", NOTIFY_TAP_REMOVED, &removal, {91, 41, 129, 59}},
        {"a tap on: a 36 px square", NOTIFY_TAP_ADDED, &addition, {82, 32, 118, 68}},
        {"all", NOTIFY_REDRAW_ALL, nullptr, {0, 0, 200, 100}},
        {"a view rectangle as it is", 0xC0001, &viewRect, {10, 40, 40, 60}},
        {"a code the view does not know", 0x12345, &mapRect, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stop = false;
        view->OnNotify(c.code, c.parameter, nullptr, &stop);
        const win::RECT r = Painted();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_FALSE(stop);
    }

    // With the magnifier on, a redraw takes the whole magnifier too.
    view->MagnifyAt(Pixels(100, 50));
    view->SetMagnification(2);
    Painted();
    view->OnNotify(NOTIFY_REDRAW, &mapRect, nullptr, nullptr);
    const win::RECT r = Painted();
    EXPECT_EQ(r.left, 25);
    EXPECT_EQ(r.right, 175);
}

TEST_F(ViewNotices, ANoticeTakenByTheViewsOwnReceiverInvalidatesNothing) {
    struct Taker {
        static void Take(std::int32_t code, void*, void*, void*, bool* stop) {
            if (code == NOTIFY_REDRAW || code == NOTIFY_REDRAW_ALL) *stop = true;
        }
    } taker;
    view->AddHandler(&taker, &Taker::Take);
    Rectangle mapRect = Px(50, 40, 60, 50);
    for (const std::int32_t code : {NOTIFY_REDRAW, NOTIFY_REDRAW_ALL}) {
        bool stop = false;
        view->OnNotify(code, &mapRect, nullptr, &stop);
        EXPECT_TRUE(stop) << code;
        EXPECT_EQ(Painted().right, 0) << code;
    }
    view->RemoveHandler(&taker);
    view->OnNotify(NOTIFY_REDRAW, &mapRect, nullptr, nullptr);
    EXPECT_EQ(Painted().right, 78);
}

// ---- Painting and blinking ----

TEST_F(ViewOnWindow, APaintOfPartOfTheMagnifierInvalidatesTheRestThatIsNotHidden) {
    const win::HWND window = view->GetWindow();
    view->MagnifyAt(Pixels(100, 50));
    view->SetMagnification(2);  // 25..175 across, the whole height
    Painted();
    // One paint whose clip box is the part (the window would paint the rest next).
    const auto paintPart = [&] {
        const win::RECT part{30, 10, 50, 30};
        win::InvalidateRect(window, &part, false);
        win::PAINTSTRUCT ps;
        const win::HDC dc = win::BeginPaint(window, &ps);
        view->PaintDC(static_cast<std::intptr_t>(dc));
        win::EndPaint(window, &ps);
        return Painted();
    };
    win::RECT r = paintPart();
    EXPECT_EQ(r.left, 25);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 175);
    EXPECT_EQ(r.bottom, 100);

    // A window in front of ours hides the magnifier from x = 120 on.
    win::POINT origin{0, 0};
    win::ClientToScreen(window, &origin);
    const win::HWND front = win::CreateWindowEx(0, WINDOW_CLASS, win::WS_VISIBLE, origin.x + 120, origin.y - 20, 200, 200);
    ASSERT_NE(front, 0u);
    Drain();
    Painted();
    r = paintPart();
    EXPECT_EQ(r.left, 25);
    EXPECT_EQ(r.right, 120);
    win::DestroyWindow(front);

    // Nothing at all is painted under the paint lock.
    ViewPaintLock = true;
    r = paintPart();
    ViewPaintLock = false;
    EXPECT_EQ(r.right, 0);

    // A paint of the whole magnifier leaves nothing to invalidate.
    const win::RECT whole{25, 0, 175, 100};
    win::InvalidateRect(window, &whole, false);
    win::PAINTSTRUCT ps;
    view->PaintDC(static_cast<std::intptr_t>(win::BeginPaint(window, &ps)));
    win::EndPaint(window, &ps);
    EXPECT_EQ(Painted().right, 0);
}

// The view over a document holding one black line 3 pixels wide across the window (rows 47
// to 49: its points lie on the millimetre);
// the view shows property set 2, of which the line has a visible property. The window is
// painted, but the memory world's data sets have no data source record, without which the
// renderer's query draws nothing: the line shows only where a list draws it.
class ViewShowingALine : public ViewOnWindow {
protected:
    static constexpr std::int32_t SET = 2;
    void SetUp() override {
        ViewOnWindow::SetUp();
        doc = new clsCoreDoc;  // the view takes it with it
        world = std::make_unique<memworld::MemoryWorld>(*doc);
        view->SetDocument(doc);
        view->SetZoom(1);
        view->MoveReferencePoint(clsDPoint(0, 25400), 1);
        doc->RegisterPropertySet(SET);
        doc->SetCurrentSequence(SET, 3);
        view->SetPropertySet(SET);
        line = NewLine({Pixels(20, 50), Pixels(180, 50)});
        const std::int32_t sets[] = {SET};
        line->GetPropertyRef()->SetSize(1, sets);
        clsProperty* property = line->GetProperties(SET, 3);
        property->SetVisible(true);
        property->SetLineThickness(-3);
        ASSERT_EQ(AddToDoc(*doc, *world, line), 0);
        view->InvalidateAll(true);
        win::UpdateWindow(view->GetWindow());
        Painted();
    }
    void TearDown() override {
        world.reset();
        ViewOnWindow::TearDown();
    }
    const QImage& Shown() const { return win::Window::fromHandle(view->GetWindow())->clientImage(); }
    platform::gdi::Colour At(int x, int y) const {
        const QRgb v = Shown().pixel(x, y);
        return platform::gdi::RGB(qRed(v), qGreen(v), qBlue(v));
    }

    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> world;
    clsPolyline* line = nullptr;
};

TEST_F(ViewShowingALine, BlinkingInvertsInPairsThatRestoreEveryPixel) {
    const QImage before = Shown().copy();

    // One inversion shows the line's pixels changed: there is something to restore.
    clsFeatureList list;
    list.Add(line);
    clsGdiSurface* surface = view->GetWindowSurface();
    surface->SetDrawMode(SURFACE_DRAW_NOT);
    view->PaintRegion(surface, &list);
    view->ReleaseWindowSurface(surface);
    const QImage inverted = Shown().copy();
    EXPECT_NE(inverted, before);
    surface = view->GetWindowSurface();
    surface->SetDrawMode(SURFACE_DRAW_NOT);
    view->PaintRegion(surface, &list);
    view->ReleaseWindowSurface(surface);
    list.RemoveAll();

    platform::sys::useManualClock(true);
    for (const std::int32_t count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        const std::uint32_t start = platform::sys::GetTickCount();
        view->BlinkFeature(line->GetAreaID(), line->GetID(), 25, count);
        EXPECT_EQ(platform::sys::GetTickCount() - start, 50u * count) << "two waits a count";
        EXPECT_EQ(Shown(), before);
    }
    // A feature the document lacks: nothing, not even a wait.
    const std::uint32_t start = platform::sys::GetTickCount();
    view->BlinkFeature(line->GetAreaID(), line->GetID() + 1, 25, 2);
    EXPECT_EQ(platform::sys::GetTickCount(), start);
    platform::sys::useManualClock(false);
}

TEST_F(ViewShowingALine, HighlightingDrawsTheListedFeaturesOrHidesThemInTheBackground) {
    clsFeatureList list;
    list.Add(line);
    struct Case {
        const char* name;
        std::uint32_t background;
        std::int32_t mode;
        platform::gdi::Colour expected;
    } cases[] = {
        {"shown", 0xFFFFFF, 0, 0},
        {"hidden on white: drawn white", 0xFFFFFF, 1, 0xFFFFFF},
        {"hidden on a dark background: drawn black", 0x0F0F0F, 1, 0},
        {"hidden on white again", 0xFFFFFF, 1, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::intptr_t brush = view->GetClassBackgroundBrush();
        doc->SetBackgroundColor(c.background);
        EXPECT_NE(view->GetClassBackgroundBrush(), brush) << "the primary view's class brush is new";
        Painted();  // the new background repaints the window
        view->DrawFeaturesHighlighted(&list, c.mode);
        EXPECT_EQ(At(100, 48), c.expected);
        EXPECT_EQ(At(100, 20), 0xFFFFFFu) << "only the features' pixels, grown by 2, are drawn";
        EXPECT_EQ(Painted().right, 0) << "drawn at once, nothing invalidated";
    }
    // Without a property set nothing is drawn.
    view->SetPropertySet(clsCoreView::NO_PROPERTY_SET);
    Painted();
    view->DrawFeaturesHighlighted(&list, 0);
    EXPECT_EQ(At(100, 48), 0xFFFFFFu);
    list.RemoveAll();
}

TEST_F(ViewShowingALine, ATapPutOnIsDrawnAtOnce) {
    clsProperty tapLine(0x0000FF, -1, 0, PROPERTY_NO_FILL, 0, 0, 0, clsPropertyFlags{});
    doc->CommitPropertySets();  // gives the tap stack an entry for the set
    ASSERT_NE(doc->GetTapStack()->SetProperty(SET, tapLine), nullptr);
    doc->GetTapStack()->Push(clsTap(Pixels(50, 80), clsDSize(1, 1)));
    doc->GetTapStack()->Push(clsTap(Pixels(150, 80), clsDSize(1, 1)));
    // Red between the taps without a paint; the 36 px square about the tap below waits.
    int red = 0;
    for (int y = 75; y < 85; ++y) red += At(100, y) == 0x0000FFu;
    EXPECT_GT(red, 0);
    const win::RECT r = Painted();
    EXPECT_EQ(r.left, 32);
    EXPECT_EQ(r.right, 68);
}
