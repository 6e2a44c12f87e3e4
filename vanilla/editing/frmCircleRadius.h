// The circle-radius window: what it edits comes with the circle editing. So far its signal
// box, deaf while an area is being unloaded (the circle it would read may be going).
#pragma once

#include "platform/forms/form.h"

class frmCircleRadius : public platform::forms::Form {
public:
    explicit frmCircleRadius(platform::forms::Module& module);

protected:
    void createControls() override;
    void Signal_Change() override;
};
