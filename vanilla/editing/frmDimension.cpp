#include "vanilla/editing/frmDimension.h"

#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmDimension::frmDimension(forms::Module& module) : Form("frmDimension", module) {}

void frmDimension::createControls() { setCaption("Dimension"); }

void frmDimension::Form_Load() {
    Refreshes = 0;
    Feature = {};
}

void frmDimension::Form_Unload(std::int16_t&) { Feature = {}; }

void frmDimension::Signal_Change() {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        ++Refreshes;
    else if (word == "TARGET")
        Feature = TREVAST_MODULE::TargetFeature;
    else
        TREVAST_MODULE::UnhandledSignal("frmDimension", *this);
    // Emptied, so that the same word written again (two undone measurements) acts again.
    Signal().setText("");
}
