#include "vanilla/editing/frmShapeDefinition.h"

#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmShapeDefinition::frmShapeDefinition(forms::Module& module) : Form("frmShapeDefinition", module) {}

void frmShapeDefinition::createControls() { setCaption("Shape Definition"); }

void frmShapeDefinition::Form_Load() { Refreshes = 0; }

void frmShapeDefinition::Signal_Change() {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        ++Refreshes;
    else
        TREVAST_MODULE::UnhandledSignal("frmShapeDefinition", *this);
    Signal().setText("");
}
