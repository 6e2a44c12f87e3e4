/*
 * Shows a one-box modal prompt and returns what was typed. Ask holds the form as a local and takes
 * it from load to unload; the answer travels in the form's tag, which the OK handler fills before
 * it hides the form.
 */
#include "plot/frmPrompt.h"

#include "platform/forms/controls.h"
#include "plot/SHELL_MODULE.h"

namespace plot {

namespace forms = platform::forms;

frmPrompt::frmPrompt(forms::Module& module) : Form("frmPrompt", module) {}

forms::TextBox& frmPrompt::txtText() { return touch(), *txtText_; }
forms::CommandButton& frmPrompt::cmdOK() { return touch(), *cmdOK_; }

void frmPrompt::createControls() {
    setCaption(kUnsetCaption);
    Move(forms::kOmitted, forms::kOmitted, 4800, 2100);
    txtText_ = &add<forms::TextBox>("txtText");
    txtText_->setMultiLine(true);
    txtText_->setScrollBars(2);  // vertical
    txtText_->Move(120, 120, 4440, 915);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(3480, 1200, 1080, 375);
    cmdOK_->Click = [this] {
        setTag(txtText_->Text());
        // Hiding ends the modal Show but keeps the form loaded, which is how Ask tells OK from the
        // close box.
        Hide();
    };
}

std::string frmPrompt::Ask(const std::string& caption, forms::Form* over) {
    frmPrompt prompt(forms::ThisModule());
    prompt.Load();
    if (over && over->loaded()) SHELL_MODULE::CentreForm(prompt, *over);
    prompt.setCaption(caption);
    prompt.setTag("");
    prompt.Show(forms::ShowMode::Modal, over);
    // The close box unloads the prompt: its answer is the empty text.
    std::string answer = prompt.loaded() ? prompt.Tag() : std::string();
    prompt.Unload();
    return answer;
}

}  // namespace plot
