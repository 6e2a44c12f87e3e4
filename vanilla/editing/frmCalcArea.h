// The area calculator window ("Area Calculator"): the area of the selected features or of
// the polygon of the taps, and a running total the user adds it to or subtracts it from.
// Open polylines, when asked for, are measured as if their ends were joined, from their
// points: no feature is written to measure one (it would be marked changed, journalled for
// undo and rewritten, even in a read-only document). REFRESH measures afresh, UNITS redraws
// in the current unit; words are not heard while an area is being unloaded.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class frmCalcArea : public platform::forms::Form {
public:
    explicit frmCalcArea(platform::forms::Module& module);

    platform::forms::Frame& AreaFrame();
    platform::forms::OptionButton& SelectedArea();
    platform::forms::OptionButton& TapsArea();
    platform::forms::CheckBox& chkIncOpen();
    platform::forms::CommandButton& cmdPlus();
    platform::forms::CommandButton& cmdMinus();
    platform::forms::CommandButton& cmdReset();
    platform::forms::Label& lblArea();
    platform::forms::Label& lblSelArea();
    platform::forms::Label& lblDisplayUnits();
    platform::forms::Label& lblAreaUnits();
    platform::forms::Label& lblDisplaySqrd();
    platform::forms::Label& lblAreaSqrd();
    platform::forms::LineShape& lnMinWidth();
    platform::forms::LineShape& lnMinHeight();

    // Square millimetres.
    double Total = 0;
    double SelectionAreaValue = 0;
    double TapsAreaValue = 0;
    // How often REFRESH measured since the form was loaded.
    int Refreshes = 0;

    // The selected features' area: the engine's for the closed ones, plus each open
    // polyline's as if closed when the box is ticked (or grey).
    double SelectionArea();
    // The shoelace area of the ring of all taps in tap order; 0 for fewer than three.
    static double ComputeTapsArea();
    // The current measurement: the selection's when chosen, else the taps'.
    double CurrentArea();
    void ShowAreas();

    void SelectedArea_Click();
    void TapsArea_Click();
    void chkIncOpen_Click();
    void cmdPlus_Click();
    void cmdMinus_Click();
    void cmdReset_Click();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(std::int16_t& cancel) override;
    void Signal_Change() override;

private:
    struct Controls {
        platform::forms::Frame* AreaFrame = nullptr;
        platform::forms::OptionButton* SelectedArea = nullptr;
        platform::forms::OptionButton* TapsArea = nullptr;
        platform::forms::CheckBox* chkIncOpen = nullptr;
        platform::forms::CommandButton* cmdPlus = nullptr;
        platform::forms::CommandButton* cmdMinus = nullptr;
        platform::forms::CommandButton* cmdReset = nullptr;
        platform::forms::Label* Label2 = nullptr;
        platform::forms::Label* lblArea = nullptr;
        platform::forms::Label* lblSelArea = nullptr;
        platform::forms::Label* lblDisplayUnits = nullptr;
        platform::forms::Label* lblAreaUnits = nullptr;
        platform::forms::Label* lblDisplaySqrd = nullptr;
        platform::forms::Label* lblAreaSqrd = nullptr;
        platform::forms::LineShape* lnMinWidth = nullptr;
        platform::forms::LineShape* lnMinHeight = nullptr;
    } c_;
};
