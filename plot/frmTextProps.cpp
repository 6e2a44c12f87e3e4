/*
 * Shows a text frame's name and text in two boxes and writes both back on OK. ShowGraphicValues
 * copies from m_pGraphic into the boxes and ApplyValues goes the other way. There is no list to
 * fill, so FillLists is not overridden.
 */
#include "plot/frmTextProps.h"

#include "platform/com/bstr.h"
#include "platform/forms/controls.h"
#include "plot/SHELL_MODULE.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;

frmTextProps::frmTextProps(forms::Module& module) : clsGraphicProps("frmTextProps", module) {}

void frmTextProps::Register() {
    SHELL_MODULE::RegisterDesignerForm("frmTextProps",
                                       [](forms::Module& module) { return std::make_unique<frmTextProps>(module); });
}

// The comma makes touch() run first; txtText_ is null until createControls has set it.
forms::TextBox& frmTextProps::txtText() { return touch(), *txtText_; }

void frmTextProps::createControls() {
    setCaption("TextFrame Properties");
    Move(forms::kOmitted, forms::kOmitted, 5400, 3480);
    addCommonControls(120, 2520, 5280);
    auto& label = add<forms::Label>("lblText");
    label.setCaption("Text:");
    label.Move(120, 600, 1200, 255);
    // Multi-line, with a vertical scroll bar.
    txtText_ = &add<forms::TextBox>("txtText");
    txtText_->setMultiLine(true);
    txtText_->setScrollBars(2);
    txtText_->Move(1380, 555, 3780, 1815);
}

void frmTextProps::ShowGraphicValues() {
    txtName().setText(NameOf(m_pGraphic.get()));
    com::BStr text;
    m_pGraphic->get_Text(text.receive());
    txtText_->setText(text.utf8());
}

bool frmTextProps::ApplyValues() {
    // The name goes as typed, blanks and all.
    const std::string name = txtName().Text();
    // Nothing is written before this check passes, so a refused name also holds back the new text.
    if (!CheckGraphicName(name, m_pGraphic.get(), txtName())) return false;
    const com::BStr newName = com::BStr::from_utf8(name);
    m_pGraphic->put_Name(newName.get());
    const com::BStr text = com::BStr::from_utf8(txtText_->Text());
    m_pGraphic->put_Text(text.get());
    return true;
}

}  // namespace plot
