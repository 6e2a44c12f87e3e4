#include "vanilla/mainwin/frmToolbarSetup.h"

#include "platform/forms/controls.h"

namespace forms = platform::forms;

frmToolbarSetup::frmToolbarSetup(forms::Module& module) : Form("frmToolbarSetup", module) {}

void frmToolbarSetup::createControls() { setCaption("Symbol Palette Setup"); }

void frmToolbarSetup::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    LastSignal = word;
    Signal().setText("");
}
