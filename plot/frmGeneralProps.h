// The property dialog "General Properties" of graphics without a dialog of their own (lines,
// rectangles, ellipses and any other class): the graphic's name. Each instance edits the
// graphic the main window shared as it loaded, and floats above the main window.
#pragma once

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace platform::forms {
class CommandButton;
class Label;
class TextBox;
}  // namespace platform::forms

namespace plot {

class frmGeneralProps : public platform::forms::Form {
public:
    explicit frmGeneralProps(platform::forms::Module& module);
    // Makes the dialog known to the shell by its form name.
    static void Register();
    static constexpr const char* kFormName = "frmGeneralProps";
    static constexpr const char* kBlankName = "A non-blank name must be supplied";
    static constexpr const char* kNameTaken = "A graphic with the given name already exists.";

    platform::forms::Label& Label1();
    platform::forms::TextBox& txtName();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();

    // The graphic being edited (empty when none was shared as the dialog loaded).
    platform::com::Ptr<pagecomposer::IPlotGraphic> Graphic() const { return m_pGraphic; }

    // The box shows the graphic's name, when the dialog holds a graphic.
    void LoadName();
    // Whether the box's text may name the graphic: not empty, and no other graphic's name
    // (the graphic's own in another letter case is its own). Else the message, the focus in
    // the box and false.
    bool ValidateName();
    // Validates and writes the name; false without a graphic or for a refused name.
    bool ApplyName();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    platform::com::Ptr<pagecomposer::IPlotGraphic> m_pGraphic;
    platform::forms::Label* Label1_ = nullptr;
    platform::forms::TextBox* txtName_ = nullptr;
    platform::forms::CommandButton* cmdOK_ = nullptr;
    platform::forms::CommandButton* cmdCancel_ = nullptr;
};

}  // namespace plot
