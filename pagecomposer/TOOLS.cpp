// The tool base and the mouse tools.
#include "pagecomposer/TOOLS.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "orbel/BASEKITS_LIST.h"
#include "pagecomposer/DRAWCTX.h"
#include "pagecomposer/ELLIPSE.h"
#include "pagecomposer/LINEGRAPH.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/NARROW.h"
#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/PICTURE.h"
#include "pagecomposer/RECTGR.h"
#include "pagecomposer/SCALEBAR.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/VFTOOLS.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/gdi/dc.h"
#include "platform/window/window.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace pagecomposer {
namespace {

// Fills the third value with UNASSIGNED_DOUBLE and the fourth with 0. Despite its name it also
// builds paper points: the move tool passes an offset through it and the handle tool a position.
clsDPoint DevicePoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// Exact comparison of x and y only. It holds for equal pixels or equal grid points because both
// sides have gone through the same conversion.
bool SameXY(const clsDPoint& a, const clsDPoint& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// ---- the base ----

clsTool::clsTool(clsPlotView* view, int cursor) : m_pView(view) {
    // Cursor 0 means the tool has no cursor of its own; OnSetCursor then returns false.
    if (cursor != 0) m_hCursor = win::LoadCursor(ToolCursorModule(), cursor);
}

clsTool::~clsTool() {
    if (m_hCursor) win::DestroyCursor(m_hCursor);
}

// Snapping takes place on paper, so the point goes device to paper, to the grid, and back to
// device. The result is a device point either way, but a snapped one can lie between pixels.
clsDPoint clsTool::ToolPoint(std::int32_t x, std::int32_t y) const {
    const clsDPoint device = DevicePoint(x, y);
    if (!m_bSnaps || !m_pView || !m_pView->IsSnapping()) return device;
    const clsDPoint snapped = m_pView->PaperToDevice(m_pView->SnapToGrid(m_pView->DeviceToPaper(device)));
    return DevicePoint(snapped.x, snapped.y);
}

void clsTool::Report(std::int32_t code, const clsDPoint& first, const clsDPoint& second) {
    // This struct lives only for the length of the call, so a handler must copy what it wants to
    // keep.
    ToolActionPoints points{first.x, first.y, second.x, second.y};
    m_Notifier.Notify(code, &points, this);
}

bool clsTool::OnButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) {
    m_Current = ToolPoint(x, y);
    m_Start = m_Current;
    // Tracking is on before the capture and the report, so a handler called from here already
    // finds the tool tracking.
    m_bTracking = true;
    if (m_pView) m_pView->CaptureMouse();
    Report(ntActionStarted, m_Start, m_Start);
    return true;
}

bool clsTool::OnMouseMove(std::uint32_t, std::int32_t x, std::int32_t y) {
    if (!m_bTracking) return false;
    m_Current = ToolPoint(x, y);
    Report(ntActionTracked, m_Start, m_Current);
    return true;
}

// Takes the release point and ends the drag without reporting it. The flag is cleared before the
// mouse is released, so a call that comes back in during the release stops at the test above.
bool clsTool::EndTrack(std::uint32_t, std::int32_t x, std::int32_t y) {
    if (!m_bTracking) return false;
    m_Current = ToolPoint(x, y);
    m_bTracking = false;
    if (m_pView) m_pView->ReleaseMouse();
    return true;
}

bool clsTool::Finish(std::uint32_t, std::int32_t, std::int32_t) {
    // The end report carries the end point twice, unlike the tracked report, which carries start
    // and current point.
    Report(ntActionEnded, m_Current, m_Current);
    return true;
}

// m_Start and m_Current keep their values after the release; IsClick and BandRect are read
// afterwards by the tools that run a tracker.
bool clsTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!EndTrack(keys, x, y)) return false;
    return Finish(keys, x, y);
}

bool clsTool::OnSetCursor(std::int32_t, std::int32_t) {
    if (!m_hCursor) return false;
    win::SetCursor(m_hCursor);
    return true;
}

// Passes another tool's report on to this tool's own handlers, with this tool as the sender. The
// stop flag is only ever set here, not cleared, so a caller must initialise it.
bool clsTool::OnNotify(std::int32_t code, void* data, void*, bool* stop) {
    if (m_Notifier.Notify(code, data, this) && stop) *stop = true;
    return true;
}

NotifyCallback clsTool::GetNotifyCallback() {
    return [](std::int32_t code, void* argument, void* sender, void* context, bool* stop) {
        // The context is the clsTool pointer that Follow registered; the cast relies on that.
        static_cast<clsTool*>(context)->OnNotify(code, argument, sender, stop);
    };
}

void clsTool::Follow(clsTool* tracker) {
    if (tracker) tracker->GetNotifier().AddHandler(this, GetNotifyCallback());
}

// Less than 2 pixels each way: from (10, 10) to (11, 11) is a click, to (12, 10) is not. With
// snapping on, the snapped points count, so a drag that stays on one grid point is a click too.
bool clsTool::IsClick() const {
    return std::fabs(m_Start.x - m_Current.x) < 2.0 && std::fabs(m_Start.y - m_Current.y) < 2.0;
}

// Sorts the corners, so the drag may run in any direction: start (40, 10) and current (15, 30)
// give left 15, top 10, right 40, bottom 30.
gdi::RectL clsTool::BandRect() const {
    return gdi::RectL{Whole(std::min(m_Start.x, m_Current.x)), Whole(std::min(m_Start.y, m_Current.y)),
                      Whole(std::max(m_Start.x, m_Current.x)), Whole(std::max(m_Start.y, m_Current.y))};
}

// ---- tracking ----

clsTrackTool::clsTrackTool(clsPlotView* view, bool band, int cursor) : clsTool(view, cursor), m_bBand(band) {}

// A tool deleted in the middle of a drag still takes its band off the screen.
clsTrackTool::~clsTrackTool() { HideBand(); }

void clsTrackTool::ShowBand() {
    if (!m_bBand || m_bShown || !GetView()) return;
    gdi::DeviceContext* dc = GetView()->AcquireViewDC();
    if (!dc) return;
    // The rectangle is remembered because DrawFocusRect works by XOR: only drawing the very same
    // rectangle again removes it.
    m_Shown = BandRect();
    dc->DrawFocusRect(m_Shown);
    GetView()->ReleaseViewDC(dc);
    m_bShown = true;
}

void clsTrackTool::HideBand() {
    if (!m_bShown || !GetView()) return;
    // Cleared before the device context is asked for, so the band counts as gone even when none is
    // available.
    m_bShown = false;
    gdi::DeviceContext* dc = GetView()->AcquireViewDC();
    if (!dc) return;
    dc->DrawFocusRect(m_Shown);
    GetView()->ReleaseViewDC(dc);
}

bool clsTrackTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    HideBand();
    const bool done = clsTool::OnButtonDown(keys, x, y);
    ShowBand();
    return done;
}

bool clsTrackTool::OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!m_bTracking) return false;
    // Without a band the move is taken but neither stored nor reported; the current point changes
    // again at the release.
    if (!m_bBand) return true;
    // The old band goes before the base moves the current point and reports, so handlers that draw
    // do so with no band on the screen.
    HideBand();
    clsTool::OnMouseMove(keys, x, y);
    ShowBand();
    return true;
}

bool clsTrackTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    const bool done = clsTool::OnButtonUp(keys, x, y);
    HideBand();
    return done;
}

// ---- zoom, select in rectangle, pick-up ----

clsZoomTool::clsZoomTool(clsPlotView* view) : clsTrackTool(view, true, kCursorZoom) {}

bool clsZoomTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    clsPlotView* view = GetView();
    if (m_bTracking && view) {
        // Read before the base handles the release, so the zoom uses the band as of the last move,
        // not the release point.
        const gdi::RectL band = BandRect();
        const double w = static_cast<double>(band.right) - band.left, h = static_cast<double>(band.bottom) - band.top;
        if (w > 5 && h > 5) {
            double cw, ch;
            view->GetClientSize(&cw, &ch);
            // The smaller ratio keeps the whole band in view. A band of 200 x 100 in a window of
            // 800 x 600 at zoom 50 gives min(4, 6) = 4, so 200. The clamp then limits very small
            // or very large bands.
            const double zoom = std::clamp(view->GetZoom() * std::min(cw / w, ch / h), 10.0, 400.0);
            // The centre must be turned into paper coordinates while the old zoom still applies.
            const clsDPoint centre =
                view->DeviceToPaper(DevicePoint((band.left + band.right) / 2.0, (band.top + band.bottom) / 2.0));
            // The band goes first: the new zoom paints the window again.
            HideBand();
            view->ZoomAbout(zoom, centre);
        }
    }
    // Runs whether or not a zoom took place, to end the tracking, release the mouse and report. A
    // band already hidden above is not drawn a second time.
    return clsTrackTool::OnButtonUp(keys, x, y);
}

clsSelectInRectTool::clsSelectInRectTool(clsPlotView* view, std::int32_t mode)
    : clsTrackTool(view, true), m_nMode(mode) {}

bool clsSelectInRectTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    // The base goes first here: it sets the current point to the release point, so the band below
    // includes it, and takes the band off the screen before the selection changes.
    if (!clsTrackTool::OnButtonUp(keys, x, y)) return false;
    const gdi::RectL band = BandRect();
    if (band.right - band.left > 1 && band.bottom - band.top > 1 && GetView()) {
        std::int32_t count = 0;
        GetView()->SelectIn(band.left, band.top, band.right - band.left, band.bottom - band.top,
                            static_cast<SelectMode>(m_nMode), &count);
    }
    return true;
}

bool clsPickupTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (clsPlotView* view = GetView()) {
        PlotTemplate& tpl = view->GetTemplate();
        if (clsGraphic* graphic = tpl.GraphicAt(view->PickRect(x, y))) {
            // Writes straight into the template's defaults. A press on no graphic leaves them as
            // they were.
            tpl.GetDefaults() = graphic->GetStyle();
            if (graphic->IsKindOf(cidText))
                if (auto* text = dynamic_cast<clsTextGraphic*>(graphic)) {
                    tpl.SetDefaultFontSpec(text->GetFontSpec());
                    tpl.SetDefaultTextAlign(text->GetTextAlign());
                }
        }
    }
    // The press starts an ordinary track even when nothing was picked up, so the started and ended
    // reports still go out.
    return clsTool::OnButtonDown(keys, x, y);
}

// ---- selection move and handle drag ----

clsSelectionMoveTool::clsSelectionMoveTool(clsPlotView* view) : clsTool(view) { m_bSnaps = true; }

bool clsSelectionMoveTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    // HitSelection gives -1 for a miss. Refusing here, before tracking starts, is also what lets
    // Follow use the view without a test.
    if (!GetView() || GetView()->HitSelection(x, y, nullptr) == -1) return false;
    clsTool::OnButtonDown(keys, x, y);
    // Starts from the snapped press point, not the raw pointer, so the first move is a whole step
    // of the grid when snapping is on.
    m_Last = GetView()->DeviceToPaper(m_Start);
    return true;
}

// Moves the selection by the difference from the last point: from (10, 20) to (12.5, 20) is an
// offset of (2.5, 0). The steps add up to the full drag only if m_Last advances after each one,
// which is what keep does during moves; at the release no further step follows.
void clsSelectionMoveTool::Follow(bool keep) {
    clsPlotView* view = GetView();
    const clsDPoint now = view->DeviceToPaper(m_Current);
    if (SameXY(now, m_Last)) return;
    view->GetTemplate().MoveSelection(DevicePoint(now.x - m_Last.x, now.y - m_Last.y));
    view->UpdateNow();
    if (keep) m_Last = now;
}

bool clsSelectionMoveTool::OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!clsTool::OnMouseMove(keys, x, y)) return false;
    Follow(true);
    return true;
}

bool clsSelectionMoveTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!clsTool::OnButtonUp(keys, x, y)) return false;
    // Makes the remaining step to the release point. The ended report has already gone out by now,
    // so its handlers see the selection where the last move left it.
    Follow(false);
    return true;
}

clsHandleDragTool::clsHandleDragTool(clsPlotView* view, clsGraphic* graphic) : clsTool(view), m_Graphic(graphic) {
    m_bSnaps = true;
}

bool clsHandleDragTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    // The graphic is held by a weak link and fetched afresh on each press and move, so the drag
    // does nothing once it is gone.
    clsGraphic* graphic = m_Graphic.Get();
    if (!graphic || !GetView()) return false;
    m_nHandle = graphic->HandleAt(GetView()->PickRect(x, y));
    // m_Last receives the handle's own position, not the pointer's. A press slightly beside the
    // handle therefore counts as a difference, and the handle goes to the pointer at the next move
    // or release.
    if (m_nHandle < 0 || !graphic->GetHandle(m_nHandle, &m_Last)) return false;
    return clsTool::OnButtonDown(keys, x, y);
}

void clsHandleDragTool::Follow(bool keep) {
    clsGraphic* graphic = m_Graphic.Get();
    if (!graphic) return;
    const clsDPoint now = GetView()->DeviceToPaper(m_Current);
    if (SameXY(now, m_Last)) return;
    // Passes the absolute paper position, not an offset as the selection move does, so a skipped
    // step leaves no error behind.
    graphic->MoveHandle(m_nHandle, DevicePoint(now.x, now.y));
    GetView()->UpdateNow();
    if (keep) m_Last = now;
}

bool clsHandleDragTool::OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!clsTool::OnMouseMove(keys, x, y)) return false;
    Follow(true);
    return true;
}

bool clsHandleDragTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!clsTool::OnButtonUp(keys, x, y)) return false;
    Follow(false);
    return true;
}

// ---- tools running a tracker ----

void clsTrackerHost::TakeTracker(clsTool* tracker) {
    // The host owns the tracker from here on, and one at a time: the former is deleted before the
    // new one is taken. Following it sends the tracker's reports out through the host's own
    // notifier.
    DropTracker();
    m_pTracker = tracker;
    Follow(tracker);
}

void clsTrackerHost::DropTracker() {
    if (!m_pTracker) return;
    // The handler is removed before the delete, and the member is null before the destructor runs,
    // so nothing reaches a half-destroyed tracker through the host.
    m_pTracker->GetNotifier().RemoveHandler(this);
    delete std::exchange(m_pTracker, nullptr);
}

bool clsTrackerHost::OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    return IsTracking() ? m_pTracker->OnMouseMove(keys, x, y) : false;
}

bool clsSelectTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    DropTracker();
    clsPlotView* view = GetView();
    if (!view) return false;
    PlotTemplate& tpl = view->GetTemplate();
    const bool extend = m_bAlwaysExtend || (keys & win::MK_CONTROL) != 0;
    const Rectangle probe = view->PickRect(x, y);
    clsTool* tracker = nullptr;
    // The first graphic with a handle under the press supplies the tracker; later ones are not
    // asked. If its edit tool comes back null, the search goes on.
    auto handleOf = [&](clsGraphic* g) {
        if (g && !tracker && g->HandleAt(probe) >= 0) tracker = g->CreateEditTool(view);
    };
    // The focus graphic comes first, so its handles win where handles of several selected graphics
    // overlap.
    handleOf(tpl.GetFocus());
    if (clsGraphicList* selection = tpl.GetSelection())
        for (std::int32_t i = 0; i < selection->GetCount() && !tracker; ++i) handleOf(selection->At(i));
    // No handle was hit, so the press may change the selection. This happens before the tracker is
    // chosen, so an unselected graphic can be pressed and dragged in one go.
    if (!tracker) {
        if (clsGraphic* hit = tpl.GraphicAt(probe)) {
            clsGraphicList* selection = tpl.GetSelection();
            const bool selected = selection && selection->Holds(hit);
            // A new graphic replaces the selection, or joins it when extending. A selected one is
            // taken out when extending; otherwise the selection stays whole, so that dragging one
            // member moves them all.
            if (!selected)
                tpl.Select(hit, extend ? smAdd : smReplace);
            else if (extend)
                tpl.Deselect(hit);
        }
        // Asked again after the change above: on the selection the press starts a move, anywhere
        // else a selection band.
        if (view->HitSelection(x, y, nullptr) != -1)
            tracker = new clsSelectionMoveTool(view);
        else
            tracker = new clsSelectInRectTool(view, extend ? smAdd : smReplace);
    }
    TakeTracker(tracker);
    // If the tracker refuses the press it stays owned but not tracking; moves and the release then
    // return false, and the next press deletes it.
    return m_pTracker->OnButtonDown(keys, x, y);
}

bool clsSelectTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!IsTracking()) return false;
    // The tracker finishes first, since IsClick needs its final point.
    m_pTracker->OnButtonUp(keys, x, y);
    if (m_pTracker->IsClick()) {
        clsPlotView* view = GetView();
        clsGraphic* hit = nullptr;
        // A click off the selection clears it unless Ctrl is down; a click on a selected graphic
        // gives that graphic the focus, with the raw, unsnapped point.
        if (view->HitSelection(x, y, &hit) == -1) {
            if (!(keys & win::MK_CONTROL)) view->GetTemplate().ClearSelection();
        } else if (hit) {
            const clsDPoint at = DevicePoint(x, y);
            view->SetFocusGraphic(hit, &at);
        }
    }
    DropTracker();
    return true;
}

// ---- creating graphics ----

clsGraphic* MakeGraphicOfClass(std::int32_t cid, const Rectangle& rect) {
    switch (cid) {
        case cidText: return new clsTextGraphic(rect, "Text");
        case cidMetaText: return new clsMetaTextGraphic(rect, "Meta");
        case cidViewFrame: return new clsViewFrameGraphic(rect, "View");
        case cidPicture: return new clsPictureGraphic(rect, "Pic");
        case cidEllipse: return new clsEllipseGraphic(rect, "Ellipse");
        case cidScalebar: return new clsScalebarGraphic(rect, "Scalebar");
        case cidNorthArrow: return new clsNorthArrowGraphic(rect, "NorthArrow");
        // Any identifier not listed, cidRect included, gives a rectangle, so the result is never
        // null. The caller owns it.
        default: return new clsRectGraphic(rect, "Rect");
    }
}

clsCreateTool::clsCreateTool(clsPlotView* view, std::int32_t cid, int cursor)
    : clsTrackerHost(view, cursor), m_nClass(cid) {}

bool clsCreateTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    auto* tracker = new clsTrackTool(GetView(), true);
    // The band is computed from the tracker's points, so it is the tracker that must snap, not the
    // host.
    tracker->SetSnaps(true);
    TakeTracker(tracker);
    return m_pTracker->OnButtonDown(keys, x, y);
}

bool clsCreateTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!IsTracking()) return false;
    m_pTracker->OnButtonUp(keys, x, y);
    if (!m_pTracker->IsClick() && GetView()) {
        clsPlotView* view = GetView();
        const gdi::RectL band = m_pTracker->BandRect();
        const clsDPoint corners[2] = {view->DeviceToPaper(DevicePoint(band.left, band.top)),
                                      view->DeviceToPaper(DevicePoint(band.right, band.bottom))};
        Rectangle rect(corners, 2);
        // The band is ordered in device coordinates; the conversion to paper may reverse an axis,
        // and the size test below needs the corners in order.
        rect.Normalize();
        if (rect.Width() >= 1.0 && rect.Height() >= 1.0) {
            clsGraphic* graphic = MakeGraphicOfClass(m_nClass, rect);
            // The template takes ownership only when it accepts the graphic; otherwise it is
            // deleted here.
            if (!view->GetTemplate().AddNewGraphic(graphic, true)) delete graphic;
        }
    }
    DropTracker();
    return true;
}

// ---- lines and polylines ----

clsLineTool::clsLineTool(clsPlotView* view, bool straight)
    : clsTool(view, kCursorLine), m_bStraight(straight), m_nMax(straight ? 2 : 1000) {
    m_bSnaps = true;
}

// XOR with a white pen inverts the pixels, so drawing the same segment twice removes it. Pen and
// drawing mode are put back before the context is returned.
void clsLineTool::XorSegment(const clsDPoint& from, const clsDPoint& to) {
    gdi::DeviceContext* dc = GetView() ? GetView()->AcquireViewDC() : nullptr;
    if (!dc) return;
    const int oldMode = dc->SetROP2(gdi::R2_XORPEN);
    const gdi::Handle oldPen = dc->SelectObject(gdi::GetStockObject(gdi::WHITE_PEN));
    const gdi::PointL ends[2] = {{Whole(from.x), Whole(from.y)}, {Whole(to.x), Whole(to.y)}};
    dc->Polyline(ends, 2);
    dc->SelectObject(oldPen);
    dc->SetROP2(oldMode);
    GetView()->ReleaseViewDC(dc);
}

bool clsLineTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    // Only the first press starts the track and sets m_Start; later presses just add points, with
    // tracking on throughout.
    if (!m_bTracking) clsTool::OnButtonDown(keys, x, y);
    const clsDPoint p = ToolPoint(x, y);
    m_Points.push_back(p);
    // Three points are needed before a return to the start ends the figure, the repeated start
    // included: A, B, C, A closes a triangle.
    if (m_Points.size() >= m_nMax || (m_Points.size() >= 3 && SameXY(p, m_Start))) FinishFigure();
    return true;
}

bool clsLineTool::OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!m_bTracking) return false;
    const clsDPoint p = ToolPoint(x, y);
    if (SameXY(p, m_Current) || m_Points.empty()) return true;
    // With the left button held, a polyline is drawn freehand: each move to a new point adds that
    // point.
    const bool held = !m_bStraight && (keys & win::MK_LBUTTON) != 0;
    // A copy, because the push_back below changes the last element and may move the vector's
    // storage.
    const clsDPoint last = m_Points.back();
    // Erases the rubber line to the previous pointer position. Freehand segments are part of the
    // figure and stay on the screen.
    if (!held) XorSegment(last, m_Current);
    clsTool::OnMouseMove(keys, x, y);
    if (held) m_Points.push_back(m_Current);
    XorSegment(last, m_Current);
    if (m_Points.size() >= m_nMax) FinishFigure();
    return true;
}

// Bypasses the base so that a release does not end the track: a straight line takes two presses,
// not one drag.
bool clsLineTool::OnButtonUp(std::uint32_t, std::int32_t, std::int32_t) { return true; }

bool clsLineTool::Cancel() {
    // Ends the figure with the points placed so far instead of discarding it; a single point
    // yields nothing.
    FinishFigure();
    return true;
}

void clsLineTool::FinishFigure() {
    // The base version is named on purpose, as this class's own override does nothing. It ends the
    // track, frees the mouse and sends the ended report.
    clsTool::OnButtonUp(0, Whole(m_Current.x), Whole(m_Current.y));
    std::vector<clsDPoint> points = std::move(m_Points);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
    // figure.
    m_Points.clear();
    clsPlotView* view = GetView();
    if (view) view->InvalidateAll();  // the rubber lines go with the next paint
    if (points.size() < 2 || !view) return;
    bool closed = false;
    // The closed flag stands for the return to the start, so the repeated point is dropped.
    if (SameXY(points.front(), points.back())) {
        closed = true;
        points.pop_back();
    }
    clsList list(static_cast<std::int16_t>(sizeof(clsDPoint)), nullptr);
    const clsDPoint* before = nullptr;
    for (const clsDPoint& p : points) {
        // Drops repeated neighbours, as two presses on one spot leave: A, A, B becomes A, B.
        if (before && SameXY(p, *before)) continue;
        before = &p;
        const clsDPoint paper = view->DeviceToPaper(p);
        const clsDPoint plain(paper.x, paper.y, UNASSIGNED_DOUBLE, 0);
        list.Add(&plain);
    }
    if (list.GetCount() < 2) return;
    // Two points cannot enclose anything, so A, B, A ends as an open line from A to B.
    auto* line = new clsLineGraphic(list, closed && list.GetCount() >= 3, "Line");
    if (!view->GetTemplate().AddNewGraphic(line, true)) delete line;
}

// ---- the factory ----

namespace {
ToolFactory gToolFactory = nullptr;
}

clsTool* CreateTool(std::int32_t toolid, clsPlotView* view) {
    // An installed factory is asked first and may replace any tool; returning null leaves the
    // identifier to the switch below.
    if (gToolFactory)
        if (clsTool* tool = gToolFactory(toolid, view)) return tool;
    switch (toolid) {
        case toolTrack: return new clsTrackTool(view, false);
        case toolTrackBand: return new clsTrackTool(view, true);
        case toolZoomMarquee: return new clsZoomTool(view);
        case toolSelectIn: return new clsSelectInRectTool(view, smReplace);
        case toolPickup: return new clsPickupTool(view);
        case toolSelect: return new clsSelectTool(view, false);
        case toolSelectPlus: return new clsSelectTool(view, true);
        case toolRectangle: return new clsCreateTool(view, cidRect, kCursorRect);
        case toolLine: return new clsLineTool(view, true);
        case toolPolyline: return new clsLineTool(view, false);
        case toolEllipse: return new clsCreateTool(view, cidEllipse, kCursorEllipse);
        case toolTextFrame: return new clsCreateTool(view, cidText, kCursorText);
        case toolMetaText: return new clsCreateTool(view, cidMetaText, kCursorText);
        case toolViewFrame: return new clsCreateTool(view, cidViewFrame, kCursorRect);
        case toolPicture: return new clsCreateTool(view, cidPicture, kCursorRect);
        case toolScalebar: return new clsCreateTool(view, cidScalebar, kCursorRect);
        case toolNorthArrow: return new clsCreateTool(view, cidNorthArrow, kCursorRect);
        case toolVFZoomMarquee: return new clsViewFrameZoomTool(view);
        case toolVFPickupOrg: return new clsViewFramePickTool(view, 0);
        case toolVFPickupCentre: return new clsViewFramePickTool(view, 1);
        case toolVFPickupGrid: return new clsViewFramePickTool(view, 2);
        case toolVFDragScroll: return new clsViewFramePanTool(view);
        case toolVFMaskMarquee: return new clsViewFrameMaskTool(view);
        // Unknown identifiers, and toolNothing, get a null tool object, not a null pointer. The
        // caller owns whatever is returned.
        default: return new clsNullTool(view);
    }
}

// Returns the former factory so that the caller can put it back; null restores the built-in tools
// alone.
ToolFactory SetToolFactory(ToolFactory factory) { return std::exchange(gToolFactory, factory); }

}  // namespace pagecomposer
