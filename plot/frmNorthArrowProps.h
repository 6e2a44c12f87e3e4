// The north arrow's property dialog "NorthArrow Properties": the name, the view frame it
// points for, and whether it is boxed and carries the letter "N". OK writes the box, the
// letter, the name stripped of its outer blanks and the target, in that order, and leaves
// the dialog open.
#pragma once

#include "plot/GRAPHICPROPS.h"

namespace platform::forms {
class CheckBox;
}  // namespace platform::forms

namespace plot {

class frmNorthArrowProps : public clsGraphicProps {
public:
    explicit frmNorthArrowProps(platform::forms::Module& module);
    // Makes the dialog known to the shell by its form name, the one a north arrow opens.
    static void Register();

    platform::forms::ComboBox& cmbViews();
    platform::forms::CheckBox& chkBoxed();
    platform::forms::CheckBox& chkNorthLetter();

protected:
    void createControls() override;
    void FillLists() override;
    void ShowGraphicValues() override;
    bool ApplyValues() override;

private:
    platform::forms::ComboBox* cmbViews_ = nullptr;
    platform::forms::CheckBox *chkBoxed_ = nullptr, *chkNorthLetter_ = nullptr;
};

}  // namespace plot
