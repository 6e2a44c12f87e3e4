#include "vanilla/editing/frmCalcArea.h"

#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmCalcArea::frmCalcArea(forms::Module& module) : Form("frmCalcArea", module) {}

void frmCalcArea::createControls() { setCaption("Area Calculator"); }

void frmCalcArea::Form_Load() { Refreshes = 0; }

void frmCalcArea::Signal_Change() {
    // Neither read nor emptied: the word is simply not heard.
    if (TREVAST_MODULE::AreaUnloading) return;
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        ++Refreshes;
    else
        TREVAST_MODULE::UnhandledSignal("frmCalcArea", *this);
    Signal().setText("");
}
