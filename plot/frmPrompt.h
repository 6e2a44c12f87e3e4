// The input prompt the designer's meta-text server asks an Input tag's text through: a box for
// the answer and OK, which leaves the answer in the form's tag and hides the form. The caption
// reads "--------" until the opener gives it the question; the close box answers the empty
// text.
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

    static constexpr const char* kUnsetCaption = "--------";

    // Loads the prompt, centres it over `over` (when given), gives it the caption, shows it
    // modal and answers its tag text (empty when it was closed by its close box); the prompt
    // is unloaded again.
    static std::string Ask(const std::string& caption, platform::forms::Form* over = nullptr);

    platform::forms::TextBox& txtText();
    platform::forms::CommandButton& cmdOK();

protected:
    void createControls() override;

private:
    platform::forms::TextBox* txtText_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
};

}  // namespace plot
