#include "vanilla/themes/frmThemeControl.h"

#include "phrasebook/TRANSLATOR.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmThemeControl::frmThemeControl(forms::Module& module) : Form("frmThemeControl", module) {}

void frmThemeControl::createControls() {
    setCaption("Theme Control");
    Move(forms::kOmitted, forms::kOmitted, 4800, 3600);
}

void frmThemeControl::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
}
