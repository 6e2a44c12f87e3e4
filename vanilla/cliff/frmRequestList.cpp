/*
 * Shows a dialog with one list box and an OK button: createControls builds both, Form_Load
 * translates the form and fills the list from IOBOX_MODULE, and OK unloads it.
 */
#include "vanilla/cliff/frmRequestList.h"

#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/controls.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmRequestList::frmRequestList(forms::Module& module) : Form("frmRequestList", module) {}

// The comma runs touch() ahead of the dereference; the pointer is null until createControls has
// set it.
forms::ListBox& frmRequestList::lstRequests() { return touch(), *lstRequests_; }
forms::CommandButton& frmRequestList::cmdOK() { return touch(), *cmdOK_; }

void frmRequestList::createControls() {
    setCaption("Edit Request List");
    Move(forms::kOmitted, forms::kOmitted, 5400, 3420);
    lstRequests_ = &add<forms::ListBox>("lstRequests");
    lstRequests_->Move(120, 120, 3735, 3180);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->Move(3975, 120, 1215, 375);
    cmdOK_->setDefault(true);
    cmdOK_->setCancel(true);
    cmdOK_->Click = [this] { Unload(); };
}

void frmRequestList::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    FillRequestList();
}

void frmRequestList::FillRequestList() {
    // Clearing first keeps a second fill from listing each request twice.
    lstRequests().Clear();
    for (const std::string& entry : IOBOX_MODULE::ListEntries(IOBOX_MODULE::RequestListTable))
        lstRequests_->AddItem(entry);
}
