// The detail-sheet window: one sheet of the detail sheets at a place at a time, in its own map
// view with every other area hidden. Its toolbar steps through the sheets, zooms to the whole
// sheet, in and out, switches the magnifier, undoes view changes and arms a marquee zoom or a
// copy of a part of the view to the clipboard. On the map a held press pans (scrolling on near
// an edge), a press in the magnifier moves it, and an armed tool draws a rubber band.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "vanilla/startup/VIEWDRAG_MODULE.h"
#include "vanilla/startup/clsDetailSheet.h"

namespace platform::forms {
template <class C>
class ControlArray;
class Label;
class Module;
class Timer;
}
namespace panelkit {
class ObToolbar;
}

class frmDetailSheet : public platform::forms::Form {
public:
    explicit frmDetailSheet(platform::forms::Module& module);

    // A new window of the module's, not loaded; it is deleted at the loop's turn after its
    // unload. Each call makes another.
    static frmDetailSheet& Create();
    // A new window on the sheets, loaded, shown and refreshed: the opener's one call.
    static frmDetailSheet& Open(std::vector<clsDetailSheet> sheets);

    // The sheets, given before the window loads; none given is an error at load.
    std::optional<std::vector<clsDetailSheet>> DetailSheets;

    platform::forms::HostedControl& dsView();
    // The sheet's view (none before InitSheetView or without a map control).
    platform::com::Late View() const { return view_; }
    platform::forms::ControlArray<panelkit::ObToolbar>& bar();
    // The status panels, standing in for the bar set's status bar.
    platform::forms::Label& DetailSheetName();
    platform::forms::Label& DetailSheetCount();
    // The drag timer: one pass of a pan or a magnifier drag a tick.
    platform::forms::Timer& tmrDrag();
    static constexpr std::int32_t kDragTickMs = 16;

    // A toolbar command, compared in capitals; state 1 for a push button that is down.
    void ExecuteCommand(const std::string& command, std::int16_t state);
    // The whole current sheet, its name and the number of sheets, only its area shown.
    void RefreshForm();
    // A bitmap of the map rectangle between the two corners on the clipboard.
    void CopyViewToClipboard(std::int32_t& x0, std::int32_t& y0, std::int32_t& x1, std::int32_t& y1);
    // The class cursor of the map controls through dsView's window; Restore: the arrow.
    void RestoreDSCursor();
    void SetDSCursor(std::uint32_t& cursor);

    // The first sheet marked Visible becomes current (index 1); false without sheets or mark.
    bool FindVisibleSheet();
    void InitSheetView();
    void ShowSheetArea();
    // The view shows the sheet's rectangle and its features, the scale not snapped.
    void ZoomToWholeSheet();
    // The rectangle of a sheet (left, bottom, width, height) with its features' (none when
    // their width or height is 0, each direction apart).
    static VIEWDRAG_MODULE::MapBox WholeSheetBox(const VIEWDRAG_MODULE::MapBox& sheet,
                                                 const VIEWDRAG_MODULE::MapBox& features);
    void LayoutSheet();
    // Arms or ends a tool (busy while it runs, so its own broadcast does not enter it again).
    void SheetToolCommand(const std::string& command, std::int16_t state);
    void ZoomInBy(float factor);
    void ZoomOutBy(float factor);
    void ZoomByAt(float factor, double x, double y);

    // The toolbar's events, by the bar's index.
    void bar_Click(std::int16_t index);
    void bar_Change(std::int16_t index);
    void bar_SpinUp(std::int16_t index);
    void bar_SpinDown(std::int16_t index);
    // The view's events: X and Y of the mouse in twips, of a tap in pixels.
    void dsView_Zoomed(double oldZoom, double newZoom);
    void dsView_Tap(std::int32_t& count, bool hold, std::int32_t& x, std::int32_t y);
    void dsView_MouseMove(std::int16_t button, std::int16_t shift, float x, float y);
    void dsView_MouseUp(std::int16_t button, std::int16_t shift, float x, float y);
    void dsView_KeyPress(std::int16_t& keyAscii);

    // The map interaction.
    void BeginPan();
    void EndPan();
    void PanWithEdgeScroll();
    void DragMagnifier();
    void BeginRubberBand();
    void DragRubberBand();
    void EndRubberBand();
    // One tick of the drag timer.
    void tmrDrag_Timer();

    // The tool modes.
    enum : std::int16_t {
        kIdle = 0,
        kPanning = 1,
        kPanPressed = 2,
        kMagnifierDrag = 9,
        kMarqueeZoomDrawing = 11,
        kMarqueeZoomArmed = 12,
        kCopyViewDrawing = 14,
        kCopyViewArmed = 15,
    };
    // The cursors the Tap answer asks of the map control.
    static constexpr std::int32_t kTapShowCursor = 111;
    static constexpr std::int32_t kPanCursor = 126;
    static constexpr std::int32_t kMagnifierCursor = 129;

    clsDetailSheet CurrentSheet;
    std::int32_t CurrentIndex = 0;
    std::int16_t ToolMode = 0;
    std::int16_t SubMode = 0;
    bool ignoreZoomOutLimit = false;
    // The pan and magnifier state, and the rubber band.
    VIEWDRAG_MODULE::clsViewDrag Drag;
    VIEWDRAG_MODULE::clsRubberBand Band;
    // The pointer at the last mouse event, in view pixels.
    std::int32_t PointerX = 0, PointerY = 0;
    // The message of a load without a sheet to show.
    static constexpr const char* kNoSheet =
        "There has been an error within the DS system. Please close down the DS window";

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void dsView_ObjectEvent(const std::string& name, std::vector<platform::com::Variant>& args);
    // The view's size in pixels.
    double ViewPixelsX();
    double ViewPixelsY();
    void RecordPointer(float x, float y);
    void WireBars();
    std::string BarTag(std::int16_t index);
    void SetSheet(std::int32_t index);

    platform::forms::HostedControl* dsView_ = nullptr;
    platform::forms::ControlArray<panelkit::ObToolbar>* bar_ = nullptr;
    platform::forms::Label* DetailSheetName_ = nullptr;
    platform::forms::Label* DetailSheetCount_ = nullptr;
    platform::forms::Timer* tmrDrag_ = nullptr;
    platform::com::Late view_;
    bool busy_ = false;
    // A magnifier drag has begun (its backdrop is up) and not yet ended.
    bool magnifierRunning_ = false;
};
