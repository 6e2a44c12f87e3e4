/*
 * Builds a scale bar's property dialog, shows the graphic's settings in it and writes them back.
 * The style and unit lists hold enum values as item data, so entries are selected and read back by
 * value, not by position. The style and the side of the annotations share one number in the
 * graphic: ShowGraphicValues takes it apart with bit tests and ApplyValues adds the two parts
 * together. Divisions of 0 stand for "Automatic" in both directions.
 */
#include "plot/frmScalebarProps.h"

#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "plot/SHELL_MODULE.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace shell = SHELL_MODULE;
using namespace pagecomposer;

namespace {

// The tag is the enum value kept as the entry's item data; ApplyValues casts it back to its enum.
struct Entry {
    const char* text;
    std::int32_t tag;
};
constexpr Entry kStyles[] = {{"Bar only", sbBar}, {"Text only", sbText}, {"Text and bar", sbBoth}};
// Millimetres and inches are not offered.
constexpr Entry kUnits[] = {
    {"Metres", unMetres}, {"Kilometres", unKm}, {"Feet", unFeet}, {"Miles", unMiles}, {"Nautical Miles", unNautical}};

// The array is taken by reference with its length deduced, which lets the range loop work for
// lists of different sizes.
void Fill(forms::ComboBox& list, const auto& entries) {
    for (const Entry& e : entries) {
        list.AddItem(e.text);
        list.setItemData(list.NewIndex(), e.tag);
    }
}

forms::Label& AddLabel(forms::Form& form, const char* name, const char* caption, double top) {
    auto& label = form.add<forms::Label>(name);
    label.setCaption(caption);
    // The label sits 45 below the top of its row: a row at 525 puts it at 570, beside a box that
    // starts at 525.
    label.Move(120, top + 45, 1200, 255);
    return label;
}

}  // namespace

// The dialog allocates this struct and deletes it in its destructor. The pointers stay null until
// createControls fills them, and deleting the struct does not delete the controls.
struct frmScalebarProps::Controls {
    forms::ComboBox *cmbViews = nullptr, *cmbStyle = nullptr, *cmbUnits = nullptr;
    forms::OptionButton *optAbove = nullptr, *optBelow = nullptr;
    forms::TextBox* txtDivisions = nullptr;
    forms::CheckBox* chkAuto = nullptr;
};

frmScalebarProps::frmScalebarProps(forms::Module& module)
    : clsGraphicProps("frmScalebarProps", module), c_(new Controls) {}

frmScalebarProps::~frmScalebarProps() { delete c_; }

void frmScalebarProps::Register() {
    shell::RegisterDesignerForm("frmScalebarProps",
                                [](forms::Module& module) { return std::make_unique<frmScalebarProps>(module); });
}

forms::ComboBox& frmScalebarProps::cmbViews() { return touch(), *c_->cmbViews; }
forms::ComboBox& frmScalebarProps::cmbStyle() { return touch(), *c_->cmbStyle; }
forms::OptionButton& frmScalebarProps::optAbove() { return touch(), *c_->optAbove; }
forms::OptionButton& frmScalebarProps::optBelow() { return touch(), *c_->optBelow; }
forms::TextBox& frmScalebarProps::txtDivisions() { return touch(), *c_->txtDivisions; }
forms::CheckBox& frmScalebarProps::chkAuto() { return touch(), *c_->chkAuto; }
forms::ComboBox& frmScalebarProps::cmbUnits() { return touch(), *c_->cmbUnits; }

void frmScalebarProps::createControls() {
    setCaption("Scalebar Properties");
    Move(forms::kOmitted, forms::kOmitted, 5400, 3420);
    addCommonControls(120, 2520, 5280);
    AddLabel(*this, "lblViews", "Target View:", 525);
    c_->cmbViews = &add<forms::ComboBox>("cmbViews", nullptr, std::int16_t(2));
    c_->cmbViews->Move(1380, 525, 3780, 315);
    AddLabel(*this, "lblStyle", "Style:", 930);
    c_->cmbStyle = &add<forms::ComboBox>("cmbStyle", nullptr, std::int16_t(2));
    c_->cmbStyle->Move(1380, 930, 2160, 315);
    AddLabel(*this, "lblAnnotations", "Annotations:", 1335);
    c_->optAbove = &add<forms::OptionButton>("optAbove");
    c_->optAbove->setCaption("Above");
    c_->optAbove->Move(1380, 1335, 1095, 315);
    c_->optBelow = &add<forms::OptionButton>("optBelow");
    c_->optBelow->setCaption("Below");
    c_->optBelow->Move(2580, 1335, 1095, 315);
    AddLabel(*this, "lblDivisions", "Divisions:", 1740);
    c_->txtDivisions = &add<forms::TextBox>("txtDivisions");
    c_->txtDivisions->Move(1380, 1740, 900, 315);
    c_->cmbUnits = &add<forms::ComboBox>("cmbUnits", nullptr, std::int16_t(2));
    c_->cmbUnits->Move(2400, 1740, 1560, 315);
    c_->chkAuto = &add<forms::CheckBox>("chkAuto");
    c_->chkAuto->setCaption("Automatic");
    c_->chkAuto->Move(4080, 1740, 1200, 315);
    // The divisions box takes input only while "Automatic" is not ticked.
    c_->chkAuto->Click = [this] { c_->txtDivisions->setEnabled(c_->chkAuto->Value() == 0); };
}

void frmScalebarProps::FillLists() {
    Fill(*c_->cmbStyle, kStyles);
    FillTargetViews(*c_->cmbViews);
    Fill(*c_->cmbUnits, kUnits);
}

void frmScalebarProps::ShowGraphicValues() {
    txtName().setText(NameOf(m_pGraphic.get()));
    ShowTargetView(*c_->cmbViews);
    ScalebarStyleConstants style = sbBoth;
    m_pGraphic->get_ScalebarStyle(&style);
    const std::int32_t bits = style;
    shell::SelectByItemData(*c_->cmbStyle, (bits & sbText) ? sbText : (bits & sbBar) ? sbBar : sbBoth);
    // Without the Above bit the side counts as Below.
    if (bits & sbAbove) c_->optAbove->setValue(true);
    else c_->optBelow->setValue(true);
    UnitConstants units = unMetres;
    // A unit the list does not offer leaves it on no entry.
    c_->cmbUnits->setListIndex(-1);
    if (SUCCEEDED(m_pGraphic->get_ScalebarUnits(&units))) shell::SelectByItemData(*c_->cmbUnits, units);
    double divisions = 0;
    m_pGraphic->get_ScalebarDivisions(&divisions);
    // Written as "not greater than 0" so that 0, a negative number and NaN all count as automatic.
    // Divisions of 4 show "4" in an enabled box; 0 shows "1" in a disabled one.
    const bool automatic = !(divisions > 0);
    c_->txtDivisions->setText(automatic ? std::string("1") : vb::CStr(com::Variant(divisions)));
    c_->chkAuto->setValue(automatic ? 1 : 0);
    // Set here as well, so the box's state does not depend on setValue raising Click.
    c_->txtDivisions->setEnabled(!automatic);
}

bool frmScalebarProps::ApplyValues() {
    const std::string name = vb::Trim(txtName().Text());
    if (!CheckGraphicName(name, m_pGraphic.get(), txtName())) return false;
    const bool automatic = c_->chkAuto->Value() != 0;
    double divisions = 0;
    if (!automatic) {
        // Val reads the leading number and gives 0 when there is none: "4 parts" gives 4, while
        // "abc" gives 0 and is refused.
        divisions = vb::Val(c_->txtDivisions->Text());
        if (!(divisions > 0)) {
            Message(kBadDivisions);
            shell::FocusControl(*c_->txtDivisions);
            return false;
        }
    }
    // Both checks are done by now, so a refused name or division count has written nothing to the
    // graphic.
    const com::BStr newName = com::BStr::from_utf8(name);
    m_pGraphic->put_Name(newName.get());
    // Automatic writes 0, which ShowGraphicValues reads back as automatic.
    m_pGraphic->put_ScalebarDivisions(divisions);
    std::int32_t tag = 0;
    if (SelectedTag(*c_->cmbStyle, tag))
        m_pGraphic->put_ScalebarStyle(static_cast<ScalebarStyleConstants>(tag + (c_->optAbove->Value() ? sbAbove : sbBelow)));
    // With no unit chosen nothing is written, so a bar measured in inches, which the list lacks,
    // keeps its unit.
    if (SelectedTag(*c_->cmbUnits, tag)) m_pGraphic->put_ScalebarUnits(static_cast<UnitConstants>(tag));
    ApplyTargetView(*c_->cmbViews);
    return true;
}

}  // namespace plot
