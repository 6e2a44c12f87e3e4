/*
 * Shows a page grid's settings and writes them back when the input is valid. Form_Load fills the
 * style lists, which must happen before Target, since Target selects entries in them. Edits, the
 * colour included, stay in the controls until OK runs ApplyGridValues. That method checks both
 * numbers before its first write, so a refused entry leaves the grid untouched. The form keeps its
 * reference to the grid from Target until it unloads.
 */
#include "plot/frmGridSetup.h"

#include <memory>

#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"
#include "plot/frmViewProps.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace shell = SHELL_MODULE;
using namespace pagecomposer;

namespace {

// One row of the style lists: the text shown and the grid value kept as its item data. Selection
// and writing go by the value, so the order of the rows affects only the display.
struct StyleEntry {
    const char* text;
    GridLineStyleConstants tag;
};
constexpr StyleEntry kGridStyles[] = {
    {"Hidden", glsHidden}, {"Solid", glsLine}, {"Heavy", glsHeavy}, {"Dotted", glsDotted}, {"Points", glsPoint}};

}  // namespace

frmGridSetup::frmGridSetup(forms::Module& module) : Form(kFormName, module) {}

void frmGridSetup::Register() {
    shell::RegisterDesignerForm(kFormName, [](forms::Module& module) { return std::make_unique<frmGridSetup>(module); });
}

forms::TextBox& frmGridSetup::txtInterval() { return touch(), *txtInterval_; }
forms::TextBox& frmGridSetup::txtMajor() { return touch(), *txtMajor_; }
forms::ComboBox& frmGridSetup::cmbMinor() { return touch(), *cmbMinor_; }
forms::ComboBox& frmGridSetup::cmbMajor() { return touch(), *cmbMajor_; }
forms::Label& frmGridSetup::lblColour() { return touch(), *lblColour_; }
forms::CommandButton& frmGridSetup::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& frmGridSetup::cmdCancel() { return touch(), *cmdCancel_; }

void frmGridSetup::createControls() {
    // Adds a caption that needs no member because nothing changes it later. Positions count from
    // the container: a left of 120 inside a frame at 120 is 240 from the form's edge.
    const auto label = [this](const std::string& name, const std::string& text, forms::Control* in, double left,
                              double top, double width) {
        auto& caption = add<forms::Label>(name, in);
        caption.setCaption(text);
        caption.Move(left, top, width, 255);
    };
    setCaption("Grid Setup");
    Move(forms::kOmitted, forms::kOmitted, 4500, 3540);
    auto* lines = &add<forms::Frame>("fraGridLines");
    lines->setCaption("Grid Lines");
    lines->Move(120, 60, 4140, 1230);
    label("lblInterval", "Grid Line Interval:", lines, 120, 345, 1500);
    txtInterval_ = &add<forms::TextBox>("txtInterval", lines);
    txtInterval_->Move(1680, 300, 1080, 315);
    label("lblIntervalUnit", "mm", lines, 2850, 345, 600);
    label("lblMajor", "Major Line Every:", lines, 120, 780, 1500);
    txtMajor_ = &add<forms::TextBox>("txtMajor", lines);
    txtMajor_->Move(1680, 735, 1080, 315);
    label("lblMajorUnit", "lines", lines, 2850, 780, 600);
    auto* style = &add<forms::Frame>("fraGridStyle");
    style->setCaption("Grid Style");
    style->Move(120, 1350, 4140, 1170);
    label("lblMinor", "Minor Lines:", style, 120, 345, 1100);
    cmbMinor_ = &add<forms::ComboBox>("cmbMinor", style, std::int16_t(2));
    cmbMinor_->Move(1260, 300, 1500, 315);
    label("lblMajorStyle", "Major Lines:", style, 120, 750, 1100);
    cmbMajor_ = &add<forms::ComboBox>("cmbMajor", style, std::int16_t(2));
    cmbMajor_->Move(1260, 705, 1500, 315);
    lblColour_ = &add<forms::Label>("lblColour", style);
    lblColour_->Move(2940, 300, 1080, 720);
    // The swatch is the label's background, which needs the opaque back style to show its colour.
    lblColour_->setBackStyle(1);
    lblColour_->setToolTipText("Grid colour");
    lblColour_->Click = [this] { lblColour_Click(); };
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(1920, 2640, 1095, 375);
    // The dialog stays open whatever the outcome.
    cmdOK_->Click = [this] { ApplyGridValues(); };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->Move(3165, 2640, 1095, 375);
    cmdCancel_->Click = [this] { Unload(); };
}

void frmGridSetup::Form_Load() { FillStyleLists(); }

void frmGridSetup::Form_Unload(std::int16_t&) { m_pGrid.reset(); }

// The controls must exist by now, because ShowGridValues uses their pointers without touch(). A
// null grid leaves the old values on show and makes ApplyGridValues return false.
void frmGridSetup::Target(IPlotGrid* grid) {
    m_pGrid = com::Ptr<IPlotGrid>::retain_raw(grid);
    ShowGridValues();
}

void frmGridSetup::FillStyleLists() {
    // Clearing first keeps a second call from doubling the entries.
    cmbMinor_->Clear();
    for (const StyleEntry& entry : kGridStyles) {
        cmbMinor_->AddItem(entry.text);
        // NewIndex names the row just added, so text and value stay together wherever the list put
        // that row.
        cmbMinor_->setItemData(cmbMinor_->NewIndex(), entry.tag);
    }
    cmbMajor_->Clear();
    // The major list is copied from the minor one, so both offer the same styles with the same
    // values.
    for (std::int16_t i = 0; i < cmbMinor_->ListCount(); ++i) {
        cmbMajor_->AddItem(cmbMinor_->List(i));
        cmbMajor_->setItemData(cmbMajor_->NewIndex(), cmbMinor_->ItemData(i));
    }
}

void frmGridSetup::ShowGridValues() {
    if (!m_pGrid) return;
    // These starting values are what the dialog shows if a getter fails without setting its
    // result. An interval of 0 would then be refused on OK.
    double interval = 0;
    std::int32_t major = 0, colour = 0;
    GridLineStyleConstants majorStyle = glsHidden, style = glsHidden;
    m_pGrid->get_Interval(&interval);
    m_pGrid->get_MajorCount(&major);
    txtInterval_->setText(frmViewProps::NumberText(interval));
    txtMajor_->setText(frmViewProps::NumberText(major));
    m_pGrid->get_MajorStyle(&majorStyle);
    m_pGrid->get_Style(&style);
    shell::SelectByItemData(*cmbMajor_, majorStyle);
    shell::SelectByItemData(*cmbMinor_, style);
    m_pGrid->get_Colour(&colour);
    lblColour_->setBackColor(colour);
}

// Passes the colour through the main window's ColourValue: the swatch's colour goes in, the picker
// runs in dialog mode, and the value is read back. This relies on ShowColourPicker returning only
// once the picker is done. The grid itself is not written here.
void frmGridSetup::lblColour_Click() {
    frmMainView* main = shell::MainView();
    if (!main) return;
    main->ColourValue = lblColour_->BackColor();
    shell::ShowColourPicker(shell::cmDialog);
    try {
        lblColour_->setBackColor(main->ColourValue);
    } catch (const vb::VbError&) {
        // The swatch keeps its colour.
    }
}

// Returns false without a message when there is no grid.
bool frmGridSetup::ApplyGridValues() {
    if (!m_pGrid) return false;
    // Val reads the number at the start of the text and gives 0 when there is none. "10 mm" counts
    // as 10, and an empty box fails the lower limit of 1.
    const double interval = vb::Val(txtInterval_->Text());
    if (interval < kMinInterval || interval > kMaxInterval) {
        vb::MsgBox("Interval must be between 1 and 100 mm", kValidationBox);
        shell::SelectFieldText(*txtInterval_);
        return false;
    }
    // Here an empty box passes, since 0 is allowed and suppresses the major lines. The limits
    // apply before rounding, so 100.4 is refused.
    const double major = vb::Val(txtMajor_->Text());
    if (major < kMinMajor || major > kMaxMajor) {
        vb::MsgBox("Major line interval must be between 0 (suppressed) and 100", kValidationBox);
        shell::SelectFieldText(*txtMajor_);
        return false;
    }
    // Both numbers have passed, so writing starts here. A major count of 2.5 is stored as 2, 3.5
    // as 4 and 0.4 as 0.
    m_pGrid->put_Interval(interval);
    // Halves go to the even neighbour; the count is within 0 to 100 here.
    m_pGrid->put_MajorCount(vb::CLng(com::Variant(major)));
    // A list without a selection leaves its style as it is.
    if (const std::int16_t index = cmbMajor_->ListIndex(); index >= 0)
        m_pGrid->put_MajorStyle(static_cast<GridLineStyleConstants>(cmbMajor_->ItemData(index)));
    if (const std::int16_t index = cmbMinor_->ListIndex(); index >= 0)
        m_pGrid->put_Style(static_cast<GridLineStyleConstants>(cmbMinor_->ItemData(index)));
    m_pGrid->put_Colour(lblColour_->BackColor());
    // True says that the input was valid; the results of the put calls are not looked at.
    return true;
}

}  // namespace plot
