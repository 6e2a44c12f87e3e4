// The survey log export dialog, in least form: it opens and closes; writing the
// observations to a survey log file comes with the total station's log export.
#pragma once

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class Module;
}

class frmSDRLogExport : public platform::forms::Form {
public:
    explicit frmSDRLogExport(platform::forms::Module& module);

    platform::forms::CommandButton& cmdCancel();

protected:
    void createControls() override;
    void Form_Load() override;

private:
    platform::forms::CommandButton* cmdCancel_ = nullptr;
};
