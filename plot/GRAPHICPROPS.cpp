/*
 * Shared behaviour of the property dialogs for one plot graphic. Loading takes the main window's
 * shared graphic, then runs FillLists and ShowGraphicValues; OK runs ApplyValues and closes the
 * form if that succeeds and ClosesOnOK agrees. The remaining functions check names and handle the
 * list of target view frames.
 */
#include "plot/GRAPHICPROPS.h"

#include "pagecomposer/GRAPHIC.h"
#include "platform/com/bstr.h"
#include "platform/forms/controls.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace shell = SHELL_MODULE;
using namespace pagecomposer;

clsGraphicProps::clsGraphicProps(std::string name, forms::Module& module) : Form(std::move(name), module) {}

// The comma operator completes touch() before the pointer is read. The pointer is set in
// addCommonControls, which must have run by then.
forms::TextBox& clsGraphicProps::txtName() { return touch(), *txtName_; }
forms::CommandButton& clsGraphicProps::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& clsGraphicProps::cmdCancel() { return touch(), *cmdCancel_; }

// Positions are measured from the right edge to leave a margin of 120. With a width of 6000 the
// name box ends at 5880, OK spans 3570 to 4665 and Cancel 4785 to 5880.
void clsGraphicProps::addCommonControls(double nameTop, double buttonsTop, double width) {
    auto& label = add<forms::Label>("lblName");
    label.setCaption("Name:");
    label.Move(120, nameTop + 45, 1200, 255);
    txtName_ = &add<forms::TextBox>("txtName");
    txtName_->Move(1380, nameTop, width - 1500, 315);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(width - 2430, buttonsTop, 1095, 375);
    cmdOK_->Click = [this] { cmdOK_Click(); };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(width - 1215, buttonsTop, 1095, 375);
    cmdCancel_->Click = [this] { Unload(); };
}

void clsGraphicProps::Form_Load() {
    shell::SetMainWindowOwner(*this);
    // The graphic has to be set before ShowValues, which does nothing without one, and the lists
    // filled before a value can be selected in them.
    if (frmMainView* main = shell::MainView()) m_pGraphic = main->SharedGraphic;
    FillLists();
    ShowValues();
}

void clsGraphicProps::Form_Unload(std::int16_t&) {
    m_pGraphic.reset();
    shell::ReleaseMainWindowOwner(*this);
}

void clsGraphicProps::ShowValues() {
    if (!loaded() || !m_pGraphic) return;
    ShowGraphicValues();
}

bool clsGraphicProps::Apply() {
    if (!loaded() || !m_pGraphic) return false;
    return ApplyValues();
}

void clsGraphicProps::cmdOK_Click() {
    // A refused Apply leaves the form open for correction. Cancel unloads without going through
    // Apply.
    if (Apply() && ClosesOnOK()) Unload();
}

void clsGraphicProps::Message(const std::string& text) { vb::MsgBox(text, kMessageBox); }

std::string clsGraphicProps::NameOf(IPlotGraphic* graphic) {
    com::BStr name;
    if (!graphic || FAILED(graphic->get_Name(name.receive()))) return {};
    return name.utf8();
}

bool clsGraphicProps::CheckGraphicName(const std::string& name, IPlotGraphic* graphic, forms::Control& nameBox) {
    const char* refused = nullptr;
    // A name already in use is accepted if it is this graphic's own, compared without case: "Map1"
    // may become "map1". With a null graphic NameOf gives empty text, so no existing name gets
    // through.
    if (vb::Trim(name).empty())
        refused = kBlankName;
    else if (shell::GraphicNameExists(name) && vb::StrComp(name, NameOf(graphic), vb::CompareMethod::Text) != 0)
        refused = kNameExists;
    if (!refused) return true;
    Message(refused);
    shell::FocusControl(nameBox);
    return false;
}

bool clsGraphicProps::SelectedTag(forms::ListControl& list, std::int32_t& tag) {
    const std::int16_t index = list.ListIndex();
    // ListIndex is negative when nothing is selected; tag is then left unchanged.
    if (index < 0) return false;
    tag = list.ItemData(index);
    return true;
}

void clsGraphicProps::FillTargetViews(forms::ComboBox& list) {
    list.Clear();
    list.AddItem(kNoTarget);
    // The item data tells the entries apart: -1 marks the no-target entry, 0 a real view frame.
    // ApplyTargetView relies on this.
    list.setItemData(list.NewIndex(), -1);
    frmMainView* main = shell::MainView();
    com::Ptr<IPlotTemplate> tpl = main ? main->Template() : com::Ptr<IPlotTemplate>();
    com::Ptr<IPlotGraphics> graphics;
    if (!tpl || FAILED(tpl->get_Graphics(graphics.put())) || !graphics) return;
    std::int32_t count = 0;
    if (FAILED(graphics->get_Count(&count))) return;
    // Rewinds the enumeration so that Next starts at the first graphic.
    graphics->First();
    for (std::int32_t i = 0; i < count; ++i) {
        com::Ptr<IPlotGraphic> graphic;
        if (FAILED(graphics->Next(graphic.put())) || !graphic) break;
        std::int32_t classId = 0;
        // Graphics of another class are skipped, whereas a failing Next above ends the walk and
        // keeps what was listed so far.
        if (FAILED(graphic->get_ClassID(&classId)) || classId != cidViewFrame) continue;
        list.AddItem(NameOf(graphic.get()));
        list.setItemData(list.NewIndex(), 0);
    }
}

void clsGraphicProps::ShowTargetView(forms::ComboBox& list) {
    // Selecting the first entry, the no-target one after FillTargetViews, covers a graphic without
    // a target. m_pGraphic must be set here.
    if (list.ListCount() > 0) list.setListIndex(0);
    com::Ptr<IPlotGraphic> target;
    if (SUCCEEDED(m_pGraphic->get_TargetViewFrame(target.put())) && target)
        shell::SelectByText(list, NameOf(target.get()));
}

void clsGraphicProps::ApplyTargetView(forms::ComboBox& list) {
    std::int32_t tag = 0;
    if (!SelectedTag(list, tag)) return;
    // Deciding by the tag instead of the text keeps the label of the no-target entry from being
    // sent as a frame name; an empty name goes out in its place.
    const com::BStr name = com::BStr::from_utf8(tag == -1 ? std::string() : list.List(list.ListIndex()));
    m_pGraphic->put_TargetViewFrame(name.get());
}

}  // namespace plot
