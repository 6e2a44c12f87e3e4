// The dimension form: what it shows comes with the dimension editing; so far its signal
// commands REFRESH, which renews the display, and TARGET, which takes the dimension the
// caller put in TargetFeature as the form's feature.
#pragma once

#include "platform/com/late.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmDimension : public platform::forms::Form {
public:
    explicit frmDimension(platform::forms::Module& module);

    // How often the display was renewed since the form was loaded.
    int Refreshes = 0;
    // The dimension the form works on; none until a TARGET and after an unload.
    platform::com::Late Feature;

protected:
    void createControls() override;
    void Form_Load() override;
    // The feature is let go: no window keeps a dimension alive past its document.
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;
};
