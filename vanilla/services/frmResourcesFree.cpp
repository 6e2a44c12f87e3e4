#include "vanilla/services/frmResourcesFree.h"

#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmResourcesFree::frmResourcesFree(forms::Module& module) : Form("frmResourcesFree", module) {}

void frmResourcesFree::createControls() {
    setCaption("Resources");
    resourceTimer_ = &add<forms::Timer>("resourceTimer");
    resourceTimer_->setEnabled(false);
    resourceTimer_->setInterval(0);
    resourceTimer_->Tick = [] { TREVAST_MODULE::CheckDiskSpace(); };
}

forms::Timer& frmResourcesFree::resourceTimer() {
    touch();
    return *resourceTimer_;
}
