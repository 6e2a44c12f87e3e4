// The input prompt, in its least form: a caption, a text box and OK and Cancel. OK leaves the
// typed text in the form's tag, Cancel an empty one; either hides the form.
#pragma once

#include <string>

#include "platform/forms/form.h"

namespace platform::forms {
class TextBox;
class CommandButton;
}  // namespace platform::forms

namespace plot {

class frmPrompt : public platform::forms::Form {
public:
    explicit frmPrompt(platform::forms::Module& module);

    // Loads the prompt, centres it over `over` (when given), gives it the caption, shows it
    // modal and answers its tag text; the prompt is unloaded again.
    static std::string Ask(const std::string& caption, platform::forms::Form* over = nullptr);

    platform::forms::TextBox& txtInput();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

protected:
    void createControls() override;

private:
    platform::forms::TextBox* txtInput_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
    platform::forms::CommandButton* cmdCancel_ = nullptr;
};

}  // namespace plot
