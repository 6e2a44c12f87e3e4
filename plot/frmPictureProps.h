// The picture's property dialog "Picture Properties": the name, the image's type, its scaling
// and Browse..., which loads a new image file into the picture at once (before OK). OK writes
// the name stripped of its outer blanks, then the scaling, and leaves the dialog open.
#pragma once

#include "plot/GRAPHICPROPS.h"

namespace platform::forms {
class CommonDialog;
class Frame;
class Label;
}  // namespace platform::forms

namespace plot {

class frmPictureProps : public clsGraphicProps {
public:
    static constexpr const char* kBrowseTitle = "Browse";
    static constexpr const char* kBrowseFilter = "Windows Metafile (*.WMF)|*.WMF|All Files (*.*)|*.*";

    explicit frmPictureProps(platform::forms::Module& module);
    // Makes the dialog known to the shell by its form name, the one a picture opens.
    static void Register();

    platform::forms::Frame& fraImage();
    platform::forms::Label& lblType();
    platform::forms::ComboBox& cmbScaling();
    platform::forms::CommandButton& cmdBrowse();
    platform::forms::CommonDialog& com();

    // Asks for an image file and loads it into the picture; a cancel changes nothing.
    void Browse();

protected:
    void createControls() override;
    void FillLists() override;
    void ShowGraphicValues() override;
    bool ApplyValues() override;

private:
    platform::forms::Frame* fraImage_ = nullptr;
    platform::forms::Label* lblType_ = nullptr;
    platform::forms::ComboBox* cmbScaling_ = nullptr;
    platform::forms::CommandButton* cmdBrowse_ = nullptr;
    platform::forms::CommonDialog* com_ = nullptr;
};

}  // namespace plot
