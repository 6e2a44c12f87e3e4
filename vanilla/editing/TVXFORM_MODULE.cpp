#include "vanilla/editing/TVXFORM_MODULE.h"

#include <memory>
#include <vector>

#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/editing/frmEnquiry.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

// The flags property set: what it hides is not hit.
constexpr std::int32_t kFlagsPropertySet = 2;

// The enquiry windows made so far; an unloaded one is used again, none is deleted while the
// program runs (its unload may still be under way when the next enquiry comes).
std::vector<std::unique_ptr<frmEnquiry>>& EnquiryWindows() {
    static std::vector<std::unique_ptr<frmEnquiry>> windows;
    return windows;
}

frmEnquiry& FreeEnquiryWindow() {
    for (const auto& window : EnquiryWindows())
        if (!window->loaded()) return *window;
    EnquiryWindows().push_back(std::make_unique<frmEnquiry>(forms::ThisModule()));
    return *EnquiryWindows().back();
}

bool ShowFirstOf(const com::Late& features) {
    if (!features) return false;
    const com::Late feature = ENGINECALL::Engine([&] {
        if (vb::CLng(features.get("Count")) < 1) return com::Late();
        // The engine's collection rewinds with First and hands its features with Next.
        features.call("First");
        return ENGINECALL::ObjectOf(features.call("Next"));
    });
    return TVXFORM_MODULE::ShowEnquiry(feature);
}

}  // namespace

namespace TVXFORM_MODULE {

frmEnquiry* EnquiryFormOf(std::int32_t areaID, std::int32_t featureID) {
    if (!TREVAST_MODULE::FindEnquiry(areaID, featureID)) return nullptr;
    return dynamic_cast<frmEnquiry*>(TREVAST_MODULE::aForm);
}

bool ShowEnquiry(const com::Late& feature) {
    namespace m = TREVAST_MODULE;
    if (!feature) return false;
    std::int32_t areaID = 0, featureID = 0;
    ENGINECALL::IdsOf(feature, areaID, featureID);
    // The feature's window already open is brought up as it is.
    if (m::FindEnquiry(areaID, featureID) && m::aForm) {
        TOPMOST_MODULE::ShowTopmost(*m::aForm);
        return true;
    }
    frmEnquiry& window = FreeEnquiryWindow();
    struct Handed {
        ~Handed() { TREVAST_MODULE::TargetFeature = {}; }
    } handed;
    m::TargetFeature = feature;
    if (!window.loaded()) window.Load();
    window.Signal().setText("Target");
    window.setTag(m::EnquiryTag(areaID, featureID));
    TOPMOST_MODULE::ShowTopmost(window);
    return true;
}

bool VerifyEnquiryAt(double x, double y, const com::Late& view, std::int16_t) {
    if (!view) return false;
    const com::Late features = ENGINECALL::Engine([&] {
        const com::Late document = ENGINECALL::ObjectOf(view.get("Document"));
        if (!document) return com::Late();
        // Six pixels of the view about the point, in map units.
        const double d = vb::CDbl(view.call("ToMapX", {Variant(std::int32_t{6})})) - vb::CDbl(view.get("Left"));
        return ENGINECALL::ObjectOf(document.call(
            "FeaturesIn", {Variant(x - d / 2), Variant(y - d / 2), Variant(d), Variant(d), Variant(kFlagsPropertySet)}));
    });
    return ShowFirstOf(features);
}

void EnquireAtTap(com::Late& view, std::int16_t) {
    if (!view) return;
    // Tap 0 is the last one; a stack without taps finds nothing.
    const com::Late features = ENGINECALL::Engine(
        [&] { return ENGINECALL::ObjectOf(view.call("FeaturesNearTap", {Variant(std::int32_t{0}), Variant(true)})); });
    ShowFirstOf(features);
}

}  // namespace TVXFORM_MODULE
