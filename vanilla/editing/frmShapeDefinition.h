// The shape definition window of Tools > Selection to Shape: the selected features made by the
// map engine into a new outline shape, named through the input panel (stored capitalised) and
// placed about the selection's centre or the newest tap. The engine adds the shape to the
// document's shapes and appends it to the symbol file; every form then hears REFRESHSHAPES.
// A refused definition leaves the window open for another name or hot point.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class Frame;
class Label;
class OptionButton;
}  // namespace platform::forms

class frmShapeDefinition : public platform::forms::Form {
public:
    explicit frmShapeDefinition(platform::forms::Module& module);

    platform::forms::Label& lblName();
    platform::forms::OptionButton& optHotpointCentre();
    platform::forms::OptionButton& optHotpointTap();
    platform::forms::CommandButton& cmdCreate();
    platform::forms::CommandButton& cmdCancel();

    // The name capitalised as shapes are stored: the first character upper case, the rest lower.
    static std::string ShapeName(const std::string& entered);
    // The selection made into a shape under the name shown: True when it was made.
    bool DefineShapeFromSelection();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void lblName_DblClick();

    struct {
        platform::forms::Label* Label1 = nullptr;
        platform::forms::Label* lblName = nullptr;
        platform::forms::Frame* Frame3D1 = nullptr;
        platform::forms::OptionButton* optHotpointCentre = nullptr;
        platform::forms::OptionButton* optHotpointTap = nullptr;
        platform::forms::CommandButton* cmdCreate = nullptr;
        platform::forms::CommandButton* cmdCancel = nullptr;
    } c_;
};
