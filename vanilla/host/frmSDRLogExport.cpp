#include "vanilla/host/frmSDRLogExport.h"

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/controls.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmSDRLogExport::frmSDRLogExport(forms::Module& module) : Form("frmSDRLogExport", module) {}

forms::CommandButton& frmSDRLogExport::cmdCancel() { return touch(), *cmdCancel_; }

void frmSDRLogExport::createControls() {
    setCaption("Export SDR Log File");
    Move(forms::kOmitted, forms::kOmitted, 4500, 1500);
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->Move(3030, 480, 1215, 375);
    cmdCancel_->setCancel(true);
    cmdCancel_->Click = [this] { Unload(); };
}

void frmSDRLogExport::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
}
