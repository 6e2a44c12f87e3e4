// The area-saving dialog of the export: the areas dialog's list, with the choice of writing
// each area to a file of its own. It takes the area pickers' caption, capability filter and
// single-selection option, marks the chosen areas Selected in the Areas table, and keeps the
// one-file-per-area choice in EXPORT_MODULE::ExportOneFilePerArea for the export. It is placed
// as the areas dialog is ("AreasForm" in [Dialogs]).
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "vanilla/startup/frmAreas.h"

class frmSaveArea : public frmAreas {
public:
    explicit frmSaveArea(platform::forms::Module& module);

    // Ticked: each area goes to a file of its own.
    platform::forms::CheckBox& chkIndividualFiles();

    // The choice written as the areas dialog writes it, then the tick kept for the export.
    void cmdOK_Click();

    // Shows the dialog modally with the caption, the capability bits an area's source must
    // share (0: any) and the one-file-per-area choice preset; true when the user cancelled
    // (the rows are then all unselected and the preset choice stays).
    static bool SelectAreas(const std::string& caption, bool oneFilePerArea, std::int32_t capabilities);

protected:
    void createControls() override;
    void Form_Load() override;

private:
    platform::forms::CheckBox* chkIndividualFiles_ = nullptr;
};
