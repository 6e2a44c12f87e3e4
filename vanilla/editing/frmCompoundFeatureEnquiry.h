// The enquiry window of one compound feature ("Compound Feature"): its layer, serial number and
// last change, and a move to another layer. A compound feature lives in the document database
// only, so the window holds it by its two ids (taken from anAreaID and anID at the load), never
// as an engine feature. Made by frmEnquiry::New for the kind "CompoundFeatureEnquiry"; an open
// one is told "Refresh" instead. It reads the shared "Enquiry" placement and stores none.
#pragma once

#include <cstdint>

#include "vanilla/editing/frmEnquiry.h"

namespace platform::forms {
class ComboBox;
class CommandButton;
class Label;
}

class frmCompoundFeatureEnquiry : public frmEnquiry {
public:
    explicit frmCompoundFeatureEnquiry(platform::forms::Module& module);

    // The feature id that means none.
    static constexpr std::int32_t kNoFeature = 0x7FFFFFFF;

    // The feature shown, by its ids; FeatureID is kNoFeature when there is none.
    std::int32_t AreaID = kNoFeature;
    std::int32_t FeatureID = kNoFeature;
    // The user picked a layer; cleared by Apply and by each showing.
    bool LayerChanged = false;
    // The display found no compound feature under the ids: the form goes after the word.
    bool NotCompound = false;

    platform::forms::ComboBox& cmbLayer();
    platform::forms::Label& lblID();
    platform::forms::Label& lblTimestamp();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdApplyClose();

    // The ids taken from anAreaID and anID, the layer list filled, the title and the display.
    void InitialiseCompound();
    void LoadCompoundLayerList();
    // Both buttons follow the document's read-only mode; the layer list stays usable.
    void SetCompoundEnquiryEditable();
    // The form shows the feature again; a layer picked and not applied is dropped.
    void ShowCompoundFeature();
    // The picked layer applied: refused for a locked feature or a move the layer rules forbid,
    // else the feature recoded when the layer differs; shown again in any case.
    void ApplyCompoundLayerChange();

protected:
    bool HoldsFeature() const override;
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    struct Controls {
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::CommandButton* cmdApplyClose = nullptr;
    } c_;
    FeatureRows rows_;
};
