#include "vanilla/editing/frmTextCreateEdit.h"

#include "platform/forms/controls.h"

namespace forms = platform::forms;

frmTextCreateEdit::frmTextCreateEdit(forms::Module& module) : Form("frmTextCreateEdit", module) {}

void frmTextCreateEdit::createControls() { setCaption("Text"); }

void frmTextCreateEdit::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    LastSignal = word;
    Signal().setText("");
}
