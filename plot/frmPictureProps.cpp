/*
 * Builds a property dialog for a picture graphic, fills it from the graphic and writes the edits
 * back. The base class's hooks split the work: createControls makes the controls, FillLists loads
 * the scaling list, ShowGraphicValues reads m_pGraphic and ApplyValues writes to it. Browse takes
 * its own path: it loads an image into m_pGraphic straight away and then calls ShowValues. The
 * control pointers are null until createControls has run, so the accessors call touch() before
 * they dereference one.
 */
#include "plot/frmPictureProps.h"

#include "platform/com/bstr.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "plot/SHELL_MODULE.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace shell = SHELL_MODULE;
using namespace pagecomposer;

namespace {

// Pairs the text shown with the mode stored as item data, so the order here can change without
// changing what is written to the picture.
constexpr struct {
    const char* text;
    ScaleModeConstants mode;
} kScalings[] = {{"To Fit", smAnisotropic}, {"Regular", smIsotropic}, {"Clip", smClip}};

// Held in 16 bits, so it can be raised to 32767 at most.
constexpr std::int16_t kLongestPath = 4096;

}  // namespace

frmPictureProps::frmPictureProps(forms::Module& module) : clsGraphicProps("frmPictureProps", module) {}

void frmPictureProps::Register() {
    shell::RegisterDesignerForm("frmPictureProps",
                                [](forms::Module& module) { return std::make_unique<frmPictureProps>(module); });
}

forms::Frame& frmPictureProps::fraImage() { return touch(), *fraImage_; }
forms::Label& frmPictureProps::lblType() { return touch(), *lblType_; }
forms::ComboBox& frmPictureProps::cmbScaling() { return touch(), *cmbScaling_; }
forms::CommandButton& frmPictureProps::cmdBrowse() { return touch(), *cmdBrowse_; }
forms::CommonDialog& frmPictureProps::com() { return touch(), *com_; }

void frmPictureProps::createControls() {
    setCaption("Picture Properties");
    Move(forms::kOmitted, forms::kOmitted, 5400, 2940);
    addCommonControls(120, 2040, 5280);
    fraImage_ = &add<forms::Frame>("fraImage");
    fraImage_->setCaption("Image");
    fraImage_->Move(120, 555, 5040, 1335);
    auto& type = add<forms::Label>("lblTypeLabel", fraImage_);
    type.setCaption("Image Type:");
    type.Move(120, 345, 1140, 255);
    lblType_ = &add<forms::Label>("lblType", fraImage_);
    lblType_->setCaption("Placeable metafile");
    lblType_->Move(1260, 345, 2400, 255);
    auto& scaling = add<forms::Label>("lblScaling", fraImage_);
    scaling.setCaption("Scaling:");
    scaling.Move(120, 825, 1140, 255);
    cmbScaling_ = &add<forms::ComboBox>("cmbScaling", fraImage_, std::int16_t(2));
    cmbScaling_->Move(1260, 780, 2160, 315);
    cmdBrowse_ = &add<forms::CommandButton>("cmdBrowse", fraImage_);
    cmdBrowse_->setCaption("Browse...");
    cmdBrowse_->Move(3780, 735, 1095, 375);
    cmdBrowse_->Click = [this] { Browse(); };
    com_ = &add<forms::CommonDialog>("com");
}

void frmPictureProps::FillLists() {
    for (const auto& scaling : kScalings) {
        cmbScaling_->AddItem(scaling.text);
        // NewIndex is the entry just added, so its mode must be attached before the next AddItem.
        cmbScaling_->setItemData(cmbScaling_->NewIndex(), scaling.mode);
    }
}

void frmPictureProps::ShowGraphicValues() {
    txtName().setText(NameOf(m_pGraphic.get()));
    com::BStr type;
    m_pGraphic->GetImageType(type.receive());
    lblType_->setCaption(type.utf8());
    // The starting value is not shown: the list is set only when the call below succeeds.
    ScaleModeConstants mode = smClip;
    // A mode the list does not offer leaves it on no entry.
    cmbScaling_->setListIndex(-1);
    if (SUCCEEDED(m_pGraphic->get_PictureMode(&mode))) shell::SelectByItemData(*cmbScaling_, mode);
}

void frmPictureProps::Browse() {
    if (!m_pGraphic) return;
    com_->setDialogTitle(kBrowseTitle);
    com_->setFilter(kBrowseFilter);
    // Filter entries count from 1, so this preselects *.WMF.
    com_->setFilterIndex(1);
    com_->setFlags(forms::CommonDialog::cdlOFNFileMustExist | forms::CommonDialog::cdlOFNPathMustExist);
    // A cancel raises, so a name left from an earlier browse is never loaded again; a path
    // of any length the system allows fits.
    com_->setCancelError(true);
    com_->setMaxFileSize(kLongestPath);
    try {
        com_->ShowOpen();
    } catch (const vb::VbError&) {
        // Cancelled, or no file to take: the picture stays as it is.
        return;
    }
    const std::string file = com_->FileName();
    if (file.empty()) return;
    const com::BStr path = com::BStr::from_utf8(file);
    com::VARIANT_BOOL loaded = com::VARIANT_FALSE;
    // A failed call and a successful call that answers false both count as not loaded and give the
    // same message. ShowValues runs in either case.
    if (FAILED(m_pGraphic->LoadImage(path.get(), &loaded)) || !loaded)
        Message(std::string("Picture format is not supported,") + "\n" + " or error occurred while reading file.");
    ShowValues();
}

bool frmPictureProps::ApplyValues() {
    const std::string name = vb::Trim(txtName().Text());
    // The check comes before the first put, so a refused name leaves the scaling unwritten too. A
    // name typed as "  Map 1 " is checked and stored as "Map 1".
    if (!CheckGraphicName(name, m_pGraphic.get(), txtName())) return false;
    const com::BStr newName = com::BStr::from_utf8(name);
    m_pGraphic->put_Name(newName.get());
    std::int32_t mode = 0;
    // With no entry chosen, as after a mode the list lacks, the picture keeps its mode.
    if (SelectedTag(*cmbScaling_, mode)) m_pGraphic->put_PictureMode(static_cast<ScaleModeConstants>(mode));
    return true;
}

}  // namespace plot
