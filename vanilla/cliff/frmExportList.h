// The IO box export list dialog: the areas that are to be handed to the host system, each
// under its file name, with its status. So far it shows the list; adding, removing and
// writing the export files come with the IO box.
#pragma once

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class ListBox;
class Module;
}

class frmExportList : public platform::forms::Form {
public:
    explicit frmExportList(platform::forms::Module& module);

    platform::forms::ListBox& lstExports();
    platform::forms::CommandButton& cmdOK();
    // The list box filled again from the export list: one line per entry, its name, a
    // blank and its status.
    void FillExportList();

protected:
    void createControls() override;
    void Form_Load() override;

private:
    platform::forms::ListBox* lstExports_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
};
