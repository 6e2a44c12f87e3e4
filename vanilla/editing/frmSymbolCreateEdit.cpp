#include "vanilla/editing/frmSymbolCreateEdit.h"

#include "platform/forms/controls.h"

namespace forms = platform::forms;

frmSymbolCreateEdit::frmSymbolCreateEdit(forms::Module& module) : Form("frmSymbolCreateEdit", module) {}

void frmSymbolCreateEdit::createControls() { setCaption("Symbol"); }

void frmSymbolCreateEdit::Signal_Change() {
    const std::string word = Signal().Text();
    if (word.empty()) return;
    LastSignal = word;
    Signal().setText("");
}
