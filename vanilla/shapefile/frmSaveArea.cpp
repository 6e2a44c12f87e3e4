/*
 * Adds a one-file-per-area tick to the areas dialog and passes its options through globals.
 * SelectAreas presets them and shows the dialog modally, Form_Load turns them into the list's
 * selection mode and the tick, and cmdOK_Click stores the tick unless the picker was cancelled.
 */
#include "vanilla/shapefile/frmSaveArea.h"

#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/shapefile/ARCVIEW_MODULE.h"
#include "vanilla/startup/EXPORT_MODULE.h"

namespace forms = platform::forms;
using platform::com::Variant;

namespace {

// The tick's row lies between the list and the buttons, which move down by it.
constexpr double kTickTop = 2955, kTickHeight = 255, kRow = 300;

}  // namespace

frmSaveArea::frmSaveArea(forms::Module& module) : frmAreas(module, "frmSaveArea") {}

forms::CheckBox& frmSaveArea::chkIndividualFiles() {
    touch();
    return *chkIndividualFiles_;
}

void frmSaveArea::createControls() {
    frmAreas::createControls();
    setHeight(Height() + kRow);
    // The buttons move down by the same 300 the window grew, which frees the row where the tick
    // runs from 2955 to 3210.
    for (forms::CommandButton* button : {&cmdOK(), &cmdCancel()}) button->setTop(button->Top() + kRow);
    // Placed beside the list: the list-only arrangement moves both past the split line.
    chkIndividualFiles_ = &add<forms::CheckBox>("chkIndividualFiles");
    chkIndividualFiles_->setCaption("Export to individual files");
    chkIndividualFiles_->Move(lstAreas().Left(), kTickTop, lstAreas().Width(), kTickHeight);
    // Assigned after the base has made its controls, so that OK runs this class's handler, which
    // calls the base's itself.
    cmdOK().Click = [this] { cmdOK_Click(); };
}

void frmSaveArea::Form_Load() {
    frmAreas::Form_Load();
    if (lstAreas().object())
        lstAreas().put("MultiSelect", Variant(std::int32_t{ARCVIEW_MODULE::AreaPickerSingleSelection ? 0 : 1}));
    chkIndividualFiles_->setValue(EXPORT_MODULE::ExportOneFilePerArea ? 1 : 0);
}

void frmSaveArea::cmdOK_Click() {
    // Read before the base handler runs, so the value does not depend on what that does to the
    // form.
    const bool individual = chkIndividualFiles_->Value() == 1;
    frmAreas::cmdOK_Click();
    if (!ARCVIEW_MODULE::AreaPickerCancelled) EXPORT_MODULE::ExportOneFilePerArea = individual;
}

bool frmSaveArea::SelectAreas(const std::string& caption, bool oneFilePerArea, std::int32_t capabilities) {
    ARCVIEW_MODULE::AreaPickerCaption = caption;
    ARCVIEW_MODULE::AreaPickerSingleSelection = false;
    ARCVIEW_MODULE::AreaPickerCapabilities = Variant(capabilities);
    // A dialog that fails before its load counts as cancelled.
    ARCVIEW_MODULE::AreaPickerCancelled = true;
    EXPORT_MODULE::ExportOneFilePerArea = oneFilePerArea;
    TOPMOST_MODULE::ShowTopmostModal(forms::ThisModule().instance<frmSaveArea>());
    return ARCVIEW_MODULE::AreaPickerCancelled;
}
