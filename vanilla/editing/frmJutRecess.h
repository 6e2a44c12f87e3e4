// The jut/recess window: the rectangular jut or recess it builds at the taps comes with the
// line editing. So far its signal box, which takes REFRESH (the display renewed); other words
// go to the main module.
#pragma once

#include "platform/forms/form.h"

class frmJutRecess : public platform::forms::Form {
public:
    explicit frmJutRecess(platform::forms::Module& module);

    // How often the display was renewed since the form was loaded.
    int Refreshes = 0;

protected:
    void createControls() override;
    void Form_Load() override;
    void Signal_Change() override;
};
