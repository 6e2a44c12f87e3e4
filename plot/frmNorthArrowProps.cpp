/*
 * Edits one north arrow through a dialog built on clsGraphicProps, which supplies the graphic in
 * m_pGraphic and the name box. The overrides fill the view list, copy the arrow's state into the
 * controls and, in ApplyValues, copy the controls back. Nothing is written to the arrow until the
 * name has passed its check, so a refused name leaves it as it was.
 */
#include "plot/frmNorthArrowProps.h"

#include "platform/com/bstr.h"
#include "platform/forms/controls.h"
#include "platform/vb/strings.h"
#include "plot/SHELL_MODULE.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace shell = SHELL_MODULE;

frmNorthArrowProps::frmNorthArrowProps(forms::Module& module) : clsGraphicProps("frmNorthArrowProps", module) {}

void frmNorthArrowProps::Register() {
    shell::RegisterDesignerForm("frmNorthArrowProps",
                                [](forms::Module& module) { return std::make_unique<frmNorthArrowProps>(module); });
}

// The control pointers are null until createControls has run, so touch() has to come before the
// dereference; the comma operator guarantees that order.
forms::ComboBox& frmNorthArrowProps::cmbViews() { return touch(), *cmbViews_; }
forms::CheckBox& frmNorthArrowProps::chkBoxed() { return touch(), *chkBoxed_; }
forms::CheckBox& frmNorthArrowProps::chkNorthLetter() { return touch(), *chkNorthLetter_; }

void frmNorthArrowProps::createControls() {
    setCaption("NorthArrow Properties");
    Move(forms::kOmitted, forms::kOmitted, 5400, 2610);
    addCommonControls(120, 1680, 5280);
    auto& label = add<forms::Label>("lblViews");
    label.setCaption("Target View:");
    label.Move(120, 570, 1200, 255);
    cmbViews_ = &add<forms::ComboBox>("cmbViews", nullptr, std::int16_t(2));
    cmbViews_->Move(1380, 525, 3780, 315);
    chkBoxed_ = &add<forms::CheckBox>("chkBoxed");
    chkBoxed_->setCaption("Boxed");
    chkBoxed_->Move(1380, 1005, 1200, 315);
    chkNorthLetter_ = &add<forms::CheckBox>("chkNorthLetter");
    chkNorthLetter_->setCaption("North Letter");
    chkNorthLetter_->Move(2700, 1005, 1680, 315);
}

void frmNorthArrowProps::FillLists() { FillTargetViews(*cmbViews_); }

void frmNorthArrowProps::ShowGraphicValues() {
    txtName().setText(NameOf(m_pGraphic.get()));
    ShowTargetView(*cmbViews_);
    std::int16_t outline = 0;
    m_pGraphic->get_NorthArrowOutline(&outline);
    // Any non-zero outline counts as boxed. The check box works with 1 and 0, while ApplyValues
    // writes -1 and 0 back.
    chkBoxed_->setValue(outline != 0 ? 1 : 0);
    com::BStr letter;
    m_pGraphic->get_NorthArrowLetter(letter.receive());
    // Any non-empty letter ticks the box, but OK writes only "N" or an empty text.
    chkNorthLetter_->setValue(letter.utf8().empty() ? 0 : 1);
}

bool frmNorthArrowProps::ApplyValues() {
    // The name is trimmed before the check, so the text checked is the text stored: "  Arrow 1 "
    // is tested and written as "Arrow 1".
    const std::string name = vb::Trim(txtName().Text());
    if (!CheckGraphicName(name, m_pGraphic.get(), txtName())) return false;
    m_pGraphic->put_NorthArrowOutline(chkBoxed_->Value() != 0 ? std::int16_t(-1) : std::int16_t(0));
    const com::BStr letter = com::BStr::from_utf8(chkNorthLetter_->Value() != 0 ? "N" : "");
    m_pGraphic->put_NorthArrowLetter(letter.get());
    const com::BStr newName = com::BStr::from_utf8(name);
    m_pGraphic->put_Name(newName.get());
    ApplyTargetView(*cmbViews_);
    return true;
}

}  // namespace plot
