/*
 * Renames one graphic, refusing an empty name or one that another graphic has. Form_Load takes the
 * graphic from the main window and fills the box; OK runs ApplyName, which validates before it
 * writes. The dialog holds its own reference until it unloads, so a later change of the main
 * window's SharedGraphic does not redirect it.
 */
#include "plot/frmGeneralProps.h"

#include <memory>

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

namespace {

// OK and Cancel with the information icon.
constexpr unsigned kNameMessageBox = 1 | 64;

}  // namespace

frmGeneralProps::frmGeneralProps(forms::Module& module) : Form(kFormName, module) {}

void frmGeneralProps::Register() {
    shell::RegisterDesignerForm(kFormName, [](forms::Module& module) { return std::make_unique<frmGeneralProps>(module); });
}

forms::Label& frmGeneralProps::Label1() { return touch(), *Label1_; }
forms::TextBox& frmGeneralProps::txtName() { return touch(), *txtName_; }
forms::CommandButton& frmGeneralProps::cmdOK() { return touch(), *cmdOK_; }
forms::CommandButton& frmGeneralProps::cmdCancel() { return touch(), *cmdCancel_; }

void frmGeneralProps::createControls() {
    setCaption("General Properties");
    Move(forms::kOmitted, forms::kOmitted, 4200, 1500);
    Label1_ = &add<forms::Label>("Label1");
    Label1_->setCaption("Name:");
    Label1_->Move(120, 165, 720, 255);
    txtName_ = &add<forms::TextBox>("txtName");
    txtName_->Move(900, 120, 3120, 315);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(1740, 600, 1080, 375);
    // The dialog closes only when the name was written; a refused name or a failed write keeps it
    // open with the text as typed.
    cmdOK_->Click = [this] {
        if (ApplyName()) Unload();
    };
    cmdCancel_ = &add<forms::CommandButton>("cmdCancel");
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(2940, 600, 1080, 375);
    cmdCancel_->Click = [this] { Unload(); };
}

void frmGeneralProps::Form_Load() {
    shell::SetMainWindowOwner(*this);
    if (frmMainView* main = shell::MainView()) m_pGraphic = main->SharedGraphic;
    LoadName();
}

// Undoes the owner set in Form_Load. The cancel argument is left alone, so this handler does not
// stop the unload.
void frmGeneralProps::Form_Unload(std::int16_t&) {
    shell::ReleaseMainWindowOwner(*this);
    m_pGraphic.reset();
}

// A failed read leaves the box's text as it was.
void frmGeneralProps::LoadName() {
    com::BStr name;
    if (m_pGraphic && SUCCEEDED(m_pGraphic->get_Name(name.receive()))) txtName().setText(name.utf8());
}

bool frmGeneralProps::ValidateName() {
    const std::string name = txtName().Text();
    const char* message = nullptr;
    if (name.empty()) {
        message = kBlankName;
    } else {
        com::BStr current;
        // Without a graphic or a readable name, current stays empty, and a name already in use is
        // refused.
        if (m_pGraphic) m_pGraphic->get_Name(current.receive());
        // The graphic's own name may be among those found, hence the comparison: for a graphic
        // named "Road", "ROAD" compares equal and is accepted.
        if (shell::GraphicNameExists(name) && vb::StrComp(name, current.utf8(), vb::CompareMethod::Text) != 0)
            message = kNameTaken;
    }
    if (!message) return true;
    vb::MsgBox(message, kNameMessageBox);
    shell::FocusControl(txtName());
    return false;
}

bool frmGeneralProps::ApplyName() {
    // The graphic is tested first, so without one no message appears.
    if (!m_pGraphic || !ValidateName()) return false;
    // The local string owns the text whose pointer put_Name receives, and lives until the call has
    // returned.
    const com::BStr name = com::BStr::from_utf8(txtName().Text());
    return SUCCEEDED(m_pGraphic->put_Name(name.get()));
}

}  // namespace plot
