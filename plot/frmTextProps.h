// The text frame's property dialog "TextFrame Properties": the frame's name and its text in a
// multi-line box; OK writes the name as typed, then the text, and closes.
#pragma once

#include "plot/GRAPHICPROPS.h"

namespace plot {

class frmTextProps : public clsGraphicProps {
public:
    explicit frmTextProps(platform::forms::Module& module);
    // Makes the dialog known to the shell by its form name, the one a text frame opens.
    static void Register();

    platform::forms::TextBox& txtText();

protected:
    void createControls() override;
    void ShowGraphicValues() override;
    bool ApplyValues() override;
    bool ClosesOnOK() const override { return true; }

private:
    platform::forms::TextBox* txtText_ = nullptr;
};

}  // namespace plot
