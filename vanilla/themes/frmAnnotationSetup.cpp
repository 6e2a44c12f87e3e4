#include "vanilla/themes/frmAnnotationSetup.h"

#include "phrasebook/TRANSLATOR.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmAnnotationSetup::frmAnnotationSetup(forms::Module& module) : Form("frmAnnotationSetup", module) {}

void frmAnnotationSetup::createControls() {
    setCaption("Annotation Setup");
    Move(forms::kOmitted, forms::kOmitted, 4800, 3600);
}

void frmAnnotationSetup::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
}
