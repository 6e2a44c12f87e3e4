/*
 * Edits the paper and margins of one page. Loading reads the standard sizes through the main
 * window's template into m_strPaperTable and fills the list from them; Target then stores the page
 * and shows its values. The chosen list entry decides where width and height come from: the page
 * itself for "Custom", the stored table otherwise. The two boxes hold the extent as already turned
 * by the orientation, and clicking an option button exchanges them. ApplyPageValues checks the
 * boxes before its first write, so a refusal leaves the page unchanged.
 */
#include "plot/frmPageSetup.h"

#include <memory>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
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

// One entry of the standard table: "name:code=width,height".
struct PaperEntry {
    // Width and height stay as text here; ShowStandardExtent converts them once it has found the
    // paper it wants.
    std::string name;
    std::int32_t code = 0;
    std::string width, height;
};

// The next entry of the table, taken off its front.
PaperEntry NextPaper(std::string& table) {
    // Cuts one entry from outside to inside: "A4:9=210,297" gives the name "A4", the code 9, the
    // width "210" and, as what is left over, the height "297". The caller's table gets shorter
    // with each call, which is what ends the loops that run until it is empty.
    std::string entry = shell::NextToken(table, "|");
    PaperEntry paper;
    paper.name = shell::NextToken(entry, ":");
    // The range is tested on the double, before the cast, because converting a double that does
    // not fit the integer type is undefined. The upper bound also lets ApplyPageValues narrow the
    // code to 16 bits without changing it; 40000 becomes -1 here.
    const double code = vb::Val(shell::NextToken(entry, "="));
    // The table writes whole paper numbers; anything else names no paper.
    paper.code = code >= 0 && code <= 32767 ? static_cast<std::int32_t>(code) : -1;
    paper.width = shell::NextToken(entry, ",");
    paper.height = entry;
    return paper;
}

}  // namespace

frmPageSetup::frmPageSetup(forms::Module& module) : Form(kFormName, module) {}

void frmPageSetup::Register() {
    shell::RegisterDesignerForm(kFormName, [](forms::Module& module) { return std::make_unique<frmPageSetup>(module); });
}

// As with the other accessors, touch() runs before the pointer is used, since createControls is
// what sets it.
forms::Frame& frmPageSetup::fraPaper() { return touch(), *fraPaper_; }
forms::Frame& frmPageSetup::fraMargins() { return touch(), *fraMargins_; }
forms::ComboBox& frmPageSetup::cmbPaper() { return touch(), *cmbPaper_; }
forms::TextBox& frmPageSetup::txtWidth() { return touch(), *txtWidth_; }
forms::TextBox& frmPageSetup::txtHeight() { return touch(), *txtHeight_; }
forms::OptionButton& frmPageSetup::optPortrait() { return touch(), *optPortrait_; }
forms::OptionButton& frmPageSetup::optLandscape() { return touch(), *optLandscape_; }
forms::TextBox& frmPageSetup::txtMarginTop() { return touch(), *txtMarginTop_; }
forms::TextBox& frmPageSetup::txtMarginLeft() { return touch(), *txtMarginLeft_; }
forms::TextBox& frmPageSetup::txtMarginBottom() { return touch(), *txtMarginBottom_; }
forms::TextBox& frmPageSetup::txtMarginRight() { return touch(), *txtMarginRight_; }
forms::CommandButton& frmPageSetup::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& frmPageSetup::cmdCancel() { return touch(), *cmdCancel_; }

void frmPageSetup::createControls() {
    const auto label = [this](const std::string& name, const std::string& text, forms::Control* in, double left,
                              double top, double width) {
        auto& caption = add<forms::Label>(name, in);
        caption.setCaption(text);
        caption.Move(left, top, width, 255);
    };
    // Returns the new box so that its address can be kept in a member; the labels are not needed
    // again and are not returned.
    const auto box = [this](const std::string& name, forms::Control* in, double left, double top) -> forms::TextBox& {
        auto& text = add<forms::TextBox>(name, in);
        text.Move(left, top, 1000, 315);
        return text;
    };
    setCaption("Page Setup");
    Move(forms::kOmitted, forms::kOmitted, 4800, 4200);
    fraPaper_ = &add<forms::Frame>("fraPaper");
    fraPaper_->setCaption("Paper");
    fraPaper_->Move(120, 60, 4440, 1680);
    label("lblPaper", "Paper Size:", fraPaper_, 120, 345, 1140);
    cmbPaper_ = &add<forms::ComboBox>("cmbPaper", fraPaper_, std::int16_t(2));
    cmbPaper_->Move(1320, 300, 2955, 315);
    cmbPaper_->Click = [this] { cmbPaper_Click(); };
    label("lblWidth", "Width (mm):", fraPaper_, 120, 825, 1140);
    txtWidth_ = &box("txtWidth", fraPaper_, 1320, 780);
    label("lblHeight", "Height (mm):", fraPaper_, 120, 1230, 1140);
    txtHeight_ = &box("txtHeight", fraPaper_, 1320, 1185);
    optPortrait_ = &add<forms::OptionButton>("optPortrait", fraPaper_);
    optPortrait_->setCaption("Portrait");
    optPortrait_->Move(2700, 780, 1500, 315);
    optPortrait_->Click = [this] { SwapExtent(); };
    optLandscape_ = &add<forms::OptionButton>("optLandscape", fraPaper_);
    optLandscape_->setCaption("Landscape");
    optLandscape_->Move(2700, 1185, 1500, 315);
    optLandscape_->Click = [this] { SwapExtent(); };
    fraMargins_ = &add<forms::Frame>("fraMargins");
    fraMargins_->setCaption("Margins");
    fraMargins_->Move(120, 1860, 4440, 1230);
    label("lblMarginTop", "Top (mm):", fraMargins_, 120, 345, 1230);
    txtMarginTop_ = &box("txtMarginTop", fraMargins_, 1380, 300);
    label("lblMarginLeft", "Left (mm):", fraMargins_, 2400, 345, 1050);
    txtMarginLeft_ = &box("txtMarginLeft", fraMargins_, 3480, 300);
    label("lblMarginBottom", "Bottom (mm):", fraMargins_, 120, 780, 1230);
    txtMarginBottom_ = &box("txtMarginBottom", fraMargins_, 1380, 735);
    label("lblMarginRight", "Right (mm):", fraMargins_, 2400, 780, 1050);
    txtMarginRight_ = &box("txtMarginRight", fraMargins_, 3480, 735);
    // Narrows the margin boxes from the 1000 that the helper gives them. In the right column a box
    // starts at 3480, so 1000 would end at 4480, beyond the frame's width of 4440, while 900 ends
    // at 4380.
    for (forms::TextBox* margin : {txtMarginTop_, txtMarginLeft_, txtMarginBottom_, txtMarginRight_})
        margin->Move(margin->Left(), margin->Top(), 900, 315);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(2220, 3240, 1095, 375);
    // The dialog stays open whatever the outcome.
    cmdOK_->Click = [this] { ApplyPageValues(); };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(3465, 3240, 1095, 375);
    cmdCancel_->Click = [this] { Unload(); };
}

// The list has to be filled before ShowPageValues can select the page's paper in it.
void frmPageSetup::Form_Load() { FillPaperList(); }

void frmPageSetup::Form_Unload(std::int16_t&) { m_pPage.reset(); }

void frmPageSetup::Target(IPlotPage* page) {
    // ShowPageValues uses the control pointers without touch(), so the form must be loaded before
    // a page is passed in. With a null page it returns at once and the boxes keep their texts. The
    // page is held until Form_Unload.
    m_pPage = com::Ptr<IPlotPage>::retain_raw(page);
    ShowPageValues();
}

void frmPageSetup::FillPaperList() {
    // Emptied first, so that without a main window, template, page or readable table the list
    // offers "Custom" alone instead of sizes from an earlier load.
    m_strPaperTable.clear();
    if (frmMainView* main = shell::MainView()) {
        com::Ptr<IPlotPage> page;
        com::BStr table;
        if (com::Ptr<IPlotTemplate> tpl = main->Template();
            tpl && SUCCEEDED(tpl->get_Page(page.put())) && page && SUCCEEDED(page->get_StandardPaperSizes(table.receive())))
            m_strPaperTable = table.utf8();
    }
    cmbPaper_->Clear();
    // Works on a copy because NextPaper consumes what it reads, and ShowStandardExtent still needs
    // the whole table later.
    std::string table = m_strPaperTable;
    while (!table.empty()) {
        const PaperEntry paper = NextPaper(table);
        cmbPaper_->AddItem(paper.name);
        cmbPaper_->setItemData(cmbPaper_->NewIndex(), paper.code);
    }
    cmbPaper_->AddItem(kCustom);
    // The tag alone tells this entry from the standard ones, so 256 must not be used as a code in
    // the table.
    cmbPaper_->setItemData(cmbPaper_->NewIndex(), kCustomTag);
}

void frmPageSetup::ShowPageValues() {
    if (!m_pPage) return;
    com::VARIANT_BOOL portrait = com::VARIANT_TRUE;
    m_pPage->get_IsPortrait(&portrait);
    // The orientation is set before the paper is selected because ShowStandardExtent reads
    // optPortrait_ to decide which figure goes into which box.
    optPortrait_->setValue(portrait != 0);
    optLandscape_->setValue(portrait == 0);
    std::int16_t paperType = 0;
    m_pPage->get_PaperType(&paperType);
    shell::SelectByItemData(*cmbPaper_, paperType);
    double left = 0, top = 0, right = 0, bottom = 0;
    m_pPage->get_LeftMargin(&left);
    m_pPage->get_TopMargin(&top);
    m_pPage->get_RightMargin(&right);
    m_pPage->get_BottomMargin(&bottom);
    txtMarginLeft_->setText(frmViewProps::NumberText(left));
    txtMarginTop_->setText(frmViewProps::NumberText(top));
    txtMarginRight_->setText(frmViewProps::NumberText(right));
    txtMarginBottom_->setText(frmViewProps::NumberText(bottom));
}

void frmPageSetup::cmbPaper_Click() {
    const std::int16_t index = cmbPaper_->ListIndex();
    // A negative index means that no entry is selected, so there is no item data to read.
    if (index < 0) return;
    const std::int32_t tag = cmbPaper_->ItemData(index);
    if (tag == kCustomTag)
        ShowCustomExtent();
    else
        ShowStandardExtent(tag);
}

// Opens the boxes for typing and fills them with the extent the page has now, not with the
// standard size shown before. Without a page their texts stay.
void frmPageSetup::ShowCustomExtent() {
    txtWidth_->setEnabled(true);
    txtHeight_->setEnabled(true);
    if (!m_pPage) return;
    double width = 0, height = 0;
    m_pPage->get_PaperWidth(&width);
    m_pPage->get_PaperHeight(&height);
    txtWidth_->setText(frmViewProps::NumberText(width));
    txtHeight_->setText(frmViewProps::NumberText(height));
}

// Looks the code up in the stored table, where the first match wins. The table's width and height
// are those of the upright sheet: 210,297 is shown as 210 by 297 in portrait and as 297 by 210 in
// landscape.
void frmPageSetup::ShowStandardExtent(std::int32_t code) {
    std::string table = m_strPaperTable;
    while (!table.empty()) {
        const PaperEntry paper = NextPaper(table);
        if (paper.code != code) continue;
        const std::string width = frmViewProps::NumberText(vb::Val(paper.width));
        const std::string height = frmViewProps::NumberText(vb::Val(paper.height));
        const bool portrait = optPortrait_->Value();
        txtWidth_->setText(portrait ? width : height);
        txtHeight_->setText(portrait ? height : width);
        break;
    }
    // Standard sizes are not editable, so the boxes are locked even when the code was not found;
    // in that case they keep their former texts.
    txtWidth_->setEnabled(false);
    txtHeight_->setEnabled(false);
}

// Exchanges the texts as they stand, without parsing them. The width is saved first because the
// next step overwrites it.
void frmPageSetup::SwapExtent() {
    const std::string width = txtWidth_->Text();
    txtWidth_->setText(txtHeight_->Text());
    txtHeight_->setText(width);
}

bool frmPageSetup::ApplyPageValues() {
    const std::int16_t index = cmbPaper_->ListIndex();
    // Without a selected paper or a page it stops silently; the messages are for bad box values
    // only.
    if (index < 0 || !m_pPage) return false;
    // Returns false itself, so each check can report, select the box and leave in one statement.
    const auto refuse = [](const std::string& message, forms::TextBox& box) {
        vb::MsgBox(message, kValidationBox);
        shell::SelectFieldText(box);
        return false;
    };
    const std::string range = frmViewProps::NumberText(kMinPaper) + " and " + frmViewProps::NumberText(kMaxPaper) + "mm";
    const double width = vb::Val(txtWidth_->Text());
    // Both limits are allowed, so 100 and 1500 pass. Val reads an empty box as 0, which is refused
    // here but accepted as a margin. Standard sizes go through the same check.
    if (width < kMinPaper || width > kMaxPaper) return refuse("Paper width must be between " + range, *txtWidth_);
    const double height = vb::Val(txtHeight_->Text());
    if (height < kMinPaper || height > kMaxPaper) return refuse("Paper height must be between " + range, *txtHeight_);
    // Each margin against the whole extent; opposite margins are not summed.
    const double left = vb::Val(txtMarginLeft_->Text());
    if (left < 0 || left > width) return refuse("Margin must be between 0 and page width", *txtMarginLeft_);
    const double right = vb::Val(txtMarginRight_->Text());
    if (right < 0 || right > width) return refuse("Margin must be between 0 and page width", *txtMarginRight_);
    // The limits follow the extent as shown: for 297 by 210 a left margin may reach 297, a top
    // margin only 210.
    const double top = vb::Val(txtMarginTop_->Text());
    if (top < 0 || top > height) return refuse("Margin must be between 0 and page height", *txtMarginTop_);
    const double bottom = vb::Val(txtMarginBottom_->Text());
    if (bottom < 0 || bottom > height) return refuse("Margin must be between 0 and page height", *txtMarginBottom_);
    const std::int32_t tag = cmbPaper_->ItemData(index);
    // A custom size is written as an extent; for standard paper only the type and orientation are
    // written, and the figures in the boxes serve just for the checks above.
    if (tag == kCustomTag) {
        m_pPage->SetPaperExtent(width, height);
    } else {
        // The orientation is written for standard paper only.
        m_pPage->put_PaperType(static_cast<std::int16_t>(tag));
        m_pPage->put_IsPortrait(optPortrait_->Value() ? com::VARIANT_TRUE : com::VARIANT_FALSE);
    }
    m_pPage->put_LeftMargin(left);
    m_pPage->put_TopMargin(top);
    m_pPage->put_RightMargin(right);
    m_pPage->put_BottomMargin(bottom);
    return true;
}

}  // namespace plot
