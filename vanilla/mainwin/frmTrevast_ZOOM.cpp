// The main window's zoom steps, the scale spin, the taps' distance pane and the last undo.

#include <cmath>
#include <cstdint>
#include <string>

#include "lib/units/UNITS.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/error.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

// Raised for a fault of the scale arithmetic (a zero or overflowing scale).
[[noreturn]] void scaleFault() { vb::raise(6); }

// Infinity and NaN are refused before the conversion, so a division by zero in the scale
// arithmetic ends in the scale error and not in a meaningless number.
std::int32_t scaleToLong(double value) {
    if (!std::isfinite(value) || value > 2147483647.5 || value < -2147483648.5) scaleFault();
    return vb::CLng(Variant(value));
}

}  // namespace

// Works out the next scale of a spin and shows it in the status bar. The view itself is not zoomed
// here: the result waits in PendingSpinScale, and further clicks build on it.
void frmTrevast::SpinScale(bool down) {
    namespace m = TREVAST_MODULE;
    const com::Late view = View();
    if (!view) return;
    // The value -1 means that no spin is under way. Only then is the view's own zoom read;
    // otherwise the step starts from the scale already pending.
    if (PendingSpinScale == -1)
        PendingSpinScale = scaleToLong(vb::CDbl(ENGINECALL::Engine([&] { return view.get("Zoom"); })));
    // Stays 0 without the toolbar library. The factor is then 1, and each click moves the scale by
    // just one.
    float step = 0;
    if (m::ObctrlsLibrary) {
        const com::Late library(m::ObctrlsLibrary);
        step = static_cast<float>(vb::CDbl(
            ENGINECALL::Engine([&] { return down ? library.get("aSpinDown") : library.get("aSpinUp"); })));
    }
    // Two decimals, as the percentage reads when written "0.##" and read back.
    const double factor = std::round((1.0 + std::fabs(static_cast<double>(step)) / 100.0) * 100.0) / 100.0;
    // Down divides by the same factor that up multiplies by, so equal steps cancel out. With a
    // step of 10 the factor is 1.1: 1000 goes up to 1100, and 1100 goes down to 1000 again.
    std::int32_t next = scaleToLong(down ? PendingSpinScale / factor : PendingSpinScale * factor);
    // A step lost in the rounding still moves the scale by one.
    if (next == PendingSpinScale) next += down ? -1 : 1;
    PendingSpinScale = next;
    // The limits are applied last, after the forced step of one, so a spin at a limit stays there.
    // They are rounded as the scale is, which keeps the comparison between whole numbers.
    const std::int32_t least = scaleToLong(m::MinZoomScale), most = scaleToLong(m::MaxZoomScale);
    if (PendingSpinScale < least) PendingSpinScale = least;
    if (PendingSpinScale > most) PendingSpinScale = most;
    m::StatusMsg(this, "Scale", "1:" + std::to_string(PendingSpinScale), false);
}

namespace {

// The view gives its left and bottom edges and its size, so the centre lies half the size further
// on: Left 100 with Width 50 gives 125.
void viewCentre(const com::Late& view, double& x, double& y) {
    ENGINECALL::Engine([&] {
        x = vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2;
        y = vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2;
    });
}

}  // namespace

void frmTrevast::ZoomToScale(float scale) {
    const com::Late view = View();
    if (!view) return;
    double x = 0, y = 0;
    viewCentre(view, x, y);
    TREVAST_MODULE::ZoomViewTo(view, scale, x, y);
}

void frmTrevast::ZoomInAt(float factor, double x, double y) {
    const com::Late view = View();
    if (!view) return;
    // A zero factor raises the error only when there is a view, since the view is tested first.
    // ZoomOutAt tests the factor first and so raises it either way.
    if (factor == 0) scaleFault();
    const double zoom = vb::CDbl(ENGINECALL::Engine([&] { return view.get("Zoom"); }));
    // Zoom is the number after "1:", so zooming in makes it smaller: 1000 with a factor of 4 gives
    // 250.
    const double scale = zoom / factor;
    if (!std::isfinite(scale)) scaleFault();
    TREVAST_MODULE::ZoomViewTo(view, static_cast<float>(scale), x, y);
}

void frmTrevast::ZoomOutAt(float factor, double x, double y) {
    // Zero has to be stopped before the reciprocal. 1/0 would be infinity, and a zoom divided by
    // infinity is 0, which passes the isfinite test in ZoomInAt.
    if (factor == 0) scaleFault();
    ZoomInAt(1 / factor, x, y);
}

void frmTrevast::ZoomInAtCentre(float factor) {
    const com::Late view = View();
    if (!view) return;
    double x = 0, y = 0;
    viewCentre(view, x, y);
    ZoomInAt(factor, x, y);
}

void frmTrevast::ZoomOutAtCentre(float factor) {
    // The same guard as in ZoomOutAt, for the same reciprocal.
    if (factor == 0) scaleFault();
    ZoomInAtCentre(1 / factor);
}

void frmTrevast::ZoomToRectangle(double x, double y, double width, double height) {
    namespace m = TREVAST_MODULE;
    // Written as a negated test so that a NaN size is refused together with zero and negative
    // ones.
    if (!(width > 0 && height > 0)) return;
    const com::Late view = View();
    if (!view) return;
    double shownWidth = 0, shownHeight = 0, zoom = 0;
    ENGINECALL::Engine([&] {
        shownWidth = vb::CDbl(view.get("Width"));
        shownHeight = vb::CDbl(view.get("Height"));
        zoom = vb::CDbl(view.get("Zoom"));
    });
    if (!(shownHeight > 0)) scaleFault();
    // Takes the smaller of the two ratios so that the whole rectangle fits. A view showing 200 by
    // 100 and a rectangle of 50 by 50 give 100/50 = 2, and a zoom of 1000 becomes 500; the width's
    // ratio of 4 would cut off the height.
    const double ratio = shownWidth / shownHeight <= width / height ? shownWidth / width : shownHeight / height;
    if (!(ratio > 0) || !std::isfinite(ratio)) scaleFault();
    const double scale = m::AllowedScale(zoom / ratio);
    if (m::ObctrlsLibrary) {
        const com::Late library(m::ObctrlsLibrary);
        const Variant window = m::ToolbarWindow(*this);
        ENGINECALL::Engine([&] {
            // The larger number is further out, so zooming out is open below the maximum and
            // zooming in above the minimum. Both buttons follow the scale about to be set, not the
            // one still shown.
            library.call("ObSetButtonEnable", {window, Variant::from_utf8("ZOOMOUT"), Variant(scale < m::MaxZoomScale)});
            library.call("ObSetButtonEnable", {window, Variant::from_utf8("ZOOMIN"), Variant(scale > m::MinZoomScale)});
        });
    }
    // Not held within the limits: a marquee may go past them.
    ENGINECALL::Engine([&] {
        // Switched off for this one zoom and on again straight after, whatever it was before.
        view.put("ByteAlign", Variant(false));
        view.call("ZoomTo", {Variant(scale), Variant(x + width / 2), Variant(y + height / 2)});
        view.put("ByteAlign", Variant(true));
    });
}

void frmTrevast::ShowTapsDistance(platform::forms::Form* form) {
    namespace m = TREVAST_MODULE;
    bool clear = false;
    const double mm = m::TapsDistance(clear, static_cast<std::int16_t>(m::TapDistanceCount));
    units::cUnitsFunctions& units = CONFIG_MODULE::UnitsLibrary();
    // The distance comes in millimetres and is converted to the current unit before it is written
    // with one decimal. The unit's short text is appended as it is, with no blank added here.
    const std::string text =
        STDFMT_MODULE::StdFmtMsg("Dist: ^1", {Variant::from_utf8(vb::Format(Variant(units.FromMillimeters(mm)), "0.0"))}) +
        vb::CStr(units.GetDistanceUnitsTxtShort());
    m::StatusMsg(form, "TapsDistance", text, false);
}

void frmTrevast::UndoLast() {
    namespace m = TREVAST_MODULE;
    const com::Late view = View();
    if (!view || !m::MapDocument) return;
    // The serials decide which side acted last, which works only while both are drawn from one
    // sequence. View 5 and document 8 undo the document; equal serials undo the view.
    std::int32_t viewSerial = 0, documentSerial = 0;
    ENGINECALL::Engine([&] {
        viewSerial = vb::CLng(com::Late(view.get("Undo")).get("Serial"));
        documentSerial = vb::CLng(com::Late(com::Late(m::MapDocument).get("Undo")).get("Serial"));
    });
    // The laser interface is asked to unload only when the document's step is the newer one. If it
    // answers false, the view's step is undone instead.
    if (viewSerial < documentSerial && m::UnloadLaserInterface()) {
        ENGINECALL::Engine([] { com::Late(com::Late(TREVAST_MODULE::MapDocument).get("Undo")).call("Undo"); });
        return;
    }
    ENGINECALL::Engine([&] { com::Late(view.get("Undo")).call("Undo"); });
}

// The pointer comes straight from FindMenu and is null when the menu has no such item.
platform::forms::Menu* frmTrevast::mnuViewUndo() { return FindMenu("mnuViewUndo"); }
