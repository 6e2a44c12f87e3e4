// The IO box request list dialog: the names of the files the host system is asked to
// deliver, each with how far its request has got. So far it shows the list; adding and
// removing requests come with the IO box.
#pragma once

#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class ListBox;
class Module;
}

class frmRequestList : public platform::forms::Form {
public:
    explicit frmRequestList(platform::forms::Module& module);

    platform::forms::ListBox& lstRequests();
    platform::forms::CommandButton& cmdOK();
    // The list box filled again from the request list: one line per entry, its name, a
    // blank and its status.
    void FillRequestList();

protected:
    void createControls() override;
    void Form_Load() override;

private:
    platform::forms::ListBox* lstRequests_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
};
