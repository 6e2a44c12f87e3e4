// The area calculator window: what it measures comes with the area calculation. So far its
// signal box, deaf while an area is being unloaded (the features it would read are going),
// which takes REFRESH (the display renewed).
#pragma once

#include "platform/forms/form.h"

class frmCalcArea : public platform::forms::Form {
public:
    explicit frmCalcArea(platform::forms::Module& module);

    // How often the display was renewed since the form was loaded.
    int Refreshes = 0;

protected:
    void createControls() override;
    void Form_Load() override;
    void Signal_Change() override;
};
