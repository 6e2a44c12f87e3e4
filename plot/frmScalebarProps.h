// The scale bar's property dialog "Scalebar Properties": the name, the view frame it
// measures, its style and the side of its annotations, its divisions (or "Automatic") and
// its units. OK writes the name stripped of its outer blanks, the divisions, the style, the
// units and the target, in that order, and leaves the dialog open.
#pragma once

#include "plot/GRAPHICPROPS.h"

namespace platform::forms {
class CheckBox;
class OptionButton;
}  // namespace platform::forms

namespace plot {

class frmScalebarProps : public clsGraphicProps {
public:
    static constexpr const char* kBadDivisions = "Divisions value must be greater than 0";

    explicit frmScalebarProps(platform::forms::Module& module);
    ~frmScalebarProps() override;
    // Makes the dialog known to the shell by its form name, the one a scale bar opens.
    static void Register();

    platform::forms::ComboBox& cmbViews();
    platform::forms::ComboBox& cmbStyle();
    platform::forms::OptionButton& optAbove();
    platform::forms::OptionButton& optBelow();
    platform::forms::TextBox& txtDivisions();
    platform::forms::CheckBox& chkAuto();
    platform::forms::ComboBox& cmbUnits();

protected:
    void createControls() override;
    void FillLists() override;
    void ShowGraphicValues() override;
    bool ApplyValues() override;

private:
    struct Controls;
    Controls* c_ = nullptr;
};

}  // namespace plot
