// View navigation: zooms within the document's limits or to show a rectangle, panning to a
// feature, the main view's rotation point and the active window's all-purpose marquee.
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

// Sends zooms, pans and the rotation marker to a late-bound view object inside ENGINECALL::Engine.
// Both zoom routines end in ZoomUnaligned, which applies no limits, so each settles its scale
// beforehand. The rotation point's state is kept here and can change while no main view is loaded.
bool RotationPointShown = false;

namespace {

// The view zoomed in one step with byte alignment off, as the engine draws a programmatic
// zoom best.
void ZoomUnaligned(const com::Late& view, double scale, double x, double y) {
    ENGINECALL::Engine([&] {
        view.put("ByteAlign", Variant(false));
        view.call("ZoomTo", {Variant(scale), Variant(x), Variant(y)});
        view.put("ByteAlign", Variant(true));
    });
}

}  // namespace

void ZoomViewTo(const platform::com::Late& view, float scale, double x, double y) {
    // The limits come from settings and are narrowed to float to match scale. With 50 and 5000000,
    // a request for 20 becomes 50 and one for 9000000 becomes 5000000.
    const float least = static_cast<float>(MinZoomScale), most = static_cast<float>(MaxZoomScale);
    if (least >= scale) scale = least;
    if (most <= scale) scale = most;
    ZoomUnaligned(view, scale, x, y);
}

void ZoomToShow(const platform::com::Late& view, double x, double y, double width, double height, bool exact) {
    // Written as a negated test so that NaN is turned away along with zero and negative sizes,
    // before they are used as divisors.
    if (!(width > 0 && height > 0)) return;
    double shownWidth = 0, shownHeight = 0, zoom = 0;
    ENGINECALL::Engine([&] {
        shownWidth = vb::CDbl(view.get("Width"));
        shownHeight = vb::CDbl(view.get("Height"));
        zoom = vb::CDbl(view.get("Zoom"));
    });
    // The side that fills the view first decides. A view showing 200 by 100 at zoom 1000, asked
    // for 50 by 50, compares 2 with 1 and takes the height: 1000 / (100 / 50) = 500, which shows
    // 100 by 50.
    double scale = shownWidth / shownHeight <= width / height ? zoom / (shownWidth / width)
                                                               : zoom / (shownHeight / height);
    if (!exact) scale = AllowedScale(scale);
    ZoomUnaligned(view, scale, x + width / 2, y + height / 2);
    if (CurrentMainForm) CurrentMainForm->Signal().setText("SHOWZOOM");
}

void PanToFeature(std::int32_t areaID, std::int32_t featureID, const platform::com::Late& view) {
    constexpr std::int16_t kInformation = 64;
    double left = 0, bottom = 0, width = 0, height = 0;
    COMPOUND_MODULE::GetFeatureBounds(areaID, featureID, left, bottom, width, height);
    // Only four zeros count as no graphics; a feature of zero size away from the origin is still
    // panned to.
    if (left == 0 && bottom == 0 && width == 0 && height == 0) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("That object has no graphical feature"), kInformation);
        return;
    }
    ENGINECALL::Engine([&] { view.call("PanTo", {Variant(left + width / 2), Variant(bottom + height / 2)}); });
}

void ToggleTransformationPoint(bool show) {
    // A repeated request ends here, so listeners hear ShowRotation only on a real change.
    if (show == RotationPointShown) return;
    RotationPointShown = show;
    Broadcast("ShowRotation");
    auto* main = dynamic_cast<frmTrevast*>(CurrentMainForm);
    if (!main || !main->loaded()) return;
    const com::Late view = main->View();
    if (!view) return;
    ENGINECALL::Engine([&] {
        if (show)
            view.call("ShowTransformationPoint");
        else
            view.call("HideTransformationPoint");
    });
}

void DrawMarquee(bool enable, const platform::com::Late& client) {
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        auto* window = dynamic_cast<frmTrevast*>(&loaded.Item(i));
        // The first main window with an asterisk in its caption takes the marquee; without one,
        // nothing happens.
        if (!window || window->Caption().find('*') == std::string::npos) continue;
        window->SetAllPurposeMarquee(enable, client);
        return;
    }
}

}  // namespace TREVAST_MODULE
