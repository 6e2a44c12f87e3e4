// The enquiry window of one line feature, a polyline ("Line Feature"): its layer, serial
// number, last change and whether it is closed; a changed layer or geometry applied in one
// "Change Line" undo step. Made by frmEnquiry::New for the kind "PolylineEnquiry"; several may
// be open, one per feature.
#pragma once

#include <cstdint>

#include "platform/forms/control.h"
#include "vanilla/editing/frmEnquiry.h"

namespace platform::forms {
class Label;
class CommandButton;
class Frame;
class OptionButton;
}

class frmPolylineEnquiry : public frmEnquiry {
public:
    explicit frmPolylineEnquiry(platform::forms::Module& module);

    // The user picked a layer / an option of the geometry.
    bool LayerChanged = false;
    bool GeometryChanged = false;
    // While the changes are written: the display is passed over meanwhile.
    bool Applying = false;
    // The unload has begun: signals are only cleared from then on.
    bool Unloading = false;
    // The display found the feature is no polyline: the form goes after the word.
    bool NotAPolyline = false;

    platform::forms::ComboBox& cmbLayer();
    platform::forms::Frame& Frame3D1();
    // Index 1 "Closed", index 0 "Open".
    platform::forms::ControlArray<platform::forms::OptionButton>& optGeometry();
    platform::forms::Label& lblID();
    platform::forms::Label& lblTimestamp();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdApplyClose();

    // The form shows the feature again; the changes not applied are dropped.
    void Display();
    // Writes the closed flag (always, with a layer change too) and the layer in one
    // "Change Line" undo step.
    void Apply();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void Initialise();
    void EnableByReadOnlyState();

    struct Controls {
        platform::forms::Frame* Frame3D1 = nullptr;
        platform::forms::ControlArray<platform::forms::OptionButton>* optGeometry = nullptr;
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::CommandButton* cmdApplyClose = nullptr;
    } c_;
    FeatureRows rows_;
};
