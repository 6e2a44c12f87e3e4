#include "vanilla/editing/frmEnquiry.h"

#include <memory>
#include <optional>
#include <vector>

#include "phrasebook/TYPECONV.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/editing/frmCircleArcEnquiry.h"
#include "vanilla/editing/frmCompoundFeatureEnquiry.h"
#include "vanilla/editing/frmPolygonEnquiry.h"
#include "vanilla/editing/frmPolylineEnquiry.h"
#include "vanilla/editing/frmSymbolEnquiry.h"
#include "vanilla/editing/frmTextEnquiry.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Late;
using platform::com::Variant;

namespace {

constexpr std::string_view kKinds[] = {"TextEnquiry",      "SymbolEnquiry",   "PolygonEnquiry",
                                       "CircleArcEnquiry", "PolylineEnquiry", "CompoundFeatureEnquiry"};

std::vector<std::unique_ptr<frmEnquiry>>& Windows() {
    static std::vector<std::unique_ptr<frmEnquiry>> windows;
    return windows;
}

constexpr std::int16_t kEnquiryInformation = 64;

// Every built-in kind has a window of its own; a name of no kind gets the base window.
std::unique_ptr<frmEnquiry> Make(std::string_view kind) {
    forms::Module& module = forms::ThisModule();
    if (kind == "TextEnquiry") return std::make_unique<frmTextEnquiry>(module);
    if (kind == "SymbolEnquiry") return std::make_unique<frmSymbolEnquiry>(module);
    if (kind == "PolylineEnquiry") return std::make_unique<frmPolylineEnquiry>(module);
    if (kind == "CircleArcEnquiry") return std::make_unique<frmCircleArcEnquiry>(module);
    if (kind == "PolygonEnquiry") return std::make_unique<frmPolygonEnquiry>(module);
    if (kind == "CompoundFeatureEnquiry") return std::make_unique<frmCompoundFeatureEnquiry>(module);
    return std::make_unique<frmEnquiry>(module, std::string(kind));
}

}  // namespace

frmEnquiry::frmEnquiry(forms::Module& module, std::string kind)
    : Form("frm" + kind, module), Kind(std::move(kind)) {}

bool frmEnquiry::IsKind(std::string_view formName) {
    for (const std::string_view kind : kKinds)
        if (kind == formName) return true;
    return false;
}

frmEnquiry& frmEnquiry::New(std::string_view kind) {
    frmEnquiry* window = nullptr;
    for (const auto& made : Windows())
        if (!made->loaded() && made->Kind == kind) window = made.get();
    if (!window) {
        Windows().push_back(Make(kind));
        window = Windows().back().get();
    }
    return *window;
}

void frmEnquiry::createControls() { setCaption("Enquiry"); }

void frmEnquiry::Form_Unload(std::int16_t&) {
    Feature = {};
    LastSignal.clear();
    setTag("");
}

void frmEnquiry::Signal_Change() {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "TARGET")
        Feature = TREVAST_MODULE::TargetFeature;
    else
        LastSignal = word;
    // Emptied, so that the same word written again acts again.
    Signal().setText("");
}

void frmEnquiry::TakeEnquiryWord(const EnquiryWords& words) {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (!HoldsFeature() || words.unloading) {
        Signal().setText("");
        return;
    }
    LastSignal = word;
    if (word == "REFRESH") {
        words.notOfKind = false;
        words.show();
    } else if (word == "REFRESHLAYERS" || word == "REBUILD") {
        words.notOfKind = false;
        words.fillLayers();
        words.show();
    } else if (word == "UNITS" && words.units) {
        words.notOfKind = false;
        words.units();
    } else if (word == "READONLY") {
        words.notOfKind = false;
        words.enable();
    } else {
        TREVAST_MODULE::UnhandledSignal(words.formName, *this);
    }
    Signal().setText("");
    if (words.notOfKind) Unload();
}

frmEnquiry::FeatureRows frmEnquiry::AddFeatureRows() {
    const auto caption = [this](const char* name, const char* text, double top) {
        auto& label = add<forms::Label>(name);
        label.setCaption(text);
        label.Move(120, top, 1300, 255);
    };
    FeatureRows rows;
    caption("Label1", "Layer:", 150);
    rows.cmbLayer = &add<forms::ComboBox>("cmbLayer", nullptr, std::int16_t{2});
    rows.cmbLayer->Move(1440, 120, 3120, 315);
    caption("Label2", "Serial Number:", 540);
    rows.lblID = &add<forms::Label>("lblID");
    rows.lblID->Move(1440, 540, 3120, 255);
    caption("Label3", "Last Changed:", 870);
    rows.lblTimestamp = &add<forms::Label>("lblTimestamp");
    rows.lblTimestamp->setCaption("00:00:00 1/1/70");
    rows.lblTimestamp->Move(1440, 870, 3120, 255);
    return rows;
}

frmEnquiry::ApplyButtons frmEnquiry::AddApplyButtons(double top, const std::function<void()>& apply) {
    ApplyButtons buttons;
    buttons.cmdApply = &add<forms::CommandButton>("cmdApply");
    buttons.cmdApply->setCaption("&Apply");
    buttons.cmdApply->Move(1560, top, 1440, 375);
    buttons.cmdApplyClose = &add<forms::CommandButton>("cmdApplyClose");
    buttons.cmdApplyClose->setCaption("Apply && &Close");
    buttons.cmdApplyClose->Move(3120, top, 1440, 375);
    buttons.cmdApply->Click = apply;
    buttons.cmdApplyClose->Click = [this, apply] {
        apply();
        Unload();
    };
    return buttons;
}

void frmEnquiry::ShowFeatureRows(const FeatureRows& rows, const Late& feature) {
    SelectFeatureLayer(*rows.cmbLayer, feature);
    rows.lblTimestamp->setCaption(TimestampText(feature));
    rows.lblID->setCaption(SerialNumberText(feature));
}

void frmEnquiry::ApplyChanges(std::int32_t tag, std::int32_t newLayer, bool& applying,
                              const std::function<void()>& write, const std::function<void()>& show,
                              bool grouped) {
    std::int32_t oldLayer = 0;
    if (!MayChange(Feature, newLayer, oldLayer)) {
        show();
        return;
    }
    std::optional<UndoGroup> group;
    if (grouped) group.emplace(tag);
    applying = true;
    write();
    if (Feature && newLayer != oldLayer) MoveToLayer(Feature, newLayer);
    if (Feature) {
        applying = false;
        show();
    }
    if (group) group->close();
    applying = false;
}

bool frmEnquiry::HoldsFeature() const { return static_cast<bool>(Feature); }

Late frmEnquiry::FeatureToShow() { return FORMMGR_MODULE::CurrentFeature; }

bool frmEnquiry::Updatable(const Late& feature, bool showMessage) {
    return RECODE_MODULE::FeatureIsUpdatable(feature, showMessage);
}

void frmEnquiry::MoveToLayer(const Late& feature, std::int32_t layer) {
    RECODE_MODULE::RecodeFeature(feature, 0, 0, layer);
}

namespace {

// The feature (or, when none is given, the ids) decides.
void FillFeatureLayerList(forms::ComboBox& list, const Late& feature, std::int32_t areaID, std::int32_t featureID) {
    if (FEATURES_MODULE::FeatureIsDeleted(feature, areaID, featureID)) {
        LAYERS_MODULE::LoadEnquiryLayerCombo(list, feature, areaID, featureID);
        return;
    }
    std::int16_t options = 0;
    LAYERS_MODULE::LoadLayers(list, options);
}

}  // namespace

void frmEnquiry::FillLayerList(forms::ComboBox& list, const Late& feature) {
    if (!feature) return;
    std::int32_t areaID = 0, featureID = 0;
    ENGINECALL::IdsOf(feature, areaID, featureID);
    FillFeatureLayerList(list, feature, areaID, featureID);
}

void frmEnquiry::FillLayerList(forms::ComboBox& list, std::int32_t areaID, std::int32_t featureID) {
    FillFeatureLayerList(list, Late(), areaID, featureID);
}

std::string frmEnquiry::SerialNumberText(const Late& feature, bool withID) {
    const bool construction = FEATURES_MODULE::IsConstructionFeature(feature);
    if (construction && !withID) return STDFMT_MODULE::StdFmtMsg("Construction");
    const std::string id = vb::Trim(vb::CStr(ENGINECALL::Engine([&] { return feature.get("ID"); })));
    return construction ? STDFMT_MODULE::StdFmtMsg("Construction ") + id : id;
}

bool frmEnquiry::MayChange(const Late& feature, std::int32_t newLayer, std::int32_t& oldLayer) {
    if (!RECODE_MODULE::FeatureIsUpdatable(feature, true)) return false;
    oldLayer = FEATURES_MODULE::GetFeatureLayer(feature, 0, 0);
    return RECODE_MODULE::CanRecodeFeature(oldLayer, newLayer);
}

std::string frmEnquiry::TimestampText(const Late& feature) {
    return TimestampText(vb::CDbl(ENGINECALL::Engine([&] { return feature.get("Timestamp"); })));
}

std::string frmEnquiry::TimestampText(double stamp) {
    if (stamp == 0) return STDFMT_MODULE::StdFmtMsg("Not set");
    const phrasebook::TypeConversion conversion;
    const Variant date = Variant::from_date(stamp);
    return conversion.XFormat(date, "Long Time") + " " + conversion.XFormat(date, conversion.ShortDateWithFourDigitYear());
}

std::string frmEnquiry::TitleInArea(const std::string& title, const Late& feature) {
    return TitleInArea(title, vb::CLng(ENGINECALL::Engine([&] { return feature.get("AreaID"); })));
}

std::string frmEnquiry::TitleInArea(const std::string& title, std::int32_t areaID) {
    return title + " (" + AREAS_MODULE::GetAreaName(areaID) + ")";
}

void frmEnquiry::EnableUnlessReadOnly(const Late& feature, std::initializer_list<forms::Control*> controls) {
    const bool enabled = !RECODE_MODULE::IsReadOnlyFeature(feature);
    for (forms::Control* control : controls) control->setEnabled(enabled);
}

void frmEnquiry::SelectFeatureLayer(forms::ComboBox& list, const Late& feature) {
    VALUE_MODULE::SelectListItemData(list, FEATURES_MODULE::GetFeatureLayer(feature, 0, 0));
}

std::int32_t frmEnquiry::SelectedLayer(forms::ComboBox& list) {
    const std::int16_t index = list.ListIndex();
    return index < 0 ? 0 : list.ItemData(index);
}

std::string frmEnquiry::SerialNumberText(std::int32_t areaID, std::int32_t featureID) {
    if (FEATURES_MODULE::GetFeatureLayer(Late(), featureID, areaID) == LAYERS_MODULE::ConstructionsLayerID)
        return STDFMT_MODULE::StdFmtMsg("Construction");
    return std::to_string(featureID);
}

void frmEnquiry::SelectFeatureLayer(forms::ComboBox& list, std::int32_t areaID, std::int32_t featureID) {
    VALUE_MODULE::SelectListItemData(list, FEATURES_MODULE::GetFeatureLayer(Late(), featureID, areaID));
}

bool frmEnquiry::MayChange(std::int32_t areaID, std::int32_t featureID, std::int32_t newLayer, std::int32_t& oldLayer) {
    oldLayer = FEATURES_MODULE::GetFeatureLayer(Late(), featureID, areaID);
    // What the engine's lock test is for its features: the layer's lock and the area's
    // read-only state.
    std::int32_t layer = oldLayer;
    if (LAYERS_MODULE::LayerIsLocked(layer) != 0 || AREAS_MODULE::AreaIsReadOnly(areaID)) {
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Feature is currently locked and cannot be modified"),
                                  kEnquiryInformation);
        return false;
    }
    return RECODE_MODULE::CanRecodeFeature(oldLayer, newLayer);
}

void frmEnquiry::MoveToLayer(std::int32_t areaID, std::int32_t featureID, std::int32_t layer) {
    RECODE_MODULE::RecodeFeature(Late(), areaID, featureID, layer);
}

frmEnquiry::UndoGroup::UndoGroup(std::int32_t tag) {
    undo_ = ENGINECALL::Engine([] { return ENGINECALL::ObjectOf(Late(TREVAST_MODULE::MapDocument).get("Undo")); });
    ENGINECALL::Engine([&] { undo_.call("Begin", {Variant(tag)}); });
}

frmEnquiry::UndoGroup::~UndoGroup() {
    if (closed_) return;
    try {
        ENGINECALL::Engine([&] { undo_.call("End"); });
    } catch (...) {  // NOLINT(bugprone-empty-catch): the failure that is unwinding is the one to report
    }
}

void frmEnquiry::UndoGroup::close() {
    closed_ = true;
    ENGINECALL::Engine([&] { undo_.call("End"); });
}
