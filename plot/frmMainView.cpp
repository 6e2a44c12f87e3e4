#include "plot/frmMainView.h"

#include <algorithm>

#include "platform/com/bstr.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/vb/error.h"
#include "platform/window/application.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;

frmMainView::frmMainView(forms::Module& module)
    : Form("frmMainView", module), RodoDadier(com::make_object<DefaultRodoDadier>()) {
    RodoDadier->MainForm = this;
}

com::Ptr<com::IUnknown> frmMainView::NewPlotControl() {
    com::CLSID clsid{};
    com::Ptr<com::IUnknown> control;
    const std::u16string progID = com::utf16_from_utf8(kPlotControlProgID);
    if (com::CLSIDFromProgID(progID.c_str(), &clsid) != com::S_OK) return control;
    if (com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                              reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

forms::HostedControl& frmMainView::pcView() { return touch(), *pcView_; }
forms::Menu& frmMainView::mnuFile() { return touch(), *mnuFile_; }
forms::Menu& frmMainView::mnuFileOpen() { return touch(), *mnuFileOpen_; }
forms::Menu& frmMainView::mnuFilePrint() { return touch(), *mnuFilePrint_; }
forms::CommonDialog& frmMainView::dlgFile() { return touch(), *dlgFile_; }

void frmMainView::createControls() {
    Move(forms::kOmitted, forms::kOmitted, 12000, 9000);
    pcView_ = &add<forms::HostedControl>("pcView", nullptr, NewPlotControl);
    pcView_->setTypeName("PageComposer");
    pcView_->Move(0, 0, 11880, 8300);
    pcView_->ObjectEvent = [this](const std::string& name, std::vector<com::Variant>& args) {
        pcView_ObjectEvent(name, args);
    };
    mnuFile_ = &addMenu("mnuFile", "&File");
    mnuFileOpen_ = &addMenu("mnuFileOpen", "&Open...", mnuFile_);
    mnuFileOpen_->Click = [this] { mnuFileOpen_Click(); };
    mnuFilePrint_ = &addMenu("mnuFilePrint", "&Print", mnuFile_);
    mnuFilePrint_->Click = [this] { mnuFilePrint_Click(); };
    dlgFile_ = &add<forms::CommonDialog>("dlgFile");
}

void frmMainView::Form_Load() {
    if (com::Ptr<IPageshow> view = View()) {
        view->put_ViewMode(Mode);
        view->GetServer(PlotServer.put());
    }
    ShowCaption();
}

void frmMainView::Form_Resize() {
    if (WindowState() == forms::vbMinimized) return;
    const double width = ScaleWidth(), height = ScaleHeight();
    if (width >= 1 && height >= 1) pcView_->Move(0, 0, width, height);
}

void frmMainView::Form_Unload(std::int16_t&) { PlotServer.reset(); }

com::Ptr<IPageshow> frmMainView::View() {
    com::Ptr<IPageshow> view;
    auto control = com::Ptr<IPageComposer>::query(pcView().object(), IID_IPageComposer);
    if (control) control->get_View(view.put());
    return view;
}

com::Ptr<IPlotTemplate> frmMainView::Template() {
    com::Ptr<IPlotTemplate> tpl;
    if (com::Ptr<IPageshow> view = View()) view->get_Template(tpl.put());
    return tpl;
}

bool frmMainView::OpenTemplate(const std::string& path) {
    com::Ptr<IPlotTemplate> tpl = Template();
    if (!tpl || path.empty()) return false;
    com::VARIANT_BOOL opened = com::VARIANT_FALSE;
    const com::BStr file = com::BStr::from_utf8(path);
    const bool ok = SUCCEEDED(tpl->Open(file.get(), &opened)) && opened;
    if (ok) {
        // The whole sheet in view: the view fits the page when the template opens.
        if (com::Ptr<IPageshow> view = View()) view->put_ViewMode(Mode);
    }
    ShowCaption();
    return ok;
}

bool frmMainView::AskTemplate() {
    forms::CommonDialog& dialog = dlgFile();
    dialog.setFilter(kTemplateFilter);
    dialog.setFilterIndex(1);
    dialog.setDefaultExt("lpt");
    dialog.setFlags(forms::CommonDialog::cdlOFNFileMustExist | forms::CommonDialog::cdlOFNHideReadOnly);
    dialog.setFileName("");
    dialog.ShowOpen();
    const std::string chosen = dialog.FileName();
    return !chosen.empty() && OpenTemplate(chosen);
}

PrintResult frmMainView::PrintTemplate(std::int16_t copies) {
    PrintResult result = prError;
    if (com::Ptr<IPageshow> view = View())
        if (FAILED(view->Print(copies, &result))) result = prError;
    LastPrintResult = result;
    return result;
}

void frmMainView::WaitForPaint() {
    platform::win::waitForPaint(static_cast<platform::win::HWND>(pcView().controlWindow()));
}

void frmMainView::pcView_ObjectEvent(const std::string& name, std::vector<com::Variant>& args) {
    if (name == "TranslateMetaText" && args.size() >= 2) {
        const std::string tag = args[0].vt == com::VT_BSTR ? com::bstr_to_utf8(args[0].bstrVal) : std::string();
        args[1] = com::Variant::from_utf8(RodoDadier->TranslateTag(tag));
    }
}

void frmMainView::mnuFileOpen_Click() { AskTemplate(); }

void frmMainView::mnuFilePrint_Click() { PrintTemplate(Copies); }

void frmMainView::ShowCaption() {
    std::string file;
    if (com::Ptr<IPlotTemplate> tpl = Template()) {
        com::BStr name;
        if (SUCCEEDED(tpl->get_Filename(name.receive()))) file = name.utf8();
    }
    const std::size_t slash = file.find_last_of('/');
    setCaption(file.empty() ? Title : Title + " - " + file.substr(slash == std::string::npos ? 0 : slash + 1));
}

}  // namespace plot
