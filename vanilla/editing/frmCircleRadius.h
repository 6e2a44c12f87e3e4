// The circle-radius window: what it edits comes with the circle editing. So far its signal
// box, deaf while an area is being unloaded (the circle it would read may be going), which
// takes REFRESH (the display renewed).
#pragma once

#include "platform/forms/form.h"

class frmCircleRadius : public platform::forms::Form {
public:
    explicit frmCircleRadius(platform::forms::Module& module);

    // How often the display was renewed since the form was loaded.
    int Refreshes = 0;

protected:
    void createControls() override;
    void Form_Load() override;
    void Signal_Change() override;
};
