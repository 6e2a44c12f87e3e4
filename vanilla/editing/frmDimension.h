// The dimension form: what it shows comes with the dimension editing; so far its signal
// command REFRESH, which renews the display.
#pragma once

#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmDimension : public platform::forms::Form {
public:
    explicit frmDimension(platform::forms::Module& module);

    // How often the display was renewed since the form was loaded.
    int Refreshes = 0;

protected:
    void createControls() override;
    void Form_Load() override;
    void Signal_Change() override;
};
