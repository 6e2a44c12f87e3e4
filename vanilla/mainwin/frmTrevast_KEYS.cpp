// The map's keys, pen gestures and ink, the magnifier's steps, and the small view events
// (zoom, progress, a dropped file, the focus); the external-files signature after a save.

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/sys/folder.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace vb = platform::vb;
namespace win = platform::win;
using com::Variant;

namespace {

constexpr double kMagnifyStep = 1.2;

void Beep() { win::MessageBeep(0); }

bool EditingMode() { return TREVAST_MODULE::OpMode != 0; }

double Magnification(const com::Late& view) {
    return vb::CDbl(ENGINECALL::Engine([&] { return view.get("Magnification"); }));
}

double Zoom(const com::Late& view) {
    return vb::CDbl(ENGINECALL::Engine([&] { return view.get("Zoom"); }));
}

void SetMagnification(const com::Late& view, double m) {
    ENGINECALL::Engine([&] { view.put("Magnification", Variant(m)); });
}

// Keys the read-only document refuses: Ctrl+Z and the editing letters.
bool RefusedWhenReadOnly(char key) {
    static const std::string refused = std::string(1, '\x1A') + "ADIKSO0VJX^";
    return refused.find(key) != std::string::npos;
}

}  // namespace

frmTrevast::MagnifierStep frmTrevast::MagnifierStart(double setting, double zoom, double minZoomScale) {
    const double m = std::min(setting, zoom / minZoomScale);
    if (m <= 1) return {0, true};
    return {m, false};
}

frmTrevast::MagnifierStep frmTrevast::MagnifierMore(double m, double zoom, double minZoomScale) {
    if (m >= 0) {
        const double next = m * kMagnifyStep;
        if (zoom / next > minZoomScale) return {next, false};
        return {zoom / minZoomScale, true};
    }
    const double next = m / kMagnifyStep;
    if (next < -minZoomScale) return {next, false};
    return {-minZoomScale, true};
}

double frmTrevast::MagnifierLess(double m, double zoom) {
    if (m >= 0) {
        const double next = m / kMagnifyStep;
        return next <= 1 ? 0 : next;
    }
    const double next = m * kMagnifyStep;
    return zoom + next <= 0 ? 0 : next;
}

void frmTrevast::ToggleMagnifierAt(double x, double y) {
    const com::Late view = View();
    if (!view) return;
    if (Magnification(view) != 0) {
        SetMagnification(view, 0);
        return;
    }
    ENGINECALL::Engine([&] { view.call("MagnifyAt", {Variant(x), Variant(y)}); });
    const double setting = vb::Val(INIFILE_MODULE::GetINIFileString("Tesmar Misc", "Magnifier", "2"));
    const MagnifierStep step = MagnifierStart(setting, Zoom(view), TREVAST_MODULE::MinZoomScale);
    if (step.beep)
        Beep();
    else
        SetMagnification(view, step.magnification);
}

void frmTrevast::MagnifyMore() {
    const com::Late view = View();
    if (!view) return;
    const MagnifierStep step =
        MagnifierMore(Magnification(view), Zoom(view), TREVAST_MODULE::MinZoomScale);
    SetMagnification(view, step.magnification);
    if (step.beep) Beep();
}

void frmTrevast::MagnifyLess() {
    const com::Late view = View();
    if (!view) return;
    SetMagnification(view, MagnifierLess(Magnification(view), Zoom(view)));
}

bool frmTrevast::InMagnifier(std::int32_t px, std::int32_t py) {
    const com::Late view = View();
    if (!view) return false;
    return vb::CBool(ENGINECALL::Engine([&] { return view.call("IsPointInMagnifier", {Variant(px), Variant(py)}); }));
}

void frmTrevast::tvxView_KeyDown(std::int16_t& keyCode, std::int16_t& shift) {
    if (keyCode == 46 || keyCode == 8) {
        std::int16_t x = 'X';
        tvxView_KeyPress(x);
        return;
    }
    if (keyCode < 37 || keyCode > 40) return;
    const com::Late view = View();
    if (!view) return;
    double x = 0, y = 0, width = 0, height = 0;
    ENGINECALL::Engine([&] {
        width = vb::CDbl(view.get("Width"));
        height = vb::CDbl(view.get("Height"));
        x = vb::CDbl(view.get("Left")) + width / 2;
        y = vb::CDbl(view.get("Bottom")) + height / 2;
    });
    // Shift steps a whole view, the key alone a fifth of it.
    const double divisor = shift != 0 ? 1 : 5;
    switch (keyCode) {
    case 38: y += height / divisor; break;
    case 40: y -= height / divisor; break;
    case 37: x -= width / divisor; break;
    case 39: x += width / divisor; break;
    default: break;
    }
    ENGINECALL::Engine([&] { view.call("PanTo", {Variant(x), Variant(y)}); });
}

void frmTrevast::tvxView_KeyPress(std::int16_t& keyAscii) {
    namespace m = TREVAST_MODULE;
    // A key a handler before us swallowed.
    if (keyAscii == 0) return;
    com::Late view = View();
    if (!view) return;
    double centreX = 0, centreY = 0, pointerX = 0, pointerY = 0;
    win::POINT pointer{};
    win::GetCursorPos(&pointer);
    win::POINT inView = pointer;
    win::ScreenToClient(static_cast<win::HWND>(tvxView_->controlWindow()), &inView);
    const Variant px(static_cast<std::int32_t>(inView.x)), py(static_cast<std::int32_t>(inView.y));
    ENGINECALL::Engine([&] {
        centreX = vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2;
        centreY = vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2;
        pointerX = vb::CDbl(view.call("ToMapXAt", {px, py}));
        pointerY = vb::CDbl(view.call("ToMapYAt", {px, py}));
    });
    // Keys beyond the single-byte characters have no command: they fall to the beep.
    const char key = keyAscii > 0 && keyAscii < 128 ? vb::UCase(std::string(1, static_cast<char>(keyAscii)))[0] : '\x7F';
    if (m::DocumentReadOnly && RefusedWhenReadOnly(key)) {
        Beep();
        return;
    }
    switch (key) {
    case 'A':
        if (m::OpMode == 2 || m::OpMode == 3)
            ENGINECALL::Engine([] { com::Late(m::MapDocument).call("SelectionClose"); });
        break;
    case 'C': ENGINECALL::Engine([&] { view.call("PanTo", {Variant(pointerX), Variant(pointerY)}); }); break;
    case 'D':
        if (m::OpMode == 3) m::CreateDimensionFromTaps(9);
        break;
    case 'F':
        m::OpenFloatingView(view, pointerX, pointerY, vb::CInt(Variant(static_cast<std::int32_t>(pointer.x))),
                            vb::CInt(Variant(static_cast<std::int32_t>(pointer.y))));
        break;
    case 'I':
        if (m::OpMode == 3) HOOKS_MODULE::IntersectLines(2);
        break;
    case 'J':
        if (EditingMode()) {
            std::int32_t r =
                vb::CLng(ENGINECALL::Engine([] { return com::Late(m::MapDocument).call("TapsToPolyline"); }));
            m::StandardErrorHandler(r);
        }
        break;
    case 'K':
        if (m::OpMode == 3) HOOKS_MODULE::IntersectLines(3);
        break;
    case 'M': ToggleMagnifierAt(pointerX, pointerY); break;
    case 'O':
    case '0':
        if (EditingMode()) EditTextAt(pointerX, pointerY);
        break;
    case 'T':
    case '+':
        if (InMagnifier(vb::CLng(px), vb::CLng(py)))
            MagnifyMore();
        else
            ZoomInAt(2, centreX, centreY);
        break;
    case '-':
        if (InMagnifier(vb::CLng(px), vb::CLng(py)))
            MagnifyLess();
        else
            ZoomOutAt(2, centreX, centreY);
        break;
    case 'V':
    case '^':
        m::TextInsertionX = centreX;
        m::TextInsertionY = centreY;
        if (EditingMode()) ShowTextCreate(*this, false);
        break;
    case 'X':
        if (EditingMode()) m::DeleteSelection();
        break;
    default: Beep(); break;
    }
}

void frmTrevast::tvxView_Gesture(std::int16_t& gestureCode, std::int16_t& x, std::int16_t& y) {
    namespace m = TREVAST_MODULE;
    const com::Late view = View();
    if (!view) return;
    const auto mapPoint = [&](double& mapX, double& mapY) {
        ENGINECALL::Engine([&] {
            mapX = vb::CDbl(view.call("ToMapX", {Variant(static_cast<std::int32_t>(x))}));
            mapY = vb::CDbl(view.call("ToMapY", {Variant(static_cast<std::int32_t>(y))}));
        });
    };
    double mapX = 0, mapY = 0;
    switch (gestureCode) {
    case 1:
    case 2:
        if (InMagnifier(x, y)) {
            if (gestureCode == 1)
                MagnifyMore();
            else
                MagnifyLess();
            break;
        }
        mapPoint(mapX, mapY);
        if (gestureCode == 1)
            ZoomInAt(2, mapX, mapY);
        else
            ZoomOutAt(2, mapX, mapY);
        break;
    case 3:
        if (m::DocumentReadOnly) {
            Beep();
        } else if (EditingMode()) {
            mapPoint(mapX, mapY);
            EditTextAt(mapX, mapY);
        }
        break;
    case 4:
        if (m::DocumentReadOnly)
            Beep();
        else if (EditingMode())
            ShowTextCreate(*this, false);
        break;
    default: Beep(); break;
    }
}

void frmTrevast::tvxView_Scribble(std::int32_t& ink) { HOOKS_MODULE::HookScribble(View(), ink); }

void frmTrevast::tvxView_Zoomed(double oldZoom, double newZoom) {
    namespace m = TREVAST_MODULE;
    HOOKS_MODULE::HookZoomed(*this, View(), oldZoom, newZoom, "", false);
    if (this != m::CurrentMainForm || firstZoomSeen) return;
    // Set first: the decision scale's own work may report a zoom again.
    firstZoomSeen = true;
    // The standard edition keeps no current group: a group taken here would hide every
    // source outside it from the views opened after.
    if (INIFILE_MODULE::GetINIFileString("Tesmar Startup", "Layer", "").empty()) return;
    m::GetDecisionScale(INIFILE_MODULE::GetINIFileString("Tesmar Misc", "LastDatasource", "Map"), false);
}

void frmTrevast::tvxView_Progress(std::int16_t& percent) { PLEASEWAIT_MODULE::PleaseWaitProgress(percent); }

void frmTrevast::tvxView_DropFile(std::string& fileName) {
    if (IMPORT_MODULE::ImportFile(fileName, false, false) != 0)
        TREVAST_MODULE::MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("Unable to load ^1", {Variant::from_utf8(fileName)}), 0);
}

void frmTrevast::tvxView_GotFocus() {
    TREVAST_MODULE::SetActiveViewForm(this);
    ShowScale();
}

void frmTrevast::PromoteExternalSig() {
    namespace m = TREVAST_MODULE;
    const std::string external = m::StatePath + "EXTERNAL.SIG";
    const std::string possible = m::StatePath + "POSSIBLE.SIG";
    vb::resumeNext([&] {
        if (FILEPATH_MODULE::FileExists(external)) vb::Kill(external);
    });
    // The old signature gone first, the new one takes its name without replacing anything.
    if (FILEPATH_MODULE::FileExists(possible)) platform::sys::renameNoReplace(possible, external);
}
