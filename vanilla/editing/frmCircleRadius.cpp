#include "vanilla/editing/frmCircleRadius.h"

#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmCircleRadius::frmCircleRadius(forms::Module& module) : Form("frmCircleRadius", module) {}

void frmCircleRadius::createControls() { setCaption("Circle Radius"); }

void frmCircleRadius::Form_Load() { Refreshes = 0; }

void frmCircleRadius::Signal_Change() {
    // Neither read nor emptied: the word is simply not heard.
    if (TREVAST_MODULE::AreaUnloading) return;
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        ++Refreshes;
    else
        TREVAST_MODULE::UnhandledSignal("frmCircleRadius", *this);
    Signal().setText("");
}
