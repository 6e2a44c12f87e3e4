// The theme control window of View > Theme Control: the themes and their legends come with
// the theme manager. So far the window alone, with its caption.
#pragma once

#include "platform/forms/form.h"

class frmThemeControl : public platform::forms::Form {
public:
    explicit frmThemeControl(platform::forms::Module& module);

protected:
    void createControls() override;
    void Form_Load() override;
};
