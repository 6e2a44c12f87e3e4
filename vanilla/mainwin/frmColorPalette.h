// The colour palette: a pop-up of 16 colour boxes and a button for the colour dialog, which
// sets the background colour of the control its opener put in TREVAST_MODULE::ColourTarget
// and unloads itself after the choice.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/forms/control.h"

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class CommonDialog;
class Label;
template <class C>
class ControlArray;
}  // namespace platform::forms

class frmColorPalette : public platform::forms::Form {
public:
    struct ColourBox {
        std::int16_t index;
        double left, top;
        std::int32_t colour;  // 0x00BBGGRR
    };
    static constexpr std::int16_t kBoxCount = 16;
    // The boxes by index: two rows of eight, 375 twips square.
    static const ColourBox kBoxes[kBoxCount];

    explicit frmColorPalette(platform::forms::Module& module);

    platform::forms::ControlArray<platform::forms::Label>& lblColorBox();
    platform::forms::CommandButton& cmdCustom();
    platform::forms::CommandButton& cmdClose();
    platform::forms::CommonDialog& comColor();

    // The control whose BackColor the palette edits (taken from ColourTarget at load and
    // activation); none: a choice only unloads the palette.
    platform::forms::Object* Target = nullptr;

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    void TakeTarget();
    // The target when it still stands: a control whose form has gone since is none.
    platform::forms::Object* LiveTarget() const;
    std::optional<platform::forms::WidgetWatch> targetWatch_;
    void lblColorBox_Click(std::int16_t index);
    void cmdCustom_Click();
    struct Controls {
        platform::forms::ControlArray<platform::forms::Label>* lblColorBox = nullptr;
        platform::forms::CommandButton* cmdCustom = nullptr;
        platform::forms::CommandButton* cmdClose = nullptr;
        platform::forms::CommonDialog* comColor = nullptr;
    } c_;
};
