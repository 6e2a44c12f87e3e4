#include "plot/frmPrompt.h"

#include "platform/forms/controls.h"
#include "plot/SHELL_MODULE.h"

namespace plot {

namespace forms = platform::forms;

frmPrompt::frmPrompt(forms::Module& module) : Form("frmPrompt", module) {}

forms::TextBox& frmPrompt::txtInput() { return touch(), *txtInput_; }
forms::CommandButton& frmPrompt::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& frmPrompt::cmdCancel() { return touch(), *cmdCancel_; }

void frmPrompt::createControls() {
    Move(forms::kOmitted, forms::kOmitted, 4800, 1500);
    txtInput_ = &add<forms::TextBox>("txtInput");
    txtInput_->Move(120, 120, 4440, 315);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(2280, 600, 1080, 375);
    cmdOK_->Click = [this] {
        setTag(txtInput_->Text());
        Hide();
    };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(3480, 600, 1080, 375);
    cmdCancel_->Click = [this] {
        setTag("");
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
    std::string answer = prompt.Tag();
    prompt.Unload();
    return answer;
}

}  // namespace plot
