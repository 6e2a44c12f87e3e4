#include "vanilla/editing/frmDimension.h"

#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;

frmDimension::frmDimension(forms::Module& module) : Form("frmDimension", module) {}

void frmDimension::Form_Load() {
    Refreshes = 0;
    Dimension = {};
    setLoadDefaults();
}

void frmDimension::Form_Activate() {}

void frmDimension::Form_Resize() {}

void frmDimension::Form_KeyDown(std::int16_t&, std::int16_t) {}

void frmDimension::Form_QueryUnload(std::int16_t&, std::int16_t) {}

void frmDimension::Form_Unload(std::int16_t&) { Dimension = {}; }

void frmDimension::Signal_Change() {
    const std::string word = platform::vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFRESH")
        ++Refreshes;
    else if (word == "TARGET")
        Dimension = TREVAST_MODULE::TargetFeature;
    else
        TREVAST_MODULE::UnhandledSignal("frmDimension", *this);
    // Emptied, so that the same word written again (two undone measurements) acts again.
    Signal().setText("");
}

void frmDimension::RegisterCard(const std::string&, const std::string&) {}
void frmDimension::ResetCards() {}
void frmDimension::ShowCard(forms::Control&) {}
void frmDimension::RefreshCurrentCard() {}
void frmDimension::UpdateCardState() {}
void frmDimension::ApplyCurrentCard() {}
void frmDimension::ShowUnitsCaptions() {}
void frmDimension::TargetChanged() {}
void frmDimension::FreePending() {}
void frmDimension::UnitsChanged() {}
void frmDimension::Tabs_Click() {}
bool frmDimension::CycleTabs(std::int16_t, std::int16_t) { return false; }
void frmDimension::cmdReverse_Click(std::int16_t) {}
void frmDimension::cmdDelete_Click(std::int16_t) {}
void frmDimension::cmdAttributesApply_Click() {}
void frmDimension::cmdAttributesApplyAndClose_Click() {}
void frmDimension::cmdChainOffsetApplyAndClose_Click() {}
void frmDimension::cmdBilaterationApply_Click() {}
void frmDimension::cmdBilaterationApplyClose_Click() {}
void frmDimension::cmdDivideApply_Click() {}
void frmDimension::cmdDivideApplyClose_Click() {}
void frmDimension::cmdApplyParallel_Click() {}
void frmDimension::cmdApplyCloseParallel_Click() {}
void frmDimension::plusApplyButton_Click() {}
void frmDimension::plusApplyCloseButton_Click() {}
void frmDimension::rectangleApplyButton_Click() {}
void frmDimension::rectangleApplyCloseButton_Click() {}
void frmDimension::cmdSquareApply_Click() {}
void frmDimension::cmdSquareApplyClose_Click() {}
void frmDimension::Command1_Click() {}
void frmDimension::FieldChanged() { Modified = true; }
void frmDimension::FillDivideLineLayers() {}
