/*
 * Answers enquiries about map features and formats coordinates for display. An enquiry goes from
 * tap to hit test, drops features on layers closed to enquiry, lets an extension alter the list
 * and the user pick from it, then opens a form for each picked feature. Forms are reached through
 * shared globals: the ids or the target dimension are set first, and the form is read back from
 * m::aForm afterwards. Features on the laser layer go to an extension object instead.
 */
#include "vanilla/editing/TVXFORM_MODULE.h"

#include <cmath>

#include "lib/units/UNITS.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/locale.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/VERIFY_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;

namespace {

constexpr std::int16_t kCritical = 16;
constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kInformation = 64;
constexpr std::int16_t kCaptureMode = 3;

// The Layers row of the layer, sought on its id; a missing row or a Null flag leaves the
// layer enquirable.
bool LayerIsEnquirable(std::int32_t layerID) {
    dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    // The table is shared and Seek works on its current index, so the index is set again before
    // each search.
    layers.set_index("LayerIDIDX");
    if (!layers.seek("=", Variant(layerID))) return true;
    const Variant flag = layers["Enquirable"].value();
    // Null is tested first because Visual Basic's CBool raises an error on Null rather than giving
    // False.
    return flag.vt == com::VT_NULL || vb::CBool(flag);
}

std::int32_t FeatureLayer(std::int32_t areaID, std::int32_t featureID) {
    // The ids change places here: GetFeatureLayer takes the feature before the area.
    return FEATURES_MODULE::GetFeatureLayer(com::Late(), featureID, areaID);
}

void Tell(std::string_view message, std::int16_t icon) { m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(message), icon); }

// "0.0" with a point whatever the user's decimal separator is.
std::string OneDecimal(double value) {
    std::string text = phrasebook::TypeConversion().XFormat(Variant(value), "0.0");
    // The formatted text follows the user's locale, so 12,5 becomes 12.5. The whole separator is
    // replaced, even if it is longer than one character.
    const std::string& separator = vb::userLocale().decimalSeparator;
    if (!separator.empty() && separator != ".")
        if (const std::size_t at = text.find(separator); at != std::string::npos) text.replace(at, separator.size(), ".");
    return text;
}

// The metres of a position inside its kilometre square.
double InsideKilometre(double mm) { return mm / 1000 - std::floor(mm / 1000000) * 1000; }

void WriteSignal(platform::forms::Form& form, const char* word) { form.Signal().setText(word); }

}  // namespace

namespace TVXFORM_MODULE {

void EnquireAtTap(const com::Late& view, std::int16_t mode) {
    // The tap status is brought up to date however the enquiries end.
    struct Status {
        ~Status() { m::UpdateTapsStatus(-1); }
    } status;
    const com::Late document(m::MapDocument);
    const std::int32_t taps = vb::CLng(ENGINECALL::Engine([&] { return document.get("TapCount"); }));
    if (taps == 0) {
        Tell("You must specify a feature with a tap before selecting the Enquiry function.", kExclamation);
        return;
    }
    // Tap 0 is the newest: the oldest is asked first.
    for (std::int32_t i = taps - 1; i >= 0; --i) {
        double x = 0, y = 0;
        ENGINECALL::Engine([&] {
            const com::Late tap = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(i)}));
            x = vb::CDbl(tap.get("X"));
            y = vb::CDbl(tap.get("Y"));
        });
        VerifyEnquiryAt(x, y, view, mode);
    }
}

void VerifyEnquiryAt(double& x, double& y, const com::Late& view, std::int16_t mode) {
    // The hit test takes whole view coordinates, so the map position is converted by the view and
    // then rounded with CLng.
    com::Late features = ENGINECALL::Engine([&] {
        const com::Late point = ENGINECALL::ObjectOf(view.call("FromMap", {Variant(x), Variant(y)}));
        return ENGINECALL::ObjectOf(view.call(
            "FeaturesAt", {Variant(vb::CLng(point.get("X"))), Variant(vb::CLng(point.get("Y")))}));
    });
    if (!features) return;
    DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable).set_index("LayerIDIDX");
    ENGINECALL::Engine([&] { features.call("First"); });
    // Ends when Next gives no feature. Restarting is harmless because a removal shortens the list:
    // with A, B and C, and B on a closed layer, the walk sees A, B, then A, C and the end.
    for (;;) {
        std::int32_t areaID = 0, featureID = 0;
        const com::Late feature = ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(features.call("Next")); });
        if (!feature) break;
        ENGINECALL::IdsOf(feature, areaID, featureID);
        // A removal starts the list's walk again from its first feature; the ones kept are
        // only looked at again.
        if (!LayerIsEnquirable(FeatureLayer(areaID, featureID)))
            ENGINECALL::Engine([&] { features.call("Remove", {Variant(areaID), Variant(featureID)}); });
    }
    // The sink may drop features from the list, or hand back another.
    Variant list = Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(features.object()).detach());
    ShellExtensionManager().Fire("GeomSink", "VerifyEnquiryAt", &list, 1);
    // If the sink leaves no object in the argument, the list from the hit test stays in use. The
    // count is taken after this, since the sink may have emptied the list.
    if (const com::Late handed = ENGINECALL::ObjectOf(list)) features = handed;
    if (vb::CLng(ENGINECALL::Engine([&] { return features.get("Count"); })) < 1) return;
    com::Late pickView = view;
    bool enquiry = true;
    if (!VERIFY_MODULE::VerifyPick(pickView, features, mode, enquiry)) return;
    for (std::int16_t i = 0; i < VERIFY_MODULE::VerifyNum(); ++i) {
        // The ids are copied to locals because ShowFeatureEnquiry takes them by reference.
        std::int32_t areaID = VERIFY_MODULE::VerifyAreaID(i), featureID = VERIFY_MODULE::VerifyID(i);
        ShowFeatureEnquiry(areaID, featureID, view);
    }
}

void ShowFeatureEnquiry(std::int32_t& areaID, std::int32_t& featureID, const com::Late& view) {
    const std::int32_t classID = COMPOUND_MODULE::FeatureClassID(areaID, featureID);
    const bool dimension = FORMMGR_MODULE::IsDimensionClass(classID);
    const char* word = "Refresh";
    // The dimension is the form's once it has read it at its "Target": no global keeps it
    // alive past its deletion or its document.
    struct Handed {
        // Set only once this call has placed a target, so the early return for a laser dimension
        // leaves the global untouched.
        bool set = false;
        ~Handed() {
            if (set) m::TargetDimension = {};
        }
    } handed;
    if (dimension) {
        if (m::FindLaserBilat(areaID, featureID)) {
            Tell("The specified dimension cannot be altered as it is part of the laser positioning process",
                 kInformation);
            return;
        }
        // The target must be in place before the form is signalled, since the form reads it on the
        // word Target. It is cleared when this function returns, after the form has been shown.
        m::TargetDimension = ENGINECALL::Engine([&] {
            return ENGINECALL::ObjectOf(
                com::Late(m::MapDocument).call("Feature", {Variant(areaID), Variant(featureID)}));
        });
        handed.set = true;
        word = "Target";
    }
    const std::int32_t layerID = FeatureLayer(areaID, featureID);
    const bool enquirable = LayerIsEnquirable(layerID);
    // The laser's layer goes to its interface whether or not it is enquirable.
    if (LAYERS_MODULE::GetLayerName(layerID) == "Lasers") {
        if (m::OpMode == kCaptureMode)
            ShowLaserForm(areaID, featureID);
        else
            Tell("The Laser interface is only available in OrbelGIS Capture.", kCritical);
        return;
    }
    // Tested after the laser branch and before the blink, so a feature on a closed layer gives no
    // sign at all.
    if (!enquirable) return;
    COMPOUND_MODULE::BlinkFeature(view, areaID, featureID, 10, 6);
    platform::forms::Form* form = nullptr;
    if (m::FindEnquiry(areaID, featureID)) {
        // The feature already has an enquiry form, so extensions are told and that form is
        // signalled to renew itself instead of a second one being made.
        Variant ids[2] = {Variant(areaID), Variant(featureID)};
        ShellExtensionManager().Fire("DocSink", "ShowFeatureEnquiry", ids, 2);
        form = m::aForm;
        if (form) WriteSignal(*form, word);
    } else {
        // These globals must be set before GetFormForFeature, because a new form takes its feature
        // from them as it loads.
        m::anAreaID = areaID;
        m::anID = featureID;
        FORMMGR_MODULE::GetFormForFeature(areaID, featureID);
        form = m::aForm;
        // Any other new form takes its feature when it loads.
        if (form && dimension) WriteSignal(*form, "Target");
    }
    if (!form) return;
    // Shown before it is given the focus, as a hidden window cannot take it.
    TOPMOST_MODULE::ShowTopmost(*form);
    form->SetFocus();
}

bool ShowLaserForm(std::int32_t areaID, std::int32_t featureID) {
    clsShellExtensionManager& extensions = ShellExtensionManager();
    if (extensions.isLoaded("TotalStation")) {
        Tell("You cannot use the laser form while the Total Station interface is being used.", kInformation);
        return false;
    }
    // The default -1 stands for a missing entry, so a file that holds -1 is treated as having no
    // interface type too.
    const std::string type = INIFILE_MODULE::GetINIFileString("Laser", "InterfaceType", "-1");
    if (type == "-1") {
        Tell("No Interface type defined for Laser", kCritical);
        return false;
    }
    const com::Ptr<com::IDispatch> laser = extensions.Load("Laser", false);
    // No message is given here when the extension does not load; the caller gets false.
    if (!laser) return false;
    const com::Late object(laser);
    Variant area(areaID), feature(featureID);
    Variant byRef[2];
    byRef[0].vt = byRef[1].vt = com::VT_BYREF | com::VT_VARIANT;
    // The arguments point at area and feature, which must therefore outlive the SetTargetFeature
    // call.
    byRef[0].pvarVal = &area;
    byRef[1].pvarVal = &feature;
    object.call("SetTargetFeature", com::Late::Args(byRef, 2));
    object.put("LaserType", Variant::from_utf8(type));
    return true;
}

std::string FormatCoordinates(double& x, double& y, bool& longForm) {
    using STDFMT_MODULE::StdFmtMsg;
    // Below 2, the full position is shown in the configured units. From 2 up, the numbers are
    // metres within the kilometre square, whatever those units are.
    if (GRIDREF_MODULE::UseGridReferences < 2) {
        const units::cUnitsFunctions& units = CONFIG_MODULE::UnitsLibrary();
        const Variant east = Variant::from_utf8(OneDecimal(units.FromMillimeters(x)));
        const Variant north = Variant::from_utf8(OneDecimal(units.FromMillimeters(y)));
        return longForm ? StdFmtMsg("(E: ^1   N: ^2)   ", {east, north}) : StdFmtMsg("^1:^2", {east, north});
    }
    // For x = 1234567 mm, 1234.567 m less one whole kilometre is 234.567, shown as 234.6. Because
    // floor rounds down, a negative position also falls inside its square: -300000 mm gives -300 +
    // 1000 = 700.
    const Variant east = Variant::from_utf8(OneDecimal(InsideKilometre(x)));
    const Variant north = Variant::from_utf8(OneDecimal(InsideKilometre(y)));
    if (!longForm) return StdFmtMsg("^1:^2", {east, north});
    // The short form omits the grid reference, so there the numbers alone do not tell which
    // kilometre square is meant.
    const Variant reference = Variant::from_utf8(GRIDREF_MODULE::FormatGridReference(x, y, 6));
    return StdFmtMsg("(^1 E: ^2  N: ^3)   ", {reference, east, north});
}

}  // namespace TVXFORM_MODULE
