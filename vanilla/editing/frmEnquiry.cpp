#include "vanilla/editing/frmEnquiry.h"

#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmEnquiry::frmEnquiry(forms::Module& module) : Form("frmEnquiry", module) {}

void frmEnquiry::createControls() { setCaption("Enquiry"); }

void frmEnquiry::Form_Unload(std::int16_t&) {
    Feature = {};
    LastSignal.clear();
    setTag("");
}

void frmEnquiry::Signal_Change() {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "TARGET")
        Feature = TREVAST_MODULE::TargetFeature;
    else
        LastSignal = word;
    // Emptied, so that the same word written again acts again.
    Signal().setText("");
}
