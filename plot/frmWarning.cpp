/*
 * Registers a factory that makes the notice when the shell asks for it. The label, tick box and
 * button are built in createControls, and the button's handler carries the tick into the settings.
 * The setting is written here but not read.
 */
#include "plot/frmWarning.h"

#include <memory>

#include "platform/forms/controls.h"
#include "plot/SHELL_MODULE.h"

namespace plot {

namespace forms = platform::forms;

frmWarning::frmWarning(forms::Module& module) : Form(kFormName, module) {}

void frmWarning::Register() {
    SHELL_MODULE::RegisterDesignerForm(kFormName, [](forms::Module& module) { return std::make_unique<frmWarning>(module); });
}

// The comma runs touch() before the pointer is read; the pointer stays null until createControls
// has filled it.
forms::Label& frmWarning::Label1() { return touch(), *Label1_; }
forms::CheckBox& frmWarning::chkNeverAgain() { return touch(), *chkNeverAgain_; }
forms::CommandButton& frmWarning::cmdOK() { return touch(), *cmdOK_; }

void frmWarning::createControls() {
    setCaption("Printer Setup");
    Move(forms::kOmitted, forms::kOmitted, 5400, 2760);
    Label1_ = &add<forms::Label>("Label1");
    Label1_->setWordWrap(true);
    Label1_->setCaption(kNotice);
    Label1_->Move(120, 120, 5040, 1380);
    chkNeverAgain_ = &add<forms::CheckBox>("chkNeverAgain");
    chkNeverAgain_->setCaption("Don't show this warning again.");
    chkNeverAgain_->Move(120, 1680, 3360, 285);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->Move(4080, 1620, 1080, 375);
    // The close box unloads without writing: only OK keeps the tick.
    cmdOK_->Click = [this] {
        // An unticked box writes nothing, so a "1" stored earlier stays.
        if (chkNeverAgain_->Value() == 1) SHELL_MODULE::WriteSetting(kSettingKey, "1");
        Unload();
    };
}

}  // namespace plot
