#include "vanilla/themes/frmEditLayerGroups.h"

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/controls.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmEditLayerGroups::frmEditLayerGroups(forms::Module& module) : Form("frmEditLayerGroups", module) {}

forms::CommandButton& frmEditLayerGroups::cmdClose() { return touch(), *cmdClose_; }

void frmEditLayerGroups::createControls() {
    setCaption("Edit Layer Groups");
    Move(forms::kOmitted, forms::kOmitted, 4500, 1500);
    cmdClose_ = &add<forms::CommandButton>("cmdClose");
    cmdClose_->setCaption("Close");
    cmdClose_->Move(3030, 480, 1215, 375);
    cmdClose_->setCancel(true);
    cmdClose_->Click = [this] { Unload(); };
}

void frmEditLayerGroups::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
}
