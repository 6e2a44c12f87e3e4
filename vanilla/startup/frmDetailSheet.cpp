/*
 * Runs a window that shows one detail sheet in a hosted map view, and turns toolbar commands and
 * mouse events into calls on that view. Open stores the sheets before Load, because Form_Load
 * picks the current sheet from them, and InitSheetView then fills view_, on which the zoom, pan
 * and tool methods depend. Mouse handling is a state machine on ToolMode: the press or the armed
 * tool sets the mode, moves record the pointer, and the release ends the action. Pans and
 * magnifier drags run on the drag timer, which reads the last recorded pointer. Tool buttons go
 * through a broadcast that comes back in Signal_Change, where cursor and button states are brought
 * in line with ToolMode.
 */
#include "vanilla/startup/frmDetailSheet.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "panelkit/OBTOOLBAR.h"
#include "platform/forms/controls.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/clipboard.h"
#include "platform/win/loop.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
namespace win = platform::win;
namespace gdi = platform::gdi;
using com::Variant;

namespace TREVAST_MODULE {
// The state of the latest tool command, written by SheetToolCommand just before it broadcasts, so
// that code run by the broadcast can read it.
std::int16_t aCmdFlag = 0;
}

namespace {

// The instances Create made that have not gone yet.
std::vector<std::unique_ptr<frmDetailSheet>>& Instances() {
    // The vector holds pointers, so the references Create and Open hand out stay valid when a
    // later window makes the vector grow.
    static std::vector<std::unique_ptr<frmDetailSheet>> instances;
    return instances;
}

// The window as the toolbar library takes it.
Variant FormFace(forms::Form& window) { return TREVAST_MODULE::ToolbarWindow(window); }


// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The rounded value must fit in 32
// bits, because the cast does not check it.
std::int32_t RoundLong(double v) { return static_cast<std::int32_t>(com::round_half_even(v)); }

// The status row under the view, standing in for the bar set's status bar.
constexpr double kPanelHeight = 300;

}  // namespace

frmDetailSheet::frmDetailSheet(forms::Module& module) : Form("frmDetailSheet", module) {
    Drag.clock = {};
}

frmDetailSheet& frmDetailSheet::Create() {
    auto& instances = Instances();
    instances.push_back(std::make_unique<frmDetailSheet>(forms::ThisModule()));
    return *instances.back();
}

// The order matters: the sheets must be in place before Load, since Form_Load looks for a visible
// one among them. When the load finds no sheet or no map control, view_ stays empty and the
// refresh is skipped, but the window is still shown and returned. The reference is good until the
// deletion that Form_Unload posts.
frmDetailSheet& frmDetailSheet::Open(std::vector<clsDetailSheet> sheets) {
    frmDetailSheet& window = Create();
    window.DetailSheets = std::move(sheets);
    window.Load();
    window.setCaption(STDFMT_MODULE::StdFmtMsg("Detail Sheet"));
    TREVAST_MODULE::RefreshFormControls(window);
    TOPMOST_MODULE::ShowTopmost(window);
    if (window.view_) window.RefreshForm();
    return window;
}

void frmDetailSheet::createControls() {
    setCaption("Detail Sheet");
    Move(forms::kOmitted, forms::kOmitted, 7200, 6000);
    dsView_ = &add<forms::HostedControl>("dsView", nullptr, frmTrevast::NewMapControl);
    dsView_->setTypeName("OrbelView");
    dsView_->Move(0, 0, 7080, 5300);
    // The map control reports its events through this one callback by name, and dsView_ObjectEvent
    // sorts them out.
    dsView_->ObjectEvent = [this](const std::string& name, std::vector<Variant>& args) {
        dsView_ObjectEvent(name, args);
    };
    bar_ = &addArray<panelkit::ObToolbar>("bar");
    (*bar_)(0).setVisible(false);
    DetailSheetName_ = &add<forms::Label>("DetailSheetName");
    DetailSheetName_->Move(0, 5300, 5000, kPanelHeight);
    DetailSheetCount_ = &add<forms::Label>("DetailSheetCount");
    DetailSheetCount_->Move(5000, 5300, 2000, kPanelHeight);
    tmrDrag_ = &add<forms::Timer>("tmrDrag");
    // The timer gets its interval here but stays off until a pan or a magnifier drag has made its
    // first pass.
    tmrDrag_->setInterval(kDragTickMs);
    tmrDrag_->setEnabled(false);
    tmrDrag_->Tick = [this] { tmrDrag_Timer(); };
}

forms::HostedControl& frmDetailSheet::dsView() {
    // The pointer is null until createControls has run, so touch() comes before it is read. The
    // four accessors below follow the same order.
    touch();
    return *dsView_;
}

forms::ControlArray<panelkit::ObToolbar>& frmDetailSheet::bar() {
    touch();
    return *bar_;
}

forms::Label& frmDetailSheet::DetailSheetName() {
    touch();
    return *DetailSheetName_;
}

forms::Label& frmDetailSheet::DetailSheetCount() {
    touch();
    return *DetailSheetCount_;
}

forms::Timer& frmDetailSheet::tmrDrag() {
    touch();
    return *tmrDrag_;
}

// ---- load, layout, unload ----

void frmDetailSheet::Form_Load() {
    // InitSheetView needs both a current sheet and a live map object, so both are tested first. If
    // either is missing, view_ stays empty and the methods that test it do nothing.
    ignoreZoomOutLimit = false;
    if (FindVisibleSheet() && dsView_->object()) {
        InitSheetView();
        ShowSheetArea();
        RefreshForm();
        ZoomToWholeSheet();
        return;
    }
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kNoSheet), 48);
}

bool frmDetailSheet::FindVisibleSheet() {
    if (!DetailSheets) return false;
    for (const clsDetailSheet& sheet : *DetailSheets) {
        if (!sheet.Visible) continue;
        // This is a copy: later changes to the entry in DetailSheets do not show in CurrentSheet
        // until SetSheet copies again.
        CurrentSheet = sheet;
        CurrentIndex = 1;
        return true;
    }
    return false;
}

void frmDetailSheet::InitSheetView() {
    view_ = ENGINECALL::Engine([&] { return com::Late(dsView_->get("View")); });
    Drag.settings = VIEWDRAG_MODULE::EdgeScrollSettings{0.15f, 0.1f, 0.2f, 5, 4};
    Drag.refineAtTimeout = false;
    Drag.passWithoutAnchor = false;
    ShowSheetArea();
    ENGINECALL::Engine([&] {
        if (TREVAST_MODULE::MapDocument) {
            // adopt takes over a reference without adding one, so the count is raised first.
            // Without the AddRef, the Variant's release would use up the reference that
            // MapDocument itself holds.
            TREVAST_MODULE::MapDocument->AddRef();
            view_.put("Document", Variant::adopt(TREVAST_MODULE::MapDocument.get()));
        }
        view_.put("PenMode", Variant(std::int32_t{0}));
        view_.put("PropertySet", Variant(std::int32_t{100}));
        view_.put("ByteAlign", Variant(true));
    });
    ToolMode = 0;
    SubMode = 0;
    Band.window = dsView_->controlWindow();
    Band.twipsX = SCREEN_MODULE::TwipsPerPixelX();
    Band.twipsY = SCREEN_MODULE::TwipsPerPixelY();
    if (TREVAST_MODULE::ObctrlsLibrary) {
        const Variant form = FormFace(*this);
        ENGINECALL::Engine([&] {
            com::Late(TREVAST_MODULE::ObctrlsLibrary)
                .call("ObTSetup", {form, Variant::from_utf8("DetailSheet"), Variant::from_utf8("")});
        });
    }
    // Handlers go to the bars that exist at this moment, so this follows the toolbar library's
    // setup. A bar added to the array later would have no handlers until WireBars ran again.
    WireBars();
}

void frmDetailSheet::ShowSheetArea() {
    if (!view_) return;
    ENGINECALL::Engine([&] {
        // The earlier settings are cleared first, then the default is hidden, then the current
        // area is switched on. Without the clearing, stepping from one sheet to the next would
        // leave the previous sheet's area visible as well.
        view_.call("ClearAreaProperties");
        com::Late(view_.get("DefaultAreaProperty")).put("Visible", Variant(false));
        com::Late(view_.get("AreaProperty", {Variant(CurrentSheet.AreaID)})).put("Visible", Variant(true));
    });
}

// Also the second half of SetSheet: CurrentSheet must already hold the new sheet, because the
// zoom, the name panel and the area shown are taken from it. Without a view the zoom and the area
// are skipped and the two panels are still written.
void frmDetailSheet::RefreshForm() {
    ZoomToWholeSheet();
    const std::string count = std::to_string(DetailSheets ? DetailSheets->size() : 0);
    TREVAST_MODULE::StatusMsg(this, "DetailSheetName", CurrentSheet.VisibleName, false);
    TREVAST_MODULE::StatusMsg(this, "DetailSheetCount", count, false);
    ShowSheetArea();
}

void frmDetailSheet::ZoomToWholeSheet() {
    if (!view_) return;
    double left = 0, right = 0, bottom = 0, top = 0;
    ENGINECALL::Engine([&] {
        if (!TREVAST_MODULE::MapDocument) return;
        com::Late area;
        // A sheet the document does not hold zooms to the empty rectangle at the origin.
        vb::resumeNext([&] {
            area = ENGINECALL::ObjectOf(
                com::Late(TREVAST_MODULE::MapDocument).get("Area", {Variant(CurrentSheet.AreaID)}));
        });
        if (!area) return;
        const VIEWDRAG_MODULE::MapBox box = WholeSheetBox(
            {vb::CDbl(area.get("SheetLeft")), vb::CDbl(area.get("SheetBottom")), vb::CDbl(area.get("SheetWidth")),
             vb::CDbl(area.get("SheetHeight"))},
            {vb::CDbl(area.get("FeaturesLeft")), vb::CDbl(area.get("FeaturesBottom")),
             vb::CDbl(area.get("FeaturesWidth")), vb::CDbl(area.get("FeaturesHeight"))});
        left = box.x;
        bottom = box.y;
        right = box.x + box.width;
        top = box.y + box.height;
    });
    // Set just before the zoom so that the Zoomed event it causes passes the flag to the hook.
    // dsView_Zoomed then clears it, which limits the exemption to one event.
    ignoreZoomOutLimit = true;
    TREVAST_MODULE::ZoomToShow(view_, left, bottom, right - left, top - bottom, true);
}

// Builds the union of the two rectangles from their edges, then turns the edges back into a size.
// For a sheet {0, 0, 100, 50} and features {-10, 5, 60, 70} the edges are left -10, right 100,
// bottom 0 and top 75, so the result is {-10, 0, 110, 75}. With a feature width of 0 the
// horizontal part would be the sheet's own 0 and 100, while the vertical part would still be
// joined.
VIEWDRAG_MODULE::MapBox frmDetailSheet::WholeSheetBox(const VIEWDRAG_MODULE::MapBox& sheet,
                                                      const VIEWDRAG_MODULE::MapBox& features) {
    const double left = features.width == 0 ? sheet.x : std::min(features.x, sheet.x);
    const double right = features.width == 0 ? sheet.x + sheet.width
                                              : std::max(features.x + features.width, sheet.x + sheet.width);
    const double bottom = features.height == 0 ? sheet.y : std::min(features.y, sheet.y);
    const double top = features.height == 0 ? sheet.y + sheet.height
                                            : std::max(features.y + features.height, sheet.y + sheet.height);
    return {left, bottom, right - left, top - bottom};
}

void frmDetailSheet::dsView_Zoomed(double oldZoom, double newZoom) {
    HOOKS_MODULE::HookZoomed(*this, view_, oldZoom, newZoom, "DS" + TREVAST_MODULE::CurrentDatasourceGroup,
                             ignoreZoomOutLimit);
    ignoreZoomOutLimit = false;
}

void frmDetailSheet::Form_Resize() { LayoutSheet(); }

void frmDetailSheet::LayoutSheet() {
    // A minimized window has no useful client area, so the controls keep their last places.
    if (WindowState() == forms::vbMinimized) return;
    std::int16_t l = 0, t = 0, r = 0, b = 0;
    if (TREVAST_MODULE::ObctrlsLibrary) {
        Variant vl, vt, vr, vb;
        for (Variant* v : {&vl, &vt, &vr, &vb}) {
            // The library writes its four results straight into l, t, r and b through these
            // by-reference 16-bit variants. The locals must therefore outlive the call, and their
            // type must stay std::int16_t to match VT_I2.
            v->vt = com::VT_BYREF | com::VT_I2;
        }
        vl.piVal = &l;
        vt.piVal = &t;
        vr.piVal = &r;
        vb.piVal = &b;
        const Variant form = FormFace(*this);
        ENGINECALL::Engine([&] { com::Late(TREVAST_MODULE::ObctrlsLibrary).call("ObTLayout", {form, vl, vt, vr, vb}); });
    } else {
        // No toolbars: the client area above the status row.
        r = static_cast<std::int16_t>(std::clamp(ScaleWidth(), 0.0, 32767.0));
        b = static_cast<std::int16_t>(std::clamp(ScaleHeight() - kPanelHeight, 0.0, 32767.0));
    }
    if (r - l < 1 || b - t < 1) return;
    dsView_->Move(l, t, r - l, b - t);
    // The name panel takes 70 percent of the width and the count panel the rest: for a view 1000
    // wide, 700 and 300. The lower bound of 1 keeps a very narrow window from giving a panel no
    // width.
    DetailSheetName_->Move(0, b, std::max(1.0, (r - l) * 0.7), kPanelHeight);
    DetailSheetCount_->Move(std::max(1.0, (r - l) * 0.7), b, std::max(1.0, (r - l) * 0.3), kPanelHeight);
}

void frmDetailSheet::Form_Unload(std::int16_t& cancel) {
    (void)cancel;
    // The timer stops before the view is let go, so no drag pass starts on a view that is being
    // taken down.
    tmrDrag_->setEnabled(false);
    if (TREVAST_MODULE::ObctrlsLibrary) {
        const Variant form = FormFace(*this);
        ENGINECALL::Engine([&] { com::Late(TREVAST_MODULE::ObctrlsLibrary).call("ObTUnloadBars", {form}); });
    }
    view_ = {};
    // The instance goes once its unload has returned, unless it was loaded again.
    auto& instances = Instances();
    const auto it = std::find_if(instances.begin(), instances.end(),
                                 [&](const std::unique_ptr<frmDetailSheet>& held) { return held.get() == this; });
    // A window that is not in the list, such as one not made by Create or one whose deletion is
    // already posted, is left to whoever holds it.
    if (it == instances.end()) return;
    // Ownership moves from the list to the posted closure. Erasing the entry without the release
    // would delete this object while its own unload is still running. When the closure runs, it
    // either puts the window back in the list or deletes it.
    frmDetailSheet* going = it->release();
    instances.erase(it);
    win::MessageLoop::post([going] {
        if (going->loaded())
            Instances().emplace_back(going);
        else
            delete going;
    });
}

// ---- the toolbar ----

void frmDetailSheet::WireBars() {
    for (std::int16_t i = bar_->LBound(); i <= bar_->UBound(); ++i) {
        // The array may have gaps between its bounds, so an index is checked before it is used.
        // The lambdas keep the index by value, because the loop variable is gone when they run.
        if (!bar_->exists(i)) continue;
        panelkit::ObToolbar& b = (*bar_)(i);
        b.Click = [this, i] { bar_Click(i); };
        b.Change = [this, i](float) { bar_Change(i); };
        b.SpinUp = [this, i](float) { bar_SpinUp(i); };
        b.SpinDown = [this, i](float) { bar_SpinDown(i); };
    }
}

std::string frmDetailSheet::BarTag(std::int16_t index) { return vb::CStr((*bar_)(index).ButtonTag()); }

void frmDetailSheet::bar_Click(std::int16_t index) {
    panelkit::ObToolbar& b = (*bar_)(index);
    // The pushed flag is read for button type 10 alone; other types send state 0, which
    // SheetToolCommand takes as switching the tool off.
    const bool down = b.ButtonType() == 10 && (b.PushButtonFlags() & 128) != 0;
    ExecuteCommand(BarTag(index), down ? 1 : 0);
}

void frmDetailSheet::bar_Change(std::int16_t index) { ExecuteCommand(BarTag(index), 0); }
// The suffix makes one button into two commands: the tag DetailSheetSpin becomes
// DETAILSHEETSPIN_SPINUP once ExecuteCommand has put it in capitals.
void frmDetailSheet::bar_SpinUp(std::int16_t index) { ExecuteCommand(BarTag(index) + "_SpinUp", 0); }
void frmDetailSheet::bar_SpinDown(std::int16_t index) { ExecuteCommand(BarTag(index) + "_SpinDown", 0); }

// The index counts from 1, so index 1 reads element 0. The caller must have sheets and keep the
// index between 1 and their number, as nothing is checked here.
void frmDetailSheet::SetSheet(std::int32_t index) {
    CurrentIndex = index;
    CurrentSheet = (*DetailSheets)[static_cast<std::size_t>(index - 1)];
    RefreshForm();
}

void frmDetailSheet::ExecuteCommand(const std::string& command, std::int16_t state) {
    const std::string word = vb::UCase(command);
    const std::int32_t count = DetailSheets ? static_cast<std::int32_t>(DetailSheets->size()) : 0;
    if (word == "WHOLEAREA") {
        ZoomToWholeSheet();
    } else if (word == "DETAILSHEETSPIN_SPINDOWN") {
        if (count == 0) return;
        // Stepping wraps round at both ends. With 3 sheets, down from 1 goes to 3, and up from 3
        // goes to 1. With one sheet both directions select it again.
        SetSheet(CurrentIndex <= 1 ? count : CurrentIndex - 1);
    } else if (word == "DETAILSHEETSPIN_SPINUP") {
        if (count == 0) return;
        SetSheet(CurrentIndex >= count ? 1 : CurrentIndex + 1);
    } else if (word == "ANNOTATE" || word == "MARQUEESELECT" || word == "MARQUEEZOOM" || word == "LASSOSELECT" ||
               word == "COPYVIEW") {
        SheetToolCommand(word, state);
    } else if (word == "ZOOMIN") {
        ZoomInBy(2);
    } else if (word == "ZOOMOUT") {
        ZoomOutBy(2);
    } else if (word == "UNDO") {
        if (view_) ENGINECALL::Engine([&] { com::Late(view_.get("Undo")).call("Undo"); });
    } else if (word == "MAGNIFIER") {
        if (!view_) return;
        ENGINECALL::Engine([&] {
            // A magnifier that is on is switched off. Otherwise it is placed at the middle of the
            // view before its factor is set; the factor comes from the settings, or is 2 when
            // there is none.
            if (vb::CDbl(view_.get("Magnification")) > 0) {
                view_.put("Magnification", Variant(0.0));
                return;
            }
            const double x = vb::CDbl(view_.get("Left")) + vb::CDbl(view_.get("Width")) / 2;
            const double y = vb::CDbl(view_.get("Bottom")) + vb::CDbl(view_.get("Height")) / 2;
            view_.call("MagnifyAt", {Variant(x), Variant(y)});
            const double factor = vb::Val(INIFILE_MODULE::GetINIFileString("Tesmar Misc", "Magnifier", "2"));
            view_.put("Magnification", Variant(factor));
        });
    }
}

void frmDetailSheet::SheetToolCommand(const std::string& command, std::int16_t state) {
    if (busy_) return;
    busy_ = true;
    // The destructor clears busy_ on every way out, including an exception from the broadcast.
    // Otherwise the flag would stay set and later tool commands would be ignored.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy_};
    Band.Clear();
    // Every command first drops the current mode, so arming one tool disarms another and a state
    // of 0 leaves the window idle. The new mode must be set before the broadcast, because
    // Signal_Change chooses the cursor and the pressed buttons from it.
    ToolMode = 0;
    const std::string word = vb::UCase(command);
    if (state != 0) {
        if (word == "MARQUEEZOOM") ToolMode = kMarqueeZoomArmed;
        if (word == "COPYVIEW") ToolMode = kCopyViewArmed;
    }
    TREVAST_MODULE::aCmdFlag = state;
    // ENDCAPTURE goes out as NOCAPTURE, which is the word Signal_Change accepts; the other
    // commands go out under their own names.
    TREVAST_MODULE::Broadcast(word == "ENDCAPTURE" ? "NOCAPTURE" : word);
}

void frmDetailSheet::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    // An empty text means there is no command, which also ends a change raised by the clearing
    // below.
    if (word.empty()) return;
    // Emptied, so that the same word written again acts again.
    Signal().setText("");
    static const char* const handled[] = {"ANNOTATE",    "LASSOSELECT", "MARQUEESELECT", "COPYVIEW",
                                          "MARQUEEZOOM", "NOCAPTURE",   "ALLUSEMARQUEE"};
    if (std::none_of(std::begin(handled), std::end(handled), [&](const char* w) { return word == w; })) return;
    if (ToolMode == kCopyViewArmed) {
        // SetDSCursor takes a non-const reference, so the shared cursor table is passed through a
        // local copy.
        std::uint32_t cursor = SCREEN_MODULE::MapCursors[0];
        SetDSCursor(cursor);
    } else if (ToolMode == kMarqueeZoomArmed) {
        std::uint32_t cursor = SCREEN_MODULE::MapCursors[1];
        SetDSCursor(cursor);
    } else {
        RestoreDSCursor();
    }
    if (view_) ENGINECALL::Engine([&] { view_.put("PenMode", Variant(std::int32_t{0})); });
    if (!TREVAST_MODULE::ObctrlsLibrary) return;
    const Variant form = FormFace(*this);
    // The button states are worked out afresh from the modes rather than from the word received,
    // so a tool that was dropped also has its button released.
    const struct {
        const char* button;
        bool down;
    } states[] = {{"Annotate", SubMode == 1},
                  {"LassoSelect", SubMode == 2},
                  {"MarqueeSelect", ToolMode == 7},
                  {"MarqueeZoom", ToolMode == kMarqueeZoomArmed},
                  {"CopyView", ToolMode == kCopyViewArmed}};
    ENGINECALL::Engine([&] {
        const com::Late library(TREVAST_MODULE::ObctrlsLibrary);
        for (const auto& s : states)
            library.call("ObSetFunctionState", {form, Variant::from_utf8(s.button), Variant(s.down)});
    });
}

// ---- zooms, cursors and the clipboard ----

void frmDetailSheet::ZoomInBy(float factor) {
    if (!view_) return;
    double x = 0, y = 0;
    ENGINECALL::Engine([&] {
        x = vb::CDbl(view_.get("Left")) + vb::CDbl(view_.get("Width")) / 2;
        y = vb::CDbl(view_.get("Bottom")) + vb::CDbl(view_.get("Height")) / 2;
    });
    ZoomByAt(factor, x, y);
}

// The reciprocal turns a zoom out into a zoom in: a factor of 2 becomes 0.5, and ZoomByAt then
// divides by it, taking a Zoom of 1000 to 2000.
void frmDetailSheet::ZoomOutBy(float factor) { ZoomInBy(1 / factor); }

void frmDetailSheet::ZoomByAt(float factor, double x, double y) {
    if (!view_) return;
    const double zoom = vb::CDbl(ENGINECALL::Engine([&] { return view_.get("Zoom"); }));
    // A smaller Zoom value means a closer view, hence the division: a factor of 2 takes 1000 to
    // 500.
    TREVAST_MODULE::ZoomViewTo(view_, static_cast<float>(zoom / factor), x, y);
}

void frmDetailSheet::SetDSCursor(std::uint32_t& cursor) {
    const auto window = static_cast<win::HWND>(dsView_->controlWindow());
    // The cursor belongs to the window class, so the change reaches other windows of that class
    // too. It lasts until it is set again, which is why the end of a tool has to restore the
    // arrow.
    if (window) win::SetClassLong(window, win::GCL_HCURSOR, static_cast<std::intptr_t>(cursor));
}

void frmDetailSheet::RestoreDSCursor() {
    std::uint32_t arrow = SCREEN_MODULE::MapCursors[4] ? SCREEN_MODULE::MapCursors[4] : win::LoadCursor(win::IDC_ARROW);
    SetDSCursor(arrow);
}

void frmDetailSheet::CopyViewToClipboard(std::int32_t& x0, std::int32_t& y0, std::int32_t& x1, std::int32_t& y1) {
    if (!view_) return;
    VIEWDRAG_MODULE::CopyViewPicture(*dsView_, view_, hWnd(), x0, y0, x1, y1, SCREEN_MODULE::TwipsPerPixelX(), SCREEN_MODULE::TwipsPerPixelY());
}

// ---- the map interaction ----

void frmDetailSheet::dsView_ObjectEvent(const std::string& name, std::vector<Variant>& args) {
    // Names match without regard to case, and an event with too few arguments is ignored, so the
    // indexing below stays within the list.
    const auto is = [&](const char* event, std::size_t count) {
        return vb::StrComp(name, event, vb::CompareMethod::Text) == 0 && args.size() >= count;
    };
    const auto relay = [](const auto& body) { return ENGINECALL::RelayEvent(body); };
    if (is("Tap", 4)) {
        std::int32_t count = vb::CLng(args[0]), x = vb::CLng(args[2]);
        const bool hold = vb::CBool(args[1]);
        const std::int32_t y = vb::CLng(args[3]);
        // Count and x are also answers to the control. They are written back only when the relay
        // returns true; otherwise the arguments keep what the control sent.
        if (relay([&] { dsView_Tap(count, hold, x, y); })) {
            args[0] = Variant(count);
            args[2] = Variant(x);
        }
    } else if (is("MouseMove", 4) || is("MouseUp", 4)) {
        const std::int16_t button = vb::CInt(args[0]), shift = vb::CInt(args[1]);
        const auto x = static_cast<float>(vb::CDbl(args[2])), y = static_cast<float>(vb::CDbl(args[3]));
        if (is("MouseMove", 4))
            relay([&] { dsView_MouseMove(button, shift, x, y); });
        else
            relay([&] { dsView_MouseUp(button, shift, x, y); });
    } else if (is("KeyPress", 1)) {
        std::int16_t keyAscii = vb::CInt(args[0]);
        if (relay([&] { dsView_KeyPress(keyAscii); })) args[0] = Variant(keyAscii);
    } else if (is("Zoomed", 2)) {
        const double oldZoom = vb::CDbl(args[0]), newZoom = vb::CDbl(args[1]);
        relay([&] { dsView_Zoomed(oldZoom, newZoom); });
    }
}

// Twips to pixels: a width of 7080 at 15 twips a pixel is 472.
double frmDetailSheet::ViewPixelsX() { return static_cast<float>(dsView_->Width() / SCREEN_MODULE::TwipsPerPixelX()); }
double frmDetailSheet::ViewPixelsY() { return static_cast<float>(dsView_->Height() / SCREEN_MODULE::TwipsPerPixelY()); }

// Mouse events come in twips while the pointer is kept in pixels: 600 at 15 twips a pixel is
// stored as 40. dsView_Tap stores its coordinates as they are, because a tap already comes in
// pixels.
void frmDetailSheet::RecordPointer(float x, float y) {
    PointerX = RoundLong(x / SCREEN_MODULE::TwipsPerPixelX());
    PointerY = RoundLong(y / SCREEN_MODULE::TwipsPerPixelY());
}

void frmDetailSheet::dsView_Tap(std::int32_t& count, bool hold, std::int32_t& x, std::int32_t y) {
    // A band that is already being drawn ignores further taps, which would otherwise move its
    // starting corner.
    if (ToolMode == kMarqueeZoomDrawing || ToolMode == kCopyViewDrawing) return;
    if (ToolMode == kMarqueeZoomArmed || ToolMode == kCopyViewArmed) {
        PointerX = x;
        PointerY = y;
        BeginRubberBand();
        return;
    }
    if (!hold || !view_) return;
    PointerX = x;
    PointerY = y;
    const bool inMagnifier = vb::CBool(ENGINECALL::Engine(
        [&] { return view_.call("IsPointInMagnifier", {Variant(x), Variant(y)}); }));
    if (inMagnifier) {
        ToolMode = kMagnifierDrag;
        ENGINECALL::Engine([&] {
            // The anchor is the distance in map units from the pressed point to the magnifier's
            // position: a magnifier at 500 pressed at map x 480 gives 20. The mode alone starts no
            // drag; the next mouse move does that in DragMagnifier.
            Drag.anchorX = vb::CDbl(view_.get("MagnifierX")) - vb::CDbl(view_.call("ToMapX", {Variant(x)}));
            Drag.anchorY = vb::CDbl(view_.get("MagnifierY")) - vb::CDbl(view_.call("ToMapY", {Variant(y)}));
        });
        count = kTapShowCursor;
        x = kMagnifierCursor;
        return;
    }
    BeginPan();
    // Count and x now carry the answer to the control: show a cursor, and which one. BeginPan has
    // to run first because it uses the recorded pointer, not these values.
    count = kTapShowCursor;
    x = kPanCursor;
}

void frmDetailSheet::dsView_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
    (void)shift;
    RecordPointer(x, y);
    switch (ToolMode) {
    case kPanning:
    case kPanPressed: PanWithEdgeScroll(); break;
    case kMarqueeZoomDrawing:
    case kCopyViewDrawing: DragRubberBand(); break;
    case kMarqueeZoomArmed:
    case kCopyViewArmed:
        // The band can also start from a move with the left button down, in case no tap came
        // first. A move without the button leaves the tool armed.
        if (button & 1) BeginRubberBand();
        break;
    case kMagnifierDrag: DragMagnifier(); break;
    default: break;
    }
}

void frmDetailSheet::dsView_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
    (void)button, (void)shift;
    RecordPointer(x, y);
    switch (ToolMode) {
    case kPanning:
    case kPanPressed: EndPan(); break;
    case kMagnifierDrag:
        // The release ends the magnifier's drag: its last full paint, the backdrop dropped.
        tmrDrag_->setEnabled(false);
        // The flag tells a real drag from a press released without a move, for which
        // BeginMagnifier did not run and there is nothing to end.
        if (view_ && magnifierRunning_) Drag.EndMagnifier(view_);
        magnifierRunning_ = false;
        ToolMode = kIdle;
        break;
    case kMarqueeZoomDrawing:
    case kMarqueeZoomArmed:
    case kCopyViewDrawing:
    // The armed modes are included, so a release before a band was begun also ends the tool.
    case kCopyViewArmed: EndRubberBand(); break;
    default: break;
    }
}

// The key toggles the magnifier at the pointer, whose screen position is first turned into the
// view's client pixels and then into map units.
void frmDetailSheet::dsView_KeyPress(std::int16_t& keyAscii) {
    if (keyAscii != 'M' && keyAscii != 'm') return;
    if (!view_) return;
    win::POINT pointer{};
    win::GetCursorPos(&pointer);
    win::ScreenToClient(static_cast<win::HWND>(dsView_->controlWindow()), &pointer);
    const Variant px(static_cast<std::int32_t>(pointer.x)), py(static_cast<std::int32_t>(pointer.y));
    bool beep = false;
    ENGINECALL::Engine([&] {
        const double x = vb::CDbl(view_.call("ToMapXAt", {px, py}));
        const double y = vb::CDbl(view_.call("ToMapYAt", {px, py}));
        if (vb::CDbl(view_.get("Magnification")) != 0) {
            view_.put("Magnification", Variant(0.0));
            return;
        }
        view_.call("MagnifyAt", {Variant(x), Variant(y)});
        const double setting = vb::Val(INIFILE_MODULE::GetINIFileString("Tesmar Misc", "Magnifier", "2"));
        // The factor is held to a fiftieth of the current Zoom. With a setting of 2, a Zoom of 200
        // gives 2 and a Zoom of 80 gives 1.6. At a Zoom of 50 or less the factor is at most 1,
        // which would enlarge nothing, so the user gets a beep instead.
        const double factor = std::min(setting, vb::CDbl(view_.get("Zoom")) / 50);
        if (factor > 1)
            view_.put("Magnification", Variant(factor));
        else
            beep = true;
    });
    if (beep) win::MessageBeep(0);
}

// The press only prepares the pan. The mode stays kPanPressed until PanShouldStart accepts a move,
// so a press released before that does not start a pan.
void frmDetailSheet::BeginPan() {
    ToolMode = kPanPressed;
    Drag.BeginPan(view_, PointerX, PointerY);
}

void frmDetailSheet::EndPan() {
    tmrDrag_->setEnabled(false);
    ToolMode = kIdle;
    Drag.lastX = PointerX;
    Drag.lastY = PointerY;
}

void frmDetailSheet::PanWithEdgeScroll() {
    if (!view_) return;
    // This matters only for the move that starts the pan. Once the mode is kPanning, further moves
    // just record the pointer, and the timer's passes pick it up even while the mouse is still.
    if (ToolMode == kPanPressed) {
        if (!Drag.PanShouldStart(PointerX, PointerY)) return;
        Drag.StartPan(view_, PointerX, PointerY, ViewPixelsX(), ViewPixelsY());
        ToolMode = kPanning;
        // The first pass runs at once; the timer runs the rest until the release.
        Drag.PanPass(view_, PointerX, PointerY, ViewPixelsX(), ViewPixelsY());
        tmrDrag_->setEnabled(true);
    }
}

void frmDetailSheet::DragMagnifier() {
    // One drag begins once: while it runs, later moves return here and the timer follows the
    // recorded pointer.
    if (!view_ || magnifierRunning_) return;
    const double timeout =
        vb::Val(INIFILE_MODULE::GetINIFileString("General", "FastMagnifyTimeout", "100")) / 1000.0;
    Drag.BeginMagnifier(view_, timeout);
    magnifierRunning_ = true;
    Drag.MagnifierPass(view_, PointerX, PointerY);
    tmrDrag_->setEnabled(true);
}

void frmDetailSheet::tmrDrag_Timer() {
    if (!view_) {
        tmrDrag_->setEnabled(false);
        return;
    }
    if (ToolMode == kPanning)
        Drag.PanPass(view_, PointerX, PointerY, ViewPixelsX(), ViewPixelsY());
    else if (ToolMode == kMagnifierDrag && magnifierRunning_)
        Drag.MagnifierPass(view_, PointerX, PointerY);
    else
        tmrDrag_->setEnabled(false);
}

void frmDetailSheet::BeginRubberBand() {
    // Drawing replaces armed for the same tool, so the mode still tells EndRubberBand what to do
    // with the rectangle. The window and the twips are read again here because the band uses them
    // from its first corner on.
    if (ToolMode == kMarqueeZoomArmed) ToolMode = kMarqueeZoomDrawing;
    if (ToolMode == kCopyViewArmed) ToolMode = kCopyViewDrawing;
    if (view_) ENGINECALL::Engine([&] { view_.put("PenMode", Variant(std::int32_t{0})); });
    Band.window = dsView_->controlWindow();
    Band.twipsX = SCREEN_MODULE::TwipsPerPixelX();
    Band.twipsY = SCREEN_MODULE::TwipsPerPixelY();
    // The band works in twips, so the pixel pointer is multiplied back: 40 pixels at 15 twips a
    // pixel is 600.
    Band.Begin(RoundLong(PointerX * SCREEN_MODULE::TwipsPerPixelX()), RoundLong(PointerY * SCREEN_MODULE::TwipsPerPixelY()));
}

void frmDetailSheet::DragRubberBand() { Band.Drag(RoundLong(PointerX * SCREEN_MODULE::TwipsPerPixelX()), RoundLong(PointerY * SCREEN_MODULE::TwipsPerPixelY())); }

void frmDetailSheet::EndRubberBand() {
    // The band is taken off the screen before the view is zoomed or copied. Its corners are still
    // needed below, so the clearing is left to SheetToolCommand.
    Band.Erase();
    const VIEWDRAG_MODULE::PixelBox box = VIEWDRAG_MODULE::MarqueePixels(Band.x0, Band.y0, Band.x1, Band.y1, SCREEN_MODULE::TwipsPerPixelX(), SCREEN_MODULE::TwipsPerPixelY());
    if (view_ && (ToolMode == kMarqueeZoomDrawing || ToolMode == kMarqueeZoomArmed)) {
        const VIEWDRAG_MODULE::MapBox map = VIEWDRAG_MODULE::MarqueeMapBox(view_, box);
        TREVAST_MODULE::ZoomToShow(view_, map.x, map.y, map.width, map.height, false);
    } else if (view_ && (ToolMode == kCopyViewDrawing || ToolMode == kCopyViewArmed)) {
        std::int32_t c[4] = {};
        ENGINECALL::Engine([&] {
            // The corners go from twips to pixels, then to map coordinates rounded to whole units:
            // 600 twips at 15 a pixel is pixel 40, which ToMapX turns into a map x.
            c[0] = RoundLong(vb::CDbl(view_.call("ToMapX", {Variant(RoundLong(Band.x0 / SCREEN_MODULE::TwipsPerPixelX()))})));
            c[1] = RoundLong(vb::CDbl(view_.call("ToMapY", {Variant(RoundLong(Band.y0 / SCREEN_MODULE::TwipsPerPixelY()))})));
            c[2] = RoundLong(vb::CDbl(view_.call("ToMapX", {Variant(RoundLong(Band.x1 / SCREEN_MODULE::TwipsPerPixelX()))})));
            c[3] = RoundLong(vb::CDbl(view_.call("ToMapY", {Variant(RoundLong(Band.y1 / SCREEN_MODULE::TwipsPerPixelY()))})));
        });
        CopyViewToClipboard(c[0], c[1], c[2], c[3]);
    }
    // This must come after the branches above, since it clears the band and resets ToolMode, which
    // they read. Its broadcast also restores the arrow and releases the tool's button.
    SheetToolCommand("ENDCAPTURE", 0);
    if (view_) ENGINECALL::Engine([&] { view_.put("PenMode", Variant(std::int32_t{0})); });
}
