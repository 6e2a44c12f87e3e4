#include "vanilla/editing/frmJutRecess.h"

#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmJutRecess::frmJutRecess(forms::Module& module) : Form("frmJutRecess", module) {}

void frmJutRecess::createControls() { setCaption("Jut/Recess"); }

void frmJutRecess::Form_Load() { Refreshes = 0; }

void frmJutRecess::Signal_Change() {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        ++Refreshes;
    else
        TREVAST_MODULE::UnhandledSignal("frmJutRecess", *this);
    // Emptied, so that the same word written again acts again.
    Signal().setText("");
}
