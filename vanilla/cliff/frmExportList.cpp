/*
 * Shows a dialog with one list box and an OK button: createControls builds both, Form_Load
 * translates the form and fills the list from IOBOX_MODULE, and OK unloads it.
 */
#include "vanilla/cliff/frmExportList.h"

#include <string>

#include "phrasebook/TRANSLATOR.h"
#include "platform/forms/controls.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmExportList::frmExportList(forms::Module& module) : Form("frmExportList", module) {}

// The comma runs touch() ahead of the dereference; the pointer is null until createControls has
// set it.
forms::ListBox& frmExportList::lstExports() { return touch(), *lstExports_; }
forms::CommandButton& frmExportList::cmdOK() { return touch(), *cmdOK_; }

void frmExportList::createControls() {
    setCaption("Edit Export List");
    Move(forms::kOmitted, forms::kOmitted, 5400, 3420);
    lstExports_ = &add<forms::ListBox>("lstExports");
    lstExports_->Move(120, 120, 3735, 3180);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->Move(3975, 120, 1215, 375);
    cmdOK_->setDefault(true);
    cmdOK_->setCancel(true);
    cmdOK_->Click = [this] { Unload(); };
}

void frmExportList::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    FillExportList();
}

void frmExportList::FillExportList() {
    // Clearing first keeps a second fill from doubling the entries.
    lstExports().Clear();
    for (const std::string& entry : IOBOX_MODULE::ListEntries(IOBOX_MODULE::ExportListTable))
        lstExports_->AddItem(entry);
}
