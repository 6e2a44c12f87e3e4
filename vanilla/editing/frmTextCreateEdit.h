// The text create/edit window: the editor itself comes with the text editing. So far its
// signal box, which keeps the word it was told ("Create", "CreateOneShot" or "Edit") for
// the editor to act on; "Edit" takes the text feature the caller put in TargetFeature and
// shows its text.
#pragma once

#include <string>

#include "platform/com/late.h"
#include "platform/forms/form.h"

namespace platform::forms {
class TextBox;
}

class frmTextCreateEdit : public platform::forms::Form {
public:
    explicit frmTextCreateEdit(platform::forms::Module& module);

    // The last word the Signal box took, as it was written.
    std::string LastSignal;
    // The text feature being edited (none until an "Edit", and after a "Create" or an
    // unload) and the box showing its text.
    platform::com::Late Feature;
    platform::forms::TextBox& txtText();

protected:
    void createControls() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    platform::forms::TextBox* txtText_ = nullptr;
};
