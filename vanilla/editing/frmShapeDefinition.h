// The shape definition window, opened by Tools > Selection to Shape: what it defines comes
// with the shape definitions. So far its signal box, which takes REFRESH (the display
// renewed).
#pragma once

#include "platform/forms/form.h"

class frmShapeDefinition : public platform::forms::Form {
public:
    explicit frmShapeDefinition(platform::forms::Module& module);

    // How often the display was renewed since the form was loaded.
    int Refreshes = 0;

protected:
    void createControls() override;
    void Form_Load() override;
    void Signal_Change() override;
};
