// The main window's taps and pointer on its map: what a single, double, triple or held tap
// means by the drag under way, the selection, the magnifier and the working mode; the drags
// the mouse events start, follow and end; the status and the other windows kept in step with
// the tap stack and the selection.

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/win/keystate.h"
#include "platform/win/metrics.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
using com::Variant;

namespace {


bool IsMarqueeDragging(std::int16_t mode) { return mode == 6 || mode == 11 || mode == 14 || mode == 16; }
bool IsMarqueeArmed(std::int16_t mode) { return mode == 7 || mode == 12 || mode == 15 || mode == 17; }

// The deletions layer's flags from its Layers row, read-only mode masked in.
struct DeletionsFlags {
    bool selectable = false, hitable = false, locked = false, snapRequired = false;
};

bool ReadDeletionsFlags(DeletionsFlags& flags) {
    dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    layers.set_index("LayerIDIDX");
    if (!layers.seek("=", Variant(LAYERS_MODULE::DeletionsLayerID))) return false;
    const auto on = [&](const char* field) {
        const Variant v = layers[field].value();
        return v.vt != com::VT_NULL && vb::CBool(v);
    };
    const bool readOnly = TREVAST_MODULE::DocumentReadOnly;
    flags.selectable = on("Selectable") && !readOnly;
    flags.hitable = on("Hitable");
    flags.locked = on("locked") || readOnly;
    flags.snapRequired = on("SnapRequired");
    return true;
}

void SetPropertyFlags(const com::Late& property, bool selectable, bool hitable, bool locked, bool snapRequired,
                      bool visible) {
    ENGINECALL::Engine([&] {
        property.call("SetFlags", {Variant(selectable), Variant(hitable), Variant(locked), Variant(snapRequired)});
        property.put("Visible", Variant(visible));
    });
}

}  // namespace

void frmTrevast::tvxView_Tap(std::int32_t& count, bool& hold, std::int32_t& x, std::int32_t& y) {
    namespace m = TREVAST_MODULE;
    // The tap that ended a marquee drag's first move is its own.
    if (SwallowNextTap) {
        SwallowNextTap = false;
        return;
    }
    // The click-select of the mouse-up measures from here.
    TapX = x;
    TapY = y;
    const bool heldBefore = MarqueeHold;
    if (IsMarqueeDragging(DragMode)) {
        if (hold) MarqueeHold = true;
        return;
    }
    if (IsMarqueeArmed(DragMode)) {
        BeginMarqueeDrag();
        if (hold) MarqueeHold = true;
        return;
    }
    if (DragMode == kMarqueeCompleted) {
        DragMode = 0;
        // The tap that ended the marquee is ignored, unless a held tap came during it.
        if (!heldBefore) return;
        MarqueeHold = false;
    }
    const com::Late view = View();
    if (!view) return;
    if (hold) {
        if (count == 0) {
            PressAndHold(view, count, x, y);
            return;
        }
        if (count == 1) {
            // A held single tap is a double tap from here on.
            hold = false;
            count = 2;
        } else if (count == 2) {
            BeginPanDrag();
            count = kCursorReply;
            x = kPanCursor;
            return;
        } else {
            win::MessageBeep(0);
            return;
        }
    }
    switch (count) {
        case 1: SingleTap(view, x, y); break;
        case 2: DoubleTap(view, x, y); break;
        case 3: {
            const std::int32_t v = vb::CLng(ENGINECALL::Engine(
                [&] { return view.call("SelectModObjAt", {Variant(x), Variant(y), Variant::missing()}); }));
            if (v > 0) ENGINECALL::Engine([&] { com::Late(m::MapDocument).call("ClearModObj"); });
            break;
        }
        default:
            if (count > 3) win::MessageBeep(0);
            break;
    }
}

void frmTrevast::PressAndHold(const com::Late& view, std::int32_t& count, std::int32_t& x, std::int32_t y) {
    namespace m = TREVAST_MODULE;
    bool hitPoint = false, hit = false;
    std::int32_t selected = 0;
    ENGINECALL::Engine([&] {
        hitPoint = vb::CBool(view.call("IsTransformationPointHitAt", {Variant(x), Variant(y)}));
        selected = vb::CLng(com::Late(m::MapDocument).get("SelectionSize"));
        if (selected > 0) {
            hit = hitPoint || vb::CLng(view.call("IsSelectionHitAt", {Variant(x), Variant(y)})) != 0 ||
                  vb::CLng(view.call("IsSelectionHandlesHitAt", {Variant(x), Variant(y)})) != 0;
        } else {
            hit = hitPoint;
        }
    });
    if (!hit) {
        const bool inMagnifier =
            ENGINECALL::Engine([&] { return vb::CBool(view.call("IsPointInMagnifier", {Variant(x), Variant(y)})); });
        if (inMagnifier) {
            DragMode = kMagnifierMoving;
            Drag.pressX = Drag.lastX = x;
            Drag.pressY = Drag.lastY = y;
            ENGINECALL::Engine([&] {
                Drag.anchorX = vb::CDbl(view.get("MagnifierX")) - vb::CDbl(view.call("ToMapX", {Variant(x)}));
                Drag.anchorY = vb::CDbl(view.get("MagnifierY")) - vb::CDbl(view.call("ToMapY", {Variant(y)}));
            });
            count = kCursorReply;
            x = kMagnifierCursor;
            return;
        }
        BeginPanDrag();
        count = kCursorReply;
        x = kPanCursor;
        return;
    }
    // A selected feature on a locked layer is not dragged (its message shown).
    if (!ModifySelectionOK(true)) return;
    ENGINECALL::Engine([&] { view.call("DragAt", {Variant(x), Variant(y)}); });
    count = kCursorReply;
    x = kDragCursor;
}

void frmTrevast::SingleTap(const com::Late& view, std::int32_t x, std::int32_t y) {
    namespace m = TREVAST_MODULE;
    constexpr std::int16_t kViewMode = 0;
    constexpr double kLeastMagnification = -5;
    // The map control counts the clicks and leaves the tap to its host: a left single tap goes
    // on the document's tap stack here, at its point snapped as the view snaps, in every mode
    // (a replayed right click makes its own tap below).
    if (!RightButtonTap)
        ENGINECALL::Engine([&] { view.call("TapAt", {Variant(x), Variant(y), Variant::missing()}); });
    if (m::OpMode == kViewMode || !m::DocumentReadOnly || LoadedForm("frmTracer")) {
        if (RightButtonTap) {
            ENGINECALL::Engine([&] {
                double r = vb::CDbl(view.call("TapAt", {Variant(x), Variant(y), Variant::missing()}));
                view.call("Paint", {Variant(std::int32_t{50})});
                if (r != 0) {
                    if (r > kLeastMagnification) r = kLeastMagnification;
                    if (vb::CDbl(view.get("Magnification")) == 0) MagnifierOpenedByTap = true;
                    view.put("Magnification", Variant(r));
                } else if (MagnifierOpenedByTap) {
                    view.put("Magnification", Variant(0.0));
                }
            });
        } else if (!m::CurrentDatasourceGroup.empty()) {
            // The edition's cross-hair and group buttons; the standard edition keeps its
            // document free of the marker.
            m::PlaceCrossHairMark(x, y, false);
            m::EnableGroupButtonsAt(x, y, false);
        }
    }
    m::Broadcast("TAPS");
}

void frmTrevast::DoubleTap(const com::Late& view, std::int32_t x, std::int32_t y) {
    namespace m = TREVAST_MODULE;
    constexpr std::int32_t kDeletionsColouring = 102;
    if (m::DLDImportSwitches[0] == 1) m::LoadDLDFilesAtTap(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    const com::Late document(m::MapDocument);
    if (ENGINECALL::Engine(
            [&] { return vb::CLng(view.call("IsSelectionHandlesHitAt", {Variant(x), Variant(y)})); }) > 0) {
        ENGINECALL::Engine([&] { document.call("CycleSelectionMode"); });
        return;
    }
    // In the deletions colouring the deleted features can be enquired for the time of the
    // enquiry: the deletions layer is made visible and hitable, then put back.
    com::Late deletions;
    DeletionsFlags flags;
    if (ENGINECALL::Engine([&] { return vb::CLng(view.get("PropertySet")); }) == kDeletionsColouring) {
        const std::int32_t ref = REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefLayer, LAYERS_MODULE::DeletionsLayerID);
        const com::Late property =
            ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(document.call("GetReferenceProperty", {Variant(ref)})); });
        if (property && ReadDeletionsFlags(flags)) {
            SetPropertyFlags(property, flags.selectable, true, flags.locked, flags.snapRequired, true);
            deletions = property;
        }
    }
    const auto restore = [&] {
        if (deletions) SetPropertyFlags(deletions, flags.selectable, flags.hitable, flags.locked, flags.snapRequired, false);
    };
    try {
        std::int16_t enquiry = 2;
        EnquireAtViewPoint(x, y, enquiry);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void frmTrevast::tvxView_TapStackChanged(std::int32_t& newCount) {
    TREVAST_MODULE::UpdateTapsStatus(newCount);
    if (forms::Form* calculator = LoadedForm("frmCalcArea")) calculator->Signal().setText("REFRESH");
    ShellExtensionManager().sendMsg("Laser", "TAP");
    ShowTapsDistance(this);
}

void frmTrevast::tvxView_SelectionChanged(std::int32_t& newCount) {
    TREVAST_MODULE::UpdateSelectionStatus(newCount);
    TREVAST_MODULE::RefreshCalcArea();
}

void frmTrevast::tvxView_MouseDown(std::int16_t& button, std::int16_t&, float& x, float& y) {
    constexpr std::int16_t kRightButton = 2;
    if ((button & kRightButton) == 0) return;
    if (!MeasureDistance) {
        RebuildScaleList();
        PopupMenu(mnuScales());
        return;
    }
    // The right click replayed as a single tap at its pixel.
    std::int32_t count = 1, px = static_cast<std::int32_t>(std::trunc(x / SCREEN_MODULE::TwipsPerPixelX())),
                 py = static_cast<std::int32_t>(std::trunc(y / SCREEN_MODULE::TwipsPerPixelY()));
    bool hold = false;
    RightButtonTap = true;
    try {
        tvxView_Tap(count, hold, px, py);
    } catch (...) {
        RightButtonTap = false;
        throw;
    }
    RightButtonTap = false;
}

void frmTrevast::tvxView_MouseMove(std::int16_t&, std::int16_t&, float& x, float& y) {
    const com::Late view = View();
    if (!view) return;
    const Variant px(static_cast<std::int32_t>(std::nearbyint(x / SCREEN_MODULE::TwipsPerPixelX())));
    const Variant py(static_cast<std::int32_t>(std::nearbyint(y / SCREEN_MODULE::TwipsPerPixelY())));
    double mapX = 0, mapY = 0;
    ENGINECALL::Engine([&] {
        mapX = vb::CDbl(view.call("ToMapXAt", {px, py}));
        mapY = vb::CDbl(view.call("ToMapYAt", {px, py}));
    });
    TREVAST_MODULE::StatusMsg(TREVAST_MODULE::CurrentMainForm, "Msg", TREVAST_MODULE::FormatBookSheet(mapX, mapY),
                              false);
    if (DragMode == 1 || DragMode == 2) {
        PanDrag();
    } else if (IsMarqueeDragging(DragMode)) {
        TrackMarqueeBox();
    } else if (IsMarqueeArmed(DragMode)) {
        if (win::GetAsyncKeyState(win::VK_LBUTTON) < 0) {
            BeginMarqueeDrag();
            SwallowNextTap = true;
        }
    } else if (DragMode == kMagnifierMoving) {
        MagnifierDrag();
    }
}

void frmTrevast::tvxView_MouseUp(std::int16_t&, std::int16_t&, float&, float&) {
    if (DragMode == 1 || DragMode == 2 || DragMode == kMagnifierMoving)
        SelectAtMouseUp();
    else if (IsMarqueeDragging(DragMode) || IsMarqueeArmed(DragMode))
        EndMarquee();
}
