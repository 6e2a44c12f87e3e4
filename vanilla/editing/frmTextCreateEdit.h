// The text create/edit window: the editor itself comes with the text editing. So far its
// signal box, which keeps the word it was told ("Create", "CreateOneShot" or "Edit") for
// the editor to act on.
#pragma once

#include <string>

#include "platform/forms/form.h"

class frmTextCreateEdit : public platform::forms::Form {
public:
    explicit frmTextCreateEdit(platform::forms::Module& module);

    // The last word the Signal box took, as it was written.
    std::string LastSignal;

protected:
    void createControls() override;
    void Signal_Change() override;
};
