// The enquiry window of one polygon ("Polygon Feature"): its layer, serial number and last
// change, and a move to another layer (the recode's own undo step). Made by frmEnquiry::New
// for the kind "PolygonEnquiry"; several may be open, one per feature.
#pragma once

#include <cstdint>

#include "vanilla/editing/frmEnquiry.h"

namespace platform::forms {
class ComboBox;
class CommandButton;
class Label;
}

class frmPolygonEnquiry : public frmEnquiry {
public:
    explicit frmPolygonEnquiry(platform::forms::Module& module);

    // The user picked a layer; cleared by Apply and by each showing.
    bool LayerChanged = false;
    // The display found the feature is no polygon: the form goes after the word.
    bool ClosePending = false;
    // The unload has begun: signals are only cleared from then on.
    bool Unloading = false;

    platform::forms::ComboBox& cmbLayer();
    platform::forms::Label& lblID();
    platform::forms::Label& lblTimestamp();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdApplyClose();

    void LoadPolygonFeature();
    void LoadPolygonLayerList();
    void SetPolygonEnquiryEditable();
    // The form shows the feature again; a layer picked and not applied is dropped.
    void ShowPolygonFeature();
    // The picked layer applied: the feature moved when it differs, shown again in any case.
    void ApplyPolygonLayerChange();

protected:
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
