// The enquiry window of one circle or circular arc ("Circle/Arc"): its layer, serial number,
// last change, radius in the distance unit and, for an arc, its angles in the angle unit as a
// surveyor reads them: "Start" the bearing of the arc's other end (StartAngle + SweepAngle),
// so that the arc runs clockwise from it by the sweep. Apply writes a changed radius and
// angles in one "Change Circle/Arc" undo step with the layer move; a move alone is only the
// recode's own step. Made by frmEnquiry::New for the kind "CircleArcEnquiry"; several may be
// open, one per feature.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/control.h"
#include "vanilla/editing/frmEnquiry.h"

namespace platform::forms {
class CommandButton;
class Frame;
class HostedControl;
class Label;
}

class frmCircleArcEnquiry : public frmEnquiry {
public:
    explicit frmCircleArcEnquiry(platform::forms::Module& module);

    // The user changed the radius or an angle / the radius / picked a layer.
    bool GeometryChanged = false;
    bool RadiusChanged = false;
    bool LayerChanged = false;
    // While the changes are written: the display is passed over meanwhile.
    bool Applying = false;
    // The unload has begun: signals are only cleared from then on.
    bool Unloading = false;
    // The display found the feature is no circular arc: the form goes after the word.
    bool NotACircle = false;
    // While UNITS writes the texts anew: that is no typing, so no sweep warning.
    bool UnitsChanging = false;

    // What the last display read: millimetres and degrees (the start a bearing, 0 for a circle).
    double ShownRadius = 0;
    double ShownSweep = 0;
    double ShownStart = 0;
    // The units the three texts are written in.
    std::int16_t TextDistanceUnits = 0;
    std::int16_t TextAngleUnits = 0;

    platform::forms::ComboBox& cmbLayer();
    platform::forms::Label& lblID();
    platform::forms::Label& lblTimestamp();
    // The form controls' edit boxes (ObEdit).
    platform::forms::HostedControl& bedRadius();
    platform::forms::HostedControl& bedStartAngle();
    platform::forms::HostedControl& bedSweepAngle();
    platform::forms::Label& lblDistanceUnits();
    // Index 0 beside "Start:", 1 beside "Sweep:".
    platform::forms::Label& lblAngleUnits(std::int16_t index);
    platform::forms::Frame& fmeArc();
    platform::forms::CommandButton& cmdApply();
    platform::forms::CommandButton& cmdApplyClose();

    // An edit box's text ("" without its control) and its writing.
    static std::string FieldText(platform::forms::HostedControl& field);
    static void setFieldText(platform::forms::HostedControl& field, const std::string& text);

    // The form shows the feature again; the changes not applied are dropped.
    void Display();
    // Checks the texts and writes what changed.
    void Apply();
    // The texts written again in the units now current.
    void ReexpressUnits();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void Initialise();
    void EnableByReadOnlyState();
    void SweepEdited();
    void ShowUnitCaptions();

    struct Controls {
        platform::forms::HostedControl* bedRadius = nullptr;
        platform::forms::HostedControl* bedStartAngle = nullptr;
        platform::forms::HostedControl* bedSweepAngle = nullptr;
        platform::forms::Label* lblDistanceUnits = nullptr;
        platform::forms::ControlArray<platform::forms::Label>* lblAngleUnits = nullptr;
        platform::forms::Frame* fmeArc = nullptr;
        platform::forms::CommandButton* cmdApply = nullptr;
        platform::forms::CommandButton* cmdApplyClose = nullptr;
    } c_;
    FeatureRows rows_;
};
