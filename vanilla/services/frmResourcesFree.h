// The resources window, as far as the disk-space monitor needs it: its timer, whose every
// tick checks the free disk space. The main module switches the timer (MonitorResources).
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmResourcesFree : public platform::forms::Form {
public:
    explicit frmResourcesFree(platform::forms::Module& module);

    // Made at each load (touching it loads the form).
    platform::forms::Timer& resourceTimer();

protected:
    void createControls() override;

private:
    platform::forms::Timer* resourceTimer_ = nullptr;
};
