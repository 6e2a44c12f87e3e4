/*
 * Offers the server names known to the main window's plot-server link and puts the chosen one to
 * that link. Loading the form sets its owner and runs Init, which fills the list, selects the
 * current server and ends with UpdateStatus. A later selection reaches the link through
 * cmbServers_Click. No link is stored here: each step asks Link again and copes with an empty one.
 */
#include "plot/frmChooseServer.h"

#include "platform/com/bstr.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;

namespace {

// Gives an empty pointer when no main window is loaded or it has no link, so callers test the
// result before using it.
com::Ptr<IPlotServer> Link() {
    frmMainView* main = SHELL_MODULE::MainView();
    return main ? main->PlotServer : com::Ptr<IPlotServer>();
}

}  // namespace

frmChooseServer::frmChooseServer(forms::Module& module) : Form("frmChooseServer", module) {}

void frmChooseServer::Register() {
    // NewDesignerForm gives null for this name until the maker is registered, so this has to run
    // before the form is first asked for.
    SHELL_MODULE::RegisterDesignerForm("frmChooseServer", [](forms::Module& module) {
        return std::make_unique<frmChooseServer>(module);
    });
}

forms::ComboBox& frmChooseServer::cmbServers() { return touch(), *cmbServers_; }
forms::Label& frmChooseServer::lblStatus() { return touch(), *lblStatus_; }
forms::CommandButton& frmChooseServer::cmdOK() { return touch(), *cmdOK_; }

void frmChooseServer::createControls() {
    setCaption("Choose Server");
    Move(forms::kOmitted, forms::kOmitted, 4200, 1800);
    auto& name = add<forms::Label>("Label1");
    name.setCaption("Name:");
    name.Move(120, 150, 720, 255);
    cmbServers_ = &add<forms::ComboBox>("cmbServers", nullptr, std::int16_t{2});
    cmbServers_->Move(900, 120, 3120, 315);
    cmbServers_->Click = [this] { cmbServers_Click(); };
    auto& status = add<forms::Label>("Label2");
    status.setCaption("Status:");
    status.Move(120, 600, 720, 255);
    lblStatus_ = &add<forms::Label>("lblStatus");
    lblStatus_->setCaption("----");
    lblStatus_->Move(900, 600, 3120, 255);
    cmdOK_ = &add<forms::CommandButton>("cmdOK");
    cmdOK_->setCaption("OK");
    // As the Cancel button too, OK gets its Click from Esc, so both ways out give the owner back.
    cmdOK_->setCancel(true);
    cmdOK_->Move(2940, 960, 1080, 375);
    cmdOK_->Click = [this] { SHELL_MODULE::ReleaseMainWindowOwner(*this); };
}

void frmChooseServer::Form_Load() {
    SHELL_MODULE::SetMainWindowOwner(*this);
    Init();
}

void frmChooseServer::Init() {
    touch();
    // Setting ListIndex runs Click. Without the flag, selecting the first entry below would put
    // the empty name to the link before its current server had been read.
    filling_ = true;
    cmbServers_->Clear();
    cmbServers_->AddItem(kLocalServer);
    // This selection stands when the link is empty, a call fails or no listed name equals the
    // current one.
    cmbServers_->setListIndex(cmbServers_->NewIndex());
    const com::Ptr<IPlotServer> link = Link();
    std::string servers, current;
    if (link) {
        com::BStr text;
        if (SUCCEEDED(link->GetAvailableServers(text.receive()))) servers = text.utf8();
        com::BStr name;
        if (SUCCEEDED(link->get_Server(name.receive()))) current = name.utf8();
    }
    // With "A|B" and the current server B, the rows are the local entry, A and B, and row 2 ends
    // up selected. An empty text adds nothing.
    while (!servers.empty()) {
        const std::string item = SHELL_MODULE::NextToken(servers, kServerSeparator);
        cmbServers_->AddItem(item);
        if (item == current) cmbServers_->setListIndex(cmbServers_->NewIndex());
    }
    filling_ = false;
    UpdateStatus();
}

void frmChooseServer::UpdateStatus() {
    com::VARIANT_BOOL available = com::VARIANT_FALSE;
    const com::Ptr<IPlotServer> link = Link();
    // An empty link and a failed call both count as unavailable; the value is set again because a
    // failed call may have written to it.
    if (!link || FAILED(link->IsAvailable(&available))) available = com::VARIANT_FALSE;
    lblStatus().setCaption(available ? kServerOK : kServerUnavailable);
}

void frmChooseServer::cmbServers_Click() {
    if (filling_) return;
    const std::int16_t index = cmbServers_->ListIndex();
    const com::Ptr<IPlotServer> link = Link();
    // Without a selection or a link there is nothing to put, and the mouse pointer is left alone.
    if (index < 0 || !link) return;
    forms::Screen().setMousePointer(forms::vbHourglass);
    // The first entry stands for the empty name, never for its caption.
    const std::string name = index == 0 ? std::string() : cmbServers_->List(index);
    const com::BStr text = com::BStr::from_utf8(name);
    link->put_Server(text.get());
    forms::Screen().setMousePointer(forms::vbDefault);
}

}  // namespace plot
