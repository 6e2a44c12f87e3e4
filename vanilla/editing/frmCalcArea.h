// The area calculator window: what it measures comes with the area calculation. So far its
// signal box, deaf while an area is being unloaded (the features it would read are going).
#pragma once

#include "platform/forms/form.h"

class frmCalcArea : public platform::forms::Form {
public:
    explicit frmCalcArea(platform::forms::Module& module);

protected:
    void createControls() override;
    void Signal_Change() override;
};
