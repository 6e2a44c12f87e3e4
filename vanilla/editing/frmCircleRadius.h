// The circle-radius window: a circle about the newest tap with the radius the user types, in
// the current distance unit, made by the map document. Deaf while an area is being unloaded
// (the document it would make the circle in may be going). The radius is kept as typed when
// the distance unit changes; each showing from the menu starts again from zero (REFRESH).
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class HostedControl;
class Label;
}  // namespace platform::forms

class frmCircleRadius : public platform::forms::Form {
public:
    explicit frmCircleRadius(platform::forms::Module& module);

    // How often REFRESH renewed the window since it was loaded.
    int Refreshes = 0;
    // The distance unit the radius text is written in.
    std::int16_t RadiusUnits = 0;

    platform::forms::HostedControl& radiusEdit();
    platform::forms::Label& lblUnits();
    platform::forms::CommandButton& cmdCircleRadiusOK();
    platform::forms::CommandButton& cmdCircleRadiusCancel();

    // The radius text, and the text put into the edit (nothing without the form controls).
    std::string RadiusText();
    void setRadiusText(const std::string& text);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    void cmdCircleRadiusOK_Click();
    // The units label renewed and the radius shown in the current unit: converted from the
    // unit it was written in (converting), else zero.
    void RefreshUnits(bool converting);

    struct {
        platform::forms::HostedControl* radiusEdit = nullptr;
        platform::forms::Label* lblUnits = nullptr;
        platform::forms::CommandButton* cmdCircleRadiusOK = nullptr;
        platform::forms::CommandButton* cmdCircleRadiusCancel = nullptr;
    } c_;
};
