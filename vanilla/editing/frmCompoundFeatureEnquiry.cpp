/*
 * Shows the layer, serial number and timestamp of a compound feature and can move it to another
 * layer. Form_Load leads to InitialiseCompound, which copies the two ids, fills the layer list and
 * shows the feature. Picking a layer just raises LayerChanged; the apply buttons then run
 * ApplyCompoundLayerChange, which asks MayChange before it moves anything. FeatureID also serves
 * as the sign of life: unloading sets it to kNoFeature, and the methods that need a feature test
 * it through HoldsFeature.
 */
#include "vanilla/editing/frmCompoundFeatureEnquiry.h"

#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/controls.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;

namespace {
constexpr const char* kCompoundPlacement = "Enquiry";
constexpr const char* kCompoundTitle = "Compound Feature";
}  // namespace

frmCompoundFeatureEnquiry::frmCompoundFeatureEnquiry(forms::Module& module)
    : frmEnquiry(module, "CompoundFeatureEnquiry") {}

void frmCompoundFeatureEnquiry::createControls() {
    setCaption(kCompoundTitle);
    Move(forms::kOmitted, forms::kOmitted, 4800, 2160);
    rows_ = AddFeatureRows();
    // Both buttons come from the base class with the same callback, so the test for a picked layer
    // sits in ApplyCompoundLayerChange itself.
    const ApplyButtons buttons = AddApplyButtons(1260, [this] { ApplyCompoundLayerChange(); });
    c_.cmdApply = buttons.cmdApply;
    c_.cmdApplyClose = buttons.cmdApplyClose;
    rows_.cmbLayer->Click = [this] { LayerChanged = true; };
}

forms::ComboBox& frmCompoundFeatureEnquiry::cmbLayer() { return touch(), *rows_.cmbLayer; }
forms::Label& frmCompoundFeatureEnquiry::lblID() { return touch(), *rows_.lblID; }
forms::Label& frmCompoundFeatureEnquiry::lblTimestamp() { return touch(), *rows_.lblTimestamp; }
forms::CommandButton& frmCompoundFeatureEnquiry::cmdApply() { return touch(), *c_.cmdApply; }
forms::CommandButton& frmCompoundFeatureEnquiry::cmdApplyClose() { return touch(), *c_.cmdApplyClose; }

bool frmCompoundFeatureEnquiry::HoldsFeature() const { return FeatureID != kNoFeature; }

void frmCompoundFeatureEnquiry::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    m::Position(*this, kCompoundPlacement, further);
    InitialiseCompound();
}

void frmCompoundFeatureEnquiry::InitialiseCompound() {
    // The ids are copied from the shared variables, so the window keeps its feature when those are
    // later set for another one.
    AreaID = m::anAreaID;
    FeatureID = m::anID;
    LayerChanged = false;
    // Reset before ShowCompoundFeature, which raises the flag again if the ids lead to no compound
    // feature.
    NotCompound = false;
    LoadCompoundLayerList();
    // The area's name is the user's: the title so built is not translated again.
    if (HoldsFeature()) setCaption(TitleInArea(kCompoundTitle, AreaID));
    ShowCompoundFeature();
}

void frmCompoundFeatureEnquiry::LoadCompoundLayerList() {
    if (HoldsFeature()) FillLayerList(*rows_.cmbLayer, AreaID, FeatureID);
}

void frmCompoundFeatureEnquiry::SetCompoundEnquiryEditable() {
    const bool enabled = !m::DocumentReadOnly;
    c_.cmdApply->setEnabled(enabled);
    c_.cmdApplyClose->setEnabled(enabled);
}

void frmCompoundFeatureEnquiry::ShowCompoundFeature() {
    // Comes before the early returns, so the buttons follow the read-only mode even when no
    // feature is held.
    SetCompoundEnquiryEditable();
    if (!HoldsFeature()) return;
    if (COMPOUND_MODULE::FeatureClassID(AreaID, FeatureID) != COMPOUND_MODULE::CompoundClassID) {
        NotCompound = true;
        return;
    }
    SelectFeatureLayer(*rows_.cmbLayer, AreaID, FeatureID);
    rows_.lblTimestamp->setCaption(TimestampText(COMPOUND_MODULE::FeatureGetTimestamp(AreaID, FeatureID)));
    rows_.lblID->setCaption(SerialNumberText(AreaID, FeatureID));
    // Cleared after the layer has been selected in the list, since a Click raised by that
    // selection would count as the user's pick.
    LayerChanged = false;
}

void frmCompoundFeatureEnquiry::ApplyCompoundLayerChange() {
    if (!HoldsFeature() || !LayerChanged) return;
    const std::int32_t newLayer = SelectedLayer(*rows_.cmbLayer);
    // MayChange supplies the present layer here, and the comparison below relies on it: picking
    // the layer the feature is already on causes no move.
    std::int32_t oldLayer = 0;
    // A locked feature or a move the layer rules forbid: their message, and the real layer shown.
    if (!MayChange(AreaID, FeatureID, newLayer, oldLayer)) {
        ShowCompoundFeature();
        return;
    }
    if (newLayer != oldLayer) {
        MoveToLayer(AreaID, FeatureID, newLayer);
        // A word handled during the recode may have unloaded the window, and its controls with it.
        if (!HoldsFeature()) {
            LayerChanged = false;
            return;
        }
    }
    ShowCompoundFeature();
    // Needed besides the reset in ShowCompoundFeature, which does not reach its own when the
    // feature turns out not to be compound.
    LayerChanged = false;
}

void frmCompoundFeatureEnquiry::Form_Unload(std::int16_t& cancel) {
    TOPMOST_MODULE::HideTopmost(*this);
    // The ids are emptied before the base class unloads, so code still running in
    // ApplyCompoundLayerChange finds no feature and stops before it touches the controls.
    AreaID = kNoFeature;
    FeatureID = kNoFeature;
    frmEnquiry::Form_Unload(cancel);
}

void frmCompoundFeatureEnquiry::Signal_Change() {
    // The false stands where the circle window passes its Unloading flag; here the emptied ids do
    // that work. The last step is empty because nothing shown depends on units.
    TakeEnquiryWord({"CompoundFeatureEnqForm", NotCompound, false, [this] { ShowCompoundFeature(); },
                     [this] { LoadCompoundLayerList(); }, [this] { SetCompoundEnquiryEditable(); }, {}});
}
