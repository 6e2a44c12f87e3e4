// The notice "Printer Setup" the designer shows before the printer set-up: the printer is set
// up for each print, so changes to paper, orientation and text options are likely lost. A
// tick in "Don't show this warning again." and OK keep it from showing again.
#pragma once

#include "platform/forms/form.h"

namespace platform::forms {
class CheckBox;
class CommandButton;
class Label;
}  // namespace platform::forms

namespace plot {

class frmWarning : public platform::forms::Form {
public:
    explicit frmWarning(platform::forms::Module& module);
    // Makes the notice known to the shell by its form name (File > Print Setup opens it).
    static void Register();
    static constexpr const char* kFormName = "frmWarning";
    static constexpr const char* kSettingKey = "WarningDontShowAgain";
    static constexpr const char* kNotice =
        "Warning: The current printer will be automatically configured to select the correct paper size, "
        "orientation and text options. Consequently, if you make any changes to these specific properties, "
        "they are likely to be lost when you print. Other properties such as print resolution are unaffected.";

    platform::forms::Label& Label1();
    platform::forms::CheckBox& chkNeverAgain();
    platform::forms::CommandButton& cmdOK();

protected:
    void createControls() override;

private:
    platform::forms::Label* Label1_ = nullptr;
    platform::forms::CheckBox* chkNeverAgain_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
};

}  // namespace plot
