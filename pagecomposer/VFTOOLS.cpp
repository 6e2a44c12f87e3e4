// The view-frame tools.
#include "pagecomposer/VFTOOLS.h"

#include <algorithm>
#include <utility>

#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/TOOLS.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/window/window.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace pagecomposer {
namespace {

// Turns mouse presses, moves and releases into changes of a view frame's scale, centre, grid
// origin or mask. A press stores the frame under the pointer as the target, and the base release
// clears it, so a derived tool does its work before calling the base. The band tools keep a
// tracker from press to release and hand its rectangle to ApplyBand. The pan tool instead raises
// the frame's pan count during the drag and shifts the centre as the pointer moves.
clsDPoint DevicePoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

bool HasValue(const clsDPoint& p) { return p.x != UNASSIGNED_DOUBLE && p.y != UNASSIGNED_DOUBLE; }

// Scale denominators; the upper bound lies below the 32-bit maximum, so the clamped zoom result
// fits the cast to int32.
constexpr double kMinScale = 50.0, kMaxScale = 500000000.0;

}  // namespace

// ---- the base ----

clsViewFrameTool::clsViewFrameTool(clsPlotView* view, int cursor) : clsTool(view, cursor) {
    m_hNoFrame = win::LoadCursor(ToolCursorModule(), kCursorViewFrame);
}

clsViewFrameTool::~clsViewFrameTool() {
    if (m_hNoFrame) win::DestroyCursor(m_hNoFrame);
}

// The pick square can touch a frame while the pointer itself is outside it; the extent test in
// paper units rejects that hit. Another kind of graphic on top hides the frame.
clsViewFrameGraphic* clsViewFrameTool::FindFrameAt(std::int32_t x, std::int32_t y) const {
    clsPlotView* view = GetView();
    if (!view) return nullptr;
    clsGraphic* hit = view->GetTemplate().GraphicAt(view->PickRect(x, y));
    if (!hit || !hit->IsKindOf(cidViewFrame)) return nullptr;
    Rectangle extent;
    hit->GetExtent(&extent);
    if (!extent.Contains(view->DeviceToPaper(DevicePoint(x, y)))) return nullptr;
    return dynamic_cast<clsViewFrameGraphic*>(hit);
}

// On failure out is left as it was; the pan tool relies on this for its start point. The false
// given to PaperToMap admits points outside the frame.
bool clsViewFrameTool::TargetMapPoint(const clsDPoint& device, clsDPoint* out) const {
    const clsViewFrameGraphic* target = GetTarget();
    if (!target || !target->HasCentre() || target->GetViewScale() <= 0 || !GetView()) return false;
    *out = target->PaperToMap(GetView()->DeviceToPaper(device), false);
    return true;
}

Rectangle clsViewFrameTool::BandToPaper(const gdi::RectL& band) const {
    const clsDPoint corners[2] = {GetView()->DeviceToPaper(DevicePoint(band.left, band.top)),
                                  GetView()->DeviceToPaper(DevicePoint(band.right, band.bottom))};
    // Device and paper y may run in opposite directions, so the corners can arrive swapped; sizes
    // are read from the result.
    Rectangle paper(corners, 2);
    paper.Normalize();
    return paper;
}

bool clsViewFrameTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    clsViewFrameGraphic* frame = FindFrameAt(x, y);
    if (!frame) return false;
    // Set before the base class handles the press, so the target is in place for whatever that
    // call sets off.
    m_Target.Reset(frame);
    ToolUse use(this);
    return clsTool::OnButtonDown(keys, x, y);
}

bool clsViewFrameTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    m_Target.Reset(nullptr);
    ToolUse use(this);
    return clsTool::OnButtonUp(keys, x, y);
}

bool clsViewFrameTool::OnSetCursor(std::int32_t x, std::int32_t y) {
    if (!FindFrameAt(x, y)) {
        win::SetCursor(m_hNoFrame);
        return true;
    }
    return clsTool::OnSetCursor(x, y);
}

// ---- the band tools ----

clsViewFrameBandTool::~clsViewFrameBandTool() { delete std::exchange(m_pTracker, nullptr); }

bool clsViewFrameBandTool::IsTracking() const { return m_pTracker && m_pTracker->IsTracking(); }

bool clsViewFrameBandTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!clsViewFrameTool::OnButtonDown(keys, x, y)) return false;
    delete std::exchange(m_pTracker, nullptr);
    // The tracker only draws the band: the Action reports are this tool's own, one of each
    // per step, as every other tool gives them.
    m_pTracker = new clsTrackTool(GetView(), true);
    m_pTracker->OnButtonDown(keys, x, y);
    return true;
}

bool clsViewFrameBandTool::OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    bool moved;
    {
        ToolUse use(this);
        moved = clsTool::OnMouseMove(keys, x, y);
    }
    if (IsTracking()) m_pTracker->OnMouseMove(keys, x, y);
    return moved;
}

void clsViewFrameBandTool::DropTracker(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    m_pTracker->Finish(keys, x, y);
    delete std::exchange(m_pTracker, nullptr);  // takes its band off the screen
}

bool clsViewFrameBandTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (m_pTracker) {
        // Read before EndTrack, which may end the tracking state; without a live track no band is
        // applied. The rectangle is copied out before DropTracker deletes the tracker.
        const bool tracking = m_pTracker->IsTracking();
        m_pTracker->EndTrack(keys, x, y);
        const gdi::RectL band = m_pTracker->BandRect();
        // The band goes first: what the band does paints the frame again.
        DropTracker(keys, x, y);
        if (clsViewFrameGraphic* target = GetTarget(); tracking && target) ApplyBand(*target, band);
    }
    return clsViewFrameTool::OnButtonUp(keys, x, y);
}

// ---- zoom ----

clsViewFrameZoomTool::clsViewFrameZoomTool(clsPlotView* view) : clsViewFrameBandTool(view, kCursorZoom) {}

void clsViewFrameZoomTool::ApplyBand(clsViewFrameGraphic& target, const gdi::RectL& band) {
    if (band.right - band.left <= 5 || band.bottom - band.top <= 5) return;
    clsDPoint centre;
    // The centre is worked out while the old scale still holds, since after SetViewScale the same
    // device point would map elsewhere. Success also means that the scale divided below is above
    // 0.
    if (!TargetMapPoint(DevicePoint((band.left + band.right) / 2.0, (band.top + band.bottom) / 2.0), &centre)) return;
    const Rectangle paper = BandToPaper(band);
    const Rectangle extent = target.GetFrameExtent();
    // The smaller ratio keeps the whole band in view. A 50 by 50 band in a 200 by 100 frame gives
    // min(4, 2) = 2, so a scale of 10000 becomes 5000.
    const double f = std::min(extent.Width() / paper.Width(), extent.Height() / paper.Height());
    const double scale = std::clamp(target.GetViewScale() / f, kMinScale, kMaxScale);
    target.SetViewScale(static_cast<std::int32_t>(scale));
    target.SetViewCentre(centre);
}

// ---- pick ----

clsViewFramePickTool::clsViewFramePickTool(clsPlotView* view, std::int32_t mode)
    : clsViewFrameTool(view, kCursorPickup), m_nMode(mode) {}

bool clsViewFramePickTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    clsDPoint map;
    // The release point counts, not the press point, but the frame is the one found at the press.
    if (clsViewFrameGraphic* target = GetTarget(); target && TargetMapPoint(DevicePoint(x, y), &map)) {
        if (m_nMode == 0) target->SetCornerAt(map);
        if (m_nMode == 1) target->SetViewCentre(map);
        if (m_nMode == 2) target->GetViewGrid().SetMapOrigin(map.x, map.y);
    }
    return clsViewFrameTool::OnButtonUp(keys, x, y);
}

// ---- pan ----

clsViewFramePanTool::clsViewFramePanTool(clsPlotView* view) : clsViewFrameTool(view, kCursorDragScroll) {}

clsViewFramePanTool::~clsViewFramePanTool() {
    // Else the frame would show its kept picture moved for good and never ask again.
    if (clsViewFrameGraphic* target = GetTarget(); m_bTracking && target && target->GetPanCount() > 0) {
        // Takes back the one step this tool added at the press.
        target->SetPanCount(static_cast<std::int16_t>(target->GetPanCount() - 1));
        target->SetRenderNeeded();
    }
}

bool clsViewFramePanTool::OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (!clsViewFrameTool::OnButtonDown(keys, x, y)) return false;
    if (clsViewFrameGraphic* target = GetTarget()) {
        m_SavedCentre = target->GetViewCentre();
        // Cleared first, so a failed mapping cannot leave the start of an earlier drag behind;
        // OnMouseMove then moves nothing.
        m_StartPoint = DevicePoint(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE);
        TargetMapPoint(DevicePoint(x, y), &m_StartPoint);
        // While the count is not 0, painting reuses the kept picture instead of calling the
        // server. Each increment needs its one decrement, in OnButtonUp or the destructor.
        target->SetPanCount(static_cast<std::int16_t>(target->GetPanCount() + 1));
    }
    return true;
}

bool clsViewFramePanTool::OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    clsViewFrameGraphic* target = GetTarget();
    clsDPoint now;
    // A frame without a centre at the press stays without one: there is nothing to move.
    if (m_bTracking && target && HasValue(m_SavedCentre) && HasValue(m_StartPoint) &&
        TargetMapPoint(DevicePoint(x, y), &now)) {
        // The point under the pointer as the centre of the press would map it.
        const clsDPoint& centre = target->GetViewCentre();
        // Earlier moves of this drag already shifted the mapping, so that shift is taken out. With
        // saved centre 1000 and start 1200, a pointer at 1250 in the old mapping gives 1000 + 1200
        // - 1250 = 950. The next move on the same spot reads 1200, cx is 1200 + 50 = 1250, and the
        // result stays 950.
        const double cx = now.x - (centre.x - m_SavedCentre.x), cy = now.y - (centre.y - m_SavedCentre.y);
        clsDPoint moved = m_SavedCentre;
        moved.x = m_SavedCentre.x + (m_StartPoint.x - cx);
        moved.y = m_SavedCentre.y + (m_StartPoint.y - cy);
        target->SetViewCentre(moved);
        if (GetView()) GetView()->UpdateNow();
    }
    ToolUse use(this);
    return clsTool::OnMouseMove(keys, x, y);
}

bool clsViewFramePanTool::OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
    if (clsViewFrameGraphic* target = GetTarget(); m_bTracking && target && target->GetPanCount() > 0) {
        target->SetPanCount(static_cast<std::int16_t>(target->GetPanCount() - 1));
        // A press without movement leaves the flag clear and the picture valid, so no repaint is
        // asked for.
        if (target->GetPanCount() == 0 && (!target->HasPicture() || target->IsRenderNeeded())) target->Changed();
    }
    return clsViewFrameTool::OnButtonUp(keys, x, y);
}

// ---- mask ----

clsViewFrameMaskTool::clsViewFrameMaskTool(clsPlotView* view) : clsViewFrameBandTool(view, kCursorMask) {}

void clsViewFrameMaskTool::ApplyBand(clsViewFrameGraphic& target, const gdi::RectL& band) {
    // Stored relative to the frame: with the frame's corner at (20, 30), a band from (50, 60) to
    // (90, 100) becomes origin (30, 30), size 40 by 40.
    const Rectangle paper = BandToPaper(band);
    const Rectangle extent = target.GetFrameExtent();
    target.SetMask(Rectangle(paper.MinX() - extent.MinX(), paper.MinY() - extent.MinY(), paper.Width(), paper.Height()));
}

}  // namespace pagecomposer
