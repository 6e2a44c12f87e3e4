// The layer-group editor, in least form: it opens modally and closes; the layers and groups
// lists with their buttons and menus come with the layer groups' own work.
#pragma once

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class Module;
}

class frmEditLayerGroups : public platform::forms::Form {
public:
    explicit frmEditLayerGroups(platform::forms::Module& module);

    platform::forms::CommandButton& cmdClose();

protected:
    void createControls() override;
    void Form_Load() override;

private:
    platform::forms::CommandButton* cmdClose_ = nullptr;
};
